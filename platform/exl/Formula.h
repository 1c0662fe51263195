// Cell formulas: their references (moved when rows and columns are inserted
// or deleted, shifted when a formula is copied, turned between A1 and R1C1)
// and the evaluator of what templates and reports put into cells.
// Formulas are kept without the leading "=", in the file's (English) form.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CellRef.h"
#include "XLTypes.h"

// One reference inside a formula. Rows and columns are absolute positions
// whatever the "$" marks say; the marks tell what a copy keeps fixed.
struct TXLRef {
  enum TKind : uint8_t { Cell, Area, Cols, Rows };
  std::string Sheet;  // empty: the sheet of the formula itself
  TKind Kind = Cell;
  int Row1 = 1, Col1 = 1, Row2 = 1, Col2 = 1;
  bool AbsRow1 = false, AbsCol1 = false, AbsRow2 = false, AbsCol2 = false;

  TXLArea Extent() const;
  std::string ToA1() const;
  std::string ToR1C1(int baseRow, int baseCol) const;
  bool operator==(const TXLRef&) const = default;
};

// A batch of row (or column) insertions or deletions on one sheet, given in
// the positions before the batch. Inserting before a row moves that row and
// everything below it; an area grows when rows are inserted inside it and
// shrinks when rows of it are deleted.
class TXLAxisEdit {
 public:
  struct TSpan {
    int At, Count;
  };
  static TXLAxisEdit Insert(std::vector<TSpan> spans, int limit);
  static TXLAxisEdit Delete(std::vector<TSpan> spans, int limit);

  bool IsInsert() const { return FInsert; }
  // The new position of x; nothing when x was deleted or pushed off the sheet.
  std::optional<int> MapPoint(int x) const;
  // The new extent of [a, b]; nothing when all of it was deleted. An extent
  // that reached the sheet's end keeps reaching it.
  std::optional<std::pair<int, int>> MapSpan(int a, int b) const;
  // Net number of positions added (negative for deletions).
  int Delta() const;
  // The first position the edit moves or removes; those before it stay.
  int First() const { return FSpans.empty() ? FLimit + 1 : FSpans.front().At; }

 private:
  int Before(int x) const;  // positions inserted (or deleted) before x
  size_t SpansBefore(int x) const;
  void Index();
  std::vector<TSpan> FSpans;  // sorted, disjoint
  std::vector<int> FTotals{0};  // FTotals[i]: positions of the spans before FSpans[i]
  bool FInsert = true;
  int FLimit = 0;
};

// The reference when the whole text is one ("Sheet1!$A$1:$C$5"), else nothing.
std::optional<TXLRef> ParseReference(std::string_view text);

// Calls edit(ref) for every reference of an A1 formula and rebuilds the text;
// a reference for which edit answers false becomes #REF!. Text outside the
// references is kept byte for byte.
std::string RewriteReferences(std::string_view formula,
                              const std::function<bool(TXLRef&)>& edit);

// The formula after an edit of rows (rows = true) or columns of the sheet
// editedSheet. hostSheet is the sheet the formula lives on; references
// without a sheet name point there.
std::string ShiftFormula(std::string_view formula, std::string_view hostSheet,
                         std::string_view editedSheet, const TXLAxisEdit& edit, bool rows);
// The formula as a copy dRows down and dCols right gives it: relative parts
// move, "$" parts stay; a reference pushed off the sheet becomes #REF!.
std::string OffsetFormula(std::string_view formula, int dRows, int dCols);
std::string FormulaToR1C1(std::string_view formula, int row, int col);
// Raises EEXLError for a reference outside the sheet.
std::string FormulaFromR1C1(std::string_view formula, int row, int col);

// What a formula reads while it is evaluated.
class IXLFormulaContext {
 public:
  virtual ~IXLFormulaContext() = default;
  virtual TXLValue CellValue(const std::string& sheet, int row, int col) = 0;
  // Every non-empty value inside the area, in any order.
  virtual void ForEachValue(const std::string& sheet, const TXLArea& area,
                            const std::function<void(const TXLValue&)>& visit) = 0;
  // The reference a defined name stands for, when it is one.
  virtual std::optional<TXLRef> NameRef(const std::string& name) = 0;
  virtual const TXLLocale& Locale() = 0;
};

// Evaluates a formula (arithmetic, comparison, "&", SUM, ROUND, IF, ABS,
// MIN, MAX, COUNT, references). Errors come back as error values
// (#VALUE!, #DIV/0!, #NAME?, #REF!); only a formula nested deeper than the
// evaluator takes (over a hundred pairs of parentheses) raises EEXLError
// with the position.
TXLValue EvaluateFormula(std::string_view formula, IXLFormulaContext& context);

// The text of a value as "&" and General show it.
std::string ValueText(const TXLValue& value, const TXLLocale& locale);
