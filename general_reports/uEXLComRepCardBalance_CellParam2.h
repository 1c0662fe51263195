// The fixed template positions of the footers of card turnover 2: where
// the n-th entry of a footer area goes. Built once for the plug-in.
#pragma once

#include "uFooterCellBlocks.h"

struct TCardBalance2CellParams {
  static constexpr int Entries = 16;
  // Areas: first row, step, last row.
  static constexpr int PurseServiceFirstRow = 18, PurseServiceLastRow = 33;
  static constexpr int ClientPurseServiceFirstRow = 44, ClientPurseServiceLastRow = 59;
  static constexpr int CurrencyBlockFirstRow = 60, CurrencyBlockStep = 5, CurrencyBlockLastRow = 139;
  static constexpr int ClientTotalFirstRow = 141, ClientTotalStep = 4, ClientTotalLastRow = 204;

  TCellParam CardSchemeOneCells[10];  // P1..P10 of a card balance of scheme 1, rows 38 to 40
  TCellParam CardSchemeZeroCells[5];  // P4..P8 of scheme 0 on row 35 (P7 and P8 no cell)
  // Per row: K service, L quantity, O cost, P discount, Q cost after the discount.
  TCellParam PurseServiceCells[Entries][5];
  TCellParam ClientPurseServiceCells[Entries][5];
  // Per block: cell 0 the currency name, cells 1.. the values P1..
  TCellParam CurrencyBlockCells[Entries][11];
  TCellParam ClientTotalBlockCells[Entries][11];  // cells 9 and 10 unused

  TFooterBlockArea CurrencyBlocks() const {
    return {CurrencyBlockCells, 10, CurrencyBlockFirstRow, CurrencyBlockStep, CurrencyBlockLastRow};
  }
  TFooterBlockArea ClientTotalBlocks() const {
    return {ClientTotalBlockCells, 8, ClientTotalFirstRow, ClientTotalStep, ClientTotalLastRow};
  }

  static const TCardBalance2CellParams& Get();
};
