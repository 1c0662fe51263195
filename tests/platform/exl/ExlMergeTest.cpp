#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

#include "Excel.h"

namespace {

bool Before(const TXLArea& a, const TXLArea& b) {
  return std::tie(a.Row1, a.Col1, a.Row2, a.Col2) < std::tie(b.Row1, b.Col1, b.Row2, b.Col2);
}

// The sheet's merges against a plain list kept beside it: the same set, no
// two overlapping, and every cell of the used rows finds the merge the list
// says (the row index agrees with the list).
void ExpectMerges(const TWorksheet& sheet, std::vector<TXLArea> expected, int lastRow) {
  std::vector<TXLArea> actual = sheet.Merges();
  std::sort(actual.begin(), actual.end(), Before);
  std::sort(expected.begin(), expected.end(), Before);
  ASSERT_EQ(actual, expected);
  for (size_t i = 1; i < actual.size(); ++i)
    for (size_t j = 0; j < i; ++j) ASSERT_FALSE(actual[i].Intersects(actual[j])) << AreaAddress(actual[i]);
  for (int r = 1; r <= lastRow; ++r)
    for (int c = 1; c <= 10; ++c) {
      auto it = std::find_if(expected.begin(), expected.end(), [&](const TXLArea& m) { return m.Contains(r, c); });
      const TXLArea* found = sheet.MergeAt(r, c);
      if (it == expected.end())
        ASSERT_EQ(found, nullptr) << CellAddress(r, c);
      else
        ASSERT_TRUE(found && *found == *it) << CellAddress(r, c);
    }
}

// Rows of a merge after rows are inserted at `at` or deleted from `at`, as
// the spreadsheet moves them; nullopt when the merge goes.
std::optional<TXLArea> AfterInsert(TXLArea m, int at, int count) {
  if (m.Row1 >= at) m.Row1 += count;
  if (m.Row2 >= at) m.Row2 += count;
  return m;
}
std::optional<TXLArea> AfterDelete(TXLArea m, int at, int count) {
  auto move = [&](int row, bool first) {
    if (row < at) return row;
    if (row >= at + count) return row - count;
    return first ? at : at - 1;
  };
  m.Row1 = move(m.Row1, true), m.Row2 = move(m.Row2, false);
  if (m.Row1 > m.Row2 || (m.Rows() == 1 && m.Cols() == 1)) return std::nullopt;
  return m;
}

template <class Map>
std::vector<TXLArea> Mapped(const std::vector<TXLArea>& merges, Map map) {
  std::vector<TXLArea> out;
  for (const TXLArea& m : merges)
    if (std::optional<TXLArea> moved = map(m)) out.push_back(*moved);
  return out;
}

class ExlMerge : public ::testing::Test {
 protected:
  TXLApplication App;
  TWorkbook Book{App};
  TWorksheet& Sheet = Book.AddSheet("Data");
};

// A report's pattern: every output row merges the same columns, and now and
// then a tall merge runs down over many row blocks beside them.
TEST_F(ExlMerge, ManyMergesFollowRowEditsUnMergeAndColumnEdits) {
  std::vector<TXLArea> expected;
  for (int r = 1; r <= 300; ++r) {
    expected.push_back({r, 1, r, 2});
    expected.push_back({r, 4, r, 6});
    if (r % 40 == 7) expected.push_back({r, 8, r + 35, 9});
  }
  for (const TXLArea& m : expected) Sheet.Merge(m);
  ExpectMerges(Sheet, expected, 340);

  Sheet.InsertRows(50, 5);  // inside the tall merge of rows 47..82: it grows
  expected = Mapped(expected, [](const TXLArea& m) { return AfterInsert(m, 50, 5); });
  ExpectMerges(Sheet, expected, 345);

  Sheet.DeleteRows(100, 30);  // cuts the tall merges at 87 and 127 and drops whole rows
  expected = Mapped(expected, [](const TXLArea& m) { return AfterDelete(m, 100, 30); });
  ExpectMerges(Sheet, expected, 345);

  Sheet.UnMerge({200, 2, 215, 4});  // both row merges of rows 200..215, not the tall one
  std::erase_if(expected, [](const TXLArea& m) { return m.Intersects({200, 2, 215, 4}); });
  ExpectMerges(Sheet, expected, 345);

  Sheet.DeleteColumns(5, 2);  // D:F shrinks to one cell and goes; H:I moves to F:G
  expected = Mapped(expected, [](TXLArea m) -> std::optional<TXLArea> {
    if (m.Col1 == 4) return std::nullopt;
    if (m.Col1 == 8) m.Col1 -= 2, m.Col2 -= 2;
    return m;
  });
  ExpectMerges(Sheet, expected, 345);
}

TEST_F(ExlMerge, OverlappingMergeAbsorbsWhatItReachesAcrossRowBlocks) {
  Sheet.Merge({1, 2, 2, 3});   // B1:C2
  Sheet.Merge({4, 3, 50, 4});  // C4:D50, over several row blocks
  Sheet.Merge({50, 1, 60, 1}); // A50:A60
  Sheet.Merge({61, 1, 61, 2}); // A61:B61, touches none of them
  // A2:B4 reaches B1:C2 only; grown to A1:C4 it reaches C4:D50, then A50:A60.
  Sheet.Merge({2, 1, 4, 2});
  ExpectMerges(Sheet, {{1, 1, 60, 4}, {61, 1, 61, 2}}, 70);

  Sheet.Merge({61, 5, 61, 5});  // one cell is no merge
  Sheet.Merge({61, 2, 61, 3});  // A61:B61 grows to A61:C61
  ExpectMerges(Sheet, {{1, 1, 60, 4}, {61, 1, 61, 3}}, 70);
}

TEST_F(ExlMerge, AreaOutsideTheSheetRaisesNamingTheSheet) {
  for (TXLArea bad : {TXLArea{0, 1, 2, 2}, TXLArea{5, 1, 3, 2}, TXLArea{1, 1, XLMaxRows + 1, 1},
                      TXLArea{1, 0, 1, 2}, TXLArea{1, 2, 1, XLMaxCols + 1}}) {
    try {
      Sheet.Merge(bad);
      ADD_FAILURE() << "merged " << bad.Row1 << "," << bad.Col1 << ":" << bad.Row2 << "," << bad.Col2;
    } catch (const EEXLError& e) {
      EXPECT_NE(e.Message().find("\"Data\""), std::string::npos) << e.Message();
    }
  }
  EXPECT_TRUE(Sheet.Merges().empty());
}

TEST_F(ExlMerge, MergesReadFromAFileAreIndexed) {
  for (int r = 1; r <= 40; r += 2) Sheet.Merge({r, 1, r + 1, 3});
  Sheet.Merge({5, 5, 20, 5});
  std::string file = ::testing::TempDir() + "zk_exl_merges.xlsx";
  Book.SaveToFile(file);
  TWorkbook back(App);
  back.LoadFromFile(file);
  std::remove(file.c_str());
  ExpectMerges(back.Sheet(0), Sheet.Merges(), 45);

  // B10:F10 reaches A9:C10 and E5:E20; grown to A5:F20 it takes the pairs of rows 5..20.
  back.Sheet(0).Merge({10, 2, 10, 6});
  std::vector<TXLArea> expected{{5, 1, 20, 6}};
  for (int r = 1; r <= 40; r += 2)
    if (r < 5 || r > 20) expected.push_back({r, 1, r + 1, 3});
  ExpectMerges(back.Sheet(0), expected, 45);
}

}  // namespace

namespace {

// The merges inside an area come from the row index, in the sheet's order,
// without those that reach out of it (tall ones over several index blocks too).
TEST(ExlMergeWithin, OnlyMergesWhollyInsideInTheSheetsOrder) {
  TWorkbook book;
  TWorksheet& sheet = book.AddSheet("S");
  const std::vector<const char*> merges = {"A40:B41", "G1:H60", "A10:B11", "E12:F12", "A30:C30", "B14:C16", "A5:A6"};
  for (const char* m : merges) sheet.Range(m).Merge();
  std::vector<TXLArea> inside;
  for (const TXLArea& m : sheet.Merges())
    if (m.Row1 >= 10 && m.Row2 <= 41 && m.Col2 <= 8) inside.push_back(m);
  ASSERT_EQ(inside.size(), 5u);  // not G1:H60 (taller), not A5:A6 (above)
  EXPECT_EQ(sheet.MergesWithin({10, 1, 41, 8}), inside);
  EXPECT_EQ(sheet.MergesWithin({10, 1, 41, 2}), (std::vector<TXLArea>{ParseArea("A40:B41"), ParseArea("A10:B11")}));
  EXPECT_TRUE(sheet.MergesWithin({100, 1, 200, XLMaxCols}).empty());
  // A whole-rows copy brings the merges inside it only.
  sheet.Range("10:16").Copy(sheet.Range("A70"));
  EXPECT_NE(sheet.MergeAt(70, 1), nullptr);
  EXPECT_EQ(*sheet.MergeAt(74, 2), ParseArea("B74:C76"));
  EXPECT_EQ(sheet.MergeAt(70, 7), nullptr);
}

}  // namespace
