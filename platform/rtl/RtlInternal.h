// Helpers the rtl's own sources share; not for use outside platform/rtl.
#pragma once

#include <string>
#include <string_view>

namespace rtl_detail {

// value = 0.D1 D2 ... Dn × 10^Exponent. Count is 0 when the value is (or
// rounds to) zero; trailing zeros are never kept.
struct TFloatRec {
  bool Negative = false;
  bool NaN = false;
  bool Infinite = false;
  int Exponent = 0;
  int Count = 0;
  char Digits[20] = {};

  bool IsZero() const { return Count == 0; }
  char Digit(int i) const { return i >= 0 && i < Count ? Digits[i] : '0'; }
};

// Rounds to at most `precision` significant digits and at most `decimals`
// digits after the point, half away from zero. The rounding works on the
// value as its 15 significant digits read (17 for values of 1e15 and more,
// so that whole numbers keep every digit), so that 1.005 rounds to 1.01 as it
// is written, not down as the nearest binary fraction lies.
TFloatRec FloatToDecimal(double value, int precision, int decimals);

// "NAN", "INF", "-INF" for values that are not finite.
std::string SpecialFloatText(const TFloatRec& rec);

// Appends the integer digits of rec (at least "0"), grouped with the
// thousands separator when `thousands` is set.
void AppendIntegerPart(std::string& out, const TFloatRec& rec, const std::string& thousands);

// "-ddd.ddd" with exactly `decimals` digits after the separator; grouping as
// above. No minus sign for a value that rounded to zero.
std::string FormatFixed(const TFloatRec& rec, int decimals, const std::string& decimalSep,
                        const std::string& thousands);

// Undoubles the quoted text that starts at s[pos] (the quote character) and
// moves pos past the closing quote, or to the end when the quote is not closed.
std::string ExtractQuotedStr(std::string_view s, size_t& pos, char quote);

}  // namespace rtl_detail
