/*
 * Collects the card servicings of the checked outlets over a period and lays them out on a sheet,
 * by card or by date. CountItem runs the server procedure for one outlet or outlet group and
 * appends its rows to DS, which the report's bands then group by outlet, card, date and interval.
 * BeforePrepare has to come before the build, because it writes the head's conditions and drops
 * the bands of the order not chosen. Two values travel from these steps to the build:
 * FConditionCount sizes the head row, and MainItemName tells the cell formatter which quantities
 * to show as cost.
 */
#include "uEXLPOSTrnCard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "LangPack.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {

// Template row of the master data band A22:P22; moving that band means changing this number too.
constexpr int DetailRow = 22;

// The texts of the interval kinds, in the order of the codes.
const TResString* IntervalTexts() {
  // An entry's position must match CardTrnIntervalCodes: the box shows text n, and
  // CardTrnIntervalCode turns the same n into the server's code. Item 4 is the hour here and code
  // 10 there.
  static const TResString texts[CardTrnIntervalCount] = {OD20_rstr_AllPeriod, rstrYar,       rstrMonth,
                                                           OD20_rstr_Day,       OD20_rstr_Hour, OD20_rstr_TenMinutes,
                                                           OD20_rstr_Minute,    OD20_rstr_Shift};
  return texts;
}

// Trims blanks and line feeds at both ends.
std::string TrimLines(const std::string& Text) {
  const char* blanks = " \t\r\n";
  const size_t first = Text.find_first_not_of(blanks);
  // Text of blanks only has no first character to keep, and substr with npos would throw.
  if (first == std::string::npos) return {};
  return Text.substr(first, Text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

int CardTrnIntervalCode(int ItemIndex) {
  // A box with nothing selected reports -1, so it lands here and gives 8, while index 4 gives 10.
  if (ItemIndex < 0 || ItemIndex >= CardTrnIntervalCount) return 8;
  return CardTrnIntervalCodes[ItemIndex];
}

void FillIntervalTypes(TComboBox* Box) {
  Box->Clear();
  for (int n = 0; n < CardTrnIntervalCount; ++n) Box->AddItem(TranslateAplText(IntervalTexts()[n]));
  // Item 3 is code 8, which is also the default of TypeInterval and the fallback of
  // CardTrnIntervalCode, so the three belong together.
  Box->SetItemIndex(3);
}

TEXLPOSTrnCardDM::TEXLPOSTrnCardDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                   TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBasePOSZKRepDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CARD_TURNOVER_2 = new TOraStoredProc(this);
  ospGET_CARD_TURNOVER_2->SetName("ospGET_CARD_TURNOVER_2");
  ospGET_CARD_TURNOVER_2->SetStoredProcName("OWNER.POS_BALANCE_PACK.GET_CARD_TURNOVER_2");

  // CountItem appends its values by position, so the order of these fields and the order of its
  // record must change together.
  AddField(DS, "ID", ftInteger);
  for (const char* name : {"ID_EMITENT", "ID_FILIAL", "ID_POS"}) AddField(DS, name, ftFloat);
  AddField(DS, "POS_NAME", ftString, 200);
  AddField(DS, "EMITENT_NAME", ftString, 100);
  AddField(DS, "DATEOF", ftDate);
  AddField(DS, "FORMATING_DATE", ftDateTime);
  AddField(DS, "TERMINAL", ftFloat);
  AddField(DS, "ID_SERVICE", ftInteger);
  AddField(DS, "SERVICE_NAME", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "SUMPRICE", "PRICE", "DISCONT_PRICE", "TRN_COUNT"})
    AddField(DS, name, ftFloat);
  AddField(DS, "CARD_HOLDER", ftString, 120);
  AddField(DS, "FIELD_FOR_FIND", ftString, 200);
  AddField(DS, "graph_num", ftString, 20);
  // Texts in UTF-8: a month's name takes two bytes a letter.
  AddField(DS, "date_header", ftString, 40);
  AddField(DS, "TIME_INTERVAL", ftString, 40);

  exlRep = new TEXLReport(this);
  exlRep->SetName("exlRep");
  EXLReport = exlRep;
  exlRep->Bands().Add(xlrbtTitle, "A1:P8");
  // The outlet (group) is keyed on its running number: two outlets may share an address.
  AddGroup(1, "A11:P11", "ID", "A28:P28");
  // Groups 2 and 4 share the key graph_num and the footer row 26. BeforePrepare leaves only one of
  // them, depending on the order chosen.
  AddGroup(2, "A14:P14", "graph_num", "A26:P26");
  exlRep->Bands().Add(xlrbtGroupHeader, "A16:Q16", 3).KeyField = "date_header";
  AddGroup(4, "A18:Q18", "graph_num", "A26:P26");
  AddGroup(5, "A20:P20", "TIME_INTERVAL", "A24:P24");
  exlRep->Bands().Add(xlrbtMasterData, "A22:P22");
  exlRep->Bands().Add(xlrbtSummary, "A29:P43");
  exlRep->OnBeforeBuild = [this](TEXLReport*) {
    // Comes first so that a report too long for the sheet raises its exception before the build
    // goes on.
    CheckRowsFitSheet();
    SetNumberFormat("H22:H30", "", 1);
    SetNumberFormat("I22", "", 2);
    SetNumberFormat("J22:M30", "", 3);
    // K22 lies inside J22:M30, so its own format has to be set after that range's.
    SetNumberFormat("K22", "", 2);
  };
  // The main service's quantity in the cost format.
  exlRep->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                int TemplateRow) {
    // Without the test for an empty name, an empty cell in column G would match while no main
    // service has been found. Row is the row on the finished sheet, TemplateRow the one it was
    // made from.
    if (TemplateRow == DetailRow && Col == GetColumnNumber("G") && !MainItemName.empty() &&
        VarToStr(Value) == MainItemName)
      Sheet.Range("H" + IntToStr(Row)).SetNumberFormat(GetCostFormat());
  };
}

void TEXLPOSTrnCardDM::AfterCreate() {
  EXLReport = exlRep;
  TEXLBasePOSZKRepDM::AfterCreate();
  exlRep->SetTemplSheet("PosGivenCountTrnCards");
}

void TEXLPOSTrnCardDM::AddResFields() {
  TEXLBasePOSZKRepDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 8, 9, 10, 11, 12});
}

// Besides returning the text it recounts FConditionCount, which DoAfterBuild multiplies the head
// row's height by.
std::string TEXLPOSTrnCardDM::BuildConditionText() {
  std::string lines;
  switch (TypeInterval) {
    case 8: lines += TranslateAplText(OD20_rstr_DuringDay) + "\n"; break;
    case 10: lines += TranslateAplText(OD20_rstr_DuringHour) + "\n"; break;
    case 11: lines += TranslateAplText(OD20_rstr_DuringTenMinutes) + "\n"; break;
    case 12: lines += TranslateAplText(OD20_rstr_DuringMinute) + "\n"; break;
    default: break;
  }
  // One is counted for the interval line, and each threshold in use adds one more: code 10 with an
  // Amount of 5 gives two lines and a count of 2.
  FConditionCount = 1;
  // A threshold of 0 counts as not set and gets no line in the head, though CountItem still passes
  // it to the server.
  if (CountInDay > 0) {
    lines += TranslateAplText(OD20_rstr_ServicingAmountNotLess) + ": " + IntToStr(CountInDay) + "\n";
    ++FConditionCount;
  }
  if (Amount > 0) {
    lines += TranslateAplText(OD20_rstr_ServicesAmountNotLess) + ": " + FormatFloat("#,##0.00", Amount) + "\n";
    ++FConditionCount;
  }
  if (AfterSumprice > 0) {
    // The currency mark is the first letter of the measure.
    const std::string measure = GetParam("CURRENCY_MEASURE")->GetAsString();
    const std::string mark = measure.empty() ? std::string() : " " + Utf8Copy(measure, 0, 1);
    lines += TranslateAplText(OD20_rstr_SumPriceWithDiscount) + ": " + FormatFloat("#,##0.00", AfterSumprice) + mark +
             "\n";
    ++FConditionCount;
  }
  // Takes off the line feed after the last condition, which would otherwise leave an empty line at
  // the end of the head's text.
  return TrimLines(lines);
}

void TEXLPOSTrnCardDM::BeforePrepare() {
  TEXLBasePOSZKRepDM::BeforePrepare();
  SetDictField("POS_or_Group", IsGroup ? AnsiLowerCase(TranslateAplText(OD20_rrstr_ToPOSGroup))
                                       : TranslateAplText(OD20_rrstr_abr_POS));
  SetDictField("ConditionText", BuildConditionText());
  // Only the groups of the chosen order stay: by date the outlet, date, card
  // and interval; by card the outlet, card and interval.
  if (OrderBy == "DATEOF") {
    SetDictField("DateOrTime", TranslateAplText(rrstrTime));
    // FindBand keeps a repeated run on the same module from deleting a group that is already gone.
    // Group 3 below has no footer and was added as a single band, hence DeleteBand for it.
    if (FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
  } else {
    SetDictField("DateOrTime", TranslateAplText(rrstrDate));
    if (FindBand("GroupHeader3")) DeleteBand("GroupHeader3");
    if (FindBand("GroupHeader4")) DeleteGroup("GroupHeader4");
  }
}

void TEXLPOSTrnCardDM::CountItem(TDBItem* Item) {
  TOraStoredProc* proc = ospGET_CARD_TURNOVER_2;
  // The procedure object is reused for every item, so the previous result is closed before new
  // parameters are set.
  proc->Close();
  try {
    proc->ParamByName("P_EMITENT_ID")->SetAsFloat(Item->Keys[0].AsInteger());
    proc->ParamByName("P_FILIAL_ID")->SetAsFloat(Item->Keys[1].AsInteger());
    proc->ParamByName("P_POS_ID")->SetAsFloat(Item->Keys[2].AsInteger());
    proc->ParamByName("IS_GROUP")->SetAsFloat(IsGroup ? 1 : 0);
    proc->ParamByName("PDATEOFSTART")->SetAsDateTime(BeginDate);
    proc->ParamByName("PDATEOFEND")->SetAsDateTime(EndDate);
    proc->ParamByName("P_COUNT_IN_DAY")->SetAsFloat(CountInDay);
    proc->ParamByName("P_ORDERBY")->SetAsString(OrderBy);
    proc->ParamByName("P_TYPE_INTERVAL")->SetAsString(IntToStr(TypeInterval));
    proc->ParamByName("P_AMOUNT")->SetAsFloat(Amount);
    proc->ParamByName("P_AFTER_SUMPRICE")->SetAsFloat(AfterSumprice);
    proc->ParamByName("P_SHOW_ONLY_DEBET")->SetAsFloat(ShowOnlyDebet ? 1 : 0);
    proc->Open();
    if (!proc->IsEmpty()) {
      // Grows only for outlets that returned rows, so the numbers have no gaps; the outlet group
      // is keyed on it through the ID field.
      ++ItemNo;
      auto f = [proc](const char* name) { return proc->FieldByName(name); };
      for (proc->First(); !proc->Eof(); proc->Next()) {
        // TDateTime counts days with the time as a fraction, so floor leaves the date alone:
        // 45000.75 becomes 45000. The full value goes into FORMATING_DATE.
        const TDateTime at = f("DATE_OF")->AsDateTime();
        DS->AppendRecord({ItemNo, double(Item->Keys[0].AsInteger()), double(Item->Keys[1].AsInteger()),
                          double(Item->Keys[2].AsInteger()), Item->Name, "", TDateTime(std::floor(at.Value)), at,
                          f("id_terminal")->AsFloat(), f("ID_SERVICE")->AsInteger(), f("SERVICE")->AsString(),
                          f("AMOUNT")->AsFloat(), f("BEFORE_SUMPRICE")->AsFloat(), f("DISCONT")->AsFloat(),
                          f("AFTER_SUMPRICE")->AsFloat(), f("base_price")->AsFloat(), f("after_price")->AsFloat(), 1.0,
                          f("client_name")->AsString(), Item->Keys[4].AsString(), f("graph_num")->AsString(),
                          FormatDateTime("dd mmmm yyyy", at), f("TIME_INTERVAL")->AsString()});
        // The first row of service 1 supplies the name that the cell formatter later looks for in
        // column G.
        if (f("ID_SERVICE")->AsInteger() == 1 && MainItemName.empty()) MainItemName = f("SERVICE")->AsString();
      }
    }
    proc->Close();
  } catch (...) {
    // Closed on failure too, so the next item does not start with an open cursor; the error still
    // reaches the caller.
    proc->Close();
    throw;
  }
}

// A year of servicings at many outlets can take more rows than a sheet
// holds. The rows are counted before the sheet is built (headers and
// footers of every outlet, card, day and interval, the lines, the head and
// the totals), so such a run is refused at once and writes no file.
void TEXLPOSTrnCardDM::CheckRowsFitSheet() {
  const int limit = std::min(exlRep->MaxRows, XLMaxRows);
  // Every line opening and closing every group bounds the rows from above:
  // a run within that bound needs no count.
  int64_t fixed = 0, perLine = 0;
  // Title and summary appear once, so their heights go to fixed: A1:P8 gives 8 and A29:P43 gives
  // 15, together 23. The other bands count once per record, so a one-row band over 1000 records
  // adds 1000.
  for (const auto& band : exlRep->Bands()) {
    const int64_t height = band->Area().Row2 - band->Area().Row1 + 1;
    (band->BandType() == xlrbtTitle || band->BandType() == xlrbtSummary ? fixed : perLine) += height;
  }
  // The 64-bit product leaves room for many records times many rows. Only a bound above the limit
  // leads to the exact count below.
  if (fixed + perLine * DS->RecordCount() <= limit) return;
  const int rows = exlRep->CountRows();
  if (rows <= limit) return;
  const std::string needed = FormatFloat("#,##0", rows), most = FormatFloat("#,##0", limit);
  throw Exception(CaseMessageTxt(
      "Отчет не помещается на лист: строк в нем " + needed + ", а лист вмещает не больше " + most +
          ". Задайте период короче или отметьте " + (IsGroup ? "меньше групп торговых точек." : "меньше торговых точек."),
      "The report does not fit a sheet: it takes " + needed + " rows, and a sheet holds at most " + most +
          ". Choose a shorter period or check fewer " + (IsGroup ? "outlet groups." : "outlets.")));
}

// The head's conditions take as many lines as there are.
void TEXLPOSTrnCardDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBasePOSZKRepDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The fit has to come first, because the height it leaves is what gets multiplied: 15 points and
  // 3 conditions make 45. The lower bound of 1 keeps the row from collapsing to height 0 when no
  // condition text was built.
  AutoFitRow(6);
  auto head = Sheet.Range("A6");
  head.SetRowHeight(head.RowHeight() * std::max(1, FConditionCount));
}
