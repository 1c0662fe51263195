#include "PostgresDriver.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <list>
#include <set>
#include <unordered_map>

#include "DBRoutines.h"
#include "DateTime.h"
#include "OracleTranslator.h"
#include "PgSupport.h"
#include "SqlLexer.h"
#include "StatementCache.h"
#include "SysUtils.h"

namespace {

constexpr Oid OidBool = 16, OidBytea = 17, OidInt8 = 20, OidInt2 = 21, OidInt4 = 23, OidFloat4 = 700,
              OidFloat8 = 701, OidBpchar = 1042, OidVarchar = 1043, OidDate = 1082, OidTimestamp = 1114,
              OidTimestamptz = 1184, OidNumeric = 1700;
constexpr int FetchRows = 1000;         // rows per FETCH of a cursor
constexpr size_t PreparedKept = 256;    // server-side prepared statements kept per session
constexpr size_t BulkBatchRows = 20000;  // rows per COPY
constexpr size_t OpensTracked = 4096;    // query texts whose opens are counted per session
// The server plans a prepared statement's first runs for their values; the
// runs after those are made with one plan kept for any values. A statement
// keeps that plan for good when planning it for its values takes the server
// a millisecond or more, or a quarter of one and at least half its fastest
// planned run (asked of the server once, before its first run with the kept
// plan), and its runs with the kept plan took, on average, at most its
// planned runs' time less half that planning: the planning, often most of a
// short query's time, is saved. Where the server was not asked, the kept
// plan's slowest run must have taken at most half the fastest planned run
// (the first, which warms the caches, apart) and saved a millisecond. The
// first run with the kept plan, which makes it, is left out of its times.
// The kept plan is made with a wider search of join orders than the server's
// default; one that runs twice far longer than the planned runs did on
// average is made again within the session's own bounds and judged afresh,
// and where that one too runs twice far longer the statement is planned for
// its values every time from then on; for the others the server chooses.
// Runs of other values differ in their work, so that only a clear gain is
// taken for one; and a statement that keeps its plan has the session's plan
// setting changed around it, which a small gain does not pay for. A
// statement left to the server whose runs with the kept plan took on average
// at most a tenth of a millisecond more than its planned ones, none of them
// long, runs under whichever setting the session has: a change of the
// setting each time it follows one that keeps its plan (a report that
// alternates two statements per client) would cost as much.
constexpr int CustomRuns = 5, GenericRunsJudged = 4;
// A prepared statement is prepared again each time its runs double, from
// RemadeFrom on, so that the plan the server keeps for it (the driver's or
// its own choice) is made again for the tables as they are: a table that
// the runs themselves fill (an invoice's rows, one per client) outgrows the
// plan made when it held a few rows, and a scan of it per run makes the
// work grow with the square of the runs.
constexpr int RemadeFrom = 64;
constexpr double GenericSlower = 2.0, GenericSlowerMs = 1.0, GenericFaster = 0.5, GenericGainMs = 1.0;
constexpr double GenericShareMs = 0.25;
constexpr double EitherSlowerMs = 0.1;
// A data set's query whose planned runs (the first apart) each took 8 ms or
// more beside their planning, and which does not keep its plan, is planned
// for its values every time.
constexpr double LongRunMs = 8.0;
// A routine's data change whose judged prepared runs (the first, which warms
// the caches, and the first with the kept plan, which makes it, apart) never
// took longer to their answer than this waits for the round trip of the next
// statement (see TPgSession::Defer): a run slow later, one in thousands on a
// busy machine, does not make every run after it cost a round trip.
constexpr double DeferredMs = 2.0;
// The clock prepared runs are timed with, in milliseconds.
double RunClockMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// What the judging takes a run and a planning to have cost (PgSetJudgedTimes).
std::atomic<TPgJudgedTime> JudgedRunTime{nullptr}, JudgedPlanningTime{nullptr};
double Judged(const std::atomic<TPgJudgedTime>& replaced, double measuredMs) {
  const TPgJudgedTime f = replaced.load(std::memory_order_relaxed);
  return f ? f(measuredMs) : measuredMs;
}

// The memory a sort or hash of a session may take before it goes to disk,
// where nothing else set it (TPgConnection).
constexpr const char* SessionWorkMem = "64MB";

constexpr int BindMissing = 1006;
constexpr int InvalidStatement = 900;

using TResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

TResultPtr Wrap(PGresult* r) { return TResultPtr(r, &PQclear); }

// The Oracle number of a server error (its SQLSTATE), 0 when none fits.
int OracleCode(const std::string& state, const std::string& message) {
  if (size_t at = message.find("ORA-"); at != std::string::npos) return std::atoi(message.c_str() + at + 4);
  static const std::map<std::string, int> codes{
      {"23505", ora::UniqueConstraint}, {"23502", ora::CannotInsertNull}, {"42P01", ora::TableNotFound},
      {"42703", ora::InvalidIdentifier}, {"42883", ora::InvalidIdentifier}, {"55P03", ora::ResourceBusy},
      {"40P01", ora::Deadlock},          {"22P02", ora::InvalidNumber},     {"22007", ora::NotValidDate},
      {"22008", ora::NotValidDate},      {"42601", InvalidStatement},       {"22012", 1476},
      {"22001", 12899},                  {"23503", 2291},                   {"40001", 8177},
      {"57014", 1013},                   {"22003", 1426}};
  auto it = codes.find(state);
  if (it != codes.end()) return it->second;
  if (state.rfind("08", 0) == 0) return 3113;  // ORA-03113: end-of-file on communication channel
  return 0;
}

// The server's message with its Oracle number in front (the message of our
// own functions carries it already).
std::string ServerMessage(const PGresult* r, PGconn* conn, int& code) {
  const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string message = primary ? primary : (conn ? PQerrorMessage(conn) : "connection lost");
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  code = OracleCode(state ? state : "08000", message);
  if (size_t at = message.find("ORA-"); at != std::string::npos) return message.substr(at);
  return code ? OraMessage(code, message) : message;
}

[[noreturn]] void Raise(const PGresult* r, PGconn* conn, const std::string& context) {
  int code = 0;
  std::string message = ServerMessage(r, conn, code);
  throw EDBDriverError(context, std::move(message), code);
}

bool IsName(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) return false;
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---------------------------------------------------------------------------
// Values as text

std::string DateText(TDateTime d) {
  int y, m, day, h, mi, s, ms;
  DecodeDateTime(d, y, m, day, h, mi, s, ms);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, day, h, mi, s, ms);
  return buf;
}

// Reads a whole number of up to nine digits at text (a sign allowed) up to
// end; false when there is none.
bool ReadWhole(const char*& text, const char* end, int& value) {
  const char* at = text;
  const bool minus = at < end && *at == '-';
  if (at < end && (*at == '+' || *at == '-')) ++at;
  const char* const first = at;
  int v = 0;
  for (; at < end && at - first < 9 && *at >= '0' && *at <= '9'; ++at) v = v * 10 + (*at - '0');
  if (at == first || (at < end && *at >= '0' && *at <= '9')) return false;
  value = minus ? -v : v;
  text = at;
  return true;
}

// The server's ISO text of a date or a time stamp ("2024-03-05",
// "2024-03-05 14:30:00.25"); what follows the seconds (a zone) is left.
bool ParseDateText(const char* text, size_t length, TDateTime& result) {
  const char* at = text;
  const char* const end = text + length;
  int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!ReadWhole(at, end, y) || at == end || *at++ != '-' || !ReadWhole(at, end, m) || at == end ||
      *at++ != '-' || !ReadWhole(at, end, d))
    return false;
  int ms = 0;
  if (at < end && (*at == ' ' || *at == 'T')) {
    const char* time = at + 1;
    if (ReadWhole(time, end, h) && time < end && *time++ == ':' && ReadWhole(time, end, mi) && time < end &&
        *time++ == ':' && ReadWhole(time, end, s)) {
      // The fraction to the nearest millisecond, a half up.
      if (time < end && *time == '.') {
        auto digit = [&] { return time < end && std::isdigit(static_cast<unsigned char>(*time)); };
        ++time;
        int places = 0;
        for (; places < 3 && digit(); ++places) ms = ms * 10 + (*time++ - '0');
        for (int place = places; place < 3; ++place) ms *= 10;
        if (places == 3 && digit() && *time >= '5') ++ms;
      }
    } else {
      h = mi = s = 0;
    }
  }
  if (ms >= 1000) ms = 999;
  if (!TryEncodeDate(y, m, d, result)) return false;
  result = EncodeDateTime(y, m, d, h, mi, s, ms);
  return true;
}

// A number of the server's text form: the C locale's, as strtod reads it.
// A decimal of up to fifteen digits is its digits over a power of ten: both
// are exact doubles, so the one division gives the nearest double, as a
// full reading does.
double NumberOfText(const char* text, size_t length) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* at = text;
  const char* const end = text + length;
  const bool minus = at < end && *at == '-';
  if (minus) ++at;
  int64_t digits = 0;
  int count = 0, places = -1;
  for (; at < end && count <= 15; ++at) {
    if (*at >= '0' && *at <= '9') {
      digits = digits * 10 + (*at - '0');
      ++count;
      if (places >= 0) ++places;
    } else if (*at == '.' && places < 0) {
      places = 0;
    } else {
      break;
    }
  }
  if (at == end && count > 0 && count <= 15) {
    const double v = static_cast<double>(digits) / kPowers[places > 0 ? places : 0];
    return minus ? -v : v;
  }
  double v = 0;
  const auto [stop, error] = std::from_chars(text, end, v);
  if (error == std::errc() && stop == end) return v;
  return std::strtod(text, nullptr);
}

// The shortest text that reads back as the same double.
std::string NumberText(double v) {
  char buf[40];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

Variant IntegerValue(int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int>(v));
  return Variant(v);
}

std::string HexDecode(const char* text, size_t length) {
  std::string out;
  if (length < 2 || text[0] != '\\' || text[1] != 'x') return std::string(text, length);
  auto nibble = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10); };
  for (size_t i = 2; i + 1 < length; i += 2) out += static_cast<char>(nibble(text[i]) * 16 + nibble(text[i + 1]));
  return out;
}

TDBColumn ColumnOf(const PGresult* r, int i) {
  TDBColumn c;
  std::string name = PQfname(r, i);
  bool folded = true;  // an unquoted name comes back in lower case
  for (char ch : name)
    if (std::isupper(static_cast<unsigned char>(ch))) folded = false;
  c.Name = folded ? SqlUpper(name) : name;
  const int mod = PQfmod(r, i);
  switch (PQftype(r, i)) {
    case OidInt2:
    case OidInt4:
    case OidInt8:
    case OidBool: c.Type = TDBType::dtInteger; break;
    case OidNumeric:
      // numeric(p, 0) holds whole numbers; numeric without a scale (sums,
      // NUMBER) may hold fractions.
      c.Type = mod >= 4 && ((mod - 4) & 0xFFFF) == 0 ? TDBType::dtInteger : TDBType::dtFloat;
      break;
    case OidFloat4:
    case OidFloat8: c.Type = TDBType::dtFloat; break;
    case OidDate:
    case OidTimestamp:
    case OidTimestamptz: c.Type = TDBType::dtDate; break;
    case OidBytea: c.Type = TDBType::dtBlob; break;
    default:
      c.Type = TDBType::dtString;
      c.Size = (PQftype(r, i) == OidVarchar || PQftype(r, i) == OidBpchar) && mod > 4 ? mod - 4 : 4000;
      break;
  }
  return c;
}

// A cell as the cursor's value view gives it: without a Variant, the text
// a view into the result. False for what only Value gives: BLOBs and dates
// of a form the parser does not read.
bool CellView(const PGresult* r, int row, int col, const TDBColumn& column, IDBCursor::TValueView& out) {
  using V = IDBCursor::TValueView;
  // A null's text is empty: only an empty text asks whether it is a null.
  const char* text = PQgetvalue(r, row, col);
  if (text[0] == '\0' && PQgetisnull(r, row, col)) {
    out.Kind = V::Null;
    return true;
  }
  const size_t length = static_cast<size_t>(PQgetlength(r, row, col));
  switch (column.Type) {
    case TDBType::dtInteger: {
      if (PQftype(r, col) == OidBool) {
        out.Kind = V::Integer;
        out.I = text[0] == 't' ? 1 : 0;
        return true;
      }
      const auto [end, error] = std::from_chars(text, text + length, out.I);
      if (error == std::errc() && end == text + length) {
        out.Kind = V::Integer;
        return true;
      }
      out.Kind = V::Float;
      out.F = NumberOfText(text, length);
      return true;
    }
    case TDBType::dtFloat:
      out.Kind = V::Float;
      out.F = std::strcmp(text, "NaN") == 0 ? std::nan("") : NumberOfText(text, length);
      return true;
    case TDBType::dtDate: {
      TDateTime d;
      if (!ParseDateText(text, length, d)) return false;
      out.Kind = V::Date;
      out.F = d.Value;
      return true;
    }
    case TDBType::dtBlob: return false;
    default:
      out.Kind = V::Text;
      out.S = std::string_view(text, length);
      return true;
  }
}

Variant CellValue(const PGresult* r, int row, int col, const TDBColumn& column) {
  using V = IDBCursor::TValueView;
  V v;
  if (CellView(r, row, col, column, v)) {
    switch (v.Kind) {
      case V::Null: return Variant::Null();
      case V::Integer: return IntegerValue(v.I);
      case V::Float: return Variant(v.F);
      case V::Date: return Variant(TDateTime(v.F));
      case V::Text: return Variant(std::string(v.S));
    }
  }
  const char* text = PQgetvalue(r, row, col);
  const size_t length = static_cast<size_t>(PQgetlength(r, row, col));
  if (column.Type == TDBType::dtBlob) return Variant(HexDecode(text, length));
  return Variant(std::string(text, length));  // a date the parser does not read
}

// ---------------------------------------------------------------------------
// Connection state shared by statements and cursors

class TPgSession;

// The binds of a statement as libpq takes them (pointers into the caller's values).
struct TBinds {
  TBinds(const std::vector<Oid>& types, const std::vector<std::string>& values, const std::vector<bool>& nulls,
         const std::vector<int>& formats)
      : Types(types.empty() ? nullptr : types.data()), Formats(formats.empty() ? nullptr : formats.data()),
        Values(values.size()), Lengths(values.size()) {
    for (size_t i = 0; i < values.size(); ++i) {
      Values[i] = nulls[i] ? nullptr : values[i].c_str();
      Lengths[i] = static_cast<int>(values[i].size());
    }
  }
  int Count() const { return static_cast<int>(Values.size()); }

  const Oid* Types;
  const int* Formats;
  std::vector<const char*> Values;
  std::vector<int> Lengths;
};

// One round trip in libpq's pipeline mode: commands sent in segments, each
// ended by a sync (outside a transaction a segment is a transaction of its
// own, so that its failure stays in it), then their results read in order.
// A failed command skips the rest of its segment (PGRES_PIPELINE_ABORTED).
class TTrip {
 public:
  explicit TTrip(PGconn* conn) : FConn(conn), FOpen(PQenterPipelineMode(conn) == 1), FSent(FOpen) {}
  TTrip(const TTrip&) = delete;
  TTrip& operator=(const TTrip&) = delete;
  ~TTrip() { Close(); }

  void Text(const std::string& sql) {
    Sent(PQsendQueryParams(FConn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
  }
  void Params(const std::string& sql, const TBinds& b) {
    Sent(PQsendQueryParams(FConn, sql.c_str(), b.Count(), b.Types, b.Values.data(), b.Lengths.data(), b.Formats, 0));
  }
  void Prepare(const std::string& name, const std::string& sql, const std::vector<Oid>& types) {
    Sent(PQsendPrepare(FConn, name.c_str(), sql.c_str(), static_cast<int>(types.size()),
                       types.empty() ? nullptr : types.data()));
  }
  void Prepared(const std::string& name, const TBinds& b) {
    Sent(PQsendQueryPrepared(FConn, name.c_str(), b.Count(), b.Values.data(), b.Lengths.data(), b.Formats, 0));
  }
  // Ends a segment; the last one sends the trip.
  void Sync() {
    if (FSent && PQpipelineSync(FConn) == 1)
      ++FSyncs;
    else
      FSent = false;
  }
  // Whether every command went out.
  bool Sent() const { return FSent; }

  // The next result, a command's or a sync's (PGRES_PIPELINE_SYNC); a made
  // failure when the connection is lost.
  // A command's result is followed by an empty one (none after a sync),
  // which is read with it, so that the next command's can be asked for
  // row by row.
  TResultPtr Next() {
    for (int empty = 0; empty < 2 && FRead < FSyncs;) {
      PGresult* r = PQgetResult(FConn);
      if (!r) {
        if (PQstatus(FConn) != CONNECTION_OK) break;
        ++empty;
        continue;
      }
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC)
        ++FRead;
      else if (PGresult* more = PQgetResult(FConn))
        PQclear(more);  // not expected: one result per command
      return Wrap(r);
    }
    FRead = FSyncs;  // nothing more will come
    return Wrap(PQmakeEmptyPGresult(FConn, PGRES_FATAL_ERROR));
  }

  // The results of the next segment: its commands' in order, then any
  // failure of the implicit transaction's end (a held cursor's rows read to
  // the end at its commit).
  std::vector<TResultPtr> Segment() {
    std::vector<TResultPtr> out;
    while (FRead < FSyncs) {
      TResultPtr r = Next();
      if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
      out.push_back(std::move(r));
    }
    return out;
  }

  // Reads what is left up to the last sync and leaves pipeline mode.
  void Close() {
    if (!FOpen) return;
    while (FRead < FSyncs) Next();
    while (PGresult* r = PQgetResult(FConn)) PQclear(r);
    PQexitPipelineMode(FConn);
    FOpen = false;
  }

 private:
  void Sent(int ok) { FSent = FSent && ok == 1; }

  PGconn* FConn;
  bool FOpen;
  bool FSent;
  int FSyncs = 0, FRead = 0;
};

bool Succeeded(const PGresult* r) {
  const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// The rows of a prepared query as they come over the connection, one
// result per row. While it is live the connection is busy with it; another
// statement first moves the rest of its rows into memory.
struct TPgStream {
  std::string Key;                // the prepared statement's text and bind types
  std::deque<TResultPtr> Rows;    // received, not read yet
  TResultPtr Failure{nullptr, &PQclear};  // the error that ended it
  bool Live = true;
  std::unique_ptr<TTrip> Trip;  // its round trip, read up to the query's rows
  std::string Guard;            // the savepoint that undoes its failure, if any
};

struct TBulkBuffer {
  std::string Table;
  std::vector<std::string> Columns;
  std::string Data;  // COPY text format
  size_t Rows = 0;
  bool Closed = false;
};

// The name a SAVEPOINT, RELEASE [SAVEPOINT] or ROLLBACK TO [SAVEPOINT] names.
std::string SavepointName(const std::string& sql) {
  TSqlLexer L(sql);
  size_t last = L.Count();
  while (last > 0 && L.IsSymbol(last - 1, ";")) --last;
  return last > 1 ? std::string(L.TextOf(last - 1)) : std::string();
}

bool IsSavepoint(const std::string& sql) {
  TSqlLexer L(sql);
  return L.IsWord(0, "SAVEPOINT");
}

// A session temporary table's rows as the session's statements changed them.
struct TTempRows {
  double Rows = 0;      // now
  double Analysed = 0;  // at its last analysis
  double Changes = 0;   // rows inserted, deleted or updated since
};

class TPgSession {
 public:
  PGconn* Conn = nullptr;
  std::string Schema;  // upper case
  int CursorNumber = 0;
  int ImplicitDepth = 0;  // savepoints of a transaction that SAVEPOINT started
  bool Explicit = false;  // StartTransaction
  std::vector<std::shared_ptr<TBulkBuffer>> Loads;

  ~TPgSession() {
    if (Conn) PQfinish(Conn);
  }

  // While a stream runs the server is busy with it; the transaction is as
  // it was when the stream began.
  PGTransactionStatusType Status() const {
    return !Conn                  ? PQTRANS_UNKNOWN
           : !PendingBegin.empty() ? PQTRANS_INTRANS
           : Streaming             ? StreamStatus
                                   : PQtransactionStatus(Conn);
  }

  // The start of a transaction not sent yet, the caller's (StartTransaction)
  // or a routine's own (BEGIN, its savepoint and those of the routines it
  // calls), sent with the first statement that may change data: one that
  // only reads runs no transaction on the server (its queries each read as
  // of their start, as in one of READ COMMITTED).
  std::vector<std::string> PendingBegin;
  // The savepoints and releases of routines inside a transaction, sent ahead
  // of the next statement in its round trip; a release that follows its
  // savepoint with nothing between takes the savepoint back unsent.
  std::vector<std::string> Queued;

  // Whether a statement sent now (one that may change data with begin)
  // takes the start of the transaction that waits along: deferred changes
  // begin it too.
  bool Begins(bool begin) const { return !PendingBegin.empty() && (begin || !Deferred.empty()); }

  void Begin() {
    if (PendingBegin.empty()) return;
    std::string script;
    for (const std::string& s : PendingBegin) script += (script.empty() ? "" : ";\n") + s;
    PendingBegin.clear();
    Script(script, script);
  }
  bool InTransaction() const { return Conn && Status() != PQTRANS_IDLE; }
  // The server's own transaction state (a routine's transaction not begun
  // there yet is none).
  PGTransactionStatusType ServerStatus() const {
    return !Conn ? PQTRANS_UNKNOWN : Streaming ? StreamStatus : PQtransactionStatus(Conn);
  }

  // A transaction statement of a routine: a savepoint, or the release of
  // one, sent with the next statement.
  void QueueSavepoint(const std::string& sql) { (PendingBegin.empty() ? Queued : PendingBegin).push_back(sql); }
  void QueueRelease(const std::string& sql) {
    std::vector<std::string>& queue = PendingBegin.empty() ? Queued : PendingBegin;
    if (!queue.empty() && IsSavepoint(queue.back()) && SqlSameName(SavepointName(queue.back()), SavepointName(sql))) {
      queue.pop_back();  // nothing ran under it
      return;
    }
    queue.push_back(sql);
  }

  // The data changes of routines whose counts nobody reads, in order, each
  // with what went ahead of it (its plan setting, analyses of the tables it
  // reads): sent ahead of the session's next statement in its round trip,
  // at the latest with the release of the routine's savepoint (and the
  // commit of its own transaction). A failure is raised there under the
  // change's own text.
  struct TDeferred {
    std::string Text;  // a command without binds; empty for a prepared run
    std::string Key;   // the prepared statement's text and bind types
    std::string Context;
    std::vector<Oid> Types;
    std::vector<std::string> Values;
    std::vector<bool> Nulls;
    std::vector<int> Formats;
    std::string TempTarget;  // the session temporary table it changes, if any
    int TempSign = 0;
  };
  std::vector<TDeferred> Deferred;

  // Defers a data change of a routine: one prepared on the server whose
  // runs were judged (its plan is settled) and never took long, inside a
  // transaction, with no bulk load waiting; the run is taken from the
  // caller. False when it is to run now.
  bool Defer(const std::string& sql, TDeferred& run, const std::vector<std::string>& tempReads) {
    if (!Conn || !Loads.empty() || Status() == PQTRANS_IDLE || ServerStatus() == PQTRANS_INERROR) return false;
    std::string key = KeyOf(sql, run.Types);
    const auto it = Opens.find(key);
    if (it == Opens.end() || !Prepared.count(key)) return false;
    TOpened& opened = it->second;
    if (opened.Replan || opened.Runs < CustomRuns + GenericRunsJudged || opened.SlowestMs > DeferredMs) return false;
    NoteUse(opened, key);
    UsePlanMode(PlanModeOf(opened, !run.Types.empty()));
    NoteTempReads(tempReads);
    for (std::string& text : Ahead) {
      TDeferred ahead;
      ahead.Text = std::move(text);
      Deferred.push_back(std::move(ahead));
    }
    Ahead.clear();
    run.Key = std::move(key);
    Deferred.push_back(std::move(run));
    return true;
  }

  // Sends the deferred changes in one round trip with what waits to go
  // ahead of them (the start of the routine's transaction, savepoints) and
  // the commands after; raises the first failure (the rest do not run).
  void SendDeferred(const std::vector<std::string>& after = {}) {
    if (Deferred.empty()) return;
    SettleOrRaise(Deferred.back().Context);
    const PGTransactionStatusType status = PQtransactionStatus(Conn);
    TTrip trip(Conn);
    const size_t apart = SendApart(trip, status);
    TAhead ahead = SendAhead(trip, true, false);
    for (const std::string& text : after) trip.Text(text), ++ahead.Count;
    trip.Sync();
    if (!trip.Sent()) Raise(nullptr, Conn, ahead.Deferred.back().Context);
    for (size_t i = 0; i < apart; ++i) trip.Segment();
    const std::vector<TResultPtr> results = trip.Segment();
    trip.Close();
    const size_t afterFrom = ahead.Count - after.size();
    for (size_t i = 0; i < ahead.Count; ++i) {
      const PGresult* r = i < results.size() ? results[i].get() : nullptr;
      if (!Succeeded(r)) {
        ForgetPlanMode();
        Raise(r, Conn, i >= afterFrom ? after[i - afterFrom] : ContextAt(ahead, i, ahead.Deferred.back().Context));
      }
      NoteDeferred(ahead, i, r);
    }
  }

  // The session's plan setting is not known any more: a transaction or a
  // savepoint rolled back takes the settings made under it along.
  void ForgetPlanMode() { PlanMode = TPlanMode::Unknown; }
  // The session's own bounds of the search of join orders, for the runs
  // planned for their values.
  void SetJoinSearch(const std::string& from, const std::string& join) {
    AutoPlanSettings = PlanSettings("auto", from, join);
    NarrowPlanSettings = PlanSettings("force_generic_plan", from, join);
  }
  // The statement that sets the session's plan setting and bounds of the
  // search of join orders.
  static std::string PlanSettings(const std::string& mode, const std::string& from, const std::string& join) {
    return "SELECT set_config('plan_cache_mode', '" + mode + "', false), set_config('from_collapse_limit', '" + from +
           "', false), set_config('join_collapse_limit', '" + join + "', false)";
  }

  // A query opened before with the same text and bind types, or one whose
  // reader takes every row at once (ReadsWhole), outside a transaction or in
  // one that is not failed, is prepared on the server and its rows streamed:
  // its plan is made once, and its rows are not copied into a store of the
  // server's to be fetched from. A query opened for the first time by a
  // reader that may run other statements between its rows, or one whose
  // rows once had to be read ahead in great number, is a held cursor on the
  // server.
  bool ShouldStream(const std::string& sql, const std::vector<Oid>& types) {
    const PGTransactionStatusType status = Status();
    if (!Conn || !Loads.empty() || !(status == PQTRANS_IDLE || status == PQTRANS_INTRANS)) return false;
    const std::string key = KeyOf(sql, types);
    if (Unstreamed.count(key)) return false;
    if (Opens.size() >= OpensTracked && !Opens.count(key)) Opens.clear();
    return ++Opens[key].Opens > 1 || ReadsWhole;
  }
  bool ReadsWhole = false;

  // Starts the stream of a prepared query in one round trip with what waits
  // to go ahead of it (Trip); inside a transaction the caller began it runs
  // under a savepoint of its own. Its first row (or its end, or its failure)
  // is read, so that the columns are known. Raises when the query fails
  // before its first row.
  std::shared_ptr<TPgStream> Stream(const std::string& sql, const std::vector<Oid>& types,
                                    const std::vector<std::string>& values, const std::vector<bool>& nulls,
                                    const std::vector<int>& formats, const std::string& context) {
    Settle();
    const TBinds binds(types, values, nulls, formats);
    auto stream = std::make_shared<TPgStream>();
    stream->Key = KeyOf(sql, types);
    TOpened& opened = Opens[stream->Key];
    opened.Whole = opened.Whole || ReadsWhole;
    AskPlanning(opened, sql, types, binds);
    for (int attempt = 0;; ++attempt) {
      const PGTransactionStatusType status = PQtransactionStatus(Conn);
      const bool begins = Begins(false);
      const bool savepoint = ImplicitDepth == 0 && (status == PQTRANS_INTRANS || begins);
      UsePlanMode(opened.Replan ? TPlanMode::Auto : PlanModeOf(opened, !types.empty()));
      auto trip = std::make_unique<TTrip>(Conn);
      const size_t apart = SendApart(*trip, status);
      const TAhead ahead = SendAhead(*trip, false, savepoint);
      std::string name;
      const bool prepare = !opened.Replan && !Lookup(stream->Key, name);
      if (prepare) trip->Prepare(name, sql, types);
      if (opened.Replan)
        trip->Params(sql, binds);
      else
        trip->Prepared(name, binds);
      if (ahead.Guard == StatementSavepoint) trip->Text(Release);
      // Timed from the send: the server may hold back what went ahead of
      // the query until the query is done.
      const double start = RunClockMs();
      trip->Sync();
      if (!trip->Sent()) Raise(nullptr, Conn, context);
      for (size_t i = 0; i < apart; ++i) trip->Segment();
      // What went ahead: a failure there is the query's.
      TResultPtr failed{nullptr, &PQclear};
      size_t at = 0;
      for (; at < ahead.Count + (prepare ? 1 : 0) && !failed; ++at)
        if (TResultPtr r = trip->Next(); !Succeeded(r.get()))
          failed = std::move(r);
        else
          NoteDeferred(ahead, at, r.get());
      if (failed) {
        trip->Close();
        ForgetPlanMode();  // the setting sent ahead went with the failed transaction
        if (at > ahead.Guarded) UndoStatement(ahead.Guard);
        Raise(failed.get(), Conn, ContextAt(ahead, at - 1, context));
      }
      if (prepare) Register(stream->Key, name);
      PQsetSingleRowMode(Conn);
      StreamStatus = begins ? PQTRANS_INTRANS : status;
      stream->Live = true;
      stream->Trip = std::move(trip);
      stream->Guard = ahead.Guard;
      Streaming = stream;
      Pull(*stream);
      if (!opened.Replan && !stream->Failure)
        NoteRun(opened, stream->Key, RunClockMs() - start);
      if (stream->Failure && attempt == 0 && IsStalePlan(stream->Failure.get()) &&
          PQtransactionStatus(Conn) != PQTRANS_INERROR) {
        Forget(stream->Key);
        stream->Failure.reset();
        stream->Rows.clear();
        continue;
      }
      if (stream->Failure && stream->Rows.empty()) Raise(stream->Failure.get(), Conn, context);
      return stream;
    }
  }

  // Reads the next result of the live stream into its rows (none at its
  // end); the connection is free again once the stream has ended.
  void Pull(TPgStream& stream) {
    if (!stream.Live) return;
    PGresult* r = PQgetResult(Conn);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE) {
      stream.Rows.push_back(Wrap(r));
      return;
    }
    if (status == PGRES_TUPLES_OK) {  // the end: an empty result with the columns
      if (stream.Rows.empty() || PQntuples(r) > 0) stream.Rows.push_back(Wrap(r));
      else PQclear(r);
    } else {
      stream.Failure = r ? Wrap(r) : Wrap(PQmakeEmptyPGresult(Conn, PGRES_FATAL_ERROR));
    }
    End(stream);
  }

  // Frees the connection for another statement: the rest of a live
  // stream's rows are read into memory. A query whose rest was long is a
  // held cursor from now on.
  void Settle() {
    if (!Streaming) return;
    std::shared_ptr<TPgStream> stream = Streaming;
    const size_t before = stream->Rows.size();
    while (stream->Live) Pull(*stream);
    if (stream->Rows.size() - before > static_cast<size_t>(FetchRows)) Unstreamed.insert(stream->Key);
  }

  // Ends a stream nobody reads any more: a few more rows are read and
  // dropped, and a query still running after them is cancelled (inside a
  // transaction only under its own savepoint, which undoes the cancel).
  void Abandon(const std::shared_ptr<TPgStream>& stream) {
    if (Streaming != stream) return;
    const bool cancel = StreamStatus == PQTRANS_IDLE || !stream->Guard.empty();
    size_t dropped = 0;
    for (int i = 0; stream->Live && (i < FetchRows || !cancel); ++i, ++dropped) {
      Pull(*stream);
      stream->Rows.clear();
    }
    if (dropped > static_cast<size_t>(FetchRows)) Unstreamed.insert(stream->Key);
    if (!stream->Live) return;
    if (PGcancel* cancel = PQgetCancel(Conn)) {
      char error[256];
      PQcancel(cancel, error, sizeof error);
      PQfreeCancel(cancel);
    }
    while (PGresult* r = PQgetResult(Conn)) PQclear(r);
    stream->Rows.clear();
    End(*stream);
  }

  // Runs a statement with its binds in one round trip (Trip). Inside a
  // transaction the caller began it runs under a savepoint of its own, so
  // that its failure leaves the transaction as it was; raises
  // EDBDriverError with the context. A statement run with reuse is prepared
  // on the server once, by its text and bind types, and executed from there on.
  TResultPtr Run(const std::string& sql, const std::vector<Oid>& types, const std::vector<std::string>& values,
                 const std::vector<bool>& nulls, const std::vector<int>& formats, const std::string& context,
                 bool guard = true, bool reuse = false) {
    FlushLoads();
    return RunNow(sql, types, values, nulls, formats, context, guard, reuse);
  }

  // Forgets the server-side prepared statements (after a change of the
  // schema: a kept plan must not outlive the shape it was made for). They
  // are deallocated with the next statement outside a transaction.
  void ForgetPrepared() {
    for (auto& [key, prepared] : Prepared) Unneeded.push_back(prepared.Name);
    Prepared.clear();
    PreparedUse.clear();
  }

  // Runs transaction statements of the session's own, with no binds, in one
  // round trip after those queued; raises at the first that fails (the rest
  // do not run).
  void Script(const std::string& sql, const std::string& context) {
    if (!Conn) throw EDBDriverError(context, OraMessage(3114, "not connected to the database"), 3114);
    SendDeferred();
    SettleOrRaise(context);
    std::string script;
    for (const std::string& s : Queued) script += s + ";\n";
    Queued.clear();
    script += sql;
    TResultPtr r = Wrap(PQexec(Conn, script.c_str()));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) Raise(r.get(), Conn, context);
  }

  // Frees the connection (Settle) before a script. A cursor whose rows
  // failed when read ahead failed its transaction: its own error is raised.
  void SettleOrRaise(const std::string& context) {
    const std::shared_ptr<TPgStream> settled = Streaming;
    Settle();
    if (settled && settled->Failure && PQtransactionStatus(Conn) == PQTRANS_INERROR)
      Raise(settled->Failure.get(), Conn, context);
  }

  TResultPtr Exec(const std::string& sql, const std::string& context, bool guard = true) {
    return Run(sql, {}, {}, {}, {}, context, guard);
  }

  // Cursors read to the end, closed with the next statement sent outside a
  // transaction (so that closing costs no round trip of its own).
  std::vector<std::string> PendingCloses;

  // Declares the cursor NAME for the query and fetches its first rows, in
  // one round trip (Trip); the first rows.
  TResultPtr Declare(const std::string& name, const std::string& sql, const std::vector<Oid>& types,
                     const std::vector<std::string>& values, const std::vector<bool>& nulls,
                     const std::vector<int>& formats, const std::string& context, const std::string& fetch) {
    Settle();
    FlushLoads();
    if (!Conn) throw EDBDriverError(context, OraMessage(3114, "not connected to the database"), 3114);
    const std::string declare = "DECLARE " + name + " NO SCROLL CURSOR WITH HOLD FOR " + sql;
    std::vector<TResultPtr> results =
        Trip(declare, types, TBinds(types, values, nulls, formats), false, &fetch, true, false, context);
    return std::move(results[1]);
  }

  // Sends the rows of the bulk loads, oldest load first (parents are made
  // before the rows that refer to them).
  void FlushLoads() {
    if (Loads.empty()) return;
    std::vector<std::shared_ptr<TBulkBuffer>> loads;
    loads.swap(Loads);
    for (auto& load : loads)
      if (load->Rows > 0) {
        try {
          Copy(*load);
        } catch (...) {
          for (auto& l : loads)
            if (!l->Closed) Loads.push_back(l);
          throw;
        }
      }
    for (auto& load : loads) {
      if (load->Closed)
        SyncIdentity(*load);
      else
        Loads.push_back(load);
    }
  }

  // Session temporary tables: a statement that reads one whose rows changed
  // much since it was last analysed analyses it first, in its round trip,
  // so that the server plans from its real size (it takes a table it has no
  // statistics of for a few rows, and repeats a join per row of a list that
  // holds hundreds).
  void NoteTempReads(const std::vector<std::string>& tables) {
    for (const std::string& table : tables) {
      TTempRows& t = Temp[table];
      if (t.Changes < AnalyseChanges + AnalyseShare * t.Analysed) continue;
      Ahead.push_back("ANALYZE " + table);
      t.Analysed = t.Rows;
      t.Changes = 0;
    }
  }
  // Rows that a statement inserted (sign 1), deleted (-1) or updated (0).
  void NoteTempChange(const std::string& table, int sign, int64_t rows) {
    if (rows <= 0) return;
    TTempRows& t = Temp[table];
    t.Rows = std::max(0.0, t.Rows + sign * static_cast<double>(rows));
    t.Changes += static_cast<double>(rows);
  }

 private:
  static constexpr const char* StatementSavepoint = "zk$stmt";
  static constexpr const char* Savepoint = "SAVEPOINT zk$stmt";
  static constexpr const char* Release = "RELEASE SAVEPOINT zk$stmt";
  static constexpr double AnalyseChanges = 50, AnalyseShare = 0.2;

  struct TPrepared {
    std::string Name;
    std::list<std::string>::iterator Use;
  };
  std::unordered_map<std::string, TPrepared> Prepared;  // by text and bind types
  std::list<std::string> PreparedUse;                    // their keys, the latest used first
  std::vector<std::string> Unneeded;                     // names to deallocate
  uint64_t PreparedNumber = 0;
  std::unordered_map<std::string, TTempRows> Temp;  // by name, upper case
  std::vector<std::string> Ahead;                   // analyses and settings due before the next statement

  // The session's plan_cache_mode as last sent; Unknown before the first
  // and once a transaction that may have set it failed or was rolled back.
  // Either is asked for, never sent: the setting the session has, if known.
  enum class TPlanMode { Unknown, Auto, Generic, GenericNarrow, Either };
  TPlanMode PlanMode = TPlanMode::Unknown;

  std::shared_ptr<TPgStream> Streaming;              // the stream holding the connection
  PGTransactionStatusType StreamStatus = PQTRANS_IDLE;  // the transaction it runs in
  // A query's opens, and the times its prepared runs took to their first row.
  struct TOpened {
    int Opens = 0;
    int Runs = 0;
    double CustomMs = 0, LaterMs = 0;
    double CustomFastestMs = std::numeric_limits<double>::infinity(), LaterSlowestMs = 0;
    double SlowestMs = 0;    // the slowest of its prepared runs judged
    double PlanningMs = -1;  // the server's time to plan it for one run's values; -1 not asked
    int FarSlower = 0;       // runs with the kept plan far slower than those planned for their values
    bool Replan = false;   // run unprepared: planned for its values every time
    bool Generic = false;  // run with the one plan kept for any values
    bool Narrow = false;   // that plan made within the session's own bounds of the search of join orders
    bool Either = false;   // left to the server, and as fast with the kept plan: under either setting
    bool Whole = false;    // read whole by a data set
    int Uses = 0;          // its prepared runs, the deferred ones too
  };
  std::unordered_map<std::string, TOpened> Opens;  // by text and bind types

  // Counts a prepared run of the statement of the key (see RemadeFrom).
  void NoteUse(TOpened& opened, const std::string& key) {
    ++opened.Uses;
    if (opened.Uses >= RemadeFrom && (opened.Uses & (opened.Uses - 1)) == 0) Forget(key);
  }

  // Notes how long a prepared run of the statement of the key took to its
  // first row.
  void NoteRun(TOpened& opened, const std::string& key, double ms) {
    ms = Judged(JudgedRunTime, ms);
    ++opened.Runs;
    NoteUse(opened, key);
    // The first run warms the caches and the first with the kept plan makes
    // it; a run after the judging may be the machine's.
    if (opened.Runs > 1 && opened.Runs != CustomRuns + 1 && opened.Runs <= CustomRuns + GenericRunsJudged)
      opened.SlowestMs = std::max(opened.SlowestMs, ms);
    if (opened.Runs <= CustomRuns) {
      opened.CustomMs += ms;
      if (opened.Runs > 1) opened.CustomFastestMs = std::min(opened.CustomFastestMs, ms);  // the first warms caches
      return;
    }
    if (opened.Runs > CustomRuns + GenericRunsJudged) return;
    const double custom = opened.CustomMs / CustomRuns;
    if (opened.Runs > CustomRuns + 1) {  // the first run with the kept plan makes it
      opened.LaterMs += ms;
      opened.LaterSlowestMs = std::max(opened.LaterSlowestMs, ms);
      // A second run far slower with the kept plan ends its judging (one
      // alone may be the machine's, not the plan's). A plan made with the
      // wider search is made again within the session's own bounds and
      // judged afresh: from estimates far off the mark the wider search can
      // find a plan far slower.
      if (ms > GenericSlower * custom + GenericSlowerMs && ++opened.FarSlower >= 2) {
        if (opened.Narrow) {
          opened.Replan = true;
        } else {
          opened.Narrow = true;
          opened.Runs = CustomRuns;
          opened.LaterMs = opened.LaterSlowestMs = 0;
          opened.FarSlower = 0;
          Forget(key);
        }
        return;
      }
    }
    if (opened.Runs < CustomRuns + GenericRunsJudged) return;
    const double generic = opened.LaterMs / (GenericRunsJudged - 1);
    if (opened.PlanningMs >= 0)
      opened.Generic = (opened.PlanningMs >= GenericGainMs ||
                        (opened.PlanningMs >= GenericShareMs && opened.PlanningMs >= opened.CustomFastestMs / 2)) &&
                       generic <= custom - opened.PlanningMs / 2;
    else  // kept only when its slowest run beat the fastest planned one clearly
      opened.Generic = opened.LaterSlowestMs <= GenericFaster * opened.CustomFastestMs &&
                       opened.CustomFastestMs - opened.LaterSlowestMs >= GenericGainMs;
    // A data set's query of long work is not left to the server's choice:
    // its planning is small beside its work, and the server's plan for any
    // values, taken after five runs, can be far slower for its rows.
    if (!opened.Generic && opened.Whole &&
        opened.CustomFastestMs - std::max(opened.PlanningMs, 0.0) >= LongRunMs)
      opened.Replan = true;
    // Left to the server's choice, a statement whose plan made with the
    // wider search ran slower is prepared afresh: the server would take
    // that plan where it estimates it cheaper.
    if (!opened.Generic && !opened.Replan && !opened.Narrow && generic > custom + GenericSlowerMs) Forget(key);
    opened.Either = !opened.Generic && !opened.Replan && generic <= custom + EitherSlowerMs &&
                    opened.LaterSlowestMs <= DeferredMs;
  }

  // Before the first run with the kept plan, the server is asked how long
  // planning the statement for these values takes: what keeping the plan
  // saves a run. Outside a transaction on the server, or inside one under
  // a savepoint of its own, so that its failure harms nothing; not inside a
  // routine's transaction.
  void AskPlanning(TOpened& opened, const std::string& sql, const std::vector<Oid>& types, const TBinds& binds) {
    if (opened.Runs != CustomRuns || opened.PlanningMs >= 0 || opened.Replan || Streaming) return;
    TResultPtr r{nullptr, &PQclear};
    const std::string explain = "EXPLAIN (SUMMARY) " + sql;
    const PGTransactionStatusType server = PQtransactionStatus(Conn);
    if (server == PQTRANS_IDLE) {  // a routine's transaction not begun on the server yet waits
      UsePlanMode(TPlanMode::Auto);  // planned as the runs for their values are (Trip sets it too)
      if (!Ahead.empty()) RunAhead();
      r = Wrap(PQexecParams(Conn, explain.c_str(), binds.Count(), binds.Types, binds.Values.data(),
                            binds.Lengths.data(), binds.Formats, 0));
    } else if (server == PQTRANS_INTRANS && ImplicitDepth == 0 && PendingBegin.empty() && Queued.empty() &&
               Deferred.empty()) {
      try {
        r = std::move(Trip(explain, types, binds, false, nullptr, true, false, "the planning time")[0]);
      } catch (const EDBDriverError&) {
      }
    } else {
      return;
    }
    opened.PlanningMs = 0;
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return;
    static const std::string planning = "Planning Time: ";
    for (int row = PQntuples(r.get()) - 1; row >= 0; --row)
      if (const std::string line = PQgetvalue(r.get(), row, 0); line.rfind(planning, 0) == 0) {
        std::from_chars(line.data() + planning.size(), line.data() + line.size(), opened.PlanningMs);
        opened.PlanningMs = Judged(JudgedPlanningTime, opened.PlanningMs);
        return;
      }
  }

  // The plan a prepared run of the statement is made with: its values' own
  // for the first runs, the kept one while that is judged and where it
  // proved clearly faster, else the server's choice. A statement of no
  // binds has one plan, made at its first run: the setting does not matter
  // after that.
  static TPlanMode PlanModeOf(const TOpened& opened, bool binds) {
    const bool judged = opened.Runs >= CustomRuns && opened.Runs < CustomRuns + GenericRunsJudged;
    if ((opened.Either && !judged) || (!binds && opened.Runs > 0)) return TPlanMode::Either;
    if (!judged && !opened.Generic) return TPlanMode::Auto;
    return opened.Narrow ? TPlanMode::GenericNarrow : TPlanMode::Generic;
  }

  // The session's plan setting for the next statement: sent ahead of it
  // when the session has another (a statement of bind values but no
  // prepared plan runs under the server's choice). A kept plan is made once
  // for many runs, so that the server searches more orders of joins for
  // it: the views of transactions join nine tables, past the default
  // bounds, beyond which the server plans such a view apart from the query
  // around it (a year's transactions read for the one outlet the query
  // asks of them).
  void UsePlanMode(TPlanMode mode) {
    if (mode == TPlanMode::Either) mode = PlanMode == TPlanMode::Unknown ? TPlanMode::Auto : PlanMode;
    if (mode == PlanMode) return;
    Ahead.push_back(mode == TPlanMode::Generic         ? GenericPlanSettings
                    : mode == TPlanMode::GenericNarrow ? NarrowPlanSettings
                                                       : AutoPlanSettings);
    PlanMode = mode;
  }
  const std::string GenericPlanSettings = PlanSettings("force_generic_plan", "16", "16");
  // With the session's own bounds (SetJoinSearch).
  std::string NarrowPlanSettings = PlanSettings("force_generic_plan", "8", "8");
  std::string AutoPlanSettings = PlanSettings("auto", "8", "8");

  // Outside a transaction, what waits to go ahead of the next statement,
  // in a round trip of its own.
  void RunAhead() {
    std::string script;
    for (const std::string& s : Ahead) script += s + ";\n";
    Ahead.clear();
    TResultPtr r = Wrap(PQexec(Conn, script.c_str()));
    if (!Succeeded(r.get())) ForgetPlanMode();
  }
  std::set<std::string> Unstreamed;                   // queries that stay held cursors

  static std::string KeyOf(const std::string& sql, const std::vector<Oid>& types) {
    std::string key = sql;
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(types.data()), types.size() * sizeof(Oid));
    return key;
  }

  // A kept plan the server no longer has, or one made for another shape of
  // the tables (changed by another session).
  static bool IsStalePlan(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state && (std::strcmp(state, "26000") == 0 || std::strcmp(state, "0A000") == 0);
  }

  // Forgets the prepared statement of a key: prepared afresh next time.
  void Forget(const std::string& key) {
    auto it = Prepared.find(key);
    if (it == Prepared.end()) return;
    Unneeded.push_back(it->second.Name);
    PreparedUse.erase(it->second.Use);
    Prepared.erase(it);
  }

  // The name of the server's prepared statement for the key: true when it
  // is kept, false when it is to be prepared under the name (and registered
  // once that succeeded).
  bool Lookup(const std::string& key, std::string& name) {
    auto it = Prepared.find(key);
    if (it == Prepared.end()) {
      name = "zk$p" + std::to_string(++PreparedNumber);
      return false;
    }
    PreparedUse.splice(PreparedUse.begin(), PreparedUse, it->second.Use);
    name = it->second.Name;
    return true;
  }

  // A statement prepared on the server under the name; the least recently
  // used beyond the bound is deallocated.
  void Register(const std::string& key, const std::string& name) {
    PreparedUse.push_front(key);
    Prepared.emplace(key, TPrepared{name, PreparedUse.begin()});
    if (Prepared.size() > PreparedKept) {
      auto oldest = Prepared.find(PreparedUse.back());
      Unneeded.push_back(oldest->second.Name);
      Prepared.erase(oldest);
      PreparedUse.pop_back();
    }
  }

  // Outside a transaction, the closes of cursors read to the end and the
  // deallocations of prepared statements no longer kept, each a segment of
  // its own (one already gone fails alone); how many.
  size_t SendApart(TTrip& trip, PGTransactionStatusType status) {
    if (status != PQTRANS_IDLE) return 0;
    size_t count = 0;
    for (const std::string& close : PendingCloses) {
      trip.Text("CLOSE " + close);
      trip.Sync();
      ++count;
    }
    for (const std::string& name : Unneeded) {
      trip.Text("DEALLOCATE " + name);
      trip.Sync();
      ++count;
    }
    PendingCloses.clear();
    Unneeded.clear();
    return count;
  }

  // What went ahead of a statement in its segment: how many commands, the
  // savepoint that undoes a failure of those from Guarded on (none: empty).
  struct TAhead {
    size_t Count = 0;
    size_t Guarded = 0;
    std::string Guard;
    size_t DeferredFrom = 0;  // the deferred changes sent, from this command on
    std::vector<TDeferred> Deferred;
  };

  // The text a failure of what went ahead at index is raised under: a
  // deferred change's own, else the statement's.
  static const std::string& ContextAt(const TAhead& a, size_t index, const std::string& context) {
    if (index < a.DeferredFrom || index - a.DeferredFrom >= a.Deferred.size()) return context;
    const TDeferred& d = a.Deferred[index - a.DeferredFrom];
    return d.Text.empty() ? d.Context : context;
  }
  // Notes the rows a deferred change (at index of what went ahead) made in
  // the temporary table it changes.
  void NoteDeferred(const TAhead& a, size_t index, const PGresult* r) {
    if (index < a.DeferredFrom || index - a.DeferredFrom >= a.Deferred.size() || !Succeeded(r)) return;
    const TDeferred& d = a.Deferred[index - a.DeferredFrom];
    if (d.TempTarget.empty()) return;
    const char* tuples = PQcmdTuples(const_cast<PGresult*>(r));
    NoteTempChange(d.TempTarget, d.TempSign, tuples && *tuples ? std::atoll(tuples) : 0);
  }

  // Sends what goes ahead of a statement in its segment: the start of a
  // routine's transaction (with begin, or for deferred changes), the queued
  // savepoints and releases, the deferred changes, the statement's
  // savepoint (with savepoint) and the analyses due. A routine's savepoint
  // sent right before the statement stands for its own: rolling back to it
  // undoes just the statement.
  TAhead SendAhead(TTrip& trip, bool begin, bool savepoint) {
    TAhead a;
    if (Begins(begin)) {
      for (const std::string& s : PendingBegin) trip.Text(s), ++a.Count;
      PendingBegin.clear();
    }
    if (savepoint && Ahead.empty() && Deferred.empty() && !Queued.empty() && IsSavepoint(Queued.back()))
      a.Guard = SavepointName(Queued.back());
    for (const std::string& s : Queued) trip.Text(s), ++a.Count;
    Queued.clear();
    a.DeferredFrom = a.Count;
    for (const TDeferred& d : Deferred) {
      ++a.Count;
      if (!d.Text.empty()) {
        trip.Text(d.Text);
        continue;
      }
      const TBinds binds(d.Types, d.Values, d.Nulls, d.Formats);
      if (std::string name; Lookup(d.Key, name))
        trip.Prepared(name, binds);
      else  // deferred while prepared; not dropped since
        trip.Params(d.Key.substr(0, d.Key.find('\0')), binds);
    }
    a.Deferred = std::move(Deferred);
    Deferred.clear();
    if (savepoint && a.Guard.empty()) {
      trip.Text(Savepoint), ++a.Count;
      a.Guard = StatementSavepoint;
    }
    a.Guarded = a.Guard.empty() ? SIZE_MAX : a.Count;
    for (const std::string& s : Ahead) trip.Text(s), ++a.Count;
    Ahead.clear();
    return a;
  }

  // Undoes a failed statement run under the savepoint guard (its own is released too).
  void UndoStatement(const std::string& guard) {
    if (guard.empty() || PQtransactionStatus(Conn) != PQTRANS_INERROR) return;
    ForgetPlanMode();
    const std::string undo = guard == StatementSavepoint
                                 ? std::string("ROLLBACK TO SAVEPOINT zk$stmt; RELEASE SAVEPOINT zk$stmt")
                                 : "ROLLBACK TO SAVEPOINT " + guard;
    Wrap(PQexec(Conn, undo.c_str()));
  }

  // The end of a stream: the rest of its round trip is read, and a failure
  // under its own savepoint undone.
  void End(TPgStream& stream) {
    if (stream.Trip) {
      stream.Trip->Close();
      stream.Trip.reset();
    } else {
      while (PGresult* more = PQgetResult(Conn)) PQclear(more);
    }
    if (stream.Failure) ForgetPlanMode();
    UndoStatement(stream.Guard);
    stream.Live = false;
    Streaming.reset();
  }

  // Runs a statement (and another with no binds right after it: a cursor's
  // first fetch) in one round trip, with what waits to go ahead of it: the
  // closes and deallocations outside a transaction (SendApart), then the
  // start of a routine's transaction (with begin) and the queued savepoints
  // and releases. Inside a transaction the caller began (with guard) the
  // statement runs under a savepoint of its own, released in the same round
  // trip, or rolled back to when it fails. The statement's result (and that
  // of the one after it); raises the first failure.
  std::vector<TResultPtr> Trip(const std::string& sql, const std::vector<Oid>& types, const TBinds& binds, bool reuse,
                               const std::string* after, bool guard, bool begin, const std::string& context) {
    const std::string key = reuse ? KeyOf(sql, types) : std::string();
    TOpened* opened = reuse ? &Opens[key] : nullptr;
    if (opened && opened->Replan) {
      reuse = false;
      opened = nullptr;
    }
    if (opened) AskPlanning(*opened, sql, types, binds);
    for (int attempt = 0;; ++attempt) {
      const PGTransactionStatusType status = PQtransactionStatus(Conn);
      const bool begins = Begins(begin);
      const bool savepoint = guard && ImplicitDepth == 0 && (status == PQTRANS_INTRANS || begins);
      if (opened)
        UsePlanMode(PlanModeOf(*opened, binds.Count() > 0));
      else if (binds.Count() > 0)
        UsePlanMode(TPlanMode::Auto);
      const double start = RunClockMs();
      TTrip trip(Conn);
      const size_t apart = SendApart(trip, status);
      const TAhead ahead = SendAhead(trip, begin, savepoint);
      std::string name;
      const bool prepare = reuse && !Lookup(key, name);
      if (prepare) trip.Prepare(name, sql, types);
      if (reuse)
        trip.Prepared(name, binds);
      else
        trip.Params(sql, binds);
      if (after) trip.Text(*after);
      const bool release = ahead.Guard == StatementSavepoint;
      if (release) trip.Text(Release);
      trip.Sync();
      if (!trip.Sent()) Raise(nullptr, Conn, context);
      for (size_t i = 0; i < apart; ++i) trip.Segment();
      std::vector<TResultPtr> results = trip.Segment();
      trip.Close();
      const size_t first = ahead.Count + (prepare ? 1 : 0), count = first + 1 + (after ? 1 : 0) + (release ? 1 : 0);
      size_t failed = 0;
      for (; failed < results.size() && Succeeded(results[failed].get()); ++failed)
        NoteDeferred(ahead, failed, results[failed].get());
      if (prepare && results.size() > ahead.Count && Succeeded(results[ahead.Count].get())) Register(key, name);
      if (failed == results.size() && results.size() == count) {
        if (opened)
          NoteRun(*opened, key, RunClockMs() - start);
        std::vector<TResultPtr> out;
        out.push_back(std::move(results[first]));
        if (after) out.push_back(std::move(results[first + 1]));
        return out;
      }
      ForgetPlanMode();
      if (failed >= ahead.Guarded) UndoStatement(ahead.Guard);
      if (reuse && attempt == 0 && failed < results.size() && IsStalePlan(results[failed].get()) &&
          PQtransactionStatus(Conn) != PQTRANS_INERROR) {
        Forget(key);
        continue;
      }
      Raise(failed < results.size() ? results[failed].get() : nullptr, Conn, ContextAt(ahead, failed, context));
    }
  }

  TResultPtr RunNow(const std::string& sql, const std::vector<Oid>& types, const std::vector<std::string>& values,
                    const std::vector<bool>& nulls, const std::vector<int>& formats, const std::string& context,
                    bool guard, bool reuse = false) {
    if (!Conn) throw EDBDriverError(context, OraMessage(3114, "not connected to the database"), 3114);
    Settle();
    // A held cursor's fetch and close need no transaction.
    const bool begin = sql.rfind("FETCH ", 0) != 0 && sql.rfind("CLOSE ", 0) != 0;
    std::vector<TResultPtr> results =
        Trip(sql, types, TBinds(types, values, nulls, formats), reuse, nullptr, guard, begin, context);
    return std::move(results[0]);
  }

  void Simple(const char* sql, const std::string& context) {
    TResultPtr r = Wrap(PQexec(Conn, sql));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) Raise(r.get(), Conn, context);
  }

  void Copy(TBulkBuffer& load) {
    std::string columns;
    for (const std::string& c : load.Columns) columns += (columns.empty() ? "" : ", ") + c;
    const std::string sql = "COPY " + Schema + "." + load.Table + " (" + columns + ") FROM STDIN";
    SendDeferred();
    Settle();
    Begin();
    if (!Queued.empty()) Script("", sql);
    const bool savepoint = PQtransactionStatus(Conn) == PQTRANS_INTRANS;
    if (savepoint) Simple(Savepoint, sql);
    TResultPtr r = Wrap(PQexec(Conn, sql.c_str()));
    if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN) Raise(r.get(), Conn, sql);
    const bool sent = PQputCopyData(Conn, load.Data.data(), static_cast<int>(load.Data.size())) == 1 &&
                      PQputCopyEnd(Conn, nullptr) == 1;
    load.Data.clear();
    load.Rows = 0;
    TResultPtr end = Wrap(PQgetResult(Conn));
    while (PGresult* more = PQgetResult(Conn)) PQclear(more);
    if (!sent || !end || PQresultStatus(end.get()) != PGRES_COMMAND_OK) {
      if (savepoint) UndoStatement(StatementSavepoint);
      Raise(end.get(), Conn, sql);
    }
    if (savepoint) Simple(Release, sql);
  }

  // A load that gave the numbers of a self-numbering key itself moves the
  // numbering past them.
  void SyncIdentity(const TBulkBuffer& load) {
    const std::string table = Lower(Schema) + "." + Lower(load.Table);
    TResultPtr r = RunNow(
        "SELECT a.attname FROM pg_attribute a WHERE a.attrelid = CAST($1 AS regclass) AND a.attidentity <> ''",
        {0}, {table}, {false}, {0}, table, true);
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      const std::string column = PQgetvalue(r.get(), i, 0);
      bool given = false;
      for (const std::string& c : load.Columns) given = given || SqlSameName(c, column);
      if (!given) continue;
      RunNow("SELECT setval(pg_get_serial_sequence($1, $2), COALESCE((SELECT MAX(" + column + ") FROM " + table +
                 "), 0) + 1, false)",
             {0, 0}, {table, column}, {false, false}, {0, 0}, table, true);
    }
  }
};

// ---------------------------------------------------------------------------
// Cursors

class TPgCursor : public IDBCursor {
 public:
  // A server-side cursor already declared under name.
  TPgCursor(std::shared_ptr<TPgSession> session, std::string name, std::string sql, TResultPtr first)
      : FSession(std::move(session)), FName(std::move(name)), FSql(std::move(sql)) {
    Took(std::move(first));
    for (int i = 0; i < PQnfields(FChunk.get()); ++i) FColumns.push_back(ColumnOf(FChunk.get(), i));
  }
  // The whole result of a statement that is no query (a DML ... RETURNING).
  TPgCursor(std::shared_ptr<TPgSession> session, TResultPtr result, std::string sql)
      : FSession(std::move(session)), FSql(std::move(sql)), FChunk(std::move(result)), FDone(true) {
    for (int i = 0; i < PQnfields(FChunk.get()); ++i) FColumns.push_back(ColumnOf(FChunk.get(), i));
  }
  // The rows of a stream already started (its first result read).
  TPgCursor(std::shared_ptr<TPgSession> session, std::shared_ptr<TPgStream> stream, std::string sql)
      : FSession(std::move(session)), FSql(std::move(sql)), FStream(std::move(stream)), FDone(true) {
    if (!FStream->Rows.empty()) {
      const PGresult* first = FStream->Rows.front().get();
      for (int i = 0; i < PQnfields(first); ++i) FColumns.push_back(ColumnOf(first, i));
    }
  }
  ~TPgCursor() override {
    if (FStream) {
      FSession->Abandon(FStream);
      return;
    }
    if (FName.empty() || FClosed || !FSession->Conn) return;
    if (FSession->Status() == PQTRANS_INERROR) return;
    try {
      Close();
    } catch (const EDBDriverError&) {
      // Gone with a rolled back transaction already.
    }
  }

  int ColumnCount() const override { return static_cast<int>(FColumns.size()); }
  const TDBColumn& Column(int index) const override {
    CheckIndex(index);
    return FColumns[static_cast<size_t>(index)];
  }

  bool Next() override {
    if (FStream) return NextStreamed();
    ++FRow;
    while (FRow >= PQntuples(FChunk.get())) {
      if (FDone) {
        FRow = PQntuples(FChunk.get());
        return false;
      }
      Fetch();
      FRow = 0;
    }
    return true;
  }

  Variant Value(int index) const override {
    CheckIndex(index);
    if (FRow < 0 || FRow >= PQntuples(FChunk.get()))
      throw EDBDriverError(FSql, OraMessage(1002, "fetch out of sequence"), 1002);
    return CellValue(FChunk.get(), FRow, index, FColumns[static_cast<size_t>(index)]);
  }
  bool ValueView(int index, TValueView& out) const override {
    if (index < 0 || index >= ColumnCount() || !FChunk || FRow < 0 || FRow >= PQntuples(FChunk.get())) return false;
    return CellView(FChunk.get(), FRow, index, FColumns[static_cast<size_t>(index)], out);
  }

 private:
  void CheckIndex(int index) const {
    if (index < 0 || index >= ColumnCount())
      throw EDBDriverError(FSql, OraMessage(1007, "variable not in select list: " + std::to_string(index)), 1007);
  }

  void Fetch() { Took(FSession->Exec(FetchSql(FName), FSql)); }

  // One result per row; an empty one ends the rows.
  bool NextStreamed() {
    if (FChunk && ++FRow < PQntuples(FChunk.get())) return true;
    for (;;) {
      if (!FStream->Rows.empty()) {
        FChunk = std::move(FStream->Rows.front());
        FStream->Rows.pop_front();
        FRow = 0;
        if (PQntuples(FChunk.get()) > 0) return true;
        continue;
      }
      if (FStream->Live) {
        FSession->Pull(*FStream);
        continue;
      }
      FChunk.reset();
      FRow = 0;
      if (FStream->Failure) {
        TResultPtr failure = std::move(FStream->Failure);
        Raise(failure.get(), nullptr, FSql);
      }
      return false;
    }
  }

  // A chunk short of the whole is the last: the cursor is closed with the
  // session's next query.
  void Took(TResultPtr chunk) {
    FChunk = std::move(chunk);
    if (PQntuples(FChunk.get()) < FetchRows) {
      FDone = true;
      Close();
    }
  }

  // Outside a transaction on the server the close waits for the next
  // statement; inside one it is done at once (a held cursor still open at
  // the commit would be copied whole).
  void Close() {
    FClosed = true;
    if (FSession->ServerStatus() == PQTRANS_IDLE)
      FSession->PendingCloses.push_back(FName);
    else
      FSession->Exec("CLOSE " + FName, FSql);
  }

 public:
  static std::string FetchSql(const std::string& name) {
    return "FETCH FORWARD " + std::to_string(FetchRows) + " FROM " + name;
  }

 private:

  std::shared_ptr<TPgSession> FSession;
  std::string FName;
  std::string FSql;
  std::shared_ptr<TPgStream> FStream;  // the rows of a prepared query, or none
  TResultPtr FChunk{nullptr, &PQclear};
  std::vector<TDBColumn> FColumns;
  int FRow = -1;
  bool FDone = false;
  bool FClosed = false;
};

// ---------------------------------------------------------------------------
// Statements

enum class TControl { tcNone, tcSavepoint, tcRelease, tcRollbackTo, tcCommit, tcRollback };

TControl ControlOf(const TSqlLexer& L) {
  if (L.IsWord(0, "SAVEPOINT")) return TControl::tcSavepoint;
  if (L.IsWord(0, "RELEASE")) return TControl::tcRelease;
  if (L.IsWord(0, "ROLLBACK") && L.IsWord(1, "TO")) return TControl::tcRollbackTo;
  if (L.IsWord(0, "ROLLBACK") && L.Count() <= 2) return TControl::tcRollback;
  if ((L.IsWord(0, "COMMIT") || L.IsWord(0, "END")) && L.Count() <= 2) return TControl::tcCommit;
  return TControl::tcNone;
}

bool IsQuery(const TSqlLexer& L) { return L.IsWord(0, "SELECT") || L.IsWord(0, "WITH") || L.IsWord(0, "VALUES"); }

// A double that holds a whole number an int8 takes exactly.
bool IsWhole(double d) { return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0; }

bool IsComparison(const TSqlLexer& L, size_t i) {
  static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
  for (const char* op : ops)
    if (L.IsSymbol(i, op)) return true;
  return false;
}

// Whether the bind at token i stands alone on one side of a comparison
// (col = :X, :X <= col, col IN (:A, :B), col BETWEEN :A AND :B): its type
// then only decides how it compares, never the type of a value computed
// from it (an operand of "/" or "+" keeps its numeric type, so that Oracle's
// exact division stays).
bool IsComparedOperand(const TSqlLexer& L, size_t i) {
  const auto arithmetic = [&](size_t k) {
    return L.IsSymbol(k, "+") || L.IsSymbol(k, "-") || L.IsSymbol(k, "*") || L.IsSymbol(k, "/") ||
           L.IsSymbol(k, "||");
  };
  const bool before = i > 0;
  if (before && arithmetic(i - 1)) return false;
  if (arithmetic(i + 1) || L.IsSymbol(i + 1, "(") || L.IsSymbol(i + 1, ".")) return false;
  if (IsComparison(L, i + 1)) return true;
  if (!before) return false;
  if (IsComparison(L, i - 1) || L.IsWord(i - 1, "BETWEEN")) return true;
  // The upper bound of BETWEEN a AND :X, with a a single token.
  if (L.IsWord(i - 1, "AND") && i >= 3 && L.IsWord(i - 3, "BETWEEN")) return true;
  // An item of IN (...): back to its opening bracket.
  if (L.IsSymbol(i - 1, "(") || L.IsSymbol(i - 1, ",")) {
    if (!(L.IsSymbol(i + 1, ",") || L.IsSymbol(i + 1, ")"))) return false;
    for (size_t k = i; k-- > 0;) {
      if (L[k].Depth < L[i].Depth) return L.IsSymbol(k, "(") && k > 0 && L.IsWord(k - 1, "IN");
      if (L[k].Depth == L[i].Depth && !(L.IsSymbol(k, ",") || L[k].Is(TSqlTokenKind::tkBind) ||
                                         L[k].Is(TSqlTokenKind::tkNumber)))
        return false;
    }
  }
  return false;
}

bool IsDDL(const TSqlLexer& L) { return L.IsWord(0, "CREATE") || L.IsWord(0, "ALTER"); }

class TPgConnection;

class TPgStatement : public IDBStatement {
 public:
  TPgStatement(TPgConnection& connection, std::shared_ptr<TPgSession> session, std::string_view sql,
               const TOracleSqlContext& context);

  const std::string& SQL() const override { return FSql; }
  const std::vector<std::string>& ParamNames() const override { return FNames; }

  void Bind(std::string_view name, const Variant& value, TDBType type) override {
    std::string upper = SqlUpper(name);
    if (!upper.empty() && upper[0] == ':') upper.erase(0, 1);
    auto it = FValues.find(upper);
    if (it == FValues.end())
      throw EDBDriverError(FSql, OraMessage(BindMissing, "bind variable does not exist: " + upper), BindMissing);
    if (value.IsArray())
      throw EDBDriverError(FSql, OraMessage(ora::ValueError, "an array cannot be bound to :" + upper), ora::ValueError);
    it->second = {value, type};
  }

  void ClearBindings() override {
    for (auto& [name, value] : FValues) value = {Variant::Null(), TDBType::dtUnknown};
  }

  std::unique_ptr<IDBCursor> Open() override;
  int64_t Execute() override;
  void ExecuteDeferred() override;

 private:
  int64_t Run(std::vector<Oid> types, std::vector<std::string> values, std::vector<bool> nulls,
              std::vector<int> formats);

  // The values of $1, $2 ... (one per bind occurrence).
  void Params(std::vector<Oid>& types, std::vector<std::string>& values, std::vector<bool>& nulls,
              std::vector<int>& formats) const {
    for (size_t k = 0; k < FOrder.size(); ++k) {
      const auto& [value, declared] = FValues.at(FOrder[k]);
      Oid type = 0;
      std::string text;
      bool null = false;
      int format = 0;
      const bool empty = value.IsEmptyOrNull() || (value.IsStr() && value.AsString().empty());
      if (empty) {
        null = true;
        switch (declared) {
          case TDBType::dtDate: type = OidTimestamp; break;
          case TDBType::dtInteger: type = OidInt8; break;
          case TDBType::dtFloat: type = OidNumeric; break;
          case TDBType::dtBlob: type = OidBytea; break;
          default: break;
        }
      } else if (value.IsStr()) {
        text = value.AsString();
        if (declared == TDBType::dtBlob) {
          type = OidBytea;
          format = 1;
        }
      } else if (value.VarType() == varBoolean) {
        type = OidInt8;
        text = value.AsBoolean() ? "1" : "0";
      } else if (value.IsOrdinal()) {
        type = OidInt8;
        text = std::to_string(value.AsInt64());
      } else if (value.VarType() == varDate) {
        type = OidTimestamp;
        text = DateText(value.AsDateTime());
      } else if (const double d = value.AsDouble(); FKeyPlace[k] && IsWhole(d)) {
        // A whole number compared with a column goes as an integer, so that
        // an index on an integer key is used (a numeric one casts the column).
        type = OidInt8;
        text = std::to_string(static_cast<int64_t>(d));
      } else {
        type = std::isfinite(d) ? OidNumeric : OidFloat8;
        text = std::isfinite(d) ? NumberText(d) : (std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity"));
      }
      types.push_back(type);
      values.push_back(std::move(text));
      nulls.push_back(null);
      formats.push_back(format);
    }
  }

  TPgConnection& FConnection;
  std::shared_ptr<TPgSession> FSession;
  std::string FSql;     // as given
  std::string FServer;  // as the server runs it, with $n binds
  TControl FControl = TControl::tcNone;
  bool FQuery = false;
  bool FReusable = false;    // prepared on the server once (data changes, and locking queries with binds)
  bool FShapeChange = false;  // changes the schema: the server's prepared statements are forgotten
  bool FDeferrable = false;   // a data change whose run may wait for the next statement (ExecuteDeferred)
  std::vector<std::string> FNames;  // distinct, upper case
  std::vector<std::string> FOrder;  // the name of each $n
  std::vector<bool> FKeyPlace;      // whether $n is a plain operand of a comparison
  std::map<std::string, std::pair<Variant, TDBType>> FValues;
  std::vector<std::string> FTempReads;  // the session temporary tables it reads
  std::string FTempTarget;              // the one whose rows it inserts, updates or deletes
  int FTempSign = 0;                    // 1 inserts, -1 deletes, 0 updates
};

// ---------------------------------------------------------------------------
// Connection

struct TArguments {
  std::string Uri;  // without our own options
  std::string Schema = "ZK";
  std::string User;
  bool Create = false;
};

TArguments ParseArguments(const std::string& arguments) {
  TArguments a;
  const size_t q = arguments.find('?');
  a.Uri = "postgresql:" + arguments.substr(0, q);
  if (q == std::string::npos) return a;
  std::string rest;
  for (const std::string& pair : SplitString(arguments.substr(q + 1), "&")) {
    const size_t eq = pair.find('=');
    const std::string key = SqlUpper(pair.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    if (key == "SCHEMA")
      a.Schema = SqlUpper(value);
    else if (key == "MODE")
      a.Create = SqlUpper(value) == "CREATE";
    else if (key == "USER")  // the session's user, as SQLite's option; the login is the URI's
      a.User = SqlUpper(value);
    else
      rest += (rest.empty() ? "?" : "&") + pair;
  }
  a.Uri += rest;
  return a;
}

// A server that accepts and never answers, or a connection lost without a
// word, ends a wait: a connect timeout and keepalives unless the URI gives
// its own.
std::string WithConnectionDefaults(const std::string& uri) {
  const size_t q = uri.find('?');
  std::set<std::string> given;
  if (q != std::string::npos)
    for (const std::string& pair : SplitString(uri.substr(q + 1), "&")) given.insert(Lower(pair.substr(0, pair.find('='))));
  std::string out = uri;
  char separator = q == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"connect_timeout", "10"},
                                   {"keepalives", "1"},
                                   {"keepalives_idle", "30"},
                                   {"keepalives_interval", "10"},
                                   {"keepalives_count", "3"}}) {
    if (given.count(key)) continue;
    out += separator + std::string(key) + "=" + value;
    separator = '&';
  }
  return out;
}

class TPgConnection : public IDBConnection {
 public:
  explicit TPgConnection(const std::string& arguments) : FRoutines(*this) {
    const TArguments a = ParseArguments(arguments);
    const std::string context = "postgresql: " + HidePassword(a.Uri);
    if (!IsName(a.Schema))
      throw EDBDriverError(context, OraMessage(ora::InvalidIdentifier, "invalid schema name \"" + a.Schema + "\""),
                           ora::InvalidIdentifier);
    FSession = std::make_shared<TPgSession>();
    FSession->Schema = a.Schema;
    FSession->Conn = PQconnectdb(WithConnectionDefaults(a.Uri).c_str());
    if (!FSession->Conn || PQstatus(FSession->Conn) != CONNECTION_OK) {
      std::string message = FSession->Conn ? PQerrorMessage(FSession->Conn) : "out of memory";
      while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
      throw EDBDriverError(context, OraMessage(ora::CannotConnect, message), ora::CannotConnect);
    }
    PQsetClientEncoding(FSession->Conn, "UTF8");
    FSchema = a.Schema;
    const char* login = PQuser(FSession->Conn);
    FUser = !a.User.empty() ? a.User : SqlUpper(login && *login ? login : FSchema);
    const std::string schema = Lower(FSchema);
    // SYSDATE is the workstation's time, as it is with SQLite.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset = local.tm_gmtoff;
    char zone[64];
    std::snprintf(zone, sizeof zone, "SET TIME ZONE INTERVAL '%s%02ld:%02ld' HOUR TO MINUTE", offset < 0 ? "-" : "+",
                  std::labs(offset) / 3600, (std::labs(offset) % 3600) / 60);
    // The session's settings in one round trip. The reports run many small
    // queries per master record; compiling one the planner costs high takes
    // longer than running it (jit off).
    FSession->Script("SET search_path TO " + schema + ", pg_catalog, public;\n"
                     "SET client_min_messages TO warning;\n"
                     "SET datestyle TO ISO, YMD;\n"
                     "SET lc_numeric TO 'C';\n"
                     "SET intervalstyle TO postgres;\n"
                     "SET lock_timeout TO '10s';\n"
                     "SET jit TO off;\n" +
                         std::string(zone),
                     context);
    // A report sorts tens of thousands of wide rows: with the server's
    // default memory for a sort (4 MB) they go to disk. A session of the
    // server's default takes SessionWorkMem; one the server, its database,
    // its role or the URI's options set keeps theirs.
    TResultPtr session = Run("SELECT set_config('zk.session_user', $1, false), "
                             "set_config('zk.current_schema', $2, false), current_setting('from_collapse_limit'), "
                             "current_setting('join_collapse_limit'), "
                             "(SELECT set_config('work_mem', $3, false) FROM pg_catalog.pg_settings "
                             "WHERE name = 'work_mem' AND source = 'default')",
                             {FUser, FSchema, SessionWorkMem});
    FSession->SetJoinSearch(PQgetvalue(session.get(), 0, 2), PQgetvalue(session.get(), 0, 3));
    PrepareSchema(a.Create);
    LoadSchemas();
    CreateTempTables();
  }

  std::string DriverName() const override { return "postgresql"; }
  std::string SchemaName() const override { return FSchema; }
  std::string UserName() const override { return FUser; }

  void AttachSchema(const std::string& schema, const std::string& location) override {
    (void)location;  // one database holds every schema
    LoadSchemas();
    if (!HasSchema(schema))
      throw EDBDriverError("postgresql: " + schema,
                           OraMessage(ora::CannotConnect, "no schema " + SqlUpper(schema) + " in the database"),
                           ora::CannotConnect);
    FRoutines.Reload();
  }

  bool HasSchema(std::string_view schema) const override { return FSchemas.count(SqlUpper(schema)) > 0; }

  std::unique_ptr<IDBStatement> Prepare(std::string_view sql) override {
    return std::make_unique<TPgStatement>(*this, FSession, sql, FContext);
  }

  std::unique_ptr<IDBStatement> PrepareCached(std::string_view sql) override { return FCache.Acquire(sql); }
  TDBStatementCache* StatementCache() override { return &FCache; }

  // The transaction begins on the server with its first statement that may
  // change data (as a routine's own does): queries before it read as they
  // would inside it, each as of its start.
  void StartTransaction() override {
    if (InTransaction()) throw EDBDriverError("StartTransaction", "a transaction is already active", 0);
    if (!FSession->Conn)
      throw EDBDriverError("StartTransaction", OraMessage(3114, "not connected to the database"), 3114);
    FSession->FlushLoads();
    FSession->PendingBegin = {"BEGIN"};
    FSession->Explicit = true;
    FSession->ImplicitDepth = 0;
  }
  void Commit() override {
    if (!InTransaction()) return;
    FSession->SendDeferred();
    FSession->FlushLoads();
    FSession->Explicit = false;
    FSession->ImplicitDepth = 0;
    if (!FSession->PendingBegin.empty()) {  // a routine's transaction that changed nothing
      FSession->PendingBegin.clear();
      return;
    }
    FSession->Exec("COMMIT", "Commit", false);
  }
  void Rollback() override {
    FSession->Queued.clear();  // undone with the rest
    FSession->Deferred.clear();
    for (auto& load : FSession->Loads) {  // what waits is dropped; open loads go on
      load->Data.clear();
      load->Rows = 0;
    }
    std::erase_if(FSession->Loads, [](const std::shared_ptr<TBulkBuffer>& load) { return load->Closed; });
    if (!InTransaction()) return;
    FSession->Explicit = false;
    FSession->ImplicitDepth = 0;
    if (!FSession->PendingBegin.empty()) {
      FSession->PendingBegin.clear();
      return;
    }
    FSession->Exec("ROLLBACK", "Rollback", false);
    FSession->ForgetPlanMode();
  }
  bool InTransaction() const override { return FSession->InTransaction(); }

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

  std::unique_ptr<IDBBulkLoad> BeginBulkLoad(const std::string& table, const std::vector<std::string>& columns) override;
  void SetReadsWhole(bool whole) override { FSession->ReadsWhole = whole; }

  // The transaction statements that the routine engine sends as SQL. The
  // changes deferred under a savepoint go in the round trip of its release
  // (and of the commit it makes), or before the next savepoint.
  void Control(TControl control, const std::string& sql) {
    if (control == TControl::tcSavepoint) FSession->SendDeferred();
    switch (control) {
      case TControl::tcSavepoint:
        if (!InTransaction()) {  // the transaction and its savepoint, sent when needed
          FSession->FlushLoads();
          FSession->PendingBegin = {"BEGIN", sql};
          FSession->ImplicitDepth = 1;
          break;
        }
        if (FSession->ImplicitDepth > 0) ++FSession->ImplicitDepth;
        FSession->QueueSavepoint(sql);
        break;
      case TControl::tcRelease:
        if (FSession->ImplicitDepth == 1 && InTransaction()) {  // the release and the commit together
          FSession->FlushLoads();
          if (!FSession->PendingBegin.empty() && FSession->Deferred.empty()) {  // nothing was changed
            FSession->PendingBegin.clear();
            FSession->ImplicitDepth = 0;
            FSession->Explicit = false;
            break;
          }
          try {
            if (!FSession->Deferred.empty())
              FSession->SendDeferred({sql, "COMMIT"});
            else
              FSession->Script(sql + "\n;COMMIT", sql);
          } catch (...) {
            // A transaction that failed (a cursor's row read ahead) ends as a failed commit does.
            if (FSession->Status() == PQTRANS_INERROR) {
              Wrap(PQexec(FSession->Conn, "ROLLBACK"));
              FSession->ForgetPlanMode();
            }
            if (!InTransaction()) {
              FSession->ImplicitDepth = 0;
              FSession->Explicit = false;
            }
            throw;
          }
          FSession->ImplicitDepth = 0;
          FSession->Explicit = false;
          break;
        }
        if (!FSession->Deferred.empty())
          FSession->SendDeferred({sql});
        else
          FSession->QueueRelease(sql);
        if (FSession->ImplicitDepth > 0 && --FSession->ImplicitDepth == 0) Commit();
        break;
      case TControl::tcRollbackTo:
        FSession->Deferred.clear();  // changes of the routine being undone
        FSession->Exec(sql, sql, false);
        break;
      case TControl::tcCommit: Commit(); break;
      case TControl::tcRollback: Rollback(); break;
      case TControl::tcNone: break;
    }
  }

  int NextCursor() { return ++FSession->CursorNumber; }

 private:
  static std::string HidePassword(const std::string& uri) {
    const size_t at = uri.find('@');
    const size_t colon = uri.find(':', std::string("postgresql://").size());
    if (at == std::string::npos || colon == std::string::npos || colon > at) return uri;
    return uri.substr(0, colon) + ":***" + uri.substr(at);
  }

  void Exec(const std::string& sql) { FSession->Exec(sql, sql); }

  TResultPtr Run(const std::string& sql, const std::vector<std::string>& values) {
    return FSession->Run(sql, std::vector<Oid>(values.size(), 0), values, std::vector<bool>(values.size(), false),
                         std::vector<int>(values.size(), 0), sql);
  }

  // The schema and its support objects, made when missing (or older) under
  // a lock, so that two first connections do not make them twice.
  void PrepareSchema(bool create) {
    const std::string schema = Lower(FSchema);
    TResultPtr r = Run("SELECT pg_catalog.obj_description(p.oid, 'pg_proc') FROM pg_catalog.pg_proc p "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                       "WHERE n.nspname = $1 AND p.proname = 'zk$support'",
                       {schema});
    if (PQntuples(r.get()) > 0 && std::string(PQgetvalue(r.get(), 0, 0)) == PgSupportVersion()) return;
    TResultPtr exists = Run("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", {schema});
    if (PQntuples(exists.get()) == 0 && !create)
      throw EDBDriverError("postgresql: " + FSchema,
                           OraMessage(ora::CannotConnect, "no schema " + FSchema + " in this database"),
                           ora::CannotConnect);
    FSession->Exec("BEGIN", "BEGIN", false);
    try {
      Exec("SELECT pg_advisory_xact_lock(hashtext('zk$support'))");
      Exec("CREATE SCHEMA IF NOT EXISTS " + schema);
      TResultPtr again = Run("SELECT pg_catalog.obj_description(p.oid, 'pg_proc') FROM pg_catalog.pg_proc p "
                             "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                             "WHERE n.nspname = $1 AND p.proname = 'zk$support'",
                             {schema});
      if (!(PQntuples(again.get()) > 0 && std::string(PQgetvalue(again.get(), 0, 0)) == PgSupportVersion())) {
        TResultPtr s = Wrap(PQexec(FSession->Conn, PgSupportSql()));
        if (!s || PQresultStatus(s.get()) != PGRES_COMMAND_OK) Raise(s.get(), FSession->Conn, "support objects");
        Exec("CREATE OR REPLACE FUNCTION zk$support() RETURNS integer LANGUAGE sql AS 'SELECT 1'");
        Exec(std::string("COMMENT ON FUNCTION zk$support() IS '") + PgSupportVersion() + "'");
      }
      FSession->Exec("COMMIT", "COMMIT", false);
    } catch (...) {
      Wrap(PQexec(FSession->Conn, "ROLLBACK"));
      FSession->ForgetPlanMode();
      throw;
    }
  }

  void LoadSchemas() {
    FCache.Clear();  // names translate by the schemas there are
    FSchemas.clear();
    TResultPtr r = Run("SELECT upper(nspname) FROM pg_catalog.pg_namespace", {});
    for (int i = 0; i < PQntuples(r.get()); ++i) FSchemas.insert(PQgetvalue(r.get(), i, 0));
    FSchemas.insert(FSchema);
  }

  void CreateTempTables() {
    TResultPtr exists = Run("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = $1 AND tablename = 'zk$temp_table'",
                            {Lower(FSchema)});
    if (PQntuples(exists.get()) == 0) return;
    TResultPtr r = Run("SELECT name, ddl FROM " + Lower(FSchema) + ".zk$temp_table", {});
    std::string script;  // made in one round trip
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      FTempTables.insert(SqlUpper(PQgetvalue(r.get(), i, 0)));
      script += (script.empty() ? "" : ";\n") + PgTranslateDDL(PQgetvalue(r.get(), i, 1));
    }
    FCache.Clear();
    if (!script.empty()) FSession->Script(script, "session temporary tables");
  }

 public:
  // A session temporary table recorded after the connection opened (by
  // the schema's own creation).
  void NoteTempTable(const std::string& ddl) {
    TSqlLexer L(ddl);
    if (L.IsWord(0, "CREATE") && L.IsWord(1, "GLOBAL") && L.IsWord(2, "TEMPORARY") && L.IsWord(3, "TABLE")) {
      FTempTables.insert(SqlUpper(L.TextOf(4)));
      FCache.Clear();
    }
  }
  void NoteSchemaChange() { LoadSchemas(); }
  bool IsTempTable(const std::string& name) const { return FTempTables.count(name) > 0; }

 private:
  std::shared_ptr<TPgSession> FSession;
  std::string FSchema;
  std::string FUser;
  std::set<std::string> FSchemas;
  std::set<std::string> FTempTables;
  TOracleSqlContext FContext{[this](std::string_view s) { return HasSchema(s); },
                             [this](std::string_view t) { return FTempTables.count(std::string(t)) > 0; },
                             TSqlDialect::sdPostgreSQL};
  TDBRoutineEngine FRoutines;
  TDBStatementCache FCache{[this](std::string_view sql) { return Prepare(sql); }};
};

// ---------------------------------------------------------------------------

TPgStatement::TPgStatement(TPgConnection& connection, std::shared_ptr<TPgSession> session, std::string_view sql,
                           const TOracleSqlContext& context)
    : FConnection(connection), FSession(std::move(session)), FSql(sql) {
  TSqlLexer source(FSql);
  size_t count = source.Count();
  while (count > 0 && source.IsSymbol(count - 1, ";")) --count;
  if (count == 0) throw EDBDriverError(FSql, OraMessage(InvalidStatement, "empty statement"), InvalidStatement);
  for (size_t i = 0; i < count; ++i)
    if (source.IsSymbol(i, ";") && source[i].Depth == 0)
      throw EDBDriverError(FSql, OraMessage(933, "SQL command not properly ended: one statement per text"), 933);
  FControl = ControlOf(source);
  // A query that locks its rows runs whole: a held cursor cannot lock.
  FQuery = IsQuery(source) && !HasRowLock(FSql);
  std::string text = FControl == TControl::tcNone ? TranslateOracleSql(FSql, context).Sql : FSql;
  if (IsDDL(source)) text = PgTranslateDDL(text);
  TSqlLexer L(text);
  size_t copied = 0;
  for (size_t i = 0; i < L.Count(); ++i) {
    if (L.IsSymbol(i, ";") && L[i].Depth == 0) {  // a trailing ";"
      FServer.append(text, copied, L[i].Pos - copied);
      copied = L[i].Pos + 1;
      continue;
    }
    if (!L[i].Is(TSqlTokenKind::tkBind)) continue;
    const std::string name = L.NameOf(i);
    if (!FValues.count(name)) {
      FNames.push_back(name);
      FValues[name] = {Variant::Null(), TDBType::dtUnknown};
    }
    FOrder.push_back(name);
    FKeyPlace.push_back(IsComparedOperand(L, i));
    FServer.append(text, copied, L[i].Pos - copied);
    FServer += "$" + std::to_string(FOrder.size());
    copied = L[i].Pos + L[i].Len;
  }
  FServer.append(text, copied);
  // The session temporary tables it reads, and the one it changes.
  for (size_t i = 0; i < L.Count(); ++i) {
    if (!L[i].Is(TSqlTokenKind::tkIdent) || !connection.IsTempTable(SqlUpper(L.TextOf(i)))) continue;
    const std::string table = "pg_temp." + SqlUpper(L.TextOf(i));
    const size_t at = i >= 2 && L.IsSymbol(i - 1, ".") ? i - 2 : i;  // SCHEMA.TABLE
    const int sign = at == 2 && L.IsWord(0, "INSERT") && L.IsWord(1, "INTO")   ? 1
                     : at == 2 && L.IsWord(0, "DELETE") && L.IsWord(1, "FROM") ? -1
                     : at == 1 && L.IsWord(0, "UPDATE")                        ? 0
                                                                               : 2;
    if (sign != 2) {
      FTempTarget = table;
      FTempSign = sign;
    } else if (std::find(FTempReads.begin(), FTempReads.end(), table) == FTempReads.end()) {
      FTempReads.push_back(table);
    }
  }
  FShapeChange = IsDDL(source) || source.IsWord(0, "DROP") || source.IsWord(0, "DEALLOCATE") ||
                 source.IsWord(0, "DISCARD");
  // A cursor's query is declared, and a declaration cannot be prepared.
  const bool change = source.IsWord(0, "INSERT") || source.IsWord(0, "UPDATE") || source.IsWord(0, "DELETE");
  FReusable = FControl == TControl::tcNone && !FQuery &&
              (change || (!FOrder.empty() && (source.IsWord(0, "SELECT") || source.IsWord(0, "WITH"))));
  FDeferrable = FReusable && change;
}

std::unique_ptr<IDBCursor> TPgStatement::Open() {
  std::vector<Oid> types;
  std::vector<std::string> values;
  std::vector<bool> nulls;
  std::vector<int> formats;
  Params(types, values, nulls, formats);
  if (!FTempReads.empty()) FSession->NoteTempReads(FTempReads);
  if (!FQuery) {
    TResultPtr r = FSession->Run(FServer, types, values, nulls, formats, FSql, true, FReusable);
    return std::make_unique<TPgCursor>(FSession, std::move(r), FSql);
  }
  if (FSession->ShouldStream(FServer, types))
    return std::make_unique<TPgCursor>(FSession, FSession->Stream(FServer, types, values, nulls, formats, FSql), FSql);
  const std::string name = "zk$c" + std::to_string(FConnection.NextCursor());
  TResultPtr first = FSession->Declare(name, FServer, types, values, nulls, formats, FSql, TPgCursor::FetchSql(name));
  return std::make_unique<TPgCursor>(FSession, name, FSql, std::move(first));
}

int64_t TPgStatement::Execute() {
  if (FControl != TControl::tcNone) {
    FConnection.Control(FControl, FSql);
    return 0;
  }
  std::vector<Oid> types;
  std::vector<std::string> values;
  std::vector<bool> nulls;
  std::vector<int> formats;
  Params(types, values, nulls, formats);
  return Run(std::move(types), std::move(values), std::move(nulls), std::move(formats));
}

// A routine's data change: its count is not read, so that it may go with
// the session's next statement.
void TPgStatement::ExecuteDeferred() {
  if (!FDeferrable) {
    Execute();
    return;
  }
  TPgSession::TDeferred run;
  Params(run.Types, run.Values, run.Nulls, run.Formats);
  run.Context = FSql;
  run.TempTarget = FTempTarget;
  run.TempSign = FTempSign;
  if (FSession->Defer(FServer, run, FTempReads)) return;
  Run(std::move(run.Types), std::move(run.Values), std::move(run.Nulls), std::move(run.Formats));
}

int64_t TPgStatement::Run(std::vector<Oid> types, std::vector<std::string> values, std::vector<bool> nulls,
                          std::vector<int> formats) {
  if (!FTempReads.empty()) FSession->NoteTempReads(FTempReads);
  TResultPtr r = FSession->Run(FServer, types, values, nulls, formats, FSql, true, FReusable);
  if (FShapeChange) FSession->ForgetPrepared();
  TSqlLexer L(FSql);
  if (L.IsWord(0, "CREATE") || L.IsWord(0, "DROP")) {
    if (L.IsWord(1, "SCHEMA")) FConnection.NoteSchemaChange();
  }
  if (FQuery || PQresultStatus(r.get()) == PGRES_TUPLES_OK) return 0;
  const char* tuples = PQcmdTuples(r.get());
  const int64_t changed = tuples && *tuples ? std::atoll(tuples) : 0;
  if (!FTempTarget.empty()) FSession->NoteTempChange(FTempTarget, FTempSign, changed);
  return changed;
}

// ---------------------------------------------------------------------------
// Bulk loads

void CopyEscape(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c; break;
    }
  }
}

class TPgBulkLoad : public IDBBulkLoad {
 public:
  TPgBulkLoad(std::shared_ptr<TPgSession> session, std::shared_ptr<TBulkBuffer> buffer)
      : FSession(std::move(session)), FBuffer(std::move(buffer)) {}
  ~TPgBulkLoad() override { FBuffer->Closed = true; }

  void Row(const std::vector<Variant>& values) override {
    if (values.size() != FBuffer->Columns.size())
      throw EDBDriverError("COPY " + FBuffer->Table,
                           OraMessage(947, "a row gives " + std::to_string(values.size()) + " values for " +
                                               std::to_string(FBuffer->Columns.size()) + " columns"),
                           947);
    std::string& out = FBuffer->Data;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) out += '\t';
      const Variant& v = values[i];
      if (v.IsEmptyOrNull() || (v.IsStr() && v.AsString().empty()))
        out += "\\N";
      else if (v.IsStr())
        CopyEscape(out, v.AsString());
      else if (v.VarType() == varBoolean)
        out += v.AsBoolean() ? "1" : "0";
      else if (v.IsOrdinal())
        out += std::to_string(v.AsInt64());
      else if (v.VarType() == varDate)
        out += DateText(v.AsDateTime());
      else
        out += NumberText(v.AsDouble());
    }
    out += '\n';
    if (++FBuffer->Rows >= BulkBatchRows) FSession->FlushLoads();
  }

 private:
  std::shared_ptr<TPgSession> FSession;
  std::shared_ptr<TBulkBuffer> FBuffer;
};

std::unique_ptr<IDBBulkLoad> TPgConnection::BeginBulkLoad(const std::string& table,
                                                          const std::vector<std::string>& columns) {
  if (!IsName(table))
    throw EDBDriverError("COPY " + table, OraMessage(ora::InvalidIdentifier, "invalid table name"),
                         ora::InvalidIdentifier);
  for (const std::string& c : columns)
    if (!IsName(c))
      throw EDBDriverError("COPY " + table, OraMessage(ora::InvalidIdentifier, "invalid column name " + c),
                           ora::InvalidIdentifier);
  auto buffer = std::make_shared<TBulkBuffer>();
  buffer->Table = table;
  buffer->Columns = columns;
  FSession->Loads.push_back(buffer);
  return std::make_unique<TPgBulkLoad>(FSession, buffer);
}

}  // namespace

std::string PgTranslateDDL(const std::string& ddl) {
  TSqlLexer L(ddl);
  std::string out;
  size_t copied = 0;
  auto replace = [&](size_t first, size_t last, const std::string& text) {
    out.append(ddl, copied, L[first].Pos - copied);
    out += text;
    copied = L[last].Pos + L[last].Len;
  };
  const bool index = L.IsWord(0, "CREATE") && (L.IsWord(1, "INDEX") || (L.IsWord(1, "UNIQUE") && L.IsWord(2, "INDEX")));
  const bool table = L.IsWord(0, "CREATE") && !index;
  for (size_t i = 0; i < L.Count(); ++i) {
    if (L.IsWord(i, "GLOBAL") && L.IsWord(i + 1, "TEMPORARY") && L.IsWord(i + 2, "TABLE")) {
      replace(i, i + 2, "TEMPORARY TABLE IF NOT EXISTS");
      i += 2;
      continue;
    }
    if (index && L.IsWord(i, "INDEX") && L.IsSymbol(i + 2, ".")) {  // CREATE INDEX SCHEMA.NAME
      replace(i + 1, i + 2, "");
      i += 2;
      continue;
    }
    if (!table || !L[i].Is(TSqlTokenKind::tkIdent) || (i > 0 && L.IsSymbol(i - 1, "."))) continue;
    if (L.IsWord(i, "VIRTUAL") && i > 0 && L.IsSymbol(i - 1, ")")) {  // GENERATED ALWAYS AS (...) VIRTUAL
      replace(i, i, "STORED");
      continue;
    }
    // A type follows a column name (an identifier) or stands in CAST(... AS type).
    const bool typePlace = i > 0 && (L[i - 1].Is(TSqlTokenKind::tkIdent) || L[i - 1].Is(TSqlTokenKind::tkQuotedIdent));
    if (!typePlace) continue;
    const std::string word = SqlUpper(L.TextOf(i));
    if (word == "VARCHAR2" || word == "NVARCHAR2") replace(i, i, "varchar");
    else if (word == "NUMBER") replace(i, i, "numeric");
    else if (word == "CLOB") replace(i, i, "text");
    else if (word == "BLOB" || word == "RAW") replace(i, i, "bytea");
    else if (word == "DATE") replace(i, i, "timestamp");
    else if (word == "INTEGER" && L.IsWord(i + 1, "PRIMARY") && L.IsWord(i + 2, "KEY") && L[i].Depth == 1)
      replace(i, i, "INTEGER GENERATED BY DEFAULT AS IDENTITY");
  }
  out.append(ddl, copied);
  return out;
}

TPgJudgedTimes PgSetJudgedTimes(TPgJudgedTimes times) {
  return {JudgedRunTime.exchange(times.Run), JudgedPlanningTime.exchange(times.Planning)};
}

TDBConnectionPtr PostgresConnect(const std::string& arguments) { return std::make_shared<TPgConnection>(arguments); }
