#include "ConvertUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Decimal.h"
#include "SysUtils.h"

namespace {

const char* const kDigitWords[] = {"ноль", "од",    "дв",   "три",    "четыре",
                                   "пять", "шесть", "семь", "восемь", "девять"};
const char* const kEndingsOfOne[] = {"ин", "на", "но"};  // by gender
const char* const kEndingsOfTwo[] = {"а", "е", "а"};     // два окна, as два рубля
const char* const kTeenStems[] = {"один", "две", "три",   "четыр", "пят",
                                  "шест", "сем", "восем", "девят"};
const char* const kTensWords[] = {
    "",          "",           "двадцать",  "тридцать",    "сорок",
    "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char* const kHundredsWords[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                      "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
// Group names from the thousands up; thousands are counted in the feminine.
const char* const kGroupNames[] = {"тысяч|а|и|", "миллион||а|ов", "миллиард||а|ов",
                                   "триллион||а|ов"};
constexpr std::string_view kNameDelimiters = " .,/|\\:;\"";

[[noreturn]] void ConvertError(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::string DigitWord(int digit, int gender) {
  if (digit == 1) return std::string(kDigitWords[1]) + kEndingsOfOne[gender];
  if (digit == 2) return std::string(kDigitWords[2]) + kEndingsOfTwo[gender];
  return kDigitWords[digit];
}

std::string TeenWord(int digit) {
  if (digit == 0) return "десять";
  return std::string(kTeenStems[digit - 1]) + "надцать";
}

// The gender a group's count is said in: the unit's for the units group,
// feminine for thousands, masculine above.
int GroupGender(int group, int gender) {
  if (group == 0) return gender;
  return group == 1 ? genderFeminine : genderMasculine;
}

std::string GroupUnitText(int group, std::string_view digits) {
  if (group == 0) return {};
  if (group > 4) return " ... ";
  return " " + PickWordForm(kGroupNames[group - 1], PluralIndex(digits)) + " ";
}

// The value as fixed-point text with "." as the point, rounded to `digits`
// decimals.
std::string FixedText(double value, int digits) {
  static const TFormatSettings invariant = TFormatSettings::Invariant();
  return FloatToStrF(value, TFloatFormat::ffFixed, 18, digits, invariant);
}

// Amounts the words can spell: finite and under 10^18 (eighteen digits, the
// precision of the fixed-point text).
constexpr double kLargestSpelledAmount = 1e18;

void CheckSpellable(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= kLargestSpelledAmount) {
    const TFormatSettings invariant = TFormatSettings::Invariant();
    throw EConvertError("'" + FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, invariant) +
                        "' is not an amount that can be written in words");
  }
}

// An amount rounded to `digits` decimals, split at the point. The sign is
// kept apart so that -0.40 stays negative while -0.001 rounds to a plain 0.
struct TSignedAmount {
  bool Negative = false;
  std::string Integer;  // digits only
  std::string Fraction;
};

TSignedAmount SplitSignedAmount(int digits, double value) {
  Assert(digits >= 0, "ConvertUnit: negative number of decimals");
  CheckSpellable(value);
  // Rounded on the decimal the value stands for, so 2.675 reads 2,68.
  std::string text = FixedText(RoundDecimal(value, digits, TRoundRule::HalfAwayFromZero), digits);
  TSignedAmount amount;
  if (text.starts_with('-')) {
    text.erase(0, 1);
    amount.Negative = text.find_first_of("123456789") != std::string::npos;
  }
  const size_t point = text.find('.');
  amount.Integer = text.substr(0, point);
  if (point != std::string::npos) amount.Fraction = text.substr(point + 1);
  return amount;
}

// The integer part of an amount in words and the unit's form for it (the
// gender marker taken from the unit name).
struct TIntegerWords {
  std::string Words;
  std::string Unit;
};

TIntegerWords IntegerInWords(const TSignedAmount& amount, std::string unitName) {
  const int gender = ExtractGenderMarker(unitName);
  // Without the blank a round million or thousand ends with, so that one
  // blank stands before the unit: "Один миллион руб.".
  std::string words = NumberTextToWords(amount.Integer, gender);
  while (words.ends_with(' ')) words.pop_back();
  if (amount.Negative) words = "минус " + words;
  return {std::move(words), PickWordForm(unitName, PluralIndex(amount.Integer))};
}

std::string FractionText(const std::string& fraction, std::string fractionName) {
  ExtractGenderMarker(fractionName);
  return fraction + " " + PickWordForm(fractionName, PluralIndex(fraction));
}

std::string FirstCharacter(std::string_view text) { return Utf8Copy(text, 0, 1); }

std::string Capitalized(std::string_view word) {
  const std::string first = FirstCharacter(word);
  return AnsiUpperCase(first) + AnsiLowerCase(word.substr(first.size()));
}

std::string Initial(std::string_view word) { return AnsiUpperCase(FirstCharacter(word)) + "."; }

// The text up to the first name delimiter, and the rest trimmed of them.
std::pair<std::string, std::string> SplitFirstWord(std::string_view text) {
  const size_t cut = text.find_first_of(kNameDelimiters);
  if (cut == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, cut)), TrimNameDelimiters(text.substr(cut))};
}

}  // namespace

// --- numbers ------------------------------------------------------------------

std::string NumberToWords(int gender, double value) {
  return NumberTextToWords(FixedText(value, 0), gender);
}

std::string NumberTextToWords(std::string_view text, int gender) {
  std::string_view digits = text;
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  digits = digits.substr(0, digits.find('.'));
  if (digits.empty()) ConvertError(text);

  std::string result;
  int group = 0;
  for (size_t end = digits.size(); end > 0; ++group) {
    const size_t length = std::min<size_t>(end, 3);
    end -= length;
    const std::string_view triple = digits.substr(end, length);
    if (triple.find_first_not_of('0') == std::string_view::npos) continue;
    result =
        TripleToWords(triple, GroupGender(group, gender)) + GroupUnitText(group, triple) + result;
  }
  if (result.empty()) return kDigitWords[0];
  return negative ? "минус " + result : result;
}

std::string TripleToWords(std::string_view digits, int gender) {
  Assert(gender >= genderMasculine && gender <= genderNeuter, "ConvertUnit: gender out of range");
  if (digits.empty() || digits.size() > 3 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    ConvertError(digits);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);

  const int first = digits[0] - '0';
  switch (digits.size()) {
    case 1: return DigitWord(first, gender);
    case 2: {
      const int second = digits[1] - '0';
      if (first == 1) return TeenWord(second);
      if (second == 0) return kTensWords[first];
      return std::string(kTensWords[first]) + " " + DigitWord(second, gender);
    }
    default:
      if (digits.substr(1) == "00") return kHundredsWords[first];
      return std::string(kHundredsWords[first]) + " " + TripleToWords(digits.substr(1), gender);
  }
}

// --- word forms ---------------------------------------------------------------

int PluralIndex(std::string_view text) {
  const size_t n = text.size();
  if (n >= 2 && text[n - 2] == '1') return 3;
  if (n == 0) return 3;
  switch (text[n - 1]) {
    case '1': return 1;
    case '2':
    case '3':
    case '4': return 2;
    default: return 3;
  }
}

std::string PickWordForm(std::string_view forms, int n) {
  const size_t bar = forms.find('|');
  if (bar == std::string_view::npos) return std::string(forms);
  std::string_view part = forms.substr(bar + 1);
  // Form n, or the last form written when the text has fewer.
  for (int i = 1; i < n; ++i) {
    const size_t next = part.find('|');
    if (next == std::string_view::npos) break;
    part.remove_prefix(next + 1);
  }
  return std::string(forms.substr(0, bar)) + std::string(part.substr(0, part.find('|')));
}

int ExtractGenderMarker(std::string& unitName) {
  const size_t open = unitName.find('(');
  if (open == std::string::npos) return genderMasculine;
  const size_t close = unitName.find(')', open);
  if (close == std::string::npos) return genderMasculine;
  const std::string letter =
      FirstCharacter(std::string_view(unitName).substr(open + 1, close - open - 1));
  unitName.erase(open, close - open + 1);
  if (letter == "F" || letter == "Ж") return genderFeminine;
  if (letter == "U" || letter == "С") return genderNeuter;
  return genderMasculine;
}

std::string PluralForm(int n, const std::string& form1, const std::string& form2,
                       const std::string& form5) {
  n = std::abs(n);
  const int last = n % 10;
  const bool teen = n / 10 % 10 == 1;
  if (last == 1 && !teen) return form1;
  if (teen || last == 0 || last >= 5) return form5;
  return form2;
}

// --- amounts --------------------------------------------------------------------

std::string AmountToWords(int digits, std::string unitName, std::string fractionName,
                          double value) {
  const TSignedAmount amount = SplitSignedAmount(digits, value);
  const TIntegerWords integer = IntegerInWords(amount, std::move(unitName));
  std::string result = integer.Words + " " + integer.Unit;
  if (digits > 0) result += " " + FractionText(amount.Fraction, std::move(fractionName));
  const std::string first = FirstCharacter(result);
  return AnsiUpperCase(first) + result.substr(first.size());
}

std::string MoneyToWords(double value) { return AmountToWords(2, "руб.", "коп.", value); }

// The digits and the words come from the same rounded amount, so that 2.999
// reads "3 (три) руб. 00 коп."; a negative amount keeps its sign even when its
// integer part is 0 ("-0 (минус ноль) руб. 40 коп."), one rounded to zero
// reads "0".
std::string AmountToDigitsAndWords(int digits, std::string unitName, std::string fractionName,
                                   double value) {
  const TSignedAmount amount = SplitSignedAmount(digits, value);
  const TIntegerWords integer = IntegerInWords(amount, std::move(unitName));
  std::string result = (amount.Negative ? "-" : "") + IntToStr(StrToInt64(amount.Integer)) +
                       " (" + integer.Words + ") " + integer.Unit;
  if (digits > 0) result += " " + FractionText(amount.Fraction, std::move(fractionName));
  return result;
}

std::string GetRoubleWord(double amount) {
  CheckSpellable(amount);
  const int64_t roubles = std::llabs(static_cast<int64_t>(std::trunc(amount)));
  return PluralForm(static_cast<int>(roubles % 100), "рубль", "рубля", "рублей");
}

// The kopecks are the two decimals MoneyToWords writes for the same amount.
std::string GetKopeckWord(int gramCase, double amount) {
  const TSignedAmount rounded = SplitSignedAmount(2, amount);
  return PluralForm(StrToInt(rounded.Fraction), gramCase == 1 ? "копейку" : "копейка", "копейки",
                    "копеек");
}

// --- names ----------------------------------------------------------------------

std::string TrimNameDelimiters(std::string_view text) {
  const std::string trimmed = Trim(text);
  const size_t first = trimmed.find_first_not_of(kNameDelimiters);
  if (first == std::string::npos) return {};
  const size_t last = trimmed.find_last_not_of(kNameDelimiters);
  return trimmed.substr(first, last - first + 1);
}

std::string SurnameWithInitials(const std::string& fullName) {
  const auto [surname, rest] = SplitFirstWord(TrimNameDelimiters(fullName));
  const auto [name, patronymic] = SplitFirstWord(rest);
  if (surname.empty() || name.empty()) return fullName;
  std::string result = Capitalized(surname) + " " + Initial(name);
  if (!patronymic.empty()) result += Initial(patronymic);
  return result;
}

// --- dates ----------------------------------------------------------------------

void UseFourDigitYears() {
  TFormatSettings& fs = FormatSettings();
  std::string format = UpperCase(fs.ShortDateFormat);
  const size_t year = format.find('Y');
  if (year == std::string::npos) {
    format += fs.DateSeparator + "YYYY";
  } else {
    const size_t yearEnd = std::min(format.find_first_not_of('Y', year), format.size());
    if (yearEnd - year < 4) format.insert(year, 4 - (yearEnd - year), 'Y');
  }
  fs.ShortDateFormat = format;
}

namespace {

// Every plug-in shows four-digit years from the moment it is loaded; a
// failure here must not stop the load.
[[maybe_unused]] const bool GFourDigitYears = [] {
  try {
    UseFourDigitYears();
  } catch (...) {
  }
  return true;
}();

}  // namespace
