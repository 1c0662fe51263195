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
};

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

// Writes a demo database: on a server ("postgresql://...") the schema is
// dropped and made again; a file is built in a temporary file beside the target
// and renamed over it only when complete. Raises EDBDriverError or
// EInOutError naming the file.
TDemoStats WriteDemoDatabase(const std::string& path, const TDemoOptions& options);
