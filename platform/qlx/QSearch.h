// The quick-search frame of QLXComponents_009: what the operator types in
// its edit box finds the first record of the data set whose search field
// begins with it (any letter case).
#pragma once

#include "DB.h"
#include "Forms.h"
#include "QLXSources.h"
#include "StdCtrls.h"

class TFrmQSearch : public TFrame, public TQLXSourced {
  ZK_CLASS(TFrmQSearch, TFrame)

 public:
  explicit TFrmQSearch(TComponent* owner);

  TEdit* edtSearch;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);
  std::string FieldName;

  // Whether a record was found. Without a search field, or on a closed or
  // empty data set, the operator is told so in a box and nothing moves.
  bool Search(const std::string& text);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TDataSet* FDataSet = nullptr;
};
