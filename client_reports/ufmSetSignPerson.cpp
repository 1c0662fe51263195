/*
 * Edits two settings of one client in a modal dialog and stores them. EditSignPerson fills the
 * controls from the current row of ClientRows, shows the form and, on mrOk only, runs one stored
 * procedure per setting before a single commit. ClientRows is read but not updated, so a caller
 * that displays it has to refresh it afterwards.
 */
#include "ufmSetSignPerson.h"

#include "LangPack.h"
#include "SysUtils.h"

TfmSetSignPerson::TfmSetSignPerson(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("fmSetSignPerson");
  rgSignPerson = new TRadioGroup(this);
  rgSignPerson->SetName("rgSignPerson");
  rgSignPerson->SetParent(this);
  rgSignPerson->Align = alTop;
  rgSignPerson->SetCaption("Подписывает документы от эмитента");
  rgSignPerson->Items().Add("Руководитель организации");
  rgSignPerson->Items().Add("Дополнительное лицо");
  pnlWarrant = new TPanel(this);
  pnlWarrant->SetName("pnlWarrant");
  pnlWarrant->SetParent(this);
  chkWarrantUse = new TCheckBox(this);
  chkWarrantUse->SetName("chkWarrantUse");
  chkWarrantUse->SetParent(pnlWarrant);
  chkWarrantUse->SetCaption("Использовать доверенность в бух.документах");
  OkBtn->SetCaption("Применить");
  CancelBtn->SetCaption("Отменить");
  auto proc = [this](const char* Name, const char* Routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(Name);
    p->SetStoredProcName(Routine);
    return p;
  };
  ospUPD_SIGN_PERSON = proc("ospUPD_SIGN_PERSON", "OWNER.BALANCEPACK.UPD_SIGN_PERSON");
  ospUPD_WARRANT_USE = proc("ospUPD_WARRANT_USE", "OWNER.PARAM_PACK.UPD_WARRANT_USE");
}

int EditSignPerson(TOraSession* Session, const std::string& Schema, int ClientID, const Variant& DefaultSignPerson,
                   TDataSet* ClientRows, int ClientKind) {
  auto* form = CreateComponent<TfmSetSignPerson>(Application, Session, Schema);
  // Frees the form on every way out, exceptions included. The form must outlive ShowModal, since
  // its controls are read and its procedures run after the dialog closes.
  struct TFree {
    TfmSetSignPerson* Form;
    ~TFree() { Form->Free(); }
  } holder{form};
  form->SetCaption(TranslateAplText(rstrSetExtParams));
  // A client without a signing person (or with a text that names none of
  // the two) takes the default.
  const int fallback = DefaultSignPerson.AsInteger();
  TField* sign = ClientRows->FieldByName("SIGN_PERSON");
  // The stored text is the index of the radio button: " 1 " is trimmed and selects the second one,
  // while "x" is no number and gives the fallback.
  form->rgSignPerson->SetItemIndex(sign->IsNull() ? fallback : StrToIntDef(Trim(sign->AsString()), fallback));
  // The column holds a displayed word, so it is compared with the translated "yes", ignoring case.
  // Other text, or an empty value, clears the box.
  form->chkWarrantUse->SetChecked(AnsiUpperCase(ClientRows->FieldByName("WARRANT_USE_VIEW")->AsString()) ==
                                  AnsiUpperCase(TranslateAplText(rstrYes)));
  const int result = form->ShowModal();
  if (result == mrOk) {
    auto run = [&](TOraStoredProc* Proc, const char* Name, int Value) {
      Proc->PrepareSQL();
      Proc->ParamByName("P_ID_CLIENT")->SetAsFloat(ClientID);
      Proc->ParamByName("P_WHO")->SetAsFloat(ClientKind);
      Proc->ParamByName(Name)->SetAsFloat(Value);
      Proc->ExecProc();
    };
    run(form->ospUPD_SIGN_PERSON, "P_SIGN_PERSON", form->rgSignPerson->ItemIndex());
    run(form->ospUPD_WARRANT_USE, "P_WARRANT_USE", form->chkWarrantUse->Checked() ? 1 : 0);
    // Reached only when both procedures succeeded; an exception from either one leaves the
    // function before the commit.
    Session->Commit();
  }
  return result;
}
