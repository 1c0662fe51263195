// TwwDBGridIntObj: IDBGrid over the InfoPower grid TwwDBGrid, whose columns
// are its selected fields with widths in characters. It behaves as the plain
// grid adapter (uTDBGridInterface_IMPL.h) except where noted.
#pragma once

#include "Wwdbgrid.h"
#include "uTDBGridInterface_IMPL.h"

class TwwDBGridIntObj : public TCustomDBGridIntObj {
  ZK_CLASS(TwwDBGridIntObj, TCustomDBGridIntObj)

 public:
  // AGrid must be a TwwDBGrid; any other class raises EInvalidCast.
  explicit TwwDBGridIntObj(TComponent* AGrid);

  int GetColCount() override;
  std::string GetColTitle(int Index) override;
  int GetColWidth(int Index) override;  // in characters
  TField* GetColField(int Index) override;
  bool GetColVisible(int Index) override;
  // The first 15 InfoPower options, each as the option of the same ordinal.
  TDBGridOptions GetOptions() override;
  // The grid keeps its own options.
  void SetOptions(TDBGridOptions) override {}
  // Takes over the grid's data-cell drawing and mouse-down events only when
  // the grid has no handler of its own; a click calls the handler only on a
  // cell (a field selected), never on a title.
  void SetOnDrawColumnCell(TDBGridDrawCellEvent Handler) override;
  void SetOnCellClick(TDBGridCellClickEvent Handler) override;
  // The data set has the mark field, shown or not. A grid without a data set
  // is an assertion failure.
  bool GetIsNeedCheck() override;
  bool GetChecked() override;
  void SetChecked(bool Value) override;
  // Index counts the grid's fixed (indicator) column.
  void FitLastColumn(int MinWidth) override;
  void FitColumn(int Index, int MinWidth) override;

 protected:
  // Every scroll message, the end of a scroll too.
  bool HidesOnScroll(const TMessage&) const override { return true; }

 private:
  TwwDBGrid* FwwGrid;
};
