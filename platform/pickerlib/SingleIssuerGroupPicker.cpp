/*
 * Lets the operator choose one issuer group and makes it the only item of the list. The rows are
 * read in full before the driver is asked, and the list is cleared only after the returned index
 * has been checked.
 */
#include "SingleIssuerGroupPicker.h"

#include <algorithm>
#include <cctype>

#include "OraSession.h"
#include "PickerLib.h"
#include "SysUtils.h"

namespace PickerLib {

bool GetSingleGroupEmit(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  if (!Session) throw Exception("PickerLib.GetSingleGroupEmit: no session");
  const bool name = std::all_of(Schema.begin(), Schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + Schema + "\" is not a schema name");
  const std::string object = Schema.empty() ? "V_EMITENTGROUP" : Schema + ".V_EMITENTGROUP";
  TPickerDialog dialog{"GetSingleGroupEmit", "Группа эмитентов", false, {"№", "Группа"}, {}};
  std::vector<Variant> ids;
  std::vector<std::string> names;
  auto cursor = Session->Connection().OpenQuery("SELECT ID, NAME FROM " + object + " ORDER BY ID", {});
  while (cursor->Next()) {
    TPickerRow row;
    row.Cells = {VarToStr(cursor->Value(0)), VarToStr(cursor->Value(1))};
    row.Key = row.Cells.front();
    // The ID is kept as the Variant the cursor gave, while the dialog and the row key use its
    // text.
    ids.push_back(cursor->Value(0));
    names.push_back(row.Cells[1]);
    dialog.Rows.push_back(std::move(row));
  }
  IPickerDriver* driver = PickerDriver();
  if (!driver) return false;
  const auto chosen = driver->Pick(dialog);
  // An empty answer counts as cancelled here, which also makes front() valid below.
  if (!chosen || chosen->empty()) return false;
  const int i = chosen->front();
  if (i < 0 || i >= int(dialog.Rows.size())) throw Exception("PickerLib.GetSingleGroupEmit: no row " + IntToStr(i));
  List.Clear();
  // The item has two keys: group 4 named "North" is keyed (4, "North") and named "North".
  List.Add(TDBItem::CreateWithName(Variant::ArrayOf({ids[size_t(i)], Variant(names[size_t(i)])}), names[size_t(i)]));
  return true;
}

namespace {

const bool GRegistered = [] {
  Exports().Register("GetSingleGroupEmit", &GetSingleGroupEmit);
  return true;
}();

}  // namespace

}  // namespace PickerLib
