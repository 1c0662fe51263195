// TEXLFixedPriceRecharge: report 62, "Пополнение счетов и карт по ФЦ". The
// goods each client bought at fixed prices within the period, by service
// and price, onto its accounts and onto its cards.
#pragma once

#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TEXLFixedPriceRecharge : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLFixedPriceRecharge, TEXLBaseAmountRep)

 public:
  TEXLFixedPriceRecharge(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGetFpRecharge; }

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetFpRecharge;
  bool AllServices = true;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
};
