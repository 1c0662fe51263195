/*
 * Reads all rows of a card into memory, picks and merges them into records, and shapes the sheet
 * by the Show options in three stages. CountItem takes the rows through RecordRows and appends the
 * chosen ones to DS. Before the build, template blocks are cleared and columns narrowed; during
 * it, the cell handler hides rows by the values in marker cells; after it, the marker column Z is
 * emptied. The handler works with fixed template rows and column numbers, so a change to the bands
 * or the template has to be carried over to it.
 */
#include "uEXLCardParams.h"

#include "LangPack.h"

namespace {

constexpr int ColC = 3, ColJ = 10, ColZ = 26;

// Each name here becomes a key of TRow. CountItem and RecordRows read rows with at(), which throws
// on a missing key, so a column must be listed here before they can use it.
const char* const CursorColumns[] = {
    "ID_KARTY",        "Q_KIND",          "ONLINE_CARDTYPE", "ACTIVE",           "LIMIT_NAME",     "ASK_PIN",
    "ASK_PLATENUM",    "ASK_ODOMETER",    "DAYS",            "TIME_FROM",        "TIME_TO",        "DAILY_CURRENT",
    "WEEKLY_CURRENT",  "MONTHLY_CURRENT", "DAILY_LIMIT",     "WEEKLY_LIMIT",     "MONTHLY_LIMIT",  "LIMIT_AIR",
    "PURSE_OVERDRAFT", "PURSE_BALANCE",   "PURSE_SCHEM_NAME", "LAST_TRANSACTION", "CARD_ONLINE",   "PURSE_BALANCE_OFF",
    "LIMIT_OFF",       "LIMIT_AIR_OFF",   "LIMIT_TYPE",      "DERJATEL",         "SERVICES_ID"};

std::string Text(const TEXLCardParams::TRow& Row, const char* Name) { return VarToStr(Row.at(Name)); }

}  // namespace

TEXLCardParams::TEXLCardParams(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The records are appended by position after the card's number and Keys[1], so this order has to
  // match the values built in CountItem. OVERDRAFT and PURSE_OVERDRAFT both receive the cursor's
  // PURSE_OVERDRAFT.
  AddField(DS, "OVERDRAFT", ftFloat);
  AddField(DS, "CARD_TYPE", ftString, 50);
  AddField(DS, "ACTIVE", ftString, 100);
  AddField(DS, "LIMIT_NAME", ftString, 255);
  for (const char* name : {"ASK_PIN", "ASK_PLATENUM", "ASK_ODOMETER", "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"})
    AddField(DS, name, ftString, 1);
  AddField(DS, "TIME", ftString, 40);
  for (const char* name :
       {"DAILY_CURRENT", "WEEKLY_CURRENT", "MONTHLY_CURRENT", "DAILY_LIMIT", "WEEKLY_LIMIT", "MONTHLY_LIMIT"})
    AddField(DS, name, ftFloat);
  AddField(DS, "LIMIT_AIR", ftString, 10);
  AddField(DS, "PURSE_OVERDRAFT", ftFloat);
  AddField(DS, "PURSE_BALANCE", ftFloat);
  AddField(DS, "PURSE_SCHEM_NAME", ftString, 10);
  AddField(DS, "LAST_TRANSACTION", ftString, 50);
  AddField(DS, "CARD_ONLINE", ftInteger);
  AddField(DS, "PURSE_BALANCE_OFF", ftFloat);
  AddField(DS, "LIMIT_OFF", ftFloat);
  AddField(DS, "LIMIT_AIR_OFF", ftString, 10);
  AddField(DS, "Days", ftString, 10);
  AddField(DS, "LIMIT_SERV", ftString, 10);
  AddField(DS, "LIMIT_SERV_FIRST", ftString, 1);
  AddField(DS, "DERJATEL", ftString, 100);
  AddField(DS, "SERVICES_ID", ftFloat);
  ospOnlineCard = NewCardProc("ospOnlineCard", "CARDS_PACK.GET_CARD_PARAM");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:Z6");
  // One card takes template rows 7 to 13 as header, row 14 once per record and rows 15 to 19 as
  // footer; the row numbers tested in exlrptMainFormatCell refer to these.
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A7:Z13", 1);
  card.KeyField = "GRAFNUM";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A15:Z19", 1));
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:Z14");
  exlrptMain->Bands().Add(xlrbtSummary, "A20:Z25");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TEXLCardParams::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("CardParams");
  SetDictField("Day", "День");
  SetDictField("Week", "Неделя");
  SetDictField("Month", "Месяц");
}

void TEXLCardParams::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 11, 12, 20});
}

std::string TEXLCardParams::DayMark(int Position, const std::string& Days) {
  return Position >= 1 && Position <= static_cast<int>(Days.size()) && Days[Position - 1] == '1' ? "+" : "";
}

// Rows of one card must stand together, as a change of ID_KARTY starts a new card. For one card
// with the limit names "", "x", "" the result is (1,0) and (2,0): row 0 gives way to row 1, and
// row 2 stays because nothing follows it.
std::vector<std::pair<size_t, size_t>> TEXLCardParams::RecordRows(const std::vector<TRow>& Rows) {
  std::vector<std::pair<size_t, size_t>> records;
  size_t i = 0;
  while (i < Rows.size()) {
    const size_t first = i;
    const std::string card = Text(Rows[first], "ID_KARTY");
    while (i < Rows.size() && Text(Rows[i], "ID_KARTY") == card) {
      size_t current = i;
      // The row that takes over is not tested itself, so of two empty names in a row the second
      // gives the record.
      if (Text(Rows[i], "LIMIT_NAME").empty() && i + 1 < Rows.size() && Text(Rows[i + 1], "ID_KARTY") == card)
        current = i + 1;
      records.emplace_back(current, first);
      // Going on after the chosen row keeps a row that has just replaced an empty one from giving
      // a second record.
      i = current + 1;
    }
  }
  return records;
}

void TEXLCardParams::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item);
  p->Open();
  std::vector<TRow> rows;
  // The rows are gathered before records are made, because RecordRows looks one row ahead and
  // CountItem goes back to the card's first row.
  for (; !p->Eof(); p->Next()) {
    TRow row;
    for (const char* name : CursorColumns) row[name] = p->FieldByName(name)->Value();
    row["LAST_TRANSACTION_TEXT"] = Variant(p->FieldByName("LAST_TRANSACTION")->AsString());
    rows.push_back(std::move(row));
  }
  p->Close();
  const Variant card = GraphicNumberCell(Item->Keys[0].AsString());
  for (auto [index, firstIndex] : RecordRows(rows)) {
    const TRow& row = rows[index];
    const TRow& first = rows[firstIndex];
    // A null kind becomes -1, which matches neither 0 nor 2 in the tests below.
    const int kind = row.at("Q_KIND").IsNull() ? -1 : row.at("Q_KIND").AsInteger();
    const int firstKind = first.at("Q_KIND").IsNull() ? -1 : first.at("Q_KIND").AsInteger();
    const TRow& head = kind == 2 ? first : row;  // a row of kind 2 shows the card's first row
    // The week days come from the card's first row for every record, whatever its kind.
    const std::string days = Text(first, "DAYS");
    std::vector<Variant> values{card, Item->Keys[1], row.at("PURSE_OVERDRAFT"), head.at("ONLINE_CARDTYPE"),
                                row.at("ACTIVE"), row.at("LIMIT_NAME"), head.at("ASK_PIN"), head.at("ASK_PLATENUM"),
                                head.at("ASK_ODOMETER")};
    for (int day = 1; day <= 7; ++day) values.emplace_back(DayMark(day, days));
    values.emplace_back(Text(head, "TIME_FROM") + " - " + Text(head, "TIME_TO"));
    for (const char* name :
         {"DAILY_CURRENT", "WEEKLY_CURRENT", "MONTHLY_CURRENT", "DAILY_LIMIT", "WEEKLY_LIMIT", "MONTHLY_LIMIT",
          "LIMIT_AIR", "PURSE_OVERDRAFT", "PURSE_BALANCE", "PURSE_SCHEM_NAME"})
      values.push_back(row.at(name));
    const Variant& last = row.at("LAST_TRANSACTION");
    // Only midnight of 1900-01-01 counts as no transaction: 06:00 on that day is 0.25 away and
    // keeps its text. The null test comes first so that AsDouble is not called on a null.
    const bool never = !last.IsNull() && std::abs(last.AsDouble() - EncodeDate(1900, 1, 1)) < 1e-9;
    values.emplace_back(never ? std::string() : Text(row, "LAST_TRANSACTION_TEXT"));
    values.push_back(row.at("CARD_ONLINE"));
    values.push_back(row.at("PURSE_BALANCE_OFF"));
    values.push_back(row.at("LIMIT_OFF"));
    values.push_back(row.at("LIMIT_AIR_OFF"));
    values.emplace_back(days);
    values.emplace_back(kind == 0 ? Text(row, "LIMIT_TYPE") : std::string());
    // Empty unless the card's first row is of kind 0 and has a limit name; then "0" for a record
    // of kind 0 and "1" for one of another kind.
    values.emplace_back(firstKind != 0 || Text(first, "LIMIT_NAME").empty() ? std::string()
                        : kind != 0                                          ? std::string("1")
                                                                             : std::string("0"));
    values.push_back(row.at("DERJATEL"));
    values.push_back(row.at("SERVICES_ID"));
    DS->AppendRecord(values);
  }
}

void TEXLCardParams::exlrptMainBeforeBuild() {
  SetDictField("DateCaption", TranslateAplText(rrstrOnDate) + " " + DateTimeToStr(Now()));
  TWorksheet& templ = exlrptMain->TemplateSheet();
  for (auto [shown, block] : {std::pair{ShowServTime, "D16:K18"}, std::pair{ShowServQuery, "L16:N18"}}) {
    if (shown) continue;
    // Both blocks lie in rows 16 to 18 of the card's footer. Clear takes the cell formats away
    // with the contents, so the white fill is set after it.
    const TXLRange range = templ.Range(block);
    range.Clear();
    range.Interior().SetColor(16777215);  // white
  }
  TWorksheet& sheet = exlrptMain->Sheet();
  // Columns are set to width 0 and not deleted, so the column numbers used by the cell handler and
  // the clearing of Z stay right.
  auto narrow = [&sheet](const char* Column) { sheet.Range(std::string(Column) + "1").EntireColumn().SetColumnWidth(0); };
  if (!ShowBalance) narrow("Q");
  if (!ShowOverdraft) narrow("R");
  if (!ShowLimitType) narrow("S");
  if (!ShowLimitSize)
    for (const char* column : {"T", "U", "V", "W", "X", "Y"}) narrow(column);
}

// A range that starts above the sheet is cut to row 1, so -2 to 3 hides rows 1 to 3; one that ends
// before its start hides nothing.
void TEXLCardParams::HideRows(TWorksheet& Sheet, int First, int Last) {
  if (First < 1) First = 1;
  if (Last < First) return;
  Sheet.Range("A" + IntToStr(First) + ":A" + IntToStr(Last)).EntireRow().SetHidden(true);
}

// The tests are independent, so one cell can set off several of them: Z of a detail row both picks
// the format and, without ShowPurses, decides on hiding.
void TEXLCardParams::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                          int Row, int TemplateRow) {
  const std::string value = VarToStr(Value);
  if (Band->BandType() == xlrbtMasterData && Col == ColZ) {
    const int kind = value == "1" ? 3 : 1;
    for (int column : {14, 15, 17, 18, 20, 21, 22, 23, 24, 25}) FormatOutputCell(Sheet, Row, column, kind);
  }
  // From template row 12 this covers rows 11 to 13 of the header and the first detail row below
  // it.
  if (TemplateRow == 12 && Col == ColJ && value.empty()) HideRows(Sheet, Row - 1, Row + 2);
  if (TemplateRow == 16 && Col == ColC && (value.empty() || (!ShowServTime && !ShowServQuery)))
    HideRows(Sheet, Row, Row + 2);
  // In column J of a detail row "0" depends on ShowLimitForSumm and "1" on ShowLimitForDebet;
  // other values leave the row visible here.
  if (TemplateRow == 14 && Col == ColJ &&
      ((value == "0" && !ShowLimitForSumm) || (value == "1" && !ShowLimitForDebet)))
    HideRows(Sheet, Row, Row);
  // With purses off but a limit option on, a row marked "1" is hidden and other filled ones stay.
  if (TemplateRow == 14 && Col == ColZ && !ShowPurses) {
    const bool limits = ShowLimitForSumm || ShowLimitForDebet;
    if (!value.empty() && limits) {
      if (value == "1") HideRows(Sheet, Row, Row);
    } else {
      // An empty marker, or both limit options off, hides the row and the five sheet rows above
      // it; for the first detail row these reach up to template row 9 in the header.
      HideRows(Sheet, Row - 5, Row);
    }
  }
}

void TEXLCardParams::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Z holds the markers the cell handler reads, so it can be emptied only after the build.
  Sheet.Range("Z:Z").Clear();
}
