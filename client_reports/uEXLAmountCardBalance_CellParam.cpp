/*
 * Works out which template cells hold the names and values of the footers and fills one cell per
 * call from a list of records. SetServicePositions derives all cell tables from the first rows and
 * steps set in the constructor and from the columns in use; FillBlockCell and FillServiceCell then
 * look up the cell being copied in such a table. Both walk through all records for that single
 * cell, because several records can share the last block or row. The tables belong to one shared
 * object, so the columns must be set before a build reads them.
 */
#include "uEXLAmountCardBalance_CellParam.h"

#include <algorithm>

namespace AmountCardBalanceCells {

namespace {

// A block of five rows from Base: the name in F, P1..P3 in G, P4..P6 in K,
// P7..P9 in M, P10 and P11 in the last value column.
std::array<TCellPos, 12> FiveRowBlock(int Base, int Last) {
  // Cells not assigned below stay at column 0, which Matches rejects. With Base 44 the name is
  // F44, P1..P3 are G45..G47, P10 and P11 lie in rows 45 and 46, and row 48 gets no cell.
  std::array<TCellPos, 12> c{};
  c[0] = {ColF, Base};
  for (int i = 0; i < 3; ++i) {
    c[size_t(1 + i)] = {ColG, Base + 1 + i};
    c[size_t(4 + i)] = {ColK, Base + 1 + i};
    c[size_t(7 + i)] = {ColM, Base + 1 + i};
  }
  c[10] = {Last, Base + 1};
  c[11] = {Last, Base + 2};
  return c;
}

// A block of four rows from Base: the name in F, P1 and P2 in G, P3, P7 and
// P4 in K, P5 and P6 in M, P10 and P11 in the last value column; P8 and P9
// have no cell.
std::array<TCellPos, 12> FourRowBlock(int Base, int Last) {
  std::array<TCellPos, 12> c{};
  c[0] = {ColF, Base};
  c[1] = {ColG, Base + 1};
  c[2] = {ColG, Base + 2};
  // P3 shares the row of the name here: with Base 223 it is K223, P7 is K224 and P4 is K225.
  c[3] = {ColK, Base};
  c[7] = {ColK, Base + 1};
  c[4] = {ColK, Base + 2};
  c[5] = {ColM, Base + 1};
  c[6] = {ColM, Base + 2};
  c[10] = {Last, Base + 1};
  c[11] = {Last, Base + 2};
  return c;
}

void FillBlocks(TBlockArea& Area, bool FourRows, int Last) {
  for (int n = 0; n < Entries; ++n) {
    // In the holder area the last block starts at 44 + 5 * 15 = 119 and its values end in row 122,
    // the area's LastRow.
    const int base = Area.FirstRow + Area.Step * n;
    Area.Cells[size_t(n)] = FourRows ? FourRowBlock(base, Last) : FiveRowBlock(base, Last);
  }
}

void FillServiceRows(TServiceArea& Area, int Before, int Discont, int After) {
  for (int n = 0; n < Entries; ++n) {
    const int row = Area.FirstRow + n;
    // The order is the field number that FillServiceCell loops over; L and M are fixed, the three
    // sums move with the columns.
    Area.Cells[size_t(n)] = {TCellPos{ColL, row}, TCellPos{ColM, row}, TCellPos{Before, row},
                             TCellPos{Discont, row}, TCellPos{After, row}};
  }
}

std::string TextOf(const Variant& Value) { return Value.IsEmptyOrNull() ? std::string() : Value.AsString(); }

double NumberOf(const Variant& Value) {
  // Text counts as zero, so template text in a value cell does not disturb the sums of the last
  // block.
  if (Value.IsEmptyOrNull() || Value.IsStr()) return 0.0;
  return Value.AsDouble();
}

}  // namespace

TCardBalanceCellParams::TCardBalanceCellParams() {
  PurseServiceCells.FirstRow = 18;
  PurseServiceCells.LastRow = 33;
  // The numbers are first row, step and last row. They must be set before SetServicePositions,
  // which computes the cells from them.
  PurseTotalCells1 = {{}, 38, 5, 41};
  HolderBlockCells = {{}, 44, 5, 122};
  ClientServiceCells.FirstRow = 126;
  ClientServiceCells.LastRow = 141;
  AllCardsBlockCells = {{}, 142, 5, 221};
  ClientTotalsBlockCells = {{}, 223, 4, 286};
  SetServicePositions(false, false);
}

void TCardBalanceCellParams::SetServicePositions(bool ShowPOSPrice, bool ShowPercentComp, bool KeepsEveryColumn) {
  int before = ColO, discont = ColP, after = ColQ;
  // KeepsEveryColumn overrides the other two flags. With both of those set, the last column moves
  // twice, 17 to 19 (S), while the other two move once, to 16 and 17.
  if (KeepsEveryColumn) {
    before = ColP;
    discont = ColQ;
    after = ColQ + 2;
  } else {
    if (ShowPOSPrice) ++before, ++discont, ++after;
    if (ShowPercentComp) ++after;
  }
  FLastValueCol = after;
  FillServiceRows(PurseServiceCells, before, discont, after);
  FillServiceRows(ClientServiceCells, before, discont, after);
  // Cleared first so that no cell of an earlier call survives; of these five only P6 follows the
  // last value column.
  PurseTotalCells0 = {};
  PurseTotalCells0[4] = {ColK, 35};
  PurseTotalCells0[5] = {ColM, 35};
  PurseTotalCells0[6] = {after, 35};
  PurseTotalCells0[9] = {ColG, 35};
  PurseTotalCells0[11] = {ColG, 36};
  PurseTotalCells1.Cells = {};
  PurseTotalCells1.Cells[0] = FiveRowBlock(PurseTotalCells1.FirstRow, after);
  FillBlocks(HolderBlockCells, false, after);
  FillBlocks(AllCardsBlockCells, false, after);
  FillBlocks(ClientTotalsBlockCells, true, after);
}

TCardBalanceCellParams& CardBalanceCells() {
  // Columns chosen for one build stay in force for all callers until SetServicePositions or
  // RestoreServicePositions runs again.
  static TCardBalanceCellParams params;
  return params;
}

std::array<int, 12> AllValues() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }

std::array<int, 12> AmountValues() { return {0, 1, 2, 3, 4, 8, 9, 0, 0, 0, 0, 0}; }

TCellFill FillBlockCell(const std::vector<TBlockRecord>& Records, const TBlockArea& Area,
                        const std::array<int, 12>& Shown, int TemplateRow, int Col, Variant& Value) {
  TCellFill result;
  if (TemplateRow < Area.FirstRow || TemplateRow > Area.LastRow) return result;
  const int last = Entries - 1;
  for (size_t k = 0; k < Records.size(); ++k) {
    const TBlockRecord& record = Records[k];
    // Index 15, the 16th record, already builds on what the cell holds. With 18 records, indices
    // 15, 16 and 17 go into the last block one after another.
    const bool adding = int(k) >= last;
    const auto& cells = Area.Cells[size_t(std::min(int(k), last))];
    if (cells[0].Matches(Col, TemplateRow)) {
      Value = adding ? TextOf(Value) + record.Name + " | " : record.Name;
      result.Name = true;
    }
    for (int j = 1; j <= 11; ++j) {
      if (!cells[size_t(j)].Matches(Col, TemplateRow) || Shown[size_t(j)] == 0) continue;
      const double v = record.P[size_t(Shown[size_t(j)])];
      Value = adding ? NumberOf(Value) + v : v;
    }
  }
  // Three records in the holder area give 44 + 5 * 3 = 59, so rows 59 to 122 are emptied in every
  // column. Without records the whole area is emptied.
  if (TemplateRow >= Area.FirstRow + Area.Step * int(Records.size())) {
    Value = std::string();
    result.Name = false;
    result.Blank = true;
  }
  return result;
}

TCellFill FillServiceCell(const std::vector<TServiceRecord>& Records, const TServiceArea& Area, bool OnlyAmount,
                          const std::function<std::string(int Field, const TServiceRecord&)>& Overflow,
                          int TemplateRow, int Col, Variant& Value) {
  TCellFill result;
  if (Col < ColL || TemplateRow < Area.FirstRow || TemplateRow > Area.LastRow) return result;
  const int last = Entries - 1;
  const int fields = OnlyAmount ? 2 : 5;
  for (size_t k = 0; k < Records.size(); ++k) {
    const TServiceRecord& record = Records[k];
    const auto& cells = Area.Cells[size_t(std::min(int(k), last))];
    // The leading 0 only aligns the index with the field number; the name comes from
    // record.Service.
    const double values[] = {0, record.Amount, record.BeforeSumPrice, record.Discont, record.AfterSumPrice};
    for (int f = 0; f < fields; ++f) {
      if (!cells[size_t(f)].Matches(Col, TemplateRow)) continue;
      if (int(k) < last) {
        Value = f == 0 ? Variant(record.Service) : Variant(values[f]);
      } else {
        // The 16th service drops the cell's earlier text and later ones append to it. With 18
        // services the name cell gets three feeds from here.
        const std::string present = int(k) == last ? std::string() : TextOf(Value);
        Value = present + (f == 0 ? record.Service : Overflow(f, record)) + "\n";
      }
      if (f == 0) result.Name = true;
    }
  }
  // Four services from row 18 leave rows 22 to 33 to be emptied.
  if (TemplateRow >= Area.FirstRow + int(Records.size())) {
    Value = std::string();
    result.Name = false;
    result.Blank = true;
  }
  return result;
}

int LineFeeds(const Variant& Value) {
  const std::string text = TextOf(Value);
  return int(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace AmountCardBalanceCells
