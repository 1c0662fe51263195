/*
 * Edits an invoice, or the common settings for many in bulk mode, and in a second dialog a single
 * sale line. The account type in TfmPayableWizard decides which page is shown, which checks
 * Validate makes and how WriteInvoice builds the lines. On OK, FormCloseQuery runs Validate and
 * then WriteInvoice, and a failure in either keeps the dialog open. EditLine opens TfmSelling,
 * which writes its own line when it closes, after which the wizard reads the grid again. IsEditing
 * and StoredCaptionNumber must be set before SetPayableID, which uses them to show the number.
 */
#include "ufmPayableWizard.h"

#include <cmath>
#include <limits>

#include "DBCtrls.h"
#include "Decimal.h"
#include "PBLPickers.h"
#include "SysUtils.h"
#include "Windows.h"
#include "uClientLocks.h"
#include "uComFormGFG.h"
#include "uComFunctions.h"
#include "uINIConfig.h"
#include "uOraFunctions.h"
#include "ufmService.h"

namespace {

// Upper limit of the prepayment sum: twelve digits before the point and two after it.
constexpr double MaxAmount = 999999999999.99;

// x rounded to the digits: ties to the even neighbour.
double RoundTo(double x, int Digits) { return RoundHalfEven(x, Digits); }

// Accepts a comma or a point as decimal separator, so "12,5" and "12.5" both give 12.5. Empty text
// and text that does not parse give 0, so callers cannot tell a typing error from a real zero.
double ToNumber(const std::string& Text) {
  const std::string t = Trim(StringReplace(Text, ",", "."));
  if (t.empty()) return 0;
  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = '.';
  try {
    return StrToFloat(t, fs);
  } catch (const Exception&) {
    return 0;
  }
}

}  // namespace

// --- The sale line ---------------------------------------------------------------------------

TfmSelling::TfmSelling(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmSelling");
  edtService = Designed<TEdit>(this, "edtService", this);
  edtService->ReadOnly = true;
  edtService->MaxLength = 512;
  btnService = Designed<TButton>(this, "btnService", this);
  btnService->SetHint("Выбрать услугу");
  btnService->OnClick = [this](TObject*) { btnServiceClick(); };
  // OnChange is attached after the initial "0" is set; otherwise Derive would run during
  // construction and read edits that do not exist yet.
  auto edit = [this](TEdit*& Edit, const char* Name, int Max) {
    Edit = Designed<TEdit>(this, Name, this);
    Edit->MaxLength = Max;
    Edit->SetText("0");
    Edit->OnChange = [this](TObject*) { Derive(); };
  };
  edit(edtQuantity, "edtQuantity", 7);
  edit(edtPrice, "edtPrice", 7);
  edit(edtAmount, "edtAmount", 14);
  edit(edtDiscount, "edtDiscount", 6);
  edit(edtAmountWithDiscount, "edtAmountWithDiscount", 14);
  rgInput = Designed<TRadioGroup>(this, "rgInput", this);
  for (const char* item : {"Цена", "Сумма", "Скидка (%)", "Сумма со скидкой"}) rgInput->Items().Add(item);
  rgInput->SetItemIndex(0);
  // The input mode decides which sums may be typed: price in modes 0 and 2, amount in 1, amount
  // with discount in 3. Quantity and discount stay open in every mode.
  rgInput->OnClick = [this](TObject*) {
    const int c = rgInput->ItemIndex();
    edtPrice->ReadOnly = !(c == 0 || c == 2);
    edtAmount->ReadOnly = c != 1;
    edtAmountWithDiscount->ReadOnly = c != 3;
  };
  // Index 0 was selected before OnClick was attached, so the read-only state for price mode is set
  // by hand here.
  edtAmount->ReadOnly = true;
  edtAmountWithDiscount->ReadOnly = true;
  opPayable = Designed<TOraPackage>(this, "opPayable");
  opPayable->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");
  OkBtn->SetCaption("Применить");
  CancelBtn->SetCaption("Отменить");
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

double TfmSelling::Value(TEdit* Edit) { return ToNumber(Edit->Text()); }

// Writes two decimals with a point, so 1234.5 becomes "1234.50". Changing the text fires OnChange
// and through it Derive, which is why callers hold FDeriving while they write.
void TfmSelling::PutValue(TEdit* Edit, double Value) {
  const std::string text = FormatFloat("0.00", Value);
  if (Edit->Text() != text) Edit->SetText(StringReplace(text, ",", "."));
}

// The guard keeps the five writes from each starting a calculation on half-filled fields. The
// single Derive at the end then works by the current input mode: in price mode both amounts are
// worked out again from price, quantity and discount, whatever was passed for them.
void TfmSelling::SetValues(double Quantity, double Price, double Amount, double Discount, double WithDiscount) {
  FDeriving = true;
  PutValue(edtQuantity, Quantity);
  PutValue(edtPrice, Price);
  PutValue(edtAmount, Amount);
  PutValue(edtDiscount, Discount);
  PutValue(edtAmountWithDiscount, WithDiscount);
  FDeriving = false;
  Derive();
}

// Recalculates the dependent fields from the one the input mode makes the source. FDeriving blocks
// the nested calls that its own writes cause through OnChange. A discount above 100 is cut to 100
// before it is used.
void TfmSelling::Derive() {
  if (FDeriving) return;
  FDeriving = true;
  if (Value(edtDiscount) > 100) edtDiscount->SetText("100");
  const double quantity = Value(edtQuantity), discount = Value(edtDiscount);
  auto r = [](double x) { return RoundTo(x, 2); };
  switch (rgInput->ItemIndex()) {
    // Amount is the source: 100 with quantity 3 and discount 10 gives price 33.33 and amount with
    // discount 90. With quantity 0 the price is left as it is, which avoids a division by zero.
    case 1: {
      const double amount = Value(edtAmount);
      if (quantity != 0) PutValue(edtPrice, r(amount / quantity));
      PutValue(edtAmountWithDiscount, r(amount - discount * amount / 100));
      break;
    }
    case 3: {
      // Works backwards from the discounted amount: 90 at 10 percent gives 90 / 0.9 = 100, and
      // with quantity 4 a price of 25. At 100 percent the divisor is 0, so amount and price keep
      // their values.
      if (1 - discount / 100 != 0) {
        const double amount = r(Value(edtAmountWithDiscount) / (1 - discount / 100));
        PutValue(edtAmount, amount);
        if (quantity != 0) PutValue(edtPrice, r(amount / quantity));
      }
      break;
    }
    // Serves both price and discount mode. Price 33.33 times quantity 3 gives amount 99.99; a 10
    // percent discount leaves 89.991, rounded to 89.99.
    default: {
      const double amount = r(Value(edtPrice) * quantity);
      PutValue(edtAmount, amount);
      PutValue(edtAmountWithDiscount, r(amount - discount * amount / 100));
    }
  }
  FDeriving = false;
}

void TfmSelling::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  fSetSession(this, Session);
  fSetShemaComponent(opPayable, Shema);
}

void TfmSelling::btnServiceClick() {
  // The choice goes into local variables first, so cancelling the picker leaves the line
  // untouched.
  int id = ServiceID;
  std::string name;
  double price = 0;
  if (!ChooseService(Session, Shema, CanEditServices, scLineService, id, name, price, PayableID, InitialServiceID))
    return;
  ServiceID = id;
  edtService->SetText(name);
  // The new service brings its price and resets both amounts and the discount. The guard holds
  // back recalculation until these fields are set; in price mode the amounts then follow from the
  // new price and the kept quantity.
  FDeriving = true;
  PutValue(edtPrice, price);
  for (TEdit* e : {edtAmount, edtDiscount, edtAmountWithDiscount}) e->SetText("0");
  FDeriving = false;
  Derive();
}

// Checks and writes the line while the dialog is closing. Any result other than OK passes straight
// through, and setting CanClose to false keeps the dialog open with the typed values.
void TfmSelling::FormCloseQuery(TObject*, bool& CanClose) {
  if (ModalResult != mrOk) return;
  auto refuse = [&](const std::string& Text) {
    MessageBox(Handle(), Text, "Ошибка", MB_ICONERROR);
    CanClose = false;
  };
  if (ServiceID == 0) {
    ShowNeedDataByField(Handle(), "Услуга (ед.изм.)");
    CanClose = false;
    return;
  }
  if (Value(edtQuantity) <= 0) return refuse("Количество должно быть не нулевым!");
  // This also refuses a line with a 100 percent discount, since its discounted amount is 0.
  if (Value(edtAmountWithDiscount) <= 0) return refuse("Сумма со скидкой должна быть не нулевой!");
  // A failed write keeps the dialog open (shown by the application's box).
  try {
    if (Mode == "insert") {
      // The line's ID is drawn from Locks before the insert; without Locks the routine receives 0.
      const double id = Locks ? Locks->NextID("PBL_SELLING_ID") : 0;
      const double made =
          opPayable
              ->ExecProc("SELLING_CREATION",
                         {Variant(ServiceID), Variant(Value(edtQuantity)), Variant(Value(edtPrice)),
                          Variant(Value(edtAmount)), Variant(Value(edtAmountWithDiscount)), Variant(Value(edtDiscount)),
                          Variant(PayableID), Variant(id)})
              .AsDouble();
      // A result of 0 means no line was made, so the dialog stays open. Otherwise the returned ID
      // goes to SellingID, which EditLine uses to find the new row.
      if (made == 0) {
        CanClose = false;
        return;
      }
      SellingID = made;
    } else if (Mode == "update") {
      // The argument order differs from the insert: here the discount comes before the amount with
      // discount, there it comes after. Swapping them would store a percentage as a sum.
      opPayable->ExecProc("SELLING_UPDATING",
                          {Variant(SellingID), Variant(ServiceID), Variant(Value(edtQuantity)),
                           Variant(Value(edtPrice)), Variant(Value(edtAmount)), Variant(Value(edtDiscount)),
                           Variant(Value(edtAmountWithDiscount))});
    }
  } catch (const Exception& e) {
    Application->HandleException(e);
    CanClose = false;
  }
}

// --- The invoice -----------------------------------------------------------------------------

TfmPayableWizard::TfmPayableWizard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmPayableWizard");
  edtNumber = Designed<TEdit>(this, "edtNumber", this);
  edtNumber->MaxLength = 9;
  // Emptied text is replaced by "0", which fires this handler once more; the second pass finds
  // text and just sets the caption.
  edtNumber->OnChange = [this](TObject*) {
    const std::string digits = Trim(edtNumber->Text());
    if (digits.empty()) edtNumber->SetText("0");
    SetCaption(BulkMode ? "Выставление счетов" : "Выставление счета № " + edtNumber->Text());
  };
  dtpDate = Designed<TDateTimePicker>(this, "dtpDate", this);
  edtClient = Designed<TEdit>(this, "edtClient", this);
  edtClient->ReadOnly = true;
  btnClient = Designed<TButton>(this, "btnClient", this);
  btnClient->SetHint("Выбрать клиента");
  btnClient->OnClick = [this](TObject*) { btnClientClick(); };
  edtCurrency = Designed<TEdit>(this, "edtCurrency", this);
  edtCurrency->ReadOnly = true;
  btnCurrency = Designed<TButton>(this, "btnCurrency", this);
  btnCurrency->SetHint("Выбрать валюту");
  // Starts the picker from the current currency; the new one is taken over only if a choice was
  // made.
  btnCurrency->OnClick = [this](TObject*) {
    int id = FCurrencyID;
    std::string name;
    double price = 0;
    if (ChooseService(Session, Shema, CanEditServices, scCurrency, id, name, price)) SetCurrencyID(id);
  };
  memCommentary = Designed<TMemo>(this, "memCommentary", this);
  memCommentary->MaxLength = 255;
  rgUseContract = Designed<TRadioGroup>(this, "rgUseContract", this);
  rgUseContract->SetCaption("Отображать в верхнем левом углу");
  rgUseContract->Items().Add("счет");
  rgUseContract->Items().Add("договор");
  rgUseContract->SetItemIndex(0);
  rgAccountType = Designed<TRadioGroup>(this, "rgAccountType", this);
  rgAccountType->SetCaption("Тип счета");
  // The item order is the account type code, 0 to 3, on which the page switch, the checks and the
  // writing of the invoice all depend. New items must not shift the existing ones.
  for (const char* item : {"На сумму", "За период", "На предмет", "По договору"}) rgAccountType->Items().Add(item);
  rgAccountType->OnClick = [this](TObject*) { rgAccountTypeClick(); };
  pcKind = Designed<TPageControl>(this, "pcKind", this);
  auto page = [this](TTabSheet*& Sheet, const char* Name, const char* Caption) {
    Sheet = Designed<TTabSheet>(this, Name);
    Sheet->SetPageControl(pcKind);
    Sheet->SetCaption(Caption);
    // Tabs are hidden because the page follows the account type and is not picked by the user.
    Sheet->TabVisible = false;
  };
  page(tsAmount, "tsAmount", "Предоплата на сумму");
  page(tsPeriod, "tsPeriod", "Период");
  page(tsLines, "tsLines", "Предоплата по реализации");
  edtAmount = Designed<TEdit>(this, "edtAmount", tsAmount);
  edtAmount->MaxLength = 14;
  edtAmount->SetText("0");
  // Setting the limit as text fires the handler again, but the value is then no longer above
  // MaxAmount, so it stops there.
  edtAmount->OnChange = [this](TObject*) {
    if (ToNumber(edtAmount->Text()) > MaxAmount) edtAmount->SetText("999999999999.99");
  };
  edtService = Designed<TEdit>(this, "edtService", tsAmount);
  edtService->ReadOnly = true;
  btnService = Designed<TButton>(this, "btnService", tsAmount);
  btnService->OnClick = [this](TObject*) {
    int id = FAmountServiceID;
    std::string name;
    double price = 0;
    if (ChooseService(Session, Shema, CanEditServices, scAmountService, id, name, price)) SetAmountServiceID(id);
  };
  gbPeriod = Designed<TGroupBox>(this, "gbPeriod", tsPeriod);
  gbPeriod->SetCaption("Период, за который необходимо выставить счет");
  ScrollDateTime1 = Designed<TScrollDateTime>(this, "ScrollDateTime1", gbPeriod);
  qrySelling = Designed<TOraQuery>(this, "qrySelling");
  // The left join keeps a sale line in the grid even when its service is not found in the service
  // view; title, unit and VAT are then null.
  qrySelling->SetSQLText(
      "SELECT s.*, v.SERVICE_TITLE, v.SERVICE_UNIT, v.VAT\n"
      "FROM &SHEMA.V_DRZK_PBL_SELLING s\n"
      "LEFT JOIN &SHEMA.V_DRZK_PBL_SERVICE v ON v.SERVICE_ID = s.SERVICE_ID\n"
      "WHERE s.payable_id = :p_payable_id\n"
      "ORDER BY s.service_id, s.selling_id");
  dsSelling = Designed<TDataSource>(this, "dsSelling");
  dsSelling->SetDataSet(qrySelling);
  grdSelling = Designed<TDBGrid>(this, "grdSelling", tsLines);
  grdSelling->SetDataSource(dsSelling);
  grdSelling->ReadOnly = true;
  auto button = [this](TButton*& Button, const char* Name, const char* Hint, std::function<void()> Do) {
    Button = Designed<TButton>(this, Name, tsLines);
    Button->SetHint(Hint);
    // Do is captured by value, because the parameter is gone by the time the button is clicked.
    Button->OnClick = [Do](TObject*) { Do(); };
  };
  button(btnAddSelling, "btnAddSelling", "Добавление новой реализации", [this] { EditLine(true); });
  button(btnEditSelling, "btnEditSelling", "Редактирование реализации", [this] { EditLine(false); });
  button(btnDelSelling, "btnDelSelling", "Удаление реализации", [this] {
    if (!qrySelling->Active() || qrySelling->IsEmpty()) return;
    // The line is deleted at once, without waiting for OK on the invoice, and the grid is then
    // read again.
    Call("SELLING_DELETING", {qrySelling->FieldByName("SELLING_ID")->Value()});
    RefreshLines();
  });
  btnClose = Designed<TButton>(this, "btnClose", this);
  btnClose->SetCaption("Закрыть");
  btnClose->ModalResult = mrCancel;
  btnClose->SetVisible(false);
  opPayable = Designed<TOraPackage>(this, "opPayable");
  opPayable->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");
  OkBtn->SetCaption("Применить");
  CancelBtn->SetCaption("Отменить");
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

// Session and schema are applied before each call, so the package can be used before FormShow has
// run, as SetPayableID does through RefreshNumber.
Variant TfmPayableWizard::Call(const std::string& Routine, const std::vector<Variant>& Args) {
  fSetSession(this, Session);
  fSetShemaComponent(opPayable, Shema);
  return opPayable->ExecProc(Routine, Args);
}

void TfmPayableWizard::SetPayableID(int Value) {
  FPayableID = Value;
  RefreshNumber();
}

// An invoice being edited shows its stored number, while a new one asks the database for a
// proposal for the chosen day. The value is kept in FProposedNumber so that NumberToWrite can tell
// whether the user changed it.
void TfmPayableWizard::RefreshNumber() {
  if (IsEditing) {
    FProposedNumber = StoredCaptionNumber;
  } else if (Session) {
    // The whole part of a TDateTime is the day, so floor drops the time: 45000.75 becomes 45000.
    FProposedNumber = Call("NEW_PAYABLE_NUMBER", {Variant(TDateTime(std::floor(dtpDate->DateTime().Value)))}).AsInteger();
  }
  edtNumber->SetText(IntToStr(FProposedNumber));
}

// Keeps the ID and shows it as "[ID] name", using the title when the name is empty. The text is
// cleared first, so 0, a missing session or an ID not found leaves the edit blank while
// FCurrencyID still holds the value.
void TfmPayableWizard::SetCurrencyID(int Value) {
  FCurrencyID = Value;
  edtCurrency->SetText("");
  if (!Session || Value == 0) return;
  TOraQuery q(nullptr);
  q.SetSession(Session);
  q.SetSQLText("SELECT service_name, service_title FROM &SHEMA.V_DRZK_PBL_SERVICE WHERE service_id = :id");
  fSetShemaComponent(&q, Shema);
  q.ParamByName("id")->SetAsInteger(Value);
  q.Open();
  if (q.IsEmpty()) return;
  const std::string name = q.FieldByName("service_name")->AsString();
  edtCurrency->SetText("[" + IntToStr(Value) + "] " + (name.empty() ? q.FieldByName("service_title")->AsString() : name));
}

// Works like SetCurrencyID, but shows the unit in brackets after the name instead of the ID before
// it.
void TfmPayableWizard::SetAmountServiceID(int Value) {
  FAmountServiceID = Value;
  edtService->SetText("");
  if (!Session || Value == 0) return;
  TOraQuery q(nullptr);
  q.SetSession(Session);
  q.SetSQLText("SELECT service_name, service_title, service_unit FROM &SHEMA.V_DRZK_PBL_SERVICE WHERE service_id = :id");
  fSetShemaComponent(&q, Shema);
  q.ParamByName("id")->SetAsInteger(Value);
  q.Open();
  if (q.IsEmpty()) return;
  const std::string name = q.FieldByName("service_name")->AsString();
  edtService->SetText((name.empty() ? q.FieldByName("service_title")->AsString() : name) + " (" +
                      q.FieldByName("service_unit")->AsString() + ")");
}

// The click handler is called directly so that page and contract setting follow the type at once,
// even if setting the index fires no event.
void TfmPayableWizard::SetAccountType(uint8_t Value) {
  FAccountType = Value;
  rgAccountType->SetItemIndex(Value);
  rgAccountTypeClick();
}

// Carries the selected item over to FAccountType and the matching page. With nothing selected,
// type and page stay as they were.
void TfmPayableWizard::rgAccountTypeClick() {
  rgUseContract->SetEnabled(true);
  switch (rgAccountType->ItemIndex()) {
    case 0:
      FAccountType = 0;
      pcKind->SetActivePage(tsAmount);
      break;
    case 1:
      FAccountType = 1;
      pcKind->SetActivePage(tsPeriod);
      gbPeriod->SetCaption("Оплата обслуживаний за период");
      break;
    case 2:
      FAccountType = 2;
      pcKind->SetActivePage(tsLines);
      break;
    case 3:
      FAccountType = 3;
      // Type 3 forces "договор" and locks the group. Going back to another type unlocks it at the
      // top of this method but keeps "договор" selected until the user changes it.
      rgUseContract->SetItemIndex(1);
      rgUseContract->SetEnabled(false);
      pcKind->SetActivePage(tsPeriod);
      break;
    default:
      break;
  }
}

void TfmPayableWizard::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  fSetSession(this, Session);
  fSetShema(this, Shema);
  RefreshLines();
  if (IsEditing && Locks) {
    Locks->Take(ClientID, ClientStatus);
    // The client the invoice was opened with is remembered, so that btnClientClick does not
    // release its lock when another one is picked.
    OpeningClientID = ClientID;
    OpeningClientStatus = ClientStatus;
  }
  if (BulkMode) {
    // Bulk mode has no single client to pick, and type 2 is closed because its lines are entered
    // by hand for one invoice.
    btnClient->SetEnabled(false);
    edtClient->SetEnabled(false);
    rgAccountType->Buttons(2)->SetEnabled(false);
  }
  rgAccountType->SetItemIndex(FAccountType);
  rgAccountTypeClick();
  SetCaption(BulkMode ? "Выставление счетов" : "Выставление счета № " + edtNumber->Text());
}

// Closing and reopening the query makes it read the lines for the current invoice ID. A Locate
// other than 0 moves to that line, and the edit and delete buttons are enabled only while there
// are lines.
void TfmPayableWizard::RefreshLines(double Locate) {
  qrySelling->Close();
  qrySelling->ParamByName("p_payable_id")->SetAsInteger(FPayableID);
  qrySelling->Open();
  if (Locate != 0) qrySelling->Locate("SELLING_ID", Variant(Locate));
  btnEditSelling->SetEnabled(!qrySelling->IsEmpty());
  btnDelSelling->SetEnabled(!qrySelling->IsEmpty());
}

void TfmPayableWizard::EditLine(bool Insert) {
  if (!Insert && (!qrySelling->Active() || qrySelling->IsEmpty())) return;
  auto* dialog = CreateComponent<TfmSelling>(this, Session, Shema);
  // The destructor frees the dialog on every way out of the method, including an exception.
  struct TFree {
    TfmSelling* Form;
    ~TFree() { Form->Free(); }
  } holder{dialog};
  dialog->PayableID = FPayableID;
  dialog->CanEditServices = CanEditServices;
  dialog->Locks = Locks;
  if (Insert) {
    dialog->Mode = "insert";
    dialog->SetCaption("Новая реализация");
  } else {
    dialog->Mode = "update";
    dialog->SetCaption("Редактирование реализации");
    dialog->SellingID = qrySelling->FieldByName("SELLING_ID")->AsFloat();
    // InitialServiceID keeps the service the line was stored with, while ServiceID changes with a
    // new choice; btnServiceClick passes both to the picker.
    dialog->ServiceID = dialog->InitialServiceID = qrySelling->FieldByName("SERVICE_ID")->AsInteger();
    dialog->edtService->SetText(qrySelling->FieldByName("SERVICE_TITLE")->AsString() + " (" +
                                qrySelling->FieldByName("SERVICE_UNIT")->AsString() + ")");
    dialog->SetValues(qrySelling->FieldByName("QUANTITY_SOLD")->AsFloat(), qrySelling->FieldByName("PRICE")->AsFloat(),
                      qrySelling->FieldByName("AMOUNT_OF_SALE")->AsFloat(),
                      qrySelling->FieldByName("DISCOUNT")->AsFloat(),
                      qrySelling->FieldByName("AMOUNT_WITH_DISCOUNT")->AsFloat());
  }
  // The dialog has already written the line by now, so this just reads the grid again. A new line
  // is looked up by its ID; after an edit no row is searched for.
  if (dialog->ShowModal() == mrOk) RefreshLines(Insert ? dialog->SellingID : 0);
}

// Reads the contract text valid on the invoice day. If the setting is on and a buyer firm is
// known, the buyer is asked for with type 1; otherwise the client with its own status. No contract
// gives an empty string.
std::string TfmPayableWizard::ContractText() {
  const bool buyer = GetUseOtherClientForBuyer() && FirmBuyerID > 0;
  TOraStoredProc proc(nullptr);
  proc.SetSession(Session);
  proc.SetStoredProcName("OWNER.BGLPACK.GET_CLIENT_CONTRACT_FOR_DATE");
  fSetShemaComponent(&proc, Shema);
  proc.PrepareSQL();
  const TDateTime day(std::floor(dtpDate->DateTime().Value));
  proc.ParamByName("P_CLNT_ID")->SetAsFloat(buyer ? FirmBuyerID : ClientID);
  proc.ParamByName("P_CLNT_TYPE")->SetAsInteger(buyer ? 1 : ClientStatus);
  proc.ParamByName("P_DATE_BEGIN")->SetAsDateTime(day);
  // A day has 86400000 milliseconds, so the end is the same day at 23:59:59.999 and the range does
  // not touch the next one.
  proc.ParamByName("P_DATE_END")->SetAsDateTime(TDateTime(day.Value + 1 - 1.0 / 86400000));
  proc.ParamByName("P_PRINT_TYPE")->SetAsString(GetPrintContractType() ? "1" : "0");
  proc.Open();
  return proc.IsEmpty() ? std::string() : proc.FieldByName("contract_full_str")->AsString();
}

void TfmPayableWizard::btnClientClick() {
  // The client cannot be changed while payments are attached to the invoice, so this is checked
  // before the picker opens.
  if (Call("EXISTS_PAYMENT", {Variant(FPayableID)}).AsInteger() == 1) {
    MessageBox(Handle(), "Для смены клиента открепите платёжные поручения.", "Ошибка", MB_ICONERROR);
    return;
  }
  const double previousID = ClientID;
  const int previousStatus = ClientStatus;
  TDBItemList list;
  // A cancelled picker or an empty list leaves the current client and its lock as they are.
  if (!PickerLib::GetSingleClientList(Session, Shema, list) || list.GetCount() == 0) return;
  const TDBItem* item = list.GetItem(0);
  const double id = item->Keys.GetElement(0).AsDouble();
  const int status = item->Keys.GetElement(1).AsInteger();
  if (id == previousID && status == previousStatus) return;  // the same client: nothing to lock or free
  // Taken or refused in one step.
  if (Locks && !Locks->Take(id, status)) {
    MessageBox(Handle(), "Клиент заблокирован другим пользователям.", "Ошибка", MB_ICONERROR);
    return;
  }
  ClientID = id;
  ClientStatus = status;
  // The buyer key may be empty or null; 0 then stands for no buyer, which makes ContractText use
  // the client itself.
  const Variant buyer = item->Keys.GetElement(6);
  FirmBuyerID = buyer.IsEmptyOrNull() ? 0 : buyer.AsDouble();
  edtClient->SetText(item->Keys.GetElement(2).AsString());
  // Must follow the assignments above, since ContractText reads ClientID, ClientStatus and
  // FirmBuyerID.
  Dogovor = ContractText();
  // The client picked before is freed unless it is the one the invoice
  // was opened with (or none).
  if (Locks && previousID != 0 && !(previousID == OpeningClientID && previousStatus == OpeningClientStatus))
    Locks->Release(previousID, previousStatus);
}

void TfmPayableWizard::Fail(const std::string& Text) { MessageBox(Handle(), Text, "Ошибка", MB_ICONERROR); }

// Reports the problems it finds one after another instead of stopping at the first. A missing
// client is the exception and ends the check at once, except in bulk mode, where no client is
// needed.
bool TfmPayableWizard::Validate() {
  bool ok = true;
  if (ClientID == 0 && !BulkMode) {
    ShowNeedDataByField(Handle(), "Клиент");
    return false;
  }
  if (FCurrencyID == 0) {
    ShowNeedDataByField(Handle(), "Валюта");
    ok = false;
  }
  if (FAccountType == 0 && ToNumber(edtAmount->Text()) == 0) {
    Fail("Сумма предоплаты не может быть нулевой.\rЗадайте значение.");
    ok = false;
  }
  if (FAccountType == 2 && (!qrySelling->Active() || qrySelling->IsEmpty())) {
    Fail("Нет данных о предмете счета.\rЗадайте значения.");
    ok = false;
  }
  if (FAccountType == 1 || FAccountType == 3) {
    const TDateTime begin = ScrollDateTime1->BeginDate(), end = ScrollDateTime1->EndDate();
    // Equal dates pass, so a period may begin and end on the same day.
    if (end.Value < begin.Value) {
      Fail("Дата окончания периода должна быть больше даты начала.\rЗадайте корректные значения.");
      ok = false;
    }
    // The database checks need one particular client, so bulk mode skips them.
    if (!BulkMode) {
      if (Call("CHEKING_DATE", {Variant(begin), Variant(end), Variant(ClientID), Variant(ClientStatus),
                                Variant(FPayableID)})
              .AsInteger() != 0) {
        Fail("Указанный период пересекается с периодами других счетов, на которые не выставлены счет-фактуры.\r"
             "Задайте другой период.");
        ok = false;
      } else {
        // Asked only when the period overlaps no other invoice: -1 means there is no data for it,
        // 0 that its total is zero, and any other answer passes.
        const int hit = Call("HIT_TEST_TRN", {Variant(ClientID), Variant(ClientStatus), Variant(begin), Variant(end),
                                              Variant(FPayableID)})
                            .AsInteger();
        if (hit == -1) {
          Fail("Нет данных за указанный период.\rЗадайте другой период.");
          ok = false;
        } else if (hit == 0) {
          Fail("Суммарное обслуживание равно нулю.\rЗадайте другой период.");
          ok = false;
        }
      }
    }
  }
  return ok;
}

int TfmPayableWizard::NumberToWrite() const {
  // Text that is not a whole number counts as 0. With 57 proposed for a new invoice, leaving 57
  // returns 0 and typing 60 returns 60; when editing, 57 is returned as it stands.
  const int typed = StrToIntDef(Trim(edtNumber->Text()), 0);
  // The proposed number of a new invoice is taken when the invoice is
  // written: the next free one then.
  if (!IsEditing && typed == FProposedNumber) return 0;
  return typed;
}

// Updates the invoice under FPayableID and then builds its lines by account type. Returns false,
// before anything is written, if the number is already in use; database errors leave as exceptions
// for FormCloseQuery to handle.
bool TfmPayableWizard::WriteInvoice() {
  const std::string Schema = Shema;
  // These helpers read one setting each, falling back to an empty string or to false when it has
  // no value.
  auto text = [&Schema](const char* Key) {
    Variant v;
    GetSetting(Schema, "fmService", Key, v, {}, skString, Variant(std::string()));
    return v.AsString();
  };
  auto flag = [&Schema](const char* Key) {
    Variant v;
    GetSetting(Schema, "fmService", Key, v, {}, skBoolean, Variant(false));
    return v.AsBoolean();
  };
  const bool usePrefix = flag("RepUsePrefix"), useSuffix = flag("RepUseSuffix");
  if (FAccountType == 3) rgUseContract->SetItemIndex(1);
  const TDateTime day(std::floor(dtpDate->DateTime().Value));
  const int number = NumberToWrite();
  // A number of 0 means the database is to assign one, so there is nothing to compare and Null is
  // passed below.
  if (number > 0 && Call("PAYABLE_NUMBER_USED", {Variant(FPayableID), Variant(day), Variant(number)}).AsInteger() == 1) {
    Fail("Счет с номером " + IntToStr(number) + " уже есть.\rЗадайте другой номер.");
    return false;
  }
  Call("PAYABLE_UPDATING",
       {Variant(FPayableID), Variant(ClientID), Variant(ClientStatus), Variant(memCommentary->Text()),
        Variant(FCurrencyID), Variant(rgUseContract->ItemIndex()), Variant(day),
        number > 0 ? Variant(number) : Variant::Null(), Variant(static_cast<int>(FAccountType)), Variant(ContractText()),
        Variant(usePrefix ? text("RepPrefix") : std::string()), Variant(useSuffix ? text("RepSuffix") : std::string()),
        Variant(usePrefix ? text("PrefDivider") : std::string()),
        Variant(useSuffix ? text("SuffDivider") : std::string())});
  switch (FAccountType) {
    case 0:
      // Old lines are removed first, because the next call builds them anew from the sum;
      // otherwise a second save would add to them.
      Call("SELLING_ALL_DELETING", {Variant(FPayableID)});
      Call("AMOUNT_SELLING_WIZARD", {Variant(FPayableID), Variant(ToNumber(edtAmount->Text())), Variant(FAmountServiceID)});
      break;
    case 1:
    case 3:
      // Types 1 and 3 share this path: the lines are rebuilt from the chosen period, so the
      // earlier ones go first.
      Call("SELLING_ALL_DELETING", {Variant(FPayableID)});
      Call("SELLING_FOR_PERIOD_WIZARD",
           {Variant(FPayableID), Variant(ScrollDateTime1->BeginDate()), Variant(ScrollDateTime1->EndDate())});
      break;
    default:
      // Type 2 keeps the lines entered in the grid, so nothing is deleted here.
      Call("SELLING_WIZARD", {Variant(FPayableID)});
  }
  return true;
}

void TfmPayableWizard::FormCloseQuery(TObject*, bool& CanClose) {
  if (ModalResult != mrOk) return;
  // For an invoice being edited, the answer -1 lets the dialog close with OK, with no checks and
  // no writing.
  if (IsEditing && Call("PAYABLE_INCLUDE", {Variant(FPayableID)}).AsInteger() == -1) return;
  if (!Validate()) {
    CanClose = false;
    return;
  }
  // Bulk mode ends after the checks; no invoice is written here, and the form's values are left
  // for the caller.
  if (BulkMode) return;
  // A write the database refuses keeps the dialog open; the caller's
  // rollback undoes what was written.
  try {
    // On false, WriteInvoice has already shown its message, so keeping the dialog open is all that
    // remains to do.
    if (!WriteInvoice()) CanClose = false;
  } catch (const Exception& e) {
    Application->HandleException(e);
    CanClose = false;
  }
}
