// TEXLTurnoverByCategory: report 22, "Оборот по категориям с учетом смен на
// терминале": the turnover per outlet and category with a block of four
// columns (price, mass, quantity, sum) per service found in the data, and a
// total cost per line.
//
// A second price of a service on one line adds its figures to the line's
// and the price shows sum / quantity, so the line adds up to its SUMCOST.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseStatInfoReport.h"

class TEXLTurnoverByCategory : public TEXLBaseStatInfoReportDM {
  ZK_CLASS(TEXLTurnoverByCategory, TEXLBaseStatInfoReportDM)
 public:
  TEXLTurnoverByCategory(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                         int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospTurnOverByCategory; }
  TOraStoredProc* ospTurnOverByCategory;
  // The services in the order of their first row.
  const std::vector<int>& Services() const { return FServices; }
  // The last column of the sheet for n services: 4 x n + 5, as letters.
  static std::string LastColumn(int Services);

 protected:
  void AddResFields() override;
  void Prepare() override;

 private:
  void BeforeBuild();
  std::vector<int> FServices;
};
