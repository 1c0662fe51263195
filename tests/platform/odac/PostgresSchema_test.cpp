// The centre's schema on PostgreSQL against the same on SQLite (same demo
// size and seed): every table and view holds the same rows, and every
// reading routine of schema/packages gives the same values and cursor rows,
// run through the same routine runner. Routines added to the packages later
// are called too, with inputs chosen by their parameter names.
#include <gtest/gtest.h>

#include <cmath>

#include "DBRoutines.h"
#include "DemoDatabase.h"
#include "DateTime.h"
#include "PgTestDatabase.h"
#include "SqlLexer.h"

namespace {

// A value as both engines must agree on it: numbers to a thousandth, dates
// to the millisecond, texts exactly.
std::string Canonical(const Variant& v) {
  if (v.IsEmptyOrNull()) return "NULL";
  if (v.VarType() == varDate) return "D" + std::to_string(DateTimeToMilliseconds(v.AsDateTime()));
  if (v.IsNumeric()) {
    char buf[64];
    const double d = v.AsDouble();
    std::snprintf(buf, sizeof buf, "N%.3f", std::fabs(d) < 0.0005 ? 0.0 : d);
    return buf;
  }
  return "S" + VarToStr(v);
}

// Column names compare as data sets find their fields, ignoring case: the
// server folds an unquoted alias to one case, SQLite keeps it as written.
std::vector<std::string> Rows(IDBCursor& cursor) {
  std::vector<std::string> rows;
  while (cursor.Next()) {
    std::string row;
    for (int i = 0; i < cursor.ColumnCount(); ++i) row += SqlUpper(cursor.Column(i).Name) + "=" + Canonical(cursor.Value(i)) + " ";
    rows.push_back(row);
  }
  return rows;
}

class PostgresSchema : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string whyNot;
    const std::string uri = PgTestUri(&whyNot);
    if (uri.empty()) return;
    Schema = new TPgTestSchema(uri, "S");
    TDemoOptions options;
    options.Size = 6;
    options.Seed = 3;
    options.Schema = Schema->Name();
    WriteDemoDatabase(uri, options);
    Lite = new TTestDatabase("pgsame", 6, 3, SqlUpper(Schema->Name()));
  }
  static void TearDownTestSuite() {
    delete Schema;
    delete Lite;
    Schema = nullptr;
    Lite = nullptr;
  }
  void SetUp() override {
    if (!Schema) GTEST_SKIP() << "no PostgreSQL server: ZK_TEST_PG is not set or not reachable";
    Pg = DBConnect(PgUriWith(PgTestUri(), "schema=" + Schema->Name()));
    Sq = Lite->Connect();
  }

  static TPgTestSchema* Schema;
  static TTestDatabase* Lite;
  TDBConnectionPtr Pg, Sq;
};

TPgTestSchema* PostgresSchema::Schema = nullptr;
TTestDatabase* PostgresSchema::Lite = nullptr;

TEST_F(PostgresSchema, EveryTableAndViewHoldsTheSameRows) {
  auto names = Pg->OpenQuery(
      "SELECT UPPER(table_name) FROM information_schema.tables WHERE table_schema = LOWER(:S) "
      "AND UPPER(table_name) NOT IN ('DUAL', 'USER_TABLES', 'ZK$PACKAGE_SOURCE', 'ZK$TEMP_TABLE', 'SRV_REPORTS_RUN') "
      "ORDER BY 1",
      {{"S", Schema->Name()}});
  int compared = 0;
  while (names->Next()) {
    const std::string table = names->Value(0).AsString();
    SCOPED_TRACE(table);
    // Every column in the order: rows compare whatever their physical order.
    auto probe = Pg->OpenQuery("SELECT * FROM " + table + " WHERE 1 = 0");
    std::string order;
    for (int i = 1; i <= probe->ColumnCount(); ++i) order += (i > 1 ? ", " : "") + std::to_string(i);
    const std::string sql = "SELECT * FROM " + table + " ORDER BY " + order;
    auto a = Sq->OpenQuery(sql);
    auto b = Pg->OpenQuery(sql);
    const std::vector<std::string> left = Rows(*a), right = Rows(*b);
    ASSERT_EQ(left.size(), right.size());
    for (size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i], right[i]) << "row " << i;
    ++compared;
  }
  EXPECT_GE(compared, 30);
}

// Inputs by parameter name: a served firm client, the first quarter of
// 2024, flags off, the client's kind; a name nothing matches gets NULL.
Variant InputFor(const TDBRoutineParam& p) {
  const std::string n = p.Name;
  auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
  if (p.Type == TDBType::dtDate)
    return has("END") || has("TO") ? Variant(EncodeDateTime(2024, 3, 31, 23, 59, 59, 0)) : Variant(EncodeDate(2024, 1, 1));
  if (has("CLIENT") && !has("CL_CARD")) return Variant(2);
  if (has("WHO")) return Variant(1);
  if (has("ALL_SERVICE")) return Variant(1);
  if (has("GUID")) return Variant(std::string("{00000000-0000-0000-0000-000000000000}"));
  if (has("TABLE")) return Variant(std::string("CLIENT"));
  if (has("NAME")) return Variant(std::string("Группа"));
  if (p.Type == TDBType::dtInteger || p.Type == TDBType::dtFloat) return Variant(0);
  return Variant::Null();
}

bool Writes(const std::string& name) {
  for (const char* prefix : {"INS", "DEL", "UPD", "ADD", "REMOVE", "CLEAR", "RCHECK", "SET", "SAVE", "MAKE", "CREATE"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// What a call gives: its outputs and its cursors' rows, or its error.
std::vector<std::string> CallResult(IDBConnection& c, const std::string& name, const TDBParams& params) {
  try {
    TDBCallResult r = c.CallRoutine(name, params);
    std::vector<std::string> out;
    for (const auto& signature : c.DescribeRoutine(name))
      for (const TDBRoutineParam& p : signature.Params)
        if (p.IsOutput() && p.Type != TDBType::dtCursor && r.HasValue(p.Name))
          out.push_back(p.Name + "=" + Canonical(r.Value(p.Name)));
    while (r.HasCursor()) {
      auto cursor = r.TakeCursor();
      for (const std::string& row : Rows(*cursor)) out.push_back(row);
    }
    return out;
  } catch (const EDBDriverError& e) {
    return {"error " + std::to_string(e.ErrorCode()) + " " + e.what()};
  }
}

TEST_F(PostgresSchema, EveryReadingRoutineGivesTheSameResult) {
  // Id lists the turnover routines read.
  for (auto* c : {Sq.get(), Pg.get()})
    for (const char* list : {"REP_OBPOUSL_SRV_LIST", "REP_POS_SRVS_LIST"})
      for (int id = 1; id <= 6; ++id)
        c->CallRoutine("TEMPORARY_TABLES_PACK.INS_X$TEMP_ID", {{"P_TYPE", std::string(list)}, {"P_ID", id}});
  auto sources = Sq->OpenQuery("SELECT SOURCE FROM ZK$PACKAGE_SOURCE ORDER BY NAME");
  int called = 0, withRows = 0;
  while (sources->Next()) {
    const TDBPackageDef package = ParsePackageSource(VarToStr(sources->Value(0)));
    for (const TDBRoutineDef& routine : package.Routines) {
      const TDBRoutineSignature& s = routine.Signature;
      if (Writes(SqlUpper(s.Name)) || s.Overload > 1) continue;
      if (SqlUpper(s.Name) == "GET_SESSION") continue;  // the connection's own identity
      TDBParams params;
      for (const TDBRoutineParam& p : s.Params)
        if (p.IsInput()) params.push_back({p.Name, InputFor(p)});
      const std::string name = s.FullName();
      SCOPED_TRACE(name);
      const std::vector<std::string> expected = CallResult(*Sq, name, params);
      if (!expected.empty() && expected[0].rfind("error ", 0) == 0) continue;  // the inputs do not suit it
      const std::vector<std::string> actual = CallResult(*Pg, name, params);
      ASSERT_EQ(expected.size(), actual.size()) << (actual.empty() ? "" : actual[0]);
      for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], actual[i]) << "line " << i;
      ++called;
      withRows += expected.size() > 1;
    }
  }
  EXPECT_GE(called, 20);
  EXPECT_GE(withRows, 8);  // the turnovers found the client's servicings
}

}  // namespace
