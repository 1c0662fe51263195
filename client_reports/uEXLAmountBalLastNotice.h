// TEXLAmountBalLastNotice: report 51, "Остатки и последнее оповещение
// клиента": each checked client's money on its account and cards at a
// chosen moment, with the last notice given to it by then.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLAmountBalLastNotice : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountBalLastNotice, TEXLBaseAmountRep)

 public:
  TEXLAmountBalLastNotice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return spGetBalanceAndLastNotice; }

  TDateTime OnDate;

  TEXLReport* exlrptMain;
  TOraStoredProc* spGetBalanceAndLastNotice;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
