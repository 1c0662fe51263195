#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using Int = __int128;

constexpr Int MaxUnits = std::numeric_limits<Int>::max();

Int Abs(Int x) { return x < 0 ? -x : x; }

// x * 10^k, or none when it overflows.
std::optional<Int> ScaleUp(Int x, int k) {
  for (; k > 0; --k) {
    if (Abs(x) > MaxUnits / 10) return std::nullopt;
    x *= 10;
  }
  return x;
}

// Both decimals at the larger scale.
bool Align(TDecimal& a, TDecimal& b) {
  TDecimal& low = a.Scale < b.Scale ? a : b;
  const int scale = a.Scale < b.Scale ? b.Scale : a.Scale;
  auto units = ScaleUp(low.Units, scale - low.Scale);
  if (!units) return false;
  low.Units = *units;
  low.Scale = scale;
  return true;
}

// N / D (D > 0) to a whole number by the rule.
Int DivideRounded(Int n, Int d, TRoundRule rule) {
  const Int q = n / d, r = n % d;  // r has n's sign
  if (r == 0) return q;
  const Int away = n < 0 ? q - 1 : q + 1;
  const Int rest = Abs(r), other = d - rest;  // the distances to q and to away
  switch (rule) {
    case TRoundRule::TowardZero: return q;
    case TRoundRule::AwayFromZero: return away;
    case TRoundRule::HalfAwayFromZero: return rest >= other ? away : q;
    case TRoundRule::HalfEven:
      if (rest != other) return rest > other ? away : q;
      return q % 2 == 0 ? q : away;
  }
  return q;
}

std::string UnitsText(Int x) {
  if (x == 0) return "0";
  const bool negative = x < 0;
  std::string digits;
  for (; x != 0; x /= 10) digits.insert(digits.begin(), char('0' + int(Abs(x % 10))));
  return negative ? "-" + digits : digits;
}

// The shortest decimal that reads back as the double, as its digits and the
// power of ten of the first one, when it has at most 15 significant digits.
// The double lies within half a unit of its last bit of that decimal, which
// is less than half a unit of the 15th digit for a normal double: it is
// then also the double's first 15 digits, rounded.
bool ShortDigits(double value, long long& digits, int& exponent) {
  char buf[40];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc()) return false;
  const char* p = buf + (buf[0] == '-' ? 1 : 0);
  int count = 0;
  digits = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0'), ++count;
  if (count > 15 || p == end) return false;
  ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  exponent = 0;
  if (std::from_chars(p, end, exponent).ec != std::errc()) return false;
  if (negative) exponent = -exponent;
  exponent -= count - 1;  // of the last digit
  return true;
}

constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

std::optional<TDecimal> TDecimal::Of(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == std::trunc(value) && std::fabs(value) < 9.2e18)
    return TDecimal{static_cast<Int>(static_cast<long long>(value)), 0};
  TDecimal d;
  long long shortDigits = 0;
  int lastExponent = 0;
  // (Subnormal doubles carry fewer bits, and their shortest decimal may be
  // shorter than their 15 digits.)
  if (std::fabs(value) < 1e15 && std::fabs(value) >= std::numeric_limits<double>::min() &&
      ShortDigits(value, shortDigits, lastExponent)) {
    d = {value < 0 ? -Int(shortDigits) : Int(shortDigits), -lastExponent};
  } else {
    // d.dddddddddddddde±x: 15 significant digits; from 10^15 up they no
    // longer reach the fraction, and the value is taken to its last digit.
    // (to_chars with a precision writes what printf's "%.14e" and "%.16e" do.)
    char buf[40];
    const int precision = std::fabs(value) < 1e15 ? 14 : 16;
    *std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, precision).ptr = '\0';
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    long long digits = 0;
    for (; *p && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0');
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    const int decimals = std::fabs(value) < 1e15 ? 14 : 16;
    d = {negative ? -Int(digits) : Int(digits), decimals - exponent};
  }
  while (d.Scale > 0 && d.Units % 10 == 0) d.Units /= 10, --d.Scale;
  if (d.Scale < 0) {
    auto units = ScaleUp(d.Units, -d.Scale);
    if (!units) return std::nullopt;
    d.Units = *units;
    d.Scale = 0;
  }
  return d;
}

std::string TDecimal::ToString() const {
  std::string s = UnitsText(Abs(Units));
  if (Scale > 0) {
    if (static_cast<int>(s.size()) <= Scale) s.insert(0, static_cast<size_t>(Scale) - s.size() + 1, '0');
    s.insert(s.size() - static_cast<size_t>(Scale), 1, '.');
  }
  return Units < 0 ? "-" + s : s;
}

double TDecimal::ToDouble() const {
  // Both the units and the power of ten exact as doubles: one division or
  // multiplication, rounded once, is the nearest double.
  constexpr Int Exact = Int(1) << 53;
  if (Abs(Units) <= Exact && Scale >= -22 && Scale <= 22)
    return Scale >= 0 ? double(Units) / Pow10[Scale] : double(Units) * Pow10[-Scale];
  const std::string text = UnitsText(Units) + "e" + std::to_string(-Scale);
  return std::strtod(text.c_str(), nullptr);  // correctly rounded
}

std::optional<TDecimal> DecimalAdd(const TDecimal& A, const TDecimal& B) {
  TDecimal a = A, b = B;
  if (!Align(a, b)) return std::nullopt;
  Int sum;
  if (__builtin_add_overflow(a.Units, b.Units, &sum)) return std::nullopt;
  return TDecimal{sum, a.Scale};
}

std::optional<TDecimal> DecimalMultiply(const TDecimal& A, const TDecimal& B) {
  Int product;
  if (__builtin_mul_overflow(A.Units, B.Units, &product)) return std::nullopt;
  return TDecimal{product, A.Scale + B.Scale};
}

std::optional<TDecimal> DecimalDivide(const TDecimal& A, const TDecimal& B, int Decimals, TRoundRule Rule) {
  if (B.Units == 0) return std::nullopt;
  // A / B x 10^Decimals = A.Units x 10^(B.Scale + Decimals - A.Scale) / B.Units
  Int n = A.Units, d = B.Units;
  const int shift = B.Scale + Decimals - A.Scale;
  if (shift >= 0) {
    auto up = ScaleUp(n, shift);
    if (!up) return std::nullopt;
    n = *up;
  } else {
    auto up = ScaleUp(d, -shift);
    if (!up) return std::nullopt;
    d = *up;
  }
  if (d < 0) n = -n, d = -d;
  return TDecimal{DivideRounded(n, d, Rule), Decimals};
}

TDecimal DecimalRound(const TDecimal& A, int Decimals, TRoundRule Rule) {
  if (A.Scale <= Decimals) return A;
  const int drop = A.Scale - Decimals;
  TDecimal r{0, Decimals};
  if (auto divisor = ScaleUp(1, drop))
    r.Units = DivideRounded(A.Units, *divisor, Rule);
  else  // more digits dropped than the units hold: less than half a unit is left
    r.Units = A.Units == 0 || Rule != TRoundRule::AwayFromZero ? 0 : A.Units < 0 ? -1 : 1;
  if (r.Scale < 0) {  // rounded to tens, hundreds...: back to whole units
    if (auto units = ScaleUp(r.Units, -r.Scale)) r = {*units, 0};
  }
  return r;
}

double DecimalValue(double Value) {
  const auto d = TDecimal::Of(Value);
  return d ? d->ToDouble() : Value;
}

double RoundDecimal(double Value, int Decimals, TRoundRule Rule) {
  const auto d = TDecimal::Of(Value);
  if (!d) return Value;
  const double r = DecimalRound(*d, Decimals, Rule).ToDouble();
  return r == 0 ? 0.0 : r;  // no "-0"
}

double RoundQuotient(double Numerator, double Factor, double Divisor, int Decimals, TRoundRule Rule) {
  if (Divisor == 0) return 0;
  const auto n = TDecimal::Of(Numerator), f = TDecimal::Of(Factor), d = TDecimal::Of(Divisor);
  std::optional<TDecimal> product;
  if (n && f && d) product = DecimalMultiply(*n, *f);
  std::optional<TDecimal> q;
  if (product) q = DecimalDivide(*product, *d, Decimals, Rule);
  if (!q) return RoundDecimal(Numerator * Factor / Divisor, Decimals, Rule);
  const double r = q->ToDouble();
  return r == 0 ? 0.0 : r;
}

double RoundLessPercent(double Amount, double Percent, int Decimals, TRoundRule Rule) {
  const auto p = TDecimal::Of(Percent);
  std::optional<TDecimal> rest;
  if (p) rest = DecimalAdd(TDecimal{100, 0}, TDecimal{-p->Units, p->Scale});
  return RoundQuotient(Amount, rest ? rest->ToDouble() : 100 - Percent, 100, Decimals, Rule);
}

double VatContained(double Amount, double Rate, int Decimals, TRoundRule Rule) {
  if (Rate == 0) return 0;
  const auto r = TDecimal::Of(Rate);
  std::optional<TDecimal> divisor;
  if (r) divisor = DecimalAdd(*r, TDecimal{100, 0});
  return RoundQuotient(Amount, Rate, divisor ? divisor->ToDouble() : Rate + 100, Decimals, Rule);
}

void TDecimalSum::Apply(double Value, bool Negate) {
  FApprox += Negate ? -static_cast<long double>(Value) : static_cast<long double>(Value);
  if (!FExact) return;
  auto d = TDecimal::Of(Value);
  if (d && Negate) d->Units = -d->Units;
  std::optional<TDecimal> sum;
  if (d) sum = DecimalAdd(FSum, *d);
  if (sum)
    FSum = *sum;
  else
    FExact = false;
}

double TDecimalSum::Value() const {
  if (!FExact) return static_cast<double>(FApprox);
  const double v = FSum.ToDouble();
  return v == 0 ? 0.0 : v;
}

double TDecimalSum::Average(long long Count) const {
  if (Count == 0) return 0;
  const long double approx = FApprox / Count;
  if (FExact && approx != 0) {
    // 19 significant digits, more than a double holds, so the nearest double
    // to them is the nearest to the exact quotient.
    const int decimals = 18 - static_cast<int>(std::floor(std::log10(std::fabs(static_cast<double>(approx)))));
    if (auto q = DecimalDivide(FSum, TDecimal{Count, 0}, decimals, TRoundRule::HalfEven)) return q->ToDouble();
  }
  if (FExact && FSum.Units == 0) return 0;
  return static_cast<double>(approx);
}

std::string ShortestNumberText(double Value) {
  if (Value == 0) return "0";
  char buf[40];
  char* end = std::to_chars(buf, buf + sizeof buf, Value).ptr;
  // Up to 15 digits (leading zeros aside): the decimal the double stands for.
  int count = 0;
  bool leading = true;
  for (const char* p = buf; p < end && *p != 'e'; ++p) {
    if (*p < '0' || *p > '9' || (leading && *p == '0')) continue;
    leading = false;
    ++count;
  }
  if (count > 15) end = std::to_chars(buf, buf + sizeof buf, DecimalValue(Value)).ptr;
  return std::string(buf, end);
}
