// The InfoPower grid: a data grid whose shown fields are its Selected list,
// one line per field: "FIELD<tab>display width<tab>title". Without lines it
// shows every visible field of its data set.
#pragma once

#include "DBGrids.h"

// InfoPower's own options, in InfoPower's order (more than the class
// library's grid has).
enum class TwwDBGridOption {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgWordWrap, dgPerfectRowFit,
  dgMultiSelect, dgShowFooter, dgFooter3DCells, dgNoLimitColSize, dgTrailingEllipsis, dgShowCellHint,
  dgTabExitsOnLastCol, dgFixedResizable, dgFixedEditable, dgProportionalColResize, dgDblClickColSizing
};
using TwwDBGridOptions = TSet<TwwDBGridOption>;

using TwwDrawDataCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TwwTitleButtonClickEvent = std::function<void(TObject* Sender, const std::string& AFieldName)>;

class TwwDBGrid : public TCustomDBGrid {
  ZK_CLASS(TwwDBGrid, TCustomDBGrid)

 public:
  explicit TwwDBGrid(TComponent* owner);
  ~TwwDBGrid() override;

  TStringList Selected;
  // InfoPower's options; they stand in for the inherited ones.
  TwwDBGridOptions Options{TwwDBGridOption::dgEditing, TwwDBGridOption::dgTitles, TwwDBGridOption::dgIndicator,
                           TwwDBGridOption::dgColumnResize, TwwDBGridOption::dgColLines,
                           TwwDBGridOption::dgRowLines, TwwDBGridOption::dgTabs,
                           TwwDBGridOption::dgConfirmDelete, TwwDBGridOption::dgCancelOnExit};

  // The shown fields: count, field, display label and width in characters.
  int FieldCount() const { return Columns().Count(); }
  TField* Fields(int index) const { return Columns()[index]->Field(); }
  std::string DisplayLabel(int index) const { return Columns()[index]->TitleCaption(); }
  int DisplayWidth(int index) const;
  int FixedCols() const override { return Options.Contains(TwwDBGridOption::dgIndicator) ? 1 : 0; }

  TwwDrawDataCellEvent OnDrawDataCell;
  TwwTitleButtonClickEvent OnTitleButtonClick;
  void DefaultDrawDataCell(const TRect&, TField*, TGridDrawState) {}

 protected:
  void TitleClicked(TColumn* column) override;

 private:
  void SelectedChanged();
  std::vector<int> FDisplayWidths;  // of the Selected lines
};
