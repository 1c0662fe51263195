/*
 * Runs a balance procedure for each pair of chosen client and active service and prints the
 * nonzero results grouped by service. CountItem walks the services and leaves the current one in
 * CurrentServiceID, from which SetItemParams fills the call and ProcessItemData labels the row.
 * SeparateCardRemainder decides between two procedures, data sets and sheets, so it has to be
 * settled before the run and stay unchanged through it. The filter flags are set after
 * AfterCreate, which clears them, and before PrepareData, which reads them. A marker in the last
 * column drives the number formats and is wiped after the build.
 */
#include "EXLComClientItogReport.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int ColH = 8, ColI = 9, ColK = 11, ColN = 14, ColO = 15, ColT = 20;

// A field of the item data set, Null when the window's data set lacks it.
Variant ItemField(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FindField(Name);
  return field ? field->Value() : Variant::Null();
}

// The integer of a report parameter; a missing key fails an assertion.
int ReportParam(const TStringList& Params, const std::string& Title, const std::string& Key) {
  const int index = Params.IndexOfName(Key);
  Assert(index >= 0, Title + ": parameter \"" + Key + "\" not found");
  const std::string& line = Params[index];
  return StrToInt(Trim(line.substr(line.find('=') + 1)));
}

// Only the lowest byte counts: 256 is false, 257 is true.
bool LowByte(int Value) { return (Value & 0xFF) != 0; }

}  // namespace

TEXLComClientItogReportDM::TEXLComClientItogReportDM(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientBalanceFull = new TOraStoredProc(this);
  ospGetClientBalanceFull->SetName("ospGetClientBalanceFull");
  ospGetClientBalanceFull->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENTBALANCE_FULL");
  ospGetClientBalanceFull2 = new TOraStoredProc(this);
  ospGetClientBalanceFull2->SetName("ospGetClientBalanceFull2");
  ospGetClientBalanceFull2->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENTBALANCE_FULL_2");
  ospGetMainMes = new TOraStoredProc(this);
  ospGetMainMes->SetName("ospGetMainMes");
  ospGetMainMes->SetStoredProcName("OWNER.PARAM_PACK.GET_MAIN_MES");
  oqSelectedServices = new TOraQuery(this);
  oqSelectedServices->SetName("oqSelectedServices");
  oqSelectedServices->SetSQLText("SELECT v.ID FROM &shema.V_SERVICE v\r\nWHERE v.RACTIVE = 1\r\n&ORDER &FIELD");
  oqSelectedServices->MacroByName("ORDER")->SetValue("ORDER BY");
  oqSelectedServices->MacroByName("FIELD")->SetValue("ID");

  // The inherited ID and Name are taken out and added again behind the service fields, because
  // AppendRecord in ProcessItemData fills the fields by position.
  for (const char* name : {"ID", "Name"})
    if (TField* field = DS->FindField(name)) DS->Fields().Remove(field);
  AddField(DS, "ID_Usl", ftFloat);
  AddField(DS, "Usl_Name", ftString, 50);
  AddField(DS, "ID", ftFloat)->SetDisplayLabel("№ в БД");
  AddField(DS, "Name", ftString, 120);
  AddField(DS, "ID_GROUP", ftFloat);
  AddField(DS, "GROUP_NAME", ftString, 120);
  AddField(DS, "OKPO", ftString, 20);
  for (const char* name : {"Saldo1", "Saldo2", "Incom", "Obsl", "Spis", "OP", "OS", "COMP"}) AddField(DS, name, ftFloat);
  AddField(DS, "DOGOVOR", ftString, 40);
  AddField(DS, "INN", ftString, 30);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:V7");
  // Service is the outer group and client group the inner one, with footers in rows 13 and 12
  // below the detail row 11. SetSeparateCardRemainder can stretch these three rows to column V.
  AddGroup(1, "A9:V9", "ID_Usl", "A13:P13");
  AddGroup(2, "A10:V10", "ID_GROUP", "A12:P12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:P11");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:P25");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    exlrptMainFormatCell(b, v, s, c, r);
  };
}

void TEXLComClientItogReportDM::AfterCreate() {
  DSPlusSelect = new TClientDataSet(this);
  DSPlusSelect->SetName("DSPlusSelect");
  // The field order is a contract with the second AppendRecord in ProcessItemData, where the card
  // figures follow DOGOVOR and INN comes last.
  AddField(DSPlusSelect, "ID_Usl", ftFloat);
  AddField(DSPlusSelect, "Usl_Name", ftString, 50);
  AddField(DSPlusSelect, "ID", ftFloat)->SetDisplayLabel("№ в БД");
  AddField(DSPlusSelect, "Name", ftString, 100);
  AddField(DSPlusSelect, "ID_GROUP", ftFloat);
  AddField(DSPlusSelect, "GROUP_NAME", ftString, 100);
  AddField(DSPlusSelect, "OKPO", ftString, 20);
  for (const char* name : {"Saldo1", "Saldo2", "Incom", "Obsl", "Spis", "OP", "COMP"})
    AddField(DSPlusSelect, name, ftFloat);
  AddField(DSPlusSelect, "DOGOVOR", ftString, 40);
  for (const char* name : {"Saldo12", "AddOnCard", "DelFromCard", "Saldo22", "op_card", "acc_amount_selling",
                           "acc_amount_OS", "crd_amount_OS"})
    AddField(DSPlusSelect, name, ftFloat);
  AddField(DSPlusSelect, "INN", ftString, 20);
  DSPlusSelect->SetIndexFieldNames("ID_Usl");

  ServiceNames = CreateComponent<TClientItogDM>(this, Schema, Session);
  TEXLBaseComReportDM::AfterCreate();
  // Rows are appended client by client, each client with its services; sorting by service brings a
  // service's rows together, so its group is opened once instead of again for every client.
  DS->SetIndexFieldNames("ID_Usl");
  exlrptMain->SetTemplSheet("ComClientItog");
  AddFieldToDict("ClientTitle");
  AddFieldToDict("mainmes");
  // Choices made before this point are cleared, so SetReportParams belongs after AfterCreate.
  TotalOnly = UseIncomes = UseRealization = UseInRemainder = false;
}

void TEXLComClientItogReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 8, 9, 10, 11, 12});
}

// --- options ----------------------------------------------------------------------------------------

void TEXLComClientItogReportDM::SetTotalOnly(bool Value) {
  TotalOnly = Value;
  if (Value && FindBand("MasterData")) DeleteBand("MasterData");
}

void TEXLComClientItogReportDM::SetSeparateCardRemainder(bool Value) {
  SeparateCardRemainder = Value;
  LastColumn = Value ? "V" : "P";
  const std::pair<const char*, const char*> bands[] = {
      {"MasterData", "11"}, {"GroupFooter2 - GH2", "12"}, {"GroupFooter1 - GH1", "13"}};
  // SetTotalOnly or Prepare may already have removed a band, hence the check. With Value true the
  // detail range becomes A11:V11, otherwise A11:P11.
  for (auto [name, row] : bands)
    if (FindBand(name)) SetBandRange(name, std::string("A") + row + ":" + LastColumn + row);
  SetBandRange("Summary", "A14:" + LastColumn + "25");
}

void TEXLComClientItogReportDM::SetReportParams(const TStringList& Params) {
  const std::string title = GetTitle();
  // The exclusive or turns the flag round: 0 becomes 1 and asks for totals only, 1 becomes 0 and
  // keeps the detail.
  SetTotalOnly(LowByte(ReportParam(Params, title, "OnlyTotal") ^ 1));
  SetUseIncomes(LowByte(ReportParam(Params, title, "Incomes")));
  SetUseRealization(LowByte(ReportParam(Params, title, "Realization")));
  SetUseInRemainder(LowByte(ReportParam(Params, title, "InRemainder")));
}

std::string TEXLComClientItogReportDM::GetFilterText() const {
  std::string text;
  // The conditions are joined with AND, so a row must pass each chosen one: Incomes and
  // InRemainder together give "INCOM <> 0 AND Saldo1<>0".
  if (UseIncomes) text = "INCOM <> 0";
  if (UseRealization) text = text.empty() ? "OBSL<>0" : text + " AND Obsl<>0";
  if (UseInRemainder) text = text.empty() ? "Saldo1<>0" : text + " AND Saldo1<>0";
  return text;
}

std::string TEXLComClientItogReportDM::GetServiceCaption(int ServiceID) {
  std::string name, unit;
  ServiceNames->GetServiceInfo(ServiceID, name, unit);
  return Format("%s (%s)", {name, unit});
}

// --- the run ----------------------------------------------------------------------------------------

TCustomOraQuery* TEXLComClientItogReportDM::GetWorkQuery() {
  // Besides picking the procedure, this points the report at the matching data set and sheet.
  // SetItemParams calls it for each client and service, which repeats the same settings while the
  // flag stays the same.
  if (SeparateCardRemainder) {
    exlrptMain->SetDataSet(DSPlusSelect);
    exlrptMain->SetTemplSheet("ComClientItogPlusSelect");
    return ospGetClientBalanceFull2;
  }
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("ComClientItog");
  return ospGetClientBalanceFull;
}

std::unique_ptr<TDBItem> TEXLComClientItogReportDM::MakeItem(TDataSet*, TDataSet* ADataSet) {
  // ProcessItemData reads these by index: 0 ID, 1 name, 2 and 3 client group, 4 contract, 5 OKPO,
  // 6 INN. Optional fields the window's data set lacks become Null or empty text instead of
  // failing.
  const Variant keys =
      VarArrayOf({ADataSet->FieldByName("ID")->AsFloat(), ADataSet->FieldByName(NameField)->AsString(),
                  ItemField(ADataSet, "ID_GROUP"), VarToStr(ItemField(ADataSet, "GROUP_NAME")),
                  VarToStr(ItemField(ADataSet, "DOGOVOR")), VarToStr(ItemField(ADataSet, "OKPO")),
                  VarToStr(ItemField(ADataSet, "INN"))});
  return TDBItem::CreateWithName(keys, ADataSet->FieldByName("Caption")->AsString());
}

void TEXLComClientItogReportDM::PrepareData() {
  TEXLBaseComReportDM::PrepareData();
  if (ClientKind == 0) SetDictField("ClientTitle", TranslateAplText(rrstrClient));
  if (ClientKind == 1) SetDictField("ClientTitle", TranslateAplText(rrstrFirm));
  ospGetMainMes->ExecProc();
  MainCurrency = ospGetMainMes->ParamByName("RESULT")->AsString();
  SetDictField("mainmes", MainCurrency);
  // The filter holds for the layout with card balances apart too: its
  // data set has the same three fields.
  const std::string filter = GetFilterText();
  if (!filter.empty())
    for (TClientDataSet* data : {DS, DSPlusSelect}) {
      data->SetFilter(filter);
      data->SetFiltered(true);
    }
}

void TEXLComClientItogReportDM::Prepare() {
  // Recreating the data set drops the rows of an earlier run.
  DSPlusSelect->Close();
  DSPlusSelect->CreateDataSet();
  TEXLBaseComReportDM::Prepare();
  if (!WithGroups) {
    if (FindBand("GroupHeader2")) DeleteBand("GroupHeader2");
    if (FindBand("GroupFooter2 - GH2")) DeleteBand("GroupFooter2 - GH2");
  }
}

void TEXLComClientItogReportDM::CountItem(TDBItem* Item) {
  // With no active service the loop does not run and the client gets no row. Otherwise the base's
  // step is repeated per service: 3 clients and 5 services make 15 passes.
  CurrentServiceID = 0;
  oqSelectedServices->Close();
  oqSelectedServices->Open();
  for (oqSelectedServices->First(); !oqSelectedServices->Eof(); oqSelectedServices->Next()) {
    CurrentServiceID = oqSelectedServices->FieldByName("ID")->AsInteger();
    TEXLBaseComReportDM::CountItem(Item);
  }
}

void TEXLComClientItogReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  // The figures come back in output parameters, so the procedure is executed and no cursor is
  // opened.
  OpenModes = TOpenModes{omExecute};
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("PSERVICE")->SetAsFloat(CurrentServiceID);
  if (query == ospGetClientBalanceFull) query->ParamByName("PONLYACCOUNT")->SetAsFloat(0);
}

void TEXLComClientItogReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  auto out = [](TCustomOraQuery* q, const char* name) { return q->ParamByName(name)->AsFloat(); };
  const Variant& k = Item->Keys;
  if (!SeparateCardRemainder) {
    TCustomOraQuery* q = ospGetClientBalanceFull;
    // Slot 0 stays unused so that p[1] to p[8] match parameters P1 to P8.
    double p[9];
    bool any = false;
    for (int i = 1; i <= 8; ++i) {
      p[i] = out(q, ("P" + IntToStr(i)).c_str());
      any = any || p[i] != 0;
    }
    // A row is written when at least one of the eight figures is nonzero. Values follow the field
    // order of DS, not the parameter numbers: P6 goes to Saldo2 right after P1, and P8 to OS ahead
    // of P7 to COMP.
    if (any)
      DS->AppendRecord({CurrentServiceID, GetServiceCaption(CurrentServiceID), k[0], k[1], k[2], k[3], k[5], p[1],
                        p[6], p[2], p[3], p[4], p[5], p[8], p[7], k[4], k[6]});
    DS->SetIndexFieldNames("ID_Usl");
    return;
  }
  TCustomOraQuery* q = ospGetClientBalanceFull2;
  const char* tested[] = {"P11", "P12", "P2",  "P3",  "P4",  "P5", "P61", "P62", "P7", "P22", "P42",
                          "P_CRD_AMOUNT_POSPONED", "P_ACC_AMOUNT_SELLING"};
  bool any = false;
  for (const char* name : tested) any = any || out(q, name) != 0;
  if (!any) return;
  // P11 and P61 land in Saldo1 and Saldo2, P12 and P62 in Saldo12 and Saldo22.
  DSPlusSelect->AppendRecord({CurrentServiceID, GetServiceCaption(CurrentServiceID), k[0], k[1], k[2], k[3], k[5],
                              out(q, "P11"), out(q, "P61"), out(q, "P2"), out(q, "P3"), out(q, "P4"), out(q, "P5"),
                              out(q, "P7"), k[4], out(q, "P12"), out(q, "P22"), out(q, "P42"), out(q, "P62"),
                              out(q, "P_CRD_AMOUNT_POSPONED"), out(q, "P_ACC_AMOUNT_SELLING"),
                              out(q, "P_ACC_AMOUNT_OS"), out(q, "P_CRD_AMOUNT_OS"), k[6]});
}

// --- the build ---------------------------------------------------------------------------------------

void TEXLComClientItogReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  if (!SeparateCardRemainder) SetNumberFormat("J11", "J13", 3);
  if (TotalOnly) SetNumberFormat("A13", "T13", 1);
  if (!FirmsChosen)
    for (TWorksheet* sheet : {&exlrptMain->TemplateSheet(), &exlrptMain->Sheet()}) sheet->Range("F:F").SetColumnWidth(0);
}

void TEXLComClientItogReportDM::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet,
                                                     int Col, int Row) {
  const std::string name = Band->DisplayName();
  if (Band->BandType() != xlrbtMasterData && name != GetGroupFooterName(1) && name != GetGroupFooterName(2)) return;
  // The handler acts once per row, on the cell of the last column, whose value is the marker for
  // the whole row.
  if (Col != GetColumnNumber(LastColumn)) return;
  const bool cost = VarToStr(Value) == "1";
  auto range = [&](int c1, int c2, int kind) {
    for (int c = c1; c <= c2; ++c) FormatOutputCell(Sheet, Row, c, kind);
  };
  if (SeparateCardRemainder) {
    range(ColH, ColT, cost ? 3 : 1);
    return;
  }
  // Column J is left out because exlrptMainBeforeBuild gives it its own format, and O takes format
  // 3 whatever the marker says.
  range(ColH, ColI, cost ? 3 : 1);
  range(ColK, ColN, cost ? 3 : 1);
  range(ColO, ColO, 3);
}

void TEXLComClientItogReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The markers have served exlrptMainFormatCell by now and must not show in the finished sheet.
  Sheet.Range(LastColumn + ":" + LastColumn).ClearContents();
}
