// The PostgreSQL driver against a real server (ZK_TEST_PG): binds of every
// type, NULLs, dates, exact amounts, long texts and BLOBs, cursors over many
// rows, the Oracle dialect and functions, routines with outputs and cursors,
// transactions, bulk loads, and errors with their Oracle numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "CatchError.h"
#include "DBDriver.h"
#include "DBRoutines.h"
#include "DateTime.h"
#include "PgTestDatabase.h"
#include "SqlLexer.h"

namespace {

class PostgresDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    Uri = PgTestUri(&whyNot);
    if (Uri.empty()) GTEST_SKIP() << whyNot;
    Schema = std::make_unique<TPgTestSchema>(Uri);
    C = Schema->Connect();
  }

  std::string Uri;
  std::unique_ptr<TPgTestSchema> Schema;
  TDBConnectionPtr C;
};

TEST_F(PostgresDriver, ConnectsWithItsSchemaAndUserAndReachesDualBothWays) {
  EXPECT_EQ(C->DriverName(), "postgresql");
  EXPECT_EQ(C->SchemaName(), SqlUpper(Schema->Name()));
  EXPECT_EQ(C->Scalar("SELECT DUMMY FROM DUAL").AsString(), "X");
  EXPECT_EQ(C->Scalar("SELECT DUMMY FROM " + Schema->Name() + ".DUAL").AsString(), "X");
  EXPECT_TRUE(C->HasSchema(Schema->Name()));
  auto operatorUser = Schema->Connect("user=oper2");
  EXPECT_EQ(operatorUser->UserName(), "OPER2");
  EXPECT_EQ(operatorUser->Scalar("SELECT SYS_CONTEXT('USERENV', 'SESSION_USER') FROM DUAL").AsString(), "OPER2");
}

// A report's rows are sorted in memory, unless the server was told how much
// a session may take.
TEST_F(PostgresDriver, ASessionOfTheServersDefaultSortsInMemoryAndOneToldOtherwiseKeepsIt) {
  const std::string source = C->Scalar("SELECT source FROM pg_catalog.pg_settings WHERE name = 'work_mem'").AsString();
  if (source != "session" && source != "default") GTEST_SKIP() << "this server sets work_mem itself (" << source << ")";
  EXPECT_EQ(C->Scalar("SELECT current_setting('work_mem')").AsString(), "64MB");
  C->ExecSQL("CREATE TABLE S (ID INTEGER, NAME VARCHAR(200))");
  C->ExecSQL("INSERT INTO S SELECT g, repeat('x', 150) || g FROM generate_series(1, 60000) g");
  std::string plan;
  for (auto lines = C->OpenQuery("EXPLAIN (ANALYZE) SELECT * FROM S ORDER BY NAME, ID"); lines->Next();)
    plan += lines->Value(0).AsString() + "\n";
  EXPECT_NE(plan.find("Sort Method: quicksort"), std::string::npos) << plan;
  auto told = Schema->Connect("options=-c%20work_mem%3D8MB");
  EXPECT_EQ(told->Scalar("SELECT current_setting('work_mem')").AsString(), "8MB");
}

TEST_F(PostgresDriver, BindsOfEveryTypeComeBackAsTheyWent) {
  const std::string longText(200000, 'z');
  struct TCase {
    const char* Name;
    Variant Value;
    TDBType Type;
  } cases[] = {
      {"integer", Variant(42), TDBType::dtInteger},
      {"big integer", Variant(int64_t(9000000000123LL)), TDBType::dtInteger},
      {"negative float", Variant(-1234.5678), TDBType::dtFloat},
      {"tenth", Variant(0.1), TDBType::dtFloat},
      {"text in UTF-8", Variant(std::string("Оборот по услугам «АЗС №1»")), TDBType::dtString},
      {"long text", Variant(longText), TDBType::dtString},
      {"date and time", Variant(EncodeDateTime(2024, 2, 29, 23, 59, 58, 123)), TDBType::dtDate},
      {"date before 1900", Variant(EncodeDate(1899, 12, 1)), TDBType::dtDate},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto cursor = C->OpenQuery("SELECT :V AS V FROM DUAL", {{"V", c.Value}});
    ASSERT_TRUE(cursor->Next());
    EXPECT_EQ(cursor->Column(0).Name, "V");
    EXPECT_EQ(cursor->Column(0).Type, c.Type);
    const Variant v = cursor->Value(0);
    if (c.Type == TDBType::dtDate)
      EXPECT_EQ(DateTimeToMilliseconds(v.AsDateTime()), DateTimeToMilliseconds(c.Value.AsDateTime()));
    else if (c.Type == TDBType::dtFloat)
      EXPECT_EQ(v.AsDouble(), c.Value.AsDouble());
    else
      EXPECT_EQ(VarToStr(v), VarToStr(c.Value));
  }
}

// The server's own texts of its values, as the driver reads them: time
// stamps to the nearest millisecond, a half up, and numbers to the double
// that the text rounds to.
TEST_F(PostgresDriver, TheServersTextsOfDatesAndNumbersReadAsTheirValues) {
  const struct {
    const char* Sql;
    Variant Value;
  } cases[] = {
      {"CAST('2024-03-05' AS DATE)", Variant(EncodeDate(2024, 3, 5))},
      {"CAST('2024-03-05 14:30:00' AS TIMESTAMP)", Variant(EncodeDateTime(2024, 3, 5, 14, 30, 0, 0))},
      {"CAST('2024-03-05 14:30:07.25' AS TIMESTAMP)", Variant(EncodeDateTime(2024, 3, 5, 14, 30, 7, 250))},
      {"CAST('2024-03-05 14:30:07.0125' AS TIMESTAMP)", Variant(EncodeDateTime(2024, 3, 5, 14, 30, 7, 13))},
      {"CAST('2024-03-05 14:30:07.0124' AS TIMESTAMP)", Variant(EncodeDateTime(2024, 3, 5, 14, 30, 7, 12))},
      {"CAST('2024-12-31 23:59:59.9996' AS TIMESTAMP)", Variant(EncodeDateTime(2024, 12, 31, 23, 59, 59, 999))},
      {"CAST('1899-12-01 08:00:00.001' AS TIMESTAMP)", Variant(EncodeDateTime(1899, 12, 1, 8, 0, 0, 1))},
      {"CAST(12345.67 AS NUMERIC)", Variant(12345.67)},
      {"CAST(-0.1 AS FLOAT8)", Variant(-0.1)},
      {"CAST(1e-7 AS FLOAT8)", Variant(1e-7)},
      {"CAST(123456789012345678 AS NUMERIC(20))", Variant(int64_t(123456789012345678LL))},
      {"CAST(-42 AS INTEGER)", Variant(-42)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sql);
    const Variant v = C->Scalar(std::string("SELECT ") + c.Sql + " FROM DUAL");
    if (c.Value.VarType() == varDate)
      EXPECT_EQ(DateTimeToMilliseconds(v.AsDateTime()), DateTimeToMilliseconds(c.Value.AsDateTime()));
    else if (c.Value.VarType() == varDouble)
      EXPECT_EQ(v.AsDouble(), c.Value.AsDouble());
    else
      EXPECT_EQ(VarToStr(v), VarToStr(c.Value));
  }
}

// A number's text reads as the double nearest to it, whether it is short
// enough for its digits over a power of ten or takes a full reading.
TEST_F(PostgresDriver, EveryNumbersTextReadsAsTheDoubleNearestToIt) {
  const char* texts[] = {"0.1",     "-0.00",           "2.675",           "0.3",
                         "1e-7",    "123456789012345", "1234567890123.45", "-99999999999999.9",
                         "0.000000000000001", "12345678901234.567", "9007199254740993.5", "4503599627370497.5",
                         "1.7976931348623157e+308", "-4.9e-324", "10.00", "007.50"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    for (const std::string type : {"NUMERIC", "FLOAT8"}) {
      const std::string value = "CAST(CAST(:T AS VARCHAR(40)) AS " + type + ")";
      auto row = C->OpenQuery("SELECT " + value + ", CAST(" + value + " AS VARCHAR(400)) FROM DUAL",
                              {{"T", Variant(std::string(text))}});
      ASSERT_TRUE(row->Next());
      const std::string written = row->Value(1).AsString();  // the server's own text of the number
      const double nearest = std::strtod(written.c_str(), nullptr);
      EXPECT_EQ(row->Value(0).AsDouble(), nearest) << type << " " << written;
      EXPECT_EQ(std::signbit(row->Value(0).AsDouble()), std::signbit(nearest)) << type << " " << written;
    }
  }
  // Booleans read as 1 and 0 beside whole numbers.
  auto rows = C->OpenQuery("SELECT g = 1, g, CAST(g AS NUMERIC(5)) FROM generate_series(1, 2) g ORDER BY 2");
  for (int g = 1; g <= 2; ++g) {
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->Value(0).AsInteger(), g == 1 ? 1 : 0);
    EXPECT_EQ(rows->Value(1).AsInteger(), g);
    EXPECT_EQ(rows->Value(2).AsInteger(), g);
  }
}

// Data sets read rows through the cursor's value view, without Variants;
// what it gives must be what Value gives, row by row, and it leaves to Value
// what it cannot give as it is (BLOBs, dates of an odd form).
TEST_F(PostgresDriver, ACursorsValueViewGivesWhatItsValuesAre) {
  auto rows = C->OpenQuery(
      "SELECT g, CAST(g AS BIGINT) * 3000000000, CAST(g AS NUMERIC(20)), CAST(g + 0.25 AS NUMERIC), "
      "CAST(CASE WHEN g = 1 THEN 'NaN' ELSE '1.5' END AS FLOAT8), g = 1, "
      "CAST('2024-03-05 14:30:07.25' AS TIMESTAMP) + g * INTERVAL '1 day', CAST('2024-03-05' AS DATE), "
      "CASE WHEN g = 1 THEN 'Обслуживание' ELSE 'Возврат' END, CAST(NULL AS VARCHAR(10)), "
      "CAST('\\x00ff' AS BYTEA), CAST('infinity' AS TIMESTAMP) FROM generate_series(1, 2) g ORDER BY 1");
  using K = IDBCursor::TValueView;
  const K::TKind kinds[] = {K::Integer, K::Integer, K::Integer, K::Float, K::Float,
                            K::Integer, K::Date,    K::Date,    K::Text,  K::Null};
  const int viewless[] = {10, 11};  // the BLOB and the date the parser does not read
  for (int row = 1; row <= 2; ++row) {
    ASSERT_TRUE(rows->Next());
    for (int i = 0; i < rows->ColumnCount(); ++i) {
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(i));
      IDBCursor::TValueView view;
      const bool given = rows->ValueView(i, view);
      EXPECT_EQ(given, std::find(std::begin(viewless), std::end(viewless), i) == std::end(viewless));
      if (!given) continue;
      EXPECT_EQ(view.Kind, kinds[i]);
      const Variant value = rows->Value(i);
      switch (view.Kind) {
        case IDBCursor::TValueView::Null: EXPECT_TRUE(value.IsNull()); break;
        case IDBCursor::TValueView::Integer: EXPECT_EQ(VarToStr(value), std::to_string(view.I)); break;
        case IDBCursor::TValueView::Float:
          if (std::isnan(view.F))
            EXPECT_TRUE(std::isnan(value.AsDouble()));
          else
            EXPECT_EQ(value.AsDouble(), view.F);
          break;
        case IDBCursor::TValueView::Date:
          EXPECT_EQ(value.VarType(), varDate);
          EXPECT_EQ(value.AsDouble(), view.F);
          break;
        case IDBCursor::TValueView::Text: EXPECT_EQ(value.AsString(), std::string(view.S)); break;
      }
    }
  }
  EXPECT_FALSE(rows->Next());
}

TEST_F(PostgresDriver, NullsAndEmptyTextsAreNullAsInOracle) {
  C->ExecSQL("CREATE TABLE T (ID INTEGER, NAME VARCHAR2(20), D DATE, N NUMBER(12,2))");
  C->ExecSQL("INSERT INTO T (ID, NAME, D, N) VALUES (:ID, :NAME, :D, :N)",
             {{"ID", 1}, {"NAME", std::string()}, {"D", Variant::Null()}, {"N", Variant::Null()}});
  auto row = C->OpenQuery("SELECT NAME, D, N, NVL(NAME, 'none'), NVL(N, 0) + 1 FROM T");
  ASSERT_TRUE(row->Next());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(row->Value(i).IsNull()) << i;
  EXPECT_EQ(row->Value(3).AsString(), "none");
  EXPECT_EQ(row->Value(4).AsDouble(), 1.0);
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM T WHERE NAME IS NULL").AsInteger(), 1);
}

TEST_F(PostgresDriver, AmountsAreExactAndWholeColumnsAreIntegers) {
  C->ExecSQL("CREATE TABLE PAY (ID INTEGER, AMOUNT NUMBER(14,2), QTY NUMBER(10))");
  auto insert = C->Prepare("INSERT INTO PAY (ID, AMOUNT, QTY) VALUES (:ID, :AMOUNT, :QTY)");
  for (int i = 0; i < 1000; ++i) {
    insert->Bind({{"ID", i}, {"AMOUNT", 0.1}, {"QTY", 3}});
    insert->Execute();
  }
  auto sums = C->OpenQuery("SELECT SUM(AMOUNT), SUM(QTY), QTY, COUNT(*), 7 / 2 FROM PAY GROUP BY QTY");
  ASSERT_TRUE(sums->Next());
  EXPECT_EQ(sums->Value(0).AsDouble(), 100.0);  // a binary sum of 0.1 would be 99.9999999999986
  EXPECT_EQ(sums->Column(1).Type, TDBType::dtFloat);
  EXPECT_EQ(sums->Value(1).AsDouble(), 3000.0);
  EXPECT_EQ(sums->Column(2).Type, TDBType::dtInteger);
  EXPECT_EQ(sums->Column(3).Type, TDBType::dtInteger);
  EXPECT_EQ(sums->Value(3).AsInteger(), 1000);
  EXPECT_EQ(sums->Value(4).AsDouble(), 3.5);  // Oracle divides as decimals
  EXPECT_EQ(C->Scalar("SELECT ROUND(:X, 2) FROM DUAL", {{"X", 2.675}}).AsDouble(), 2.68);
}

TEST_F(PostgresDriver, BlobsKeepEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += bytes;
  C->ExecSQL("CREATE TABLE B (ID INTEGER, DATA BLOB)");
  auto insert = C->Prepare("INSERT INTO B (ID, DATA) VALUES (1, :DATA)");
  insert->Bind("DATA", Variant(bytes), TDBType::dtBlob);
  insert->Execute();
  auto row = C->OpenQuery("SELECT DATA FROM B");
  ASSERT_TRUE(row->Next());
  EXPECT_EQ(row->Column(0).Type, TDBType::dtBlob);
  EXPECT_EQ(row->Value(0).AsString(), bytes);
}

TEST_F(PostgresDriver, DateArithmeticAndDateFunctionsWorkInDays) {
  const Variant d(EncodeDateTime(2024, 1, 31, 15, 30, 0, 0));
  struct TCase {
    const char* Sql;
    TDateTime Expected;
  } cases[] = {
      {"SELECT TRUNC(:D) FROM DUAL", EncodeDate(2024, 1, 31)},
      {"SELECT TRUNC(:D) + 1 FROM DUAL", EncodeDate(2024, 2, 1)},
      {"SELECT :D - 0.5 FROM DUAL", EncodeDateTime(2024, 1, 31, 3, 30, 0, 0)},
      {"SELECT TRUNC(:D, 'MM') FROM DUAL", EncodeDate(2024, 1, 1)},
      {"SELECT TRUNC(:D, 'Q') FROM DUAL", EncodeDate(2024, 1, 1)},
      {"SELECT TRUNC(ADD_MONTHS(:D, 1)) FROM DUAL", EncodeDate(2024, 2, 29)},
      {"SELECT TRUNC(LAST_DAY(ADD_MONTHS(:D, 1))) FROM DUAL", EncodeDate(2024, 2, 29)},
      {"SELECT TO_DATE('05.03.2024 10:20:30', 'DD.MM.YYYY HH24:MI:SS') FROM DUAL", EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)},
      {"SELECT ROUND(:D) FROM DUAL", EncodeDate(2024, 2, 1)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    const std::string sql = c.Sql;
    const Variant v = sql.find(":D") != std::string::npos ? C->Scalar(sql, {{"D", d}}) : C->Scalar(sql);
    ASSERT_EQ(v.VarType(), varDate) << VarToStr(v);
    EXPECT_EQ(DateTimeToMilliseconds(v.AsDateTime()), DateTimeToMilliseconds(c.Expected));
  }
  EXPECT_EQ(C->Scalar("SELECT :B - :A FROM DUAL",
                      {{"A", Variant(EncodeDate(2024, 1, 1))}, {"B", Variant(EncodeDateTime(2024, 1, 3, 12, 0, 0, 0))}})
                .AsDouble(),
            2.5);
  EXPECT_EQ(C->Scalar("SELECT TO_CHAR(:D, 'DD.MM.YYYY HH24:MI:SS') FROM DUAL", {{"D", d}}).AsString(),
            "31.01.2024 15:30:00");
  EXPECT_EQ(C->Scalar("SELECT MONTHS_BETWEEN(TO_DATE('31.03.2024', 'DD.MM.YYYY'), TO_DATE('29.02.2024', 'DD.MM.YYYY')) "
                      "FROM DUAL").AsDouble(),
            1.0);
  const double now = C->Scalar("SELECT SYSDATE FROM DUAL").AsDouble();
  EXPECT_LT(std::fabs(now - static_cast<double>(Now())), 1.0 / 24 * 15);  // same day, whatever the zone
}

TEST_F(PostgresDriver, OracleFunctionsGiveOraclesResults) {
  struct TCase {
    const char* Expression;
    const char* Expected;
  } cases[] = {
      {"NVL(NULL, 5)", "5"},
      {"NVL2(NULL, 'a', 'b')", "b"},
      {"NVL2('x', 'a', 'b')", "a"},
      {"DECODE(NULL, NULL, 'null matches', 'no')", "null matches"},
      {"DECODE(2, 1, 'one', 2, 'two', 'other')", "two"},
      {"DECODE(3, 1, 'one', 2, 'two', 'other')", "other"},
      {"DECODE(3, 1, 'one')", ""},
      {"GREATEST(3, 7, 5)", "7"},
      {"LEAST(3, 7, 5)", "3"},
      {"GREATEST(3, NULL, 5)", ""},
      {"LEAST(2.5, 7)", "2,5"},
      {"SIGN(-4)", "-1"},
      {"TRUNC(-1.5)", "-1"},
      {"TO_CHAR(TRUNC(2.789, 1))", "2.7"},
      {"TO_CHAR(TRUNC(:N, :D))", "2.7"},
      {"ROUND(-2.5)", "-3"},
      {"INSTR('abcabc', 'c', 1, 2)", "6"},
      {"INSTR('abcabc', 'b', -1)", "5"},
      {"INSTR('abc', 'z')", "0"},
      {"SUBSTR('привет', 2, 3)", "рив"},
      {"SUBSTR('abc', -2)", "bc"},
      {"SUBSTR('abc', 0, 1)", "a"},
      {"LPAD('7', 3, '0')", "007"},
      {"RPAD('ab', 4, '*')", "ab**"},
      {"TO_NUMBER('12,5') * 2", "25"},
      {"TO_CHAR(0.5)", ".5"},
      {"TO_CHAR(1234.5, 'FM999990D00')", "1234,50"},
      {"TO_CHAR(1234567.891, 'FM999G999G990D00')", "1 234 567,89"},
      {"TO_CHAR(42, '0000')", " 0042"},
      {"UPPER('счёт')", "СЧЁТ"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expression);
    const std::string sql = std::string("SELECT ") + c.Expression + " FROM DUAL";
    const Variant v = sql.find(":N") != std::string::npos ? C->Scalar(sql, {{"N", 2.789}, {"D", 1}}) : C->Scalar(sql);
    EXPECT_EQ(VarToStr(v), c.Expected);
  }
}

TEST_F(PostgresDriver, QuotedOuterJoinsRowidsAndSchemaNamesRun) {
  C->ExecSQL("CREATE TABLE A (ID INTEGER, NAME VARCHAR2(10))");
  C->ExecSQL("CREATE TABLE B (ID_A INTEGER, QTY NUMBER(10))");
  C->ExecSQL("INSERT INTO A (ID, NAME) VALUES (1, 'one')");
  C->ExecSQL("INSERT INTO A (ID, NAME) VALUES (2, 'two')");
  C->ExecSQL("INSERT INTO " + Schema->Name() + ".B (ID_A, QTY) VALUES (1, 10)");
  auto rows = C->OpenQuery("SELECT a.NAME, b.QTY FROM " + Schema->Name() +
                           ".A a, B b WHERE b.ID_A(+) = a.ID ORDER BY a.ID");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Value(1).AsInteger(), 10);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Value(0).AsString(), "two");
  EXPECT_TRUE(rows->Value(1).IsNull());
  EXPECT_FALSE(rows->Next());
  auto ids = C->OpenQuery("SELECT ROWID, a.ROWID FROM A a ORDER BY ID");
  ASSERT_TRUE(ids->Next());
  EXPECT_EQ(ids->Column(0).Name, "ROWID");
  EXPECT_EQ(ids->Value(0).AsString().size(), 18u);
  EXPECT_EQ(ids->Value(0).AsString(), ids->Value(1).AsString());
  ASSERT_TRUE(ids->Next());
  const std::string second = ids->Value(0).AsString();
  EXPECT_EQ(C->Scalar("SELECT NAME FROM A WHERE ROWID = :R", {{"R", second}}).AsString(), "two");
}

TEST_F(PostgresDriver, CursorsStreamManyRowsFromTheServerInChunks) {
  C->ExecSQL("CREATE TABLE MANY (ID INTEGER, AMOUNT NUMBER(14,2))");
  C->ExecSQL("INSERT INTO MANY (ID, AMOUNT) SELECT g, g * 0.01 FROM generate_series(1, 120000) g");
  auto rows = C->OpenQuery("SELECT ID, AMOUNT FROM MANY ORDER BY ID");
  int64_t count = 0;
  double sum = 0;
  bool seenOpenCursor = false;
  while (rows->Next()) {
    ++count;
    sum += rows->Value(1).AsDouble();
    EXPECT_EQ(rows->Value(0).AsInteger(), count);
    // The rows stay on the server: its cursor is open while we read.
    if (count == 5000) seenOpenCursor = C->Scalar("SELECT COUNT(*) FROM pg_cursors").AsInteger() >= 1;
    if (count != rows->Value(0).AsInteger()) break;
  }
  EXPECT_EQ(count, 120000);
  EXPECT_NEAR(sum, 72000600.0, 0.5);
  EXPECT_TRUE(seenOpenCursor);
  // Two cursors of one connection read side by side.
  auto a = C->OpenQuery("SELECT ID FROM MANY WHERE ID <= 3 ORDER BY ID");
  auto b = C->OpenQuery("SELECT ID FROM MANY WHERE ID <= 3 ORDER BY ID DESC");
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(a->Next());
    ASSERT_TRUE(b->Next());
    EXPECT_EQ(a->Value(0).AsInteger(), i);
    EXPECT_EQ(b->Value(0).AsInteger(), 4 - i);
  }
}

TEST_F(PostgresDriver, ErrorsCarryTheirOracleNumbersAndTheServersMessage) {
  C->ExecSQL("CREATE TABLE U (ID INTEGER PRIMARY KEY, NAME VARCHAR2(5) NOT NULL)");
  C->ExecSQL("INSERT INTO U (ID, NAME) VALUES (1, 'a')");
  struct TCase {
    const char* Sql;
    int Code;
    const char* Text;
  } cases[] = {
      {"INSERT INTO U (ID, NAME) VALUES (1, 'b')", ora::UniqueConstraint, "duplicate key"},
      {"INSERT INTO U (ID, NAME) VALUES (2, NULL)", ora::CannotInsertNull, "null value"},
      {"SELECT * FROM NO_SUCH_TABLE", ora::TableNotFound, "no_such_table"},
      {"SELECT NO_SUCH_COLUMN FROM U", ora::InvalidIdentifier, "no_such_column"},
      {"SELECT TO_NUMBER('x1') FROM DUAL", ora::InvalidNumber, "invalid number"},
      {"SELECT 1 / 0 FROM DUAL", 1476, "division by zero"},
      {"INSERT INTO U (ID, NAME) VALUES (3, 'toolong')", 12899, "too long"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    const EDBDriverError e = CatchDriverError([&] { C->ExecSQL(c.Sql); });
    EXPECT_EQ(e.ErrorCode(), c.Code);
    EXPECT_NE(e.DriverMessage().find(c.Text), std::string::npos) << e.DriverMessage();
    EXPECT_EQ(e.DriverMessage().rfind("ORA-", 0), 0u) << e.DriverMessage();
    EXPECT_EQ(e.Context(), c.Sql);
  }
  EXPECT_EQ(CatchDriverError([&] { C->ExecSQL("SELECT :NOPE FROM DUAL", {{"OTHER", 1}}); }).ErrorCode(), 1006);
  EXPECT_EQ(CatchDriverError([&] { DBConnect(PgUriWith(Uri, "schema=bad-name")); }).ErrorCode(),
            ora::InvalidIdentifier);
  EXPECT_EQ(CatchDriverError([&] { DBConnect("postgresql://zk@/zk?host=/nonexistent"); }).ErrorCode(),
            ora::CannotConnect);
}

TEST_F(PostgresDriver, ALockHeldByAnotherSessionTimesOutAsResourceBusy) {
  C->ExecSQL("CREATE TABLE L (ID INTEGER PRIMARY KEY, N INTEGER)");
  C->ExecSQL("INSERT INTO L (ID, N) VALUES (1, 0)");
  auto other = Schema->Connect();
  other->StartTransaction();
  other->ExecSQL("UPDATE L SET N = N + 1 WHERE ID = 1");
  C->ExecSQL("SET lock_timeout TO '200ms'");
  const EDBDriverError e = CatchDriverError([&] { C->ExecSQL("UPDATE L SET N = N + 1 WHERE ID = 1"); });
  EXPECT_EQ(e.ErrorCode(), ora::ResourceBusy);
  EXPECT_NE(e.DriverMessage().find("lock"), std::string::npos) << e.DriverMessage();
  other->Commit();
  C->ExecSQL("UPDATE L SET N = N + 1 WHERE ID = 1");
  EXPECT_EQ(C->Scalar("SELECT N FROM L").AsInteger(), 2);
}

TEST_F(PostgresDriver, ARowLockHoldsTheOtherSessionUntilCommit) {
  C->ExecSQL("CREATE TABLE L (ID INTEGER PRIMARY KEY, N INTEGER)");
  C->ExecSQL("INSERT INTO L (ID, N) VALUES (1, 7)");
  auto other = Schema->Connect();
  other->ExecSQL("SET lock_timeout TO '200ms'");
  C->StartTransaction();
  auto locked = C->OpenQuery("SELECT N FROM L WHERE ID = :ID FOR UPDATE", {{"ID", 1}});
  ASSERT_TRUE(locked->Next());
  EXPECT_EQ(locked->Value(0).AsInteger(), 7);
  EXPECT_EQ(CatchDriverError([&] { other->OpenQuery("SELECT N FROM L WHERE ID = 1 FOR UPDATE NOWAIT"); }).ErrorCode(),
            ora::ResourceBusy);
  EXPECT_EQ(other->Scalar("SELECT N FROM L WHERE ID = 1").AsInteger(), 7);  // reading does not wait
  C->Commit();
  EXPECT_EQ(other->Scalar("SELECT N FROM L WHERE ID = 1 FOR UPDATE").AsInteger(), 7);
}

TEST_F(PostgresDriver, AFailingStatementLeavesTheTransactionUsable) {
  C->ExecSQL("CREATE TABLE U (ID INTEGER PRIMARY KEY)");
  C->StartTransaction();
  C->ExecSQL("INSERT INTO U (ID) VALUES (1)");
  EXPECT_EQ(CatchDriverError([&] { C->ExecSQL("INSERT INTO U (ID) VALUES (1)"); }).ErrorCode(), ora::UniqueConstraint);
  C->ExecSQL("INSERT INTO U (ID) VALUES (2)");
  EXPECT_TRUE(C->InTransaction());
  C->Commit();
  EXPECT_FALSE(C->InTransaction());
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM U").AsInteger(), 2);
  // The transaction's first statement fails (the transaction begins with it).
  C->StartTransaction();
  EXPECT_EQ(CatchDriverError([&] { C->ExecSQL("INSERT INTO U (ID) VALUES (1)"); }).ErrorCode(), ora::UniqueConstraint);
  EXPECT_TRUE(C->InTransaction());
  C->ExecSQL("INSERT INTO U (ID) VALUES (3)");
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM U").AsInteger(), 3);
  C->Rollback();
  EXPECT_FALSE(C->InTransaction());
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM U").AsInteger(), 2);
}

// The statements the server keeps prepared for this session, by their text.
int PreparedOnServer(IDBConnection& c, const std::string& like) {
  return c.Scalar("SELECT COUNT(*) FROM pg_prepared_statements WHERE UPPER(statement) LIKE :T", {{"T", like}}).AsInteger();
}

TEST_F(PostgresDriver, StatementsWithBindsArePreparedOnceOnTheServerAndStayRight) {
  TEvenRuns even;  // a slow run on a busy machine would have the statement prepared afresh or not at all
  C->ExecSQL("CREATE TABLE P (ID INTEGER PRIMARY KEY, NAME VARCHAR2(20))");
  const std::string insert = "INSERT INTO P (ID, NAME) VALUES (:ID, :NAME)";
  for (int id = 1; id <= 5; ++id) C->ExecSQL(insert, {{"ID", id}, {"NAME", "n" + std::to_string(id)}});
  EXPECT_EQ(PreparedOnServer(*C, "INSERT INTO P %"), 1);
  // Another bind type is another plan; a NULL keeps its own.
  C->ExecSQL(insert, {{"ID", 6}, {"NAME", Variant::Null()}});
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM P WHERE NAME IS NULL").AsInteger(), 1);

  // A failure inside a transaction undoes only itself; the kept statement still runs.
  C->StartTransaction();
  EXPECT_EQ(CatchDriverError([&] { C->ExecSQL(insert, {{"ID", 1}, {"NAME", "dup"}}); }).ErrorCode(),
            ora::UniqueConstraint);
  C->ExecSQL(insert, {{"ID", 7}, {"NAME", "n7"}});
  C->Rollback();
  C->ExecSQL(insert, {{"ID", 7}, {"NAME", "n7"}});
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM P").AsInteger(), 7);

  // A change of the table forgets the plans, and the statement follows the new shape.
  C->ExecSQL("ALTER TABLE P ADD NOTE VARCHAR(10) DEFAULT 'new'");
  C->ExecSQL("UPDATE P SET NAME = :NAME WHERE ID = :ID", {{"ID", 7}, {"NAME", "seven"}});
  C->ExecSQL(insert, {{"ID", 8}, {"NAME", "n8"}});
  EXPECT_EQ(PreparedOnServer(*C, "INSERT INTO P %"), 1);
  EXPECT_EQ(C->Scalar("SELECT NAME || '/' || NOTE FROM P WHERE ID = 7").AsString(), "seven/new");
  EXPECT_EQ(C->Scalar("SELECT NOTE FROM P WHERE ID = 8").AsString(), "new");

  // A statement the server refuses is not kept.
  EXPECT_NE(CatchDriverError([&] { C->ExecSQL("UPDATE P SET NOPE = :V", {{"V", 1}}); }).ErrorCode(), 0);
  EXPECT_EQ(PreparedOnServer(*C, "UPDATE P SET NOPE%"), 0);
}

TEST_F(PostgresDriver, KeptServerStatementsAreBoundedOldestFirst) {
  C->ExecSQL("CREATE TABLE Q (ID INTEGER)");
  for (int i = 0; i < 300; ++i)
    C->ExecSQL("INSERT INTO Q (ID) VALUES (:ID + " + std::to_string(i) + ")", {{"ID", 1}});
  C->ExecSQL("INSERT INTO Q (ID) VALUES (:ID)", {{"ID", 1}});  // deallocates what fell out
  const int kept = PreparedOnServer(*C, "INSERT INTO Q %");
  EXPECT_GT(kept, 100);
  EXPECT_LE(kept, 257);
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM Q").AsInteger(), 301);
}

// The rows of a cursor's first column as integers.
std::vector<int64_t> Ids(IDBCursor& cursor) {
  std::vector<int64_t> ids;
  while (cursor.Next()) ids.push_back(cursor.Value(0).AsInt64());
  return ids;
}

std::vector<int64_t> Range(int64_t first, int64_t last) {
  std::vector<int64_t> ids;
  for (int64_t i = first; i <= last; ++i) ids.push_back(i);
  return ids;
}

const char* const TestPackage = R"(PACKAGE ACCOUNTS_PACK;
CONSTANT C$_LIST VARCHAR2 := 'ACC_LIST';
VARIABLE CALLS INTEGER := 0;
PROCEDURE ADD_ACCOUNT(P_ID IN NUMBER, P_NAME IN VARCHAR2, P_COUNT OUT INTEGER, P_NAME_BACK IN OUT VARCHAR2)
BEGIN
  INSERT INTO ACC (ID, NAME, OPENED) VALUES (:P_ID, :P_NAME, TO_DATE('01.02.2024', 'DD.MM.YYYY'));
  P_COUNT := (SELECT COUNT(*) FROM ACC);
  P_NAME_BACK := UPPER(:P_NAME_BACK);
  CALLS := :CALLS + 1;
END;
PROCEDURE LIST(P_FROM IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR SELECT ID, NAME, OPENED FROM ACC WHERE ID >= :P_FROM ORDER BY ID;
END;
FUNCTION NAME_OF(P_ID IN NUMBER) RETURN VARCHAR2
BEGIN
  SELECT NAME INTO RESULT FROM ACC WHERE ID = :P_ID;
  RETURN :RESULT;
END;
PROCEDURE ADD_TWICE(P_ID IN NUMBER)
BEGIN
  INSERT INTO ACC (ID, NAME) VALUES (:P_ID + 1000, 'first');
  INSERT INTO ACC (ID, NAME) VALUES (:P_ID, 'second');
END;
PROCEDURE REMEMBER(P_ID IN NUMBER)
BEGIN
  INSERT INTO X$TEMP_ID (TYPE, ID) VALUES (:C$_LIST, :P_ID);
END;
FUNCTION REMEMBERED RETURN INTEGER
BEGIN
  RETURN (SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = :C$_LIST);
END;
)";

class PostgresRoutines : public PostgresDriver {
 protected:
  void SetUp() override {
    PostgresDriver::SetUp();
    if (IsSkipped()) return;
    C->ExecSQL("CREATE TABLE ZK$PACKAGE_SOURCE (NAME VARCHAR2(60) PRIMARY KEY, SOURCE CLOB NOT NULL)");
    C->ExecSQL("CREATE TABLE ZK$TEMP_TABLE (NAME VARCHAR2(60) PRIMARY KEY, DDL CLOB NOT NULL)");
    C->ExecSQL("INSERT INTO ZK$TEMP_TABLE (NAME, DDL) VALUES ('X$TEMP_ID', "
               "'CREATE GLOBAL TEMPORARY TABLE X$TEMP_ID (TYPE VARCHAR2(30) NOT NULL, ID NUMBER NOT NULL) "
               "ON COMMIT PRESERVE ROWS')");
    C->ExecSQL("CREATE TABLE ACC (ID INTEGER PRIMARY KEY, NAME VARCHAR2(40) NOT NULL, OPENED DATE)");
    InstallPackageSource(*C, TestPackage);
    C = Schema->Connect();  // a new session sees the temporary tables
  }
};

TEST_F(PostgresRoutines, OutputParametersCursorsAndFunctionResultsComeBack) {
  TDBCallResult r = C->CallRoutine("ACCOUNTS_PACK.ADD_ACCOUNT",
                                   {{"P_ID", 7}, {"P_NAME", std::string("Касса")}, {"P_NAME_BACK", std::string("abc")}});
  EXPECT_EQ(r.Value("P_COUNT").AsInteger(), 1);
  EXPECT_EQ(r.Value("P_NAME_BACK").AsString(), "ABC");
  C->CallRoutine(Schema->Name() + ".ACCOUNTS_PACK.ADD_ACCOUNT", {{"P_ID", 9}, {"P_NAME", std::string("Банк")}});
  EXPECT_FALSE(C->InTransaction());  // the routine's own transaction is committed
  TDBCallResult list = C->CallRoutine("ACCOUNTS_PACK.LIST", {{"P_FROM", 8}});
  auto cursor = list.TakeCursor("DATASET");
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Value(0).AsInteger(), 9);
  EXPECT_EQ(cursor->Value(1).AsString(), "Банк");
  EXPECT_EQ(cursor->Value(2).AsDateTime(), EncodeDate(2024, 2, 1));
  EXPECT_FALSE(cursor->Next());
  EXPECT_EQ(C->CallRoutinePositional("ACCOUNTS_PACK.NAME_OF", {7}).Value("RESULT").AsString(), "Касса");
  EXPECT_EQ(C->PackageVariable("ACCOUNTS_PACK", "CALLS").AsInteger(), 2);
}

TEST_F(PostgresRoutines, ANullForADateParameterStaysADate) {
  InstallPackageSource(*C, "FUNCTION NEXT_DAY_OF(P IN DATE) RETURN DATE\nBEGIN\n  RETURN TRUNC(:P) + 1;\nEND;");
  C = Schema->Connect();
  EXPECT_TRUE(C->CallRoutine("NEXT_DAY_OF", {{"P", Variant::Null()}}).Value("RESULT").IsNull());
  EXPECT_EQ(C->CallRoutine("NEXT_DAY_OF", {{"P", Variant(EncodeDateTime(2024, 12, 31, 10, 0, 0, 0))}})
                .Value("RESULT")
                .AsDateTime(),
            EncodeDate(2025, 1, 1));
}

TEST_F(PostgresRoutines, RoutineErrorsUndoOnlyTheRoutinesOwnWork) {
  C->CallRoutine("ACCOUNTS_PACK.ADD_ACCOUNT", {{"P_ID", 1}, {"P_NAME", std::string("a")}});
  EXPECT_EQ(CatchDriverError([&] { C->CallRoutine("ACCOUNTS_PACK.NAME_OF", {{"P_ID", 99}}); }).ErrorCode(),
            ora::NoDataFound);
  C->StartTransaction();
  C->ExecSQL("INSERT INTO ACC (ID, NAME) VALUES (50, 'kept')");
  const EDBDriverError e = CatchDriverError([&] { C->CallRoutine("ACCOUNTS_PACK.ADD_TWICE", {{"P_ID", 1}}); });
  EXPECT_EQ(e.ErrorCode(), ora::UniqueConstraint);
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM ACC WHERE ID = 1001").AsInteger(), 0);  // its first insert undone
  C->Commit();
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM ACC").AsInteger(), 2);  // 1 and the caller's 50
}

TEST_F(PostgresRoutines, PackageStateAndTemporaryTablesBelongToTheirSession) {
  auto other = Schema->Connect();
  C->CallRoutine("ACCOUNTS_PACK.REMEMBER", {{"P_ID", 1}});
  C->CallRoutine("ACCOUNTS_PACK.REMEMBER", {{"P_ID", 2}});
  other->CallRoutine("ACCOUNTS_PACK.REMEMBER", {{"P_ID", 3}});
  EXPECT_EQ(C->CallRoutine("ACCOUNTS_PACK.REMEMBERED", {}).Value("RESULT").AsInteger(), 2);
  EXPECT_EQ(other->CallRoutine("ACCOUNTS_PACK.REMEMBERED", {}).Value("RESULT").AsInteger(), 1);
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM " + Schema->Name() + ".X$TEMP_ID").AsInteger(), 2);
  C->CallRoutine("ACCOUNTS_PACK.ADD_ACCOUNT", {{"P_ID", 1}, {"P_NAME", std::string("a")}});
  EXPECT_EQ(C->PackageVariable("ACCOUNTS_PACK", "CALLS").AsInteger(), 1);
  EXPECT_EQ(other->PackageVariable("ACCOUNTS_PACK", "CALLS").AsInteger(), 0);
}

TEST_F(PostgresRoutines, RoutinesCalledAgainAndAgainKeepTheirCursorsAndUndoOnlyTheirOwnWork) {
  for (int id = 1; id <= 6; ++id)
    C->CallRoutine("ACCOUNTS_PACK.ADD_ACCOUNT", {{"P_ID", id}, {"P_NAME", "a" + std::to_string(id)}});
  // The cursors a routine opens outlive its transaction; others run between their rows.
  std::vector<std::unique_ptr<IDBCursor>> lists;
  for (int from = 1; from <= 4; ++from)
    lists.push_back(C->CallRoutine("ACCOUNTS_PACK.LIST", {{"P_FROM", static_cast<double>(from)}}).TakeCursor());
  EXPECT_FALSE(C->InTransaction());
  for (auto& list : lists) ASSERT_TRUE(list->Next());
  C->CallRoutine("ACCOUNTS_PACK.ADD_ACCOUNT", {{"P_ID", 7}, {"P_NAME", std::string("late")}});
  EXPECT_EQ(C->CallRoutinePositional("ACCOUNTS_PACK.NAME_OF", {7}).Value("RESULT").AsString(), "late");
  for (size_t k = 0; k < lists.size(); ++k) {
    SCOPED_TRACE(k);
    std::vector<int64_t> ids{lists[k]->Value(0).AsInt64()};
    for (int64_t id : Ids(*lists[k])) ids.push_back(id);
    EXPECT_EQ(ids, Range(static_cast<int64_t>(k) + 1, 6));  // as at the call
  }
  // A failing routine undoes its own first insert, whether its call comes
  // outside a transaction or inside the caller's; reads before it stay right.
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside);
    if (inside) C->StartTransaction();
    EXPECT_EQ(C->CallRoutine("ACCOUNTS_PACK.NAME_OF", {{"P_ID", 2}}).Value("RESULT").AsString(), "a2");
    EXPECT_EQ(CatchDriverError([&] { C->CallRoutine("ACCOUNTS_PACK.ADD_TWICE", {{"P_ID", 3}}); }).ErrorCode(),
              ora::UniqueConstraint);
    EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM ACC WHERE ID = 1003").AsInteger(), 0);
    EXPECT_EQ(C->InTransaction(), inside);
    if (inside) {
      C->CallRoutine("ACCOUNTS_PACK.ADD_ACCOUNT", {{"P_ID", 8}, {"P_NAME", std::string("gone")}});
      C->Rollback();
    }
  }
  EXPECT_EQ(Ids(*C->OpenQuery("SELECT ID FROM ACC ORDER BY ID")), Range(1, 7));
  EXPECT_EQ(C->PackageVariable("ACCOUNTS_PACK", "CALLS").AsInteger(), 8);  // not undone, as in Oracle
}

TEST_F(PostgresRoutines, ARoutineWhoseCursorFailsAfterItsWritesIsUndoneAndTheSessionGoesOn) {
  InstallPackageSource(*C, R"(PACKAGE WRITE_PACK;
PROCEDURE ADD_AND_LIST(P_ID IN NUMBER, P_BAD IN NUMBER, DATASET OUT CURSOR)
BEGIN
  INSERT INTO ACC (ID, NAME) VALUES (:P_ID, 'added');
  OPEN DATASET FOR SELECT ID, 1 / (ID - :P_BAD) FROM ACC ORDER BY ID;
END;
)");
  C = Schema->Connect();
  C->ExecSQL("INSERT INTO ACC (ID, NAME) SELECT g, 'n' FROM generate_series(1, 3000) g");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const int64_t id = 10000 + round;
    int64_t read = 0;
    const EDBDriverError e = CatchDriverError([&] {
      auto rows = C->CallRoutine("WRITE_PACK.ADD_AND_LIST", {{"P_ID", id}, {"P_BAD", 2500}}).TakeCursor();
      while (rows->Next()) ++read;
    });
    EXPECT_EQ(e.ErrorCode(), 1476) << e.Message();
    EXPECT_LT(read, 2500);
    EXPECT_FALSE(C->InTransaction());
    EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM ACC WHERE ID >= 10000").AsInteger(), 0);
  }
  // With no failing row the routine's insert stays, and its cursor reads to the end.
  for (int round = 0; round < 2; ++round) {
    auto rows = C->CallRoutine("WRITE_PACK.ADD_AND_LIST", {{"P_ID", 20000 + round}, {"P_BAD", -1}}).TakeCursor();
    EXPECT_EQ(Ids(*rows).size(), static_cast<size_t>(3001 + round));
  }
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM ACC WHERE ID >= 10000").AsInteger(), 2);
}

// A routine whose first statement fails inside the caller's transaction is
// undone alone (its own savepoint stands for the statement's): the caller's
// writes before and after it stay.
TEST_F(PostgresRoutines, ARoutineFailingAtItsFirstStatementInsideATransactionLeavesTheCallersWork) {
  C->ExecSQL("INSERT INTO ACC (ID, NAME) VALUES (1004, 'there')");
  C->StartTransaction();
  C->ExecSQL("INSERT INTO ACC (ID, NAME) VALUES (50, 'before')");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(CatchDriverError([&] { C->CallRoutine("ACCOUNTS_PACK.ADD_TWICE", {{"P_ID", 4}}); }).ErrorCode(),
              ora::UniqueConstraint);
    EXPECT_TRUE(C->InTransaction());
    EXPECT_EQ(C->CallRoutine("ACCOUNTS_PACK.NAME_OF", {{"P_ID", 50}}).Value("RESULT").AsString(), "before");
  }
  C->CallRoutine("ACCOUNTS_PACK.ADD_TWICE", {{"P_ID", 5}});
  C->Commit();
  EXPECT_EQ(Ids(*C->OpenQuery("SELECT ID FROM ACC ORDER BY ID")), (std::vector<int64_t>{5, 50, 1004, 1005}));
}

// A routine's writes that ran often and fast go with its next statement in
// one round trip. They keep their order, the routine reads them, and a
// failing one is raised as its own and undoes the routine's work alone,
// outside a transaction and inside the caller's.
TEST_F(PostgresRoutines, ARoutinesWritesSentWithItsNextStatementKeepTheirOrderAndFailAsTheirOwn) {
  TEvenRuns even;  // a slow run on a busy machine would keep a write from waiting
  InstallPackageSource(*C, R"(PACKAGE MOVE_PACK;
PROCEDURE MOVE(P_ID IN NUMBER, P_NAME IN VARCHAR2, P_MARKED OUT INTEGER)
BEGIN
  DELETE FROM ACC WHERE ID = :P_ID;
  INSERT INTO ACC (ID, NAME) VALUES (:P_ID, :P_NAME);
  UPDATE ACC SET NAME = NAME || '!' WHERE ID = :P_ID;
  P_MARKED := (SELECT COUNT(*) FROM ACC WHERE NAME LIKE '%!');
END;
)");
  C = Schema->Connect();
  auto move = [&](int id, const std::string& name) {
    return C->CallRoutine("MOVE_PACK.MOVE", {{"P_ID", id}, {"P_NAME", name}}).Value("P_MARKED").AsInteger();
  };
  for (int id = 1; id <= 15; ++id) {
    EXPECT_EQ(move(id, "n" + std::to_string(id)), id);
    C->CallRoutine("ACCOUNTS_PACK.ADD_TWICE", {{"P_ID", 100 + id}});
  }
  EXPECT_FALSE(C->InTransaction());
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside);
    if (inside) {
      C->StartTransaction();
      C->ExecSQL("INSERT INTO ACC (ID, NAME) VALUES (:ID, 'caller')", {{"ID", 50}});
    }
    EXPECT_EQ(move(5, inside ? "inside" : "outside"), 15);
    // The second insert meets an account there: the first is undone with it.
    const EDBDriverError e = CatchDriverError([&] { C->CallRoutine("ACCOUNTS_PACK.ADD_TWICE", {{"P_ID", 7}}); });
    EXPECT_EQ(e.ErrorCode(), ora::UniqueConstraint) << e.Message();
    EXPECT_NE(e.Context().find("ACCOUNTS_PACK.ADD_TWICE"), std::string::npos) << e.Context();
    EXPECT_NE(e.Context().find("'second'"), std::string::npos) << e.Context();
    EXPECT_EQ(C->InTransaction(), inside);
    EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM ACC WHERE ID = 1007").AsInteger(), 0);
    C->CallRoutine("ACCOUNTS_PACK.ADD_TWICE", {{"P_ID", inside ? 30 : 20}});
    if (inside) C->Commit();
  }
  EXPECT_EQ(C->Scalar("SELECT NAME FROM ACC WHERE ID = 5").AsString(), "inside!");
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM ACC").AsInteger(), 15 + 2 * 15 + 4 + 1);
  auto other = Schema->Connect();  // all of it committed
  EXPECT_EQ(Ids(*other->OpenQuery("SELECT ID FROM ACC WHERE ID IN (20, 30, 50, 1020, 1030) ORDER BY ID")),
            (std::vector<int64_t>{20, 30, 50, 1020, 1030}));
}

// A session temporary table filled for a query is analysed before a
// statement reads it, inside a transaction too: the server plans from the
// rows it holds, not from a guess of a few.
TEST_F(PostgresRoutines, ATemporaryListFilledForAQueryIsAnalysedBeforeItIsRead) {
  auto estimated = [&] {
    return C->Scalar("SELECT reltuples FROM pg_catalog.pg_class WHERE oid = to_regclass('pg_temp.x$temp_id')").AsDouble();
  };
  auto listed = [&] { return C->Scalar("SELECT COUNT(*) FROM X$TEMP_ID WHERE ID > :N", {{"N", 0}}).AsInteger(); };
  for (int id = 1; id <= 200; ++id) C->CallRoutine("ACCOUNTS_PACK.REMEMBER", {{"P_ID", id}});
  EXPECT_LT(estimated(), 0);  // never analysed yet
  EXPECT_EQ(listed(), 200);
  EXPECT_EQ(estimated(), 200);
  C->StartTransaction();
  C->ExecSQL("DELETE FROM X$TEMP_ID WHERE ID > :N", {{"N", 3}});
  EXPECT_EQ(listed(), 3);
  EXPECT_EQ(estimated(), 3);
  C->Commit();
  EXPECT_EQ(listed(), 3);
}

TEST_F(PostgresDriver, BulkLoadsKeepTextsNullsDatesAndNumberTheRowsAfterThem) {
  C->ExecSQL("CREATE TABLE BL (ID INTEGER PRIMARY KEY, NAME VARCHAR2(40), D DATE, AMOUNT NUMBER(14,2))");
  {
    auto load = C->BeginBulkLoad("BL", {"ID", "NAME", "D", "AMOUNT"});
    ASSERT_TRUE(load);
    load->Row({1, std::string("tab\there\\ and\nnewline"), Variant(EncodeDateTime(2024, 5, 6, 7, 8, 9, 0)), 12.34});
    load->Row({2, std::string(), Variant::Null(), Variant::Null()});
    for (int i = 3; i <= 25000; ++i) load->Row({i, std::string("клиент"), Variant(EncodeDate(2024, 1, 1)), 0.01});
  }
  C->ExecSQL("INSERT INTO BL (NAME) VALUES ('after')");  // numbered after the loaded keys
  EXPECT_EQ(C->Scalar("SELECT ID FROM BL WHERE NAME = 'after'").AsInteger(), 25001);
  EXPECT_EQ(C->Scalar("SELECT NAME FROM BL WHERE ID = 1").AsString(), "tab\there\\ and\nnewline");
  EXPECT_TRUE(C->Scalar("SELECT NAME FROM BL WHERE ID = 2").IsNull());
  EXPECT_EQ(C->Scalar("SELECT SUM(AMOUNT) FROM BL").AsDouble(), 12.34 + 24998 * 0.01);
  EXPECT_EQ(C->Scalar("SELECT D FROM BL WHERE ID = 1").AsDateTime(), EncodeDateTime(2024, 5, 6, 7, 8, 9, 0));
  // A failing row is reported at the next statement, and a rollback drops
  // what is still waiting.
  C->StartTransaction();
  {
    auto load = C->BeginBulkLoad("BL", {"ID", "NAME"});
    load->Row({1, std::string("duplicate")});
  }
  EXPECT_EQ(CatchDriverError([&] { C->Scalar("SELECT 1 FROM DUAL"); }).ErrorCode(), ora::UniqueConstraint);
  C->Rollback();
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM BL").AsInteger(), 25001);
}

// The server's plan of a statement with its binds, as one text.
std::string PlanOf(IDBConnection& c, const std::string& sql, const TDBParams& params) {
  auto plan = c.OpenQuery("EXPLAIN " + sql, params);
  std::string text;
  while (plan->Next()) text += plan->Value(0).AsString() + "\n";
  return text;
}

TEST_F(PostgresDriver, AWholeNumberComparedWithAKeyUsesItsIndexAndArithmeticStaysExact) {
  C->ExecSQL("CREATE TABLE K (ID INTEGER NOT NULL, AMOUNT NUMBER(14,2))");
  C->ExecSQL("CREATE INDEX IX_K_ID ON K (ID)");
  C->ExecSQL("INSERT INTO K (ID, AMOUNT) SELECT g, g * 0.5 FROM generate_series(1, 2000) g");
  C->ExecSQL("ANALYZE K");
  C->ExecSQL("SET enable_seqscan TO off");  // the index wherever it can serve
  // Keys held as doubles, as the data sets hold them.
  for (const char* sql : {"SELECT AMOUNT FROM K WHERE ID = :ID", "SELECT AMOUNT FROM K WHERE :ID = ID",
                          "SELECT AMOUNT FROM K WHERE ID IN (:ID, :OTHER)",
                          "SELECT AMOUNT FROM K WHERE ID BETWEEN :ID AND :OTHER"}) {
    SCOPED_TRACE(sql);
    TDBParams params{{"ID", 5.0}};
    if (std::string(sql).find(":OTHER") != std::string::npos) params.push_back({"OTHER", 7.0});
    const std::string plan = PlanOf(*C, sql, params);
    EXPECT_NE(plan.find("Index"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
  }
  struct TCase {
    const char* Sql;
    Variant A, B;
    double Expected;
  } cases[] = {
      {"SELECT :A / :B FROM DUAL", 7.0, 2.0, 3.5},
      {"SELECT (:A + 0) / :B FROM DUAL", 7.0, 2.0, 3.5},
      {"SELECT 1 FROM DUAL WHERE 3.5 = :A / :B", 7.0, 2.0, 1},
      {"SELECT SUM(AMOUNT) FROM K WHERE ID IN (:A, :B)", 4.0, 6.0, 5.0},
      {"SELECT SUM(AMOUNT) FROM K WHERE ID BETWEEN :A AND :B", 1.0, 4.0, 5.0},
      {"SELECT AMOUNT FROM K WHERE ID = :A + :B", 2.0, 3.0, 2.5},
      {"SELECT ID FROM K WHERE AMOUNT = :A AND ID > :B", 3.0, 0.0, 6},
      {"SELECT COUNT(*) FROM K WHERE ID = :A OR ID = :B", 2.5, 1e300, 0},
      {"SELECT COUNT(*) FROM K WHERE ID <= :A AND ID >= :B", 9007199254740992.0, -3.0, 2000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    EXPECT_DOUBLE_EQ(C->Scalar(c.Sql, {{"A", c.A}, {"B", c.B}}).AsDouble(), c.Expected);
  }
  // A value the query gives back keeps its type.
  const Variant back = C->Scalar("SELECT :A FROM DUAL WHERE 1 = :B", {{"A", 100.0}, {"B", 1.0}});
  EXPECT_EQ(back.VarType(), varDouble);
  EXPECT_EQ(back.AsDouble(), 100.0);
}

TEST_F(PostgresDriver, AQueryThePlannerCostsHighIsNotCompiledBeforeItRuns) {
  const std::string plan = PlanOf(*C, "SELECT SUM(a.g * b.g) FROM generate_series(1, 3000) a(g) "
                                      "CROSS JOIN generate_series(1, 3000) b(g)", {});
  EXPECT_NE(plan.find("Nested Loop"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("JIT"), std::string::npos) << plan;
}

class PostgresCursors : public PostgresDriver {
 protected:
  void SetUp() override {
    PostgresDriver::SetUp();
    if (IsSkipped()) return;
    C->ExecSQL("CREATE TABLE R (ID INTEGER PRIMARY KEY, N INTEGER)");
    C->ExecSQL("INSERT INTO R (ID, N) SELECT g, g FROM generate_series(1, 5000) g");
  }
  std::unique_ptr<IDBCursor> Upto(int64_t last) {
    return C->OpenQuery("SELECT ID, N FROM R WHERE ID <= :LAST ORDER BY ID", {{"LAST", last}});
  }
  // Plans the server made for the statement of that text: the executions of
  // its prepared statement, or nothing when it is not prepared.
  int64_t Executions(const std::string& like) {
    return C->Scalar("SELECT SUM(generic_plans + custom_plans) FROM pg_prepared_statements WHERE UPPER(statement) LIKE :T",
                     {{"T", like}})
        .AsInt64();
  }
};

TEST_F(PostgresCursors, AQueryOpenedAgainIsPreparedOnceAndItsRowsStayRight) {
  TEvenRuns even;  // a slow run on a busy machine would have the plan made again
  for (int64_t last = 1; last <= 40; ++last) {
    SCOPED_TRACE(last);
    auto rows = Upto(last);
    ASSERT_EQ(Ids(*rows), Range(1, last));
  }
  EXPECT_EQ(PreparedOnServer(*C, "SELECT ID, N FROM R WHERE ID <= %"), 1);
  EXPECT_EQ(Executions("SELECT ID, N FROM R WHERE ID <= %"), 39);  // the first open is a held cursor
  // A double key is another bind type, and another prepared statement.
  auto rows = C->OpenQuery("SELECT ID, N FROM R WHERE ID <= :LAST ORDER BY ID", {{"LAST", 3.0}});
  EXPECT_EQ(Ids(*rows), Range(1, 3));
  // A query with no rows still tells its columns.
  auto none = Upto(0);
  ASSERT_EQ(none->ColumnCount(), 2);
  EXPECT_EQ(none->Column(1).Name, "N");
  EXPECT_FALSE(none->Next());
  EXPECT_FALSE(none->Next());
}

// A statement whose runs with the kept plan were as fast as its planned
// ones runs under whatever plan setting the session has: a report that
// alternates it with a statement keeping its plan, client by client, does
// not change the setting twice per client.
TEST_F(PostgresCursors, AStatementAsFastWithTheKeptPlanLeavesTheSessionsPlanSettingAsItIs) {
  TEvenRuns even;  // every run as fast as the others: the kept plan is no slower
  auto setting = [&] { return C->Scalar("SELECT current_setting('plan_cache_mode')").AsString(); };
  ASSERT_EQ(setting(), "auto");
  ASSERT_EQ(setting(), "auto");  // a statement of no binds: planned once, at its first prepared run
  for (int64_t last = 1; last <= 10; ++last) {  // a held cursor, five planned runs, four judged
    auto rows = Upto(last);
    ASSERT_EQ(Ids(*rows), Range(1, last));
  }
  // Another statement's runs with the kept plan, while they are judged.
  const std::string byN = "SELECT ID FROM R WHERE N = :N";
  for (int64_t n = 1; n <= 7; ++n) {
    auto rows = C->OpenQuery(byN, {{"N", n}});
    ASSERT_EQ(Ids(*rows), Range(n, n));
  }
  ASSERT_EQ(setting(), "force_generic_plan");
  auto rows = Upto(11);
  EXPECT_EQ(Ids(*rows), Range(1, 11));
  EXPECT_EQ(setting(), "force_generic_plan");
  rows = C->OpenQuery(byN, {{"N", 8}});  // still judged under the kept plan
  EXPECT_EQ(Ids(*rows), Range(8, 8));
  // A statement not judged yet is planned for its values.
  rows = C->OpenQuery("SELECT ID FROM R WHERE ID = :ID", {{"ID", 3}});
  EXPECT_EQ(Ids(*rows), Range(3, 3));
  EXPECT_EQ(setting(), "auto");
  rows = Upto(12);
  EXPECT_EQ(Ids(*rows), Range(1, 12));
  EXPECT_EQ(setting(), "auto");
}

// A statement keeps the plan made for any values when that saves its
// planning: a millisecond of it, or a quarter of one that is at least half
// its planned run. The server itself would plan this one for its values
// every time (its plan for any values expects a third of the table).
TEST_F(PostgresCursors, AStatementKeepsItsPlanWhereItsPlanningIsMuchOfItsRun) {
  struct TCase {
    double Planning, Planned, Kept;  // ms: planning, a run planned for its values, a run with the kept plan
    bool Keeps;
  };
  const TCase cases[] = {
      {0.4, 0.6, 0.2, true},   // planning most of a short run
      {1.2, 5.0, 4.0, true},   // a millisecond of planning saved
      {0.4, 3.0, 2.6, false},  // planning a small share of the run
      {0.2, 0.3, 0.1, false},  // too little to pay for the changes of the setting around it
      {0.4, 0.6, 0.5, false},  // the kept plan saves less than half the planning
  };
  int check = 0;
  auto setting = [&] {  // a text of its own each time: never a prepared run of its own
    return C->Scalar("SELECT current_setting('plan_cache_mode') AS s" + std::to_string(++check)).AsString();
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    const TCase& c = cases[k];
    SCOPED_TRACE(k);
    const std::string sql = "SELECT ID, N FROM R WHERE ID <= :LAST AND " + std::to_string(k) + " >= 0 ORDER BY ID";
    {
      // A held cursor, five runs planned for their values, one making the
      // kept plan and three judged.
      TJudgedTimes times({c.Planned, c.Planned, c.Planned, c.Planned, c.Planned, c.Kept}, c.Planning);
      for (int64_t last = 1; last <= 10; ++last) {
        auto rows = C->OpenQuery(sql, {{"LAST", last}});
        ASSERT_EQ(Ids(*rows), Range(1, last));
      }
      // Planned for its values, a statement seen for the first time.
      auto other = C->OpenQuery("SELECT ID FROM R WHERE ID = :ID AND " + std::to_string(k) + " >= 0", {{"ID", 2}});
      ASSERT_EQ(Ids(*other), Range(2, 2));
      ASSERT_EQ(setting(), "auto");
      auto rows = C->OpenQuery(sql, {{"LAST", 11}});
      EXPECT_EQ(Ids(*rows), Range(1, 11));
    }
    EXPECT_EQ(setting(), c.Keeps ? "force_generic_plan" : "auto");
  }
}

TEST_F(PostgresCursors, TwoCursorsOfOneTextReadInterleaved) {
  Upto(1);  // the text is known: the cursors below are streams
  auto a = Upto(3000);
  auto b = Upto(2000);
  auto c = C->OpenQuery("SELECT ID FROM R WHERE ID > :FIRST ORDER BY ID DESC", {{"FIRST", 4990}});
  auto d = C->OpenQuery("SELECT ID FROM R WHERE ID > :FIRST ORDER BY ID DESC", {{"FIRST", 4995}});
  int64_t ia = 0, ib = 0;
  for (int step = 0; step < 3000; ++step) {
    ASSERT_TRUE(a->Next());
    EXPECT_EQ(a->Value(0).AsInt64(), ++ia);
    if (step % 2 == 0 && ib < 2000) {
      ASSERT_TRUE(b->Next());
      EXPECT_EQ(b->Value(1).AsInt64(), ++ib);
    }
  }
  EXPECT_FALSE(a->Next());
  std::vector<int64_t> rest{ib};
  for (int64_t id : Ids(*b)) rest.push_back(id);
  EXPECT_EQ(rest, Range(1500, 2000));
  EXPECT_EQ(Ids(*d), (std::vector<int64_t>{5000, 4999, 4998, 4997, 4996}));
  EXPECT_EQ(Ids(*c), (std::vector<int64_t>{5000, 4999, 4998, 4997, 4996, 4995, 4994, 4993, 4992, 4991}));
}

TEST_F(PostgresCursors, AStatementRunWhileACursorIsHalfReadLeavesItsRowsAsAtItsOpening) {
  Upto(1);
  auto rows = Upto(5000);
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(rows->Next());
  EXPECT_EQ(C->ExecSQL("UPDATE R SET N = -N WHERE ID > :FIRST", {{"FIRST", 100}}), 4900);
  EXPECT_EQ(C->Scalar("SELECT SUM(N) FROM R WHERE ID > 4998").AsInteger(), -9999);
  int64_t id = 10, sum = 0;
  while (rows->Next()) {
    ASSERT_EQ(rows->Value(0).AsInt64(), ++id);
    sum += rows->Value(1).AsInt64();
  }
  EXPECT_EQ(id, 5000);
  EXPECT_EQ(sum, 5000 * 5001 / 2 - 55);
  // A half-read cursor dropped leaves the connection to the next statement.
  for (int round = 0; round < 3; ++round) {
    auto dropped = C->OpenQuery("SELECT ID FROM R WHERE ID >= :FIRST ORDER BY ID", {{"FIRST", 1}});
    ASSERT_TRUE(dropped->Next());
  }
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM R WHERE N < 0").AsInteger(), 4900);
  EXPECT_EQ(Ids(*Upto(4)), Range(1, 4));
}

TEST_F(PostgresCursors, ACommitOrRollbackWhileCursorsAreOpenKeepsTheirRows) {
  Upto(1);
  auto before = Upto(2500);  // opened outside the transaction
  ASSERT_TRUE(before->Next());
  C->StartTransaction();
  auto inside = Upto(1200);  // opened inside it
  ASSERT_TRUE(inside->Next());
  C->ExecSQL("INSERT INTO R (ID, N) VALUES (:ID, 0)", {{"ID", 0}});
  C->Commit();
  EXPECT_EQ(Ids(*inside).size(), 1199u);
  C->StartTransaction();
  C->ExecSQL("DELETE FROM R WHERE ID > 2");
  C->Rollback();
  EXPECT_EQ(Ids(*before), Range(2, 2500));
  EXPECT_EQ(Ids(*Upto(2)), Range(0, 2));
}

TEST_F(PostgresCursors, AFailureHalfWayRaisesAtItsRowAndTheConnectionGoesOn) {
  const std::string sql = "SELECT ID, 1 / (ID - :BAD) FROM R ORDER BY ID";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int64_t read = 0;
    const EDBDriverError e = CatchDriverError([&] {
      auto rows = C->OpenQuery(sql, {{"BAD", 4000}});
      while (rows->Next()) ++read;
    });
    EXPECT_EQ(e.ErrorCode(), 1476);
    EXPECT_LT(read, 4000);
    EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM R").AsInteger(), 5000);
  }
}

TEST_F(PostgresCursors, AQueryFarSlowerWithTheServersKeptPlanIsPlannedForItsValuesAgain) {
  C->ExecSQL("CREATE TABLE W (ID INTEGER PRIMARY KEY, N INTEGER)");
  C->ExecSQL("INSERT INTO W (ID, N) SELECT g, g % 1000 FROM generate_series(1, 400000) g");
  C->ExecSQL("ANALYZE W");
  // One text for two searches, as the reports write them: planned for its
  // values it reads one row by the key; the plan kept for any values reads
  // the whole table.
  const std::string sql = "SELECT ID, N FROM W WHERE (:BY_N = 0 AND ID = :ID) OR (:BY_N = 1 AND N = :N)";
  auto run = [&](int64_t id) {
    auto rows = C->OpenQuery(sql, {{"BY_N", 0}, {"ID", id}, {"N", 0}});
    return Ids(*rows);
  };
  run(1);  // the first open is a held cursor
  C->ExecSQL("SET plan_cache_mode TO force_custom_plan");
  for (int64_t id = 2; id <= 6; ++id) ASSERT_EQ(run(id), std::vector<int64_t>{id});
  C->ExecSQL("SET plan_cache_mode TO force_generic_plan");
  for (int64_t id = 7; id <= 9; ++id) ASSERT_EQ(run(id), std::vector<int64_t>{id});
  for (int64_t id = 10; id <= 20; ++id) ASSERT_EQ(run(id), std::vector<int64_t>{id});
  // Three runs with each kept plan are all it gets: the first makes it,
  // the next two are far slower. The plan made with the wider search of
  // join orders was made again within the session's own bounds, by the
  // statement prepared afresh, which ran with the kept plan alone.
  EXPECT_EQ(C->Scalar("SELECT MAX(generic_plans) FROM pg_prepared_statements WHERE statement LIKE '%FROM W WHERE%'")
                .AsInteger(),
            3);
  EXPECT_EQ(C->Scalar("SELECT SUM(custom_plans) FROM pg_prepared_statements WHERE statement LIKE '%FROM W WHERE%'")
                .AsInteger(),
            0);
}

// A run with the kept plan goes after the change of the session's plan
// setting, in one round trip; the server answers both when the query is
// done, so the run is timed from the send. Here a statement under the
// server's choice comes between the runs, so that every run of the kept
// plan has the change ahead of it; the query is slow to plan (a chain of
// joins), so that only the kept plan's slow runs keep the driver from
// keeping it.
TEST_F(PostgresCursors, AKeptPlanFarSlowerIsFoundSoWithTheSettingSentAheadOfIt) {
  C->ExecSQL("CREATE TABLE W (ID INTEGER PRIMARY KEY, N INTEGER)");
  C->ExecSQL("INSERT INTO W (ID, N) SELECT g, g % 1000 FROM generate_series(1, 400000) g");
  C->ExecSQL("ANALYZE W");
  std::string chain = "SELECT 1 FROM W a0";
  for (int i = 1; i < 9; ++i)
    chain += " JOIN W a" + std::to_string(i) + " ON a" + std::to_string(i) + ".ID = a" + std::to_string(i - 1) + ".ID";
  const std::string sql = "SELECT ID, N FROM W WHERE ((:BY_N = 0 AND ID = :ID) OR (:BY_N = 1 AND N = :N))"
                          " AND EXISTS (" + chain + " WHERE a0.ID = W.ID)";
  for (int64_t id = 1; id <= 20; ++id) {
    SCOPED_TRACE(id);
    auto rows = C->OpenQuery(sql, {{"BY_N", 0}, {"ID", id}, {"N", 0}});
    ASSERT_EQ(Ids(*rows), std::vector<int64_t>{id});
    // A text of its own each time: run under the server's choice.
    EXPECT_EQ(C->Scalar("SELECT N FROM W WHERE ID = :ID AND " + std::to_string(id) + " > 0", {{"ID", id}})
                  .AsInteger(),
              id % 1000);
  }
  EXPECT_LE(C->Scalar("SELECT COALESCE(MAX(generic_plans), 0) FROM pg_prepared_statements "
                      "WHERE statement LIKE '%FROM W WHERE ((%'")
                .AsInteger(),
            4);
}

// A data set's query whose every run is long work, and whose kept plan is
// no faster, is planned for its values every time after the kept plan's
// four runs: its planning costs little beside the work, and the server's
// plan for any values, which it would take after five runs, can be far
// slower.
TEST_F(PostgresCursors, ADataSetsQueryOfLongRunsIsPlannedForItsValuesEveryTime) {
  C->ExecSQL("CREATE TABLE W (ID INTEGER PRIMARY KEY, N INTEGER)");
  C->ExecSQL("INSERT INTO W (ID, N) SELECT g, g % 1000 FROM generate_series(1, 1000000) g");
  C->ExecSQL("ANALYZE W");
  const std::string sql = "SELECT COUNT(*), SUM(N) FROM W WHERE N <= :N";  // reads every row
  for (int64_t n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    C->SetReadsWhole(true);
    auto rows = C->OpenQuery(sql, {{"N", n}});
    C->SetReadsWhole(false);
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->Value(0).AsInt64(), 1000 * (n + 1));
    EXPECT_EQ(rows->Value(1).AsInt64(), 1000 * n * (n + 1) / 2);
  }
  // The first open is a held cursor; five planned runs, four with the kept
  // plan, and the last six unprepared.
  EXPECT_EQ(C->Scalar("SELECT COALESCE(MAX(generic_plans), 0) FROM pg_prepared_statements "
                      "WHERE statement LIKE '%FROM W WHERE N%'")
                .AsInteger(),
            4);
  EXPECT_EQ(Executions("SELECT COUNT(*), SUM(N) FROM W WHERE N%"), 9);
}

// The views of transactions join nine tables, past the server's default
// bounds of its search of join orders. Planned for its values, a query over
// such a view reads one item's rows by their index; the plan kept for any
// values, made within those bounds, would read the whole date range of the
// view apart from the item's condition (one that is not an equality).
TEST_F(PostgresCursors, AKeptPlanOverAViewOfNineTablesReadsTheItemsRowsByTheirIndex) {
  C->ExecSQL("CREATE TABLE T (ID INTEGER PRIMARY KEY, A INTEGER, D INTEGER, K1 INTEGER, K2 INTEGER, K3 INTEGER, "
             "K4 INTEGER, K5 INTEGER, K6 INTEGER, K7 INTEGER, K8 INTEGER)");
  C->ExecSQL("INSERT INTO T SELECT g, g % 200, g / 200, g % 7, g % 11, g % 13, g % 17, g % 19, g % 23, g % 29, "
             "g % 31 FROM generate_series(1, 200000) g");
  C->ExecSQL("CREATE INDEX T_A_D ON T (A, D)");
  C->ExecSQL("CREATE INDEX T_D ON T (D)");
  C->ExecSQL("CREATE TABLE P (A INTEGER PRIMARY KEY, NAME VARCHAR(20))");
  C->ExecSQL("INSERT INTO P SELECT g, 'p' || g FROM generate_series(0, 199) g");
  C->ExecSQL("CREATE TABLE S (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))");
  C->ExecSQL("INSERT INTO S SELECT g, 's' || g FROM generate_series(0, 40) g");
  std::string view = "CREATE VIEW V AS SELECT t.ID, t.A, t.D";
  std::string joins = " FROM T t";
  for (int i = 1; i <= 8; ++i) {
    const std::string s = "s" + std::to_string(i);
    view += ", " + s + ".NAME AS N" + std::to_string(i);
    joins += " LEFT JOIN S " + s + " ON " + s + ".ID = t.K" + std::to_string(i);
  }
  C->ExecSQL(view + joins);
  C->ExecSQL("ANALYZE");
  const std::string sql =
      "SELECT v.ID, v.N1, v.N8, p.NAME FROM V v JOIN P p ON p.A = v.A WHERE v.D >= :FROM_D AND v.D <= :TO_D"
      " AND v.A IN (SELECT x.A FROM P x WHERE (:IS_GROUP = 0 AND x.A = :A) OR (:IS_GROUP = 1 AND x.A < :A))"
      " ORDER BY v.ID";
  // The first open is a held cursor, five are planned for their values, the
  // seventh makes the plan kept: what it is made as, before any judging of
  // its runs' times (the machine's load is not the plan's).
  for (int64_t a = 0; a < 7; ++a) {
    SCOPED_TRACE(a);
    auto rows = C->OpenQuery(sql, {{"FROM_D", 0}, {"TO_D", 999}, {"IS_GROUP", 0}, {"A", a}});
    const std::vector<int64_t> ids = Ids(*rows);
    ASSERT_EQ(ids.size(), a == 0 ? 999u : 1000u);
    EXPECT_EQ(ids.front(), a == 0 ? 200 : a);
  }
  const std::string name =
      C->Scalar("SELECT name FROM pg_prepared_statements WHERE statement LIKE '%FROM V v JOIN P p%'").AsString();
  ASSERT_FALSE(name.empty());
  C->ExecSQL("SET plan_cache_mode TO force_generic_plan");  // the plan kept, not one for these values
  std::string plan;
  auto lines = C->OpenQuery("EXPLAIN EXECUTE " + name + "(0, 999, 0, 5, 0, 5)");  // each use a value of its own
  while (lines->Next()) plan += lines->Value(0).AsString() + "\n";
  EXPECT_NE(plan.find("t_a_d"), std::string::npos) << plan;
}

// A table that the runs themselves fill (an invoice's rows, one per client)
// outgrows the plan kept for a statement while it held a few rows: the plan
// is made again as the statement's runs double, so that the runs find their
// row by the index, not by reading the table from end to end. Both a query
// and a data change of a transaction (whose runs are sent with the next
// statement) are made again.
TEST_F(PostgresCursors, AKeptPlanIsMadeAgainAsTheTableTheRunsFillGrows) {
  TEvenRuns even;
  C->ExecSQL("CREATE TABLE G (ID INTEGER PRIMARY KEY, NOTE VARCHAR(200))");
  C->ExecSQL("INSERT INTO G (ID, NOTE) VALUES (0, 'x')");
  C->ExecSQL("ANALYZE G");
  const std::string note(150, 'n');
  for (int64_t id = 1; id <= 600; ++id) {
    C->StartTransaction();
    C->ExecSQL("INSERT INTO G (ID, NOTE) VALUES (:ID, :NOTE)", {{"ID", id}, {"NOTE", note}});
    auto rows = C->OpenQuery("SELECT NOTE FROM G WHERE ID = :ID", {{"ID", id}});
    ASSERT_TRUE(rows->Next());
    ASSERT_EQ(rows->Value(0).AsString(), note);
    rows.reset();
    C->ExecSQL("DELETE FROM G WHERE ID = :ID", {{"ID", -id}});
    C->Commit();
  }
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM G").AsInteger(), 601);
  C->ExecSQL("SET plan_cache_mode TO force_generic_plan");  // the plan kept, not one for these values
  for (const char* like : {"SELECT NOTE FROM G WHERE%", "DELETE FROM G WHERE%"}) {
    SCOPED_TRACE(like);
    const std::string name = C->Scalar("SELECT name FROM pg_prepared_statements WHERE statement LIKE :T "
                                       "ORDER BY prepare_time DESC LIMIT 1",
                                       {{"T", std::string(like)}})
                                 .AsString();
    ASSERT_FALSE(name.empty());
    std::string plan;
    auto lines = C->OpenQuery("EXPLAIN EXECUTE " + name + "(300)");
    while (lines->Next()) plan += lines->Value(0).AsString() + "\n";
    EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
    EXPECT_NE(plan.find("g_pkey"), std::string::npos) << plan;
  }
}

TEST_F(PostgresCursors, AKeptPlanFollowsTheTablesChangedByAnotherSession) {
  const std::string sql = "SELECT * FROM R WHERE ID = :ID";
  for (int64_t id = 1; id <= 3; ++id) {
    auto rows = C->OpenQuery(sql, {{"ID", id}});
    ASSERT_EQ(rows->ColumnCount(), 2);
    ASSERT_TRUE(rows->Next());
  }
  auto other = Schema->Connect();
  other->ExecSQL("ALTER TABLE R ADD NOTE VARCHAR(10) DEFAULT 'x'");
  auto rows = C->OpenQuery(sql, {{"ID", 4}});
  ASSERT_EQ(rows->ColumnCount(), 3);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Value(2).AsString(), "x");
  other->ExecSQL("ALTER TABLE R DROP COLUMN NOTE");
  C->ExecSQL("UPDATE R SET N = :N WHERE ID = :ID", {{"N", 7}, {"ID", 4}});
  other->ExecSQL("ALTER TABLE R ADD NOTE2 INTEGER");
  C->ExecSQL("UPDATE R SET N = :N WHERE ID = :ID", {{"N", 8}, {"ID", 4}});
  auto after = C->OpenQuery(sql, {{"ID", 4}});
  ASSERT_EQ(after->ColumnCount(), 3);
  ASSERT_TRUE(after->Next());
  EXPECT_EQ(after->Value(1).AsInteger(), 8);
}

// A reader that takes every row at once (a data set that is not
// unidirectional) has its rows sent straight away even at the query's first
// open; one that may read a row at a time between other statements gets a
// held cursor.
TEST_F(PostgresCursors, AQueryReadWholeIsStreamedAtItsFirstOpen) {
  auto held = [&](const std::string& like) {
    return C->Scalar("SELECT COUNT(*) FROM pg_cursors WHERE UPPER(statement) LIKE :T", {{"T", like}}).AsInteger();
  };
  C->SetReadsWhole(true);
  auto whole = Upto(5000);
  C->SetReadsWhole(false);
  EXPECT_EQ(held("%ID <= %"), 0);
  EXPECT_EQ(PreparedOnServer(*C, "SELECT ID, N FROM R WHERE ID <= %"), 1);
  EXPECT_EQ(Ids(*whole), Range(1, 5000));

  auto lazy = C->OpenQuery("SELECT ID FROM R WHERE ID > :FIRST ORDER BY ID", {{"FIRST", 10}});
  ASSERT_TRUE(lazy->Next());
  EXPECT_EQ(held("%ID > %"), 1);
  EXPECT_EQ(Ids(*lazy), Range(12, 5000));
}

TEST_F(PostgresCursors, AQueryWhoseRowsHadToBeReadAheadInBulkStaysOnTheServer) {
  Upto(1);
  auto first = Upto(5000);
  ASSERT_TRUE(first->Next());
  C->Scalar("SELECT 1 FROM DUAL");  // its rest is read into memory
  EXPECT_EQ(Ids(*first), Range(2, 5000));
  auto again = Upto(5000);
  ASSERT_TRUE(again->Next());
  EXPECT_GE(C->Scalar("SELECT COUNT(*) FROM pg_cursors").AsInteger(), 1);
  EXPECT_EQ(Ids(*again), Range(2, 5000));
}

// Inside a transaction every kind of failing statement is undone alone: a
// write half done, a query at its first row or half-way through its rows,
// whether the text is opened for the first time (a held cursor) or again (a
// prepared stream). A query left half-read lets the transaction go on too.
// The transaction's own writes before and after each of them stay.
TEST_F(PostgresCursors, EveryKindOfFailureInsideATransactionIsUndoneAloneAndTheTransactionGoesOn) {
  const std::string halfWay = "SELECT ID, 1 / (ID - :BAD) FROM R ORDER BY ID";
  const std::string firstRow = "SELECT ID, 1 / (ID - :BAD) FROM R WHERE ID >= :BAD ORDER BY ID";
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    int Code;  // 0: no failure
  } cases[] = {
      {"an insert of a key there is", [&] { C->ExecSQL("INSERT INTO R (ID, N) VALUES (:ID, 0)", {{"ID", 7}}); },
       ora::UniqueConstraint},
      {"an update failing half-way",
       [&] { C->ExecSQL("UPDATE R SET N = N + 100 / (ID - :BAD) WHERE ID <= :LAST", {{"BAD", 40}, {"LAST", 50}}); },
       1476},
      {"a query failing at its first row", [&] { C->OpenQuery(firstRow, {{"BAD", 9}})->Next(); }, 1476},
      {"a query failing half-way",
       [&] {
         auto rows = C->OpenQuery(halfWay, {{"BAD", 4000}});
         while (rows->Next()) {
         }
       },
       1476},
      {"a query left half-read",
       [&] {
         auto rows = Upto(5000);
         for (int i = 0; i < 10; ++i) ASSERT_TRUE(rows->Next());
       },
       0},
  };
  const std::string mark = "INSERT INTO R (ID, N) VALUES (:ID, -1)";
  int64_t marks = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    C->StartTransaction();
    C->ExecSQL(mark, {{"ID", 100000 + ++marks}});
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      if (c.Code)
        EXPECT_EQ(CatchDriverError(c.Run).ErrorCode(), c.Code);
      else
        c.Run();
      ASSERT_TRUE(C->InTransaction());
      C->ExecSQL(mark, {{"ID", 100000 + ++marks}});
    }
    C->Commit();
    EXPECT_FALSE(C->InTransaction());
  }
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM R WHERE N = -1").AsInteger(), marks);
  EXPECT_EQ(C->Scalar("SELECT SUM(N) FROM R WHERE ID <= 5000").AsInt64(), 5000 * 5001 / 2);
  // The later rounds' queries ran as prepared streams.
  EXPECT_EQ(Executions("SELECT ID, 1 %FROM R ORDER BY ID"), 2);
  EXPECT_EQ(Executions("SELECT ID, 1 %FROM R WHERE ID >= % ORDER BY ID"), 2);
}

}  // namespace
