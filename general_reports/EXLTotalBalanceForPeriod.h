// TEXLTotalBalanceForPeriodDM: report 14, client totals for two periods.
// For every checked client and active service the client's balance figures
// of the report period (period 1) and of a second period, one row per
// client, service and period. Totals only, client groups, card balances
// set apart (a wider sheet) and three row filters are options; the two
// options that choose the sheet are given to the constructor.
#pragma once

#include <string>

#include "EXLBaseComReport.h"
#include "uClientItogDM.h"

class TEXLTotalBalanceForPeriodDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLTotalBalanceForPeriodDM, TEXLBaseComReportDM)

 public:
  TEXLTotalBalanceForPeriodDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                              TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0, bool ATotalOnly = false,
                              bool APlusSelectRemainder = false);

  void AfterCreate() override;
  // The base's preparation; without client groups their level goes.
  void Prepare() override;
  TCustomOraQuery* GetWorkQuery() override;
  // "OnlyTotal" (0 switches totals only on), "Incomes", "Realization",
  // "InRemainder": integers, non-zero is on.
  void SetReportParams(const TStringList& Params) override;

  // Only totals: the detail band goes, and without client groups their level.
  void SetTotalOnly(bool Value);
  void SetUseIncomes(bool Value) { UseIncomes = Value; }
  void SetUseRealization(bool Value) { UseRealization = Value; }
  void SetUseInRemainder(bool Value) { UseInRemainder = Value; }
  // The filter of the report's data set the three "keep only" flags make.
  std::string GetFilterText() const;
  // The component the two constructor options chose.
  TEXLReport* ChosenReport() const { return EXLReport; }
  // "name (unit)" of the service.
  std::string GetServiceCaption(int ServiceID);

  bool TotalOnly = false;
  bool WithGroups = false;
  bool UseIncomes = false;
  bool UseRealization = false;
  bool UseInRemainder = false;
  bool PlusSelectRemainder = false;
  TDateTime SecondPeriodBegin, SecondPeriodEnd;

  // ---- components
  TEXLReport *exlrptMain, *exlrptTotalOnly, *exlrptPlusSelect, *exlrptPlusSelect_TotalOnly;
  TClientDataSet* DSPlusSelect = nullptr;
  TOraStoredProc* ospGetActSrvList;
  TOraStoredProc *ospGetClientBalanceFull, *ospGetClientBalanceFull_SeccondPeriod;
  TOraStoredProc *ospGetClientBalanceFull2, *ospGetClientBalanceFull2_SeccondPeriod;
  TClientItogDM* ServiceNames = nullptr;

 protected:
  void AddResFields() override;
  void PrepareData() override;
  std::unique_ptr<TDBItem> MakeItem(TDataSet* AMaster, TDataSet* ADataSet) override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  // The sheet, the marker column and the amount ranges of a component.
  struct TLayout {
    TEXLReport* Report;
    const char* Sheet;
    const char* Marker;
    std::vector<std::pair<int, int>> AmountColumns;
  };
  const TLayout& Chosen() const;
  void AddCalcFields(TClientDataSet* Data, const std::vector<std::string>& Names);
  void BeforeBuild();
  void FormatCell(const Variant& Value, TWorksheet& Sheet, int Col, int Row);

  const bool FCreatedTotalOnly, FCreatedPlusSelect;
  std::vector<TLayout> FLayouts;
};
