// Report 34 over the demo database: a column per active service, one row
// pair per client against its servicings, two cursor rows of one service
// added together, clients without servicing, quantities only and the
// captions without client totals.
#include "uEXLComMerge.h"

#include "GeneralReportsFixture.h"

namespace {

constexpr int ColA = 1, ColB = 2, ColD = 4, ColF = 6;

class MergeReportTest : public GeneralReportTest {
 protected:
  TEXLComMerge* Make() { return GeneralReportTest::Make<TEXLComMerge>(); }
  std::vector<std::string> Active() {
    std::vector<std::string> ids;
    auto rows = FDb->OpenQuery("SELECT ID FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
    while (rows->Next()) ids.push_back(VarToStr(rows->Value(0)));
    return ids;
  }
  // The client's row of the sheet (its name in column B); 0 when none.
  int ClientRow(TWorksheet& sheet, int recNo) { return FindRow(sheet, ColB, ClientName(recNo)); }
  int TotalCol() { return ColF + int(Active().size()); }
};

TEST_F(MergeReportTest, ServiceColumnsAndClientTotalsAgreeWithTheServicings) {
  Check({2, 4});
  auto* module = Make();
  Prepare("Оборот по услугам-2");
  const std::vector<std::string> active = Active();
  EXPECT_EQ(module->DS->FieldCount(), 5 + 2 * int(active.size()));
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComMerge");
  EXPECT_EQ(module->FLastCol, TEXLBaseReportDM::GetColumnName(int(active.size()) + 11));
  double report = 0;
  for (int recNo : {2, 4}) {
    const int row = ClientRow(sheet, recNo);
    ASSERT_GT(row, 0) << recNo;
    const double client = ClientID(recNo);
    EXPECT_EQ(sheet.Value(row, ColA).Number(), client);
    for (size_t n = 0; n < active.size(); ++n) {
      const std::string only = " AND ID_SERVICE = " + active[n];
      EXPECT_NEAR(sheet.Value(row, ColF + int(n)).Number(), Sum("AMOUNT", client, only), 0.0005) << active[n];
      EXPECT_NEAR(sheet.Value(row + 1, ColF + int(n)).Number(), Sum("AFTER_SUMPRICE", client, only), 0.005)
          << active[n];
    }
    EXPECT_NEAR(sheet.Value(row + 1, TotalCol()).Number(), Sum("AFTER_SUMPRICE", client), 0.005);
    report += Sum("AFTER_SUMPRICE", client);
  }
  const int total = FindRow(sheet, ColA, TranslateAplText(rrstrTotalReport));
  ASSERT_GT(total, 0);
  EXPECT_NEAR(sheet.Value(total + 1, TotalCol()).Number(), report, 0.01);
  EXPECT_EQ(CellText(sheet, total + 2, ColD), "");  // the amount-only total row is gone
}

// A service bought at a fixed price and at the outlet's price comes in two
// cursor rows: both count in its column, as in the client's total.
TEST_F(MergeReportTest, TwoRowsOfOneServiceAddUp) {
  const double client = ClientID(3);
  FDb->ExecSQL(
      "INSERT INTO TRN (ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE,"
      " ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, AFTER_PRICE, BEFORE_SUMPRICE,"
      " AFTER_DISCOUNT, AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, POS_PRICE_IN_CURRENCY,"
      " POS_SUM_IN_CURRENCY) "
      "SELECT (SELECT MAX(ID) FROM TRN) + 1, DATEOF, 1, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL,"
      " ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, 1, IS_ONLINE, 7, 30, 30, 210, 0, 210, 30, 210, ID_CURRENCY, 30, 210 "
      "FROM TRN WHERE OPERATION = 1 AND IS_FIX_PRICE = 0 AND ID_CLIENT = :C ORDER BY ID LIMIT 1",
      {{"C", client}});
  const int added = FDb->Scalar("SELECT MAX(ID) FROM TRN").AsInteger();
  const std::string service = VarToStr(FDb->Scalar("SELECT ID_SERVICE FROM TRN WHERE ID = :I", {{"I", added}}));
  Check({3});
  Make();
  Prepare("Оборот по услугам-2");
  TWorksheet& sheet = Saved();
  FDb->ExecSQL("DELETE FROM TRN WHERE ID = :I", {{"I", added}});
  const std::vector<std::string> active = Active();
  const int col = ColF + int(std::find(active.begin(), active.end(), service) - active.begin());
  const int row = ClientRow(sheet, 3);
  ASSERT_GT(row, 0);
  // Sums taken while the added row is gone: the report had it on top.
  const std::string only = " AND ID_SERVICE = " + service;
  const double sign = Sum("AMOUNT", client, only) < 0 ? -1 : 1;
  EXPECT_NEAR(sheet.Value(row, col).Number(), Sum("AMOUNT", client, only) + sign * 7, 0.0005);
  EXPECT_NEAR(sheet.Value(row + 1, col).Number(), Sum("AFTER_SUMPRICE", client, only) + sign * 210, 0.005);
  EXPECT_NEAR(sheet.Value(row + 1, TotalCol()).Number(), Sum("AFTER_SUMPRICE", client) + sign * 210, 0.005);
}

// A client without servicing in the period is left out unless asked for,
// then it shows zeros.
TEST_F(MergeReportTest, ClientsWithoutServicing) {
  const Variant idle = FDb->Scalar("SELECT MIN(c.ID) FROM CLIENT c WHERE c.WHO = 1 AND NOT EXISTS "
                                   "(SELECT 1 FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION IN (1, 4))");
  if (idle.IsNull()) {
    FDb->ExecSQL("INSERT INTO CLIENT (ID, WHO, IN_WORK, NAME, CLIENTTYPE, ID_EMITENT, ID_FILIAL) "
                 "SELECT MAX(ID) + 1, 1, 1, 'Клиент без обслуживания', 0, MIN(ID_EMITENT), MIN(ID_FILIAL) FROM CLIENT");
    MakeGrid();
  }
  int recNo = 0;
  for (int i = 1; i <= FGrid->RecordCount(); ++i)
    if (FDb->Scalar("SELECT COUNT(*) FROM TRN WHERE ID_CLIENT = :C AND OPERATION IN (1, 4)", {{"C", ClientID(i)}})
            .AsInteger() == 0)
      recNo = i;
  ASSERT_GT(recNo, 0);
  for (bool shown : {false, true}) {
    MakeGrid();
    Check({2, recNo});
    auto* module = Make();
    module->FShowIdleClients = shown;
    Prepare("Оборот по услугам-2");
    EXPECT_EQ(module->DS->RecordCount(), shown ? 2 : 1);
    TWorksheet& sheet = Saved(shown ? "shown" : "left");
    const int row = ClientRow(sheet, recNo);
    EXPECT_EQ(row > 0, shown);
    if (row > 0) {
      EXPECT_EQ(sheet.Value(row + 1, TotalCol()).Number(), 0);
    }
  }
}

// Quantities only: one row per client, the sum totals give way to the
// total sum row; without client totals the sum captions are empty.
TEST_F(MergeReportTest, QuantitiesOnlyAndNoClientTotals) {
  Check({2, 4});
  auto* module = Make();
  module->FAmountOnly = true;
  Prepare("Оборот по услугам-2");
  TWorksheet& sheet = Saved("amounts");
  const int first = ClientRow(sheet, 2), second = ClientRow(sheet, 4);
  ASSERT_GT(first, 0);
  EXPECT_EQ(std::abs(second - first), 1);
  const int total = FindRow(sheet, ColA, TranslateAplText(rrstrTotalReport));
  ASSERT_GT(total, 0);
  EXPECT_NEAR(sheet.Value(total + 1, TotalCol()).Number(),
              Sum("AFTER_SUMPRICE", ClientID(2)) + Sum("AFTER_SUMPRICE", ClientID(4)), 0.01);

  MakeGrid();
  Check({2});
  module = Make();
  module->FShowClientTotals = false;
  Prepare("Оборот по услугам-2");
  TWorksheet& plain = Saved("plain");
  const int row = ClientRow(plain, 2);
  ASSERT_GT(row, 0);
  EXPECT_EQ(CellText(plain, row + 1, ColD), "");
  EXPECT_EQ(CellText(plain, row, ColD), TranslateAplText(rrstrCount));
}

}  // namespace
