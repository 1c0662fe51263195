// The client group dialog and the two operations that open it.
#include "Group_Edit.h"

#include <memory>

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// The dialog for one operation: freed when the operation returns, also on errors.
struct TDialogHolder {
  // Takes over the form, which must not be null: the destructor calls Free on it without a check.
  explicit TDialogHolder(TFormGroupEdit* Form) : Form(Form) {}
  ~TDialogHolder() { Form->Free(); }
  // A copy would make two holders free the same form.
  TDialogHolder(const TDialogHolder&) = delete;
  TDialogHolder& operator=(const TDialogHolder&) = delete;
  TFormGroupEdit* operator->() const { return Form; }
  TFormGroupEdit* Form;
};

// Builds the dialog and sets its translated caption. The caller has to free the form; both
// operations do so by handing it straight to a TDialogHolder.
TFormGroupEdit* NewDialog(TOraSession* Session, const std::string& Schema, const std::string& Caption) {
  auto* form = CreateComponent<TFormGroupEdit>(Application, Session, Schema);
  form->SetCaption(TranslateAplText(Caption));
  return form;
}

}  // namespace

// Every control and database component is created with the dialog as its owner. The package serves
// the name check; the two procedures get their parameters from the operations below.
TFormGroupEdit::TFormGroupEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("FormGroupEdit");
  GroupBox1 = new TGroupBox(this);
  GroupBox1->SetName("GroupBox1");
  GroupBox1->SetParent(this);
  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(GroupBox1);
  Label1->SetCaption("Название");
  EditNAME = new TEdit(this);
  EditNAME->SetName("EditNAME");
  EditNAME->SetParent(GroupBox1);
  EditNAME->MaxLength = 40;
  Label1->FocusControl = EditNAME;
  RadioGroupWHO = new TRadioGroup(this);
  RadioGroupWHO->SetName("RadioGroupWHO");
  RadioGroupWHO->SetParent(this);
  RadioGroupWHO->Columns = 2;
  RadioGroupWHO->Items().Add("Фирмы");
  RadioGroupWHO->Items().Add("Частные лица");
  // Firms are preselected; AddClientGroup turns this index 0 into PWHO 1.
  RadioGroupWHO->SetItemIndex(0);

  opCLIENT_GROUP_PACK = new TOraPackage(this);
  opCLIENT_GROUP_PACK->SetName("opCLIENT_GROUP_PACK");
  opCLIENT_GROUP_PACK->SetPackageName("OWNER.CLIENT_GROUP_PACK");
  ospINS_CLIENTGROUP = new TOraStoredProc(this);
  ospINS_CLIENTGROUP->SetName("ospINS_CLIENTGROUP");
  ospINS_CLIENTGROUP->SetStoredProcName("OWNER.CLIENT_GROUP_PACK.INS_CLIENTGROUP");
  ospUPD_CLIENTGROUP = new TOraStoredProc(this);
  ospUPD_CLIENTGROUP->SetName("ospUPD_CLIENTGROUP");
  ospUPD_CLIENTGROUP->SetStoredProcName("OWNER.CLIENT_GROUP_PACK.UPD_CLIENTGROUP");
}

void TFormGroupEdit::LoadCaptions() {
  TDlgBaseForm::LoadCaptions();
  ExcludeFromTranslation(EditNAME);  // the name is the operator's, never translated
}

void TFormGroupEdit::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  if (EditNAME->CanFocus()) EditNAME->SetFocus();
}

// Any nonzero result counts as taken. The name is passed on as given, so the caller trims it
// first.
bool TFormGroupEdit::GroupExists(const std::string& Name) {
  return opCLIENT_GROUP_PACK->ExecProc("CLIENTGROUP_EXIST", {Variant(Name)}).AsInteger() != 0;
}

// Only warns and returns the focus to the name; the caller must clear CanClose itself to keep the
// dialog open.
void TFormGroupEdit::Refuse(const std::string& Text) {
  ShowMessageBox(TranslateAplText(Text), TranslateAplText(rstrWarning), mkConfirmation);
  if (EditNAME->CanFocus()) EditNAME->SetFocus();
}

// Only a close with OK is checked; an unchanged name is never looked up.
void TFormGroupEdit::FormCloseQuery(TObject* Sender, bool& CanClose) {
  // The base class decides first, and its refusal stands without a further check here.
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose || ModalResult != mrOk) return;
  // Trimmed just as the operations trim it on saving, so the name checked is the name sent to the
  // database. A name of spaces counts as empty.
  const std::string name = Trim(EditNAME->Text());
  if (name.empty()) {
    Refuse(rstr_MustFillFieldName);
    CanClose = false;
  }
  // When renaming, the group's own name is already in use and would be refused as a duplicate.
  // When adding, StartName is empty and the name is not, so the lookup always runs.
  if (name != Trim(StartName) && GroupExists(name)) {
    Refuse(rstr_GroupNameExists);
    CanClose = false;
  }
}

// NewID is written only after the insert has run; on a cancel it keeps the caller's value.
bool AddClientGroup(TOraSession* Session, const std::string& Schema, int& NewID) {
  TDialogHolder dialog(NewDialog(Session, Schema, rstrAdditionGroup));
  dialog->StartName.clear();
  if (dialog->ShowModal() != mrOk) return false;
  TOraStoredProc* proc = dialog->ospINS_CLIENTGROUP;
  proc->ParamByName("PWHO")->SetAsInteger(dialog->RadioGroupWHO->ItemIndex() == 0 ? 1 : 0);
  proc->ParamByName("PNAME")->SetAsString(Trim(dialog->EditNAME->Text()));
  proc->ParamByName("POTMETKA")->SetAsInteger(0);
  proc->ExecProc();
  NewID = proc->ParamByName("RESULT")->AsInteger();
  Session->Commit();
  return true;
}

bool EditClientGroup(TOraSession* Session, const std::string& Schema, TDataSet* Groups) {
  TDialogHolder dialog(NewDialog(Session, Schema, rstrEditingGroup));
  dialog->StartName = Groups->FieldByName("NAME")->AsString();
  dialog->EditNAME->SetText(dialog->StartName);
  dialog->RadioGroupWHO->SetVisible(false);  // a group keeps its client kind
  if (dialog->ShowModal() != mrOk) return false;
  TOraStoredProc* proc = dialog->ospUPD_CLIENTGROUP;
  // ID and WHO are read after the dialog closes, so Groups must still stand on the record whose
  // name was loaded above.
  proc->ParamByName("PID_GROUP")->SetAsInteger(Groups->FieldByName("ID")->AsInteger());
  proc->ParamByName("PWHO")->SetAsInteger(Groups->FieldByName("WHO")->AsInteger());
  proc->ParamByName("PNAME")->SetAsString(Trim(dialog->EditNAME->Text()));
  proc->ParamByName("POTMETKA")->SetAsInteger(0);
  proc->ExecProc();
  Session->Commit();
  return true;
}
