#include <gtest/gtest.h>

#include "Excel.h"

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
  EXPECT_EQ(a1.Text(), "1\xC2\xA0" "234,50");
  EXPECT_EQ(a1.NumberFormat(), "#\xC2\xA0##0,00");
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
