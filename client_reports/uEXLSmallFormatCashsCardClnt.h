// TEXLSmallFormatCashsCardClnt: report 45, "Карты клиентов-2". Per checked
// client its cards with holders and, optionally, their states and the
// dates of the states, and the contract in the client header.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLSmallFormatCashsCardClnt : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLSmallFormatCashsCardClnt, TEXLBaseAmountRep)

 public:
  TEXLSmallFormatCashsCardClnt(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  bool ShowCardState = true;
  bool ShowContract = false;

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_CARD_INFO_SMALL;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};
