// PickerLib's dictionary pickers over the demo centre, answered by a
// scripted picker driver.
#include <gtest/gtest.h>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "OraSession.h"
#include "PickerLib.h"
#include "Pickers.h"

using namespace PickerLib;

namespace {

// Runs the dictionary pickers of PickerLib against the demo database with a scripted driver in
// place of a person. A test queues answers, calls a picker, then compares the list, item or text
// it filled with direct queries. Each dialog takes the next queued answer and is recorded in
// Driver.Shown, so answers have to be queued before the call and in the order the dialogs open.
// SetUp connects the session and installs the driver.
class Pickers : public ::testing::Test {
 protected:
  void SetUp() override {
    Session.SetConnectString("sqlite:" + DemoDatabase().Path());
    Session.Connect();
    Former = SetPickerDriver(&Driver);
  }
  // The installed driver is a member of the fixture and dies with it, so the former one has to be
  // put back or later pickers would call a destroyed object.
  void TearDown() override { SetPickerDriver(Former); }

  // Keys are those of the dialog's rows; a single "*" takes every row.
  void Answer(std::vector<std::string> keys) { Driver.Answers.push_back(std::move(keys)); }
  // An empty optional means the dialog was cancelled, which differs from having no answer queued:
  // that makes the picker throw.
  void Cancel() { Driver.Answers.push_back(std::nullopt); }
  int Count(const std::string& sql) { return Session.Connection().Scalar(sql).AsInteger(); }
  // Shown holds the rows as the dialog opened, so this gives what the picker had chosen beforehand
  // and not what the script answered.
  std::vector<std::string> Chosen(const TPickerDialog& dialog) {
    std::vector<std::string> keys;
    for (const TPickerRow& row : dialog.Rows)
      if (row.Selected) keys.push_back(row.Key);
    return keys;
  }

  TOraSession Session{nullptr};
  TScriptedPickerDriver Driver;
  IPickerDriver* Former = nullptr;
  const std::string Schema = "ZK";
};

TEST_F(Pickers, ServicesFillTheListWithTheirIDs) {
  TDBItemList list;
  list.All = true;
  Answer({"2", "5"});
  ASSERT_TRUE(GetServiceList1(&Session, Schema, list));
  // An accepted answer turns off All, since the list now names its services one by one.
  EXPECT_FALSE(list.All);
  EXPECT_EQ(list.GetsIDList(), "2,5");
  EXPECT_EQ(list.GetItem(0)->Name, "АИ-92");
  ASSERT_EQ(Driver.Shown.size(), 1u);
  EXPECT_EQ(int(Driver.Shown[0].Rows.size()), Count("SELECT COUNT(*) FROM V_SERVICE"));
  EXPECT_TRUE(Chosen(Driver.Shown[0]).empty());  // "all" opens with nothing chosen

  // The next dialog opens with the list's services chosen; a cancel keeps them.
  Cancel();
  EXPECT_FALSE(GetServiceList1(&Session, Schema, list));
  EXPECT_EQ(Chosen(Driver.Shown[1]), (std::vector<std::string>{"2", "5"}));
  EXPECT_EQ(list.GetsIDList(), "2,5");
  Answer({"*"});
  ASSERT_TRUE(GetServiceList1(&Session, Schema, list));
  EXPECT_EQ(list.GetCount(), Count("SELECT COUNT(*) FROM V_SERVICE"));
}

TEST_F(Pickers, WithoutAnOperatorEveryDialogIsCancelled) {
  // With no driver a picker returns false and leaves its argument as it was. TearDown still
  // restores the driver that SetUp replaced.
  SetPickerDriver(nullptr);
  TDBItemList list;
  list.Add(TDBItem::CreateWithName(VarArrayOf({3}), "АИ-95"));
  EXPECT_FALSE(GetServiceList1(&Session, Schema, list));
  EXPECT_EQ(list.GetsIDList(), "3");
  std::string groups = "1";
  EXPECT_FALSE(GetTOList1(&Session, Schema, 2, groups));
  EXPECT_EQ(groups, "1");
}

TEST_F(Pickers, BadAnswersAndArgumentsAreNamed) {
  TDBItemList list;
  TDBItem item(VarArrayOf({1}));
  struct TCase {
    std::function<void()> Call;
    std::vector<std::string> Answer;
    std::string Message;
  };
  // Cases with no Answer must fail before a dialog opens: if one did open, the empty queue would
  // raise a different error and the message check would fail.
  const std::vector<TCase> cases{
      {[&] { GetServiceList1(&Session, Schema, list); }, {"99"}, "\"GetServiceList1\" has no row \"99\""},
      {[&] { GetSingleService(&Session, Schema, item); }, {"2", "3"}, "\"GetSingleService\" takes one row"},
      {[&] { GetTOList(&Session, Schema, 1, list); }, {}, "PickerLib.GetTOList: unknown kind 1"},
      {[&] { GetServiceList1(&Session, "ZK; DROP", list); }, {}, "\"ZK; DROP\" is not a schema name"},
      {[&] { GetServiceList1(nullptr, Schema, list); }, {}, "PickerLib.GetServiceList1: no session"},
      {[&] { GetSelClientByGroup(&Session, Schema, nullptr, 1); }, {}, "no data set"},
  };
  for (const TCase& c : cases) {
    // Removes an answer that the previous case may not have used up, which would otherwise be
    // taken by the next dialog.
    Driver.Answers.clear();
    if (!c.Answer.empty()) Answer(c.Answer);
    try {
      c.Call();
      // Reached only if the call did not throw. It records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << "no error for " << c.Message;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.Message()).find(c.Message), std::string::npos) << e.Message();
    }
  }
  Driver.Answers.clear();
  EXPECT_THROW(GetEmployee(&Session, Schema, list), Exception);  // no answer left
}

TEST_F(Pickers, OutletsCarryIssuerBranchAndOutlet) {
  TDBItemList list;
  // The dialog's row key has only issuer and outlet, "1,2", but the list item needs the branch
  // between them, so the expected value is looked up here.
  const int branch = Count("SELECT ID_FILIALA FROM V_POS WHERE ID_EMITENT = 1 AND ID_POS = 2");
  Answer({"1,2"});
  ASSERT_TRUE(GetTOList(&Session, Schema, 0, list));
  ASSERT_EQ(list.GetCount(), 1);
  const Variant& keys = list.GetItem(0)->Keys;
  EXPECT_EQ(keys.GetElement(0).AsInteger(), 1);
  EXPECT_EQ(keys.GetElement(1).AsInteger(), branch);
  EXPECT_EQ(keys.GetElement(2).AsInteger(), 2);
  EXPECT_EQ(list.GetItem(0)->Name, "АЗС №2");
}

TEST_F(Pickers, OutletGroupsAsText) {
  // The space after the comma is deliberate input: both groups must still be recognised and open
  // as chosen. The answer then replaces the whole text instead of adding to it.
  std::string text = "1, 2";
  Answer({"2"});
  ASSERT_TRUE(GetTOList1(&Session, Schema, 2, text));
  EXPECT_EQ(Chosen(Driver.Shown[0]), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(text, "2");
  Answer({"*"});
  ASSERT_TRUE(GetTOList1(&Session, Schema, 2, text));
  EXPECT_EQ(int(SplitString(text, ",").size()), Count("SELECT COUNT(*) FROM V_POSGROUP"));
}

TEST_F(Pickers, CardsByTheirNumbers) {
  const std::string first = Session.Connection().Scalar("SELECT MIN(GRAFNUM) FROM CARD").AsString();
  const std::string last = Session.Connection().Scalar("SELECT MAX(GRAFNUM) FROM CARD").AsString();
  TDBItemList list;
  Answer({last});
  ASSERT_TRUE(GetAllCardsList(&Session, Schema, 1, first, list));
  // The number passed in only sets the row chosen at the start; the answer replaces it, so the
  // list ends with last alone.
  EXPECT_EQ(Chosen(Driver.Shown[0]), std::vector<std::string>{first});
  EXPECT_EQ(list.GetsParamList(1), last);
  EXPECT_EQ(list.GetItem(0)->Name,
            Session.Connection().Scalar("SELECT OWNER FROM CARD WHERE GRAFNUM = :G", {{"G", last}}).AsString());
}

TEST_F(Pickers, EmployeesWithNameAndPosition) {
  TDBItemList list;
  Answer({"2"});
  ASSERT_TRUE(GetEmployee(&Session, Schema, list));
  // Element 1 of each item's keys is the employee's name and element 2 the position, which reports
  // can read through GetsParamList.
  EXPECT_EQ(list.GetsParamList(1), Session.Connection().Scalar("SELECT F_I_O FROM EMPLOYE WHERE ID_CHELOVEKA = 2").AsString());
  EXPECT_EQ(list.GetsParamList(2), "Главный бухгалтер");
}

TEST_F(Pickers, SingleServiceAndTerminal) {
  std::unique_ptr<TDBItem> service = TDBItem::CreateEmpty();
  Answer({"3"});
  ASSERT_TRUE(GetSingleService(&Session, Schema, *service));
  EXPECT_FALSE(service->IsEmptyItem);
  EXPECT_EQ(service->GetID(), 3);
  EXPECT_EQ(service->Name, "АИ-95");
  EXPECT_FALSE(Driver.Shown[0].MultiSelect);
  Cancel();
  EXPECT_FALSE(GetSingleService(&Session, Schema, *service));
  // The dialog opens with the item's present service chosen, and the cancel leaves the item at 3.
  EXPECT_EQ(Chosen(Driver.Shown[1]), std::vector<std::string>{"3"});
  EXPECT_EQ(service->GetID(), 3);

  // The item has four keys while a row key has three. For "1,2,1" the outlet 2 goes to index 2 and
  // the terminal 1 to index 3, because index 1 is not part of the row key.
  TDBItem terminal(VarArrayOf({1, 1, 1, 1}));
  Answer({"1,2,1"});
  ASSERT_TRUE(GetSingleTerminal(&Session, Schema, terminal));
  EXPECT_EQ(terminal.Keys.ArrayCount(), 4);
  EXPECT_EQ(terminal.Keys.GetElement(2).AsInteger(), 2);
  EXPECT_EQ(terminal.Keys.GetElement(3).AsInteger(), 1);
  EXPECT_EQ(terminal.Name, "Терминал 1 АЗС №2");
}

TEST_F(Pickers, MarkingTheClientsOfAGroup) {
  TClientDataSet clients(nullptr);
  clients.FieldDefs().Add("ID", ftInteger);
  clients.FieldDefs().Add("RCHECK", ftString, 1);
  clients.CreateDataSet();
  auto rows = Session.Connection().OpenQuery("SELECT ID FROM CLIENT WHERE WHO = 1 ORDER BY ID");
  while (rows->Next()) clients.AppendRecord({rows->Value(0), "-"});
  // Takes a group that has at least one member, otherwise no client would be marked and the check
  // on marked below would fail.
  const int group = Count("SELECT MIN(ID) FROM CLIENT_GROUP WHERE WHO = 1 AND ID IN (SELECT ID_GROUP FROM CLIENT_GROUP_ITEM)");
  clients.First();
  // Moves off the first row so that a picker which merely ended on the first record would not pass
  // the position check.
  clients.Next();
  const int current = clients.FieldByName("ID")->AsInteger();
  Answer({std::to_string(group)});
  ASSERT_TRUE(GetSelClientByGroup(&Session, Schema, &clients, 1));
  EXPECT_EQ(clients.FieldByName("ID")->AsInteger(), current);  // the list stays where it stood
  int marked = 0;
  for (clients.First(); !clients.Eof(); clients.Next()) {
    // Membership is worked out anew for each client from the group's rows, so a client wrongly
    // marked and one wrongly left out both show up.
    const bool member = Count("SELECT COUNT(*) FROM CLIENT_GROUP_ITEM WHERE ID_GROUP = " + std::to_string(group) +
                              " AND ID_CLIENT = " + clients.FieldByName("ID")->AsString()) > 0;
    EXPECT_EQ(clients.FieldByName("RCHECK")->AsString(), member ? "+" : "-");
    marked += member;
  }
  // Guards against a run in which every client was correctly left at "-" and nothing was really
  // marked.
  EXPECT_GT(marked, 0);
  for (const TPickerRow& row : Driver.Shown[0].Rows)  // groups of firms only
    EXPECT_EQ(Count("SELECT WHO FROM CLIENT_GROUP WHERE ID = " + row.Key), 1);
}

TEST_F(Pickers, ClientsTheGroupDoesNotHold) {
  const int group = Count("SELECT MIN(ID_GROUP) FROM CLIENT_GROUP_ITEM gi JOIN CLIENT_GROUP g ON g.ID = gi.ID_GROUP "
                          "WHERE g.WHO = 1");
  TDBItemList list;
  Answer({"*"});
  ASSERT_TRUE(GetClientList_2(&Session, Schema, 1, group, list));
  // "*" takes every row offered, so the count of the list equals the number of clients in the
  // dialog: those with WHO 1 that are not in this group. Membership in other groups does not keep
  // a client out.
  EXPECT_EQ(list.GetCount(), Count("SELECT COUNT(*) FROM CLIENT c WHERE WHO = 1 AND NOT EXISTS (SELECT 1 FROM "
                                   "CLIENT_GROUP_ITEM gi WHERE gi.ID_CLIENT = c.ID AND gi.ID_GROUP = " +
                                   std::to_string(group) + ")"));
  for (const auto& item : list.Items()) EXPECT_EQ(item->Keys.GetElement(1).AsInteger(), 1);  // key 1 is WHO
}

TEST(PickerLibExports, ThePickersAreExportedByName) {
  TProcRegistry* library = LoadLibrary("PickerLib.dll");
  ASSERT_NE(library, nullptr);
  // Comparing addresses shows that the name leads to this very function. The type given to Find
  // has to match the function's signature, as callers will call through it.
  EXPECT_EQ(library->Find<TGetServiceList1>("GetServiceList1"), &GetServiceList1);
  EXPECT_EQ(library->Find<TGetSelClientByGroup>("GetSelClientByGroup"), &GetSelClientByGroup);
  EXPECT_EQ(library->Find<TGetClientList_2>("GetClientList_2"), &GetClientList_2);
  EXPECT_EQ(library->Find<TGetSingleTerminal>("GetSingleTerminal"), &GetSingleTerminal);
}

}  // namespace
