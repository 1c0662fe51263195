// Shapes a template carries (a frame, a logo's box): they survive the
// template text, a save and a load, can be counted and deleted, and a sheet
// without shapes again is written without a drawing.
#include <gtest/gtest.h>

#include <zip.h>

#include "Excel.h"
#include "ExlTestFolder.h"
#include "TemplateSource.h"

namespace {

class ExlShape : public ExlFolderTest {
 protected:
  // Opens the saved workbook as the zip package it is and looks the part up by its full path
  // inside. A package that cannot be opened also gives false, so a false answer alone does not
  // show that the file was written.
  static bool HasPart(const std::string& file, const char* part) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!zip) return false;
    const bool found = zip_name_locate(zip, part, 0) >= 0;
    zip_discard(zip);
    return found;
  }

  TXLApplication App;
};

// Two shapes on "Letter", none on "Plain". The second shape's ampersand and angle brackets have to
// be escaped in the drawing's XML and come back unchanged.
const char* const Source =
    "sheet \"Letter\"\n"
    "A1: \"Письмо\"\n"
    "shape \"Рамка\" A2:H23 rect\n"
    "shape \"Логотип & знак\" F1:H3 roundRect \"ООО <Ромашка>\"\n"
    "sheet \"Plain\"\n"
    "A1: 1\n";

TEST_F(ExlShape, TemplateShapesSurviveSaveAndLoad) {
  TWorkbook built(App);
  BuildTemplate(Source, "letter.xlsx.txt", built);
  const std::string file = PathOf("letter.xlsx");
  built.SaveToFile(file);
  EXPECT_TRUE(HasPart(file, "xl/drawings/drawing1.xml"));
  EXPECT_FALSE(HasPart(file, "xl/drawings/drawing2.xml")) << "the sheet without shapes has no drawing";

  TWorkbook book(App);
  book.LoadFromFile(file);
  TWorksheet& letter = book.SheetByName("Letter");
  ASSERT_EQ(letter.Shapes().Count(), 2);
  struct TCase {
    int Index;
    const char* Name;
    const char* Geometry;
    const char* Text;
    int Row, Col, ToRow, ToCol;
  };
  // The lower right corner is kept as the cell just past the range: A2:H23 starts at row 2, column
  // 1 and ends at row 24, column 9, and F1:H3 runs from 1, 6 to 4, 9.
  for (const TCase& c : {TCase{1, "Рамка", "rect", "", 2, 1, 24, 9},
                         TCase{2, "Логотип & знак", "roundRect", "ООО <Ромашка>", 1, 6, 4, 9}}) {
    SCOPED_TRACE(c.Name);
    // Item counts from 1, while DrawnShapes is indexed from 0.
    const TXLDrawnShape& s = letter.DrawnShapes[size_t(c.Index - 1)];
    EXPECT_EQ(letter.Shapes().Item(c.Index).Name(), c.Name);
    EXPECT_EQ(s.Geometry, c.Geometry);
    EXPECT_EQ(s.Text, c.Text);
    EXPECT_EQ(std::vector<int>({s.Row, s.Col, s.ToRow, s.ToCol}), std::vector<int>({c.Row, c.Col, c.ToRow, c.ToCol}));
  }
  EXPECT_EQ(book.SheetByName("Plain").Shapes().Count(), 0);
  EXPECT_EQ(letter.Range("A1").Value().String(), "Письмо");

  // The file is a package another reader opens.
  if (!Python().empty()) {
    // Python exits with a non-zero status when load_workbook raises, so 0 means that openpyxl
    // could read the whole package.
    EXPECT_EQ(std::system((Python() + " -c \"import openpyxl; openpyxl.load_workbook(r'" + file + "')\"").c_str()), 0);
  }
}

TEST_F(ExlShape, DeletingEveryShapeLeavesNoDrawing) {
  TWorkbook book(App);
  BuildTemplate(Source, "letter.xlsx.txt", book);
  TWorksheet& letter = book.SheetByName("Letter");
  // Deleting the first shape moves the next one up.
  letter.Shapes().Item(1).Delete();
  ASSERT_EQ(letter.Shapes().Count(), 1);
  EXPECT_EQ(letter.Shapes().Item(1).Name(), "Логотип & знак");
  while (letter.Shapes().Count() >= 1) letter.Shapes().Item(1).Delete();
  EXPECT_EQ(letter.Shapes().Count(), 0);
  const std::string file = PathOf("plain.xlsx");
  book.SaveToFile(file);
  EXPECT_FALSE(HasPart(file, "xl/drawings/drawing1.xml"));
  TWorkbook again(App);
  // Loading also shows that the file was written and is still a valid workbook without its
  // drawing.
  again.LoadFromFile(file);
  EXPECT_EQ(again.SheetByName("Letter").Shapes().Count(), 0);
}

TEST_F(ExlShape, BadPlacesAndBadLinesAreRefused) {
  TWorkbook book(App);
  BuildTemplate(Source, "letter.xlsx.txt", book);
  TXLShapes shapes = book.SheetByName("Letter").Shapes();
  // Places run from 1 to Count, here 2, so 3 is the first one past the end.
  for (int place : {0, 3, -1}) EXPECT_THROW(shapes.Item(place), EEXLError) << place;
  // The first line lacks the cell range, the second has a word left over after the shape's text.
  for (const char* line : {"shape \"Рамка\"\n", "shape \"Рамка\" A1:B2 rect \"t\" extra\n"}) {
    TWorkbook other(App);
    EXPECT_THROW(BuildTemplate(std::string("sheet \"S\"\n") + line, "bad.xlsx.txt", other), EEXLError) << line;
  }
}

}  // namespace
