// Template workbooks kept as text, one statement a line, so that a change
// reads well in a diff:
//
//   # a comment
//   style title: font="Arial" size=14 bold align=center
//   style money: format="#,##0.00" border=thin align=right
//   sheet "ComService"
//   col A 4
//   col B:D 15
//   col M hidden
//   row 1 30
//   merge A1:L1
//   A1 title: "Оборот по услугам"
//   F10 money: =SUM(F5:F9)
//   B4: 42
//   A5:L5 money
//   name Totals ComService!$A$10:$L$12
//   print-area A1:L40
//   header center "&P"
//   footer right "&D"
//   orientation landscape
//   fit 1 0
//   break 20
//   shape "Рамка" A2:H23 rect
//
// Cell lines: an address, the styles to apply (left to right), then after
// ":" a value: a quoted text, a number, TRUE/FALSE or a formula "=..." that
// runs to the end of the line. A range takes the styles in every cell and the
// value in its first. Formats are written in the file's form ("." decimal,
// "," thousands). Style keys: font, size, bold, italic, underline, color,
// fill (RRGGBB), border, border-left/-right/-top/-bottom (thin, medium,
// thick, dashed, dotted, double, hair), align (left, center, right),
// valign (top, center, bottom), wrap, indent, format.
#pragma once

#include <string>
#include <string_view>

#include "Workbook.h"

// Builds the workbook the text describes into an empty workbook. Raises
// EEXLError naming the source and line for anything it cannot read.
void BuildTemplate(std::string_view text, const std::string& sourceName, TWorkbook& book);
