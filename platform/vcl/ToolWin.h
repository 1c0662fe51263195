// The base of tool bars: a windowed control with edge borders.
#pragma once

#include "Controls.h"

// Edge borders as a bit set.
using TEdgeBorders = unsigned;
constexpr TEdgeBorders ebLeft = 1;
constexpr TEdgeBorders ebTop = 2;
constexpr TEdgeBorders ebRight = 4;
constexpr TEdgeBorders ebBottom = 8;

class TToolWindow : public TWinControl {
  ZK_CLASS(TToolWindow, TWinControl)

 public:
  using TWinControl::TWinControl;
  TEdgeBorders EdgeBorders = ebTop;
};
