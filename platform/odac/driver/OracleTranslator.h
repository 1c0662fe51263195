// The one place where the Oracle dialect of the system's SQL is turned into
// what the engines run (SQLite and PostgreSQL). Everything else is left as
// written (the Oracle functions live in the engine: registered with SQLite,
// created with the schema on PostgreSQL):
//   - the "(+)" outer joins of a comma-joined FROM list become LEFT JOINs;
//   - bare SYSDATE becomes a call (and keeps the column name SYSDATE);
//   - [alias.]ROWID becomes the row's 18-character text key;
//   - "/" divides as decimals, as in Oracle (both engines cut integers);
//   - SCHEMA.FUNCTION(...) loses its schema on SQLite (functions are global
//     there) and keeps it on PostgreSQL (they live in the schema);
//   - SCHEMA.X$TABLE names the session's private temporary table;
//   - on SQLite a closing "FOR UPDATE ..." row lock is dropped (its one
//     writer at a time holds the whole database); PostgreSQL takes it.
// It also reads from the text what the outer select list's items give.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DBDriver.h"

enum class TSqlDialect { sdSQLite, sdPostgreSQL };

struct TOracleSqlContext {
  std::function<bool(std::string_view)> IsSchema;     // an attached schema name
  std::function<bool(std::string_view)> IsTempTable;  // a session temporary table
  TSqlDialect Dialect = TSqlDialect::sdSQLite;
};

struct TTranslatedSql {
  std::string Sql;
};

// Whether a query locks the rows it reads (FOR UPDATE outside brackets).
bool HasRowLock(std::string_view sql);

// Raises EDBDriverError (ORA-01416-like) for a "(+)" join it cannot turn
// into ANSI form (an OR beside it, an unqualified column, ANSI joins mixed in).
TTranslatedSql TranslateOracleSql(std::string_view sql, const TOracleSqlContext& context);

// The type class and size of a declared column type: VARCHAR2(40),
// NUMBER(10), NUMBER(12,2), INTEGER, DATE, BLOB ...
TDBColumn ColumnOfDeclaredType(std::string name, std::string_view declared);

// What the text of a select-list item tells about its values.
enum class TValueKind {
  vkOpen,      // nothing: a plain column (its declared type tells) or an
               // expression over columns of unknown type
  vkSameRows,  // a bind: every row holds what the first does
  vkNull,      // NULL alone
  vkInteger,   // COUNT, integer literals, integer columns through NVL,
               // COALESCE, DECODE, CASE, MIN, MAX, SUM, + - *
  vkFloat,     // SUM and AVG of other numbers, "/", decimal literals, ...
  vkDate,      // SYSDATE, TO_DATE, ADD_MONTHS, LAST_DAY, CAST(... AS DATE),
               // DATE columns, and TRUNC, ROUND, NVL, GREATEST, LEAST, MIN,
               // MAX over one of them; a date plus or minus days
  vkString,    // text literals, "||", text columns through NVL ...
};

// The declared types of the columns of a probe "SELECT a.X, Y FROM list"
// (written in the Oracle dialect), dtUnknown for one without; none when the
// probe does not compile.
using TColumnTypeProbe = std::function<std::vector<TDBType>(const std::string& probeSql)>;

// Per item of the outer select list, in order; the list stops before the
// first "*" item (the columns it stands for are not in the text).
std::vector<TValueKind> SelectListKinds(std::string_view sql, const TColumnTypeProbe& probe);
