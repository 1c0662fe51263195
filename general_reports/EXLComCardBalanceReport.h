// TEXLComCardBalanceReportDM: report 1, "Остатки на картах". Per checked
// client four rows (balance at the start, taken from the cards,
// replenishments, balance at the end) with a column per active service of
// the client's card purses; the summary sums the four figures over the
// clients, and a service whose totals are all zero has its column hidden.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "EXLBaseComReport.h"

// One service's four figures, indexed 1 to 4 as the figure types.
struct TServiceBalanceRec {
  int ServiceID = 0;
  std::array<long double, 5> Sums{};  // [0] unused
};

class TEXLComCardBalanceReportDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComCardBalanceReportDM, TEXLBaseComReportDM)

 public:
  TEXLComCardBalanceReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;

  // The four figures of a service summed over every client processed, in
  // the order the services were first met.
  const std::vector<TServiceBalanceRec>& ServiceTotals() const { return FServiceTotals; }

  // ---- components
  TOraStoredProc* ospGetClientCardBalance;
  TOraQuery* V_Service;
  TClientDataSet* DS2;
  TEXLReport* exlrptMain;

 protected:
  void AddResFields() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DataModuleDestroy() override;

 private:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  bool exlrptMainGetFieldValue(const std::string& Name, Variant& Value);
  void AddToTotals(const TServiceBalanceRec& Rec);
  long double TotalOf(int ServiceID, int Type) const;

  std::vector<TServiceBalanceRec> FServiceTotals;
};
