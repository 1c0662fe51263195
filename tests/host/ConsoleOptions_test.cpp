/*
 * Checks how the console reads its input: splitting a command line into options, command and
 * operands, finding a service or report by key, building the full rights string, and parsing a
 * file of scripted answers. Many checks are tables: a struct holds input and expected result, a
 * parameterized fixture runs one test per row, and a PrintTo overload labels the row. Failure rows
 * compare complete exception messages, so a changed wording in the parsers breaks them. The lookup
 * tests share the two services built by SampleServices.
 */
#include <gtest/gtest.h>

#include "ConsoleAnswers.h"
#include "ConsoleCommands.h"

namespace {

// --- Command lines -------------------------------------------------------------------

struct OptionsCase {
  std::vector<std::string> Args;
  std::string Command;
  std::vector<std::string> Operands;
};

// GoogleTest finds this overload through the argument's namespace; without it a failing row would
// be shown as raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) { for (const auto& a : c.Args) *os << a << " "; }

class ConsoleOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ConsoleOptionsTest, CommandAndOperands) {
  TConsoleOptions options = ParseConsoleOptions(GetParam().Args);
  EXPECT_EQ(options.Command, GetParam().Command);
  EXPECT_EQ(options.Operands, GetParam().Operands);
}

// Options may stand before the command or between operands: "open TestDesk --rights=1010 SVC"
// leaves the operands TestDesk and SVC. A help switch wins over a command already given, so "open
// --help" is accepted although "open" alone lacks an argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleOptionsTest,
    ::testing::Values(OptionsCase{{"list"}, "list", {}},
                      OptionsCase{{"list", "TestDesk", "0", "Report"}, "list", {"TestDesk", "0", "Report"}},
                      OptionsCase{{"--db", "x.db", "open", "TestDesk"}, "open", {"TestDesk"}},
                      OptionsCase{{"open", "TestDesk", "--rights=1010", "SVC"}, "open", {"TestDesk", "SVC"}},
                      OptionsCase{{"open", "--help"}, "help", {}}, OptionsCase{{"-h"}, "help", {}},
                      OptionsCase{{"help"}, "help", {}}));

// Mixes "--name value" and "--name=value" in one line, so a value taken from the wrong place would
// shift the options after it.
TEST(ConsoleOptionsTest, ValuesBothWays) {
  TConsoleOptions options = ParseConsoleOptions(
      {"--plugins", "/p", "--db=/d.db", "--schema", "ZK2", "--answers=a.txt", "--rights", "0000", "open", "X"});
  EXPECT_EQ(options.PluginDir, "/p");
  EXPECT_EQ(options.Database, "/d.db");
  EXPECT_EQ(options.Schema, "ZK2");
  EXPECT_EQ(options.Answers, "a.txt");
  // Rights is optional, and this assertion must stop the test before the dereference below. An
  // option left out holds no value, which is a different state from "0000".
  ASSERT_TRUE(options.Rights.has_value());
  EXPECT_EQ(*options.Rights, "0000");
  EXPECT_FALSE(ParseConsoleOptions({"open", "X"}).Rights.has_value());
  // An empty rights string would leave the controls as designed (more than
  // "0000" grants): a bad command line, in both spellings.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--rights", "", "open", "X"},
                                               std::vector<std::string>{"--rights=", "open", "X"}})
    EXPECT_THROW(ParseConsoleOptions(args), EUsageError);
}

struct BadLine {
  std::vector<std::string> Args;
  std::string Message;
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << c.Message; }

class ConsoleBadOptionsTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(ConsoleBadOptionsTest, NamesTheProblem) {
  try {
    // FAIL returns from the test body when no exception comes, so an accepted line cannot pass
    // silently.
    ParseConsoleOptions(GetParam().Args);
    FAIL() << "accepted";
  } catch (const EUsageError& e) {
    EXPECT_EQ(e.Message(), GetParam().Message);
  }
}

// Together with the good rows these fix the operand range of "open" at one or two: none is too
// few, A B C too many. The message for the schema row names the option without repeating its
// broken value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleBadOptionsTest,
    ::testing::Values(BadLine{{}, "no command given"}, BadLine{{"print"}, "unknown command \"print\""},
                      BadLine{{"--verbose", "list"}, "unknown option --verbose"},
                      BadLine{{"list", "--db"}, "--db needs a value"},
                      BadLine{{"--schema", "ZK\n[X]", "open", "X"}, "--schema must not hold a line break (CR or LF)"},
                      BadLine{{"--rights=", "open", "X"},
                              "--rights needs a rights string (leave the option out to grant every right)"},
                      BadLine{{"open"}, "\"open\" needs more arguments"},
                      BadLine{{"open", "A", "B", "C"}, "too many arguments for \"open\""},
                      BadLine{{"help", "me"}, "too many arguments for \"help\""}));

// --- Finding services and reports -------------------------------------------------------

std::vector<TServiceInfo> SampleServices() {
  // Positions matter: the lookup rows expect this service at index 0 and the second one at 1.
  TServiceInfo first{"0F572AB2-72DA-11D6-B3C3-008048B74763", "Общие Отчеты", "Общие отчеты", "ICON1", true, {}, {}};
  first.Reports = {{"11111111-0000-0000-0000-000000000001", "Оборот", "Оборот"},
                   {"11111111-0000-0000-0000-000000000002", "Остатки", "Остатки по картам"}};
  TServiceInfo second{"22222222-0000-0000-0000-000000000000", "Second", "Second", "", false, {}, {}};
  return {first, second};
}

struct LookupCase {
  std::string Key;
  int Service;  // -1: not found
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << "\"" << c.Key << "\""; }

class FindServiceTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FindServiceTest, ByGuidNameOrIndex) {
  std::vector<TServiceInfo> services = SampleServices();
  if (GetParam().Service < 0) {
    EXPECT_THROW(FindService(services, GetParam().Key), ENotFound);
  } else {
    // Compares addresses, not contents: FindService must return a reference into the caller's
    // vector.
    EXPECT_EQ(&FindService(services, GetParam().Key), &services[static_cast<size_t>(GetParam().Service)]);
  }
}

// Letter case is ignored in GUIDs and in names, Cyrillic included. A key can also be a zero-based
// index: with two services "1" is the last, while "2" and "-1" are not found. Braces around a GUID
// and an empty key match nothing.
INSTANTIATE_TEST_SUITE_P(Cases, FindServiceTest,
                         ::testing::Values(LookupCase{"0F572AB2-72DA-11D6-B3C3-008048B74763", 0},
                                           LookupCase{"0f572ab2-72da-11d6-b3c3-008048b74763", 0},
                                           LookupCase{"общие отчеты", 0}, LookupCase{"second", 1},
                                           LookupCase{"1", 1}, LookupCase{"0", 0}, LookupCase{"2", -1},
                                           LookupCase{"-1", -1}, LookupCase{"{0F572AB2-72DA-11D6-B3C3-008048B74763}", -1},
                                           LookupCase{"", -1}));

TEST(FindReportTest, ByGuidNameOrIndex) {
  TServiceInfo service = SampleServices()[0];
  // Unlike FindService, the result is a position in the list of reports, so the second GUID gives
  // 1.
  EXPECT_EQ(FindReport(service, "11111111-0000-0000-0000-000000000002"), 1);
  EXPECT_EQ(FindReport(service, "оборот"), 0);
  EXPECT_EQ(FindReport(service, "1"), 1);
  try {
    FindReport(service, "7");
    FAIL() << "found";
  } catch (const ENotFound& e) {
    EXPECT_EQ(e.Message(), "The service \"Общие Отчеты\" has no report \"7\"");
  }
}

TEST(AllRightsGrantedTest, OnePlusOneCharacterPerRight) {
  TServiceInfo service = SampleServices()[0];
  // The leading character is there even when the service defines no rights; three rights make 1 +
  // 3 = 4 characters.
  EXPECT_EQ(AllRightsGranted(service), "1");
  service.Rights = {{1, "a", ""}, {2, "b", ""}, {3, "c", ""}};
  EXPECT_EQ(AllRightsGranted(service), "1111");
}

// --- Scenario files ------------------------------------------------------------------------

TEST(ScenarioTest, BoxesAndDialogsInOrder) {
  // The text gathers the awkward spots: comment and blank lines, a trailing comment, a CR LF
  // ending, a lower-case button and a quoted value with a blank in it. Boxes and dialogs land in
  // separate lists, in file order.
  TScenario scenario = ParseScenario(
      "# answers\n"
      "box Yes\n"
      "\n"
      "dialog TfrmSelect edtName=\"Иван Петров\" chkAll=yes click=btnFind   # the picker\n"
      "box cancel\r\n"
      "dialog * result=Cancel\n",
      "a.txt");
  EXPECT_EQ(scenario.Boxes, (std::vector<int>{IDYES, IDCANCEL}));
  ASSERT_EQ(scenario.Dialogs.size(), 2u);
  EXPECT_EQ(scenario.Dialogs[0].Form, "TfrmSelect");
  const TModalAnswer& select = scenario.Dialogs[0].Answer;
  EXPECT_EQ(select.Values, (std::vector<std::pair<std::string, std::string>>{{"edtName", "Иван Петров"},
                                                                              {"chkAll", "yes"}}));
  EXPECT_EQ(select.Click, "btnFind");
  // This dialog gives click= but no result=, so Result stays mrNone.
  EXPECT_EQ(select.Result, mrNone);
  EXPECT_EQ(scenario.Dialogs[1].Form, "*");
  EXPECT_EQ(scenario.Dialogs[1].Answer.Result, mrCancel);
}

struct BadScenario {
  std::string Text;
  std::string Message;
};

void PrintTo(const BadScenario& c, std::ostream* os) { *os << c.Message; }

class BadScenarioTest : public ::testing::TestWithParam<BadScenario> {};

TEST_P(BadScenarioTest, NamesTheLine) {
  try {
    ParseScenario(GetParam().Text, "a.txt");
    FAIL() << "accepted";
  } catch (const EScenarioError& e) {
    EXPECT_EQ(e.Message(), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenarioTest,
    ::testing::Values(
        BadScenario{"box Maybe", "a.txt:1: unknown box button \"Maybe\" (OK, Cancel, Yes, No, Abort, Retry, Ignore)"},
        BadScenario{"box\n", "a.txt:1: expected \"box BUTTON\" or \"dialog FORM ...\""},
        BadScenario{"\nclick OK", "a.txt:2: expected \"box BUTTON\" or \"dialog FORM ...\""},
        BadScenario{"dialog X edtName", "a.txt:1: \"edtName\" is no NAME=VALUE"},
        BadScenario{"dialog X result=Later", "a.txt:1: unknown button \"Later\""},
        BadScenario{"dialog X edt=\"open", "a.txt:1: unterminated quote in \"dialog X edt=\"open\""}));

TEST(ScenarioTest, MissingFileIsNamed) {
  try {
    ReadScenario("/nonexistent/answers.txt");
    FAIL() << "read";
  } catch (const EScenarioError& e) {
    EXPECT_EQ(e.Message(), "Cannot read the answers file \"/nonexistent/answers.txt\": No such file or directory");
  }
}

}  // namespace
