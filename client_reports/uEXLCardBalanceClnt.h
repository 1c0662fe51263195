// TEXLCardBalanceClnt: report 38, "Остатки на картах". Per checked client
// the purses of its cards with the balance before the period, what they
// spent within it and the balance at its end.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLCardBalanceClnt : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLCardBalanceClnt, TEXLBaseAmountRep)

 public:
  TEXLCardBalanceClnt(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_CARD_IN_OUT_BALANCE;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;
};
