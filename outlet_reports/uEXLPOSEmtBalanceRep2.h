// TEXLPOSEmtBalanceRep2: report 34, "Оборот по эмитентам-2". Per checked
// outlet or outlet group one row per card issuer (or issuer group) served
// there, with a column per active service holding its quantity; the service
// columns are laid out at run time.
#pragma once

#include <string>
#include <vector>

#include "EXLBasePOSZKRep.h"

class TEXLPOSEmtBalanceRep2 : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPOSEmtBalanceRep2, TEXLBasePOSZKRepDM)

 public:
  TEXLPOSEmtBalanceRep2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override;

  // ---- option, set by the factory before Prepare
  int IsGrEmt = 0;  // 1: by issuer groups

  // 1 to n for the n active services.
  std::vector<int> ServiceNumbers;
  TEXLReport* ExlRep;
  TOraQuery* oqServices;
  TOraStoredProc* ospGetEmitentsList;
  TOraStoredProc* ospGET_POS_EMT_BALANCE2;

 protected:
  void AddResFields() override;
  // The active services: one amount field of DS and one heading each.
  void BeforeFillFields() override;
  void CountItem(TDBItem* Item) override;

 private:
  void ExlRepBeforeBuild(TEXLReport* Sender);
};
