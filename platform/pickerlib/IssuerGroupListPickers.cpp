/*
 * Loads the issuer groups into a multi-select dialog, with the groups already in the list
 * preselected, and replaces the list with the operator's choice. Keys, names and dialog rows are
 * parallel, so an index returned by the driver addresses all three. The list is read before the
 * dialog and rewritten only after a confirmed answer with valid indexes.
 */
#include "IssuerGroupListPickers.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "OraSession.h"
#include "PickerLib.h"
#include "SysUtils.h"

namespace PickerLib {

bool GetGrpEmt(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  if (!Session) throw Exception("PickerLib.GetGrpEmt: no session");
  const bool name = std::all_of(Schema.begin(), Schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + Schema + "\" is not a schema name");
  const std::string object = Schema.empty() ? "V_EMITENTGROUP" : Schema + ".V_EMITENTGROUP";
  TPickerDialog dialog{"GetGrpEmt", "Группы эмитентов", true, {"№", "Группа"}, {}};
  std::vector<Variant> keys;
  std::vector<std::string> names;
  std::set<std::string> before;
  // Items are matched by their first key as text: an item with key 7 preselects the row whose
  // first cell is "7". The low bound is asked for because a variant array need not start at 0.
  // When All is set, no row is preselected.
  if (!List.All)
    for (const auto& item : List.Items()) before.insert(VarToStr(item->Keys.GetElement(VarArrayLowBound(item->Keys))));
  auto cursor = Session->Connection().OpenQuery("SELECT ID, NAME FROM " + object + " ORDER BY ID", {});
  while (cursor->Next()) {
    TPickerRow row;
    row.Cells = {VarToStr(cursor->Value(0)), VarToStr(cursor->Value(1))};
    row.Key = row.Cells.front();
    row.Selected = before.count(row.Key) > 0;
    keys.push_back(Variant::ArrayOf({cursor->Value(0)}));
    names.push_back(row.Cells[1]);
    dialog.Rows.push_back(std::move(row));
  }
  IPickerDriver* driver = PickerDriver();
  if (!driver) return false;
  const auto chosen = driver->Pick(dialog);
  if (!chosen) return false;
  // Checked in full before Clear, so an index out of range throws without losing the old items.
  for (int i : *chosen)
    if (i < 0 || i >= int(dialog.Rows.size())) throw Exception("PickerLib.GetGrpEmt: no row " + IntToStr(i));
  List.Clear();
  for (int i : *chosen) List.Add(TDBItem::CreateWithName(keys[size_t(i)], names[size_t(i)]));
  return true;
}

namespace {

const bool GRegistered = [] {
  Exports().Register("GetGrpEmt", &GetGrpEmt);
  return true;
}();

}  // namespace

}  // namespace PickerLib
