#include "uAgent4.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// Removes every occurrence of the marker, in any case.
std::string WithoutMarker(const std::string& Text, const std::string& Marker) {
  std::string result = Text;
  for (size_t at = AnsiUpperCase(result).find(Marker); at != std::string::npos;
       at = AnsiUpperCase(result).find(Marker))
    result.erase(at, Marker.size());
  return result;
}

}  // namespace

TdmAgent4::TdmAgent4(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X, int Y, int Z)
    : TBaseAgent_EXL_Rep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spServiceBalance = new TOraStoredProc(this);
  spServiceBalance->SetName("spServiceBalance");
  spServiceBalance->SetStoredProcName("OWNER.ZK_AGENT_PACK.GET_GRPOS_SERVICE_BALANCE");
  AddField(DS, "KPP", ftString, 60);
  AddField(DS, "NDSPercent", ftFloat);
  AddField(DS, "basic_sumprice", ftFloat);
  AddField(DS, "AgentSUM", ftFloat);
  AddField(DS, "AgentSumNDS", ftFloat);
  for (const char* name : {"JOB_PRINCIPAL", "PrincipalName", "mng_principal", "dgv_principal"})
    AddField(DS, name, ftString, 255);
  AddField(DS, "SUMNDS", ftFloat)->SetFieldKind(fkCalculated);
  AddField(DS, "clc_agent_pay_sumnds", ftFloat)->SetFieldKind(fkCalculated);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  AddGroup(1, "A1:H11", "ID_CURRENCY_CODE", "A20:H48");
  AddGroup(2, "A12:H12", "POS_NAME", "A14:H19");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:H13");
  exlrptMain->Bands().Add(xlrbtSummary, "A49:H50");
  exlrptMain->OnSetCellValue = [this](TEXLReportBand*, int, int OutputRow, int Col, Variant& Value) {
    SetCellValue(OutputRow, Col, Value);
  };
  Signature.Create(this);
  Statement = new TAgentStatement(this, ASession, ASchema, TStatementForm::Form4);
}

void TdmAgent4::AfterCreate() {
  EXLReport = exlrptMain;
  TBaseAgent_EXL_Rep::AfterCreate();
  exlrptMain->SetTemplSheet("Agent4");
  DS->SetIndexFieldNames("ID;CURRENCY_CODE");
  // The statement's data is made at every build, asked for or not.
  TEXLReportNotifyEvent former = exlrptMain->OnBeforeBuild;
  exlrptMain->OnBeforeBuild = [this, former](TEXLReport* Sender) {
    if (former) former(Sender);
    FillStatement();
  };
}

void TdmAgent4::Prepare() {
  SetTitle("Отчет агента №__ от " + FormatDateTime("dd mmmm yyyy г.", AgentDate));
  ServiceDS.clear();
  FSummaryCells.clear();
  TBaseAgent_EXL_Rep::Prepare();
  BuildServiceSummary();
}

void TdmAgent4::DSCalcFields(TDataSet* DataSet) {
  TBaseAgent_EXL_Rep::DSCalcFields(DataSet);
  const double rate = DataSet->FieldByName("NDSPercent")->AsFloat();
  const double sales = DataSet->FieldByName("SUMPRICE")->AsFloat();
  DataSet->FieldByName("clc_agent_pay_sumnds")
      ->SetAsFloat(AgentVatContained(sales - DataSet->FieldByName("basic_sumprice")->AsFloat(), rate));
  DataSet->FieldByName("SUMNDS")->SetAsFloat(rate == -100 ? 0 : sales / (rate + 100) * rate);
}

std::string TdmAgent4::GroupText(const char* Field) const { return Signature.Text(oqPosGroup, Field); }

std::string TdmAgent4::IssuerText(const char* Field) const {
  if (!ospINF_EMITENT->Active() || ospINF_EMITENT->IsEmpty()) return {};
  TField* field = ospINF_EMITENT->FindField(Field);
  // The centre's issuer record spells the address ADDRESS.
  if (!field && std::string(Field) == "ADRESS") field = ospINF_EMITENT->FindField("ADDRESS");
  return field ? field->AsString() : std::string();
}

std::string TdmAgent4::GetSellerSignatory() {
  const std::string name = IssuerText("HEAD_MANAGER_FIO_RP");
  if (!Trim(name).empty()) return name;
  return Format("%s %s, действующего на основании Устава,", {IssuerText("MGR_JOBTITLE_RP"), IssuerText("MANAGER_RP")});
}

std::string TdmAgent4::GetPrincipalSignatory() {
  const std::string name = GroupText("HEAD_MANAGER_FIO_RP");
  if (!Trim(name).empty()) return name;
  return Format("%s %s, действующего на основании Устава и %s,",
                {GroupText("HEAD_MANAGER_POSITION"), GroupText("HEAD_MANAGER_FIO"), GroupText("HEAD_MANAGER_DOC")});
}

void TdmAgent4::OpenGroupData(TOraStoredProc* Query, TDBItem* Item) {
  TBaseAgent_EXL_Rep::OpenGroupData(Query, Item);
  Signature.Open(oqPosGroup);
  FOutlet = Query->IsEmpty() ? std::string() : Query->FieldByName("POS_NAME")->AsString();
  FGroup = Item->Keys[0].AsInteger();
  FCurrency = Query->IsEmpty() ? 0 : Query->FieldByName("CURRENCY_CODE")->AsFloat();
  FFees = TAgent4Fees(Item->Keys[3].AsDouble(), MainServiceVAT);
  FGroupRows = 0;
}

// Sections by currency, outlets by name, as the rows come: the last record
// of a section holds its fee and fee VAT, earlier ones those of the outlets
// finished before them.
void TdmAgent4::ProcessRow(TDataSet* Output, TDBItem* Item) {
  TOraStoredProc* q = spServiceBalance;
  const double currency = q->FieldByName("CURRENCY_CODE")->AsFloat();
  const std::string outlet = q->FieldByName("POS_NAME")->AsString();
  const double sales = q->FieldByName("SUMPRICE")->AsFloat();
  const double before = q->FieldByName("BEFORE_SUMPRICE")->AsFloat();
  if (currency != FCurrency || Item->Keys[0].AsInteger() != FGroup) {
    if (FGroupRows > 0) {
      Output->Edit();
      Output->FieldByName("AgentSUM")->SetAsFloat(FFees.Total());
      Output->FieldByName("AgentSumNDS")->SetAsFloat(FFees.TotalVat());
      Output->Post();
    }
    FFees.NewSection(sales, before);
    FOutlet = outlet;
    FCurrency = currency;
    FGroup = Item->Keys[0].AsInteger();
  } else if (outlet != FOutlet) {
    FFees.NewOutlet(sales, before);
    FOutlet = outlet;
  } else {
    FFees.SameOutlet(sales, before);
  }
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
  set("POS_NAME", outlet);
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
  ++FGroupRows;
}

// The section's totals go into the record appended last; a group without
// rows leaves the records of the others as they are.
void TdmAgent4::CountItem(TDBItem* Item) {
  TBaseAgent_EXL_Rep::CountItem(Item);
  if (FGroupRows > 0) {
    DS->Edit();
    DS->FieldByName("AgentSUM")->SetAsFloat(FFees.Total());
    DS->FieldByName("AgentSumNDS")->SetAsFloat(FFees.TotalVat());
    DS->Post();
  }
  FFees.Reset();
  FCurrency = 0;
  FOutlet.clear();
}

void TdmAgent4::BuildServiceSummary() {
  using TKey = std::tuple<int, double, std::string, std::string>;
  std::map<TKey, TServiceLine> lines;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const TKey key{DS->FieldByName("ID")->AsInteger(), DS->FieldByName("CURRENCY_CODE")->AsFloat(),
                   DS->FieldByName("USLNAME")->AsString(), DS->FieldByName("ID_USLUGI")->AsString()};
    TServiceLine& line = lines[key];
    line.Group = std::get<0>(key);
    line.Currency = std::get<1>(key);
    line.ServiceName = std::get<2>(key);
    line.ServiceId = std::get<3>(key);
    line.CurrencyName = DS->FieldByName("CURRENCY_NAME")->AsString();
    line.GroupName = DS->FieldByName("NAME")->AsString();
    line.Amount += DS->FieldByName("AMOUNT")->AsFloat();
    line.Before += DS->FieldByName("BEFORE_SUMPRICE")->AsFloat();
    line.Discont += DS->FieldByName("DISCONT")->AsFloat();
    line.After += DS->FieldByName("SUMPRICE")->AsFloat();
    line.Basic += DS->FieldByName("basic_sumprice")->AsFloat();
  }
  ServiceDS.clear();
  for (auto& [key, line] : lines) ServiceDS.push_back(line);
  DS->First();
}

// The statement's blocks from the sections' totals, in DS's index order.
void TdmAgent4::FillStatement() {
  std::vector<TStatementRow> rows;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    TStatementRow row;
    row.Group = DS->FieldByName("ID")->AsInteger();
    row.Currency = DS->FieldByName("CURRENCY_CODE")->AsFloat();
    row.CurrencyName = DS->FieldByName("CURRENCY_NAME")->AsString();
    row.AgentSum = DS->FieldByName("AgentSUM")->AsFloat();
    row.AgentSumNDS = DS->FieldByName("AgentSumNDS")->AsFloat();
    row.JobPrincipal = DS->FieldByName("JOB_PRINCIPAL")->AsString();
    row.PrincipalName = DS->FieldByName("PrincipalName")->AsString();
    row.MngPrincipal = DS->FieldByName("mng_principal")->AsString();
    row.DgvPrincipal = DS->FieldByName("dgv_principal")->AsString();
    rows.push_back(row);
  }
  DS->First();
  Statement->Fill(StatementRecords(rows, TStatementForm::Form4, AgentPercent, MainServiceVAT));
}

// The markers: "VAL1:" a formula in the user's language, "VAL2:" a formula
// whose value is put back as text in brackets after the build,
// "VAL_SUMMARY:" the place of the section's service table, keyed by the
// section of the record being written.
void TdmAgent4::SetCellValue(int OutputRow, int Col, Variant& Value) {
  if (Value.IsEmptyOrNull() || Value.IsNumeric() || Value.IsArray()) return;
  const std::string text = VarToStr(Value);
  const std::string upper = AnsiUpperCase(text);
  if (upper.find("VAL1:") != std::string::npos) Value = LocalizeFormula(WithoutMarker(text, "VAL1:"));
  if (upper.find("VAL2:") != std::string::npos) {
    if (ComputedCells->IndexOf(OutputRow, Col) < 0)
      ComputedCells->AddComputed(OutputRow, Col, TCellValueCallback(this, &TdmAgent4::ParenthesizeValue),
                                 RowColToCell(OutputRow, Col));
    Value = LocalizeFormula(WithoutMarker(text, "VAL2:"));
  }
  if (upper.find("VAL_SUMMARY:") != std::string::npos) {
    Value = LocalizeFormula(WithoutMarker(text, "VAL_SUMMARY:"));
    const bool known = std::any_of(FSummaryCells.begin(), FSummaryCells.end(),
                                   [&](const TSummaryCell& c) { return c.Row == OutputRow && c.Col == Col; });
    if (!known)
      FSummaryCells.push_back(
          {OutputRow, Col, DS->FieldByName("ID")->AsInteger(), DS->FieldByName("CURRENCY_CODE")->AsFloat()});
  }
}

int TdmAgent4::InsertServiceSummary(TWorksheet& Sheet, int Row, int Col, int Group, double Currency) {
  int r = Row, n = 0;
  double before = 0, discont = 0, after = 0, basic = 0;
  for (const TServiceLine& line : ServiceDS) {
    if (line.Group != Group || line.Currency != Currency) continue;
    Sheet.Range(RowColToCell(r, Col)).EntireRow().Insert(xlShiftDown);
    ++n;
    Sheet.Cells(r, Col).SetValue(line.ServiceName);
    Sheet.Cells(r, Col + 1).SetValue(line.Amount);
    Sheet.Cells(r, Col + 2).SetValue(line.Before);
    Sheet.Cells(r, Col + 3).SetValue(line.Discont);
    Sheet.Cells(r, Col + 4).SetValue(line.After);
    Sheet.Cells(r, Col + 5).SetValue(line.Basic);
    before += line.Before;
    discont += line.Discont;
    after += line.After;
    basic += line.Basic;
    ++r;
  }
  const TXLLocale& locale = exlrptMain->Application().Locale;
  const std::string format = "#" + locale.ThousandSeparator + "##0" + locale.DecimalSeparator + "00";
  Sheet.Cells(r, Col + 2).SetValue(before);
  Sheet.Cells(r, Col + 3).SetValue(discont);
  Sheet.Cells(r, Col + 4).SetValue(after);
  Sheet.Cells(r, Col + 5).SetValue(basic);
  auto totals = Sheet.Range(RowColToCell(r, Col + 2) + ":" + RowColToCell(r, Col + 5));
  totals.SetNumberFormat(format);
  totals.Font().SetBold(true);
  totals.SetHorizontalAlignment(xlRight);
  DrawRangeBorders(Sheet, RowColToCell(r, Col + 2), RowColToCell(r, Col + 5));
  if (n > 0) {
    auto lines = Sheet.Range(RowColToCell(Row, Col + 1) + ":" + RowColToCell(r - 1, Col + 5));
    lines.SetHorizontalAlignment(xlRight);
    lines.SetNumberFormat(format);
    auto block = Sheet.Range(RowColToCell(Row, Col) + ":" + RowColToCell(r - 1, Col + 5));
    block.Font().SetBold(false);
    DrawRangeBorders(Sheet, RowColToCell(Row, Col), RowColToCell(r - 1, Col + 5));
  }
  return n;
}

void TdmAgent4::ParenthesizeValue(TObject*, const std::string& Source, std::string& Result) {
  Result = Parenthesize(Source);
}

void TdmAgent4::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TBaseAgent_EXL_Rep::DoAfterBuild(Sender, Sheet, Row, Col);
  ComputedCells->WriteTo(Sheet);
  int shift = 0;
  for (const TSummaryCell& cell : FSummaryCells)
    shift += InsertServiceSummary(Sheet, cell.Row + shift, cell.Col, cell.Group, cell.Currency);
  FSummaryCells.clear();
  Sheet.Range("A1").Select();
  if (!StatementOfContract) return;
  TAgentStatement::TContext context;
  context.Issuer = [this](const char* Field) { return IssuerText(Field); };
  context.BeginDate = BeginDate;
  context.EndDate = EndDate;
  context.StatementDate = StatementDate;
  context.AgentDate = AgentDate;
  context.SellerSignatory = GetSellerSignatory();
  context.SellerClientId = StrToIntDef(IssuerText("ID_FIRMY"), 0);
  context.Extra = {{"job_principal_rp", "!!!Работа в р.п.!!!"},
                   {"mng_principal", GetPrincipalSignatory()},
                   {"dgv_principal", GroupText("HEAD_MANAGER_DOC")},
                   {"PrincipalName", GroupText("HEAD_MANAGER_FIO")},
                   {"job_principal", GroupText("HEAD_MANAGER_POSITION")}};
  // Beside the workbook being saved (in the principal's folder when saved
  // per group); the window's name when the save gave none.
  const std::string name = StatementFileName.empty() ? std::string()
                           : !FileName.empty()      ? StatementFileNameOf(FileName)
                                                    : StatementFileName + ExtractFileExt(exlrptMain->Template());
  Statement->Build(exlrptMain->Template(), context, name);
}
