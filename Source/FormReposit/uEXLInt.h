// The spreadsheet calls the report engine repeats on ranges and on the
// application.
#pragma once

#include "EXLReport.h"

// Switches the cut-and-copy mode off when a range is marked for copying.
void ClearCutCopyMode(TXLApplication& App);
void AutoFitColumns(const TXLRange& Range);  // the range's entire columns
void AutoFitRows(const TXLRange& Range);     // the range's entire rows
void DeleteRows(const TXLRange& Range);      // entire rows; the cells below move up
void DeleteColumns(const TXLRange& Range);   // entire columns; the cells to the right move left
// An unassigned value writes nothing. A list (one-dimensional array) is
// written as one text: every element's text followed by a line feed, the
// last character dropped when the text is longer than one character. A
// text starting with "=" is a formula, any other value the range's value.
void SetRangeValue(const TXLRange& Range, const Variant& Value);
