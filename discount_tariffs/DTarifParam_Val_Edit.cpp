#include "DTarifParam_Val_Edit.h"

#include <cmath>

#include "DB.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uDTarifWords.h"
#include "uRebateDeskCalls.h"
#include "uRebateDeskTexts.h"

namespace {

std::string NotBordering() { return TranslateAplText(rdt::rstr_NotBordering); }

}  // namespace

TFormDTarifParamValEdit::TFormDTarifParamValEdit(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("FormDTarifParamValEdit");
  NumberEditTO = Designed<TEdit>(this, "NumberEditTO", this);
  NumberEditTO->MaxLength = 9;
  NumberEditTO->SetText("0");
  boxDO = Designed<TRadioGroup>(this, "boxDO", this);
  boxDO->Items().Add("До");
  boxDO->Items().Add("Неограничен");
  boxDO->SetItemIndex(0);
  boxDO->OnClick = [this](TObject* Sender) { boxDOClick(Sender); };
  LabeledEditDo = Designed<TEdit>(this, "LabeledEditDo", this);
  LabeledEditDo->SetText("0");
  MarkCoef = Designed<TRadioGroup>(this, "MarkCoef", this);
  MarkCoef->Columns = 2;
  MarkCoef->Items().Add("Наценка");
  MarkCoef->Items().Add("Скидка");
  MarkCoef->SetItemIndex(1);
  NumberEditCoeff = Designed<TEdit>(this, "NumberEditCoeff", this);
  NumberEditCoeff->MaxLength = 9;
  NumberEditCoeff->SetText("0");
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TFormDTarifParamValEdit::boxDOClick(TObject*) {
  const bool bounded = boxDO->ItemIndex() == 0;
  LabeledEditDo->SetEnabled(bounded);
  LabeledEditDo->SetText(bounded ? "0" : NotBordering());
}

void TFormDTarifParamValEdit::LoadFrom(TDataSet* Value) {
  const Variant max = Value->FieldByName("MAX_VAL")->Value();
  const bool bounded = !max.IsEmptyOrNull();
  boxDO->SetItemIndex(bounded ? 0 : 1);
  LabeledEditDo->SetEnabled(bounded);
  LabeledEditDo->SetText(bounded ? FloatToStr(max.AsDouble()) : NotBordering());
  NumberEditTO->SetText(FloatToStr(Value->FieldByName("MIN_VAL")->AsFloat()));
  const double correction = Value->FieldByName("CLIENT_VAL")->AsFloat();
  NumberEditCoeff->SetText(FloatToStr(std::fabs(correction)));
  MarkCoef->SetItemIndex(correction >= 0 ? 0 : 1);
}

void TFormDTarifParamValEdit::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose || ModalResult != mrOk) return;
  try {
    MinVal = TypedNumber(NumberEditTO->Text());
    MaxVal = LabeledEditDo->Text() == NotBordering() ? Variant::Null() : Variant(TypedNumber(LabeledEditDo->Text()));
    ClientVal = TypedNumber(NumberEditCoeff->Text()) * (MarkCoef->ItemIndex() == 1 ? -1 : 1);
  } catch (const Exception& e) {
    ShowMessageKind(e.Message(), mkError);
    CanClose = false;
    return;
  }
  auto refuse = [&](const char* Text, TEdit* Focus) {
    MessageDlg(TranslateAplText(rdt::rstrIncorrectValues) + "\n" + TranslateAplText(Text), mtInformation, mbOK);
    if (Focus->CanFocus()) Focus->SetFocus();
    CanClose = false;
  };
  if (!MaxVal.IsEmptyOrNull() && MinVal > MaxVal.AsDouble())
    refuse(rdt::rstr_cnf_ValueOT_DO, NumberEditTO);
  else if (!MaxVal.IsEmptyOrNull() && MaxVal.AsDouble() == 0)
    refuse(rdt::rstr_cnf_ValueOfDO, LabeledEditDo);
}

bool AddParamValue(TOraSession* Session, const std::string& Schema, const Variant& Service, double& NewValueID,
                   const std::string&, int, double ParamID) {
  TFormHolder<TFormDTarifParamValEdit> dialog(CreateComponent<TFormDTarifParamValEdit>(Application, Session, Schema));
  dialog->SetCaption(TranslateAplText(rdt::rstrAdittionOfValue));
  {
    TRebateDeskCall last(Session, Schema, "GET_LAST_REBATEDESK_PARAM_VAL");
    last.Set("P_ID_DTARIF_PARAM", ParamID);
    last.Set("P_SERVICE_ID", Service);
    last.Exec();
    dialog->NumberEditTO->SetText(FloatToStr(last.Proc()->ParamByName("P_MIN_VAL")->Value().AsDouble()));
    const Variant max = last.Proc()->ParamByName("P_MAX_VAL")->Value();
    dialog->boxDO->SetItemIndex(max.IsEmptyOrNull() ? 1 : 0);
    dialog->LabeledEditDo->SetEnabled(!max.IsEmptyOrNull());
    dialog->LabeledEditDo->SetText(max.IsEmptyOrNull() ? NotBordering() : FloatToStr(max.AsDouble()));
  }
  if (dialog->ShowModal() != mrOk) return false;
  TRebateDeskCall call(Session, Schema, "INS_REBATEDESK_PARAM_VAL");
  call.Set("P_ID_DTARIF_PARAM", ParamID);
  call.Set("P_MIN_VAL", dialog->MinVal);
  call.Set("P_MAX_VAL", dialog->MaxVal);
  call.Set("P_CLIENT_VAL", dialog->ClientVal);
  call.Set("P_SERVICE_ID", Service);
  TCommitScope commit(Session);
  NewValueID = call.Exec("P_ID_DTARIF_PARAM_VAL").AsDouble();
  commit.Commit();
  return true;
}

bool ChangeParamValue(TOraSession* Session, const std::string& Schema, TDataSet* Value, double& ValueID,
                      const std::string&, int, const Variant& Service) {
  TFormHolder<TFormDTarifParamValEdit> dialog(CreateComponent<TFormDTarifParamValEdit>(Application, Session, Schema));
  dialog->SetCaption(TranslateAplText(rdt::rstrChangeOfValue));
  dialog->LoadFrom(Value);
  if (dialog->ShowModal() != mrOk) return false;
  TRebateDeskCall call(Session, Schema, "UPD_REBATEDESK_PARAM_VAL");
  call.Set("P_ID_DTARIF_PARAM_VAL", Value->FieldByName("ID_DTARIF_PARAM_VAL")->Value());
  call.Set("P_ID_DTARIF_PARAM", Value->FieldByName("ID_DTARIF_PARAM")->Value());
  call.Set("P_MIN_VAL", dialog->MinVal);
  call.Set("P_MAX_VAL", dialog->MaxVal);
  call.Set("P_CLIENT_VAL", dialog->ClientVal);
  call.Set("P_SERVICE_ID", Service);
  TCommitScope commit(Session);
  ValueID = call.Exec("P_ID_DTARIF_PARAM_VAL").AsDouble();
  commit.Commit();
  return true;
}
