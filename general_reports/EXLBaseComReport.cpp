/*
 * Gives the general reports their shared data path: list items made from the window's data set,
 * query parameters filled by name, and rows gathered into DS before the workbook is built. Prepare
 * empties DS and then counts the items; CountItem either opens the work query for each item or,
 * when a clients' query is worth reading, opens that once and shows one client's rows at a time. A
 * derived constructor adds its fields to DS and points EXLReport at its own report, which
 * AfterCreate then binds. The cell helpers at the end are there for derived modules to call.
 */
#include "EXLBaseComReport.h"

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// The first parameter of the query among the names; nullptr when none.
TOraParam* FirstParam(TCustomOraQuery* Query, std::initializer_list<const char*> Names) {
  // The order of the names is their priority, so a query that has both P_DATE_OF_START and
  // P_BEGIN_DATE gets only the first one filled.
  for (const char* name : Names)
    if (TOraParam* param = Query->FindParam(name)) return param;
  return nullptr;
}

}  // namespace

int SignFactor(TOraPackage& ParamPack) { return ParamPack.VariableByName("MARK").AsInteger() != 0 ? 1 : -1; }

TEXLBaseComReportDM::TEXLBaseComReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // ID and Name are created first, so they are fields 0 and 1 of DS; derived modules append rows
  // by position and rely on that.
  DS = new TClientDataSet(this);
  DS->SetName("DS");
  AddField(DS, "ID", ftFloat)->SetDisplayLabel("№ в БД");
  AddField(DS, "Name", ftString, 100);
}

TField* TEXLBaseComReportDM::AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size) {
  TField* field = CreateFieldOfType(this, Type, Size);
  field->SetFieldName(Name);
  field->SetDataSet(DataSet);
  return field;
}

void TEXLBaseComReportDM::AddGroup(int Group, const std::string& HeaderRange, const std::string& KeyField,
                                   const std::string& FooterRange) {
  // The header reference is used again after the footer band is added, so Bands().Add must leave
  // earlier bands where they are.
  TEXLReportBand& header = EXLReport->Bands().Add(xlrbtGroupHeader, HeaderRange, Group);
  header.KeyField = KeyField;
  header.SetFooter(&EXLReport->Bands().Add(xlrbtGroupFooter, FooterRange, Group));
}

void TEXLBaseComReportDM::DataModuleCreate() {
  TEXLBaseMGComReport_ZKDM::DataModuleCreate();
  NameField = GetParam("USE_NAME_FOR_REPORT")->GetAsBoolean() ? "Name_For_Report" : "Name";
}

void TEXLBaseComReportDM::AfterCreate() {
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  EXLReport->SetDataSet(DS);
  SetTemplateFile("ComReport.xlsx");
}

std::unique_ptr<TDBItem> TEXLBaseComReportDM::MakeItem(TDataSet*, TDataSet* ADataSet) {
  // Keys[0] is the client id and Keys[1] the client name; derived modules read them by these
  // indexes.
  const Variant keys = VarArrayOf({ADataSet->FieldByName("id")->AsFloat(), ADataSet->FieldByName(NameField)->AsString(),
                                   ADataSet->FieldByName("dogovor")->AsString()});
  return TDBItem::CreateWithName(keys, ADataSet->FieldByName("caption")->AsString());
}

void TEXLBaseComReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseMGComReport_ZKDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  if (TOraParam* p = FirstParam(query, {"P_DATE_OF_START", "PDATE_OF_START", "PDATEOFSTART", "PDATESTART",
                                        "P_DATE_START", "P_BEGIN_DATE"}))
    p->SetAsDateTime(BeginDate);
  if (TOraParam* p = FirstParam(query, {"P_DATE_OF_END", "PDATE_OF_END", "PDATEOFEND", "PDATEEND", "P_DATE_END",
                                        "P_END_DATE"}))
    p->SetAsDateTime(EndDate);
  if (TOraParam* p = FirstParam(query, {"PWHO", "P_WHO"})) p->SetAsInteger(ClientKind);
  if (TOraParam* p = FirstParam(query, {"PID_CLIENT", "P_ID_CLIENT", "P_CLIENT_ID"})) p->SetAsFloat(Item->GetID());
}

void TEXLBaseComReportDM::BeforeCountData() {
  TEXLBaseMGComReport_ZKDM::BeforeCountData();
  Clients.Reset();
}

void TEXLBaseComReportDM::CountItem(TDBItem* Item) {
  // Once the clients' query is opened, later items find it so and go straight to Show. While it is
  // absent or not worth reading, the test is made again for the next item and the inherited count
  // runs.
  if (!Clients.Opened())
    if (TOraStoredProc* all = GetClientsQuery(); all && TClientRangeRows::Worth(GetItemList(), GetWorkQuery()->Session())) {
      SetItemParams(Item);  // the work query's inputs, which the clients' routine takes as well
      Clients.Open(all, GetWorkQuery(), GetItemList());
    }
  if (!Clients.Opened()) return TEXLBaseMGComReport_ZKDM::CountItem(Item);
  Clients.Show(static_cast<int>(Item->GetID()));
  ProcessItemData(Item);
}

void TEXLBaseComReportDM::SetTitle(const std::string& Value) {
  std::string title = Value;
  if (ClientKind == 0) title += " (" + TranslateAplText(rrstrPrivatePersons) + ")";
  if (ClientKind == 1) title += " (" + TranslateAplText(rrstrFirms) + ")";
  TEXLBaseMGComReport_ZKDM::SetTitle(title);
}

void TEXLBaseComReportDM::Prepare() {
  TEXLBaseMGComReport_ZKDM::Prepare();
  DS->Close();
  DS->CreateDataSet();
  DoCountData();
  Screen->Cursor = crDefault;
}

// --- the build ------------------------------------------------------------------------------

void TEXLBaseComReportDM::KeepTemplateText(const std::string& Range) {
  // The handler is wrapped at the first range only; a second wrap would save DoSetCellValue as its
  // own former handler, and it would call itself without end.
  if (FKeptAreas.empty()) {
    FFormerCellValue = EXLReport->OnSetCellValue;
    EXLReport->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
      DoSetCellValue(b, t, o, c, v);
    };
  }
  FKeptAreas.push_back(ParseArea(Range));
}

void TEXLBaseComReportDM::DoSetCellValue(TEXLReportBand* Band, int TemplateRow, int OutputRow, int Col,
                                         Variant& Value) {
  for (const TXLArea& area : FKeptAreas)
    if (TemplateRow >= area.Row1 && TemplateRow <= area.Row2 && Col >= area.Col1 && Col <= area.Col2)
      Value = XLValueToVariant(EXLReport->TemplateSheet().Value(TemplateRow, Col));
  // The former handler runs last and so can still replace the kept text.
  if (FFormerCellValue) FFormerCellValue(Band, TemplateRow, OutputRow, Col, Value);
}

void TEXLBaseComReportDM::FormatOutputCell(TWorksheet& Sheet, int Row, int Col, int Kind) {
  Sheet.Cells(Row, Col).SetNumberFormat(Kind == 1 ? GetAmountFormat() : Kind == 2 ? GetCurrencyFormat() : GetCostFormat());
}

void TEXLBaseComReportDM::DrawEdge(const TXLRange& Range, int Index, int Weight) {
  TXLRangeBorder border = Range.Borders(Index);
  border.SetLineStyle(xlContinuous);
  if (Weight) border.SetWeight(Weight);
}

void TEXLBaseComReportDM::HideRows(TWorksheet& Sheet, int Row1, int Row2) {
  // Rows count from 1, and an empty or reversed span such as 5 to 4 hides nothing.
  if (Row1 < 1 || Row2 < Row1) return;
  TXLRange(Sheet, TXLArea{Row1, 1, Row2, 1}).EntireRow().SetRowHeight(0);
}
