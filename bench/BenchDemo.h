// The demo database a bench runs over: made at the given size when the file
// is missing or was made by an earlier program (another schema stamp); at
// tens of thousands of clients that takes minutes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "DemoGenerator.h"

inline void EnsureDemoDatabase(const std::string& db, int size) {
  if (std::filesystem::exists(db) && DatabaseSchemaVersion(db) == DemoSchemaVersion()) return;
  std::printf("making the demo database %s (%d clients)...\n", db.c_str(), size);
  std::fflush(stdout);
  TDemoOptions options;
  options.Size = size;
  MakeDemoDatabase(db, options);
}
