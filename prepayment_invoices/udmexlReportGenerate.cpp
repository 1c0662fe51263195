/*
 * Builds the printable Excel form of one invoice: it reads the invoice, its lines and its parties
 * through Oracle, puts them into a line dataset and a report dictionary, and lets an Excel report
 * expand a template sheet with them. DataModuleCreate reads the settings and AfterCreate then
 * picks the sheet, which must come before the dictionary is filled or the file is saved, since
 * both go through FCurrent. BuildLines computes fresh lines, while OpenDocument restores stored
 * ones; either way FillDictionary supplies the header texts. Synchronise runs the whole chain and
 * stores the result as text. Around the build, two callbacks adjust the template and then hide the
 * rows that do not apply.
 */
#include "udmexlReportGenerate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "ConvertUnit.h"
#include "Decimal.h"
#include "Dialogs.h"
#include "Excel.h"
#include "FactInterface.h"
#include "SysUtils.h"
#include "TParamDM.h"
#include "Windows.h"
#include "uComFormGFG.h"
#include "uINIConfig.h"
#include "uOraFunctions.h"

namespace {

// The field joins the dataset last, once its name and kind are set. Calculated fields are marked
// here because DataSetToText later skips whatever is not plain data.
TField* AddField(TDataSet* DataSet, const char* Name, TFieldType Type, int Size = 0, bool Calculated = false) {
  TField* field = CreateFieldOfType(DataSet, Type, Size);
  field->SetFieldName(Name);
  if (Calculated) field->SetFieldKind(fkCalculated);
  field->SetDataSet(DataSet);
  return field;
}

// A cursor function or procedure of the schema, opened with its inputs.
std::unique_ptr<TOraStoredProc> OpenCursor(TOraSession* Session, const std::string& Schema, const std::string& Name,
                                           const std::vector<std::pair<std::string, Variant>>& Params) {
  // No component owner is passed, so the returned pointer is the sole owner and the rows can be
  // read for as long as the caller keeps it.
  auto proc = std::make_unique<TOraStoredProc>(nullptr);
  proc->SetSession(Session);
  proc->SetStoredProcName("OWNER." + Name);
  fSetShemaComponent(proc.get(), Schema);
  proc->PrepareSQL();
  for (const auto& [name, value] : Params) proc->ParamByName(name)->SetValue(value);
  proc->Open();
  return proc;
}

// A column that the cursor does not have and a cursor without rows both give an empty string, so
// callers can ask for optional columns without checking first.
std::string Str(TDataSet* DataSet, const std::string& Field) {
  TField* f = DataSet->FindField(Field);
  return f && !DataSet->IsEmpty() ? f->AsString() : std::string();
}

// The seller's fields of the documents (the centre's own issuer).
const char* const SellerFields[] = {
    "emitent_id", "firm_name", "firm_address", "bank_desc", "firm_inn", "firm_kpp", "firm_okonh", "firm_okpo",
    "firm_contact_person", "accountant_general", "director_job_title", "accountant_general_job_title",
    "main_storekeeper", "main_storekeeper_job_title", "storekeeper", "storekeeper_job_title", "settlement_account",
    "bank_name", "correspondent_account", "bik"};

// These names are accepted for whichever sheet is chosen, and HasField tests them before it looks
// at the sheet. They are also the full set for the invoce sheet, which has no list of its own.
const char* const CommonFields[] = {
    "emitent_id", "firm_name", "firm_address", "bank_desc", "firm_inn", "firm_kpp", "firm_okonh", "firm_okpo",
    "client_name", "client_address", "client_inn", "client_kpp", "client_okpo", "payable_date", "payable_date_next",
    "amount_in_words", "sender_name", "sender_address", "receiver_name", "receiver_address", "receiver_inn",
    "receiver_okpo", "firm_contact_person", "accountant_general", "client_contract", "director_job_title", "currency",
    "accountant_general_job_title", "main_storekeeper", "main_storekeeper_job_title", "storekeeper",
    "storekeeper_job_title", "payment_order", "invoice_date", "invoice_number", "payable_number", "settlement_account",
    "bank_name", "correspondent_account", "bik", "ManagerByProxy", "ProxyMName", "AccountantByProxy", "ProxyAName",
    "contract"};

// Accepted on both selling sheets. The comparison in HasField is exact, so the capitals in names
// such as Firm_Phone matter.
const char* const SellingFields[] = {"Firm_Phone",   "Firm_Fax",      "Client_Phone", "Client_Fax",
                                     "consignee_inn", "consignee_kpp", "buyer_name",   "buyer_address",
                                     "buyer_inn",    "buyer_kpp",     "consignee_phone", "consignee_fax"};
// Added to SellingFields for selling_account_other. The spelling consignee_adress is what
// FillDictionary puts together for the consignee, so the two places must change together.
const char* const OtherFields[] = {"Posit_head",   "Posit_main_buh", "consignee_name",  "consignee_adress",
                                   "per_head_job", "per_head_sign",  "per_head_name",   "per_main_buh_job",
                                   "per_main_buh_sign", "per_main_buh_name"};
// Accepted on the account and selling_by_contract sheets. ITOGO and NDS are captions here, not
// amounts: FillDictionary sets them to label texts.
const char* const AccountFields[] = {"Posit_head",    "Posit_main_buh", "consignee_name",  "consignee_adress", "ITOGO",
                                     "NDS",           "per_head_job",   "per_head_sign",   "per_head_name",
                                     "per_main_buh_job", "per_main_buh_sign", "per_main_buh_name", "consignee_inn",
                                     "consignee_kpp", "buyer_name",     "buyer_address",   "buyer_inn",
                                     "buyer_kpp",     "consignee_phone", "consignee_fax"};

// Keeps a value on one line and in one column of the stored text, where tabs separate columns and
// line feeds separate records. Doubling the backslash also keeps a real text \N apart from the
// null mark: it is written as \\N.
std::string Escape(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// The reverse of Escape. A character after a backslash that is not t, n or r stands for itself,
// which is how a doubled backslash becomes a single one again.
std::string Unescape(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is copied as it is, so the read below
    // cannot run past the text.
    if (Text[i] != '\\' || i + 1 == Text.size()) {
      out += Text[i];
      continue;
    }
    const char c = Text[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// Empty parts are kept, because TextToDataSet matches values to columns by position: a, tab, tab,
// b gives three parts with an empty middle one. An empty line gives one empty part.
std::vector<std::string> SplitTabs(const std::string& Line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t tab = Line.find('\t', start);
    parts.push_back(Line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return parts;
}

// Translates the property names of the older stored form into dictionary names. Keys such as
// BancDesc and InvoceDate are matched letter for letter against the stored text, so tidying their
// spelling would stop the match.
const std::map<std::string, std::string>& PropertyFields() {
  static const std::map<std::string, std::string> map = {
      {"FirmName", "firm_name"}, {"FirmAddress", "firm_address"}, {"FirmInn", "firm_inn"}, {"FirmKPP", "firm_kpp"},
      {"FirmOKONH", "firm_okonh"}, {"FirmOKPO", "firm_okpo"}, {"SenderName", "sender_name"},
      {"SenderAddress", "sender_address"}, {"FirmContactPerson", "firm_contact_person"},
      {"AccountantGeneral", "accountant_general"}, {"ClientContract", "client_contract"},
      {"DirectorJobTitle", "director_job_title"}, {"AccountantGeneralJobTitle", "accountant_general_job_title"},
      {"MainStoreKeeper", "main_storekeeper"}, {"MainStoreKeeperJobTitle", "main_storekeeper_job_title"},
      {"StoreKeeper", "storekeeper"}, {"StoreKeeperJobTitle", "storekeeper_job_title"}, {"ClientName", "client_name"},
      {"ClientAddress", "client_address"}, {"ClientINN", "client_inn"}, {"ClientKPP", "client_kpp"},
      {"ClientOKPO", "client_okpo"}, {"ReceiverName", "receiver_name"}, {"ReceiverAddress", "receiver_address"},
      {"ReceiverINN", "receiver_inn"}, {"ReceiverOKPO", "receiver_okpo"}, {"AmountInWords", "amount_in_words"},
      {"BancDesc", "bank_desc"}, {"PayableNumber", "payable_number"}, {"PayableDate", "payable_date"},
      {"PayableDateNext", "payable_date_next"}, {"Currency", "currency"}, {"PaymentOrder", "payment_order"},
      {"InvoceDate", "invoice_date"}, {"InvoceNumber", "invoice_number"}, {"ManagerByProxy", "ManagerByProxy"},
      {"ProxyMName", "ProxyMName"}, {"AccountantByProxy", "AccountantByProxy"}, {"ProxyAName", "ProxyAName"},
      {"Contract", "contract"}};
  return map;
}

}  // namespace

// Creates the datasets, database components and five report layouts in code, with this object as
// their owner. Nothing is opened here; the session and schema reach the components in
// DataModuleCreate.
TdmexlReportGenerate::TdmexlReportGenerate(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           int APayableID, uint8_t ADocKind, uint8_t AAccountType)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, nullptr),
      PayableID(APayableID),
      DocKind(ADocKind),
      AccountType(AAccountType),
      FSchemaName(ASchema) {
  SetName("dmexlReportGenerate");
  ds = new TClientDataSet(this);
  // BeforeSheetBuild writes the marker #ds.price_vat into the template, so this name is part of
  // the link between the sheet and the data.
  ds->SetName("ds");
  AddField(ds, "SERVICE_ID", ftString, 50);
  AddField(ds, "QUANTITY_SOLD", ftFloat);
  AddField(ds, "PRICE", ftFloat);
  AddField(ds, "AMOUNT_OF_SALE", ftFloat);
  AddField(ds, "SERVICE_NAME", ftString, 512);
  AddField(ds, "SERVICE_UNIT", ftString, 24);
  AddField(ds, "VAT", ftFloat);
  AddField(ds, "AMOUNT_WITH_DISCOUNT", ftFloat);
  AddField(ds, "AMOUNT_VAT", ftFloat);
  AddField(ds, "rec_num", ftInteger);
  AddField(ds, "amount_without_vat", ftFloat);
  AddField(ds, "VAT_Off", ftInteger);
  // NDS and PRICE_VAT are calculated in dsCalcFields. They are therefore left out of the stored
  // document and worked out again when it is loaded.
  AddField(ds, "NDS", ftString, 20, true);
  AddField(ds, "PRICE_VAT", ftFloat, 0, true);
  AddField(ds, "OKEI_CODE", ftString, 20);
  ds->OnCalcFields = [this](TDataSet* D) { dsCalcFields(D); };
  // One row for each dictionary entry, as name and text. This is the form in which the header of a
  // document is stored.
  cldsParametersOfDoc = new TClientDataSet(this);
  cldsParametersOfDoc->SetName("cldsParametersOfDoc");
  AddField(cldsParametersOfDoc, "field_name", ftString, 512);
  AddField(cldsParametersOfDoc, "info", ftString, 512);

  qryPayable = new TOraQuery(this);
  qryPayable->SetName("qryPayable");
  // The left join keeps an invoice that has no sale book item yet. With an inner join such an
  // invoice would return no row and BuildLines would report it as missing.
  qryPayable->SetSQLText(
      "SELECT p.*, s.FACT_NUM AS invoice_fact_num, s.DATEOF AS invoice_dateof, s.CREATE_DATE AS invoice_create_date\n"
      "FROM &SHEMA.V_DRZK_PBL_PAYABLE p\n"
      "LEFT JOIN &SHEMA.SALEBOOKITEM s ON s.ID = p.INVOICE_ID\n"
      "WHERE p.PAYABLE_ID = :p_payable_id");
  stprocPayableAccount = new TOraStoredProc(this);
  stprocPayableAccount->SetName("stprocPayableAccount");
  stprocPayableAccount->SetStoredProcName("OWNER.PCK_DRZK_PBL_MAIN.REP_PAYABLE_ACCOUNT");
  opPayable = new TOraPackage(this);
  opPayable->SetName("opPayable");
  opPayable->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");
  opBglPack = new TOraPackage(this);
  opBglPack->SetName("opBglPack");
  opBglPack->SetPackageName("OWNER.BGLPACK");

  // The title serves twice: AfterCreate uses it as the template sheet's name, and CurrentSheet
  // returns it as the key by which fields and row rules are chosen.
  auto report = [this](const char* Name, const char* Sheet) {
    auto* r = new TEXLReport(this);
    r->SetName(Name);
    r->Title = Sheet;
    return r;
  };
  exlrptAccount = report("exlrptAccount", "account");
  // The title band stands above the one detail row and the summary below it. The detail row is
  // repeated for each line of ds, which moves the summary down: with 3 lines it starts at row 34
  // instead of 32. AfterSheetBuild relies on these positions, so changing a band means changing
  // the row numbers there.
  exlrptAccount->Bands().Add(xlrbtTitle, "A1:J30");
  exlrptAccount->Bands().Add(xlrbtMasterData, "A31:J31");
  exlrptAccount->Bands().Add(xlrbtSummary, "A32:J49");
  exlrptSellingAccount = report("exlrptSellingAccount", "selling_account");
  exlrptSellingAccount->Bands().Add(xlrbtTitle, "A1:K19");
  exlrptSellingAccount->Bands().Add(xlrbtMasterData, "A20:K20");
  exlrptSellingAccount->Bands().Add(xlrbtSummary, "A21:K39");
  exlrptSellingAccountOther = report("exlrptSellingAccountOther", "selling_account_other");
  exlrptSellingAccountOther->Bands().Add(xlrbtTitle, "A1:K28");
  exlrptSellingAccountOther->Bands().Add(xlrbtMasterData, "A29:K29");
  exlrptSellingAccountOther->Bands().Add(xlrbtSummary, "A30:K47");
  // The detail row is 29 here against 31 on the account sheet. That difference is the -2 which
  // AfterSheetBuild applies to this sheet.
  exlrepAccountByContract = report("exlrepAccountByContract", "selling_by_contract");
  exlrepAccountByContract->Bands().Add(xlrbtTitle, "A1:J28");
  exlrepAccountByContract->Bands().Add(xlrbtMasterData, "A29:J29");
  exlrepAccountByContract->Bands().Add(xlrbtSummary, "A30:J48");
  exlrptInvoce = report("exlrptInvoce", "invoce");
  exlrptInvoce->Bands().Add(xlrbtTitle, "A1:K18");
  exlrptInvoce->Bands().Add(xlrbtMasterData, "A19:K19");
  exlrptInvoce->Bands().Add(xlrbtSummary, "A20:K28");
}

TdmexlReportGenerate* TdmexlReportGenerate::Create(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema, int APayableID, uint8_t ADocKind,
                                                   uint8_t AAccountType) {
  return CreateComponent<TdmexlReportGenerate>(AOwner, ASession, ASchema, APayableID, ADocKind, AAccountType);
}

Variant TdmexlReportGenerate::Fn(TOraPackage* Package, const std::string& Routine, const std::vector<Variant>& Args) {
  return Package->ExecProc(Routine, Args);
}

// The base class runs first, then the session and schema are handed on. This must precede the
// settings below, since they already call opPayable.
void TdmexlReportGenerate::DataModuleCreate() {
  TEXLBaseMGComReport_ZKDM::DataModuleCreate();
  fSetSession(this, Session);
  fSetShema(this, FSchemaName);
  // The invoices' settings are read once per run of reports (TParamServerScope).
  auto setting = [this](const std::string& Routine) {
    return TParamServerScope::Value(Session, FSchemaName, "PCK_DRZK_PBL_MAIN." + Routine,
                                    [&] { return Fn(opPayable, Routine); });
  };
  ExpiredDateCount = setting("GET_EXPIRED_DATE_COUNT").AsInteger();
  ShowExpiredDate = setting("GET_SHOW_EXPIRED_DATE").AsInteger() == 1;
  // Reads a yes/no option kept under fmService, with false passed as the default. These options
  // change the layout, not the amounts.
  auto local = [this](const char* Key) {
    Variant value;
    GetSetting(FSchemaName, "fmService", Key, value, {}, skBoolean, Variant(false));
    return value.AsBoolean();
  };
  PriceWithVAT = local("PriceWithVAT");
  CostWithDiscount = local("CostWithDiscount");
  OtherTypeBill = local("OtherTypeBill");
  // Set before the attempt, so that a failing configuration call leaves the option off and the
  // module is still created.
  UseAdditionalSignatories = false;
  try {
    // The cached value is the plain text of the column, not the cursor, because the cursor closes
    // when this function returns.
    const Variant use = TParamServerScope::Value(Session, FSchemaName, "PARAM_PACK.GET_CONFIG", [this] {
      auto config = OpenCursor(Session, FSchemaName, "PARAM_PACK.GET_CONFIG", {});
      return Variant(Str(config.get(), "use_additional_signatories"));
    });
    UseAdditionalSignatories = VarToStr(use) == "1";
  } catch (const Exception&) {
  }
}

// Empty until AfterCreate has chosen a report. HasField then accepts just the common names.
std::string TdmexlReportGenerate::CurrentSheet() const { return FCurrent ? FCurrent->Title : std::string(); }

void TdmexlReportGenerate::AfterCreate() {
  // A precision of 2 gives "# ##0.00". The lower bound of 0 matters because a negative number
  // turned into size_t would ask for an enormous string.
  NumberFormat = "# ##0." + std::string(static_cast<size_t>(std::max(0, GetPrecision())), '0');
  std::string cell;
  // The document kind is tested first, so kind 1 gets the invoce sheet whatever the account type.
  // Otherwise types 0 and 1 share the account sheet, type 2 has two variants chosen by
  // OtherTypeBill, and the remaining types use the contract sheet, which names no cell and so
  // skips the number format step below.
  if (DocKind == 1) {
    FCurrent = exlrptInvoce, cell = "D19";
  } else if (AccountType == 0 || AccountType == 1) {
    FCurrent = exlrptAccount, cell = "H26";
  } else if (AccountType == 2) {
    FCurrent = OtherTypeBill ? exlrptSellingAccountOther : exlrptSellingAccount, cell = "F20";
  } else {
    FCurrent = exlrepAccountByContract;
  }
  // The base class is given the chosen report before its own AfterCreate runs.
  EXLReport = FCurrent;
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  SetTemplateFile("payable_account.xlsx");
  FCurrent->SetTemplSheet(FCurrent->Title);
  FCurrent->SetDataSet(ds);
  // The two callbacks work at different stages: the first still sees the template's row numbers,
  // the second sees the finished sheet with its detail rows repeated.
  FCurrent->OnBeforeBuild = [this](TEXLReport*) { BeforeSheetBuild(); };
  FCurrent->OnAfterBuild = [this](TEXLReport*, TWorksheet& Sheet, int, int) { AfterSheetBuild(Sheet); };
  // The format goes on the loaded copy of the template, never into the
  // shared template file.
  if (!cell.empty()) {
    try {
      FCurrent->TemplateSheet().Range(cell).SetNumberFormat(NumberFormat);
    } catch (const Exception&) {
      // A template without the sheet reports it when the sheet is built.
    }
  }
}

// Runs for each ds record. A line with VAT_Off equal to 1 prints the words for no VAT; otherwise a
// rate of 20 prints as "20%".
void TdmexlReportGenerate::dsCalcFields(TDataSet* DataSet) {
  DataSet->FieldByName("NDS")->SetAsString(DataSet->FieldByName("VAT_Off")->AsInteger() == 1
                                               ? "Без НДС"
                                               : FloatToStr(DataSet->FieldByName("VAT")->AsFloat()) + "%");
  const double quantity = DataSet->FieldByName("QUANTITY_SOLD")->AsFloat();
  // PRICE_VAT is the discounted amount per unit, rounded to two places: 118 for 3 units gives
  // 39.33. With a quantity of zero the field stays unset, which avoids the division.
  if (quantity != 0)
    DataSet->FieldByName("PRICE_VAT")
        ->SetAsFloat(RoundQuotient(DataSet->FieldByName("AMOUNT_WITH_DISCOUNT")->AsFloat(), 1, quantity, 2,
                                  TRoundRule::HalfAwayFromZero));
}

// Fills the contract part of a party for the accounting period. Party.ID and Party.WHO must be set
// before the call and qryPayable must stand on the invoice. Each end of the period falls back to
// the invoice date on its own, so a period with one missing end still works.
void TdmexlReportGenerate::ReadContract(TClient& Party, bool TextToo) {
  const Variant date = qryPayable->FieldByName("DATE_PAYABLE")->Value();
  const Variant begin = PeriodBegin.IsEmptyOrNull() ? date : PeriodBegin;
  const Variant end = PeriodEnd.IsEmptyOrNull() ? date : PeriodEnd;
  auto contract = OpenCursor(Session, FSchemaName, "BGLPACK.GET_CLIENT_CONTRACT_FOR_DATE",
                             {{"P_CLNT_ID", Party.ID}, {"P_CLNT_TYPE", Variant(Party.WHO)}, {"P_DATE_BEGIN", begin},
                              {"P_DATE_END", end}, {"P_PRINT_TYPE", Variant(GetPrintContractType() ? "1" : "0")}});
  // With TextToo false the contract text the caller has already chosen is kept, and the number,
  // type and date alone are refreshed.
  if (TextToo) Party.Contract = Str(contract.get(), "contract_full_str");
  Party.ContractNumber = Str(contract.get(), "contract_number");
  Party.ContractType = Str(contract.get(), "contract_type");
  // Without a contract the date becomes null and the texts above become empty, so no values of an
  // earlier lookup remain.
  Party.ContractDate = contract->IsEmpty() ? Variant::Null() : contract->FieldByName("contract_date")->Value();
}

// The client, its consignee and its buyer. The contract lookups take the
// invoice's accounting period (its date when it has none).
void TdmexlReportGenerate::ReadClientRequisites() {
  // Both values come from the open invoice row, so BuildLines opens qryPayable before it calls
  // this method.
  const double id = qryPayable->FieldByName("CLIENT_ID")->AsFloat();
  const int who = qryPayable->FieldByName("CLIENT_STATUS")->AsInteger();
  // Flag 0 asks for the client with its consignee, flag 1 for the client with its buyer. In both
  // cases the second firm arrives in the columns that start with another_.
  auto inf = [&](int AnotherIsBuyer) {
    return OpenCursor(Session, FSchemaName, "PARAM_PACK.INF_OF_CLIENT",
                      {{"P_CLIENT_ID", Variant(id)}, {"P_WHO", Variant(who)},
                       {"P_ANOTHER_IS_BUYER", Variant(AnotherIsBuyer)}, {"P_IS_BELAR", Variant(0)}});
  };
  // The other firm of a row (consignee or buyer): none when its id is empty.
  auto another = [&](TDataSet* Row, TClient& Party) {
    // On false the party passed in is left untouched. The consignee depends on this: it is preset
    // to the client and keeps that value when there is no second firm.
    TField* f = Row->FindField("another_client_id");
    if (Row->IsEmpty() || !f || f->IsNull() || f->AsFloat() == 0) return false;
    Party = TClient{};
    Party.ID = Variant(f->AsFloat());
    Party.WHO = who;
    Party.Name = Str(Row, "another_name_for_report");
    // The name meant for reports wins; when it is blank the ordinary name is used, so the form
    // does not print an empty party.
    if (Trim(Party.Name).empty()) Party.Name = Str(Row, "another_client_name");
    Party.Address = Str(Row, "another_client_address");
    Party.INN = Str(Row, "another_client_inn");
    Party.KPP = Str(Row, "another_client_kpp");
    Party.OKPO = Str(Row, "another_client_okpo");
    Party.Phone = Str(Row, "another_client_phone");
    Party.Fax = Str(Row, "another_client_fax");
    Party.BankDesc = Str(Row, "another_client_desc_bank");
    return true;
  };
  Client = TClient{};
  Client.ID = Variant(id);
  Client.WHO = who;
  // This one row serves both the client and, further down, the consignee.
  auto own = inf(0);
  Client.Name = Str(own.get(), "client_name");
  Client.Address = Str(own.get(), "address");
  Client.INN = Str(own.get(), "inn");
  Client.KPP = Str(own.get(), "kpp");
  Client.OKPO = Str(own.get(), "okpo");
  Client.Phone = Str(own.get(), "client_phone");
  Client.Fax = Str(own.get(), "client_fax");
  Client.BankDesc = Str(own.get(), "client_desc_bank");
  RealAddress = Str(own.get(), "real_address");
  ReadContract(Client, true);
  // Without another firm the client receives the goods itself.
  Consignee = Client;
  // The contract is read again after the switch because the lookup goes by Party.ID, which is now
  // the other firm's.
  if (another(own.get(), Consignee)) ReadContract(Consignee, true);
  // The client is the buyer unless the option is on and the row names another firm, so code that
  // uses Buyer needs no separate test.
  Buyer = Client;
  if (GetUseOtherClientForBuyer()) {
    auto row = inf(1);
    TClient buyer;
    if (another(row.get(), buyer)) {
      // The buyer's text comes either from its own contract, with the type in front when types are
      // printed, or from the client's contract. A type "Договор" and a text "№ 5" give "Договор №
      // 5"; a blank type adds no leading space.
      if (ParamFlag("USE_BUYER_CONTRACT")) {
        const std::string type = Trim(Str(row.get(), "another_contract_type"));
        buyer.Contract = (GetPrintContractType() && !type.empty() ? type + " " : "") +
                         Str(row.get(), "another_client_contract");
      } else {
        buyer.Contract = Client.Contract;
      }
      // Called with false so that the text just chosen survives while the buyer's own contract
      // number, type and date are added.
      ReadContract(buyer, false);
      Buyer = buyer;
    }
  }
  // Who signs for the client (its own record only).
  auto signature = OpenCursor(Session, FSchemaName, "PARAM_PACK.SIGNATURE_CLIENT",
                              {{"P_CLIENT_ID", Variant(id)}, {"P_WHO", Variant(who)}, {"P_ANOTHER_IS_BUYER", Variant(1)},
                               {"P_USE_OTHER_BUYER", Variant(GetUseOtherClientForBuyer() ? 1 : 0)}});
  // Filled after Consignee and Buyer were copied from Client, so those copies do not carry the
  // signatories.
  Client.CtrlPosition = Str(signature.get(), "general_controller_position");
  Client.CtrlFio = Str(signature.get(), "general_controller_fio");
  Client.HeadPosition = Str(signature.get(), "head_manager_position");
  Client.HeadFio = Str(signature.get(), "head_manager_fio");
  Client.HeadFioRP = Str(signature.get(), "head_manager_fio_rp");
  Client.HeadDoc = Str(signature.get(), "head_manager_doc");
}

// Rebuilds ds from the database and returns the number of lines. The order matters: the invoice
// row is needed for the parties, and the parties supply the contract text that goes into the
// service names.
int TdmexlReportGenerate::BuildLines(int IsCreate) {
  // Closing first lets the method run again with fresh parameters. The same is done for qryPayable
  // below.
  stprocPayableAccount->Close();
  stprocPayableAccount->PrepareSQL();
  stprocPayableAccount->ParamByName("P_PAYABLE_ID")->SetAsInteger(PayableID);
  stprocPayableAccount->ParamByName("P_ROUND_PRICE")->SetAsInteger(GetPrecision());
  stprocPayableAccount->ParamByName("P_DOC_TYPE")->SetAsInteger(0);
  stprocPayableAccount->ParamByName("P_IS_CREATE")->SetAsInteger(IsCreate);
  stprocPayableAccount->Open();
  qryPayable->Close();
  qryPayable->ParamByName("p_payable_id")->SetAsInteger(PayableID);
  qryPayable->Open();
  // Thrown before ds is emptied, so a wrong id does not destroy lines that are already there.
  if (qryPayable->IsEmpty()) throw Exception("TdmexlReportGenerate.BuildLines: the invoice " + IntToStr(PayableID) +
                                             " does not exist");
  ReadClientRequisites();
  // When no other firm was found, Buyer is a copy of Client, so both branches then give the same
  // text.
  const std::string contract = GetUseOtherClientForBuyer() ? Buyer.Contract : Client.Contract;
  // The dataset is created on first use and emptied on each run; otherwise a second build would
  // add its lines to those of the first.
  if (!ds->Active()) ds->CreateDataSet();
  ds->EmptyDataSet();
  double sumWithDiscount = 0, sumVat = 0;
  int count = 0;
  for (stprocPayableAccount->First(); !stprocPayableAccount->Eof(); stprocPayableAccount->Next()) {
    ++count;
    TDataSet* c = stprocPayableAccount;
    ds->Append();
    ds->FieldByName("SERVICE_ID")->SetAsString(c->FieldByName("SERVICE_ID")->AsString());
    ds->FieldByName("QUANTITY_SOLD")->SetAsFloat(c->FieldByName("QUANTITY_SOLD")->AsFloat());
    ds->FieldByName("PRICE")->SetAsFloat(c->FieldByName("PRICE")->AsFloat());
    ds->FieldByName("AMOUNT_OF_SALE")->SetAsFloat(c->FieldByName("AMOUNT_OF_SALE")->AsFloat());
    // For account type 3 the line shows payment under the contract instead of the service. For the
    // other types the name stays, with the mark %contract% replaced by the contract text.
    ds->FieldByName("SERVICE_NAME")
        ->SetAsString(AccountType == 3 ? "Оплата по договору " + contract
                                       : StringReplace(c->FieldByName("SERVICE_NAME")->AsString(), "%contract%",
                                                       contract, true, true));
    ds->FieldByName("SERVICE_UNIT")->SetAsString(c->FieldByName("SERVICE_UNIT")->AsString());
    ds->FieldByName("VAT")->SetAsFloat(c->FieldByName("VAT")->AsFloat());
    const double withDiscount = c->FieldByName("AMOUNT_WITH_DISCOUNT")->AsFloat();
    const double vat = c->FieldByName("AMOUNT_VAT")->AsFloat();
    ds->FieldByName("AMOUNT_WITH_DISCOUNT")->SetAsFloat(withDiscount);
    ds->FieldByName("AMOUNT_VAT")->SetAsFloat(vat);
    ds->FieldByName("rec_num")->SetAsInteger(count);
    // AMOUNT_WITH_DISCOUNT includes the VAT, so the net amount is the difference: 118 with 18 of
    // VAT gives 100.
    ds->FieldByName("amount_without_vat")->SetAsFloat(withDiscount - vat);
    ds->FieldByName("VAT_Off")->SetAsInteger(c->FieldByName("VAT_OFF")->AsInteger());
    ds->FieldByName("OKEI_CODE")->SetAsString(c->FieldByName("OKEI_CODE")->AsString());
    ds->Post();
    sumWithDiscount += withDiscount;
    sumVat += vat;
  }
  // For types 1 and 3 the totals of the built lines go back to the package. Two lines of 118 with
  // 18 VAT and 59 with 9 VAT send 177 and 27. Without lines nothing is sent.
  if ((AccountType == 1 || AccountType == 3) && count > 0)
    Fn(opPayable, "SELLING_FOR_PERIOD_AMOUNT", {Variant(PayableID), Variant(sumWithDiscount), Variant(sumVat)});
  return count;
}

// Tells whether the chosen sheet uses a dictionary name. A new field must be added to the right
// list above, or SetField will ignore it without an error.
bool TdmexlReportGenerate::HasField(const std::string& Name) {
  for (const char* f : CommonFields)
    if (Name == f) return true;
  const std::string sheet = CurrentSheet();
  // A generic lambda, because the lists are arrays of different lengths and so of different types.
  auto in = [&](const auto& List) {
    for (const char* f : List)
      if (Name == f) return true;
    return false;
  };
  if (sheet == "selling_account") return in(SellingFields);
  if (sheet == "selling_account_other") return in(SellingFields) || in(OtherFields);
  if (sheet == "account" || sheet == "selling_by_contract") return in(AccountFields);
  return false;
}

// Names foreign to the sheet are dropped here. That lets FillDictionary set the fields of
// different layouts without asking each time which sheet is in use.
void TdmexlReportGenerate::SetField(const std::string& Name, const std::string& Value) {
  if (HasField(Name)) SetDictField(Name, Value);
}

void TdmexlReportGenerate::FillDictionary() {
  // After BuildLines the query is already open. OpenDocument arrives without that step, so the
  // invoice row is fetched here.
  if (!qryPayable->Active()) {
    qryPayable->ParamByName("p_payable_id")->SetAsInteger(PayableID);
    qryPayable->Open();
  }
  // Everything is blanked first. Some fields below are set on conditions, and this both clears
  // values of an earlier fill and gives the row-hiding checks an empty entry to find. Names that
  // stand in two lists are simply blanked twice.
  for (const char* f : CommonFields) SetField(f, "");
  for (const char* f : SellingFields) SetField(f, "");
  for (const char* f : AccountFields) SetField(f, "");
  for (const char* f : OtherFields) SetField(f, "");
  // A null date prints as an empty text.
  auto date = [](const Variant& v) { return v.IsEmptyOrNull() ? std::string() : FormatDateTime("dd.mm.yyyy", v.AsDateTime()); };
  // The seller is read once per run of reports (TParamServerScope).
  const Variant sellerValues = TParamServerScope::Value(Session, FSchemaName, "PCK_DRZK_PBL_MAIN.DESC_OF_EMITENT", [this] {
    auto desc = OpenCursor(Session, FSchemaName, "PCK_DRZK_PBL_MAIN.DESC_OF_EMITENT", {});
    std::vector<Variant> values;
    // The values are stored by position, in the order of SellerFields, so that the lookup below
    // can turn a name back into an index.
    for (const char* f : SellerFields) values.emplace_back(Str(desc.get(), f));
    return Variant::ArrayOf(values);
  });
  // The name must be one of SellerFields, since its position there is used directly as the array
  // index. The array's lower bound is added so the lookup does not assume that it starts at zero.
  auto seller = [&](std::string_view Field) {
    const auto at = std::find(std::begin(SellerFields), std::end(SellerFields), Field) - std::begin(SellerFields);
    return VarToStr(sellerValues[sellerValues.ArrayLowBound() + static_cast<int>(at)]);
  };
  for (const char* f : SellerFields) SetField(f, seller(f));
  const std::string firmAddress = seller("firm_address");
  const bool split = GetSplitGoods();
  auto client = OpenCursor(Session, FSchemaName, "PCK_DRZK_PBL_MAIN.DESC_OF_CLIENT",
                           {{"P_CLIENT_ID", qryPayable->FieldByName("CLIENT_ID")->Value()},
                            {"P_CLIENT_STATUS", qryPayable->FieldByName("CLIENT_STATUS")->Value()}});
  SetField("sender_name", seller("firm_name"));
  SetField("sender_address", firmAddress);
  SetField("client_name", Str(client.get(), "client_name"));
  SetField("client_address", Str(client.get(), "address"));
  SetField("client_inn", Str(client.get(), "inn"));
  SetField("client_kpp", Str(client.get(), "kpp"));
  SetField("client_okpo", Str(client.get(), "okpo"));
  // The goods go to the second firm when splitting is on and that firm has a name. The four
  // receiver fields follow this one decision, so name, address and tax numbers belong to the same
  // firm.
  const bool other = split && !Str(client.get(), "another_client_name").empty();
  SetField("receiver_name", Str(client.get(), other ? "another_client_name" : "client_name"));
  SetField("receiver_address", Str(client.get(), other ? "another_client_address" : "address"));
  SetField("receiver_inn", Str(client.get(), other ? "another_client_inn" : "inn"));
  SetField("receiver_okpo", Str(client.get(), other ? "another_client_okpo" : "okpo"));
  const std::string dogovor = qryPayable->FieldByName("DOGOVOR")->AsString();
  const std::string payableNumber = qryPayable->FieldByName("PAYABLE_NUMBER")->AsString();
  const std::string payableDate = date(qryPayable->FieldByName("DATE_PAYABLE")->Value());
  // An invoice without a contract refers to itself by number and date as the ground for payment.
  // The other type of bill prints the contract field even then.
  SetField("client_contract", qryPayable->FieldByName("USE_CONTRACT")->AsInteger() == 0 && !OtherTypeBill
                                  ? "счет № " + payableNumber + " от " + payableDate
                                  : dogovor);
  SetField("contract", dogovor);
  // The consignee's and the buyer's requisites are printed by the other
  // type of bill only.
  if (OtherTypeBill) {
    // Flag 0 reads the consignee and flag 1 the buyer. Phones does two jobs: it adds phone and
    // fax, and it selects the ending _adress that the consignee's field has in the lists, while
    // the buyer's ends in _address.
    auto party = [&](int Flag, const std::string& Prefix, bool Phones) {
      auto inf = OpenCursor(Session, FSchemaName, "PARAM_PACK.INF_OF_CLIENT",
                            {{"P_CLIENT_ID", qryPayable->FieldByName("CLIENT_ID")->Value()},
                             {"P_WHO", qryPayable->FieldByName("CLIENT_STATUS")->Value()},
                             {"P_ANOTHER_IS_BUYER", Variant(Flag)}, {"P_IS_BELAR", Variant(0)}});
      std::string name = Str(inf.get(), "another_name_for_report");
      if (Trim(name).empty()) name = Str(inf.get(), "another_client_name");
      SetField(Prefix + "_name", name);
      SetField(Prefix + (Phones ? "_adress" : "_address"), Str(inf.get(), "another_client_address"));
      SetField(Prefix + "_inn", Str(inf.get(), "another_client_inn"));
      SetField(Prefix + "_kpp", Str(inf.get(), "another_client_kpp"));
      if (Phones) {
        SetField(Prefix + "_phone", Str(inf.get(), "another_client_phone"));
        SetField(Prefix + "_fax", Str(inf.get(), "another_client_fax"));
      }
    };
    party(0, "consignee", true);
    party(1, "buyer", false);
    // Type 1 fills the head's fields and type 2 the chief accountant's. Position, signature line
    // and name go to three separate cells, whose lines must match in number to stand side by side.
    for (int type : {1, 2}) {
      const std::string prefix = type == 1 ? "per_head_" : "per_main_buh_";
      SetField(prefix + "job", SignatoriesText(type, 1));
      SetField(prefix + "sign", SignatoriesText(type, 2));
      SetField(prefix + "name", SignatoriesText(type, 3));
    }
  }
  // Type 2 prints on the selling sheets, which have the client's phone and fax; for another sheet
  // SetField would drop them.
  if (AccountType == 2) {
    SetField("Client_Fax", Str(client.get(), "client_fax"));
    SetField("Client_Phone", Str(client.get(), "client_phone"));
  }
  if (AccountType != 2) {
    // The captions differ because the other type of bill labels its total as the sum without VAT
    // and the tax as included in the price.
    SetField("ITOGO", OtherTypeBill ? "Итого без НДС:" : "Итого:");
    SetField("NDS", OtherTypeBill ? "в т.ч. НДС:" : "Итого НДС:");
    SetField("Posit_head", OtherTypeBill ? seller("director_job_title") : "Руководитель предприятия");
    SetField("Posit_main_buh", OtherTypeBill ? seller("accountant_general_job_title") : "Главный бухгалтер");
  }
  SetField("payable_number", payableNumber);
  SetField("payable_date", payableDate);
  // A TDateTime counts days, so adding ExpiredDateCount moves the date by that many days. When the
  // option is off the field keeps the blank set above, and BeforeSheetBuild removes its caption on
  // the selling_account sheet.
  if (ShowExpiredDate && !qryPayable->FieldByName("DATE_PAYABLE")->IsNull())
    SetField("payable_date_next",
             FormatDateTime("dd.mm.yyyy",
                            TDateTime(qryPayable->FieldByName("DATE_PAYABLE")->AsDateTime().Value + ExpiredDateCount)));
  SetField("amount_in_words", MoneyToWords(qryPayable->FieldByName("AMOUNT")->AsFloat()));
  SetField("invoice_date", date(qryPayable->FieldByName("INVOICE_DATE")->Value()));
  // The dividers are added together with the part they belong to. Prefix A, number 15 and suffix B
  // with dividers / and - give "A/15-B"; without the prefix it is "15-B". An invoice with no
  // number prints nothing, even if it has a prefix.
  std::string invoice;
  if (!qryPayable->FieldByName("INVOICE_NUMBER")->IsNull()) {
    const std::string prefix = qryPayable->FieldByName("INVOICE_PREFIX")->AsString();
    const std::string suffix = qryPayable->FieldByName("INVOICE_SUFFIX")->AsString();
    invoice = (prefix.empty() ? "" : prefix + qryPayable->FieldByName("PREF_DIVIDER")->AsString()) +
              qryPayable->FieldByName("INVOICE_NUMBER")->AsString() +
              (suffix.empty() ? "" : qryPayable->FieldByName("SUFF_DIVIDER")->AsString() + suffix);
  }
  SetField("invoice_number", invoice);
  SetField("currency", qryPayable->FieldByName("CURRENCY_NAME")->AsString());
  // The payments: each in front of the ones before it.
  std::string payments;
  {
    TOraQuery q(nullptr);
    q.SetSession(Session);
    q.SetSQLText("SELECT commentary, payment_date FROM &SHEMA.V_DRZK_PBL_PAYABLE_PAYMENT WHERE payable_id = :p "
                 "ORDER BY payment_date, payment_id");
    fSetShemaComponent(&q, FSchemaName);
    q.ParamByName("p")->SetAsInteger(PayableID);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      const std::string comment = q.FieldByName("commentary")->AsString();
      // A comment of exactly one space stands for no comment; the payment is then described by its
      // date.
      const std::string text = comment == " " ? "п/п от " + date(q.FieldByName("payment_date")->Value()) : comment;
      // The rows come oldest first and each is put in front, so three payments p1, p2, p3 print as
      // "p3, p2, p1".
      payments = text + (payments.empty() ? "" : ", " + payments);
    }
  }
  SetField("payment_order", payments);
  // Signatories by proxy.
  for (const char* who : {"MANAGER", "ACCOUNTANT"}) {
    // The parameter names are put together from this key, for example USE_MANAGER_BY_PROXY and
    // MANAGER_BY_PROXY_NUM. With the option off the name is left empty, and AfterSheetBuild takes
    // that as the signal to hide the proxy row.
    const std::string key = who;
    const bool use = ParamFlag("USE_" + key + "_BY_PROXY");
    const char* field = key == "MANAGER" ? "ManagerByProxy" : "AccountantByProxy";
    const char* name = key == "MANAGER" ? "ProxyMName" : "ProxyAName";
    SetField(field, use ? ProxyText(ParamText(key + "_BY_PROXY_NUM"), ParamDate(key + "_BY_PROXY_DATE")) : "");
    SetField(name, use ? ParamText(key + "_BY_PROXY_NAME") : "");
  }
}

namespace {

// Serves as the mark for no date: ParamDate returns it when nothing usable is stored, and
// ProxyText treats this day and earlier ones as missing.
constexpr double kNoProxyDate = 29221;  // 1 January 1980
const char* const rstrByProxy = "№ %s от %s";
const char* const rstrByProxyNum = "№ %s";
const char* const rstrByProxyDate = "от %s";

}  // namespace

// Without the parameter module, or with a null value, an option counts as off, so forms can be
// built where no parameters are loaded.
bool TdmexlReportGenerate::ParamFlag(const std::string& Name) {
  if (!ParamDM) return false;
  const Variant v = GetParam(Name)->GetValue();
  return !v.IsEmptyOrNull() && v.AsBoolean();
}

std::string TdmexlReportGenerate::ParamText(const std::string& Name) {
  return ParamDM ? VarToStr(GetParam(Name)->GetValue()) : std::string();
}

// The parameter holds a day number as text, not a formatted date. Text that is not a number,
// including an empty one, gives kNoProxyDate.
TDateTime TdmexlReportGenerate::ParamDate(const std::string& Name) {
  double day = 0;
  return TDateTime(TryStrToFloat(Trim(ParamText(Name)), day) ? day : kNoProxyDate);
}

// Number and date are each optional, and the format is chosen by which of them is present. Number
// 5 without a date gives the PROXY_DOC_TEXT wording followed by "№ 5". With neither, the result is
// empty and the wording is left out as well.
std::string TdmexlReportGenerate::ProxyText(const std::string& Number, TDateTime Date) {
  const bool hasNumber = !Trim(Number).empty();
  const bool hasDate = Date.Value > kNoProxyDate;
  if (!hasNumber && !hasDate) return {};
  const std::string date = hasDate ? FormatDateTime("dd.mm.yyyy", Date) : std::string();
  const std::string prefix = ParamText("PROXY_DOC_TEXT") + " ";
  if (hasNumber && hasDate) return prefix + Format(rstrByProxy, {Variant(Number), Variant(date)});
  if (hasNumber) return prefix + Format(rstrByProxyNum, {Variant(Number)});
  return prefix + Format(rstrByProxyDate, {Variant(date)});
}

// Copies the proxy and display options into P for the code that builds the invoice document.
// Number, date and name are filled even when their option is off, so a reader of P has to look at
// the Use flag first.
void TdmexlReportGenerate::FillProxyParams(sFactParams& P) {
  // The main service's name.
  {
    TOraPackage pack(nullptr);
    pack.SetSession(Session);
    pack.SetPackageName("OWNER.PARAM_PACK");
    fSetShemaComponent(&pack, FSchemaName);
    // The package gives the id of the main service and the query turns it into a name. An id that
    // is not in the table leaves the name empty.
    const Variant id = pack.ExecProc("MAIN_SERVICE", {});
    TOraQuery q(nullptr);
    q.SetSession(Session);
    q.SetSQLText("SELECT NAME AS SNAME FROM &SHEMA.SERVICE WHERE ID = :id");
    fSetShemaComponent(&q, FSchemaName);
    q.ParamByName("id")->SetValue(id);
    q.Open();
    P.MainServiceName = q.IsEmpty() ? std::string() : q.FieldByName("SNAME")->AsString();
  }
  P.BashInvoiceComment = ParamText("BASH_INVOICE_COMMENT");
  P.UseManagerByProxy = ParamFlag("USE_MANAGER_BY_PROXY");
  P.ManagerByProxyNum = ParamText("MANAGER_BY_PROXY_NUM");
  // An unset date arrives in P as kNoProxyDate, not as zero or null. The two other proxy dates
  // behave in the same way.
  P.ManagerByProxyDate = ParamDate("MANAGER_BY_PROXY_DATE");
  P.ManagerByProxyName = ParamText("MANAGER_BY_PROXY_NAME");
  P.UseAccountantByProxy = ParamFlag("USE_ACCOUNTANT_BY_PROXY");
  P.AccountantByProxyNum = ParamText("ACCOUNTANT_BY_PROXY_NUM");
  P.AccountantByProxyDate = ParamDate("ACCOUNTANT_BY_PROXY_DATE");
  P.AccountantByProxyName = ParamText("ACCOUNTANT_BY_PROXY_NAME");
  P.ProxyDocText = ParamText("PROXY_DOC_TEXT");
  P.ShowManagerInFact = ParamFlag("SHOW_MANAGER_IN_FACT");
  P.ShowClientNumberInFact = ParamFlag("SHOW_CLIENT_NUMBER_IN_FACT");
  P.UseGoodsResolverByProxy = ParamFlag("USE_GOODS_RESOLVER_BY_PROXY");
  P.GoodsResolverByProxyNum = ParamText("GOODS_RESOLVER_BY_PROXY_NUM");
  P.GoodsResolverByProxyDate = ParamDate("GOODS_RESOLVER_BY_PROXY_DATE");
  P.GoodsResolverByProxyName = ParamText("GOODS_RESOLVER_BY_PROXY_NAME");
  P.UseFactAddressForReceiver = ParamFlag("USE_FACT_ADDRESS_FOR_RESIEVER");
}

// Returns one column of the signatory block for a type: positions in mode 1, signature lines in
// mode 2, names in any other mode. The shared order by signatory_id keeps the three results in
// step, since each call runs the query anew.
std::string TdmexlReportGenerate::SignatoriesText(int Type, int Mode) {
  TOraQuery q(nullptr);
  q.SetSession(Session);
  q.SetSQLText("SELECT signatory_position, signatory_ground, signatory_fio FROM &SHEMA.DRZK_ADDITIONAL_SIGNATORIES "
               "WHERE signatory_type = :t ORDER BY signatory_id");
  fSetShemaComponent(&q, FSchemaName);
  q.ParamByName("t")->SetAsInteger(Type);
  q.Open();
  std::string text;
  for (q.First(); !q.Eof(); q.Next()) {
    const std::string ground = q.FieldByName("signatory_ground")->AsString();
    // A signatory with a ground takes two lines in each mode: the ground is printed under the
    // position, and the other columns get a blank line. With one grounded and one plain signatory
    // each column has three lines, so names stay level with positions.
    const bool grounded = !Trim(ground).empty();
    switch (Mode) {
      case 1:
        text += q.FieldByName("signatory_position")->AsString() + "\n";
        if (grounded) text += "(" + ground + ")\n";
        break;
      case 2:
        text += std::string("______________________") + "\n" + (grounded ? "\n" : "");
        break;
      default:
        text += q.FieldByName("signatory_fio")->AsString() + "\n" + (grounded ? "\n" : "");
        break;
    }
  }
  // Removes the final line break so the cell does not end with an extra row. The test is needed
  // because pop_back on an empty string is undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

// Copies the dictionary of the chosen report into name and text rows ready for saving. It takes
// what FillDictionary left there, so it has to run after it.
void TdmexlReportGenerate::StoreParameters() {
  if (!cldsParametersOfDoc->Active()) cldsParametersOfDoc->CreateDataSet();
  TEXLReportDictionary& dictionary = FCurrent->Dictionary();
  for (int i = 0; i < dictionary.Count(); ++i) {
    cldsParametersOfDoc->Append();
    cldsParametersOfDoc->FieldByName("field_name")->SetAsString(dictionary.Fields(i)->FieldName);
    cldsParametersOfDoc->FieldByName("info")->SetAsString(dictionary.Fields(i)->Value);
    cldsParametersOfDoc->Post();
  }
}

// Writes a dataset as text: a heading line with the columns, then one line for each record. A
// column appears as name, kind and size, for example SERVICE_ID:S:50. The walk leaves the dataset
// at its end.
std::string TdmexlReportGenerate::DataSetToText(TDataSet* DataSet) {
  std::string out = "FIELDS";
  std::vector<TField*> fields;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* f = DataSet->Fields().Fields(i);
    // Calculated fields are skipped both here and in the records, as the loading dataset works
    // them out itself.
    if (f->FieldKind() != fkData) continue;
    fields.push_back(f);
    const bool number = f->DataType() == ftFloat || f->DataType() == ftInteger || f->DataType() == ftCurrency;
    out += "\t" + f->FieldName() + ":" + (number ? (f->DataType() == ftInteger ? "I" : "F") : "S") + ":" +
           IntToStr(f->Size());
  }
  out += "\n";
  // A dataset that was not opened gives the heading alone, which loads again as a document without
  // records.
  if (!DataSet->Active()) return out;
  TFormatSettings fs = FormatSettings();
  // The point is fixed so that a document saved under one regional setting can be read under
  // another. TextToDataSet fixes it in the same way.
  fs.DecimalSeparator = '.';
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) line += "\t";
      TField* f = fields[i];
      // Null has its own mark so that it differs from an empty string. The mark is written without
      // Escape, and an escaped text cannot look like it because its backslashes are doubled.
      if (f->IsNull())
        line += "\\N";
      else if (f->DataType() == ftFloat || f->DataType() == ftCurrency)
        line += FloatToStr(f->AsFloat(), fs);
      else
        line += Escape(f->AsString());
    }
    out += line + "\n";
  }
  return out;
}

void TdmexlReportGenerate::TextToDataSet(const std::string& Text, TClientDataSet* Target) {
  // Records are added to what Target holds, so the caller empties it first, as LoadDocument does.
  if (!Target->Active()) Target->CreateDataSet();
  std::istringstream in(Text);
  std::string line;
  // The older form: the published properties of TParametersOfDoc.
  if (Text.rfind("object TParametersOfDoc", 0) == 0) {
    while (std::getline(in, line)) {
      const std::string t = Trim(line);
      // Lines without an equals sign between spaces, such as the object heading and its end, carry
      // no value and are passed over.
      const size_t eq = t.find(" = ");
      if (eq == std::string::npos) continue;
      const std::string name = t.substr(0, eq);
      std::string value = t.substr(eq + 3);
      // These two describe the component itself and are not part of the document.
      if (name == "Name" || name == "Tag") continue;
      // Removes the quotes around a string and turns doubled inner quotes into single ones: 'A''B'
      // becomes A'B. Values without quotes are taken as they stand.
      if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        value = StringReplace(value.substr(1, value.size() - 2), "''", "'");
      Target->Append();
      // A property that is not in the map is still stored, but with an empty field name.
      Target->FieldByName("field_name")->SetAsString(PropertyToDictionaryField(name));
      Target->FieldByName("info")->SetAsString(value);
      Target->Post();
    }
    return;
  }
  // Text without the expected heading is refused before any record is added. An empty text ends
  // here too, since it has no first line.
  if (!std::getline(in, line) || line.rfind("FIELDS", 0) != 0)
    throw Exception("TdmexlReportGenerate.LoadDocument: Был загружен объект несовместимого типа.");
  std::vector<std::string> names;
  // The columns are taken from the stored heading, in stored order, so a document remains readable
  // when the order of fields in the dataset changes.
  for (const std::string& part : SplitTabs(line)) {
    if (part == "FIELDS") continue;
    names.push_back(part.substr(0, part.find(':')));
  }
  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = '.';
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> values = SplitTabs(line);
    Target->Append();
    // Stops at the shorter of the two lists, and skips columns the target does not have as well as
    // null marks. Fields that receive no value stay null.
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
      TField* f = Target->FindField(names[i]);
      if (!f || values[i] == "\\N") continue;
      // Integers take the text path: their digits contain nothing to unescape and the field
      // converts them.
      if (f->DataType() == ftFloat || f->DataType() == ftCurrency)
        f->SetAsFloat(StrToFloat(values[i], fs));
      else
        f->SetAsString(Unescape(values[i]));
    }
    Target->Post();
  }
}

std::string TdmexlReportGenerate::PropertyToDictionaryField(const std::string& Property) {
  auto it = PropertyFields().find(Property);
  return it == PropertyFields().end() ? std::string() : it->second;
}

// Header and lines go to the database in one call as two texts, so they are stored as a pair under
// the invoice id.
void TdmexlReportGenerate::SaveDocument(TDataSet* Parameters, TDataSet* Lines) {
  Fn(opPayable, "PAYABLE_DOC_CREATE",
     {Variant(PayableID), Variant(DataSetToText(Parameters)), Variant(DataSetToText(Lines))});
}

void TdmexlReportGenerate::LoadDocument(TClientDataSet* Parameters, TClientDataSet* Lines) {
  auto proc = std::make_unique<TOraStoredProc>(nullptr);
  proc->SetSession(Session);
  proc->SetStoredProcName("OWNER.PCK_DRZK_PBL_MAIN.PAYABLE_DOC_GET");
  fSetShemaComponent(proc.get(), FSchemaName);
  proc->PrepareSQL();
  proc->ParamByName("P_PAYABLE_ID")->SetAsInteger(PayableID);
  // Executed, not opened: the two texts come back in output parameters and there is no row set to
  // read.
  proc->ExecProc();
  if (!Parameters->Active()) Parameters->CreateDataSet();
  if (!Lines->Active()) Lines->CreateDataSet();
  // Both datasets are emptied before any text is parsed, so a refused text leaves no rows of an
  // earlier document in them.
  Parameters->EmptyDataSet();
  Lines->EmptyDataSet();
  TextToDataSet(proc->ParamByName("P_PARAMETERS_OF_DOC")->AsString(), Parameters);
  TextToDataSet(proc->ParamByName("P_DATASET")->AsString(), Lines);
}

void TdmexlReportGenerate::OpenDocument() {
  // The stored lines go into ds and are printed as saved, without BuildLines. The stored header
  // goes into cldsParametersOfDoc, while the dictionary is then filled from the current database
  // values.
  LoadDocument(cldsParametersOfDoc, ds);
  FillDictionary();
}

// Each step uses the result of the one before: lines, dictionary, the dictionary copied to rows,
// and the save.
void TdmexlReportGenerate::Synchronise() {
  // Lines that are already loaded or built are kept; they are computed only when there are none,
  // with the create flag set for the procedure.
  if (!ds->Active() || ds->IsEmpty()) BuildLines(1);
  FillDictionary();
  StoreParameters();
  SaveDocument(cldsParametersOfDoc, ds);
}

void TdmexlReportGenerate::HideRow(TWorksheet& Sheet, int Row) { HideRows(Sheet, Row, Row); }

// Rows are cleared and given zero height instead of being deleted, so the rows below keep their
// numbers and the fixed positions in AfterSheetBuild stay valid through several calls. The
// clearing covers columns A to J.
void TdmexlReportGenerate::HideRows(TWorksheet& Sheet, int First, int Last) {
  for (int r = First; r <= Last; ++r) {
    TXLRange range = Sheet.Range("A" + IntToStr(r) + ":J" + IntToStr(r));
    range.ClearContents();
    range.SetRowHeight(0);
  }
}

// Changes the loaded template before the detail row is repeated, so one edit of that row reaches
// each printed line. Sheets other than the two selling ones are left as they are.
void TdmexlReportGenerate::BeforeSheetBuild() {
  const std::string sheet = CurrentSheet();
  if (sheet != "selling_account" && sheet != "selling_account_other") return;
  TWorksheet& t = FCurrent->TemplateSheet();
  const bool other = sheet == "selling_account_other";
  // The heading row just above the detail row: 19 before 20, or 28 before 29. The next row is
  // therefore the detail row, and head + 2 is the first row of the summary.
  const int head = other ? 28 : 19;
  const TEXLReportField* next = FCurrent->Dictionary().FindField("payable_date_next");
  if (!other && (!next || next->Value.empty()))
    t.Range("C26:C27").SetFormula("");
  if (PriceWithVAT) {
    // Heading and marker change together, so the column shows PRICE_VAT under a matching title.
    t.Range("F" + IntToStr(head)).SetValue(TXLValue(std::string("Цена с НДС")));
    t.Range("F" + IntToStr(head + 1)).SetValue(TXLValue(std::string("#ds.price_vat")));
  }
  if (!CostWithDiscount) {
    const std::string i = "I" + IntToStr(head) + ":I" + IntToStr(head + 2);
    const std::string j = "J" + IntToStr(head) + ":J" + IntToStr(head + 2);
    t.Range(i).SetFormulaR1C1(t.Range(j).FormulaR1C1());
    for (int r = head; r <= head + 2; ++r)
      t.Range("I" + IntToStr(r)).SetFormula(t.Range("J" + IntToStr(r)).Formula());
    // Done after the copy, because J is its source. The fill below uses index 2, white in Excel's
    // default palette, so the emptied column does not stand out.
    t.Range(j).ClearContents();
    t.Range(j).Interior().SetColorIndex(2);
  }
}

void TdmexlReportGenerate::AfterSheetBuild(TWorksheet& Sheet) {
  const std::string sheet = CurrentSheet();
  // Row numbers below the detail band depend on n: a template row r there ends up at r + n - 1. On
  // the account sheet with 3 lines, n + 40 is row 43, which was row 41 in the template.
  const int n = ds->Active() ? ds->RecordCount() : 0;
  // A name missing from the dictionary counts as empty, so the row is hidden in both cases.
  auto empty = [this](const char* Name) {
    const TEXLReportField* f = FCurrent->Dictionary().FindField(Name);
    return !f || f->Value.empty();
  };
  if (sheet == "account" || sheet == "selling_by_contract") {
    const int d = sheet == "account" ? 0 : -2;  // the contract sheet stands two rows higher
    // The rows for the manager's and the accountant's proxy disappear separately. On the contract
    // sheet with 3 lines the first is 3 + 40 - 2 = 41.
    if (empty("ProxyMName")) HideRow(Sheet, n + 40 + d);
    if (empty("ProxyAName")) HideRow(Sheet, n + 46 + d);
    if (OtherTypeBill) {
      // These rows lie above the detail band, so n plays no part: 27 and 28 on the account sheet,
      // 25 and 26 on the contract sheet.
      HideRows(Sheet, 27 + d, 28 + d);
      Sheet.Range("A" + IntToStr(n + 39 + d)).ClearContents();
      Sheet.Range("A" + IntToStr(n + 45 + d)).ClearContents();
      // The rows for additional signatories stay when the option is on; FillDictionary supplies
      // their texts for this type of bill.
      if (!UseAdditionalSignatories) {
        HideRows(Sheet, n + 41 + d, n + 42 + d);
        HideRows(Sheet, n + 47 + d, n + 48 + d);
      }
    } else {
      // The ordinary bill drops the block of title rows that belongs to the other type. Row 17 of
      // the account sheet stays visible, which is why its range is split, while the contract sheet
      // hides 16 to 24 in one piece.
      if (sheet == "account") {
        HideRow(Sheet, 16);
        HideRows(Sheet, 18, 26);
      } else {
        HideRows(Sheet, 16, 24);
      }
      HideRows(Sheet, n + 41 + d, n + 42 + d);
      HideRows(Sheet, n + 47 + d, n + 48 + d);
    }
  } else if (sheet == "selling_account_other") {
    // The same proxy and signatory rules with this sheet's own positions: its detail row is 29, so
    // n + 36 was row 37 in the template. The selling_account and invoce sheets need no hiding
    // here.
    if (empty("ProxyMName")) HideRow(Sheet, n + 36);
    if (empty("ProxyAName")) HideRow(Sheet, n + 42);
    if (!UseAdditionalSignatories) {
      HideRows(Sheet, n + 37, n + 38);
      HideRows(Sheet, n + 43, n + 44);
    }
  }
}

// Builds the chosen report into a file, so AfterCreate must have run before. The result tells
// whether a file exists at the path afterwards.
bool TdmexlReportGenerate::SaveToFile(const std::string& Path) {
  // An unopened dataset is created empty, so the report gets an active dataset even when no lines
  // were built or loaded.
  if (!ds->Active()) ds->CreateDataSet();
  FCurrent->Show(Path);
  return FileExists(Path);
}
