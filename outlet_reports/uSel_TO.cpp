/*
 * Shows the modal dialog for an outlet group and hands the entered values back to the caller once
 * OK has closed it. NewTOGroup and ChangeTOGroup create the form and set Mode and the starting
 * values before ShowModal, because FormShow and FormCloseQuery read them; TakeValues then copies
 * the result while the form still exists. The chosen firm lives in FirmID and FirmName, and the
 * edit panel merely displays the name.
 */
#include "uSel_TO.h"

#include <memory>

#include "LangPack.h"
#include "OutletPickers.h"
#include "SysUtils.h"
#include "uComFunctions.h"

namespace {

// Frees the form on each way out of the calling function, an exception from ShowModal included.
// Copying is deleted because two holders of one form would free it twice.
struct TDialogHolder {
  explicit TDialogHolder(TSelTO* Form) : Form(Form) {}
  ~TDialogHolder() { Form->Free(); }
  TDialogHolder(const TDialogHolder&) = delete;
  TDialogHolder& operator=(const TDialogHolder&) = delete;
  TSelTO* operator->() const { return Form; }
  TSelTO* Form;
};

void TakeValues(TSelTO* Dialog, TPosGroupValues& Values, bool Trimmed) {
  Values.Name = Trimmed ? Trim(Dialog->edName->Text()) : Dialog->edName->Text();
  Values.Description = Dialog->Memo1->Text();
  Values.UseInExpInvoice = Dialog->chkUseInExpInvoice->Checked() ? 1 : 0;
  // Both 0 (no firm chosen) and -1 (firm cleared) end as a Null id with an empty name, so a name
  // left over in the dialog does not reach the caller.
  if (Dialog->FirmID > 0) {
    Values.FirmName = Dialog->FirmName;
    Values.FirmID = Variant(Dialog->FirmID);
  } else {
    Values.FirmName.clear();
    Values.FirmID = Variant::Null();
  }
}

}  // namespace

TSelTO::TSelTO(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("SelTO");
  SetCaption("Группы ТО");
  lblName = new TLabel(this);
  lblName->SetName("lblName");
  lblName->SetParent(this);
  lblName->SetCaption(TranslateAplText(rstrTitle));
  edName = new TEdit(this);
  edName->SetName("edName");
  edName->SetParent(this);
  edName->MaxLength = 40;
  lblName->FocusControl = edName;
  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(this);
  Label1->SetCaption("Описание");
  Memo1 = new TMemo(this);
  Memo1->SetName("Memo1");
  Memo1->SetParent(this);
  Memo1->MaxLength = 100;
  EditPanel1 = new TEditPanel(this);
  EditPanel1->SetName("EditPanel1");
  EditPanel1->SetParent(this);
  EditPanel1->SetCaption("Выбор фирмы:");
  EditPanel1->OnClick = [this](TObject* Sender) { EditPanel1Click(Sender); };
  EditPanel1->OnDeleteClick = [this](TObject* Sender, bool& Handled) { EditPanel1DeleteClick(Sender, Handled); };
  chkUseInExpInvoice = new TCheckBox(this);
  chkUseInExpInvoice->SetName("chkUseInExpInvoice");
  chkUseInExpInvoice->SetParent(this);
  chkUseInExpInvoice->SetCaption("Группа участвует в разбиении с/ф");
  PosPackage = new TOraPackage(this);
  PosPackage->SetName("PosPackage");
  PosPackage->SetPackageName("OWNER.POSGROUPPACK");
}

void TSelTO::LoadCaptions() {
  TDlgBaseForm::LoadCaptions();
  // The name and the description are the operator's data and must not be replaced by translated
  // texts.
  ExcludeFromTranslation(edName);
  ExcludeFromTranslation(Memo1);
}

void TSelTO::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  if (FirmID > 0) EditPanel1->Edit->SetText(FirmName);
}

void TSelTO::EditPanel1Click(TObject*) {
  TDBItemList list;
  // The list works in both directions: it carries the current firm into the picker and brings the
  // choice back. A cancelled or empty choice returns before FirmID and FirmName are touched.
  if (FirmID > 0) list.Add(TDBItem::CreateWithName(VarArrayOf({FirmID, FirmName}), FirmName));
  if (!PickerLib::GetFirmFull(Session, Shema, list) || list.GetCount() == 0) return;
  FirmID = list.GetItem(0)->GetID();
  FirmName = list.GetItem(0)->Name;
  EditPanel1->Edit->SetText(FirmName);
}

// Clearing the id is enough, although FirmName keeps its text: the other methods test FirmID > 0
// before they use the name.
void TSelTO::EditPanel1DeleteClick(TObject*, bool&) { FirmID = -1; }

// Each failed check says why and keeps the dialog open; a failed check
// does not skip the later ones.
void TSelTO::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  // A dialog left without OK closes with no checks and no server calls.
  if (!CanClose || ModalResult != mrOk) return;
  const std::string name = Trim(edName->Text());
  auto refuse = [this, &CanClose](const std::string& Text) {
    ShowMessageKind(Text, mkConfirmation);
    CanClose = false;
  };
  if (name.empty()) refuse(Format(TranslateAplText(rstr_fmt_MustFillFieldName), {lblName->Caption()}));
  // POSGROUP_EXIST receives just the name, so a changed group that keeps its own name must not be
  // asked about. With OldName "North", entering "North" makes no call, while "South" does.
  if ((Mode == 1 || name != OldName) && PosPackage->ExecProc("POSGROUP_EXIST", {Variant(name)}).AsInteger() == 1)
    refuse(TranslateAplText(rstr_msg_ThisNameAllreadyExists));
  // A new group has no id to ask about yet. The answer is a text: blank allows the flag, anything
  // else is shown below the refusal.
  if (Mode == 2 && chkUseInExpInvoice->Checked()) {
    const std::string used = VarToStr(PosPackage->ExecProc("GROUP_HAS_USED_IN_EXP_POS", {Variant(GroupID)}));
    if (!Trim(used).empty()) refuse(TranslateAplText(rstrPosUsedInExpInvInOtherGroup) + "\r\n" + used);
  }
}

bool NewTOGroup(TOraSession* Session, const std::string& Schema, TPosGroupValues& Values) {
  TDialogHolder dialog(CreateComponent<TSelTO>(Application, Session, Schema));
  dialog->SetCaption(TranslateAplText(rstrNewPOSGroup));
  dialog->Mode = 1;
  if (dialog->ShowModal() != mrOk) return false;
  TakeValues(dialog.Form, Values, true);
  return true;
}

bool ChangeTOGroup(TOraSession* Session, const std::string& Schema, int GroupID, TPosGroupValues& Values) {
  TDialogHolder dialog(CreateComponent<TSelTO>(Application, Session, Schema));
  dialog->SetCaption(TranslateAplText(rstrChangePosGroup));
  dialog->Mode = 2;
  dialog->OldName = Values.Name;
  dialog->GroupID = GroupID;
  dialog->edName->SetText(Values.Name);
  dialog->Memo1->SetText(Values.Description);
  dialog->chkUseInExpInvoice->SetChecked(Values.UseInExpInvoice == 1);
  // With a Null id the dialog keeps FirmID at 0, which means no firm.
  if (!Values.FirmID.IsEmptyOrNull()) {
    dialog->FirmID = Values.FirmID.AsDouble();
    dialog->FirmName = Values.FirmName;
  }
  if (dialog->ShowModal() != mrOk) return false;
  TakeValues(dialog.Form, Values, false);
  return true;
}
