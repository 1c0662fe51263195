/*
 * Builds the act of accepted services for an outlet group. The constructor and AfterCreate lay out
 * two data sets and load the contract wording. OpenGroupData then resets the fee sums and fills
 * the template's dictionary with both parties' requisites, ProcessRow folds the balance rows into
 * outlet records in DS, and CountItem adds those up into one ServiceDS record, which the workbook
 * prints. FPercent, FOutlet, FCurrency and the fee sums carry state between these calls, so
 * OpenGroupData has to run before a group's rows and CountItem after them.
 */
#include "uAgent_EXL_ACT_Service.h"

#include <cmath>

#include "ConvertUnit.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uOraFunctions.h"

namespace {

constexpr const char* Lf = "\n";

}  // namespace

TfrmAgent_EXL_ACT_Service::TfrmAgent_EXL_ACT_Service(TComponent* AOwner, TOraSession* ASession,
                                                     const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                     int Z)
    : TBaseAgent_EXL_Rep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  spServiceBalance = AddStoredProc("spServiceBalance", "OWNER.ZK_AGENT_PACK.GET_GRPOS_SERVICE_BALANCE");
  ospGetClientBankInfo = AddStoredProc("ospGetClientBankInfo", "OWNER.PARAM_PACK.GET_CLIENT_BANK_INFO");
  oqClient = new TOraQuery(this);
  oqClient->SetName("oqClient");
  oqClient->SetSQLText("SELECT * FROM &shema.v_clients WHERE id = :p_client_id AND who = :pWho");

  AddField(DS, "KPP", ftString, 60);
  AddField(DS, "NDSPercent", ftFloat);
  AddField(DS, "basic_sumprice", ftFloat);
  AddField(DS, "AgentSum", ftFloat);
  AddField(DS, "AgentSUMNDS", ftFloat);
  AddField(DS, "JOB_PRINCIPAL", ftString, 255);

  // The field definitions must be complete before AfterCreate calls CreateDataSet, which builds
  // the set from them. It holds the finished act amounts, while DS holds the outlet records they
  // come from.
  ServiceDS = new TClientDataSet(this);
  ServiceDS->SetName("ServiceDS");
  AddField(ServiceDS, "ID", ftInteger);
  AddField(ServiceDS, "CURRENCY_CODE", ftInteger);
  AddField(ServiceDS, "SumPrice", ftFloat);
  AddField(ServiceDS, "SumPriceNDS", ftFloat);
  AddField(ServiceDS, "ID_CURRENCY_CODE", ftString, 100);
  AddField(ServiceDS, "AgentPers", ftFloat);
  AddField(ServiceDS, "SumText", ftString, 200);
  AddField(ServiceDS, "SumVatText", ftString, 200);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  EXLReport = ExlRep;
  ExlRep->Bands().Add(xlrbtTitle, "A1:K32");
}

void TfrmAgent_EXL_ACT_Service::AfterCreate() {
  EXLReport = ExlRep;
  TBaseAgent_EXL_Rep::AfterCreate();
  ExlRep->SetTemplSheet("ACT_Service");
  DS->SetIndexFieldNames("ID;CURRENCY_CODE");
  ServiceDS->CreateDataSet();
  ServiceDS->SetIndexFieldNames("ID;CURRENCY_CODE");
  // The report reads ServiceDS, not DS: the outlet records serve the calculation and the sheet
  // gets the totals.
  ExlRep->SetDataSet(ServiceDS);
  // Today is the default; a date set before Prepare replaces it, and OpenGroupData puts it into
  // the dictionary.
  ActDate = Date();
  FActTitle = TranslateAplText(
      "Акт сдачи-приемки Услуг по Договору %0:s");
  // The placeholders are numbered, so a translation may reorder them. The arguments in
  // OpenGroupData must keep their order: agent, its signatory, principal, its signatory, contract.
  FParties = TranslateAplText(
      "%0:s, именуемое в дальнейшем «АГЕНТ», в лице %1:s с одной стороны, и  %2:s, именуемое в дальнейшем "
      "«ПРИНЦИПАЛ», в лице %3:s с другой стороны, вместе именуемые «СТОРОНЫ», а по отдельности «СТОРОНА», "
      "действуя на основании Договора %4:s, далее именуемый «ДОГОВОР», подписали настоящий Акт сдачи-приемки "
      "Услуг, далее именуемый «АКТ», о нижеследующем:");
  FServicePeriod = TranslateAplText(
      "АГЕНТ, действуя на основании ДОГОВОРА, в период с %0:s по %1:s оказал ПРИНЦИПАЛУ Услуги в объеме, порядке "
      "и с качеством, определенными в ДОГОВОРЕ.");
  // CountItem passes this text through Format, so the doubled percent sign comes out single: a
  // rate of 20 prints as "20 %". A lone sign would be read as the start of a placeholder.
  FAcceptance = TranslateAplText(
      "СТОРОНЫ признают, что Услуги на сумму %0:s, в том числе НДС %1:s %%\u2013 %2:s , выполнены в срок и с "
      "надлежащим качеством. ПРИНЦИПАЛ к объему и качеству выполненных услуг претензий не имеет.");
  FSection1 = TranslateAplText(
      "1.\u00A0Предмет акта");
  FSection2 = TranslateAplText(
      "2.\u00A0Реквизиты сторон");
  // Both entries hold the wording with its placeholders until OpenGroupData overwrites them with
  // the filled text.
  SetDictField("ActServiceTreaty", FActTitle);
  SetDictField("AgentPrincipal", FParties);
}

void TfrmAgent_EXL_ACT_Service::AddResFields() {
  TBaseAgent_EXL_Rep::AddResFields();
  // Extends the caption groups already in ResGroups instead of replacing them, so the base call
  // has to come first.
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 11, 13, 14});
}

// Gives an empty string when the client query is closed, has no row or lacks the field, so a
// missing client leaves gaps in the requisites instead of stopping the act.
std::string TfrmAgent_EXL_ACT_Service::ClientText(const char* Field) const {
  if (!oqClient->Active() || oqClient->IsEmpty()) return {};
  TField* field = oqClient->FindField(Field);
  return field ? field->AsString() : std::string();
}

// Fills the parts of the act that do not depend on its amounts; the acceptance text waits for
// CountItem. Of the item's keys, 0 is the group, 3 the agent percent and 6 the firm.
void TfrmAgent_EXL_ACT_Service::OpenGroupData(TOraStoredProc* Query, TDBItem* Item) {
  TBaseAgent_EXL_Rep::OpenGroupData(Query, Item);
  FGroup = Item->Keys[0].AsInteger();
  FFees = FFeesVat = 0;
  FPercent = Item->Keys[3].AsDouble();
  const int firm = Item->Keys[6].AsInteger();
  SetDictField("Dates", DateToStr(ActDate));

  ospGetClientBankInfo->Close();
  // ParamByName below needs the parameter list, so the call is prepared when the list is still
  // empty; later groups reuse it.
  if (ospGetClientBankInfo->Params().Count() == 0) ospGetClientBankInfo->PrepareSQL();
  ospGetClientBankInfo->ParamByName("P_ID_CLIENT")->SetAsFloat(firm);
  ospGetClientBankInfo->ParamByName("P_WHO")->SetAsFloat(1);
  ospGetClientBankInfo->Open();
  auto bank = [this](const char* Field) {
    TField* field = ospGetClientBankInfo->FindField(Field);
    return field && !ospGetClientBankInfo->IsEmpty() ? field->AsString() : std::string();
  };
  // The issuer's address as the centre keeps it (ADDRESS where there is no ADRESS).
  const std::string address = IssuerText("ADRESS").empty() ? IssuerText("ADDRESS") : IssuerText("ADRESS");
  std::string agent = IssuerText("FIRM_NAME") + Lf + TranslateAplText(rrstrVATNumber) + " " + IssuerText("INN") + " " +
                      TranslateAplText(rrstrTaxRegCode) + " " + IssuerText("KPP") + Lf + IssuerText("COUNTRY") + "," +
                      IssuerText("CITY") + "," + address + Lf;
  // The first column works as a flag, where 1 means that bank details can be printed. The row and
  // column checks come first, so Fields(0) is not touched on an empty result. Without the flag the
  // agent's block ends after the address, and OKPO, added in the same step, is left out too.
  const bool hasBank = !ospGetClientBankInfo->IsEmpty() && ospGetClientBankInfo->Fields().Count() > 0 &&
                       ospGetClientBankInfo->Fields().Fields(0)->AsInteger() == 1;
  if (hasBank)
    agent += TranslateAplText(rrstrSettlementAccountShort) + " " + bank("ACCOUNT") + Lf + bank("BANK_NAME") + Lf +
             TranslateAplText(rrstrLoroAccount) + " " + bank("BANK_CORRESP") + Lf + TranslateAplText(rrstrBIC) + " " +
             bank("BANK_BIK") + Lf + TranslateAplText(rrstrOkpo) + " " + IssuerText("OKPO") + Lf;
  // The bank lambda reads the open result, so closing has to wait until the text is complete.
  ospGetClientBankInfo->Close();
  SetDictField("PropsAgents", agent);

  oqClient->Close();
  // The group's own ID_FIRM wins; the firm from the item's keys steps in when it is empty. An
  // ID_FIRM that is not a number becomes 0 instead of raising an error.
  oqClient->ParamByName("p_client_id")->SetAsFloat(PosGroupText("ID_FIRM").empty() ? firm : StrToIntDef(PosGroupText("ID_FIRM"), 0));
  oqClient->ParamByName("pWho")->SetAsFloat(1);
  oqClient->Open();
  const std::string principal =
      PosGroupText("FIRM_NAME") + Lf + TranslateAplText(rrstrVATNumber) + " " + PosGroupText("FIRM_INN") + " " +
      TranslateAplText(rrstrTaxRegCode) + " " + GetFirmKPP(firm) + Lf + PosGroupText("FIRM_ADDRESS") + Lf +
      TranslateAplText(rrstrSettlementAccountShort) + " " + ClientText("BANK_CORR_ACCOUNT") + Lf +
      ClientText("BANK_NAME") + Lf + TranslateAplText(rrstrLoroAccount) + " " + ClientText("corr_account") + Lf +
      TranslateAplText(rrstrBIC) + " " + ClientText("bank_bik") + Lf + TranslateAplText(rrstrOkpo) + " " +
      ClientText("OKPO");
  SetDictField("PropsPrincipal", principal);

  SetDictField("Dt1", DateToStr(BeginDate));
  SetDictField("Dt2", DateToStr(EndDate));
  SetDictField("NDS", FloatToStr(MainServiceVAT));
  SetDictField("SubjectAct", FSection1);
  SetDictField("AgPrTreaty", Format(FServicePeriod, {DateToStr(BeginDate), DateToStr(EndDate)}));
  SetDictField("CompanyDetails", FSection2);
  // DOGOVOR, FIRM_NAME and Firm_principal are read back from the dictionary here and in the next
  // call, so they have to be in it before this point.
  SetDictField("ActServiceTreaty", Format(FActTitle, {DictText("DOGOVOR")}));
  SetDictField("AgentPrincipal", Format(FParties, {DictText("FIRM_NAME"), GetSellerSignatory(), DictText("Firm_principal"),
                                                   GetPrincipalSignatory(), DictText("DOGOVOR")}));
}

// Consecutive rows of one outlet in a group's currency make one record: the
// first row's service, quantity and cost before the discount, the sums of
// the costs and of the base sums.
void TfrmAgent_EXL_ACT_Service::ProcessRow(TDataSet* Output, TDBItem* Item) {
  TOraStoredProc* q = spServiceBalance;
  const double currency = q->FieldByName("CURRENCY_CODE")->AsFloat();
  const std::string outlet = OutletKeyOf(q);
  // A cost of 1000 before the discount at 10 percent gives a base of 900. Rounding happens per
  // row, so the outlet's base is a sum of rounded values.
  const double base = BaseSumOf(q->FieldByName("BEFORE_SUMPRICE")->AsFloat(), FPercent);
  const int group = Item->Keys[0].AsInteger();
  bool append = true;
  // A change of currency, group or outlet starts a record; otherwise the row is merged. Only
  // neighbours merge: outlets A, A, B, A give three records. OpenGroupData has already set FGroup
  // to the new group, so it is the clearing of FOutlet and FCurrency in CountItem that lets the
  // next group's first row differ.
  if (currency != FCurrency || group != FGroup) {
    FOutlet = outlet;
    FCurrency = currency;
    FGroup = group;
  } else if (outlet != FOutlet) {
    FOutlet = outlet;
  } else if (!Output->IsEmpty()) {
    append = false;
  }
  if (!append) {
    // The cursor still stands on the record posted last, which is this outlet's. Moving it between
    // rows would add the sums to another record.
    Output->Edit();
    Output->FieldByName("SUMPRICE")->SetAsFloat(Output->FieldByName("SUMPRICE")->AsFloat() +
                                                q->FieldByName("SUMPRICE")->AsFloat());
    Output->FieldByName("basic_sumprice")->SetAsFloat(Output->FieldByName("basic_sumprice")->AsFloat() + base);
    Output->Post();
    return;
  }
  Output->Append();
  // The two fee fields get zero at this stage: OpenGroupData resets the fees and CountItem adds
  // them up after the rows.
  auto set = [Output](const char* Field, const Variant& Value) { Output->FieldByName(Field)->SetValue(Value); };
  set("ID", group);
  set("NAME", Item->Name);
  set("FIRM_NAME", Item->Keys[1]);
  set("Dogovor", Item->Keys[2]);
  set("AgentPers", Item->Keys[3]);
  set("ID_USLUGI", q->FieldByName("ID_USLUGI")->AsString());
  set("USLNAME", q->FieldByName("USLNAME")->AsString());
  set("AMOUNT", q->FieldByName("AMOUNT")->AsFloat());
  set("BEFORE_SUMPRICE", q->FieldByName("BEFORE_SUMPRICE")->AsFloat());
  set("SUMPRICE", q->FieldByName("SUMPRICE")->AsFloat());
  set("POS_NAME", q->FieldByName("POS_NAME")->AsString());
  set("FIRM_INN", Item->Keys[4]);
  set("FIRM_ADDR", Item->Keys[5]);
  set("CURRENCY_CODE", currency);
  set("CURRENCY_NAME", q->FieldByName("CURRENCY_NAME")->AsString());
  set("KPP", GetFirmKPP(Item->Keys[6].AsInteger()));
  set("NDSPercent", q->FieldByName("NDS")->AsFloat());
  set("basic_sumprice", base);
  set("AgentSum", double(FFees));
  set("AgentSUMNDS", double(FFeesVat));
  set("JOB_PRINCIPAL", "");
  set("DISCONT", q->FieldByName("DISCONT")->AsFloat());
  set("SERVICE_NAME", "");
  set("EMITENT_NAME", "");
  Output->Post();
}

// The act of the group: the sums over the group's outlet records. With the
// base price the amount is the base sums less the costs and its VAT the VAT
// of each record's difference; else the agent's fee, rounded and its VAT
// rounded per outlet.
void TfrmAgent_EXL_ACT_Service::CountItem(TDBItem* Item) {
  TBaseAgent_EXL_Rep::CountItem(Item);
  const int group = Item->Keys[0].AsInteger();
  const double v = MainServiceVAT;
  TDecimalSum sumBasic, sumSales, sumVat;
  bool any = false;
  int lastId = 0, lastCurrency = 0;
  for (DS->First(); !DS->Eof(); DS->Next()) {
    // Only this group's records: one act per group even when a run has several.
    if (DS->FieldByName("ID")->AsInteger() != group) continue;
    any = true;
    const double basic = DS->FieldByName("basic_sumprice")->AsFloat();
    const double sales = DS->FieldByName("SUMPRICE")->AsFloat();
    sumBasic.Add(basic);
    sumSales.Add(sales);
    // Cost less base is negative when the base is larger; the absolute values below remove the
    // sign. With base 900, cost 850 and a rate of 20, the difference is -50 and its VAT about
    // -8.33, and with UseBasePrice the act shows 50 and 8.33.
    sumVat.Add(AgentVatContained(DecimalValue(sales - basic), v));
    // The fee is rounded per outlet record before it is added: a cost of 850 at 10 percent gives
    // 85. The loop works out both variants, and UseBasePrice picks one afterwards.
    const double fee = AgentRoundQuotient(sales, FPercent, 100);
    FFees = DecimalValue(double(FFees) + fee);
    FFeesVat = DecimalValue(double(FFeesVat) + AgentVatContained(fee, v));
    lastId = DS->FieldByName("ID")->AsInteger();
    // The code is read as a float but stored as an integer, so it is rounded; a plain cast would
    // cut 2.9999 to 2.
    lastCurrency = int(std::lround(DS->FieldByName("CURRENCY_CODE")->AsFloat()));
  }
  // Cleared before the early return, so that a group without records also leaves ProcessRow ready
  // for the next one.
  FOutlet.clear();
  FCurrency = 0;
  // An empty group adds no act record and leaves the Party text untouched.
  if (!any) return;
  const double sb = std::fabs(sumBasic.Value()), ss = std::fabs(sumSales.Value()), sv = std::fabs(sumVat.Value());
  FFees = std::fabs(FFees);
  FFeesVat = std::fabs(FFeesVat);
  const double sum = AgentRoundMoney(UseBasePrice ? DecimalValue(sb - ss) : double(FFees));
  const double vat = AgentRoundMoney(double(UseBasePrice ? sv : FFeesVat));
  ServiceDS->Append();
  ServiceDS->FieldByName("ID")->SetAsInteger(lastId);
  ServiceDS->FieldByName("CURRENCY_CODE")->SetAsInteger(lastCurrency);
  ServiceDS->FieldByName("SumPrice")->SetAsFloat(sum);
  ServiceDS->FieldByName("SumPriceNDS")->SetAsFloat(vat);
  // Group and currency joined into one key, for example 12_3 for group 12 and currency 3.
  ServiceDS->FieldByName("ID_CURRENCY_CODE")->SetAsString(IntToStr(lastId) + "_" + IntToStr(lastCurrency));
  ServiceDS->FieldByName("AgentPers")->SetAsFloat(FPercent);
  const std::string sumText = AmountInWords(sum), vatText = AmountInWords(vat);
  ServiceDS->FieldByName("SumText")->SetAsString(sumText);
  ServiceDS->FieldByName("SumVatText")->SetAsString(vatText);
  ServiceDS->Post();
  SetDictField("Party", Format(FAcceptance, {sumText, FloatToStr(v), vatText}));
  // The loop left DS at its end; this returns it to the first record.
  DS->First();
}

// The rouble and kopeck words are picked from the amount, since their Russian endings depend on
// the number. Under another language CountItem stores empty texts, while SumPrice and SumPriceNDS
// still carry the numbers.
std::string TfrmAgent_EXL_ACT_Service::AmountInWords(double Amount) {
  if (GetUserLanguage() != TLangId::Russian) return {};
  return AmountToDigitsAndWords(2, GetRoubleWord(Amount), GetKopeckWord(0, Amount), Amount);
}

// A ready phrase in HEAD_MANAGER_FIO_RP is used whole, and one made of blanks counts as missing.
// Otherwise the phrase is put together from position, name and document, with a closing comma that
// fits the sentence of FParties it is inserted into.
std::string TfrmAgent_EXL_ACT_Service::GetPrincipalSignatory() const {
  if (!Trim(PosGroupText("HEAD_MANAGER_FIO_RP")).empty()) return PosGroupText("HEAD_MANAGER_FIO_RP");
  return Format("%s %s, действующего на основании %s,",
                {PosGroupText("HEAD_MANAGER_POSITION"), PosGroupText("HEAD_MANAGER_FIO"), PosGroupText("HEAD_MANAGER_DOC")});
}
