// The text work on the system's SQL: macros, bind names, the server-side
// filter, the ORDER BY clause and the call blocks.
#include <gtest/gtest.h>

#include "OraSQL.h"

namespace {

using Names = std::vector<std::string>;

// Literals and comments are passed over: &NOT and :NOT stand in quotes and &COMMENT and :C follow
// a double dash, so none of them is listed, while the names on the next line are found again.
TEST(OdaSql, NamesOfMacrosAndBindsSkipStringsAndComments) {
  const std::string sql =
      "SELECT '&NOT :NOT' AS T, :id, X.A FROM &shema.V_X X -- &COMMENT :C\n"
      "WHERE X.ID = :ID AND X.B = :Name &ORDER &FIELD";
  EXPECT_EQ(SQLMacroNames(sql), (Names{"shema", "ORDER", "FIELD"}));
  // :id and :ID are one bind, since letter case does not count; the spelling met first is kept,
  // and the order is that of first appearance.
  EXPECT_EQ(SQLBindNames(sql), (Names{"id", "Name"}));
  // The colon of := starts no bind, while :RESULT before it does.
  EXPECT_EQ(SQLBindNames("begin :RESULT := P.F(:A); end;"), (Names{"RESULT", "A"}));
  // An unclosed literal runs to the end of the text, so :X lies inside it and the result is empty
  // rather than an error.
  EXPECT_TRUE(SQLBindNames("SELECT 'unterminated :X").empty());
}

TEST(OdaSql, ExpandMacrosPutsTheirTextsIn) {
  auto value = [](const std::string& name) { return name == "shema" ? std::string("ZK") : std::string(); };
  // The lambda gives an empty text for ORDER, so the macro vanishes but the space before it stays
  // at the end.
  EXPECT_EQ(SQLExpandMacros("SELECT * FROM &shema.V_TARIFF &ORDER", value), "SELECT * FROM ZK.V_TARIFF ");
  EXPECT_EQ(SQLExpandMacros("SELECT '&shema' FROM DUAL", value), "SELECT '&shema' FROM DUAL");
}

struct TConditionCase {
  const char* Sql;
  const char* Condition;
  const char* Expected;
};

class OdaSqlCondition : public ::testing::TestWithParam<TConditionCase> {};

TEST_P(OdaSqlCondition, GoesIntoTheOuterWhere) {
  EXPECT_EQ(SQLAddCondition(GetParam().Sql, GetParam().Condition), GetParam().Expected);
}

// The old condition is put in parentheses because AND binds tighter than OR: without them B=2 OR
// C=3 AND A=1 would let rows with B=2 past the filter. The other cases keep the search for WHERE,
// GROUP BY and ORDER BY out of subqueries and literals, and a blank condition returns the SQL
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, OdaSqlCondition,
    ::testing::Values(
        TConditionCase{"SELECT * FROM T", "A=1", "SELECT * FROM T WHERE (A=1)"},
        TConditionCase{"SELECT * FROM T WHERE B=2 OR C=3", "A=1", "SELECT * FROM T WHERE (B=2 OR C=3) AND (A=1)"},
        TConditionCase{"SELECT * FROM T WHERE B=2 ORDER BY ID", "A=1",
                       "SELECT * FROM T WHERE (B=2) AND (A=1) ORDER BY ID"},
        TConditionCase{"SELECT * FROM T ORDER BY ID", "A=1", "SELECT * FROM T WHERE (A=1) ORDER BY ID"},
        TConditionCase{"SELECT * FROM (SELECT * FROM U WHERE X=1) T GROUP BY K", "A=1",
                       "SELECT * FROM (SELECT * FROM U WHERE X=1) T WHERE (A=1) GROUP BY K"},
        TConditionCase{"SELECT * FROM T WHERE N = 'WHERE ORDER'", "A=1",
                       "SELECT * FROM T WHERE (N = 'WHERE ORDER') AND (A=1)"},
        TConditionCase{"SELECT * FROM T", "  ", "SELECT * FROM T"},
        TConditionCase{"SELECT * FROM T", "((1=1)aNd(1=1))", "SELECT * FROM T WHERE (((1=1)aNd(1=1)))"}));

TEST(OdaSql, SetOrderByReplacesOrRemovesTheOuterClause) {
  // Only the outer clause goes; the ORDER BY within the parentheses of the subquery stays.
  EXPECT_EQ(SQLSetOrderBy("SELECT * FROM T WHERE A IN (SELECT B FROM U ORDER BY B) ORDER BY ID DESC", ""),
            "SELECT * FROM T WHERE A IN (SELECT B FROM U ORDER BY B)");
  EXPECT_EQ(SQLSetOrderBy("SELECT * FROM T ORDER BY ID", "NAME"), "SELECT * FROM T ORDER BY NAME");
  EXPECT_EQ(SQLSetOrderBy("SELECT * FROM T", "NAME"), "SELECT * FROM T ORDER BY NAME");
  EXPECT_EQ(SQLSetOrderBy("SELECT * FROM T", ""), "SELECT * FROM T");
}

TEST(OdaSql, CallBlocksInTheFormsTheSystemWrites) {
  auto call = SQLParseCall(":RESULT := ZK.PARAM_PACK.GET_MAIN_MES");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->Routine, "ZK.PARAM_PACK.GET_MAIN_MES");
  EXPECT_EQ(call->ResultBind, "RESULT");
  EXPECT_TRUE(call->Args.empty());

  call = SQLParseCall("begin\n  PACK.PROC(:P_ID, P_NAME => :NAME, :DATASET);\nend;");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->Routine, "PACK.PROC");
  EXPECT_TRUE(call->ResultBind.empty());
  ASSERT_EQ(call->Args.size(), 3u);
  // A named argument fills both parts: P_NAME => :NAME gives Formal P_NAME and Bind NAME, without
  // the colon.
  EXPECT_EQ(call->Args[1].Formal, "P_NAME");
  EXPECT_EQ(call->Args[1].Bind, "NAME");
  EXPECT_EQ(call->Args[2].Bind, "DATASET");

  // A literal argument such as 1 rules a call out even beside a bind. A bare PACK.PROC is refused
  // too, although a name without parentheses is accepted above when a result is assigned from it.
  for (const char* other : {"SELECT * FROM T", "begin null; end;", "COMMIT", "PACK.PROC(1, :A)",
                            "DELETE FROM T WHERE ID = :ID", "PACK.PROC"})
    EXPECT_FALSE(SQLParseCall(other)) << other;
}

}  // namespace
