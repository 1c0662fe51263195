// The reports that show goods purses, goods accounts and fixed-price
// top-ups, end to end: the console runs GeneralDesk and ClientDesk over a
// fresh demo database for two periods (one ending at an exact time), and
// each report's goods figures, per client, per card and per period, are the
// sums of the moves in the demo tables (CARD_FP_MOVE for the cards' goods
// purses, ACCOUNT_MOVE for the goods accounts, CARD_OP and POS_CREDITING for
// postponed and terminal top-ups).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ConsoleWorkbookCells.h"
#include "DBDriver.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";

struct TPeriod {
  std::string Text;
  TDateTime Begin, End;
};
const std::vector<TPeriod> Periods{
    {"15.02.2024 10:30:00;20.03.2024 14:15:00", EncodeDateTime(2024, 2, 15, 10, 30, 0, 0),
     EncodeDateTime(2024, 3, 20, 14, 15, 0, 0)},
    {"01.04.2024 00:00:00;30.06.2024 23:59:59", EncodeDate(2024, 4, 1), EncodeDateTime(2024, 6, 30, 23, 59, 59, 0)}};

// GeneralDesk over every firm, the clients proper, consignees and buyers.
const char* const AllFirms = " --set rgWho=0 --set rgClientsState=0 --set chkCTCONSIGNEE=1 --set chkCTBuyer=1";

// The charges report (ClientDesk 15) without corrections and write-offs,
// the returned postponed top-ups taken off those formed.
const char* const ChargeOptions =
    " --set CheckBoxCorrAccount=0 --set CheckBoxDiscardingAccount=0 --set CheckBoxCorrCard=0"
    " --set CheckBoxDiscardingCard=0 --set CheckBoxReturnPostponedAdd=1";

// A goods account's top-ups, write-offs and corrections.
const char* const TopUps = "m.MARK = 1 AND m.KIND <> 1";
const char* const WriteOffs = "m.MARK = -1 AND m.KIND <> 1";
const char* const Corrections = "m.KIND = 1";

// A goods figure of the tables: a client's (or a card's) goods of a service
// on its cards' purses or on its goods account, before a moment or up to it.
const char* const CardsBefore =
    "SELECT COALESCE(SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END), 0) FROM CARD_FP_MOVE f "
    "JOIN CARD k ON k.ID = f.ID_CARD WHERE k.ID_CLIENT = :C AND f.ID_CURRENCY = :S AND f.DATEOF < :X";
const char* const CardsUpTo =
    "SELECT COALESCE(SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END), 0) FROM CARD_FP_MOVE f "
    "JOIN CARD k ON k.ID = f.ID_CARD WHERE k.ID_CLIENT = :C AND f.ID_CURRENCY = :S AND f.DATEOF <= :X";
const char* const AccountBefore =
    "SELECT COALESCE(SUM(m.MARK * m.AMOUNT), 0) FROM ACCOUNT_MOVE m WHERE m.ID_CLIENT = :C AND m.ID_SERVICE = :S "
    "AND m.DATEOF < :X";
const char* const AccountUpTo =
    "SELECT COALESCE(SUM(m.MARK * m.AMOUNT), 0) FROM ACCOUNT_MOVE m WHERE m.ID_CLIENT = :C AND m.ID_SERVICE = :S "
    "AND m.DATEOF <= :X";

class GoodsPurseReports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = TestHome("zk_goods_e2e");
    ASSERT_EQ(MakeDemoHome(Home, {}, Database), 0) << HomeLog(Home);
    for (size_t p = 0; p < Periods.size(); ++p) {
      const fs::path general = Home / ("general" + std::to_string(p));
      fs::create_directories(general);
      Status[general.string()] =
          RunInHome(Home, Bin + "zkconsole --db '" + Database + "' run GeneralDesk --report 0 --report 1 --report 25" +
                              " --report 27 --report 29 --check all --period '" + Periods[p].Text + "' --mode save --folder '" +
                              general.string() + "'" + AllFirms + " --set 'dtsPurseCardsRemainsDateOf=" +
                              Periods[p].Text.substr(Periods[p].Text.find(';') + 1) + "'");
      Logs[general.string()] = HomeLog(Home);
      ReadWorkbooks(Home, general, Books[p]);
      const fs::path client = Home / ("client" + std::to_string(p));
      fs::create_directories(client);
      Status[client.string()] =
          RunInHome(Home, Bin + "zkconsole --db '" + Database + "' run ClientDesk --report 9 --report 14 --report 15" +
                              " --report 24 --report 38 --report 62 --check all --period '" + Periods[p].Text + "' --mode save --folder '" +
                              client.string() + "'" + ChargeOptions);
      Logs[client.string()] = HomeLog(Home);
      ReadWorkbooks(Home, client, ClientBooks[p]);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(Home); }

  static double Sql(const std::string& sql, const TDBParams& params) {
    static TDBConnectionPtr db = DBConnect("sqlite:" + Database);
    return db->Scalar(sql, params).AsDouble();
  }
  static int ClientByName(const std::string& name) {
    static TDBConnectionPtr db = DBConnect("sqlite:" + Database);
    const Variant id = db->Scalar("SELECT MIN(ID) FROM CLIENT WHERE NAME = :N", {{"N", Variant(name)}});
    return id.IsNull() ? -1 : id.AsInteger();
  }
  static int ServiceByName(const std::string& name) {
    static TDBConnectionPtr db = DBConnect("sqlite:" + Database);
    const Variant id = db->Scalar("SELECT MIN(ID) FROM SERVICE WHERE NAME = :N OR NAME || ' (' || MEASUREMENT || ')' = :N",
                                  {{"N", Variant(name)}});
    return id.IsNull() ? -1 : id.AsInteger();
  }
  static const TSheetCells& Sheet(size_t period, const std::string& title) {
    static const TSheetCells none;
    auto it = Books[period].find(title);
    return it == Books[period].end() ? none : it->second;
  }
  static std::string RunLog(size_t period) { return Logs[(Home / ("general" + std::to_string(period))).string()]; }
  static const TSheetCells& ClientSheet(size_t period, const std::string& title) {
    static const TSheetCells none;
    auto it = ClientBooks[period].find(title);
    return it == ClientBooks[period].end() ? none : it->second;
  }
  static std::string ClientLog(size_t period) { return Logs[(Home / ("client" + std::to_string(period))).string()]; }
  // "Клиент: [12] name" or "К: [12] name": the client's ID, else -1.
  static int ClientOf(const std::string& text) {
    const size_t open = text.find('['), close = text.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return -1;
    if (text.rfind("Клиент: [", 0) != 0 && text.rfind("К: [", 0) != 0) return -1;
    return std::atoi(text.substr(open + 1, close - open - 1).c_str());
  }

  // What the moves of the period listed (fixed-price operations, e.g. "2, 24"
  // top-ups, "1, 11" servicings, "25" write-offs) moved on a client's cards'
  // goods purses of a service, or on one card's ("K" its number).
  static double CardMoves(const std::string& key, const Variant& who, int service, const TPeriod& period,
                          const std::string& operations) {
    return Sql("SELECT COALESCE(SUM(f.AMOUNT), 0) FROM CARD_FP_MOVE f JOIN CARD k ON k.ID = f.ID_CARD WHERE k." + key +
                   " = :W AND f.ID_CURRENCY = :S AND f.OPERATION IN (" + operations +
                   ") AND f.DATEOF >= :B AND f.DATEOF <= :E",
               {{"W", who}, {"S", Variant(service)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
  }
  static double ClientCardMoves(int client, int service, const TPeriod& period, const std::string& operations) {
    return CardMoves("ID_CLIENT", Variant(client), service, period, operations);
  }
  static double OneCardMoves(const std::string& card, int service, const TPeriod& period, const std::string& operations) {
    return CardMoves("GRAFNUM", Variant(card), service, period, operations);
  }
  // One card's goods purse of a service before the period or at its end.
  static double CardGoods(const std::string& card, int service, const TPeriod& period, bool atEnd) {
    return Sql("SELECT COALESCE(SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END), 0) "
               "FROM CARD_FP_MOVE f JOIN CARD k ON k.ID = f.ID_CARD WHERE k.GRAFNUM = :K AND f.ID_CURRENCY = :S "
               "AND f.DATEOF " + std::string(atEnd ? "<=" : "<") + " :X",
               {{"K", Variant(card)}, {"S", Variant(service)}, {"X", Variant(atEnd ? period.End : period.Begin)}});
  }
  // What a client's goods account of a service moved within the period by
  // its moves meeting the condition: top-ups ("m.MARK = 1 AND m.KIND <> 1"),
  // write-offs, corrections (signed, "m.KIND = 1").
  static double AccountMoves(int client, int service, const TPeriod& period, const std::string& condition,
                             bool signedMoves = false) {
    return Sql(std::string("SELECT COALESCE(SUM(") + (signedMoves ? "m.MARK * m.AMOUNT" : "m.AMOUNT") +
                   "), 0) FROM ACCOUNT_MOVE m WHERE m.ID_CLIENT = :C AND m.ID_SERVICE = :S AND " + condition +
                   " AND m.DATEOF >= :B AND m.DATEOF <= :E",
               In(client, service, period));
  }

  // A client's goods of a service, on its cards and its goods account
  // together, before the period or at its end.
  static double ClientGoods(int client, int service, const TPeriod& period, bool atEnd) {
    const TDBParams at = At(client, service, atEnd ? period.End : period.Begin);
    return atEnd ? Sql(CardsUpTo, at) + Sql(AccountUpTo, at) : Sql(CardsBefore, at) + Sql(AccountBefore, at);
  }

  static TDBParams At(int client, int service, TDateTime moment) {
    return {{"C", Variant(client)}, {"S", Variant(service)}, {"X", Variant(moment)}};
  }
  static TDBParams In(int client, int service, const TPeriod& period) {
    return {{"C", Variant(client)}, {"S", Variant(service)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
  }

  static inline fs::path Home;
  static inline std::string Database;
  static inline std::map<std::string, int> Status;
  static inline std::map<std::string, std::string> Logs;
  static inline TBook Books[2], ClientBooks[2];
};

// GeneralDesk 29: at the moment asked, a client's balance of each goods
// service is its goods account's and its cards' goods purses' balances
// together, the cards' line those of the purses alone.
TEST_F(GoodsPurseReports, BalancesAtAMomentAreTheCardsAndTheAccountOfEachClient) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TSheetCells& s = Sheet(p, "ComCardPurseRemains");
    ASSERT_GT(s.LastRow, 0) << RunLog(p);
    std::map<int, int> services;  // column -> service
    for (int col = 6; col <= 30; ++col)
      if (int id = ServiceByName(s.At(8, col)); id > 1) services[col] = id;
    ASSERT_FALSE(services.empty());
    int clients = 0, nonZero = 0;
    for (int row = 9; row < s.LastRow; ++row) {
      if (s.At(row, 5) != "Остаток клиента" || s.At(row + 1, 5) != "в т.ч. на картах") continue;
      const int client = ClientByName(s.At(row, 2));
      ASSERT_GT(client, 0) << s.At(row, 2);
      ++clients;
      for (const auto& [col, service] : services) {
        SCOPED_TRACE("client " + std::to_string(client) + ", service " + std::to_string(service));
        const double cards = Sql(CardsUpTo, At(client, service, Periods[p].End));
        const double account = Sql(AccountUpTo, At(client, service, Periods[p].End));
        EXPECT_NEAR(s.Num(row, col), cards + account, 0.0005);
        EXPECT_NEAR(s.Num(row + 1, col), cards, 0.0005);
        if (cards != 0 && account == 0) ++nonZero;
      }
    }
    EXPECT_GT(clients, 3);
    EXPECT_GT(nonZero, 0) << "a client with goods on its cards only has its cards' goods as its own";
  }
}

// GeneralDesk 0: each client's line of a goods service opens with its
// goods (cards and account) before the period, adds what came onto the
// account and the cards, takes what the purses' servicings took and the
// write-offs, and closes with its goods at the period's end; every client
// holding or moving goods of the service has its line.
TEST_F(GoodsPurseReports, ClientTotalsOfGoodsComeFromTheMoves) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TPeriod& period = Periods[p];
    const TSheetCells& s = Sheet(p, "ComClientItog");
    ASSERT_GT(s.LastRow, 0) << RunLog(p);
    int service = 0, lines = 0;
    std::set<std::pair<int, int>> shown;
    for (int row = 8; row <= s.LastRow; ++row) {
      const std::string first = s.At(row, 1);
      if (first.rfind("Услуга: ", 0) == 0) {
        service = ServiceByName(first.substr(std::string("Услуга: ").size()));
        continue;
      }
      if (service <= 1 || s.At(row, 2).empty()) continue;
      const int client = std::atoi(first.c_str());
      ASSERT_GT(client, 0) << first;
      SCOPED_TRACE("client " + std::to_string(client) + ", service " + std::to_string(service));
      shown.insert({client, service});
      ++lines;
      EXPECT_NEAR(s.Num(row, 8), ClientGoods(client, service, period, false), 0.0005);
      EXPECT_NEAR(s.Num(row, 9),
                  AccountMoves(client, service, period, TopUps) + ClientCardMoves(client, service, period, "2, 24"),
                  0.0005);
      EXPECT_NEAR(s.Num(row, 10), ClientCardMoves(client, service, period, "1, 11"), 0.0005);
      EXPECT_NEAR(s.Num(row, 11),
                  AccountMoves(client, service, period, WriteOffs) + ClientCardMoves(client, service, period, "25"),
                  0.0005);
      // The goods account's corrections.
      EXPECT_NEAR(s.Num(row, 14), AccountMoves(client, service, period, Corrections, true), 0.0005);
      EXPECT_NEAR(s.Num(row, 15), ClientGoods(client, service, period, true), 0.0005);
    }
    EXPECT_GT(lines, 0);
    // Every firm whose goods of a service are not all zero has its line.
    static TDBConnectionPtr db = DBConnect("sqlite:" + Database);
    auto all = db->OpenQuery("SELECT c.ID, s.ID FROM CLIENT c CROSS JOIN SERVICE s WHERE c.WHO = 1 AND s.ID > 1 "
                             "AND s.ID IN (SELECT ID FROM V_SERVICE) ORDER BY c.ID, s.ID");
    while (all->Next()) {
      const int client = all->Value(0).AsInteger(), service = all->Value(1).AsInteger();
      const bool any =
          Sql(CardsUpTo, At(client, service, period.End)) != 0 || Sql(AccountUpTo, At(client, service, period.End)) != 0 ||
          Sql(CardsBefore, At(client, service, period.Begin)) != 0 ||
          Sql(AccountBefore, At(client, service, period.Begin)) != 0;
      EXPECT_EQ(shown.count({client, service}) > 0, any) << "client " << client << ", service " << service;
    }
  }
}

// GeneralDesk 1: the goods columns of each client's cards: the purses'
// goods before the period, what their servicings and write-offs took, what
// their top-ups put on, and their goods at its end.
TEST_F(GoodsPurseReports, CardBalancesOfGoodsComeFromThePursesMoves) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TPeriod& period = Periods[p];
    const TSheetCells& s = Sheet(p, "ComCardBalance");
    ASSERT_GT(s.LastRow, 0) << RunLog(p);
    std::map<int, int> services;
    for (int col = 3; col <= 30; ++col)
      if (int id = ServiceByName(s.At(7, col)); id > 1) services[col] = id;
    ASSERT_FALSE(services.empty());
    int clients = 0;
    for (int row = 8; row + 5 <= s.LastRow; ++row) {
      if (s.At(row + 2, 2) != "Остаток на начало" || s.At(row + 5, 2) != "Исходящий остаток") continue;
      const int client = ClientByName(s.At(row, 2));
      if (client < 0) continue;
      ++clients;
      for (const auto& [col, service] : services) {
        SCOPED_TRACE("client " + std::to_string(client) + ", service " + std::to_string(service));
        EXPECT_NEAR(s.Num(row + 2, col), Sql(CardsBefore, At(client, service, period.Begin)), 0.0005);
        EXPECT_NEAR(s.Num(row + 3, col), ClientCardMoves(client, service, period, "1, 11, 25"), 0.0005);
        EXPECT_NEAR(s.Num(row + 4, col), ClientCardMoves(client, service, period, "2, 24"), 0.0005);
        EXPECT_NEAR(s.Num(row + 5, col), Sql(CardsUpTo, At(client, service, period.End)), 0.0005);
      }
    }
    EXPECT_GT(clients, 3);
  }
}

// GeneralDesk 25: the goods purses' top-ups and write-offs of the period
// card by card, with the purse's goods at both ends; every goods purse that
// was topped up or written off within the period is there.
TEST_F(GoodsPurseReports, GoodsPurseTopUpsAndWriteOffsAreListedPerCard) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TPeriod& period = Periods[p];
    const TSheetCells& s = Sheet(p, "ReplenishmentCard");
    ASSERT_GT(s.LastRow, 0) << RunLog(p);
    std::string card;
    int service = 0;
    std::set<std::pair<std::string, int>> shown;
    for (int row = 8; row <= s.LastRow; ++row) {
      if (s.At(row, 2) == "Карта") card = std::to_string(static_cast<long long>(s.Num(row, 3)));
      if (s.At(row, 3).rfind("Кошелек: ", 0) == 0) service = ServiceByName(s.At(row, 3).substr(std::string("Кошелек: ").size()));
      if (service <= 1) continue;
      SCOPED_TRACE("card " + card + ", service " + std::to_string(service));
      if (s.At(row, 1) == "Пополнения и списания кошелька за период") {
        shown.insert({card, service});
        EXPECT_NEAR(s.Num(row, 10), OneCardMoves(card, service, period, "2, 24"), 0.0005);
        // Written off, as the report shows it: below zero.
        EXPECT_NEAR(s.Num(row, 11), -OneCardMoves(card, service, period, "25"), 0.0005);
      } else if (s.At(row, 1) == "Остаток кошелька на начало и конец периода") {
        EXPECT_NEAR(s.Num(row, 10), CardGoods(card, service, period, false), 0.0005);
        EXPECT_NEAR(s.Num(row, 11), CardGoods(card, service, period, true), 0.0005);
      }
    }
    static TDBConnectionPtr db = DBConnect("sqlite:" + Database);
    std::set<std::pair<std::string, int>> moved;
    auto rows = db->OpenQuery("SELECT DISTINCT k.GRAFNUM, f.ID_CURRENCY FROM CARD_FP_MOVE f JOIN CARD k ON k.ID = f.ID_CARD "
                              "JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE c.WHO = 1 AND f.OPERATION IN (2, 24, 25) "
                              "AND f.DATEOF >= :B AND f.DATEOF <= :E",
                              {{"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
    while (rows->Next()) moved.insert({rows->Value(0).AsString(), rows->Value(1).AsInteger()});
    EXPECT_FALSE(moved.empty());
    EXPECT_EQ(shown, moved);
  }
}

// ClientDesk 9: each client's group of a goods service lists its goods
// account's changes and its cards' goods purses' moves; the group's footer
// opens with the client's goods before the period (cards and account),
// closes with them at its end, and between gives the top-ups, sales and
// write-offs of the account and the purses.
TEST_F(GoodsPurseReports, ClientTurnoverHasAGroupPerGoodsServiceFromTheMoves) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TPeriod& period = Periods[p];
    const TSheetCells& s = ClientSheet(p, "TransactionOfServices");
    ASSERT_GT(s.LastRow, 0) << ClientLog(p);
    int client = -1, service = 0, groups = 0;
    std::set<std::pair<int, int>> shown;
    for (int row = 7; row <= s.LastRow; ++row) {
      if (int id = ClientOf(s.At(row, 1)); id > 0 && s.At(row, 1).rfind("Клиент: ", 0) == 0) client = id;
      if (s.At(row, 1).rfind("Счет: ", 0) == 0) service = ServiceByName(s.At(row, 1).substr(std::string("Счет: ").size()));
      if (service <= 1 || s.At(row, 4) != "Пополнено:") continue;
      SCOPED_TRACE("client " + std::to_string(client) + ", service " + std::to_string(service));
      shown.insert({client, service});
      ++groups;
      EXPECT_NEAR(s.Num(row, 5),
                  AccountMoves(client, service, period, TopUps) + ClientCardMoves(client, service, period, "2, 24"),
                  0.0005);
      EXPECT_NEAR(s.Num(row + 1, 5),
                  AccountMoves(client, service, period, WriteOffs) + ClientCardMoves(client, service, period, "25"),
                  0.0005);
      EXPECT_NEAR(s.Num(row, 8), ClientCardMoves(client, service, period, "1, 11"), 0.0005);
      EXPECT_NEAR(s.Num(row + 1, 8), AccountMoves(client, service, period, Corrections, true), 0.0005);
      EXPECT_NEAR(s.Num(row, 11), ClientGoods(client, service, period, false), 0.0005);
      EXPECT_NEAR(s.Num(row + 1, 11), ClientGoods(client, service, period, true), 0.0005);
    }
    // Every client whose goods account or goods purses moved has its group.
    static TDBConnectionPtr db = DBConnect("sqlite:" + Database);
    std::set<std::pair<int, int>> moved;
    auto rows = db->OpenQuery(
        "SELECT ID_CLIENT, ID_SERVICE FROM ACCOUNT_MOVE WHERE DATEOF >= :B AND DATEOF <= :E "
        "UNION SELECT ID_CLIENT, ID_CURRENCY FROM CARD_FP_MOVE WHERE DATEOF >= :B AND DATEOF <= :E",
        {{"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
    std::set<int> listed;
    for (int row = 1; row <= s.LastRow; ++row)
      if (s.At(row, 1).rfind("Клиент: ", 0) == 0) listed.insert(ClientOf(s.At(row, 1)));
    while (rows->Next())
      if (listed.count(rows->Value(0).AsInteger())) moved.insert({rows->Value(0).AsInteger(), rows->Value(1).AsInteger()});
    EXPECT_GT(groups, 0);
    EXPECT_EQ(shown, moved);
  }
}

// ClientDesk 15: per client and purse currency, what came onto the goods
// account and onto the cards' goods purses, and for the money purse the
// postponed top-ups formed and realised and the top-ups at terminals.
TEST_F(GoodsPurseReports, ChargesShowGoodsBoughtAndPostponedAndTerminalTopUps) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TPeriod& period = Periods[p];
    const TSheetCells& s = ClientSheet(p, "CHARGE_CARDS");
    ASSERT_GT(s.LastRow, 0) << ClientLog(p);
    int client = -1, rows = 0;
    double postponed = 0, terminal = 0, onCards = 0;
    for (int row = 9; row <= s.LastRow; ++row) {
      if (s.At(row, 1).rfind("Клиент: ", 0) == 0) client = ClientOf(s.At(row, 1));
      const int service = ServiceByName(s.At(row, 2));
      if (client <= 0 || service <= 0 || s.At(row, 6).empty()) continue;
      SCOPED_TRACE("client " + std::to_string(client) + ", service " + std::to_string(service));
      ++rows;
      const TDBParams in = In(client, service, period);
      const double formed = Sql("SELECT COALESCE(SUM(o.INITIAL_SUMM), 0) FROM CARD_OP o WHERE o.ID_CLIENT = :C "
                                "AND o.ID_SERVICE = :S AND o.KIND = 0 AND o.STATE <> 3 AND o.CREATE_TIME >= :B "
                                "AND o.CREATE_TIME <= :E", in);
      const double realised = Sql("SELECT COALESCE(SUM(o.SERVICE_COUNT), 0) FROM CARD_OP o WHERE o.ID_CLIENT = :C "
                                  "AND o.ID_SERVICE = :S AND o.KIND = 0 AND o.STATE = 2 AND o.OPERATION_DATE >= :B "
                                  "AND o.OPERATION_DATE <= :E", in);
      const double atTerminals =
          service != 1 ? 0
                       : Sql("SELECT COALESCE(SUM(r.SUMPRICE), 0) FROM POS_CREDITING r WHERE r.ID_CLIENT = :C "
                             "AND r.TYPE_TRN = 15 AND r.DATEOF >= :B AND r.DATEOF <= :E AND :S = 1", in);
      EXPECT_NEAR(s.Num(row, 7), formed, 0.005);
      EXPECT_NEAR(s.Num(row, 9), realised, 0.005);
      EXPECT_NEAR(s.Num(row, 10), atTerminals, 0.005);
      postponed += formed;
      terminal += atTerminals;
      if (service == 1) continue;
      const double cards = ClientCardMoves(client, service, period, "2, 24");
      EXPECT_NEAR(s.Num(row, 6), AccountMoves(client, service, period, TopUps), 0.0005);
      EXPECT_NEAR(s.Num(row, 8), cards, 0.0005);
      onCards += cards;
    }
    EXPECT_GT(rows, 0);
    EXPECT_GT(onCards, 0);
    if (p == 0) {
      EXPECT_GT(postponed, 0);
      EXPECT_GT(terminal, 0);
    }
  }
}

// ClientDesk 38: every purse of every card, its balance before the period
// and at its end and what its servicings took (in the issuer's sign, as the
// money purse's): a goods purse's from its own moves.
TEST_F(GoodsPurseReports, CardBalancesOfEveryGoodsPurseComeFromItsMoves) {
  static TDBConnectionPtr db = DBConnect("sqlite:" + Database);
  const double sign = db->Scalar("SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
                                 "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)").AsDouble();
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TPeriod& period = Periods[p];
    const TSheetCells& s = ClientSheet(p, "CardBalanceClnt");
    ASSERT_GT(s.LastRow, 0) << ClientLog(p);
    std::string card;
    int purses = 0;
    for (int row = 8; row <= s.LastRow; ++row) {
      if (s.At(row, 2).rfind("78260", 0) == 0) card = s.At(row, 2);
      const int service = ServiceByName(s.At(row, 2));
      if (service <= 1 || card.empty()) continue;
      SCOPED_TRACE("card " + card + ", service " + std::to_string(service));
      ++purses;
      EXPECT_NEAR(s.Num(row, 6), CardGoods(card, service, period, false), 0.0005);
      EXPECT_NEAR(s.Num(row, 7), sign * OneCardMoves(card, service, period, "1, 11"), 0.0005);
      EXPECT_NEAR(s.Num(row, 8), CardGoods(card, service, period, true), 0.0005);
    }
    EXPECT_GT(purses, 0);
  }
}

// ClientDesk 62: each client's goods bought at fixed prices within the
// period, onto its goods account and onto its cards' goods purses (sums at
// the fixed price); every client that bought either way is there.
TEST_F(GoodsPurseReports, FixedPriceTopUpsOfAccountsAndCards) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TPeriod& period = Periods[p];
    const TSheetCells& s = ClientSheet(p, "FixedPriceRecharge");
    ASSERT_GT(s.LastRow, 0) << ClientLog(p);
    int client = -1;
    std::map<int, std::pair<double, double>> totals;
    for (int row = 8; row <= s.LastRow; ++row) {
      if (s.At(row, 1).rfind("Клиент: ", 0) == 0) client = ClientOf(s.At(row, 1));
      if (s.At(row, 1) == "Итого по клиенту") totals[client] = {s.Num(row, 7), s.Num(row, 8)};
    }
    static TDBConnectionPtr db = DBConnect("sqlite:" + Database);
    std::set<int> buyers, listed;
    auto rows = db->OpenQuery(
        "SELECT m.ID_CLIENT FROM ACCOUNT_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT WHERE c.WHO = 1 AND m.MARK = 1 "
        "AND m.ID_SERVICE <> 1 AND m.DATEOF >= :B AND m.DATEOF <= :E UNION SELECT f.ID_CLIENT FROM CARD_FP_MOVE f "
        "JOIN CLIENT c ON c.ID = f.ID_CLIENT WHERE c.WHO = 1 AND f.OPERATION IN (2, 24) AND f.DATEOF >= :B "
        "AND f.DATEOF <= :E",
        {{"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
    while (rows->Next()) buyers.insert(rows->Value(0).AsInteger());
    for (const auto& [id, sums] : totals) {
      listed.insert(id);
      SCOPED_TRACE("client " + std::to_string(id));
      const TDBParams in{{"C", Variant(id)}, {"B", Variant(period.Begin)}, {"E", Variant(period.End)}};
      EXPECT_NEAR(sums.first,
                  Sql("SELECT COALESCE(SUM(ROUND(m.AMOUNT * m.PRICE, 2)), 0) FROM ACCOUNT_MOVE m WHERE m.ID_CLIENT = :C "
                      "AND m.MARK = 1 AND m.ID_SERVICE <> 1 AND m.DATEOF >= :B AND m.DATEOF <= :E", in),
                  0.01);
      EXPECT_NEAR(sums.second,
                  Sql("SELECT COALESCE(SUM(ROUND(f.AMOUNT * f.PRICE, 2)), 0) FROM CARD_FP_MOVE f WHERE f.ID_CLIENT = :C "
                      "AND f.OPERATION IN (2, 24) AND f.DATEOF >= :B AND f.DATEOF <= :E", in),
                  0.01);
    }
    EXPECT_FALSE(listed.empty());
    EXPECT_EQ(listed, buyers);
  }
}

// ClientDesk 24: under each client's services, what its cards' fixed-price
// purses hold of the service now (every fixed-price scheme).
TEST_F(GoodsPurseReports, FixedPriceIndicatorsShowWhatTheCardsPursesHold) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TSheetCells& s = ClientSheet(p, "FixedPriceActivities");
    ASSERT_GT(s.LastRow, 0) << ClientLog(p);
    int client = -1, service = 0, shown = 0;
    for (int row = 8; row <= s.LastRow; ++row) {
      if (s.At(row, 1).rfind("Клиент: ", 0) == 0) client = ClientOf(s.At(row, 1));
      if (s.At(row, 1).rfind("Услуга: ", 0) == 0) service = ServiceByName(s.At(row, 1).substr(std::string("Услуга: ").size()));
      if (s.At(row, 6) != "На картах клиента:") continue;
      SCOPED_TRACE("client " + std::to_string(client) + ", service " + std::to_string(service));
      ++shown;
      EXPECT_NEAR(s.Num(row, 8),
                  Sql("SELECT COALESCE(SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT ELSE -f.AMOUNT END), 0) "
                      "FROM CARD_FP_MOVE f JOIN CARD k ON k.ID = f.ID_CARD WHERE k.ID_CLIENT = :C AND f.ID_CURRENCY = :S",
                      {{"C", Variant(client)}, {"S", Variant(service)}}),
                  0.0005);
    }
    EXPECT_GT(shown, 0);
  }
}

// ClientDesk 14: in each client's totals, a fixed-price purse's service has
// "На счете" the client's goods account of that service at the period's end
// (its moves up to it) and "Всего" that and the cards' purses together.
TEST_F(GoodsPurseReports, FixedPricePurseTotalsCountTheGoodsAccount) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TSheetCells& s = ClientSheet(p, "EPFP");
    ASSERT_GT(s.LastRow, 0) << ClientLog(p);
    int client = -1, slots = 0, onAccounts = 0;
    bool totals = false;
    for (int row = 8; row <= s.LastRow; ++row) {
      if (s.At(row, 1).rfind("Клиент: ", 0) == 0) client = ClientOf(s.At(row, 1)), totals = false;
      if (s.At(row, 1).rfind("Итого по клиенту", 0) == 0) totals = true;
      const int service = totals ? ServiceByName(s.At(row, 6)) : 0;
      if (service <= 1 || s.At(row + 1, 12).empty()) continue;
      SCOPED_TRACE("client " + std::to_string(client) + ", service " + std::to_string(service));
      ++slots;
      const double account = Sql(AccountUpTo, At(client, service, Periods[p].End));
      if (account != 0) ++onAccounts;
      EXPECT_NEAR(s.Num(row + 1, 12), account, 0.0005);
      EXPECT_NEAR(s.Num(row + 1, 13), s.Num(row + 1, 11) + account, 0.0005);
    }
    EXPECT_GT(slots, 0);
    EXPECT_GT(onAccounts, 0) << "some client with a fixed-price purse holds goods of its service on its account";
  }
}

// GeneralDesk 27: every goods purse of every card has its block: what its
// servicings took within the period and what it holds at the period's end.
TEST_F(GoodsPurseReports, ActsOfTransferShowEveryGoodsPurseAtThePeriodsEnd) {
  for (size_t p = 0; p < Periods.size(); ++p) {
    SCOPED_TRACE(Periods[p].Text);
    const TPeriod& period = Periods[p];
    const TSheetCells& s = Sheet(p, "CardBalance");
    ASSERT_GT(s.LastRow, 0) << RunLog(p);
    std::string card;
    int service = 0, purses = 0, held = 0;
    for (int row = 8; row <= s.LastRow; ++row) {
      if (s.At(row, 2).rfind("Карта № ", 0) == 0) card = s.At(row, 2).substr(std::string("Карта № ").size(), 16);
      if (s.At(row, 3).rfind("Кошелек: ", 0) == 0) service = ServiceByName(s.At(row, 3).substr(std::string("Кошелек: ").size()));
      if (service <= 1 || s.At(row, 9) != "Израсходовано") continue;
      SCOPED_TRACE("card " + card + ", service " + std::to_string(service));
      ++purses;
      EXPECT_NEAR(s.Num(row, 10), OneCardMoves(card, service, period, "1, 11"), 0.0005);
      const double end = CardGoods(card, service, period, true);
      EXPECT_NEAR(s.Num(row, 14), end, 0.0005);
      if (end != 0) ++held;
    }
    EXPECT_GT(purses, 0);
    EXPECT_GT(held, 0);
  }
}

}  // namespace
