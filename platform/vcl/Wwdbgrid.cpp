/*
 * Turns the tab-separated lines of Selected into grid columns and passes cell drawing and title
 * clicks on to the grid's own events. Each change of Selected rebuilds the columns and the list of
 * widths beside them. DisplayWidth reads that list first and falls back to the field's own width.
 */
#include "Wwdbgrid.h"

#include "SysUtils.h"

TwwDBGrid::TwwDBGrid(TComponent* owner) : TCustomDBGrid(owner) {
  Selected.OnChange = [this](TObject*) { SelectedChanged(); };
  // The data cells are drawn through InfoPower's own event.
  OnDrawColumnCell = [this](TObject*, const TRect& rect, int, TColumn* column, TGridDrawState state) {
    if (DefaultDrawing) DefaultDrawDataCell(rect, column->Field(), state);
    if (OnDrawDataCell) OnDrawDataCell(this, rect, column->Field(), state);
  };
}

TwwDBGrid::~TwwDBGrid() { Selected.OnChange = nullptr; }

// Each line: field name, then optionally the width in characters and the title.
void TwwDBGrid::SelectedChanged() {
  Columns().Clear();
  FDisplayWidths.clear();
  for (int i = 0; i < Selected.Count(); ++i) {
    TStringList parts;
    parts.Delimiter = '\t';
    // Only tabs split a line, so a title may hold spaces.
    parts.StrictDelimiter = true;
    parts.SetDelimitedText(Selected[i]);
    if (parts.Count() == 0) continue;
    TColumn* column = Columns().Add(Trim(parts[0]));
    int width = 0;
    // A width of 20 characters makes a column 164 wide.
    if (parts.Count() > 1 && TryStrToInt(Trim(parts[1]), width)) column->Width = width * 8 + 4;
    // Stored for lines without a width too, so that indexes stay in step with the columns.
    FDisplayWidths.push_back(width);
    if (parts.Count() > 2) column->Title.Caption = parts[2];
  }
}

int TwwDBGrid::DisplayWidth(int index) const {
  if (index < static_cast<int>(FDisplayWidths.size()) && FDisplayWidths[static_cast<size_t>(index)] > 0)
    return FDisplayWidths[static_cast<size_t>(index)];
  TField* field = Fields(index);
  return field ? field->DisplayWidth : 0;
}

void TwwDBGrid::TitleClicked(TColumn* column) {
  if (OnTitleButtonClick) OnTitleButtonClick(this, column->FieldName);
}
