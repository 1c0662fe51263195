// Report 22 over the demo database: a column per active service, the
// client's row pair per outlet against its servicings, zeros where an
// outlet had no turnover in a service, rows of one outlet and service
// added together, the columns of a second build, and the band ends when
// one or no service is active.
#include "EXLComPosReport2.h"

#include "GeneralReportsFixture.h"

namespace {

constexpr int ColA = 1, ColD = 4, ColF = 6;

class PosReport2Test : public GeneralReportTest {
 protected:
  TEXLComPosReport2DM* Make() { return GeneralReportTest::Make<TEXLComPosReport2DM>(); }
  std::vector<std::string> Active() {
    std::vector<std::string> ids;
    auto rows = FDb->OpenQuery("SELECT ID, NAME FROM V_SERVICE WHERE RACTIVE = 1 ORDER BY ID");
    while (rows->Next()) ids.push_back(VarToStr(rows->Value(0)));
    return ids;
  }
  void SetActive(const std::string& where) {
    FDb->ExecSQL("UPDATE SERVICE SET RACTIVE = CASE WHEN " + where + " THEN 1 ELSE 0 END");
  }
  void TearDown() override { FDb->ExecSQL("UPDATE SERVICE SET RACTIVE = 1"); }
};

TEST_F(PosReport2Test, ClientTotalsPerServiceColumnAgreeWithTheServicings) {
  Check({2, 4});
  auto* module = Make();
  Prepare("Оборот по ТО-2");
  const std::vector<std::string> active = Active();
  ASSERT_GT(active.size(), 2u);
  EXPECT_EQ(module->FServiceCount, int(active.size()));
  EXPECT_EQ(module->DS->FieldCount(), 3 + 4 * int(active.size()));
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComPos2");
  for (int recNo : {2, 4}) {
    const int footer = Footer(sheet, recNo);
    ASSERT_GT(footer, 0) << recNo;
    for (size_t n = 0; n < active.size(); ++n) {
      const int col = ColF + int(n);
      const std::string only = " AND ID_SERVICE = " + active[n];
      EXPECT_NEAR(sheet.Value(footer, col).Number(), Sum("AMOUNT", ClientID(recNo), only), 0.0005) << active[n];
      EXPECT_NEAR(sheet.Value(footer + 1, col).Number(), Sum("AFTER_SUMPRICE", ClientID(recNo), only), 0.005)
          << active[n];
    }
  }
  // The service names head their columns; no cell of the last column is left
  // with a placeholder; zeros, not blanks, where an outlet had no turnover.
  EXPECT_EQ(CellText(sheet, 8, ColF), FDb->Scalar("SELECT NAME FROM SERVICE WHERE ID = " + active[0]).AsString());
  const int last = ColF + int(active.size()) - 1;
  int zeros = 0;
  for (int row = 9; row < Footer(sheet, 2); ++row) {
    EXPECT_EQ(CellText(sheet, row, last).find('#'), std::string::npos) << row;
    if (!CellText(sheet, row, ColD).empty()) {
      for (int col = ColF; col <= last; ++col) {
        EXPECT_TRUE(sheet.Value(row, col).IsNumber()) << row << ":" << col;
        zeros += sheet.Value(row, col).IsNumber() && sheet.Value(row, col).Number() == 0;
      }
    }
  }
  EXPECT_GT(zeros, 0);
}

// Two cursor rows of one client, outlet and service (two outlets of one
// name) add up instead of the second replacing the first.
TEST_F(PosReport2Test, RowsOfOneOutletAndServiceAddUp) {
  const double client = ClientID(2);
  const TDBParams period{{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}};
  auto pair = FDb->OpenQuery(
      "SELECT MIN(POS_RID), MAX(POS_RID), ID_SERVICE FROM (SELECT DISTINCT POS_RID, ID_SERVICE FROM V_SERVICING_TRN "
      "WHERE ID_CLIENT = :C AND DATEOF >= :B AND DATEOF < :E) q GROUP BY ID_SERVICE HAVING COUNT(*) > 1 "
      "ORDER BY ID_SERVICE",
      period);
  ASSERT_TRUE(pair->Next());
  const Variant first = pair->Value(0), second = pair->Value(1);
  const std::string service = VarToStr(pair->Value(2));
  pair.reset();
  const std::string kept = FDb->Scalar("SELECT NAME FROM POS WHERE RID = :R", {{"R", second}}).AsString();
  const std::string shared = FDb->Scalar("SELECT NAME FROM POS WHERE RID = :R", {{"R", first}}).AsString();
  FDb->ExecSQL("UPDATE POS SET NAME = :N WHERE RID = :R", {{"N", shared}, {"R", second}});
  Check({2});
  Make();
  Prepare("Оборот по ТО-2");
  TWorksheet& sheet = Saved();
  FDb->ExecSQL("UPDATE POS SET NAME = :N WHERE RID = :R", {{"N", kept}, {"R", second}});
  const std::vector<std::string> active = Active();
  const int col = ColF + int(std::find(active.begin(), active.end(), service) - active.begin());
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, col).Number(), Sum("AMOUNT", client, " AND ID_SERVICE = " + service), 0.0005);
  EXPECT_NEAR(sheet.Value(footer + 1, col).Number(), Sum("AFTER_SUMPRICE", client, " AND ID_SERVICE = " + service),
              0.005);
  // The shared name is one row pair.
  int rows = 0;
  for (int row = 1; row < footer; ++row) rows += CellText(sheet, row, ColD) == shared;
  EXPECT_EQ(rows, 1);
}

// The columns are made for each build: a second build gives the same sheet.
TEST_F(PosReport2Test, SecondBuildGivesTheSameColumns) {
  Check({2});
  Make();
  Prepare("Оборот по ТО-2");
  TWorksheet& first = Saved("first");
  const int footer = Footer(first, 2);
  const int lastCol = ColF + int(Active().size()) - 1;
  const double firstSum = first.Value(footer + 1, lastCol).Number();
  const std::string firstName = CellText(first, 8, lastCol);
  TWorksheet& second = Saved("second");
  EXPECT_EQ(Footer(second, 2), footer);
  EXPECT_EQ(CellText(second, 8, lastCol), firstName);
  EXPECT_EQ(second.Value(footer + 1, lastCol).Number(), firstSum);
  EXPECT_EQ(CellText(second, 8, lastCol + 1), "");
}

// One active service: no column inserted, the bands end in F; none: the
// data set has the three key fields and the bands end in E.
TEST_F(PosReport2Test, OneOrNoActiveService) {
  const std::string service =
      VarToStr(FDb->Scalar("SELECT MIN(ID_SERVICE) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C", {{"C", ClientID(2)}}));
  SetActive("ID = " + service);
  Check({2});
  auto* module = Make();
  Prepare("Оборот по ТО-2");
  EXPECT_EQ(module->FServiceCount, 1);
  TWorksheet& one = Saved("one");
  EXPECT_EQ(module->FLastCol, "F");
  const int footer = Footer(one, 2);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(one.Value(footer + 1, ColF).Number(), Sum("AFTER_SUMPRICE", ClientID(2), " AND ID_SERVICE = " + service),
              0.005);

  SetActive("1 = 0");
  MakeGrid();
  Check({2});
  module = Make();
  Prepare("Оборот по ТО-2");
  EXPECT_EQ(module->FServiceCount, 0);
  EXPECT_EQ(module->DS->FieldCount(), 3);
  EXPECT_TRUE(module->DS->IsEmpty());
  (void)ColA;
}

}  // namespace
