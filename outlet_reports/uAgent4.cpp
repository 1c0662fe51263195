/*
 * Builds an agent's report from service balances, with fees and VAT in sections by currency, and
 * on request a separate statement. For each item OpenGroupData sets the starting state, ProcessRow
 * adds one DS record per cursor row while FFees keeps the running sums, and CountItem posts the
 * last section's totals. Section totals have no records of their own: they are written into the
 * section's last record. FillStatement reads them back before each build, so the order of rows and
 * postings matters.
 */
#include "uAgent4.h"

#include "LangPack.h"
#include "SysUtils.h"

TdmAgent4::TdmAgent4(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X, int Y, int Z)
    : TBaseAgent_EXL_Rep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spServiceBalance = AddStoredProc("spServiceBalance", "OWNER.ZK_AGENT_PACK.GET_GRPOS_SERVICE_BALANCE");
  AddField(DS, "KPP", ftString, 60);
  AddField(DS, "NDSPercent", ftFloat);
  AddField(DS, "basic_sumprice", ftFloat);
  AddField(DS, "AgentSUM", ftFloat);
  AddField(DS, "AgentSumNDS", ftFloat);
  for (const char* name : {"JOB_PRINCIPAL", "PrincipalName", "mng_principal", "dgv_principal"})
    AddField(DS, name, ftString, 255);
  // The two calculated fields are filled by DSCalcFields from the stored ones; ProcessRow must not
  // set them.
  AddField(DS, "SUMNDS", ftFloat)->SetFieldKind(fkCalculated);
  AddField(DS, "clc_agent_pay_sumnds", ftFloat)->SetFieldKind(fkCalculated);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  AddGroup(1, "A1:H11", "ID_CURRENCY_CODE", "A20:H48");
  AddGroup(2, "A12:H12", "POS_NAME", "A14:H19");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:H13");
  exlrptMain->Bands().Add(xlrbtSummary, "A49:H50");
  // Cells are noted while the sheet is being built and written by WriteMarkedCells in
  // DoAfterBuild.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand*, int, int OutputRow, int Col, Variant& Value) {
    SetMarkedCellValue(OutputRow, Col, Value);
  };
  SummaryWithBasic = SummaryOfWrittenRecord = SummaryLocaleFormat = true;
  Signature.Create(this);
  // FillStatement asks StatementRecords for this same form; the two have to agree.
  Statement = new TAgentStatement(this, ASession, ASchema, TStatementForm::Form4);
}

void TdmAgent4::AfterCreate() {
  EXLReport = exlrptMain;
  TBaseAgent_EXL_Rep::AfterCreate();
  exlrptMain->SetTemplSheet("Agent4");
  // Keeps the records of one item and currency together, for the report's sections and for the
  // order in which FillStatement reads them.
  DS->SetIndexFieldNames("ID;CURRENCY_CODE");
  // The statement's data is made at every build, asked for or not.
  TEXLReportNotifyEvent former = exlrptMain->OnBeforeBuild;
  // The handler already in place is kept and runs first; the statement is filled after it.
  exlrptMain->OnBeforeBuild = [this, former](TEXLReport* Sender) {
    if (former) former(Sender);
    FillStatement();
  };
}

void TdmAgent4::Prepare() {
  SetTitle("Отчет агента №__ от " + FormatDateTime("dd mmmm yyyy г.", AgentDate));
  // The service summary is emptied before the inherited preparation and built after it, so nothing
  // from an earlier run is mixed in.
  ClearServiceSummary();
  TBaseAgent_EXL_Rep::Prepare();
  BuildServiceSummary();
}

void TdmAgent4::DSCalcFields(TDataSet* DataSet) {
  TBaseAgent_EXL_Rep::DSCalcFields(DataSet);
  const double rate = DataSet->FieldByName("NDSPercent")->AsFloat();
  const double sales = DataSet->FieldByName("SUMPRICE")->AsFloat();
  DataSet->FieldByName("clc_agent_pay_sumnds")
      ->SetAsFloat(AgentVatContained(sales - DataSet->FieldByName("basic_sumprice")->AsFloat(), rate));
  // The VAT contained in a price that includes it: sales of 1200 at a rate of 20 give 1200 / 120 *
  // 20 = 200. A rate of -100 would make the divisor zero, so it yields 0.
  DataSet->FieldByName("SUMNDS")->SetAsFloat(rate == -100 ? 0 : sales / (rate + 100) * rate);
}

std::string TdmAgent4::GroupText(const char* Field) const { return Signature.Text(oqPosGroup, Field); }

std::string TdmAgent4::GetPrincipalSignatory() {
  const std::string name = GroupText("HEAD_MANAGER_FIO_RP");
  // A name of blanks alone counts as missing; the text is then put together from the position,
  // name and document.
  if (!Trim(name).empty()) return name;
  return Format("%s %s, действующего на основании Устава и %s,",
                {GroupText("HEAD_MANAGER_POSITION"), GroupText("HEAD_MANAGER_FIO"), GroupText("HEAD_MANAGER_DOC")});
}

void TdmAgent4::OpenGroupData(TOraStoredProc* Query, TDBItem* Item) {
  TBaseAgent_EXL_Rep::OpenGroupData(Query, Item);
  Signature.Open(oqPosGroup);
  // The first row's outlet and currency are made current at once, so that row does not look like a
  // change of section to ProcessRow. An empty query leaves an empty name and 0.
  FOutlet = Query->IsEmpty() ? std::string() : Query->FieldByName("POS_NAME")->AsString();
  FGroup = Item->Keys[0].AsInteger();
  FCurrency = Query->IsEmpty() ? 0 : Query->FieldByName("CURRENCY_CODE")->AsFloat();
  // Fresh fees for each item, from the item's own percentage and the main service's VAT.
  FFees = TAgent4Fees(Item->Keys[3].AsDouble(), MainServiceVAT);
  FGroupRows = 0;
}

// Sections by currency, outlets by name, as the rows come: the last record
// of a section holds its fee and fee VAT, earlier ones those of the outlets
// finished before them.
void TdmAgent4::ProcessRow(TDataSet* Output, TDBItem* Item) {
  TOraStoredProc* q = spServiceBalance;
  const double currency = q->FieldByName("CURRENCY_CODE")->AsFloat();
  const std::string outlet = OutletKeyOf(q);
  const double sales = q->FieldByName("SUMPRICE")->AsFloat();
  const double before = q->FieldByName("BEFORE_SUMPRICE")->AsFloat();
  if (currency != FCurrency || Item->Keys[0].AsInteger() != FGroup) {
    // The finished section is posted before NewSection starts new sums and before Append leaves
    // its last record. With no rows yet, the last record would belong to another item, hence the
    // test.
    if (FGroupRows > 0) PostSectionFees(Output, "AgentSUM", FFees.Total(), FFees.TotalVat());
    FFees.NewSection(sales, before);
    FOutlet = outlet;
    FCurrency = currency;
    FGroup = Item->Keys[0].AsInteger();
  } else if (outlet != FOutlet) {
    // A change of outlet within a section closes that outlet's fee. If the currency changes as
    // well, the branch above has already dealt with it, even for the same outlet.
    FFees.NewOutlet(sales, before);
    FOutlet = outlet;
  } else {
    FFees.SameOutlet(sales, before);
  }
  // The fees were advanced first on purpose: BaseSum, Finished and FinishedVat below give the
  // values for this row only after that step.
  Output->Append();
  auto set = [Output](const char* Field, const Variant& Value) { Output->FieldByName(Field)->SetValue(Value); };
  set("ID", Item->Keys[0].AsInteger());
  set("NAME", Item->Name);
  set("FIRM_NAME", Item->Keys[1]);
  set("Dogovor", Item->Keys[2]);
  set("AgentPers", Item->Keys[3]);
  set("ID_USLUGI", q->FieldByName("ID_USLUGI")->AsString());
  set("USLNAME", q->FieldByName("USLNAME")->AsString());
  set("AMOUNT", q->FieldByName("AMOUNT")->AsFloat());
  set("BEFORE_SUMPRICE", before);
  set("SUMPRICE", sales);
  set("POS_NAME", q->FieldByName("POS_NAME")->AsString());
  set("FIRM_INN", Item->Keys[4]);
  set("FIRM_ADDR", Item->Keys[5]);
  set("CURRENCY_CODE", currency);
  set("CURRENCY_NAME", q->FieldByName("CURRENCY_NAME")->AsString());
  set("KPP", GetFirmKPP(Item->Keys[6].AsInteger()));
  set("NDSPercent", q->FieldByName("NDS")->AsFloat());
  set("basic_sumprice", FFees.BaseSum(before));
  set("AgentSUM", FFees.Finished());
  set("AgentSumNDS", FFees.FinishedVat());
  set("JOB_PRINCIPAL", GroupText("HEAD_MANAGER_POSITION"));
  set("PrincipalName", GroupText("HEAD_MANAGER_FIO"));
  set("mng_principal", GetPrincipalSignatory());
  set("dgv_principal", GroupText("HEAD_MANAGER_DOC"));
  set("DISCONT", q->FieldByName("DISCONT")->AsFloat());
  set("SERVICE_NAME", "");
  set("EMITENT_NAME", "");
  Output->Post();
  // Counts posted records; above zero means that there is a record of this item to receive section
  // totals.
  ++FGroupRows;
}

// The section's totals go into the record appended last; a group without
// rows leaves the records of the others as they are.
void TdmAgent4::CountItem(TDBItem* Item) {
  TBaseAgent_EXL_Rep::CountItem(Item);
  // No further row comes to close the last section, so its totals are posted here.
  if (FGroupRows > 0) PostSectionFees(DS, "AgentSUM", FFees.Total(), FFees.TotalVat());
  FFees.Reset();
  FCurrency = 0;
  FOutlet.clear();
}

// The statement's blocks from the sections' totals, in DS's index order.
void TdmAgent4::FillStatement() {
  std::vector<TStatementRow> rows;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    // Every record is passed on, the ones before a section's last included; StatementRecords makes
    // the statement's records from them.
    TStatementRow row = StatementRowOf(DS, "JOB_PRINCIPAL", "PrincipalName", "mng_principal", "dgv_principal");
    row.AgentSum = DS->FieldByName("AgentSUM")->AsFloat();
    row.AgentSumNDS = DS->FieldByName("AgentSumNDS")->AsFloat();
    rows.push_back(row);
  }
  // Back to the first record, as the reading loop left DS at its end.
  DS->First();
  Statement->Fill(StatementRecords(rows, TStatementForm::Form4, AgentPercent, MainServiceVAT));
}

void TdmAgent4::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TBaseAgent_EXL_Rep::DoAfterBuild(Sender, Sheet, Row, Col);
  WriteMarkedCells(Sheet);
  // Emptied only after the marked cells are written, so that the next build starts with none.
  FSummaryCells.clear();
  Sheet.Range("A1").Select();
  // The statement's data is filled for each build, but its document is made only when
  // StatementOfContract is set.
  if (!StatementOfContract) return;
  BuildAgentStatement(*Statement, *this, StatementDate, StatementFileName,
                      {{"job_principal_rp", "!!!Работа в р.п.!!!"},
                       {"mng_principal", GetPrincipalSignatory()},
                       {"dgv_principal", GroupText("HEAD_MANAGER_DOC")},
                       {"PrincipalName", GroupText("HEAD_MANAGER_FIO")},
                       {"job_principal", GroupText("HEAD_MANAGER_POSITION")}});
}
