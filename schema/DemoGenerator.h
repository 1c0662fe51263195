// The demo operating centre: a deterministic database of issuers, outlets,
// clients, cards and a year of transactions, scaled by the number of
// clients. The same options always give the same data.
#pragma once

#include <cstdint>
#include <string>

#include "DBDriver.h"

struct TDemoOptions {
  int Size = 10;            // clients; about 80 transactions each
  uint64_t Seed = 1;
  std::string Schema = "ZK";
  // A few clients of each kind get hostile texts (markup, control
  // characters, HostileLongTextLength characters, Windows-1251 bytes):
  // the demo of the documents' validity checks.
  bool HostileTexts = false;
};
constexpr int HostileLongTextLength = 40000;

struct TDemoStats {
  int64_t Emitents = 0;
  int64_t Outlets = 0;
  int64_t Clients = 0;
  int64_t Cards = 0;
  int64_t Transactions = 0;
  int64_t Payments = 0;
};

// The first and the last day of the demo's transactions (2024).
TDateTime DemoPeriodBegin();
TDateTime DemoPeriodEnd();

// Creates the schema and fills it, in one transaction, in the connection's
// schema (an empty database).
TDemoStats GenerateDemo(IDBConnection& connection, const TDemoOptions& options);

// Whether the target names a database server ("postgresql://...") rather
// than a file.
bool IsServerDatabase(const std::string& target);

// The schema stamp of this program's demo databases, kept in a SQLite file's
// header (PRAGMA user_version): a digest of the schema's tables, views,
// packages and demo steps, so that a file made by an earlier program (fewer
// tables) is known as such. Never 0, which is a file never stamped.
int DemoSchemaVersion();
// The stamp of a SQLite database file: 0 when it has none.
int DatabaseSchemaVersion(const std::string& path);

// Writes a demo database: on a server ("postgresql://...") the schema is
// dropped and made again; a file is built in a temporary file beside the target
// and renamed over it only when complete. Raises EDBDriverError or
// EInOutError naming the file.
TDemoStats WriteDemoDatabase(const std::string& path, const TDemoOptions& options);

// Makes the demo database file when it is missing or has another stamp than
// DemoSchemaVersion(): built in a temporary file of its own (several
// programs may make it at once), then renamed into place unless another
// program put a current one there first, which is then kept. Whether this
// call's file went into place.
bool MakeDemoDatabase(const std::string& path, const TDemoOptions& options);
