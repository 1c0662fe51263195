// Indexes, Locate, FindKey, ranges and aggregates.
#include <gtest/gtest.h>

#include <algorithm>

#include "DBClient.h"

namespace {

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds = new TClientDataSet(&owner);
    ds->FieldDefs().Add("GRP", ftInteger);
    ds->FieldDefs().Add("NAME", ftString, 20);
    ds->FieldDefs().Add("AMOUNT", ftFloat);
    ds->CreateDataSet();
    const std::vector<std::vector<Variant>> rows = {
        {2, "beta", 5.0}, {1, "Alpha", 1.0}, {2, "alpha", 2.0}, {1, "Gamma", 4.0}, {3, "Ёлка", Null}, {1, "ёжик", 3.0}};
    for (const auto& r : rows) ds->AppendRecord(r);
  }
  std::string Names() {
    std::string out;
    for (ds->First(); !ds->Eof(); ds->Next()) out += ds->FieldByName("NAME")->AsString() + " ";
    return out;
  }
  TComponent owner{nullptr};
  TClientDataSet* ds = nullptr;
};

TEST_F(IndexTest, IndexSwitchesAtRunTime) {
  ds->SetIndexFieldNames("NAME");
  EXPECT_EQ(Names(), "Alpha Gamma alpha beta Ёлка ёжик ");  // case-sensitive: code point order
  ds->IndexDefs().Add("CI", "NAME", {ixCaseInsensitive});
  ds->IndexDefs().Add("DESC", "AMOUNT", {ixDescending});
  auto& mixed = ds->IndexDefs().Add("MIXED", "GRP;NAME");
  mixed.DescFields = "GRP";
  mixed.CaseInsFields = "NAME";
  ds->SetIndexName("CI");
  EXPECT_EQ(ds->IndexFieldNames(), "");
  EXPECT_EQ(Names(), "Alpha alpha beta Gamma ёжик Ёлка ");
  ds->SetIndexName("DESC");
  EXPECT_EQ(Names(), "beta Gamma ёжик alpha Alpha Ёлка ");  // null last when descending
  ds->SetIndexName("MIXED");
  EXPECT_EQ(Names(), "Ёлка alpha beta Alpha Gamma ёжик ");
  ds->SetIndexFieldNames("GRP;AMOUNT");
  EXPECT_EQ(ds->IndexName(), "");
  EXPECT_EQ(ds->IndexFieldCount(), 2);
  EXPECT_EQ(Names(), "Alpha ёжик Gamma alpha beta Ёлка ");
  ds->SetIndexFieldNames("");
  EXPECT_EQ(Names(), "beta Alpha alpha Gamma Ёлка ёжик ");

  EXPECT_THROW(ds->SetIndexFieldNames("NOPE"), EDatabaseError);
  EXPECT_THROW(ds->SetIndexName("NOPE"), EDatabaseError);
  EXPECT_EQ(Names(), "beta Alpha alpha Gamma Ёлка ёжик ");  // the old order stays
}

TEST_F(IndexTest, EditsKeepTheIndexOrder) {
  ds->SetIndexFieldNames("AMOUNT");
  ds->Locate("NAME", "beta", {});
  ds->Edit();
  ds->FieldByName("AMOUNT")->SetAsFloat(0);
  ds->Post();
  EXPECT_EQ(ds->RecNo(), 2);  // after the null
  EXPECT_EQ(Names(), "Ёлка beta Alpha alpha ёжик Gamma ");
  ds->Append();
  ds->FieldByName("NAME")->SetAsString("new");
  ds->FieldByName("AMOUNT")->SetAsFloat(2.5);
  ds->Post();
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "new");
  EXPECT_EQ(ds->RecNo(), 5);
}

// An edited row under an index, a filter or none: it stays where it was
// when its keys stayed, moves when they changed, and leaves the view when
// the filter no longer shows it; the cursor follows it (or stays at its
// place), and the rows' order is the one a fresh view gives.
TEST_F(IndexTest, EditedRowsTakeThePlaceTheirKeysGive) {
  const struct {
    const char* Index;
    const char* Filter;
    const char* Row;  // the NAME of the row edited
    const char* Field;
    Variant Value;
    const char* Order;  // NAME after the post
    int RecNo;          // the cursor's place after the post
  } cases[] = {
      {"", "", "alpha", "AMOUNT", 7.0, "beta Alpha alpha Gamma Ёлка ёжик ", 3},
      {"GRP", "", "alpha", "AMOUNT", 7.0, "Alpha Gamma ёжик beta alpha Ёлка ", 5},
      {"GRP", "", "alpha", "GRP", 1, "Alpha alpha Gamma ёжик beta Ёлка ", 2},
      {"GRP;NAME", "", "Gamma", "AMOUNT", 9.0, "Alpha Gamma ёжик alpha beta Ёлка ", 2},
      {"GRP;NAME", "", "Gamma", "NAME", "Aa", "Aa Alpha ёжик alpha beta Ёлка ", 1},
      {"AMOUNT", "GRP < 3", "beta", "NAME", "bet", "Alpha alpha ёжик Gamma bet ", 5},
      {"AMOUNT", "GRP < 3", "beta", "GRP", 3, "Alpha alpha ёжик Gamma ", 4},
      {"AMOUNT", "GRP < 3", "Alpha", "GRP", 5, "alpha ёжик Gamma beta ", 1},
      {"", "GRP < 3", "alpha", "GRP", 4, "beta Alpha Gamma ёжик ", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Index) + " / " + c.Filter + " / " + c.Row + "." + c.Field);
    SetUp();
    ds->SetIndexFieldNames(c.Index);
    ds->SetFilter(c.Filter);
    ds->SetFiltered(*c.Filter != 0);
    ASSERT_TRUE(ds->Locate("NAME", c.Row, {}));
    ds->Edit();
    ds->FieldByName(c.Field)->SetValue(c.Value);
    ds->Post();
    EXPECT_EQ(ds->RecNo(), c.RecNo);
    const std::string current = ds->FieldByName("NAME")->AsString();
    EXPECT_EQ(Names(), c.Order);
    ds->SetIndexFieldNames(c.Index);  // a view made afresh agrees
    EXPECT_EQ(Names(), c.Order);
    ASSERT_TRUE(ds->Locate("NAME", current, {}));
    EXPECT_EQ(ds->RecNo(), c.RecNo);
  }
}

// Setting the index in force again (as code does before each search) keeps
// the rows, their order and the cursor; it ends a range, and an index
// definition changed under the same name takes effect.
TEST_F(IndexTest, TheIndexInForceSetAgain) {
  ds->SetIndexFieldNames("GRP;NAME");
  const std::string ordered = Names();
  ASSERT_TRUE(ds->Locate("NAME", "Gamma", {}));
  ds->SetIndexFieldNames("GRP;NAME");
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Gamma");
  EXPECT_EQ(Names(), ordered);
  // Rows changed through a second cursor over the same rows are seen.
  TClientDataSet other(&owner);
  other.CloneCursor(ds, false);
  ASSERT_TRUE(other.Locate("NAME", "beta", {}));
  other.Edit();
  other.FieldByName("GRP")->SetAsInteger(0);
  other.Post();
  ds->SetIndexFieldNames("GRP;NAME");
  EXPECT_EQ(Names(), "beta Alpha Gamma ёжик alpha Ёлка ");
  // A range ends.
  ds->SetRange({Variant(1)}, {Variant(1)});
  EXPECT_EQ(Names(), "Alpha Gamma ёжик ");
  ds->SetIndexFieldNames("GRP;NAME");
  EXPECT_EQ(Names(), "beta Alpha Gamma ёжик alpha Ёлка ");
  // The same index name over another definition.
  ds->IndexDefs().Add("BYNAME", "NAME");
  ds->SetIndexName("BYNAME");
  EXPECT_EQ(Names(), "Alpha Gamma alpha beta Ёлка ёжик ");
  ds->IndexDefs().Find("BYNAME")->Options = {ixDescending};
  ds->SetIndexName("BYNAME");
  EXPECT_EQ(Names(), "ёжик Ёлка beta alpha Gamma Alpha ");
}

struct LocateCase {
  const char* Index;  // "" none, or IndexFieldNames / "CI" (case-insensitive NAME)
  const char* Fields;
  std::vector<Variant> Values;
  TLocateOptions Options;
  const char* Found;  // NAME of the row found, "" when none
};

TEST_F(IndexTest, LocateByScanAndByIndexAgree) {
  ds->IndexDefs().Add("CI", "NAME", {ixCaseInsensitive});
  const LocateCase cases[] = {
      {"", "NAME", {"alpha"}, {}, "alpha"},
      {"", "NAME", {"ALPHA"}, {}, ""},
      {"", "NAME", {"ALPHA"}, {loCaseInsensitive}, "Alpha"},
      {"", "NAME", {"ЁЛ"}, {loCaseInsensitive, loPartialKey}, "Ёлка"},
      {"", "NAME", {"Ёл"}, {loPartialKey}, "Ёлка"},
      {"", "GRP;NAME", {2, "ALPHA"}, {loCaseInsensitive}, "alpha"},
      {"", "grp;amount", {1, 4}, {}, "Gamma"},
      {"", "GRP;AMOUNT", {1, "4"}, {}, "Gamma"},
      {"", "AMOUNT", {Null}, {}, "Ёлка"},
      {"", "GRP", {7}, {}, ""},
      {"NAME", "NAME", {"alpha"}, {}, "alpha"},
      {"NAME", "NAME", {"al"}, {loPartialKey}, "alpha"},
      {"NAME", "NAME", {"ALPHA"}, {loCaseInsensitive}, "Alpha"},
      {"CI", "NAME", {"ALPHA"}, {loCaseInsensitive}, "Alpha"},
      {"CI", "NAME", {"ёЖ"}, {loCaseInsensitive, loPartialKey}, "ёжик"},
      {"CI", "NAME", {"zzz"}, {loCaseInsensitive}, ""},
      {"GRP;NAME", "NAME;GRP", {"Gamma", 1}, {}, "Gamma"},
      {"GRP;NAME", "GRP;NAME", {1, "G"}, {loPartialKey}, "Gamma"},
      {"GRP;AMOUNT", "GRP;AMOUNT;NAME", {2, 5, "beta"}, {}, "beta"},
      {"GRP;AMOUNT", "GRP", {3}, {}, "Ёлка"},
  };
  for (const LocateCase& c : cases) {
    std::string index = c.Index;
    if (index == "CI") ds->SetIndexName("CI");
    else ds->SetIndexFieldNames(index);
    ds->First();
    Variant values = c.Values.size() == 1 ? c.Values[0] : Variant::ArrayOf(c.Values);
    bool found = ds->Locate(c.Fields, values, c.Options);
    EXPECT_EQ(found, *c.Found != 0) << c.Index << " / " << c.Fields;
    if (found) EXPECT_EQ(ds->FieldByName("NAME")->AsString(), c.Found) << c.Index << " / " << c.Fields;
    else EXPECT_EQ(ds->RecNo(), 1);
  }
  EXPECT_THROW(ds->Locate("GRP;NAME", 1, {}), EDatabaseError);
  EXPECT_THROW(ds->Locate("NOPE", 1, {}), EDatabaseError);
  EXPECT_EQ(ds->Lookup("NAME", "Gamma", "GRP;AMOUNT")[1].AsDouble(), 4.0);
  EXPECT_TRUE(ds->Lookup("NAME", "none", "GRP").IsNull());
}

TEST_F(IndexTest, FindKeyAndRanges) {
  EXPECT_THROW(ds->FindKey({1}), EDatabaseError);  // no index
  ds->SetIndexFieldNames("GRP;NAME");
  EXPECT_TRUE(ds->FindKey({1, "Gamma"}));
  EXPECT_FALSE(ds->FindKey({1, "gamma"}));
  EXPECT_TRUE(ds->FindKey({2}));
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "alpha");

  ds->SetRange({1}, {1});
  EXPECT_EQ(Names(), "Alpha Gamma ёжик ");
  EXPECT_EQ(ds->RecordCount(), 3);
  ds->SetRange({1, "B"}, {2, "b"});
  EXPECT_EQ(Names(), "Gamma ёжик alpha ");
  ds->CancelRange();
  EXPECT_EQ(ds->RecordCount(), 6);
  ds->SetRange({2}, {2});
  ds->SetIndexFieldNames("NAME");  // a new index drops the range
  EXPECT_EQ(ds->RecordCount(), 6);
}

TEST_F(IndexTest, AggregatesByGroup) {
  ds->IndexDefs().Add("BYGRP", "GRP;NAME").GroupingLevel = 1;
  TAggregate& total = ds->Aggregates().Add();
  total.SetExpression("SUM(AMOUNT)");
  total.Active = true;
  TAggregate& perGroup = ds->Aggregates().Add();
  perGroup.AggregateName = "perGroup";
  perGroup.SetExpression("SUM(AMOUNT) * 10 / 100");
  perGroup.GroupingLevel = 1;
  perGroup.IndexName = "BYGRP";
  perGroup.Active = true;
  TAggregate& count = ds->Aggregates().Add();
  count.SetExpression("COUNT(AMOUNT) + 0 * COUNT(*)");
  count.Active = true;
  count.GroupingLevel = 1;
  count.IndexName = "BYGRP";
  auto* maxField = new TAggregateField(&owner);
  maxField->SetFieldName("agrMax");
  maxField->SetExpression("MAX(NAME)");
  maxField->SetActive(true);
  maxField->SetDataSet(ds);

  EXPECT_TRUE(total.Value().IsNull());  // aggregates not active yet
  ds->SetAggregatesActive(true);
  EXPECT_DOUBLE_EQ(total.Value().AsDouble(), 15.0);
  EXPECT_TRUE(perGroup.Value().IsNull());  // its index is not active
  ds->SetIndexName("BYGRP");
  ds->First();
  EXPECT_DOUBLE_EQ(perGroup.Value().AsDouble(), 0.8);
  EXPECT_EQ(count.Value().AsInteger(), 3);
  ds->Locate("NAME", "beta", {});
  EXPECT_DOUBLE_EQ(perGroup.Value().AsDouble(), 0.7);
  ds->Last();
  EXPECT_TRUE(perGroup.Value().IsNull());  // the only AMOUNT of group 3 is null
  EXPECT_EQ(count.Value().AsInteger(), 0);
  EXPECT_EQ(ds->FieldByName("agrMax")->AsString(), "ёжик");
  EXPECT_EQ(ds->Aggregates().Find("PERGROUP"), &perGroup);

  // Maintained: edits, deletes and ranges change the values.
  ds->First();
  ds->Edit();
  ds->FieldByName("AMOUNT")->SetAsFloat(11);
  ds->Post();
  EXPECT_DOUBLE_EQ(total.Value().AsDouble(), 25.0);
  ds->SetRange({2}, {2});
  EXPECT_DOUBLE_EQ(total.Value().AsDouble(), 7.0);
  ds->CancelRange();
  ds->SetAggregatesActive(false);
  EXPECT_TRUE(total.Value().IsNull());

  TAggregate& bad = ds->Aggregates().Add();
  bad.SetExpression("SUM(NOPE)");
  bad.Active = true;
  ds->SetAggregatesActive(true);
  EXPECT_THROW(bad.Value(), EDatabaseError);
  bad.SetExpression("SUM(AMOUNT");
  EXPECT_THROW(bad.Value(), EDatabaseError);
  bad.SetExpression("AMOUNT");
  EXPECT_THROW(bad.Value(), EDatabaseError);
}

// A column with many distinct texts, repeats, empty and very long ones:
// every row reads back its own text, and sorting and searching by text
// stay right once the column's pool has grown many times.
TEST(TextColumnTest, ManyTextsReadBackSortAndLocate) {
  TComponent owner{nullptr};
  auto* ds = new TClientDataSet(&owner);
  ds->FieldDefs().Add("N", ftInteger);
  ds->FieldDefs().Add("TEXT", ftMemo);
  ds->CreateDataSet();
  auto textOf = [](int n) {
    if (n % 7 == 0) return std::string();                                    // empty
    if (n % 501 == 0) return std::string(40000 + n, static_cast<char>('a' + n % 26));  // longer than a block
    return "t" + std::to_string(n % 3000) + std::string(n % 40, 'x');        // repeats every 3000 rows
  };
  const int rows = 9000;
  for (int n = 0; n < rows; ++n) ds->AppendRecord({n, textOf(n)});
  for (int n : {0, 1, 6, 7, 501, 1002, 2999, 3000, 3001, 5010, 8999}) {
    ASSERT_TRUE(ds->Locate("N", n)) << n;
    EXPECT_EQ(ds->FieldByName("TEXT")->AsString(), textOf(n)) << n;
  }
  ds->SetIndexFieldNames("TEXT;N");
  std::vector<std::pair<std::string, int>> expected;
  for (int n = 0; n < rows; ++n) expected.emplace_back(textOf(n), n);
  std::sort(expected.begin(), expected.end());
  size_t i = 0;
  for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
    ASSERT_LT(i, expected.size());
    ASSERT_EQ(ds->FieldByName("N")->AsInteger(), expected[i].second) << i;
  }
  EXPECT_EQ(i, expected.size());
  ASSERT_TRUE(ds->Locate("TEXT", textOf(4502)));  // rows 1502, 4502 and 7502 share it
  EXPECT_EQ(ds->FieldByName("N")->AsInteger(), 1502);
  EXPECT_FALSE(ds->Locate("TEXT", "t3000"));
}


}  // namespace

// Searches repeated over many rows go through a hash index; they must find
// exactly what a scan finds (the first shown row), also after the rows,
// their values or the shown set change between searches.
TEST(SearchIndexTest, RepeatedSearchesFindWhatAScanFinds) {
  TComponent owner{nullptr};
  auto* ds = new TClientDataSet(&owner);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("CLIENT", ftInteger);
  ds->FieldDefs().Add("NAME", ftString, 20);
  ds->FieldDefs().Add("SUM", ftFloat);
  ds->CreateDataSet();
  const int rows = 300;
  for (int i = 0; i < rows; ++i)
    ds->AppendRecord({i, i % 37, i % 11 == 0 ? Variant(Null) : Variant("n" + std::to_string(i % 13)), (i % 7) * 0.5});
  // The first row of the data set's shown order with these values, by a plain walk.
  auto expected = [&](int client, const Variant& name) {
    for (ds->First(); !ds->Eof(); ds->Next())
      if (ds->FieldByName("CLIENT")->AsInteger() == client &&
          (name.IsNull() ? ds->FieldByName("NAME")->IsNull() : ds->FieldByName("NAME")->AsString() == name.AsString()))
        return ds->FieldByName("ID")->AsInteger();
    return -1;
  };
  auto located = [&](int client, const Variant& name) {
    return ds->Locate("CLIENT;NAME", Variant::ArrayOf({client, name}), {}) ? ds->FieldByName("ID")->AsInteger() : -1;
  };
  auto checkAll = [&](const char* when) {
    for (int pass = 0; pass < 2; ++pass)  // the second pass searches through the index
      for (int client = 0; client < 40; ++client)
        for (const Variant& name : {Variant("n1"), Variant("n5"), Variant(Null), Variant("none")})
          ASSERT_EQ(located(client, name), expected(client, name))
              << when << ": client " << client << " name " << (name.IsNull() ? "null" : name.AsString());
  };
  checkAll("as made");
  // Single-field searches: numbers by value whatever their kind.
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_TRUE(ds->Locate("SUM", 1.5, {}));
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    ASSERT_TRUE(ds->Locate("CLIENT", 36.0, {}));
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 36);
    EXPECT_EQ(ds->Lookup("ID", 250, "NAME").AsString(), "n3");
  }
  // A value changed between searches.
  ASSERT_TRUE(ds->Locate("ID", 5, {}));
  ds->Edit();
  ds->FieldByName("CLIENT")->SetAsInteger(1);
  ds->FieldByName("NAME")->SetAsString("n1");
  ds->Post();
  checkAll("after an edit");
  // Rows deleted and added, another order, a filter.
  ASSERT_TRUE(ds->Locate("ID", 1, {}));
  ds->Delete();
  ds->AppendRecord({1000, 1, "n1", 0.0});
  checkAll("after a delete and an append");
  ds->SetIndexFieldNames("SUM;ID");
  checkAll("in another order");
  ds->SetFilter("ID > 100");
  ds->SetFiltered(true);
  checkAll("filtered");
}

// The loop of the merging reports: find a row by its key, add to it or append
// a new one, find the next. The index made at the second search must follow
// every post and delete of the cursor (values, rows that come and go, rows a
// filter stops showing) and still find the first shown row, as a scan does.
TEST(SearchIndexTest, LookupsBetweenPostsFindWhatAScanFinds) {
  struct TCase {
    const char* Name;
    const char* Index;   // IndexFieldNames
    const char* Filter;  // "" for none
  };
  const TCase cases[] = {
      {"natural order", "", ""},
      {"in the index order", "GRP;RUN", ""},
      {"by the sum", "SUM", ""},
      {"filtered", "", "SUM < 400"},
      {"filtered in the index order", "GRP;RUN", "SUM < 400"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TComponent owner{nullptr};
    auto* ds = new TClientDataSet(&owner);
    ds->FieldDefs().Add("GRP", ftInteger);
    ds->FieldDefs().Add("RUN", ftInteger);
    ds->FieldDefs().Add("NAME", ftString, 20);
    ds->FieldDefs().Add("SUM", ftFloat);
    ds->CreateDataSet();
    if (*c.Index) ds->SetIndexFieldNames(c.Index);
    if (*c.Filter) {
      ds->SetFilter(c.Filter);
      ds->SetFiltered(true);
    }
    // What a scan of the shown rows in their order finds, with the row's sum.
    auto scan = [&](int run, const std::string& name) -> std::pair<int, double> {
      TBookmark at = ds->GetBookmark();
      std::pair<int, double> found{-1, 0};
      for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName("RUN")->AsInteger() == run && ds->FieldByName("NAME")->AsString() == name) {
          found = {ds->FieldByName("GRP")->AsInteger(), ds->FieldByName("SUM")->AsFloat()};
          break;
        }
      if (ds->BookmarkValid(at)) ds->GotoBookmark(at);
      return found;
    };
    unsigned seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    for (int step = 0; step < 1500; ++step) {
      const int run = static_cast<int>(next() % 120);
      const std::string name = "n" + std::to_string(next() % 3);
      const std::pair<int, double> want = scan(run, name);
      const bool found = ds->Locate("RUN;NAME", Variant::ArrayOf({run, Variant(name)}), {});
      ASSERT_EQ(found, want.first >= 0) << "step " << step << " run " << run << " " << name;
      if (found) {
        ASSERT_EQ(ds->FieldByName("GRP")->AsInteger(), want.first) << "step " << step;
        ASSERT_EQ(ds->FieldByName("SUM")->AsFloat(), want.second) << "step " << step;
        const unsigned what = next() % 10;
        if (what == 0) {
          ds->Delete();
        } else {
          ds->Edit();
          ds->FieldByName("SUM")->SetAsFloat(ds->FieldByName("SUM")->AsFloat() + static_cast<double>(next() % 50));
          if (what == 1) ds->FieldByName("NAME")->SetAsString("n" + std::to_string(next() % 3));  // the key moves
          if (what == 2) ds->FieldByName("GRP")->SetAsInteger(static_cast<int>(next() % 5));      // the order moves
          ds->Post();
        }
      } else {
        // Several rows of one key in different groups: the first shown one is found.
        ds->AppendRecord({static_cast<int>(next() % 5), run, Variant(name), static_cast<double>(next() % 300)});
      }
      if (step % 100 == 99)  // a lookup that does not move the cursor, over the same index
        for (int r = 0; r < 120; r += 7)
          for (const char* n : {"n0", "n1", "n2"}) {
            const std::pair<int, double> w = scan(r, n);
            const Variant got = ds->Lookup("RUN;NAME", Variant::ArrayOf({r, Variant(n)}), "GRP");
            ASSERT_EQ(got.IsNull() ? -1 : got.AsInteger(), w.first) << "step " << step << " run " << r << " " << n;
          }
    }
    EXPECT_GT(ds->RecordCount(), 64);  // enough rows for the searches to go through the index
  }
}

// A key on numbers compares by value whatever the options say about texts;
// on texts a case-insensitive or partial search still finds what a scan finds.
TEST(SearchIndexTest, OptionsOnNumbersAndTexts) {
  TComponent owner{nullptr};
  auto* ds = new TClientDataSet(&owner);
  ds->FieldDefs().Add("ID", ftInteger);
  ds->FieldDefs().Add("NAME", ftString, 20);
  ds->CreateDataSet();
  for (int i = 0; i < 200; ++i) ds->AppendRecord({i, Variant((i % 2 ? "Beta" : "alpha") + std::to_string(i))});
  struct TCase {
    const char* Fields;
    Variant Key;
    TLocateOptions Options;
    int Id;  // -1: not found
  };
  const TCase cases[] = {
      {"ID", Variant(150), {loPartialKey}, 150},
      {"ID", Variant(150.0), {loCaseInsensitive, loPartialKey}, 150},
      {"ID", Variant(1000), {loPartialKey}, -1},
      {"NAME", Variant("beta3"), {loCaseInsensitive}, 3},
      {"NAME", Variant("beta3"), {}, -1},
      {"NAME", Variant("Beta1"), {loPartialKey}, 1},
      {"NAME", Variant("ALPHA12"), {loCaseInsensitive, loPartialKey}, 12},
      {"ID;NAME", Variant::ArrayOf({Variant(151), Variant("beta")}), {loCaseInsensitive, loPartialKey}, 151},
      {"ID;NAME", Variant::ArrayOf({Variant(151), Variant("beta")}), {loPartialKey}, -1},
      {"ID;NAME", Variant::ArrayOf({Variant(151), Variant("Beta151")}), {}, 151},
  };
  for (int pass = 0; pass < 3; ++pass)  // the later passes search through the indexes
    for (const TCase& c : cases) {
      ds->First();
      const bool found = ds->Locate(c.Fields, c.Key, c.Options);
      EXPECT_EQ(found ? ds->FieldByName("ID")->AsInteger() : -1, c.Id) << c.Fields << " pass " << pass;
    }
}
