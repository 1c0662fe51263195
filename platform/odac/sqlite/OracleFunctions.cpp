/*
 * Gives a SQLite connection SQL functions that follow Oracle's rules for empty text, dates, number
 * formats and rounding, along with decimal versions of the sums. RegisterOracleFunctions walks a
 * table of names, argument counts and bodies and hands them to SQLite. A body reads its arguments
 * through IsNull, Number, Text and Date, calls a plain C++ helper that knows nothing of SQLite,
 * and returns through a sqlite3_result call. Errors travel as a thrown TFunctionError until Guard
 * makes them the statement's error. Dates are numbers of days with the time as the fraction;
 * scalar functions share no state, while aggregates keep theirs in memory SQLite owns.
 */
#include "OracleFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "DBDriver.h"
#include "DateTime.h"
#include "Decimal.h"
#include "SqlLexer.h"
#include "SysUtils.h"

namespace {

// An error raised from inside a function: the statement fails with it.
struct TFunctionError {
  // The Oracle error number, which OraMessage joins with the text when Guard reports the error.
  int Code;
  std::string Text;
};

// Being noreturn, it lets a function such as Number or Date end in a Fail without a return value.
// It throws, so code reached from SQLite calls it inside a Guard.
[[noreturn]] void Fail(int code, std::string text) { throw TFunctionError{code, std::move(text)}; }

// Runs a function body, turning TFunctionError into the statement's error.
template <class F>
void Guard(sqlite3_context* ctx, F&& body) {
  // SQLite calls these functions from C code, which an exception must not cross, so both kinds are
  // caught here. TFunctionError does not derive from std::exception and needs its own handler; the
  // second one takes what the standard library throws, such as a failed allocation.
  try {
    body();
  } catch (const TFunctionError& e) {
    sqlite3_result_error(ctx, OraMessage(e.Code, e.Text).c_str(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

// An empty text counts as NULL, as in Oracle, where '' and NULL are the same. The type is read
// before the byte count, since asking for bytes may convert a number to text.
bool IsNull(sqlite3_value* v) {
  const int type = sqlite3_value_type(v);
  return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

bool IsNumeric(sqlite3_value* v) {
  const int type = sqlite3_value_type(v);
  return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// The text is fetched before its length because sqlite3_value_text may convert the value, and the
// byte count must be that of the converted text. The length is passed along so that a zero byte
// inside does not cut the string. NULL gives an empty string.
std::string Text(sqlite3_value* v) {
  const unsigned char* s = sqlite3_value_text(v);
  return s ? std::string(reinterpret_cast<const char*>(s), static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
}

// Blanks and tabs are dropped and a comma is read as the decimal point, so "1 234,50" becomes
// "1234.50" and gives 1234.5. The whole text must be a number: "12a" gives nullopt, as does a text
// of blanks alone.
std::optional<double> ParseNumber(std::string s) {
  std::string clean;
  for (char c : s)
    if (c != ' ' && c != '\t') clean += c == ',' ? '.' : c;
  if (clean.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(clean.c_str(), &end);
  if (*end != '\0') return std::nullopt;
  return d;
}

// Callers test IsNull first: a NULL reaches ParseNumber as an empty text and fails as an invalid
// number rather than giving 0.
double Number(sqlite3_value* v) {
  if (IsNumeric(v)) return sqlite3_value_double(v);
  if (auto d = ParseNumber(Text(v))) return *d;
  Fail(ora::InvalidNumber, "invalid number");
}

TDateTime Date(sqlite3_value* v);  // below, after the text parser

// A whole number goes back as an integer, so that it reads 5 and not 5.0 when turned to text. The
// limit of 9.0e15 lies just under 2^53, where a double still holds every whole number exactly, and
// it keeps the cast within 64 bits.
void ResultNumber(sqlite3_context* ctx, double d) {
  if (std::fabs(d) < 9.0e15 && d == std::trunc(d))
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
  else
    sqlite3_result_double(ctx, d);
}

// The counterpart of IsNull: an empty result leaves as NULL. SQLITE_TRANSIENT makes SQLite take a
// copy, which it needs because the string is gone soon after the call.
void ResultText(sqlite3_context* ctx, const std::string& s) {
  if (s.empty())
    sqlite3_result_null(ctx);
  else
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Oracle compares a number with a text by turning the text into a number.
int Compare(sqlite3_value* a, sqlite3_value* b) {
  // One number is enough to make the comparison numeric, so 5 equals '5,0'; a text that is no
  // number fails the statement. Neither argument may be NULL, which callers check beforehand.
  if (IsNumeric(a) || IsNumeric(b)) {
    const double x = Number(a), y = Number(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // Two texts compare byte by byte, with no regard to language or letter case, so '10' comes
  // before '9'.
  const std::string x = Text(a), y = Text(b);
  return x.compare(y) < 0 ? -1 : x == y ? 0 : 1;
}

// Half away from zero at the decimals, on the decimal the value stands for
// (so 2.675 rounds to 2.68 as Oracle's decimal numbers do).
double RoundTo(double v, int decimals) { return RoundDecimal(v, decimals, TRoundRule::HalfAwayFromZero); }

// Drops the digits past the decimals without looking at them: 2.679 at 2 decimals gives 2.67 and
// -2.7 at 0 gives -2.
double TruncTo(double v, int decimals) { return RoundDecimal(v, decimals, TRoundRule::TowardZero); }

// ---------------------------------------------------------------------------
// Dates

const char* const MonthNames[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                    "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
// Each is the start of the full name or the name itself, which is why ReadMonthName has to try the
// full name first.
const char* const MonthAbbrevs[12] = {"Янв", "Фев", "Мар", "Апр", "Май", "Июн",
                                      "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"};
// Accepted when a date is read; FormatDate writes the Russian names.
const char* const EnglishAbbrevs[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Sunday comes first because the index is DayOfWeek less 1, with DayOfWeek counting from 1 for
// Sunday.
const char* const DayNames[7] = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                                 "Четверг",     "Пятница",     "Суббота"};
const char* const DayAbbrevs[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};

// The order of the fields matters: TruncDate and ParseDate fill them by position in a braced list.
// The defaults are the zero day of TDateTime, 30 December 1899 at midnight.
struct TParts {
  int Year = 1899, Month = 12, Day = 30, Hour = 0, Min = 0, Sec = 0, MSec = 0;
};

TParts Split(TDateTime d) {
  TParts p;
  DecodeDateTime(d, p.Year, p.Month, p.Day, p.Hour, p.Min, p.Sec, p.MSec);
  return p;
}

// The check on every date put together from parts: a day the month lacks, such as 31 April, fails
// here with Oracle's error instead of rolling into the next month.
TDateTime Join(const TParts& p) {
  TDateTime date, time;
  if (!TryEncodeDate(p.Year, p.Month, p.Day, date)) Fail(1847, "day of month must be between 1 and last day of month");
  if (!TryEncodeTime(p.Hour, p.Min, p.Sec, p.MSec, time)) Fail(1850, "hour must be between 0 and 23");
  return TDateTime(date.Value + time.Value);
}

// Letter case of a format element as written: "Month", "MONTH", "month".
std::string CaseAs(std::string_view element, const std::string& text) {
  // The first two letters decide: two capitals give upper case, a small first letter gives lower
  // case, and a capital followed by a small letter leaves the name as the tables spell it.
  const bool firstUpper = std::isupper(static_cast<unsigned char>(element[0]));
  const bool secondUpper = element.size() > 1 && std::isupper(static_cast<unsigned char>(element[1]));
  if (firstUpper && secondUpper) return AnsiUpperCase(text);
  if (!firstUpper) return AnsiLowerCase(text);
  return text;
}

// The width counts characters and not bytes, since a Cyrillic letter takes two bytes in UTF-8. A
// text already as wide is returned whole, not cut.
std::string Pad(std::string s, int width, char fill, bool left) {
  const int len = Utf8Length(s);
  if (len >= width) return s;
  const std::string padding(static_cast<size_t>(width - len), fill);
  return left ? padding + s : s + padding;
}

std::string Digits(int v, int width, bool fill) { return fill ? Pad(std::to_string(v), width, '0', true) : std::to_string(v); }

// The date format elements, longest first so that "MONTH" wins over "MON".
const char* const DateElements[] = {"SYYYY", "YYYY", "RRRR", "MONTH", "HH24", "HH12", "YYY", "MON", "DAY", "DDD",
                                    "YY", "RR", "MM", "DD", "DY", "HH", "MI", "SS", "AM", "PM", "IW", "Q", "D", "Y"};

// Returns the slice of the format as it was written, so that CaseAs can still see its letter case,
// or an empty view where no element starts. The first entry that fits wins, so a new element must
// stand before any shorter one it begins with, as HH24 does before HH.
std::string_view MatchElement(std::string_view format, size_t i) {
  for (const char* e : DateElements) {
    const size_t n = std::strlen(e);
    if (i + n <= format.size() && SqlSameName(format.substr(i, n), e)) return format.substr(i, n);
  }
  return {};
}

// A week belongs to the year its Thursday falls in, so the weeks are counted from 1 January of
// that Thursday's year. For Friday 1 January 2021 dow is 4 and the Thursday is 31 December 2020,
// 365 days after 1 January 2020: 365 / 7 + 1 gives week 53.
int IsoWeek(TDateTime d) {
  const int dow = (DayOfWeek(d) + 5) % 7;  // 0 = Monday
  const TDateTime thursday(DateOf(d).Value - dow + 3);
  const TParts t = Split(thursday);
  return static_cast<int>((thursday.Value - EncodeDate(t.Year, 1, 1).Value) / 7) + 1;
}

std::string FormatDate(TDateTime d, std::string_view format) {
  const TParts p = Split(d);
  std::string out;
  bool fill = true;
  for (size_t i = 0; i < format.size();) {
    // FM is a switch and not a prefix: each one turns the padding off or on again for what
    // follows. 5 March under "FMDD.FMMM" gives "5.03".
    if (i + 2 <= format.size() && SqlSameName(format.substr(i, 2), "FM")) {
      fill = !fill;
      i += 2;
      continue;
    }
    // Quoted text is copied without being searched for elements; with no closing quote it runs to
    // the end of the format.
    if (format[i] == '"') {
      const size_t end = format.find('"', i + 1);
      out += format.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      i = end == std::string_view::npos ? format.size() : end + 1;
      continue;
    }
    const std::string_view e = MatchElement(format, i);
    if (e.empty()) {
      // A letter or digit outside quotes that starts no element is an error, while punctuation and
      // blanks are copied as they stand.
      if (std::isalnum(static_cast<unsigned char>(format[i]))) Fail(1821, "date format not recognized");
      out += format[i++];
      continue;
    }
    i += e.size();
    // The upper-case copy selects the branch, while e keeps the spelling for CaseAs.
    const std::string u = SqlUpper(e);
    // Years keep their leading zeros even under FM; months, days and times follow fill. Full month
    // names are padded to 8 characters and day names to 11, the lengths of the longest ones, so
    // that columns line up.
    if (u == "YYYY" || u == "SYYYY" || u == "RRRR") out += Digits(p.Year, 4, true);
    else if (u == "YYY") out += Digits(p.Year % 1000, 3, true);
    else if (u == "YY" || u == "RR") out += Digits(p.Year % 100, 2, true);
    else if (u == "Y") out += std::to_string(p.Year % 10);
    else if (u == "MM") out += Digits(p.Month, 2, fill);
    else if (u == "MON") out += CaseAs(e, MonthAbbrevs[p.Month - 1]);
    else if (u == "MONTH") out += CaseAs(e, fill ? Pad(MonthNames[p.Month - 1], 8, ' ', false) : MonthNames[p.Month - 1]);
    else if (u == "DD") out += Digits(p.Day, 2, fill);
    else if (u == "DDD") out += Digits(static_cast<int>(DateOf(d).Value - EncodeDate(p.Year, 1, 1).Value) + 1, 3, fill);
    else if (u == "D") out += std::to_string((DayOfWeek(d) + 5) % 7 + 1);  // Monday is 1
    else if (u == "DY") out += CaseAs(e, DayAbbrevs[DayOfWeek(d) - 1]);
    else if (u == "DAY") out += CaseAs(e, fill ? Pad(DayNames[DayOfWeek(d) - 1], 11, ' ', false) : DayNames[DayOfWeek(d) - 1]);
    else if (u == "HH24") out += Digits(p.Hour, 2, fill);
    else if (u == "HH" || u == "HH12") out += Digits(p.Hour % 12 == 0 ? 12 : p.Hour % 12, 2, fill);
    else if (u == "MI") out += Digits(p.Min, 2, fill);
    else if (u == "SS") out += Digits(p.Sec, 2, fill);
    else if (u == "AM" || u == "PM") out += p.Hour < 12 ? "AM" : "PM";
    else if (u == "Q") out += std::to_string((p.Month - 1) / 3 + 1);
    else if (u == "IW") out += Digits(IsoWeek(d), 2, fill);
  }
  return out;
}

// Reads at most maxDigits digits and moves i past them, so "20240102" splits under YYYYMMDD with
// no separators, while "1.2.2024" works under DD.MM.YYYY because a non-digit ends the number
// early. Leading blanks are skipped and do not count; no digit at all is an error.
int ReadInt(std::string_view s, size_t& i, int maxDigits) {
  while (i < s.size() && s[i] == ' ') ++i;
  const size_t start = i;
  int v = 0;
  while (i < s.size() && i - start < static_cast<size_t>(maxDigits) && std::isdigit(static_cast<unsigned char>(s[i])))
    v = v * 10 + (s[i++] - '0');
  if (i == start) Fail(ora::NotValidDate, "a non-numeric character was found where a numeric was expected");
  return v;
}

int ReadMonthName(std::string_view s, size_t& i) {
  // For each month the full name is tried before the abbreviations; otherwise "Март" would match
  // "Мар" and leave a letter behind to spoil the rest of the parse. Letter case is ignored, and i
  // moves by bytes.
  for (int m = 0; m < 12; ++m)
    for (const char* name : {MonthNames[m], MonthAbbrevs[m], EnglishAbbrevs[m]}) {
      const size_t n = std::strlen(name);
      if (i + n <= s.size() && AnsiCompareText(s.substr(i, n), name) == 0) {
        i += n;
        return m + 1;
      }
    }
  Fail(ora::InvalidMonth, "not a valid month");
}

TDateTime ParseDate(std::string_view s, std::string_view format) {
  // What the format does not mention comes from here: the current year and month, day 1, midnight.
  // '15' under 'DD' is thus the 15th of this month.
  TParts p{1, 1, 1, 0, 0, 0, 0};
  const TParts today = Split(Now());
  p.Year = today.Year;
  p.Month = today.Month;
  bool pm = false;
  size_t i = 0;
  for (size_t f = 0; f < format.size();) {
    if (f + 2 <= format.size() && SqlSameName(format.substr(f, 2), "FM")) {
      f += 2;
      continue;
    }
    const std::string_view e = MatchElement(format, f);
    if (e.empty()) {  // punctuation matches any one non-alphanumeric character
      // The separator may also be missing from the text: nothing is consumed then, and "01022024"
      // still parses under DD.MM.YYYY.
      ++f;
      if (i < s.size() && !std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
      continue;
    }
    f += e.size();
    const std::string u = SqlUpper(e);
    // A two-digit year is placed in the 2000s and moved back a century when that lies more than 50
    // years ahead. With 2024 as the current year, 74 gives 2074, but 75 gives 2075, past the
    // limit, and so 1975.
    if (u == "YYYY" || u == "SYYYY" || u == "RRRR") p.Year = ReadInt(s, i, 4);
    else if (u == "YY" || u == "RR") p.Year = 2000 + ReadInt(s, i, 2), p.Year -= p.Year > today.Year + 50 ? 100 : 0;
    else if (u == "MM") p.Month = ReadInt(s, i, 2);
    else if (u == "MON" || u == "MONTH") p.Month = ReadMonthName(s, i);
    else if (u == "DD") p.Day = ReadInt(s, i, 2);
    else if (u == "HH24" || u == "HH" || u == "HH12") p.Hour = ReadInt(s, i, 2);
    else if (u == "MI") p.Min = ReadInt(s, i, 2);
    else if (u == "SS") p.Sec = ReadInt(s, i, 2);
    else if (u == "AM" || u == "PM") {
      while (i < s.size() && s[i] == ' ') ++i;
      pm = i + 2 <= s.size() && SqlSameName(s.substr(i, 2), "PM");
      i += 2;
    } else {
      Fail(1821, "date format not recognized");
    }
    if ((u == "HH" || u == "HH12") && pm) p.Hour = p.Hour % 12 + 12;
  }
  while (i < s.size() && s[i] == ' ') ++i;
  // Text left over is an error. ParseDateDefault depends on this to turn down a format that fits
  // only the beginning of the text.
  if (i < s.size()) Fail(1830, "date format picture ends before converting entire input string");
  // Tested ahead of Join so that a bad month is reported as such and not as a bad day.
  if (p.Month < 1 || p.Month > 12) Fail(ora::InvalidMonth, "not a valid month");
  return Join(p);
}

// Tries the formats in turn and takes the first that reads the whole text. "2024-01-02" gets as
// far as day 20 and month 24 under the first two, which then fail for want of minutes and for text
// left over; the third finds no hour and the fourth fits. Whatever the separate failures were, the
// caller sees one error.
TDateTime ParseDateDefault(const std::string& s) {
  for (const char* format : {"DD.MM.YYYY HH24:MI:SS", "DD.MM.YYYY", "YYYY-MM-DD HH24:MI:SS", "YYYY-MM-DD"}) {
    try {
      return ParseDate(s, format);
    } catch (const TFunctionError&) {
    }
  }
  Fail(ora::NotValidDate, "a non-numeric character was found where a numeric was expected");
}

// A number is already a date in days and is taken as it is; a text must be in one of the default
// formats. NULL has to be handled by the caller, as its empty text fits none of them.
TDateTime Date(sqlite3_value* v) {
  if (IsNumeric(v)) return TDateTime(sqlite3_value_double(v));
  return ParseDateDefault(Text(v));
}

// Rebuilds the date from the parts the unit keeps and sets the smaller ones to their lowest value.
// For a quarter, August gives (8 - 1) / 3 * 3 + 1 = 7, hence 1 July. Week units step back to
// Monday by whole days, which may cross into the previous month or year.
TDateTime TruncDate(TDateTime d, std::string_view format) {
  TParts p = Split(d);
  const std::string f = SqlUpper(format);
  p.MSec = 0;
  if (f == "MI") return Join({p.Year, p.Month, p.Day, p.Hour, p.Min, 0, 0});
  if (f == "HH" || f == "HH24" || f == "HH12") return Join({p.Year, p.Month, p.Day, p.Hour, 0, 0, 0});
  if (f == "DD" || f == "DDD" || f == "J") return Join({p.Year, p.Month, p.Day, 0, 0, 0, 0});
  if (f == "MM" || f == "MON" || f == "MONTH") return Join({p.Year, p.Month, 1, 0, 0, 0, 0});
  if (f == "Q") return Join({p.Year, (p.Month - 1) / 3 * 3 + 1, 1, 0, 0, 0, 0});
  if (f == "YYYY" || f == "YEAR" || f == "YY" || f == "Y" || f == "SYYYY" || f == "RRRR")
    return Join({p.Year, 1, 1, 0, 0, 0, 0});
  if (f == "IW" || f == "D" || f == "DY" || f == "DAY")
    return TDateTime(DateOf(d).Value - (DayOfWeek(d) + 5) % 7);
  Fail(1898, "too many precision specifiers");
}

// The last day of a month stays a last day, as in Oracle: 31 January 2024 plus one month is 29
// February, and that plus one more is 31 March, not 29. Other days move only if the target month
// is too short. The time of day is kept.
TDateTime AddMonths(TDateTime d, int months) {
  TParts p = Split(d);
  const bool lastDay = p.Day == DaysInAMonth(p.Year, p.Month);
  // Months are counted from 0 so that division and remainder split them again: November 2024 plus
  // 3 is 2024 * 12 + 10 + 3 = 24301, which gives year 2025, remainder 1, hence February.
  int total = p.Year * 12 + (p.Month - 1) + months;
  p.Year = total / 12;
  p.Month = total % 12 + 1;
  const int days = DaysInAMonth(p.Year, p.Month);
  p.Day = lastDay || p.Day > days ? days : p.Day;
  return Join(p);
}

// The result is whole when both days are equal or both end their months, and the times of day are
// then ignored. Otherwise the difference in days and time counts as a part of a 31-day month: 15
// March against 1 February gives 1 + 14 / 31, about 1.45. It is negative when a is the earlier
// date.
double MonthsBetween(TDateTime a, TDateTime b) {
  const TParts x = Split(a), y = Split(b);
  const double months = (x.Year - y.Year) * 12.0 + (x.Month - y.Month);
  const bool bothLast = x.Day == DaysInAMonth(x.Year, x.Month) && y.Day == DaysInAMonth(y.Year, y.Month);
  if (x.Day == y.Day || bothLast) return months;
  const double dayPart = (x.Day - y.Day) + (TimeOf(a).Value - TimeOf(b).Value);
  return months + dayPart / 31.0;
}

// ---------------------------------------------------------------------------
// Numbers as text

bool IsNumberFormat(std::string_view format) {
  // TO_CHAR uses this to tell a number from a date, since both arrive as numbers. A mask needs at
  // least one 9 or 0: "D" consists of mask characters alone but has no digit, so it is a date
  // format.
  std::string_view f = format;
  if (f.size() >= 2 && SqlSameName(f.substr(0, 2), "FM")) f.remove_prefix(2);
  bool digit = false;
  for (char c : f) {
    if (c == '9' || c == '0') digit = true;
    else if (!std::strchr(".,DGdgSs$ ", c)) return false;
  }
  return digit;
}

// The number as Oracle writes it without a format: no trailing zeros, and
// no zero before the decimal point.
std::string PlainNumber(double v) {
  // Fifteen significant digits hide the binary error of a double, so 0.1 + 0.2 comes out as ".3".
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

// The mask is split at the decimal point, the rounded digits are laid into the whole part from the
// right, and the fraction and sign are added. 1234.5 under "9G990D00" gives " 1 234,50": G stands
// for a blank, D for a comma, and the leading blank is the place of the sign.
std::string FormatNumber(double v, std::string_view format) {
  bool fm = false;
  if (format.size() >= 2 && SqlSameName(format.substr(0, 2), "FM")) {
    fm = true;
    format.remove_prefix(2);
  }
  const size_t point = format.find_first_of(".Dd");
  const std::string_view intMask = format.substr(0, point);
  const std::string_view fracMask = point == std::string_view::npos ? std::string_view() : format.substr(point + 1);
  int decimals = 0;
  for (char c : fracMask) decimals += c == '9' || c == '0';
  // Rounding comes before the digits are counted, because it can add one: 99.99 under "99.9"
  // becomes 100.0, which no longer fits two places and gives "#####".
  const double rounded = RoundTo(std::fabs(v), decimals);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  std::string digits = buf;
  std::string intDigits = digits.substr(0, digits.find('.'));
  const std::string fracDigits = decimals ? digits.substr(digits.find('.') + 1) : std::string();
  if (intDigits == "0") intDigits.clear();  // written only where the mask has a 0

  // slots counts the digit places of the whole part; zeroFrom is the place of the first 0 in the
  // mask, from which empty places are filled with zeros instead of blanks. It stays -1 when the
  // mask has none.
  int slots = 0, zeroFrom = -1;
  for (size_t k = 0; k < intMask.size(); ++k)
    if (intMask[k] == '9' || intMask[k] == '0') {
      if (intMask[k] == '0' && zeroFrom < 0) zeroFrom = slots;
      ++slots;
    }
  if (static_cast<int>(intDigits.size()) > slots) return std::string(format.size() + 1, '#');

  // Integer part, right to left through the mask (built reversed).
  std::string intText;
  int pos = slots;  // slot counter from the left
  size_t used = 0;
  for (size_t k = intMask.size(); k-- > 0;) {
    const char c = intMask[k];
    if (c == '9' || c == '0') {
      --pos;
      if (used < intDigits.size())
        intText += intDigits[intDigits.size() - 1 - used++];
      else
        intText += zeroFrom >= 0 && pos >= zeroFrom ? '0' : ' ';
    } else if (c == ',' || c == 'G' || c == 'g') {
      // A separator is written only if something follows to its left, either a digit still unused
      // or a place to be filled with 0. Otherwise it turns into a blank, so that 12 under "9,999"
      // gets no stray comma.
      const bool more = used < intDigits.size() || (zeroFrom >= 0 && pos > zeroFrom);
      intText += more && c == ',' ? ',' : ' ';
    }
  }
  std::reverse(intText.begin(), intText.end());
  std::string fracText;
  if (point != std::string_view::npos) {
    fracText.assign(1, format[point] == '.' ? '.' : ',');
    size_t next = 0;
    for (char c : fracMask)
      if (c == '9' || c == '0') fracText += fracDigits[next++];
    if (fm) {  // FM drops the trailing zeros of 9 positions
      size_t keep = fracText.size();
      // Stops at a 0 in the mask or at a digit other than 0, and never removes the point itself: 5
      // under "FM990.99" gives "5.".
      for (size_t k = fracMask.size(); k-- > 0 && keep > 1;) {
        if (fracMask[k] != '9' || fracText[keep - 1] != '0') break;
        --keep;
      }
      fracText.resize(keep);
    }
  }
  // The sign takes the place of the blank before the first digit.
  const size_t digitsFrom = std::min(intText.find_first_not_of(' '), intText.size());
  std::string text = intText.substr(0, digitsFrom);
  // The sign depends on the rounded value, so -0.001 under "0.00" shows no minus.
  text += v < 0 && rounded != 0 ? '-' : ' ';
  text.append(intText, digitsFrom, std::string::npos);
  text += fracText;
  if (fm) {
    text.erase(0, text.find_first_not_of(' '));
    // Zero under a mask of 9s has no digits at all, and FM has just removed the blanks, so the 0
    // is put back.
    if (text.empty() || text == "-") text += '0';
  }
  return text;
}

// ---------------------------------------------------------------------------
// Characters

int CharCount(const std::string& s) { return Utf8Length(s); }

// Byte offset of character index (0-based) in UTF-8 text.
size_t ByteOffset(const std::string& s, int chars) {
  // Steps over one lead byte and then its continuation bytes (those of the form 10xxxxxx) for each
  // character. An index past the end gives the length of the text.
  size_t i = 0;
  while (chars > 0 && i < s.size()) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --chars;
  }
  return i;
}

std::string Substr(const std::string& s, int start, int count) {
  // Positions are characters counted from 1; 0 is taken as 1, and a negative start counts from the
  // end, so -2 in a text of 5 becomes 4. A start outside the text or a count below 1 gives an
  // empty string, which ResultText returns as NULL.
  const int n = CharCount(s);
  if (start == 0) start = 1;
  if (start < 0) start = n + start + 1;
  if (start < 1 || start > n || count < 1) return {};
  const size_t a = ByteOffset(s, start - 1);
  const size_t b = ByteOffset(s, std::min(n, start - 1 + count));
  return s.substr(a, b - a);
}

// 1-based character position of the occurrence-th match, searching from
// start (backwards when start is negative); 0 when absent.
int Instr(const std::string& s, const std::string& sub, int start, int occurrence) {
  if (sub.empty() || occurrence < 1 || start == 0) return 0;
  // Both are decoded so that positions are characters and not bytes. Matches may overlap: the
  // second "aa" in "aaa" is at 2.
  const std::u32string text = Utf8Decode(s), pattern = Utf8Decode(sub);
  const int n = static_cast<int>(text.size()), m = static_cast<int>(pattern.size());
  int found = 0;
  if (start > 0) {
    for (int i = start - 1; i + m <= n; ++i)
      if (text.compare(static_cast<size_t>(i), static_cast<size_t>(m), pattern) == 0 && ++found == occurrence) return i + 1;
  } else {
    // -1 starts at the last character, but a match cannot begin later than n - m. For "bc" in
    // "abcabc" from -1 the search starts at min(5, 4) = 4 and returns 5.
    for (int i = std::min(n + start, n - m); i >= 0; --i)
      if (text.compare(static_cast<size_t>(i), static_cast<size_t>(m), pattern) == 0 && ++found == occurrence) return i + 1;
  }
  return 0;
}

// A text longer than the width loses its end, for LPAD as well as RPAD. The filling repeats from
// the first character of pad on either side: '7' padded on the left to 6 with 'ab' gives "ababa7".
std::string PadText(const std::string& s, int width, const std::string& pad, bool left) {
  if (width <= 0 || pad.empty()) return {};
  const int n = CharCount(s);
  if (n >= width) return Substr(s, 1, width);
  const std::u32string p = Utf8Decode(pad);
  std::u32string fill;
  for (int k = 0; k < width - n; ++k) fill += p[static_cast<size_t>(k) % p.size()];
  return left ? Utf8Encode(fill) + s : s + Utf8Encode(fill);
}

// ---------------------------------------------------------------------------
// The SQL functions

using TArgs = sqlite3_value**;

// The chosen argument is passed on as the value it is, so it keeps its type; nothing here can
// throw, hence no Guard.
void FnNvl(sqlite3_context* c, int, TArgs a) { sqlite3_result_value(c, IsNull(a[0]) ? a[1] : a[0]); }
void FnNvl2(sqlite3_context* c, int, TArgs a) { sqlite3_result_value(c, IsNull(a[0]) ? a[2] : a[1]); }

void FnDecode(sqlite3_context* c, int n, TArgs a) {
  Guard(c, [&] {
    for (int i = 1; i + 1 < n; i += 2) {
      // Unlike an SQL comparison, DECODE finds NULL equal to NULL. Compare is reached only when
      // neither side is NULL, as it requires.
      const bool match = IsNull(a[0]) || IsNull(a[i]) ? IsNull(a[0]) && IsNull(a[i]) : Compare(a[0], a[i]) == 0;
      if (match) return sqlite3_result_value(c, a[i + 1]);
    }
    // An even number of arguments means that one is left after the pairs, the default: with 4 the
    // pair is 1 and 2, and 3 is the default. With an odd number there is none and the result is
    // NULL.
    if (n % 2 == 0) return sqlite3_result_value(c, a[n - 1]);
    sqlite3_result_null(c);
  });
}

// The sign turns the comparison round, so one loop serves both functions. Any NULL makes the
// result NULL, and among equal values the first is kept.
void Extreme(sqlite3_context* c, int n, TArgs a, int sign) {
  Guard(c, [&] {
    int best = 0;
    for (int i = 0; i < n; ++i) {
      if (IsNull(a[i])) return sqlite3_result_null(c);
      if (i > 0 && Compare(a[i], a[best]) * sign > 0) best = i;
    }
    sqlite3_result_value(c, a[best]);
  });
}
void FnGreatest(sqlite3_context* c, int n, TArgs a) { Extreme(c, n, a, 1); }
void FnLeast(sqlite3_context* c, int n, TArgs a) { Extreme(c, n, a, -1); }

void FnSign(sqlite3_context* c, int, TArgs a) {
  Guard(c, [&] {
    if (IsNull(a[0])) return sqlite3_result_null(c);
    const double v = Number(a[0]);
    sqlite3_result_int(c, v > 0 ? 1 : v < 0 ? -1 : 0);
  });
}

// TRUNC and ROUND: a text second argument is a date format.
void RoundOrTrunc(sqlite3_context* c, int n, TArgs a, bool round) {
  Guard(c, [&] {
    if (IsNull(a[0]) || (n > 1 && sqlite3_value_type(a[1]) == SQLITE_NULL)) return sqlite3_result_null(c);
    // A text that reads as a number, such as '2', still means decimals; only other texts are date
    // formats.
    if (n > 1 && sqlite3_value_type(a[1]) == SQLITE_TEXT && !ParseNumber(Text(a[1]))) {
      TDateTime d = Date(a[0]);
      // Half a day is added before the time is cut off, so noon and later go to the next day.
      if (round && SqlUpper(Text(a[1])) == "DD") d = TDateTime(d.Value + 0.5);
      return sqlite3_result_double(c, TruncDate(d, Text(a[1])).Value);
    }
    // TRUNC of a date with no format also comes this way: the time is the fraction of the number,
    // so 45000.75 becomes 45000, midnight of that day.
    const int decimals = n > 1 ? static_cast<int>(Number(a[1])) : 0;
    const double v = Number(a[0]);
    ResultNumber(c, round ? RoundTo(v, decimals) : TruncTo(v, decimals));
  });
}
void FnTrunc(sqlite3_context* c, int n, TArgs a) { RoundOrTrunc(c, n, a, false); }
void FnRound(sqlite3_context* c, int n, TArgs a) { RoundOrTrunc(c, n, a, true); }

void FnToChar(sqlite3_context* c, int n, TArgs a) {
  Guard(c, [&] {
    if (IsNull(a[0])) return sqlite3_result_null(c);
    // Without a format, a text is returned unchanged and a number is written by PlainNumber.
    if (n < 2 || IsNull(a[1])) {
      if (!IsNumeric(a[0])) return sqlite3_result_value(c, a[0]);
      return ResultText(c, PlainNumber(sqlite3_value_double(a[0])));
    }
    const std::string format = Text(a[1]);
    if (IsNumberFormat(format)) return ResultText(c, FormatNumber(Number(a[0]), format));
    ResultText(c, FormatDate(Date(a[0]), format));
  });
}

void FnToDate(sqlite3_context* c, int n, TArgs a) {
  Guard(c, [&] {
    if (IsNull(a[0])) return sqlite3_result_null(c);
    // A number is taken to be a date already, so converting a date twice does no harm.
    if (IsNumeric(a[0])) return sqlite3_result_double(c, sqlite3_value_double(a[0]));
    const TDateTime d = n > 1 && !IsNull(a[1]) ? ParseDate(Text(a[0]), Text(a[1])) : ParseDateDefault(Text(a[0]));
    sqlite3_result_double(c, d.Value);
  });
}

void FnToNumber(sqlite3_context* c, int, TArgs a) {
  Guard(c, [&] {
    if (IsNull(a[0])) return sqlite3_result_null(c);
    if (IsNumeric(a[0])) return sqlite3_result_value(c, a[0]);
    ResultNumber(c, Number(a[0]));  // blanks (group separators) are skipped
  });
}

void FnAddMonths(sqlite3_context* c, int, TArgs a) {
  Guard(c, [&] {
    if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(c);
    // A fraction of a month is dropped toward zero: 1.9 adds one month and -1.9 takes one away.
    sqlite3_result_double(c, AddMonths(Date(a[0]), static_cast<int>(std::trunc(Number(a[1])))).Value);
  });
}

void FnLastDay(sqlite3_context* c, int, TArgs a) {
  Guard(c, [&] {
    if (IsNull(a[0])) return sqlite3_result_null(c);
    // Only the day is replaced, so the time of day survives, as with Oracle's LAST_DAY.
    TParts p = Split(Date(a[0]));
    p.Day = DaysInAMonth(p.Year, p.Month);
    sqlite3_result_double(c, Join(p).Value);
  });
}

void FnMonthsBetween(sqlite3_context* c, int, TArgs a) {
  Guard(c, [&] {
    if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(c);
    ResultNumber(c, MonthsBetween(Date(a[0]), Date(a[1])));
  });
}

void FnSysdate(sqlite3_context* c, int, TArgs) {
  const TDateTime now = Now();  // whole seconds, as Oracle's DATE keeps them
  sqlite3_result_double(c, std::floor(now.Value * 86400.0 + 0.5) / 86400.0);
}

void FnInstr(sqlite3_context* c, int n, TArgs a) {
  Guard(c, [&] {
    for (int i = 0; i < n; ++i)
      if (IsNull(a[i])) return sqlite3_result_null(c);
    const int start = n > 2 ? static_cast<int>(Number(a[2])) : 1;
    const int occurrence = n > 3 ? static_cast<int>(Number(a[3])) : 1;
    if (occurrence < 1) Fail(1428, "argument is out of range");
    sqlite3_result_int(c, Instr(Text(a[0]), Text(a[1]), start, occurrence));
  });
}

void FnSubstr(sqlite3_context* c, int n, TArgs a) {
  Guard(c, [&] {
    for (int i = 0; i < n; ++i)
      if (IsNull(a[i])) return sqlite3_result_null(c);
    const std::string s = Text(a[0]);
    // Without a count, one more than the length is enough to reach the end from any start; Substr
    // cuts it down.
    const int count = n > 2 ? static_cast<int>(std::trunc(Number(a[2]))) : CharCount(s) + 1;
    ResultText(c, Substr(s, static_cast<int>(std::trunc(Number(a[1]))), count));
  });
}

void PadFn(sqlite3_context* c, int n, TArgs a, bool left) {
  Guard(c, [&] {
    for (int i = 0; i < n; ++i)
      if (IsNull(a[i])) return sqlite3_result_null(c);
    ResultText(c, PadText(Text(a[0]), static_cast<int>(Number(a[1])), n > 2 ? Text(a[2]) : " ", left));
  });
}
void FnLpad(sqlite3_context* c, int n, TArgs a) { PadFn(c, n, a, true); }
void FnRpad(sqlite3_context* c, int n, TArgs a) { PadFn(c, n, a, false); }

void FnUpper(sqlite3_context* c, int, TArgs a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  ResultText(c, AnsiUpperCase(Text(a[0])));
}

void FnLower(sqlite3_context* c, int, TArgs a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  ResultText(c, AnsiLowerCase(Text(a[0])));
}

void FnRowidToChar(sqlite3_context* c, int, TArgs a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  char buf[32];
  // Eighteen digits with leading zeros make rowids of up to that length sort as text in the same
  // order as the numbers: 42 becomes "000000000000000042".
  std::snprintf(buf, sizeof buf, "%018lld", static_cast<long long>(sqlite3_value_int64(a[0])));
  ResultText(c, buf);
}

struct TFunction {
  const char* Name;
  int MinArgs, MaxArgs;  // MaxArgs -1: any number from MinArgs
  void (*Body)(sqlite3_context*, int, sqlite3_value**);
  // A deterministic function may be computed once by SQLite for the same arguments within a
  // statement and may be used in an index. SYSDATE depends on the clock and turns this off.
  bool Deterministic = true;
};

const TFunction Functions[] = {
    {"NVL", 2, 2, FnNvl},
    {"NVL2", 3, 3, FnNvl2},
    {"DECODE", 3, -1, FnDecode},
    {"GREATEST", 1, -1, FnGreatest},
    {"LEAST", 1, -1, FnLeast},
    {"SIGN", 1, 1, FnSign},
    {"TRUNC", 1, 2, FnTrunc},
    {"ROUND", 1, 2, FnRound},
    {"TO_CHAR", 1, 2, FnToChar},
    {"TO_DATE", 1, 2, FnToDate},
    {"TO_NUMBER", 1, 2, FnToNumber},
    {"ADD_MONTHS", 2, 2, FnAddMonths},
    {"LAST_DAY", 1, 1, FnLastDay},
    {"MONTHS_BETWEEN", 2, 2, FnMonthsBetween},
    {"SYSDATE", 0, 0, FnSysdate, false},
    {"INSTR", 2, 4, FnInstr},
    {"SUBSTR", 2, 3, FnSubstr},
    {"LPAD", 2, 3, FnLpad},
    {"RPAD", 2, 3, FnRpad},
    {"UPPER", 1, 1, FnUpper},
    {"LOWER", 1, 1, FnLower},
    {"ROWIDTOCHAR", 1, 1, FnRowidToChar},
};

// ---------------------------------------------------------------------------
// SUM, TOTAL and AVG over the decimals the values stand for. SQLite's own
// add the doubles, and a thousand sales of 0.10 come to 99.9999999999986;
// these add the decimals exactly and give the double nearest the sum, as
// Oracle's and PostgreSQL's numbers do. Otherwise they behave as SQLite's:
// NULLs are skipped, SUM of no rows is NULL, TOTAL 0.0, AVG NULL; SUM of
// integers only is an integer (an overflow is an error); a text counts as
// the number it starts with. Each is also a window function.

struct TSumState {
  // Takes every value, integers included, so that TOTAL, AVG and a SUM with mixed types have the
  // full decimal sum at the end.
  TDecimalSum Sum;
  long long Integer = 0;
  // The values that are not NULL; AVG divides by it, and 0 stands for no rows.
  long long Count = 0;
  bool Approx = false;    // a value that is not an integer was seen
  bool Overflow = false;  // the integer sum left 64 bits
};

// SQLite keeps the state in memory of its own, zeroed at first and aligned
// for a pointer only: the state is copied out and back.
struct TSumSlot {
  // False in the zeroed memory, which marks a slot no state has been written to. The start state
  // then comes from TSumState's own constructor and not from zero bytes.
  bool Ready;
  alignas(8) unsigned char Bytes[sizeof(TSumState)];
};
// Copying the state by memcpy is valid only for such a type, so a member that owns memory must not
// be added to it.
static_assert(std::is_trivially_copyable_v<TSumState>);

std::optional<TSumState> LoadSum(sqlite3_context* c) {
  // A size of 0 asks for the existing memory without allocating any. It gives a null pointer when
  // no step has run, which SumResult treats as no rows.
  auto* slot = static_cast<TSumSlot*>(sqlite3_aggregate_context(c, 0));
  if (!slot || !slot->Ready) return std::nullopt;
  TSumState s;
  std::memcpy(static_cast<void*>(&s), slot->Bytes, sizeof s);
  return s;
}

void SumApply(sqlite3_context* c, sqlite3_value* v, bool inverse) {
  // Applies SQLite's numeric conversion, so the text '12' counts as an integer, while '12abc'
  // stays a text, marks the sum as Approx and adds 12.
  const int type = sqlite3_value_numeric_type(v);
  if (type == SQLITE_NULL) return;
  // The first call for a group allocates the slot and later ones return the same memory; SQLite
  // frees it after the final call.
  auto* slot = static_cast<TSumSlot*>(sqlite3_aggregate_context(c, sizeof(TSumSlot)));
  if (!slot) return sqlite3_result_error_nomem(c);
  TSumState s = LoadSum(c).value_or(TSumState());
  s.Count += inverse ? -1 : 1;
  if (type == SQLITE_INTEGER) {
    const sqlite3_int64 i = sqlite3_value_int64(v);
    long long next;
    if (inverse ? __builtin_sub_overflow(s.Integer, i, &next) : __builtin_add_overflow(s.Integer, i, &next))
      s.Overflow = true;
    else
      s.Integer = next;
  } else {
    s.Approx = true;
  }
  const double d = sqlite3_value_double(v);
  // Runs for integers too, beside the 64-bit sum, because whether the result is an integer is
  // known only once all rows are seen.
  inverse ? s.Sum.Subtract(d) : s.Sum.Add(d);
  std::memcpy(slot->Bytes, static_cast<const void*>(&s), sizeof s);
  slot->Ready = true;
}

void SumStep(sqlite3_context* c, int, sqlite3_value** a) { SumApply(c, a[0], false); }
// Called for a row that leaves a moving window frame; it takes back what SumStep added, so the
// frame need not be summed anew.
void SumInverse(sqlite3_context* c, int, sqlite3_value** a) { SumApply(c, a[0], true); }

enum class TSumKind { Sum, Total, Avg };

template <TSumKind Kind>
void SumResult(sqlite3_context* c) {
  // Serves as both the final and the current-value callback, and the latter may run many times
  // within one window. It therefore works on a copy and leaves the state alone.
  const std::optional<TSumState> s = LoadSum(c);
  const bool none = !s || s->Count == 0;
  if constexpr (Kind == TSumKind::Total) return sqlite3_result_double(c, none ? 0.0 : s->Sum.Value());
  if (none) return sqlite3_result_null(c);
  if constexpr (Kind == TSumKind::Avg) return sqlite3_result_double(c, s->Sum.Average(s->Count));
  // Tested before Overflow: once a value that is not an integer was seen, the decimal sum is the
  // result and the 64-bit one no longer matters.
  if (s->Approx) return sqlite3_result_double(c, s->Sum.Value());
  if (s->Overflow) return sqlite3_result_error(c, "integer overflow", -1);
  sqlite3_result_int64(c, s->Integer);
}

}  // namespace

// Registrations belong to one connection, so each connection needs its own call, before the
// statements that are to use these functions are prepared.
void RegisterOracleFunctions(sqlite3* db) {
  constexpr int aggregateFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  // SumResult stands twice, as the final and the value callback, and SumInverse lets SQLite slide
  // a window frame.
  sqlite3_create_window_function(db, "SUM", 1, aggregateFlags, nullptr, SumStep, SumResult<TSumKind::Sum>,
                                 SumResult<TSumKind::Sum>, SumInverse, nullptr);
  sqlite3_create_window_function(db, "TOTAL", 1, aggregateFlags, nullptr, SumStep, SumResult<TSumKind::Total>,
                                 SumResult<TSumKind::Total>, SumInverse, nullptr);
  sqlite3_create_window_function(db, "AVG", 1, aggregateFlags, nullptr, SumStep, SumResult<TSumKind::Avg>,
                                 SumResult<TSumKind::Avg>, SumInverse, nullptr);
  for (const TFunction& f : Functions) {
    const int flags = SQLITE_UTF8 | (f.Deterministic ? SQLITE_DETERMINISTIC : 0);
    if (f.MaxArgs < 0) {
      // A count of -1 registers the body for any number of arguments, which it then receives as n.
      sqlite3_create_function(db, f.Name, -1, flags, nullptr, f.Body, nullptr, nullptr);
      continue;
    }
    // One registration per count, so that these win over SQLite's own
    // functions of the same name (instr, substr, round, upper ...).
    for (int n = f.MinArgs; n <= f.MaxArgs; ++n)
      sqlite3_create_function(db, f.Name, n, flags, nullptr, f.Body, nullptr, nullptr);
  }
}
