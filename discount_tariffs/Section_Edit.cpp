/*
 * Asks for the name of a tariff section and writes it, either as a new section or over an existing
 * one. AddSection and RenameSection fill the dialog's TariffID (and OldName when renaming) before
 * ShowModal, because the close query reads both, and they write only after mrOk. Each write runs
 * in its own TCommitScope, committed once the call has returned.
 */
#include "Section_Edit.h"

#include "DB.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

TFormSectionEdit::TFormSectionEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("FormSectionEdit");
  LabelNAME = Designed<TLabel>(this, "LabelNAME", this);
  LabelNAME->SetCaption("Название");
  EditNAME = Designed<TEdit>(this, "EditNAME", this);
  EditNAME->MaxLength = 60;
  opRebateDesk = NewRebateDeskPack(this);
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

// The name test runs only for a name other than the old one (letter case counts).
void TFormSectionEdit::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  // When the base class has refused the close, or the result is not mrOk, nothing is tested, so
  // the dialog can be cancelled with an empty name.
  if (!CanClose || ModalResult != mrOk) return;
  const std::string name = Trim(EditNAME->Text());
  const char* refusal = nullptr;
  std::string text;
  // The empty-name message is built here because it takes the field caption; a name already in use
  // only sets refusal, translated below. When adding, OldName is empty, so a non-empty name is
  // looked up in the database.
  if (name.empty())
    text = Format(TranslateAplText(rstr_fmt_MustFillFieldName), {LabelNAME->Caption()});
  else if (name != OldName &&
           opRebateDesk->ExecProc("EXIST_REBATEDESK_SECTION_NAME", {Variant(name), Variant(TariffID)}).AsInteger() == 1)
    refusal = rdt::rstrThisNameSectionAlreadyExists;
  if (refusal) text = TranslateAplText(refusal);
  if (text.empty()) return;
  ShowMessageKind(text, mkConfirmation);
  if (EditNAME->CanFocus()) EditNAME->SetFocus();
  CanClose = false;
}

bool AddSection(TOraSession* Session, const std::string& Schema, double& NewSectionID, double TariffID) {
  TFormHolder<TFormSectionEdit> dialog(CreateComponent<TFormSectionEdit>(Application, Session, Schema));
  dialog->SetCaption("Добавление секции");
  dialog->TariffID = TariffID;
  if (dialog->ShowModal() != mrOk) return false;
  TRebateDeskCall call(Session, Schema, "INS_REBATEDESK_SECTION");
  call.Set("P_NAME", Trim(dialog->EditNAME->Text()));
  call.Set("P_ID_DTARIF", TariffID);
  call.Set("P_ID_DTARIF_PARAM", Variant::Null());
  TCommitScope commit(Session);
  NewSectionID = call.Exec("P_ID_DTARIF_SECTION").AsDouble();
  commit.Commit();
  return true;
}

bool RenameSection(TOraSession* Session, const std::string& Schema, TDataSet* Sections) {
  TFormHolder<TFormSectionEdit> dialog(CreateComponent<TFormSectionEdit>(Application, Session, Schema));
  dialog->SetCaption("Изменение секции");
  dialog->TariffID = Sections->FieldByName("ID_DTARIF")->AsFloat();
  dialog->OldName = Sections->FieldByName("NAME")->AsString();
  dialog->EditNAME->SetText(dialog->OldName);
  if (dialog->ShowModal() != mrOk) return false;
  TRebateDeskCall call(Session, Schema, "UPD_REBATEDESK_SECTION");
  call.Set("P_ID_DTARIF_SECTION", Sections->FieldByName("ID_DTARIF_SECTION")->Value());
  call.Set("P_NAME", Trim(dialog->EditNAME->Text()));
  call.Set("P_ID_DTARIF", dialog->TariffID);
  // The update call takes the parameter link as well as the name, so the row's present value is
  // handed back with it.
  call.Set("P_ID_DTARIF_PARAM", Sections->FieldByName("ID_DTARIF_PARAM")->Value());
  TCommitScope commit(Session);
  call.Exec();
  commit.Commit();
  return true;
}
