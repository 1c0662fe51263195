// Report 43 with service detail over the demo database: the layout by
// price or not, the client's rows by service against the servicings in the
// outlet groups, the group and client blocks by service and the report's
// totals by service, the client and group levels the options keep, an
// empty group list refused.
#include <map>

#include "GeneralReportsFixture.h"
#include "uEXLComAgentServiceDet.h"

namespace {

class AgentServiceDetTest : public GeneralReportTest {
 protected:
  void SetUp() override {
    GeneralReportTest::SetUp();
    auto rows = FDb->OpenQuery("SELECT ID FROM POS_GROUP ORDER BY ID");
    while (rows->Next()) Groups += (Groups.empty() ? "" : ",") + VarToStr(rows->Value(0));
  }
  // What the client paid at the outlets of each group, a group at a time.
  double InGroups(const std::string& expression, double client, const std::string& more = "") {
    double sum = 0;
    auto groups = FDb->OpenQuery("SELECT ID FROM POS_GROUP ORDER BY ID");
    while (groups->Next())
      sum += Sum(expression, client,
                 " AND EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_EMITENT = V_SERVICING_TRN.ID_EMITENT"
                 " AND gi.ID_POS = V_SERVICING_TRN.ID_POS AND gi.ID_GROUP = " + VarToStr(groups->Value(0)) + ")" + more);
    return sum;
  }
  std::string Groups;
};

TEST_F(AgentServiceDetTest, TheLayoutByPriceOrNot) {
  struct TCase {
    bool ByPrice;
    const char *Sheet, *GroupBlock, *ClientBlock, *ClientDrop, *Amount;
  };
  for (const TCase& c : {TCase{false, "ComAgentUslPOS", "G25:K25", "G33:K33", "A31:A34", "H"},
                         TCase{true, "ComAgentUslPricePOS", "F25:L25", "F33:L33", "A30:A33", "G"}}) {
    auto* m = Make<TEXLComAgentServiceDet>();
    m->SetByPrice(c.ByPrice);
    EXPECT_EQ(m->exlrptMain->TemplSheet(), c.Sheet);
    EXPECT_EQ(m->GroupTotalRange, c.GroupBlock);
    EXPECT_EQ(m->ClientTotalRange, c.ClientBlock);
    EXPECT_EQ(m->ClientDropRows, c.ClientDrop);
    EXPECT_EQ(m->GroupDropRows, "A22:A25");
    EXPECT_EQ(m->AmountCol, c.Amount);
    EXPECT_EQ(m->GetWorkQuery(), c.ByPrice ? m->ospGetGrPosPriceBalance : m->ospGetClientGrpPosBalance);
  }
}

// With outlets, client blocks and the report's totals: the client's rows
// add up to what it paid in the groups' outlets; its block by service and
// the report's totals by service add up to the same; by price the rows
// carry the prices.
TEST_F(AgentServiceDetTest, RowsAndBlocksByServiceAgreeWithTheServicings) {
  Check({2, 3, 4});
  for (bool byPrice : {false, true}) {
    SCOPED_TRACE(byPrice);
    auto* m = Make<TEXLComAgentServiceDet>();
    m->POSGroupList = Groups;
    m->POSDetail = true;
    m->ClientTotals = true;
    m->ServiceSummary = true;
    m->SetByPrice(byPrice);
    Prepare("Отчет агента");
    std::map<double, double> paid;
    double all = 0;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      paid[m->DS->FieldByName("ID")->AsFloat()] += m->DS->FieldByName("AFTER_SUMPRICE")->AsFloat();
      all += m->DS->FieldByName("AFTER_SUMPRICE")->AsFloat();
      EXPECT_FALSE(m->DS->FieldByName("SERVICE")->AsString().empty());
      if (byPrice) {
        EXPECT_NE(m->DS->FieldByName("PRICE")->AsFloat(), 0.0);
      }
    }
    ASSERT_FALSE(paid.empty());
    for (const auto& [client, sum] : paid) EXPECT_NEAR(sum, InGroups("AFTER_SUMPRICE", client), 0.01) << client;
    double services = 0;
    for (m->DS_2->First(); !m->DS_2->Eof(); m->DS_2->Next()) services += m->DS_2->FieldByName("SUMPRICE")->AsFloat();
    EXPECT_NEAR(services, all, 0.01);

    TWorksheet& sheet = Saved(byPrice ? "price" : "plain");
    EXPECT_EQ(sheet.Name(), byPrice ? "ComAgentUslPricePOS" : "ComAgentUslPOS");
    // Each client's block by service follows its total row and adds up to it.
    const int after = byPrice ? 12 : 11, service = byPrice ? 6 : 7;
    for (int recNo : {2, 3, 4}) {
      const int footer = Footer(sheet, recNo);
      if (!paid.count(ClientID(recNo))) continue;
      ASSERT_GT(footer, 0) << recNo;
      EXPECT_NEAR(sheet.Value(footer, after).Number(), paid.at(ClientID(recNo)), 0.01) << recNo;
      double block = 0;
      int row = FindRow(sheet, service, TranslateAplText(rrstrTotalServices) + ":", footer);
      ASSERT_GT(row, footer) << recNo;
      for (++row; row <= sheet.LastRow() && CellText(sheet, row, 1).empty(); ++row)
        if (!CellText(sheet, row, service).empty()) block += sheet.Value(row, after).Number();
      EXPECT_NEAR(block, paid.at(ClientID(recNo)), 0.01) << recNo;
    }
    // The marker column is cleared.
    for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 14), "") << row;
  }
}

// Without outlets and client blocks their levels and rows go; the group
// list must not be empty.
TEST_F(AgentServiceDetTest, WithoutOutletsAndBlocksTheirRowsGo) {
  Check({2});
  auto* m = Make<TEXLComAgentServiceDet>();
  m->POSGroupList = Groups;
  Prepare("Отчет агента");
  TWorksheet& sheet = Saved();
  EXPECT_EQ(m->FindBand("GroupHeader4"), nullptr);
  EXPECT_EQ(m->FindBand(TEXLBaseReportDM::GetGroupFooterName(3))->Range(), "A19:N21");
  EXPECT_EQ(m->FindBand(TEXLBaseReportDM::GetGroupFooterName(1))->Range(), "A28:N30");
  EXPECT_EQ(sheet.Range("F:F").ColumnWidth(), 0);
  // No block by service shows: the only caption left is the report's, hidden without its totals.
  const std::string caption = TranslateAplText(rrstrTotalServices) + ":";
  const int only = FindRow(sheet, 7, caption);
  ASSERT_GT(only, 0);
  EXPECT_EQ(FindRow(sheet, 7, caption, only + 1), 0);
  EXPECT_EQ(sheet.Range("A" + IntToStr(only)).RowHeight(), 0);
  EXPECT_GT(only, FindRow(sheet, 1, TranslateAplText(rrstrTotalClient), 1, true));
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) EXPECT_EQ(m->DS->FieldByName("POS_FULL_NAME")->AsString(), "");

  Make<TEXLComAgentServiceDet>();
  EXPECT_THROW(Prepare("Отчет агента"), Exception);
}

}  // namespace
