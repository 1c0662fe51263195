// TEXLClientTarifOnDateDM: report 33, "Тарифы клиентов на дату": the
// service tariffs of every checked client in force at a chosen moment.
#pragma once

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientTarifOnDateDM : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientTarifOnDateDM, TEXLBaseAmountRep)

 public:
  TEXLClientTarifOnDateDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                          int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  TOraStoredProc* GetspProc() override { return spGetTariffOfClient; }

  TDateTime FTariffDate;

  TEXLReport* exlrptMain;
  TOraStoredProc* spGetTariffOfClient;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild();
};
