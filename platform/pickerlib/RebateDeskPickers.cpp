/*
 * Offers the time corrections as a single-choice dialog and replaces the list with the row chosen.
 * Session and schema are checked first, then the rows are read, the shared driver is asked, and
 * the list is changed only once the answer has passed its check.
 */
#include "RebateDeskPickers.h"

#include <algorithm>
#include <cctype>

#include "OraSession.h"
#include "PickerLib.h"
#include "SysUtils.h"

namespace PickerLib {

bool GetRebateDeskPerPar(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  if (!Session) throw Exception("PickerLib.GetRebateDeskPerPar: no session");
  // An empty schema passes this test, and the view is then named without a prefix.
  const bool name = std::all_of(Schema.begin(), Schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + Schema + "\" is not a schema name");
  TPickerDialog dialog{"GetRebateDeskPerPar", "Поправки по времени", false, {"№", "Название", "Примечание"}, {}};
  std::vector<Variant> keys;
  std::vector<std::string> names;
  auto cursor = Session->Connection().OpenQuery(
      "SELECT ID_DTARIF_PERIOD_PARAM, NAME, DESCRIPTION FROM " + (Schema.empty() ? "" : Schema + ".") +
          "V_REBATEDESK_PERIOD_PARAM ORDER BY ID_DTARIF_PERIOD_PARAM",
      {});
  while (cursor->Next()) {
    TPickerRow row;
    for (int i = 0; i < 3; ++i) row.Cells.push_back(VarToStr(cursor->Value(i)));
    row.Key = row.Cells.front();
    // keys, names and dialog.Rows grow together, so the driver's index fits all three.
    keys.push_back(Variant::ArrayOf({cursor->Value(0), cursor->Value(1)}));
    names.push_back(row.Cells[1]);
    dialog.Rows.push_back(std::move(row));
  }
  IPickerDriver* driver = PickerDriver();
  if (!driver) return false;
  const auto chosen = driver->Pick(dialog);
  if (!chosen) return false;
  // The size is tested first, so element 0 is not read from an empty answer.
  if (chosen->size() != 1 || (*chosen)[0] < 0 || (*chosen)[0] >= int(keys.size()))
    throw Exception("PickerLib.GetRebateDeskPerPar: one row is to be chosen");
  List.Clear();
  List.Add(TDBItem::CreateWithName(keys[size_t((*chosen)[0])], names[size_t((*chosen)[0])]));
  return true;
}

namespace {

const bool GRegistered = [] {
  Exports().Register("GetRebateDeskPerPar", &GetRebateDeskPerPar);
  return true;
}();

}  // namespace

}  // namespace PickerLib
