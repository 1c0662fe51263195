// The scratch folder of a spreadsheet test and the outside reader (Python
// with openpyxl) that checks the files we write.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// The Debian packages' Python with openpyxl, the reader that is not ours
// (never another python3 that comes first on PATH); empty when absent.
inline const std::string& Python() {
  static const std::string python = [] {
    const std::string candidate = "/usr/bin/python3";
    if (std::system((candidate + " -c 'import openpyxl' >/dev/null 2>&1").c_str()) == 0) return candidate;
    return std::string();
  }();
  return python;
}

// Gives each test an empty folder of its own (by process and test name) and
// removes it afterwards.
class ExlFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = std::filesystem::temp_directory_path() /
          ("zk_" + std::string(test->test_suite_name()) + "_" + std::to_string(getpid()) + "_" + test->name());
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  std::string PathOf(const std::string& name) const { return (Dir / name).string(); }

  // Runs a Python script with openpyxl and returns what it printed.
  std::string RunPython(const std::string& script) {
    std::string file = PathOf("script.py");
    std::ofstream(file) << script;
    FILE* pipe = popen((Python() + " " + file + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    EXPECT_EQ(pclose(pipe), 0) << out;
    return out;
  }

  std::filesystem::path Dir;
};
