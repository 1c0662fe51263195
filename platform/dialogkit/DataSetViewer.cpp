/*
 * Turns an open data set into tab-separated text, header line first, and hands it to the dialog
 * driver; a null or closed one gives a list without lines.
 */
#include "DataSetViewer.h"

#include "DB.h"
#include "DialogDriver.h"
#include "DialogKit.h"

namespace DialogKit {

void ShowDataSet(TDataSet* DataSet, const std::string& Caption) {
  TStringList lines;
  if (DataSet && DataSet->Active()) {
    std::string header;
    for (TField* field : DataSet->Fields()) header += (header.empty() ? "" : "\t") + field->DisplayLabel();
    lines.Add(header);
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
      std::string line;
      // A flag marks the first field because the text so far may be empty: the values "" and "A"
      // must give a tab followed by A.
      bool first = true;
      for (TField* field : DataSet->Fields()) {
        line += (first ? "" : "\t") + field->AsString();
        first = false;
      }
      lines.Add(line);
    }
    DataSet->First();
  }
  DialogDriver().ShowFileList(lines, Caption);
}

}  // namespace DialogKit
