// Report 6, "Операции по карте": every operation of each checked card in
// the period, grouped by card and currency, quantities and sums signed by
// the centre's MARK. Report 23, "Операции по картам-2": the operations
// grouped by card group (or card), card and service, with the outlet's
// address and both prices, and optional quantity totals.
#pragma once

#include <string>

#include "EXLBaseCardReport.h"

class TEXLCardOperationReportDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardOperationReportDM, TEXLBaseCardReportDM)

 public:
  TEXLCardOperationReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                            int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  bool OnlyRealizedOp = false;
  int OnlineTrnType = -1;
  TOraStoredProc* ospGetCardOperation;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardOperation; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};

class TdmEXLCardOperation2Report : public TEXLBaseCardReportDM {
  ZK_CLASS(TdmEXLCardOperation2Report, TEXLBaseCardReportDM)

 public:
  TdmEXLCardOperation2Report(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;

  bool TotalByCount = false;
  bool OnlyRealizedOp = false;
  int OnlineTrnType = -1;
  TOraStoredProc* ospGetCardOperation2;
  TEXLReport* exlrptMain;

  // The card's group text: its number without a group, else "[id] name".
  static std::string GroupCardText(TDBItem* Item);

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardOperation2; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
};
