// Texts as they reach cells from outside: bytes that are not UTF-8,
// characters XML cannot carry, texts longer than a cell holds, and texts
// that the spreadsheet reads as numbers (or must keep as text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Excel.h"
#include "ExlTestFolder.h"
#include "SysUtils.h"

namespace {

class ExlTextInput : public ExlFolderTest {
 protected:
  TXLApplication App;
};

// Every part of the package parsed by a strict XML parser, then the cells
// through openpyxl (as repr). Control characters are kept in the package's
// own escapes (_x0001_), which openpyxl does not turn back.
const char* const CheckPackage = R"py(
import sys, zipfile, xml.dom.minidom, openpyxl
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    for name in z.namelist():
        if name.endswith('.xml') or name.endswith('.rels'):
            xml.dom.minidom.parseString(z.read(name))
ws = openpyxl.load_workbook(path).active
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            v = c.value
            print(c.coordinate, len(v) if isinstance(v, str) and len(v) > 100 else repr(v))
)py";

TEST_F(ExlTextInput, TextsThatAreNotUtf8OrNoXmlCharactersGiveAWellFormedPackage) {
  if (Python().empty()) GTEST_SKIP() << "python3 with openpyxl is not installed";
  TWorkbook book(App);
  TWorksheet& s = book.AddSheet("Лист");
  s.SetValue(1, 1, std::string("\xcf\xe5\xf2\xf0\xee\xe2 \xff\xfe\xc3("));  // Windows-1251 and stray bytes
  s.SetValue(2, 1, std::string("a\xEF\xBF\xBE" "b\xEF\xBF\xBF" "c"));        // U+FFFE, U+FFFF
  s.SetValue(3, 1, std::string("x\x01y\vz\x1b"));                           // control characters
  s.SetValue(4, 1, std::string("<b>&amp;</b> ]]>"));
  const std::string file = PathOf("hostile.xlsx");
  book.SaveToFile(file);
  std::ofstream(PathOf("check.py")) << CheckPackage;
  const std::string out = RunPython("import runpy, sys\nsys.argv = ['check', r'" + file + "']\nrunpy.run_path(r'" +
                                    PathOf("check.py") + "')\n");
  EXPECT_EQ(out,
            "A1 '\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd('\n"
            "A2 'a\xef\xbf\xbd" "b\xef\xbf\xbd" "c'\n"
            "A3 'x_x0001_y_x000B_z_x001B_'\n"  // the package's escapes, as openpyxl leaves them
            "A4 '<b>&amp;</b> ]]>'\n");
}

TEST_F(ExlTextInput, ATextLongerThanACellHoldsIsCutAndTheCutIsLogged) {
  std::vector<std::string> notes;
  TLogNoteSink previous = SetLogNoteSink([&](const std::string& note) { notes.push_back(note); });
  std::string text;
  for (int i = 0; i < 40000; ++i) text += i % 2 ? "я" : "z";
  TWorkbook book(App);
  TWorksheet& s = book.AddSheet("Лист");
  s.Range("A1").SetValue(text);
  s.SetValue(2, 1, std::string(100, 'x'));
  SetLogNoteSink(previous);
  const std::string file = PathOf("long.xlsx");
  book.SaveToFile(file);
  TWorkbook read(App);
  read.LoadFromFile(file);
  ASSERT_TRUE(read.Sheet(0).Value(1, 1).IsString());
  EXPECT_EQ(read.Sheet(0).Value(1, 1).String(), Utf8Copy(text, 0, MaxCellTextLength));
  EXPECT_EQ(read.Sheet(0).Value(2, 1), TXLValue(std::string(100, 'x')));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("40000"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("32767"), std::string::npos) << notes[0];
}

// A text assigned to a cell's value reads as the spreadsheet reads what is
// typed in the operator's locale (decimal comma); long identifiers stay text.
TEST_F(ExlTextInput, TextsAssignedToACellReadAsNumbersButIdentifiersStayText) {
  TWorkbook book(App);
  TWorksheet& s = book.AddSheet("Лист");
  struct TCase {
    const char* Text;
    TXLValue Expected;
  };
  const std::vector<TCase> cases = {
      {"-6111975,37", TXLValue(-6111975.37)},
      {"1 234 567,5", TXLValue(1234567.5)},
      {"0,5", TXLValue(0.5)},
      {"0", TXLValue(0.0)},
      {"123456789012345", TXLValue(123456789012345.0)},  // 15 digits: exact as a number
      {"7826010000123456", TXLValue("7826010000123456")},  // a card number: 16 digits
      {"40702810900000012345", TXLValue("40702810900000012345")},  // an account
      {"0123456789", TXLValue("0123456789")},              // a code with its leading zero
      {"-007", TXLValue("-007")},
      {"1234567890123456,5", TXLValue("1234567890123456,5")},  // more digits than a number keeps
      {"12.5", TXLValue("12.5")},                             // not the locale's decimal separator
      {"31.03.2024", TXLValue("31.03.2024")},
      {"ИНН 7701234567", TXLValue("ИНН 7701234567")},
  };
  int row = 0;
  for (const TCase& c : cases) {
    s.Range("A" + std::to_string(++row)).SetValue(c.Text);
    EXPECT_EQ(s.Value(row, 1), c.Expected) << c.Text;
  }
}

}  // namespace
