/*
 * Applies the operator's choices in the grid dialogs to a data set. Sorting and filtering offer
 * the setting now in force, finding offers the current column, and all three return before
 * touching the data set on a cancel. GridReport only passes its titles to the driver.
 */
#include "GridDialogs.h"

#include "DialogDriver.h"
#include "Ora.h"
#include "SysUtils.h"

namespace DialogKit {

void _SortDBGridB(TOraQuery* query, const std::string& caption) {
  TMacro* order = query->FindMacro("ORDER");
  TMacro* fields = query->FindMacro("FIELD");
  if (!order || !fields)
    throw Exception("DialogKit._SortDBGridB: the query \"" + query->Name() + "\" has no ORDER and FIELD macros");
  // An inactive FIELD may still hold text, so the dialog then starts from a blank order.
  std::string chosen = fields->Active ? fields->Value() : std::string();
  if (!DialogDriver().SortGrid(caption, chosen)) return;
  chosen = Trim(chosen);
  // Read before Close, so that a query that was closed stays closed and takes the new order at its
  // next opening.
  const bool wasOpen = query->Active();
  query->Close();
  fields->SetValue(chosen);
  fields->Active = order->Active = !chosen.empty();
  if (wasOpen) query->Open();
}

void _FindByDBGridExB(TDataSet* dataSet, const std::string& caption, int& fieldIndex) {
  std::string value;
  if (!DialogDriver().FindInGrid(caption, fieldIndex, value)) return;
  // The index comes from the operator: with 3 fields only 0 to 2 are searched, and any other value
  // leaves the current row alone.
  if (fieldIndex < 0 || fieldIndex >= dataSet->FieldCount()) return;
  dataSet->Locate(dataSet->Fields()[fieldIndex]->FieldName(), Variant(value), {loCaseInsensitive, loPartialKey});
}

void _FilterByDBGridD(uint8_t& state, IDBGrid* grid, const std::string& caption) {
  TDataSet* dataSet = grid->GetDataSet();
  std::string filter = dataSet->Filtered() ? dataSet->Filter() : std::string();
  if (!DialogDriver().FilterGrid(caption, filter)) return;
  filter = Trim(filter);
  // Filtering is off while the condition is replaced, and a blank condition leaves it off.
  dataSet->SetFiltered(false);
  dataSet->SetFilter(filter);
  dataSet->SetFiltered(!filter.empty());
  state = filter.empty() ? 0 : 1;
}

void GridReport(TDataSet* /*master*/, TDataSet* /*detail*/, const std::string& masterCaption,
                const std::string& detailCaption, const std::string& title) {
  DialogDriver().ShowGridReport(title, masterCaption, detailCaption);
}

}  // namespace DialogKit
