// The demo centre written into a throw-away schema of the test server
// (ZK_TEST_PG), as TTestDatabase writes it into a SQLite file; a connection
// to that schema.
#pragma once

#include <cstdint>
#include <string>

#include "DemoGenerator.h"
#include "PgTestDatabase.h"

inline TDBConnectionPtr WritePgDemo(const std::string& uri, const TPgTestSchema& schema, int size, uint64_t seed) {
  TDemoOptions options;
  options.Size = size;
  options.Seed = seed;
  options.Schema = schema.Name();
  WriteDemoDatabase(uri, options);
  return DBConnect(PgUriWith(uri, "schema=" + schema.Name()));
}
