// The types of expression columns (sums, averages, arithmetic, NVL, CASE,
// subqueries ...): taken from the expression, not from the first row, so that
// later rows keep their fractions while counts and ids stay integers and
// dates stay dates — in the cursor and in the fields of a query.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "DBDriver.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

const TDateTime March1 = EncodeDateTime(2024, 3, 1, 10, 30, 0, 0);

// A database of its own: sales in two groups. The first group's amounts are
// whole (stored as integers), the second's are not.
class SalesDatabase {
 public:
  SalesDatabase() : FPath(GetTempDir() + "zk_sales_" + std::to_string(::getpid()) + ".db") {
    TDBConnectionPtr c = DBConnect(ConnectString() + "&mode=create");
    c->ExecSQL("CREATE TABLE ZK.SALE (ID INTEGER PRIMARY KEY, GRP INTEGER NOT NULL, AMOUNT NUMBER(12,2), "
               "DATEOF DATE, NAME VARCHAR2(20))");
    c->ExecSQL("CREATE VIEW ZK.V_SALE AS SELECT ID, AMOUNT * 2 AS DOUBLED FROM SALE");
    const struct {
      int Id, Group;
      double Amount;
      Variant Date;
      const char* Name;
    } rows[] = {{1, 1, 12, March1, "a"},
                {2, 1, 7, TDateTime(March1.Value + 1.25), "b"},
                {3, 1, 1, Variant::Null(), "c"},
                {4, 2, 3.25, TDateTime(March1.Value + 35), ""},
                {5, 2, 5.5, TDateTime(March1.Value + 40), "e"}};
    for (const auto& r : rows)
      c->ExecSQL("INSERT INTO SALE (ID, GRP, AMOUNT, DATEOF, NAME) VALUES (:ID, :GRP, :AMOUNT, :DATEOF, :NAME)",
                 {{"ID", r.Id}, {"GRP", r.Group}, {"AMOUNT", r.Amount}, {"DATEOF", r.Date}, {"NAME", r.Name}});
  }
  ~SalesDatabase() { DeleteFile(FPath); }
  SalesDatabase(const SalesDatabase&) = delete;
  SalesDatabase& operator=(const SalesDatabase&) = delete;

  std::string ConnectString() const { return "sqlite:" + FPath + "?schema=ZK"; }

 private:
  std::string FPath;
};

const SalesDatabase& Sales() {
  static const SalesDatabase db;
  return db;
}

class OdacExpressionColumns : public ::testing::Test {
 protected:
  TDBConnectionPtr C = DBConnect(Sales().ConnectString());
};

struct TExpressionCase {
  const char* Expression;  // over SALE x grouped by GRP
  TDBType Type;
  std::vector<double> Values;  // per group; NAN for NULL
};

// Dates as days since 1899-12-30.
const double D1 = March1.Value;

const TExpressionCase ExpressionCases[] = {
    // Numbers that may carry fractions, whole in the first group.
    {"SUM(AMOUNT)", TDBType::dtFloat, {20, 8.75}},
    {"AVG(AMOUNT * 3)", TDBType::dtFloat, {20, 13.125}},
    {"MAX(AMOUNT)", TDBType::dtFloat, {12, 5.5}},
    {"SUM(AMOUNT) * 2", TDBType::dtFloat, {40, 17.5}},
    {"SUM(AMOUNT) / 4", TDBType::dtFloat, {5, 2.1875}},
    {"ROUND(SUM(AMOUNT), 2)", TDBType::dtFloat, {20, 8.75}},
    {"NVL(SUM(AMOUNT), 0)", TDBType::dtFloat, {20, 8.75}},
    {"-SUM(AMOUNT)", TDBType::dtFloat, {-20, -8.75}},
    {"CASE WHEN GRP = 1 THEN 3 ELSE SUM(AMOUNT) END", TDBType::dtFloat, {3, 8.75}},
    {"DECODE(GRP, 1, 4, MAX(AMOUNT))", TDBType::dtFloat, {4, 5.5}},
    {"(SELECT SUM(s.AMOUNT) FROM SALE s WHERE s.GRP = x.GRP)", TDBType::dtFloat, {20, 8.75}},
    {"CAST(COUNT(*) AS FLOAT)", TDBType::dtFloat, {3, 2}},
    // Integers: counts, ids, integer columns through NVL, CASE, SUM ...
    {"COUNT(*)", TDBType::dtInteger, {3, 2}},
    {"COUNT(DATEOF)", TDBType::dtInteger, {2, 2}},
    {"MAX(ID)", TDBType::dtInteger, {3, 5}},
    {"NVL(MAX(x.ID), 0)", TDBType::dtInteger, {3, 5}},
    {"SUM(GRP)", TDBType::dtInteger, {3, 4}},
    {"GRP * 10 + 1", TDBType::dtInteger, {11, 21}},
    {"CASE GRP WHEN 1 THEN MIN(ID) END", TDBType::dtInteger, {1, NAN}},
    {"DECODE(GRP, 1, 0, MIN(ID))", TDBType::dtInteger, {0, 4}},
    {"(SELECT MAX(s.ID) FROM SALE s WHERE s.GRP = x.GRP)", TDBType::dtInteger, {3, 5}},
    {"7", TDBType::dtInteger, {7, 7}},
    // Dates, also through TRUNC, NVL, GREATEST; date - date is days.
    {"MAX(DATEOF)", TDBType::dtDate, {D1 + 1.25, D1 + 40}},
    {"TRUNC(MIN(DATEOF))", TDBType::dtDate, {std::floor(D1), std::floor(D1) + 35}},
    {"NVL(MIN(x.DATEOF), SYSDATE)", TDBType::dtDate, {D1, D1 + 35}},
    {"GREATEST(MIN(DATEOF), MAX(DATEOF) - 1)", TDBType::dtDate, {D1 + 0.25, D1 + 39}},
    {"MAX(DATEOF) - MIN(DATEOF)", TDBType::dtFloat, {1.25, 5}},
};

TEST_F(OdacExpressionColumns, TypesComeFromTheExpressionNotTheFirstRow) {
  for (const TExpressionCase& e : ExpressionCases) {
    SCOPED_TRACE(e.Expression);
    auto cursor =
        C->OpenQuery(std::string("SELECT ") + e.Expression + " AS V FROM SALE x GROUP BY GRP ORDER BY GRP");
    EXPECT_EQ(DBTypeName(cursor->Column(0).Type), DBTypeName(e.Type));
    for (double expected : e.Values) {
      ASSERT_TRUE(cursor->Next());
      const Variant v = cursor->Value(0);
      if (std::isnan(expected)) {
        EXPECT_TRUE(v.IsNull());
        continue;
      }
      EXPECT_EQ(v.VarType(), e.Type == TDBType::dtDate    ? varDate
                             : e.Type == TDBType::dtFloat ? varDouble
                                                          : varInteger);
      EXPECT_NEAR(v.AsDouble(), expected, 1e-9);
    }
  }
}

TEST_F(OdacExpressionColumns, TextStaysText) {
  auto cursor = C->OpenQuery("SELECT MAX(NAME) AS N, MAX(NAME) || '!' AS M, NVL(MIN(NAME), 'none') AS O "
                             "FROM SALE GROUP BY GRP ORDER BY GRP");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cursor->Column(i).Type, TDBType::dtString) << i;
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Value(1).AsString(), "c!");
}

// A branch after the first may hold the fractions.
TEST_F(OdacExpressionColumns, UnionsTakeEveryBranch) {
  auto cursor = C->OpenQuery("SELECT COUNT(*) AS V, MAX(ID) AS ID FROM SALE "
                             "UNION ALL SELECT SUM(AMOUNT), MIN(ID) FROM SALE WHERE GRP = 2");
  EXPECT_EQ(cursor->Column(0).Type, TDBType::dtFloat);
  EXPECT_EQ(cursor->Column(1).Type, TDBType::dtInteger);
  ASSERT_TRUE(cursor->Next());
  ASSERT_TRUE(cursor->Next());
  EXPECT_DOUBLE_EQ(cursor->Value(0).AsDouble(), 8.75);
}

TEST_F(OdacExpressionColumns, TypesAreKnownWithoutRows) {
  auto cursor = C->OpenQuery("SELECT SUM(AMOUNT) AS S, COUNT(*) AS N, MAX(DATEOF) AS D FROM SALE "
                             "WHERE GRP = 9 GROUP BY GRP");
  EXPECT_EQ(cursor->Column(0).Type, TDBType::dtFloat);
  EXPECT_EQ(cursor->Column(1).Type, TDBType::dtInteger);
  EXPECT_EQ(cursor->Column(2).Type, TDBType::dtDate);
  EXPECT_FALSE(cursor->Next());
}

// A view's expression column has no declared type and its text is not in
// the query: a number there is a float, whatever the first row holds.
TEST_F(OdacExpressionColumns, UndeclaredColumnsOfNumbersAreFloats) {
  auto cursor = C->OpenQuery("SELECT ID, DOUBLED FROM V_SALE ORDER BY ID");
  EXPECT_EQ(cursor->Column(0).Type, TDBType::dtInteger);
  EXPECT_EQ(cursor->Column(1).Type, TDBType::dtFloat);
  std::vector<double> doubled;
  while (cursor->Next()) doubled.push_back(cursor->Value(1).AsDouble());
  EXPECT_EQ(doubled, (std::vector<double>{24, 14, 2, 6.5, 11}));
}

// A bind holds one value on every row: its first row tells the type.
TEST_F(OdacExpressionColumns, BindsAreTypedByTheirValue) {
  auto cursor = C->OpenQuery("SELECT :N AS N, :F AS F FROM SALE", {{"N", 5}, {"F", 2.5}});
  EXPECT_EQ(cursor->Column(0).Type, TDBType::dtInteger);
  EXPECT_EQ(cursor->Column(1).Type, TDBType::dtFloat);
}

// Through the data-access components into fields: the sums keep their
// fractions, the ids stay integers that Locate finds, the dates are dates.
TEST_F(OdacExpressionColumns, QueryFieldsKeepFractions) {
  TOraSession session(nullptr);
  session.SetConnectString(Sales().ConnectString());
  session.Connect();
  TOraQuery query(nullptr);
  query.SetSession(&session);
  query.SetSQLText("SELECT GRP, SUM(AMOUNT) AS TOTAL, COUNT(*) AS N, NVL(MAX(ID), 0) AS LAST_ID, "
                   "MAX(DATEOF) AS LAST_DATE FROM SALE GROUP BY GRP ORDER BY GRP");
  query.Open();
  EXPECT_EQ(query.FieldByName("TOTAL")->DataType(), ftFloat);
  EXPECT_EQ(query.FieldByName("N")->DataType(), ftInteger);
  EXPECT_EQ(query.FieldByName("LAST_ID")->DataType(), ftInteger);
  EXPECT_EQ(query.FieldByName("LAST_DATE")->DataType(), ftDateTime);
  ASSERT_TRUE(query.Locate("LAST_ID", 5));
  EXPECT_DOUBLE_EQ(query.FieldByName("TOTAL")->AsFloat(), 8.75);
  EXPECT_DOUBLE_EQ(query.FieldByName("LAST_DATE")->AsDateTime().Value, D1 + 40);
  query.First();
  EXPECT_DOUBLE_EQ(query.FieldByName("TOTAL")->AsFloat(), 20);
  EXPECT_EQ(query.FieldByName("N")->AsInteger(), 3);
}

}  // namespace
