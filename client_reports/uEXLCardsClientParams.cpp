/*
 * Turns two procedure results per client into DS rows, one or more per card, and trims the sheet
 * to the options chosen. GetWorkQuery gives the base class the card cursor, while ProcessItemData
 * itself opens ospOnlineParams for the values that hold for the whole client and repeats them in
 * each row. The cursor is read card by card, so the rows of one card must arrive together. Options
 * do not filter DS: exlrptMainBeforeBuild blanks template ranges and narrows columns, and
 * exlrptMainFormatCell hides sheet rows by the values it meets.
 */
#include "uEXLCardsClientParams.h"

#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

const TDateTime NoDate = EncodeDate(1900, 1, 1);

// Gives an empty text for null, for an empty variant and for 1 January 1900, which this report
// takes as no date.
std::string DateText(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) return {};
  const TDateTime date = Value.AsDateTime();
  return date == NoDate ? std::string() : DateTimeToStr(date);
}

// The order is that of the characters in the DAYS text, Monday first, and the names are DS fields
// as well, so reordering them would put the marks under the wrong days.
const char* const Days[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
// Each name serves twice, as a column of the card cursor and as a field of DS, so it has to exist
// in both.
const char* const Values[] = {"DAILY_CURRENT", "WEEKLY_CURRENT", "MONTHLY_CURRENT", "DAILY_LIMIT", "WEEKLY_LIMIT",
                              "MONTHLY_LIMIT", "PURSE_OVERDRAFT", "PURSE_BALANCE", "PURSE_BALANCE_OFF", "LIMIT_OFF"};

}  // namespace

TEXLCardsClientParams::TEXLCardsClientParams(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospOnlineParams = new TOraStoredProc(this);
  ospOnlineParams->SetName("ospOnlineParams");
  ospOnlineParams->SetStoredProcName("OWNER.BALANCEPACK.GET_ONLINE_CLN_PARAM");
  ospOnlineCard = new TOraStoredProc(this);
  ospOnlineCard->SetName("ospOnlineCard");
  ospOnlineCard->SetStoredProcName("OWNER.BALANCEPACK.GET_CARD_PARAM");

  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "NAME", ftString, 255);
  AddField(this, DS, "DATE_ONLINE", ftString, 20);
  AddField(this, DS, "OVERDRAFT", ftFloat);
  AddField(this, DS, "LAST_TRN", ftString, 20);
  AddField(this, DS, "CHECK_BALANCE", ftString, 1);
  AddField(this, DS, "CHECK_LIMIT", ftString, 1);
  AddField(this, DS, "CARD_NUMBER", ftString, 100);
  AddField(this, DS, "CARD_TYPE", ftString, 50);
  AddField(this, DS, "ACTIVE", ftString, 100);
  AddField(this, DS, "LIMIT_NAME", ftString, 255);
  for (const char* name : {"ASK_PIN", "ASK_PLATENUM", "ASK_ODOMETER"}) AddField(this, DS, name, ftString, 1);
  for (const char* name : Days) AddField(this, DS, name, ftString, 1);
  AddField(this, DS, "TIME", ftString, 20);
  for (const char* name : {"DAILY_CURRENT", "WEEKLY_CURRENT", "MONTHLY_CURRENT", "DAILY_LIMIT", "WEEKLY_LIMIT",
                           "MONTHLY_LIMIT"})
    AddField(this, DS, name, ftFloat);
  AddField(this, DS, "LIMIT_AIR", ftString, 10);
  AddField(this, DS, "PURSE_OVERDRAFT", ftFloat);
  AddField(this, DS, "PURSE_BALANCE", ftFloat);
  AddField(this, DS, "PURSE_SCHEM_NAME", ftString, 10);
  AddField(this, DS, "LAST_TRANSACTION", ftString, 50);
  AddField(this, DS, "CARD_ONLINE", ftInteger);
  AddField(this, DS, "PURSE_BALANCE_OFF", ftFloat);
  AddField(this, DS, "LIMIT_OFF", ftFloat);
  for (const char* name : {"LIMIT_AIR_OFF", "Days", "LIMIT_SERV", "LIMIT_SERV_FIRST", "DERJATEL"})
    AddField(this, DS, name, ftString, 20);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:AA6");
  AddGroup(exlrptMain, 1, "A6:AA8", "NAME");
  // The footer of group 1 closes each card.
  TEXLReportBand& card = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:AA15", 2);
  card.KeyField = "CARD_NUMBER";
  card.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A17:AA21", 1));
  exlrptMain->Bands().Add(xlrbtMasterData, "A16:AA16");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:AA28");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* Sender) { exlrptMainBeforeBuild(Sender); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(v, s, c, r, t);
  };
}

void TEXLCardsClientParams::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("CardsClientParams");
}

void TEXLCardsClientParams::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 11, 12, 20});
}

void TEXLCardsClientParams::ProcessItemData(TDBItem* Item) {
  // Closed first so that the Open below runs with this client's parameters; the output parameters
  // are read after it.
  ospOnlineParams->Close();
  ospOnlineParams->ParamByName("P_ID_CLIENT")->SetAsFloat(Item->GetID());
  ospOnlineParams->ParamByName("P_WHO")->SetAsInteger(Who);
  ospOnlineParams->ParamByName("P_SHOW_INACTIVE_SRV")->SetAsInteger(1);
  ospOnlineParams->Open();
  ospOnlineParams->First();
  auto out = [this](const char* Name) { return ospOnlineParams->ParamByName(Name)->Value(); };
  const std::string dateOnline = DateText(out("P_DATE_ONLINE")), lastTrn = DateText(out("P_LAST_TRN"));
  const Variant overdraft = out("P_OVERDRAFT");
  const std::string checkBalance = VarToStr(out("P_CHECK_BALANCE")), checkLimit = VarToStr(out("P_CHECK_LIMIT"));

  TDataSet* cursor = ospOnlineCard;
  auto cardOf = [cursor] { return static_cast<long long>(Num(cursor, "ID_KARTY")); };
  cursor->First();
  while (!cursor->Eof()) {
    // The card's first row.
    const std::string days = Text(cursor, "DAYS"), cardType = Text(cursor, "ONLINE_CARDTYPE");
    const std::string askPin = Text(cursor, "ASK_PIN"), askPlate = Text(cursor, "ASK_PLATENUM"),
                      askOdometer = Text(cursor, "ASK_ODOMETER");
    const std::string time = Text(cursor, "TIME_FROM") + " - " + Text(cursor, "TIME_TO");
    // These values and the texts above are taken before the inner loop moves the cursor, because
    // later rows of the card still need them.
    const long long card = cardOf();
    const int firstKind = static_cast<int>(Num(cursor, "Q_KIND"));
    const std::string firstName = Text(cursor, "LIMIT_NAME");
    while (!cursor->Eof() && cardOf() == card) {
      // A nameless row gives way to the card's next row; the card's last row stays.
      if (Text(cursor, "LIMIT_NAME").empty()) {
        // With a nameless row followed by a named one of the same card, the named one is written.
        // A card with a single nameless row lands on the next card, Prior brings it back and the
        // row is written without a name. At the end of the data Next leaves the last record
        // current, so no step back is needed.
        cursor->Next();
        if (!cursor->Eof() && cardOf() != card) cursor->Prior();
      }
      const int kind = static_cast<int>(Num(cursor, "Q_KIND"));
      std::string serviceFirst;
      // Filled only for a card whose first row has kind 0 and a name: kinds 0, 0, 2 then give 0,
      // 0, 1. For other cards it stays empty.
      if (firstKind == 0 && !firstName.empty()) serviceFirst = kind != 0 ? "1" : "0";
      // A row of kind 2 repeats the card type, the ASK_ flags and the hours of the card's first
      // row instead of showing its own.
      const bool asFirst = kind == 2;
      DS->Append();
      DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
      DS->FieldByName("NAME")->SetAsString(Item->GetCaption());
      DS->FieldByName("DATE_ONLINE")->SetAsString(dateOnline);
      DS->FieldByName("OVERDRAFT")->SetAsFloat(overdraft.IsNull() ? 0.0 : overdraft.AsDouble());
      DS->FieldByName("LAST_TRN")->SetAsString(lastTrn);
      DS->FieldByName("CHECK_BALANCE")->SetAsString(checkBalance);
      DS->FieldByName("CHECK_LIMIT")->SetAsString(checkLimit);
      DS->FieldByName("CARD_NUMBER")->SetAsString(Text(cursor, "GR_NOMER"));
      DS->FieldByName("CARD_TYPE")->SetAsString(asFirst ? cardType : Text(cursor, "ONLINE_CARDTYPE"));
      DS->FieldByName("ACTIVE")->SetAsString(Text(cursor, "ACTIVE"));
      DS->FieldByName("LIMIT_NAME")->SetAsString(Text(cursor, "LIMIT_NAME"));
      DS->FieldByName("ASK_PIN")->SetAsString(asFirst ? askPin : Text(cursor, "ASK_PIN"));
      DS->FieldByName("ASK_PLATENUM")->SetAsString(asFirst ? askPlate : Text(cursor, "ASK_PLATENUM"));
      DS->FieldByName("ASK_ODOMETER")->SetAsString(asFirst ? askOdometer : Text(cursor, "ASK_ODOMETER"));
      // Each row gets the days of the card's first row. The text 1111100 puts a plus at MON to
      // FRI; if the text is shorter than seven, the length test leaves the remaining days blank.
      for (size_t i = 0; i < 7; ++i)
        DS->FieldByName(Days[i])->SetAsString(i < days.size() && days[i] == '1' ? "+" : "");
      DS->FieldByName("TIME")->SetAsString(asFirst ? time : Text(cursor, "TIME_FROM") + " - " + Text(cursor, "TIME_TO"));
      for (const char* name : Values) DS->FieldByName(name)->SetAsFloat(Num(cursor, name));
      DS->FieldByName("LIMIT_AIR")->SetAsString(Text(cursor, "LIMIT_AIR"));
      DS->FieldByName("PURSE_SCHEM_NAME")->SetAsString(Text(cursor, "PURSE_SCHEM_NAME"));
      DS->FieldByName("LAST_TRANSACTION")->SetAsString(DateText(cursor->FieldByName("LAST_TRANSACTION")->Value()));
      DS->FieldByName("CARD_ONLINE")->SetAsInteger(static_cast<int>(Num(cursor, "CARD_ONLINE")));
      DS->FieldByName("LIMIT_AIR_OFF")->SetAsString(Text(cursor, "LIMIT_AIR_OFF"));
      DS->FieldByName("Days")->SetAsString(days);
      DS->FieldByName("LIMIT_SERV")->SetAsString(kind == 0 ? Text(cursor, "LIMIT_TYPE") : "");
      DS->FieldByName("LIMIT_SERV_FIRST")->SetAsString(serviceFirst);
      DS->FieldByName("DERJATEL")->SetAsString(Text(cursor, "DERJATEL"));
      DS->Post();
      cursor->Next();
    }
  }
}

void TEXLCardsClientParams::exlrptMainBeforeBuild(TEXLReport* Sender) {
  SetNumberFormat("O16:P16;R16:Z16", "", 1);
  SetDictField("DateCaption", TranslateAplText(rrstrOnDate) + " " + DateToStr(Date()));
  // Clear takes the formats away along with the contents, so the fill has to be set after it.
  auto blank = [Sender](const char* Range) {
    const TXLRange range = Sender->TemplateSheet().Range(Range);
    range.Clear();
    range.Interior().SetColorIndex(2);
    range.Interior().SetPattern(1);
  };
  if (!ShowServTime) blank("E18:L20");
  if (!ShowServQuery) blank("M18:O20");
  TWorksheet& sheet = Sender->Sheet();
  // A zero width hides a column without moving its neighbours, so the column numbers tested in
  // exlrptMainFormatCell and the bands up to AA still fit.
  if (!ShowBalance) sheet.Range("R:R").SetColumnWidth(0);
  if (!ShowOverdraft) sheet.Range("S:S").SetColumnWidth(0);
  if (!ShowLimitType) sheet.Range("T:T").SetColumnWidth(0);
  if (!ShowLimitSize)
    for (const char* column : {"U:U", "V:V", "W:W", "X:X", "Y:Y", "Z:Z"}) sheet.Range(column).SetColumnWidth(0);
}

// Rows the options leave out are hidden while the sheet is built.
void TEXLCardsClientParams::exlrptMainFormatCell(const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                                 int TemplateRow) {
  // TemplateRow tells which template line is being written and Row where it landed on the sheet,
  // so the tests use the first and the hiding uses the second.
  const std::string v = VarToStr(Value);
  auto hide = [&Sheet](int From, int To) {
    Sheet.Range("A" + IntToStr(From) + ":AA" + IntToStr(To)).EntireRow().SetHidden(true);
  };
  if (TemplateRow == 14 && Col == 11 && v.empty()) hide(Row, Row + 2);
  // The footer block goes when D is empty or neither of its halves is wanted; with one option on
  // it stays, and exlrptMainBeforeBuild has blanked the other half.
  if (TemplateRow == 18 && Col == 4 && (v.empty() || (!ShowServTime && !ShowServQuery))) hide(Row, Row + 2);
  // In a detail line a 0 in K needs ShowLimitForSumm and a 1 needs ShowLimitForDebet; other values
  // pass this test.
  if (TemplateRow == 16 && Col == 11 && ((v == "0" && !ShowLimitForSumm) || (v == "1" && !ShowLimitForDebet)))
    hide(Row, Row);
  // Without purses an empty AA, or both limit options off, hides the line and the five above it,
  // 25 to 30 for a detail line at 30. Otherwise a 1 in AA hides that line alone.
  if (TemplateRow == 16 && Col == 27 && !ShowPurses) {
    if (v.empty() || (!ShowLimitForSumm && !ShowLimitForDebet)) hide(Row - 5, Row);
    else if (v == "1") hide(Row, Row);
  }
}
