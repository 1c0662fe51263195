/*
 * Each picker here goes through the same three stages: Load reads a query whole into a dialog and
 * a parallel table of raw values, Ask passes the dialog to the picker driver, and the returned row
 * indexes lead back to the raw values. The choice then marks rows of a data set, refills an item
 * list or deletes journal records. Nothing of the caller's is changed before the driver has
 * answered, so without a driver or an answer the function returns false and leaves everything as
 * it was.
 */
#include "CardPickers.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "DB.h"
#include "OraSession.h"
#include "Pickers.h"
#include "SysUtils.h"

namespace PickerLib {

namespace {

// A schema name is an identifier and can't be bound as a parameter, so it is checked before it
// goes into the SQL text. CARDS and V_CARD_GROUP give CARDS.V_CARD_GROUP, an empty schema leaves
// the object unqualified, and a name with a space or a dot throws.
std::string Qualified(const std::string& schema, const std::string& object) {
  if (schema.empty()) return object;
  const bool name = std::all_of(schema.begin(), schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + schema + "\" is not a schema name");
  return schema + "." + object;
}

IDBConnection& Connection(TOraSession* session, const std::string& picker) {
  if (!session) throw Exception("PickerLib." + picker + ": no session");
  return session->Connection();
}

// The dialog over the rows of the query; the row key is column 0.
struct TRows {
  TPickerDialog Dialog;
  // Raw values in the order of Dialog.Rows, so one index from the driver fits both.
  std::vector<std::vector<Variant>> Values;
};

// The headings in columns are not matched against the query, so they must follow the order of its
// select list.
TRows Load(TOraSession* session, const std::string& name, const std::string& caption,
           std::vector<std::string> columns, const std::string& sql) {
  TRows rows{{name, caption, true, std::move(columns), {}}, {}};
  auto cursor = Connection(session, name).OpenQuery(sql);
  while (cursor->Next()) {
    TPickerRow row;
    std::vector<Variant> values;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      values.push_back(cursor->Value(i));
      row.Cells.push_back(VarToStr(values.back()));
    }
    // The key is the text of the first selected column, which is why the select list must not be
    // empty.
    row.Key = row.Cells.front();
    rows.Dialog.Rows.push_back(std::move(row));
    rows.Values.push_back(std::move(values));
  }
  return rows;
}

// No value means no driver or no answer; an empty vector is an answer with no rows chosen. Indexes
// are checked here so that callers can use them on Values directly.
std::optional<std::vector<int>> Ask(const TRows& rows) {
  IPickerDriver* driver = PickerDriver();
  if (!driver) return std::nullopt;
  auto chosen = driver->Pick(rows.Dialog);
  if (!chosen) return chosen;
  for (int i : *chosen)
    if (i < 0 || i >= int(rows.Values.size()))
      throw Exception("PickerLib." + rows.Dialog.Name + ": no row " + IntToStr(i));
  return chosen;
}

// Marks the rows of DataSet that Chosen accepts; the row stays where it was.
void MarkRows(TDataSet* DataSet, const std::function<bool(TDataSet*)>& Chosen) {
  // Controls are enabled again on both the normal and the throwing path, so each disable keeps its
  // matching enable.
  DataSet->DisableControls();
  const TBookmark place = DataSet->GetBookmark();
  try {
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
      if (!Chosen(DataSet)) continue;
      TField* mark = DataSet->FieldByName("RCHECK");
      // Rows already marked are passed over, which spares them an Edit and Post.
      if (mark->AsString() == "+") continue;
      DataSet->Edit();
      mark->SetAsString("+");
      DataSet->Post();
    }
    if (DataSet->BookmarkValid(place)) DataSet->GotoBookmark(place);
  } catch (...) {
    DataSet->EnableControls();
    throw;
  }
  DataSet->EnableControls();
}

}  // namespace

bool GetSelCientCard(TOraSession* Session, const std::string& Schema, TDataSet* DataSet) {
  if (!DataSet) throw Exception("PickerLib.GetSelCientCard: no data set");
  TRows rows = Load(Session, "GetSelCientCard", "Клиенты", {"№", "Вид", "Клиент"},
                    "SELECT ID, WHO, NAME FROM " + Qualified(Schema, "V_BGLCLIENT") + " ORDER BY ID");
  const auto chosen = Ask(rows);
  if (!chosen) return false;
  // A client is identified by ID and WHO together: choosing (5, 1) must not mark the cards of (5,
  // 0).
  std::set<std::pair<int, int>> clients;
  for (int i : *chosen) clients.insert({rows.Values[size_t(i)][0].AsInteger(), rows.Values[size_t(i)][1].AsInteger()});
  MarkRows(DataSet, [&](TDataSet* d) {
    return clients.count({d->FieldByName("ID_CLIENT")->AsInteger(), d->FieldByName("WHO")->AsInteger()}) > 0;
  });
  return true;
}

bool GetSelCardByGroup(TOraSession* Session, const std::string& Schema, TDataSet* DataSet) {
  if (!DataSet) throw Exception("PickerLib.GetSelCardByGroup: no data set");
  TRows rows = Load(Session, "GetSelCardByGroup", "Группы карт", {"№", "Группа", "Описание"},
                    "SELECT ID, NAME, DESCRIPTION FROM " + Qualified(Schema, "V_CARD_GROUP") + " ORDER BY ID");
  const auto chosen = Ask(rows);
  if (!chosen) return false;
  // Card numbers of all the chosen groups are merged, so a card that belongs to two groups counts
  // once. They are compared as text with GRAFNUM of the data set.
  std::set<std::string> cards;
  for (int i : *chosen) {
    auto cursor = Connection(Session, "GetSelCardByGroup")
                      .OpenQuery("SELECT GRAFNUM FROM " + Qualified(Schema, "V_CARD_GROUP_ITEM") + " WHERE ID_GROUP = :G",
                                 {{"G", rows.Values[size_t(i)][0]}});
    while (cursor->Next()) cards.insert(VarToStr(cursor->Value(0)));
  }
  MarkRows(DataSet, [&](TDataSet* d) { return cards.count(d->FieldByName("GRAFNUM")->AsString()) > 0; });
  return true;
}

bool GetCard(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  TRows rows = Load(Session, "GetCard", "Карты", {"Карта", "№", "Держатель", "Клиент", "Состояние"},
                    "SELECT GRAFNUM, ID, OWNER, CLIENT_NAME, STATE FROM " + Qualified(Schema, "V_CARD_CLIENT") +
                        " ORDER BY GRAFNUM");
  const auto chosen = Ask(rows);
  if (!chosen) return false;
  List.Clear();
  for (int i : *chosen) {
    // GRAFNUM is selected first to serve as the row key, while the item's keys go the other way
    // round: ID, then GRAFNUM.
    const auto& v = rows.Values[size_t(i)];
    List.Add(TDBItem::CreateWithName(Variant::ArrayOf({v[1], v[0]}), VarToStr(v[0])));
  }
  return !chosen->empty();
}

bool GetJournalAct(TOraSession* Session, const std::string& Schema, bool MayDelete) {
  TRows rows = Load(Session, "GetJournalAct", "Журнал актов", {"№", "Номер акта", "Дата", "Клиент", "Комментарий"},
                    "SELECT ID, ACT_NUM, DATEOF, CLIENT_NAME, COMMENTS FROM " +
                        Qualified(Schema, "V_CARD_ACT_JOURNAL") + " ORDER BY ID");
  const auto chosen = Ask(rows);
  if (!chosen) return false;
  if (MayDelete && !chosen->empty()) {
    // The chosen rows are deleted together or not at all: a failure on any of them rolls back the
    // earlier ones and is passed on. The rows were listed from the view but are deleted from
    // CARD_ACT_JOURNAL, so the view's ID has to be that of the table.
    IDBConnection& db = Connection(Session, "GetJournalAct");
    try {
      for (int i : *chosen)
        db.ExecSQL("DELETE FROM " + Qualified(Schema, "CARD_ACT_JOURNAL") + " WHERE ID = :ID",
                   {{"ID", rows.Values[size_t(i)][0]}});
    } catch (...) {
      Session->Rollback();
      throw;
    }
    Session->Commit();
  }
  return !chosen->empty();
}

}  // namespace PickerLib
