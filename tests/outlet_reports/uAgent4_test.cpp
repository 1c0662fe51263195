// Agent report form 4 and the statement of contract: the fee of an outlet is
// its sales less their base sums, its VAT rounded once per outlet; the
// statement's blocks take the sections' totals (form 4) or the percent of
// the sales (form 5); over the demo database the section totals agree with
// the records and the statement is saved beside the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "MessageBoxService.h"
#include "AgentTestSupport.h"
#include "OutletReportTest.h"
#include "Workbook.h"
#include "uAgent4.h"
#include "uAgent5.h"

namespace {

namespace fs = std::filesystem;

const TTestDatabase& Database() {
  static const TTestDatabase db("odagent4", 30, 11);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;

// Base sums at 50 percent land on exact halves of a kopeck: they go to the
// even neighbour.
TEST(AgentForm4Fees, BaseSumsRoundHalvesToEven) {
  const TAgent4Fees fees(50, 20);
  const struct {
    double Before, Base;
  } cases[] = {{0.25, 0.12}, {0.75, 0.38}, {-0.25, -0.12}, {2.5, 1.25}, {1.25, 0.62}, {0, 0}};
  for (const auto& c : cases) EXPECT_NEAR(fees.BaseSum(c.Before), c.Base, 1e-9) << c.Before;
  EXPECT_NEAR(TAgent4Fees(0, 20).BaseSum(0.125), 0.12, 1e-9);  // at 0 percent: the sum rounded
}

// One section at 10 percent and VAT 20, worked by hand:
//   outlet A: 100.00 - 99.00 = 1.00, then 50.00 - 49.50: f = 1.50, VAT 0.25
//   outlet B: 200.00 - 189.00 = 11.00, VAT 1.83
//   outlet C: 90.75 - 90.00 = 0.75, VAT 0.125 -> 0.12
// Section: fee 13.25, VAT 0.25 + 1.83 + 0.12 = 2.20 (not 13.25 / 6 = 2.21).
TEST(AgentForm4Fees, OutletsAreRoundedOneByOneAndSectionsStartAgain) {
  TAgent4Fees fees(10, 20);
  struct TStep {
    char Kind;  // S new section, O new outlet, = same outlet
    double Sales, Before, Finished, FinishedVat, Total, TotalVat;
  };
  const TStep steps[] = {{'S', 100, 110, 0, 0, 1, 0.17},          {'=', 50, 55, 0, 0, 1.5, 0.25},
                         {'O', 200, 210, 1.5, 0.25, 12.5, 2.08},  {'O', 90.75, 100, 12.5, 2.08, 13.25, 2.20},
                         {'S', 10, 20, 0, 0, -8, -1.33},          {'O', -30, -30, -8, -1.33, -11, -1.83}};
  int i = 0;
  for (const TStep& s : steps) {
    if (s.Kind == 'S') fees.NewSection(s.Sales, s.Before);
    if (s.Kind == 'O') fees.NewOutlet(s.Sales, s.Before);
    if (s.Kind == '=') fees.SameOutlet(s.Sales, s.Before);
    EXPECT_NEAR(fees.Finished(), s.Finished, 1e-9) << i;
    EXPECT_NEAR(fees.FinishedVat(), s.FinishedVat, 1e-9) << i;
    EXPECT_NEAR(fees.Total(), s.Total, 1e-9) << i;
    EXPECT_NEAR(fees.TotalVat(), s.TotalVat, 1e-9) << i;
    ++i;
  }
  fees.Reset();
  EXPECT_EQ(fees.Total(), 0);
  EXPECT_EQ(fees.TotalVat(), 0);
}

// Form 4: a block per group and currency from the section's last record,
// rounded; only the last block is made absolute. Form 5: the percent of the
// sales rounded one by one (0.125 each -> 0.12), the VAT in that fee.
TEST(AgentStatement, BlocksPerGroupAndCurrency) {
  auto row = [](int Group, double Currency, double Sum, double Vat, double Sales) {
    TStatementRow r;
    r.Group = Group;
    r.Currency = Currency;
    r.CurrencyName = "c" + std::to_string(int(Currency));
    r.AgentSum = Sum;
    r.AgentSumNDS = Vat;
    r.Sales = Sales;
    r.PrincipalName = "p" + std::to_string(Group);
    return r;
  };
  const std::vector<TStatementRow> rows = {row(1, 643, 0, 0, 0.125),        row(1, 643, -13.25, -2.2, 0.125),
                                           row(1, 840, -5.004, -0.834, 1000), row(2, 643, 7, 1, 0.125),
                                           row(2, 643, -1.125, -0.375, 0.125)};
  const auto form4 = StatementRecords(rows, TStatementForm::Form4, 10, 20);
  ASSERT_EQ(form4.size(), 3u);
  const struct {
    int Group;
    double Currency, Fee, Vat;
  } expected4[] = {{1, 643, -13.25, -2.2}, {1, 840, -5.0, -0.83}, {2, 643, 1.12, 0.38}};
  for (size_t i = 0; i < form4.size(); ++i) {
    EXPECT_EQ(form4[i].Group, expected4[i].Group) << i;
    EXPECT_EQ(form4[i].Currency, expected4[i].Currency) << i;
    EXPECT_NEAR(form4[i].Fee, expected4[i].Fee, 1e-9) << i;
    EXPECT_NEAR(form4[i].FeeVat, expected4[i].Vat, 1e-9) << i;
    EXPECT_EQ(form4[i].PrincipalName, "p" + std::to_string(expected4[i].Group)) << i;
  }
  // At 100 percent the fee is the sales themselves: 0.12 + 0.12, 1000.00, 0.12 + 0.12.
  const auto form5 = StatementRecords(rows, TStatementForm::Form5, 100, 20);
  ASSERT_EQ(form5.size(), 3u);
  const double fees5[] = {0.24, 1000, 0.24}, vats5[] = {0.04, 166.67, 0.04};
  for (size_t i = 0; i < form5.size(); ++i) {
    EXPECT_NEAR(form5[i].Fee, fees5[i], 1e-9) << i;
    EXPECT_NEAR(form5[i].FeeVat, vats5[i], 1e-9) << i;
  }
  EXPECT_TRUE(StatementRecords({}, TStatementForm::Form4, 10, 20).empty());
}

TEST(AgentStatement, FileNameBesideTheReport) {
  const std::pair<std::string, std::string> cases[] = {
      {"/out/Отчет_агента_(форма_4).xlsx", "/out/Отчет_агента_(форма_4)_АктТ1.xlsx"},
      {"/out/a.b/report.xls", "/out/a.b/report_АктТ1.xls"},
      {"/out/a.b/report", "/out/a.b/report_АктТ1"},
      {"", ""}};
  for (const auto& [report, statement] : cases) EXPECT_EQ(StatementFileNameOf(report), statement) << report;
}

TEST(AgentForm5, OutletTextShowsTheIssuerAloneForItsOwnRows) {
  EXPECT_EQ(Agent5OutletText(5, 0, 0, "АЗС"), "[5] ");
  EXPECT_EQ(Agent5OutletText(5, 1, 3, "АЗС №3"), "[5, 1, 3] АЗС №3");
}

class AgentForm4Test : public AgentTest::TModuleFixture {
 protected:
  AgentForm4Test() : TModuleFixture(Database()) {}
  template <class T>
  T* Make(double Percent, bool Statement) {
    auto* m = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", FGroups.get());
    FReport = m->GetInterface();
    FReport->SetQuiet(true);
    m->AgentPercent = Percent;
    m->IncludeOtherClients = true;
    m->AgentDate = EncodeDate(2024, 4, 5);
    m->StatementOfContract = Statement;
    m->StatementFileName = Statement ? TestHostFolder() + "/window" : std::string();
    m->StatementDate = EncodeDate(2024, 4, 6);
    m->SetByGroup(true);
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return m;
  }
  // Every filled cell of the first sheet as text.
  static std::map<std::pair<int, int>, std::string> Cells(const std::string& File) {
    TWorkbook book;
    book.LoadFromFile(File);
    TWorksheet& sheet = book.Sheet(0);
    std::map<std::pair<int, int>, std::string> cells;
    for (int row = 1; row <= sheet.LastRow(); ++row)
      for (int col = 1; col <= 12; ++col) {
        const std::string text = VarToStr(XLValueToVariant(sheet.Value(row, col)));
        if (!text.empty()) cells[{row, col}] = text;
      }
    return cells;
  }

  TScriptedMessageBoxes FBoxes;
};

// The last record of every section holds its sales less its base sums, and
// a VAT within half a kopeck an outlet of the VAT in that fee; the
// statement saved beside the report has one block per section with the
// section's fee.
TEST_F(AgentForm4Test, SectionFeesAreSalesLessBaseSumsAndTheStatementTakesThem) {
  auto* m = Make<TdmAgent4>(7, true);
  ASSERT_GT(m->DS->RecordCount(), 0);
  EXPECT_EQ(m->GetTitle().rfind("Отчет агента №__ от 05 апреля 2024", 0), 0u) << m->GetTitle();
  struct TSection {
    double Sales = 0, Base = 0, Fee = 0, Vat = 0;
    std::map<std::string, int> Outlets;
  };
  std::map<std::pair<int, double>, TSection> sections;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    TSection& s = sections[{m->DS->FieldByName("ID")->AsInteger(), m->DS->FieldByName("CURRENCY_CODE")->AsFloat()}];
    s.Sales += m->DS->FieldByName("SUMPRICE")->AsFloat();
    s.Base += m->DS->FieldByName("basic_sumprice")->AsFloat();
    EXPECT_NEAR(m->DS->FieldByName("basic_sumprice")->AsFloat(),
                AgentRoundMoney(m->DS->FieldByName("BEFORE_SUMPRICE")->AsFloat() * (1 - 7.0 / 100)), 1e-9);
    s.Fee = m->DS->FieldByName("AgentSUM")->AsFloat();
    s.Vat = m->DS->FieldByName("AgentSumNDS")->AsFloat();
    ++s.Outlets[m->DS->FieldByName("POS_NAME")->AsString()];
  }
  for (const auto& [key, s] : sections) {
    EXPECT_NEAR(s.Fee, s.Sales - s.Base, 1e-6) << key.first;
    EXPECT_NEAR(s.Vat, s.Fee * m->MainServiceVAT / (m->MainServiceVAT + 100), 0.005 * s.Outlets.size() + 1e-9)
        << key.first;
  }
  const std::string file = TestHostFolder() + "/form4.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  const std::string statement = TestHostFolder() + "/form4_АктТ1.xlsx";
  ASSERT_TRUE(fs::exists(statement));
  EXPECT_FALSE(fs::exists(TestHostFolder() + "/window.xlsx"));
  const auto cells = Cells(statement);
  std::vector<double> fees;
  for (const auto& [at, text] : cells)
    if (at.second == 2 && text == "Агентское вознаграждение") fees.push_back(OutletReportTest::Number(cells.at({at.first, 10})));
  ASSERT_EQ(fees.size(), sections.size());
  size_t k = 0;
  for (const auto& [key, s] : sections) {
    const double expected = AgentRoundMoney(s.Fee);
    EXPECT_NEAR(fees[k], k + 1 == sections.size() ? std::fabs(expected) : expected, 1e-9) << key.first;
    ++k;
  }
}

// The seller's bank line of the statement is the issuer's own firm's, not
// the last customer's: empty while the centre names no firm of its own, its
// firm's account once it does.
TEST_F(AgentForm4Test, TheSellersBankIsTheIssuersOwnFirmsNotTheCustomers) {
  auto bankLines = [this](const std::string& name) {
    Make<TdmAgent4>(5, true);
    EXPECT_TRUE(FReport->SaveToFile(TestHostFolder() + "/" + name + ".xlsx"));
    std::vector<std::string> lines;
    for (const auto& [at, text] : Cells(TestHostFolder() + "/" + name + "_АктТ1.xlsx"))
      if (at.second == 2 && text.rfind("р/с ", 0) == 0) lines.push_back(text);
    return lines;
  };
  std::vector<std::string> customers;
  auto accounts = FDb->OpenQuery("SELECT b.SETT_ACC FROM CLIENT_BANK b JOIN V_POSGROUP g ON g.ID_FIRM = b.ID_CLIENT");
  while (accounts->Next()) customers.push_back(accounts->Value(0).AsString());
  ASSERT_FALSE(customers.empty());
  const auto before = bankLines("nofirm");
  ASSERT_FALSE(before.empty());
  for (const std::string& line : before) {
    EXPECT_EQ(line.rfind("р/с  в ", 0), 0u) << line;
    for (const std::string& account : customers) EXPECT_EQ(line.find(account), std::string::npos) << line;
  }
  const int own = FDb->Scalar("SELECT MAX(ID_CLIENT) FROM CLIENT_BANK").AsInteger();
  const std::string account =
      FDb->Scalar("SELECT SETT_ACC FROM CLIENT_BANK WHERE ID_CLIENT = :C", {{"C", double(own)}}).AsString();
  FDb->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('ID_FIRMY', :V)", {{"V", std::to_string(own)}});
  const auto after = bankLines("ownfirm");
  FDb->ExecSQL("DELETE FROM SETTING WHERE NAME = 'ID_FIRMY'");
  ASSERT_EQ(after.size(), before.size());
  for (const std::string& line : after) EXPECT_EQ(line.rfind("р/с " + account + " в ", 0), 0u) << line;
}

// Without the option no statement is made; the summary tables under the
// sections add up to the sections' sales.
TEST_F(AgentForm4Test, WithoutTheOptionOnlyTheReportIsSaved) {
  auto* m = Make<TdmAgent4>(0, false);
  std::map<std::pair<int, double>, double> sales, base;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    const std::pair<int, double> key{m->DS->FieldByName("ID")->AsInteger(), m->DS->FieldByName("CURRENCY_CODE")->AsFloat()};
    sales[key] += m->DS->FieldByName("SUMPRICE")->AsFloat();
    base[key] += m->DS->FieldByName("basic_sumprice")->AsFloat();
  }
  const std::string file = TestHostFolder() + "/plain.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  EXPECT_FALSE(fs::exists(TestHostFolder() + "/plain_АктТ1.xlsx"));
  // The "Итого" row of every section's table holds the section's sales (G)
  // and base sums (H), with a line per service above it.
  const auto cells = Cells(file);
  std::vector<std::pair<double, double>> tables;
  for (const auto& [at, text] : cells)
    if (at.second == 3 && text == "Итого") {
      tables.push_back({OutletReportTest::Number(cells.at({at.first, 7})), OutletReportTest::Number(cells.at({at.first, 8}))});
      EXPECT_NE(cells.count({at.first - 1, 4}), 0u) << at.first;
    }
  ASSERT_EQ(tables.size(), sales.size());
  size_t k = 0;
  for (const auto& [key, value] : sales) {
    EXPECT_NEAR(tables[k].first, value, 0.005) << key.first;
    EXPECT_NEAR(tables[k].second, base.at(key), 0.005) << key.first;
    ++k;
  }
}

// Form 5 numbers its records across the groups, fills the services' table
// with average prices and saves the statement whose fee is the percent of
// each section's sales.
TEST_F(AgentForm4Test, Form5NumbersRecordsAcrossGroupsAndFillsTheServiceTable) {
  auto* m = Make<TdmAgent5>(5, true);
  ASSERT_GT(m->DS->RecordCount(), 0);
  std::vector<int> numbers;
  std::map<std::pair<int, double>, double> sales;
  std::map<int, int> groups;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    numbers.push_back(m->DS->FieldByName("id_record")->AsInteger());
    sales[{m->DS->FieldByName("ID")->AsInteger(), m->DS->FieldByName("CURRENCY_CODE")->AsFloat()}] +=
        AgentRoundMoney(m->DS->FieldByName("SUMPRICE")->AsFloat());
    ++groups[m->DS->FieldByName("ID")->AsInteger()];
  }
  EXPECT_GT(groups.size(), 1u);
  std::sort(numbers.begin(), numbers.end());
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], int(i) + 1);
  const std::string file = TestHostFolder() + "/form5.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  // The service table: one line per group, currency and service, averages rounded.
  ASSERT_GT(m->ServiceDS->RecordCount(), 0);
  double tableSales = 0;
  for (m->ServiceDS->First(); !m->ServiceDS->Eof(); m->ServiceDS->Next()) {
    const double amount = m->ServiceDS->FieldByName("Amount")->AsFloat();
    const double after = m->ServiceDS->FieldByName("After_Sumprice")->AsFloat();
    tableSales += after;
    if (amount != 0) {
      EXPECT_NEAR(m->ServiceDS->FieldByName("after_price")->AsFloat(), AgentRoundMoney(after / amount), 1e-9);
    }
  }
  double all = 0;
  for (const auto& [key, value] : sales) all += value;
  EXPECT_NEAR(tableSales, all, 0.01 * m->DS->RecordCount());
  const auto report = Cells(file);
  int tableRows = 0;
  double tableInSheet = 0;
  for (const auto& [at, text] : report)
    if (at.second == 6 && text == "Услуга") {
      for (int row = at.first + 1; report.count({row, 6}); ++row) {
        ++tableRows;
        tableInSheet += OutletReportTest::Number(report.at({row, 11}));
      }
    }
  EXPECT_EQ(tableRows, m->ServiceDS->RecordCount());
  EXPECT_NEAR(tableInSheet, tableSales, 0.01);
  const auto cells = Cells(TestHostFolder() + "/form5_АктТ1.xlsx");
  std::vector<double> fees;
  for (const auto& [at, text] : cells)
    if (at.second == 2 && text == "Агентское вознаграждение") fees.push_back(OutletReportTest::Number(cells.at({at.first, 10})));
  ASSERT_EQ(fees.size(), sales.size());
  size_t k = 0;
  for (const auto& [key, s] : sales) {
    const double fee = AgentRoundMoney(s * 5 / 100);
    EXPECT_NEAR(fees[k], k + 1 == sales.size() ? std::fabs(fee) : fee, 1e-9) << key.first;
    ++k;
  }
}

}  // namespace
