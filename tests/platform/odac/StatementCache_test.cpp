// The connection's cache of prepared statements: reuse with fresh binds,
// statements in use never shared, schema changes, the bound, and routine
// calls going through it.
#include <gtest/gtest.h>

#include "DBDriver.h"
#include "DemoDatabase.h"
#include "StatementCache.h"

namespace {

// Runs statements over one connection and compares the cache's counters around them: Prepared
// grows when a text is made ready anew, while IdleCount is what lies unused and can be lent. A
// statement returns to the idle ones when its cursor is gone, so how long a cursor lives decides
// what the next call may reuse. The database is shared by the tests, so tables made here are
// dropped again.
const char* const CachePackage = R"(
PACKAGE CACHE_PACK;

FUNCTION CLIENTS(P_FROM IN INTEGER, P_DATASET OUT CURSOR) RETURN INTEGER
BEGIN
  OPEN P_DATASET FOR SELECT ID FROM CLIENT WHERE ID >= :P_FROM ORDER BY ID;
  RETURN (SELECT COUNT(*) FROM CLIENT WHERE ID >= :P_FROM);
END;
)";

const TTestDatabase& CacheDatabase() {
  static const TPackageTestDatabase db("cache", 8, 7, CachePackage);
  return db;
}

std::vector<int> Ids(IDBCursor& cursor) {
  std::vector<int> ids;
  while (cursor.Next()) ids.push_back(cursor.Value(0).AsInteger());
  return ids;
}

class StatementCache : public ::testing::Test {
 protected:
  TDBConnectionPtr C = CacheDatabase().Connect();
  // Refers into the connection held by C, so C must stay declared first and must not be reset
  // during a test.
  TDBStatementCache& Cache = *C->StatementCache();
};

TEST_F(StatementCache, ReusedStatementsAreReboundAndKeepNoOldBinds) {
  const std::string sql = "SELECT COALESCE(:V, 'none') FROM DUAL";
  const uint64_t prepared = Cache.Prepared();
  EXPECT_EQ(C->Scalar(sql, {{"V", "a"}}).AsString(), "a");
  EXPECT_EQ(C->Scalar(sql, {{"V", "b"}}).AsString(), "b");
  EXPECT_EQ(C->Scalar(sql).AsString(), "none");  // unbound again: NULL, not "b"
  // Three runs cost one preparation, so the other two were served from the cache.
  EXPECT_EQ(Cache.Prepared(), prepared + 1);
  EXPECT_GE(Cache.Reused(), 2u);
}

TEST_F(StatementCache, AStatementInUseIsNotLentTwice) {
  const std::string sql = "SELECT ID FROM CLIENT WHERE ID >= :F ORDER BY ID";
  auto first = C->OpenQuery(sql, {{"F", 1}});
  ASSERT_TRUE(first->Next());
  // Same text while the first cursor stands on ID 1: rebinding its statement to 3 would spoil the
  // rows still to come, 2 onwards.
  auto second = C->OpenQuery(sql, {{"F", 3}});  // the first cursor goes on reading its own rows
  const std::vector<int> rest = Ids(*first);
  const std::vector<int> from3 = Ids(*second);
  ASSERT_FALSE(from3.empty());
  EXPECT_EQ(from3.front(), 3);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.front(), 2);
}

TEST_F(StatementCache, RoutineCallsReuseTheirStatements) {
  auto call = [&](int from) {
    TDBCallResult r = C->CallRoutine("CACHE_PACK.CLIENTS", {{"P_FROM", from}});
    auto cursor = r.TakeCursor();
    const std::vector<int> ids = Ids(*cursor);
    EXPECT_EQ(static_cast<int>(ids.size()), r.Value("RESULT").AsInteger());
    return ids;
  };
  const std::vector<int> all = call(1);
  const uint64_t prepared = Cache.Prepared();
  const std::vector<int> later = call(5);
  // The first call has already prepared what the routine needs, so a new P_FROM adds nothing.
  EXPECT_EQ(Cache.Prepared(), prepared);
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later.front(), 5);
  // Starting at 5 instead of 1 leaves out IDs 1 to 4.
  EXPECT_EQ(later.size(), all.size() - 4);
  // A cursor kept from one call while the routine runs again.
  TDBCallResult held = C->CallRoutine("CACHE_PACK.CLIENTS", {{"P_FROM", 2}});
  // The held result still owns its open cursor, so this call needs another statement.
  EXPECT_EQ(call(3).front(), 3);
  auto cursor = held.TakeCursor();
  EXPECT_EQ(Ids(*cursor).front(), 2);
}

TEST_F(StatementCache, SchemaChangesDropWhatWasPrepared) {
  C->ExecSQL("CREATE TABLE CACHE_T (A INTEGER)");
  C->ExecSQL("INSERT INTO CACHE_T (A) VALUES (1)");
  // The cursor is a temporary that ends with this expression, which is what puts its statement
  // among the idle ones.
  auto columns = [&] { return C->OpenQuery("SELECT * FROM CACHE_T")->ColumnCount(); };
  EXPECT_EQ(columns(), 1);
  EXPECT_GT(Cache.IdleCount(), 0u);
  C->ExecSQL("DROP TABLE CACHE_T");
  EXPECT_EQ(Cache.IdleCount(), 0u);
  C->ExecSQL("CREATE TABLE CACHE_T (A INTEGER, B VARCHAR2(10), C DATE)");
  EXPECT_EQ(columns(), 3);
  C->ExecSQL("DROP TABLE CACHE_T");

  // The leading keyword decides, whatever its case and after blanks or a comment; CREATE in a
  // literal or a longer word does not count.
  for (const auto& [sql, changes] : std::vector<std::pair<std::string, bool>>{
           {"create table X (A INTEGER)", true},
           {"  DROP TABLE X", true},
           {"-- note\nALTER TABLE X ADD B INTEGER", true},
           {"SELECT 'CREATE' FROM DUAL", false},
           {"INSERT INTO X (A) VALUES (1)", false},
           {"CREATED_BY", false}})
    EXPECT_EQ(TDBStatementCache::ChangesSchema(sql), changes) << sql;
}

TEST_F(StatementCache, KeepsAtMostItsCapacityDroppingTheLeastRecent) {
  Cache.SetCapacity(3);
  auto run = [&](int i) { C->Scalar("SELECT " + std::to_string(i) + " FROM DUAL"); };
  // Of the texts 1 to 5, the last three stay: 3, 4 and 5.
  for (int i = 1; i <= 5; ++i) run(i);
  EXPECT_EQ(Cache.IdleCount(), 3u);
  uint64_t prepared = Cache.Prepared();
  run(5);  // the most recent is kept
  EXPECT_EQ(Cache.Prepared(), prepared);
  run(1);  // the oldest was dropped
  EXPECT_EQ(Cache.Prepared(), prepared + 1);
  Cache.SetCapacity(0);
  EXPECT_EQ(Cache.IdleCount(), 0u);
  prepared = Cache.Prepared();
  run(5);
  run(5);
  // With no capacity nothing is kept, so the same text is prepared twice.
  EXPECT_EQ(Cache.Prepared(), prepared + 2);
}

}  // namespace
