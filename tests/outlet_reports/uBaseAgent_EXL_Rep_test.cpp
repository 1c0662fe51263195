// The agent reports' shared rules: money to hundredths with halves to even,
// the VAT contained in an amount, signature lines and the localised
// spreadsheet function names, the numbers of the band keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SysUtils.h"
#include "TestHostFolder.h"
#include "uBaseAgent_EXL_Rep.h"

namespace {

namespace fs = std::filesystem;

TEST(AgentMoney, HalvesGoToTheEvenHundredth) {
  const struct {
    double Amount, Rounded;
  } cases[] = {{0.125, 0.12},  {0.375, 0.38},  {-0.125, -0.12}, {2.5, 2.5},      {1234.5678, 1234.57},
               {8.3333, 8.33}, {4.1666, 4.17}, {0, 0},          {-0.625, -0.62}, {1.0049, 1.0}};
  for (const auto& c : cases) EXPECT_NEAR(AgentRoundMoney(c.Amount), c.Rounded, 1e-9) << c.Amount;
}

// A rounded sum is the double nearest its cents, so the cell shows no
// trailing noise to a reader that prints full precision.
TEST(AgentMoney, RoundedSumsAreTheNearestDoubleOfTheirCents) {
  const struct {
    double Amount, Rounded;
  } cases[] = {{8162.3200000000006, 8162.32}, {8162.319999, 8162.32}, {0.1 + 0.2, 0.3}, {-1360.375, -1360.38}};
  for (const auto& c : cases) EXPECT_EQ(AgentRoundMoney(c.Amount), c.Rounded) << c.Amount;
}

// Fees of 50.00 and 25.00 at 20 percent contain 8.33 and 4.17, together
// 12.50; 0.75 at 20 percent contains exactly 0.125, which goes to 0.12.
TEST(AgentMoney, VatContainedIsRoundedTheSameWay) {
  const struct {
    double Amount, Rate, Vat;
  } cases[] = {{50, 20, 8.33}, {25, 20, 4.17}, {75, 20, 12.5}, {0.75, 20, 0.12},
               {2.25, 20, 0.38}, {118, 18, 18}, {100, 0, 0},   {-50, 20, -8.33}};
  for (const auto& c : cases) EXPECT_NEAR(AgentVatContained(c.Amount, c.Rate), c.Vat, 1e-9) << c.Amount << " " << c.Rate;
}

TEST(AgentKeys, NumbersAreWrittenAsFloatToStrWritesThem) {
  const double cases[] = {0.0, -0.0, 1, 12, 643, -5, 999999999999999.0, 1e15, -1e15, 1e20, 12.5, -0.25, 1e-5};
  for (double v : cases) EXPECT_EQ(KeyNumberText(v), FloatToStr(v)) << v;
}

TEST(AgentSignature, NameGetsOneSlashEmptyGetsBlanks) {
  const std::string blank = std::string(30, ' ') + "/";
  const struct {
    const char* Text;
    std::string Line;
  } cases[] = {{"Иванов И.И.", "Иванов И.И./"}, {"  Иванов И.И./ ", "Иванов И.И./"}, {"", blank}, {"/", blank},
               {"   ", blank}};
  for (const auto& c : cases) EXPECT_EQ(AgentSignatureLine(c.Text), c.Line) << c.Text;
}

class ExcelFunctionNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = TestHostFolder() + "/exlfunc";
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }
  void TearDown() override { fs::remove_all(Folder); }
  std::string Folder;
};

TEST_F(ExcelFunctionNamesTest, EnglishNeitherReadsNorWritesTheFile) {
  EXPECT_TRUE(LoadExcelFunctionNames(1033, Folder).empty());
  EXPECT_FALSE(fs::exists(fs::path(Folder) / "ExlFunc_names.ini"));
}

TEST_F(ExcelFunctionNamesTest, RussianWritesTheDefaultsAndLocalisesFormulas) {
  const TExcelFunctionNames names = LoadExcelFunctionNames(1049, Folder);
  ASSERT_TRUE(fs::exists(fs::path(Folder) / "ExlFunc_names.ini"));
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], (std::pair<std::string, std::string>{"ROUND", "ОКРУГЛ"}));
  EXPECT_EQ(LocalizeFormula("=round(SUMM(A1:A3)*20/120;2)", names), "=ОКРУГЛ(СУММА(A1:A3)*20/120;2)");
  EXPECT_EQ(LocalizeFormula("=A1+B1", names), "=A1+B1");
  // A language without a section leaves the formulas alone.
  EXPECT_TRUE(LoadExcelFunctionNames(1058, Folder).empty());
}

TEST_F(ExcelFunctionNamesTest, AnotherLanguagesSectionServesThatLanguageOnly) {
  std::ofstream(fs::path(Folder) / "ExlFunc_names.ini") << "[1049]\nROUND=ОКРУГЛ\n[1058]\nROUND=ОКРУГЛИТИ\n";
  EXPECT_EQ(LocalizeFormula("=ROUND(A1;2)", LoadExcelFunctionNames(1058, Folder)), "=ОКРУГЛИТИ(A1;2)");
  EXPECT_EQ(LocalizeFormula("=ROUND(A1;2)", LoadExcelFunctionNames(1049, Folder)), "=ОКРУГЛ(A1;2)");
}

// Keys are plain substrings in list order: a key inside another is replaced
// within it too.
TEST(AgentFormula, KeysArePlainSubstringsInListOrder) {
  const TExcelFunctionNames names = {{"SUM", "СУММ"}, {"SUMIF", "СУММЕСЛИ"}};
  EXPECT_EQ(LocalizeFormula("=SUMIF(A:A;1)+sum(B1)", names), "=СУММIF(A:A;1)+СУММ(B1)");
}

}  // namespace
