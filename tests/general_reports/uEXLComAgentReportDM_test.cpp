// Report 43 without service detail over the demo database: every client
// queried once per outlet group, numbered once when it has turnover, its
// consignee's details (or its own), the groups' totals against the
// servicings in their outlets, an empty group list refused.
#include "uEXLComAgentReportDM.h"

#include <map>
#include <vector>

#include "GeneralReportsFixture.h"

namespace {

// Columns count from 1, so A is 1 and J is 10; J of a client's footer row holds its total after
// the discount.
constexpr int ColA = 1, ColJ = 10;

class AgentReportTest : public GeneralReportTest {
 protected:
  // The base set-up has to run first, as the query needs FDb. Ids 1 and 2 give "1,2", with no
  // leading comma.
  void SetUp() override {
    GeneralReportTest::SetUp();
    auto rows = FDb->OpenQuery("SELECT ID FROM POS_GROUP ORDER BY ID");
    while (rows->Next()) Groups += (Groups.empty() ? "" : ",") + VarToStr(rows->Value(0));
  }
  // EXISTS takes a servicing once however many groups hold its outlet: 100 paid at an outlet of
  // two groups gives 100 here, not 200. That suits asking whether a client was served at all, but
  // not the report's totals, which count it in each group.
  double InGroups(const std::string& expression, double client) {
    return Sum(expression, client,
               " AND EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_EMITENT = V_SERVICING_TRN.ID_EMITENT"
               " AND gi.ID_POS = V_SERVICING_TRN.ID_POS)");
  }
  std::string Groups;
};

TEST_F(AgentReportTest, NumberedClientsWithTheirConsignees) {
  // The first firm receives for itself; the second's fuel goes to a consignee.
  const double own = ClientID(2), other = ClientID(3);
  // Excluding both clients guarantees a consignee whose ID differs from theirs, so the ConsigneeID
  // check can tell the cases apart.
  const double receiver = FDb->Scalar("SELECT MIN(ID) FROM CLIENT WHERE WHO = 1 AND ID NOT IN (:A, :B)",
                                      {{"A", own}, {"B", other}}).AsDouble();
  // Clearing the table first leaves one link only; clients without a link are expected to show
  // their own ID.
  FDb->ExecSQL("DELETE FROM CLIENT_CONSIGNEE");
  FDb->ExecSQL("INSERT INTO CLIENT_CONSIGNEE (ID_CLIENT, ID_CONSIGNEE) VALUES (:C, :R)", {{"C", other}, {"R", receiver}});
  Check({2, 3, 4});
  auto* module = Make<TEXLComAgentReportDM>();
  // The options are set before Prepare, which builds the report from them.
  module->POSGroupList = Groups;
  module->POSDetail = true;
  Prepare("Отчет агента");
  // Removes the test's link again. The loop below still expects the consignee, so it relies on
  // rows already fetched by Prepare.
  FDb->ExecSQL("DELETE FROM CLIENT_CONSIGNEE");
  std::map<double, int> numbers;
  for (module->DS->First(); !module->DS->Eof(); module->DS->Next()) {
    const double client = module->DS->FieldByName("ID")->AsFloat();
    const int number = module->DS->FieldByName("num")->AsInteger();
    // A client has a row for each group or outlet, so the number seen earlier must come back on
    // its later rows.
    if (numbers.count(client)) {
      EXPECT_EQ(numbers[client], number);  // one number over the groups
    }
    numbers[client] = number;
    EXPECT_EQ(module->DS->FieldByName("ConsigneeID")->AsFloat(), client == other ? receiver : client);
  }
  int served = 0;
  // Summing "1" counts servicings, and the comparison turns that count into 0 or 1 for each
  // client.
  for (int recNo : {2, 3, 4}) served += InGroups("1", ClientID(recNo)) != 0;
  EXPECT_EQ(int(numbers.size()), served);
  std::set<int> distinct;
  for (auto [client, number] : numbers) distinct.insert(number);
  EXPECT_EQ(int(distinct.size()), served);
  // The set is sorted, so rbegin is the highest number. With three clients served, 1, 2, 3 passes,
  // while 1, 2, 4 has the right size but fails here.
  EXPECT_EQ(*distinct.rbegin(), served);

  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComAgentPOS");
  // Only the beginning of the title is looked for, anywhere in the cell, so the text after it is
  // free to vary.
  EXPECT_NE(CellText(sheet, 1, ColA).find(TranslateAplText(rstrRepAgentTitle).substr(0, 10)), std::string::npos);
  for (int recNo : {2, 3, 4}) {
    // A client without servicings in the groups is left out of the report, so no footer is looked
    // up for it.
    if (InGroups("1", ClientID(recNo)) == 0) continue;
    const int footer = Footer(sheet, recNo);
    ASSERT_GT(footer, 0) << recNo;
    // An outlet in both groups counts once per group.
    double groups = 0;
    // Summed group by group instead of through InGroups, which would take a shared outlet's
    // servicings only once.
    for (int group = 1; group <= 2; ++group)
      groups += Sum("AFTER_SUMPRICE", ClientID(recNo),
                    " AND EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_EMITENT = V_SERVICING_TRN.ID_EMITENT"
                    " AND gi.ID_POS = V_SERVICING_TRN.ID_POS AND gi.ID_GROUP = " + std::to_string(group) + ")");
    EXPECT_NEAR(sheet.Value(footer, ColJ).Number(), groups, 0.01) << recNo;
  }
}

// The page's groups in reverse order, one of them twice: each client's
// lines follow the page's order, and each group's lines add up to the
// client's servicings at the group's outlets, summed from the transactions.
TEST_F(AgentReportTest, EachClientsGroupsFollowThePageOrder) {
  std::vector<int> page;
  // With groups 1 and 2 the page becomes 2, 1, 2: descending order differs from the order of the
  // ids, and the repeated first group ends the list.
  auto ids = FDb->OpenQuery("SELECT ID FROM POS_GROUP ORDER BY ID DESC");
  while (ids->Next()) page.push_back(ids->Value(0).AsInteger());
  ASSERT_GE(page.size(), 2u);
  page.push_back(page.front());
  std::string list;
  for (int id : page) list += (list.empty() ? "" : ",") + std::to_string(id);
  Check({2, 3, 4});
  auto* module = Make<TEXLComAgentReportDM>();
  module->POSGroupList = list;
  module->POSDetail = true;
  Prepare("Отчет агента");
  // TRN is read directly here, so its sums need the sign the report shows: with a non-zero MARK on
  // the first own issuer, 250 is compared as -250.
  const double sign = FDb->Scalar("SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
                                  "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)")
                          .AsDouble();
  std::map<double, std::vector<int>> order;                  // client -> its groups as they come
  std::map<std::pair<double, int>, double> sums;             // (client, group) -> after the discount
  for (module->DS->First(); !module->DS->Eof(); module->DS->Next()) {
    const double client = module->DS->FieldByName("ID")->AsFloat();
    const int group = module->DS->FieldByName("ID_GROUP")->AsInteger();
    std::vector<int>& groups = order[client];
    // Neighbouring rows of one group collapse into one entry, but a group that returns later is
    // added again: rows 2, 2, 1, 2 become 2, 1, 2.
    if (groups.empty() || groups.back() != group) groups.push_back(group);
    // The key has no place in the page, so both passes of a repeated group add up under one entry.
    sums[{client, group}] += module->DS->FieldByName("AFTER_SUMPRICE")->AsFloat();
  }
  ASSERT_FALSE(order.empty());
  for (int recNo : {2, 3, 4}) {
    const double client = ClientID(recNo);
    std::vector<int> expected;
    for (int group : page) {
      // Both date bounds are inclusive, the upper one reaching the last millisecond of 2024;
      // COALESCE turns a sum over no rows into 0.
      const double after =
          sign * FDb->Scalar("SELECT COALESCE(SUM(t.AFTER_SUMPRICE), 0) FROM TRN t "
                             "JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS "
                             "WHERE t.ID_CLIENT = :C AND gi.ID_GROUP = :G AND t.OPERATION IN (1, 4) "
                             "AND t.DATEOF >= :B AND t.DATEOF <= :E",
                             {{"C", client}, {"G", group}, {"B", double(EncodeDate(2024, 1, 1))},
                              {"E", double(EncodeDateTime(2024, 12, 31, 23, 59, 59, 999))}})
                      .AsDouble();
      // Rows are counted because a sum of zero would not tell a group without servicings from one
      // whose amounts cancel out.
      const int served = FDb->Scalar("SELECT COUNT(*) FROM TRN t "
                                     "JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS "
                                     "WHERE t.ID_CLIENT = :C AND gi.ID_GROUP = :G AND t.OPERATION IN (1, 4) "
                                     "AND t.DATEOF >= :B AND t.DATEOF <= :E",
                                     {{"C", client}, {"G", group}, {"B", double(EncodeDate(2024, 1, 1))},
                                      {"E", double(EncodeDateTime(2024, 12, 31, 23, 59, 59, 999))}})
                             .AsInteger();
      if (served == 0) continue;
      // Mirrors the collapsing above: for page 2, 1, 2 and a client not served in group 1, the two
      // passes of group 2 touch and count as one entry.
      if (expected.empty() || expected.back() != group) expected.push_back(group);
      // The group listed twice gives its lines twice.
      const int times = group == page.front() ? 2 : 1;
      // A pair the report never produced reads as 0 and so fails against a non-zero sum.
      const double got = sums[std::make_pair(client, group)];
      EXPECT_NEAR(got, times * after, 0.01) << "client " << client << ", group " << group;
    }
    EXPECT_EQ(order[client], expected) << "client " << client;
  }
}

TEST_F(AgentReportTest, EmptyGroupListIsRefused) {
  // A client is checked, so the group list left unset is what remains to make Prepare throw.
  Check({2});
  Make<TEXLComAgentReportDM>();
  EXPECT_THROW(Prepare("Отчет агента"), Exception);
}

}  // namespace
