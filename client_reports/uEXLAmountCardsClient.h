// TEXLAmountCardsClient: report 0, "Карты клиентов". Per checked client
// its cards grouped by state, numbered within the client with a running
// count of the cards in work.
#pragma once

#include <string>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

// The card orders the window passes.
inline constexpr const char* CardsSortByCard = "CARD";
inline constexpr const char* CardsSortByDate = "DATEOF";

class TEXLAmountCardsClient : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountCardsClient, TEXLBaseAmountRep)

 public:
  TEXLAmountCardsClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  std::string CardSortOrder = CardsSortByCard;  // set by the factory

  TEXLReport* ExlRep;
  TOraStoredProc* SP_Client_Cards;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
