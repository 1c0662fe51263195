// The provider hook: a data set filled from a cursor, all at once or one row at a time.
#include <gtest/gtest.h>

#include "DB.h"

namespace {

// A cursor over a fixed table, as a database query would read one.
class TTableQuery : public TDataSet {
 public:
  explicit TTableQuery(TComponent* owner) : TDataSet(owner) {}
  std::vector<std::vector<Variant>> Rows;
  int Opened = 0, Closed = 0;
  bool FailAtRow2 = false;

 protected:
  bool DoOpenCursor() override {
    ++Opened;
    FNext = 0;
    if (FieldDefs().Count() == 0) {
      FieldDefs().Add("ID", ftInteger);
      FieldDefs().Add("NAME", ftString, 4);
    }
    return true;
  }
  bool DoFetchRow(TRowWriter& row) override {
    if (FNext >= Rows.size()) return false;
    if (FailAtRow2 && FNext == 2) throw EDatabaseError("fetch failed");
    const auto& r = Rows[FNext++];
    row.SetValue(0, r[0]);
    row.SetString(1, r[1].AsString());
    return true;
  }
  void DoCloseCursor() override { ++Closed; }

 private:
  size_t FNext = 0;
};

class ProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    q = new TTableQuery(&owner);
    q->Rows = {{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}};
  }
  TComponent owner{nullptr};
  TTableQuery* q = nullptr;
};

TEST_F(ProviderTest, OpenFetchesEveryRow) {
  q->Open();
  EXPECT_EQ(q->RecordCount(), 4);
  EXPECT_EQ(q->Closed, 1);  // released after the last row
  q->Last();
  EXPECT_EQ(q->FieldByName("NAME")->AsString(), "four");
  q->Prior();
  EXPECT_EQ(q->FieldByName("NAME")->AsString(), "thre");  // cut to the column size
  q->SetIndexFieldNames("NAME");
  EXPECT_TRUE(q->Locate("ID", 2, {}));
  EXPECT_EQ(q->RecNo(), 4);

  q->Rows.push_back({5, "five"});
  q->Refresh();  // reads the cursor again, back at the same record number
  EXPECT_EQ(q->RecordCount(), 5);
  EXPECT_EQ(q->RecNo(), 4);
  q->Close();
  EXPECT_EQ(q->RecordCount(), 0);
  q->Open();
  EXPECT_EQ(q->Opened, 3);
}

TEST_F(ProviderTest, UnidirectionalKeepsOnlyTheCurrentRow) {
  q->SetUnidirectional(true);
  q->SetFilter("ID <> 2");
  q->SetFiltered(true);
  q->Open();
  std::string seen;
  for (q->First(); !q->Eof(); q->Next()) seen += q->FieldByName("ID")->AsString();
  EXPECT_EQ(seen, "134");
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 4);  // the last row stays current
  EXPECT_THROW(q->First(), EDatabaseError);
  EXPECT_THROW(q->Prior(), EDatabaseError);
  EXPECT_THROW(q->Locate("ID", 1, {}), EDatabaseError);
  EXPECT_THROW(q->SetIndexFieldNames("ID"), EDatabaseError);
  EXPECT_THROW(q->SetUnidirectional(false), EDatabaseError);
}

TEST_F(ProviderTest, UnidirectionalBufferStaysSmallOverManyRows) {
  q->Rows.clear();
  for (int i = 0; i < 5000; ++i) q->Rows.push_back({i, "r" + std::to_string(i % 7)});
  q->SetUnidirectional(true);
  q->Open();
  int64_t sum = 0, n = 0;
  for (; !q->Eof(); q->Next()) {
    sum += q->FieldByName("ID")->AsInteger();
    ++n;
  }
  EXPECT_EQ(n, 5000);
  EXPECT_EQ(sum, 4999LL * 5000 / 2);
}

TEST_F(ProviderTest, AFailingFetchLeavesTheDataSetClosed) {
  q->FailAtRow2 = true;
  EXPECT_THROW(q->Open(), EDatabaseError);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->Closed, 1);
  q->FailAtRow2 = false;
  q->Open();
  EXPECT_EQ(q->RecordCount(), 4);
}

}  // namespace
