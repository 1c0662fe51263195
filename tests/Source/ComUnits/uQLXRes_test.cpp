/*
 * Checks that the picture library is loaded once and shared, that it answers null for unknown
 * picture numbers, and that loading depends on both the file name and an installed flag.
 */
#include "uQLXRes.h"

#include <gtest/gtest.h>

namespace {

TEST(QLXRes, LoadedOnceWithThePicturesTheWindowsAskFor) {
  QLXRes::HQLXRes lib = QLXResHandle();
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(QLXResHandle(), lib);
  for (int id : {1, 12, 51, 52, 53, 55, 64, 65, 66, 101, 105, 110}) {
    ASSERT_NE(lib->FindBitmap(id), nullptr) << id;
    EXPECT_EQ(lib->FindBitmap(id)->ResourceId, id);
  }
  for (int id : {0, 13, 54, 100, 111, 199}) EXPECT_EQ(lib->FindBitmap(id), nullptr) << id;
}

TEST(QLXRes, LoadingFindsTheLibraryOnlyByItsNameWhenInstalled) {
  EXPECT_NE(QLXRes::LoadLibrary("qlxres.DLL"), nullptr);
  EXPECT_EQ(QLXRes::LoadLibrary("DBG.dll"), nullptr);
  // The flag is shared by the whole process, so it is set back below for later callers.
  QLXRes::Installed() = false;
  EXPECT_EQ(QLXRes::LoadLibrary("QLXRes.dll"), nullptr);
  QLXRes::Installed() = true;
}

}  // namespace
