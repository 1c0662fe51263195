// The data set's state machine: navigation, editing, events, bookmarks,
// fields, run-time definitions, clones, master/detail.
#include <gtest/gtest.h>

#include "DBClient.h"
#include "SysUtils.h"

namespace {

// Fixture for the data set tests. The data sets live in memory and belong to owner, a member, so
// they are freed with the fixture after the test body has ended.
class DataSetTest : public ::testing::Test {
 protected:
  // Builds an open set with rows numbered from 1: row 2 is 2, "n2", 3.0. AMOUNT grows with ID, so
  // both sort alike until a test adds its own row. Zero rows give an open, empty set.
  TClientDataSet* Make(const std::string& name, int rows) {
    auto* ds = new TClientDataSet(&owner);
    ds->SetName(name);
    ds->FieldDefs().Add("ID", ftInteger);
    ds->FieldDefs().Add("NAME", ftString, 5);
    ds->FieldDefs().Add("AMOUNT", ftFloat);
    ds->CreateDataSet();
    for (int i = 1; i <= rows; ++i) ds->AppendRecord({i, "n" + std::to_string(i), i * 1.5});
    // Appending leaves the cursor on the last row, while the tests expect to start at the first.
    ds->First();
    return ds;
  }
  // Lists the IDs in the order and under the filter now in force. It walks the set's real cursor,
  // so scroll events are raised, and then returns to the starting row. The bookmark is checked
  // first because there may be no row to return to, as in an empty set.
  static std::string Ids(TDataSet* ds) {
    std::string ids;
    TBookmark b = ds->GetBookmark();
    for (ds->First(); !ds->Eof(); ds->Next()) ids += ds->FieldByName("ID")->AsString() + " ";
    if (ds->BookmarkValid(b)) ds->GotoBookmark(b);
    return ids;
  }
  static int Id(TDataSet* ds) { return ds->FieldByName("ID")->AsInteger(); }
  TComponent owner{nullptr};
};

TEST_F(DataSetTest, NavigationSetsBofEofAndRecNo) {
  TClientDataSet* ds = Make("ds", 3);
  EXPECT_TRUE(ds->Bof());
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(ds->RecNo(), 1);
  ds->Next();
  ds->Next();
  EXPECT_EQ(Id(ds), 3);
  // Reaching the last row does not set Eof. It takes one more Next, which fails to move and leaves
  // the cursor on row 3; a loop that tests Eof would otherwise miss the last row.
  EXPECT_FALSE(ds->Eof());
  ds->Next();
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(Id(ds), 3);
  ds->Prior();
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(Id(ds), 2);
  // Last sets Eof at once, unlike stepping onto the same row with Next.
  ds->Last();
  EXPECT_TRUE(ds->Eof());
  ds->SetRecNo(2);
  EXPECT_EQ(Id(ds), 2);
  // MoveBy returns the number of rows really moved: from row 2 there is one row to go, whatever
  // was asked.
  EXPECT_EQ(ds->MoveBy(5), 1);
  EXPECT_TRUE(ds->Eof());
  ds->First();
  ds->Prior();
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(ds->RecordCount(), 3);

  // An empty set is at both ends at once and has record number 0. Its fields can still be read, as
  // null, but there is no row to delete.
  TClientDataSet* empty = Make("empty", 0);
  EXPECT_TRUE(empty->Bof());
  EXPECT_TRUE(empty->Eof());
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_EQ(empty->RecNo(), 0);
  EXPECT_TRUE(empty->FieldByName("ID")->IsNull());
  EXPECT_THROW(empty->Delete(), EDatabaseError);
}

TEST_F(DataSetTest, EditPostCancelDeleteStateMachine) {
  TClientDataSet* ds = Make("ds", 3);
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_THROW(ds->FieldByName("NAME")->SetAsString("x"), EDatabaseError);  // browse mode

  ds->Edit();
  EXPECT_EQ(ds->State(), dsEdit);
  ds->FieldByName("NAME")->SetAsString("edited");
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "edite");  // silently cut to 5
  EXPECT_TRUE(ds->Modified());
  // Cancel drops the edit buffer and shows the stored value again.
  ds->Cancel();
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "n1");

  ds->Edit();
  ds->FieldByName("AMOUNT")->SetAsFloat(7);
  ds->Next();  // leaving the row posts it
  EXPECT_EQ(ds->State(), dsBrowse);
  ds->First();
  EXPECT_DOUBLE_EQ(ds->FieldByName("AMOUNT")->AsFloat(), 7);

  // Insert places the new row before the current one, so the cursor must be on ID 2 to get 10
  // between 1 and 2.
  ds->SetRecNo(2);
  ds->Insert();
  EXPECT_EQ(ds->State(), dsInsert);
  ds->FieldByName("ID")->SetAsInteger(10);
  ds->Post();
  EXPECT_EQ(Id(ds), 10);
  EXPECT_EQ(Ids(ds), "1 10 2 3 ");  // inserted before the current row

  ds->Append();
  ds->Next();  // an untouched insert is dropped
  EXPECT_EQ(ds->RecordCount(), 4);

  // Deleting a row brings the one after it under the cursor, here ID 2 after 10. For the last row
  // there is none after it, so the cursor falls back to the row before and Eof is set.
  ds->SetRecNo(2);
  ds->Delete();
  EXPECT_EQ(Id(ds), 2);
  ds->Last();
  ds->Delete();
  EXPECT_EQ(Id(ds), 2);
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(Ids(ds), "1 2 ");
}

TEST_F(DataSetTest, DeletingWhileWalkingVisitsEveryRow) {
  TClientDataSet* ds = Make("ds", 6);
  ds->First();
  while (!ds->Eof()) {
    // Delete already puts the next row under the cursor, so Next is called only when nothing was
    // deleted; calling it both times would skip a row. Deleting row 6, the last, sets Eof and ends
    // the loop.
    if (Id(ds) % 2 == 0) ds->Delete();
    else ds->Next();
  }
  EXPECT_EQ(Ids(ds), "1 3 5 ");
}

TEST_F(DataSetTest, EventsFireInOrderAndChain) {
  TClientDataSet* ds = Make("ds", 2);
  std::string log;
  // Makes a handler that appends its own name. It keeps just the pointer to the name, which is
  // enough for string literals, and a reference to the log.
  auto note = [&log](const char* what) { return [&log, what](TDataSet*) { log += what; log += ' '; }; };
  ds->BeforePost = note("BeforePost");
  ds->AfterPost = note("AfterPost");
  ds->BeforeDelete = note("BeforeDelete");
  ds->AfterScroll = note("AfterScroll");
  ds->BeforeOpen = note("BeforeOpen");
  ds->AfterOpen = note("AfterOpen");
  ds->AfterRefresh = note("AfterRefresh");
  // A second handler chained after the first one, as the record counters do.
  TDataSetNotifyEvent old = ds->AfterScroll;
  // The earlier handler is captured by value. Calling ds->AfterScroll from inside instead would
  // call this handler again without end. The check covers an event that had no handler before.
  ds->AfterScroll = [old, &log](TDataSet* d) {
    if (old) old(d);
    log += "chained ";
  };
  ds->Next();
  ds->Edit();
  ds->FieldByName("ID")->SetAsInteger(5);
  ds->Post();
  ds->Delete();
  ds->Refresh();
  ds->Close();
  ds->Open();
  // Post raises no scroll event, while Delete does, since another row becomes current. Opening
  // scrolls to the first row after AfterOpen. The events of Make are missing because the handlers
  // were set after it.
  EXPECT_EQ(log,
            "AfterScroll chained BeforePost AfterPost BeforeDelete AfterScroll chained AfterRefresh "
            "BeforeOpen AfterOpen AfterScroll chained ");
}

TEST_F(DataSetTest, RequiredFieldAndFieldChangeEvent) {
  auto* ds = new TClientDataSet(&owner);
  // The last argument makes ID required, which Post checks, not Append.
  ds->FieldDefs().Add("ID", ftInteger, 0, true);
  ds->FieldDefs().Add("NAME", ftString, 10);
  ds->CreateDataSet();
  int changes = 0;
  ds->FieldByName("NAME")->OnChange = [&changes](TField*) { ++changes; };
  ds->Append();
  ds->FieldByName("NAME")->SetAsString("x");
  // The refused Post leaves the set inserting with NAME still filled in, so supplying ID is enough
  // to post the same row.
  EXPECT_THROW(ds->Post(), EDatabaseError);
  EXPECT_EQ(ds->State(), dsInsert);
  ds->FieldByName("ID")->SetAsInteger(1);
  ds->Post();
  // Setting NAME counts once; neither the failed Post nor the successful one raises the field's
  // OnChange again.
  EXPECT_EQ(changes, 1);
}

// One field of each type: first the class made for the definition, then how values are cut,
// converted and shown, and last what a null reads as.
TEST_F(DataSetTest, FieldTypesConvertAndShow) {
  auto* ds = new TClientDataSet(&owner);
  ds->FieldDefs().Add("S", ftString, 3);
  ds->FieldDefs().Add("C", ftFixedChar, 1);
  ds->FieldDefs().Add("W", ftWideString, 2);
  ds->FieldDefs().Add("I", ftInteger);
  ds->FieldDefs().Add("SI", ftSmallint);
  ds->FieldDefs().Add("L", ftLargeint);
  ds->FieldDefs().Add("F", ftFloat);
  ds->FieldDefs().Add("CUR", ftCurrency);
  ds->FieldDefs().Add("B", ftBCD, 2);
  ds->FieldDefs().Add("FB", ftFMTBcd, 4);
  ds->FieldDefs().Add("D", ftDate);
  ds->FieldDefs().Add("DT", ftDateTime);
  ds->FieldDefs().Add("BOOL", ftBoolean);
  ds->FieldDefs().Add("M", ftMemo);
  ds->FieldDefs().Add("BL", ftBlob);
  ds->CreateDataSet();
  EXPECT_TRUE(ds->FieldByName("S")->Is<TStringField>());
  EXPECT_EQ(ds->FieldByName("C")->DataType(), ftFixedChar);
  EXPECT_TRUE(ds->FieldByName("W")->Is<TWideStringField>());
  EXPECT_TRUE(ds->FieldByName("SI")->Is<TSmallintField>());
  EXPECT_TRUE(ds->FieldByName("L")->Is<TLargeintField>());
  EXPECT_TRUE(ds->FieldByName("CUR")->Is<TCurrencyField>());
  EXPECT_TRUE(ds->FieldByName("FB")->Is<TFMTBCDField>());
  EXPECT_TRUE(ds->FieldByName("D")->Is<TDateField>());
  EXPECT_TRUE(ds->FieldByName("M")->Is<TMemoField>());
  EXPECT_TRUE(ds->FieldByName("BL")->Is<TBlobField>());

  ds->Append();
  ds->FieldByName("S")->SetAsString("Привет");
  ds->FieldByName("C")->SetAsString("+-");
  ds->FieldByName("W")->SetAsString("abc");
  ds->FieldByName("I")->SetAsString("42");
  // Two to the power of 40 does not fit in 32 bits, so any narrowing on the way would show.
  ds->FieldByName("L")->SetAsLargeInt(int64_t{1} << 40);
  ds->FieldByName("F")->SetValue(2.5);
  ds->FieldByName("F")->DisplayFormat = "0.00";
  ds->FieldByName("D")->SetAsDateTime(EncodeDate(2024, 5, 17));
  ds->FieldByName("BOOL")->SetAsBoolean(true);
  ds->FieldByName("M")->SetAsString(std::string(1000, 'm'));
  // An empty string given to a number field stores null, not zero and not an error.
  ds->FieldByName("SI")->SetAsString("");
  ds->Post();
  EXPECT_EQ(ds->FieldByName("S")->AsString(), "При");  // characters, not bytes
  EXPECT_EQ(ds->FieldByName("C")->AsString(), "+");
  EXPECT_EQ(ds->FieldByName("W")->AsString(), "ab");
  EXPECT_EQ(ds->FieldByName("I")->AsInteger(), 42);
  EXPECT_EQ(ds->FieldByName("I")->Value().VarType(), varInteger);
  EXPECT_EQ(ds->FieldByName("L")->AsLargeInt(), int64_t{1} << 40);
  // FormatFloat supplies the expected text so that the check holds under any decimal separator.
  EXPECT_EQ(ds->FieldByName("F")->DisplayText(), FormatFloat("0.00", 2.5));
  EXPECT_EQ(ds->FieldByName("D")->AsDateTime().Value, EncodeDate(2024, 5, 17).Value);
  EXPECT_EQ(ds->FieldByName("D")->Value().VarType(), varDate);
  EXPECT_TRUE(ds->FieldByName("BOOL")->AsBoolean());
  EXPECT_EQ(ds->FieldByName("BOOL")->AsString(), "True");
  EXPECT_EQ(ds->FieldByName("M")->AsString().size(), 1000u);
  EXPECT_TRUE(ds->FieldByName("SI")->IsNull());
  // CUR and FB were never set. Their value is null, yet it reads as 0 through AsFloat and as empty
  // text through AsString, so IsNull is needed to tell null from zero.
  EXPECT_TRUE(ds->FieldByName("CUR")->Value().IsNull());
  EXPECT_EQ(ds->FieldByName("CUR")->AsFloat(), 0);
  EXPECT_EQ(ds->FieldByName("FB")->AsString(), "");
  EXPECT_EQ(ds->FieldByName("I")->DisplayLabel(), "I");

  ds->Edit();
  // A failed conversion must leave the old value in the field.
  EXPECT_ANY_THROW(ds->FieldByName("I")->SetAsString("abc"));
  EXPECT_EQ(ds->FieldByName("I")->AsInteger(), 42);
  ds->Cancel();
  // FieldByName throws for an unknown name where FindField returns null. Both ignore the case of
  // the name.
  EXPECT_THROW(ds->FieldByName("NOPE"), EDatabaseError);
  EXPECT_EQ(ds->FindField("nope"), nullptr);
  EXPECT_EQ(ds->FindField("bool"), ds->FieldByName("BOOL"));
}

TEST_F(DataSetTest, FieldDefinitionsChangeAtRunTime) {
  // Persistent fields of a module, then replaced by definitions made in code.
  auto* ds = new TClientDataSet(&owner);
  auto* id = new TIntegerField(&owner);
  id->SetFieldName("ID");
  id->SetDataSet(ds);
  auto* name = new TStringField(&owner);
  name->SetFieldName("NAME");
  name->SetSize(10);
  name->SetDataSet(ds);
  // No definitions were added by hand: CreateDataSet derives them from the two fields attached
  // above.
  ds->CreateDataSet();
  ds->AppendRecord({1, "a"});
  EXPECT_EQ(ds->FieldDefs().Count(), 2);
  EXPECT_THROW(ds->Fields().Clear(), EDatabaseError);  // open

  ds->Close();
  // The set has to be closed first. Fields and definitions are two lists and both are cleared;
  // CreateDataSet then makes new fields from the new definitions.
  ds->Fields().Clear();
  EXPECT_EQ(ds->FieldCount(), 0);
  ds->FieldDefs().Clear();
  ds->FieldDefs().Add("CODE", ftString, 4);
  ds->FieldDefs().Add("SUM", ftFloat);
  ds->CreateDataSet();
  EXPECT_EQ(ds->FieldCount(), 2);
  EXPECT_TRUE(ds->IsEmpty());
  ds->AppendRecord({"X1", 2.5});
  EXPECT_EQ(ds->FieldByName("code")->AsString(), "X1");

  // Closing keeps the rows; CreateDataSet starts empty.
  ds->Close();
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 1);
  ds->CreateDataSet();
  EXPECT_EQ(ds->RecordCount(), 0);

  // Definitions alone are not enough to open a set whose storage was never created, and the failed
  // Open leaves it inactive.
  auto* never = new TClientDataSet(&owner);
  never->FieldDefs().Add("A", ftInteger);
  EXPECT_THROW(never->Open(), EDatabaseError);
  EXPECT_FALSE(never->Active());
}

TEST_F(DataSetTest, BookmarksSurviveIndexChangesAndDeletes) {
  TClientDataSet* ds = Make("ds", 5);
  ds->SetRecNo(3);
  TBookmark b = ds->GetBookmark();
  EXPECT_EQ(b.RecNo, 3);
  ds->SetIndexFieldNames("ID");
  ds->IndexDefs().Add("BYID_DESC", "ID", {ixDescending});
  ds->SetIndexName("BYID_DESC");
  EXPECT_EQ(Id(ds), 3);  // the index switch keeps the current row
  ds->First();
  // A bookmark finds its row, not a position. With five rows ID 3 is third in either direction,
  // which is why RecNo is 3 again under the descending index.
  ds->GotoBookmark(b);
  EXPECT_EQ(Id(ds), 3);
  EXPECT_EQ(ds->RecNo(), 3);
  // The comma operator moves to the first row before the bookmark is taken. In descending order
  // that is ID 5, so b compares as later.
  TBookmark first = (ds->First(), ds->GetBookmark());
  EXPECT_GT(ds->CompareBookmarks(b, first), 0);
  ds->GotoBookmark(b);
  ds->Delete();
  EXPECT_FALSE(ds->BookmarkValid(b));
  EXPECT_THROW(ds->GotoBookmark(b), EDatabaseError);
  ds->SetFilter("ID <> 5");
  ds->SetFiltered(true);
  EXPECT_FALSE(ds->BookmarkValid(first));  // row 5 is filtered out
  TClientDataSet* other = Make("other", 5);
  ds->SetFiltered(false);
  // The other set has equal rows, but a bookmark belongs to the rows it was taken from.
  EXPECT_FALSE(other->BookmarkValid(first));
  EXPECT_FALSE(ds->BookmarkValid(TBookmark()));
}

TEST_F(DataSetTest, ClonesShareRowsWithTheirOwnCursor) {
  TClientDataSet* ds = Make("ds", 4);
  ds->SetFilter("ID > 1");
  ds->SetFiltered(true);
  auto* clone = new TClientDataSet(&owner);
  // With false the clone takes over the source's filter and sees 3 rows; with true, below, it
  // starts without one and sees all 4.
  clone->CloneCursor(ds, false);
  EXPECT_EQ(clone->RecordCount(), 3);  // took the filter
  auto* plain = new TClientDataSet(&owner);
  plain->CloneCursor(ds, true);
  EXPECT_EQ(plain->RecordCount(), 4);
  plain->SetIndexFieldNames("AMOUNT");
  plain->Last();
  EXPECT_EQ(Id(plain), 4);
  EXPECT_EQ(Id(ds), 2);  // cursors move on their own

  plain->Append();
  plain->FieldByName("ID")->SetAsInteger(9);
  // AMOUNT 0 puts row 9 first for plain, which sorts by AMOUNT. In ds the same row passes the
  // filter ID > 1 and comes last, in the order of entry.
  plain->FieldByName("AMOUNT")->SetAsFloat(0);
  plain->Post();
  EXPECT_EQ(ds->RecordCount(), 4);
  EXPECT_EQ(Ids(ds), "2 3 4 9 ");
  EXPECT_EQ(Ids(plain), "9 1 2 3 4 ");
  ds->Locate("ID", 3, {});
  ds->Delete();
  EXPECT_EQ(Ids(plain), "9 1 2 4 ");
  // Clones share their rows, so a bookmark from one is valid in the other, unlike one from a
  // separate set.
  TBookmark b = (plain->Locate("ID", 4, {}), plain->GetBookmark());
  EXPECT_TRUE(ds->BookmarkValid(b));
  ds->EmptyDataSet();
  EXPECT_TRUE(plain->IsEmpty());
}

TEST_F(DataSetTest, DataCopiesRows) {
  TClientDataSet* ds = Make("ds", 3);
  ds->SetIndexFieldNames("ID");
  auto* copy = new TClientDataSet(&owner);
  // Data passes on a copy, in contrast to CloneCursor: the row deleted from copy below is still in
  // ds.
  copy->SetData(ds->Data());
  copy->SetIndexFieldNames("AMOUNT");
  EXPECT_EQ(Ids(copy), "1 2 3 ");
  copy->First();
  copy->Delete();
  EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_F(DataSetTest, MasterDetailFollowsTheMaster) {
  TClientDataSet* master = Make("master", 3);
  auto* detail = new TClientDataSet(&owner);
  detail->FieldDefs().Add("ID", ftInteger);
  // The key is a float here but an integer in the master, so the two must match by value across
  // types.
  detail->FieldDefs().Add("MASTER_ID", ftFloat);
  detail->FieldDefs().Add("WHAT", ftString, 10);
  detail->CreateDataSet();
  detail->AppendRecord({1, 2.0, "b1"});
  detail->AppendRecord({2, 1.0, "a1"});
  detail->AppendRecord({3, 2.0, "b2"});
  auto* source = new TDataSource(&owner);
  source->SetDataSet(master);
  int detailScrolls = 0;
  detail->AfterScroll = [&detailScrolls](TDataSet*) { ++detailScrolls; };
  // The leading index field, MASTER_ID, is matched with the master field ID; the second index
  // field orders the rows within a group. Master row 1 therefore shows detail row 2, and master
  // row 2 shows rows 1 and 3.
  detail->SetIndexFieldNames("MASTER_ID;ID");
  detail->SetMasterFields("ID");
  detail->SetMasterSource(source);
  EXPECT_EQ(Ids(detail), "2 ");
  master->Next();
  EXPECT_EQ(Ids(detail), "1 3 ");
  EXPECT_GT(detailScrolls, 0);
  master->Next();
  EXPECT_TRUE(detail->IsEmpty());
  detail->Append();  // a new detail row takes the master's key
  detail->FieldByName("ID")->SetAsInteger(4);
  detail->Post();
  EXPECT_EQ(detail->FieldByName("MASTER_ID")->AsInteger(), 3);
  EXPECT_EQ(Ids(detail), "4 ");

  // While the master's controls are disabled, the detail stays where it is.
  master->DisableControls();
  master->First();
  EXPECT_EQ(Ids(detail), "4 ");
  // Enabling the controls makes the detail catch up with the master, now on row 1.
  master->EnableControls();
  EXPECT_EQ(Ids(detail), "2 ");

  // Without an index the detail matches fields of the same names.
  detail->SetMasterSource(nullptr);
  detail->SetIndexFieldNames("");
  // The index is gone, so ID now means the detail's own ID: master row 1 shows detail row 1, not
  // row 2 as before.
  detail->SetMasterFields("ID");
  detail->SetMasterSource(source);
  EXPECT_EQ(Ids(detail), "1 ");
  // The detail must drop its link when the source is destroyed. Without a master it shows all its
  // rows, three added at the start and one while linked.
  delete source;
  EXPECT_EQ(detail->MasterSource(), nullptr);
  EXPECT_EQ(detail->RecordCount(), 4);
}

TEST_F(DataSetTest, DataSourceReportsChangesUnlessControlsAreDisabled) {
  TClientDataSet* ds = Make("ds", 3);
  auto* source = new TDataSource(&owner);
  int changes = 0, states = 0;
  source->OnDataChange = [&changes](TObject*, TField*) { ++changes; };
  source->OnStateChange = [&states](TObject*) { ++states; };
  source->SetDataSet(ds);
  // Attaching the source may itself raise OnDataChange, so counting starts afresh.
  changes = 0;
  ds->Next();
  EXPECT_EQ(changes, 1);
  ds->Edit();
  EXPECT_EQ(states, 1);
  ds->Cancel();
  ds->DisableControls();
  // Calls to DisableControls nest: the first EnableControls does not yet release them. The second
  // does, and reports the two moves made meanwhile as a single change.
  ds->DisableControls();
  ds->Next();
  ds->Prior();
  ds->EnableControls();
  int before = changes;
  ds->EnableControls();
  EXPECT_EQ(changes, before + 1);
  EXPECT_FALSE(ds->ControlsDisabled());
}

TEST_F(DataSetTest, DestroyingTheDataSetFirstLeavesFieldsAndSourcesSafe) {
  // Without an owner the set can be destroyed before the field and the source, which belong to
  // owner and outlive it. Both must clear their pointers to it, and a field without a data set
  // reads as null.
  auto* ds = new TClientDataSet(nullptr);
  auto* f = new TIntegerField(&owner);
  f->SetFieldName("ID");
  f->SetDataSet(ds);
  ds->CreateDataSet();
  auto* source = new TDataSource(&owner);
  source->SetDataSet(ds);
  delete ds;
  EXPECT_EQ(f->DataSet(), nullptr);
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_TRUE(f->IsNull());
}

}  // namespace
