#include "Spin.h"

#include <algorithm>

#include "SysUtils.h"

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner) { SetText("0"); }

int TSpinEdit::Value() const {
  int value = 0;
  return TryStrToInt(Trim(Text()), value) ? value : MinValue;
}

int TSpinEdit::CheckValue(int value) const {
  return MaxValue != MinValue ? std::clamp(value, MinValue, MaxValue) : value;
}

void TSpinEdit::SetValue(int value) { SetText(std::to_string(CheckValue(value))); }

void TSpinEdit::UpClick() {
  if (!ReadOnly && Enabled()) SetValue(Value() + Increment);
}

void TSpinEdit::DownClick() {
  if (!ReadOnly && Enabled()) SetValue(Value() - Increment);
}
