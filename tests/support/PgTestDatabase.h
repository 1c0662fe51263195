// The PostgreSQL server of the tests: ZK_TEST_PG holds its URI (the test run
// starts a throwaway one with scripts/pg-cluster). Without it, or without
// the driver, the tests that need it are skipped with the reason.
//
// Each test works in a schema of its own (TPgTestSchema), so that tests
// running side by side never meet; the schema is dropped afterwards.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "DBDriver.h"
#if __has_include("PostgresDriver.h")  // without libpq the tests that need the server are skipped
#include "PostgresDriver.h"
#define ZK_PG_DRIVER 1
#endif

// The server's URI, or the reason why there is none.
inline std::string PgTestUri(std::string* whyNot = nullptr) {
  const char* uri = std::getenv("ZK_TEST_PG");
  if (!uri || !*uri) {
    if (whyNot) *whyNot = "no PostgreSQL server: ZK_TEST_PG is not set (scripts/pg-cluster run ctest ...)";
    return {};
  }
  try {
    DBConnect(uri);
  } catch (const EDBDriverError& e) {
    // The server answers; its default schema is made by the tests that use it.
    if (e.DriverMessage().find("no schema ") != std::string::npos) return uri;
    if (whyNot) *whyNot = "PostgreSQL at ZK_TEST_PG not reachable: " + e.DriverMessage();
    return {};
  }
  return uri;
}

// The URI with options of the driver added.
inline std::string PgUriWith(const std::string& uri, const std::string& options) {
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + options;
}

// A schema of the test's own, made empty at first use and dropped at the end.
class TPgTestSchema {
 public:
  explicit TPgTestSchema(const std::string& uri, const std::string& prefix = "T") : FUri(uri) {
    static std::atomic<int> counter{0};
    FName = prefix + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Drop();
  }
  ~TPgTestSchema() {
    try {
      Drop();
    } catch (...) {
    }
  }
  const std::string& Name() const { return FName; }
  // The URI of the schema; the first connection makes it.
  std::string Uri(const std::string& more = {}) const {
    return PgUriWith(FUri, "schema=" + FName + "&mode=create" + (more.empty() ? "" : "&" + more));
  }
  TDBConnectionPtr Connect(const std::string& more = {}) const { return DBConnect(Uri(more)); }

 private:
  void Drop() {
    // Through the schema itself: the server's default schema need not exist.
    auto c = DBConnect(PgUriWith(FUri, "schema=" + FName + "&mode=create"));
    c->ExecSQL("DROP SCHEMA IF EXISTS " + FName + " CASCADE");
  }
  std::string FUri;
  std::string FName;
};

// Skips the test when there is no server; else names it in `uri`.
#define ZK_REQUIRE_PG(uri)                      \
  std::string uri;                              \
  {                                             \
    std::string whyNot_;                        \
    uri = PgTestUri(&whyNot_);                  \
    if (uri.empty()) GTEST_SKIP() << whyNot_;   \
  }

// The times a test gives the driver's judging while it lives: the k-th
// prepared run judged took Runs[k] (those after the last, the last), and
// planning any statement takes Planning (as the server says, without one).
class TJudgedTimes {
#ifdef ZK_PG_DRIVER
 public:
  TJudgedTimes(std::vector<double> runs, std::optional<double> planning = std::nullopt) {
    Runs = std::move(runs);
    Next = 0;
    Planning = planning.value_or(0);
    Previous = PgSetJudgedTimes({[](double) { return Runs[std::min(Next++, Runs.size() - 1)]; },
                                 planning ? [](double) { return Planning; } : TPgJudgedTime{}});
  }
  ~TJudgedTimes() { PgSetJudgedTimes(Previous); }
  TJudgedTimes(const TJudgedTimes&) = delete;
  TJudgedTimes& operator=(const TJudgedTimes&) = delete;

 private:
  static inline std::vector<double> Runs;
  static inline size_t Next = 0;
  static inline double Planning = 0;
  TPgJudgedTimes Previous;
#else
 public:
  TJudgedTimes(std::vector<double>, std::optional<double> = std::nullopt) {}
#endif
};

// Every prepared run timed alike, as on an idle machine, while it lives: the
// driver's judging of kept plans and of deferred writes then goes the same
// way on every run of a test that is not about timing.
class TEvenRuns : public TJudgedTimes {
 public:
  TEvenRuns() : TJudgedTimes({0.1}) {}
};
