/*
 * Keeps the number as the edit's text and converts it at each read. Code and the buttons go
 * through SetValue, which clamps, while typed input goes through SetOperatorValue, which refuses
 * instead.
 */
#include "Spin.h"

#include <algorithm>

#include "SysUtils.h"

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner) { SetText("0"); }

int TSpinEdit::Value() const {
  int value = 0;
  return TryStrToInt(Trim(Text()), value) ? value : MinValue;
}

int TSpinEdit::CheckValue(int value) const {
  // With bounds 0..10, 12 becomes 10; with equal bounds the value passes unchanged. MinValue must
  // not exceed MaxValue, as std::clamp requires.
  return MaxValue != MinValue ? std::clamp(value, MinValue, MaxValue) : value;
}

void TSpinEdit::SetValue(int value) { SetText(std::to_string(CheckValue(value))); }

void TSpinEdit::SetOperatorValue(const std::string& value) {
  CheckOperatorText(*this, value);
  int number = 0;
  if (!TryStrToInt(Trim(value), number))
    throw Exception(ClassName() + " \"" + Name() + "\": \"" + value + "\" is not a whole number");
  if (MaxValue != MinValue && (number < MinValue || number > MaxValue))
    throw Exception(ClassName() + " \"" + Name() + "\": " + std::to_string(number) + " is outside " +
                    std::to_string(MinValue) + ".." + std::to_string(MaxValue));
  // Stores the plain form of the number, so " 7 " becomes "7"; the inherited method still refuses
  // a read-only or disabled edit.
  TCustomEdit::SetOperatorValue(std::to_string(number));
}

void TSpinEdit::UpClick() {
  if (!ReadOnly && Enabled()) SetValue(Value() + Increment);
}

void TSpinEdit::DownClick() {
  if (!ReadOnly && Enabled()) SetValue(Value() - Increment);
}
