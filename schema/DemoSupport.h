// What the demo generator and its extension steps share: the seeded random
// source, the row inserter and a few formatting helpers.
//
// A step adds the demo data one group of reports needs, after the base
// centre (issuers, outlets, clients, cards, a year of transactions, payments)
// is in place. Steps run in the order of their names, each with a random
// source of its own, so that adding a step never changes the data of the base
// or of another step. A step reads what it builds on from the tables.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoGenerator.h"

// SplitMix64: the same seed gives the same numbers on every platform.
class TDemoRandom {
 public:
  explicit TDemoRandom(uint64_t seed) : FState(seed) {}
  uint64_t Next() {
    uint64_t z = (FState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  template <class T, size_t N>
  const T& Pick(const std::array<T, N>& items) { return items[static_cast<size_t>(Int(0, N - 1))]; }
  std::string Digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + Int(i == 0 ? 1 : 0, 9));
    return s;
  }

 private:
  uint64_t FState;
};


inline double Money(int64_t cents) { return static_cast<double>(cents) / 100.0; }
inline int64_t RoundCents(double v) { return std::llround(v * 100.0); }

inline std::string Fmt(const char* format, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

inline std::string DateText(TDateTime d) {
  int y, m, day;
  DecodeDate(d, y, m, day);
  return Fmt("%02d.%02d.%04d", day, m, y);
}

// One prepared INSERT, or a bulk load where the engine has one (COPY on
// PostgreSQL: rows go in batches, before the connection's next statement and
// at the commit); a row gives its values in column order.
class TInserter {
 public:
  TInserter(IDBConnection& connection, const std::string& table, std::vector<std::string> columns)
      : FColumns(std::move(columns)) {
    FBulk = connection.BeginBulkLoad(table, FColumns);
    if (FBulk) return;
    std::string names, binds;
    for (const std::string& c : FColumns) {
      names += (names.empty() ? "" : ", ") + c;
      binds += (binds.empty() ? ":" : ", :") + c;
    }
    FStatement = connection.Prepare("INSERT INTO " + table + " (" + names + ") VALUES (" + binds + ")");
  }
  void Row(std::initializer_list<Variant> values) {
    if (FBulk) {
      FBulk->Row(std::vector<Variant>(values));
      return;
    }
    size_t i = 0;
    for (const Variant& v : values) FStatement->Bind(FColumns[i++], v);
    FStatement->Execute();
  }

 private:
  std::vector<std::string> FColumns;
  std::unique_ptr<IDBStatement> FStatement;
  std::unique_ptr<IDBBulkLoad> FBulk;
};


struct TDemoContext {
  IDBConnection& C;
  const TDemoOptions& Options;
  TDemoRandom R;
};

using TDemoStep = void (*)(TDemoContext& context);

// Registers a step under a unique name; ZK_DEMO_STEP does it at load time.
struct TDemoStepRegistrar {
  TDemoStepRegistrar(const char* name, TDemoStep step);
};

#define ZK_DEMO_STEP_CAT2(a, b) a##b
#define ZK_DEMO_STEP_CAT(a, b) ZK_DEMO_STEP_CAT2(a, b)
// ZK_DEMO_STEP("20_client_reports", ClientReportsDemo);
#define ZK_DEMO_STEP(name, function) \
  static const TDemoStepRegistrar ZK_DEMO_STEP_CAT(DemoStep_, __LINE__)(name, function)
