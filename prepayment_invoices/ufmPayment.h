// TfmPayment: a client's payment orders (or top-ups) attached to one
// invoice and detached from it. The dialog works inside the caller's
// transaction: OK commits what it did, Cancel rolls it back.
#pragma once

#include <string>

#include "DBGrids.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "VexaControls.h"
#include "uDlgBaseForm.h"

class TfmPayment : public TDlgBaseForm {
  ZK_CLASS(TfmPayment, TDlgBaseForm)

 public:
  TfmPayment(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TEdit *edtAmount, *edtAttached;  // "Сумма счета:", "За счетом закреплено:"
  TOraQuery* qryPayment;
  TDataSource* dsPayment;
  TDBGrid* grdPayment;
  TButton *btnAttach, *btnDetach;
  TVexaGroupBox* gbState;  // "Состояние платежного поручения"
  TVexaCheckBox *chkState0, *chkState1, *chkState2, *chkState3;
  TOraPackage* opPayable;

  int PayableID = 0;
  double InvoiceAmount = 0;
  double Attached = 0;
  int ShowsOrders = 1;

  // Opens the list of the client's payments of the currency.
  void OpenList(int CurrencyID, double ClientID, int ClientStatus);
  void FormShow(TObject* Sender) override;
  void Attach();
  void Detach();
  void UpdatePaymentState();
  // The filter of the state boxes ("1 = 2" when none is ticked).
  std::string StateFilter() const;
  bool CanAttach() const;
  bool CanDetach() const;

 private:
  void ShowAttached();
};

// The dialog over the invoice; its modal result (OK committed, otherwise
// rolled back). An empty list shows the box and answers mrNone.
int RunPayments(TComponent* Owner, TOraSession* Session, const std::string& Schema, int PayableID, double Amount,
                double Attached, int CurrencyID, double ClientID, int ClientStatus);
