// The routines that give a client's money and turnover for a whole period
// in one call, client by client, against sums over the base tables (PAYMENT,
// TRN, CARD_FP_MOVE, PURSE, POS_GROUP_ITEM), on SQLite and on PostgreSQL
// (ZK_TEST_PG): the moves of its account and of its cards' money purses
// after a moment, day by day from its balances at the first day's end; and
// its turnover in every outlet group at once.
#include <gtest/gtest.h>

#include <cmath>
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

const std::vector<TExactPeriod> Periods{WinterPeriod, SummerPeriod};

// The last millisecond of the period's day `index` (from 0), as the daily
// balances take it.
TDateTime DayEnd(TDateTime begin, int index) {
  return TDateTime(std::floor(begin.Value) + index + (86400000.0 - 1) / 86400000.0);
}

int Days(const TExactPeriod& p) { return int(std::floor(p.End.Value + 1) - std::floor(p.Begin.Value)); }

// The client's account at a moment: payments in, card top-ups out.
const char* const AccountAt =
    "SELECT COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p WHERE p.ID_CLIENT = :C AND p.DATEOF <= :M), 0) "
    "     - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t WHERE t.ID_CLIENT = :C AND t.OPERATION = 2 "
    "                 AND t.DATEOF <= :M), 0) FROM DUAL";

// The money purses of the client's cards at a moment: every move of those
// cards up to it (a top-up adds, a write-off takes, a servicing or a return
// its sum after the discount).
const char* const PursesAt =
    "SELECT COALESCE(SUM(CASE t.OPERATION WHEN 2 THEN t.AMOUNT WHEN 3 THEN -t.AMOUNT ELSE -t.AFTER_SUMPRICE END), 0) "
    "FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD JOIN PURSE p ON p.ID_CARD = k.ID AND p.ID_SERVICE = 1 "
    "WHERE k.ID_CLIENT = :C AND t.DATEOF <= :M";

class TClientMoneyChecks {
 public:
  explicit TClientMoneyChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  std::vector<std::pair<int, int>> Clients() {
    std::vector<std::pair<int, int>> clients;
    auto rows = C->OpenQuery("SELECT ID, WHO FROM CLIENT ORDER BY ID");
    while (rows->Next()) clients.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger()});
    return clients;
  }

  double Scalar(const char* sql, int client, TDateTime moment) {
    return C->Scalar(sql, {{"C", Variant(client)}, {"M", Variant(moment)}}).AsDouble();
  }

  // Each day's account and purses: the opening balances at the first day's
  // end and the moves after it up to the day's end, against the base tables;
  // the opening balances come first, one of each kind.
  void DailyMoney() {
    int moving = 0;
    for (const auto& [client, who] : Clients())
      for (const TExactPeriod& period : Periods) {
        SCOPED_TRACE("client " + std::to_string(client) + ", " + period.Name);
        const int days = Days(period);
        TDBCallResult r = C->CallRoutine("BALANCEPACK.CLIENT_MONEY_MOVES",
                                         {{"P_CLIENT_ID", Variant(client)}, {"P_WHO", Variant(who)},
                                          {"P_BEGIN_DATE", Variant(DayEnd(period.Begin, 0))},
                                          {"P_END_DATE", Variant(DayEnd(period.Begin, days - 1))}});
        auto moves = r.TakeCursor();
        bool more = moves->Next();
        double opening[3] = {0, 0, 0};
        int openings = 0;
        for (; more && moves->Value(moves->ColumnIndex("OPENING")).AsInteger() == 1; more = moves->Next()) {
          const int type = moves->Value(moves->ColumnIndex("BALANCE_TYPE")).AsInteger();
          ASSERT_TRUE(type == 1 || type == 2) << type;
          EXPECT_TRUE(moves->Value(moves->ColumnIndex("DATEOF")).IsNull());
          opening[type] = moves->Value(moves->ColumnIndex("DELTA")).AsDouble();
          ++openings;
        }
        EXPECT_EQ(openings, 2);
        double account = opening[1], purses = opening[2];
        double last = 0;
        for (int day = 0; day < days; ++day) {
          const TDateTime end = DayEnd(period.Begin, day);
          for (; more && moves->Value(moves->ColumnIndex("DATEOF")).AsDouble() <= end.Value; more = moves->Next()) {
            const double moment = moves->Value(moves->ColumnIndex("DATEOF")).AsDouble();
            EXPECT_GT(moment, DayEnd(period.Begin, 0).Value);
            EXPECT_GE(moment, last) << "the moves come in time order";
            last = moment;
            const double delta = moves->Value(moves->ColumnIndex("DELTA")).AsDouble();
            const int type = moves->Value(moves->ColumnIndex("BALANCE_TYPE")).AsInteger();
            ASSERT_TRUE(type == 1 || type == 2) << type;
            EXPECT_EQ(moves->Value(moves->ColumnIndex("OPENING")).AsInteger(), 0);
            (type == 1 ? account : purses) += delta;
            ++moving;
          }
          EXPECT_NEAR(account, Scalar(AccountAt, client, end), 0.0051) << "account, day " << day;
          EXPECT_NEAR(purses, Scalar(PursesAt, client, end), 0.0051) << "purses, day " << day;
        }
        EXPECT_FALSE(more) << "a move after the period's last day";
      }
    EXPECT_GT(moving, 0) << "some client's money moves within a period";
  }

  // The client's turnover at the outlets of every group, line by line
  // against its servicings there (signed as the centre's issuer signs them),
  // with the group's name and its first issuer's details; a client with
  // several outlet details keeps one line per outlet.
  void TurnoverByEveryOutletGroup() {
    const double sign = C->Scalar("SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
                                  "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
                            .AsDouble();
    int lines = 0;
    for (const auto& [client, who] : Clients())
      for (const TExactPeriod& period : Periods)
        for (int detail : {0, 1}) {
          SCOPED_TRACE("client " + std::to_string(client) + ", " + period.Name + ", detail " + std::to_string(detail));
          using TKey = std::pair<int, int>;  // group, outlet (0 without detail)
          std::map<TKey, std::tuple<double, double, double, double>> expected;
          auto rows = C->OpenQuery(
              "SELECT gi.ID_GROUP, p.RID, SUM(t.AMOUNT), SUM(t.POS_SUMPRICE), SUM(t.POS_SUMPRICE - t.AFTER_SUMPRICE), "
              "       SUM(t.AFTER_SUMPRICE) "
              "FROM TRN t JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS "
              "JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS "
              "WHERE t.ID_CLIENT = :C AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E "
              "GROUP BY gi.ID_GROUP, p.RID",
              {{"C", Variant(client)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
          while (rows->Next()) {
            auto& e = expected[{rows->Value(0).AsInteger(), detail ? rows->Value(1).AsInteger() : 0}];
            std::get<0>(e) += sign * rows->Value(2).AsDouble();
            std::get<1>(e) += sign * rows->Value(3).AsDouble();
            std::get<2>(e) += sign * rows->Value(4).AsDouble();
            std::get<3>(e) += sign * rows->Value(5).AsDouble();
          }
          // By outlet alone, then by service and price: the price lines of
          // an outlet add up to its line.
          for (const char* routine :
               {"BALANCEPACK.GET_CLIENT_ALL_GRPOS_BALANSE", "BALANCEPACK.GET_CLIENT_ALL_GRPOS_PRICE_BALANSE"}) {
            SCOPED_TRACE(routine);
            const bool byPrice = std::string(routine).find("PRICE") != std::string::npos;
            TDBParams params{{"PID_CLIENT", Variant(client)}, {"PWHO", Variant(who)},
                             {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
                             {"P_POSDETAIL", Variant(detail)}, {"P_SEPARATE_IBS_TRN", Variant(0)}};
            if (!byPrice) params.push_back({"P_GRPSERV", Variant(0)});
            TDBCallResult r = C->CallRoutine(routine, params);
            auto got = r.TakeCursor();
            std::map<TKey, std::tuple<double, double, double, double>> sums;
            int lastGroup = 0;
            while (got->Next()) {
              auto value = [&](const char* name) { return got->Value(got->ColumnIndex(name)); };
              const int group = value("ID_GROUP").AsInteger();
              EXPECT_GE(group, lastGroup) << "the groups come in order";
              lastGroup = group;
              const TKey key{group, detail ? value("ID_POS").AsInteger() : 0};
              SCOPED_TRACE("group " + std::to_string(key.first) + ", outlet " + std::to_string(key.second));
              if (!detail) {
                EXPECT_TRUE(value("ID_POS").IsNull());
              }
              if (byPrice) {
                EXPECT_NE(value("PRICE").AsDouble(), 0.0);
              }
              auto& sum = sums[key];
              std::get<0>(sum) += value("AMOUNT").AsDouble();
              std::get<1>(sum) += value("BEFORE_SUMPRICE").AsDouble();
              std::get<2>(sum) += value("DISCONT").AsDouble();
              std::get<3>(sum) += value("AFTER_SUMPRICE").AsDouble();
              EXPECT_EQ(value("GROUP_NAME").AsString(),
                        C->Scalar("SELECT NAME FROM POS_GROUP WHERE ID = :G", {{"G", Variant(group)}}).AsString());
              EXPECT_EQ(value("FIRM_INN").AsString(),
                        C->Scalar("SELECT INN FROM EMITENT WHERE ID = (SELECT MIN(ID_EMITENT) FROM POS_GROUP_ITEM "
                                  "WHERE ID_GROUP = :G)",
                                  {{"G", Variant(group)}})
                            .AsString());
              if (!byPrice) ++lines;
            }
            EXPECT_EQ(sums.size(), expected.size());
            for (const auto& [key, figures] : expected) {
              SCOPED_TRACE("group " + std::to_string(key.first) + ", outlet " + std::to_string(key.second));
              auto it = sums.find(key);
              if (it == sums.end()) {
                ADD_FAILURE() << "no line for the client's servicings";
                continue;
              }
              const auto [amount, before, discount, after] = figures;
              const double cents = byPrice ? 0.006 * 20 : 0.006;  // each price line rounds on its own
              EXPECT_NEAR(std::get<0>(it->second), amount, cents / 10);
              EXPECT_NEAR(std::get<1>(it->second), before, cents);
              EXPECT_NEAR(std::get<2>(it->second), discount, cents);
              EXPECT_NEAR(std::get<3>(it->second), after, cents);
            }
          }
        }
    EXPECT_GT(lines, 0) << "some client is served in an outlet group";
  }

  // The client's totals by service in every outlet group, against its
  // servicings at the group's outlets.
  void ServiceTotalsByEveryOutletGroup() {
    const double sign = C->Scalar("SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
                                  "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
                            .AsDouble();
    int totals = 0;
    for (const auto& [client, who] : Clients())
      for (const TExactPeriod& period : Periods) {
        SCOPED_TRACE("client " + std::to_string(client) + ", " + period.Name);
        std::map<std::pair<int, int>, std::pair<double, double>> expected;  // (group, service) -> amount, paid
        auto rows = C->OpenQuery(
            "SELECT gi.ID_GROUP, t.ID_SERVICE, SUM(t.AMOUNT), SUM(t.AFTER_SUMPRICE) "
            "FROM TRN t JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS "
            "WHERE t.ID_CLIENT = :C AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E "
            "GROUP BY gi.ID_GROUP, t.ID_SERVICE",
            {{"C", Variant(client)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
        while (rows->Next())
          expected[{rows->Value(0).AsInteger(), rows->Value(1).AsInteger()}] = {sign * rows->Value(2).AsDouble(),
                                                                                sign * rows->Value(3).AsDouble()};
        TDBCallResult r = C->CallRoutine(
            "BALANCEPACK.GET_CLIENT_ALL_GRPOS_SRV_BLNS",
            {{"P_ID_CLIENT", Variant(client)}, {"P_WHO", Variant(who)}, {"P_DATE_OF_START", Variant(period.Begin)},
             {"P_DATE_OF_END", Variant(period.End)}, {"P_SEPARATE_IBS_TRN", Variant(0)}});
        auto got = r.TakeCursor();
        size_t seen = 0;
        while (got->Next()) {
          auto value = [&](const char* name) { return got->Value(got->ColumnIndex(name)); };
          const std::pair<int, int> key{value("ID_GROUP").AsInteger(), value("ID_SERVICE").AsInteger()};
          SCOPED_TRACE("group " + std::to_string(key.first) + ", service " + std::to_string(key.second));
          auto it = expected.find(key);
          if (it == expected.end()) {
            ADD_FAILURE() << "a total the client's servicings do not give";
            continue;
          }
          EXPECT_NEAR(value("AMOUNT").AsDouble(), it->second.first, 0.0006);
          EXPECT_NEAR(value("AFTER_SUMPRICE").AsDouble(), it->second.second, 0.006);
          ++seen;
        }
        EXPECT_EQ(seen, expected.size());
        totals += static_cast<int>(seen);
      }
    EXPECT_GT(totals, 0) << "some client is served in an outlet group";
  }

  TDBConnectionPtr C;
};

const TTestDatabase& MoneyDatabase() {
  static const TTestDatabase db("client_money", 12, 7);
  return db;
}

TEST(ClientMoneyRoutines, DailyMoneyFollowsTheAccountAndPurseMoves) {
  TClientMoneyChecks(MoneyDatabase().Connect()).DailyMoney();
}

TEST(ClientMoneyRoutines, TurnoverByEveryOutletGroupFollowsTheServicings) {
  TClientMoneyChecks checks(MoneyDatabase().Connect());
  checks.TurnoverByEveryOutletGroup();
  checks.ServiceTotalsByEveryOutletGroup();
}

TEST(ClientMoneyRoutinesPostgres, BothFollowTheBaseTables) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "CM");
  TClientMoneyChecks checks(WritePgDemo(uri, schema, 12, 7));
  checks.DailyMoney();
  checks.TurnoverByEveryOutletGroup();
  checks.ServiceTotalsByEveryOutletGroup();
}

}  // namespace
