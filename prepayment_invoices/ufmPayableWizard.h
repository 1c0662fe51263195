// TfmPayableWizard: the dialog of one invoice for advance payment: number,
// date, client, currency, comment, the corner choice and the invoice kind
// with what the lines are made of (an amount for one service, the client's
// servicing over a period, lines by hand, the contract). OK writes the
// header and the lines through PCK_DRZK_PBL_MAIN without committing: the
// caller commits them with the document, or rolls them back.
//
// TfmSelling: the dialog of one sale line of an invoice "На предмет".
#pragma once

#include <string>

#include "ComCtrls.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "ScrollDateTime.h"
#include "StdCtrls.h"
#include "uDlgBaseForm.h"

class TClientLocks;

class TfmSelling : public TDlgBaseForm {
  ZK_CLASS(TfmSelling, TDlgBaseForm)

 public:
  TfmSelling(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  TEdit* edtService;  // read-only
  TButton* btnService;
  TEdit *edtQuantity, *edtPrice, *edtAmount, *edtDiscount, *edtAmountWithDiscount;
  TRadioGroup* rgInput;  // which value the operator types
  TOraPackage* opPayable;

  std::string Mode;  // "insert", "update"; anything else writes nothing
  double SellingID = 0;
  int ServiceID = 0, InitialServiceID = 0;
  int PayableID = 0;
  bool CanEditServices = false;
  TClientLocks* Locks = nullptr;  // hands out the new line's identifier

  // The values in the order quantity, price, amount, discount, amount with
  // discount, in fixed notation with two decimals.
  void SetValues(double Quantity, double Price, double Amount, double Discount, double WithDiscount);
  // The text of a field as a number (empty: 0).
  static double Value(TEdit* Edit);
  // Derives the values the operator does not type.
  void Derive();
  void FormShow(TObject* Sender) override;

 private:
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void btnServiceClick();
  void PutValue(TEdit* Edit, double Value);
  bool FDeriving = false;
};

class TfmPayableWizard : public TDlgBaseForm {
  ZK_CLASS(TfmPayableWizard, TDlgBaseForm)

 public:
  TfmPayableWizard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema);

  // --- Designed content ---------------------------------------------------------------------
  TEdit* edtNumber;  // "Номер счета"
  TDateTimePicker* dtpDate;
  TEdit* edtClient;
  TButton* btnClient;  // "Выбрать клиента"
  TEdit* edtCurrency;
  TButton* btnCurrency;  // "Выбрать валюту"
  TMemo* memCommentary;
  TRadioGroup* rgUseContract;  // "Отображать в верхнем левом углу": "счет", "договор"
  TRadioGroup* rgAccountType;  // "Тип счета"
  TPageControl* pcKind;
  TTabSheet *tsAmount, *tsPeriod, *tsLines;
  TEdit* edtAmount;  // "Сумма"
  TEdit* edtService;
  TButton* btnService;
  TGroupBox* gbPeriod;
  TScrollDateTime* ScrollDateTime1;
  TOraQuery* qrySelling;
  TDataSource* dsSelling;
  TDBGrid* grdSelling;
  TButton *btnAddSelling, *btnEditSelling, *btnDelSelling;
  TButton* btnClose;  // "Закрыть", the read-only view's only button
  TOraPackage* opPayable;

  // --- State ----------------------------------------------------------------------------------
  int PayableID() const { return FPayableID; }
  void SetPayableID(int Value);
  double ClientID = 0;
  int ClientStatus = 1;
  double FirmBuyerID = 0;
  int CurrencyID() const { return FCurrencyID; }
  void SetCurrencyID(int Value);
  int AmountServiceID() const { return FAmountServiceID; }
  void SetAmountServiceID(int Value);
  uint8_t AccountType() const { return FAccountType; }
  void SetAccountType(uint8_t Value);
  bool BulkMode = false;
  bool IsEditing = false;
  int StoredCaptionNumber = 0;
  bool CanEditServices = false;
  std::string Dogovor;
  TClientLocks* Locks = nullptr;  // the window's client locks (not owned)
  double OpeningClientID = 0;
  int OpeningClientStatus = 0;
  int ProposedNumber() const { return FProposedNumber; }

  void FormShow(TObject* Sender) override;
  void btnClientClick();
  void rgAccountTypeClick();
  // The contract text of the current client on the dialog's date.
  std::string ContractText();
  // Validation of OK; False after the messages of the failed checks.
  bool Validate();
  // The number written at OK: 0 takes the next one when the write happens.
  int NumberToWrite() const;
  // Writes the invoice's header (its number taken with the write) and its
  // lines; False after the message when the typed number is in use.
  bool WriteInvoice();

 private:
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void RefreshNumber();
  void RefreshLines(double Locate = 0);
  void EditLine(bool Insert);
  void Fail(const std::string& Text);
  Variant Call(const std::string& Routine, const std::vector<Variant>& Args = {});

  int FPayableID = 0;
  int FCurrencyID = 0;
  int FAmountServiceID = 0;
  uint8_t FAccountType = 2;
  int FProposedNumber = 0;
};
