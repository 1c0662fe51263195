/*
 * Asks for one e-mail address in a single edit field. The caller sets the text, the length limit
 * and the add or change caption, shows the form modally, then reads the text back and passes it
 * through CleanAddress, since the key handler filters typed characters only.
 */
#include "uFrmEditEMailItems.h"

#include <string_view>

#include "LangPack.h"
#include "SysUtils.h"

TFrmEditEMailItems::TFrmEditEMailItems(TComponent* AOwner) : TDesignForm(AOwner) {
  SetCaption("Изменение эл. адреса");
  Position = poOwnerFormCenter;
  edtEMailItems = new TEdit(this);
  edtEMailItems->SetName("edtEMailItems");
  edtEMailItems->SetParent(this);
  edtEMailItems->MaxLength = 100;
  edtEMailItems->OnKeyPress = [this](TObject* Sender, char& Key) { edtEMailItemsKeyPress(Sender, Key); };
  OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
}

std::string TFrmEditEMailItems::GetEMail() const { return Trim(edtEMailItems->Text()); }

void TFrmEditEMailItems::SetEMail(const std::string& Text) { edtEMailItems->SetText(Trim(Text)); }

void TFrmEditEMailItems::SetAddMode(bool Adding) {
  SetCaption(TranslateAplText(Adding ? rstr_act_AddOfEMail : rstr_act_ChangeOfEMail));
}

bool TFrmEditEMailItems::IsForbiddenChar(char C) {
  return std::string_view("\n\r \"*,/:<>?[\\]|").find(C) != std::string_view::npos;
}

std::string TFrmEditEMailItems::CleanAddress(const std::string& Text) {
  std::string clean;
  for (char c : Trim(Text))
    if (!IsForbiddenChar(c)) clean += c;
  return clean;
}

void TFrmEditEMailItems::FormActivate(TObject*) {
  if (edtEMailItems->CanFocus()) edtEMailItems->SetFocus();
}

void TFrmEditEMailItems::edtEMailItemsKeyPress(TObject*, char& Key) {
  if (IsForbiddenChar(Key)) Key = '\x1B';
}

void TFrmEditEMailItems::LoadCaptions() {
  TDesignForm::LoadCaptions();
  SetCaption(TranslateAplText(rstr_act_ChangeOfEMail));
  ExcludeSelfFromTranslation();
  // The field holds an address, which is data and not a caption.
  ExcludeFromTranslation(edtEMailItems);
}
