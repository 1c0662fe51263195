// Data sets over a million rows: index switches and Locate.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "DBClient.h"

namespace {

// The row count is both the size of the shared data set and the factor that turns index switches
// into items per second in BM_IndexSwitch.
constexpr int kRows = 1'000'000;

// One shared data set: ID (unique), CLIENT (10 000 distinct names), AMOUNT.
TClientDataSet& Rows() {
  // The owner is declared before the data set so that it exists when the initialiser runs on the
  // first call. Later calls return the same object, so an index or filter left by one benchmark is
  // still there for the next, and each benchmark sets the index it needs before its loop.
  static TComponent owner(nullptr);
  static TClientDataSet* ds = [] {
    auto* d = new TClientDataSet(&owner);
    d->FieldDefs().Add("ID", ftInteger);
    d->FieldDefs().Add("CLIENT", ftString, 40);
    d->FieldDefs().Add("AMOUNT", ftFloat);
    d->CreateDataSet();
    TField* id = d->FieldByName("ID");
    TField* client = d->FieldByName("CLIENT");
    TField* amount = d->FieldByName("AMOUNT");
    // The fixed seed and the wrapping 32-bit arithmetic give the same rows in every run.
    uint32_t x = 12345;
    for (int i = 0; i < kRows; ++i) {
      x = x * 1103515245u + 12345u;
      d->Append();
      id->SetAsInteger(i);
      client->SetAsString("Client " + std::to_string(x % 10000));
      // The amount takes higher bits of x than the name does and lies between 0.00 and 999.99.
      amount->SetAsFloat((x >> 8) % 100000 / 100.0);
      d->Post();
    }
    return d;
  }();
  return *ds;
}

void BM_AppendRows(benchmark::State& state) {
  for (auto _ : state) {
    TComponent owner(nullptr);
    auto* d = new TClientDataSet(&owner);
    d->FieldDefs().Add("ID", ftInteger);
    d->FieldDefs().Add("NAME", ftString, 40);
    d->CreateDataSet();
    for (int i = 0; i < state.range(0); ++i) d->AppendRecord({i, "Name " + std::to_string(i % 1000)});
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendRows)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_IndexSwitch(benchmark::State& state) {
  TClientDataSet& d = Rows();
  const char* indexes[] = {"CLIENT;AMOUNT", "AMOUNT", "ID"};
  int k = 0;
  // Consecutive passes never ask for the same index, so no pass can find its order already
  // current.
  for (auto _ : state) d.SetIndexFieldNames(indexes[k++ % 3]);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_IndexSwitch)->Unit(benchmark::kMillisecond);

void BM_LocateOnIndex(benchmark::State& state) {
  TClientDataSet& d = Rows();
  d.SetIndexFieldNames("CLIENT;AMOUNT");
  int k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(d.Locate("CLIENT", "Client " + std::to_string(k++ % 10000), {}));
}
BENCHMARK(BM_LocateOnIndex);

void BM_LocateCaseInsensitivePartialScan(benchmark::State& state) {
  TClientDataSet& d = Rows();
  d.SetIndexFieldNames("ID");
  // Ignoring case, the key fits 111 of the 10,000 possible names: 99, 990 to 999 and 9900 to 9999.
  for (auto _ : state) benchmark::DoNotOptimize(d.Locate("CLIENT", "CLIENT 99", {loCaseInsensitive, loPartialKey}));
}
BENCHMARK(BM_LocateCaseInsensitivePartialScan)->Unit(benchmark::kMillisecond);

void BM_LocateScanMiss(benchmark::State& state) {
  TClientDataSet& d = Rows();
  d.SetIndexFieldNames("ID");
  // No amount is negative, so no row can end the search early.
  for (auto _ : state) benchmark::DoNotOptimize(d.Locate("AMOUNT", -1.0, {}));
}
BENCHMARK(BM_LocateScanMiss)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
  TClientDataSet& d = Rows();
  d.SetIndexFieldNames("");
  for (auto _ : state) {
    d.SetFilter("AMOUNT > 500 AND CLIENT <> 'Client 7'");
    d.SetFiltered(true);
    benchmark::DoNotOptimize(d.RecordCount());
    // Switching the filter off makes the next pass start from an unfiltered set, and leaves the
    // shared rows unfiltered for other users.
    d.SetFiltered(false);
  }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
