// TClientDataSet: a data set that holds its own rows, built at run time.
#pragma once

#include "DB.h"

class TClientDataSet : public TDataSet {
  ZK_CLASS(TClientDataSet, TDataSet)

 public:
  explicit TClientDataSet(TComponent* owner) : TDataSet(owner) {}

  // Makes an empty data set of the field definitions (or of the persistent
  // fields when there are no definitions) and opens it; an open data set is
  // closed first and loses its rows.
  void CreateDataSet();
  // Removes every row; clones lose them too.
  void EmptyDataSet() { ClearRows(); }

  // Makes this data set a second cursor over the rows of `source`: changes
  // through either show in both. With `reset` the clone starts without
  // filter, index, range and master; with `keepSettings` it keeps its own;
  // otherwise it takes those of the source.
  void CloneCursor(TClientDataSet* source, bool reset, bool keepSettings = false);

  // A copy of the rows (as the filter, range and master show them, in index
  // order) with the field definitions; assigning it to a data set replaces
  // that data set's fields and rows and opens it.
  using TData = TDataPacket;
  TData Data() const { return CopyData(); }
  void SetData(const TData& data) { LoadData(data); }
};
