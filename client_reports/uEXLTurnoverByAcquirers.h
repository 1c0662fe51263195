// TEXLTurnoverByAcquirers: report 47, "Оборот по эквайерам". The servicings
// of all checked clients at the outlets of the chosen acquirers, summed per
// acquirer and service into the same lines whatever the client, with the
// report's totals and, on request, a block of totals per service.
#pragma once

#include "DBClient.h"
#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLTurnoverByAcquirers : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLTurnoverByAcquirers, TEXLBaseAmountRep)

 public:
  TEXLTurnoverByAcquirers(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                          TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  TCustomOraQuery* GetWorkQuery() override { return ospTurnoverByAcquirer; }

  TEXLReport* exlrptMain;
  TOraStoredProc* ospTurnoverByAcquirer;
  TClientDataSet* cdsServiceTotal;
  bool ServiceTotals = false;

 protected:
  void AddResFields() override;
  void ProcessItemData(TDBItem* Item) override;

 private:
  void exlrptMainBeforeBuild();
  void exlrptMainAfterBuild(TWorksheet& Sheet);

  double FSumPriceBefore = 0, FSumPrice = 0;
};
