// A1 addresses: column letters, cells, areas, whole rows and columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr int XLMaxRows = 1048576;
constexpr int XLMaxCols = 16384;

// A rectangle of cells, 1-based and inclusive. Whole columns run over all rows,
// whole rows over all columns.
struct TXLArea {
  int Row1 = 1, Col1 = 1, Row2 = 1, Col2 = 1;

  static TXLArea Cell(int row, int col) { return {row, col, row, col}; }
  int Rows() const { return Row2 - Row1 + 1; }
  int Cols() const { return Col2 - Col1 + 1; }
  bool WholeRows() const { return Col1 == 1 && Col2 == XLMaxCols; }
  bool WholeCols() const { return Row1 == 1 && Row2 == XLMaxRows; }
  bool Contains(int row, int col) const {
    return row >= Row1 && row <= Row2 && col >= Col1 && col <= Col2;
  }
  bool Intersects(const TXLArea& o) const {
    return Row1 <= o.Row2 && o.Row1 <= Row2 && Col1 <= o.Col2 && o.Col1 <= Col2;
  }
  bool operator==(const TXLArea&) const = default;
};

// "A" for 1, "Z" for 26, "AA" for 27 ... "XFD" for 16384.
std::string ColumnLetters(int col);
// The column of letters (case-insensitive, an optional leading "$"); 0 when
// the text is not a column within the sheet.
int ColumnNumber(std::string_view letters);
// "B7", "$B$7" with the "$" marks asked for.
std::string CellAddress(int row, int col, bool absRow = false, bool absCol = false);
// "B7" for one cell, "A5:K7", "I:I" for whole columns, "3:5" for whole rows.
std::string AreaAddress(const TXLArea& area);

// Parses one area without a sheet name: a cell, a cell range, a column range
// or a row range, "$" marks allowed. Raises EEXLError naming the text.
TXLArea ParseArea(std::string_view text);
// Parses a list of areas separated by "," or ";" or the given list separator.
std::vector<TXLArea> ParseAreas(std::string_view text, std::string_view listSeparator = ";");
