/*
 * Provides text, number, locale and file helpers on top of the C++ library and Linux calls. Text
 * is UTF-8: NextChar decodes and AppendUtf8 encodes, and case mapping, locale-aware comparison and
 * the Windows-1251 conversions build on them. Floats are first rounded to decimal digits by
 * FloatToDecimal, and the formatters then only lay those digits out. Float functions called
 * without a TFormatSettings read the shared FormatSettings(), which TFormatSettingsGuard replaces
 * for a scope. The Try functions report bad input by their result; the StrTo functions wrap them
 * and throw or return a default.
 */
#include "SysUtils.h"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <type_traits>
#include <utility>

#include "RtlInternal.h"

// --- Locale ----------------------------------------------------------------------

TFormatSettings TFormatSettings::Russian() { return TFormatSettings(); }

TFormatSettings TFormatSettings::English() {
  // Starts from the default settings, so a field not set below keeps its default value.
  TFormatSettings fs;
  fs.DecimalSeparator = ".";
  fs.ThousandSeparator = ",";
  fs.DateSeparator = "/";
  fs.ShortDateFormat = "mm/dd/yyyy";
  fs.LongDateFormat = "dddd, mmmm d, yyyy";
  fs.ShortTimeFormat = "h:nn AMPM";
  fs.LongTimeFormat = "h:nn:ss AMPM";
  fs.TimeAMString = "AM";
  fs.TimePMString = "PM";
  fs.CurrencyString = "$";
  fs.CurrencyFormat = 0;  // "$1"
  fs.NegCurrFormat = 0;   // "($1)"
  static const char* const shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const longMonths[12] = {"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  static const char* const shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const longDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = shortMonths[i];
    fs.LongMonthNames[i] = longMonths[i];
    fs.GenitiveMonthNames[i].clear();  // English has no genitive month names
  }
  for (int i = 0; i < 7; ++i) {
    fs.ShortDayNames[i] = shortDays[i];
    fs.LongDayNames[i] = longDays[i];
  }
  return fs;
}

TFormatSettings TFormatSettings::Invariant() {
  // Month and day names stay the English ones; only separators, patterns and currency are
  // replaced.
  TFormatSettings fs = English();
  fs.ThousandSeparator.clear();
  fs.DateSeparator = "-";
  fs.ShortDateFormat = "yyyy-mm-dd";
  fs.LongDateFormat = "yyyy-mm-dd";
  fs.ShortTimeFormat = "hh:nn";
  fs.LongTimeFormat = "hh:nn:ss";
  fs.TimeAMString.clear();
  fs.TimePMString.clear();
  fs.CurrencyString = "\xC2\xA4";  // the generic currency sign
  fs.CurrencyFormat = 2;           // "¤ 1"
  fs.NegCurrFormat = 12;           // "¤ -1"
  return fs;
}

TFormatSettings& FormatSettings() {
  // Created on first use, so it is ready even for code that runs during static initialisation.
  // Callers get a reference, and a change shows in every later call that uses the shared settings.
  static TFormatSettings settings;
  return settings;
}

TFormatSettingsGuard::TFormatSettingsGuard(const TFormatSettings& temporary)
    : FSaved(FormatSettings()) {
  // The previous settings are copied before this overwrites them. Guards may be nested, as each
  // puts back what it found when scopes end in reverse order.
  FormatSettings() = temporary;
}

TFormatSettingsGuard::~TFormatSettingsGuard() { FormatSettings() = std::move(FSaved); }

// --- UTF-8 -------------------------------------------------------------------------

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at s[i] and moves i past it. A byte that does not
// start a well-formed sequence gives U+FFFD and moves one byte on.
inline char32_t NextChar(std::string_view s, size_t& i) {
  // The caller must make sure that i < s.size(); the first byte is read without a test.
  // Continuation bytes are tested against the end by `cont`.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  unsigned char b = p[i];
  if (b < 0x80) {
    ++i;
    return b;
  }
  size_t n = s.size();
  auto cont = [&](size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
  // 0xC0 and 0xC1 are left out because they could only encode characters below 0x80, which have a
  // one-byte form. For Ё, the bytes D0 81 give (0x10 << 6) | 0x01 = 0x401.
  if (b >= 0xC2 && b <= 0xDF && cont(1)) {
    char32_t c = ((b & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
    i += 2;
    return c;
  }
  if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
    char32_t c = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
    // Refuses characters that fit in a shorter form and the surrogates D800..DFFF, neither of
    // which is well-formed in UTF-8. Such a sequence falls through to the replacement below.
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      i += 3;
      return c;
    }
  } else if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    char32_t c = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
                 (p[i + 3] & 0x3Fu);
    // The same test for four bytes: nothing that fits in three, and nothing above the last Unicode
    // character.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      i += 4;
      return c;
    }
  }
  // Only the first byte is given up, so the bytes after it are examined afresh: E2 followed by "A"
  // gives U+FFFD and then "A", and the letter is not lost.
  ++i;
  return kReplacement;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Picks the shortest form for c and does no checking of its own, so c must be a valid character.
  // Utf8Encode replaces invalid ones before it calls this.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Maps every character through `map`; bytes that are not well-formed UTF-8
// are copied as they are. The mappings used keep the encoded length, so the
// result is as long as s and byte offsets stay valid between the two.
template <class Map>
std::string MapChars(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t c = NextChar(s, i);
    if (c < 0x80) {
      out += static_cast<char>(map(c));
    } else if (c == kReplacement && i - start == 1) {
      // The width tells the two cases apart: a malformed byte advances i by one, while a real
      // U+FFFD in the text takes three bytes and goes through the mapping.
      out += s[start];
    } else {
      AppendUtf8(out, map(c));
    }
  }
  return out;
}

char32_t AsciiUpper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
char32_t AsciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Sort weight of a character for the case-insensitive comparisons: the
// lower-case letter, with Ё/ё placed right after Е/е as the alphabet has it.
inline uint32_t CollationKey(char32_t c) {
  c = UnicodeLower(c);
  // Doubling the codes leaves a free odd number after each letter: е has 2154, ё gets 2155 and ж
  // has 2156.
  if (c == 0x451) return 0x435 * 2 + 1;
  return static_cast<uint32_t>(c) * 2;
}

// Case-insensitive order; when `caseTie` is given it receives the first
// difference in case only (-1 when a has the lower-case letter).
int CompareFolded(std::string_view a, std::string_view b, int* caseTie) {
  // Two positions are needed because characters that compare equal or differ may have different
  // lengths in bytes.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t ca = NextChar(a, i), cb = NextChar(b, j);
    if (ca == cb) continue;
    uint32_t ka = CollationKey(ca), kb = CollationKey(cb);
    if (ka != kb) return ka < kb ? -1 : 1;
    // Reached only when two characters differ but have equal keys, that is in case alone. The
    // first such place is noted, and a later difference in letters still decides the result: "ab"
    // comes after "Aa", although its "a" is the lower-case one.
    if (caseTie && *caseTie == 0) *caseTie = UnicodeLower(ca) == ca ? -1 : 1;
  }
  // One text has run out with no difference in letters so far, and the shorter one comes first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

namespace rtl_detail {

std::string ExtractQuotedStr(std::string_view s, size_t& pos, char quote) {
  std::string out;
  // Skips the opening quote without looking at it. For "a""b",c the result is a"b and pos ends on
  // the comma.
  ++pos;
  while (pos < s.size()) {
    char c = s[pos++];
    if (c != quote) {
      out += c;
    } else if (pos < s.size() && s[pos] == quote) {
      out += quote;
      ++pos;
    } else {
      break;
    }
  }
  return out;
}

}  // namespace rtl_detail

std::u32string Utf8Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out += NextChar(s, i);
  return out;
}

std::string Utf8Encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  // Surrogates and values above 0x10FFFF have no UTF-8 form, so U+FFFD is written for them and the
  // result is always well-formed.
  for (char32_t c : s) AppendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
  return out;
}

std::string Utf8Encode(char32_t c) { return Utf8Encode(std::u32string_view(&c, 1)); }

size_t Utf8InvalidAt(std::string_view s) {
  // Gives the byte offset of the first malformed byte, or npos for a well-formed text.
  // Utf8Repaired uses it to return good text unchanged.
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t at = i;
    if (NextChar(s, i) == kReplacement && i - at != 3) return at;  // U+FFFD itself is three bytes
  }
  return std::string_view::npos;
}

std::string Utf8Repaired(std::string_view s) {
  if (Utf8InvalidAt(s) == std::string_view::npos) return std::string(s);
  std::string out;
  // Each malformed byte becomes the three bytes of U+FFFD, so the text grows; the extra eight
  // bytes make room for four of them before the buffer has to be enlarged.
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) AppendUtf8(out, NextChar(s, i));
  return out;
}

namespace {
TLogNoteSink& LogNoteSink() {
  static TLogNoteSink sink;
  return sink;
}
}  // namespace

// Returns the previous sink so that the caller can put it back later. With an empty sink LogNote
// writes to stderr.
TLogNoteSink SetLogNoteSink(TLogNoteSink sink) { return std::exchange(LogNoteSink(), std::move(sink)); }

void LogNote(const std::string& text) {
  if (LogNoteSink())
    LogNoteSink()(text);
  else
    std::fprintf(stderr, "Note: %s\n", text.c_str());
}

int Utf8Length(std::string_view s) {
  int n = 0;
  // Each malformed byte counts as one character, the same way Utf8Copy steps over it, so positions
  // from the two agree.
  for (size_t i = 0; i < s.size(); ++n) NextChar(s, i);
  return n;
}

std::string Utf8Copy(std::string_view s, int start0, int count) {
  // start0 counts characters from zero. A start past the end gives an empty string and a count
  // that is too large stops at the end. The bytes are copied as they stand, malformed ones
  // included.
  size_t i = 0;
  for (int k = 0; k < start0 && i < s.size(); ++k) NextChar(s, i);
  size_t from = i;
  for (int k = 0; k < count && i < s.size(); ++k) NextChar(s, i);
  return std::string(s.substr(from, i - from));
}

char32_t UnicodeUpper(char32_t c) {
  // Covers ASCII, Latin-1 letters and Cyrillic; any other character comes back unchanged. Both
  // directions must keep the length in UTF-8, as SameText and StringReplace rely on it: a pair
  // such as ſ (two bytes) and S (one) would break them.
  if (c < 0x80) return AsciiUpper(c);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
  if (c == 0xFF) return 0x178;                                // ÿ
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;              // а..я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;              // ѐ..џ, ё
  if (c == 0x491) return 0x490;                               // ґ
  return c;
}

char32_t UnicodeLower(char32_t c) {
  if (c < 0x80) return AsciiLower(c);
  // 0xD7 is the multiplication sign, which sits among the letters without being one; 0xF7, the
  // division sign, is left out in UnicodeUpper for the same reason.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c == 0x490) return 0x491;
  return c;
}

// --- Windows-1251 ------------------------------------------------------------------

namespace {

// Characters of the bytes 0x80..0xBF; 0xC0..0xFF are А..я in order.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char32_t Cp1251Char(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x410 + (b - 0xC0);
  return kCp1251High[b - 0x80];
}

char Cp1251Byte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  // А..я are consecutive in both encodings, so an offset is enough: я is 0x44F and gives 0xC0 +
  // 0x3F = 0xFF.
  if (c >= 0x410 && c <= 0x44F) return static_cast<char>(0xC0 + (c - 0x410));
  for (int k = 0; k < 64; ++k)
    if (kCp1251High[k] == c) return static_cast<char>(0x80 + k);
  // Stands for every character the code page lacks, including the U+FFFD that NextChar gives for a
  // malformed byte.
  return '?';
}

}  // namespace

std::string Utf8ToCp1251(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out += Cp1251Byte(NextChar(s, i));
  return out;
}

std::string Cp1251ToUtf8(std::string_view s) {
  std::string out;
  // Room for two bytes each, which is what a Cyrillic letter takes. Some punctuation needs three,
  // and the string then grows by itself.
  out.reserve(s.size() * 2);
  for (char b : s) AppendUtf8(out, Cp1251Char(static_cast<unsigned char>(b)));
  return out;
}

// --- Text --------------------------------------------------------------------------

namespace {
// The cast matters where char is signed: bytes from 0x80 up would be negative there, count as
// blank, and trimming would cut into UTF-8 letters. Control characters count as blank too.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) {
  // The second loop stops at b, so a text of blanks alone gives an empty string and e never passes
  // b.
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  // Changes only a..z. Bytes of longer UTF-8 characters are all 0x80 or above and pass through;
  // AnsiUpperCase is the one that handles other letters.
  for (char& c : out) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
  return out;
}

std::string AnsiUpperCase(std::string_view s) { return MapChars(s, UnicodeUpper); }
std::string AnsiLowerCase(std::string_view s) { return MapChars(s, UnicodeLower); }

int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folds to upper case, whereas AnsiCompareText folds to lower case, so the two disagree about
    // characters between the alphabets: "_" comes after the letters here and before them there.
    // Only the sign of the result has a meaning.
    int ca = static_cast<int>(AsciiUpper(static_cast<unsigned char>(a[i])));
    int cb = static_cast<int>(AsciiUpper(static_cast<unsigned char>(b[i])));
    if (ca != cb) return ca - cb;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int AnsiCompareText(std::string_view a, std::string_view b) { return CompareFolded(a, b, nullptr); }

int AnsiCompareStr(std::string_view a, std::string_view b) {
  int caseTie = 0;
  int r = CompareFolded(a, b, &caseTie);
  if (r != 0) return r;
  if (caseTie != 0) return caseTie;
  // Still undecided means the texts decode alike, yet different malformed bytes all read as
  // U+FFFD. Comparing the bytes makes the result 0 only for identical texts.
  int bytes = a.compare(b);
  return (bytes > 0) - (bytes < 0);
}

// Folding keeps a character's UTF-8 length (UnicodeLower maps within
// blocks of one length), so texts of different lengths never match.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && AnsiCompareText(a, b) == 0; }

bool StartsText(std::string_view prefix, std::string_view s) {
  // The length test comes first because the prefix is cut from s by its size in bytes. An empty
  // prefix matches every text.
  return prefix.size() <= s.size() && SameText(prefix, s.substr(0, prefix.size()));
}

bool EndsText(std::string_view suffix, std::string_view s) {
  return suffix.size() <= s.size() && SameText(suffix, s.substr(s.size() - suffix.size()));
}

bool ContainsText(std::string_view s, std::string_view sub) {
  // An empty `sub` counts as contained, unlike in Pos, which gives 0 for it.
  return AnsiLowerCase(s).find(AnsiLowerCase(sub)) != std::string::npos;
}

int Pos(std::string_view sub, std::string_view s) {
  // Positions are in bytes and start at 1, leaving 0 for "not found": Pos("b", "abc") is 2, but a
  // letter after one Cyrillic letter is at 3.
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, bool all,
                          bool ignoreCase) {
  // An empty search text would match at every position without moving on, so the loop below would
  // not end.
  if (from.empty()) return std::string(s);
  // Case folding keeps byte lengths, so positions found in the folded copies
  // are positions in s.
  std::string foldedS, foldedFrom;
  std::string_view hay = s, needle = from;
  if (ignoreCase) {
    foldedS = AnsiLowerCase(s);
    foldedFrom = AnsiLowerCase(from);
    hay = foldedS;
    needle = foldedFrom;
  }
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t hit = hay.find(needle, pos);
    if (hit == std::string_view::npos) break;
    // Copied from s and not from the folded text, so what lies between the matches keeps its case.
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // The search goes on behind the match, so inserted text is not searched again: replacing "aa"
    // by "b" in "aaa" gives "ba".
    pos = hit + needle.size();
    if (!all) break;
  }
  out.append(s.substr(pos));
  return out;
}

std::string StringOfChar(char c, int count) { return std::string(static_cast<size_t>(std::max(count, 0)), c); }

std::string QuotedStr(std::string_view s, char quote) {
  std::string out;
  out.reserve(s.size() + 2);
  out += quote;
  for (char c : s) {
    out += c;
    // Doubling an inner quote lets ExtractQuotedStr tell it from the closing one: it's becomes
    // 'it''s'.
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
  if (s.empty() || s.front() != quote) return std::string(s);
  size_t pos = 0;
  std::string inner = rtl_detail::ExtractQuotedStr(s, pos, quote);
  // Text that only looks quoted ("'abc") stays as it is, as the class library has it.
  if ((inner.empty() || pos == s.size()) && s.back() != quote) return std::string(s);
  // Anything after the closing quote is dropped: 'ab'c gives ab.
  return inner;
}

std::vector<std::string> SplitString(std::string_view s, std::string_view delimiters) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  size_t start = 0;
  // Runs one step past the last character so that the final part is stored as well; s[i] is not
  // read there. Each character of `delimiters` separates by itself, and "a,,b" split at "," gives
  // a, an empty string and b.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || delimiters.find(s[i]) != std::string_view::npos) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// --- Integers ----------------------------------------------------------------------

std::string IntToStr(int64_t v) {
  // The longest 64-bit value has 19 digits and a sign, so 24 characters always suffice.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string IntToHex(uint64_t v, int digits) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string out(buf, r.ptr);
  for (char& c : out) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
  // `digits` is a minimum: 255 with 4 digits gives 00FF, and a longer number is never cut.
  if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<size_t>(digits) - out.size(), '0');
  return out;
}

namespace {

// The sign is kept apart from the magnitude because the lowest 64-bit value has a magnitude of
// 2^63, which does not fit in int64_t.
struct TParsedInt {
  bool Negative = false;
  bool Hex = false;
  uint64_t Magnitude = 0;
};

// The class library's integer syntax: leading blanks, a sign, decimal digits
// or hexadecimal ones after "$" or "0x"; nothing may follow.
bool ParseInt(std::string_view s, TParsedInt& r) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.Negative = s[i++] == '-';
  if (i < s.size() && s[i] == '$') {
    r.Hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    r.Hex = true;
    i += 2;
  }
  // Refuses an empty text as well as a lone sign or hexadecimal prefix.
  if (i == s.size()) return false;
  auto res = std::from_chars(s.data() + i, s.data() + s.size(), r.Magnitude, r.Hex ? 16 : 10);
  // Both tests are needed: from_chars reports a number too large for 64 bits through ec, but stops
  // without an error at the first foreign character, so "12x" and "12 " are caught by ptr.
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

template <class T>
bool IntFromParsed(const TParsedInt& p, T& v) {
  using U = std::make_unsigned_t<T>;
  if (p.Hex) {  // hexadecimal digits give the bit pattern, as "$FFFFFFFF" = -1
    // The limit is that of the unsigned type of the same width, so the target decides: "$FFFFFFFF"
    // is -1 as an int but 4294967295 as an int64_t, and "$100000000" does not fit an int at all.
    if (p.Magnitude > std::numeric_limits<U>::max()) return false;
    U bits = static_cast<U>(p.Magnitude);
    v = static_cast<T>(p.Negative ? static_cast<U>(0 - bits) : bits);
    return true;
  }
  // The negative range reaches one further: for an int the limit is 2147483647, or 2147483648
  // after a minus sign.
  uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + (p.Negative ? 1 : 0);
  if (p.Magnitude > limit) return false;
  // The negation is done on the unsigned value, as the lowest number has no positive counterpart
  // that could be negated.
  v = p.Negative ? static_cast<T>(0 - p.Magnitude) : static_cast<T>(p.Magnitude);
  return true;
}

[[noreturn]] void RaiseNotInteger(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

}  // namespace

bool TryStrToInt64(std::string_view s, int64_t& v) {
  // v is written only on success, so callers must look at the result before reading it.
  TParsedInt p;
  return ParseInt(s, p) && IntFromParsed(p, v);
}

bool TryStrToInt(std::string_view s, int& v) {
  TParsedInt p;
  return ParseInt(s, p) && IntFromParsed(p, v);
}

int StrToInt(std::string_view s) {
  int v;
  if (!TryStrToInt(s, v)) RaiseNotInteger(s);
  return v;
}

int64_t StrToInt64(std::string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) RaiseNotInteger(s);
  return v;
}

int StrToIntDef(std::string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

// --- Decimal digits of floats ------------------------------------------------------

namespace rtl_detail {

namespace {

// The significant digits of a positive finite value and its decimal
// exponent (value = d.ddd × 10^exp10).
int SourceDigits(double a, int sig, char* digits, int& exp10) {
  char buf[48];
  // Scientific form with sig - 1 digits after the point gives exactly sig significant digits; the
  // loop below collects them without the point.
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, sig - 1);
  const char* p = buf;
  int n = 0;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  // from_chars does not accept a leading plus sign, so "e+05" is read from the 0, while "e-05" is
  // read from the minus.
  std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exp10);
  return n;
}

}  // namespace

TFloatRec FloatToDecimal(double value, int precision, int decimals) {
  TFloatRec r;
  if (std::isnan(value)) {
    r.NaN = true;
    return r;
  }
  r.Negative = std::signbit(value);
  if (std::isinf(value)) {
    r.Infinite = true;
    return r;
  }
  // A zero has Count 0 and may still be marked Negative, which is why the formatters test IsZero
  // before they write a minus sign.
  if (value == 0) return r;
  double a = std::fabs(value);
  char src[20];
  int exp10;
  int n = SourceDigits(a, 15, src, exp10);
  if (exp10 >= 15) n = SourceDigits(a, 17, src, exp10);  // whole numbers keep all their digits
  // The record puts the point before the first digit, so its exponent is one higher than in
  // scientific form: 1.005 is 0.1005 × 10^1.
  r.Exponent = exp10 + 1;

  // keep is the number of source digits that survive. For 1.005 with two decimals it is 1 + 2 = 3,
  // the next digit is 5, and 100 becomes 101, that is 1.01. Capping decimals at 400 prevents
  // overflow in the sum and is still enough for the smallest double, whose Exponent is -323.
  int keep = std::min({precision, n, r.Exponent + std::min(decimals, 400)});
  bool roundUp = keep < n && keep >= 0 && src[keep] >= '5';
  // The value lies below half a unit of the last place kept. 0.05 with no decimals has Exponent -1
  // and keep -1, so it becomes zero.
  if (keep < 0 || (keep == 0 && !roundUp)) return TFloatRec{r.Negative};
  if (keep == 0) {  // 0.5 rounding to a whole 1 at the next position
    r.Digits[0] = '1';
    r.Count = 1;
    ++r.Exponent;
    return r;
  }
  std::memcpy(r.Digits, src, static_cast<size_t>(keep));
  r.Count = keep;
  if (roundUp) {
    int k = keep - 1;
    while (k >= 0 && r.Digits[k] == '9') r.Digits[k--] = '0';
    if (k >= 0) {
      ++r.Digits[k];
    } else {
      // All kept digits were nines and have turned to zeros, so the number gains a place: 9.995
      // with two decimals goes from 999 to 100 with Exponent 2, which is 10.
      r.Digits[0] = '1';
      ++r.Exponent;
    }
  }
  while (r.Count > 0 && r.Digits[r.Count - 1] == '0') --r.Count;
  return r;
}

std::string SpecialFloatText(const TFloatRec& rec) {
  if (rec.NaN) return "NAN";
  return rec.Negative ? "-INF" : "INF";
}

void AppendIntegerPart(std::string& out, const TFloatRec& rec, const std::string& thousands) {
  int n = rec.Exponent;
  if (n <= 0 || rec.IsZero()) {
    out += '0';
    return;
  }
  // Digit gives '0' past the stored digits, which restores the trailing zeros the record leaves
  // out: 1200 is kept as "12" with Exponent 4. A separator follows when the number of digits left
  // is a multiple of three, as in 1,234,567.
  for (int i = 0; i < n; ++i) {
    out += rec.Digit(i);
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += thousands;
  }
}

std::string FormatFixed(const TFloatRec& rec, int decimals, const std::string& decimalSep,
                        const std::string& thousands) {
  std::string out;
  out.reserve(24);
  if (rec.Negative && !rec.IsZero()) out += '-';
  AppendIntegerPart(out, rec, thousands);
  if (decimals > 0) {
    out += decimalSep;
    // For values below 0.1 the index starts negative and Digit fills in zeros: 0.05 has Exponent
    // -1, so the two decimals are Digit(-1) = 0 and Digit(0) = 5.
    for (int i = 0; i < decimals; ++i) out += rec.Digit(rec.Exponent + i);
  }
  return out;
}

}  // namespace rtl_detail

using rtl_detail::TFloatRec;

// --- Floats as text ----------------------------------------------------------------

namespace {

void AppendExponent(std::string& out, int exponent, bool plusSign, int minDigits) {
  if (exponent < 0) {
    out += '-';
    exponent = -exponent;
  } else if (plusSign) {
    out += '+';
  }
  char buf[8];
  auto r = std::to_chars(buf, buf + sizeof buf, exponent);
  int len = static_cast<int>(r.ptr - buf);
  for (int k = len; k < minDigits; ++k) out += '0';
  out.append(buf, r.ptr);
}

// "d.dddE±x": `mantissaDigits` digits in all (0: as many as there are).
std::string FormatScientific(const TFloatRec& rec, int mantissaDigits, bool plusSign, int expDigits,
                             const TFormatSettings& fs) {
  std::string out;
  if (rec.Negative && !rec.IsZero()) out += '-';
  int total = mantissaDigits > 0 ? mantissaDigits : std::max(rec.Count, 1);
  out += rec.Digit(0);
  if (total > 1) {
    out += fs.DecimalSeparator;
    for (int i = 1; i < total; ++i) out += rec.Digit(i);
  }
  out += 'E';
  // Takes one off because here the point stands after the first digit: 12345 has Exponent 5 and is
  // written with E4.
  AppendExponent(out, rec.IsZero() ? 0 : rec.Exponent - 1, plusSign, expDigits);
  return out;
}

std::string FormatGeneral(double v, int precision, int expDigits, const TFormatSettings& fs) {
  if (precision < 1 || precision > 18) precision = 15;
  TFloatRec rec = rtl_detail::FloatToDecimal(v, precision, 9999);
  if (rec.NaN || rec.Infinite) return rtl_detail::SpecialFloatText(rec);
  if (rec.IsZero()) return "0";
  // Plain notation is kept while the whole digits fit the precision and the number is not too
  // small: 0.0001 has Exponent -3 and stays as it is, 0.00001 has -4 and becomes 1E-5.
  if (rec.Exponent > precision || rec.Exponent < -3) return FormatScientific(rec, 0, false, expDigits, fs);
  // Just as many decimals as there are digits behind the point: 1.25 has three digits and Exponent
  // 1, so two.
  int decimals = std::max(rec.Count - rec.Exponent, 0);
  return rtl_detail::FormatFixed(rec, decimals, fs.DecimalSeparator, std::string());
}

// Places the currency sign around an amount as the locale's two currency
// formats describe.
std::string PlaceCurrency(const std::string& amount, bool negative, const TFormatSettings& fs) {
  const std::string& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 0: return c + amount;
      case 1: return amount + c;
      case 2: return c + " " + amount;
      default: return amount + " " + c;
    }
  }
  // The amount arrives without a sign; each pattern here adds its own minus or parentheses.
  switch (fs.NegCurrFormat) {
    case 0: return "(" + c + amount + ")";
    case 1: return "-" + c + amount;
    case 2: return c + "-" + amount;
    case 3: return c + amount + "-";
    case 4: return "(" + amount + c + ")";
    case 5: return "-" + amount + c;
    case 6: return amount + "-" + c;
    case 7: return amount + c + "-";
    case 8: return "-" + amount + " " + c;
    case 9: return "-" + c + " " + amount;
    case 10: return amount + " " + c + "-";
    case 11: return c + " " + amount + "-";
    case 12: return c + " -" + amount;
    case 13: return amount + "- " + c;
    case 14: return "(" + c + " " + amount + ")";
    default: return "(" + amount + " " + c + ")";
  }
}

}  // namespace

std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  switch (format) {
    case TFloatFormat::ffGeneral:
      return FormatGeneral(v, precision, std::clamp(digits, 0, 4), fs);
    case TFloatFormat::ffExponent: {
      if (precision < 1 || precision > 18) precision = 15;
      TFloatRec rec = rtl_detail::FloatToDecimal(v, precision, 9999);
      if (rec.NaN || rec.Infinite) return rtl_detail::SpecialFloatText(rec);
      return FormatScientific(rec, precision, true, std::clamp(digits, 0, 4), fs);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
      if (precision < 1 || precision > 18) precision = 15;
      digits = std::clamp(digits, 0, 18);
      TFloatRec rec = rtl_detail::FloatToDecimal(v, precision, digits);
      if (rec.NaN || rec.Infinite) return rtl_detail::SpecialFloatText(rec);
      // More whole digits than the precision holds: the general form says it honestly.
      if (rec.Exponent > precision) return FormatGeneral(v, precision, 0, fs);
      static const std::string noGrouping;
      const std::string& thousands = format == TFloatFormat::ffFixed ? noGrouping : fs.ThousandSeparator;
      if (format != TFloatFormat::ffCurrency)
        return rtl_detail::FormatFixed(rec, digits, fs.DecimalSeparator, thousands);
      // An amount that rounds to zero, such as -0.001 with two digits, counts as positive. The
      // sign is then cleared so that FormatFixed does not write a minus in addition to the one
      // from PlaceCurrency.
      bool negative = rec.Negative && !rec.IsZero();
      rec.Negative = false;
      return PlaceCurrency(rtl_detail::FormatFixed(rec, digits, fs.DecimalSeparator, thousands), negative, fs);
    }
  }
  return {};
}

std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(v, format, precision, digits, FormatSettings());
}

std::string FloatToStr(double v, const TFormatSettings& fs) { return FormatGeneral(v, 15, 0, fs); }
std::string FloatToStr(double v) { return FloatToStr(v, FormatSettings()); }

bool TryStrToFloat(std::string_view s, double& v, const TFormatSettings& fs) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  // The number is rebuilt in the form from_chars reads, with "." for the locale's separator and
  // without a leading plus, which from_chars refuses.
  std::string buf;
  buf.reserve(n - i + 2);
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') buf += '-';
    ++i;
  }
  int digits = 0;
  auto takeDigits = [&] {
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      buf += s[i++];
      ++digits;
    }
  };
  takeDigits();
  const std::string& sep = fs.DecimalSeparator;
  if (!sep.empty() && s.substr(i, sep.size()) == sep) {
    buf += '.';
    i += sep.size();
    takeDigits();
  }
  // Requires a digit before or after the separator: "5." and ".5" pass, a lone separator does not.
  // This also turns away words such as "inf" that from_chars would read.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    buf += 'e';
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) buf += s[i++];
    digits = 0;
    takeDigits();
    if (digits == 0) return false;
  }
  // Whatever is left over makes the text invalid; thousands separators are not skipped.
  if (i != n) return false;
  double d;
  auto r = std::from_chars(buf.data(), buf.data() + buf.size(), d);
  // A number outside the range of double fails here, and v keeps its old value.
  if (r.ec != std::errc() || r.ptr != buf.data() + buf.size()) return false;
  v = d;
  return true;
}

bool TryStrToFloat(std::string_view s, double& v) { return TryStrToFloat(s, v, FormatSettings()); }

double StrToFloat(std::string_view s, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs))
    throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
  return v;
}

double StrToFloat(std::string_view s) { return StrToFloat(s, FormatSettings()); }

double StrToFloatDef(std::string_view s, double def) {
  double v;
  return TryStrToFloat(s, v) ? v : def;
}

bool TryStrToBool(std::string_view s, bool& v) {
  if (SameText(s, "True")) {
    v = true;
    return true;
  }
  if (SameText(s, "False")) {
    v = false;
    return true;
  }
  double d;
  if (!TryStrToFloat(s, d)) return false;
  // Any number other than zero is true, so both forms that BoolToStr writes can be read back.
  v = d != 0;
  return true;
}

bool StrToBool(std::string_view s) {
  bool v;
  if (!TryStrToBool(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid boolean value");
  return v;
}

std::string BoolToStr(bool v, bool useBoolStrs) {
  if (useBoolStrs) return v ? "True" : "False";
  return v ? "-1" : "0";
}

double SimpleRoundTo(double v, int digits) {
  // `digits` is the power of ten to round to, the opposite sign of a number of decimals: -2 keeps
  // hundredths, and 2 turns 1250 into 1300.
  TFloatRec rec = rtl_detail::FloatToDecimal(v, 18, -digits);
  if (rec.NaN || rec.Infinite) return v;
  if (rec.IsZero()) return 0;
  char buf[48];
  int n = 0;
  if (rec.Negative) buf[n++] = '-';
  // The rounded digits are read back as text, such as .13e4 for 1300, which gives the double
  // nearest to that decimal without errors from multiplying by powers of ten.
  buf[n++] = '.';
  std::memcpy(buf + n, rec.Digits, static_cast<size_t>(rec.Count));
  n += rec.Count;
  buf[n++] = 'e';
  auto r = std::to_chars(buf + n, buf + sizeof buf, rec.Exponent);
  double out = 0;
  std::from_chars(buf, r.ptr, out);
  return out;
}

// --- Files and paths ---------------------------------------------------------------

namespace {

inline bool IsPathDelim(char c) { return c == '/' || c == '\\'; }

size_t LastDelimiter(std::string_view name) {
  // i runs one ahead of the index looked at, since an unsigned counter could not go below zero to
  // end the loop.
  for (size_t i = name.size(); i > 0; --i)
    if (IsPathDelim(name[i - 1])) return i - 1;
  return std::string_view::npos;
}

// A name for the file system: '\' written for the original platform is '/'.
std::string NativeName(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool StatName(const std::string& name, struct stat& st) {
  // stat follows symbolic links, so FileExists and DirectoryExists judge the target, and a
  // dangling link counts as missing.
  return !name.empty() && ::stat(NativeName(name).c_str(), &st) == 0;
}

std::string DirOfFile(const std::string& file) {
  std::string dir = ExtractFileDir(file);
  // Names the current directory explicitly, so that the result can be used as a path.
  return dir.empty() ? std::string(".") : dir;
}

}  // namespace

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  if (out.empty() || !IsPathDelim(out.back())) out += PathDelim;
  return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  if (out.size() > 1 && IsPathDelim(out.back())) out.pop_back();  // the root stays "/"
  return out;
}

std::string ExtractFilePath(std::string_view name) {
  size_t d = LastDelimiter(name);
  // Keeps the delimiter, so path and file name joined give the original name again; ExtractFileDir
  // drops it except where its own comment says otherwise.
  return d == std::string_view::npos ? std::string() : std::string(name.substr(0, d + 1));
}

std::string ExtractFileDir(std::string_view name) {
  size_t d = LastDelimiter(name);
  if (d == std::string_view::npos) return {};
  // Keep the delimiter of a root ("/a" -> "/") and of a doubled one.
  size_t len = d > 0 && !IsPathDelim(name[d - 1]) ? d : d + 1;
  return std::string(name.substr(0, len));
}

std::string ExtractFileName(std::string_view name) {
  size_t d = LastDelimiter(name);
  return std::string(d == std::string_view::npos ? name : name.substr(d + 1));
}

std::string ExtractFileExt(std::string_view name) {
  std::string file = ExtractFileName(name);
  // Only the file name is searched, so a dot in a directory does not count: "dir.d/name" has no
  // extension. The result includes the dot.
  size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot);
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) {
  size_t extLen = ExtractFileExt(name).size();
  // `ext` has to bring its own dot. A name without an extension loses nothing and simply gets
  // `ext` appended.
  std::string out(name.substr(0, name.size() - extLen));
  out += ext;
  return out;
}

bool FileExists(const std::string& name) {
  struct stat st;
  return StatName(name, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
  struct stat st;
  return StatName(name, st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) throw EInOutError("Unable to create directory");
  std::error_code ec;
  std::filesystem::create_directories(NativeName(dir), ec);
  // The result comes from looking at the directory, since create_directories also returns false
  // when the directory was already there.
  return DirectoryExists(dir);
}

bool DeleteFile(const std::string& name) {
  return FileExists(name) && ::unlink(NativeName(name).c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  // On POSIX systems an existing file of the new name is replaced.
  return !from.empty() && !to.empty() && ::rename(NativeName(from).c_str(), NativeName(to).c_str()) == 0;
}

int64_t FileSize(const std::string& name) {
  struct stat st;
  // -1 marks a missing file or a directory, so that an empty file can be told apart by its 0.
  if (!StatName(name, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::string GetModuleDir() {
  std::error_code ec;
  // On Linux this link leads to the running program's file; if it cannot be read, the current
  // directory stands in.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return DirOfFile(exe.string());
}

namespace {

// Passed through dl_iterate_phdr as its data pointer: the address goes in, and the callback leaves
// the name of the object here.
struct TModuleSearch {
  uintptr_t Address;
  std::string Name;
};

// dl_iterate_phdr callback: the loaded object whose segments hold the address.
int FindModule(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<TModuleSearch*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    // Segment addresses are relative to where the object was loaded, so the load address is added.
    // The end of the range is exclusive.
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD && search->Address >= start && search->Address < start + ph.p_memsz) {
      search->Name = info->dlpi_name ? info->dlpi_name : "";
      // A value other than zero stops the iteration and becomes the result of dl_iterate_phdr,
      // which the caller takes as "found".
      return 1;
    }
  }
  return 0;
}

}  // namespace

std::string GetModuleDirOf(const void* addr) {
  TModuleSearch search{reinterpret_cast<uintptr_t>(addr), {}};
  if (!addr || !dl_iterate_phdr(FindModule, &search)) return GetModuleDir();
  // The main program is listed without a name.
  char resolved[PATH_MAX];
  // realpath also resolves symbolic links, so the directory returned is the one the library file
  // really lies in. Without a usable path the program's own directory is given.
  if (search.Name.find('/') == std::string::npos || !::realpath(search.Name.c_str(), resolved))
    return GetModuleDir();
  return DirOfFile(resolved);
}

std::string GetTempDir() {
  std::string dir = GetEnvironmentVariable("TMPDIR");
  // TMPDIR counts only if it names an existing directory. The result ends with a delimiter, so a
  // file name can be appended directly.
  if (dir.empty() || !DirectoryExists(dir)) dir = "/tmp";
  return IncludeTrailingPathDelimiter(dir);
}

std::string GetEnvironmentVariable(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  // getenv gives null for an unset variable, and a string must not be built from null. Unset and
  // empty variables look the same to the caller.
  return v ? std::string(v) : std::string();
}
