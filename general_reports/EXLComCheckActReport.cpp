/*
 * Fills one data set with clients' movements and their opening and closing balances, and builds a
 * reconciliation act from it on a template sheet. Prepare runs ospGetJobMan for the signatures
 * that PrepareData then puts into the report dictionary. For a client, SetItemParams passes the
 * option flags to ospGetClientAct, and ProcessItemData turns the results of that procedure into
 * rows. A balance below zero is the client's debt and one above zero the issuer's; the code splits
 * by that sign in several places, which must stay in step.
 */
#include "EXLComCheckActReport.h"

#include <cmath>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

// Indexed by month number minus one, so the order matters. The entries are resources, translated
// when MonthName is called.
const TResString* const Months[] = {&rrstrMonth01, &rrstrMonth02, &rrstrMonth03, &rrstrMonth04,
                                    &rrstrMonth05, &rrstrMonth06, &rrstrMonth07, &rrstrMonth08,
                                    &rrstrMonth09, &rrstrMonth10, &rrstrMonth11, &rrstrMonth12};

// Printed as a blank to sign over when a signatory's name comes back empty.
const std::string NoName(14, '_');

}  // namespace

TEXLComCheckActReportDM::TEXLComCheckActReportDM(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientAct = new TOraStoredProc(this);
  ospGetClientAct->SetName("ospGetClientAct");
  ospGetClientAct->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_ACT");
  ospGetJobMan = new TOraStoredProc(this);
  ospGetJobMan->SetName("ospGetJobMan");
  ospGetJobMan->SetStoredProcName("OWNER.PARAM_PACK.GET_JOBMAN");

  DS->FieldByName("Name")->SetSize(255);
  // Together with the inherited ID and Name, these fields stand in the order of the values
  // ProcessItemData hands to AppendRecord; moving one here means moving its value there.
  AddField(DS, "INFO", ftString, 255);
  AddField(DS, "DEBET", ftFloat);
  AddField(DS, "CREDIT", ftFloat);
  AddField(DS, "SALDO", ftFloat);
  AddField(DS, "Dogovor", ftString, 255);
  AddField(DS, "SALDODEBET", ftFloat)->SetFieldKind(fkCalculated);
  AddField(DS, "SALDOCREDIT", ftFloat)->SetFieldKind(fkCalculated);
  AddField(DS, "SORT_PERIOD", ftString, 255);
  AddField(DS, "NAME_PERIOD", ftString, 255);
  AddField(DS, "debit_begin", ftFloat);
  AddField(DS, "credit_begin", ftFloat);
  DS->OnCalcFields = [this](TDataSet* d) { DSCalcFields(d); };

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  // The client is the outer group and the period the inner one: rows 1-7 open a client, 8 opens a
  // period, 9 repeats per movement, 10 closes the period and 11-20 the client.
  AddGroup(1, "A1:I7", "ID", "A11:I20");
  AddGroup(2, "A8:I8", "SORT_PERIOD", "A10:I10");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:I9");
  exlrptMain->Bands().Add(xlrbtSummary, "A21:I25");
  for (const char* name : {"contract", "DebitBegin", "CreditBegin"}) exlrptMain->Dictionary().Add(name);
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("E7:H7", "", 2);
    SetNumberFormat("E9:H12", "", 2);
  };
}

void TEXLComCheckActReportDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("ComCheckAct");
  for (const char* name : {"BeginPeriod", "EndPeriod", "MgrJobTitle", "Manager", "MbJobTitle", "MainBuh", "NameEmitent"})
    AddFieldToDict(name);
}

void TEXLComCheckActReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11, 12});
}

void TEXLComCheckActReportDM::SetTitle(const std::string& Value) {
  // The base call sees kind 2 and the real kind is put back afterwards, so the rest of the run is
  // not affected by the title.
  const int kind = ClientKind;
  ClientKind = 2;
  TEXLBaseComReportDM::SetTitle(Value);
  ClientKind = kind;
}

void TEXLComCheckActReportDM::Prepare() {
  // Must run before PrepareData, which reads the output parameters of this call.
  ospGetJobMan->ExecProc();
  TEXLBaseComReportDM::Prepare();
}

void TEXLComCheckActReportDM::PrepareData() {
  TEXLBaseComReportDM::PrepareData();
  // The period's ends as the balances and turnovers use them, in the form
  // of every period line (date and time).
  SetDictField("BeginPeriod", FormatDateTime(DateTimeFormat, BeginDate));
  SetDictField("EndPeriod", FormatDateTime(DateTimeFormat, EndDate));
  // The issuer record the engine has just read (its FIRM_NAME).
  SetDictField("Emitent", FirmName);
  SetDictField("NameEmitent", FirmName);
  auto text = [this](const char* name) { return ospGetJobMan->ParamByName(name)->AsString(); };
  std::string mgrTitle = TranslateAplText(text("PMGR_JOBTITLE"));
  std::string manager = text("PMANAGER");
  std::string mbTitle = TranslateAplText(text("PMB_JOBTITLE"));
  std::string mainBuh = TranslateAplText(text("PMAINBUH"));
  if (mgrTitle.empty()) mgrTitle = TranslateAplText(rrstrChief);
  if (mbTitle.empty()) mbTitle = TranslateAplText(rrstrshrChiefAccountant);
  if (manager.empty()) manager = NoName;
  if (mainBuh.empty()) mainBuh = NoName;
  SetDictField("MgrJobTitle", mgrTitle);
  SetDictField("Manager", manager);
  SetDictField("MbJobTitle", mbTitle);
  SetDictField("MainBuh", mainBuh);
  // The period header goes when the movements are not broken down by service or document. FindBand
  // lets a repeated run pass once the band is gone.
  if (!ServiceDetail && !ByDocuments && FindBand("GroupHeader2")) DeleteBand("GroupHeader2");
}

void TEXLComCheckActReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  auto flag = [this](const char* name, bool value) { ospGetClientAct->ParamByName(name)->SetAsInteger(value ? 1 : 0); };
  flag("PONLYACCOUNT", OnlyAccount);
  flag("PSERVICE_DETAIL", ServiceDetail);
  flag("PDOCUM", ByDocuments);
  flag("PUSE_CORR", UseCorrection);
  flag("P_USE_BUZZ_OP", UseBadOP);
  flag("P_USE_FC_REST", UseFCRest);
  flag("P_SHOW_CREDIT", ShowCredit);
}

std::string TEXLComCheckActReportDM::MonthName(const std::string& SortPeriod) {
  int value = 0;
  if (!TryStrToInt(Trim(SortPeriod), value)) return {};
  // Takes the last two digits: "202403" gives 3 and so Months[2], while "202413" gives 13 and an
  // empty text. The year is not checked, so "3" also names a month.
  const int month = value % 100;
  return month >= 1 && month <= 12 ? TranslateAplText(*Months[month - 1]) : std::string();
}

// -150 gives "150" here and "0" from CreditText; a zero balance gives "0" in both.
std::string TEXLComCheckActReportDM::DebitText(double Balance) {
  return Balance < 0 ? FloatToStr(std::fabs(Balance)) : "0";
}

std::string TEXLComCheckActReportDM::CreditText(double Balance) { return Balance > 0 ? FloatToStr(Balance) : "0"; }

void TEXLComCheckActReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  const double in = ospGetClientAct->ParamByName("IN_SALDO")->AsFloat();
  const double saldo = ospGetClientAct->ParamByName("SALDO")->AsFloat();
  // Set before the empty check, so a client without movements still updates the opening balance
  // texts.
  SetDictField("DebitBegin", DebitText(in));
  SetDictField("CreditBegin", CreditText(in));
  const double debitBegin = in < 0 ? std::fabs(in) : 0, creditBegin = in > 0 ? in : 0;
  TCustomOraQuery* cursor = ospGetClientAct;
  if (cursor->IsEmpty()) return;
  const Variant& k = Item->Keys;
  // The calculated SALDODEBET and SALDOCREDIT take no value here.
  for (; !cursor->Eof(); cursor->Next()) {
    const std::string period = cursor->FieldByName("SORT_PERIOD")->AsString();
    // The opening and closing balances are one value per client, repeated on each of the client's
    // rows.
    DS->AppendRecord({k[0], k[1], cursor->FieldByName("INFO")->Value(), cursor->FieldByName("DEBET")->Value(),
                      cursor->FieldByName("CREDIT")->Value(), saldo, k[2], period,
                      MonthName(period), debitBegin, creditBegin});
  }
}

void TEXLComCheckActReportDM::DSCalcFields(TDataSet* DataSet) {
  // Both fields are zeroed first so the unused side shows 0 rather than null. SALDO 75 gives
  // SALDOCREDIT 75; -75 gives SALDODEBET 75.
  DataSet->FieldByName("SALDODEBET")->SetAsFloat(0);
  DataSet->FieldByName("SALDOCREDIT")->SetAsFloat(0);
  const double saldo = DataSet->FieldByName("SALDO")->AsFloat();
  if (saldo > 0)
    DataSet->FieldByName("SALDOCREDIT")->SetAsFloat(saldo);
  else
    DataSet->FieldByName("SALDODEBET")->SetAsFloat(std::fabs(saldo));
}
