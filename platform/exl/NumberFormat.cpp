/*
 * Turns cell values into display text under a number format code, and translates such codes
 * between the file's form and a locale's form. FormatValue picks the section by the value's kind
 * and sign, Tokenize breaks that section into tokens, and the tokens steer FormatDate,
 * FormatNumber or FormatGeneral. The two code conversions work on the raw text of one section at a
 * time and use Tokenize just to learn whether the section is a date. No state is kept between
 * calls; the sections are views into the caller's code text, which must outlive them.
 */
#include "NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Folds ASCII letters alone, so the bytes of UTF-8 letters pass through unchanged and the result
// does not depend on the C locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
bool IsDigitPlaceholder(char c) { return c == '0' || c == '#' || c == '?'; }

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would find a match at each
// position.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
}

// Splits a format code into its sections at ";" outside quotes and brackets.
std::vector<std::string_view> Sections(std::string_view code) {
  // The result has at least one element, even for an empty code, so callers may read element 0
  // unchecked. Empty sections are kept because the position of a section decides which values it
  // serves.
  std::vector<std::string_view> parts;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == '\\') ++i;
    else if (c == '[') i = std::min(code.find(']', i), code.size());
    else if (c == ';') parts.push_back(code.substr(start, i - start)), start = i + 1;
  }
  // The last section has no ";" behind it. An unclosed quote or bracket swallows the rest of the
  // code, which then ends up here as part of this section.
  parts.push_back(code.substr(start));
  return parts;
}

// ---------------------------------------------------------------------------
// Tokens of one section

enum class TK { Literal, Digit, Point, Comma, Percent, Exponent, General, Text, Date };

struct TFmtToken {
  TK Kind;
  std::string Text;  // the literal, the date code ("yyyy", "mm", "AM/PM", "[h]"), "E+"
  // Which of "0", "#" or "?" a Digit token was; it stays 0 for the other kinds.
  char Placeholder = 0;
};

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// Reads the section left to right; the order of the tests matters, since quotes, escapes and
// brackets have to be taken before the letters and digits inside them can be seen as codes.
// Letters that match no code become literals, so this does not fail on any input.
std::vector<TFmtToken> Tokenize(std::string_view s) {
  std::vector<TFmtToken> tokens;
  // Adjacent literal pieces are joined into one token. An empty quoted text still makes a token,
  // which keeps such a section from looking empty.
  auto literal = [&](std::string text) {
    if (!tokens.empty() && tokens.back().Kind == TK::Literal) tokens.back().Text += text;
    else tokens.push_back({TK::Literal, std::move(text)});
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i], lc = Lower(c);
    if (c == '"') {
      size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) end = s.size();
      literal(std::string(s.substr(i + 1, end - i - 1)));
      i = end;
    } else if (c == '\\' && i + 1 < s.size()) {
      literal(std::string(1, s[++i]));
    } else if (c == '_' && i + 1 < s.size()) {
      // "_x" reserves the width of x; in plain text one blank stands for it, and x itself is
      // dropped.
      literal(" ");
      ++i;
    } else if (c == '*' && i + 1 < s.size()) {
      ++i;  // repeat-to-fill has no width to fill in a text
    } else if (c == '[') {
      size_t end = std::min(s.find(']', i), s.size());
      std::string inner(s.substr(i + 1, end - i - 1));
      std::string lower = inner;
      std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
      // True when the bracket holds one letter repeated, as in "[hh]", and that letter is h, m or
      // s: an elapsed time. Other brackets without "$", such as a colour or a condition, yield no
      // token. In "[$₽-419]" the text between "$" and "-" becomes the literal "₽".
      if (!lower.empty() && lower.find_first_not_of(lower[0]) == std::string::npos &&
          (lower[0] == 'h' || lower[0] == 'm' || lower[0] == 's'))
        tokens.push_back({TK::Date, "[" + lower + "]"});
      else if (!inner.empty() && inner[0] == '$')  // currency: [$₽-419]
        literal(inner.substr(1, inner.find('-') == std::string::npos ? std::string::npos
                                                                      : inner.find('-') - 1));
      i = end;
    } else if (IsDigitPlaceholder(c)) {
      tokens.push_back({TK::Digit, {}, c});
    } else if (c == '.') {
      tokens.push_back({TK::Point, "."});
    } else if (c == ',') {
      tokens.push_back({TK::Comma, ","});
    } else if (c == '%') {
      tokens.push_back({TK::Percent, "%"});
    } else if (lc == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      tokens.push_back({TK::Exponent, std::string("E") + s[i + 1]});
      ++i;
    } else if (StartsWithNoCase(s.substr(i), "general")) {
      tokens.push_back({TK::General, {}});
      // "general" has seven letters; the loop's own increment takes the seventh.
      i += 6;
    } else if (c == '@') {
      tokens.push_back({TK::Text, {}});
    } else if (StartsWithNoCase(s.substr(i), "am/pm") || StartsWithNoCase(s.substr(i), "a/p")) {
      // The text keeps the case of the code, so FormatDate has to accept both "A" and "a" as its
      // first letter.
      size_t len = StartsWithNoCase(s.substr(i), "am/pm") ? 5 : 3;
      tokens.push_back({TK::Date, std::string(s.substr(i, len))});
      i += len - 1;
    } else if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's') {
      // A run of the same letter is one token in lower case: "MMMM" becomes "mmmm". FormatDate
      // reads the form to show from the length of the run.
      size_t j = i;
      while (j < s.size() && Lower(s[j]) == lc) ++j;
      tokens.push_back({TK::Date, std::string(j - i, lc)});
      i = j - 1;
    } else {
      literal(std::string(1, c));
    }
  }
  return tokens;
}

bool HasKind(const std::vector<TFmtToken>& tokens, TK kind) {
  return std::any_of(tokens.begin(), tokens.end(), [&](const TFmtToken& t) { return t.Kind == kind; });
}

// ---------------------------------------------------------------------------
// Numbers

// The decimal digits of |value| rounded half away from zero to `decimals`
// places, on the 15 significant digits the spreadsheet keeps.
std::string RoundedDigits(double value, int decimals) {
  char text[400];
  // Printing to 15 digits first removes binary noise that would tip the rounding. 1.005 * 100 is
  // slightly below 100.5 in binary; it prints as 100.5, rounds to 101 and so shows as 1.01 instead
  // of 1.00.
  std::snprintf(text, sizeof text, "%.15g", std::fabs(value) * std::pow(10.0, decimals));
  double scaled = std::round(std::strtod(text, nullptr));
  std::string digits;
  // Below 1e18 the value surely fits 64 bits; larger ones are printed as whole numbers, and 400
  // characters hold even the largest double.
  if (scaled < 1e18) {
    digits = std::to_string(uint64_t(scaled));
  } else {
    std::snprintf(text, sizeof text, "%.0f", scaled);
    digits = text;
  }
  // Guarantees at least one digit before the decimals, which lets callers cut off the last
  // `decimals` characters unchecked: 0.05 with 2 decimals gives "5", padded to "005".
  if (digits.size() < size_t(decimals) + 1) digits.insert(0, decimals + 1 - digits.size(), '0');
  return digits;
}

// Expects value without its sign; signNeeded asks for the minus. A first pass counts the
// placeholders and applies percent, a second applies the commas; then the digits are rounded once,
// laid out as integer and fraction text, and merged with the remaining tokens. The scaling must
// come before the rounding, or the wrong digits would be rounded away.
std::string FormatNumber(double value, const std::vector<TFmtToken>& tokens, bool signNeeded,
                         const TXLLocale& locale) {
  // Layout: integer placeholders, then the point and the fraction, then an
  // optional exponent.
  int intCount = 0, fracCount = 0, expDigits = 0;
  bool seenPoint = false, seenExp = false, grouping = false;
  int lastIntDigit = -1;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TFmtToken& t = tokens[i];
    if (t.Kind == TK::Digit) {
      // The counter depends on what has been passed so far: integer, fraction or exponent digits.
      int& count = seenExp ? expDigits : seenPoint ? fracCount : intCount;
      ++count;
      if (!seenPoint && !seenExp) lastIntDigit = int(i);
    } else if (t.Kind == TK::Point && !seenExp) {
      seenPoint = true;
    } else if (t.Kind == TK::Exponent) {
      seenExp = true;
    } else if (t.Kind == TK::Percent) {
      value *= 100;
    }
  }
  for (size_t i = 0; i < tokens.size(); ++i) {  // commas: grouping inside digits, scaling after them
    if (tokens[i].Kind != TK::Comma) continue;
    auto digit = [](const TFmtToken& t) { return t.Kind == TK::Digit; };
    bool digitBefore = std::any_of(tokens.begin(), tokens.begin() + i, digit);
    auto numberEnd = std::find_if(tokens.begin() + i, tokens.end(),
                                  [](const TFmtToken& t) { return t.Kind == TK::Exponent; });
    bool digitAfter = std::any_of(tokens.begin() + i, numberEnd, digit);
    // In "#,##0,," the first comma has integer placeholders on both sides and turns grouping on,
    // while the last two have no digit behind them and divide by 1000 each: 1234567890 becomes
    // 1234.56789 and shows as "1,235".
    if (digitBefore && !digitAfter) value /= 1000;
    else if (digitBefore && int(i) < lastIntDigit) grouping = true;
  }

  int exponent = 0;
  // Zero has no logarithm, so it keeps exponent 0.
  if (seenExp && value != 0) {
    // Leaves as many digits before the point as there are integer placeholders, at least one. With
    // "0.00E+00", 12345 gives exponent 4 and mantissa 1.2345. For 9.999 the mantissa rounds to
    // "1000", one digit too many, so it is divided by 10 again and shows as 1.00E+01.
    exponent = int(std::floor(std::log10(std::fabs(value)))) - std::max(intCount, 1) + 1;
    value /= std::pow(10.0, exponent);
    if (RoundedDigits(value, fracCount).size() > size_t(std::max(intCount, 1) + fracCount))
      value /= 10, ++exponent;  // rounding carried into a new digit
  }
  std::string digits = RoundedDigits(value, fracCount);
  std::string intDigits = digits.substr(0, digits.size() - fracCount);
  std::string fracDigits = digits.substr(digits.size() - fracCount);
  // Tested on the rounded digits, so a value that rounds to zero loses its minus: -0.001 under
  // "0.00" shows as "0.00".
  bool allZero = digits.find_first_not_of('0') == std::string::npos;
  // A lone zero is left to the placeholders: "0" pads it back, while "#" shows nothing, so 0.5
  // under "#.0" gives ".5".
  if (intDigits == "0") intDigits.clear();

  // Integer part, right to left: each placeholder takes one digit, the
  // leftmost takes the rest; "0" pads with zeros, "?" with blanks.
  std::vector<std::string> intPieces;  // reversed
  int placeholdersLeft = intCount, emitted = 0;
  size_t next = intDigits.size();
  // Counts digits from the right and puts a separator before the fourth, seventh and so on;
  // padding zeros count too, since they also come through here.
  auto pushDigit = [&](char d) {
    if (grouping && emitted > 0 && emitted % 3 == 0) intPieces.push_back(locale.ThousandSeparator);
    intPieces.push_back(std::string(1, d));
    ++emitted;
  };
  std::vector<std::string> beforeInt;
  // Index of the first placeholder of either part. Without integer placeholders lastIntDigit is
  // -1, so the integer range is empty.
  int firstIntIndex = -1;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].Kind == TK::Digit) { firstIntIndex = int(i); break; }
  // Literals between the placeholders are woven in here: under "00-00", 1234 gives "12-34" and
  // 12345 gives "123-45", the surplus digit going to the leftmost place. Pieces are whole strings,
  // so reversing their order later does not tear multi-byte text apart.
  for (int i = lastIntDigit; i >= 0 && i >= firstIntIndex; --i) {
    const TFmtToken& t = tokens[i];
    if (t.Kind == TK::Literal) { intPieces.push_back(t.Text); continue; }
    if (t.Kind != TK::Digit) continue;
    --placeholdersLeft;
    if (next > 0) pushDigit(intDigits[--next]);
    else if (t.Placeholder == '0') pushDigit('0');
    else if (t.Placeholder == '?') intPieces.push_back(" ");
    if (placeholdersLeft == 0)
      while (next > 0) pushDigit(intDigits[--next]);
  }
  if (intCount == 0 && !intDigits.empty())  // no integer placeholder: ".5" style keeps digits
    for (size_t k = intDigits.size(); k > 0; --k) pushDigit(intDigits[k - 1]);
  std::string intText;
  for (auto it = intPieces.rbegin(); it != intPieces.rend(); ++it) intText += *it;

  // Fraction: "#" drops trailing zeros, "?" shows them as blanks.
  std::string fracText;
  {
    std::vector<char> kinds;
    bool inFrac = false;
    for (const TFmtToken& t : tokens) {
      if (t.Kind == TK::Point) inFrac = true;
      else if (t.Kind == TK::Exponent) break;
      else if (inFrac && t.Kind == TK::Digit) kinds.push_back(t.Placeholder);
    }
    // Trailing zeros are dropped from the right until a nonzero digit or a "0" placeholder: 1.5
    // under "0.0##" has the digits "500", of which one is kept. A dropped "#" is marked with a NUL
    // character that is erased below; a dropped "?" leaves a blank.
    int keep = fracCount;
    while (keep > 0 && fracDigits[keep - 1] == '0' && kinds[keep - 1] != '0') --keep;
    for (int k = 0; k < fracCount; ++k)
      fracText += k < keep ? fracDigits[k] : (kinds[k] == '?' ? ' ' : '\0');
    std::erase(fracText, '\0');
  }

  // The integer and fraction texts are complete by now; each is written whole at its first
  // placeholder, and the flags make the later placeholders write nothing.
  std::string out = signNeeded && !allZero ? "-" : "";
  bool intDone = false, pointDone = false, fracDone = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TFmtToken& t = tokens[i];
    bool inInt = firstIntIndex >= 0 && int(i) >= firstIntIndex && int(i) <= lastIntDigit;
    switch (t.Kind) {
      case TK::Digit:
        if (inInt && !intDone) out += intText, intDone = true;
        else if (pointDone && !fracDone) out += fracText, fracDone = true;
        break;
      case TK::Point:
        if (!pointDone) {
          // Reached with the integer not yet written when the code starts with the point: 12.5
          // under ".00" still shows its "12".
          if (!intDone) out += intText, intDone = true;
          out += locale.DecimalSeparator, pointDone = true;
        }
        break;
      case TK::Exponent: {
        // The exponent is padded to its placeholders. A plus sign is shown for "E+" but not for
        // "E-"; a minus is shown for both.
        std::string e = std::to_string(std::abs(exponent));
        if (e.size() < size_t(expDigits)) e.insert(0, expDigits - e.size(), '0');
        out += "E" + std::string(exponent < 0 ? "-" : t.Text == "E+" ? "+" : "") + e;
        fracDone = true;
        // Skips the exponent's own placeholders, which were used for the padding; the step back
        // makes up for the increment of the outer loop.
        for (++i; i < tokens.size() && tokens[i].Kind == TK::Digit; ++i) {}
        --i;
        break;
      }
      case TK::Literal:
        // Literals inside the integer range are already part of intText.
        if (!inInt) out += t.Text;
        break;
      case TK::Percent: out += "%"; break;
      case TK::General: out += FormatGeneral(std::fabs(value), locale); break;
      default: break;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Dates

struct TDateParts {
  int Year, Month, Day, Hour, Minute, Second, DayOfWeek;  // DayOfWeek: 0 = Sunday
  double Days;  // the whole serial, for elapsed times
};

// Splits a serial into calendar and clock parts. The whole serial is rounded to the second before
// day and time are separated, so a time just short of midnight moves on to the next day rather
// than showing 24:00:00.
TDateParts DecodeSerial(double serial) {
  TDateParts p{};
  p.Days = serial;
  double rounded = std::round(serial * 86400.0) / 86400.0;  // to the second
  long days = long(std::floor(rounded));
  long seconds = std::lround((rounded - days) * 86400.0);
  p.Hour = int(seconds / 3600), p.Minute = int(seconds / 60 % 60), p.Second = int(seconds % 60);
  // Serial 1 gives 0, Sunday. The added 7 keeps the result within 0 to 6 for negative days.
  p.DayOfWeek = int(((days + 6) % 7 + 7) % 7);
  if (days == 60) {  // the spreadsheet's 29 February 1900
    p.Year = 1900, p.Month = 2, p.Day = 29;
    return p;
  }
  // Before the fictitious day the serial counts from 1899-12-31. Civil
  // date from days since 1970-01-01 (shifted to start on 0000-03-01).
  long z = days + (days < 60 ? 1 : 0) - 25569 + 719468;
  // Eras are blocks of 400 years, 146097 days long. Years start in March, so the leap day comes
  // last and the month lengths follow one formula; January and February then belong to the next
  // calendar year. Serial 61 gives z 693960, era 4, doe 109572, yoe 300 and doy 0, which is 1
  // March 1900.
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  p.Day = int(doy - (153 * mp + 2) / 5 + 1);
  p.Month = int(mp < 10 ? mp + 3 : mp - 9);
  p.Year = int(yoe + era * 400 + (p.Month <= 2));
  return p;
}

std::string Pad2(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string FormatDate(double serial, const std::vector<TFmtToken>& tokens, const TXLLocale& locale) {
  // Serial 2958465 is 31 December 9999; values outside the range fill the text with "#" instead of
  // being decoded.
  if (serial < 0 || serial > 2958465) return std::string(11, '#');
  TDateParts p = DecodeSerial(serial);
  // An AM/PM or A/P mark anywhere in the section switches its hours to the 12-hour clock, even
  // when it stands behind them, so this has to be known before the first token is written.
  bool twelveHour = std::any_of(tokens.begin(), tokens.end(), [](const TFmtToken& t) {
    return t.Kind == TK::Date && (t.Text.size() == 5 || t.Text.size() == 3) &&
           (t.Text[0] == 'A' || t.Text[0] == 'a') && t.Text.find('/') != std::string::npos;
  });
  // "m" is minutes right after hours or right before seconds.
  auto isMinute = [&](size_t i) {
    // The nearest date token on either side decides; literals and points in between are passed
    // over. In "dd.mm.yyyy hh:mm" the first "mm" has a day before it and a year after it, so it is
    // the month; the second follows hours and is minutes.
    for (size_t k = i; k-- > 0;) {
      if (tokens[k].Kind != TK::Date) continue;
      if (tokens[k].Text[0] == 'h' || tokens[k].Text == "[h]") return true;
      break;
    }
    for (size_t k = i + 1; k < tokens.size(); ++k) {
      if (tokens[k].Kind != TK::Date) continue;
      return tokens[k].Text[0] == 's' || tokens[k].Text == "[s]";
    }
    return false;
  };
  std::string out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TFmtToken& t = tokens[i];
    // Within a date the point is plain text, so "dd.mm" keeps its dot whatever decimal separator
    // the locale has.
    if (t.Kind == TK::Point) { out += '.'; continue; }
    if (t.Kind == TK::Digit) { out += t.Placeholder; continue; }
    if (t.Kind != TK::Date) { out += t.Text; continue; }
    const std::string& c = t.Text;
    size_t n = c.size();
    // Both midnight and noon show as 12.
    int hour12 = p.Hour % 12 == 0 ? 12 : p.Hour % 12;
    switch (c[0]) {
      case 'y': out += n <= 2 ? Pad2(p.Year % 100) : std::to_string(p.Year); break;
      case 'd':
        out += n == 1 ? std::to_string(p.Day) : n == 2 ? Pad2(p.Day)
             : n == 3 ? locale.ShortDayNames[p.DayOfWeek] : locale.LongDayNames[p.DayOfWeek];
        break;
      // One or two letters give a number, three or four a month name, and more just the name's
      // first letter, taken as two bytes when it is not ASCII. Minutes are considered for one or
      // two letters alone.
      case 'm':
        if (n <= 2 && isMinute(i)) out += n == 1 ? std::to_string(p.Minute) : Pad2(p.Minute);
        else if (n <= 2) out += n == 1 ? std::to_string(p.Month) : Pad2(p.Month);
        else if (n == 3) out += locale.ShortMonthNames[p.Month - 1];
        else if (n == 4) out += locale.LongMonthNames[p.Month - 1];
        else out += locale.LongMonthNames[p.Month - 1].substr(0, locale.LongMonthNames[p.Month - 1][0] & 0x80 ? 2 : 1);
        break;
      case 'h': {
        int h = twelveHour ? hour12 : p.Hour;
        out += n == 1 ? std::to_string(h) : Pad2(h);
        break;
      }
      case 's': out += n == 1 ? std::to_string(p.Second) : Pad2(p.Second); break;
      case '[': {
        // Elapsed time uses the whole serial, not the clock parts: 1.5 under "[h]" is 129600
        // seconds, so 36. The seconds are rounded first and the unit then cut to a whole number; n
        // - 2, the count of letters between the brackets, is the least width.
        double seconds = std::round(p.Days * 86400.0);
        char unit = c[1];
        long v = long(unit == 'h' ? seconds / 3600 : unit == 'm' ? seconds / 60 : seconds);
        std::string text = std::to_string(v);
        out += text.size() < n - 2 ? std::string(n - 2 - text.size(), '0') + text : text;
        break;
      }
      default: {  // AM/PM, A/P
        bool pm = p.Hour >= 12;
        out += n == 5 ? (pm ? "PM" : "AM") : (pm ? "P" : "A");
      }
    }
  }
  return out;
}

bool IsDateSection(const std::vector<TFmtToken>& tokens) { return HasKind(tokens, TK::Date); }

// ---------------------------------------------------------------------------
// Local and file forms

// Index (0..5 for y m d h minute s) of a local date letter at s[i], with
// its length; -1 when none.
int LocalDateLetter(std::string_view s, size_t i, const TXLLocale& locale, size_t& len) {
  for (int k = 0; k < 6; ++k) {
    std::string_view letters = locale.DateLetters[k];
    for (size_t j = 0; j < letters.size();) {
      size_t n = (letters[j] & 0x80) ? 2 : 1;
      if (s.substr(i).starts_with(letters.substr(j, n))) {
        len = n;
        return k;
      }
      j += n;
    }
  }
  return -1;
}

std::string FirstLetter(std::string_view letters) {
  return std::string(letters.substr(0, letters.empty() ? 0 : (letters[0] & 0x80) ? 2 : 1));
}

// Copies a quoted text, an escape or a bracket at s[i] into out; false when
// s[i] starts none of them.
bool CopyProtected(std::string_view s, size_t& i, std::string& out) {
  char c = s[i];
  size_t end;
  if (c == '"') end = s.find('"', i + 1);
  else if (c == '[') end = s.find(']', i + 1);
  else if (c == '\\' || c == '_' || c == '*') end = i + 1;
  else return false;
  // An unclosed quote or bracket runs to the end of the text. i is left on the last copied byte,
  // so the caller's loop increment steps past it.
  end = std::min(end, s.size() - 1);
  out.append(s.substr(i, end - i + 1));
  i = end;
  return true;
}

// The no-break space is the two bytes C2 A0 in UTF-8. Where it is the separator, a typed plain
// space has to count as well.
bool IsSpaceSeparator(std::string_view sep) { return sep == " " || sep == "\xC2\xA0"; }

std::string SectionFromLocal(std::string_view s, const TXLLocale& locale) {
  std::string mapped;  // date letters first, so the section's kind is known
  for (size_t i = 0; i < s.size(); ++i) {
    if (CopyProtected(s, i, mapped)) continue;
    size_t len = 0;
    int k = LocalDateLetter(s, i, locale, len);
    if (k >= 0) {
      // Months and minutes both become "m", as in the file's form, where the neighbours tell them
      // apart.
      mapped += "ymdhms"[k];
      i += len - 1;
    } else {
      mapped += s[i];
    }
  }
  // In a date, dots and commas are plain text, so the separators below must not be translated.
  if (IsDateSection(Tokenize(mapped))) return mapped;
  std::string out;
  const std::string& dec = locale.DecimalSeparator;
  const std::string& thou = locale.ThousandSeparator;
  for (size_t i = 0; i < mapped.size(); ++i) {
    if (CopyProtected(mapped, i, out)) continue;
    std::string_view rest = std::string_view(mapped).substr(i);
    size_t thouLen = rest.starts_with(thou) ? thou.size()
                     : !IsSpaceSeparator(thou) ? 0
                     : rest.starts_with(" ") ? 1
                     : rest.starts_with("\xC2\xA0") ? 2 : 0;
    // A separator counts as grouping just between two placeholders, so a blank before a unit stays
    // a blank. With a comma as decimal and a space as thousand separator, "# ##0,00" becomes
    // "#,##0.00".
    bool betweenDigits = thouLen && !out.empty() && IsDigitPlaceholder(out.back()) &&
                         i + thouLen < mapped.size() && IsDigitPlaceholder(mapped[i + thouLen]);
    if (rest.starts_with(dec)) {
      out += '.';
      i += dec.size() - 1;
    } else if (betweenDigits) {
      out += ',';
      i += thouLen - 1;
    } else if (mapped[i] == '.' || mapped[i] == ',') {
      // This dot or comma is plain text in the locale but would be a point or a grouping mark in
      // the file's form, hence the escape. SectionToLocal takes it off again.
      out += '\\';
      out += mapped[i];
    } else {
      out += mapped[i];
    }
  }
  return out;
}

// Whether the "m" at s[i] means minutes: right after hours or right before
// seconds.
bool MinuteAt(std::string_view s, size_t i) {
  while (i > 0 && Lower(s[i - 1]) == 'm') --i;  // judge the whole run of m's
  auto isLetter = [](char c) { return std::string_view("ymdhsYMDHS").find(c) != std::string_view::npos; };
  // Walks back over separators to the nearest date letter. Since the search starts outside the run
  // of m's, all letters of one run get the same answer.
  for (size_t k = i; k-- > 0;)
    if (isLetter(s[k])) {
      if (Lower(s[k]) == 'h') return true;
      break;
    }
  size_t k = i;
  while (k < s.size() && Lower(s[k]) == 'm') ++k;
  for (; k < s.size(); ++k)
    if (isLetter(s[k])) return Lower(s[k]) == 's';
  return false;
}

// The reverse of SectionFromLocal in a single pass, as the section's kind can be read from the
// file's form directly. Quoted texts, escapes and brackets are copied untouched, so "[h]" keeps
// its letter.
std::string SectionToLocal(std::string_view s, const TXLLocale& locale) {
  bool date = IsDateSection(Tokenize(s));
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i], l = Lower(c);
    size_t letter = std::string_view("ymdhs").find(l);
    if (!date && c == '\\' && i + 1 < s.size() && (s[i + 1] == '.' || s[i + 1] == ',') &&
        locale.DecimalSeparator != std::string(1, s[i + 1]) &&
        locale.ThousandSeparator != std::string(1, s[i + 1])) {
      out += s[++i];  // a plain dot or comma needs no escape where it is no separator
    } else if (CopyProtected(s, i, out)) {
    } else if (date && letter != std::string_view::npos) {
      // Turns the position in "ymdhs" into an index of DateLetters, where minutes have their own
      // entry 4 and seconds follow at 5.
      int k = l == 's' ? 5 : l == 'm' && MinuteAt(s, i) ? 4 : int(letter);
      std::string local = FirstLetter(locale.DateLetters[k]);
      out += local.empty() ? std::string(1, c) : local;
    } else if (!date && c == '.') {
      out += locale.DecimalSeparator;
    } else if (!date && c == ',') {
      out += locale.ThousandSeparator;
    } else {
      out += c;
    }
  }
  return out;
}

// Converts section by section, because one code may mix dates and numbers and each kind treats
// dots and letters differently. Empty sections are written back, so the others keep their
// positions.
template <class Convert>
std::string ConvertSections(std::string_view code, Convert convert) {
  std::string out;
  std::vector<std::string_view> sections = Sections(code);
  for (size_t i = 0; i < sections.size(); ++i) {
    if (i) out += ';';
    out += convert(sections[i]);
  }
  return out;
}

}  // namespace

std::string FormatGeneral(double value, const TXLLocale& locale) {
  // Zero would otherwise fall under the small-number limit below and be shown with an exponent.
  if (value == 0) return "0";
  char text[64];
  double magnitude = std::fabs(value);
  if (magnitude >= 1e11 || magnitude < 1e-9) {
    // Six significant digits; trailing zeros are then cut, so 2e11 shows as "2E+11". The decimal
    // separator is put in last because the trimming looks for ".".
    std::snprintf(text, sizeof text, "%.5E", value);  // 1.23457E+11
    std::string s = text;
    size_t e = s.find('E');
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    int exp = std::stoi(exponent);
    std::string expText = std::to_string(std::abs(exp));
    if (expText.size() < 2) expText.insert(0, "0");
    s = mantissa + "E" + (exp < 0 ? "-" : "+") + expText;
    ReplaceAll(s, ".", locale.DecimalSeparator);
    return s;
  }
  // Ten significant digits after the integer part fit into 11 characters.
  int intDigits = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 1;
  // 123.456789012 has 3 integer digits, so 7 decimals are printed and the trailing zero is cut:
  // "123.456789". Without a point nothing may be cut, or 12000000000 would lose its own zeros.
  int decimals = std::max(0, 10 - intDigits);
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  ReplaceAll(s, ".", locale.DecimalSeparator);
  return s;
}

// Empty, boolean and error values ignore the code. Text uses the fourth section if there is one,
// else the first, and comes back unchanged when that section has no "@". Numbers go on to the
// choice by sign below.
std::string FormatValue(const TXLValue& value, std::string_view code, const TXLLocale& locale) {
  switch (value.Kind()) {
    case TXLValueKind::Empty: return {};
    case TXLValueKind::Boolean: return value.Boolean() ? locale.TrueText : locale.FalseText;
    case TXLValueKind::Error: return value.ErrorCode();
    case TXLValueKind::String: {
      std::vector<std::string_view> sections = Sections(code);
      std::string_view section = sections.size() >= 4 ? sections[3] : sections[0];
      std::vector<TFmtToken> tokens = Tokenize(section);
      if (!HasKind(tokens, TK::Text)) return value.String();
      std::string out;
      for (const TFmtToken& t : tokens)
        out += t.Kind == TK::Text ? value.String() : t.Kind == TK::Literal ? t.Text : "";
      return out;
    }
    case TXLValueKind::Number: break;
  }
  double v = value.Number();
  std::vector<std::string_view> sections = Sections(code);
  size_t index = 0;
  bool sign = false;
  // A section for negatives gets the absolute value and must write its own sign: -5 under "0;(0)"
  // gives "(5)". With a single section the minus is added here instead. Zero takes the third
  // section if present, else the first.
  if (v < 0 && sections.size() >= 2) index = 1, v = -v;
  else if (v < 0) sign = true, v = -v;
  else if (v == 0 && sections.size() >= 3) index = 2;
  std::vector<TFmtToken> tokens = Tokenize(sections[index]);
  // An empty section hides the number, as "0;;" does for negatives and zero.
  if (tokens.empty() && sections[index].empty()) return {};
  // Tested before the digits, because a date section may also hold placeholders, as in "ss.00".
  if (IsDateSection(tokens)) return (sign ? "-" : "") + FormatDate(v, tokens, locale);
  bool numeric = HasKind(tokens, TK::Digit);
  if (!numeric && !HasKind(tokens, TK::General)) {  // only literals
    std::string out = sign ? "-" : "";
    for (const TFmtToken& t : tokens) out += t.Text;
    return out;
  }
  if (!numeric) {
    std::string out = sign ? "-" : "";
    for (const TFmtToken& t : tokens)
      out += t.Kind == TK::General ? FormatGeneral(v, locale) : t.Kind == TK::Literal ? t.Text : "";
    return out;
  }
  return FormatNumber(v, tokens, sign, locale);
}

std::string FormatCodeFromLocal(std::string_view local, const TXLLocale& locale) {
  return ConvertSections(local, [&](std::string_view s) { return SectionFromLocal(s, locale); });
}

// With a comma as decimal and a dot as thousand separator, "#,##0.00" becomes "#.##0,00".
std::string FormatCodeToLocal(std::string_view code, const TXLLocale& locale) {
  return ConvertSections(code, [&](std::string_view s) { return SectionToLocal(s, locale); });
}
