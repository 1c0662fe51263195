/*
 * Builds the agent's report of form 5 from the price balance of the outlet groups. OpenGroupData
 * loads a group's signatories, VAT rate and percent, and ProcessRow copies a row of the procedure
 * into DS together with the signatories. Right before the build DS is walked twice, once to sum it
 * by service into ServiceDS and once to make the records of the statement. DoAfterBuild then fills
 * the services' table on the finished sheet from ServiceDS and, when asked, builds the statement.
 */
#include "uAgent5.h"

#include <map>
#include <tuple>

#include "SysUtils.h"

namespace {

// The template row of the services' table in the summary (columns F to K).
constexpr int ServiceTableRow = 16;

}  // namespace

// With Pos 0 the branch and the name are left out: Emitent 7 gives "[7] ", trailing space
// included. Emitent 7, Filial 2, Pos 15 and the name "Shop" give "[7, 2, 15] Shop".
std::string Agent5OutletText(int Emitent, int Filial, int Pos, const std::string& Name) {
  if (Pos == 0) return "[" + IntToStr(Emitent) + "] ";
  return "[" + IntToStr(Emitent) + ", " + IntToStr(Filial) + ", " + IntToStr(Pos) + "] " + Name;
}

TdmAgent5::TdmAgent5(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                     int X, int Y, int Z)
    : TBaseAgent_EXL_Rep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spServiceBalance = AddStoredProc("spServiceBalance", "OWNER.ZK_AGENT_PACK.GET_GRPOS_PRICE_BALANCE_FORM_5");
  AddPriceBalanceFields();

  ServiceDS = new TClientDataSet(this);
  ServiceDS->SetName("ServiceDS");
  AddField(ServiceDS, "ID", ftInteger);
  AddField(ServiceDS, "CURRENCY_CODE", ftFloat);
  AddField(ServiceDS, "CURRENCY_NAME", ftString, 200);
  AddField(ServiceDS, "NAME", ftString, 100);
  AddField(ServiceDS, "ID_Uslugi", ftString, 20);
  AddField(ServiceDS, "UslName", ftString, 200);
  for (const char* name : {"Amount", "Before_SumPrice", "After_Sumprice", "before_price", "after_price"})
    AddField(ServiceDS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K11");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:K12");
  exlrptMain->Bands().Add(xlrbtSummary, "A13:K30");
  // The services' table keeps its tags through the build: it is filled after it.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand* Band, int TemplateRow, int, int Col, Variant& Value) {
    // Columns 6 to 11 are F to K. The cell gets back its text from the template sheet. If the
    // table moves in the template, this test, ServiceTableRow and the range in DoAfterBuild must
    // change together.
    if (Band && Band->BandType() == xlrbtSummary && TemplateRow == ServiceTableRow && Col >= 6 && Col <= 11)
      Value = XLValueToVariant(EXLReport->TemplateSheet().Value(TemplateRow, Col));
  };
  Signature.Create(this);
  Statement = new TAgentStatement(this, ASession, ASchema, TStatementForm::Form5);
}

void TdmAgent5::AfterCreate() {
  EXLReport = exlrptMain;
  TBaseAgent_EXL_Rep::AfterCreate();
  exlrptMain->SetTemplSheet("Agent5");
  // Keeps the rows of one group and currency together. StatementRecords starts a new record at a
  // change of that pair, so in another order one section could come out as several records.
  DS->SetIndexFieldNames("ID;CURRENCY_CODE");
  RecordCounter = 0;
  TEXLReportNotifyEvent former = exlrptMain->OnBeforeBuild;
  // The former handler is captured by value, since the local variable is gone when the build
  // starts, and it still runs first. Both steps after it walk DS and put it back on its first row.
  exlrptMain->OnBeforeBuild = [this, former](TEXLReport* Sender) {
    if (former) former(Sender);
    BuildServiceSummary();
    FillStatement();
  };
}

std::string TdmAgent5::GroupText(const char* Field) const { return Signature.Text(oqPosGroup, Field); }

void TdmAgent5::Prepare() {
  SetTitle("Отчет агента №__ от " + FormatDateTime("dd mmmm yyyy г.", AgentDate));
  TBaseAgent_EXL_Rep::Prepare();
  if (!ospINF_EMITENT->Active()) ospINF_EMITENT->Open();
  SetDictField("buh_job", IssuerText("MB_JOBTITLE"));
  SetDictField("buh_name", IssuerText("MAINBUH"));
  SetDictField("INN", IssuerText("INN"));
  SetDictField("KPP", IssuerText("KPP"));
  SetDictField("BeginDate", DateToStr(BeginDate));
  SetDictField("EndDate", DateToStr(EndDate));
}

// A filled HEAD_MANAGER_FIO_RP is used alone; a blank one, spaces included, gives way to a line
// put together from the position, the name and the document. The texts come through GroupText,
// hence from the group opened last.
std::string TdmAgent5::GetPrincipalSignatory() {
  const std::string name = GroupText("HEAD_MANAGER_FIO_RP");
  if (!Trim(name).empty()) return name;
  return Format("%s %s, действующего на основании доверенности %s,",
                {GroupText("HEAD_MANAGER_POSITION"), GroupText("HEAD_MANAGER_FIO"), GroupText("HEAD_MANAGER_DOC")});
}

// The VAT of the group's sales is the rate of its first row's service.
void TdmAgent5::OpenGroupData(TOraStoredProc* Query, TDBItem* Item) {
  // Goes first, because the lines below read the opened query and the group's row in oqPosGroup,
  // from which Signature.Open takes the firm.
  TBaseAgent_EXL_Rep::OpenGroupData(Query, Item);
  Signature.Open(oqPosGroup);
  if (!Query->IsEmpty()) MainServiceVAT = GetServiceVAT(Query->FieldByName("ID_SERVICE")->AsInteger());
  GroupPercent = Item->Keys[3].AsDouble();
}

void TdmAgent5::ProcessRow(TDataSet* Output, TDBItem* Item) {
  TOraStoredProc* q = spServiceBalance;
  // Reset in AfterCreate and not in OpenGroupData, so id_record goes on from one group to the
  // next.
  ++RecordCounter;
  Output->Append();
  auto set = [Output](const char* Field, const Variant& Value) { Output->FieldByName(Field)->SetValue(Value); };
  // NDS_SUMPRICE is this price times this amount, not rounded (3 at 33.335 give 100.005), while
  // SUMPRICE is the procedure's own sum. The summary and the statement add up SUMPRICE.
  const double amount = q->FieldByName("AMOUNT")->AsFloat(), price = q->FieldByName("PRICE")->AsFloat();
  set("ID", Item->Keys[0].AsInteger());
  set("NAME", Item->Name);
  set("FIRM_NAME", Item->Keys[1]);
  set("Dogovor", Item->Keys[2]);
  set("AgentPers", Item->Keys[3]);
  set("ID_USLUGI", q->FieldByName("ID_SERVICE")->AsString());
  set("USLNAME", q->FieldByName("SERVICE_NAME")->AsString());
  set("AMOUNT", amount);
  set("BEFORE_PRICE", q->FieldByName("BEFORE_PRICE")->AsFloat());
  set("Price", price);
  set("BEFORE_SUMPRICE", q->FieldByName("BEFORE_SUMPRICE")->AsFloat());
  set("SUMPRICE", q->FieldByName("SUMPRICE")->AsFloat());
  set("POS_NAME", Agent5OutletText(q->FieldByName("ID_EMITENT")->AsInteger(), q->FieldByName("ID_FILIAL")->AsInteger(),
                                   q->FieldByName("ID_POS")->AsInteger(), q->FieldByName("POS_NAME")->AsString()));
  set("FIRM_INN", Item->Keys[4]);
  set("FIRM_ADDR", Item->Keys[5]);
  set("CURRENCY_CODE", q->FieldByName("CURRENCY_CODE")->AsFloat());
  set("CURRENCY_NAME", q->FieldByName("CURRENCY_NAME")->AsString());
  set("MEASUR", q->FieldByName("MEASUREMENT")->AsString());
  set("ID_POS", q->FieldByName("ID_POS")->AsInteger());
  set("ID_EMITENT", q->FieldByName("ID_EMITENT")->AsInteger());
  set("NDS_SUMPRICE", price * amount);
  set("KPP", GetFirmKPP(Item->Keys[6].AsInteger()));
  set("NDS_SUM", q->FieldByName("SUM_NDS")->AsFloat());
  set("job_Principal", GroupText("HEAD_MANAGER_POSITION"));
  set("PrincipalName", GroupText("HEAD_MANAGER_FIO"));
  set("mng_Principal", GroupText("HEAD_MANAGER_FIO_RP"));
  set("dgv_principal", GroupText("HEAD_MANAGER_DOC"));
  set("buh_job_principal", GroupText("GENERAL_CONTROLLER_POSITION"));
  set("buh_principal", GroupText("GENERAL_CONTROLLER_FIO"));
  set("id_record", RecordCounter);
  set("EMITENT_NAME", "");
  set("SERVICE_NAME", "");
  Output->Post();
}

void TdmAgent5::BuildServiceSummary() {
  using TKey = std::tuple<int, double, std::string>;
  struct TLine {
    std::string CurrencyName, Name, ServiceName;
    double Amount = 0, Before = 0, After = 0;
  };
  // The map needs no sorted input: the first row of a key creates a line with zero sums, later
  // rows add to it. The names are overwritten by each row, so the last one read stays.
  std::map<TKey, TLine> lines;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    TLine& line = lines[{DS->FieldByName("ID")->AsInteger(), DS->FieldByName("CURRENCY_CODE")->AsFloat(),
                         DS->FieldByName("ID_USLUGI")->AsString()}];
    line.CurrencyName = DS->FieldByName("CURRENCY_NAME")->AsString();
    line.Name = DS->FieldByName("NAME")->AsString();
    line.ServiceName = DS->FieldByName("USLNAME")->AsString();
    line.Amount += DS->FieldByName("AMOUNT")->AsFloat();
    line.Before += DS->FieldByName("BEFORE_SUMPRICE")->AsFloat();
    line.After += DS->FieldByName("SUMPRICE")->AsFloat();
  }
  DS->First();
  // The set is created at the first build and emptied at later ones, so a repeated build does not
  // add its lines to the old ones.
  if (ServiceDS->Active())
    ServiceDS->EmptyDataSet();
  else
    ServiceDS->CreateDataSet();
  // Lines come out by group, currency and service; the service compares as text, so "10" stands
  // before "2". The average price divides the summed sum by the summed quantity: 2 pieces for 200
  // and 8 for 400 give 600 / 10 = 60, not 75, the mean of the prices 100 and 50.
  for (const auto& [key, line] : lines) {
    ServiceDS->Append();
    auto set = [this](const char* Field, const Variant& Value) { ServiceDS->FieldByName(Field)->SetValue(Value); };
    set("ID", std::get<0>(key));
    set("CURRENCY_CODE", std::get<1>(key));
    set("CURRENCY_NAME", line.CurrencyName);
    set("NAME", line.Name);
    set("ID_Uslugi", std::get<2>(key));
    set("UslName", line.ServiceName);
    set("Amount", line.Amount);
    set("Before_SumPrice", line.Before);
    set("After_Sumprice", line.After);
    // A service without quantity has no average price.
    set("before_price", line.Amount == 0 ? 0.0 : AgentRoundQuotient(line.Before, 1, line.Amount));
    set("after_price", line.Amount == 0 ? 0.0 : AgentRoundQuotient(line.After, 1, line.Amount));
    ServiceDS->Post();
  }
  ServiceDS->First();
}

// The fee of a section is the group's percent of its sales, each rounded
// to kopecks first; the VAT in it at the rate of the last group opened.
void TdmAgent5::FillStatement() {
  std::vector<TStatementRow> rows;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    TStatementRow row = StatementRowOf(DS, "job_Principal", "PrincipalName", "mng_Principal", "dgv_principal");
    // Form 5 works out its fee from the sales, so this is the one sum added to the common fields;
    // the grouping is left to StatementRecords.
    row.Sales = DS->FieldByName("SUMPRICE")->AsFloat();
    rows.push_back(row);
  }
  DS->First();
  Statement->Fill(StatementRecords(rows, TStatementForm::Form5, GroupPercent, MainServiceVAT));
}

void TdmAgent5::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TBaseAgent_EXL_Rep::DoAfterBuild(Sender, Sheet, Row, Col);
  // Rows inserted above the summary push it down, so the template row has to be translated into
  // its row on the finished sheet. Without such a row the table is skipped, but the statement
  // below is still built.
  const int row = GetRowInReport(ServiceTableRow, GetBandByType(xlrbtSummary, 1));
  if (row > 0) FillRangeFromDataSet(ServiceDS, "F" + IntToStr(row) + ":K" + IntToStr(row), false);
  Sheet.Range("A1").Select();
  if (!StatementOfContract) return;
  BuildAgentStatement(*Statement, *this, StatementDate, StatementFileName,
                      {{"MNG_PRINCIPAL", GetPrincipalSignatory()}});
}
