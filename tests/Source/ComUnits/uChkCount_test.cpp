// Record counters: the label of the active data set, two-level counts with
// the master first, which events refresh it, and the handlers it chains.
#include <gtest/gtest.h>

#include <map>

#include "Controls.h"
#include "OraTestDatabase.h"
#include "StdCtrls.h"
#include "uChkCount.h"

namespace {

class ChkCount : public ::testing::Test {
 protected:
  // Makes a query with a plain control in the role of its grid; the hint of that control is the
  // text expected in the label's hint. The window owns both.
  TOraQuery* AddQuery(const std::string& name, const std::string& sql, const std::string& hint) {
    auto* q = new TOraQuery(&Window);
    q->SetName(name);
    q->SetSession(Session.get());
    q->SetSQLText(sql);
    auto* grid = new TControl(&Window);
    grid->SetHint(hint);
    Grids[q] = grid;
    return q;
  }
  static std::string Caption(int n) { return " Прочитано записей: " + std::to_string(n); }

  std::unique_ptr<TOraSession> Session = NewTestSession();
  TComponent Window{nullptr};
  std::map<TDataSet*, TControl*> Grids;
  // Looks the grid up at each call, so a test can change the answer by editing Grids. Checking
  // count first keeps an unknown data set from being inserted. The list is declared after the
  // window and the map, so it is destroyed before the data sets and grids it refers to.
  TChkStateList List{[this](TDataSet* ds) { return Grids.count(ds) ? Grids[ds] : nullptr; }};
  TLabel* Label = new TLabel(&Window);
  TOraQuery* Clients = AddQuery("oqClients", "SELECT ID, NAME FROM CLIENT ORDER BY ID", "Клиенты");
  TOraQuery* Groups = AddQuery("oqGroups", "SELECT ID, NAME FROM CLIENT_GROUP ORDER BY ID", "Группы");
};

TEST_F(ChkCount, TheLabelShowsTheActiveDataSetsCount) {
  List.AddDataSet(Clients);
  List.AddDataSet(Groups);
  List.SetLabel(Label);
  EXPECT_TRUE(Label->ShowHint);
  // The first data set added is the active one here, and a closed query counts as 0.
  EXPECT_EQ(Label->Caption(), Caption(0));
  Clients->Open();
  // The demo database is made with Size = 8, which gives eight clients.
  EXPECT_EQ(Label->Caption(), Caption(8));
  EXPECT_EQ(Label->Hint(), "Клиенты");
  Groups->Open();  // neither active nor its child
  EXPECT_EQ(Label->Caption(), Caption(8));
  List.SetActiveDataSet(Groups);
  EXPECT_EQ(Label->Caption(), Caption(Groups->RecordCount()));
  EXPECT_EQ(Label->Hint(), "Группы");
  TOraQuery stranger(nullptr);
  // A data set that was never added leaves the active one as it was.
  List.SetActiveDataSet(&stranger);
  EXPECT_EQ(Label->Hint(), "Группы");
}

TEST_F(ChkCount, ADetailShowsTheMastersCountFirst) {
  TOraQuery* members = AddQuery("oqMembers", "SELECT ID_GROUP, ID_CLIENT FROM CLIENT_GROUP_ITEM ORDER BY ID_GROUP",
                                "Клиенты группы");
  TDataSource source(&Window);
  source.SetDataSet(Groups);
  // The master is opened first, so that the detail below opens on the rows whose ID_GROUP equals
  // the ID of the current group.
  Groups->Open();
  members->SetMasterSource(&source);
  members->SetMasterFields("ID");
  members->SetIndexFieldNames("ID_GROUP");
  members->Open();
  List.AddDataSet(Groups);
  List.AddDataSet(members);
  List.AddDataSet(Clients);
  List.SetLabel(Label);
  List.SetActiveDataSet(members);
  // The master is found through the detail's MasterSource, without a call of SetChildDS. Its count
  // comes first and the detail's follows in brackets.
  EXPECT_EQ(Label->Caption(), " Прочитано записей: " + std::to_string(Groups->RecordCount()) + " (" +
                                  std::to_string(members->RecordCount()) + ")");
  EXPECT_EQ(Label->Hint(), "Группы (Клиенты группы)");

  List.SetActiveDataSet(Groups);
  // Clients has no master link to Groups, so the pair has to be declared for its count to appear
  // in brackets.
  List.SetChildDS(Groups, Clients);
  Clients->Open();  // the active entry's child refreshes the label
  EXPECT_EQ(Label->Caption(), " Прочитано записей: " + std::to_string(Groups->RecordCount()) + " (8)");
  // Without a grid there is no hint to show, and two quotes take its place. UpdateState is called
  // because erasing the map entry raises no event.
  Grids.erase(Clients);
  List.UpdateState();
  EXPECT_EQ(Label->Hint(), "Группы ('')");
}

TEST_F(ChkCount, ChainedEventsKeepTheirOwnHandlers) {
  std::vector<std::string> calls;
  // Both handlers are assigned before AddDataSet, which then chains them; the list must still call
  // them.
  Clients->AfterScroll = [&](TDataSet*) { calls.push_back("scroll"); };
  Clients->AfterExecute = [&](TObject*, bool) { calls.push_back("execute"); };
  std::vector<int> states;
  List.SetOnStateChange([&](TDataSet* ds, int state) {
    EXPECT_EQ(ds, Clients);
    states.push_back(state);
  });
  List.AddDataSet(Clients);
  List.SetLabel(Label);
  Clients->Open();
  Clients->Next();
  // The number so far isn't checked, just how much it grows from here.
  const size_t refreshes = states.size();
  // Assigning KPP to itself runs a real UPDATE without changing the demo data the other tests
  // share.
  auto* update = AddQuery("oqUpdate", "UPDATE CLIENT SET KPP = KPP WHERE ID = 1", "");
  List.AddDataSet(update);
  update->ExecSQL();  // not the active data set
  EXPECT_EQ(states.size(), refreshes);
  Clients->SetSQLText("UPDATE CLIENT SET KPP = KPP WHERE ID = 1");
  Clients->ExecSQL();
  // The same statement run by the active data set gives exactly one refresh.
  EXPECT_EQ(states.size(), refreshes + 1);
  // Open scrolls once to the first record and Next once more; the execution adds the last entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"scroll", "scroll", "execute"}));
}

TEST_F(ChkCount, ProgrammingErrorsAreAssertions) {
  EXPECT_THROW(TChkStateList{TGridFinder{}}, EAssertionFailed);
  EXPECT_THROW(List.SetLabel(nullptr), EAssertionFailed);
  try {
    // Neither query was added to the list, so the master can't be found. The message is compared
    // from its start, leaving room for text after it.
    List.SetChildDS(Groups, Clients);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("TChkStateList.SetChildDS:\rMasterDS.Name=oqGroups - not found", 0), 0u) << e.Message();
  }
  EXPECT_THROW(TChkState(Clients, nullptr), EAssertionFailed);
}

}  // namespace
