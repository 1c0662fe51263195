/*
 * Supplies the English locale and a name comparison that folds the case of Latin and Cyrillic
 * letters without using the process locale.
 */
#include "XLTypes.h"

TXLLocale TXLLocale::English() {
  // A new TXLLocale holds the Russian defaults, so a field not set here would stay Russian; that
  // is why DateLetters is emptied too.
  TXLLocale l;
  l.DecimalSeparator = ".";
  l.ThousandSeparator = ",";
  l.ListSeparator = ",";
  l.ShortDateFormat = "m/d/yyyy";
  l.DateLetters = {};
  l.GeneralName = "General";
  l.TrueText = "TRUE";
  l.FalseText = "FALSE";
  l.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  l.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  l.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  l.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                    "Saturday"};
  return l;
}

namespace {

// The next character of UTF-8 text, Latin and Cyrillic capitals lowered.
uint32_t NextFolded(std::string_view s, size_t& i) {
  unsigned char c = s[i];
  uint32_t cp = c;
  if (c >= 0xC0 && i + 1 < s.size()) {  // two-byte sequences cover Cyrillic
    // Bytes D0 90 give 0x410, which is lowered below to 0x430.
    cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
    i += 2;
  } else {
    ++i;
  }
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 32;  // А..Я
  // This row's small letters lie 80 further on: 0x401 becomes 0x451.
  if (cp >= 0x400 && cp <= 0x40F) return cp + 80;  // Ё and the other capitals
  return cp;
}

}  // namespace

bool XLSameText(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (NextFolded(a, i) != NextFolded(b, j)) return false;
  // Both texts must be used up, else "Form" would equal "Form1".
  return i == a.size() && j == b.size();
}
