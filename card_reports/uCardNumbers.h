// Graphic numbers of cards have 16 digits: as numbers they stay exact in a
// double (below 2^53), and as texts they are written digit by digit, never
// in exponent form.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "SysUtils.h"
#include "Variant.h"

// The number of a graphic number text; a text that is no whole number raises.
inline double GraphicNumberValue(const std::string& Text) {
  const std::string digits = Trim(Text);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
    throw Exception("\"" + Text + "\" is not a card's graphic number");
  return std::stod(digits);
}

// A graphic number as a workbook cell takes it: its digits as text. A
// spreadsheet keeps 15 significant digits of a number, so a 16-digit card
// number written as a number would show another card's number.
inline Variant GraphicNumberCell(const std::string& Text) {
  GraphicNumberValue(Text);  // a text that is no graphic number raises
  return Variant(Trim(Text));
}

// The text of a graphic number: every digit, no exponent, no decimals.
inline std::string GraphicNumberText(double Value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.0f", std::trunc(Value));
  return text;
}

// A graphic number held as a number or as a text.
inline std::string GraphicNumberText(const Variant& Value) {
  if (Value.IsEmptyOrNull()) return {};
  if (Value.IsStr()) return Trim(Value.AsString());
  return GraphicNumberText(Value.AsDouble());
}
