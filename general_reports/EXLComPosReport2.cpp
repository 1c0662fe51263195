/*
 * Builds a turnover sheet whose columns depend on which services are active at run time. Prepare
 * reads the active ids and shapes DS with four fields per service; ProcessItemData then gathers
 * the cursor rows into one record per client and outlet. Before the build, columns are inserted
 * into the template and the output sheet, each is filled with tags for its service, and the bands
 * are widened to cover them. The id list from Prepare links all these steps, so Prepare has to run
 * before data is collected or the sheet is built.
 */
#include "EXLComPosReport2.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// The service at position b of the list stands in column 6 + b: the first in F, the third in H.
constexpr int FirstServiceCol = 6;  // F

}  // namespace

TEXLComPosReport2DM::TEXLComPosReport2DM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientPosBalance = new TOraStoredProc(this);
  ospGetClientPosBalance->SetName("ospGetClientPosBalance");
  ospGetClientPosBalance->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_POS_BALANSE_2");
  ospGetClientPosBalance->SetUnidirectional(true);
  oqActiveServices = new TOraQuery(this);
  oqActiveServices->SetName("oqActiveServices");
  oqActiveServices->SetSQLText("SELECT t.ID\r\nFROM   &shema.v_service t\r\nWHERE  t.RACTIVE = 1");
  oqServices = new TOraQuery(this);
  oqServices->SetName("oqServices");
  // Asks for active services only, so an inactive id gives no row and ProcessItemData passes over
  // its turnover.
  oqServices->SetSQLText(
      "SELECT SRV.NAME,\r\n       SRV.ID  \r\nFROM   &shema.V_SERVICE SRV\r\nWHERE  SRV.ID = :id\r\n"
      "and    SRV.RACTIVE = 1");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  // The bands are laid out for one service, in column F; exlrptMainBeforeBuild widens them once
  // the number of services is known.
  exlrptMain->Bands().Add(xlrbtTitle, "A1:F8");
  AddGroup(1, "A10:F10", "ID", "A21:F22");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:F16");
  exlrptMain->Bands().Add(xlrbtSummary, "A24:F34");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
}

void TEXLComPosReport2DM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComPos2");
  FServiceIds.Clear();
  // One service needs no inserted columns, which fits the sheet as the template has it until
  // Prepare counts the real ones.
  FServiceCount = 1;
}

void TEXLComPosReport2DM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12});
}

void TEXLComPosReport2DM::PrepareData() {
  SummarySet.set(0).set(6).set(8);
  TEXLBaseComReportDM::PrepareData();
}

TCustomOraQuery* TEXLComPosReport2DM::GetWorkQuery() { return ospGetClientPosBalance; }

void TEXLComPosReport2DM::Prepare() {
  oqActiveServices->Close();
  oqActiveServices->Open();
  FActive.clear();
  for (oqActiveServices->First(); !oqActiveServices->Eof(); oqActiveServices->Next())
    FActive.push_back(oqActiveServices->FieldByName("ID")->AsString());
  FServiceCount = int(FActive.size());
  oqActiveServices->Close();

  DS->Close();
  // Fields that already exist would keep the data set from making its fields out of the
  // definitions, so the two are removed first.
  for (const char* name : {"ID", "Name"})
    if (TField* field = DS->FindField(name)) DS->Fields().Remove(field);
  DS->FieldDefs().Clear();
  DS->FieldDefs().Add("ID", ftFloat);
  DS->FieldDefs().Add("NAME", ftString, 100);
  DS->FieldDefs().Add("POS_NAME", ftString, 140);
  // The id becomes part of the field names. Services 1 and 7 give AMOUNT_1 and AMOUNT_7 among
  // others, 3 + 2 * 4 = 11 fields in all.
  for (const std::string& s : FActive) {
    DS->FieldDefs().Add("SERVICE_" + s, ftString, 10);
    DS->FieldDefs().Add("ID_SERVICE_" + s, ftString, 40);
    DS->FieldDefs().Add("AMOUNT_" + s, ftFloat);
    DS->FieldDefs().Add("SUMM_" + s, ftFloat);
  }
  // Comes last, so that the inherited preparation meets DS in its new shape.
  TEXLBaseComReportDM::Prepare();
}

// --- collecting -------------------------------------------------------------------------------------

// One record per client and outlet; a second cursor row of the same
// client, outlet and service adds to the first.
void TEXLComPosReport2DM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  for (; !cursor->Eof(); cursor->Next()) {
    const std::string s = cursor->FieldByName("ID_SERVICE")->AsString();
    oqServices->Close();
    oqServices->ParamByName("id")->SetAsString(s);
    oqServices->Open();
    // The second test covers a service that is active now but was not when Prepare made the
    // fields; it has no column to go to.
    if (oqServices->IsEmpty() || !DS->FindField("AMOUNT_" + s)) continue;
    const Variant outlet = cursor->FieldByName("POS_NAME")->Value();
    // Outlets are told apart by name only, so two of the same name under one client share a
    // record. Either way the wanted record is the current one afterwards, which Edit relies on.
    if (!DS->Locate("ID;NAME;POS_NAME", VarArrayOf({Item->Keys[0], Item->Keys[1], outlet})))
      DS->AppendRecord({Item->Keys[0], Item->Keys[1], outlet});
    DS->Edit();
    DS->FieldByName("SERVICE_" + s)->SetAsString(oqServices->FieldByName("NAME")->AsString());
    DS->FieldByName("ID_SERVICE_" + s)->SetAsString(s);
    TField* amount = DS->FieldByName("AMOUNT_" + s);
    TField* sum = DS->FieldByName("SUMM_" + s);
    // Adds rather than assigns: rows of 10 and 5 for the same service and outlet leave 15.
    amount->SetAsFloat(amount->AsFloat() + cursor->FieldByName("AMOUNT")->AsFloat());
    sum->SetAsFloat(sum->AsFloat() + cursor->FieldByName("AFTER_SUMPRICE")->AsFloat());
    DS->Post();
  }
  oqServices->Close();
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComPosReport2DM::exlrptMainBeforeBuild(TEXLReport*) {
  SetNumberFormat("F16", "", 3);
  SetNumberFormat("F22", "", 3);
  SetNumberFormat("F25", "", 3);
  exlrptMain->Options.Exclude(xroConfirmReplace);
  for (const std::string& s : FActive) {
    // A service not supplied at an outlet left its fields null; they become 0 so that the sheet
    // shows a figure in every service column.
    for (DS->First(); !DS->Eof(); DS->Next())
      if (DS->FieldByName("AMOUNT_" + s)->IsNull()) {
        DS->Edit();
        DS->FieldByName("AMOUNT_" + s)->SetAsFloat(0);
        DS->FieldByName("SUMM_" + s)->SetAsFloat(0);
        DS->Post();
      }
    // The position in this list decides the column. An id already there is not added again, so
    // repeated builds do not shift the columns.
    if (FServiceIds.IndexOf(s) < 0) FServiceIds.Add(s);
  }
  // The loops above leave the cursor at the end of DS.
  DS->First();
  TWorksheet& templ = exlrptMain->TemplateSheet();
  TWorksheet& output = exlrptMain->Sheet();
  // The sheets are made afresh for every build: the columns are inserted
  // into the sheet as the template file has it.
  if (FServiceCount > 1) {
    // Column F exists already, so one column fewer than there are services is inserted: with three
    // services the range is G:H, as 3 + 6 - 1 = 8.
    const std::string columns = "G:" + GetColumnName(FServiceCount + FirstServiceCol - 1);
    // Both sheets get the same columns, so that a template cell and its output cell keep the same
    // letter.
    templ.Range(columns).EntireColumn().Insert(xlShiftToRight);
    output.Range(columns).EntireColumn().Insert(xlShiftToRight);
  }
  for (const std::string& s : FActive) {
    const int b = FServiceIds.IndexOf(s);
    if (b < 0) continue;
    const std::string col = GetColumnName(b + FirstServiceCol);
    WriteServiceColumn(templ, col, s);
    WriteServiceColumn(output, col, s);
  }
  FLastCol = GetColumnName(FServiceCount + FirstServiceCol - 1);
  // Columns beyond F belong to no band until the ranges are widened. With three services
  // MasterData becomes A15:H16.
  SetBandRange("Title", "A1:" + FLastCol + "8");
  SetBandRange("GroupHeader1", "A10:" + FLastCol + "10");
  SetBandRange("MasterData", "A15:" + FLastCol + "16");
  SetBandRange("GroupFooter1 - GH1", "A21:" + FLastCol + "22");
  SetBandRange("Summary", "A24:" + FLastCol + "34");
}

void TEXLComPosReport2DM::WriteServiceColumn(TWorksheet& Sheet, const std::string& Col, const std::string& ServiceID) {
  oqServices->Close();
  oqServices->ParamByName("id")->SetAsInteger(StrToInt(ServiceID));
  oqServices->Open();
  auto cell = [&](int row) { return Sheet.Range(Col + IntToStr(row)); };
  // Row 8 is the column heading. Below it quantity and cost come in pairs: rows 15 and 16 for the
  // outlet, 21 and 22 for the client, 24 and 25 for the grand total.
  cell(8).SetValue(TXLValue(oqServices->FieldByName("NAME")->AsString()));
  oqServices->Close();
  cell(15).SetFormula("#DS.Amount_" + ServiceID);
  cell(16).SetFormula("#DS.Summ_" + ServiceID);
  cell(21).SetFormula("#sum(DS.Amount_" + ServiceID + ")");
  cell(22).SetFormula("#SUM(DS.Summ_" + ServiceID + ")");
  cell(24).SetFormula("#sum(DS.Amount_" + ServiceID + ")");
  cell(25).SetFormula("#SUM(DS.Summ_" + ServiceID + ")");
  // Service 1 has its quantity shown in the cost format, as in the cost rows.
  const std::string amountFormat = ServiceID == "1" ? GetCostFormat() : GetAmountFormat();
  for (int row : {15, 21, 24}) cell(row).SetNumberFormat(amountFormat);
  for (int row : {16, 22, 25}) cell(row).SetNumberFormat(GetCostFormat());

  DrawEdge(cell(7), xlEdgeTop, xlMedium);
  DrawEdge(cell(7), xlEdgeRight, xlMedium);
  // Each call stretches the merged heading to its own column. As the columns are written from left
  // to right, the last call makes it span them all.
  Sheet.Range("F7:" + Col + "7").Merge();
  for (int row : {8, 15, 16, 21, 22, 24, 25}) {
    DrawEdge(cell(row), xlEdgeLeft, xlThin);
    DrawEdge(cell(row), xlEdgeTop, xlThin);
    DrawEdge(cell(row), xlEdgeBottom, xlThin);
    DrawEdge(cell(row), xlEdgeRight, xlMedium);
  }
  // Has to follow the loop, which drew these bottom edges thin; the medium line closes each block
  // of totals.
  for (int row : {22, 25}) DrawEdge(cell(row), xlEdgeBottom, xlMedium);
  DrawEdge(cell(8), xlEdgeTop, xlMedium);
  DrawEdge(cell(8), xlEdgeBottom, xlMedium);
  // The client's heading row loses its left edge here, so no line separates it from the column
  // before.
  cell(10).Borders(xlEdgeLeft).SetLineStyle(xlLineStyleNone);
  DrawEdge(cell(10), xlEdgeTop, xlThin);
  DrawEdge(cell(10), xlEdgeBottom, xlThin);
  DrawEdge(cell(10), xlEdgeRight, xlMedium);
}

void TEXLComPosReport2DM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Column D can be fitted only now, when the build has put its texts in.
  Sheet.Range("D:D").EntireColumn().AutoFit();
}
