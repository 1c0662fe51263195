// Strings, numbers and dates as the class library's SysUtils gives them,
// over UTF-8 text.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "DateTime.h"
#include "System.h"
#include "Variant.h"

// ---------------------------------------------------------------------------
// Locale

// A default-constructed TFormatSettings is the Russian locale.
struct TFormatSettings {
  std::string DecimalSeparator = ",";
  std::string ThousandSeparator = "\xC2\xA0";  // no-break space, as the Russian locale
  std::string DateSeparator = ".";
  std::string TimeSeparator = ":";
  std::string ListSeparator = ";";
  std::string ShortDateFormat = "dd.mm.yyyy";
  std::string LongDateFormat = "d MMMM yyyy 'г.'";
  std::string ShortTimeFormat = "h:nn";
  std::string LongTimeFormat = "h:nn:ss";
  std::string TimeAMString;
  std::string TimePMString;
  std::string CurrencyString = "₽";
  int CurrencyFormat = 3;     // "1 ₽"
  int NegCurrFormat = 8;      // "-1 ₽"
  int CurrencyDecimals = 2;
  std::string ShortMonthNames[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                     "июл", "авг", "сен", "окт", "ноя", "дек"};
  // Nominative: "Январь".
  std::string LongMonthNames[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                    "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  // "января", used after a day number; empty where the language has no such form.
  std::string GenitiveMonthNames[12] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                        "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
  // Sunday first, as the class library counts days.
  std::string ShortDayNames[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  std::string LongDayNames[7] = {"воскресенье", "понедельник", "вторник", "среда",
                                 "четверг",     "пятница",     "суббота"};

  static TFormatSettings Russian();
  static TFormatSettings English();  // "." decimal, "," thousands, "mm/dd/yyyy"
  static TFormatSettings Invariant();  // "." decimal, no thousands, "yyyy-mm-dd"
};

// The process-wide settings every function below uses unless given its own.
// Defaults to the Russian locale.
TFormatSettings& FormatSettings();

// Switches the process-wide settings for a scope and restores them after it,
// also when the scope is left by an exception.
class TFormatSettingsGuard {
 public:
  explicit TFormatSettingsGuard(const TFormatSettings& temporary);
  ~TFormatSettingsGuard();
  TFormatSettingsGuard(const TFormatSettingsGuard&) = delete;
  TFormatSettingsGuard& operator=(const TFormatSettingsGuard&) = delete;

 private:
  TFormatSettings FSaved;
};

// ---------------------------------------------------------------------------
// Text (UTF-8; case functions know Latin, Latin-1 and Cyrillic letters)

std::string Trim(std::string_view s);       // drops characters <= ' ' at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);  // ASCII letters only
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);  // every letter
std::string AnsiLowerCase(std::string_view s);
int CompareText(std::string_view a, std::string_view b);      // ASCII case-insensitive
// The alphabetical order of the letters above: code points with case folded
// and Ё right after Е. AnsiCompareStr lets case decide only between texts
// otherwise equal, lower case first.
int AnsiCompareText(std::string_view a, std::string_view b);  // case-insensitive
int AnsiCompareStr(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);  // AnsiCompareText == 0
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);
// 1-based position of sub in s (bytes), 0 when absent.
int Pos(std::string_view sub, std::string_view s);
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to,
                          bool all = true, bool ignoreCase = false);
std::string StringOfChar(char c, int count);
std::string QuotedStr(std::string_view s, char quote = '\'');
// Removes surrounding quotes and undoubles inner ones; text not starting with
// the quote is returned unchanged.
std::string AnsiDequotedStr(std::string_view s, char quote = '\'');

// UTF-8 helpers: code points and character counts.
std::u32string Utf8Decode(std::string_view s);  // invalid bytes become U+FFFD
std::string Utf8Encode(std::u32string_view s);
std::string Utf8Encode(char32_t c);
int Utf8Length(std::string_view s);  // characters, not bytes
// The first count characters (not bytes) of s.
std::string Utf8Copy(std::string_view s, int start0, int count);
// The byte offset of the first byte of s that does not start a well-formed
// UTF-8 sequence; npos when all of s is UTF-8.
size_t Utf8InvalidAt(std::string_view s);
// s with every such byte shown as the replacement character U+FFFD.
std::string Utf8Repaired(std::string_view s);

// Notes for the run's log (a text cut to what a cell holds, the stored
// settings a run used). The host shows them; without a sink they go to
// stderr. Returns the sink it replaces.
using TLogNoteSink = std::function<void(const std::string&)>;
TLogNoteSink SetLogNoteSink(TLogNoteSink sink);
void LogNote(const std::string& text);
char32_t UnicodeUpper(char32_t c);
char32_t UnicodeLower(char32_t c);

// Windows-1251 for the few places that work on that code page's bytes.
std::string Utf8ToCp1251(std::string_view s);  // unmapped characters become '?'
std::string Cp1251ToUtf8(std::string_view s);

// Splits at every one of the delimiter characters; "" gives no items.
std::vector<std::string> SplitString(std::string_view s, std::string_view delimiter);

// ---------------------------------------------------------------------------
// Numbers

std::string IntToStr(int64_t v);
std::string IntToHex(uint64_t v, int digits);
int StrToInt(std::string_view s);  // EConvertError "'x' is not a valid integer value"
int64_t StrToInt64(std::string_view s);
int StrToIntDef(std::string_view s, int def);
bool TryStrToInt(std::string_view s, int& v);
bool TryStrToInt64(std::string_view s, int64_t& v);

// General format, 15 significant digits, locale's decimal separator.
std::string FloatToStr(double v);
std::string FloatToStr(double v, const TFormatSettings& fs);
double StrToFloat(std::string_view s);  // EConvertError "'x' is not a valid floating point value"
double StrToFloat(std::string_view s, const TFormatSettings& fs);
double StrToFloatDef(std::string_view s, double def);
bool TryStrToFloat(std::string_view s, double& v);
bool TryStrToFloat(std::string_view s, double& v, const TFormatSettings& fs);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs);
// Format strings "0.00", "#,##0.00", "0.###;-0.###;zero", quoted literals,
// exponents: the class library's FormatFloat.
std::string FormatFloat(std::string_view format, double v);
std::string FormatFloat(std::string_view format, double v, const TFormatSettings& fs);

bool StrToBool(std::string_view s);  // "True"/"False", numbers; EConvertError otherwise
bool TryStrToBool(std::string_view s, bool& v);
std::string BoolToStr(bool v, bool useBoolStrs = false);  // "-1"/"0", or "True"/"False"

// The class library's rounding of a float to 10^digits, half away from zero.
// It rounds the value as its 15 significant digits read (1.005 -> 1.01), like
// FormatFloat, not the binary fraction nearest to it.
double SimpleRoundTo(double v, int digits = -2);

// ---------------------------------------------------------------------------
// Format: %d %u %s %f %n %e %g %m %x %p with index, width, precision and '-'.
// Arguments are variants: %d %u %x %p take integers (or text holding one),
// %e %f %g %n %m numbers and dates (or text holding a number), %s any value
// but Null and arrays. A wrong argument raises EConvertError
// "Format 'x' invalid or incompatible with argument", a missing one
// "No argument for format 'x'".

std::string Format(std::string_view format, std::initializer_list<Variant> args);
std::string Format(std::string_view format, std::initializer_list<Variant> args,
                   const TFormatSettings& fs);
std::string Format(std::string_view format, const std::vector<Variant>& args);
std::string Format(std::string_view format, const std::vector<Variant>& args,
                   const TFormatSettings& fs);

// ---------------------------------------------------------------------------
// Dates as text

// d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// am/pm a/p ampm aaa aaaa c t tt, "/" ":" and quoted literals; m right after
// an hour is minutes. A full month name written after a day number takes the
// genitive form where the locale has one ("1 января 2024"), as the Russian
// calendar writes it; the class library itself always uses the nominative.
std::string FormatDateTime(std::string_view format, TDateTime v);
std::string FormatDateTime(std::string_view format, TDateTime v, const TFormatSettings& fs);
std::string DateToStr(TDateTime v);
std::string TimeToStr(TDateTime v);
std::string DateTimeToStr(TDateTime v);  // time shown only when not midnight
std::string DateToStr(TDateTime v, const TFormatSettings& fs);
std::string DateTimeToStr(TDateTime v, const TFormatSettings& fs);
// Parse with the locale's short date format and separators. Two-digit years
// fall within fifty years either side of the current one; a date without a
// year is in the current year.
TDateTime StrToDate(std::string_view s);  // EConvertError "'x' is not a valid date"
TDateTime StrToDateTime(std::string_view s);
TDateTime StrToTime(std::string_view s);  // EConvertError "'x' is not a valid time"
bool TryStrToTime(std::string_view s, TDateTime& v);
bool TryStrToTime(std::string_view s, TDateTime& v, const TFormatSettings& fs);
bool TryStrToDate(std::string_view s, TDateTime& v);
bool TryStrToDate(std::string_view s, TDateTime& v, const TFormatSettings& fs);
bool TryStrToDateTime(std::string_view s, TDateTime& v);
bool TryStrToDateTime(std::string_view s, TDateTime& v, const TFormatSettings& fs);
TDateTime StrToDateDef(std::string_view s, TDateTime def);

// ---------------------------------------------------------------------------
// Files and paths ('/' is the separator; '\' in a name is taken as one too,
// so that names written for the original platform still work)

constexpr char PathDelim = '/';
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);  // the root stays "/"
std::string ExtractFilePath(std::string_view name);  // with the trailing delimiter
std::string ExtractFileDir(std::string_view name);   // without it
std::string ExtractFileName(std::string_view name);
std::string ExtractFileExt(std::string_view name);  // with the dot
std::string ChangeFileExt(std::string_view name, std::string_view ext);
bool FileExists(const std::string& name);
bool DirectoryExists(const std::string& name);
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& name);
// rename(2): atomic, and an existing target is replaced.
bool RenameFile(const std::string& from, const std::string& to);
int64_t FileSize(const std::string& name);  // -1 when missing
// The folder of the running program (no trailing delimiter).
std::string GetModuleDir();
// The folder of the shared library (or program) that holds addr.
std::string GetModuleDirOf(const void* addr);
std::string GetTempDir();  // with the trailing delimiter
std::string GetEnvironmentVariable(const std::string& name);
