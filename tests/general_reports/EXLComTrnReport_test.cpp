// Report 6 over the demo database: one row per servicing, the client's and
// the report's totals by service filled after the build, the "Others" row
// of goods transactions, the sort orders, the page breaks and the columns
// switched off.
#include "EXLComTrnReport.h"

#include "GeneralReportsFixture.h"

namespace {

// Builds the servicing report for checked firms, saves it, reads the workbook back and compares
// its rows, totals and layout with counts and sums queried from the database. The services to
// report come from a temporary id list, which SetUp fills with every service and a test may
// replace before Prepare. Card detail and sort order are set in Make, the other switches directly
// on the module between Make and Prepare. Some tests read the module's data sets DS and DS_2
// instead of the sheet.
constexpr int ColA = 1, ColB = 2, ColN = 14, ColP = 16, ColR = 18, ColU = 21;

class TrnReportTest : public GeneralReportTest {
 protected:
  // The base class goes first, because it gives FTempTables the session and package that
  // ListServices calls. Without the list there would be no services to report on.
  void SetUp() override {
    GeneralReportTest::SetUp();
    ListServices("C$_REP_POS_SRVS_LIST", AllServices());
  }
  TEXLComTrnReportDM* Make(bool card = false, const std::string& order = "DATEOF") {
    auto* module = GeneralReportTest::Make<TEXLComTrnReportDM>();
    module->SetCardDetail(card);
    module->SetOrder(order);
    return module;
  }
  // `more` is appended to the WHERE clause unchanged, so it must begin with " AND".
  int Servicings(double client, const std::string& more = "") {
    return FDb
        ->Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C AND DATEOF >= :B AND DATEOF < :E" + more,
                 {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}})
        .AsInteger();
  }
  // Has no date limit, unlike Servicings. It matches the report's service rows as long as the
  // client has no service used solely outside 2024.
  int Services(double client) {
    return FDb->Scalar("SELECT COUNT(DISTINCT ID_SERVICE) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C", {{"C", client}})
        .AsInteger();
  }
};

TEST_F(TrnReportTest, OneRowPerServicingAndClientTotals) {
  Check({2, 3});
  auto* module = Make();
  Prepare("Оборот по обслуживанию");
  EXPECT_EQ(module->DS->RecordCount(), Servicings(ClientID(2)) + Servicings(ClientID(3)));
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComTrn");
  int header = FindRow(sheet, ColB, TranslateAplText(rrstrClient) + ": " + ClientName(2));
  for (int recNo : {2, 3}) {
    const int footer = Footer(sheet, recNo, ColB, header);
    ASSERT_GT(footer, header) << recNo;
    int rows = 0;
    // Only servicing rows carry a number in this column between header and footer. For the second
    // client the range starts at the first one's footer, so its own header row lies inside and
    // must not count.
    for (int row = header + 1; row < footer; ++row) rows += sheet.Value(row, ColP).IsNumber();
    EXPECT_EQ(rows, Servicings(ClientID(recNo)));
    EXPECT_NEAR(sheet.Value(footer, ColR).Number(), Sum("BEFORE_SUMPRICE", ClientID(recNo)), 0.005);
    EXPECT_NEAR(sheet.Value(footer, ColU).Number(), Sum("AFTER_SUMPRICE", ClientID(recNo)), 0.005);
    // The next search begins at this footer, which keeps the clients in the order of the grid.
    header = footer;
  }
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, ColA), "") << row;
}

TEST_F(TrnReportTest, OnlyTheListedServicesAreReported) {
  // ListServices clears the list under its key before inserting, so this replaces the full list
  // from SetUp instead of adding to it.
  ListServices("C$_REP_POS_SRVS_LIST", {2});
  Check({2});
  auto* module = Make();
  Prepare("Оборот по обслуживанию");
  EXPECT_EQ(module->DS->RecordCount(), Servicings(ClientID(2), " AND ID_SERVICE = 2"));
}

TEST_F(TrnReportTest, TotalsByServiceOfEachClientAndOfTheReport) {
  Check({2, 3});
  auto* module = Make();
  module->TotalByServices = true;
  module->ClientTotalByServices = true;
  Prepare("Оборот по обслуживанию");
  TWorksheet& sheet = Saved();
  int from = 1;
  for (int recNo : {2, 3}) {
    const int footer = Footer(sheet, recNo, ColB, from);
    ASSERT_GT(footer, 0);
    EXPECT_EQ(CellText(sheet, footer + 1, ColN), TranslateAplText(rrstrTotalIncServices) + ":");
    const int services = Services(ClientID(recNo));
    double sum = 0;
    // The service rows start two below the footer, after the heading. With 3 services, footer + 2
    // to footer + 4 are named and footer + 5 must be blank.
    for (int row = footer + 2; row < footer + 2 + services; ++row) {
      EXPECT_NE(CellText(sheet, row, ColN), "") << row;
      sum += sheet.Value(row, ColU).Number();
    }
    EXPECT_EQ(CellText(sheet, footer + 2 + services, ColN), "");
    EXPECT_NEAR(sum, Sum("AFTER_SUMPRICE", ClientID(recNo)), 0.005);
    from = footer + 1;
  }
  const int caption = FindRow(sheet, ColN, TranslateAplText(rrstrTotalOfService) + ":", from);
  ASSERT_GT(caption, 0);
  const int total = FindRow(sheet, ColB, TranslateAplText(rrstrTotalReport), caption);
  // Nothing but service rows may stand between the caption and the report total: a caption in row
  // 40 and a total in row 46 mean 5 records.
  ASSERT_EQ(total - caption - 1, module->DS_2->RecordCount());
  double amount = 0;
  for (int row = caption + 1; row < total; ++row) {
    EXPECT_EQ(CellText(sheet, row, ColN).find('#'), std::string::npos) << row;
    amount += sheet.Value(row, ColP).Number();
  }
  EXPECT_NEAR(amount, Sum("AMOUNT", ClientID(2)) + Sum("AMOUNT", ClientID(3)), 0.0005);
}

// Goods transactions apart: the services from the 16th on share one row.
TEST_F(TrnReportTest, GoodsTransactionsJoinServicesFromTheSixteenthOn) {
  Check({1});
  auto* module = Make();
  module->TotalByServices = true;
  module->UseIBSTrn = true;
  Prepare("Оборот по обслуживанию");
  // With exactly 16 services the 16 rows expected below would come out even without folding, so
  // the firm needs more. Fifteen services keep their own row and the rest share the sixteenth.
  ASSERT_GT(Services(ClientID(1)), 16);
  Saved();
  ASSERT_EQ(module->DS_2->RecordCount(), 16);
  // The shared row has no real service behind it and is keyed by -1.
  ASSERT_TRUE(module->DS_2->Locate("ID_SERVICE", "-1"));
  EXPECT_EQ(module->DS_2->FieldByName("SERVICE")->AsString(), TranslateAplText(rrstrOthers));
  double all = 0;
  for (module->DS_2->First(); !module->DS_2->Eof(); module->DS_2->Next())
    all += module->DS_2->FieldByName("SUMPRICE")->AsFloat();
  // The folded row must carry the sums of all services it replaces, or the total falls short.
  EXPECT_NEAR(all, Sum("AFTER_SUMPRICE", ClientID(1)), 0.005);
}

TEST_F(TrnReportTest, WithoutGoodsTransactionsEveryServiceKeepsItsRow) {
  Check({1});
  auto* module = Make();
  module->TotalByServices = true;
  Prepare("Оборот по обслуживанию");
  Saved();
  EXPECT_EQ(module->DS_2->RecordCount(), Services(ClientID(1)));
}

TEST_F(TrnReportTest, CardDetailGroupsByCardAndService) {
  Check({2});
  auto* module = Make(true);
  Prepare("Оборот по обслуживанию");
  EXPECT_EQ(module->GetWorkQuery(), module->ospGetClientCardTrn);
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComTrnCardDetail");
  int cards = 0;
  for (int row = 1; row <= sheet.LastRow(); ++row)
    cards += CellText(sheet, row, ColB).rfind(TranslateAplText(rrstrTotalCard), 0) == 0;
  EXPECT_EQ(cards, FDb->Scalar("SELECT COUNT(DISTINCT GRAF_NUM) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C",
                               {{"C", ClientID(2)}}).AsInteger());
  const int footer = Footer(sheet, 2, ColB);
  // With card detail the cost after discount stands in column 20, one to the left of ColU in the
  // plain layout.
  EXPECT_NEAR(sheet.Value(footer, 20).Number(), Sum("AFTER_SUMPRICE", ClientID(2)), 0.005);
}

TEST_F(TrnReportTest, SortOrderGivesTheIndexOfTheRows) {
  struct TCase {
    bool Card;
    const char* Order;
    const char* Index;
  };
  // An order by date alone, in either letter case, leaves the index empty. Otherwise the client's
  // ID leads, followed by card and service with card detail, so that groups stay together and the
  // chosen order applies inside them.
  for (const TCase& c : {TCase{false, "DATEOF", ""}, TCase{false, "POS_FULL_NAME;DATEOF", "ID;POS_FULL_NAME;DATEOF"},
                         TCase{true, "dateof", ""},
                         // By card the service groups go on the service's key after its name.
                         TCase{true, "POS_FULL_NAME;DATEOF",
                               "ID;CARDGRAFNUM;SERVICE_NAME;ID_SERVICE;POS_FULL_NAME;DATEOF"}}) {
    auto* module = Make(c.Card, c.Order);
    // Nothing is prepared here: the index must be set as soon as the options are.
    EXPECT_EQ(module->GetOrder(), c.Index) << c.Card << c.Order;
    EXPECT_EQ(module->DS->IndexFieldNames(), c.Index);
  }
}

TEST_F(TrnReportTest, ByOutletTheRowsOfAClientFollowTheOutlets) {
  Check({2});
  auto* module = Make(false, "POS_FULL_NAME;DATEOF");
  Prepare("Оборот по обслуживанию");
  TWorksheet& sheet = Saved();
  std::string last;
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    // Captions and totals have no number in ColP or no text in column 3, so only servicing rows
    // are compared.
    if (!sheet.Value(row, ColP).IsNumber() || CellText(sheet, row, 3).empty()) continue;
    // Strings compare by bytes, and the empty start value lets the first row pass.
    EXPECT_LE(last, CellText(sheet, row, 3)) << row;
    last = CellText(sheet, row, 3);
  }
  EXPECT_EQ(module->DS->RecordCount(), Servicings(ClientID(2)));
}

TEST_F(TrnReportTest, EveryClientButTheLastEndsItsPage) {
  Check({1, 2, 3});
  auto* module = Make();
  module->ClientNewPage = true;
  module->ClientTotalByServices = true;
  Prepare("Оборот по обслуживанию");
  TWorksheet& sheet = Saved();
  // Three clients give two breaks, since none follows the last. A break is stored as the row that
  // opens the new page, which is the next client's header.
  ASSERT_EQ(sheet.RowBreaks().size(), 2u);
  EXPECT_EQ(CellText(sheet, sheet.RowBreaks()[0], ColB), TranslateAplText(rrstrClient) + ": " + ClientName(2));
  EXPECT_EQ(CellText(sheet, sheet.RowBreaks()[1], ColB), TranslateAplText(rrstrClient) + ": " + ClientName(3));
}

TEST_F(TrnReportTest, ColumnsSwitchedOffHaveNoWidth) {
  Check({2});
  auto* module = Make();
  module->ShowCurrency = true;
  Prepare("Оборот по обслуживанию");
  TWorksheet& sheet = Saved();
  // Hidden columns keep their place at width 0, so the column numbers used in these tests hold
  // whichever columns are shown.
  for (const char* col : {"E:E", "F:F", "I:I", "K:K", "M:M"}) EXPECT_EQ(sheet.Range(col).ColumnWidth(), 0) << col;
  for (const char* col : {"J:J", "P:P", "U:U"}) EXPECT_GT(sheet.Range(col).ColumnWidth(), 0) << col;
}

}  // namespace
