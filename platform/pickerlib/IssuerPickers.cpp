/*
 * Runs the dictionary queries of firms, clients, client groups and issuer groups and turns the
 * operator's choice into list items or marks in a data set. Load reads a query into a dialog with
 * parallel item keys and names, and Ask shows it and validates the answer. PickInto wraps Ask for
 * the pickers that fill a list, preselecting its current items and replacing them on confirmation.
 * GetSelEmByGroup calls Ask directly, since its result is the members of the chosen groups and not
 * the groups themselves.
 */
#include "IssuerPickers.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "DB.h"
#include "OraSession.h"
#include "PickerLib.h"
#include "Pickers.h"
#include "SysUtils.h"

namespace PickerLib {

namespace {

// Names go into the SQL text, where they cannot be bound, so the schema may hold just letters,
// digits, "_" and "$". An empty schema leaves the object unqualified for the session to resolve.
std::string Object(const std::string& schema, const std::string& object) {
  if (schema.empty()) return object;
  const bool name = std::all_of(schema.begin(), schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + schema + "\" is not a schema name");
  return schema + "." + object;
}

// The rows of a query as a dialog: the row key is column 0; the item keys
// are the columns listed, the name the column given.
struct TRows {
  // Dialog.Rows, Keys and Names share one index per query row; adding to or reordering one alone
  // would attach the wrong keys to a choice.
  TPickerDialog Dialog;
  std::vector<Variant> Keys;
  std::vector<std::string> Names;
};

TRows Load(TOraSession* Session, const std::string& Name, const std::string& Caption, std::vector<std::string> Columns,
           const std::string& Sql, const std::vector<int>& ItemKeys, int NameColumn) {
  // Tested here, before the first use of the connection, so callers need no check of their own.
  if (!Session) throw Exception("PickerLib." + Name + ": no session");
  TRows rows;
  // The dialog starts as multi-select; a picker of a single row has to switch that off before Ask.
  rows.Dialog = {Name, Caption, true, std::move(Columns), {}};
  auto cursor = Session->Connection().OpenQuery(Sql, {});
  while (cursor->Next()) {
    std::vector<Variant> values;
    TPickerRow row;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      values.push_back(cursor->Value(i));
      row.Cells.push_back(VarToStr(values.back()));
    }
    row.Key = row.Cells.front();
    std::vector<Variant> keys;
    // ItemKeys holds column numbers and may repeat one: {0, 1} on a row (12, 1, "North") gives the
    // keys (12, 1).
    for (int k : ItemKeys) keys.push_back(values[size_t(k)]);
    rows.Keys.push_back(Variant::ArrayOf(keys));
    rows.Names.push_back(row.Cells[size_t(NameColumn)]);
    rows.Dialog.Rows.push_back(std::move(row));
  }
  return rows;
}

// The rows the operator chose; nullopt when cancelled or without an operator.
std::optional<std::vector<int>> Ask(const TRows& rows) {
  // Without a driver the result is the same as a cancelled dialog, so callers handle both with one
  // test.
  IPickerDriver* driver = PickerDriver();
  if (!driver) return std::nullopt;
  auto chosen = driver->Pick(rows.Dialog);
  if (!chosen) return chosen;
  for (int i : *chosen)
    if (i < 0 || i >= int(rows.Dialog.Rows.size()))
      throw Exception("PickerLib." + rows.Dialog.Name + ": no row " + IntToStr(i));
  // A single-choice dialog must return exactly one row; an empty confirmed answer throws too.
  if (!rows.Dialog.MultiSelect && chosen->size() != 1)
    throw Exception("PickerLib." + rows.Dialog.Name + ": one row is to be chosen");
  return chosen;
}

// The list's items open chosen; a confirmed choice replaces them.
bool PickInto(TRows& rows, TDBItemList& List) {
  // Holds the first key of each current item as text, to compare with the row keys. It stays empty
  // when All is set, so nothing opens chosen then.
  std::set<std::string> before;
  if (!List.All)
    for (const auto& item : List.Items()) before.insert(VarToStr(item->Keys.GetElement(VarArrayLowBound(item->Keys))));
  for (TPickerRow& row : rows.Dialog.Rows) row.Selected = before.count(row.Key) > 0;
  const auto chosen = Ask(rows);
  if (!chosen) return false;
  // Reached only after Ask has validated the answer, so a cancel or an exception keeps the old
  // items.
  List.Clear();
  for (int row : *chosen) List.Add(TDBItem::CreateWithName(rows.Keys[size_t(row)], rows.Names[size_t(row)]));
  return true;
}

}  // namespace

bool GetFirmFull(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  TRows rows = Load(Session, "GetFirmFull", "Фирмы", {"№", "Фирма", "ИНН"},
                    "SELECT ID, NAME, INN FROM " + Object(Schema, "V_BGLCLIENT") + " WHERE WHO = 1 ORDER BY ID", {0}, 1);
  // Must come before PickInto, because Ask reads the flag to demand exactly one row.
  rows.Dialog.MultiSelect = false;
  return PickInto(rows, List);
}

bool GetSelEmByGroup(TOraSession* Session, const std::string& Schema, TDataSet* DataSet) {
  TRows rows = Load(Session, "GetSelEmByGroup", "Группы эмитентов", {"№", "Группа"},
                    "SELECT ID, NAME FROM " + Object(Schema, "V_EMITENTGROUP") + " ORDER BY ID", {0}, 1);
  const auto chosen = Ask(rows);
  if (!chosen) return false;
  // Gathers the issuers of all chosen groups; the set absorbs an issuer that belongs to several of
  // them.
  std::set<std::string> members;
  for (int row : *chosen) {
    auto cursor = Session->Connection().OpenQuery(
        "SELECT ID FROM " + Object(Schema, "V_EMITENTGROUPITEM") + " WHERE ID_GROUP = :G",
        {{"G", rows.Keys[size_t(row)].GetElement(0)}});
    while (cursor->Next()) members.insert(VarToStr(cursor->Value(0)));
  }
  // With no open data set there is nothing to mark, yet the operator did confirm, so the answer is
  // still true.
  if (!DataSet || !DataSet->Active()) return true;
  // The loop below moves the current row, so its place is saved now and restored afterwards if
  // still valid.
  const TBookmark place = DataSet->GetBookmark();
  DataSet->DisableControls();
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    // IDs are compared as text, as they were stored in the set. Rows outside the groups are
    // skipped and keep whatever mark they had.
    if (!members.count(DataSet->FieldByName("ID")->AsString())) continue;
    DataSet->Edit();
    DataSet->FieldByName("RCHECK")->SetAsString("+");
    DataSet->Post();
  }
  if (DataSet->BookmarkValid(place)) DataSet->GotoBookmark(place);
  DataSet->EnableControls();
  return true;
}

bool GetClientGroupFull(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  TRows rows = Load(Session, "GetClientGroupFull", "Группы клиентов", {"№", "Вид", "Группа"},
                    "SELECT ID, WHO, NAME FROM " + Object(Schema, "V_GROUP") + " ORDER BY ID", {0, 1}, 2);
  return PickInto(rows, List);
}

bool GetClientList(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  // The item keys are the five columns followed by column 2 again, so the client's name stands at
  // both position 2 and position 5 of the key array.
  TRows rows = Load(Session, "GetClientList", "Клиенты", {"№", "Вид", "Клиент", "ИНН", "Договор"},
                    "SELECT ID, WHO, NAME, INN, DOGOVOR FROM " + Object(Schema, "V_BGLCLIENT") + " ORDER BY ID",
                    {0, 1, 2, 3, 4, 2}, 2);
  return PickInto(rows, List);
}

namespace {

// The registry is filled while this constant is initialised, so the pickers can be found by name
// without an explicit setup call.
const bool GRegistered = [] {
  TProcRegistry& exports = Exports();
  exports.Register("GetFirmFull", &GetFirmFull);
  exports.Register("GetSelEmByGroup", &GetSelEmByGroup);
  exports.Register("GetClientGroupFull", &GetClientGroupFull);
  exports.Register("GetClientList", &GetClientList);
  return true;
}();

}  // namespace

}  // namespace PickerLib
