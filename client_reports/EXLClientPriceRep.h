// TEXLClientPrice: report 17, "Оборот по ценам". For each client the
// quantities and sums it took of each active service at each price, line
// by line, one column group per service (up to ten), with the line's
// totals. TEXLClientPriceTotal (the "totals only" variant) is in
// EXLClientPriceTotalRep.h; both share the service headings.
#pragma once

#include "EXLReport.h"
#include "Ora.h"
#include "uEXLBaseAmountRep.h"

namespace ClientPriceReport {
constexpr int Groups = 10;  // the template's room for services
// The active services' names into "NAME_SERVICE_1", "NAME_SERVICE_2", ...
// (all of them, also past the tenth); returns their number.
int ReadServiceHeadings(TEXLBaseAmountRep& Module, TOraStoredProc* ActiveServices);
}  // namespace ClientPriceReport

class TEXLClientPrice : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientPrice, TEXLBaseAmountRep)

 public:
  TEXLClientPrice(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                  int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospGET_CLIENT_PRICE; }

  TEXLReport* ExlRep;
  TOraStoredProc* ospGET_ACTIVE_SERVICES;
  TOraStoredProc* ospGET_CLIENT_PRICE;
  int ServiceCount = 0;

 protected:
  void AddResFields() override;
  void BeforeFillFields() override;
  void PrepareData() override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void ExlRepBeforeBuild();
};
