// DialogKit's mass marking of rows: every row of a data set (or of a grid's
// data set) marked, unmarked or inverted in its mark field, or the window's
// own server-side marking run instead. Bound by name (RunSelectDS,
// RunSelectGrid, RunMySelect).
//
// A mark is "+"/"-" in a text field, 1/0 in a number field and True/False in
// a Boolean field; a kind other than rkCheckAll, rkUncheckAll and rkInvert
// changes nothing. The flag byte has no meaning for this implementation.
#pragma once

#include <cstdint>
#include <string>

#include "GridInterface.h"

namespace DialogKit {

// Walks the data set's rows with its controls disabled and puts it back on
// the row it was on. A field of another type is no mark: nothing changes.
void RunSelectDS(TDataSet* DataSet, uint8_t Kind, const std::string& FieldName, uint8_t Flag);
// RunSelectDS over the grid's data set.
void RunSelectGrid(IDBGrid* Grid, uint8_t Kind, const std::string& FieldName, uint8_t Flag);
// The window's server procedure for the kind when it has one, else
// RunSelectDS; then the notify procedure.
void RunMySelect(TDataSet* DataSet, uint8_t Kind, const TRCheckNotify& Notify, const TRCheckProc& Proc,
                 const std::string& FieldName, uint8_t Flag);

}  // namespace DialogKit
