// The grid base: columns with widths, fixed columns, the cell drawing state.
#pragma once

#include <functional>

#include "Controls.h"

// The drawing state of a cell, as a bit set.
using TGridDrawState = unsigned;
constexpr TGridDrawState gdSelected = 1;
constexpr TGridDrawState gdFocused = 2;
constexpr TGridDrawState gdFixed = 4;

// A grid: ColCount columns, the first FixedCols() of them fixed (the
// indicator), each with a width in pixels.
class TCustomGrid : public TCustomControl {
  ZK_CLASS(TCustomGrid, TCustomControl)

 public:
  using TCustomControl::TCustomControl;
  virtual int ColCount() const = 0;
  virtual int FixedCols() const = 0;
  virtual int ColWidths(int index) const = 0;
  virtual void SetColWidths(int index, int width) = 0;
  int DefaultRowHeight = 17;
  int GridLineWidth = 1;
};
