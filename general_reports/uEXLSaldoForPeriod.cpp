/*
 * Shows opening balance, turnover and closing balance per client, read from the output parameters
 * of a stored procedure instead of a cursor. With ShowOnlineData the procedure runs a second time
 * for each client, and the online turnover found is taken out of the closing balance already
 * stored. Both runs share one parameter set, so the first results must be read before the second
 * run, and the online type must be put back afterwards. Options also decide which summary rows and
 * columns reach the sheet.
 */
#include "uEXLSaldoForPeriod.h"

#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int FirstLowerSummaryRow = 16;  // template rows of the summary hidden when column C is empty
constexpr int ColC = 3;

// An output parameter as it is: Null stays Null.
Variant Out(TCustomOraQuery* Query, const char* Name) {
  TOraParam* param = Query->ParamByName(Name);
  return param->IsNull() ? Variant::Null() : Variant(param->AsFloat());
}

}  // namespace

TEXLSaldoForPeriod::TEXLSaldoForPeriod(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  stprocSaldoForPeriod = new TOraStoredProc(this);
  stprocSaldoForPeriod->SetName("stprocSaldoForPeriod");
  stprocSaldoForPeriod->SetStoredProcName("OWNER.BALANCEPACK.SALDO_FOR_PERIOD");

  // The order matches the values appended in ProcessItemData. The calculated field n comes last
  // and takes no value there.
  for (const char* name : {"debet_begin", "credit_begin", "turn_debet", "turn_credit", "debet_end", "credit_end",
                           "debet_online_end", "credit_online_end", "limit_overdraft"})
    AddField(DS, name, ftFloat);
  AddField(DS, "n", ftInteger)->SetFieldKind(fkCalculated);
  // The number comes from the record's position, so it follows the data set's current order.
  DS->OnCalcFields = [](TDataSet* d) { d->FieldByName("n")->SetAsInteger(d->RecNo()); };

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:O7");
  exlrptMain->Bands().Add(xlrbtMasterData, "A8:O8");
  exlrptMain->Bands().Add(xlrbtSummary, "A9:O21");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnFormatCell = [](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                int TemplateRow) {
    // Applies to the summary's template rows from 16 on: an empty cell in column C hides the whole
    // output row, so unused lines leave no gap.
    if (Band->BandType() == xlrbtSummary && Col == ColC && TemplateRow >= FirstLowerSummaryRow &&
        VarToStr(Value).empty())
      HideRows(Sheet, Row, Row);
  };
}

void TEXLSaldoForPeriod::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("SaldoForPeriod");
}

void TEXLSaldoForPeriod::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 9, 10, 11, 12});
}

// Sets all four run options together. OnlineTrnType is 0 for the normal run and 2 for the run that
// yields the online turnover.
void TEXLSaldoForPeriod::SetRunParams(int OnlineTrnType) {
  stprocSaldoForPeriod->ParamByName("PONLYACCOUNT")->SetAsFloat(0);
  stprocSaldoForPeriod->ParamByName("P_USE_BUZZ_OP")->SetAsFloat(UseBadOP ? 1 : 0);
  stprocSaldoForPeriod->ParamByName("P_USE_FC_REST")->SetAsFloat(UseFCRest ? 1 : 0);
  stprocSaldoForPeriod->ParamByName("P_ONLINE_TRN_TYPE")->SetAsFloat(OnlineTrnType);
}

void TEXLSaldoForPeriod::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  OpenModes = TOpenModes{omExecute};
  SetRunParams(0);
}

void TEXLSaldoForPeriod::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* q = stprocSaldoForPeriod;
  // These are copied now because the second Execute below overwrites the same output parameters.
  const Variant debetEnd = Out(q, "P_SALDO_DEBET_END"), creditEnd = Out(q, "P_SALDO_CREDIT_END");
  // The closing balance is stored twice. The online_end fields keep the full figure, with Null as
  // 0, while debet_end and credit_end may be corrected below.
  DS->AppendRecord({Item->Keys[0], Item->Keys[1], Out(q, "P_SALDO_DEBET_BEGIN"), Out(q, "P_SALDO_CREDIT_BEGIN"),
                    Out(q, "P_TURN_DEBET"), Out(q, "P_TURN_CREDIT"), debetEnd, creditEnd,
                    debetEnd.IsNull() ? 0.0 : debetEnd.AsDouble(), creditEnd.IsNull() ? 0.0 : creditEnd.AsDouble(),
                    Out(q, "P_LIMIT_OVERDRAFT")});
  if (!ShowOnlineData) return;
  // The online turnover of the period comes out of the closing balance.
  SetRunParams(2);
  // The client and period parameters still hold what SetItemParams gave them, so this run differs
  // in the online type alone.
  q->Execute();
  const double onlineDebet = q->ParamByName("P_TURN_DEBET")->AsFloat();
  const double onlineCredit = q->ParamByName("P_TURN_CREDIT")->AsFloat();
  // Puts the normal type back, so the changed value does not outlast this client.
  SetRunParams(0);
  DS->Edit();
  for (const auto& [name, debit] : {std::pair{"debet_end", true}, std::pair{"credit_end", false}}) {
    TField* field = DS->FieldByName(name);
    field->SetValue(WithoutOnline(field->Value(), debit, onlineDebet, onlineCredit));
  }
  DS->Post();
}

Variant TEXLSaldoForPeriod::WithoutOnline(const Variant& Closing, bool Debit, double OnlineDebet,
                                          double OnlineCredit) {
  // A side that is Null or 0 has no balance to correct and is returned unchanged, so the turnover
  // does not create one.
  if (Closing.IsNull() || Closing.AsDouble() == 0) return Closing;
  // The sign depends on the side. With online debit 30 and credit 10, a debit closing of 100
  // becomes 100 + (10 - 30) = 80, and a credit closing of 100 becomes 120.
  const double turnover = Debit ? OnlineCredit - OnlineDebet : OnlineDebet - OnlineCredit;
  return Closing.AsDouble() + turnover;
}

void TEXLSaldoForPeriod::Prepare() {
  TEXLBaseComReportDM::Prepare();
  SummaryBand = FindBand("Summary");
  // Without TotalSum the summary starts at row 13, which leaves out template rows 9 to 12. A band
  // that was not found is skipped.
  if (SummaryBand && !TotalSum) SummaryBand->SetRange("A13:M21");
}

void TEXLSaldoForPeriod::exlrptMainBeforeBuild() {
  // Formats are set before any column is deleted, because F and M are the template's own letters.
  SetNumberFormat("F8", "M8", 3);
  SetNumberFormat("F10", "M10", 3);
  // Right to left, so that every letter is the template's own.
  if (!ShowOverdraft) DeleteColumn("N");
  if (!ShowOnlineData) {
    DeleteColumn("M");
    DeleteColumn("L");
  }
  if (!ShowClientNumber) DeleteColumn("D");
}
