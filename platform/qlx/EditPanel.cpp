/*
 * Turns the operator's words into presses of the panel's two buttons.
 */
#include "EditPanel.h"

#include "SysUtils.h"

TEditPanel::TEditPanel(TComponent* owner) : TCustomPanel(owner) {
  BevelOuter = bvNone;
  Edit = new TEdit(this);
  Edit->SetParent(this);
  Edit->ReadOnly = true;
}

void TEditPanel::ClickButton() {
  if (Enabled()) Click();
}

void TEditPanel::ClickDelete() {
  if (!Enabled() || !CanDelete) return;
  bool handled = false;
  // Without a handler, handled stays false and the box is emptied.
  if (OnDeleteClick) OnDeleteClick(this, handled);
  if (!handled) Edit->SetText("");
}

void TEditPanel::SetOperatorValue(const std::string& value) {
  if (!Enabled()) RefuseValue(value);
  // A "delete" while CanDelete is off ends in the refusal, whereas ClickDelete would return
  // silently.
  if (SameText(value, "click"))
    ClickButton();
  else if (SameText(value, "delete") && CanDelete)
    ClickDelete();
  else
    RefuseValue(value);
}
