// SQLite and PostgreSQL side by side at the same size: the demo load, rows
// per second from a routine's cursor, one query opened per client, and the
// main job (the console's three GeneralDesk turnover reports over every
// client of a quarter).
//
// The server is the one of ZK_TEST_PG, e.g.
//   scripts/pg-cluster run build/test/bin/db_postgres_bench
// without it the PostgreSQL cases are reported as skipped.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DBRoutines.h"
#include "DemoGenerator.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

const char* const BenchPackage = R"(
PACKAGE BENCH_PACK;
FUNCTION CLIENT_TRN(P_BEGIN IN DATE, P_END IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT * FROM V_CLIENTTRN WHERE DATEOF >= :P_BEGIN AND DATEOF < :P_END;
END;
)";

std::string Server() {
  const char* uri = std::getenv("ZK_TEST_PG");
  return uri ? uri : "";
}

std::string WithSchema(const std::string& uri, const std::string& schema) {
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + "schema=" + schema;
}

// The database of a case: a file for SQLite, a schema on the server.
std::string Target(bool postgres, const std::string& name) {
  return postgres ? Server() : GetTempDir() + name + "_" + std::to_string(::getpid()) + ".db";
}

bool Skip(benchmark::State& state, bool postgres) {
  if (postgres && Server().empty()) {
    state.SkipWithError("no PostgreSQL server: set ZK_TEST_PG (scripts/pg-cluster run ...)");
    return true;
  }
  return false;
}

void Drop(bool postgres, const std::string& target, const std::string& schema) {
  if (postgres)
    DBConnect(target)->ExecSQL("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
  else
    DeleteFile(target);
}

// A demo centre of that size written for a case; the connection string of it.
std::string WriteDemo(bool postgres, const std::string& name, int size, const std::string& schema,
                      std::string& target) {
  TDemoOptions options;
  options.Size = size;
  options.Schema = schema;
  target = Target(postgres, name);
  WriteDemoDatabase(target, options);
  return postgres ? WithSchema(target, schema) : "sqlite:" + target;
}

std::string BinDir() { return fs::canonical("/proc/self/exe").parent_path().string() + "/"; }

}  // namespace

// arg 0: 0 SQLite, 1 PostgreSQL; arg 1: clients.
static void BM_DemoLoad(benchmark::State& state) {
  const bool postgres = state.range(0) == 1;
  if (Skip(state, postgres)) return;
  TDemoOptions options;
  options.Size = static_cast<int>(state.range(1));
  options.Schema = "BENCH_DEMO";
  const std::string target = Target(postgres, "zk_bench_load");
  int64_t transactions = 0;
  for (auto _ : state) transactions += WriteDemoDatabase(target, options).Transactions;
  Drop(postgres, target, options.Schema);
  state.counters["transactions/s"] = benchmark::Counter(static_cast<double>(transactions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoLoad)->ArgNames({"pg", "size"})->Args({0, 1000})->Args({1, 1000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_RoutineCursor(benchmark::State& state) {
  const bool postgres = state.range(0) == 1;
  if (Skip(state, postgres)) return;
  std::string target;
  const std::string connect = WriteDemo(postgres, "zk_bench_cursor", 2000, "BENCH_CURSOR", target);
  InstallPackageSource(*DBConnect(connect), BenchPackage);
  auto c = DBConnect(connect);
  int64_t rows = 0;
  for (auto _ : state) {
    auto cursor = c->CallRoutine("BENCH_PACK.CLIENT_TRN", {{"P_BEGIN", DemoPeriodBegin()},
                                                           {"P_END", TDateTime(DemoPeriodEnd().Value + 1)}})
                      .TakeCursor();
    while (cursor->Next()) {
      for (int i = 0; i < cursor->ColumnCount(); ++i) benchmark::DoNotOptimize(cursor->Value(i));
      ++rows;
    }
  }
  c.reset();
  Drop(postgres, target, "BENCH_CURSOR");
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoutineCursor)->ArgNames({"pg"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A report's query per master record: the same text opened for every
// client, the key held as a double as the data sets hold it.
static void BM_QueryPerClient(benchmark::State& state) {
  const bool postgres = state.range(0) == 1;
  if (Skip(state, postgres)) return;
  const int size = 1000;
  std::string target;
  auto c = DBConnect(WriteDemo(postgres, "zk_bench_per_client", size, "BENCH_PER_CLIENT", target));
  const Variant begin(DemoPeriodBegin()), end(TDateTime(DemoPeriodEnd().Value + 1));
  int64_t clients = 0;
  for (auto _ : state) {
    for (int id = 1; id <= size; ++id, ++clients) {
      auto rows = c->OpenQuery("SELECT v.DATEOF, v.AMOUNT, v.AFTER_SUMPRICE, v.POS_NAME FROM V_SERVICING_TRN v "
                               "WHERE v.ID_CLIENT = :ID AND v.DATEOF >= :B AND v.DATEOF < :E ORDER BY v.DATEOF",
                               {{"ID", static_cast<double>(id)}, {"B", begin}, {"E", end}});
      while (rows->Next()) benchmark::DoNotOptimize(rows->Value(1));
    }
  }
  c.reset();
  Drop(postgres, target, "BENCH_PER_CLIENT");
  state.counters["clients/s"] = benchmark::Counter(static_cast<double>(clients), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueryPerClient)->ArgNames({"pg"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main job through the console, as an operator runs it.
static void BM_MainJob(benchmark::State& state) {
  const bool postgres = state.range(0) == 1;
  if (Skip(state, postgres)) return;
  TDemoOptions options;
  options.Size = static_cast<int>(state.range(1));
  options.Schema = "BENCH_JOB";
  const std::string target = Target(postgres, "zk_bench_job");
  WriteDemoDatabase(target, options);
  const fs::path home = fs::temp_directory_path() / ("zk_bench_job_" + std::to_string(::getpid()));
  fs::create_directories(home / "out");
  std::ofstream(home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << BinDir() << "ReportTemplates/\n";
  const std::string database = postgres ? WithSchema(target, options.Schema) : target;
  const std::string command = "ZK_HOME='" + home.string() + "' " + BinDir() + "zkconsole --db '" + database +
                              "' run GeneralDesk --report 2 --report 3 --report 6 --check all "
                              "--period '01.01.2024;31.03.2024' --mode save --folder '" +
                              (home / "out").string() + "' > '" + (home / "console.log").string() + "' 2>&1";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the console failed: see its log");
      break;
    }
  }
  fs::remove_all(home);
  Drop(postgres, target, options.Schema);
}
BENCHMARK(BM_MainJob)->ArgNames({"pg", "size"})->Args({0, 100})->Args({1, 100})->Args({0, 1000})->Args({1, 1000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
