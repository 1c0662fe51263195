/*
 * Builds the discount dialog in code and runs it for one edit: the stored type is set first, then
 * the limits, then the value with its sign turned, and both results go back to the caller only
 * after OK.
 */
#include "ufrmClientDiscontValEdit.h"

#include "LangPack.h"
#include "uRebateDeskCalls.h"

TfrmClientDiscontValEdit::TfrmClientDiscontValEdit(TComponent* AOwner, TOraSession* ASession,
                                                   const std::string& ASchema)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  SetName("frmClientDiscontValEdit");
  SetCaption("Изменение дополнительной скидки");
  rgType = Designed<TRadioGroup>(this, "rgType", this);
  rgType->Items().Add("В процентах");
  rgType->Items().Add("В валюте");
  rgType->SetItemIndex(0);
  rgType->OnClick = [this](TObject*) { ApplyTypeRules(); };
  edDiscountValue = Designed<TRxCalcEdit>(this, "edDiscountValue", this);
  lblUnit = Designed<TLabel>(this, "lblUnit", this);
  ApplyTypeRules();
}

void TfrmClientDiscontValEdit::ApplyTypeRules() {
  // The entry is read before the limit changes and set again after it, so that it passes through
  // the new MaxValue.
  const double value = edDiscountValue->Value();
  if (rgType->ItemIndex() == 0) {
    edDiscountValue->MaxValue = 100;
    edDiscountValue->DecimalPlaces = 2;
    lblUnit->SetCaption("%");
  } else {
    edDiscountValue->MaxValue = 1.7e100;
    edDiscountValue->DecimalPlaces = 2;
    lblUnit->SetCaption("");
  }
  edDiscountValue->SetValue(value);
}

bool EditAdditionalDiscount(TOraSession* Session, const std::string& Schema, double& Value, std::string& Type) {
  TFormHolder<TfrmClientDiscontValEdit> dialog(CreateComponent<TfrmClientDiscontValEdit>(Application, Session, Schema));
  if (Type == "P") dialog->rgType->SetItemIndex(0);
  if (Type == "C") dialog->rgType->SetItemIndex(1);
  // The limits must follow the type before the value is set: a currency discount of 250 would
  // otherwise meet the percent limit of 100.
  dialog->ApplyTypeRules();
  dialog->edDiscountValue->SetValue(-Value);
  if (dialog->ShowModal() != mrOk) return false;
  Value = -dialog->edDiscountValue->Value();
  Type = dialog->rgType->ItemIndex() == 1 ? "C" : "P";
  return true;
}
