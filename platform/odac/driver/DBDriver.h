// The database driver layer under the data-access components: connections,
// statements with named binds, forward-only cursors, transactions, and the
// centre's stored routines. Values travel as Variants; dates as TDateTime.
//
// A connection is opened by a connection string "driver:arguments", for
// example "sqlite:/data/zk.db", "sqlite:/data/zk.db?schema=ZK&user=OPER" or
// "postgresql://zk@/centre?host=/run/zk&schema=ZK".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "System.h"
#include "Variant.h"

// ---------------------------------------------------------------------------
// Errors

// A database failure: the statement text or routine name it happened in, the
// driver's message and, where one fits, the Oracle error number (1403 for
// ORA-01403 "no data found"). Message() is the Oracle-style text followed by
// the context on a second line.
class EDBDriverError : public EDatabaseError {
  ZK_CLASS(EDBDriverError, EDatabaseError)
 public:
  EDBDriverError(std::string context, std::string driverMessage, int errorCode = 0);

  const std::string& Context() const { return FContext; }
  const std::string& DriverMessage() const { return FDriverMessage; }
  int ErrorCode() const { return FErrorCode; }

 private:
  std::string FContext;
  std::string FDriverMessage;
  int FErrorCode;
};

// Oracle error numbers the layer raises itself.
namespace ora {
constexpr int UniqueConstraint = 1;        // ORA-00001
constexpr int ResourceBusy = 54;           // ORA-00054 (a row lock not granted in time)
constexpr int Deadlock = 60;               // ORA-00060
constexpr int InvalidIdentifier = 904;     // ORA-00904
constexpr int TableNotFound = 942;         // ORA-00942
constexpr int CannotInsertNull = 1400;     // ORA-01400
constexpr int NoDataFound = 1403;          // ORA-01403
constexpr int TooManyRows = 1422;          // ORA-01422
constexpr int InvalidNumber = 1722;        // ORA-01722
constexpr int InvalidMonth = 1843;         // ORA-01843
constexpr int NotValidDate = 1858;         // ORA-01858
constexpr int ValueError = 6502;           // ORA-06502
constexpr int CompilationError = 6550;     // ORA-06550
constexpr int CannotConnect = 12154;       // ORA-12154
}  // namespace ora

// "ORA-01403: no data found" for a number and a text.
std::string OraMessage(int errorCode, std::string_view text);

// ---------------------------------------------------------------------------
// Types

// The declared type class of a column or routine parameter.
enum class TDBType { dtUnknown, dtString, dtInteger, dtFloat, dtDate, dtBlob, dtCursor, dtArray };

std::string DBTypeName(TDBType type);

struct TDBColumn {
  std::string Name;
  TDBType Type = TDBType::dtUnknown;
  int Size = 0;  // characters of a string column; 0 for other types
};

// One named bind value. Type dtBlob sends a string's bytes as a BLOB.
struct TDBParam {
  std::string Name;
  Variant Value;
  TDBType Type = TDBType::dtUnknown;
};
using TDBParams = std::vector<TDBParam>;

// ---------------------------------------------------------------------------
// Cursors and statements

// A forward-only result: Next() moves to the next row (false after the last);
// values are read column by column from the current row. Column metadata is
// known before the first Next().
class IDBCursor {
 public:
  virtual ~IDBCursor() = default;
  virtual int ColumnCount() const = 0;
  virtual const TDBColumn& Column(int index) const = 0;
  virtual bool Next() = 0;
  // Null for SQL NULL; dates as varDate, integers as varInteger/varInt64,
  // other numbers as varDouble, texts and BLOB bytes as strings.
  virtual Variant Value(int index) const = 0;

  // The value Value gives, without building a Variant: Kind tells which of
  // I, F or S holds it (a text is a view valid until the next Next). A
  // driver answers false where it has no such way, and the caller then
  // asks Value.
  struct TValueView {
    enum TKind : uint8_t { Null, Integer, Float, Date, Text };
    TKind Kind = Null;
    int64_t I = 0;
    double F = 0;
    std::string_view S;
  };
  virtual bool ValueView(int /*index*/, TValueView& /*out*/) const { return false; }

  // The index of a column by name, letter case ignored; -1 when absent.
  int ColumnIndex(std::string_view name) const;
};

// A prepared statement. Binds are real bind parameters: ":NAME" in the text,
// the name compared without regard to letter case; a value never becomes
// part of the SQL text. Bindings stay until changed or cleared.
class IDBStatement {
 public:
  virtual ~IDBStatement() = default;
  virtual const std::string& SQL() const = 0;
  // The distinct bind names of the text, upper-cased, in order of appearance.
  virtual const std::vector<std::string>& ParamNames() const = 0;
  // Raises EDBDriverError when the text has no such bind.
  virtual void Bind(std::string_view name, const Variant& value,
                    TDBType type = TDBType::dtUnknown) = 0;
  void Bind(const TDBParams& params);
  virtual void ClearBindings() = 0;
  // Runs a row-returning statement. The cursor stays valid while the
  // statement lives and is not executed again.
  virtual std::unique_ptr<IDBCursor> Open() = 0;
  // Runs any statement; the number of rows changed.
  virtual int64_t Execute() = 0;
  // Runs a statement whose count nobody reads (a data change of a stored
  // routine, under its savepoint). A server driver may send it with the
  // connection's next statement instead, in one round trip; its failure is
  // then raised by that statement, at the latest by the release of the
  // savepoint.
  virtual void ExecuteDeferred() { Execute(); }
};

// ---------------------------------------------------------------------------
// Stored routines (package procedures and functions of the schema)

enum class TDBParamDirection { pdInput, pdOutput, pdInputOutput, pdResult };

struct TDBRoutineParam {
  std::string Name;  // upper case; a function's result is "RESULT"
  TDBType Type = TDBType::dtUnknown;
  TDBParamDirection Direction = TDBParamDirection::pdInput;

  bool IsInput() const {
    return Direction == TDBParamDirection::pdInput || Direction == TDBParamDirection::pdInputOutput;
  }
  bool IsOutput() const { return Direction != TDBParamDirection::pdInput; }
};

// The declared signature of one routine (one overload).
struct TDBRoutineSignature {
  std::string Package;  // empty for a routine outside packages
  std::string Name;
  int Overload = 1;     // 1, 2, ... among routines of the same name
  std::vector<TDBRoutineParam> Params;

  std::string FullName() const { return Package.empty() ? Name : Package + "." + Name; }
  bool IsFunction() const;
  const TDBRoutineParam* FindParam(std::string_view name) const;
};

// What a routine call gives back: the scalar outputs (in-out, out and the
// function result) and the cursors it opened, each by parameter name.
class TDBCallResult {
 public:
  // Raises EDBDriverError when the routine has no such output.
  const Variant& Value(std::string_view name) const;
  bool HasValue(std::string_view name) const;
  // The cursor output of that name, or the first one when the name is empty;
  // raises when there is none. A cursor can be taken once.
  std::unique_ptr<IDBCursor> TakeCursor(std::string_view name = {});
  bool HasCursor(std::string_view name = {}) const;
  const std::string& RoutineName() const { return FRoutine; }

  // Filled by the routine engine.
  void SetRoutineName(std::string name) { FRoutine = std::move(name); }
  void SetValue(const std::string& name, Variant value);
  void SetCursor(const std::string& name, std::unique_ptr<IDBCursor> cursor);

 private:
  std::string FRoutine;
  std::vector<std::pair<std::string, Variant>> FValues;
  std::vector<std::pair<std::string, std::unique_ptr<IDBCursor>>> FCursors;
};

// ---------------------------------------------------------------------------
// Bulk loading

// Rows for one table, loaded in bulk where the engine has a way (COPY on
// PostgreSQL). Rows are kept until a batch fills, the connection runs its
// next statement or commits; a failing row raises there.
class IDBBulkLoad {
 public:
  virtual ~IDBBulkLoad() = default;
  // The values in the column order given when the load began.
  virtual void Row(const std::vector<Variant>& values) = 0;
};

// ---------------------------------------------------------------------------
// Connections

class IDBConnection {
 public:
  virtual ~IDBConnection() = default;

  virtual std::string DriverName() const = 0;
  // The schema that unqualified names and routine names resolve in.
  virtual std::string SchemaName() const = 0;
  virtual std::string UserName() const = 0;
  // Makes another database reachable as SCHEMA.OBJECT.
  virtual void AttachSchema(const std::string& schema, const std::string& location) = 0;
  virtual bool HasSchema(std::string_view schema) const = 0;

  // The SQL is written in the Oracle dialect; the driver supplies what its
  // engine lacks. One statement per text.
  virtual std::unique_ptr<IDBStatement> Prepare(std::string_view sql) = 0;
  // A statement for the text from the connection's cache of prepared
  // statements (see StatementCache.h), or a fresh one where the driver keeps
  // none. ExecSQL, OpenQuery, Scalar and routine calls go through it.
  virtual std::unique_ptr<IDBStatement> PrepareCached(std::string_view sql) { return Prepare(sql); }
  // The driver's statement cache; nullptr where it keeps none.
  virtual class TDBStatementCache* StatementCache() { return nullptr; }
  int64_t ExecSQL(std::string_view sql, const TDBParams& params = {});
  // The statement is kept alive with the cursor.
  std::unique_ptr<IDBCursor> OpenQuery(std::string_view sql, const TDBParams& params = {});
  // The first column of the first row; Null when there is no row.
  Variant Scalar(std::string_view sql, const TDBParams& params = {});

  virtual void StartTransaction() = 0;  // raises when one is active
  virtual void Commit() = 0;            // no-op outside a transaction
  virtual void Rollback() = 0;          // no-op outside a transaction
  virtual bool InTransaction() const = 0;

  // Routines by name: "ROUTINE", "PACKAGE.ROUTINE", "SCHEMA.ROUTINE" or
  // "SCHEMA.PACKAGE.ROUTINE", letter case ignored. Unknown names raise
  // EDBDriverError naming the routine.
  virtual std::vector<TDBRoutineSignature> DescribeRoutine(std::string_view name) = 0;
  // Calls the overload whose parameters cover the named values (the
  // outputs may be listed too); inputs not given are NULL. A name the
  // routine does not declare raises. A failing routine leaves no change.
  virtual TDBCallResult CallRoutine(std::string_view name, const TDBParams& params) = 0;
  // Calls with the inputs in declaration order (the overload with that many
  // inputs).
  virtual TDBCallResult CallRoutinePositional(std::string_view name,
                                              const std::vector<Variant>& inputs) = 0;
  // A package variable or constant of this session ("PACKAGE.NAME" or with a
  // schema in front), initialised at the package's first use.
  virtual Variant PackageVariable(std::string_view package, std::string_view name) = 0;

  // Whether the cursors opened from now on are read to their end before
  // anything else is sent (a data set that loads every row when it opens).
  // A server driver may then send their rows at once instead of holding
  // them on the server for fetches.
  virtual void SetReadsWhole(bool /*whole*/) {}

  // A bulk load into TABLE (of the connection's schema), or none when the
  // engine has no faster way than one INSERT per row.
  virtual std::unique_ptr<IDBBulkLoad> BeginBulkLoad(const std::string& table,
                                                     const std::vector<std::string>& columns) {
    (void)table;
    (void)columns;
    return nullptr;
  }
};

using TDBConnectionPtr = std::shared_ptr<IDBConnection>;

// Opens a prepared, bound statement; the cursor keeps the statement alive.
std::unique_ptr<IDBCursor> DBOpenCursor(std::unique_ptr<IDBStatement> statement);

// Opens a connection by its string; raises EDBDriverError for an unknown
// driver or a database that cannot be opened.
TDBConnectionPtr DBConnect(const std::string& connectionString);

// Drivers are known by the prefix of the connection string.
using TDBDriverFactory = std::function<TDBConnectionPtr(const std::string& arguments)>;
void RegisterDBDriver(const std::string& prefix, TDBDriverFactory factory);
