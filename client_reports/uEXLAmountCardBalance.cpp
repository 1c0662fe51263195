/*
 * Builds a workbook of card transactions and balances with totals per purse, holder and client.
 * Prepare shapes the template bands and empties the result tables; CountItem loads one client, its
 * rows into DS and its balances into tables keyed by client. Before the build the formats, columns
 * and ordering are settled. During it, rules kept per band replace cell values from those tables,
 * guided by the current record of DS, and mark rows without data. DoAfterBuild hides the marked
 * rows and fills the services summary. The cell positions live outside the object, so the
 * destructor restores them.
 */
#include "uEXLAmountCardBalance.h"

#include <algorithm>
#include <cmath>

#include "CellRef.h"
#include "Decimal.h"
#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"
#include "uINIConfig.h"

using namespace AmountCardReport;
using namespace AmountCardBalanceCells;

namespace {

// The names have to match the display names of the bands, because FindBand looks them up and
// ExlRepFormatCell compares with them. Where no band is found, SetBandRows and BuildHandlerTables
// pass over it.
const char* const PurseFooter = "GroupFooter4 - GH4";
const char* const HolderFooter = "GroupFooter2 - GH2";
const char* const ClientFooter = "GroupFooter1 - GH1";
constexpr int ColH = 8, ColI = 9;
// A row of the template, not of the finished sheet. It lies in the summary band A287:V304, and the
// number formats for P288 to S288 belong to it, so they have to move together.
constexpr int SummaryServiceRow = 288;

std::string RowText(int N) { return IntToStr(N); }
std::string TextOf(const Variant& Value) { return Value.IsEmptyOrNull() ? std::string() : Value.AsString(); }

// The band's range with a new first or last row (0 keeps it), the columns kept.
void SetBandRows(TEXLReportBand* Band, int First, int Last) {
  // Prepare passes the result of FindBand straight in, so an absent band arrives here as null.
  if (!Band) return;
  const TXLArea& a = Band->Area();
  // For the band A17:V42, First 35 with Last 0 gives A35:V42.
  Band->SetRange(ColumnLetters(a.Col1) + RowText(First > 0 ? First : a.Row1) + ":" + ColumnLetters(a.Col2) +
                 RowText(Last > 0 ? Last : a.Row2));
}

// The row keeps its place with height 0 instead of being deleted, so the sheet rows noted for
// later hiding, page breaks and money cells stay valid.
void HideRow(TWorksheet& Sheet, int Row) {
  if (Row >= 1) TXLRange(Sheet, TXLArea{Row, 1, Row, 1}).EntireRow().SetRowHeight(0);
}

}  // namespace

TEXLAmountCardBalance::TEXLAmountCardBalance(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* Name, const std::string& Routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(Name);
    p->SetStoredProcName("OWNER." + Routine);
    return p;
  };
  SP_Balance = proc("SP_Balance", "CARD_BALANCE_PACK.GET_CARD_TRN");
  SPOneCardBalance = proc("SPOneCardBalance", "CARD_BALANCE_PACK.GET_ONE_CARD_TRN");
  SP_Outtrn_Card = proc("SP_Outtrn_Card", "CARD_BALANCE_PACK.GET_OUTTRN_CARD");
  SP_Itog = proc("SP_Itog", "CARD_BALANCE_PACK.GET_CARDBALANCE");
  SP_ClientsBalance = proc("SP_ClientsBalance", "CARD_BALANCE_PACK.GET_CLIENTS_CARD_TRN");
  SP_ClientsOuttrnCard = proc("SP_ClientsOuttrnCard", "CARD_BALANCE_PACK.GET_CLIENTS_OUTTRN_CARD");
  SP_ClientsItog = proc("SP_ClientsItog", "CARD_BALANCE_PACK.GET_CLIENTS_CARDBALANCE");
  SP_Cl_Itog = proc("SP_Cl_Itog", "CARD_BALANCE_PACK.GET_CLIENTBALANCE_FULL");
  stprocSetParam = proc("stprocSetParam", "CARD_BALANCE_PACK.SET_PARAM");
  ospGetClientContract = proc("ospGetClientContract", "BGLPACK.GET_CLIENT_CONTRACT_FOR_DATE");
  ospMainService = proc("ospMainService", "PARAM_PACK.MAIN_SERVICE");
  stprocEmitentInfo = proc("stprocEmitentInfo", "PARAM_PACK.INF_EMITENT");
  OraQuery1 = new TOraQuery(this);
  OraQuery1->SetName("OraQuery1");
  // The &SHEMA macro has to be replaced before the query opens; CountItem does so for the first
  // client.
  OraQuery1->SetSQLText("SELECT ID, MEASUREMENT, NAME FROM &SHEMA.V_SERVICE ORDER BY ID");

  AddField(this, DS, "OrdClient", ftInteger);
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "CLIENT_CONTRACT", ftString, 255);
  AddField(this, DS, "ID_CARD", ftInteger);
  AddField(this, DS, "ID_CURRENCY", ftInteger);
  AddField(this, DS, "ID_SCHEME", ftInteger);
  AddField(this, DS, "DATEOF", ftDateTime);
  // The card's number: the centre's numbers have sixteen digits.
  AddField(this, DS, "GRAF_NUM", ftString, 20);
  AddField(this, DS, "OWNER", ftString, 255);
  AddField(this, DS, "POS_FULL_NAME", ftString, 255);
  AddField(this, DS, "POS_ADDRESS", ftString, 255);
  AddField(this, DS, "ID_OPERATION", ftInteger);
  AddField(this, DS, "OPERATION", ftString, 100);
  AddField(this, DS, "SCHEME", ftString, 10);
  AddField(this, DS, "CURRENCY", ftString, 255);
  AddField(this, DS, "ID_SERVICE", ftString, 20);
  AddField(this, DS, "SERVICE", ftString, 255);
  for (const char* name : {"AMOUNT", "PRICE", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"})
    AddField(this, DS, name, ftFloat);
  AddField(this, DS, "GroupOperation", ftInteger);
  AddField(this, DS, "GDSCODE", ftString, 255);
  AddField(this, DS, "NAME_WITHOUT_NUM", ftString, 255);
  AddField(this, DS, "POSPRICE", ftFloat);
  AddField(this, DS, "PERCENT_COMP", ftFloat);
  AddField(this, DS, "SEL", ftInteger);
  AddField(this, DS, "VC_Number", ftString, 20);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(this, DS_2, "ID_SERVICE", ftString, 20);
  AddField(this, DS_2, "SERVICE", ftString, 255);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(this, DS_2, name, ftFloat);
  AddField(this, DS_2, "GDSCODE", ftString, 255);

  // The row numbers of these bands are used again in Prepare, in the cell rules and in the number
  // formats, so a change of the template layout has to be made in all of them. Row 12 belongs to
  // no band here; Prepare gives it to group header 4 when purses are sorted by name.
  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:V7");
  AddGroup(ExlRep, 1, "A8:V9", "ID_CLIENT", "A124:V286");
  AddGroup(ExlRep, 2, "A10:V10", "OWNER", "A43:V123");
  AddGroup(ExlRep, 3, "A11:V11", "ID_CARD");
  AddGroup(ExlRep, 4, "A13:V13", "ID_CURRENCY", "A17:V42");
  ExlRep->Bands().Add(xlrbtMasterData, "A15:V15");
  ExlRep->Bands().Add(xlrbtSummary, "A287:V304");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { ExlRepBeforeBuild(); };
  ExlRep->OnSetCellValue = [this](TEXLReportBand* b, int t, int r, int c, Variant& v) {
    ExlRepSetCellValue(b, t, r, c, v);
  };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    ExlRepFormatCell(b, v, s, c, r, t);
  };
  AutoFitColumn = "J";
  DoAutoFitColumn = true;
}

// ExlRepBeforeBuild shifts the service positions in the table behind CardBalanceCells, which
// outlives this object. Without the restore the next report would start from positions shifted for
// this one's columns.
TEXLAmountCardBalance::~TEXLAmountCardBalance() { CardBalanceCells().RestoreServicePositions(); }

void TEXLAmountCardBalance::AfterCreate() {
  DS_2->CreateDataSet();
  FHiddenRows.assign(MarkedRows, false);
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  // Each index starts with NAME_WITHOUT_NUM and ID_CLIENT, which keeps the rows of a client
  // together for the first group. The variants with a holder put OWNER next, to suit the second
  // group. BuildOrdering and GatherPurseServiceTotals choose among them by these names.
  DS->IndexDefs().Add("MainIndex", "NAME_WITHOUT_NUM;ID_CLIENT;GRAF_NUM;ID_CURRENCY;ID_SCHEME;DATEOF");
  DS->IndexDefs().Add("Index_CashSRV", "NAME_WITHOUT_NUM;ID_CLIENT;GRAF_NUM;ID_CURRENCY;ID_SERVICE;GroupOperation;DATEOF");
  DS->IndexDefs().Add("Index_ClientCashName", "NAME_WITHOUT_NUM;ID_CLIENT;CURRENCY;GRAF_NUM;ID_SCHEME;DATEOF");
  DS->IndexDefs().Add("MainIndexWithHolder", "NAME_WITHOUT_NUM;ID_CLIENT;OWNER;GRAF_NUM;ID_CURRENCY;ID_SCHEME;DATEOF");
  DS->IndexDefs().Add("Index_CashSRVWithHolder",
                      "NAME_WITHOUT_NUM;ID_CLIENT;OWNER;GRAF_NUM;ID_CURRENCY;ID_SERVICE;GroupOperation;DATEOF");
  DS->IndexDefs().Add("Index_ClientCashNameWithOwner",
                      "NAME_WITHOUT_NUM;ID_CLIENT;OWNER;CURRENCY;GRAF_NUM;ID_SCHEME;DATEOF");
  TEXLBaseAmountRep::AfterCreate();
  for (const char* name : {"FirstCurrency", "frm_dir_post", "frm_dir_name"}) ExlRep->Dictionary().Add(name);
}

void TEXLAmountCardBalance::FreeData() {
  // After this the hide rule finds no marked row, since it checks the row against the size of the
  // vector. ExlRepBeforeBuild sets the size up again.
  FHiddenRows.clear();
  TEXLBaseAmountRep::FreeData();
}

void TEXLAmountCardBalance::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 4, 7, 10, 11, 12});
}

// Drops everything up to the first "]" and the one character after it, so "[12] Alpha" gives
// "Alpha". A caption without a bracket stays as it is, and one that ends at the bracket gives an
// empty name; the length test keeps substr from starting beyond the end, where it throws. The
// limit of 255 is the size of NAME_WITHOUT_NUM.
std::string TEXLAmountCardBalance::NameWithoutNumber(const std::string& Caption) {
  const size_t bracket = Caption.find(']');
  if (bracket == std::string::npos) return Caption.substr(0, 255);
  return bracket + 2 <= Caption.size() ? Caption.substr(bracket + 2, 255) : std::string();
}

// A manager that is empty or only spaces becomes 19 spaces, so the name field in the template is
// never given an empty text.
std::string TEXLAmountCardBalance::SignerName(const std::string& Manager) {
  return Trim(Manager).empty() ? std::string(19, ' ') : Manager;
}

// Sorting by purse name puts CURRENCY ahead of GRAF_NUM; otherwise the card comes first and its
// purses follow by ID_CURRENCY.
std::string TEXLAmountCardBalance::BuildOrdering() const {
  if (SortByPurseName) return GroupByHolder ? "Index_ClientCashNameWithOwner" : "Index_ClientCashName";
  return GroupByHolder ? "MainIndexWithHolder" : "MainIndex";
}

// --- preparation ------------------------------------------------------------------------------------------------

void TEXLAmountCardBalance::Prepare() {
  // The options have to be final before this runs, because the template sheet, the bands and the
  // cell rules are all chosen from them here.
  SummarySet.set(0);
  SummarySet.set(11);
  if (OnlineTrnType == 0) SummarySet.set(18);
  ExlRep->SetTemplSheet(OnlyAmount ? "CardBalance" : "AmountCardBalance");

  // The footers lose the parts that are switched off. The purse footer A17:V42 becomes A35:V42
  // without service totals. The client footer A124:V286 ends at 221 without client totals and
  // starts at 142 without service totals, so with both off it is A142:V221.
  TEXLReportBand* purseFooter = FindBand(PurseFooter);
  TEXLReportBand* clientFooter = FindBand(ClientFooter);
  FClientFooterLastRow = ClientTotals ? 286 : 221;
  if (!ClientTotals) SetBandRows(clientFooter, 0, 221);
  if (!PurseServiceTotals) {
    SetBandRows(purseFooter, 35, 0);
    SetBandRows(clientFooter, 142, 0);
  }
  if (!ShowTransactions && FindBand("MasterData")) DeleteBand("MasterData");
  if (SortByPurseName) {
    SetBandRange("GroupHeader3", "A10:T10");
    SetBandRange("GroupHeader4", "A12:T12");
  }
  if (!GroupByHolder && FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
  // The rule tables are keyed by band pointers, so they are built after bands have been deleted;
  // built earlier, they would keep keys of bands that are gone.
  BuildHandlerTables();

  DS_OneCardItog.clear();
  DS_AllCardItog.clear();
  DS_HolderItog.clear();
  DS_ClientItog.clear();
  DS_CashSrv_Itog.clear();
  cdsAllCardService.clear();
  ClientPurses.clear();
  FClientCaptions.clear();
  // DS_2 is emptied by closing and creating it anew. It is filled without an index and sorted by
  // ID_SERVICE only after the base preparation.
  DS_2->Close();
  DS_2->SetIndexFieldNames("");
  DS_2->CreateDataSet();
  HasDiscount = false;
  // CountItem takes the count 1 as the sign to open the range cursors, so the counter has to start
  // from 0 for each preparation.
  ItemCount = 0;
  DS->SetIndexName("");
  TEXLBaseAmountRep::Prepare();
  DS_2->SetIndexFieldNames("ID_SERVICE");
}

// Gives each band the list of rules that its cells pass through, so a switched-off option costs no
// test per cell. The rules run in the order they are added, and each sees the value the one before
// it left. The last service row of each block is copied here, before ExlRepBeforeBuild sets the
// column positions.
void TEXLAmountCardBalance::BuildHandlerTables() {
  FValueRules.clear();
  FFormatRules.clear();
  auto value = [this](void (TEXLAmountCardBalance::*Rule)(int, int, int, Variant&)) -> TValueRule {
    return [this, Rule](int t, int r, int c, Variant& v) { (this->*Rule)(t, r, c, v); };
  };
  // Works on column A alone, so a row is hidden once. It catches rows marked no later than their
  // first cell; DoAfterBuild handles those marked further right.
  const TFormatRule hide = [this](int, int r, int c, TWorksheet& s, const Variant&) {
    if (c == ColA && r >= 1 && r < int(FHiddenRows.size()) && FHiddenRows[size_t(r)]) HideRow(s, r);
  };
  // The row of the 16th and later services grows by their line feeds,
  // counted in its name cell.
  auto overflow = [](int LastRow) -> TFormatRule {
    return [LastRow](int t, int r, int c, TWorksheet& s, const Variant& v) {
      if (t != LastRow || c != ColL) return;
      const TXLRange row = TXLRange(s, TXLArea{r, 1, r, 1}).EntireRow();
      row.SetRowHeight(row.RowHeight() * double(LineFeeds(v)));
    };
  };
  if (TEXLReportBand* detail = FindBand("MasterData"); detail && ShowTransactions)
    FValueRules[detail] = {value(&TEXLAmountCardBalance::IdleCardCell)};
  // The service rule comes first and the purse totals after it. Hiding is the last format rule, so
  // a marked row ends with height 0 even if the overflow rule has just changed its height.
  if (TEXLReportBand* footer = FindBand(PurseFooter)) {
    auto& values = FValueRules[footer];
    auto& formats = FFormatRules[footer];
    if (PurseServiceTotals) {
      values.push_back(value(&TEXLAmountCardBalance::PurseServiceCell));
      formats.push_back(overflow(CardBalanceCells().PurseServiceCells.LastRow));
    }
    values.push_back(value(&TEXLAmountCardBalance::PurseTotalCell));
    formats.push_back(hide);
  }
  if (TEXLReportBand* footer = FindBand(HolderFooter)) {
    FValueRules[footer] = {value(&TEXLAmountCardBalance::HolderBlockCell)};
    FFormatRules[footer] = {hide};
  }
  if (TEXLReportBand* footer = FindBand(ClientFooter)) {
    auto& values = FValueRules[footer];
    auto& formats = FFormatRules[footer];
    values.push_back(value(&TEXLAmountCardBalance::AllCardsBlockCell));
    if (ClientTotals) values.push_back(value(&TEXLAmountCardBalance::ClientTotalsBlockCell));
    if (PurseServiceTotals) {
      values.push_back(value(&TEXLAmountCardBalance::ClientServiceCell));
      formats.push_back(overflow(CardBalanceCells().ClientServiceCells.LastRow));
    }
    // Notes the sheet row at which each client's footer ends. The template row is 286 or 221, as
    // Prepare set it with or without client totals.
    if (ClientNewPage)
      formats.push_back([this](int t, int r, int c, TWorksheet&, const Variant&) {
        if (c == ColA && t == FClientFooterLastRow) FPageBreakRows.push_back(r);
      });
    formats.push_back(hide);
  }
  // The services summary keeps its references for the after-build fill.
  if (TEXLReportBand* summary = GetBandByType(xlrbtSummary, 1))
    FValueRules[summary] = {[this](int t, int, int c, Variant& v) {
      if (t == SummaryServiceRow) v = XLValueToVariant(ExlRep->TemplateSheet().Value(t, c));
    }};
}

// Decides whether all clients are read through common cursors or one by one. The former cursors
// and cached balances are dropped first in either case, so nothing of an earlier run is reused. A
// report by chosen cards does not use ranges, since it asks for one card at a time.
void TEXLAmountCardBalance::OpenClientRanges(TDBItem* First) {
  FClientsTrn.Reset();
  FClientsOuttrn.Reset();
  FPurseBalances.clear();
  FRanges = !ByCards && TClientRangeRows::Worth(GetItemList(), SP_Balance->Session());
  if (!FRanges) return;
  SP_ClientsBalance->Close();
  SetTransactionInputs(SP_ClientsBalance);
  FClientsTrn.Open(SP_ClientsBalance, GetItemList(), First);
  // The second cursor is opened only when cards without transactions are wanted; CountItem reads
  // it under the same condition.
  if (CardsWithoutTrn) {
    SP_ClientsOuttrnCard->Close();
    SetIdlePurseInputs(SP_ClientsOuttrnCard);
    FClientsOuttrn.Open(SP_ClientsOuttrnCard, GetItemList(), First);
  }
}

// Binds the inputs shared by the range, client and single card procedures. The client or card is
// left to the caller. A new option belongs here, so that the three ways of reading stay alike.
void TEXLAmountCardBalance::SetTransactionInputs(TOraStoredProc* P) const {
  P->ParamByName("IS_PROCESSING")->SetAsInteger(IsProcessing);
  P->ParamByName("PWHO")->SetAsInteger(Who);
  P->ParamByName("PDATESTART")->SetAsDateTime(BeginDate);
  P->ParamByName("PDATEEND")->SetAsDateTime(EndDate);
  P->ParamByName("P_SEPARATE_FIX_PRICE")->SetAsInteger(SeparateFixPrice ? 1 : 0);
  P->ParamByName("P_USE_HOLDER_HISTORY")->SetAsInteger(UseHolderHistory ? 1 : 0);
  P->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(UseIBSTrn ? 1 : 0);
  P->ParamByName("P_TYPE_POS")->SetAsInteger(TypePOS);
  P->ParamByName("P_CALC_LSK_DISCONT")->SetAsInteger(CalcLSKDiscont ? 1 : 0);
  P->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineTrnType);
}

// Serves both idle purse procedures; their period parameters have other names than those of the
// transaction procedures.
void TEXLAmountCardBalance::SetIdlePurseInputs(TOraStoredProc* P) const {
  P->ParamByName("IS_PROCESSING")->SetAsInteger(IsProcessing);
  P->ParamByName("PWHO")->SetAsInteger(Who);
  P->ParamByName("PDATE_OF_START")->SetAsDateTime(BeginDate);
  P->ParamByName("PDATE_OF_END")->SetAsDateTime(EndDate);
}

// Returns false only when ranges are off, which sends ReadCardBalance to the single procedure.
// Otherwise it answers from a cache: the first request for an online type loads the balances of
// the whole client list, and later ones just look up client, card and purse.
bool TEXLAmountCardBalance::RangeCardBalance(int Client, int Card, int Currency, int OnlineType,
                                             std::array<double, 12>& P) {
  if (!FRanges) return false;
  auto [balances, added] = FPurseBalances.try_emplace(OnlineType);
  if (added) {
    // The parameter is set before the procedure opens and goes back to 0 only after all rows have
    // been read and the cursor closed, so that it applies to this reading alone.
    stprocSetParam->ParamByName("P_IS_AMOUNT_CARD_BALANCE")->SetAsInteger(SeparateFixPrice ? 1 : 0);
    stprocSetParam->ExecProc();
    TOraStoredProc* p = SP_ClientsItog;
    p->Close();
    p->ParamByName("IS_PROCESSING")->SetAsInteger(IsProcessing);
    BindClientRange(p, GetItemList(), nullptr);
    p->ParamByName("PWHO")->SetAsInteger(Who);
    p->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    p->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    p->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineType);
    p->ParamByName("P_TYPE_POS")->SetAsInteger(TypePOS);
    p->Open();
    for (p->First(); !p->Eof(); p->Next()) {
      // A new map entry starts with zeros, and the listed columns are then copied under their own
      // numbers, P1 into index 1.
      std::array<double, 12>& row = balances->second[{int(Num(p, "CLIENT_ID")), int(Num(p, "ID_CARD")),
                                                       int(Num(p, "ID_SERVICE"))}];
      for (int n : {1, 2, 3, 4, 6, 8, 9}) row[size_t(n)] = Num(p, ("P" + IntToStr(n)).c_str());
    }
    p->Close();
    stprocSetParam->ParamByName("P_IS_AMOUNT_CARD_BALANCE")->SetAsInteger(0);
    stprocSetParam->ExecProc();
  }
  // A purse the procedure gave no row for counts as all zeros, which is still an answer; returning
  // false would cause a separate call for it.
  const auto found = balances->second.find({Client, Card, Currency});
  P = found == balances->second.end() ? std::array<double, 12>{} : found->second;
  return true;
}

// Fills P at the indexes of the procedure's outputs, P1 at index 1 and so on; index 0 is not used
// and index 11 stays 0 for the caller. The range cache is asked first, and the single call is made
// only when ranges are off.
void TEXLAmountCardBalance::ReadCardBalance(int Client, int Card, int Currency, int Scheme, int OnlineType,
                                            std::array<double, 12>& P) {
  if (RangeCardBalance(Client, Card, Currency, OnlineType, P)) return;
  stprocSetParam->ParamByName("P_IS_AMOUNT_CARD_BALANCE")->SetAsInteger(SeparateFixPrice ? 1 : 0);
  stprocSetParam->ExecProc();
  TOraStoredProc* p = SP_Itog;
  p->ParamByName("IS_PROCESSING")->SetAsInteger(IsProcessing);
  p->ParamByName("PSERVICE")->SetAsInteger(Currency);
  p->ParamByName("PID_CARD")->SetAsInteger(Card);
  p->ParamByName("PID_CLIENT")->SetAsInteger(Client);
  p->ParamByName("PWHO")->SetAsInteger(Who);
  p->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
  p->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
  p->ParamByName("PSCHEME")->SetAsInteger(Scheme);
  p->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineType);
  p->ParamByName("P_TYPE_POS")->SetAsInteger(TypePOS);
  p->ExecProc();
  // Set back straight after the call, so that other reports and procedures on the same session
  // find 0 again.
  stprocSetParam->ParamByName("P_IS_AMOUNT_CARD_BALANCE")->SetAsInteger(0);
  stprocSetParam->ExecProc();
  P = {};
  for (int n = 1; n <= 10; ++n) P[size_t(n)] = p->ParamByName("P" + IntToStr(n))->AsFloat();
}

// Loads one client in steps that depend on each other. The rows go into DS first, then the card
// totals are gathered from those rows, then the sums per purse and holder from the card totals.
// The client totals come last, because they need the Used marks that AppendRows sets.
void TEXLAmountCardBalance::CountItem(TDBItem* Item) {
  if (++ItemCount == 1) OpenClientRanges(Item);
  const int client = static_cast<int>(std::lround(Item->GetID()));
  const std::string caption = Item->GetCaption();
  FClientCaptions[client] = caption;

  // The purse services of the centre, none used yet.
  if (!OraQuery1->Active()) {
    OraQuery1->MacroByName("SHEMA")->SetValue(Schema);
    OraQuery1->SetFetchAll(true);
    OraQuery1->Open();
  }
  // This client's own list, with all marks off. AppendRows reaches it as the last element of
  // ClientPurses, so it has to be added before any row is appended.
  TIS_ClientCash& purses = ClientPurses.emplace_back();
  for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next())
    purses.push_back({OraQuery1->FieldByName("ID")->AsFloat(), OraQuery1->FieldByName("NAME")->AsString(), false});

  std::string contract;
  if (ShowContract) {
    TOraStoredProc* p = ospGetClientContract;
    p->Close();
    p->ParamByName("P_CLNT_ID")->SetAsInteger(client);
    p->ParamByName("P_CLNT_TYPE")->SetAsInteger(Who);
    p->ParamByName("P_DATE_BEGIN")->SetAsDateTime(BeginDate);
    p->ParamByName("P_DATE_END")->SetAsDateTime(EndDate);
    p->ParamByName("P_PRINT_TYPE")->SetAsString(GetPrintContractType() ? "1" : "0");
    p->Open();
    contract = TranslateAplText(rrstrContract) + ": " + (p->IsEmpty() ? std::string() : Text(p, "contract_full_str"));
    p->Close();
  }

  // The position where this client's rows begin. GatherCardTotals starts from it and does not pass
  // over the rows of earlier clients.
  const size_t firstRecord = size_t(DS->RecordCount());
  // The procedure is closed before its inputs change and again after reading, so one object can
  // serve card after card. The card is bound only when one is given.
  auto transactions = [&](TOraStoredProc* p, const Variant& Card) {
    p->Close();
    SetTransactionInputs(p);
    p->ParamByName("PID_CLIENT")->SetAsInteger(client);
    if (!Card.IsEmptyOrNull()) p->ParamByName("PID_CARD")->SetValue(Card);
    p->Open();
    for (p->First(); !p->Eof(); p->Next()) AppendRows(p, false, client, caption, contract);
    p->Close();
  };
  if (ByCards) {
    if (CardList)
      for (const auto& card : CardList->Items()) transactions(SPOneCardBalance, card->Keys[0]);
  } else if (FRanges) {
    // The cursor is common to all clients, so the loop moves it on while it stands on this client
    // and leaves it open for the next.
    TOraStoredProc* p = SP_ClientsBalance;
    if (FClientsTrn.Seek(client))
      for (; FClientsTrn.On(client); p->Next()) AppendRows(p, false, client, caption, contract);
  } else {
    transactions(SP_Balance, Variant());
  }

  if (CardsWithoutTrn) {
    // An idle purse shows when it holds or moved anything.
    auto idle = [&](TOraStoredProc* p) {
      std::array<double, 12> balance{};
      ReadCardBalance(client, int(Num(p, "ID_CARD")), int(Num(p, "ID_CURRENCY")), int(Num(p, "ID_SCHEME")), 0,
                      balance);
      // Looks at P1 to P10, that is indexes 1 to 10; the end of the range, index 11, is not
      // included. One value other than 0 is enough, so a purse that now holds 0 but had a movement
      // is shown too.
      const bool any = std::any_of(balance.begin() + 1, balance.begin() + 11, [](double v) { return v != 0; });
      if (any || ShowZeroBalances) AppendRows(p, true, client, caption, contract);
    };
    if (FRanges) {
      TOraStoredProc* p = SP_ClientsOuttrnCard;
      if (FClientsOuttrn.Seek(client))
        for (; FClientsOuttrn.On(client); p->Next()) idle(p);
    } else {
      TOraStoredProc* p = SP_Outtrn_Card;
      p->Close();
      SetIdlePurseInputs(p);
      p->ParamByName("PID_CLIENT")->SetAsInteger(client);
      p->Open();
      for (p->First(); !p->Eof(); p->Next()) idle(p);
      p->Close();
    }
  }

  GatherCardTotals(client, firstRecord);

  // All cards: the card totals summed per purse.
  std::vector<TBlockRecord>& allCards = DS_AllCardItog[client];
  {
    // Pointers are sorted instead of the totals, so DS_OneCardItog keeps its order by card. With
    // equal purses side by side, a change of IDCurrency starts a new sum: totals of 100 and 50 for
    // purse 1 give one record with 150.
    std::vector<const TCardTotal*> totals;
    for (const TCardTotal& t : DS_OneCardItog[client]) totals.push_back(&t);
    std::stable_sort(totals.begin(), totals.end(),
                     [](const TCardTotal* a, const TCardTotal* b) { return a->IDCurrency < b->IDCurrency; });
    for (size_t i = 0; i < totals.size(); ++i) {
      if (i == 0 || totals[i]->IDCurrency != totals[i - 1]->IDCurrency) allCards.push_back({totals[i]->Currency, {}});
      for (int n = 1; n <= 11; ++n) allCards.back().P[size_t(n)] += totals[i]->P[size_t(n)];
    }
    if (AllCardsMoneyName.empty())
      for (size_t i = 0; i < totals.size(); ++i)
        if (totals[i]->IDCurrency == 1) {
          AllCardsMoneyName = totals[i]->Currency;
          break;
        }
  }

  // Holders: the card totals summed per holder and purse.
  if (GroupByHolder) {
    auto& holders = DS_HolderItog[client];
    // Keeps the place of each holder and purse in the vector. An index stays right while the
    // vector grows, where a pointer to an element could be left dangling.
    std::map<std::pair<std::string, int>, size_t> at;
    std::vector<const TCardTotal*> totals;
    for (const TCardTotal& t : DS_OneCardItog[client]) totals.push_back(&t);
    std::stable_sort(totals.begin(), totals.end(), [](const TCardTotal* a, const TCardTotal* b) {
      return std::tie(a->Holder, a->IDCurrency) < std::tie(b->Holder, b->IDCurrency);
    });
    for (const TCardTotal* t : totals) {
      auto [it, added] = at.try_emplace({t->Holder, t->IDCurrency}, holders.size());
      if (added) holders.push_back({t->Holder, {t->Currency, {}}});
      for (int n = 1; n <= 11; ++n) holders[it->second].second.P[size_t(n)] += t->P[size_t(n)];
      if (HoldMoneyName.empty() && t->IDCurrency == 1) HoldMoneyName = t->Currency;
    }
  }

  // The client's balance totals of every purse service it uses, and of service 1.
  if (ClientTotals) {
    std::vector<TBlockRecord>& rows = DS_ClientItog[client];
    for (const TClientCashRec& purse : purses) {
      // Purse 1 is included even when no row of the client uses it, so it has a record as long as
      // the service query returns it.
      if (!purse.Used && purse.ID != 1) continue;
      auto call = [&](int OnlineType) {
        TOraStoredProc* p = SP_Cl_Itog;
        p->ParamByName("IS_PROCESSING")->SetAsInteger(IsProcessing);
        p->ParamByName("PID_CLIENT")->SetAsInteger(client);
        p->ParamByName("PWHO")->SetAsInteger(Who);
        p->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
        p->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
        p->ParamByName("PSERVICE")->SetAsInteger(int(std::lround(purse.ID)));
        p->ParamByName("P_ONLINE_TRN_TYPE")->SetAsInteger(OnlineType);
        p->ExecProc();
      };
      // The outputs are copied out before the second call, because both calls write to the same
      // parameters. P1 to P7 keep their numbers, P8 goes to index 10, and P3 of the call with type
      // 2, rounded to 4 decimals, goes to index 11.
      call(0);
      TBlockRecord& row = rows.emplace_back();
      row.Name = purse.Name;
      for (int n = 1; n <= 7; ++n) row.P[size_t(n)] = SP_Cl_Itog->ParamByName("P" + IntToStr(n))->AsFloat();
      row.P[10] = SP_Cl_Itog->ParamByName("P8")->AsFloat();
      call(2);
      row.P[11] = RoundHalfAway(SP_Cl_Itog->ParamByName("P3")->AsFloat(), 4);
    }
    for (const TClientCashRec& purse : purses)
      if (purse.ID == 1) ClientMoneyName = purse.Name;
  }
}

// Adds one cursor row to DS and, for a transaction, to the totals per service in DS_2. With
// CardRow the row stands for a purse without transactions: the card, holder, purse and scheme id
// are kept, while the transaction fields get 0 or an empty text.
void TEXLAmountCardBalance::AppendRows(TDataSet* Cursor, bool CardRow, int Client, const std::string& Caption,
                                       const std::string& Contract) {
  const bool hasScheme = Cursor->FindField("SCHEME") != nullptr;
  TIS_ClientCash& purses = ClientPurses.back();
  // With sorting by name off, every row gets the same "0", so the leading index field changes
  // nothing and ID_CLIENT decides the order.
  const std::string nameWithoutNum = SortClientsByName ? NameWithoutNumber(Caption) : std::string("0");
  auto text = [&](const char* Name) { return CardRow ? std::string() : Text(Cursor, Name); };
  auto number = [&](const char* Name) { return CardRow ? 0.0 : Num(Cursor, Name); };
  const int currency = int(Num(Cursor, "ID_CURRENCY"));
  for (TClientCashRec& purse : purses)
    if (purse.ID == currency) {
      purse.Used = true;
      break;
    }
  const int operation = int(number("ID_OPERATION"));
  // An idle row has service "0", which GatherPurseServiceTotals leaves out, as it accepts only ids
  // above 0.
  const std::string service = CardRow ? std::string("0") : Text(Cursor, "ID_SERVICE");
  const double amount = number("AMOUNT"), before = number("BEFORE_SUMPRICE"), discont = number("DISCONT"),
               after = number("AFTER_SUMPRICE");
  DS->Append();
  DS->FieldByName("OrdClient")->SetAsInteger(ItemCount);
  DS->FieldByName("ID_CLIENT")->SetAsInteger(Client);
  DS->FieldByName("CLIENT_NAME")->SetAsString(Caption);
  DS->FieldByName("CLIENT_CONTRACT")->SetAsString(Contract);
  DS->FieldByName("ID_CARD")->SetAsInteger(int(Num(Cursor, "ID_CARD")));
  DS->FieldByName("ID_CURRENCY")->SetAsInteger(currency);
  DS->FieldByName("ID_SCHEME")->SetAsInteger(int(Num(Cursor, "ID_SCHEME")));
  // DATEOF stays null for an idle row. IdleCardCell recognises such a row by this, and
  // GatherCardTotals sorts it by a substitute date.
  if (!CardRow) DS->FieldByName("DATEOF")->SetValue(Cursor->FieldByName("DATEOF")->Value());
  DS->FieldByName("GRAF_NUM")->SetAsString(Text(Cursor, "GRAF_NUM"));
  DS->FieldByName("OWNER")->SetAsString(Text(Cursor, "OWNER"));
  DS->FieldByName("POS_FULL_NAME")->SetAsString(text("POS_FULL_NAME"));
  DS->FieldByName("POS_ADDRESS")->SetAsString(text("POS_ADDRESS"));
  DS->FieldByName("ID_OPERATION")->SetAsInteger(operation);
  DS->FieldByName("OPERATION")->SetAsString(text("OPERATION"));
  DS->FieldByName("SCHEME")->SetAsString(hasScheme && !CardRow ? Text(Cursor, "SCHEME") : std::string());
  DS->FieldByName("CURRENCY")->SetAsString(Text(Cursor, "CURRENCY"));
  DS->FieldByName("ID_SERVICE")->SetAsString(service);
  DS->FieldByName("SERVICE")->SetAsString(text("SERVICE"));
  DS->FieldByName("AMOUNT")->SetAsFloat(amount);
  DS->FieldByName("PRICE")->SetAsFloat(number("PRICE"));
  DS->FieldByName("BEFORE_SUMPRICE")->SetAsFloat(before);
  DS->FieldByName("DISCONT")->SetAsFloat(discont);
  DS->FieldByName("AFTER_SUMPRICE")->SetAsFloat(after);
  DS->FieldByName("GroupOperation")->SetAsInteger(GroupOperation(operation));
  DS->FieldByName("GDSCODE")->SetAsString(text("GDSCODE"));
  DS->FieldByName("NAME_WITHOUT_NUM")->SetAsString(nameWithoutNum);
  DS->FieldByName("POSPRICE")->SetAsFloat(number("PRICETO"));
  DS->FieldByName("PERCENT_COMP")->SetAsFloat(number("PERCENT_COMP"));
  DS->FieldByName("SEL")->SetAsInteger(int(number("SEL")));
  DS->FieldByName("VC_Number")->SetAsString(text("VC_NUMBER_VIEW"));
  DS->Post();
  // One discount in any row of any client is enough to keep the discount columns in
  // ExlRepBeforeBuild.
  if (discont != 0) HasDiscount = true;
  if (CardRow) return;
  const std::string serviceName = text("SERVICE");
  // The id and the name together form the key, so one id under two names gives two lines in the
  // summary. Amounts of 10 and 5 for the same pair give one line with 15.
  if (DS_2->Locate("ID_SERVICE;SERVICE", VarArrayOf({Variant(service), Variant(serviceName)}))) {
    DS_2->Edit();
    DS_2->FieldByName("AMOUNT")->SetAsFloat(DS_2->FieldByName("AMOUNT")->AsFloat() + amount);
    DS_2->FieldByName("DISCONT")->SetAsFloat(DS_2->FieldByName("DISCONT")->AsFloat() + discont);
    DS_2->FieldByName("BEFORE_SUMPRICE")->SetAsFloat(DS_2->FieldByName("BEFORE_SUMPRICE")->AsFloat() + before);
    DS_2->FieldByName("AFTER_SUMPRICE")->SetAsFloat(DS_2->FieldByName("AFTER_SUMPRICE")->AsFloat() + after);
    DS_2->Post();
  } else {
    DS_2->AppendRecord({Variant(service), Variant(serviceName), Variant(amount), Variant(before), Variant(discont),
                        Variant(after), Variant(text("GDSCODE"))});
  }
}

// The balance of every card purse and scheme the client's rows hold, in
// the order of the main ordering; a new total where the card, the purse or
// the scheme changes.
void TEXLAmountCardBalance::GatherCardTotals(int Client, size_t FirstRecord) {
  struct TRowKey {
    std::string GrafNum, Currency, Scheme, Owner;
    int IDCurrency, IDScheme, IDCard;
    double Date;
  };
  std::vector<TRowKey> rows;
  // Without an index the rows stand in the order they were added, which is what FirstRecord
  // counts. If 120 rows belong to earlier clients, moving by 120 from the first lands on this
  // client's first row.
  DS->SetIndexName("");
  DS->First();
  if (FirstRecord > 0) DS->MoveBy(int(FirstRecord));
  // A row without a date takes -1e9 and so sorts ahead of dated rows with the same card, purse and
  // scheme. Null dates need some number here for the comparison to work.
  for (; !DS->Eof(); DS->Next())
    rows.push_back({DS->FieldByName("GRAF_NUM")->AsString(), DS->FieldByName("CURRENCY")->AsString(),
                    DS->FieldByName("SCHEME")->AsString(), DS->FieldByName("OWNER")->AsString(),
                    DS->FieldByName("ID_CURRENCY")->AsInteger(), DS->FieldByName("ID_SCHEME")->AsInteger(),
                    DS->FieldByName("ID_CARD")->AsInteger(),
                    DS->FieldByName("DATEOF")->IsNull() ? -1e9 : DS->FieldByName("DATEOF")->AsFloat()});
  std::stable_sort(rows.begin(), rows.end(), [](const TRowKey& a, const TRowKey& b) {
    return std::tie(a.GrafNum, a.IDCurrency, a.IDScheme, a.Date) < std::tie(b.GrafNum, b.IDCurrency, b.IDScheme, b.Date);
  });
  // Turns the sign of the balances according to the MARK setting: with MARK 0, a P4 of 150 is
  // stored as -150, otherwise it stays 150. P8 to P10 are stored as they come.
  const double sign = PARAM_PACK->VariableByName("MARK").AsInteger() != 0 ? 1.0 : -1.0;
  std::vector<TCardTotal>& totals = DS_OneCardItog[Client];
  const TRowKey* started = nullptr;
  for (const TRowKey& row : rows) {
    // The sort has put equal combinations side by side, so comparing with the row that began the
    // current total is enough. Names, holder and card id are taken from that first row.
    if (started && row.GrafNum == started->GrafNum && row.Currency == started->Currency &&
        row.IDScheme == started->IDScheme)
      continue;
    started = &row;
    std::array<double, 12> p{};
    ReadCardBalance(Client, row.IDCard, row.IDCurrency, row.IDScheme, 0, p);
    TCardTotal& total = totals.emplace_back();
    total.GrafNum = row.GrafNum;
    total.IDCurrency = row.IDCurrency;
    total.Currency = row.Currency;
    total.Scheme = row.Scheme;
    total.IDScheme = row.IDScheme;
    total.Holder = row.Owner;
    for (int n = 1; n <= 7; ++n) total.P[size_t(n)] = p[size_t(n)] * sign;
    for (int n = 8; n <= 10; ++n) total.P[size_t(n)] = p[size_t(n)];
    // A second reading with online type 2 supplies index 11 from its P4. It reuses p, so the
    // values of the first reading have to be stored before it.
    ReadCardBalance(Client, row.IDCard, row.IDCurrency, row.IDScheme, 2, p);
    total.P[11] = p[4] * sign;
  }
}

// The services of purse 1 per client and card, and per client over all its
// cards: the servicings and returns of a positive service whose amount over
// the client, card, purse and service is not 0.
void TEXLAmountCardBalance::GatherPurseServiceTotals() {
  // The sums are added to what the two service tables already hold, so Prepare has to empty them
  // before each build. The index in force is put back at the end.
  const std::string ordering = GroupByHolder ? "Index_CashSRVWithHolder" : "Index_CashSRV";
  const std::string former = DS->IndexName();
  DS->SetIndexName(ordering);
  // The group of the aggregate: the first five fields of the ordering.
  auto group = [this] {
    return std::make_tuple(DS->FieldByName("ID_CLIENT")->AsInteger(),
                           GroupByHolder ? DS->FieldByName("OWNER")->AsString() : std::string(),
                           DS->FieldByName("GRAF_NUM")->AsString(), DS->FieldByName("ID_CURRENCY")->AsInteger(),
                           GroupByHolder ? std::string() : DS->FieldByName("ID_SERVICE")->AsString());
  };
  std::map<decltype(group()), double> amounts;
  // A full first pass is needed, because whether a row counts depends on the sum of its whole
  // group. With rows of 40 and -40 the sum is 0 and both are skipped in the second pass.
  for (DS->First(); !DS->Eof(); DS->Next()) amounts[group()] += DS->FieldByName("AMOUNT")->AsFloat();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const std::string service = DS->FieldByName("ID_SERVICE")->AsString();
    int id = 0;
    if (!TryStrToInt(service, id) || id <= 0 || DS->FieldByName("GroupOperation")->AsInteger() != 1 ||
        DS->FieldByName("ID_CURRENCY")->AsInteger() != 1 || amounts[group()] == 0)
      continue;
    const int client = DS->FieldByName("ID_CLIENT")->AsInteger();
    TServiceRecord add{service, DS->FieldByName("SERVICE")->AsString(), DS->FieldByName("AMOUNT")->AsFloat(),
                       DS->FieldByName("BEFORE_SUMPRICE")->AsFloat(), DS->FieldByName("DISCONT")->AsFloat(),
                       DS->FieldByName("AFTER_SUMPRICE")->AsFloat()};
    // Adds to the record with the same service name or appends a new one, so the records stand in
    // the order in which their services first appear.
    auto into = [&add](std::vector<TServiceRecord>& Records) {
      for (TServiceRecord& r : Records)
        if (r.Service == add.Service) {
          r.Amount += add.Amount;
          r.BeforeSumPrice += add.BeforeSumPrice;
          r.Discont += add.Discont;
          r.AfterSumPrice += add.AfterSumPrice;
          return;
        }
      Records.push_back(add);
    };
    // The purse in the key is a fixed 1, since other purses were skipped above. PurseServiceCell
    // looks up with the purse of the current record, so for any other purse it finds nothing.
    into(DS_CashSrv_Itog[{client, DS->FieldByName("GRAF_NUM")->AsString(), 1}]);
    into(cdsAllCardService[client]);
  }
  // A client's services were met card after card, so they need a sort of their own. The ids are
  // texts, which places "10" before "2".
  for (auto& [client, records] : cdsAllCardService)
    std::stable_sort(records.begin(), records.end(),
                     [](const TServiceRecord& a, const TServiceRecord& b) { return a.ID < b.ID; });
  auto moneyName = [](const std::vector<TServiceRecord>& Records, std::string& Name) {
    for (const TServiceRecord& r : Records)
      if (Name.empty() && r.ID == "1") Name = r.Service;
  };
  PurseServiceMoneyName.clear();
  ClientServiceMoneyName.clear();
  for (const auto& [key, records] : DS_CashSrv_Itog) moneyName(records, PurseServiceMoneyName);
  for (const auto& [client, records] : cdsAllCardService) moneyName(records, ClientServiceMoneyName);
  DS->SetIndexName(former);
}

// --- the build ----------------------------------------------------------------------------------------------------

void TEXLAmountCardBalance::ExlRepBeforeBuild() {
  // The addresses use the column letters of the full template, so the formats have to be set
  // before any column is deleted below.
  SetNumberFormat("M15", "", 1);
  SetNumberFormat("N15", "O15", 2);
  SetNumberFormat("P15", "Q15", 3);
  SetNumberFormat("S15", "", 3);
  SetNumberFormat("M18", "M32", 1);
  SetNumberFormat("P18", "Q32", 3);
  SetNumberFormat("S18", "S32", 3);
  SetNumberFormat("G35;K35", "", 1);
  SetNumberFormat("M35;O35", "", 3);
  SetNumberFormat("G36", "", 3);
  SetNumberFormat("G39:G41;K39:K41;M39:M41;O39", "", 3);
  // A holder block takes 5 template rows for each purse. The first has its figures in rows 45 to
  // 47, the second in 50 to 52.
  for (int n = 0; n < Entries; ++n) {
    const std::string r = RowText(44 + 1 + 5 * n), r2 = RowText(44 + 2 + 5 * n), r3 = RowText(44 + 3 + 5 * n);
    SetNumberFormat("G" + r + ":G" + r3 + ";K" + r + ";M" + r + ":M" + r3 + ";O" + r + ":O" + r2, "", 1);
    SetNumberFormat("K" + r2 + ":K" + r3, "", 3);
  }
  SetNumberFormat("M126", "M140", 1);
  SetNumberFormat("P126", "Q140", 3);
  SetNumberFormat("S126", "S140", 3);
  for (int n = 0; n < Entries; ++n) {
    const std::string r = RowText(142 + 1 + 5 * n), r2 = RowText(142 + 2 + 5 * n), r3 = RowText(142 + 3 + 5 * n);
    SetNumberFormat("G" + r + ":G" + r3 + ";K" + r + ";M" + r + ":M" + r3 + ";O" + r + ":O" + r2, "", 1);
    SetNumberFormat("K" + r2 + ":K" + r3, "", OnlyAmount ? 1 : 3);
  }
  // The client totals take 4 rows for each purse, and here the name row carries a figure as well:
  // the first block uses K223 and rows 224 and 225, the second K227 and rows 228 and 229.
  for (int n = 0; n < Entries; ++n) {
    const std::string b = RowText(223 + 4 * n), r = RowText(224 + 4 * n), r2 = RowText(225 + 4 * n);
    SetNumberFormat("G" + r + ":G" + r2 + ";K" + b + ";K" + r2 + ";M" + r + ":M" + r2 + ";O" + r + ":O" + r2, "", 1);
    SetNumberFormat("K" + r, "", 3);
  }
  SetNumberFormat("P288", "Q288", 3);
  SetNumberFormat("S288", "", 3);

  // Fits the service cells to the columns that remain, using the same options that decide on the
  // deletions below. The value rules read these positions, so they have to be set before the first
  // cell is written.
  CardBalanceCells().SetServicePositions(ShowPOSPrice, ShowPercentComp, OnlyAmount);

  // The main service's name.
  std::string first;
  {
    ospMainService->ExecProc();
    const int id = ospMainService->ParamByName("RESULT")->AsInteger();
    // The query is open only if CountItem has run; with no client read, the name stays empty.
    if (OraQuery1->Active())
      for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next())
        if (OraQuery1->FieldByName("ID")->AsInteger() == id) first = OraQuery1->FieldByName("NAME")->AsString();
  }
  SetDictField("FirstCurrency", first);

  if (PurseServiceTotals) GatherPurseServiceTotals();
  // GatherPurseServiceTotals works under an index of its own, so the ordering of the report is set
  // after it. The template groups need the rows in this order.
  DS->SetIndexName(BuildOrdering());
  DS->First();

  if (!ShowPOSAddress) ExlRep->Sheet().Range("H:H").SetColumnWidth(0);
  if (!OnlyAmount) {
    if (!ShowZeroDiscount && !HasDiscount) {
      SetRangeValues("N7", Variant(TranslateAplText(rrstrPrice)));
      SetRangeValues("P7", Variant(TranslateAplText(rrstrCost)));
      ExlRep->Sheet().Range("P1:Q1").EntireColumn().SetColumnWidth(0);
    }
    // Columns go from right to left, so the letters of those still to be deleted stay true. If O
    // went first, the column known as R would already be Q.
    if (!ShowVirtCoupons) DeleteColumn("T");
    if (!ShowPercentComp) DeleteColumn("R");
    if (!ShowPOSPrice) DeleteColumn("O");
  }
  if (GroupByHolder) SetRangeValues("G11", Variant(std::string()));
  // Starting at 289 leaves out rows 287 and 288, the part for the services. DoAfterBuild fills
  // that part under the opposite condition, so the two tests have to change together.
  if (!ServiceSummary || DS_2->IsEmpty()) {
    if (TEXLReportBand* summary = GetBandByType(xlrbtSummary, 1)) summary->SetRange("A289:T304");
  }
  if (UseHolderHistory) {
    SetRangeValues("J12", Variant(std::string()));
    SetRangeValues("G11", Variant(std::string()));
  }
  if (PurseServiceTotals) SetRangeValues("K142", Variant(std::string()));
  if (ShowSigners) {
    TOraStoredProc* info = stprocEmitentInfo;
    info->Close();
    info->Open();
    // Without a row from the procedure the post is empty and the name becomes the spaces of
    // SignerName.
    const bool any = !info->IsEmpty();
    SetDictField("frm_dir_post", any ? Text(info, "mgr_jobtitle") : std::string());
    SetDictField("frm_dir_name", SignerName(any ? Text(info, "manager") : std::string()));
    info->Close();
  }

  // Hidden rows, page breaks and money cells are noted by their place in the finished sheet, so
  // those of an earlier build would fall on the wrong rows.
  FHiddenRows.assign(MarkedRows, false);
  FPageBreakRows.clear();
  for (auto* cells : {&FHolderMoneyCells, &FClientMoneyCells, &FAllCardsMoneyCells, &FPurseServiceMoneyCells,
                      &FClientServiceMoneyCells})
    cells->clear();
}

// Runs for a cell before it is written. A band without an entry in the table keeps the values of
// the template.
void TEXLAmountCardBalance::ExlRepSetCellValue(TEXLReportBand* Band, int TemplateRow, int Row, int Col,
                                               Variant& Value) {
  auto rules = FValueRules.find(Band);
  if (rules == FValueRules.end()) return;
  for (const TValueRule& rule : rules->second) rule(TemplateRow, Row, Col, Value);
}

void TEXLAmountCardBalance::MarkHidden(int Row) {
  if (Row < 1) return;
  // Grows to twice the row asked for, so row 5000 makes room for 10000 entries and a long report
  // does not resize for each new row.
  if (Row >= int(FHiddenRows.size())) FHiddenRows.resize(size_t(Row) * 2, false);
  FHiddenRows[size_t(Row)] = true;
}

void TEXLAmountCardBalance::IdleCardCell(int, int, int Col, Variant& Value) {
  // A card without transactions shows no transaction figures, to the last column.
  if (DS->FieldByName("DATEOF")->IsNull() && Col >= ColF) Value = std::string();
}

// Field runs from 1 to 4 and picks from values, whose first element only fills index 0. The amount
// of a service other than "1" gets format kind 1; the money fields, and the amount of service "1",
// get kind 3. The number is made into text because several services share the last row.
std::string TEXLAmountCardBalance::OverflowNumber(int Field, const TServiceRecord& Record) const {
  const double values[] = {0, Record.Amount, Record.BeforeSumPrice, Record.Discont, Record.AfterSumPrice};
  const uint8_t kind = Field == 1 && Record.ID != "1" ? 1 : 3;
  return FormatFloat(GetDisplayFormat(kind), values[Field]);
}

// Fills the purse's service rows from DS_CashSrv_Itog by client, card and purse of the current
// record. A purse without services uses an empty list, so its service cells come back blank and
// their rows are marked.
void TEXLAmountCardBalance::PurseServiceCell(int TemplateRow, int Row, int Col, Variant& Value) {
  static const std::vector<TServiceRecord> none;
  const auto found = DS_CashSrv_Itog.find({DS->FieldByName("ID_CLIENT")->AsInteger(),
                                           DS->FieldByName("GRAF_NUM")->AsString(),
                                           DS->FieldByName("ID_CURRENCY")->AsInteger()});
  // Row 17 opens the block above the service rows. With no services it is cleared and hidden as
  // well, so the block leaves no heading behind.
  if (TemplateRow == 17 && Col == ColE && found == DS_CashSrv_Itog.end()) {
    Value = std::string();
    MarkHidden(Row);
    return;
  }
  const TCellFill cell = FillServiceCell(found == DS_CashSrv_Itog.end() ? none : found->second,
                                         CardBalanceCells().PurseServiceCells, OnlyAmount,
                                         [this](int f, const TServiceRecord& r) { return OverflowNumber(f, r); },
                                         TemplateRow, Col, Value);
  // The address is kept because the neighbouring amount can be formatted only once the cell is on
  // the sheet; ExlRepFormatCell looks it up there.
  if (cell.Name && !PurseServiceMoneyName.empty() && SameText(TextOf(Value), PurseServiceMoneyName))
    FPurseServiceMoneyCells.insert(GetCellAddress(Row, Col));
  if (cell.Blank) MarkHidden(Row);
}

// Does the same for all cards of the client, whose services are found by the client alone.
void TEXLAmountCardBalance::ClientServiceCell(int TemplateRow, int Row, int Col, Variant& Value) {
  static const std::vector<TServiceRecord> none;
  const auto found = cdsAllCardService.find(DS->FieldByName("ID_CLIENT")->AsInteger());
  const TCellFill cell = FillServiceCell(found == cdsAllCardService.end() ? none : found->second,
                                         CardBalanceCells().ClientServiceCells, OnlyAmount,
                                         [this](int f, const TServiceRecord& r) { return OverflowNumber(f, r); },
                                         TemplateRow, Col, Value);
  if (cell.Name && !ClientServiceMoneyName.empty() && SameText(TextOf(Value), ClientServiceMoneyName))
    FClientServiceMoneyCells.insert(GetCellAddress(Row, Col));
  if (cell.Blank) MarkHidden(Row);
}

// Shows the stored totals of the current card and purse. Scheme 1 belongs to the cells of
// PurseTotalCells1 and rows 38 to 41, scheme 0 to those of PurseTotalCells0 and rows 35 and 36. A
// scheme without a total has its rows emptied and hidden.
void TEXLAmountCardBalance::PurseTotalCell(int TemplateRow, int Row, int Col, Variant& Value) {
  const TCardBalanceCellParams& cells = CardBalanceCells();
  const int client = DS->FieldByName("ID_CLIENT")->AsInteger();
  const std::string card = DS->FieldByName("GRAF_NUM")->AsString();
  const int currency = DS->FieldByName("ID_CURRENCY")->AsInteger();
  auto find = [&](int Scheme) -> const TCardTotal* {
    auto totals = DS_OneCardItog.find(client);
    if (totals == DS_OneCardItog.end()) return nullptr;
    for (const TCardTotal& t : totals->second)
      if (t.GrafNum == card && t.IDScheme == Scheme && t.IDCurrency == currency) return &t;
    return nullptr;
  };
  // Each cell of the row is emptied, but the row is marked once, from column A, in time for the
  // hide rule.
  auto blank = [&] {
    Value = std::string();
    if (Col == ColA) MarkHidden(Row);
  };
  if (const TCardTotal* money = find(1)) {
    // The array tells which value stands in cell j; 0 leaves the cell as the template has it. The
    // positions of the cells do not change with OnlyAmount, only the values they take.
    const std::array<int, 12> shown = OnlyAmount ? AmountValues() : AllValues();
    for (int j = 1; j <= 11; ++j)
      if (shown[size_t(j)] != 0 && cells.PurseTotalCells1.Cells[0][size_t(j)].Matches(Col, TemplateRow))
        Value = money->P[size_t(shown[size_t(j)])];
  } else if (TemplateRow >= 38 && TemplateRow <= 41) {
    blank();
  }
  if (const TCardTotal* goods = find(0)) {
    // The quantity purse's closing balance stands by its label, in G35.
    for (int j : {4, 5, 6, 9, 11}) {
      if (OnlyAmount && j != 4 && j != 9) continue;
      if (cells.PurseTotalCells0[size_t(j)].Matches(Col, TemplateRow)) Value = goods->P[size_t(j)];
    }
  } else if (TemplateRow == 35 || TemplateRow == 36) {
    blank();
  }
}

// Picks the holder's records out of the client's list on each cell. They keep the order by purse
// in which CountItem stored them, and the block fills its entries in that order.
void TEXLAmountCardBalance::HolderBlockCell(int TemplateRow, int Row, int Col, Variant& Value) {
  std::vector<TBlockRecord> records;
  if (auto found = DS_HolderItog.find(DS->FieldByName("ID_CLIENT")->AsInteger()); found != DS_HolderItog.end()) {
    const std::string holder = DS->FieldByName("OWNER")->AsString();
    for (const auto& [owner, record] : found->second)
      if (owner == holder) records.push_back(record);
  }
  const TCellFill cell = FillBlockCell(records, CardBalanceCells().HolderBlockCells,
                                       OnlyAmount ? AmountValues() : AllValues(), TemplateRow, Col, Value);
  if (cell.Name && !HoldMoneyName.empty() && SameText(TextOf(Value), HoldMoneyName))
    FHolderMoneyCells.insert(GetCellAddress(Row, Col));
  if (cell.Blank && Col == ColA) MarkHidden(Row);
}

// The records are the sums over all cards that CountItem made per purse. Rows of entries left
// without a record are marked and hidden.
void TEXLAmountCardBalance::AllCardsBlockCell(int TemplateRow, int Row, int Col, Variant& Value) {
  static const std::vector<TBlockRecord> none;
  const auto found = DS_AllCardItog.find(DS->FieldByName("ID_CLIENT")->AsInteger());
  const TCellFill cell = FillBlockCell(found == DS_AllCardItog.end() ? none : found->second,
                                       CardBalanceCells().AllCardsBlockCells, OnlyAmount ? AmountValues() : AllValues(),
                                       TemplateRow, Col, Value);
  if (cell.Name && !AllCardsMoneyName.empty() && SameText(TextOf(Value), AllCardsMoneyName))
    FAllCardsMoneyCells.insert(GetCellAddress(Row, Col));
  if (cell.Blank && Col == ColA) MarkHidden(Row);
}

// This block shows the full set of values also when OnlyAmount is set, unlike the holder and
// all-cards blocks.
void TEXLAmountCardBalance::ClientTotalsBlockCell(int TemplateRow, int Row, int Col, Variant& Value) {
  static const std::vector<TBlockRecord> none;
  const auto found = DS_ClientItog.find(DS->FieldByName("ID_CLIENT")->AsInteger());
  const TCellFill cell = FillBlockCell(found == DS_ClientItog.end() ? none : found->second,
                                       CardBalanceCells().ClientTotalsBlockCells, AllValues(), TemplateRow, Col, Value);
  if (cell.Name && !ClientMoneyName.empty() && SameText(TextOf(Value), ClientMoneyName))
    FClientMoneyCells.insert(GetCellAddress(Row, Col));
  if (cell.Blank && Col == ColA) MarkHidden(Row);
}

// Kind 1 is the amount format, 2 the currency format, and any other value the cost format. Callers
// step back up to two rows from their own, so a row or column below 1 is simply ignored.
void TEXLAmountCardBalance::FormatCell(TWorksheet& Sheet, int Row, int Col, int Kind) {
  if (Row < 1 || Col < 1) return;
  Sheet.Cells(Row, Col).SetNumberFormat(Kind == 1 ? GetAmountFormat() : Kind == 2 ? GetCurrencyFormat() : GetCostFormat());
}

// Runs the band's format rules, then corrects the number formats that depend on the data. The
// template can hold just one format per cell, while purse 1 needs the cost format and the other
// purses the amount format.
void TEXLAmountCardBalance::ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                             int Row, int TemplateRow) {
  if (!Band) return;
  if (auto rules = FFormatRules.find(Band); rules != FFormatRules.end())
    for (const TFormatRule& rule : rules->second) rule(TemplateRow, Row, Col, Sheet, Value);

  const std::string name = Band->DisplayName();
  const std::string text = TextOf(Value);
  if (Band->BandType() == xlrbtMasterData && Col == ColA && ShowTransactions && !text.empty())
    FormatCell(Sheet, Row, ColM, text == "1" ? 3 : 1);
  if (name == PurseFooter && Col == ColA && ShowTransactions && !text.empty()) {
    // The cell in column A with the purse id stands in the last of three rows, so the formats go
    // to this row and the two above. For text "1" in sheet row 50, G and K get kind 3 in rows 48
    // to 50.
    const int r = Row;
    if (text != "1") {
      for (int i = r - 2; i <= r; ++i) FormatCell(Sheet, i, ColG, 1);
      FormatCell(Sheet, r - 2, ColK, 1);
      if (OnlyAmount) {
        FormatCell(Sheet, r - 1, ColK, 1);
        FormatCell(Sheet, r, ColK, 1);
      } else {
        FormatCell(Sheet, r - 1, ColK, 3);
        FormatCell(Sheet, r, ColK, 3);
        for (int i = r - 2; i <= r; ++i) FormatCell(Sheet, i, ColM, 1);
        FormatCell(Sheet, r - 2, ColO, 1);
        FormatCell(Sheet, r - 1, ColO, 1);
      }
    } else {
      for (int i = r - 2; i <= r; ++i) {
        FormatCell(Sheet, i, ColG, 3);
        FormatCell(Sheet, i, ColK, 3);
      }
      if (!OnlyAmount) {
        for (int i = r - 2; i <= r; ++i) FormatCell(Sheet, i, ColM, 3);
        FormatCell(Sheet, r - 2, ColO, 3);
        FormatCell(Sheet, r - 1, ColO, 3);
      }
    }
  }
  const std::string address = GetCellAddress(Row, Col);
  const int r = Row, c = Col;
  // Offsets count from the cell with the purse name: for a name in F, 5, 7 and 9 columns on are K,
  // M and O. The sets were filled by the value rules, so the name cell has to be written before it
  // is formatted.
  if (GroupByHolder && FHolderMoneyCells.count(address)) {
    for (int i = r + 1; i <= r + 3; ++i) {
      FormatCell(Sheet, i, ColG, 3);
      FormatCell(Sheet, i, c + 7, 3);
    }
    FormatCell(Sheet, r + 1, c + 5, 3);
    if (!OnlyAmount) FormatCell(Sheet, r + 1, c + 9, 3);
  }
  if (ClientTotals && FClientMoneyCells.count(address)) {
    // The pairs are row and column offsets. This block is one row shorter than the others and has
    // a figure in the name row, five columns on, hence a list in place of a loop.
    for (auto [dr, dc] : {std::pair{1, 1}, {2, 1}, {0, 5}, {2, 5}, {1, 7}, {2, 7}}) FormatCell(Sheet, r + dr, c + dc, 3);
    if (!OnlyAmount) FormatCell(Sheet, r + 1, c + 9, 3);
  }
  if (FAllCardsMoneyCells.count(address)) {
    for (int i = r + 1; i <= r + 3; ++i)
      for (int dc : {1, 5, 7}) FormatCell(Sheet, i, c + dc, 3);
    if (!OnlyAmount) FormatCell(Sheet, r + 1, c + 9, 3);
  }
  // In the service rows the amount stands directly to the right of the name.
  if (PurseServiceTotals && (FPurseServiceMoneyCells.count(address) || FClientServiceMoneyCells.count(address)))
    FormatCell(Sheet, r, c + 1, 3);
}

// Finishes the written sheet. Hiding and page breaks use noted sheet rows, so they come before the
// signer rows are deleted and the summary is written.
void TEXLAmountCardBalance::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseAmountRep::DoAfterBuild(Sender, Sheet, Row, Col);
  // Rows marked by cells written after their first column.
  for (size_t r = 1; r < FHiddenRows.size(); ++r)
    if (FHiddenRows[r]) HideRow(Sheet, int(r));
  // The last noted row is left out, so no break follows the last client: rows 40, 90 and 130 give
  // breaks at 40 and 90.
  for (size_t i = 0; i + 1 < FPageBreakRows.size(); ++i)
    Sheet.HPageBreaks().Add(Sheet.Range("A" + RowText(FPageBreakRows[i])));
  // Column A holds the ids that steer the formats and the hiding, so it can be emptied only now
  // that both are done.
  Sheet.Range("A:A").ClearContents();
  TEXLReportBand* summary = GetBandByType(xlrbtSummary, 1);
  if (!ShowSigners && summary) {
    // Template rows 301 to 304 lie below the service row 288, so their removal does not move the
    // row that the summary is written to next.
    const int first = GetRowInReport(301, summary), last = GetRowInReport(304, summary);
    if (first > 0 && last >= first) Sheet.Range(RowText(first) + ":" + RowText(last)).EntireRow().Delete();
  }
  if (ServiceSummary && !DS_2->IsEmpty() && summary) {
    const int out = GetRowInReport(SummaryServiceRow, summary);
    if (out > 0) {
      // The last of the summary columns after the deletions. The full sheet ends it at S; with
      // either O or R gone it is R, and with both gone Q. Column T lies further right and does not
      // matter.
      const std::string last = OnlyAmount                          ? "M"
                               : ShowPOSPrice && ShowPercentComp ? "S"
                               : ShowPOSPrice || ShowPercentComp ? "R"
                                                                 : "Q";
      DS_2->First();
      OutTotalDataSet(DS_2, "L" + RowText(out) + ":" + last + RowText(out), false);
    }
  }
  if (!UseHolderHistory) Sheet.Range("I:I").SetColumnWidth(0);
}
