/*
 * Builds one constant table of worksheet positions for the balance footers. The first call of Get
 * runs the lambda, and later calls return the same object. The repeating areas are computed as
 * first row plus step times entry number, so these loops and the struct's row constants must
 * change together.
 */
#include "uEXLComRepCardBalance_CellParam2.h"

#include "CellRef.h"

namespace {

TCellParam At(const char* Column, int Row) { return TCellParam{ColumnNumber(Column), Row}; }

}  // namespace

const TCardBalance2CellParams& TCardBalance2CellParams::Get() {
  static const TCardBalance2CellParams params = [] {
    TCardBalance2CellParams p;
    const char* grid[] = {"G", "J", "L"};
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 3; ++i) p.CardSchemeOneCells[3 * c + i] = At(grid[c], 38 + i);
    p.CardSchemeOneCells[9] = At("O", 38);
    p.CardSchemeZeroCells[0] = At("J", 35);
    p.CardSchemeZeroCells[1] = At("L", 35);
    p.CardSchemeZeroCells[2] = At("O", 35);
    // Column 0 stands for no cell; the entry still fills its index, so later positions do not
    // shift.
    p.CardSchemeZeroCells[3] = TCellParam{0, 35};
    p.CardSchemeZeroCells[4] = TCellParam{0, 35};
    const char* service[] = {"K", "L", "O", "P", "Q"};
    for (int n = 0; n < Entries; ++n) {
      for (int c = 0; c < 5; ++c) {
        p.PurseServiceCells[n][c] = At(service[c], PurseServiceFirstRow + n);
        p.ClientPurseServiceCells[n][c] = At(service[c], ClientPurseServiceFirstRow + n);
      }
      // Entry 1 starts at 60 + 5 * 1 = 65: F65, then G66 to G68 in cells 1 to 3. Entry 15 starts
      // at 135 and reaches row 138, within the last row 139.
      const int b = CurrencyBlockFirstRow + CurrencyBlockStep * n;
      TCellParam* block = p.CurrencyBlockCells[n];
      block[0] = At("F", b);
      for (int i = 0; i < 3; ++i) {
        block[1 + i] = At("G", b + 1 + i);
        block[4 + i] = At("J", b + 1 + i);
        block[7 + i] = At("L", b + 1 + i);
      }
      block[10] = At("O", b + 1);
      const int t = ClientTotalFirstRow + ClientTotalStep * n;
      TCellParam* total = p.ClientTotalBlockCells[n];
      // The index does not follow the sheet order: in column J cell 7 lies between cells 3 and 4.
      total[0] = At("F", t);
      total[1] = At("G", t + 1);
      total[2] = At("G", t + 2);
      total[3] = At("J", t);
      total[4] = At("J", t + 2);
      total[5] = At("L", t + 1);
      total[6] = At("L", t + 2);
      total[7] = At("J", t + 1);
      total[8] = At("O", t + 1);
    }
    return p;
  }();
  return params;
}
