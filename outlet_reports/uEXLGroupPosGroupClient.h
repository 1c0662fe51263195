// TEXLGroupPosGroupClientDM: report 24, "Оборот групп клиентов по группам
// ТО": per checked outlet group the turnover of the chosen client groups
// by service.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"
#include "Ora.h"

class TEXLGroupPosGroupClientDM : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLGroupPosGroupClientDM, TEXLBasePOSZKRepDM)

 public:
  TEXLGroupPosGroupClientDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                            int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospGET_GROUP_POS_GROUP_CLIENT; }

  TOraStoredProc* ospGET_GROUP_POS_GROUP_CLIENT;
  TEXLReport* exlMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
};

// TEXLPOSClntSrvWorkline: report 27, "Оборот по клиентам с учетом смен на
// терминале": every servicing by outlet, terminal, shift and service, and
// the totals per service and pair of prices of the run.
class TEXLPOSClntSrvWorkline : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPOSClntSrvWorkline, TEXLBasePOSZKRepDM)

 public:
  TEXLPOSClntSrvWorkline(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospGET_POS_WITH_WORK; }

  // ---- option, set by the factory before Prepare: 2 own clients, 3 also other issuers'
  int SelectType = 2;

  TOraStoredProc* ospGET_POS_WITH_WORK;
  TClientDataSet* DS_2;  // totals by service, terminal price and client price
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  bool FTotalsKept = false;
};
