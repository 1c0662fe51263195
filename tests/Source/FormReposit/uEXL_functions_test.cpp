/*
 * Checks the conversion between cell names and row and column numbers, and collected cell values
 * that are gathered, shifted and then written onto a sheet of a workbook in memory.
 */
#include <gtest/gtest.h>

#include "uEXL_functions.h"

namespace {

class Upper : public TObject {
 public:
  void Compute(TObject*, const std::string& Source, std::string& Text) { Text = "<" + Source + ">"; }
};

TEST(EXLFunctions, CellTexts) {
  EXPECT_EQ(RowColToCell(5, 3), "C5");
  EXPECT_EQ(CellToRow("C15"), 15);
}

TEST(EXLFunctions, FirstValueWinsAndShiftedValuesLandLower) {
  TXLApplication app;
  TWorkbook book(app);
  TWorksheet& sheet = book.AddSheet("S");
  sheet.Range("B2").SetValue(12.5);
  Upper upper;
  TCellValues values;
  values.AddText(5, 3, "first");
  values.AddText(5, 3, "second");
  // The callback receives the text of source cell B2, 12.5 written with a decimal comma, and
  // returns it in angle brackets.
  values.AddComputed(4, 2, TCellValueCallback(&upper, &Upper::Compute), "B2");
  values.AddComputed(6, 2, TCellValueCallback(), "B2");
  ASSERT_EQ(values.Count(), 3);
  // Targets move down by two rows, 5 to 7, 4 to 6 and 6 to 8, while the source address B2 stays as
  // given.
  values.ShiftRows(2);
  EXPECT_EQ(values.IndexOf(7, 3), 0);
  EXPECT_EQ(values.IndexOf(5, 3), -1);
  values.WriteTo(sheet);
  EXPECT_EQ(sheet.Value(7, 3), TXLValue("first"));
  EXPECT_EQ(sheet.Value(6, 2), TXLValue("<12,5>"));
  EXPECT_EQ(sheet.Value(8, 2), TXLValue(12.5));  // no callback: the source text, read back as a number
}

TEST(EXLFunctions, RowOneAndColumnAAreNoTargets) {
  TXLApplication app;
  TWorkbook book(app);
  TWorksheet& sheet = book.AddSheet("S");
  // Row 1 and column 1 are each tried alone, with a valid partner, and the assertion text must
  // name the cell, such as " 1:3".
  for (auto [row, col] : {std::pair{1, 3}, std::pair{3, 1}}) {
    TCellValues values;
    values.AddText(row, col, "x");
    try {
      values.WriteTo(sheet);
      ADD_FAILURE();
    } catch (const EAssertionFailed& e) {
      EXPECT_NE(e.Message().find(" " + std::to_string(row) + ":" + std::to_string(col)), std::string::npos);
    }
  }
}

}  // namespace
