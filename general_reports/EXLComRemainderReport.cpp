/*
 * Holds the data modules of several client reports that share one pattern: the constructor binds a
 * stored procedure, the fields of DS and the template's bands, AfterCreate picks the sheet, and
 * ProcessItemData turns the procedure's answer for a client into rows. OpenModes decides how that
 * answer comes: the remainder and the plain analysis only execute and read output parameters,
 * while the analysis by service opens a cursor as well. The service analysis builds on the plain
 * one but fills its own rows. Dates, periods and filters are read from members, so they must be
 * set before preparation starts.
 */
#include "EXLComRemainderReport.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Routine carries its package, since the reports draw on more than one; only the schema is put in
// front. Passing Owner to the component leaves its release to the owner.
TOraStoredProc* NewProc(TComponent* Owner, const std::string& Name, const std::string& Routine) {
  auto* proc = new TOraStoredProc(Owner);
  proc->SetName(Name);
  proc->SetStoredProcName("OWNER." + Routine);
  return proc;
}

TEXLReport* NewReport(TComponent* Owner) {
  auto* report = new TEXLReport(Owner);
  report->SetName("exlrptMain");
  return report;
}

// Reads an output parameter, so the procedure must already have run for the current client.
double Out(TCustomOraQuery* Query, const char* Name) { return Query->ParamByName(Name)->AsFloat(); }

}  // namespace

// --- report 10 -------------------------------------------------------------------------------------------------

TEXLComRemainder::TEXLComRemainder(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                   TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospRemainder = NewProc(this, "ospRemainder", "BALANCEPACK.GET_CLIENT_REMANDER_BALANCE");
  DS->FieldByName("Name")->SetSize(120);
  for (const char* name : {"DEBET", "CREDIT", "AVG_SUMPRICE"}) AddField(DS, name, ftFloat);
  exlrptMain = NewReport(this);
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:M5");
  exlrptMain->Bands().Add(xlrbtMasterData, "A7:M7");
  exlrptMain->Bands().Add(xlrbtSummary, "A9:M13");
  exlrptMain->Dictionary().Add("DATE_OF");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("D7:F7;D9:E9", "", 3);
    // The "3" is put into the caption only; this class passes no such number to the procedure.
    SetResField("fmtAverageOnMonth", Format(TranslateAplText(rrstrfmtAverageOnMonth), {"3"}));
  };
}

void TEXLComRemainder::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComRemainder");
}

void TEXLComRemainder::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  // Adds to the groups already in ResGroups; passing the new ones alone would drop what was there.
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11, 12});
}

void TEXLComRemainder::PrepareData() {
  TEXLBaseComReportDM::PrepareData();
  // The same RemainderDate goes to PDATE_OF, so the title names the date the sums were asked for.
  SetDictField("DATE_OF", FormatDateTime(DateTimeFormat, RemainderDate));
}

void TEXLComRemainder::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  // Execute only, as the three sums come back as output parameters and there are no rows to open.
  OpenModes = TOpenModes{omExecute};
  ospRemainder->ParamByName("PDATE_OF")->SetAsDateTime(RemainderDate);
}

// A row for every client, zeros included.
void TEXLComRemainder::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  DS->AppendRecord({Item->Keys[0], Item->Keys[1], Out(ospRemainder, "PDEBET"), Out(ospRemainder, "PCREDIT"),
                    Out(ospRemainder, "PAVG_SUMPRICE")});
}

// --- report 11 -------------------------------------------------------------------------------------------------

TEXLComAnalysis::TEXLComAnalysis(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int, int, int)
    : TEXLComAnalysis(AOwner, ASession, ASchema, ADataSet, "BALANCEPACK.GET_CLIENT_ANALYSE_BALANCE") {
  // Runs after the delegated constructor, which has already made ospAnalysis and exlrptMain, so
  // the bands and the handler can be set here.
  for (const char* name : {"FIRST_SUMPRICE", "SECOND_SUMPRICE", "DELTA_SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "DELTA_PERCENT", ftString, 20);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:I6");
  exlrptMain->Bands().Add(xlrbtMasterData, "A8:I8");
  exlrptMain->Bands().Add(xlrbtSummary, "A10:I15");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("E8:G8;E10:G10", "", 3); };
}

// Shared by the analysis by client and the one by service: it takes the procedure's name and makes
// what both need, leaving fields and bands to the calling constructor.
TEXLComAnalysis::TEXLComAnalysis(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, const std::string& ProcName)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet) {
  ospAnalysis = NewProc(this, "ospAnalysis", ProcName);
  exlrptMain = NewReport(this);
  EXLReport = exlrptMain;
  exlrptMain->Dictionary().Add("DateCaptionFirstPeriod");
  exlrptMain->Dictionary().Add("DateCaptionCurrentPeriod");
}

void TEXLComAnalysis::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet(SheetName());
}

void TEXLComAnalysis::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12});
}

void TEXLComAnalysis::PrepareData() {
  TEXLBaseComReportDM::PrepareData();
  auto text = [this](TDateTime d) { return FormatDateTime(DateTimeFormat, d); };
  // Both captions come from the four dates that SetItemParams passes on, so headings and sums
  // agree as long as the dates do not change in between.
  SetDictField("DateCaptionFirstPeriod",
               Format(TranslateAplText(rrstrfmtFirstPeriod), {text(FirstBegin), text(FirstEnd)}));
  SetDictField("DateCaptionCurrentPeriod",
               Format(TranslateAplText(rrstrfmtCurrentPeriod), {text(CurrentBegin), text(CurrentEnd)}));
}

void TEXLComAnalysis::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  OpenModes = TOpenModes{omExecute};
  ospAnalysis->ParamByName("PFIRST_DATE_OF_START")->SetAsDateTime(FirstBegin);
  ospAnalysis->ParamByName("PFIRST_DATE_OF_END")->SetAsDateTime(FirstEnd);
  ospAnalysis->ParamByName("PSECOND_DATE_OF_START")->SetAsDateTime(CurrentBegin);
  ospAnalysis->ParamByName("PSECOND_DATE_OF_END")->SetAsDateTime(CurrentEnd);
}

void TEXLComAnalysis::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  // The order follows the AddField calls. The percentage is turned into text because DELTA_PERCENT
  // is a string field here; in the analysis by service the field of the same name is a float and
  // takes the value as it comes.
  DS->AppendRecord({Item->Keys[0], Item->Keys[1], Out(ospAnalysis, "PFIRST_SUMPRICE"),
                    Out(ospAnalysis, "PSECOND_SUMPRICE"), Out(ospAnalysis, "PDELTA_SUMPRICE"),
                    FloatToStr(Out(ospAnalysis, "PDELTA_PERCENT"))});
}

TEXLComDetalSrvAnalysis::TEXLComDetalSrvAnalysis(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int, int, int)
    : TEXLComAnalysis(AOwner, ASession, ASchema, ADataSet, "BALANCEPACK.GET_CLN_SRV_ANALYSE_BALANCE") {
  AddField(DS, "SERVICE_ID", ftFloat)->Required = true;
  AddField(DS, "SERVICE_NAME", ftString, 40);
  for (const char* name : {"FIRST_AMOUNT", "FIRST_SUMPRICE", "SECOND_AMOUNT", "SECOND_SUMPRICE", "DELTA_SUMPRICE",
                           "DELTA_PERCENT", "DELTA_AMOUNT", "DELTA_PERCENT_A"})
    AddField(DS, name, ftFloat);
  exlrptMain->Bands().Add(xlrbtTitle, "A1:N6");
  AddGroup(1, "A8:N8", "SERVICE_ID", "A12:O12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:O10");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:N21");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("G10:K10;G12:K12;G15:K15", "", 3); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    // Column 15 is O, which holds the code, and 6 is F: "1" passes 3 for F of that row, another
    // value passes 1. The group footer and the summary are left alone.
    if (Band->BandType() == xlrbtMasterData && Col == 15)
      FormatOutputCell(Sheet, Row, 6, VarToStr(Value) == "1" ? 3 : 1);
  };
}

void TEXLComDetalSrvAnalysis::AfterCreate() {
  TEXLComAnalysis::AfterCreate();
  // Rows arrive client by client, while the group breaks on SERVICE_ID; sorting by name brings the
  // rows of one service together across clients.
  DS->SetIndexFieldNames("SERVICE_NAME");
}

// The procedure's rows come through its cursor: executed, the cursor opens.
void TEXLComDetalSrvAnalysis::SetItemParams(TDBItem* Item) {
  TEXLComAnalysis::SetItemParams(Item);
  // Must follow the parent's call, which sets OpenModes to execute only; the other way round no
  // cursor would open.
  OpenModes = TOpenModes{omOpen, omExecute};
}

void TEXLComDetalSrvAnalysis::ProcessItemData(TDBItem* Item) {
  // Calls the base directly and skips TEXLComAnalysis, whose version would append a row of output
  // parameters that does not fit this dataset's fields.
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = ospAnalysis;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    std::vector<Variant> values{Item->Keys[0], Item->Keys[1]};
    for (const char* name : {"SERVICE_ID", "SERVICE_NAME", "FIRST_AMOUNT", "FIRST_SUMPRICE", "SECOND_AMOUNT",
                             "SECOND_SUMPRICE", "DELTA_SUMPRICE", "DELTA_PERCENT", "DELTA_AMOUNT", "DELTA_PERCENT_A"})
      values.push_back(cursor->FieldByName(name)->Value());
    DS->AppendRecord(values);
  }
}

void TEXLComDetalSrvAnalysis::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLComAnalysis::DoAfterBuild(Sender, Sheet, Row, Col);
  Sheet.Range("O:O").ClearContents();
}

// --- report 16 -------------------------------------------------------------------------------------------------

TEXLAmountClientCash::TEXLAmountClientCash(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospClientCash = NewProc(this, "ospClientCash", "BALANCEPACK.GET_AMOUNT_CLIENT_CASH");
  AddField(DS, "DATE_OF", ftDateTime);
  AddField(DS, "SUMPRICE", ftFloat);
  exlrptMain = NewReport(this);
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:G6");
  AddGroup(1, "A8:G8", "ID", "A12:G12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A10:G10");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:G23");
  // The client is the group and each dated sum a data row, so these are the cells of column E in
  // the data row, the client's footer and the summary.
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat("E10;E12;E15", "", 3); };
}

void TEXLAmountClientCash::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("AmountClientCash");
}

void TEXLAmountClientCash::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12});
}

void TEXLAmountClientCash::PrepareData() {
  SummarySet.set(0).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLAmountClientCash::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  ospClientCash->ParamByName("P_CLIENT_ID")->SetAsFloat(Item->Keys[0].AsDouble());
  ospClientCash->ParamByName("P_DATE_FROM")->SetAsDateTime(BeginDate);
  ospClientCash->ParamByName("P_DATE_TO")->SetAsDateTime(EndDate);
  // The kind of change, the comment and the kind of client are handed on as they are; they take
  // effect in the procedure, as this class filters no rows itself.
  ospClientCash->ParamByName("P_ADD")->SetAsInteger(AccountChangeKind);
  ospClientCash->ParamByName("P_COMMENT")->SetAsString(ChangeComment);
  ospClientCash->ParamByName("P_WHO")->SetAsInteger(ClientKind);
}

void TEXLAmountClientCash::ProcessItemData(TDBItem* Item) {
  TCustomOraQuery* cursor = ospClientCash;
  // A client without rows gets no group in the report, since nothing in DS carries its key.
  if (cursor->IsEmpty()) return;
  // Keys 12 and "Alfa" give "[12] Alfa". Built once, because it is the same for each of the
  // client's rows.
  const std::string name = "[" + VarToStr(Item->Keys[0]) + "] " + VarToStr(Item->Keys[1]);
  for (; !cursor->Eof(); cursor->Next())
    DS->AppendRecord({Item->Keys[0], name, cursor->FieldByName("DATE_OF")->Value(),
                      cursor->FieldByName("SUMPRICE")->Value()});
}

// --- report 44 -------------------------------------------------------------------------------------------------

TEXLComClientLSKTariff::TEXLComClientLSKTariff(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospTariffs = NewProc(this, "ospTariffs", "COMMON_REPORTS_PACK.get_client_discount_tariff");
  AddField(DS, "ID_TARIFF", ftInteger);
  AddField(DS, "TARIFF_NAME", ftString, 20);
  exlrptMain = NewReport(this);
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:D6");
  exlrptMain->Bands().Add(xlrbtMasterData, "A8:D8");
  exlrptMain->Bands().Add(xlrbtSummary, "A10:D21");
}

void TEXLComClientLSKTariff::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  // Comes after the base's AfterCreate, so this file replaces a template chosen there, and before
  // the sheet is picked.
  SetTemplateFile("ComReport.xlsx");
  exlrptMain->SetTemplSheet("ComClientDTarif");
}

void TEXLComClientLSKTariff::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 11, 12});
}

void TEXLComClientLSKTariff::Prepare() {
  // Set ahead of the base's Prepare, so that the choice is in place through all of it.
  SummarySet.set(8);
  TEXLBaseComReportDM::Prepare();
}

// The engine opened the function; it runs once more and its rows are copied.
void TEXLComClientLSKTariff::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  // Open on a dataset that is already open does nothing, so it is closed first; the parameters set
  // for this client stay and serve the second run.
  ospTariffs->Close();
  ospTariffs->Open();
  for (ospTariffs->First(); !ospTariffs->Eof(); ospTariffs->Next())
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], ospTariffs->FieldByName("ID_TARIFF")->AsInteger(),
                      ospTariffs->FieldByName("TARIFF_NAME")->Value()});
}
