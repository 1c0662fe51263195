// Report 4 over the demo database: the client's turnover by service and
// price against sums of its servicings, the contract captions, the groups
// the options remove, the outlet price column, the page breaks between
// clients and the second workbook of totals by service and price.
#include "EXLComPriceReport.h"

#include "GeneralReportsFixture.h"

namespace {

constexpr int ColF = 6, ColG = 7, ColH = 8, ColI = 9, ColJ = 10, ColK = 11, ColM = 13;

class PriceReportTest : public GeneralReportTest {
 protected:
  TEXLComPriceReportDM* Make(bool card = false, bool contracts = false) {
    auto* module = GeneralReportTest::Make<TEXLComPriceReportDM>();
    module->SetAvgServicePrice(true);
    module->SetCardHolders(false);
    module->SetCardDetail(card);
    module->SetGroupByContract(contracts);
    module->FTotalAmount = true;
    return module;
  }
  // Distinct (service, client price) pairs of the clients' servicings of 2024.
  int PricePairs(const std::string& clients) {
    return FDb
        ->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT SERVICE, BEFORE_PRICE FROM V_SERVICING_TRN WHERE WHO = 1 "
                 "AND ID_CLIENT IN (" + clients + ") AND DATEOF >= :B AND DATEOF < :E) q",
                 {{"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}})
        .AsInteger();
  }
};

TEST_F(PriceReportTest, ClientTotalsAgreeWithTheServicings) {
  Check({2, 4});
  Make();
  Prepare("Оборот по ценам");
  TWorksheet& sheet = Saved();
  EXPECT_EQ(FBook->Sheet(0).Name(), "ComPrice");
  for (int recNo : {2, 4}) {
    const int footer = Footer(sheet, recNo);
    ASSERT_GT(footer, 0) << recNo;
    const double client = ClientID(recNo);
    EXPECT_NEAR(sheet.Value(footer, ColF).Number(), Sum("AMOUNT", client), 0.0005);
    EXPECT_NEAR(sheet.Value(footer, ColH).Number(), Sum("POS_SUMPRICE", client), 0.005);
    EXPECT_NEAR(sheet.Value(footer, ColJ).Number(), Sum("POS_DISCOUNT", client), 0.005);
    EXPECT_NEAR(sheet.Value(footer, ColK).Number(), Sum("AFTER_SUMPRICE", client), 0.005);
  }
  // The auxiliary column is cleared; without the outlet price its column is hidden.
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, ColM), "") << row;
  EXPECT_EQ(sheet.Range("G1").ColumnWidth(), 0);
}

// Every option that removes a group; the rows then hold only the client
// groups, with the outlet price shown.
TEST_F(PriceReportTest, OptionsRemoveTheirGroups) {
  struct TCase {
    const char* Group;
    std::function<void(TEXLComPriceReportDM*)> Off;
  };
  const std::vector<TCase> cases{
      {"GroupHeader2", [](TEXLComPriceReportDM* m) { m->SetGroupByContract(false); }},
      {"GroupHeader3", [](TEXLComPriceReportDM* m) { m->SetCardDetail(false); }},
      {"GroupHeader4", [](TEXLComPriceReportDM* m) { m->SetCardHolders(false); }},
      {"GroupHeader5", [](TEXLComPriceReportDM* m) { m->SetAvgServicePrice(false); }},
  };
  for (const TCase& c : cases) {
    auto* module = GeneralReportTest::Make<TEXLComPriceReportDM>();
    ASSERT_NE(module->FindBand(c.Group), nullptr) << c.Group;
    c.Off(module);
    EXPECT_EQ(module->FindBand(c.Group), nullptr) << c.Group;
    EXPECT_NE(module->FindBand("GroupHeader1"), nullptr) << c.Group;
  }
  Check({2});
  auto* module = Make(true);
  module->SetCardHolders(true);
  module->FPOSPrice = true;
  Prepare("Оборот по ценам");
  TWorksheet& sheet = Saved();
  EXPECT_GT(sheet.Range("G1").ColumnWidth(), 0);
  // Card totals: one per card the client was served on.
  const int cards = FDb->Scalar("SELECT COUNT(DISTINCT ID_CARD) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C "
                                "AND DATEOF >= :B AND DATEOF < :E",
                                {{"C", ClientID(2)}, {"B", double(EncodeDate(2024, 1, 1))},
                                 {"E", double(EncodeDate(2025, 1, 1))}})
                        .AsInteger();
  int totals = 0;
  for (int row = 1; row <= sheet.LastRow(); ++row)
    totals += CellText(sheet, row, 2).rfind(TranslateAplText(rrstrTotalCard), 0) == 0;
  EXPECT_EQ(totals, cards);
}

// Without a contract in force the rows go under "Без договора" with the
// footer "Итого без договора"; a contract gives "Договор N" and "Итого по
// договору N".
TEST_F(PriceReportTest, ContractCaptions) {
  const double client = ClientID(3);
  FDb->ExecSQL("DELETE FROM CONTRACT WHERE ID_CLIENT = :C", {{"C", client}});
  Check({3});
  Make(false, true);
  Prepare("Оборот по ценам");
  const std::string none = TranslateAplText(rrstrNoContract);
  TWorksheet& sheet = Saved();
  EXPECT_GT(FindRow(sheet, 2, none), 0);
  EXPECT_GT(FindRow(sheet, 2, TranslateAplText(rrstrTotal) + " " + AnsiLowerCase(none)), 0);

  FDb->ExecSQL("INSERT INTO CONTRACT (ID, ID_CLIENT, NUM, DATE_BEGIN) VALUES ((SELECT MAX(ID) FROM CONTRACT) + 1, :C, "
               "'77/К', :B)",
               {{"C", client}, {"B", double(EncodeDate(2023, 1, 1))}});
  Make(false, true);
  Prepare("Оборот по ценам");
  TWorksheet& second = Saved("second");
  EXPECT_GT(FindRow(second, 2, TranslateAplText(rrstrContract) + " 77/К"), 0);
  EXPECT_GT(FindRow(second, 2,
                    TranslateAplText(rrstrTotal) + " " + AnsiLowerCase(TranslateAplText(rrstrToContract)) + " 77/К"),
            0);
  EXPECT_EQ(FindRow(second, 2, none), 0);
  FDb->ExecSQL("DELETE FROM CONTRACT WHERE ID_CLIENT = :C", {{"C", client}});
}

// A page break after each client footer but the last.
TEST_F(PriceReportTest, ClientsOnNewPages) {
  for (const std::vector<int>& clients : {std::vector<int>{2}, std::vector<int>{2, 3, 4}}) {
    MakeGrid();
    for (int recNo : clients) Check({recNo});
    auto* module = Make();
    module->FClientNewPage = true;
    Prepare("Оборот по ценам");
    TWorksheet& sheet = Saved("pages" + std::to_string(clients.size()));
    ASSERT_EQ(module->FClientFooterRows.size(), clients.size());
    EXPECT_EQ(sheet.RowBreaks().size(), clients.size() - 1);
    if (clients.size() > 1) {
      EXPECT_EQ(sheet.RowBreaks().front(), module->FClientFooterRows.front() + 1);
    }
  }
}

// The totals by service and price: one record per service and price over
// all clients, adding up to the report; its workbook agrees.
TEST_F(PriceReportTest, TotalsByServiceAndPrice) {
  Check({1, 2, 4});
  auto* module = Make();
  module->FTotalByPrice = true;
  Prepare("Оборот по ценам");
  Saved();
  const std::string ids = VarToStr(ClientID(1)) + "," + VarToStr(ClientID(2)) + "," + VarToStr(ClientID(4));
  EXPECT_EQ(module->DSExtra->RecordCount(), PricePairs(ids));
  double paid = 0, amount = 0;
  for (module->DSExtra->First(); !module->DSExtra->Eof(); module->DSExtra->Next()) {
    paid += module->DSExtra->FieldByName("SUMPRICE")->AsFloat();
    amount += module->DSExtra->FieldByName("AMOUNT")->AsFloat();
  }
  double expectedPaid = 0, expectedAmount = 0;
  for (int recNo : {1, 2, 4}) {
    expectedPaid += Sum("AFTER_SUMPRICE", ClientID(recNo));
    expectedAmount += Sum("AMOUNT", ClientID(recNo));
  }
  EXPECT_NEAR(paid, expectedPaid, 0.01);
  EXPECT_NEAR(amount, expectedAmount, 0.001);

  const std::string file = FOut + "/totals.xlsx";
  module->EXLRptExtra->Show(file);
  TWorkbook book;
  book.LoadFromFile(file);
  TWorksheet& sheet = book.Sheet(0);
  EXPECT_EQ(sheet.Name(), "ComPosExtra");
  EXPECT_EQ(CellText(sheet, 1, 1), TranslateAplText(rrstrRepTotalPricesTurnoverPrice));
  const int total = FindRow(sheet, 1, TranslateAplText(rrstrTotalReport));
  ASSERT_GT(total, 0);
  EXPECT_NEAR(sheet.Value(total, ColJ).Number(), expectedPaid, 0.01);
  EXPECT_NEAR(sheet.Value(total, ColF).Number(), expectedAmount, 0.001);
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 12), "") << row;
}

// Without quantity totals the footers' quantity cells are blank; the
// service total shows the average client price.
TEST_F(PriceReportTest, QuantityTotalsOffAndAveragePrice) {
  Check({2});
  auto* module = Make();
  module->FTotalAmount = false;
  Prepare("Оборот по ценам");
  TWorksheet& sheet = Saved();
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  EXPECT_EQ(CellText(sheet, footer, ColF), "");
  const int service = FindRow(sheet, 4, TranslateAplText(rrstrTotalService), 1, true);
  ASSERT_GT(service, 0);
  const double amount = sheet.Value(service, ColF).Number();
  ASSERT_NE(amount, 0);
  EXPECT_NEAR(sheet.Value(service, ColI).Number(),
              (sheet.Value(service, ColH).Number() - sheet.Value(service, ColJ).Number()) / amount, 0.006);
  (void)ColG;
}

TEST_F(PriceReportTest, ReportParamsAreRequired) {
  auto* module = Make();
  module->SetTitle("Оборот по ценам");
  TStringList params;
  params.Add("CardDetail=1");
  try {
    module->SetReportParams(params);
    FAIL() << "no assertion";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find(": parameter \"ExpReport\" not found"), std::string::npos) << E.Message();
  }
  params.Add("ExpReport=1");
  module->SetReportParams(params);
  EXPECT_TRUE(module->FCardDetail);
  EXPECT_TRUE(module->FPOSPrice);
}

}  // namespace
