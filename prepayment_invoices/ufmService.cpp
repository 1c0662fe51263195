/*
 * Lets the operator pick a service or currency for an invoice, or maintain the service list
 * together with the invoice settings. ChooseService and RunServiceSettings each create a
 * TfmService, set its flags, fill the query through OpenList and only then show it, since FormShow
 * derives the button states from the open query and those flags. Adding and editing go through a
 * TfmServiceWizard, which validates and writes while it closes, after which the list is reopened.
 * The chosen row is read from the query's current position, so the query stays open until the
 * holder frees the dialog.
 */
#include "ufmService.h"

#include "Dialogs.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "Windows.h"
#include "uComFormGFG.h"
#include "uComFunctions.h"
#include "uOraFunctions.h"

namespace {

const char* const LocalBooleans[] = {"OtherTypeBill", "RepUsePrefix", "RepUseSuffix", "PriceWithVAT",
                                     "CostWithDiscount"};

// Accepts a comma or a point as the decimal mark whatever the regional settings: "12,5" becomes
// "12.5" and is parsed with the point forced. Blank text counts as 0, so VAT and price may be left
// empty; other text that is no number makes StrToFloat raise, which FormCloseQuery turns into an
// error box.
double Number(const std::string& Text) {
  const std::string t = Trim(StringReplace(Text, ",", "."));
  if (t.empty()) return 0;
  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = '.';
  return StrToFloat(t, fs);
}

}  // namespace

// --- One service ---------------------------------------------------------------------------

TfmServiceWizard::TfmServiceWizard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmServiceWizard");
  auto edit = [this](TEdit*& Edit, const char* Name, int Max) {
    Edit = Designed<TEdit>(this, Name, this);
    Edit->MaxLength = Max;
  };
  edit(edtTitle, "edtTitle", 60);
  edit(edtUnit, "edtUnit", 11);
  edit(edtName, "edtName", 60);
  edit(edtVat, "edtVat", 5);
  edit(edtPrice, "edtPrice", 14);
  chkVatOff = Designed<TCheckBox>(this, "chkVatOff", this);
  chkVatOff->SetCaption("Без НДС");
  // Ticking the box overwrites the rate with 0 and locks the field. Unticking only unlocks it: the
  // former rate is not brought back.
  chkVatOff->OnClick = [this](TObject*) {
    if (chkVatOff->Checked()) edtVat->SetText("0");
    edtVat->SetEnabled(!chkVatOff->Checked());
  };
  qryAll = Designed<TOraQuery>(this, "qryAll");
  // No WHERE here, unlike the list's query, so the title test also meets services the list leaves
  // out.
  qryAll->SetSQLText("SELECT service_id, service_name, service_unit, vat, service_title FROM &SHEMA.V_DRZK_PBL_SERVICE");
  opPayable = Designed<TOraPackage>(this, "opPayable");
  opPayable->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");
  OkBtn->SetCaption("Применить");
  CancelBtn->SetCaption("Отменить");
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TfmServiceWizard::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  // The session and the schema have to be set before Open, because the SQL names its view through
  // &SHEMA. Closing first makes each showing read the rows afresh.
  fSetSession(this, Session);
  fSetShema(this, Shema);
  qryAll->Close();
  qryAll->Open();
}

// Checks and writes only when closing with OK; Cancel passes straight through. The write sits here
// and not after ShowModal so that a refused one can veto the closing and leave the typed values on
// screen. The database is reached only after the required texts, the unique title, the number
// format and the price have passed.
void TfmServiceWizard::FormCloseQuery(TObject*, bool& CanClose) {
  if (ModalResult != mrOk) return;
  for (auto [edit, label] : {std::pair{edtTitle, "Название"}, std::pair{edtUnit, "Единица измерения"},
                             std::pair{edtName, "Бухгалтерское название"}})
    if (Trim(edit->Text()).empty()) {
      ShowNeedDataByField(Handle(), label);
      CanClose = false;
      return;
    }
  // The comparison is exact, so titles that differ in case or blanks count as different. The row
  // with this ServiceID is passed over, otherwise an edited service could not keep its own title.
  for (qryAll->First(); !qryAll->Eof(); qryAll->Next())
    if (qryAll->FieldByName("service_title")->AsString() == edtTitle->Text() &&
        qryAll->FieldByName("service_id")->AsInteger() != ServiceID) {
      MessageBox(Handle(), "Услуга с таким названием уже есть!", "Ошибка", MB_ICONERROR);
      CanClose = false;
      return;
    }
  double vat = 0, price = 0;
  try {
    vat = Number(edtVat->Text());
    price = Number(edtPrice->Text());
  } catch (const Exception& e) {
    MessageBox(Handle(), e.Message(), "Ошибка", MB_ICONERROR);
    CanClose = false;
    return;
  }
  if (price < 0) {
    MessageBox(Handle(), "Цена не может быть меньше 0!", "Ошибка", MB_ICONERROR);
    CanClose = false;
    return;
  }
  // A write the database refuses keeps the dialog open.
  try {
    // The package takes its arguments by position: name, unit, VAT, title, price, VAT-off flag.
    // SERVICE_UPDATING gets the same list with the ID put in front.
    const std::vector<Variant> values = {Variant(edtName->Text()), Variant(edtUnit->Text()),    Variant(vat),
                                         Variant(edtTitle->Text()), Variant(price),
                                         Variant(chkVatOff->Checked() ? 1 : 0)};
    if (Insert) {
      // 0 from the package means no service was made, and the dialog stays open. A real ID is kept
      // in ServiceID, where the list's edit helper finds it to place the cursor on the new row.
      const int id = opPayable->ExecProc("SERVICE_CREATION", values).AsInteger();
      if (id == 0) {
        CanClose = false;
        return;
      }
      ServiceID = id;
    } else {
      std::vector<Variant> update = {Variant(ServiceID)};
      update.insert(update.end(), values.begin(), values.end());
      opPayable->ExecProc("SERVICE_UPDATING", update);
    }
  } catch (const Exception& e) {
    Application->HandleException(e);
    CanClose = false;
  }
}

// --- The list --------------------------------------------------------------------------------

TfmService::TfmService(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, true, 0) {
  SetName("fmService");
  qryService = Designed<TOraQuery>(this, "qryService");
  // The CROSS JOIN brings the default service's ID to each row; without a PBL_DEFAULT_SERVICE row
  // in SETTING the list comes back empty. The default is listed even when its activation flags are
  // off. P_IS_CURR = 1 skips the invoice test; otherwise a service already sold on P_PAYABLE_ID is
  // hidden unless it is P_SERVICE_OLD, and P_SERVICE_NEW is hidden in any case. A NULL invoice
  // matches no selling row, so NOT EXISTS then holds for each service.
  qryService->SetSQLText(
      "SELECT s.service_id, s.service_name, s.service_unit, s.vat, s.service_title,\n"
      "       CASE WHEN s.service_id = d.id THEN 1 END AS is_default_service, s.price_default, s.vat_off\n"
      "FROM &SHEMA.V_DRZK_PBL_SERVICE s\n"
      "CROSS JOIN (SELECT CAST(VALUE AS INTEGER) AS id FROM &SHEMA.SETTING WHERE NAME = 'PBL_DEFAULT_SERVICE') d\n"
      "WHERE s.service_id < :p_service_id\n"
      "  AND ((s.activate_for_invoice = 1 AND s.activate_for_report = 1) OR s.service_id = d.id)\n"
      "  AND (COALESCE(:P_IS_CURR, 0) = 1\n"
      "       OR ((NOT EXISTS (SELECT 1 FROM &SHEMA.V_DRZK_PBL_SELLING l\n"
      "                        WHERE l.service_id = s.service_id AND l.payable_id = :P_PAYABLE_ID)\n"
      "            OR s.service_id = :P_SERVICE_OLD)\n"
      "           AND s.service_id <> :P_SERVICE_NEW))\n"
      "ORDER BY s.service_id");
  dsService = Designed<TDataSource>(this, "dsService");
  dsService->SetDataSet(qryService);
  gbService = Designed<TVexaGroupBox>(this, "gbService", this);
  grdService = Designed<TDBGrid>(this, "grdService", gbService);
  grdService->SetDataSource(dsService);
  grdService->ReadOnly = true;
  opPayable = Designed<TOraPackage>(this, "opPayable");
  opPayable->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");
  // Actions start hidden, so the chooser shows none of them; FormShow reveals them in settings
  // mode.
  auto action = [this](TAction*& Action, const char* Name, const char* Caption, std::function<void()> Do) {
    Action = Designed<TAction>(this, Name);
    Action->SetCaption(Caption);
    Action->SetVisible(false);
    Action->OnExecute = [Do](TObject*) { Do(); };
  };
  // Shared by adding and editing. It captures only the form pointer, so the copies held by the two
  // actions stay valid after the constructor returns.
  auto edit = [this](bool Insert) {
    auto* editor = CreateComponent<TfmServiceWizard>(this, Session, Shema);
    struct TFree {
      TfmServiceWizard* Form;
      ~TFree() { Form->Free(); }
    } holder{editor};
    editor->Insert = Insert;
    if (Insert) {
      editor->SetCaption("Добавление услуги");
    } else {
      editor->SetCaption(TranslateAplText(rstr_EditingOfService));
      editor->ServiceID = qryService->FieldByName("service_id")->AsInteger();
      editor->edtName->SetText(qryService->FieldByName("service_name")->AsString());
      editor->edtUnit->SetText(qryService->FieldByName("service_unit")->AsString());
      editor->edtVat->SetText(qryService->FieldByName("vat")->AsString());
      editor->edtTitle->SetText(qryService->FieldByName("service_title")->AsString());
      editor->edtPrice->SetText(FormatFloat("0.00", qryService->FieldByName("price_default")->AsFloat()));
      if (qryService->FieldByName("vat_off")->AsInteger() == 1) editor->chkVatOff->SetChecked(true);
    }
    if (editor->ShowModal() != mrOk) return;
    // Reopening brings the changed row into the grid but loses the position, so the cursor is set
    // again by the ID, which for a new service the wizard has just filled in.
    qryService->Close();
    qryService->Open();
    qryService->Locate("service_id", Variant(editor->ServiceID));
  };
  action(actInsert, "actInsert", "Добавить", [edit] { edit(true); });
  action(actUpdate, "actUpdate", "Редактировать", [edit] { edit(false); });
  action(actDelete, "actDelete", "Удалить", [this] {
    const int id = qryService->FieldByName("service_id")->AsInteger();
    const std::string title = qryService->FieldByName("service_title")->AsString();
    // The server is asked first whether the service is in use; an answer of 1 ends the action
    // before the operator is asked anything. After the question the list is reopened on Yes and No
    // alike.
    if (opPayable->ExecProc("SERVICE_BEFORE_DELETING", {Variant(id)}).AsInteger() == 1) {
      MessageBox(Handle(), "Услуга \"" + title + "\" используется. Удаление не возможно!", "Удаление", MB_ICONERROR);
      return;
    }
    if (MessageBox(Handle(), Format(TranslateAplText(rstr_frmDelete), {title}), "Удаление",
                   MB_YESNO | MB_ICONQUESTION) == IDYES)
      opPayable->ExecProc("SERVICE_DELETING", {Variant(id)});
    qryService->Close();
    qryService->Open();
  });
  action(actDefault, "actDefault", "Назначить услугой по умолчанию", [this] {
    const int id = qryService->FieldByName("service_id")->AsInteger();
    opPayable->ExecProc("DEFAULT_SERVICE_EXCHANGE", {Variant(id)});
    qryService->Close();
    qryService->Open();
    qryService->Locate("service_id", Variant(id));
  });
  pnlSettings = Designed<TPanel>(this, "pnlSettings", this);
  pnlSettings->SetVisible(false);
  auto check = [this](TCheckBox*& Box, const char* Name, const char* Caption) {
    Box = Designed<TCheckBox>(this, Name, pnlSettings);
    Box->SetCaption(Caption);
  };
  auto text = [this](TEdit*& Edit, const char* Name, int Max) {
    Edit = Designed<TEdit>(this, Name, pnlSettings);
    Edit->MaxLength = Max;
  };
  check(chkOtherTypeBill, "chkOtherTypeBill", "Другой вид счетов");
  check(chkUsePrefix, "chkUsePrefix", "Использовать префикс:");
  text(edtPrefix, "edtPrefix", 8);
  text(edtPrefDivider, "edtPrefDivider", 1);
  check(chkUseSuffix, "chkUseSuffix", "Использовать суффикс:");
  text(edtSuffix, "edtSuffix", 8);
  text(edtSuffDivider, "edtSuffDivider", 1);
  // The item order is a contract: index 0, 1 or 2 is the policy number exchanged with
  // GET_EDIT_PAYBLE and DEFAULT_EDIT_PAYBLE, so the items must not be reordered.
  rgEditPayble = Designed<TRadioGroup>(this, "rgEditPayble", pnlSettings);
  rgEditPayble->SetCaption("Действия со счетами \"За период\" и \"По договору\" при создании СФ:");
  for (const char* item : {"пересоздавать", "не пересоздавать ", "спрашивать"}) rgEditPayble->Items().Add(item);
  check(chkShowExpiredDate, "chkShowExpiredDate", "Выводить срок действия цены для счета \"На предмет\":");
  text(edtExpiredDateCount, "edtExpiredDateCount", 3);
  check(chkPriceWithVAT, "chkPriceWithVAT", "Цена с НДС");
  check(chkCostWithDiscount, "chkCostWithDiscount", "Выводить стоимость со скидкой");
  chkUsePrefix->OnClick = [this](TObject*) {
    edtPrefix->SetEnabled(chkUsePrefix->Checked());
    edtPrefDivider->SetEnabled(chkUsePrefix->Checked());
  };
  chkUseSuffix->OnClick = [this](TObject*) {
    edtSuffix->SetEnabled(chkUseSuffix->Checked());
    edtSuffDivider->SetEnabled(chkUseSuffix->Checked());
  };
  chkShowExpiredDate->OnClick = [this](TObject*) { edtExpiredDateCount->SetEnabled(chkShowExpiredDate->Checked()); };
  OkBtn->SetCaption("Применить");
  CancelBtn->SetCaption("Отменить");
}

// Must run before the dialog is shown. A false IsCurrency goes in as NULL, which the SQL's
// COALESCE reads as 0.
void TfmService::OpenList(int MaxID, bool IsCurrency, const Variant& PayableID, int ServiceOld, int ServiceNew) {
  fSetSession(this, Session);
  fSetShema(this, Shema);
  qryService->Close();
  qryService->ParamByName("p_service_id")->SetAsInteger(MaxID);
  qryService->ParamByName("P_IS_CURR")->SetValue(IsCurrency ? Variant(1) : Variant::Null());
  qryService->ParamByName("P_PAYABLE_ID")->SetValue(PayableID);
  qryService->ParamByName("P_SERVICE_OLD")->SetAsInteger(ServiceOld);
  qryService->ParamByName("P_SERVICE_NEW")->SetAsInteger(ServiceNew);
  qryService->Open();
}

// Reads the settings that StoreSettings writes; the keys of the two have to stay equal, or a value
// is stored and never shown again.
void TfmService::ReadLocal() {
  auto flag = [this](const char* Key) {
    Variant v;
    GetSetting(Shema, "fmService", Key, v, {}, skBoolean, Variant(false));
    return v.AsBoolean();
  };
  auto str = [this](const char* Key) {
    Variant v;
    GetSetting(Shema, "fmService", Key, v, {}, skString, Variant(std::string()));
    return v.AsString();
  };
  chkOtherTypeBill->SetChecked(flag("OtherTypeBill"));
  chkUsePrefix->SetChecked(flag("RepUsePrefix"));
  chkUseSuffix->SetChecked(flag("RepUseSuffix"));
  chkPriceWithVAT->SetChecked(flag("PriceWithVAT"));
  chkCostWithDiscount->SetChecked(flag("CostWithDiscount"));
  edtPrefix->SetText(str("RepPrefix"));
  edtPrefDivider->SetText(str("PrefDivider"));
  edtSuffix->SetText(str("RepSuffix"));
  edtSuffDivider->SetText(str("SuffDivider"));
  // Set outright rather than left to the OnClick handlers, so the fields match their boxes even
  // where ReadLocal did not change a box's state.
  edtPrefix->SetEnabled(chkUsePrefix->Checked());
  edtPrefDivider->SetEnabled(chkUsePrefix->Checked());
  edtSuffix->SetEnabled(chkUseSuffix->Checked());
  edtSuffDivider->SetEnabled(chkUseSuffix->Checked());
}

void TfmService::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  if (SettingsMode) {
    pnlSettings->SetVisible(true);
    for (TAction* a : {actInsert, actUpdate, actDelete, actDefault}) a->SetVisible(true);
    const int policy = opPayable->ExecProc("GET_EDIT_PAYBLE").AsInteger();
    // A policy outside 0 to 2 leaves no item chosen, and StoreSettings then writes no policy, so
    // the server's value survives an OK.
    rgEditPayble->SetItemIndex(policy >= 0 && policy <= 2 ? policy : -1);
    chkShowExpiredDate->SetChecked(opPayable->ExecProc("GET_SHOW_EXPIRED_DATE").AsInteger() != 0);
    edtExpiredDateCount->SetText(IntToStr(opPayable->ExecProc("GET_EXPIRED_DATE_COUNT").AsInteger()));
    edtExpiredDateCount->SetEnabled(chkShowExpiredDate->Checked());
    ReadLocal();
  }
  UpdateServiceActions();
}

void TfmService::UpdateServiceActions() {
  const bool rows = qryService->Active() && !qryService->IsEmpty();
  // Rows below 256 can be neither changed nor deleted, though they can be made the default. It is
  // the same bound that ChooseService passes to OpenList for currencies.
  const bool service = rows && qryService->FieldByName("service_id")->AsInteger() >= 256;
  actInsert->SetEnabled(CanEditServices);
  actUpdate->SetEnabled(CanEditServices && service);
  actDelete->SetEnabled(CanEditServices && service);
  // is_default_service is 1 or NULL, so NULL marks a row that is not yet the default.
  actDefault->SetEnabled(CanEditServices && rows && qryService->FieldByName("is_default_service")->IsNull());
  OkBtn->SetEnabled(rows);
}

void TfmService::StoreSettings() {
  auto put = [this](const char* Key, const Variant& Value) { SetSetting(Shema, "fmService", Key, {}, Value); };
  put("OtherTypeBill", Variant(chkOtherTypeBill->Checked()));
  put("RepUsePrefix", Variant(chkUsePrefix->Checked()));
  put("RepUseSuffix", Variant(chkUseSuffix->Checked()));
  put("PriceWithVAT", Variant(chkPriceWithVAT->Checked()));
  put("CostWithDiscount", Variant(chkCostWithDiscount->Checked()));
  put("RepPrefix", Variant(edtPrefix->Text()));
  put("PrefDivider", Variant(edtPrefDivider->Text()));
  put("RepSuffix", Variant(edtSuffix->Text()));
  put("SuffDivider", Variant(edtSuffDivider->Text()));
  if (rgEditPayble->ItemIndex() >= 0) opPayable->ExecProc("DEFAULT_EDIT_PAYBLE", {Variant(rgEditPayble->ItemIndex())});
  // Empty or unreadable text counts as 3 days, and the result is held within 1 to 712: "0" is
  // stored as 1 and "999" as 712.
  const int days = StrToIntDef(Trim(edtExpiredDateCount->Text()), 3);
  opPayable->ExecProc("DEFAULT_EXPIRED_DATE_COUNT", {Variant(std::max(1, std::min(712, days)))});
  opPayable->ExecProc("DEFAULT_SHOW_EXPIRED_DATE", {Variant(chkShowExpiredDate->Checked() ? 1 : 0)});
}

namespace {

struct TServiceHolder {
  TfmService* Form;
  ~TServiceHolder() {
    Form->qryService->Close();
    Form->Free();
  }
};

}  // namespace

// ServiceID is read and written: on entry the present choice, on success the new one. The three
// results change only after OK, so a caller keeps its values on Cancel or an empty list.
bool ChooseService(TOraSession* Session, const std::string& Schema, bool CanEditServices, TServiceChoice Choice,
                   int& ServiceID, std::string& Name, double& DefaultPrice, int PayableID, int InitialService) {
  auto* dialog = CreateComponent<TfmService>(Application, Session, Schema);
  TServiceHolder holder{dialog};
  dialog->CanEditServices = CanEditServices;
  // Currencies are listed as the IDs under 256, without the invoice test. A sale line passes its
  // invoice, its original service as the one to keep and the present one as the one to hide.
  if (Choice == scCurrency)
    dialog->OpenList(256, true);
  else if (Choice == scLineService)
    dialog->OpenList(2147483647, false, Variant(PayableID), InitialService, ServiceID);
  else
    dialog->OpenList(2147483647, false);
  if (dialog->qryService->IsEmpty()) {
    MessageBox(nullptr, Choice == scCurrency ? "Отсутствуют данные по валютам." : "Отсутствуют данные по услугам.",
               "Ошибка", MB_ICONERROR);
    return false;
  }
  dialog->SetCaption(Choice == scCurrency ? "Выбор валюты" : "Выбор услуги");
  dialog->qryService->Locate("service_id", Variant(ServiceID));
  dialog->grdService->OnDblClick = [dialog](TObject*) {
    if (dialog->OkBtn->Enabled()) dialog->OkBtn->Click();
  };
  if (dialog->ShowModal() != mrOk) return false;
  TOraQuery* q = dialog->qryService;
  ServiceID = q->FieldByName("service_id")->AsInteger();
  // Without a service_name the name is made of title and unit: "Мойка" and "шт" give "Мойка (шт)
  // ", with a blank at the end.
  const std::string name = q->FieldByName("service_name")->AsString();
  Name = !name.empty() ? name
                       : q->FieldByName("service_title")->AsString() + " (" + q->FieldByName("service_unit")->AsString() +
                             ") ";
  DefaultPrice = q->FieldByName("price_default")->IsNull() ? 0 : q->FieldByName("price_default")->AsFloat();
  return true;
}

bool RunServiceSettings(TOraSession* Session, const std::string& Schema, bool CanEditServices) {
  auto* dialog = CreateComponent<TfmService>(Application, Session, Schema);
  TServiceHolder holder{dialog};
  dialog->CanEditServices = CanEditServices;
  dialog->SettingsMode = true;
  dialog->OpenList(2147483647, false);
  if (dialog->qryService->IsEmpty()) {
    MessageBox(nullptr, "Отсутствуют данные по услугам.", "Ошибка", MB_ICONERROR);
    return false;
  }
  dialog->SetCaption("Настройки");
  if (dialog->ShowModal() != mrOk) return false;
  // The settings are written only after OK and committed together with whatever else the session
  // has pending. Cancel returns before both.
  dialog->StoreSettings();
  Session->Commit();
  return true;
}
