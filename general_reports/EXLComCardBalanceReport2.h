// TEXLComCardBalanceReport2DM: report 28, "Оборот по картам-2". Per
// checked client its card transactions of the period by client, contract,
// card and purse currency; under every card and currency the card's
// balances by scheme and, on demand, the purse's services; under every
// contract its totals; under every client its totals per currency, the
// indicators of its first service and its totals per service; after the
// clients the totals per service over the report. The staff member's and
// the chief accountant's names, a page header and footer and a page break
// after every client complete it.
//
// One template serves every combination of options: Prepare trims the
// footer bands to what the options ask for, and while the footers are
// copied the module answers the cell events from fixed tables of template
// positions (uEXLComRepCardBalance_CellParam2).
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
#include "uEXLComRepCardBalance_CellParam2.h"

class TEXLComCardBalanceReport2DM : public TEXLBaseComReportDM {
  ZK_CLASS(TEXLComCardBalanceReport2DM, TEXLBaseComReportDM)

 public:
  TEXLComCardBalanceReport2DM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                              TDataSet* ADataSet, int X = 0, int Y = 0, int Z = 0);

  void AfterCreate() override;
  void Prepare() override;
  // Without the contract grouping the contract group and its footer go.
  void SetGroupByContract(bool Value);

  // ---- options (set by the creator)
  bool ClientNewPage = false;           // "Клиент с новой страницы"
  bool CardsWithoutTrn = false;         // "Учет карт без транзакций"
  bool ClientTotals = false;            // "Подводить итог по клиентам"
  bool ShowPOSAddress = false;          // "Отображать адрес ТО"
  bool SeparateFixPrice = false;        // "Разбивать транзакции по ФЦ"
  bool PurseServiceTotals = false;      // "Итог по услугам кошелька"
  bool FirstServiceIndicators = false;  // "Показатели клиента по первой услуге"
  bool ShowZeroDiscounts = false;       // "Показывать нулевые скидки"
  bool ShowServiceTotals = false;       // "Отображать итог по услугам"
  bool ShowCardPurses = false;          // "Отображать показатели по кошелькам карт"
  bool ClientServiceTotals = false;     // "Подводить итог по услугам клиента"
  bool UseFCRest = false;               // "Учитывать остатки ФЦ как средства 1-ого счета"
  bool ShowPOSPrice = false;            // "Отображать цену терминала"
  bool CardTotals = false;              // "Подводить итог по картам"
  bool GroupByContract = false;         // "Группировать по договорам"
  int OnlineTrnType = -1;               // 0 all, 1 confirmed, 2 unconfirmed only, -1 not shown
  std::string ManagerJobTitle, ManagerName;
  std::string HeaderText, FooterText;
  int HeaderSection = 1, FooterSection = 1;  // 0 left, 1 centre, 2 right

  // ---- working fields
  int ClientOrd = 0;
  std::vector<TIS_ClientCash> ClientCurrencies;
  std::string MainServiceName;
  double BalanceBegin = 0, BalanceTopUps = 0, BalanceSales = 0, BalanceEnd = 0;
  double TotalAfterDiscount = 0;
  bool HasDiscount = false;
  std::string MainTrnService, MainClientCurrency, MainCardCurrency;
  std::vector<bool> HiddenRows;                                   // output rows to hide
  std::set<std::pair<int, int>> MainCardCells, MainClientCells;  // (output row, column)
  std::vector<int> PageBreakRows;
  int ClientFooterLastRow = 224;  // the template row that ends the client footer

  // ---- components
  TEXLReport* ExlRep;
  TOraStoredProc* SP_Balance;
  TOraStoredProc* SP_Outtrn_Card;
  TOraStoredProc* SP_Itog;
  TOraStoredProc* stprocSetParam;
  TOraStoredProc* SP_Cl_Itog;
  TOraStoredProc* ospGetBalanceOfClient;
  TOraStoredProc* ospSET_USE_FC_REST;
  TOraStoredProc* ospGetJobMan;
  TOraQuery* OraQuery1;
  TClientDataSet* DS_OneCardItog;
  TClientDataSet* DS_AllCardItog;
  TClientDataSet* DS_ClientItog;
  TClientDataSet* DS_TotalSRV;
  TClientDataSet* DS_2;

 protected:
  void DataModuleCreate() override;
  void AddResFields() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  using TValueHandler = std::function<void(int TemplateRow, int OutputRow, int Col, Variant& Value)>;
  using TFormatHandler = std::function<void(int TemplateRow, int OutputRow, int Col, TWorksheet& Sheet,
                                            const Variant& Value)>;
  // The four sums of a service.
  struct TServiceSums {
    std::string Service;
    double Amount = 0, BeforeSumPrice = 0, Discont = 0, AfterSumPrice = 0;
    void Add(double A, double B, double D, double S) {
      Amount += A;
      BeforeSumPrice += B;
      Discont += D;
      AfterSumPrice += S;
    }
  };
  // A service slot of a client (DS_Group): the service and its open sums.
  struct TSlot {
    int ServiceID = 0;
    TServiceSums Sums;
  };

  void RegisterBandHandlers();
  void AddTransactionRows(TDataSet* Cursor, bool CardRow, const Variant& Client, const Variant& ClientName);
  void ReadCardBalance(const Variant& Currency, const Variant& Card, const Variant& Scheme, double (&P)[11]);
  void GatherPurseServiceTotals();
  void GatherContractTotals();
  void IndexFooterData();

  void ExlRepBeforeBuild(TEXLReport* Sender);
  void ExlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col, Variant& Value);
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                        int TemplateRow);

  // Value handlers.
  void BlankIdleTransactionCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  void FillCardFooterCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  void FillPurseServiceCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  void FillContractTotalCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  void FillCurrencyBlockCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  void FillClientTotalsCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  void FillClientPurseServiceCell(int TemplateRow, int OutputRow, int Col, Variant& Value);
  // Format handlers.
  void HideMarkedRow(int Col, int OutputRow, TWorksheet& Sheet);
  void GrowRow(int OutputRow, TWorksheet& Sheet, const Variant& Value);
  void RecordPageBreakRow(int Col, int TemplateRow, int OutputRow);

  void MarkRowHidden(int OutputRow);
  void BlankAndHide(int OutputRow, int Col, Variant& Value);
  // The service entries into rows First..Last of the five columns K, L, O,
  // P, Q; from the 16th entry on, texts are appended, each followed by a
  // line feed, numbers formatted by Number.
  void FillServiceRows(const std::vector<TServiceSums>& Entries, const TCellParam (*Cells)[5], int First, int Last,
                       const std::function<std::string(int Column, double Value)>& Number, int TemplateRow,
                       int OutputRow, int Col, Variant& Value);

  std::map<double, std::vector<TSlot>> FSlots;  // DS_Group: per client its 15 slots
  bool FClientHasRows = false;
  struct TCardKey {
    std::string Card, Currency;
    int IDScheme;
    Variant IDCard, IDCurrency, Scheme;
  };
  std::vector<TCardKey> FClientCards;  // the client's rows' cards, currencies and schemes, in row order
  std::map<int, TServiceSums> FTotalSrv;  // DS_TotalSRV by service
  std::map<int, TServiceSums> FTotal2;    // DS_2 by service

  // Read once per build so that a footer cell finds its figures at once.
  std::map<std::tuple<double, std::string, int, int>, std::array<double, 11>> FCardBalances;
  std::map<double, std::vector<TFooterBlockRow>> FCurrencyRows, FClientRows;
  // DS_CashSrv_Itog: per client, contract, card and currency its services in order.
  std::map<std::tuple<double, std::string, std::string, int>, std::vector<TServiceSums>> FCashSrvItog;
  // cdsAllCardService: per client its services ordered by service.
  std::map<double, std::map<int, TServiceSums>> FAllCardService;
  // DS_ZKContract_Itog: per client and contract.
  std::map<std::pair<double, std::string>, TServiceSums> FContractItog;
  // Output rows whose service cells (K:S) or indicator cells (G:I) go after the build.
  std::set<int> FClearServiceRows, FClearIndicatorRows;
  bool FTemplateTrimmed = false;  // the template's rows and cells moved for the options

  std::map<const TEXLReportBand*, std::vector<TValueHandler>> FValueHandlers;
  std::map<const TEXLReportBand*, std::vector<TFormatHandler>> FFormatHandlers;
};
