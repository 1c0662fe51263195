// The demo operating centre: determinism, coherent numbers, and the
// routines of the common packages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "DemoDatabase.h"

namespace {

// The query's single value as a number. The connection is taken by reference, so a call may pass a
// dereferenced temporary, which lives until the full statement ends.
int Count(IDBConnection& c, const std::string& sql, const TDBParams& params = {}) {
  return c.Scalar(sql, params).AsInteger();
}

// Every row of every table, as text.
std::string Contents(IDBConnection& c) {
  // Two databases are equal for the tests below when these texts are equal, so the text must
  // depend on nothing but the stored data.
  std::string all;
  // Tables come by name and their rows by rowid, since SQL promises no order without ORDER BY and
  // equal databases could otherwise give different texts.
  auto tables = c.OpenQuery("SELECT name FROM ZK.sqlite_master WHERE type = 'table' ORDER BY name");
  while (tables->Next()) {
    const std::string table = tables->Value(0).AsString();
    // A table name cannot be a bind, so it is joined into the text; it comes from the database's
    // own catalogue.
    auto rows = c.OpenQuery("SELECT * FROM ZK." + table + " ORDER BY rowid");
    all += table + "\n";
    while (rows->Next()) {
      // The bar after each value keeps neighbours apart: 1 and 23 give 1|23|, while 12 and 3 give
      // 12|3|.
      for (int i = 0; i < rows->ColumnCount(); ++i) all += VarToStr(rows->Value(i)) + "|";
      all += "\n";
    }
  }
  return all;
}

// Two databases are built apart from the same size and seed, a third with the next seed. The third
// shows that the seed really reaches the data, which equality alone would not.
TEST(SchemaDemo, SameSeedSameDatabase) {
  const TTestDatabase a("det_a", 12, 99), b("det_b", 12, 99), c("det_c", 12, 100);
  const std::string contentA = Contents(*a.Connect());
  EXPECT_EQ(contentA, Contents(*b.Connect()));
  EXPECT_NE(contentA, Contents(*c.Connect()));
}

// Twenty times the clients must bring more than ten times the transactions. The factor is half of
// the proportional one, because the number per client is not fixed by the size.
TEST(SchemaDemo, SizeScalesTheCentre) {
  const TTestDatabase small("small", 2, 1), large("large", 40, 1);
  auto s = small.Connect();
  auto l = large.Connect();
  EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM CLIENT"), 2);
  EXPECT_EQ(Count(*l, "SELECT COUNT(*) FROM CLIENT"), 40);
  EXPECT_GT(Count(*l, "SELECT COUNT(*) FROM TRN"), 10 * Count(*s, "SELECT COUNT(*) FROM TRN"));
}

// gtest makes a new fixture object for each test, so each starts with a connection of its own to
// the shared demo. Tests that commit changes build a separate database instead.
class SchemaDemoData : public ::testing::Test {
 protected:
  TDBConnectionPtr C = DemoDatabase().Connect();
};

// Counts rows that break a link between tables, so each query must give 0.
TEST_F(SchemaDemoData, ReferencesHold) {
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM pragma_foreign_key_check('TRN', 'ZK')"), 0);
  // A LEFT JOIN with IS NULL finds rows that have no partner at all. The inner joins find pairs
  // that exist but disagree, such as a transaction whose card belongs to another client, or one
  // dated outside its shift's opening and closing.
  const char* const orphans[] = {
      "SELECT COUNT(*) FROM CARD k LEFT JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE c.ID IS NULL",
      "SELECT COUNT(*) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD WHERE k.ID_CLIENT <> t.ID_CLIENT",
      "SELECT COUNT(*) FROM TRN t LEFT JOIN TERMINAL m ON m.ID_EMITENT = t.ID_EMITENT AND m.ID_POS = t.ID_POS "
      "AND m.NUM_TERMINAL = t.NUM_TERMINAL WHERE m.RID IS NULL",
      "SELECT COUNT(*) FROM TRN t JOIN WORKLINE w ON w.ID = t.ID_WORKLINE WHERE w.ID_EMITENT <> t.ID_EMITENT "
      "OR w.ID_POS <> t.ID_POS OR w.NUM_TERMINAL <> t.NUM_TERMINAL OR t.DATEOF NOT BETWEEN w.DATE_OPEN AND w.DATE_CLOSE",
      "SELECT COUNT(*) FROM TRN t WHERE NOT EXISTS (SELECT 1 FROM SERVICE s WHERE s.ID = t.ID_SERVICE)",
      "SELECT COUNT(*) FROM CLIENT_GROUP_ITEM gi JOIN CLIENT c ON c.ID = gi.ID_CLIENT "
      "JOIN CLIENT_GROUP g ON g.ID = gi.ID_GROUP WHERE c.WHO <> g.WHO",
  };
  // The query itself is the message, as the loop would otherwise not tell which rule was broken.
  for (const char* sql : orphans) EXPECT_EQ(Count(*C, sql), 0) << sql;
}

TEST_F(SchemaDemoData, AmountsAreQuantityTimesPriceLessDiscount) {
  // Products are allowed 0.011, one unit of the second decimal and a little for floating point:
  // 10.5 times 30.33 is 318.465, and both 318.46 and 318.47 pass. The first rule adds up stored
  // amounts without multiplying, so it is held to 0.001. Operation 1 must have a positive amount
  // and operation 4 a negative one.
  const char* const broken[] = {
      "SELECT COUNT(*) FROM TRN WHERE ABS(AFTER_SUMPRICE - (BEFORE_SUMPRICE - AFTER_DISCOUNT)) > 0.001",
      "SELECT COUNT(*) FROM TRN WHERE ABS(BEFORE_SUMPRICE - ROUND(AMOUNT * BEFORE_PRICE, 2)) > 0.011",
      "SELECT COUNT(*) FROM TRN WHERE ABS(AFTER_SUMPRICE - ROUND(AMOUNT * AFTER_PRICE, 2)) > 0.011",
      "SELECT COUNT(*) FROM TRN WHERE ABS(POS_SUMPRICE - ROUND(AMOUNT * POS_PRICE, 2)) > 0.011",
      "SELECT COUNT(*) FROM TRN WHERE OPERATION = 1 AND (AMOUNT <= 0 OR AFTER_DISCOUNT < 0)",
      "SELECT COUNT(*) FROM TRN WHERE OPERATION = 4 AND AMOUNT >= 0",
      "SELECT COUNT(*) FROM TRN t WHERE IS_FIX_PRICE = 0 AND BEFORE_PRICE <> POS_PRICE",
      "SELECT COUNT(*) FROM PURSE WHERE ID_SERVICE = 1 AND BALANCE < 0",
      "SELECT COUNT(*) FROM ACCOUNT WHERE BALANCE < 0",
  };
  for (const char* sql : broken) EXPECT_EQ(Count(*C, sql), 0) << sql;
  // Service 1, whose purses may not fall below zero by the list above, must be marked as money in
  // the view.
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM V_SERVICE WHERE ID = 1 AND IS_MONEY = 1"), 1);
}

TEST_F(SchemaDemoData, ParamPackDescribesTheCentre) {
  // The routine describes the centre in exactly one row: the first Next must succeed and the
  // second must fail. Some calls here name the schema ZK and some do not, and both forms must
  // resolve.
  auto cursor = C->CallRoutine("ZK.PARAM_PACK.INF_EMITENT", {}).TakeCursor();
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Value(cursor->ColumnIndex("EMITENT")).AsInteger(), 1);
  EXPECT_EQ(cursor->Value(cursor->ColumnIndex("FIRM_NAME")).AsString(), "ООО «Топливный процессинговый центр»");
  EXPECT_EQ(cursor->Value(cursor->ColumnIndex("MARK")).AsInteger(), 1);
  EXPECT_FALSE(cursor->Next());
  EXPECT_EQ(C->CallRoutine("PARAM_PACK.GET_MAIN_MES", {}).Value("RESULT").AsString(), "руб");
  EXPECT_EQ(C->CallRoutine("PARAM_PACK.MAIN_SERVICE", {}).Value("RESULT").AsInteger(), 1);
  EXPECT_EQ(C->CallRoutine("PARAM_PACK.CHECK_ONLINE", {}).Value("RESULT").AsInteger(), 1);
  // Two decimals for amounts, currency and cost agree with the ROUND to 2 that the test of the
  // sums uses.
  for (const char* name : {"DIGITS_AFTER_POINT_AMOUNT", "DIGITS_AFTER_POINT_CURRENCY", "DIGITS_AFTER_POINT_COST"})
    EXPECT_EQ(C->PackageVariable("PARAM_PACK", name).AsInteger(), 2) << name;
  // The package variables must give the same EMITENT and MARK as the row of INF_EMITENT above.
  EXPECT_EQ(C->PackageVariable("PARAM_PACK", "EMITENT").AsInteger(), 1);
  EXPECT_EQ(C->PackageVariable("PARAM_PACK", "MARK").AsInteger(), 1);
}

TEST_F(SchemaDemoData, TheUserComesFromTheSession) {
  // A connection opened without a user is that of ZK, employee 1.
  EXPECT_EQ(C->PackageVariable("PARAM_PACK", "USER_NAME").AsString(), "ZK");
  EXPECT_EQ(C->PackageVariable("PARAM_PACK", "USER_ID").AsInteger(), 1);
  EXPECT_EQ(C->CallRoutine("ZK.GET_USER", {}).Value("RESULT").AsString(),
            C->Scalar("SELECT F_I_O FROM V_EMPLOYE WHERE ID_CHELOVEKA = 1").AsString());
  // A second session opened beside C: each must answer with its own user, and the names are
  // checked against the employee view read through C.
  auto oper2 = DemoDatabase().Connect("user=OPER2");
  EXPECT_EQ(oper2->PackageVariable("PARAM_PACK", "USER_ID").AsInteger(), 2);
  EXPECT_EQ(oper2->CallRoutine("GET_USER", {}).Value("RESULT").AsString(),
            C->Scalar("SELECT F_I_O FROM V_EMPLOYE WHERE ID_CHELOVEKA = 2").AsString());
}

TEST_F(SchemaDemoData, MenuPackRightsAndRuns) {
  const std::string act = "{2B3E3F4C-56F3-4CC6-9B86-C79E39CC0DD0}";
  auto oper2 = DemoDatabase().Connect("user=OPER2");
  // The answer depends on the session's user: the same report is closed to OPER2 and open to ZK.
  EXPECT_EQ(oper2->CallRoutinePositional("MENUPACK.GET_ACTIVE_RIGHTS_REP", {act}).Value("RESULT").AsInteger(), 0);
  EXPECT_EQ(C->CallRoutinePositional("MENUPACK.GET_ACTIVE_RIGHTS_REP", {act}).Value("RESULT").AsInteger(), 1);
  // The run is committed, so it goes into a database of its own and leaves the shared demo as the
  // other tests expect it.
  const TTestDatabase db("runs", 2, 1);
  auto c = db.Connect();
  c->StartTransaction();
  c->CallRoutinePositional("MENUPACK.insert_srv_reports_run", {act});
  c->Commit();
  // Read through a new connection, so the row counts only if the commit reached the database. The
  // identifier was passed in braces and is stored without them, and the run is booked to the
  // session's user, employee 1.
  EXPECT_EQ(Count(*db.Connect(), "SELECT COUNT(*) FROM SRV_REPORTS_RUN WHERE GUID_REPORT = "
                                 "'2B3E3F4C-56F3-4CC6-9B86-C79E39CC0DD0' AND ID_CHELOVEKA = 1"),
            1);
}

TEST_F(SchemaDemoData, TemporaryIdListsByTheirKeys) {
  // The key is taken from the package and not written out, as callers do; it keeps lists of
  // different purposes apart within one table.
  const std::string key = C->PackageVariable("TEMPORARY_TABLES_PACK", "C$_REP_POS_SRVS_LIST").AsString();
  EXPECT_EQ(key, "REP_POS_SRVS_LIST");
  EXPECT_EQ(C->PackageVariable("TEMPORARY_TABLES_PACK", "C$_REP_OBPOUSL_SRV_LIST").AsString(), "REP_OBPOUSL_SRV_LIST");
  // The third argument may be left out: 7 goes in without it, 8 with a 0.
  C->CallRoutinePositional("TEMPORARY_TABLES_PACK.INS_X$TEMP_ID", {key, 7});
  C->CallRoutinePositional("TEMPORARY_TABLES_PACK.INS_X$TEMP_ID", {key, 8, 0});
  C->CallRoutinePositional("TEMPORARY_TABLES_PACK.INS_X$TEMP_SECONDARY_ID", {key, 1, 2});
  C->CallRoutinePositional("TEMPORARY_TABLES_PACK.INS_X$TEMP_CLIENT_NAME", {key, 1, "Клиент"});
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = :T", {{"T", key}}), 2);
  // One row and not two: a value left out is not stored as 0.
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM X$TEMP_ID WHERE VALUE = 0"), 1);
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM X$TEMP_SECONDARY_ID WHERE SID = 2"), 1);
  // Another connection sees none of these rows, so two sessions can use the same key without
  // meeting.
  EXPECT_EQ(Count(*DemoDatabase().Connect(), "SELECT COUNT(*) FROM X$TEMP_ID"), 0);
  C->CallRoutinePositional("TEMPORARY_TABLES_PACK.CLEAR_X$TEMP_ID", {key});
  C->CallRoutinePositional("TEMPORARY_TABLES_PACK.CLEAR_X$TEMP_SECONDARY_ID", {key});
  C->CallRoutinePositional("TEMPORARY_TABLES_PACK.CLEAR_X$TEMP_CLIENT_NAME", {key});
  // The three counts are added so that one comparison shows all the lists empty; a row left in any
  // of them makes the sum positive.
  EXPECT_EQ(Count(*C, "SELECT (SELECT COUNT(*) FROM X$TEMP_ID) + (SELECT COUNT(*) FROM X$TEMP_SECONDARY_ID) + "
                      "(SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME)"),
            0);
}

TEST_F(SchemaDemoData, ServerMarksOfSingleRows) {
  const std::string guid = "0F572AB2-72DA-11D6-B3C3-008048B74763";
  // The identifier is given in braces here and without them in the marks below; the routine has to
  // accept the braced form.
  auto list = C->CallRoutine("TEMP_SELECT_PACK.GET_RCHECK_QUERYLIST", {{"PGUID_SERVICE", "{" + guid + "}"}});
  auto names = list.TakeCursor("RESULT");
  std::vector<std::string> queries;
  while (names->Next()) queries.push_back(names->Value(0).AsString());
  // Compared as a vector, so the order of the names counts as well as the names.
  EXPECT_EQ(queries, (std::vector<std::string>{"OraQuery1", "oqryClientGroups"}));

  for (int i = 0; i < 2; ++i)  // a second mark of the same row changes nothing
    C->CallRoutinePositional("TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT", {guid, "OraQuery1", "000000000000000001"});
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM X$ORDER_LINES_REPORT"), 1);
  C->CallRoutinePositional("TEMP_SELECT_PACK.DEL_ORDER_LINES_REPORT", {guid, "OraQuery1", "000000000000000001"});
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM X$ORDER_LINES_REPORT"), 0);
}

// The master query as a window sends it: its own marks by an outer join,
// its parameters as binds.
TEST_F(SchemaDemoData, MarkAllNoneAndInvertOnTheServer) {
  // Must equal the 'G' written inside the query below, or the marks the routine makes would not
  // join to its rows.
  const std::string guid = "G";
  // The (+) on each condition on x keeps clients without a mark, whose joined columns are NULL and
  // so give '-'. Left off one of them, that condition would drop the unmarked clients from the
  // list.
  const std::string sql =
      "SELECT DECODE(x.guid_service, NULL, '-', '+') AS RCHECK, 0 AS PREDCHECK, v.id, v.who, v.name, v.rowid_query "
      "FROM ZK.V_BGLCLIENT v, ZK.X$ORDER_LINES_REPORT x "
      "WHERE 'G' = x.guid_service(+) AND 'OraQuery1' = x.name_query(+) AND v.rowid_query = x.rowid_query(+) "
      "AND v.WHO = :WHO";
  const int firms = Count(*C, "SELECT COUNT(*) FROM CLIENT WHERE WHO = 1");
  // Passes the query as text and its binds as a flat array of name and value. The kind of marking
  // is read from the package variable, so no number for it is repeated here.
  auto run = [&](const std::string& kind, const Variant& who) {
    C->CallRoutine("ZK.TEMP_SELECT_PACK.RCHECK_ALL",
                   {{"PGUID_SERVICE", guid}, {"PNAME_QUERY", "OraQuery1"}, {"PSQL", sql},
                    {"PTYPERCHECK", C->PackageVariable("TEMP_SELECT_PACK", kind)},
                    {"PBINDS", VarArrayOf({"WHO", who})}});
  };
  auto marked = [&] { return Count(*C, "SELECT COUNT(*) FROM X$ORDER_LINES_REPORT WHERE NAME_QUERY = 'OraQuery1'"); };

  // One firm is marked beforehand so that inverting has something to take away: of 5 firms with 1
  // marked, 4 are marked afterwards.
  C->CallRoutinePositional("TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT",
                           {guid, "OraQuery1", C->Scalar("SELECT MIN(ROWID_QUERY) FROM CLIENT WHERE WHO = 1")});
  run("cnstINVERT", 1);
  EXPECT_EQ(marked(), firms - 1);
  // Starts from the partly marked list, so it must add the missing firm without marking the others
  // twice.
  run("cnstALL", 1);
  EXPECT_EQ(marked(), firms);
  // The window's own query has to see the marks too, not just the table that holds them.
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM (" + sql + ") WHERE RCHECK = '+'", {{"WHO", 1}}), firms);
  run("cnstALL", "1' OR '1' = '1");  // a value, never SQL: it matches no client
  EXPECT_EQ(marked(), firms);
  run("cnstNOT", 1);
  EXPECT_EQ(marked(), 0);
  // Marking reads the clients but must leave them alone, whatever value was bound.
  EXPECT_EQ(Count(*C, "SELECT COUNT(*) FROM CLIENT"), 8);
}

TEST(SchemaDemoTool, WritesTheFileOrExplains) {
  const std::string tool = GetModuleDir() + "/zk_demo_db";  // built beside the tests
  // The tool is a separate program that may not have been built, and then the test is skipped
  // instead of failed.
  if (!FileExists(tool)) GTEST_SKIP() << "zk_demo_db not built";
  // The process id in the name keeps test runs at the same time from writing to one file.
  const std::string out = GetTempDir() + "zk_tool_" + std::to_string(::getpid()) + ".db";
  EXPECT_EQ(std::system((tool + " --out " + out + " --size 3 --seed 5 > /dev/null").c_str()), 0);
  // The connection is a temporary released at the end of this statement, before the file is
  // deleted.
  EXPECT_EQ(Count(*DBConnect("sqlite:" + out), "SELECT COUNT(*) FROM CLIENT"), 3);
  DeleteFile(out);
  // A missing --out and a size that is not a number must both end with a nonzero status. The
  // second must also leave no file, which can be checked because the good one was deleted first.
  EXPECT_NE(std::system((tool + " --size 3 2> /dev/null").c_str()), 0);
  EXPECT_NE(std::system((tool + " --out " + out + " --size x 2> /dev/null").c_str()), 0);
  EXPECT_FALSE(FileExists(out));
  // --help prints the usage on stdout and succeeds.
  for (const char* help : {" --help", " -h", " --out x.db --help"}) {
    // Standard error is thrown away, so text holds just what went to standard output; usage
    // printed to the wrong stream would leave it empty.
    FILE* pipe = ::popen((tool + help + " 2>/dev/null").c_str(), "r");
    std::string text;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    // pclose returns the tool's exit status, and the output has been read to its end by then.
    EXPECT_EQ(::pclose(pipe), 0) << help;
    // rfind from position 0 can match nowhere but at the start, so this asks whether the text
    // begins with the usage line.
    EXPECT_EQ(text.rfind("usage: zk_demo_db --out FILE", 0), 0u) << help << ": " << text;
  }
  // The last of the three calls names an output file before --help; the help must win and nothing
  // be written.
  EXPECT_FALSE(FileExists("x.db"));
}

}  // namespace
