/*
 * Checks that editing a sheet through its ranges keeps values, formulas, formats and layout
 * consistent. Each test starts from a fresh application, workbook and Data sheet, fills a few
 * cells, performs an edit and reads the result back through ranges or the sheet itself. Row and
 * column edits must also carry along merges, page breaks, defined names, the print area and
 * formulas on other sheets. The last tests gather row insertions in one TXLRowInserts and compare
 * the outcome with the same rows inserted one at a time.
 */
#include <gtest/gtest.h>

#include "Excel.h"
#include "NumberFormat.h"

namespace {

class ExlRange : public ::testing::Test {
 protected:
  TXLApplication App;
  TWorkbook Book{App};
  TWorksheet& Sheet = Book.AddSheet("Data");

  // Rows 1..6 of column A hold 1..6; B7 totals them.
  void FillColumn() {
    for (int r = 1; r <= 6; ++r) Sheet.SetValue(r, 1, double(r));
    Sheet.Range("B7").SetFormula("=SUM(A1:A6)");
  }
};

TEST_F(ExlRange, ValuesFormulasAndText) {
  TXLRange a1 = Sheet.Range("A1");
  a1.SetValue("1 234,5");  // typed text reads as a number in the locale
  EXPECT_EQ(a1.Value(), TXLValue(1234.5));
  a1.SetNumberFormat("# ##0,00");
  // The literal is split so that the digits 234 do not become part of the hex escape before them.
  EXPECT_EQ(a1.Text(), "1\xC2\xA0" "234,50");
  EXPECT_EQ(a1.NumberFormat(), "#\xC2\xA0##0,00");
  // The text format has to be in place before the value arrives: it is what keeps 007 as text,
  // where A1 above turned typed digits into a number.
  Sheet.Range("A2").SetNumberFormat("@");
  Sheet.Range("A2").SetValue("007");
  EXPECT_EQ(Sheet.Range("A2").Value(), TXLValue("007"));
  Sheet.Range("A3").SetValue("#DS.Name");
  EXPECT_EQ(Sheet.Range("A3").Value(), TXLValue("#DS.Name"));

  Sheet.Range("B1:B3").SetFormula("=A1*2");  // relative over the range
  EXPECT_EQ(Sheet.Range("B2").Formula(), "=A2*2");
  EXPECT_EQ(Sheet.Range("B1").Value(), TXLValue(2469.0));
  EXPECT_EQ(Sheet.Range("B1").FormulaR1C1(), "=RC[-1]*2");
  Sheet.Range("C1").SetFormulaR1C1("=RC[-1]+1");
  EXPECT_EQ(Sheet.Range("C1").Formula(), "=B1+1");
  Sheet.Range("D1").SetFormula("12.5");
  EXPECT_EQ(Sheet.Range("D1").Value(), TXLValue(12.5));
  EXPECT_EQ(Sheet.Range("D1").Formula(), "12.5");
  EXPECT_EQ(Sheet.Range("E1").NumberFormat(), "Основной");
}

TEST_F(ExlRange, NumberFormatsSetCellByCellFollowTheLocale) {
  // The same local texts, set over and over, in one locale and then in
  // another: each time the code that locale reads the text as.
  const struct {
    bool English;
    const char* Local;
    const char* Code;  // nullptr: as the locale translates it
  } cases[] = {
      {false, "# ##0,00", "#,##0.00"}, {false, "0,000", "0.000"}, {false, "ДД.ММ.ГГГГ", "dd.mm.yyyy"},
      {false, "Основной", "General"}, {true, "#,##0.00", "#,##0.00"}, {true, "0,000", nullptr},
      {true, "# ##0,00", nullptr},     {false, "0,000", "0.000"},
  };
  // Each case has its own row and each round its own column. The text 0,000 comes up in both
  // locales and again in Russian, so a translation remembered by text alone would fail here; from
  // the second round on, the cell must share the style id of column 1.
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(std::string(c.Local) + (c.English ? " (English)" : ""));
      App.Locale = c.English ? TXLLocale::English() : TXLLocale::Russian();
      const int row = int(i) + 1, col = round + 1;
      Sheet.Cells(row, col).SetNumberFormat(c.Local);
      const TXLXf& xf = Book.Styles().Xf(Sheet.StyleAt(row, col));
      EXPECT_EQ(Book.Styles().NumFmtCode(xf.NumFmt), c.Code ? c.Code : FormatCodeFromLocal(c.Local, App.Locale));
      if (round > 0) EXPECT_EQ(Sheet.StyleAt(row, col), Sheet.StyleAt(row, 1));  // one style per format
    }
  App.Locale = TXLLocale::Russian();
}

TEST_F(ExlRange, ClearAndClearContents) {
  Sheet.Range("A1:B2").SetValue(5.0);
  Sheet.Range("A1:B2").Font().SetBold(true);
  Sheet.Range("A1").ClearContents();
  EXPECT_TRUE(Sheet.Range("A1").Value().IsEmpty());
  EXPECT_TRUE(Sheet.Range("A1").Font().Bold());
  Sheet.Range("B1").Clear();
  EXPECT_FALSE(Sheet.Range("B1").Font().Bold());
  Sheet.Range("M:M").ClearContents();  // a whole column clears without touching a million cells
  EXPECT_EQ(Sheet.Range("B2").Value(), TXLValue(5.0));
}

TEST_F(ExlRange, InsertRowsMovesEverythingBelow) {
  FillColumn();
  Sheet.Range("A4:C4").Merge();
  Sheet.Range("A5").SetRowHeight(30);
  Sheet.Range("A6").EntireRow().SetHidden(true);
  Sheet.HPageBreaks().Add(Sheet.Range("A5"));
  Sheet.Range("A2").Font().SetBold(true);
  Book.SetName("Block", "Data!$A$3:$C$6");
  Sheet.PageSetup().SetPrintArea("A1:C7");

  // One row goes in at 3, so everything from row 3 down moves by one. The sum grows to A1:A7 but
  // stays 21 because the new row is blank, and the break set at row 5 is reported at 6.
  Sheet.Range("A3").EntireRow().Insert(xlShiftDown);

  EXPECT_EQ(Sheet.Range("B8").Formula(), "=SUM(A1:A7)");
  EXPECT_EQ(Sheet.Range("B8").Value(), TXLValue(21.0));
  EXPECT_EQ(Sheet.Range("A4").Value(), TXLValue(3.0));
  ASSERT_EQ(Sheet.Merges().size(), 1u);
  EXPECT_EQ(Sheet.Merges()[0], ParseArea("A5:C5"));
  EXPECT_EQ(Sheet.Range("A6").RowHeight(), 30);
  EXPECT_TRUE(Sheet.Range("A7").EntireRow().Hidden());
  EXPECT_EQ(Sheet.RowBreaks(), std::vector<int>{6});
  EXPECT_EQ(Book.FindName("Block")->Formula, "Data!$A$4:$C$7");
  EXPECT_EQ(Sheet.PageSetup().PrintArea(), "$A$1:$C$8");
  EXPECT_TRUE(Sheet.Range("A3").Font().Bold());  // the new row takes the format above
  EXPECT_TRUE(Sheet.Range("A3").Value().IsEmpty());
}

TEST_F(ExlRange, DeleteRowsAndColumns) {
  FillColumn();
  Sheet.Range("A8:B8").Merge();
  Sheet.Range("C1").SetFormula("=A3+A4");
  // Rows 3 and 4 go, leaving 1 + 2 + 5 + 6 = 14 in the sum. C1 pointed at both of them, so each
  // reference becomes #REF!, and the later column edits carry that text along unchanged.
  Sheet.Range("3:4").Delete(xlShiftToLeft);  // the shift has no effect on whole rows
  EXPECT_EQ(Sheet.Range("B5").Formula(), "=SUM(A1:A4)");
  EXPECT_EQ(Sheet.Range("B5").Value(), TXLValue(14.0));
  EXPECT_EQ(Sheet.Range("C1").Formula(), "=#REF!+#REF!");
  EXPECT_EQ(Sheet.Merges().front(), ParseArea("A6:B6"));

  Sheet.Range("A1").EntireColumn().Delete();
  EXPECT_EQ(Sheet.Range("A5").Formula(), "=SUM(#REF!)");
  EXPECT_TRUE(Sheet.Merges().empty());  // a merge shrunk to one cell is gone
  Sheet.Range("B:C").Insert();
  EXPECT_EQ(Sheet.Range("D1").Formula(), "=#REF!+#REF!");
  EXPECT_THROW(Sheet.Range("A1:B2").Delete(xlShiftUp), EEXLError);
}

TEST_F(ExlRange, BatchDeleteOfManyRows) {
  for (int r = 1; r <= 100; ++r) Sheet.SetValue(r, 1, double(r));
  Sheet.Range("B1").SetFormula("=SUM(A1:A100)");
  std::vector<TXLAxisEdit::TSpan> spans;
  // The spans name rows as they stand before the edit, so none is adjusted for the ones deleted
  // above it. The 50 odd numbers remain, 1 to 99, and sum to 50 * 50 = 2500.
  for (int r = 2; r <= 100; r += 2) spans.push_back({r, 1});  // the even rows
  Sheet.ApplyEdit(TXLAxisEdit::Delete(spans, XLMaxRows), true);
  EXPECT_EQ(Sheet.Range("A50").Value(), TXLValue(99.0));
  EXPECT_EQ(Sheet.Range("B1").Formula(), "=SUM(A1:A50)");
  EXPECT_EQ(Sheet.Range("B1").Value(), TXLValue(2500.0));
}

TEST_F(ExlRange, CopyWithFormatsHeightsAndRelativeFormulas) {
  Sheet.Range("A2").SetValue(3.0);
  Sheet.Range("B2").SetFormula("=A2*$A$1");
  Sheet.Range("A1").SetValue(10.0);
  Sheet.Range("B2").Interior().SetColorIndex(6);
  Sheet.Range("A2").SetRowHeight(25);
  Sheet.Range("C2:D2").Merge();
  // The copy lands 3 rows lower, so A2 becomes A5 while $A$1 stays, giving 3 * 10 = 30. Copying
  // whole rows also brings the height and the merge.
  Sheet.Range("2:2").Copy(Sheet.Range("A5"));
  EXPECT_EQ(Sheet.Range("B5").Formula(), "=A5*$A$1");
  EXPECT_EQ(Sheet.Range("B5").Value(), TXLValue(30.0));
  EXPECT_EQ(Sheet.Range("B5").Interior().ColorIndex(), 6);
  EXPECT_EQ(Sheet.Range("A5").RowHeight(), 25);
  EXPECT_EQ(Sheet.Range("C5").MergeArea().Address(), "C5:D5");

  Sheet.Range("B2").Copy(Sheet.Range("E9"));
  EXPECT_EQ(Sheet.Range("E9").Formula(), "=D9*$A$1");

  TWorkbook other(App);
  TWorksheet& out = other.AddSheet("Out");
  Sheet.Range("B2").Copy(out.Range("B2"));
  EXPECT_EQ(out.Range("B2").Interior().ColorIndex(), 6);
}

TEST_F(ExlRange, InsertOfMarkedRowsAndCutCopyMode) {
  Sheet.Range("A1").SetValue("head");
  Sheet.Range("A2").SetValue("#DS.NAME");
  Sheet.Range("B2").SetFormula("=A2&\"!\"");
  EXPECT_FALSE(App.CutCopyMode());
  // Copy without a target marks the row, and Insert then fills the new row with it. The mark
  // outlives an insert, so one Copy serves both; after it is switched off, Insert gives a blank
  // row.
  Sheet.Range("2:2").Copy();
  EXPECT_TRUE(App.CutCopyMode());
  Sheet.Range("3:3").Insert(xlShiftDown);
  Sheet.Range("4:4").Insert(xlShiftDown);
  EXPECT_EQ(Sheet.Range("A3").Value(), TXLValue("#DS.NAME"));
  EXPECT_EQ(Sheet.Range("B4").Formula(), "=A4&\"!\"");
  App.SetCutCopyMode(false);
  EXPECT_FALSE(App.CutCopyMode());
  Sheet.Range("5:5").Insert();
  EXPECT_TRUE(Sheet.Range("A5").Value().IsEmpty());
}

TEST_F(ExlRange, BordersInteriorFontAlignment) {
  TXLRange block = Sheet.Range("B2:D4");
  // The edge indexes address the outline of the whole block, not of each cell, so C2 gets the top
  // line and C3 does not. xlInsideVertical shows as the left border of C3 but not of B3, which
  // lies on the outline.
  block.Borders(xlEdgeTop).SetLineStyle(xlContinuous);
  block.Borders(xlEdgeTop).SetWeight(xlMedium);
  block.Borders(xlInsideVertical).SetLineStyle(xlDash);
  EXPECT_EQ(Sheet.Range("C2").Borders(xlEdgeTop).Weight(), xlMedium);
  EXPECT_EQ(Sheet.Range("C3").Borders(xlEdgeTop).LineStyle(), xlLineStyleNone);
  EXPECT_EQ(Sheet.Range("C3").Borders(xlEdgeLeft).LineStyle(), xlDash);
  EXPECT_EQ(Sheet.Range("B3").Borders(xlEdgeLeft).LineStyle(), xlLineStyleNone);
  block.Borders().SetLineStyle(xlLineStyleNone);
  EXPECT_EQ(Sheet.Range("C2").Borders(xlEdgeTop).LineStyle(), xlLineStyleNone);
  Sheet.Range("B2").Borders(xlEdgeBottom).SetColorIndex(3);
  EXPECT_EQ(Sheet.Range("B2").Borders(xlEdgeBottom).ColorIndex(), 3);
  EXPECT_EQ(Sheet.Range("B2").Borders(xlEdgeBottom).Color(), 0x0000FF);

  Sheet.Range("A1").Interior().SetColor(0x00C8FF);  // RGB(255, 200, 0)
  EXPECT_EQ(Sheet.Range("A1").Interior().Color(), 0x00C8FF);
  EXPECT_EQ(Sheet.Range("A1").Interior().Pattern(), xlSolid);
  Sheet.Range("A1").Interior().SetColorIndex(xlNone);
  EXPECT_EQ(Sheet.Range("A1").Interior().ColorIndex(), xlNone);

  TXLRange cell = Sheet.Range("E5");
  cell.Font().SetName("Arial");
  cell.Font().SetSize(8);
  cell.Font().SetItalic(true);
  cell.Font().SetColorIndex(3);
  cell.SetHorizontalAlignment(xlRight);
  cell.SetVerticalAlignment(xlCenter);
  cell.SetWrapText(true);
  cell.SetIndentLevel(2);
  EXPECT_EQ(cell.Font().Name(), "Arial");
  EXPECT_EQ(cell.Font().Size(), 8);
  EXPECT_TRUE(cell.Font().Italic());
  EXPECT_EQ(cell.Font().ColorIndex(), 3);
  EXPECT_EQ(cell.HorizontalAlignment(), xlRight);
  EXPECT_EQ(cell.VerticalAlignment(), xlCenter);
  EXPECT_TRUE(cell.WrapText());
  EXPECT_EQ(cell.IndentLevel(), 2);

  // XfCount is taken first so that the two identical changes can be seen to add one style between
  // them, not two.
  size_t styles = Book.Styles().XfCount();
  Sheet.Range("F5").Font().SetName("Tahoma");  // equal styles share one id
  Sheet.Range("G5").Font().SetName("Tahoma");
  EXPECT_EQ(Sheet.StyleAt(5, 6), Sheet.StyleAt(5, 7));
  EXPECT_EQ(Book.Styles().XfCount(), styles + 1);
  EXPECT_THROW(Sheet.Range("A1").Borders(99), EEXLError);
  EXPECT_THROW(Sheet.Range("A1").Interior().SetColorIndex(57), EEXLError);
}

TEST_F(ExlRange, WidthsHeightsHiddenAndAutoFit) {
  Sheet.Range("I:I").SetColumnWidth(0);
  EXPECT_TRUE(Sheet.Range("I1").EntireColumn().Hidden());
  EXPECT_EQ(Sheet.Range("I1").ColumnWidth(), 0);
  Sheet.Range("C1").SetColumnWidth(8.5);
  EXPECT_DOUBLE_EQ(Sheet.Range("C1").ColumnWidth(), 8.5);
  EXPECT_NEAR(Sheet.Range("D1").ColumnWidth(), 8.43, 0.01);
  Sheet.Range("A3").SetRowHeight(0);
  EXPECT_TRUE(Sheet.Range("3:3").Hidden());
  EXPECT_EQ(Sheet.Range("A3").RowHeight(), 0);

  Sheet.Range("B1").SetValue("short");
  Sheet.Range("B2").SetValue("a considerably longer text in this column");
  Sheet.Range("B:B").AutoFit();
  double wide = Sheet.Range("B1").ColumnWidth();
  EXPECT_GT(wide, 30);
  EXPECT_LT(wide, 50);

  Sheet.Range("C5").SetValue("слово слово слово слово слово слово слово слово");
  Sheet.Range("C5").SetWrapText(true);
  Sheet.Range("5:5").AutoFit();
  // Eight words of five letters with their spaces make 47 characters in a column 8.5 wide, so the
  // wrapped text needs more than four lines of 15 points.
  EXPECT_GE(Sheet.Range("C5").RowHeight(), 4 * 15);
  Sheet.Range("C5").SetWrapText(false);
  Sheet.Range("5:5").AutoFit();
  EXPECT_EQ(Sheet.Range("C5").RowHeight(), Sheet.DefaultRowHeight());
}

TEST_F(ExlRange, NavigationMergeAndPageSetup) {
  TXLRange block = Sheet.Range("B2:D4");
  EXPECT_EQ(block.Cells(2, 3).Address(), "D3");
  EXPECT_EQ(block.Offset(1, -1).Address(), "A3:C5");
  EXPECT_EQ(block.EntireRow().Address(), "2:4");
  EXPECT_EQ(block.EntireColumn().Address(), "B:D");
  EXPECT_EQ(Sheet.Range("A1:B2;D4").Address(), "A1:B2;D4");
  Sheet.Range("B2").SetValue("keep");
  Sheet.Range("C3").SetValue("lost");
  block.Merge();
  EXPECT_TRUE(Sheet.Range("C3").MergeCells());
  EXPECT_EQ(Sheet.Range("C3").MergeArea().Address(), "B2:D4");
  EXPECT_TRUE(Sheet.Range("C3").Value().IsEmpty());
  Sheet.Range("C3").UnMerge();
  EXPECT_FALSE(Sheet.Range("B2").MergeCells());
  // With true each row is merged on its own, giving B6:D6 and B7:D7.
  Sheet.Range("B6:D7").Merge(true);
  EXPECT_EQ(Sheet.Merges().size(), 2u);

  TXLPageSetup setup = Sheet.PageSetup();
  setup.SetCenterHeader("Отчёт");
  setup.SetRightFooter("&P из &N");
  setup.SetLeftHeader("A&&B");
  EXPECT_EQ(setup.CenterHeader(), "Отчёт");
  EXPECT_EQ(setup.LeftHeader(), "A&&B");
  EXPECT_EQ(setup.RightFooter(), "&P из &N");
  setup.SetOrientation(xlLandscape);
  EXPECT_EQ(setup.Orientation(), xlLandscape);
  Sheet.Range("A1").Select();
  EXPECT_EQ(App.SelectedSheet, &Sheet);
}

}  // namespace

// ---------------------------------------------------------------------------
// Blank rows inserted at many places by one edit

namespace {

// A sheet with formats, a merge, a break, formulas and names around the
// places where lines go in (rows 3, 5, 6 and 9).
void LayOut(TWorkbook& book, TWorksheet& sheet) {
  for (int r = 1; r <= 10; ++r) sheet.SetValue(r, 1, double(r));
  sheet.Range("A2:D2").Font().SetBold(true);
  sheet.Range("A2").SetRowHeight(25);
  sheet.Range("B5").SetNumberFormat("0.000");
  sheet.Range("B6:C7").Merge();  // two rows, the insertion at 6 moves it, the one at 7 none
  sheet.Range("E4").SetFormula("=SUM(A3:A9)");
  sheet.Range("E10").SetFormula("=A9+A3");
  sheet.HPageBreaks().Add(sheet.Range("A8"));
  // Defined names belong to the book, so the sheet's name goes in front to keep two laid-out
  // sheets from sharing one.
  book.SetName(sheet.Name() + "Block", sheet.Name() + "!$A$5:$A$6");
}

// Writes the sheet as text so two sheets can be compared at once: height, shown text, formula and
// style id for columns A to E down to the last row, then merges and breaks. Style ids are
// comparable only between sheets of one book. Defined names are not part of it and need their own
// checks.
std::string Dump(TWorksheet& sheet) {
  std::string out;
  for (int r = 1; r <= sheet.LastRow(); ++r) {
    out += std::to_string(r) + " h" + std::to_string(sheet.Range("A" + std::to_string(r)).RowHeight()) + ":";
    for (int c = 1; c <= 5; ++c) {
      TXLRange cell = sheet.Cells(r, c);
      out += " [" + cell.Text() + "|" + cell.Formula() + "|" + std::to_string(sheet.StyleAt(r, c)) + "]";
    }
    out += "\n";
  }
  for (TXLArea m : sheet.Merges()) out += "merge " + AreaAddress(m) + "\n";
  for (int b : sheet.RowBreaks()) out += "break " + std::to_string(b) + "\n";
  return out;
}

}  // namespace

TEST_F(ExlRange, RowsInsertedAtManyPlacesByOneEditAsOneAtATime) {
  TWorksheet& one = Book.AddSheet("One");
  TWorksheet& all = Book.AddSheet("All");
  LayOut(Book, one);
  LayOut(Book, all);
  TWorksheet& other = Book.AddSheet("Other");
  other.Range("A1").SetFormula("=One!A9+All!A9");
  other.Range("A2").SetFormula("=SUM(All!A5:A6)");

  // Lines as rows of the sheet before the insertion: two at 3, one at 5,
  // 6 and 9, in an order that is not the rows' order.
  const std::vector<int> at = {5, 3, 9, 3, 6};
  // Add takes rows as they stood before any insertion, Apply makes the single edit, and Row then
  // tells where each line ended up, numbered in the order of the Add calls.
  TXLRowInserts lines;
  for (int row : at) lines.Add(row);
  lines.Apply(all);
  // The same lines one at a time, each below the ones already in.
  int added = 0;
  // Here the rows must come in ascending order, each raised by the number already inserted: 3, 4,
  // 7, 9 and 13.
  for (int row : {3, 3, 5, 6, 9}) one.Range("A" + std::to_string(row + added++)).EntireRow().Insert(xlShiftDown);
  for (int i = 0; i < lines.Lines(); ++i) all.Cells(lines.Row(i), 4).SetValue(TXLValue(double(at[size_t(i)])));
  // The line at 5 follows both lines at 3 and lands on 7; the one at 9 has four before it and
  // lands on 13. The two at 3 keep their Add order, 3 and then 4.
  const std::vector<int> rows = {7, 3, 13, 4, 9};  // where each line stands
  for (size_t i = 0; i < at.size(); ++i) {
    EXPECT_EQ(lines.Row(int(i)), rows[i]) << i;
    one.Cells(rows[i], 4).SetValue(TXLValue(double(at[i])));
  }
  EXPECT_EQ(Dump(all), Dump(one));
  // E4 itself moves to E6 because two lines go in above it. Row 3 moves by 2 and row 9 by all 5,
  // so A3:A9 becomes A5:A14.
  EXPECT_EQ(all.Range("E6").Formula(), "=SUM(A5:A14)");
  EXPECT_EQ(all.Range("E15").Formula(), "=A14+A5");
  ASSERT_EQ(all.Merges().size(), 1u);
  EXPECT_EQ(all.Merges()[0], ParseArea("B10:C11"));
  EXPECT_EQ(all.RowBreaks(), std::vector<int>{12});
  EXPECT_TRUE(all.Range("A3").Font().Bold());  // the lines at 3 take the format of row 2
  EXPECT_EQ(all.Range("A4").RowHeight(), 25);
  EXPECT_EQ(all.Range("B9").NumberFormat(), "0.000");  // the line at 6 takes row 5's format
  // Row 5 has three lines at or above it and row 6 has four, giving 8 and 10. All and One also
  // read as column letters within XFD, and here they come back quoted.
  EXPECT_EQ(Book.FindName("AllBlock")->Formula, "'All'!$A$8:$A$10");
  EXPECT_EQ(Book.FindName("OneBlock")->Formula, "'One'!$A$8:$A$10");
  EXPECT_EQ(other.Range("A1").Formula(), "='One'!A14+'All'!A14");
  EXPECT_EQ(other.Range("A2").Formula(), "=SUM('All'!A8:A10)");
  EXPECT_EQ(lines.Moved(9), 14);
  EXPECT_EQ(lines.Moved(2), 2);
}

TEST_F(ExlRange, RowsInsertedByOneEditRefuseMisuse) {
  FillColumn();
  TXLRowInserts none;
  // An empty batch is allowed, yet Apply still uses it up: a second Apply or a later Add raises.
  none.Apply(Sheet);  // nothing to insert: the sheet stays
  EXPECT_EQ(Sheet.Range("B7").Formula(), "=SUM(A1:A6)");
  EXPECT_THROW(none.Apply(Sheet), EEXLError);
  EXPECT_THROW(none.Add(2), EEXLError);

  TXLRowInserts lines;
  EXPECT_THROW(lines.Add(0), EEXLError);
  EXPECT_THROW(lines.Row(0), EEXLError);
  // Three lines from XLMaxRows - 1 would end one row past the sheet. Add accepts them; Apply
  // refuses before changing anything, as the formula and the last row show.
  lines.Add(XLMaxRows - 1, 3);  // the lines themselves would pass the sheet's end
  EXPECT_THROW(lines.Apply(Sheet), EEXLError);
  EXPECT_EQ(Sheet.Range("B7").Formula(), "=SUM(A1:A6)");  // nothing moved
  EXPECT_EQ(Sheet.LastRow(), 7);
}
