/*
 * Builds a debt statement by running one stored procedure for a client item and turning its output
 * parameters into a row of the report data set. The constructor lays out the fields, bands and
 * heading texts; GetWorkQuery picks the receivable or payable sheet; SetItemParams fills the
 * inputs, and ProcessItemData reads the results after the procedure has run. ReportDate, IsPayable
 * and the document fields must be set by the caller before the build, because the heading and the
 * parameters read them then.
 */
#include "uAccountsReceivable3.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

// Text "17" gives "18" and "17a" comes back unchanged. A number is rebuilt from its integer value,
// so leading zeros are lost: "007" gives "8".
std::string NextStatementNumber(const std::string& Number) {
  int value = 0;
  if (!TryStrToInt(Number, value) || value == -999) return Number;
  return IntToStr(value + 1);
}

TdmAccountsReceivable3::TdmAccountsReceivable3(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocAccountsReceivable = new TOraStoredProc(this);
  stprocAccountsReceivable->SetName("stprocAccountsReceivable");
  stprocAccountsReceivable->SetStoredProcName("OWNER.BALANCEPACK.ACCOUNTS_RECEIVABLE");
  // ProcessItemData appends its values by position, so the order of these fields must stay in step
  // with that call.
  AddField(DS, "client_contract", ftString, 512);
  AddField(DS, "debt", ftFloat);
  AddField(DS, "date", ftString, 20);
  AddField(DS, "credit_period", ftInteger);
  AddField(DS, "client_caption", ftString, 512)->SetFieldKind(fkCalculated);
  AddField(DS, "CurrentDebt", ftFloat);
  AddField(DS, "DebtState", ftInteger);
  DS->OnCalcFields = [](TDataSet* d) {
    d->FieldByName("client_caption")
        ->SetAsString("[" + d->FieldByName("ID")->AsString() + "] " + d->FieldByName("Name")->AsString());
  };

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:H12");
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:H13");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:H19");
  for (const char* name : {"date", "Number", "Currency", "DecryptionCredit", "DecryptionDebtor", "FormedOnCondition"})
    exlrptMain->Dictionary().Add(name);
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    // B13 is the detail row and B14 the first summary row, so this range has to move together with
    // the bands above.
    SetNumberFormat("B13", "B14", 3);
    const std::string shortDate = FormatSettings().ShortDateFormat;
    SetDictField("date", FormatDateTime(shortDate, DocumentDate));
    SetDictField("Number", DocumentNumber);
    SetDictField("Currency", MainCurrency);
    SetDictField("DecryptionCredit", Format(TranslateAplText(rrstrDecryptionCredit), {DepotName}));
    SetDictField("DecryptionDebtor", Format(TranslateAplText(rrstrDecryptionDebtor), {DepotName}));
    SetDictField("FormedOnCondition",
                 Format(TranslateAplText(rrstrFormedOnCondition), {FormatDateTime(shortDate, ReportDate)}));
  };
}

void TdmAccountsReceivable3::AfterCreate() { TEXLBaseComReportDM::AfterCreate(); }

void TdmAccountsReceivable3::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 9, 10, 11, 12, 13, 15, 22});
}

TCustomOraQuery* TdmAccountsReceivable3::GetWorkQuery() {
  exlrptMain->SetTemplSheet(IsPayable ? "AccountsPayable3" : "AccountReceivable3");
  return stprocAccountsReceivable;
}

void TdmAccountsReceivable3::PrepareData() {
  SummarySet.reset();
  SummarySet.set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TdmAccountsReceivable3::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  // The procedure answers through output parameters, so it is executed and not opened as a row
  // set.
  OpenModes = TOpenModes{omExecute};
  stprocAccountsReceivable->ParamByName("P_CLIENT_ID")->SetValue(Item->Keys[0]);
  stprocAccountsReceivable->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  stprocAccountsReceivable->ParamByName("P_IS_DEBT_OR_CREDIT")->SetAsInteger(IsPayable ? 1 : 0);
  stprocAccountsReceivable->ParamByName("P_DATE_OF")->SetAsDateTime(ReportDate);
}

void TdmAccountsReceivable3::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  const Variant begin = stprocAccountsReceivable->ParamByName("P_BEGIN_DATE")->Value();
  const int creditPeriod = stprocAccountsReceivable->ParamByName("P_CREDIT_PERIOD")->AsInteger();
  // A client with no begin date or a negative credit period gets no row at all.
  if (begin.IsEmptyOrNull() || creditPeriod < 0) return;
  const double debt = stprocAccountsReceivable->ParamByName("P_AMOUNT")->AsFloat();
  // A debt of zero or less keeps its row but with an empty date.
  const std::string date =
      debt > 0 ? FormatDateTime(FormatSettings().ShortDateFormat, TDateTime(begin.AsDouble())) : std::string();
  DS->AppendRecord({Item->Keys[0], Item->Keys[1], Item->Keys[2], debt, date, creditPeriod, 0.0, 0});
}
