// The spreadsheet's automation vocabulary over the workbook model: ranges
// with values, formulas, formats, borders, fills, fonts, merges, inserts,
// deletes, copies and auto-fit; page breaks and page setup of a sheet.
//
//   sheet.Range("A5").EntireRow().Insert(xlShiftDown);
//   sheet.Range("G15:J15").SetNumberFormat("# ##0,00");
//   sheet.Range("I:I").SetColumnWidth(0);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Workbook.h"

class TXLRange;

// One edge (or, with index 0, every edge) of the cells of a range.
class TXLRangeBorder {
 public:
  TXLRangeBorder(const TXLRange& range, int index);
  int LineStyle() const;  // xlContinuous, xlDash, ..., xlLineStyleNone
  void SetLineStyle(int style) const;
  int Weight() const;  // xlHairline, xlThin, xlMedium, xlThick
  void SetWeight(int weight) const;
  int ColorIndex() const;  // palette index, xlAutomatic when none
  void SetColorIndex(int index) const;
  int Color() const;  // red + green * 256 + blue * 65536
  void SetColor(int bgr) const;

 private:
  const TXLRange& FRange;
  int FIndex;
};

class TXLRangeInterior {
 public:
  explicit TXLRangeInterior(const TXLRange& range) : FRange(range) {}
  int Color() const;
  void SetColor(int bgr) const;  // a solid fill of that colour
  int ColorIndex() const;        // xlNone without a fill
  void SetColorIndex(int index) const;
  int Pattern() const;  // xlSolid, xlPatternNone, xlGray25/50/75
  void SetPattern(int pattern) const;

 private:
  const TXLRange& FRange;
};

class TXLRangeFont {
 public:
  explicit TXLRangeFont(const TXLRange& range) : FRange(range) {}
  std::string Name() const;
  void SetName(const std::string& name) const;
  double Size() const;
  void SetSize(double size) const;
  bool Bold() const;
  void SetBold(bool bold) const;
  bool Italic() const;
  void SetItalic(bool italic) const;
  int Color() const;
  void SetColor(int bgr) const;
  int ColorIndex() const;
  void SetColorIndex(int index) const;

 private:
  const TXLRange& FRange;
};

// A text as the spreadsheet reads what is typed or assigned to a cell's
// value: a number in the locale's form ("-6111975,37" with a decimal comma)
// gives the number; a long identifier (more than 15 significant digits, or
// digits with a leading zero) stays text, so that no digit is lost.
bool ParseTypedNumber(std::string text, const TXLLocale& locale, double& out);

// A range: one or more areas of one sheet. Reading properties reads the
// first cell of the first area; writing them writes every cell.
class TXLRange {
 public:
  TXLRange(TWorksheet& sheet, std::vector<TXLArea> areas);
  TXLRange(TWorksheet& sheet, const TXLArea& area) : TXLRange(sheet, std::vector<TXLArea>{area}) {}

  TWorksheet& Worksheet() const { return *FSheet; }
  const std::vector<TXLArea>& Areas() const { return FAreas; }
  const TXLArea& Area() const { return FAreas.front(); }
  std::string Address() const;  // areas joined by the list separator
  int Row() const { return Area().Row1; }
  int Column() const { return Area().Col1; }
  int RowsCount() const { return Area().Rows(); }
  int ColumnsCount() const { return Area().Cols(); }
  long long Count() const;

  // ---- navigation
  TXLRange Cells(int row, int col) const;  // 1-based, relative to the first cell
  TXLRange EntireRow() const;
  TXLRange EntireColumn() const;
  TXLRange Offset(int rows, int cols) const;
  TXLRange Resize(int rows, int cols) const;
  TXLRange MergeArea() const;  // the merge holding the first cell, else that cell
  bool MergeCells() const;

  // ---- contents
  TXLValue Value() const;  // a formula cell answers its computed value
  // A text that reads as a number in the user's locale becomes the number,
  // as typing it would, unless the cell is formatted as text ("@").
  void SetValue(const TXLValue& value) const;
  std::string Formula() const;  // "=..." for a formula, else the value's text
  // "=..." sets a formula (references adjusted cell by cell over the
  // range), any other text a value, the empty text clears.
  void SetFormula(std::string_view formula) const;
  std::string FormulaR1C1() const;
  void SetFormulaR1C1(std::string_view formula) const;
  std::string Text() const;  // the value as its number format shows it
  void Clear() const;          // contents and formats
  void ClearContents() const;  // contents only

  // ---- formats
  std::string NumberFormat() const;  // in the user's local form
  void SetNumberFormat(std::string_view localFormat) const;
  int HorizontalAlignment() const;
  void SetHorizontalAlignment(int alignment) const;
  int VerticalAlignment() const;
  void SetVerticalAlignment(int alignment) const;
  bool WrapText() const;
  void SetWrapText(bool wrap) const;
  int IndentLevel() const;
  void SetIndentLevel(int level) const;
  TXLRangeBorder Borders(int index = 0) const { return TXLRangeBorder(*this, index); }
  TXLRangeInterior Interior() const { return TXLRangeInterior(*this); }
  TXLRangeFont Font() const { return TXLRangeFont(*this); }

  // ---- rows and columns
  double ColumnWidth() const;  // characters of the default font; 0 when hidden
  void SetColumnWidth(double width) const;  // 0 hides
  double RowHeight() const;  // points; 0 when hidden
  void SetRowHeight(double height) const;  // 0 hides
  bool Hidden() const;  // of the rows (EntireRow) or columns (EntireColumn)
  void SetHidden(bool hidden) const;
  // Fits the widths of the range's columns or the heights of its rows to
  // their texts. The width of a text is estimated from a table of
  // character widths scaled by the font's size and boldness, not measured
  // from the font itself; merged cells are left out, as the spreadsheet does.
  void AutoFit() const;

  // ---- structure
  // Inserts as many whole rows (or columns) as the range has, moving the
  // rest down (right); with a range marked for copy, inserts copies of it.
  // The new rows take the format of the row above. Only whole rows or
  // columns can be inserted or deleted; the shift constant then has no
  // effect, as in the spreadsheet.
  void Insert(int shift = 0) const;
  void Delete(int shift = 0) const;
  void Copy() const;  // marks the range for copying (the cut-and-copy mode)
  // Values, formulas (moved as a copy moves them), formats and merges; whole
  // rows take their heights, whole columns their widths.
  void Copy(const TXLRange& destination) const;
  void Merge(bool across = false) const;
  void UnMerge() const;
  void Select() const;

  // Applies change(xf, position) to the style of every cell; position tells
  // the edges of the area the cell lies on (TXLEdge bits).
  template <class Change>
  void ChangeStyle(Change change) const;
  const TXLXf& FirstXf() const;

 private:
  void ForEachArea(auto visit) const;
  void RequireWhole(const char* operation) const;

  TWorksheet* FSheet;
  std::vector<TXLArea> FAreas;
};

// Blank rows inserted at many places of a sheet by one edit, so that a long
// sheet is not moved once per place. Places are rows of the sheet before the
// edit; lines added at one row stand above it in the order they were added.
// Apply gives each inserted row the format of the row above it, as Insert
// does, and moves what lies below, formulas and names included.
//
//   TXLRowInserts lines;
//   for (...) lines.Add(footerRow);    // rows as they are now
//   lines.Apply(sheet);
//   sheet.Cells(lines.Row(0), 4) ...  // where line 0 stands now
class TXLRowInserts {
 public:
  // Adds Count lines before row At; returns the number of the first of them.
  int Add(int At, int Count = 1);
  int Lines() const { return int(FLines.size()); }
  void Apply(TWorksheet& Sheet);
  // The row a line stands on after Apply.
  int Row(int Line) const;
  // The row that stood at Row before Apply (of a row added at, the new place).
  int Moved(int Row) const;

 private:
  struct TLine {
    int At, Rank;  // Rank: the line's place among the lines added at At
  };
  std::vector<TLine> FLines;
  std::unordered_map<int, int> FCounts;  // lines added at a row
  std::optional<TXLAxisEdit> FEdit;
};

enum TXLEdge : unsigned { edgeTop = 1, edgeBottom = 2, edgeLeft = 4, edgeRight = 8 };

class THPageBreaks {
 public:
  explicit THPageBreaks(TWorksheet& sheet) : FSheet(sheet) {}
  void Add(const TXLRange& before) const { FSheet.AddRowBreak(before.Row()); }
  int Count() const { return int(FSheet.RowBreaks().size()); }

 private:
  TWorksheet& FSheet;
};

// One shape of a sheet's shape collection, by its place (from 1).
class TXLShape {
 public:
  TXLShape(TWorksheet& sheet, int index) : FSheet(sheet), FIndex(index) {}
  std::string Name() const;
  // Removes the shape from the sheet; the later shapes move up one place.
  void Delete() const;

 private:
  TWorksheet& FSheet;
  int FIndex;
};

// The shapes drawn on a sheet (Worksheet.Shapes).
class TXLShapes {
 public:
  explicit TXLShapes(TWorksheet& sheet) : FSheet(sheet) {}
  int Count() const { return int(FSheet.DrawnShapes.size()); }
  // The shape at a place from 1 to Count; raises EEXLError for another place.
  TXLShape Item(int index) const;

 private:
  TWorksheet& FSheet;
};

class TXLPageSetup {
 public:
  explicit TXLPageSetup(TWorksheet& sheet) : FSheet(sheet) {}
  std::string LeftHeader() const { return Section("oddHeader", 'L'); }
  std::string CenterHeader() const { return Section("oddHeader", 'C'); }
  std::string RightHeader() const { return Section("oddHeader", 'R'); }
  std::string LeftFooter() const { return Section("oddFooter", 'L'); }
  std::string CenterFooter() const { return Section("oddFooter", 'C'); }
  std::string RightFooter() const { return Section("oddFooter", 'R'); }
  void SetLeftHeader(const std::string& text) const { SetSection("oddHeader", 'L', text); }
  void SetCenterHeader(const std::string& text) const { SetSection("oddHeader", 'C', text); }
  void SetRightHeader(const std::string& text) const { SetSection("oddHeader", 'R', text); }
  void SetLeftFooter(const std::string& text) const { SetSection("oddFooter", 'L', text); }
  void SetCenterFooter(const std::string& text) const { SetSection("oddFooter", 'C', text); }
  void SetRightFooter(const std::string& text) const { SetSection("oddFooter", 'R', text); }
  int Orientation() const;  // xlPortrait or xlLandscape
  void SetOrientation(int orientation) const;
  int Zoom() const;
  void SetZoom(int percent) const;
  // Fits the print onto pages; 0 leaves that direction free.
  void SetFitToPages(int wide, int tall) const;
  std::string PrintArea() const;
  void SetPrintArea(std::string_view address) const;  // empty removes it

 private:
  std::string Section(const char* part, char section) const;
  void SetSection(const char* part, char section, const std::string& text) const;
  TWorksheet& FSheet;
};

// ---------------------------------------------------------------------------

template <class Change>
void TXLRange::ChangeStyle(Change change) const {
  TXLStyles& styles = FSheet->Workbook().Styles();
  std::unordered_map<uint64_t, uint32_t> made;  // (old style, position) -> new style
  auto restyle = [&](uint32_t old, unsigned position) {
    auto [it, added] = made.emplace((uint64_t(old) << 4) | position, 0);
    if (added) {
      TXLXf xf = styles.Xf(old);
      change(xf, position);
      it->second = styles.AddXf(xf);
    }
    return it->second;
  };
  for (const TXLArea& a : FAreas) {
    auto position = [&](int row, int col) {
      return (row == a.Row1 ? edgeTop : 0u) | (row == a.Row2 ? edgeBottom : 0u) |
             (col == a.Col1 ? edgeLeft : 0u) | (col == a.Col2 ? edgeRight : 0u);
    };
    if (a.WholeRows() || a.WholeCols()) {
      // Whole rows and columns carry the style for their empty cells.
      for (int i = a.WholeRows() ? a.Row1 : a.Col1, last = a.WholeRows() ? a.Row2 : a.Col2; i <= last; ++i) {
        if (a.WholeRows()) {
          TXLRow& row = FSheet->Row(i);
          row.Style = restyle(row.CustomStyle ? row.Style : 0, position(i, 2));
          row.CustomStyle = true;
        } else {
          TXLColumn& col = FSheet->Column(i);
          col.Style = restyle(col.Style, position(2, i));
        }
      }
      FSheet->ForEachCell(a, [&](int row, TXLCell& c) { c.Style = restyle(c.Style, position(row, c.Col)); });
      continue;
    }
    for (int r = a.Row1; r <= a.Row2; ++r)
      for (int c = a.Col1; c <= a.Col2; ++c)
        FSheet->SetStyle(r, c, restyle(FSheet->StyleAt(r, c), position(r, c)));
  }
}
