#include "Controls.h"

#include <algorithm>

#include "SysUtils.h"

// --- TControl --------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
  WindowProc = [this](TMessage& message) { WndProc(message); };
}

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) {
    auto& siblings = FParent->FControls;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
  FParent = parent;
  if (FParent) FParent->FControls.push_back(this);
}

void TControl::SetText(const std::string& value) {
  if (value == FText) return;
  Perform(WM_SETTEXT, 0, TextParam(value.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

bool TControl::HasPublishedProp(std::string_view) const { return false; }

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  WindowProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& message) {
  if (message.Msg == WM_SETTEXT) {
    FText = ParamText(message.LParam);
    message.Result = 1;
  }
}

bool TControl::NameIn(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [name](std::string_view n) { return SameText(n, name); });
}

// --- TWinControl -----------------------------------------------------------------

TWinControl::~TWinControl() {
  while (!FControls.empty()) delete FControls.back();  // its destructor takes it off the list
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FControls[static_cast<size_t>(index)];
}
