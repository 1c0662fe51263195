/*
 * Offers the groups of one client kind and replaces the caller's list with the single group
 * chosen. The list is input as well, since its first item decides which row starts out selected.
 * The function is also registered by name during static initialization.
 */
#include "ClientGroupOncePickers.h"

#include <algorithm>
#include <cctype>

#include "DB.h"
#include "OraSession.h"
#include "PickerLib.h"
#include "Pickers.h"
#include "SysUtils.h"

namespace PickerLib {

bool GetSelClientByGroupOnce(TOraSession* Session, const std::string& Schema, int ClientKind, TDBItemList& List) {
  if (!Session) throw Exception("PickerLib.GetSelClientByGroupOnce: no session");
  const bool name = std::all_of(Schema.begin(), Schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + Schema + "\" is not a schema name");
  const std::string view = Schema.empty() ? std::string("V_GROUP") : Schema + ".V_GROUP";
  TPickerDialog dialog{"GetSelClientByGroupOnce", ClientKind == 1 ? "Группа фирм" : "Группа ЧЛ", false, {"№", "Группа"}, {}};
  std::vector<Variant> keys;
  std::vector<std::string> names;
  auto cursor = Session->Connection().OpenQuery("SELECT ID, WHO, NAME FROM " + view + " WHERE WHO = :WHO ORDER BY NAME",
                                                {{"WHO", ClientKind}});
  // Only the first key, the group's ID, is compared, and as text, the same form as the row keys.
  const std::string current = List.GetCount() > 0 ? VarToStr(List.GetItem(0)->Keys.GetElement(0)) : std::string();
  while (cursor->Next()) {
    TPickerRow row;
    row.Key = VarToStr(cursor->Value(0));
    row.Cells = {row.Key, VarToStr(cursor->Value(2))};
    row.Selected = row.Key == current;
    // Filled in step with dialog.Rows, so the driver's index also finds the keys and the name.
    keys.push_back(VarArrayOf({cursor->Value(0), cursor->Value(1)}));
    names.push_back(row.Cells[1]);
    dialog.Rows.push_back(std::move(row));
  }
  IPickerDriver* driver = PickerDriver();
  if (!driver) return false;
  const auto chosen = driver->Pick(dialog);
  if (!chosen) return false;
  // An answer with no rows or with several throws instead of returning false. The check comes
  // before Clear, so a bad answer leaves the list untouched.
  if (chosen->size() != 1 || (*chosen)[0] < 0 || (*chosen)[0] >= int(keys.size()))
    throw Exception("PickerLib.GetSelClientByGroupOnce: one row is to be chosen");
  List.Clear();
  List.Add(TDBItem::CreateWithName(keys[size_t((*chosen)[0])], names[size_t((*chosen)[0])]));
  return true;
}

namespace {

const bool GRegistered = [] {
  Exports().Register("GetSelClientByGroupOnce", &GetSelClientByGroupOnce);
  return true;
}();

}  // namespace

}  // namespace PickerLib
