// The PostgreSQL driver: "postgresql://[user@][host][:port]/database[?...]",
// the libpq URI, with options of its own taken out before libpq sees it:
// schema=NAME (the centre's schema, default ZK), user=NAME (the session's
// user as the schema's routines see it, default the login) and mode=create
// (the schema and its support objects are made when missing).
//
// A centre schema is a PostgreSQL schema; the session's search path is the
// schema, then pg_catalog, so that the Oracle functions and date operators
// created in it (PgSupport.h) take the place of the engine's own. The
// session temporary tables (ZK$TEMP_TABLE: the X$... tables) are temporary
// tables of the connection. Values travel only as bind parameters; dates are
// timestamps, amounts numeric (read back as the nearest double, never summed
// in binary), texts UTF-8; a whole number compared with a column goes as an
// integer (so that an integer key's index serves). A query opened for the
// first time runs as a server-side cursor fetched in chunks, so that a
// million rows never sit in the driver at once; one opened again with the
// same text is prepared on the server once per session and its rows stream
// as they are read, the rest read into memory when another statement must
// run first (a query whose rest was long goes back to a cursor). One whose
// runs with the plan the server keeps for any values prove far slower than
// its first runs, planned for their values, is planned for its values every
// time. Queries are not compiled by the server's JIT. A session whose memory
// for a sort is the server's default gets room for a report's rows (64 MB).
// A session temporary table whose rows changed much since it was last
// analysed is analysed before a statement reads it (the server has no
// statistics of its own for one).
//
// Every statement inside a transaction the caller began runs under a
// savepoint of its own, so that a failing one leaves the transaction usable
// as Oracle does (a PostgreSQL transaction is otherwise aborted by any
// error); a routine's savepoint sent right before the statement stands for
// it. A SAVEPOINT outside a transaction starts one that its RELEASE
// commits, as SQLite's do; the server sees it with the first statement that
// is no query, so that a routine that only reads costs no transaction. A
// statement costs one round trip: what waits to go ahead of it (the
// savepoints and releases of routines, the closes of cursors read to the
// end) and its savepoint and release go with it in libpq's pipeline.
#pragma once

#include <string>

#include "DBDriver.h"

TDBConnectionPtr PostgresConnect(const std::string& arguments);

// What the driver's judging of kept plans and deferred writes takes a
// prepared run to have lasted and a statement's planning to cost, in
// milliseconds, from what it measured: as measured where nullptr. A test's
// own make that judging repeatable. Returns the ones they replace.
using TPgJudgedTime = double (*)(double measuredMs);
struct TPgJudgedTimes {
  TPgJudgedTime Run = nullptr;
  TPgJudgedTime Planning = nullptr;
};
TPgJudgedTimes PgSetJudgedTimes(TPgJudgedTimes times);

// The DDL of the schema as PostgreSQL takes it: VARCHAR2, NUMBER, CLOB,
// BLOB and DATE become varchar, numeric, text, bytea and timestamp; a
// computed column is stored; an INTEGER PRIMARY KEY numbers new rows itself
// (as SQLite's does); an index name loses its schema; a global temporary
// table becomes a temporary table of the connection.
std::string PgTranslateDDL(const std::string& ddl);
