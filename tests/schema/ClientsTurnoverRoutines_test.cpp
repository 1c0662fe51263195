// The general reports' turnover routines of a range of clients
// (COMMON_REPORTS_PACK.GET_CLIENTS_TRN, GET_CLIENTS_SERVICE_BALANSE,
// BALANCEPACK.GET_CLIENTS_POS_BALANSE, GET_CLIENTS_SERVICE) against TRN,
// CLIENT, CARD, POS and EMITENT: for ranges of client IDs and both client
// kinds, client by client, every servicing of the period, its sums by
// service and by outlet and service, and the services it was served with;
// a client's rows stand together and the clients come in the order of
// their IDs. Periods start and end at exact times; SQLite and PostgreSQL
// (ZK_TEST_PG).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoDatabase.h"
#include "ExactPeriods.h"
#include "PgDemoSchema.h"
#include "PgTestDatabase.h"

namespace {

// Sums become whole thousandths so that they can be added and compared exactly. Half a unit is
// added away from zero because the cast truncates: 7.25 gives 7250 and -7.25 gives -7250. A null
// becomes -1.
long long Thousandths(const Variant& v) {
  return v.IsNull() ? -1 : static_cast<long long>(v.AsDouble() * 1000 + (v.AsDouble() < 0 ? -0.5 : 0.5));
}
// Turns a value in days into whole seconds, rounded to the nearest: 1.5 days give 129600.
long long Seconds(const Variant& v) { return static_cast<long long>(v.AsDateTime().Value * 86400 + 0.5); }

// A servicing: card, moment, service, signed quantity and sum.
using TLine = std::tuple<std::string, long long, int, long long, long long>;
// A total of a client: the key (service, or outlet and service) and its
// signed quantity and sum.
using TTotals = std::map<std::pair<std::string, int>, std::pair<long long, long long>>;

// ForEachCase supplies the period, client kind and range; each check then builds its expectation
// from plain queries on TRN, reads the routine's cursor through ReadByClient, which tests the
// order of the clients, and ends in Compare. Sign and the service list filled by the constructor
// are shared by all the checks.
class TClientsChecks {
 public:
  // Leaves the object ready for any check: the clients in ID order for Ranges, the sign that the
  // expected sums need, and the list of services that the transaction routine works with.
  explicit TClientsChecks(TDBConnectionPtr connection) : C(std::move(connection)) {
    auto rows = C->OpenQuery("SELECT ID FROM CLIENT ORDER BY ID");
    while (rows->Next()) Clients.push_back(rows->Value(0).AsInteger());
    // The issuer's sign: with MARK a servicing is a write-off.
    Sign = C->Scalar("SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
                     "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
               .AsInteger();
    // Every service chosen in the transaction list.
    const std::string key = C->PackageVariable("TEMPORARY_TABLES_PACK", "C$_REP_POS_SRVS_LIST").AsString();
    // The list is emptied first, so that it holds exactly the services inserted below.
    C->CallRoutinePositional("TEMPORARY_TABLES_PACK.CLEAR_X$TEMP_ID", {key});
    auto services = C->OpenQuery("SELECT ID FROM SERVICE");
    while (services->Next())
      C->CallRoutinePositional("TEMPORARY_TABLES_PACK.INS_X$TEMP_ID", {key, services->Value(0)});
  }

  // The ranges: all the clients, the middle ones, one client alone.
  std::vector<std::pair<int, int>> Ranges() const {
    const int middle = Clients[Clients.size() / 2];
    // With four clients the positions are 0..3, 1..2 and 2..2. At least three clients are needed
    // to keep the second range from running backwards.
    return {{Clients.front(), Clients.back()}, {Clients[1], Clients[Clients.size() - 2]}, {middle, middle}};
  }

  // Runs the check for every period, client kind and range.
  template <class TCheck>
  void ForEachCase(TCheck check) {
    // Two periods, two client kinds and three ranges make 12 cases.
    for (const TExactPeriod& period : {WinterPeriod, SummerPeriod})
      for (const int who : {0, 1})
        for (const auto& [from, to] : Ranges()) {
          SCOPED_TRACE(std::string(period.Name) + ", who " + std::to_string(who) + ", clients " +
                       std::to_string(from) + ".." + std::to_string(to));
          // Called while the trace is in scope, so a failure anywhere inside the check names its
          // period, client kind and range.
          check(period, who, from, to);
        }
  }

  // The servicings of the clients of the range, by client, from TRN.
  std::map<int, std::vector<TLine>> Servicings(const TExactPeriod& period, int who, int from, int to) {
    std::map<int, std::vector<TLine>> lines;
    // Both bounds of the client range and both ends of the period are inclusive. Operations 1 and
    // 4 are taken together, as in the other expectations of this class.
    auto rows = C->OpenQuery(
        "SELECT t.ID_CLIENT, k.GRAFNUM, t.DATEOF, t.ID_SERVICE, t.AMOUNT, t.AFTER_SUMPRICE, t.ID_POS, t.ID_EMITENT "
        "FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "WHERE t.ID_CLIENT >= :F AND t.ID_CLIENT <= :T AND c.WHO = :W AND t.OPERATION IN (1, 4) "
        "AND t.DATEOF >= :B AND t.DATEOF <= :E",
        {{"F", Variant(from)}, {"T", Variant(to)}, {"W", Variant(who)}, {"B", Variant(period.Begin)},
         {"E", Variant(period.End)}});
    // TRN's figures are multiplied by the issuer's sign, whereas the routine's are compared as
    // they come: with Sign at -1 an amount of 40 is expected as -40000.
    while (rows->Next())
      lines[rows->Value(0).AsInteger()].push_back({rows->Value(1).AsString(), Seconds(rows->Value(2)),
                                                   rows->Value(3).AsInteger(), Sign * Thousandths(rows->Value(4)),
                                                   Sign * Thousandths(rows->Value(5))});
    return lines;
  }

  // The outlet's register id of each issuer's outlet.
  std::map<std::pair<int, int>, std::string> OutletIds() {
    // The key needs both the issuer and ID_POS, the pair by which TRN refers to an outlet. RID is
    // kept as text because the routine's ID_POS column is read as text.
    std::map<std::pair<int, int>, std::string> ids;
    auto rows = C->OpenQuery("SELECT ID_EMITENT, ID_POS, RID FROM POS");
    while (rows->Next()) ids[{rows->Value(0).AsInteger(), rows->Value(1).AsInteger()}] = rows->Value(2).AsString();
    return ids;
  }

  // Puts the five inputs common to these routines first and appends the routine's own options.
  TDBParams Inputs(const TExactPeriod& period, int who, int from, int to, TDBParams more) const {
    TDBParams params{{"PID_CLIENT_FROM", Variant(from)}, {"PID_CLIENT_TO", Variant(to)}, {"PWHO", Variant(who)},
                     {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)}};
    params.insert(params.end(), more.begin(), more.end());
    return params;
  }

  // Reads a range routine's cursor: the rows of each client by CLIENT_ID,
  // checking that the clients come in ascending order, each once.
  template <class TRead>
  void ReadByClient(IDBCursor& cursor, TRead read) {
    // The callback runs once for each row with the cursor standing on it; it may read columns but
    // must not advance the cursor.
    std::vector<int> order;
    const int client = cursor.ColumnIndex("CLIENT_ID");
    // A failed ASSERT returns from this function only, so the caller goes on to its comparison
    // with nothing read.
    ASSERT_GE(client, 0);
    while (cursor.Next()) {
      const int id = cursor.Value(client).AsInteger();
      // Only a change of client is recorded, so rows of 3, 3, 5, 3 give 3, 5, 3, which the sorted
      // test below rejects.
      if (order.empty() || order.back() != id) order.push_back(id);
      read(id);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(std::adjacent_find(order.begin(), order.end()) == order.end()) << "a client's rows stand apart";
  }

  // Works for any container with equality and a size. Nothing is sorted here, so the order of rows
  // counts unless the caller has sorted both sides. Indexing got creates an empty entry for a
  // client the routine left out; a client absent from want is accepted only if its rows are empty.
  template <class T>
  void Compare(const std::map<int, T>& want, std::map<int, T>& got) {
    for (const auto& [client, rows] : want) {
      SCOPED_TRACE("client " + std::to_string(client));
      EXPECT_EQ(got[client], rows);
      Rows += static_cast<int>(rows.size());
    }
    for (const auto& [client, rows] : got)
      EXPECT_TRUE(want.count(client) || rows.empty()) << "client " << client << " has rows it should not";
  }

  void Transactions() {
    ForEachCase([&](const TExactPeriod& period, int who, int from, int to) {
      std::map<int, std::vector<TLine>> want = Servicings(period, who, from, to), got;
      // The expected query has no conditions for these options, so they keep the same values in
      // every case.
      TDBCallResult r = C->CallRoutine(
          "COMMON_REPORTS_PACK.GET_CLIENTS_TRN",
          Inputs(period, who, from, to,
                 {{"P_SEPARATE_FIX_PRICE", Variant(0)}, {"P_CURRENT_CL_CARD", Variant(0)},
                  {"P_SEPARATE_IBS_TRN", Variant(0)}, {"P_PRICE_TERM", Variant(0)},
                  {"P_CREATE_BY_GENERATOR", Variant(0)}, {"P_ONLINE_TRN_TYPE", Variant(-1)}}));
      auto cursor = r.TakeCursor("DATASET");
      auto value = [&cursor](const char* name) { return cursor->Value(cursor->ColumnIndex(name)); };
      // The date order is tested as the rows arrive, because both sides are sorted afterwards.
      ReadByClient(*cursor, [&](int client) {
        std::vector<TLine>& lines = got[client];
        lines.push_back({value("CARDGRAFNUM").AsString(), Seconds(value("DATEOF")), value("ID_SERVICE").AsInteger(),
                         Thousandths(value("AMOUNT")), Thousandths(value("AFTER_SUMPRICE"))});
        // Within a client the servicings run in date order.
        if (lines.size() > 1) {
          EXPECT_LE(std::get<1>(lines[lines.size() - 2]), std::get<1>(lines.back()));
        }
      });
      // Servicings of the same moment may come in either order, so both sides are sorted by the
      // whole tuple before the comparison.
      for (auto* side : {&want, &got})
        for (auto& [client, lines] : *side) std::sort(lines.begin(), lines.end());
      Compare(want, got);
    });
  }

  // Sums by service (Outlets false) or by outlet and service, from TRN, as
  // the routines round them.
  std::map<int, TTotals> Totals(const TExactPeriod& period, int who, int from, int to, bool outlets) {
    const auto ids = OutletIds();
    std::map<int, TTotals> totals;
    // Sums are rounded for each outlet and service, also when the caller wants totals by service
    // alone. Those are then sums of rounded parts: two outlets with 10.004 each give 10.00 + 10.00
    // = 20.00, not the 20.01 of rounding the whole.
    auto rows = C->OpenQuery(
        "SELECT t.ID_CLIENT, t.ID_EMITENT, t.ID_POS, t.ID_SERVICE, ROUND(SUM(t.AMOUNT), 3), "
        "ROUND(SUM(t.AFTER_SUMPRICE), 2) "
        "FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "WHERE t.ID_CLIENT >= :F AND t.ID_CLIENT <= :T AND c.WHO = :W AND t.OPERATION IN (1, 4) "
        "AND t.DATEOF >= :B AND t.DATEOF <= :E GROUP BY t.ID_CLIENT, t.ID_EMITENT, t.ID_POS, t.ID_SERVICE",
        {{"F", Variant(from)}, {"T", Variant(to)}, {"W", Variant(who)}, {"B", Variant(period.Begin)},
         {"E", Variant(period.End)}});
    while (rows->Next()) {
      // Without outlets the key's first part is an empty string, the same as ServiceTotals uses
      // for the routine's rows. With them, an outlet that has no row in POS makes at throw.
      const std::string outlet =
          outlets ? ids.at({rows->Value(1).AsInteger(), rows->Value(2).AsInteger()}) : std::string();
      // A new key starts from a pair of zeros, so groups that share a key simply add up.
      auto& total = totals[rows->Value(0).AsInteger()][{outlet, rows->Value(3).AsInteger()}];
      total.first += Sign * Thousandths(rows->Value(4));
      total.second += Sign * Thousandths(rows->Value(5));
    }
    return totals;
  }

  void ServiceTotals() {
    ForEachCase([&](const TExactPeriod& period, int who, int from, int to) {
      std::map<int, TTotals> want = Totals(period, who, from, to, false), got;
      // P_ALL_SERVICE is 1 and P_TYPE is 0, so neither the service list nor the kind of outlet
      // narrows the sums; CheckServiceSums goes through the other values.
      TDBCallResult r = C->CallRoutine(
          "COMMON_REPORTS_PACK.GET_CLIENTS_SERVICE_BALANSE",
          Inputs(period, who, from, to,
                 {{"P_SEPARATE_IBS_TRN", Variant(0)}, {"P_SEPARATE_FIX_PRICE", Variant(0)},
                  {"P_DISCONT", Variant(0)}, {"P_ALL_SERVICE", Variant(1)}, {"P_TYPE", Variant(0)}}));
      auto cursor = r.TakeCursor();
      auto value = [&cursor](const char* name) { return cursor->Value(cursor->ColumnIndex(name)); };
      ReadByClient(*cursor, [&](int client) {
        // Rows are added up by service, so this check doesn't depend on how many rows the routine
        // gives for one.
        auto& total = got[client][{std::string(), value("ID_SERVICE").AsInteger()}];
        total.first += Thousandths(value("AMOUNT"));
        total.second += Thousandths(value("AFTER_SUMPRICE_CL"));
      });
      Compare(want, got);
    });
  }

  void OutletTotals() {
    ForEachCase([&](const TExactPeriod& period, int who, int from, int to) {
      std::map<int, TTotals> want = Totals(period, who, from, to, true), got;
      TDBCallResult r = C->CallRoutine("BALANCEPACK.GET_CLIENTS_POS_BALANSE",
                                       Inputs(period, who, from, to, {{"P_SEPARATE_IBS_TRN", Variant(0)}}));
      auto cursor = r.TakeCursor();
      auto value = [&cursor](const char* name) { return cursor->Value(cursor->ColumnIndex(name)); };
      ReadByClient(*cursor, [&](int client) {
        // The routine's ID_POS column is matched against RID from POS, not against TRN's own
        // ID_POS.
        auto& total = got[client][{value("ID_POS").AsString(), value("ID_SERVICE").AsInteger()}];
        total.first += Thousandths(value("AMOUNT"));
        total.second += Thousandths(value("AFTER_SUMPRICE"));
      });
      Compare(want, got);
    });
  }

  void Services() {
    ForEachCase([&](const TExactPeriod& period, int who, int from, int to) {
      std::map<int, std::vector<int>> want, got;
      for (const auto& [client, lines] : Servicings(period, who, from, to)) {
        std::vector<int>& ids = want[client];
        for (const TLine& line : lines) ids.push_back(std::get<2>(line));
        std::sort(ids.begin(), ids.end());
        // Removing repeats works only on sorted IDs, because unique drops just neighbouring
        // equals: 2, 5, 5, 7 becomes 2, 5, 7.
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
      }
      TDBCallResult r =
          C->CallRoutine("BALANCEPACK.GET_CLIENTS_SERVICE",
                         Inputs(period, who, from, to,
                                {{"P_CURRENT_CL_CARD", Variant(0)}, {"P_SEPARATE_IBS_TRN", Variant(0)}}));
      auto cursor = r.TakeCursor();
      ReadByClient(*cursor, [&](int client) {
        // Every row is kept, so a service that the routine gives twice for a client fails the
        // comparison.
        got[client].push_back(cursor->Value(cursor->ColumnIndex("ID_SERVICE")).AsInteger());
      });
      // A client's services come by ID.
      for (const auto& [client, ids] : got) EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
      Compare(want, got);
    });
  }

  // The options of the sums by service, and the issuer's sign flipped: every
  // money column of both range sums and the services on kept cards, against
  // TRN's own rows added up here.
  void OptionsAndSign() {
    const std::string list = C->PackageVariable("TEMPORARY_TABLES_PACK", "C$_REP_OBPOUSL_SRV_LIST").AsString();
    C->CallRoutinePositional("TEMPORARY_TABLES_PACK.CLEAR_X$TEMP_ID", {list});
    std::set<int> listed;
    // Only services with odd IDs go into the list, so a case with P_ALL_SERVICE at 0 differs from
    // one that takes all of them. The set keeps the same IDs for the expected sums.
    auto services = C->OpenQuery("SELECT ID FROM SERVICE WHERE MOD(ID, 2) = 1");
    while (services->Next()) {
      listed.insert(services->Value(0).AsInteger());
      C->CallRoutinePositional("TEMPORARY_TABLES_PACK.INS_X$TEMP_ID", {list, services->Value(0)});
    }
    const std::string own = "(SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)";
    // Kept so that the issuer's row can be restored after the last pass.
    const Variant mark = C->Scalar("SELECT MARK FROM EMITENT WHERE ID = " + own);
    for (const bool flipped : {false, true}) {
      SCOPED_TRACE(flipped ? "sign flipped" : "sign as kept");
      // The first pass writes back the value already there; the second turns a nonzero MARK into 0
      // and a zero into 1, so both signs are covered whatever the demo data holds.
      C->ExecSQL("UPDATE EMITENT SET MARK = :M WHERE ID = " + own,
                 {{"M", flipped ? Variant(mark.AsInteger() != 0 ? 0 : 1) : mark}});
      // Read again after the update, since all expected sums are multiplied by Sign; with the old
      // value the second pass would compare opposite signs.
      Sign = C->Scalar("SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT WHERE ID = " + own).AsInteger();
      ForEachCase([&](const TExactPeriod& period, int who, int from, int to) {
        // The lines are read once for each case and serve all the option sets and both other
        // checks, which filter and add them up in memory.
        const std::vector<TRawLine> lines = RawLines(period, who, from, to);
        for (const TServiceOptions& o : ServiceOptionCases) {
          SCOPED_TRACE("fixed apart " + std::to_string(o.FixApart) + ", outlet's discount " +
                       std::to_string(o.Discount) + ", all services " + std::to_string(o.All) + ", outlets " +
                       std::to_string(o.Type));
          CheckServiceSums(period, who, from, to, o, lines, listed);
        }
        CheckOutletSums(period, who, from, to, lines);
        CheckKeptCardServices(period, who, from, to, lines);
      });
    }
    // The SQLite database is shared by the tests of this suite, so the issuer's row must go back
    // to its first value. A failed EXPECT doesn't stop the run before this line.
    C->ExecSQL("UPDATE EMITENT SET MARK = :M WHERE ID = " + own, {{"M", mark}});
  }

  // One servicing with everything that the three checks group or filter by. Its sums are in
  // thousandths and without the issuer's sign, which is applied when they are added up.
  struct TRawLine {
    int Client = 0, Service = 0;
    bool FixPrice = false, OwnOutlet = false, CardKept = false;
    long long AfterPrice = 0, Amount = 0, BeforeSum = 0, PosSum = 0, AfterDiscount = 0, AfterSum = 0;
    std::string Outlet, OutletName, OutletAddress, ServiceName;
  };
  // The values go to P_SEPARATE_FIX_PRICE, P_DISCONT, P_ALL_SERVICE and P_TYPE. A Type of 0 takes
  // every outlet, 1 those of issuers with IS_OWN set to 1, and 2 the rest.
  struct TServiceOptions {
    int FixApart, Discount, All, Type;
  };
  // The plain case comes first, then each option changed alone, with both values of Type, and at
  // last all four changed together. The fields are filled by position.
  static constexpr TServiceOptions ServiceOptionCases[] = {
      {0, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 2}, {1, 1, 0, 2}};

  std::vector<TRawLine> RawLines(const TExactPeriod& period, int who, int from, int to) {
    std::vector<TRawLine> lines;
    // The outlet is joined by issuer and ID_POS together, which keeps a servicing from being
    // matched to another issuer's outlet with the same number.
    auto rows = C->OpenQuery(
        "SELECT t.ID_CLIENT, t.ID_SERVICE, t.IS_FIX_PRICE, e.IS_OWN, k.DATA_IZYATIYA, t.AFTER_PRICE, t.AMOUNT, "
        "t.BEFORE_SUMPRICE, t.POS_SUMPRICE, t.AFTER_DISCOUNT, t.AFTER_SUMPRICE, p.RID, p.NAME, p.ADRES, "
        "s.NAME, s.MEASUREMENT "
        "FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN CARD k ON k.ID = t.ID_CARD "
        "JOIN EMITENT e ON e.ID = t.ID_EMITENT JOIN SERVICE s ON s.ID = t.ID_SERVICE "
        "JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS "
        "WHERE t.ID_CLIENT >= :F AND t.ID_CLIENT <= :T AND c.WHO = :W AND t.OPERATION IN (1, 4) "
        "AND t.DATEOF >= :B AND t.DATEOF <= :E",
        {{"F", Variant(from)}, {"T", Variant(to)}, {"W", Variant(who)}, {"B", Variant(period.Begin)},
         {"E", Variant(period.End)}});
    while (rows->Next()) {
      TRawLine l;
      l.Client = rows->Value(0).AsInteger();
      l.Service = rows->Value(1).AsInteger();
      l.FixPrice = rows->Value(2).AsInteger() == 1;
      l.OwnOutlet = rows->Value(3).AsInteger() == 1;
      // A card counts as kept only while its DATA_IZYATIYA is null; the period's end plays no
      // part.
      l.CardKept = rows->Value(4).IsNull();
      l.AfterPrice = Thousandths(rows->Value(5));
      l.Amount = Thousandths(rows->Value(6));
      l.BeforeSum = Thousandths(rows->Value(7));
      l.PosSum = Thousandths(rows->Value(8));
      l.AfterDiscount = Thousandths(rows->Value(9));
      l.AfterSum = Thousandths(rows->Value(10));
      l.Outlet = rows->Value(11).AsString();
      l.OutletName = rows->Value(12).AsString();
      l.OutletAddress = rows->Value(13).AsString();
      // Built the way the routines show a service, the name followed by its measurement in
      // brackets, because the text is compared whole.
      l.ServiceName = rows->Value(14).AsString() + " (" + rows->Value(15).AsString() + ")";
      lines.push_back(std::move(l));
    }
    return lines;
  }

  // A row of sums: its names and its money columns, signed, in thousandths.
  struct TSumRow {
    std::vector<std::string> Names;
    std::vector<long long> Sums;
    // The defaulted comparison takes in both the names and the sums, so a wrong name fails a row
    // even when its figures agree.
    bool operator==(const TSumRow&) const = default;
  };
  using TSumRows = std::map<int, std::vector<std::pair<std::vector<std::string>, TSumRow>>>;

  // Reads a range routine's rows by client: each row's order key and sums.
  TSumRows ReadSums(IDBCursor& cursor, const std::vector<std::string>& keys, const std::vector<std::string>& names,
                    const std::vector<std::string>& sums) {
    // Rows stay in a vector for each client, in the order they arrive, so that CompareSums can
    // test that order too.
    TSumRows got;
    auto text = [&cursor](const std::string& name) {
      const Variant v = cursor.Value(cursor.ColumnIndex(name));
      // A null turns into a visible mark, so it can't pass for an empty name.
      return v.IsNull() ? std::string("<null>") : v.AsString();
    };
    ReadByClient(cursor, [&](int client) {
      std::pair<std::vector<std::string>, TSumRow> row;
      for (const std::string& k : keys) row.first.push_back(text(k));
      for (const std::string& n : names) row.second.Names.push_back(text(n));
      for (const std::string& m : sums) row.second.Sums.push_back(Thousandths(cursor.Value(cursor.ColumnIndex(m))));
      got[client].push_back(std::move(row));
    });
    return got;
  }

  // The rows of each client in the routine's order against the sums added
  // up here (a map in key order; keys compare as the routine orders them).
  template <class TKey>
  void CompareSums(const std::map<int, std::map<TKey, TSumRow>>& want, TSumRows& got,
                   const std::function<TKey(const std::vector<std::string>&)>& key) {
    // Iterating the expected map gives its rows in key order, while the routine's rows keep their
    // own. Comparing the two as vectors therefore checks the contents and the order at once.
    // Callers name TKey explicitly, since it can't be deduced from a lambda passed as a
    // std::function.
    std::map<int, std::vector<std::pair<TKey, TSumRow>>> wanted, gotten;
    for (const auto& [client, rows] : want)
      for (const auto& row : rows) wanted[client].push_back(row);
    for (const auto& [client, rows] : got)
      for (const auto& [k, row] : rows) gotten[client].push_back({key(k), row});
    Compare(wanted, gotten);
  }

  void CheckServiceSums(const TExactPeriod& period, int who, int from, int to, const TServiceOptions& o,
                        const std::vector<TRawLine>& lines, const std::set<int>& listed) {
    using TKey = std::pair<int, long long>;  // service, the fixed price kept apart
    std::map<int, std::map<TKey, TSumRow>> want;
    for (const TRawLine& l : lines) {
      // Type 1 drops lines of outlets that aren't the issuer's own, Type 2 drops the own ones, and
      // 0 keeps both.
      if (o.Type != 0 && l.OwnOutlet != (o.Type == 1)) continue;
      if (!o.All && !listed.count(l.Service)) continue;
      // A fixed-price line at 52.3 goes under 52300 when such prices are kept apart; all other
      // lines go under 0. The zero row therefore comes before the fixed prices of the same
      // service.
      TSumRow& row = want[l.Client][{l.Service, o.FixApart && l.FixPrice ? l.AfterPrice : 0}];
      row.Names = {l.ServiceName};
      // Fills a new row with six zeros and changes nothing on later lines of the same key.
      row.Sums.resize(6);
      // With the option on, an outlet sum of 1000 and a final sum of 950 give a discount of 50;
      // with it off, the stored discount is used.
      const long long discount = o.Discount ? l.PosSum - l.AfterSum : l.AfterDiscount;
      // The order must follow the column names passed to ReadSums below. The last figure is the
      // outlet's sum less the discount, which equals AfterSum when the option is on.
      const long long add[] = {l.Amount, l.BeforeSum, l.PosSum, discount, l.AfterSum, l.PosSum - discount};
      for (int i = 0; i < 6; ++i) row.Sums[i] += Sign * add[i];
    }
    TDBCallResult r = C->CallRoutine(
        "COMMON_REPORTS_PACK.GET_CLIENTS_SERVICE_BALANSE",
        Inputs(period, who, from, to,
               {{"P_SEPARATE_IBS_TRN", Variant(0)}, {"P_SEPARATE_FIX_PRICE", Variant(o.FixApart)},
                {"P_DISCONT", Variant(o.Discount)}, {"P_ALL_SERVICE", Variant(o.All)}, {"P_TYPE", Variant(o.Type)}}));
    auto cursor = r.TakeCursor();
    TSumRows got = ReadSums(*cursor, {"ID_SERVICE", "AFTER_PRICE"}, {"SERVICE"},
                            {"AMOUNT", "BEFORE_SUMPRICE_CL", "BEFORE_SUMPRICE_TO", "DISCONT", "AFTER_SUMPRICE_CL",
                             "AFTER_SUMPRICE_TO"});
    // The price arrives as text and is scaled like the expected key: 52.3 becomes 52300. Rounding
    // is needed because the product in doubles may fall just short of the whole number.
    CompareSums<TKey>(want, got, [](const std::vector<std::string>& k) {
      return TKey{std::stoi(k[0]), std::llround(std::stod(k[1]) * 1000)};
    });
  }

  void CheckOutletSums(const TExactPeriod& period, int who, int from, int to, const std::vector<TRawLine>& lines) {
    using TKey = std::tuple<std::string, long long, int>;  // the outlet's name and row number, service
    std::map<int, std::map<TKey, TSumRow>> want;
    for (const TRawLine& l : lines) {
      // The outlet's number is compared as a number, so of two outlets with the same name 9 comes
      // before 10, which as text would be the other way round.
      TSumRow& row = want[l.Client][{l.OutletName, std::stoll(l.Outlet), l.Service}];
      row.Names = {l.Outlet, l.OutletName, l.OutletAddress, l.ServiceName};
      row.Sums.resize(4);
      // Here the discount is the outlet's sum less the final one in every case, as no discount
      // option is passed to this routine.
      const long long add[] = {l.Amount, l.PosSum, l.PosSum - l.AfterSum, l.AfterSum};
      for (int i = 0; i < 4; ++i) row.Sums[i] += Sign * add[i];
    }
    TDBCallResult r = C->CallRoutine("BALANCEPACK.GET_CLIENTS_POS_BALANSE",
                                     Inputs(period, who, from, to, {{"P_SEPARATE_IBS_TRN", Variant(0)}}));
    auto cursor = r.TakeCursor();
    // ID_POS is read twice: as a number it takes part in the order, and as text it is compared
    // with RID.
    TSumRows got = ReadSums(*cursor, {"POS_NAME", "ID_POS", "ID_SERVICE"},
                            {"ID_POS", "POS_NAME", "POS_ADDRESS", "SERVICE"},
                            {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"});
    CompareSums<TKey>(want, got, [](const std::vector<std::string>& k) {
      return TKey{k[0], std::stoll(k[1]), std::stoi(k[2])};
    });
  }

  void CheckKeptCardServices(const TExactPeriod& period, int who, int from, int to,
                             const std::vector<TRawLine>& lines) {
    using TKey = int;
    // Rows here carry a name and no sums. Repeated servicings of one service fall on the same key,
    // so each service is expected once for a client, in the order of IDs.
    std::map<int, std::map<TKey, TSumRow>> want;
    for (const TRawLine& l : lines)
      if (l.CardKept) want[l.Client][l.Service].Names = {l.ServiceName};
    TDBCallResult r = C->CallRoutine(
        "BALANCEPACK.GET_CLIENTS_SERVICE",
        Inputs(period, who, from, to, {{"P_CURRENT_CL_CARD", Variant(1)}, {"P_SEPARATE_IBS_TRN", Variant(0)}}));
    auto cursor = r.TakeCursor();
    TSumRows got = ReadSums(*cursor, {"ID_SERVICE"}, {"NAME_SERVICE"}, {});
    CompareSums<TKey>(want, got, [](const std::vector<std::string>& k) { return std::stoi(k[0]); });
  }

  TDBConnectionPtr C;
  std::vector<int> Clients;
  // Either 1 or -1, applied to expected figures only. OptionsAndSign changes it together with the
  // issuer's MARK.
  int Sign = 1;
  // Counts the expected rows compared, so that a test can demand that there was something to
  // compare.
  int Rows = 0;
};

// Created on first use and then shared, while each test takes its own connection and fills its own
// checks object.
const TTestDatabase& ClientsDatabase() {
  static const TTestDatabase db("clients_turnover", 12, 11);
  return db;
}

TEST(ClientsTurnoverRoutines, TransactionsOfEveryClientInTheRange) {
  TClientsChecks checks(ClientsDatabase().Connect());
  checks.Transactions();
  EXPECT_GT(checks.Rows, 0);
}

TEST(ClientsTurnoverRoutines, SumsByServiceAndByOutletOfEveryClientInTheRange) {
  TClientsChecks checks(ClientsDatabase().Connect());
  checks.ServiceTotals();
  checks.OutletTotals();
  EXPECT_GT(checks.Rows, 0);
}

TEST(ClientsTurnoverRoutines, EveryMoneyColumnFollowsTheOptionsAndTheIssuersSign) {
  TClientsChecks checks(ClientsDatabase().Connect());
  checks.OptionsAndSign();
  EXPECT_GT(checks.Rows, 0);
}

TEST(ClientsTurnoverRoutines, ServicesOfEveryClientInTheRange) {
  TClientsChecks checks(ClientsDatabase().Connect());
  checks.Services();
  EXPECT_GT(checks.Rows, 0);
}

// One schema serves all the checks. It is declared before the checks object and so is destroyed
// after it.
TEST(ClientsTurnoverRoutinesPostgres, EveryRoutineOfEveryClientInTheRange) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "CTURN");
  TClientsChecks checks(WritePgDemo(uri, schema, 12, 11));
  checks.Transactions();
  checks.ServiceTotals();
  checks.OutletTotals();
  checks.Services();
  // Comes last because it replaces Sign and leaves it at the value of its final pass, while the
  // checks above need the sign read by the constructor.
  checks.OptionsAndSign();
  EXPECT_GT(checks.Rows, 0);
}

}  // namespace
