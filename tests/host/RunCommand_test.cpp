// zkconsole run: reports run from the command line in a report-list
// window, delivered in each mode, with the window's summary and exit codes.
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "../Source/FormReposit/SmtpSink.h"
#include "DemoGenerator.h"

namespace fs = std::filesystem;

namespace {

struct TConsoleRun {
  int Code;
  std::string Output;  // stdout and stderr
};

// A host folder with Settings.ini and a small demo database of its own.
class RunCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("zk_run_test_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    TDemoOptions options;
    options.Size = 1;
    WriteDemoDatabase((Dir / "zk.db").string(), options);
  }
  void TearDown() override { fs::remove_all(Dir); }

  TConsoleRun Console(const std::string& Args) const {
    const std::string command = "ZK_HOME=" + Dir.string() + " " + ZK_CONSOLE + " --plugins " + ZK_TEST_PLUGIN_DIR +
                                " --db " + (Dir / "zk.db").string() + " " + Args + " </dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }
  void Settings(const std::string& Text) const { std::ofstream(Dir / "Settings.ini") << Text; }
  std::string Path(const std::string& Name) const { return (Dir / Name).string(); }

  fs::path Dir;
};

bool Has(const TConsoleRun& Run, const std::string& Text) { return Run.Output.find(Text) != std::string::npos; }

TEST_F(RunCommandTest, SavesTheTickedReportsForTheCheckedRecords) {
  const TConsoleRun run = Console("run ReportDesk --report 0 --report Остатки --check all --mode save --folder " +
                                  Path("out"));
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_TRUE(fs::exists(Path("out/Оборот_клиентов.xlsx")));
  EXPECT_TRUE(fs::exists(Path("out/Остатки.xlsx")));
  EXPECT_TRUE(Has(run, "Checked 3 of the records of cdsClients"));
  EXPECT_TRUE(Has(run, Path("out/Остатки.xlsx")));
}

TEST_F(RunCommandTest, ARefusedRecordFailsTheRunAndThePreparedReportsStay) {
  const TConsoleRun run = Console("run ReportDesk --report 0 --check 1,2 --mode email --folder " + Path("send"));
  EXPECT_EQ(run.Code, 1) << run.Output;
  EXPECT_TRUE(Has(run, "Бета"));
  EXPECT_TRUE(Has(run, "Keeping the prepared reports"));
  bool prepared = false;
  for (const auto& entry : fs::recursive_directory_iterator(Path("send/alfa@x.ru")))
    prepared |= entry.path().filename() == "Оборот_клиентов.xlsx";
  EXPECT_TRUE(prepared);
}

TEST_F(RunCommandTest, ContradictingOptionsStopTheRun) {
  const TConsoleRun run = Console("run ReportDesk --report 1 --check all --set chkUseIncomes=1 "
                                  "--set chkUseExpenses=1 --mode save --folder " + Path("out"));
  EXPECT_EQ(run.Code, 1) << run.Output;
  EXPECT_TRUE(Has(run, "Доходы и расходы не выбираются вместе"));
  EXPECT_FALSE(fs::exists(Path("out/Остатки.xlsx")));
}

TEST_F(RunCommandTest, BadInputGivesItsExitCode) {
  struct Case {
    std::string Args;
    int Code;
    std::string Message;
  };
  const Case cases[] = {
      {"run ReportDesk --report 7", 3, "has no report \"7\""},
      {"run ReportDesk --report 0 --mode fax", 2, "--mode is show, print, save or email"},
      {"run ReportDesk --check all", 2, "run needs at least one --report"},
      {"run ReportDesk --report 0 --set chkNothing=1", 1, "has no chkNothing"},
      {"run ReportDesk --report 0 --check 1,99", 3, "Not every record"},
      {"run ReportDesk --report 0 --send", 2, "--send needs --mode email"},
      {"run TestDesk --report 0", 1, "has no RepItemBox (is it a report-list window?)"},
  };
  for (const Case& c : cases) {
    const TConsoleRun run = Console(c.Args);
    EXPECT_EQ(run.Code, c.Code) << c.Args << "\n" << run.Output;
    EXPECT_TRUE(Has(run, c.Message)) << c.Args << "\n" << run.Output;
  }
}

TEST_F(RunCommandTest, RunOptionsFromAFile) {
  std::ofstream(Path("run.txt")) << "# the clients' turnover\nreport 0\ncheck filter:NAME='Гамма'\nmode save\n"
                                 << "folder " << Path("out") << "\n";
  const TConsoleRun run = Console("run ReportDesk --from " + Path("run.txt"));
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_TRUE(Has(run, "Checked 1 of the records"));
  EXPECT_TRUE(fs::exists(Path("out/Оборот_клиентов.xlsx")));
}

TEST_F(RunCommandTest, SendsThePreparedReports) {
  if (!SmtpSinkAvailable()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  TSmtpSink sink(Dir / "sink", {});
  ASSERT_NE(sink.Port, 0);
  Settings("[E-MAIL]\nSrv=127.0.0.1\nPort=" + std::to_string(sink.Port) +
           "\nFrom=reports@zk.ru\nSendErrorCount=1\nSendErrorTimeOut=0\n");
  const TConsoleRun run =
      Console("run ReportDesk --report 0 --check 1,3 --mode email --folder " + Path("send") + " --send");
  EXPECT_EQ(run.Code, 0) << run.Output;
  const std::vector<fs::path> letters = sink.Letters();
  ASSERT_EQ(letters.size(), 2u) << run.Output;
  EXPECT_EQ(ZipNames(letters[0] / "Reports.zip"), (std::vector<std::string>{"Оборот_клиентов.xlsx"}));
}

}  // namespace
