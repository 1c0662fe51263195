/*
 * Holds the workbook model in memory: sheets of sorted sparse cells, merges, breaks, defined
 * names, and the calculation of formulas. Cells carry small ids instead of data, so text sits in
 * the workbook's string table, styles in its style table and formulas in slots of their sheet, and
 * whoever copies a cell must carry or translate those ids. A change of rows or columns first moves
 * the cells, breaks and merges of its sheet, then rewrites the references in the whole workbook.
 * Saving calculates first and then writes. The application object keeps bare pointers to sheets,
 * so a workbook has to be forgotten there before its sheets go.
 */
#include "Workbook.h"

#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_set>

#include <sys/stat.h>

#include "SysUtils.h"
#include "XlsxIO.h"

namespace {

// Gives the first cell at or right of the column, or end, so a caller still has to compare Col. It
// relies on the cells of a row being sorted by column.
auto CellAt(std::vector<TXLCell>& cells, int col) {
  return std::lower_bound(cells.begin(), cells.end(), col,
                          [](const TXLCell& c, int column) { return c.Col < column; });
}

// Moves the items of a row- or column-indexed vector to their new positions.
template <class T, class Dropped>
void RemapVector(std::vector<T>& items, const TXLAxisEdit& edit, Dropped dropped) {
  // The items before the edit stay where they are: an edit near the end of a
  // long sheet moves only the rows below it.
  const size_t keep = std::min(items.size(), size_t(std::max(edit.First() - 1, 0)));
  // The tail is taken out whole before anything is put back, so an item moving down cannot
  // overwrite one not yet moved. Inserting 2 rows at row 3 of 5 keeps rows 1 and 2; old row 3
  // lands on row 5, and the resize below leaves rows 3 and 4 as new blank items.
  std::vector<T> tail(std::make_move_iterator(items.begin() + keep), std::make_move_iterator(items.end()));
  items.resize(keep);
  for (size_t i = 0; i < tail.size(); ++i) {
    std::optional<int> to = edit.MapPoint(int(keep + i) + 1);
    if (!to) {
      // The item is still intact here, which lets the callback release what it refers to.
      dropped(tail[i]);
      continue;
    }
    if (items.size() < size_t(*to)) items.resize(*to);
    items[*to - 1] = std::move(tail[i]);
  }
}

// Merges are indexed by blocks of rows: small enough that a block holds few
// merges, large enough that a tall merge sits in few blocks.
constexpr int MergeBlockRows = 16;
// Rows 1 to 16 give block 0 and row 17 gives block 1. Rows count from 1: row 0 would wrap round to
// a huge block number.
size_t MergeBlock(int row) { return size_t(row - 1) / MergeBlockRows; }

// The smallest rectangle around both areas, which may take in cells that belong to neither.
TXLArea Union(const TXLArea& a, const TXLArea& b) {
  return {std::min(a.Row1, b.Row1), std::min(a.Col1, b.Col1), std::max(a.Row2, b.Row2), std::max(a.Col2, b.Col2)};
}

// A break on a deleted row or column goes with it.
void RemapBreaks(std::vector<int>& breaks, const TXLAxisEdit& edit) {
  std::vector<int> moved;
  for (int b : breaks)
    if (std::optional<int> to = edit.MapPoint(b)) moved.push_back(*to);
  breaks = std::move(moved);
}

}  // namespace

// ---------------------------------------------------------------------------
// Application

TXLApplication& TXLApplication::Default() {
  static TXLApplication app;
  return app;
}

// Only switching off has an effect; a copy range is set through MarkForCopy.
void TXLApplication::SetCutCopyMode(bool on) {
  if (!on) FClipSheet = nullptr;
}

// The sheet is remembered by address and not copied, so it must be dropped here before the sheet
// is destroyed; Forget and DeleteSheet see to that.
void TXLApplication::MarkForCopy(TWorksheet& sheet, const TXLArea& area) {
  FClipSheet = &sheet;
  FClipArea = area;
}

// Asks the remembered sheets for their workbook, so it has to run while they still exist. That is
// why LoadFromFile and Assign call it before clearing their sheets.
void TXLApplication::Forget(const TWorkbook& book) {
  if (FClipSheet && &FClipSheet->Workbook() == &book) FClipSheet = nullptr;
  if (SelectedSheet && &SelectedSheet->Workbook() == &book) SelectedSheet = nullptr, Selection.clear();
}

// ---------------------------------------------------------------------------
// Strings

uint32_t TXLStringTable::Add(std::string_view text) {
  // The byte count is a cheap first test: a text that fits in bytes also fits in characters, and
  // the slower character count is made for long texts alone.
  if (text.size() > size_t(MaxCellTextLength)) {  // bytes: at least as many as characters
    const int length = Utf8Length(text);
    if (length > MaxCellTextLength) {
      const std::string cut = Utf8Copy(text, 0, MaxCellTextLength);
      LogNote("a text of " + std::to_string(length) + " characters (\"" + Utf8Copy(text, 0, 40) +
              "...\") was cut to the " + std::to_string(MaxCellTextLength) + " characters a cell holds");
      // The cut text is within the limit, so the second call passes this branch and goes on to the
      // lookup.
      return Add(cut);
    }
  }
  // Catches up with strings that entered the list without passing through here, as after an
  // assignment. With equal strings emplace keeps the first, so the lowest id is the one found.
  for (; FIndexed < FStrings.size(); ++FIndexed) FIndex.emplace(FStrings[FIndexed], uint32_t(FIndexed));
  if (auto it = FIndex.find(text); it != FIndex.end()) return it->second;
  uint32_t id = uint32_t(FStrings.size());
  FStrings.emplace_back(text);
  FIndex.emplace(FStrings.back(), id);
  FIndexed = FStrings.size();
  return id;
}

// The ids are positions in the list, so they mean the same in the copy. The index is left empty
// and is filled by the next Add; a copy that is only read never pays for it.
TXLStringTable& TXLStringTable::operator=(const TXLStringTable& other) {
  if (this == &other) return *this;
  FIndex.clear();
  FIndexed = 0;
  FStrings = other.FStrings;
  return *this;
}

// ---------------------------------------------------------------------------
// Worksheet: cells

TWorksheet::TWorksheet(TWorkbook& book, std::string name) : FBook(&book), FName(std::move(name)) {
  // EnsurePart hangs its nodes under this root and does not create it.
  FParts.append_child("parts");
}

// Copies a sheet under a new name, within a workbook or from another one. The formula slots and
// the list of free slots are copied together, so the slot numbers in the cells stay valid.
TWorksheet::TWorksheet(TWorkbook& book, std::string name, const TWorksheet& source)
    : Hidden(source.Hidden),
      FBook(&book),
      FName(std::move(name)),
      FRows(source.FRows),
      FCols(source.FCols),
      FFormulas(source.FFormulas),
      FFreeFormulas(source.FFreeFormulas),
      FMerges(source.FMerges),
      FMergeBlocks(source.FMergeBlocks),
      FRowBreaks(source.FRowBreaks),
      FColBreaks(source.FColBreaks),
      FDefaultRowHeight(source.FDefaultRowHeight),
      FDefaultColWidth(source.FDefaultColWidth) {
  DrawnShapes = source.DrawnShapes;
  FParts.reset(source.FParts);
  // Within one workbook the ids already fit. Otherwise each style and text id is translated, or it
  // would point at an unrelated entry of this workbook's tables.
  if (&book != &source.Workbook()) {  // strings and styles are the other workbook's
    TXLStyleImport styles(source.Workbook().Styles(), book.Styles());
    for (TXLRow& row : FRows) {
      if (row.CustomStyle) row.Style = styles.Xf(row.Style);
      for (TXLCell& c : row.Cells) {
        c.Style = styles.Xf(c.Style);
        // Numbers, booleans and empty cells hold no text id, so there is nothing to translate for
        // them.
        if (c.Kind == TXLValueKind::String || c.Kind == TXLValueKind::Error)
          c.Text = book.Strings().Add(source.Workbook().Strings()[c.Text]);
      }
    }
    for (TXLColumn& col : FCols)
      if (col.Style) col.Style = styles.Xf(col.Style);
  }
}

// Copies a sheet for Assign, which has already copied the string and style tables whole. The ids
// therefore stay as they are, and using this with differing tables would mix up texts and styles.
TWorksheet::TWorksheet(TWorkbook& book, const TWorksheet& source, TSameTables)
    : Hidden(source.Hidden),
      Charts(source.Charts),
      DrawnShapes(source.DrawnShapes),
      FBook(&book),
      FName(source.FName),
      FRows(source.FRows),
      FCols(source.FCols),
      FFormulas(source.FFormulas),
      FFreeFormulas(source.FFreeFormulas),
      FMerges(source.FMerges),
      FMergeBlocks(source.FMergeBlocks),
      FRowBreaks(source.FRowBreaks),
      FColBreaks(source.FColBreaks),
      FDefaultRowHeight(source.FDefaultRowHeight),
      FDefaultColWidth(source.FDefaultColWidth) {
  FParts.reset(source.FParts);
}

// Searches the workbook by address, so the cost grows with the number of sheets. Gives -1 for a
// sheet that is not in the list.
int TWorksheet::Index() const {
  for (int i = 0; i < FBook->SheetCount(); ++i)
    if (&FBook->Sheet(i) == this) return i;
  return -1;
}

const TXLRow* TWorksheet::FindRow(int row) const {
  return row >= 1 && row <= int(FRows.size()) ? &FRows[row - 1] : nullptr;
}

// Creates the rows up to the one asked for. Growing may move the whole vector, so pointers and
// references to rows or cells taken earlier must not be used afterwards.
TXLRow& TWorksheet::Row(int row) {
  if (row < 1 || row > XLMaxRows) throw EEXLError("Row " + std::to_string(row) + " is outside the sheet");
  if (row > int(FRows.size())) FRows.resize(row);
  return FRows[row - 1];
}

// Gives null for a column past the last stored one and creates nothing, unlike Column.
const TXLColumn* TWorksheet::FindColumn(int col) const {
  return col >= 1 && col <= int(FCols.size()) ? &FCols[col - 1] : nullptr;
}

TXLColumn& TWorksheet::Column(int col) {
  if (col < 1 || col > XLMaxCols) throw EEXLError("Column " + std::to_string(col) + " is outside the sheet");
  if (col > int(FCols.size())) FCols.resize(col);
  return FCols[col - 1];
}

void TWorksheet::SetDefaults(double rowHeight, double colWidth) {
  FDefaultRowHeight = rowHeight;
  FDefaultColWidth = colWidth;
}

// Looks up without creating. The pointer holds until cells are added to or erased from the row, or
// the rows themselves move.
const TXLCell* TWorksheet::FindCell(int row, int col) const {
  const TXLRow* r = FindRow(row);
  if (!r) return nullptr;
  auto it = std::lower_bound(r->Cells.begin(), r->Cells.end(), col,
                             [](const TXLCell& c, int column) { return c.Col < column; });
  return it != r->Cells.end() && it->Col == col ? &*it : nullptr;
}

TXLCell& TWorksheet::Cell(int row, int col) {
  // Tested before Row is called, so a bad column leaves no new rows behind.
  if (col < 1 || col > XLMaxCols) throw EEXLError("Column " + std::to_string(col) + " is outside the sheet");
  std::vector<TXLCell>& cells = Row(row).Cells;
  if (cells.empty() || cells.back().Col < col) {  // the common case: filling left to right
    cells.push_back({});
    cells.back().Col = uint16_t(col);
    return cells.back();
  }
  auto it = CellAt(cells, col);
  if (it == cells.end() || it->Col != col) {
    // Inserting at the found place keeps the columns sorted: with cells in columns 1, 3 and 7,
    // column 5 goes in before 7. The binary searches depend on this order.
    it = cells.insert(it, TXLCell{});
    it->Col = uint16_t(col);
  }
  return *it;
}

// Turns the compact storage back into a value: Text is a string id for both texts and error codes,
// and a boolean is kept in Number as 0 or 1.
TXLValue TWorksheet::CellValue(const TXLCell& c) const {
  switch (c.Kind) {
    case TXLValueKind::Empty: return {};
    case TXLValueKind::Number: return c.Number;
    case TXLValueKind::String: return FBook->Strings()[c.Text];
    case TXLValueKind::Boolean: return c.Number != 0;
    case TXLValueKind::Error: return TXLValue::Error(FBook->Strings()[c.Text]);
  }
  return {};
}

TXLValue TWorksheet::Value(int row, int col) const {
  const TXLCell* c = FindCell(row, col);
  return c ? CellValue(*c) : TXLValue();
}

// Replaces the value and leaves the formula alone, so the calculation can store results through
// it. Both fields are reset first, so nothing of the former kind stays behind.
void TWorksheet::SetCachedValue(TXLCell& c, const TXLValue& v) {
  c.Kind = v.Kind();
  c.Number = 0;
  c.Text = 0;
  switch (v.Kind()) {
    case TXLValueKind::Number: c.Number = v.Number(); break;
    case TXLValueKind::String: c.Text = FBook->Strings().Add(v.String()); break;
    case TXLValueKind::Boolean: c.Number = v.Boolean(); break;
    case TXLValueKind::Error: c.Text = FBook->Strings().Add(v.ErrorCode()); break;
    case TXLValueKind::Empty: break;
  }
}

void TWorksheet::SetValue(int row, int col, const TXLValue& value) {
  TXLCell& c = Cell(row, col);
  // Without this the next calculation would overwrite the new value with the formula's result.
  FreeFormula(c);
  SetCachedValue(c, value);
}

std::string TWorksheet::Formula(int row, int col) const {
  const TXLCell* c = FindCell(row, col);
  return c && c->Formula ? FormulaOf(*c) : std::string();
}

// Slots count from 1, because 0 in a cell means no formula. A cell that has a slot reuses it, then
// a freed slot is taken, and only then does the list grow: with 3 slots in use and none free, the
// new formula gets slot 4 at index 3.
uint32_t TWorksheet::StoreFormula(std::string_view formula, uint32_t slot) {
  if (slot) {
    FFormulas[slot - 1] = formula;
    return slot;
  }
  if (!FFreeFormulas.empty()) {
    slot = FFreeFormulas.back();
    FFreeFormulas.pop_back();
    FFormulas[slot - 1] = formula;
    return slot;
  }
  FFormulas.emplace_back(formula);
  return uint32_t(FFormulas.size());
}

// The text is emptied as well as the slot released, since ShiftFormulas skips empty texts. The
// cell's number must be zeroed, or two cells would share the slot once it is given out again.
void TWorksheet::FreeFormula(TXLCell& c) {
  if (!c.Formula) return;
  FFormulas[c.Formula - 1].clear();
  FFreeFormulas.push_back(c.Formula);
  c.Formula = 0;
}

// The old result is dropped, so the cell reads as empty until it is calculated. An empty formula
// clears the contents but keeps the cell and its style.
void TWorksheet::SetFormula(int row, int col, std::string_view formula) {
  TXLCell& c = Cell(row, col);
  if (formula.empty()) {
    FreeFormula(c);
    SetCachedValue(c, {});
    return;
  }
  c.Formula = StoreFormula(formula, c.Formula);
  SetCachedValue(c, {});
}

// The cell's own style wins, even style 0, then a row style if the row has a custom one, then the
// column's.
uint32_t TWorksheet::StyleAt(int row, int col) const {
  if (const TXLCell* c = FindCell(row, col)) return c->Style;
  if (const TXLRow* r = FindRow(row); r && r->CustomStyle) return r->Style;
  if (const TXLColumn* c = FindColumn(col)) return c->Style;
  return 0;
}

void TWorksheet::SetStyle(int row, int col, uint32_t style) {
  // A missing cell is created even when its row or column already gives this style, so that a
  // later change of theirs does not reach it.
  if (style == StyleAt(row, col) && FindCell(row, col)) return;
  Cell(row, col).Style = style;
}

// Rows must be 1 or more; a row past the stored ones has nothing to clear. Either flag may be
// given alone.
void TWorksheet::ClearCell(int row, int col, bool contents, bool formats) {
  if (row > int(FRows.size())) return;
  std::vector<TXLCell>& cells = FRows[row - 1].Cells;
  auto it = CellAt(cells, col);
  if (it == cells.end() || it->Col != col) return;
  if (contents) {
    FreeFormula(*it);
    SetCachedValue(*it, {});
  }
  if (formats) it->Style = 0;
  // A cell with no value, formula or style of its own is removed, after which StyleAt falls back
  // to the row or column.
  if (it->Kind == TXLValueKind::Empty && !it->Formula && it->Style == 0) cells.erase(it);
}

void TWorksheet::ClearArea(const TXLArea& area, bool contents, bool formats) {
  int last = std::min<int>(area.Row2, int(FRows.size()));
  for (int r = area.Row1; r <= last; ++r) {
    std::vector<TXLCell>& cells = FRows[r - 1].Cells;
    auto first = CellAt(cells, area.Col1);
    auto end = first;
    // The cells are sorted, so those of the area form one run from first to end, and cells outside
    // its columns are not touched by the erase below.
    for (; end != cells.end() && end->Col <= area.Col2; ++end) {
      if (contents) FreeFormula(*end), SetCachedValue(*end, {});
      if (formats) end->Style = 0;
    }
    cells.erase(std::remove_if(first, end, [](const TXLCell& c) {
                  return c.Kind == TXLValueKind::Empty && !c.Formula && c.Style == 0;
                }), end);
  }
}

// Blank rows at the end are not counted, so this can be less than the number of stored rows; a
// sheet with nothing on it gives 0.
int TWorksheet::LastRow() const {
  int r = int(FRows.size());
  while (r > 0 && FRows[r - 1].IsBlank()) --r;
  return r;
}

int TWorksheet::LastCol() const {
  int last = 0;
  // The last cell of a row is its rightmost, so one look per row is enough. A cell that has only a
  // style counts too.
  for (const TXLRow& r : FRows)
    if (!r.Cells.empty()) last = std::max<int>(last, r.Cells.back().Col);
  return last;
}

// ---------------------------------------------------------------------------
// Worksheet: merges and breaks

void TWorksheet::Merge(const TXLArea& area) {
  if (area.Row1 < 1 || area.Col1 < 1 || area.Row2 > XLMaxRows || area.Col2 > XLMaxCols || area.Row1 > area.Row2 ||
      area.Col1 > area.Col2)
    throw EEXLError("Sheet \"" + FName + "\" cannot merge rows " + std::to_string(area.Row1) + ".." +
                    std::to_string(area.Row2) + ", columns " + std::to_string(area.Col1) + ".." +
                    std::to_string(area.Col2));
  // Grows the area until no merge sticks out of it, which keeps merges from overlapping. With
  // A1:B2 and C2:D3 merged, asking for B1:C1 first takes in A1:B2 and becomes A1:C2; that touches
  // C2:D3, and the result is A1:D3. The area only grows within the sheet, so the loop ends.
  TXLArea merged = area;
  std::vector<uint32_t> absorbed = MergesOn(merged);
  for (;;) {  // absorbing a merge may reach further merges
    TXLArea grown = merged;
    for (uint32_t id : absorbed) grown = Union(grown, FMerges[id]);
    if (grown == merged) break;
    merged = grown;
    absorbed = MergesOn(merged);
  }
  RemoveMerges(std::move(absorbed));
  // A single cell is not kept as a merge.
  if (merged.Rows() > 1 || merged.Cols() > 1) AddMerge(merged);
}

// Takes away whole each merge that touches the area, even if only a corner of it does.
void TWorksheet::UnMerge(const TXLArea& area) { RemoveMerges(MergesOn(area)); }

// Merges do not overlap, so the first hit is the answer. The pointer holds until the merges
// change.
const TXLArea* TWorksheet::MergeAt(int row, int col) const {
  size_t block = MergeBlock(row);
  if (block >= FMergeBlocks.size()) return nullptr;
  for (uint32_t id : FMergeBlocks[block])
    if (FMerges[id].Contains(row, col)) return &FMerges[id];
  return nullptr;
}

std::vector<TXLArea> TWorksheet::MergesWithin(const TXLArea& area) const {
  std::vector<uint32_t> ids = MergesOn(area);
  // The order within the blocks shifts as merges are removed, so sorting the ids gives the order
  // of storage instead. A merge that only partly lies in the area is left out.
  std::sort(ids.begin(), ids.end());
  std::vector<TXLArea> inside;
  for (uint32_t id : ids) {
    const TXLArea& m = FMerges[id];
    if (m.Row1 >= area.Row1 && m.Row2 <= area.Row2 && m.Col1 >= area.Col1 && m.Col2 <= area.Col2) inside.push_back(m);
  }
  return inside;
}

// Returns each id once, which RemoveMerges depends on. A merge on rows 10 to 40 is listed in
// blocks 0, 1 and 2; for an area on rows 20 to 50 the search starts at block 1, and the merge is
// taken there and passed over in block 2.
std::vector<uint32_t> TWorksheet::MergesOn(const TXLArea& area) const {
  std::vector<uint32_t> ids;
  size_t first = MergeBlock(area.Row1);
  size_t end = std::min(MergeBlock(area.Row2) + 1, FMergeBlocks.size());
  for (size_t block = first; block < end; ++block)
    for (uint32_t id : FMergeBlocks[block]) {
      const TXLArea& m = FMerges[id];
      // A merge over several blocks is taken in the first block it shares with the area.
      if (m.Intersects(area) && std::max(MergeBlock(m.Row1), first) == block) ids.push_back(id);
    }
  return ids;
}

// Does not test for overlaps; the callers have to make sure there are none.
void TWorksheet::AddMerge(const TXLArea& area) {
  FMerges.push_back(area);
  IndexMerge(uint32_t(FMerges.size() - 1));
}

void TWorksheet::RemoveMerges(std::vector<uint32_t> ids) {
  // The last merge fills each hole; going from the highest id down never
  // moves a merge that is still to be removed.
  std::sort(ids.begin(), ids.end(), std::greater<>());
  for (uint32_t id : ids) {
    // Has to come before the area is overwritten or popped, because the area tells which blocks
    // list the id.
    UnindexMerge(id);
    uint32_t last = uint32_t(FMerges.size() - 1);
    if (id != last) {
      // The last merge is listed under its old id, so it is unlisted before the move and listed
      // again under the new one. Removing 1 and 3 out of five: merge 4 moves to 3, then from there
      // to 1, and ids 0 to 2 remain.
      UnindexMerge(last);
      FMerges[id] = FMerges[last];
      IndexMerge(id);
    }
    FMerges.pop_back();
  }
}

void TWorksheet::IndexMerge(uint32_t id) {
  const TXLArea& m = FMerges[id];
  size_t last = MergeBlock(m.Row2);
  if (last >= FMergeBlocks.size()) FMergeBlocks.resize(last + 1);
  for (size_t block = MergeBlock(m.Row1); block <= last; ++block) FMergeBlocks[block].push_back(id);
}

// The id must be listed in each block its area covers. The block's last id fills the gap, which is
// quick but changes the order in the block.
void TWorksheet::UnindexMerge(uint32_t id) {
  const TXLArea& m = FMerges[id];
  for (size_t block = MergeBlock(m.Row1); block <= MergeBlock(m.Row2); ++block) {
    std::vector<uint32_t>& ids = FMergeBlocks[block];
    *std::find(ids.begin(), ids.end(), id) = ids.back();
    ids.pop_back();
  }
}

// Keeps the breaks sorted and without duplicates; the binary search needs the order.
void TWorksheet::AddRowBreak(int row) {
  auto it = std::lower_bound(FRowBreaks.begin(), FRowBreaks.end(), row);
  if (it == FRowBreaks.end() || *it != row) FRowBreaks.insert(it, row);
}

void TWorksheet::AddColBreak(int col) {
  auto it = std::lower_bound(FColBreaks.begin(), FColBreaks.end(), col);
  if (it == FColBreaks.end() || *it != col) FColBreaks.insert(it, col);
}

// Finds the part or adds an empty one, so repeated calls give the same node.
pugi::xml_node TWorksheet::EnsurePart(const char* name) {
  pugi::xml_node parts = FParts.child("parts");
  pugi::xml_node n = parts.child(name);
  return n ? n : parts.append_child(name);
}

// ---------------------------------------------------------------------------
// Worksheet: structure

void TWorksheet::InsertRows(int row, int count) {
  ApplyEdit(TXLAxisEdit::Insert({{row, count}}, XLMaxRows), true);
}
void TWorksheet::DeleteRows(int row, int count) {
  ApplyEdit(TXLAxisEdit::Delete({{row, count}}, XLMaxRows), true);
}
void TWorksheet::InsertColumns(int col, int count) {
  ApplyEdit(TXLAxisEdit::Insert({{col, count}}, XLMaxCols), false);
}
void TWorksheet::DeleteColumns(int col, int count) {
  ApplyEdit(TXLAxisEdit::Delete({{col, count}}, XLMaxCols), false);
}

// The references come last: by then the formulas of deleted cells have been freed, and
// ShiftFormulas does not spend work on them.
void TWorksheet::ApplyEdit(const TXLAxisEdit& edit, bool rows) {
  if (rows) {
    RemapRows(edit);
    RemapBreaks(FRowBreaks, edit);
  } else {
    RemapColumns(edit);
    RemapBreaks(FColBreaks, edit);
  }
  RemapMerges(edit, rows);
  FBook->ShiftReferences(*this, edit, rows);
}

void TWorksheet::RemapRows(const TXLAxisEdit& edit) {
  // A cell does not store its row, so moving the row is enough. Only the deleted rows need work,
  // to give back their formula slots.
  RemapVector(FRows, edit, [&](TXLRow& row) {
    for (TXLCell& c : row.Cells) FreeFormula(c);
  });
}

void TWorksheet::RemapColumns(const TXLAxisEdit& edit) {
  for (TXLRow& row : FRows) {
    size_t kept = 0;
    for (TXLCell& c : row.Cells) {
      std::optional<int> to = edit.MapPoint(c.Col);
      if (!to) {
        FreeFormula(c);
        continue;
      }
      c.Col = uint16_t(*to);
      // Packs the surviving cells to the front in the same pass; kept never runs ahead of the cell
      // being read, so nothing unread is overwritten.
      row.Cells[kept++] = c;
    }
    row.Cells.resize(kept);
  }
  // Widths and column styles move with the cells and own nothing that has to be freed.
  RemapVector(FCols, edit, [](TXLColumn&) {});
}

void TWorksheet::RemapMerges(const TXLAxisEdit& edit, bool rows) {
  if (rows) {
    // Only the merges that reach the edited rows or lie below them change:
    // they are taken out, moved and put back, the others keep their places.
    std::vector<uint32_t> ids = MergesOn({edit.First(), 1, XLMaxRows, XLMaxCols});
    // The areas are copied out first, since RemoveMerges moves merges between ids.
    std::vector<TXLArea> moving;
    for (uint32_t id : ids) moving.push_back(FMerges[id]);
    RemoveMerges(std::move(ids));
    for (TXLArea m : moving)
      if (auto span = edit.MapSpan(m.Row1, m.Row2)) {
        std::tie(m.Row1, m.Row2) = *span;
        // Deleting rows 2 and 3 under a merge A1:A3 leaves just A1, which is no longer a merge.
        if (m.Rows() > 1 || m.Cols() > 1) AddMerge(m);
      }
    return;
  }
  // Columns: the merges are indexed by rows, so the index is made anew.
  std::vector<TXLArea> merges = std::move(FMerges);
  // A vector that was moved from has no promised contents, so it is cleared before AddMerge fills
  // it again.
  FMerges.clear();
  FMergeBlocks.clear();
  for (TXLArea m : merges)
    if (auto span = edit.MapSpan(m.Col1, m.Col2)) {
      std::tie(m.Col1, m.Col2) = *span;
      if (m.Rows() > 1 || m.Cols() > 1) AddMerge(m);  // an edit keeps merges apart
    }
}

void TWorksheet::ShiftFormulas(std::string_view editedSheet, const TXLAxisEdit& edit, bool rows) {
  for (std::string& f : FFormulas)
    if (!f.empty()) f = ShiftFormula(f, FName, editedSheet, edit, rows);
}

// ---------------------------------------------------------------------------
// Workbook

TWorkbook::TWorkbook(TXLApplication& app) : FApp(&app) {}

// The body runs before the members are destroyed, so the sheets still exist when Forget asks for
// their workbook.
TWorkbook::~TWorkbook() { FApp->Forget(*this); }

// Everything is cleared before the reading, so if that raises, the former contents are gone. The
// file name changes only after a successful read.
void TWorkbook::LoadFromFile(const std::string& fileName) {
  FApp->Forget(*this);
  FSheets.clear();
  FNames.clear();
  FStyles = TXLStyles();
  FStrings = TXLStringTable();
  ThemeXml.clear();
  WorkbookPrXml.clear();
  BookViewsXml.clear();
  ReadXlsx(*this, fileName);
  FFileName = fileName;
}

void TWorkbook::Assign(const TWorkbook& source, const TWorksheet* only) {
  if (&source == this) return;
  FApp->Forget(*this);
  FSheets.clear();
  // The tables are copied whole before the sheets, whose cells keep their ids unchanged.
  FStyles = source.FStyles;
  FStrings = source.FStrings;
  FNames = source.FNames;
  ThemeXml = source.ThemeXml;
  WorkbookPrXml = source.WorkbookPrXml;
  BookViewsXml = source.BookViewsXml;
  FFileName = source.FFileName;
  // Goes from the last sheet down, so that i still matches the numbers in the names. Keeping only
  // sheet 1 of 0 to 2: the names of 2 go, then those of 0, and the names of 1 are renumbered to 0.
  // Workbook-wide names, with -1, stay.
  for (int i = source.SheetCount() - 1; i >= 0; --i) {
    if (!only || &source.Sheet(i) == only) continue;
    // The names of a sheet left out go, as DeleteSheet does it.
    std::erase_if(FNames, [&](const TXLDefinedName& n) { return n.LocalSheet == i; });
    for (TXLDefinedName& n : FNames)
      if (n.LocalSheet > i) --n.LocalSheet;
  }
  for (const auto& sheet : source.FSheets)
    if (!only || sheet.get() == only)
      FSheets.push_back(std::unique_ptr<TWorksheet>(new TWorksheet(*this, *sheet, TWorksheet::TSameTables{})));
}

namespace {

// Workbooks read once: by path, the file they were read from (its device,
// inode, size and change times) and the parsed workbook.
struct TFileStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  // The change time also catches a file whose modification time was set back after it was
  // rewritten.
  int64_t Modified = 0, Changed = 0;  // nanoseconds
  bool operator==(const TFileStamp&) const = default;
};

struct TReadOnce {
  TXLApplication App;  // the kept workbooks' application (first: it outlives them)
  std::mutex Lock;
  // Reached only with Lock held. The workbooks are const because several callers may share one.
  std::map<std::string, std::pair<TFileStamp, std::shared_ptr<const TWorkbook>>, std::less<>> Books;
};

TReadOnce& ReadOnce() {
  static TReadOnce cache;
  return cache;
}

}  // namespace

// Parses a file once and hands out the same workbook until the file's stamp differs.
std::shared_ptr<const TWorkbook> ReadWorkbookShared(const std::string& fileName) {
  TReadOnce& cache = ReadOnce();
  struct stat st;
  if (stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // No file to keep: the reading raises what LoadFromFile raises.
    auto book = std::make_shared<TWorkbook>(cache.App);
    book->LoadFromFile(fileName);
    return book;
  }
  // Taken before the reading: if the file changes meanwhile, the kept stamp is already out of date
  // and the next call reads again.
  TFileStamp stamp{st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
  // Held during the reading too, so two threads asking for one file parse it once; requests for
  // other files wait as well.
  std::lock_guard<std::mutex> guard(cache.Lock);
  auto it = cache.Books.find(fileName);
  if (it != cache.Books.end() && it->second.first == stamp) return it->second.second;
  auto book = std::make_shared<TWorkbook>(cache.App);
  book->LoadFromFile(fileName);
  // Replaces an outdated workbook, while callers that still hold the old one keep it alive. If the
  // reading raises, the entry is left as it was.
  cache.Books[fileName] = {stamp, book};
  return book;
}

void TWorkbook::SaveToFile(const std::string& fileName) {
  // The writer then finds current results in the formula cells.
  Calculate();
  WriteXlsx(*this, fileName);
  FFileName = fileName;
}

// Sheets are numbered from 0 here, but the message counts from 1.
TWorksheet& TWorkbook::Sheet(int index) const {
  if (index < 0 || index >= SheetCount())
    throw EEXLError("Workbook \"" + FFileName + "\" has no sheet number " + std::to_string(index + 1));
  return *FSheets[index];
}

TWorksheet* TWorkbook::FindSheet(std::string_view name) const {
  for (const auto& s : FSheets)
    if (XLSameText(s->Name(), name)) return s.get();
  return nullptr;
}

TWorksheet& TWorkbook::SheetByName(std::string_view name) const {
  if (TWorksheet* s = FindSheet(name)) return *s;
  throw EEXLError("Workbook \"" + FFileName + "\" has no sheet \"" + std::string(name) + "\"");
}

TWorksheet& TWorkbook::AddSheet(std::string name) {
  if (name.empty() || FindSheet(name))
    throw EEXLError("Workbook \"" + FFileName + "\" cannot add a sheet named \"" + name + "\"");
  // Sheets are held by pointer, so a reference to one stays valid when the list grows.
  FSheets.push_back(std::make_unique<TWorksheet>(*this, std::move(name)));
  return *FSheets.back();
}

TWorksheet& TWorkbook::CopySheet(const TWorksheet& source, std::string name) {
  if (name.empty() || FindSheet(name))
    throw EEXLError("Workbook \"" + FFileName + "\" cannot add a sheet named \"" + name + "\"");
  int from = source.Index();
  FSheets.push_back(std::make_unique<TWorksheet>(*this, std::move(name), source));
  int index = SheetCount() - 1;
  const std::vector<TXLDefinedName>& names = source.Workbook().Names();
  // The names are copied first because source may be in this workbook, where SetName can grow the
  // very list being walked.
  std::vector<TXLDefinedName> local;
  for (const TXLDefinedName& n : names)
    if (n.LocalSheet == from) local.push_back(n);
  for (TXLDefinedName& n : local) {
    n.Formula = RewriteReferences(n.Formula, [&](TXLRef& ref) {
      // A name that pointed at the source sheet now points at the copy: Jan!$A$1:$L$40 becomes
      // Feb!$A$1:$L$40 for a copy named Feb. References to other sheets stay.
      if (XLSameText(ref.Sheet, source.Name())) ref.Sheet = FSheets.back()->Name();
      return true;
    });
    SetName(n.Name, n.Formula, index);
  }
  return *FSheets.back();
}

void TWorkbook::DeleteSheet(int index) {
  TWorksheet& sheet = Sheet(index);
  // Has to happen while the sheet exists, or the application would keep a pointer to a destroyed
  // one.
  if (FApp->ClipSheet() == &sheet) FApp->SetCutCopyMode(false);
  std::erase_if(FNames, [&](const TXLDefinedName& n) { return n.LocalSheet == index; });
  // LocalSheet is a position, so it follows the sheets: after sheet 1 is deleted, the names of
  // sheet 2 belong to sheet 1.
  for (TXLDefinedName& n : FNames)
    if (n.LocalSheet > index) --n.LocalSheet;
  FSheets.erase(FSheets.begin() + index);
}

// A name of the sheet wins over a workbook-wide one wherever they stand in the list, so finding a
// global one does not end the search.
const TXLDefinedName* TWorkbook::FindName(std::string_view name, int localSheet) const {
  const TXLDefinedName* global = nullptr;
  for (const TXLDefinedName& n : FNames) {
    if (!XLSameText(n.Name, name)) continue;
    if (n.LocalSheet == localSheet) return &n;
    if (n.LocalSheet == -1) global = &n;
  }
  return global;
}

// Replaces only a name with the same scope, so a sheet's name and a workbook-wide one can exist
// side by side.
void TWorkbook::SetName(std::string_view name, std::string formula, int localSheet) {
  for (TXLDefinedName& n : FNames)
    if (n.LocalSheet == localSheet && XLSameText(n.Name, name)) {
      n.Formula = std::move(formula);
      return;
    }
  FNames.push_back({std::string(name), std::move(formula), localSheet, false});
}

void TWorkbook::DeleteName(std::string_view name, int localSheet) {
  std::erase_if(FNames, [&](const TXLDefinedName& n) {
    return n.LocalSheet == localSheet && XLSameText(n.Name, name);
  });
}

// All the areas go into one name local to the sheet, joined by commas; an empty list removes the
// name.
void TWorkbook::SetPrintArea(const TWorksheet& sheet, const std::vector<TXLArea>& areas) {
  const char* printArea = "_xlnm.Print_Area";
  if (areas.empty()) return DeleteName(printArea, sheet.Index());
  std::string formula;
  for (const TXLArea& a : areas) {
    TXLRef ref;
    ref.Sheet = sheet.Name();
    ref.Kind = a.WholeCols() ? TXLRef::Cols : a.WholeRows() ? TXLRef::Rows : TXLRef::Area;
    ref.Row1 = a.Row1, ref.Col1 = a.Col1, ref.Row2 = a.Row2, ref.Col2 = a.Col2;
    ref.AbsRow1 = ref.AbsCol1 = ref.AbsRow2 = ref.AbsCol2 = true;
    formula += (formula.empty() ? "" : ",") + ref.ToA1();
  }
  SetName(printArea, formula, sheet.Index());
}

void TWorkbook::ShiftReferences(const TWorksheet& edited, const TXLAxisEdit& edit, bool rows) {
  // Any sheet may refer to the edited one, so the formulas of all of them are gone through.
  for (const auto& sheet : FSheets) sheet->ShiftFormulas(edited.Name(), edit, rows);
  for (TXLDefinedName& n : FNames) {
    // A workbook-wide name has no sheet of its own, hence the empty host. LocalSheet must be a
    // valid position, which DeleteSheet and Assign maintain by renumbering.
    std::string host = n.LocalSheet >= 0 ? FSheets[n.LocalSheet]->Name() : std::string();
    n.Formula = ShiftFormula(n.Formula, host, edited.Name(), edit, rows);
  }
}

// ---------------------------------------------------------------------------
// Calculation

namespace {

// Reads cells for the evaluator; a formula cell is computed once per pass
// and a circular reference reads the value the cell had.
class TCalcPass : public IXLFormulaContext {
 public:
  explicit TCalcPass(TWorkbook& book) : FBook(book) {}

  // Evaluating a formula comes back here for each cell it reads, so the cells it depends on are
  // computed first, whatever their place.
  TXLValue Compute(TWorksheet& sheet, int row, int col) {
    // FindCell is used because the non-const Cell would create the missing cell.
    TXLCell* cell = const_cast<TXLCell*>(sheet.FindCell(row, col));
    if (!cell) return {};
    if (!cell->Formula) return sheet.CellValue(*cell);
    uint64_t key = Key(sheet, row, col);
    // A finished cell has its fresh value; a busy one closes a circle and gives its old one. With
    // A1 =B1+1 holding 5 and B1 =A1+1, computing A1 makes B1 5+1=6 and then A1 6+1=7.
    if (FDone.contains(key) || FBusy.contains(key)) return sheet.CellValue(*cell);
    FBusy.insert(key);
    // A reference without a sheet name means the sheet of the formula being evaluated, so the
    // outer sheet is put back after a nested evaluation.
    TWorksheet* outer = FHost;
    FHost = &sheet;
    std::string formula = sheet.FormulaOf(*cell);
    TXLValue v = EvaluateFormula(formula, *this);
    FHost = outer;
    FBusy.erase(key);
    FDone.insert(key);
    // The evaluation only reads cells, so the cell has not moved.
    sheet.SetCachedValue(*cell, v);
    return v;
  }

  TXLValue CellValue(const std::string& sheet, int row, int col) override {
    TWorksheet* s = Resolve(sheet);
    return s ? Compute(*s, row, col) : TXLValue::Error("#REF!");
  }

  void ForEachValue(const std::string& sheet, const TXLArea& area,
                    const std::function<void(const TXLValue&)>& visit) override {
    TWorksheet* s = Resolve(sheet);
    if (!s) return visit(TXLValue::Error("#REF!"));
    // Formula cells are computed after the walk, so plain values are visited first and the order
    // is not that of the cells. Empty cells are skipped.
    std::vector<std::pair<int, int>> formulas;
    s->ForEachCell(area, [&](int row, const TXLCell& c) {
      if (c.Formula) formulas.emplace_back(row, c.Col);
      else if (c.Kind != TXLValueKind::Empty) visit(s->CellValue(c));
    });
    for (auto [row, col] : formulas) visit(Compute(*s, row, col));
  }

  std::optional<TXLRef> NameRef(const std::string& name) override {
    // Looks from the sheet of the current formula, so that its local names come before the
    // workbook-wide ones.
    const TXLDefinedName* n = FBook.FindName(name, FHost ? FHost->Index() : -1);
    return n ? ParseReference(n->Formula) : std::nullopt;
  }

  const TXLLocale& Locale() override { return FBook.Application().Locale; }

 private:
  // Gives null for an unknown sheet, which the callers turn into #REF!.
  TWorksheet* Resolve(const std::string& sheet) { return sheet.empty() ? FHost : FBook.FindSheet(sheet); }
  static uint64_t Key(const TWorksheet& sheet, int row, int col) {
    // Column in the low 16 bits, row in the next 24, sheet above them, so different cells cannot
    // share a key. Sheet 1, row 3, column 2 gives 1099511627776 + 196608 + 2.
    return (uint64_t(sheet.Index()) << 40) | (uint64_t(row) << 16) | uint64_t(col);
  }

  TWorkbook& FBook;
  TWorksheet* FHost = nullptr;
  // Keys are positions, so sheets, rows and columns must not move while a pass is in use.
  std::unordered_set<uint64_t> FDone, FBusy;
};

}  // namespace

TXLValue TWorkbook::Evaluate(TWorksheet& sheet, int row, int col) {
  // A new pass has nothing marked as done, so the formulas this cell depends on are computed anew
  // and their results stored too.
  return TCalcPass(*this).Compute(sheet, row, col);
}

void TWorkbook::Calculate() {
  // One pass serves all the sheets, so a formula that many others read is computed once.
  TCalcPass pass(*this);
  for (const auto& sheet : FSheets) {
    std::vector<std::pair<int, int>> formulas;
    for (size_t r = 0; r < sheet->Rows().size(); ++r)
      for (const TXLCell& c : sheet->Rows()[r].Cells)
        if (c.Formula) formulas.emplace_back(int(r) + 1, c.Col);
    for (auto [row, col] : formulas) pass.Compute(*sheet, row, col);
  }
}
