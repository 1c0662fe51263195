/*
 * Turns the account movements of each client into report lines, and fits the sheet to the number
 * of active services before it is filled. Prepare gives DS three fields per service;
 * BeforeFillFields loads the same services into FServices, and a service's position there decides
 * which fields ProcessItemData writes. ExlRepBeforeBuild then inserts and fills the column blocks
 * and moves the band edges. While cells are written, the format handler records the first and last
 * data rows, which ExlRepAfterBuild needs to place its sums. Fields, FServices and column blocks
 * must keep one service order.
 */
#include "uEXLAmountClientBalance2.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AccountServiceColumns;

namespace {

// Columns count from 1, so 7 is G and 12 is L; the block arithmetic below depends on it.
std::string Col(int N) { return TEXLBaseReportDM::GetColumnName(N); }

}  // namespace

TdmEXLAmountClientBalance2::TdmEXLAmountClientBalance2(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_MAIN_MES = new TOraStoredProc(this);
  ospGET_MAIN_MES->SetName("ospGET_MAIN_MES");
  ospGET_MAIN_MES->SetStoredProcName("OWNER.PARAM_PACK.GET_MAIN_MES");
  oqActiveServices = new TOraQuery(this);
  oqActiveServices->SetName("oqActiveServices");
  // Service 1 is left out because ProcessItemData treats it as money with a field of its own.
  // Sorting by ID gives repeated reads the same order, on which the numbered fields rely.
  oqActiveServices->SetSQLText(
      "SELECT ID, MEASUREMENT, NAME FROM &shema.V_SERVICE\r\nWHERE RACTIVE = 1 AND ID > 1\r\n&ORDER &FIELD");
  oqActiveServices->MacroByName("ORDER")->SetValue("ORDER BY");
  oqActiveServices->MacroByName("FIELD")->SetValue("ID");
  ospGET_ACC_CLN_BLNS_2 = new TOraStoredProc(this);
  ospGET_ACC_CLN_BLNS_2->SetName("ospGET_ACC_CLN_BLNS_2");
  ospGET_ACC_CLN_BLNS_2->SetStoredProcName("OWNER.BALANCEPACK.GET_ACC_CLN_BLNS_2");

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  // These are the ranges of the template with one service block; ExlRepBeforeBuild replaces them
  // once the columns are inserted.
  ExlRep->Bands().Add(xlrbtTitle, "A1:P8");
  ExlRep->Bands().Add(xlrbtMasterData, "A10:P10");
  ExlRep->Bands().Add(xlrbtSummary, "A12:P21");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { ExlRepBeforeBuild(); };
  // The final data rows are not known beforehand, so the range is widened cell by cell. Cells of
  // the title and summary bands leave it alone.
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant&, TWorksheet&, int, int r, int) {
    if (b && b->DisplayName() == "MasterData") {
      FirstDataRow = std::min(FirstDataRow, r);
      LastDataRow = std::max(LastDataRow, r);
    }
  };
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { ExlRepAfterBuild(s); };
  DoAutoFitColumn = true;
  AutoFitColumn = "F";
}

void TdmEXLAmountClientBalance2::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AccountClientBalance-2");
  // A first row above the last one stands for "no data yet": with 10 and 9 left as they are,
  // ExlRepAfterBuild returns at once.
  FirstDataRow = 10;
  LastDataRow = 9;
}

void TdmEXLAmountClientBalance2::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 6, 9, 11, 12});
}

void TdmEXLAmountClientBalance2::Prepare() {
  oqActiveServices->Close();
  oqActiveServices->Open();
  const std::vector<TServiceInfo> services = ReadServices(oqActiveServices, MaxServices);
  // The width of the set depends on the services: 7 fixed fields and 3 per service, so 13 fields
  // for two services. The old definitions go first, and the new ones are in place when the base
  // Prepare runs.
  ResetFieldDefs(DS);
  AddFieldDef(DS, "NUM", ftInteger);
  AddFieldDef(DS, "DATE_OF", ftDateTime);
  AddFieldDef(DS, "ID_CLIENT", ftInteger);
  AddFieldDef(DS, "NAME_CLIENT", ftString, 200);
  AddFieldDef(DS, "FILLCUR", ftFloat);
  AddFieldDef(DS, "EMPLOYE", ftString, 150);
  AddFieldDef(DS, "OPERATION", ftString, 100);
  for (size_t n = 1; n <= services.size(); ++n)
    for (const char* prefix : {"REFILL_", "DISCRD_", "PRICE_"}) AddFieldDef(DS, prefix + std::to_string(n), ftFloat);
  TEXLBaseAmountRep::Prepare();
  SetAccountLegend(*this);
}

void TdmEXLAmountClientBalance2::BeforeFillFields() {
  TEXLBaseAmountRep::BeforeFillFields();
  // FServices[0] has to be the service behind REFILL_1, FServices[1] the one behind REFILL_2, and
  // so on. Using the same query and limit as Prepare keeps them in step.
  FServices = ReadServiceDictionary(*this, ospGET_MAIN_MES, oqActiveServices, MaxServices);
  SetDateOrClientOrder(DS, SortBy);
}

// ShowAdd and ShowDisc are not passed to the procedure; ProcessItemData applies them to the rows
// that come back.
void TdmEXLAmountClientBalance2::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGET_ACC_CLN_BLNS_2->ParamByName("P_POSTPONED")->SetAsInteger(Postponed);
  ospGET_ACC_CLN_BLNS_2->ParamByName("P_CORRECT")->SetAsInteger(Correct);
  ospGET_ACC_CLN_BLNS_2->ParamByName("P_PURSE")->SetAsInteger(Purse);
  ospGET_ACC_CLN_BLNS_2->ParamByName("P_RETURNACC")->SetAsInteger(ReturnAcc);
}

// A money line carries its signed amount; a service line its top-up or
// write-off and its price in that service's block. Lines of services that
// have no block are left out.
void TdmEXLAmountClientBalance2::ProcessItemData(TDBItem* Item) {
  // The cursor is read as it stands, so the procedure must already have run for this client.
  TDataSet* cursor = ospGET_ACC_CLN_BLNS_2;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const int mark = cursor->FieldByName("MARK")->AsInteger();
    // A row whose MARK is neither 1 nor -1 is dropped whatever the two switches say.
    if (!((mark == 1 && ShowAdd) || (mark == -1 && ShowDisc))) continue;
    const int service = cursor->FieldByName("ID_SERVICE")->AsInteger();
    const Variant amount = cursor->FieldByName("AMOUNT")->Value();
    int n = 0;
    if (service != 1) {
      // Turns a position counted from 0 into a field number: position 0 gives 1, and the -1 of an
      // unknown service gives 0. Money skips this and keeps n at 0, so no block field is written
      // for it below.
      n = FindServiceIndex(FServices, service) + 1;
      if (n == 0) continue;
    }
    DS->Append();
    DS->FieldByName("NUM")->SetAsInteger(0);
    DS->FieldByName("DATE_OF")->SetValue(cursor->FieldByName("DATE_OF")->Value());
    DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("NAME_CLIENT")->SetAsString(Item->GetCaption());
    // An AMOUNT of 250 with MARK -1 is stored as -250. Service rows keep AMOUNT unchanged, because
    // the choice of REFILL_ or DISCRD_ already shows the direction.
    if (service == 1) DS->FieldByName("FILLCUR")->SetAsFloat(cursor->FieldByName("AMOUNT")->AsFloat() * mark);
    DS->FieldByName("EMPLOYE")->SetAsString(cursor->FieldByName("Employe")->AsString());
    DS->FieldByName("OPERATION")->SetAsString(cursor->FieldByName("Operation")->AsString());
    if (n > 0) {
      const std::string k = std::to_string(n);
      DS->FieldByName((mark == 1 ? "REFILL_" : "DISCRD_") + k)->SetValue(amount);
      DS->FieldByName("PRICE_" + k)->SetValue(cursor->FieldByName("PRICE")->Value());
    }
    DS->Post();
  }
}

std::unique_ptr<TDBItem> TdmEXLAmountClientBalance2::MakeItem(TDataSet*, TDataSet* ADataSet) {
  return ClientItem(*this, ADataSet, UseNameForReport);
}

// --- the build --------------------------------------------------------------------------------------------

// Five columns inserted at L (before the totals block) with their borders.
void TdmEXLAmountClientBalance2::InsertServiceBlock(TWorksheet& Sheet) {
  // The first block stays at G:K, so the second begins at L. A further call inserts at L again and
  // pushes the earlier insert right with its borders: two calls leave blocks at G:K, L:P and Q:U.
  for (int i = 0; i < 5; ++i) Sheet.Range("L:L").EntireColumn().Insert(xlShiftToRight);
  Edge(Sheet.Range("L8:L12"), xlEdgeRight, xlThin);
  Sheet.Range("G6:P6").Merge();
  Sheet.Range("L7:P7").Merge();
  Edge(Sheet.Range("G6:P6"), xlEdgeBottom, xlMedium);
  Edge(Sheet.Range("L7:P12"), xlEdgeRight, xlMedium);
  Edge(Sheet.Range("L7:P7"), xlEdgeBottom, xlThin);
}

// Computes the place of block N in the finished layout, so the column insertions must be over
// before the first call.
void TdmEXLAmountClientBalance2::WriteServiceBlock(TWorksheet& Sheet, int N) {
  const std::string k = std::to_string(N);
  std::string c[6];
  // Block 2 gets columns 12 to 16, L to P. Index 0 is unused, so that c[i] matches the block's
  // column numbers 1 to 5.
  for (int i = 1; i <= 5; ++i) c[i] = Col(5 * N + 1 + i);
  auto cell = [&](int i, int row) { return Sheet.Range(c[i] + std::to_string(row)); };
  auto format = [&](int i, int row, int kind) { SetNumberFormat(c[i] + std::to_string(row), "", kind); };
  const std::string sm = ", #SM_" + k, mm = ", #MM";
  cell(1, 7).SetValue(TXLValue("#NAME_SERVICE_" + k));
  cell(1, 8).SetValue(TXLValue(TranslateAplText(rrstr_ReplenishedShort) + sm));
  cell(2, 8).SetValue(TXLValue(TranslateAplText(rrstrChargedOffShort) + sm));
  cell(3, 8).SetValue(
      TXLValue(TranslateAplText(rrstrTotal) + " " + AnsiLowerCase(TranslateAplText(rrstr_ReplenishedShort)) + sm));
  cell(4, 8).SetValue(TXLValue(TranslateAplText(rrstrPrice) + mm));
  cell(5, 8).SetValue(TXLValue(TranslateAplText(rrstrSum) + mm));
  cell(1, 10).SetValue(TXLValue("#DS.Refill_" + k));
  cell(2, 10).SetValue(TXLValue("#DS.DisCrd_" + k));
  // For block 1, I10 becomes =G10-H10 and K10 becomes =I10*J10. Neither value is a field of DS.
  cell(3, 10).SetFormula("=" + c[1] + "10-" + c[2] + "10");
  cell(4, 10).SetValue(TXLValue("#DS.Price_" + k));
  cell(5, 10).SetFormula("=" + c[3] + "10*" + c[4] + "10");
  // The sum column gets a format in row 12 but no tag, as DS has no field to total;
  // ExlRepAfterBuild adds up its cells instead.
  cell(1, 12).SetValue(TXLValue("#SUM(DS.Refill_" + k + ")"));
  cell(2, 12).SetValue(TXLValue("#sum(DS.DisCrd_" + k + ")"));
  cell(3, 12).SetFormula("=" + c[1] + "12-" + c[2] + "12");
  format(1, 10, 1);
  format(2, 10, 1);
  format(3, 10, 1);
  format(4, 10, 2);
  format(5, 10, 3);
  format(1, 12, 1);
  format(2, 12, 1);
  format(3, 12, 1);
  format(5, 12, 3);
}

void TdmEXLAmountClientBalance2::WriteTotalFormulas(TWorksheet& Sheet) {
  const int n = static_cast<int>(FServices.size());
  std::string quantity = "=", sum = "=";
  for (int i = 1; i <= n; ++i) {
    // With two services the formulas are =I10+N10+0 and =+K10++P10+0. The closing 0 completes the
    // last plus sign, and leaves a valid =0 when there are no services.
    quantity += Col(5 * i + 4) + "10+";
    sum += "+" + Col(5 * i + 6) + "10+";
  }
  Sheet.Range(Col(5 * n + 8) + "10").SetFormula(quantity + "0");
  Sheet.Range(Col(5 * n + 9) + "10").SetFormula(sum + "0");
}

void TdmEXLAmountClientBalance2::ExlRepBeforeBuild() {
  // These letters hold just until columns are inserted; afterwards the formats travel with their
  // columns. With three services M moves ten columns to W, which is 5 * 3 + 8, where
  // WriteTotalFormulas puts the quantity.
  SetNumberFormat("L10;L12", "", 3);
  SetNumberFormat("M10;M12", "", 1);
  SetNumberFormat("N10;N12", "", 3);
  const int n = static_cast<int>(FServices.size());
  // The template already has room for the first block, so n services need n - 1 insertions.
  for (TWorksheet* sheet : TargetSheets())
    for (int i = 1; i < n; ++i) InsertServiceBlock(*sheet);
  for (TWorksheet* sheet : TargetSheets()) {
    for (int i = 1; i <= n; ++i) WriteServiceBlock(*sheet, i);
    WriteTotalFormulas(*sheet);
  }
  // The bands must reach over the inserted blocks. Two services end at column 20, T; the limit of
  // 49 services ends at column 255.
  LastColumn = Col(5 * n + 10);
  SetBandRange("Title", "A1:" + LastColumn + "8");
  SetBandRange("MasterData", "A10:" + LastColumn + "10");
  SetBandRange("Summary", "A12:" + LastColumn + "22");
  Number(DS);
}

// Column sums under the lines: the sum of every block, the totals.
void TdmEXLAmountClientBalance2::ExlRepAfterBuild(TWorksheet& Sheet) {
  if (LastDataRow < FirstDataRow) return;
  const int n = static_cast<int>(FServices.size());
  std::vector<int> columns;
  for (int i = 1; i <= n; ++i) columns.push_back(5 * i + 6);
  for (int c : {5 * n + 11, 5 * n + 8, 5 * n + 9}) columns.push_back(c);
  // With data in rows 10 to 14 the sums go to row 15, and the sum of block 1 reads =SUM(K10:K14).
  const std::string row = std::to_string(LastDataRow + 1);
  for (int c : columns) {
    const std::string x = Col(c);
    Sheet.Range(x + row)
        .SetFormula("=SUM(" + x + std::to_string(FirstDataRow) + ":" + x + std::to_string(LastDataRow) + ")");
  }
}
