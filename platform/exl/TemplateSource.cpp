/*
 * Builds a workbook from a text of one statement per line. BuildTemplate cuts the text into lines,
 * Split parts a line into words and a value, and the builder picks a handler by the first word.
 * The current sheet and the named styles carry over from line to line, so a sheet must come before
 * its contents and a style before the cells that use it. Handlers raise errors without a position;
 * BuildTemplate adds the source name and line number. Lines before a failing one have already
 * changed the book.
 */
#include "TemplateSource.h"

#include <cstdlib>
#include <map>
#include <optional>

#include "Excel.h"

namespace {

// Splits text into words at blanks; a quoted part keeps its blanks and
// loses its quotes ("" inside quotes is one quote).
std::vector<std::string> Words(std::string_view text) {
  // any tells a started word from none, so "" yields an empty word while a run of blanks yields
  // nothing. Quotes may open inside a word: font="Times New Roman" is the single word font=Times
  // New Roman.
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      // Takes the second quote of a pair along with the first, so "a ""b""" gives a "b" and the
      // quoted part goes on.
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') word += text[++i];
      else quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (quoted) throw EEXLError("unterminated quotes");
  if (any) words.push_back(word);
  return words;
}

// A statement: its words, and the text after the first ": " (or a final
// ":") outside quotes, when there is one.
struct TStatement {
  std::vector<std::string> Words;
  std::optional<std::string> Value;
};

// A colon followed by a non-blank stays in its word, which keeps ranges whole: A1:B2 bold: 5 gives
// the words A1:B2 and bold and the value 5. Value is absent without such a colon but empty after a
// final one; Style tells the two apart.
TStatement Split(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // A doubled quote flips the state twice and so leaves it as it was, in agreement with Words.
    if (line[i] == '"') quoted = !quoted;
    if (quoted || line[i] != ':' || (i + 1 < line.size() && line[i + 1] != ' ' && line[i + 1] != '\t')) continue;
    std::string_view value = line.substr(i + 1);
    size_t first = value.find_first_not_of(" \t");
    // Leading blanks are dropped from the value, trailing ones are kept.
    return {Words(line.substr(0, i)), std::string(first == std::string_view::npos ? "" : value.substr(first))};
  }
  return {Words(line), std::nullopt};
}

// The leading # is optional and the alpha byte is set to opaque: #1F497D gives 0xFF1F497D. The
// length test refuses short forms such as FFF.
uint32_t ParseRgb(const std::string& text) {
  std::string hex = text;
  if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
  char* end = nullptr;
  unsigned long v = std::strtoul(hex.c_str(), &end, 16);
  if (hex.size() != 6 || *end) throw EEXLError("colour \"" + text + "\" is not RRGGBB");
  return 0xFF000000u | uint32_t(v);
}

// Returns the literal from the list and not the caller's text, so the pointer stays valid.
const char* BorderStyle(const std::string& text) {
  for (const char* s : {"thin", "medium", "thick", "dashed", "dotted", "double", "hair"})
    if (text == s) return s;
  throw EEXLError("unknown border \"" + text + "\"");
}

double ParseNumber(const std::string& text) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so 12abc is refused. Empty text needs its own test, because
  // strtod then stops at the closing zero and looks finished.
  if (text.empty() || *end) throw EEXLError("\"" + text + "\" is not a number");
  return v;
}

using TStyle = std::vector<std::pair<std::string, std::string>>;  // key, value

// Holds the state between lines and refers to the book without owning it, so the book must outlive
// the builder.
class TTemplateBuilder {
 public:
  explicit TTemplateBuilder(TWorkbook& book) : FBook(book) {}

  // The order of the tests matters: style and sheet come before Current(), which raises while
  // there is no sheet. A first word that is no keyword is taken as a cell address, so a new
  // keyword must be tested above the final call.
  void Line(const TStatement& st) {
    const std::vector<std::string>& w = st.Words;
    if (w.empty()) throw EEXLError("a statement needs a keyword or an address");
    const std::string& head = w[0];
    if (head == "style") return Style(w, st.Value);
    if (head == "sheet") return Sheet(w);
    TWorksheet& sheet = Current();
    if (head == "col") return Column(sheet, w);
    if (head == "row") return Row(sheet, w);
    if (head == "merge") return Arity(w, 2), sheet.Range(w[1]).Merge();
    if (head == "name") return Arity(w, 3), FBook.SetName(w[1], w[2]);
    if (head == "print-area") return Arity(w, 2), sheet.PageSetup().SetPrintArea(w[1]);
    if (head == "header" || head == "footer") return HeaderFooter(sheet, w);
    if (head == "orientation") {
      Arity(w, 2);
      if (w[1] != "landscape" && w[1] != "portrait") throw EEXLError("orientation is landscape or portrait");
      return sheet.PageSetup().SetOrientation(w[1] == "landscape" ? xlLandscape : xlPortrait);
    }
    if (head == "fit") return Arity(w, 3), sheet.PageSetup().SetFitToPages(int(ParseNumber(w[1])), int(ParseNumber(w[2])));
    if (head == "shape") return Shape(sheet, w);
    if (head == "break") return Arity(w, 2), sheet.HPageBreaks().Add(sheet.Cells(int(ParseNumber(w[1])), 1));
    Cell(sheet, w, st.Value);
  }

 private:
  // n counts the keyword too, so Arity(w, 3) asks for two values. Callers run it before they touch
  // w[1] or change the sheet.
  static void Arity(const std::vector<std::string>& w, size_t n) {
    if (w.size() != n) throw EEXLError("\"" + w[0] + "\" takes " + std::to_string(n - 1) + " value(s)");
  }

  // "B" or "3" stands for the whole column or row ("B:B", "3:3").
  static std::string WholeLines(const std::string& address) {
    return address.find(':') == std::string::npos ? address + ":" + address : address;
  }

  // shape NAME RANGE [GEOMETRY [TEXT]]: a shape over the range's cells.
  static void Shape(TWorksheet& sheet, const std::vector<std::string>& w) {
    if (w.size() < 3 || w.size() > 5) throw EEXLError("a shape reads: shape NAME RANGE [GEOMETRY [TEXT]]");
    const TXLArea area = sheet.Range(w[2]).Area();
    TXLDrawnShape shape;
    shape.Name = w[1];
    shape.Row = area.Row1;
    shape.Col = area.Col1;
    // The end lies one row and one column past the range so that its last cells are covered: for
    // B2:D4 it is at E5.
    shape.ToRow = area.Row2 + 1;
    shape.ToCol = area.Col2 + 1;
    // Words left out keep the defaults of TXLDrawnShape.
    if (w.size() > 3) shape.Geometry = w[3];
    if (w.size() > 4) shape.Text = w[4];
    sheet.DrawnShapes.push_back(std::move(shape));
  }

  TWorksheet& Current() {
    if (!FSheet) throw EEXLError("a \"sheet\" line must come first");
    return *FSheet;
  }

  void Sheet(const std::vector<std::string>& w) {
    Arity(w, 2);
    // Later lines go to this sheet until the next sheet line; there is no way back to an earlier
    // one.
    FSheet = &FBook.AddSheet(w[1]);
  }

  void Style(const std::vector<std::string>& w, const std::optional<std::string>& keys) {
    if (w.size() != 2 || !keys) throw EEXLError("a style reads: style NAME: key=value ...");
    if (FStyles.contains(w[1])) throw EEXLError("style \"" + w[1] + "\" is defined twice");
    TStyle style;
    // The value is split again by Words, so a quoted value may hold blanks. The cut is at the
    // first =, and a key without one, such as bold, gets an empty value.
    for (const std::string& item : Words(*keys)) {
      size_t eq = item.find('=');
      style.emplace_back(item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1));
    }
    // The trial run on a throwaway format also adds the style's fonts, fills, borders and number
    // formats to the book's tables.
    TXLXf probe;  // reports a bad key at its definition
    Apply(probe, style);
    FStyles[w[1]] = std::move(style);
  }

  // A style sets only what it names, so "bold" keeps the cell's font name.
  void Apply(TXLXf& xf, const TStyle& style) {
    TXLStyles& styles = FBook.Styles();
    // These are copies because they get edited, and because adding to a table can move its
    // entries. They are added once after the loop, so a style with several font keys makes one new
    // font, not one per key.
    TXLFont font = styles.Font(xf.Font);
    TXLFill fill = styles.Fill(xf.Fill);
    TXLBorder border = styles.Border(xf.Border);
    bool fontSet = false, fillSet = false, borderSet = false;
    for (const auto& [key, value] : style) {
      bool fontKey = true, borderKey = true;
      // The scheme is cleared because a font tied to a theme scheme takes its name from the theme,
      // which would override this one.
      if (key == "font") font.Name = value, font.Scheme.clear();
      else if (key == "size") font.Size = ParseNumber(value);
      else if (key == "bold") font.Bold = true;
      else if (key == "italic") font.Italic = true;
      else if (key == "underline") font.Underline = "single";
      else if (key == "color") font.Color = TXLColor::FromRgb(ParseRgb(value));
      else fontKey = false;
      // Keys work in the order written: border=thin border-top=thick leaves a thick top, while the
      // reverse order ends with four thin edges. Edge colours are left alone.
      if (key == "border") border.Left.Style = border.Right.Style = border.Top.Style = border.Bottom.Style = BorderStyle(value);
      else if (key == "border-left") border.Left.Style = BorderStyle(value);
      else if (key == "border-right") border.Right.Style = BorderStyle(value);
      else if (key == "border-top") border.Top.Style = BorderStyle(value);
      else if (key == "border-bottom") border.Bottom.Style = BorderStyle(value);
      else borderKey = false;
      fontSet |= fontKey;
      borderSet |= borderKey;
      // Keys already handled must stop here, or they would reach the unknown key error below.
      if (fontKey || borderKey) continue;
      // In a solid fill the foreground is the colour that shows, so the value goes into Fg.
      if (key == "fill") fill = {"solid", TXLColor::FromRgb(ParseRgb(value)), TXLColor::FromIndex(64), {}}, fillSet = true;
      else if (key == "align") xf.Alignment.Horizontal = value, xf.HasAlignment = true;
      else if (key == "valign") xf.Alignment.Vertical = value, xf.HasAlignment = true;
      else if (key == "wrap") xf.Alignment.WrapText = TXLFlag::On, xf.HasAlignment = true;
      else if (key == "indent") xf.Alignment.Indent = int(ParseNumber(value)), xf.HasAlignment = true;
      else if (key == "format") xf.NumFmt = styles.NumFmtId(value), xf.ApplyNumberFormat = TXLFlag::On;
      else throw EEXLError("unknown style key \"" + key + "\"");
    }
    if (fontSet) xf.Font = styles.AddFont(font), xf.ApplyFont = TXLFlag::On;
    if (fillSet) xf.Fill = styles.AddFill(fill), xf.ApplyFill = TXLFlag::On;
    if (borderSet) xf.Border = styles.AddBorder(border), xf.ApplyBorder = TXLFlag::On;
    if (xf.HasAlignment) xf.ApplyAlignment = TXLFlag::On;
  }

  const TStyle& Named(const std::string& name) const {
    auto it = FStyles.find(name);
    if (it == FStyles.end()) throw EEXLError("unknown style \"" + name + "\"");
    return it->second;
  }

  // Styles go to the whole range, the value only to its first cell. Styles apply in the order
  // named, so a later one overrides what it shares with an earlier one.
  void Cell(TWorksheet& sheet, const std::vector<std::string>& w, const std::optional<std::string>& value) {
    TXLRange range = sheet.Range(w[0]);
    std::vector<std::string> styleNames(w.begin() + 1, w.end());
    for (const std::string& name : styleNames) Named(name);  // unknown names fail before any change
    if (!styleNames.empty())
      range.ChangeStyle([&](TXLXf& xf, unsigned) {
        for (const std::string& name : styleNames) Apply(xf, Named(name));
      });
    // A colon with nothing after it sets no value. A quoted empty text is not empty here, as its
    // two quotes count, and it does set an empty text.
    if (!value || value->empty()) return;
    TXLRange first = range.Cells(1, 1);
    const std::string& v = *value;
    if (v.front() == '"') {
      std::vector<std::string> text = Words(v);
      // Both tests are needed: "a" "b" gives two words, while "a"b gives the single word ab and is
      // caught by its last character.
      if (text.size() != 1 || v.back() != '"') throw EEXLError("a text value is one quoted text");
      sheet.SetValue(first.Row(), first.Column(), text[0]);
    } else if (v.front() == '=') {
      first.SetFormula(v);
    } else if (v == "TRUE" || v == "FALSE") {
      first.SetValue(v == "TRUE");
    } else {
      first.SetValue(ParseNumber(v));
    }
  }

  void Column(TWorksheet& sheet, const std::vector<std::string>& w) {
    Arity(w, 3);
    TXLRange cols = sheet.Range(WholeLines(w[1]));
    if (w[2] == "hidden") cols.SetHidden(true);
    else cols.SetColumnWidth(ParseNumber(w[2]));
  }

  void Row(TWorksheet& sheet, const std::vector<std::string>& w) {
    Arity(w, 3);
    TXLRange rows = sheet.Range(WholeLines(w[1]));
    if (w[2] == "hidden") rows.SetHidden(true);
    else rows.SetRowHeight(ParseNumber(w[2]));
  }

  // The exact count means that a text with blanks must be quoted, and that a section is cleared
  // with "".
  void HeaderFooter(TWorksheet& sheet, const std::vector<std::string>& w) {
    Arity(w, 3);
    TXLPageSetup setup = sheet.PageSetup();
    bool header = w[0] == "header";
    const std::string& text = w[2];
    if (w[1] == "left") header ? setup.SetLeftHeader(text) : setup.SetLeftFooter(text);
    else if (w[1] == "center") header ? setup.SetCenterHeader(text) : setup.SetCenterFooter(text);
    else if (w[1] == "right") header ? setup.SetRightHeader(text) : setup.SetRightFooter(text);
    else throw EEXLError("a header or footer is left, center or right");
  }

  TWorkbook& FBook;
  // Null until the first sheet line; reach it through Current().
  TWorksheet* FSheet = nullptr;
  std::map<std::string, TStyle> FStyles;
};

}  // namespace

void BuildTemplate(std::string_view text, const std::string& sourceName, TWorkbook& book) {
  TTemplateBuilder builder(book);
  int lineNo = 0;
  // start may equal the size, so a text ending in a line break yields one last empty line, which
  // is skipped. Past that, end + 1 exceeds the size and ends the loop. start and lineNo move on
  // before the skip below, so blank and comment lines still count.
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Removes the rest of a CR LF line end, which would otherwise stick to the last word or value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    // A # starts a comment only as the first character after blanks; further on it can belong to a
    // colour.
    if (first == std::string_view::npos || line[first] == '#') continue;
    try {
      builder.Line(Split(line.substr(first)));
    } catch (const EEXLError& e) {
      throw EEXLError(sourceName + ":" + std::to_string(lineNo) + ": " + e.Message());
    }
  }
  // Counts the sheets of the book, including those it held before the call.
  if (book.SheetCount() == 0) throw EEXLError(sourceName + ": no sheet");
}
