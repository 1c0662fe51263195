/*
 * Makes the statement of contract that goes with the reports of forms 4 and 5. StatementRecords
 * condenses report rows into one record per section, that is per run of rows with the same group
 * and currency. Fill stores these records in cldsStat and adds the customer's details from the
 * database, then Build fills the dictionary with the seller's side and shows or saves the result.
 * Fill has to run before Build, which starts from the first record of cldsStat.
 * BuildAgentStatement collects the context for Build from a report module, and TPrincipalSignature
 * supplies signatory texts that the group's own query lacks.
 */
#include "uAgentStatement.h"

#include <cmath>

#include "SysUtils.h"
#include "uBaseAgent_EXL_Rep.h"

// Rows must come sorted by group and currency, as only neighbouring rows are compared. Percent and
// Rate are used for form 5 alone; form 4 rows bring their fee and VAT ready made.
std::vector<TStatementRecord> StatementRecords(const std::vector<TStatementRow>& Rows, TStatementForm Form,
                                               double Percent, double Rate) {
  std::vector<TStatementRecord> records;
  if (Rows.empty()) return records;
  TStatementRecord current;  // the key (0, 0) before the first row
  double sales = 0;
  auto close = [&] {
    if (Form == TStatementForm::Form5) {
      // The fee is taken from the section's whole sales: rows of 1000.00 and 234.50 at 10 percent
      // give 1234.50 * 10 / 100 = 123.45. The VAT is then taken out of the rounded fee, not out of
      // the sales.
      current.Fee = AgentRoundQuotient(sales, Percent, 100);
      current.FeeVat = AgentVatContained(current.Fee, Rate);
    }
    records.push_back(current);
  };
  for (const TStatementRow& row : Rows) {
    if (row.Group != current.Group || row.Currency != current.Currency) {
      // Currency 0 marks the state before the first row, when there is no section to close yet.
      if (current.Currency != 0) close();
      current = TStatementRecord{};
      current.Group = row.Group;
      current.Currency = row.Currency;
      current.CurrencyName = row.CurrencyName;
      sales = 0;
    }
    if (Form == TStatementForm::Form4) {
      // Assigned, not added: the sums of the section's last row stand as its fee and VAT, so the
      // rows have to carry running totals.
      current.Fee = AgentRoundMoney(row.AgentSum);
      current.FeeVat = AgentRoundMoney(row.AgentSumNDS);
    } else {
      // Rounding each row first keeps the total equal to the sum of the kopeck amounts: 10.004 and
      // 10.004 add up to 20.00, not 20.01.
      sales = DecimalValue(sales + AgentRoundMoney(row.Sales));
    }
    current.JobPrincipal = row.JobPrincipal;
    current.PrincipalName = row.PrincipalName;
    current.MngPrincipal = row.MngPrincipal;
    current.DgvPrincipal = row.DgvPrincipal;
  }
  // A section is closed when the next one begins, so the last needs its own call. With the early
  // return for empty input this also ensures that records.back() exists.
  close();
  records.back().Fee = std::fabs(records.back().Fee);
  records.back().FeeVat = std::fabs(records.back().FeeVat);
  return records;
}

// The suffix goes before the extension: "r.xls" becomes "r", StatementFileSuffix and ".xls". An
// empty name stays empty, so a report without a file does not yield a name made of the suffix
// alone.
std::string StatementFileNameOf(const std::string& ReportFileName) {
  if (ReportFileName.empty()) return {};
  const std::string ext = ExtractFileExt(ReportFileName);
  return ReportFileName.substr(0, ReportFileName.size() - ext.size()) + StatementFileSuffix + ext;
}

// Until this is called Query is null; Open then does nothing and Text looks in the group's query
// alone.
void TPrincipalSignature::Create(TComponent* AOwner) {
  Query = new TOraQuery(AOwner);
  Query->SetName("oqPrincipalSignature");
  Query->SetSQLText("SELECT * FROM &shema.CLIENT_SIGNATURE WHERE ID_CLIENT = :p_client_id AND WHO = 1");
}

void TPrincipalSignature::Open(TOraQuery* Group) {
  if (!Query) return;
  Query->Close();
  // Without a group row or an ID_FIRM column the query runs for client 0, so that the signatories
  // of the group before do not remain.
  TField* firm = Group->Active() && !Group->IsEmpty() ? Group->FindField("ID_FIRM") : nullptr;
  Query->ParamByName("p_client_id")->SetAsFloat(firm ? firm->AsInteger() : 0);
  Query->Open();
}

std::string TPrincipalSignature::Text(TOraQuery* Group, const char* Field) const {
  for (TOraQuery* source : {Group, Query}) {
    if (!source || !source->Active() || source->IsEmpty()) continue;
    // The first source that has a row and the column decides, even if its value is blank; the
    // signature query is asked only when the group's query lacks the column or has no row.
    if (TField* field = source->FindField(Field)) return field->AsString();
  }
  return {};
}

namespace {

void Add(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size = 0) {
  DataSet->FieldDefs().Add(Name, Type, Size);
}

}  // namespace

TAgentStatement::TAgentStatement(TComponent* AOwner, TOraSession*, const std::string&, TStatementForm AForm)
    : TComponent(AOwner), Form(AForm) {
  // The database components belong to the module, which binds them to its
  // session and schema.
  cldsStat = new TClientDataSet(AOwner);
  cldsStat->SetName("cldsStat");
  Add(cldsStat, "group_id", ftInteger);
  Add(cldsStat, "currency_code", ftFloat);
  Add(cldsStat, "currency_name", ftString, 200);
  // Form 5 stores the two sums as text because Fill formats them with two decimals; form 4 keeps
  // numbers. Fill makes the same distinction, so the two places must agree.
  const bool texts = Form == TStatementForm::Form5;
  Add(cldsStat, "amount_of_sale", texts ? ftString : ftFloat, texts ? 20 : 0);
  Add(cldsStat, "amount_vat", texts ? ftString : ftFloat, texts ? 20 : 0);
  for (const char* name : {"JOB_PRINCIPAL", "PrincipalName", "job_principal_rp", "mng_principal", "dgv_principal"})
    Add(cldsStat, name, ftString, 255);
  for (const char* name : {"customer_name", "contract", "customer_address", "customer_inn", "customer_kpp",
                           "cbank_name", "csettlement_account", "ccorrespondent_account", "customer_bik",
                           "customer_okpo", "customer_phone", "customer_fax", "ctown_of_bank"})
    Add(cldsStat, name, ftString, 512);
  Add(cldsStat, "id_currency_code", ftString, 100);

  qryGroup = new TOraQuery(AOwner);
  qryGroup->SetName("qryGroup");
  qryGroup->SetSQLText("SELECT id_firm AS client_id FROM &shema.v_posgroup WHERE id = :p_group_id");
  qryClient = new TOraQuery(AOwner);
  qryClient->SetName("qryClient");
  qryClient->SetSQLText("SELECT * FROM &shema.v_clients WHERE id = :p_client_id AND who = :pWho");
  spGetClientBankInfo = new TOraStoredProc(AOwner);
  spGetClientBankInfo->SetName(Form == TStatementForm::Form4 ? "ospGetClientBankInfo" : "spGetClientBankInfo");
  spGetClientBankInfo->SetStoredProcName("OWNER.PARAM_PACK.GET_CLIENT_BANK_INFO");
  PARAM_PACK = new TOraPackage(AOwner);
  PARAM_PACK->SetName("StatementParamPack");
  PARAM_PACK->SetPackageName("OWNER.PARAM_PACK");

  exlrptStatement = new TEXLReport(AOwner);
  exlrptStatement->SetName("exlrptStatement");
  exlrptStatement->SetDataSet(cldsStat);
  exlrptStatement->Bands().Add(xlrbtTitle, "A1:L2");
  TEXLReportBand& block =
      exlrptStatement->Bands().Add(xlrbtGroupHeader, Form == TStatementForm::Form4 ? "A3:L21" : "A3:L28", 1);
  // Fill makes this key from group and currency, "12_3" for group 12 and currency 3, so each
  // section gets its own block and two currencies of one group do not run together.
  block.KeyField = "id_currency_code";
}

void TAgentStatement::Fill(const std::vector<TStatementRecord>& Records) {
  cldsStat->CreateDataSet();
  for (const TStatementRecord& r : Records) {
    cldsStat->Append();
    auto set = [this](const char* Field, const Variant& Value) { cldsStat->FieldByName(Field)->SetValue(Value); };
    set("group_id", r.Group);
    set("currency_code", r.Currency);
    set("currency_name", r.CurrencyName);
    if (Form == TStatementForm::Form4) {
      set("amount_of_sale", r.Fee);
      set("amount_vat", r.FeeVat);
    } else {
      set("amount_of_sale", FormatFloat("0.00", r.Fee));
      set("amount_vat", FormatFloat("0.00", r.FeeVat));
    }
    set("JOB_PRINCIPAL", r.JobPrincipal);
    set("PrincipalName", r.PrincipalName);
    set("job_principal_rp", "!!!Работа в р.п.!!!");
    set("mng_principal", r.MngPrincipal);
    set("dgv_principal", r.DgvPrincipal);
    set("id_currency_code", FloatToStr(r.Group) + "_" + FloatToStr(r.Currency));
    // The customer: the firm of the outlet group.
    qryGroup->Close();
    qryGroup->ParamByName("p_group_id")->SetAsFloat(r.Group);
    qryGroup->Open();
    // The customer is found in two steps, from the group to its firm and from the firm to the
    // client's row. A group that is not found leaves the customer fields unset, but the record is
    // still posted and its block still appears.
    if (!qryGroup->IsEmpty()) {
      StatementClientId = qryGroup->FieldByName("client_id")->AsInteger();
      qryClient->Close();
      qryClient->ParamByName("p_client_id")->SetAsFloat(StatementClientId);
      qryClient->ParamByName("pWho")->SetAsFloat(1);
      qryClient->Open();
      // A missing column or an empty result gives an empty text, so a gap in the client's data
      // does not stop the statement.
      auto text = [this](const char* Field) {
        TField* field = qryClient->FindField(Field);
        return field && !qryClient->IsEmpty() ? field->AsString() : std::string();
      };
      set("customer_name", text("name"));
      set("contract", text("dogovor"));
      set("customer_address", text("adress"));
      set("customer_inn", text("inn"));
      set("customer_kpp", text("kpp"));
      set("csettlement_account", text("BANK_CORR_ACCOUNT"));
      set("ccorrespondent_account", text("corr_account"));
      set("cbank_name", text("bank_name"));
      set("ctown_of_bank", text("bank_citi"));
      set("customer_bik", text("bank_bik"));
      set("customer_okpo", text("okpo"));
      set("customer_fax", "");
      qryClient->Close();
    }
    qryGroup->Close();
    cldsStat->Post();
  }
  cldsStat->First();
}

// Replaces the value of a name already present instead of adding a second entry, so in Build the
// later call for a name wins.
void TAgentStatement::SetField(const std::string& Name, const std::string& Value) {
  TEXLReportField* field = exlrptStatement->Dictionary().FindField(Name);
  if (field)
    field->Value = Value;
  else
    exlrptStatement->Dictionary().Add(Name, Value);
}

void TAgentStatement::Build(const std::string& TemplateFile, const TContext& Context, const std::string& FileName) {
  const auto& issuer = Context.Issuer;
  exlrptStatement->SetTemplate(TemplateFile);
  exlrptStatement->SetTemplSheet(Form == TStatementForm::Form4 ? "StatementOfContract" : "StatementOfContractF5");
  exlrptStatement->Title = "Отчет агента №__ от " + FormatDateTime("dd mmmm yyyy г.", Context.AgentDate);
  exlrptStatement->Options.Exclude(xroConfirmReplace);
  // Starts from an empty dictionary, so that no extra field of an earlier build is carried into
  // this one.
  exlrptStatement->Dictionary().Clear();
  SetField("Title", exlrptStatement->Title);
  SetField("SellerName", issuer("FIRM_NAME"));
  SetField("STown", issuer("CITY"));
  SetField("SDirectorName", issuer("MANAGER"));
  SetField("SDirectorJobTitle", issuer("MGR_JOBTITLE"));
  SetField("SAddress", issuer("COUNTRY") + ", г. " + issuer("CITY") + ", " + issuer("ADRESS"));
  SetField("SINN", issuer("INN"));
  SetField("SKPP", issuer("KPP"));
  SetField("SOKPO", issuer("OKPO"));
  SetField("SPhone", PARAM_PACK->VariableByName("emt_firm_phone").AsString());
  SetField("SFax", "");
  SetField("BeginDate", DateToStr(Context.BeginDate));
  SetField("EndDate", DateToStr(Context.EndDate));
  SetField("StatementDate", DateToStr(Context.StatementDate));
  SetField("MNG_JOB_RP", issuer("MGR_JOBTITLE_RP"));
  SetField("MANAGER_RP", Context.SellerSignatory);
  SetField("MNG_JOB", issuer("MGR_JOBTITLE"));
  // Set after the fixed fields, so an extra of the same name replaces one of them; the bank fields
  // below are set later still and would replace an extra.
  for (const auto& [name, value] : Context.Extra) SetField(name, value);
  // The seller's bank details: the issuer's own firm's (not the last
  // customer's), cleared when there are none, never stale.
  for (const char* name : {"SSettlementAccount", "SCorrespondentAccount", "SBankName", "SBankTown", "SBIK"})
    SetField(name, "");
  spGetClientBankInfo->Close();
  // ParamByName below needs the parameters, which PrepareSQL loads the first time.
  if (spGetClientBankInfo->Params().Count() == 0) spGetClientBankInfo->PrepareSQL();
  spGetClientBankInfo->ParamByName("P_ID_CLIENT")->SetAsFloat(Context.SellerClientId);
  if (Form == TStatementForm::Form4)
    spGetClientBankInfo->ParamByName("P_WHO")->SetAsFloat(1);
  else
    spGetClientBankInfo->ParamByName("P_WHO")->Clear();
  spGetClientBankInfo->Open();
  // The bank details are taken only when the procedure returns a row whose first column is 1;
  // otherwise the five fields stay blank as set above.
  if (!spGetClientBankInfo->IsEmpty() && spGetClientBankInfo->Fields().Fields(0)->AsInteger() == 1) {
    auto text = [this](const char* Field) {
      TField* field = spGetClientBankInfo->FindField(Field);
      return field ? field->AsString() : std::string();
    };
    SetField("SBankName", text("bank_name"));
    SetField("SBankTown", text("BANK_CITY"));
    SetField("SBIK", text("bank_bik"));
    SetField("SCorrespondentAccount", text("bank_corresp"));
    SetField("SSettlementAccount", text("account"));
  }
  spGetClientBankInfo->Close();
  cldsStat->First();
  exlrptStatement->Show(FileName);
}

// Reads the current record without moving the cursor. The sums are left to the caller, because the
// forms differ in them, and the signatories' field names are parameters for the same reason.
TStatementRow StatementRowOf(TDataSet* Record, const char* JobField, const char* NameField, const char* MngField,
                             const char* DgvField) {
  TStatementRow row;
  row.Group = Record->FieldByName("ID")->AsInteger();
  row.Currency = Record->FieldByName("CURRENCY_CODE")->AsFloat();
  row.CurrencyName = Record->FieldByName("CURRENCY_NAME")->AsString();
  row.JobPrincipal = Record->FieldByName(JobField)->AsString();
  row.PrincipalName = Record->FieldByName(NameField)->AsString();
  row.MngPrincipal = Record->FieldByName(MngField)->AsString();
  row.DgvPrincipal = Record->FieldByName(DgvField)->AsString();
  return row;
}

void BuildAgentStatement(TAgentStatement& Statement, const TBaseAgent_EXL_Rep& Module, TDateTime StatementDate,
                         const std::string& WindowName, std::vector<std::pair<std::string, std::string>> Extra) {
  TAgentStatement::TContext context;
  // Holds a reference to Module, which is enough because Build uses the callback before this
  // function returns.
  context.Issuer = [&Module](const char* Field) { return Module.IssuerText(Field); };
  context.BeginDate = Module.BeginDate;
  context.EndDate = Module.EndDate;
  context.StatementDate = StatementDate;
  context.AgentDate = Module.AgentDate;
  context.SellerSignatory = Module.GetSellerSignatory();
  // A missing or non-numeric ID_FIRMY becomes client 0 rather than an error.
  context.SellerClientId = StrToIntDef(Module.IssuerText("ID_FIRMY"), 0);
  context.Extra = std::move(Extra);
  const std::string templateFile = Module.EXLReport->Template();
  // An empty WindowName means show and do not save. Otherwise a report saved to a file lends its
  // name, and WindowName merely says that saving is wanted; with no report file, "act" and a
  // template "t.xls" give "act.xls".
  const std::string name = WindowName.empty()         ? std::string()
                           : !Module.FileName.empty() ? StatementFileNameOf(Module.FileName)
                                                      : WindowName + ExtractFileExt(templateFile);
  Statement.Build(templateFile, context, name);
}
