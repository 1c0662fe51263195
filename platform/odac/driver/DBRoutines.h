// The schema's stored routines as SQL scripts.
//
// The schema keeps the source of each package in its table ZK$PACKAGE_SOURCE
// (NAME, SOURCE), as a database keeps its packages. A source reads:
//
//   PACKAGE TEMPORARY_TABLES_PACK;
//   CONSTANT C$_REP_POS_SRVS_LIST VARCHAR2 := 'REP_POS_SRVS_LIST';
//   VARIABLE LAST_TYPE VARCHAR2;
//   PROCEDURE INS_X$TEMP_ID(P_TYPE IN VARCHAR2, P_ID IN NUMBER)
//   BEGIN
//     INSERT INTO X$TEMP_ID (TYPE, ID) VALUES (:P_TYPE, :P_ID);
//     LAST_TYPE := :P_TYPE;
//   END;
//   FUNCTION GET_LIST(P_TYPE IN VARCHAR2) RETURN CURSOR
//   BEGIN
//     RETURN SELECT ID FROM X$TEMP_ID WHERE TYPE = :P_TYPE;
//   END;
//
// A source without the PACKAGE line holds routines outside packages. Types:
// VARCHAR2, NUMBER, INTEGER, FLOAT, DATE, BLOB, CURSOR and ARRAY (a variant
// array of name/value pairs whose entries serve as binds of the routine's
// statements). Directions: IN (default), OUT, IN OUT. A routine name may be
// declared more than once with different parameters (overloads).
//
// Body statements, each ending with ";":
//   any SQL statement            run with its :NAME binds taken from the
//                                parameters, then the package's variables,
//                                then :PACKAGE.VARIABLE of other packages,
//                                then the entries of ARRAY parameters
//   NAME := expression           assigns an output parameter or a package
//                                variable (the expression is evaluated as
//                                SELECT expression)
//   SELECT ... INTO A, B FROM ... exactly one row, else ORA-01403/ORA-01422
//   OPEN NAME FOR SELECT ...     opens the cursor output NAME
//   RETURN expression | SELECT   the function result (a cursor when the
//                                function returns CURSOR); ends the routine
//   NULL                         nothing
// "&NAME" in a statement is replaced by the text of the VARCHAR2 parameter
// NAME before the statement is prepared: dynamic SQL for routines that run
// a query text given by the caller; values still travel only as binds.
//
// Package variables are session state: they are initialised in declaration
// order at the first use of their package in a connection and keep what
// routines assign to them for the life of the connection.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DBDriver.h"

struct TDBScriptStatement {
  enum class TKind { skSql, skAssign, skSelectInto, skOpen, skReturn, skNull };
  TKind Kind = TKind::skSql;
  std::vector<std::string> Targets;  // assign/select-into/open targets (upper case)
  std::string Sql;                   // the statement or expression, binds normalised
  bool HasMacros = false;
  // An assigned or returned literal (a whole number, a text, NULL): its value
  // is known without a statement.
  std::optional<Variant> Literal;
  // An assigned or returned bind alone (:NAME, :PACKAGE.NAME as
  // PACKAGE$$NAME): its value is the bind's, known without a statement.
  std::string Bind;
};

struct TDBRoutineDef {
  TDBRoutineSignature Signature;
  std::vector<TDBScriptStatement> Body;
};

struct TDBPackageVariable {
  std::string Name;
  TDBType Type = TDBType::dtUnknown;
  bool Constant = false;
  std::string InitExpression;  // empty: NULL
  std::optional<Variant> InitLiteral;  // the value of an expression that is one literal
};

struct TDBPackageDef {
  std::string Name;  // empty for routines outside packages
  std::vector<TDBPackageVariable> Variables;
  std::vector<TDBRoutineDef> Routines;
};

// Parses one source; raises EDBDriverError (ORA-06550) naming the line's
// problem.
TDBPackageDef ParsePackageSource(std::string_view source);

// Stores a source in the connection's schema (replacing one of the same
// name) after checking that it parses; routines outside packages are stored
// under their routine name. A connection reads the sources at its first
// routine call, so a source installed later is seen by new connections.
void InstallPackageSource(IDBConnection& connection, std::string_view source);

// Runs routines for one connection and keeps its package state.
class TDBRoutineEngine {
 public:
  explicit TDBRoutineEngine(IDBConnection& connection);
  ~TDBRoutineEngine();

  std::vector<TDBRoutineSignature> Describe(std::string_view name);
  TDBCallResult Call(std::string_view name, const TDBParams& params);
  TDBCallResult CallPositional(std::string_view name, const std::vector<Variant>& inputs);
  Variant Variable(std::string_view package, std::string_view name);
  // Forgets the sources read so far (after a schema was attached or a
  // package installed); the session's variables stay.
  void Reload();

 private:
  struct TCatalog;
  struct TPackageState;
  struct TResolved;
  class TCallFrame;

  TCatalog& Catalog(const std::string& schema);
  TResolved Resolve(std::string_view name);
  TPackageState& State(const std::string& schema, const TDBPackageDef& package);
  TDBCallResult Run(const TResolved& where, const TDBRoutineDef& routine,
                    std::vector<Variant> values);
  void UndoScript();
  friend class TCallFrame;

  IDBConnection& FConnection;
  std::map<std::string, std::unique_ptr<TCatalog>> FCatalogs;
  std::map<std::string, std::unique_ptr<TPackageState>> FStates;
};
