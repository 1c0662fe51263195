// Where the card turnover's footers keep their blocks of cells, and the
// rules that fill them from the totals of one client while a footer band is
// copied: one block per purse, holder purse or service, at most 16 blocks
// (the 16th gathers the rest), the blocks not in use emptied and their rows
// hidden.
//
// Positions are template cells (column, row) of the sheet as it stands
// while it is built, that is after the columns the options leave out are
// deleted; rows are template rows. The tables are built once for the
// process; the last value column of the service rows and blocks follows the
// columns a build keeps and goes back to its plain letter afterwards.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Variant.h"

namespace AmountCardBalanceCells {

constexpr int Entries = 16;  // blocks or service rows of an area
constexpr int ColA = 1, ColE = 5, ColF = 6, ColG = 7, ColK = 11, ColL = 12, ColM = 13, ColO = 15, ColP = 16,
              ColQ = 17;

// A template cell; a column or row of 0 matches no cell.
struct TCellPos {
  int Col = 0, Row = 0;
  bool Matches(int ACol, int ARow) const { return Col != 0 && Row != 0 && Col == ACol && Row == ARow; }
};

// An area of 16 blocks: per block cell 0 is the name, cells 1..11 the
// values P1..P11 (a value without a cell has column 0).
struct TBlockArea {
  std::array<std::array<TCellPos, 12>, Entries> Cells{};
  int FirstRow = 0, Step = 0, LastRow = 0;
};

// An area of 16 service rows: cell 0 the service's name, 1 AMOUNT,
// 2 BEFORE_SUMPRICE, 3 DISCONT, 4 AFTER_SUMPRICE.
struct TServiceArea {
  std::array<std::array<TCellPos, 5>, Entries> Cells{};
  int FirstRow = 0, LastRow = 0;
};

struct TCardBalanceCellParams {
  TServiceArea PurseServiceCells;          // purse footer, rows 18..33
  std::array<TCellPos, 12> PurseTotalCells0{};  // purse footer, scheme 0: P4, P5, P6, P9, P11
  TBlockArea PurseTotalCells1;             // purse footer, scheme 1: one five-row block at 38
  TBlockArea HolderBlockCells;             // holder footer, 44..122
  TServiceArea ClientServiceCells;         // client footer, 126..141
  TBlockArea AllCardsBlockCells;           // client footer, 142..221
  TBlockArea ClientTotalsBlockCells;       // client footer, 223..286

  // The columns of the sums of the service rows and the last value column
  // of the blocks: plain O, P, Q; with the outlet price kept O, P, Q one
  // further right; with the compensation percent kept Q one further right
  // (both: P, Q, S). A sheet that keeps every column (amounts only) has
  // them at P, Q, S.
  void SetServicePositions(bool ShowPOSPrice, bool ShowPercentComp, bool KeepsEveryColumn = false);
  void RestoreServicePositions() { SetServicePositions(false, false); }
  int LastValueCol() const { return FLastValueCol; }

 private:
  friend TCardBalanceCellParams& CardBalanceCells();
  TCardBalanceCellParams();
  int FLastValueCol = ColQ;
};

// The tables of the process, built at the first call.
TCardBalanceCellParams& CardBalanceCells();

// One record of a block area: its name and its values P1..P11 (index 0 unused).
struct TBlockRecord {
  std::string Name;
  std::array<double, 12> P{};
};

// What a rule did to a cell.
struct TCellFill {
  bool Name = false;  // it is the name cell of a block and holds the name now
  bool Blank = false; // it lies below the blocks in use: emptied, its row to be hidden
};

// The client's records into the blocks: record k fills block k; from the
// 16th record on every record falls into the last block, its name appended
// to the cell's text followed by " | " and its values added to the cell's.
// Shown maps a value position (1..11) to the record's value shown there
// (0: the cell keeps what it has). Cells of the area below the blocks in
// use are emptied.
TCellFill FillBlockCell(const std::vector<TBlockRecord>& Records, const TBlockArea& Area,
                        const std::array<int, 12>& Shown, int TemplateRow, int Col, Variant& Value);
// Every value position shows its own value.
std::array<int, 12> AllValues();
// Amounts only: positions 1..4 show P1..P4, 5 and 6 show P8 and P9.
std::array<int, 12> AmountValues();

// One service of a service area.
struct TServiceRecord {
  std::string ID, Service;
  double Amount = 0, BeforeSumPrice = 0, Discont = 0, AfterSumPrice = 0;
};

// The services into the service rows (cells from column L on): the first 15
// a row each; the 16th and later into the last row, each name and each
// value (as Overflow formats it: field 1..4) followed by a line feed. With
// OnlyAmount the three sums are not written. Cells from L on of the rows
// below the services are emptied.
TCellFill FillServiceCell(const std::vector<TServiceRecord>& Records, const TServiceArea& Area, bool OnlyAmount,
                          const std::function<std::string(int Field, const TServiceRecord&)>& Overflow,
                          int TemplateRow, int Col, Variant& Value);

// The number of line feeds of a cell's text.
int LineFeeds(const Variant& Value);

}  // namespace AmountCardBalanceCells
