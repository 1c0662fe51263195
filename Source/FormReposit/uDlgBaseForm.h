// TDlgBaseForm: the base of the plug-ins' modal dialogs, a data window with
// an OK and a Cancel button centred at the bottom and without record
// navigation. Kind 1 makes it a dialog with one closing button.
#pragma once

#include <cstdint>
#include <string>

#include "Buttons.h"
#include "ExtCtrls.h"
#include "uBaseForm.h"

class TOraPackage;

class TDlgBaseForm : public TBaseForm {
  ZK_CLASS(TDlgBaseForm, TBaseForm)

 public:
  // AKeepButtons: the buttons stay where the form placed them.
  TDlgBaseForm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, bool AKeepButtons,
               uint8_t AKind);

  // Designed content.
  TPanel* Panel1;
  TBevel* BaseBevelDlg;
  TBitBtn* OkBtn;
  TBitBtn* CancelBtn;
  TOraPackage* PARAM_PACK;

  // Kind 1: one closing button (OK, which Esc presses too).
  void SetDlgKind(uint8_t Kind);
  uint8_t DlgKind() const { return FDlgKind; }
  bool KeepButtons() const { return FKeepButtons; }
  int ButtonSpacing() const { return FButtonSpacing; }
  // Pixels between the two buttons.
  virtual int GetButtonSpacing() { return 40; }

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;

 protected:
  void LoadImages() override;
  void FinishCreate() override;

 private:
  void CentreButtons();

  uint8_t FDlgKind = 0;
  int FButtonSpacing = 0;
  bool FKeepButtons = false;
};
