// TEXLActRecTransOilProductsDM: report 27, "Акт приема-передачи
// нефтепродуктов". Per checked client its card transactions of the period by
// card and purse, a balance block under every card and purse, the client's
// card balances summed per currency and its totals per currency; after the
// clients the quantities and sums per service. The act takes its number from
// the database's counter when it is built.
//
// The balance footers are not filled by field tags: while the footer bands
// are copied, the module answers the cell events and decides from fixed
// tables of template positions which figure goes into which cell, which rows
// are emptied and hidden and which cells get money digits.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "EXLBaseComReport.h"
#include "uFooterCellBlocks.h"

// The positions of the act's footer cells, built once for the plug-in.
struct TActCellParams {
  static constexpr int Blocks = 16;
  static constexpr int FirstCurrencyRow = 60, CurrencyStep = 5, LastCurrencyRow = 139;
  static constexpr int FirstClientRow = 141, ClientStep = 4, LastClientRow = 204;

  TCellParam CardGrid[10];  // P1..P10 of a card balance, rows 38 to 40
  TCellParam CardRow[3];    // P4..P6 on row 35
  // Per block: cell 0 the currency name, cells 1.. the values P1..
  TCellParam CurrencyBlocks[Blocks][11];
  TCellParam ClientBlocks[Blocks][11];  // cells 9 and 10 unused

  static const TActCellParams& Get();
};

class TEXLActRecTransOilProductsDM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLActRecTransOilProductsDM, TEXLBaseComReportDM)

 public:
  TEXLActRecTransOilProductsDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;

  int ActNumber = 0;            // the act's number: the counter's, taken at the build
  TDateTime ActDate;            // the server date
  std::string MainMeasure;      // the main unit of measure
  int OnlineTrnType = -1;       // 0 all, 1 confirmed, 2 unconfirmed only, -1 not shown
  int ClientOrd = 0;            // running number of the client in hand
  int MovementRows = 0;         // transaction rows of the period over all clients
  std::vector<TIS_ClientCash> ClientCurrencies;
  std::string MainClientCurrency, MainCardCurrency;
  std::vector<bool> HiddenRows;  // output rows to hide, by row
  std::set<std::pair<int, int>> MainCardCells, MainClientCells;  // (row, column) of the main currency's names

  // ---- components
  TEXLReport* ExlRep;
  TOraStoredProc* SP_Balance;
  TOraStoredProc* SP_Outtrn_Card;
  TOraStoredProc* SP_Itog;
  TOraStoredProc* stprocSetParam;
  TOraStoredProc* SP_Cl_Itog;
  TOraStoredProc* spIncActNumber;
  TOraQuery* OraQuery1;
  TClientDataSet* DS_OneCardItog;
  TClientDataSet* DS_AllCardItog;
  TClientDataSet* DS_ClientItog;
  TClientDataSet* DS_2;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void PrepareData() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  using TValueHandler = std::function<void(int TemplateRow, int OutputRow, int Col, Variant& Value)>;
  using TFormatHandler = std::function<void(int Col, int OutputRow, TWorksheet& Sheet)>;

  void ReadCardBalance(const Variant& Currency, const Variant& Card, const Variant& Scheme, double (&P)[11]);
  void AddServiceTotals(TDataSet* Cursor);

  void ExlRepBeforeBuild(TEXLReport* Sender);
  void ExlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row);

  void BlankIdleTransactionCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  void FillCardFooterCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  void FillCurrencyBlockCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  void FillClientTotalsCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  // The client's rows of Totals into the blocks; rows from the 16th on add
  // into the last block. Rows of blocks the client does not use are blanked
  // and hidden.
  using TBlockRow = TFooterBlockRow;
  using TClientRows = std::map<double, std::vector<TBlockRow>>;
  void FillBlocks(const TClientRows& Rows, const TCellParam (*Blocks)[11], int Values, int FirstRow, int Step,
                  int LastRow, const std::string& MainName, std::set<std::pair<int, int>>& MainCells,
                  int TemplateRow, int OutputRow, int Col, Variant& Value, bool KeepWithoutRows);
  // The balances the footers show, read once per build so that a footer
  // cell finds its figures without walking the data sets.
  void IndexFooterData();
  void BlankAndHide(int OutputRow, int Col, Variant& Value);
  void HideMarkedRow(int Col, int OutputRow, TWorksheet& Sheet);
  void MarkRowHidden(int OutputRow);

  std::map<std::tuple<double, std::string, int, int>, std::array<double, 11>> FCardBalances;  // client, card, scheme, currency
  TClientRows FCurrencyRows, FClientRows;
  std::map<const TEXLReportBand*, std::vector<TValueHandler>> FValueHandlers;
  std::map<const TEXLReportBand*, std::vector<TFormatHandler>> FFormatHandlers;
};
