/*
 * Runs the dictionary pickers: each describes its rows with a TQuery, Load reads them into a
 * TDictionary, Ask passes the dialog to the installed driver, and the rows chosen become items, a
 * text or marks in a data set. Row indexes tie these steps together, because the dialog's rows,
 * the item keys and the item names are kept in the same order. GDriver is shared by the pickers,
 * and without a driver Ask reports a cancelled dialog. What the caller passed is written only
 * after Ask has accepted the answer. The exported names are registered during static
 * initialisation.
 */
#include "Pickers.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "DB.h"
#include "OraSession.h"
#include "PickerLib.h"
#include "SysUtils.h"

namespace PickerLib {

namespace {

IPickerDriver* GDriver = nullptr;

// A dictionary's query: which of its columns make the item's keys, the
// item's name, and the key by which a row is chosen.
struct TQuery {
  std::string Sql;
  TDBParams Params;
  std::vector<int> ItemKeys;
  int NameColumn;
  // Zero-based column indexes, like ItemKeys. PickList and PickItem also use them as positions
  // within an item's Keys, so in their queries ItemKeys has to start at column 0 and run without
  // gaps, or the wrong key values would be compared.
  std::vector<int> RowKey;
};

// The rows of a dialog with the keys and name of the item each row makes.
struct TDictionary {
  TPickerDialog Dialog;
  // Keys and Names run parallel to Dialog.Rows: entry i of each belongs to row i, so an index
  // checked against the rows is valid for all three.
  std::vector<Variant> Keys;
  std::vector<std::string> Names;
};

// "SCHEMA.OBJECT", or the object alone without a schema. The schema is a
// name: anything else is refused rather than put into the SQL.
std::string Qualified(const std::string& schema, const std::string& object) {
  if (schema.empty()) return object;
  const bool name = std::all_of(schema.begin(), schema.end(), [](char c) {
    // The cast matters because isalnum is undefined for negative values, which a plain char may
    // hold for non-ASCII bytes.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + schema + "\" is not a schema name");
  return schema + "." + object;
}

std::string JoinKeys(const std::vector<Variant>& values, const std::vector<int>& columns) {
  std::string key;
  for (int c : columns) key += (key.empty() ? "" : ",") + VarToStr(values[size_t(c)]);
  return key;
}

IDBConnection& Connection(TOraSession* session, const std::string& picker) {
  if (!session) throw Exception("PickerLib." + picker + ": no session");
  return session->Connection();
}

TDictionary Load(TOraSession* session, TPickerDialog dialog, const TQuery& query) {
  TDictionary d;
  auto cursor = Connection(session, dialog.Name).OpenQuery(query.Sql, query.Params);
  while (cursor->Next()) {
    std::vector<Variant> values;
    TPickerRow row;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      values.push_back(cursor->Value(i));
      row.Cells.push_back(VarToStr(values.back()));
    }
    row.Key = JoinKeys(values, query.RowKey);
    std::vector<Variant> keys;
    for (int k : query.ItemKeys) keys.push_back(values[size_t(k)]);
    // The keys are an array even when there is one column, so KeysOf can walk the bounds and
    // GetSelClientByGroup can take element 0.
    d.Keys.push_back(Variant::ArrayOf(keys));
    d.Names.push_back(VarToStr(values[size_t(query.NameColumn)]));
    dialog.Rows.push_back(std::move(row));
  }
  d.Dialog = std::move(dialog);
  return d;
}

void Preselect(TDictionary& d, const std::set<std::string>& keys) {
  for (TPickerRow& row : d.Dialog.Rows) row.Selected = keys.count(row.Key) > 0;
}

// The row keys of the items of a list (none while it stands for all).
std::set<std::string> KeysOf(const TDBItemList& list, const std::vector<int>& itemKeys) {
  std::set<std::string> keys;
  if (list.All) return keys;
  // Rebuilds each item's row key from its own Keys. With itemKeys {0, 2}, an item keyed (7, 3, 12)
  // gives "7,12". An item with too few keys to reach the highest position is passed over and
  // preselects nothing.
  for (const auto& item : list.Items()) {
    std::vector<Variant> values;
    for (int i = VarArrayLowBound(item->Keys); i <= VarArrayHighBound(item->Keys); ++i)
      values.push_back(item->Keys.GetElement(i));
    if (std::all_of(itemKeys.begin(), itemKeys.end(), [&](int k) { return k < int(values.size()); }))
      keys.insert(JoinKeys(values, itemKeys));
  }
  return keys;
}

// The operator's choice, checked; nullopt when cancelled or unanswered.
std::optional<std::vector<int>> Ask(const TDictionary& d) {
  if (!GDriver) return std::nullopt;
  std::optional<std::vector<int>> chosen = GDriver->Pick(d.Dialog);
  if (!chosen) return chosen;
  // Indexes are checked here once, so MakeItem and the pickers can use them without a test of
  // their own.
  for (int i : *chosen)
    if (i < 0 || i >= int(d.Dialog.Rows.size()))
      throw Exception("PickerLib." + d.Dialog.Name + ": no row " + IntToStr(i));
  // A multiple choice may be empty: that is a confirmed answer, and FillList then leaves the list
  // with no items. A single choice must hold exactly one row, which is what lets callers take
  // front().
  if (!d.Dialog.MultiSelect && chosen->size() != 1)
    throw Exception("PickerLib." + d.Dialog.Name + ": one row is to be chosen");
  return chosen;
}

std::unique_ptr<TDBItem> MakeItem(const TDictionary& d, int row) {
  return TDBItem::CreateWithName(d.Keys[size_t(row)], d.Names[size_t(row)]);
}

// The list takes the rows the operator chooses from a dialog that opens
// with the rows of `chosenBefore` chosen.
bool FillList(TDictionary& d, const std::set<std::string>& chosenBefore, TDBItemList& list) {
  Preselect(d, chosenBefore);
  const auto chosen = Ask(d);
  if (!chosen) return false;
  // The old items go only now, after Ask, so a cancelled dialog or a refused index leaves them in
  // place.
  list.Clear();
  for (int row : *chosen) list.Add(MakeItem(d, row));
  return true;
}

// A list picker: the dialog opens with the list's items chosen.
bool PickList(TOraSession* session, TPickerDialog dialog, const TQuery& query, TDBItemList& list) {
  TDictionary d = Load(session, std::move(dialog), query);
  return FillList(d, KeysOf(list, query.RowKey), list);
}

// The entries of a comma text, trimmed.
std::set<std::string> CommaSet(const std::string& text) {
  std::set<std::string> entries;
  for (const std::string& entry : SplitString(text, ",")) entries.insert(Trim(entry));
  return entries;
}

// A single-item picker: the item takes the keys and name of the row chosen.
bool PickItem(TOraSession* session, TPickerDialog dialog, const TQuery& query, TDBItem& item) {
  dialog.MultiSelect = false;
  TDictionary d = Load(session, std::move(dialog), query);
  // The item is wrapped in a temporary list so that KeysOf can work out its row key. An empty
  // item, or one whose Keys are not an array, opens the dialog with nothing selected.
  if (!item.IsEmptyItem && VarIsArray(item.Keys)) {
    TDBItemList current;
    current.Add(TDBItem::CreateWithName(item.Keys, item.Name));
    Preselect(d, KeysOf(current, query.RowKey));
  }
  const auto chosen = Ask(d);
  if (!chosen) return false;
  const int row = chosen->front();
  item.Keys = d.Keys[size_t(row)];
  item.Name = d.Names[size_t(row)];
  // Caption, ByID and IsEmptyItem describe the former content, so they are reset together with the
  // new keys and name.
  item.Caption.clear();
  item.ByID = false;
  item.IsEmptyItem = false;
  return true;
}

// Each picker with a Kind knows a single value and refuses others before it touches the database.
void CheckKind(const std::string& picker, int kind, int known) {
  if (kind != known) throw Exception("PickerLib." + picker + ": unknown kind " + IntToStr(kind));
}

// Shared by GetServiceList1 and GetSingleService, so both offer the same rows; MEASUREMENT is only
// shown and does not enter the item.
TQuery Services(const std::string& schema) {
  return {"SELECT ID, NAME, MEASUREMENT FROM " + Qualified(schema, "V_SERVICE") + " ORDER BY ID", {}, {0}, 1, {0}};
}

// Dialogs start as multiple choice; PickItem and GetSelClientByGroup switch that off before
// asking.
TPickerDialog Dialog(const std::string& name, const std::string& caption, std::vector<std::string> columns) {
  return {name, caption, true, std::move(columns), {}};
}

// The pickers under their exported names.
const bool GRegistered = [] {
  // Exports() creates its registry on the first call, so this works in whatever order the source
  // files are initialised.
  TProcRegistry& exports = Exports();
  exports.Register("GetServiceList1", &GetServiceList1);
  exports.Register("GetTOList", &GetTOList);
  exports.Register("GetTOList1", &GetTOList1);
  exports.Register("GetAllCardsList", &GetAllCardsList);
  exports.Register("GetEmployee", &GetEmployee);
  exports.Register("GetSingleService", &GetSingleService);
  exports.Register("GetSingleTerminal", &GetSingleTerminal);
  exports.Register("GetSelClientByGroup", &GetSelClientByGroup);
  exports.Register("GetClientList_2", &GetClientList_2);
  return true;
}();

}  // namespace

// Returning the former driver lets a caller install its own for a while and put the previous one
// back.
IPickerDriver* SetPickerDriver(IPickerDriver* driver) {
  IPickerDriver* former = GDriver;
  GDriver = driver;
  return former;
}

IPickerDriver* PickerDriver() { return GDriver; }

std::optional<std::vector<int>> TScriptedPickerDriver::Pick(const TPickerDialog& dialog) {
  // The dialog is recorded before the answer is looked up, so Shown also holds a dialog that ends
  // in an exception. An answer is likewise removed from the queue before its keys are resolved.
  Shown.push_back(dialog);
  if (Answers.empty()) throw Exception("TScriptedPickerDriver: no answer for \"" + dialog.Name + "\"");
  const std::optional<std::vector<std::string>> answer = std::move(Answers.front());
  Answers.pop_front();
  if (!answer) return std::nullopt;
  std::vector<int> rows;
  for (const std::string& key : *answer) {
    // With three rows "*" gives 0, 1, 2; in a single-choice dialog it passes the check below only
    // when there is exactly one row.
    if (key == "*") {
      for (int i = 0; i < int(dialog.Rows.size()); ++i) rows.push_back(i);
      continue;
    }
    auto it = std::find_if(dialog.Rows.begin(), dialog.Rows.end(), [&](const TPickerRow& r) { return r.Key == key; });
    if (it == dialog.Rows.end())
      throw Exception("TScriptedPickerDriver: \"" + dialog.Name + "\" has no row \"" + key + "\"");
    rows.push_back(int(it - dialog.Rows.begin()));
  }
  if (!dialog.MultiSelect && rows.size() != 1)
    throw Exception("TScriptedPickerDriver: \"" + dialog.Name + "\" takes one row");
  return rows;
}

bool GetServiceList1(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  return PickList(Session, Dialog("GetServiceList1", "Услуги", {"№", "Услуга", "Ед. изм."}), Services(Schema), List);
}

bool GetTOList(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List) {
  CheckKind("GetTOList", Kind, 0);
  // The branch is part of the item but not of the row key: a row (7, 3, 12, ...) makes an item
  // keyed (7, 3, 12) and the row key "7,12".
  const TQuery query{"SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME, ADRES FROM " + Qualified(Schema, "V_POS") +
                         " ORDER BY ID_EMITENT, ID_POS",
                     {}, {0, 1, 2}, 3, {0, 2}};
  return PickList(Session, Dialog("GetTOList", "Торговые точки", {"Эмитент", "Филиал", "№ ТО", "Название", "Адрес"}),
                  query, List);
}

bool GetTOList1(TOraSession* Session, const std::string& Schema, int Kind, std::string& Text) {
  CheckKind("GetTOList1", Kind, 2);
  const TQuery query{"SELECT ID, NAME FROM " + Qualified(Schema, "V_POSGROUP") + " ORDER BY ID", {}, {0}, 1, {0}};
  TDictionary d = Load(Session, Dialog("GetTOList1", "Группы ТО", {"№", "Группа ТО"}), query);
  // Entries are trimmed before comparison, so a Text of "3, 5" opens groups 3 and 5 selected. The
  // text written back has no spaces and follows the order of the driver's answer.
  Preselect(d, CommaSet(Text));
  const auto chosen = Ask(d);
  if (!chosen) return false;
  std::string ids;
  for (int row : *chosen) ids += (ids.empty() ? "" : ",") + d.Dialog.Rows[size_t(row)].Key;
  Text = ids;
  return true;
}

bool GetAllCardsList(TOraSession* Session, const std::string& Schema, int Kind, const std::string& Text,
                     TDBItemList& List) {
  CheckKind("GetAllCardsList", Kind, 1);
  // The row key is GRAFNUM, column 1, because Text lists card numbers and not IDs. The inner join
  // leaves out cards whose client is not in V_BGLCLIENT.
  const TQuery query{"SELECT k.ID, k.GRAFNUM, k.OWNER, c.NAME, k.STATE FROM " + Qualified(Schema, "V_CARD") +
                         " k JOIN " + Qualified(Schema, "V_BGLCLIENT") + " c ON c.ID = k.ID_CLIENT ORDER BY k.GRAFNUM",
                     {}, {0, 1}, 2, {1}};
  TDictionary d = Load(Session, Dialog("GetAllCardsList", "Карты", {"№", "Карта", "Держатель", "Клиент", "Состояние"}),
                       query);
  // The selection on opening comes from Text alone; the items already in List are not consulted
  // and are replaced on confirmation.
  return FillList(d, CommaSet(Text), List);
}

bool GetEmployee(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  // Rows are matched by ID_CHELOVEKA only, so an item holding an older name or position still
  // finds its row.
  const TQuery query{"SELECT ID_CHELOVEKA, F_I_O, OPISANIE_DOLJNOSTI FROM " + Qualified(Schema, "V_EMPLOYE") +
                         " ORDER BY F_I_O",
                     {}, {0, 1, 2}, 1, {0}};
  return PickList(Session, Dialog("GetEmployee", "Персонал", {"№", "Ф. И. О.", "Должность"}), query, List);
}

bool GetSingleService(TOraSession* Session, const std::string& Schema, TDBItem& Item) {
  return PickItem(Session, Dialog("GetSingleService", "Услуга", {"№", "Услуга", "Ед. изм."}), Services(Schema), Item);
}

bool GetSingleTerminal(TOraSession* Session, const std::string& Schema, TDBItem& Item) {
  // As with outlets, the branch is stored in the item but left out of the row key: (7, 3, 12, 2)
  // gives "7,12,2".
  const TQuery query{"SELECT ID_EMITENT, ID_FILIAL, ID_POS, NUM_TERMINAL, NAME FROM " +
                         Qualified(Schema, "V_MYTERMINAL") + " ORDER BY ID_EMITENT, ID_POS, NUM_TERMINAL",
                     {}, {0, 1, 2, 3}, 4, {0, 2, 3}};
  return PickItem(Session,
                  Dialog("GetSingleTerminal", "Терминал", {"Эмитент", "Филиал", "№ ТО", "№ терминала", "Название"}),
                  query, Item);
}

bool GetSelClientByGroup(TOraSession* Session, const std::string& Schema, TDataSet* DataSet, int ClientKind) {
  if (!DataSet) throw Exception("PickerLib.GetSelClientByGroup: no data set");
  const TQuery query{"SELECT ID, NAME FROM " + Qualified(Schema, "V_GROUP") + " WHERE WHO = :WHO ORDER BY NAME",
                     {{"WHO", ClientKind}}, {0}, 1, {0}};
  TDictionary d = Load(Session, Dialog("GetSelClientByGroup", "Группы клиентов", {"№", "Группа"}), query);
  d.Dialog.MultiSelect = false;
  const auto chosen = Ask(d);
  if (!chosen) return false;
  // The group's client IDs are collected first, so the data set is walked once with a set lookup
  // for each row.
  std::set<int> members;
  auto cursor = Connection(Session, "GetSelClientByGroup")
                    .OpenQuery("SELECT ID FROM " + Qualified(Schema, "V_GRPCLIENT") +
                                   " WHERE ID_GROUP = :ID_GROUP AND WHO = :WHO",
                               {{"ID_GROUP", d.Keys[size_t(chosen->front())].GetElement(0)}, {"WHO", ClientKind}});
  while (cursor->Next()) members.insert(cursor->Value(0).AsInteger());
  // Marks the group's clients where the list stands; the rest keep their marks.
  DataSet->DisableControls();
  // The walk below moves the current row, so the place is remembered and restored afterwards if
  // the bookmark is still valid.
  const TBookmark place = DataSet->GetBookmark();
  try {
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
      if (!members.count(DataSet->FieldByName("ID")->AsInteger())) continue;
      TField* mark = DataSet->FieldByName("RCHECK");
      // A row already marked is not edited, which spares a needless Post.
      if (mark->AsString() == "+") continue;
      DataSet->Edit();
      mark->SetAsString("+");
      DataSet->Post();
    }
    if (DataSet->BookmarkValid(place)) DataSet->GotoBookmark(place);
  } catch (...) {
    // Controls are enabled again on failure too, or the data set would stay cut off from its
    // display after an exception in the loop.
    DataSet->EnableControls();
    throw;
  }
  DataSet->EnableControls();
  return true;
}

bool GetClientList_2(TOraSession* Session, const std::string& Schema, int ClientKind, int GroupID,
                     TDBItemList& List) {
  // Clients already in the group are not offered, so such a client held in List from before has no
  // row to be selected and drops out when the choice is confirmed.
  const TQuery query{"SELECT c.ID, c.WHO, c.NAME, c.INN, c.DOGOVOR FROM " + Qualified(Schema, "V_BGLCLIENT") +
                         " c WHERE c.WHO = :WHO AND NOT EXISTS (SELECT 1 FROM " + Qualified(Schema, "V_GRPCLIENT") +
                         " g WHERE g.ID = c.ID AND g.ID_GROUP = :ID_GROUP) ORDER BY c.NAME",
                     {{"WHO", ClientKind}, {"ID_GROUP", GroupID}}, {0, 1}, 2, {0}};
  return PickList(Session, Dialog("GetClientList_2", "Клиенты", {"№", "Вид", "Клиент", "ИНН", "Договор"}), query,
                  List);
}

}  // namespace PickerLib
