/*
 * Shows a modal dialog for a card group's name and description and passes the result to the
 * database package. InsertCardGroup and EditCardGroup each create a form, run it and call the
 * package only after mrOk; FormCloseQuery has by then refused a blank name. The form lives in a
 * holder for the length of the call, so its fields can still be read after the dialog has closed.
 */
#include "uCardGroup_Edit.h"

#include "LangPack.h"
#include "SysUtils.h"

namespace {

// Frees the dialog on every way out: cancel, success or an exception from the package call.
// Copying is forbidden because two holders would free the same form twice.
struct TDialogHolder {
  explicit TDialogHolder(TFormCardGroupEdit* Form) : Form(Form) {}
  ~TDialogHolder() { Form->Free(); }
  TDialogHolder(const TDialogHolder&) = delete;
  TDialogHolder& operator=(const TDialogHolder&) = delete;
  TFormCardGroupEdit* operator->() const { return Form; }
  TFormCardGroupEdit* Form;
};

TFormCardGroupEdit* NewDialog(TOraSession* Session, const std::string& Schema, const std::string& Caption) {
  auto* form = CreateComponent<TFormCardGroupEdit>(Application, Session, Schema);
  form->SetCaption(TranslateAplText(Caption));
  return form;
}

}  // namespace

TFormCardGroupEdit::TFormCardGroupEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("FormCardGroupEdit");
  Panel2 = new TPanel(this);
  Panel2->SetName("Panel2");
  Panel2->SetParent(this);
  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(Panel2);
  Label1->SetCaption("Название");
  EditNAME = new TEdit(this);
  EditNAME->SetName("EditNAME");
  EditNAME->SetParent(Panel2);
  EditNAME->MaxLength = 40;
  Label1->FocusControl = EditNAME;
  Label2 = new TLabel(this);
  Label2->SetName("Label2");
  Label2->SetParent(Panel2);
  Label2->SetCaption("Описание");
  MemoDESCRIPTION = new TMemo(this);
  MemoDESCRIPTION->SetName("MemoDESCRIPTION");
  MemoDESCRIPTION->SetParent(Panel2);
  MemoDESCRIPTION->MaxLength = 100;
  opCARD_GROUP_PACK = new TOraPackage(this);
  opCARD_GROUP_PACK->SetName("opCARD_GROUP_PACK");
  opCARD_GROUP_PACK->SetPackageName("OWNER.CARD_GROUP_PACK");
}

void TFormCardGroupEdit::LoadCaptions() {
  TDlgBaseForm::LoadCaptions();
  // The controls are excluded from the general translation, and the two labels get their texts
  // explicitly below. Label1's caption also serves as the field name in the message of
  // FormCloseQuery.
  for (TComponent* c : std::initializer_list<TComponent*>{Panel2, Label1, Label2, EditNAME, MemoDESCRIPTION,
                                                          opCARD_GROUP_PACK})
    ExcludeFromTranslation(c);
  Label1->SetCaption(TranslateAplText(rstrTitle));
  Label2->SetCaption(TranslateAplText(rstrDescription));
}

void TFormCardGroupEdit::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  if (EditNAME->CanFocus()) EditNAME->SetFocus();
}

// A blank name keeps the dialog open.
void TFormCardGroupEdit::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  // The name is checked only when closing with OK, so Cancel works with an empty field too. A
  // refusal by the base class stands.
  if (!CanClose || ModalResult != mrOk) return;
  if (Trim(EditNAME->Text()).empty()) {
    ShowMessageKind(Format(TranslateAplText(rstr_fmt_MustFillFieldName), {Label1->Caption()}), 0);
    if (EditNAME->CanFocus()) EditNAME->SetFocus();
    CanClose = false;
  }
}

bool InsertCardGroup(int& NewID, TOraSession* Session, const std::string& Schema) {
  TDialogHolder dialog(NewDialog(Session, Schema, rstrAddGrp));
  if (dialog->ShowModal() != mrOk) return false;
  // The package function returns the ID of the new group. NewID is written only here, so after a
  // cancel it still holds the caller's old value.
  NewID = dialog->opCARD_GROUP_PACK
              ->ExecProc("INS_GROUP", {Variant(Trim(dialog->EditNAME->Text())),
                                       Variant(dialog->MemoDESCRIPTION->Text())})
              .AsInteger();
  return true;
}

bool EditCardGroup(TDataSet* Groups, TOraSession* Session, const std::string& Schema) {
  TDialogHolder dialog(NewDialog(Session, Schema, rstrChangeGrp));
  dialog->EditNAME->SetText(Groups->FieldByName("NAME")->AsString());
  dialog->MemoDESCRIPTION->SetText(Groups->FieldByName("DESCRIPTION")->AsString());
  if (dialog->ShowModal() != mrOk) return false;
  // The ID is read after the dialog has closed, so Groups must still stand on the record whose
  // texts were loaded above. Groups itself is only read; the new texts go to the package alone.
  dialog->opCARD_GROUP_PACK->ExecProc("UPD_GROUP", {Groups->FieldByName("ID")->Value(),
                                                    Variant(dialog->EditNAME->Text()),
                                                    Variant(dialog->MemoDESCRIPTION->Text())});
  return true;
}
