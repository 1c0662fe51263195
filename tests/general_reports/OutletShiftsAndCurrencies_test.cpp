// Reports 7 and 24 over the demo database: the outlet turnover by terminal
// shift and by currency against the servicings; report 24 restricted to
// chosen currencies.
#include "EXLComPosOfCurrency.h"
#include "EXLComPosWorkLineReport.h"
#include "GeneralReportsFixture.h"
#include "uItemID.h"

namespace {

constexpr int ColC = 3, ColH = 8, ColI = 9, ColK = 11;

class OutletShiftsTest : public GeneralReportTest {};

TEST_F(OutletShiftsTest, ShiftsAndOutletTotalsAgreeWithTheServicings) {
  Check({2, 4});
  Make<TEXLComPosWorkLineReportDM>();
  Prepare("Оборот по ТО с учетом смен на терминалах");
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComPosWorkLine");
  for (int recNo : {2, 4}) {
    const int footer = Footer(sheet, recNo);
    ASSERT_GT(footer, 0) << recNo;
    EXPECT_NEAR(sheet.Value(footer, ColI).Number(), Sum("AFTER_SUMPRICE", ClientID(recNo)), 0.005);
    EXPECT_NEAR(sheet.Value(footer, 7).Number(), Sum("POS_SUMPRICE", ClientID(recNo)), 0.005);
  }
  // One shift heading per outlet and shift of the first client.
  int shifts = 0;
  for (int row = 1; row < Footer(sheet, 2); ++row) shifts += CellText(sheet, row, ColC).rfind("Смена ", 0) == 0;
  EXPECT_EQ(shifts, FDb->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT v.POS_RID, t.ID_WORKLINE FROM V_SERVICING_TRN v "
                                "JOIN TRN t ON t.ID = v.ID WHERE v.ID_CLIENT = :C AND v.DATEOF >= :B) q",
                                {{"C", ClientID(2)}, {"B", double(EncodeDate(2024, 1, 1))}})
                        .AsInteger());
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 11), "") << row;
}

// All currencies (no list, a list for all, an empty list) keep every row;
// a list of a currency without turnover keeps none.
TEST_F(OutletShiftsTest, CurrenciesChosenOrAll) {
  TDBItemList all;
  all.All = true;
  TDBItemList empty;
  TDBItemList other;
  other.Add(TDBItem::CreateByID("Тенге", 3));
  struct TCase {
    TDBItemList* List;
    bool Rows;
  };
  for (const TCase& c : {TCase{nullptr, true}, TCase{&all, true}, TCase{&empty, true}, TCase{&other, false}}) {
    MakeGrid();
    Check({2});
    auto* module = Make<TEXLComPosOfCurrencyDM>();
    module->FCurrencies = c.List;
    Prepare("Оборот по ТО в разрезе валют");
    EXPECT_EQ(module->DS->IsEmpty(), !c.Rows);
    if (!c.Rows) continue;
    EXPECT_EQ(module->DS->FieldByName("WHO")->AsInteger(), 1);
    TWorksheet& sheet = Saved();
    EXPECT_EQ(sheet.Name(), "ComPosOfCurrency");
    const int footer = Footer(sheet, 2);
    ASSERT_GT(footer, 0);
    EXPECT_NEAR(sheet.Value(footer, ColK).Number(), Sum("AFTER_SUMPRICE", ClientID(2)), 0.005);
    for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 13), "") << row;
  }
  (void)ColH;
}

}  // namespace
