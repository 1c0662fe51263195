// The data grid: a headless grid over a data source. Its current row is the
// current record of the source's data set; its columns name fields.
#pragma once

#include <memory>
#include <vector>

#include "DB.h"
#include "Grids.h"

enum class TDBGridOption {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect, dgTitleClick,
  dgTitleHotTrack
};
using enum TDBGridOption;
using TDBGridOptions = TSet<TDBGridOption>;

class TCustomDBGrid;

struct TColumnTitle {
  std::string Caption;  // empty: the field's display label
  TFont Font;
  TAlignment Alignment = taLeftJustify;
};

class TColumn {
 public:
  TColumn(TCustomDBGrid* grid, std::string fieldName);
  TCustomDBGrid* Grid() const { return FGrid; }
  int Index() const;
  // The field of the grid's data set named by FieldName; nullptr without one.
  TField* Field() const;
  // The title shown: Title.Caption, else the field's display label, else the field name.
  std::string TitleCaption() const;

  std::string FieldName;
  TColumnTitle Title;
  int Width = 64;
  bool Visible = true;
  bool ReadOnly = false;
  TColor Color = clWindow;
  TFont Font;
  TAlignment Alignment = taLeftJustify;

 private:
  TCustomDBGrid* FGrid;
};

enum class TDBGridColumnsState { csDefault, csCustomized };
using enum TDBGridColumnsState;

// The columns of a grid: those added by code (customized) or, while none
// were added, one per visible field of the grid's data set (default), made
// again whenever those fields change.
class TDBGridColumns {
 public:
  explicit TDBGridColumns(TCustomDBGrid* grid) : FGrid(grid) {}
  int Count() const;
  TColumn* Items(int index) const;
  TColumn* operator[](int index) const { return Items(index); }
  TColumn* Add(const std::string& fieldName = {});
  void Clear();  // back to the default columns
  TDBGridColumnsState State() const { return FCustomized ? csCustomized : csDefault; }

 private:
  void RefreshDefault() const;

  TCustomDBGrid* FGrid;
  mutable std::vector<std::unique_ptr<TColumn>> FItems;
  mutable std::vector<TField*> FDefaultFields;
  bool FCustomized = false;
};

using TDrawColumnCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

class TCustomDBGrid : public TCustomGrid {
  ZK_CLASS(TCustomDBGrid, TCustomGrid)

 public:
  explicit TCustomDBGrid(TComponent* owner);

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;  // the source's data set, nullptr without one

  TDBGridColumns& Columns() { return FColumns; }
  const TDBGridColumns& Columns() const { return FColumns; }
  TDBGridOptions Options{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
                         dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit, dgTitleClick};
  bool ReadOnly = false;
  bool DefaultDrawing = true;
  TFont TitleFont;
  static constexpr int IndicatorWidth = 11;

  // The current column (data column index) and its field; no field while
  // a click on the title row is handled.
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int index);  // raises OnColEnter when it changes
  TField* SelectedField() const;
  void SetSelectedField(TField* field);

  // Grid columns: the indicator (when shown), then the data columns.
  int ColCount() const override;
  int FixedCols() const override { return Options.Contains(dgIndicator) ? 1 : 0; }
  int ColWidths(int index) const override;
  void SetColWidths(int index, int width) override;

  TDrawColumnCellEvent OnDrawColumnCell;
  TDBGridClickEvent OnCellClick, OnTitleClick;
  TNotifyEvent OnColEnter;

  // Paints the cell of the current row in a data column: the default
  // drawing (when DefaultDrawing), then OnDrawColumnCell.
  void PaintCell(int dataCol);
  void DefaultDrawColumnCell(const TRect&, int, TColumn*, TGridDrawState) {}

  // The operator clicks a cell (first moving the data set to record recNo
  // when it is above 0) or a column title; the grid takes the focus when it can.
  void ClickCell(int dataCol, int recNo = 0);
  void ClickTitle(int dataCol);
  // OnKeyDown, then the grid's own moves (rows, columns) unless the
  // handler took the key (set it to 0).
  void KeyDown(WORD& key, TShiftState shift) override;

  void Notification(TComponent* component, TOperation operation) override;

 protected:
  bool DoMouseWheel(int wheelDelta) override;
  // A column title was clicked: OnTitleClick when the options allow it.
  virtual void TitleClicked(TColumn* column);

 private:
  TRect CellRect(int dataCol) const;
  void TakeFocus();

  TDataSource* FDataSource = nullptr;
  TDBGridColumns FColumns{this};
  int FSelectedIndex = 0;
  bool FOnTitle = false;  // a title click is being handled: no field is selected
};

class TDBGrid : public TCustomDBGrid {
  ZK_CLASS(TDBGrid, TCustomDBGrid)

 public:
  using TCustomDBGrid::TCustomDBGrid;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Hint"}); }
};
