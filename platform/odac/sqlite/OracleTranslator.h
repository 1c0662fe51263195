// The one place where the Oracle dialect of the system's SQL is turned into
// what SQLite runs. Everything else is left as written (the Oracle functions
// are registered with the engine instead):
//   - the "(+)" outer joins of a comma-joined FROM list become LEFT JOINs;
//   - bare SYSDATE becomes a call (and keeps the column name SYSDATE);
//   - [alias.]ROWID becomes the row's 18-character text key;
//   - SCHEMA.FUNCTION(...) loses its schema (functions are global);
//   - SCHEMA.X$TABLE names the session's private temporary table.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TOracleSqlContext {
  std::function<bool(std::string_view)> IsSchema;     // an attached schema name
  std::function<bool(std::string_view)> IsTempTable;  // a session temporary table
};

struct TTranslatedSql {
  std::string Sql;
  // Per column of the outer select list: the expression gives a date
  // (SYSDATE, TO_DATE, ADD_MONTHS, LAST_DAY, CAST(... AS DATE), and TRUNC,
  // ROUND, NVL, GREATEST, LEAST, MIN, MAX over one of them).
  std::vector<bool> DateColumns;
};

// Raises EDBDriverError (ORA-01416-like) for a "(+)" join it cannot turn
// into ANSI form (an OR beside it, an unqualified column, ANSI joins mixed in).
TTranslatedSql TranslateOracleSql(std::string_view sql, const TOracleSqlContext& context);
