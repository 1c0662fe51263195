// Agent report form 2 over the demo database: the fee of every outlet of a
// section and its VAT, carried in the section's records as the outlets are
// finished; the table of a section's services inserted under it; the title
// by the agent's date.
#include <gtest/gtest.h>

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
#include "uAgent_EXL_rep_2.h"

namespace {

const TTestDatabase& Database() {
  static const TTestDatabase db("odagent2", 30, 11);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;
using OutletReportTest::Number;

// The example of two outlets: 1000.00 and 500.00 at 5 percent, VAT 20.
TEST(AgentForm2Fees, TheFeeAndItsVatAreRoundedPerOutlet) {
  struct TCase {
    double Sales, Percent, Rate, Fee, Vat;
  };
  for (const TCase& c : {TCase{1000, 5, 20, 50, 8.33}, TCase{500, 5, 20, 25, 4.17}, TCase{1234.56, 3, 20, 37.04, 6.17},
                         TCase{-800, 5, 20, -40, -6.67}, TCase{999.99, 0, 20, 0, 0}, TCase{1000, 5, 0, 50, 0}}) {
    EXPECT_DOUBLE_EQ(TAgentEXL_Rep_2::FeeOf(c.Sales, c.Percent), c.Fee) << c.Sales;
    EXPECT_NEAR(TAgentEXL_Rep_2::FeeVatOf(c.Sales, c.Percent, c.Rate), c.Vat, 1e-9) << c.Sales;
  }
}

class AgentForm2Test : public AgentTest::TModuleFixture {
 protected:
  AgentForm2Test() : TModuleFixture(Database()) {}
  TAgentEXL_Rep_2* Make(double Percent) {
    auto* m = TEXLBaseMGComReportDM::CreateEx<TAgentEXL_Rep_2>(nullptr, &FSession, "ZK", FGroups.get());
    FReport = m->GetInterface();
    FReport->SetQuiet(true);
    m->AgentPercent = Percent;
    m->IncludeOtherClients = true;
    m->AgentDate = EncodeDate(2024, 4, 5);
    m->SetByGroup(true);
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return m;
  }

  TScriptedMessageBoxes FBoxes;
};

// Each section's last record holds the sum of its outlets' rounded fees and
// VATs; earlier records those of the outlets finished before them.
TEST_F(AgentForm2Test, TheLastRecordOfASectionHoldsItsFees) {
  auto* m = Make(5);
  ASSERT_GT(m->DS->RecordCount(), 0);
  EXPECT_EQ(m->GetTitle().rfind("Отчет агента №__ от 05 апреля 2024", 0), 0u) << m->GetTitle();
  struct TRecord {
    std::pair<int, double> Section;
    std::string Outlet;
    double Sales, Fee, Vat;
  };
  std::vector<TRecord> records;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
    records.push_back({{m->DS->FieldByName("ID")->AsInteger(), m->DS->FieldByName("CURRENCY_CODE")->AsFloat()},
                       m->DS->FieldByName("POS_NAME")->AsString(), m->DS->FieldByName("SUMPRICE")->AsFloat(),
                       m->DS->FieldByName("AgentSum")->AsFloat(), m->DS->FieldByName("AgentSumNDS")->AsFloat()});
  struct TSection {
    std::vector<std::string> Outlets;
    std::map<std::string, double> Sales;
    double LastFee = 0, LastVat = 0;
  };
  std::map<std::pair<int, double>, TSection> sections;
  int carried = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const TRecord& r = records[i];
    TSection& s = sections[r.Section];
    if (s.Outlets.empty() || s.Outlets.back() != r.Outlet) s.Outlets.push_back(r.Outlet);
    s.Sales[r.Outlet] += r.Sales;
    const bool last = i + 1 == records.size() || records[i + 1].Section != r.Section;
    if (last) {
      s.LastFee = r.Fee;
      s.LastVat = r.Vat;
      continue;
    }
    // Before the section's end a record carries the fees of the outlets finished before its own.
    double fees = 0;
    for (size_t o = 0; o + 1 < s.Outlets.size(); ++o) fees += TAgentEXL_Rep_2::FeeOf(s.Sales[s.Outlets[o]], 5);
    EXPECT_NEAR(r.Fee, fees, 0.001) << r.Outlet;
    carried += fees != 0;
  }
  EXPECT_GT(carried, 0) << "some section has several outlets";
  for (const auto& [key, s] : sections) {
    double fees = 0, vat = 0;
    for (const std::string& outlet : s.Outlets) {
      fees += TAgentEXL_Rep_2::FeeOf(s.Sales.at(outlet), 5);
      vat += TAgentEXL_Rep_2::FeeVatOf(s.Sales.at(outlet), 5, m->MainServiceVAT);
    }
    EXPECT_NEAR(s.LastFee, fees, 0.001) << key.first;
    EXPECT_NEAR(s.LastVat, vat, 0.001) << key.first;
    // The section's sales are the group's sales at its outlets in that currency.
    double sales = 0;
    for (const auto& [outlet, value] : s.Sales) sales += value;
    EXPECT_NEAR(sales,
                FDb->Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
                            "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN POS p ON p.ID_EMITENT = "
                            "v.ID_EMITENT AND p.ID_POS = v.ID_POS WHERE gi.ID_GROUP = :G AND p.ID_CURRENCY = :C AND "
                            "v.DATEOF >= :B AND v.DATEOF <= :E",
                            {{"G", double(key.first)}, {"C", key.second}, {"B", double(Begin)}, {"E", double(End)}})
                    .AsDouble(),
                0.005);
  }
}

// Under every section its services are inserted above the "Итого" row,
// which then holds the section's totals; the fee line shows its fee.
TEST_F(AgentForm2Test, EverySectionGetsItsTableOfServices) {
  auto* m = Make(5);
  std::map<std::pair<int, double>, int> services;
  std::map<std::pair<int, double>, double> totals;
  for (const auto& line : m->ServiceDS) {
    ++services[{line.Group, line.Currency}];
    totals[{line.Group, line.Currency}] += line.After;
  }
  ASSERT_FALSE(services.empty());
  const std::string file = TestHostFolder() + "/form2.xlsx";
  ASSERT_TRUE(FReport->SaveToFile(file));
  TWorkbook book;
  book.LoadFromFile(file);
  TWorksheet& sheet = book.Sheet(0);
  std::vector<int> summaryRows, feeRows;
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    const std::string text = VarToStr(XLValueToVariant(sheet.Value(row, 4)));
    if (text == "Итого") summaryRows.push_back(row);
    if (VarToStr(XLValueToVariant(sheet.Value(row, 2))) == "Вознаграждение агента") feeRows.push_back(row);
  }
  ASSERT_EQ(summaryRows.size(), services.size());
  size_t k = 0;
  for (const auto& [key, count] : services) {
    const int row = summaryRows[k++];
    EXPECT_NEAR(Number(VarToStr(XLValueToVariant(sheet.Value(row, 8)))), totals[key], 0.005) << key.first;
    // The lines above it: one per service, down to the table's head.
    EXPECT_EQ(VarToStr(XLValueToVariant(sheet.Value(row - count - 1, 4))), "Услуга") << key.first;
  }
  EXPECT_EQ(feeRows.size(), services.size());
}

}  // namespace
