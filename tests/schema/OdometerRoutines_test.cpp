// The odometer control routines over the demo (BALANCEPACK.GET_ODOMETR_CONTROL,
// GET_ODOMETR_CONTROL_2 and GET_ODOMETR_CONTROL_2_DET): client by client,
// every filling of the period with its card's previous reading, and card
// by card the litres and the consumption of the month and the month
// before, against TRN, TRN_ODOMETER and CARD, within periods that start and
// end at exact times, on SQLite and on PostgreSQL (ZK_TEST_PG).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoDatabase.h"
#include "ExactPeriods.h"
#include "PgDemoSchema.h"
#include "PgTestDatabase.h"
#include "SysUtils.h"

namespace {

// The client's fillings with an odometer reading, each with the card's
// reading before it (by time, then by key) and the litres signed as the
// operation moves them.
const std::string Fillings =
    "SELECT k.GRAFNUM, t.DATEOF, t.ID_SERVICE, CASE WHEN t.OPERATION = 4 THEN -t.AMOUNT ELSE t.AMOUNT END, "
    "o.ODOMETR, (SELECT MAX(o2.ODOMETR) FROM TRN t2 JOIN TRN_ODOMETER o2 ON o2.ID_TRN = t2.ID "
    "WHERE t2.ID_CARD = t.ID_CARD AND (t2.DATEOF < t.DATEOF OR (t2.DATEOF = t.DATEOF AND t2.ID < t.ID))) "
    "FROM TRN t JOIN TRN_ODOMETER o ON o.ID_TRN = t.ID JOIN CARD k ON k.ID = t.ID_CARD "
    "WHERE t.OPERATION IN (1, 4) AND t.ID_SERVICE <> 1 ";

// One way of calling a filling routine; the same expected rows serve all of them, only their order
// differs.
struct TCase {
  const char* Name;
  const char* Routine;
  int GroupByService;  // -1: the routine has no such input
};

// The entry with -1 gets no PGROUPBYSRV and its PREV_ODOMETR is not read; the rest of the columns
// are compared for all three.
const TCase Cases[] = {
    {"by card", "BALANCEPACK.GET_ODOMETR_CONTROL", 0},
    {"by card and service", "BALANCEPACK.GET_ODOMETR_CONTROL", 1},
    {"of the month", "BALANCEPACK.GET_ODOMETR_CONTROL_2", -1},
};

class TOdometerChecks {
 public:
  explicit TOdometerChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  // Reads the expected rows and the routine's rows side by side, so a missing, extra or misplaced
  // filling shows at the first row that differs.
  void CheckFillings() {
    std::vector<std::pair<int, int>> clients;
    auto rows = C->OpenQuery("SELECT ID, WHO FROM CLIENT ORDER BY ID");
    while (rows->Next()) clients.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger()});
    for (const TExactPeriod& period : {WinterPeriod, SummerPeriod})
      for (const TCase& c : Cases)
        for (const auto& [client, who] : clients) {
          SCOPED_TRACE(std::string(period.Name) + ", " + c.Name + ", client " + std::to_string(client));
          // The order must equal the routine's, as rows are matched by position. Grouping by
          // service moves rows but not their previous reading, which is the card's over all
          // services, so the row above need not hold it.
          const std::string order =
              c.GroupByService == 1 ? "k.GRAFNUM, t.ID_SERVICE, t.DATEOF, t.ID" : "k.GRAFNUM, t.DATEOF, t.ID";
          // Fillings already ends inside its WHERE clause, so conditions are added with AND. The
          // period limits only the filling itself: its previous reading may come from before :B.
          auto want = C->OpenQuery(Fillings + "AND t.ID_CLIENT = :C AND t.DATEOF >= :B AND t.DATEOF <= :E ORDER BY " +
                                       order,
                                   {{"C", Variant(client)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
          TDBParams params{{"PID_CLIENT", Variant(client)},       {"PWHO", Variant(who)},
                           {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
                           {"PSELCARDS", Variant(0)}};
          if (c.GroupByService >= 0) params.push_back({"PGROUPBYSRV", Variant(c.GroupByService)});
          TDBCallResult r = C->CallRoutine(c.Routine, params);
          auto got = r.TakeCursor();
          auto value = [&got](const char* name) { return got->Value(got->ColumnIndex(name)); };
          while (want->Next()) {
            ASSERT_TRUE(got->Next()) << "a filling is missing";
            const double odometer = want->Value(4).AsDouble();
            const Variant before = want->Value(5);
            // A card's first reading has nothing before it, and its distance counts as 0.
            const double distance = before.IsNull() ? 0 : odometer - before.AsDouble();
            EXPECT_EQ(value("GR_NOMER").AsString(), want->Value(0).AsString());
            EXPECT_NEAR(value("DATE_OF").AsDateTime().Value, want->Value(1).AsDateTime().Value, 1e-6);
            EXPECT_EQ(value("SERVICE_ID").AsInteger(), want->Value(2).AsInteger());
            EXPECT_NEAR(value("AMOUNT").AsDouble(), want->Value(3).AsDouble(), 0.0005);
            EXPECT_NEAR(value("ODOMETR").AsDouble(), odometer, 0.5);
            EXPECT_NEAR(value("DISTANCE").AsDouble(), distance, 0.5);
            // From 10000 to 10500 the distance is 500, and 40 litres give 40 * 100 / 500 = 8. The
            // absolute value is taken because litres of operation 4 are negative here. Without a
            // positive distance no rate exists and the column must be NULL, not 0.
            if (distance > 0)
              EXPECT_NEAR(value("AVG_FUEL_RATE").AsDouble(), std::fabs(want->Value(3).AsDouble()) * 100 / distance,
                          0.0051);
            else
              EXPECT_TRUE(value("AVG_FUEL_RATE").IsNull());
            if (c.GroupByService >= 0) {
              EXPECT_EQ(value("PREV_ODOMETR").IsNull(), before.IsNull());
              if (!before.IsNull()) {
                EXPECT_NEAR(value("PREV_ODOMETR").AsDouble(), before.AsDouble(), 0.5);
              }
            }
            ++Lines;
            // Counts the rows that had a rate to compare, so the test can require at least one.
            Distances += distance > 0 ? 1 : 0;
          }
          // The loop ends with the expected rows, so only this finds surplus ones. For a client
          // without fillings it requires an empty cursor.
          EXPECT_FALSE(got->Next()) << "a filling too many";
        }
  }

  // Each card's month (the period) and the month before it: the litres
  // and the litres per 100 km over the distance driven.
  void CheckCardMonths() {
    for (const TExactPeriod& period : {WinterPeriod, SummerPeriod}) {
      // One query from this moment to the period's end covers both months; each row is assigned to
      // its month below.
      const TDateTime monthBefore = IncMonth(period.Begin, -1);
      // Index 0 is the month before and 1 the period. Burnt holds only the litres that enter the
      // rate, while Litres holds them all.
      struct TMonths {
        double Litres[2] = {0, 0}, Driven[2] = {0, 0}, Burnt[2] = {0, 0};
      };
      std::map<std::string, TMonths> cards;
      auto rows = C->OpenQuery(Fillings + "AND t.DATEOF >= :B AND t.DATEOF <= :E",
                               {{"B", Variant(monthBefore)}, {"E", Variant(period.End)}});
      while (rows->Next()) {
        // The first filling of a card creates its entry with zeros, so a card with fillings in one
        // month only is expected with 0 in the other. Cards with none in either month are not
        // asked for.
        TMonths& m = cards[rows->Value(0).AsString()];
        // A filling exactly at the start belongs to the period, not to the month before.
        const int current = rows->Value(1).AsDateTime().Value >= period.Begin.Value ? 1 : 0;
        const double litres = rows->Value(3).AsDouble();
        const double distance = rows->Value(5).IsNull() ? 0 : rows->Value(4).AsDouble() - rows->Value(5).AsDouble();
        m.Litres[current] += litres;
        m.Driven[current] += distance;
        // Litres without a distance count in the amount but not in the rate. If a card's first
        // filling is 40 litres and the next 30 litres after 400 km, Litres is 70, Burnt 30 and
        // Driven 400, so the rate is 30 * 100 / 400 = 7.5, not 17.5.
        if (distance > 0) m.Burnt[current] += litres;
      }
      for (const auto& [card, m] : cards) {
        SCOPED_TRACE(std::string(period.Name) + ", card " + card);
        TDBCallResult r = C->CallRoutine("BALANCEPACK.GET_ODOMETR_CONTROL_2_DET",
                                         {{"PGR_NUMBER", Variant(card)},
                                          {"PDATEOFSTART", Variant(period.Begin)},
                                          {"PDATEOFEND", Variant(period.End)}});
        auto got = r.TakeCursor();
        ASSERT_TRUE(got->Next());
        auto value = [&got](const char* name) { return got->Value(got->ColumnIndex(name)).AsDouble(); };
        // Avoids dividing by zero. A month without driving is expected as 0 here, while the single
        // fillings of the other routines must give NULL.
        auto rate = [&m](int i) { return m.Driven[i] > 0 ? m.Burnt[i] * 100 / m.Driven[i] : 0.0; };
        EXPECT_NEAR(value("MONTH_AMOUNT"), m.Litres[1], 0.0005);
        EXPECT_NEAR(value("MONTH_AMOUNT_1"), m.Litres[0], 0.0005);
        EXPECT_NEAR(value("MONTH_AVG"), rate(1), 0.0051);
        EXPECT_NEAR(value("MONTH_AVG_1"), rate(0), 0.0051);
        // The routine gives exactly one row for a card, holding both months.
        EXPECT_FALSE(got->Next());
        ++Cards;
      }
    }
  }

  TDBConnectionPtr C;
  // Counters of compared rows, rows with a distance, and card months; the tests require them above
  // zero, so a demo without data cannot pass.
  int Lines = 0, Distances = 0, Cards = 0;
};

const TTestDatabase& OdometerDatabase() {
  // Built on the first call and shared by both tests, which only read it.
  static const TTestDatabase db("odometer", 12, 7);
  return db;
}

TEST(OdometerRoutines, EveryFillingComesWithItsCardsPreviousReading) {
  TOdometerChecks checks(OdometerDatabase().Connect());
  checks.CheckFillings();
  EXPECT_GT(checks.Lines, 0);
  EXPECT_GT(checks.Distances, 0);
}

TEST(OdometerRoutines, EachCardsMonthAndTheMonthBefore) {
  TOdometerChecks checks(OdometerDatabase().Connect());
  checks.CheckCardMonths();
  EXPECT_GT(checks.Cards, 0);
}

TEST(OdometerRoutinesPostgres, EveryFillingComesWithItsCardsPreviousReadingAndEachCardsMonths) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "ODO");
  // The same numbers 12 and 7 as in OdometerDatabase, so both databases are filled with the same
  // demo settings.
  TOdometerChecks checks(WritePgDemo(uri, schema, 12, 7));
  checks.CheckFillings();
  checks.CheckCardMonths();
  EXPECT_GT(checks.Lines, 0);
  EXPECT_GT(checks.Distances, 0);
  EXPECT_GT(checks.Cards, 0);
}

}  // namespace
