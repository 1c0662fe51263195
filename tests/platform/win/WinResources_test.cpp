#include "WinResources.h"

#include <gtest/gtest.h>

namespace {

const TIconResource Icon1("ICON1");

TEST(WinResourcesTest, ModuleOfStaticDataIsThisProgram) {
  static const int marker = 0;
  HINSTANCE program = ModuleInstanceOf(&marker);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(Icon1.Module(), program);
  EXPECT_EQ(ModuleInstanceOf(nullptr), nullptr);
}

TEST(WinResourcesTest, LoadIconFindsTheModulesIconIgnoringCase) {
  HINSTANCE program = Icon1.Module();
  HICON icon = LoadIcon(program, "ICON1");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIcon(program, "icon1"), icon);  // the same handle every time
  EXPECT_EQ(LoadIcon(program, "ICON2"), nullptr);
  EXPECT_EQ(LoadIcon(nullptr, "ICON1"), nullptr);
  // The window library is another module: it carries no such icon.
  EXPECT_EQ(LoadIcon(ModuleInstanceOf(reinterpret_cast<const void*>(&LoadIcon)), "ICON1"), nullptr);
}

}  // namespace
