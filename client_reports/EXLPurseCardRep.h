// TEXLPurseCard: report 5, "Карты клиентов, выданные за период". Per
// checked client the purses of the cards issued within the period.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLPurseCard : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLPurseCard, TEXLBaseAmountRep)

 public:
  TEXLPurseCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X = 0,
                int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_CARD_INFO_2;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};
