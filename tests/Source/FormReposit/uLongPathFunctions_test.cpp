#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "DBClient.h"
#include "EXLReport.h"
#include "TemplateSource.h"
#include "uLongPathFilesFunctions.h"
#include "uLongPathFunctions.h"

namespace fs = std::filesystem;

namespace {

class LongPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("zk_longpath_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string PathOf(const std::string& name) const { return (Dir / name).string(); }
  void Touch(const std::string& name, const std::string& text = "x") { std::ofstream(PathOf(name)) << text; }
  static std::string Read(const std::string& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  fs::path Dir;
};

TEST_F(LongPathTest, ForceDirectoriesCreatesEveryMissingParent) {
  std::string deep = PathOf("a/b/c/");
  EXPECT_TRUE(LongForceDirectories(deep));
  EXPECT_TRUE(LongDirectoryExists(PathOf("a/b/c")));
  EXPECT_TRUE(LongForceDirectories("/"));
  EXPECT_THROW(LongForceDirectories(""), Exception);
  Touch("file");
  EXPECT_FALSE(LongForceDirectories(PathOf("file/sub")));
}

TEST_F(LongPathTest, UniqueNamesCountFromZero) {
  Touch("a.xlsx");
  Touch("a0.xlsx");
  EXPECT_EQ(GetUniqueLongFileName(PathOf("a.xlsx")), PathOf("a1.xlsx"));
  EXPECT_EQ(GetUniqueLongFileName(PathOf("b.xlsx")), PathOf("b.xlsx"));
}

TEST_F(LongPathTest, FilesOnPathsBeyondTheOldLimit) {
  std::string folder = PathOf(std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(120, 'f'));
  ASSERT_TRUE(LongForceDirectories(folder));
  std::string target = folder + "/Отчёт.xlsx";
  ASSERT_GT(target.size(), 300u);
  Touch("src", "data");
  EXPECT_TRUE(LongCopyFile(PathOf("src"), target, true));
  EXPECT_FALSE(LongCopyFile(PathOf("src"), target, true));  // exists
  EXPECT_TRUE(LongFileExists(target));
  EXPECT_NE(LongFileAge(target), -1);
  EXPECT_EQ(LongFileAge(folder), -1);
  Touch("newer", "new");
  EXPECT_TRUE(LongMoveFile(PathOf("newer"), target));
  EXPECT_EQ(Read(target), "new");
  EXPECT_FALSE(LongFileExists(PathOf("newer")));
  EXPECT_TRUE(LongDeleteFile("  " + target + " "));
  EXPECT_FALSE(LongDeleteFile(target));
}

TEST_F(LongPathTest, FileAgeIsADosDateTime) {
  Touch("f");
  struct tm t = {};
  t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = 15, t.tm_hour = 13, t.tm_min = 45, t.tm_sec = 30;
  time_t when = mktime(&t);
  fs::last_write_time(PathOf("f"), fs::file_time_type::clock::now() +
                                       std::chrono::seconds(when - std::time(nullptr)));
  int age = LongFileAge(PathOf("f"));
  EXPECT_EQ(age >> 16, (44 << 9) | (3 << 5) | 15);
  EXPECT_NEAR(age & 0xFFFF, (13 << 11) | (45 << 5) | 15, 1);
}

TEST_F(LongPathTest, CopyFilesCreatesTheTargetsFolders) {
  Touch("one", "1");
  Touch("two", "2");
  LongCopyFiles(PathOf("one") + "," + PathOf("two"), PathOf("x/one") + "," + PathOf("y/z/two"));
  EXPECT_EQ(Read(PathOf("y/z/two")), "2");
  EXPECT_EQ(Read(PathOf("x/one")), "1");
}

TEST_F(LongPathTest, ExpandedNamesAreAbsoluteAndNormal) {
  EXPECT_EQ(LongExpandFileName(PathOf("a/../b/./c.xlsx")), PathOf("b/c.xlsx"));
  EXPECT_EQ(LongExpandUNCFileName(PathOf("a/./c")), PathOf("a/c"));
  EXPECT_EQ(LongExpandFileName(""), "");
  EXPECT_TRUE(fs::path(LongExpandFileName("rel.txt")).is_absolute());
}

TEST_F(LongPathTest, FindProducedFileFindsAnyExtension) {
  Touch("tmp1.xlsx");
  Touch("tmp1");
  EXPECT_EQ(FindProducedFile(PathOf("tmp1.xls")), PathOf("tmp1.xlsx"));
  EXPECT_EQ(FindProducedFile(PathOf("none.xls")), "");
}

class BuildToLongPathTest : public LongPathTest {
 protected:
  void SetUp() override {
    LongPathTest::SetUp();
    TWorkbook book(App);
    BuildTemplate("sheet \"R\"\nA1: \"#DS.NAME\"\n", "R", book);
    book.SaveToFile(PathOf("tmpl.xlsx"));
    DS = new TClientDataSet(&Module);
    DS->SetName("DS");
    DS->FieldDefs().Add("NAME", ftString, 20);
    DS->CreateDataSet();
    DS->AppendRecord({"Альфа"});
    Rep = new TEXLReport(&Module, App);
    Rep->SetTemplate(PathOf("tmpl.xlsx"));
    Rep->SetDataSet(DS);
    Rep->Bands().Add(xlrbtMasterData, "A1:A1");
    fs::create_directories(PathOf("temp"));
  }
  // The files a build left in the temporary folder: none but the lock of
  // this process's own run folder.
  std::vector<std::string> TempFilesLeft() {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(PathOf("temp")))
      if (!entry.is_directory() && entry.path().filename() != ".lock") left.push_back(entry.path().string());
    return left;
  }
  TEXLApplication App;
  TComponent Module{nullptr};
  TClientDataSet* DS = nullptr;
  TEXLReport* Rep = nullptr;
};

TEST_F(BuildToLongPathTest, TheWorkbookIsBuiltInTheTempFolderAndMovedOverTheTarget) {
  std::string folder = PathOf(std::string(150, 'k') + "/" + std::string(150, 'l'));
  ASSERT_TRUE(LongForceDirectories(folder));
  std::string target = folder + "/report.xlsx";
  std::ofstream(target) << "old";
  BuildReportToLongPath(*Rep, target, PathOf("temp"));
  TWorkbook book(App);
  book.LoadFromFile(target);
  EXPECT_EQ(book.Sheet(0).Value(1, 1), TXLValue("Альфа"));
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(BuildToLongPathTest, AFailedBuildLeavesNoTemporaryFileAndTheOldTarget) {
  std::string target = PathOf("report.xlsx");
  std::ofstream(target) << "old";
  Rep->TemplateSheet().Range("A1").SetValue("#DS.MISSING");
  EXPECT_THROW(BuildReportToLongPath(*Rep, target, PathOf("temp")), EEXLError);
  EXPECT_TRUE(TempFilesLeft().empty());
  EXPECT_EQ(Read(target), "old");
}

TEST_F(BuildToLongPathTest, AFailedMoveIsReported) {
  std::string target = PathOf("missing-folder/report.xlsx");
  EXPECT_THROW(BuildReportToLongPath(*Rep, target, PathOf("temp")), Exception);
  EXPECT_TRUE(TempFilesLeft().empty());
}

}  // namespace
