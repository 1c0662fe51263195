// DBG.dll is not installed when these tests start: the binding must be
// silent until the library appears, and then bind it.
#include <gtest/gtest.h>

#include "DBG.h"
#include "MessageBoxService.h"
#include "uDBGInt.h"

namespace {

TEST(DBGIntAbsent, WithoutTheLibraryEverythingAnswersFalseSilently) {
  TScriptedMessageBoxes boxes;
  ASSERT_FALSE(DBG::State().Installed);
  DBG::State().DbgEnable = DBG::State().DbgBeforeReport = true;
  EXPECT_FALSE(LoadDBGLibrary());
  EXPECT_FALSE(DbgIsEnable());
  EXPECT_FALSE(DbgIsBeforeReport());
  int answer = 7;
  EXPECT_FALSE(CnfDebugOptionsExt(answer));
  EXPECT_EQ(answer, 7);
  DBG::State().DbgEnable = false;
  SetDbgIsEnable(true);
  SetDbgIsBeforeReport(false);
  EXPECT_FALSE(DBG::State().DbgEnable);
  EXPECT_TRUE(DBG::State().DbgBeforeReport);
  EXPECT_TRUE(boxes.Shown.empty());

  // Put beside the host program later, it is found at the next call.
  DBG::State().Installed = true;
  EXPECT_TRUE(DbgIsBeforeReport());
  DBG::State().Installed = false;  // and it stays loaded
  EXPECT_TRUE(LoadDBGLibrary());
  EXPECT_TRUE(DbgIsBeforeReport());
}

}  // namespace
