// Report 35 over the demo database, both forms: every servicing of the
// client's cards against the transactions, the outlet columns deleted as
// the options say with the money marker still honoured and cleared, the
// totals by service or their rows hidden, holder and contract texts.
#include "uEXLComCardTrnPOS.h"
#include "uEXLComCardTrnPOS2.h"
#include "GeneralReportsFixture.h"

namespace {

constexpr int ColA = 1, ColF = 6, ColG = 7, ColI = 9, ColJ = 10;

class CardTrnPOSTest : public GeneralReportTest {
 protected:
  template <class T>
  T* MakeReport(bool summary, bool outlets) {
    auto* module = Make<T>();
    module->FServiceSummary = summary;
    module->FShowPosName = module->FShowPosNumber = module->FShowEmitent = module->FShowPosAddress = outlets;
    return module;
  }
  int Transactions(double client) {
    return FDb->Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C AND DATEOF >= :B",
                       {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}})
        .AsInteger();
  }
};

TEST_F(CardTrnPOSTest, GroupedByCardWithTotalsByService) {
  Check({2});
  auto* module = MakeReport<TEXLComCardTrnPOS>(true, true);
  Prepare("Оборот по обслуживанию-4");
  EXPECT_EQ(module->DS->RecordCount(), Transactions(ClientID(2)));
  module->DS->First();
  const std::string holder = module->DS->FieldByName("CARD_OWNER")->AsString();
  EXPECT_TRUE(holder.empty() || holder.rfind(TranslateAplText(rrstrHolder) + ": ", 0) == 0) << holder;
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "CardTrnPOS");
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, ColI).Number(), Sum("AFTER_SUMPRICE", ClientID(2)), 0.005);
  // The totals by service add up to the client's (the only one).
  const int caption = FindRow(sheet, ColF, "Итого по услугам:");
  ASSERT_GT(caption, 0);
  double services = 0;
  int rows = 0;
  for (int row = caption + 1; row <= sheet.LastRow() && CellText(sheet, row, ColA).empty(); ++row)
    if (!CellText(sheet, row, ColF).empty()) {
      services += sheet.Value(row, ColI).Number();
      ++rows;
    }
  EXPECT_EQ(rows, module->DS_2->RecordCount());
  EXPECT_NEAR(services, Sum("AFTER_SUMPRICE", ClientID(2)), 0.01);
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 15), "") << row;
}

// All outlet columns off: they are deleted and the marker, four columns
// further left, still formats the quantity and is cleared.
TEST_F(CardTrnPOSTest, OutletColumnsOffAreDeleted) {
  Check({2});
  MakeReport<TEXLComCardTrnPOS2>(false, false);
  Prepare("Оборот по обслуживанию-4");
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "CardTrnPOS2");
  EXPECT_EQ(CellText(sheet, 7, 11), "");  // no outlet number column
  for (int row = 1; row <= sheet.LastRow(); ++row)
    for (int col = 11; col <= 16; ++col) EXPECT_EQ(CellText(sheet, row, col), "") << row << ":" << col;
  const int footer = Footer(sheet, 2);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, ColJ).Number(), Sum("AFTER_SUMPRICE", ClientID(2)), 0.005);
  // Without totals by service the summary starts below them.
  EXPECT_EQ(FindRow(sheet, ColG, "Итого по услугам:"), 0);
  EXPECT_GT(FindRow(sheet, ColA, TranslateAplText(rrstrTotalReport)), footer);
}

}  // namespace
