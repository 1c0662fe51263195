/*
 * Thin helpers over spreadsheet calls: some widen a range to its entire rows or columns, and
 * SetRangeValue picks the way to write a variant from the kind of value it holds.
 */
#include "uEXLInt.h"

void ClearCutCopyMode(TXLApplication& App) {
  if (App.CutCopyMode()) App.SetCutCopyMode(false);
}

void AutoFitColumns(const TXLRange& Range) { Range.EntireColumn().AutoFit(); }

void AutoFitRows(const TXLRange& Range) { Range.EntireRow().AutoFit(); }

void DeleteRows(const TXLRange& Range) { Range.EntireRow().Delete(xlShiftUp); }

void DeleteColumns(const TXLRange& Range) { Range.EntireColumn().Delete(xlShiftToLeft); }

namespace {

std::string JoinedText(const Variant& List) {
  std::string text;
  for (int i = List.ArrayLowBound(); i <= List.ArrayHighBound(); ++i) text += VarToStr(List[i]) + "\n";
  // The list "a", "b" gives "a" and "b" with one line feed between; a single empty text leaves a
  // lone line feed.
  if (text.size() > 1) text.pop_back();
  return text;
}

}  // namespace

void SetRangeValue(const TXLRange& Range, const Variant& Value) {
  if (Value.IsEmpty()) return;
  if (Value.IsArray()) return Range.SetValue(JoinedText(Value));
  if (Value.IsStr() && Value.AsString().starts_with("=")) return Range.SetFormula(Value.AsString());
  Range.SetValue(VariantToXLValue(Value));
}
