// Goods purses and goods accounts over the demo: every purse holds what its
// moves put onto it, and the routines give a card's goods purse, a client's
// goods account and a client's goods at any moment from the moves up to it,
// on SQLite and on PostgreSQL (ZK_TEST_PG). The expected figures are summed
// here from the base tables (CARD_FP_MOVE, ACCOUNT_MOVE, TRN, CARD_OP,
// POS_CREDITING), per card, per client and per period.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"
#include "DemoDatabase.h"
#include "PgTestDatabase.h"

namespace {

// Name serves as the trace label on a failure. Both ends belong to the period: movement sums take
// DATEOF >= Begin and <= End, opening balances take what lies strictly before Begin, and closing
// balances what lies up to and including End.
struct TPeriod {
  const char* Name;
  TDateTime Begin, End;
};

// One period ends at an exact time, the other is a whole quarter.
const std::vector<TPeriod> Periods{
    {"15.02.2024 10:30;20.03.2024 14:15", EncodeDateTime(2024, 2, 15, 10, 30, 0, 0),
     EncodeDateTime(2024, 3, 20, 14, 15, 0, 0)},
    {"Q2 2024", EncodeDate(2024, 4, 1), EncodeDateTime(2024, 6, 30, 23, 59, 59, 0)}};

// Operations 2 and 24 put goods onto the purse and the others take them off: moves of 50
// (operation 2) and 20 (operation 1) give 30. The strict < leaves a move made exactly at X to the
// period that starts there, so it is not counted twice. COALESCE turns the null sum of no rows
// into 0.
const char* const CardGoodsBefore =
    "SELECT COALESCE(SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END), 0) FROM CARD_FP_MOVE f "
    "WHERE f.ID_CARD = :K AND f.ID_CURRENCY = :S AND f.DATEOF < :X";
// The same sum with X included, for a period's end: a move at exactly 14:15 on 20.03.2024 is in
// the closing figure of the first period.
const char* const CardGoodsUpTo =
    "SELECT COALESCE(SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END), 0) FROM CARD_FP_MOVE f "
    "WHERE f.ID_CARD = :K AND f.ID_CURRENCY = :S AND f.DATEOF <= :X";
// The client is found through the card (CARD.ID_CLIENT), not through the move's own ID_CLIENT, so
// the sum covers the moves of the cards the client holds in CARD.
const char* const CardsGoodsBefore =
    "SELECT COALESCE(SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END), 0) FROM CARD_FP_MOVE f "
    "JOIN CARD k ON k.ID = f.ID_CARD WHERE k.ID_CLIENT = :C AND f.ID_CURRENCY = :S AND f.DATEOF < :X";
const char* const CardsGoodsUpTo =
    "SELECT COALESCE(SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END), 0) FROM CARD_FP_MOVE f "
    "JOIN CARD k ON k.ID = f.ID_CARD WHERE k.ID_CLIENT = :C AND f.ID_CURRENCY = :S AND f.DATEOF <= :X";
// MARK carries the sign of an account move, so no list of operations is needed here. The parameter
// names C, S and X match the cards' queries, which lets one parameter set serve both.
const char* const AccountGoodsBefore =
    "SELECT COALESCE(SUM(m.MARK * m.AMOUNT), 0) FROM ACCOUNT_MOVE m "
    "WHERE m.ID_CLIENT = :C AND m.ID_SERVICE = :S AND m.DATEOF < :X";
const char* const AccountGoodsUpTo =
    "SELECT COALESCE(SUM(m.MARK * m.AMOUNT), 0) FROM ACCOUNT_MOVE m "
    "WHERE m.ID_CLIENT = :C AND m.ID_SERVICE = :S AND m.DATEOF <= :X";

// The checks are kept in a class apart from the tests so that the same code runs over SQLite and
// PostgreSQL. They use EXPECT, so one mismatch is reported with its trace and the loops go on to
// the remaining clients, cards and periods.
class TGoodsChecks {
 public:
  explicit TGoodsChecks(TDBConnectionPtr connection) : C(std::move(connection)) {}

  // Takes the single value of a query as a double. The queries passed here are sums wrapped in
  // COALESCE or a COUNT, so an empty selection gives 0 and not a null.
  double Sql(const std::string& sql, const TDBParams& params = {}) { return C->Scalar(sql, params).AsDouble(); }

  // Public, as are Sql and Clients, because some tests below build their own checks on the same
  // connection.
  TDBCallResult Call(const std::string& routine, const TDBParams& params) { return C->CallRoutine(routine, params); }

  struct TClient {
    int Id, Who;
  };
  // Reads all clients into memory, so the loops over them hold no open client query while they run
  // the routines and sums. The order by ID keeps the order of failures the same from run to run.
  std::vector<TClient> Clients() {
    std::vector<TClient> clients;
    auto rows = C->OpenQuery("SELECT ID, WHO FROM CLIENT ORDER BY ID");
    while (rows->Next()) clients.push_back({rows->Value(0).AsInteger(), rows->Value(1).AsInteger()});
    return clients;
  }

  // Every purse holds the sum of its moves: the money purse its card's
  // transactions, a goods purse its fixed-price moves.
  void PursesHoldTheirMoves() {
    // Each row carries the stored balance (column 2) beside the sum of the moves (column 3). For
    // service 1 the transactions count: operation 2 adds AMOUNT, 3 subtracts it, and any other
    // subtracts AFTER_SUMPRICE, so a top-up of 1000 and a sale priced 300 after discount must
    // leave 700. For other services the fixed-price moves count as in CardGoodsBefore, but with no
    // date limit.
    auto rows = C->OpenQuery(
        "SELECT p.ID_CARD, p.ID_SERVICE, p.BALANCE, CASE WHEN p.ID_SERVICE = 1 THEN "
        "COALESCE((SELECT SUM(CASE t.OPERATION WHEN 2 THEN t.AMOUNT WHEN 3 THEN -t.AMOUNT ELSE -t.AFTER_SUMPRICE END) "
        "FROM TRN t WHERE t.ID_CARD = p.ID_CARD), 0) ELSE "
        "COALESCE((SELECT SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END) FROM CARD_FP_MOVE f "
        "WHERE f.ID_CARD = p.ID_CARD AND f.ID_CURRENCY = p.ID_SERVICE), 0) END FROM PURSE p ORDER BY p.ID");
    // Counted so that the test cannot pass on a demo without goods purses or without overdrawn
    // ones.
    int goods = 0, overdrawn = 0;
    while (rows->Next()) {
      SCOPED_TRACE("card " + rows->Value(0).AsString() + ", service " + rows->Value(1).AsString());
      EXPECT_NEAR(rows->Value(2).AsDouble(), rows->Value(3).AsDouble(), 0.005);
      if (rows->Value(1).AsInteger() != 1) {
        ++goods;
        if (rows->Value(2).AsDouble() < 0) ++overdrawn;
      }
    }
    EXPECT_GT(goods, 0);
    EXPECT_GT(overdrawn, 0) << "the statistics' overdrawn purses are overdrawn by their moves";
  }

  // A card's goods purse over a period from its moves; 0 before the first.
  void CardPursesFollowTheirMoves() {
    // Column 4 is the time of the purse's first move, null if it has none. Service 1 is left out
    // because its balance comes from TRN and not from CARD_FP_MOVE.
    auto purses = C->OpenQuery(
        "SELECT p.ID_CARD, k.ID_CLIENT, c.WHO, p.ID_SERVICE, (SELECT MIN(f.DATEOF) FROM CARD_FP_MOVE f "
        "WHERE f.ID_CARD = p.ID_CARD AND f.ID_CURRENCY = p.ID_SERVICE) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD "
        "JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE p.ID_SERVICE <> 1 ORDER BY p.ID_CARD, p.ID_SERVICE");
    int moving = 0;
    while (purses->Next()) {
      const int card = purses->Value(0).AsInteger(), client = purses->Value(1).AsInteger(),
                who = purses->Value(2).AsInteger(), service = purses->Value(3).AsInteger();
      SCOPED_TRACE("card " + std::to_string(card) + ", service " + std::to_string(service));
      // Captures the current row's card, client, who and service by reference, so it must be used
      // within the same pass of the loop. It is called for the two periods and again for the
      // stretch before the first move.
      auto balance = [&](TDateTime begin, TDateTime end) {
        return Call("CARD_BALANCE_PACK.GET_CARDBALANCE",
                    {{"IS_PROCESSING", Variant(0)}, {"PSERVICE", Variant(service)}, {"PID_CARD", Variant(card)},
                     {"PID_CLIENT", Variant(client)}, {"PWHO", Variant(who)}, {"PDATEOFSTART", Variant(begin)},
                     {"PDATEOFEND", Variant(end)}, {"PSCHEME", Variant(0)}});
      };
      for (const TPeriod& period : Periods) {
        SCOPED_TRACE(period.Name);
        const TDBParams before{{"K", Variant(card)}, {"S", Variant(service)}, {"X", Variant(period.Begin)}};
        const TDBParams upTo{{"K", Variant(card)}, {"S", Variant(service)}, {"X", Variant(period.End)}};
        // A query's tail: the select list goes before it and the operation filter after it, so the
        // three turnovers below differ in their operations alone.
        const std::string within =
            " FROM CARD_FP_MOVE f WHERE f.ID_CARD = :K AND f.ID_CURRENCY = :S AND f.DATEOF >= :B AND f.DATEOF <= :E";
        const TDBParams in{{"K", Variant(card)}, {"S", Variant(service)}, {"B", Variant(period.Begin)},
                           {"E", Variant(period.End)}};
        // P8 is compared with the balance before the period and P9 with the balance at its end.
        TDBCallResult r = balance(period.Begin, period.End);
        EXPECT_NEAR(r.Value("P8").AsDouble(), Sql(CardGoodsBefore, before), 0.0005);
        EXPECT_NEAR(r.Value("P9").AsDouble(), Sql(CardGoodsUpTo, upTo), 0.0005);
        // The turnovers are split by operation: P1 is what came in (2 and 24), P2 is operation 25,
        // P3 is operations 1 and 11. P2 and P3 are positive amounts although these operations
        // lower the purse.
        EXPECT_NEAR(r.Value("P1").AsDouble(),
                    Sql("SELECT COALESCE(SUM(f.AMOUNT), 0)" + within + " AND f.OPERATION IN (2, 24)", in), 0.0005);
        EXPECT_NEAR(r.Value("P2").AsDouble(), Sql("SELECT COALESCE(SUM(f.AMOUNT), 0)" + within + " AND f.OPERATION = 25", in),
                    0.0005);
        EXPECT_NEAR(r.Value("P3").AsDouble(),
                    Sql("SELECT COALESCE(SUM(f.AMOUNT), 0)" + within + " AND f.OPERATION IN (1, 11)", in), 0.0005);
        // The quantity scheme's figures: what the servicings took, what is left.
        EXPECT_NEAR(r.Value("P4").AsDouble(), r.Value("P3").AsDouble(), 0.0005);
        EXPECT_NEAR(r.Value("P6").AsDouble(), r.Value("P9").AsDouble(), 0.0005);
        // Counts the purse and period pairs with some turnover; without any, the comparisons above
        // would be little more than 0 against 0.
        if (r.Value("P1").AsDouble() + r.Value("P2").AsDouble() + r.Value("P3").AsDouble() != 0) ++moving;
      }
      // A purse without moves has no first moment to step back from. Its periods were still
      // checked above, where the expected sums are 0.
      if (purses->Value(4).IsNull()) continue;
      // Up to a second before its first move the purse holds nothing.
      const double first = purses->Value(4).AsDouble();
      // TDateTime counts in days, so first - 30 is thirty days earlier and 1.0 / 86400 is one
      // second. The end is inclusive, so it has to stop short of the first move. With nothing to
      // add up the result must be exactly 0, hence EXPECT_EQ and no tolerance.
      TDBCallResult r = balance(TDateTime(first - 30), TDateTime(first - 1.0 / 86400));
      EXPECT_EQ(r.Value("P8").AsDouble(), 0);
      EXPECT_EQ(r.Value("P9").AsDouble(), 0);
    }
    EXPECT_GT(moving, 0);
  }

  // A client's goods of a service: its cards' goods purses and its goods
  // account together, or the account alone, at both ends of a period.
  void ClientGoodsAreCardsAndAccount() {
    // Nonzero closing balances on the cards and on the accounts, counted apart, so that neither
    // half of the sums can go untested.
    int onCards = 0, onAccounts = 0;
    // Five goods services and two periods give ten combinations per client. Service 1 is not among
    // them.
    for (const TClient& client : Clients())
      for (int service = 2; service <= 6; ++service)
        for (const TPeriod& period : Periods) {
          SCOPED_TRACE("client " + std::to_string(client.Id) + ", service " + std::to_string(service) + ", " +
                       period.Name);
          const TDBParams before{{"C", Variant(client.Id)}, {"S", Variant(service)}, {"X", Variant(period.Begin)}};
          const TDBParams upTo{{"C", Variant(client.Id)}, {"S", Variant(service)}, {"X", Variant(period.End)}};
          // The expected figures are computed once here and reused for all the routines below, so
          // the routines are also held to agree with each other.
          const double cardsBefore = Sql(CardsGoodsBefore, before), cardsEnd = Sql(CardsGoodsUpTo, upTo);
          const double accountBefore = Sql(AccountGoodsBefore, before), accountEnd = Sql(AccountGoodsUpTo, upTo);
          if (cardsEnd != 0) ++onCards;
          if (accountEnd != 0) ++onAccounts;
          // The parameters the three balance routines share. Calls that need one more add it to a
          // copy, so that this set stays unchanged for GET_CLIENTBALANCE_FULL_2.
          const TDBParams common{{"PID_CLIENT", Variant(client.Id)}, {"PWHO", Variant(client.Who)},
                                 {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
                                 {"PSERVICE", Variant(service)}};
          for (int onlyAccount : {0, 1}) {
            SCOPED_TRACE(onlyAccount ? "account only" : "account and cards");
            TDBParams params = common;
            params.push_back({"PONLYACCOUNT", Variant(onlyAccount)});
            TDBCallResult r = Call("BALANCEPACK.GET_CLIENTBALANCE_FULL", params);
            const double p1 = r.Value("P1").AsDouble(), p6 = r.Value("P6").AsDouble();
            // With 100 on the account and 40 on the cards, P1 must be 140 for PONLYACCOUNT = 0 and
            // 100 for PONLYACCOUNT = 1.
            EXPECT_NEAR(p1, accountBefore + (onlyAccount ? 0 : cardsBefore), 0.0005);
            EXPECT_NEAR(p6, accountEnd + (onlyAccount ? 0 : cardsEnd), 0.0005);
            // The turnovers must lead from the opening balance to the closing one: P1 + P2 - P3 -
            // P4 + P7 = P6, for example 140 + 50 - 30 - 20 + 5 = 145. This ties the turnovers
            // together even where they have no sum of their own here.
            EXPECT_NEAR(p1 + r.Value("P2").AsDouble() - r.Value("P3").AsDouble() - r.Value("P4").AsDouble() +
                            r.Value("P7").AsDouble(),
                        p6, 0.0005);
          }
          TDBParams withIs = common;
          withIs.push_back({"IS_PROCESSING", Variant(0)});
          // The routine of the same name in the other package takes IS_PROCESSING and no
          // PONLYACCOUNT, and is expected to count the account and the cards together.
          TDBCallResult card = Call("CARD_BALANCE_PACK.GET_CLIENTBALANCE_FULL", withIs);
          EXPECT_NEAR(card.Value("P1").AsDouble(), accountBefore + cardsBefore, 0.0005);
          EXPECT_NEAR(card.Value("P6").AsDouble(), accountEnd + cardsEnd, 0.0005);
          EXPECT_NEAR(card.Value("P1").AsDouble() + card.Value("P2").AsDouble() - card.Value("P3").AsDouble() -
                          card.Value("P4").AsDouble() + card.Value("P7").AsDouble(),
                      card.Value("P6").AsDouble(), 0.0005);
          // The corrections of the goods account within the period.
          const double corrections = Sql(
              "SELECT COALESCE(SUM(m.MARK * m.AMOUNT), 0) FROM ACCOUNT_MOVE m WHERE m.ID_CLIENT = :C "
              "AND m.ID_SERVICE = :S AND m.KIND = 1 AND m.DATEOF >= :B AND m.DATEOF <= :E",
              {{"C", Variant(client.Id)}, {"S", Variant(service)}, {"B", Variant(period.Begin)},
               {"E", Variant(period.End)}});
          // P7 is a signed sum of the moves of KIND 1, so it can be negative; that is why the
          // balance identity adds it.
          EXPECT_NEAR(card.Value("P7").AsDouble(), corrections, 0.0005);
          // This routine gives the account and the cards side by side: P11 and P61 are the account
          // at the two ends of the period, P12 and P62 the cards.
          TDBCallResult apart = Call("BALANCEPACK.GET_CLIENTBALANCE_FULL_2", common);
          EXPECT_NEAR(apart.Value("P11").AsDouble(), accountBefore, 0.0005);
          EXPECT_NEAR(apart.Value("P12").AsDouble(), cardsBefore, 0.0005);
          EXPECT_NEAR(apart.Value("P61").AsDouble(), accountEnd, 0.0005);
          EXPECT_NEAR(apart.Value("P62").AsDouble(), cardsEnd, 0.0005);
          // The account has to balance by itself: P11 + P2 - P4 + P7 = P61. The corrections belong
          // to this side.
          EXPECT_NEAR(apart.Value("P11").AsDouble() + apart.Value("P2").AsDouble() - apart.Value("P4").AsDouble() +
                          apart.Value("P7").AsDouble(),
                      apart.Value("P61").AsDouble(), 0.0005);
          EXPECT_NEAR(apart.Value("P7").AsDouble(), corrections, 0.0005);
          // The cards balance by themselves as well, with P22 coming in and P3 and P42 going out.
          // There is no correction term, since P7 comes from account moves.
          EXPECT_NEAR(apart.Value("P12").AsDouble() + apart.Value("P22").AsDouble() - apart.Value("P3").AsDouble() -
                          apart.Value("P42").AsDouble(),
                      apart.Value("P62").AsDouble(), 0.0005);
          // Type 1 is expected to give the cards and the account together, type 2 the cards alone.
          // The opening amount is compared for type 1.
          for (int type : {1, 2}) {
            TDBCallResult b = Call("BALANCEPACK.BALANCE_OF_CLIENT",
                                   {{"P_CLIENT_ID", Variant(client.Id)}, {"P_WHO", Variant(client.Who)},
                                    {"P_BEGIN_DATE", Variant(period.Begin)}, {"P_END_DATE", Variant(period.End)},
                                    {"P_SERVICE_ID", Variant(service)}, {"P_BALANCE_TYPE", Variant(type)},
                                    {"P_ONLY_ACCOUNT", Variant(0)}, {"P_IS_PROCESSING", Variant(0)}});
            EXPECT_NEAR(b.Value("P_AMOUNT_ON_END").AsDouble(), cardsEnd + (type == 1 ? accountEnd : 0), 0.0005)
                << "balance type " << type;
            if (type == 1) {
              EXPECT_NEAR(b.Value("P_AMOUNT_ON_BEGIN").AsDouble(), cardsBefore + accountBefore, 0.0005);
            }
          }
        }
    EXPECT_GT(onCards, 0);
    EXPECT_GT(onAccounts, 0);
  }

  // The charges of a period: postponed top-ups formed and realised, top-ups
  // at terminals, goods bought onto the goods account and onto the cards.
  void ChargesCountWhatTheCentreHolds() {
    // The goods put onto cards over all clients and periods, which must not come out as zero at
    // the end.
    double cards = 0;
    for (const TClient& client : Clients())
      for (const TPeriod& period : Periods) {
        SCOPED_TRACE("client " + std::to_string(client.Id) + ", " + period.Name);
        const TDBParams in{{"C", Variant(client.Id)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
        TDBCallResult r = Call("CARD_BALANCE_PACK.CHARGE_CARDS",
                               {{"PID_CLIENT", Variant(client.Id)}, {"PWHO", Variant(client.Who)},
                                {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
                                {"P_CORR_ACCOUNT", Variant(0)}, {"P_DISCARDING_ACCOUNT", Variant(0)},
                                {"P_CORR_CARD", Variant(0)}, {"P_DISCARDING_CARD", Variant(0)},
                                {"P_RETURN_POSTPONED_ADD", Variant(0)}});
        // The report comes as a cursor with a service in each row, so the expected sums are made
        // per row for that row's service.
        auto rows = r.TakeCursor();
        while (rows->Next()) {
          const int service = rows->Value(rows->ColumnIndex("ID_CURRENCY")).AsInteger();
          SCOPED_TRACE("service " + std::to_string(service));
          // A copy with the service added. The plain set stays in use for the terminal query,
          // which has no :S in it.
          TDBParams p = in;
          p.push_back({"S", Variant(service)});
          auto value = [&](const char* name) { return rows->Value(rows->ColumnIndex(name)).AsDouble(); };
          // Formed top-ups are counted by the time they were created, whatever became of them
          // later. One created on 10.03.2024 and realised on 05.04.2024 is formed in the first
          // period and realised in Q2.
          const double formed = Sql(
              "SELECT COALESCE(SUM(o.INITIAL_SUMM), 0) FROM CARD_OP o WHERE o.ID_CLIENT = :C AND o.ID_SERVICE = :S "
              "AND o.KIND = 0 AND o.CREATE_TIME >= :B AND o.CREATE_TIME <= :E", p);
          EXPECT_NEAR(value("POSTPONED_ADD_FORM"), formed, 0.005);
          // Realised means STATE 2, dated by OPERATION_DATE, and the amount is SERVICE_COUNT,
          // where the formed figure takes INITIAL_SUMM.
          EXPECT_NEAR(value("POSTPONED_ADD_REAL"),
                      Sql("SELECT COALESCE(SUM(o.SERVICE_COUNT), 0) FROM CARD_OP o WHERE o.ID_CLIENT = :C "
                          "AND o.ID_SERVICE = :S AND o.KIND = 0 AND o.STATE = 2 AND o.OPERATION_DATE >= :B "
                          "AND o.OPERATION_DATE <= :E", p),
                      0.005);
          // Terminal top-ups are money, so rows of other services must show 0 here.
          const double atTerminals =
              service != 1 ? 0
                           : Sql("SELECT COALESCE(SUM(r.SUMPRICE), 0) FROM POS_CREDITING r WHERE r.ID_CLIENT = :C "
                                 "AND r.TYPE_TRN = 15 AND r.DATEOF >= :B AND r.DATEOF <= :E", in);
          EXPECT_NEAR(value("TERMINAL_ADD_CARD"), atTerminals, 0.005);
          // The two figures below concern goods, so the money row ends here.
          if (service == 1) continue;
          // Here the client is the one written in the move itself, unlike the balance queries,
          // which go through CARD.
          const double onCards = Sql(
              "SELECT COALESCE(SUM(f.AMOUNT), 0) FROM CARD_FP_MOVE f WHERE f.ID_CLIENT = :C AND f.ID_CURRENCY = :S "
              "AND f.OPERATION IN (2, 24) AND f.DATEOF >= :B AND f.DATEOF <= :E", p);
          EXPECT_NEAR(value("INC_CARD_ZK"), onCards, 0.0005);
          // Incoming account moves without the corrections (KIND 1), which the balance routines
          // report apart as P7.
          EXPECT_NEAR(value("INC_ACCOUNT"),
                      Sql("SELECT COALESCE(SUM(m.AMOUNT), 0) FROM ACCOUNT_MOVE m WHERE m.ID_CLIENT = :C "
                          "AND m.ID_SERVICE = :S AND m.MARK = 1 AND m.KIND <> 1 AND m.DATEOF >= :B AND m.DATEOF <= :E",
                          p),
                      0.0005);
          cards += onCards;
        }
      }
    EXPECT_GT(cards, 0);
  }

  // A card's purses with its postponed top-ups (ОП) and write-offs (ОС) still
  // formed or sent at the period's end, overdue or not by their validity; the
  // card's purse turnover counts the top-ups among them as not realised.
  void CardPostponedChanges() {
    // Takes the cards that have at least one postponed operation; for the others all the expected
    // sums would be 0.
    auto cards = C->OpenQuery("SELECT DISTINCT k.GRAFNUM FROM CARD_OP o JOIN CARD k ON k.ID = o.ID_CARD ORDER BY 1");
    int open = 0, notRealised = 0;
    while (cards->Next()) {
      const std::string card = cards->Value(0).AsString();
      for (const TPeriod& period : Periods) {
        SCOPED_TRACE("card " + card + ", " + period.Name);
        // The routine takes the card number as a number and the queries below take it as text, so
        // both forms are needed. std::stod throws if a GRAFNUM does not start with a number.
        TDBCallResult r = Call("CARDS_PACK.GET_CARD_IN_OUT_BALANCE2",
                               {{"PGRAF_NUM", Variant(std::stod(card))}, {"PDATEOFSTART", Variant(period.Begin)},
                                {"PDATEOFEND", Variant(period.End)}});
        auto rows = r.TakeCursor();
        while (rows->Next()) {
          const int service = rows->Value(rows->ColumnIndex("ID_SERVICE")).AsInteger();
          // Kind, state and validity give eight columns for each purse row.
          for (int kind : {0, 1})
            for (int state : {0, 1})
              for (bool overdue : {true, false}) {
                // Builds the column's name from the three choices: kind 1, state 1 and not overdue
                // give SENT_NOT_OVERDUE_OS.
                const std::string column = std::string(state == 0 ? "FORMED" : "SENT") +
                                           (overdue ? "_OVERDUE" : "_NOT_OVERDUE") + (kind == 1 ? "_OS" : "");
                // Operations created before the period began count too, since there is no lower
                // date limit. The last condition compares two truth values, so one query serves
                // both cases: with :O = 1 it keeps END_PERIOD < :E, with :O = 0 those ending at :E
                // or later. An operation whose validity ends exactly at the period's end is not
                // overdue.
                const double expected = Sql(
                    "SELECT COALESCE(SUM(o.INITIAL_SUMM), 0) FROM CARD_OP o JOIN CARD k ON k.ID = o.ID_CARD "
                    "WHERE k.GRAFNUM = :K AND o.ID_SERVICE = :S AND o.KIND = :D AND o.STATE = :T "
                    "AND o.CREATE_TIME <= :E AND (o.END_PERIOD < :E) = (:O = 1)",
                    {{"K", Variant(card)}, {"S", Variant(service)}, {"D", Variant(kind)}, {"T", Variant(state)},
                     {"E", Variant(period.End)}, {"O", Variant(overdue ? 1 : 0)}});
                EXPECT_NEAR(rows->Value(rows->ColumnIndex(column)).AsDouble(), expected, 0.005) << column;
                if (expected != 0) ++open;
              }
        }
        TDBCallResult t = Call("CARD_BALANCE_PACK.PURSE_TURNOVER_OF_CARD",
                               {{"P_GRAPH_NUM", Variant(std::stod(card))}, {"P_BEGIN_DATE", Variant(period.Begin)},
                                {"P_END_DATE", Variant(period.End)}});
        auto purses = t.TakeCursor();
        while (purses->Next()) {
          const int service = purses->Value(purses->ColumnIndex("CURRENCY_ID")).AsInteger();
          SCOPED_TRACE("service " + std::to_string(service));
          // Both open states in one figure, with no split by validity and for KIND 0 alone, as
          // write-offs are not part of it.
          const double expected = Sql(
              "SELECT COALESCE(SUM(o.INITIAL_SUMM), 0) FROM CARD_OP o JOIN CARD k ON k.ID = o.ID_CARD "
              "WHERE k.GRAFNUM = :K AND o.ID_SERVICE = :S AND o.KIND = 0 AND o.STATE IN (0, 1) "
              "AND o.CREATE_TIME <= :E",
              {{"K", Variant(card)}, {"S", Variant(service)}, {"E", Variant(period.End)}});
          EXPECT_NEAR(purses->Value(purses->ColumnIndex("NOT_REALIZED_POSPONED")).AsDouble(), expected, 0.005);
          if (expected != 0) ++notRealised;
        }
      }
    }
    EXPECT_GT(open, 0);
    EXPECT_GT(notRealised, 0);
  }

  TDBConnectionPtr C;
};

// The demo of these tests: 12 clients, seed 7, as the catalogues'.
const TTestDatabase& GoodsDatabase() {
  // Built on the first call and shared by the tests that ask for it, so the demo is written once
  // per run; each of these tests opens its own connection through Connect().
  static const TTestDatabase db("goods", 12, 7);
  return db;
}

TEST(GoodsPurses, EveryPurseHoldsWhatItsMovesPutOnIt) { TGoodsChecks(GoodsDatabase().Connect()).PursesHoldTheirMoves(); }

TEST(GoodsPurses, ACardsGoodsPurseAtAMomentIsItsMovesUpToIt) {
  TGoodsChecks(GoodsDatabase().Connect()).CardPursesFollowTheirMoves();
}

TEST(GoodsPurses, AClientsGoodsAreItsCardsPursesAndItsGoodsAccount) {
  TGoodsChecks(GoodsDatabase().Connect()).ClientGoodsAreCardsAndAccount();
}

TEST(GoodsPurses, ChargesCountPostponedTerminalAndFixedPriceTopUps) {
  // Kept as a named object, since the same connection serves the sums after the check.
  TGoodsChecks checks(GoodsDatabase().Connect());
  checks.ChargesCountWhatTheCentreHolds();
  // The money purse's postponed and terminal top-ups of the demo's first
  // quarter reach the report.
  double formed = 0, terminal = 0;
  // A whole quarter is asked for because the first of Periods starts only on 15.02. The amounts
  // were compared exactly above; here it is enough that money rows bring something in.
  for (const auto& client : checks.Clients()) {
    TDBCallResult r = checks.Call(
        "CARD_BALANCE_PACK.CHARGE_CARDS",
        {{"PID_CLIENT", Variant(client.Id)}, {"PWHO", Variant(client.Who)},
         {"PDATEOFSTART", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
         {"PDATEOFEND", Variant(EncodeDateTime(2024, 3, 31, 23, 59, 59, 0))}, {"P_CORR_ACCOUNT", Variant(0)},
         {"P_DISCARDING_ACCOUNT", Variant(0)}, {"P_CORR_CARD", Variant(0)}, {"P_DISCARDING_CARD", Variant(0)},
         {"P_RETURN_POSTPONED_ADD", Variant(0)}});
    auto rows = r.TakeCursor();
    while (rows->Next())
      if (rows->Value(rows->ColumnIndex("ID_CURRENCY")).AsInteger() == 1) {
        formed += rows->Value(rows->ColumnIndex("POSTPONED_ADD_FORM")).AsDouble();
        terminal += rows->Value(rows->ColumnIndex("TERMINAL_ADD_CARD")).AsDouble();
      }
  }
  EXPECT_GT(formed, 0);
  EXPECT_GT(terminal, 0);
}

// The goods release form's discount is the discount the client was given
// (a fixed price is its price, not a discount against the outlet's), as
// released (a sale positive, a return negative), per client and period.
TEST(GoodsPurses, TheGoodsReleaseFormsDiscountIsTheDiscountGiven) {
  // A larger demo: its firms with fixed prices have sales in both periods.
  static const TTestDatabase db("goods_fixed", 30, 7);
  // Uses its own database and not GoodsDatabase(), whose 12 clients are replaced here by 30.
  TGoodsChecks checks(db.Connect());
  int fixedPriceSales = 0;
  for (const auto& client : checks.Clients())
    for (const TPeriod& period : Periods) {
      SCOPED_TRACE("client " + std::to_string(client.Id) + ", " + period.Name);
      TDBCallResult r = checks.Call("BALANCEPACK.TURNOVER_FOR_BLU_BLANK",
                                    {{"PID_CLIENT", Variant(client.Id)}, {"PWHO", Variant(client.Who)},
                                     {"PDATEOFSTART", Variant(period.Begin)}, {"PDATEOFEND", Variant(period.End)},
                                     {"IS_ROUND", Variant(0)}});
      auto rows = r.TakeCursor();
      // The expected figure is per client and period, so the discounts of all the form's rows are
      // added up before comparing.
      double discount = 0;
      while (rows->Next()) discount += rows->Value(rows->ColumnIndex("discount")).AsDouble();
      const TDBParams in{{"C", Variant(client.Id)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
      EXPECT_NEAR(discount,
                  checks.Sql("SELECT COALESCE(SUM(t.AFTER_DISCOUNT), 0) FROM TRN t "
                             "WHERE t.ID_CLIENT = :C AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E",
                             in),
                  0.01);
      // Counts the sales that tell the two readings of a discount apart. With an outlet price of
      // 500, a fixed price of 450 and AFTER_DISCOUNT 0, the price difference is 50 while the
      // discount given is 0; a form that reported 50 would fail above. Without such sales the test
      // would prove nothing about fixed prices.
      fixedPriceSales += static_cast<int>(checks.Sql(
          "SELECT COUNT(*) FROM TRN t WHERE t.ID_CLIENT = :C AND t.IS_FIX_PRICE = 1 AND t.OPERATION IN (1, 4) "
          "AND t.POS_SUMPRICE - t.AFTER_SUMPRICE <> t.AFTER_DISCOUNT AND t.DATEOF >= :B AND t.DATEOF <= :E", in));
    }
  EXPECT_GT(fixedPriceSales, 0) << "some fixed-price sale's price differs from the outlet's";
}

// What the fixed-price purses of a client's cards hold of a service now:
// every fixed-price scheme (7) or one of them.
TEST(GoodsPurses, TheRestOnTheCardsIsWhatTheFixedPricePursesHold) {
  TGoodsChecks checks(GoodsDatabase().Connect());
  double held = 0;
  for (const auto& client : checks.Clients())
    for (int service = 2; service <= 6; ++service)
      for (int scheme : {7, 1, 0}) {
        SCOPED_TRACE("client " + std::to_string(client.Id) + ", service " + std::to_string(service) + ", scheme " +
                     std::to_string(scheme));
        // P_WHO is not the client's WHO as it stands: a client with WHO 1 is passed as 2, any
        // other as 3.
        TDBCallResult r = checks.Call("BALANCEPACK.Get_SUM_REST_ON_CARDS",
                                      {{"P_CLIENT_ID", Variant(client.Id)}, {"P_WHO", Variant(client.Who == 1 ? 2 : 3)},
                                       {"P_SRV_ID", Variant(service)}, {"P_SCHEMA", Variant(scheme)}});
        // No date limit, as the routine is given none. Scheme 7 switches the filter off; 1 and 0
        // keep the moves of that ID_SCHEME.
        const double expected = checks.Sql(
            "SELECT COALESCE(SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END), 0) "
            "FROM CARD_FP_MOVE f JOIN CARD k ON k.ID = f.ID_CARD WHERE k.ID_CLIENT = :C AND f.ID_CURRENCY = :S "
            "AND (:H = 7 OR f.ID_SCHEME = :H)",
            {{"C", Variant(client.Id)}, {"S", Variant(service)}, {"H", Variant(scheme)}});
        EXPECT_NEAR(r.Value("RESULT").AsDouble(), expected, 0.0005);
        // Absolute values, so that overdrawn purses cannot cancel the others out. Scheme 7 already
        // covers the moves of the other two, so they are not added again.
        if (scheme == 7) held += std::abs(expected);
      }
  EXPECT_GT(held, 0);
}

// A card's purses with its postponed top-ups (ОП) and write-offs (ОС) still
// formed or sent at the period's end, overdue or not by their validity.
TEST(GoodsPurses, ACardsPostponedChangesAreThoseStillOpenAtThePeriodsEnd) {
  TGoodsChecks(GoodsDatabase().Connect()).CardPostponedChanges();
}

// The same over the demo written into PostgreSQL.
TEST(GoodsPursesPostgres, TheRoutinesGiveTheSameGoodsFromTheMoves) {
  // The macro supplies uri, which the rest of the test uses.
  ZK_REQUIRE_PG(uri);
  // Declared before the checks, so it is destroyed after them and the connection is let go before
  // the schema object is.
  TPgTestSchema schema(uri, "GP");
  TDemoOptions options;
  // Size and seed equal those of GoodsDatabase(), so that both databases are checked over the same
  // demo.
  options.Size = 12;
  options.Seed = 7;
  options.Schema = schema.Name();
  WriteDemoDatabase(uri, options);
  // The queries name their tables without a schema, so the connection has to carry the one the
  // demo was written into.
  TGoodsChecks checks(DBConnect(PgUriWith(uri, "schema=" + schema.Name())));
  checks.PursesHoldTheirMoves();
  checks.CardPursesFollowTheirMoves();
  checks.ClientGoodsAreCardsAndAccount();
  checks.ChargesCountWhatTheCentreHolds();
  checks.CardPostponedChanges();
}

}  // namespace
