// TOraSession: connecting, transactions, session-private state, the
// default session, and what happens to components when a session goes.
#include <gtest/gtest.h>

#include "ComponentsDatabase.h"
#include "SysUtils.h"

namespace {

// Runs TOraSession against the components test database and checks what a session does to the
// objects tied to it. Most tests take sessions from NewSession, attach queries, packages or error
// handlers, then commit, disconnect or free the session and look at what is left. Count goes
// straight to the session's own connection, not through a query component, so it sees that
// session's uncommitted rows and temporary tables. The tests work on shared tables, so a test that
// commits a row has to delete it again.
int Count(TOraSession& s, const std::string& sql) { return s.Connection().Scalar(sql).AsInteger(); }

TEST(OdaSession, ConnectsByItsStringAndTellsUserServerAndSchema) {
  TOraSession session(nullptr);
  session.SetConnectString(ComponentsConnectString());
  session.SetUsername("OPER2");
  int beforeConnect = 0;
  session.BeforeConnect = [&](TObject*) { ++beforeConnect; };
  EXPECT_FALSE(session.Connected());
  EXPECT_EQ(session.Username(), "OPER2");
  session.Connect();
  EXPECT_TRUE(session.Connected());
  // The event fires once per real connect: the second Connect below finds the session open and
  // leaves the counter at 1.
  EXPECT_EQ(beforeConnect, 1);
  EXPECT_EQ(session.Server(), ComponentsDatabase().Path());
  // The schema stays ZK although the user is OPER2, so the login name must not be used to qualify
  // objects.
  EXPECT_EQ(session.Schema(), "ZK");
  EXPECT_EQ(session.Username(), "OPER2");
  session.Connect();
  EXPECT_EQ(beforeConnect, 1);
  session.Disconnect();
  EXPECT_FALSE(session.Connected());
}

TEST(OdaSession, FailuresNameTheSessionAndTheDriversMessage) {
  TOraSession placeholder(nullptr);
  placeholder.SetName("MainSession");
  int asked = 0;
  placeholder.BeforeConnect = [&](TObject*) { ++asked; };
  EOraError e = CatchOraError([&] { placeholder.Connect(); });
  // No connect string was set, yet BeforeConnect has already run when the error comes, so a
  // handler gets its turn before the connect fails.
  EXPECT_EQ(asked, 1);
  EXPECT_NE(e.Message().find("MainSession"), std::string::npos) << e.Message();

  TOraSession missing(nullptr);
  missing.SetName("Missing");
  // The folder does not exist. SQLite would create a missing file but not a missing folder, so the
  // open is bound to fail.
  missing.SetConnectString("sqlite:" + GetTempDir() + "no_such_dir_zk/none.db");
  e = CatchOraError([&] { missing.Connect(); });
  EXPECT_TRUE(StartsText("TOraSession.Connect: Missing: ", e.Message())) << e.Message();
  EXPECT_NE(e.Message().find("none.db"), std::string::npos) << e.Message();

  missing.SetConnectString("oracle:ZK@PROD");
  e = CatchOraError([&] { missing.Connect(); });
  EXPECT_EQ(e.ErrorCode(), 12154);
}

TEST(OdaSession, TransactionsCommitAndRollBack) {
  auto session = NewSession();
  auto other = NewSession("Other");
  const std::string count = "SELECT COUNT(*) FROM SRV_REPORTS_RUN WHERE GUID_REPORT = 'ODA-TX'";
  const std::string insert = "INSERT INTO SRV_REPORTS_RUN (GUID_REPORT, DATEOF) VALUES ('ODA-TX', SYSDATE)";

  session->StartTransaction();
  EXPECT_TRUE(session->InTransaction());
  session->Connection().ExecSQL(insert);
  EXPECT_EQ(Count(*session, count), 1);
  session->Rollback();
  EXPECT_FALSE(session->InTransaction());
  EXPECT_EQ(Count(*session, count), 0);

  session->StartTransaction();
  // The refused second start must leave the first transaction open: the insert and Commit below
  // still belong to it, and the other session then counts 1.
  EXPECT_THROW(session->StartTransaction(), EOraError);
  session->Connection().ExecSQL(insert);
  session->Commit();
  EXPECT_EQ(Count(*other, count), 1);
  // The row is committed by now, so no rollback would remove it; left behind, it would spoil the
  // counts of 1 and 0 on a later run over the same database.
  session->Connection().ExecSQL("DELETE FROM SRV_REPORTS_RUN WHERE GUID_REPORT = 'ODA-TX'");
}

TEST(OdaSession, TemporaryTablesAndPackageStateArePerSession) {
  auto one = NewSession("One");
  auto two = NewSession("Two");
  TOraPackage pack(nullptr);
  pack.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
  pack.SetSession(one.get());
  pack.ExecProc("INS_X$TEMP_ID", {"ODA", 7});
  EXPECT_EQ(Count(*one, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'ODA'"), 1);
  EXPECT_EQ(Count(*two, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'ODA'"), 0);
}

TEST(OdaSession, DataSetsWithoutSessionUseTheDefaultOne) {
  auto session = NewSession();
  TOraQuery query(nullptr);
  query.SetSQLText("SELECT COUNT(*) AS N FROM CLIENT");
  // This holds only while no earlier test has left a default session behind, because the default
  // is shared by the whole process.
  EXPECT_THROW(query.Open(), EOraError);  // no session at all
  SetDefaultSession(session.get());
  query.Open();
  EXPECT_EQ(query.FieldByName("N")->AsInteger(), 8);
  query.Close();
  // Freeing the session must also clear the default, or the next query without a session would
  // reach a destroyed object.
  session.reset();
  EXPECT_EQ(DefaultSession(), nullptr);
}

TEST(OdaSession, ComponentsForgetASessionThatIsFreed) {
  auto session = NewSession();
  TOraQuery query(nullptr);
  TOraPackage pack(nullptr);
  TOraErrorHandler handler(nullptr);
  query.SetSession(session.get());
  pack.SetSession(session.get());
  handler.SetSession(session.get());
  query.SetSQLText("SELECT ID FROM CLIENT");
  query.Open();
  // The session goes first while the query is still open, so it has to close the query and clear
  // the pointer in all three components, which outlive it.
  session.reset();
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(query.Session(), nullptr);
  EXPECT_EQ(pack.Session(), nullptr);
  EXPECT_EQ(handler.Session(), nullptr);
}

TEST(OdaSession, DisconnectClosesTheDataSets) {
  auto session = NewSession();
  TOraQuery query(nullptr);
  query.SetSession(session.get());
  query.SetSQLText("SELECT ID FROM CLIENT");
  query.Prepare();
  query.Open();
  session->Disconnect();
  EXPECT_FALSE(query.Active());
  EXPECT_FALSE(query.Prepared());
  // The query keeps its SQL and session through the disconnect, so Open alone brings back the
  // connection and the 8 rows.
  query.Open();  // connects again
  EXPECT_TRUE(session->Connected());
  EXPECT_EQ(query.RecordCount(), 8);
}

TEST(OdaSession, ErrorHandlersSeeEveryComponentError) {
  auto session = NewSession();
  TOraErrorHandler handler(nullptr);
  handler.SetSession(session.get());
  std::vector<std::string> seen;
  handler.OnError = [&](TObject* sender, const EOraError& e) {
    seen.push_back(static_cast<TComponent*>(sender)->Name() + "|" + std::to_string(e.ErrorCode()));
  };
  TOraQuery query(nullptr);
  query.SetName("oqBad");
  query.SetSession(session.get());
  query.SetSQLText("SELECT * FROM NO_SUCH_TABLE");
  EXPECT_THROW(query.Open(), EOraError);
  // A disabled handler hears nothing but the error is still thrown: two failed opens leave one
  // entry in seen.
  handler.Enabled = false;
  EXPECT_THROW(query.Open(), EOraError);
  EXPECT_EQ(seen, (std::vector<std::string>{"oqBad|942"}));
}

}  // namespace
