/*
 * Marks rows by walking a data set and editing just those whose mark differs from the wanted one.
 * RunSelectGrid and RunMySelect both lead to RunSelectDS, which checks its input, picks the mark
 * type from the field's data type and hands the walk to MarkRows. The TField belongs to the data
 * set and reads or writes the current row, so moving the cursor is what selects the row to mark.
 */
#include "GridSelect.h"

namespace DialogKit {

namespace {

enum class TMarkType { None, Text, Number, Boolean };

TMarkType MarkTypeOf(const TField& field) {
  switch (field.DataType()) {
    case ftString: case ftFixedChar: case ftWideString:
      return TMarkType::Text;
    case ftSmallint: case ftInteger: case ftLargeint: case ftWord: case ftFloat:
    case ftCurrency: case ftBCD: case ftFMTBcd:
      return TMarkType::Number;
    case ftBoolean:
      return TMarkType::Boolean;
    default:
      return TMarkType::None;
  }
}

bool IsMarked(const TField& field, TMarkType type) {
  // A null mark counts as unmarked: inverting sets it, while unchecking leaves it null.
  if (field.IsNull()) return false;
  switch (type) {
    case TMarkType::Text: return field.AsString() == "+";
    case TMarkType::Number: return field.AsFloat() == 1;
    case TMarkType::Boolean: return field.AsBoolean();
    default: return false;
  }
}

void WriteMark(TField& field, TMarkType type, bool marked) {
  switch (type) {
    case TMarkType::Text: field.SetAsString(marked ? "+" : "-"); break;
    case TMarkType::Number: field.SetAsInteger(marked ? 1 : 0); break;
    default: field.SetAsBoolean(marked); break;
  }
}

// Writes the current row's mark when the kind changes it.
void MarkRow(TDataSet& dataSet, TField& field, TMarkType type, uint8_t kind) {
  const bool marked = IsMarked(field, type);
  // A number field holding 5 reads as unmarked, so checking all writes 1 and unchecking all leaves
  // the 5.
  const bool wanted = kind == rkInvert ? !marked : kind == rkCheckAll;
  if (wanted == marked) return;
  dataSet.Edit();
  WriteMark(field, type, wanted);
  dataSet.Post();
}

void MarkRows(TDataSet& dataSet, TField& field, TMarkType type, uint8_t kind) {
  const TBookmark place = dataSet.GetBookmark();
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) MarkRow(dataSet, field, type, kind);
  // The bookmark is tested first because the row it names may no longer be there after the posts.
  if (dataSet.BookmarkValid(place)) dataSet.GotoBookmark(place);
}

}  // namespace

void RunSelectDS(TDataSet* DataSet, uint8_t Kind, const std::string& FieldName, uint8_t /*Flag*/) {
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return;
  if (Kind != rkCheckAll && Kind != rkUncheckAll && Kind != rkInvert) return;
  TField* field = DataSet->FieldByName(FieldName);
  const TMarkType type = MarkTypeOf(*field);
  if (type == TMarkType::None) return;
  DataSet->CheckBrowseMode();
  DataSet->DisableControls();
  try {
    MarkRows(*DataSet, *field, type, Kind);
  } catch (...) {
    // EnableControls has to match DisableControls on both ways out, or the bound controls would
    // stay frozen after an error.
    DataSet->EnableControls();
    throw;
  }
  DataSet->EnableControls();
}

void RunSelectGrid(IDBGrid* Grid, uint8_t Kind, const std::string& FieldName, uint8_t Flag) {
  if (Grid) RunSelectDS(Grid->GetDataSet(), Kind, FieldName, Flag);
}

void RunMySelect(TDataSet* DataSet, uint8_t Kind, const TRCheckNotify& Notify, const TRCheckProc& Proc,
                 const std::string& FieldName, uint8_t Flag) {
  if (Proc)
    Proc(DataSet);
  else
    RunSelectDS(DataSet, Kind, FieldName, Flag);
  // Notify also runs when RunSelectDS returned early without marking anything; an exception skips
  // it.
  if (Notify) Notify(DataSet);
}

}  // namespace DialogKit
