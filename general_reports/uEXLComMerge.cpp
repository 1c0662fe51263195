/*
 * Gathers a quantity and a sum per service for each client and lays the services out as sheet
 * columns. Prepare reads the service list first, because both the data set's fields and the later
 * columns come from it. ProcessItemData then adds cursor rows into the fields AMT_ and SUM_
 * followed by the service id. Before the build, empty fields are zeroed, columns are inserted and
 * filled on the template and output sheets, and the bands are widened to match.
 */
#include "uEXLComMerge.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int FirstServiceCol = 6;  // F

// A Weight of 0 means that no weight is set, only a continuous line.
void Edge(const TXLRange& Range, int Index, int Weight = 0) {
  TXLRangeBorder border = Range.Borders(Index);
  border.SetLineStyle(xlContinuous);
  if (Weight) border.SetWeight(Weight);
}

}  // namespace

TEXLComMerge::TEXLComMerge(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospService = new TOraStoredProc(this);
  ospService->SetName("ospService");
  ospService->SetStoredProcName("OWNER.BALANCEPACK.GET_ACT_SRV_LIST");
  ospMerge = new TOraStoredProc(this);
  ospMerge->SetName("ospMerge");
  ospMerge->SetStoredProcName("OWNER.BALANCEPACK.GET_MERGE");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:L8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:L12");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:L26");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
}

void TEXLComMerge::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComMerge");
  FServiceIds.Clear();
  FServiceCount = 1;
  SetDictField("DateOf", "");
}

void TEXLComMerge::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12, 13});
}

void TEXLComMerge::PrepareData() {
  SummarySet.set(0);
  SetDictField("SummaryDataInfo3", TranslateAplText(rrstrSymbols) + ":");
  SetDictField("SummaryDataInfo4", TranslateAplText(rrstr_smb_FieldNumEXTOfClients));
  TEXLBaseComReportDM::PrepareData();
}

TCustomOraQuery* TEXLComMerge::GetWorkQuery() { return ospMerge; }

std::unique_ptr<TDBItem> TEXLComMerge::MakeItem(TDataSet*, TDataSet* ADataSet) {
  // The order of the keys matters: ProcessItemData takes the name from Keys[1].
  return std::make_unique<TDBItem>(
      VarArrayOf({ADataSet->FieldByName("id")->AsFloat(), ADataSet->FieldByName("Name")->AsString()}));
}

void TEXLComMerge::Prepare() {
  // Closing first makes Open run the query again, so each preparation works from a fresh service
  // list.
  ospService->Close();
  ospService->Open();
  FServices.clear();
  for (ospService->First(); !ospService->Eof(); ospService->Next())
    FServices.emplace_back(ospService->FieldByName("SERVICE_ID")->AsString(),
                           ospService->FieldByName("SERVICE_NAME")->AsString());
  FServiceCount = int(FServices.size());

  DS->Close();
  for (const char* name : {"ID", "Name"})
    if (TField* field = DS->FindField(name)) DS->Fields().Remove(field);
  DS->FieldDefs().Clear();
  DS->FieldDefs().Add("ID", ftFloat);
  DS->FieldDefs().Add("NAME", ftString, 100);
  for (const char* name : {"WHO", "CLIENT_ID_IMP", "CLIENT_TOTAL"}) DS->FieldDefs().Add(name, ftFloat);
  // The service id is part of the field name, and later code finds the fields by it. A cursor row
  // in ProcessItemData must therefore carry an id from this list.
  for (const auto& [id, name] : FServices) {
    DS->FieldDefs().Add("AMT_" + id, ftFloat);
    DS->FieldDefs().Add("SUM_" + id, ftFloat);
  }
  TEXLBaseComReportDM::Prepare();
}

// --- collecting -------------------------------------------------------------------------------------

// One record per client; a second cursor row of one service adds to the
// first, as the client's total does.
void TEXLComMerge::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  if (FServices.empty()) return;
  TCustomOraQuery* cursor = ospMerge;
  cursor->First();
  const Variant imported = cursor->ParamByName("P_CLIENT_ID_IMP")->Value();
  // The record is added before any cursor row is read, so a client without turnover has one too,
  // with a total of 0. Whether it stays is decided at the end.
  DS->AppendRecord({Item->GetID(), VarToStr(Item->Keys[1]), ClientKind, imported, 0.0});
  for (; !cursor->Eof(); cursor->Next()) {
    // Returns to the client's own record before adding; a row for which it is not found is passed
    // over.
    if (!DS->Locate("ID;Name;WHO", VarArrayOf({Item->GetID(), VarToStr(Item->Keys[1]), ClientKind}))) continue;
    const std::string s = cursor->FieldByName("SERVICE_ID")->AsString();
    const double amount = cursor->FieldByName("AMOUNT")->AsFloat(), sum = cursor->FieldByName("SUMMA")->AsFloat();
    DS->Edit();
    TField* amountField = DS->FieldByName("AMT_" + s);
    TField* sumField = DS->FieldByName("SUM_" + s);
    // A field not yet filled reads as 0, so the first row needs no special case. Rows of 10 for
    // 100 and 5 for 50 of one service leave 15 and 150, and add 150 to the client's total.
    amountField->SetAsFloat(amountField->AsFloat() + amount);
    sumField->SetAsFloat(sumField->AsFloat() + sum);
    DS->FieldByName("CLIENT_TOTAL")->SetAsFloat(DS->FieldByName("CLIENT_TOTAL")->AsFloat() + sum);
    DS->FieldByName("CLIENT_ID_IMP")->SetValue(imported);
    DS->Post();
  }
  // The test looks at the money total alone: a client with quantities but a total of exactly 0 is
  // dropped as well, unless idle clients are wanted.
  if (!FShowIdleClients && DS->FieldByName("CLIENT_TOTAL")->AsFloat() == 0) DS->Delete();
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComMerge::exlrptMainBeforeBuild(TEXLReport*) {
  exlrptMain->Options.Exclude(xroConfirmReplace);
  SetNumberFormat("D12", "", 2);
  SetNumberFormat("D16", "", 2);
  for (const auto& [s, name] : FServices) {
    // Services a client did not use are still null here and are set to 0. Testing the quantity is
    // enough, since ProcessItemData fills quantity and sum together.
    for (DS->First(); !DS->Eof(); DS->Next())
      if (DS->FieldByName("AMT_" + s)->IsNull()) {
        DS->Edit();
        DS->FieldByName("AMT_" + s)->SetAsFloat(0);
        DS->FieldByName("SUM_" + s)->SetAsFloat(0);
        DS->Post();
      }
    // The position in this list decides the service's column, so an id is entered once only.
    if (FServiceIds.IndexOf(s) < 0) FServiceIds.Add(s);
  }
  DS->First();
  TWorksheet& templ = exlrptMain->TemplateSheet();
  TWorksheet& output = exlrptMain->Sheet();
  if (FServiceCount > 1) {
    const std::string columns = "G:" + GetColumnName(FServiceCount + FirstServiceCol - 1);
    templ.Range(columns).EntireColumn().Insert(xlShiftToRight);
    output.Range(columns).EntireColumn().Insert(xlShiftToRight);
  }
  for (const auto& [s, name] : FServices) {
    const int b = FServiceIds.IndexOf(s);
    if (b < 0) continue;
    WriteServiceColumn(templ, GetColumnName(b + FirstServiceCol), s, name);
    WriteServiceColumn(output, GetColumnName(b + FirstServiceCol), s, name);
  }
  // With one service the last column is L, the twelfth; each further service moves it one to the
  // right, so four give O.
  FLastCol = GetColumnName(FServiceCount + 11);
  SetBandRange("Title", "A1:" + FLastCol + "8");
  // Without sums the detail band shrinks to the quantity row. A row is deleted only after the
  // service columns are written, because WriteServiceColumn uses the row numbers from before the
  // deletion.
  if (FAmountOnly) {
    SetBandRange("MasterData", "A11:" + FLastCol + "11");
    DeleteRow(16);
  } else {
    SetBandRange("MasterData", "A11:" + FLastCol + "12");
    DeleteRow(17);
    // The client totals are switched off by blanking their two cells; the rows stay, as they also
    // hold the services' sums.
    if (!FShowClientTotals)
      for (const char* cell : {"D12", "D16"}) templ.Range(cell).SetValue(TXLValue(std::string()));
  }
  SetBandRange("Summary", "A15:" + FLastCol + "26");
}

// Fills one service's heading in row 8, its detail in rows 11 and 12 and its totals in rows 15 and
// 16. The sum formulas are left out when only quantities are shown, though borders and formats are
// still set.
void TEXLComMerge::WriteServiceColumn(TWorksheet& Sheet, const std::string& Col, const std::string& ServiceID,
                                      const std::string& Name) {
  auto cell = [&](int row) { return Sheet.Range(Col + IntToStr(row)); };
  cell(8).SetValue(TXLValue(Name));
  cell(11).SetFormula("#DS.AMT_" + ServiceID);
  cell(15).SetFormula("#sum(DS.AMT_" + ServiceID + ")");
  if (!FAmountOnly) {
    cell(12).SetFormula("#DS.SUM_" + ServiceID);
    cell(16).SetFormula("#SUM(DS.SUM_" + ServiceID + ")");
  }
  // Below a quantity there is a hairline when its sum follows in the next row, and a thin line
  // when the quantity stands alone.
  const int w = FAmountOnly ? xlThin : xlHairline;
  Edge(cell(8), xlEdgeLeft, xlThin);
  Edge(cell(8), xlEdgeTop, xlMedium);
  Edge(cell(8), xlEdgeBottom, xlMedium);
  Edge(cell(8), xlEdgeRight, xlMedium);
  Edge(cell(11), xlEdgeLeft, xlThin);
  Edge(cell(11), xlEdgeTop);
  Edge(cell(11), xlEdgeBottom, w);
  Edge(cell(11), xlEdgeRight);
  Edge(cell(12), xlEdgeLeft, xlThin);
  Edge(cell(12), xlEdgeTop);
  Edge(cell(12), xlEdgeBottom);
  Edge(cell(12), xlEdgeRight);
  Edge(cell(15), xlEdgeLeft, xlThin);
  Edge(cell(15), xlEdgeTop, xlMedium);
  Edge(cell(15), xlEdgeBottom, w);
  Edge(cell(15), xlEdgeRight, xlMedium);
  Edge(cell(16), xlEdgeLeft, xlThin);
  Edge(cell(16), xlEdgeTop);
  Edge(cell(16), xlEdgeBottom, xlMedium);
  Edge(cell(16), xlEdgeRight, xlMedium);
  // The id is compared as text; service 1 shows its quantities in the cost format, the others in
  // the amount format.
  const std::string amountFormat = ServiceID == "1" ? GetCostFormat() : GetAmountFormat();
  for (int row : {11, 15}) cell(row).SetNumberFormat(amountFormat);
  for (int row : {12, 16, 17}) cell(row).SetNumberFormat(GetCostFormat());
}
