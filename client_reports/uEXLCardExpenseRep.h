// TEXLCardExpense: report 7 without top-ups, "Кошельки карт клиентов с
// расходом за период". Per checked client the purses of its cards with
// what they spent within the period and, optionally, the client's
// outgoing balance of the first service in the client header.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLCardExpense : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLCardExpense, TEXLBaseAmountRep)

 public:
  TEXLCardExpense(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CARD_INFO_4; }

  bool ShowFirstServiceRest = false;
  bool ConsiderHistory = false;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_CARD_INFO_4;
  TOraStoredProc* ospClientBalance;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  double ClientRest(TDBItem* Item);
};
