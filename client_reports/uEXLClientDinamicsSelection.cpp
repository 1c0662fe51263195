/*
 * Builds a table of clients by months whose width follows FMonthCount. Prepare defines a MONTH_n
 * field for each month, ProcessItemData spreads a client's amounts over them, and
 * EXLRepBeforeBuild widens the template to match just before the build. MonthStart gives both the
 * dates of the headings and the dates the records are matched against. BeginDate and FMonthCount
 * must therefore be set before Prepare and stay unchanged until the build.
 */
#include "uEXLClientDinamicsSelection.h"

#include "DateTime.h"
#include "Excel.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAccountServiceColumns.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

std::string Letters(int N) { return TEXLBaseReportDM::GetColumnName(N); }

}  // namespace

TEXLClientDinamicsSelection::TEXLClientDinamicsSelection(TComponent* AOwner, TOraSession* ASession,
                                                         const std::string& ASchema, TDataSet* ADataSet, int X,
                                                         int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospCLIENT_DINAMICS_SELECTION = new TOraStoredProc(this);
  ospCLIENT_DINAMICS_SELECTION->SetName("ospCLIENT_DINAMICS_SELECTION");
  ospCLIENT_DINAMICS_SELECTION->SetStoredProcName("OWNER.CLIENTS_PACK.CLIENT_DINAMICS_SELECTION");

  EXLRep = new TEXLReport(this);
  EXLRep->SetName("EXLRep");
  EXLRep->Bands().Add(xlrbtTitle, "A1:E5");
  EXLRep->Bands().Add(xlrbtMasterData, "A6:E6");
  EXLRep->Bands().Add(xlrbtSummary, "A7:E13");
  EXLRep->OnBeforeBuild = [this](TEXLReport*) { EXLRepBeforeBuild(); };
}

void TEXLClientDinamicsSelection::AfterCreate() {
  EXLReport = EXLRep;
  TEXLBaseAmountRep::AfterCreate();
  EXLRep->SetDataSet(DS);
  EXLRep->SetTemplSheet("ClientDinamicsSelection");
}

void TEXLClientDinamicsSelection::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 9});
}

void TEXLClientDinamicsSelection::SetSummaryInfo() {
  TEXLBaseAmountRep::SetSummaryInfo();
  SummarySet.set(0);
}

TDateTime TEXLClientDinamicsSelection::MonthStart(int I) const {
  return IncMonth(StartOfTheMonth(BeginDate), I);
}

void TEXLClientDinamicsSelection::Prepare() {
  SetSummaryDataInfo(TranslateAplText(rrstrSymbols), 1);
  SetSummaryDataInfo(TranslateAplText(rrstr_smb_Client), 2);
  // The number of fields depends on the period, so they are defined anew here and not in the
  // constructor, and the dataset is created once the list is complete.
  AccountServiceColumns::ResetFieldDefs(DS);
  AccountServiceColumns::AddFieldDef(DS, "ID", ftInteger);
  AccountServiceColumns::AddFieldDef(DS, "WHO", ftInteger);
  AccountServiceColumns::AddFieldDef(DS, "CLIENT_NAME", ftString, 255);
  for (int i = 0; i < FMonthCount; ++i) {
    const std::string n = std::to_string(i + 1);
    SetDictField("MONTH_" + n, FormatDateTime("dd/mm/yyyy", MonthStart(i)));
    AccountServiceColumns::AddFieldDef(DS, "MONTH_" + n, ftFloat);
  }
  AccountServiceColumns::AddFieldDef(DS, "TOTAL", ftFloat);
  DS->CreateDataSet();
  TEXLBaseAmountRep::Prepare();
}

// A month's amount goes to the month whose first day is the record's date
// exactly; a record of another date is left out, of the total too.
void TEXLClientDinamicsSelection::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospCLIENT_DINAMICS_SELECTION;
  cursor->First();
  // A client without records gets no row; one whose records all miss the months still gets a row,
  // with a total of 0.
  if (cursor->Eof()) return;
  DS->Append();
  DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
  DS->FieldByName("WHO")->SetValue(Item->Keys[2]);
  DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
  double total = 0;
  for (; !cursor->Eof(); cursor->Next()) {
    TField* date = cursor->FieldByName("DATE_MONTH");
    if (date->IsNull()) continue;
    const double day = date->AsDateTime().Value;
    for (int i = 0; i < FMonthCount; ++i) {
      if (MonthStart(i).Value != day) continue;
      const double amount = Num(cursor, "AMOUNT");
      // The cell is set while the total is added to, so the two agree as long as the cursor brings
      // each month once per client.
      DS->FieldByName("MONTH_" + std::to_string(i + 1))->SetAsFloat(amount);
      total += amount;
      break;
    }
  }
  DS->FieldByName("TOTAL")->SetAsFloat(total);
  DS->Post();
}

// Months start in column C, so for N = 2 column C is copied and inserted at D, and the total moves
// from D to E. Each month copies its left neighbour, hence the months must be added in ascending
// order.
void TEXLClientDinamicsSelection::AddMonthColumn(TWorksheet& Sheet, int N) {
  const std::string previous = Letters(N + 1), column = Letters(N + 2), n = std::to_string(N);
  Sheet.Range(previous + ":" + previous).Copy();
  Sheet.Range(column + ":" + column).Insert(xlShiftToRight);
  // While copy mode is on, an insert puts in the copied cells instead of blank ones; ending it
  // here keeps the column from being inserted again by a later insert.
  Sheet.Workbook().Application().SetCutCopyMode(false);
  // The copied column still carries the marks of the month before, so the heading, detail and sum
  // cells are pointed at month N.
  Sheet.Range(column + "5").SetValue(TXLValue("#MONTH_" + n));
  Sheet.Range(column + "6").SetValue(TXLValue("#DS.MONTH_" + n));
  Sheet.Range(column + "7").SetValue(TXLValue("#SUM(DS.MONTH_" + n + ")"));
  Sheet.Range(column + ":" + column).SetColumnWidth(10);
}

void TEXLClientDinamicsSelection::EXLRepBeforeBuild() {
  for (TWorksheet* sheet : TargetSheets()) {
    // This must come before the months are added: the total is still in column D here, while
    // afterwards D holds the second month.
    if (!FTotals) {
      sheet->Range("7:7").SetRowHeight(0);
      sheet->Range("D:D").SetColumnWidth(0);
    }
  }
  // The template already fits a single month, so its columns and bands stay as they are.
  if (FMonthCount <= 1) return;
  for (int n = 2; n <= FMonthCount; ++n)
    for (TWorksheet* sheet : TargetSheets()) AddMonthColumn(*sheet, n);
  // Three months give column G: A and B, the months in C to E, the total in F and a narrow closing
  // column in G. The bands are stretched that far, or the added columns would fall outside them.
  const std::string last = Letters(FMonthCount + 4);
  SetBandRange("Title", "A1:" + last + "5");
  SetBandRange("MasterData", "A6:" + last + "6");
  SetBandRange("Summary", "A7:" + last + "13");
  for (TWorksheet* sheet : TargetSheets()) sheet->Range(last + ":" + last).SetColumnWidth(2);
}
