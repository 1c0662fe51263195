/*
 * Gathers one client at a time into DS and several totals sets, then fills the many-row group
 * footers of the template cell by cell. CountItem reads the transactions, the idle cards, the card
 * balances and the client totals; AddTransactionRows writes the detail rows and the running sums
 * by service. Prepare trims the bands and registers handlers per band, and ExlRepBeforeBuild turns
 * the totals into maps that these handlers look up while the sheet is written. Rows that cannot be
 * finished while they are written are noted, and DoAfterBuild deals with them.
 */
#include "EXLComCardBalanceReport2.h"

#include <algorithm>
#include <cmath>

#include "LangPack.h"
#include "Ora.h"
#include "CellRef.h"
#include "SysUtils.h"
#include "XLLanguage.h"

namespace {

constexpr int ColA = 1, ColE = 5, ColG = 7, ColH = 8, ColI = 9, ColJ = 10, ColK = 11, ColL = 12, ColN = 14,
              ColO = 15, ColS = 19;
constexpr int FirstHiddenRows = 66000;  // the flags made at once; more grow when needed
constexpr int ColorWhite = 2;

const char* const MasterBand = "MasterData";
const char* const CurrencyFooter = "GroupFooter4 - GH4";
const char* const ContractFooter = "GroupFooter2 - GH2";
const char* const ClientFooter = "GroupFooter1 - GH1";

std::string PName(int N) { return "P" + IntToStr(N); }
std::string Row(int N) { return IntToStr(N); }

// Empty and null both read as empty text, so the comparisons below need no test of their own.
std::string Text(const Variant& Value) { return Value.IsEmptyOrNull() ? std::string() : Value.AsString(); }
bool IsOne(const Variant& Value) { return Text(Value) == "1"; }

TClientDataSet* NewClientData(TComponent* Owner, const char* Name) {
  auto* data = new TClientDataSet(Owner);
  data->SetName(Name);
  return data;
}

// The band's range with a new first (or last) row, the columns kept.
void SetBandRows(TEXLReportBand* Band, int First, int Last) {
  // A row argument of 0 keeps the present row: First 34 and Last 0 turn A17:S41 into A34:S41. A
  // band that is not found is passed as nullptr and skipped.
  if (!Band) return;
  const TXLArea& a = Band->Area();
  Band->SetRange(ColumnLetters(a.Col1) + Row(First > 0 ? First : a.Row1) + ":" + ColumnLetters(a.Col2) +
                 Row(Last > 0 ? Last : a.Row2));
}

}  // namespace

TEXLComCardBalanceReport2DM::TEXLComCardBalanceReport2DM(TComponent* AOwner, TOraSession* ASession,
                                                         const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                         int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* Name, const std::string& Routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(Name);
    p->SetStoredProcName("OWNER." + Routine);
    return p;
  };
  SP_Balance = proc("SP_Balance", "CARD_BALANCE_PACK.GET_CARD_TRN");
  SP_Outtrn_Card = proc("SP_Outtrn_Card", "CARD_BALANCE_PACK.GET_OUTTRN_CARD");
  SP_Itog = proc("SP_Itog", "CARD_BALANCE_PACK.GET_CARDBALANCE");
  stprocSetParam = proc("stprocSetParam", "CARD_BALANCE_PACK.SET_PARAM");
  SP_Cl_Itog = proc("SP_Cl_Itog", "CARD_BALANCE_PACK.GET_CLIENTBALANCE_FULL");
  ospGetBalanceOfClient = proc("ospGetBalanceOfClient", "BALANCEPACK.BALANCE_OF_CLIENT");
  ospSET_USE_FC_REST = proc("ospSET_USE_FC_REST", "BALANCEPACK.SET_USE_FC_REST");
  ospGetJobMan = proc("ospGetJobMan", "PARAM_PACK.GET_JOBMAN");
  OraQuery1 = new TOraQuery(this);
  OraQuery1->SetName("OraQuery1");
  OraQuery1->SetSQLText("SELECT ID, MEASUREMENT, NAME FROM &SHEMA.V_SERVICE ORDER BY ID");

  // AddTransactionRows appends by position, so the order from here to SEL, after ID and Name of
  // the base, must match its list value for value. The SERVICE_ and figure slots that follow are
  // written by name.
  AddField(DS, "OrdClient", ftInteger);
  AddField(DS, "ID_CARD", ftInteger);
  AddField(DS, "ID_CURRENCY", ftInteger);
  AddField(DS, "ID_SCHEME", ftInteger);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "GRAF_NUM", ftString, 20);
  AddField(DS, "OWNER", ftString, 255);
  AddField(DS, "POS_FULL_NAME", ftString, 120);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "ID_OPERATION", ftInteger);
  AddField(DS, "OPERATION", ftString, 50);
  AddField(DS, "SCHEME", ftString, 10);
  AddField(DS, "CURRENCY", ftString, 255);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE", ftString, 40);
  for (const char* name : {"AMOUNT", "PRICE_TO", "PRICE", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "GroupOperation", ftInteger);
  for (const char* name : {"SUM1", "SUM2", "SUM3", "SUM4"}) AddField(DS, name, ftFloat);
  AddField(DS, "ZK_CONTRACT", ftString, 255);
  AddField(DS, "ZK_CONTRACT_FOOTER", ftString, 255);
  AddField(DS, "SEL", ftInteger);
  // Fifteen slots: fourteen services and one for the others, as AddTransactionRows shares them
  // out.
  for (int n = 1; n <= 15; ++n) AddField(DS, "SERVICE_" + IntToStr(n), ftString, 200);
  for (const char* slot : {"AMOUNT_", "BEFORE_SUMPRICE_", "DISCONT_", "SUMPRICE_"})
    for (int n = 1; n <= 15; ++n) AddField(DS, slot + IntToStr(n), ftFloat);

  DS_OneCardItog = NewClientData(this, "DS_OneCardItog");
  AddField(DS_OneCardItog, "ID_CLIENT", ftInteger);
  AddField(DS_OneCardItog, "Graf_Num", ftString, 20);
  AddField(DS_OneCardItog, "ID_Currency", ftInteger);
  AddField(DS_OneCardItog, "Currency", ftString, 50);
  AddField(DS_OneCardItog, "Scheme", ftString, 10);
  AddField(DS_OneCardItog, "ID_Scheme", ftInteger);
  DS_AllCardItog = NewClientData(this, "DS_AllCardItog");
  AddField(DS_AllCardItog, "ID_CLIENT", ftInteger);
  AddField(DS_AllCardItog, "ID_Currency", ftInteger);
  AddField(DS_AllCardItog, "Currency", ftString, 50);
  for (int n = 1; n <= 10; ++n) {
    AddField(DS_OneCardItog, PName(n), ftFloat);
    AddField(DS_AllCardItog, PName(n), ftFloat);
  }
  DS_ClientItog = NewClientData(this, "DS_ClientItog");
  AddField(DS_ClientItog, "ID_CLIENT", ftInteger);
  AddField(DS_ClientItog, "Currency", ftString, 50);
  for (int n = 1; n <= 8; ++n) AddField(DS_ClientItog, PName(n), ftFloat);
  AddField(DS_ClientItog, "ID_CURRENCY", ftFloat);
  DS_TotalSRV = NewClientData(this, "DS_TotalSRV");
  DS_2 = NewClientData(this, "DS_2");
  // Both sets have the same layout, which lets one lambda in AddTransactionRows store either of
  // them.
  for (TClientDataSet* totals : {DS_TotalSRV, DS_2}) {
    AddField(totals, "ID_SERVICE", ftInteger);
    AddField(totals, "SERVICE", ftString, 50);
    for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(totals, name, ftFloat);
  }

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  EXLReport = ExlRep;
  ExlRep->Bands().Add(xlrbtTitle, "A1:S7");
  AddGroup(1, "A8:S9", "ID", "A139:S224");
  AddGroup(2, "A10:S10", "ZK_CONTRACT", "A137:S138");
  // The card group pairs a header of group 3 with a footer band added under group 5, which
  // AddGroup cannot do because it gives both the same number.
  TEXLReportBand& card = ExlRep->Bands().Add(xlrbtGroupHeader, "A11:S11", 3);
  card.KeyField = "ID_CARD";
  card.SetFooter(&ExlRep->Bands().Add(xlrbtGroupFooter, "A42:S43", 5));
  AddGroup(4, "A13:S13", "ID_CURRENCY", "A17:S41");
  ExlRep->Bands().Add(xlrbtMasterData, "A15:S15");
  ExlRep->Bands().Add(xlrbtSummary, "A225:S239");
  ExlRep->OnBeforeBuild = [this](TEXLReport* s) { ExlRepBeforeBuild(s); };
  ExlRep->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
    ExlRepSetCellValue(b, t, o, c, v);
  };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    ExlRepFormatCell(b, v, s, c, r, t);
  };
}

void TEXLComCardBalanceReport2DM::DataModuleCreate() {
  TEXLBaseComReportDM::DataModuleCreate();
  BalanceBegin = BalanceTopUps = BalanceSales = BalanceEnd = 0;
  MainCardCells.clear();
  MainClientCells.clear();
}

void TEXLComCardBalanceReport2DM::AfterCreate() {
  // AddTransactionRows empties and refills these two sets, so they have to exist before the first
  // client is counted.
  for (TClientDataSet* totals : {DS_TotalSRV, DS_2}) totals->CreateDataSet();
  HasDiscount = false;
  HiddenRows.assign(FirstHiddenRows, false);
  // The key order follows the group bands, client, contract, card and currency, so rows of one
  // group stand together when the build walks DS.
  DS->IndexDefs().Add("MainIndex", "ID;ZK_CONTRACT;GRAF_NUM;ID_CURRENCY;ID_SCHEME");
  TEXLBaseComReportDM::AfterCreate();
  ExlRep->SetDataSet(DS);
  for (const char* name : {"MbJobTitle", "MainBuh", "MainBuh2", "MgrJobTitle", "ManagerName", "ManagerName2",
                           "MainMes", "DatePeriod", "DateBegin", "DateEnd", "DS_TotalSRVSumprice"})
    ExlRep->Dictionary().Add(name);
}

void TEXLComCardBalanceReport2DM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 7, 9, 10, 11, 12});
}

void TEXLComCardBalanceReport2DM::SetGroupByContract(bool Value) {
  GroupByContract = Value;
  // The bands go at once, so set this before Prepare, which looks the remaining bands up and ties
  // handlers to them.
  if (!Value && FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
}

// --- preparation --------------------------------------------------------------------------------

void TEXLComCardBalanceReport2DM::Prepare() {
  ExlRep->SetTemplSheet("ComCardBalance2");

  ospGetJobMan->ExecProc();
  std::string chiefTitle = ospGetJobMan->ParamByName("PMB_JOBTITLE")->AsString();
  // An empty title falls back to the translated caption and an empty name to a row of underscores.
  if (chiefTitle.empty()) chiefTitle = TranslateAplText(rrstrChiefAccountant) + ":";
  std::string chiefName = ospGetJobMan->ParamByName("PMAINBUH")->AsString();
  if (chiefName.empty()) chiefName = "______________";
  SetDictField("MgrJobTitle", ManagerJobTitle);
  SetDictField(ShowPOSAddress ? "ManagerName" : "ManagerName2", ManagerName);
  SetDictField("MbJobTitle", chiefTitle);
  SetDictField(ShowPOSAddress ? "MainBuh" : "MainBuh2", chiefName);

  TEXLReportBand* currencyFooter = FindBand(CurrencyFooter);
  TEXLReportBand* clientFooter = FindBand(ClientFooter);
  // The currency footer spans rows 17 to 41. Without service totals it starts at 34, and without
  // card purses, further down, it ends at 34; with both off only row 34 is left.
  if (!PurseServiceTotals) SetBandRows(currencyFooter, 34, 0);
  // The client footer ends at 224 when the client's service lines are shown, at 210 when only the
  // first service's indicators are, and at 204 when neither is. RecordPageBreakRow compares with
  // this row, so the two must agree.
  if (FirstServiceIndicators && !ClientServiceTotals)
    ClientFooterLastRow = 210;
  else if (!FirstServiceIndicators && !ClientServiceTotals)
    ClientFooterLastRow = 204;
  else
    ClientFooterLastRow = 224;
  SetBandRows(clientFooter, 0, ClientFooterLastRow);
  if (!ClientTotals) SetBandRows(clientFooter, 204, 0);
  if (!ShowCardPurses) SetBandRows(currencyFooter, 0, 34);
  // DoAfterBuild writes the service totals over this row, so its cells keep the template text
  // until then.
  if (ShowServiceTotals) KeepTemplateText("K227:S227");

  // The handlers are chosen by options and tied to band pointers, so this follows the band changes
  // above.
  RegisterBandHandlers();

  for (TClientDataSet* data : {DS_ClientItog, DS_OneCardItog, DS_AllCardItog}) {
    data->Close();
    data->CreateDataSet();
  }
  // The indexes are added once, since Prepare can run again on the same set.
  if (DS_OneCardItog->IndexDefs().IndexOf("Currency_Itog") < 0) {
    DS_OneCardItog->IndexDefs().Add("Currency_Itog", "ID_CLIENT;ID_Currency");
    DS_OneCardItog->IndexDefs().Add("Scheme_Currency_Itog", "ID_CLIENT;Graf_Num;ID_Scheme;ID_Currency");
  }
  // These maps are added to while gathering, so figures of an earlier run would count twice if
  // they stayed.
  FCashSrvItog.clear();
  FAllCardService.clear();
  FContractItog.clear();
  ClientOrd = 0;

  SummarySet.set(0);
  SummarySet.set(1);
  if (OnlineTrnType == 0) SummarySet.set(18);
  TEXLBaseComReportDM::Prepare();
}

void TEXLComCardBalanceReport2DM::RegisterBandHandlers() {
  FValueHandlers.clear();
  FFormatHandlers.clear();
  // Wraps a member function so that the band tables can hold it beside plain lambdas.
  auto value = [this](void (TEXLComCardBalanceReport2DM::*Handler)(int, int, int, Variant&)) -> TValueHandler {
    return [this, Handler](int t, int o, int c, Variant& v) { (this->*Handler)(t, o, c, v); };
  };
  const TFormatHandler hide = [this](int, int r, int c, TWorksheet& s, const Variant&) { HideMarkedRow(c, r, s); };
  if (TEXLReportBand* detail = FindBand(MasterBand))
    FValueHandlers[detail] = {value(&TEXLComCardBalanceReport2DM::BlankIdleTransactionCell)};
  if (TEXLReportBand* footer = FindBand(CurrencyFooter)) {
    // Handlers run in the order they are pushed, and a later one sees the value the one before it
    // left.
    auto& values = FValueHandlers[footer];
    auto& formats = FFormatHandlers[footer];
    // The row of the 16th and later services grows by their line feeds,
    // counted in the service column (the template keeps no text in J).
    if (PurseServiceTotals) {
      values.push_back(value(&TEXLComCardBalanceReport2DM::FillPurseServiceCell));
      formats.push_back([this](int t, int r, int c, TWorksheet& s, const Variant& v) {
        if (t == TCardBalance2CellParams::PurseServiceLastRow && c == ColK) GrowRow(r, s, v);
      });
    }
    values.push_back(value(&TEXLComCardBalanceReport2DM::FillCardFooterCell));
    formats.push_back(hide);
  }
  // The total after the discount is a dictionary text: the sheet takes it
  // as the number it reads as, as the spreadsheet does with a typed value.
  if (TEXLReportBand* summary = ExlRep->Bands().ByType(xlrbtSummary); summary && ShowServiceTotals)
    FValueHandlers[summary] = {[](int t, int, int c, Variant& v) {
      // Only text that parses as a number is replaced, and only in row 228, columns O and Q; O
      // counts too because ExlRepBeforeBuild puts the total there when the discount columns are to
      // be dropped.
      double number = 0;
      if (t == 228 && (c == ColO || c == 17) && v.IsStr() && TryStrToFloat(v.AsString(), number)) v = number;
    }};
  if (TEXLReportBand* footer = FindBand(ContractFooter))
    FValueHandlers[footer] = {value(&TEXLComCardBalanceReport2DM::FillContractTotalCell)};
  if (TEXLReportBand* footer = FindBand(ClientFooter)) {
    auto& values = FValueHandlers[footer];
    auto& formats = FFormatHandlers[footer];
    values.push_back(value(&TEXLComCardBalanceReport2DM::FillCurrencyBlockCell));
    if (ClientTotals) values.push_back(value(&TEXLComCardBalanceReport2DM::FillClientTotalsCell));
    if (PurseServiceTotals) {
      values.push_back(value(&TEXLComCardBalanceReport2DM::FillClientPurseServiceCell));
      formats.push_back([this](int t, int r, int c, TWorksheet& s, const Variant& v) {
        if (t == TCardBalance2CellParams::ClientPurseServiceLastRow && c == ColK) GrowRow(r, s, v);
      });
    }
    if (ClientNewPage)
      formats.push_back([this](int t, int r, int c, TWorksheet&, const Variant&) { RecordPageBreakRow(c, t, r); });
    formats.push_back(hide);
  }
}

// --- gathering ----------------------------------------------------------------------------------

void TEXLComCardBalanceReport2DM::ReadCardBalance(const Variant& Currency, const Variant& Card, const Variant& Scheme,
                                                  double (&P)[11]) {
  // The setting is given for this one call and put back to 0 afterwards, so later routines do not
  // run under it. The client, kind and period of SP_Itog are not set here: CountItem fills them
  // before the first call.
  stprocSetParam->ParamByName("P_IS_AMOUNT_CARD_BALANCE")->SetAsInteger(SeparateFixPrice ? 1 : 0);
  stprocSetParam->ExecProc();
  SP_Itog->ParamByName("IS_PROCESSING")->SetAsInteger(0);
  SP_Itog->ParamByName("PSERVICE")->SetValue(Currency);
  SP_Itog->ParamByName("PID_CARD")->SetValue(Card);
  SP_Itog->ParamByName("PSCHEME")->SetValue(Scheme);
  SP_Itog->Prepare();
  SP_Itog->ExecProc();
  stprocSetParam->ParamByName("P_IS_AMOUNT_CARD_BALANCE")->SetAsInteger(0);
  stprocSetParam->ExecProc();
  // P has eleven places so that P[n] is the output Pn; P[0] is not written.
  for (int n = 1; n <= 10; ++n) P[n] = SP_Itog->ParamByName(PName(n))->AsFloat();
}

// The whole work of one client: its transactions, its idle cards, the card
// balances, their sums per currency and the client's totals.
void TEXLComCardBalanceReport2DM::CountItem(TDBItem* Item) {
  const Variant client = Item->Keys[0];
  const double clientID = client.AsDouble();
  ++ClientOrd;
  // Both are per client: the flag makes AddTransactionRows read the balance at the client's first
  // row, and the card list drives the balance loop below.
  FClientHasRows = false;
  FClientCards.clear();
  OraQuery1->SetFetchAll(true);
  if (!OraQuery1->Active()) {
    OraQuery1->MacroByName("SHEMA")->SetValue(Schema);
    OraQuery1->Open();
  }
  // AddTransactionRows marks currencies in the last list of ClientCurrencies, so this client's
  // list must be added before its rows are.
  TIS_ClientCash& currencies = ClientCurrencies.emplace_back();
  for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next()) {
    currencies.push_back({OraQuery1->FieldByName("ID")->AsFloat(), OraQuery1->FieldByName("Name")->AsString(), 0});
    if (currencies.back().ID == 1) MainServiceName = currencies.back().Name;
  }
  auto setClient = [&](TOraStoredProc* Proc, const char* Begin, const char* End) {
    Proc->ParamByName("IS_PROCESSING")->SetAsInteger(0);
    Proc->ParamByName("PID_CLIENT")->SetValue(client);
    Proc->ParamByName("PWHO")->SetAsInteger(ClientKind);
    Proc->ParamByName(Begin)->SetAsDateTime(BeginDate);
    Proc->ParamByName(End)->SetAsDateTime(EndDate);
  };

  // Transactions.
  SP_Balance->UnPrepare();
  setClient(SP_Balance, "PDATESTART", "PDATEEND");
  SP_Balance->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsInteger(SeparateFixPrice ? 1 : 0);
  SP_Balance->ParamByName("P_USE_HOLDER_HISTORY")->SetAsInteger(0);
  SP_Balance->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(0);
  SP_Balance->ParamByName("P_GROUP_BY_CONTRACT")->SetAsInteger(GroupByContract ? 1 : 0);
  SP_Balance->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
  SP_Balance->Prepare();
  SP_Balance->Open();
  AddTransactionRows(SP_Balance, false, client, Item->Keys[1]);
  SP_Balance->Close();

  // Cards without transactions: a row only for a balance other than 0.
  SP_Itog->ParamByName("PID_CLIENT")->SetValue(client);
  SP_Itog->ParamByName("PWHO")->SetAsInteger(ClientKind);
  SP_Itog->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  SP_Itog->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  if (CardsWithoutTrn) {
    SP_Outtrn_Card->UnPrepare();
    setClient(SP_Outtrn_Card, "PDATE_OF_START", "PDATE_OF_END");
    SP_Outtrn_Card->Prepare();
    SP_Outtrn_Card->Open();
    for (; !SP_Outtrn_Card->Eof(); SP_Outtrn_Card->Next()) {
      double p[11] = {};
      ReadCardBalance(SP_Outtrn_Card->FieldByName("ID_CURRENCY")->Value(), SP_Outtrn_Card->FieldByName("ID_CARD")->Value(),
                      SP_Outtrn_Card->FieldByName("ID_SCHEME")->Value(), p);
      // The row is appended while this cursor is still being walked, so AddTransactionRows in its
      // card form must leave the cursor on its record.
      if (std::any_of(p + 1, p + 11, [](double v) { return v != 0; }))
        AddTransactionRows(SP_Outtrn_Card, true, client, Item->Keys[1]);
    }
    SP_Outtrn_Card->Close();
  }

  // The balance of every card, currency and scheme the client's rows hold,
  // read again only where the card, currency or scheme changes.
  for (size_t i = 0; i < FClientCards.size(); ++i) {
    // Only the entry before is compared, so this expects the rows of a card to come together. Five
    // transactions of one card in one currency and scheme give five entries and one read.
    const TCardKey& key = FClientCards[i];
    if (i > 0 && key.Card == FClientCards[i - 1].Card && key.Currency == FClientCards[i - 1].Currency &&
        key.IDScheme == FClientCards[i - 1].IDScheme)
      continue;
    double p[11] = {};
    ReadCardBalance(key.IDCurrency, key.IDCard, key.IDScheme, p);
    // P4 is turned to the opposite sign here, so the sums per currency and the footer cells, which
    // read these rows, get it already turned.
    p[4] = -p[4];
    DS_OneCardItog->Append();
    DS_OneCardItog->FieldByName("ID_CLIENT")->SetValue(client);
    DS_OneCardItog->FieldByName("Graf_Num")->SetAsString(key.Card);
    DS_OneCardItog->FieldByName("ID_Currency")->SetValue(key.IDCurrency);
    DS_OneCardItog->FieldByName("Currency")->SetAsString(key.Currency);
    DS_OneCardItog->FieldByName("Scheme")->SetValue(key.Scheme);
    DS_OneCardItog->FieldByName("ID_Scheme")->SetAsInteger(key.IDScheme);
    for (int n = 1; n <= 10; ++n) DS_OneCardItog->FieldByName(PName(n))->SetAsFloat(p[n]);
    DS_OneCardItog->Post();
  }

  // The card balances summed per currency.
  DS_OneCardItog->SetIndexName("Currency_Itog");
  // The index puts the client's rows together and orders them by currency. Locate finds the first,
  // the inner loop takes one currency and leaves the set on the next, so the outer loop has no
  // Next of its own. Two cards with P1 of 30 and 20 in one currency give one row with 50.
  if (DS_OneCardItog->Locate("ID_CLIENT", client, TLocateOptions{})) {
    while (!DS_OneCardItog->Eof() && DS_OneCardItog->FieldByName("ID_CLIENT")->AsFloat() == clientID) {
      const int currency = DS_OneCardItog->FieldByName("ID_Currency")->AsInteger();
      const std::string name = DS_OneCardItog->FieldByName("Currency")->AsString();
      double sums[11] = {};
      for (; !DS_OneCardItog->Eof() && DS_OneCardItog->FieldByName("ID_CLIENT")->AsFloat() == clientID &&
             DS_OneCardItog->FieldByName("ID_Currency")->AsInteger() == currency;
           DS_OneCardItog->Next())
        for (int n = 1; n <= 10; ++n) sums[n] += DS_OneCardItog->FieldByName(PName(n))->AsFloat();
      DS_AllCardItog->Append();
      DS_AllCardItog->FieldByName("ID_CLIENT")->SetValue(client);
      DS_AllCardItog->FieldByName("ID_Currency")->SetAsInteger(currency);
      DS_AllCardItog->FieldByName("Currency")->SetAsString(name);
      for (int n = 1; n <= 10; ++n) DS_AllCardItog->FieldByName(PName(n))->SetAsFloat(sums[n]);
      DS_AllCardItog->Post();
      // The name is kept because FillCurrencyBlockCell recognises the main currency by the text in
      // the cell.
      if (currency == 1) MainCardCurrency = name;
    }
  }
  DS_OneCardItog->SetIndexName("");

  // The client's totals of every service its cards use, and of the main one.
  if (ClientTotals || FirstServiceIndicators) {
    for (const TClientCashRec& c : currencies) {
      if (c.Used != 1 && c.ID != 1) continue;
      setClient(SP_Cl_Itog, "PDATEOFSTART", "PDATEOFEND");
      // Ids are held as floating-point numbers, so they are rounded rather than cut when turned
      // into an integer.
      SP_Cl_Itog->ParamByName("PSERVICE")->SetAsInteger(int(std::lround(c.ID)));
      SP_Cl_Itog->ExecProc();
      DS_ClientItog->Append();
      DS_ClientItog->FieldByName("ID_CLIENT")->SetValue(client);
      DS_ClientItog->FieldByName("Currency")->SetAsString(c.Name);
      for (int n = 1; n <= 8; ++n)
        DS_ClientItog->FieldByName(PName(n))->SetAsFloat(SP_Cl_Itog->ParamByName(PName(n))->AsFloat());
      DS_ClientItog->FieldByName("ID_CURRENCY")->SetAsFloat(c.ID);
      DS_ClientItog->Post();
      if (c.ID == 1) MainClientCurrency = c.Name;
    }
  }
}

void TEXLComCardBalanceReport2DM::AddTransactionRows(TDataSet* Cursor, bool CardRow, const Variant& Client,
                                                     const Variant& ClientName) {
  const double clientID = Client.AsDouble();
  auto useFCRest = [this](int Value) {
    ospSET_USE_FC_REST->ParamByName("P_USE_FC_REST")->SetAsInteger(Value);
    ospSET_USE_FC_REST->ExecProc();
  };
  // The setting covers the balance routine run below and goes back to 0 before the method ends.
  if (UseFCRest) useFCRest(1);
  auto f = [&](const char* Name) { return Cursor->FieldByName(Name)->Value(); };
  // For an idle card this returns 0 without touching the cursor, so that cursor need not have the
  // figure columns.
  auto number = [&](const char* Name) { return CardRow ? 0.0 : Cursor->FieldByName(Name)->AsFloat(); };

  // Service slots: 14 services in the order first met, the 15th collects
  // every further one.
  std::vector<TSlot>& slots = FSlots[clientID];
  if (!CardRow) {
    // The sums of the whole client are needed on its first row, so the cursor is read through once
    // for them and rewound before the detail pass.
    for (Cursor->First(); !Cursor->Eof(); Cursor->Next()) {
      const int service = Cursor->FieldByName("ID_SERVICE")->AsInteger();
      auto found = std::find_if(slots.begin(), slots.end(), [&](const TSlot& s) { return s.ServiceID == service; });
      if (found == slots.end()) {
        // The first fourteen services get slots 0 to 13. The fifteenth adds the collecting slot at
        // index 14, and the sixteenth finds fifteen slots and lands there too. The iterator is set
        // again after an insertion, because growing the vector can invalidate it.
        if (slots.size() < 14) {
          found = slots.insert(slots.end(), TSlot{service, {Cursor->FieldByName("SERVICE")->AsString()}});
        } else {
          if (slots.size() < 15) slots.push_back(TSlot{999999999, {TranslateAplText(rrstrOthers)}});
          found = slots.begin() + 14;
        }
      }
      found->Sums.Add(number("AMOUNT"), number("BEFORE_SUMPRICE"), number("DISCONT"), number("AFTER_SUMPRICE"));
    }
    Cursor->First();
  }

  // These columns are optional in the cursor; without them the scheme and contract are empty and
  // the price is 0.
  const bool hasScheme = Cursor->FindField("SCHEME") != nullptr;
  const bool hasContract = Cursor->FindField("ZK_CONTRACT") != nullptr;
  const bool hasPriceTO = Cursor->FindField("PRICETO") != nullptr;
  const std::string noContract = TranslateAplText(rrstrNoContract);
  while (!Cursor->Eof()) {
    const int operation = CardRow ? 0 : Cursor->FieldByName("ID_OPERATION")->AsInteger();
    const int service = CardRow ? 0 : Cursor->FieldByName("ID_SERVICE")->AsInteger();
    const std::string serviceName = CardRow ? std::string() : Cursor->FieldByName("SERVICE")->AsString();
    const double amount = number("AMOUNT"), before = number("BEFORE_SUMPRICE"), discount = number("DISCONT"),
                 after = number("AFTER_SUMPRICE");
    const Variant currency = f("ID_CURRENCY");
    for (TClientCashRec& c : ClientCurrencies.back())
      if (c.ID == currency.AsDouble()) {
        c.Used = 1;
        break;
      }
    // Only the client's first row runs the routine; the four balances stay in members and later
    // rows, idle cards included, repeat them.
    if (!FClientHasRows) {
      ospGetBalanceOfClient->ParamByName("P_CLIENT_ID")->SetValue(Client);
      ospGetBalanceOfClient->ParamByName("P_WHO")->SetAsInteger(ClientKind);
      ospGetBalanceOfClient->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
      ospGetBalanceOfClient->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
      ospGetBalanceOfClient->ParamByName("P_SERVICE_ID")->SetAsInteger(1);
      ospGetBalanceOfClient->ParamByName("P_BALANCE_TYPE")->SetAsInteger(0);
      ospGetBalanceOfClient->ParamByName("P_ONLY_ACCOUNT")->SetAsInteger(0);
      ospGetBalanceOfClient->ParamByName("P_IS_PROCESSING")->SetAsInteger(0);
      ospGetBalanceOfClient->ExecProc();
      auto out = [&](const char* Name) { return ospGetBalanceOfClient->ParamByName(Name)->AsFloat(); };
      BalanceBegin = out("P_AMOUNT_ON_BEGIN");
      BalanceTopUps = out("P_AMOUNT_WRITTEN_ON") - out("P_AMOUNT_WRITTEN_OFF");
      // The routine counts sales with the issuer's sign of values (a
      // write-off below 0 where the issuer marks them so); the block shows
      // what was sold, as the purses' "Обслужено" beside it does.
      BalanceSales = Mark != 0 ? -out("P_AMOUNT_SELLING") : out("P_AMOUNT_SELLING");
      BalanceEnd = out("P_AMOUNT_ON_END");
      FClientHasRows = true;
    }
    const std::string contract = !CardRow && hasContract ? Cursor->FieldByName("ZK_CONTRACT")->AsString() : "";
    std::string caption, footer;
    // The result is more than a caption: it is the key of the contract group, part of the main
    // index and part of the keys of two footer maps.
    if (contract != noContract) {
      caption = " " + TranslateAplText(rrstrContract) + " " + contract;
      footer = TranslateAplText(rrstrTotal) + " " + AnsiLowerCase(TranslateAplText(rrstrToContract)) + " " + contract;
    } else {
      caption = noContract;
      footer = TranslateAplText(rrstrTotal) + " " + AnsiLowerCase(noContract);
    }
    const std::string empty;
    // The values follow the order of the constructor's fields. GroupOperation becomes 1 for
    // operations 11, 24 and 25, and the two Gather methods take only rows with that mark.
    DS->AppendRecord({Client, ClientName, ClientOrd, f("ID_CARD"), currency, f("ID_SCHEME"),
                      CardRow ? Variant() : f("DATEOF"), f("GRAF_NUM"), f("OWNER"),
                      CardRow ? empty : Cursor->FieldByName("POS_FULL_NAME")->AsString(),
                      CardRow ? empty : Cursor->FieldByName("POS_ADDRESS")->AsString(), operation,
                      CardRow ? empty : Cursor->FieldByName("OPERATION")->AsString(),
                      !CardRow && hasScheme ? Cursor->FieldByName("SCHEME")->AsString() : empty, f("CURRENCY"),
                      service, serviceName, amount, !CardRow && hasPriceTO ? number("PRICETO") : 0.0,
                      number("PRICE"), before, discount, after,
                      operation == 11 || operation == 24 || operation == 25 ? 1 : 0, BalanceBegin, BalanceTopUps,
                      BalanceSales, BalanceEnd, caption, footer, CardRow ? 0 : Cursor->FieldByName("SEL")->AsInteger()});
    // The first row of the client carries the slots' sums, later rows zeros.
    DS->Edit();
    for (size_t n = 0; n < slots.size(); ++n) {
      const std::string k = IntToStr(int(n) + 1);
      TServiceSums& sums = slots[n].Sums;
      DS->FieldByName("SERVICE_" + k)->SetAsString(sums.Service);
      DS->FieldByName("AMOUNT_" + k)->SetAsFloat(sums.Amount);
      DS->FieldByName("BEFORE_SUMPRICE_" + k)->SetAsFloat(sums.BeforeSumPrice);
      DS->FieldByName("DISCONT_" + k)->SetAsFloat(sums.Discont);
      DS->FieldByName("SUMPRICE_" + k)->SetAsFloat(sums.AfterSumPrice);
      // Zeroing the sums after the first write keeps a total over the client's rows right: 500, 0
      // and 0 add up to 500, while the service names go on being written.
      sums.Amount = sums.BeforeSumPrice = sums.Discont = sums.AfterSumPrice = 0;
    }
    DS->Post();
    FClientCards.push_back({Cursor->FieldByName("GRAF_NUM")->AsString(), Cursor->FieldByName("CURRENCY")->AsString(),
                            Cursor->FieldByName("ID_SCHEME")->AsInteger(), f("ID_CARD"), currency,
                            !CardRow && hasScheme ? Variant(Cursor->FieldByName("SCHEME")->AsString()) : Variant(empty)});

    TotalAfterDiscount += after;
    // Service 0, which idle cards have, makes no entry here. FTotal2 below leaves out the card
    // rows but keeps a service 0 met in a transaction.
    auto total = FTotalSrv.find(service);
    if (total != FTotalSrv.end())
      total->second.Add(amount, before, discount, after);
    else if (service != 0)
      FTotalSrv[service] = TServiceSums{serviceName, amount, before, discount, after};
    if (discount != 0) HasDiscount = true;
    if (!CardRow) FTotal2[service].Service = serviceName, FTotal2[service].Add(amount, before, discount, after);
    if (service == 1) MainTrnService = serviceName;
    // An idle card is one record of a cursor that CountItem is walking, so there is no Next here;
    // moving it would skip a card.
    if (CardRow) break;
    Cursor->Next();
  }
  if (UseFCRest) useFCRest(0);

  auto store = [](TClientDataSet* Data, const std::map<int, TServiceSums>& Totals) {
    // The maps run over the clients counted so far, so a call empties the set and writes it whole
    // again.
    Data->EmptyDataSet();
    for (const auto& [id, s] : Totals)
      Data->AppendRecord({id, s.Service, s.Amount, s.BeforeSumPrice, s.Discont, s.AfterSumPrice});
  };
  store(DS_TotalSRV, FTotalSrv);
  store(DS_2, FTotal2);
}

// The purse's services of every card, currency and contract, and over the
// client's cards, from the servicing rows with a quantity.
void TEXLComCardBalanceReport2DM::GatherPurseServiceTotals() {
  // A row counts only if the quantity of its whole group is not 0, so the groups are summed in a
  // first pass. Amounts of 10 and -10 for the same service of one card cancel to 0, and both rows
  // are left out, their money too.
  std::map<std::tuple<double, std::string, std::string, int, int, int>, double> quantity;  // agr_AMOUNT
  auto groupKey = [this] {
    return std::make_tuple(DS->FieldByName("ID")->AsFloat(), DS->FieldByName("ZK_CONTRACT")->AsString(),
                           DS->FieldByName("GRAF_NUM")->AsString(), DS->FieldByName("ID_CURRENCY")->AsInteger(),
                           DS->FieldByName("ID_SERVICE")->AsInteger(), DS->FieldByName("GroupOperation")->AsInteger());
  };
  for (DS->First(); !DS->Eof(); DS->Next()) quantity[groupKey()] += DS->FieldByName("AMOUNT")->AsFloat();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    if (DS->FieldByName("ID_SERVICE")->AsInteger() <= 0 || DS->FieldByName("GroupOperation")->AsInteger() != 1 ||
        quantity[groupKey()] == 0)
      continue;
    const double client = DS->FieldByName("ID")->AsFloat();
    const int service = DS->FieldByName("ID_SERVICE")->AsInteger();
    const std::string name = DS->FieldByName("SERVICE")->AsString();
    const double a = DS->FieldByName("AMOUNT")->AsFloat(), b = DS->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                 d = DS->FieldByName("DISCONT")->AsFloat(), s = DS->FieldByName("AFTER_SUMPRICE")->AsFloat();
    std::vector<TServiceSums>& card =
        FCashSrvItog[{client, DS->FieldByName("ZK_CONTRACT")->AsString(), DS->FieldByName("GRAF_NUM")->AsString(),
                      DS->FieldByName("ID_CURRENCY")->AsInteger()}];
    // A card's services are merged by name and keep the order in which they are met, which decides
    // their rows in the footer; the client's totals are kept by service id instead.
    auto found = std::find_if(card.begin(), card.end(), [&](const TServiceSums& e) { return e.Service == name; });
    if (found == card.end()) found = card.insert(card.end(), TServiceSums{name});
    found->Add(a, b, d, s);
    TServiceSums& all = FAllCardService[client][service];
    all.Service = name;
    all.Add(a, b, d, s);
  }
}

// The contracts' totals from the same rows.
void TEXLComCardBalanceReport2DM::GatherContractTotals() {
  std::map<std::tuple<double, std::string, std::string, int, int, int>, double> quantity;
  auto groupKey = [this] {
    return std::make_tuple(DS->FieldByName("ID")->AsFloat(), DS->FieldByName("ZK_CONTRACT")->AsString(),
                           DS->FieldByName("GRAF_NUM")->AsString(), DS->FieldByName("ID_CURRENCY")->AsInteger(),
                           DS->FieldByName("ID_SERVICE")->AsInteger(), DS->FieldByName("GroupOperation")->AsInteger());
  };
  for (DS->First(); !DS->Eof(); DS->Next()) quantity[groupKey()] += DS->FieldByName("AMOUNT")->AsFloat();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    if (DS->FieldByName("ID_SERVICE")->AsInteger() <= 0 || DS->FieldByName("GroupOperation")->AsInteger() != 1 ||
        quantity[groupKey()] == 0)
      continue;
    // The sum after the discount is added as 0; FillContractTotalCell reads just the quantity and
    // the sum before the discount.
    FContractItog[{DS->FieldByName("ID")->AsFloat(), DS->FieldByName("ZK_CONTRACT")->AsString()}].Add(
        DS->FieldByName("AMOUNT")->AsFloat(), DS->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
        DS->FieldByName("DISCONT")->AsFloat(), 0);
  }
}

void TEXLComCardBalanceReport2DM::IndexFooterData() {
  // The footer events come for single cells, so the balances are copied into maps here instead of
  // being searched in the data sets each time. P keeps its numbering, with place 0 unused.
  FCardBalances.clear();
  for (DS_OneCardItog->First(); !DS_OneCardItog->Eof(); DS_OneCardItog->Next()) {
    std::array<double, 11>& p = FCardBalances[{DS_OneCardItog->FieldByName("ID_CLIENT")->AsFloat(),
                                               DS_OneCardItog->FieldByName("Graf_Num")->AsString(),
                                               DS_OneCardItog->FieldByName("ID_Scheme")->AsInteger(),
                                               DS_OneCardItog->FieldByName("ID_Currency")->AsInteger()}];
    for (int n = 1; n <= 10; ++n) p[size_t(n)] = DS_OneCardItog->FieldByName(PName(n))->AsFloat();
  }
  auto index = [](TClientDataSet* Totals, int Values, std::map<double, std::vector<TFooterBlockRow>>& Rows) {
    Rows.clear();
    Totals->SetIndexName("");
    for (Totals->First(); !Totals->Eof(); Totals->Next()) {
      TFooterBlockRow& row = Rows[Totals->FieldByName("ID_CLIENT")->AsFloat()].emplace_back();
      row.Name = Totals->FieldByName("Currency")->AsString();
      for (int n = 1; n <= Values; ++n) row.P[size_t(n)] = Totals->FieldByName(PName(n))->AsFloat();
    }
  };
  index(DS_AllCardItog, 10, FCurrencyRows);
  index(DS_ClientItog, 8, FClientRows);
}

// --- the build ----------------------------------------------------------------------------------

void TEXLComCardBalanceReport2DM::ExlRepBeforeBuild(TEXLReport*) {
  SetNumberFormat("L15", "", 1);
  SetNumberFormat("O15", "Q15", 3);
  SetNumberFormat("M15", "N15", 2);
  SetNumberFormat("L18", "L32", 1);
  SetNumberFormat("O18", "Q32", 3);
  SetNumberFormat("G38", "G40", 1);
  SetNumberFormat("J38", "", 1);
  SetNumberFormat("J39", "J40", 3);
  SetNumberFormat("L38", "L40", 1);
  SetNumberFormat("J35", "", 1);
  SetNumberFormat("L35", "", 3);
  SetNumberFormat("O35", "", 3);
  SetNumberFormat("O38", "", 3);
  // The client totals blocks share one layout, each ClientTotalStep rows below the one before:
  // with first row f and step s, the block for n = 2 starts at f + 2 * s.
  for (int n = 0; n < TCardBalance2CellParams::Entries; ++n) {
    const int b = TCardBalance2CellParams::ClientTotalFirstRow + TCardBalance2CellParams::ClientTotalStep * n;
    SetNumberFormat("G" + Row(b + 1), "G" + Row(b + 2), 1);
    SetNumberFormat("J" + Row(b), "", 1);
    SetNumberFormat("J" + Row(b + 1), "", 3);
    SetNumberFormat("O" + Row(b + 1), "", 3);
    SetNumberFormat("J" + Row(b + 2), "", 1);
    SetNumberFormat("L" + Row(b + 1), "L" + Row(b + 2), 1);
  }
  SetNumberFormat("L137", "M137", 1);
  SetNumberFormat("O137", "", 3);
  SetNumberFormat("I207", "I210", 3);
  SetNumberFormat("L208", "L222", 1);
  SetNumberFormat("O208", "Q222", 3);
  // The trimming below can delete rows 225 to 229, after which 227 and 228 are other rows, so
  // these formats are set only before it.
  if (!FTemplateTrimmed) {
    SetNumberFormat("L227", "", 1);
    SetNumberFormat("O227", "Q227", 3);
    SetNumberFormat("Q228", "", 3);
  }

  // The order is needed first, for the groups of the bands and for the order in which services are
  // met. The gathering leaves DS at its end, hence the First below.
  DS->SetIndexName("MainIndex");
  if (PurseServiceTotals) GatherPurseServiceTotals();
  if (GroupByContract) GatherContractTotals();
  DS->First();

  TWorksheet& templ = ExlRep->TemplateSheet();
  // Rows 42 and 43 are the card group's footer, so a height of 0 in the template takes the card
  // totals out of view.
  if (!CardTotals) templ.Range("42:43").SetRowHeight(0);
  if (!ShowPOSPrice) ExlRep->Sheet().Range("M:M").SetColumnWidth(0);
  // The template is trimmed once: a second build of the module finds it so.
  if (!FTemplateTrimmed) {
    FTemplateTrimmed = true;
    if (!ShowPOSAddress) {
      // Column H gets width 0 in the output when addresses are off, so the cells it holds in rows
      // 207 to 210 move to G.
      templ.Range("H207:H210").Copy(templ.Range("G207:G210"));
      templ.Range("H207:H210").ClearContents();
    }
    // Deleting row 225 moves the next one up, so five deletions at the same place remove rows 225
    // to 229. When the service totals stay but the discount columns will be dropped, the total
    // after the discount in Q228 is put into O228, which remains.
    if (!ShowServiceTotals)
      for (int i = 0; i < 5; ++i) templ.Range("225:225").Delete();
    else if (!HasDiscount && !ShowZeroDiscounts)
      templ.Range("O228").SetValue(templ.Range("Q228").Value());
  }
  if (!ShowPOSAddress) ExlRep->Sheet().Range("H:H").SetColumnWidth(0);
  if (ShowServiceTotals) SetDictField("DS_TotalSRVSumprice", FloatToStr(TotalAfterDiscount));

  SetDictField("MainMes", MainServiceName);
  // The period's ends as the figures use them: date and time, in the form
  // of every period line.
  SetDictField("DateBegin", FormatDateTime(DateTimeFormat, BeginDate));
  SetDictField("DateEnd", FormatDateTime(DateTimeFormat, EndDate));
  SetDictField("DatePeriod", GetDateCaption());

  // Output rows noted by an earlier build mean nothing in the new sheet, so the notes start empty.
  MainCardCells.clear();
  MainClientCells.clear();
  PageBreakRows.clear();
  FClearServiceRows.clear();
  FClearIndicatorRows.clear();
  HiddenRows.assign(FirstHiddenRows, false);
  IndexFooterData();
}

void TEXLComCardBalanceReport2DM::ExlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col,
                                                     Variant& Value) {
  auto handlers = FValueHandlers.find(Band);
  if (handlers == FValueHandlers.end()) return;
  for (const TValueHandler& handler : handlers->second) handler(TemplateRow, OutputRow, Col, Value);
}

void TEXLComCardBalanceReport2DM::ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                   int Col, int Row, int TemplateRow) {
  const std::string name = Band->DisplayName();
  const std::string text = Text(Value);
  // Column S carries a flag for the row: 1 asks for cost digits, other text for amount digits, and
  // an empty cell leaves the format alone. It is the last column of the bands, and DoAfterBuild
  // empties it.
  if (Band->BandType() == xlrbtMasterData && Col == ColS && !text.empty())
    FormatOutputCell(Sheet, Row, ColL, IsOne(Value) ? 3 : 1);
  if (name == CurrencyFooter && Col == ColS && !text.empty()) {
    const int kind = IsOne(Value) ? 3 : 1;
    // The flag stands in the last of three rows: with S in output row 50, G, L and O of rows 48 to
    // 50 are set, and J of row 48.
    for (int r = Row - 2; r <= Row; ++r)
      for (int c : {ColG, ColL, ColO}) FormatOutputCell(Sheet, r, c, kind);
    FormatOutputCell(Sheet, Row - 2, ColJ, kind);
  }
  // The value handler noted where the main currency's name stands, so this needs the value event
  // to come before the format event of the same cell. A name in row 60 sets rows 61 to 63, the
  // figures under it.
  if (MainCardCells.count({Row, Col})) {
    for (int r = Row + 1; r <= Row + 3; ++r)
      for (int c : {ColG, ColL, ColO}) FormatOutputCell(Sheet, r, c, 3);
    FormatOutputCell(Sheet, Row + 1, ColJ, 3);
  }
  // The client totals block has its first J figure on the row of the name itself, so J is set from
  // Row and the other columns from the row below.
  if (MainClientCells.count({Row, Col})) {
    for (int r = Row + 1; r <= Row + 2; ++r)
      for (int c : {ColG, ColL, ColO}) FormatOutputCell(Sheet, r, c, 3);
    for (int r = Row; r <= Row + 2; ++r) FormatOutputCell(Sheet, r, ColJ, 3);
  }
  if ((name == ClientFooter || name == CurrencyFooter) && Col == ColK && !MainTrnService.empty() &&
      text == MainTrnService)
    FormatOutputCell(Sheet, Row, ColL, 3);

  if (auto handlers = FFormatHandlers.find(Band); handlers != FFormatHandlers.end())
    for (const TFormatHandler& handler : handlers->second) handler(TemplateRow, Row, Col, Sheet, Value);

  // With no service at all, the output of template row 227 has nothing to show. Two rows above it
  // to one below are hidden, which are template rows 225 to 228.
  if (ShowServiceTotals && FTotalSrv.empty() && TemplateRow == 227 && Col == ColK && Band->BandType() == xlrbtSummary)
    HideRows(Sheet, Row - 2, Row + 1);
  if (name != ClientFooter) return;
  // The client's service lines: an empty line goes, and with no service at
  // all their captions too; the cells are cleared after the build, when the
  // whole row is written.
  if (ClientServiceTotals) {
    if (TemplateRow >= 208 && TemplateRow <= 223 && Col == ColK && text.empty()) {
      // Row 208 is the first service line. When it is empty there are no services, so the two rows
      // above it, 206 and 207, are cleared with it.
      if (TemplateRow == 208) {
        FClearServiceRows.insert(Row - 1);
        FClearServiceRows.insert(Row - 2);
      }
      // Rows up to 210 share their line with the first service's indicators in G to I, so they are
      // only cleared from K on; rows from 211 have no such neighbour and are hidden.
      if (TemplateRow >= 211)
        HideRows(Sheet, Row, Row);
      else
        FClearServiceRows.insert(Row);
    }
    if (!FirstServiceIndicators && TemplateRow >= 205 && TemplateRow <= 210) FClearIndicatorRows.insert(Row);
  } else if (FirstServiceIndicators && TemplateRow >= 206 && TemplateRow <= 210) {
    FClearServiceRows.insert(Row);
  }
}

void TEXLComCardBalanceReport2DM::MarkRowHidden(int OutputRow) {
  if (OutputRow < 1) return;
  // The index is the output row itself. The first 66000 flags cover rows up to 65999; row 66000
  // makes the vector 132000 long.
  if (OutputRow >= int(HiddenRows.size())) HiddenRows.resize(size_t(OutputRow) * 2, false);
  HiddenRows[size_t(OutputRow)] = true;
}

void TEXLComCardBalanceReport2DM::BlankAndHide(int OutputRow, int Col, Variant& Value) {
  Value = std::string();
  // The row is blanked cell by cell, and the mark is set at column A, so that HideMarkedRow, which
  // acts on that same cell, can hide the row at once.
  if (Col == ColA) MarkRowHidden(OutputRow);
}

void TEXLComCardBalanceReport2DM::HideMarkedRow(int Col, int OutputRow, TWorksheet& Sheet) {
  if (Col == ColA && OutputRow >= 1 && OutputRow < int(HiddenRows.size()) && HiddenRows[size_t(OutputRow)])
    HideRows(Sheet, OutputRow, OutputRow);
}

void TEXLComCardBalanceReport2DM::GrowRow(int OutputRow, TWorksheet& Sheet, const Variant& Value) {
  const std::string text = Text(Value);
  // A collected service ends with a line feed, so three services give three feeds and three times
  // the height.
  const long feeds = std::count(text.begin(), text.end(), '\n');
  // A cell without line feeds leaves the row as it is.
  if (feeds < 1) return;
  const TXLRange row = Sheet.Range(Row(OutputRow) + ":" + Row(OutputRow));
  row.SetRowHeight(row.RowHeight() * double(feeds));
}

void TEXLComCardBalanceReport2DM::RecordPageBreakRow(int Col, int TemplateRow, int OutputRow) {
  // Testing for column A records a footer once, not once per cell.
  if (Col == ColA && TemplateRow == ClientFooterLastRow) PageBreakRows.push_back(OutputRow);
}

// --- footer cells -----------------------------------------------------------------------------

void TEXLComCardBalanceReport2DM::BlankIdleTransactionCell(int, int, int Col, Variant& Value) {
  // Idle cards were stored without a date, which is how they are told from transactions here. F to
  // O of their rows are emptied.
  if (DS->FieldByName("DATEOF")->IsNull() && Col >= 6 && Col <= ColO) Value = std::string();
}

void TEXLComCardBalanceReport2DM::FillCardFooterCell(int TemplateRow, int OutputRow, int Col, Variant& Value) {
  const TCardBalance2CellParams& cells = TCardBalance2CellParams::Get();
  // The footer is looked up through the current record of DS, which must still be in the group
  // being closed.
  const double client = DS->FieldByName("ID")->AsFloat();
  const std::string card = DS->FieldByName("GRAF_NUM")->AsString();
  const int currency = DS->FieldByName("ID_CURRENCY")->AsInteger();
  // Scheme 1 balances fill ten cells from P1 on, scheme 0 balances five cells from P4 on, since k
  // starts at 0 and 4 is added. A scheme with no balance blanks its rows, 37 to 40 or 35, and
  // hides them.
  if (auto money = FCardBalances.find({client, card, 1, currency}); money != FCardBalances.end()) {
    for (int k = 0; k < 10; ++k)
      if (cells.CardSchemeOneCells[k].Matches(Col, TemplateRow)) {
        Value = money->second[size_t(k + 1)];
        break;
      }
  } else if (TemplateRow >= 37 && TemplateRow <= 40) {
    BlankAndHide(OutputRow, Col, Value);
  }
  if (auto goods = FCardBalances.find({client, card, 0, currency}); goods != FCardBalances.end()) {
    for (int k = 0; k < 5; ++k)
      if (cells.CardSchemeZeroCells[k].Matches(Col, TemplateRow)) {
        Value = goods->second[size_t(k + 4)];
        break;
      }
  } else if (TemplateRow == 35) {
    BlankAndHide(OutputRow, Col, Value);
  }
}

void TEXLComCardBalanceReport2DM::FillServiceRows(const std::vector<TServiceSums>& Entries,
                                                  const TCellParam (*Cells)[5], int First, int Last,
                                                  const std::function<std::string(int, double)>& Number,
                                                  int TemplateRow, int OutputRow, int Col, Variant& Value) {
  if (Col < ColK || TemplateRow < First || TemplateRow > Last) return;
  const int last = TCardBalance2CellParams::Entries - 1;
  for (size_t k = 0; k < Entries.size(); ++k) {
    const TServiceSums& e = Entries[k];
    // Entries past the last place share its row. There each value is added to the text so far with
    // a line feed, so the columns hold the same number of lines; in the other rows the cell takes
    // the plain value, and a figure stays a number.
    const TCellParam* row = Cells[std::min(int(k), last)];
    const double values[] = {0, e.Amount, e.BeforeSumPrice, e.Discont, e.AfterSumPrice};
    for (int c = 0; c < 5; ++c) {
      if (!row[c].Matches(Col, TemplateRow)) continue;
      if (int(k) < last) {
        Value = c == 0 ? Variant(e.Service) : Variant(values[c]);
      } else {
        Value = Text(Value) + (c == 0 ? e.Service : Number(c, values[c])) + "\n";
      }
    }
  }
  // With 3 entries the rows First to First + 2 are used, and from First + 3 on they are emptied.
  // The mark comes from column K or later, too late for the test at column A, so DoAfterBuild does
  // the hiding.
  if (TemplateRow >= First + int(Entries.size())) {
    Value = std::string();
    MarkRowHidden(OutputRow);
  }
}

void TEXLComCardBalanceReport2DM::FillPurseServiceCell(int TemplateRow, int OutputRow, int Col, Variant& Value) {
  static const std::vector<TServiceSums> none;
  const auto found = FCashSrvItog.find({DS->FieldByName("ID")->AsFloat(), DS->FieldByName("ZK_CONTRACT")->AsString(),
                                        DS->FieldByName("GRAF_NUM")->AsString(),
                                        DS->FieldByName("ID_CURRENCY")->AsInteger()});
  // Row 17 opens the footer and goes when the card has no service lines to stand under it.
  if (Col == ColE && TemplateRow == 17 && found == FCashSrvItog.end()) {
    Value = std::string();
    MarkRowHidden(OutputRow);
    return;
  }
  FillServiceRows(found == FCashSrvItog.end() ? none : found->second,
                  TCardBalance2CellParams::Get().PurseServiceCells, TCardBalance2CellParams::PurseServiceFirstRow,
                  TCardBalance2CellParams::PurseServiceLastRow,
                  [](int, double v) { return FormatFloat("0,.00", v); }, TemplateRow, OutputRow, Col, Value);
}

void TEXLComCardBalanceReport2DM::FillClientPurseServiceCell(int TemplateRow, int OutputRow, int Col, Variant& Value) {
  // FillServiceRows tests this as well; testing first saves building the list for each cell
  // outside the block.
  if (Col < ColK || TemplateRow < TCardBalance2CellParams::ClientPurseServiceFirstRow ||
      TemplateRow > TCardBalance2CellParams::ClientPurseServiceLastRow)
    return;
  std::vector<TServiceSums> entries;
  if (auto found = FAllCardService.find(DS->FieldByName("ID")->AsFloat()); found != FAllCardService.end())
    for (const auto& [id, sums] : found->second) entries.push_back(sums);
  FillServiceRows(entries, TCardBalance2CellParams::Get().ClientPurseServiceCells,
                  TCardBalance2CellParams::ClientPurseServiceFirstRow,
                  TCardBalance2CellParams::ClientPurseServiceLastRow,
                  [this](int Column, double v) { return FormatFloat(GetDisplayFormat(Column == 1 ? 1 : 3), v); },
                  TemplateRow, OutputRow, Col, Value);
}

void TEXLComCardBalanceReport2DM::FillContractTotalCell(int TemplateRow, int, int Col, Variant& Value) {
  if (TemplateRow != 137 || (Col != ColL && Col != ColN)) return;
  const auto found = FContractItog.find({DS->FieldByName("ID")->AsFloat(), DS->FieldByName("ZK_CONTRACT")->AsString()});
  // A contract with no counted rows leaves the cell's value in place.
  if (found == FContractItog.end()) return;
  Value = Col == ColL ? found->second.Amount : found->second.BeforeSumPrice;
}

void TEXLComCardBalanceReport2DM::FillCurrencyBlockCell(int TemplateRow, int OutputRow, int Col, Variant& Value) {
  const TCardBalance2CellParams& cells = TCardBalance2CellParams::Get();
  if (TemplateRow < cells.CurrencyBlockFirstRow || TemplateRow > cells.CurrencyBlockLastRow) return;
  static const std::vector<TFooterBlockRow> none;
  const auto found = FCurrencyRows.find(DS->FieldByName("ID")->AsFloat());
  const TFooterBlockCell cell = FillFooterBlockCell(found == FCurrencyRows.end() ? none : found->second,
                                                    cells.CurrencyBlocks(), TemplateRow, Col, Value);
  // The place of the name is noted for ExlRepFormatCell, which gives the figures below it cost
  // digits.
  if (cell.Name && Text(Value) == MainCardCurrency) MainCardCells.insert({OutputRow, Col});
  if (cell.Blank) BlankAndHide(OutputRow, Col, Value);
}

void TEXLComCardBalanceReport2DM::FillClientTotalsCell(int TemplateRow, int OutputRow, int Col, Variant& Value) {
  const TCardBalance2CellParams& cells = TCardBalance2CellParams::Get();
  if (TemplateRow < cells.ClientTotalFirstRow || TemplateRow > cells.ClientTotalLastRow) return;
  // Without totals of the client the cells keep what they hold.
  const auto found = FClientRows.find(DS->FieldByName("ID")->AsFloat());
  if (found == FClientRows.end()) return;
  const TFooterBlockCell cell = FillFooterBlockCell(found->second, cells.ClientTotalBlocks(), TemplateRow, Col, Value);
  if (cell.Name && SameText(Text(Value), MainClientCurrency)) MainClientCells.insert({OutputRow, Col});
  if (cell.Blank) BlankAndHide(OutputRow, Col, Value);
}

// --- after the build ----------------------------------------------------------------------------

void TEXLComCardBalanceReport2DM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Rows marked while later cells of the row were written.
  for (size_t r = 1; r < HiddenRows.size(); ++r)
    if (HiddenRows[r]) HideRows(Sheet, int(r), int(r));
  for (int r : FClearServiceRows) {
    // The parameter Row hides the helper of the same name, hence ::Row.
    const TXLRange cells = Sheet.Range("K" + ::Row(r) + ":S" + ::Row(r));
    cells.Clear();
    cells.Interior().SetColorIndex(ColorWhite);
  }
  for (int r : FClearIndicatorRows) {
    const TXLRange cells = Sheet.Range("G" + ::Row(r) + ":I" + ::Row(r));
    cells.ClearContents();
    cells.Borders().SetLineStyle(xlLineStyleNone);
  }

  // Emptied while S is still S: the deletions of column P below move it to the left. The totals
  // are written before them for the same reason, as their range is given by letters.
  Sheet.Range("S:S").ClearContents();
  if (ShowServiceTotals && !FTotalSrv.empty()) {
    const int out = GetRowInReport(227, ExlRep->Bands().ByType(xlrbtSummary));
    if (out > 0) OutTotalDataSet(DS_TotalSRV, "K" + ::Row(out) + ":S" + ::Row(out), false);
  }
  if (!HasDiscount && !ShowZeroDiscounts) {
    // After the first deletion the former column Q stands at P, so the two calls remove P and Q.
    DeleteColumn("P");
    DeleteColumn("P");
  }
  // The last recorded client gets no break. Adding 1 to i, instead of taking 1 from the size, also
  // holds for an empty list, where the unsigned size would wrap.
  for (size_t i = 0; i + 1 < PageBreakRows.size(); ++i) Sheet.HPageBreaks().Add(Sheet.Range("A" + ::Row(PageBreakRows[i])));

  TXLPageSetup setup = Sheet.PageSetup();
  switch (HeaderSection) {
    case 0: setup.SetLeftHeader(HeaderText); break;
    case 1: setup.SetCenterHeader(HeaderText); break;
    case 2: setup.SetRightHeader(HeaderText); break;
    default: break;
  }
  switch (FooterSection) {
    case 0: setup.SetLeftFooter(FooterText); break;
    case 1: setup.SetCenterFooter(FooterText); break;
    case 2: {
      // The page number codes depend on the language of the spreadsheet's interface, so the text
      // that goes after FooterText is picked by its id.
      const int language = XLLanguageIDUI();
      const char* pages = language == 1033 ? "  &P/&N" : language == 1036 ? "  &P/&T" : language == 1049 ? "  &С/&К" : nullptr;
      if (pages) setup.SetRightFooter(FooterText + pages);
      break;
    }
    default: break;
  }
}
