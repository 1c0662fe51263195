// IDBGrid: one grid of a plug-in's window as DialogKit's grid dialogs (sort,
// find, filter, grid report, mass marking) and the window itself see it,
// whatever the grid's class. The plug-ins put it over their grids with
// adapters (DBGridInterface.h); DialogKit only calls it, so the interface is
// declared here, beside the dialogs that take it.
//
// Handlers are std::function values; an empty one is "not assigned".
#pragma once

#include <functional>
#include <string>

#include "Controls.h"
#include "DB.h"
#include "DBGrids.h"

class IDBGrid;

// Draws one data cell; True when it drew the cell, False asks for the
// grid's default drawing.
using TDBGridDrawCellEvent = std::function<bool(TWinControl* Grid, TCanvas& Canvas, TGridDrawState State,
                                                const TRect& Rect, TField* Field)>;
using TDBGridCellClickEvent = std::function<void(TWinControl* Grid, TField* Field)>;
using TDBGridDataSetChangeEvent = std::function<void(IDBGrid* Grid, TDataSet* DataSet)>;
using TDBGridDataSourceChangeEvent = std::function<void(IDBGrid* Grid, TDataSource* DataSource)>;
// The window's server-side marking of a whole query for one kind of marking,
// and what it is told afterwards.
using TRCheckProc = std::function<void(TDataSet* DataSet)>;
using TRCheckNotify = std::function<void(TDataSet* DataSet)>;

// Kinds of mass marking.
constexpr uint8_t rkCheckAll = 0;
constexpr uint8_t rkUncheckAll = 1;
constexpr uint8_t rkInvert = 3;

// References to an IDBGrid do not own it: the window's adapter list does.
class IDBGrid {
 public:
  virtual int GetColCount() = 0;
  virtual std::string GetColTitle(int Index) = 0;
  virtual int GetColWidth(int Index) = 0;
  virtual TField* GetColField(int Index) = 0;
  virtual TDBGridOptions GetOptions() = 0;
  virtual void SetOptions(TDBGridOptions Options) = 0;
  virtual TDBGridDrawCellEvent GetOnDrawColumnCell() = 0;
  virtual void SetOnDrawColumnCell(TDBGridDrawCellEvent Handler) = 0;
  virtual TFont& GetFont() = 0;
  virtual TDBGridCellClickEvent GetOnCellClick() = 0;
  virtual void SetOnCellClick(TDBGridCellClickEvent Handler) = 0;
  virtual TKeyEvent GetOnKeyDown() = 0;
  virtual void SetOnKeyDown(TKeyEvent Handler) = 0;
  virtual TDataSet* GetDataSet() = 0;
  virtual TWinControl* GetGrid() = 0;
  virtual std::string GetCheckFieldName() = 0;
  virtual void SetCheckFieldName(const std::string& Name) = 0;
  // The grid's data set has the mark field.
  virtual bool GetIsNeedCheck() = 0;
  // The mark of the current row.
  virtual bool GetChecked() = 0;
  virtual bool GetColVisible(int Index) = 0;
  virtual void SetChecked(bool Value) = 0;
  virtual void CheckAll() = 0;
  virtual void UncheckAll() = 0;
  virtual void InvertChecks() = 0;
  // The same with the window's server-side marking.
  virtual void CheckAllEx(TRCheckProc Proc, TRCheckNotify Notify) = 0;
  virtual void UncheckAllEx(TRCheckProc Proc, TRCheckNotify Notify) = 0;
  virtual void InvertChecksEx(TRCheckProc Proc, TRCheckNotify Notify) = 0;
  virtual TDataSource* GetDataSource() = 0;
  virtual void SetDataSource(TDataSource* Source) = 0;
  virtual void SetDataSet(TDataSet* DataSet) = 0;
  virtual TWndMethod GetWindowProc() = 0;
  virtual void SetWindowProc(TWndMethod Proc) = 0;
  virtual TDBGridDataSetChangeEvent GetOnDataSetChange() = 0;
  virtual void SetOnDataSetChange(TDBGridDataSetChangeEvent Handler) = 0;
  virtual TDBGridDataSourceChangeEvent GetOnDataSourceChange() = 0;
  virtual void SetOnDataSourceChange(TDBGridDataSourceChangeEvent Handler) = 0;
  // Widens the last column (or column Index) to fill the grid, when at least
  // MinWidth and 20 pixels are left for it.
  virtual void FitLastColumn(int MinWidth) = 0;
  virtual void FitColumn(int Index, int MinWidth) = 0;
  virtual TNotifyEvent GetOnResize() = 0;
  virtual void SetOnResize(TNotifyEvent Handler) = 0;

 protected:
  ~IDBGrid() = default;
};
