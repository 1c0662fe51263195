/*
 * Decides for one template cell which of a client's rows belong in it, writes the value, and
 * reports whether the cell holds a name or lies below the used blocks.
 */
#include "uFooterCellBlocks.h"

#include <algorithm>

TFooterBlockCell FillFooterBlockCell(const std::vector<TFooterBlockRow>& Rows, const TFooterBlockArea& Area,
                                     int TemplateRow, int Col, Variant& Value) {
  TFooterBlockCell result;
  const int last = TFooterBlockArea::Blocks - 1;
  for (size_t k = 0; k < Rows.size(); ++k) {
    const TFooterBlockRow& row = Rows[k];
    // Rows 0 to 14 overwrite the cell; from row 15 on the last block accumulates.
    const bool adding = int(k) >= last;
    const TCellParam* cells = Area.Cells[std::min(int(k), last)];
    if (cells[0].Matches(Col, TemplateRow)) {
      Value = adding ? (Value.IsEmptyOrNull() ? std::string() : Value.AsString()) + row.Name + " | " : row.Name;
      result.Name = true;
    }
    for (int j = 1; j <= Area.Values; ++j)
      if (cells[j].Matches(Col, TemplateRow)) {
        const double present = Value.IsEmptyOrNull() || Value.IsStr() ? 0.0 : Value.AsDouble();
        Value = adding ? present + row.P[size_t(j)] : row.P[size_t(j)];
      }
  }
  // With FirstRow 20, Step 2 and three rows, blanking starts at template row 26.
  result.Blank = TemplateRow >= Area.FirstRow + Area.Step * int(Rows.size()) && TemplateRow <= Area.LastRow;
  return result;
}
