// TEXLClientCardCount: report 48, "Карты клиентов, выданные за период-2".
// Per checked client the cards it had when the period began, those issued
// and withdrawn within it and those it has at its end.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientCardCount : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientCardCount, TEXLBaseAmountRep)

 public:
  TEXLClientCardCount(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  bool ShowAllClients = false;  // also the clients without issued or withdrawn cards

  TEXLReport* exlrptMain;
  TOraStoredProc* ospget_card_list_count;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};
