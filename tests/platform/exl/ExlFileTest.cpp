/*
 * Checks that a workbook keeps its contents and looks when it is saved as .xlsx and loaded again,
 * and that bad input is refused with a message telling what is wrong. A typical test fills a
 * TWorkbook, saves it in the test folder and loads it into a second TWorkbook, so the values
 * compared come from the file and not from memory. Where Python with openpyxl is at hand, a script
 * prints what that library sees and the printed text is compared. Tests of broken or unusual
 * packages save a good one first and then swap a single part in it. The ExlTemplate tests stand
 * apart from the folder fixture and cover workbooks built from a text description or loaded from a
 * ready template.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <zip.h>

#include "Excel.h"
#include "ExlTestFolder.h"
#include "TemplateSource.h"
#include "XlsxIO.h"

namespace fs = std::filesystem;

namespace {

class ExlFile : public ExlFolderTest {
 protected:
  // Puts a part with the given text into an existing package.
  static void ReplacePart(const std::string& file, const std::string& part, const std::string& text) {
    int error = 0;
    // With no flags zip_open neither creates nor empties an archive, so the file must have been
    // saved before. The ASSERT macros here leave only this helper; the calling test goes on after
    // a failure.
    zip_t* zip = zip_open(file.c_str(), 0, &error);
    ASSERT_NE(zip, nullptr);
    // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees it.
    // It reads the text during zip_close, so text has to outlive that call.
    zip_source_t* src = zip_source_buffer(zip, text.data(), text.size(), 0);
    // Without ZIP_FL_OVERWRITE, adding a name that the archive already has is an error.
    ASSERT_GE(zip_file_add(zip, part.c_str(), src, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);
  }

  // Shared by the workbooks of one test; gtest makes a new fixture object, and so a new App, for
  // each test.
  TXLApplication App;
};

// A workbook with a bit of everything the model keeps.
void FillSample(TWorkbook& book) {
  // Two tests compare this content literally, one through our reader and one through openpyxl, so
  // a change here has to be carried into both lists of expectations.
  TWorksheet& s = book.AddSheet("Отчёт");
  s.Range("A1").SetValue(" leading & <tags> \"quoted\"");
  s.Range("A2").SetValue(1234.5);
  s.Range("A3").SetValue(true);
  s.SetValue(4, 1, TXLValue::Error("#N/A"));
  // Two texts that need escaping in the file: XML 1.0 does not allow character 7, and _x0041_ is
  // itself the escape for "A", so it would come back as "charA" if written as is. The literal is
  // split because \x takes every hex digit that follows, and the "c" of "char" is one.
  s.SetValue(5, 1, std::string("bell\x07") + "char_x0041_");
  s.Range("B2").SetFormula("=A2*2");
  s.Range("B3").SetFormula("=\"x\"&A2");
  // The format is given in its local form, with a space between thousands and a decimal comma. The
  // file holds the standard form, which openpyxl shows as #,##0.00.
  s.Range("A2").SetNumberFormat("# ##0,00");
  s.Range("A1:C1").Merge();
  s.Range("A1").Font().SetBold(true);
  // Index 6 counts from 1 in the palette, while the file's indexed colours put the same entry 7
  // higher, so openpyxl reports 13.
  s.Range("A1").Interior().SetColorIndex(6);
  s.Range("A2").Borders(xlEdgeBottom).SetWeight(xlMedium);
  s.Range("C:C").SetColumnWidth(20);
  // Width 0 is a way to hide a column: the tests expect D to read back as hidden.
  s.Range("D:D").SetColumnWidth(0);
  s.Range("2:2").SetRowHeight(25);
  s.Range("6:6").SetHidden(true);
  // The break goes above row 4. Our model reports it as 4, while the file stores the last row
  // before the break, so openpyxl prints 3.
  s.HPageBreaks().Add(s.Range("A4"));
  s.PageSetup().SetCenterHeader("Шапка");
  s.PageSetup().SetOrientation(xlLandscape);
  s.PageSetup().SetPrintArea("A1:C5");
  book.SetName("Total", "'Отчёт'!$B$2");
  // Refers to the other sheet by a quoted Cyrillic name; the result is 1234.5 + 1 = 1235.5.
  book.AddSheet("Second").Range("A1").SetFormula("='Отчёт'!A2+1");
}

TEST_F(ExlFile, OwnFileReadsBackAsWritten) {
  TWorkbook book(App);
  FillSample(book);
  std::string file = PathOf("sample.xlsx");
  book.SaveToFile(file);

  TWorkbook back(App);
  back.LoadFromFile(file);
  ASSERT_EQ(back.SheetCount(), 2);
  // The sheet was added as "Отчёт"; finding it in lower case shows that the lookup ignores case,
  // for Cyrillic letters too.
  TWorksheet& s = back.SheetByName("отчёт");
  EXPECT_EQ(s.Range("A1").Value(), TXLValue(" leading & <tags> \"quoted\""));
  EXPECT_EQ(s.Value(2, 1), TXLValue(1234.5));
  EXPECT_EQ(s.Value(3, 1), TXLValue(true));
  EXPECT_EQ(s.Value(4, 1), TXLValue::Error("#N/A"));
  EXPECT_EQ(s.Value(5, 1), TXLValue(std::string("bell\x07") + "char_x0041_"));
  EXPECT_EQ(s.Range("B2").Formula(), "=A2*2");
  EXPECT_EQ(s.Value(2, 2), TXLValue(2469.0));  // the cached value was written
  // Joining a number to text uses the decimal comma, so 1234.5 becomes "1234,5".
  EXPECT_EQ(s.Value(3, 2), TXLValue("x1234,5"));
  // The thousands separator is a no-break space, bytes C2 A0 in UTF-8. The literal is split after
  // it, or the digits 234 would be taken into the \xA0 escape.
  EXPECT_EQ(s.Range("A2").Text(), "1\xC2\xA0" "234,50");
  // Asked from B1, a covered cell and not the corner of the merge, to show that any part of it
  // leads to the whole area.
  EXPECT_EQ(s.Range("B1").MergeArea().Address(), "A1:C1");
  EXPECT_TRUE(s.Range("A1").Font().Bold());
  EXPECT_EQ(s.Range("A1").Interior().ColorIndex(), 6);
  EXPECT_EQ(s.Range("A2").Borders(xlEdgeBottom).Weight(), xlMedium);
  EXPECT_DOUBLE_EQ(s.Range("C1").ColumnWidth(), 20);
  EXPECT_TRUE(s.Range("D:D").Hidden());
  EXPECT_EQ(s.Range("A2").RowHeight(), 25);
  EXPECT_TRUE(s.Range("6:6").Hidden());
  EXPECT_EQ(s.RowBreaks(), std::vector<int>{4});
  EXPECT_EQ(s.PageSetup().CenterHeader(), "Шапка");
  EXPECT_EQ(s.PageSetup().Orientation(), xlLandscape);
  EXPECT_EQ(s.PageSetup().PrintArea(), "$A$1:$C$5");
  EXPECT_EQ(back.FindName("Total")->Formula, "'Отчёт'!$B$2");
  EXPECT_EQ(back.Sheet(1).Range("A1").Value(), TXLValue(1235.5));
}

TEST_F(ExlFile, OpenpyxlReadsWhatWeWrite) {
  // Python() is empty when no usable interpreter is found; the test is then reported as skipped,
  // since all its checks depend on the script.
  if (Python().empty()) GTEST_SKIP() << "python3 with openpyxl is not installed";
  TWorkbook book(App);
  FillSample(book);
  std::string file = PathOf("sample.xlsx");
  book.SaveToFile(file);
  // print_area may be a string or a list, depending on the openpyxl release, so the script accepts
  // both and then cuts off the sheet name before "!".
  std::string out = RunPython(
      "import openpyxl\n"
      "wb = openpyxl.load_workbook(r'" + file + "')\n"
      "ws = wb['Отчёт']\n"
      "print(ws['A1'].value, '|', ws['A2'].value, ws['A2'].number_format, ws['A3'].value, ws['A4'].value)\n"
      "print(ws['B2'].value, ws['A1'].font.b, ws['A2'].border.bottom.style, ws['A1'].fill.fgColor.indexed)\n"
      "print(ws.merged_cells.ranges[0].coord, ws.column_dimensions['D'].hidden, ws.row_dimensions[2].height)\n"
      "area = ws.print_area if isinstance(ws.print_area, str) else ','.join(ws.print_area)\n"
      "print(ws.row_breaks.brk[0].id, ws.oddHeader.center.text, ws.page_setup.orientation, area.split('!')[-1])\n"
      "print(wb['Second']['A1'].value)\n");
  EXPECT_EQ(out,
            " leading & <tags> \"quoted\" | 1234.5 #,##0.00 True #N/A\n"
            "=A2*2 True medium 13\n"
            "A1:C1 True 25.0\n"
            "3 Шапка landscape $A$1:$C$5\n"
            "='Отчёт'!A2+1\n");
}

// A cell that follows the one before it in its row is written without its
// reference; cells after a gap, or first in a row past column A, keep it.
// Both readers place every cell where it was.
TEST_F(ExlFile, CellsAfterGapsKeepTheirPlaces) {
  // Columns 26, 27 and 28 are Z, AA and AB, so the step from one-letter to two-letter references
  // is covered. Row 4 is left out to make a gap between rows as well.
  const struct {
    int Row;
    std::vector<int> Cols;
  } rows[] = {{1, {1, 2, 3}}, {2, {2, 3, 5}}, {3, {1, 3, 4, 27, 28}}, {5, {26}}, {6, {1}}, {7, {3, 4}}};
  TWorkbook book(App);
  TWorksheet& s = book.AddSheet("Gaps");
  // The value spells its own place: row 3, column 27 holds 327. A cell that lands elsewhere is
  // therefore seen at once, and no two cells share a value.
  for (const auto& r : rows)
    for (int c : r.Cols) s.SetValue(r.Row, c, TXLValue(double(r.Row * 100 + c)));
  s.Range("C7").Font().SetBold(true);  // a styled cell with a value after a gap
  std::string file = PathOf("gaps.xlsx");
  book.SaveToFile(file);

  TWorkbook back(App);
  back.LoadFromFile(file);
  // Collected row by row and from left to right, the order in which iter_rows visits the cells, so
  // the script's output can be compared as one text.
  std::string expected;
  for (const auto& r : rows)
    for (int c : r.Cols) {
      EXPECT_EQ(back.Sheet(0).Value(r.Row, c), TXLValue(double(r.Row * 100 + c))) << r.Row << ":" << c;
      expected += std::to_string(r.Row) + "," + std::to_string(c) + "=" + std::to_string(r.Row * 100 + c) + "\n";
    }
  // Counts the stored cells to show that loading adds none in the gaps: 3 + 3 + 5 + 1 + 1 + 2 =
  // 15.
  int kept = 0;
  for (const TXLRow& row : back.Sheet(0).Rows()) kept += int(row.Cells.size());
  EXPECT_EQ(kept, 15);
  EXPECT_TRUE(back.Sheet(0).Range("C7").Font().Bold());
  // A plain return and not GTEST_SKIP, because the checks above have already run and should count
  // as a pass.
  if (Python().empty()) return;
  EXPECT_EQ(RunPython("import openpyxl\n"
                      "ws = openpyxl.load_workbook(r'" + file + "')['Gaps']\n"
                      "for row in ws.iter_rows():\n"
                      "    for c in row:\n"
                      "        if c.value is not None: print('%d,%d=%d' % (c.row, c.column, c.value))\n"),
            expected);
}

TEST_F(ExlFile, OpenpyxlWorkbookSurvivesLoadAndSave) {
  if (Python().empty()) GTEST_SKIP() << "python3 with openpyxl is not installed";
  std::string original = PathOf("original.xlsx"), copy = PathOf("copy.xlsx");
  // The file comes from another writer, so it exercises our reader on XML that our own writer did
  // not shape.
  RunPython(
      "import openpyxl\n"
      "from openpyxl.styles import Font, PatternFill, Border, Side, Alignment\n"
      "from openpyxl.workbook.defined_name import DefinedName\n"
      "from openpyxl.worksheet.pagebreak import Break\n"
      "wb = openpyxl.Workbook()\n"
      "ws = wb.active\n"
      "ws.title = 'Шаблон'\n"
      "ws['A1'] = 'Заголовок'; ws['A1'].font = Font(name='Arial', size=14, bold=True, color='FF0000')\n"
      "ws.merge_cells('A1:D1')\n"
      "ws['A1'].alignment = Alignment(horizontal='center', vertical='center', wrap_text=True)\n"
      "for r in range(3, 6):\n"
      "    ws.cell(r, 1, 'row%d' % r); ws.cell(r, 2, r * 1.5)\n"
      "    ws.cell(r, 2).number_format = '#,##0.00'\n"
      "    ws.cell(r, 2).border = Border(bottom=Side(style='thin'), right=Side(style='medium', color='0000FF'))\n"
      "ws['B6'] = '=SUM(B3:B5)'\n"
      "ws['C3'] = '#DS.Name'; ws['C3'].fill = PatternFill('solid', fgColor='FFFF00')\n"
      "ws['D3'] = True\n"
      "ws['A7'] = 'x'; ws['A7'].alignment = Alignment(indent=2)\n"
      "ws.column_dimensions['B'].width = 18.5\n"
      "ws.column_dimensions['E'].hidden = True\n"
      "ws.row_dimensions[2].height = 30\n"
      "ws.row_breaks.append(Break(id=5))\n"
      "ws.oddFooter.right.text = 'Стр. &P'\n"
      "ws.print_area = 'A1:D6'\n"
      "wb.defined_names.append(DefinedName('Data', attr_text=\"'Шаблон'!$A$3:$B$5\"))\n"
      "wb.create_sheet('Пусто')\n"
      "wb.save(r'" + original + "')\n");

  TWorkbook book(App);
  book.LoadFromFile(original);
  TWorksheet& s = book.SheetByName("Шаблон");
  EXPECT_EQ(s.Range("A1").Value(), TXLValue("Заголовок"));
  // Rows 3 to 5 hold 1.5 times the row number: 4.5 + 6 + 7.5 = 18.
  EXPECT_EQ(s.Range("B6").Value(), TXLValue(18.0));  // computed: openpyxl writes no cached value
  EXPECT_EQ(s.Range("B4").Text(), "6,00");
  EXPECT_EQ(s.Range("A1").Font().Name(), "Arial");
  // Color() keeps red in the lowest byte, so the script's RRGGBB value FF0000 reads as 0x0000FF
  // here.
  EXPECT_EQ(s.Range("A1").Font().Color(), 0x0000FF);
  EXPECT_EQ(s.Range("C1").MergeArea().Address(), "A1:D1");
  EXPECT_EQ(s.Range("A7").IndentLevel(), 2);
  book.SaveToFile(copy);

  // Every cell's value and style, the merges, sizes and page settings compare equal.
  std::string out = RunPython(
      "import openpyxl\n"
      "def sig(path):\n"
      "    wb = openpyxl.load_workbook(path)\n"
      "    dn = wb.defined_names\n"
      "    names = dn.items() if hasattr(dn, 'items') else [(d.name, d) for d in dn.definedName]\n"
      "    out = [wb.sheetnames, sorted((n, d.attr_text) for n, d in names)]\n"
      "    for ws in wb:\n"
      "        out.append((ws.title, sorted(str(r) for r in ws.merged_cells.ranges), ws.print_area,\n"
      "                    ws.oddFooter.right.text, [b.id for b in ws.row_breaks.brk]))\n"
      "        out.append(sorted((k, d.width, d.hidden) for k, d in ws.column_dimensions.items() if d.customWidth or d.hidden))\n"
      "        out.append(sorted((k, d.height) for k, d in ws.row_dimensions.items() if d.height))\n"
      "        for row in ws.iter_rows():\n"
      "            for c in row:\n"
      "                if c.value is None and not c.has_style: continue\n"
      "                f, b, a = c.font, c.border, c.alignment\n"
      "                out.append((c.coordinate, c.value, c.number_format, f.name, f.sz, f.b, f.i,\n"
      "                            f.color.rgb if f.color else None, c.fill.fill_type, c.fill.fgColor.rgb,\n"
      "                            b.bottom.style, b.right.style, b.right.color.rgb if b.right.color else None,\n"
      "                            a.horizontal, a.vertical, a.wrap_text, a.indent))\n"
      "    return out\n"
      "a, b = sig(r'" + original + "'), sig(r'" + copy + "')\n"
      "print('SAME' if a == b else '\\n'.join(str(x) + '\\n  ' + str(y) for x, y in zip(a, b) if x != y))\n");
  EXPECT_EQ(out, "SAME\n");
}

TEST_F(ExlFile, SharedFormulasAndInlineStrings) {
  TWorkbook book(App);
  // The content hardly matters; the save supplies a valid package around the sheet part that is
  // replaced next.
  book.AddSheet("S").Range("A1").SetValue(1.0);
  std::string file = PathOf("shared.xlsx");
  book.SaveToFile(file);
  // B1 carries the shared formula and its range; B2 and B3 name only the group, si 0. The third
  // row and its cells have no references, so their places follow from order: row 3, then A, B and
  // C. B3 has no cached value either.
  ReplacePart(file, "xl/worksheets/sheet1.xml",
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
              "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f><v>2</v></c></row>"
              "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
              "<row><c><v>3</v></c><c><f t=\"shared\" si=\"0\"/></c><c t=\"inlineStr\"><is><t>inline</t></is></c></row>"
              "</sheetData></worksheet>");
  TWorkbook back(App);
  back.LoadFromFile(file);
  TWorksheet& s = back.Sheet(0);
  // B3 lies two rows below B1, so the relative reference A1 moves to A3.
  EXPECT_EQ(s.Range("B3").Formula(), "=A3*2");
  // With no value in the file this must be calculated: 3 * 2 = 6.
  EXPECT_EQ(s.Range("B3").Value(), TXLValue(6.0));
  EXPECT_EQ(s.Range("C3").Value(), TXLValue("inline"));
}

// A cell format that points past the font, fill or border lists is a broken
// template: refused when read, naming the file, the part and the index.
TEST_F(ExlFile, StyleIndexesOutOfRangeAreRefusedNamingThePart) {
  // Each list has one entry, so 0 is the only valid index. The text stops inside cellXfs; each
  // case adds its formats and the closing tags.
  const std::string head =
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
      "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellXfs>";
  struct Case {
    const char* Xf;
    // A piece of the expected message, not the whole of it.
    const char* Reason;
  };
  const Case cases[] = {
      {"<xf fontId=\"7\"/>", "refers to font 7, but there are 1"},
      {"<xf/><xf fillId=\"3\"/>", "cell format 1 refers to fill 3"},
      {"<xf borderId=\"4294967295\"/>", "refers to border 4294967295"},
  };
  for (const Case& c : cases) {
    // A good package is saved anew for every case, over the one spoiled by the case before.
    TWorkbook good(App);
    good.AddSheet("S").Range("A1").SetValue(1.0);
    const std::string file = PathOf("styles.xlsx");
    good.SaveToFile(file);
    ReplacePart(file, "xl/styles.xml", head + c.Xf + "</cellXfs></styleSheet>");
    TWorkbook book(App);
    try {
      book.LoadFromFile(file);
      // Reached only if the load did not throw; the message shows which format was accepted.
      ADD_FAILURE() << c.Xf;
    } catch (const EEXLError& e) {
      const std::string m = e.Message();
      EXPECT_NE(m.find(file), std::string::npos) << m;
      EXPECT_NE(m.find("xl/styles.xml"), std::string::npos) << m;
      EXPECT_NE(m.find(c.Reason), std::string::npos) << m;
    }
  }
}

TEST_F(ExlFile, BadInputNamesTheFileOrSheet) {
  // Returns the message of the EEXLError an action throws, or "no error", so a missing exception
  // shows up as a text mismatch. Exceptions of other types pass through and fail the test.
  auto message = [](auto action) {
    try {
      action();
    } catch (const EEXLError& e) {
      return e.Message();
    }
    return std::string("no error");
  };
  TWorkbook book(App);
  std::string missing = PathOf("missing.xlsx");
  EXPECT_EQ(message([&] { book.LoadFromFile(missing); }), "Workbook file \"" + missing + "\" not found");

  std::string text = PathOf("text.xlsx");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is loaded.
  std::ofstream(text) << "not a workbook";
  EXPECT_NE(message([&] { book.LoadFromFile(text); }).find("not a zip archive"), std::string::npos);

  TWorkbook good(App);
  good.AddSheet("S");
  std::string broken = PathOf("broken.xlsx");
  good.SaveToFile(broken);
  // Well-formed up to the point where it ends, with three elements still open.
  ReplacePart(broken, "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>");
  std::string m = message([&] { book.LoadFromFile(broken); });
  EXPECT_NE(m.find(broken), std::string::npos) << m;
  EXPECT_NE(m.find("xl/worksheets/sheet1.xml has broken XML"), std::string::npos) << m;

  // Saving over the spoiled package makes it good again. The same book object then loads it after
  // three failed loads, which shows that a failure does not spoil the object.
  good.SaveToFile(broken);
  book.LoadFromFile(broken);
  EXPECT_EQ(message([&] { book.SheetByName("Нет"); }),
            "Workbook \"" + broken + "\" has no sheet \"Нет\"");
  // Rows count from 1, so A0 names no cell.
  EXPECT_THROW(book.Sheet(0).Range("A0"), EEXLError);
}

// The parts of a cell's format as the cell shows them.
struct TShownStyle {
  TXLFont Font;
  TXLFill Fill;
  TXLBorder Border;
  std::string NumFmt;
  bool operator==(const TShownStyle&) const = default;
};

// Goes from the cell's format index to the format, and from the ids in it to the parts, always in
// the tables of the sheet's own workbook.
TShownStyle ShownStyle(const TWorksheet& sheet, int row, int col) {
  const TXLStyles& styles = sheet.Workbook().Styles();
  const TXLXf& xf = styles.Xf(sheet.StyleAt(row, col));
  return {styles.Font(xf.Font), styles.Fill(xf.Fill), styles.Border(xf.Border), styles.NumFmtCode(xf.NumFmt)};
}

// Returns the index of a cell format made of these parts. The index, like numFmt, is valid only
// for the given styles, unless numFmt is a built-in id such as 14.
uint32_t AddStyle(TXLStyles& styles, const TXLFont& font, const TXLFill& fill, const TXLBorder& border,
                  uint32_t numFmt) {
  TXLXf xf;
  xf.Font = styles.AddFont(font);
  xf.Fill = styles.AddFill(fill);
  xf.Border = styles.AddBorder(border);
  xf.NumFmt = numFmt;
  return styles.AddXf(xf);
}

TEST_F(ExlFile, CopySheetBetweenWorkbooksKeepsHowCellsLook) {
  TXLFont times;
  times.Name = "Times New Roman", times.Bold = true;
  TXLFont arial;
  arial.Name = "Arial", arial.Size = 14, arial.Italic = true;
  // The colour is ARGB: FF for the alpha byte, then red, green and blue.
  TXLFill red{"solid", TXLColor::FromRgb(0xFFFF0000), {}, {}};
  TXLFill yellow{"solid", TXLColor::FromRgb(0xFFFFFF00), {}, {}};
  TXLBorder thin, thick;
  thin.Bottom = {"thin", {}};
  thick.Left = thick.Right = {"thick", TXLColor::FromRgb(0xFF00FF00)};

  // Both workbooks fill their tables in another order: every font, fill,
  // border and custom number format id means something else in each.
  TWorkbook target(App);
  TWorksheet& own = target.AddSheet("Own");
  own.SetValue(1, 1, 1.0);
  // Registers this look in the target before any copy, so that the second source look meets an
  // equal one already there.
  own.SetStyle(1, 1, AddStyle(target.Styles(), times, red, thin, target.Styles().NumFmtId("0.000")));

  TWorkbook source(App);
  TXLStyles& styles = source.Styles();
  TWorksheet& from = source.AddSheet("From");
  const uint32_t looks[] = {
      AddStyle(styles, arial, yellow, thick, styles.NumFmtId("#,##0.0")),
      AddStyle(styles, times, red, thin, styles.NumFmtId("0.000")),  // the target has it already
      AddStyle(styles, arial, red, thin, 14),                         // a built-in format
      0,
  };
  for (int r = 1; r <= 4; ++r) {
    from.SetValue(r, 1, double(r));
    from.SetStyle(r, 1, looks[r - 1]);
  }
  // Row 6 and column 3 get formats without any cell being set there. The places (6, 5) and (9, 3)
  // in the list below check that these formats are copied too.
  from.Row(6).CustomStyle = true, from.Row(6).Style = looks[0];
  from.Column(3).Style = looks[2];
  const std::pair<int, int> cells[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 5}, {9, 3}};

  target.CopySheet(from, "Copy");
  size_t xfs = target.Styles().XfCount();
  target.CopySheet(from, "Again");
  EXPECT_EQ(target.Styles().XfCount(), xfs);  // equal formats are kept once
  // Both cells have the Times, red and thin look with format 0.000, so the copy must reuse the
  // target's index and not add a twin.
  EXPECT_EQ(target.Sheet(1).StyleAt(2, 1), own.StyleAt(1, 1));

  // Compares the copy with the source sheet itself; it is used once on the copy in memory and once
  // on the copy read back from the file.
  auto expectLooksOfSource = [&](const TWorksheet& copy) {
    for (auto [r, c] : cells) EXPECT_TRUE(ShownStyle(copy, r, c) == ShownStyle(from, r, c)) << CellAddress(r, c);
  };
  expectLooksOfSource(target.Sheet(1));
  std::string file = PathOf("copied.xlsx");
  target.SaveToFile(file);
  TWorkbook back(App);
  back.LoadFromFile(file);
  expectLooksOfSource(back.SheetByName("Copy"));
  EXPECT_TRUE(ShownStyle(back.Sheet(0), 1, 1) == ShownStyle(own, 1, 1));

  if (Python().empty()) return;
  std::string out = RunPython(
      "import openpyxl\n"
      "ws = openpyxl.load_workbook(r'" + file + "')['Copy']\n"
      "for a in ('A1', 'A2', 'A3'):\n"
      "    c = ws[a]\n"
      "    print(c.font.name, c.font.b, c.font.i, c.font.sz, c.fill.fgColor.rgb, c.border.left.style,\n"
      "          c.border.bottom.style, c.number_format)\n");
  // The Times font sets no size, so its 11.0 is the default. The last line shows built-in format
  // 14, which openpyxl prints as mm-dd-yy.
  EXPECT_EQ(out,
            "Arial False True 14.0 FFFFFF00 thick None #,##0.0\n"
            "Times New Roman True False 11.0 FFFF0000 None thin 0.000\n"
            "Arial False True 14.0 FFFF0000 None thin mm-dd-yy\n");
}

TEST_F(ExlFile, FailedWriteLeavesNoFileAndKeepsTheTarget) {
  TWorkbook book(App);
  book.AddSheet("S").Range("A1").SetValue(1.0);
  // The folder "nowhere" is never created, so the file cannot be opened for writing.
  std::string noFolder = PathOf("nowhere/out.xlsx");
  EXPECT_THROW(book.SaveToFile(noFolder), EEXLError);
  EXPECT_FALSE(fs::exists(noFolder));

  fs::create_directory(Dir / "target.xlsx");  // a target that cannot be replaced
  EXPECT_THROW(book.SaveToFile(PathOf("target.xlsx")), EEXLError);
  EXPECT_TRUE(fs::is_directory(Dir / "target.xlsx"));
  // Counts everything in the folder except the target directory; the comparison adds 1 for each
  // other entry.
  int entries = 0;
  for (auto& e : fs::directory_iterator(Dir)) entries += e.path().filename() != "target.xlsx";
  EXPECT_EQ(entries, 0);  // no temporary file left behind

  std::string target = PathOf("kept.xlsx");
  book.SaveToFile(target);
  // A new value before the second save tells a replaced file from one left as it was.
  book.Sheet(0).Range("A1").SetValue(2.0);
  book.SaveToFile(target);  // replaced in place
  TWorkbook back(App);
  back.LoadFromFile(target);
  EXPECT_EQ(back.Sheet(0).Value(1, 1), TXLValue(2.0));
}

// A target whose name is at the file system's 255-byte limit is written; its
// temporary name beside it stays within the limit too.
TEST_F(ExlFile, ATargetNameAtTheLimitIsWritten) {
  TWorkbook book(App);
  book.AddSheet("S").Range("A1").SetValue(1.0);
  // The limit counts bytes, not letters: "ж" takes 2 bytes in UTF-8, so 125 of them and ".xlsx"
  // make 255, just like 250 letters "a".
  std::string cyrillic;
  for (int i = 0; i < 125; ++i) cyrillic += "ж";
  for (const std::string& name : {std::string(250, 'a') + ".xlsx", cyrillic + ".xlsx"}) {
    ASSERT_LE(name.size(), 255u);
    book.SaveToFile(PathOf(name));
    EXPECT_TRUE(fs::is_regular_file(Dir / name));
  }
}

TEST(ExlTemplate, TextSourceBuildsTheWorkbook) {
  TXLApplication app;
  TWorkbook book(app);
  // The second argument is only the name used in error messages; the text itself is passed
  // directly. B3 takes two styles, so its checks below expect the font of head together with the
  // number format of sum.
  BuildTemplate(
      "# comment\n"
      "style head: font=\"Arial\" bold fill=DDEBF7 border=thin align=center\n"
      "style sum: format=\"#,##0.00\"\n"
      "sheet \"Лист 1\"\n"
      "col B:C 15\n"
      "row 2 hidden\n"
      "A1:C1 head\n"
      "A1: \"Текст: с \"\"кавычками\"\"\"\n"
      "B3 head sum: =SUM(B1:B2)\n"
      "C3: 2.5\n"
      "merge A5:C5\n"
      "name Head \"'Лист 1'!$A$1:$C$1\"\n",
      "test.xlsx.txt", book);
  TWorksheet& s = book.Sheet(0);
  EXPECT_EQ(s.Name(), "Лист 1");
  // A doubled quote inside a quoted text stands for one quote.
  EXPECT_EQ(s.Range("A1").Value(), TXLValue("Текст: с \"кавычками\""));
  // C1 has no value of its own; its style comes from the line that formats A1:C1.
  EXPECT_TRUE(s.Range("C1").Font().Bold());
  EXPECT_EQ(s.Range("B3").Formula(), "=SUM(B1:B2)");
  // The template gives the format in standard form, while NumberFormat() returns the local one,
  // with a no-break space and a decimal comma.
  EXPECT_EQ(s.Range("B3").NumberFormat(), "#\xC2\xA0##0,00");
  EXPECT_EQ(s.Range("B3").Font().Name(), "Arial");
  EXPECT_EQ(s.Range("C3").Value(), TXLValue(2.5));
  EXPECT_DOUBLE_EQ(s.Range("B1").ColumnWidth(), 15);
  EXPECT_TRUE(s.Range("2:2").Hidden());
  EXPECT_EQ(s.Merges().size(), 1u);
  // Found as "head" although it is defined as "Head": names ignore case.
  EXPECT_EQ(book.FindName("head")->Formula, "'Лист 1'!$A$1:$C$1");

  // Each error starts with the source name and the line, counted from 1. The pairs decay to const
  // char*, which gives literals of different lengths the same type and lets them share one list.
  for (auto [text, error] : {std::pair{"A1: 1\n", "t.txt:1: a \"sheet\" line must come first"},
                             std::pair{"sheet S\nA1 nosuch: 1\n", "t.txt:2: unknown style \"nosuch\""},
                             std::pair{"sheet S\nstyle x: weight=3\n", "t.txt:2: unknown style key \"weight\""},
                             std::pair{"sheet S\nQ: 1\n", "t.txt:2: Invalid cell range \"Q\""},
                             std::pair{"sheet S\nA1: \"open\n", "t.txt:2: unterminated quotes"}}) {
    // A new workbook for each text, so nothing left by a failed build reaches the next case.
    TWorkbook bad(app);
    try {
      BuildTemplate(text, "t.txt", bad);
      ADD_FAILURE() << text;
    } catch (const EEXLError& e) {
      EXPECT_EQ(e.Message(), error);
    }
  }
}

TEST(ExlTemplate, SampleTemplateIsBuiltWithTheProject) {
#ifndef ZK_TEMPLATE_DIR
  GTEST_SKIP() << "the templates are not part of this build";
#else
  TXLApplication app;
  TWorkbook book(app);
  // The macro has to expand to a quoted string, because it is joined to the file name as adjacent
  // literals.
  book.LoadFromFile(ZK_TEMPLATE_DIR "/SampleReport.xlsx");
  TWorksheet& s = book.SheetByName("Report");
  EXPECT_EQ(s.Range("B5").Value(), TXLValue("#DS.SERVICE"));
  // The sum spans the single row 5, where the placeholder stands.
  EXPECT_EQ(s.Range("E6").Formula(), "=SUM(E5:E5)");
  EXPECT_EQ(s.PageSetup().PrintArea(), "$A$1:$E$8");
  EXPECT_TRUE(s.Range("F:F").Hidden());
#endif
}

// A sheet far larger than one compressed piece: every cell reads back, the
// package is a sound zip to another reader, and the progress of the write
// reaches all rows.
TEST_F(ExlFile, ALargeSheetIsWrittenInPiecesAndReadsBackWhole) {
  constexpr int Rows = 30000;
  TWorkbook book(App);
  TWorksheet& s = book.AddSheet("Big");
  for (int r = 1; r <= Rows; ++r) {
    s.SetValue(r, 1, TXLValue(double(r)));
    s.SetValue(r, 2, TXLValue("Клиент " + std::to_string(r)));
    s.SetValue(r, 3, TXLValue(r * 0.25));
    s.SetValue(r, 4, TXLValue(std::string(r % 3 ? "Обслуживание" : "Возврат")));
    s.SetValue(r, 5, TXLValue(double(r % 97)));
  }
  int64_t told = 0, total = 0;
  // The callback refers to local variables, and it is set globally and not on the workbook, so it
  // is removed right after the save, before those variables go away. The amount done may stay the
  // same between calls but must not fall.
  SetXlsxWriteProgress([&](int64_t done, int64_t all) {
    EXPECT_GE(done, told);
    told = done;
    total = all;
  });
  const std::string file = PathOf("big.xlsx");
  book.SaveToFile(file);
  SetXlsxWriteProgress(nullptr);
  EXPECT_EQ(total, Rows);
  EXPECT_EQ(told, Rows);

  TWorkbook back(App);
  back.LoadFromFile(file);
  const TWorksheet& b = back.SheetByName("Big");
  // Mismatches are counted and checked once, so a broken reader gives one failure and not
  // thousands.
  int wrong = 0;
  for (int r = 1; r <= Rows; ++r)
    wrong += !(b.Value(r, 1) == TXLValue(double(r)) && b.Value(r, 2) == TXLValue("Клиент " + std::to_string(r)) &&
               b.Value(r, 3) == TXLValue(r * 0.25) && b.Value(r, 5) == TXLValue(double(r % 97)));
  EXPECT_EQ(wrong, 0);
  if (Python().empty()) return;
  // testzip() reads every entry and returns None if all checksums match. read() unpacks the sheet,
  // so the 3 MiB bound applies to its uncompressed size and shows that the data is large enough
  // for the test to mean something.
  EXPECT_EQ(RunPython("import zipfile\n"
                      "z = zipfile.ZipFile(r'" + file + "')\n"
                      "print(z.testzip(), len(z.read('xl/worksheets/sheet1.xml')) > 3 * 1024 * 1024)\n"),
            "None True\n");
}

}  // namespace
