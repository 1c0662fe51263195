// Report 7, "Остатки на картах": per card one line per purse with its
// balance at the start of the period, what was served and the balance at
// the end; the optional blocks ОП and ОС add the overdue and not overdue
// amounts formed and sent, with their sums.
#pragma once

#include <string>

#include "EXLBaseCardReport.h"

class TEXLCardBalanceReportDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardBalanceReportDM, TEXLBaseCardReportDM)

 public:
  TEXLCardBalanceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;
  // The marker column: U of the template, moved left by the blocks deleted
  // (U with both blocks, O with one, I with none).
  std::string MarkerColumn() const;

  bool ShowOP = false;
  bool ShowOS = false;
  TOraStoredProc* ospGetCardInOutBalance;
  TOraStoredProc* ospGetCardInOutBalance2;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ShowOP || ShowOS ? ospGetCardInOutBalance2 : ospGetCardInOutBalance; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
