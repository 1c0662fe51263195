// TOraStoredProc and TOraPackage: parameters from the declared signature,
// cursors of any name, scalar and BLOB outputs, overloads, NULL inputs,
// package variables and session state, errors.
#include <gtest/gtest.h>

#include "ComponentsDatabase.h"
#include "SysUtils.h"

namespace {

// Runs stored procedures and packages of the test database through TOraStoredProc and TOraPackage,
// and checks the results against direct queries on the same session. A procedure first gets its
// parameters from the declared signature, then its inputs are set by name, then ExecProc or Open
// runs it and the outputs are read from the same parameters or from the fields. Procedures made by
// NewProc belong to Owner, so the tests never delete them. Session is declared before Owner and is
// therefore destroyed after it, which keeps the session alive while the procedures go.
class OdaProc : public ::testing::Test {
 protected:
  TOraStoredProc* NewProc(const std::string& name) {
    auto* proc = new TOraStoredProc(&Owner);
    // The new procedure is already counted in Owner here, so the first one is spTest and the
    // second spTest2. The error tests below rely on these names.
    proc->SetName(Owner.ComponentCount() == 1 ? "spTest" : "spTest" + std::to_string(Owner.ComponentCount()));
    proc->SetSession(Session.get());
    proc->SetStoredProcName(name);
    return proc;
  }
  std::string NameOf(int id) {
    return Session->Connection().Scalar("SELECT NAME FROM CLIENT WHERE ID = :ID", {{"ID", id}}).AsString();
  }

  std::unique_ptr<TOraSession> Session = NewSession();
  TComponent Owner{nullptr};
};

TEST_F(OdaProc, PrepareSqlBuildsTheParametersOfTheSignature) {
  TOraStoredProc* proc = NewProc("ZK.ODA_TEST_PACK.FIND_NAME");
  proc->PrepareSQL();
  ASSERT_EQ(proc->ParamCount(), 2);
  EXPECT_EQ(proc->Params()[0]->Name(), "P_ID");
  EXPECT_EQ(proc->Params()[0]->ParamType(), ptInput);
  EXPECT_EQ(proc->Params()[0]->DataType(), ftInteger);
  // Parameter names are found whatever their letter case, and an unknown name gives nullptr, not
  // an exception.
  EXPECT_EQ(proc->FindParam("p_name")->ParamType(), ptOutput);
  EXPECT_EQ(proc->FindParam("p_name")->DataType(), ftString);
  EXPECT_EQ(proc->FindParam("P_OTHER"), nullptr);

  proc = NewProc("ZK.ODA_TEST_PACK.CLIENTS_OF");
  proc->PrepareSQL();
  // The return value of a function appears as a parameter called RESULT with its own type
  // ptResult.
  EXPECT_EQ(proc->ParamByName("RESULT")->ParamType(), ptResult);
  EXPECT_EQ(proc->ParamByName("RESULT")->DataType(), ftCursor);
}

TEST_F(OdaProc, ExecProcLeavesTheScalarOutputs) {
  TOraStoredProc* proc = NewProc("ZK.ODA_TEST_PACK.FIND_NAME");
  // P_ID exists only once the signature has been read, so Prepare has to come before the value is
  // set.
  proc->Prepare();
  proc->ParamByName("P_ID")->SetAsInteger(4);
  proc->ExecProc();
  EXPECT_EQ(proc->ParamByName("P_NAME")->AsString(), NameOf(4));

  proc = NewProc("ZK.GET_USER");
  proc->ExecProc();  // prepares itself
  EXPECT_FALSE(proc->ParamByName("RESULT")->AsString().empty());
}

TEST_F(OdaProc, OpenReadsTheCursorWhateverItsName) {
  for (const char* name : {"ZK.ODA_TEST_PACK.CLIENTS_OF", "ZK.ODA_TEST_PACK.CLIENTS"}) {
    TOraStoredProc* proc = NewProc(name);
    proc->Prepare();
    proc->ParamByName("P_WHO")->SetAsInteger(1);
    proc->Open();
    // Both routines go through the same steps and no cursor parameter is named, so Open itself has
    // to find the cursor.
    EXPECT_EQ(proc->RecordCount(),
              Session->Connection().Scalar("SELECT COUNT(*) FROM CLIENT WHERE WHO = 1").AsInteger()) << name;
    EXPECT_EQ(proc->FieldByName("NAME")->AsString(), NameOf(proc->FieldByName("ID")->AsInteger()));
  }
  TOraStoredProc* issuer = NewProc("ZK.PARAM_PACK.INF_EMITENT");
  issuer->Open();
  EXPECT_EQ(issuer->RecordCount(), 1);
  EXPECT_FALSE(issuer->FieldByName("FIRM_NAME")->AsString().empty());

  TOraStoredProc* scalar = NewProc("ZK.PARAM_PACK.GET_MAIN_MES");
  // This routine has no cursor to read, so Open must fail rather than show an empty data set.
  EXPECT_THROW(scalar->Open(), EOraError);
}

TEST_F(OdaProc, TheOverloadIsTheOneOfTheParametersGiven) {
  TOraStoredProc* proc = NewProc("ZK.ODA_TEST_PACK.ECHO");
  proc->PrepareSQL();
  // Before the call the parameters of both overloads are listed together. The one given a value
  // decides which overload runs: P_NUMBER set to 5 returns number:5.
  EXPECT_NE(proc->FindParam("P_TEXT"), nullptr);
  EXPECT_NE(proc->FindParam("P_NUMBER"), nullptr);
  proc->ParamByName("P_NUMBER")->SetAsInteger(5);
  proc->ExecProc();
  EXPECT_EQ(proc->ParamByName("RESULT")->AsString(), "number:5");

  // A new component is used so that P_NUMBER from the first call cannot take part in the choice.
  proc = NewProc("ZK.ODA_TEST_PACK.ECHO");
  proc->PrepareSQL();
  proc->ParamByName("P_TEXT")->SetAsString("five");
  proc->ExecProc();
  EXPECT_EQ(proc->ParamByName("RESULT")->AsString(), "text:five");
}

TEST_F(OdaProc, InputsNotGivenGoAsNull) {
  TOraStoredProc* proc = NewProc("ZK.ODA_TEST_PACK.NULLS");
  proc->PrepareSQL();
  proc->ParamByName("P_A")->SetAsString("a");
  proc->ExecProc();
  // The result tells which input arrived as NULL: 1 while P_B has not been set, 10 after P_B is 2
  // and P_A is cleared.
  EXPECT_EQ(proc->ParamByName("RESULT")->AsInteger(), 1);
  proc->ParamByName("P_B")->SetAsInteger(2);
  proc->ParamByName("P_A")->Clear();
  proc->ExecProc();
  EXPECT_EQ(proc->ParamByName("RESULT")->AsInteger(), 10);
}

TEST_F(OdaProc, BlobsGoInAndComeOutWhole) {
  TOraStoredProc* proc = NewProc("ZK.ODA_TEST_PACK.COPY_BLOB");
  proc->PrepareSQL();
  // The length 7 is needed because the second byte is zero; without it the string would end after
  // one byte and the test would not cover embedded zeros.
  const std::string bytes("\x01\x00\xff\xfe zk", 7);
  proc->ParamByName("P_IN")->SetAsBlob(bytes);
  proc->ExecProc();
  EXPECT_EQ(proc->ParamByName("P_OUT")->AsBlob(), bytes);
}

TEST_F(OdaProc, FailuresNameTheProcedureAndTheRoutine) {
  TOraStoredProc* proc = NewProc("ZK.ODA_TEST_PACK.NO_SUCH_ROUTINE");
  try {
    // A missing routine is reported as soon as the signature is looked up, before any call.
    proc->PrepareSQL();
    FAIL() << "no error";
  } catch (const EOraError& e) {
    EXPECT_TRUE(StartsText("TOraStoredProc.PrepareSQL: spTest: ", e.Message())) << e.Message();
    EXPECT_NE(e.Message().find("NO_SUCH_ROUTINE"), std::string::npos) << e.Message();
  }
  proc = NewProc("ZK.ODA_TEST_PACK.FIND_NAME");
  proc->Prepare();
  proc->ParamByName("P_ID")->SetAsInteger(-5);
  try {
    proc->ExecProc();
    FAIL() << "no error";
  } catch (const EOraError& e) {
    // No client matches -5, and the routine's own ORA-01403 comes through as the number 1403 as
    // well as in the text.
    EXPECT_EQ(e.ErrorCode(), 1403);
    EXPECT_TRUE(StartsText("TOraStoredProc.ExecProc: spTest2: ORA-01403", e.Message())) << e.Message();
  }
}

TEST_F(OdaProc, RenamingKeepsNothingButTheName) {
  TOraStoredProc* proc = NewProc("ZK.ODA_TEST_PACK.FIND_NAME");
  proc->PrepareSQL();
  proc->SetStoredProcName("ZK.ODA_TEST_PACK.ECHO");
  // The old parameters are dropped at once, so values set for FIND_NAME cannot reach ECHO; the new
  // ones come with the next prepare.
  EXPECT_EQ(proc->ParamCount(), 0);
  EXPECT_EQ(proc->StoredProcName(), "ZK.ODA_TEST_PACK.ECHO");
}

TEST_F(OdaProc, PackagesCallRoutinesAndKeepTheirStateForTheSession) {
  TOraPackage pack(nullptr);
  pack.SetName("opTest");
  pack.SetSession(Session.get());
  pack.SetPackageName("ZK.ODA_TEST_PACK");
  EXPECT_EQ(pack.ExecProc("ECHO", {"x"}).AsString(), "text:x");
  // FIND_NAME is a procedure, so there is no result to return. Only its input is passed, and the
  // call leaves the name in LAST_NAME, which the next check reads.
  EXPECT_TRUE(pack.ExecProc("FIND_NAME", {5}).IsNull());
  EXPECT_EQ(pack.VariableByName("LAST_NAME").AsString(), NameOf(5));
  EXPECT_EQ(pack.VariableByName("limit_count").AsInteger(), 42);

  auto other = NewSession("Other");
  TOraPackage there(nullptr);
  there.SetSession(other.get());
  there.SetPackageName("ZK.ODA_TEST_PACK");
  // The same package in another session has its own variables: LAST_NAME is still NULL there
  // although the first session has just filled it.
  EXPECT_TRUE(there.VariableByName("LAST_NAME").IsNull());

  TOraPackage select(nullptr);
  select.SetSession(Session.get());
  select.SetPackageName("ZK.TEMP_SELECT_PACK");
  EXPECT_EQ(select.VariableByName("cnstALL").AsString(), "ALL");

  try {
    pack.ExecProc("NO_SUCH", {});
    FAIL() << "no error";
  } catch (const EOraError& e) {
    EXPECT_TRUE(StartsText("TOraPackage.ExecProc: opTest: ", e.Message())) << e.Message();
    EXPECT_NE(e.Message().find("NO_SUCH"), std::string::npos) << e.Message();
  }
}

}  // namespace
