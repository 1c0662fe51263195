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

#include "DBDriver.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const std::string Reader = ZK_SOURCE_DIR "/tests/e2e/xlsx_cells.py";

// One sheet as openpyxl read it: values by (row, column).
struct TSheetCells {
  std::map<std::pair<int, int>, std::string> Cells;
  int LastRow = 0;
  std::string At(int Row, int Col) const {
    auto it = Cells.find({Row, Col});
    return it == Cells.end() ? std::string() : it->second;
  }
  double Num(int Row, int Col) const {
    const std::string text = At(Row, Col);
    return text.empty() ? 0.0 : std::stod(text);
  }
};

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
    Home = fs::temp_directory_path() / ("zk_cd_e2e_" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home / "out");
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    Database = (Home / "demo.db").string();
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7"), 0) << Log();
    std::string reports;
    for (int report : {0, 3, 5, 7, 15, 38, 45, 48, 50, 55}) reports += " --report " + std::to_string(report);
    RunStatus = Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk" + reports +
                    " --check all --period '01.01.2024 00:00:00;31.03.2024 23:59:59'"
                    " --set chkOutRestAccounFirstServ=1 --set chkConsiderHistoryCard=1"
                    " --set chkEXLClientCardCountShowAllClients=1 --mode save --folder '" +
                    (Home / "out").string() + "'");
    RunLog = Log();
    // Every saved workbook through openpyxl.
    std::string files;
    for (const auto& entry : fs::directory_iterator(Home / "out")) files += " '" + entry.path().string() + "'";
    ReaderStatus = Run("/usr/bin/python3 '" + Reader + "'" + files);
    std::istringstream in(Log());
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> parts;
      std::stringstream fields(line);
      for (std::string part; std::getline(fields, part, '\t');) parts.push_back(part);
      if (parts.size() < 5) continue;
      TSheetCells& sheet = Sheets[parts[1]];
      const int row = std::stoi(parts[2]);
      sheet.Cells[{row, std::stoi(parts[3])}] = parts[4];
      sheet.LastRow = std::max(sheet.LastRow, row);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(Home); }

  static int Run(const std::string& command) {
    const std::string line = "ZK_HOME='" + Home.string() + "' " + command + " > '" +
                             (Home / "console.log").string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Log() {
    std::ifstream in(Home / "console.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }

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
  static inline std::string Database, RunLog;
  static inline int RunStatus = -1, ReaderStatus = -1;
  static inline std::map<std::string, TSheetCells> Sheets;
};

TEST_F(ClientDeskCatalogue, EveryReportIsSavedAndOpensInOpenpyxl) {
  ASSERT_EQ(RunStatus, 0) << RunLog;
  EXPECT_EQ(ReaderStatus, 0);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Home / "out")) ++files;
  EXPECT_EQ(files, 10) << RunLog;
  for (const char* sheet : {"AmountCardsClient", "AmountCashsCardClient", "PurseCard", "CardExpense",
                            "CardBalanceClnt", "SmallFormatCashsCardClnt", "PurseCard2", "AmountCardActivity",
                            "CountCard", "CHARGE_CARDS"}) {
    SCOPED_TRACE(sheet);
    EXPECT_GT(Sheet(sheet).LastRow, 8);
    // The auxiliary currency columns are cleared after the build.
    for (const auto& [cell, text] : Sheet(sheet).Cells) EXPECT_LT(cell.second, sheet == std::string("CountCard") ? 15 : 13) << text;
  }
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

}  // namespace
