/*
 * Fills an Excel list of client debts, split by age, with at most one record per client. Mode
 * flags choose the template and one of three procedures in GetWorkQuery: payable or receivable,
 * the second variant, or the current debt over a period. SetItemParams sets the client and dates
 * and works out DebtState, and ProcessItemData reads the procedure's output parameters, adds the
 * client's details and appends the record. The two share DebtState and the chosen procedure, so
 * they must run in that order for the same client and under the same flags.
 */
#include "uAccountsReceivable.h"

#include <cmath>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int ColH = 8, ColJ = 10, ColU = 21, ColV = 22;

TOraStoredProc* NewProc(TComponent* Owner, const std::string& Name, const std::string& Routine) {
  auto* proc = new TOraStoredProc(Owner);
  proc->SetName(Name);
  proc->SetStoredProcName("OWNER." + Routine);
  return proc;
}

}  // namespace

TdmAccountsReceivable::TdmAccountsReceivable(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocAccountsReceivable = NewProc(this, "stprocAccountsReceivable", "BALANCEPACK.ACCOUNTS_RECEIVABLE");
  stprocAccountsReceivable2 = NewProc(this, "stprocAccountsReceivable2", "BALANCEPACK.ACCOUNTS_RECEIVABLE2");
  ospAccountCurrExceedDebits = NewProc(this, "ospAccountCurrExceedDebits", "BALANCEPACK.ACCOUNTS_CURR_EXCEED_DEBTIS");
  ospGetContractDelayPayment = NewProc(this, "ospGetContractDelayPayment", "BALANCEPACK.GET_CONTRACT_DELAY_PAYMENT");
  stprocInfOfClient = NewProc(this, "stprocInfOfClient", "PARAM_PACK.INF_OF_CLIENT_ACT");
  oqGetClientCard = new TOraQuery(this);
  oqGetClientCard->SetName("oqGetClientCard");
  // to_number makes MIN compare by value, so 9 comes before 10, where text would put 10 first. An
  // aggregate without GROUP BY returns exactly one row, so a client without cards gives a null
  // CardNum and not an empty result.
  oqGetClientCard->SetSQLText(
      "SELECT MIN(to_number(crd.GRAFNUM)) as CardNum\r\nFROM   &shema.v_card_client crd\r\n"
      "WHERE  crd.ID_CLIENT = :p_client_id\r\nAND    crd.WHO = :p_who");

  // ProcessItemData fills the record by position, so the order here matters. The calculated
  // clc_client_caption has no value in its list.
  AddField(DS, "client_contract", ftString, 512);
  AddField(DS, "client_inn", ftString, 512);
  AddField(DS, "client_kpp", ftString, 512);
  AddField(DS, "client_address", ftString, 4000);
  AddField(DS, "client_bank", ftString, 4000);
  for (const char* name : {"debt", "debt_7", "debt_7_14", "debt_14_21", "debt_21_30", "debt_30_60", "debt_61_90",
                           "debt_91_180", "debt_181_366", "debt_year"})
    AddField(DS, name, ftFloat);
  AddField(DS, "date", ftString, 20);
  AddField(DS, "credit_period", ftInteger);
  AddField(DS, "clc_client_caption", ftString, 512)->SetFieldKind(fkCalculated);
  AddField(DS, "CurrentDebt", ftFloat);
  AddField(DS, "DebtState", ftInteger);
  AddField(DS, "CardNum", ftString, 20);
  AddField(DS, "debt_30", ftFloat);
  DS->OnCalcFields = [](TDataSet* d) {
    d->FieldByName("clc_client_caption")
        ->SetAsString("[" + d->FieldByName("ID")->AsString() + "] " + d->FieldByName("Name")->AsString());
  };

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:X8");
  exlrptMain->Bands().Add(xlrbtMasterData, "A9:X9");
  exlrptMain->Bands().Add(xlrbtSummary, "A10:X20");
  exlrptMain->Dictionary().Add("date");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
  // The debt's start travels as the day count of its date-time; the sheet
  // shows it as a date.
  exlrptMain->OnSetCellValue = [](TEXLReportBand* Band, int, int, int Col, Variant& Value) {
    // Only text that parses as a number is replaced; other values reach the sheet unchanged.
    double days = 0;
    if (Band->BandType() == xlrbtMasterData && Col == ColH && Value.IsStr() &&
        TryStrToFloat(Value.AsString(), days))
      Value = Variant(TDateTime(days));
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    // Column U alone decides the colour of the whole stretch from J to V, so the fill is done once
    // per row.
    if (!UseCurrentDebt || Band->BandType() != xlrbtMasterData || Col != ColU) return;
    if (!Value.IsNull() && !Value.IsEmpty() && VarToStr(Value) == "1") {
      TXLRange range(Sheet, TXLArea{Row, ColJ, Row, ColV});
      range.Interior().SetPattern(xlSolid);
      range.Interior().SetColorIndex(6);
    }
  };
}

void TdmAccountsReceivable::AfterCreate() { TEXLBaseComReportDM::AfterCreate(); }

void TdmAccountsReceivable::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 9, 10, 11, 12, 13, 15});
}

// Choosing the query also sets the template sheet and the printed date. SetItemParams and
// ProcessItemData each call this again, so a flag changed between them would make the second read
// a procedure the first did not prepare.
TCustomOraQuery* TdmAccountsReceivable::GetWorkQuery() {
  exlrptMain->SetTemplSheet(IsPayable ? "AccountsPayable" : IsSecondVariant ? "AccountReceivable2" : "AccountReceivable");
  SetDictField("date", FormatDateTime(DateTimeFormat, ReportDate));
  if (IsSecondVariant) return stprocAccountsReceivable2;
  return UseCurrentDebt ? ospAccountCurrExceedDebits : stprocAccountsReceivable;
}

void TdmAccountsReceivable::PrepareData() {
  SummarySet.reset();
  SummarySet.set(8);
  TEXLBaseComReportDM::PrepareData();
}

// Gives the days of payment delay and the contract identifier for the client at a moment. Both are
// copied out of the output parameters, so the next call leaves an earlier result intact.
std::pair<int, std::string> TdmAccountsReceivable::ContractDelay(const Variant& Client, TDateTime Moment) {
  ospGetContractDelayPayment->ParamByName("P_ID_CLIENT")->SetValue(Client);
  ospGetContractDelayPayment->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  ospGetContractDelayPayment->ParamByName("P_DATE_OF")->SetAsDateTime(Moment);
  ospGetContractDelayPayment->ExecProc();
  return {ospGetContractDelayPayment->ParamByName("P_DELAY_PAYMENT")->AsInteger(),
          ospGetContractDelayPayment->ParamByName("P_CONTRACT_GUID")->AsString()};
}

void TdmAccountsReceivable::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  // The results come back in output parameters, so there are no rows to open.
  OpenModes = TOpenModes{omExecute};
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_CLIENT_ID")->SetValue(Item->Keys[0]);
  query->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  DebtState = 0;
  if (UseCurrentDebt) {
    const auto [delay, contractAtEnd] = ContractDelay(Item->Keys[0], PeriodEnd);
    // With a period end of day 45000 and a delay of 10, any time on day 45010 is still within the
    // delay and the query starts at PeriodBegin. From day 45011 it starts at 45001, the day after
    // the period. The floor keeps the time of day from ending the delay early.
    const bool withinDelay = PeriodEnd.Value + delay >= std::floor(ReportDate.Value);
    query->ParamByName("P_DATE_BEGIN")->SetAsDateTime(withinDelay ? PeriodBegin : TDateTime(PeriodEnd.Value + 1));
    query->ParamByName("P_DATE_END")->SetAsDateTime(ReportDate);
    // A 1 marks a client whose contract at the start of the period is not the one at its end.
    // DebtState was reset above, so the mark cannot pass to the next client.
    if (ContractDelay(Item->Keys[0], PeriodBegin).second != contractAtEnd) DebtState = 1;
    return;
  }
  if (!IsSecondVariant) query->ParamByName("P_IS_DEBT_OR_CREDIT")->SetAsInteger(IsPayable ? 1 : 0);
  query->ParamByName("P_DATE_OF")->SetAsDateTime(ReportDate);
}

// The whole debt goes into one age bucket, with each limit inclusive: 7 days is bucket 0, 8 days
// bucket 1, more than 366 days bucket 8. Bucket 9 repeats a debt of up to 30 days, so 1000 at 25
// days stands in both 3 and 9 and must not be summed twice.
std::vector<double> TdmAccountsReceivable::Buckets(double Debt, int Days) {
  const int limits[] = {7, 14, 21, 30, 60, 90, 180, 366};
  std::vector<double> buckets(10, 0.0);
  size_t i = 0;
  while (i < std::size(limits) && Days > limits[i]) ++i;
  buckets[i] = Debt;
  buckets[9] = Days <= 30 ? Debt : 0;
  return buckets;
}

void TdmAccountsReceivable::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* query = GetWorkQuery();
  const Variant begin = query->ParamByName("P_BEGIN_DATE")->Value();
  // Without a start date the client is left out, except in the second variant, which lists it with
  // an empty date. A negative credit period leaves it out in each mode.
  if (!IsSecondVariant && (begin.IsNull() || begin.IsEmpty())) return;
  const int creditPeriod = query->ParamByName("P_CREDIT_PERIOD")->AsInteger();
  if (creditPeriod < 0) return;
  const bool known = !begin.IsNull() && !begin.IsEmpty();
  // Part days are dropped, so 7.25 days count as 7 and stay in the first bucket. An unknown start
  // counts as 0 days.
  const int days = known ? int(std::floor(ReportDate.Value - begin.AsDouble())) : 0;
  const double debt =
      UseCurrentDebt ? query->ParamByName("P_EXCEED_DEBT")->AsFloat() : query->ParamByName("P_AMOUNT")->AsFloat();
  const double current = UseCurrentDebt ? query->ParamByName("P_CURRENT_DEBT")->AsFloat() : 0.0;
  std::string card;
  if (!IsPayable && !IsSecondVariant && ClientKind == 0) {
    oqGetClientCard->Close();
    oqGetClientCard->ParamByName("p_client_id")->SetAsString(VarToStr(Item->Keys[0]));
    oqGetClientCard->ParamByName("p_who")->SetAsString(IntToStr(ClientKind));
    oqGetClientCard->Open();
    card = oqGetClientCard->FieldByName("CardNum")->AsString();
    oqGetClientCard->Close();
  }
  // The date travels as a number in text form, which OnSetCellValue turns back into a date in
  // column H.
  const std::string date = debt > 0 && known ? FloatToStr(begin.AsDouble()) : std::string();
  stprocInfOfClient->Close();
  stprocInfOfClient->ParamByName("P_CLIENT_ID")->SetValue(Item->Keys[0]);
  stprocInfOfClient->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  stprocInfOfClient->Open();
  auto info = [this](const char* name) { return stprocInfOfClient->FieldByName(name)->Value(); };
  const std::vector<double> b = Buckets(debt, days);
  DS->AppendRecord({Item->Keys[0], Item->Keys[1], Item->Keys[2], info("inn"), info("kpp"), info("address"),
                    info("client_desc_bank"), debt, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], date,
                    creditPeriod, current, DebtState, card, b[9]});
}

void TdmAccountsReceivable::exlrptMainBeforeBuild(TEXLReport*) {
  auto hide = [this](const char* columns) {
    // Width 0 hides the columns without removing them, so the other columns keep their letters and
    // the fixed addresses still fit.
    for (TWorksheet* sheet : {&exlrptMain->TemplateSheet(), &exlrptMain->Sheet()}) sheet->Range(columns).SetColumnWidth(0);
  };
  if (!IsPayable) {
    hide(UseCurrentDebt ? "L:L" : "J:K");
    SetNumberFormat("J9", "U10", 3);
  }
  if (!IsPayable && !IsSecondVariant && ClientKind == 1) hide("E:E");
}

void TdmAccountsReceivable::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Clears only the contents of column X, after the base class has finished its own work on the
  // sheet.
  Sheet.Range("X:X").ClearContents();
}
