// TEXLAmountCardClient: report 55, "Количество карт клиента". Per checked
// client, numbered, its offline and online cards in work and blocked, and
// those of them served within the period.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLAmountCardClient : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountCardClient, TEXLBaseAmountRep)

 public:
  TEXLAmountCardClient(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  int RowNumber = 1;  // the number of the next listed client

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGET_COUNT_CARD;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;
};
