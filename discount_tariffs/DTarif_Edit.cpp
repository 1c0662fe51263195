#include "DTarif_Edit.h"

#include "DB.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uDTarifWords.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

TFormDTarifEdit::TFormDTarifEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("FormDTarifEdit");
  OkBtn->SetCaption("Применить");
  CancelBtn->SetCaption("Отменить");
  LabelNAME = Designed<TLabel>(this, "LabelNAME", this);
  LabelNAME->SetCaption("Название");
  EditNAME = Designed<TEdit>(this, "EditNAME", this);
  EditNAME->MaxLength = 60;
  LabelDesc = Designed<TLabel>(this, "LabelDesc", this);
  LabelDesc->SetCaption("Примечание");
  reDesc = Designed<TMemo>(this, "reDesc", this);
  reDesc->MaxLength = 90;
  CheckBoxCOMP_SEND_SELF = Designed<TCheckBox>(this, "CheckBoxCOMP_SEND_SELF", this);
  CheckBoxCOMP_SEND_SELF->SetCaption("Отправлять в ПЦ компенсации клиентов на своих ТО");
  CheckBoxCOMP_SEND_FORIENG = Designed<TCheckBox>(this, "CheckBoxCOMP_SEND_FORIENG", this);
  CheckBoxCOMP_SEND_FORIENG->SetCaption("Отправлять в ПЦ компенсации клиентов на чужих ТО");
  RadioGroupCOMP_TYPE = Designed<TRadioGroup>(this, "RadioGroupCOMP_TYPE", this);
  RadioGroupCOMP_TYPE->SetCaption("  Метод расчета компенсации  ");
  for (const char* item : {"От суммы стоимости обслуживаний", "От стоимости обслуживания", "От цены обслуживания"})
    RadioGroupCOMP_TYPE->Items().Add(item);
  RadioGroupCOMP_TYPE->SetItemIndex(2);
  RadioGroupCOMP_ROUND = Designed<TRadioGroup>(this, "RadioGroupCOMP_ROUND", this);
  RadioGroupCOMP_ROUND->SetCaption("  Метод округления  ");
  for (const char* item : {"Округление стоимости", "Округление компенсации", "Усечение компенсации"})
    RadioGroupCOMP_ROUND->Items().Add(item);
  RadioGroupCOMP_ROUND->SetItemIndex(1);
  chkClientTypeVal = Designed<TCheckBox>(this, "chkClientTypeVal", this);
  chkClientTypeVal->SetCaption("Тариф отмены");
  chkClientTypeVal->OnClick = [this](TObject* Sender) { chkClientTypeValClick(Sender); };
  rgDiscontUndoType = Designed<TRadioGroup>(this, "rgDiscontUndoType", this);
  for (const char* item : {"Полная отмена компенсации", "Отмена компенсации, назначенной в ZK",
                           "Отмена компенсации, принятой из ПЦ"})
    rgDiscontUndoType->Items().Add(item);
  rgDiscontUndoType->SetItemIndex(0);
  opRebateDesk = NewRebateDeskPack(this);
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

std::string TFormDTarifEdit::CompType() const { return CompTypeCode(RadioGroupCOMP_TYPE->ItemIndex()); }
std::string TFormDTarifEdit::CompRound() const { return CompRoundCode(RadioGroupCOMP_ROUND->ItemIndex()); }

std::string TFormDTarifEdit::CancelCode() const {
  return chkClientTypeVal->Checked() ? CancelKindCode(rgDiscontUndoType->ItemIndex()) : std::string();
}

void TFormDTarifEdit::LoadFrom(TDataSet* Tariff) {
  LoadedName = Tariff->FieldByName("NAME")->AsString();
  EditNAME->SetText(LoadedName);
  reDesc->SetText(Tariff->FieldByName("DESCRIPTION")->AsString());
  CheckBoxCOMP_SEND_SELF->SetChecked(Tariff->FieldByName("COMP_SEND_SELF")->AsInteger() == 1);
  CheckBoxCOMP_SEND_FORIENG->SetChecked(Tariff->FieldByName("COMP_SEND_FORIENG")->AsInteger() == 1);
  if (int i = CompTypeIndex(Tariff->FieldByName("COMP_TYPE")->AsString()); i >= 0) RadioGroupCOMP_TYPE->SetItemIndex(i);
  if (int i = CompRoundIndex(Tariff->FieldByName("COMP_ROUND")->AsString()); i >= 0)
    RadioGroupCOMP_ROUND->SetItemIndex(i);
}

void TFormDTarifEdit::chkClientTypeValClick(TObject*) { rgDiscontUndoType->SetEnabled(chkClientTypeVal->Checked()); }

void TFormDTarifEdit::Refuse(const std::string& Text) {
  ShowMessageKind(Text, mkConfirmation);
  if (EditNAME->CanFocus()) EditNAME->SetFocus();
}

void TFormDTarifEdit::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose || ModalResult != mrOk) return;
  const std::string name = Trim(EditNAME->Text());
  if (name.empty()) {
    Refuse(Format(TranslateAplText(rstr_fmt_MustFillFieldName), {LabelNAME->Caption()}));
    CanClose = false;
  } else if (name != LoadedName && opRebateDesk->ExecProc("EXIST_REBATEDESKNAME", {Variant(name)}).AsInteger() == 1) {
    Refuse(TranslateAplText(rdt::rstrThisNameAlreadyExists));
    CanClose = false;
  }
}

namespace {

TFormDTarifEdit* NewDialog(TOraSession* Session, const std::string& Schema, const char* Caption) {
  auto* dialog = CreateComponent<TFormDTarifEdit>(Application, Session, Schema);
  dialog->SetCaption(TranslateAplText(Caption));
  return dialog;
}

// Writes the tariff; a name that another console gave a tariff after the
// dialog checked it is refused as the dialog refuses it (false).
bool WriteTariff(TOraSession* Session, const std::string& Schema, TRebateDeskCall& Call, const std::string& Name,
                 const char* Output, double* Id) {
  try {
    TCommitScope commit(Session);
    const Variant id = Call.Exec(Output ? Output : std::string());
    commit.Commit();
    if (Id) *Id = id.AsDouble();
    return true;
  } catch (const EOraError& e) {
    if (e.ErrorCode() != ora::UniqueConstraint ||
        RebateDeskExec(Session, Schema, "EXIST_REBATEDESKNAME", {Variant(Name)}).AsInteger() != 1)
      throw;
  }
  ShowMessageBox(TranslateAplText(rdt::rstrThisNameAlreadyExists), TranslateAplText(rstrWarning), mkConfirmation);
  return false;
}

void HideCancellation(TFormDTarifEdit& Dialog) {
  Dialog.Height = 278;
  Dialog.chkClientTypeVal->SetVisible(false);
  Dialog.rgDiscontUndoType->SetVisible(false);
}

}  // namespace

bool AddTariff(TOraSession* Session, const std::string& Schema, double& NewTariffID) {
  TFormHolder<TFormDTarifEdit> dialog(NewDialog(Session, Schema, rdt::rstrAddTarifOfDiscount));
  HideCancellation(*dialog);
  if (dialog->ShowModal() != mrOk) return false;
  TRebateDeskCall call(Session, Schema, "INS_REBATEDESK");
  call.Set("P_NAME", Trim(dialog->EditNAME->Text()));
  call.Set("P_DESCRIPTION", dialog->reDesc->Text());
  call.Set("P_COMP_ROUND", dialog->CompRound());
  call.Set("P_COMP_TYPE", dialog->CompType());
  call.Set("P_COMP_SEND_SELF", dialog->CheckBoxCOMP_SEND_SELF->Checked() ? 1 : 0);
  call.Set("P_COMP_SEND_FORIENG", dialog->CheckBoxCOMP_SEND_FORIENG->Checked() ? 1 : 0);
  call.Set("P_ID_DTARIF_PARAM", Variant::Null());
  return WriteTariff(Session, Schema, call, Trim(dialog->EditNAME->Text()), "P_ID_DTARIF", &NewTariffID);
}

bool CopyTariff(TOraSession* Session, const std::string& Schema, double& NewTariffID, double SourceTariffID) {
  TFormHolder<TFormDTarifEdit> dialog(NewDialog(Session, Schema, rdt::rstrCopyTarifOfDiscount));
  for (TControl* c : std::initializer_list<TControl*>{dialog->RadioGroupCOMP_TYPE, dialog->RadioGroupCOMP_ROUND,
                                                      dialog->CheckBoxCOMP_SEND_SELF, dialog->CheckBoxCOMP_SEND_FORIENG})
    c->SetEnabled(false);
  dialog->rgDiscontUndoType->SetEnabled(false);
  if (dialog->ShowModal() != mrOk) return false;
  TRebateDeskCall call(Session, Schema, "INS_LIKE_REBATEDESK");
  call.Set("P_ID_DTARIF_LIKE", SourceTariffID);
  call.Set("P_NAME", Trim(dialog->EditNAME->Text()));
  call.Set("P_DESCRIPTION", dialog->reDesc->Text());
  call.Set("P_CLIENT_TYPE_VAL", dialog->CancelCode());
  return WriteTariff(Session, Schema, call, Trim(dialog->EditNAME->Text()), "P_ID_DTARIF", &NewTariffID);
}

bool ChangeTariff(TOraSession* Session, const std::string& Schema, TDataSet* Tariff) {
  TFormHolder<TFormDTarifEdit> dialog(NewDialog(Session, Schema, rdt::rstrChangeTarifOfDiscount));
  HideCancellation(*dialog);
  dialog->LoadFrom(Tariff);
  if (dialog->ShowModal() != mrOk) return false;
  TRebateDeskCall call(Session, Schema, "UPD_REBATEDESK");
  call.Set("P_ID_DTARIF", Tariff->FieldByName("ID_DTARIF")->Value());
  call.Set("P_NAME", Trim(dialog->EditNAME->Text()));
  call.Set("P_DESCRIPTION", dialog->reDesc->Text());
  call.Set("P_COMP_ROUND", dialog->CompRound());
  call.Set("P_COMP_TYPE", dialog->CompType());
  call.Set("P_COMP_SEND_SELF", dialog->CheckBoxCOMP_SEND_SELF->Checked() ? 1 : 0);
  call.Set("P_COMP_SEND_FORIENG", dialog->CheckBoxCOMP_SEND_FORIENG->Checked() ? 1 : 0);
  call.Set("P_ID_DTARIF_PARAM", Tariff->FieldByName("ID_DTARIF_PARAM")->Value());
  return WriteTariff(Session, Schema, call, Trim(dialog->EditNAME->Text()), nullptr, nullptr);
}
