/*
 * Presses speed buttons: SetDown releases the others of the group on the same parent, and Click
 * calls it before the inherited click.
 */
#include "Buttons.h"

void TSpeedButton::SetDown(bool value) {
  if (GroupIndex == 0) value = false;
  if (value == FDown) return;
  FDown = value;
  if (!value || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (other && other != this && other->GroupIndex == GroupIndex) other->FDown = false;
  }
}

void TSpeedButton::Click() {
  // Without AllowAllUp the argument is true either way, so clicking the button that is down leaves
  // it down.
  if (GroupIndex != 0) SetDown(!FDown || !AllowAllUp);
  TGraphicControl::Click();
}

void TSpeedButton::SetOperatorValue(const std::string&) {
  if (!Enabled() || !Visible()) RefuseValue("click");
  Click();
}
