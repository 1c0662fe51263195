// Binding the data-access components of a window or module to the host's
// session and schema.
#include <gtest/gtest.h>

#include "MessageBoxService.h"
#include "OraTestDatabase.h"
#include "uOraFunctions.h"

namespace {

// Supplies a session, an owner for the components under test and recorded message boxes.
// Components made through Add belong directly to Owner, which is the level the binding functions
// work on.
class OraBinding : public ::testing::Test {
 protected:
  template <class T>
  T* Add(const std::string& name) {
    T* c = new T(&Owner);
    c->SetName(name);
    return c;
  }
  TOraStoredProc* AddProc(const std::string& name, const std::string& procName) {
    auto* proc = Add<TOraStoredProc>(name);
    proc->SetStoredProcName(procName);
    return proc;
  }

  // Declared before Owner so that it is destroyed after it: the components bound to the session go
  // first.
  std::unique_ptr<TOraSession> Session = NewTestSession();
  TComponent Owner{nullptr};
  TScriptedMessageBoxes Boxes;
};

TEST(OraFunctions, SetShemaNameReplacesTheOwner) {
  struct TCase {
    std::string Name, Schema, Expected;
  };
  // Everything before the first dot is replaced, so a three-part name keeps its package and
  // routine, and a name starting with a dot gains an owner.
  for (const TCase& c : {TCase{"XXX.PARAM_PACK", "S1", "S1.PARAM_PACK"}, TCase{"S1.PARAM_PACK", "S2", "S2.PARAM_PACK"},
                         TCase{"A.PACK.PROC", "B", "B.PACK.PROC"}, TCase{".GET_USER", "ZK", "ZK.GET_USER"}}) {
    std::string name = c.Name;
    fSetShemaName(name, c.Schema);
    EXPECT_EQ(name, c.Expected);
  }
  // Without a dot there is no owner part to replace, and the call raises instead of putting the
  // schema in front.
  std::string name = "PARAM_PACK";
  try {
    fSetShemaName(name, "ZK");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"PARAM_PACK\"");
  }
}

TEST_F(OraBinding, SetSessionGivesTheSessionToWhatTheOwnerOwnsDirectly) {
  auto* query = Add<TOraQuery>("oqClients");
  auto* smart = Add<TSmartQuery>("sqClients");
  auto* proc = Add<TOraStoredProc>("spUser");
  auto* package = Add<TOraPackage>("opParamPack");
  auto* handler = Add<TOraErrorHandler>("OraErrorHandler1");
  auto* frame = Add<TComponent>("Frame1");
  // Owned by the frame, so it is one level too deep and its session stays null.
  auto* nested = new TOraQuery(frame);
  query->Tag = 1;  // the session is bound whatever the tag
  fSetSession(&Owner, Session.get());
  EXPECT_EQ(query->Session(), Session.get());
  EXPECT_EQ(smart->Session(), Session.get());
  EXPECT_EQ(proc->Session(), Session.get());
  EXPECT_EQ(package->Session(), Session.get());
  EXPECT_EQ(handler->Session(), Session.get());
  EXPECT_EQ(nested->Session(), nullptr);
}

TEST_F(OraBinding, PackagesTakeTheSchemaEachTimeTheyAreBound) {
  auto* package = Add<TOraPackage>("opParamPack");
  package->SetPackageName("XXX.PARAM_PACK");
  auto* nested = new TOraPackage(Add<TComponent>("Panel1"));  // owned by the panel, not by the owner
  nested->SetPackageName("XXX.MENUPACK");
  fSetShema(&Owner, "S1");
  EXPECT_EQ(package->PackageName(), "S1.PARAM_PACK");
  // The second call replaces S1 just as the first replaced XXX, so binding does not depend on a
  // placeholder and can be repeated.
  fSetShema(&Owner, "S2");
  EXPECT_EQ(package->PackageName(), "S2.PARAM_PACK");
  EXPECT_EQ(nested->PackageName(), "XXX.MENUPACK");
}

TEST_F(OraBinding, QueriesGetTheSchemaMacroUnlessTheirTagIsSet) {
  auto* query = Add<TOraQuery>("oqTariff");
  query->SetSQLText("SELECT * FROM &shema.V_TARIFF");
  auto* kept = Add<TSmartQuery>("sqKept");
  kept->SetSQLText("SELECT * FROM &shema.V_TARIFF");
  kept->MacroByName("shema")->SetValue("DESIGN");
  // A nonzero Tag makes fSetShema leave the macro alone, but fSetSession still binds the query, as
  // the session check below shows.
  kept->Tag = 1;
  // The session comes first, since opening the query needs it.
  fSetSession(&Owner, Session.get());
  fSetShema(&Owner, "ZK");
  EXPECT_EQ(query->FinalSQL(), "SELECT * FROM ZK.V_TARIFF\r\n");
  EXPECT_EQ(kept->MacroByName("shema")->Value(), "DESIGN");
  EXPECT_EQ(kept->Session(), Session.get());
  query->Open();
  EXPECT_GT(query->RecordCount(), 0);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(OraBinding, AQueryWithoutTheMacroIsShownAndSkipped) {
  // Created before the package, so the package's new name proves that binding went on after the
  // message.
  Add<TOraQuery>("oqNoMacro")->SetSQLText("SELECT * FROM DUAL");
  auto* after = Add<TOraPackage>("opAfter");
  after->SetPackageName("X.PARAM_PACK");
  fSetShema(&Owner, "ZK");
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text.rfind("Component: oqNoMacro:\r\nTOraQuery.MacroByName: oqNoMacro: Macro 'Shema' not found", 0), 0u)
      << Boxes.Shown[0].Text;
  EXPECT_EQ(after->PackageName(), "ZK.PARAM_PACK");
}

TEST_F(OraBinding, AStoredProcedureKeepsItsParameterValuesAcrossTheRenaming) {
  auto* proc = AddProc("spClear", "A.TEMPORARY_TABLES_PACK.CLEAR_X$TEMP_ID");
  // Set under the old name; the value must survive the parameters being prepared again for the
  // renamed routine.
  proc->Params().Add("P_TYPE", ftString, ptInput)->SetAsString("REP_LIST");
  // Renaming a procedure prepares it against the database, so the session has to be bound before
  // the schema.
  fSetSession(&Owner, Session.get());
  fSetShema(&Owner, "ZK");
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_EQ(proc->StoredProcName(), "ZK.TEMPORARY_TABLES_PACK.CLEAR_X$TEMP_ID");
  ASSERT_EQ(proc->ParamCount(), 1);
  EXPECT_EQ(proc->ParamByName("P_TYPE")->AsString(), "REP_LIST");
  proc->ExecProc();
}

TEST_F(OraBinding, AProcedureDesignedWithoutParametersGetsThoseOfTheRoutine) {
  // No parameters are added here, so those found after fSetShema come from the routine in the
  // database.
  auto* proc = AddProc("spFind", "A.TEMPORARY_TABLES_PACK.INS_X$TEMP_ID");
  fSetSession(&Owner, Session.get());
  fSetShema(&Owner, "ZK");
  EXPECT_TRUE(Boxes.Shown.empty());
  ASSERT_NE(proc->FindParam("P_VALUE"), nullptr);  // of both overloads
  proc->ParamByName("P_TYPE")->SetAsString("ODA");
  proc->ParamByName("P_ID")->SetAsInteger(1);
  proc->ExecProc();
  // Counted over the same session that ran the procedure, which shows that the inserted row came
  // from the call.
  EXPECT_EQ(Session->Connection().Scalar("SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'ODA'").AsInteger(), 1);
}

TEST_F(OraBinding, AProcedureAlreadyInTheSchemaIsNotPreparedAgain) {
  // The routine does not exist: preparing it would fail and show a box.
  auto* proc = AddProc("spMissing", "ZK.NO_SUCH_PACK.NO_SUCH_PROC");
  proc->Params().Add("P_ID", ftInteger, ptInput)->SetAsInteger(5);
  fSetSession(&Owner, Session.get());
  fSetShema(&Owner, "ZK");
  EXPECT_TRUE(Boxes.Shown.empty());

  // A different schema does force the preparation. It fails with a message, not an exception, and
  // leaves the new name and the old parameter value 5 in place.
  fSetShema(&Owner, "OTHER");
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Caption, "Conversion  of parameters");
  EXPECT_EQ(Boxes.Shown[0].Text.rfind("spMissing: TOraStoredProc.PrepareSQL: spMissing: ", 0), 0u) << Boxes.Shown[0].Text;
  EXPECT_EQ(proc->StoredProcName(), "OTHER.NO_SUCH_PACK.NO_SUCH_PROC");
  EXPECT_EQ(proc->ParamByName("P_ID")->AsInteger(), 5);
}

TEST_F(OraBinding, AnEmptySchemaIsShownOnceAndBindsNothing) {
  auto* package = Add<TOraPackage>("opParamPack");
  package->SetPackageName("XXX.PARAM_PACK");
  auto* query = Add<TOraQuery>("oqTariff");
  query->SetSQLText("SELECT * FROM &shema.V_TARIFF");
  fSetShema(&Owner, "");
  // One message for two components: the schema is checked once, before any component is touched.
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "uOraFunctions.fSetShema: \r\nSchema is not define");
  EXPECT_EQ(package->PackageName(), "XXX.PARAM_PACK");
  EXPECT_EQ(query->MacroByName("shema")->Value(), "");
}

TEST_F(OraBinding, ANameWithoutDotStopsTheBindingNamingTheComponent) {
  auto* first = Add<TOraPackage>("opFirst");
  first->SetPackageName("X.PARAM_PACK");
  // Sits between two good packages to show where the work stops. Components are handled in order
  // of creation, the exception ends the run, and the name already changed is not put back. A
  // missing macro, by contrast, is shown and skipped.
  Add<TOraPackage>("opBad")->SetPackageName("PARAM_PACK");
  auto* last = Add<TOraPackage>("opLast");
  last->SetPackageName("X.MENUPACK");
  try {
    fSetShema(&Owner, "ZK");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "opBad: uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"PARAM_PACK\"");
  }
  EXPECT_EQ(first->PackageName(), "ZK.PARAM_PACK");
  EXPECT_EQ(last->PackageName(), "X.MENUPACK");
}

}  // namespace
