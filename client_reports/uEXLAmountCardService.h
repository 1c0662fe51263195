// TEXLAmountCardService: report 58, "Не обслуживавшиеся карты". Per
// checked client the cards issued before a date that were not served since
// another, by card group, client, state and card number.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLAmountCardService : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountCardService, TEXLBaseAmountRep)

 public:
  TEXLAmountCardService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  TDateTime ReportDate;      // not served since
  TDateTime DistributeDate;  // issued before

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetCardWithoutTrn;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
