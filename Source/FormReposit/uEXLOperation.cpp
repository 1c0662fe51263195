/*
 * Computes with the A1 texts of cells and ranges, steps through ranges and fits long texts into
 * rows. The range functions split a text at its first colon, parse a corner into letters and row
 * number, and build the text again, which drops "$" marks; a text without a colon serves as both
 * corners. SplitLongCellText spreads a text over inserted rows and can have AutoFitMergedCell set
 * the height of each. That measuring overwrites and clears the HZ cell of the row, so this cell
 * must hold nothing of value.
 */
#include "uEXLOperation.h"

#include "EXLReport.h"
#include "SysUtils.h"

namespace {

bool IsLetter(char C) { return C >= 'A' && C <= 'Z'; }

std::string FirstPart(const std::string& Range) { return Range.substr(0, Range.find(':')); }

std::string LastPart(const std::string& Range) {
  size_t colon = Range.find(':');
  return colon == std::string::npos ? Range : Range.substr(colon + 1);
}

std::string WithRow(const std::string& Cell, int Row) {
  TCellRange c = StrToCellRange(Cell);
  // This limit holds for the functions that set a row as well as for those that shift one: row 0
  // becomes row 1.
  c.Row = std::max(Row, 1);
  return CellRangeToStr(c);
}

}  // namespace

int ConvertStrColumn(const std::string& S) {
  Assert(!S.empty(), "ConvertStrColumn: ARange='");
  std::string s = UpperCase(S[0] == '$' ? S.substr(1) : S);
  Assert(!s.empty() && IsLetter(s[0]), "ConvertStrColumn: (Length(S) = 0) or not (S[1] in ['A'..'Z'])");
  // 64 is the code just before "A", so "A" counts 1. "BC" gives 2 * 26 + 3 = 55, and digits among
  // the next two characters are passed over, so "C12" gives 3.
  int n = s[0] - 64;
  for (size_t i = 1; i < 3 && i < s.size(); ++i)
    if (IsLetter(s[i])) n = n * 26 + (s[i] - 64);
  return n;
}

std::string ConvertIntColumn(int N) { return N < 1 ? std::string() : ColumnLetters(N); }

TCellRange StrToCellRange(const std::string& Cell) {
  std::string s = UpperCase(StringReplace(Cell, "$", ""));
  size_t letters = 0;
  while (letters < s.size() && IsLetter(s[letters])) ++letters;
  // "$C$12" gives column "C" and row 12. A whole-column range such as "A:K" has no row part and
  // therefore raises too.
  return {s.substr(0, letters), StrToInt(s.substr(letters))};
}

std::string CellRangeToStr(const TCellRange& Cell) { return Cell.Col + std::to_string(Cell.Row); }

TCellRange GetRangeFirstCell(const std::string& Range) { return StrToCellRange(FirstPart(Range)); }
TCellRange GetRangeLastCell(const std::string& Range) { return StrToCellRange(LastPart(Range)); }

std::string ShiftCellRow(const std::string& Cell, int Delta) {
  return WithRow(Cell, StrToCellRange(Cell).Row + Delta);
}

std::string ShiftRangeFirstRow(const std::string& Range, int Delta) {
  return ShiftCellRow(FirstPart(Range), Delta) + ":" + CellRangeToStr(GetRangeLastCell(Range));
}

// A lone cell comes back with two corners: "B7" and a Delta of 2 give "B7:B9".
std::string ShiftRangeLastRow(const std::string& Range, int Delta) {
  return CellRangeToStr(GetRangeFirstCell(Range)) + ":" + ShiftCellRow(LastPart(Range), Delta);
}

std::string SetRangeFirstRow(const std::string& Range, int Row) {
  return WithRow(FirstPart(Range), Row) + ":" + CellRangeToStr(GetRangeLastCell(Range));
}

std::string SetRangeLastRow(const std::string& Range, int Row) {
  return CellRangeToStr(GetRangeFirstCell(Range)) + ":" + WithRow(LastPart(Range), Row);
}

// Both end rows count: "A5:K7" has 7 - 5 + 1 = 3 rows.
int GetRangeRowCount(const std::string& Range) { return GetRangeLastRow(Range) - GetRangeFirstRow(Range) + 1; }
int GetRangeFirstRow(const std::string& Range) { return GetRangeFirstCell(Range).Row; }
int GetRangeLastRow(const std::string& Range) { return GetRangeLastCell(Range).Row; }
int GetRangeFirstCol(const std::string& Range) { return ConvertStrColumn(GetRangeFirstCell(Range).Col); }
int GetRangeLastCol(const std::string& Range) { return ConvertStrColumn(GetRangeLastCell(Range).Col); }
std::string GetRangeFirstColStr(const std::string& Range) { return ConvertIntColumn(GetRangeFirstCol(Range)); }
std::string GetRangeLastColStr(const std::string& Range) { return ConvertIntColumn(GetRangeLastCol(Range)); }

// Col and Row hold the current cell, so the caller handles the first cell before the first call.
// Columns 2 to 3 and rows 5 to 6 run B5, C5, B6, C6; at the end both stay on the last cell.
bool NextCellByRow(int& Col, int& Row, int FirstCol, int LastRow, int LastCol) {
  if (Col < LastCol) return ++Col, true;
  if (Row < LastRow) return ++Row, Col = FirstCol, true;
  return false;
}

bool NextCellByCol(int& Col, int& Row, int FirstRow, int LastRow, int LastCol) {
  if (Row < LastRow) return ++Row, true;
  if (Col < LastCol) return ++Col, Row = FirstRow, true;
  return false;
}

bool CellMatches(const TCellPair& Cell, uint8_t ARow, uint8_t ACol) {
  if (ARow && ACol) return Cell.Col == ACol && Cell.Row == ARow;
  if (ACol) return Cell.Col == ACol;
  if (ARow) return Cell.Row == ARow;
  return false;
}

void AutoFitMergedCell(TWorksheet& Sheet, const std::string& ColLetters, const std::string& RowText) {
  TXLRange cell = Sheet.Range(ColLetters + RowText);
  const TXLArea merge = cell.MergeArea().Area();
  double width = 0;
  // Three merged columns of width 10 give 3 * 10 + 3 * 2/3 = 32.
  for (int c = merge.Col1; c <= merge.Col2; ++c) width += Sheet.Columns(c).ColumnWidth() + 2.0 / 3;
  // Excel's AutoFit takes no account of merged cells, so the text is measured in a single cell
  // with the same font and total width.
  TXLRange scratch = Sheet.Range("HZ" + RowText);
  TXLRangeFont font = cell.Font(), scratchFont = scratch.Font();
  scratch.SetWrapText(true);
  scratchFont.SetSize(font.Size());
  scratchFont.SetName(font.Name());
  scratchFont.SetItalic(font.Italic());
  scratchFont.SetBold(font.Bold());
  scratch.SetValue(cell.Text());
  // The width decides where the text wraps, so it has to be set before the row is fitted.
  scratch.SetColumnWidth(width);
  scratch.EntireRow().AutoFit();
  cell.SetRowHeight(scratch.RowHeight());
  // Cleared only after its height has been read; otherwise a copy of the text would stay in the
  // sheet.
  scratch.Clear();
}

namespace {

// Pieces of at most 1024 characters, each ending after its last "," when it
// was cut there.
std::vector<std::string> CutText(const std::u32string& Text) {
  constexpr size_t Limit = 1024;
  std::vector<std::string> pieces;
  for (size_t from = 0; from < Text.size();) {
    std::u32string piece = Text.substr(from, Limit);
    // In a text of 1500 characters whose last comma within the first 1024 is at index 999, the
    // pieces have 1000 and 500 characters. Without a comma the full 1024 are kept. A piece is
    // never empty, so the loop always advances.
    if (piece.size() == Limit)
      if (size_t comma = piece.rfind(U','); comma != std::u32string::npos) piece.resize(comma + 1);
    from += piece.size();
    pieces.push_back(Utf8Encode(piece));
  }
  return pieces;
}

}  // namespace

void SplitLongCellText(TWorksheet& Sheet, const std::string& ColLetters, const std::string& RowText, bool AutoFit,
                       int& AddedRows) {
  TXLRange cell = Sheet.Range(ColLetters + RowText);
  TXLValue value = cell.Value();
  std::u32string text =
      value.IsError() ? std::u32string() : Utf8Decode(ValueText(value, Sheet.Workbook().Application().Locale));
  if (text.size() <= 1024) {
    if (AutoFit) AutoFitMergedCell(Sheet, ColLetters, RowText);
    return;
  }
  const int row = cell.Row(), col = cell.Column();
  const int lastCol = cell.MergeArea().Area().Col2;
  std::vector<std::string> pieces = CutText(text);
  // A text over the limit gives at least two pieces, so at least one row is inserted.
  const int added = int(pieces.size()) - 1;
  Sheet.Rows(row + 1, row + added).Insert(xlShiftDown);
  for (int i = 0; i <= added; ++i) {
    // Inserted rows get the columns of the original merge, and get them before the fit, which
    // takes its width from the merge.
    if (i > 0 && lastCol != col) Sheet.Range(CellAddress(row + i, col) + ":" + CellAddress(row + i, lastCol)).Merge();
    Sheet.Cells(row + i, col).SetValue(pieces[i]);
    if (AutoFit) AutoFitMergedCell(Sheet, ColLetters, std::to_string(row + i));
  }
  // Added to the old count, so a caller can total the rows over several cells.
  AddedRows += added;
}
