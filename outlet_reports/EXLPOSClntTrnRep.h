// TEXLPOSClntTrn: report 10, "Оборот по обслуживанию-2": every servicing at
// each checked outlet or outlet group with its card, card holder and
// client, by terminal and service, and the totals per service of the run.
#pragma once

#include <string>

#include "EXLBasePOSZKRep.h"
#include "Ora.h"

class TEXLPOSClntTrn : public TEXLBasePOSZKRepDM {
  ZK_CLASS(TEXLPOSClntTrn, TEXLBasePOSZKRepDM)

 public:
  TEXLPOSClntTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                 int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return spTrn2; }

  // ---- options, set by the factory before Prepare
  bool ShowCardHolder = false;
  bool SeparateGoodsTrn = false;

  TOraStoredProc* spTrn2;
  TClientDataSet* DS_2;  // the totals per service name
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);
  bool FTotalsKept = false;
};
