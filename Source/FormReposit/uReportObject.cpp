/*
 * Holds one report row's texts as strings of its own, taken directly from the row or from a
 * translator.
 */
#include "uReportObject.h"

namespace {

std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

TReportObject::TReportObject(const TReportEntry& Row, const TReportEntryTranslate& Translate, int Index)
    : FReportGUID(Text(Row.GUID)), FName(Text(Row.Name)), FReportIndex(Index) {
  if (!Translate) {
    FCaption = FListCaption = FName;
    FHint = Text(Row.Hint);
    return;
  }
  // Both calls write FHint, so what the second one leaves there is kept.
  Translate(Row, Index, FListCaption, FHint, 2);
  Translate(Row, Index, FCaption, FHint, 2);
}
