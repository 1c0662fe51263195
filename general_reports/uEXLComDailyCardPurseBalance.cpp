/*
 * Builds a table with one record per client and three fields per day, then a sheet with one column
 * per day. Prepare makes the fields for the period, SetItemParams bounds the query,
 * ProcessItemData turns one pass over the cursor into running balances, and the before-build
 * handler inserts and fills the day columns. These steps share DayCount and the field names Date_,
 * Purse_ and Card_ plus a day index from 0, so BeginDate and EndDate must stay the same from
 * Prepare to the build.
 */
#include "uEXLComDailyCardPurseBalance.h"

#include <algorithm>
#include <cmath>

#include "NumberFormat.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int FirstDayCol = 5;  // E: the day columns are inserted before it
// One day less one millisecond, as a fraction of a day, so that a day's end still falls on its own
// date and not on the next midnight.
constexpr double DayEndFraction = (86400000.0 - 1) / 86400000.0;  // 23:59:59.999

}  // namespace

TEXLComDailyCardPurseBalance::TEXLComDailyCardPurseBalance(TComponent* AOwner, TOraSession* ASession,
                                                           const std::string& ASchema, TDataSet* ADataSet, int X,
                                                           int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientMoneyMoves = new TOraStoredProc(this);
  ospGetClientMoneyMoves->SetName("ospGetClientMoneyMoves");
  ospGetClientMoneyMoves->SetStoredProcName("OWNER.BALANCEPACK.CLIENT_MONEY_MOVES");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:E11");
  exlrptMain->Bands().Add(xlrbtSummary, "A12:E22");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
}

// Times of day do not matter: from 100.5 to 102.25 it gives floor(103.25) - 100 = 3. An end date
// before the begin date gives zero or less, which callers have to allow for.
int TEXLComDailyCardPurseBalance::DayCount(TDateTime Begin, TDateTime End) {
  return int(std::floor(End.Value + 1) - std::floor(Begin.Value));
}

// Index counts from 0, and the time in Begin is dropped: Begin 100.5 with Index 2 gives the last
// millisecond of day 102.
TDateTime TEXLComDailyCardPurseBalance::DayEnd(TDateTime Begin, int Index) {
  return TDateTime(std::floor(Begin.Value) + Index + DayEndFraction);
}

void TEXLComDailyCardPurseBalance::AfterCreate() {
  OpenModes = TOpenModes{omOpen};
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("CardPurseDailyRemains");
}

void TEXLComDailyCardPurseBalance::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12, 13});
}

void TEXLComDailyCardPurseBalance::PrepareData() {
  SummarySet.set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComDailyCardPurseBalance::Prepare() {
  // The number of fields depends on the period, so those of an earlier run are taken out before
  // new ones are added. Removing the first field until none is left avoids skipping any as the
  // list shrinks.
  DS->Close();
  while (DS->Fields().Count() > 0) DS->Fields().Remove(DS->Fields()[0]);
  DS->FieldDefs().Clear();
  AddField(DS, "ID", ftFloat);
  AddField(DS, "NAME", ftString, 100);
  for (int i = 0, n = DayCount(BeginDate, EndDate); i < n; ++i) {
    AddField(DS, "Date_" + IntToStr(i), ftDateTime);
    AddField(DS, "Purse_" + IntToStr(i), ftFloat);
    AddField(DS, "Card_" + IntToStr(i), ftFloat);
  }
  TEXLBaseComReportDM::Prepare();
}

void TEXLComDailyCardPurseBalance::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  const int n = DayCount(BeginDate, EndDate);
  TOraStoredProc* p = ospGetClientMoneyMoves;
  // The lower bound is the end of the first day, not its start, because the opening rows already
  // hold the balance at that moment. For a one-day period both bounds are equal, and max keeps the
  // upper one from falling before the lower.
  p->ParamByName("P_BEGIN_DATE")->SetAsDateTime(DayEnd(BeginDate, 0));
  p->ParamByName("P_END_DATE")->SetAsDateTime(DayEnd(BeginDate, std::max(n - 1, 0)));
}

// The client's account alone (so that the day's sum does not count the
// cards twice) and its cards' purses at the first day's end, then each
// later day's: those plus the client's moves after the first day's end up
// to that day's end, all from one cursor, rounded as the balance routine
// rounds its sums.
void TEXLComDailyCardPurseBalance::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  const int n = DayCount(BeginDate, EndDate);
  TOraStoredProc* moves = ospGetClientMoneyMoves;
  TField* type = moves->FieldByName("BALANCE_TYPE");
  TField* opening = moves->FieldByName("OPENING");
  TField* moment = moves->FieldByName("DATEOF");
  TField* delta = moves->FieldByName("DELTA");
  double card = 0, purse = 0;
  // Opening rows must come first in the cursor; the loop stops at the first row that is not one.
  // Type 1 goes to card, other types to purse. The value is assigned, not added, so one row per
  // kind is expected, and a missing kind stays 0.
  for (; !moves->Eof() && opening->AsInteger() == 1; moves->Next())
    (type->AsInteger() == 1 ? card : purse) = delta->AsFloat();
  DS->Append();
  DS->FieldByName("ID")->SetValue(Item->Keys[0]);
  DS->FieldByName("NAME")->SetValue(Item->Keys[1]);
  // These sums run on across the days and the cursor is never rewound, so the moves must come in
  // order of time. With an opening of 100, +20 on day 1 and -5 on day 3, days 0 to 3 give 100,
  // 120, 120, 115.
  double cardMoves = 0, purseMoves = 0;
  for (int i = 0; i < n; ++i) {
    const TDateTime dayEnd = DayEnd(BeginDate, i);
    if (i > 0) {
      for (; !moves->Eof() && moment->AsDateTime().Value <= dayEnd.Value; moves->Next())
        (type->AsInteger() == 1 ? cardMoves : purseMoves) += delta->AsFloat();
    }
    DS->FieldByName("Date_" + IntToStr(i))->SetAsDateTime(dayEnd);
    // Only the stored value is rounded; the running sums keep full precision, so rounding errors
    // do not pile up from day to day.
    DS->FieldByName("Purse_" + IntToStr(i))->SetAsFloat(RoundBalance(purse + purseMoves));
    DS->FieldByName("Card_" + IntToStr(i))->SetAsFloat(RoundBalance(card + cardMoves));
  }
  DS->Post();
}

// Halves go away from zero. For example 1.23456 becomes 1234.56, then 1235, then 1.235.
double TEXLComDailyCardPurseBalance::RoundBalance(double Value) { return std::round(Value * 1000) / 1000; }

// --- the build ---------------------------------------------------------------------------------------

void TEXLComDailyCardPurseBalance::WriteDayColumn(TWorksheet& Sheet, int Day) {
  // Day 0 is written to column E, day 3 to H. The formulas name the fields made in Prepare, so
  // both places must build the names alike; row 11 adds the two rows above it, as in =E9+E10.
  const std::string c = GetColumnName(FirstDayCol + Day);
  auto cell = [&](int row) { return Sheet.Range(c + IntToStr(row)); };
  cell(7).SetFormula("#DS.Date_" + IntToStr(Day));
  cell(7).SetNumberFormat(FormatCodeToLocal("dd.mm.yyyy", Sheet.Workbook().Application().Locale));
  cell(9).SetFormula("#DS.Card_" + IntToStr(Day));
  cell(10).SetFormula("#DS.Purse_" + IntToStr(Day));
  cell(11).SetFormula("=" + c + "9+" + c + "10");
  DrawEdge(cell(7), xlEdgeLeft, xlThin);
  for (int edge : {xlEdgeTop, xlEdgeBottom, xlEdgeRight}) DrawEdge(cell(7), edge, xlMedium);
  for (int row = 9; row <= 11; ++row) {
    DrawEdge(cell(row), xlEdgeLeft, xlThin);
    for (int edge : {xlEdgeTop, xlEdgeBottom, xlEdgeRight}) DrawEdge(cell(row), edge);
  }
  Sheet.Range(c + "9:" + c + "11").SetNumberFormat(GetCurrencyFormat());
}

void TEXLComDailyCardPurseBalance::exlrptMainBeforeBuild() {
  const int n = DayCount(BeginDate, EndDate);
  // With no days, last would be D, left of the first day column, so the sheet is left as it is.
  if (n < 1) return;
  const std::string last = GetColumnName(FirstDayCol + n - 1);
  // The template and the output sheet get the same columns, to keep their addresses in step. Three
  // days insert E:G, push the old E to H, and the bands below then end at G.
  for (TWorksheet* sheet : {&exlrptMain->TemplateSheet(), &exlrptMain->Sheet()}) {
    sheet->Range("E:" + last).EntireColumn().Insert(xlShiftToRight);
    for (int i = 0; i < n; ++i) WriteDayColumn(*sheet, i);
  }
  SetBandRange("Title", "A1:" + last + "8");
  SetBandRange("MasterData", "A9:" + last + "11");
  SetBandRange("Summary", "A12:" + last + "22");
}
