// TEXLClientDinamicsSelection: report 69, "Динамика выборки": one line per
// checked client with the quantity it took in each calendar month of the
// period, a month column per month made at build time, optionally with a
// total column and a totals line.
#pragma once

#include <cstdint>

#include "EXLReport.h"
#include "uEXLBaseAmountRep.h"

class TEXLClientDinamicsSelection : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLClientDinamicsSelection, TEXLBaseAmountRep)

 public:
  TEXLClientDinamicsSelection(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                              TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;

  bool FTotals = false;      // the total column and the totals line
  uint8_t FMonthCount = 1;   // calendar months of the period, both ends included

  TEXLReport* EXLRep;
  TOraStoredProc* ospCLIENT_DINAMICS_SELECTION;

  // The month column n (2 and on) made from the column before it.
  static void AddMonthColumn(TWorksheet& Sheet, int N);

 protected:
  void AddResFields() override;
  void SetSummaryInfo() override;
  TCustomOraQuery* GetWorkQuery() override { return ospCLIENT_DINAMICS_SELECTION; }
  void ProcessItemData(TDBItem* Item) override;

 private:
  void EXLRepBeforeBuild();
  TDateTime MonthStart(int I) const;  // the first day of the period's month I (from 0)
};
