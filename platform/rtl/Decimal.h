// Money and quantities as the decimals they stand for.
//
// A figure comes from the database as a double, the double nearest a decimal
// of the centre's data (13,45; 2,675 litres). Arithmetic on the doubles
// drifts (0,1 + 0,2 = 0.30000000000000004) and rounding the drifted value
// goes wrong on halves (1749,995 is 1749.99499999999989 in binary). Here a
// double is taken as the decimal it stands for: its first 15 significant
// digits, which every decimal of up to 15 digits survives a round trip
// through a double with, and which strip the drift that arithmetic leaves
// in the last bits; a whole double, and one of 10^15 or more (where 15
// digits do not reach the fraction), is taken to its last digit. Sums, products and
// quotients are then worked out exactly, and the result is the double
// nearest the exact decimal.
#pragma once

#include <optional>
#include <string>

// How a decimal loses its digits beyond the wanted ones.
enum class TRoundRule {
  HalfEven,          // to the nearest, an exact half to the even neighbour
  HalfAwayFromZero,  // to the nearest, an exact half away from zero (Oracle's ROUND)
  AwayFromZero,      // any fraction one unit away from zero (2,01 -> 3; -2,01 -> -3)
  TowardZero,        // the fraction dropped (Oracle's TRUNC)
};

// An exact decimal: Units / 10^Scale.
struct TDecimal {
  __int128 Units = 0;
  int Scale = 0;

  // The decimal a double stands for; none for NaN, infinities and values
  // that do not fit (beyond 10^38).
  static std::optional<TDecimal> Of(double Value);
  // The double nearest the decimal.
  double ToDouble() const;
  std::string ToString() const;  // "-1749.995"
};

std::optional<TDecimal> DecimalAdd(const TDecimal& A, const TDecimal& B);
std::optional<TDecimal> DecimalMultiply(const TDecimal& A, const TDecimal& B);
// A / B rounded to Decimals places by Rule; none when B is 0 or on overflow.
std::optional<TDecimal> DecimalDivide(const TDecimal& A, const TDecimal& B, int Decimals, TRoundRule Rule);
TDecimal DecimalRound(const TDecimal& A, int Decimals, TRoundRule Rule);

// The double nearest the decimal Value stands for: 0.30000000000000004
// gives 0.3, 43356.240000000005 gives 43356.24.
double DecimalValue(double Value);

// Value rounded to Decimals places (negative: to tens, hundreds...) on the
// decimal it stands for: RoundDecimal(1749.995, 2, HalfEven) is 1750,
// RoundDecimal(20590.205, 2, HalfEven) is 20590.2.
double RoundDecimal(double Value, int Decimals, TRoundRule Rule);

// Money to the kopeck with halves to the even neighbour: RoundTo(x, -2) of
// the agent reports, and any other place that rounds x / 0.01 to even.
inline double RoundHalfEven(double Value, int Decimals = 2) { return RoundDecimal(Value, Decimals, TRoundRule::HalfEven); }
// To the nearest with halves away from zero, as Oracle's ROUND does.
inline double RoundHalfAway(double Value, int Decimals = 2) {
  return RoundDecimal(Value, Decimals, TRoundRule::HalfAwayFromZero);
}

// Numerator x Factor / Divisor worked out exactly, then rounded to Decimals
// places: a fee (sales x percent / 100), a price (sum x 1 / quantity). A
// Divisor of 0 gives 0.
double RoundQuotient(double Numerator, double Factor, double Divisor, int Decimals, TRoundRule Rule);

// Amount x (100 - Percent) / 100, rounded: the sum less a percentage.
double RoundLessPercent(double Amount, double Percent, int Decimals, TRoundRule Rule);

// The VAT contained in an amount at Rate percent: Amount x Rate / (Rate + 100),
// rounded. A rate of 0 gives 0.
double VatContained(double Amount, double Rate, int Decimals, TRoundRule Rule);

// An exact sum of doubles taken as decimals, with NULL-free counting as the
// SQL aggregates and the data-set totals keep it.
class TDecimalSum {
 public:
  void Add(double Value) { Apply(Value, false); }
  void Subtract(double Value) { Apply(Value, true); }
  // The double nearest the exact sum.
  double Value() const;
  // The double nearest the exact sum divided by Count (0 when Count is 0).
  double Average(long long Count) const;

 private:
  void Apply(double Value, bool Negate);
  TDecimal FSum;
  bool FExact = true;      // false once a value fell outside the decimal range
  long double FApprox = 0;  // the plain sum, used then
};

// The text a number is written as in a workbook cell: the shortest decimal
// that stands for the value ("43356.24", "-114.1", "7826010000000018").
std::string ShortestNumberText(double Value);
