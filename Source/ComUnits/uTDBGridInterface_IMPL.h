// The grid adapters: IDBGrid over a data grid. TCustomDBGridIntObj holds
// what every adapter does alike (the remembered data set and source with
// their change handlers, the mark field, the mass marking, the scroll hook
// that keeps the grid's child controls out of the way); TDBGridIntObj puts
// it over the class library's TDBGrid.
#pragma once

#include <string>
#include <vector>

#include "DBGridInterface.h"
#include "DBGrids.h"

class TCustomDBGridIntObj : public TGridInterfaced, public IDBGrid {
  ZK_CLASS(TCustomDBGridIntObj, TGridInterfaced)

 public:
  ~TCustomDBGridIntObj() override;
  TCustomDBGridIntObj(const TCustomDBGridIntObj&) = delete;
  TCustomDBGridIntObj& operator=(const TCustomDBGridIntObj&) = delete;

  IDBGrid* GetIDBGrid() { return this; }

  TDBGridDrawCellEvent GetOnDrawColumnCell() override { return FOnDrawColumnCell; }
  TFont& GetFont() override { return FGrid->Font; }
  TDBGridCellClickEvent GetOnCellClick() override { return FOnCellClick; }
  TKeyEvent GetOnKeyDown() override { return FGrid->OnKeyDown; }
  void SetOnKeyDown(TKeyEvent Handler) override { FGrid->OnKeyDown = std::move(Handler); }
  // The grid's data source's data set when it has one, else the remembered one.
  TDataSet* GetDataSet() override;
  TWinControl* GetGrid() override { return FGrid; }
  std::string GetCheckFieldName() override { return FCheckFieldName; }
  void SetCheckFieldName(const std::string& Name) override { FCheckFieldName = Name; }
  // The mass marking of DialogKit, always on the field "RCHECK".
  void CheckAll() override;
  void UncheckAll() override;
  void InvertChecks() override;
  void CheckAllEx(TRCheckProc Proc, TRCheckNotify Notify) override;
  void UncheckAllEx(TRCheckProc Proc, TRCheckNotify Notify) override;
  void InvertChecksEx(TRCheckProc Proc, TRCheckNotify Notify) override;
  TDataSource* GetDataSource() override;
  void SetDataSource(TDataSource* Source) override;
  void SetDataSet(TDataSet* DataSet) override;
  TWndMethod GetWindowProc() override { return FGrid->WindowProc; }
  void SetWindowProc(TWndMethod Proc) override { FGrid->WindowProc = std::move(Proc); }
  TDBGridDataSetChangeEvent GetOnDataSetChange() override { return FOnDataSetChange; }
  void SetOnDataSetChange(TDBGridDataSetChangeEvent Handler) override { FOnDataSetChange = std::move(Handler); }
  TDBGridDataSourceChangeEvent GetOnDataSourceChange() override { return FOnDataSourceChange; }
  void SetOnDataSourceChange(TDBGridDataSourceChangeEvent Handler) override {
    FOnDataSourceChange = std::move(Handler);
  }
  TNotifyEvent GetOnResize() override { return FGrid->OnResize; }
  void SetOnResize(TNotifyEvent Handler) override { FGrid->OnResize = std::move(Handler); }

  // The grid's window procedure while the adapter lives: child controls
  // (in-place editors, check boxes) are hidden while the grid scrolls.
  void NewWindowProc(TMessage& Message);
  void HideChildControls();
  void ShowChildControls();

 protected:
  // Hooks the grid's window procedure and remembers its data source and
  // that source's data set.
  explicit TCustomDBGridIntObj(TCustomDBGrid* Grid);
  // Whether a scroll message hides the child controls around it.
  virtual bool HidesOnScroll(const TMessage& Message) const = 0;
  // Hands a message to the window procedure the adapter replaced.
  virtual void CallOldWndProc(TMessage& Message);

  // Whether Free pixels leave a fitted column wide enough: MinWidth, and
  // never less than 20.
  static bool RoomToFit(int Free, int MinWidth) { return Free >= MinWidth && Free >= 20; }

  // The field of the mark field name, nullptr without a data set or field.
  TField* FindCheckField();
  // Writes the mark of the current row with Write, the data set put into
  // edit for it (and posted) unless it is editing already.
  void EditCheckField(const std::function<void(TField& Field)>& Write);

  TCustomDBGrid* FGrid;
  TDBGridDrawCellEvent FOnDrawColumnCell;
  TDBGridCellClickEvent FOnCellClick;
  TWndMethod FOldWndMethod;

 private:
  void Select(uint8_t Kind);
  void SelectEx(uint8_t Kind, const TRCheckProc& Proc, const TRCheckNotify& Notify);

  std::string FCheckFieldName;
  TDBGridDataSetChangeEvent FOnDataSetChange;
  TDBGridDataSourceChangeEvent FOnDataSourceChange;
  std::vector<TControl*> FHiddenControls;
  TDataSet* FDataSet = nullptr;
  TDataSource* FDataSource = nullptr;
};

// ---------------------------------------------------------------------------
// TDBGridIntObj: the adapter over TDBGrid (and its descendants).

class TDBGridIntObj : public TCustomDBGridIntObj {
  ZK_CLASS(TDBGridIntObj, TCustomDBGridIntObj)

 public:
  // AGrid must be a TDBGrid; any other class raises EInvalidCast.
  explicit TDBGridIntObj(TComponent* AGrid);

  int GetColCount() override;
  std::string GetColTitle(int Index) override;
  int GetColWidth(int Index) override;
  TField* GetColField(int Index) override;
  TDBGridOptions GetOptions() override;
  void SetOptions(TDBGridOptions Options) override;
  // Takes over the grid's draw and cell-click events only when the grid has
  // no handler of its own.
  void SetOnDrawColumnCell(TDBGridDrawCellEvent Handler) override;
  void SetOnCellClick(TDBGridCellClickEvent Handler) override;
  // The mark field exists and is visible.
  bool GetIsNeedCheck() override;
  bool GetChecked() override;
  bool GetColVisible(int Index) override;
  void SetChecked(bool Value) override;
  void FitLastColumn(int MinWidth) override;
  void FitColumn(int Index, int MinWidth) override;

 protected:
  bool HidesOnScroll(const TMessage& Message) const override;
  void CallOldWndProc(TMessage& Message) override;
};

// The grid as the class a cast to Grid gives; EInvalidCast when it is not one.
template <class Grid>
Grid* GridAs(TComponent* AGrid) {
  auto* grid = dynamic_cast<Grid*>(AGrid);
  if (!grid) throw EInvalidCast("Invalid class typecast");
  return grid;
}
