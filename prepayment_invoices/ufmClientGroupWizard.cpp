/*
 * Creates or edits one group of clients in a dialog: its name, how often invoices are issued and
 * over what period, and a description. The constructor builds the controls and loads an existing
 * group; each change of frequency or period rewrites the explanatory text. Saving happens in the
 * close query, so a failure can keep the dialog open. FGroupID carries both mode and result: 0
 * means a new group, and the server's identifier replaces it once created. The two functions at
 * the end run the dialog and free it.
 */
#include "ufmClientGroupWizard.h"

#include "SysUtils.h"
#include "uComFunctions.h"
#include "uNumberWords.h"
#include "uOraFunctions.h"

namespace {

const char* const InfoHeading = "Выставление счетов необходимо производить";

Variant EditText(const TCustomEdit* Edit) { return Variant(Edit->Text()); }

}  // namespace

TfmClientGroupWizard::TfmClientGroupWizard(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           int AGroupID)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0), FGroupID(AGroupID) {
  SetName("fmClientGroupWizard");
  lblName = Designed<TLabel>(this, "lblName", this);
  lblName->SetCaption("Название группы");
  edtName = Designed<TEdit>(this, "edtName", this);
  edtName->MaxLength = 512;
  gbFrequency = Designed<TGroupBox>(this, "gbFrequency", this);
  gbFrequency->SetCaption("Частота выставления счетов клиенту");
  lblFrequency = Designed<TLabel>(this, "lblFrequency", gbFrequency);
  lblFrequency->SetCaption("Сколько раз");
  // The member is assigned before the handler is attached, and the starting value is set before it
  // too, so that value does not call UpdateInfo. Four characters are enough for the maximum of
  // 1000.
  auto spin = [this](TSpinEdit*& Edit, const char* Name, TWinControl* Parent) {
    Edit = Designed<TSpinEdit>(this, Name, Parent);
    Edit->MinValue = 1;
    Edit->MaxValue = 1000;
    Edit->MaxLength = 4;
    Edit->SetValue(1);
    Edit->OnChange = [this](TObject*) { UpdateInfo(); };
  };
  spin(seFrequency, "seFrequency", gbFrequency);
  gbPeriod = Designed<TGroupBox>(this, "gbPeriod", this);
  gbPeriod->SetCaption("Период");
  cbDuration = Designed<TComboBox>(this, "cbDuration", gbPeriod);
  cbDuration->Style = csDropDownList;
  // The order is part of the stored data: the item's index is saved as DURATION, 0 for a day up to
  // 3 for a year.
  for (const char* unit : {"День", "Неделя", "Месяц", "Год"}) cbDuration->AddItem(unit);
  cbDuration->SetItemIndex(1);
  cbDuration->OnChange = [this](TObject*) { UpdateInfo(); };
  spin(seQuantity, "seQuantity", gbPeriod);
  // Derived text for the user only; it is not among the values saved.
  memInfo = Designed<TMemo>(this, "memInfo", this);
  memInfo->ReadOnly = true;
  memInfo->MaxLength = 255;
  lblDescription = Designed<TLabel>(this, "lblDescription", this);
  lblDescription->SetCaption("Дополнительная информация");
  memDescription = Designed<TMemo>(this, "memDescription", this);
  memDescription->MaxLength = 4000;
  opPayable = Designed<TOraPackage>(this, "opPayable");
  opPayable->SetPackageName("OWNER.PCK_DRZK_PBL_MAIN");
  SetCaption(FGroupID == 0 ? "Создание группы клиентов" : "Редактирование группы клиентов");
  if (FGroupID != 0) {
    auto* q = Designed<TOraQuery>(this, "qryGroup");
    TOraQuery& query = *q;
    query.SetSQLText(
        "SELECT CLIENT_GROUP_NAME, FREQUENCY, DURATION, QUANTITY_DURATION, DESCRIPTION\n"
        "FROM &SHEMA.V_DRZK_PBL_CLIENT_GROUP WHERE CLIENT_GROUP_ID = :p_client_group_id");
    // Session and schema are set through the form, so the query must already be its component, and
    // both are needed before Open.
    fSetSession(this, Session);
    fSetShema(this, Shema);
    query.ParamByName("p_client_group_id")->SetAsInteger(FGroupID);
    query.Open();
    // Raised from the constructor, so the dialog is not shown for a missing group.
    if (query.IsEmpty()) throw Exception("Группа клиентов " + IntToStr(FGroupID) + " не найдена");
    edtName->SetText(query.FieldByName("CLIENT_GROUP_NAME")->AsString());
    seFrequency->SetValue(query.FieldByName("FREQUENCY")->AsInteger());
    cbDuration->SetItemIndex(query.FieldByName("DURATION")->AsInteger());
    seQuantity->SetValue(query.FieldByName("QUANTITY_DURATION")->AsInteger());
    memDescription->SetText(query.FieldByName("DESCRIPTION")->AsString());
  }
  UpdateInfo();
}

void TfmClientGroupWizard::UpdateInfo() {
  if (!memInfo || !seQuantity || !cbDuration) return;  // still being built
  // No selection (-1) counts as 1, the week. The close query uses the same rule, so the text shown
  // and the value saved agree.
  const int unit = cbDuration->ItemIndex() < 0 ? 1 : cbDuration->ItemIndex();
  memInfo->SetText(std::string(InfoHeading) + "\r" + FrequencyText(seFrequency->Value(), unit, seQuantity->Value()) +
                   "\r\r");
}

void TfmClientGroupWizard::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  UpdateInfo();
}

void TfmClientGroupWizard::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  // Cancelling closes without checks or saving, and a refusal by the base form stands.
  if (!CanClose || ModalResult != mrOk) return;
  // A name of blanks alone is refused too.
  if (Trim(edtName->Text()).empty()) {
    ShowNeedDataByField(Handle(), lblName->Caption());
    CanClose = false;
    return;
  }
  const int unit = cbDuration->ItemIndex() < 0 ? 1 : cbDuration->ItemIndex();
  // Both procedures take the values in this order; updating puts the identifier in front.
  const std::vector<Variant> values = {EditText(edtName), Variant(seFrequency->Value()), Variant(unit),
                                       Variant(seQuantity->Value()), EditText(memDescription)};
  try {
    if (FGroupID == 0) {
      // If this raises, FGroupID stays 0 and the next attempt creates again.
      FGroupID = opPayable->ExecProc("CLIENT_GROUP_CREATION", values).AsInteger();
    } else {
      std::vector<Variant> all = {Variant(FGroupID)};
      all.insert(all.end(), values.begin(), values.end());
      opPayable->ExecProc("CLIENT_GROUP_UPDATING", all);
    }
  } catch (const Exception& e) {
    // The error is shown here and the form stays open, keeping what was typed.
    Application->HandleException(e);
    CanClose = false;
  }
}

int CreateClientGroup(TOraSession* Session, const std::string& Schema) {
  auto* editor = CreateComponent<TfmClientGroupWizard>(nullptr, Session, Schema, 0);
  // Frees the form even if ShowModal raises. The result is worked out before the destructor runs,
  // so GroupID is still readable.
  struct TFree {
    TfmClientGroupWizard* Form;
    ~TFree() { Form->Free(); }
  } holder{editor};
  return editor->ShowModal() == mrOk ? editor->GroupID() : 0;
}

// Expects an existing group: with 0 the dialog would create one and its identifier would not be
// returned.
bool EditClientGroup(TOraSession* Session, const std::string& Schema, int GroupID) {
  auto* editor = CreateComponent<TfmClientGroupWizard>(nullptr, Session, Schema, GroupID);
  struct TFree {
    TfmClientGroupWizard* Form;
    ~TFree() { Form->Free(); }
  } holder{editor};
  return editor->ShowModal() == mrOk;
}
