// Report 2 over the demo database: the client's turnover by service against
// sums of its servicings, the groups by settlement and card, the chosen
// services, the quantity range, the totals by service with their "Others"
// row, the balance blocks and the hidden columns.
#include "EXLComServiceReport.h"

#include "GeneralReportsFixture.h"

namespace {

// D holds the service names in the totals, F the quantity, G the cost before discount and K the
// sum paid. B and F also carry the currency caption and the service name of a balance block.
constexpr int ColA = 1, ColB = 2, ColD = 4, ColF = 6, ColG = 7, ColJ = 10, ColK = 11;

class ServiceReportTest : public GeneralReportTest {
 protected:
  // Every test starts with all services chosen, so a test that says nothing about services reports
  // on the full turnover. The base SetUp runs first because the list is stored through what it
  // prepares.
  void SetUp() override {
    GeneralReportTest::SetUp();
    ListServices("C$_REP_OBPOUSL_SRV_LIST", AllServices());
  }
  // Both flags start on: FirmsOnly adds its word to the title, and the test of hidden columns
  // switches both off again before Prepare.
  TEXLComServiceReportDM* Make(bool card = false, bool split = false) {
    auto* module = GeneralReportTest::Make<TEXLComServiceReportDM>();
    module->SetCardDetail(card);
    module->SetSplitByPayment(split);
    module->FirmsOnly = true;
    module->ShowTerminalPrice = true;
    return module;
  }
};

TEST_F(ServiceReportTest, ClientTotalsAgreeWithTheServicings) {
  Check({1, 3});
  Make();
  Prepare("Оборот по услугам");
  TWorksheet& sheet = Saved();
  EXPECT_EQ(CellText(sheet, 1, ColA), "Оборот по услугам (" + TranslateAplText(rrstrFirms) + ")");
  // Each search begins below the footer just found, so the test also requires client 1 to stand
  // above client 3.
  int from = 1;
  for (int recNo : {1, 3}) {
    const int footer = Footer(sheet, recNo, ColA, from);
    ASSERT_GT(footer, 0) << ClientName(recNo);
    const double client = ClientID(recNo);
    EXPECT_NEAR(sheet.Value(footer, ColF).Number(), Sum("AMOUNT", client), 0.0005);
    EXPECT_LT(sheet.Value(footer, ColF).Number(), 0);  // MARK 1: servicings count as decreases
    EXPECT_NEAR(sheet.Value(footer, ColG).Number(), Sum("BEFORE_SUMPRICE", client), 0.005);
    EXPECT_NEAR(sheet.Value(footer, ColK).Number(), Sum("AFTER_SUMPRICE", client), 0.005);
    from = footer + 1;
  }
  // Column M only told the formats: cleared.
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 13), "") << row;
}

TEST_F(ServiceReportTest, GroupsBySettlementAndCardKeepTheClientTotal) {
  Check({2});
  auto* module = Make(true, true);
  Prepare("Оборот по услугам");
  // Card detail together with the split by settlement selects this query.
  EXPECT_EQ(module->GetWorkQuery(), module->ospGET_CLIENT_CARD_SRV_BALANSE_2);
  TWorksheet& sheet = Saved();
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, ColF).Number(), Sum("AMOUNT", ClientID(2)), 0.0005);
  // One settlement header per way of settlement, one card header per card.
  int settlements = 0, cards = 0;
  // Only client 2 is checked, so all rows above its footer belong to it. Headers are recognised by
  // how their cell begins, as the rest of the text varies.
  for (int row = 1; row < footer; ++row) {
    settlements += CellText(sheet, row, ColB).rfind(TranslateAplText(rrstrKindOfPayment), 0) == 0;
    cards += CellText(sheet, row, 3).rfind(TranslateAplText(rrstrCard), 0) == 0;
  }
  const std::string where = "FROM V_SERVICING_TRN WHERE ID_CLIENT = :C AND DATEOF >= :B AND DATEOF < :E";
  const TDBParams p{{"C", ClientID(2)}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}};
  EXPECT_EQ(settlements, FDb->Scalar("SELECT COUNT(DISTINCT ID_PAY) " + where, p).AsInteger());
  // Cards are nested in settlements, so a card used under two ways of settlement has two headers.
  // That is why distinct pairs are counted and not distinct cards.
  EXPECT_EQ(cards, FDb->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT ID_PAY, GRAF_NUM " + where + ")", p).AsInteger());
}

TEST_F(ServiceReportTest, OnlyTheChosenServicesAreReported) {
  // Narrows the list made in SetUp, and must come before Prepare, which runs the query.
  ListServices("C$_REP_OBPOUSL_SRV_LIST", {2, 3});
  Check({2});
  Make();
  Prepare("Оборот по услугам");
  TWorksheet& sheet = Saved();
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, ColF).Number(), Sum("AMOUNT", ClientID(2), " AND ID_SERVICE IN (2, 3)"), 0.0005);
}

// With MARK 1 a client's servicings sum to a negative quantity: the range
// holds its absolute value, both bounds included.
TEST_F(ServiceReportTest, QuantityRangeKeepsTheClientsWithin) {
  Check({2, 3});
  // Negated because the range is compared with absolute quantities. If client 2 has 120.4, the
  // bounds become 120 and 121 and enclose it. Were the whole parts of both clients equal, client 3
  // would fit the range too and the test would prove nothing.
  const double kept = -Sum("AMOUNT", ClientID(2)), other = -Sum("AMOUNT", ClientID(3));
  ASSERT_NE(int(kept), int(other));
  auto* module = Make();
  module->UseAmountRange = true;
  module->AmountRangeFrom = int(kept);
  module->AmountRangeTo = int(kept) + 1;
  Prepare("Оборот по услугам");
  EXPECT_EQ(module->DS_Group->RecordCount(), 1);
  TWorksheet& sheet = Saved();
  EXPECT_GT(Footer(sheet, 2), 0);
  // Footer gives 0 when the client is not on the sheet.
  EXPECT_EQ(Footer(sheet, 3), 0);
}

// The first firm was served with more than 15 services: the totals keep 14
// and one row for the others.
TEST_F(ServiceReportTest, TotalsByServiceFoldIntoFifteenRows) {
  Check({1});
  auto* module = Make();
  module->CommonServiceTotal = true;
  Prepare("Оборот по услугам");
  // The dataset keeps every service; folding into 15 rows happens only on the sheet.
  ASSERT_GT(module->DS_2->RecordCount(), 15);
  TWorksheet& sheet = Saved();
  const int caption = FindRow(sheet, ColD, TranslateAplText(rrstrTotalOfService) + ":");
  ASSERT_GT(caption, 0);
  // Here the services start right under the caption: 14 of them at caption + 1 to caption + 14,
  // then the others.
  const int others = caption + 15;
  EXPECT_EQ(CellText(sheet, others, ColD), TranslateAplText(rrstrOthers));
  EXPECT_EQ(CellText(sheet, others + 1, ColD), "");
  // OFFSET 13 skips 13 ids and yields the 14th, so greater ids are exactly the folded services.
  EXPECT_NEAR(sheet.Value(others, ColF).Number(),
              Sum("AMOUNT", ClientID(1), " AND ID_SERVICE > (SELECT ID FROM (SELECT DISTINCT ID_SERVICE AS ID FROM "
                                         "V_SERVICING_TRN WHERE ID_CLIENT = :C ORDER BY 1 LIMIT 1 OFFSET 13))"),
              0.0005);
  double total = 0;
  for (int row = caption + 1; row <= others; ++row) total += sheet.Value(row, ColK).Number();
  EXPECT_NEAR(total, Sum("AFTER_SUMPRICE", ClientID(1)), 0.005);
}

// Folded services whose quantities cancel out still have costs: their row stays.
TEST_F(ServiceReportTest, OthersRowStaysWhenOnlyItsCostsAreNotZero) {
  Check({1});
  auto* module = Make();
  module->CommonServiceTotal = true;
  Prepare("Оборот по услугам");
  // The dataset is changed after Prepare and before Saved, because the sheet is filled from it on
  // saving.
  TClientDataSet* totals = module->DS_2;
  totals->Last();
  const double last = totals->FieldByName("AMOUNT")->AsFloat();
  double folded = 0;
  // Record numbers start at 1 and the first 14 keep their own rows, so folding begins at 15. The
  // loop stops before the last record: with 17 records it adds up 15 and 16, and the 17th then
  // gets the negated sum, bringing the folded quantity to zero.
  for (totals->SetRecNo(15); totals->RecNo() < totals->RecordCount(); totals->Next())
    folded += totals->FieldByName("AMOUNT")->AsFloat();
  totals->Last();
  totals->Edit();
  totals->FieldByName("AMOUNT")->SetAsFloat(-folded);
  totals->Post();
  // Makes sure the edit changed something, that is, the quantities did not cancel out already.
  ASSERT_NE(last, -folded);
  TWorksheet& sheet = Saved();
  const int row = FindRow(sheet, ColD, TranslateAplText(rrstrOthers));
  ASSERT_GT(row, 0);
  EXPECT_NEAR(sheet.Value(row, ColF).Number(), 0, 0.0005);
  EXPECT_NE(sheet.Value(row, ColK).Number(), 0);
}

// One block of six rows per account of the client, its figures from
// BALANCEPACK.CLIENT_SELLING; the other blocks are gone.
TEST_F(ServiceReportTest, ClientFooterShowsOneBalanceBlockPerAccount) {
  Check({2, 3});
  auto* module = Make();
  module->ClientIndicators = true;
  Prepare("Оборот по услугам");
  TWorksheet& sheet = Saved();
  const std::string currency = TranslateAplText(rrstr_Currency);
  for (int recNo : {2, 3}) {
    const int footer = Footer(sheet, recNo);
    ASSERT_GT(footer, 0);
    const int accounts =
        FDb->Scalar("SELECT COUNT(*) FROM ACCOUNT WHERE ID_CLIENT = :C", {{"C", ClientID(recNo)}}).AsInteger();
    ASSERT_GT(accounts, 0);
    for (int block = 0; block < accounts; ++block) {
      // Blocks start two rows below the footer and take six rows each: block 0 at footer + 2,
      // block 1 at footer + 8.
      const int row = footer + 2 + block * 6;
      EXPECT_EQ(CellText(sheet, row, ColB), currency) << recNo << " " << block;
      // Takes the account at position N in order of service id, so the blocks must follow that
      // order as well.
      const Variant name = FDb->Scalar(
          "SELECT s.NAME FROM ACCOUNT a JOIN SERVICE s ON s.ID = a.ID_SERVICE WHERE a.ID_CLIENT = :C "
          "ORDER BY a.ID_SERVICE LIMIT 1 OFFSET :N",
          {{"C", ClientID(recNo)}, {"N", block}});
      EXPECT_EQ(CellText(sheet, row, ColF), VarToStr(name));
    }
    // The row where one more block would begin must not look like a block.
    EXPECT_NE(CellText(sheet, footer + 2 + accounts * 6, ColB), currency);
  }
  // Rows to be removed are tagged with this text while the sheet is built; none may remain in the
  // saved one.
  for (int row = 1; row <= sheet.LastRow(); ++row)
    for (int col : {ColF, ColJ}) EXPECT_NE(CellText(sheet, row, col), "RecordForDeleteMark") << row;
}

TEST_F(ServiceReportTest, ColumnsSwitchedOffHaveNoWidth) {
  Check({2});
  auto* module = Make();
  module->FirmsOnly = false;
  module->ShowTerminalPrice = false;
  Prepare("Оборот по услугам");
  TWorksheet& sheet = Saved();
  // Zero width means hidden. The second loop checks that quantity and cost columns are still
  // visible.
  for (const char* col : {"E:E", "H:H", "I:I", "L:L"}) EXPECT_EQ(sheet.Range(col).ColumnWidth(), 0) << col;
  for (const char* col : {"F:F", "G:G", "K:K"}) EXPECT_GT(sheet.Range(col).ColumnWidth(), 0) << col;
}

TEST_F(ServiceReportTest, ReportParamsWithoutCardDetailFailAnAssertion) {
  Make();
  FReport->SetTitle("Оборот");
  TStringList params;
  // An empty list must fail the assertion, while the same list with CardDetail added must pass
  // without an exception.
  EXPECT_THROW(FReport->SetReportParams(params), EAssertionFailed);
  params.Add("CardDetail=1");
  FReport->SetReportParams(params);
}

}  // namespace
