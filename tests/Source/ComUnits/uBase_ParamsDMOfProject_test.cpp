/*
 * Checks two tables that declare parameters by name, type, getter and optional setter. The tests
 * look a declaration up by name and call its functions with a map in place of the parameter
 * module, which shows whether a value goes to Settings.ini or to the module. The host folder is
 * emptied before each test, so a first read gives the default.
 */
#include "uBase_ParamsDMOfProject.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "MessageBoxService.h"
#include "TestHostFolder.h"
#include "uBase_ParamsDMOfKalvorProject.h"
#include "uINIConfig.h"

namespace {

// The parameter module's own data, as a map.
class TFakeModule : public IParamModuleValues {
 public:
  // Reading a missing name inserts an empty value into the map. An empty map therefore proves that
  // a parameter was neither read from nor written to the module.
  Variant GetModuleValue(const std::string& name) override { return Values[name]; }
  void SetModuleValue(const std::string& name, const Variant& value) override { Values[name] = value; }
  std::map<std::string, Variant> Values;
};

class ParamDeclareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist and ZK_HOME has to be set before any settings are read; emptying it
    // then drops what the previous test stored.
    TestHostFolder();
    ClearTestHostFolder();
  }
  // The returned reference points into the declaration table itself, not into the span copied by
  // the loop, so it stays valid after the return. An unknown name throws, which ends the test with
  // that name in the message.
  static const TParamDeclare& Find(const std::string& name) {
    for (auto table : {GetProjectParamDeclares(), GetKalvorProjectParamDeclares()})
      for (const TParamDeclare& d : table)
        if (d.Name == name) return d;
    throw std::runtime_error("no declaration " + name);
  }
  Variant Get(const std::string& name) { return Find(name).Getter(FModule, name); }
  // Use it for writable parameters only: a read-only one such as USER_ID has a null setter.
  void Set(const std::string& name, const Variant& value) { Find(name).Setter(FModule, name, value); }

  TFakeModule FModule;
};

TEST_F(ParamDeclareTest, TablesDeclareTheParametersInOrder) {
  struct Expected {
    const char* Name;
    TMyParamType Type;
    bool Writable;
  };
  // Compared by position, so a parameter added to the table has to be entered here at the same
  // place, not just at the end.
  const std::vector<Expected> project = {
      {"USER_ID", ptFloat, false},
      {"USER_NAME", ptString, false},
      {"EMITENT_ID", ptInteger, true},
      {"FILIAL_ID", ptInteger, true},
      {"EMITENT_NAME", ptString, false},
      {"COM_SETTINGS&RepTmpltFldr", ptString, true},
      {"COM_SETTINGS&AutoSaveFolder", ptString, true},
      {"COM_SETTINGS&DefRepPeriod", ptInteger, true},
      {"COM_SETTINGS&CurrDay", ptBoolean, true},
      {"COM_SETTINGS&StoreSelect", ptBoolean, true},
      {"COM_SETTINGS&RepTempFldr", ptString, true},
      {"DBG_SETTINGS&Appl", ptBoolean, true},
      {"DBG_SETTINGS&LstPr", ptBoolean, true},
      {"FIRM_OF_EML", ptBoolean, true},
      {"USER_OF_EML", ptBoolean, true},
      {"EML_FIRM_NAME", ptString, true},
      {"EML_USER_NAME", ptString, true},
      {"E-MAIL&SendRepFldr", ptString, true},
      {"E-MAIL&Srv", ptString, true},
      {"E-MAIL&Port", ptInteger, true},
      {"E-MAIL&Usr", ptString, true},
      {"E-MAIL&ISPswrd", ptBoolean, true},
      {"E-MAIL&MD5", ptBoolean, true},
      {"E-MAIL&Wrd", ptString, true},
      {"E-MAIL&From", ptString, true},
      {"E-MAIL&Copy", ptString, true},
      {"E-MAIL&Sbct", ptString, true},
      {"E-MAIL&Txt", ptString, true},
      {"E-MAIL&Pack", ptBoolean, true},
      {"E-MAIL&RClr", ptBoolean, true},
      {"E-MAIL&ErrTimeOut", ptInteger, true},
      {"E-MAIL&ErrRptCnt", ptInteger, true},
      {"E-MAIL&LettersCount", ptInteger, true},
      {"E-MAIL&SessionInterval", ptInteger, true},
      {"STUB", ptString, true},
  };
  const std::vector<Expected> firm = {
      {"FIRM_ID", ptFloat, true},          {"FIRM_NAME", ptString, true},
      {"FIRM_INN", ptString, true},        {"FIRM_OKPO", ptString, true},
      {"FIRM_KPP", ptString, true},        {"FIRM_ADDRESS", ptString, true},
      {"CURRENCY_MEASURE", ptString, true}, {"CURRENCY_NAME", ptString, true},
  };
  auto check = [](std::span<const TParamDeclare> table, const std::vector<Expected>& expected) {
    // Stops before the loop could index past a shorter table. Inside a lambda it leaves the lambda
    // alone, so the second table is still checked.
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_STREQ(table[i].Name, expected[i].Name) << i;
      EXPECT_EQ(table[i].DataType, expected[i].Type) << expected[i].Name;
      EXPECT_NE(table[i].Getter, nullptr) << expected[i].Name;
      // A read-only parameter is recognised by its null setter, so writability must agree in both
      // directions.
      EXPECT_EQ(table[i].Setter != nullptr, expected[i].Writable) << expected[i].Name;
    }
  };
  check(GetProjectParamDeclares(), project);
  check(GetKalvorProjectParamDeclares(), firm);
}

TEST_F(ParamDeclareTest, SettingsParametersReadAndWriteSettingsIni) {
  // Nothing has been stored yet, so these are the defaults.
  EXPECT_EQ(Get("E-MAIL&ErrRptCnt"), Variant(3));
  EXPECT_EQ(Get("E-MAIL&Pack"), Variant(true));
  EXPECT_EQ(Get("COM_SETTINGS&DefRepPeriod").VarType(), varInteger);

  Set("E-MAIL&Port", 465);
  Set("E-MAIL&Pack", false);
  Set("DBG_SETTINGS&Appl", true);
  Set("DBG_SETTINGS&LstPr", true);
  Set("COM_SETTINGS&DefRepPeriod", 1);
  Set("E-MAIL&Wrd", "pa55");
  Set("E-MAIL&Srv", Null);  // an empty value
  EXPECT_EQ(GetMailPort(), 465);
  EXPECT_FALSE(GetToPack());
  // The keys in the file differ from the parameter names: Appl is kept as Apply and LstPr as
  // LastPeriod. True is stored as "1".
  EXPECT_EQ(GetSettingsIni().ReadString("DBG_SETTINGS", "Apply", ""), "1");
  EXPECT_EQ(GetSettingsIni().ReadString("DBG_SETTINGS", "LastPeriod", ""), "1");
  EXPECT_EQ(GetDefRepPeriod(), 1);
  EXPECT_EQ(Get("E-MAIL&Wrd"), Variant("pa55"));
  // The file holds the encoded password, while the getter one line up gives the plain text back.
  EXPECT_EQ(GetSettingsIni().ReadString("E-MAIL", "Wrd", ""), EncodePassword("pa55"));
  // Null was written as an empty text and reads back as one, not as Null.
  EXPECT_EQ(Get("E-MAIL&Srv"), Variant(""));
  // Never set in this test, so it shows the default: a folder under the host folder, with the
  // closing slash.
  EXPECT_EQ(Get("COM_SETTINGS&RepTmpltFldr"), Variant(TestHostFolder() + "/ReportTemplates/"));
}

TEST_F(ParamDeclareTest, OtherParametersAskTheModuleUnderTheirName) {
  FModule.Values["USER_NAME"] = "Иванов";
  FModule.Values["FIRM_ID"] = 12.0;
  // The getter receives the parameter's name and passes it on unchanged, so the map key equals the
  // declared name.
  EXPECT_EQ(Get("USER_NAME"), Variant("Иванов"));
  EXPECT_EQ(Get("FIRM_ID"), Variant(12.0));
  Set("EML_USER_NAME", "Петров");
  Set("CURRENCY_NAME", "руб.");
  EXPECT_EQ(FModule.Values["EML_USER_NAME"], Variant("Петров"));
  EXPECT_EQ(FModule.Values["CURRENCY_NAME"], Variant("руб."));
}

TEST_F(ParamDeclareTest, WritingTheStubChangesNothingAndSaysSo) {
  TScriptedMessageBoxes boxes;
  EXPECT_EQ(Get("STUB"), Variant("0"));
  Set("STUB", "5");
  EXPECT_EQ(Get("STUB"), Variant("0"));
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(boxes.Shown[0].Text,
            "uBase_ParamsDMOfProject.SetStub: Write of \"STUB\" parameter = always 0");
  // Even the reads of STUB left no entry in the map, so its value doesn't come from the module.
  EXPECT_TRUE(FModule.Values.empty());
}

}  // namespace
