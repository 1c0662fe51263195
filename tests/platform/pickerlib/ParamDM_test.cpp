// PickerLib's parameter module: Settings.ini parameters through the plug-ins'
// tables, server values of the session, read-only parameters, and the
// library loaded by name.
#include "TParamDM.h"

#include <gtest/gtest.h>

#include "DemoDatabase.h"
#include "OraSession.h"
#include "PickerLib.h"
#include "TestHostFolder.h"
#include "uINIConfig.h"

namespace {

class ParamDMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    FSession.SetConnectString("sqlite:" + DemoDatabase().Path());
  }
  TOraSession FSession{nullptr};
};

TEST_F(ParamDMTest, SettingsParametersReadAndWriteSettingsIni) {
  TParamDM dm(&FSession, "ZK");
  SetMailSrv("smtp.example.org");
  EXPECT_EQ(dm.ParamByName("e-mail&srv")->GetAsString(), "smtp.example.org");  // letter case ignored
  dm.ParamByName("E-MAIL&Port")->SetValue(2525);
  EXPECT_EQ(GetMailPort(), 2525);
  SetMailPort(26);  // a changed file is seen at the next read
  EXPECT_EQ(dm.ParamByName("E-MAIL&Port")->GetAsInteger(), 26);
}

TEST_F(ParamDMTest, ServerValuesComeFromTheSession) {
  TParamDM dm(&FSession, "ZK");
  auto db = DemoDatabase().Connect();
  EXPECT_EQ(dm.ParamByName("USER_NAME")->GetAsString(), VarToStr(db->CallRoutinePositional("GET_USER", {}).Value("RESULT")));
  EXPECT_FALSE(dm.ParamByName("USER_NAME")->GetAsString().empty());
  EXPECT_EQ(dm.ParamByName("FIRM_NAME")->GetAsString(),
            VarToStr(db->Scalar("SELECT FIRM_NAME FROM EMITENT WHERE IS_OWN = 1")));
  EXPECT_EQ(dm.ParamByName("CURRENCY_MEASURE")->GetAsString(),
            VarToStr(db->Scalar("SELECT MEASUREMENT FROM SERVICE WHERE IS_MONEY = 1")));
  EXPECT_FALSE(dm.ParamByName("USE_NAME_FOR_REPORT")->GetAsBoolean());
}

TEST_F(ParamDMTest, ReadOnlyParametersRefuseWritesAndWritableModuleValuesStay) {
  TParamDM dm(&FSession, "ZK");
  EXPECT_THROW(dm.ParamByName("USER_NAME")->SetValue("someone"), EAssertionFailed);
  dm.ParamByName("EML_USER_NAME")->SetValue("Отдел отчетов");
  EXPECT_EQ(dm.ParamByName("EML_USER_NAME")->GetAsString(), "Отдел отчетов");
  EXPECT_THROW(dm.ParamByName("NO_SUCH_PARAM"), EAssertionFailed);
}

TEST_F(ParamDMTest, WithoutSessionServerValuesReadEmpty) {
  TParamDM dm(nullptr, "ZK");
  EXPECT_EQ(dm.ParamByName("USER_NAME")->GetAsString(), "");
  EXPECT_FALSE(dm.ParamByName("USE_NAME_FOR_REPORT")->GetAsBoolean());
  SetReportTemplatesFolder("/srv/templates");
  EXPECT_EQ(dm.ParamByName("COM_SETTINGS&RepTmpltFldr")->GetAsString(), "/srv/templates/");
}

TEST_F(ParamDMTest, GetParamsListsEveryDeclaredParameter) {
  TParamDM dm(&FSession, "ZK");
  TMyParams* params = dm.GetParams();
  EXPECT_NE(params->FindParam("COM_SETTINGS&RepTmpltFldr"), nullptr);
  EXPECT_NE(params->FindParam("CURRENCY_NAME"), nullptr);
  EXPECT_NE(params->FindParam("USE_NAME_FOR_REPORT"), nullptr);
}

// The server settings come from their SETTING rows: a flag is a number other
// than 0, a text is kept as it is, a missing row reads false or empty.
TEST(ParamDMSettings, FlagsAndTextsComeFromTheSettingRows) {
  TestHostFolder();
  ClearTestHostFolder();
  const TTestDatabase db("settings", 8, 42);
  struct TCase {
    const char* Name;
    const char* Value;  // nullptr: no row
    bool Flag;
    const char* Text;   // nullptr: a flag
  } cases[] = {
      {"USE_NAME_FOR_REPORT", "2", true, nullptr},
      {"USE_MANAGER_BY_PROXY", "1", true, nullptr},
      {"USE_BUYER_CONTRACT", " 0 ", false, nullptr},
      {"SHOW_MANAGER_IN_FACT", "yes", false, nullptr},
      {"USE_FACT_ADDRESS_FOR_RESIEVER", nullptr, false, nullptr},
      {"MANAGER_BY_PROXY_NAME", "Сидоров С.С.", false, "Сидоров С.С."},
      {"PROXY_DOC_TEXT", nullptr, false, ""},
  };
  auto c = db.Connect();
  for (const TCase& k : cases) {
    c->ExecSQL("DELETE FROM SETTING WHERE NAME = :NAME", {{"NAME", k.Name}});
    if (k.Value) c->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES (:NAME, :VALUE)", {{"NAME", k.Name}, {"VALUE", k.Value}});
  }
  TOraSession session(nullptr);
  session.SetConnectString("sqlite:" + db.Path());
  TParamDM dm(&session, "ZK");
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    if (k.Text)
      EXPECT_EQ(dm.ParamByName(k.Name)->GetAsString(), k.Text);
    else
      EXPECT_EQ(dm.ParamByName(k.Name)->GetAsBoolean(), k.Flag);
  }
}

// Within a scope (a run of reports) the modules of one session take the
// server values the first of them read; another session reads its own, a
// nested scope keeps the outer one's, and a module made after the scope
// reads them afresh.
TEST(ParamDMScope, TheModulesOfARunShareTheServerValuesTheFirstRead) {
  TestHostFolder();
  ClearTestHostFolder();
  const TTestDatabase db("scope", 8, 42);
  auto c = db.Connect();
  auto setText = [&](const char* value) {
    c->ExecSQL("DELETE FROM SETTING WHERE NAME = 'PROXY_DOC_TEXT'");
    c->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('PROXY_DOC_TEXT', :VALUE)", {{"VALUE", value}});
  };
  auto text = [](TOraSession& session) {
    return TParamDM(&session, "ZK").ParamByName("PROXY_DOC_TEXT")->GetAsString();
  };
  setText("first");
  TOraSession session(nullptr), other(nullptr);
  session.SetConnectString("sqlite:" + db.Path());
  other.SetConnectString("sqlite:" + db.Path());
  {
    const TParamServerScope run;
    EXPECT_EQ(text(session), "first");
    setText("second");
    EXPECT_EQ(text(session), "first");
    EXPECT_EQ(text(other), "second");
    {
      const TParamServerScope nested;
      EXPECT_EQ(text(session), "first");
    }
    EXPECT_EQ(text(session), "first");
  }
  EXPECT_EQ(text(session), "second");
}

// Another value a module reads when it is made is read once per session,
// schema and name while a scope lives, and every time outside one; a read
// that fails keeps nothing.
TEST(ParamDMScope, AModulesOwnServerValueIsReadOncePerSessionAndSchemaWhileAScopeLives) {
  TOraSession session(nullptr), other(nullptr);
  int reads = 0;
  auto read = [&] { return Variant(++reads); };
  auto value = [&](TOraSession& s, const char* schema, const char* name) {
    return TParamServerScope::Value(&s, schema, name, read).AsInteger();
  };
  EXPECT_EQ(value(session, "ZK", "A"), 1);
  EXPECT_EQ(value(session, "ZK", "A"), 2);
  {
    const TParamServerScope run;
    EXPECT_EQ(value(session, "ZK", "A"), 3);
    EXPECT_EQ(value(session, "ZK", "A"), 3);
    EXPECT_EQ(value(other, "ZK", "A"), 4);
    EXPECT_EQ(value(session, "OTHER", "A"), 5);
    EXPECT_EQ(value(session, "ZK", "B"), 6);
    EXPECT_THROW(TParamServerScope::Value(&session, "ZK", "C", []() -> Variant { throw Exception("gone"); }),
                 Exception);
    EXPECT_EQ(value(session, "ZK", "C"), 7);
    {
      const TParamServerScope nested;
      EXPECT_EQ(value(session, "ZK", "A"), 3);
    }
    EXPECT_EQ(value(session, "ZK", "B"), 6);
  }
  EXPECT_EQ(value(session, "ZK", "A"), 8);
}

TEST(PickerLibrary, LoadsByNameOnlyWhenInstalled) {
  ASSERT_NE(PickerLib::LoadLibrary("C:/Program/PICKERLIB.DLL"), nullptr);
  EXPECT_EQ(PickerLib::LoadLibrary("Other.dll"), nullptr);
  PickerLib::SetInstalled(false);
  EXPECT_EQ(PickerLib::LoadLibrary("PickerLib.dll"), nullptr);
  PickerLib::SetInstalled(true);
  IParamDMPtr dm;
  auto* get = PickerLib::LoadLibrary("PickerLib.dll")->Find<PickerLib::TGetIntParamDM>("_GetIntParamDM");
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get(dm, nullptr, "ZK"), 1);
  EXPECT_NE(dm, nullptr);
}

}  // namespace
