/*
 * Runs a database routine for each statistical report, copies its rows into a client dataset and
 * lays them out on one sheet of an Excel template. A report's constructor calls Define, which
 * creates the procedure, the dataset's fields and the build handlers, and then adds its bands.
 * AfterCreate binds the dataset, template and sheet, so it has to follow the constructor. Prepare
 * passes the parameters through SetParams and fills the dataset through CopyRow. During the build,
 * BeforeBuild and the cell handler apply number formats, relying on the service name that Prepare
 * found.
 */
#include "EXLBaseStatInfoReport.h"

#include "LangPack.h"
#include "SysUtils.h"

TEXLBaseStatInfoReportDM::TEXLBaseStatInfoReportDM(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // The module is passed as owner of both components, so no code here deletes them.
  DS = new TClientDataSet(this);
  DS->SetName("DS");
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  // The base class works with its report through EXLReport, so both pointers must name the same
  // object.
  EXLReport = exlrptMain;
}

// The fields added here give DS its structure, so they have to exist before Prepare calls
// CreateDataSet. Size matters for string fields; the others leave it at 0.
TField* TEXLBaseStatInfoReportDM::AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size) {
  TField* field = CreateFieldOfType(this, Type, Size);
  field->SetFieldName(Name);
  field->SetDataSet(DataSet);
  return field;
}

void TEXLBaseStatInfoReportDM::AfterCreate() {
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  exlrptMain->SetDataSet(DS);
  SetTemplateFile("StatInfoZKRep.xlsx");
  SetDictField("DateCaption", "");
  MainServiceName.clear();
}

std::string TEXLBaseStatInfoReportDM::GetDateCaption() {
  // Reports 6 and 16 set this flag. Neither overrides SetParams, so no period reaches their
  // routines and a period line would misstate the figures.
  if (!FiguresOfToday) return TEXLBaseMGComReport_ZKDM::GetDateCaption();
  return "на " + FormatDateTime(DateTimeFormat, GetReportDateTime());
}

// --- the plain reports ---------------------------------------------------------------------------

void TEXLStatPlainDM::Define(const char* Sheet, const char* Routine, std::initializer_list<TFieldDecl> Fields) {
  FSheet = Sheet;
  FProc = new TOraStoredProc(this);
  FProc->SetName("ospMain");
  // Routine is the bare name within the package; the prefix is added here.
  FProc->SetStoredProcName(std::string("OWNER.STAT_PACK.") + Routine);
  for (const TFieldDecl& f : Fields) AddField(DS, f.Name, f.Type, f.Size);
  // The handler calls the virtual method when the report is built, not now. Define runs inside a
  // constructor, but by build time the object is complete and the report's own override is
  // reached.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { BeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant&, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    // FRuleRow stays 0 in a report without a rule. The comparison uses the template row, not the
    // output row, because one template line yields many output lines. With the rule of report 6
    // (row 6, column 3, cells 4 to 8), a line whose cell C holds the service's name gets the cost
    // format in D to H.
    if (FRuleRow == 0 || TemplateRow != FRuleRow || Col != FRuleCol || MainServiceName.empty()) return;
    if (Sheet.Cells(Row, Col).Text() != MainServiceName) return;
    for (int c : FRuleCols) Sheet.Cells(Row, c).SetNumberFormat(GetCostFormat());
  };
}

void TEXLStatPlainDM::AfterCreate() {
  TEXLBaseStatInfoReportDM::AfterCreate();
  // FSheet was stored by Define in the constructor; the inherited call has already chosen the
  // workbook.
  exlrptMain->SetTemplSheet(FSheet);
}

// Rows and columns count from 1, so column 3 is C. A report has a single rule: a second call
// replaces the first.
void TEXLStatPlainDM::MainServiceRule(int TemplateRow, int Col, std::vector<int> Cols) {
  FRuleRow = TemplateRow;
  FRuleCol = Col;
  FRuleCols = std::move(Cols);
}

void TEXLStatPlainDM::Prepare() {
  TEXLBaseStatInfoReportDM::Prepare();
  // Closing and creating DS again drops the rows of an earlier run, so repeated calls don't add up
  // their records.
  DS->Close();
  DS->CreateDataSet();
  Screen->Cursor = crDefault;
  FProc->Close();
  // The order matters: the statement is prepared first so that SetParams finds the parameters by
  // name, and they must have their values before Open runs the routine.
  FProc->PrepareSQL();
  SetParams(FProc);
  FProc->Open();
  // Tells only whether the cursor has rows: 1 if it has, 0 if it is empty. In the empty case the
  // loop is skipped and DS stays without records.
  RowCounter = FProc->IsEmpty() ? 0 : 1;
  for (FProc->First(); !FProc->Eof(); FProc->Next()) {
    // CopyRow writes into the record that Append opens, and Post stores it. An override of CopyRow
    // must therefore neither post nor move DS.
    DS->Append();
    CopyRow(FProc);
    // A count footer adds the records' ROW_COUNT, 1 each.
    if (TField* count = DS->FindField("ROW_COUNT")) count->SetAsInteger(1);
    DS->Post();
    // Read from the cursor, not from DS, so the names must be the routine's column names. If
    // either column is absent, no name is found and the cell rule does nothing. The first row of
    // service 1 with a name decides; later ones are ignored.
    TField* id = FProc->FindField(FServiceIdField);
    TField* name = FProc->FindField(FServiceNameField);
    if (id && name && id->AsString() == "1" && MainServiceName.empty()) MainServiceName = name->AsString();
  }
}

// Only the marker cells of the detail lines are emptied: column A keeps the
// title, the period, the issuer, the user and the legend.
void TEXLStatPlainDM::ClearMarkers(TWorksheet& Sheet) {
  for (int row : FMarkerRows) Sheet.Range("A" + IntToStr(row)).ClearContents();
  // Forgotten once emptied, so that a later build doesn't clear cells by the row numbers of this
  // one.
  FMarkerRows.clear();
}

void TEXLStatPlainDM::CopyRow(TCustomOraQuery* Cursor) {
  // The loop goes over the fields of DS: a cursor column without a field is ignored, and a field
  // without a column stays unset for an override to fill.
  for (TField* field : DS->Fields())
    if (TField* source = Cursor->FindField(field->FieldName())) field->SetValue(source->Value());
}

// --- report 0 --------------------------------------------------------------------------------------

TEXLStatCard::TEXLStatCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("StatCard", "GET_STATE_CARD_COUNT",
         {{"ID", ftInteger}, {"SORT_ORDER", ftFloat}, {"CARDTYPE", ftString, 19}, {"STATE", ftString, 24},
          {"CARD_PRODUCED_PERSON", ftFloat}, {"CARD_PRODUCED_FIRM", ftFloat}, {"ALL_CARD", ftFloat},
          {"CARD_SUM", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H7");
  // The reference to this band and the footer's address are both held across further Add calls, so
  // the band collection must not move its items when it grows.
  TEXLReportBand& header = exlrptMain->Bands().Add(xlrbtGroupHeader, "A9:H9", 1);
  // DS keeps the order of the cursor, so a card type forms one group only if the routine returns
  // its rows together.
  header.KeyField = "CARDTYPE";
  header.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A13:H13", 1));
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:H11");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:H28");
}

void TEXLStatCard::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  // The set passed is the whole of ResGroups plus this report's own groups. The inherited call
  // comes first so that whatever it put there is kept; the other reports follow the same pattern.
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 10});
}

void TEXLStatCard::SetParams(TOraStoredProc* Proc) {
  // BeginDate and EndDate are read at this moment, so they must be set before Prepare.
  Proc->ParamByName("STARTDATE")->SetAsDateTime(BeginDate);
  Proc->ParamByName("FINISHDATE")->SetAsDateTime(EndDate);
  Proc->ParamByName("P_FORMAT_SELECT")->SetAsInteger(FormatSelect ? 1 : 0);
}

void TEXLStatCard::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  DS->FieldByName("ID")->SetAsInteger(RowCounter);
  // The total is worked out here from two cursor columns: 120 cards for persons and 30 for firms
  // give 150. It comes after the inherited copy, which would otherwise overwrite it if the cursor
  // had a CARD_SUM of its own.
  DS->FieldByName("CARD_SUM")->SetAsFloat(Cursor->FieldByName("CARD_PRODUCED_PERSON")->AsFloat() +
                                          Cursor->FieldByName("CARD_PRODUCED_FIRM")->AsFloat());
}

// --- report 6 --------------------------------------------------------------------------------------

TEXLDebtOfClients::TEXLDebtOfClients(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  FiguresOfToday = true;
  Define("DebtOfClients", "GET_DEBT_OF_CLIENTS",
         {{"ID_SERVICE", ftInteger}, {"name_service", ftString, 60}, {"uridical_account", ftFloat},
          {"physical_account", ftFloat}, {"burse_account", ftFloat}});
  // This cursor calls the column NAME_SERVICE, not SERVICE_NAME as the default has it. Without
  // this line Prepare would find no service name and the rule set below would never apply.
  FServiceNameField = "NAME_SERVICE";
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H5");
  exlrptMain->Bands().Add(xlrbtMasterData, "A6:H6");
  exlrptMain->Bands().Add(xlrbtSummary, "A8:H9");
  // Row 6 is the detail band's template row, and columns 4 to 8 are the D to H that BeforeBuild
  // formats. The rule changes that format on the line of service 1.
  MainServiceRule(6, 3, {4, 5, 6, 7, 8});
}

void TEXLDebtOfClients::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{10, 13});
}

// Addresses a template row, not output rows: this runs before the detail lines are made.
void TEXLDebtOfClients::BeforeBuild() { SetNumberFormat("D6:H6", "", 1); }

// The cursor names the firms' accounts "uridical_acount".
void TEXLDebtOfClients::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  // The inherited copy matches equal names only and so misses this field. FieldByName raises an
  // exception for an unknown name, where FindField returns null, so a renamed column stops the
  // report instead of leaving an empty one.
  DS->FieldByName("uridical_account")->SetValue(Cursor->FieldByName("uridical_acount")->Value());
}

// --- report 12 -------------------------------------------------------------------------------------

TEXLGETLOSTTrn::TEXLGETLOSTTrn(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // DATEOF and DATE_REC are declared as text because CopyRow stores them already formatted.
  Define("GETLOSTTRN", "GET_LOST_TRN",
         {{"CLIENT_ID", ftInteger}, {"CLIENT_NAME", ftString, 255}, {"DATEOF", ftString, 30},
          {"DATE_REC", ftString, 30}, {"CARDGRAFNUM", ftString, 20}, {"CARD_OWNER", ftString, 255},
          {"POS_FULL_NAME", ftString, 50}, {"POS_ADDRESS", ftString, 50}, {"ID_SERVICE", ftInteger},
          {"SERVICE_NAME", ftString, 60}, {"OPERATION", ftString, 20}, {"AMOUNT", ftFloat}, {"BEFORE_PRICE", ftFloat},
          {"BEFORE_SUMPRICE", ftFloat}, {"AFTER_PRICE", ftFloat}, {"AFTER_DISCOUNT", ftFloat},
          {"AFTER_SUMPRICE", ftFloat}, {"INN", ftString, 30}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:Q8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:Q9");
  exlrptMain->Bands().Add(xlrbtSummary, "A11:Q24");
  MainServiceRule(9, 9, {12});
  AutoFitColumn = "K";
  DoAutoFitColumn = true;
}

void TEXLGETLOSTTrn::AfterCreate() {
  TEXLStatPlainDM::AfterCreate();
  // Both entries are blank until Prepare writes the processing period into them.
  SetDictField("DT3", "");
  SetDictField("DT4", "");
}

void TEXLGETLOSTTrn::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 4, 9, 11});
}

void TEXLGETLOSTTrn::Prepare() {
  SummarySet.set(0).set(8).set(11);
  TEXLStatPlainDM::Prepare();
  // The heading shows the same two values that SetParams gave the routine during the inherited
  // call.
  SetDictField("DT3", FormatDateTime(DateTimeFormat, ProcessedFrom));
  SetDictField("DT4", FormatDateTime(DateTimeFormat, ProcessedTo));
}

void TEXLGETLOSTTrn::SetParams(TOraStoredProc* Proc) {
  // Two periods go in. The report's usual one fills the P_SERV_ pair, and the processing period
  // fills P_DATE_START and P_DATE_END, names that reports 13 and 29 use for the usual period.
  // ProcessedFrom and ProcessedTo start at 0, so the caller has to set them before Prepare.
  Proc->ParamByName("P_SERV_DATE_START")->SetAsDateTime(BeginDate);
  Proc->ParamByName("P_SERV_DATE_END")->SetAsDateTime(EndDate);
  Proc->ParamByName("P_DATE_START")->SetAsDateTime(ProcessedFrom);
  Proc->ParamByName("P_DATE_END")->SetAsDateTime(ProcessedTo);
}

void TEXLGETLOSTTrn::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  // Puts the client's number before the name, so client 17 appears as "[17] " and then the name.
  // It reads the cursor rather than DS and must follow the inherited copy, which stores the bare
  // name.
  DS->FieldByName("CLIENT_NAME")->SetAsString(Format("[%d] %s", {Cursor->FieldByName("CLIENT_ID")->AsInteger(),
                                                                 Cursor->FieldByName("CLIENT_NAME")->AsString()}));
  // Replaces the value the inherited copy stored with text in the report's own date format.
  DS->FieldByName("DATEOF")->SetAsString(FormatDateTime(DateTimeFormat, Cursor->FieldByName("DATEOF")->AsDateTime()));
  DS->FieldByName("DATE_REC")->SetAsString(
      FormatDateTime(DateTimeFormat, Cursor->FieldByName("DATE_REC")->AsDateTime()));
}

void TEXLGETLOSTTrn::BeforeBuild() {
  SetNumberFormat("L9:L11", "", 1);
  SetNumberFormat("M9;O9", "", 2);
  SetNumberFormat("N9:Q11", "", 3);
  // Comes last because the addresses above count column C in: once it is removed, L becomes K and
  // the formats would land one column off.
  if (!ShowINN) DeleteColumn("C");
}

// --- report 13 -------------------------------------------------------------------------------------

TdmEXLPaymentTypes::TdmEXLPaymentTypes(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("PaymentTypes", "GET_PAYMENT_TYPES", {{"TYPE", ftString, 50}, {"SUMPRICE", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:E6");
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:E7");
  exlrptMain->Bands().Add(xlrbtSummary, "A8:E9");
}

void TdmEXLPaymentTypes::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 10, 11, 12});
}

void TdmEXLPaymentTypes::SetParams(TOraStoredProc* Proc) {
  Proc->ParamByName("P_DATE_START")->SetAsDateTime(BeginDate);
  Proc->ParamByName("P_DATE_END")->SetAsDateTime(EndDate);
  Proc->ParamByName("P_MARK")->SetAsInteger(Mark);
}

void TdmEXLPaymentTypes::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  // The cursor's column has another name than the field, so the copy by equal names leaves TYPE
  // unset.
  DS->FieldByName("TYPE")->SetValue(Cursor->FieldByName("PAYMENT_TYPE")->Value());
}

// Covers the detail row 7 and also row 8, the first row of the summary band.
void TdmEXLPaymentTypes::BeforeBuild() { SetNumberFormat("D7:D8", "", 3); }

// --- report 15 -------------------------------------------------------------------------------------

TdmStatClientCardAmountOnDateRep::TdmStatClientCardAmountOnDateRep(TComponent* AOwner, TOraSession* ASession,
                                                                   const std::string& ASchema, TDataSet* ADataSet,
                                                                   int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("StatClCardOnDate", "CLIENT_CARD_AMOUNT_ON_DATE",
         {{"ID_TIPA_KARTY", ftInteger}, {"CARDTYPE", ftString, 50}, {"FIRM_AMOUNT", ftInteger},
          {"CHEL_AMOUNT", ftInteger}, {"ALL_AMOUNT", ftInteger}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:F6");
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:F7");
  exlrptMain->Bands().Add(xlrbtSummary, "A8:F9");
}

void TdmStatClientCardAmountOnDateRep::AfterCreate() {
  TEXLStatPlainDM::AfterCreate();
  SetDictField("prDate", "");
}

void TdmStatClientCardAmountOnDateRep::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{2, 3, 4, 10});
}

void TdmStatClientCardAmountOnDateRep::SetParams(TOraStoredProc* Proc) {
  // This report describes a single day, so OnDate replaces the period. It starts at 0 and must be
  // set before Prepare.
  Proc->ParamByName("P_DATE")->SetAsDateTime(OnDate);
}

void TdmStatClientCardAmountOnDateRep::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  // The total of both kinds of holder: 3 firm cards and 5 others give 8. Both parts are read from
  // the cursor, so the result doesn't depend on what was copied to DS.
  DS->FieldByName("ALL_AMOUNT")->SetAsInteger(Cursor->FieldByName("FIRM_AMOUNT")->AsInteger() +
                                              Cursor->FieldByName("CHEL_AMOUNT")->AsInteger());
}

void TdmStatClientCardAmountOnDateRep::BeforeBuild() {
  // Written at build time, while the routine received OnDate in Prepare. Changing OnDate between
  // the two would put a date over figures of another day.
  SetDictField("prDate", FormatDateTime(DateTimeFormat, OnDate));
}

// --- report 16 -------------------------------------------------------------------------------------

TEXLStatEmitentCard::TEXLStatEmitentCard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                         TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  FiguresOfToday = true;
  // There is no CopyRow override here, so both field names must equal the cursor's column names or
  // their cells stay empty.
  Define("EmitentCard", "emitent_card_group_by_state", {{"card_count", ftInteger}, {"card_state", ftString, 40}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:D6");
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:D7");
  exlrptMain->Bands().Add(xlrbtSummary, "A8:D9");
}

void TEXLStatEmitentCard::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 9, 11});
}

// --- report 29 -------------------------------------------------------------------------------------

TdmEXLOnlineTypesTurnover::TdmEXLOnlineTypesTurnover(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TEXLStatPlainDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  Define("OnlTypesTrnovr", "get_onl_types_turnover",
         {{"ID_CLIENT", ftInteger}, {"CLIENT_NAME", ftString, 255}, {"online_type", ftString, 10},
          {"service_id", ftInteger}, {"Service_Name", ftString, 60}, {"Amount", ftFloat}, {"Before_SumPrice", ftFloat},
          {"After_SumPrice", ftFloat}, {"After_Discount", ftFloat}});
  exlrptMain->Bands().Add(xlrbtTitle, "A1:I6");
  TEXLReportBand& header = exlrptMain->Bands().Add(xlrbtGroupHeader, "A8:I8", 1);
  // As in report 0, the rows of one online type must come from the routine side by side to form
  // one group.
  header.KeyField = "online_type";
  header.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A10:I10", 1));
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:I9");
  exlrptMain->Bands().Add(xlrbtSummary, "A12:I13");
  // Replaces the handler that Define installed, so it must be assigned after that call. The
  // service-1 rule of the base class therefore has no effect in this report.
  exlrptMain->OnFormatCell = [this](TEXLReportBand*, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int TemplateRow) {
    if (Col != 9 || (TemplateRow < 8 || TemplateRow > 10)) return;
    Sheet.Cells(Row, 4).SetNumberFormat(VarToStr(Value) == "1" ? GetCostFormat() : GetAmountFormat());
  };
}

void TdmEXLOnlineTypesTurnover::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLStatPlainDM::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("I:I").ClearContents();
}

void TdmEXLOnlineTypesTurnover::AddResFields() {
  TEXLStatPlainDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 10, 11, 12, 20});
}

void TdmEXLOnlineTypesTurnover::SetParams(TOraStoredProc* Proc) {
  Proc->ParamByName("P_DATE_START")->SetAsDateTime(BeginDate);
  Proc->ParamByName("P_DATE_END")->SetAsDateTime(EndDate);
}

void TdmEXLOnlineTypesTurnover::CopyRow(TCustomOraQuery* Cursor) {
  TEXLStatPlainDM::CopyRow(Cursor);
  // The report has no breakdown by client, so both client fields get fixed values.
  DS->FieldByName("ID_CLIENT")->SetAsInteger(0);
  DS->FieldByName("CLIENT_NAME")->SetAsString("");
  // These two fields are named differently in the cursor, so the copy by equal names can't fill
  // them.
  DS->FieldByName("online_type")->SetValue(Cursor->FieldByName("card_online_type")->Value());
  DS->FieldByName("service_id")->SetValue(Cursor->FieldByName("id_service")->Value());
}

// Column D is left out because its format depends on the service and is chosen cell by cell in
// OnFormatCell. Rows 8 to 10 take in the group header and footer along with the detail line.
void TdmEXLOnlineTypesTurnover::BeforeBuild() { SetNumberFormat("E8:G10", "", 3); }
