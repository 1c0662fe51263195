/*
 * Gives a client data set its row store, either a new empty one that is then opened or one shared
 * with another data set.
 */
#include "DBClient.h"

void TClientDataSet::CreateDataSet() {
  CreateEmptyStore();
  Open();
}

void TClientDataSet::CloneCursor(TClientDataSet* source, bool reset, bool keepSettings) {
  if (!source) Error("CloneCursor", "No source data set");
  Close();
  if (!keepSettings) {
    IndexDefs().Clear();
    for (int i = 0; i < source->IndexDefs().Count(); ++i) IndexDefs().AddIndexDef() = source->IndexDefs().Items(i);
    // A reset blanks the filter, index choice and master link, yet the index definitions above are
    // copied either way.
    const bool copy = !reset;
    SetFilter(copy ? source->Filter() : std::string());
    SetFiltered(copy && source->Filtered());
    if (copy && !source->IndexName().empty()) SetIndexName(source->IndexName());
    else SetIndexFieldNames(copy ? source->IndexFieldNames() : std::string());
    SetMasterSource(copy ? source->MasterSource() : nullptr);
    SetMasterFields(copy ? source->MasterFields() : std::string());
  }
  ShareStore(*source);
}
