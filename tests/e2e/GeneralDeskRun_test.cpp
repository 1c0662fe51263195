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
#include <algorithm>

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

  // A period end given as a date alone is the end of that day, and the title says so.
  {
    TWorkbook book;
    book.LoadFromFile(Saved("Оборот_по_услугам"));
    bool titled = false;
    for (int row = 1; row <= 10 && !titled; ++row)
      for (int col = 1; col <= 10 && !titled; ++col)
        if (TXLValue v = book.Sheet(0).Value(row, col); v.IsString())
          titled = v.String().find("по 31.03.2024 23:59:59") != std::string::npos;
    EXPECT_TRUE(titled) << "the title names the end of the 31st";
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

// --- File names of saved reports ------------------------------------------------------------------

class GeneralDeskNames : public GeneralDeskRun {
 protected:
  // A firm served in the period, whose row the window offers by default.
  int ServedFirm() const {
    auto db = DBConnect("sqlite:" + Database);
    return db->Scalar("SELECT MIN(c.ID) FROM V_SERVICING_TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                      "WHERE c.WHO = 1 AND c.CLIENTTYPE = 0 AND t.DATEOF >= :B AND t.DATEOF < :E",
                      {{"B", Variant(EncodeDate(2024, 1, 1))}, {"E", Variant(EncodeDate(2024, 4, 1))}})
        .AsInteger();
  }
  void SetClient(int Id, const std::string& Column, const std::string& Value) const {
    auto db = DBConnect("sqlite:" + Database);
    db->ExecSQL("UPDATE CLIENT SET " + Column + " = :V WHERE ID = :ID", {{"V", Variant(Value)}, {"ID", Variant(Id)}});
  }
  int SaveReport6(int Id) {
    return Run(Bin + "zkconsole --db '" + Database + "' run GeneralDesk --report 6 --check " + std::to_string(Id) +
               " --period '01.01.2024;31.03.2024' --mode save --folder '" + (Home / "out").string() + "'");
  }
  // Every file under the folder, by path relative to it.
  std::vector<std::string> FilesUnder(const fs::path& Folder) const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Folder))
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), Folder).string());
    std::sort(files.begin(), files.end());
    return files;
  }
};

// The name checked for uniqueness is the name written: a second run of the
// same report for a contract with blanks and a slash keeps the first file.
TEST_F(GeneralDeskNames, ASecondRunKeepsTheFirstWorkbook) {
  const int id = ServedFirm();
  ASSERT_GT(id, 0);
  SetClient(id, "DOGOVOR", "№ 10/21 от 01.01.2024");
  ASSERT_EQ(SaveReport6(id), 0) << Log();
  const std::vector<std::string> first = FilesUnder(Home / "out");
  ASSERT_EQ(first.size(), 1u) << Log();
  EXPECT_NE(first[0].find("10_21_от_01.01.2024"), std::string::npos) << first[0];
  const auto written = fs::last_write_time(Home / "out" / first[0]);
  ASSERT_EQ(SaveReport6(id), 0) << Log();
  const std::vector<std::string> both = FilesUnder(Home / "out");
  ASSERT_EQ(both.size(), 2u) << Log();
  EXPECT_EQ(fs::last_write_time(Home / "out" / first[0]), written);
}

// A contract far longer than a file name may be: the name is cut to the
// file system's 255 bytes and the workbook is saved.
TEST_F(GeneralDeskNames, ALongContractGivesAShortenedName) {
  const int id = ServedFirm();
  ASSERT_GT(id, 0);
  std::string contract;
  for (int i = 0; i < 300; ++i) contract += i % 2 ? "Д" : "7";
  SetClient(id, "DOGOVOR", contract);
  ASSERT_EQ(SaveReport6(id), 0) << Log();
  const std::vector<std::string> files = FilesUnder(Home / "out");
  ASSERT_EQ(files.size(), 1u) << Log();
  EXPECT_LE(fs::path(files[0]).filename().string().size(), 255u);
  EXPECT_TRUE(files[0].ends_with(".xlsx")) << files[0];
  ASSERT_EQ(SaveReport6(id), 0) << Log();  // and a numbered second one still fits
  EXPECT_EQ(FilesUnder(Home / "out").size(), 2u) << Log();
}

// A client named ".." with a folder per client: the workbook stays inside
// the chosen folder.
TEST_F(GeneralDeskNames, AClientNamedDotDotStaysInsideTheFolder) {
  const int id = ServedFirm();
  ASSERT_GT(id, 0);
  std::ofstream(Home / "Settings.ini", std::ios::app) << "[FACT_AUTOSAVE]\nAddNameToPath=1\n";
  for (const char* name : {"..", "."}) {
    SetClient(id, "NAME", name);
    ASSERT_EQ(SaveReport6(id), 0) << Log();
  }
  for (const auto& entry : fs::directory_iterator(Home))
    EXPECT_FALSE(entry.path().extension() == ".xlsx") << entry.path();
  const std::vector<std::string> files = FilesUnder(Home / "out");
  ASSERT_EQ(files.size(), 2u) << Log();
  EXPECT_TRUE(files[0].starts_with("_/") || files[0].starts_with("__/")) << files[0];
  EXPECT_TRUE(files[1].starts_with("_/") || files[1].starts_with("__/")) << files[1];
}

}  // namespace
