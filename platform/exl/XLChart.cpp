/*
 * Builds the XML of a column chart and converts between rows and distances in points.
 * ChartReferenceA1 gives range formulas the absolute A1 form; ChartXml only escapes the references
 * it is given, so they must already have that form. RowAtTop searches with TopOfRow, so both treat
 * hidden rows and default heights alike.
 */
#include "XLChart.h"

#include <regex>

#include "CellRef.h"
#include "SysUtils.h"
#include "Workbook.h"

namespace {

// Goes character by character, so the "&" of an entity just added is not escaped again: "A&B"
// becomes "A&amp;B".
std::string Escaped(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string ChartReferenceA1(const std::string& Formula) {
  std::string text = Formula;
  if (!text.empty() && text[0] == '=') text.erase(0, 1);
  // Both patterns need an unquoted sheet name and two corners, so a single cell such as "Form!F9"
  // matches neither.
  static const std::regex a1(R"(^([A-Za-z_][A-Za-z0-9_.]*)!\$?([A-Z]{1,3})\$?([0-9]+):\$?([A-Z]{1,3})\$?([0-9]+)$)");
  static const std::regex r1c1(R"(^([A-Za-z_][A-Za-z0-9_.]*)!R([0-9]+)C([0-9]+):R([0-9]+)C([0-9]+)$)");
  std::smatch m;
  if (std::regex_match(text, m, a1))
    return m[1].str() + "!$" + m[2].str() + "$" + m[3].str() + ":$" + m[4].str() + "$" + m[5].str();
  if (std::regex_match(text, m, r1c1)) {
    // The groups run row, column, row, column, so the columns are 3 and 5: "Form!R9C6:R12C6" gives
    // "Form!$F$9:$F$12".
    const std::string c1 = ColumnLetters(std::stoi(m[3].str())), c2 = ColumnLetters(std::stoi(m[5].str()));
    return m[1].str() + "!$" + c1 + "$" + m[2].str() + ":$" + c2 + "$" + m[4].str();
  }
  throw Exception("\"" + Formula + "\" is no range of a sheet");
}

double TopOfRow(const TWorksheet& Sheet, int Row) {
  double top = 0;
  for (int r = 1; r < Row; ++r) {
    const TXLRow* row = Sheet.FindRow(r);
    // A hidden row adds nothing, so the row below it has the same top.
    if (row && row->Hidden) continue;
    top += row && row->Height > 0 ? row->Height : Sheet.DefaultRowHeight();
  }
  return top;
}

// With 15-point rows a Top of 20 gives row 3, whose top is 30; zero or less gives row 1. The
// search ends at the sheet's last row, 1048576.
int RowAtTop(const TWorksheet& Sheet, double Top) {
  int row = 1;
  while (TopOfRow(Sheet, row) < Top && row < 1048576) ++row;
  return row;
}

std::string ChartXml(const TXLChart& Chart) {
  const std::string c = "http://schemas.openxmlformats.org/drawingml/2006/chart";
  const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<c:chartSpace xmlns:c=\"" + c +
                  "\" xmlns:a=\"" + a + "\"><c:chart>";
  if (!Chart.Title.empty())
    x += "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>" + Escaped(Chart.Title) +
         "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
  // Without a title this is 1, which keeps the spreadsheet from making one up itself.
  x += "<c:autoTitleDeleted val=\"" + std::string(Chart.Title.empty() ? "1" : "0") + "\"/>";
  x += "<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
       "<c:varyColors val=\"1\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>";
  if (!Chart.Categories.empty()) x += "<c:cat><c:strRef><c:f>" + Escaped(Chart.Categories) + "</c:f></c:strRef></c:cat>";
  // The axis ids 10 and 20 tie the bars to the two axes below, and each axis names the other in
  // crossAx; change them together.
  x += "<c:val><c:numRef><c:f>" + Escaped(Chart.Values) + "</c:f></c:numRef></c:val></c:ser>"
       "<c:gapWidth val=\"150\"/><c:axId val=\"10\"/><c:axId val=\"20\"/></c:barChart>"
       "<c:catAx><c:axId val=\"10\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
       "<c:axPos val=\"b\"/><c:crossAx val=\"20\"/></c:catAx>"
       "<c:valAx><c:axId val=\"20\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
       "<c:axPos val=\"l\"/><c:majorGridlines/><c:crossAx val=\"10\"/></c:valAx></c:plotArea>"
       "<c:plotVisOnly val=\"1\"/></c:chart></c:chartSpace>";
  return x;
}
