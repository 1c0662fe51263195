#include "uEXLComDailyCardPurseBalance.h"

#include <cmath>

#include "NumberFormat.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int FirstDayCol = 5;  // E: the day columns are inserted before it
constexpr double DayEndFraction = (86400000.0 - 1) / 86400000.0;  // 23:59:59.999

}  // namespace

TEXLComDailyCardPurseBalance::TEXLComDailyCardPurseBalance(TComponent* AOwner, TOraSession* ASession,
                                                           const std::string& ASchema, TDataSet* ADataSet, int X,
                                                           int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientBalance = new TOraStoredProc(this);
  ospGetClientBalance->SetName("ospGetClientBalance");
  ospGetClientBalance->SetStoredProcName("OWNER.BALANCEPACK.BALANCE_OF_CLIENT");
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

int TEXLComDailyCardPurseBalance::DayCount(TDateTime Begin, TDateTime End) {
  return int(std::floor(End.Value + 1) - std::floor(Begin.Value));
}

TDateTime TEXLComDailyCardPurseBalance::DayEnd(TDateTime Begin, int Index) {
  return TDateTime(std::floor(Begin.Value) + Index + DayEndFraction);
}

void TEXLComDailyCardPurseBalance::AfterCreate() {
  OpenModes = TOpenModes{omExecute};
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
  TOraStoredProc* p = ospGetClientBalance;
  p->ParamByName("P_CLIENT_ID")->SetAsInteger(Item->Keys[0].AsInteger());
  p->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  p->ParamByName("P_SERVICE_ID")->SetAsFloat(1);
  p->ParamByName("P_BALANCE_TYPE")->SetAsFloat(1);
  p->ParamByName("P_ONLY_ACCOUNT")->SetAsFloat(0);
  p->ParamByName("P_IS_PROCESSING")->SetAsFloat(0);
}

// The money at the moment: type 1 of the account alone (so that the day's
// sum does not count the cards twice: type 1 with the cards is the whole
// money), type 2 the cards' purses.
double TEXLComDailyCardPurseBalance::BalanceAt(TDateTime Moment, int BalanceType) {
  TOraStoredProc* p = ospGetClientBalance;
  p->Close();
  p->ParamByName("P_BEGIN_DATE")->SetAsDateTime(Moment);
  p->ParamByName("P_END_DATE")->SetAsDateTime(Moment);
  p->ParamByName("P_BALANCE_TYPE")->SetAsFloat(BalanceType);
  p->ParamByName("P_ONLY_ACCOUNT")->SetAsFloat(BalanceType == 1 ? 1 : 0);
  p->Execute();
  return p->ParamByName("P_AMOUNT_ON_END")->AsFloat();
}

// The balances at the first day's end come from the balance routine; each
// later day's adds the client's moves after it up to that day's end, read
// once for the whole period, rounded as the routine rounds its sums.
void TEXLComDailyCardPurseBalance::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  const int n = DayCount(BeginDate, EndDate);
  double card = 0, purse = 0;
  if (n > 0) {
    card = BalanceAt(DayEnd(BeginDate, 0), 1);
    purse = BalanceAt(DayEnd(BeginDate, 0), 2);
  }
  TOraStoredProc* moves = ospGetClientMoneyMoves;
  if (n > 1) {
    moves->Close();
    moves->ParamByName("P_CLIENT_ID")->SetAsFloat(Item->Keys[0].AsDouble());
    moves->ParamByName("P_WHO")->SetAsInteger(ClientKind);
    moves->ParamByName("P_BEGIN_DATE")->SetAsDateTime(DayEnd(BeginDate, 0));
    moves->ParamByName("P_END_DATE")->SetAsDateTime(DayEnd(BeginDate, n - 1));
    moves->Open();
    moves->First();
  }
  TField* type = n > 1 ? moves->FieldByName("BALANCE_TYPE") : nullptr;
  TField* moment = n > 1 ? moves->FieldByName("DATEOF") : nullptr;
  TField* delta = n > 1 ? moves->FieldByName("DELTA") : nullptr;
  DS->Append();
  DS->FieldByName("ID")->SetValue(Item->Keys[0]);
  DS->FieldByName("NAME")->SetValue(Item->Keys[1]);
  double cardMoves = 0, purseMoves = 0;
  for (int i = 0; i < n; ++i) {
    const TDateTime dayEnd = DayEnd(BeginDate, i);
    if (i > 0) {
      for (; !moves->Eof() && moment->AsDateTime().Value <= dayEnd.Value; moves->Next())
        (type->AsInteger() == 1 ? cardMoves : purseMoves) += delta->AsFloat();
    }
    DS->FieldByName("Date_" + IntToStr(i))->SetAsDateTime(dayEnd);
    DS->FieldByName("Purse_" + IntToStr(i))->SetAsFloat(RoundBalance(purse + purseMoves));
    DS->FieldByName("Card_" + IntToStr(i))->SetAsFloat(RoundBalance(card + cardMoves));
  }
  if (n > 1) moves->Close();
  DS->Post();
}

double TEXLComDailyCardPurseBalance::RoundBalance(double Value) { return std::round(Value * 1000) / 1000; }

// --- the build ---------------------------------------------------------------------------------------

void TEXLComDailyCardPurseBalance::WriteDayColumn(TWorksheet& Sheet, int Day) {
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
  if (n < 1) return;
  const std::string last = GetColumnName(FirstDayCol + n - 1);
  for (TWorksheet* sheet : {&exlrptMain->TemplateSheet(), &exlrptMain->Sheet()}) {
    sheet->Range("E:" + last).EntireColumn().Insert(xlShiftToRight);
    for (int i = 0; i < n; ++i) WriteDayColumn(*sheet, i);
  }
  SetBandRange("Title", "A1:" + last + "8");
  SetBandRange("MasterData", "A9:" + last + "11");
  SetBandRange("Summary", "A12:" + last + "22");
}
