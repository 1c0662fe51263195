/*
 * Checks that DBG loads only by its file name and while marked installed, and that its exported
 * procedures read and write the single state behind DBG::State(). The tests share that state, so
 * the fixture resets it before each one.
 */
#include "DBG.h"

#include <gtest/gtest.h>

namespace {

class DbgLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { DBG::State() = DBG::TDbgState{}; }
};

TEST_F(DbgLibraryTest, LoadsByNameOnlyWhenInstalled) {
  EXPECT_EQ(DBG::LoadLibrary("DBG.dll"), nullptr);
  DBG::State().Installed = true;
  EXPECT_EQ(DBG::LoadLibrary("DBG.dll"), &DBG::Exports());
  // Case is ignored in the name, but the extension is required, so plain "DBG" finds nothing.
  EXPECT_EQ(DBG::LoadLibrary("dbg.DLL"), &DBG::Exports());
  EXPECT_EQ(DBG::LoadLibrary("DBG"), nullptr);
  EXPECT_EQ(DBG::LoadLibrary("QLXRes.dll"), nullptr);
}

TEST_F(DbgLibraryTest, ExportsWorkOnTheSwitchesTheHostSets) {
  const TProcRegistry& lib = DBG::Exports();
  DBG::State().DbgBeforeReport = true;
  EXPECT_FALSE(lib.Find<bool()>("_DbgIsEnable")());
  EXPECT_TRUE(lib.Find<bool()>("_DbgIsBeforeReport")());
  lib.Find<void(bool)>("_SetDbgIsEnable")(true);
  lib.Find<void(bool)>("_SetDbgIsBeforeReport")(false);
  EXPECT_TRUE(DBG::State().DbgEnable);
  EXPECT_FALSE(DBG::State().DbgBeforeReport);
  EXPECT_EQ(lib.Find<bool()>("_NoSuchEntry"), nullptr);
}

TEST_F(DbgLibraryTest, OptionsDialogGivesTheScriptedAnswer) {
  auto* dialog = DBG::Exports().Find<bool(int*)>("_CnfDebugOptionsExt");
  DBG::State().DialogAnswer = 2;
  int answer = 0;
  EXPECT_TRUE(dialog(&answer));
  EXPECT_EQ(answer, 2);
  DBG::State().DialogResult = false;
  // With a refused dialog the procedure accepts a null pointer for the answer.
  EXPECT_FALSE(dialog(nullptr));
}

}  // namespace
