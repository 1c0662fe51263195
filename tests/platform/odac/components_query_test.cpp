// TOraQuery and TSmartQuery over the demo database: macros, real binds,
// parameters, the server-side filter, local edits and filters, refreshing,
// unidirectional and read-only reading, statements and errors.
#include <gtest/gtest.h>

#include "ComponentsDatabase.h"
#include "SysUtils.h"

namespace {

// Drives TOraQuery, and in one test TSmartQuery, through a session and checks the outcome against
// values read directly over the same connection, past the data set. A text with its macros
// replaced and its filter added becomes FinalSQL, parameters are bound to it, and Open fills the
// fields while ExecSQL runs statements and call blocks. The queries belong to Owner, which is
// declared after Session and so is destroyed before it. Tests that change CLIENT on the server
// roll back or restore the rows, as several checks rely on its eight clients numbered from 1.
class OdaQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    Query->SetName("oqClients");
    Query->SetSession(Session.get());
  }

  int Count(const std::string& sql) { return Session->Connection().Scalar(sql).AsInteger(); }

  std::unique_ptr<TOraSession> Session = NewSession();
  TComponent Owner{nullptr};
  TOraQuery* Query = new TOraQuery(&Owner);
};

TEST_F(OdaQuery, MacrosAndBindsMakeTheStatement) {
  Query->SetSQLText("SELECT ID, NAME, WHO FROM &shema.V_BGLCLIENT WHERE WHO = :WHO &ORDER &FIELD");
  ASSERT_EQ(Query->Macros().Count(), 3);
  // Macro and parameter names are found whatever their case: the text has &shema and :WHO, the
  // lookups use SHEMA and who.
  Query->MacroByName("SHEMA")->SetValue("ZK");
  Query->MacroByName("ORDER")->SetValue("ORDER BY");
  Query->MacroByName("FIELD")->SetValue("ID DESC");
  Query->ParamByName("who")->SetAsInteger(1);
  // Macros are replaced in the text but :WHO stays a placeholder for the bind; the text ends with
  // a line break.
  EXPECT_EQ(Query->FinalSQL(), "SELECT ID, NAME, WHO FROM ZK.V_BGLCLIENT WHERE WHO = :WHO ORDER BY ID DESC\r\n");
  Query->Open();
  EXPECT_EQ(Query->RecordCount(), Count("SELECT COUNT(*) FROM CLIENT WHERE WHO = 1"));
  // The descending order puts the highest ID on the first row, where the query stands after Open.
  EXPECT_EQ(Query->FieldByName("ID")->AsInteger(), Count("SELECT MAX(ID) FROM CLIENT WHERE WHO = 1"));
  EXPECT_EQ(Query->FieldByName("NAME")->DataType(), ftString);
  EXPECT_EQ(Query->FieldByName("NAME")->Size(), 120);
  EXPECT_EQ(Query->FieldByName("ID")->DataType(), ftInteger);

  Query->Close();
  // An inactive macro becomes empty text, but the blanks before &ORDER and &FIELD remain, hence
  // the two spaces before the line break.
  Query->MacroByName("ORDER")->Active = false;
  Query->MacroByName("FIELD")->Active = false;
  EXPECT_EQ(Query->FinalSQL(), "SELECT ID, NAME, WHO FROM ZK.V_BGLCLIENT WHERE WHO = :WHO  \r\n");
}

TEST_F(OdaQuery, ParameterValuesTravelAsBindsNeverAsText) {
  Query->SetSQLText("SELECT COUNT(*) AS N FROM CLIENT WHERE NAME = :NAME");
  // As text, the first value would match every client, the second would add a DELETE and the third
  // would look like a macro; as binds they are just names nobody has.
  for (const char* value : {"x' OR '1'='1", "'; DELETE FROM CLIENT; --", "&shema"}) {
    Query->ParamByName("NAME")->SetAsString(value);
    Query->Open();
    EXPECT_EQ(Query->FieldByName("N")->AsInteger(), 0) << value;
    Query->Close();
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CLIENT"), 8);
}

TEST_F(OdaQuery, NewTextKeepsTheValuesOfParametersThatStay) {
  Query->SetSQLText("SELECT ID FROM CLIENT WHERE WHO = :WHO AND ID > :FROM_ID");
  Query->ParamByName("WHO")->SetAsInteger(0);
  Query->ParamByName("FROM_ID")->SetAsInteger(3);
  Query->Open();
  // Changing the text closes the open query and rebuilds its parameters: WHO is in both texts and
  // keeps its 0, FROM_ID disappears.
  Query->SQL().SetText("SELECT ID FROM CLIENT WHERE WHO = :WHO");
  EXPECT_FALSE(Query->Active());
  ASSERT_EQ(Query->ParamCount(), 1);
  EXPECT_EQ(Query->ParamByName("WHO")->AsInteger(), 0);
  const EOraError e = CatchOraError([&] { Query->ParamByName("FROM_ID"); });
  // The message gives the class and method, then the component's name, then the cause.
  EXPECT_EQ(e.Message(), "TOraQuery.ParamByName: oqClients: Parameter 'FROM_ID' not found");
  EXPECT_THROW(Query->MacroByName("shema"), EOraError);
}

TEST_F(OdaQuery, UnsetParametersGoAsNull) {
  // The parameter exists but is never given a value; DUAL's single row is counted only if NULL is
  // bound.
  Query->SetSQLText("SELECT COUNT(*) AS N FROM DUAL WHERE :P IS NULL");
  Query->Open();
  EXPECT_EQ(Query->FieldByName("N")->AsInteger(), 1);
}

TEST_F(OdaQuery, FilterSqlWorksOnTheServerAndFilterLocally) {
  Query->SetSQLText("SELECT ID, WHO, NAME FROM CLIENT WHERE ID > 0 ORDER BY ID");
  Query->SetFilterSQL(NeutralFilterSQL);
  Query->Open();
  EXPECT_EQ(Query->RecordCount(), 8);
  Query->Close();
  Query->SetFilterSQL("WHO = 1 OR ID = 1");
  // The filter goes in before ORDER BY with both conditions in brackets: without them AND would
  // bind first, and ID = 1 would pass whatever the query's own condition said.
  EXPECT_EQ(Query->FinalSQL(), "SELECT ID, WHO, NAME FROM CLIENT WHERE (ID > 0) AND (WHO = 1 OR ID = 1) ORDER BY ID\r\n");
  Query->Open();
  const int server = Count("SELECT COUNT(*) FROM CLIENT WHERE WHO = 1 OR ID = 1");
  EXPECT_EQ(Query->RecordCount(), server);

  // The local filter hides fetched rows without reopening; a client let in by ID = 1 alone drops
  // out and returns when the filter is off.
  Query->SetFilter("WHO = 1");
  Query->SetFiltered(true);
  EXPECT_EQ(Query->RecordCount(), Count("SELECT COUNT(*) FROM CLIENT WHERE WHO = 1"));
  Query->SetFiltered(false);
  EXPECT_EQ(Query->RecordCount(), server);
}

TEST_F(OdaQuery, EditsStayLocalUntilTheQueryIsReadAgain) {
  Query->SetSQLText("SELECT ID, NAME, '-' AS RCHECK FROM CLIENT ORDER BY ID");
  // A block that does nothing, so Post succeeds without changing the table.
  Query->SQLUpdate().SetText("begin\nnull;\nend;");
  Query->Open();
  const std::string name = Query->FieldByName("NAME")->AsString();
  Query->Edit();
  Query->FieldByName("NAME")->SetAsString("Local");
  Query->FieldByName("RCHECK")->SetAsString("+");
  Query->Post();
  EXPECT_EQ(Query->FieldByName("NAME")->AsString(), "Local");
  // The edited row is the first in ID order, client 1, and the server still has its old name.
  EXPECT_EQ(Session->Connection().Scalar("SELECT NAME FROM CLIENT WHERE ID = 1").AsString(), name);
  Query->Refresh();
  EXPECT_EQ(Query->FieldByName("NAME")->AsString(), name);
  EXPECT_EQ(Query->FieldByName("RCHECK")->AsString(), "-");
}

TEST_F(OdaQuery, ReopeningKeepsTheFieldsSoTheirHandlersStay) {
  Query->SetSQLText("SELECT ID, '-' AS RCHECK FROM CLIENT");
  Query->Open();
  TField* mark = Query->FieldByName("RCHECK");
  int changes = 0;
  mark->OnChange = [&](TField*) { ++changes; };
  Query->Close();
  Query->Open();
  // The handler lives in the field object, so reopening must keep that very object; a new one
  // would lose OnChange and leave this pointer dangling.
  ASSERT_EQ(Query->FieldByName("RCHECK"), mark);
  Query->Edit();
  mark->SetAsString("+");
  EXPECT_EQ(changes, 1);
}

// Columns read into persistent fields of other kinds convert as a value set
// on the field would: integers into texts and flags, texts cut to the
// field's size, numbers into floats.
TEST_F(OdaQuery, FetchedValuesTakeTheKindOfTheirFields) {
  // ID and NAME are selected twice so that one value can be read as two kinds; 4.0 keeps the
  // fraction, so ID 3 gives 0.75.
  Query->SetSQLText("SELECT ID, ID AS ID_TEXT, WHO, NAME, NAME AS SHORT_NAME, ID / 4.0 AS QUARTER FROM CLIENT ORDER BY ID");
  // Fields attached before Open receive the columns matching their names; size 0 leaves the
  // field's size alone.
  auto add = [&](TField* f, const char* name, int size) {
    f->SetFieldName(name);
    if (size > 0) f->SetSize(size);
    f->SetDataSet(Query);
  };
  add(new TIntegerField(&Owner), "ID", 0);
  add(new TStringField(&Owner), "ID_TEXT", 10);
  add(new TBooleanField(&Owner), "WHO", 0);
  add(new TStringField(&Owner), "NAME", 120);
  add(new TStringField(&Owner), "SHORT_NAME", 3);
  add(new TFloatField(&Owner), "QUARTER", 0);
  Query->Open();
  int rows = 0;
  for (; !Query->Eof(); Query->Next(), ++rows) {
    const std::string id = Query->FieldByName("ID")->AsString();
    // The expected value comes straight from the table, untouched by any field's conversion.
    auto scalar = [&](const std::string& expr) {
      return Session->Connection().Scalar("SELECT " + expr + " FROM CLIENT WHERE ID = " + id);
    };
    const std::string name = VarToStr(scalar("NAME"));
    EXPECT_EQ(Query->FieldByName("ID_TEXT")->AsString(), id);
    EXPECT_EQ(Query->FieldByName("WHO")->AsBoolean(), scalar("WHO").AsInteger() != 0) << id;
    EXPECT_EQ(Query->FieldByName("NAME")->AsString(), name);
    EXPECT_EQ(Query->FieldByName("SHORT_NAME")->AsString(), Utf8Copy(name, 0, 3));
    EXPECT_DOUBLE_EQ(Query->FieldByName("QUARTER")->AsFloat(), scalar("ID").AsDouble() / 4) << id;
  }
  EXPECT_EQ(rows, Count("SELECT COUNT(*) FROM CLIENT"));
}

TEST_F(OdaQuery, RefreshRecordReadsTheCurrentRowAgain) {
  auto* smart = new TSmartQuery(&Owner);
  smart->SetName("sqClient");
  smart->SetSession(Session.get());
  smart->SetSQLText("SELECT ID, NAME FROM CLIENT ORDER BY ID");
  // Just a condition, not a whole statement; :ID takes its value from the current row.
  smart->SQLRefresh().SetText("WHERE\n  ID = :ID");
  smart->Open();
  smart->Next();
  const std::string name = smart->FieldByName("NAME")->AsString();
  // Changed behind the query's back, so the new name can appear only through RefreshRecord.
  Session->Connection().ExecSQL("UPDATE CLIENT SET NAME = 'Renamed' WHERE ID = 2");
  smart->RefreshRecord();
  EXPECT_EQ(smart->FieldByName("NAME")->AsString(), "Renamed");
  EXPECT_EQ(smart->RecNo(), 2);
  smart->First();
  // The refresh reread one row: client 1 keeps its name and the position had stayed on row 2.
  EXPECT_NE(smart->FieldByName("NAME")->AsString(), "Renamed");
  Session->Connection().ExecSQL("UPDATE CLIENT SET NAME = :N WHERE ID = 2", {{"N", name}});

  // The current row is client 1 after First; moving it to 1001 makes the refresh condition find
  // nothing, which is an error rather than an empty row.
  Session->Connection().ExecSQL("UPDATE CLIENT SET ID = ID + 1000 WHERE ID = 1");
  const EOraError e = CatchOraError([&] { smart->RefreshRecord(); });
  EXPECT_NE(e.Message().find("Found 0 records"), std::string::npos) << e.Message();
  Session->Connection().ExecSQL("UPDATE CLIENT SET ID = ID - 1000 WHERE ID = 1001");
}

TEST_F(OdaQuery, UnidirectionalReadsForwardOnly) {
  Query->SetSQLText("SELECT ID FROM CLIENT ORDER BY ID");
  Query->SetUnidirectional(true);
  Query->Open();
  int sum = 0;
  for (; !Query->Eof(); Query->Next()) sum += Query->FieldByName("ID")->AsInteger();
  // The IDs 1 to 8 add up to 36, so each row was passed once.
  EXPECT_EQ(sum, 36);
  EXPECT_THROW(Query->Prior(), EDatabaseError);
}

TEST_F(OdaQuery, ReadOnlyFieldsRefuseValues) {
  Query->SetSQLText("SELECT ID, NAME FROM CLIENT");
  Query->Open();
  Query->FieldByName("ID")->ReadOnly = true;  // by design
  // Takes effect here through closing and reopening, and then covers NAME, which has no flag of
  // its own.
  Query->SetReadOnly(true);
  Query->Close();
  Query->Open();
  Query->Edit();
  EXPECT_THROW(Query->FieldByName("NAME")->SetAsString("x"), EDatabaseError);
  // Leaves the edit state before the query is read again.
  Query->Cancel();
  Query->SetReadOnly(false);
  Query->Refresh();
  Query->Edit();
  Query->FieldByName("NAME")->SetAsString("x");
  // The flag set on the field itself must survive both the reopening and the lifting of the
  // query's read-only state.
  EXPECT_TRUE(Query->FieldByName("ID")->ReadOnly);
}

TEST_F(OdaQuery, ExecSqlRunsStatementsAndTellsAfterExecute) {
  Query->SetSQLText("UPDATE CLIENT SET KPP = :KPP WHERE WHO = :WHO");
  Query->ParamByName("KPP")->SetAsString("770101001");
  Query->ParamByName("WHO")->SetAsInteger(1);
  std::vector<bool> executed;
  Query->AfterExecute = [&](TObject* sender, bool result) {
    EXPECT_EQ(sender, Query);
    executed.push_back(result);
  };
  // The update is undone by the rollback below, so the counts must be taken before it, on the same
  // connection that sees the uncommitted rows.
  Session->StartTransaction();
  Query->ExecSQL();
  EXPECT_EQ(Query->RowsAffected(), Count("SELECT COUNT(*) FROM CLIENT WHERE WHO = 1"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CLIENT WHERE KPP = '770101001'"), Query->RowsAffected());
  Session->Rollback();
  // One execution, one call of the handler, with success as its result.
  EXPECT_EQ(executed, std::vector<bool>{true});
}

TEST_F(OdaQuery, PreparedQueriesRunAgainWithNewValues) {
  Query->SetSQLText("SELECT COUNT(*) AS N FROM CLIENT WHERE WHO = :WHO");
  Query->Prepare();
  EXPECT_TRUE(Query->Prepared());
  int total = 0;
  // Clients have WHO 0 or 1, so the two counts together make all eight; a stale bind would count
  // one kind twice.
  for (int who : {0, 1}) {
    Query->ParamByName("WHO")->SetAsInteger(who);
    Query->Open();
    total += Query->FieldByName("N")->AsInteger();
    Query->Close();
  }
  EXPECT_EQ(total, 8);
  // Closing between runs does not give up the preparation; UnPrepare does.
  EXPECT_TRUE(Query->Prepared());
  Query->UnPrepare();
  EXPECT_FALSE(Query->Prepared());
}

TEST_F(OdaQuery, ErrorsNameTheQueryTheSqlAndTheDriversMessage) {
  Query->SetSQLText("SELECT NO_SUCH_COLUMN FROM CLIENT");
  EOraError e = CatchOraError([&] { Query->Open(); });
  EXPECT_TRUE(StartsText("TOraQuery.Open: oqClients: ORA-00904", e.Message())) << e.Message();
  EXPECT_NE(e.Message().find("SELECT NO_SUCH_COLUMN FROM CLIENT"), std::string::npos);
  // The number is the one in the message's ORA-00904.
  EXPECT_EQ(e.ErrorCode(), 904);
  EXPECT_FALSE(Query->Active());

  Query->SetSQLText("INSERT INTO CLIENT (ID) VALUES (1)");
  e = CatchOraError([&] { Query->ExecSQL(); });
  EXPECT_TRUE(StartsText("TOraQuery.ExecSQL: oqClients: ", e.Message())) << e.Message();

  Query->SetSQLText("begin ODA_TEST_PACK.FIND_NAME(:ID, :NAME); end;");
  // No client has the ID -1, so the routine's lookup ends in "no data found", 1403.
  Query->ParamByName("ID")->SetAsInteger(-1);
  e = CatchOraError([&] { Query->ExecSQL(); });
  EXPECT_EQ(e.ErrorCode(), 1403);
  EXPECT_NE(e.Message().find("ORA-01403"), std::string::npos) << e.Message();
}

TEST_F(OdaQuery, CallBlocksRunRoutines) {
  // A bare assignment without begin and end also runs; :RESULT becomes a parameter that receives
  // the function's return value.
  Query->SetSQLText(":RESULT := ZK.ODA_TEST_PACK.ECHO(:P)");
  Query->ParamByName("P")->SetAsString("abc");
  Query->ExecSQL();
  EXPECT_EQ(Query->ParamByName("RESULT")->AsString(), "text:abc");

  Query->SetSQLText("begin ODA_TEST_PACK.CLIENTS(:WHO, :DATASET); end;");
  Query->ParamByName("WHO")->SetAsInteger(0);
  // Opening a call block makes the routine's cursor the rows of the query, and :DATASET takes the
  // cursor type without being set by the caller.
  Query->Open();
  EXPECT_EQ(Query->RecordCount(), Count("SELECT COUNT(*) FROM CLIENT WHERE WHO = 0"));
  EXPECT_EQ(Query->ParamByName("DATASET")->DataType(), ftCursor);

  Query->Close();
  // Arguments by name may come in another order than in the positional call FIND_NAME(:ID, :NAME);
  // :NAME is filled from P_NAME.
  Query->SetSQLText("begin ODA_TEST_PACK.FIND_NAME(P_NAME => :NAME, P_ID => :ID); end;");
  Query->ParamByName("ID")->SetAsInteger(3);
  Query->ExecSQL();
  EXPECT_EQ(Query->ParamByName("NAME")->AsString(),
            Session->Connection().Scalar("SELECT NAME FROM CLIENT WHERE ID = 3").AsString());

  Query->SetSQLText(":RESULT := ODA_TEST_PACK.ECHO(:A, :B)");
  // ECHO ran with one argument above; a second one is refused instead of ignored.
  EXPECT_THROW(Query->ExecSQL(), EOraError);
}

}  // namespace
