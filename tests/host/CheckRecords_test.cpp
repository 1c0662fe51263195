// --check over a data set of many records: the records each form marks,
// in a data set with an index and a filter of its own.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "DBClient.h"
#include "RunCommand.h"

namespace {

class CheckRecordsTest : public ::testing::Test {
 protected:
  static constexpr int Rows = 300;
  void SetUp() override {
    ds = new TClientDataSet(&owner);
    ds->SetName("cdsClients");
    ds->FieldDefs().Add("ID", ftInteger);
    ds->FieldDefs().Add("NAME", ftString, 20);
    ds->FieldDefs().Add("RCHECK", ftString, 1);
    ds->CreateDataSet();
    // Every record starts marked, so a form must also clear the marks it does not want. Names run
    // against the IDs: record 1 is "client 999", record 300 is "client 700", and sorting by NAME
    // reverses the order.
    for (int i = 1; i <= Rows; ++i) ds->AppendRecord({i, "client " + std::to_string(1000 - i), "+"});
    ds->SetIndexFieldNames("NAME");  // shown in another order than made
    // Lets all records through; it is there so that the tests can see it survive a filter form.
    ds->SetFilter("ID > 0");
    ds->SetFiltered(true);
  }
  // Walks the data set under its current index and filter and leaves it at the end, so a changed
  // filter would hide marks from this check.
  std::set<int> Marked() {
    std::set<int> ids;
    for (ds->First(); !ds->Eof(); ds->Next())
      if (ds->FieldByName("RCHECK")->AsString() == "+") ids.insert(ds->FieldByName("ID")->AsInteger());
    return ids;
  }
  TComponent owner{nullptr};
  TClientDataSet* ds = nullptr;
};

TEST_F(CheckRecordsTest, EachFormMarksItsRecordsAndNoOthers) {
  std::set<int> all;
  for (int i = 1; i <= Rows; ++i) all.insert(i);
  std::set<int> above290;
  for (int i = 291; i <= Rows; ++i) above290.insert(i);
  // Given is the list of IDs the call returns, as typed; it stays empty for all, none and the
  // filter forms.
  struct TCase {
    std::string What;
    std::set<int> Expected;
    std::vector<std::string> Given;
  };
  // The cases share one data set, so each must undo the marks of the one before: "none" follows
  // 300 marks, "42" follows three. The name filter finds ID 1 because 1000 - 1 = 999. A filter
  // matching nothing is no error and reports 0.
  for (const TCase& c : std::vector<TCase>{{"all", all, {}},
                                           {"none", {}, {}},
                                           {"3,150,300", {3, 150, 300}, {"3", "150", "300"}},
                                           {"42", {42}, {"42"}},
                                           {"filter:ID > 290", above290, {}},
                                           {"filter:NAME = 'client 999'", {1}, {}},
                                           {"filter:ID < 0", {}, {}}}) {
    std::ostringstream out;
    EXPECT_EQ(CheckRecords(*ds, c.What, out), c.Given) << c.What;
    EXPECT_EQ(Marked(), c.Expected) << c.What;
    EXPECT_EQ(out.str(), "Checked " + std::to_string(c.Expected.size()) + " of the records of cdsClients\n");
    EXPECT_EQ(ds->Filter(), "ID > 0");
    EXPECT_TRUE(ds->Filtered());
  }
}

TEST_F(CheckRecordsTest, AnIdNotAmongTheRecordsIsABadCommandLineNamingIt) {
  std::ostringstream out;
  try {
    // ID 1 exists, the other two do not; a single message has to name both missing ones.
    CheckRecords(*ds, "1,999,998", out);
    ADD_FAILURE() << "accepted";
  } catch (const EUsageError& e) {
    EXPECT_NE(e.Message().find("no record 999, 998 (ID) in cdsClients"), std::string::npos) << e.Message();
  }
  // A repeated ID is returned twice, as given, but marks its one record.
  EXPECT_EQ(CheckRecords(*ds, "5,5", out), (std::vector<std::string>{"5", "5"}));
  EXPECT_EQ(Marked(), std::set<int>{5});
}

// A data set whose records are identified by another field than ID: the
// IDs of --check are values of its key field; the filter takes IN (...).
TEST_F(CheckRecordsTest, IdsAreValuesOfTheDataSetsKeyFieldAndFiltersTakeIn) {
  auto* clients = new TClientDataSet(&owner);
  clients->SetName("qryClient");
  clients->KeyFields = "CLIENT_ID";
  clients->FieldDefs().Add("RCHECK", ftString, 1);
  clients->FieldDefs().Add("CLIENT_ID", ftFloat);
  clients->FieldDefs().Add("CLIENT_GROUP_ID", ftFloat);
  clients->CreateDataSet();
  // Values follow the field order: mark, client, group. Groups run from 101 to 106 and clients
  // from 1 to 6, so 101 below exists only outside the key field and must be refused.
  for (int i = 1; i <= 6; ++i) clients->AppendRecord({"-", double(i), double(100 + i)});
  auto marked = [&] {
    std::set<int> ids;
    for (clients->First(); !clients->Eof(); clients->Next())
      if (clients->FieldByName("RCHECK")->AsString() == "+") ids.insert(clients->FieldByName("CLIENT_ID")->AsInteger());
    return ids;
  };
  std::ostringstream out;
  EXPECT_EQ(CheckRecords(*clients, "3,5", out), (std::vector<std::string>{"3", "5"}));
  EXPECT_EQ(marked(), (std::set<int>{3, 5}));
  // Replaces the marks on 3 and 5 instead of adding to them.
  CheckRecords(*clients, "filter:CLIENT_ID IN (2,4)", out);
  EXPECT_EQ(marked(), (std::set<int>{2, 4}));
  EXPECT_THROW(CheckRecords(*clients, "101", out), EUsageError);  // a value of another field
}

}  // namespace
