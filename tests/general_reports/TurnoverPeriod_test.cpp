// The report period reaches the turnover routines as exact date-times: a
// period from 01.03.2024 12:00 to 31.03.2024 12:00 keeps the servicings of
// the bounds themselves and leaves out those of the same days before the
// begin and after the end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DateTime.h"
#include "DemoDatabase.h"

namespace {

const TDateTime Begin = EncodeDateTime(2024, 3, 1, 12, 0, 0, 0);
const TDateTime End = EncodeDateTime(2024, 3, 31, 12, 0, 0, 0);

// The first firm gets four servicings of 100 each on the days of the
// bounds: two inside (at the bounds), two outside (the same days).
const TTestDatabase& PeriodDatabase() {
  static const TTestDatabase db("gdperiod", 8, 5);
  static const bool prepared = [] {
    auto c = db.Connect();
    const std::vector<TDateTime> moments{EncodeDateTime(2024, 3, 1, 6, 43, 0, 0), Begin, End,
                                         EncodeDateTime(2024, 3, 31, 21, 29, 0, 0)};
    for (const TDateTime& moment : moments)
      c->ExecSQL(
          "INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE,"
          " ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, AFTER_PRICE, BEFORE_SUMPRICE,"
          " AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, POS_PRICE_IN_CURRENCY,"
          " POS_SUM_IN_CURRENCY) "
          "SELECT (SELECT MAX(ID) FROM TRN) + 1, :D, 1, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL,"
          " ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, 0, IS_ONLINE, 10, 10, 10, 100, 0, 100, 10, 100, ID_CURRENCY,"
          " 10, 100 "
          "FROM TRN WHERE OPERATION = 1 AND ID_CLIENT = (SELECT MIN(ID) FROM CLIENT WHERE WHO = 1) ORDER BY ID LIMIT 1",
          {{"D", moment}});
    return true;
  }();
  (void)prepared;
  return db;
}

// A routine of the turnovers: its name, its cursor, the sum column that
// carries what the client paid, its own inputs beside the common ones, and
// the names of its period and client inputs.
struct TPeriodCase {
  const char* Routine;
  const char* Cursor;
  const char* PaidColumn;
  TDBParams Options;
  const char* BeginName = "PDATEOFSTART";
  const char* EndName = "PDATEOFEND";
  const char* ClientName = "PID_CLIENT";
  const char* WhoName = "PWHO";
};

class TurnoverPeriod : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* list : {"C$_REP_OBPOUSL_SRV_LIST", "C$_REP_POS_SRVS_LIST"}) {
      const std::string key = C->PackageVariable("TEMPORARY_TABLES_PACK", list).AsString();
      C->CallRoutinePositional("TEMPORARY_TABLES_PACK.CLEAR_X$TEMP_ID", {key});
      auto rows = C->OpenQuery("SELECT ID FROM SERVICE");
      while (rows->Next()) C->CallRoutinePositional("TEMPORARY_TABLES_PACK.INS_X$TEMP_ID", {key, rows->Value(0)});
    }
    Client = C->Scalar("SELECT MIN(ID) FROM CLIENT WHERE WHO = 1").AsInteger();
  }

  double Paid(const TPeriodCase& c) {
    TDBParams params{{c.ClientName, Client}, {c.WhoName, 1}, {c.BeginName, Begin}, {c.EndName, End}};
    params.insert(params.end(), c.Options.begin(), c.Options.end());
    auto cursor = C->CallRoutine(c.Routine, params).TakeCursor(c.Cursor);
    int column = -1;
    for (int i = 0; i < cursor->ColumnCount(); ++i)
      if (cursor->Column(i).Name == c.PaidColumn) column = i;
    EXPECT_GE(column, 0) << c.Routine << " has no " << c.PaidColumn;
    double sum = 0;
    while (column >= 0 && cursor->Next()) sum += cursor->Value(column).AsDouble();
    return sum;
  }
  // What the client paid between the two moments, both included.
  double Direct(TDateTime From, TDateTime To) {
    return C->Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C "
                     "AND DATEOF >= :B AND DATEOF <= :E",
                     {{"C", Client}, {"B", From}, {"E", To}})
        .AsDouble();
  }

  TDBConnectionPtr C = PeriodDatabase().Connect();
  int Client = 0;
};

const TDBParams AllServices{{"P_ALL_SERVICE", 1}};

TEST_F(TurnoverPeriod, RoutinesTakeTheExactBounds) {
  // The whole days hold more than the exact period: the test can tell.
  const double exact = Direct(Begin, End);
  const double wholeDays = Direct(EncodeDate(2024, 3, 1), EncodeDateTime(2024, 3, 31, 23, 59, 59, 999));
  ASSERT_NEAR(std::abs(wholeDays - exact), 200, 0.005);

  const std::vector<TPeriodCase> cases{
      {"COMMON_REPORTS_PACK.GET_CLIENT_SERVICE_BALANSE", "RESULT", "AFTER_SUMPRICE_CL", AllServices},
      {"COMMON_REPORTS_PACK.GET_CLIENT_SERVICE_BALANSE_2", "RESULT", "AFTER_SUMPRICE_CL", AllServices},
      {"COMMON_REPORTS_PACK.GET_CLIENT_CARD_SRV_BALANSE", "RESULT", "AFTER_SUMPRICE_CL", AllServices},
      {"COMMON_REPORTS_PACK.GET_CLIENT_CARD_SRV_BALANSE_2", "RESULT", "AFTER_SUMPRICE_CL", AllServices},
      {"COMMON_REPORTS_PACK.GET_CLIENT_TRN", "DATASET", "AFTER_SUMPRICE", {}},
      {"COMMON_REPORTS_PACK.GET_CLIENT_CARD_TRN", "DATASET", "AFTER_SUMPRICE", {}},
      {"BALANCEPACK.GET_CLIENT_POS_BALANSE", "RESULT", "AFTER_SUMPRICE", {}},
      {"BALANCEPACK.GET_CLIENT_CARD_POS_BALANSE", "RESULT", "AFTER_SUMPRICE", {}},
      {"BALANCEPACK.GET_CLIENT_POS_PRICE_BALANCE", "RESULT", "AFTER_SUMPRICE", {}},
      {"BALANCEPACK.GET_CLIENT_CARD_POS_PRICE_BLC", "RESULT", "AFTER_SUMPRICE", {}},
      {"BALANCEPACK.GET_CLIENT_PRICE_BALANCE", "RESULT", "AFTER_SUMPRICE", {}},
      {"BALANCEPACK.GET_CLIENT_CARD_PRICE_BALANCE", "RESULT", "AFTER_SUMPRICE", {}},
  };
  for (const TPeriodCase& c : cases) EXPECT_NEAR(Paid(c), exact, 0.005) << c.Routine;
}

// The account indicators: what was served in the period is the exact
// period's, as a decrease of the account.
TEST_F(TurnoverPeriod, ClientIndicatorsTakeTheExactBounds) {
  auto cursor = C->CallRoutine("BALANCEPACK.CLIENT_SELLING", {{"P_CLIENT_ID", Client}, {"P_WHO", 1},
                                                               {"P_BEGIN_DATE", Begin}, {"P_END_DATE", End}})
                    .TakeCursor();
  ASSERT_TRUE(cursor->Next());
  double selling = 0;
  for (int i = 0; i < cursor->ColumnCount(); ++i)
    if (cursor->Column(i).Name == "AMOUNT_SELLING") selling = cursor->Value(i).AsDouble();
  const double served = C->Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM TRN WHERE ID_CLIENT = :C "
                                  "AND OPERATION IN (1, 4) AND DATEOF >= :B AND DATEOF <= :E",
                                  {{"C", Client}, {"B", Begin}, {"E", End}})
                            .AsDouble();
  EXPECT_NEAR(selling, -served, 0.005);
}

}  // namespace
