// Shapes drawn on a worksheet (a frame, a logo's box): a preset geometry
// anchored from one cell to another, with a name and an optional text. A
// template's shapes are read with its sheet and written back with it; the
// report modules count and delete them (TWorksheet::Shapes).
#pragma once

#include <string>

struct TXLDrawnShape {
  std::string Name;
  std::string Geometry = "rect";  // the DrawingML preset ("rect", "roundRect", "ellipse", ...)
  std::string Text;
  int Row = 1, Col = 1;        // the top-left cell
  int ToRow = 2, ToCol = 2;    // the cell the shape ends in (its top-left corner)
};
