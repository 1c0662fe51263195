// MetricsDesk end to end on SQLite and, with a server, on PostgreSQL: the
// console runs the statistical reports over a fresh demo centre with a few
// servicings of its own at exact times, and openpyxl reads the workbooks
// back. The figures come from SQL over the base tables, per card, client or
// outlet: the period ends at its exact time, two servicings a whole number
// of hours apart are compared exactly on both databases, card numbers are
// whole texts, count footers carry their counts, the title lines stay and
// today's figures say "на" their date, and outlets that share a name stay
// two blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ConsoleWorkbookCells.h"
#include "DateTime.h"
#include "PgTestDatabase.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
// Exact begin and end; the end falls between two servicings of one card.
const std::string Period = "--period '15.02.2024 10:30:00;20.02.2024 18:00:00'";
const std::string Quarter = "--period '01.01.2024 0:00:00;31.03.2024 23:59:59'";

TDateTime At(int Day, int Month, int Hour, int Minute) { return EncodeDateTime(2024, Month, Day, Hour, Minute, 0, 0); }

// One demo centre per database, with the servicings of the tests added.
struct TCentre {
  fs::path Home;
  std::string Console;  // the console's --db value
  std::string Uri;      // DBConnect's
  std::unique_ptr<TPgTestSchema> Schema;
  std::string Failure;
  int64_t Card1 = 0, Card2 = 0, Card3 = 0;
  std::vector<int64_t> Debtors;  // made debtors by the fixture
  int64_t InEveryGroup = 0;      // a client the fixture put in every group
};

class MetricsDeskFigures : public ::testing::TestWithParam<const char*> {
 protected:
  static std::map<std::string, std::unique_ptr<TCentre>>& Centres() {
    static std::map<std::string, std::unique_ptr<TCentre>> centres;
    return centres;
  }
  static void TearDownTestSuite() {
    for (auto& [name, centre] : Centres()) fs::remove_all(centre->Home);
    Centres().clear();
  }

  void SetUp() override {
    const std::string backend = GetParam();
    auto& centre = Centres()[backend];
    if (!centre) {
      centre = std::make_unique<TCentre>();
      Make(backend, *centre);
    }
    C = centre.get();
    if (C->Failure == "skip") GTEST_SKIP() << "no PostgreSQL server (scripts/pg-cluster run ctest ...)";
    ASSERT_TRUE(C->Failure.empty()) << C->Failure;
  }

  static void Make(const std::string& Backend, TCentre& C) {
    C.Home = TestHome("zk_e2e_mdfig_" + Backend);
    std::string database;
    if (MakeDemoHome(C.Home, {}, database) != 0) {
      C.Failure = HomeLog(C.Home);
      return;
    }
    C.Console = database;
    C.Uri = "sqlite:" + database;
    if (Backend == "pg") {
      std::string whyNot;
      const std::string uri = PgTestUri(&whyNot);
      if (uri.empty()) {
        C.Failure = "skip";
        return;
      }
      C.Schema = std::make_unique<TPgTestSchema>(uri, "M");
      if (RunInHome(C.Home, Bin + "zk_demo_db --out '" + uri + "' --schema " + C.Schema->Name() +
                                " --size 12 --seed 7") != 0) {
        C.Failure = HomeLog(C.Home);
        return;
      }
      C.Console = C.Uri = PgUriWith(uri, "schema=" + C.Schema->Name());
    }
    try {
      AddServicings(C);
    } catch (const std::exception& e) {
      C.Failure = e.what();
    }
  }

  // A card with no servicing on the day, other than those given.
  static int64_t FreeCard(IDBConnection& Db, TDateTime Day, std::initializer_list<int64_t> Taken) {
    std::string others;
    for (int64_t id : Taken) others += " AND k.ID <> " + std::to_string(id);
    return Db.Scalar("SELECT MIN(k.ID) FROM CARD k WHERE k.STATE = 0" + others +
                         " AND NOT EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CARD = k.ID AND t.DATEOF >= :D0"
                         " AND t.DATEOF < :D1)",
                     {{"D0", Variant(Day)}, {"D1", Variant(TDateTime(Day.Value + 1))}})
        .AsInt64();
  }

  // A servicing of Card at the outlet at the time, the sums of the demo's
  // first servicing; its ID.
  static int64_t Servicing(IDBConnection& Db, int64_t Card, int Issuer, int Outlet, TDateTime When) {
    const int64_t id = Db.Scalar("SELECT MAX(ID) + 1 FROM TRN").AsInt64();
    Db.ExecSQL(
        "INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE,"
        " ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, AFTER_PRICE, BEFORE_SUMPRICE,"
        " AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, POS_PRICE_IN_CURRENCY,"
        " POS_SUM_IN_CURRENCY)"
        " SELECT :ID, :D, 1, k.ID, k.ID_CLIENT, :E, :P, 1,"
        " COALESCE((SELECT MIN(w.ID) FROM WORKLINE w WHERE w.ID_EMITENT = :E AND w.ID_POS = :P),"
        " (SELECT MIN(w.ID) FROM WORKLINE w)), t.ID_SERVICE, t.ID_PAY,"
        " t.ID_TARIFF, 0, t.IS_ONLINE, t.AMOUNT, t.BEFORE_PRICE, t.AFTER_PRICE, t.BEFORE_SUMPRICE, t.AFTER_DISCOUNT,"
        " t.AFTER_SUMPRICE, t.POS_PRICE, t.POS_SUMPRICE, t.ID_CURRENCY, t.POS_PRICE_IN_CURRENCY,"
        " t.POS_SUM_IN_CURRENCY"
        " FROM CARD k CROSS JOIN TRN t WHERE k.ID = :K AND t.ID = (SELECT MIN(ID) FROM TRN WHERE OPERATION = 1"
        " AND ID_SERVICE > 1)",
        {{"ID", Variant(id)}, {"D", Variant(When)}, {"E", Variant(Issuer)}, {"P", Variant(Outlet)},
         {"K", Variant(Card)}});
    return id;
  }

  static void AddServicings(TCentre& C) {
    auto db = DBConnect(C.Uri);
    // Once inside the period and once after its end, on the end day.
    C.Card1 = FreeCard(*db, At(20, 2, 0, 0), {});
    const int64_t inside = Servicing(*db, C.Card1, 1, 1, At(20, 2, 11, 50));
    const int64_t after = Servicing(*db, C.Card1, 1, 1, At(20, 2, 20, 16));
    for (int64_t id : {inside, after})
      db->ExecSQL("INSERT INTO TRN_CORRECTION (ID_TRN, NEW_PRICE) VALUES (:T, 40)", {{"T", Variant(id)}});
    // Exactly four hours between two outlets.
    C.Card2 = FreeCard(*db, At(18, 2, 0, 0), {C.Card1});
    Servicing(*db, C.Card2, 1, 1, At(18, 2, 8, 0));
    Servicing(*db, C.Card2, 1, 2, At(18, 2, 12, 0));
    // Twice at each of two outlets of one name.
    db->ExecSQL("UPDATE POS SET NAME = (SELECT p.NAME FROM POS p WHERE p.ID_EMITENT = 1 AND p.ID_POS = 1)"
                " WHERE ID_EMITENT = 2 AND ID_POS = 1");
    C.Card3 = FreeCard(*db, At(19, 2, 0, 0), {C.Card1, C.Card2});
    Servicing(*db, C.Card3, 1, 1, At(19, 2, 9, 0));
    Servicing(*db, C.Card3, 2, 1, At(19, 2, 10, 0));
    Servicing(*db, C.Card3, 1, 1, At(19, 2, 11, 0));
    Servicing(*db, C.Card3, 2, 1, At(19, 2, 12, 0));
    // A second branch of the partner of the same name as its first, with an
    // outlet where a client of the centre served at the first is served too.
    db->ExecSQL("INSERT INTO FILIAL (ID_EMITENT, ID_FILIAL, NAME) SELECT 2, MAX(ID_FILIAL) + 1, MIN(NAME) FROM FILIAL"
                " WHERE ID_EMITENT = 2 AND ID_FILIAL = (SELECT ID_FILIALA FROM POS WHERE ID_EMITENT = 2 AND ID_POS = 1)");
    db->ExecSQL("INSERT INTO POS (RID, ID_EMITENT, ID_FILIALA, ID_POS, NAME, ID_CURRENCY) SELECT (SELECT MAX(RID) + 1"
                " FROM POS), 2, (SELECT MAX(ID_FILIAL) FROM FILIAL WHERE ID_EMITENT = 2), 9, 'АЗС партнера 9', ID_CURRENCY"
                " FROM POS WHERE ID_EMITENT = 2 AND ID_POS = 1");
    db->ExecSQL("INSERT INTO TERMINAL (ID_EMITENT, ID_FILIAL, ID_POS, NUM_TERMINAL, NAME) SELECT 2, ID_FILIALA, 9, 1,"
                " 'Терминал 1 АЗС партнера 9' FROM POS WHERE ID_EMITENT = 2 AND ID_POS = 9");
    const int64_t transit = db->Scalar("SELECT MIN(t.ID_CARD) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT"
                                       " WHERE c.ID_EMITENT = 1 AND t.ID_EMITENT = 2 AND t.ID_POS = 1"
                                       " AND t.OPERATION = 1 AND t.DATEOF >= :B AND t.DATEOF < :E",
                                       {{"B", Variant(At(1, 1, 0, 0))}, {"E", Variant(At(31, 3, 0, 0))}})
                                 .AsInt64();
    Servicing(*db, transit, 2, 9, At(10, 2, 12, 0));
    // Two more debtors on the money account: one with several blockings of
    // its cards, one with none.
    const int64_t blocked = db->Scalar("SELECT MIN(q.ID_CLIENT) FROM (SELECT h.ID_CLIENT FROM CARD_STATE_HISTORY h"
                                       " WHERE h.OPERATION = 'Блокировка' GROUP BY h.ID_CLIENT HAVING COUNT(*) >= 2) q")
                                .AsInt64();
    const int64_t unblocked = db->Scalar("SELECT MIN(c.ID) FROM CLIENT c WHERE NOT EXISTS (SELECT 1 FROM"
                                         " CARD_STATE_HISTORY h WHERE h.ID_CLIENT = c.ID AND h.OPERATION = 'Блокировка')")
                                  .AsInt64();
    db->ExecSQL("UPDATE ACCOUNT SET BALANCE = -1500.25 WHERE ID_SERVICE = 1 AND ID_CLIENT IN (:A, :B)",
                {{"A", Variant(blocked)}, {"B", Variant(unblocked)}});
    C.Debtors = {blocked, unblocked};
    // A client with a blocked card in every client group.
    C.InEveryGroup = db->Scalar("SELECT MIN(k.ID_CLIENT) FROM CARD k WHERE k.STATE = 1 AND EXISTS (SELECT 1 FROM"
                                " CLIENT_GROUP_ITEM gi WHERE gi.ID_CLIENT = k.ID_CLIENT)")
                         .AsInt64();
    db->ExecSQL("INSERT INTO CLIENT_GROUP_ITEM (ID_GROUP, ID_CLIENT) SELECT g.ID, :C FROM CLIENT_GROUP g WHERE NOT EXISTS"
                " (SELECT 1 FROM CLIENT_GROUP_ITEM gi WHERE gi.ID_GROUP = g.ID AND gi.ID_CLIENT = :C)",
                {{"C", Variant(C.InEveryGroup)}});
  }

  // The console's run of MetricsDesk into Folder; the workbooks read back.
  TBook RunReports(const std::string& Folder, const std::string& Options) {
    fs::remove_all(C->Home / Folder);
    fs::create_directories(C->Home / Folder);
    EXPECT_EQ(RunInHome(C->Home, Bin + "zkconsole --db '" + C->Console + "' run MetricsDesk " + Options +
                                     " --mode save --folder '" + (C->Home / Folder).string() + "'"),
              0)
        << HomeLog(C->Home);
    TBook book;
    EXPECT_EQ(ReadWorkbooks(C->Home, C->Home / Folder, book), 0) << HomeLog(C->Home);
    return book;
  }

  double Sql(const std::string& Text, TDateTime Begin = At(15, 2, 10, 30), TDateTime End = At(20, 2, 18, 0)) {
    auto db = DBConnect(C->Uri);
    const Variant v = db->Scalar(Text, Binds(Text, Begin, End));
    return v.IsEmptyOrNull() ? 0 : v.AsDouble();
  }
  static TDBParams Binds(const std::string& Text, TDateTime Begin, TDateTime End) {
    TDBParams binds;
    if (Text.find(":B") != std::string::npos) binds.push_back({"B", Variant(Begin)});
    if (Text.find(":E") != std::string::npos) binds.push_back({"E", Variant(End)});
    return binds;
  }
  // Rows of two columns: text key, number.
  std::map<std::string, double> Pairs(const std::string& Text, TDateTime Begin = At(15, 2, 10, 30),
                                      TDateTime End = At(20, 2, 18, 0)) {
    auto db = DBConnect(C->Uri);
    auto cursor = db->OpenQuery(Text, Binds(Text, Begin, End));
    std::map<std::string, double> rows;
    while (cursor->Next()) rows[cursor->Value(0).AsString()] = cursor->Value(1).AsDouble();
    return rows;
  }

  static const TSheetCells& Sheet(const TBook& Book, const std::string& Name) {
    static const TSheetCells none;
    auto it = Book.find(Name);
    EXPECT_NE(it, Book.end()) << "no sheet " << Name;
    return it == Book.end() ? none : it->second;
  }
  // The rows whose cell in column Col starts with Label.
  static std::vector<int> RowsOf(const TSheetCells& Sheet, int Col, const std::string& Label) {
    std::vector<int> rows;
    for (int row = 1; row <= Sheet.LastRow; ++row)
      if (Sheet.At(row, Col).rfind(Label, 0) == 0) rows.push_back(row);
    return rows;
  }
  static bool IsCardNumber(const std::string& Text) {
    return Text.size() == 16 && Text.find_first_not_of("0123456789") == std::string::npos;
  }

  TCentre* C = nullptr;
};

// Cards serviced twice a day at one outlet, within the period only: one
// line per card with its number of servicings.
TEST_P(MetricsDeskFigures, SeveralServicingsADayCountOnlyThePeriod) {
  const TBook book = RunReports("r5", "--report 5 --set CheckBoxResOnly=1 " + Period);
  const TSheetCells& sheet = Sheet(book, "CardTrnDay");
  std::map<std::string, double> listed;
  for (int row = 1; row <= sheet.LastRow; ++row)
    if (IsCardNumber(sheet.At(row, 5)))
      listed[sheet.At(row, 5)] = sheet.Num(row, 14);
  const std::map<std::string, double> expected =
      Pairs("SELECT k.GRAFNUM, COUNT(*) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD WHERE t.OPERATION = 1"
            " AND t.DATEOF >= :B AND t.DATEOF <= :E AND (SELECT COUNT(*) FROM TRN d WHERE d.ID_CARD = t.ID_CARD"
            " AND d.OPERATION = 1 AND d.DATEOF >= :B AND d.DATEOF <= :E AND TRUNC(d.DATEOF) = TRUNC(t.DATEOF)"
            " AND d.ID_EMITENT = t.ID_EMITENT AND d.ID_POS = t.ID_POS) >= 2 GROUP BY k.GRAFNUM");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(listed, expected);
}

// The detailed report over the day of the outlets of one name: one outlet
// block per outlet of a card's day.
TEST_P(MetricsDeskFigures, OutletsOfOneNameAreTwoBlocks) {
  const TBook book = RunReports("r5d", "--report 5 --period '19.02.2024 0:00:00;19.02.2024 23:59:59'");
  const TSheetCells& sheet = Sheet(book, "CardTrnDay");
  EXPECT_EQ(double(RowsOf(sheet, 3, "Итого по ТО").size()),
            Sql("SELECT COUNT(*) FROM (SELECT t.ID_CARD, TRUNC(t.DATEOF) AS DAY, t.ID_EMITENT, t.ID_POS FROM TRN t"
                " WHERE t.OPERATION = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E"
                " GROUP BY t.ID_CARD, TRUNC(t.DATEOF), t.ID_EMITENT, t.ID_POS HAVING COUNT(*) >= 2) q",
                At(19, 2, 0, 0), EncodeDateTime(2024, 2, 19, 23, 59, 59, 0)));
}

// Repeated servicings: a pair exactly four hours apart at two outlets is
// kept on both databases; the total is that of the servicings whose
// previous one lies within the hours, from the card's servicings in order.
TEST_P(MetricsDeskFigures, HoursBetweenServicingsAreComparedExactly) {
  const TBook book = RunReports("r30", "--report 30 " + Period);
  const TSheetCells& sheet = Sheet(book, "SuspTrns");
  auto db = DBConnect(C->Uri);
  auto cursor = db->OpenQuery(
      "SELECT ID_CARD, DATEOF, ID_EMITENT, ID_POS, AFTER_SUMPRICE FROM TRN WHERE OPERATION = 1 ORDER BY ID_CARD,"
      " DATEOF, ID");
  const double begin = At(15, 2, 10, 30).Value, end = At(20, 2, 18, 0).Value;
  double expected = 0;
  int pairs = 0;
  struct TLast {
    int64_t Card = -1;
    double Time = 0;
    int64_t Issuer = 0, Outlet = 0;
  } previous, group;  // the servicing before the current time, and the last one at the current time
  while (cursor->Next()) {
    const int64_t card = cursor->Value(0).AsInt64();
    const double time = cursor->Value(1).AsDouble();
    const TLast row{card, time, cursor->Value(2).AsInt64(), cursor->Value(3).AsInt64()};
    if (card != group.Card) {
      previous = TLast{};
    } else if (std::llround(time * 86400) != std::llround(group.Time * 86400)) {
      previous = group;
    }
    group = row;
    if (previous.Card != card || time < begin || time > end) continue;
    const long long seconds = std::llround(time * 86400) - std::llround(previous.Time * 86400);
    const bool same = previous.Issuer == row.Issuer && previous.Outlet == row.Outlet;
    if (seconds <= (same ? 1 : 4) * 3600) {
      expected += cursor->Value(4).AsDouble();
      ++pairs;
    }
  }
  ASSERT_GT(pairs, 0);
  const std::vector<int> total = RowsOf(sheet, 2, "Итого");
  ASSERT_EQ(total.size(), 1u);
  EXPECT_NEAR(sheet.Num(total[0], 6), expected, 0.005);
  // The fixture's pair, kept.
  const std::string card =
      db->Scalar("SELECT GRAFNUM FROM CARD WHERE ID = :K", {{"K", Variant(C->Card2)}}).AsString();
  EXPECT_EQ(RowsOf(sheet, 2, card).size(), 1u) << card;
  EXPECT_EQ(double(RowsOf(sheet, 3, "предыдущее:").size()), pairs);
}

// The servicings to correct within the exact period only.
TEST_P(MetricsDeskFigures, CorrectionsTakeTheExactPeriod) {
  const TBook book = RunReports("r25", "--report 25 " + Period);
  const TSheetCells& sheet = Sheet(book, "TrnCorrect");
  const std::string period = " FROM TRN_CORRECTION x JOIN TRN t ON t.ID = x.ID_TRN JOIN CARD k ON k.ID = t.ID_CARD"
                             " WHERE t.DATEOF >= :B AND t.DATEOF <= :E";
  const std::vector<int> total = RowsOf(sheet, 2, "Итого");
  ASSERT_EQ(total.size(), 1u);
  EXPECT_NEAR(sheet.Num(total[0], 10), Sql("SELECT SUM(t.AFTER_SUMPRICE)" + period), 0.005);
  std::map<std::string, double> cards;
  for (int row = 1; row <= sheet.LastRow; ++row)
    if (IsCardNumber(sheet.At(row, 4))) cards[sheet.At(row, 4)] += sheet.Num(row, 10);
  const auto expected = Pairs("SELECT k.GRAFNUM, SUM(t.AFTER_SUMPRICE)" + period + " GROUP BY k.GRAFNUM");
  ASSERT_EQ(cards.size(), expected.size());
  for (const auto& [card, sum] : expected) EXPECT_NEAR(cards[card], sum, 0.005) << card;
}

// Blockings: whole card numbers, the count of each client kind's records.
TEST_P(MetricsDeskFigures, CardLocksShowWholeNumbersAndTheirCounts) {
  const TBook book = RunReports("r14", "--report 14 --report 4 --report 7 --report 28 " + Quarter);
  const TDateTime b = EncodeDate(2024, 1, 1), e = EncodeDateTime(2024, 3, 31, 23, 59, 59, 0);
  const TSheetCells& locks = Sheet(book, "CardLocks");
  std::set<std::string> cards;
  for (int row = 8; row <= locks.LastRow; ++row)
    if (!locks.At(row, 3).empty() && locks.At(row, 2) != "Записей" && !locks.At(row, 4).empty())
      cards.insert(locks.At(row, 3));
  const auto expected = Pairs("SELECT k.GRAFNUM, COUNT(*) FROM CARD_STATE_HISTORY h JOIN CARD k ON k.ID = h.ID_CARD"
                              " WHERE h.OPERATION IN ('Блокировка', 'Разблокировка') AND h.DATEOF >= :B"
                              " AND h.DATEOF <= :E GROUP BY k.GRAFNUM",
                              b, e);
  ASSERT_FALSE(expected.empty());
  std::set<std::string> wanted;
  for (const auto& [card, n] : expected) wanted.insert(card);
  EXPECT_EQ(cards, wanted);
  std::vector<double> counts;
  for (int row : RowsOf(locks, 2, "Записей")) counts.push_back(locks.Num(row, 3));
  std::vector<double> kinds;
  for (const auto& [who, n] : Pairs("SELECT CAST(2 - c.WHO AS VARCHAR(2)), COUNT(*) FROM CARD_STATE_HISTORY h"
                                    " JOIN CLIENT c ON c.ID = h.ID_CLIENT WHERE h.OPERATION IN ('Блокировка',"
                                    " 'Разблокировка') AND h.DATEOF >= :B AND h.DATEOF <= :E GROUP BY c.WHO",
                                    b, e))
    kinds.push_back(n);
  EXPECT_EQ(counts, kinds);

  // Report 4: each client's blocked cards, and all of them.
  const TSheetCells& black = Sheet(book, "Cards in black-list");
  std::vector<double> perClient;
  for (int row : RowsOf(black, 2, "Карт клиента")) perClient.push_back(black.Num(row, 3));
  std::vector<double> wantedPerClient;
  for (const auto& [client, n] :
       Pairs("SELECT c.NAME || '#' || CAST(c.ID AS VARCHAR(10)), COUNT(*) FROM CARD k JOIN CLIENT c"
             " ON c.ID = k.ID_CLIENT WHERE k.STATE = 1 GROUP BY c.NAME, c.ID"))
    wantedPerClient.push_back(n);
  std::sort(perClient.begin(), perClient.end());
  std::sort(wantedPerClient.begin(), wantedPerClient.end());
  EXPECT_EQ(perClient, wantedPerClient);

  // Report 7: every card not serviced since six months ago, in all.
  const TSheetCells& unserviced = Sheet(book, "CardService");
  const std::vector<int> all = RowsOf(unserviced, 1, "Всего карт");
  ASSERT_EQ(all.size(), 1u);
  double listed = 0;
  for (int row = 1; row <= unserviced.LastRow; ++row) listed += IsCardNumber(unserviced.At(row, 3)) ? 1 : 0;
  EXPECT_EQ(unserviced.Num(all[0], 4), listed);
  double perState = 0;
  for (int row = 1; row <= unserviced.LastRow; ++row)
    if (unserviced.At(row, 3) == "Карт") perState += unserviced.Num(row, 4);
  EXPECT_EQ(perState, listed);

  // Report 28: the changes in all.
  const TSheetCells& history = Sheet(book, "OnlCardHist");
  const std::vector<int> changes = RowsOf(history, 2, "Всего изменений");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(history.Num(changes[0], 3), Sql("SELECT COUNT(*) FROM ONL_CARD_HISTORY"));
}

// Reports 26 and 30 keep their title, period, issuer and user lines and the
// legend; only the marker cells of the lines are emptied.
TEST_P(MetricsDeskFigures, MarkerColumnsKeepTheTitleLines) {
  const TBook book = RunReports("marks", "--report 26 --report 30 " + Quarter);
  for (const char* name : {"TrnBlncMinus", "SuspTrns"}) {
    SCOPED_TRACE(name);
    const TSheetCells& sheet = Sheet(book, name);
    EXPECT_FALSE(sheet.At(1, 1).empty());
    EXPECT_NE(sheet.At(2, 1).find("31.03.2024 23:59:59"), std::string::npos) << sheet.At(2, 1);
    EXPECT_FALSE(sheet.At(3, 1).empty());
    EXPECT_FALSE(sheet.At(4, 1).empty());
    for (int row = 5; row <= sheet.LastRow; ++row) {
      const std::string value = sheet.At(row, 1);
      EXPECT_TRUE(value.empty() || std::isdigit(static_cast<unsigned char>(value[0])) == 0) << row << ": " << value;
    }
  }
  const TSheetCells& minus = Sheet(book, "TrnBlncMinus");
  int legend = 0;
  for (int row = 9; row <= minus.LastRow; ++row) legend += minus.At(row, 1).empty() ? 0 : 1;
  EXPECT_GT(legend, 0) << "the legend is gone";
}

// Reports of today's figures say so instead of a period they do not use.
TEST_P(MetricsDeskFigures, TodaysFiguresSayTheirDate) {
  const TBook book =
      RunReports("today", "--report 1 --report 3 --report 6 --report 8 --report 16 --report 18 --report 19 " + Period);
  for (const char* name :
       {"ProblemScores", "CardDebtor", "DebtOfClients", "BlackList", "EmitentCard", "Debtor", "BalanceAccount"}) {
    const TSheetCells& sheet = Sheet(book, name);
    EXPECT_EQ(sheet.At(2, 1).rfind("на ", 0), 0u) << name << ": " << sheet.At(2, 1);
  }
}

// Card numbers of every report that lists them are whole texts; no number
// cell of these workbooks has more digits than a spreadsheet keeps.
TEST_P(MetricsDeskFigures, CardNumbersAreWholeTexts) {
  const TBook book = RunReports("cards", "--report 2 --report 5 --report 14 --report 25 --report 30 " + Quarter);
  const struct {
    const char* Sheet;
    int Col;
  } columns[] = {{"Tranzit", 4}, {"CardTrnDay", 3}, {"CardLocks", 3}, {"TrnCorrect", 4}, {"SuspTrns", 2}};
  auto db = DBConnect(C->Uri);
  for (const auto& c : columns) {
    const TSheetCells& sheet = Sheet(book, c.Sheet);
    int cards = 0;
    for (int row = 1; row <= sheet.LastRow; ++row) {
      const std::string value = sheet.At(row, c.Col);
      if (!IsCardNumber(value)) continue;
      ++cards;
      EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM CARD WHERE GRAFNUM = :G", {{"G", Variant(value)}}).AsInteger(), 1)
          << c.Sheet << " " << value;
    }
    EXPECT_GT(cards, 0) << c.Sheet;
  }
  for (const auto& [name, sheet] : book)
    for (const auto& [at, value] : sheet.Cells) {
      char* end = nullptr;
      const double number = std::strtod(value.c_str(), &end);
      if (end && *end == 0 && value.find('.') != std::string::npos) {
        EXPECT_LT(std::fabs(number), 1e15) << name << " " << at.first << "," << at.second << ": " << value;
      }
    }
}

// Transit by outlet issuer and branch: two branches of one name are two
// blocks of a client, each with its own total.
TEST_P(MetricsDeskFigures, TransitKeepsBranchesOfOneNameApart) {
  const TBook book = RunReports("r2", "--report 2 --set chkShowFilial=1 --set CheckBoxTotalEmit=1 " + Quarter);
  const TSheetCells& sheet = Sheet(book, "Tranzit");
  const TDateTime b = EncodeDate(2024, 1, 1), e = EncodeDateTime(2024, 3, 31, 23, 59, 59, 0);
  EXPECT_EQ(double(RowsOf(sheet, 3, "Итого по эмитенту ТО").size()),
            Sql("SELECT COUNT(*) FROM (SELECT DISTINCT t.ID_CLIENT, p.ID_EMITENT, p.ID_FILIALA FROM TRN t"
                " JOIN CLIENT c ON c.ID = t.ID_CLIENT JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS"
                " WHERE t.OPERATION IN (1, 4) AND c.ID_EMITENT = 1 AND t.ID_EMITENT <> 1 AND t.DATEOF >= :B"
                " AND t.DATEOF <= :E) q",
                b, e));
}

// Cards serviced several times a day, by outlet or at all outlets, with or
// without returns, at least 2 or 3 times: per card the number and the sum
// of its listed servicings, only those within the exact period counted.
TEST_P(MetricsDeskFigures, SeveralServicingsADayByEveryOption) {
  const std::string period = "--period '15.01.2024 10:30:00;20.03.2024 14:15:00'";
  const TDateTime b = At(15, 1, 10, 30), e = At(20, 3, 14, 15);
  const struct {
    int Times;
    bool AllOutlets, Returns;
  } cases[] = {{2, false, false}, {2, true, false}, {2, false, true}, {3, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Times) + (c.AllOutlets ? " all outlets" : " by outlet") +
                 (c.Returns ? " with returns" : ""));
    const TBook book = RunReports("r5cases", "--report 5 --set CheckBoxResOnly=1 --set EditNumTrn=" +
                                                 std::to_string(c.Times) + " --set chbAllTrn=" +
                                                 (c.AllOutlets ? "1" : "0") + " --set CheckBoxReturn=" +
                                                 (c.Returns ? "1" : "0") + " " + period);
    const TSheetCells& sheet = Sheet(book, "CardTrnDay");
    std::map<std::string, double> counts, sums;
    for (int row = 1; row <= sheet.LastRow; ++row)
      if (IsCardNumber(sheet.At(row, 5))) {
        counts[sheet.At(row, 5)] = sheet.Num(row, 14);
        sums[sheet.At(row, 5)] = sheet.Num(row, 13);
      }
    const std::string kinds = c.Returns ? "IN (1, 4)" : "= 1";
    const std::string sameOutlet = c.AllOutlets ? "" : " AND d.ID_EMITENT = t.ID_EMITENT AND d.ID_POS = t.ID_POS";
    const std::string listed =
        " FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD WHERE t.OPERATION " + kinds +
        " AND t.DATEOF >= :B AND t.DATEOF <= :E AND (SELECT COUNT(*) FROM TRN d WHERE d.ID_CARD = t.ID_CARD"
        " AND d.OPERATION " + kinds + " AND d.DATEOF >= :B AND d.DATEOF <= :E"
        " AND TRUNC(d.DATEOF) = TRUNC(t.DATEOF)" + sameOutlet + ") >= " + std::to_string(c.Times) +
        " GROUP BY k.GRAFNUM";
    const auto expectedCounts = Pairs("SELECT k.GRAFNUM, COUNT(*)" + listed, b, e);
    ASSERT_FALSE(expectedCounts.empty());
    EXPECT_EQ(counts, expectedCounts);
    const auto expectedSums = Pairs("SELECT k.GRAFNUM, SUM(t.AFTER_SUMPRICE)" + listed, b, e);
    ASSERT_EQ(sums.size(), expectedSums.size());
    for (const auto& [card, sum] : expectedSums) EXPECT_NEAR(sums[card], sum, 0.005) << card;
  }
}

// The cards not serviced for a length of days, months or years before the
// date, with a last servicing from an exact moment on: per card and service
// the purse's balance, the service's price (the highest of the outlets'
// prices on its latest date; the money service at 1) and their product.
TEST_P(MetricsDeskFigures, UnservicedCardsBalancesAndTheirValue) {
  const struct {
    const char* Name;
    std::string Options;
    TDateTime Since;      // the last servicing lies before this
    TDateTime From = 0;   // and, when given, on or after this
  } cases[] = {
      {"14 days", "--set cbxPeriodMeasurement=0 --set sedPeriodLength=14 --set dtsDateOf=31.12.2024"
                  " --set chkUseDateBegin=0",
       EncodeDate(2024, 12, 17)},
      {"a month, last serviced from a moment",
       "--set cbxPeriodMeasurement=1 --set sedPeriodLength=1 --set dtsDateOf=15.01.2025 --set chkUseDateBegin=1"
       " --set 'dtpDateBegin=02.12.2024 10:30:00'",
       EncodeDate(2024, 12, 15), EncodeDateTime(2024, 12, 2, 10, 30, 0, 0)},
      {"a year", "--set cbxPeriodMeasurement=2 --set sedPeriodLength=1 --set dtsDateOf=31.12.2025"
                 " --set chkUseDateBegin=0",
       EncodeDate(2024, 12, 31)},
  };
  auto db = DBConnect(C->Uri);
  // The price of each service from the outlets' price lists.
  std::map<int64_t, std::pair<double, double>> latest;  // service: date, highest price on it
  for (auto cursor = db->OpenQuery("SELECT ID_SERVICE, DATE_FROM, PRICE FROM POS_PRICE"); cursor->Next();) {
    const int64_t service = cursor->Value(0).AsInt64();
    const double date = cursor->Value(1).AsDouble(), price = cursor->Value(2).AsDouble();
    auto it = latest.find(service);
    if (it == latest.end() || date > it->second.first)
      latest[service] = {date, price};
    else if (date == it->second.first)
      it->second.second = std::max(it->second.second, price);
  }
  auto priceOf = [&](int64_t Service) {
    auto it = latest.find(Service);
    return Service == 1 || it == latest.end() ? 1.0 : it->second.second;
  };
  const double purses = Sql("SELECT COUNT(*) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD WHERE p.BALANCE <> 0"
                            " AND k.STATE <> 2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBook book = RunReports("r27", "--report 27 " + c.Options + " " + Period);
    const TSheetCells& sheet = Sheet(book, "CardWithoutTrn");
    struct TLine {
      double Balance = 0, Price = 0, Value = 0;
    };
    std::map<std::string, TLine> listed;
    for (int row = 1; row <= sheet.LastRow; ++row)
      if (IsCardNumber(sheet.At(row, 3)))
        listed[sheet.At(row, 3) + " " + sheet.At(row, 7)] = {sheet.Num(row, 8), sheet.Num(row, 9), sheet.Num(row, 10)};
    std::string text =
        "SELECT k.GRAFNUM, s.NAME, p.ID_SERVICE, p.BALANCE FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD"
        " JOIN SERVICE s ON s.ID = p.ID_SERVICE WHERE p.BALANCE <> 0 AND k.STATE <> 2"
        " AND NOT EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CARD = k.ID AND t.OPERATION = 1 AND t.DATEOF >= :S)";
    TDBParams binds = {{"S", Variant(c.Since)}};
    if (c.From.Value != 0) {
      text += " AND EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CARD = k.ID AND t.OPERATION = 1 AND t.DATEOF >= :F)";
      binds.push_back({"F", Variant(c.From)});
    }
    std::map<std::string, TLine> expected;
    std::map<std::string, std::pair<double, double>> perService;  // balance, value
    double total = 0;
    for (auto cursor = db->OpenQuery(text, binds); cursor->Next();) {
      const double balance = cursor->Value(3).AsDouble(), price = priceOf(cursor->Value(2).AsInt64());
      const double value = std::round(balance * price * 100) / 100;
      expected[cursor->Value(0).AsString() + " " + cursor->Value(1).AsString()] = {balance, price, value};
      perService[cursor->Value(1).AsString()].first += balance;
      perService[cursor->Value(1).AsString()].second += value;
      total += value;
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(double(expected.size()), purses) << "every purse is listed: the case tells nothing";
    ASSERT_EQ(listed.size(), expected.size());
    for (const auto& [key, line] : expected) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(listed.count(key));
      EXPECT_NEAR(listed[key].Balance, line.Balance, 0.0005);
      EXPECT_NEAR(listed[key].Price, line.Price, 0.005);
      EXPECT_NEAR(listed[key].Value, line.Value, 0.005);
    }
    const std::vector<int> all = RowsOf(sheet, 2, "Итого по отчету");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NEAR(sheet.Num(all[0], 10), total, 0.005);
    // The report's breakdown by service below its total.
    std::map<std::string, std::pair<double, double>> breakdown;
    for (int row = all[0] + 1; row <= sheet.LastRow && !sheet.At(row, 7).empty(); ++row)
      breakdown[sheet.At(row, 7)] = {sheet.Num(row, 8), sheet.Num(row, 9)};
    ASSERT_EQ(breakdown.size(), perService.size());
    for (const auto& [service, sums] : perService) {
      EXPECT_NEAR(breakdown[service].first, sums.first, 0.0005) << service;
      EXPECT_NEAR(breakdown[service].second, sums.second, 0.005) << service;
    }
  }
}

// The black lists per terminal, by issuer: each of the centre's terminals
// holds every blocked card and every firm of the stop list, counted by the
// issuer of their client, and the issuers it refuses.
TEST_P(MetricsDeskFigures, BlackListsPerTerminalByIssuer) {
  const TBook book = RunReports("r8", "--report 8 --set CheckBoxDetailEmit=1 " + Period);
  const TSheetCells& sheet = Sheet(book, "BlackList");
  std::map<std::string, double> listed;
  std::string terminal, list;
  for (int row = 8; row <= sheet.LastRow; ++row) {
    if (sheet.At(row, 1).rfind("Терминал ", 0) == 0) terminal = sheet.At(row, 1).substr(std::string("Терминал ").size());
    if (!sheet.At(row, 3).empty()) list = sheet.At(row, 3);
    if (!sheet.At(row, 4).empty())
      listed[terminal + "|" + list + "|" + std::to_string(std::llround(sheet.Num(row, 4)))] += sheet.Num(row, 6);
  }
  const std::string terminalName =
      "'[' || CAST(t.ID_EMITENT AS VARCHAR(10)) || '.' || CAST(t.ID_POS AS VARCHAR(10)) || '.' ||"
      " CAST(t.NUM_TERMINAL AS VARCHAR(10)) || '] ' || t.NAME";
  const std::string own = " FROM TERMINAL t JOIN EMITENT e ON e.ID = t.ID_EMITENT AND e.IS_OWN = 1";
  std::map<std::string, double> expected;
  for (const std::string& text :
       {"SELECT " + terminalName + " || '|Карты|' || CAST(c.ID_EMITENT AS VARCHAR(10)), COUNT(*)" + own +
            " JOIN CARD k ON k.STATE = 1 JOIN CLIENT c ON c.ID = k.ID_CLIENT"
            " GROUP BY t.ID_EMITENT, t.ID_POS, t.NUM_TERMINAL, t.NAME, c.ID_EMITENT",
        "SELECT " + terminalName + " || '|Фирмы|' || CAST(c.ID_EMITENT AS VARCHAR(10)), COUNT(*)" + own +
            " JOIN FIRM_STOP_LIST f ON 1 = 1 JOIN CLIENT c ON c.ID = f.ID_CLIENT"
            " GROUP BY t.ID_EMITENT, t.ID_POS, t.NUM_TERMINAL, t.NAME, c.ID_EMITENT",
        "SELECT " + terminalName + " || '|Эмитенты|' || CAST(l.ID_LOCKED_EMITENT AS VARCHAR(10)), COUNT(*)"
            " FROM LOCKED_EMITENT l JOIN TERMINAL t ON t.ID_EMITENT = l.ID_EMITENT AND t.ID_POS = l.ID_POS"
            " AND t.NUM_TERMINAL = l.NUM_TERMINAL GROUP BY t.ID_EMITENT, t.ID_POS, t.NUM_TERMINAL, t.NAME,"
            " l.ID_LOCKED_EMITENT"})
    for (const auto& [key, count] : Pairs(text)) expected[key] += count;
  ASSERT_GT(expected.size(), 1u);
  EXPECT_EQ(listed, expected);
}

// Debtors with the date of the last blocking of their cards, empty for a
// client whose cards were never blocked.
TEST_P(MetricsDeskFigures, DebtorsShowTheirLastBlocking) {
  const TBook book = RunReports(
      "r18", "--report 18 --set chbDebitors2NoGroupByClients=1 --set chbDebitors2ShowBlockedDate=1 " + Period);
  const TSheetCells& sheet = Sheet(book, "Debtor");
  std::map<int, std::set<std::string>> listed;
  for (int row = 9; row <= sheet.LastRow; ++row)
    if (const int client = BracketedClient(sheet.At(row, 4)); client > 0 && !sheet.At(row, 9).empty())
      listed[client].insert(sheet.At(row, 12));
  std::map<int, double> blockedOn;
  auto db = DBConnect(C->Uri);
  for (auto cursor = db->OpenQuery("SELECT ID_CLIENT, DATEOF FROM CARD_STATE_HISTORY WHERE OPERATION = 'Блокировка'");
       cursor->Next();) {
    double& last = blockedOn[cursor->Value(0).AsInteger()];
    last = std::max(last, cursor->Value(1).AsDouble());
  }
  std::map<int, std::string> lastBlocking;
  for (const auto& [client, date] : blockedOn) {
    int year = 0, month = 0, day = 0;
    DecodeDate(TDateTime(date), year, month, day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
    lastBlocking[client] = text;
  }
  for (int64_t debtor : C->Debtors) EXPECT_TRUE(listed.count(int(debtor))) << debtor;
  ASSERT_FALSE(listed.empty());
  bool blocked = false, never = false;
  for (const auto& [client, dates] : listed) {
    SCOPED_TRACE(client);
    EXPECT_EQ(dates, std::set<std::string>{lastBlocking[client]});
    (lastBlocking[client].empty() ? never : blocked) = true;
  }
  EXPECT_TRUE(blocked && never);
}

// The client group beside each card of the black list and of the cards not
// serviced: the first of its client's groups by name, empty for a client in
// none.
TEST_P(MetricsDeskFigures, EachCardShowsItsClientsFirstGroup) {
  const TBook book =
      RunReports("groups", "--report 4 --report 7 --set CheckBoxGroup=1 --set CheckBoxGroupClient=1 " + Quarter);
  auto db = DBConnect(C->Uri);
  std::map<std::string, std::string> firstGroup;
  std::set<std::string> inEveryGroup;
  for (auto cursor = db->OpenQuery("SELECT k.GRAFNUM, g.NAME, k.ID_CLIENT FROM CARD k LEFT JOIN CLIENT_GROUP_ITEM gi"
                                   " ON gi.ID_CLIENT = k.ID_CLIENT LEFT JOIN CLIENT_GROUP g ON g.ID = gi.ID_GROUP");
       cursor->Next();) {
    const std::string card = cursor->Value(0).AsString(), group = VarToStr(cursor->Value(1));
    auto it = firstGroup.find(card);
    if (it == firstGroup.end() || (!group.empty() && group < it->second)) firstGroup[card] = group;
    if (cursor->Value(2).AsInt64() == C->InEveryGroup) inEveryGroup.insert(card);
  }
  const struct {
    const char* Sheet;
    int CardCol, GroupCol;
  } lists[] = {{"Cards in black-list", 2, 7}, {"CardService", 3, 5}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.Sheet);
    const TSheetCells& sheet = Sheet(book, list.Sheet);
    int cards = 0, grouped = 0, several = 0;
    for (int row = 1; row <= sheet.LastRow; ++row) {
      const std::string card = sheet.At(row, list.CardCol);
      if (!IsCardNumber(card)) continue;
      ++cards;
      EXPECT_EQ(sheet.At(row, list.GroupCol), firstGroup[card]) << card;
      grouped += firstGroup[card].empty() ? 0 : 1;
      several += inEveryGroup.count(card) ? 1 : 0;
    }
    EXPECT_GT(grouped, 0);
    EXPECT_LT(grouped, cards);
    EXPECT_GT(several, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, MetricsDeskFigures, ::testing::Values("sqlite", "pg"));

}  // namespace
