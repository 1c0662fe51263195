// TEXLOnlineTypesTurnoverTrn: report 42, "Оборот по обслуживанию по типам
// online карт". Every checked client's servicing transactions on its
// online cards, grouped by card type, card and service.
#pragma once

#include "EXLBaseComReport.h"

class TEXLOnlineTypesTurnoverTrn : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLOnlineTypesTurnoverTrn, TEXLBaseComReportDM)

 public:
  TEXLOnlineTypesTurnoverTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetOnlineTypesTurnoverTrn; }

  TEXLReport* exlEXLRptMain_trn;
  TOraStoredProc* ospGetOnlineTypesTurnoverTrn;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
