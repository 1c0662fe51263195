// A demo database of the operating centre for the tests of the units that
// work through the data-access components, made once per test program and
// removed at its end, and sessions over it.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>

#include "DemoGenerator.h"
#include "Ora.h"
#include "SysUtils.h"

// The service of the demo's checked-row queries (RCHECK_QUERY).
inline const char* const DemoServiceGUID = "0F572AB2-72DA-11D6-B3C3-008048B74763";

inline const std::string& OraTestDatabasePath() {
  struct TDatabase {
    TDatabase() : Path(GetTempDir() + "zk_comunits_" + std::to_string(::getpid()) + ".db") {
      TDemoOptions options;
      options.Size = 8;
      options.Seed = 11;
      WriteDemoDatabase(Path, options);
    }
    ~TDatabase() { DeleteFile(Path); }
    std::string Path;
  };
  static const TDatabase database;
  return database.Path;
}

// A connected session (owner nil: the caller frees it).
inline std::unique_ptr<TOraSession> NewTestSession(const std::string& Name = "HostSession") {
  auto session = std::make_unique<TOraSession>(nullptr);
  session->SetName(Name);
  session->SetConnectString("sqlite:" + OraTestDatabasePath());
  session->Connect();
  return session;
}
