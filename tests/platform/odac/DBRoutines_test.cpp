// Stored routines as SQL scripts: parsing, calls with cursors, scalar and
// in-out parameters, overloads, package state, errors and rollback.
#include <gtest/gtest.h>

#include "CatchError.h"
#include "DBRoutines.h"
#include "DemoDatabase.h"

namespace {

// Runs a small package of stored routines in an SQLite demo database and checks what a caller sees
// of it: signatures, outputs, session state, errors and rollback. The database is built once and
// shared, while every OdacRoutine test opens its own connection, so package variables start afresh
// in each test but table rows do not. A call hands its outputs back in one result object, read by
// name or taken as a cursor. The OdacRoutineSource tests need no database: they pass source text
// to the parser and look at the statements, variables or error that come out.
const char* const TestPackage = R"(
PACKAGE TEST_PACK;

VARIABLE COUNTER INTEGER := 0;
CONSTANT GREETING VARCHAR2 := 'Привет';
VARIABLE NOTHING VARCHAR2 := '';
VARIABLE CLIENTS_AT_START INTEGER := (SELECT COUNT(*) FROM CLIENT);

PROCEDURE BUMP(P_STEP IN NUMBER, P_TOTAL OUT NUMBER)
BEGIN
  COUNTER := :COUNTER + :P_STEP;
  P_TOTAL := :COUNTER;
END;

PROCEDURE DOUBLE_IT(P_VALUE IN OUT NUMBER)
BEGIN
  P_VALUE := :P_VALUE * 2;
END;

FUNCTION CLIENTS(P_WHO IN INTEGER, P_DATASET OUT CURSOR) RETURN INTEGER
BEGIN
  OPEN P_DATASET FOR SELECT ID, NAME FROM CLIENT WHERE WHO = :P_WHO ORDER BY ID;
  RETURN (SELECT COUNT(*) FROM CLIENT WHERE WHO = :P_WHO);
END;

FUNCTION ECHO(P_TEXT IN VARCHAR2) RETURN VARCHAR2
BEGIN
  RETURN 'text:' || :P_TEXT;
END;

FUNCTION ECHO(P_NUMBER IN NUMBER) RETURN VARCHAR2
BEGIN
  RETURN 'number:' || :P_NUMBER;
END;

PROCEDURE FAIL_HALFWAY(P_GUID IN VARCHAR2)
BEGIN
  INSERT INTO SRV_REPORTS_RUN (GUID_REPORT, DATEOF) VALUES (:P_GUID, SYSDATE);
  COUNTER := 1000;
  INSERT INTO SRV_REPORTS_RUN (GUID_REPORT, DATEOF) VALUES (NULL, SYSDATE);
END;

PROCEDURE FIND_NAME(P_ID IN INTEGER, P_NAME OUT VARCHAR2)
BEGIN
  SELECT NAME INTO P_NAME FROM CLIENT WHERE ID = :P_ID;
END;

PROCEDURE LITERALS(P_ZERO OUT NUMBER, P_NEGATIVE OUT INTEGER, P_TEXT OUT VARCHAR2, P_NONE OUT NUMBER,
                   P_COMPUTED OUT NUMBER)
BEGIN
  P_ZERO := 0;
  P_NEGATIVE := -12;
  P_TEXT := 'it''s';
  P_NONE := NULL;
  P_COMPUTED := 1.5 * 2;
END;

FUNCTION USER_LOGIN RETURN VARCHAR2
BEGIN
  RETURN :PARAM_PACK.USER_NAME;
END;
)";

// A demo database with the test package installed.
const TTestDatabase& RoutineDatabase() {
  // Built on first use and deleted at program end. The size of 6 is what the tests expect as the
  // number of clients, and since the rows are shared, a test has to leave the tables as it found
  // them.
  static const TPackageTestDatabase db("routines", 6, 5, TestPackage);
  return db;
}

class OdacRoutine : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so this opens a new session each time and
  // COUNTER begins at 0 whatever ran before.
  TDBConnectionPtr C = RoutineDatabase().Connect();
};

TEST_F(OdacRoutine, DescribeGivesTheDeclaredSignature) {
  // The name is given in lower case and comes back in upper case. The answer is a list because
  // overloads share a name; a routine without overloads gives one entry.
  const auto bump = C->DescribeRoutine("test_pack.bump");
  ASSERT_EQ(bump.size(), 1u);
  EXPECT_EQ(bump[0].FullName(), "TEST_PACK.BUMP");
  EXPECT_FALSE(bump[0].IsFunction());
  ASSERT_EQ(bump[0].Params.size(), 2u);
  EXPECT_EQ(bump[0].Params[0].Name, "P_STEP");
  EXPECT_EQ(bump[0].Params[0].Type, TDBType::dtFloat);
  EXPECT_EQ(bump[0].Params[1].Direction, TDBParamDirection::pdOutput);

  // A schema prefix is accepted. The return value is appended after the declared parameters as
  // RESULT, so a function with two parameters describes three.
  const auto clients = C->DescribeRoutine("ZK.TEST_PACK.CLIENTS");
  ASSERT_EQ(clients[0].Params.size(), 3u);
  EXPECT_EQ(clients[0].Params[1].Type, TDBType::dtCursor);
  EXPECT_EQ(clients[0].Params[2].Name, "RESULT");
  EXPECT_EQ(clients[0].Params[2].Direction, TDBParamDirection::pdResult);
  EXPECT_TRUE(clients[0].IsFunction());

  const auto echo = C->DescribeRoutine("TEST_PACK.ECHO");
  ASSERT_EQ(echo.size(), 2u);
  // Overloads are numbered from 1 in the order of their declaration, so the entry at index 1
  // carries number 2.
  EXPECT_EQ(echo[1].Overload, 2);
}

TEST_F(OdacRoutine, CursorAndScalarOutputs) {
  TDBCallResult r = C->CallRoutine("TEST_PACK.CLIENTS", {{"P_WHO", 1}, {"P_DATASET", Variant::Null()}});
  // The function counts with the same WHO filter that its cursor uses, which is why RESULT must
  // equal the number of rows fetched below.
  const int count = r.Value("RESULT").AsInteger();
  // Output names are matched without regard to case. Taking the cursor moves it out of the result,
  // so it can be had once.
  auto cursor = r.TakeCursor("p_dataset");
  ASSERT_EQ(cursor->ColumnCount(), 2);
  // Starting from 0 with a strict comparison, the loop checks that ids are positive, ascending and
  // without duplicates.
  int rows = 0, last = 0;
  while (cursor->Next()) {
    EXPECT_GT(cursor->Value(0).AsInteger(), last);
    last = cursor->Value(0).AsInteger();
    ++rows;
  }
  EXPECT_EQ(rows, count);
  EXPECT_GT(rows, 0);
  EXPECT_THROW(r.TakeCursor("P_DATASET"), EDBDriverError);  // taken already
  EXPECT_THROW(r.Value("P_WHO"), EDBDriverError);          // not an output
}

TEST_F(OdacRoutine, InOutParameter) {
  EXPECT_EQ(C->CallRoutine("TEST_PACK.DOUBLE_IT", {{"P_VALUE", 21}}).Value("P_VALUE").AsInteger(), 42);
  EXPECT_TRUE(C->CallRoutine("TEST_PACK.DOUBLE_IT", {}).Value("P_VALUE").IsNull());  // unset input: NULL
}

TEST_F(OdacRoutine, PackageStateLastsForTheSession) {
  EXPECT_EQ(C->PackageVariable("TEST_PACK", "GREETING").AsString(), "Привет");
  EXPECT_TRUE(C->PackageVariable("TEST_PACK", "NOTHING").IsNull());  // Oracle's empty text
  // COUNTER goes from 0 to 2 here and to 5 in the next call, which shows that an assignment
  // outlives the call that made it.
  EXPECT_EQ(C->CallRoutine("TEST_PACK.BUMP", {{"P_STEP", 2}}).Value("P_TOTAL").AsInteger(), 2);
  // Positional values fill the inputs alone: 3 goes to P_STEP, and the OUT parameter P_TOTAL takes
  // no place in the list.
  EXPECT_EQ(C->CallRoutinePositional("TEST_PACK.BUMP", {3}).Value("P_TOTAL").AsInteger(), 5);
  EXPECT_EQ(C->PackageVariable("ZK.TEST_PACK", "counter").AsInteger(), 5);
  // A second session on the same database has its own copy of the variables: its COUNTER becomes 0
  // + 1 = 1 while the first session still holds 5.
  auto other = RoutineDatabase().Connect();
  EXPECT_EQ(other->CallRoutine("TEST_PACK.BUMP", {{"P_STEP", 1}}).Value("P_TOTAL").AsInteger(), 1);
  EXPECT_EQ(C->PackageVariable("TEST_PACK", "COUNTER").AsInteger(), 5);
  EXPECT_EQ(C->PackageVariable("TEST_PACK", "CLIENTS_AT_START").AsInteger(), 6);
}

TEST_F(OdacRoutine, LiteralOutputsHaveTheirValues) {
  const TDBCallResult r = C->CallRoutine("TEST_PACK.LITERALS", {});
  EXPECT_EQ(r.Value("P_ZERO").AsDouble(), 0.0);
  // A zero must stay distinct from an unset output, so the NULL test is needed beside the
  // comparison with 0.0.
  EXPECT_FALSE(r.Value("P_ZERO").IsNull());
  EXPECT_EQ(r.Value("P_NEGATIVE").AsInteger(), -12);
  EXPECT_EQ(r.Value("P_TEXT").AsString(), "it's");
  EXPECT_TRUE(r.Value("P_NONE").IsNull());
  EXPECT_EQ(r.Value("P_COMPUTED").AsDouble(), 3.0);
}

TEST_F(OdacRoutine, OverloadsChosenByTheParametersGiven) {
  // The argument's name makes the choice: P_TEXT belongs to the first ECHO and P_NUMBER to the
  // second, and the prefix in the answer tells which body ran.
  EXPECT_EQ(C->CallRoutine("TEST_PACK.ECHO", {{"P_TEXT", "a"}}).Value("RESULT").AsString(), "text:a");
  EXPECT_EQ(C->CallRoutine("TEST_PACK.ECHO", {{"P_NUMBER", 7}}).Value("RESULT").AsString(), "number:7");
}

TEST_F(OdacRoutine, ValuesTravelAsBinds) {
  // Pasted into the SQL, the quote would end the literal and the rest would run as a DELETE. As a
  // bind the text comes back whole, and the table still has its 6 clients.
  const std::string evil = "'; DELETE FROM CLIENT; --";
  EXPECT_EQ(C->CallRoutine("TEST_PACK.ECHO", {{"P_TEXT", evil}}).Value("RESULT").AsString(), "text:" + evil);
  EXPECT_EQ(C->Scalar("SELECT COUNT(*) FROM CLIENT").AsInteger(), 6);
}

TEST_F(OdacRoutine, SelectIntoNeedsExactlyOneRow) {
  EXPECT_EQ(C->CallRoutine("TEST_PACK.FIND_NAME", {{"P_ID", 1}}).Value("P_NAME").AsString(),
            C->Scalar("SELECT NAME FROM CLIENT WHERE ID = 1").AsString());
  // No demo client has the id 999, so SELECT INTO finds no row. That is an error, not a NULL
  // output, and its message carries the routine's name.
  const EDBDriverError e = CatchDriverError([&] { C->CallRoutine("TEST_PACK.FIND_NAME", {{"P_ID", 999}}); });
  EXPECT_EQ(e.ErrorCode(), 1403);
  EXPECT_NE(e.Message().find("ORA-01403"), std::string::npos);
  EXPECT_NE(e.Message().find("TEST_PACK.FIND_NAME"), std::string::npos);
}

TEST_F(OdacRoutine, AFailingScriptLeavesNoChange) {
  const std::string count = "SELECT COUNT(*) FROM SRV_REPORTS_RUN";
  const int before = C->Scalar(count).AsInteger();
  // The routine inserts a valid row and then one with a NULL GUID, which fails with 1400. The
  // unchanged count shows that the first insert was undone too.
  const EDBDriverError e = CatchDriverError([&] { C->CallRoutine("TEST_PACK.FAIL_HALFWAY", {{"P_GUID", "G"}}); });
  EXPECT_EQ(e.ErrorCode(), 1400);
  EXPECT_NE(e.Context().find("TEST_PACK.FAIL_HALFWAY"), std::string::npos);
  EXPECT_EQ(C->Scalar(count).AsInteger(), before);
  // Called outside a transaction, the failed script must not leave one open on the connection.
  EXPECT_FALSE(C->InTransaction());

  // Inside the caller's transaction only the script's own work is undone.
  C->StartTransaction();
  C->ExecSQL("INSERT INTO SRV_REPORTS_RUN (GUID_REPORT, DATEOF) VALUES ('KEPT', SYSDATE)");
  EXPECT_THROW(C->CallRoutine("TEST_PACK.FAIL_HALFWAY", {{"P_GUID", "G"}}), EDBDriverError);
  EXPECT_TRUE(C->InTransaction());
  // The one extra row is KEPT, inserted by the caller before the call; the row from the failed
  // script is not counted.
  EXPECT_EQ(C->Scalar(count).AsInteger(), before + 1);
  // The rollback also removes KEPT, so the shared table is handed on unchanged.
  C->Rollback();
  EXPECT_EQ(C->Scalar(count).AsInteger(), before);
}

TEST_F(OdacRoutine, UnknownNamesAreNamedInTheError) {
  struct TCase {
    std::string Routine;
    TDBParams Params;
    std::string Named;
  };
  // In turn an unknown routine, package, schema and parameter, then two known parameters that no
  // single overload of ECHO takes together. Named is the text that the message has to contain.
  const std::vector<TCase> cases{{"TEST_PACK.NOPE", {}, "TEST_PACK.NOPE"},
                                 {"NO_PACK.BUMP", {}, "NO_PACK.BUMP"},
                                 {"NOBODY.TEST_PACK.BUMP", {}, "NOBODY.TEST_PACK.BUMP"},
                                 {"TEST_PACK.BUMP", {{"P_NOPE", 1}}, "P_NOPE"},
                                 {"TEST_PACK.ECHO", {{"P_TEXT", "a"}, {"P_NUMBER", 1}}, "TEST_PACK.ECHO"}};
  for (const TCase& c : cases) {
    const EDBDriverError e = CatchDriverError([&] { C->CallRoutine(c.Routine, c.Params); });
    EXPECT_EQ(e.ErrorCode(), 6550) << c.Routine;
    EXPECT_NE(e.Message().find(c.Named), std::string::npos) << e.Message();
  }
  EXPECT_THROW(C->PackageVariable("TEST_PACK", "NOPE"), EDBDriverError);
  // BUMP has one input, so a second positional value is refused rather than taken for P_TOTAL.
  EXPECT_THROW(C->CallRoutinePositional("TEST_PACK.BUMP", {1, 2}), EDBDriverError);
}

TEST_F(OdacRoutine, AValueThatDoesNotConvertIsRefused) {
  const EDBDriverError e = CatchDriverError([&] { C->CallRoutine("TEST_PACK.BUMP", {{"P_STEP", "abc"}}); });
  EXPECT_EQ(e.ErrorCode(), 6502);
  EXPECT_NE(e.Message().find("P_STEP"), std::string::npos);
  // Text that reads as a number is converted, with a comma as the decimal sign: "2,5" becomes 2.5
  // and doubles to 5.
  EXPECT_EQ(C->CallRoutine("TEST_PACK.DOUBLE_IT", {{"P_VALUE", "2,5"}}).Value("P_VALUE").AsDouble(), 5.0);
}

TEST_F(OdacRoutine, OtherPackagesVariablesAreReadable) {
  // The login is given in the connect options, and the routine reads it through a variable of
  // PARAM_PACK, where it stands in upper case.
  EXPECT_EQ(RoutineDatabase().Connect("user=oper3")->CallRoutine("TEST_PACK.USER_LOGIN", {}).Value("RESULT").AsString(),
            "OPER3");
}

TEST(OdacRoutineSource, ErrorsNameTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"PACKAGE P;\nPROCEDURE X(A IN WHATEVER)\nBEGIN\n NULL;\nEND;", "line 2"},
      {"PACKAGE P;\nFUNCTION F RETURN INTEGER\nBEGIN\n RETURN 1;\n", "END expected"},
      {"PACKAGE P;\nCONSTANT C INTEGER;", "needs a value"},
      {"PACKAGE P;\nPROCEDURE X(A IN CURSOR) BEGIN NULL; END;", "cursor"},
      {"PACKAGE P;\nSELECT 1;", "PROCEDURE, FUNCTION"}};
  for (const auto& [source, text] : cases) {
    const EDBDriverError e = CatchDriverError([&] { ParsePackageSource(source); });
    EXPECT_EQ(e.ErrorCode(), 6550);
    EXPECT_NE(e.Message().find(text), std::string::npos) << e.Message();
  }
}

TEST(OdacRoutineSource, StatementsOfABody) {
  // The body is built to mislead a splitter that looks for bare semicolons and ENDs: both occur
  // inside quotes, and a CASE has an END of its own. Five statements must still come out.
  const TDBPackageDef p = ParsePackageSource(
      "PACKAGE P; PROCEDURE X(A OUT NUMBER, B IN OUT VARCHAR2, C OUT CURSOR) BEGIN "
      "A := :Q.V + 1; SELECT 1, 2 INTO A, B FROM DUAL; OPEN C FOR SELECT CASE WHEN 1 = 1 THEN 1 END FROM DUAL; "
      "UPDATE T SET X = ';' WHERE Y = 'END'; NULL; END X;");
  ASSERT_EQ(p.Routines.size(), 1u);
  const auto& body = p.Routines[0].Body;
  ASSERT_EQ(body.size(), 5u);
  EXPECT_EQ(body[0].Kind, TDBScriptStatement::TKind::skAssign);
  // A bind name cannot contain a dot, so the package and variable are joined with $$ in the SQL
  // that is run.
  EXPECT_EQ(body[0].Sql, ":Q$$V + 1");
  EXPECT_EQ(body[1].Kind, TDBScriptStatement::TKind::skSelectInto);
  EXPECT_EQ(body[1].Targets, (std::vector<std::string>{"A", "B"}));
  // The INTO list is lifted out of the query and kept as Targets, matched by position: column 1
  // goes to A and column 2 to B.
  EXPECT_EQ(body[1].Sql, "SELECT 1, 2 FROM DUAL");
  EXPECT_EQ(body[2].Kind, TDBScriptStatement::TKind::skOpen);
  EXPECT_EQ(body[3].Kind, TDBScriptStatement::TKind::skSql);
  EXPECT_EQ(body[4].Kind, TDBScriptStatement::TKind::skNull);
  EXPECT_EQ(p.Routines[0].Signature.Params[1].Direction, TDBParamDirection::pdInputOutput);
}

// A literal or a bind alone, assigned or returned, is known when the
// routine runs without a statement: setting an output to 0 or returning an
// input sends nothing to the server.
TEST(OdacRoutineSource, LiteralExpressionsNeedNoStatement) {
  const TDBPackageDef p = ParsePackageSource(
      "PACKAGE P; FUNCTION X(A OUT NUMBER) RETURN VARCHAR2 BEGIN "
      "A := 0; A := -7; A := 'don''t'; A := NULL; A := 1.5; A := 2 + 3; A := :B; A := - :B; "
      "RETURN 'done'; A := :q.v; RETURN :B; RETURN :B + 1; END X;");
  const auto& body = p.Routines[0].Body;
  ASSERT_EQ(body.size(), 12u);
  // One entry per statement, empty where the expression is more than a bare bind. So :B gives B,
  // but - :B and :B + 1 give nothing.
  const std::vector<std::string> binds{"", "", "", "", "", "", "B", "", "", "Q$$V", "B", ""};
  for (size_t i = 0; i < body.size(); ++i) EXPECT_EQ(body[i].Bind, binds[i]) << body[i].Sql;
  auto literal = [&](size_t i) { return body[i].Literal; };
  ASSERT_TRUE(literal(0));
  EXPECT_EQ(literal(0)->AsInteger(), 0);
  ASSERT_TRUE(literal(1));
  EXPECT_EQ(literal(1)->AsInteger(), -7);
  ASSERT_TRUE(literal(2));
  EXPECT_EQ(literal(2)->AsString(), "don't");
  // The literal being present and NULL means the value is known to be NULL; an absent literal
  // would mean that the engine has to work it out.
  ASSERT_TRUE(literal(3));
  EXPECT_TRUE(literal(3)->IsNull());
  // Besides the arithmetic and the binds this covers index 4, the fraction 1.5, which is not kept
  // as a literal either.
  for (size_t i : {4, 5, 6, 7}) EXPECT_FALSE(literal(i)) << body[i].Sql;  // the engine's own arithmetic
  ASSERT_TRUE(literal(8));
  EXPECT_EQ(literal(8)->AsString(), "done");
}

// The same for a package's variables: a constant of a literal is known when
// its package is first used, without a statement; any other expression is
// left to the engine. An empty text is a literal too, NULL once it is the
// variable's (PackageStateLastsForTheSession).
TEST(OdacRoutineSource, PackageVariablesOfALiteralNeedNoStatement) {
  const TDBPackageDef p = ParsePackageSource(
      "PACKAGE P; CONSTANT C$_LIST VARCHAR2 := 'REP_LIST'; CONSTANT N NUMBER := -3; VARIABLE V VARCHAR2 := NULL; "
      "VARIABLE E VARCHAR2 := ''; VARIABLE S NUMBER := 2 + 3; VARIABLE Q NUMBER := (SELECT COUNT(*) FROM CLIENT); "
      "VARIABLE U NUMBER;");
  ASSERT_EQ(p.Variables.size(), 7u);
  const auto& v = p.Variables;
  ASSERT_TRUE(v[0].InitLiteral);
  EXPECT_EQ(v[0].InitLiteral->AsString(), "REP_LIST");
  ASSERT_TRUE(v[1].InitLiteral);
  EXPECT_EQ(v[1].InitLiteral->AsInteger(), -3);
  ASSERT_TRUE(v[2].InitLiteral);
  EXPECT_TRUE(v[2].InitLiteral->IsNull());
  ASSERT_TRUE(v[3].InitLiteral);
  EXPECT_EQ(v[3].InitLiteral->AsString(), "");
  // These are the sum 2 + 3, the subquery, and U, which has no initial value at all and so no
  // literal, unlike V with its explicit NULL.
  for (size_t i : {4, 5, 6}) EXPECT_FALSE(v[i].InitLiteral) << v[i].Name;
}

}  // namespace
