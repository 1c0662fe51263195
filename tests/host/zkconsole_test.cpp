// zkconsole as its user runs it: commands, exit codes and messages.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "DBDriver.h"
#include "DemoGenerator.h"

namespace fs = std::filesystem;

namespace {

struct TRun {
  // The exit code, or -1 when the program was ended by a signal, so a crash cannot pass for one of
  // the expected codes.
  int Code;
  std::string Output;  // stdout and stderr
};

// Program is put unquoted at the start of a shell command, so it may also carry environment
// assignments before the path. Args is split into words by the shell. Standard input is empty, so
// a question from the program meets the end of input instead of hanging the test.
TRun RunProgram(const std::string& Program, const std::string& Args) {
  std::string command = Program + " " + Args + " </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A folder of the test with a small demo database in it.
class ZkConsoleTest : public ::testing::Test {
 protected:
  // Runs once per suite, not per test, so the tests of a suite share one database. The suite of
  // failure cases inherits this and makes the folder again after the other suite's teardown has
  // removed it, or the other way round; the path is the same because the process is.
  static void SetUpTestSuite() {
    Dir = new fs::path(fs::temp_directory_path() / ("zkconsole_test_" + std::to_string(::getpid())));
    fs::create_directories(*Dir);
    TDemoOptions options;
    options.Size = 1;
    WriteDemoDatabase((*Dir / "zk.db").string(), options);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*Dir);
    delete Dir;
  }

  // Puts the test's plug-in folder and database before Args. A case may give --db again in Args:
  // the one with /nonexistent/zk.db expects that path in the message, so the later option has to
  // win.
  static TRun Console(const std::string& Args) {
    return RunProgram(ZK_CONSOLE, "--plugins " + std::string(ZK_TEST_PLUGIN_DIR) + " --db " + (*Dir / "zk.db").string() +
                               " " + Args);
  }
  // Each call overwrites the same file, so a test can use one set of answers at a time. The
  // returned path goes after --answers.
  static std::string WriteAnswers(const std::string& Text) {
    std::string file = (*Dir / "answers.txt").string();
    std::ofstream(file) << Text;
    return file;
  }

  static fs::path* Dir;
};

fs::path* ZkConsoleTest::Dir = nullptr;

TEST_F(ZkConsoleTest, HelpAndListing) {
  TRun help = RunProgram(ZK_CONSOLE, "--help");
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Output.find("usage: zkconsole"), std::string::npos);

  TRun list = Console("list");
  EXPECT_EQ(list.Code, 0) << list.Output;
  EXPECT_NE(list.Output.find("TestDesk"), std::string::npos);
  EXPECT_NE(list.Output.find("7A3D5C10-4B2E-4F6A-9C81-2D5E6F708192  Тестовые Отчеты"), std::string::npos);

  // The name is given in lower case on purpose: plug-ins are found regardless of case. Reports are
  // numbered from 0, so the second one of TestDesk, "Остатки", is shown as [1].
  TRun details = Console("list testdesk");
  EXPECT_EQ(details.Code, 0) << details.Output;
  EXPECT_NE(details.Output.find("[1] 7A3D5C10-4B2E-4F6A-9C81-2D5E6F708194  Остатки"), std::string::npos);
  EXPECT_NE(details.Output.find("3 Рассылка отчетов по e-mail"), std::string::npos);
}

TEST_F(ZkConsoleTest, OpensAndClosesTheServiceWindow) {
  TRun open = Console("open TestDesk");
  EXPECT_EQ(open.Code, 0) << open.Output;
  // No --rights is given here, so this is the rights string that the console uses by default.
  EXPECT_NE(open.Output.find("rights \"1111\""), std::string::npos) << open.Output;
  EXPECT_NE(open.Output.find("Opened the window \"Тестовые Отчеты\" (TfrmTestDesk)"), std::string::npos);
  EXPECT_NE(open.Output.find("Closed the window"), std::string::npos);
}

TEST_F(ZkConsoleTest, BoxesAreAnsweredFromTheScenario) {
  // These rights make the window show an error box, which the scenario answers with OK; its first
  // line is a comment and answers nothing. The window still opens afterwards. The 0 after the
  // plug-in's name picks its first service.
  TRun open = Console("--rights 0111 --answers " + WriteAnswers("# the access-mode error\nbox OK\n") +
                      " open TestDesk 0");
  EXPECT_EQ(open.Code, 0) << open.Output;
  EXPECT_NE(open.Output.find("Неверный режим доступа: FMode = \"0111\""), std::string::npos) << open.Output;
  EXPECT_NE(open.Output.find("Opened the window"), std::string::npos);
}

struct FailureCase {
  // What follows the options that Console adds; empty means that no command is given.
  std::string Args;
  int Code;
  // A part of the expected output, not the whole of it.
  std::string Message;
};

// GoogleTest calls this to show a case in its messages; without it a failed case would be printed
// as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << "\"" << c.Args << "\""; }

class ZkConsoleFailureTest : public ZkConsoleTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ZkConsoleFailureTest, ClearMessageAndExitCode) {
  TRun run = Console(GetParam().Args);
  EXPECT_EQ(run.Code, GetParam().Code) << run.Output;
  EXPECT_NE(run.Output.find(GetParam().Message), std::string::npos) << run.Output;
  // A failing command must stop before a window opens, not merely report the failure afterwards.
  EXPECT_EQ(run.Output.find("Opened the window"), std::string::npos);
}

// The exit codes fall into three groups: 2 for a wrong command line or an unreadable answers file,
// 3 for a plug-in, service or report that is not found, and 1 for a failure while loading a
// plug-in or opening its window. A new case should keep to this division.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZkConsoleFailureTest,
    ::testing::Values(
        FailureCase{"", 2, "zkconsole: no command given"}, FailureCase{"--verbose list", 2, "unknown option --verbose"},
        FailureCase{"print TestDesk", 2, "unknown command \"print\""},
        FailureCase{"list NoDesk", 3, "No plug-in \"NoDesk\" in"},
        FailureCase{"list TestDesk Other", 3, "No service \"Other\""},
        FailureCase{"list TestDesk 0 7", 3, "has no report \"7\""},
        FailureCase{"open TestDesk Other", 3, "No service \"Other\""},
        FailureCase{"list " ZK_BINARY_DIR "/lib/libzk_rtl.so", 1, "is not a plug-in: it has no entry point GetServiceList"},
        FailureCase{"--rights 101 open TestDesk", 1, "did not open:\nНеверная строка прав доступа"},
        FailureCase{"--db /nonexistent/zk.db open TestDesk", 1, "No database \"/nonexistent/zk.db\""},
        FailureCase{"--answers /nonexistent/a.txt open TestDesk", 2, "Cannot read the answers file"}));

TEST_F(ZkConsoleTest, AFailureThatEscapesADestructorIsToldAndExitsWithOne) {
  // The assignment before the program's path sets the variable for this one run, so the other
  // tests' windows are freed normally. Console has no place for such a prefix, hence the full
  // command.
  const TRun run = RunProgram("ZK_TESTDESK_FAIL_ON_FREE=1 " + std::string(ZK_CONSOLE),
                              "--plugins " + std::string(ZK_TEST_PLUGIN_DIR) + " --db " + (*Dir / "zk.db").string() +
                                  " open TestDesk");
  EXPECT_EQ(run.Code, 1) << run.Output;
  EXPECT_NE(run.Output.find("zkconsole: TestDesk failed while it was freed"), std::string::npos) << run.Output;
}

TEST_F(ZkConsoleTest, BadAnswersFileIsRefusedBeforeAnyWindow) {
  TRun run = Console("--answers " + WriteAnswers("box Later\n") + " open TestDesk");
  EXPECT_EQ(run.Code, 2) << run.Output;
  // The message names the file and the line, here the first, so the user can find the wrong
  // answer.
  EXPECT_NE(run.Output.find("answers.txt:1: unknown box button \"Later\""), std::string::npos) << run.Output;
}

// Without --db the console makes the demo database beside itself.
TEST_F(ZkConsoleTest, DefaultDatabaseIsMadeBesideTheConsole) {
  fs::path bin = *Dir / "bin";
  fs::create_directories(bin);
  // The console is copied into a folder of the test because the default database is made beside
  // the program; run in place, it would leave one in the build's folder.
  fs::copy_file(ZK_CONSOLE, bin / "zkconsole");
  TRun run = RunProgram((bin / "zkconsole").string(), "--plugins " + std::string(ZK_TEST_PLUGIN_DIR) + " open TestDesk");
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_NE(run.Output.find("Creating the demo database " + (bin / "zk_demo.db").string()), std::string::npos)
      << run.Output;
  EXPECT_TRUE(fs::exists(bin / "zk_demo.db"));
  TRun again = RunProgram((bin / "zkconsole").string(), "--plugins " + std::string(ZK_TEST_PLUGIN_DIR) + " open TestDesk");
  EXPECT_EQ(again.Code, 0);
  // The second run finds the database of the first and uses it without making it again.
  EXPECT_EQ(again.Output.find("Creating"), std::string::npos);
}

// Writes the schema stamp, SQLite's user_version, and leaves the tables as they are. Stamp 0 is
// what a database has when nobody set one.
void StampDatabase(const fs::path& File, int Stamp) {
  DBConnect("sqlite:" + File.string())->ExecSQL("PRAGMA ZK.user_version = " + std::to_string(Stamp));
}

// A default database made by an older program (without the stamp of this
// one's schema) is made again; one given with --db is never touched, only
// named with what to do.
TEST_F(ZkConsoleTest, AnOlderDefaultDatabaseIsRemadeAndAGivenOneIsOnlyNamed) {
  // Shows that the fixture's database is current, so the stamp of 0 alone makes the copies below
  // count as old.
  EXPECT_EQ(DatabaseSchemaVersion((*Dir / "zk.db").string()), DemoSchemaVersion());
  const fs::path bin = *Dir / "bin_old";
  fs::create_directories(bin);
  fs::copy_file(ZK_CONSOLE, bin / "zkconsole");
  fs::copy_file(*Dir / "zk.db", bin / "zk_demo.db");
  StampDatabase(bin / "zk_demo.db", 0);
  TRun run = RunProgram((bin / "zkconsole").string(), "--plugins " + std::string(ZK_TEST_PLUGIN_DIR) + " open TestDesk");
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_NE(run.Output.find("Remaking the demo database " + (bin / "zk_demo.db").string()), std::string::npos)
      << run.Output;
  EXPECT_EQ(DatabaseSchemaVersion((bin / "zk_demo.db").string()), DemoSchemaVersion());

  const fs::path given = *Dir / "given.db";
  fs::copy_file(*Dir / "zk.db", given, fs::copy_options::overwrite_existing);
  StampDatabase(given, 0);
  // Taken after StampDatabase, which itself writes to the file. From here on the time must not
  // change.
  const auto written = fs::last_write_time(given);
  run = RunProgram(ZK_CONSOLE, "--plugins " + std::string(ZK_TEST_PLUGIN_DIR) + " --db " + given.string() +
                                   " open TestDesk");
  // An older database given by the user is no failure: the window opens and the message is only a
  // warning.
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_NE(run.Output.find("the database \"" + given.string() + "\" was made by an older program"),
            std::string::npos)
      << run.Output;
  EXPECT_NE(run.Output.find("zk_demo_db --out " + given.string()), std::string::npos) << run.Output;
  EXPECT_EQ(DatabaseSchemaVersion(given.string()), 0);
  EXPECT_EQ(fs::last_write_time(given), written);
}

// Consoles started together beside a missing default database each build
// in a temporary file of their own; the first in place is the one all use.
TEST_F(ZkConsoleTest, ConsolesThatMakeTheDefaultDatabaseAtOnceAllSucceed) {
  const fs::path bin = *Dir / "bin_many";
  fs::create_directories(bin);
  fs::copy_file(ZK_CONSOLE, bin / "zkconsole");
  std::string script;
  // Each console runs in a background subshell that stores its output in outN and its exit code in
  // rcN.
  for (int i = 0; i < 4; ++i)
    script += "(" + (bin / "zkconsole").string() + " --plugins " + ZK_TEST_PLUGIN_DIR + " open TestDesk > " +
              (bin / ("out" + std::to_string(i))).string() + " 2>&1; echo $? > " +
              (bin / ("rc" + std::to_string(i))).string() + ") & ";
  // The single quotes keep the outer shell from expanding $?, so each subshell writes its own
  // console's code. A plain wait returns 0 whatever the consoles returned, so this line proves
  // only that the script ran; the codes are read below.
  ASSERT_EQ(std::system(("sh -c '" + script + "wait'").c_str()), 0);
  for (int i = 0; i < 4; ++i) {
    std::ifstream rc(bin / ("rc" + std::to_string(i))), out(bin / ("out" + std::to_string(i)));
    const std::string output{std::istreambuf_iterator<char>(out), {}};
    // Stays -1 when the file is missing or empty, so a console that left no code fails the check.
    int code = -1;
    rc >> code;
    EXPECT_EQ(code, 0) << output;
  }
  EXPECT_EQ(DatabaseSchemaVersion((bin / "zk_demo.db").string()), DemoSchemaVersion());
  for (const auto& entry : fs::directory_iterator(bin))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
