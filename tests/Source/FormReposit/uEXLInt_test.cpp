/*
 * Checks the helpers that write variant values into sheet ranges, delete rows and columns, fit
 * sizes to text and end copy mode. Every test starts with a fresh application, workbook and sheet,
 * prepares cells directly, calls a helper and reads the outcome back from the sheet or the
 * application.
 */
#include <gtest/gtest.h>

#include "uEXLInt.h"

namespace {

class EXLIntTest : public ::testing::Test {
 protected:
  TXLApplication App;
  TWorkbook Book{App};
  // Refers into Book, which is built on App, so the three must stay declared in this order.
  TWorksheet& Sheet = Book.AddSheet("S");
};

TEST_F(EXLIntTest, UnassignedLeavesTheTemplateTextNullClearsIt) {
  Sheet.Range("A1").SetValue("#DS.NAME");
  SetRangeValue(Sheet.Range("A1"), Unassigned);
  EXPECT_EQ(Sheet.Value(1, 1), TXLValue("#DS.NAME"));
  SetRangeValue(Sheet.Range("A1"), Null);
  EXPECT_TRUE(Sheet.Value(1, 1).IsEmpty());
}

TEST_F(EXLIntTest, SingleValuesFormulasAndListsFillTheRange) {
  SetRangeValue(Sheet.Range("A1:B1"), 2.5);
  EXPECT_EQ(Sheet.Value(1, 2), TXLValue(2.5));
  SetRangeValue(Sheet.Range("C1"), "=A1*2");
  EXPECT_EQ(Sheet.Range("C1").Formula(), "=A1*2");
  // Each element becomes one line, the unassigned one an empty line, and the number 3 turns into
  // text.
  SetRangeValue(Sheet.Range("D1"), VarArrayOf({"a", Unassigned, 3}));
  EXPECT_EQ(Sheet.Value(1, 4), TXLValue("a\n\n3"));
  SetRangeValue(Sheet.Range("E1"), VarArrayOf({""}));  // one empty element: a lone line feed stays
  EXPECT_EQ(Sheet.Value(1, 5), TXLValue("\n"));
}

TEST_F(EXLIntTest, CutCopyModeIsSwitchedOffOnlyWhenOn) {
  ClearCutCopyMode(App);
  EXPECT_FALSE(App.CutCopyMode());
  Sheet.Range("A1:B2").Copy();
  ASSERT_TRUE(App.CutCopyMode());
  ClearCutCopyMode(App);
  EXPECT_FALSE(App.CutCopyMode());
}

TEST_F(EXLIntTest, DeletesEntireRowsAndColumns) {
  Sheet.Range("A3").SetValue("row3");
  Sheet.Range("C1").SetValue("colC");
  DeleteRows(Sheet.Range("B1:B2"));
  EXPECT_EQ(Sheet.Value(1, 1), TXLValue("row3"));
  // Row 1 went with the first call and took colC along, so removing columns A and B brings only an
  // empty cell to A1.
  DeleteColumns(Sheet.Range("A5:B5"));
  EXPECT_TRUE(Sheet.Value(1, 1).IsEmpty());
}

TEST_F(EXLIntTest, AutoFitGrowsColumnsAndRowsToTheirText) {
  Sheet.Range("B2").SetValue(std::string(40, 'W'));
  double before = Sheet.Range("B2").ColumnWidth();
  AutoFitColumns(Sheet.Range("B2"));
  EXPECT_GT(Sheet.Range("B2").ColumnWidth(), before);
  Sheet.Range("C3").SetWrapText(true);
  Sheet.Range("C3").SetValue("one\ntwo\nthree");
  AutoFitRows(Sheet.Range("C3"));
  EXPECT_GT(Sheet.Range("C3").RowHeight(), 30);
}

}  // namespace
