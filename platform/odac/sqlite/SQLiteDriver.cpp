/*
 * Runs Oracle-style SQL on SQLite behind the program's driver interfaces. A connection opens an
 * empty in-memory database and attaches the real files to it under their schema names, so that
 * SCHEMA.TABLE resolves. A statement is translated and compiled when it is created, and its cursor
 * steps the same SQLite handle. A generation counter in that handle ends the old cursor at each
 * new bind or run. The statement cache is emptied when schemas or temporary tables are added,
 * because both steer the translation. SQLite failures leave as EDBDriverError, with an Oracle
 * number where one fits.
 */
#include "SQLiteDriver.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "DBRoutines.h"
#include "OracleFunctions.h"
#include "OracleTranslator.h"
#include "StatementCache.h"
#include "SqlLexer.h"
#include "SysUtils.h"

namespace {

constexpr int BindMissing = 1006;  // ORA-01006: bind variable does not exist
constexpr int NotProperlyEnded = 933;
constexpr int InvalidStatement = 900;

// The Oracle number that fits a SQLite failure, 0 when none does.
int OracleCode(int sqliteCode, const std::string& message) {
  // Errors raised inside the registered functions already carry their number: "ORA-01843: ..."
  // gives 1843.
  if (message.rfind("ORA-", 0) == 0) return std::atoi(message.c_str() + 4);
  switch (sqliteCode) {
    // These cases need the extended result code. The plain constraint code does not tell a
    // duplicate key from a missing value.
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: return ora::UniqueConstraint;
    case SQLITE_CONSTRAINT_NOTNULL: return ora::CannotInsertNull;
    default: break;
  }
  if (message.rfind("no such table", 0) == 0) return ora::TableNotFound;
  if (message.rfind("no such column", 0) == 0 || message.rfind("no such function", 0) == 0)
    return ora::InvalidIdentifier;
  // Searched anywhere in the message, because SQLite puts the offending token first: near "X":
  // syntax error.
  if (message.find("syntax error") != std::string::npos) return InvalidStatement;
  return 0;
}

// Reads the connection's last error, so no other SQLite call that could replace it may come
// between the failure and this. The ORA prefix is added only when a number was found and the
// message has none yet.
[[noreturn]] void Raise(sqlite3* db, std::string_view context) {
  const std::string message = sqlite3_errmsg(db);
  const int code = OracleCode(sqlite3_extended_errcode(db), message);
  throw EDBDriverError(std::string(context), code && message.rfind("ORA-", 0) != 0 ? OraMessage(code, message) : message,
                       code);
}

// Row and done count as success, so the results of sqlite3_step pass as well as those of calls
// that return SQLITE_OK.
void Check(sqlite3* db, int rc, std::string_view context) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) Raise(db, context);
}

// A schema name is pasted into the SQL text, since SQLite cannot bind an identifier. Restricting
// it to letters, digits, "_" and "$" lets it stand there without quotes.
bool IsName(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) return false;
  return true;
}

// Kinds that name no type, such as vkOpen and vkSameRows, become dtUnknown, which makes
// ResultColumn look at the first row.
TDBType TypeOfKind(TValueKind kind) {
  switch (kind) {
    case TValueKind::vkInteger: return TDBType::dtInteger;
    case TValueKind::vkFloat: return TDBType::dtFloat;
    case TValueKind::vkDate: return TDBType::dtDate;
    case TValueKind::vkString: return TDBType::dtString;
    default: return TDBType::dtUnknown;
  }
}

// The type of result column i of a statement stepped to its first row (or
// past the end). A date expression is a date even over a column declared
// otherwise; a column keeps its declared type; an expression takes the type
// its text tells. What is left is typed by the first row, but a number there
// as a float unless every row holds the same value (a bind): a whole first
// value says nothing of the rows after it (a SUM of amounts), and an integer
// field would round their fractions away.
TDBColumn ResultColumn(sqlite3_stmt* s, int i, TValueKind kind, bool hasRow) {
  // SQLite gives a declared type only for a result that is directly a table column, and null for
  // an expression.
  const char* declared = sqlite3_column_decltype(s, i);
  TDBColumn c = ColumnOfDeclaredType(sqlite3_column_name(s, i), declared ? declared : "");
  if (kind == TValueKind::vkDate || c.Type == TDBType::dtUnknown) c.Type = TypeOfKind(kind);
  if (c.Type == TDBType::dtUnknown) {
    // With no row, or a NULL in the first one, there is nothing to judge by and the column becomes
    // text.
    switch (hasRow ? sqlite3_column_type(s, i) : SQLITE_NULL) {
      case SQLITE_INTEGER:
        c.Type = kind == TValueKind::vkSameRows ? TDBType::dtInteger : TDBType::dtFloat;
        break;
      case SQLITE_FLOAT: c.Type = TDBType::dtFloat; break;
      case SQLITE_BLOB: c.Type = TDBType::dtBlob; break;
      default: c.Type = TDBType::dtString; break;
    }
  }
  // Only text columns have a size: the declared one, or 4000 when the declaration gives none.
  c.Size = c.Type == TDBType::dtString ? (c.Size > 0 ? c.Size : 4000) : 0;
  return c;
}

// The declared types of the columns of a probe statement; none when it does
// not compile.
std::vector<TDBType> ProbeColumnTypes(sqlite3* db, const std::string& probe, const TOracleSqlContext& context) {
  // The probe is compiled but never stepped, so it reads no rows. A probe that cannot be
  // translated gives an empty list, like one that does not compile.
  std::string sql;
  try {
    sql = TranslateOracleSql(probe, context).Sql;
  } catch (const EDBDriverError&) {
    return {};
  }
  sqlite3_stmt* s = nullptr;
  std::vector<TDBType> types;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s, nullptr) == SQLITE_OK && s)
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const char* declared = sqlite3_column_decltype(s, i);
      types.push_back(ColumnOfDeclaredType("", declared ? declared : "").Type);
    }
  // Also reached when compiling failed. The handle is null then, which sqlite3_finalize accepts.
  sqlite3_finalize(s);
  return types;
}

Variant IntegerValue(sqlite3_int64 v) {
  // Values that fit 32 bits become a plain int and larger ones an int64: 2147483647 is the last
  // int.
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int>(v));
  return Variant(static_cast<int64_t>(v));
}

// SQLite keeps whatever bytes were stored (a Windows-1251 name from an old
// terminal); such bytes are shown as U+FFFD, so that every text the system
// reads is UTF-8.
std::string ColumnText(sqlite3_stmt* s, int i) {
  // The text is fetched before its length on purpose: reading a number as text converts it, and
  // sqlite3_column_bytes must report the length of the converted form.
  const unsigned char* text = sqlite3_column_text(s, i);
  if (!text) return {};
  return Utf8Repaired(
      std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(s, i))));
}

// A prepared statement handle shared by the statement and its cursor; the
// generation tells a cursor that its statement ran again.
struct TStmtHandle {
  // Owned through shared_ptr by the statement and its cursors, so a cursor may outlive the
  // statement object. The SQLite statement is finalized when the last owner goes.
  sqlite3* Db = nullptr;
  sqlite3_stmt* Stmt = nullptr;
  uint64_t Generation = 0;
  ~TStmtHandle() { sqlite3_finalize(Stmt); }
};

// Steps through the rows of one run. The constructor already fetches the first row to type the
// columns, and the first Next only releases it. Once the statement is bound or run again, Next and
// Value raise errors and ValueView returns false.
class TSQLiteCursor : public IDBCursor {
 public:
  // The generation is copied here, so the statement must have raised it for this run before it
  // builds the cursor.
  TSQLiteCursor(std::shared_ptr<TStmtHandle> handle, const std::vector<TValueKind>& kinds, const std::string& sql)
      : FHandle(std::move(handle)), FGeneration(FHandle->Generation), FSql(sql) {
    sqlite3_stmt* s = FHandle->Stmt;
    Step();  // the first row, for the columns that only their values type
    FPrefetched = true;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const size_t k = static_cast<size_t>(i);
      // SELECT * can give more columns than there are list items. Those beyond the kinds count as
      // open and are typed by declaration or value.
      FColumns.push_back(ResultColumn(s, i, k < kinds.size() ? kinds[k] : TValueKind::vkOpen, FHasRow));
    }
  }
  ~TSQLiteCursor() override {
    // Resets only its own run. After a newer run has begun on the shared handle, a reset from here
    // would cut that one off.
    if (Current()) sqlite3_reset(FHandle->Stmt);
  }

  int ColumnCount() const override { return static_cast<int>(FColumns.size()); }
  const TDBColumn& Column(int index) const override {
    CheckIndex(index);
    return FColumns[static_cast<size_t>(index)];
  }

  bool Next() override {
    if (!Current()) throw EDBDriverError(FSql, OraMessage(1001, "invalid cursor"), 1001);
    // With two rows, the constructor fetches the first, Next releases it, the second Next steps to
    // row two and the third finds the end. Further calls return false without stepping, because
    // sqlite3_step after the end would start the query again.
    if (FPrefetched)
      FPrefetched = false;
    else if (FHasRow)
      Step();
    return FHasRow;
  }

  // As Value, for the cases it gives without conversions; texts needing
  // repair, BLOBs and the rest go through Value.
  bool ValueView(int index, TValueView& out) const override {
    // Gives false where Value would raise an error: for a bad index, before the first Next, after
    // the last row and for an ended cursor.
    if (index < 0 || index >= ColumnCount() || !FHasRow || FPrefetched || !Current()) return false;
    sqlite3_stmt* s = FHandle->Stmt;
    const int storage = sqlite3_column_type(s, index);
    if (storage == SQLITE_NULL) {
      out.Kind = TValueView::Null;
      return true;
    }
    const TDBType type = FColumns[static_cast<size_t>(index)].Type;
    if (type == TDBType::dtString || (storage == SQLITE_TEXT && type != TDBType::dtDate && type != TDBType::dtInteger &&
                                      type != TDBType::dtFloat)) {
      const unsigned char* text = sqlite3_column_text(s, index);
      if (!text) return false;
      // The view points into SQLite's own memory, with no copy. It ends at the next step or reset,
      // or when the same column is converted to another form.
      out.S = std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(s, index)));
      if (Utf8InvalidAt(out.S) != std::string_view::npos) return false;
      out.Kind = TValueView::Text;
      return true;
    }
    if (storage == SQLITE_INTEGER && type != TDBType::dtDate && type != TDBType::dtFloat) {
      out.Kind = TValueView::Integer;
      out.I = sqlite3_column_int64(s, index);
      return true;
    }
    if ((storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) && (type == TDBType::dtDate || type == TDBType::dtFloat)) {
      out.Kind = type == TDBType::dtDate ? TValueView::Date : TValueView::Float;
      out.F = sqlite3_column_double(s, index);
      return true;
    }
    // A fractional storage under an integer column is left to Value, which decides whether the
    // number is whole.
    if (storage == SQLITE_FLOAT && type != TDBType::dtInteger) {
      out.Kind = TValueView::Float;
      out.F = sqlite3_column_double(s, index);
      return true;
    }
    return false;
  }

  Variant Value(int index) const override {
    CheckIndex(index);
    // While FPrefetched is set, the first row is loaded but Next has not been called, so reading
    // it is out of sequence.
    if (!FHasRow || FPrefetched || !Current())
      throw EDBDriverError(FSql, OraMessage(1002, "fetch out of sequence"), 1002);
    sqlite3_stmt* s = FHandle->Stmt;
    const int storage = sqlite3_column_type(s, index);
    if (storage == SQLITE_NULL) return Variant::Null();
    switch (FColumns[static_cast<size_t>(index)].Type) {
      case TDBType::dtDate:
        // SQLite may store any type in any column. Text in a date column leaves the switch and is
        // returned as text by the storage checks below.
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return Variant(TDateTime(sqlite3_column_double(s, index)));
        break;
      case TDBType::dtInteger:
        if (storage == SQLITE_INTEGER) return IntegerValue(sqlite3_column_int64(s, index));
        if (storage == SQLITE_FLOAT) {
          const double d = sqlite3_column_double(s, index);
          // A whole number stored as a float comes back as an integer and any other stays a float:
          // 3.0 gives 3, 3.5 stays 3.5. The bound of 9.0e18 is below the int64 maximum of about
          // 9.22e18, so the cast cannot overflow.
          return d == std::trunc(d) && std::fabs(d) < 9.0e18 ? IntegerValue(static_cast<sqlite3_int64>(d)) : Variant(d);
        }
        break;
      case TDBType::dtFloat:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return Variant(sqlite3_column_double(s, index));
        break;
      case TDBType::dtString:
        return Variant(ColumnText(s, index));
      default:
        break;
    }
    // Reached by columns of other types and by values whose storage does not suit the column. From
    // here the stored form alone decides.
    if (storage == SQLITE_INTEGER) return IntegerValue(sqlite3_column_int64(s, index));
    if (storage == SQLITE_FLOAT) return Variant(sqlite3_column_double(s, index));
    if (storage == SQLITE_BLOB) {
      const void* bytes = sqlite3_column_blob(s, index);
      // Bytes are taken by length, so zero bytes inside a BLOB are kept.
      return Variant(std::string(static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_column_bytes(s, index))));
    }
    return Variant(ColumnText(s, index));
  }

 private:
  bool Current() const { return FHandle->Generation == FGeneration; }

  void CheckIndex(int index) const {
    if (index < 0 || index >= ColumnCount())
      throw EDBDriverError(FSql, OraMessage(1007, "variable not in select list: " + std::to_string(index)), 1007);
  }

  void Step() {
    const int rc = sqlite3_step(FHandle->Stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      FHasRow = false;
      // Resetting after a failed step reports the same error again on the connection, so Raise can
      // still read it afterwards.
      sqlite3_reset(FHandle->Stmt);
      Raise(FHandle->Db, FSql);
    }
    FHasRow = rc == SQLITE_ROW;
    if (!FHasRow) sqlite3_reset(FHandle->Stmt);  // frees the read lock at the end
  }

  std::shared_ptr<TStmtHandle> FHandle;
  uint64_t FGeneration;
  std::string FSql;
  std::vector<TDBColumn> FColumns;
  bool FHasRow = false;
  bool FPrefetched = false;
};

class TSQLiteConnection;

// One compiled statement that can be bound and run repeatedly. All checks of the text happen in
// the constructor, so an object that exists has exactly one SQL statement and only :NAME binds.
class TSQLiteStatement : public IDBStatement {
 public:
  TSQLiteStatement(sqlite3* db, std::string_view sql, const TOracleSqlContext& context) : FSql(sql) {
    const TTranslatedSql translated = TranslateOracleSql(sql, context);
    // The handle exists before compiling, so a throw from any later check still frees the SQLite
    // statement through its destructor.
    FHandle = std::make_shared<TStmtHandle>();
    FHandle->Db = db;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, translated.Sql.c_str(), static_cast<int>(translated.Sql.size()), &FHandle->Stmt,
                           &tail) != SQLITE_OK)
      Raise(db, FSql);
    // Blank text, or text with only comments, compiles without an error but gives no statement.
    if (!FHandle->Stmt) throw EDBDriverError(FSql, OraMessage(InvalidStatement, "empty statement"), InvalidStatement);
    // SQLite compiles only the first statement and returns the rest as the tail. Trailing
    // semicolons are accepted; any other token is refused, since that text would otherwise be
    // dropped silently.
    TSqlLexer rest(tail ? std::string_view(tail) : std::string_view());
    for (size_t i = 0; i < rest.Count(); ++i)
      if (!rest.IsSymbol(i, ";"))
        throw EDBDriverError(FSql, OraMessage(NotProperlyEnded, "SQL command not properly ended: one statement per text"),
                             NotProperlyEnded);
    for (int i = 1; i <= sqlite3_bind_parameter_count(FHandle->Stmt); ++i) {
      const char* name = sqlite3_bind_parameter_name(FHandle->Stmt, i);
      // Refuses "?", whose name is null, and the other SQLite forms such as @NAME and $NAME.
      if (!name || name[0] != ':')
        throw EDBDriverError(FSql, OraMessage(InvalidStatement, "binds are written :NAME"), InvalidStatement);
      const std::string upper = SqlUpper(name + 1);
      // SQLite takes :id and :ID for two parameters, while Oracle names ignore case. Both indexes
      // are collected under "ID", so one Bind fills both and ParamNames lists it once.
      auto& indexes = FIndexes[upper];
      if (indexes.empty()) FNames.push_back(upper);
      indexes.push_back(i);
    }
    // Statements without result columns, such as a plain INSERT, skip this. The kinds are read
    // from the Oracle text, and each probe goes through the translator by itself.
    if (sqlite3_column_count(FHandle->Stmt) > 0)
      FKinds = SelectListKinds(sql, [&](const std::string& probe) { return ProbeColumnTypes(db, probe, context); });
  }

  const std::string& SQL() const override { return FSql; }
  const std::vector<std::string>& ParamNames() const override { return FNames; }

  void Bind(std::string_view name, const Variant& value, TDBType type) override {
    std::string upper = SqlUpper(name);
    // Accepts the name with or without its colon.
    if (!upper.empty() && upper[0] == ':') upper.erase(0, 1);
    auto it = FIndexes.find(upper);
    if (it == FIndexes.end())
      throw EDBDriverError(FSql, OraMessage(BindMissing, "bind variable does not exist: " + upper), BindMissing);
    // SQLite refuses to bind while a statement is in the middle of a run, so it is reset first,
    // which also ends an open cursor.
    Detach();
    for (int index : it->second) BindOne(index, value, type, upper);
  }

  void ClearBindings() override {
    Detach();
    // A reset alone keeps the bound values for the next run. This makes them NULL.
    sqlite3_clear_bindings(FHandle->Stmt);
  }

  std::unique_ptr<IDBCursor> Open() override {
    // Must come before the cursor is built, so that the cursor copies the new generation and older
    // cursors become stale.
    Detach();
    return std::make_unique<TSQLiteCursor>(FHandle, FKinds, FSql);
  }

  int64_t Execute() override {
    Detach();
    sqlite3* db = FHandle->Db;
    int rc;
    // Steps to the end and drops any rows, because a change with a RETURNING clause, or a SELECT
    // run this way, yields them.
    while ((rc = sqlite3_step(FHandle->Stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(FHandle->Stmt);
    if (rc != SQLITE_DONE) Raise(db, FSql);
    // A read-only statement leaves SQLite's change counter alone, so the counter would still show
    // the previous INSERT or UPDATE. Such statements report 0.
    return sqlite3_stmt_readonly(FHandle->Stmt) ? 0 : sqlite3_changes64(db);
  }

 private:
  // A new run or binding ends the cursor of the last run.
  void Detach() {
    // Raising the number is what makes Current() false in the cursors of earlier runs.
    ++FHandle->Generation;
    sqlite3_reset(FHandle->Stmt);
  }

  void BindOne(int index, const Variant& value, TDBType type, const std::string& name) {
    sqlite3_stmt* s = FHandle->Stmt;
    int rc;
    if (value.IsEmptyOrNull()) {
      rc = sqlite3_bind_null(s, index);
    } else if (value.IsArray()) {
      throw EDBDriverError(FSql, OraMessage(ora::ValueError, "an array cannot be bound to :" + name), ora::ValueError);
    } else if (value.IsStr()) {
      // This copy lives only until the end of the branch, so SQLITE_TRANSIENT is passed to have
      // SQLite take its own.
      const std::string text = value.AsString();
      // Empty text is bound as NULL, as Oracle treats it.
      if (text.empty())
        rc = sqlite3_bind_null(s, index);
      else if (type == TDBType::dtBlob)
        rc = sqlite3_bind_blob64(s, index, text.data(), text.size(), SQLITE_TRANSIENT);
      else
        rc = sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (value.IsOrdinal() || value.VarType() == varBoolean) {
      // SQLite has no boolean type, so true and false are stored as 1 and 0.
      rc = sqlite3_bind_int64(s, index, value.VarType() == varBoolean ? (value.AsBoolean() ? 1 : 0) : value.AsInt64());
    } else {
      rc = sqlite3_bind_double(s, index, value.AsDouble());  // floats, currency, dates
    }
    Check(FHandle->Db, rc, FSql);
  }

  std::string FSql;
  std::vector<TValueKind> FKinds;  // per item of the select list
  std::shared_ptr<TStmtHandle> FHandle;
  std::vector<std::string> FNames;
  // From the upper-case name without its colon to every SQLite index it stands at, counted from 1.
  std::map<std::string, std::vector<int>> FIndexes;
};

struct TArguments {
  std::string Path;
  std::map<std::string, std::string> Options;  // upper-case keys
};

// "data/app.db?mode=create&user=app" gives the path data/app.db and the options MODE=create and
// USER=app. Keys are upper-cased and values kept as written.
TArguments ParseArguments(const std::string& arguments) {
  TArguments a;
  const size_t q = arguments.find('?');
  a.Path = arguments.substr(0, q);
  if (q == std::string::npos) return a;
  for (const std::string& pair : SplitString(arguments.substr(q + 1), "&")) {
    const size_t eq = pair.find('=');
    // A part without "=" becomes a key with an empty value. A repeated key keeps its last value.
    a.Options[SqlUpper(pair.substr(0, eq))] = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
  }
  return a;
}

// SQLite without its memory statistics, which nothing here reads: every
// allocation of the engine otherwise takes a process-wide lock. Set once,
// before the engine starts (later it is refused and changes nothing).
void ConfigureEngine() {
  // The static makes this run once, even when several threads connect together. Both places that
  // open SQLite call it first.
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)done;
}

// The name a database file records for its schema, or empty when it
// records none (a new file, a file of another program). Read with the busy
// timeout of a connection: a database another console is writing is waited
// for, and a read that still fails is an error, never a guess.
std::string RecordedSchemaName(const std::string& path) {
  ConfigureEngine();
  sqlite3* db = nullptr;
  std::string name;
  const std::string context = "sqlite:" + path;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, so it is closed here too.
    sqlite3_close_v2(db);
    return {};  // a file that is not there yet: the connection tells
  }
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT VALUE FROM ZK$SETTING WHERE NAME = 'SCHEMA_NAME'", -1, &s, nullptr);
  // The message is copied before the handle it belongs to is closed. A missing settings table is
  // no failure: the name just stays empty.
  std::string failure;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
      name = ColumnText(s, 0);
    else if (rc != SQLITE_DONE)
      failure = sqlite3_errmsg(db);
  } else if (!std::string_view(sqlite3_errmsg(db)).starts_with("no such table")) {
    failure = sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  // Thrown only after the statement and the handle have been released.
  if (!failure.empty())
    throw EDBDriverError(context, OraMessage(ora::CannotConnect, "cannot read the schema name: " + failure),
                         ora::CannotConnect);
  return SqlUpper(name);
}

// The SQLite form of a stored "CREATE GLOBAL TEMPORARY TABLE ... ON COMMIT
// PRESERVE ROWS": a TEMP table of the connection.
std::string TempTableDDL(const std::string& ddl) {
  // "CREATE GLOBAL TEMPORARY TABLE T (A INT) ON COMMIT PRESERVE ROWS" becomes "CREATE TEMP TABLE
  // IF NOT EXISTS T (A INT)". The text between the two replaced parts is copied as it stands.
  TSqlLexer L(ddl);
  std::string out;
  size_t copied = 0;
  for (size_t i = 0; i < L.Count(); ++i) {
    if (L.IsWord(i, "GLOBAL") && L.IsWord(i + 1, "TEMPORARY") && L.IsWord(i + 2, "TABLE")) {
      out += ddl.substr(copied, L[i].Pos - copied) + "TEMP TABLE IF NOT EXISTS";
      copied = L[i + 2].Pos + L[i + 2].Len;
      i += 2;
    } else if (L.IsWord(i, "ON") && L.IsWord(i + 1, "COMMIT") && L[i].Depth == 0) {
      out += ddl.substr(copied, L[i].Pos - copied);
      // Skips the four words from ON to the one after PRESERVE. When the text ends sooner, the
      // rest is dropped.
      copied = i + 3 < L.Count() ? L[i + 3].Pos + L[i + 3].Len : ddl.size();
      i += 3;
    }
  }
  return out + ddl.substr(std::min(copied, ddl.size()));
}

// Holds the in-memory main database, the attached schemas and the statement cache. It hands its
// own address to SQLite callbacks and to its lambdas, so it must stay at one address for its whole
// life.
class TSQLiteConnection : public IDBConnection {
 public:
  explicit TSQLiteConnection(const std::string& arguments) : FRoutines(*this) {
    const TArguments a = ParseArguments(arguments);
    const bool create = SqlUpper(a.Options.count("MODE") ? a.Options.at("MODE") : "") == "CREATE";
    const std::string context = "sqlite:" + a.Path;
    if (a.Path.empty()) throw EDBDriverError(context, OraMessage(ora::CannotConnect, "no database file given"), ora::CannotConnect);
    // ATTACH would quietly create a missing file, so without mode=create a wrong path is caught
    // here.
    if (!create && !FileExists(a.Path))
      throw EDBDriverError(context, OraMessage(ora::CannotConnect, "database file not found: " + a.Path), ora::CannotConnect);
    // The schema name comes from the SCHEMA option, else from the file's own record, else from the
    // file name: data/app.db gives APP. The user defaults to the schema.
    std::string schema = a.Options.count("SCHEMA") ? SqlUpper(a.Options.at("SCHEMA")) : RecordedSchemaName(a.Path);
    if (schema.empty()) schema = SqlUpper(ChangeFileExt(ExtractFileName(a.Path), ""));
    FSchema = schema;
    FUser = a.Options.count("USER") ? SqlUpper(a.Options.at("USER")) : schema;

    // A connection is used by one thread at a time: it needs no lock of its own.
    ConfigureEngine();
    if (sqlite3_open_v2(":memory:", &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      sqlite3_close_v2(FDb);
      throw EDBDriverError(context, OraMessage(ora::CannotConnect, "cannot open SQLite"), ora::CannotConnect);
    }
    try {
      sqlite3_busy_timeout(FDb, 10000);
      sqlite3_extended_result_codes(FDb, 1);
      RegisterOracleFunctions(FDb);
      // The connection is passed as user data, which is how these static callbacks reach its user,
      // schema and session id.
      sqlite3_create_function(FDb, "SYS_CONTEXT", 2, SQLITE_UTF8, this, &SysContext, nullptr, nullptr);
      sqlite3_create_function(FDb, "REQUEST", 4, SQLITE_UTF8, this, &Request, nullptr, nullptr);
      sqlite3_create_function(FDb, "ZK_SESSION_ID", 0, SQLITE_UTF8, this, &SessionId, nullptr, nullptr);
      sqlite3_create_function(FDb, "ZK_SESSION_ALIVE", 1, SQLITE_UTF8, nullptr, &SessionAlive, nullptr, nullptr);
      // Gives SELECT ... FROM DUAL its one row. As a TEMP view it belongs to this connection and
      // is not written to a database file.
      Exec("CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY");
      Attach(schema, a.Path);
    } catch (...) {
      // The destructor does not run when a constructor throws, so the handle is closed here.
      sqlite3_close_v2(FDb);
      throw;
    }
  }

  ~TSQLiteConnection() override {
    SessionEnded(FSessionId);
    // The cached statements belong to this handle and are let go before it is closed.
    // sqlite3_close_v2 tolerates statements still held by others and finishes when the last is
    // finalized.
    FCache.Clear();
    sqlite3_close_v2(FDb);
  }

  std::string DriverName() const override { return "sqlite"; }
  std::string SchemaName() const override { return FSchema; }
  std::string UserName() const override { return FUser; }

  void AttachSchema(const std::string& schema, const std::string& location) override {
    if (!FileExists(location))
      throw EDBDriverError("sqlite:" + location, OraMessage(ora::CannotConnect, "database file not found: " + location),
                           ora::CannotConnect);
    Attach(SqlUpper(schema), location);
    // Follows the attach, so the routine engine loads again with the new schema already present.
    FRoutines.Reload();
  }

  bool HasSchema(std::string_view schema) const override { return FSchemas.count(SqlUpper(schema)) > 0; }

  std::unique_ptr<IDBStatement> Prepare(std::string_view sql) override {
    return std::make_unique<TSQLiteStatement>(FDb, sql, FContext);
  }

  std::unique_ptr<IDBStatement> PrepareCached(std::string_view sql) override { return FCache.Acquire(sql); }
  TDBStatementCache* StatementCache() override { return &FCache; }

  void StartTransaction() override {
    // SQLite has no nested BEGIN, so a second start is refused here.
    if (InTransaction())
      throw EDBDriverError("StartTransaction", "a transaction is already active", 0);
    Exec("BEGIN");
  }
  void Commit() override {
    // Outside a transaction SQLite answers COMMIT with an error, so the call does nothing then.
    // Rollback does the same.
    if (InTransaction()) Exec("COMMIT");
  }
  void Rollback() override {
    if (InTransaction()) Exec("ROLLBACK");
  }
  // Asks the engine and keeps no flag, because SQLite can end a transaction by itself after some
  // errors.
  bool InTransaction() const override { return sqlite3_get_autocommit(FDb) == 0; }

  std::vector<TDBRoutineSignature> DescribeRoutine(std::string_view name) override { return FRoutines.Describe(name); }
  TDBCallResult CallRoutine(std::string_view name, const TDBParams& params) override {
    return FRoutines.Call(name, params);
  }
  TDBCallResult CallRoutinePositional(std::string_view name, const std::vector<Variant>& inputs) override {
    return FRoutines.CallPositional(name, inputs);
  }
  Variant PackageVariable(std::string_view package, std::string_view name) override {
    return FRoutines.Variable(package, name);
  }

 private:
  // Sessions: the process id times 1000 and a number within the process.
  // A session lives while its connection is open: within this process by
  // the list of open connections, for another process while it runs (the
  // process's connections close when it ends).
  static std::mutex& SessionsMutex() {
    static std::mutex m;
    return m;
  }
  static std::set<int64_t>& OpenSessions() {
    static std::set<int64_t> s;
    return s;
  }
  static int64_t SessionStarted() {
    static std::atomic<int64_t> next{0};
    // Process 4321 opening its third connection gets 4321003. Dividing by 1000 returns the process
    // id, and SessionAlive depends on that.
    const int64_t id = static_cast<int64_t>(getpid()) * 1000 + (++next % 1000);
    std::lock_guard<std::mutex> lock(SessionsMutex());
    OpenSessions().insert(id);
    return id;
  }
  static void SessionEnded(int64_t id) {
    std::lock_guard<std::mutex> lock(SessionsMutex());
    OpenSessions().erase(id);
  }
  static void SessionId(sqlite3_context* c, int, sqlite3_value**) {
    sqlite3_result_int64(c, static_cast<TSQLiteConnection*>(sqlite3_user_data(c))->FSessionId);
  }
  static void SessionAlive(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
      sqlite3_result_int(c, 0);
      return;
    }
    const int64_t id = sqlite3_value_int64(a[0]);
    const pid_t pid = static_cast<pid_t>(id / 1000);
    bool alive;
    // Within this process the id must be in the list of open connections, as the process itself
    // plainly still runs.
    if (pid == getpid()) {
      std::lock_guard<std::mutex> lock(SessionsMutex());
      alive = OpenSessions().count(id) > 0;
    } else {
      // Signal 0 delivers nothing and only tests that the process exists. EPERM means that it
      // exists but belongs to another user. Zero and negative ids address process groups, so they
      // are excluded.
      alive = pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
    }
    sqlite3_result_int(c, alive ? 1 : 0);
  }
  const int64_t FSessionId = SessionStarted();

  // SYS_CONTEXT('USERENV', 'SESSION_USER' | 'CURRENT_SCHEMA').
  static void SysContext(sqlite3_context* c, int, sqlite3_value** a) {
    auto* self = static_cast<TSQLiteConnection*>(sqlite3_user_data(c));
    // An SQL NULL arrives as a null pointer, hence the test before comparing. An unknown namespace
    // or name gives NULL.
    const char* ns = reinterpret_cast<const char*>(sqlite3_value_text(a[0]));
    const char* name = reinterpret_cast<const char*>(sqlite3_value_text(a[1]));
    std::string value;
    if (ns && name && SqlSameName(ns, "USERENV")) {
      if (SqlSameName(name, "SESSION_USER")) value = self->FUser;
      if (SqlSameName(name, "CURRENT_SCHEMA")) value = self->FSchema;
    }
    if (value.empty())
      sqlite3_result_null(c);
    else
      sqlite3_result_text(c, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }

  // The schema's catalogue function REQUEST('OBJECT', 'PACKAGE', name, NULL):
  // '1' when the schema holds the package, else '0'.
  static void Request(sqlite3_context* c, int, sqlite3_value** a) {
    auto* self = static_cast<TSQLiteConnection*>(sqlite3_user_data(c));
    auto text = [&](int i) {
      const char* v = reinterpret_cast<const char*>(sqlite3_value_text(a[i]));
      return std::string(v ? v : "");
    };
    bool found = false;
    if (SqlSameName(text(0), "OBJECT") && SqlSameName(text(1), "PACKAGE")) {
      // An exception must not travel through SQLite's C code, so it is turned into an SQL error of
      // the calling statement.
      try {
        found = self->Scalar("SELECT COUNT(*) FROM " + self->FSchema + ".ZK$PACKAGE_SOURCE WHERE NAME = :NAME",
                             {{"NAME", SqlUpper(text(2))}})
                    .AsInteger() > 0;
      } catch (const Exception& e) {
        sqlite3_result_error(c, e.Message().c_str(), -1);
        return;
      }
    }
    sqlite3_result_text(c, found ? "1" : "0", 1, SQLITE_TRANSIENT);
  }

  void Exec(const std::string& sql) { Check(FDb, sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, nullptr), sql); }

  // Attaches first, then reads the file and creates its temporary tables. When the second stage
  // fails, the name is removed and the file detached, so the connection is not left with a
  // half-attached schema.
  void Attach(const std::string& schema, const std::string& path) {
    const std::string context = "sqlite:" + path;
    if (!IsName(schema))
      throw EDBDriverError(context, OraMessage(ora::InvalidIdentifier, "invalid schema name \"" + schema + "\""),
                           ora::InvalidIdentifier);
    if (HasSchema(schema))
      throw EDBDriverError(context, OraMessage(ora::UniqueConstraint, "schema " + schema + " is attached already"),
                           ora::UniqueConstraint);
    try {
      // ATTACH takes the file as an expression, so the path can be bound and needs no quoting. The
      // schema name cannot, hence the name check above.
      auto attach = Prepare("ATTACH DATABASE :FILE AS " + schema);
      attach->Bind("FILE", path);
      attach->Execute();
    } catch (const EDBDriverError& e) {
      throw EDBDriverError(context, e.DriverMessage(), ora::CannotConnect);
    }
    FSchemas.insert(schema);
    FCache.Clear();  // names translate differently with another schema
    try {
      Scalar("SELECT COUNT(*) FROM " + schema + ".sqlite_master");  // fails on a file that is not a database
      CreateTempTables(schema);
    } catch (const EDBDriverError& e) {
      FSchemas.erase(schema);
      FCache.Clear();
      // Run directly and its result ignored, so that a failing DETACH does not hide the error that
      // led here.
      sqlite3_exec(FDb, ("DETACH DATABASE " + schema).c_str(), nullptr, nullptr, nullptr);
      throw EDBDriverError(context, e.DriverMessage(), e.ErrorCode() ? e.ErrorCode() : ora::CannotConnect);
    }
  }

  void CreateTempTables(const std::string& schema) {
    // A file without this list table has no temporary tables to create.
    if (Scalar("SELECT COUNT(*) FROM " + schema + ".sqlite_master WHERE name = 'ZK$TEMP_TABLE'").AsInteger() == 0)
      return;
    auto cursor = OpenQuery("SELECT NAME, DDL FROM " + schema + ".ZK$TEMP_TABLE");
    while (cursor->Next()) {
      // Stored in upper case because the translator asks with upper-case names.
      FTempTables.insert(SqlUpper(VarToStr(cursor->Value(0))));
      // Statements translated before this name was known would still point at the schema's table,
      // so they are discarded.
      FCache.Clear();
      Exec(TempTableDDL(VarToStr(cursor->Value(1))));
    }
  }

  sqlite3* FDb = nullptr;
  std::string FSchema;
  std::string FUser;
  std::set<std::string> FSchemas;
  std::set<std::string> FTempTables;
  // The lambdas look the sets up at each translation, so schemas and tables added later are
  // recognised without rebuilding the context.
  TOracleSqlContext FContext{[this](std::string_view s) { return HasSchema(s); },
                             [this](std::string_view t) { return FTempTables.count(std::string(t)) > 0; }};
  TDBRoutineEngine FRoutines;
  // Compiles through Prepare, so cached statements are translated in the same way as others.
  TDBStatementCache FCache{[this](std::string_view sql) { return Prepare(sql); }};
};

}  // namespace

TDBConnectionPtr SQLiteConnect(const std::string& arguments) { return std::make_shared<TSQLiteConnection>(arguments); }
