// Demo generation speed: a whole database file per iteration.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "DemoGenerator.h"
#include "SysUtils.h"

// Times WriteDemoDatabase at three sizes and turns the transaction counts it returns into a rate;
// the file is deleted after the timed loop.
static void BM_WriteDemoDatabase(benchmark::State& state) {
  const std::string path = GetTempDir() + "zk_bench_demo_" + std::to_string(::getpid()) + ".db";
  TDemoOptions options;
  options.Size = static_cast<int>(state.range(0));
  int64_t transactions = 0;
  for (auto _ : state) transactions += WriteDemoDatabase(path, options).Transactions;
  DeleteFile(path);
  state.counters["transactions/s"] = benchmark::Counter(static_cast<double>(transactions), benchmark::Counter::kIsRate);
}
// Iterations(1) stops the library repeating the write until timings settle, so each figure is one
// sample.
BENCHMARK(BM_WriteDemoDatabase)->Arg(100)->Arg(1000)->Arg(12000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
