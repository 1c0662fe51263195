/*
 * Fills report sheets with rows that stored procedures return for one card at a time. A
 * constructor adds the report's own fields to DS, creates the procedure and lays out the sheet
 * bands; AfterCreate then binds the template sheet. For a card item, CountItem binds the
 * parameters, opens the cursor and appends its rows to DS. AppendRecord takes values by position,
 * so its list and the AddField calls must be changed together. In three of the reports a helper
 * column carries the value that steers number formats and is wiped in DoAfterBuild.
 */
#include "uEXLCardsPurses.h"

namespace {

// A report component with the title, a header per card, the detail row,
// an optional footer and the summary.
TEXLReport* NewCardReport(TEXLBaseCardReportDM* Module, const std::string& Title, const std::string& Header,
                          const std::string& Detail, const std::string& Footer, const std::string& Summary,
                          const std::string& CardField) {
  auto* report = new TEXLReport(Module);
  report->SetName("exlrptMain");
  report->Bands().Add(xlrbtTitle, Title);
  TEXLReportBand& card = report->Bands().Add(xlrbtGroupHeader, Header, 1);
  // CardField must be the name the field has in DS when the report is built, which is why the
  // purse report passes card_gr_number after renaming GRAFNUM.
  card.KeyField = CardField;
  // An empty Footer leaves the card group without a footer band.
  if (!Footer.empty()) card.SetFooter(&report->Bands().Add(xlrbtGroupFooter, Footer, 1));
  report->Bands().Add(xlrbtMasterData, Detail);
  report->Bands().Add(xlrbtSummary, Summary);
  return report;
}

}  // namespace

// --- Purses with spending and top-ups --------------------------------------------------------------

TdmCardsPurses::TdmCardsPurses(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The two base fields are renamed before the report's own are added, so they stay ahead of them
  // and match the first two values of AppendRecord in CountItem.
  DS->FieldByName("GRAFNUM")->SetFieldName("card_gr_number");
  DS->FieldByName("OWNER")->SetFieldName("card_holder");
  AddField(DS, "currency_id", ftFloat);
  AddField(DS, "currency_name", ftString, 512);
  AddField(DS, "scheme", ftString, 24);
  for (const char* name : {"amount_in_purse", "amount_on_begin", "amount_on_end", "amount_written_on",
                           "amount_written_off", "amount_selling", "amount_compensation", "not_realized_posponed",
                           "expense"})
    AddField(DS, name, ftFloat);
  // Text, not a number, so that CountItem can leave the cell blank for a zero limit.
  AddField(DS, "day_limit", ftString, 40);
  AddField(DS, "type_limit", ftString, 40);
  ospCardsPurses = NewCardProc("ospCardsPurses", "CARD_BALANCE_PACK.PURSE_TURNOVER_OF_CARD");
  exlrptMain = NewCardReport(this, "A1:Q7", "A8:Q9", "A10:Q10", "A12:Q12", "A13:Q23", "card_gr_number");
  EXLReport = exlrptMain;
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Acts once per detail row, at column 14 (N), and hands that cell's value to
    // FormatCostOrAmount for columns D to L (4 to 12).
    if (b->BandType() != xlrbtMasterData || c != 14) return;
    for (int col = 4; col <= 12; ++col) FormatCostOrAmount(s, r, col, v);
  };
}

void TdmCardsPurses::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardsPurses");
}

void TdmCardsPurses::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  // The sum extends what the base call left in ResGroups, so the base has to run first; assigning
  // {3, 12} alone would drop those groups.
  SetResGroups(ResGroups + TCaptionGroups{3, 12});
}

void TdmCardsPurses::Prepare() {
  // Set before the base Prepare so that the flag is in place when it runs; the other members of
  // SummarySet keep their state.
  SummarySet.set(13);
  TEXLBaseCardReportDM::Prepare();
}

void TdmCardsPurses::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAPH_NUM");
  p->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  p->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    const double selling = p->FieldByName("amount_selling")->AsFloat();
    // Compensation counts as spending just for currency 1. With selling 100 and compensation 20
    // the expense is 120 for currency 1 and 100 for any other.
    const double expense =
        p->FieldByName("currency_id")->AsInteger() == 1 ? selling + p->FieldByName("amount_compensation")->AsFloat()
                                                         : selling;
    // A limit of 0 is shown as an empty cell; another value keeps the text the cursor gives.
    const Variant limit = p->FieldByName("day_limit")->AsFloat() == 0 ? Variant(std::string())
                                                                       : Variant(p->FieldByName("day_limit")->AsString());
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("currency_id"),
                      value("currency_name"), value("scheme"), value("amount_in_purse"), value("amount_on_begin"),
                      value("amount_on_end"), value("amount_written_on"), value("amount_written_off"),
                      value("amount_selling"), value("amount_compensation"), value("not_realized_posponed"),
                      Variant(expense), limit, value("TYPE_LIMIT")});
  }
}

void TdmCardsPurses::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // N holds the value the format handler reads, so it is cleared after the build, when the rows
  // have been formatted.
  Sheet.Range("N:N").Clear();
}

// --- Unrealised purse balances ---------------------------------------------------------------------

TdmEXLNoRealizeCardRest::TdmEXLNoRealizeCardRest(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddField(DS, "service_id", ftFloat);
  AddField(DS, "service_unit", ftString, 10);
  AddField(DS, "service_name", ftString, 40);
  for (const char* name : {"amount_on_begin", "amount_written_on", "amount_selling"}) AddField(DS, name, ftFloat);
  AddField(DS, "client_name", ftString, 255);
  ospGetNoRealizeCardRest = NewCardProc("ospGetNoRealizeCardRest", "CARD_BALANCE_PACK.GET_NO_REALIZE_CARD_REST");
  exlrptMain = NewCardReport(this, "A1:I7", "A9:I9", "A11:J11", "A12:I12", "A13:I21", "GrafNum");
  EXLReport = exlrptMain;
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (b->BandType() != xlrbtMasterData || c != 10) return;
    for (int col = 6; col <= 9; ++col) FormatCostOrAmount(s, r, col, v);
  };
}

void TdmEXLNoRealizeCardRest::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("NoRealizeCardRest");
}

void TdmEXLNoRealizeCardRest::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 12});
}

void TdmEXLNoRealizeCardRest::Prepare() {
  // Clears the whole set before the base Prepare, which therefore starts without any summary flag.
  SummarySet.reset();
  TEXLBaseCardReportDM::Prepare();
}

void TdmEXLNoRealizeCardRest::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAPH_NUM");
  p->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  p->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    // Keeps a purse when less was sold than it held at the start. With 50 at the start, 30 sold is
    // listed and 50 or 60 sold is skipped; the amount written on plays no part in the test.
    if (!(p->FieldByName("amount_selling")->AsFloat() < p->FieldByName("amount_on_begin")->AsFloat())) continue;
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // The second value comes from the cursor's card_owner here, while the other three reports take
    // it from Keys[1].
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), value("card_owner"), value("service_id"),
                      value("service_unit"), value("service_name"), value("amount_on_begin"),
                      value("amount_written_on"), value("amount_selling"), value("client_name")});
  }
}

void TdmEXLNoRealizeCardRest::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("J:J").Clear();
}

// --- Bonuses -----------------------------------------------------------------------------------------

TdmBonusOfCard::TdmBonusOfCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddField(DS, "pos_id", ftInteger);
  AddField(DS, "pos_name", ftString, 512);
  AddField(DS, "service_id", ftInteger);
  AddField(DS, "service_name", ftString, 255);
  AddField(DS, "quantity_service", ftFloat);
  AddField(DS, "quantity_bonus", ftFloat);
  stprocBonusOfCard = NewCardProc("stprocBonusOfCard", "CARD_BALANCE_PACK.BONUS_OF_CARD");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G5");
  // Two groups are nested: the card at level 1 and pos_id at level 2. On the sheet the inner
  // header (row 7), detail (8) and inner footer (9) lie between the card's header (6) and footer
  // (10). NewCardReport makes a single group, so the bands are added by hand.
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A6:G6", 1);
  card.KeyField = "GRAFNUM";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A10:G10", 1));
  TEXLReportBand& pos = exlrptMain->Bands().Add(xlrbtGroupHeader, "A7:G7", 2);
  pos.KeyField = "pos_id";
  pos.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A9:G9", 2));
  exlrptMain->Bands().Add(xlrbtMasterData, "A8:G8");
  exlrptMain->Bands().Add(xlrbtSummary, "A11:G30");
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant&, TWorksheet& s, int c, int r, int) {
    // Column 5 takes a fixed format, so this report needs no helper column and has no
    // DoAfterBuild.
    if (b->BandType() == xlrbtMasterData && c == 5) FormatOutputCell(s, r, 5, 3);
  };
}

void TdmBonusOfCard::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("BonusOfCard");
}

void TdmBonusOfCard::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 4, 10, 12});
}

void TdmBonusOfCard::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAPH_NUMBER");
  p->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  p->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // Rows are appended in cursor order and nothing here sorts them, so the grouping by pos_id
    // rests on the order the procedure returns.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("pos_id"),
                      value("pos_name"), value("service_id"), value("service_name"), value("quantity_service"),
                      value("quantity_bonus")});
  }
}

// --- Returns -------------------------------------------------------------------------------------------

TEXLReturnTransactionsDM::TEXLReturnTransactionsDM(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "SERVICE_NAME", ftString, 53);
  AddField(DS, "OPERATION", ftString, 4000);
  for (const char* name : {"AMOUNT", "BEFORE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_DISCOUNT", "AFTER_SUMPRICE"})
    AddField(DS, name, ftFloat);
  AddField(DS, "GROUP_ID", ftFloat);
  AddField(DS, "GROUP_NAME", ftString, 100);
  AddField(DS, "SEL", ftInteger);
  AddField(DS, "ID_SERVICE", ftInteger);
  ospReturnTrn = NewCardProc("ospReturnTrn", "CARDS_PACK.GET_TRN_RETURN");
  exlrptMain = NewCardReport(this, "A1:O7", "A8:O8", "A9:O9", "A11:O11", "A12:O24", "GRAFNUM");
  EXLReport = exlrptMain;
  // Rows 11 and 12 are the card footer and the start of the summary, which OnFormatCell skips
  // because it handles detail rows. J, L and M get the same 3 there as in the detail rows.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("J11:J12;L11:L12;M11:M12", "", 3); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    if (b->BandType() != xlrbtMasterData || c != 15) return;
    FormatCostOrAmount(s, r, 8, v);
    FormatOutputCell(s, r, 9, 2);
    FormatOutputCell(s, r, 10, 3);
    FormatOutputCell(s, r, 11, 2);
    FormatOutputCell(s, r, 12, 3);
    FormatOutputCell(s, r, 13, 3);
  };
}

void TEXLReturnTransactionsDM::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ReturnTransactions");
  AutoFitColumn = "G";
  DoAutoFitColumn = true;
}

void TEXLReturnTransactionsDM::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 4, 8, 9, 10, 11});
}

void TEXLReturnTransactionsDM::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  // No card parameter name is given, so OpenCardProc uses its default. Instead of the period, the
  // two transaction types are bound here.
  TOraStoredProc* p = OpenCardProc(Item);
  p->ParamByName("P_TYPE_TRN")->SetAsFloat(TrnType);
  p->ParamByName("P_ONLINE_TRN_TYPE")->SetAsFloat(OnlineTrnType);
  p->Open();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // Keys[2] and Keys[3] fill GROUP_ID and GROUP_NAME, so an item needs at least four keys for
    // this report.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("DATEOF"),
                      value("SERVICE_NAME"), value("OPERATION"), value("AMOUNT"), value("BEFORE_PRICE"),
                      value("BEFORE_SUMPRICE"), value("AFTER_PRICE"), value("AFTER_DISCOUNT"), value("AFTER_SUMPRICE"),
                      Item->Keys[2], Item->Keys[3], value("SEL"), value("ID_SERVICE")});
  }
}

void TEXLReturnTransactionsDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("O:O").Clear();
}
