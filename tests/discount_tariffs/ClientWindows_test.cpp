// The client lists of the discount information window and of the
// postponed top-ups window over the demo centre: clients found directly
// or among the clients of a client group (the members follow the group
// and keep the state filter, the firm types filter whichever list is
// shown), a run over groups reporting the members of every group shown,
// and the operator's own filter of the discount information brought back
// in the next session.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "DialogDriver.h"
#include "Ucomcolors.h"
#include "uComFormGFG.h"
#include "uDiscontInfo.h"
#include "uPostponed_Add.h"
#include "uRebateDeskTables.h"

namespace {

double Number(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.IsEmpty() || query.Fields().Fields(0)->IsNull() ? 0 : query.Fields().Fields(0)->AsFloat();
}

std::set<int> Ids(TDataSet* DataSet, const char* Field = "ID") {
  std::set<int> ids;
  if (!DataSet->Active()) return ids;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) ids.insert(DataSet->FieldByName(Field)->AsInteger());
  return ids;
}

class ClientWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Previous = SetDialogDriver(&Driver);
  }
  void TearDown() override {
    if (Info) Info->Free();
    if (Postponed) Postponed->Free();
    SetDialogDriver(Previous);
    Host.reset();
    Session.reset();
  }
  TfmDiscontInfo* OpenInfo() {
    Info = CreateComponent<TfmDiscontInfo>("111111111", nullptr, RebateDeskServiceList[1], "ICON1");
    Info->Show();
    return Info;
  }
  // The firm groups' members by the rule of the windows: in work, firm type 0.
  std::set<int> Members(int Group, const std::string& Where = "c.IN_WORK = 1 AND c.CLIENTTYPE = 0") {
    std::set<int> ids;
    TOraQuery query(nullptr);
    query.SetSession(Session.get());
    query.SetSQLText("SELECT c.ID FROM CLIENT_GROUP_ITEM i JOIN CLIENT c ON c.ID = i.ID_CLIENT JOIN CLIENT_GROUP g"
                     " ON g.ID = i.ID_GROUP WHERE c.WHO = g.WHO AND i.ID_GROUP = " + std::to_string(Group) +
                     " AND " + Where);
    query.Open();
    for (; !query.Eof(); query.Next()) ids.insert(query.Fields().Fields(0)->AsInteger());
    return ids;
  }
  // The firm groups, each with at least one member shown.
  std::vector<int> FirmGroups() {
    std::vector<int> groups;
    for (int g = 1; g <= Number(*Session, "SELECT MAX(ID) FROM CLIENT_GROUP"); ++g)
      if (Number(*Session, "SELECT WHO FROM CLIENT_GROUP WHERE ID = " + std::to_string(g)) == 1 && !Members(g).empty())
        groups.push_back(g);
    return groups;
  }

  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TScriptedDialogDriver Driver;
  IDialogDriver* Previous = nullptr;
  TfmDiscontInfo* Info = nullptr;
  TfmPostponed_Add* Postponed = nullptr;
};

// The groups page: the groups of the kind chosen, the members of the
// current group under the state filter and the firm types; another group
// reloads the members, the same one does not; "Просмотр" needs a member.
TEST_F(ClientWindows, DiscountInformationFindsClientsThroughTheirGroups) {
  const std::vector<int> groups = FirmGroups();
  ASSERT_GE(groups.size(), 1u);
  OpenInfo();
  ASSERT_TRUE(Info->pcClients->SelectPage(Info->tsGroups));
  EXPECT_EQ(Info->CurrentDataSet(), Info->qMembers);
  for (int g : Ids(Info->qGroups)) EXPECT_EQ(Number(*Session, "SELECT WHO FROM CLIENT_GROUP WHERE ID = " +
                                                                  std::to_string(g)), 1);
  ASSERT_TRUE(Info->qGroups->Locate("ID", Variant(groups[0])));
  EXPECT_EQ(Ids(Info->qMembers), Members(groups[0]));
  int opened = 0;
  Info->qMembers->AfterOpen = [&opened](TDataSet*) { ++opened; };
  Info->qGroups->Locate("ID", Variant(groups[0]));
  EXPECT_EQ(opened, 0) << "the same group again";
  const struct {
    const char* What;
    std::function<void()> Do;
    std::string Where;
  } cases[] = {
      {"not in work", [this] { Info->rgClientState->SetItemIndex(1); }, "c.IN_WORK = 0 AND c.CLIENTTYPE = 0"},
      {"every state, consignees too",
       [this] {
         Info->rgClientState->SetItemIndex(2);
         Info->chkTypeConsignee->SetChecked(true);
         Info->chkTypeConsignee->OnClick(Info->chkTypeConsignee);
       },
       "c.CLIENTTYPE IN (0, 1)"},
      {"no firm type: nobody",
       [this] {
         for (TCheckBox* box : {Info->chkTypeClient, Info->chkTypeConsignee}) {
           box->SetChecked(false);
           box->OnClick(box);
         }
       },
       "1 = 0"},
  };
  for (const auto& c : cases) {
    c.Do();
    EXPECT_EQ(Ids(Info->qMembers), Members(groups[0], c.Where)) << c.What;
  }
  Info->actView->Update();
  EXPECT_FALSE(Info->actView->Enabled()) << "no member shown";
  // The chosen filter items stand out, except those that choose everything.
  EXPECT_EQ(Info->rgClientKind->Buttons(0)->Font.Color, clHotCaption);
  EXPECT_EQ(Info->rgClientState->Buttons(2)->Font.Color, clWindowText);
  EXPECT_EQ(Info->rgClientState->Buttons(1)->Font.Color, clWindowText);
  Info->rgClientKind->SetItemIndex(1);
  EXPECT_FALSE(Info->gbFirmType->Visible());
  for (int g : Ids(Info->qGroups)) EXPECT_EQ(Number(*Session, "SELECT WHO FROM CLIENT_GROUP WHERE ID = " +
                                                                  std::to_string(g)), 0);
  if (groups.size() > 1) {
    Info->rgClientKind->SetItemIndex(0);
    Info->chkTypeClient->SetChecked(true);
    Info->chkTypeClient->OnClick(Info->chkTypeClient);
    opened = 0;
    ASSERT_TRUE(Info->qGroups->Locate("ID", Variant(groups[1])));
    EXPECT_GE(opened, 1) << "another group";
    EXPECT_EQ(Ids(Info->qMembers), Members(groups[1], "c.CLIENTTYPE = 0"));
  }
  // Back on the clients page the clients list is filtered again.
  ASSERT_TRUE(Info->pcClients->SelectPage(Info->tsClients));
  EXPECT_EQ(Info->CurrentDataSet(), Info->OraQuery1);
}

// The operator's filter of the clients, on when the window closed, is
// asked for again when it opens next; off, it is not asked for.
TEST_F(ClientWindows, DiscountInformationBringsBackTheOperatorsFilter) {
  for (bool on : {true, false}) {
    SetSetting("ZK", "fmDiscontInfo", "ShowFiltered", "", on);
    Driver.GridDialogs.clear();
    Driver.Filters = {std::optional<std::string>("ID > 0")};
    OpenInfo();
    bool asked = false;
    for (const std::string& shown : Driver.GridDialogs) asked = asked || shown.rfind("Filter", 0) == 0;
    EXPECT_EQ(asked, on);
    Info->Free();
    Info = nullptr;
    Variant stored;
    GetSetting("ZK", "fmDiscontInfo", "ShowFiltered", stored, "", skBoolean, false);
    EXPECT_EQ(stored.AsBoolean(), on);
  }
}

// A run on the groups page reports the members of every group shown (only
// the marked ones with the mark filter), each with its group; split by
// clients, the current member of the current group.
TEST_F(ClientWindows, PostponedTopUpsOfGroupsReportTheirMembers) {
  const std::vector<int> groups = FirmGroups();
  ASSERT_GE(groups.size(), 1u);
  Postponed = CreateComponent<TfmPostponed_Add>("", nullptr, RebateDeskServiceList[2], "ICON1");
  Postponed->Show();
  ASSERT_TRUE(Postponed->pcClients->SelectPage(Postponed->tsGroups));
  EXPECT_TRUE(Postponed->RunByMasters);
  std::set<std::pair<int, int>> expected;
  for (int g : Ids(Postponed->qGroups))
    for (int c : Members(g)) expected.insert({c, g});
  std::set<std::pair<int, int>> reported;
  TDataSet* rows = Postponed->GetReportDataSet(Postponed->qMembers, true);
  for (rows->First(); !rows->Eof(); rows->Next())
    reported.insert({rows->FieldByName("ID")->AsInteger(), rows->FieldByName("ID_GROUP")->AsInteger()});
  EXPECT_EQ(reported, expected);

  ASSERT_TRUE(Postponed->qGroups->Locate("ID", Variant(groups[0])));
  Postponed->SetSplitByRecords(true);
  rows = Postponed->GetReportDataSet(Postponed->qMembers, false);
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(rows->FieldByName("ID_GROUP")->AsInteger(), groups[0]);
  EXPECT_TRUE(Members(groups[0]).count(rows->FieldByName("ID")->AsInteger()));
  // A run over groups needs a marked group, whatever the members.
  EXPECT_FALSE(Postponed->HasCheckedRecords());
  Postponed->CheckAll(Postponed->grdGroups);
  EXPECT_TRUE(Postponed->HasCheckedRecords());
}

// "Формирование ОП" stands out in red bold in the report list; the other
// report is drawn as it is.
TEST_F(ClientWindows, TheCreationOfTopUpsStandsOutInTheReportList) {
  Postponed = CreateComponent<TfmPostponed_Add>("", nullptr, RebateDeskServiceList[2], "ICON1");
  Postponed->Show();
  TCanvas& canvas = Postponed->RepItemBox->Canvas;
  std::set<int> drawn;
  for (int line = 0; line < Postponed->RepItemBox->Items().Count(); ++line) {
    const int report = Postponed->GetReportObject(line)->ReportIndex();
    drawn.insert(report);
    canvas.Font.Style = 0;
    canvas.Font.Color = clWindowText;
    Postponed->DrawReportItem(line, TRect{}, 0);
    EXPECT_EQ(canvas.Font.Style == fsBold, report == 1) << report;
    EXPECT_EQ(canvas.Font.Color == clRed, report == 1) << report;
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1}));
}

}  // namespace
