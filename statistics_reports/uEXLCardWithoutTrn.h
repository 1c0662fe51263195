// TEXLCardWithoutTrn: report 27, "Условная прибыль компании от не
// обслужившихся карт": on a date, the cards not serviced for a given time,
// with their purse balances and the value of them, by card activity and
// client kind; after each group total and the report total a breakdown of
// the balances per service.
#pragma once

#include <string>
#include <vector>

#include "EXLBaseStatInfoReport.h"

class TEXLCardWithoutTrn : public TEXLBaseStatInfoReportDM {
  ZK_CLASS(TEXLCardWithoutTrn, TEXLBaseStatInfoReportDM)
 public:
  TEXLCardWithoutTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  TOraStoredProc* GetspProc() override { return ospGetCardWhitoutTrn; }

  TDateTime DateOf = 0, LastServiceFrom = 0;
  int UseDateBegin = 1;
  double PeriodLength = 6;
  std::string PeriodUnit = "M";
  TOraStoredProc* ospGetCardWhitoutTrn;
  TClientDataSet *DS_2, *DS_3, *DS_Total;

 protected:
  void AddResFields() override;
  void Prepare() override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  struct TFooterEntry {
    std::string Band, Filter, Range;
  };
  void AddTo(TClientDataSet* Data, const std::string& Keys, const Variant& Values, std::vector<Variant> Names);
  std::vector<TFooterEntry> FEntries;
};
