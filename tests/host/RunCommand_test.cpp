// zkconsole run: reports run from the command line in a report-list
// window, delivered in each mode, with the window's summary and exit codes.
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "../Source/FormReposit/SmtpSink.h"
#include "DemoGenerator.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

struct TConsoleRun {
  // Exit status of the console, or -1 when it did not end by itself, for example through a signal.
  int Code;
  std::string Output;  // stdout and stderr
};

// A host folder with Settings.ini and a small demo database of its own.
class RunCommandTest : public ::testing::Test {
 protected:
  // The process id and the test name make the folder unique, so tests run in parallel by separate
  // processes do not share a database or settings. A leftover of the same name is removed first,
  // because several tests check that a file does not exist.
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

  // Runs the real console through the shell and waits for its end. Args goes into the command
  // unquoted, so a caller must quote what the shell would split or expand; some tests use this to
  // make odd bytes with printf. Env stands in front as variable assignments for this one command.
  // Standard input is /dev/null, so a question to the operator meets the end of input and cannot
  // hang the test.
  TConsoleRun Console(const std::string& Args) const {
    const std::string command = Env + " ZK_HOME=" + Dir.string() + " " + ZK_CONSOLE + " --plugins " +
                                ZK_TEST_PLUGIN_DIR + " --db " + (Dir / "zk.db").string() + " " + Args +
                                " </dev/null 2>&1";
    // The pipe is read to its end before pclose; waiting first could block for good once the
    // console had filled the pipe.
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }
  // Replaces the whole Settings.ini, so a second call drops what the first one wrote. The stream
  // closes at the end of the statement, before the next console starts.
  void Settings(const std::string& Text) const { std::ofstream(Dir / "Settings.ini") << Text; }
  std::string Path(const std::string& Name) const { return (Dir / Name).string(); }

  // Reads the file byte for byte. A file that does not exist gives an empty string, so a check
  // that some text is absent also passes when there is no file.
  std::string Text(const std::string& Name) const {
    std::ifstream in(Dir / Name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The regular files under a folder of the test, as paths relative to it.
  std::set<std::string> FilesUnder(const std::string& Name) const {
    std::set<std::string> files;
    // With the error code a missing folder yields an empty set instead of an exception.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(Dir / Name, ec))
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), Dir / Name).string());
    return files;
  }

  fs::path Dir;
  std::string Env;  // variables set for the console ("PATH=... DISPLAY=:9")
};

bool Has(const TConsoleRun& Run, const std::string& Text) { return Run.Output.find(Text) != std::string::npos; }

TEST_F(RunCommandTest, SavesTheTickedReportsForTheCheckedRecords) {
  // The two reports are picked in different ways, by index and by name, and "all" checks the three
  // client records of the demo database.
  const TConsoleRun run = Console("run ReportDesk --report 0 --report Остатки --check all --mode save --folder " +
                                  Path("out"));
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_TRUE(fs::exists(Path("out/Оборот_клиентов.xlsx")));
  EXPECT_TRUE(fs::exists(Path("out/Остатки.xlsx")));
  EXPECT_TRUE(Has(run, "Checked 3 of the records of cdsClients"));
  EXPECT_TRUE(Has(run, Path("out/Остатки.xlsx")));
}

TEST_F(RunCommandTest, ARefusedRecordFailsTheRunAndThePreparedReportsStay) {
  // Client 2 is refused and named in the output, which makes the exit code 1. The reports made for
  // client 1 stay in the folder of that client's address.
  const TConsoleRun run = Console("run ReportDesk --report 0 --check 1,2 --mode email --folder " + Path("send"));
  EXPECT_EQ(run.Code, 1) << run.Output;
  EXPECT_TRUE(Has(run, "Бета"));
  EXPECT_TRUE(Has(run, "Keeping the prepared reports"));
  bool prepared = false;
  // Searches the whole tree, so the test does not depend on how the folders below the address are
  // named.
  for (const auto& entry : fs::recursive_directory_iterator(Path("send/alfa@x.ru")))
    prepared |= entry.path().filename() == "Оборот_клиентов.xlsx";
  EXPECT_TRUE(prepared);
}

TEST_F(RunCommandTest, ContradictingOptionsStopTheRun) {
  // Each option is valid by itself; the pair is refused when the report is to run, so the exit
  // code is 1 and not the 2 of a bad command line.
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
  // The codes tell three kinds of failure apart: 2 for a bad command line, 3 for a report that is
  // not found, 1 for something the opened window lacks. In the printf row the value is argument
  // 12, counted from --plugins as 1, and "edtNote=" takes 8 bytes, so the octal 317, which is
  // 0xCF, is byte 9. The message shows a replacement character for either bad byte.
  const Case cases[] = {
      {"run ReportDesk --report 7", 3, "has no report \"7\""},
      {"run ReportDesk --report 0 --mode fax", 2, "--mode is show, print, save or email"},
      {"run ReportDesk --check all", 2, "run needs at least one --report"},
      {"run ReportDesk --report 0 --set chkNothing=1", 1, "has no chkNothing"},
      {"run ReportDesk --report 0 --check 1,99", 2, "--check 1,99: no record 99 (ID) in cdsClients"},
      {"run ReportDesk --report 0 --check 1 --set \"$(printf 'edtNote=\\317\\345x')\"", 2,
       "argument 12 (\"edtNote=\xef\xbf\xbd\xef\xbf\xbdx\") is not UTF-8 at byte 9 (0xCF)"},
      {"run ReportDesk --report 0 --send", 2, "--send needs --mode email"},
      {"run TestDesk --report 0", 1, "has no RepItemBox (is it a report-list window?)"},
  };
  for (const Case& c : cases) {
    const TConsoleRun run = Console(c.Args);
    EXPECT_EQ(run.Code, c.Code) << c.Args << "\n" << run.Output;
    EXPECT_TRUE(Has(run, c.Message)) << c.Args << "\n" << run.Output;
  }
}

// Text from a terminal or file in another code page is refused where it
// is wrong, before any window opens.
TEST_F(RunCommandTest, AnswersAndRunFilesThatAreNotUtf8AreRefusedWithTheLineAndByte) {
  std::ofstream(Path("answers.txt")) << "box OK\ndialog * edtName=\xcf\xe5 result=OK\n";
  TConsoleRun run = Console("--answers " + Path("answers.txt") + " run ReportDesk --report 0 --check 1");
  EXPECT_EQ(run.Code, 2) << run.Output;
  EXPECT_TRUE(Has(run, "answers.txt\" is not UTF-8 at line 2, byte 18 (0xCF)")) << run.Output;
  // "set edtNote=" is 12 bytes long, which puts 0xFF at byte 13.
  std::ofstream(Path("run.txt")) << "report 0\nset edtNote=\xff\n";
  run = Console("run ReportDesk --from " + Path("run.txt"));
  EXPECT_EQ(run.Code, 2) << run.Output;
  EXPECT_TRUE(Has(run, "run.txt\" is not UTF-8 at line 2, byte 13 (0xFF)")) << run.Output;
  EXPECT_FALSE(Has(run, "Opened the window")) << run.Output;
  // The window stores its settings in this file, so its absence confirms that no window got that
  // far.
  EXPECT_FALSE(fs::exists(Dir / "ComFormGFG.INI"));
}

TEST_F(RunCommandTest, RunOptionsFromAFile) {
  // A run file holds one option a line, without the dashes, and may have comments. The filter
  // picks a record by a field's value, here a single client, instead of by ID.
  std::ofstream(Path("run.txt")) << "# the clients' turnover\nreport 0\ncheck filter:NAME='Гамма'\nmode save\n"
                                 << "folder " << Path("out") << "\n";
  const TConsoleRun run = Console("run ReportDesk --from " + Path("run.txt"));
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_TRUE(Has(run, "Checked 1 of the records"));
  EXPECT_TRUE(fs::exists(Path("out/Оборот_клиентов.xlsx")));
}

TEST_F(RunCommandTest, SendsThePreparedReports) {
  // The sink needs a Python package; without it the test is skipped rather than failed.
  if (!SmtpSinkAvailable()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  TSmtpSink sink(Dir / "sink", {});
  ASSERT_NE(sink.Port, 0);
  // The port is known only once the sink runs, so the settings must be written after it and before
  // the console starts.
  Settings("[E-MAIL]\nSrv=127.0.0.1\nPort=" + std::to_string(sink.Port) +
           "\nFrom=reports@zk.ru\nSendErrorCount=1\nSendErrorTimeOut=0\n");
  const TConsoleRun run =
      Console("run ReportDesk --report 0 --check 1,3 --mode email --folder " + Path("send") + " --send");
  EXPECT_EQ(run.Code, 0) << run.Output;
  const std::vector<fs::path> letters = sink.Letters();
  // One letter for each of the two checked clients, with the workbook packed into a zip file.
  ASSERT_EQ(letters.size(), 2u) << run.Output;
  EXPECT_EQ(ZipNames(letters[0] / "Reports.zip"), (std::vector<std::string>{"Оборот_клиентов.xlsx"}));
  EXPECT_TRUE(Has(run, "[mail] Sent 2 letter(s) to 2 address(es)\n")) << run.Output;
}

// --- Values reach the window as values ------------------------------------------------

TEST_F(RunCommandTest, FoldersHoldingSeparatorsAndQuotesAreFoldersAndNothingElse) {
  // These names contain the characters that separate or quote settings. If a name were pasted into
  // a settings text unescaped, "a;b" would end up as the folder "a" and the fourth name as "z";
  // the checks after the loop look for exactly those.
  for (const std::string folder : {"a;b", "d;unique=0", "q \"x\" y=1", "mode=email;sendfolder=z", "o'k"}) {
    SCOPED_TRACE(folder);
    fs::create_directories(Dir / folder);
    std::ofstream(Dir / folder / "Оборот_клиентов.xlsx") << "old";
    // In single quotes the shell takes everything literally except the quote itself, so o'k is
    // passed as 'o'\''k'.
    const TConsoleRun run =
        Console("run ReportDesk --report 0 --check all --mode save --folder '" +
                StringReplace(Path(folder), "'", "'\\''") + "'");
    EXPECT_EQ(run.Code, 0) << run.Output;
    // The earlier workbook stays; the new one got a name of its own beside it.
    EXPECT_EQ(Text(folder + "/Оборот_клиентов.xlsx"), "old");
    // The old workbook and the new one: neither overwritten nor saved elsewhere.
    EXPECT_EQ(FilesUnder(folder).size(), 2u) << run.Output;
  }
  EXPECT_FALSE(fs::exists(Dir / "z"));
  EXPECT_FALSE(fs::exists(Dir / "a"));
}

TEST_F(RunCommandTest, AddressesHoldingSeparatorsQuotesAndBlanksStayOneAddress) {
  struct Case {
    std::string Address;
    std::string FolderStart;  // the address's folder under the send folder
  };
  // Characters unfit for a folder name, such as the slash, quotes and angle brackets, turn into
  // underscores, while ; and = stay. The first address would switch the mode and the folder if it
  // were read as settings.
  const Case cases[] = {
      {"a@x.test;mode=save;folder=" + Path("x"), "a@x.test;mode=save;folder=_"},
      {"\"Иван Петров\" <ivan@x.ru>", "_Иван Петров_ _ivan@x.ru_"},
      {"b@x.test;address=c@x.test", "b@x.test;address=c@x.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Address);
    // Emptied for each case, since the count of one folder below would otherwise include those of
    // earlier addresses.
    fs::remove_all(Dir / "send");
    const TConsoleRun run = Console("run ReportDesk --report 0 --check 1 --mode email --folder " + Path("send") +
                                    " --address '" + c.Address + "'");
    EXPECT_EQ(run.Code, 0) << run.Output;
    EXPECT_FALSE(fs::exists(Dir / "x")) << "no save elsewhere";
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(Dir / "send")) folders.push_back(entry.path().filename().string());
    ASSERT_EQ(folders.size(), 1u) << run.Output;
    // Tests that the name starts with the expected text; for the first address the rest comes from
    // the path of the test's own folder and differs from run to run.
    EXPECT_EQ(folders[0].rfind(c.FolderStart, 0), 0u) << folders[0];
    EXPECT_EQ(FilesUnder("send").size(), 1u);
  }
}

TEST_F(RunCommandTest, LineBreaksInValuesThatAreStoredAreABadCommandLine) {
  // The printf calls put real CR and LF bytes into the argument. The break has to stand inside the
  // value, because the shell strips newlines from the end of a command substitution.
  for (const std::string& args : std::vector<std::string>{"--address \"$(printf 'a@x.ru\\r\\nmode=save')\"",
                                 "--address \"$(printf 'a@x.ru\\nb')\"",
                                 "--folder \"$(printf '" + Path("o") + "\\nx')\"",
                                 "--set \"$(printf 'edtNote=a\\rb')\""}) {
    SCOPED_TRACE(args);
    const TConsoleRun run = Console("run ReportDesk --report 0 --check 1 --mode email " + args);
    EXPECT_EQ(run.Code, 2) << run.Output;
    EXPECT_TRUE(Has(run, "must not hold a line break (CR or LF)")) << run.Output;
    EXPECT_FALSE(fs::exists(Dir / "ComFormGFG.INI")) << "no window opened, nothing stored";
  }
}

TEST_F(RunCommandTest, AnAddressOnTheCommandLineIsForThatRunOnly) {
  // The operator's own choice of addresses, as the window stored it.
  std::ofstream(Dir / "ComFormGFG.INI") << "[ZK/zkconsole/ReportSettings]\nELst=\"op@x.ru,other@x.ru\"\nEInd=1\n";
  // Both clients are checked, yet the address given here takes the place of their own for this
  // run.
  TConsoleRun run = Console("run ReportDesk --report 0 --check 1,3 --mode email --folder " + Path("send") +
                            " --address boss@x.ru");
  ASSERT_EQ(run.Code, 0) << run.Output;
  EXPECT_TRUE(fs::exists(Dir / "send" / "boss@x.ru"));
  const std::string stored = Text("ComFormGFG.INI");
  // Has works on a console run, so the file's text is wrapped in one with an exit code of 0 that
  // is not looked at.
  EXPECT_FALSE(Has({0, stored}, "boss@x.ru")) << stored;
  EXPECT_FALSE(Has({0, stored}, "AtAdr")) << stored;
  EXPECT_TRUE(Has({0, stored}, "ELst=\"op@x.ru,other@x.ru\"")) << stored;
  EXPECT_TRUE(Has({0, stored}, "EInd=1")) << stored;

  // The next run without --address mails each client's reports to the client.
  run = Console("run ReportDesk --report 0 --check 1,3 --mode email --folder " + Path("send2"));
  ASSERT_EQ(run.Code, 0) << run.Output;
  EXPECT_TRUE(fs::exists(Dir / "send2" / "alfa@x.ru"));
  EXPECT_TRUE(fs::exists(Dir / "send2" / "gamma@x.ru"));
  EXPECT_FALSE(fs::exists(Dir / "send2" / "boss@x.ru"));
}

// --- The period ---------------------------------------------------------------------------

TEST_F(RunCommandTest, APeriodEndWithoutATimeIsTheEndOfThatDay) {
  struct Case {
    std::string Period;
    std::string Ending;  // as the window stores it
  };
  // A bare date counts up to 23:59:59, so the last day is included in full; a time that is given
  // stays as it is. The third row shows that blanks around the dates are dropped and that a period
  // of one day is valid.
  const Case cases[] = {{"01.01.2024;31.03.2024", "ENDING=31.03.2024 23:59:59"},
                        {"01.03.2024 12:00;31.03.2024 12:00", "ENDING=31.03.2024 12:00:00"},
                        {" 01.03.2024 ; 01.03.2024 ", "ENDING=01.03.2024 23:59:59"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Period);
    // Removed so that the ending found below comes from this run and not from the row before.
    fs::remove(Dir / "ComFormGFG.INI");
    const TConsoleRun run =
        Console("run ReportDesk --report 0 --check 1 --period '" + c.Period + "' --mode save --folder " + Path("o"));
    EXPECT_EQ(run.Code, 0) << run.Output;
    EXPECT_TRUE(Has({0, Text("ComFormGFG.INI")}, c.Ending)) << Text("ComFormGFG.INI");
  }
}

TEST_F(RunCommandTest, ABadOrReversedPeriodIsABadCommandLineAndNothingIsStored) {
  struct Case {
    std::string Period;
    std::string Message;
  };
  // A date must exist in the calendar, so 31.02 is refused though its form is right. With ";" both
  // halves are empty and the message is about an empty text. The last row is reversed by one
  // minute within a day: times count in the comparison, not just the dates.
  const Case cases[] = {{"abc", "--period needs \"BEGIN;END\""},
                        {";", "--period: \"\" is no date"},
                        {"31.02.2024;31.03.2024", "--period: \"31.02.2024\" is no date"},
                        {"01.01.2024;32.01.2024", "--period: \"32.01.2024\" is no date"},
                        {"31.03.2024;01.01.2024", "ends before it begins"},
                        {"01.03.2024 12:00;01.03.2024 11:59", "ends before it begins"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Period);
    const TConsoleRun run =
        Console("run ReportDesk --report 0 --check 1 --period '" + c.Period + "' --mode save --folder " + Path("o"));
    EXPECT_EQ(run.Code, 2) << run.Output;
    EXPECT_TRUE(Has(run, c.Message)) << run.Output;
    // Neither the settings file nor the output folder may appear: the period has to be checked
    // before a window opens.
    EXPECT_FALSE(fs::exists(Dir / "ComFormGFG.INI"));
    EXPECT_FALSE(fs::exists(Dir / "o"));
  }
}

// --- Feedback ------------------------------------------------------------------------------

TEST_F(RunCommandTest, RecordsTheWindowsFiltersHideAreNamedWithTheOptionsThatShowThem) {
  // "Неотмеченные" shows the unchecked records only: the checked one is hidden.
  TConsoleRun run = Console("run ReportDesk --report 0 --check 1,3 --set SelectionBox=1 --mode save --folder " +
                            Path("o"));
  EXPECT_EQ(run.Code, 1) << run.Output;
  EXPECT_TRUE(Has(run, "The window does not offer the records 1, 3 of cdsClients: its filters hide them")) << run.Output;
  // The hint lists the numbers the option takes with their captions and the present one, so the
  // user can pick the value that shows the records; the run with 2 below follows it.
  EXPECT_TRUE(Has(run, "--set SelectionBox=N, now 1: 0 \"Отмеченные\", 1 \"Неотмеченные\", 2 \"Все\"")) << run.Output;
  EXPECT_FALSE(Has(run, "chkUseIncomes")) << "the report pages choose no records";
  EXPECT_FALSE(fs::exists(Dir / "o"));

  run = Console("run ReportDesk --report 0 --check 1,3 --set SelectionBox=2 --mode save --folder " + Path("o"));
  EXPECT_EQ(run.Code, 0) << run.Output;
}

TEST_F(RunCommandTest, SetTellsACutTextAndAnUnknownNameOfAReportListWindow) {
  // The text has 10 Cyrillic letters and 5 digits. The limit counts characters, not bytes: in
  // UTF-8 these are 25 bytes, yet the message speaks of 15 given and 10 kept. Cutting is only a
  // notice, so the run still succeeds.
  TConsoleRun run = Console("run ReportDesk --report 0 --check 1 --set edtNote=Примечание12345 --mode save "
                            "--folder " + Path("o"));
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_TRUE(Has(run, "--set edtNote: the text was cut to 10 characters, all that edtNote holds (15 given)"))
      << run.Output;
  run = Console("run ReportDesk --report 0 --check 1 --set edtNote=Коротко --mode save --folder " + Path("o"));
  EXPECT_FALSE(Has(run, "was cut")) << run.Output;

  run = Console("run ReportDesk --report 0 --set edtNothing=1");
  EXPECT_EQ(run.Code, 1) << run.Output;
  EXPECT_TRUE(Has(run, "has no edtNothing (--set takes the component name")) << run.Output;
  // The hint about the kind of window belongs to a window without a report list; here the window
  // is right and just the component name is wrong.
  EXPECT_FALSE(Has(run, "is it a report-list window")) << run.Output;
}

TEST_F(RunCommandTest, OptionAndAnswerFilesAreRegularFilesOfASaneSize) {
  fs::create_directories(Dir / "folder");
  // The NUL is added as a one-character string, since a text literal converted to std::string
  // would end at it. It stands in the third line, the number the message gives.
  std::ofstream(Dir / "nul.txt") << std::string("report 0\ncheck 1\nfolder ") + Path("o") + std::string(1, '\0') +
                                        "x\nmode save\n";
  // 2 MiB, twice the limit of 1024 KiB.
  std::ofstream(Dir / "big.txt") << std::string(2 * 1024 * 1024, '#');
  struct Case {
    std::string Args;
    std::string Message;
  };
  // /dev/zero never ends, so it has to be refused for what it is before its contents are read. The
  // same rules hold for the run file and the answers file, and all rows are bad command lines with
  // exit code 2.
  const Case cases[] = {
      {"run ReportDesk --from " + Path("folder"), "Cannot read the run file \"" + Path("folder") + "\": it is a folder"},
      {"run ReportDesk --from /dev/zero", "Cannot read the run file \"/dev/zero\": it is no regular file"},
      {"run ReportDesk --from " + Path("nul.txt"), "holds a NUL character (line 3)"},
      {"run ReportDesk --from " + Path("big.txt"), "it is larger than 1024 KiB"},
      {"run ReportDesk --from " + Path("none.txt"), "No such file or directory"},
      {"--answers " + Path("folder") + " run ReportDesk --report 0", "Cannot read the answers file"},
      {"--answers /dev/zero run ReportDesk --report 0", "it is no regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args);
    const TConsoleRun run = Console(c.Args);
    EXPECT_EQ(run.Code, 2) << run.Output;
    EXPECT_TRUE(Has(run, c.Message)) << run.Output;
  }
  // The file with the NUL names this folder before the bad character; the lines read up to there
  // must have no effect.
  EXPECT_FALSE(fs::exists(Dir / "o"));
}

TEST_F(RunCommandTest, AnEmptyRightsStringIsABadCommandLine) {
  // The quotes make the shell pass an empty argument; without them "run" would be taken as the
  // rights string.
  const TConsoleRun run = Console("--rights '' run ReportDesk --report 0");
  EXPECT_EQ(run.Code, 2) << run.Output;
  EXPECT_TRUE(Has(run, "--rights needs a rights string")) << run.Output;
}

TEST_F(RunCommandTest, NothingIsCreatedOutsideTheChosenFolders) {
  fs::create_directories(Dir / "cwd");
  // Built by hand rather than through Console, since the console must start in another working
  // directory. The && keeps it from running if that change fails.
  const std::string command = "cd " + Path("cwd") + " && ZK_HOME=" + Dir.string() + " " + ZK_CONSOLE +
                              " --plugins " + ZK_TEST_PLUGIN_DIR + " --db " + Path("zk.db") +
                              " run ReportDesk --report 0 --check 1 --mode save --folder " + Path("o") +
                              " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // An entry left here would mean that the console writes relative to where it was started.
  EXPECT_TRUE(fs::is_empty(Dir / "cwd"));
  EXPECT_EQ(FilesUnder("o").size(), 1u);
}

// --- Prepared reports and sending -------------------------------------------------------------

TEST_F(RunCommandTest, WithTheServerDownEachAttemptIsToldAndTheOtherLettersWaitForMailSend) {
  if (!SmtpSinkAvailable()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  int closedPort = 0;
  {
    // The sink is started just to learn a free port and is gone at the end of the block, so
    // connections to that port are refused.
    TSmtpSink gone(Dir / "gone", {});
    closedPort = gone.Port;
  }
  ASSERT_NE(closedPort, 0);
  // Two attempts and no pause between them keep the test short while still showing a repeat.
  Settings("[E-MAIL]\nSrv=127.0.0.1\nPort=" + std::to_string(closedPort) +
           "\nFrom=reports@zk.ru\nSendErrorCount=2\nSendErrorTimeOut=0\n");
  TConsoleRun run =
      Console("run ReportDesk --report 0 --check 1,3 --mode email --folder " + Path("send") + " --send");
  EXPECT_EQ(run.Code, 1) << run.Output;
  EXPECT_TRUE(Has(run, "(letter 1 of 2), attempt 1 of 2")) << run.Output;
  EXPECT_TRUE(Has(run, "(letter 1 of 2), attempt 2 of 2")) << run.Output;
  EXPECT_TRUE(Has(run, "failed (")) << run.Output;
  EXPECT_TRUE(Has(run, "waiting 0 s before attempt 2")) << run.Output;
  EXPECT_TRUE(Has(run, "cannot be reached: the other 1 letter(s) are not tried and keep their files")) << run.Output;
  // After the last failed attempt the server counts as unreachable, so the second letter is not
  // tried at all and waits as a prepared file.
  EXPECT_FALSE(Has(run, "(letter 2 of 2)")) << run.Output;
  EXPECT_TRUE(Has(run, "gamma@x.ru: not tried: the server 127.0.0.1:" + std::to_string(closedPort) +
                           " could not be reached")) << run.Output;
  const std::set<std::string> prepared = FilesUnder("send");
  // Only workbooks are counted, since the folder may hold other files beside them.
  EXPECT_EQ(std::count_if(prepared.begin(), prepared.end(), [](const std::string& f) { return f.ends_with(".xlsx"); }),
            2)
      << run.Output;

  run = Console("mail ReportDesk --list --folder " + Path("send"));
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_TRUE(Has(run, ": 2 letter(s), 2 file(s)")) << run.Output;
  // The line breaks on both sides demand a line that consists of the address alone.
  EXPECT_TRUE(Has(run, "\nalfa@x.ru\n") && Has(run, "\ngamma@x.ru\n")) << run.Output;

  // The server is back: the prepared reports go without running the reports again.
  TSmtpSink sink(Dir / "sink", {});
  ASSERT_NE(sink.Port, 0);
  Settings("[E-MAIL]\nSrv=127.0.0.1\nPort=" + std::to_string(sink.Port) +
           "\nFrom=reports@zk.ru\nSendErrorCount=2\nSendErrorTimeOut=0\n");
  // Here --address does not redirect letters as it does with run: it selects the prepared ones to
  // send, so one of the two goes out.
  run = Console("mail ReportDesk --send --folder " + Path("send") + " --address alfa@x.ru");
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_EQ(sink.Letters().size(), 1u) << run.Output;
  EXPECT_TRUE(Has(run, "Sent 1 letter(s) to 1 address(es)")) << run.Output;
  run = Console("mail ReportDesk --send --folder " + Path("send"));
  EXPECT_EQ(run.Code, 0) << run.Output;
  ASSERT_EQ(sink.Letters().size(), 2u) << run.Output;
  EXPECT_TRUE(Has(run, "Sent 1 letter(s) to 1 address(es)")) << run.Output;
  // The sink keeps the earlier letter, so index 1 is the one sent by the second command.
  EXPECT_EQ(ZipNames(sink.Letters()[1] / "Reports.zip"), (std::vector<std::string>{"Оборот_клиентов.xlsx"}));
  for (const std::string& file : FilesUnder("send")) EXPECT_FALSE(file.ends_with(".xlsx")) << "what went out is cleared";
  EXPECT_FALSE(Has({0, Text("ComFormGFG.INI")}, "alfa@x.ru")) << "the address was for that command only";
}

TEST_F(RunCommandTest, PreparedReportsAreDeletedWithoutSending) {
  TConsoleRun run = Console("run ReportDesk --report 0 --report 1 --check 1,3 --mode email --folder " + Path("send"));
  ASSERT_EQ(run.Code, 0) << run.Output;
  // Two reports for two clients make four workbooks.
  ASSERT_EQ(FilesUnder("send").size(), 4u);
  // A foreign file in the same folder: deleting may take only what was prepared for an address, so
  // this must be the one file left at the end.
  std::ofstream(Dir / "send" / "keep.txt") << "not prepared for an address";

  run = Console("mail ReportDesk --delete --folder " + Path("send") + " --address gamma@x.ru");
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_TRUE(Has(run, "Deleted 2 of 2 prepared report(s) of 1 letter(s)")) << run.Output;
  EXPECT_FALSE(fs::exists(Dir / "send" / "gamma@x.ru"));
  run = Console("mail ReportDesk --delete --folder " + Path("send"));
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_EQ(FilesUnder("send"), (std::set<std::string>{"keep.txt"}));

  struct Case {
    std::string Args;
    int Code;
    std::string Message;
  };
  // Wrong or missing switches are a bad command line with code 2; a folder that does not exist is
  // a failure of the command itself with code 1.
  const Case cases[] = {
      {"mail ReportDesk --folder " + Path("send"), 2, "mail needs --list, --send or --delete"},
      {"mail ReportDesk --send --delete", 2, "mail takes one of --list, --send and --delete"},
      {"mail ReportDesk --list --folder " + Path("none"), 1, "does not exist"},
      {"mail ReportDesk --send --now", 2, "unknown mail option --now"},
  };
  for (const Case& c : cases) {
    run = Console(c.Args);
    EXPECT_EQ(run.Code, c.Code) << c.Args << "\n" << run.Output;
    EXPECT_TRUE(Has(run, c.Message)) << c.Args << "\n" << run.Output;
  }
}

// --- Show and print ---------------------------------------------------------------------------

class ShowAndPrintTest : public RunCommandTest {
 protected:
  void SetUp() override {
    RunCommandTest::SetUp();
    fs::create_directories(Dir / "bin");
  }
  // A program on PATH that logs its arguments, one call a line.
  void Double(const std::string& Name) const {
    const fs::path file = Dir / "bin" / Name;
    // The script appends its arguments, joined by blanks, as one line, so the number of lines in
    // the log is the number of calls.
    std::ofstream(file) << "#!/bin/sh\necho \"$*\" >>\"" << (Dir / (Name + ".log")).string() << "\"\n";
    fs::permissions(file, fs::perms::owner_all);
  }
  // The log of a double, waiting a little for one started in the background.
  std::string LogOf(const std::string& Name) const {
    // At most 100 waits of 50 ms, about 5 seconds. If the program was never called the result is
    // an empty string, and the caller's check fails.
    for (int i = 0; i < 100 && !fs::exists(Dir / (Name + ".log")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Text(Name + ".log");
  }
  // The test's own folder comes first, so its scripts are found before installed programs of the
  // same name.
  std::string Path_() const { return "PATH=" + (Dir / "bin").string() + ":/usr/bin:/bin"; }
};

TEST_F(ShowAndPrintTest, ShowOpensTheWorkbookWithTheDesktopsOpener) {
  Double("xdg-open");
  // The display just has to be named: the script that takes the opener's place never connects to
  // it.
  Env = Path_() + " DISPLAY=:7";
  const TConsoleRun run = Console("run ReportDesk --report 0 --check 1 --mode show");
  EXPECT_EQ(run.Code, 0) << run.Output;
  const std::string log = LogOf("xdg-open");
  EXPECT_NE(log.find(".xlsx\n"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(ShowAndPrintTest, PrintGoesThroughLibreOfficeOncePerCopy) {
  Double("soffice");
  Env = Path_();
  // The copies are set through the window's own settings component, not through an option of run.
  const TConsoleRun run = Console("run ReportDesk --report 0 --check 1 --mode print --set 'ReportSettings1=copies=2'");
  EXPECT_EQ(run.Code, 0) << run.Output;
  const std::string log = LogOf("soffice");
  // A match at position 0 means the line starts this way; the slash shows that the workbook is
  // passed with an absolute path.
  EXPECT_EQ(log.rfind("--headless -p /", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

TEST_F(ShowAndPrintTest, AMissingProgramOrDisplayIsNamedWithTheWayOut) {
  struct Case {
    std::string Env, Mode, Message;
  };
  // This PATH has just the test's folder, so a program installed on the machine cannot be found
  // and the result does not depend on the machine.
  const std::string onlyShell = "PATH=" + (Dir / "bin").string();
  // Empty variables count as unset displays. In the print case 127 is the status by which the
  // shell tells that it did not find the command.
  const Case cases[] = {
      {onlyShell + " DISPLAY=:7", "show", "the viewer program \"xdg-open\" is not installed: install the Debian package xdg-utils"},
      {Path_() + " DISPLAY= WAYLAND_DISPLAY=", "show", "no display to show the workbook on: DISPLAY and WAYLAND_DISPLAY are unset"},
      {onlyShell, "print", "did not find its program (exit status 127): install LibreOffice (the Debian package libreoffice-calc)"},
  };
  Double("xdg-open");
  // Parked outside PATH, so the opener is missing until a case needs it.
  fs::rename(Dir / "bin" / "xdg-open", Dir / "xdg-open");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    // Only the display case needs the opener present, so that the missing display is what stops
    // the run. It is moved away again after the case.
    if (c.Message.find("no display") != std::string::npos) fs::rename(Dir / "xdg-open", Dir / "bin" / "xdg-open");
    Env = c.Env;
    const TConsoleRun run = Console("run ReportDesk --report 0 --check 1 --mode " + c.Mode);
    EXPECT_EQ(run.Code, 1) << run.Output;
    EXPECT_TRUE(Has(run, c.Message)) << run.Output;
    // Every one of these failures also names the way that needs neither program nor display.
    EXPECT_TRUE(Has(run, "--mode save --folder DIR keeps the workbooks")) << run.Output;
    if (c.Message.find("no display") != std::string::npos) fs::rename(Dir / "bin" / "xdg-open", Dir / "xdg-open");
  }
}

}  // namespace
