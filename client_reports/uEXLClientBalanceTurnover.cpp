/*
 * Spreads balance changes over pairs of columns, one pair per active service, so both the fields
 * of DS and the width of the sheet are made at run time. Prepare reads the services and defines
 * REFILL_n and DISCRD_n; BeforeFillFields then loads FServices. ProcessItemData finds the pair of
 * a change through FServices, and ExlRepBeforeBuild adds and labels the columns from it. The
 * number n has to mean the same service throughout, which rests on both reads using one ordered
 * query and one limit.
 */
#include "uEXLClientBalanceTurnover.h"

#include "LangPack.h"
#include "SysUtils.h"

using namespace AccountServiceColumns;

namespace {

std::string Col(int N) { return TEXLBaseReportDM::GetColumnName(N); }

}  // namespace

TdmEXLClientBalanceTurnover::TdmEXLClientBalanceTurnover(TComponent* AOwner, TOraSession* ASession,
                                                         const std::string& ASchema, TDataSet* ADataSet, int X,
                                                         int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_MAIN_MES = new TOraStoredProc(this);
  ospGET_MAIN_MES->SetName("ospGET_MAIN_MES");
  ospGET_MAIN_MES->SetStoredProcName("OWNER.PARAM_PACK.GET_MAIN_MES");
  oqActiveServices = new TOraQuery(this);
  oqActiveServices->SetName("oqActiveServices");
  oqActiveServices->SetSQLText("SELECT ID, MEASUREMENT, NAME FROM &shema.V_SERVICE\r\nWHERE RACTIVE = 1\r\n&ORDER &FIELD");
  oqActiveServices->MacroByName("ORDER")->SetValue("ORDER BY");
  // Sorting by ID settles which service gets which block number.
  oqActiveServices->MacroByName("FIELD")->SetValue("ID");
  ospGetAccClnBlns = new TOraStoredProc(this);
  ospGetAccClnBlns->SetName("ospGetAccClnBlns");
  ospGetAccClnBlns->SetStoredProcName("OWNER.BALANCEPACK.get_acc_cln_blns");

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:I8");
  ExlRep->Bands().Add(xlrbtMasterData, "A10:I10");
  ExlRep->Bands().Add(xlrbtSummary, "A12:I21");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { ExlRepBeforeBuild(); };
}

void TdmEXLClientBalanceTurnover::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AccountClientBalanceTurnover");
}

void TdmEXLClientBalanceTurnover::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 6, 9, 11, 12});
}

void TdmEXLClientBalanceTurnover::Prepare() {
  oqActiveServices->Close();
  oqActiveServices->Open();
  const std::vector<TServiceInfo> services = ReadServices(oqActiveServices, MaxServices);
  ResetFieldDefs(DS);
  AddFieldDef(DS, "NUM", ftInteger);
  AddFieldDef(DS, "DATE_OF", ftDateTime);
  AddFieldDef(DS, "ID_CLIENT", ftInteger);
  AddFieldDef(DS, "NAME_CLIENT", ftString, 200);
  AddFieldDef(DS, "COMMENT", ftString, 100);
  AddFieldDef(DS, "INN", ftString, 30);
  // Six fixed fields and two per service: three services give twelve, ending with REFILL_3 and
  // DISCRD_3. The set is complete before the inherited Prepare runs.
  for (size_t n = 1; n <= services.size(); ++n)
    for (const char* prefix : {"REFILL_", "DISCRD_"}) AddFieldDef(DS, prefix + std::to_string(n), ftFloat);
  TEXLBaseAmountRep::Prepare();
  SetAccountLegend(*this);
}

void TdmEXLClientBalanceTurnover::BeforeFillFields() {
  TEXLBaseAmountRep::BeforeFillFields();
  FServices = ReadServiceDictionary(*this, ospGET_MAIN_MES, oqActiveServices, MaxServices);
  SetDateOrClientOrder(DS, SortBy);
}

void TdmEXLClientBalanceTurnover::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGetAccClnBlns->ParamByName("POPERATIONS")->SetAsString(Operations);
}

// A change of a service with a block and an amount is one line; a top-up
// goes into the block's first column, anything else into its second.
void TdmEXLClientBalanceTurnover::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGetAccClnBlns;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    // Adding 1 turns the index into the block number used in the field names, and a result of -1
    // into 0, which the test below skips.
    const int n = FindServiceIndex(FServices, cursor->FieldByName("ID_SERVICE")->AsInteger()) + 1;
    TField* amount = cursor->FieldByName("AMOUNT");
    // The amount is tested as text, so a null or blank one is skipped while a zero still makes a
    // line.
    if (n == 0 || Trim(amount->AsString()).empty()) continue;
    const bool topUp = cursor->FieldByName("MARK")->AsInteger() == 1;
    DS->Append();
    // NUM is just 0 here; Number(DS) runs in ExlRepBeforeBuild, on the filled data set.
    DS->FieldByName("NUM")->SetAsInteger(0);
    DS->FieldByName("DATE_OF")->SetValue(cursor->FieldByName("DATE_OF")->Value());
    DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("NAME_CLIENT")->SetAsString(Item->GetCaption());
    DS->FieldByName("COMMENT")->SetAsString(cursor->FieldByName("kommentaryi")->AsString());
    DS->FieldByName("INN")->SetAsString(VarToStr(Item->Keys[3]));
    // With the service in block 2, MARK 1 fills REFILL_2 and any other mark DISCRD_2; the line's
    // other amounts stay unset.
    DS->FieldByName((topUp ? "REFILL_" : "DISCRD_") + std::to_string(n))->SetValue(amount->Value());
    DS->Post();
  }
}

std::unique_ptr<TDBItem> TdmEXLClientBalanceTurnover::MakeItem(TDataSet*, TDataSet* ADataSet) {
  return ClientItem(*this, ADataSet, UseNameForReport);
}

// --- the build --------------------------------------------------------------------------------------------

void TdmEXLClientBalanceTurnover::InsertTurnoverServiceBlock(TWorksheet& Sheet) {
  for (int i = 0; i < 2; ++i) Sheet.Range("H:H").EntireColumn().Insert(xlShiftToRight);
  Edge(Sheet.Range("H8:H12"), xlEdgeRight, xlThin);
  Sheet.Range("F6:I6").Merge();
  Sheet.Range("H7:I7").Merge();
  Edge(Sheet.Range("F6:I6"), xlEdgeBottom, xlMedium);
  Edge(Sheet.Range("H7:I12"), xlEdgeRight, xlMedium);
  Edge(Sheet.Range("H7:I7"), xlEdgeBottom, xlThin);
  Edge(Sheet.Range("H12:I12"), xlEdgeBottom, xlMedium);
  Edge(Sheet.Range("H12:I12"), xlEdgeTop, xlMedium);
}

void TdmEXLClientBalanceTurnover::WriteTurnoverServiceBlock(TWorksheet& Sheet, int N) {
  const std::string k = std::to_string(N);
  // Pair 1 falls on F and G, pair 2 on H and I, pair 3 on J and K.
  const std::string c1 = Col(2 * N + 4), c2 = Col(2 * N + 5);
  // Service 1 gets a different number format kind from the rest. N counts from 1 and FServices
  // from 0, hence N - 1.
  const int kind = FServices[static_cast<size_t>(N - 1)].ID == 1 ? 3 : 1;
  auto cell = [&](const std::string& c, int row) { return Sheet.Range(c + std::to_string(row)); };
  cell(c1, 7).SetValue(TXLValue("#NAME_SERVICE_" + k));
  cell(c1, 8).SetValue(TXLValue(TranslateAplText(rrstr_ReplenishedShort) + ", #SM_" + k));
  cell(c1, 10).SetValue(TXLValue("#DS.Refill_" + k));
  cell(c1, 12).SetValue(TXLValue("#SUM(DS.Refill_" + k + ")"));
  cell(c2, 8).SetValue(TXLValue(TranslateAplText(rrstrChargedOffShort) + ", #SM_" + k));
  cell(c2, 10).SetValue(TXLValue("#DS.DisCrd_" + k));
  cell(c2, 12).SetValue(TXLValue("#sum(DS.DisCrd_" + k + ")"));
  SetNumberFormat(c1 + "10;" + c1 + "12;" + c2 + "10;" + c2 + "12", "", kind);
}

void TdmEXLClientBalanceTurnover::ExlRepBeforeBuild() {
  const int n = static_cast<int>(FServices.size());
  // The template brings the first pair, so three services need two inserts. All inserts are
  // finished before any writing, since a later one at H would push texts already written out of
  // their columns.
  for (TWorksheet* sheet : TargetSheets())
    for (int i = 1; i < n; ++i) InsertTurnoverServiceBlock(*sheet);
  for (TWorksheet* sheet : TargetSheets())
    for (int i = 1; i <= n; ++i) WriteTurnoverServiceBlock(*sheet, i);
  // The bands must follow the widened sheet: with three services the edge is column 18, R, seven
  // past the last pair's K.
  const std::string edge = Col(2 * n + 12);
  SetBandRange("Title", "A1:" + edge + "8");
  SetBandRange("MasterData", "A10:" + edge + "10");
  SetBandRange("Summary", "A12:" + edge + "21");
  Number(DS);
}
