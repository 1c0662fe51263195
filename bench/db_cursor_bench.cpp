// Rows per second fetched from a routine's cursor, every column read.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "DBRoutines.h"
#include "DemoGenerator.h"
#include "SysUtils.h"

namespace {

// Installs a one-function package into a generated SQLite database, then times calling that
// function and reading its cursor to the end. Building the database happens before the timed loop,
// so only call and fetch are measured.
const char* const BenchPackage = R"(
PACKAGE BENCH_PACK;
FUNCTION CLIENT_TRN(P_BEGIN IN DATE, P_END IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT * FROM V_CLIENTTRN WHERE DATEOF >= :P_BEGIN AND DATEOF < :P_END;
END;
)";

struct TBenchDatabase {
  std::string Path = GetTempDir() + "zk_bench_cursor_" + std::to_string(::getpid()) + ".db";
  TBenchDatabase() {
    TDemoOptions options;
    options.Size = 2000;
    WriteDemoDatabase(Path, options);
    InstallPackageSource(*DBConnect("sqlite:" + Path), BenchPackage);
  }
  ~TBenchDatabase() { DeleteFile(Path); }
};

}  // namespace

static void BM_FetchRoutineCursor(benchmark::State& state) {
  // Static because the library may enter this function several times while settling the iteration
  // count; the file is built once and deleted at exit.
  static TBenchDatabase db;
  auto c = DBConnect("sqlite:" + db.Path);
  int64_t rows = 0;
  for (auto _ : state) {
    // The query tests DATEOF < :P_END, so the end is moved up by 1 to keep rows dated
    // DemoPeriodEnd itself.
    auto cursor = c->CallRoutine("BENCH_PACK.CLIENT_TRN", {{"P_BEGIN", DemoPeriodBegin()},
                                                           {"P_END", TDateTime(DemoPeriodEnd().Value + 1)}})
                      .TakeCursor();
    while (cursor->Next()) {
      for (int i = 0; i < cursor->ColumnCount(); ++i) benchmark::DoNotOptimize(cursor->Value(i));
      ++rows;
    }
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetchRoutineCursor)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
