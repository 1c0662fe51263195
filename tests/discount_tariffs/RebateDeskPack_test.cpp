// REBATEDESK_PACK over a fresh demo centre: the compensation session (ids
// above 0, one at a time, gone with its connection), a prepared
// compensation that agrees with the servicings and with its totals, the
// item kinds, minimum prices and cancellations of the demo tariffs, the
// copy and deletion of a tariff, and the interval helpers. With the
// PostgreSQL test server, two connections compete for the session.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <map>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoGenerator.h"
#include "PgTestDatabase.h"
#include "SysUtils.h"

namespace {

const TDateTime Q1Begin = EncodeDate(2024, 1, 1);
const TDateTime Q1End = EncodeDateTime(2024, 3, 31, 23, 59, 59, 999);

class RebateDeskPack : public ::testing::Test {
 protected:
  void SetUp() override {
    Path = GetTempDir() + "zk_rebatedesk_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db";
    TDemoOptions options;
    options.Size = 12;
    options.Seed = 7;
    WriteDemoDatabase(Path, options);
    C = Connect();
  }
  void TearDown() override {
    C.reset();
    DeleteFile(Path);
  }
  TDBConnectionPtr Connect() { return DBConnect("sqlite:" + Path); }
  static double Start(IDBConnection& Conn) {
    return Conn.CallRoutinePositional("REBATEDESK_PACK.start_compensation", {}).Value("RESULT").AsDouble();
  }
  static void Call(IDBConnection& Conn, const std::string& Routine, const std::vector<Variant>& Args) {
    Conn.CallRoutinePositional("REBATEDESK_PACK." + Routine, Args);
  }
  static void Prepare(IDBConnection& Conn, int Tariff, const char* Kind = "ALL") {
    Call(Conn, "PREPARE_COMPENSATION", {Variant(Tariff), Variant(Q1Begin), Variant(Q1End), Variant(Kind)});
  }
  double Sql(const std::string& Text, const TDBParams& Params = {}) {
    const Variant v = C->Scalar(Text, Params);
    return v.IsEmptyOrNull() ? 0 : v.AsDouble();
  }

  std::string Path;
  TDBConnectionPtr C;
};

TEST_F(RebateDeskPack, OneSessionAtATimeWithIdsAboveZero) {
  const double first = Start(*C);
  EXPECT_GT(first, 0);
  EXPECT_EQ(Start(*C), -1);  // a second session while one is open
  Call(*C, "finish_compensation", {Variant(first + 100)});  // not this connection's session: nothing
  EXPECT_EQ(Start(*C), -1);
  Call(*C, "finish_compensation", {Variant(first)});
  C->Commit();
  const double second = Start(*C);
  EXPECT_GT(second, first);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_SESSION WHERE FINISHED IS NULL"), 1);
}

// A connection that ends without finishing (a console killed mid-run)
// leaves nothing behind that blocks or feeds the next session, even when
// its prepared rows had been committed.
TEST_F(RebateDeskPack, ASessionDiesWithItsConnection) {
  {
    auto killed = Connect();
    ASSERT_GT(Start(*killed), 0);
    Prepare(*killed, 1);
    killed->Commit();
  }
  ASSERT_GT(Sql("SELECT COUNT(*) FROM DTARIF_COMP_PREP"), 0);
  auto next = Connect();
  const double session = Start(*next);
  ASSERT_GT(session, 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_PREP"), 0);
}

// Per client of the two tariffs: the cost before compensation is its
// servicing turnover, and the compensation carried out (the total's line)
// is the sum of its servicing rows.
TEST_F(RebateDeskPack, PreparedCompensationAgreesWithTheServicingsAndTheTotals) {
  ASSERT_GT(Start(*C), 0);
  Prepare(*C, 1);
  Prepare(*C, 2);
  std::map<int, double> before, rows;
  {
    auto cursor = C->OpenQuery("SELECT ID_DTARIF, ID_CLIENT, SUM(BEFORE_SUMPRICE), SUM(CURRENT_DISCOUNT) "
                               "FROM V_REBATEDESK_COMP_ROWS GROUP BY ID_DTARIF, ID_CLIENT");
    while (cursor->Next()) {
      const int tariff = cursor->Value(0).AsInteger(), client = cursor->Value(1).AsInteger();
      const double turnover = Sql(
          "SELECT SUM(t.BEFORE_SUMPRICE) FROM TRN t WHERE t.OPERATION IN (1, 4) AND t.ID_CLIENT = :C"
          " AND t.DATEOF >= :B AND t.DATEOF <= :E",
          {{"C", Variant(client)}, {"B", Variant(Q1Begin)}, {"E", Variant(Q1End)}});
      EXPECT_NEAR(cursor->Value(2).AsDouble(), turnover, 0.005) << tariff << "/" << client;
      rows[client] += cursor->Value(3).AsDouble();
    }
  }
  ASSERT_GE(rows.size(), 6u);
  // The suspended client of the first tariff is left out, a client of its group is in the second.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_PREP p JOIN DTARIF_CLIENT c ON c.ID_CLIENT = p.ID_CLIENT"
                " AND c.ID_DTARIF = p.ID_DTARIF WHERE c.ACTIVE = 0"),
            0);
  Call(*C, "SET_COMPENSATION", {Variant(1)});
  Call(*C, "SET_COMPENSATION", {Variant(2)});
  auto total = C->CallRoutine("REBATEDESK_PACK.GET_COMPENSATION_TOTAL", {}).TakeCursor();
  size_t lines = 0;
  while (total->Next()) {
    const std::string name = total->Value(0).AsString();
    const int client = StrToInt(name.substr(1, name.find(']') - 1));
    EXPECT_NEAR(total->Value(1).AsDouble(), rows[client], 0.005) << name;
    EXPECT_NEAR(total->Value(3).AsDouble() - total->Value(4).AsDouble(), rows[client], 0.005) << name;
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](auto& r) { return r.second != 0; })));
  // Carrying out again compensates no servicing twice.
  const double done = Sql("SELECT COUNT(*) FROM DTARIF_COMP_DONE");
  Prepare(*C, 1);
  Call(*C, "SET_COMPENSATION", {Variant(1)});
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_DONE"), done);
}

// The demo's first tariff: a fixed price for the car wash, no compensation
// for parking, the partner's outlet cancelled, percents on diesel held at
// the minimum price, and a markup of the outlet group that keeps the
// additional discount away.
TEST_F(RebateDeskPack, ItemKindsMinimumPricesAndCancellations) {
  ASSERT_GT(Start(*C), 0);
  Prepare(*C, 1);
  const std::string rows = "SELECT COUNT(*) FROM DTARIF_COMP_PREP p JOIN TRN t ON t.ID = p.ID_TRN WHERE ";
  ASSERT_GT(Sql(rows + "p.CLIENT_TYPE_VAL = 'FP'"), 0);
  EXPECT_EQ(Sql(rows + "p.CLIENT_TYPE_VAL = 'FP' AND ABS(p.CURRENT_SUMPRICE - t.AMOUNT * 430) > 0.02"), 0);
  EXPECT_EQ(Sql(rows + "t.ID_SERVICE = 9 AND (p.CLIENT_TYPE_VAL <> 'CL' OR p.CURRENT_DISCOUNT <> 0)"), 0);
  ASSERT_GT(Sql(rows + "p.CLIENT_TYPE_VAL = 'UNDA'"), 0);
  EXPECT_EQ(Sql(rows + "p.CLIENT_TYPE_VAL LIKE 'UND%' AND p.CURRENT_DISCOUNT <> 0"), 0);
  // Diesel: 3 % (and more) off, but never under the tariff's minimum price.
  ASSERT_GT(Sql(rows + "t.ID_SERVICE = 5 AND p.CLIENT_TYPE_VAL = 'P'"), 0);
  EXPECT_EQ(Sql(rows + "t.ID_SERVICE = 5 AND p.CLIENT_TYPE_VAL = 'P' AND t.AMOUNT > 0 AND p.CURRENT_SUMPRICE / t.AMOUNT"
                       " < (SELECT PRICE_LIMIT FROM DTARIF_SRV_LIMIT WHERE ID_DTARIF = 1 AND ID_SERVICE = 5) - 0.01"),
            0);
  // Every row of a markup item with the guard carries no additional discount.
  EXPECT_EQ(Sql(rows + "p.NO_NEGATIVE_ADD_DISC = 1 AND p.TARIF_DELTA > 0 AND p.CURRENT_ADD_DISCOUNT <> 0"), 0);
  // The first client's additional discount of 2 % counts where the item sums it.
  EXPECT_GT(Sql("SELECT SUM(CURRENT_ADD_DISCOUNT) FROM DTARIF_COMP_PREP WHERE ID_CLIENT = "
                "(SELECT ID_CLIENT FROM DTARIF_CLIENT WHERE ID_DTARIF_CLIENT = 1)"),
            0);
}

TEST_F(RebateDeskPack, ACancellationCopyTakesTheStructureAndDeletingItLeavesTheSource) {
  const double items = Sql("SELECT COUNT(*) FROM V_REBATEDESK_ITEMS i JOIN DTARIF_SECTION s"
                           " ON s.ID_DTARIF_SECTION = i.ID_DTARIF_SECTION WHERE s.ID_DTARIF = 1");
  auto copy = C->CallRoutine("REBATEDESK_PACK.INS_LIKE_REBATEDESK", {{"P_ID_DTARIF_LIKE", Variant(1)},
                                                                      {"P_NAME", Variant("  Копия ")},
                                                                      {"P_DESCRIPTION", Variant("x")},
                                                                      {"P_CLIENT_TYPE_VAL", Variant("UNDS")}});
  const int id = copy.Value("P_ID_DTARIF").AsInteger();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF WHERE ID_DTARIF = :T AND NAME = 'Копия' AND CLIENT_TYPE_VAL = 'UNDS'"
                " AND ID_DTARIF_PARAM <> 1",
                {{"T", Variant(id)}}),
            1);
  const std::string copied = "SELECT COUNT(*) FROM DTARIF_ITEMS i JOIN DTARIF_SECTION s"
                             " ON s.ID_DTARIF_SECTION = i.ID_DTARIF_SECTION WHERE s.ID_DTARIF = :T";
  EXPECT_EQ(Sql(copied, {{"T", Variant(id)}}), items);
  EXPECT_EQ(Sql(copied + " AND (i.CLIENT_TYPE_VAL <> 'UNDS' OR i.CLIENT_VAL <> 0)", {{"T", Variant(id)}}), 0);
  // Each copied outlet item points at the copy's own section outlet.
  EXPECT_EQ(Sql(copied + " AND i.ID_DTARIF_SECTION_POS IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DTARIF_SECTION_POS sp"
                         " WHERE sp.ID_DTARIF_SECTION_POS = i.ID_DTARIF_SECTION_POS AND sp.ID_DTARIF = :T)",
                {{"T", Variant(id)}}),
            0);
  EXPECT_EQ(C->CallRoutinePositional("REBATEDESK_PACK.EXIST_REBATEDESKNAME", {Variant("Копия")}).Value("RESULT").AsInteger(),
            1);
  Call(*C, "DEL_REBATEDESK", {Variant(id)});
  for (const char* table : {"DTARIF_SECTION", "DTARIF_SECTION_POS", "DTARIF_SRV_LIMIT", "DTARIF_DFLT_POS_EMITENT"})
    EXPECT_EQ(Sql(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ID_DTARIF = :T", {{"T", Variant(id)}}), 0)
        << table;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_PARAM"), 2);
  EXPECT_EQ(Sql(copied, {{"T", Variant(1)}}), items);
}

TEST_F(RebateDeskPack, IntervalGapsProposalsAndClearing) {
  auto gaps = C->CallRoutine("REBATEDESK_PACK.VALIDATE_REBATEDESK_PARAM_VAL",
                             {{"P_ID_DTARIF_PARAM", Variant(1)}, {"P_SERVICE_ID", Variant(-1)}})
                  .TakeCursor();
  ASSERT_TRUE(gaps->Next());
  EXPECT_EQ(gaps->Value(0).AsDouble(), 300);
  EXPECT_EQ(gaps->Value(1).AsDouble(), 500);
  EXPECT_FALSE(gaps->Next());
  auto last = C->CallRoutine("REBATEDESK_PACK.GET_LAST_REBATEDESK_PARAM_VAL",
                             {{"P_ID_DTARIF_PARAM", Variant(2)}, {"P_SERVICE_ID", Variant(3)}});
  EXPECT_EQ(last.Value("P_MIN_VAL").AsDouble(), 2000);
  EXPECT_TRUE(last.Value("P_MAX_VAL").IsEmptyOrNull());
  // A null service clears the intervals of every service of the parameter.
  Call(*C, "CLEAR_REBATEDESK_PARAM_VAL", {Variant(2), Variant(3)});
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_PARAM_VAL WHERE ID_DTARIF_PARAM = 2"), 3);
  Call(*C, "CLEAR_REBATEDESK_PARAM_VAL", {Variant(2), Variant::Null()});
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_PARAM_VAL WHERE ID_DTARIF_PARAM = 2"), 0);
}

// Two consoles on one PostgreSQL database: the second start is refused
// while the first session's connection lives, and allowed once it is gone.
TEST(RebateDeskPackPostgres, TwoConnectionsCompeteForTheSession) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "RD");
  TDemoOptions options;
  options.Size = 12;
  options.Seed = 5;
  options.Schema = schema.Name();
  WriteDemoDatabase(uri, options);
  auto connect = [&] { return DBConnect(PgUriWith(uri, "schema=" + schema.Name())); };
  auto start = [](IDBConnection& c) {
    return c.CallRoutinePositional("REBATEDESK_PACK.start_compensation", {}).Value("RESULT").AsDouble();
  };
  auto first = connect();
  auto second = connect();
  const double session = start(*first);
  ASSERT_GT(session, 0);
  first->Commit();
  EXPECT_EQ(start(*second), -1);
  first.reset();  // the console went away without finishing
  // The server ends the session of a closed connection a moment later.
  double next = -1;
  for (int i = 0; i < 50 && next < 0; ++i) {
    next = start(*second);
    if (next < 0) usleep(100000);
  }
  EXPECT_GT(next, session);

  // The same compensation as on the embedded database of the same demo.
  const std::string lite = GetTempDir() + "zk_rebatedesk_pg_" + std::to_string(getpid()) + ".db";
  options.Schema = "ZK";
  WriteDemoDatabase(lite, options);
  auto embedded = DBConnect("sqlite:" + lite);
  ASSERT_GT(start(*embedded), 0);
  for (IDBConnection* c : {second.get(), embedded.get()})
    for (int tariff : {1, 2})
      c->CallRoutinePositional("REBATEDESK_PACK.PREPARE_COMPENSATION",
                               {Variant(tariff), Variant(Q1Begin), Variant(Q1End), Variant("ALL")});
  const std::string sums = "SELECT COUNT(*), SUM(CURRENT_DISCOUNT), SUM(CURRENT_ADD_DISCOUNT) FROM DTARIF_COMP_PREP";
  auto pg = second->OpenQuery(sums);
  auto sq = embedded->OpenQuery(sums);
  ASSERT_TRUE(pg->Next());
  ASSERT_TRUE(sq->Next());
  EXPECT_GT(sq->Value(0).AsDouble(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pg->Value(i).AsDouble(), sq->Value(i).AsDouble(), 0.005) << i;
  // Row by row, so that a difference names its servicing.
  auto rowsOf = [](IDBConnection& c) {
    std::map<std::pair<int, int>, std::string> rows;
    auto cursor = c.OpenQuery("SELECT ID_DTARIF, ID_TRN, CLIENT_TYPE_VAL, CURRENT_DISCOUNT, VOLUME, CLIENT_PARAM_VAL,"
                              " PERIOD_VAL, TARIF_DELTA, ADD_DELTA FROM DTARIF_COMP_PREP");
    while (cursor->Next()) {
      std::string text = cursor->Value(2).IsEmptyOrNull() ? std::string("- ") : cursor->Value(2).AsString() + " ";
      for (int i = 3; i < 9; ++i)
        text += (cursor->Value(i).IsEmptyOrNull() ? std::string("-") : FormatFloat("0.0000", cursor->Value(i).AsDouble()))
                + " ";
      rows[{cursor->Value(0).AsInteger(), cursor->Value(1).AsInteger()}] = text;
    }
    return rows;
  };
  const auto pgRows = rowsOf(*second), sqRows = rowsOf(*embedded);
  int shown = 0;
  for (const auto& [key, text] : sqRows)
    if (pgRows.count(key) && pgRows.at(key) != text && shown++ < 5)
      ADD_FAILURE() << key.first << "/" << key.second << ": " << pgRows.at(key) << " <> " << text;
  embedded.reset();
  DeleteFile(lite);
}

}  // namespace

namespace {

// The time corrections' values: the existence test finds another value of
// the same kind and time, never the value itself; the copy takes the values.
TEST_F(RebateDeskPack, TimeCorrectionValuesAreUniquePerTime) {
  auto exists = [this](double Own, const char* Kind, const Variant& Begin, const Variant& End, const Variant& Day) {
    return C->CallRoutinePositional("REBATEDESK_PACK.EXIST_REBATEDESK_PER_PAR_VAL",
                                    {Variant(Own), Variant(2), Begin, End, Day, Variant(Kind)})
        .Value("RESULT")
        .AsInteger();
  };
  C->ExecSQL("INSERT INTO DTARIF_PERIOD_PARAM_VAL (ID_DTARIF_PERIOD_PARAM_VAL, ID_DTARIF_PERIOD_PARAM, PARAM_VAL_TYPE,"
             " DAY_OF_WEEK, VAL) VALUES (10, 2, 'W', 3, -1)");
  const Variant none = Variant::Null();
  const TDateTime day = Sql("SELECT DATE_BEGIN FROM DTARIF_PERIOD_PARAM_VAL WHERE PARAM_VAL_TYPE = 'D'");
  const struct {
    const char* What;
    double Own;
    const char* Kind;
    Variant Begin, Day;
    int Expected;
  } cases[] = {
      {"the same weekday", 0, "W", none, Variant(3), 1},
      {"the weekday of the value itself", 10, "W", none, Variant(3), 0},
      {"another weekday", 0, "W", none, Variant(4), 0},
      {"the same date", 0, "D", Variant(day), none, 1},
      {"another date", 0, "D", Variant(TDateTime(day.Value + 1)), none, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(exists(c.Own, c.Kind, c.Begin, none, c.Day), c.Expected) << c.What;
}

}  // namespace

namespace {

// Values of one correction whose times of day or periods share a moment
// overlap (a servicing under both would get both): the test counts them
// and keeps the first one found, to be named.
TEST_F(RebateDeskPack, OverlappingTimesAndPeriodsAreFound) {
  C->ExecSQL("INSERT INTO DTARIF_PERIOD_PARAM (ID_DTARIF_PERIOD_PARAM, NAME) VALUES (77, 'Наложения')");
  const TDateTime t22 = EncodeTime(22, 0, 0, 0), t2359 = EncodeTime(23, 59, 59, 0);
  const TDateTime m1 = EncodeDate(2024, 3, 1), m10 = EncodeDateTime(2024, 3, 10, 23, 59, 59, 0);
  C->ExecSQL("INSERT INTO DTARIF_PERIOD_PARAM_VAL (ID_DTARIF_PERIOD_PARAM_VAL, ID_DTARIF_PERIOD_PARAM, PARAM_VAL_TYPE,"
             " DATE_BEGIN, DATE_END, VAL) VALUES (71, 77, 'T', :B, :E, 3)",
             {{"B", Variant(t22)}, {"E", Variant(t2359)}});
  C->ExecSQL("INSERT INTO DTARIF_PERIOD_PARAM_VAL (ID_DTARIF_PERIOD_PARAM_VAL, ID_DTARIF_PERIOD_PARAM, PARAM_VAL_TYPE,"
             " DATE_BEGIN, DATE_END, VAL) VALUES (72, 77, 'P', :B, :E, -2)",
             {{"B", Variant(m1)}, {"E", Variant(m10)}});
  const struct {
    const char* What;
    double Own;
    const char* Kind;
    TDateTime Begin, End;
    int Expected;
  } cases[] = {
      {"a time inside", 0, "T", EncodeTime(23, 0, 0, 0), EncodeTime(23, 30, 0, 0), 1},
      {"a time across the begin", 0, "T", EncodeTime(21, 0, 0, 0), EncodeTime(22, 0, 1, 0), 1},
      {"the same time", 0, "T", t22, t2359, 1},
      {"a time ending at the begin", 0, "T", EncodeTime(21, 0, 0, 0), t22, 0},
      {"an earlier time", 0, "T", EncodeTime(8, 0, 0, 0), EncodeTime(9, 0, 0, 0), 0},
      {"the time itself", 71, "T", EncodeTime(22, 30, 0, 0), t2359, 0},
      {"a period across the end", 0, "P", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 20), 1},
      {"a period sharing the last second", 0, "P", m10, EncodeDate(2024, 3, 20), 1},
      {"a later period", 0, "P", EncodeDate(2024, 3, 11), EncodeDate(2024, 3, 20), 0},
      {"the period itself", 72, "P", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 20), 0},
  };
  for (const auto& c : cases) {
    const auto result = C->CallRoutinePositional("REBATEDESK_PACK.EXIST_REBATEDESK_PER_PAR_VAL",
                                                 {Variant(c.Own), Variant(77), Variant(c.Begin), Variant(c.End),
                                                  Variant::Null(), Variant(c.Kind)});
    EXPECT_EQ(result.Value("RESULT").AsInteger(), c.Expected) << c.What;
    EXPECT_EQ(C->PackageVariable("REBATEDESK_PACK", "OVERLAP_ID").AsInteger(),
              c.Expected ? (std::string(c.Kind) == "T" ? 71 : 72) : 0)
        << c.What;
  }
}

// A tariff whose compensation was carried out is not deleted: its
// compensated servicings keep pointing at it.
TEST_F(RebateDeskPack, ACompensatedTariffIsKept) {
  ASSERT_GT(Start(*C), 0);
  Prepare(*C, 1);
  Call(*C, "SET_COMPENSATION", {Variant(1)});
  ASSERT_GT(Sql("SELECT COUNT(*) FROM DTARIF_COMP_DONE WHERE ID_DTARIF = 1"), 0);
  EXPECT_THROW(Call(*C, "DEL_REBATEDESK", {Variant(1)}), EDBDriverError);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF WHERE ID_DTARIF = 1"), 1);
  EXPECT_GT(Sql("SELECT COUNT(*) FROM DTARIF_SECTION WHERE ID_DTARIF = 1"), 0);
}

// A weekday value of a tariff's time correction adds its percents to the
// servicings of that weekday (1 Monday .. 7 Sunday) and to no other.
TEST_F(RebateDeskPack, AWeekdayCorrectionCountsOnItsDay) {
  ASSERT_GT(Start(*C), 0);
  Prepare(*C, 1);
  const double before = Sql("SELECT SUM(PERIOD_VAL) FROM DTARIF_COMP_PREP WHERE ID_DTARIF = 1");
  C->ExecSQL("UPDATE DTARIF SET ID_DTARIF_PERIOD_PARAM = 2 WHERE ID_DTARIF = 1");
  C->ExecSQL("UPDATE DTARIF_SECTION SET ID_DTARIF_PERIOD_PARAM = NULL WHERE ID_DTARIF = 1");
  // Wednesday, 2024-01-03 (the demo's dates are days since 1899-12-30).
  C->ExecSQL("INSERT INTO DTARIF_PERIOD_PARAM_VAL (ID_DTARIF_PERIOD_PARAM_VAL, ID_DTARIF_PERIOD_PARAM, PARAM_VAL_TYPE,"
             " DAY_OF_WEEK, VAL) VALUES (50, 2, 'W', 3, -7)");
  Prepare(*C, 1);
  const double wednesdays =
      Sql("SELECT COUNT(*) FROM DTARIF_COMP_PREP p JOIN TRN t ON t.ID = p.ID_TRN WHERE p.ID_DTARIF = 1"
          " AND p.PERIOD_VAL <= -7 AND t.DATEOF >= 45294"
          " AND CAST(t.DATEOF - 45294 AS INTEGER) - 7 * CAST((t.DATEOF - 45294) / 7 AS INTEGER) = 0");
  const double others =
      Sql("SELECT COUNT(*) FROM DTARIF_COMP_PREP p JOIN TRN t ON t.ID = p.ID_TRN WHERE p.ID_DTARIF = 1"
          " AND p.PERIOD_VAL <= -7 AND (t.DATEOF < 45294"
          " OR CAST(t.DATEOF - 45294 AS INTEGER) - 7 * CAST((t.DATEOF - 45294) / 7 AS INTEGER) <> 0)");
  EXPECT_GT(wednesdays, 0);
  EXPECT_EQ(others, 0);
  EXPECT_LT(Sql("SELECT SUM(PERIOD_VAL) FROM DTARIF_COMP_PREP WHERE ID_DTARIF = 1"), before);
}

// A volume by cost "with the compensation by the database" leaves out what
// compensations carried out gave on the servicings counted; by quantity, or
// without the flag, they change nothing.
TEST_F(RebateDeskPack, AVolumeByCostCanLeaveOutTheCompensationGiven) {
  ASSERT_GT(Start(*C), 0);
  Prepare(*C, 2);
  const double trn = Sql("SELECT MIN(ID_TRN) FROM DTARIF_COMP_PREP WHERE ID_DTARIF = 2 AND VOLUME > 0");
  ASSERT_GT(trn, 0);
  const TDBParams row{{"T", Variant(trn)}};
  const char* const volume = "SELECT VOLUME FROM DTARIF_COMP_PREP WHERE ID_DTARIF = 2 AND ID_TRN = :T";
  const double plain = Sql(volume, row);
  // Compensations of two other tariffs carried out on the row's own servicing.
  C->ExecSQL("INSERT INTO DTARIF_COMP_DONE (ID_TRN, ID_DTARIF, SESSION_ID, ID_CLIENT, CURRENT_DISCOUNT,"
             " CURRENT_ADD_DISCOUNT) SELECT ID, 3, 0, ID_CLIENT, 10.25, 0 FROM TRN WHERE ID = :T",
             row);
  C->ExecSQL("INSERT INTO DTARIF_COMP_DONE (ID_TRN, ID_DTARIF, SESSION_ID, ID_CLIENT, CURRENT_DISCOUNT,"
             " CURRENT_ADD_DISCOUNT) SELECT ID, 1, 0, ID_CLIENT, 2, 0 FROM TRN WHERE ID = :T",
             row);
  const struct {
    int ByCost, WithBase;
    double Less;
  } cases[] = {{1, 0, 0}, {1, 1, 12.25}, {0, 1, 0}};
  for (const auto& c : cases) {
    C->ExecSQL("UPDATE DTARIF_PARAM SET ESTIMATE_SUMPRICE = :S, WITH_DBASE = :B WHERE ID_DTARIF_PARAM = 2",
               {{"S", Variant(c.ByCost)}, {"B", Variant(c.WithBase)}});
    Prepare(*C, 2);
    if (c.ByCost)
      EXPECT_NEAR(Sql(volume, row), plain - c.Less, 0.005) << c.WithBase;
    else
      EXPECT_NEAR(Sql(volume, row),
                  Sql("SELECT SUM(v.AMOUNT) FROM TRN v JOIN TRN t ON t.ID = :T WHERE v.OPERATION IN (1, 4)"
                      " AND v.ID_SERVICE = t.ID_SERVICE AND v.DATEOF < :E AND v.ID_CLIENT IN"
                      " (SELECT ID_CLIENT FROM V_REBATEDESK_TARIF_CLIENTS WHERE ID_DTARIF = 2 AND ACTIVE = 1)"
                      " AND v.DATEOF >= :B",
                      {{"T", Variant(trn)}, {"E", Variant(Q1End)}, {"B", Variant(EncodeDateTime(2023, 12, 31, 23, 59, 59, 999))}}),
                  0.005);
  }
}

// A volume by quantity counts the servicings of the row's own client alone,
// or with "sum over the clients" those of every active client of the tariff:
// row by row against the transactions.
TEST_F(RebateDeskPack, AVolumeCountsTheOwnClientOrEveryClientOfTheTariff) {
  ASSERT_GT(Start(*C), 0);
  const TDateTime windowBegin = EncodeDateTime(2023, 12, 31, 23, 59, 59, 999);  // three months before the end
  std::map<int, double> volumes[2];
  for (const int sumClient : {0, 1}) {
    SCOPED_TRACE("SUM_CLIENT " + std::to_string(sumClient));
    C->ExecSQL("UPDATE DTARIF_PARAM SET ESTIMATE_SUMPRICE = 0, SUM_CLIENT = :S WHERE ID_DTARIF_PARAM = 2",
               {{"S", Variant(sumClient)}});
    Prepare(*C, 2);
    const std::string clients = sumClient ? "(SELECT ID_CLIENT FROM V_REBATEDESK_TARIF_CLIENTS"
                                            " WHERE ID_DTARIF = 2 AND ACTIVE = 1)"
                                          : "(SELECT t.ID_CLIENT FROM TRN t WHERE t.ID = :T)";
    auto rows = C->OpenQuery("SELECT ID_TRN, VOLUME FROM DTARIF_COMP_PREP WHERE ID_DTARIF = 2 ORDER BY ID_TRN");
    int checked = 0;
    while (rows->Next()) {
      const TDBParams row{{"T", rows->Value(0)}, {"E", Variant(Q1End)}, {"B", Variant(windowBegin)}};
      const double want = Sql("SELECT SUM(v.AMOUNT) FROM TRN v JOIN TRN t ON t.ID = :T WHERE v.OPERATION IN (1, 4)"
                              " AND v.ID_SERVICE = t.ID_SERVICE AND v.DATEOF < :E AND v.DATEOF >= :B"
                              " AND v.ID_CLIENT IN " + clients,
                              row);
      EXPECT_NEAR(rows->Value(1).IsNull() ? 0 : rows->Value(1).AsDouble(), want, 0.0005)
          << "servicing " << rows->Value(0).AsInteger();
      volumes[sumClient][rows->Value(0).AsInteger()] = want;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
  // Summed over the clients, volumes take in other clients' servicings.
  EXPECT_NE(volumes[0], volumes[1]);
}

}  // namespace

namespace {

// A time-of-day value of a time correction counts from its begin to its end
// to the second, whatever the days of the servicing and of the value: a
// servicing at 22:00:00 is in, one at 21:59:59 is out.
TEST_F(RebateDeskPack, ATimeOfDayCorrectionTakesItsBeginToTheSecond) {
  ASSERT_GT(Start(*C), 0);
  C->ExecSQL("UPDATE DTARIF SET ID_DTARIF_PERIOD_PARAM = 2 WHERE ID_DTARIF = 1");
  C->ExecSQL("UPDATE DTARIF_SECTION SET ID_DTARIF_PERIOD_PARAM = NULL WHERE ID_DTARIF = 1");
  Prepare(*C, 1);
  std::vector<int64_t> servicings;
  for (auto cursor = C->OpenQuery("SELECT ID_TRN FROM DTARIF_COMP_PREP WHERE ID_DTARIF = 1 ORDER BY ID_TRN");
       cursor->Next() && servicings.size() < 24;)
    servicings.push_back(cursor->Value(0).AsInt64());
  ASSERT_EQ(servicings.size(), 24u);
  // Even ones at 22:00:00, odd ones at 21:59:59, each on a day of its own.
  for (size_t i = 0; i < servicings.size(); ++i)
    C->ExecSQL("UPDATE TRN SET DATEOF = :D WHERE ID = :ID",
               {{"D", Variant(i % 2 == 0 ? EncodeDateTime(2024, 1, 2 + int(i), 22, 0, 0, 0)
                                         : EncodeDateTime(2024, 1, 2 + int(i), 21, 59, 59, 0))},
                {"ID", Variant(servicings[i])}});
  auto values = [this] {
    std::map<int64_t, double> rows;
    for (auto cursor = C->OpenQuery("SELECT ID_TRN, PERIOD_VAL FROM DTARIF_COMP_PREP WHERE ID_DTARIF = 1");
         cursor->Next();)
      rows[cursor->Value(0).AsInt64()] = cursor->Value(1).IsEmptyOrNull() ? 0 : cursor->Value(1).AsDouble();
    return rows;
  };
  Prepare(*C, 1);
  const auto without = values();
  C->ExecSQL("INSERT INTO DTARIF_PERIOD_PARAM_VAL (ID_DTARIF_PERIOD_PARAM_VAL, ID_DTARIF_PERIOD_PARAM, PARAM_VAL_TYPE,"
             " DATE_BEGIN, DATE_END, VAL) VALUES (60, 2, 'T', :B, :E, -9)",
             {{"B", Variant(EncodeDateTime(1899, 12, 30, 22, 0, 0, 0))},  // a time alone, as the editor keeps it
              {"E", Variant(EncodeDateTime(1899, 12, 30, 23, 59, 59, 0))}});
  Prepare(*C, 1);
  const auto with = values();
  for (size_t i = 0; i < servicings.size(); ++i) {
    const int64_t id = servicings[i];
    ASSERT_TRUE(without.count(id) && with.count(id)) << id;
    EXPECT_NEAR(with.at(id) - without.at(id), i % 2 == 0 ? -9 : 0, 1e-9) << "servicing " << id << " at "
                                                                         << (i % 2 == 0 ? "22:00:00" : "21:59:59");
  }
}

}  // namespace
