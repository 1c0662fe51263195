/*
 * Lists the purses of clients' cards with their turnover in a period and closes each client with
 * one footer row per service. ProcessItemData copies the cursor of one client into DS and adds the
 * same figures to that client's block in FClientTotals; the report then takes data rows from DS
 * and footer totals from the blocks. BeforeFillFields must have loaded FServices first, because
 * the position of a service there is both its index in a block and its footer row. The footer
 * cells find their client by counting calls, so blocks and client groups have to come in the same
 * order.
 */
#include "uPurseTurnoverOfClient.h"

#include "Excel.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"
#include "uEXLOperation.h"

using namespace AmountCardReport;

namespace {

constexpr int FirstServiceRow = 13, ColH = 8, ColO = 15, ColS = 19;
// Each name is both a column of the cursor and a field of DS, so one loop declares the fields and
// another copies the figures. A name added here must exist in the cursor as well.
const char* const Figures[] = {"amount_in_purse", "amount_on_begin", "amount_on_end", "amount_written_on",
                               "amount_written_off", "amount_selling", "amount_compensation",
                               "not_realized_posponed", "not_realized_OS"};

}  // namespace

TEXLPurseTurnoverOfClient::TEXLPurseTurnoverOfClient(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospClientBalance = new TOraStoredProc(this);
  ospClientBalance->SetName("ospClientBalance");
  ospClientBalance->SetStoredProcName("OWNER.BALANCEPACK.BALANCE_OF_CLIENT");
  stprocPurseTurnoverOfClient = new TOraStoredProc(this);
  stprocPurseTurnoverOfClient->SetName("stprocPurseTurnoverOfClient");
  stprocPurseTurnoverOfClient->SetStoredProcName("OWNER.CARD_BALANCE_PACK.PURSE_TURNOVER_OF_CLIENT");
  oquServices = new TOraQuery(this);
  oquServices->SetName("oquServices");
  oquServices->SetSQLText("SELECT ID, NAME FROM &shema.V_SERVICE ORDER BY ID");
  AddField(this, oquServices, "ID", ftFloat);
  AddField(this, oquServices, "NAME", ftString, 40);

  AddField(this, DS, "client_id", ftFloat);
  AddField(this, DS, "client_name", ftString, 512);
  AddField(this, DS, "card_gr_number", ftString, 20);  // the card number, as text
  AddField(this, DS, "card_holder", ftString, 512);
  AddField(this, DS, "currency_id", ftFloat);
  AddField(this, DS, "currency_name", ftString, 512);
  AddField(this, DS, "scheme", ftString, 24);
  for (const char* name : Figures) AddField(this, DS, name, ftFloat);
  AddField(this, DS, "expense", ftFloat);
  AddField(this, DS, "day_limit", ftString, 20);
  AddField(this, DS, "type_limit", ftString, 20);
  AddField(this, DS, "card_count", ftInteger);
  AddField(this, DS, "REST", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:R7");
  // The client footer's last row, 13, is where the service rows go in: exlrptMainBeforeBuild
  // inserts them there and stretches this range to match.
  AddGroup(exlrptMain, 1, "A8:R9", "client_id", "A12:R13");
  AddGroup(exlrptMain, 2, "A10:R10", "card_gr_number");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:S11");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:R23");
}

void TEXLPurseTurnoverOfClient::DataModuleCreate() {
  TEXLBaseAmountRep::DataModuleCreate();
  FFooterCells = 0;
}

void TEXLPurseTurnoverOfClient::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("PurseTurnoverOfClient");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int t, int, int c, Variant& v) {
    exlrptMainSetCellValue(b, t, c, v);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
  // Column S only carries the currency ID that exlrptMainFormatCell reads, so it can be emptied
  // only once the sheet is built.
  exlrptMain->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "S"); };
}

void TEXLPurseTurnoverOfClient::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 9, 12});
}

void TEXLPurseTurnoverOfClient::Prepare() {
  SummarySet.set(13);
  TEXLBaseAmountRep::Prepare();
}

void TEXLPurseTurnoverOfClient::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  TOraStoredProc* p = stprocPurseTurnoverOfClient;
  p->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  p->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  p->ParamByName("P_WHO")->SetAsFloat(Who);
  p->ParamByName("P_CLIENT_ID")->SetAsFloat(Item->GetID());
  p->ParamByName("P_CONSIDER_HISTORY")->SetAsFloat(ConsiderHistory ? 1 : 0);
}

// Loads the services in ID order into the fixed table behind the footer rows. The loop stops at 99
// entries; a service beyond that gets no footer row, and unused entries keep ID 0 and an empty
// name.
void TEXLPurseTurnoverOfClient::BeforeFillFields() {
  TEXLBaseAmountRep::BeforeFillFields();
  oquServices->Open();
  int entry = 0;
  for (oquServices->First(); !oquServices->Eof() && entry < ServiceRows; oquServices->Next(), ++entry) {
    FServices[static_cast<size_t>(entry)].ID = oquServices->FieldByName("ID")->AsInteger();
    FServices[static_cast<size_t>(entry)].Name = oquServices->FieldByName("NAME")->AsString();
  }
  oquServices->Close();
}

// Linear search that turns a service ID into its index in FServices, which is also its index in a
// client's totals block.
int TEXLPurseTurnoverOfClient::ServiceEntry(int ServiceID) const {
  for (int i = 0; i < ServiceRows; ++i)
    if (FServices[static_cast<size_t>(i)].ID == ServiceID) return i;
  return -1;
}

void TEXLPurseTurnoverOfClient::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = stprocPurseTurnoverOfClient;
  cursor->First();
  // A client without rows forms no group in DS and so prints no footer. Giving it no block either
  // keeps the block index equal to the number of client footers already written.
  if (!cursor->Eof()) FClientTotals.emplace_back(ServiceRows);
  std::string previousCard;
  int cards = 0;
  double rest = 0;
  for (; !cursor->Eof(); cursor->Next()) {
    // Locate fails only until the client's first row is posted, so the balance procedure runs once
    // per client, for service 1. The result stays in rest and is repeated on the client's other
    // rows; with the option off it remains 0.
    if (ShowFirstServiceRest && !DS->Locate("client_id", Variant(Item->GetID()))) {
      ospClientBalance->PrepareSQL();
      ospClientBalance->ParamByName("P_CLIENT_ID")->SetAsFloat(Item->GetID());
      ospClientBalance->ParamByName("P_WHO")->SetAsFloat(Who);
      ospClientBalance->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
      ospClientBalance->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
      ospClientBalance->ParamByName("P_SERVICE_ID")->SetAsFloat(1);
      ospClientBalance->ParamByName("P_BALANCE_TYPE")->SetAsFloat(1);
      ospClientBalance->ParamByName("P_ONLY_ACCOUNT")->SetAsFloat(0);
      ospClientBalance->ParamByName("P_IS_PROCESSING")->SetAsFloat(0);
      ospClientBalance->ExecProc();
      rest = ospClientBalance->ParamByName("P_AMOUNT_ON_END")->AsFloat();
    }
    const std::string card = Text(cursor, "card_graph_number");
    // Counts changes of the card number, so the rows of a card must be adjacent. Cards A, A, B get
    // the counts 1, 1, 2, which leaves the client's total on its last row.
    if (card != previousCard) {
      ++cards;
      previousCard = card;
    }
    const int currency = static_cast<int>(Num(cursor, "currency_id"));
    // Compensation counts as expense only for currency 1: with 100 sold and 20 compensated, the
    // expense is 120 there and 100 for another currency.
    const double expense = Num(cursor, "amount_selling") + (currency == 1 ? Num(cursor, "amount_compensation") : 0);
    DS->Append();
    DS->FieldByName("client_id")->SetAsFloat(Item->GetID());
    DS->FieldByName("client_name")->SetAsString(Item->GetCaption());
    DS->FieldByName("card_gr_number")->SetAsString(card);
    DS->FieldByName("card_holder")->SetAsString(Text(cursor, "card_holder"));
    DS->FieldByName("currency_id")->SetAsFloat(currency);
    DS->FieldByName("currency_name")->SetAsString(Text(cursor, "currency_name"));
    DS->FieldByName("scheme")->SetAsString(Text(cursor, "scheme"));
    for (const char* name : Figures) DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
    DS->FieldByName("expense")->SetAsFloat(expense);
    DS->FieldByName("day_limit")->SetAsString(DayLimitText(cursor));
    DS->FieldByName("type_limit")->SetAsString(Text(cursor, "TYPE_LIMIT"));
    DS->FieldByName("card_count")->SetAsInteger(cards);
    DS->FieldByName("REST")->SetAsFloat(rest);
    DS->Post();
    const int entry = ServiceEntry(currency);
    // The row itself is already posted to DS; only its share in the footer totals is left out when
    // the service has no entry.
    if (entry < 0) continue;
    auto& sums = FClientTotals.back()[static_cast<size_t>(entry)];
    // The order here is the order of footer columns H to O, not that of Figures: index 0 goes to
    // H, the expense at index 4 to L, index 7 to O.
    const double values[Totals] = {Num(cursor, "amount_in_purse"),    Num(cursor, "amount_on_begin"),
                                   Num(cursor, "amount_written_on"),  Num(cursor, "amount_written_off"),
                                   expense,                           Num(cursor, "amount_on_end"),
                                   Num(cursor, "not_realized_posponed"), Num(cursor, "not_realized_OS")};
    // All eight sums become set together on the first row, even if they are 0. An unset sum
    // therefore means a service without rows, which the footer tells apart from a total of zero.
    for (size_t i = 0; i < Totals; ++i) sums[i] = sums[i].value_or(0.0) + values[i];
  }
}

void TEXLPurseTurnoverOfClient::exlrptMainBeforeBuild(TEXLReport*) {
  TWorksheet& sheet = exlrptMain->TemplateSheet();
  sheet.Range("O9").SetNumberFormat(GetCostFormat());
  // Each insert pushes the old row 13 one further down, so the entries fill rows 13 to 111 in
  // order and the old row 13 ends up at 112.
  for (int i = 0; i < ServiceRows; ++i) {
    const int row = FirstServiceRow + i;
    sheet.Range(IntToStr(row) + ":" + IntToStr(row)).Insert();
    const TServiceEntry& entry = FServices[static_cast<size_t>(i)];
    sheet.SetValue(row, 6, TXLValue(entry.Name));
    sheet.SetValue(row, ColS, TXLValue(static_cast<double>(entry.ID)));
  }
  TEXLReportBand* summary = exlrptMain->Bands().ByType(xlrbtSummary);
  // The bands keep their ranges as text and have to follow the inserted rows: the summary moves
  // from rows 14 to 23 to rows 113 to 122, while the client footer keeps its first row and grows
  // to 12 to 112.
  summary->SetRange(ShiftRangeLastRow(ShiftRangeFirstRow(summary->Range(), ServiceRows), ServiceRows));
  TEXLReportBand* footer = exlrptMain->Bands().Find("GroupFooter1 - GH1");
  footer->SetRange(ShiftRangeLastRow(footer->Range(), ServiceRows));
  if (!ShowFirstServiceRest) {
    sheet.Range("N9").ClearContents();
    sheet.Range("O9").ClearContents();
  }
}

void TEXLPurseTurnoverOfClient::exlrptMainSetCellValue(TEXLReportBand* Band, int TemplateRow, int Col,
                                                       Variant& Value) {
  if (!Band || Band->BandType() != xlrbtGroupFooter || Col < ColH || Col > ColO || TemplateRow < FirstServiceRow ||
      TemplateRow >= FirstServiceRow + ServiceRows)
    return;
  // A client's footer has 99 times 8, that is 792 such cells, so calls 0 to 791 belong to client 0
  // and call 792 opens client 1. This holds only while each cell is asked for exactly once, and
  // the count must go up before any return below.
  const size_t client = static_cast<size_t>(FFooterCells / (ServiceRows * Totals));
  ++FFooterCells;
  Value = Variant::Null();
  if (client >= FClientTotals.size()) return;
  // Template row 14 and column I, for example, give entry 1 and total 1. An unset sum leaves the
  // Null assigned above, and exlrptMainFormatCell relies on that empty value.
  const auto& sum = FClientTotals[client][static_cast<size_t>(TemplateRow - FirstServiceRow)][static_cast<size_t>(Col - ColH)];
  if (sum) Value = Variant(*sum);
}

void TEXLPurseTurnoverOfClient::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                     int Col, int Row, int TemplateRow) {
  if (!Band) return;
  const bool footer = Band->BandType() == xlrbtGroupFooter;
  // Looking at column H alone is enough, since the eight sums of a service are set together.
  // Height 0 hides the row but keeps it in place, so the row arithmetic stays valid.
  if (footer && Col == ColH && TemplateRow >= FirstServiceRow && TemplateRow < FirstServiceRow + ServiceRows &&
      VarToStr(Value).empty())
    Sheet.Range("A" + IntToStr(Row) + ":S" + IntToStr(Row)).SetRowHeight(0);
  if (Col == ColS && (footer || Band->BandType() == xlrbtMasterData)) FormatByCurrency(*this, Sheet, Row, "H", "P", Value);
}
