// Report 31 over the demo database: the client's turnover by service and
// calendar month against its servicings, the services of the list only,
// empty months hidden or kept, the money marker cleared.
#include "uEXLComRepSRVTurnOverByMonth.h"

#include "GeneralReportsFixture.h"

namespace {

constexpr int ColB = 2, ColD = 4;

class MonthReportTest : public GeneralReportTest {
 protected:
  TdmEXLComRepSRVTurnOverByMonth* Make(const std::vector<int>& services) {
    ListServices("C$_REP_SRV_MONTH_TO_SRV_LST", services);
    return GeneralReportTest::Make<TdmEXLComRepSRVTurnOverByMonth>();
  }
  // The month's sum of an expression over the client's servicings of 2024.
  double InMonth(const std::string& expression, double client, int month, const std::string& more = "") {
    return FDb
        ->Scalar("SELECT COALESCE(SUM(" + expression + "), 0) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C AND "
                 "DATEOF >= :B AND DATEOF < :E" + more,
                 {{"C", client}, {"B", double(EncodeDate(2024, month, 1))},
                  {"E", double(month == 12 ? EncodeDate(2025, 1, 1) : EncodeDate(2024, month + 1, 1))}})
        .AsDouble();
  }
};

TEST_F(MonthReportTest, MonthsAgreeWithTheServicings) {
  Check({2});
  Make(AllServices());
  Prepare("Месячные обороты по услугам");
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "SRVTurnoverByMonth");
  const double client = ClientID(2);
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  double year = 0;
  for (int month = 1; month <= 12; ++month) {
    const int col = ColD + 2 * (month - 1);
    EXPECT_NEAR(sheet.Value(footer, col + 1).Number(), InMonth("AFTER_SUMPRICE", client, month), 0.005) << month;
    EXPECT_NEAR(sheet.Value(footer, col).Number(), InMonth("AMOUNT", client, month), 0.0005) << month;
    year += InMonth("AFTER_SUMPRICE", client, month);
  }
  EXPECT_NEAR(sheet.Value(footer, 29).Number(), year, 0.01);  // AC: the year's amount
  // One row per service of the client; the marker column is empty.
  const int services = FDb->Scalar("SELECT COUNT(DISTINCT ID_SERVICE) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C",
                                   {{"C", client}}).AsInteger();
  int rows = 0;
  for (int row = 1; row < footer; ++row) {
    rows += !CellText(sheet, row, ColB).empty() && sheet.Value(row, ColD).IsNumber();
    EXPECT_EQ(CellText(sheet, row, 31), "") << row;
  }
  EXPECT_EQ(rows, services);
}

// Only the services of the list; with empty months hidden, a month without
// any servicing of the run gets width 0, the others keep theirs.
TEST_F(MonthReportTest, ListedServicesAndHiddenEmptyMonths) {
  const double client = ClientID(2);
  const int service = FDb->Scalar("SELECT MIN(ID_SERVICE) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C",
                                  {{"C", client}}).AsInteger();
  for (bool hide : {false, true}) {
    MakeGrid();
    Check({2});
    auto* module = Make({service});
    module->HideEmptyMonths = hide;
    Prepare("Месячные обороты по услугам");
    EXPECT_EQ(module->DS->RecordCount(), 1);
    TWorksheet& sheet = Saved(hide ? "hidden" : "shown");
    const std::string only = " AND ID_SERVICE = " + std::to_string(service);
    int empty = 0;
    for (int month = 1; month <= 12; ++month) {
      const bool has = InMonth("1", client, month, only) != 0;
      EXPECT_EQ(module->MonthHasData[size_t(month - 1)], has) << month;
      const double width = sheet.Range(TEXLBaseReportDM::GetColumnName(ColD + 2 * (month - 1)) + "1").ColumnWidth();
      EXPECT_EQ(width == 0, hide && !has) << month;
      empty += !has;
    }
    EXPECT_GT(sheet.Range("AB1").ColumnWidth(), 0);
    if (hide) {
      EXPECT_GT(empty, 0) << "the demo serves every month: nothing to hide";
    }
  }
}

}  // namespace
