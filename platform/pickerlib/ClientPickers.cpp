/*
 * Lets the user choose entries from dictionaries and returns them as item lists. Each dictionary
 * is described by a TSource; PickFrom turns it into a query and reads the rows, and Pick
 * preselects the earlier items, asks the driver and refills the list. GetCardsList1 skips the
 * query, takes its rows from an open data set and joins the others at Pick. The pickers are also
 * registered by name during static initialization.
 */
#include "ClientPickers.h"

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

// One dictionary: its SQL over the object, which columns make the item's
// keys, which names it, and which make the row's key.
struct TSource {
  // Object, Columns and Order are pasted into the SQL as they stand, so they must come from
  // constants in the code and not from input.
  std::string Name, Caption, Object, Columns, Order;
  std::vector<std::string> Headers;
  // Zero-based positions in Columns, as are NameColumn and RowKey; reordering the select list
  // means changing all three.
  std::vector<int> ItemKeys;
  int NameColumn;
  // Must be a subset of ItemKeys, because Pick rebuilds the row key of an earlier item from the
  // item's keys alone.
  std::vector<int> RowKey;
};

// Returns the prefix with its dot, or nothing for an empty schema, so the caller can put the
// object name straight after it. The name is checked because it becomes part of the SQL text.
std::string SchemaPrefix(const std::string& schema) {
  if (schema.empty()) return {};
  const bool name = std::all_of(schema.begin(), schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + schema + "\" is not a schema name");
  return schema + ".";
}

// Values 7 and 3 under columns {0, 1} give "7,3"; the comma keeps the pairs (1, 23) and (12, 3)
// apart.
std::string JoinKeys(const std::vector<Variant>& values, const std::vector<int>& columns) {
  std::string key;
  for (int c : columns) key += (key.empty() ? "" : ",") + VarToStr(values[size_t(c)]);
  return key;
}

// Shows the dialog of the rows and fills the list with the chosen ones.
bool Pick(TPickerDialog& dialog, const std::vector<std::vector<Variant>>& rows, const TSource& source,
          TDBItemList& list) {
  // Row keys of the items already in the list. They are gathered only when All is off; with All
  // on, no row starts out selected.
  std::set<std::string> before;
  if (!list.All)
    for (const auto& item : list.Items()) {
      std::vector<Variant> values;
      for (int i = VarArrayLowBound(item->Keys); i <= VarArrayHighBound(item->Keys); ++i)
        values.push_back(item->Keys.GetElement(i));
      // Puts the item's keys back at their column positions so that RowKey can index them. With
      // ItemKeys {0, 1} and RowKey {1}, an item with keys (0, "A17") fills two slots and gives the
      // row key "A17". An item with fewer keys leaves the remaining slots unset.
      std::vector<Variant> padded(size_t(*std::max_element(source.ItemKeys.begin(), source.ItemKeys.end()) + 1));
      for (size_t k = 0; k < source.ItemKeys.size() && k < values.size(); ++k)
        padded[size_t(source.ItemKeys[k])] = values[k];
      before.insert(JoinKeys(padded, source.RowKey));
    }
  for (TPickerRow& row : dialog.Rows) row.Selected = before.count(row.Key) > 0;
  IPickerDriver* driver = PickerDriver();
  if (!driver) return false;
  const std::optional<std::vector<int>> chosen = driver->Pick(dialog);
  if (!chosen) return false;
  // All indexes are checked before the list is cleared, so a wrong one throws with the old items
  // still in place.
  for (int i : *chosen)
    if (i < 0 || i >= int(rows.size())) throw Exception("PickerLib." + dialog.Name + ": no row " + IntToStr(i));
  list.Clear();
  for (int i : *chosen) {
    std::vector<Variant> keys;
    for (int k : source.ItemKeys) keys.push_back(rows[size_t(i)][size_t(k)]);
    list.Add(TDBItem::CreateWithName(Variant::ArrayOf(keys), VarToStr(rows[size_t(i)][size_t(source.NameColumn)])));
  }
  // All is on only when the choice covers the whole dialog: 3 of 3 rows sets it, 2 of 3 does not,
  // and an empty dictionary never does. The count stands for coverage as long as the driver names
  // each row once.
  list.All = !rows.empty() && chosen->size() == rows.size();
  return true;
}

// Every selected column is shown as a cell, but only those in ItemKeys get into the items. Dialog
// rows and raw rows are added in pairs to keep their indexes equal.
bool PickFrom(TOraSession* session, const std::string& schema, const TSource& source, TDBItemList& list) {
  if (!session) throw Exception("PickerLib." + source.Name + ": no session");
  TPickerDialog dialog{source.Name, source.Caption, true, source.Headers, {}};
  std::vector<std::vector<Variant>> rows;
  auto cursor = session->Connection().OpenQuery("SELECT " + source.Columns + " FROM " + SchemaPrefix(schema) +
                                                source.Object + " ORDER BY " + source.Order);
  while (cursor->Next()) {
    std::vector<Variant> values;
    TPickerRow row;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      values.push_back(cursor->Value(i));
      row.Cells.push_back(VarToStr(values.back()));
    }
    row.Key = JoinKeys(values, source.RowKey);
    dialog.Rows.push_back(std::move(row));
    rows.push_back(std::move(values));
  }
  return Pick(dialog, rows, source, list);
}

// Kind 0 is the only one accepted; others throw before the session is touched.
void CheckKind(const std::string& picker, int kind) {
  if (kind != 0) throw Exception("PickerLib." + picker + ": unknown kind " + IntToStr(kind));
}

// The constant exists for its initializer, which fills the registry before main code looks pickers
// up. A new picker needs a line here to be found by name.
const bool GRegistered = [] {
  TProcRegistry& exports = Exports();
  exports.Register("GetEmitList", &GetEmitList);
  exports.Register("GetGroupCard", &GetGroupCard);
  exports.Register("GetTrnTypeList", &GetTrnTypeList);
  exports.Register("GetNoticeTypeList", &GetNoticeTypeList);
  exports.Register("GetEmployeesListNotSet", &GetEmployeesListNotSet);
  exports.Register("GetEmitentFilial", &GetEmitentFilial);
  exports.Register("GetAccountChangeOperations", &GetAccountChangeOperations);
  exports.Register("GetCardsList1", &GetCardsList1);
  return true;
}();

}  // namespace

bool GetEmitList(TOraSession* Session, const std::string& Schema, TDBItemList& List, int Kind) {
  CheckKind("GetEmitList", Kind);
  return PickFrom(Session, Schema,
                  {"GetEmitList", "Эмитенты", "V_EMITENT", "ID, NAME", "ID", {"№", "Эмитент"}, {0}, 1, {0}}, List);
}

bool GetGroupCard(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  // The client column is there for the user to see; the item carries the group's ID alone.
  return PickFrom(Session, Schema,
                  {"GetGroupCard", "Группы карт", "CARD_GROUP", "ID, NAME, ID_CLIENT", "ID",
                   {"№", "Группа карт", "Клиент"}, {0}, 1, {0}},
                  List);
}

bool GetTrnTypeList(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  return PickFrom(Session, Schema,
                  {"GetTrnTypeList", "Типы транзакций", "V_TRN_TYPE", "ID, NAME", "ID", {"№", "Тип транзакции"}, {0},
                   1, {0}},
                  List);
}

bool GetNoticeTypeList(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  return PickFrom(Session, Schema,
                  {"GetNoticeTypeList", "Типы оповещений", "V_NOTICE_TYPE", "ID, NAME", "ID", {"№", "Тип оповещения"},
                   {0}, 1, {0}},
                  List);
}

bool GetEmployeesListNotSet(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  // The item's keys are the person's ID and name, but rows are matched by ID alone, so an earlier
  // item is still preselected after its name has changed.
  return PickFrom(Session, Schema,
                  {"GetEmployeesListNotSet", "Персонал", "V_EMPLOYE", "ID_CHELOVEKA, F_I_O, OPISANIE_DOLJNOSTI",
                   "ID_CHELOVEKA", {"№", "Ф.И.О.", "Должность"}, {0, 1}, 1, {0}},
                  List);
}

bool GetEmitentFilial(TOraSession* Session, const std::string& Schema, TDBItemList& List, int Kind) {
  CheckKind("GetEmitentFilial", Kind);
  // A row is identified by the issuer and branch numbers together, as in "7,3", since RowKey is
  // {0, 1}. The name is a third key of the item but takes no part in the matching.
  return PickFrom(Session, Schema,
                  {"GetEmitentFilial", "Эквайеры", "V_ZK_EMITENT_FILIAL", "ID_EMITENT, ID_FILIALA, NAME",
                   "ID_EMITENT, ID_FILIALA", {"Эмитент", "Филиал", "Название"}, {0, 1, 2}, 2, {0, 1}},
                  List);
}

bool GetAccountChangeOperations(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  return PickFrom(Session, Schema,
                  {"GetAccountChangeOperations", "Причины изменения счетов", "V_DOC_ACCOUNT_CHANGE_REASON",
                   "OPERATION, DISCRIPTION_REASON", "OPERATION", {"№", "Причина"}, {0}, 1, {0}},
                  List);
}

// Session and schema are not used: the rows come from Cards, which must be open and is walked from
// its first row to the end. Result is replaced only when the function returns true.
bool GetCardsList1(TOraSession*, const std::string&, int Kind, TDataSet* Cards, const std::string& Text,
                   std::unique_ptr<TDBItemList>& Result) {
  CheckKind("GetCardsList1", Kind);
  if (!Cards || !Cards->Active()) throw Exception("PickerLib.GetCardsList1: the card query is not open");
  // The SQL parts stay blank as no query is built; Pick needs only the column positions. Cards are
  // matched by graphic number, column 1.
  TSource source{"GetCardsList1", "Карты клиента", "", "", "", {"№", "Графический номер", "Владелец"}, {0, 1}, 1, {1}};
  TPickerDialog dialog{source.Name, source.Caption, true, source.Headers, {}};
  std::vector<std::vector<Variant>> rows;
  for (Cards->First(); !Cards->Eof(); Cards->Next()) {
    std::vector<Variant> values{Cards->FieldByName("ID")->Value(), Cards->FieldByName("GRAFNUM")->Value(),
                                Cards->FieldByName("OWNER")->Value()};
    TPickerRow row;
    for (const Variant& v : values) row.Cells.push_back(VarToStr(v));
    row.Key = VarToStr(values[1]);
    dialog.Rows.push_back(std::move(row));
    rows.push_back(std::move(values));
  }
  auto list = std::make_unique<TDBItemList>();
  // The text "A1, A2" becomes two items with keys (0, "A1") and (0, "A2"), which Pick uses for
  // preselection. The 0 fills the place of the ID, which the text doesn't give and RowKey doesn't
  // read. Blank parts are skipped.
  for (const std::string& number : SplitString(Text, ","))
    if (!Trim(number).empty())
      list->Add(TDBItem::CreateWithName(Variant::ArrayOf({Variant(0), Variant(Trim(number))}), Trim(number)));
  if (!Pick(dialog, rows, source, *list)) return false;
  // Pick turns All on when every card was chosen; it is reset so that the result always stands for
  // the cards it lists.
  list->All = false;
  Result = std::move(list);
  return true;
}

}  // namespace PickerLib
