// What the card-balance footers of the act of transfer and of card
// turnover 2 share: template cell positions, the purse currencies of a
// client, and the rule by which a client's rows fill a fixed area of 16
// blocks of cells while the footer band is copied.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Variant.h"

// One purse currency (a service of V_SERVICE) and whether the client's
// cards use it.
struct TClientCashRec {
  double ID = 0;
  std::string Name;
  int Used = 0;
};
using TIS_ClientCash = std::vector<TClientCashRec>;

// A template cell (column, row), column A = 1; a column of 0 matches no cell.
struct TCellParam {
  int Col = 0, Row = 0;
  bool Matches(int ACol, int ARow) const { return Col != 0 && Col == ACol && Row == ARow; }
};

// One row of a block area: a name and its values P1..P10 (index 0 unused).
struct TFooterBlockRow {
  std::string Name;
  std::array<double, 11> P{};
};

// An area of 16 blocks: per block, cell 0 the name and cells 1..Values the
// values; block n starts at FirstRow + Step * n, the area ends at LastRow.
struct TFooterBlockArea {
  static constexpr int Blocks = 16;
  const TCellParam (*Cells)[11];
  int Values, FirstRow, Step, LastRow;
};

// What became of a template cell.
struct TFooterBlockCell {
  bool Name = false;   // it is a name cell and Value holds the name written
  bool Blank = false;  // its row lies below the client's blocks: to be blanked and hidden
};

// The client's rows into the blocks: row k fills block k; from the 16th row
// on every row falls into the last block, its name appended to the present
// text followed by " | " and its values added to the present ones.
TFooterBlockCell FillFooterBlockCell(const std::vector<TFooterBlockRow>& Rows, const TFooterBlockArea& Area,
                                     int TemplateRow, int Col, Variant& Value);
