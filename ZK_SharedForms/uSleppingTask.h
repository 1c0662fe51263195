// TEXLSleppingTask: the clients' postponed changes of their cards (the
// report "Отложенные изменения" of the client reports, and RebateDesk's
// "ОП клиентов"). Per client of the report data set the postponed top-ups
// and write-offs that CARD_BALANCE_PACK.GET_OP_HISTORY gives for the period
// and the options, grouped by client and card, on the sheet
// "AmountPostponedAdditions" of AmountReport_ZK.xlsx.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLSleppingTask : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLSleppingTask, TEXLBaseAmountRep)

 public:
  TEXLSleppingTask(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                   int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  // The states shown (P_GENERATED_OP, P_SEND_OP, P_REALIZED_OP, P_RETURNED_OP).
  bool ShowGenerated = true;
  bool ShowSent = true;
  bool ShowRealized = true;
  bool ShowReturned = true;
  int Deadline = 0;  // 0 all, 1 not overdue, 2 overdue
  int ShowOP = 0;    // 1: the postponed top-ups
  int ShowOS = 0;    // 1: the postponed write-offs

  TEXLReport* ExlRep;
  TOraStoredProc* stprocGetOpHistory;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  // The flag column N is cleared.
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;
};
