/*
 * Lists the payments of one client and lets the operator attach them to an invoice or detach them,
 * keeping a running total of what is already covered. RunPayments drives it: it fills in the
 * invoice's identifier and amounts, then calls OpenList, then shows the dialog, and commits or
 * rolls back by the dialog's result. A query works out how each payment is linked; the filter, the
 * checkboxes and the button checks all rely on that link_payment code. Attach and Detach call the
 * package, adjust Attached, reopen the query and refresh the form.
 */
#include "ufmPayment.h"

#include <cmath>

#include "Decimal.h"
#include "SysUtils.h"
#include "Windows.h"
#include "uOraFunctions.h"

TfmPayment::TfmPayment(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmPayment");
  edtAmount = Designed<TEdit>(this, "edtAmount", this);
  edtAmount->ReadOnly = true;
  edtAttached = Designed<TEdit>(this, "edtAttached", this);
  edtAttached->ReadOnly = true;
  qryPayment = Designed<TOraQuery>(this, "qryPayment");
  // link_payment is 0 for a free payment, 1 when it is linked to this invoice only, 2 to other
  // invoices only, 3 to both. MAX over no rows gives NULL, so COALESCE moves on to the next source
  // and ends at 1; where a source holds both types, 1 wins over 0.
  qryPayment->SetSQLText(
      "SELECT p.payment_id, p.payment_date, p.client_id, p.client_status, p.service_id, p.amount_of_payment,\n"
      "       p.commentary,\n"
      "       CASE WHEN EXISTS (SELECT 1 FROM &SHEMA.PBL_PAYABLE_PAYMENT a\n"
      "                         WHERE a.payment_id = p.payment_id AND a.payable_id = :p_payable_id)\n"
      "            THEN CASE WHEN EXISTS (SELECT 1 FROM &SHEMA.PBL_PAYABLE_PAYMENT b\n"
      "                                   WHERE b.payment_id = p.payment_id AND b.payable_id <> :p_payable_id)\n"
      "                      THEN 3 ELSE 1 END\n"
      "            WHEN EXISTS (SELECT 1 FROM &SHEMA.PBL_PAYABLE_PAYMENT c WHERE c.payment_id = p.payment_id) THEN 2\n"
      "            ELSE 0 END AS link_payment,\n"
      "       p.payament_type, p.delete_type\n"
      "FROM &SHEMA.V_DRZK_PBL_PAYMENT p\n"
      "WHERE p.client_id = :p_client_id AND p.client_status = :p_client_status AND p.service_id = :p_service_id\n"
      // The payment type that suits the invoice: that of the payments attached
      // to it, else bank payment orders when the client has any, else top-ups.
      "  AND p.payament_type = COALESCE(\n"
      "        (SELECT MAX(m.payament_type) FROM &SHEMA.PBL_PAYABLE_PAYMENT a\n"
      "         JOIN &SHEMA.PBL_PAYMENT m ON m.payment_id = a.payment_id WHERE a.payable_id = :p_payable_id),\n"
      "        (SELECT MAX(m.payament_type) FROM &SHEMA.PBL_PAYMENT m\n"
      "         WHERE m.client_id = :p_client_id AND m.client_status = :p_client_status\n"
      "           AND m.service_id = :p_service_id), 1)\n"
      "ORDER BY link_payment, p.commentary, p.payment_date");
  dsPayment = Designed<TDataSource>(this, "dsPayment");
  dsPayment->SetDataSet(qryPayment);
  grdPayment = Designed<TDBGrid>(this, "grdPayment", this);
  grdPayment->SetDataSource(dsPayment);
  grdPayment->ReadOnly = true;
  btnAttach = Designed<TButton>(this, "btnAttach", this);
  btnAttach->SetCaption("Привязать платежное поручение");
  btnAttach->SetHint("Прикрепить платеж к документу ");
  // The check is repeated at the click because the button's enabled state reflects the row that
  // was current at the last UpdatePaymentState.
  btnAttach->OnClick = [this](TObject*) {
    if (CanAttach()) Attach();
  };
  btnDetach = Designed<TButton>(this, "btnDetach", this);
  btnDetach->SetCaption("Отвязать платежное поручение от счет-фактуры");
  btnDetach->SetHint("Открепить платеж от документа");
  btnDetach->OnClick = [this](TObject*) {
    if (CanDetach()) Detach();
  };
  gbState = Designed<TVexaGroupBox>(this, "gbState", this);
  gbState->SetCaption("Состояние платежного поручения");
  // Box is a reference to the member pointer, so the helper fills the field itself. The tick is
  // set before OnClick is assigned, so it cannot run the handler while the other boxes are still
  // uncreated and the query is closed.
  auto box = [this](TVexaCheckBox*& Box, const char* Name, const char* Caption) {
    Box = Designed<TVexaCheckBox>(this, Name, gbState);
    Box->SetCaption(Caption);
    Box->SetChecked(true);
    Box->OnClick = [this](TObject*) {
      qryPayment->SetFilter(StateFilter());
      qryPayment->SetFiltered(true);
      UpdatePaymentState();
    };
  };
  // The captions follow the link_payment codes 0 to 3, and StateFilter walks the boxes in this
  // same order.
  box(chkState0, "chkState0", "- Не закреплено за документом");
  box(chkState1, "chkState1", "- Закреплено за текущим документом");
  box(chkState2, "chkState2", "- Закреплено за другими документами");
  box(chkState3, "chkState3", "- Закреплено за текущим и другими документами");
  opPayable = Designed<TOraPackage>(this, "opPayable");
  opPayable->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");
  OkBtn->SetCaption("Применить");
  CancelBtn->SetCaption("Отменить");
}

// PayableID must be set before this call, as it is bound here. Session and schema come first
// because the query needs both to open.
void TfmPayment::OpenList(int CurrencyID, double ClientID, int ClientStatus) {
  fSetSession(this, Session);
  fSetShema(this, Shema);
  qryPayment->Close();
  qryPayment->ParamByName("p_payable_id")->SetAsInteger(PayableID);
  qryPayment->ParamByName("p_client_id")->SetAsFloat(ClientID);
  qryPayment->ParamByName("p_client_status")->SetAsInteger(ClientStatus);
  qryPayment->ParamByName("p_service_id")->SetAsInteger(CurrencyID);
  qryPayment->Open();
  // The rows that may be attached (not deleted, positive, free or
  // elsewhere) and those attached here.
  const std::string rows =
      "((delete_type = 0 AND amount_of_payment > 0 AND (link_payment = 0 OR link_payment = 2)) OR link_payment = 1 "
      "OR link_payment = 3)";
  // The parentheses around StateFilter matter: AND binds tighter than OR, so without them its
  // second and later terms would bypass the row conditions.
  qryPayment->SetFilter(rows + " AND (" + StateFilter() + ")");
  qryPayment->SetFiltered(true);
}

// Builds one term for each ticked box, its position being the code. With the first and third
// ticked the text is "link_payment = 0 OR link_payment = 2 OR "; cutting three characters and
// trimming removes the tail. With nothing ticked, "1 = 2" hides every row instead of leaving an
// empty filter, which would not restrict anything.
std::string TfmPayment::StateFilter() const {
  std::string text;
  int i = 0;
  for (TVexaCheckBox* b : {chkState0, chkState1, chkState2, chkState3}) {
    if (b->Checked()) text += "link_payment = " + IntToStr(i) + " OR ";
    ++i;
  }
  text = Trim(text.size() >= 3 ? text.substr(0, text.size() - 3) : text);
  return text.empty() ? "1 = 2" : text;
}

// Only the displayed text is rounded to two decimals; the amounts used in calculations keep their
// precision.
void TfmPayment::ShowAttached() {
  edtAmount->SetText(FormatFloat("0.00", InvoiceAmount));
  edtAttached->SetText(FormatFloat("0.00", Attached));
}

void TfmPayment::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  // For type 0 payments the total passed in by the caller is replaced with the package's figure,
  // before it is displayed.
  if (!qryPayment->IsEmpty() && qryPayment->FieldByName("payament_type")->AsInteger() == 0)
    Attached = opPayable->ExecProc("GET_SUM_PAYAMENT_ORDER", {Variant(PayableID), Variant(InvoiceAmount)}).AsDouble();
  ShowAttached();
  UpdatePaymentState();
}

void TfmPayment::UpdatePaymentState() {
  // An empty list counts as type 1, so the captions and ShowsOrders have a defined state without a
  // current row.
  const int type = qryPayment->IsEmpty() ? 1 : qryPayment->FieldByName("payament_type")->AsInteger();
  if (type == 1) {
    SetCaption("Платежные поручения");
    gbState->SetCaption("Состояние платежного поручения");
    ShowsOrders = 1;
  } else {
    SetCaption("Пополнения");
    gbState->SetCaption("Состояние пополнения");
    // The total is fetched again only on the change from type 1 to type 0; later refreshes keep
    // the value maintained by Attach and Detach.
    if (ShowsOrders == 1)
      Attached = opPayable->ExecProc("GET_SUM_PAYAMENT_ORDER", {Variant(PayableID), Variant(InvoiceAmount)}).AsDouble();
    ShowsOrders = 0;
  }
  btnAttach->SetEnabled(CanAttach());
  btnDetach->SetEnabled(CanDetach());
}

// The small tolerance keeps floating-point residue from passing for an uncovered remainder: with
// 100 invoiced and 99.9999999 attached, the answer is false.
bool TfmPayment::CanAttach() const {
  if (!qryPayment->Active() || qryPayment->IsEmpty()) return false;
  const int state = qryPayment->FieldByName("link_payment")->AsInteger();
  const int type = qryPayment->FieldByName("payament_type")->AsInteger();
  // Only while something of the invoice is left to cover.
  return (state == 0 || state == 2) && Attached < InvoiceAmount - 0.000001 && (type == 0 || type == 1);
}

bool TfmPayment::CanDetach() const {
  if (!qryPayment->Active() || qryPayment->IsEmpty()) return false;
  const int state = qryPayment->FieldByName("link_payment")->AsInteger();
  return state == 1 || state == 3;
}

// Attaches the smaller of the payment and the uncovered rest. With 1000 invoiced and 700 attached,
// a payment of 500 gives 300, and one of 200 gives 200. The query must stand on the payment's row.
void TfmPayment::Attach() {
  const double rest = InvoiceAmount - Attached;
  if (rest <= 0) return;  // never 0 or less
  const double payment = qryPayment->FieldByName("amount_of_payment")->AsFloat();
  const double amount = RoundHalfAway(payment >= rest ? rest : payment, 4);
  // Catches a payment that is not positive, and a rest so small that it rounds to zero at four
  // decimals.
  if (amount <= 0) return;
  const Variant id = qryPayment->FieldByName("payment_id")->Value();
  opPayable->ExecProc("CONFIRMATION_OF_PAYMENT", {Variant(PayableID), id, Variant(amount)});
  Attached += amount;
  ShowAttached();
  // link_payment is computed by the query, so it must be reopened to show the new link. The
  // identifier was read beforehand to find the row again.
  qryPayment->Close();
  qryPayment->Open();
  qryPayment->Locate("payment_id", id);
  UpdatePaymentState();
}

void TfmPayment::Detach() {
  const Variant id = qryPayment->FieldByName("payment_id")->Value();
  // The type and amount are read before the procedure runs and the query is reopened, as the
  // subtraction below depends on the row being detached.
  const int type = qryPayment->FieldByName("payament_type")->AsInteger();
  const double payment = qryPayment->FieldByName("amount_of_payment")->AsFloat();
  TOraStoredProc proc(nullptr);
  proc.SetSession(Session);
  proc.SetStoredProcName("OWNER.PCK_DRZK_PBL_MAIN.DISAFFIRMATION_OF_PAYMENT");
  fSetShemaComponent(&proc, Shema);
  // PrepareSQL builds the parameter list, so it has to precede the ParamByName calls.
  proc.PrepareSQL();
  proc.ParamByName("P_PAYABLE_ID")->SetAsInteger(PayableID);
  proc.ParamByName("P_PAYMENT_ID")->SetValue(id);
  proc.ExecProc();
  const double detached = proc.ParamByName("P_AMOUNT")->AsFloat();
  // For types other than 0 the procedure's P_AMOUNT output is subtracted. For type 0 it is the
  // payment capped at the invoice amount: a payment of 500 on an invoice of 300 takes off 300.
  Attached -= type != 0 ? detached : (payment >= InvoiceAmount ? InvoiceAmount : payment);
  ShowAttached();
  qryPayment->Close();
  qryPayment->Open();
  qryPayment->Locate("payment_id", id);
  UpdatePaymentState();
}

int RunPayments(TComponent* Owner, TOraSession* Session, const std::string& Schema, int PayableID, double Amount,
                double Attached, int CurrencyID, double ClientID, int ClientStatus) {
  auto* dialog = CreateComponent<TfmPayment>(Owner, Session, Schema);
  // The local holder closes the query and frees the dialog on every way out, including the early
  // return and an exception.
  struct TFree {
    TfmPayment* Form;
    ~TFree() {
      Form->qryPayment->Close();
      Form->Free();
    }
  } holder{dialog};
  dialog->PayableID = PayableID;
  dialog->InvoiceAmount = Amount;
  dialog->Attached = Attached;
  dialog->SetCaption("Платежные поручения");
  dialog->OpenList(CurrencyID, ClientID, ClientStatus);
  if (dialog->qryPayment->IsEmpty()) {
    MessageBox(nullptr, "Для этого клиента платежи отсутствуют или закреплены за другими счетам.", "Ошибка",
               MB_ICONERROR);
    return mrNone;
  }
  const int result = dialog->ShowModal();
  // The package calls made in the dialog become permanent only here. Any result but mrOk rolls
  // back the session's whole open transaction, including uncommitted work the caller did on it
  // earlier.
  if (result == mrOk)
    Session->Commit();
  else
    Session->Rollback();
  return result;
}
