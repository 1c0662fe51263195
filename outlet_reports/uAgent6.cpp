/*
 * Builds the agent's report of form 6, whose rows are blocked by outlet group and client. For a
 * group OpenGroupData passes on the choice about own clients, opens the procedure and keeps the
 * principal's signatories, which ProcessRow then copies into the rows of DS. Before a build
 * BuildServiceSummary sorts DS another way for a while, sums it by service into cdsServiceDS,
 * restores the order and numbers the rows. DoAfterBuild writes that summary into the sheet once
 * the band's final place is known.
 */
#include "uAgent6.h"

#include <cmath>

#include "LangPack.h"
#include "SysUtils.h"

namespace {

constexpr const char* ChiefAccountant = "Главный бухгалтер";
constexpr const char* Head = "Руководитель";

// Text of spaces alone counts as blank; other text comes back as it is, outer spaces included.
std::string OrDefault(const std::string& Text, const char* Default) {
  return Trim(Text).empty() ? std::string(Default) : Text;
}

// A ratio rounded to hundredths; 0 where the divisor is 0.
double RoundedRatio(double Numerator, double Divisor) {
  // The middle argument is a factor on the numerator, so 1 leaves the plain ratio: 100 over 3
  // gives 33.33.
  return AgentRoundQuotient(Numerator, 1, Divisor);
}

}  // namespace

TdmAgent6::TdmAgent6(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int X,
                     int Y, int Z)
    : TBaseAgent_EXL_Rep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospServiceBalance = AddStoredProc("ospServiceBalance", "OWNER.ZK_AGENT_PACK.GET_GRPOS_PRICE_BALANCE_FORM_6");
  AddPriceBalanceFields();
  AddField(DS, "Client_name", ftString, 255);
  // The client's block goes by the outlet group and the client's key: two
  // clients of one name are two blocks.
  AddField(DS, "ID_CLIENT", ftFloat);
  // Made in ProcessRow: group 12 and client 345 give "12/345". The group is part of the key, so a
  // client met in two groups gets a block in each.
  AddField(DS, "CLIENT_KEY", ftString, 40);

  cdsServiceDS = new TClientDataSet(this);
  cdsServiceDS->SetName("cdsServiceDS");
  AddField(cdsServiceDS, "ID", ftInteger);
  AddField(cdsServiceDS, "ID_CURRENCY", ftFloat);
  AddField(cdsServiceDS, "NAME", ftString, 100);
  AddField(cdsServiceDS, "ID_Uslugi", ftString, 20);
  AddField(cdsServiceDS, "UslName", ftString, 200);
  for (const char* name : {"Amount", "Before_SumPrice", "After_Sumprice", "before_price", "after_price", "Discont"})
    AddField(cdsServiceDS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O11");
  AddGroup(1, "A12:O12", "CLIENT_KEY", "A14:O14");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:O13");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:O35");
  // The services' row keeps its tags through the build: it is filled after it.
  exlrptMain->OnSetCellValue = [this](TEXLReportBand*, int TemplateRow, int, int Col, Variant& Value) {
    // Columns 8 to 14 are H to N, the range DoAfterBuild fills. The band needs no test, as
    // template row 19 lies in the summary band alone.
    if (TemplateRow == ServiceRow && Col >= 8 && Col <= 14)
      Value = XLValueToVariant(EXLReport->TemplateSheet().Value(TemplateRow, Col));
  };
}

void TdmAgent6::AfterCreate() {
  EXLReport = exlrptMain;
  // BuildServiceSummary empties this set but does not create it, so it must exist before the first
  // build.
  cdsServiceDS->CreateDataSet();
  cdsServiceDS->SetIndexFieldNames("ID;ID_CURRENCY");
  TBaseAgent_EXL_Rep::AfterCreate();
  exlrptMain->SetTemplSheet("Agent6");
  // Sorting by name and then by ID_CLIENT keeps a client's rows adjacent even beside a client of
  // the same name. Were they mixed, CLIENT_KEY would change to and fro and split the blocks.
  DS->SetIndexFieldNames("ID;Client_name;ID_CLIENT;ID_POS;ID_EMITENT;ID_USLUGI");
  // The summary and the record numbers before every build, then the handler there was.
  TEXLReportNotifyEvent former = exlrptMain->OnBeforeBuild;
  exlrptMain->OnBeforeBuild = [this, former](TEXLReport* Sender) {
    BuildServiceSummary();
    if (former) former(Sender);
  };
}

void TdmAgent6::Prepare() {
  const std::string title = TranslateAplText("Отчет Агента");
  SetTitle(title);
  TBaseAgent_EXL_Rep::Prepare();
  SetDictField("buh_job", IssuerText("MB_JOBTITLE"));
  SetDictField("buh_name", IssuerText("MAINBUH"));
  SetDictField("buh_name", GetSignatureLine("buh_name"));
  SetDictField("INN", IssuerText("INN"));
  SetDictField("KPP", IssuerText("KPP"));
  SetDictField("dgv_principal", IssuerText("HEAD_MANAGER_DOC"));
  SetDictField("BeginDate", DateToStr(BeginDate));
  SetDictField("EndDate", DateToStr(EndDate));
  SetDictField("AgentName", GetSignatureLine("AgentName"));
  SetDictField("Title", title);
  // The defaults come last because they read the dictionary back: a buh_job set above stays, and a
  // blank one becomes the standard title. MNG_JOB is treated alike, with whatever the dictionary
  // holds by now.
  SetDictField("buh_job", OrDefault(DictText("buh_job"), ChiefAccountant));
  SetDictField("MNG_JOB", OrDefault(DictText("MNG_JOB"), Head));
}

void TdmAgent6::OpenGroupData(TOraStoredProc* Query, TDBItem* Item) {
  // The parameter must be set before the base call opens the query. PrepareSQL loads the
  // parameters when there are none yet; if P_INCLUDE_SELF is not among them, IncludeOwnClients has
  // no effect.
  Query->Close();
  if (Query->Params().Count() == 0) Query->PrepareSQL();
  if (TOraParam* p = FindProcParam(Query, "P_INCLUDE_SELF")) p->SetAsFloat(IncludeOwnClients ? 1 : 0);
  TBaseAgent_EXL_Rep::OpenGroupData(Query, Item);
  if (!Query->IsEmpty()) MainServiceVAT = GetServiceVAT(Query->FieldByName("ID_SERVICE")->AsInteger());
  // Worked out once per group, after the base call, and kept in fields, since ProcessRow puts the
  // same texts into each row of the group.
  BuhPrincipal = AgentSignatureLine(PosGroupText("GENERAL_CONTROLLER_FIO"));
  BuhJobPrincipal = OrDefault(PosGroupText("GENERAL_CONTROLLER_POSITION"), ChiefAccountant);
  PrincipalName = AgentSignatureLine(PosGroupText("HEAD_MANAGER_FIO"));
  JobPrincipal = OrDefault(PosGroupText("HEAD_MANAGER_POSITION"), Head);
}

void TdmAgent6::ProcessRow(TDataSet* Output, TDBItem* Item) {
  // The procedure's columns SERVICE and ID_CURRENCY go into USLNAME and CURRENCY_CODE, the names
  // BuildServiceSummary reads. id_record is not set here, because the numbers follow the order of
  // the report and are given before the build.
  TOraStoredProc* q = ospServiceBalance;
  Output->Append();
  auto set = [Output](const char* Field, const Variant& Value) { Output->FieldByName(Field)->SetValue(Value); };
  set("ID", Item->Keys[0].AsInteger());
  set("NAME", Item->Name);
  set("FIRM_NAME", Item->Keys[1]);
  set("Dogovor", Item->Keys[2]);
  set("ID_USLUGI", q->FieldByName("ID_SERVICE")->AsString());
  set("USLNAME", q->FieldByName("SERVICE")->AsString());
  set("AMOUNT", q->FieldByName("AMOUNT")->AsFloat());
  set("BEFORE_PRICE", q->FieldByName("BEFORE_PRICE")->AsFloat());
  set("Price", q->FieldByName("PRICE")->AsFloat());
  set("BEFORE_SUMPRICE", q->FieldByName("BEFORE_SUMPRICE")->AsFloat());
  set("SUMPRICE", q->FieldByName("SUMPRICE")->AsFloat());
  set("POS_NAME", q->FieldByName("POS_NAME")->AsString());
  set("FIRM_INN", Item->Keys[4]);
  set("FIRM_ADDR", Item->Keys[5]);
  set("CURRENCY_CODE", q->FieldByName("ID_CURRENCY")->AsFloat());
  set("CURRENCY_NAME", "");
  set("MEASUR", q->FieldByName("MEASUREMENT")->AsString());
  set("ID_POS", q->FieldByName("ID_POS")->AsInteger());
  set("ID_EMITENT", q->FieldByName("ID_EMITENT")->AsInteger());
  set("NDS_SUMPRICE", q->FieldByName("PRICE")->AsFloat() * q->FieldByName("AMOUNT")->AsFloat());
  set("KPP", GetFirmKPP(Item->Keys[6].AsInteger()));
  set("NDS_SUM", q->FieldByName("SUM_NDS")->AsFloat());
  set("job_Principal", JobPrincipal);
  set("PrincipalName", PrincipalName);
  set("mng_Principal", PosGroupText("HEAD_MANAGER_FIO_RP"));
  set("dgv_principal", PosGroupText("HEAD_MANAGER_DOC"));
  set("buh_job_principal", BuhJobPrincipal);
  set("buh_principal", BuhPrincipal);
  set("DISCONT", q->FieldByName("DISCONT")->AsFloat());
  set("Client_name", q->FieldByName("CLIENT_NAME")->AsString());
  set("ID_CLIENT", q->FieldByName("ID_CLIENT")->Value());
  set("CLIENT_KEY", IntToStr(Item->Keys[0].AsInteger()) + "/" + q->FieldByName("ID_CLIENT")->AsString());
  set("EMITENT_NAME", "");
  set("SERVICE_NAME", "");
  Output->Post();
}

void TdmAgent6::BuildServiceSummary() {
  const std::string former = DS->IndexFieldNames();
  try {
    // Brings the rows of one group, currency and service together, so that a single pass comparing
    // a row with the one before it is enough to sum them.
    DS->SetIndexFieldNames("ID;CURRENCY_CODE;ID_USLUGI");
    cdsServiceDS->EmptyDataSet();
    int id = 0;
    double currency = 0;
    std::string service = "0";
    // Tells whether a line exists yet. Without it a first row whose key equals the starting values
    // (0, 0 and "0") would be added to a line that was never appended.
    bool any = false;
    for (DS->First(); !DS->Eof(); DS->Next()) {
      const int rowId = DS->FieldByName("ID")->AsInteger();
      const double rowCurrency = DS->FieldByName("CURRENCY_CODE")->AsFloat();
      const std::string rowService = DS->FieldByName("ID_USLUGI")->AsString();
      if (any && rowId == id && rowCurrency == currency && rowService == service) {
        // The current record is still the line appended last, as nothing moves the cursor in
        // between, so the sums go to the right line.
        cdsServiceDS->Edit();
        for (auto [to, from] : {std::pair{"Amount", "AMOUNT"}, {"Before_SumPrice", "BEFORE_SUMPRICE"},
                                {"After_Sumprice", "SUMPRICE"}})
          cdsServiceDS->FieldByName(to)->SetAsFloat(cdsServiceDS->FieldByName(to)->AsFloat() +
                                                    DS->FieldByName(from)->AsFloat());
        cdsServiceDS->Post();
        continue;
      }
      any = true;
      id = rowId;
      currency = rowCurrency;
      service = rowService;
      cdsServiceDS->Append();
      cdsServiceDS->FieldByName("ID")->SetAsInteger(id);
      cdsServiceDS->FieldByName("ID_CURRENCY")->SetAsFloat(currency);
      cdsServiceDS->FieldByName("NAME")->SetAsString(DS->FieldByName("NAME")->AsString());
      cdsServiceDS->FieldByName("ID_Uslugi")->SetAsString(service);
      cdsServiceDS->FieldByName("UslName")->SetAsString(DS->FieldByName("USLNAME")->AsString());
      cdsServiceDS->FieldByName("Amount")->SetAsFloat(DS->FieldByName("AMOUNT")->AsFloat());
      cdsServiceDS->FieldByName("Before_SumPrice")->SetAsFloat(DS->FieldByName("BEFORE_SUMPRICE")->AsFloat());
      cdsServiceDS->FieldByName("After_Sumprice")->SetAsFloat(DS->FieldByName("SUMPRICE")->AsFloat());
      cdsServiceDS->Post();
    }
  } catch (...) {
    // A failure must not leave DS in the order of the summary, so the former index is put back
    // before the exception goes on.
    DS->SetIndexFieldNames(former);
    DS->First();
    throw;
  }
  DS->SetIndexFieldNames(former);
  // Numbering waits until the former order is back, so id_record runs 1, 2, 3 down the report and
  // across the groups. id_record is not in the index set in AfterCreate, so posting it does not
  // move the row during the walk.
  int number = 0;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    DS->Edit();
    DS->FieldByName("id_record")->SetAsInteger(++number);
    DS->Post();
  }
  DS->First();
  for (cdsServiceDS->First(); !cdsServiceDS->Eof(); cdsServiceDS->Next()) {
    // Prices and discount come from the finished sums. With 10 pieces, 600 before and 540 after,
    // the prices are 60 and 54 and the discount is (600 - 540) * 100 / 600 = 10 percent. A
    // quantity of 0 gives prices of 0, and a sum before the discount of 0 gives a discount of 0.
    const double amount = cdsServiceDS->FieldByName("Amount")->AsFloat();
    const double before = cdsServiceDS->FieldByName("Before_SumPrice")->AsFloat();
    const double after = cdsServiceDS->FieldByName("After_Sumprice")->AsFloat();
    cdsServiceDS->Edit();
    cdsServiceDS->FieldByName("before_price")->SetAsFloat(RoundedRatio(before, amount));
    cdsServiceDS->FieldByName("after_price")->SetAsFloat(RoundedRatio(after, amount));
    cdsServiceDS->FieldByName("Discont")->SetAsFloat(RoundedRatio((before - after) * 100, before));
    cdsServiceDS->Post();
  }
  cdsServiceDS->First();
}

void TdmAgent6::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TBaseAgent_EXL_Rep::DoAfterBuild(Sender, Sheet, Row, Col);
  // The summary has moved down by the rows built above it, so the place of template row 19 is
  // looked up; if it is not found, nothing is filled in.
  const int row = GetRowInReport(ServiceRow, GetBandByType(xlrbtSummary, 1));
  if (row < 1) return;
  FillRangeFromDataSet(cdsServiceDS, "H" + IntToStr(row) + ":N" + IntToStr(row), false);
  Sheet.Range("A1").Select();
}
