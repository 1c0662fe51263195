// The client's contract beside each of its servicings, as the turnover
// routines give it when they group by contract (BALANCEPACK.GET_CLIENT_CARD_TRN_3
// and CARD_BALANCE_PACK.GET_CARD_TRN): client by client, against the
// client's contracts and its servicings and returns in TRN within periods
// that start and end at exact times, on SQLite and on PostgreSQL (ZK_TEST_PG).
// A servicing falls under the contract in force at its moment (the highest
// number when several are), else under "Без договора".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoDatabase.h"
#include "ExactPeriods.h"
#include "PgDemoSchema.h"
#include "PgTestDatabase.h"

namespace {

const std::vector<TExactPeriod> Periods{WinterPeriod, SummerPeriod};
// Expected puts this text where it finds no contract, and the routines must return exactly the
// same string, as the lines are compared for equality.
const std::string NoContract = "Без договора";

// A servicing by its moment (whole seconds) and the contract it falls under.
using TLine = std::pair<long long, std::string>;

// Dates count days, so 45000.5 becomes 3888043200. Rounding to a whole second removes the small
// floating-point differences a moment may pick up on its way through a routine, which would
// otherwise make equal servicings compare unequal.
long long Seconds(const Variant& moment) { return std::llround(moment.AsDateTime().Value * 86400.0); }

// End stays a Variant because a null there means that the contract is still open; a plain double
// could not tell that apart from a date.
struct TContract {
  std::string Number;
  double Begin = 0;
  Variant End;
};

// Works out the right answer from the plain tables in Expected, reads a routine's answer with
// Lines, and lets Check compare the two. Both sides come as sorted lists of the same pairs, so the
// row order of a cursor plays no part.
class TContractChecks {
 public:
  explicit TContractChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  std::vector<TLine> Expected(int client, const TExactPeriod& period) {
    std::vector<TContract> contracts;
    // Read without ORDER BY, since the choice among overlapping contracts below doesn't depend on
    // the order in which they arrive.
    auto k = C->OpenQuery("SELECT NUM, DATE_BEGIN, DATE_END FROM CONTRACT WHERE ID_CLIENT = :C", {{"C", client}});
    while (k->Next()) contracts.push_back({k->Value(0).AsString(), k->Value(1).AsDateTime().Value, k->Value(2)});
    // Both bounds are inclusive and go in unrounded, so a servicing at the very moment the period
    // starts or ends is expected in the result.
    auto t = C->OpenQuery(
        "SELECT t.DATEOF FROM TRN t WHERE t.ID_CLIENT = :C AND t.OPERATION IN (1, 4) "
        "AND t.DATEOF >= :B AND t.DATEOF <= :E",
        {{"C", client}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
    std::vector<TLine> lines;
    while (t->Next()) {
      const double moment = t->Value(0).AsDateTime().Value;
      // Empty stands for "no contract found yet". It sorts before any other string, so the first
      // contract in force replaces it, and a later one wins only if its number compares higher as
      // text.
      std::string number;
      for (const TContract& c : contracts)
        if (c.Begin <= moment && (c.End.IsNull() || c.End.AsDateTime().Value >= moment))
          number = std::max(number, c.Number);
      if (!number.empty()) ++InForce;
      // A client with no contracts at all adds to neither counter, so OutOfForce speaks only of
      // clients that have a contract which doesn't cover the moment.
      if (number.empty() && !contracts.empty()) ++OutOfForce;
      lines.emplace_back(Seconds(t->Value(0)), number.empty() ? NoContract : number);
    }
    // Repeated pairs are kept, so a servicing that a routine returns twice or leaves out still
    // makes the lists differ.
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // Reads the cursor to its end, so it can be used once per cursor. Columns are found by name,
  // which leaves a routine free to order them as it likes.
  static std::vector<TLine> Lines(IDBCursor& rows) {
    std::vector<TLine> lines;
    while (rows.Next())
      lines.emplace_back(Seconds(rows.Value(rows.ColumnIndex("DATEOF"))),
                         rows.Value(rows.ColumnIndex("ZK_CONTRACT")).AsString());
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  void Check() {
    auto clients = C->OpenQuery("SELECT ID, WHO FROM CLIENT ORDER BY ID");
    // The client list is read out in full before the queries and routine calls for single clients
    // begin on the same connection.
    std::vector<std::pair<int, int>> list;
    while (clients->Next()) list.push_back({clients->Value(0).AsInteger(), clients->Value(1).AsInteger()});
    for (const auto& [client, who] : list)
      for (const TExactPeriod& period : Periods) {
        SCOPED_TRACE("client " + std::to_string(client) + ", " + period.Name);
        // Worked out once for both routines, which also keeps the counters from counting the same
        // client and period twice.
        const std::vector<TLine> expected = Expected(client, period);
        {
          // The inner block ends the life of this result before the second routine is called.
          TDBCallResult r = C->CallRoutine("BALANCEPACK.GET_CLIENT_CARD_TRN_3",
                                           {{"PID_CLIENT", client},
                                            {"PWHO", who},
                                            {"PDATEOFSTART", Variant(period.Begin)},
                                            {"PDATEOFEND", Variant(period.End)},
                                            {"P_GROUP_BY_CONTRACT", 1},
                                            {"P_SORT_BY_POS", 0},
                                            {"P_ONLINE_TRN_TYPE", 0}});
          EXPECT_EQ(Lines(*r.TakeCursor()), expected) << "GET_CLIENT_CARD_TRN_3";
        }
        {
          TDBCallResult r = C->CallRoutine("CARD_BALANCE_PACK.GET_CARD_TRN",
                                           {{"IS_PROCESSING", 0},
                                            {"PID_CLIENT", client},
                                            {"PWHO", who},
                                            {"PDATESTART", Variant(period.Begin)},
                                            {"PDATEEND", Variant(period.End)},
                                            {"P_SEPARATE_FIX_PRICE", 0},
                                            {"P_USE_HOLDER_HISTORY", 0},
                                            {"P_SEPARATE_IBS_TRN", 0},
                                            {"P_TYPE_POS", 0},
                                            {"P_GROUP_BY_CONTRACT", 1},
                                            {"P_CALC_LSK_DISCONT", 0},
                                            {"P_ONLINE_TRN_TYPE", 0}});
          EXPECT_EQ(Lines(*r.TakeCursor()), expected) << "GET_CARD_TRN";
        }
      }
  }

  TDBConnectionPtr C;
  int InForce = 0, OutOfForce = 0;  // servicings under a contract, and past a client's contract
};

const TTestDatabase& ContractDatabase() {
  // Built on the first call and kept until the program ends.
  static const TTestDatabase db("contracts", 12, 7);
  return db;
}

// Guards against an empty success: if the demo data had no servicings of one kind, Check could
// pass without having tried that case.
void ExpectBothKinds(const TContractChecks& checks) {
  EXPECT_GT(checks.InForce, 0) << "servicings under a contract";
  EXPECT_GT(checks.OutOfForce, 0) << "servicings after the client's contract ended";
}

TEST(ServicingContracts, EachServicingFallsUnderTheContractInForce) {
  TContractChecks checks(ContractDatabase().Connect());
  checks.Check();
  ExpectBothKinds(checks);
}

TEST(ServicingContractsPostgres, EachServicingFallsUnderTheContractInForce) {
  ZK_REQUIRE_PG(uri);
  // Declared before the checks, so it is destroyed after them, when they have already let go of
  // their connection. The numbers 12 and 7 are those of the SQLite test.
  TPgTestSchema schema(uri, "SCT");
  TContractChecks checks(WritePgDemo(uri, schema, 12, 7));
  checks.Check();
  ExpectBothKinds(checks);
}

}  // namespace
