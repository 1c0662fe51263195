// The per-card and per-client purse routines over the demo, purse by purse:
// the balance before the period and at its end, the top-ups, write-offs and
// what the servicings took within it, each summed here from the base tables
// (TRN for the money purse, CARD_FP_MOVE for a goods purse) per card and
// service, on SQLite and on PostgreSQL (ZK_TEST_PG); and a card's bonuses
// from its servicings at the bonus rates.
#include <gtest/gtest.h>

#include <unistd.h>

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

namespace {

using TPeriod = TExactPeriod;

// Periods that start and end at exact times; the last one lies before any
// move of the demo, so that every purse is a purse without moves in it.
const std::vector<TPeriod> Periods{WinterPeriod, SummerPeriod,
                                   {"03.03.2020 09:00;04.04.2020 18:00", EncodeDateTime(2020, 3, 3, 9, 0, 0, 0),
                                    EncodeDateTime(2020, 4, 4, 18, 0, 0, 0)}};

// One purse's figures from its card's own moves: the money purse moves with
// every transaction of the card (a top-up adds its amount, a write-off takes
// it, a servicing or a return its sum after the discount), a goods purse
// with its fixed-price moves (24 and 2 top-ups, 25 write-offs, the rest
// servicings).
const char* const PurseFromMoves =
    "SELECT COALESCE(SUM(CASE WHEN x.DATEOF < :B THEN x.DELTA END), 0), "
    "       COALESCE(SUM(CASE WHEN x.DATEOF <= :E THEN x.DELTA END), 0), "
    "       COALESCE(SUM(CASE WHEN x.DATEOF >= :B AND x.DATEOF <= :E AND x.KIND = 2 THEN x.DELTA END), 0), "
    "       COALESCE(SUM(CASE WHEN x.DATEOF >= :B AND x.DATEOF <= :E AND x.KIND = 3 THEN -x.DELTA END), 0), "
    "       COALESCE(SUM(CASE WHEN x.DATEOF >= :B AND x.DATEOF <= :E AND x.KIND = 1 THEN -x.DELTA END), 0), "
    "       COUNT(CASE WHEN x.DATEOF >= :B AND x.DATEOF <= :E THEN 1 END) "
    "FROM (SELECT t.DATEOF, CASE WHEN t.OPERATION IN (2, 3) THEN t.OPERATION ELSE 1 END AS KIND, "
    "             CASE t.OPERATION WHEN 2 THEN t.AMOUNT WHEN 3 THEN -t.AMOUNT ELSE -t.AFTER_SUMPRICE END AS DELTA "
    "      FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD WHERE k.GRAFNUM = :K AND :S = 1 "
    "      UNION ALL "
    "      SELECT f.DATEOF, CASE WHEN f.OPERATION IN (2, 24) THEN 2 WHEN f.OPERATION = 25 THEN 3 ELSE 1 END, "
    "             CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END "
    "      FROM CARD_FP_MOVE f JOIN CARD k ON k.ID = f.ID_CARD WHERE k.GRAFNUM = :K AND f.ID_CURRENCY = :S) x";

struct TPurse {
  double Before = 0, End = 0, In = 0, Off = 0, Sold = 0;
  int Moves = 0;
};

class TCardPurseChecks {
 public:
  explicit TCardPurseChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  struct TCard {
    std::string GrafNum;
    int Client, Who;
  };
  std::vector<TCard> Cards() {
    std::vector<TCard> cards;
    auto rows = C->OpenQuery(
        "SELECT k.GRAFNUM, k.ID_CLIENT, c.WHO FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT ORDER BY k.ID");
    while (rows->Next()) cards.push_back({rows->Value(0).AsString(), rows->Value(1).AsInteger(), rows->Value(2).AsInteger()});
    return cards;
  }

  TPurse Expected(const std::string& card, int service, const TPeriod& period) {
    auto rows = C->OpenQuery(PurseFromMoves, {{"K", Variant(card)}, {"S", Variant(service)},
                                              {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
    EXPECT_TRUE(rows->Next());
    return {rows->Value(0).AsDouble(), rows->Value(1).AsDouble(), rows->Value(2).AsDouble(),
            rows->Value(3).AsDouble(), rows->Value(4).AsDouble(), rows->Value(5).AsInteger()};
  }

  // Every purse row of a routine's cursor against the purse's moves; the
  // columns named for each figure the routine gives (empty: not given).
  struct TColumns {
    const char* Card;  // the card's number, when the cursor lists several cards
    const char* Service;
    const char* Before;
    const char* End;
    const char* In;
    const char* Off;
    const char* Sold;
  };
  int CheckCursor(TDBCallResult& r, const std::string& card, const TPeriod& period, const TColumns& col) {
    auto rows = r.TakeCursor();
    int seen = 0;
    while (rows->Next()) {
      auto value = [&](const char* name) { return rows->Value(rows->ColumnIndex(name)); };
      const std::string number = col.Card ? value(col.Card).AsString() : card;
      const int service = value(col.Service).AsInteger();
      SCOPED_TRACE("card " + number + ", service " + std::to_string(service));
      const TPurse e = Expected(number, service, period);
      if (col.Before) {
        EXPECT_NEAR(value(col.Before).AsDouble(), e.Before, 0.0051) << col.Before;
      }
      if (col.End) {
        EXPECT_NEAR(value(col.End).AsDouble(), e.End, 0.0051) << col.End;
      }
      if (col.In) {
        EXPECT_NEAR(value(col.In).AsDouble(), e.In, 0.0051) << col.In;
      }
      if (col.Off) {
        EXPECT_NEAR(value(col.Off).AsDouble(), e.Off, 0.0051) << col.Off;
      }
      if (col.Sold) {
        EXPECT_NEAR(value(col.Sold).AsDouble(), e.Sold, 0.0051) << col.Sold;
      }
      ++seen;
      if (service != 1) ++GoodsPurses;
      if (e.Moves == 0) ++QuietPurses;
      if (e.Moves != 0 && e.Before != 0) ++MovingPurses;
    }
    return seen;
  }

  int Purses(const std::string& card) {
    return C->Scalar("SELECT COUNT(*) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD WHERE k.GRAFNUM = :K",
                     {{"K", Variant(card)}})
        .AsInteger();
  }

  // The routines over one card by its number.
  void CardRoutines() {
    for (const TCard& card : Cards())
      for (const TPeriod& period : Periods) {
        SCOPED_TRACE("card " + card.GrafNum + ", " + period.Name);
        const int purses = Purses(card.GrafNum);
        const Variant number(std::stod(card.GrafNum));
        {
          TDBCallResult r = C->CallRoutine("CARD_BALANCE_PACK.PURSE_TURNOVER_OF_CARD",
                                           {{"P_GRAPH_NUM", number}, {"P_BEGIN_DATE", Variant(period.Begin)},
                                            {"P_END_DATE", Variant(period.End)}});
          EXPECT_EQ(CheckCursor(r, card.GrafNum, period,
                                {nullptr, "CURRENCY_ID", "AMOUNT_ON_BEGIN", "AMOUNT_ON_END", "AMOUNT_WRITTEN_ON",
                                 "AMOUNT_WRITTEN_OFF", nullptr}),
                    purses);
        }
        {
          TDBCallResult r = C->CallRoutine("CARD_BALANCE_PACK.GET_NO_REALIZE_CARD_REST",
                                           {{"P_GRAPH_NUM", number}, {"P_BEGIN_DATE", Variant(period.Begin)},
                                            {"P_END_DATE", Variant(period.End)}});
          EXPECT_EQ(CheckCursor(r, card.GrafNum, period,
                                {nullptr, "SERVICE_ID", "AMOUNT_ON_BEGIN", nullptr, "AMOUNT_WRITTEN_ON", nullptr,
                                 "AMOUNT_SELLING"}),
                    purses);
        }
        for (const char* routine : {"CARDS_PACK.GET_CARD_IN_OUT_BALANCE", "CARDS_PACK.GET_CARD_IN_OUT_BALANCE2"}) {
          SCOPED_TRACE(routine);
          TDBCallResult r = C->CallRoutine(routine, {{"PGRAF_NUM", number}, {"PDATEOFSTART", Variant(period.Begin)},
                                                     {"PDATEOFEND", Variant(period.End)}});
          EXPECT_EQ(CheckCursor(r, card.GrafNum, period,
                                {nullptr, "ID_SERVICE", "IN_BALANCE", "OUT_BALANCE", nullptr, nullptr, nullptr}),
                    purses);
        }
      }
  }

  // The routines over all the cards of a client.
  void ClientRoutines() {
    std::map<std::pair<int, int>, bool> clients;
    for (const TCard& card : Cards()) clients[{card.Client, card.Who}] = true;
    for (const auto& [client, unused] : clients)
      for (const TPeriod& period : Periods) {
        const auto [id, who] = client;
        SCOPED_TRACE("client " + std::to_string(id) + ", " + period.Name);
        const int purses = C->Scalar("SELECT COUNT(*) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD "
                                     "WHERE k.ID_CLIENT = :C",
                                     {{"C", Variant(id)}})
                               .AsInteger();
        {
          TDBCallResult r = C->CallRoutine(
              "CARD_BALANCE_PACK.PURSE_TURNOVER_OF_CLIENT",
              {{"P_CLIENT_ID", Variant(id)}, {"P_WHO", Variant(who)}, {"P_BEGIN_DATE", Variant(period.Begin)},
               {"P_END_DATE", Variant(period.End)}, {"P_CONSIDER_HISTORY", Variant(1)}});
          EXPECT_EQ(CheckCursor(r, "", period,
                                {"CARD_GRAPH_NUMBER", "CURRENCY_ID", "AMOUNT_ON_BEGIN", "AMOUNT_ON_END",
                                 "AMOUNT_WRITTEN_ON", "AMOUNT_WRITTEN_OFF", nullptr}),
                    purses);
        }
        {
          TDBCallResult r = C->CallRoutine("BALANCEPACK.GET_CARD_IN_OUT_BALANCE",
                                           {{"PID_CLIENT", Variant(id)}, {"PWHO", Variant(who)},
                                            {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)}});
          EXPECT_EQ(CheckCursor(r, "", period,
                                {"CARD_NUMBER", "SERVICE_ID", "IN_BALANCE", "OUT_BALANCE", nullptr, nullptr, nullptr}),
                    purses);
        }
        {
          // One row per move of the client's cards within the period, each
          // with its card's money purse figures.
          const int moves = C->Scalar("SELECT COUNT(*) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD "
                                      "WHERE k.ID_CLIENT = :C AND t.DATEOF >= :B AND t.DATEOF <= :E",
                                      {{"C", Variant(id)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}})
                                .AsInteger();
          TDBCallResult r = C->CallRoutine("BALANCEPACK.GET_CLIENT_PURSE_TRN",
                                           {{"PID_CLIENT", Variant(id)}, {"P_WHO", Variant(who)},
                                            {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
                                            {"P_ONLINE_TRN_TYPE", Variant(0)}});
          EXPECT_EQ(CheckCursor(r, "", period,
                                {"CARD_NUM", "ID_PURSE", "AMOUNT_ON_BEGIN", "AMOUNT_ON_END", "AMOUNT_TOP_UP",
                                 "AMOUNT_WRITE_OFF", "AMOUNT_SELLING"}),
                    moves);
        }
        // One service over all the client's cards: the sums of its purses.
        auto services = C->OpenQuery(
            "SELECT DISTINCT p.ID_SERVICE FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD WHERE k.ID_CLIENT = :C "
            "ORDER BY 1",
            {{"C", Variant(id)}});
        while (services->Next()) {
          const int service = services->Value(0).AsInteger();
          SCOPED_TRACE("service " + std::to_string(service));
          TPurse sum;
          for (const TCard& card : Cards()) {
            if (card.Client != id) continue;
            const TPurse e = Expected(card.GrafNum, service, period);
            sum.Before += e.Before;
            sum.End += e.End;
            sum.In += e.In;
            sum.Off += e.Off;
            sum.Sold += e.Sold;
          }
          TDBCallResult r = C->CallRoutine(
              "BALANCEPACK.GET_CLIENT_CARD_BALANCE",
              {{"PID_CLIENT", Variant(id)}, {"PWHO", Variant(who)}, {"PDATEOFSTART", Variant(period.Begin)},
               {"PDATEOFEND", Variant(period.End)}, {"PSERVICE", Variant(service)}});
          EXPECT_NEAR(r.Value("IN_BALANCE").AsDouble(), sum.Before, 0.0051);
          EXPECT_NEAR(r.Value("OUT_BALANCE").AsDouble(), sum.End, 0.0051);
          EXPECT_NEAR(r.Value("SERVED_C").AsDouble(), sum.Off + sum.Sold, 0.0051);
          EXPECT_NEAR(r.Value("POS_CREDIT").AsDouble(), sum.In, 0.0051);
          TDBCallResult b = C->CallRoutine(
              "BALANCEPACK.BALANCE_OF_CLIENT",
              {{"P_CLIENT_ID", Variant(id)}, {"P_WHO", Variant(who)}, {"P_BEGIN_DATE", Variant(period.Begin)},
               {"P_END_DATE", Variant(period.End)}, {"P_SERVICE_ID", Variant(service)},
               {"P_BALANCE_TYPE", Variant(2)}, {"P_ONLY_ACCOUNT", Variant(0)}, {"P_IS_PROCESSING", Variant(0)}});
          EXPECT_NEAR(b.Value("P_AMOUNT_ON_END").AsDouble(), sum.End, 0.0051);
          if (service == 1) {
            // The money sold: the client's servicings and returns within the
            // period, signed as the centre's issuer signs them.
            const double sold =
                C->Scalar("SELECT COALESCE(SUM(t.AFTER_SUMPRICE), 0) * (SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END "
                          "FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) "
                          "FROM TRN t WHERE t.ID_CLIENT = :C AND t.OPERATION IN (1, 4) "
                          "AND t.DATEOF >= :B AND t.DATEOF <= :E",
                          {{"C", Variant(id)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}})
                    .AsDouble();
            EXPECT_NEAR(b.Value("P_AMOUNT_SELLING").AsDouble(), sold, 0.0051);
            SoldChecked += sold != 0;
          }
        }
      }
  }

  // The bonuses a card earned within a period, per outlet and service: the
  // quantity its servicings and returns took at the outlet, at the service's
  // bonus rate, signed as the centre's issuer signs the servicings (its MARK
  // not 0: "-"); a card without a bonus purse earns none.
  void CardBonuses() {
    const int sign = C->Scalar("SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
                               "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
                         .AsInteger();
    int earning = 0, servedWithoutPurse = 0;
    for (const TCard& card : Cards())
      for (const TPeriod& period : Periods) {
        SCOPED_TRACE("card " + card.GrafNum + ", " + period.Name);
        std::map<std::pair<int, int>, std::pair<double, double>> expected;
        auto rows = C->OpenQuery(
            "SELECT p.RID, t.ID_SERVICE, SUM(t.AMOUNT), MIN(r.RATE), COUNT(b.ID_CARD) "
            "FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD "
            "JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS "
            "JOIN CARD_BONUS_RATE r ON r.ID_SERVICE = t.ID_SERVICE "
            "LEFT JOIN CARD_BONUS_PURSE b ON b.ID_CARD = k.ID "
            "WHERE k.GRAFNUM = :K AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E "
            "GROUP BY p.RID, t.ID_SERVICE",
            {{"K", Variant(card.GrafNum)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
        while (rows->Next()) {
          if (rows->Value(4).AsInteger() == 0) {
            ++servedWithoutPurse;
            continue;
          }
          const double amount = sign * rows->Value(2).AsDouble();
          expected[{rows->Value(0).AsInteger(), rows->Value(1).AsInteger()}] = {amount,
                                                                                amount * rows->Value(3).AsDouble()};
        }
        TDBCallResult r = C->CallRoutine("CARD_BALANCE_PACK.BONUS_OF_CARD",
                                         {{"P_GRAPH_NUMBER", Variant(std::stod(card.GrafNum))},
                                          {"P_BEGIN_DATE", Variant(period.Begin)}, {"P_END_DATE", Variant(period.End)}});
        auto got = r.TakeCursor();
        size_t seen = 0;
        while (got->Next()) {
          auto value = [&](const char* name) { return got->Value(got->ColumnIndex(name)); };
          const std::pair<int, int> key{value("POS_ID").AsInteger(), value("SERVICE_ID").AsInteger()};
          SCOPED_TRACE("outlet " + std::to_string(key.first) + ", service " + std::to_string(key.second));
          auto it = expected.find(key);
          if (it == expected.end()) {
            ADD_FAILURE() << "a bonus row the card's servicings do not give";
            continue;
          }
          EXPECT_NEAR(value("QUANTITY_SERVICE").AsDouble(), it->second.first, 0.0005);
          EXPECT_NEAR(value("QUANTITY_BONUS").AsDouble(), it->second.second, 0.0015);
          ++seen;
        }
        EXPECT_EQ(seen, expected.size());
        earning += static_cast<int>(seen);
      }
    EXPECT_GT(earning, 0) << "some card earns bonuses";
    EXPECT_GT(servedWithoutPurse, 0) << "some card without a bonus purse is served";
  }

  void ExpectEveryKindOfPurse() const {
    EXPECT_GT(GoodsPurses, 0) << "the demo's cards hold goods purses";
    EXPECT_GT(QuietPurses, 0) << "some purse has no move within a period";
    EXPECT_GT(MovingPurses, 0) << "some purse moves within a period after earlier moves";
  }

  TDBConnectionPtr C;
  int GoodsPurses = 0, QuietPurses = 0, MovingPurses = 0, SoldChecked = 0;
};

// The demo of these tests: 12 clients, seed 7, as the catalogues'.
const TTestDatabase& PurseDatabase() {
  static const TTestDatabase db("card_purses", 12, 7);
  return db;
}

TEST(CardPurseRoutines, EveryPurseOfACardFollowsItsMoves) {
  TCardPurseChecks checks(PurseDatabase().Connect());
  checks.CardRoutines();
  checks.ExpectEveryKindOfPurse();
}

TEST(CardPurseRoutines, EveryPurseOfAClientsCardsFollowsItsMoves) {
  TCardPurseChecks checks(PurseDatabase().Connect());
  checks.ClientRoutines();
  checks.ExpectEveryKindOfPurse();
  EXPECT_GT(checks.SoldChecked, 0) << "some client sold money within a period";
}

TEST(CardPurseRoutines, ACardsBonusesAreItsServicingsAtTheBonusRates) {
  TCardPurseChecks(PurseDatabase().Connect()).CardBonuses();
}

// The client's balance is one statement whose planning for its values costs
// far more than its run: asked client after client, it is soon run with the
// plan the server keeps for any values, and its figures stay those of the
// moves.
TEST(CardPurseRoutinesPostgres, ABalanceAskedClientAfterClientIsRunWithOneKeptPlan) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "CPPLAN");
  TDBConnectionPtr c = WritePgDemo(uri, schema, 30, 5);
  // Times as on an idle machine, where the kept plan saves the planning: the
  // first ten prepared runs (the balance's and the check's planned ones,
  // client by client) 4 ms, those after 0.5 ms, planning 3 ms.
  TJudgedTimes times({4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0, 0.5}, 3.0);
  std::vector<std::pair<int, int>> clients;
  for (auto rows = c->OpenQuery("SELECT ID, WHO FROM CLIENT ORDER BY ID"); rows->Next();)
    clients.emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsInteger());
  ASSERT_GE(clients.size(), 20u);
  const TPeriod& period = Periods.front();
  for (const auto& [id, who] : clients) {
    SCOPED_TRACE(id);
    TDBCallResult b = c->CallRoutine(
        "BALANCEPACK.BALANCE_OF_CLIENT",
        {{"P_CLIENT_ID", Variant(id)}, {"P_WHO", Variant(who)}, {"P_BEGIN_DATE", Variant(period.Begin)},
         {"P_END_DATE", Variant(period.End)}, {"P_SERVICE_ID", Variant(1)}, {"P_BALANCE_TYPE", Variant(1)},
         {"P_ONLY_ACCOUNT", Variant(1)}, {"P_IS_PROCESSING", Variant(0)}});
    // The money account at the period's end: payments less write-offs.
    const double account =
        c->Scalar("SELECT COALESCE((SELECT SUM(AMOUNT) FROM PAYMENT WHERE ID_CLIENT = :C AND DATEOF <= :E), 0)"
                  " - COALESCE((SELECT SUM(AMOUNT) FROM TRN WHERE ID_CLIENT = :C AND OPERATION = 2"
                  " AND DATEOF <= :E), 0) FROM DUAL",
                  {{"C", Variant(id)}, {"E", Variant(period.End)}})
            .AsDouble();
    EXPECT_NEAR(b.Value("P_AMOUNT_ON_END").AsDouble(), account, 0.0051);
  }
  const int64_t kept = c->Scalar("SELECT COALESCE(MAX(generic_plans), 0) FROM pg_prepared_statements "
                                 "WHERE statement LIKE '%V_CLIENT_GOODS_MOVE y JOIN CLIENT%'")
                           .AsInt64();
  EXPECT_GE(kept, static_cast<int64_t>(clients.size()) - 8);
}

TEST(CardPurseRoutinesPostgres, EveryPurseFollowsItsMoves) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "CP");
  TCardPurseChecks checks(WritePgDemo(uri, schema, 12, 7));
  checks.CardRoutines();
  checks.ClientRoutines();
  checks.ExpectEveryKindOfPurse();
  checks.CardBonuses();
}

}  // namespace
