/*
 * Checks cell addresses, formula rewriting and formula evaluation. Addresses parse into areas of
 * 1-based rows and columns, and formulas go in and out as text, so the first tests need no
 * workbook. A TXLAxisEdit turns a batch of row or column spans into one mapping, queried directly
 * and through ShiftFormula. The evaluation tests share a fixture that writes each formula into one
 * cell of a fresh workbook and asks the workbook for its value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "Excel.h"
#include "Formula.h"

namespace {

TEST(ExlCellRef, ColumnLettersAndAreas) {
  EXPECT_EQ(ColumnLetters(1), "A");
  EXPECT_EQ(ColumnLetters(26), "Z");
  EXPECT_EQ(ColumnLetters(27), "AA");
  EXPECT_EQ(ColumnLetters(16384), "XFD");
  // Letters count in base 26 without a zero digit, so AB is 1 * 26 + 2 = 28; a dollar sign and
  // lower case make no difference. Zero is the answer for text that names no column, XFE being one
  // past the last column XFD.
  EXPECT_EQ(ColumnNumber("$ab"), 28);
  EXPECT_EQ(ColumnNumber("XFE"), 0);
  EXPECT_EQ(ColumnNumber("1"), 0);

  EXPECT_EQ(ParseArea("B7"), TXLArea::Cell(7, 2));
  EXPECT_EQ(ParseArea("$C$5:A1"), (TXLArea{1, 1, 5, 3}));
  EXPECT_EQ(ParseArea("I:I"), (TXLArea{1, 9, XLMaxRows, 9}));
  EXPECT_EQ(ParseArea("3:5"), (TXLArea{3, 1, 5, XLMaxCols}));
  EXPECT_EQ(AreaAddress(ParseArea("G:J")), "G:J");
  EXPECT_EQ(AreaAddress(ParseArea("3:5")), "3:5");
  std::vector<TXLArea> areas = ParseAreas("A1:B2;D4,F6", ";");
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(areas[2], TXLArea::Cell(6, 6));
  for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1:", "A1:B", "B2C"})
    EXPECT_THROW(ParseArea(bad), EEXLError) << bad;
}

TEST(ExlFormula, ShiftOnRowInsertAndDelete) {
  // Two rows go in before row 3, so a position of 3 or more gains 2: row 5 becomes 7 while row 2
  // stays. The ends of an area move by the same rule, which is why A1:A5 grows.
  auto insert = TXLAxisEdit::Insert({{3, 2}}, XLMaxRows);
  struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"A1+A3", "A1+A5"},              // at the insert moves
      {"SUM(A1:A5)", "SUM(A1:A7)"},    // an area across it grows
      {"SUM(A3:A5)", "SUM(A5:A7)"},    // an area starting at it moves
      {"SUM(A1:A2)", "SUM(A1:A2)"},    // above stays
      {"$B$4*2", "$B$6*2"},            // absolute references move too
      {"Other!A5", "Other!A5"},        // another sheet's reference stays
      {"Data!A5&\"A5\"", "Data!A7&\"A5\""},  // texts are not references
      {"SUM(B:B)", "SUM(B:B)"},        // whole columns do not move with rows
      {"SUM(4:6)", "SUM(6:8)"},
  };
  for (auto& c : cases) EXPECT_EQ(ShiftFormula(c.In, "Data", "Data", insert, true), c.Out) << c.In;

  auto remove = TXLAxisEdit::Delete({{3, 2}}, XLMaxRows);
  EXPECT_EQ(ShiftFormula("A3+A5", "Data", "Data", remove, true), "#REF!+A3");
  EXPECT_EQ(ShiftFormula("SUM(A2:A6)", "Data", "Data", remove, true), "SUM(A2:A4)");
  EXPECT_EQ(ShiftFormula("SUM(A3:A4)", "Data", "Data", remove, true), "SUM(#REF!)");
  auto cols = TXLAxisEdit::Insert({{2, 1}}, XLMaxCols);
  // The formula stands on Data and the edit is on My data, so the unqualified B1 stays though
  // column 2 is where the insertion happens; only the qualified C1 moves.
  EXPECT_EQ(ShiftFormula("A1+B1+'My data'!C1", "Data", "My data", cols, false), "A1+B1+'My data'!D1");
}

TEST(ExlFormula, BatchEditMapsEveryPosition) {
  // Spans are given in positions before the edit, in any order, and repeats at one position add
  // up. Row 10 is pushed by 2 from the span at 3 and by 1 twice at 10, giving 14.
  auto edit = TXLAxisEdit::Insert({{10, 1}, {3, 2}, {10, 1}}, XLMaxRows);
  EXPECT_EQ(edit.MapPoint(2), 2);
  EXPECT_EQ(edit.MapPoint(3), 5);
  EXPECT_EQ(edit.MapPoint(10), 14);
  EXPECT_EQ(edit.Delta(), 4);
  auto del = TXLAxisEdit::Delete({{5, 3}, {6, 4}}, XLMaxRows);  // overlapping: 5..9
  EXPECT_FALSE(del.MapPoint(9));
  EXPECT_EQ(del.MapPoint(10), 5);
  // A span that reaches the sheet's last row keeps that end through a deletion, so a whole-column
  // reference stays whole instead of ending 5 rows short.
  EXPECT_EQ(del.MapSpan(1, XLMaxRows)->second, XLMaxRows);
}

// Many spans, some at one position, some overlapping, against a sheet of
// positions moved one by one.
TEST(ExlFormula, BatchEditOfManySpansMapsAsPositionsMovedOneByOne) {
  const int n = 400;
  std::vector<TXLAxisEdit::TSpan> spans;
  // Starts lie between 1 and 390 and counts between 1 and 5, so the spans stay within the 400
  // modelled positions. Some overlap: i = 22 gives 35..39 and i = 1 gives 38..40.
  for (int i = 0; i < 60; ++i) spans.push_back({1 + (i * 37) % (n - 10), 1 + (i * 7) % 5});
  for (bool insert : {true, false}) {
    TXLAxisEdit edit = insert ? TXLAxisEdit::Insert(spans, n * 2) : TXLAxisEdit::Delete(spans, n * 2);
    // The positions after the edit: 0 for a new one, else the old position.
    std::vector<int> after;
    std::vector<int> added(n + 2, 0);
    std::vector<bool> gone(n + 2, false);
    for (auto s : spans)
      if (insert)
        added[s.At] += s.Count;
      else
        for (int x = s.At; x < s.At + s.Count && x <= n; ++x) gone[x] = true;
    int delta = 0;
    for (int x = 1; x <= n; ++x) {
      after.insert(after.end(), added[x], 0);
      if (!gone[x]) after.push_back(x);
    }
    for (int x = 1; x <= n; ++x) delta += insert ? added[x] : -int(gone[x]);
    EXPECT_EQ(edit.Delta(), delta) << insert;
    auto where = [&](int x) -> std::optional<int> {
      auto it = std::find(after.begin(), after.end(), x);
      return it == after.end() ? std::nullopt : std::optional<int>(int(it - after.begin()) + 1);
    };
    for (int x = 1; x <= n; ++x) EXPECT_EQ(edit.MapPoint(x), where(x)) << insert << " " << x;
    for (int a = 1; a <= n; a += 13)
      for (int b = a; b <= n; b += 29) {
        std::optional<std::pair<int, int>> expected;
        if (insert) {
          expected = std::pair{*where(a), *where(b)};
        } else {
          // A deletion pulls the ends inward to the first and last survivors, and a span with no
          // survivor maps to nullopt. After an insertion both ends simply move as points.
          int first = a, last = b;
          while (first <= b && gone[first]) ++first;
          while (last >= a && gone[last]) --last;
          if (first <= last) expected = std::pair{*where(first), *where(last)};
        }
        EXPECT_EQ(edit.MapSpan(a, b), expected) << insert << " " << a << ":" << b;
      }
  }
}

TEST(ExlFormula, CopyAndR1C1) {
  EXPECT_EQ(OffsetFormula("A1*$B$1+B$2+$C3", 2, 1), "B3*$B$1+C$2+$C5");
  EXPECT_EQ(OffsetFormula("A1", -1, 0), "#REF!");
  // R1C1 offsets are relative to the given cell, here F10: F5 is 5 rows up in the same column, and
  // B7 is 3 up and 4 left. Absolute parts carry no brackets.
  EXPECT_EQ(FormulaToR1C1("SUM(F5:F9)+$A$1+B7", 10, 6), "SUM(R[-5]C:R[-1]C)+R1C1+R[-3]C[-4]");
  EXPECT_EQ(FormulaFromR1C1("SUM(R[-5]C:R[-1]C)+R1C1+RC[-1]", 10, 6), "SUM(F5:F9)+$A$1+E10");
  EXPECT_EQ(FormulaFromR1C1("ROUND(RC[-1],2)", 3, 3), "ROUND(B3,2)");
  EXPECT_THROW(FormulaFromR1C1("R[-5]C", 2, 1), EEXLError);
}

class ExlEvaluate : public ::testing::Test {
 protected:
  TXLApplication App;
  TWorkbook Book{App};
  TWorksheet& Sheet = Book.AddSheet("Data");

  // Every formula overwrites A100, away from the cells the tests fill; a formula that reads A100
  // would refer to itself.
  TXLValue Eval(const std::string& formula) {
    Sheet.SetFormula(100, 1, formula);
    return Book.Evaluate(Sheet, 100, 1);
  }
};

TEST_F(ExlEvaluate, OperatorsFunctionsAndReferences) {
  Sheet.SetValue(1, 1, 2.0);
  Sheet.SetValue(2, 1, 3.5);
  Sheet.SetValue(3, 1, "text");
  Sheet.SetValue(4, 1, true);
  Sheet.SetFormula(5, 1, "A1*10");
  Book.AddSheet("Other").SetValue(1, 1, 7.0);
  // A5 computes to 20, so SUM(A1:A5) is 2 + 3.5 + 20 = 25.5. Unary minus binds tighter than the
  // power, making -2^2 the square of -2, and ROUND takes halves away from zero.
  struct {
    const char* Formula;
    TXLValue Expected;
  } cases[] = {
      {"1+2*3", 7.0},
      {"-2^2", 4.0},
      {"(1+2)*3", 9.0},
      {"10/4", 2.5},
      {"50%", 0.5},
      {"1/0", TXLValue::Error("#DIV/0!")},
      {"A1+A3", TXLValue::Error("#VALUE!")},
      {"SUM(A1:A5)", 25.5},           // texts and booleans in ranges are skipped
      {"SUM(A1,2,TRUE)", 5.0},        // direct booleans count
      {"COUNT(A1:A5)", 3.0},
      {"MIN(A1:A5)", 2.0},
      {"MAX(A1:A5,100)", 100.0},
      {"ABS(-3)", 3.0},
      {"ROUND(2.675,2)", 2.68},
      {"ROUND(-2.5,0)", -3.0},
      {"ROUND(1234,-2)", 1200.0},
      {"IF(A1>1,\"big\",\"small\")", "big"},
      {"IF(A1=2,A2)", 3.5},
      {"IF(0,1)", false},
      {"\"a\"&A1&\"b\"", "a2b"},
      {"A2&\"\"", "3,5"},             // numbers join in the user's locale
      {"\"abc\"=\"ABC\"", true},
      {"\"a\"<1", false},             // texts sort after numbers
      {"A9=0", true},                 // an empty cell is 0
      {"Other!A1*2", 14.0},
      {"SUM(Other!A1:A3)", 7.0},
      {"NOSUCH(1)", TXLValue::Error("#NAME?")},
      {"Missing!A1", TXLValue::Error("#REF!")},
  };
  for (auto& c : cases) EXPECT_EQ(Eval(c.Formula), c.Expected) << c.Formula;
}

// A template's formula is outside text: nesting beyond the evaluator's limit
// is an EEXLError naming the position, not a stack overflow.
TEST_F(ExlEvaluate, DeepNestingRaisesWithThePosition) {
  auto repeat = [](const std::string& part, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += part;
    return text;
  };
  const std::string tooDeep[] = {
      repeat("(", 20000) + "1" + repeat(")", 20000),
      repeat("-", 20000) + "1",
      repeat("ABS(", 20000) + "1",
      repeat("1=", 20000) + "1",
  };
  for (const std::string& formula : tooDeep) {
    try {
      Eval(formula);
      ADD_FAILURE() << "evaluated " << formula.size() << " characters";
    } catch (const EEXLError& e) {
      EXPECT_NE(std::string(e.what()).find("nested deeper than 256 levels at position "), std::string::npos)
          << e.what();
    }
  }
  // The check looks for the 129th parenthesis although the limit is 256 levels, which fits two
  // levels spent on each one. The 60 parentheses below then need about 120.
  try {
    Eval(repeat("(", 20000) + "1");
  } catch (const EEXLError& e) {
    EXPECT_NE(std::string(e.what()).find("at position 129"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Eval(repeat("(", 60) + "1+2" + repeat(")", 60)), TXLValue(3.0));
  EXPECT_EQ(Eval(repeat("ABS(", 40) + "-2" + repeat(")", 40)), TXLValue(2.0));
}

TEST_F(ExlEvaluate, CircularReferenceDoesNotHang) {
  Sheet.SetFormula(1, 1, "B1+1");
  Sheet.SetFormula(1, 2, "A1+1");
  Book.Calculate();
  EXPECT_TRUE(Sheet.Value(1, 1).IsNumber());
}

TEST_F(ExlEvaluate, DefinedNameAsReference) {
  Sheet.SetValue(1, 2, 5.0);
  Sheet.SetValue(2, 2, 6.0);
  Book.SetName("Amounts", "Data!$B$1:$B$2");
  EXPECT_EQ(Eval("SUM(Amounts)"), TXLValue(11.0));
}

}  // namespace
