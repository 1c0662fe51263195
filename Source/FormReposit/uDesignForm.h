// TDesignForm: a plain dialog with an OK and a Cancel button, the base of
// small dialogs of the plug-ins.
#pragma once

#include <string>

#include "Buttons.h"
#include "ExtCtrls.h"
#include "uComBaseForm.h"

class TDesignForm : public TComBaseForm {
  ZK_CLASS(TDesignForm, TComBaseForm)

 public:
  explicit TDesignForm(TComponent* AOwner);

  // Designed content.
  TPanel* pnlButtons;
  TBevel* BaseBevelDlg;
  TBitBtn* OkBtn;
  TBitBtn* CancelBtn;

  // The button's glyph (two glyphs) from the resource library's bitmap
  // ResourceId, and its caption.
  void SetButtonGlyph(TBitBtn* Button, const std::string& Caption, int ResourceId);
  // For a button without an action: Caption when not empty, else its own.
  void SetButtonLook(TBitBtn* Button, const std::string& Caption, int ResourceId);

 protected:
  void LoadImages() override;
  void LoadCaptions() override;
};
