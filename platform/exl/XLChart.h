// Charts drawn on a worksheet: a column chart of one series, its values and
// categories given as references to the sheet's cells. The workbook writer
// stores each chart as a drawing part of its sheet.
#pragma once

#include <string>

class TWorksheet;

struct TXLChart {
  std::string Values;      // "Form!$F$9:$F$12": the series' values, A1 notation without "="
  std::string Categories;  // the categories (may be empty)
  std::string Title;
  int Row = 1, Col = 1;    // the top-left cell of the chart
  int Rows = 15, Cols = 8; // its size in cells
};

// A range formula ("=Form!$F$9:$F$12" or "=Form!R9C6:R12C6") as an A1
// reference without "=" ("Form!$F$9:$F$12"); raises Exception for a text
// that is neither.
std::string ChartReferenceA1(const std::string& Formula);
// The top of a row in points: the heights of the rows above it.
double TopOfRow(const TWorksheet& Sheet, int Row);
// The first row whose top lies at or below Top points.
int RowAtTop(const TWorksheet& Sheet, double Top);
// The chart part (DrawingML chart space) of a chart.
std::string ChartXml(const TXLChart& Chart);
