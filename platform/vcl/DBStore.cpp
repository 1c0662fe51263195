/*
 * Keeps records column by column and compares their values. Set converts a non-null value to its
 * column's kind, and text goes through the column's string pool, so a row holds just a number for
 * it; Get checks the null bit first and returns text as a view into the pool. StringRanks sorts
 * the pooled texts with the comparison CompareCells uses for two strings. Of the methods here only
 * Clear calls Touch; the others leave the version as it was.
 */
#include "DBStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "SysUtils.h"

namespace zkdb {

namespace {

// Decodes the code point at s[i] and advances i; a broken byte stands for itself.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // A stray continuation byte gives -1, and a sequence cut off by the end of the text fails the
  // size test. Both consume one byte, so s[i + k] below stays inside the text.
  if (extra <= 0 || i + extra >= s.size()) {
    ++i;
    return c;
  }
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return c;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += extra + 1;
  return cp;
}

char32_t Fold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return UnicodeLower(c);
}

int Sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }
int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Compares a and b code point by code point (UTF-8 byte order is code point
// order, so the case-sensitive way compares bytes); with `prefix`, running
// out of b first counts as equal.
int CompareCodePoints(std::string_view a, std::string_view b, bool caseInsensitive, bool prefix) {
  if (!caseInsensitive) {
    if (prefix && a.size() > b.size()) a = a.substr(0, b.size());
    return Sign(a.compare(b));
  }
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = Fold(NextCodePoint(a, i));
    char32_t y = Fold(NextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (j == b.size()) return (prefix || i == a.size()) ? 0 : 1;
  return -1;
}

bool ParseNumber(std::string_view s, double& v) {
  static const TFormatSettings invariant = TFormatSettings::Invariant();
  std::string t = Trim(s);
  return !t.empty() && (TryStrToFloat(t, v) || TryStrToFloat(t, v, invariant));
}

}  // namespace

int CompareStrings(std::string_view a, std::string_view b, bool caseInsensitive) {
  return CompareCodePoints(a, b, caseInsensitive, false);
}

int ComparePrefix(std::string_view value, std::string_view key, bool caseInsensitive) {
  return CompareCodePoints(value, key, caseInsensitive, true);
}

int CompareCells(const TCell& a, const TCell& b, bool caseInsensitive, bool partial) {
  if (a.Null || b.Null) return a.Null == b.Null ? 0 : (a.Null ? -1 : 1);
  if (a.Kind == TStorageKind::Str && b.Kind == TStorageKind::Str)
    return CompareCodePoints(a.S, b.S, caseInsensitive, partial);
  // Integers are compared directly, since going through double would make large neighbours such as
  // 2^53 and 2^53 + 1 equal.
  if (a.Kind == TStorageKind::Int && b.Kind == TStorageKind::Int) return a.I < b.I ? -1 : a.I > b.I ? 1 : 0;
  if (a.Kind != TStorageKind::Str && b.Kind != TStorageKind::Str) return Sign(a.AsDouble() - b.AsDouble());
  // A string against a number.
  const TCell& str = a.Kind == TStorageKind::Str ? a : b;
  const TCell& num = a.Kind == TStorageKind::Str ? b : a;
  double d;
  int c = ParseNumber(str.S, d) ? Sign(d - num.AsDouble())
                                : CompareCodePoints(str.S, FloatToStr(num.AsDouble()), caseInsensitive, false);
  // c was computed with the string on the left, so it is negated when the string is b: for a = 9
  // and b = "10", c is 1 and the result is -1.
  return &str == &a ? c : -c;
}

// ---------------------------------------------------------------------------

uint64_t TStringPool::Hash(std::string_view s) {
  // 64-bit FNV-1a over 8-byte words, then mixed: cheap for the short texts of columns.
  uint64_t h = 0xcbf29ce484222325ULL ^ s.size();
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0x100000001b3ULL;
    h ^= h >> 29;
  }
  if (i < s.size()) {
    uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * 0x100000001b3ULL;
  }
  // Intern takes the slot from the low bits and the tag from the high half, so both halves have to
  // depend on the whole text.
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ULL;
  h ^= h >> 32;
  return h;
}

std::string_view TStringPool::Store(std::string_view s) {
  if (s.empty()) return {};
  // Blocks grow from small (most columns hold few texts) to 64 KiB; a long
  // text gets a block of its own, placed before the one being filled.
  constexpr size_t MaxBlock = 64 * 1024;
  if (s.size() > MaxBlock / 4) {
    std::unique_ptr<char[]> own(new char[s.size()]);
    std::memcpy(own.get(), s.data(), s.size());
    const char* at = own.get();
    // The block being filled has to stay last, because the code below writes into FBlocks.back()
    // using FBlockSize and FBlockFree. Moving the pointers within the vector leaves the texts
    // where they are.
    FBlocks.insert(FBlocks.end() - (FBlocks.empty() ? 0 : 1), std::move(own));
    return {at, s.size()};
  }
  if (FBlockFree < s.size()) {
    FBlockSize = std::max(std::min(FBlockSize * 2, MaxBlock), std::max<size_t>(256, s.size()));
    FBlocks.emplace_back(new char[FBlockSize]);
    FBlockFree = FBlockSize;
  }
  char* to = FBlocks.back().get() + (FBlockSize - FBlockFree);
  std::memcpy(to, s.data(), s.size());
  FBlockFree -= s.size();
  return {to, s.size()};
}

void TStringPool::Grow() {
  std::vector<uint64_t> slots(FSlots.empty() ? 64 : FSlots.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (uint64_t e : FSlots) {
    if (e == 0) continue;
    // A slot keeps just the high half of the hash, so the low bits that choose the place are
    // computed again from the text. The texts are distinct, so none need comparing.
    size_t at = static_cast<size_t>(Hash(FItems[static_cast<uint32_t>(e) - 1])) & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = e;
  }
  FSlots.swap(slots);
}

uint32_t TStringPool::Intern(std::string_view s) {
  if (FLast != UINT32_MAX && FItems[FLast] == s) return FLast;
  // This has to come before the mask is taken, as Grow replaces the slots. With 64 slots, a call
  // that finds 48 texts already pooled doubles them; the slots left empty are what ends the
  // probing below.
  if ((FItems.size() + 1) * 4 > FSlots.size() * 3) Grow();  // at most three quarters full
  const uint64_t h = Hash(s);
  const uint64_t tag = h & 0xFFFFFFFF00000000ULL;
  const size_t mask = FSlots.size() - 1;
  size_t at = static_cast<size_t>(h) & mask;
  for (;; at = (at + 1) & mask) {
    const uint64_t e = FSlots[at];
    if (e == 0) break;
    if ((e & 0xFFFFFFFF00000000ULL) == tag && FItems[static_cast<uint32_t>(e) - 1] == s)
      return FLast = static_cast<uint32_t>(e) - 1;
  }
  const uint32_t id = static_cast<uint32_t>(FItems.size());
  FItems.push_back(Store(s));
  // The number is stored plus one so that text 0 with a zero tag doesn't look like an empty slot.
  FSlots[at] = tag | (uint64_t{id} + 1);
  return FLast = id;
}

void TStringPool::Clear() {
  FItems.clear();
  FBlocks.clear();
  FBlockSize = FBlockFree = 0;
  FSlots.clear();
  FLast = UINT32_MAX;
}

// ---------------------------------------------------------------------------

TRecordStore::TRecordStore(std::vector<TStorageKind> kinds) {
  FColumns.resize(kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) FColumns[i].Kind = kinds[i];
}

uint32_t TRecordStore::AddRow(double rank) {
  uint32_t row = FRowCount++;
  for (Column& c : FColumns) {
    switch (c.Kind) {
      case TStorageKind::Int: c.Ints.push_back(0); break;
      case TStorageKind::Float: c.Floats.push_back(0); break;
      case TStorageKind::Str: c.Strs.push_back(0); break;
    }
    // Each word holds the null bits of 64 rows, so rows 0, 64, 128 and so on start a new one; it
    // must exist before SetNullBit writes to it.
    if ((row & 63) == 0) c.Nulls.push_back(0);
    SetNullBit(c, row, true);
  }
  FRanks.push_back(rank);
  FDeleted.push_back(0);
  FMaxRank = std::max(FMaxRank, rank);
  return row;
}

void TRecordStore::DropLastRow() {
  // Needs at least one row. FMaxRank and the pools are not wound back, so texts interned for the
  // row stay pooled.
  uint32_t row = --FRowCount;
  for (Column& c : FColumns) {
    switch (c.Kind) {
      case TStorageKind::Int: c.Ints.pop_back(); break;
      case TStorageKind::Float: c.Floats.pop_back(); break;
      case TStorageKind::Str: c.Strs.pop_back(); break;
    }
    if ((row & 63) == 0) c.Nulls.pop_back();
  }
  FRanks.pop_back();
  FDeleted.pop_back();
}

void TRecordStore::Renumber(const std::vector<uint32_t>& order) {
  double r = 0;
  // Order {5, 2, 9} gives row 5 rank 1, row 2 rank 2 and row 9 rank 3. Rows left out keep their
  // old ranks.
  for (uint32_t row : order) FRanks[row] = ++r;
  FMaxRank = r;
}

TCell TRecordStore::Get(int col, uint32_t row) const {
  const Column& c = FColumns[col];
  if (IsNull(col, row)) return TCell{true, c.Kind, 0, 0, {}};
  switch (c.Kind) {
    case TStorageKind::Int: return TCell::OfInt(c.Ints[row]);
    case TStorageKind::Float: return TCell::OfFloat(c.Floats[row]);
    case TStorageKind::Str: return TCell::OfStr(c.Pool.Get(c.Strs[row]));
  }
  return {};
}

void TRecordStore::Set(int col, uint32_t row, const TCell& v) {
  Column& c = FColumns[col];
  SetNullBit(c, row, v.Null);
  // A null leaves the old value in its vector, hidden by the null bit; code that reads through
  // IntAt, FloatAt or StrIdAt has to check IsNull itself.
  if (v.Null) return;
  switch (c.Kind) {
    case TStorageKind::Int:
      if (v.Kind == TStorageKind::Int) {
        c.Ints[row] = v.I;
      } else if (v.Kind == TStorageKind::Float) {
        c.Ints[row] = std::llround(v.F);
      } else {
        double d;
        if (!ParseNumber(v.S, d)) throw EConvertError("'" + std::string(v.S) + "' is not a valid integer value");
        c.Ints[row] = std::llround(d);
      }
      break;
    case TStorageKind::Float:
      if (v.Kind == TStorageKind::Str) {
        double d;
        if (!ParseNumber(v.S, d)) throw EConvertError("'" + std::string(v.S) + "' is not a valid floating point value");
        c.Floats[row] = d;
      } else {
        c.Floats[row] = v.AsDouble();
      }
      break;
    case TStorageKind::Str:
      if (v.Kind == TStorageKind::Str) c.Strs[row] = c.Pool.Intern(v.S);
      else if (v.Kind == TStorageKind::Int) c.Strs[row] = c.Pool.Intern(IntToStr(v.I));
      else c.Strs[row] = c.Pool.Intern(FloatToStr(v.F));
      break;
  }
}

// The result is indexed by text number, as StrIdAt returns it, and covers the texts pooled at this
// moment, including those no row uses any longer. With "b", "A", "a" numbered 0, 1, 2 and case
// ignored, the ranks are 1, 0, 0.
std::vector<uint32_t> TRecordStore::StringRanks(int col, bool caseInsensitive) const {
  const TStringPool& pool = FColumns[col].Pool;
  std::vector<uint32_t> ids(pool.Count());
  std::iota(ids.begin(), ids.end(), 0);
  std::sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) {
    return CompareStrings(pool.Get(a), pool.Get(b), caseInsensitive) < 0;
  });
  std::vector<uint32_t> ranks(pool.Count());
  uint32_t rank = 0;
  for (size_t k = 0; k < ids.size(); ++k) {
    if (k > 0 && CompareStrings(pool.Get(ids[k - 1]), pool.Get(ids[k]), caseInsensitive) != 0) ++rank;
    ranks[ids[k]] = rank;
  }
  return ranks;
}

std::shared_ptr<TRecordStore> TRecordStore::Copy(const std::vector<uint32_t>& rows) const {
  std::vector<TStorageKind> kinds;
  for (const Column& c : FColumns) kinds.push_back(c.Kind);
  auto copy = std::make_shared<TRecordStore>(kinds);
  double rank = 0;
  for (uint32_t row : rows) {
    uint32_t to = copy->AddRow(++rank);
    // Set interns text in the copy's own pool, so the copy doesn't depend on this store's
    // lifetime. The deleted mark isn't carried over.
    for (int col = 0; col < ColumnCount(); ++col) copy->Set(col, to, Get(col, row));
  }
  return copy;
}

// Columns and their kinds stay, and the version goes on counting up instead of restarting, so a
// cursor holding the old version sees a difference.
void TRecordStore::Clear() {
  for (Column& c : FColumns) {
    c.Ints.clear();
    c.Floats.clear();
    c.Strs.clear();
    c.Nulls.clear();
    c.Pool.Clear();
  }
  FRanks.clear();
  FDeleted.clear();
  FRowCount = 0;
  FMaxRank = 0;
  Touch();
}

}  // namespace zkdb
