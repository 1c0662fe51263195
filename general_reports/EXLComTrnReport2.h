// TEXLComTrnReportDM2: report 20, "Оборот по обслуживанию-2". Every checked
// client's servicing transactions of the period, one row each, as the
// centre returns them; the template sums them.
#pragma once

#include "EXLBaseComReport.h"

class TEXLComTrnReportDM2 : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComTrnReportDM2, TEXLBaseComReportDM)

 public:
  TEXLComTrnReportDM2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetClientTrn2; }

  bool CurrentCardsOnly = false;
  int OnlineTrnType = -1;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientTrn2;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
