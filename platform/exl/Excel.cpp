/*
 * Gives a worksheet its ranges: a sheet pointer plus rectangular areas, through which callers read
 * and change contents, formats, sizes and structure. Single-value getters such as Value, Formula
 * and the format getters look at the cell at Row() and Column(), while setters walk the areas.
 * Format setters copy a shared font, fill or border record, edit the copy, register it and put its
 * id into the cell's format. Inserting and deleting go through TXLAxisEdit, and a copy marked in
 * the application decides whether Insert adds blank lines or a copy. TXLRowInserts gathers
 * insertions first: Add, then Apply once, then Row and Moved. Page setup works directly on the
 * sheet's XML parts.
 */
#include "Excel.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "NumberFormat.h"

namespace {

// ---------------------------------------------------------------------------
// Widths: the file keeps a column's width in characters of the default
// font's digit plus padding; the default font's digit is 7 pixels wide and
// the padding 5 pixels.
constexpr double DigitPixels = 7, PaddingPixels = 5;

// Takes the padding off and rounds to two decimals. A file width of 9.140625 is 63.98 pixels; less
// 5 and divided by 7 that is 8.426, which comes out as 8.43.
double WidthToChars(double fileWidth) {
  return std::trunc((fileWidth * DigitPixels - PaddingPixels) / DigitPixels * 100 + 0.5) / 100;
}
// The inverse of WidthToChars, cut down to whole 1/256 of a character: 8.43 gives 64.01 pixels,
// 9.1443 characters, and so 2340/256 = 9.140625. The two roundings fit together, so this width
// survives a round trip.
double CharsToWidth(double chars) {
  return std::trunc((chars * DigitPixels + PaddingPixels) / DigitPixels * 256) / 256;
}

// ---------------------------------------------------------------------------
// Border line styles and weights, and the file's border styles.

struct TLineKind {
  const char* Style;
  int LineStyle, Weight;
};
// Order matters: when no entry has the wanted weight, StyleOf takes the first entry of the line
// style. Each style name stands here once, so KindOf has one answer.
constexpr TLineKind LineKinds[] = {
    {"hair", xlContinuous, xlHairline},   {"thin", xlContinuous, xlThin},
    {"medium", xlContinuous, xlMedium},   {"thick", xlContinuous, xlThick},
    {"dashed", xlDash, xlThin},           {"mediumDashed", xlDash, xlMedium},
    {"dotted", xlDot, xlThin},            {"dashDot", xlDashDot, xlThin},
    {"mediumDashDot", xlDashDot, xlMedium}, {"dashDotDot", xlDashDotDot, xlThin},
    {"mediumDashDotDot", xlDashDotDot, xlMedium}, {"slantDashDot", xlSlantDashDot, xlMedium},
    {"double", xlDouble, xlThick}};

// An empty or unknown style name reads as no line with thin weight, so getters never fail on a
// file's odd style.
TLineKind KindOf(const std::string& style) {
  for (const TLineKind& k : LineKinds)
    if (style == k.Style) return k;
  return {"", xlLineStyleNone, xlThin};
}

std::string StyleOf(int lineStyle, int weight) {
  if (lineStyle == xlLineStyleNone) return {};
  // Only continuous and double lines have a thick entry, so thick is lowered to medium for the
  // others. A thick xlDash then becomes "mediumDashed" instead of falling through to the thin
  // "dashed".
  int wanted = weight == xlThick && lineStyle != xlContinuous && lineStyle != xlDouble ? xlMedium : weight;
  for (const TLineKind& k : LineKinds)
    if (k.LineStyle == lineStyle && k.Weight == wanted) return k.Style;
  // A double line asked for as thin lands here and stays "double", its single entry.
  for (const TLineKind& k : LineKinds)  // a weight the line style does not have
    if (k.LineStyle == lineStyle) return k.Style;
  throw EEXLError("Unknown border line style " + std::to_string(lineStyle));
}

// Indexes 1..56 lie 7 below the file's palette numbers: index 3 is stored as 10. None, automatic
// and 0 all give a default-made colour; other values raise.
TXLColor ColorFromIndex(int index) {
  if (index == xlNone || index == xlAutomatic || index == 0) return {};
  if (index < 1 || index > 56) throw EEXLError("Colour index " + std::to_string(index) + " is out of 1..56");
  return TXLColor::FromIndex(index + 7);
}

// Undoes the shift of 7. Palette numbers 0..7 count from 1 instead, so stored 2 and stored 10 both
// read as index 3. A colour that is set but not indexed, such as an RGB one, reads as automatic.
int IndexFromColor(const TXLColor& c) {
  if (c.Kind != TXLColor::Indexed) return c.Kind == TXLColor::None ? xlNone : xlAutomatic;
  return c.Value >= 8 ? int(c.Value) - 7 : int(c.Value) + 1;
}

// The red byte is the lowest in the incoming number and the highest colour byte in the file's:
// 0x0000FF (red) becomes 0xFFFF0000, with the alpha byte set to opaque.
TXLColor ColorFromBgr(int bgr) {
  uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return TXLColor::FromRgb(0xFF000000u | (r << 16) | (g << 8) | b);
}

// The edges of a cell a border index sets, by the cell's place in the area.
void ForEdges(int index, unsigned position, TXLBorder& b, auto apply) {
  // Index 0 means the four sides of each cell, diagonals excluded. The position bits say which
  // sides of the area the cell touches, so an outline index changes only the cells along that
  // side.
  bool all = index == 0;
  // An inside line is set on both cells that share it. For xlInsideVertical on B2:D2, B2 gets its
  // right side, C2 both sides and D2 its left, which keeps neighbours from disagreeing about the
  // line.
  if (all || (index == xlEdgeLeft && (position & edgeLeft)) ||
      (index == xlInsideVertical && !(position & edgeLeft)))
    apply(b.Left);
  if (all || (index == xlEdgeRight && (position & edgeRight)) ||
      (index == xlInsideVertical && !(position & edgeRight)))
    apply(b.Right);
  if (all || (index == xlEdgeTop && (position & edgeTop)) ||
      (index == xlInsideHorizontal && !(position & edgeTop)))
    apply(b.Top);
  if (all || (index == xlEdgeBottom && (position & edgeBottom)) ||
      (index == xlInsideHorizontal && !(position & edgeBottom)))
    apply(b.Bottom);
  // Both diagonals share one edge record, and the two flags tell which are drawn. Styling one
  // diagonal therefore restyles the other where it is drawn too.
  if (index == xlDiagonalDown || index == xlDiagonalUp) {
    (index == xlDiagonalDown ? b.DiagonalDown : b.DiagonalUp) = true;
    apply(b.Diagonal);
  }
}

// Answers for one cell, so an inside index reads the side that ForEdges sets on the top left cell
// of a larger area: right for vertical, bottom for horizontal. Index 0 is answered by the bottom
// side alone.
const TXLBorderEdge& EdgeOf(const TXLBorder& b, int index) {
  switch (index) {
    case xlEdgeLeft: return b.Left;
    case xlEdgeRight: case xlInsideVertical: return b.Right;
    case xlEdgeTop: return b.Top;
    case xlEdgeBottom: case xlInsideHorizontal: case 0: return b.Bottom;
    default: return b.Diagonal;
  }
}

// ---------------------------------------------------------------------------
// Alignment constants and the file's names.

struct TAlignName {
  int Constant;
  const char* Name;
};
// The first entry does two jobs: its empty name is written for the default, and its constant is
// the answer for a name the table lacks.
constexpr TAlignName Horizontal[] = {{xlGeneral, ""},       {xlLeft, "left"},
                                     {xlCenter, "center"},  {xlRight, "right"},
                                     {xlJustify, "justify"}, {xlDistributed, "distributed"},
                                     {xlCenterAcrossSelection, "centerContinuous"}, {5, "fill"}};
// xlBottom stands twice on purpose of lookup order: writing finds the empty name first, while
// reading still understands an explicit "bottom".
constexpr TAlignName Vertical[] = {{xlBottom, ""},        {xlTop, "top"},
                                   {xlCenter, "center"},  {xlBottom, "bottom"},
                                   {xlJustify, "justify"}, {xlDistributed, "distributed"}};

template <size_t N>
const char* AlignName(const TAlignName (&table)[N], int constant) {
  // An unknown constant raises here, and the setters call this before they touch a cell, so a bad
  // value leaves the range unchanged.
  for (const TAlignName& a : table)
    if (a.Constant == constant) return a.Name;
  throw EEXLError("Unknown alignment " + std::to_string(constant));
}
template <size_t N>
int AlignConstant(const TAlignName (&table)[N], const std::string& name) {
  // Reading is lenient where writing is strict: a name that is not in the table counts as the
  // first entry, not as an error.
  for (const TAlignName& a : table)
    if (name == a.Name) return a.Constant;
  return table[0].Constant;
}

// ---------------------------------------------------------------------------
// Text measuring for auto-fit: widths in digits of the default font, by
// character class, for a font of its size; a table, not the font's metrics.

double CharWidth(uint32_t cp) {
  // The digit is the unit, so sums of these widths can be compared directly with column widths in
  // characters.
  if (cp >= '0' && cp <= '9') return 1.0;
  if (cp == ' ') return 0.45;
  if (cp >= 'a' && cp <= 'z') {
    if (cp == 'i' || cp == 'j' || cp == 'l') return 0.45;
    if (cp == 'f' || cp == 't' || cp == 'r') return 0.6;
    if (cp == 'm' || cp == 'w') return 1.45;
    return 0.95;
  }
  if (cp >= 'A' && cp <= 'Z') {
    if (cp == 'I') return 0.5;
    if (cp == 'M' || cp == 'W') return 1.5;
    return 1.15;
  }
  if (cp >= 0x430 && cp <= 0x45F) {  // Cyrillic small letters
    for (uint32_t wide : {0x448u, 0x449u, 0x436u, 0x43Cu, 0x44Bu, 0x44Eu})
      if (cp == wide) return 1.35;
    return 0.95;
  }
  if (cp >= 0x400 && cp <= 0x42F) {  // Cyrillic capitals
    for (uint32_t wide : {0x428u, 0x429u, 0x416u, 0x41Cu, 0x42Bu, 0x42Eu, 0x414u, 0x424u})
      if (cp == wide) return 1.5;
    return 1.15;
  }
  if (cp == '.' || cp == ',' || cp == ':' || cp == ';' || cp == '\'' || cp == '|' || cp == '!')
    return 0.45;
  // What is left of ASCII counts as 0.65 and other characters outside the Cyrillic ranges above as
  // 1.1.
  if (cp < 0x80) return 0.65;
  return 1.1;
}

// The factor to apply to CharWidth, relative to 11 points. Family names are matched by part and
// ignoring case, the first match deciding. Bold Arial of 10 points gives 10/11 * 1.1 * 1.07 =
// 1.07. A size of 0 or less counts as 11.
double FontScale(const TXLFont& font) {
  std::string name = font.Name;
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  double family = name.find("arial") != std::string::npos || name.find("tahoma") != std::string::npos ||
                          name.find("verdana") != std::string::npos ? 1.1
                  : name.find("courier") != std::string::npos ? 1.2
                  : name.find("times") != std::string::npos ? 0.95 : 1.0;
  return (font.Size > 0 ? font.Size : 11) / 11 * family * (font.Bold ? 1.07 : 1.0);
}

// Widths of the lines of a text (split at line feeds), in digits.
std::vector<double> LineWidths(std::string_view text, double scale, double wrapAt = 0) {
  // Starting with one line of width 0 means an empty text still counts as one line. With wrapAt at
  // 0 only line feeds start new lines.
  std::vector<double> lines{0};
  double word = 0;  // width of the word being measured
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    uint32_t cp = c;
    // The length of the UTF-8 sequence is taken from its first byte. A sequence cut off at the end
    // of the text is measured by that byte alone, and stepping over its full length then ends the
    // loop.
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (len > 1 && i + len <= text.size()) {
      cp = c & (0xFF >> (len + 1));
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    }
    i += len;
    if (cp == '\n') {
      lines.push_back(0);
      word = 0;
      continue;
    }
    double w = CharWidth(cp) * scale;
    // The last test keeps a character wider than the whole column from opening one empty line
    // after another. For "11 2222" at scale 1 and wrapAt 5, the third 2 would reach 5.45, so the
    // word's 2 digits move down and the lines become 2.45 and 4.
    if (wrapAt > 0 && lines.back() + w > wrapAt && lines.back() > 0) {
      // Move the current word to a new line when it fits there, else break it.
      double carried = cp == ' ' ? 0 : word;
      // A word that fills its line from the start has nowhere better to go and is broken. Its full
      // width keeps adding up in word across the break, so later breaks of the same long word come
      // here with the same result.
      if (carried > 0 && carried < lines.back()) lines.back() -= carried;
      else carried = 0;
      lines.push_back(carried);
    }
    lines.back() += w;
    word = cp == ' ' ? 0 : word + w;
  }
  return lines;
}

// The height of one line of a font, in points, rounded to whole pixels.
double LineHeight(const TXLFont& font) {
  // Eleven points give 19.8 pixels, rounded up to 20, and at 0.75 points a pixel a line of 15
  // points.
  double size = font.Size > 0 ? font.Size : 11;
  return std::ceil(size * 1.8) * 0.75;
}

// A long identifier (a card number, an account, a code with a leading
// zero) stays text: a number of more than 15 significant digits would lose
// digits, and a leading zero is part of the code.
bool IsIdentifierText(std::string_view text) {
  // The sign and the exponent are left out of the test. "007" is an identifier; "0" and "0.5" are
  // not. Leading zeros do not count as significant, trailing ones do, so a 1 followed by fifteen
  // zeros stays text.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const std::string_view mantissa = text.substr(0, text.find_first_of("Ee"));
  if (mantissa.size() > 1 && mantissa[0] == '0' && mantissa.find_first_not_of("0123456789") == std::string_view::npos)
    return true;
  size_t significant = 0;
  bool leading = true;
  for (char c : mantissa) {
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++significant;
  }
  return significant > 15;
}

}  // namespace

// Decides whether a typed text is stored as a number, by the separators of the given locale. With
// "." for thousands and "," for decimals, "1.234,5" becomes "1234,5", then "1234.5", and parses as
// 1234.5. The out parameter may be written even when the answer is false, so use it only after
// true.
bool ParseTypedNumber(std::string text, const TXLLocale& locale, double& out) {
  auto erase = [&](std::string_view what) {
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p)) text.erase(p, what.size());
  };
  erase("\xC2\xA0");
  erase(" ");
  // An empty separator would be found again at the same place without end, and a thousands
  // separator equal to the decimal one would take the decimals away, so both cases are skipped.
  if (!locale.ThousandSeparator.empty() && locale.ThousandSeparator != locale.DecimalSeparator)
    erase(locale.ThousandSeparator);
  if (text.empty() || text.find_first_of("0123456789") == std::string::npos) return false;
  if (locale.DecimalSeparator != ".") {
    // A dot still here is neither a thousands nor a decimal sign of this locale, so the text is
    // not a number.
    if (text.find('.') != std::string::npos) return false;
    // Only the first decimal separator is changed; if a second one is a comma, it fails the
    // character test below.
    if (size_t p = text.find(locale.DecimalSeparator); p != std::string::npos)
      text.replace(p, locale.DecimalSeparator.size(), ".");
  }
  // This also keeps strtod from accepting its special forms, such as "inf", "nan" and hexadecimal
  // numbers.
  if (text.find_first_not_of("0123456789.-+Ee") != std::string::npos) return false;
  if (IsIdentifierText(text)) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "1-2" stays text, and an overflow such as "1e999" is
  // refused as infinite.
  return end == text.c_str() + text.size() && std::isfinite(out);
}

namespace {

std::string NumFmtOf(const TWorkbook& book, uint32_t style) {
  const TXLXf& xf = book.Styles().Xf(style);
  const TXLLocale& locale = book.Application().Locale;
  // Built-in formats 14 and 22 are the date, and date with time, that follow the user's settings,
  // so their code comes from the locale and not from the style table.
  if (xf.NumFmt == 14) return locale.ShortDateFormat;
  if (xf.NumFmt == 22) return locale.ShortDateFormat + " h:mm";
  return book.Styles().NumFmtCode(xf.NumFmt);
}

}  // namespace

// ---------------------------------------------------------------------------
// Worksheet entry points

TXLRange TWorksheet::Range(std::string_view address) {
  // Several areas are divided by the user's list separator, the same one Address joins them with,
  // so an address can be fed back.
  return TXLRange(*this, ParseAreas(address, FBook->Application().Locale.ListSeparator));
}
TXLRange TWorksheet::Cells(int row, int col) {
  if (row < 1 || row > XLMaxRows || col < 1 || col > XLMaxCols)
    throw EEXLError("Cell (" + std::to_string(row) + ", " + std::to_string(col) + ") is outside the sheet");
  return TXLRange(*this, TXLArea::Cell(row, col));
}
TXLRange TWorksheet::Rows(int first, int last) {
  // Leaving out the last row (0) means just the first one; Columns works alike.
  return TXLRange(*this, TXLArea{first, 1, last ? last : first, XLMaxCols});
}
TXLRange TWorksheet::Columns(int first, int last) {
  return TXLRange(*this, TXLArea{1, first, XLMaxRows, last ? last : first});
}
THPageBreaks TWorksheet::HPageBreaks() { return THPageBreaks(*this); }
TXLShapes TWorksheet::Shapes() { return TXLShapes(*this); }

TXLShape TXLShapes::Item(int index) const {
  // Shapes count from 1 here, while DrawnShapes counts from 0.
  if (index < 1 || index > Count())
    throw EEXLError("the sheet has no shape " + std::to_string(index) + " (it has " + std::to_string(Count()) + ")");
  return TXLShape(FSheet, index);
}

std::string TXLShape::Name() const { return FSheet.DrawnShapes.at(size_t(FIndex - 1)).Name; }

void TXLShape::Delete() const {
  // A TXLShape holds only a number, and erasing moves the later shapes down by one. When several
  // are to go, delete from the highest number to the lowest so that the numbers still to be used
  // stay right.
  if (FIndex < 1 || FIndex > int(FSheet.DrawnShapes.size())) throw EEXLError("the shape was deleted already");
  FSheet.DrawnShapes.erase(FSheet.DrawnShapes.begin() + (FIndex - 1));
}
TXLPageSetup TWorksheet::PageSetup() { return TXLPageSetup(*this); }

// ---------------------------------------------------------------------------
// Range: navigation

TXLRange::TXLRange(TWorksheet& sheet, std::vector<TXLArea> areas) : FSheet(&sheet), FAreas(std::move(areas)) {
  // The other methods rely on this: a range has at least one area, each inside the sheet with its
  // corners in order. Offset and Resize build a new range and so get their bounds check here.
  if (FAreas.empty()) throw EEXLError("A range needs at least one area");
  for (const TXLArea& a : FAreas)
    if (a.Row1 < 1 || a.Col1 < 1 || a.Row2 > XLMaxRows || a.Col2 > XLMaxCols || a.Row1 > a.Row2 || a.Col1 > a.Col2)
      throw EEXLError("Range outside the sheet \"" + sheet.Name() + "\"");
}

std::string TXLRange::Address() const {
  std::string text;
  for (const TXLArea& a : FAreas)
    text += (text.empty() ? "" : FSheet->Workbook().Application().Locale.ListSeparator) + AreaAddress(a);
  return text;
}

// Counted in long long because 1,048,576 rows by 2,048 columns is already 2,147,483,648, one more
// than an int holds. Areas that overlap are counted twice.
long long TXLRange::Count() const {
  long long n = 0;
  for (const TXLArea& a : FAreas) n += (long long)a.Rows() * a.Cols();
  return n;
}

// Row and column count from 1 at the range's own corner and may point outside the range: on C3:D4,
// Cells(2, 1) is C4 and Cells(3, 1) is C5.
TXLRange TXLRange::Cells(int row, int col) const {
  return FSheet->Cells(Row() + row - 1, Column() + col - 1);
}

TXLRange TXLRange::EntireRow() const {
  std::vector<TXLArea> areas;
  for (const TXLArea& a : FAreas) areas.push_back({a.Row1, 1, a.Row2, XLMaxCols});
  return TXLRange(*FSheet, areas);
}

TXLRange TXLRange::EntireColumn() const {
  std::vector<TXLArea> areas;
  for (const TXLArea& a : FAreas) areas.push_back({1, a.Col1, XLMaxRows, a.Col2});
  return TXLRange(*FSheet, areas);
}

TXLRange TXLRange::Offset(int rows, int cols) const {
  std::vector<TXLArea> areas;
  for (const TXLArea& a : FAreas) areas.push_back({a.Row1 + rows, a.Col1 + cols, a.Row2 + rows, a.Col2 + cols});
  return TXLRange(*FSheet, areas);
}

// Works from one area and keeps its top left corner, so other areas are dropped. A size of 0 turns
// the corners round and raises in the constructor.
TXLRange TXLRange::Resize(int rows, int cols) const {
  const TXLArea& a = Area();
  return TXLRange(*FSheet, TXLArea{a.Row1, a.Col1, a.Row1 + rows - 1, a.Col1 + cols - 1});
}

// A cell that is not merged answers with itself, so callers need no separate case.
TXLRange TXLRange::MergeArea() const {
  const TXLArea* m = FSheet->MergeAt(Row(), Column());
  return TXLRange(*FSheet, m ? *m : TXLArea::Cell(Row(), Column()));
}

bool TXLRange::MergeCells() const { return FSheet->MergeAt(Row(), Column()) != nullptr; }

void TXLRange::ForEachArea(auto visit) const {
  for (const TXLArea& a : FAreas) visit(a);
}

// ---------------------------------------------------------------------------
// Range: contents

TXLValue TXLRange::Value() const { return FSheet->Workbook().Evaluate(*FSheet, Row(), Column()); }

// Treats text as if it had been typed into each cell. Since the decision depends on the cell's
// format, one call may store a number in one cell and text in the next.
void TXLRange::SetValue(const TXLValue& value) const {
  TWorkbook& book = FSheet->Workbook();
  ForEachArea([&](const TXLArea& a) {
    for (int r = a.Row1; r <= a.Row2; ++r)
      for (int c = a.Col1; c <= a.Col2; ++c) {
        double number;
        // Empty values and empty texts clear the contents only; the cell keeps its format.
        if (value.IsEmpty() || (value.IsString() && value.String().empty()))
          FSheet->ClearCell(r, c, true, false);
        else if (value.IsString() && NumFmtOf(book, FSheet->StyleAt(r, c)) != "@" &&
                 ParseTypedNumber(value.String(), book.Application().Locale, number))
          FSheet->SetValue(r, c, number);
        else
          FSheet->SetValue(r, c, value);
      }
  });
}

// Constants are written by English rules whatever the user's locale, which is also how SetFormula
// first tries to read them.
std::string TXLRange::Formula() const {
  std::string f = FSheet->Formula(Row(), Column());
  if (!f.empty()) return "=" + f;
  TXLValue v = FSheet->Value(Row(), Column());
  if (v.IsNumber()) return FormatGeneral(v.Number(), TXLLocale::English());
  if (v.IsBoolean()) return v.Boolean() ? "TRUE" : "FALSE";
  return ValueText(v, TXLLocale::English());
}

void TXLRange::SetFormula(std::string_view formula) const {
  // Without a leading "=", or with nothing after it, the text is an ordinary value. It is tried as
  // an English number first, then handed to SetValue, which applies the workbook's locale.
  if (!formula.starts_with("=") || formula.size() == 1) {
    double number;
    if (ParseTypedNumber(std::string(formula), TXLLocale::English(), number)) return SetValue(number);
    return SetValue(std::string(formula));
  }
  // The formula is meant for the cell at Row() and Column(), and other cells get it moved by their
  // distance from there: "=A1" set on B1:B3 is passed on with an offset of two rows for B3. Areas
  // after the first measure from the same cell.
  std::string_view body = formula.substr(1);
  ForEachArea([&](const TXLArea& a) {
    for (int r = a.Row1; r <= a.Row2; ++r)
      for (int c = a.Col1; c <= a.Col2; ++c)
        FSheet->SetFormula(r, c, OffsetFormula(body, r - Row(), c - Column()));
  });
}

std::string TXLRange::FormulaR1C1() const {
  std::string f = FSheet->Formula(Row(), Column());
  return f.empty() ? Formula() : "=" + FormulaToR1C1(f, Row(), Column());
}

// Relative references are worked out for each target cell from the same R1C1 text, so no offset is
// applied as in SetFormula.
void TXLRange::SetFormulaR1C1(std::string_view formula) const {
  if (!formula.starts_with("=")) return SetFormula(formula);
  ForEachArea([&](const TXLArea& a) {
    for (int r = a.Row1; r <= a.Row2; ++r)
      for (int c = a.Col1; c <= a.Col2; ++c) FSheet->SetFormula(r, c, FormulaFromR1C1(formula.substr(1), r, c));
  });
}

// Shows the evaluated value, so a formula cell gives its result in the cell's format; AutoFit
// measures this text.
std::string TXLRange::Text() const {
  TWorkbook& book = FSheet->Workbook();
  return FormatValue(Value(), NumFmtOf(book, FSheet->StyleAt(Row(), Column())), book.Application().Locale);
}

void TXLRange::Clear() const {
  ForEachArea([&](const TXLArea& a) {
    FSheet->ClearArea(a, true, true);
    FSheet->UnMerge(a);
    // Whole rows and columns also carry a format of their own, which must go too. Stopping at the
    // last row or column in use avoids making records for empty ones.
    if (a.WholeRows())
      for (int r = a.Row1; r <= std::min(a.Row2, FSheet->LastRow()); ++r) FSheet->Row(r).CustomStyle = false;
    if (a.WholeCols())
      for (int c = a.Col1; c <= std::min<int>(a.Col2, int(FSheet->Columns().size())); ++c) FSheet->Column(c).Style = 0;
  });
}

void TXLRange::ClearContents() const {
  ForEachArea([&](const TXLArea& a) { FSheet->ClearArea(a, true, false); });
}

// ---------------------------------------------------------------------------
// Range: formats

const TXLXf& TXLRange::FirstXf() const {
  return FSheet->Workbook().Styles().Xf(FSheet->StyleAt(Row(), Column()));
}

std::string TXLRange::NumberFormat() const {
  TWorkbook& book = FSheet->Workbook();
  std::string code = book.Styles().NumFmtCode(FirstXf().NumFmt);
  // "General" is a word in the user's language and not a format to translate, so it is swapped by
  // name; NumberFormatCode does the reverse.
  if (code == "General") return book.Application().Locale.GeneralName;
  return FormatCodeToLocal(code, book.Application().Locale);
}

namespace {

// The code of a local number format. Reports set the same few formats on
// cell after cell, so the codes worked out last are kept, each with the
// parts of the locale the translation reads.
std::string NumberFormatCode(std::string_view localFormat, const TXLLocale& locale) {
  if (localFormat.empty() || localFormat == locale.GeneralName) return "General";
  struct TKnown {
    std::string Local, Decimal, Thousand;
    std::array<std::string, 6> DateLetters;
    std::string Code;
  };
  // A plain static under a lock, not thread_local: the plug-ins load this
  // code with dlopen, and LeakSanitizer fails on their threads' dynamic TLS.
  static std::mutex lock;
  static std::vector<TKnown> known;
  // Held during the translation as well, so FormatCodeFromLocal must not lead back into this
  // function: the mutex is not recursive.
  std::lock_guard<std::mutex> guard(lock);
  // All the kept locale parts must match, since the same local text can mean another code under
  // other separators or date letters.
  for (const TKnown& k : known)
    if (k.Local == localFormat && k.Decimal == locale.DecimalSeparator && k.Thousand == locale.ThousandSeparator &&
        k.DateLetters == locale.DateLetters)
      return k.Code;
  std::string code = FormatCodeFromLocal(localFormat, locale);
  // At most 16 entries are kept. The one added first goes out, however often it was used, because
  // a hit does not move an entry.
  if (known.size() >= 16) known.erase(known.begin());
  known.push_back({std::string(localFormat), locale.DecimalSeparator, locale.ThousandSeparator, locale.DateLetters, code});
  return code;
}

}  // namespace

void TXLRange::SetNumberFormat(std::string_view localFormat) const {
  TWorkbook& book = FSheet->Workbook();
  // The format's id is worked out once, before the walk, so the cells only have a number to store.
  uint32_t id = book.Styles().NumFmtId(NumberFormatCode(localFormat, book.Application().Locale));
  ChangeStyle([&](TXLXf& xf, unsigned) {
    xf.NumFmt = id;
    xf.ApplyNumberFormat = TXLFlag::On;
  });
}

int TXLRange::HorizontalAlignment() const { return AlignConstant(Horizontal, FirstXf().Alignment.Horizontal); }
void TXLRange::SetHorizontalAlignment(int alignment) const {
  const char* name = AlignName(Horizontal, alignment);
  ChangeStyle([&](TXLXf& xf, unsigned) {
    xf.HasAlignment = true, xf.ApplyAlignment = TXLFlag::On;
    xf.Alignment.Horizontal = name;
  });
}

int TXLRange::VerticalAlignment() const { return AlignConstant(Vertical, FirstXf().Alignment.Vertical); }
void TXLRange::SetVerticalAlignment(int alignment) const {
  const char* name = AlignName(Vertical, alignment);
  ChangeStyle([&](TXLXf& xf, unsigned) {
    xf.HasAlignment = true, xf.ApplyAlignment = TXLFlag::On;
    xf.Alignment.Vertical = name;
  });
}

bool TXLRange::WrapText() const { return FirstXf().Alignment.WrapText == TXLFlag::On; }
void TXLRange::SetWrapText(bool wrap) const {
  ChangeStyle([&](TXLXf& xf, unsigned) {
    xf.HasAlignment = true, xf.ApplyAlignment = TXLFlag::On;
    // Switching off takes the setting away instead of storing an explicit "off".
    xf.Alignment.WrapText = wrap ? TXLFlag::On : TXLFlag::Absent;
  });
}

int TXLRange::IndentLevel() const { return FirstXf().Alignment.Indent; }
void TXLRange::SetIndentLevel(int level) const {
  if (level < 0 || level > 250) throw EEXLError("Indent level " + std::to_string(level) + " is out of 0..250");
  ChangeStyle([&](TXLXf& xf, unsigned) {
    xf.HasAlignment = true, xf.ApplyAlignment = TXLFlag::On;
    xf.Alignment.Indent = level;
    // An indent needs a side to start from, so general alignment becomes left. Going back to level
    // 0 does not undo that.
    if (level && xf.Alignment.Horizontal.empty()) xf.Alignment.Horizontal = "left";
  });
}

// ---------------------------------------------------------------------------
// Borders, fill, font

TXLRangeBorder::TXLRangeBorder(const TXLRange& range, int index) : FRange(range), FIndex(index) {
  // Index 0 stands for all four sides of each cell; other indexes must lie in the run from
  // xlDiagonalDown to xlInsideHorizontal.
  if (index != 0 && (index < xlDiagonalDown || index > xlInsideHorizontal))
    throw EEXLError("Unknown border index " + std::to_string(index));
}

namespace {
const TXLBorderEdge& FirstEdge(const TXLRange& range, int index) {
  TWorkbook& book = range.Worksheet().Workbook();
  return EdgeOf(book.Styles().Border(range.FirstXf().Border), index);
}

template <class Edit>
void ChangeBorders(const TXLRange& range, int index, Edit edit) {
  TXLStyles& styles = range.Worksheet().Workbook().Styles();
  range.ChangeStyle([&](TXLXf& xf, unsigned position) {
    // Many formats may refer to the same border record. Editing a copy and registering it leaves
    // the cells outside the range as they were.
    TXLBorder border = styles.Border(xf.Border);
    ForEdges(index, position, border, edit);
    xf.Border = styles.AddBorder(border);
    xf.ApplyBorder = TXLFlag::On;
  });
}
}  // namespace

// The getters report one cell's edge and do not tell when the rest of the range differs.
int TXLRangeBorder::LineStyle() const { return KindOf(FirstEdge(FRange, FIndex).Style).LineStyle; }
int TXLRangeBorder::Weight() const { return KindOf(FirstEdge(FRange, FIndex).Style).Weight; }
int TXLRangeBorder::ColorIndex() const { return IndexFromColor(FirstEdge(FRange, FIndex).Color); }
int TXLRangeBorder::Color() const { return FirstEdge(FRange, FIndex).Color.AsBgr(); }

void TXLRangeBorder::SetLineStyle(int style) const {
  StyleOf(style, xlThin);  // an unknown constant fails before any cell changes
  ChangeBorders(FRange, FIndex, [&](TXLBorderEdge& e) {
    // The edge keeps the weight it had, and a new line starts thin. A "mediumDashed" edge set to
    // xlContinuous becomes "medium"; a "double" one counts as thick and becomes "thick".
    e.Style = StyleOf(style, e.Style.empty() ? xlThin : KindOf(e.Style).Weight);
    // A removed line loses its colour too, so a line drawn later does not take up the old one.
    if (e.Style.empty()) e.Color = {};
  });
}

void TXLRangeBorder::SetWeight(int weight) const {
  if (weight != xlHairline && weight != xlThin && weight != xlMedium && weight != xlThick)
    throw EEXLError("Unknown border weight " + std::to_string(weight));
  ChangeBorders(FRange, FIndex, [&](TXLBorderEdge& e) {
    // Where there is no line yet, a weight draws a continuous one. A dashed edge made thick ends
    // up as "mediumDashed", the heaviest dash there is.
    e.Style = StyleOf(e.Style.empty() ? xlContinuous : KindOf(e.Style).LineStyle, weight);
  });
}

void TXLRangeBorder::SetColorIndex(int index) const {
  TXLColor color = ColorFromIndex(index);
  ChangeBorders(FRange, FIndex, [&](TXLBorderEdge& e) {
    // A colour alone would not show, so an edge without a line gets a thin one.
    if (e.Style.empty()) e.Style = "thin";
    e.Color = color;
  });
}

void TXLRangeBorder::SetColor(int bgr) const {
  ChangeBorders(FRange, FIndex, [&](TXLBorderEdge& e) {
    if (e.Style.empty()) e.Style = "thin";
    e.Color = ColorFromBgr(bgr);
  });
}

namespace {
constexpr TAlignName Patterns[] = {{xlPatternNone, "none"}, {xlSolid, "solid"}, {xlGray25, "lightGray"},
                                   {xlGray50, "mediumGray"}, {xlGray75, "darkGray"}};

const TXLFill& FirstFill(const TXLRange& range) {
  return range.Worksheet().Workbook().Styles().Fill(range.FirstXf().Fill);
}

template <class Edit>
void ChangeFill(const TXLRange& range, Edit edit) {
  TXLStyles& styles = range.Worksheet().Workbook().Styles();
  range.ChangeStyle([&](TXLXf& xf, unsigned) {
    TXLFill fill = styles.Fill(xf.Fill);
    // A fill is either a gradient or a pattern. The gradient is dropped before the edit, so the
    // pattern and colours set here take effect.
    fill.Gradient.clear();
    edit(fill);
    xf.Fill = styles.AddFill(fill);
    xf.ApplyFill = TXLFlag::On;
  });
}

const TXLFont& FirstFont(const TXLRange& range) {
  return range.Worksheet().Workbook().Styles().Font(range.FirstXf().Font);
}

template <class Edit>
void ChangeFont(const TXLRange& range, Edit edit) {
  TXLStyles& styles = range.Worksheet().Workbook().Styles();
  range.ChangeStyle([&](TXLXf& xf, unsigned) {
    // As with borders, the font record may be shared, so a copy is edited and registered.
    TXLFont font = styles.Font(xf.Font);
    edit(font);
    xf.Font = styles.AddFont(font);
    xf.ApplyFont = TXLFlag::On;
  });
}
}  // namespace

int TXLRangeInterior::Color() const {
  const TXLFill& f = FirstFill(FRange);
  // An unfilled cell reads as white, so Color cannot tell it from a white fill; ColorIndex answers
  // xlNone for it.
  return f.Pattern == "none" || f.Pattern.empty() ? 0xFFFFFF : f.Fg.AsBgr();
}
void TXLRangeInterior::SetColor(int bgr) const {
  ChangeFill(FRange, [&](TXLFill& f) {
    // Forces a solid fill even over a hatch, while SetColorIndex keeps a pattern that is already
    // there.
    f.Pattern = "solid";
    f.Fg = ColorFromBgr(bgr);
    f.Bg = TXLColor::FromIndex(64);
  });
}
int TXLRangeInterior::ColorIndex() const {
  const TXLFill& f = FirstFill(FRange);
  return f.Pattern == "none" || f.Pattern.empty() ? xlNone : IndexFromColor(f.Fg);
}
void TXLRangeInterior::SetColorIndex(int index) const {
  TXLColor color = ColorFromIndex(index);
  ChangeFill(FRange, [&](TXLFill& f) {
    // Having no colour means having no fill: pattern and both colours are reset together.
    if (color.Kind == TXLColor::None) {
      f = TXLFill{};
      return;
    }
    if (f.Pattern == "none" || f.Pattern.empty()) f.Pattern = "solid";
    f.Fg = color;
    f.Bg = TXLColor::FromIndex(64);
  });
}
int TXLRangeInterior::Pattern() const { return AlignConstant(Patterns, FirstFill(FRange).Pattern); }
void TXLRangeInterior::SetPattern(int pattern) const {
  const char* name = AlignName(Patterns, pattern);
  ChangeFill(FRange, [&](TXLFill& f) { f.Pattern = name; });
}

std::string TXLRangeFont::Name() const { return FirstFont(FRange).Name; }
void TXLRangeFont::SetName(const std::string& name) const {
  // The scheme ties a font to the workbook's theme; left in place, it could replace the name
  // chosen here.
  ChangeFont(FRange, [&](TXLFont& f) { f.Name = name, f.Scheme.clear(); });
}
double TXLRangeFont::Size() const { return FirstFont(FRange).Size; }
void TXLRangeFont::SetSize(double size) const {
  if (size < 1 || size > 409) throw EEXLError("Font size " + std::to_string(size) + " is out of 1..409");
  ChangeFont(FRange, [&](TXLFont& f) { f.Size = size; });
}
bool TXLRangeFont::Bold() const { return FirstFont(FRange).Bold; }
void TXLRangeFont::SetBold(bool bold) const { ChangeFont(FRange, [&](TXLFont& f) { f.Bold = bold; }); }
bool TXLRangeFont::Italic() const { return FirstFont(FRange).Italic; }
void TXLRangeFont::SetItalic(bool italic) const { ChangeFont(FRange, [&](TXLFont& f) { f.Italic = italic; }); }
int TXLRangeFont::Color() const { return FirstFont(FRange).Color.AsBgr(); }
void TXLRangeFont::SetColor(int bgr) const {
  ChangeFont(FRange, [&](TXLFont& f) { f.Color = ColorFromBgr(bgr); });
}
int TXLRangeFont::ColorIndex() const { return IndexFromColor(FirstFont(FRange).Color); }
void TXLRangeFont::SetColorIndex(int index) const {
  TXLColor color = ColorFromIndex(index);
  ChangeFont(FRange, [&](TXLFont& f) { f.Color = color; });
}

// ---------------------------------------------------------------------------
// Range: rows and columns

double TXLRange::ColumnWidth() const {
  const TXLColumn* c = FSheet->FindColumn(Column());
  if (c && c->Hidden) return 0;
  // A stored width of 0 means the column has none of its own, so the sheet's default applies.
  return WidthToChars(c && c->Width ? c->Width : FSheet->DefaultColumnWidth());
}

void TXLRange::SetColumnWidth(double width) const {
  if (width < 0 || width > 255) throw EEXLError("Column width " + std::to_string(width) + " is out of 0..255");
  ForEachArea([&](const TXLArea& a) {
    for (int c = a.Col1; c <= a.Col2; ++c) {
      TXLColumn& col = FSheet->Column(c);
      // Width 0 hides the column but leaves its stored width alone, so showing it again brings the
      // old width back. A positive width also shows a hidden column.
      col.Hidden = width == 0;
      if (width > 0) col.Width = CharsToWidth(width);
      col.BestFit = false;
    }
  });
}

double TXLRange::RowHeight() const {
  const TXLRow* r = FSheet->FindRow(Row());
  if (r && r->Hidden) return 0;
  return r && r->Height ? r->Height : FSheet->DefaultRowHeight();
}

void TXLRange::SetRowHeight(double height) const {
  if (height < 0 || height > 409) throw EEXLError("Row height " + std::to_string(height) + " is out of 0..409");
  ForEachArea([&](const TXLArea& a) {
    for (int r = a.Row1; r <= a.Row2; ++r) {
      TXLRow& row = FSheet->Row(r);
      // The same rule as for columns: height 0 hides and keeps the stored height, a positive one
      // shows the row.
      row.Hidden = height == 0;
      if (height > 0) row.Height = height;
    }
  });
}

bool TXLRange::Hidden() const {
  // Whole columns answer for their first column; other ranges, single cells included, answer for
  // their row.
  if (Area().WholeCols()) {
    const TXLColumn* c = FSheet->FindColumn(Column());
    return c && c->Hidden;
  }
  const TXLRow* r = FSheet->FindRow(Row());
  return r && r->Hidden;
}

void TXLRange::SetHidden(bool hidden) const {
  RequireWhole("Hidden");
  ForEachArea([&](const TXLArea& a) {
    // An area that covers the whole sheet is both whole rows and whole columns, and it is treated
    // as rows.
    if (a.WholeRows())
      for (int r = a.Row1; r <= a.Row2; ++r) FSheet->Row(r).Hidden = hidden;
    else
      for (int c = a.Col1; c <= a.Col2; ++c) FSheet->Column(c).Hidden = hidden;
  });
}

// Checks all areas before the caller changes anything, so a single partial area stops the whole
// operation.
void TXLRange::RequireWhole(const char* operation) const {
  for (const TXLArea& a : FAreas)
    if (!a.WholeRows() && !a.WholeCols())
      throw EEXLError(std::string(operation) + " needs whole rows or columns, not " + Address() +
                      " of sheet \"" + FSheet->Name() + "\"");
}

void TXLRange::AutoFit() const {
  TWorkbook& book = FSheet->Workbook();
  const TXLStyles& styles = book.Styles();
  auto fontOf = [&](uint32_t style) -> const TXLFont& { return styles.Font(styles.Xf(style).Font); };
  ForEachArea([&](const TXLArea& a) {
    // A plain cell range fits its columns too, measured over the full height of the sheet and not
    // just its own rows. For the whole sheet both passes run, columns first, because the row pass
    // wraps texts at the new widths.
    if (a.WholeCols() || !a.WholeRows()) {  // columns: the widest single-line text
      std::unordered_map<int, double> widest;
      FSheet->ForEachCell({1, a.Col1, XLMaxRows, a.Col2}, [&](int row, const TXLCell& c) {
        // A merged text spreads over several columns, so it must not widen one of them.
        if (c.Kind == TXLValueKind::Empty || FSheet->MergeAt(row, c.Col)) return;
        std::string text = FSheet->Cells(row, c.Col).Text();
        for (double w : LineWidths(text, FontScale(fontOf(c.Style))))
          widest[c.Col] = std::max(widest[c.Col], w);
      });
      // "12345" in an 11 point font of factor 1 asks for 5 + 0.75 = 5.75 characters. Columns
      // without a measured cell are not in the map and keep their width.
      for (auto [col, width] : widest) FSheet->Column(col).Width = CharsToWidth(std::min(width + 0.75, 255.0));
    }
    if (a.WholeRows()) {  // rows: the tallest cell, wrapped texts wrapped at their column
      for (int r = a.Row1; r <= std::min(a.Row2, FSheet->LastRow()); ++r) {
        double height = 0;
        FSheet->ForEachCell({r, 1, r, XLMaxCols}, [&](int row, const TXLCell& c) {
          if (FSheet->MergeAt(row, c.Col)) return;
          const TXLFont& font = fontOf(c.Style);
          // A cell without wrapping is one line high even when its text has line feeds. Empty
          // formatted cells still count with their font's height.
          size_t lines = 1;
          if (c.Kind != TXLValueKind::Empty && styles.Xf(c.Style).Alignment.WrapText == TXLFlag::On) {
            double wrapAt = FSheet->Cells(row, c.Col).ColumnWidth();
            // A hidden column reports width 0, which would switch wrapping off in LineWidths, so
            // at least 1 is passed.
            lines = LineWidths(FSheet->Cells(row, c.Col).Text(), FontScale(font), std::max(wrapAt, 1.0)).size();
          }
          height = std::max(height, double(lines) * LineHeight(font));
        });
        // A row as high as one line of the default font gets 0, meaning the sheet's default
        // height, as does a row without cells. Comparing doubles exactly works because both sides
        // come from the same LineHeight calculation.
        FSheet->Row(r).Height = height == LineHeight(fontOf(0)) ? 0 : std::min(height, 409.0);
      }
    }
  });
}

// ---------------------------------------------------------------------------
// Range: structure

namespace {

// Inserts blank rows (columns) at the spans; they take the format of the
// row above (column left of) them, as the spreadsheet formats inserted cells.
void InsertBlank(TWorksheet& sheet, const std::vector<TXLAxisEdit::TSpan>& spans, bool rows) {
  // The spans are given in row or column numbers from before the insertion, and the edit makes
  // them all at once, so no span has to allow for the others.
  TXLAxisEdit edit = TXLAxisEdit::Insert(spans, rows ? XLMaxRows : XLMaxCols);
  sheet.ApplyEdit(edit, rows);
  for (const TXLAxisEdit::TSpan& s : spans) {
    // MapPoint tells where the old line at s.At went. Two rows inserted at 5 move row 5 to 7, and
    // 7 - 2 - 1 = 4 is the row above the new rows 5 and 6. An insertion at 1 has nothing before it
    // and stays unformatted.
    int from = *edit.MapPoint(s.At) - s.Count - 1;
    if (from < 1) continue;
    if (rows) {
      const TXLRow* above = sheet.FindRow(from);
      if (!above) continue;
      // Copied because the loop adds rows and styles to the sheet while this row is being read.
      // Height and styles are passed on, but not contents or the hidden state.
      TXLRow pattern = *above;
      for (int to = from + 1; to <= from + s.Count; ++to) {
        TXLRow& row = sheet.Row(to);
        row.Height = pattern.Height, row.Style = pattern.Style, row.CustomStyle = pattern.CustomStyle;
        for (const TXLCell& c : pattern.Cells)
          if (c.Style) sheet.SetStyle(to, c.Col, c.Style);
      }
    } else {
      const TXLColumn* left = sheet.FindColumn(from);
      TXLColumn pattern = left ? *left : TXLColumn{};
      // Collected before use, since setting styles inside the walk would change the cells being
      // walked.
      std::vector<std::pair<int, uint32_t>> styles;
      sheet.ForEachCell({1, from, XLMaxRows, from}, [&](int row, const TXLCell& c) {
        if (c.Style) styles.emplace_back(row, c.Style);
      });
      for (int to = from + 1; to <= from + s.Count; ++to) {
        // Unlike a row, a column passes on its whole record, so the new columns also share its
        // width and hidden state.
        if (left) sheet.Column(to) = pattern;
        for (auto [row, style] : styles) sheet.SetStyle(row, to, style);
      }
    }
  }
}

std::vector<TXLAxisEdit::TSpan> Spans(const std::vector<TXLArea>& areas, bool rows) {
  std::vector<TXLAxisEdit::TSpan> spans;
  for (const TXLArea& a : areas)
    spans.push_back(rows ? TXLAxisEdit::TSpan{a.Row1, a.Rows()} : TXLAxisEdit::TSpan{a.Col1, a.Cols()});
  return spans;
}

}  // namespace

void TXLRange::Insert(int) const {
  RequireWhole("Insert");
  TXLApplication& app = FSheet->Workbook().Application();
  bool rows = Area().WholeRows();
  if (!app.CutCopyMode()) return InsertBlank(*FSheet, Spans(FAreas, rows), rows);
  // With a marked range: as many rows (columns) as it has, and a copy of it there.
  TWorksheet& clipSheet = *app.ClipSheet();
  TXLArea clip = app.ClipArea();
  // The number of lines comes from the marked range, not from the size of this range, and only the
  // position of this range counts.
  int at = rows ? Row() : Column(), count = rows ? clip.Rows() : clip.Cols();
  InsertBlank(*FSheet, {{at, count}}, rows);
  if (&clipSheet == FSheet) {  // the marked range moved when it lay at or past the insert
    int& first = rows ? clip.Row1 : clip.Col1;
    int& last = rows ? clip.Row2 : clip.Col2;
    // Rows marked at 10..11 lie at 12..13 after two rows are inserted at 5. A range of whole
    // columns spans all rows and does not move when rows are inserted; the same holds the other
    // way round.
    if (first >= at && (rows ? !clip.WholeCols() : !clip.WholeRows())) first += count, last += count;
    // The mark is set again at the new place, so a further Insert copies the same cells.
    app.MarkForCopy(clipSheet, clip);
  }
  // Whole rows are pasted from column 1 and whole columns from row 1; a smaller marked range keeps
  // its own position across the insertion.
  TXLRange(clipSheet, clip).Copy(rows ? FSheet->Cells(at, clip.WholeRows() ? 1 : clip.Col1)
                                      : FSheet->Cells(clip.WholeCols() ? 1 : clip.Row1, at));
}

int TXLRowInserts::Add(int At, int Count) {
  if (FEdit) throw EEXLError("Rows are added after the insertion was made");
  if (At < 1 || At > XLMaxRows || Count < 0) throw EEXLError("No rows can be inserted at row " + std::to_string(At));
  const int first = Lines();
  int& added = FCounts[At];
  for (int i = 0; i < Count; ++i) FLines.push_back({At, added++});
  return first;
}

void TXLRowInserts::Apply(TWorksheet& Sheet) {
  if (FEdit) throw EEXLError("The rows were inserted already");
  std::vector<TXLAxisEdit::TSpan> spans;
  spans.reserve(FCounts.size());
  // Insertion points below the used rows count as well, so these rows too must still fit on the
  // sheet.
  int last = Sheet.LastRow();
  for (auto [at, count] : FCounts) {
    spans.push_back({at, count});
    last = std::max(last, at);
  }
  TXLAxisEdit edit = TXLAxisEdit::Insert(spans, XLMaxRows);
  // Tested before the sheet changes, in 64 bits so that the sum cannot overflow. Because the
  // insertion points stay on the sheet, Row can use MapPoint without a check.
  if (int64_t(last) + edit.Delta() > XLMaxRows)
    throw EEXLError("Inserting " + std::to_string(Lines()) + " rows pushes rows off the sheet");
  if (!spans.empty()) InsertBlank(Sheet, spans, true);
  // Kept only once the insertion has succeeded. From here Add and Apply refuse, and Row and Moved
  // can answer.
  FEdit = std::move(edit);
}

int TXLRowInserts::Row(int Line) const {
  if (!FEdit || Line < 0 || Line >= Lines()) throw EEXLError("No inserted line " + std::to_string(Line));
  const TLine& line = FLines[size_t(Line)];
  // Steps back from the moved row to the first new one, then on by rank. With 3 rows added at 5
  // and 1 at 9, old row 5 is now 8, so rank 2 is at 8 - 3 + 2 = 7; old row 9 is now 13 and its new
  // row 12.
  return *FEdit->MapPoint(line.At) - FCounts.at(line.At) + line.Rank;
}

// Turns a row number from before the insertion into the present one. A row at an insertion point
// has moved below the new rows.
int TXLRowInserts::Moved(int Row) const {
  if (!FEdit) throw EEXLError("The rows are not inserted yet");
  std::optional<int> to = FEdit->MapPoint(Row);
  if (!to) throw EEXLError("Row " + std::to_string(Row) + " is pushed off the sheet");
  return *to;
}

void TXLRange::Delete(int) const {
  RequireWhole("Delete");
  bool rows = Area().WholeRows();
  std::vector<TXLAxisEdit::TSpan> spans = Spans(FAreas, rows);
  TXLApplication& app = FSheet->Workbook().Application();
  if (app.ClipSheet() == FSheet) app.SetCutCopyMode(false);  // the marked range is gone or moved
  // All areas go in one edit, so their numbers refer to the sheet as it was; deleting them one by
  // one would shift the later ones.
  FSheet->ApplyEdit(TXLAxisEdit::Delete(spans, rows ? XLMaxRows : XLMaxCols), rows);
}

// Marks the place and copies no cells yet: Insert reads them, so changes made in between are
// included.
void TXLRange::Copy() const { FSheet->Workbook().Application().MarkForCopy(*FSheet, Area()); }

void TXLRange::Copy(const TXLRange& destination) const {
  const TXLArea src = Area();
  TWorksheet& to = destination.Worksheet();
  TWorkbook& toBook = to.Workbook();
  const TWorkbook& fromBook = FSheet->Workbook();
  // Whole columns keep their rows and whole rows their columns, whatever cell the destination
  // names. B2:C3 copied to E5 moves by 3 and 3, giving E5:F6.
  int dr = src.WholeCols() ? 0 : destination.Row() - src.Row1;
  int dc = src.WholeRows() ? 0 : destination.Column() - src.Col1;
  TXLArea target{src.Row1 + dr, src.Col1 + dc, src.Row2 + dr, src.Col2 + dc};
  if (target.Row2 > XLMaxRows || target.Col2 > XLMaxCols)
    throw EEXLError("Copy of " + AreaAddress(src) + " does not fit at " + destination.Address());

  TXLStyleImport styles(fromBook.Styles(), toBook.Styles());  // a copy into another workbook brings its styles

  struct TCopied {
    int Row, Col;
    TXLValue Value;
    std::string Formula;
    uint32_t Style;
  };
  // The source is read completely before the target is cleared, because the two may overlap:
  // copying A1:A3 to A2 would otherwise wipe A2 and A3 before they were read.
  std::vector<TCopied> cells;
  FSheet->ForEachCell(src, [&](int row, const TXLCell& c) {
    cells.push_back({row, c.Col, FSheet->CellValue(c), c.Formula ? FSheet->FormulaOf(c) : std::string(), c.Style});
  });
  std::vector<std::pair<int, TXLRow>> rowsCopied;
  if (src.WholeRows())
    for (int r = src.Row1; r <= std::min(src.Row2, FSheet->LastRow()); ++r) {
      TXLRow props = *FSheet->FindRow(r);
      // The cells travel in their own list, so only the row's settings are kept here.
      props.Cells.clear();
      rowsCopied.emplace_back(r, std::move(props));
    }
  std::vector<std::pair<int, TXLColumn>> colsCopied;
  if (src.WholeCols())
    for (int c = src.Col1; c <= std::min<int>(src.Col2, int(FSheet->Columns().size())); ++c)
      colsCopied.emplace_back(c, *FSheet->FindColumn(c));
  std::vector<TXLArea> merges;
  for (const TXLArea& m : FSheet->MergesWithin(src)) merges.push_back({m.Row1 + dr, m.Col1 + dc, m.Row2 + dr, m.Col2 + dc});

  // Clearing first matters for gaps: a source cell that does not exist is not in the list, and its
  // target must end up empty.
  to.ClearArea(target, true, true);
  to.UnMerge(target);
  for (auto& [r, props] : rowsCopied) {
    TXLRow& row = to.Row(r + dr);
    row.Height = props.Height, row.Hidden = props.Hidden, row.OutlineLevel = props.OutlineLevel;
    // Style numbers belong to the source workbook and must pass through the import; a row without
    // a custom style gets 0.
    row.CustomStyle = props.CustomStyle, row.Style = props.CustomStyle ? styles.Xf(props.Style) : 0;
  }
  for (auto& [c, props] : colsCopied) {
    to.Column(c + dc) = props;
    if (props.Style) to.Column(c + dc).Style = styles.Xf(props.Style);
  }
  for (const TCopied& c : cells) {
    int r = c.Row + dr, col = c.Col + dc;
    if (c.Formula.empty()) {
      to.SetValue(r, col, c.Value);
    } else {
      // References move with the copy, and the value known at the source is stored with the
      // formula as its cached result.
      to.SetFormula(r, col, OffsetFormula(c.Formula, dr, dc));
      to.SetCachedValue(to.Cell(r, col), c.Value);
    }
    to.Cell(r, col).Style = styles.Xf(c.Style);
  }
  for (const TXLArea& m : merges) to.Merge(m);
}

void TXLRange::Merge(bool across) const {
  ForEachArea([&](const TXLArea& a) {
    std::vector<TXLArea> parts;
    // Merging across joins the cells of each row on its own, so each row keeps its first value.
    if (across)
      for (int r = a.Row1; r <= a.Row2; ++r) parts.push_back({r, a.Col1, r, a.Col2});
    else
      parts.push_back(a);
    for (const TXLArea& p : parts) {
      // Only the top left value stays, as the spreadsheet keeps it.
      std::vector<std::pair<int, int>> dropped;
      FSheet->ForEachCell(p, [&](int row, const TXLCell& c) {
        // Listed first and cleared afterwards, so that the walk does not run over cells being
        // changed. The dropped cells lose their contents but keep their formats.
        if (row != p.Row1 || c.Col != p.Col1) dropped.emplace_back(row, c.Col);
      });
      for (auto [row, col] : dropped) FSheet->ClearCell(row, col, true, false);
      FSheet->Merge(p);
    }
  });
}

void TXLRange::UnMerge() const {
  ForEachArea([&](const TXLArea& a) { FSheet->UnMerge(a); });
}

void TXLRange::Select() const {
  TXLApplication& app = FSheet->Workbook().Application();
  app.SelectedSheet = FSheet;
  app.Selection = FAreas;
}

// ---------------------------------------------------------------------------
// Page setup

namespace {

// "&Lleft&Ccentre&Rright" split into its three sections.
std::array<std::string, 3> SplitHeader(std::string_view text) {
  std::array<std::string, 3> parts;
  int current = 1;  // text before any section code is centred
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      char code = text[i + 1];
      // "&LPage &P&RDate" splits into "Page &P", an empty centre and "Date". A section code that
      // comes again continues its section.
      int section = code == 'L' ? 0 : code == 'C' ? 1 : code == 'R' ? 2 : -1;
      if (section >= 0) {
        current = section;
        ++i;
        continue;
      }
      // Other codes are copied as a pair, so in "&&L" the "&&" is taken whole and the L stays text
      // instead of opening the left section.
      parts[current] += text.substr(i, 2);
      ++i;
      continue;
    }
    parts[current] += text[i];
  }
  return parts;
}

std::string JoinHeader(const std::array<std::string, 3>& parts) {
  std::string text;
  const char* codes[] = {"&L", "&C", "&R"};
  // Empty sections leave no code behind, and centred text always gets its "&C", even if it came
  // without one.
  for (int i = 0; i < 3; ++i)
    if (!parts[i].empty()) text += codes[i] + parts[i];
  return text;
}

int SectionIndex(char section) { return section == 'L' ? 0 : section == 'C' ? 1 : 2; }

}  // namespace

std::string TXLPageSetup::Section(const char* part, char section) const {
  // When the sheet has no such node, pugixml answers with an empty text, and so does this.
  return SplitHeader(FSheet.Part("headerFooter").child(part).text().get())[SectionIndex(section)];
}

void TXLPageSetup::SetSection(const char* part, char section, const std::string& text) const {
  pugi::xml_node hf = FSheet.EnsurePart("headerFooter");
  pugi::xml_node n = hf.child(part);
  // The file format fixes the order of these nodes: the odd header comes first and the footer
  // after it, so a new node cannot simply be appended.
  if (!n) n = std::string_view(part) == "oddHeader" ? hf.prepend_child(part)
              : hf.child("oddHeader") ? hf.insert_child_after(part, hf.child("oddHeader"))
                                      : hf.prepend_child(part);
  // The sections are split and joined again so that setting one keeps the other two.
  std::array<std::string, 3> parts = SplitHeader(n.text().get());
  parts[SectionIndex(section)] = text;
  n.text().set(JoinHeader(parts).c_str());
}

int TXLPageSetup::Orientation() const {
  // A missing or unknown orientation reads as portrait.
  return std::string_view(FSheet.Part("pageSetup").attribute("orientation").as_string()) == "landscape"
             ? xlLandscape : xlPortrait;
}

void TXLPageSetup::SetOrientation(int orientation) const {
  if (orientation != xlPortrait && orientation != xlLandscape)
    throw EEXLError("Unknown page orientation " + std::to_string(orientation));
  pugi::xml_node setup = FSheet.EnsurePart("pageSetup");
  pugi::xml_attribute a = setup.attribute("orientation");
  if (!a) a = setup.append_attribute("orientation");
  a = orientation == xlLandscape ? "landscape" : "portrait";
}

int TXLPageSetup::Zoom() const { return FSheet.Part("pageSetup").attribute("scale").as_int(100); }

void TXLPageSetup::SetZoom(int percent) const {
  if (percent < 10 || percent > 400) throw EEXLError("Zoom " + std::to_string(percent) + " is out of 10..400");
  pugi::xml_node setup = FSheet.EnsurePart("pageSetup");
  pugi::xml_attribute a = setup.attribute("scale");
  if (!a) a = setup.append_attribute("scale");
  a = percent;
  // A sheet set to fit pages ignores its scale, so that mode is ended for the zoom to count.
  FSheet.EnsurePart("sheetPr").remove_child("pageSetUpPr");
}

void TXLPageSetup::SetFitToPages(int wide, int tall) const {
  pugi::xml_node setup = FSheet.EnsurePart("pageSetup");
  for (auto [name, value] : {std::pair{"fitToWidth", wide}, std::pair{"fitToHeight", tall}}) {
    pugi::xml_attribute a = setup.attribute(name);
    if (!a) a = setup.append_attribute(name);
    a = value;
  }
  pugi::xml_node pr = FSheet.EnsurePart("sheetPr");
  pugi::xml_node fit = pr.child("pageSetUpPr");
  if (!fit) fit = pr.append_child("pageSetUpPr");
  if (!fit.attribute("fitToPage")) fit.append_attribute("fitToPage");
  // The page counts take effect only with this flag on the sheet's properties; SetZoom takes it
  // away again.
  fit.attribute("fitToPage") = "1";
}

std::string TXLPageSetup::PrintArea() const {
  const TXLDefinedName* n = FSheet.Workbook().FindName("_xlnm.Print_Area", FSheet.Index());
  // A name that belongs to the workbook or another sheet is not this sheet's print area.
  if (!n || n->LocalSheet != FSheet.Index()) return {};
  std::string text;
  // Used only to visit the references; the rewritten formula is dropped. Taking the sheet name off
  // gives plain addresses that SetPrintArea can read back.
  RewriteReferences(n->Formula, [&](TXLRef& ref) {
    ref.Sheet.clear();
    text += (text.empty() ? "" : FSheet.Workbook().Application().Locale.ListSeparator) + ref.ToA1();
    return true;
  });
  return text;
}

void TXLPageSetup::SetPrintArea(std::string_view address) const {
  // An empty address passes an empty list of areas instead of being parsed.
  FSheet.Workbook().SetPrintArea(
      FSheet, address.empty() ? std::vector<TXLArea>{}
                              : ParseAreas(address, FSheet.Workbook().Application().Locale.ListSeparator));
}
