// The mutual servicing of the centre's own issuer and each partner
// (EMITENT_BALANCE_PACK.GET_REVISES_CLOSING_LETTER) over the demo, issuer by
// issuer: both sides against TRN and CLIENT, within periods that start and
// end at exact times, on SQLite and on PostgreSQL (ZK_TEST_PG).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DBDriver.h"
#include "DemoDatabase.h"
#include "ExactPeriods.h"
#include "PgDemoSchema.h"
#include "PgTestDatabase.h"

namespace {

// A side of the letter: whose cards were served at whose outlets.
struct TSide {
  const char* Name;
  const char* Where;  // over t (TRN) and c (the card's client)
};

// The order is fixed: Check compares Sides[0] with the letter's columns ending in _1 and Sides[1]
// with those ending in _2.
const TSide Sides[] = {
    {"the partner's cards at the centre's outlets", "c.ID_EMITENT = :P AND t.ID_EMITENT = :OWN"},
    {"the centre's cards at the partner's outlets", "c.ID_EMITENT = :OWN AND t.ID_EMITENT = :P"},
};

class TClosingLetterChecks {
 public:
  explicit TClosingLetterChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  void Check() {
    // More than one issuer may carry IS_OWN, so the lowest ID stands for the centre. Its MARK sets
    // the sign of the expected figures: with MARK set, a summed AMOUNT of 120 is expected as -120.
    auto own = C->OpenQuery("SELECT ID, MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)");
    ASSERT_TRUE(own->Next());
    const int ownID = own->Value(0).AsInteger();
    // The centre's sign of a servicing.
    const double sign = own->Value(1).AsInteger() != 0 ? -1 : 1;
    std::vector<int> issuers;
    auto rows = C->OpenQuery("SELECT ID FROM EMITENT ORDER BY ID");
    while (rows->Next()) issuers.push_back(rows->Value(0).AsInteger());
    for (const TExactPeriod& period : {WinterPeriod, SummerPeriod})
      for (int issuer : issuers) {
        SCOPED_TRACE(std::string(period.Name) + ", issuer " + std::to_string(issuer));
        // A side without servicings keeps these zeros, so a letter with servicings on one side
        // only must show 0 on the other.
        double amount[2] = {0, 0}, cost[2] = {0, 0}, outletCost[2] = {0, 0};
        int count = 0;
        for (int side = 0; side < 2; ++side) {
          auto want = C->OpenQuery(
              std::string("SELECT COUNT(*), SUM(t.AMOUNT), SUM(t.AFTER_SUMPRICE), SUM(t.POS_SUMPRICE) "
                          "FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                          "WHERE t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E AND ") +
                  Sides[side].Where,
              {{"P", Variant(issuer)}, {"OWN", Variant(ownID)}, {"B", Variant(period.Begin)},
               {"E", Variant(period.End)}});
          ASSERT_TRUE(want->Next());
          // For the own issuer both conditions select the same rows, its cards at its own outlets,
          // and no letter is expected, so the count is forced to 0.
          const int lines = issuer == ownID ? 0 : want->Value(0).AsInteger();
          // SUM over no rows is NULL, so the sums are read only when there are servicings.
          if (lines == 0) continue;
          count += lines;
          amount[side] = sign * want->Value(1).AsDouble();
          cost[side] = sign * want->Value(2).AsDouble();
          outletCost[side] = sign * want->Value(3).AsDouble();
        }
        TDBCallResult r = C->CallRoutine("EMITENT_BALANCE_PACK.GET_REVISES_CLOSING_LETTER",
                                         {{"P_ID_EMITENT", Variant(issuer)},
                                          {"P_DATE_OF_START", Variant(period.Begin)},
                                          {"P_DATE_OF_END", Variant(period.End)},
                                          {"P_ONLINE_TRN_TYPE", Variant(0)}});
        auto got = r.TakeCursor();
        // One servicing on either side is enough to expect a letter; with none on both the cursor
        // must be empty.
        if (count == 0) {
          EXPECT_FALSE(got->Next()) << "a letter without servicings";
          continue;
        }
        // A failed ASSERT leaves Check at once, so the remaining issuers and periods are not
        // compared in that run.
        ASSERT_TRUE(got->Next()) << "the letter is missing";
        auto value = [&got](const char* name) { return got->Value(got->ColumnIndex(name)).AsDouble(); };
        for (int side = 0; side < 2; ++side) {
          SCOPED_TRACE(Sides[side].Name);
          const std::string n = std::to_string(side + 1);
          // 0.00051 is just over half of 0.001 and 0.0051 just over half of 0.01, which leaves
          // room for a quantity rounded to three decimals and sums rounded to two.
          EXPECT_NEAR(value(("SERVICE_COUNT_" + n).c_str()), amount[side], 0.00051);
          EXPECT_NEAR(value(("SUMPRICE_" + n).c_str()), cost[side], 0.0051);
          EXPECT_NEAR(value(("POS_SUMPRICE_" + n).c_str()), outletCost[side], 0.0051);
        }
        EXPECT_FALSE(got->Next()) << "a second letter line";
        ++Letters;
      }
  }

  TDBConnectionPtr C;
  int Letters = 0;
};

const TTestDatabase& LetterDatabase() {
  // Built on the first call and kept until the program ends. The numbers 60 and 7 also go to
  // WritePgDemo below, so both tests use the same demo settings.
  static const TTestDatabase db("closing_letter", 60, 7);
  return db;
}

TEST(IssuerClosingLetterRoutine, BothSidesOfEachPartnerAreSummed) {
  TClosingLetterChecks checks(LetterDatabase().Connect());
  checks.Check();
  // Without this the test would pass on a demo where no issuer has a servicing with the centre.
  EXPECT_GT(checks.Letters, 0);
}

TEST(IssuerClosingLetterRoutinePostgres, BothSidesOfEachPartnerAreSummed) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "ICL");
  TClosingLetterChecks checks(WritePgDemo(uri, schema, 60, 7));
  checks.Check();
  EXPECT_GT(checks.Letters, 0);
}

}  // namespace
