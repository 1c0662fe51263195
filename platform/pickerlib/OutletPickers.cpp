/*
 * Offers outlets or outlet groups in a dialog and returns the choice as list items or as "+" marks
 * in the caller's data set. Both pickers load rows through LoadDialog, which keeps the original
 * values at the same indexes, and pass the dialog to Ask, which rejects indexes outside it.
 * GetTOList2 turns the chosen rows straight into items, whereas GetPosFromGrpPos runs a second
 * query per chosen group to find its outlets. Nothing of the caller's is changed before the
 * operator has confirmed.
 */
#include "OutletPickers.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "DB.h"
#include "OraSession.h"
#include "PickerLib.h"
#include "Pickers.h"
#include "SysUtils.h"

namespace PickerLib {

namespace {

// Guards the one part of the SQL that comes from the caller as text: a schema with a dot, space or
// quote throws, and an empty one yields the bare object name.
std::string Qualified(const std::string& schema, const std::string& object) {
  if (schema.empty()) return object;
  const bool name = std::all_of(schema.begin(), schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + schema + "\" is not a schema name");
  return schema + "." + object;
}

// The picker's name serves only to make the exception say which picker was called without a
// session.
IDBConnection& Connection(TOraSession* session, const std::string& picker) {
  if (!session) throw Exception("PickerLib." + picker + ": no session");
  return session->Connection();
}

// The rows of a query as dialog rows keyed by their first column, with the
// values of every row beside them.
TPickerDialog LoadDialog(TOraSession* session, TPickerDialog dialog, const std::string& sql,
                         std::vector<std::vector<Variant>>& values) {
  // The dialog arrives with its name and headings set and no rows. Each row is added to both the
  // dialog and the values in one pass, which keeps their indexes equal.
  auto cursor = Connection(session, dialog.Name).OpenQuery(sql, {});
  while (cursor->Next()) {
    TPickerRow row;
    std::vector<Variant> line;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      line.push_back(cursor->Value(i));
      row.Cells.push_back(VarToStr(line.back()));
    }
    row.Key = row.Cells.front();
    values.push_back(std::move(line));
    dialog.Rows.push_back(std::move(row));
  }
  return dialog;
}

std::optional<std::vector<int>> Ask(const TPickerDialog& dialog) {
  IPickerDriver* driver = PickerDriver();
  // No driver means no operator to ask, which callers treat like a cancel.
  if (!driver) return std::nullopt;
  std::optional<std::vector<int>> chosen = driver->Pick(dialog);
  if (!chosen) return chosen;
  for (int i : *chosen)
    if (i < 0 || i >= int(dialog.Rows.size())) throw Exception("PickerLib." + dialog.Name + ": no row " + IntToStr(i));
  return chosen;
}

// Stands above the definitions of the two pickers, which works because the header has already
// declared them.
const bool GRegistered = [] {
  TProcRegistry& exports = Exports();
  exports.Register("GetPosFromGrpPos", &GetPosFromGrpPos);
  exports.Register("GetTOList2", &GetTOList2);
  return true;
}();

}  // namespace

bool GetTOList2(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List) {
  if (Kind != 0) throw Exception("PickerLib.GetTOList2: unknown kind " + IntToStr(Kind));
  std::vector<std::vector<Variant>> values;
  TPickerDialog dialog = LoadDialog(
      Session, {"GetTOList2", "Торговые точки", true, {"Ключ", "Эмитент", "Филиал", "ТО", "Название"}, {}},
      "SELECT ID_EMITENT || ',' || ID_POS AS ROW_KEY, ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM " +
          Qualified(Schema, "V_POS") + " ORDER BY ID_EMITENT, ID_POS",
      values);
  const auto chosen = Ask(dialog);
  if (!chosen) return false;
  List.Clear();
  // The result is an explicit set of outlets, so the All flag is dropped together with the old
  // items.
  List.All = false;
  for (int row : *chosen) {
    // Column 0 is the joined "issuer,outlet" row key; the item takes issuer, branch and outlet
    // from columns 1 to 3 and its name from column 4.
    const std::vector<Variant>& v = values[size_t(row)];
    List.Add(TDBItem::CreateWithName(Variant::ArrayOf({v[1], v[2], v[3]}), VarToStr(v[4])));
  }
  return true;
}

bool GetPosFromGrpPos(TOraSession* Session, const std::string& Schema, TDataSet* DataSet) {
  if (!DataSet) throw Exception("PickerLib.GetPosFromGrpPos: no data set");
  std::vector<std::vector<Variant>> values;
  const TPickerDialog dialog =
      LoadDialog(Session, {"GetPosFromGrpPos", "Группы ТО", true, {"№", "Группа ТО"}, {}},
                 "SELECT ID, NAME FROM " + Qualified(Schema, "V_POSGROUP") + " ORDER BY ID", values);
  const auto chosen = Ask(dialog);
  if (!chosen) return false;
  // An outlet is identified by issuer and number together, as the number alone may repeat between
  // issuers. Outlets found in several chosen groups are kept once.
  std::set<std::pair<int, int>> outlets;
  for (int row : *chosen) {
    auto cursor = Connection(Session, dialog.Name)
                      .OpenQuery("SELECT ID_EMITENT, ID_POS FROM " + Qualified(Schema, "V_POSGROUPITEM") +
                                     " WHERE ID_GROUP = :ID_GROUP",
                                 {{"ID_GROUP", values[size_t(row)][0]}});
    while (cursor->Next()) outlets.insert({cursor->Value(0).AsInteger(), cursor->Value(1).AsInteger()});
  }
  // Keeps bound controls from following the loop through the rows. The bookmark remembers the
  // operator's current row for the return.
  DataSet->DisableControls();
  const TBookmark place = DataSet->GetBookmark();
  try {
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
      const std::pair<int, int> outlet{DataSet->FieldByName("ID_EMITENT")->AsInteger(),
                                       DataSet->FieldByName("ID_POS")->AsInteger()};
      TField* mark = DataSet->FieldByName("RCHECK");
      // Rows already marked are not edited again. If the groups hold (5,12) and (5,13) and the row
      // of 13 has "+", only the row of 12 is posted.
      if (!outlets.count(outlet) || mark->AsString() == "+") continue;
      DataSet->Edit();
      mark->SetAsString("+");
      DataSet->Post();
    }
    if (DataSet->BookmarkValid(place)) DataSet->GotoBookmark(place);
  } catch (...) {
    // Editing or posting may throw; without this the controls would stay disabled after the
    // exception. Rows posted before it keep their marks.
    DataSet->EnableControls();
    throw;
  }
  DataSet->EnableControls();
  return true;
}

}  // namespace PickerLib
