/*
 * Shows a data set as columns bound to fields by name and turns clicks, keys and the mouse wheel
 * into moves of its current record. The grid stores no rows: the current row is the data set's
 * RecNo, and the grid itself keeps only the selected column. Until a column is added by hand, the
 * column list is derived from the visible fields and checked again each time it is counted. Most
 * methods reach the data set through the data source and do nothing, or fall back to a default,
 * when there is none.
 */
#include "DBGrids.h"

#include <algorithm>

#include "SysUtils.h"

// --- TColumn -----------------------------------------------------------------------------

TColumn::TColumn(TCustomDBGrid* grid, std::string fieldName) : FieldName(std::move(fieldName)), FGrid(grid) {}

int TColumn::Index() const {
  const TDBGridColumns& columns = FGrid->Columns();
  for (int i = 0; i < columns.Count(); ++i)
    if (columns[i] == this) return i;
  return -1;
}

// Looked up by name on each call and not stored, so a column stays valid when the data set's
// fields are freed and created again.
TField* TColumn::Field() const {
  TDataSet* dataSet = FGrid->DataSet();
  return dataSet && !FieldName.empty() ? dataSet->FindField(FieldName) : nullptr;
}

std::string TColumn::TitleCaption() const {
  if (!Title.Caption.empty()) return Title.Caption;
  if (TField* field = Field()) return field->DisplayLabel();
  return FieldName;
}

// --- TDBGridColumns ---------------------------------------------------------------------

void TDBGridColumns::RefreshDefault() const {
  // After the first Add the fields no longer shape the list, until Clear.
  if (FCustomized) return;
  std::vector<TField*> fields;
  if (TDataSet* dataSet = FGrid->DataSet())
    for (TField* field : dataSet->Fields())
      if (field->Visible) fields.push_back(field);
  // While the visible fields are the same objects in the same order the columns stay, with any
  // widths set since. Otherwise all are replaced, so do not hold on to a default TColumn.
  if (fields == FDefaultFields) return;
  FDefaultFields = fields;
  FItems.clear();
  for (TField* field : fields) {
    auto column = std::make_unique<TColumn>(FGrid, field->FieldName());
    // A DisplayWidth of 10 gives 10 * 8 + 4 = 84; with 0 the column keeps its initial width.
    if (field->DisplayWidth > 0) column->Width = field->DisplayWidth * 8 + 4;
    FItems.push_back(std::move(column));
  }
}

int TDBGridColumns::Count() const {
  RefreshDefault();
  return static_cast<int>(FItems.size());
}

TColumn* TDBGridColumns::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)].get();
}

TColumn* TDBGridColumns::Add(const std::string& fieldName) {
  // The first column added by hand discards the default ones: with five visible fields, one Add
  // leaves a single column.
  if (!FCustomized) {
    FItems.clear();
    FDefaultFields.clear();
    FCustomized = true;
  }
  FItems.push_back(std::make_unique<TColumn>(FGrid, fieldName));
  return FItems.back().get();
}

void TDBGridColumns::Clear() {
  FItems.clear();
  // Must be emptied as well, or RefreshDefault would find the field list unchanged and leave the
  // grid without columns.
  FDefaultFields.clear();
  FCustomized = false;
}

// --- TCustomDBGrid ----------------------------------------------------------------------

TCustomDBGrid::TCustomDBGrid(TComponent* owner) : TCustomGrid(owner) { Color = clWindow; }

void TCustomDBGrid::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource) RemoveFreeNotification(FDataSource);
  FDataSource = source;
  // Asks to be told when the source is destroyed; Notification then clears the pointer before it
  // can dangle.
  if (FDataSource) FreeNotification(FDataSource);
}

TDataSet* TCustomDBGrid::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TCustomDBGrid::Notification(TComponent* component, TOperation operation) {
  TCustomGrid::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FDataSource) FDataSource = nullptr;
}

void TCustomDBGrid::SetSelectedIndex(int index) {
  // Out-of-range indexes are ignored, which lets KeyDown pass the neighbouring index unchecked at
  // either edge. OnColEnter fires only on a real change.
  if (index < 0 || index >= FColumns.Count() || index == FSelectedIndex) return;
  FSelectedIndex = index;
  if (OnColEnter) OnColEnter(this);
}

TField* TCustomDBGrid::SelectedField() const {
  return !FOnTitle && FSelectedIndex < FColumns.Count() ? FColumns[FSelectedIndex]->Field() : nullptr;
}

void TCustomDBGrid::SetSelectedField(TField* field) {
  for (int i = 0; i < FColumns.Count(); ++i)
    if (FColumns[i]->Field() == field) SetSelectedIndex(i);
}

int TCustomDBGrid::ColCount() const { return FixedCols() + FColumns.Count(); }

int TCustomDBGrid::ColWidths(int index) const {
  if (index < FixedCols()) return IndicatorWidth;
  // Grid indexes count the fixed columns and FColumns does not: with one fixed column, index 3 is
  // data column 2.
  return FColumns[index - FixedCols()]->Width;
}

void TCustomDBGrid::SetColWidths(int index, int width) {
  if (index >= FixedCols()) FColumns[index - FixedCols()]->Width = width;
}

TRect TCustomDBGrid::CellRect(int dataCol) const {
  int left = FixedCols() ? IndicatorWidth + GridLineWidth : 0;
  for (int i = 0; i < dataCol; ++i) left += FColumns[i]->Width + GridLineWidth;
  TDataSet* dataSet = DataSet();
  // Row 0 is the title, so record numbers serve directly as row numbers. With a row height of 20
  // and a line of 1, record 3 starts at 3 * 21 = 63. A RecNo below 1 is drawn as the first row.
  const int row = dataSet && dataSet->Active() ? std::max(dataSet->RecNo(), 1) : 1;
  const int top = row * (DefaultRowHeight + GridLineWidth);
  return {left, top, left + FColumns[dataCol]->Width, top + DefaultRowHeight};
}

void TCustomDBGrid::PaintCell(int dataCol) {
  TColumn* column = FColumns[dataCol];
  TGridDrawState state = 0;
  if (dataCol == FSelectedIndex) state |= gdSelected | (Focused() ? gdFocused : 0);
  const TRect rect = CellRect(dataCol);
  if (DefaultDrawing) DefaultDrawColumnCell(rect, dataCol, column, state);
  // Runs after the default drawing, so a handler can paint over it.
  if (OnDrawColumnCell) OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TCustomDBGrid::TakeFocus() {
  if (CanFocus()) SetFocus();
}

// The record moves before the rectangle is computed, because CellRect depends on RecNo, and the
// handlers then see the new record and column. A recNo of 0 or less keeps the current record.
void TCustomDBGrid::ClickCell(int dataCol, int recNo) {
  TakeFocus();
  TDataSet* dataSet = DataSet();
  if (recNo > 0 && dataSet && dataSet->Active()) dataSet->SetRecNo(recNo);
  SetSelectedIndex(dataCol);
  const TRect rect = CellRect(dataCol);
  if (OnMouseDown) OnMouseDown(this, mbLeft, 0, rect.Left + 1, rect.Top + 1);
  if (OnCellClick) OnCellClick(FColumns[dataCol]);
}

void TCustomDBGrid::ClickTitle(int dataCol) {
  TakeFocus();
  // While this is set SelectedField returns null. It is reset on the exception path too, or the
  // field would stay hidden after a failing handler.
  FOnTitle = true;
  try {
    if (OnMouseDown) OnMouseDown(this, mbLeft, 0, CellRect(dataCol).Left + 1, 1);
    TitleClicked(FColumns[dataCol]);
  } catch (...) {
    FOnTitle = false;
    throw;
  }
  FOnTitle = false;
}

void TCustomDBGrid::TitleClicked(TColumn* column) {
  if (OnTitleClick && Options.Contains(dgTitleClick)) OnTitleClick(column);
}

void TCustomDBGrid::KeyDown(WORD& key, TShiftState shift) {
  TCustomGrid::KeyDown(key, shift);
  TDataSet* dataSet = DataSet();
  // The inherited KeyDown runs first and may set the key to 0 to mark it as handled.
  if (key == 0 || !dataSet || !dataSet->Active()) return;
  // One row is taken off for the title. A height of 200 with rows of 21 gives 9 - 1 = 8 records; a
  // very low grid still moves by 1.
  const int page = std::max(Height / (DefaultRowHeight + GridLineWidth) - 1, 1);
  switch (key) {
    case VK_DOWN: dataSet->Next(); break;
    case VK_UP: dataSet->Prior(); break;
    case VK_NEXT: dataSet->MoveBy(page); break;
    case VK_PRIOR: dataSet->MoveBy(-page); break;
    case VK_HOME:
      if (shift & ssCtrl) dataSet->First(); else SetSelectedIndex(0);
      break;
    case VK_END:
      if (shift & ssCtrl) dataSet->Last(); else SetSelectedIndex(FColumns.Count() - 1);
      break;
    case VK_LEFT: SetSelectedIndex(FSelectedIndex - 1); break;
    case VK_RIGHT: SetSelectedIndex(FSelectedIndex + 1); break;
    case VK_TAB:
      if (Options.Contains(dgTabs)) SetSelectedIndex(FSelectedIndex + (shift & ssShift ? -1 : 1));
      break;
    default: break;
  }
}

bool TCustomDBGrid::DoMouseWheel(int wheelDelta) {
  TDataSet* dataSet = DataSet();
  if (!dataSet || !dataSet->Active()) return false;
  // Moves one record per call, whatever the size of the delta.
  dataSet->MoveBy(wheelDelta > 0 ? -1 : 1);
  return true;
}
