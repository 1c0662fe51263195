// Format, FormatFloat, FormatDateTime and the parsing of dates, as the class
// library defines them.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "RtlInternal.h"
#include "SysUtils.h"

using rtl_detail::TFloatRec;

namespace {

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Zero padding counts digits without the sign, so -5 with minDigits 3 becomes "-005".
void AppendInt(std::string& out, int64_t v, int minDigits = 0) {
  char buf[24];
  bool negative = v < 0;
  // Negating in unsigned arithmetic keeps the lowest int64_t value defined; -v would overflow for
  // it.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  if (negative) out += '-';
  for (int n = static_cast<int>(r.ptr - buf); n < minDigits; ++n) out += '0';
  out.append(buf, r.ptr);
}

// Appends a quoted literal starting at fmt[i] (the quote) and moves i past it.
void AppendQuoted(std::string& out, std::string_view fmt, size_t& i) {
  char quote = fmt[i++];
  size_t end = fmt.find(quote, i);
  // A quote with no partner runs to the end of the format. The clamp below then leaves i at
  // fmt.size(), not one past it, so callers can go on testing i against the size.
  if (end == std::string_view::npos) end = fmt.size();
  out.append(fmt.substr(i, end - i));
  i = std::min(end + 1, fmt.size());
}

}  // namespace

// =====================================================================================
// Format

namespace {

// One run of Format over its arguments. The format, the arguments and the settings are borrowed,
// so they must outlive the object; FArgIndex is not reset, so an object serves a single Run.
class TFormatter {
 public:
  TFormatter(std::string_view format, const Variant* args, size_t count, const TFormatSettings& fs)
      : FFormat(format), FArgs(args), FCount(count), FFs(fs) {}

  std::string Run();

 private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + std::string(FFormat) + "' invalid or incompatible with argument");
  }
  // Values and "*" widths or precisions draw on the same cursor, in the order they are written. An
  // explicit index moves the cursor and later specifiers go on from there: "%1:s %s" with a, b, c
  // gives "b c".
  const Variant& NextArg() {
    if (FArgIndex >= FCount)
      throw EConvertError("No argument for format '" + std::string(FFormat) + "'");
    return FArgs[FArgIndex++];
  }
  int ReadNumber(size_t& i);
  void FormatOne(size_t& i, std::string& out);
  int64_t IntegerArg(const Variant& v) const;
  double FloatArg(const Variant& v) const;
  std::string StringArg(const Variant& v) const;

  std::string_view FFormat;
  const Variant* FArgs;
  size_t FCount;
  const TFormatSettings& FFs;
  size_t FArgIndex = 0;
};

// A number, "*" (taken from the arguments) or nothing (-1).
int TFormatter::ReadNumber(size_t& i) {
  if (i < FFormat.size() && FFormat[i] == '*') {
    ++i;
    // A negative value from the arguments is let through: as a width it gives no padding, and as a
    // precision FormatOne raises it to 0.
    return static_cast<int>(IntegerArg(NextArg()));
  }
  if (i >= FFormat.size() || !IsDigit(FFormat[i])) return -1;
  int n = 0;
  while (i < FFormat.size() && IsDigit(FFormat[i])) {
    n = n * 10 + (FFormat[i++] - '0');
    // The limit is tested after each digit, so n * 10 + 9 cannot overflow an int on a long run of
    // digits.
    if (n > 1'000'000) Invalid();
  }
  return n;
}

// Text is accepted when the whole of it converts to an integer; a value that is neither ordinal
// nor such text raises the format error.
int64_t TFormatter::IntegerArg(const Variant& v) const {
  if (v.IsOrdinal()) return v.AsInt64();
  int64_t i;
  if (v.IsStr() && TryStrToInt64(v.AsString(), i)) return i;
  Invalid();
}

// A date counts as its numeric value here, and text is parsed by the formatter's own settings, not
// the global ones.
double TFormatter::FloatArg(const Variant& v) const {
  if (v.IsNumeric() || v.VarType() == varDate) return v.AsDouble();
  double d;
  if (v.IsStr() && TryStrToFloat(v.AsString(), d, FFs)) return d;
  Invalid();
}

std::string TFormatter::StringArg(const Variant& v) const {
  if (v.IsStr()) return v.AsString();
  // Null must be refused before the fall-through at the end, which turns the remaining kinds into
  // text with AsString.
  if (v.IsNull() || v.IsArray()) Invalid();
  if (v.IsOrdinal()) return IntToStr(v.AsInt64());
  if (v.IsFloat()) return FloatToStr(v.AsDouble(), FFs);
  if (v.VarType() == varDate) return DateTimeToStr(v.AsDateTime(), FFs);
  return v.AsString();  // Empty and Boolean
}

// One "%[index:][-][width][.precision]type" at FFormat[i] (just after '%').
void TFormatter::FormatOne(size_t& i, std::string& out) {
  bool left = false;
  int width = -1, precision = -1;
  if (i < FFormat.size() && FFormat[i] == '-') {
    left = true;
    ++i;
    width = ReadNumber(i);
  } else {
    // A number here may be an argument index or a width; the character after it decides. In
    // "%2:-8s" the ':' makes 2 the index, then '-' sets left alignment and 8 is read as the width.
    width = ReadNumber(i);
    if (i < FFormat.size() && FFormat[i] == ':') {
      // A ':' with no number before it selects argument 0. An index past the end is not checked
      // here; NextArg throws on it.
      FArgIndex = static_cast<size_t>(std::max(width, 0));
      ++i;
      if (i < FFormat.size() && FFormat[i] == '-') {
        left = true;
        ++i;
      }
      width = ReadNumber(i);
    }
  }
  if (i < FFormat.size() && FFormat[i] == '.') {
    ++i;
    // A '.' without digits means precision 0, which differs from -1, no precision written: "%.f"
    // shows no decimals, "%f" shows two.
    precision = std::max(ReadNumber(i), 0);
  }
  // The format ended inside a specifier, as with a lone '%' at its end.
  if (i >= FFormat.size()) Invalid();
  char type = Upper(FFormat[i++]);

  std::string text;
  switch (type) {
    case 'D': {
      int64_t v = IntegerArg(NextArg());
      // For integers the precision is the least number of digits: "%.4d" of 7 gives "0007". With
      // no precision the -1 pads nothing.
      AppendInt(text, v, precision);
      break;
    }
    case 'U':
    case 'X':
    case 'P': {
      const Variant& arg = NextArg();
      int64_t v = IntegerArg(arg);
      // Integers of 32 bits show their own bit pattern, as the class library's do.
      bool wide = arg.VarType() == varInt64 || v > UINT32_MAX || v < INT32_MIN;
      // The cast through uint32_t drops the sign extension: -1 held as a 32-bit integer prints as
      // FFFFFFFF, while the same value held as varInt64 prints sixteen F digits.
      uint64_t u = wide ? static_cast<uint64_t>(v) : static_cast<uint32_t>(v);
      if (type == 'U') {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, u);
        text.assign(std::max(precision - static_cast<int>(r.ptr - buf), 0), '0');
        text.append(buf, r.ptr);
      } else {
        // A pointer is padded to the full width of an address on the platform, two hex digits a
        // byte, whatever precision was written.
        text = IntToHex(u, type == 'P' ? 2 * static_cast<int>(sizeof(void*)) : precision);
      }
      break;
    }
    case 'E':
      text = FloatToStrF(FloatArg(NextArg()), TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, FFs);
      break;
    case 'F':
      text = FloatToStrF(FloatArg(NextArg()), TFloatFormat::ffFixed, 18, precision < 0 ? 2 : precision, FFs);
      break;
    case 'G':
      text = FloatToStrF(FloatArg(NextArg()), TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 0, FFs);
      break;
    case 'N':
      text = FloatToStrF(FloatArg(NextArg()), TFloatFormat::ffNumber, 18, precision < 0 ? 2 : precision, FFs);
      break;
    case 'M':
      text = FloatToStrF(FloatArg(NextArg()), TFloatFormat::ffCurrency, 18,
                         precision < 0 ? FFs.CurrencyDecimals : precision, FFs);
      break;
    case 'S':
      text = StringArg(NextArg());
      // For text the precision is a maximum length, so "%.3s" keeps the first three characters and
      // cuts between characters, not inside a UTF-8 sequence.
      if (precision >= 0) text = Utf8Copy(text, 0, precision);
      break;
    default:
      Invalid();
  }
  // Measured with Utf8Length and not text.size(), because a non-ASCII character takes several
  // bytes and a byte count would pad it too little. An unwritten width of -1 makes pad negative,
  // and text longer than its width is kept whole.
  int pad = width - Utf8Length(text);
  if (pad <= 0) {
    out += text;
  } else if (left) {
    out += text;
    out.append(static_cast<size_t>(pad), ' ');
  } else {
    out.append(static_cast<size_t>(pad), ' ');
    out += text;
  }
}

// Copies the literal text up to the next '%', then hands over to FormatOne, which moves i past the
// specifier it reads. The loop relies on that to advance.
std::string TFormatter::Run() {
  std::string out;
  out.reserve(FFormat.size() + 16 * FCount);
  size_t i = 0;
  while (i < FFormat.size()) {
    size_t pct = FFormat.find('%', i);
    if (pct == std::string_view::npos) pct = FFormat.size();
    out.append(FFormat.substr(i, pct - i));
    i = pct;
    if (i >= FFormat.size()) break;
    ++i;
    // "%%" has to be caught before FormatOne, which would reject '%' as a type; it uses up no
    // argument.
    if (i < FFormat.size() && FFormat[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    FormatOne(i, out);
  }
  return out;
}

}  // namespace

std::string Format(std::string_view format, const std::vector<Variant>& args, const TFormatSettings& fs) {
  return TFormatter(format, args.data(), args.size(), fs).Run();
}

std::string Format(std::string_view format, const std::vector<Variant>& args) {
  return Format(format, args, FormatSettings());
}

std::string Format(std::string_view format, std::initializer_list<Variant> args, const TFormatSettings& fs) {
  return TFormatter(format, args.begin(), args.size(), fs).Run();
}

std::string Format(std::string_view format, std::initializer_list<Variant> args) {
  return Format(format, args, FormatSettings());
}

// =====================================================================================
// FormatFloat

namespace {

// What one section of a number format asks for.
struct TNumberSection {
  // A view into the caller's format string, so the section must not outlive it.
  std::string_view Text;
  int Placeholders = 0;      // '0' and '#'
  int DecimalIndex = -1;     // placeholders before the decimal point
  // The starting value lies beyond any index, so a section without '0' asks for no least number of
  // integer digits.
  int FirstZero = INT32_MAX;  // index of the first '0'
  int LastZero = 0;          // index after the last '0'
  bool Thousands = false;
  bool Scientific = false;
};

// The sections of a format split at ';' outside quotes (at most three).
int SplitSections(std::string_view fmt, std::string_view (&sections)[3]) {
  int n = 0;
  size_t start = 0;
  // The loop runs one step past the last character so that the end of the format closes the final
  // section just as a ';' does. An empty format therefore yields one empty section.
  for (size_t i = 0; i <= fmt.size(); ++i) {
    if (i < fmt.size() && (fmt[i] == '"' || fmt[i] == '\'')) {
      size_t end = fmt.find(fmt[i], i + 1);
      // For an unclosed quote, stopping at the last character lets the loop step reach fmt.size()
      // and still store the section.
      i = end == std::string_view::npos ? fmt.size() - 1 : end;
      continue;
    }
    if (i == fmt.size() || fmt[i] == ';') {
      sections[n++] = fmt.substr(start, i - start);
      start = i + 1;
      // Text after a third ';' is ignored, which also keeps n within the array.
      if (n == 3) break;
    }
  }
  return n;
}

// "E+" or "e-" at fmt[i] starts an exponent.
inline bool IsExponentAt(std::string_view fmt, size_t i) {
  return Upper(fmt[i]) == 'E' && i + 1 < fmt.size() && (fmt[i + 1] == '+' || fmt[i + 1] == '-');
}

// Counts placeholders from the left and notes where the '0's begin and end. "#,##0.0#" gives
// Placeholders 6, DecimalIndex 4, FirstZero 3 and LastZero 5: at least one integer digit, at least
// one decimal and at most two.
TNumberSection ScanSection(std::string_view text) {
  TNumberSection s;
  s.Text = text;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      size_t end = text.find(c, i + 1);
      i = end == std::string_view::npos ? text.size() : end;
    } else if (c == '#') {
      ++s.Placeholders;
    } else if (c == '0') {
      // FirstZero takes the count before this placeholder and LastZero the count after it, so
      // together they form a half-open range.
      s.FirstZero = std::min(s.FirstZero, s.Placeholders);
      s.LastZero = ++s.Placeholders;
    } else if (c == '.') {
      if (s.DecimalIndex < 0) s.DecimalIndex = s.Placeholders;
    } else if (c == ',') {
      s.Thousands = true;
    } else if (!s.Scientific && IsExponentAt(text, i)) {
      s.Scientific = true;
      i += 2;
      while (i < text.size() && text[i] == '0') ++i;  // exponent digits, not placeholders
      // Steps back onto the last character consumed, since the loop adds one itself.
      --i;
    }
  }
  // Without a point every placeholder belongs to the integer part.
  if (s.DecimalIndex < 0) s.DecimalIndex = s.Placeholders;
  return s;
}

// All rounding happens here; ApplySection just places digits. A scientific section keeps as many
// significant digits as it has placeholders, so "0.00E+00" turns 12345 into the digits 123. Other
// sections round to the number of placeholders after the point.
TFloatRec RoundForSection(double v, const TNumberSection& s) {
  if (s.Scientific) return rtl_detail::FloatToDecimal(v, std::max(s.Placeholders, 1), 9999);
  return rtl_detail::FloatToDecimal(v, 18, s.Placeholders - s.DecimalIndex);
}

// Writes the value into the section's placeholders, literals kept in place.
void ApplySection(std::string& out, const TNumberSection& s, const TFloatRec& rec, const TFormatSettings& fs) {
  const int D = s.DecimalIndex;
  // Digit index of the units digit's right neighbour: integer digit at
  // position r (1 = units) is rec.Digit(base - r), fraction digit f is
  // rec.Digit(base + f).
  const int base = s.Scientific ? D : rec.Exponent;
  const int intDigits = rec.IsZero() ? 0 : std::max(base, 0);
  // The leftmost '0' fixes the least number of integer digits, even with '#' between it and the
  // point: "0###" asks for four.
  const int minInt = s.FirstZero < D ? D - s.FirstZero : 0;
  const int shownInt = std::max(intDigits, minInt);
  const int fracPlaces = s.Placeholders - D;
  // Decimals up to the last '0' are always shown. The loop below looks back from the right for a
  // non-zero digit among the '#' places: "0.0##" on 1.25 starts with 1, finds the 5 and ends with
  // 2, giving "1.25".
  int shownFrac = std::max(s.LastZero - D, 0);
  for (int f = fracPlaces - 1; f >= shownFrac; --f)
    if (rec.Digit(base + f) != '0') {
      shownFrac = f + 1;
      break;
    }

  auto putInt = [&](int r) {  // r: 1 = units
    out += r <= intDigits ? rec.Digit(base - r) : '0';
    // Grouping is counted from the units, so the separator follows positions 4, 7 and so on.
    // Padding zeros are grouped too: "0,000" on 5 gives "0,005".
    if (s.Thousands && r > 1 && (r - 1) % 3 == 0) out += fs.ThousandSeparator;
  };

  int p = 0;  // placeholders met so far
  const std::string_view text = s.Text;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The integer part may have more digits than placeholders. "#,##0" on 1234567 has D = 4, so
    // the first '#' writes positions 7, 6 and 5 before its own, giving "1,234,567" with ',' as
    // separator. With ".00" there is no integer placeholder, and the first fraction place writes
    // them all.
    if (c == '0' || c == '#') {
      if (p == 0)  // the first placeholder takes the digits that have none of their own
        for (int r = shownInt; r > D; --r) putInt(r);
      if (p < D) {
        int r = D - p;
        // A position above shownInt belongs to a '#' with nothing to show, and is left out.
        if (r <= shownInt) putInt(r);
      } else {
        int f = p - D;
        if (f < shownFrac) {
          // The separator is written together with the first decimal, so "0.##" on 5 gives "5"
          // with no point left hanging.
          if (f == 0) out += fs.DecimalSeparator;
          out += rec.Digit(base + f);
        }
      }
      ++p;
    } else if (c == '"' || c == '\'') {
      AppendQuoted(out, text, i);
      // AppendQuoted has already moved past the closing quote, and the loop will add one more.
      --i;
    } else if (c == '.' || c == ',') {
      // placed by the digits themselves
    } else if (s.Scientific && IsExponentAt(text, i)) {
      out += c;
      // The exponent is reduced by the integer places the section shows. 12345 has Exponent 5, so
      // "0.00E+00" with D = 1 writes "1.23E+04".
      int exponent = rec.IsZero() ? 0 : rec.Exponent - D;
      if (exponent < 0) {
        // A minus is written for "E+" and "E-" alike; a plus appears just where the format has
        // one.
        out += '-';
      } else if (text[i + 1] == '+') {
        out += '+';
      }
      i += 2;
      int digits = 0;
      while (i < text.size() && text[i] == '0') ++digits, ++i;
      --i;
      AppendInt(out, std::abs(exponent), std::min(digits, 4));
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string FormatFloat(std::string_view format, double v, const TFormatSettings& fs) {
  std::string_view sections[3];
  int count = SplitSections(format, sections);
  if (format.empty()) return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0, fs);
  // NaN and the infinities have no digits to place, so they bypass the sections.
  if (std::isnan(v) || std::isinf(v)) return rtl_detail::SpecialFloatText(rtl_detail::FloatToDecimal(v, 15, 0));

  // The negative section supplies its own sign or brackets, so the minus added further down is
  // held back when it is used. Without such a section the first one serves negative values too.
  bool useNegative = v < 0 && count > 1 && !sections[1].empty();
  std::string_view chosen = useNegative ? sections[1] : sections[0];
  if (chosen.empty()) return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0, fs);
  TNumberSection section = ScanSection(chosen);
  TFloatRec rec = RoundForSection(v, section);
  // Zero is judged after rounding: 0.001 under "0.00;-0.00;none" takes the third section.
  if (rec.IsZero() && count > 2 && !sections[2].empty()) {
    section = ScanSection(sections[2]);
    rec = TFloatRec{};
  }

  std::string out;
  out.reserve(chosen.size() + 8);
  // A value that rounds to zero is shown without a sign.
  if (!useNegative && rec.Negative && !rec.IsZero()) out += '-';
  rec.Negative = false;
  ApplySection(out, section, rec, fs);
  return out;
}

std::string FormatFloat(std::string_view format, double v) { return FormatFloat(format, v, FormatSettings()); }

// =====================================================================================
// FormatDateTime

namespace {

// Month and DayOfWeek count from 1; the formatter subtracts 1 to index the name arrays.
struct TDateParts {
  int Year, Month, Day, Hour, Min, Sec, MSec, DayOfWeek;
};

// Length of the run of `c` (either case) at fmt[i].
int RunLength(std::string_view fmt, size_t i) {
  char u = Upper(fmt[i]);
  size_t j = i;
  while (j < fmt.size() && Upper(fmt[j]) == u) ++j;
  return static_cast<int>(j - i);
}

// The index i must not exceed s.size(), or the unsigned subtraction wraps round. Letter case is
// ignored for a to z alone; other bytes must match exactly.
bool StartsWithNoCase(std::string_view s, size_t i, std::string_view what) {
  if (s.size() - i < what.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (Upper(s[i + k]) != Upper(what[k])) return false;
  return true;
}

// An "am/pm", "a/p" or "ampm" after the hour (before the next hour) switches
// the hour to the 12-hour clock.
bool Uses12HourClock(std::string_view fmt, size_t i) {
  bool quoted = false;
  for (; i < fmt.size(); ++i) {
    char c = Upper(fmt[i]);
    if (c == '\'' || c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == 'A') {
      // The first unquoted 'a' settles the matter, whether or not it begins a marker.
      return StartsWithNoCase(fmt, i, "am/pm") || StartsWithNoCase(fmt, i, "a/p") ||
             StartsWithNoCase(fmt, i, "ampm");
    } else if (!quoted && c == 'H') {
      return false;
    }
  }
  return false;
}

class TDateFormatter {
 public:
  TDateFormatter(const TDateParts& parts, const TFormatSettings& fs) : P(parts), FS(fs) {}
  void Append(std::string& out, std::string_view fmt, int depth);

 private:
  const TDateParts& P;
  const TFormatSettings& FS;
};

// The standard formats inside a format ("c", "t", "ddddd") are expanded by calling this again with
// depth + 1. From depth 2 on they add nothing, so a ShortDateFormat that itself contains "ddddd"
// cannot recurse without end.
void TDateFormatter::Append(std::string& out, std::string_view fmt, int depth) {
  char lastToken = 0;
  bool dayNumberSeen = false;  // a month name after it takes the genitive form
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    char token = Upper(c);
    if (token >= 'A' && token <= 'Z') {
      // An 'm' whose preceding letter token was the hour means minutes, so "hh:mm" works.
      // Separators and quoted text do not reset lastToken. The token becomes 'N', so in "hh:mm mm"
      // the second run is the month again.
      if (token == 'M' && lastToken == 'H') token = 'N';
      lastToken = token;
    }
    // A specifier takes its whole run of letters ("mmmmm" is "mmmm").
    const int run = RunLength(fmt, i);
    size_t advance = static_cast<size_t>(run);
    switch (token) {
      case 'Y':
        AppendInt(out, run <= 2 ? P.Year % 100 : P.Year, run <= 2 ? 2 : 4);
        break;
      case 'M':
        if (run <= 2) {
          AppendInt(out, P.Month, run);
        } else if (run == 3) {
          out += FS.ShortMonthNames[P.Month - 1];
        } else {
          const std::string& genitive = FS.GenitiveMonthNames[P.Month - 1];
          out += dayNumberSeen && !genitive.empty() ? genitive : FS.LongMonthNames[P.Month - 1];
        }
        break;
      case 'D':
        if (run <= 2) {
          AppendInt(out, P.Day, run);
          // Weekday names leave the flag alone: "d mmmm" takes the genitive, "dddd mmmm" does not.
          dayNumberSeen = true;
        } else if (run == 3) {
          out += FS.ShortDayNames[P.DayOfWeek - 1];
        } else if (run == 4) {
          out += FS.LongDayNames[P.DayOfWeek - 1];
        } else if (depth < 2) {
          // Five letters stand for the short date format, six or more for the long one.
          Append(out, run == 5 ? FS.ShortDateFormat : FS.LongDateFormat, depth + 1);
        }
        break;
      case 'H': {
        int h = P.Hour;
        // The search starts after this run of 'h', which would otherwise end it at once. On the
        // 12-hour clock 0 becomes 12, 12 stays and 13 becomes 1.
        if (Uses12HourClock(fmt, i + advance)) h = h == 0 ? 12 : h > 12 ? h - 12 : h;
        AppendInt(out, h, std::min(run, 2));
        break;
      }
      case 'N':
        AppendInt(out, P.Min, std::min(run, 2));
        break;
      case 'S':
        AppendInt(out, P.Sec, std::min(run, 2));
        break;
      case 'Z':
        AppendInt(out, P.MSec, std::min(run, 3));
        break;
      case 'T':
        if (depth < 2) Append(out, run == 1 ? FS.ShortTimeFormat : FS.LongTimeFormat, depth + 1);
        break;
      case 'C':
        if (depth < 2) {
          Append(out, FS.ShortDateFormat, depth + 1);
          // The time is left out at midnight. Milliseconds are not looked at, so a time below one
          // second is left out as well.
          if (P.Hour || P.Min || P.Sec) {
            out += ' ';
            Append(out, FS.LongTimeFormat, depth + 1);
          }
        }
        break;
      // The markers are tried before the day names. RunLength counts just the repeated 'a', so
      // each marker sets advance to its own length.
      case 'A': {
        bool pm = P.Hour >= 12;
        if (StartsWithNoCase(fmt, i, "am/pm")) {
          out.append(fmt.substr(pm ? i + 3 : i, 2));  // in the letter case written
          advance = 5;
        } else if (StartsWithNoCase(fmt, i, "a/p")) {
          out += fmt[pm ? i + 2 : i];
          advance = 3;
        } else if (StartsWithNoCase(fmt, i, "ampm")) {
          out += pm ? FS.TimePMString : FS.TimeAMString;
          advance = 4;
        } else if (run >= 3) {  // "aaa", "aaaa": day names
          out += run == 3 ? FS.ShortDayNames[P.DayOfWeek - 1] : FS.LongDayNames[P.DayOfWeek - 1];
        } else {
          out += c;
          advance = 1;
        }
        break;
      }
      case '/':
        out += FS.DateSeparator;
        // One character at a time, so that a doubled '/' gives two separators and not one.
        advance = 1;
        break;
      case ':':
        out += FS.TimeSeparator;
        advance = 1;
        break;
      case '"':
      case '\'': {
        size_t j = i;
        AppendQuoted(out, fmt, j);
        advance = j - i;
        break;
      }
      default:
        // Bytes of a UTF-8 character arrive here one after another and are copied unchanged.
        out += c;
        advance = 1;
        break;
    }
    i += advance;
  }
}

TDateParts DecodeParts(TDateTime v) {
  TDateParts p{};
  DecodeDateTime(v, p.Year, p.Month, p.Day, p.Hour, p.Min, p.Sec, p.MSec);
  p.DayOfWeek = DayOfWeek(v);
  if (p.Month < 1) p.Month = 1;  // out of the calendar: keep the names in range
  return p;
}

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime v, const TFormatSettings& fs) {
  TDateParts parts = DecodeParts(v);
  std::string out;
  out.reserve(format.size() + 16);
  // An empty format means "c", the short date followed by the time unless it is midnight.
  TDateFormatter(parts, fs).Append(out, format.empty() ? std::string_view("c") : format, 0);
  return out;
}

std::string FormatDateTime(std::string_view format, TDateTime v) {
  return FormatDateTime(format, v, FormatSettings());
}

std::string DateToStr(TDateTime v, const TFormatSettings& fs) { return FormatDateTime(fs.ShortDateFormat, v, fs); }
std::string DateToStr(TDateTime v) { return DateToStr(v, FormatSettings()); }
std::string TimeToStr(TDateTime v) { return FormatDateTime(FormatSettings().LongTimeFormat, v); }
std::string DateTimeToStr(TDateTime v, const TFormatSettings& fs) { return FormatDateTime("c", v, fs); }
std::string DateTimeToStr(TDateTime v) { return DateTimeToStr(v, FormatSettings()); }

// =====================================================================================
// Dates from text

namespace {

constexpr int kTwoDigitYearCenturyWindow = 50;

enum class TDateOrder { MDY, DMY, YMD };

// The first of the letters y, m and d decides: "dd.mm.yyyy" gives DMY, "yyyy-mm-dd" gives YMD. A
// format with none of them counts as MDY.
TDateOrder DateOrderOf(std::string_view shortDateFormat) {
  for (char c : shortDateFormat) {
    switch (Upper(c)) {
      case 'Y': return TDateOrder::YMD;
      case 'M': return TDateOrder::MDY;
      case 'D': return TDateOrder::DMY;
      default: break;
    }
  }
  return TDateOrder::MDY;
}

// A cursor over the text, with steps that move Pos past what they read. A failed step may leave
// Pos part of the way, so callers must restore it or give up the scan.
class TDateScanner {
 public:
  TDateScanner(std::string_view s, const TFormatSettings& fs) : S(s), FS(fs) {}

  bool ScanDate(TDateTime& date);
  bool ScanTime(TDateTime& time);
  bool AtEnd() {
    SkipBlanks();
    return Pos >= S.size();
  }
  size_t Pos = 0;

 private:
  void SkipBlanks() {
    while (Pos < S.size() && S[Pos] == ' ') ++Pos;
  }
  bool ScanText(std::string_view text) {
    SkipBlanks();
    // Empty text matches nothing; otherwise an empty TimeAMString in the settings would mark every
    // time as a morning one.
    if (text.empty() || !StartsWithNoCase(S, Pos, text)) return false;
    Pos += text.size();
    return true;
  }
  // Up to four digits; `length` receives how many were read.
  bool ScanNumber(int& n, int& length) {
    SkipBlanks();
    n = 0;
    length = 0;
    // Stopping at four digits keeps n at 9999 or less. A fifth digit stays in the text, where the
    // next step fails on it.
    while (Pos < S.size() && IsDigit(S[Pos]) && length < 4) {
      n = n * 10 + (S[Pos++] - '0');
      ++length;
    }
    return length > 0;
  }

  std::string_view S;
  const TFormatSettings& FS;
};

bool TDateScanner::ScanDate(TDateTime& date) {
  int n1, n2, n3 = 0, l1, l2, l3 = 0;
  if (!ScanNumber(n1, l1) || !ScanText(FS.DateSeparator) || !ScanNumber(n2, l2)) return false;
  size_t save = Pos;
  bool threeNumbers = ScanText(FS.DateSeparator) && ScanNumber(n3, l3);
  // Going back to before the separator leaves a trailing one unread, so "5.3." fails the caller's
  // test for the end of the text.
  if (!threeNumbers) Pos = save;

  int y, m, d, yearLength;
  TDateOrder order = DateOrderOf(FS.ShortDateFormat);
  if (!threeNumbers) {  // day and month of this year
    y = YearOf(Date());
    yearLength = 4;
    if (order == TDateOrder::MDY) {
      m = n1;
      d = n2;
    } else {
      // With a year-first order the two numbers are month and day.
      d = order == TDateOrder::DMY ? n1 : n2;
      m = order == TDateOrder::DMY ? n2 : n1;
    }
  } else if (order == TDateOrder::MDY) {
    m = n1, d = n2, y = n3, yearLength = l3;
  } else if (order == TDateOrder::DMY) {
    d = n1, m = n2, y = n3, yearLength = l3;
  } else {
    y = n1, m = n2, d = n3, yearLength = l1;
  }
  // The digits as typed count, not the value: "25" is placed in a century, "0025" stays the year
  // 25.
  if (yearLength <= 2) {  // two-digit years fall within fifty years of today
    // If the current year were 2030, centuryBase would be 1980 and 1900 would be added. "85" gives
    // 1985, while "25" gives 1925, which lies before 1980 and moves on to 2025.
    int centuryBase = YearOf(Date()) - kTwoDigitYearCenturyWindow;
    y += centuryBase / 100 * 100;
    if (y < centuryBase) y += 100;
  }
  return TryEncodeDate(y, m, d, date);
}

bool TDateScanner::ScanTime(TDateTime& time) {
  int hour, min = 0, sec = 0, msec = 0, len;
  if (!ScanNumber(hour, len)) return false;
  bool hasMinutes = ScanText(FS.TimeSeparator);
  if (hasMinutes) {
    if (!ScanNumber(min, len)) return false;
    if (ScanText(FS.TimeSeparator)) {
      if (!ScanNumber(sec, len)) return false;
      // The fraction is optional, but once its separator is there digits must follow. A '.' is
      // accepted whatever the decimal separator of the settings.
      if ((ScanText(".") || ScanText(FS.DecimalSeparator)) && !ScanNumber(msec, len)) return false;
    }
  }
  // The English marks are accepted beside those of the settings.
  bool am = ScanText("AM") || ScanText(FS.TimeAMString);
  bool pm = !am && (ScanText("PM") || ScanText(FS.TimePMString));
  // A bare number is no time: "10" is refused, "10 pm" is 22:00.
  if (!hasMinutes && !am && !pm) return false;
  if (am || pm) {
    if (hour < 1 || hour > 12) return false;
    // Twelve is the odd one on this clock: 12 am is hour 0 and 12 pm stays 12, while 1 pm becomes
    // 13.
    if (am && hour == 12) hour = 0;
    if (pm && hour < 12) hour += 12;
  }
  return TryEncodeTime(hour, min, sec, msec, time);
}

// The text read whole by one step of the scanner; `v` is left as it was
// when the text is more or other than that step reads.
bool TryScanWhole(std::string_view s, TDateTime& v, const TFormatSettings& fs,
                  bool (TDateScanner::*step)(TDateTime&)) {
  TDateScanner scan(s, fs);
  TDateTime read;
  if (!(scan.*step)(read) || !scan.AtEnd()) return false;
  v = read;
  return true;
}

}  // namespace

bool TryStrToDate(std::string_view s, TDateTime& v, const TFormatSettings& fs) {
  return TryScanWhole(s, v, fs, &TDateScanner::ScanDate);
}

bool TryStrToDate(std::string_view s, TDateTime& v) { return TryStrToDate(s, v, FormatSettings()); }

bool TryStrToTime(std::string_view s, TDateTime& v, const TFormatSettings& fs) {
  return TryScanWhole(s, v, fs, &TDateScanner::ScanTime);
}

bool TryStrToTime(std::string_view s, TDateTime& v) { return TryStrToTime(s, v, FormatSettings()); }

bool TryStrToDateTime(std::string_view s, TDateTime& v, const TFormatSettings& fs) {
  TDateScanner scan(s, fs);
  TDateTime date, time;
  if (scan.ScanDate(date) && (scan.AtEnd() || (scan.ScanTime(time) && scan.AtEnd()))) {
    // In a TDateTime the fraction counts away from zero on negative days, so day -2 at 06:00 is
    // -2.25 and the time has to be subtracted.
    v = date.Value >= 0 ? TDateTime(date.Value + time.Value) : TDateTime(date.Value - time.Value);
    return true;
  }
  // Text such as "10:20" is no date, so it is read again from its start as a time alone.
  return TryStrToTime(s, v, fs);
}

bool TryStrToDateTime(std::string_view s, TDateTime& v) { return TryStrToDateTime(s, v, FormatSettings()); }

TDateTime StrToDate(std::string_view s) {
  TDateTime v;
  if (!TryStrToDate(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid date");
  return v;
}

TDateTime StrToDateTime(std::string_view s) {
  TDateTime v;
  if (!TryStrToDateTime(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid date and time");
  return v;
}

TDateTime StrToTime(std::string_view s) {
  TDateTime v;
  if (!TryStrToTime(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid time");
  return v;
}

// The default is returned for empty text as well as for a malformed or impossible date.
TDateTime StrToDateDef(std::string_view s, TDateTime def) {
  TDateTime v;
  return TryStrToDate(s, v) ? v : def;
}
