// The Oracle functions of the SQLite driver, case by case.
#include <gtest/gtest.h>

#include "DBDriver.h"
#include "Decimal.h"
#include "DemoDatabase.h"

namespace {

// Checks Oracle's functions as the SQLite driver offers them, by running SQL on the demo database
// and comparing the answers. Each row of the case table becomes a test of its own: its expression
// is selected from DUAL, and the kind of value expected decides whether NULL, text or a number is
// compared. Separate tests cover the error codes for bad arguments, the column types of date
// expressions, and sums that must add decimals exactly, also in window frames that rows leave
// again. The tests only read, so their order does not matter.
struct TCase {
  const char* Expression;
  Variant Expected;  // Null, a number or a text
};

// GoogleTest finds this by argument-dependent lookup and shows the expression for a failing case;
// without it the struct would be printed as raw bytes.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.Expression; }

// Dates are shown through TO_CHAR so that a case reads as Oracle prints it.
#define D(text) "TO_DATE('" text "', 'DD.MM.YYYY HH24:MI:SS')"
// Both macros join string literals at compile time, so they accept literals alone and nest freely,
// and each case stays a single constant string.
#define SHOW(expr) "TO_CHAR(" expr ", 'DD.MM.YYYY HH24:MI:SS')"

// Some answers need working out. TRUNC to 'IW' goes back from Friday 15.03.2024 to Monday the
// 11th. MONTHS_BETWEEN gives 1 for two month ends, but otherwise counts days as parts of 31: 15 /
// 31 = 0.483871. ROUND(2.675, 2) is 2.68 although the nearest double lies just below the half.
// TO_CHAR keeps a place for the sign unless FM is given, so 7 under '000' has a leading blank, and
// 12345 under '999' overflows into four hashes.
const TCase Cases[] = {
    // NULL handling
    {"NVL(NULL, 5)", 5},
    {"NVL('', 'x')", "x"},
    {"NVL('a', 'x')", "a"},
    {"NVL2(1, 'a', 'b')", "a"},
    {"NVL2(NULL, 'a', 'b')", "b"},
    {"DECODE(2, 1, 'one', 2, 'two', 'other')", "two"},
    {"DECODE(3, 1, 'one', 2, 'two', 'other')", "other"},
    {"DECODE(3, 1, 'one')", Variant::Null()},
    {"DECODE(NULL, NULL, 'null', 'x')", "null"},
    {"DECODE('2', 2, 'number')", "number"},
    {"GREATEST(1, 5, 3)", 5},
    {"LEAST('b', 'a', 'c')", "a"},
    {"GREATEST(1, NULL)", Variant::Null()},
    {"SIGN(-3.5)", -1},
    {"SIGN(0)", 0},
    // numbers
    {"7 / 2", 3.5},
    {"(1 + 2) / 4 * 2", 1.5},
    {"-9 / 2 / 3", -1.5},
    {"TRUNC(15.79)", 15},
    {"TRUNC(15.79, 1)", 15.7},
    {"TRUNC(-15.79)", -15},
    {"ROUND(2.675, 2)", 2.68},
    {"ROUND(-2.5)", -3},
    {"ROUND(1234.5, -2)", 1200},
    {"TO_NUMBER('1 234,5')", 1234.5},
    {"TO_NUMBER(' 42 ')", 42},
    // dates
    {SHOW("TRUNC(" D("15.03.2024 13:45:10") ")"), "15.03.2024 00:00:00"},
    {SHOW("TRUNC(" D("15.03.2024 13:45:10") ", 'MM')"), "01.03.2024 00:00:00"},
    {SHOW("TRUNC(" D("15.08.2024 13:45:10") ", 'Q')"), "01.07.2024 00:00:00"},
    {SHOW("TRUNC(" D("15.03.2024 13:45:10") ", 'YYYY')"), "01.01.2024 00:00:00"},
    {SHOW("TRUNC(" D("15.03.2024 13:45:10") ", 'IW')"), "11.03.2024 00:00:00"},
    {SHOW("TRUNC(" D("15.03.2024 13:45:10") ", 'HH24')"), "15.03.2024 13:00:00"},
    {SHOW("ADD_MONTHS(" D("31.01.2024 10:00:00") ", 1)"), "29.02.2024 10:00:00"},
    {SHOW("ADD_MONTHS(" D("29.02.2024 00:00:00") ", 12)"), "28.02.2025 00:00:00"},
    {SHOW("ADD_MONTHS(" D("15.01.2024 00:00:00") ", -1)"), "15.12.2023 00:00:00"},
    {SHOW("LAST_DAY(" D("15.02.2024 08:30:00") ")"), "29.02.2024 08:30:00"},
    {"MONTHS_BETWEEN(" D("31.03.2024 00:00:00") ", " D("29.02.2024 00:00:00") ")", 1},
    {"MONTHS_BETWEEN(" D("15.03.2024 00:00:00") ", " D("15.01.2024 00:00:00") ")", 2},
    {"ROUND(MONTHS_BETWEEN(" D("16.03.2024 00:00:00") ", " D("01.03.2024 00:00:00") "), 6)", 0.483871},
    {SHOW("TO_DATE('2024-03-15', 'YYYY-MM-DD')"), "15.03.2024 00:00:00"},
    {SHOW("TO_DATE('15-МАР-2024', 'DD-MON-YYYY')"), "15.03.2024 00:00:00"},
    {SHOW("TO_DATE('05.01.2024')"), "05.01.2024 00:00:00"},
    {SHOW(D("15.03.2024 13:45:10") " + 1"), "16.03.2024 13:45:10"},
    {"TO_CHAR(" D("05.03.2024 09:05:00") ", 'DD.MM.YY HH24:MI')", "05.03.24 09:05"},
    {"TO_CHAR(" D("05.03.2024 09:05:00") ", 'DD Month YYYY')", "05 Март     2024"},
    {"TO_CHAR(" D("05.03.2024 09:05:00") ", 'FMDD MONTH YYYY')", "5 МАРТ 2024"},
    {"TO_CHAR(" D("15.03.2024 00:00:00") ", 'DY, Q \"кв.\"')", "ПТ, 1 кв."},
    {"TO_CHAR(" D("15.03.2024 00:00:00") ", 'yyyy_mm_dd')", "2024_03_15"},
    // numbers as text
    {"TO_CHAR(1234.5, 'FM999G990D00')", "1 234,50"},
    {"TO_CHAR(1234.5, '9990.99')", " 1234.50"},
    {"TO_CHAR(-5, '990')", "  -5"},
    {"TO_CHAR(7, '000')", " 007"},
    {"TO_CHAR(12345, '999')", "####"},
    {"TO_CHAR(1.5, 'FM990.99')", "1.5"},
    {"TO_CHAR(0.5, 'FM990.00')", "0.50"},
    {"TO_CHAR(0.5)", ".5"},
    {"TO_CHAR(42)", "42"},
    {"TO_CHAR('text')", "text"},
    // characters
    {"INSTR('abcabc', 'b')", 2},
    {"INSTR('abcabc', 'b', 3)", 5},
    {"INSTR('abcabc', 'b', 1, 2)", 5},
    {"INSTR('abcabc', 'b', -1)", 5},
    {"INSTR('abcabc', 'x')", 0},
    {"INSTR('Привет мир', 'мир')", 8},
    {"SUBSTR('Привет', 0, 3)", "При"},
    {"SUBSTR('Привет', -3)", "вет"},
    {"SUBSTR('abc', 5)", Variant::Null()},
    {"SUBSTR(12345, 2, 2)", "23"},
    {"LPAD('7', 3, '0')", "007"},
    {"RPAD('ab', 5, '*')", "ab***"},
    {"LPAD('abcdef', 3)", "abc"},
    {"LPAD('Я', 3)", "  Я"},
    {"UPPER('привет, world')", "ПРИВЕТ, WORLD"},
    {"LOWER('ПРИВЕТ World')", "привет world"},
    {"ROWIDTOCHAR(42)", "000000000000000042"},
};

class OdacFunction : public ::testing::TestWithParam<TCase> {
 protected:
  // One connection is opened on first use and serves all the cases, which is possible because they
  // change nothing.
  static TDBConnectionPtr Connection() {
    static TDBConnectionPtr c = DemoDatabase().Connect();
    return c;
  }
};

TEST_P(OdacFunction, GivesOraclesAnswer) {
  const TCase& c = GetParam();
  const Variant v = Connection()->Scalar(std::string("SELECT ") + c.Expression + " FROM DUAL");
  // NULL is tested first because it stands for an expected answer here, such as DECODE without a
  // match or SUBSTR past the end.
  if (c.Expected.IsNull()) {
    EXPECT_TRUE(v.IsNull()) << VarToStr(v);
  } else if (c.Expected.IsStr()) {
    // Text has to match exactly, blanks included, since padding is part of what TO_CHAR and LPAD
    // are checked for.
    EXPECT_EQ(VarToStr(v), c.Expected.AsString());
  } else {
    // An unexpected NULL stops the case here instead of going on to be compared as a number.
    ASSERT_FALSE(v.IsNull());
    EXPECT_NEAR(v.AsDouble(), c.Expected.AsDouble(), 1e-9);
  }
}

// A row added to the table becomes a test without further changes. The tests are numbered by
// position, so a row put in the middle shifts the names of those after it.
INSTANTIATE_TEST_SUITE_P(Odac, OdacFunction, ::testing::ValuesIn(Cases));

TEST(OdacFunctions, BadArgumentsRaiseOracleErrors) {
  auto c = DemoDatabase().Connect();
  // The codes tell the faults apart: 1858 for a letter where a digit belongs, 1847 for a day its
  // month does not have, 1843 for a month that is 13 or an unknown name.
  const std::pair<const char*, int> cases[] = {
      {"TO_NUMBER('12x')", 1722},
      {"TO_DATE('xx.01.2024', 'DD.MM.YYYY')", 1858},
      {"TO_DATE('30.02.2024', 'DD.MM.YYYY')", 1847},
      {"TO_DATE('15.13.2024', 'DD.MM.YYYY')", 1843},
      {"TO_DATE('15-XYZ-2024', 'DD-MON-YYYY')", 1843},
      {"INSTR('abc', 'b', 1, 0)", 1428},
  };
  for (auto [expression, code] : cases) {
    try {
      c->Scalar(std::string("SELECT ") + expression + " FROM DUAL");
      // Reached when nothing was raised. It records the failure without leaving the loop, so the
      // remaining expressions are still tried.
      ADD_FAILURE() << expression;
    } catch (const EDBDriverError& e) {
      EXPECT_EQ(e.ErrorCode(), code) << expression << ": " << e.Message();
    }
  }
}

TEST(OdacFunctions, DateExpressionsComeBackAsDates) {
  auto c = DemoDatabase().Connect();
  auto cursor = c->OpenQuery("SELECT TRUNC(SYSDATE) AS TODAY, ADD_MONTHS(SYSDATE, 1) M, TRUNC(SYSDATE) - TRUNC(SYSDATE, 'MM') AS DAYS, "
                             "TRUNC(15.5) AS N FROM DUAL");
  EXPECT_EQ(cursor->Column(0).Type, TDBType::dtDate);
  EXPECT_EQ(cursor->Column(1).Type, TDBType::dtDate);
  // Date minus date is a number of days, and TRUNC of 15.5 is a number although TRUNC of a date is
  // a date, so the type has to follow the argument and not the function's name.
  EXPECT_NE(cursor->Column(2).Type, TDBType::dtDate);
  EXPECT_NE(cursor->Column(3).Type, TDBType::dtDate);
  ASSERT_TRUE(cursor->Next());
  EXPECT_DOUBLE_EQ(cursor->Value(0).AsDateTime().Value, DateOf(Now()).Value);
}

}  // namespace

namespace {

// A thousand sales of 0.10 and a few odd ones, as rows of a query.
const char* const Sales =
    "WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < 1000), "
    "S(V) AS (SELECT 0.1 FROM N UNION ALL SELECT 0.03 FROM DUAL UNION ALL SELECT 1.23 FROM DUAL "
    "UNION ALL SELECT 10.11 FROM DUAL UNION ALL SELECT 0.05 FROM DUAL UNION ALL SELECT 2.675 FROM DUAL "
    "UNION ALL SELECT NULL FROM DUAL) ";

TEST(OdacAggregates, SumTotalAndAvgAddTheDecimalsExactly) {
  auto c = DemoDatabase().Connect();
  // A thousand times 0.1 is 100 and the odd values add 14.095. The comparison is exact on purpose:
  // adding 0.1 as a binary double drifts away from 100.
  EXPECT_EQ(c->Scalar(std::string(Sales) + "SELECT SUM(V) FROM S").AsDouble(), 114.095);
  EXPECT_EQ(c->Scalar(std::string(Sales) + "SELECT -SUM(V) FROM S").AsDouble(), -114.095);
  EXPECT_EQ(c->Scalar(std::string(Sales) + "SELECT TOTAL(V) FROM S").AsDouble(), 114.095);
  EXPECT_EQ(c->Scalar(std::string(Sales) + "SELECT AVG(V) FROM S WHERE V = 0.1").AsDouble(), 0.1);
  // The thousand rows and five odd values are counted; the NULL row is not.
  EXPECT_EQ(c->Scalar(std::string(Sales) + "SELECT COUNT(V) FROM S").AsInteger(), 1005);
  // Rounding the exact sum: 114,095 is a half.
  EXPECT_EQ(c->Scalar(std::string(Sales) + "SELECT ROUND(SUM(V), 2) FROM S").AsDouble(), 114.1);
  // A half rounds away from zero on both sides, so -114.095 goes to -114.1 and not to -114.09.
  EXPECT_EQ(c->Scalar(std::string(Sales) + "SELECT ROUND(-SUM(V), 2) FROM S").AsDouble(), -114.1);
  // The repeated 0.1 counts once: 0.1 + 14.095 = 14.195.
  EXPECT_EQ(c->Scalar(std::string(Sales) + "SELECT SUM(DISTINCT V) FROM S").AsDouble(), 14.195);
  // A product of two decimals, rounded as Oracle does.
  EXPECT_EQ(c->Scalar("SELECT ROUND(21673.9 * 0.95, 2) FROM DUAL").AsDouble(), 20590.21);
  EXPECT_EQ(c->Scalar("SELECT ROUND(1749.995, 2) FROM DUAL").AsDouble(), 1750);
  EXPECT_EQ(c->Scalar("SELECT TRUNC(-114.10000000000001, 2) FROM DUAL").AsDouble(), -114.1);
  // TRUNC cuts and does not round first: this value is very close to -114.10 but still short of
  // it, so the second decimal stays 9.
  EXPECT_EQ(c->Scalar("SELECT TRUNC(-114.0999999999986, 2) FROM DUAL").AsDouble(), -114.09);
}

TEST(OdacAggregates, NullsAndIntegersBehaveAsSQLitesOwn) {
  auto c = DemoDatabase().Connect();
  auto cursor = c->OpenQuery("SELECT SUM(V) AS S, TOTAL(V) AS T, AVG(V) AS A FROM (SELECT NULL AS V FROM DUAL) X");
  ASSERT_TRUE(cursor->Next());
  // With nothing but NULLs to add, SUM and AVG are NULL while TOTAL is 0.0.
  EXPECT_TRUE(cursor->Value(0).IsNull());
  EXPECT_EQ(cursor->Value(1).AsDouble(), 0.0);
  EXPECT_TRUE(cursor->Value(2).IsNull());
  // Whole numbers stay whole; one fraction makes the sum a fraction.
  cursor = c->OpenQuery("SELECT SUM(V), TYPEOF(SUM(V)), AVG(V) FROM (SELECT 2 AS V FROM DUAL UNION ALL SELECT 3 FROM DUAL) X");
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Value(0).AsInteger(), 5);
  EXPECT_EQ(cursor->Value(1).AsString(), "integer");
  EXPECT_EQ(cursor->Value(2).AsDouble(), 2.5);
  EXPECT_EQ(c->Scalar("SELECT TYPEOF(SUM(V)) FROM (SELECT 2 AS V FROM DUAL UNION ALL SELECT 0.5 FROM DUAL) X").AsString(),
            "real");
  // The first value is the largest 64-bit integer, so adding 1 overflows. That has to raise an
  // error rather than slip into an inexact fraction.
  EXPECT_ANY_THROW(c->Scalar("SELECT SUM(V) FROM (SELECT 9223372036854775807 AS V FROM DUAL UNION ALL SELECT 1 FROM DUAL) X"));
  // Numbers held as text are added as decimals too; as binary doubles, 0.1 + 0.2 would not equal
  // 0.3.
  EXPECT_EQ(c->Scalar("SELECT SUM(V) FROM (SELECT '0.1' AS V FROM DUAL UNION ALL SELECT '0.2' FROM DUAL) X").AsDouble(), 0.3);
}

TEST(OdacAggregates, WindowSumsAddAndTakeAwayExactly) {
  auto c = DemoDatabase().Connect();
  // A running total of a thousand 0.10, and a sliding one of three rows.
  auto cursor = c->OpenQuery(
      "WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < 1000) "
      "SELECT I, SUM(0.1) OVER (ORDER BY I), SUM(0.1) OVER (ORDER BY I ROWS BETWEEN 2 PRECEDING AND CURRENT ROW), "
      "AVG(0.7) OVER (ORDER BY I ROWS BETWEEN 2 PRECEDING AND CURRENT ROW) FROM N ORDER BY I");
  int rows = 0;
  while (cursor->Next()) {
    const int i = cursor->Value(0).AsInteger();
    ++rows;
    // The running total on row i is i tenths, for example 0.7 on row 7, with no error gathered
    // from the rows before.
    EXPECT_EQ(cursor->Value(1).AsDouble(), DecimalValue(i / 10.0)) << i;
    // The frame is still filling on rows 1 and 2, giving 0.1 and 0.2. From row 3 on it holds three
    // rows, and from row 4 one leaves as another enters, which must not leave a remainder behind.
    EXPECT_EQ(cursor->Value(2).AsDouble(), i >= 3 ? 0.3 : DecimalValue(i / 10.0)) << i;
    EXPECT_EQ(cursor->Value(3).AsDouble(), 0.7) << i;
  }
  // Without this count, a query that returned no rows would pass, since the checks stand inside
  // the loop.
  EXPECT_EQ(rows, 1000);
}

}  // namespace
