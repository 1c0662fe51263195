// Report 23 over the demo database: one row per transaction, the client's
// fifteen service columns in its footer against its servicings (the first
// fourteen services and the rest), unused columns hidden, the report's
// totals by service folded after fourteen and signed, the contract group.
#include "EXLComTrnReport3.h"

#include "GeneralReportsFixture.h"

namespace {

constexpr int ColI = 9, ColK = 11, ColS = 19;

class TrnReport3Test : public GeneralReportTest {
 protected:
  TEXLComTrnReport3DM* Make(bool contracts = false) {
    auto* module = GeneralReportTest::Make<TEXLComTrnReport3DM>();
    module->SetGroupByContract(contracts);
    return module;
  }
  std::vector<int> ClientServices(double client) {
    std::vector<int> ids;
    auto rows = FDb->OpenQuery(
        "SELECT DISTINCT ID_SERVICE FROM V_SERVICING_TRN WHERE ID_CLIENT = :C AND DATEOF >= :B AND DATEOF < :E "
        "ORDER BY 1",
        {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}});
    while (rows->Next()) ids.push_back(rows->Value(0).AsInteger());
    return ids;
  }
};

TEST_F(TrnReport3Test, ServiceColumnsOfTheClientFooterAgreeWithTheServicings) {
  Check({1, 2});
  auto* module = Make();
  Prepare("Оборот по обслуживанию-3");
  EXPECT_EQ(module->DS->RecordCount(),
            int(FDb->Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN WHERE ID_CLIENT IN (:A, :B) AND DATEOF >= :D",
                            {{"A", ClientID(1)}, {"B", ClientID(2)}, {"D", double(EncodeDate(2024, 1, 1))}})
                    .AsInteger()));
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComTrn3");
  // The first firm has more than fifteen services: fourteen columns and the rest.
  const int footer = Footer(sheet, 1);
  ASSERT_GT(footer, 0);
  const double client = ClientID(1);
  const std::vector<int> services = ClientServices(client);
  ASSERT_GT(services.size(), 15u);
  EXPECT_NEAR(sheet.Value(footer, ColS).Number(), Sum("AFTER_SUMPRICE", client), 0.005);
  double columns = 0;
  for (int k = 0; k < 15; ++k) {
    const int row = footer + 2 + k;
    const std::string only = k < 14 ? " AND ID_SERVICE = " + std::to_string(services[size_t(k)])
                                    : " AND ID_SERVICE > " + std::to_string(services[13]);
    EXPECT_NEAR(sheet.Value(row, ColK).Number(), Sum("AMOUNT", client, only), 0.0005) << k;
    EXPECT_NEAR(sheet.Value(row, ColS).Number(), Sum("AFTER_SUMPRICE", client, only), 0.005) << k;
    columns += sheet.Value(row, ColS).Number();
  }
  EXPECT_EQ(CellText(sheet, footer + 16, ColI), TranslateAplText(rrstrOthers));
  EXPECT_NEAR(columns, sheet.Value(footer, ColS).Number(), 0.01);
  // The second firm's unused columns are hidden; its used ones are named.
  const int second = Footer(sheet, 2);
  const size_t used = ClientServices(ClientID(2)).size();
  ASSERT_LT(used, 14u);
  for (size_t k = 0; k < 15; ++k) {
    const int row = second + 2 + int(k);
    EXPECT_EQ(sheet.Range("A" + std::to_string(row)).RowHeight() == 0, k >= used) << k;
  }
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 22), "") << row;
}

// The report's totals by service: fourteen services and "others", as
// signed texts; together the report's total.
TEST_F(TrnReport3Test, ReportTotalsByServiceFoldedAndSigned) {
  Check({1, 2});
  auto* module = Make();
  Prepare("Оборот по обслуживанию-3");
  Saved();
  EXPECT_EQ(module->DS_2->RecordCount(), 15);
  module->DS_2->Last();
  EXPECT_EQ(module->DS_2->FieldByName("SERVICE")->AsString(), TranslateAplText(rrstrOthers));
  double all = 0;
  for (int i = 1; i <= 15; ++i) {
    const std::string text = module->exlrptMain->Dictionary().FieldByName("SUMPRICE_" + std::to_string(i)).Value;
    ASSERT_FALSE(text.empty()) << i;
    const double value = StrToFloat(text[0] == '+' ? text.substr(1) : text);
    EXPECT_EQ(text[0] == '+', value > 0) << text;
    all += value;
  }
  EXPECT_NEAR(all, Sum("AFTER_SUMPRICE", ClientID(1)) + Sum("AFTER_SUMPRICE", ClientID(2)), 0.05);
}

// Grouped by contract: the contract group with its captions; off, the
// group is gone.
TEST_F(TrnReport3Test, ContractGroup) {
  EXPECT_EQ(Make(false)->FindBand("GroupHeader2"), nullptr);
  Check({2});
  auto* module = Make(true);
  ASSERT_NE(module->FindBand("GroupHeader2"), nullptr);
  Prepare("Оборот по обслуживанию-3");
  TWorksheet& sheet = Saved();
  module->DS->First();
  const std::string caption = module->DS->FieldByName("ZK_CONTRACT")->AsString();
  EXPECT_GT(FindRow(sheet, 2, caption), 0) << caption;
  EXPECT_GT(FindRow(sheet, 2, module->DS->FieldByName("ZK_CONTRACT_FOOTER")->AsString()), 0);
}

}  // namespace
