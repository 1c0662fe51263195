/*
 * Offers the outlets with MYEMITENT = 1 for multiple choice and fills the list with those chosen.
 * Whole rows are kept beside the dialog, because the item keys are taken from them in another
 * order than the columns shown. No row is preselected from the list's former content.
 */
#include "StatisticsPickers.h"

#include <algorithm>
#include <cctype>

#include "DB.h"
#include "OraSession.h"
#include "PickerLib.h"
#include "SysUtils.h"

namespace PickerLib {

namespace {

std::string OwnObject(const std::string& schema, const std::string& object) {
  if (schema.empty()) return object;
  const bool name = std::all_of(schema.begin(), schema.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  if (!name) throw Exception("PickerLib: \"" + schema + "\" is not a schema name");
  return schema + "." + object;
}

const bool GRegistered = [] {
  Exports().Register("GetMyTOList", &GetMyTOList);
  return true;
}();

}  // namespace

bool GetMyTOList(TOraSession* Session, const std::string& Schema, TDBItemList& List) {
  if (!Session) throw Exception("PickerLib.GetMyTOList: no session");
  TPickerDialog dialog{"GetMyTOList", "Торговые точки центра", true, {"ТО", "Эмитент", "Филиал", "Название"}, {}};
  std::vector<std::vector<Variant>> values;
  auto cursor = Session->Connection().OpenQuery(
      "SELECT ID_POS, ID_EMITENT, ID_FILIALA, NAME FROM " + OwnObject(Schema, "V_POS") +
          " WHERE MYEMITENT = 1 ORDER BY ID_POS",
      {});
  while (cursor->Next()) {
    TPickerRow row;
    std::vector<Variant> line;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      line.push_back(cursor->Value(i));
      row.Cells.push_back(VarToStr(line.back()));
    }
    // The row key is ID_POS alone, unlike the "issuer,outlet" key of GetTOList.
    row.Key = row.Cells.front();
    values.push_back(std::move(line));
    dialog.Rows.push_back(std::move(row));
  }
  IPickerDriver* driver = PickerDriver();
  if (!driver) return false;
  const std::optional<std::vector<int>> chosen = driver->Pick(dialog);
  if (!chosen) return false;
  List.Clear();
  // The list stands for all when as many rows are chosen as were offered, say 5 of 5; the items
  // are added as well.
  List.All = chosen->size() == dialog.Rows.size();
  for (int i : *chosen) {
    if (i < 0 || i >= int(values.size())) throw Exception("PickerLib.GetMyTOList: no row " + IntToStr(i));
    const std::vector<Variant>& v = values[size_t(i)];
    // A row (12, 7, 3, name) becomes the keys (7, 3, 12), the same order as in GetTOList.
    List.Add(TDBItem::CreateWithName(Variant::ArrayOf({v[1], v[2], v[0]}), VarToStr(v[3])));
  }
  return true;
}

}  // namespace PickerLib
