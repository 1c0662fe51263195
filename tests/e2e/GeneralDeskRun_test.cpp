// The main job end to end: the console opens GeneralDesk over a fresh demo
// database, checks every client, runs the service, outlet and servicing
// turnover reports for the first quarter of 2024 in save mode, and the saved
// workbooks' client totals agree with sums taken from the database by SQL.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "DBDriver.h"
#include "DateTime.h"
#include "Workbook.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const std::string TotalPrefix = "Итого по клиенту ";
// The first quarter of 2024 to its last second, as the console is given it.
const std::string Period = "01.01.2024 00:00:00;31.03.2024 23:59:59";
const TDateTime PeriodBegin = EncodeDate(2024, 1, 1);
const TDateTime PeriodEnd = EncodeDateTime(2024, 3, 31, 23, 59, 59, 0);

struct TClientTotals {
  double BeforeSum = 0, Discount = 0, AfterSum = 0;
  int Rows = 0;
};

class GeneralDeskRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = fs::temp_directory_path() / ("zk_e2e_" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home / "out");
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin
                                         << "ReportTemplates/\n";
    Database = (Home / "demo.db").string();
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7"), 0);
  }
  void TearDown() override { fs::remove_all(Home); }

  int Run(const std::string& command) {
    std::string line = "ZK_HOME='" + Home.string() + "' " + command + " > '" +
                       (Home / "console.log").string() + "' 2>&1";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Log() const {
    std::ifstream in(Home / "console.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Client totals by client name from the database, as the reports sum them.
  std::map<std::string, TClientTotals> ExpectedTotals() const {
    auto db = DBConnect("sqlite:" + Database);
    auto rows = db->OpenQuery(
        "SELECT c.NAME, SUM(t.BEFORE_SUMPRICE), SUM(t.AFTER_DISCOUNT), SUM(t.AFTER_SUMPRICE), COUNT(*) "
        "FROM V_SERVICING_TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "WHERE t.DATEOF >= :B AND t.DATEOF <= :E GROUP BY c.NAME",
        {{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}});
    std::map<std::string, TClientTotals> totals;
    while (rows->Next())
      totals[rows->Value(0).AsString()] = {rows->Value(1).AsDouble(), rows->Value(2).AsDouble(),
                                           rows->Value(3).AsDouble(), rows->Value(4).AsInteger()};
    return totals;
  }

  // The saved workbook whose name ends with the report's caption (the name
  // starts with the period's end and the client's contract).
  std::string Saved(const std::string& caption) const {
    for (const auto& entry : fs::directory_iterator(Home / "out")) {
      std::string name = entry.path().filename().string();
      if (name.size() > caption.size() && name.ends_with("_" + caption + ".xlsx")) return entry.path().string();
    }
    ADD_FAILURE() << "no saved workbook for " << caption << "\n" << Log();
    return {};
  }

  // The clients the window offers by default (firms whose contract makes
  // them clients) that were served in the period.
  std::set<std::string> ServedFirmClients() const {
    auto db = DBConnect("sqlite:" + Database);
    auto rows = db->OpenQuery(
        "SELECT DISTINCT c.NAME FROM V_SERVICING_TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "WHERE c.WHO = 1 AND c.CLIENTTYPE = 0 AND t.DATEOF >= :B AND t.DATEOF <= :E",
        {{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}});
    std::set<std::string> names;
    while (rows->Next()) names.insert(rows->Value(0).AsString());
    return names;
  }

  // The numbers of each "Итого по клиенту" row of a saved report, by client.
  std::map<std::string, std::vector<double>> ReportTotals(const std::string& caption) const {
    TWorkbook book;
    book.LoadFromFile(Saved(caption));
    const TWorksheet& sheet = book.Sheet(0);
    std::map<std::string, std::vector<double>> totals;
    for (int row = 1; row <= sheet.LastRow(); ++row) {
      TXLValue label = sheet.Value(row, 1);
      if (!label.IsString() || label.String().rfind(TotalPrefix, 0) != 0) continue;
      std::vector<double>& numbers = totals[label.String().substr(TotalPrefix.size())];
      for (int col = 2; col <= 30; ++col)
        if (TXLValue v = sheet.Value(row, col); v.IsNumber()) numbers.push_back(v.Number());
    }
    return totals;
  }

  fs::path Home;
  std::string Database;
};

TEST_F(GeneralDeskRun, SavesThreeReportsWhoseClientTotalsAgreeWithTheDatabase) {
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run GeneralDesk --report 2 --report 3 --report 6 "
                "--check all --period '" + Period + "' --mode save --folder '" +
                (Home / "out").string() + "'"),
            0)
      << Log();

  const auto expected = ExpectedTotals();
  ASSERT_FALSE(expected.empty());

  // Service turnover: quantity, cost, cost at terminal prices, discount,
  // cost with discount, the same at terminal prices.
  const auto services = ReportTotals("Оборот_по_услугам");
  std::set<std::string> reported;
  for (const auto& [client, sums] : services) reported.insert(client);
  ASSERT_FALSE(reported.empty()) << Log();
  EXPECT_EQ(reported, ServedFirmClients());
  for (const auto& [client, sums] : services) {
    SCOPED_TRACE(client);
    ASSERT_TRUE(expected.count(client));
    ASSERT_GE(sums.size(), 5u);
    EXPECT_NEAR(sums[1], expected.at(client).BeforeSum, 0.005);
    EXPECT_NEAR(sums[3], expected.at(client).Discount, 0.005);
    EXPECT_NEAR(sums[4], expected.at(client).AfterSum, 0.005);
  }

  // Outlet turnover: cost, discount, cost with discount per client.
  const auto outlets = ReportTotals("Оборот_по_ТО");
  ASSERT_EQ(outlets.size(), services.size());
  for (const auto& [client, sums] : outlets) {
    SCOPED_TRACE(client);
    ASSERT_TRUE(services.count(client));
    ASSERT_EQ(sums.size(), 3u);
    EXPECT_NEAR(sums[0], expected.at(client).BeforeSum, 0.005);
    EXPECT_NEAR(sums[1], expected.at(client).Discount, 0.005);
    EXPECT_NEAR(sums[2], expected.at(client).AfterSum, 0.005);
  }

  // Servicing turnover: one row per transaction, so a workbook at least as
  // long as the reported clients' transactions of the period.
  TWorkbook trn;
  trn.LoadFromFile(Saved("Оборот_по_обслуживанию"));
  int transactions = 0;
  for (const auto& [client, sums] : services) transactions += expected.at(client).Rows;
  EXPECT_GE(trn.Sheet(0).LastRow(), transactions);
}

}  // namespace
