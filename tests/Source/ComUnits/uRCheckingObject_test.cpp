// Checked-row selection on the server: which queries take part, the macros
// and mark hooks of prepared queries, marking all, none or the inverse of a
// query's rows in one server call, and its failures.
#include <gtest/gtest.h>

#include "MessageBoxService.h"
#include "OraTestDatabase.h"
#include "uRCheckingObject.h"
#include "uRcheckObjectsDM.h"
#include "uScrollComponents.h"

namespace {

// A master query of the shape the windows design: the mark read back from
// X$ORDER_LINES_REPORT by an outer join.
const char* const MasterSQL =
    "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, 0 AS PREDCHECK, V.ID, V.NAME, V.WHO, V.ROWID_QUERY\n"
    "FROM &shema.V_BGLCLIENT V, X$ORDER_LINES_REPORT X\n"
    "WHERE V.WHO = :WHO AND &GUID_SERVICE = X.GUID_SERVICE(+) AND &NAME_QUERY = X.NAME_QUERY(+)\n"
    "  AND V.ROWID_QUERY = X.ROWID_QUERY(+)\n"
    "&ORDER &FIELD";

// Gives each test its own server session, a window owning OraQuery1 and a registry over that
// window. Tests go through NewChecking, and read results back with Marks, as the query sees them,
// or ServerMarks, as the table holds them.
class RCheckingObject : public ::testing::Test {
 protected:
  // Builds a query owned by Window, so the window frees it. The macros must have values before
  // Open, since they are part of the SQL text; "designed" is a placeholder that PrepareQueries is
  // expected to replace.
  TOraQuery* AddQuery(const std::string& name) {
    auto* q = new TOraQuery(&Window);
    q->SetName(name);
    q->SetSession(Session.get());
    q->SetSQLText(MasterSQL);
    q->MacroByName("shema")->SetValue("ZK");
    q->MacroByName("ORDER")->SetValue("ORDER BY");
    q->MacroByName("FIELD")->SetValue("ID");
    q->MacroByName("GUID_SERVICE")->SetAsString("designed");
    q->MacroByName("NAME_QUERY")->SetAsString("designed");
    q->ParamByName("WHO")->SetAsInteger(1);
    q->Open();  // the fields exist, as a designed query's do
    return q;
  }
  // The service GUID is given to both the checking object and its data module, as each has its own
  // copy.
  std::unique_ptr<TRCheckingObject> NewChecking() {
    auto checking = std::make_unique<TRCheckingObject>(Session.get(), &Registry, "ZK");
    checking->ServiceGUID = DemoServiceGUID;
    checking->RcheckDM()->ServiceGUID = DemoServiceGUID;
    return checking;
  }
  // The marks as the query reads them back.
  std::string Marks(TOraQuery* q) {
    // The mark comes from an outer join, so the query must be reopened to see what the server call
    // changed. The result holds one character per row: three rows with the first marked give
    // "+--".
    q->Close();
    q->Open();
    std::string marks;
    for (q->First(); !q->Eof(); q->Next()) marks += q->FieldByName("RCHECK")->AsString();
    return marks;
  }
  int ServerMarks() {
    return Session->Connection().Scalar("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT").AsInteger();
  }

  // Declaration order matters from here: AddQuery uses Session and Window, and Registry must come
  // after OraQuery1 to find it without a refresh. Destruction runs backwards, so the queries go
  // with Window while the session still exists.
  std::unique_ptr<TOraSession> Session = NewTestSession();
  TComponent Window{nullptr};
  TOraQuery* OraQuery1 = AddQuery("OraQuery1");
  TScrollComponentList Registry{&Window};
  TScriptedMessageBoxes Boxes;
};

TEST_F(RCheckingObject, TheModuleReadsTheServerConstants) {
  auto checking = NewChecking();
  TRcheckObjectsDM* dm = checking->RcheckDM();
  EXPECT_EQ(dm->SP_RCHECK_ALL->StoredProcName(), "ZK.TEMP_SELECT_PACK.RCHECK_ALL");
  EXPECT_EQ(dm->GetRCheckTypeValue(0), "ALL");
  EXPECT_EQ(dm->GetRCheckTypeValue(1), "NOT");
  EXPECT_EQ(dm->GetRCheckTypeValue(3), "INVERT");
  // A type without a server constant yields this text instead of an exception.
  EXPECT_EQ(dm->GetRCheckTypeValue(2), "?????");
  // Query names are matched without regard to case.
  EXPECT_TRUE(dm->RCheckExists("oraquery1"));
  EXPECT_FALSE(dm->ListStale);
  EXPECT_FALSE(dm->RCheckExists("oqOther"));
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(RCheckingObject, PreparedQueriesCarryTheServiceAndTheirName) {
  TOraQuery* other = AddQuery("oqOther");
  // The registry was built before oqOther was added, so without this refresh PrepareQueries would
  // not reach it.
  Registry.RefreshComponents();
  auto checking = NewChecking();
  checking->PrepareQueries();
  EXPECT_EQ(OraQuery1->MacroByName("GUID_SERVICE")->Value(), std::string("'") + DemoServiceGUID + "'");
  EXPECT_EQ(OraQuery1->MacroByName("NAME_QUERY")->Value(), "'OraQuery1'");
  // The macros are filled in for oqOther too, although it is not among the queries the server
  // lists for marking, as the last check shows.
  EXPECT_EQ(other->MacroByName("NAME_QUERY")->AsString(), "oqOther");
  EXPECT_TRUE(checking->IsRCheckingQuery("oraquery1"));
  EXPECT_FALSE(checking->IsRCheckingQuery("OQOTHER"));
}

// The select list of the plain query has RCHECK and ROWID_QUERY but no PREDCHECK, and its text has
// neither of the two service macros. PrepareQuery must still accept it without throwing, and
// CanRChecking then refuses it.
TEST_F(RCheckingObject, QueriesWithoutTheMarkFieldsTakeNoPart) {
  auto* plain = new TOraQuery(&Window);
  plain->SetName("oqPlain");
  plain->SetSQLText("SELECT ID, '-' AS RCHECK, ROWID_QUERY FROM CLIENT &ORDER");
  auto checking = NewChecking();
  EXPECT_TRUE(checking->HasRCheckFields(OraQuery1));
  EXPECT_FALSE(checking->HasRCheckFields(plain));
  checking->PrepareQuery(plain);
  EXPECT_FALSE(checking->CanRChecking(plain));
}

TEST_F(RCheckingObject, MarksAllNoneAndTheInverseOnTheServer) {
  auto checking = NewChecking();
  checking->PrepareQueries();
  // The unmarked state serves as the measure for the later steps: its length is the number of rows
  // the query returns.
  const std::string none = Marks(OraQuery1);
  ASSERT_FALSE(none.empty());
  ASSERT_EQ(none.find('+'), std::string::npos);

  // CanRChecking comes before every RunRCHECK, which refuses to work without that approval. The
  // type numbers are 0 for all, 1 for none and 3 for the inverse.
  ASSERT_TRUE(checking->CanRChecking(OraQuery1));
  EXPECT_TRUE(checking->RunRCHECK(OraQuery1, 0));
  EXPECT_EQ(Marks(OraQuery1), std::string(none.size(), '+'));
  EXPECT_EQ(ServerMarks(), static_cast<int>(none.size()));  // only the rows of WHO = 1
  // Marking changes the server's list, so the copy held by the module is flagged as out of date.
  EXPECT_TRUE(checking->RcheckDM()->ListStale);

  // One row unmarked by hand, then the inverse: only that row is marked.
  OraQuery1->First();
  TOraPackage pack(nullptr);
  pack.SetSession(Session.get());
  pack.SetPackageName("ZK.TEMP_SELECT_PACK");
  // Removes the mark of the first row only. With n rows, n - 1 remain marked, so the inverse must
  // leave exactly one "+" at the front.
  pack.ExecProc("DEL_ORDER_LINES_REPORT", {DemoServiceGUID, "OraQuery1", OraQuery1->FieldByName("ROWID_QUERY")->AsString()});
  ASSERT_TRUE(checking->CanRChecking(OraQuery1));
  EXPECT_TRUE(checking->RunRCHECK(OraQuery1, 3));
  EXPECT_EQ(Marks(OraQuery1), "+" + std::string(none.size() - 1, '-'));

  ASSERT_TRUE(checking->CanRChecking(OraQuery1));
  EXPECT_TRUE(checking->RunRCHECK(OraQuery1, 1));
  EXPECT_EQ(Marks(OraQuery1), none);
  EXPECT_EQ(ServerMarks(), 0);
  EXPECT_TRUE(Boxes.Shown.empty());
}

// The server receives the query text with its bind names intact, so the values have to travel
// separately. The ORDER BY is dropped, and runs of blanks such as the indent before AND in
// MasterSQL are squeezed to one.
TEST_F(RCheckingObject, TheTextSentKeepsBindsAndDropsTheOrder) {
  auto checking = NewChecking();
  checking->PrepareQueries();
  const std::string sql = checking->GetQuerySQL(OraQuery1);
  EXPECT_EQ(sql.find("ORDER BY"), std::string::npos) << sql;
  EXPECT_NE(sql.find("V.WHO = :WHO"), std::string::npos) << sql;
  EXPECT_EQ(sql.find("  "), std::string::npos) << sql;
  const Variant binds = checking->GetQueryBinds(OraQuery1);
  ASSERT_EQ(binds.ArrayCount(), 2);
  // Binds are a flat array of name and value in turn, so one parameter takes two elements.
  // Indexing from ArrayLowBound keeps the check independent of where the array starts.
  EXPECT_EQ(binds[binds.ArrayLowBound()].AsString(), "WHO");
  EXPECT_EQ(binds[binds.ArrayLowBound() + 1].AsInteger(), 1);
}

TEST_F(RCheckingObject, OnlyAQueryWithoutALocalFilterIsApproved) {
  auto checking = NewChecking();
  // A filter of blanks counts as no filter even when Filtered is on. A real local filter hides
  // rows that the server would still mark, so approval is withheld.
  OraQuery1->SetFilter("  ");
  OraQuery1->SetFiltered(true);
  EXPECT_TRUE(checking->CanRChecking(OraQuery1));
  OraQuery1->SetFilter("ID > 2");
  EXPECT_FALSE(checking->CanRChecking(OraQuery1));
  // The answer is true although nothing was marked; false is kept for a failed server call, as in
  // the next test.
  EXPECT_TRUE(checking->RunRCHECK(OraQuery1, 0));  // refused with a warning
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text,
            "TRCheckingObject.RunRCHECK:  Incorrect usage of \"RunRCHECK\" procedure\r\n"
            "Before start \"RunRCHECK\" it is necessary to start \"CanRChecking\"");
  EXPECT_EQ(ServerMarks(), 0);
}

TEST_F(RCheckingObject, AServerErrorIsShownAndLeavesMarkingToTheCaller) {
  auto checking = NewChecking();
  checking->PrepareQueries();
  // The unknown column makes the statement fail on the server only, after CanRChecking has already
  // approved the query.
  OraQuery1->SetFilterSQL("V.NO_SUCH_COLUMN = 1");
  ASSERT_TRUE(checking->CanRChecking(OraQuery1));
  EXPECT_FALSE(checking->RunRCHECK(OraQuery1, 0));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  // Only the start of the message is compared, because the rest depends on the error that was
  // raised.
  EXPECT_EQ(Boxes.Shown[0].Text.rfind("TRCheckingObject.RunRCHECK: Ошибка при попытке быстрого выделения:\r\n", 0), 0u)
      << Boxes.Shown[0].Text;
  EXPECT_EQ(ServerMarks(), 0);
}

TEST_F(RCheckingObject, TooLongATextIsNotSent) {
  auto checking = NewChecking();
  TRcheckObjectsDM* dm = checking->RcheckDM();
  const std::string head = "SELECT ROWID_QUERY FROM ZK.V_BGLCLIENT /*";
  // Pads the statement with a comment to exactly the given length, so the limit can be hit to the
  // character while the query still returns the same rows.
  auto padded = [&](size_t length) { return head + std::string(length - head.size() - 2, 'x') + "*/"; };
  // 3995 characters are refused with a box and 3994 are sent. Both calls answer true, so only the
  // box and the server's marks tell them apart.
  EXPECT_TRUE(dm->RCheckAll("OraQuery1", padded(3995), 0));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Условие отбора слишком длинное для отметки записей на сервере");
  EXPECT_EQ(ServerMarks(), 0);
  EXPECT_TRUE(dm->RCheckAll("OraQuery1", padded(3994), 0));
  EXPECT_EQ(Boxes.Shown.size(), 1u);
  // This statement has no WHO condition, so every row of the view is marked.
  EXPECT_EQ(ServerMarks(), 8);
}

TEST_F(RCheckingObject, MarkFieldsKeepTheirOwnHandlers) {
  TOraQuery* groups = AddQuery("oqGroups");
  std::vector<std::string> calls;
  // Each query has a handler of its own, so a hook that kept just one saved handler would show up
  // as a repeated or swapped name in calls.
  OraQuery1->FieldByName("RCHECK")->OnChange = [&](TField*) { calls.push_back("clients"); };
  groups->FieldByName("RCHECK")->OnChange = [&](TField*) { calls.push_back("groups"); };
  Registry.RefreshComponents();
  auto checking = NewChecking();
  checking->PrepareQueries();
  checking->PrepareQueries();  // a second pass hooks nothing twice
  // Called for its effect on the list, not for its answer: the flag has to be down before the
  // edits, or its being up afterwards would prove nothing.
  checking->IsRCheckingQuery("OraQuery1");
  ASSERT_FALSE(checking->RcheckDM()->ListStale);
  for (TOraQuery* q : {OraQuery1, groups}) {
    q->Edit();
    q->FieldByName("RCHECK")->SetAsString("+");
    q->Post();
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"clients", "groups"}));
  EXPECT_TRUE(checking->RcheckDM()->ListStale);

  checking.reset();  // the hooks outlive the object
  OraQuery1->Edit();
  OraQuery1->FieldByName("RCHECK")->SetAsString("-");
  // The last entry was "groups" until now, so "clients" here can only come from the edit just
  // made.
  EXPECT_EQ(calls.back(), "clients");
}

TEST_F(RCheckingObject, ARegistryMustBeGiven) {
  EXPECT_THROW(TRCheckingObject(Session.get(), nullptr, "ZK"), EAssertionFailed);
}

}  // namespace
