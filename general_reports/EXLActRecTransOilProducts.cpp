/*
 * Gathers card movements and balances per client and lays them out as an Excel act. Prepare
 * empties the balance sets and resets the counters, after which CountItem reads the stored
 * procedures into the data sets, one client at a time. ExlRepBeforeBuild then takes the act number
 * and turns the balances into maps for quick lookup. While the bands are copied, value events pick
 * figures by template position and note which rows to hide and where the main currency stands;
 * format events act on those notes by output row. DoAfterBuild adds the service totals last.
 */
#include "EXLActRecTransOilProducts.h"

#include <algorithm>
#include <cmath>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Column numbers count from 1 as in Excel, so A is 1 and R is 18. They must agree with the
// template, because the footer cells are found by number alone.
constexpr int ColA = 1, ColF = 6, ColG = 7, ColJ = 10, ColL = 12, ColN = 14, ColO = 15, ColR = 18;
// The size of HiddenRows, which has one flag per output row. A row at or past this limit is
// neither marked nor hidden.
constexpr int MaxOutputRows = 66000;

TCellParam Cell(int Col, int Row) { return TCellParam{Col, Row}; }

std::string PName(int N) { return "P" + IntToStr(N); }

// Null and empty are ruled out before the text is compared, so a cell without a marker counts as
// not 1.
bool IsOne(const Variant& Value) { return !Value.IsEmptyOrNull() && Value.AsString() == "1"; }

TClientDataSet* NewClientData(TComponent* Owner, const char* Name) {
  auto* data = new TClientDataSet(Owner);
  data->SetName(Name);
  return data;
}

}  // namespace

// --- the cell positions ---------------------------------------------------------------------------

const TActCellParams& TActCellParams::Get() {
  // A function-local static is built on the first call and shared by every later one, so the cell
  // events can ask for it without rebuilding the tables.
  static const TActCellParams params = [] {
    TActCellParams p;
    // Card grid: P1..P3 in G, P4..P6 in J, P7..P9 in L, rows 38 to 40; P10 in O38.
    for (int i = 0; i < 3; ++i) {
      p.CardGrid[i] = Cell(ColG, 38 + i);
      p.CardGrid[3 + i] = Cell(ColJ, 38 + i);
      p.CardGrid[6 + i] = Cell(ColL, 38 + i);
    }
    p.CardGrid[9] = Cell(ColO, 38);
    p.CardRow[0] = Cell(ColJ, 35);
    p.CardRow[1] = Cell(ColL, 35);
    p.CardRow[2] = Cell(ColN, 35);
    for (int n = 0; n < Blocks; ++n) {
      // Block n starts 5 rows below the one before it. Block 0 begins at row 60 and block 15 at 60
      // + 5 * 15 = 135, so the last one ends at 139, which is LastCurrencyRow. The name stands on
      // the first row and the values on the three rows below it.
      const int base = FirstCurrencyRow + CurrencyStep * n;
      TCellParam* b = p.CurrencyBlocks[n];
      b[0] = Cell(ColF, base);
      for (int i = 0; i < 3; ++i) {
        b[1 + i] = Cell(ColG, base + 1 + i);
        b[4 + i] = Cell(ColJ, base + 1 + i);
        b[7 + i] = Cell(ColL, base + 1 + i);
      }
      b[10] = Cell(ColO, base + 1);

      // Client blocks are 4 rows high: block 15 begins at 141 + 4 * 15 = 201 and ends at 204.
      // Unlike the currency blocks, column J already holds a value on the name's row, and P7
      // stands between P3 and P4 there, so the cell indexes do not run down the column in order.
      const int top = FirstClientRow + ClientStep * n;
      TCellParam* c = p.ClientBlocks[n];
      c[0] = Cell(ColF, top);
      c[1] = Cell(ColG, top + 1);
      c[2] = Cell(ColG, top + 2);
      c[3] = Cell(ColJ, top);
      c[4] = Cell(ColJ, top + 2);
      c[5] = Cell(ColL, top + 1);
      c[6] = Cell(ColL, top + 2);
      c[7] = Cell(ColJ, top + 1);
      c[8] = Cell(ColO, top + 1);
    }
    return p;
  }();
  return params;
}

// --- the module -----------------------------------------------------------------------------------

TEXLActRecTransOilProductsDM::TEXLActRecTransOilProductsDM(TComponent* AOwner, TOraSession* ASession,
                                                           const std::string& ASchema, TDataSet* ADataSet, int X,
                                                           int Y, int Z)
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
  spIncActNumber = proc("spIncActNumber", "BALANCEPACK.inc_act_number_oil_product");
  OraQuery1 = new TOraQuery(this);
  OraQuery1->SetName("OraQuery1");
  // The SHEMA macro is filled in by CountItem just before it opens the query for the first time.
  OraQuery1->SetSQLText("SELECT ID, MEASUREMENT, NAME FROM &SHEMA.V_SERVICE ORDER BY ID");

  // CountItem appends to DS by position, with two values ahead of OrdClient. A field added,
  // removed or moved here needs the same change in both AppendRecord calls there, or the values
  // land in the wrong columns.
  AddField(DS, "OrdClient", ftInteger);
  AddField(DS, "ID_CARD", ftInteger);
  AddField(DS, "ID_CURRENCY", ftInteger);
  AddField(DS, "ID_SCHEME", ftInteger);
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "GRAF_NUM", ftString, 20);
  AddField(DS, "OWNER", ftString, 30);
  AddField(DS, "POS_FULL_NAME", ftString, 120);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  AddField(DS, "ID_OPERATION", ftInteger);
  AddField(DS, "OPERATION", ftString, 50);
  AddField(DS, "SCHEME", ftString, 10);
  AddField(DS, "CURRENCY", ftString, 50);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE", ftString, 40);
  for (const char* name : {"AMOUNT", "PRICE", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "GroupOperation", ftInteger);
  AddField(DS, "sel", ftInteger);

  DS_OneCardItog = NewClientData(this, "DS_OneCardItog");
  AddField(DS_OneCardItog, "ID_CLIENT", ftInteger);
  AddField(DS_OneCardItog, "Graf_Num", ftString, 20);
  AddField(DS_OneCardItog, "ID_Currency", ftInteger);
  AddField(DS_OneCardItog, "Currency", ftString, 30);
  AddField(DS_OneCardItog, "Scheme", ftString, 10);
  AddField(DS_OneCardItog, "ID_Scheme", ftInteger);
  DS_AllCardItog = NewClientData(this, "DS_AllCardItog");
  AddField(DS_AllCardItog, "ID_CLIENT", ftInteger);
  AddField(DS_AllCardItog, "ID_Currency", ftInteger);
  AddField(DS_AllCardItog, "Currency", ftString, 30);
  for (int n = 1; n <= 10; ++n) {
    AddField(DS_OneCardItog, PName(n), ftFloat);
    AddField(DS_AllCardItog, PName(n), ftFloat);
  }
  DS_ClientItog = NewClientData(this, "DS_ClientItog");
  AddField(DS_ClientItog, "ID_CLIENT", ftInteger);
  AddField(DS_ClientItog, "Currency", ftString, 30);
  for (int n = 1; n <= 7; ++n) AddField(DS_ClientItog, PName(n), ftFloat);
  // ID_SERVICE stands between P7 and P8, so this set is filled and read by field name and not by
  // position.
  AddField(DS_ClientItog, "ID_SERVICE", ftFloat);
  AddField(DS_ClientItog, "P8", ftFloat);
  DS_2 = NewClientData(this, "DS_2");
  // AddServiceTotals appends new rows by position: the service, its name and four zeros, in the
  // order of these fields.
  AddField(DS_2, "ID_SERVICE", ftInteger);
  AddField(DS_2, "SERVICE", ftString, 50);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(DS_2, name, ftFloat);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  EXLReport = ExlRep;
  ExlRep->Bands().Add(xlrbtTitle, "A1:R7");
  // The footer ranges given here are wider than the ones used for the build: Prepare narrows both
  // to the rows that the cell handlers know.
  AddGroup(1, "A8:R9", "ID", "A42:R204");
  ExlRep->Bands().Add(xlrbtGroupHeader, "A11:R11", 2).KeyField = "ID_CARD";
  AddGroup(3, "A13:R13", "ID_CURRENCY", "A17:R41");
  ExlRep->Bands().Add(xlrbtMasterData, "A15:R15");
  ExlRep->Bands().Add(xlrbtSummary, "A205:R215");
  ExlRep->OnBeforeBuild = [this](TEXLReport* s) { ExlRepBeforeBuild(s); };
  ExlRep->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
    ExlRepSetCellValue(b, t, o, c, v);
  };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    ExlRepFormatCell(b, v, s, c, r);
  };
}

void TEXLActRecTransOilProductsDM::DataModuleCreate() {
  TEXLBaseComReportDM::DataModuleCreate();
  AutoFitColumn = "I";
  DoAutoFitColumn = true;
  MainCardCells.clear();
  MainClientCells.clear();
}

void TEXLActRecTransOilProductsDM::AfterCreate() {
  DS_2->CreateDataSet();
  DS_2->IndexDefs().Add("ServiceIndex", "ID_SERVICE");
  // Puts rows of the same client, card, currency and scheme next to each other. CountItem relies
  // on this to read each balance once, and the build walks DS in the same order.
  DS->IndexDefs().Add("MainIndex", "ID;GRAF_NUM;ID_CURRENCY;ID_SCHEME");
  HiddenRows.assign(MaxOutputRows, false);
  TEXLBaseComReportDM::AfterCreate();
  ExlRep->SetDataSet(DS);
  ExlRep->SetTemplSheet("CardBalance");
  for (const char* name : {"ActNumberDate", "date", "Mes"}) ExlRep->Dictionary().Add(name);
}

void TEXLActRecTransOilProductsDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 9, 10, 11, 12});
}

void TEXLActRecTransOilProductsDM::PrepareData() {
  SummarySet.set(0);
  // Item 18 joins the summary only when all online transactions are asked for. The set is
  // completed before the base class prepares its data.
  if (OnlineTrnType == 0) SummarySet.set(18);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLActRecTransOilProductsDM::Prepare() {
  // The bands are looked up by their display names, so a change to the group numbers or key names
  // in the constructor has to be repeated here and in ExlRepFormatCell.
  TEXLReportBand* cardFooter = ExlRep->Bands().Find("GroupFooter3 - GH3");
  TEXLReportBand* clientFooter = ExlRep->Bands().Find("GroupFooter1 - GH1");
  TEXLReportBand* detail = ExlRep->Bands().Find("MasterData");
  cardFooter->SetRange("A35:R41");
  clientFooter->SetRange("A60:R204");

  // The handlers are keyed by band pointer and rebuilt on each call, so that a second Prepare does
  // not add them twice.
  FValueHandlers.clear();
  FFormatHandlers.clear();
  FValueHandlers[detail] = {[this](int t, int o, int c, Variant& v) { BlankIdleTransactionCell(t, o, c, v); }};
  FValueHandlers[cardFooter] = {[this](int t, int o, int c, Variant& v) { FillCardFooterCell(t, o, c, v); }};
  // Both handlers see every cell of the client footer, but each returns at once outside its own
  // rows: 60 to 139 for the currencies, 141 to 204 for the client totals. Row 140 keeps what the
  // template gives it.
  FValueHandlers[clientFooter] = {[this](int t, int o, int c, Variant& v) { FillCurrencyBlockCell(t, o, c, v); },
                                  [this](int t, int o, int c, Variant& v) { FillClientTotalsCell(t, o, c, v); }};
  const TFormatHandler hide = [this](int c, int r, TWorksheet& s) { HideMarkedRow(c, r, s); };
  FFormatHandlers[cardFooter] = {hide};
  FFormatHandlers[clientFooter] = {hide};

  for (TClientDataSet* data : {DS_ClientItog, DS_OneCardItog, DS_AllCardItog}) {
    data->Close();
    data->CreateDataSet();
  }
  // Prepare may run more than once on the same module, while the index definitions stay with the
  // data set, so they are added only the first time.
  if (DS_OneCardItog->IndexDefs().IndexOf("Currency_Itog") < 0) {
    DS_OneCardItog->IndexDefs().Add("Currency_Itog", "ID_CLIENT;ID_Currency");
    DS_OneCardItog->IndexDefs().Add("Scheme_Currency_Itog", "ID_CLIENT;Graf_Num;ID_Scheme;ID_Currency");
  }
  // Reset before the base Prepare, since CountItem raises MovementRows and the total is tested
  // right after that call.
  ClientOrd = 0;
  MovementRows = 0;
  ClientCurrencies.clear();
  TEXLBaseComReportDM::Prepare();
  // An act with no movement in the period is not made: the idle cards'
  // balances alone are no act, and it must not use up a number.
  if (MovementRows == 0) DS->EmptyDataSet();
}

// --- gathering ---------------------------------------------------------------------------------------

void TEXLActRecTransOilProductsDM::ReadCardBalance(const Variant& Currency, const Variant& Card, const Variant& Scheme,
                                                   double (&P)[11]) {
  // The client, its kind and the period must already be set on SP_Itog; only the currency, card
  // and scheme change from call to call. P is filled from index 1 so that P[4] is the procedure's
  // P4, and P[0] is left alone.
  stprocSetParam->ParamByName("P_IS_AMOUNT_CARD_BALANCE")->SetAsFloat(0);
  stprocSetParam->ExecProc();
  SP_Itog->ParamByName("IS_PROCESSING")->SetAsFloat(0);
  SP_Itog->ParamByName("PSERVICE")->SetValue(Currency);
  SP_Itog->ParamByName("PID_CARD")->SetValue(Card);
  SP_Itog->ParamByName("PSCHEME")->SetValue(Scheme);
  SP_Itog->Prepare();
  SP_Itog->ExecProc();
  stprocSetParam->ExecProc();
  for (int n = 1; n <= 10; ++n) P[n] = SP_Itog->ParamByName(PName(n))->AsFloat();
}

void TEXLActRecTransOilProductsDM::AddServiceTotals(TDataSet* Cursor) {
  const Variant service = Cursor->FieldByName("ID_SERVICE")->Value();
  DS_2->SetIndexName("ServiceIndex");
  // A service met for the first time gets a row of zeros, so new and known services go through the
  // same addition below. Amounts of 20 and then 30 leave 50 in the row. The rows are not split by
  // client, so the totals cover the whole act.
  if (!DS_2->Locate("ID_SERVICE", service, TLocateOptions{}))
    DS_2->AppendRecord({service, Cursor->FieldByName("SERVICE")->Value(), 0.0, 0.0, 0.0, 0.0});
  DS_2->Edit();
  for (const char* name : {"AMOUNT", "DISCONT", "BEFORE_SUMPRICE", "AFTER_SUMPRICE"}) {
    TField* total = DS_2->FieldByName(name);
    total->SetAsFloat(total->AsFloat() + Cursor->FieldByName(name)->AsFloat());
  }
  DS_2->Post();
}

// The whole work of one client: its transactions, its idle cards, the card
// balances, their sums per currency and the client's totals.
void TEXLActRecTransOilProductsDM::CountItem(TDBItem* Item) {
  const Variant client = Item->Keys[0];
  ++ClientOrd;
  // Opened for the first client and left open; later clients only walk it again from the first
  // row.
  if (!OraQuery1->Active()) {
    OraQuery1->MacroByName("SHEMA")->SetValue(Schema);
    OraQuery1->Open();
  }
  // The reference holds only during this call, because adding the next client's list may move the
  // vector's elements.
  TIS_ClientCash& currencies = ClientCurrencies.emplace_back();
  for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next())
    currencies.push_back({OraQuery1->FieldByName("ID")->AsFloat(), OraQuery1->FieldByName("Name")->AsString(), 0});
  // Marks the currency for the client totals at the end of this method. A currency that is not in
  // the list is passed over.
  auto markUsed = [&](const Variant& Currency) {
    for (TClientCashRec& c : currencies)
      if (c.ID == Currency.AsDouble()) {
        c.Used = 1;
        return;
      }
  };
  // The procedures share these parameters but name their period differently, hence the two names
  // passed in.
  auto setClient = [&](TOraStoredProc* Proc, const char* Begin, const char* End) {
    Proc->ParamByName("IS_PROCESSING")->SetAsFloat(0);
    Proc->ParamByName("PID_CLIENT")->SetValue(client);
    Proc->ParamByName("PWHO")->SetAsFloat(ClientKind);
    Proc->ParamByName(Begin)->SetAsDateTime(BeginDate);
    Proc->ParamByName(End)->SetAsDateTime(EndDate);
  };

  // Transactions.
  setClient(SP_Balance, "PDATESTART", "PDATEEND");
  SP_Balance->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsFloat(0);
  SP_Balance->ParamByName("P_SEPARATE_IBS_TRN")->SetAsFloat(0);
  SP_Balance->ParamByName("P_USE_HOLDER_HISTORY")->SetAsFloat(0);
  SP_Balance->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
  SP_Balance->Close();
  SP_Balance->Open();
  // The cursor may come without a SCHEME column. It is looked for once with FindField, which gives
  // null for a missing field where FieldByName would raise an error.
  const bool hasScheme = SP_Balance->FindField("SCHEME") != nullptr;
  for (; !SP_Balance->Eof(); SP_Balance->Next()) {
    auto f = [&](const char* Name) { return SP_Balance->FieldByName(Name)->Value(); };
    const int operation = SP_Balance->FieldByName("ID_OPERATION")->AsInteger();
    // The values follow the field order of DS. The last but one, GroupOperation, is 1 for
    // operations 11, 24 and 25 and 0 for the others.
    DS->AppendRecord({client, Item->Keys[1], ClientOrd, f("ID_CARD"), f("ID_CURRENCY"), f("ID_SCHEME"), f("DATEOF"),
                      f("GRAF_NUM"), f("OWNER"), f("POS_FULL_NAME"), f("POS_ADDRESS"), operation, f("OPERATION"),
                      hasScheme ? f("SCHEME") : Variant(std::string()), f("CURRENCY"), f("ID_SERVICE"), f("SERVICE"),
                      f("AMOUNT"), f("PRICE"), f("BEFORE_SUMPRICE"), f("DISCONT"), f("AFTER_SUMPRICE"),
                      operation == 11 || operation == 24 || operation == 25 ? 1 : 0, f("SEL")});
    markUsed(f("ID_CURRENCY"));
    AddServiceTotals(SP_Balance);
    // Only real transactions are counted. The idle cards added below do not raise this, so an act
    // made up of them alone is emptied in Prepare.
    ++MovementRows;
  }
  SP_Balance->Close();

  // Cards without transactions: a row only for a balance other than 0.
  setClient(SP_Outtrn_Card, "PDATE_OF_START", "PDATE_OF_END");
  SP_Outtrn_Card->Close();
  SP_Outtrn_Card->Open();
  // Set once here for both loops below that call ReadCardBalance, which does not set these four
  // itself.
  SP_Itog->ParamByName("PID_CLIENT")->SetValue(client);
  SP_Itog->ParamByName("PWHO")->SetAsFloat(ClientKind);
  SP_Itog->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  SP_Itog->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  for (; !SP_Outtrn_Card->Eof(); SP_Outtrn_Card->Next()) {
    auto f = [&](const char* Name) { return SP_Outtrn_Card->FieldByName(Name)->Value(); };
    double p[11] = {};
    ReadCardBalance(f("ID_CURRENCY"), f("ID_CARD"), f("ID_SCHEME"), p);
    // A card is left out only if all ten figures are exactly 0; a single other value, even a
    // negative one, keeps it.
    if (std::all_of(p + 1, p + 11, [](double v) { return v == 0; })) continue;
    // The null date is what marks the row as idle: BlankIdleTransactionCell tests it and clears
    // the zeros that would otherwise be printed. The row itself is needed so that the card gets
    // its group and its balance footer.
    DS->AppendRecord({client, Item->Keys[1], ClientOrd, f("ID_CARD"), f("ID_CURRENCY"), f("ID_SCHEME"), Variant(),
                      f("GRAF_NUM"), f("OWNER"), std::string(), std::string(), 0, std::string(), std::string(),
                      f("CURRENCY"), 0, std::string(), 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0});
    markUsed(f("ID_CURRENCY"));
  }
  SP_Outtrn_Card->Close();

  // The balance of every card, currency and scheme the client's rows hold.
  DS->SetIndexName("MainIndex");
  // In MainIndex order the client's rows stand together, so the loop can end at the first row with
  // another ID.
  if (DS->Locate("ID", client, TLocateOptions{})) {
    std::string card, currency;
    int scheme = -1;
    bool first = true;
    for (; !DS->Eof() && DS->FieldByName("ID")->Value() == client; DS->Next()) {
      const std::string c = DS->FieldByName("GRAF_NUM")->AsString(), cur = DS->FieldByName("CURRENCY")->AsString();
      const int s = DS->FieldByName("ID_SCHEME")->AsInteger();
      // Rows with the same card, currency and scheme as the one before are passed over: three
      // fuellings from one purse give one balance. The flag keeps the very first row from being
      // compared with the starting values.
      if (!first && c == card && cur == currency && s == scheme) continue;
      first = false;
      card = c;
      currency = cur;
      scheme = s;
      double p[11] = {};
      // Idle cards are read a second time here, as the figures read above only decided whether
      // they get a row.
      ReadCardBalance(DS->FieldByName("ID_CURRENCY")->Value(), DS->FieldByName("ID_CARD")->Value(), s, p);
      DS_OneCardItog->Append();
      DS_OneCardItog->FieldByName("ID_CLIENT")->SetValue(client);
      DS_OneCardItog->FieldByName("Graf_Num")->SetAsString(c);
      DS_OneCardItog->FieldByName("ID_Currency")->SetValue(DS->FieldByName("ID_CURRENCY")->Value());
      DS_OneCardItog->FieldByName("Currency")->SetAsString(cur);
      DS_OneCardItog->FieldByName("Scheme")->SetValue(DS->FieldByName("SCHEME")->Value());
      DS_OneCardItog->FieldByName("ID_Scheme")->SetAsInteger(s);
      for (int n = 1; n <= 10; ++n) DS_OneCardItog->FieldByName(PName(n))->SetAsFloat(p[n]);
      DS_OneCardItog->Post();
    }
  }

  // The card balances summed per currency.
  DS_OneCardItog->SetIndexName("Currency_Itog");
  // The outer loop makes one row per currency and has no Next of its own; the inner loop moves the
  // cursor on. This needs the Currency_Itog order, since a currency whose rows were scattered
  // would get several rows. Cards and schemes are added together: P1 of 10 on one card and 15 on
  // another gives 25.
  if (DS_OneCardItog->Locate("ID_CLIENT", client, TLocateOptions{})) {
    while (!DS_OneCardItog->Eof() && DS_OneCardItog->FieldByName("ID_CLIENT")->Value() == client) {
      const Variant currency = DS_OneCardItog->FieldByName("ID_Currency")->Value();
      const std::string name = DS_OneCardItog->FieldByName("Currency")->AsString();
      double sums[11] = {};
      for (; !DS_OneCardItog->Eof() && DS_OneCardItog->FieldByName("ID_CLIENT")->Value() == client &&
             DS_OneCardItog->FieldByName("ID_Currency")->Value() == currency;
           DS_OneCardItog->Next())
        for (int n = 1; n <= 10; ++n) sums[n] += DS_OneCardItog->FieldByName(PName(n))->AsFloat();
      DS_AllCardItog->Append();
      DS_AllCardItog->FieldByName("ID_CLIENT")->SetValue(client);
      DS_AllCardItog->FieldByName("ID_Currency")->SetValue(currency);
      DS_AllCardItog->FieldByName("Currency")->SetAsString(name);
      for (int n = 1; n <= 10; ++n) DS_AllCardItog->FieldByName(PName(n))->SetAsFloat(sums[n]);
      DS_AllCardItog->Post();
      // Currency 1 is treated as the main one. Its name is kept because FillBlocks recognises the
      // main block by the text in the name cell.
      if (currency.AsInteger() == 1) MainCardCurrency = name;
    }
  }

  // The client's totals of every currency its cards use, and of the main one.
  for (const TClientCashRec& c : currencies) {
    // Currency 1 passes even if no card of the client uses it, so its totals are shown as long as
    // the view lists it.
    if (c.Used != 1 && c.ID != 1) continue;
    setClient(SP_Cl_Itog, "PDATEOFSTART", "PDATEOFEND");
    // The ID was read as a floating-point number; rounding, unlike a plain cast, cannot turn a
    // value just below a whole number into the one before it.
    SP_Cl_Itog->ParamByName("PSERVICE")->SetAsInteger(int(std::lround(c.ID)));
    SP_Cl_Itog->ExecProc();
    DS_ClientItog->Append();
    DS_ClientItog->FieldByName("ID_CLIENT")->SetValue(client);
    DS_ClientItog->FieldByName("Currency")->SetAsString(c.Name);
    for (int n = 1; n <= 8; ++n)
      DS_ClientItog->FieldByName(PName(n))->SetAsFloat(SP_Cl_Itog->ParamByName(PName(n))->AsFloat());
    DS_ClientItog->FieldByName("ID_SERVICE")->SetAsFloat(c.ID);
    DS_ClientItog->Post();
    if (c.ID == 1) MainClientCurrency = c.Name;
  }
}

// --- the build ----------------------------------------------------------------------------------------

void TEXLActRecTransOilProductsDM::ExlRepBeforeBuild(TEXLReport*) {
  const TActCellParams& cells = TActCellParams::Get();
  // These are the formats the cells start with. ExlRepFormatCell later changes single output
  // cells, once it knows the marker in column R or finds the main currency's block.
  SetNumberFormat("M15", "", 2);
  SetNumberFormat("N15", "P15", 3);
  SetNumberFormat("J35", "", 1);
  SetNumberFormat("L35;N35", "", 3);
  SetNumberFormat("G38", "G40", 1);
  SetNumberFormat("J38", "", 1);
  SetNumberFormat("J39", "J40", 3);
  SetNumberFormat("L38", "L40", 1);
  SetNumberFormat("N38", "", 1);
  for (int n = 0; n < TActCellParams::Blocks; ++n) {
    // The rows come from the position table, so the formats move with the blocks if their start or
    // step is changed.
    const int r = cells.CurrencyBlocks[n][0].Row;
    SetNumberFormat("G" + IntToStr(r + 1), "G" + IntToStr(r + 3), 1);
    SetNumberFormat("J" + IntToStr(r + 1), "", 1);
    SetNumberFormat("J" + IntToStr(r + 2), "J" + IntToStr(r + 3), 3);
    SetNumberFormat("L" + IntToStr(r + 1), "L" + IntToStr(r + 3), 1);
    SetNumberFormat("N" + IntToStr(r + 1), "", 1);
    const int t = cells.ClientBlocks[n][0].Row;
    SetNumberFormat("G" + IntToStr(t + 1), "G" + IntToStr(t + 2), 1);
    SetNumberFormat("J" + IntToStr(t), "", 1);
    SetNumberFormat("J" + IntToStr(t + 1), "", 3);
    SetNumberFormat("J" + IntToStr(t + 2), "", 1);
    SetNumberFormat("L" + IntToStr(t + 1), "L" + IntToStr(t + 2), 1);
    SetNumberFormat("N" + IntToStr(t + 1), "", 1);
  }
  SetNumberFormat("L206", "", 1);
  SetNumberFormat("N206", "P206", 3);

  DS->SetIndexName("MainIndex");
  DS->First();
  // Width 0 hides column H without shifting the columns after it, on whose numbers the cell tables
  // depend.
  ExlRep->Sheet().Range("H:H").SetColumnWidth(0);
  // Rows 205 and 206 are kept out of the summary band; DoAfterBuild copies them from the template
  // for the service totals.
  ExlRep->Bands().ByType(xlrbtSummary)->SetRange("A207:R215");

  // The number is taken and the counter moved on in one step, so that two
  // acts built at once never share one.
  spIncActNumber->ExecProc();
  ActNumber = spIncActNumber->ParamByName("P_ACT_NUMBER")->AsInteger();
  // Committed at once, so the number stays used even if a later step of the build fails.
  Session->Commit();

  TEXLReportDictionary& dictionary = ExlRep->Dictionary();
  dictionary.FieldByName("ActNumberDate").Value = IntToStr(ActNumber) + " " + AnsiLowerCase(rrstrDateFrom.Text());
  dictionary.FieldByName("date").Value = FormatDateTime("dd.mm.yyyy", ActDate);
  dictionary.FieldByName("Mes").Value = MainMeasure;
  // The notes of an earlier build refer to its output rows and would hide or format the wrong rows
  // in this one.
  MainCardCells.clear();
  MainClientCells.clear();
  HiddenRows.assign(MaxOutputRows, false);
  // Has to be done before the first footer cell is asked for, as the footers read their balances
  // only from these maps.
  IndexFooterData();
}

void TEXLActRecTransOilProductsDM::ExlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col,
                                                      Variant& Value) {
  // Bands without handlers keep the value the report gave them. Where a band has several, each one
  // gets the value as the one before left it.
  auto handlers = FValueHandlers.find(Band);
  if (handlers == FValueHandlers.end()) return;
  for (const TValueHandler& handler : handlers->second) handler(TemplateRow, OutputRow, Col, Value);
}

void TEXLActRecTransOilProductsDM::ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                    int Col, int Row) {
  // Column R carries a marker for the row: 1 gives the quantity in column L format 3, anything
  // else format 1.
  if (Band->BandType() == xlrbtMasterData && Col == ColR)
    FormatOutputCell(Sheet, Row, ColL, IsOne(Value) ? 3 : 1);
  if (Band->DisplayName() == "GroupFooter3 - GH3" && Col == ColR && !Value.IsEmptyOrNull() && !Value.AsString().empty()) {
    const int kind = IsOne(Value) ? 3 : 1;
    // The marker stands on the last of three rows. On output row 50 it formats G, L and N on rows
    // 48 to 50, but J only on row 48, because the two J cells below already have format 3 from
    // ExlRepBeforeBuild.
    for (int r = Row - 2; r <= Row; ++r)
      for (int c : {ColG, ColL, ColN}) FormatOutputCell(Sheet, r, c, kind);
    FormatOutputCell(Sheet, Row - 2, ColJ, kind);
  }
  // FillBlocks noted this cell when its value was set, so the value event of a cell must come
  // before its format event. The figures stand on the three rows under the name.
  if (MainCardCells.count({Row, Col})) {
    for (int r = Row + 1; r <= Row + 3; ++r)
      for (int c : {ColG, ColL, ColN}) FormatOutputCell(Sheet, r, c, 3);
    FormatOutputCell(Sheet, Row + 1, ColJ, 3);
  }
  // Here the figures take two rows under the name, and column J also has one on the name's own
  // row, so J starts one row higher than the others.
  if (MainClientCells.count({Row, Col})) {
    for (int r = Row + 1; r <= Row + 2; ++r)
      for (int c : {ColG, ColL, ColN}) FormatOutputCell(Sheet, r, c, 3);
    for (int r = Row; r <= Row + 2; ++r) FormatOutputCell(Sheet, r, ColJ, 3);
  }
  auto handlers = FFormatHandlers.find(Band);
  if (handlers == FFormatHandlers.end()) return;
  for (const TFormatHandler& handler : handlers->second) handler(Col, Row, Sheet);
}

void TEXLActRecTransOilProductsDM::MarkRowHidden(int OutputRow) {
  if (OutputRow >= 0 && OutputRow < int(HiddenRows.size())) HiddenRows[size_t(OutputRow)] = true;
}

void TEXLActRecTransOilProductsDM::BlankAndHide(int OutputRow, int Col, Variant& Value) {
  // Every cell of the row is emptied, but the row is marked only once, at its cell in column A.
  // HideMarkedRow waits for the same column, so each row is hidden by a single call.
  Value = std::string();
  if (Col == ColA) MarkRowHidden(OutputRow);
}

void TEXLActRecTransOilProductsDM::HideMarkedRow(int Col, int OutputRow, TWorksheet& Sheet) {
  if (Col == ColA && OutputRow >= 0 && OutputRow < int(HiddenRows.size()) && HiddenRows[size_t(OutputRow)])
    HideRows(Sheet, OutputRow, OutputRow);
}

void TEXLActRecTransOilProductsDM::BlankIdleTransactionCell(int, int, int Col, Variant& Value) {
  // Only columns F to O are cleared; the cells to the left still identify the card, and the marker
  // in column R is left as it is.
  if (DS->FieldByName("DATEOF")->IsNull() && Col >= ColF && Col <= ColO) Value = std::string();
}

void TEXLActRecTransOilProductsDM::IndexFooterData() {
  FCardBalances.clear();
  for (DS_OneCardItog->First(); !DS_OneCardItog->Eof(); DS_OneCardItog->Next()) {
    // The index operator creates a missing entry with zeros. If a key came twice, the later row's
    // figures would replace the earlier ones.
    std::array<double, 11>& p =
        FCardBalances[{DS_OneCardItog->FieldByName("ID_CLIENT")->AsFloat(), DS_OneCardItog->FieldByName("Graf_Num")->AsString(),
                       DS_OneCardItog->FieldByName("ID_Scheme")->AsInteger(),
                       DS_OneCardItog->FieldByName("ID_Currency")->AsInteger()}];
    for (int n = 1; n <= 10; ++n) p[size_t(n)] = DS_OneCardItog->FieldByName(PName(n))->AsFloat();
  }
  // Values says how many P fields the set has: 10 for the card sums, 8 for the client totals. A
  // client without rows gets no entry at all, which is the case FillBlocks handles separately.
  auto index = [](TClientDataSet* Totals, int Values, TClientRows& Rows) {
    Rows.clear();
    Totals->SetIndexName("");
    for (Totals->First(); !Totals->Eof(); Totals->Next()) {
      TBlockRow& row = Rows[Totals->FieldByName("ID_CLIENT")->AsFloat()].emplace_back();
      row.Name = Totals->FieldByName("Currency")->AsString();
      for (int n = 1; n <= Values; ++n) row.P[size_t(n)] = Totals->FieldByName(PName(n))->AsFloat();
    }
  };
  index(DS_AllCardItog, 10, FCurrencyRows);
  index(DS_ClientItog, 8, FClientRows);
}

void TEXLActRecTransOilProductsDM::FillCardFooterCell(int TemplateRow, int OutputRow, int Col, Variant& Value) {
  const TActCellParams& cells = TActCellParams::Get();
  // The footer belongs to the client, card and currency of the row DS stands on. Both schemes
  // share this footer, so each is looked up on its own below.
  const double client = DS->FieldByName("ID")->AsFloat();
  const std::string card = DS->FieldByName("GRAF_NUM")->AsString();
  const int currency = DS->FieldByName("ID_CURRENCY")->AsInteger();
  // Scheme 1 fills the grid on rows 38 to 40. CardGrid counts from 0 and the figures from 1, so k
  // = 3, cell J38, takes P4. Cells that match no position keep their template text.
  if (auto money = FCardBalances.find({client, card, 1, currency}); money != FCardBalances.end()) {
    for (int k = 0; k < 10; ++k)
      if (cells.CardGrid[k].Matches(Col, TemplateRow)) Value = money->second[size_t(k + 1)];
  } else if (TemplateRow >= 37 && TemplateRow <= 40) {
    // Without a scheme 1 balance the block goes away together with row 37 above it.
    BlankAndHide(OutputRow, Col, Value);
  }
  // Scheme 0 shows three figures on row 35, P4 to P6, hence k + 4. If it has no balance, only that
  // row is hidden.
  if (auto goods = FCardBalances.find({client, card, 0, currency}); goods != FCardBalances.end()) {
    for (int k = 0; k < 3; ++k)
      if (cells.CardRow[k].Matches(Col, TemplateRow)) Value = goods->second[size_t(k + 4)];
  } else if (TemplateRow == 35) {
    BlankAndHide(OutputRow, Col, Value);
  }
}

void TEXLActRecTransOilProductsDM::FillBlocks(const TClientRows& Rows, const TCellParam (*Blocks)[11], int Values,
                                              int FirstRow, int Step, int LastRow, const std::string& MainName,
                                              std::set<std::pair<int, int>>& MainCells, int TemplateRow,
                                              int OutputRow, int Col, Variant& Value, bool KeepWithoutRows) {
  const auto found = Rows.find(DS->FieldByName("ID")->AsFloat());
  // Two ways to treat a client without rows: the client totals leave the template cells as they
  // are, while the currency blocks go on with an empty list.
  if (found == Rows.end() && KeepWithoutRows) return;
  // Being a constant that outlives the call, it lets the choice below yield a reference, so no
  // list is copied for each cell.
  static const std::vector<TBlockRow> none;
  const TFooterBlockCell cell = FillFooterBlockCell(found == Rows.end() ? none : found->second,
                                                    {Blocks, Values, FirstRow, Step, LastRow}, TemplateRow, Col, Value);
  // By now Value holds the name written into the cell. Its output position is noted, since the
  // template position is the same for every client.
  if (cell.Name && Value.AsString() == MainName) MainCells.insert({OutputRow, Col});
  if (cell.Blank) BlankAndHide(OutputRow, Col, Value);
}

void TEXLActRecTransOilProductsDM::FillCurrencyBlockCell(int TemplateRow, int OutputRow, int Col, Variant& Value) {
  // Template row 67 lies in block 1, which starts at 65, so its cell in column G takes P2 of the
  // client's second currency.
  if (TemplateRow < TActCellParams::FirstCurrencyRow || TemplateRow > TActCellParams::LastCurrencyRow) return;
  FillBlocks(FCurrencyRows, TActCellParams::Get().CurrencyBlocks, 10, TActCellParams::FirstCurrencyRow,
             TActCellParams::CurrencyStep, TActCellParams::LastCurrencyRow, MainCardCurrency, MainCardCells,
             TemplateRow, OutputRow, Col, Value, false);
}

void TEXLActRecTransOilProductsDM::FillClientTotalsCell(int TemplateRow, int OutputRow, int Col, Variant& Value) {
  // Template row 146 is the second row of block 1, which starts at 145: G takes P1, J takes P7, L
  // takes P5 and O takes P8.
  if (TemplateRow < TActCellParams::FirstClientRow || TemplateRow > TActCellParams::LastClientRow) return;
  FillBlocks(FClientRows, TActCellParams::Get().ClientBlocks, 8, TActCellParams::FirstClientRow,
             TActCellParams::ClientStep, TActCellParams::LastClientRow, MainClientCurrency, MainClientCells,
             TemplateRow, OutputRow, Col, Value, true);
}

// The marker column is cleared; the table of service totals goes between
// the last client and the summary, where the template keeps its block.
void TEXLActRecTransOilProductsDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The markers were needed by the format events during the build, so they can be cleared only
  // now.
  Sheet.Range("R:R").ClearContents();
  // Finds where template row 207, the first of the summary, ended up in the output. A result below
  // 1 means there is no such place, and the service table is left out.
  const int first = GetRowInReport(207, ExlRep->Bands().ByType(xlrbtSummary));
  if (first < 1) return;
  // If the summary begins at row 300, two rows are inserted there and it moves down to 302.
  // Template rows 205 and 206 then fill 300 and 301, and the totals are written from row 301 on.
  // The insertion must come first, or the copy would overwrite the summary.
  Sheet.Range(IntToStr(first) + ":" + IntToStr(first + 1)).EntireRow().Insert();
  ExlRep->TemplateSheet().Range("A205:R206").Copy(Sheet.Range("A" + IntToStr(first)));
  OutTotalDataSet(DS_2, "K" + IntToStr(first + 1) + ":P" + IntToStr(first + 1), false);
}
