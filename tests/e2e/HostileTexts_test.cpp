// Every document the plug-ins make from a demo whose clients hold hostile
// texts (markup, control characters, 40 000-character texts, Windows-1251
// bytes; zk_demo_db --hostile-texts) is valid: each XML part of each
// workbook and contract parses with a strict parser and each workbook opens
// in openpyxl. Bytes that are not UTF-8 are shown as U+FFFD, and no cell
// holds more than the 32 767 characters a cell can.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "ConsoleWorkbookCells.h"
#include "ReadmeCommands.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";

class HostileTexts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = TestHome("zk_hostile");
    ASSERT_EQ(MakeDemoHome(Home, {"out"}, Database, "--size 8 --seed 7 --hostile-texts"), 0) << HomeLog(Home);
  }
  static void TearDownTestSuite() { fs::remove_all(Home); }

  static fs::path Home;
  static std::string Database;
};

fs::path HostileTexts::Home;
std::string HostileTexts::Database;

// The README's report runs of every plug-in (those that need no answers
// file), each into a folder of its own.
TEST_F(HostileTexts, EveryDocumentOfEveryPluginIsValid) {
  std::string logs;
  int run = 0;
  for (const std::string& command : CommandsOf(ReadmeText())) {
    const size_t folder = command.find(" --folder out");
    if (command.find(" run ") == std::string::npos || command.find("--answers") != std::string::npos ||
        folder == std::string::npos)
      continue;
    SCOPED_TRACE(command);
    std::string line = command;
    line.replace(folder, std::string(" --folder out").size(), " --folder out/" + std::to_string(++run));
    line.replace(0, std::string("zkconsole").size(), Bin + "zkconsole --db '" + Database + "'");
    const int code = RunInHome(Home, "cd '" + Home.string() + "' && ZK_HOME='" + Home.string() + "' " + line);
    const std::string log = HomeLog(Home);
    logs += log;
    EXPECT_TRUE(code == 0 || code == 1) << log;  // a report may have no data for the few clients
    EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
  }
  ASSERT_GE(run, 20);
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(Home / "out"))
    if (entry.is_regular_file() && (entry.path().extension() == ".xlsx" || entry.path().extension() == ".docx"))
      files.push_back(" '" + entry.path().string() + "'");
  ASSERT_GE(files.size(), 40u) << logs;
  std::string arguments;
  for (const std::string& file : files) arguments += file;
  const int valid = RunInHome(Home, "/usr/bin/python3 '" ZK_SOURCE_DIR "/tests/e2e/documents_valid.py'" + arguments);
  const std::string report = HomeLog(Home);
  EXPECT_EQ(valid, 0) << report;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(report, m, std::regex(R"(replaced (\d+) longest (\d+))"))) << report;
  EXPECT_GT(std::stoi(m.str(1)), 0) << "no document shows the Windows-1251 name as U+FFFD\n" << report;
  EXPECT_LE(std::stoi(m.str(2)), 32767) << report;
  EXPECT_NE(std::find_if(files.begin(), files.end(), [](const std::string& f) { return f.find(".docx") != std::string::npos; }),
            files.end())
      << "no contract was made";
}

}  // namespace

namespace {

// A --set value holds for its run: the window's stored choices stay as they
// were unless --keep is given, and a run names the stored ones it starts from.
TEST_F(HostileTexts, ASetValueHoldsForItsRunUnlessKept) {
  const fs::path home = Home / "choices";  // a host folder without the other runs' choices
  fs::create_directories(home);
  fs::copy_file(Home / "Settings.ini", home / "Settings.ini", fs::copy_options::overwrite_existing);
  const fs::path ini = home / "ComFormGFG.INI";
  auto stored = [&] {
    std::ifstream in(ini);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  };
  auto run = [&](const std::string& Options) {
    const int code = RunInHome(home, Bin + "zkconsole --db '" + Database +
                                         "' run GeneralDesk --report 4 --check all --period '01.01.2024;31.03.2024' " +
                                         Options + " --mode save --folder '" + (home / "out").string() + "'");
    EXPECT_TRUE(code == 0 || code == 1) << HomeLog(home);  // the few demo clients may leave the report empty
    return HomeLog(home);
  };
  run("");
  ASSERT_NE(stored().find("gbFirmType.chkCTCONSIGNEE=False"), std::string::npos) << stored();
  run("--set chkCTCONSIGNEE=1 --set chkCTBuyer=1");
  EXPECT_NE(stored().find("gbFirmType.chkCTCONSIGNEE=False"), std::string::npos) << stored();
  EXPECT_NE(stored().find("gbFirmType.chkCTBuyer=False"), std::string::npos) << stored();
  const std::string next = run("");
  EXPECT_NE(next.find("Stored settings the window starts from"), std::string::npos) << next;
  EXPECT_NE(next.find("gbFirmType.chkCTCONSIGNEE=False"), std::string::npos) << next;
  run("--set chkCTCONSIGNEE=1 --keep");
  EXPECT_NE(stored().find("gbFirmType.chkCTCONSIGNEE=True"), std::string::npos) << stored();
}

}  // namespace
