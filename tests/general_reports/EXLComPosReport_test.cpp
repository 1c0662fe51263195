// Report 3 over the demo database: the client's turnover by outlet against
// sums of its servicings, the 15 service slots of the client's footer, the
// grand totals by service, the quantity totals switched off, the sheet with
// prices and the extra workbook of totals by outlet and service.
#include "EXLComPosReport.h"

#include "GeneralReportsFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int ColA = 1, ColE = 5, ColF = 6, ColG = 7, ColH = 8, ColI = 9;

class PosReportTest : public GeneralReportTest {
 protected:
  // Hides the fixture's template of the same name, hence the qualified call inside. Quantity
  // totals start switched on because most checks read column F. A test that needs another option
  // sets it on the returned module before Prepare.
  TEXLComPosReportDM* Make(bool card = false, bool price = false) {
    auto* module = GeneralReportTest::Make<TEXLComPosReportDM>();
    module->SetCardDetail(card);
    module->SetPriceDetail(price);
    module->FTotalAmount = true;
    return module;
  }
  // The client's ids of services in the order of BALANCEPACK.GET_CLIENT_SERVICE.
  std::vector<int> ClientServices(double client) {
    // The period is half open: a servicing late on 31 December 2024 counts, one at midnight of 1
    // January 2025 does not. Ids come back ascending, which lets the slot test describe "the rest"
    // as every id above the 14th.
    std::vector<int> ids;
    auto rows = FDb->OpenQuery(
        "SELECT DISTINCT ID_SERVICE FROM V_SERVICING_TRN WHERE ID_CLIENT = :C AND DATEOF >= :B AND DATEOF < :E "
        "ORDER BY 1",
        {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}});
    while (rows->Next()) ids.push_back(rows->Value(0).AsInteger());
    return ids;
  }
};

TEST_F(PosReportTest, ClientAndOutletTotalsAgreeWithTheServicings) {
  // These record numbers also go to ClientID and Footer, so the same number must be used for one
  // client throughout a test.
  Check({2, 4});
  Make();
  Prepare("Оборот по ТО");
  TWorksheet& sheet = Saved();
  EXPECT_EQ(FBook->Sheet(0).Name(), "ComPos");
  for (int recNo : {2, 4}) {
    const int footer = Footer(sheet, recNo);
    ASSERT_GT(footer, 0) << recNo;
    const double client = ClientID(recNo);
    // Quantities are compared to half a unit of the third decimal, money to half a unit of the
    // second, so rounding in the sheet passes but a lost servicing does not.
    EXPECT_NEAR(sheet.Value(footer, ColF).Number(), Sum("AMOUNT", client), 0.0005);
    EXPECT_NEAR(sheet.Value(footer, ColG).Number(), Sum("POS_SUMPRICE", client), 0.005);
    EXPECT_NEAR(sheet.Value(footer, ColH).Number(), Sum("POS_DISCOUNT", client), 0.005);
    EXPECT_NEAR(sheet.Value(footer, ColI).Number(), Sum("AFTER_SUMPRICE", client), 0.005);
  }
  // One outlet total per outlet the client was served at.
  const int outlets = FDb->Scalar("SELECT COUNT(DISTINCT POS_RID) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C",
                                  {{"C", ClientID(2)}}).AsInteger();
  int totals = 0;
  // Client 2 comes first on the sheet, so the rows above its footer hold no outlet totals of
  // client 4. A match at position 0 means the cell starts with the caption, and each such row adds
  // 1.
  for (int row = 1; row < Footer(sheet, 2); ++row)
    totals += CellText(sheet, row, 3).rfind(TranslateAplText(rrstrTotalPOS), 0) == 0;
  EXPECT_EQ(totals, outlets);
  // The auxiliary column is cleared; no row of the totals kept its tags.
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    EXPECT_EQ(CellText(sheet, row, 11), "") << row;
    EXPECT_EQ(CellText(sheet, row, ColE).find("#DS_TotalSRV"), std::string::npos) << row;
  }
}

// The first firm has more than 15 services: slots 1 to 14 hold its first 14,
// slot 15 the sum of the rest under "Others".
TEST_F(PosReportTest, ClientFooterListsFifteenServiceSlots) {
  Check({1, 2});
  auto* module = Make();
  module->FClientTotalServices = true;
  Prepare("Оборот по ТО");
  TWorksheet& sheet = Saved();
  const int footer = Footer(sheet, 1);
  ASSERT_GT(footer, 0);
  const std::vector<int> services = ClientServices(ClientID(1));
  // With at least 16 services, slot 15 has to add up two or more of them, so a slot that merely
  // showed the 15th service would be caught.
  ASSERT_GT(services.size(), 15u);
  EXPECT_EQ(CellText(sheet, footer + 1, ColE), TranslateAplText(rrstrTotalIncServices) + ":");
  double slots = 0;
  // The caption takes footer + 1, so slot n stands at footer + 2 + n: the first at footer + 2, the
  // fourteenth at footer + 15, and the others at footer + 16.
  for (int n = 0; n < 14; ++n) {
    const int row = footer + 2 + n;
    EXPECT_NEAR(sheet.Value(row, ColF).Number(), Sum("AMOUNT", ClientID(1), " AND ID_SERVICE = " + std::to_string(services[size_t(n)])),
                0.0005) << n;
    slots += sheet.Value(row, ColI).Number();
  }
  const int others = footer + 16;
  EXPECT_EQ(CellText(sheet, others, ColE), TranslateAplText(rrstrOthers));
  // Index 13 is the 14th id in ascending order, so a greater id means a service without a slot of
  // its own.
  EXPECT_NEAR(sheet.Value(others, ColF).Number(),
              Sum("AMOUNT", ClientID(1), " AND ID_SERVICE > " + std::to_string(services[13])), 0.0005);
  slots += sheet.Value(others, ColI).Number();
  // The 15 slots together must give the paid sum of the footer, so no service is dropped or
  // counted twice.
  EXPECT_NEAR(slots, sheet.Value(footer, ColI).Number(), 0.005);
  // The second firm has fewer services: the rows of its unused slots are hidden.
  const int second = Footer(sheet, 2);
  // Fewer than 14 services guarantees that the first unused slot is an ordinary one, not the slot
  // for the others. With 5 services, rows second + 2 to second + 6 are visible and second + 7 is
  // the first hidden one.
  const size_t used = ClientServices(ClientID(2)).size();
  ASSERT_LT(used, 14u);
  EXPECT_GT(sheet.Range("A" + std::to_string(second + 2)).RowHeight(), 0);
  EXPECT_EQ(sheet.Range("A" + std::to_string(second + 2 + int(used))).RowHeight(), 0);
  EXPECT_EQ(sheet.Range("A" + std::to_string(second + 16)).RowHeight(), 0);
}

TEST_F(PosReportTest, WithoutClientTotalsByServiceTheSlotRowsAreHidden) {
  Check({2});
  Make();
  Prepare("Оборот по ТО");
  TWorksheet& sheet = Saved();
  const int footer = Footer(sheet, 2);
  // Sixteen rows are checked: the caption and the 15 slots. They stay in the sheet with zero
  // height, so row offsets below the footer do not change.
  for (int row = footer + 1; row <= footer + 16; ++row) EXPECT_EQ(sheet.Range("A" + std::to_string(row)).RowHeight(), 0);
}

TEST_F(PosReportTest, GrandTotalsByServiceAddUpToTheReportTotal) {
  Check({2, 3});
  auto* module = Make();
  module->FTotalServices = true;
  Prepare("Оборот по ТО");
  TWorksheet& sheet = Saved();
  const int caption = FindRow(sheet, ColE, TranslateAplText(rrstrTotalServices) + ":");
  ASSERT_GT(caption, 0);
  // The search starts at the caption, so the total found is the one that closes the list of
  // services.
  const int total = FindRow(sheet, ColA, TranslateAplText(rrstrTotalReport), caption);
  ASSERT_GT(total, caption);
  double amount = 0, cost = 0;
  int rows = 0;
  for (int row = caption + 1; row < total; ++row) {
    // Rows without a service name are skipped, so the row count can be compared with the records
    // of DS_TotalSRV.
    if (CellText(sheet, row, ColE).empty()) continue;
    amount += sheet.Value(row, ColF).Number();
    cost += sheet.Value(row, ColI).Number();
    ++rows;
  }
  EXPECT_EQ(rows, module->DS_TotalSRV->RecordCount());
  EXPECT_NEAR(amount, sheet.Value(total, ColF).Number(), 0.0005);
  // Quantity is checked against the sheet's own total, but the cost against the database, so an
  // error shared by the rows and the total would still show.
  EXPECT_NEAR(cost, Sum("AFTER_SUMPRICE", ClientID(2)) + Sum("AFTER_SUMPRICE", ClientID(3)), 0.005);
}

TEST_F(PosReportTest, WithoutQuantityTotalsTheirCellsAreBlank) {
  Check({2});
  auto* module = Make();
  module->FTotalAmount = false;
  Prepare("Оборот по ТО");
  TWorksheet& sheet = Saved();
  const int footer = Footer(sheet, 2);
  // The cell must be empty, as a zero would fail here. The cost beside it must still be filled,
  // which shows that only the quantity was switched off.
  EXPECT_TRUE(sheet.Value(footer, ColF).IsEmpty());
  EXPECT_NE(sheet.Value(footer, ColG).Number(), 0);
  EXPECT_TRUE(sheet.Value(FindRow(sheet, ColA, TranslateAplText(rrstrTotalReport)), ColF).IsEmpty());
}

TEST_F(PosReportTest, PriceDetailUsesThePriceSheet) {
  Check({2});
  auto* module = Make(true, true);
  Prepare("Оборот по ТО");
  // Card and price detail together select this query; the sheet name and the shifted columns below
  // follow from the same choice.
  EXPECT_EQ(module->GetWorkQuery(), module->ospGetClientCardPosPriceBalance);
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComPosPrice");
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, ColE).Number(), Sum("AMOUNT", ClientID(2)), 0.0005);
  EXPECT_NEAR(sheet.Value(footer, 10).Number(), Sum("AFTER_SUMPRICE", ClientID(2)), 0.005);
}

// The totals by outlet and service go into a workbook of their own beside
// the report, named after it, with the workbook extension.
TEST_F(PosReportTest, ExtraWorkbookOfTotalsByOutletAndService) {
  Check({2, 3});
  auto* module = Make();
  module->FTotalByPOS = true;
  Prepare("Оборот по ТО");
  // Saving is what writes the extra workbook, so this call must precede the checks even though its
  // result is not used.
  Saved("outlets");
  const std::string extra = FOut + "/outlets_" + TranslateAplText(rrstrInvoice) + ".xlsx";
  EXPECT_EQ(module->GetExtraSavedFileName(), extra);
  ASSERT_TRUE(fs::exists(extra));
  EXPECT_EQ(std::distance(fs::directory_iterator(FOut), fs::directory_iterator()), 2);  // no temporary file left
  TWorkbook book;
  book.LoadFromFile(extra);
  TWorksheet& sheet = book.Sheet(0);
  EXPECT_EQ(CellText(sheet, 1, ColA), TranslateAplText(rrstrRepTotalServices));
  const int total = FindRow(sheet, ColA, "Итого по отчету");
  ASSERT_GT(total, 0);
  EXPECT_NEAR(sheet.Value(total, ColF).Number(), Sum("POS_SUMPRICE", ClientID(2)) + Sum("POS_SUMPRICE", ClientID(3)),
              0.005);
  EXPECT_NEAR(sheet.Value(total, ColH).Number(),
              Sum("AFTER_SUMPRICE", ClientID(2)) + Sum("AFTER_SUMPRICE", ClientID(3)), 0.005);
  int outlets = 0;
  for (int row = 1; row < total; ++row) outlets += CellText(sheet, row, ColA).rfind("Итого по ТО", 0) == 0;
  // Outlets are counted over both clients at once: one that served clients 2 and 3 counts once, so
  // the workbook must merge them into a single total row.
  EXPECT_EQ(outlets, FDb->Scalar("SELECT COUNT(DISTINCT POS_RID) FROM V_SERVICING_TRN WHERE ID_CLIENT IN (:A, :B) "
                                 "AND DATEOF >= :D AND DATEOF < :E",
                                 {{"A", ClientID(2)}, {"B", ClientID(3)}, {"D", double(EncodeDate(2024, 1, 1))},
                                  {"E", double(EncodeDate(2025, 1, 1))}}).AsInteger());
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, ColI), "") << row;
}

// With unique names a second save keeps both the first report and its extra
// workbook: the new pair takes free numbered names.
TEST_F(PosReportTest, UniqueNamesKeepTheFirstExtraWorkbook) {
  Check({2});
  auto* module = Make();
  module->FTotalByPOS = true;
  module->SetUniqueFileName(true);
  Prepare("Оборот по ТО");
  const std::string file = FOut + "/outlets.xlsx";
  ASSERT_TRUE(module->SaveToFile(file));
  // The name has to be taken before the second save, after which the module reports the name of
  // the new extra workbook.
  const std::string firstExtra = module->GetExtraSavedFileName();
  EXPECT_EQ(firstExtra, FOut + "/outlets_" + TranslateAplText(rrstrInvoice) + ".xlsx");
  // An unchanged write time after the second save proves that the first extra workbook was not
  // overwritten, which its mere presence would not show.
  const auto written = fs::last_write_time(firstExtra);
  ASSERT_TRUE(module->SaveToFile(file));
  EXPECT_EQ(module->GetSavedFileName(), FOut + "/outlets0.xlsx");
  // The number goes at the end of the whole name, after the suffix, and not after "outlets" as in
  // the report's own name.
  EXPECT_EQ(module->GetExtraSavedFileName(), FOut + "/outlets_" + TranslateAplText(rrstrInvoice) + "0.xlsx");
  EXPECT_EQ(fs::last_write_time(firstExtra), written);
  // Two saves of two files each.
  EXPECT_EQ(std::distance(fs::directory_iterator(FOut), fs::directory_iterator()), 4);
}

TEST_F(PosReportTest, NoExtraWorkbookWithoutItsOption) {
  Check({2});
  auto* module = Make();
  Prepare("Оборот по ТО");
  // The report is really saved here, so the single file in the folder is the report itself and the
  // missing extra name is not due to a skipped save.
  Saved("outlets");
  EXPECT_EQ(module->GetExtraSavedFileName(), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(FOut), fs::directory_iterator()), 1);
}

}  // namespace
