// Report 5 over the demo database, both modules: every client queried once
// per outlet group, the groups' turnovers against the servicings in their
// outlets, with and without outlet detail; with service detail the totals
// by service of each group, of each client and of the report, and the
// price sheet; an empty group list refused.
#include "EXLComGrpTotalPrice.h"
#include "EXLComPosGrpReport.h"
#include "EXLComPosGrpUslReport.h"
#include "ExactPeriods.h"
#include "GeneralReportsFixture.h"

#include <map>

namespace {

constexpr int ColA = 1, ColB = 2, ColD = 4, ColF = 6, ColG = 7, ColI = 9, ColJ = 10;

class PosGroupReportTest : public GeneralReportTest {
 protected:
  void SetUp() override {
    GeneralReportTest::SetUp();
    auto rows = FDb->OpenQuery("SELECT ID FROM POS_GROUP ORDER BY ID");
    while (rows->Next()) Groups += (Groups.empty() ? "" : ",") + VarToStr(rows->Value(0));
  }
  // What the client paid in the outlets of a group (all groups: 0).
  double InGroup(const std::string& expression, double client, int group, const std::string& more = "") {
    return Sum(expression, client,
               " AND EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_EMITENT = V_SERVICING_TRN.ID_EMITENT"
               " AND gi.ID_POS = V_SERVICING_TRN.ID_POS" +
                   (group ? " AND gi.ID_GROUP = " + std::to_string(group) : std::string()) + ")" + more);
  }
  // A firm (record number) served in the outlets of the first group.
  int ServedInGroups() {
    for (int recNo = 1; recNo <= FGrid->RecordCount(); ++recNo)
      if (InGroup("1", ClientID(recNo), 1) != 0 && InGroup("1", ClientID(recNo), 2) != 0) return recNo;
    for (int recNo = 1; recNo <= FGrid->RecordCount(); ++recNo)
      if (InGroup("1", ClientID(recNo), 1) != 0) return recNo;
    return 0;
  }
  std::string Groups;
};

TEST_F(PosGroupReportTest, EmptyGroupListIsRefused) {
  Check({2});
  auto* module = Make<TEXLComPosGrpReportDM>();
  module->SetPosGroupList("");
  try {
    Prepare("Оборот по группам ТО");
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), TranslateAplText(rstrNotSetPOSGroupList));
  }
}

// Each client once per group, in the order client, card, group; each
// group's total is the client's turnover in the group's outlets.
TEST_F(PosGroupReportTest, PlainReportGroupTotalsAgreeWithTheServicings) {
  const int recNo = ServedInGroups();
  ASSERT_GT(recNo, 0);
  Check({recNo, recNo == 1 ? 2 : 1});
  auto* module = Make<TEXLComPosGrpReportDM>();
  module->SetCardDetail(false);
  module->SetPosGroupList(Groups);
  module->SetPosDetail(true);
  Prepare("Оборот по группам ТО");
  EXPECT_EQ(module->FGroupIds.Count(), 2);
  // DS in index order: client, then group.
  double lastClient = -1, lastGroup = -1;
  for (module->DS->First(); !module->DS->Eof(); module->DS->Next()) {
    const double client = module->DS->FieldByName("ID")->AsFloat(), group = module->DS->FieldByName("ID_GROUP")->AsFloat();
    EXPECT_TRUE(client > lastClient || (client == lastClient && group >= lastGroup));
    lastClient = client;
    lastGroup = group;
    EXPECT_FALSE(module->DS->FieldByName("POS_FULL_NAME")->IsNull());
  }
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComPosGrpPOS");
  const double client = ClientID(recNo);
  const int footer = Footer(sheet, recNo);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, ColI).Number(), InGroup("AFTER_SUMPRICE", client, 1) + InGroup("AFTER_SUMPRICE", client, 2),
              0.005);
  int groupRows = 0;
  for (int row = 1; row < footer; ++row) {
    const std::string text = CellText(sheet, row, ColB);
    if (text.rfind(TranslateAplText(rrstrTotalPOSGroup), 0) != 0) continue;
    const int group = text.find("[1]") != std::string::npos ? 1 : 2;
    EXPECT_NEAR(sheet.Value(row, ColI).Number(), InGroup("AFTER_SUMPRICE", client, group), 0.005) << text;
    EXPECT_NEAR(sheet.Value(row, ColG).Number(), InGroup("POS_SUMPRICE", client, group), 0.005) << text;
    ++groupRows;
  }
  EXPECT_EQ(groupRows, (InGroup("1", client, 1) != 0) + (InGroup("1", client, 2) != 0));
}

// Every firm over every group within periods that start and end at exact
// times: a row for each group in whose outlets the firm was served, none for
// the others, each with the firm's quantity and payment there from TRN.
TEST_F(PosGroupReportTest, EveryFirmHasARowForEachGroupItWasServedIn) {
  const double sign = FDb->Scalar("SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT o "
                                  "WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
                          .AsDouble();
  std::vector<int> all;
  for (int recNo = 1; recNo <= FGrid->RecordCount(); ++recNo) all.push_back(recNo);
  for (int recNo : all) {
    FGrid->SetRecNo(recNo);
    FGrid->Edit();
    FGrid->FieldByName("RCHECK")->SetAsString("+");
    FGrid->Post();
  }
  FGrid->First();
  for (const TExactPeriod& period : {WinterPeriod, SummerPeriod}) {
    SCOPED_TRACE(period.Name);
    using TKey = std::pair<int, int>;  // client, group
    std::map<TKey, std::pair<double, double>> expected;  // quantity, payment
    auto rows = FDb->OpenQuery(
        "SELECT t.ID_CLIENT, gi.ID_GROUP, SUM(t.AMOUNT), SUM(t.AFTER_SUMPRICE) FROM TRN t "
        "JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS "
        "WHERE c.WHO = 1 AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E "
        "GROUP BY t.ID_CLIENT, gi.ID_GROUP",
        {{"B", Variant(period.Begin)}, {"E", Variant(period.End)}});
    while (rows->Next())
      expected[{rows->Value(0).AsInteger(), rows->Value(1).AsInteger()}] = {sign * rows->Value(2).AsDouble(),
                                                                             sign * rows->Value(3).AsDouble()};
    ASSERT_GT(expected.size(), 2u);
    auto* module = Make<TEXLComPosGrpReportDM>();
    module->SetCardDetail(false);
    module->SetPosGroupList(Groups);
    FReport->SetTitle("Оборот по группам ТО");
    FReport->SetPeriod(period.Begin, period.End);
    FReport->Prepare();
    std::map<TKey, std::pair<double, double>> got;
    for (module->DS->First(); !module->DS->Eof(); module->DS->Next()) {
      auto& [amount, sum] = got[{module->DS->FieldByName("ID")->AsInteger(),
                                 module->DS->FieldByName("ID_GROUP")->AsInteger()}];
      amount += module->DS->FieldByName("AMOUNT")->AsFloat();
      sum += module->DS->FieldByName("AFTER_SUMPRICE")->AsFloat();
    }
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [key, figures] : expected) {
      SCOPED_TRACE("client " + std::to_string(key.first) + ", group " + std::to_string(key.second));
      ASSERT_EQ(got.count(key), 1u);
      EXPECT_NEAR(got[key].first, figures.first, 0.0005);
      EXPECT_NEAR(got[key].second, figures.second, 0.005);
    }
  }
}

// Without outlet detail one row per group, showing the group and its firm;
// the outlet columns are hidden.
TEST_F(PosGroupReportTest, PlainReportWithoutOutletDetail) {
  const int recNo = ServedInGroups();
  Check({recNo});
  auto* module = Make<TEXLComPosGrpReportDM>();
  module->SetCardDetail(false);
  module->SetPosGroupList(Groups);
  Prepare("Оборот по группам ТО");
  for (module->DS->First(); !module->DS->Eof(); module->DS->Next())
    EXPECT_TRUE(module->DS->FieldByName("POS_FULL_NAME")->IsNull());
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Range("E1").ColumnWidth(), 0);
  EXPECT_GT(FindRow(sheet, ColD, "[1] ", 1, true), 0);
  EXPECT_EQ(module->FindBand("GroupHeader3"), nullptr);
}

// With service and outlet detail: each group's totals by service come from
// the group procedure, the client's are their sums, the grand totals
// cover the report.
TEST_F(PosGroupReportTest, ServiceDetailTotalsByGroupClientAndReport) {
  const int recNo = ServedInGroups();
  Check({recNo});
  auto* module = Make<TEXLComPosGrpUslReportDM>();
  module->SetCardDetail(false);
  module->SetPosGroupList(Groups);
  module->SetPriceDetail(false);
  module->SetPosDetail(true);
  module->FClientTotal = true;
  module->FTotalServices = true;
  Prepare("Оборот по группам ТО");
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComPosGrpUslPOS");
  const double client = ClientID(recNo);
  const int footer = Footer(sheet, recNo);
  ASSERT_GT(footer, 0);
  const double all = InGroup("AFTER_SUMPRICE", client, 1) + InGroup("AFTER_SUMPRICE", client, 2);
  EXPECT_NEAR(sheet.Value(footer, ColJ).Number(), all, 0.005);
  // The service rows below captions "Итого по услугам:": group blocks, the
  // client's block and the grand totals each add up to their total.
  const std::string caption = TranslateAplText(rrstrTotalServices) + ":";
  std::vector<double> blocks;
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    if (CellText(sheet, row, ColF) != caption) continue;
    // The block follows its caption after the spacer rows.
    double sum = 0;
    for (int r = row + 1; r <= sheet.LastRow(); ++r) {
      const bool service = !CellText(sheet, r, ColF).empty();
      if (!service && r > row + 3) break;
      if (service && sheet.Value(r, ColJ).IsNumber()) sum += sheet.Value(r, ColJ).Number();
    }
    blocks.push_back(sum);
  }
  const int groups = (InGroup("1", client, 1) != 0) + (InGroup("1", client, 2) != 0);
  ASSERT_EQ(int(blocks.size()), groups + 2);  // the groups', the client's, the report's
  double groupsSum = 0;
  for (int i = 0; i < groups; ++i) groupsSum += blocks[size_t(i)];
  EXPECT_NEAR(groupsSum, all, 0.01);
  EXPECT_NEAR(blocks[size_t(groups)], all, 0.01);
  EXPECT_NEAR(blocks[size_t(groups) + 1], all, 0.01);
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 13), "") << row;
}

// Without outlet detail the client's totals are summed from its rows; the
// price sheet has the price columns.
TEST_F(PosGroupReportTest, ServiceDetailWithPricesAndClientTotalsFromRows) {
  const int recNo = ServedInGroups();
  Check({recNo});
  auto* module = Make<TEXLComPosGrpUslReportDM>();
  module->SetCardDetail(false);
  module->SetPosGroupList(Groups);
  module->SetPriceDetail(true);
  module->FClientTotal = true;
  Prepare("Оборот по группам ТО");
  EXPECT_EQ(module->GetWorkQuery(), module->ospGetGrpPosPriceBalance);
  EXPECT_TRUE(module->FClientTotalFromRows);
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComPosGrpUslPricePOS");
  const double client = ClientID(recNo);
  const double all = InGroup("AFTER_SUMPRICE", client, 1) + InGroup("AFTER_SUMPRICE", client, 2);
  const int footer = Footer(sheet, recNo);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, 11).Number(), all, 0.005);
  const int caption = FindRow(sheet, 5, TranslateAplText(rrstrTotalServices) + ":", footer);
  ASSERT_GT(caption, 0);
  double sum = 0;
  for (int row = caption + 1; row <= caption + 20 && row <= sheet.LastRow(); ++row) {
    if (CellText(sheet, row, ColA).rfind(TranslateAplText(rrstrTotalReport), 0) == 0) break;
    if (!CellText(sheet, row, 5).empty()) sum += sheet.Value(row, 11).Number();
  }
  EXPECT_NEAR(sum, all, 0.01);
  EXPECT_EQ(sheet.Range("D1").ColumnWidth(), 0);
}

// The price-totals variant: with outlet and card detail, one card total per
// card (its rows of all groups together), price totals per service and
// price, and the client's totals by service as the sums of its groups'.
TEST_F(PosGroupReportTest, PriceTotalsVariantWithCardsOutletsAndClientTotals) {
  const int recNo = ServedInGroups();
  Check({recNo});
  auto* module = Make<TEXLComGrpTotalPriceDM>();
  module->SetCardDetail(true);
  module->SetPosGroupList(Groups);
  module->SetGroupTotalPrice(true);
  module->SetPosDetail(true);
  module->FClientTotal = true;
  module->FTotalServices = true;
  Prepare("Оборот по группам ТО");
  EXPECT_EQ(module->GetWorkQuery(), module->ocpGetGrpPosCardPriceBalance);
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComGrpCardTotalPricePOS");
  const double client = ClientID(recNo);
  const double all = InGroup("AFTER_SUMPRICE", client, 0);
  const int footer = Footer(sheet, recNo);
  ASSERT_GT(footer, 0);
  constexpr int ColH = 8, ColM = 13;
  EXPECT_NEAR(sheet.Value(footer, ColM).Number(), all, 0.005);
  EXPECT_TRUE(sheet.Value(footer, ColH).IsEmpty());  // no quantity over mixed services
  // One card total per card served in the groups.
  int cards = 0;
  double cardSum = 0;
  for (int row = 1; row < footer; ++row)
    if (CellText(sheet, row, ColB).rfind(TranslateAplText(rrstrTotalCard), 0) == 0) {
      ++cards;
      cardSum += sheet.Value(row, ColM).Number();
    }
  EXPECT_EQ(cards, int(FDb->Scalar("SELECT COUNT(DISTINCT v.ID_CARD) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi "
                                   "ON gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.ID_CLIENT = :C "
                                   "AND v.DATEOF >= :B AND v.DATEOF < :E",
                                   {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))},
                                    {"E", double(EncodeDate(2025, 1, 1))}})
                           .AsInteger()));
  // A card's outlets may belong to both groups: its total covers them once each.
  EXPECT_NEAR(cardSum, InGroup("AFTER_SUMPRICE", client, 1) + InGroup("AFTER_SUMPRICE", client, 2), 0.01);
  // The client's block: the caption after its total, the services below.
  const int caption = FindRow(sheet, 7, TranslateAplText(rrstrTotalServices) + ":", footer);
  ASSERT_GT(caption, 0);
  double block = 0;
  for (int row = caption + 1; row <= caption + 20 && row <= sheet.LastRow(); ++row) {
    if (CellText(sheet, row, ColA).rfind(TranslateAplText(rrstrTotalReport), 0) == 0) break;
    if (!CellText(sheet, row, 7).empty()) block += sheet.Value(row, ColM).Number();
  }
  EXPECT_NEAR(block, InGroup("AFTER_SUMPRICE", client, 1) + InGroup("AFTER_SUMPRICE", client, 2), 0.01);
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 15), "") << row;
}

// Without outlet detail the outlet group and its outlet column go, and no
// grand totals leave their rows collapsed.
TEST_F(PosGroupReportTest, PriceTotalsVariantWithoutOutletDetail) {
  const int recNo = ServedInGroups();
  Check({recNo});
  auto* module = Make<TEXLComGrpTotalPriceDM>();
  module->SetCardDetail(false);
  module->SetPosGroupList(Groups);
  Prepare("Оборот по группам ТО");
  EXPECT_EQ(module->FindBand("GroupHeader2"), nullptr);
  EXPECT_EQ(module->FindBand("GroupFooter2 - GH2"), nullptr);
  TWorksheet& sheet = Saved();
  EXPECT_EQ(module->FindBand("GroupHeader4"), nullptr);
  EXPECT_EQ(sheet.Range("E1").ColumnWidth(), 0);
  const int footer = Footer(sheet, recNo);
  ASSERT_GT(footer, 0);
  EXPECT_NEAR(sheet.Value(footer, 13).Number(),
              InGroup("AFTER_SUMPRICE", ClientID(recNo), 1) + InGroup("AFTER_SUMPRICE", ClientID(recNo), 2), 0.005);
  const int total = FindRow(sheet, ColA, TranslateAplText(rrstrTotalReport), footer);
  ASSERT_GT(total, 0);
  EXPECT_EQ(sheet.Range("A" + std::to_string(total + 2)).RowHeight(), 0);
  (void)ColD;
  (void)ColF;
  (void)ColG;
}

}  // namespace
