// DialogKit's data-set viewer: the rows of a data set under a caption, one
// line per row with its fields separated by tabs, shown through the dialog
// driver's list window.
#pragma once

#include <string>

class TDataSet;

namespace DialogKit {

void ShowDataSet(TDataSet* DataSet, const std::string& Caption);

}  // namespace DialogKit
