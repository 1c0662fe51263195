/*
 * Builds a fixed-size dialog in code: a bottom panel with a bevel and two buttons that close it
 * with mrOk or mrCancel. The constructor sets starting captions, LoadImages replaces them with
 * translated ones and adds the glyphs, and LoadCaptions keeps these controls out of the form's own
 * translation.
 */
#include "uDesignForm.h"

#include "Forms.h"
#include "LangPack.h"
#include "uQLXRes.h"

TDesignForm::TDesignForm(TComponent* AOwner) : TComBaseForm(AOwner) {
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  pnlButtons = new TPanel(this);
  pnlButtons->SetName("pnlButtons");
  pnlButtons->SetParent(this);
  pnlButtons->Align = alBottom;
  pnlButtons->Height = 41;
  BaseBevelDlg = new TBevel(this);
  BaseBevelDlg->SetName("BaseBevelDlg");
  BaseBevelDlg->SetParent(pnlButtons);
  OkBtn = new TBitBtn(this);
  OkBtn->SetName("OkBtn");
  OkBtn->SetParent(pnlButtons);
  OkBtn->SetCaption("Применить");
  OkBtn->ModalResult = mrOk;
  OkBtn->Default = true;
  CancelBtn = new TBitBtn(this);
  CancelBtn->SetName("CancelBtn");
  CancelBtn->SetParent(pnlButtons);
  CancelBtn->SetCaption("Отменить");
  CancelBtn->ModalResult = mrCancel;
  CancelBtn->Cancel = true;
  for (TBitBtn* button : {OkBtn, CancelBtn}) {
    button->Width = 100;
    button->Height = 30;
  }
}

void TDesignForm::SetButtonGlyph(TBitBtn* Button, const std::string& Caption, int ResourceId) {
  // Cleared first, so a missing library or bitmap leaves the button without a picture instead of
  // with the old one.
  Button->Glyph.Clear();
  if (auto handle = QLXResHandle(); handle && handle->FindBitmap(ResourceId)) Button->Glyph = TBitmap(ResourceId);
  Button->NumGlyphs = 2;
  Button->SetCaption(Caption);
}

void TDesignForm::SetButtonLook(TBitBtn* Button, const std::string& Caption, int ResourceId) {
  // A button tied to an action gets its look from that action, so it is left alone.
  if (Button->Action()) return;
  SetButtonGlyph(Button, Caption.empty() ? Button->Caption() : Caption, ResourceId);
}

void TDesignForm::LoadImages() {
  TComBaseForm::LoadImages();
  SetButtonLook(OkBtn, TranslateAplText(rstr_to_Apply), 51);
  SetButtonLook(CancelBtn, TranslateAplText(rstr_to_Cancel), 52);
}

void TDesignForm::LoadCaptions() {
  TComBaseForm::LoadCaptions();
  // The button texts already come translated from LoadImages, and the panel and bevel have no text
  // of their own to translate.
  for (TComponent* component : {static_cast<TComponent*>(pnlButtons), static_cast<TComponent*>(BaseBevelDlg),
                                static_cast<TComponent*>(OkBtn), static_cast<TComponent*>(CancelBtn)})
    ExcludeFromTranslation(component);
}
