// The SQLite driver against a demo database: binds, types, schemas, the
// session temporary tables, transactions, the Oracle constructs it
// translates, and its errors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "CatchError.h"
#include "DBDriver.h"
#include "DemoDatabase.h"

namespace {

int Count(IDBConnection& c, const std::string& sql, const TDBParams& params = {}) {
  return c.Scalar(sql, params).AsInteger();
}

// GoogleTest builds a new fixture object for each test, so each test gets its own connection, and
// with it its own empty session temporary tables.
class OdacDriver : public ::testing::Test {
 protected:
  TDBConnectionPtr C = DemoDatabase().Connect();
};

// The values hold quotes, a statement end, a bind mark and an ampersand name. Each must come back
// unchanged and match no client, and the equal counts before and after show that the DELETE inside
// one of them never ran.
TEST_F(OdacDriver, BindValuesStayData) {
  const std::vector<std::string> values{"O'Brien", "x'); DELETE FROM CLIENT; --", ":OTHER", "&SHEMA.CLIENT",
                                        "Привет \"мир\""};
  const int clients = Count(*C, "SELECT COUNT(*) FROM CLIENT");
  for (const std::string& v : values) {
    EXPECT_EQ(C->Scalar("SELECT :V AS V FROM DUAL", {{"V", v}}).AsString(), v);
    EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM CLIENT WHERE NAME = :N", {{"N", v}}), 0);
  }
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM CLIENT"), clients);
}

// Names are reported in capitals, once each, in order of first use. One Bind therefore fills both
// :id and :Id, and Bind itself accepts any case and a leading colon. With ID = 1 and STEP = 1 the
// condition selects clients 1 and 1 + 1 = 2.
TEST_F(OdacDriver, BindNamesIgnoreCaseAndRepeat) {
  auto s = C->Prepare("SELECT ID FROM CLIENT WHERE ID = :id OR ID = :Id + :STEP");
  EXPECT_EQ(s->ParamNames(), (std::vector<std::string>{"ID", "STEP"}));
  s->Bind("ID", 1);
  s->Bind(":step", 1);
  auto cursor = s->Open();
  std::vector<int> ids;
  while (cursor->Next()) ids.push_back(cursor->Value(0).AsInteger());
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
  const EDBDriverError e = CatchDriverError([&] { s->Bind("NOPE", 1); });
  EXPECT_EQ(e.ErrorCode(), 1006);
  EXPECT_NE(e.DriverMessage().find("NOPE"), std::string::npos);
}

// Oracle treats an empty string as NULL, and SQLite does not, so the driver has to make the change
// when it binds the value.
TEST_F(OdacDriver, EmptyTextGoesInAsNull) {
  EXPECT_EQ(Count(*C, "SELECT CASE WHEN :S IS NULL THEN 1 ELSE 0 END FROM DUAL", {{"S", ""}}), 1);
}

TEST_F(OdacDriver, ColumnsCarryTheirDeclaredTypes) {
  auto cursor = C->OpenQuery("SELECT ID, SERVICE_NAME, DATEOF, AMOUNT, CARDGRAFNUM, OPERATION FROM V_CLIENTTRN");
  ASSERT_EQ(cursor->ColumnCount(), 6);
  EXPECT_EQ(cursor->Column(0).Type, TDBType::dtInteger);
  EXPECT_EQ(cursor->Column(2).Type, TDBType::dtDate);
  EXPECT_EQ(cursor->Column(3).Type, TDBType::dtFloat);
  EXPECT_EQ(cursor->Column(4).Type, TDBType::dtString);
  EXPECT_EQ(cursor->Column(4).Size, 20);
  EXPECT_EQ(cursor->Column(5).Type, TDBType::dtString);  // an expression: typed by its first value
  EXPECT_EQ(cursor->ColumnIndex("dateof"), 2);
  // The types above are read before the first Next, so they must be known as soon as the cursor is
  // open, and finding the type of OPERATION must not use up the first row.
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Value(2).VarType(), varDate);
  EXPECT_GE(cursor->Value(2).AsDateTime().Value, DemoPeriodBegin().Value);
}

TEST_F(OdacDriver, SysdateFromDualIsTheServerDate) {
  auto cursor = C->OpenQuery("SELECT SYSDATE FROM DUAL");
  ASSERT_EQ(cursor->Column(0).Name, "SYSDATE");
  EXPECT_EQ(cursor->Column(0).Type, TDBType::dtDate);
  ASSERT_TRUE(cursor->Next());
  // A TDateTime counts days, so 1.0 / 24 allows a difference of one hour.
  EXPECT_NEAR(cursor->Value(0).AsDateTime().Value, Now().Value, 1.0 / 24);
  auto named = C->OpenQuery("SELECT sysdate as currdate  FROM dual");
  EXPECT_EQ(named->Column(0).Name, "currdate");
  EXPECT_EQ(named->Column(0).Type, TDBType::dtDate);
}

TEST_F(OdacDriver, DatesGoBothWays) {
  const TDateTime d = EncodeDateTime(2024, 3, 15, 13, 45, 10, 0);
  // The cast makes the first column a date again. The sum stays a plain number, one day being 1.
  auto cursor = C->OpenQuery("SELECT CAST(:D AS DATE) AS D, :D + 1 AS NEXT_DAY_NUMBER FROM DUAL", {{"D", d}});
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Value(0).VarType(), varDate);
  EXPECT_DOUBLE_EQ(cursor->Value(0).AsDateTime().Value, d.Value);
  EXPECT_DOUBLE_EQ(cursor->Value(1).AsDouble(), d.Value + 1);
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM TRN WHERE DATEOF BETWEEN :B AND :E",
                  {{"B", DemoPeriodBegin()}, {"E", TDateTime(DemoPeriodEnd().Value + 1)}}),
            Count(*C, "SELECT COUNT(*) FROM TRN"));
}

TEST_F(OdacDriver, SchemaPrefixResolves) {
  EXPECT_EQ(C->SchemaName(), "ZK");
  EXPECT_TRUE(C->HasSchema("zk"));
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM ZK.V_SERVICE"), 9);
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM V_SERVICE"), 9);
  // The failed statement must be found in the error's context, with the schema prefix as it was
  // written.
  const EDBDriverError e = CatchDriverError([&] { C->Scalar("SELECT COUNT(*) FROM NOBODY.V_SERVICE"); });
  EXPECT_NE(e.Context().find("NOBODY.V_SERVICE"), std::string::npos);
}

TEST_F(OdacDriver, AnotherSchemaAttachesUnderItsName) {
  // The attached database has 3 clients and the demo database 8, so the counts tell which schema a
  // prefix reached. Attaching a second database under a name already in use raises an error.
  const TTestDatabase other("other", 3, 7, "S2");
  C->AttachSchema("S2", other.Path());
  EXPECT_TRUE(C->HasSchema("S2"));
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM S2.CLIENT"), 3);
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM ZK.CLIENT"), 8);
  EXPECT_EQ(C->CallRoutine("S2.PARAM_PACK.MAIN_SERVICE", {}).Value("RESULT").AsInteger(), 1);
  EXPECT_THROW(C->AttachSchema("S2", other.Path()), EDBDriverError);
}

TEST_F(OdacDriver, TemporaryTablesArePrivateToTheConnection) {
  auto other = DemoDatabase().Connect();
  // The name with the schema and the one without reach the same table, hence 2 rows below. They
  // outlive the Commit, yet neither a connection opened earlier nor a new one sees them.
  C->ExecSQL("INSERT INTO ZK.X$TEMP_ID (TYPE, ID) VALUES ('T', 1)");
  C->ExecSQL("INSERT INTO X$TEMP_ID (TYPE, ID) VALUES ('T', 2)");
  C->Commit();
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM ZK.X$TEMP_ID WHERE TYPE = 'T'"), 2);
  EXPECT_EQ(Count(*other, "SELECT COUNT(*) FROM ZK.X$TEMP_ID"), 0);
  EXPECT_EQ(Count(*DemoDatabase().Connect(), "SELECT COUNT(*) FROM X$TEMP_ID"), 0);
}

TEST_F(OdacDriver, TransactionsCommitAndRollBack) {
  // A database of its own, so that the committed row does not reach the tests that share the demo
  // database.
  const TTestDatabase db("tx", 2, 3);
  auto c = db.Connect();
  auto other = db.Connect();
  const std::string insert = "INSERT INTO SRV_REPORTS_RUN (GUID_REPORT, DATEOF) VALUES ('G', SYSDATE)";
  const std::string count = "SELECT COUNT(*) FROM SRV_REPORTS_RUN";
  EXPECT_FALSE(c->InTransaction());
  c->StartTransaction();
  EXPECT_TRUE(c->InTransaction());
  // The refused second start leaves the first transaction open: the insert after it is still
  // undone by the Rollback.
  EXPECT_THROW(c->StartTransaction(), EDBDriverError);
  c->ExecSQL(insert);
  c->Rollback();
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(Count(*c, count), 0);
  c->StartTransaction();
  EXPECT_EQ(c->ExecSQL(insert), 1);
  c->Commit();
  EXPECT_EQ(Count(*other, count), 1);
}

TEST_F(OdacDriver, OuterJoinMarksOfTheMasterQuery) {
  C->ExecSQL("INSERT INTO X$ORDER_LINES_REPORT (GUID_SERVICE, NAME_QUERY, ROWID_QUERY) "
             "SELECT 'G1', 'OraQuery1', ROWID_QUERY FROM CLIENT WHERE ID IN (2, 5)");
  // This is the key of client 3 under another GUID. It must not mark that client, because the join
  // asks for 'G1'.
  C->ExecSQL("INSERT INTO X$ORDER_LINES_REPORT VALUES ('G2', 'OraQuery1', '000000000000000003')");
  // The comparisons with constants carry (+) as well, so they belong to the join condition. As
  // ordinary WHERE filters they would drop the clients without a mark. Clients 2 and 5 are marked
  // for 'G1', which for IDs 1 to 6 gives "-+--+-".
  const std::string sql =
      "SELECT DECODE(x.guid_service, NULL, '-', '+') AS RCHECK, 0 AS PREDCHECK, v.ID, v.NAME, v.ROWID_QUERY\n"
      "FROM ZK.V_BGLCLIENT v, ZK.X$ORDER_LINES_REPORT x\n"
      "WHERE 'G1' = x.guid_service(+)\n"
      "  AND 'OraQuery1' = x.name_query (+)\n"
      "  AND v.rowid_query = x.rowid_query(+)\n"
      "  AND v.ID BETWEEN :LO AND :HI\n"
      "ORDER BY v.ID";
  auto cursor = C->OpenQuery(sql, {{"LO", 1}, {"HI", 6}});
  std::string marks;
  while (cursor->Next()) marks += cursor->Value(0).AsString();
  EXPECT_EQ(marks, "-+--+-");
}

TEST_F(OdacDriver, OuterJoinOfASubqueryAndErrors) {
  const std::string sql =
      "SELECT c.ID, NVL(k.CARDS, 0) AS CARDS FROM CLIENT c, "
      "(SELECT ID_CLIENT, COUNT(*) AS CARDS FROM CARD WHERE STATE = 2 GROUP BY ID_CLIENT) k "
      "WHERE k.ID_CLIENT(+) = c.ID ORDER BY c.ID";
  // All 8 clients must remain, including those for whom the subquery has no row.
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM (" + sql + ")"), 8);
  // An outer join mark under OR is refused with an error and not run as some other join.
  const EDBDriverError e = CatchDriverError(
      [&] { C->OpenQuery("SELECT c.ID FROM CLIENT c, CARD k WHERE k.ID_CLIENT(+) = c.ID OR c.ID = 1"); });
  EXPECT_EQ(e.ErrorCode(), 1416);
}

TEST_F(OdacDriver, RowidIsAnEighteenCharacterKey) {
  auto cursor = C->OpenQuery("SELECT ROWID, c.ROWID AS RID, ROWID_QUERY FROM CLIENT c WHERE ID = 3");
  EXPECT_EQ(cursor->Column(0).Name, "ROWID");
  ASSERT_TRUE(cursor->Next());
  // The key is the client's ID padded with zeros to eighteen characters, and ROWID_QUERY holds the
  // same value.
  EXPECT_EQ(cursor->Value(0).AsString(), "000000000000000003");
  EXPECT_EQ(cursor->Value(1).AsString(), cursor->Value(2).AsString());
}

TEST_F(OdacDriver, StatementErrorsCarryTheSqlAndAnOracleNumber) {
  struct TCase {
    std::string Sql;
    int Code;
  };
  // Each statement stands with the Oracle error number the caller must see in place of SQLite's
  // own code. The one with two statements is refused as a whole, and the client count at the end
  // shows that its DELETE did not run.
  const std::vector<TCase> cases{{"SELECT * FROM NO_SUCH_VIEW", 942},
                                 {"SELECT NO_SUCH_COLUMN FROM CLIENT", 904},
                                 {"SELEC 1", 900},
                                 {"SELECT 1 FROM DUAL; DELETE FROM CLIENT", 933},
                                 {"INSERT INTO SERVICE (ID, NAME, MEASUREMENT, RACTIVE) VALUES (1, 'x', 'y', 1)", 1},
                                 {"INSERT INTO SERVICE (ID, NAME, MEASUREMENT, RACTIVE) VALUES (99, NULL, 'y', 1)", 1400},
                                 {"SELECT TO_NUMBER('abc') FROM DUAL", 1722}};
  for (const TCase& c : cases) {
    const EDBDriverError e = CatchDriverError([&] { C->ExecSQL(c.Sql); });
    EXPECT_EQ(e.ErrorCode(), c.Code) << c.Sql << ": " << e.Message();
    // The context is the exact SQL text, while the message only has to contain it.
    EXPECT_EQ(e.Context(), c.Sql);
    EXPECT_NE(e.Message().find(c.Sql), std::string::npos);
  }
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM CLIENT"), 8);
}

// A statement serves one cursor at a time. The second Open makes the first cursor unusable, so its
// Next raises an error instead of taking rows from the new run, which starts again at client 1.
TEST_F(OdacDriver, ACursorEndsWhenItsStatementRunsAgain) {
  auto s = C->Prepare("SELECT ID FROM CLIENT ORDER BY ID");
  auto first = s->Open();
  ASSERT_TRUE(first->Next());
  auto second = s->Open();
  EXPECT_THROW(first->Next(), EDBDriverError);
  ASSERT_TRUE(second->Next());
  EXPECT_EQ(second->Value(0).AsInteger(), 1);
}

TEST(OdacConnect, BadConnectionsRaiseNamingTheDatabase) {
  const std::string missing = GetTempDir() + "zk_no_such_file.db";
  // Connecting to a missing file must fail, although SQLite by default would create an empty
  // database there.
  EDBDriverError e = CatchDriverError([&] { DBConnect("sqlite:" + missing); });
  EXPECT_EQ(e.ErrorCode(), 12154);
  EXPECT_NE(e.Message().find(missing), std::string::npos);

  const std::string text = GetTempDir() + "zk_not_a_db_" + std::to_string(::getpid()) + ".db";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // connection is tried. The process number in the name keeps parallel runs apart.
  std::ofstream(text) << "this is not a database, only some text long enough to be read as a header.....\n";
  e = CatchDriverError([&] { DBConnect("sqlite:" + text); });
  EXPECT_NE(e.Message().find(text), std::string::npos);
  DeleteFile(text);

  // Both another driver's prefix and a string without any prefix are refused.
  EXPECT_THROW(DBConnect("oracle:ZK@server"), EDBDriverError);
  EXPECT_THROW(DBConnect("no driver at all"), EDBDriverError);
}

// The user name is turned into capitals and is also what SYS_CONTEXT reports. The schema option
// changes the name under which the same database answers, so OTHER.CLIENT has the demo's 8
// clients.
TEST(OdacConnect, OptionsNameTheSchemaAndUser) {
  auto c = DemoDatabase().Connect("user=oper2");
  EXPECT_EQ(c->UserName(), "OPER2");
  EXPECT_EQ(c->Scalar("SELECT SYS_CONTEXT('USERENV', 'SESSION_USER') FROM DUAL").AsString(), "OPER2");
  auto renamed = DemoDatabase().Connect("schema=OTHER");
  EXPECT_EQ(Count(*renamed, "SELECT COUNT(*) FROM OTHER.CLIENT"), 8);
}

}  // namespace
