// Report 5, "Оборот по обслуживанию": every servicing of each checked card
// in the period, grouped by card group (optional), card, holder (optional)
// and outlet or service, with optional totals by service per card, per
// card group and for the report. The footers of the template grow to the
// largest number of services of one card (group); the lines a card or a
// group does not need are hidden.
#pragma once

#include <string>
#include <unordered_set>

#include "EXLBaseCardReport.h"

class TEXLCardTrnReportDM : public TEXLBaseCardReportDM {
  ZK_CLASS(TEXLCardTrnReportDM, TEXLBaseCardReportDM)

 public:
  TEXLCardTrnReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                      int X = 0, int Y = 0, int Z = 0);
  void AfterCreate() override;
  void Prepare() override;
  // 0 outlet and date, 1 service and date, 2 date; any other order raises.
  void SetSortOrder(int Order);

  int SortOrder = 0;
  std::string SortField = "POS";
  bool SeparateFixPrice = false;
  bool DivideByCardGroups = false;
  bool HolderHistory = false;
  bool ShowPOSAddress = false;
  bool TotalsByServices = false;
  int OnlineTrnType = 0;

  TOraStoredProc* ospGetCardTrn;
  TClientDataSet* DS_CARD;
  TClientDataSet* DS_CardGroup;
  TClientDataSet* DS_2;
  TEXLReport* exlrptMain;

  // The build's working state, open to tests.
  int MaxCardServices = 0;
  int MaxGroupServices = 0;
  std::string SummaryTotalRange = "J27:N27";
  // Output rows hidden as spare service lines; grows with the report.
  std::unordered_set<int> HiddenRows;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  TOraStoredProc* GetCardProc() override { return ospGetCardTrn; }
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 protected:
  void exlrptMainBeforeBuild(TEXLReport* Sender);
  void exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  void exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                            int TemplateRow);

 private:
  void AddTotals(TClientDataSet* Totals, const std::string& KeyFields, const Variant& Key, bool ServiceName);
  void ExpandFooterRows(int N, int Row, TEXLReportBand* Band);
  void Hide(int OutputRow);

  int FLineFormat = 0;  // the number format of the service line's quantity being written
};

// The longest run of equal values of Field in the data set's index order.
int LongestRun(TDataSet* DataSet, const std::string& Field);
