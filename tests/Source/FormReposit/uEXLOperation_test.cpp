/*
 * Checks the address arithmetic on column letters and range texts, the stepping through a range
 * cell by cell, and the splitting of texts too long for one cell. The first tests need only
 * strings and numbers; the long text tests work on a real sheet, because there rows are inserted,
 * merged and resized.
 */
#include <gtest/gtest.h>

#include "SysUtils.h"
#include "uEXLOperation.h"

namespace {

TEST(EXLOperation, ColumnLettersAndNumbers) {
  EXPECT_EQ(ConvertStrColumn("$ab"), 28);
  EXPECT_EQ(ConvertStrColumn("IV"), 256);
  EXPECT_EQ(ConvertStrColumn("A1B"), 28);  // a non-letter second does not stop the third
  // Only the first three characters count: A, B, C give 1 * 676 + 2 * 26 + 3 = 731.
  EXPECT_EQ(ConvertStrColumn("ABCD"), 731);
  EXPECT_THROW(ConvertStrColumn("1A"), EAssertionFailed);
  EXPECT_THROW(ConvertStrColumn(""), EAssertionFailed);
  EXPECT_EQ(ConvertIntColumn(26), "Z");
  EXPECT_EQ(ConvertIntColumn(27), "AA");
  EXPECT_EQ(ConvertIntColumn(702), "ZZ");
}

TEST(EXLOperation, RangeTexts) {
  EXPECT_EQ(ShiftRangeLastRow("A1:B5", 2), "A1:B7");
  // 3 - 5 would be row -2; rows are held at 1 or above.
  EXPECT_EQ(ShiftRangeFirstRow("A3:C9", -5), "A1:C9");
  EXPECT_EQ(SetRangeFirstRow("A3:C9", 4), "A4:C9");
  EXPECT_EQ(SetRangeLastRow("A3:C9", 12), "A3:C12");
  EXPECT_EQ(ShiftCellRow("$C12", -20), "C1");
  EXPECT_EQ(GetRangeRowCount("E30:J32"), 3);
  EXPECT_EQ(GetRangeFirstCol("A1:o7"), 1);
  EXPECT_EQ(GetRangeLastColStr("A1:o7"), "O");
  EXPECT_EQ(GetRangeLastRow("B7"), 7);
  TCellRange cell = StrToCellRange("AB12");
  EXPECT_EQ(cell.Col, "AB");
  EXPECT_EQ(cell.Row, 12);
  EXPECT_THROW(StrToCellRange("A1x"), EConvertError);
}

TEST(EXLOperation, WalkingARange) {
  // The start cell is entered by hand because each call moves first and reports afterwards. After
  // the last cell it returns false, so nothing is added twice.
  std::vector<std::pair<int, int>> byRow{{2, 2}}, byCol{{2, 2}};
  int col = 2, row = 2;
  while (NextCellByRow(col, row, 2, 3, 3)) byRow.push_back({col, row});
  EXPECT_EQ(byRow, (std::vector<std::pair<int, int>>{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
  col = 2, row = 2;
  while (NextCellByCol(col, row, 2, 3, 3)) byCol.push_back({col, row});
  EXPECT_EQ(byCol, (std::vector<std::pair<int, int>>{{2, 2}, {2, 3}, {3, 2}, {3, 3}}));
}

TEST(EXLOperation, CellMatches) {
  TCellPair cell{3, 10};
  EXPECT_TRUE(CellMatches(cell, 10, 0));
  EXPECT_TRUE(CellMatches(cell, 0, 3));
  EXPECT_TRUE(CellMatches(cell, 10, 3));
  EXPECT_FALSE(CellMatches(cell, 10, 4));
  // A zero row or column matches any value, but with both zero there is no criterion and nothing
  // matches.
  EXPECT_FALSE(CellMatches(cell, 0, 0));
}

class EXLLongTextTest : public ::testing::Test {
 protected:
  TXLApplication App;
  TWorkbook Book{App};
  TWorksheet& Sheet = Book.AddSheet("S");
};

TEST_F(EXLLongTextTest, LongTextIsCutAtCommasOverInsertedMergedRows) {
  std::string text;
  while (Utf8Length(text) < 2500) text += "позиция " + std::to_string(text.size()) + ", ";  // counted in characters
  text = Utf8Copy(text, 0, 2500);
  Sheet.Range("B5:D5").Merge();
  Sheet.Range("B5").SetValue(text);
  Sheet.Range("A6").SetValue("below");
  // Starts at 1 to show that the inserted rows are added to the caller's count, not assigned.
  int added = 1;
  SplitLongCellText(Sheet, "B", "5", false, added);
  // Two pieces hold at most 2048 of the 2500 characters, so a third is needed: two new rows, which
  // push "below" from row 6 to row 8.
  EXPECT_EQ(added, 1 + 2);
  std::string joined;
  for (int r = 5; r <= 7; ++r) {
    std::string piece = Sheet.Value(r, 2).String();
    EXPECT_LE(Utf8Length(piece), 1024);
    // The last piece ends where the text was cut to 2500 characters, which need not be a comma.
    if (r < 7) {
      EXPECT_EQ(piece.back(), ',');
    }
    joined += piece;
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(Sheet.Range("C6").MergeArea().Address(), "B6:D6");
  EXPECT_EQ(Sheet.Value(8, 1), TXLValue("below"));
}

TEST_F(EXLLongTextTest, ShortTextOnlyFitsTheMergedRow) {
  Sheet.Range("B2:C2").Merge();
  Sheet.Range("B2").SetWrapText(true);
  Sheet.Range("B2").SetValue(std::string(300, 'x'));
  int added = 0;
  SplitLongCellText(Sheet, "B", "2", true, added);
  // 300 characters are within the limit of 1024, so no row is inserted and only the height
  // changes.
  EXPECT_EQ(added, 0);
  EXPECT_GT(Sheet.Range("B2").RowHeight(), 30);
  EXPECT_TRUE(Sheet.Value(2, ColumnNumber("HZ")).IsEmpty());  // the scratch cell was emptied
}

}  // namespace
