// Every built ClientDesk report end to end: the console opens ClientDesk
// over a fresh demo database, checks every client, runs the reports for the
// first quarter of 2024 in save mode; each workbook opens in openpyxl (a
// reader that is not ours), and figures of each report family agree with
// SQL over the demo tables. The servicing figures of the card reports agree
// with the servicing turnover GeneralDesk reads (V_SERVICING_TRN).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "ConsoleWorkbookCells.h"
#include "DBDriver.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const std::string Reader = ZK_SOURCE_DIR "/tests/e2e/xlsx_cells.py";

// "Клиент: [12] name", "К: [12] name" or "[12] name": the client ID.
int ClientOf(const std::string& Text) {
  const size_t open = Text.find('['), close = Text.find(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return -1;
  if (Text.rfind("Клиент: [", 0) != 0 && Text.rfind("К: [", 0) != 0 && Text.rfind("[", 0) != 0) return -1;
  return std::stoi(Text.substr(open + 1, close - open - 1));
}

class ClientDeskCatalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = TestHome("zk_cd_e2e");
    ASSERT_EQ(MakeDemoHome(Home, {"out"}, Database), 0) << Log();
    std::string reports;
    for (int report : {0, 3, 4, 5, 7, 15, 38, 45, 48, 50, 55}) reports += " --report " + std::to_string(report);
    RunStatus = Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk" + reports +
                    " --check all --period '01.01.2024 00:00:00;31.03.2024 23:59:59'"
                    " --set chkOutRestAccounFirstServ=1 --set chkConsiderHistoryCard=1"
                    " --set chkEXLClientCardCountShowAllClients=1 --mode save --folder '" +
                    (Home / "out").string() + "'");
    RunLog = Log();
    ReaderStatus = ReadSheets(Home / "out");
    // The account turnovers, in a folder of their own.
    fs::create_directories(Home / "accounts");
    AccountsStatus = Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk" + AccountReports +
                         " --check all --period '01.01.2024 00:00:00;31.03.2024 23:59:59'"
                         " --set chbGetPaymentName=1 --set chkTurnoverByAcquirerSrvTotal=1 --mode save --folder '" +
                         (Home / "accounts").string() + "'");
    AccountsLog = Log();
    AccountsReaderStatus = ReadSheets(Home / "accounts");
    // The turnovers by price and service, then the prices by total.
    fs::create_directories(Home / "prices");
    PricesStatus = Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk --report 17 --report 9 --report 23 --report 62 --report 16 --report 43"
                       " --report 24 --report 30 --set chkNotViewAccountIn=0 --set chkNotViewAccountOut=0"
                       " --check all --period '01.01.2024 00:00:00;31.03.2024 23:59:59'"
                       " --set chbTotalSRV=1 --set chbServiceSummary9=1 --set 'dtsBalanceFPDateOF=31.03.2024 23:59:59'"
                       " --mode save --folder '" +
                       (Home / "prices").string() + "'");
    PricesLog = Log();
    PricesReaderStatus = ReadSheets(Home / "prices");
    fs::create_directories(Home / "pricetotals");
    PriceTotalsStatus = Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk --report 17"
                            " --check all --period '01.01.2024 00:00:00;31.03.2024 23:59:59'"
                            " --set CheckBoxClientPriceTotal=1 --mode save --folder '" +
                            (Home / "pricetotals").string() + "'");
    PricesLog += Log();
    PricesReaderStatus |= ReadSheets(Home / "pricetotals");
  }

  // Every saved workbook of the folder through openpyxl, its sheets into Sheets.
  static int ReadSheets(const fs::path& Folder) { return ReadWorkbooks(Home, Folder, Sheets); }
  static void TearDownTestSuite() { fs::remove_all(Home); }

  static int Run(const std::string& command) { return RunInHome(Home, command); }
  static std::string Log() { return HomeLog(Home); }

  const TSheetCells& Sheet(const std::string& Name) const {
    EXPECT_TRUE(Sheets.count(Name)) << "no sheet " << Name << "\n" << RunLog;
    return Sheets[Name];
  }

  // One number per client from SQL with the client ID first.
  std::map<int, double> ByClient(const std::string& Sql) const {
    auto db = DBConnect("sqlite:" + Database);
    TDBParams params;
    if (Sql.find(":B") != std::string::npos)
      params = {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                {"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))}};
    auto rows = db->OpenQuery(Sql, params);
    std::map<int, double> values;
    while (rows->Next()) values[rows->Value(0).AsInteger()] = rows->Value(1).AsDouble();
    return values;
  }

  // Sums column Col of the rows of each client whose column TestCol holds Marker.
  static std::map<int, double> SumRows(const TSheetCells& S, int Col, int TestCol, const std::string& Marker) {
    std::map<int, double> sums;
    int client = -1;
    for (int row = 8; row <= S.LastRow; ++row) {
      for (int c = 1; c <= 2; ++c)
        if (int id = ClientOf(S.At(row, c)); id >= 0) client = id, sums[client] += 0;
      if (client >= 0 && S.At(row, TestCol).find(Marker) != std::string::npos) sums[client] += S.Num(row, Col);
    }
    return sums;
  }

  // The firms in work the window lists with cards: the clients the card reports show.
  std::set<int> FirmsWithCards() const {
    std::set<int> ids;
    for (auto [id, count] : ByClient("SELECT c.ID, COUNT(*) FROM CLIENT c JOIN CARD k ON k.ID_CLIENT = c.ID "
                                     "WHERE c.WHO = 1 AND c.IN_WORK = 1 GROUP BY c.ID"))
      ids.insert(id);
    return ids;
  }

  static std::set<int> Keys(const std::map<int, double>& Values) {
    std::set<int> keys;
    for (const auto& [k, v] : Values) keys.insert(k);
    return keys;
  }

  static inline fs::path Home;
  static inline std::string Database, RunLog, AccountsLog, PricesLog;
  static inline int RunStatus = -1, ReaderStatus = -1, AccountsStatus = -1, AccountsReaderStatus = -1;
  static inline int PricesStatus = -1, PriceTotalsStatus = -1, PricesReaderStatus = -1;
  static inline const std::string AccountReports =
      " --report 2 --report 10 --report 12 --report 13 --report 19 --report 27 --report 28"
      " --report 18 --report 25 --report 26 --report 60 --report 64 --report 47";
  static inline std::map<std::string, TSheetCells> Sheets;
};

// Every client keeps a block of its own in every sheet with clients as its
// master: the client headers,
// read in order, never come back to a client whose block has closed (two
// clients merged under one header, or one client's rows split, would), and
// each names one client by its ID.
TEST_F(ClientDeskCatalogue, EveryClientHasOneBlockOfItsOwn) {
  ASSERT_FALSE(Sheets.empty());
  // Sheets whose clients are rows under another master: the payments by
  // day and the balances by service.
  const std::set<std::string> otherMaster = {"PaySheet", "AmountClientBalance4"};
  for (const auto& [title, sheet] : Sheets) {
    if (otherMaster.count(title)) continue;
    SCOPED_TRACE(title);
    std::vector<int> order;
    for (int row = 1; row <= sheet.LastRow; ++row)
      for (int c = 1; c <= 2; ++c)
        if (const int id = ClientOf(sheet.At(row, c)); id >= 0 && (order.empty() || order.back() != id))
          order.push_back(id);
    std::set<int> seen;
    for (int id : order) EXPECT_TRUE(seen.insert(id).second) << "client " << id << " has a second block";
  }
}

TEST_F(ClientDeskCatalogue, EveryReportIsSavedAndOpensInOpenpyxl) {
  ASSERT_EQ(RunStatus, 0) << RunLog;
  EXPECT_EQ(ReaderStatus, 0);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Home / "out")) ++files;
  EXPECT_EQ(files, 11) << RunLog;
  for (const char* sheet : {"AmountCardsClient", "AmountCashsCardClient", "PurseCard", "CardExpense",
                            "CardBalanceClnt", "SmallFormatCashsCardClnt", "PurseCard2", "AmountCardActivity",
                            "CountCard", "CHARGE_CARDS", "AmountPostponedAdditions"}) {
    SCOPED_TRACE(sheet);
    EXPECT_GT(Sheet(sheet).LastRow, 8);
    // The auxiliary currency columns are cleared after the build.
    for (const auto& [cell, text] : Sheet(sheet).Cells) EXPECT_LT(cell.second, sheet == std::string("CountCard") ? 15 : 13) << text;
  }
}

// Report 4: every postponed change of a client's cards created within the
// period (all states, top-ups and write-offs) adds up to its client total.
TEST_F(ClientDeskCatalogue, PostponedChangesAddUpPerClient) {
  const TSheetCells& s = Sheet("AmountPostponedAdditions");
  const auto changes = ByClient("SELECT ID_CLIENT, SUM(SERVICE_COUNT) FROM CARD_OP "
                                "WHERE CREATE_TIME >= :B AND CREATE_TIME <= :E GROUP BY ID_CLIENT");
  int client = -1, shown = 0;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1).rfind("Итого по клиенту", 0) != 0) continue;
    SCOPED_TRACE(client);
    ++shown;
    ASSERT_TRUE(changes.count(client));
    EXPECT_NEAR(s.Num(row, 9), changes.at(client), 0.005);
  }
  EXPECT_GT(shown, 0);
}

// Report 0: the client footer counts the client's cards and those in work.
TEST_F(ClientDeskCatalogue, CardListCountsEveryCardAndTheCardsInWork) {
  const TSheetCells& s = Sheet("AmountCardsClient");
  const auto cards = ByClient("SELECT ID_CLIENT, COUNT(*) FROM CARD GROUP BY ID_CLIENT");
  const auto active = ByClient("SELECT ID_CLIENT, SUM(CASE WHEN STATE = 0 THEN 1 ELSE 0 END) FROM CARD GROUP BY ID_CLIENT");
  std::set<int> shown;
  int client = -1;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1).rfind("Итого карт по клиенту", 0) != 0) continue;
    SCOPED_TRACE(client);
    shown.insert(client);
    EXPECT_EQ(s.Num(row, 9), cards.at(client));
    EXPECT_EQ(s.Num(row, 10), active.at(client));
  }
  EXPECT_EQ(shown, FirmsWithCards());
}

// Report 3: the purse balances of each client add up to its purses' balances.
TEST_F(ClientDeskCatalogue, PurseListShowsEveryPurseBalance) {
  const auto balances = SumRows(Sheet("AmountCashsCardClient"), 8, 7, "Денежный");
  const auto expected = ByClient("SELECT k.ID_CLIENT, SUM(p.BALANCE) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD "
                                 "WHERE p.ID_SERVICE = 1 GROUP BY k.ID_CLIENT");
  EXPECT_EQ(Keys(balances), FirmsWithCards());
  for (const auto& [client, sum] : balances) EXPECT_NEAR(sum, expected.at(client), 0.005) << client;
}

// Report 5: one row per purse of the cards issued within the period.
TEST_F(ClientDeskCatalogue, IssuedCardsAreThoseOfThePeriod) {
  const auto rows = SumRows(Sheet("PurseCard"), 8, 3, "Выдача карты");  // sums the balances, counts below
  int shown = 0;
  const TSheetCells& s = Sheet("PurseCard");
  for (int row = 8; row <= s.LastRow; ++row) shown += s.At(row, 3) == "Выдача карты";
  const auto issued = ByClient("SELECT 1, COUNT(*) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD "
                               "JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE c.WHO = 1 AND c.IN_WORK = 1 "
                               "AND k.DATA_VYDACHI >= :B AND k.DATA_VYDACHI <= :E");
  ASSERT_GT(issued.at(1), 0);
  EXPECT_EQ(shown, issued.at(1));
  EXPECT_FALSE(rows.empty());
}

// Reports 7 and 38: what the money purses spent within the period is what
// the client paid for its servicings in GeneralDesk's servicing turnover.
TEST_F(ClientDeskCatalogue, CardSpendingAgreesWithTheServicingTurnover) {
  const auto expected = ByClient("SELECT ID_CLIENT, SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN "
                                 "WHERE DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  const auto spent = SumRows(Sheet("CardExpense"), 8, 6, "Денежный");
  const auto served = SumRows(Sheet("CardBalanceClnt"), 7, 2, "(руб)");
  EXPECT_EQ(Keys(spent), FirmsWithCards());
  EXPECT_EQ(Keys(served), FirmsWithCards());
  for (const auto& [client, sum] : spent) {
    SCOPED_TRACE(client);
    const double want = expected.count(client) ? expected.at(client) : 0.0;
    EXPECT_NEAR(sum, want, 0.01);
    EXPECT_NEAR(served.at(client), want, 0.01);
  }
}

// Report 38: the balance at the period's end is the one before it plus the
// purse's movements within it.
TEST_F(ClientDeskCatalogue, CardBalancesMoveByThePursesMovements) {
  const TSheetCells& s = Sheet("CardBalanceClnt");
  const auto in = SumRows(s, 6, 2, "(руб)"), out = SumRows(s, 8, 2, "(руб)");
  const auto moved = ByClient("SELECT ID_CLIENT, SUM(DELTA) FROM V_PURSE_MOVE WHERE DATEOF >= :B AND DATEOF <= :E "
                              "GROUP BY ID_CLIENT");
  for (const auto& [client, opening] : in) {
    SCOPED_TRACE(client);
    EXPECT_NEAR(out.at(client) - opening, moved.count(client) ? moved.at(client) : 0.0, 0.01);
  }
}

// Report 45: one row per card of each client.
TEST_F(ClientDeskCatalogue, ShortCardListHasEveryCard) {
  const TSheetCells& s = Sheet("SmallFormatCashsCardClnt");
  const auto cards = ByClient("SELECT ID_CLIENT, COUNT(*) FROM CARD GROUP BY ID_CLIENT");
  std::map<int, double> rows;
  int client = -1;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) {
      client = id;
      rows[client] += 0;
    } else if (client >= 0 && s.At(row, 1).rfind("78260", 0) == 0) {
      rows[client] += 1;
    }
  }
  EXPECT_EQ(Keys(rows), FirmsWithCards());
  for (const auto& [id, count] : rows) EXPECT_EQ(count, cards.at(id)) << id;
}

// Report 48: the cards at the period's end are those issued by then and
// not withdrawn by then; every listed client is shown.
TEST_F(ClientDeskCatalogue, CardCountsAtThePeriodsEnd) {
  const TSheetCells& s = Sheet("PurseCard2");
  const auto atEnd = ByClient("SELECT c.ID, (SELECT COUNT(*) FROM CARD k WHERE k.ID_CLIENT = c.ID AND k.DATA_VYDACHI <= :E "
                              "AND (k.DATA_IZYATIYA IS NULL OR k.DATA_IZYATIYA > :E)) FROM CLIENT c "
                              "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND :B IS NOT NULL");
  std::set<int> shown;
  for (int row = 8; row <= s.LastRow; ++row) {
    const int client = ClientOf(s.At(row, 1));
    if (client < 0) continue;
    shown.insert(client);
    EXPECT_EQ(s.Num(row, 8), atEnd.at(client)) << client;
    EXPECT_EQ(s.Num(row, 8), s.Num(row, 4) + s.Num(row, 5) - s.Num(row, 6)) << client;
  }
  EXPECT_EQ(shown, Keys(atEnd));
}

// Report 50: one row per card issued within the period, each active or not.
TEST_F(ClientDeskCatalogue, ActivityListsTheCardsIssuedWithinThePeriod) {
  const TSheetCells& s = Sheet("AmountCardActivity");
  int cards = 0;
  for (int row = 8; row <= s.LastRow; ++row)
    if (s.At(row, 1).rfind("78260", 0) == 0) {
      ++cards;
      EXPECT_EQ(s.Num(row, 4) + s.Num(row, 5), 1.0);
    }
  const auto issued = ByClient("SELECT 1, COUNT(*) FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT "
                               "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND k.DATA_VYDACHI >= :B AND k.DATA_VYDACHI <= :E");
  EXPECT_EQ(cards, issued.at(1));
}

// Report 55: every card not withdrawn, counted by kind, numbered clients.
TEST_F(ClientDeskCatalogue, CardKindsAddUpToTheClientsCards) {
  const TSheetCells& s = Sheet("CountCard");
  const auto held = ByClient("SELECT ID_CLIENT, COUNT(*) FROM CARD WHERE STATE <> 2 GROUP BY ID_CLIENT");
  int number = 0;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (s.At(row, 2).empty() || s.At(row, 1) == "Итого") continue;
    const int client = static_cast<int>(s.Num(row, 2));
    SCOPED_TRACE(client);
    EXPECT_EQ(s.Num(row, 1), ++number);
    EXPECT_EQ(s.Num(row, 12), held.at(client));
    EXPECT_EQ(s.Num(row, 12), s.Num(row, 7) + s.Num(row, 8) + s.Num(row, 9) + s.Num(row, 10));
  }
  EXPECT_GT(number, 0);
}

// Report 15: what was paid into each client's account within the period.
TEST_F(ClientDeskCatalogue, ChargesToTheAccountAreThePaymentsOfThePeriod) {
  const auto charged = SumRows(Sheet("CHARGE_CARDS"), 6, 2, "(руб)");
  const auto paid = ByClient("SELECT ID_CLIENT, SUM(AMOUNT) FROM PAYMENT WHERE ID_SERVICE = 1 "
                             "AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  ASSERT_FALSE(charged.empty());
  double total = 0;
  for (const auto& [client, sum] : charged) {
    EXPECT_NEAR(sum, paid.count(client) ? paid.at(client) : 0.0, 0.005) << client;
    total += sum;
  }
  // The currency slot of the money service sums the clients.
  const TSheetCells& s = Sheet("CHARGE_CARDS");
  bool slot = false;
  for (int row = 8; row <= s.LastRow; ++row)
    if (s.At(row, 1).empty() && s.At(row, 5).find("(руб)") != std::string::npos) {
      slot = true;
      EXPECT_NEAR(std::stod(s.At(row, 6)), total, 0.005);
    }
  EXPECT_TRUE(slot);
}

// Report 58 runs on the client groups: every card of the groups' firms
// issued before six months ago and not served since is listed.
TEST_F(ClientDeskCatalogue, IdleCardsOfTheGroupsClients) {
  const fs::path folder = Home / "groups";
  fs::create_directories(folder);
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk --set 'PageControlClient=Группы клиентов'"
                " --records Q_Group --report 58 --check all --mode save --folder '" + folder.string() + "'"),
            0)
      << Log();
  std::string file;
  for (const auto& entry : fs::directory_iterator(folder)) file = entry.path().string();
  ASSERT_FALSE(file.empty()) << Log();
  ASSERT_EQ(Run("/usr/bin/python3 '" + Reader + "' '" + file + "'"), 0) << Log();
  int cards = 0;
  std::istringstream in(Log());
  for (std::string line; std::getline(in, line);)
    if (line.find("\t2\t78260") != std::string::npos) ++cards;
  const auto expected = ByClient(
      "SELECT 1, COUNT(DISTINCT k.ID) FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT "
      "JOIN CLIENT_GROUP_ITEM gi ON gi.ID_CLIENT = c.ID JOIN CLIENT_GROUP g ON g.ID = gi.ID_GROUP AND g.WHO = c.WHO "
      "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND :B < :E");
  EXPECT_GT(cards, 0);
  EXPECT_EQ(cards, expected.at(1));
}

// Report 7 with top-ups: the expense of each client's money purses in its
// service totals is what GeneralDesk's servicing turnover has it pay.
TEST_F(ClientDeskCatalogue, PurseTurnoverTotalsAgreeWithTheServicingTurnover) {
  const fs::path folder = Home / "turnover";
  fs::create_directories(folder);
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk --report 7 --set chkCardExpense_WrittenOn=1"
                " --set chkConsiderHistoryCard=1 --check all --period '01.01.2024 00:00:00;31.03.2024 23:59:59'"
                " --mode save --folder '" + folder.string() + "'"),
            0)
      << Log();
  std::string file;
  for (const auto& entry : fs::directory_iterator(folder)) file = entry.path().string();
  ASSERT_FALSE(file.empty()) << Log();
  ASSERT_EQ(Run("/usr/bin/python3 '" + Reader + "' '" + file + "'"), 0) << Log();
  TSheetCells s;
  std::istringstream in(Log());
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> parts;
    std::stringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) parts.push_back(part);
    if (parts.size() < 5) continue;
    s.Cells[{std::stoi(parts[2]), std::stoi(parts[3])}] = parts[4];
    s.LastRow = std::max(s.LastRow, std::stoi(parts[2]));
  }
  // The service row "Рубли" of each client's totals: column L is the expense.
  const auto expense = SumRows(s, 12, 6, "Рубли");
  const auto expected = ByClient("SELECT ID_CLIENT, SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN "
                                 "WHERE DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  EXPECT_EQ(Keys(expense), FirmsWithCards());
  for (const auto& [client, sum] : expense)
    EXPECT_NEAR(sum, expected.count(client) ? expected.at(client) : 0.0, 0.01) << client;
}

// --- Account turnovers -------------------------------------------------------------------------------------

// The money account of a client moves by its payments (top-ups) and the
// money put onto its cards (write-offs); the sums per client over a range
// of time, from SQL.
const char* const PaymentsSql =
    "SELECT ID_CLIENT, SUM(AMOUNT) FROM PAYMENT WHERE DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT";
const char* const CardTopUpsSql = "SELECT ID_CLIENT, SUM(AMOUNT) FROM TRN WHERE OPERATION = 2 "
                                  "AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT";

double Or0(const std::map<int, double>& Values, int Key) {
  auto it = Values.find(Key);
  return it == Values.end() ? 0.0 : it->second;
}

TEST_F(ClientDeskCatalogue, AccountAndServicingTurnoversAreSavedAndOpenInOpenpyxl) {
  ASSERT_EQ(AccountsStatus, 0) << AccountsLog;
  EXPECT_EQ(AccountsReaderStatus, 0);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Home / "accounts")) ++files;
  // The small centre has no servicing at a fixed price: report 25 is empty.
  EXPECT_EQ(files, 12) << AccountsLog;
  EXPECT_NE(AccountsLog.find("Нет данных для отчета:\nОбслуживания по ФЦ"), std::string::npos) << AccountsLog;
  // The auxiliary columns are cleared after the build.
  for (auto [sheet, aux] : {std::pair{"AmountClientBalance", 11}, {"AmountClientBalance4", 8},
                            {"ClientTurnOver2", 10}, {"AmountClientBalance3", 8}, {"ClientServicesTrn", 8}}) {
    SCOPED_TRACE(sheet);
    EXPECT_GT(Sheet(sheet).LastRow, 9);
    for (const auto& [cell, text] : Sheet(sheet).Cells) EXPECT_LT(cell.second, aux) << cell.first << ": " << text;
  }
}

// Report 2: each money account opens with its balance before the period,
// its footer adds up the payments and the card top-ups of the period, and
// opening + top-ups - write-offs is the account's balance at the period's
// end as the balance routine of both plug-ins gives it.
TEST_F(ClientDeskCatalogue, AccountTurnoverOfMoneyAgreesWithPaymentsAndTopUps) {
  const TSheetCells& s = Sheet("AmountClientBalance");
  std::map<int, double> opening, added, discarded;
  int client = -1;
  bool money = false;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1).rfind("Счет: ", 0) == 0) money = s.At(row, 1).find("Рубли") != std::string::npos;
    if (!money || client < 0) continue;
    if (s.At(row, 3) == "Остаток на начало периода") opening[client] = s.Num(row, 8);
    if (s.At(row, 1) == "Итого по счету") added[client] = s.Num(row, 7), discarded[client] = s.Num(row, 9);
  }
  ASSERT_FALSE(added.empty());
  const auto paid = ByClient(PaymentsSql), toppedUp = ByClient(CardTopUpsSql);
  auto db = DBConnect("sqlite:" + Database);
  for (const auto& [id, sum] : added) {
    SCOPED_TRACE(id);
    EXPECT_NEAR(sum, Or0(paid, id), 0.005);
    EXPECT_NEAR(discarded.at(id), Or0(toppedUp, id), 0.005);
    // The balance routine over the same client and period.
    TDBParams params{{"C", Variant(id)}, {"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                     {"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))}};
    const double before = db->Scalar("SELECT COALESCE(SUM(CASE WHEN MARK = 1 THEN AMOUNT ELSE -AMOUNT END), 0) "
                                     "FROM V_ACCOUNT_OPERATION WHERE ID_CLIENT = :C AND ID_SERVICE = 1 "
                                     "AND DATEOF < :B AND :B < :E", params).AsDouble();
    const double after = db->Scalar("SELECT a.BALANCE - COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p "
                                    "WHERE p.ID_CLIENT = a.ID_CLIENT AND p.DATEOF > :E), 0) + "
                                    "COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t WHERE t.ID_CLIENT = a.ID_CLIENT "
                                    "AND t.OPERATION = 2 AND t.DATEOF > :E), 0) FROM ACCOUNT a "
                                    "WHERE a.ID_CLIENT = :C AND a.ID_SERVICE = 1 AND :B < :E", params).AsDouble();
    EXPECT_NEAR(opening.at(id), before, 0.005);
    EXPECT_NEAR(opening.at(id) + sum - discarded.at(id), after, 0.01);
  }
}

// Reports 27 and 28: the service totals and the single changes add up to
// the account changes of the clients shown.
TEST_F(ClientDeskCatalogue, AccountChangesPerServiceAddUpToTheChanges) {
  const TSheetCells& perService = Sheet("AmountClientBalance4");
  const TSheetCells& single = Sheet("ClientTurnOver2");
  std::set<int> clients;
  double shownIn = 0, shownOut = 0, singleIn = 0, singleOut = 0;
  for (int row = 8; row <= perService.LastRow; ++row)
    if (int id = ClientOf(perService.At(row, 1)); id >= 0) clients.insert(id);
  for (int row = 8; row <= perService.LastRow; ++row)
    if (perService.At(row, 1) == "Итого по услуге")
      shownIn += perService.Num(row, 4), shownOut += perService.Num(row, 5);
  for (int row = 8; row <= single.LastRow; ++row)
    if (ClientOf(single.At(row, 1)) >= 0) singleIn += single.Num(row, 7), singleOut += single.Num(row, 8);
  ASSERT_FALSE(clients.empty());
  double in = 0, out = 0;
  const auto plus = ByClient("SELECT ID_CLIENT, SUM(AMOUNT) FROM V_ACCOUNT_OPERATION WHERE MARK = 1 AND KIND <> 1 "
                             "AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  const auto minus = ByClient("SELECT ID_CLIENT, SUM(AMOUNT) FROM V_ACCOUNT_OPERATION WHERE MARK = -1 AND KIND <> 1 "
                              "AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  for (int id : clients) in += Or0(plus, id), out += Or0(minus, id);
  EXPECT_NEAR(shownIn, in, 0.01);
  EXPECT_NEAR(shownOut, out, 0.01);
  EXPECT_NEAR(singleIn, in, 0.01);
  EXPECT_NEAR(singleOut, out, 0.01);
  // Report 64: the money block's totals are the money top-ups and write-offs.
  const TSheetCells& byReason = Sheet("AccountClientBalanceTurnover");
  const auto moneyIn = ByClient("SELECT ID_CLIENT, SUM(AMOUNT) FROM V_ACCOUNT_OPERATION WHERE MARK = 1 "
                                "AND ID_SERVICE = 1 AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  const auto moneyOut = ByClient("SELECT ID_CLIENT, SUM(AMOUNT) FROM V_ACCOUNT_OPERATION WHERE MARK = -1 "
                                 "AND ID_SERVICE = 1 AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  double wantIn = 0, wantOut = 0;
  for (int id : clients) wantIn += Or0(moneyIn, id), wantOut += Or0(moneyOut, id);
  int totals = 0;
  for (int row = 9; row <= byReason.LastRow; ++row)
    if (byReason.At(row, 1) == "Итого") {
      ++totals;
      EXPECT_NEAR(byReason.Num(row, 6), wantIn, 0.01);
      EXPECT_NEAR(byReason.Num(row, 7), wantOut, 0.01);
    }
  EXPECT_EQ(totals, 1);
}

// Report 10: each client's footer adds up its money top-ups (the payments)
// and write-offs (the card top-ups); the absent service pairs are gone.
TEST_F(ClientDeskCatalogue, AccountColumnsOfAClientAddUpItsMoneyChanges) {
  const TSheetCells& s = Sheet("Account");
  const auto paid = ByClient(PaymentsSql), toppedUp = ByClient(CardTopUpsSql);
  int client = -1, footers = 0;
  for (int row = 10; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1) != "Итого по клиенту") continue;
    SCOPED_TRACE(client);
    ++footers;
    EXPECT_NEAR(s.Num(row, 6), Or0(paid, client), 0.005);
    EXPECT_NEAR(s.Num(row, 7), Or0(toppedUp, client), 0.005);
  }
  EXPECT_GT(footers, 0);
  // Eight active services: eight pairs F..U (the last at T), the note right after them.
  EXPECT_EQ(s.At(7, 20), "Стоянка");
  EXPECT_EQ(s.At(6, 22), "Прим.");
}

// Report 19: every account closes with its opening balance plus the
// period's movements, and the closing balance is what the client's money
// (account and card purses) holds by the balance routine.
TEST_F(ClientDeskCatalogue, MergedMovementsBridgeTheBalancesOfThePeriod) {
  const TSheetCells& s = Sheet("AmountClientBalance3");
  const auto held = ByClient(
      "SELECT c.ID, COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p WHERE p.ID_CLIENT = c.ID AND p.DATEOF <= :E), 0) "
      "- COALESCE((SELECT SUM(CASE WHEN t.OPERATION = 3 THEN t.AMOUNT ELSE t.AFTER_SUMPRICE END) FROM TRN t "
      "WHERE t.ID_CLIENT = c.ID AND t.OPERATION IN (1, 3, 4) AND t.DATEOF <= :E AND :B < :E), 0) FROM CLIENT c");
  int client = -1, accounts = 0;
  for (int row = 8; row < s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1) != "Остаток на начало периода") continue;
    SCOPED_TRACE(client);
    ++accounts;
    ASSERT_EQ(s.At(row + 1, 1), "Остаток на конец периода");
    const double in = s.Num(row, 4), moved = s.Num(row, 6), out = s.Num(row + 1, 4);
    EXPECT_NEAR(in + moved, out, 0.01);
    EXPECT_NEAR(out, held.at(client), 0.01);
  }
  EXPECT_GT(accounts, 0);
}

// Reports 12 and 13: the money column of the single changes and of the
// client totals is the payments less the card top-ups of each client.
TEST_F(ClientDeskCatalogue, ServiceColumnReportsCarryTheMoneyOfEveryChange) {
  const auto paid = ByClient(PaymentsSql), toppedUp = ByClient(CardTopUpsSql);
  std::map<int, double> lines, totals;
  const TSheetCells& single = Sheet("AccountClientBalance-2");
  for (int row = 9; row <= single.LastRow; ++row)
    if (int id = ClientOf(single.At(row, 3)); id >= 0) lines[id] += single.Num(row, 4);
  const TSheetCells& summed = Sheet("AccountClientSumBalance-2");
  for (int row = 9; row <= summed.LastRow; ++row)
    if (int id = ClientOf(summed.At(row, 2)); id >= 0) totals[id] += summed.Num(row, 5);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(Keys(lines), Keys(totals));
  for (const auto& [id, sum] : lines) {
    SCOPED_TRACE(id);
    EXPECT_NEAR(sum, Or0(paid, id) - Or0(toppedUp, id), 0.01);
    EXPECT_NEAR(totals.at(id), sum, 0.01);
  }
  // The blocks of the seven active goods services follow F; the totals after them.
  EXPECT_EQ(single.At(7, 7), "АИ-92");
  EXPECT_EQ(single.At(7, 37), "Стоянка");
  EXPECT_EQ(single.At(7, 42), "Итого");
}

// --- Servicing turnovers ------------------------------------------------------------------------------------

// Report 26: each client's transactions of the period, all types counted.
TEST_F(ClientDeskCatalogue, TransactionCountsAreTheClientsTransactions) {
  const TSheetCells& s = Sheet("AmountTrnCount");
  const auto counted = ByClient("SELECT ID_CLIENT, COUNT(*) FROM TRN WHERE DATEOF >= :B AND DATEOF <= :E "
                                "GROUP BY ID_CLIENT");
  int rows = 0;
  for (int row = 8; row <= s.LastRow; ++row)
    if (int id = ClientOf(s.At(row, 2)); id >= 0) {
      ++rows;
      EXPECT_EQ(s.Num(row, 6), Or0(counted, id)) << id;
    }
  EXPECT_GT(rows, 0);
}

// Reports 60 and 18: what each client paid for its servicings, per service
// and per outlet issuer, is GeneralDesk's servicing turnover of the client.
TEST_F(ClientDeskCatalogue, ServiceAndIssuerTurnoversAgreeWithTheServicingTurnover) {
  const auto expected = ByClient("SELECT ID_CLIENT, SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN "
                                 "WHERE DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  const auto names = [this] {
    std::map<std::string, int> ids;
    auto db = DBConnect("sqlite:" + Database);
    auto rows = db->OpenQuery("SELECT ID, NAME FROM CLIENT");
    while (rows->Next()) ids[rows->Value(1).AsString()] = rows->Value(0).AsInteger();
    return ids;
  }();
  std::map<int, double> perService, perIssuer;
  const TSheetCells& services = Sheet("ClientServicesTrn");
  for (int row = 8; row <= services.LastRow; ++row)
    if (names.count(services.At(row, 2))) perService[names.at(services.At(row, 2))] += services.Num(row, 6);
  const TSheetCells& issuers = Sheet("ClientEmitentPosBalance");
  int client = -1;
  for (int row = 8; row <= issuers.LastRow; ++row) {
    if (int id = ClientOf(issuers.At(row, 1)); id >= 0) client = id;
    if (issuers.At(row, 1) == "Итого по клиенту") perIssuer[client] += issuers.Num(row, 11);
  }
  ASSERT_FALSE(perService.empty());
  EXPECT_EQ(Keys(perService), Keys(perIssuer));
  for (const auto& [id, sum] : perService) {
    SCOPED_TRACE(id);
    EXPECT_NEAR(sum, Or0(expected, id), 0.01);
    EXPECT_NEAR(perIssuer.at(id), sum, 0.01);
  }
}

// Report 47: all checked clients' servicings add up per acquirer; the
// acquirers' footers, the lines per service and the report's total all
// give what the clients paid (every branch is an acquirer).
TEST_F(ClientDeskCatalogue, AcquirerTurnoverAddsUpTheClientsServicings) {
  const auto paid = ByClient("SELECT ID_CLIENT, SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN "
                             "WHERE DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  double want = 0;
  const TSheetCells& clients = Sheet("AmountTrnCount");
  for (int row = 8; row <= clients.LastRow; ++row)
    if (int id = ClientOf(clients.At(row, 2)); id >= 0) want += Or0(paid, id);
  const TSheetCells& s = Sheet("TurnoverByAcquirer");
  double footers = 0, perService = 0, total = 0;
  bool inServices = false;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (s.At(row, 1) == "Итого по эквайеру") footers += s.Num(row, 6);
    if (s.At(row, 1) == "Итого по услугам:") inServices = true;
    if (inServices && !s.At(row, 3).empty() && s.At(row, 3) != "Услуга") perService += s.Num(row, 6);
    if (s.At(row, 1) == "Итого по отчету") {
      std::string text = s.At(row, 6);
      for (char& c : text)
        if (c == ',') c = '.';
      total = std::stod(text);
    }
  }
  EXPECT_LT(want, 0);  // the centre's servicings are write-offs
  EXPECT_NEAR(footers, want, 0.01);
  EXPECT_NEAR(perService, want, 0.01);
  EXPECT_NEAR(total, want, 0.01);
}

// --- Turnovers by price and service ------------------------------------------------------------------------

// What each client paid for its servicings of active services within the
// period, GeneralDesk's servicing turnover.
const char* const PaidForActiveSql =
    "SELECT v.ID_CLIENT, SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN SERVICE s ON s.ID = v.ID_SERVICE "
    "WHERE s.RACTIVE = 1 AND v.DATEOF >= :B AND v.DATEOF <= :E GROUP BY v.ID_CLIENT";

TEST_F(ClientDeskCatalogue, PriceAndServiceTurnoversAreSavedAndOpenInOpenpyxl) {
  ASSERT_EQ(PricesStatus, 0) << PricesLog;
  ASSERT_EQ(PriceTotalsStatus, 0) << PricesLog;
  EXPECT_EQ(PricesReaderStatus, 0);
  for (auto [sheet, aux] : {std::pair{"ClientPrice", 39}, {"ClientPriceTotal", 40}, {"TransactionOfServices", 16},
                            {"ClientServices", 9}, {"FixedPriceRecharge", 10},
                            {"CORR_AND_DISC", 23}, {"BalanceFP", 12}, {"FixedPriceActivities", 17},
                            {"PaySheet", 8}}) {
    SCOPED_TRACE(sheet);
    EXPECT_GT(Sheet(sheet).LastRow, 12);
    // The auxiliary columns are cleared; the groups without a service are gone.
    for (const auto& [cell, text] : Sheet(sheet).Cells) EXPECT_LT(cell.second, aux) << cell.first << ": " << text;
  }
}

// Report 17: a client's line totals and its footer add up to what it paid
// for its servicings; the groups follow the active services, and with
// totals only each client's footer gives the same sums.
TEST_F(ClientDeskCatalogue, TurnoverByPricesAddsUpTheClientsServicings) {
  const auto paid = ByClient(PaidForActiveSql);
  const TSheetCells& s = Sheet("ClientPrice");
  EXPECT_EQ(s.At(7, 6), "Рубли");
  EXPECT_EQ(s.At(8, 7), "Цена");
  std::map<int, double> lines, footers;
  int client = -1;
  for (int row = 10; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id, lines[client] += 0;
    if (s.At(row, 1) == "Итого по клиенту") footers[client] = s.Num(row, 37);
    else if (client >= 0 && !s.At(row, 2).empty()) {
      lines[client] += s.Num(row, 37);
      // The line total is the sum of its groups.
      double groups = 0;
      for (int n = 0; n < 10; ++n) groups += s.Num(row, 8 + 3 * n);
      EXPECT_NEAR(s.Num(row, 37), groups, 0.005) << row;
    }
  }
  ASSERT_FALSE(footers.empty()) << PricesLog;
  for (const auto& [id, sum] : footers) {
    SCOPED_TRACE(id);
    EXPECT_NEAR(sum, Or0(paid, id), 0.01);
    EXPECT_NEAR(lines.at(id), sum, 0.01);
  }
  // Totals only: the sums of the service groups in the client's footer.
  const TSheetCells& t = Sheet("ClientPriceTotal");
  const int services = [this] {
    auto db = DBConnect("sqlite:" + Database);
    return db->Scalar("SELECT COUNT(*) FROM SERVICE WHERE RACTIVE = 1").AsInteger();
  }();
  ASSERT_LT(services, 10);
  EXPECT_EQ(t.At(7, 5 + 4 * services), "Прим.");  // the groups past the last service are deleted
  std::map<int, double> totals;
  client = -1;
  for (int row = 10; row <= t.LastRow; ++row) {
    if (int id = ClientOf(t.At(row, 1)); id >= 0) client = id;
    if (t.At(row, 1) != "Итого по клиенту") continue;
    for (int n = 0; n < services; ++n) totals[client] += t.Num(row, 8 + 4 * n);
  }
  EXPECT_EQ(Keys(totals), Keys(footers));
  for (const auto& [id, sum] : totals) EXPECT_NEAR(sum, footers.at(id), 0.01) << id;
}

// Report 9: every money account's footer bridges its opening and closing
// balances by its top-ups, sales and write-offs; its lines add up to that
// movement, and the closing balance is the client's money by the balance
// routine GeneralDesk's client totals read.
TEST_F(ClientDeskCatalogue, TurnoverByClientBridgesTheBalancesOfTheAccount) {
  const TSheetCells& s = Sheet("TransactionOfServices");
  const auto held = ByClient(
      "SELECT c.ID, COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p WHERE p.ID_CLIENT = c.ID AND p.DATEOF <= :E), 0) "
      "- COALESCE((SELECT SUM(CASE WHEN t.OPERATION = 3 THEN t.AMOUNT ELSE t.AFTER_SUMPRICE END) FROM TRN t "
      "WHERE t.ID_CLIENT = c.ID AND t.OPERATION IN (1, 3, 4) AND t.DATEOF <= :E AND :B < :E), 0) FROM CLIENT c");
  const auto paid = ByClient("SELECT ID_CLIENT, SUM(AFTER_SUMPRICE) FROM TRN WHERE OPERATION IN (1, 4) "
                             "AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  int client = -1, accounts = 0;
  for (int row = 7; row + 4 <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    // The money account's groups; the goods ones are the goods purse reports' test's.
    if (s.At(row, 1) != "Итого по счету Рубли") continue;
    SCOPED_TRACE(client);
    ++accounts;
    const double lines = s.Num(row, 10);
    const double added = s.Num(row + 2, 5), sales = s.Num(row + 2, 8), opening = s.Num(row + 2, 11);
    const double discarded = s.Num(row + 3, 5), closing = s.Num(row + 3, 11);
    EXPECT_EQ(s.At(row + 3, 10), "Остаток на конец:");
    EXPECT_NEAR(opening + added - sales - discarded, closing, 0.01);
    EXPECT_NEAR(lines, added - sales - discarded, 0.01);
    EXPECT_NEAR(sales, Or0(paid, client), 0.01);
    EXPECT_NEAR(closing, held.at(client), 0.01);
  }
  EXPECT_GT(accounts, 0) << PricesLog;
}

// Report 23: each client's total and its inserted service totals are what
// it paid for its servicings; the closing block's service totals add up to
// the report's total.
TEST_F(ClientDeskCatalogue, TurnoverByServicesAndPricesTotalsEveryClient) {
  const auto paid = ByClient("SELECT ID_CLIENT, SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN "
                             "WHERE DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  const TSheetCells& s = Sheet("ClientServices");
  std::map<int, double> footers, serviceLines;
  double report = 0, block = 0;
  bool inBlock = false;
  int client = -1;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    const std::string caption = s.At(row, 4), first = s.At(row, 1);
    if (first == "Итого по клиенту") footers[client] = s.Num(row, 7);
    if (first == "Итого по отчету") report = s.Num(row, 7);
    if (first == "Итого по услугам и ценам:") inBlock = true;
    if (caption.rfind("Итого ", 0) != 0) continue;
    if (inBlock) block += s.Num(row, 7);
    else serviceLines[client] += s.Num(row, 7);
  }
  ASSERT_FALSE(footers.empty()) << PricesLog;
  double want = 0;
  for (const auto& [id, sum] : footers) {
    SCOPED_TRACE(id);
    EXPECT_NEAR(sum, Or0(paid, id), 0.01);
    EXPECT_NEAR(serviceLines[id], sum, 0.01);
    want += sum;
  }
  EXPECT_NEAR(report, want, 0.01);
  EXPECT_NEAR(block, want, 0.01);
}

// Report 62: each client's footer is what it bought at fixed prices onto
// its goods accounts and cards within the period.
TEST_F(ClientDeskCatalogue, TopUpsAtFixedPricesAreTheGoodsBoughtWithinThePeriod) {
  const auto onAccounts = ByClient("SELECT ID_CLIENT, SUM(AMOUNT * PRICE) FROM ACCOUNT_MOVE WHERE MARK = 1 "
                                   "AND ID_SERVICE <> 1 AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  // Onto the cards: the top-ups of their fixed-price purses.
  const auto onCards = ByClient("SELECT ID_CLIENT, SUM(AMOUNT * PRICE) FROM CARD_FP_MOVE WHERE OPERATION IN (2, 24) "
                                "AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  const TSheetCells& s = Sheet("FixedPriceRecharge");
  std::map<int, double> accounts, cards;
  int client = -1;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1) == "Итого по клиенту") accounts[client] = s.Num(row, 7), cards[client] = s.Num(row, 8);
  }
  ASSERT_FALSE(accounts.empty()) << PricesLog;
  // Every client that bought goods within the period is shown.
  const auto firms = ByClient("SELECT ID, WHO FROM CLIENT WHERE WHO = 1 AND IN_WORK = 1 AND :B < :E");
  std::set<int> buyers;
  for (const auto& [id, sum] : onAccounts)
    if (firms.count(id) && sum > 0) buyers.insert(id);
  for (const auto& [id, sum] : onCards)
    if (firms.count(id) && sum > 0) buyers.insert(id);
  EXPECT_EQ(Keys(accounts), buyers);
  for (const auto& [id, sum] : accounts) {
    SCOPED_TRACE(id);
    EXPECT_NEAR(sum, Or0(onAccounts, id), 0.01);
    EXPECT_NEAR(cards.at(id), Or0(onCards, id), 0.01);
  }
}

// Report 16: each client's footer adds up the changes of its servicings
// the database processed within the period.
TEST_F(ClientDeskCatalogue, CorrectionsOfServicingsAreThoseProcessedWithinThePeriod) {
  const auto changed = ByClient("SELECT t.ID_CLIENT, SUM(r.DSUMPRICE) FROM SERVICING_CHANGE r JOIN TRN t ON t.ID = r.ID_TRN "
                                "WHERE r.DATE_PROCESSED >= :B AND r.DATE_PROCESSED <= :E GROUP BY t.ID_CLIENT");
  const TSheetCells& s = Sheet("CORR_AND_DISC");
  std::map<int, double> footers;
  int client = -1;
  for (int row = 9; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1) == "Итого по клиенту") footers[client] = s.Num(row, 19);
  }
  ASSERT_FALSE(footers.empty()) << PricesLog;
  for (const auto& [id, sum] : footers) EXPECT_NEAR(sum, Or0(changed, id), 0.01) << id;
}

// Report 43: each client's footer is what is left of its fixed-price
// balances at the end of the chosen day, by what was bought, moved and sold.
TEST_F(ClientDeskCatalogue, FixedPriceBalancesAreWhatIsLeftOnTheDay) {
  const auto left = ByClient(
      "SELECT r.ID_CLIENT, SUM(r.SUMMA) - COALESCE((SELECT SUM(x.SUMMA) FROM FP_BALANCE_SALE x "
      "WHERE x.DATEOF <= :E AND x.LINK_GUID IN (SELECT y.LINK_GUID FROM FP_BALANCE_RECORD y "
      "WHERE y.ID_CLIENT = r.ID_CLIENT AND y.TYPE_RECORD = 1 AND y.DATE_TRN <= :E)), 0) "
      "FROM FP_BALANCE_RECORD r WHERE r.DATE_TRN <= :E AND :B < :E GROUP BY r.ID_CLIENT");
  const TSheetCells& s = Sheet("BalanceFP");
  std::map<int, double> footers;
  int client = -1;
  for (int row = 9; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1) == "Итого по клиенту") footers[client] = s.Num(row, 10);
  }
  ASSERT_FALSE(footers.empty()) << PricesLog;
  for (const auto& [id, sum] : footers) EXPECT_NEAR(sum, Or0(left, id), 0.01) << id;
}

// Report 24 with every balance shown: the rests at the end of each
// client's services add up to what its balances hold at the period's end.
TEST_F(ClientDeskCatalogue, FixedPriceIndicatorsCloseWithTheRestsHeld) {
  const auto held = ByClient(
      "SELECT r.ID_CLIENT, SUM(r.AMOUNT) - COALESCE((SELECT SUM(x.AMOUNT) FROM FP_BALANCE_SALE x "
      "WHERE x.DATEOF <= :E AND x.LINK_GUID IN (SELECT y.LINK_GUID FROM FP_BALANCE_RECORD y "
      "WHERE y.ID_CLIENT = r.ID_CLIENT)), 0) "
      "FROM FP_BALANCE_RECORD r WHERE r.DATE_TRN <= :E AND :B < :E GROUP BY r.ID_CLIENT");
  const TSheetCells& s = Sheet("FixedPriceActivities");
  std::map<int, double> rests;
  int client = -1;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1) == "Итого по услуге") rests[client] += s.Num(row, 15);
  }
  ASSERT_FALSE(rests.empty()) << PricesLog;
  EXPECT_EQ(Keys(rests), Keys(held));
  for (const auto& [id, rest] : rests) EXPECT_NEAR(rest, Or0(held, id), 0.001) << id;
}

// Report 30: the bank and cash columns add up to the clients' payments by
// bank and in cash within the period (no reason lists chosen).
TEST_F(ClientDeskCatalogue, PaymentSheetSplitsThePaymentsIntoBankAndCash) {
  const auto bank = ByClient("SELECT 1, SUM(p.AMOUNT) FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT "
                             "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND p.ID_SERVICE = 1 AND p.ID_PAY <> 2 "
                             "AND p.DATEOF >= :B AND p.DATEOF <= :E");
  const auto cash = ByClient("SELECT 1, COALESCE(SUM(p.AMOUNT), 0) FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT "
                             "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND p.ID_SERVICE = 1 AND p.ID_PAY = 2 "
                             "AND p.DATEOF >= :B AND p.DATEOF <= :E");
  const TSheetCells& s = Sheet("PaySheet");
  double lines = 0, cashLines = 0, days = 0, total = 0;
  for (int row = 5; row <= s.LastRow; ++row) {
    if (ClientOf(s.At(row, 1)) >= 0) lines += s.Num(row, 4), cashLines += s.Num(row, 5);
    if (s.At(row, 1) == "Итого за день, банк") days += s.Num(row, 4);
    if (s.At(row, 1) == "Итого по ведомости, банк") total = s.Num(row, 4);
  }
  ASSERT_GT(lines, 0) << PricesLog;
  EXPECT_NEAR(lines, bank.at(1), 0.01);
  EXPECT_NEAR(cashLines, cash.at(1), 0.01);
  EXPECT_NEAR(days, lines, 0.01);
  EXPECT_NEAR(total, lines, 0.01);
}

// Report 32 over July: each client's money line starts with what its
// account and cards held on 1 July, and is listed only while the sales of
// the month stay below it.
TEST_F(ClientDeskCatalogue, UnrealisedBalancesStartWithTheMoneyHeld) {
  const fs::path folder = Home / "july";
  fs::create_directories(folder);
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk --report 32 --check all"
                " --period '01.07.2024 00:00:00;31.07.2024 23:59:59' --mode save --folder '" + folder.string() + "'"),
            0)
      << Log();
  std::string file;
  for (const auto& entry : fs::directory_iterator(folder)) file = entry.path().string();
  ASSERT_FALSE(file.empty()) << Log();
  ASSERT_EQ(Run("/usr/bin/python3 '" + Reader + "' '" + file + "'"), 0) << Log();
  TSheetCells s;
  std::istringstream in(Log());
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> parts;
    std::stringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) parts.push_back(part);
    if (parts.size() < 5) continue;
    s.Cells[{std::stoi(parts[2]), std::stoi(parts[3])}] = parts[4];
    s.LastRow = std::max(s.LastRow, std::stoi(parts[2]));
  }
  auto db = DBConnect("sqlite:" + Database);
  const TDBParams july{{"B", Variant(TDateTime(EncodeDate(2024, 7, 1)))}};
  int client = -1, money = 0;
  for (int row = 6; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1) != "Рубли") continue;
    SCOPED_TRACE(client);
    ++money;
    TDBParams params = july;
    params.push_back({"C", Variant(client)});
    const double held =
        db->Scalar("SELECT COALESCE((SELECT SUM(AMOUNT) FROM PAYMENT WHERE ID_CLIENT = :C AND DATEOF < :B), 0) - "
                   "COALESCE((SELECT SUM(CASE WHEN OPERATION = 3 THEN AMOUNT ELSE AFTER_SUMPRICE END) FROM TRN "
                   "WHERE ID_CLIENT = :C AND OPERATION IN (1, 3, 4) AND DATEOF < :B), 0)",
                   params)
            .AsDouble();
    EXPECT_NEAR(s.Num(row, 4), held, 0.01);
    EXPECT_LT(s.Num(row, 6), s.Num(row, 4));
  }
  EXPECT_GT(money, 0);
}

// The reports of the clients' card operations, in a folder of their own: the
// servicings of the cards by holder (from the holders' history) with the
// client's contract, the operations with the block per service and price
// and the outlets' addresses, the state changes with the staff column, the
// cards' fixed-price purses.
class ClientDeskCardOperations : public ClientDeskCatalogue {
 protected:
  // A demo database of its own; the reports run in the tests.
  static void SetUpTestSuite() {
    Home = TestHome("zk_cd_cardops");
    ASSERT_EQ(MakeDemoHome(Home, {}, Database), 0) << Log();
  }
  // The run of the card operation reports, once for the suite's tests.
  static int RunCardOperations() {
    static const int status = [] {
      fs::create_directories(Home / "cardops");
      const int run = Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk --report 22 --report 21 --report 20"
                          " --report 14"
                          " --check all --period '01.01.2024 00:00:00;31.03.2024 23:59:59'"
                          " --set chkEXLClientCardsServicesCONTRACT=1 --set chkClCrdServUseHolderHistory=1"
                          " --set chbIsServicesTotal=1 --set chbEXLCardClientsOperationsShowAddress=1"
                          " --set chbEmployee=1"
                          " --mode save --folder '" + (Home / "cardops").string() + "'");
      CardOperationsLog = Log();
      return run != 0 ? run : ReadSheets(Home / "cardops");
    }();
    return status;
  }
  static inline std::string CardOperationsLog;
};

// Report 22: the service totals under each client footer are the client's
// servicings of the period per service (GeneralDesk's servicing turnover).
TEST_F(ClientDeskCardOperations, CardServicesTotalEveryClientsServicings) {
  ASSERT_EQ(RunCardOperations(), 0) << CardOperationsLog;
  const TSheetCells& s = Sheet("ClientCardsServices");
  auto db = DBConnect("sqlite:" + Database);
  auto rows = db->OpenQuery("SELECT ID_CLIENT, SERVICE_NAME, SUM(AMOUNT) FROM V_SERVICING_TRN "
                            "WHERE WHO = 1 AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT, SERVICE_NAME",
                            {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                             {"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))}});
  std::map<std::pair<int, std::string>, double> expected;
  while (rows->Next()) expected[{rows->Value(0).AsInteger(), rows->Value(1).AsString()}] = rows->Value(2).AsDouble();
  std::map<std::pair<int, std::string>, double> shown;
  int client = -1, footers = 0;
  for (int row = 7; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1).rfind("Итого по клиенту", 0) != 0) continue;
    ++footers;
    for (int total = row + 2; !s.At(total, 4).empty(); ++total) shown[{client, s.At(total, 4)}] += s.Num(total, 5);
  }
  EXPECT_GT(footers, 0);
  ASSERT_EQ(shown.size(), expected.size());
  for (const auto& [key, amount] : expected) {
    SCOPED_TRACE(std::to_string(key.first) + " " + key.second);
    ASSERT_TRUE(shown.count(key));
    EXPECT_NEAR(shown.at(key), amount, 0.0005);
  }
  // The service ids of column G are cleared.
  for (const auto& [cell, text] : s.Cells) EXPECT_LT(cell.second, 7) << text;
}

// Report 21: each client's footer adds up its cards' top-ups (F) and what
// its servicings cost (M) within the period; the block's period total adds
// up every servicing.
TEST_F(ClientDeskCardOperations, OperationsAddUpTheTopUpsAndServicingsOfEveryClient) {
  ASSERT_EQ(RunCardOperations(), 0) << CardOperationsLog;
  const TSheetCells& s = Sheet("CardClientsOperations");
  const auto topUps = ByClient("SELECT t.ID_CLIENT, SUM(t.AFTER_SUMPRICE) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                               "WHERE c.WHO = 1 AND t.OPERATION = 2 AND t.DATEOF >= :B AND t.DATEOF <= :E "
                               "GROUP BY t.ID_CLIENT");
  const auto served = ByClient("SELECT t.ID_CLIENT, SUM(t.AFTER_SUMPRICE) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                               "WHERE c.WHO = 1 AND t.OPERATION = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E "
                               "GROUP BY t.ID_CLIENT");
  int client = -1, footers = 0;
  double all = 0;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1).rfind("Итого по клиенту", 0) != 0) continue;
    SCOPED_TRACE(client);
    ++footers;
    EXPECT_NEAR(s.Num(row, 6), topUps.count(client) ? topUps.at(client) : 0.0, 0.005);
    EXPECT_NEAR(s.Num(row, 13), served.count(client) ? served.at(client) : 0.0, 0.005);
    all += served.count(client) ? served.at(client) : 0.0;
  }
  EXPECT_GT(footers, 0);
  int period = 0;
  for (int row = 8; row <= s.LastRow; ++row)
    if (s.At(row, 4) == "Итого за период:") period = row;
  ASSERT_GT(period, 0);
  EXPECT_NEAR(s.Num(period, 7), all, 0.01);  // D service, E price, F quantity, G sum
  // The format markers are cleared.
  for (const auto& [cell, text] : s.Cells) EXPECT_LT(cell.second, 20) << text;
}

// Report 20: the state counts under each client add up to its cards' state
// changes within the period; the staff column is kept.
TEST_F(ClientDeskCardOperations, CardStatisticsCountEveryStateChange) {
  ASSERT_EQ(RunCardOperations(), 0) << CardOperationsLog;
  const TSheetCells& s = Sheet("StatClientCard");
  const auto changes = ByClient("SELECT h.ID_CLIENT, COUNT(*) FROM CARD_STATE_HISTORY h JOIN CLIENT c ON c.ID = h.ID_CLIENT "
                                "WHERE c.WHO = 1 AND h.DATEOF >= :B AND h.DATEOF <= :E GROUP BY h.ID_CLIENT");
  EXPECT_EQ(s.At(6, 6), "Сотрудник");
  std::map<int, double> counted;
  int client = -1;
  for (int row = 7; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1).rfind("Итого по клиенту", 0) != 0) continue;
    for (int count = row + 1; !s.At(count, 4).empty(); ++count) counted[client] += s.Num(count, 5);
  }
  EXPECT_EQ(counted.size(), changes.size());
  for (const auto& [id, count] : changes) EXPECT_EQ(counted[id], count) << id;
}

// Report 14: what each client's slots hold on the cards is what its cards'
// fixed-price purses moved within the period hold at its end.
TEST_F(ClientDeskCardOperations, FixedPricePursesHoldWhatTheirMovementsLeft) {
  ASSERT_EQ(RunCardOperations(), 0) << CardOperationsLog;
  const TSheetCells& s = Sheet("EPFP");
  const auto held = ByClient(
      "SELECT m.ID_CLIENT, SUM(CASE WHEN m.OPERATION IN (2, 24) THEN m.AMOUNT ELSE 0 - m.AMOUNT END) "
      "FROM CARD_FP_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT WHERE c.WHO = 1 AND m.DATEOF <= :E "
      "AND EXISTS (SELECT 1 FROM CARD_FP_MOVE x WHERE x.ID_CARD = m.ID_CARD AND x.ID_CURRENCY = m.ID_CURRENCY "
      "AND x.DATEOF >= :B AND x.DATEOF <= :E) GROUP BY m.ID_CLIENT");
  ASSERT_FALSE(held.empty());
  std::map<int, double> shown;
  int client = -1;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 1)); id >= 0) client = id;
    if (s.At(row, 1).rfind("Итого по клиенту", 0) != 0) continue;
    for (int slot = 0; slot < 16; ++slot) shown[client] += s.Num(row + 3 + 3 * slot, 11);
  }
  EXPECT_EQ(Keys(shown), Keys(held));
  for (const auto& [id, litres] : held) EXPECT_NEAR(shown[id], litres, 0.0005) << id;
}

// Report 1: each client's servicings on its cards' money purses within the
// period (the all-cards block of the money purse, its third figure) are the
// client's servicing turnover as GeneralDesk reads it (V_SERVICING_TRN, in
// the issuer's display sign), and the services summary adds up every
// servicing of the report.
TEST_F(ClientDeskCardOperations, CardTurnoverAgreesWithTheServicingTurnover) {
  const fs::path folder = Home / "cardturnover";
  fs::create_directories(folder);
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk --report 1 --check all"
                " --period '01.01.2024 00:00:00;31.03.2024 23:59:59' --set CB_CashSRVItog=1"
                " --set chbServiceSummary=1 --set CB_ClientItog=1 --mode save --folder '" + folder.string() + "'"),
            0)
      << Log();
  const std::string log = Log();
  ASSERT_EQ(ReadSheets(folder), 0) << log;
  const TSheetCells& s = Sheet("AmountCardBalance");
  auto db = DBConnect("sqlite:" + Database);
  const std::string money = db->Scalar("SELECT NAME FROM SERVICE WHERE ID = 1").AsString();
  const double sign = db->Scalar("SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
                                 "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)").AsDouble();
  const auto served = ByClient("SELECT ID_CLIENT, SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE WHO = 1 "
                               "AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_CLIENT");
  ASSERT_FALSE(served.empty());
  std::map<int, double> shown;
  int client = -1;
  double all = 0;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = ClientOf(s.At(row, 2)); id >= 0) client = id;
    if (client < 0 || shown.count(client) || s.At(row, 6) != money) continue;
    shown[client] = s.Num(row + 3, 7);
  }
  for (const auto& [id, cost] : served) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(shown.count(id));
    EXPECT_NEAR(shown.at(id), sign * cost, 0.01);
    all += sign * cost;
  }
  // The summary's services add up to every servicing of the report.
  int caption = 0;
  for (int row = 8; row <= s.LastRow; ++row)
    if (s.At(row, 2) == "Итого по услугам:") caption = row;
  ASSERT_GT(caption, 0);
  double summary = 0;
  for (int row = caption + 1; !s.At(row, 12).empty(); ++row) summary += s.Num(row, 17);
  EXPECT_NEAR(summary, all, 0.05);
  // The purse numbers of column A are cleared.
  for (const auto& [cell, text] : s.Cells) EXPECT_GT(cell.second, 1) << text;
}

}  // namespace
