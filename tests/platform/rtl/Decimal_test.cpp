// Rounding and adding money on the decimals the doubles stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Decimal.h"

namespace {

// Checks that rounding, adding and printing treat a double as the short decimal it stands for and
// not as its exact binary value. The first tests pin down money cases with results worked out by
// hand, using TRoundCase rows for the rounding rules. The later ones compare TDecimal with
// DefinedDecimal, a separate and slower derivation through printf text, over the values from
// DecimalSamples. There strtod decides which double is nearest to a decimal text. Most comparisons
// are exact on purpose, since a result one bit off is a failure here.
struct TRoundCase {
  double Value;
  int Decimals;
  TRoundRule Rule;
  double Expected;
};

// The first two rules differ only on an exact half: 2.5 goes to 2 under Even and to 3 under Away.
// Up moves any remainder away from zero, so 2.01 becomes 3, and Trunc drops it, so 15.79 becomes
// 15.7 at one decimal.
const TRoundRule Even = TRoundRule::HalfEven, Away = TRoundRule::HalfAwayFromZero, Up = TRoundRule::AwayFromZero,
                 Trunc = TRoundRule::TowardZero;

TEST(RoundDecimal, HalvesOfTheDecimalGoWhereTheRuleSays) {
  // Under Even the digit before the half decides: 1749.995 has an odd 9 there and goes up to
  // 1750.00, while 1749.985 has an even 8 and stays at 1749.98. Negative decimals round to the
  // left of the point: at -2 both 1250 and 1234.5 become 1200.
  for (const TRoundCase& c : std::vector<TRoundCase>{
           // 1749.995 is 1749.99499999999989 in binary; x / 0.01 rounded gives 1749.99.
           {1749.995, 2, Even, 1750.00},
           {1749.985, 2, Even, 1749.98},
           {20590.205, 2, Even, 20590.20},
           {20590.215, 2, Even, 20590.22},
           {671.095, 2, Even, 671.10},
           {1307.055, 2, Even, 1307.06},
           {820.455, 2, Even, 820.46},
           {0.005, 2, Even, 0.00},
           {0.015, 2, Even, 0.02},
           {-0.005, 2, Even, 0.00},
           {-0.015, 2, Even, -0.02},
           {-1749.995, 2, Even, -1750.00},
           {0.005, 2, Away, 0.01},
           {-0.005, 2, Away, -0.01},
           {2.675, 2, Away, 2.68},
           {1.005, 2, Away, 1.01},
           {-114.095, 2, Away, -114.10},
           {-114.095, 2, Even, -114.10},
           {1234.5, -2, Away, 1200},
           {1250, -2, Even, 1200},
           {1350, -2, Even, 1400},
           {2.5, 0, Even, 2},
           {-2.5, 0, Away, -3},
           {2.01, 0, Up, 3},
           {-2.01, 0, Up, -3},
           {2, 0, Up, 2},
           {0.1 + 0.2, 1, Up, 0.3},  // 0.30000000000000004 stands for 0.3
           {15.79, 1, Trunc, 15.7},
           {-15.79, 0, Trunc, -15},
           {12.3456789, 4, Away, 12.3457},
           {12.34565, 4, Even, 12.3456},
       }) {
    // Exact equality: the result must be the very double that the expected literal compiles to.
    EXPECT_EQ(RoundDecimal(c.Value, c.Decimals, c.Rule), c.Expected)
        << c.Value << " to " << c.Decimals << " rule " << int(c.Rule);
  }
  // -0.0 compares equal to 0.0, so the sign bit has to be looked at directly.
  EXPECT_FALSE(std::signbit(RoundHalfEven(-0.005)));  // no "-0" in a cell
  EXPECT_EQ(RoundHalfEven(1749.995), 1750.0);
  EXPECT_EQ(RoundHalfAway(2.675), 2.68);
}

TEST(RoundDecimal, ValuesThatDriftInBinaryRoundAsTheirDecimals) {
  // 21 673.90 x 0.95 is 20590.204999999998 in binary: the decimal is 20 590,205.
  EXPECT_EQ(RoundQuotient(21673.90, 95, 100, 2, Even), 20590.20);
  EXPECT_EQ(RoundLessPercent(21673.90, 5, 2, Even), 20590.20);
  EXPECT_EQ(RoundLessPercent(21673.70, 5, 2, Even), 20590.02);  // 20 590,015
  // 8162.32 / 0.01 and back leaves 8162.320000000001 when done in binary.
  EXPECT_EQ(RoundHalfEven(8162.32), 8162.32);
  // 1.1 + 2.2 = 3.3000000000000003 stands for 3.3
  EXPECT_EQ(DecimalValue(1.1 + 2.2), 3.3);
  EXPECT_EQ(DecimalValue(43356.240000000005), 43356.24);
  EXPECT_EQ(DecimalValue(11064984.580000011), 11064984.58);
  EXPECT_EQ(DecimalValue(-114.10000000000001), -114.1);
  // This number has 16 digits; cutting it to 15 like a fraction would change it.
  EXPECT_EQ(DecimalValue(7826010000000018.0), 7826010000000018.0);  // whole numbers stay as they are
  // A price as a quotient: 100.00 over 3 litres.
  EXPECT_EQ(RoundQuotient(100, 1, 3, 2, Even), 33.33);
  // 1/8 is exactly 0.125, a true half, so the two rules part here: 0.12 and 0.13.
  EXPECT_EQ(RoundQuotient(1, 1, 8, 2, Even), 0.12);
  EXPECT_EQ(RoundQuotient(1, 1, 8, 2, Away), 0.13);
  // A zero divisor gives 0 and raises nothing; callers have to tell that apart from a real zero
  // themselves.
  EXPECT_EQ(RoundQuotient(5, 1, 0, 2, Even), 0);
  EXPECT_EQ(RoundQuotient(-1, 1, 8, 2, Away), -0.13);
  // The sign may come from either operand, and Away still moves the half away from zero.
  EXPECT_EQ(RoundQuotient(1, 1, -8, 2, Away), -0.13);
}

// The tax is already inside the amount, so the part is amount x rate / (100 + rate): 120 at 20
// gives 120 x 20 / 120 = 20.
TEST(VatContained, IsTheRatePartOfTheAmountRoundedOnTheDecimal) {
  // 10 499,97 at 20 % contains 1 749,995 exactly.
  EXPECT_EQ(VatContained(10499.97, 20, 2, Even), 1750.00);
  EXPECT_EQ(VatContained(4026.57, 20, 2, Even), 671.10);  // 671,095
  // 671.085 has an even 8 before the half and stays at .08, while 671.095 one line up goes to .10.
  EXPECT_EQ(VatContained(4026.51, 20, 2, Even), 671.08);  // 671,085
  EXPECT_EQ(VatContained(120, 20, 2, Even), 20);
  EXPECT_EQ(VatContained(100, 0, 2, Even), 0);
  EXPECT_EQ(VatContained(110, 10, 2, Even), 10);
  EXPECT_EQ(VatContained(-10499.97, 20, 2, Even), -1750.00);
  EXPECT_EQ(VatContained(10499.97, 20, 2, Away), 1750.00);
  EXPECT_EQ(VatContained(100, 18, 2, Even), 15.25);  // 15,2542...
}

TEST(DecimalSum, LongRunsOfSmallAmountsAddUpExactly) {
  TDecimalSum sum;
  double plain = 0;
  for (int i = 0; i < 1000; ++i) sum.Add(0.10), plain += 0.10;
  // Makes sure the plain sum really drifts; otherwise the exact check below would prove nothing.
  EXPECT_NE(plain, 100.0);  // 99.9999999999986
  EXPECT_EQ(sum.Value(), 100.0);
  for (double v : {0.03, 1.23, 10.11, 0.05, 2.675}) sum.Add(v);
  // The five amounts add 14.095 to the 100. The sum keeps all three decimals and does not round to
  // kopecks on the way.
  EXPECT_EQ(sum.Value(), 114.095);
  sum.Subtract(114.095);
  // Taking the same amount off again leaves a true zero, with no binary residue.
  EXPECT_EQ(sum.Value(), 0.0);
  TDecimalSum litres;
  for (int i = 0; i < 7; ++i) litres.Add(1.001);
  EXPECT_EQ(litres.Value(), 7.007);
  EXPECT_EQ(litres.Average(7), 1.001);
  TDecimalSum thirds;
  thirds.Add(1), thirds.Add(1), thirds.Add(0);
  // 2/3 has no finite decimal, so here a tolerance is right.
  EXPECT_DOUBLE_EQ(thirds.Average(3), 2.0 / 3);
  EXPECT_EQ(TDecimalSum().Value(), 0.0);
  // A value outside the decimal range still adds up as a double.
  TDecimalSum huge;
  huge.Add(1e300), huge.Add(1);
  // At this size the added 1 is far below the last digit a double holds, so the sum stays 1e300.
  EXPECT_EQ(huge.Value(), 1e300);
}

TEST(ShortestNumberText, IsTheDecimalTheValueStandsFor) {
  EXPECT_EQ(ShortestNumberText(43356.240000000005), "43356.24");
  EXPECT_EQ(ShortestNumberText(-114.10000000000001), "-114.1");
  EXPECT_EQ(ShortestNumberText(3805.7299999999996), "3805.73");
  EXPECT_EQ(ShortestNumberText(0.1 + 0.2), "0.3");
  EXPECT_EQ(ShortestNumberText(1749.995), "1749.995");
  // Negative zero is written without its sign.
  EXPECT_EQ(ShortestNumberText(-0.0), "0");
  EXPECT_EQ(ShortestNumberText(1e-7), "1e-07");
  EXPECT_EQ(ShortestNumberText(7826010000000018.0), "7826010000000018");
  EXPECT_EQ(ShortestNumberText(45337.4375), "45337.4375");
}

// The decimal a double stands for, by its definition: the first 15
// significant digits ("%.14e"), or the last digit from 10^15 up, written
// without trailing zeros; and the double nearest a decimal text.
std::string DefinedDecimal(double value) {
  char buf[64];
  // Whole numbers are printed in full, so a 16-digit one keeps its last digit. The bound stays
  // below the largest long long, about 9.22e18, which keeps the cast defined. The cast also turns
  // -0.0 into a plain "0".
  if (value == std::trunc(value) && std::fabs(value) < 9.2e18) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    return buf;
  }
  std::snprintf(buf, sizeof buf, std::fabs(value) < 1e15 ? "%.14e" : "%.16e", value);
  std::string text = buf;
  const size_t e = text.find('e');
  // Reads the signed number after the 'e', so "+03" gives 3.
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (text[i] >= '0' && text[i] <= '9') digits += text[i];
  const bool negative = text[0] == '-';
  // digits are d.ddd x 10^exponent: place the point.
  const int point = exponent + 1;  // digits before the point
  // 1749.995 prints as 1.74999500000000e+03, so the point comes after 4 digits: whole is "1749"
  // and fraction is "99500000000", which the loop below trims to "995".
  std::string whole, fraction;
  if (point <= 0) {
    whole = "0";
    // For 0.005 the exponent is -3 and point is -2, so two zeros go in front of the digits and the
    // text becomes "0.005".
    fraction = std::string(size_t(-point), '0') + digits;
  } else if (size_t(point) >= digits.size()) {
    // For 1.5e20 there are 17 digits but 21 places before the point, so four zeros are added.
    whole = digits + std::string(size_t(point) - digits.size(), '0');
  } else {
    whole = digits.substr(0, size_t(point));
    fraction = digits.substr(size_t(point));
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
  return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

// Doubles from every kind the reports meet: money, litres, prices, dates
// with times, drifted sums, long fractions, huge and tiny values.
std::vector<double> DecimalSamples() {
  std::vector<double> values = {0.1 + 0.2,
                                43356.240000000005,
                                -114.10000000000001,
                                3805.7299999999996,
                                1749.995,
                                20590.205,
                                2.675,
                                -0.005,
                                1e-7,
                                1.0 / 3,
                                2.0 / 3,
                                45337.4375,
                                45337.999988425923,
                                123456789012345.67,
                                99999999999999.99,
                                999999999999999.9,
                                0.000123456789012345678,
                                1234567.8901234567,
                                7826010000000018.0,
                                1000000000000000.25,
                                4503599627370495.5,
                                1e300,
                                -1e-300,
                                5e-324,
                                -2.5e-320,
                                2.2250738585072014e-308,
                                9.2e18,
                                1.5e20};
  // A fixed seed keeps the run repeatable. The engine's sequence is set by the C++ standard but
  // that of the distributions is not, so another standard library may draw other samples.
  std::mt19937_64 random(20240331);
  std::uniform_int_distribution<long long> kopecks(-10000000000LL, 10000000000LL);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  std::uniform_int_distribution<int> power(-20, 20);
  for (int i = 0; i < 20000; ++i) {
    // Money has two decimals. For litres the integer division by 10 comes first, so dividing by
    // 1000 afterwards leaves a number of at most three decimals.
    const double money = double(kopecks(random)) / 100, litres = double(kopecks(random) / 10) / 1000;
    values.push_back(money);
    values.push_back(litres);
    values.push_back(money * 1.2);                // drifted products
    values.push_back(money + litres + 0.1);       // drifted sums
    values.push_back(any(random));                // 16 and 17 digits
    values.push_back(any(random) * std::pow(10.0, power(random)));
  }
  return values;
}

TEST(TDecimal, EveryDoubleIsTheDecimalOfItsFirstFifteenDigits) {
  for (const double value : DecimalSamples()) {
    // Hexadecimal form shows every bit of the double, so a failing value can be pasted back
    // exactly.
    SCOPED_TRACE(testing::Message() << std::hexfloat << value);
    const std::string defined = DefinedDecimal(value);
    const auto d = TDecimal::Of(value);
    if (!d) {  // beyond the decimal range
      // Giving up is accepted only from 1e38 up, as for the 1e300 sample. Tiny values such as
      // 5e-324 must still yield a decimal.
      EXPECT_GE(std::fabs(value), 1e38);
      continue;
    }
    std::string text = d->ToString();
    // ToString keeps the zeros of its scale, but the defined text has none. They may be cut only
    // behind a point, or "100" would turn into "1".
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
    EXPECT_EQ(text, defined);
    const double nearest = std::strtod(defined.c_str(), nullptr);
    // The decimal's own conversion and DecimalValue must both land on the double that strtod finds
    // for the text.
    EXPECT_EQ(d->ToDouble(), nearest);
    EXPECT_EQ(DecimalValue(value), nearest);
    char shortest[64];
    std::snprintf(shortest, sizeof shortest, "%.17g", nearest);
    EXPECT_EQ(std::strtod(ShortestNumberText(value).c_str(), nullptr), nearest);
    // Seventeen digits are enough to restore any double, so that text is the upper limit for one
    // that claims to be the shortest.
    if (nearest != 0) EXPECT_LE(ShortestNumberText(value).size(), std::string(shortest).size());
  }
}

TEST(TDecimal, ToDoubleIsTheNearestDoubleOfTheDecimal) {
  // A decimal is a whole number and a scale: {1, 1} is 1 / 10 = 0.1, and a negative scale
  // multiplies, so {7, -22} is 7 x 10^22. In the row with 2^53 + 1 the digits do not fit a double
  // themselves; converting them first and dividing afterwards would round twice and could miss the
  // nearest double.
  const struct {
    TDecimal Value;
    const char* Text;
  } cases[] = {
      {{1, 1}, "0.1"},
      {{-3, 1}, "-0.3"},
      {{174999500, 5}, "1749.995"},
      {{(__int128(1) << 53) + 1, 2}, "90071992547409.93"},
      {{(__int128(1) << 53), 22}, "0.0000009007199254740992"},
      {{123456789, 23}, "0.00000000000000123456789"},
      {{7, -22}, "70000000000000000000000"},
      {{12345678901234567, -3}, "12345678901234567000"},
      {{__int128(1) << 100, 0}, "1267650600228229401496703205376"},
      {{0, 7}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(c.Value.ToDouble(), std::strtod(c.Text, nullptr));
  }
}

TEST(TDecimal, TextAndArithmetic) {
  const TDecimal a = *TDecimal::Of(1749.995), b = *TDecimal::Of(-0.005);
  EXPECT_EQ(a.ToString(), "1749.995");
  EXPECT_EQ(b.ToString(), "-0.005");
  // A sum keeps the larger scale of its operands, so the last zero stays in the text.
  EXPECT_EQ(DecimalAdd(a, b)->ToString(), "1749.990");
  EXPECT_EQ(DecimalMultiply(a, *TDecimal::Of(2))->ToDouble(), 3499.99);
  // 1749.995 / 3 is 583.33166..., rounded to 583.3317 at the four decimals asked for.
  EXPECT_EQ(DecimalDivide(a, *TDecimal::Of(3), 4, TRoundRule::HalfEven)->ToString(), "583.3317");
  // A default TDecimal is zero. Dividing by it gives an empty result and no exception, so callers
  // must test before they dereference; the same goes for NaN below.
  EXPECT_FALSE(DecimalDivide(a, TDecimal{}, 2, TRoundRule::HalfEven));
  EXPECT_FALSE(TDecimal::Of(std::nan("")));
  EXPECT_EQ(DecimalRound(a, 2, TRoundRule::HalfEven).ToString(), "1750.00");
}

}  // namespace
