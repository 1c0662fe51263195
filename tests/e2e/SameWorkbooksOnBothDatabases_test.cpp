// The same demo centre (same size and seed) on SQLite and on PostgreSQL
// gives the same workbooks: the console runs GeneralDesk's service, outlet
// and servicing turnover reports over both, and every cell agrees (texts,
// numbers to the cent, formulas, styles, merged areas; print times aside).
// Two consoles on one PostgreSQL schema at once give the same workbooks too:
// their marks and id lists stay their own and neither waits for the other.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PgTestDatabase.h"
#include "WorkbookCompare.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const char* const Reports[] = {"Оборот_по_услугам", "Оборот_по_ТО", "Оборот_по_обслуживанию"};

class SameWorkbooks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    Uri = PgTestUri(&whyNot);
    if (Uri.empty()) GTEST_SKIP() << whyNot;
    Schema = std::make_unique<TPgTestSchema>(Uri, "E");
    Home = fs::temp_directory_path() / ("zk_same_" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home);
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    Database = (Home / "demo.db").string();
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7", "sqlite-demo"), 0) << Log("sqlite-demo");
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Uri + "' --schema " + Schema->Name() + " --size 12 --seed 7", "pg-demo"),
              0)
        << Log("pg-demo");
  }
  void TearDown() override {
    if (!Home.empty()) fs::remove_all(Home);
  }

  std::string PgDatabase() const { return PgUriWith(Uri, "schema=" + Schema->Name()); }

  // The console's run of the three reports into folder `name`, as a shell
  // command line.
  std::string ReportRun(const std::string& database, const std::string& name) {
    fs::create_directories(Home / name);
    return "ZK_HOME='" + Home.string() + "' " + Bin + "zkconsole --db '" + database +
           "' run GeneralDesk --report 2 --report 3 --report 6 --check all --period '01.01.2024;31.03.2024' "
           "--mode save --folder '" +
           (Home / name).string() + "' > '" + (Home / (name + ".log")).string() + "' 2>&1";
  }

  int Run(const std::string& command, const std::string& log) {
    const std::string line = "ZK_HOME='" + Home.string() + "' " + command + " > '" + (Home / (log + ".log")).string() +
                             "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int Shell(const std::string& line) {
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Log(const std::string& name) const {
    std::ifstream in(Home / (name + ".log"));
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string Saved(const std::string& folder, const std::string& caption) const {
    if (fs::exists(Home / folder))
      for (const auto& entry : fs::directory_iterator(Home / folder))
        if (entry.path().filename().string().ends_with("_" + caption + ".xlsx")) return entry.path().string();
    ADD_FAILURE() << "no workbook " << caption << " in " << folder << "\n" << Log(folder);
    return {};
  }

  void ExpectSameReports(const std::string& left, const std::string& right) {
    for (const char* caption : Reports) {
      SCOPED_TRACE(std::string(caption) + ": " + left + " / " + right);
      const std::string a = Saved(left, caption), b = Saved(right, caption);
      if (a.empty() || b.empty()) continue;
      const std::vector<std::string> differences = CompareWorkbooks(a, b);
      std::string text;
      for (const std::string& d : differences) text += d + "\n";
      EXPECT_TRUE(differences.empty()) << text;
    }
  }

  std::string Uri;
  std::unique_ptr<TPgTestSchema> Schema;
  fs::path Home;
  std::string Database;
};

TEST_F(SameWorkbooks, ReportsFromSQLiteAndPostgreSQLAgreeCellByCell) {
  ASSERT_EQ(Shell(ReportRun(Database, "sqlite")), 0) << Log("sqlite");
  ASSERT_EQ(Shell(ReportRun(PgDatabase(), "pg")), 0) << Log("pg");
  ExpectSameReports("sqlite", "pg");
}

TEST_F(SameWorkbooks, TwoConsolesOnOneServerAtOnceGetTheSameWorkbooks) {
  ASSERT_EQ(Shell(ReportRun(Database, "sqlite")), 0) << Log("sqlite");
  // Both mark every client, fill their id lists and save at the same time.
  const int status = Shell("(" + ReportRun(PgDatabase(), "first") + ") & first=$!; (" +
                           ReportRun(PgDatabase(), "second") + ") & second=$!; wait $first && wait $second");
  EXPECT_EQ(status, 0) << Log("first") << Log("second");
  ExpectSameReports("sqlite", "first");
  ExpectSameReports("sqlite", "second");
}

TEST(WorkbookCompare, NamesEveryDifferingCellAndLeavesPrintTimesAside) {
  const fs::path dir = fs::temp_directory_path() / ("zk_cmp_" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto write = [&](const std::string& name, double amount, const std::string& stamp, bool merge) {
    TWorkbook book;
    TWorksheet& sheet = book.AddSheet("Лист1");
    sheet.SetValue(1, 1, TXLValue("Итого"));
    sheet.SetValue(1, 2, TXLValue(amount));
    sheet.SetValue(2, 1, TXLValue("Сформирован " + stamp));
    if (merge) sheet.Merge({3, 1, 3, 2});
    book.SaveToFile((dir / name).string());
    return (dir / name).string();
  };
  const std::string a = write("a.xlsx", 10.004, "17.12.2026 14:13:28", false);
  const std::string same = write("b.xlsx", 10.001, "01.01.2027 09:00:00", false);
  const std::string other = write("c.xlsx", 10.02, "17.12.2026 14:13:28", true);
  EXPECT_TRUE(CompareWorkbooks(a, same).empty());
  const std::vector<std::string> differences = CompareWorkbooks(a, other);
  ASSERT_EQ(differences.size(), 2u);
  EXPECT_NE(differences[0].find("R1C2"), std::string::npos) << differences[0];
  EXPECT_NE(differences[1].find("merged"), std::string::npos) << differences[1];
  EXPECT_EQ(CompareWorkbooks(a, same, {}).size(), 1u);  // the print time counts when nothing is left aside
  fs::remove_all(dir);
}

}  // namespace
