/*
 * Keeps a number as the text of an edit box. Reading parses that text afresh and writing clamps,
 * rounds and formats it, both with "." whatever the process's locale.
 */
#include "CurrEdit.h"

#include <algorithm>
#include <cmath>

#include "SysUtils.h"

namespace {

bool ParseNumber(const std::string& text, double& value) {
  std::string s = Trim(text);
  // A comma is taken as a decimal point and not as a thousands separator: "1,234" reads as 1.234.
  std::replace(s.begin(), s.end(), ',', '.');
  TFormatSettings fs;
  fs.DecimalSeparator = ".";
  return TryStrToFloat(s, value, fs);
}

}  // namespace

TCustomNumEdit::TCustomNumEdit(TComponent* owner) : TCustomEdit(owner) { SetValue(0); }

double TCustomNumEdit::Value() const {
  double value = 0;
  return ParseNumber(Text(), value) ? value : 0;
}

double TCustomNumEdit::CheckValue(double value) const {
  // std::clamp needs MinValue below MaxValue here.
  return MaxValue != MinValue ? std::clamp(value, MinValue, MaxValue) : value;
}

void TCustomNumEdit::SetValue(double value) {
  TFormatSettings fs;
  fs.DecimalSeparator = ".";
  SetText(FloatToStrF(CheckValue(value), TFloatFormat::ffFixed, 18, std::max(DecimalPlaces, 0), fs));
}

void TCustomNumEdit::SetOperatorValue(const std::string& value) {
  double number = 0;
  if (!ParseNumber(value, number)) throw Exception(ClassName() + " \"" + Name() + "\": \"" + value + "\" is no number");
  if (ReadOnly || !Enabled()) RefuseValue(value);
  SetValue(number);
}
