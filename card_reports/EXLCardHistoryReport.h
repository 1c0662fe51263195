// Report 1, "История карт": the state changes of each card.
#pragma once

#include "EXLBaseCardReport.h"

class TEXLCardHistoryReportDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardHistoryReportDM, TEXLBaseCardReportDM)

 public:
  TEXLCardHistoryReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;

  int OnlyCurrentState = 0;  // 1: the current state only
  bool ShowReason = false;   // the reason column (F) stays
  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetCardHistory;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardHistory; }
};
