// The corrections and compensations of a client's servicings
// (CARD_BALANCE_PACK.GET_CORR_AND_DISC) over the demo, client by client:
// every line against SERVICING_CHANGE and TRN for each choice of kinds and
// of the date a change is taken by, within periods that start and end at
// exact times, on SQLite and on PostgreSQL (ZK_TEST_PG).
#include <gtest/gtest.h>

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

struct TCase {
  const char* Name;
  int Corrections, Compensations, ByProcessing;
  const char* Kinds;  // the kinds of change chosen, as SQL over r
  const char* Date;   // the date a change is taken by
};

const TCase Cases[] = {
    {"both by processing", 1, 1, 1, "r.TYPE_CORR IN (1, 2)", "r.DATE_PROCESSED"},
    {"corrections by processing", 1, 0, 1, "r.TYPE_CORR = 2", "r.DATE_PROCESSED"},
    {"compensations when made", 0, 1, 0, "r.TYPE_CORR = 1", "r.DATE_MADE"},
    {"both when made", 1, 1, 0, "r.TYPE_CORR IN (1, 2)", "r.DATE_MADE"},
    {"neither", 0, 0, 1, "1 = 0", "r.DATE_PROCESSED"},
};

class TCorrectionChecks {
 public:
  explicit TCorrectionChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  void Check() {
    std::vector<std::pair<int, int>> clients;
    auto rows = C->OpenQuery("SELECT ID, WHO FROM CLIENT ORDER BY ID");
    while (rows->Next()) clients.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger()});
    for (const TExactPeriod& period : {WinterPeriod, SummerPeriod})
      for (const TCase& c : Cases)
        for (const auto& [client, who] : clients) {
          SCOPED_TRACE(std::string(period.Name) + ", " + c.Name + ", client " + std::to_string(client));
          // The client's changes from the base tables, in the routine's order.
          auto want = C->OpenQuery(std::string("SELECT t.ID, r.TYPE_CORR, r.DSUMPRICE, r.DAMOUNT, t.AFTER_SUMPRICE, ") +
                                       c.Date + " FROM SERVICING_CHANGE r JOIN TRN t ON t.ID = r.ID_TRN "
                                       "WHERE t.ID_CLIENT = :C AND " + c.Kinds + " AND " + c.Date + " >= :B AND " +
                                       c.Date + " <= :E ORDER BY t.ID, " + c.Date + ", r.ID",
                                   {{"C", Variant(client)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
          TDBCallResult r = C->CallRoutine(
              "CARD_BALANCE_PACK.GET_CORR_AND_DISC",
              {{"PID_CLIENT", Variant(client)}, {"PWHO", Variant(who)}, {"PDATEOFSTART", Variant(period.Begin)},
               {"PDATEOFEND", Variant(period.End)}, {"P_CORR", Variant(c.Corrections)},
               {"P_DISC", Variant(c.Compensations)}, {"IS_PROCESSING", Variant(c.ByProcessing)}});
          auto got = r.TakeCursor();
          auto value = [&got](const char* name) { return got->Value(got->ColumnIndex(name)); };
          while (want->Next()) {
            ASSERT_TRUE(got->Next()) << "a change is missing";
            EXPECT_EQ(value("TRN_GUID").AsString(), std::to_string(want->Value(0).AsInteger()));
            EXPECT_EQ(value("TYPE_CORR").AsInteger(), want->Value(1).AsInteger());
            EXPECT_NEAR(value("DSUMPRICE").AsDouble(), want->Value(2).AsDouble(), 0.0051);
            EXPECT_NEAR(value("DAMOUNT").AsDouble(), want->Value(3).AsDouble(), 0.00051);
            EXPECT_NEAR(value("SUMPRICE").AsDouble(), want->Value(4).AsDouble(), 0.0051);
            EXPECT_EQ(value("DATE_D").AsString(), FormatDateTime("dd.mm.yyyy", want->Value(5).AsDateTime()));
            ++Lines;
          }
          EXPECT_FALSE(got->Next()) << "a change too many";
        }
  }

  TDBConnectionPtr C;
  int Lines = 0;
};

const TTestDatabase& CorrectionDatabase() {
  static const TTestDatabase db("card_purses", 12, 7);
  return db;
}

TEST(ClientCorrectionRoutines, EveryChangeOfTheClientsServicingsIsListed) {
  TCorrectionChecks checks(CorrectionDatabase().Connect());
  checks.Check();
  EXPECT_GT(checks.Lines, 0);
}

TEST(ClientCorrectionRoutinesPostgres, EveryChangeOfTheClientsServicingsIsListed) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "CCR");
  TCorrectionChecks checks(WritePgDemo(uri, schema, 12, 7));
  checks.Check();
  EXPECT_GT(checks.Lines, 0);
}

}  // namespace
