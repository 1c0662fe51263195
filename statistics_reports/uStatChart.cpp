#include "uStatChart.h"

#include "IniFiles.h"
#include "SysUtils.h"
#include "Workbook.h"
#include "XLChart.h"
#include "uINIConfig.h"

std::string SpreadsheetVersion() { return GetSettingsIni().ReadString("COM_SETTINGS", "ExcelVersion", "16.0"); }

namespace {

// "DiagrammFormQuestion"(values, values again, categories, 0, top in points):
// a column chart of the answers' shares below the table, its top at the
// given position.
void DiagrammFormQuestion(TWorksheet& Sheet, const std::vector<Variant>& Args) {
  if (Args.size() != 5) throw Exception("DiagrammFormQuestion: five arguments expected");
  TXLChart chart;
  chart.Values = ChartReferenceA1(VarToStr(Args[1]));
  chart.Categories = ChartReferenceA1(VarToStr(Args[2]));
  // The first range names the data the chart shows; it must agree.
  if (ChartReferenceA1(VarToStr(Args[0])) != chart.Values)
    throw Exception("DiagrammFormQuestion: the ranges do not agree");
  chart.Row = RowAtTop(Sheet, Args[4].AsDouble());
  chart.Col = 2;
  chart.Rows = 18;
  chart.Cols = 6;
  Sheet.Charts.push_back(chart);
}

}  // namespace

void RunTemplateMacro(TWorksheet& Sheet, const std::string& Name, const std::vector<Variant>& Args) {
  if (SameText(Name, "StatInfoZKRep.xls!DiagrammFormQuestion")) return DiagrammFormQuestion(Sheet, Args);
  throw Exception("The macro \"" + Name + "\" is not in the template");
}
