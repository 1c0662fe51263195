// The record store under every data set: one typed column per data field,
// null bitmaps, pooled strings. Rows are numbered in the order they were
// added and never move; a deleted row only loses its place in the orders
// the data sets keep over the store.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Variant.h"

namespace zkdb {

// How a column keeps its values: integers (and Booleans), floats (and
// dates), or strings (text, memo, blob bytes).
enum class TStorageKind : uint8_t { Int, Float, Str };

// One value read from a column, without copying strings. A string view
// stays valid until the store is cleared or freed.
struct TCell {
  bool Null = true;
  TStorageKind Kind = TStorageKind::Int;
  int64_t I = 0;
  double F = 0;
  std::string_view S;

  static TCell OfInt(int64_t v) { return {false, TStorageKind::Int, v, 0, {}}; }
  static TCell OfFloat(double v) { return {false, TStorageKind::Float, 0, v, {}}; }
  static TCell OfStr(std::string_view v) { return {false, TStorageKind::Str, 0, 0, v}; }
  double AsDouble() const { return Kind == TStorageKind::Int ? static_cast<double>(I) : F; }
};

// A value that owns its text: edit buffers, calculated values, keys.
struct TOwnedCell {
  bool Null = true;
  TStorageKind Kind = TStorageKind::Int;
  int64_t I = 0;
  double F = 0;
  std::string S;

  TOwnedCell() = default;
  explicit TOwnedCell(const TCell& c) : Null(c.Null), Kind(c.Kind), I(c.I), F(c.F), S(c.S) {}
  TCell View() const { return {Null, Kind, I, F, S}; }
  // Takes c's value, keeping the text's buffer.
  void Assign(const TCell& c) {
    Null = c.Null;
    Kind = c.Kind;
    I = c.I;
    F = c.F;
    S.assign(c.S);
  }
};

// Three-way comparisons of cells. Numbers compare by value whatever their
// kind; a string against a number compares as numbers when the string reads
// as one, else by text. Nulls sort first. Case-insensitive comparison folds
// every letter (not just ASCII); a partial comparison treats the value as
// equal when it starts with the key.
int CompareStrings(std::string_view a, std::string_view b, bool caseInsensitive);
int ComparePrefix(std::string_view value, std::string_view key, bool caseInsensitive);
int CompareCells(const TCell& a, const TCell& b, bool caseInsensitive = false, bool partial = false);

// The distinct texts of a column, each kept once and numbered in the order
// first seen. Texts live in large blocks that never move, so the views stay
// valid until Clear; the index is an open-addressing table of (hash, number)
// pairs, probed linearly, that compares texts only on a matching hash.
class TStringPool {
 public:
  uint32_t Intern(std::string_view s);
  std::string_view Get(uint32_t id) const { return FItems[id]; }
  uint32_t Count() const { return static_cast<uint32_t>(FItems.size()); }
  void Clear();

 private:
  static uint64_t Hash(std::string_view s);
  void Grow();
  std::string_view Store(std::string_view s);

  std::vector<std::string_view> FItems;
  std::vector<std::unique_ptr<char[]>> FBlocks;
  size_t FBlockSize = 0;  // of the last block, the one being filled
  size_t FBlockFree = 0;  // bytes left at its end
  // Slot: the text's number + 1 in the low half (0 when empty), the high
  // half of its hash in the upper.
  std::vector<uint64_t> FSlots;
  uint32_t FLast = UINT32_MAX;  // the text interned last: runs of one value skip the table
};

class TRecordStore {
 public:
  explicit TRecordStore(std::vector<TStorageKind> kinds);
  TRecordStore(const TRecordStore&) = delete;
  TRecordStore& operator=(const TRecordStore&) = delete;

  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  TStorageKind Kind(int col) const { return FColumns[col].Kind; }
  uint32_t RowCount() const { return FRowCount; }  // rows ever added, deleted ones included

  // A new row of nulls placed at `rank` in the natural order.
  uint32_t AddRow(double rank);
  void DropLastRow();  // takes back the row AddRow made last
  double Rank(uint32_t row) const { return FRanks[row]; }
  double MaxRank() const { return FMaxRank; }
  bool Deleted(uint32_t row) const { return FDeleted[row] != 0; }
  void MarkDeleted(uint32_t row) { FDeleted[row] = 1; }
  // Gives every live row of `order` ranks 1, 2, 3... in that order.
  void Renumber(const std::vector<uint32_t>& order);

  bool IsNull(int col, uint32_t row) const {
    return (FColumns[col].Nulls[row >> 6] >> (row & 63)) & 1;
  }
  TCell Get(int col, uint32_t row) const;
  void Set(int col, uint32_t row, const TCell& value);  // converts to the column's kind
  void SetNull(int col, uint32_t row) { SetNullBit(FColumns[col], row, true); }

  // Rank of every pooled string of a column in text order (equal texts, as
  // the comparison sees them, share a rank): sorting by rank is sorting by
  // text, at the price of an integer comparison.
  std::vector<uint32_t> StringRanks(int col, bool caseInsensitive) const;
  int64_t IntAt(int col, uint32_t row) const { return FColumns[col].Ints[row]; }
  double FloatAt(int col, uint32_t row) const { return FColumns[col].Floats[row]; }
  uint32_t StrIdAt(int col, uint32_t row) const { return FColumns[col].Strs[row]; }

  // A new store holding copies of `rows`, in that order, ranked 1, 2, 3...
  std::shared_ptr<TRecordStore> Copy(const std::vector<uint32_t>& rows) const;
  void Clear();

  // Raised on every change of rows, so that cursors sharing the store know
  // when their orders are stale.
  uint64_t Version() const { return FVersion; }
  void Touch() { ++FVersion; }

 private:
  struct Column {
    TStorageKind Kind;
    std::vector<int64_t> Ints;
    std::vector<double> Floats;
    std::vector<uint32_t> Strs;
    std::vector<uint64_t> Nulls;
    TStringPool Pool;
  };
  static void SetNullBit(Column& c, uint32_t row, bool null) {
    uint64_t bit = uint64_t{1} << (row & 63);
    if (null) c.Nulls[row >> 6] |= bit; else c.Nulls[row >> 6] &= ~bit;
  }

  std::vector<Column> FColumns;
  std::vector<double> FRanks;
  std::vector<uint8_t> FDeleted;
  uint32_t FRowCount = 0;
  double FMaxRank = 0;
  uint64_t FVersion = 0;
};

}  // namespace zkdb
