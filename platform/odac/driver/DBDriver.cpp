/*
 * Holds the engine-independent half of the driver layer: the registry that picks a driver by
 * connection-string prefix, the result object of routine calls, and the shortcuts that prepare,
 * bind and run a statement in one go. DBConnect looks up a factory and returns the connection it
 * makes; the shortcuts then work on that connection through its virtual methods. Names of columns,
 * parameters and outputs are compared with SqlSameName throughout.
 */
#include "DBDriver.h"

#include <cstdio>
#include <mutex>

#include "SQLiteDriver.h"
#include "SqlLexer.h"
#ifdef ZK_HAVE_LIBPQ
#include "PostgresDriver.h"
#endif

namespace {

std::string ErrorText(const std::string& context, const std::string& message) {
  return context.empty() ? message : message + "\r\n" + context;
}

// A cursor that owns the statement it reads from.
class TOwningCursor : public IDBCursor {
 public:
  explicit TOwningCursor(std::unique_ptr<IDBStatement> statement)
      : FStatement(std::move(statement)), FCursor(FStatement->Open()) {}
  int ColumnCount() const override { return FCursor->ColumnCount(); }
  const TDBColumn& Column(int index) const override { return FCursor->Column(index); }
  bool Next() override { return FCursor->Next(); }
  Variant Value(int index) const override { return FCursor->Value(index); }
  bool ValueView(int index, TValueView& out) const override { return FCursor->ValueView(index, out); }

 private:
  // Declared before the cursor on purpose: the statement is set first, since the cursor is opened
  // from it, and destroyed last, since the cursor reads from it.
  std::unique_ptr<IDBStatement> FStatement;
  std::unique_ptr<IDBCursor> FCursor;
};

// Keys are upper case because registration and lookup both upper-case the prefix. Lock guards the
// map.
struct TDriverRegistry {
  std::mutex Lock;
  std::map<std::string, TDBDriverFactory> Factories {
    {"SQLITE", &SQLiteConnect},
#ifdef ZK_HAVE_LIBPQ
        {"POSTGRESQL", &PostgresConnect},
        {"POSTGRES", &PostgresConnect},  // libpq's other name of the scheme
#endif
  };
};

TDriverRegistry& Registry() {
  // Created at first use, so a driver may register from another file's static initialiser whatever
  // the start-up order.
  static TDriverRegistry registry;
  return registry;
}

}  // namespace

EDBDriverError::EDBDriverError(std::string context, std::string driverMessage, int errorCode)
    : EDatabaseError(ErrorText(context, driverMessage)),
      FContext(std::move(context)),
      FDriverMessage(std::move(driverMessage)),
      FErrorCode(errorCode) {}

std::string OraMessage(int errorCode, std::string_view text) {
  char code[16];
  // Pads to five digits: 1 gives "ORA-00001: " and 12154 gives "ORA-12154: ".
  std::snprintf(code, sizeof code, "ORA-%05d: ", errorCode);
  return code + std::string(text);
}

std::string DBTypeName(TDBType type) {
  switch (type) {
    case TDBType::dtString: return "VARCHAR2";
    case TDBType::dtInteger: return "INTEGER";
    case TDBType::dtFloat: return "NUMBER";
    case TDBType::dtDate: return "DATE";
    case TDBType::dtBlob: return "BLOB";
    case TDBType::dtCursor: return "CURSOR";
    case TDBType::dtArray: return "ARRAY";
    case TDBType::dtUnknown: break;
  }
  return "UNKNOWN";
}

int IDBCursor::ColumnIndex(std::string_view name) const {
  // When two columns share a name, the first one is found.
  for (int i = 0; i < ColumnCount(); ++i)
    if (SqlSameName(Column(i).Name, name)) return i;
  return -1;
}

void IDBStatement::Bind(const TDBParams& params) {
  for (const TDBParam& p : params) Bind(p.Name, p.Value, p.Type);
}

// ---------------------------------------------------------------------------

bool TDBRoutineSignature::IsFunction() const {
  for (const TDBRoutineParam& p : Params)
    if (p.Direction == TDBParamDirection::pdResult) return true;
  return false;
}

const TDBRoutineParam* TDBRoutineSignature::FindParam(std::string_view name) const {
  // The pointer refers into Params and is valid until that vector changes or the signature goes
  // away.
  for (const TDBRoutineParam& p : Params)
    if (SqlSameName(p.Name, name)) return &p;
  return nullptr;
}

const Variant& TDBCallResult::Value(std::string_view name) const {
  // An output that is NULL is still found and returned; the error is for a name that was not set
  // at all.
  for (const auto& [n, v] : FValues)
    if (SqlSameName(n, name)) return v;
  throw EDBDriverError(FRoutine, OraMessage(ora::InvalidIdentifier,
                                            "routine has no output " + SqlUpper(name)),
                       ora::InvalidIdentifier);
}

bool TDBCallResult::HasValue(std::string_view name) const {
  for (const auto& [n, v] : FValues)
    if (SqlSameName(n, name)) return true;
  return false;
}

std::unique_ptr<IDBCursor> TDBCallResult::TakeCursor(std::string_view name) {
  // Moving a cursor out leaves its entry with a null pointer, which the test on c skips. With
  // DATASET and TOTALS, two calls without a name give DATASET, then TOTALS, and a third raises.
  for (auto& [n, c] : FCursors)
    if (c && (name.empty() || SqlSameName(n, name))) return std::move(c);
  throw EDBDriverError(FRoutine, OraMessage(ora::InvalidIdentifier,
                                            name.empty() ? std::string("routine returned no cursor")
                                                         : "routine has no cursor " + SqlUpper(name)),
                       ora::InvalidIdentifier);
}

bool TDBCallResult::HasCursor(std::string_view name) const {
  // Entries already taken count as absent, so this agrees with what TakeCursor would find.
  for (const auto& [n, c] : FCursors)
    if (c && (name.empty() || SqlSameName(n, name))) return true;
  return false;
}

void TDBCallResult::SetValue(const std::string& name, Variant value) {
  // A second value for the same name replaces the first in its place, so names stay unique.
  for (auto& [n, v] : FValues)
    if (SqlSameName(n, name)) { v = std::move(value); return; }
  FValues.emplace_back(name, std::move(value));
}

void TDBCallResult::SetCursor(const std::string& name, std::unique_ptr<IDBCursor> cursor) {
  // Appends without looking for the name; cursors of equal name are handed out in the order they
  // were set.
  FCursors.emplace_back(name, std::move(cursor));
}

// ---------------------------------------------------------------------------

int64_t IDBConnection::ExecSQL(std::string_view sql, const TDBParams& params) {
  auto statement = PrepareCached(sql);
  statement->Bind(params);
  return statement->Execute();
}

std::unique_ptr<IDBCursor> IDBConnection::OpenQuery(std::string_view sql, const TDBParams& params) {
  auto statement = PrepareCached(sql);
  statement->Bind(params);
  // The statement is a local here, so it moves into the cursor; otherwise it would be gone before
  // the caller read a row.
  return DBOpenCursor(std::move(statement));
}

std::unique_ptr<IDBCursor> DBOpenCursor(std::unique_ptr<IDBStatement> statement) {
  return std::make_unique<TOwningCursor>(std::move(statement));
}

Variant IDBConnection::Scalar(std::string_view sql, const TDBParams& params) {
  auto statement = PrepareCached(sql);
  statement->Bind(params);
  auto cursor = statement->Open();
  // Reads one row at most: further rows are ignored and raise nothing. No row, or a result without
  // columns, gives Null.
  return cursor->Next() && cursor->ColumnCount() > 0 ? cursor->Value(0) : Variant::Null();
}

void RegisterDBDriver(const std::string& prefix, TDBDriverFactory factory) {
  TDriverRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  // Registering a known prefix again replaces its factory, built-in ones included.
  registry.Factories[SqlUpper(prefix)] = std::move(factory);
}

TDBConnectionPtr DBConnect(const std::string& connectionString) {
  const size_t colon = connectionString.find(':');
  const std::string prefix = SqlUpper(connectionString.substr(0, colon));
  TDBDriverFactory factory;
  {
    TDriverRegistry& registry = Registry();
    // The factory is copied under the lock and called after its release, so a slow connect does
    // not hold up others and a factory may itself register a driver without deadlock.
    std::lock_guard guard(registry.Lock);
    auto it = registry.Factories.find(prefix);
    // Without a colon the whole text became the prefix, so a bare "sqlite" would match; the colon
    // test rejects it.
    if (colon != std::string::npos && it != registry.Factories.end()) factory = it->second;
  }
  if (!factory)
    throw EDBDriverError(connectionString,
                         OraMessage(ora::CannotConnect, "no database driver for the connection string"),
                         ora::CannotConnect);
  return factory(connectionString.substr(colon + 1));
}
