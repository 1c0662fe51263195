// Mark values of every field type, server-side row lists, and filters put
// on a data set and taken off again.
#include <gtest/gtest.h>

#include "DBClient.h"
#include "MessageBoxService.h"
#include "OraTestDatabase.h"
#include "TestHostFolder.h"
#include "uComFunctionsDB.h"
#include "uINIConfig.h"

namespace {

class MarkFields : public ::testing::Test {
 protected:
  // The single record starts unmarked in every field, and DT starts as null.
  void SetUp() override {
    TestHostFolder();
    DS.FieldDefs().Add("STR", ftString, 1);
    DS.FieldDefs().Add("INT", ftInteger);
    DS.FieldDefs().Add("FLT", ftFloat);
    DS.FieldDefs().Add("Bool", ftBoolean);
    DS.FieldDefs().Add("DT", ftDateTime);
    DS.CreateDataSet();
    DS.AppendRecord({"-", 0, 0.0, false, Variant::Null()});
    // Attached after the record is appended, so Posts counts only what the tests cause.
    DS.AfterPost = [this](TDataSet*) { ++Posts; };
  }

  TClientDataSet DS{nullptr};
  int Posts = 0;
  TScriptedMessageBoxes Boxes;
};

TEST_F(MarkFields, EachTypeReadsWritesAndFiltersItsOwnWay) {
  struct TCase {
    const char* Field;
    Variant Marked;
    const char* Filter;
  };
  // The filter text carries the field name in upper case, which shows in the field named Bool
  // giving BOOL=1.
  for (const TCase& c : {TCase{"STR", Variant("+"), "STR='+'"}, TCase{"INT", Variant(1), "INT=1"},
                         TCase{"FLT", Variant(1.0), "FLT=1"}, TCase{"Bool", Variant(true), "BOOL=1"}}) {
    TField* f = DS.FieldByName(c.Field);
    EXPECT_FALSE(GetCheckFldValue(f)) << c.Field;
    EXPECT_EQ(GetCheckFldFilter(f), c.Filter);
    SetCheckFldValue(f, true);
    EXPECT_TRUE(GetCheckFldValue(f)) << c.Field;
    EXPECT_EQ(f->Value(), c.Marked) << c.Field;
    // Called in browse state, the setter opens the edit and posts it itself.
    EXPECT_EQ(DS.State(), dsBrowse);
    DS.SetFilter(GetCheckFldFilter(f));
    DS.SetFiltered(true);
    // Applying the text proves that the data set can parse it and that it matches the record just
    // marked.
    EXPECT_EQ(DS.RecordCount(), 1) << c.Field;
    DS.SetFiltered(false);
    SetCheckFldValue(f, false);
    EXPECT_FALSE(GetCheckFldValue(f)) << c.Field;
  }
  EXPECT_EQ(DS.FieldByName("STR")->AsString(), "-");
  // Four fields, each marked once and unmarked once, make 4 * 2 = 8 posts.
  EXPECT_EQ(Posts, 8);
}

TEST_F(MarkFields, NothingIsWrittenWhenTheMarkStaysAndOtherTypesAreNeverMarked) {
  // Every field already reads as unmarked, so the setter must not even open an edit that would end
  // in a post.
  for (const char* name : {"STR", "INT", "FLT", "Bool", "DT"}) SetCheckFldValue(DS.FieldByName(name), false);
  EXPECT_EQ(Posts, 0);
  TField* date = DS.FieldByName("DT");
  EXPECT_EQ(GetCheckFldFilter(date), "");
  // A date field cannot hold a mark: the call is ignored and the null stays.
  SetCheckFldValue(date, true);
  EXPECT_TRUE(date->IsNull());
  EXPECT_FALSE(GetCheckFldValue(date));
  const int posts = Posts;
  DS.Edit();
  SetCheckFldValue(DS.FieldByName("INT"), true);
  EXPECT_EQ(DS.State(), dsEdit);  // left in edit: the caller posts
  EXPECT_EQ(DS.FieldByName("INT")->AsInteger(), 1);
  DS.FieldByName("FLT")->SetAsFloat(1.25);
  SetCheckFldValue(DS.FieldByName("FLT"), true);  // 1.25 counts as 1 when writing
  EXPECT_EQ(DS.FieldByName("FLT")->AsFloat(), 1.25);
  // Reading is stricter than writing: the setter takes 1.25 as already marked and leaves it, while
  // the getter reports it as unmarked.
  EXPECT_FALSE(GetCheckFldValue(DS.FieldByName("FLT")));
  DS.Post();
  // The changes made during the caller's edit go out together in one post.
  EXPECT_EQ(Posts, posts + 1);
}

TEST_F(MarkFields, ProgrammingErrorsAreAssertions) {
  EXPECT_THROW(GetCheckFldValue(nullptr), EAssertionFailed);
  EXPECT_THROW(SetCheckFldValue(nullptr, true), EAssertionFailed);
  EXPECT_THROW(TDSFiltrate(nullptr), EAssertionFailed);
  EXPECT_THROW(TRcheckFiltrate(&DS, nullptr), EAssertionFailed);
  TClientDataSet other(nullptr);
  other.FieldDefs().Add("RCHECK", ftString, 1);
  other.CreateDataSet();
  try {
    // The mark field belongs to another data set, so the constructor throws and no filter object
    // comes into being.
    TRcheckFiltrate filtrate(&DS, other.FieldByName("RCHECK"));
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(e.Message().rfind("uComFunctions.TRcheckFilter.Create: ARcheckField.DataSet <> ADataset", 0), 0u);
  }
}

TEST(ComFunctionsDB, AndFilter) {
  // The parentheses keep a condition that contains OR intact when it is joined; a blank side is
  // dropped and the other returned without them.
  EXPECT_EQ(AndFilter("A=1", "B=2"), "(A=1) AND (B=2)");
  EXPECT_EQ(AndFilter("   ", "B=2"), "B=2");
}

// ---------------------------------------------------------------------------
// Server-side row lists

class RowList : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    SetStoreSelectSetting(true);
    // The same name goes into the NAME_QUERY macro and into the count in ServerMarks; the three
    // must agree, or stored marks are not found.
    Query->SetName("OraQuery1");
    Query->SetSession(Session.get());
    // The outer join keeps groups that have no stored mark, and DECODE turns the missing match
    // into '-'. RCHECK therefore shows what the server holds each time the query is opened.
    Query->SetSQLText(
        "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, V.ID, V.ROWID_QUERY\n"
        "FROM &shema.V_GROUP V, X$ORDER_LINES_REPORT X\n"
        "WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND &NAME_QUERY = X.NAME_QUERY(+) AND V.ROWID_QUERY = X.ROWID_QUERY(+)\n"
        "ORDER BY V.ID");
    // The schema is put in as a bare identifier, while the next two macros stand where SQL needs
    // string literals and so go through SetAsString.
    Query->MacroByName("shema")->SetValue("ZK");
    Query->MacroByName("GUID_SERVICE")->SetAsString(DemoServiceGUID);
    Query->MacroByName("NAME_QUERY")->SetAsString("OraQuery1");
    Query->Open();
  }
  // One test switches the setting off, and it would otherwise stay off for later tests.
  void TearDown() override { SetStoreSelectSetting(true); }
  // Counts the stored rows directly, past the query's own fields. It uses the same session, so it
  // also sees rows that are not committed.
  int ServerMarks() {
    return Session->Connection()
        .Scalar("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT WHERE GUID_SERVICE = :G AND NAME_QUERY = 'OraQuery1'",
                {{"G", DemoServiceGUID}})
        .AsInteger();
  }

  // Declared before Window and so destroyed after it: the query that Window owns is freed while
  // its session still exists.
  std::unique_ptr<TOraSession> Session = NewTestSession();
  TComponent Window{nullptr};
  TOraQuery* Query = new TOraQuery(&Window);
  TScriptedMessageBoxes Boxes;
};

TEST_F(RowList, MarksOfARowListQueryAreKeptOnTheServer) {
  EXPECT_TRUE(IsRowListQuery(Query));
  TField* mark = Query->FieldByName("RCHECK");
  SetCheckFldValue(mark, true);
  EXPECT_EQ(ServerMarks(), 1);
  // Reopening runs the SELECT again, so the '+' below cannot be a leftover of the local edit.
  Query->Close();
  Query->Open();
  EXPECT_EQ(mark->AsString(), "+");  // read back from the server
  SetCheckFldValue(mark, false);
  EXPECT_EQ(ServerMarks(), 0);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(RowList, StoreSelectOffKeepsTheMarksLocal) {
  SetStoreSelectSetting(false);
  SetCheckFldValue(Query->FieldByName("RCHECK"), true);
  EXPECT_EQ(Query->FieldByName("RCHECK")->AsString(), "+");
  EXPECT_EQ(ServerMarks(), 0);
}

TEST_F(RowList, OtherQueriesOnlyChangeTheField) {
  auto* plain = new TOraQuery(&Window);
  plain->SetName("oqPlain");
  plain->SetSession(Session.get());
  // It has the RCHECK and ROWID_QUERY columns but neither the macros nor the join, so the columns
  // alone do not make a row list.
  plain->SetSQLText("SELECT '-' AS RCHECK, ID, ROWID_QUERY FROM V_GROUP");
  plain->Open();
  EXPECT_FALSE(IsRowListQuery(plain));
  SetCheckFldValue(plain->FieldByName("RCHECK"), true);
  EXPECT_EQ(plain->FieldByName("RCHECK")->AsString(), "+");
  EXPECT_EQ(ServerMarks(), 0);
  TClientDataSet local(nullptr);
  EXPECT_FALSE(IsRowListQuery(&local));
}

TEST_F(RowList, AServerErrorIsShownAndTheMarkStays) {
  // The rows are already loaded and stay usable; only the server call made while marking meets the
  // wrong schema.
  Query->MacroByName("shema")->SetValue("NO_SUCH_SCHEMA");
  SetCheckFldValue(Query->FieldByName("RCHECK"), true);
  EXPECT_EQ(Query->FieldByName("RCHECK")->AsString(), "+");
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Caption, "Error");
  const std::string& text = Boxes.Shown[0].Text;
  EXPECT_EQ(text.rfind("uComFunctions.Set_ORDER_LINES_REPORT: Error execution TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT:\r\n", 0), 0u)
      << text;
  // The database's own message stands between the prefix and this hint, so only the two fixed
  // parts are compared.
  EXPECT_NE(text.find("\r\n\"Settings.ini\": [COM_SETTINGS] StoreSelect=1"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Filters

class Filtrates : public ::testing::Test {
 protected:
  void SetUp() override {
    DS.FieldDefs().Add("RCHECK", ftString, 1);
    DS.FieldDefs().Add("ID", ftInteger);
    DS.CreateDataSet();
    // Odd IDs are marked: 1, 3 and 5 carry '+', while 2, 4 and 6 carry '-'.
    for (int id = 1; id <= 6; ++id) DS.AppendRecord({id % 2 ? "+" : "-", id});
  }
  TClientDataSet DS{nullptr};
};

TEST_F(Filtrates, AMarkFilterIsAddedAndTakenOffAgain) {
  DS.SetFilter("id > 2");
  DS.SetFiltered(true);
  {
    TRcheckFiltrate filtrate(&DS, DS.FieldByName("RCHECK"));
    EXPECT_FALSE(filtrate.MarkInFilter);
    filtrate.Filtrate();
    EXPECT_EQ(DS.Filter(), "(id > 2) AND (RCHECK='+')");
    // IDs 3 to 6 pass the first condition, and of these only 3 and 5 are marked. After restoring,
    // all four are back.
    EXPECT_EQ(DS.RecordCount(), 2);
    filtrate.Restore();
    EXPECT_TRUE(filtrate.Restored);
  }
  EXPECT_EQ(DS.Filter(), "ID > 2");  // saved upper-cased
  EXPECT_TRUE(DS.Filtered());
  EXPECT_EQ(DS.RecordCount(), 4);
}

TEST_F(Filtrates, AFilterThatAlreadyNamesTheMarkStaysAsItIs) {
  DS.SetFilter("RCHECK = '+'");
  DS.SetFiltered(true);
  TRcheckFiltrate filtrate(&DS, DS.FieldByName("RCHECK"));
  EXPECT_TRUE(filtrate.MarkInFilter);
  EXPECT_EQ(filtrate.MarkFilterValue, "+");
  filtrate.ApplyFilter();
  EXPECT_EQ(DS.Filter(), "RCHECK = '+'");

  DS.SetFilter("ID > 1 AND RCHECK <> '+'");
  TRcheckFiltrate other(&DS, DS.FieldByName("RCHECK"));
  // Naming the mark field is not enough: this condition does not count as a mark filter.
  EXPECT_FALSE(other.MarkInFilter);
}

TEST_F(Filtrates, RestoringAnUnfilteredDataSetSwitchesTheFilterOffFirst) {
  DS.SetFilter("id = 1");
  TDSFiltrate filtrate(&DS);
  filtrate.Condition = "ID < 3";
  // Condition replaces the existing text and is not joined to it, unlike the mark filter above.
  filtrate.DoFiltrate();
  EXPECT_EQ(DS.Filter(), "ID < 3");
  EXPECT_TRUE(DS.Filtered());
  filtrate.DoRestore();
  EXPECT_FALSE(DS.Filtered());
  EXPECT_EQ(DS.Filter(), "ID = 1");
}

// Leaving the scope destroys the object, which puts the old state back only while the data set
// still has the filter it set. In the second block the text was changed in between, so both the
// new text and the Filtered switch are left alone.
TEST_F(Filtrates, FreeingRestoresOnlyAFilterNobodyChanged) {
  {
    TDSFiltrate filtrate(&DS);
    filtrate.Condition = "ID < 3";
    filtrate.DoFiltrate();
  }
  EXPECT_FALSE(DS.Filtered());
  {
    TDSFiltrate filtrate(&DS);
    filtrate.Condition = "ID < 3";
    filtrate.DoFiltrate();
    DS.SetFilter("ID = 5");
  }
  EXPECT_EQ(DS.Filter(), "ID = 5");
  EXPECT_TRUE(DS.Filtered());
}

}  // namespace
