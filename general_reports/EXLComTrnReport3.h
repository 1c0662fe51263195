// TEXLComTrnReport3DM: report 23, "Оборот по обслуживанию-3". Per checked
// client its servicing transactions, grouped by contract, card and service
// with its scheme; every row also carries its values in one of fifteen
// service columns (the client's first fourteen services and the rest),
// whose totals the client footer and the summary list by service. Prices
// and sums are given as booked and as recalculated.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "EXLBaseComReport.h"

class TEXLComTrnReport3DM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComTrnReport3DM, TEXLBaseComReportDM)

 public:
  static constexpr int ServiceSlots = 15;

  TEXLComTrnReport3DM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  // Off: the contract group goes.
  void SetGroupByContract(bool Value);
  void SetSortByPOS(bool Value) { SortByPOS = Value; }
  TCustomOraQuery* GetWorkQuery() override { return ospGetClientCardTrn; }

  bool GroupByContract = true;
  bool SortByPOS = false;
  int OnlineTrnType = -1;
  std::string FMainServiceName;

  TEXLReport* exlrptMain;
  TOraStoredProc* ospGetClientCardTrn;
  TOraStoredProc* ospGET_CLIENT_SERVICE;
  TClientDataSet* DS_2;  // grand totals by service

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void PrepareData() override;
  void SetItemParams(TDBItem* Item) override;
  void ProcessItemData(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  void LoadServiceSlots(TCustomOraQuery* Query);
  void FoldServiceTotals();
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);

  std::vector<int> FRowsToHide;  // output rows of service lines without a service
};
