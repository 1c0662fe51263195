// TFrmEditEMailItems: the dialog that adds or changes one e-mail address.
#pragma once

#include <string>

#include "StdCtrls.h"
#include "uDesignForm.h"

class TFrmEditEMailItems : public TDesignForm {
  ZK_CLASS(TFrmEditEMailItems, TDesignForm)

 public:
  explicit TFrmEditEMailItems(TComponent* AOwner);

  TEdit* edtEMailItems;

  std::string GetEMail() const;
  void SetEMail(const std::string& Text);
  void SetAddMode(bool Adding);

  // Characters an address may not hold: line feed, carriage return, blank
  // and  " * , / : < > ? [ \ ] |
  static bool IsForbiddenChar(char C);
  // Forbidden characters become blanks, and then every blank goes.
  static std::string CleanAddress(const std::string& Text);

  void FormActivate(TObject* Sender);
  // A forbidden character typed becomes Escape, so it is not inserted.
  void edtEMailItemsKeyPress(TObject* Sender, char& Key);

 protected:
  void LoadCaptions() override;
};
