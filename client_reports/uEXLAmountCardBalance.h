// TEXLAmountCardBalance: report 1, "Оборот по картам". For every checked
// client the transactions of each of its cards and purses within the
// period, with totals per card purse, per card holder, per client over all
// cards, the client's balance totals, totals per service of the purses and
// a summary of all services. The footers hold fixed blocks of cells filled
// while the sheet is built (see uEXLAmountCardBalance_CellParam.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DBClient.h"
#include "uItemID.h"
#include "EXLReport.h"
#include "Ora.h"
#include "uClientRange.h"
#include "uEXLAmountCardBalance_CellParam.h"
#include "uEXLBaseAmountRep.h"

class TEXLAmountCardBalance : public TEXLBaseAmountRep {
  ZK_CLASS(TEXLAmountCardBalance, TEXLBaseAmountRep)

 public:
  static constexpr int MarkedRows = 66000;

  TEXLAmountCardBalance(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                        int X = 0, int Y = 0, int Z = 0);
  ~TEXLAmountCardBalance() override;

  void AfterCreate() override;
  void Prepare() override;

  // Options, set by the factory.
  bool ByCards = false;
  TDBItemList* CardList = nullptr;  // not owned; key value 0 the card's ID
  bool ShowTransactions = true;
  bool ClientTotals = false;
  bool CardsWithoutTrn = false;
  int IsProcessing = 0;
  bool ClientNewPage = false;
  bool PurseServiceTotals = false;
  bool ServiceSummary = false;
  bool OnlyAmount = false;
  bool ShowZeroDiscount = true;
  bool SortByPurseName = false;
  bool ShowPOSAddress = false;
  bool SeparateFixPrice = false;
  bool ShowContract = false;
  bool UseHolderHistory = false;
  bool UseIBSTrn = false;
  int TypePOS = 2;
  bool GroupByHolder = false;
  bool SortClientsByName = false;
  bool CalcLSKDiscont = false;
  bool ShowPOSPrice = false;
  bool ShowPercentComp = false;
  bool ShowSigners = false;
  bool ShowZeroBalances = false;
  int OnlineTrnType = 0;
  bool ShowVirtCoupons = false;

  // What the module worked out.
  bool HasDiscount = false;
  int ItemCount = 0;
  std::string HoldMoneyName, AllCardsMoneyName, ClientMoneyName, PurseServiceMoneyName, ClientServiceMoneyName;

  // A purse service (a row of V_SERVICE) and whether the client has a purse in it.
  struct TClientCashRec {
    double ID = 0;
    std::string Name;
    bool Used = false;
  };
  using TIS_ClientCash = std::vector<TClientCashRec>;
  std::vector<TIS_ClientCash> ClientPurses;

  // The totals, per client in the order gathered.
  struct TCardTotal {  // DS_OneCardItog
    std::string GrafNum, Currency, Scheme, Holder;
    int IDCurrency = 0, IDScheme = 0;
    std::array<double, 12> P{};
  };
  std::map<int, std::vector<TCardTotal>> DS_OneCardItog;
  std::map<int, std::vector<AmountCardBalanceCells::TBlockRecord>> DS_AllCardItog;  // by purse
  std::map<int, std::vector<std::pair<std::string, AmountCardBalanceCells::TBlockRecord>>> DS_HolderItog;
  std::map<int, std::vector<AmountCardBalanceCells::TBlockRecord>> DS_ClientItog;  // by used purse
  // DS_CashSrv_Itog: (client, card, purse) -> services; cdsAllCardService: client -> services.
  std::map<std::tuple<int, std::string, int>, std::vector<AmountCardBalanceCells::TServiceRecord>> DS_CashSrv_Itog;
  std::map<int, std::vector<AmountCardBalanceCells::TServiceRecord>> cdsAllCardService;
  TClientDataSet* DS_2;  // the services of the whole report, by ID_SERVICE

  // The name of a DS row's client without its "[ID] " (the whole caption
  // when it has none), at most 255 characters.
  static std::string NameWithoutNumber(const std::string& Caption);
  // 1 for operations 11, 24 and 25, else 0.
  static int GroupOperation(int Operation) { return Operation == 11 || Operation == 24 || Operation == 25 ? 1 : 0; }
  // The signer's name as the signature line shows it: 19 blanks for none.
  static std::string SignerName(const std::string& Manager);
  // The DS ordering of the build.
  std::string BuildOrdering() const;

  TEXLReport* ExlRep;
  TOraStoredProc* SP_Balance;
  TOraStoredProc* SPOneCardBalance;
  TOraStoredProc* SP_Outtrn_Card;
  TOraStoredProc* SP_Itog;
  // The same for the whole range of the listed clients' IDs, read once per
  // run where a query per client costs more (TClientRangeRows::Worth).
  TOraStoredProc* SP_ClientsBalance;
  TOraStoredProc* SP_ClientsOuttrnCard;
  TOraStoredProc* SP_ClientsItog;
  TOraStoredProc* SP_Cl_Itog;
  TOraStoredProc* stprocSetParam;
  TOraStoredProc* ospGetClientContract;
  TOraStoredProc* ospMainService;
  TOraStoredProc* stprocEmitentInfo;
  TOraQuery* OraQuery1;

 protected:
  void AddResFields() override;
  void FreeData() override;
  void CountItem(TDBItem* Item) override;
  void DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) override;

 private:
  using TValueRule = std::function<void(int TemplateRow, int Row, int Col, Variant& Value)>;
  using TFormatRule = std::function<void(int TemplateRow, int Row, int Col, TWorksheet& Sheet, const Variant& Value)>;

  void AppendRows(TDataSet* Cursor, bool CardRow, int Client, const std::string& Caption, const std::string& Contract);
  void ReadCardBalance(int Client, int Card, int Currency, int Scheme, int OnlineType, std::array<double, 12>& P);
  void GatherCardTotals(int Client, size_t FirstRecord);
  void GatherPurseServiceTotals();
  void BuildHandlerTables();

  void ExlRepBeforeBuild();
  void ExlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int Row, int Col, Variant& Value);
  void ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                        int TemplateRow);

  // Value rules.
  void IdleCardCell(int TemplateRow, int Row, int Col, Variant& Value);
  void PurseServiceCell(int TemplateRow, int Row, int Col, Variant& Value);
  void PurseTotalCell(int TemplateRow, int Row, int Col, Variant& Value);
  void HolderBlockCell(int TemplateRow, int Row, int Col, Variant& Value);
  void AllCardsBlockCell(int TemplateRow, int Row, int Col, Variant& Value);
  void ClientTotalsBlockCell(int TemplateRow, int Row, int Col, Variant& Value);
  void ClientServiceCell(int TemplateRow, int Row, int Col, Variant& Value);

  void MarkHidden(int Row);
  void FormatCell(TWorksheet& Sheet, int Row, int Col, int Kind);
  std::string OverflowNumber(int Field, const AmountCardBalanceCells::TServiceRecord& Record) const;

  // Opens the clients' range routines on the first client of a run, when
  // they are worth it.
  void OpenClientRanges(TDBItem* First);
  // The inputs but the client's (and the card's) of the transactions
  // routines, and of the idle purses' routines.
  void SetTransactionInputs(TOraStoredProc* P) const;
  void SetIdlePurseInputs(TOraStoredProc* P) const;
  // The outputs of GET_CARDBALANCE of the purse, from the clients' range
  // (read once per online type); false without the range.
  bool RangeCardBalance(int Client, int Card, int Currency, int OnlineType, std::array<double, 12>& P);

  bool FRanges = false;
  TClientRows FClientsTrn{"CLIENT_ID"}, FClientsOuttrn{"CLIENT_ID"};
  // GET_CARDBALANCE's outputs by online type, then client, card and purse service.
  std::map<int, std::map<std::tuple<int, int, int>, std::array<double, 12>>> FPurseBalances;
  int FClientFooterLastRow = 286;
  std::vector<bool> FHiddenRows;
  std::vector<int> FPageBreakRows;
  // Output addresses of name cells of purse 1 or service 1.
  std::set<std::string> FHolderMoneyCells, FClientMoneyCells, FAllCardsMoneyCells, FPurseServiceMoneyCells,
      FClientServiceMoneyCells;
  std::map<const TEXLReportBand*, std::vector<TValueRule>> FValueRules;
  std::map<const TEXLReportBand*, std::vector<TFormatRule>> FFormatRules;
  std::map<int, std::string> FClientCaptions;
};
