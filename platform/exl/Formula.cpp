/*
 * Splits spreadsheet formula text into tokens, then uses them in two ways: rewriting the
 * references inside a formula, and computing its value. Rewriting passes the tokens through one
 * routine that replaces reference tokens and copies the rest, so row and column edits, copying
 * with an offset and R1C1 conversion differ just in the callback they supply. Evaluation walks the
 * tokens by recursive descent, one method per operator precedence level, and asks the caller's
 * context for cell values and named references. Tokens hold views into the formula text, which
 * must outlive them.
 */
#include "Formula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "NumberFormat.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and fail
// the test, splitting names with non-ASCII letters.
bool IsNameChar(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || (unsigned char)c >= 0x80;
}

// Changes ASCII letters alone, so other bytes pass through whatever the C locale is.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool SameName(std::string_view a, std::string_view b) { return XLSameText(a, b); }

// ---------------------------------------------------------------------------
// Lexer

enum class TTok { Number, String, Error, Ref, Func, Name, Op, LParen, RParen, Comma, Space, Other };

// Text is a view into the scanned formula, not a copy. Ref is filled in for TTok::Ref tokens and
// stays at its defaults for the others.
struct TToken {
  TTok Kind;
  std::string_view Text;
  TXLRef Ref;
};

// "Sheet1!" or "'My sheet'!" at position i; the length taken, 0 when none.
size_t ParseSheetPrefix(std::string_view s, size_t i, std::string& name) {
  // The name stays empty when there is no prefix, and an empty sheet name later stands for the
  // formula's own sheet.
  name.clear();
  if (i < s.size() && s[i] == '\'') {
    for (size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] != '\'') {
        name += s[j];
      } else if (j + 1 < s.size() && s[j + 1] == '\'') {
        // A doubled quote inside a quoted name is one literal quote, so 'It''s'! yields It's.
        name += '\'';
        ++j;
      } else {
        // The closing quote counts only with "!" right behind it. For 'My sheet'! starting at 0
        // the quote is at 9 and the length is 9 + 2 = 11.
        return (j + 1 < s.size() && s[j + 1] == '!') ? j + 2 - i : 0;
      }
    }
    return 0;
  }
  size_t j = i;
  while (j < s.size() && IsNameChar(s[j])) ++j;
  if (j == i || j >= s.size() || s[j] != '!') return 0;
  name.assign(s.substr(i, j - i));
  return j + 1 - i;
}

// One side of a reference: a column, a row, or both.
struct TEnd {
  // Zero means that part is absent. ParseRefBody relies on this to tell cells, whole columns and
  // whole rows apart, so valid rows and columns start at 1.
  int Row = 0, Col = 0;
  bool AbsRow = false, AbsCol = false;
  size_t Len = 0;
};

// Reads "B3", "$B$3", "B" or "3" at p and sets e.Len to the characters used. The caller must pass
// a fresh TEnd, since an absent part is not written.
bool ParseA1End(std::string_view s, size_t p, TEnd& e) {
  size_t q = p;
  bool dollar = q < s.size() && s[q] == '$';
  if (dollar) ++q;
  size_t letters = q;
  while (q < s.size() && IsLetter(s[q]) && q - letters < 4) ++q;
  if (q > letters) {
    e.Col = ColumnNumber(s.substr(letters, q - letters));
    if (e.Col == 0) return false;
    e.AbsCol = dollar;
    // The flag is reused: with letters present the first "$" belonged to the column, and a second
    // one is looked for. In "$5" there are no letters, so the first "$" carries over to the row.
    dollar = q < s.size() && s[q] == '$';
    if (dollar) ++q;
  }
  size_t digits = q;
  while (q < s.size() && IsDigit(s[q])) ++q;
  if (q > digits) {
    auto [ptr, ec] = std::from_chars(s.data() + digits, s.data() + q, e.Row);
    // Digits too large for an int give an error code here, so they are rejected like a row beyond
    // the sheet.
    if (ec != std::errc() || e.Row < 1 || e.Row > XLMaxRows) return false;
    e.AbsRow = dollar;
  } else if (dollar) {
    // A "$" with no digits behind it, as in "A$", makes the whole end invalid.
    return false;
  }
  e.Len = q - p;
  return e.Col || e.Row;
}

// R1C1: "R", "R2", "R[-1]" for the row part; the same with "C".
bool ParseR1C1Part(std::string_view s, size_t& q, char letter, int base, int limit, int& value,
                   bool& absolute, bool& present) {
  // An absent part is no failure: the result is true with present false, and ParseR1C1End decides
  // whether enough was found.
  present = q < s.size() && Upper(s[q]) == letter;
  if (!present) return true;
  ++q;
  absolute = false;
  // A bare letter means the base itself, which is a relative reference with offset 0.
  value = base;
  if (q < s.size() && s[q] == '[') {
    size_t close = s.find(']', q);
    if (close == std::string_view::npos) return false;
    int offset = 0;
    auto [ptr, ec] = std::from_chars(s.data() + q + 1, s.data() + close, offset);
    // The whole bracket must be a number, so "R[]" and "R[1x]" are refused. With base row 5,
    // "R[-1]" gives row 4.
    if (ec != std::errc() || ptr != s.data() + close) return false;
    value = base + offset;
    q = close + 1;
  } else if (q < s.size() && IsDigit(s[q])) {
    size_t digits = q;
    while (q < s.size() && IsDigit(s[q])) ++q;
    std::from_chars(s.data() + digits, s.data() + q, value);
    absolute = true;
  }
  // Throws instead of returning false, which would let the text pass on as an ordinary name. With
  // base row 1, "R[-1]" gives 0 and ends here.
  if (value < 1 || value > limit)
    throw EEXLError("Reference outside the sheet in \"" + std::string(s) + "\"");
  return true;
}

bool ParseR1C1End(std::string_view s, size_t p, int baseRow, int baseCol, TEnd& e) {
  size_t q = p;
  bool hasRow = false, hasCol = false;
  if (!ParseR1C1Part(s, q, 'R', baseRow, XLMaxRows, e.Row, e.AbsRow, hasRow)) return false;
  if (!ParseR1C1Part(s, q, 'C', baseCol, XLMaxCols, e.Col, e.AbsCol, hasCol)) return false;
  // A missing part must read as 0 so that ParseRefBody sees "C3" as a whole column and "R3" as a
  // whole row.
  if (!hasRow) e.Row = 0;
  if (!hasCol) e.Col = 0;
  e.Len = q - p;
  return hasRow || hasCol;
}

// The cell that relative R1C1 offsets count from. Where a pointer to it is passed, null selects A1
// notation.
struct TR1C1Base {
  int Row, Col;
};

bool ParseEnd(std::string_view s, size_t p, const TR1C1Base* base, TEnd& e) {
  return base ? ParseR1C1End(s, p, base->Row, base->Col, e) : ParseA1End(s, p, e);
}

// A reference starting at p (after any sheet prefix); its length or 0.
size_t ParseRefBody(std::string_view s, size_t p, const TR1C1Base* base, TXLRef& ref) {
  TEnd a, b;
  if (!ParseEnd(s, p, base, a)) return 0;
  size_t end = p + a.Len;
  bool range = end < s.size() && s[end] == ':' && ParseEnd(s, end + 1, base, b);
  // Both ends must name the same parts. "A1:B2" and "A:C" form ranges, while "A1:B" does not and
  // leaves just the cell A1 as the reference.
  bool sameKind = range && bool(a.Row) == bool(b.Row) && bool(a.Col) == bool(b.Col);
  if (a.Row && a.Col) {
    ref.Kind = sameKind ? TXLRef::Area : TXLRef::Cell;
  } else {
    if (!sameKind && !base) return 0;  // "A" or "3" alone is no A1 reference
    ref.Kind = a.Col ? TXLRef::Cols : TXLRef::Rows;
  }
  // Without a second end both corners are equal, so later code can treat Row2 and Col2 as set for
  // a single cell too.
  if (!sameKind) b = a;
  if (sameKind) end += 1 + b.Len;
  // Refuses text that merely begins like a reference. "LOG10(" would otherwise read as column LOG,
  // row 10, and "Q1!" is a sheet name rather than a cell.
  if (end < s.size() && (IsNameChar(s[end]) || s[end] == '(' || s[end] == '!')) return 0;
  ref.Row1 = a.Row, ref.Col1 = a.Col, ref.Row2 = b.Row, ref.Col2 = b.Col;
  ref.AbsRow1 = a.AbsRow, ref.AbsCol1 = a.AbsCol, ref.AbsRow2 = b.AbsRow, ref.AbsCol2 = b.AbsCol;
  // Whole columns and rows get the full span on the other axis, so Extent() describes a complete
  // rectangle for them.
  if (ref.Kind == TXLRef::Cols) ref.Row1 = 1, ref.Row2 = XLMaxRows;
  if (ref.Kind == TXLRef::Rows) ref.Col1 = 1, ref.Col2 = XLMaxCols;
  if (ref.Kind != TXLRef::Cell) {  // keep the area ordered
    // The "$" flags travel with their coordinates: "B$5:A2" becomes rows 2 to 5 with the second
    // row still absolute, and columns A to B.
    if (ref.Row1 > ref.Row2) std::swap(ref.Row1, ref.Row2), std::swap(ref.AbsRow1, ref.AbsRow2);
    if (ref.Col1 > ref.Col2) std::swap(ref.Col1, ref.Col2), std::swap(ref.AbsCol1, ref.AbsCol2);
  }
  return end - p;
}

// Compared with exact case against the text at "#". A "#" that starts none of these becomes a
// one-character Other token.
const std::string_view ErrorCodes[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                       "#NAME?", "#NUM!",   "#N/A"};

// The token texts joined in order give back the input exactly, blanks and unknown characters
// included. Rewrite depends on this, so a new branch must not drop characters. Each pass takes at
// least one character, which ends the loop. A non-null base switches references to R1C1 notation.
std::vector<TToken> Lex(std::string_view s, const TR1C1Base* base = nullptr) {
  std::vector<TToken> tokens;
  size_t i = 0;
  // Cuts the token at the current i and then advances i, so len has to be worked out before the
  // call without moving i.
  auto push = [&](TTok kind, size_t len) {
    tokens.push_back({kind, s.substr(i, len), {}});
    i += len;
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      size_t j = i + 1;
      // A quote followed by another quote is an escaped one and both are stepped over, so "a""b"
      // is one token. Text without a closing quote runs to the end of the formula.
      while (j < s.size() && !(s[j] == '"' && (j + 1 >= s.size() || s[j + 1] != '"')))
        j += s[j] == '"' ? 2 : 1;
      push(TTok::String, std::min(j + 1, s.size()) - i);
      continue;
    }
    if (c == '#') {
      auto code = std::find_if(std::begin(ErrorCodes), std::end(ErrorCodes),
                               [&](std::string_view e) { return s.substr(i).starts_with(e); });
      push(code != std::end(ErrorCodes) ? TTok::Error : TTok::Other,
           code != std::end(ErrorCodes) ? code->size() : 1);
      continue;
    }
    // The order of the tries matters. References come first, so "3:5" is a row range while "3"
    // falls through to the number case, and "LOG10(" is refused as a reference and ends up as a
    // function name.
    if (IsNameChar(c) || c == '$' || c == '\'') {
      TXLRef ref;
      size_t prefix = ParseSheetPrefix(s, i, ref.Sheet);
      if (size_t body = ParseRefBody(s, i + prefix, base, ref)) {
        tokens.push_back({TTok::Ref, s.substr(i, prefix + body), ref});
        i += prefix + body;
        continue;
      }
      if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
        size_t j = i;
        while (j < s.size() && (IsDigit(s[j]) || s[j] == '.')) ++j;
        // The exponent is taken only when a digit follows the optional sign; otherwise the number
        // ends before the "E".
        if (j < s.size() && (s[j] == 'E' || s[j] == 'e')) {
          size_t k = j + 1;
          if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
          if (k < s.size() && IsDigit(s[k])) {
            j = k;
            while (j < s.size() && IsDigit(s[j])) ++j;
          }
        }
        push(TTok::Number, j - i);
        continue;
      }
      if (IsNameChar(c)) {
        size_t j = i;
        while (j < s.size() && IsNameChar(s[j])) ++j;
        // A name is a function only with "(" directly behind it. Arguments() relies on that when
        // it skips one token without looking.
        push(j < s.size() && s[j] == '(' ? TTok::Func : TTok::Name, j - i);
        continue;
      }
      push(TTok::Other, 1);
      continue;
    }
    // Two-character operators are tested before the single ones; otherwise "<=" would become "<"
    // and "=".
    if (s.substr(i).starts_with("<=") || s.substr(i).starts_with(">=") || s.substr(i).starts_with("<>")) {
      push(TTok::Op, 2);
      continue;
    }
    switch (c) {
      case '+': case '-': case '*': case '/': case '^': case '&': case '=': case '<': case '>': case '%':
        push(TTok::Op, 1);
        break;
      case '(': push(TTok::LParen, 1); break;
      case ')': push(TTok::RParen, 1); break;
      case ',': push(TTok::Comma, 1); break;
      // Blanks stay as tokens so that rewriting keeps the layout. The evaluator removes them from
      // its own list.
      case ' ': case '\n': case '\r': case '\t': push(TTok::Space, 1); break;
      default: push(TTok::Other, 1);
    }
  }
  return tokens;
}

// Returns the prefix including "!". A name goes unquoted only if it is made of ASCII letters,
// digits and underscores and does not start with a digit.
std::string QuoteSheet(const std::string& sheet) {
  bool plain = !sheet.empty() && !IsDigit(sheet[0]) &&
               std::all_of(sheet.begin(), sheet.end(),
                           [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
  // A sheet called "AB12" has plain characters but reads as a cell, so it is quoted. The probe
  // must cover the whole name: "Q1_old" parses as Q1 with text left over and needs no quotes.
  TEnd probe;
  if (plain && !(ParseA1End(sheet, 0, probe) && probe.Len == sheet.size())) return sheet + "!";
  std::string quoted = "'";
  for (char c : sheet) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'!";
}

std::string Rewrite(const std::vector<TToken>& tokens,
                    const std::function<std::string(const TToken&)>& refText) {
  std::string out;
  for (const TToken& t : tokens) {
    if (t.Kind == TTok::Ref)
      out += refText(t);
    else
      out += t.Text;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// References

TXLArea TXLRef::Extent() const { return {Row1, Col1, Row2, Col2}; }

// Writes the corners in their stored order and puts the sheet prefix in front of the first one
// only, as "Sheet1!A1:B2".
std::string TXLRef::ToA1() const {
  std::string prefix = Sheet.empty() ? std::string() : QuoteSheet(Sheet);
  auto col = [](int c, bool abs) { return (abs ? "$" : "") + ColumnLetters(c); };
  auto row = [](int r, bool abs) { return (abs ? "$" : "") + std::to_string(r); };
  switch (Kind) {
    case Cell: return prefix + col(Col1, AbsCol1) + row(Row1, AbsRow1);
    case Area:
      return prefix + col(Col1, AbsCol1) + row(Row1, AbsRow1) + ":" + col(Col2, AbsCol2) +
             row(Row2, AbsRow2);
    case Cols: return prefix + col(Col1, AbsCol1) + ":" + col(Col2, AbsCol2);
    case Rows: return prefix + row(Row1, AbsRow1) + ":" + row(Row2, AbsRow2);
  }
  return prefix;
}

std::string TXLRef::ToR1C1(int baseRow, int baseCol) const {
  // Absolute parts are written as plain numbers and relative ones as the distance from the base.
  // Row 3 seen from row 5 is "R[-2]", row 5 itself is "R", and an absolute row 3 is "R3".
  auto part = [](char letter, int value, bool abs, int base) {
    if (abs) return letter + std::to_string(value);
    if (value == base) return std::string(1, letter);
    return letter + ("[" + std::to_string(value - base) + "]");
  };
  std::string prefix = Sheet.empty() ? std::string() : QuoteSheet(Sheet);
  std::string r1 = part('R', Row1, AbsRow1, baseRow), c1 = part('C', Col1, AbsCol1, baseCol);
  std::string r2 = part('R', Row2, AbsRow2, baseRow), c2 = part('C', Col2, AbsCol2, baseCol);
  switch (Kind) {
    case Cell: return prefix + r1 + c1;
    case Area: return prefix + r1 + c1 + ":" + r2 + c2;
    // R1C1 can name one column or row by a single part, so equal ends collapse: "C3" rather than
    // "C3:C3". They are compared as text, so ends that differ only in being absolute stay
    // separate.
    case Cols: return prefix + c1 + (c1 == c2 ? "" : ":" + c2);
    case Rows: return prefix + r1 + (r1 == r2 ? "" : ":" + r2);
  }
  return prefix;
}

// ---------------------------------------------------------------------------
// Row and column edits

TXLAxisEdit TXLAxisEdit::Insert(std::vector<TSpan> spans, int limit) {
  // Builds the sorted span list that the binary searches in SpansBefore need. Spans with a zero or
  // negative count are dropped. Positions are those before the edit, for all spans alike.
  TXLAxisEdit e;
  std::sort(spans.begin(), spans.end(), [](TSpan a, TSpan b) { return a.At < b.At; });
  for (TSpan s : spans) {  // insertions at one position add up
    if (s.Count <= 0) continue;
    if (!e.FSpans.empty() && e.FSpans.back().At == s.At)
      e.FSpans.back().Count += s.Count;
    else
      e.FSpans.push_back(s);
  }
  e.FLimit = limit;
  e.Index();
  return e;
}

TXLAxisEdit TXLAxisEdit::Delete(std::vector<TSpan> spans, int limit) {
  // Borrows the sorting and filtering from Insert, then switches direction and merges. Index()
  // must run again because the totals Insert built no longer fit the merged list.
  TXLAxisEdit e = Insert(std::move(spans), limit);
  e.FInsert = false;
  std::vector<TSpan> merged;  // overlapping deletions become one
  for (TSpan s : e.FSpans) {
    // Touching spans merge as well as overlapping ones. At 2 count 3 and at 4 count 4 cover 2 to 4
    // and 4 to 7, giving at 2 count max(5, 8) - 2 = 6, so no position is counted twice.
    if (!merged.empty() && s.At <= merged.back().At + merged.back().Count)
      merged.back().Count = std::max(merged.back().At + merged.back().Count, s.At + s.Count) -
                            merged.back().At;
    else
      merged.push_back(s);
  }
  e.FSpans = std::move(merged);
  e.Index();
  return e;
}

void TXLAxisEdit::Index() {
  // FTotals[i] is the sum of the first i counts, one entry longer than FSpans. That makes
  // FTotals[0] and back() valid even with no spans.
  FTotals.resize(FSpans.size() + 1);
  FTotals[0] = 0;
  for (size_t i = 0; i < FSpans.size(); ++i) FTotals[i + 1] = FTotals[i] + FSpans[i].Count;
}

size_t TXLAxisEdit::SpansBefore(int x) const {
  // Insertions at x come before x; deletions at x do not.
  auto it = FInsert ? std::upper_bound(FSpans.begin(), FSpans.end(), x, [](int v, TSpan s) { return v < s.At; })
                    : std::lower_bound(FSpans.begin(), FSpans.end(), x, [](TSpan s, int v) { return s.At < v; });
  return size_t(it - FSpans.begin());
}

// How many positions are inserted at or before x, or deleted strictly before x.
int TXLAxisEdit::Before(int x) const {
  const size_t n = SpansBefore(x);
  if (FInsert || n == 0) return FTotals[n];
  const TSpan last = FSpans[n - 1];  // a deletion may reach past x
  // Spans before the last one lie wholly below x, and the last counts only up to x. Deleting 3 to
  // 6 with x = 5 gives min(4, 5 - 3) = 2, for positions 3 and 4.
  return FTotals[n - 1] + std::min(last.Count, x - last.At);
}

std::optional<int> TXLAxisEdit::MapPoint(int x) const {
  if (FInsert) {
    // A position pushed beyond the limit no longer exists, which the caller turns into #REF!.
    int y = x + Before(x);
    return y <= FLimit ? std::optional<int>(y) : std::nullopt;
  }
  // x + 1 makes the search include a deletion starting at x itself. With 3 to 6 deleted, 6 is gone
  // and 7 maps to 7 - 4 = 3.
  if (const size_t n = SpansBefore(x + 1); n > 0 && x < FSpans[n - 1].At + FSpans[n - 1].Count) return std::nullopt;
  return x - Before(x);
}

std::optional<std::pair<int, int>> TXLAxisEdit::MapSpan(int a, int b) const {
  // A span reaching the last row or column keeps doing so after the edit, which leaves references
  // such as whole columns open to the end.
  bool toEnd = b == FLimit;
  if (FInsert) {
    // An insertion at the first position moves the whole span, while one further inside stretches
    // it. Inserting 2 at 4 turns 3 to 6 into 3 to 8, and inserting 2 at 3 turns it into 5 to 8.
    int first = a + Before(a);
    if (first > FLimit) return std::nullopt;
    int last = toEnd ? FLimit : std::min(b + Before(b), FLimit);
    return std::pair{first, last};
  }
  int first = a - Before(a);
  // With 3 to 6 deleted, the span 5 to 9 gives first 5 - 2 = 3 and last 9 - 4 = 5, the three
  // survivors. The span 4 to 5 gives 3 and 2, and the crossed ends show that nothing is left.
  int last = b - Before(b + 1);  // positions deleted up to and including b
  if (first > last) return std::nullopt;
  return std::pair{first, toEnd ? FLimit : last};
}

int TXLAxisEdit::Delta() const { return FInsert ? FTotals.back() : -FTotals.back(); }

// ---------------------------------------------------------------------------
// Formula rewriting

std::optional<TXLRef> ParseReference(std::string_view text) {
  std::vector<TToken> tokens = Lex(text);
  // The text must be exactly one reference. Even a leading blank makes a second token and so no
  // result.
  if (tokens.size() != 1 || tokens[0].Kind != TTok::Ref) return std::nullopt;
  return tokens[0].Ref;
}

// The edit callback gets a copy of each reference and returns false when its target is gone; the
// reference, sheet prefix included, then becomes #REF!.
std::string RewriteReferences(std::string_view formula, const std::function<bool(TXLRef&)>& edit) {
  return Rewrite(Lex(formula), [&](const TToken& t) {
    TXLRef ref = t.Ref;
    if (!edit(ref)) return std::string("#REF!");
    // An untouched reference keeps its original spelling, such as lower case or needless quotes,
    // instead of being normalised by ToA1().
    return ref == t.Ref ? std::string(t.Text) : ref.ToA1();
  });
}

std::string ShiftFormula(std::string_view formula, std::string_view hostSheet,
                         std::string_view editedSheet, const TXLAxisEdit& edit, bool rows) {
  return RewriteReferences(formula, [&](TXLRef& ref) {
    // A reference without a sheet points to the sheet that holds the formula. References to sheets
    // other than the edited one stay as they are.
    if (!SameName(ref.Sheet.empty() ? hostSheet : ref.Sheet, editedSheet)) return true;
    // Row edits cannot change a whole-column reference, nor column edits a whole-row one.
    if (ref.Kind == (rows ? TXLRef::Cols : TXLRef::Rows)) return true;
    // The "$" flags are not consulted: inserting or deleting moves the cells themselves, so
    // absolute references follow too.
    int& first = rows ? ref.Row1 : ref.Col1;
    int& last = rows ? ref.Row2 : ref.Col2;
    if (ref.Kind == TXLRef::Cell) {
      std::optional<int> p = edit.MapPoint(first);
      if (!p) return false;
      // Both corners of a single cell must stay equal.
      first = last = *p;
      return true;
    }
    auto span = edit.MapSpan(first, last);
    if (!span) return false;
    // An area shrinks or grows with the edit and is lost only when the whole span is deleted.
    std::tie(first, last) = *span;
    return true;
  });
}

std::string OffsetFormula(std::string_view formula, int dRows, int dCols) {
  if (dRows == 0 && dCols == 0) return std::string(formula);
  return RewriteReferences(formula, [&](TXLRef& ref) {
    // Moves relative coordinates only, as when a formula is copied to another cell. A result off
    // the sheet returns false and becomes #REF!: "A1" moved by -1 row would need row 0.
    auto move = [](int& v, bool abs, int d, int limit) {
      if (!abs) v += d;
      return v >= 1 && v <= limit;
    };
    // The full-span axis of whole columns or rows must stay put, or any offset would push it over
    // the sheet limit.
    bool rowsMove = ref.Kind != TXLRef::Cols, colsMove = ref.Kind != TXLRef::Rows;
    return (!rowsMove || (move(ref.Row1, ref.AbsRow1, dRows, XLMaxRows) &&
                          move(ref.Row2, ref.AbsRow2, dRows, XLMaxRows))) &&
           (!colsMove || (move(ref.Col1, ref.AbsCol1, dCols, XLMaxCols) &&
                          move(ref.Col2, ref.AbsCol2, dCols, XLMaxCols)));
  });
}

std::string FormulaToR1C1(std::string_view formula, int row, int col) {
  return Rewrite(Lex(formula), [&](const TToken& t) { return t.Ref.ToR1C1(row, col); });
}

std::string FormulaFromR1C1(std::string_view formula, int row, int col) {
  // The base is applied while lexing, so the references already hold sheet positions and ToA1()
  // needs no base. Offsets that leave the sheet throw from there.
  TR1C1Base base{row, col};
  return Rewrite(Lex(formula, &base), [](const TToken& t) { return t.Ref.ToA1(); });
}

// ---------------------------------------------------------------------------
// Evaluation

std::string ValueText(const TXLValue& v, const TXLLocale& locale) {
  switch (v.Kind()) {
    case TXLValueKind::Empty: return {};
    case TXLValueKind::Number: return FormatGeneral(v.Number(), locale);
    case TXLValueKind::String: return v.String();
    case TXLValueKind::Boolean: return v.Boolean() ? locale.TrueText : locale.FalseText;
    case TXLValueKind::Error: return v.ErrorCode();
  }
  return {};
}

namespace {

const TXLValue ValueError = TXLValue::Error("#VALUE!");

bool ParseNumber(std::string text, const TXLLocale& locale, double& out) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  text.erase(0, start);
  if (locale.DecimalSeparator != ".")
    if (size_t p = text.find(locale.DecimalSeparator); p != std::string::npos)
      text.replace(p, locale.DecimalSeparator.size(), ".");
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "12 kg" fails. The finite test turns away words like "inf"
  // that strtod accepts.
  return end == text.c_str() + text.size() && std::isfinite(out);
}

// An operand: a value, or a reference that functions read as a range.
struct TOperand {
  TXLValue Value;
  std::optional<TXLRef> Ref;
};

// Levels of nesting a formula may use; each pair of parentheses takes two.
constexpr int kMaxFormulaNesting = 256;

class TEvaluator {
 public:
  // Blanks mean nothing to the parser, so they go before parsing starts. The token list does not
  // change afterwards, which keeps the pointers from Peek() valid.
  TEvaluator(std::string_view formula, IXLFormulaContext& context)
      : FFormula(formula), FTokens(Lex(formula)), FContext(context) {
    std::erase_if(FTokens, [](const TToken& t) { return t.Kind == TTok::Space; });
  }

  TXLValue Run() {
    if (FTokens.empty()) return {};
    TXLValue v = Scalar(Comparison());
    // Tokens left after a complete expression, as in "1 2", make the formula invalid whatever
    // value came first.
    return FPos == FTokens.size() ? v : TXLValue::Error("#NAME?");
  }

 private:
  const TToken* Peek() const { return FPos < FTokens.size() ? &FTokens[FPos] : nullptr; }
  bool PeekOp(std::string_view op) const {
    const TToken* t = Peek();
    return t && t->Kind == TTok::Op && t->Text == op;
  }
  bool TakeOp(std::string_view op) {
    if (!PeekOp(op)) return false;
    ++FPos;
    return true;
  }

  // Turns an operand into a single value, reading the cell if needed. An area of several cells has
  // no single value and gives #VALUE!, while "A1:A1" reads as its one cell.
  TXLValue Scalar(const TOperand& o) {
    if (!o.Ref) return o.Value;
    const TXLRef& r = *o.Ref;
    if (r.Kind != TXLRef::Cell && (r.Row1 != r.Row2 || r.Col1 != r.Col2)) return ValueError;
    return FContext.CellValue(r.Sheet, r.Row1, r.Col1);
  }

  // An empty value counts as 0 and TRUE as 1. On false, out must not be used.
  bool ToNumber(const TXLValue& v, double& out) {
    switch (v.Kind()) {
      case TXLValueKind::Empty: out = 0; return true;
      case TXLValueKind::Number: out = v.Number(); return true;
      case TXLValueKind::Boolean: out = v.Boolean(); return true;
      case TXLValueKind::String: return ParseNumber(v.String(), FContext.Locale(), out);
      case TXLValueKind::Error: return false;
    }
    return false;
  }

  // Applies a numeric operation to two operands, errors first.
  template <class Op>
  TXLValue Arithmetic(const TXLValue& a, const TXLValue& b, Op op) {
    // When both operands are errors the left one wins.
    if (a.IsError()) return a;
    if (b.IsError()) return b;
    double x, y;
    if (!ToNumber(a, x) || !ToNumber(b, y)) return ValueError;
    return op(x, y);
  }

  // Counts one level of nesting while it lives: parentheses, signs, function
  // arguments and chained comparisons each go one level deeper, and outside
  // text must not take the stack with them.
  class TNesting {
   public:
    explicit TNesting(TEvaluator& e) : FOwner(e) {
      if (++FOwner.FDepth > kMaxFormulaNesting) {
        // The destructor does not run when a constructor throws, so the count is taken back here
        // before the throw.
        --FOwner.FDepth;
        const TToken* t = FOwner.Peek();
        // Token text points into the formula, so the pointer difference is the offset of the next
        // token; adding 1 makes the position count from 1. At the end of the formula the position
        // is one past its length.
        const size_t pos = (t ? size_t(t->Text.data() - FOwner.FFormula.data()) : FOwner.FFormula.size()) + 1;
        throw EEXLError("Formula nested deeper than " + std::to_string(kMaxFormulaNesting) + " levels at position " +
                        std::to_string(pos));
      }
    }
    ~TNesting() { --FOwner.FDepth; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

   private:
    TEvaluator& FOwner;
  };

  TOperand Comparison() {
    TNesting nesting(*this);
    TOperand left = Concat();
    for (std::string_view op : {"=", "<>", "<=", ">=", "<", ">"}) {
      if (!TakeOp(op)) continue;
      TXLValue a = Scalar(left), b = Scalar(Comparison());
      if (a.IsError()) return {a, {}};
      if (b.IsError()) return {b, {}};
      int c = Compare(a, b);
      bool r = op == "=" ? c == 0 : op == "<>" ? c != 0 : op == "<=" ? c <= 0
             : op == ">=" ? c >= 0 : op == "<" ? c < 0 : c > 0;
      return {TXLValue(r), {}};
    }
    return left;
  }

  // Numbers before texts before booleans; an empty cell is 0, "" or FALSE.
  static int Rank(const TXLValue& v) { return v.IsNumber() ? 0 : v.IsString() ? 1 : 2; }
  // Returns a negative, zero or positive number. Errors must be filtered out beforehand, because
  // Rank would treat them as booleans.
  int Compare(TXLValue a, TXLValue b) {
    if (a.IsEmpty() && b.IsEmpty()) return 0;
    // The empty side takes on the type of the other, so an empty cell equals 0, "" and FALSE
    // alike.
    if (a.IsEmpty()) a = b.IsString() ? TXLValue("") : b.IsBoolean() ? TXLValue(false) : TXLValue(0);
    if (b.IsEmpty()) b = a.IsString() ? TXLValue("") : a.IsBoolean() ? TXLValue(false) : TXLValue(0);
    if (Rank(a) != Rank(b)) return Rank(a) < Rank(b) ? -1 : 1;
    if (a.IsNumber()) return a.Number() < b.Number() ? -1 : a.Number() > b.Number();
    if (a.IsBoolean()) return int(a.Boolean()) - int(b.Boolean());
    std::string x = a.String(), y = b.String();
    // Case is ignored for ASCII letters only; the rest compares byte by byte.
    std::transform(x.begin(), x.end(), x.begin(), Upper);
    std::transform(y.begin(), y.end(), y.begin(), Upper);
    return x.compare(y) < 0 ? -1 : x.compare(y) > 0;
  }

  TOperand Concat() {
    TOperand left = Additive();
    while (TakeOp("&")) {
      TXLValue a = Scalar(left), b = Scalar(Additive());
      if (a.IsError()) return {a, {}};
      if (b.IsError()) return {b, {}};
      // Numbers and booleans are joined as the locale writes them, and an empty value adds
      // nothing.
      left = {TXLValue(ValueText(a, FContext.Locale()) + ValueText(b, FContext.Locale())), {}};
    }
    return left;
  }

  // The loop folds from the left, so 10-4-3 is (10-4)-3 = 3. Multiplicative() and Power() work the
  // same way.
  TOperand Additive() {
    TOperand left = Multiplicative();
    for (;;) {
      if (TakeOp("+"))
        left = {Arithmetic(Scalar(left), Scalar(Multiplicative()), [](double x, double y) { return x + y; }), {}};
      else if (TakeOp("-"))
        left = {Arithmetic(Scalar(left), Scalar(Multiplicative()), [](double x, double y) { return x - y; }), {}};
      else
        return left;
    }
  }

  TOperand Multiplicative() {
    TOperand left = Power();
    for (;;) {
      if (TakeOp("*")) {
        left = {Arithmetic(Scalar(left), Scalar(Power()), [](double x, double y) { return x * y; }), {}};
      } else if (TakeOp("/")) {
        left = {Arithmetic(Scalar(left), Scalar(Power()), [](double x, double y) {
                  return y == 0 ? TXLValue::Error("#DIV/0!") : TXLValue(x / y);
                }), {}};
      } else {
        return left;
      }
    }
  }

  // Signs bind tighter than "^", since both operands come from Unary(): -2^2 is (-2)^2 = 4. Chains
  // go from the left, so 2^3^2 is 8^2 = 64.
  TOperand Power() {
    TOperand left = Unary();
    while (TakeOp("^"))
      left = {Arithmetic(Scalar(left), Scalar(Unary()), [](double x, double y) {
                double r = std::pow(x, y);
                // Overflow and undefined powers, such as a negative base with a fractional
                // exponent, become #NUM!.
                return std::isfinite(r) ? TXLValue(r) : TXLValue::Error("#NUM!");
              }), {}};
    return left;
  }

  TOperand Unary() {
    TNesting nesting(*this);
    // The 0 is a placeholder that lets Arithmetic() handle errors and conversion. The plus sign
    // does no conversion and returns its operand as it is, text or reference included.
    if (TakeOp("-"))
      return {Arithmetic(TXLValue(0), Scalar(Unary()), [](double, double y) { return -y; }), {}};
    if (TakeOp("+")) return Unary();
    TOperand v = Primary();
    // The percent sign follows its operand and may repeat: 50% is 0.5 and 50%% is 0.005.
    while (TakeOp("%"))
      v = {Arithmetic(Scalar(v), TXLValue(100), [](double x, double y) { return x / y; }), {}};
    return v;
  }

  TOperand Primary() {
    const TToken* t = Peek();
    // A missing operand, as at the end of "1+", gives #VALUE!.
    if (!t) return {ValueError, {}};
    ++FPos;
    switch (t->Kind) {
      // The text is copied because strtod needs a terminating null, which a view into the formula
      // does not have.
      case TTok::Number: return {TXLValue(std::strtod(std::string(t->Text).c_str(), nullptr)), {}};
      case TTok::String: return {TXLValue(Unquote(t->Text)), {}};
      case TTok::Error: return {TXLValue::Error(std::string(t->Text)), {}};
      case TTok::Ref: return {{}, t->Ref};
      case TTok::Name: return NameOperand(std::string(t->Text));
      case TTok::Func: return Function(std::string(t->Text));
      case TTok::LParen: {
        TOperand v = Comparison();
        // A missing closing parenthesis is accepted, so "(1+2" gives 3.
        if (Peek() && Peek()->Kind == TTok::RParen) ++FPos;
        return v;
      }
      default: return {TXLValue::Error("#NAME?"), {}};
    }
  }

  static std::string Unquote(std::string_view text) {
    std::string s;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      s += text[i];
      // Of two quotes in a row the first is kept and the second skipped, so "a""b" becomes a"b.
      if (text[i] == '"') ++i;
    }
    return s;
  }

  TOperand NameOperand(const std::string& name) {
    // TRUE and FALSE are settled before the context is asked, so a defined name cannot replace
    // them.
    if (SameName(name, "TRUE")) return {TXLValue(true), {}};
    if (SameName(name, "FALSE")) return {TXLValue(false), {}};
    if (std::optional<TXLRef> ref = FContext.NameRef(name)) return {{}, ref};
    return {TXLValue::Error("#NAME?"), {}};
  }

  std::vector<TOperand> Arguments() {
    std::vector<TOperand> args;
    ++FPos;  // "("
    if (Peek() && Peek()->Kind == TTok::RParen) {
      ++FPos;
      return args;
    }
    for (;;) {
      const TToken* t = Peek();
      if (t && (t->Kind == TTok::Comma || t->Kind == TTok::RParen))
        args.push_back({});  // an omitted argument
      else
        args.push_back(Comparison());
      t = Peek();
      if (!t) return args;
      ++FPos;
      if (t->Kind != TTok::Comma) return args;
    }
  }

  // The numbers SUM, MIN, MAX and COUNT see: numbers of ranges, and single
  // arguments that read as numbers. An error stops the walk.
  template <class Visit>
  std::optional<TXLValue> Numbers(const std::vector<TOperand>& args, bool countMode, Visit visit) {
    std::optional<TXLValue> error;
    for (const TOperand& a : args) {
      if (a.Ref && (a.Ref->Kind != TXLRef::Cell)) {
        FContext.ForEachValue(a.Ref->Sheet, a.Ref->Extent(), [&](const TXLValue& v) {
          // Texts and booleans inside a range are skipped, though the same values written as
          // arguments are converted: SUM("3",TRUE) is 4.
          if (v.IsNumber()) visit(v.Number());
          else if (v.IsError() && !countMode && !error) error = v;
        });
        continue;
      }
      TXLValue v = Scalar(a);
      double x;
      if (a.Ref && !v.IsNumber()) {  // a single cell counts only when it holds a number
        if (v.IsError() && !countMode) return v;
        continue;
      }
      if (ToNumber(v, x)) visit(x);
      else if (!countMode) return v.IsError() ? v : ValueError;
    }
    return error;
  }

  TOperand Function(const std::string& rawName) {
    std::string name = rawName;
    std::transform(name.begin(), name.end(), name.begin(), Upper);
    // Arguments are parsed before the name is looked at, so even an unknown function uses up its
    // tokens and the parser stays in step.
    std::vector<TOperand> args = Arguments();
    return {Call(name, args), {}};
  }

  TXLValue Call(const std::string& name, const std::vector<TOperand>& args) {
    if (name == "SUM" || name == "MIN" || name == "MAX" || name == "COUNT") {
      double sum = 0;
      int count = 0;
      // Infinities are the neutral start, so the first number replaces both. With no numbers at
      // all they must not get out, hence the return of 0 for an empty MIN or MAX.
      double min = HUGE_VAL, max = -HUGE_VAL;
      if (auto error = Numbers(args, name == "COUNT", [&](double x) {
            sum += x, ++count, min = std::min(min, x), max = std::max(max, x);
          }))
        return *error;
      if (name == "SUM") return sum;
      if (name == "COUNT") return count;
      if (count == 0) return 0;
      return name == "MIN" ? min : max;
    }
    if (name == "IF") {
      if (args.empty() || args.size() > 3) return ValueError;
      TXLValue c = Scalar(args[0]);
      double x;
      if (c.IsError()) return c;
      // Text is refused as a condition even if it reads as a number, so IF("1",2) gives #VALUE!.
      if (c.IsString() || !ToNumber(c, x)) return ValueError;
      // Both branches were already parsed, but an error in the one not chosen is dropped, and a
      // plain cell reference there is never read.
      if (x != 0) return args.size() > 1 ? Scalar(args[1]) : TXLValue(true);
      return args.size() > 2 ? Scalar(args[2]) : TXLValue(false);
    }
    if (name == "ABS" && args.size() == 1)
      return Arithmetic(Scalar(args[0]), TXLValue(0), [](double x, double) { return std::fabs(x); });
    if (name == "ROUND" && args.size() == 2)
      return Arithmetic(Scalar(args[0]), Scalar(args[1]), [](double x, double digits) {
        // Digits are cut to a whole number and may be negative: ROUND(1234,-2) scales by 0.01 to
        // 12.34, rounds to 12 and gives 1200.
        double scale = std::pow(10.0, std::trunc(digits));
        // Half away from zero on the decimal value the cell shows (15
        // digits), so 2.675 rounds to 2.68 as the spreadsheet does.
        char text[32];
        // The detour through text removes binary noise. For ROUND(1.005,2) the product is just
        // under 100.5; 15 digits print it as 100.5, which rounds to 101 and gives 1.01.
        std::snprintf(text, sizeof text, "%.15g", x * scale);
        double r = std::round(std::strtod(text, nullptr));
        return r / scale;
      });
    // Reached by these two names only when the argument count was wrong, which is told apart from
    // an unknown function.
    if (name == "ABS" || name == "ROUND") return ValueError;
    return TXLValue::Error("#NAME?");
  }

  std::string_view FFormula;
  std::vector<TToken> FTokens;
  size_t FPos = 0;
  // Current nesting level, changed only by TNesting and therefore back to its old value when a
  // method returns or throws.
  int FDepth = 0;
  IXLFormulaContext& FContext;
};

}  // namespace

// Bad syntax and failed calculations come back as error values, but nesting that is too deep
// throws EEXLError, so callers need to handle both.
TXLValue EvaluateFormula(std::string_view formula, IXLFormulaContext& context) {
  return TEvaluator(formula, context).Run();
}
