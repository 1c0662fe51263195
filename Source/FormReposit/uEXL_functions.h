// Cell values a report collects while it computes and writes into the sheet
// in one pass after the build, shifted by the rows inserted above them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes.h"
#include "Excel.h"

// "C5" for (5, 3): one-letter columns only.
std::string RowColToCell(int Row, int Col);
int CellToRow(const std::string& Cell);  // the number after the first character

// Computes the text of a value from the text of its source cell.
using TCellValueCallback = TMethod<TObject*, const std::string&, std::string&>;

class TCellValue : public TObject {
  ZK_CLASS(TCellValue, TObject)

 public:
  int Row = 0, Col = 0;
  bool Computed = false;
  std::string Text;        // a fixed value
  std::string SourceCell;  // a computed value: the A1 cell it is computed from
  TCellValueCallback Callback;

  // Row 1 and column A cannot be targets (an assertion).
  void WriteTo(TWorksheet& Sheet);
};

class TCellValues {
 public:
  // Add a value unless (Row, Col) has one already; the first one stays.
  void AddText(int Row, int Col, const std::string& Text);
  void AddComputed(int Row, int Col, const TCellValueCallback& Callback, const std::string& SourceCell);
  void ShiftRows(int Delta);
  int IndexOf(int Row, int Col) const;  // -1 when none
  TCellValue& GetItem(int I) const { return *FItems.at(I); }
  int Count() const { return int(FItems.size()); }
  // Every value, in the order of addition.
  void WriteTo(TWorksheet& Sheet);

 private:
  static int64_t Key(int Row, int Col) { return (int64_t(Row) << 20) | Col; }
  TCellValue* Add(int Row, int Col);
  std::vector<std::unique_ptr<TCellValue>> FItems;
  std::unordered_map<int64_t, int> FIndex;
};
