// A1 texts of cells and ranges ("B7", "A5:K7", "$C12"): columns and rows,
// moving ranges as rows are inserted, walking a range cell by cell; and
// fitting long texts of cells into their rows.
#pragma once

#include <cstdint>
#include <string>

#include "Excel.h"

struct TCellRange {
  std::string Col;  // letters
  int Row = 0;
};

// A cell as CellMatches takes it.
struct TCellPair {
  int32_t Col = 0, Row = 0;
};

// A = 1, Z = 26, AA = 27: the first character and then the second and the
// third when they are letters A..Z; a leading "$" is dropped. An empty text
// or one not starting with a letter fails an assertion.
int ConvertStrColumn(const std::string& S);
std::string ConvertIntColumn(int N);  // "A" for 1, "AA" for 27, "ZZ" for 702

// "$" marks are ignored; a row that is not a number raises EConvertError.
TCellRange StrToCellRange(const std::string& Cell);
std::string CellRangeToStr(const TCellRange& Cell);
TCellRange GetRangeFirstCell(const std::string& Range);
TCellRange GetRangeLastCell(const std::string& Range);

std::string ShiftCellRow(const std::string& Cell, int Delta);  // never above row 1
std::string ShiftRangeFirstRow(const std::string& Range, int Delta);
std::string ShiftRangeLastRow(const std::string& Range, int Delta);
std::string SetRangeFirstRow(const std::string& Range, int Row);
std::string SetRangeLastRow(const std::string& Range, int Row);

int GetRangeRowCount(const std::string& Range);
int GetRangeFirstRow(const std::string& Range);
int GetRangeLastRow(const std::string& Range);
int GetRangeFirstCol(const std::string& Range);
int GetRangeLastCol(const std::string& Range);
std::string GetRangeFirstColStr(const std::string& Range);
std::string GetRangeLastColStr(const std::string& Range);

// The next cell along the row (then FirstCol of the next row), or down the
// column (then FirstRow of the next column); false after the last cell.
bool NextCellByRow(int& Col, int& Row, int FirstCol, int LastRow, int LastCol);
bool NextCellByCol(int& Col, int& Row, int FirstRow, int LastRow, int LastCol);

// With ARow and ACol both non-zero: both must match; with one of them: that
// one; with neither: false.
bool CellMatches(const TCellPair& Cell, uint8_t ARow, uint8_t ACol);

// Fits the row height of a (merged) cell to its text, measured in a scratch
// cell of column HZ as wide as the merge.
void AutoFitMergedCell(TWorksheet& Sheet, const std::string& ColLetters, const std::string& RowText);
// Spreads a text of more than 1024 characters over the rows below the cell
// (inserted), cutting after the last "," of each 1024 characters; AddedRows
// grows by the number of rows inserted.
void SplitLongCellText(TWorksheet& Sheet, const std::string& ColLetters, const std::string& RowText, bool AutoFit,
                       int& AddedRows);
