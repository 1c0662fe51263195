// The routines that give the rows of a range of clients in one query
// (BALANCEPACK.CERTIFICATE_ACTS_OF_SELLING, GET_CARDS_CLIENTS_OPERATIONS)
// against TRN, CARD, POS, TRN_ODOMETER and SERVICE_VAT: for ranges of client
// IDs, client by client, every servicing (or every operation) of the period
// with its card, moment, quantity and sums; a client's rows stand together
// and the clients come in the order of their IDs. Periods start and end at
// exact times; SQLite and PostgreSQL (ZK_TEST_PG).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// A line as the check compares it: card, moment (in seconds), service,
// quantity and sums rounded to the thousandth.
using TLine = std::tuple<std::string, long long, int, long long, long long, long long, long long>;

long long Thousandths(const Variant &v) {
  return v.IsNull() ? -1 : static_cast<long long>(v.AsDouble() * 1000 + (v.AsDouble() < 0 ? -0.5 : 0.5));
}
// The value counts days, so 0.25 becomes 21600 seconds. Rounding to the nearest whole second hides
// the last-digit noise of a double between the two ways of reading a moment.
long long Seconds(const Variant &v) { return static_cast<long long>(v.AsDateTime().Value * 86400 + 0.5); }

// Each public check asks the database twice, once by a plain query on TRN and once through the
// routine, files both answers by client and hands them to Compare. The order of the routine's rows
// is tested while they are read, because Compare sorts both sides.
class TRangeChecks {
 public:
  explicit TRangeChecks(TDBConnectionPtr connection) : C(std::move(connection)) {
    // The query goes through the member C, since the parameter has already been moved from. The
    // order by ID matters: Ranges takes the first, last and middle clients by position.
    auto rows = C->OpenQuery("SELECT ID, WHO FROM CLIENT ORDER BY ID");
    while (rows->Next()) Clients.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger()});
  }

  // The ranges: all the clients, the middle ones, one client alone.
  std::vector<std::pair<int, int>> Ranges() const {
    const int first = Clients.front().first, last = Clients.back().first;
    const int middle = Clients[Clients.size() / 2].first;
    // With five clients the positions are 0..4, 1..3 and 2..2. At least three clients are needed,
    // or the second range would run backwards.
    return {{first, last}, {Clients[1].first, Clients[Clients.size() - 2].first}, {middle, middle}};
  }

  // Each client's servicings and returns of the period (with Current 1 on
  // the cards it held at the period's end only): card, moment, service,
  // quantity, cost, discount, VAT rate and odometer.
  void ActLines() {
    // Two periods, both card settings, both client kinds and three ranges make 24 cases, each with
    // its own pair of answers.
    for (const TExactPeriod &period : {WinterPeriod, SummerPeriod})
      for (const int current : {0, 1})
        for (const int who : {0, 1})
          for (const auto &[from, to] : Ranges()) {
            SCOPED_TRACE(std::string(period.Name) + ", cards " + std::to_string(current) + ", who " +
                         std::to_string(who) + ", clients " + std::to_string(from) + ".." + std::to_string(to));
            std::map<int, std::vector<TLine>> want;
            // The expected lines. Both ends of the period are inclusive. With :K = 1 a card counts
            // if its DATA_IZYATIYA is null or strictly later than the period's end. A service
            // without a rate gets 0, while a servicing without an odometer row stays null.
            auto rows = C->OpenQuery(
                "SELECT t.ID_CLIENT, k.GRAFNUM, t.DATEOF, t.ID_SERVICE, "
                "t.AMOUNT, t.AFTER_SUMPRICE, t.AFTER_DISCOUNT, "
                "COALESCE((SELECT v.RATE FROM SERVICE_VAT v WHERE v.ID_SERVICE "
                "= t.ID_SERVICE), 0), "
                "(SELECT o.ODOMETR FROM TRN_ODOMETER o WHERE o.ID_TRN = t.ID) "
                "FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD JOIN CLIENT c ON "
                "c.ID = t.ID_CLIENT "
                "WHERE t.ID_CLIENT >= :F AND t.ID_CLIENT <= :T AND c.WHO = :W "
                "AND t.OPERATION IN (1, 4) "
                "AND t.DATEOF >= :B AND t.DATEOF <= :E "
                "AND (:K = 0 OR k.DATA_IZYATIYA IS NULL OR k.DATA_IZYATIYA > "
                ":E)",
                {{"F", Variant(from)},
                 {"T", Variant(to)},
                 {"W", Variant(who)},
                 {"B", Variant(period.Begin)},
                 {"E", Variant(period.End)},
                 {"K", Variant(current)}});
            // Discount and VAT rate share one field of the tuple: a discount of 1.5 with a rate of
            // 20 gives 1500 * 1000 + 20000 = 1520000. The routine's lines below must be packed by
            // the same formula.
            while (rows->Next())
              want[rows->Value(0).AsInteger()].push_back(
                  {rows->Value(1).AsString(), Seconds(rows->Value(2)), rows->Value(3).AsInteger(),
                   Thousandths(rows->Value(4)), Thousandths(rows->Value(5)),
                   Thousandths(rows->Value(6)) * 1000 + Thousandths(rows->Value(7)), Thousandths(rows->Value(8))});
            // P_CALC_DISC_DIFF_TARIF is 0 here, so the discount is compared with the stored
            // AFTER_DISCOUNT; OutletDiscounts covers the value 1.
            TDBCallResult r = C->CallRoutine("BALANCEPACK.CERTIFICATE_ACTS_OF_SELLING",
                                             {{"PID_CLIENT_FROM", Variant(from)},
                                              {"PID_CLIENT_TO", Variant(to)},
                                              {"PWHO", Variant(who)},
                                              {"PDATEOFSTART", Variant(period.Begin)},
                                              {"PDATEOFEND", Variant(period.End)},
                                              {"P_ONLYCURRENTCLIENTCARDS", Variant(current)},
                                              {"IS_ROUND", Variant(0)},
                                              {"P_CALC_DISC_DIFF_TARIF", Variant(0)}});
            auto got = r.TakeCursor();
            // Columns are found by name on the cursor's current row, so their order in the
            // routine's result doesn't matter.
            auto value = [&got](const char *name) { return got->Value(got->ColumnIndex(name)); };
            std::map<int, std::vector<TLine>> lines;
            std::vector<int> order;
            while (got->Next()) {
              const int client = value("client_id").AsInteger();
              // An ID is added only when it differs from the previous row's. Rows of clients 3, 3,
              // 5, 3 give the order 3, 5, 3, although lines has just two keys.
              if (order.empty() || order.back() != client) order.push_back(client);
              lines[client].push_back(
                  {value("card_gr_number").AsString(), Seconds(value("date_of")), value("service_id").AsInteger(),
                   Thousandths(value("amount")), Thousandths(value("after_sumprice")),
                   Thousandths(value("discount")) * 1000 + Thousandths(value("vat")), Thousandths(value("odometr"))});
              // Each line runs by card and then by service.
              if (lines[client].size() > 1) {
                // The line just added is the last one, so the one before it is at size - 2. Cards
                // compare as text, and services are compared only within the same card.
                const TLine &before = lines[client][lines[client].size() - 2];
                const TLine &line = lines[client].back();
                EXPECT_LE(std::get<0>(before), std::get<0>(line));
                if (std::get<0>(before) == std::get<0>(line)) {
                  EXPECT_LE(std::get<2>(before), std::get<2>(line));
                }
              }
            }
            // A client that comes back after another one, as in 3, 5, 3, fails both this test and
            // the next, whose message tells the cause.
            EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
            EXPECT_EQ(order.size(), lines.size()) << "a client's lines stand apart";
            Compare(want, lines);
          }
  }

  // With the outlet's cost as the reference, a line's discount is its
  // servicing's outlet cost less its cost: exactly the double nearest that
  // many kopecks, from either engine, client by client and for the range.
  void OutletDiscounts() {
    const TExactPeriod &period = SummerPeriod;
    for (const int who : {0, 1}) {
      SCOPED_TRACE("who " + std::to_string(who));
      std::map<int, std::vector<double>> want, range, single;
      // Both sums are rounded to whole kopecks before the subtraction, so the difference is a
      // whole number and the one division by 100 yields the nearest double: 105.30 and 100.10 give
      // 10530 - 10010 = 520, then 5.2.
      auto rows = C->OpenQuery(
          "SELECT t.ID_CLIENT, ROUND(t.POS_SUMPRICE * 100) - ROUND(t.AFTER_SUMPRICE * 100) "
          "FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
          "WHERE c.WHO = :W AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E",
          {{"W", Variant(who)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
      while (rows->Next()) want[rows->Value(0).AsInteger()].push_back(rows->Value(1).AsDouble() / 100);
      // Inputs shared by the range routine and the single-client one; only the client parameters
      // differ and are appended to a copy.
      const TDBParams common = {{"PWHO", Variant(who)},
                                {"PDATEOFSTART", Variant(period.Begin)},
                                {"PDATEOFEND", Variant(period.End)},
                                {"P_ONLYCURRENTCLIENTCARDS", Variant(0)},
                                {"IS_ROUND", Variant(0)},
                                {"P_CALC_DISC_DIFF_TARIF", Variant(1)}};
      // A client of 0 means that the ID is read from each row; otherwise all the rows are filed
      // under the given client. A client without rows gets no entry, just as in the expected map.
      auto collect = [&](TDBCallResult r, std::map<int, std::vector<double>> &into, int client) {
        auto got = r.TakeCursor();
        while (got->Next()) {
          const int id = client ? client : got->Value(got->ColumnIndex("client_id")).AsInteger();
          into[id].push_back(got->Value(got->ColumnIndex("discount")).AsDouble());
        }
      };
      TDBParams params = common;
      // The query above has no bounds on the ID, so this range has to take in every client for the
      // two maps to match.
      params.push_back({"PID_CLIENT_FROM", Variant(0)});
      params.push_back({"PID_CLIENT_TO", Variant(1000000)});
      collect(C->CallRoutine("BALANCEPACK.CERTIFICATE_ACTS_OF_SELLING", params), range, 0);
      for (const auto &[client, kind] : Clients) {
        if (kind != who) continue;
        // Starting again from the common inputs drops the previous client's PID_CLIENT and the
        // range bounds.
        params = common;
        params.push_back({"PID_CLIENT", Variant(client)});
        collect(C->CallRoutine("BALANCEPACK.CERTIFICATE_ACT_OF_SELLING", params), single, client);
      }
      // Only the values are compared here, so each client's discounts are sorted on all three
      // sides.
      for (auto *lines : {&want, &range, &single})
        for (auto &[client, discounts] : *lines) std::sort(discounts.begin(), discounts.end());
      // Whole maps are compared with exact equality of doubles, without a tolerance; a missing or
      // surplus client fails as well.
      EXPECT_EQ(range, want);
      EXPECT_EQ(single, want);
      for (const auto &[client, discounts] : want) Lines += static_cast<int>(discounts.size());
    }
  }

  // Each client's operations of the period: top-ups (1), write-offs (2),
  // servicings (3) and returns (4) of the report's columns, each with its
  // card, moment, service, quantity and sum.
  void Operations() {
    // The key is the OPERATION code in TRN, and the column's suffix is a different numbering: a
    // servicing has code 1 but stands in AFTER_SUMPRICE_3, and code 2 stands in AFTER_SUMPRICE_1.
    static const std::map<int, const char *> Columns{
        {2, "AFTER_SUMPRICE_1"}, {3, "AFTER_SUMPRICE_2"}, {1, "AFTER_SUMPRICE_3"}, {4, "AFTER_SUMPRICE_4"}};
    for (const TExactPeriod &period : {WinterPeriod, SummerPeriod})
      for (const int who : {0, 1})
        for (const auto &[from, to] : Ranges()) {
          SCOPED_TRACE(std::string(period.Name) + ", who " + std::to_string(who) + ", clients " + std::to_string(from) +
                       ".." + std::to_string(to));
          std::map<int, std::vector<TLine>> want;
          auto rows = C->OpenQuery(
              "SELECT t.ID_CLIENT, k.GRAFNUM, t.DATEOF, t.ID_SERVICE, "
              "t.AMOUNT, t.AFTER_SUMPRICE, t.OPERATION "
              "FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD JOIN CLIENT c ON "
              "c.ID = t.ID_CLIENT "
              "WHERE t.ID_CLIENT >= :F AND t.ID_CLIENT <= :T AND c.WHO = :W "
              "AND t.OPERATION IN (1, 2, 3, 4) "
              "AND t.DATEOF >= :B AND t.DATEOF <= :E",
              {{"F", Variant(from)},
               {"T", Variant(to)},
               {"W", Variant(who)},
               {"B", Variant(period.Begin)},
               {"E", Variant(period.End)}});
          // A line has seven fields, so the operation code takes the sixth and a constant 0 fills
          // the last; the routine's lines are built the same way.
          while (rows->Next())
            want[rows->Value(0).AsInteger()].push_back({rows->Value(1).AsString(), Seconds(rows->Value(2)),
                                                        rows->Value(3).AsInteger(), Thousandths(rows->Value(4)),
                                                        Thousandths(rows->Value(5)), rows->Value(6).AsInteger(), 0});
          // The query above has no condition for holder history or online type, so these two
          // inputs keep fixed values in every case.
          TDBCallResult r =
              C->CallRoutine("BALANCEPACK.GET_CARDS_CLIENTS_OPERATIONS", {{"PID_CLIENT_FROM", Variant(from)},
                                                                          {"PID_CLIENT_TO", Variant(to)},
                                                                          {"PWHO", Variant(who)},
                                                                          {"PDATESTART", Variant(period.Begin)},
                                                                          {"PDATEEND", Variant(period.End)},
                                                                          {"P_USE_HOLDER_HISTORY", Variant(0)},
                                                                          {"P_ONLINE_TRN_TYPE", Variant(-1)}});
          auto got = r.TakeCursor();
          auto value = [&got](const char *name) { return got->Value(got->ColumnIndex(name)); };
          std::map<int, std::vector<TLine>> lines;
          std::vector<int> order;
          while (got->Next()) {
            const int client = value("ID_CLIENT").AsInteger();
            if (order.empty() || order.back() != client) order.push_back(client);
            const int operation = value("ID_OPERATION").AsInteger();
            // The operation's sum stands in its own column, the others are
            // empty.
            for (const auto &[kind, column] : Columns) EXPECT_EQ(value(column).IsNull(), kind != operation) << column;
            // The sum is taken from the column that belongs to the row's own operation. A code
            // outside 1 to 4 has no entry, and Columns.at throws.
            lines[client].push_back({value("GRAF_NUM").AsString(), Seconds(value("DATEOF")),
                                     value("ID_SERVICE").AsInteger(), Thousandths(value("AMOUNT")),
                                     Thousandths(value(Columns.at(operation))), operation, 0});
            // Only the card order is required within a client here; the act lines are also checked
            // by service.
            if (lines[client].size() > 1) {
              EXPECT_LE(std::get<0>(lines[client][lines[client].size() - 2]), std::get<0>(lines[client].back()));
            }
          }
          EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
          EXPECT_EQ(order.size(), lines.size()) << "a client's operations stand apart";
          Compare(want, lines);
        }
  }

  TDBConnectionPtr C;
  // ID and WHO of each client, in ascending order of ID.
  std::vector<std::pair<int, int>> Clients;
  // Counts the expected lines that were compared. The tests require it to be above zero, so that
  // empty answers on both sides can't pass for a match.
  int Lines = 0;

 private:
  // Sorts both sides in place, so duplicates must match in number but not in position. Indexing
  // got adds an empty entry for a client the routine left out, which then fails as an empty list
  // against the expected lines. Such entries are in want too, so the last loop reports only
  // clients that the routine added.
  void Compare(std::map<int, std::vector<TLine>> &want, std::map<int, std::vector<TLine>> &got) {
    for (auto &[client, lines] : want) {
      SCOPED_TRACE("client " + std::to_string(client));
      std::vector<TLine> &mine = got[client];
      std::sort(lines.begin(), lines.end());
      std::sort(mine.begin(), mine.end());
      EXPECT_EQ(mine, lines);
      Lines += static_cast<int>(lines.size());
    }
    for (const auto &[client, lines] : got)
      EXPECT_TRUE(want.count(client)) << "client " << client << " has lines it should not";
  }
};

// Built on the first call and shared by the SQLite tests, each of which opens its own connection.
const TTestDatabase &RangeDatabase() {
  static const TTestDatabase db("client_range", 12, 11);
  return db;
}

TEST(ClientRangeRoutines, ActLinesOfEveryClientInTheRange) {
  TRangeChecks checks(RangeDatabase().Connect());
  checks.ActLines();
  EXPECT_GT(checks.Lines, 0);
}

TEST(ClientRangeRoutines, ADiscountFromTheOutletsCostIsExactInKopecks) {
  TRangeChecks checks(RangeDatabase().Connect());
  checks.OutletDiscounts();
  EXPECT_GT(checks.Lines, 0);
}

TEST(ClientRangeRoutines, CardOperationsOfEveryClientInTheRange) {
  TRangeChecks checks(RangeDatabase().Connect());
  checks.Operations();
  EXPECT_GT(checks.Lines, 0);
}

// The macro supplies uri. The schema is declared before the checks, so it is destroyed after them
// and outlives their hold on the connection. The demo data gets the same 12 and 11 as the SQLite
// database.
TEST(ClientRangeRoutinesPostgres, ActLinesAndCardOperationsOfEveryClientInTheRange) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "CRANGE");
  TRangeChecks checks(WritePgDemo(uri, schema, 12, 11));
  checks.ActLines();
  checks.Operations();
  checks.OutletDiscounts();
  EXPECT_GT(checks.Lines, 0);
}

}  // namespace
