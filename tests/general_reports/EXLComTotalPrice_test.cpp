// Report 3's price-totals variant over the demo database: per outlet,
// service and price against the servicings, the 15 service slots of the
// client's footer, the grand totals by service, the card group and the
// money marker column.
#include "EXLComTotalPrice.h"

#include "GeneralReportsFixture.h"

namespace {

// Runs the price-totals report for a few checked firms and compares the saved workbook with
// queries on V_SERVICING_TRN. A test checks grid rows, makes the module, sets its options, then
// calls Prepare and Saved, which work on the module made last. Client footers are found by their
// caption and the service rows by their distance from it, so a change of the report's layout moves
// the expected cells.
constexpr int ColA = 1, ColC = 3, ColD = 4, ColE = 5, ColG = 7, ColI = 9, ColJ = 10, ColL = 12;

class TotalPriceTest : public GeneralReportTest {
 protected:
  // Hides the fixture's template of the same name, hence the qualified call, which also puts the
  // module's interface in FReport for Prepare and Saved. Quantity totals are on here; the grand
  // totals test turns them off again before Prepare.
  TEXLComTotalPriceDM* Make(bool card = false) {
    auto* module = GeneralReportTest::Make<TEXLComTotalPriceDM>();
    module->SetCardDetail(card);
    module->SetTotalPrice(true);
    module->FTotalAmount = true;
    return module;
  }
  // Counts combinations through a subquery, because SQLite takes a single column in
  // COUNT(DISTINCT). The column list goes into the SQL text as it is; the client and the half-open
  // year 2024 are parameters.
  int Distinct(const std::string& columns, double client) {
    return FDb
        ->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT " + columns + " FROM V_SERVICING_TRN WHERE ID_CLIENT = :C "
                 "AND DATEOF >= :B AND DATEOF < :E) q",
                 {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}})
        .AsInteger();
  }
  // Looks at rows 1 to `to` - 1. rfind at position 0 is a starts-with test, so an empty prefix
  // would count each row.
  int CountRows(TWorksheet& sheet, int col, const std::string& prefix, int to) {
    int rows = 0;
    for (int row = 1; row < to; ++row) rows += CellText(sheet, row, col).rfind(prefix, 0) == 0;
    return rows;
  }
};

TEST_F(TotalPriceTest, TotalsByPriceServiceOutletAndClientAgreeWithTheServicings) {
  Check({2, 4});
  auto* module = Make();
  Prepare("Оборот по ТО");
  EXPECT_EQ(module->GetWorkQuery(), module->ospGetClientPosPriceBalance);
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComCardTotalPrice");
  for (int recNo : {2, 4}) {
    const int footer = Footer(sheet, recNo);
    ASSERT_GT(footer, 0) << recNo;
    const double client = ClientID(recNo);
    EXPECT_NEAR(sheet.Value(footer, ColE).Number(), Sum("AMOUNT", client), 0.0005);
    EXPECT_NEAR(sheet.Value(footer, ColG).Number(), Sum("POS_SUMPRICE", client), 0.005);
    EXPECT_NEAR(sheet.Value(footer, ColI).Number(), Sum("POS_DISCOUNT", client), 0.005);
    EXPECT_NEAR(sheet.Value(footer, ColJ).Number(), Sum("AFTER_SUMPRICE", client), 0.005);
  }
  // Within the first client: a price total per outlet, service and outlet
  // price; a service total per outlet and service; an outlet total per outlet.
  const int first = Footer(sheet, 2);
  const double client = ClientID(2);
  // Record 2 is the first firm checked, so the rows above its footer hold no other client's
  // totals.
  const int prices = CountRows(sheet, ColC, TranslateAplText(rrstrTotal_Price), first);
  EXPECT_EQ(prices, Distinct("POS_RID, ID_SERVICE, POS_PRICE", client));
  // Price captions start with the same word and blank, so they are counted as well and have to be
  // taken off: 9 matching rows with 5 price totals leave 4 service totals.
  EXPECT_EQ(CountRows(sheet, ColC, TranslateAplText(rrstrTotal) + " ", first) - prices,
            Distinct("POS_RID, ID_SERVICE", client));
  EXPECT_EQ(CountRows(sheet, 2, TranslateAplText(rrstrTotalPOS), first), Distinct("POS_RID", client));
  // No card group header without card detail, its footer stays.
  EXPECT_EQ(module->FindBand("GroupHeader2"), nullptr);
  EXPECT_NE(module->FindBand("GroupFooter2 - GH2"), nullptr);
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, ColL), "") << row;
}

TEST_F(TotalPriceTest, CardDetailUsesTheCardProcedure) {
  Check({2});
  auto* module = Make(true);
  Prepare("Оборот по ТО");
  EXPECT_EQ(module->GetWorkQuery(), module->ospGetClientCardPosPriceBalance);
  EXPECT_NE(module->FindBand("GroupHeader2"), nullptr);
  TWorksheet& sheet = Saved();
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, ColJ).Number(), Sum("AFTER_SUMPRICE", ClientID(2)), 0.005);
  EXPECT_EQ(CountRows(sheet, 2, TranslateAplText(rrstrTotalCard), footer), Distinct("ID_CARD", ClientID(2)));
}

// The first firm has more than 15 services: slots 1 to 14 hold its first 14,
// slot 15 the sum of the rest under "Others"; the second firm's unused
// slots are hidden.
TEST_F(TotalPriceTest, ClientFooterListsFifteenServiceSlots) {
  Check({1, 2});
  auto* module = Make();
  module->FClientTotalServices = true;
  Prepare("Оборот по ТО");
  TWorksheet& sheet = Saved();
  const int footer = Footer(sheet, 1);
  ASSERT_GT(footer, 0);
  EXPECT_EQ(CellText(sheet, footer + 1, ColD), TranslateAplText(rrstrTotalIncServices) + ":");
  double slots = 0;
  // Slot n lies at footer + 2 + n, below the heading at footer + 1; n = 14 gives footer + 16, the
  // row that must be named "Others".
  for (int n = 0; n < 15; ++n) slots += sheet.Value(footer + 2 + n, ColJ).Number();
  EXPECT_EQ(CellText(sheet, footer + 16, ColD), TranslateAplText(rrstrOthers));
  // Holds only if folding the later services into the last slot loses none of them.
  EXPECT_NEAR(slots, sheet.Value(footer, ColJ).Number(), 0.005);
  const int second = Footer(sheet, 2);
  const int used = Distinct("ID_SERVICE", ClientID(2));
  // Makes sure a free slot exists: with 3 services, rows second + 2 to second + 4 are shown and
  // second + 5 is the first of height 0.
  ASSERT_LT(used, 14);
  EXPECT_GT(sheet.Range("A" + std::to_string(second + 2)).RowHeight(), 0);
  EXPECT_EQ(sheet.Range("A" + std::to_string(second + 2 + used)).RowHeight(), 0);
}

TEST_F(TotalPriceTest, GrandTotalsByServiceOrTheirRowsHidden) {
  for (bool totals : {true, false}) {
    // Each pass starts with no firm checked. Make must follow, since it hands the module the
    // address of the new grid.
    MakeGrid();
    Check({2, 3});
    auto* module = Make();
    module->FTotalServices = totals;
    module->FTotalAmount = false;
    Prepare("Оборот по ТО");
    TWorksheet& sheet = Saved(totals ? "totals" : "none");
    // Found in both passes: with the totals off the row stays in the sheet and only its height
    // becomes 0.
    const int caption = FindRow(sheet, ColD, TranslateAplText(rrstrTotalServices) + ":");
    ASSERT_GT(caption, 0);
    const int total = FindRow(sheet, ColA, TranslateAplText(rrstrTotalReport), caption);
    ASSERT_GT(total, caption);
    EXPECT_TRUE(sheet.Value(total, ColE).IsEmpty());  // no quantity totals
    if (!totals) {
      EXPECT_EQ(sheet.Range("A" + std::to_string(caption)).RowHeight(), 0);
      continue;
    }
    double cost = 0;
    int rows = 0;
    for (int row = caption + 1; row < total; ++row) {
      // Rows without a service name are not counted, otherwise the count could exceed the records
      // of DS_TotalSRV.
      if (CellText(sheet, row, ColD).empty()) continue;
      cost += sheet.Value(row, ColJ).Number();
      ++rows;
    }
    EXPECT_EQ(rows, module->DS_TotalSRV->RecordCount());
    EXPECT_NEAR(cost, Sum("AFTER_SUMPRICE", ClientID(2)) + Sum("AFTER_SUMPRICE", ClientID(3)), 0.005);
  }
}

}  // namespace
