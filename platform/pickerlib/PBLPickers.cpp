/*
 * Lets the operator choose one client for an invoice, or client groups whose members are then
 * marked in the window's data set. Both pickers build their dialog with LoadDialog and get
 * validated row indexes from AskRows; the indexes lead back to the original values stored beside
 * the dialog. The single choice replaces the list, while the group choice needs a further query
 * per group before the data set is walked.
 */
#include "PBLPickers.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "DB.h"
#include "OraSession.h"
#include "PickerLib.h"
#include "SysUtils.h"

namespace PickerLib {

namespace {

// The result is pasted into the query text, hence the strict check of the schema's characters.
// "PBL" and "V_X" give "PBL.V_X"; an empty schema gives "V_X".
std::string PblObject(const std::string& schema, const std::string& object) {
  if (schema.empty()) return object;
  const bool name = std::all_of(schema.begin(), schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + schema + "\" is not a schema name");
  return schema + "." + object;
}

// The rows of the query as a dialog; the row key is column 0.
TPickerDialog LoadDialog(TOraSession* Session, const std::string& Name, const std::string& Caption,
                         std::vector<std::string> Columns, const std::string& Sql, bool Multi,
                         std::vector<std::vector<Variant>>& Values) {
  if (!Session) throw Exception("PickerLib." + Name + ": no session");
  TPickerDialog dialog{Name, Caption, Multi, std::move(Columns), {}};
  auto cursor = Session->Connection().OpenQuery(Sql, {});
  while (cursor->Next()) {
    std::vector<Variant> values;
    TPickerRow row;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      values.push_back(cursor->Value(i));
      row.Cells.push_back(VarToStr(values.back()));
    }
    row.Key = row.Cells.front();
    // The row and its values are appended together, so an index from the driver fits both.
    dialog.Rows.push_back(std::move(row));
    Values.push_back(std::move(values));
  }
  return dialog;
}

std::optional<std::vector<int>> AskRows(const TPickerDialog& dialog) {
  IPickerDriver* driver = PickerDriver();
  // A missing driver gives the same empty result as a cancel, and the caller's data stays
  // unchanged.
  if (!driver) return std::nullopt;
  auto chosen = driver->Pick(dialog);
  if (!chosen) return chosen;
  for (int i : *chosen)
    if (i < 0 || i >= int(dialog.Rows.size())) throw Exception("PickerLib." + dialog.Name + ": no row " + IntToStr(i));
  // Enforces the single choice on the driver's side too: zero or two rows throw before the caller
  // clears its list.
  if (!dialog.MultiSelect && chosen->size() != 1)
    throw Exception("PickerLib." + dialog.Name + ": one row is to be chosen");
  return chosen;
}

// Runs during static initialisation and makes both pickers available by name; the constant's value
// carries no information.
const bool GRegistered = [] {
  TProcRegistry& exports = Exports();
  exports.Register("GetSingleClientList", &GetSingleClientList);
  exports.Register("GetSelPBLClientByGroup", &GetSelPBLClientByGroup);
  return true;
}();

}  // namespace

bool GetSingleClientList(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  std::vector<std::vector<Variant>> values;
  // The query returns seven columns for five headings. The last two have no heading but are needed
  // for the item's keys.
  TPickerDialog dialog =
      LoadDialog(Session, "GetSingleClientList", "Клиенты", {"№", "Вид", "Клиент", "ИНН", "Договор"},
                 "SELECT CLIENT_ID, CLIENT_STATUS, NAME, INN, DOGOVOR, NAME_FOR_REPORT, ID_FIRM_BUYER FROM " +
                     PblObject(Schema, "V_DRZK_PBL_CLIENT_LOCK") + " ORDER BY CLIENT_ID",
                 false, values);
  const auto chosen = AskRows(dialog);
  if (!chosen) return false;
  List.Clear();
  // Runs once, since the dialog is single-choice and AskRows has insisted on exactly one row.
  for (int row : *chosen) {
    const auto& v = values[size_t(row)];
    // The whole row becomes the key array in the order of the query, so changing the SELECT's
    // columns changes the positions readers of the keys rely on. Column 2 is the name.
    List.Add(TDBItem::CreateWithName(Variant::ArrayOf(v), VarToStr(v[2])));
  }
  return true;
}

bool GetSelPBLClientByGroup(TOraSession* Session, const std::string& Schema, TDataSet* DataSet) {
  std::vector<std::vector<Variant>> values;
  TPickerDialog dialog = LoadDialog(Session, "GetSelPBLClientByGroup", "Группы клиентов", {"№", "Группа"},
                                    "SELECT CLIENT_GROUP_ID, CLIENT_GROUP_NAME FROM " +
                                        PblObject(Schema, "V_DRZK_PBL_CLIENT_GROUP") + " ORDER BY CLIENT_GROUP_ID",
                                    true, values);
  const auto chosen = AskRows(dialog);
  if (!chosen) return false;
  // Client IDs as text, the form in which the data set's field is compared below. A client in
  // several chosen groups appears once.
  std::set<std::string> members;
  for (int row : *chosen) {
    auto cursor = Session->Connection().OpenQuery(
        "SELECT CLIENT_ID FROM " + PblObject(Schema, "V_DRZK_PBL_CLIENT_GROUP_LOCK") + " WHERE CLIENT_GROUP_ID = :G",
        {{"G", values[size_t(row)][0]}});
    while (cursor->Next()) members.insert(VarToStr(cursor->Value(0)));
  }
  // A confirmed choice counts as success even when there is no open data set to mark.
  if (!DataSet || !DataSet->Active()) return true;
  // Taken before the walk through the rows, so that the operator returns to the row that was
  // current.
  const TBookmark place = DataSet->GetBookmark();
  DataSet->DisableControls();
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    // Marks are only added: a client outside the chosen groups keeps an earlier "+".
    if (!members.count(DataSet->FieldByName("CLIENT_ID")->AsString())) continue;
    DataSet->Edit();
    DataSet->FieldByName("RCHECK")->SetAsString("+");
    DataSet->Post();
  }
  // The place is restored before the controls are enabled again, so they show the original row and
  // not the end of the data.
  if (DataSet->BookmarkValid(place)) DataSet->GotoBookmark(place);
  DataSet->EnableControls();
  return true;
}

}  // namespace PickerLib
