// A small demo database made by the generator, shared by the tests of one
// program and removed when it ends.
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>

#include "DBRoutines.h"
#include "DemoGenerator.h"
#include "SysUtils.h"

class TTestDatabase {
 public:
  TTestDatabase(const std::string& tag, int size, uint64_t seed, const std::string& schema = "ZK")
      : FPath(GetTempDir() + "zk_" + tag + "_" + std::to_string(::getpid()) + ".db") {
    TDemoOptions options;
    options.Size = size;
    options.Seed = seed;
    options.Schema = schema;
    WriteDemoDatabase(FPath, options);
  }
  ~TTestDatabase() { DeleteFile(FPath); }
  TTestDatabase(const TTestDatabase&) = delete;
  TTestDatabase& operator=(const TTestDatabase&) = delete;

  const std::string& Path() const { return FPath; }
  TDBConnectionPtr Connect(const std::string& options = {}) const {
    return DBConnect("sqlite:" + FPath + (options.empty() ? "" : "?" + options));
  }

 private:
  std::string FPath;
};

// A demo database with a package of test routines beside the schema's own.
class TPackageTestDatabase : public TTestDatabase {
 public:
  TPackageTestDatabase(const std::string& tag, int size, uint64_t seed, std::string_view package)
      : TTestDatabase(tag, size, seed) {
    InstallPackageSource(*Connect(), package);
  }
};

// The demo of the test program: 8 clients, seed 42, schema ZK.
inline const TTestDatabase& DemoDatabase() {
  static const TTestDatabase db("demo", 8, 42);
  return db;
}
