// Compares two saved workbooks cell by cell: the same sheets, the same
// texts, the same numbers, the same formulas, styles, merged areas
// and column widths. Cells that a predicate names (print times ...) are left
// out. For the tests that show that a report gives the same workbook from
// either database; any plug-in's test can use it for its reports. A number
// cell whose fraction carries binary noise is a difference too.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <cctype>
#include <string>
#include <vector>

#include "Workbook.h"

using TIgnoreCell = std::function<bool(const std::string& sheet, int row, int col, const TXLValue& value)>;

inline std::string XLValueText(const TXLValue& v) {
  if (v.IsEmpty()) return "(empty)";
  if (v.IsNumber()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v.Number());
    return buf;
  }
  if (v.IsString()) return "\"" + v.String() + "\"";
  if (v.IsBoolean()) return v.Boolean() ? "TRUE" : "FALSE";
  return "#" + v.ErrorCode();
}

// A text holding a date with a time of day ("17.12.2026 14:13"): the moment
// a report was made.
inline bool IsPrintTimeCell(const std::string&, int, int, const TXLValue& v) {
  if (!v.IsString()) return false;
  const std::string& s = v.String();
  auto digits = [&](size_t at, size_t count) {
    for (size_t k = 0; k < count; ++k)
      if (at + k >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at + k]))) return false;
    return true;
  };
  for (size_t i = 0; i + 16 <= s.size(); ++i)
    if (digits(i, 2) && s[i + 2] == '.' && digits(i + 3, 2) && s[i + 5] == '.' && digits(i + 6, 4) && s[i + 10] == ' ' &&
        digits(i + 11, 1) && (s[i + 12] == ':' ? digits(i + 13, 2) : digits(i + 12, 1) && s[i + 13] == ':' && digits(i + 14, 2)))
      return true;
  return false;
}

// The number cells of a workbook whose stored fraction has more than 15
// significant digits: binary noise (43356.240000000005); one line each
// ("Sheet!R5C3 stores ..."). Whole numbers (long identifiers) are the
// catalogue reader's (xlsx_cells.py) to name.
inline std::vector<std::string> NoisyNumberCells(const TWorkbook& book, size_t limit = 50) {
  std::vector<std::string> out;
  for (int s = 0; s < book.SheetCount() && out.size() < limit; ++s) {
    const TWorksheet& sheet = book.Sheet(s);
    for (int r = 1; r <= sheet.LastRow() && out.size() < limit; ++r)
      for (int c = 1; c <= sheet.LastCol() && out.size() < limit; ++c) {
        const TXLValue v = sheet.Value(r, c);
        if (!v.IsNumber() || v.Number() == std::trunc(v.Number())) continue;
        char buf[40];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v.Number()));
        std::string digits(buf, end);
        digits = digits.substr(0, digits.find('e'));
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.size() > 15)
          out.push_back(sheet.Name() + "!R" + std::to_string(r) + "C" + std::to_string(c) + " stores " +
                        std::string(buf, end));
      }
  }
  return out;
}

// The differences, one line each ("Sheet!R5C3: 12.5 / 12.51"); empty when
// the workbooks agree. At most `limit` lines.
inline std::vector<std::string> CompareWorkbooks(const std::string& leftFile, const std::string& rightFile,
                                                 const TIgnoreCell& ignore = IsPrintTimeCell, size_t limit = 50) {
  std::vector<std::string> out;
  auto note = [&](const std::string& line) {
    if (out.size() < limit) out.push_back(line);
  };
  TWorkbook left, right;
  left.LoadFromFile(leftFile);
  right.LoadFromFile(rightFile);
  for (const TWorkbook* book : {&left, &right})
    for (const std::string& line : NoisyNumberCells(*book)) note(line);
  if (left.SheetCount() != right.SheetCount())
    note("sheets: " + std::to_string(left.SheetCount()) + " / " + std::to_string(right.SheetCount()));
  for (int s = 0; s < std::min(left.SheetCount(), right.SheetCount()); ++s) {
    const TWorksheet& a = left.Sheet(s);
    const TWorksheet& b = right.Sheet(s);
    const std::string where = a.Name() + "!";
    if (a.Name() != b.Name()) note("sheet " + std::to_string(s) + " name: " + a.Name() + " / " + b.Name());
    if (a.LastRow() != b.LastRow() || a.LastCol() != b.LastCol())
      note(where + " size: " + std::to_string(a.LastRow()) + "x" + std::to_string(a.LastCol()) + " / " +
           std::to_string(b.LastRow()) + "x" + std::to_string(b.LastCol()));
    const int rows = std::max(a.LastRow(), b.LastRow());
    const int cols = std::max(a.LastCol(), b.LastCol());
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) {
        const std::string cell = where + "R" + std::to_string(r) + "C" + std::to_string(c);
        const TXLValue va = a.Value(r, c);
        const TXLValue vb = b.Value(r, c);
        if (ignore && (ignore(a.Name(), r, c, va) || ignore(b.Name(), r, c, vb))) continue;
        // Numbers agree to their twelfth significant digit: a kopeck apart in a
        // billion is a difference, a time a microsecond apart is not.
        const bool same = va.IsNumber() && vb.IsNumber()
                              ? std::fabs(va.Number() - vb.Number()) <=
                                    1e-12 * std::max(std::fabs(va.Number()), std::fabs(vb.Number()))
                              : va == vb;
        if (!same) note(cell + ": " + XLValueText(va) + " / " + XLValueText(vb));
        if (a.Formula(r, c) != b.Formula(r, c)) note(cell + " formula: " + a.Formula(r, c) + " / " + b.Formula(r, c));
        if (a.StyleAt(r, c) != b.StyleAt(r, c))
          note(cell + " style: " + std::to_string(a.StyleAt(r, c)) + " / " + std::to_string(b.StyleAt(r, c)));
      }
    if (a.Merges().size() != b.Merges().size())
      note(where + " merged areas: " + std::to_string(a.Merges().size()) + " / " + std::to_string(b.Merges().size()));
    else
      for (size_t m = 0; m < a.Merges().size(); ++m)
        if (const TXLArea &x = a.Merges()[m], &y = b.Merges()[m];
            x.Row1 != y.Row1 || x.Col1 != y.Col1 || x.Row2 != y.Row2 || x.Col2 != y.Col2)
          note(where + " merged area " + std::to_string(m) + " differs");
    for (int r = 1; r <= rows; ++r) {
      const TXLRow* x = a.FindRow(r);
      const TXLRow* y = b.FindRow(r);
      if ((x ? x->Height : 0) != (y ? y->Height : 0) || (x && y && x->Hidden != y->Hidden))
        note(where + "R" + std::to_string(r) + " height differs");
    }
    if (a.Columns() != b.Columns()) note(where + " column widths or styles differ");
  }
  return out;
}
