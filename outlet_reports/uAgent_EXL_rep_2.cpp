#include "uAgent_EXL_rep_2.h"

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

TAgentEXL_Rep_2::TAgentEXL_Rep_2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TBaseAgent_EXL_Rep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spServiceBalance = new TOraStoredProc(this);
  spServiceBalance->SetName("spServiceBalance");
  spServiceBalance->SetStoredProcName("OWNER.ZK_AGENT_PACK.GET_GRPOS_SERVICE_BALANCE");
  AddField(DS, "KPP", ftString, 60);
  AddField(DS, "NDSPercent", ftFloat);
  AddField(DS, "AgentSum", ftFloat);
  AddField(DS, "AgentSumNDS", ftFloat);
  AddField(DS, "JOB_PRINCIPAL", ftString, 255);
  AddField(DS, "PRINCIPALNAME", ftString, 255);
  AddField(DS, "SUMNDS", ftFloat)->SetFieldKind(fkCalculated);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  AddGroup(1, "A1:H11", "ID_CURRENCY_CODE", "A20:H47");
  AddGroup(2, "A12:H12", "POS_NAME", "A14:H19");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:H13");
  exlrptMain->Bands().Add(xlrbtSummary, "A48:H49");
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* Band, int, int OutputRow, int Col, Variant& Value) {
    SetCellValue(Band, OutputRow, Col, Value);
  };
}

void TAgentEXL_Rep_2::AfterCreate() {
  EXLReport = exlrptMain;
  TBaseAgent_EXL_Rep::AfterCreate();
  exlrptMain->SetTemplSheet("Form2");
  DS->SetIndexFieldNames("ID;CURRENCY_CODE");
}

void TAgentEXL_Rep_2::Prepare() {
  // The title follows the agent's date, not the period.
  SetTitle(Format(TranslateAplText(OD20_rstr_AgentReport) + " №__ " +
                      AnsiLowerCase(TranslateAplText(OD20_rrstr_fmt_DateFrom)),
                  {FormatDateTime("dd mmmm yyyy", AgentDate)}));
  ServiceDS.clear();
  FSummaryCells.clear();
  TBaseAgent_EXL_Rep::Prepare();
  BuildServiceSummary();
}

void TAgentEXL_Rep_2::DSCalcFields(TDataSet* DataSet) {
  TBaseAgent_EXL_Rep::DSCalcFields(DataSet);
  const double rate = DataSet->FieldByName("NDSPercent")->AsFloat();
  DataSet->FieldByName("SUMNDS")->SetAsFloat(DataSet->FieldByName("SUMPRICE")->AsFloat() / (rate + 100) * rate);
}

void TAgentEXL_Rep_2::OpenGroupData(TOraStoredProc* Query, TDBItem* Item) {
  TBaseAgent_EXL_Rep::OpenGroupData(Query, Item);
  FOutlet = Query->IsEmpty() ? std::string() : Query->FieldByName("POS_NAME")->AsString();
  FGroup = Item->Keys[0].AsInteger();
  FCurrency = Query->IsEmpty() ? 0 : Query->FieldByName("CURRENCY_CODE")->AsFloat();
  FFees = FFeesVat = FSales = 0;
  FPercent = Item->Keys[3].AsDouble();
  FGroupRows = 0;
}

// Sections by currency, outlets by name, as the rows come: the last record
// of a section holds its fee and fee VAT, earlier ones those of the outlets
// finished before them.
void TAgentEXL_Rep_2::ProcessRow(TDataSet* Output, TDBItem* Item) {
  TOraStoredProc* q = spServiceBalance;
  const double currency = q->FieldByName("CURRENCY_CODE")->AsFloat();
  const std::string outlet = q->FieldByName("POS_NAME")->AsString();
  const double sales = q->FieldByName("SUMPRICE")->AsFloat();
  if (currency != FCurrency || Item->Keys[0].AsInteger() != FGroup) {
    Output->Edit();
    Output->FieldByName("AgentSum")->SetAsFloat(Fee(FSales) + FFees);
    Output->FieldByName("AgentSumNDS")->SetAsFloat(FeeVat(FSales) + FFeesVat);
    Output->Post();
    FFees = FFeesVat = 0;
    FOutlet = outlet;
    FSales = sales;
    FCurrency = currency;
    FGroup = Item->Keys[0].AsInteger();
  } else if (outlet != FOutlet) {
    FFees += Fee(FSales);
    FFeesVat += FeeVat(FSales);
    FOutlet = outlet;
    FSales = sales;
  } else {
    FSales += sales;
  }
  auto text = [this](const char* Field) {
    TField* field = oqPosGroup->FindField(Field);
    return field && !oqPosGroup->IsEmpty() ? field->AsString() : std::string();
  };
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
  set("BEFORE_PRICE", 0.0);
  set("Price", 0.0);
  set("BEFORE_SUMPRICE", q->FieldByName("BEFORE_SUMPRICE")->AsFloat());
  set("SUMPRICE", sales);
  set("POS_NAME", outlet);
  set("FIRM_INN", Item->Keys[4]);
  set("FIRM_ADDR", Item->Keys[5]);
  set("CURRENCY_CODE", currency);
  set("CURRENCY_NAME", q->FieldByName("CURRENCY_NAME")->AsString());
  set("KPP", GetFirmKPP(Item->Keys[6].AsInteger()));
  set("NDSPercent", q->FieldByName("NDS")->AsFloat());
  set("AgentSum", FFees);
  set("AgentSumNDS", FFeesVat);
  set("JOB_PRINCIPAL", text("HEAD_MANAGER_POSITION"));
  set("PRINCIPALNAME", text("HEAD_MANAGER_FIO"));
  set("DISCONT", q->FieldByName("DISCONT")->AsFloat());
  set("SERVICE_NAME", "");
  set("EMITENT_NAME", "");
  Output->Post();
  ++FGroupRows;
}

// The section's totals go into its last record; a group without rows
// leaves the records of the others as they are.
void TAgentEXL_Rep_2::CountItem(TDBItem* Item) {
  TBaseAgent_EXL_Rep::CountItem(Item);
  if (FGroupRows > 0) {
    DS->Edit();
    DS->FieldByName("AgentSum")->SetAsFloat(Fee(FSales) + FFees);
    DS->FieldByName("AgentSumNDS")->SetAsFloat(FeeVat(FSales) + FFeesVat);
    DS->Post();
  }
  FFees = FFeesVat = FSales = FCurrency = 0;
  FOutlet.clear();
}

void TAgentEXL_Rep_2::BuildServiceSummary() {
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
  }
  ServiceDS.clear();
  for (auto& [key, line] : lines) ServiceDS.push_back(line);
  DS->First();
}

// The markers: "VAL1:" a formula in the user's language, "VAL2:" a formula
// whose value is put back as text in brackets after the build,
// "VAL_SUMMARY:" the place of the section's service table.
void TAgentEXL_Rep_2::SetCellValue(TEXLReportBand*, int OutputRow, int Col, Variant& Value) {
  if (Value.IsEmptyOrNull() || Value.IsNumeric() || Value.IsArray()) return;
  const std::string text = VarToStr(Value);
  const std::string upper = AnsiUpperCase(text);
  if (upper.find("VAL1:") != std::string::npos) Value = LocalizeFormula(WithoutMarker(text, "VAL1:"));
  if (upper.find("VAL2:") != std::string::npos) {
    if (ComputedCells->IndexOf(OutputRow, Col) < 0)
      ComputedCells->AddComputed(OutputRow, Col, TCellValueCallback(this, &TAgentEXL_Rep_2::ParenthesizeValue),
                                 RowColToCell(OutputRow, Col));
    Value = LocalizeFormula(WithoutMarker(text, "VAL2:"));
  }
  if (upper.find("VAL_SUMMARY:") != std::string::npos) {
    Value = LocalizeFormula(WithoutMarker(text, "VAL_SUMMARY:"));
    const bool known = std::any_of(FSummaryCells.begin(), FSummaryCells.end(),
                                   [&](const TSummaryCell& c) { return c.Row == OutputRow && c.Col == Col; });
    if (!known) FSummaryCells.push_back({OutputRow, Col});
  }
}

void TAgentEXL_Rep_2::ParenthesizeValue(TObject*, const std::string& Source, std::string& Result) {
  Result = Parenthesize(Source);
}

int TAgentEXL_Rep_2::InsertServiceSummary(TWorksheet& Sheet, int Row, int Col, int Group, double Currency) {
  int r = Row, n = 0;
  double before = 0, discont = 0, after = 0;
  for (const TServiceLine& line : ServiceDS) {
    if (line.Group != Group || line.Currency != Currency) continue;
    Sheet.Range(RowColToCell(r, Col)).EntireRow().Insert(xlShiftDown);
    ++n;
    Sheet.Cells(r, Col).SetValue(line.ServiceName);
    Sheet.Cells(r, Col + 1).SetValue(line.Amount);
    Sheet.Cells(r, Col + 2).SetValue(line.Before);
    Sheet.Cells(r, Col + 3).SetValue(line.Discont);
    Sheet.Cells(r, Col + 4).SetValue(line.After);
    before += line.Before;
    discont += line.Discont;
    after += line.After;
    ++r;
  }
  const std::string format = "#,##0.00";
  Sheet.Cells(r, Col + 2).SetValue(before);
  Sheet.Cells(r, Col + 3).SetValue(discont);
  Sheet.Cells(r, Col + 4).SetValue(after);
  auto totals = Sheet.Range(RowColToCell(r, Col + 2) + ":" + RowColToCell(r, Col + 4));
  totals.SetNumberFormat(format);
  totals.Font().SetBold(true);
  totals.SetHorizontalAlignment(xlRight);
  DrawRangeBorders(Sheet, RowColToCell(r, Col + 2), RowColToCell(r, Col + 4));
  if (n > 0) {
    auto lines = Sheet.Range(RowColToCell(Row, Col + 1) + ":" + RowColToCell(r - 1, Col + 4));
    lines.SetHorizontalAlignment(xlRight);
    lines.SetNumberFormat(format);
    auto block = Sheet.Range(RowColToCell(Row, Col) + ":" + RowColToCell(r - 1, Col + 4));
    block.Font().SetBold(false);
    DrawRangeBorders(Sheet, RowColToCell(Row, Col), RowColToCell(r - 1, Col + 4));
  }
  return n;
}

void TAgentEXL_Rep_2::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TBaseAgent_EXL_Rep::DoAfterBuild(Sender, Sheet, Row, Col);
  ComputedCells->WriteTo(Sheet);
  // The sections in the order they were written: one summary cell each.
  std::vector<std::pair<int, double>> sections;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const std::pair<int, double> key{DS->FieldByName("ID")->AsInteger(), DS->FieldByName("CURRENCY_CODE")->AsFloat()};
    if (sections.empty() || sections.back() != key) sections.push_back(key);
  }
  int shift = 0;
  for (size_t k = 0; k < FSummaryCells.size() && k < sections.size(); ++k)
    shift += InsertServiceSummary(Sheet, FSummaryCells[k].Row + shift, FSummaryCells[k].Col, sections[k].first,
                                  sections[k].second);
}
