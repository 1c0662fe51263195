// The client's turnover by price (CARD_BALANCE_PACK.GET_CLIENT_PRICE and
// GET_CLIENT_PRICE_TOTAL) over the demo, client by client: every line
// against the client's servicings and returns in TRN within periods that
// start and end at exact times, on SQLite and on PostgreSQL (ZK_TEST_PG).
// A line's number (NUM_STR) is the place of its price among the distinct
// prices of its service within the period, from the lowest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoDatabase.h"
#include "ExactPeriods.h"
#include "PgDemoSchema.h"
#include "PgTestDatabase.h"
#include "SysUtils.h"

namespace {

using TPeriod = TExactPeriod;

const std::vector<TPeriod> Periods{WinterPeriod, SummerPeriod};

// The cursors' columns are suffixed _1 to _10, so a service's position must lie in that range for
// its figures to be compared.
constexpr int Groups = 10;  // the column groups of the cursors

struct TLine {
  double Amount = 0, Sum = 0;
  // Start values outside the range of real moments, which are day numbers in the tens of
  // thousands, so the first servicing replaces both through min and max.
  double First = 1e9, Last = -1e9;  // the first and the last moment
};

class TClientPriceChecks {
 public:
  explicit TClientPriceChecks(TDBConnectionPtr connection) : C(std::move(connection)) {
    // Turnover carries the sign of the own issuer with the lowest ID: -1 when its MARK is not
    // zero, otherwise 1. It applies to amounts and sums, while prices stay as stored.
    Sign = C->Scalar("SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT o "
                     "WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
               .AsInteger();
    // Positions follow the ID order, so services 3, 5 and 9 would take 1, 2 and 3. The right side
    // of the assignment is evaluated before the key is inserted, so the first size read is 0 and
    // numbering starts at 1.
    auto services = C->OpenQuery("SELECT ID FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
    while (services->Next()) Position[services->Value(0).AsInteger()] = static_cast<int>(Position.size()) + 1;
  }

  // The client's lines from TRN: by day (or over the period, Day -1),
  // service and price.
  using TKey = std::tuple<int, int, double>;  // day, service's position, price
  // Adds up the client's servicings by key and refills `numbers` with each price's place. The
  // places come from the whole period even when the lines are by day: with prices 10 and 12 in the
  // period, a day that has only 12 still gets number 2.
  std::map<TKey, TLine> Expected(int client, const TPeriod& period, bool byDay,
                                 std::map<std::pair<int, double>, int>& numbers) {
    // The RACTIVE condition matches the one that filled Position; without it a servicing of an
    // inactive service would make Position.at throw. Both ends of the period are inclusive.
    auto rows = C->OpenQuery(
        "SELECT t.DATEOF, t.ID_SERVICE, t.AFTER_PRICE, t.AMOUNT, t.AFTER_SUMPRICE FROM TRN t "
        "JOIN SERVICE s ON s.ID = t.ID_SERVICE "
        "WHERE t.ID_CLIENT = :C AND t.OPERATION IN (1, 4) AND s.RACTIVE = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E",
        {{"C", Variant(client)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
    // The map's key order of day, position and price is the order in which Check expects the daily
    // cursor's lines.
    std::map<TKey, TLine> lines;
    std::map<int, std::set<double>> prices;
    while (rows->Next()) {
      const TDateTime moment = rows->Value(0).AsDateTime();
      const int service = rows->Value(1).AsInteger();
      const double price = rows->Value(2).AsDouble();
      // The whole part of a moment is its day, so 45000.75 falls on day 45000; -1 puts all days of
      // the period into one line per service and price.
      TLine& line = lines[{byDay ? static_cast<int>(std::floor(static_cast<double>(moment))) : -1,
                           Position.at(service), price}];
      line.Amount += Sign * rows->Value(3).AsDouble();
      line.Sum += Sign * rows->Value(4).AsDouble();
      line.First = std::min(line.First, static_cast<double>(moment));
      line.Last = std::max(line.Last, static_cast<double>(moment));
      prices[Position.at(service)].insert(price);
    }
    numbers.clear();
    // A set holds each price once in ascending order, so counting through it gives the price's
    // place from 1.
    for (const auto& [position, set] : prices) {
      int n = 0;
      for (double price : set) numbers[{position, price}] = ++n;
    }
    return lines;
  }

  // Compares a cursor's line with an expected one: the figures stand in the
  // group of the service's position, every other group holds nothing.
  void CheckGroups(IDBCursor& rows, int position, double price, const TLine& line, bool period) {
    for (int n = 1; n <= Groups; ++n) {
      const std::string g = std::to_string(n);
      // Builds the column name from the figure and the group, such as PRICE_3 for the third
      // position.
      auto value = [&](const std::string& name) { return rows.Value(rows.ColumnIndex(name + "_" + g)); };
      if (n == position) {
        EXPECT_NEAR(value("PRICE").AsDouble(), price, 0.0051) << g;
        EXPECT_NEAR(value("AMOUNT").AsDouble(), line.Amount, 0.00051) << g;
        EXPECT_NEAR(value("SUMPRICE").AsDouble(), line.Sum, 0.0051) << g;
        if (period) {
          // The text spans the first and last servicing at this price, not the period asked for; a
          // single servicing gives the same date twice.
          EXPECT_EQ(value("PERIOD").AsString(),
                    FormatDateTime("dd.mm.yyyy", TDateTime(line.First)) + " - " +
                        FormatDateTime("dd.mm.yyyy", TDateTime(line.Last)));
        }
      } else {
        EXPECT_EQ(value("PRICE").AsDouble(), 0) << g;
        EXPECT_EQ(value("AMOUNT").AsDouble(), 0) << g;
        EXPECT_EQ(value("SUMPRICE").AsDouble(), 0) << g;
        if (period) {
          EXPECT_EQ(value("PERIOD").AsString(), "") << g;
        }
      }
    }
  }

  // Walks each cursor in step with an ordered map of expected lines, so a wrong order fails as
  // well as a wrong figure. A failed ASSERT leaves the whole method, and the remaining clients are
  // then not checked.
  void Check() {
    auto clients = C->OpenQuery("SELECT ID, WHO FROM CLIENT ORDER BY ID");
    std::vector<std::pair<int, int>> list;
    while (clients->Next()) list.push_back({clients->Value(0).AsInteger(), clients->Value(1).AsInteger()});
    for (const auto& [client, who] : list)
      for (const TPeriod& period : Periods) {
        SCOPED_TRACE("client " + std::to_string(client) + ", " + period.Name);
        const TDBParams inputs{{"PID_CLIENT", Variant(client)},
                                                    {"PWHO", Variant(who)},
                                                    {"PDATEOFSTART", Variant(period.Begin)},
                                                    {"PDATEOFEND", Variant(period.End)}};
        std::map<std::pair<int, double>, int> numbers;
        {
          // By day: in the order of the day, the service's position and the price.
          const auto expected = Expected(client, period, true, numbers);
          TDBCallResult r = C->CallRoutine("CARD_BALANCE_PACK.GET_CLIENT_PRICE", inputs);
          auto rows = r.TakeCursor();
          auto line = expected.begin();
          std::map<int, int> linesOfDay;
          for (; rows->Next(); ++line) {
            // Must come before the line is dereferenced, as the cursor may return more rows than
            // the map holds.
            ASSERT_NE(line, expected.end()) << "more lines than servicings";
            const auto& [key, figures] = *line;
            const auto [day, position, price] = key;
            EXPECT_EQ(rows->Value(rows->ColumnIndex("DATE_OF")).AsString(),
                      FormatDateTime("dd.mm.yyyy", TDateTime(day)));
            EXPECT_EQ(rows->Value(rows->ColumnIndex("NUM_STR")).AsInteger(), numbers.at({position, price}));
            CheckGroups(*rows, position, price, figures, false);
            ++linesOfDay[day];
            if (numbers.at({position, price}) > 1) ++HigherPrices;
          }
          // The iterator reaches the end only if the cursor gave a row for every expected line.
          EXPECT_EQ(line, expected.end()) << "fewer lines than servicings";
          for (const auto& [day, count] : linesOfDay)
            if (count > 1) ++BusyDays;
          Lines += static_cast<int>(expected.size());
        }
        {
          // Over the period: by the price's number, then the service's position.
          const auto byPrice = Expected(client, period, false, numbers);
          // Keyed again by number and position to follow the total cursor's order: with prices 10
          // and 12 for position 1 and 9 for position 2, the lines are (1,1), (1,2), (2,1). Numbers
          // are unique within a position, so no two lines share a key.
          std::map<std::pair<int, int>, std::pair<double, TLine>> expected;
          for (const auto& [key, figures] : byPrice) {
            const auto [unused, position, price] = key;
            expected[{numbers.at({position, price}), position}] = {price, figures};
          }
          TDBCallResult r = C->CallRoutine("CARD_BALANCE_PACK.GET_CLIENT_PRICE_TOTAL", inputs);
          auto rows = r.TakeCursor();
          auto line = expected.begin();
          for (; rows->Next(); ++line) {
            ASSERT_NE(line, expected.end()) << "more lines than prices";
            const auto& [key, figures] = *line;
            EXPECT_EQ(rows->Value(rows->ColumnIndex("NUM_STR")).AsInteger(), key.first);
            CheckGroups(*rows, key.second, figures.first, figures.second, true);
          }
          EXPECT_EQ(line, expected.end()) << "fewer lines than prices";
        }
      }
  }

  TDBConnectionPtr C;
  int Sign = 1;
  std::map<int, int> Position;  // an active service's place among them, from 1
  // Count what the comparisons met across all clients and periods, for ExpectEveryKindOfLine to
  // read after Check.
  int Lines = 0, HigherPrices = 0, BusyDays = 0;
};

// The static is built on the first call and kept for later ones, so callers connect to the same
// database.
const TTestDatabase& PriceDatabase() {
  static const TTestDatabase db("card_purses", 12, 7);
  return db;
}

// Without these a demo with no servicings would pass with nothing compared, and one with single
// prices or single-line days would leave the numbering and the order within a day untried.
void ExpectEveryKindOfLine(const TClientPriceChecks& checks) {
  EXPECT_GT(checks.Lines, 0);
  EXPECT_GT(checks.HigherPrices, 0) << "a service charged at several prices within a period";
  EXPECT_GT(checks.BusyDays, 0) << "a day of several lines";
}

TEST(ClientPriceRoutines, EveryLineFollowsTheClientsServicings) {
  TClientPriceChecks checks(PriceDatabase().Connect());
  checks.Check();
  ExpectEveryKindOfLine(checks);
}

TEST(ClientPriceRoutinesPostgres, EveryLineFollowsTheClientsServicings) {
  ZK_REQUIRE_PG(uri);
  // Declared before the checks so that it is destroyed after them and outlives the connection they
  // hold.
  TPgTestSchema schema(uri, "CPR");
  TClientPriceChecks checks(WritePgDemo(uri, schema, 12, 7));
  checks.Check();
  ExpectEveryKindOfLine(checks);
}

}  // namespace
