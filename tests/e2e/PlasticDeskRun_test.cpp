// PlasticDesk end to end: the console opens the card window over a fresh
// demo database and saves the card reports built so far from each master
// page (all cards, one card, the cards of the checked groups);
// each workbook opens in openpyxl and one figure of each agrees with SQL
// over the demo tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DBDriver.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";

class PlasticDeskRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = fs::temp_directory_path() / ("zk_e2e_pd_" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home);
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    Database = (Home / "demo.db").string();
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7"), 0);
  }
  void TearDown() override { fs::remove_all(Home); }

  int Run(const std::string& command) {
    const std::string line =
        "ZK_HOME='" + Home.string() + "' " + command + " > '" + (Home / "console.log").string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::ifstream in(Home / "console.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Saves the reports into a folder of their own; the console's exit code.
  int Save(const std::string& Folder, const std::string& Options, const std::string& Mode = "save") {
    fs::create_directories(Home / Folder);
    return Run(Bin + "zkconsole --db '" + Database + "' run PlasticDesk " + Options + " --mode " + Mode +
               " --folder '" + (Home / Folder).string() + "'");
  }
  // A figure of every workbook of the folder, read by openpyxl: the sum of
  // the numbers of column Col below the header (rows from 8), the number of
  // workbooks and of cells that hold a 16-digit card number.
  std::string Read(const std::string& Folder, int Col) {
    const fs::path script = Home / "read.py";
    std::ofstream(script) << "import glob, openpyxl, sys\n"
                             "total = 0.0; books = 0; cards = 0\n"
                             "for f in sorted(glob.glob(sys.argv[1] + '/*.xlsx')):\n"
                             "    ws = openpyxl.load_workbook(f).worksheets[0]; books += 1\n"
                             "    for row in ws.iter_rows(min_row=8):\n"
                             "        for c in row:\n"
                             "            if isinstance(c.value, str) and len(c.value) == 16 and c.value.isdigit(): cards += 1\n"
                             "        v = row[int(sys.argv[2]) - 1].value if len(row) >= int(sys.argv[2]) else None\n"
                             "        if isinstance(v, (int, float)): total += v\n"
                             "print('%.2f %d %d' % (total, books, cards))\n";
    const fs::path out = Home / "read.txt";
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + (Home / Folder).string() + "' " +
                                std::to_string(Col) + " > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  double Sql(const std::string& Query) {
    auto db = DBConnect("sqlite:" + Database);
    return db->Scalar(Query).AsDouble();
  }

  fs::path Home;
  std::string Database;
};

// The cards the cards page lists by default ("Все" clients of the client type).
const char* const ListedCards =
    "SELECT k.ID FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE COALESCE(c.CLIENTTYPE, 0) IN (0, 3)";

TEST_F(PlasticDeskRun, PursesAndHistoryFromTheCardsPageAgreeWithTheDatabase) {
  ASSERT_EQ(Save("all", "--report 0 --report 1 --check all"), 0) << Log();
  ASSERT_EQ(Save("small", "--report 0 --check all --set chkRollAround=1 --set chbShowBonusPurse=1"), 0) << Log();

  // Full size: the balances of every listed purse with a day limit (column F).
  const double balances = Sql(std::string("SELECT ROUND(SUM(BALANCE), 2) FROM PURSE WHERE LIMIT_DAY > 0 AND ID_CARD IN (") +
                              ListedCards + ")");
  const double bonus = Sql(std::string("SELECT ROUND(SUM(BALANCE), 2) FROM CARD_BONUS_PURSE WHERE LIMIT_DAY > 0 AND "
                                       "ID_CARD IN (") + ListedCards + ")");
  const std::string all = Read("all", 6);
  double total = 0;
  int books = 0, cards = 0;
  ASSERT_EQ(std::sscanf(all.c_str(), "%lf %d %d", &total, &books, &cards), 3) << all;
  EXPECT_EQ(books, 2) << Log();
  EXPECT_NEAR(total, balances, 0.01);
  EXPECT_GT(cards, 0);  // graphic numbers are 16-digit texts: a number cell keeps 15 digits

  // Small size with bonus purses: the balances are in column C.
  const std::string small = Read("small", 3);
  ASSERT_EQ(std::sscanf(small.c_str(), "%lf %d %d", &total, &books, &cards), 3) << small;
  EXPECT_EQ(books, 1);
  EXPECT_NEAR(total, balances + bonus, 0.01);
}

TEST_F(PlasticDeskRun, OneCheckedCardAndTheGroupsPageGiveEachCardOnce) {
  // One card checked on the cards page.
  const std::string card = std::to_string(static_cast<long long>(Sql(
      std::string("SELECT MIN(CAST(GRAFNUM AS INTEGER)) FROM CARD WHERE ID IN (") + ListedCards + ")")));
  ASSERT_EQ(Save("card", "--report 1 --check 'filter:GRAFNUM = ''" + card + "'''"), 0)
      << Log();
  const std::string one = Read("card", 2);
  int books = 0, cards = 0;
  double total = 0;
  ASSERT_EQ(std::sscanf(one.c_str(), "%lf %d %d", &total, &books, &cards), 3) << one;
  EXPECT_EQ(books, 1) << Log();
  EXPECT_EQ(cards, 1);

  // The groups page: the cards of every checked group, each card once.
  ASSERT_EQ(Save("groups", "--set 'PageControl1=Группы карт' --records qCARD_GROUP --report 0 --check all"), 0)
      << Log();
  const std::string groups = Read("groups", 6);
  ASSERT_EQ(std::sscanf(groups.c_str(), "%lf %d %d", &total, &books, &cards), 3) << groups;
  EXPECT_EQ(books, 1) << Log();
  EXPECT_NEAR(total,
              Sql("SELECT ROUND(SUM(BALANCE), 2) FROM PURSE WHERE LIMIT_DAY > 0 AND ID_CARD IN "
                  "(SELECT DISTINCT ID_CARD FROM CARD_SET_ITEM)"),
              0.01);
}

// E-mail to each record's own address splits the reports: one workbook per
// card, under the card's address (cards page) or its client's (groups page).
TEST_F(PlasticDeskRun, EMailSplitsTheReportsPerCardFromBothPages) {
  const int client = static_cast<int>(Sql(std::string("SELECT MIN(ID_CLIENT) FROM CARD WHERE ID IN (") + ListedCards +
                                          ") GROUP BY ID_CLIENT HAVING COUNT(*) > 1 ORDER BY 1 LIMIT 1"));
  ASSERT_EQ(Save("mail", "--report 1 --check 'filter:ID_CLIENT = " + std::to_string(client) + "'", "email"), 0)
      << Log();
  int books = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Home / "mail"))
    if (entry.path().extension() == ".xlsx") {
      ++books;
      EXPECT_EQ(entry.path().parent_path().parent_path().filename().string().rfind("card", 0), 0u) << entry.path();
    }
  EXPECT_EQ(books, static_cast<int>(Sql("SELECT COUNT(*) FROM CARD WHERE ID_CLIENT = " + std::to_string(client))));

  ASSERT_EQ(Save("groupmail", "--set 'PageControl1=Группы карт' --records qCARD_GROUP --report 0 --check 'filter:ID = 1' "
                              "--set rdgrpEMail=1",
                 "email"),
            0)
      << Log();
  books = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Home / "groupmail"))
    if (entry.path().extension() == ".xlsx") {
      ++books;
      EXPECT_EQ(entry.path().parent_path().parent_path().filename().string().rfind("client", 0), 0u) << entry.path();
    }
  EXPECT_EQ(books, static_cast<int>(Sql("SELECT COUNT(*) FROM CARD_SET_ITEM WHERE ID_GROUP = 1")));
}

// The group dialog answered from the console's answers file.
TEST_F(PlasticDeskRun, AGroupIsMadeThroughTheConsolesAnswers) {
  std::ofstream(Home / "answers.txt")
      << "dialog TFormCardGroupEdit EditNAME=Дальние_рейсы MemoDESCRIPTION=Из_консоли click=OkBtn\n";
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' --answers '" + (Home / "answers.txt").string() +
                "' run PlasticDesk --set btnINS_GROUP=click --report 1 --check all --mode save --folder '" +
                Home.string() + "'"),
            0)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CARD_SET WHERE NAME = 'Дальние_рейсы' AND DESCRIPTION = 'Из_консоли'"), 1);
}

// The turnovers of the first quarter of 2024: the report's total cost after
// the discount agrees with the servicings of the listed cards; the
// servicing turnover of one client's cards adds up to that client's total
// as the general reports count it (V_SERVICING_TRN by client).
TEST_F(PlasticDeskRun, TurnoversAgreeWithTheDatabaseAndWithTheGeneralReports) {
  ASSERT_EQ(Save("turnovers", "--report 2 --report 3 --report 5 --check all --period '01.01.2024;31.03.2024' "
                              "--set chbTotalSRV=1 --set chkReportTotals=1 --set chbTotalSRV5=1"),
            0)
      << Log();
  const double expected = Sql(std::string("SELECT ROUND(SUM(AFTER_SUMPRICE), 2) FROM V_SERVICING_TRN WHERE "
                                          "DATEOF >= 45292 AND DATEOF < 45383 AND ID_CARD IN (") + ListedCards + ")");
  // The last number of the row "Итого по отчету" of each workbook.
  const fs::path script = Home / "totals.py";
  std::ofstream(script) << "import glob, openpyxl, sys\n"
                           "for f in sorted(glob.glob(sys.argv[1] + '/*.xlsx')):\n"
                           "    ws = openpyxl.load_workbook(f).worksheets[0]\n"
                           "    for row in ws.iter_rows(values_only=True):\n"
                           "        if 'Итого по отчету' in row:\n"
                           "            print('%.2f' % [v for v in row if isinstance(v, (int, float))][-1])\n";
  const fs::path out = Home / "totals.txt";
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script.string() + "' '" + (Home / "turnovers").string() + "' > '" +
                         out.string() + "' 2>&1")
                            .c_str()),
            0);
  std::ifstream in(out);
  int books = 0;
  for (double total; in >> total; ++books) EXPECT_NEAR(total, expected, 0.01);
  EXPECT_EQ(books, 3) << Log();

  // One client's cards: their servicing turnover is the client's turnover.
  const int client = static_cast<int>(Sql(std::string("SELECT MIN(k.ID_CLIENT) FROM CARD k WHERE k.ID IN (") +
                                          ListedCards + ") AND k.ID IN (SELECT ID_CARD FROM V_SERVICING_TRN)"));
  ASSERT_EQ(Save("client", "--report 5 --check 'filter:ID_CLIENT = " + std::to_string(client) +
                               "' --period '01.01.2024;31.03.2024'"),
            0)
      << Log();
  const double clientTotal = Sql("SELECT ROUND(SUM(AFTER_SUMPRICE), 2) FROM V_SERVICING_TRN WHERE ID_CLIENT = " +
                                 std::to_string(client) + " AND DATEOF >= 45292 AND DATEOF < 45383");
  EXPECT_NE(clientTotal, 0);
  const std::string totals = (Home / "client").string();
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script.string() + "' '" + totals + "' > '" + out.string() + "' 2>&1")
                            .c_str()),
            0);
  std::ifstream client_in(out);
  double reported = 0;
  ASSERT_TRUE(client_in >> reported);
  EXPECT_NEAR(reported, clientTotal, 0.01);
}

}  // namespace
