// TEXLOIL: report 11, "ОИЛ клиентов": the postponed changes of the day
// limits of the checked clients' cards, in the chosen states and deadline
// class.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLOIL : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLOIL, TEXLBaseAmountRep)

 public:
  TEXLOIL(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
          int Y = 0, int Z = 0);

  void AfterCreate() override;

  bool ShowGenerated = false, ShowSent = false, ShowRealized = false, ShowReturned = false;
  int Deadline = 0;  // 0 all, 1 not overdue, 2 overdue

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CLIENT_OIL;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
