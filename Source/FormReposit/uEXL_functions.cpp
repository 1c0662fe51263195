/*
 * Collects cell values and later writes them into a sheet in one pass. The list owns the values in
 * order of addition, while an index from row and column to list position finds them and turns away
 * a second value for the same cell.
 */
#include "uEXL_functions.h"

#include "LangPack.h"
#include "SysUtils.h"

std::string RowColToCell(int Row, int Col) { return std::string(1, char(64 + Col)) + std::to_string(Row); }

int CellToRow(const std::string& Cell) { return StrToInt(Cell.substr(std::min<size_t>(1, Cell.size()))); }

void TCellValue::WriteTo(TWorksheet& Sheet) {
  Assert(Row >= 2 && Col >= 2, TranslateAplText(rstr_BagCellCoor.Text()) + Format(" %d:%d", {Row, Col}));
  std::string text = Text;
  if (Computed) {
    std::string source = Sheet.Range(SourceCell).Text();
    // The callback receives the text preset to Text and may replace it; without a callback the
    // source text is taken unchanged.
    if (Callback)
      Callback(this, source, text);
    else
      text = source;
  }
  Sheet.Cells(Row, Col).SetValue(text);
}

TCellValue* TCellValues::Add(int Row, int Col) {
  // Count() is read before the item is appended, so it is the new item's position.
  auto [it, added] = FIndex.emplace(Key(Row, Col), Count());
  if (!added) return nullptr;
  TCellValue* value = FItems.emplace_back(std::make_unique<TCellValue>()).get();
  value->Row = Row;
  value->Col = Col;
  return value;
}

void TCellValues::AddText(int Row, int Col, const std::string& Text) {
  if (TCellValue* value = Add(Row, Col)) value->Text = Text;
}

void TCellValues::AddComputed(int Row, int Col, const TCellValueCallback& Callback, const std::string& SourceCell) {
  if (TCellValue* value = Add(Row, Col)) {
    value->Computed = true;
    value->Callback = Callback;
    value->SourceCell = SourceCell;
  }
}

void TCellValues::ShiftRows(int Delta) {
  // The keys contain the row, so the index is rebuilt with the moved targets. SourceCell keeps its
  // address.
  FIndex.clear();
  for (int i = 0; i < Count(); ++i) {
    FItems[i]->Row += Delta;
    FIndex.emplace(Key(FItems[i]->Row, FItems[i]->Col), i);
  }
}

int TCellValues::IndexOf(int Row, int Col) const {
  auto it = FIndex.find(Key(Row, Col));
  return it == FIndex.end() ? -1 : it->second;
}

void TCellValues::WriteTo(TWorksheet& Sheet) {
  for (const auto& value : FItems) value->WriteTo(Sheet);
}
