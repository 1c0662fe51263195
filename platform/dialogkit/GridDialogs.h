// DialogKit's grid dialogs: sorting a query, finding a value in a column,
// filtering a grid's rows and the grid report. Bound by name (_SortDBGridB,
// _FindByDBGridExB, _FilterByDBGridD, GridReport). The operator answers
// through the dialog driver (DialogDriver.h); a cancelled dialog changes
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "GridInterface.h"

class TOraQuery;

namespace DialogKit {

// The sort order of a query designed with the macros ORDER and FIELD: the
// chosen fields become FIELD (ORDER is active only with fields), and an open
// query is opened again. A query without the macros raises Exception.
void _SortDBGridB(TOraQuery* query, const std::string& caption);
// Moves to the first row whose field (index into the data set's fields)
// begins with the value, letter case ignored; fieldIndex goes out as the
// field searched.
void _FindByDBGridExB(TDataSet* dataSet, const std::string& caption, int& fieldIndex);
// Filters the grid's data set by the condition chosen; state goes out as 1
// when its rows are filtered and 0 when they are not (a cancel keeps it).
void _FilterByDBGridD(uint8_t& state, IDBGrid* grid, const std::string& caption);
// The report of a data set and its detail (or nil).
void GridReport(TDataSet* master, TDataSet* detail, const std::string& masterCaption,
                const std::string& detailCaption, const std::string& title);

}  // namespace DialogKit
