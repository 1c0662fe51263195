/*
 * Converts between A1 texts and 1-based row and column numbers. ParseAreas splits a list and hands
 * each part to ParseArea, which reads both sides with ParseEndpoint and returns the corners in
 * order. AreaAddress goes the other way through CellAddress and ColumnLetters. A text that is no
 * area ends in an EEXLError from ParseArea.
 */
#include "CellRef.h"

#include <algorithm>
#include <charconv>

#include "XLTypes.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One side of an area: a column, a row, or both. Zero means "not given".
struct TEndpoint {
  int Row = 0, Col = 0;
};

bool ParseEndpoint(std::string_view s, TEndpoint& out) {
  size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  size_t lettersBegin = i;
  while (i < s.size() && IsLetter(s[i])) ++i;
  std::string_view letters = s.substr(lettersBegin, i - lettersBegin);
  if (!letters.empty()) {
    out.Col = ColumnNumber(letters);
    if (out.Col == 0) return false;
  }
  if (i < s.size() && s[i] == '$') {
    // A first "$" was already taken above, so a second one without letters between, as in "$$7",
    // is refused.
    if (letters.empty() && i != 0) return false;
    ++i;
  }
  std::string_view digits = s.substr(i);
  if (digits.empty()) return !letters.empty();
  for (char c : digits)
    if (!IsDigit(c)) return false;
  // from_chars reports a number too large for int through ec, so a long run of digits is refused
  // instead of wrapping round.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out.Row);
  return ec == std::errc() && out.Row >= 1 && out.Row <= XLMaxRows;
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string ColumnLetters(int col) {
  std::string letters;
  // There is no digit for zero, hence the col - 1. For 28: 27 % 26 = 1 gives "B", 27 / 26 = 1 then
  // gives "A", so the result is "AB". Zero or less gives an empty text.
  for (; col > 0; col = (col - 1) / 26) letters.insert(letters.begin(), char('A' + (col - 1) % 26));
  return letters;
}

int ColumnNumber(std::string_view letters) {
  if (!letters.empty() && letters.front() == '$') letters.remove_prefix(1);
  if (letters.empty() || letters.size() > 3) return 0;
  int col = 0;
  for (char c : letters) {
    if (!IsLetter(c)) return 0;
    // Clearing bit 0x20 turns a lower-case letter into upper case. "XFD" gives 24, then 24 * 26 +
    // 6 = 630, then 630 * 26 + 4 = 16384, the last column; "XFE" is one too many and gives 0.
    col = col * 26 + ((c & ~0x20) - 'A' + 1);
  }
  return col <= XLMaxCols ? col : 0;
}

std::string CellAddress(int row, int col, bool absRow, bool absCol) {
  return (absCol ? "$" : "") + ColumnLetters(col) + (absRow ? "$" : "") + std::to_string(row);
}

std::string AreaAddress(const TXLArea& a) {
  // Columns are tested first, so the whole sheet comes out as "A:XFD".
  if (a.WholeCols()) return ColumnLetters(a.Col1) + ":" + ColumnLetters(a.Col2);
  if (a.WholeRows()) return std::to_string(a.Row1) + ":" + std::to_string(a.Row2);
  std::string first = CellAddress(a.Row1, a.Col1);
  if (a.Row1 == a.Row2 && a.Col1 == a.Col2) return first;
  return first + ":" + CellAddress(a.Row2, a.Col2);
}

TXLArea ParseArea(std::string_view text) {
  std::string_view s = TrimSpaces(text);
  size_t colon = s.find(':');
  std::string_view left = s.substr(0, colon);
  std::string_view right = colon == std::string_view::npos ? left : s.substr(colon + 1);
  TEndpoint a, b;
  bool ok = !left.empty() && ParseEndpoint(left, a) && ParseEndpoint(right, b);
  if (ok) {
    // Both sides must be of the same form, so "A:K7" is refused. A lone "A" or "5" is refused too,
    // because whole columns and rows need the colon. "K7:A5" is accepted and comes out as A5:K7.
    bool cells = a.Row && a.Col && b.Row && b.Col;
    bool cols = !a.Row && !b.Row && a.Col && b.Col && colon != std::string_view::npos;
    bool rows = !a.Col && !b.Col && a.Row && b.Row && colon != std::string_view::npos;
    if (cols) a.Row = 1, b.Row = XLMaxRows;
    if (rows) a.Col = 1, b.Col = XLMaxCols;
    if (cells || cols || rows)
      return {std::min(a.Row, b.Row), std::min(a.Col, b.Col), std::max(a.Row, b.Row),
              std::max(a.Col, b.Col)};
  }
  throw EEXLError("Invalid cell range \"" + std::string(text) + "\"");
}

std::vector<TXLArea> ParseAreas(std::string_view text, std::string_view listSeparator) {
  std::vector<TXLArea> areas;
  size_t start = 0;
  // The end of the text counts as a separator, which adds the last area. An empty text or a
  // trailing separator therefore passes an empty part to ParseArea, which raises.
  for (size_t i = 0; i <= text.size();) {
    bool atSep = i == text.size() || text[i] == ',' || text[i] == ';';
    size_t sepLen = atSep ? 1 : 0;
    if (!atSep && !listSeparator.empty() && text.substr(i).starts_with(listSeparator)) {
      atSep = true;
      sepLen = listSeparator.size();
    }
    if (atSep) {
      areas.push_back(ParseArea(text.substr(start, i - start)));
      i += std::max<size_t>(sepLen, 1);
      start = i;
    } else {
      ++i;
    }
  }
  return areas;
}
