// The workbook model: sheets of rows of compact cells, shared strings,
// styles, merges, page breaks, page setup and defined names; read from and
// written to .xlsx files.
#pragma once

#include "XLChart.h"
#include "XLShape.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "CellRef.h"
#include "Formula.h"
#include "Styles.h"
#include "XLTypes.h"

class TWorkbook;
class TWorksheet;
class TXLRange;
class THPageBreaks;
class TXLPageSetup;
class TXLShapes;

// The spreadsheet application the workbooks live in: the user's locale and
// the range marked by a Copy without destination (the cut-and-copy mode).
class TXLApplication {
 public:
  static TXLApplication& Default();

  TXLLocale Locale;
  std::string Version = "16.0";

  bool CutCopyMode() const { return FClipSheet != nullptr; }
  // Setting it off forgets the marked range; on has no meaning without one.
  void SetCutCopyMode(bool on);
  void MarkForCopy(TWorksheet& sheet, const TXLArea& area);
  TWorksheet* ClipSheet() const { return FClipSheet; }
  const TXLArea& ClipArea() const { return FClipArea; }
  void Forget(const TWorkbook& book);

  // What Select marked last; kept for callers that ask, used by nothing else.
  TWorksheet* SelectedSheet = nullptr;
  std::vector<TXLArea> Selection;

 private:
  TWorksheet* FClipSheet = nullptr;
  TXLArea FClipArea;
};

// One cell: 24 bytes. Strings and error codes are ids of the workbook's
// string table; a formula is an index into its sheet's formula list, with
// the last computed value kept in the value fields.
struct TXLCell {
  double Number = 0;
  uint32_t Text = 0;
  uint32_t Style = 0;
  uint32_t Formula = 0;  // 1 + index into the sheet's formulas; 0 none
  uint16_t Col = 0;
  TXLValueKind Kind = TXLValueKind::Empty;
};

struct TXLRow {
  std::vector<TXLCell> Cells;  // ordered by column
  double Height = 0;           // points; 0 is the sheet's default height
  uint32_t Style = 0;
  bool CustomStyle = false;
  bool Hidden = false;
  uint8_t OutlineLevel = 0;
  bool IsBlank() const { return Cells.empty() && Height == 0 && !CustomStyle && !Hidden && !OutlineLevel; }
};

struct TXLColumn {
  double Width = 0;  // the file's width unit; 0 is the sheet's default width
  uint32_t Style = 0;
  bool Hidden = false, BestFit = false;
  uint8_t OutlineLevel = 0;
  bool IsBlank() const { return Width == 0 && Style == 0 && !Hidden && !BestFit && !OutlineLevel; }
  auto operator<=>(const TXLColumn&) const = default;
};

// Strings of a workbook, each kept once.
// The most characters a cell holds; spreadsheet programs refuse a longer text.
constexpr int MaxCellTextLength = 32767;

// The workbook's texts, each kept once; a longer text is cut to
// MaxCellTextLength characters, and the cut is told in the run's log.
class TXLStringTable {
 public:
  TXLStringTable() = default;
  // A copy has its own lookup, made at its first addition.
  TXLStringTable(const TXLStringTable& other) : FStrings(other.FStrings) {}
  TXLStringTable& operator=(const TXLStringTable& other);
  TXLStringTable(TXLStringTable&&) = default;
  TXLStringTable& operator=(TXLStringTable&&) = default;

  uint32_t Add(std::string_view text);
  const std::string& operator[](uint32_t id) const { return FStrings[id]; }
  size_t size() const { return FStrings.size(); }

 private:
  std::deque<std::string> FStrings;  // a deque never moves its strings
  // Views of FStrings[0, FIndexed); the rest is indexed at the next addition.
  std::unordered_map<std::string_view, uint32_t> FIndex;
  size_t FIndexed = 0;
};

struct TXLDefinedName {
  std::string Name;
  std::string Formula;  // without "="
  int LocalSheet = -1;  // index of the sheet the name belongs to, -1 for the workbook
  bool Hidden = false;
};

class TWorksheet {
 public:
  TWorksheet(TWorkbook& book, std::string name);
  TWorksheet(TWorkbook& book, std::string name, const TWorksheet& source);
  TWorksheet(const TWorksheet&) = delete;
  TWorksheet& operator=(const TWorksheet&) = delete;

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  TWorkbook& Workbook() const { return *FBook; }
  int Index() const;
  bool Hidden = false;
  // Charts drawn on the sheet; the writer stores them as its drawing.
  std::vector<TXLChart> Charts;
  // Shapes drawn on the sheet, in their drawing order (Shapes() names them as the automation does).
  std::vector<TXLDrawnShape> DrawnShapes;

  // ---- cells
  const TXLCell* FindCell(int row, int col) const;
  TXLCell& Cell(int row, int col);  // made when absent
  // The stored value (for a formula cell, its last computed value).
  TXLValue Value(int row, int col) const;
  TXLValue CellValue(const TXLCell& cell) const;
  void SetValue(int row, int col, const TXLValue& value);  // drops a formula
  std::string Formula(int row, int col) const;               // empty when none
  const std::string& FormulaOf(const TXLCell& cell) const { return FFormulas[cell.Formula - 1]; }
  void SetFormula(int row, int col, std::string_view formula);  // without "="
  void SetCachedValue(TXLCell& cell, const TXLValue& value);
  // The style a cell shows: its own, else its row's, else its column's.
  uint32_t StyleAt(int row, int col) const;
  void SetStyle(int row, int col, uint32_t style);
  void ClearCell(int row, int col, bool contents, bool formats);
  void ClearArea(const TXLArea& area, bool contents, bool formats);
  // Visits the existing cells inside the area, row by row.
  template <class Visit>
  void ForEachCell(const TXLArea& area, Visit visit) const;
  template <class Visit>
  void ForEachCell(const TXLArea& area, Visit visit);

  int LastRow() const;  // the last row that has anything, 0 for an empty sheet
  int LastCol() const;

  // ---- rows and columns
  TXLRow& Row(int row);  // made when absent
  const TXLRow* FindRow(int row) const;
  TXLColumn& Column(int col);
  const TXLColumn* FindColumn(int col) const;
  const std::vector<TXLRow>& Rows() const { return FRows; }
  const std::vector<TXLColumn>& Columns() const { return FCols; }
  double DefaultRowHeight() const { return FDefaultRowHeight; }
  double DefaultColumnWidth() const { return FDefaultColWidth; }  // file units
  void SetDefaults(double rowHeight, double colWidth);

  // ---- merges and page breaks
  // The merges in no particular order; no two of them overlap.
  const std::vector<TXLArea>& Merges() const { return FMerges; }
  // Merges the area, absorbing the merges it overlaps. Reads only the merges
  // on the area's rows, so bands merged record after record stay linear.
  void Merge(const TXLArea& area);
  // Removes every merge that overlaps the area.
  void UnMerge(const TXLArea& area);
  const TXLArea* MergeAt(int row, int col) const;
  // The merges lying wholly inside the area, in the order of Merges().
  std::vector<TXLArea> MergesWithin(const TXLArea& area) const;
  // Rows that start a new page (the row below a horizontal break), ordered.
  const std::vector<int>& RowBreaks() const { return FRowBreaks; }
  const std::vector<int>& ColBreaks() const { return FColBreaks; }
  void AddRowBreak(int row);
  void AddColBreak(int col);

  // ---- structure: everything below or right of the change moves along,
  // formulas and defined names of the whole workbook included
  void InsertRows(int row, int count);
  void DeleteRows(int row, int count);
  void InsertColumns(int col, int count);
  void DeleteColumns(int col, int count);
  // Many insertions or deletions in one pass (positions before the batch).
  void ApplyEdit(const TXLAxisEdit& edit, bool rows);
  void ShiftFormulas(std::string_view editedSheet, const TXLAxisEdit& edit, bool rows);

  // ---- the automation vocabulary (Excel.h)
  TXLRange Range(std::string_view address);  // "A1", "A1:C5", "I:I", "3:5", "A1;C3"
  TXLRange Cells(int row, int col);
  TXLRange Rows(int first, int last = 0);
  TXLRange Columns(int first, int last = 0);
  THPageBreaks HPageBreaks();
  TXLPageSetup PageSetup();
  TXLShapes Shapes();

  // ---- parts kept as XML: sheetPr, sheetViews, sheetFormatPr, printOptions,
  // pageMargins, pageSetup, headerFooter, conditionalFormatting, ...
  pugi::xml_node Part(const char* name) const { return FParts.child("parts").child(name); }
  pugi::xml_node EnsurePart(const char* name);
  pugi::xml_node Parts() const { return FParts.child("parts"); }

 private:
  friend class TXlsxReader;
  friend class TWorkbook;
  // A copy into a workbook whose strings and styles are copies of the
  // source workbook's: every id stays as it is.
  struct TSameTables {};
  TWorksheet(TWorkbook& book, const TWorksheet& source, TSameTables);
  uint32_t StoreFormula(std::string_view formula, uint32_t slot);
  void FreeFormula(TXLCell& cell);
  void RemapRows(const TXLAxisEdit& edit);
  void RemapColumns(const TXLAxisEdit& edit);
  void RemapMerges(const TXLAxisEdit& edit, bool rows);
  std::vector<uint32_t> MergesOn(const TXLArea& area) const;
  void AddMerge(const TXLArea& area);
  void RemoveMerges(std::vector<uint32_t> ids);
  void IndexMerge(uint32_t id);
  void UnindexMerge(uint32_t id);

  TWorkbook* FBook;
  std::string FName;
  std::vector<TXLRow> FRows;     // index row - 1
  std::vector<TXLColumn> FCols;  // index col - 1
  std::vector<std::string> FFormulas;
  std::vector<uint32_t> FFreeFormulas;
  std::vector<TXLArea> FMerges;
  // For each block of rows, the ids (positions in FMerges) of the merges
  // reaching into it: the index the overlap tests read.
  std::vector<std::vector<uint32_t>> FMergeBlocks;
  std::vector<int> FRowBreaks, FColBreaks;
  double FDefaultRowHeight = 15, FDefaultColWidth = 9.140625;
  pugi::xml_document FParts;
};

class TWorkbook {
 public:
  explicit TWorkbook(TXLApplication& app = TXLApplication::Default());
  ~TWorkbook();
  TWorkbook(const TWorkbook&) = delete;
  TWorkbook& operator=(const TWorkbook&) = delete;

  // Reads an .xlsx file in place of the contents. Raises EEXLError naming
  // the file for a missing file, a file that is no workbook or broken XML.
  void LoadFromFile(const std::string& fileName);
  // Recalculates, writes into a temporary file beside the target and moves
  // it into place; on failure no file is left and an old target is kept.
  void SaveToFile(const std::string& fileName);
  const std::string& FileName() const { return FFileName; }
  // Makes this workbook a copy of another, sharing nothing with it: its
  // sheets (all, or only `only`, as if the others were deleted), styles,
  // strings, names, theme and kept parts, and its file name.
  void Assign(const TWorkbook& source, const TWorksheet* only = nullptr);

  int SheetCount() const { return int(FSheets.size()); }
  TWorksheet& Sheet(int index) const;
  TWorksheet* FindSheet(std::string_view name) const;  // case-insensitive
  TWorksheet& SheetByName(std::string_view name) const;  // raises naming sheet and file
  TWorksheet& AddSheet(std::string name);
  // A copy of a sheet (of this or another workbook) with its sheet-level names.
  TWorksheet& CopySheet(const TWorksheet& source, std::string name);
  void DeleteSheet(int index);

  TXLStyles& Styles() { return FStyles; }
  const TXLStyles& Styles() const { return FStyles; }
  TXLStringTable& Strings() { return FStrings; }
  const TXLStringTable& Strings() const { return FStrings; }
  std::vector<TXLDefinedName>& Names() { return FNames; }
  const std::vector<TXLDefinedName>& Names() const { return FNames; }
  // A sheet-level name of the sheet when there is one, else the workbook's.
  const TXLDefinedName* FindName(std::string_view name, int localSheet = -1) const;
  void SetName(std::string_view name, std::string formula, int localSheet = -1);
  void DeleteName(std::string_view name, int localSheet = -1);
  // The print area of a sheet ("_xlnm.Print_Area"); an empty list removes it.
  void SetPrintArea(const TWorksheet& sheet, const std::vector<TXLArea>& areas);

  TXLApplication& Application() const { return *FApp; }

  // The value of a formula cell computed now (and kept as its cached value);
  // the stored value for any other cell.
  TXLValue Evaluate(TWorksheet& sheet, int row, int col);
  // Computes every formula of the workbook.
  void Calculate();

  // Parts of the package kept as they were read (theme, workbook view).
  std::string ThemeXml;
  std::string WorkbookPrXml, BookViewsXml;

  void ShiftReferences(const TWorksheet& edited, const TXLAxisEdit& edit, bool rows);

 private:
  TXLApplication* FApp;
  std::string FFileName;
  std::vector<std::unique_ptr<TWorksheet>> FSheets;
  TXLStyles FStyles;
  TXLStringTable FStrings;
  std::vector<TXLDefinedName> FNames;
};

// The workbook of a file as read, kept for the life of the process: a file
// read again and again (a report's template) is parsed once. A path whose
// file changed since (its modification time, size or the file itself) is
// read anew. Raises as LoadFromFile does; a failed reading is not kept. The
// workbook is shared: make a copy (Assign) to change it.
std::shared_ptr<const TWorkbook> ReadWorkbookShared(const std::string& fileName);

template <class Visit>
void TWorksheet::ForEachCell(const TXLArea& area, Visit visit) const {
  int last = std::min<int>(area.Row2, int(FRows.size()));
  for (int r = area.Row1; r <= last; ++r) {
    const std::vector<TXLCell>& cells = FRows[r - 1].Cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), area.Col1,
                               [](const TXLCell& c, int col) { return c.Col < col; });
    for (; it != cells.end() && it->Col <= area.Col2; ++it) visit(r, *it);
  }
}

template <class Visit>
void TWorksheet::ForEachCell(const TXLArea& area, Visit visit) {
  int last = std::min<int>(area.Row2, int(FRows.size()));
  for (int r = area.Row1; r <= last; ++r) {
    std::vector<TXLCell>& cells = FRows[r - 1].Cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), area.Col1,
                               [](const TXLCell& c, int col) { return c.Col < col; });
    for (; it != cells.end() && it->Col <= area.Col2; ++it) visit(r, *it);
  }
}
