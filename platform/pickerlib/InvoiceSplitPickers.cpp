/*
 * Finds the outlets that no group flagged for invoice splitting contains and offers them in a
 * picker dialog, either to fill a list with the chosen ones or merely to show them. Both functions
 * check the session and schema, run the same query and copy its rows into memory before they ask
 * the driver. The caller's list is touched only after the answer has arrived and its row indexes
 * have been checked, so any earlier return or exception leaves it intact. Static initialisation
 * registers both functions under their names.
 */
#include "InvoiceSplitPickers.h"

#include <algorithm>
#include <cctype>

#include "OraSession.h"
#include "PickerLib.h"
#include "SysUtils.h"

namespace PickerLib {

bool GetTOWithoutGrSFList(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List) {
  if (Kind != 0) throw Exception("PickerLib.GetTOWithoutGrSFList: unknown kind " + IntToStr(Kind));
  if (!Session) throw Exception("PickerLib.GetTOWithoutGrSFList: no session");
  // The schema is pasted into the SQL text, because an identifier cannot be a bound parameter, so
  // it is limited to letters, digits, "_" and "$". "PROD" gives "PROD.V_POS", while "A.B" throws
  // because of the dot. An empty schema passes and adds no prefix. The cast is needed because
  // isalnum is undefined for negative char values.
  const bool name = std::all_of(Schema.begin(), Schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + Schema + "\" is not a schema name");
  const std::string prefix = Schema.empty() ? "" : Schema + ".";
  TPickerDialog dialog{"GetTOWithoutGrSFList", "Торговые точки вне групп разделения счетов-фактур", true,
                       {"Ключ", "Эмитент", "Филиал", "ТО", "Название"}, {}};
  // Keeps the original values beside the text cells of the dialog. Index i must mean the same
  // query row here and in dialog.Rows, so both are filled in the same pass.
  std::vector<std::vector<Variant>> values;
  // One group with USE_IN_EXP_INVOICE = 1 is enough to exclude an outlet; an outlet held only by
  // groups without that flag is still listed. ROW_KEY joins issuer and outlet number because the
  // match needs both: issuer 5 with outlet 12 gives "5,12".
  auto cursor = Session->Connection().OpenQuery(
      "SELECT p.ID_EMITENT || ',' || p.ID_POS AS ROW_KEY, p.ID_EMITENT, p.ID_FILIALA, p.ID_POS, p.NAME FROM " + prefix +
          "V_POS p WHERE NOT EXISTS (SELECT 1 FROM " + prefix + "POS_GROUP_ITEM gi JOIN " + prefix +
          "POS_GROUP_INFO i ON i.ID_GROUP = gi.ID_GROUP WHERE i.USE_IN_EXP_INVOICE = 1 AND gi.ID_EMITENT = "
          "p.ID_EMITENT AND gi.ID_POS = p.ID_POS) ORDER BY p.ID_EMITENT, p.ID_POS",
      {});
  while (cursor->Next()) {
    std::vector<Variant> row;
    TPickerRow line;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      row.push_back(cursor->Value(i));
      line.Cells.push_back(VarToStr(row.back()));
    }
    line.Key = line.Cells.front();
    dialog.Rows.push_back(std::move(line));
    values.push_back(std::move(row));
  }
  IPickerDriver* driver = PickerDriver();
  if (!driver) return false;
  const auto chosen = driver->Pick(dialog);
  if (!chosen) return false;
  // All indexes are checked before the list is cleared, so a bad one throws with the old items
  // still there. A confirmed but empty choice does clear the list.
  for (int i : *chosen)
    if (i < 0 || i >= int(values.size())) throw Exception("PickerLib.GetTOWithoutGrSFList: no row " + IntToStr(i));
  List.Clear();
  for (int i : *chosen) {
    const std::vector<Variant>& v = values[size_t(i)];
    // Column 0 is just the dialog's row key, so the item keys start at column 1 and the name is
    // column 4.
    List.Add(TDBItem::CreateWithName(Variant::ArrayOf({v[1], v[2], v[3]}), VarToStr(v[4])));
  }
  return true;
}

bool ShowTOWithoutGrSFListWarning(TOraSession* Session, const std::string& Schema) {
  if (!Session) throw Exception("PickerLib.ShowTOWithoutGrSFListWarning: no session");
  const bool name = std::all_of(Schema.begin(), Schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + Schema + "\" is not a schema name");
  const std::string prefix = Schema.empty() ? "" : Schema + ".";
  TPickerDialog dialog{"ShowTOWithoutGrSFListWarning", "Торговые точки вне групп разделения счетов-фактур", true,
                       {"Ключ", "Эмитент", "Филиал", "ТО", "Название"}, {}};
  auto cursor = Session->Connection().OpenQuery(
      "SELECT p.ID_EMITENT || ',' || p.ID_POS AS ROW_KEY, p.ID_EMITENT, p.ID_FILIALA, p.ID_POS, p.NAME FROM " + prefix +
          "V_POS p WHERE NOT EXISTS (SELECT 1 FROM " + prefix + "POS_GROUP_ITEM gi JOIN " + prefix +
          "POS_GROUP_INFO i ON i.ID_GROUP = gi.ID_GROUP WHERE i.USE_IN_EXP_INVOICE = 1 AND gi.ID_EMITENT = "
          "p.ID_EMITENT AND gi.ID_POS = p.ID_POS) ORDER BY p.ID_EMITENT, p.ID_POS",
      {});
  while (cursor->Next()) {
    TPickerRow line;
    for (int i = 0; i < cursor->ColumnCount(); ++i) line.Cells.push_back(VarToStr(cursor->Value(i)));
    line.Key = line.Cells.front();
    dialog.Rows.push_back(std::move(line));
  }
  // Releases the query before the dialog opens, so it is not held while the operator reads.
  cursor.reset();
  // With no rows the driver is not asked at all.
  if (dialog.Rows.empty()) return false;
  IPickerDriver* driver = PickerDriver();
  if (!driver) return false;
  driver->Pick(dialog);  // any answer closes it
  return true;
}

namespace {

// Initialising this constant runs the lambda, which does the registering as a side effect; the
// value true is just there to have something to initialise.
const bool GRegistered = [] {
  Exports().Register("GetTOWithoutGrSFList", &GetTOWithoutGrSFList);
  Exports().Register("ShowTOWithoutGrSFListWarning", &ShowTOWithoutGrSFListWarning);
  return true;
}();

}  // namespace

}  // namespace PickerLib
