// Every zkconsole command README.md gives, run as written (from the build's
// bin folder, in a home of its own) against a small demo database: each
// ends as the README promises. The answers files the README quotes are
// written from the README's own text, so a README that changes them is
// run as it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleWorkbookCells.h"
#include "ReadmeCommands.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";

// The text of the README's fenced block that follows the first mention of a name.
std::string BlockAfter(const std::string& Readme, const std::string& Mention) {
  const size_t at = Readme.find(Mention);
  const size_t open = Readme.find("```text\n", at);
  const size_t close = Readme.find("```", open + 8);
  if (at == std::string::npos || open == std::string::npos || close == std::string::npos) return {};
  return Readme.substr(open + 8, close - open - 8);
}

// A code span of the README that starts with Start.
std::string SpanStarting(const std::string& Readme, const std::string& Start) {
  const size_t at = Readme.find("`" + Start);
  if (at == std::string::npos) return {};
  return Readme.substr(at + 1, Readme.find('`', at + 1) - at - 1);
}

class ReadmeCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The README's commands are written for the console's own demo (default size and seed).
    Home = TestHome("zk_readme");
    ASSERT_EQ(MakeDemoHome(Home, {"out"}, Database, ""), 0) << HomeLog(Home);
  }
  static void TearDownTestSuite() { fs::remove_all(Home); }
  // A command line's start that runs it in Home, as its host folder.
  static std::string InHome() { return "cd '" + Home.string() + "' && ZK_HOME='" + Home.string() + "' "; }

  static fs::path Home;
  static std::string Database;
};

fs::path ReadmeCommands::Home;
std::string ReadmeCommands::Database;

TEST_F(ReadmeCommands, EveryCommandRunsAsTheReadmeSays) {
  const std::string readme = ReadmeText();
  // The answers files the README gives, in its words.
  const std::map<std::string, std::string> answers = {
      {"run.txt", BlockAfter(readme, "(`run.txt`")},
      {"add.txt", BlockAfter(readme, "(`add.txt`)")},
      {"bulk.txt", SpanStarting(readme, "dialog TfmPayableWizard rgAccountType=\"На сумму\" edtAmount=1250.40") + "\n"},
      {"groups.txt", "picker *\n"},
      {"op.txt", SpanStarting(readme, "dialog TfmSelectCardsClient") + "\n"},
      {"di.txt", SpanStarting(readme, "dialog TfmDisInfoFilter") + "\n" + SpanStarting(readme, "dialog TfmDisInfoShow") +
                     "\n"},
      {"tc.txt", ""},  // no answer given: the dialog is closed
      {"group.txt", SpanStarting(readme, "dialog TfmClientGroupWizard") + "\n"},
      {"vat.txt", SpanStarting(readme, "dialog TfmPosSrvVat") + "\n"},
  };
  for (const auto& [file, text] : answers) {
    if (file != "tc.txt") {
      ASSERT_FALSE(text.empty() || text == "\n") << "the README no longer gives " << file;
    }
    std::ofstream(Home / file) << text;
  }
  std::ofstream(Home / "groups.txt") << "picker *\n";
  ASSERT_NE(readme.find("(groups.txt: \"picker *\")"), std::string::npos);

  // What the README says a command ends with when it is not plain success.
  struct TOutcome {
    int Code;
    std::string Message;
  };
  const std::vector<std::pair<std::string, TOutcome>> expected = {
      // No mail server: the letters stay for "mail --send".
      {"mail GeneralDesk --send", {1, "The sending failed"}},
      // The action's dialog is closed without an answer.
      {"act RebateDesk 4 actAddCorrection", {-1, ""}},
  };
  const std::vector<std::string> commands = CommandsOf(readme);
  ASSERT_GE(commands.size(), 30u);
  // Reports prepared for e-mail first, for the mail commands.
  ASSERT_EQ(RunInHome(Home, InHome() + Bin + "zkconsole --db '" + Database +
                                "' run GeneralDesk --report 4 --check all --period '01.01.2024;31.03.2024'"
                                " --mode email --folder out/send --address client@example.com"),
            0)
      << HomeLog(Home);
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    std::string line = command;
    line.replace(0, std::string("zkconsole").size(), Bin + "zkconsole --db '" + Database + "'");
    const int code = RunInHome(Home, InHome() + line);
    const std::string log = HomeLog(Home);
    TOutcome outcome{0, ""};
    for (const auto& [part, o] : expected)
      if (command.find(part) != std::string::npos) outcome = o;
    if (outcome.Code >= 0) {
      EXPECT_EQ(code, outcome.Code) << log;
    } else {
      EXPECT_TRUE(code == 0 || code == 1) << log;
    }
    if (!outcome.Message.empty()) {
      EXPECT_NE(log.find(outcome.Message), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("Field 'ID' not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("comparison expected"), std::string::npos) << log;
  }
}

}  // namespace
