// TEXLClientTarifHistory: report 34, "История тарифов клиентов": every
// change of the checked clients' service tariffs within the period,
// optionally with the tariff each service had at the period's begin.
#pragma once

#include <cstdint>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientTarifHistory : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientTarifHistory, TEXLBaseAmountRep)

 public:
  TEXLClientTarifHistory(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return spGetHistClientTarif; }

  int32_t FShowEnteringTariff = 0;  // 1: the tariff in force at the period's begin too

  TEXLReport* exlrptMain;
  TOraStoredProc* spGetHistClientTarif;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild();
};
