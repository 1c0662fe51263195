// TEXLClientPriceTotal: report 17 with "Только итоги". For each client the
// prices of the period: the lines of all services that share a line number
// merge into one, each service in its column group (up to ten) with the
// days it was charged at that price.
#pragma once

#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientPriceTotal : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientPriceTotal, TEXLBaseAmountRep)

 public:
  TEXLClientPriceTotal(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                       int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CLIENT_PRICE_TOTAL; }

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_ACTIVE_SERVICES;
  TOraStoredProc* ospGET_CLIENT_PRICE_TOTAL;
  int ServiceCount = 0;

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void ExlRepBeforeBuild();
};
