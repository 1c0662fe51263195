/*
 * Checks the binding to DBG.dll while the library is present: switches and the options dialog pass
 * through to it, and an entry that cannot be found shows a message box and leaves the caller with
 * false or no effect. The library's state and export table are shared by the whole process. The
 * fixture therefore resets the state before each test, and WithoutEntry removes one export for the
 * length of a scope.
 */
#include "uDBGInt.h"

#include <gtest/gtest.h>

#include "DBG.h"
#include "LangPack.h"
#include "MessageBoxService.h"

namespace {

// The library is installed beside the host program for every test here.
class DBGIntTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Switches and dialog answers set by the previous test would otherwise still be there.
    DBG::State() = DBG::TDbgState{};
    DBG::State().Installed = true;
  }
  TScriptedMessageBoxes FBoxes;
};

// Takes an entry out of the library for one test, as an older build lacks it.
template <class F>
class WithoutEntry {
 public:
  // The procedure is fetched before its name is unregistered, so the destructor can put it back. F
  // has to be the exact signature of the entry.
  explicit WithoutEntry(std::string name)
      : FName(std::move(name)), FProc(DBG::Exports().Find<F>(FName)) {
    DBG::Exports().Unregister(FName);
  }
  ~WithoutEntry() { DBG::Exports().Register(FName, FProc); }

 private:
  // Must stay declared before FProc: members are initialised in this order, and FProc is looked up
  // by FName.
  std::string FName;
  F* FProc;
};

TEST_F(DBGIntTest, SwitchesGoThroughTheLibrary) {
  EXPECT_TRUE(LoadDBGLibrary());
  EXPECT_FALSE(DbgIsEnable());
  SetDbgIsEnable(true);
  SetDbgIsBeforeReport(true);
  EXPECT_TRUE(DBG::State().DbgEnable);
  EXPECT_TRUE(DbgIsEnable());
  EXPECT_TRUE(DbgIsBeforeReport());
  SetDbgIsBeforeReport(false);
  EXPECT_FALSE(DbgIsBeforeReport());
  EXPECT_TRUE(FBoxes.Shown.empty());
}

TEST_F(DBGIntTest, OptionsDialogAnswers) {
  DBG::State().DialogAnswer = 2;
  int answer = 0;
  EXPECT_TRUE(CnfDebugOptionsExt(answer));
  EXPECT_EQ(answer, 2);
  DBG::State().DialogResult = false;
  EXPECT_FALSE(CnfDebugOptionsExt(answer));
}

TEST_F(DBGIntTest, MissingFunctionShowsItsNameEachTimeAndAnswersFalse) {
  DBG::State().DbgBeforeReport = true;
  WithoutEntry<bool()> missing("_DbgIsBeforeReport");
  EXPECT_FALSE(DbgIsBeforeReport());
  // The failed lookup is not remembered, so the second call shows a second box.
  EXPECT_FALSE(DbgIsBeforeReport());
  ASSERT_EQ(FBoxes.Shown.size(), 2u);
  EXPECT_EQ(FBoxes.Shown[0].Text,
            "uDBGInt: Не найдена функция библиотеки DBG.dll: \"_DbgIsBeforeReport\".");
  EXPECT_EQ(FBoxes.Shown[0].Buttons(), MB_OK);
  DBG::State().DbgEnable = true;
  EXPECT_TRUE(DbgIsEnable());  // the other entries still answer
  EXPECT_EQ(FBoxes.Shown.size(), 2u);
}

TEST_F(DBGIntTest, MissingProcedureShowsItsNameInTheUsersLanguage) {
  TUserLanguageGuard english(TLangId::English);
  WithoutEntry<void(bool)> missing("_SetDbgIsEnable");
  SetDbgIsEnable(true);
  EXPECT_FALSE(DBG::State().DbgEnable);
  ASSERT_EQ(FBoxes.Shown.size(), 1u);
  EXPECT_EQ(FBoxes.Shown[0].Text,
            "uDBGInt: Procedure not found in the library DBG.dll: \"_SetDbgIsEnable\".");
}

}  // namespace
