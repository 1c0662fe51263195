/*
 * Exercises file and folder helpers on real files in a temporary folder, and then report builds
 * that go through a temporary folder to their target. The helpers are checked for what they
 * return, what errno or the exception says, and what is left on disk after a failure. The report
 * tests add a saved template and a one-row data set to the same fixture, build, and then look at
 * both the target and the temporary folder. Cases about races, full disks and dead runs fork child
 * processes, which report back through exit codes, pipes and the files they leave.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <chrono>
#include <csignal>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DBClient.h"
#include "EXLReport.h"
#include "SysUtils.h"
#include "TemplateSource.h"
#include "uLongPathFilesFunctions.h"
#include "uLongPathFunctions.h"

namespace fs = std::filesystem;

namespace {

// The folder name holds the process id and the test name, so tests running at the same time don't
// share files. SetUp empties it first, in case a run that ended early left one with the same name.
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
  // The trailing separator must not count as one more, nameless folder.
  std::string deep = PathOf("a/b/c/");
  EXPECT_TRUE(LongForceDirectories(deep));
  EXPECT_TRUE(LongDirectoryExists(PathOf("a/b/c")));
  // The root already exists, which counts as success. An empty name throws, while a file standing
  // where a parent is needed just gives False.
  EXPECT_TRUE(LongForceDirectories("/"));
  EXPECT_THROW(LongForceDirectories(""), Exception);
  Touch("file");
  EXPECT_FALSE(LongForceDirectories(PathOf("file/sub")));
}

TEST_F(LongPathTest, UniqueNamesCountFromZero) {
  // With a.xlsx and a0.xlsx taken, the first free number is 1. A name that is free comes back
  // without a number.
  Touch("a.xlsx");
  Touch("a0.xlsx");
  EXPECT_EQ(GetUniqueLongFileName(PathOf("a.xlsx")), PathOf("a1.xlsx"));
  EXPECT_EQ(GetUniqueLongFileName(PathOf("b.xlsx")), PathOf("b.xlsx"));
}

TEST_F(LongPathTest, FilesOnPathsBeyondTheOldLimit) {
  // Each folder name has 120 characters, within the usual limit of 255 bytes for a single name. It
  // is the whole path that gets long.
  std::string folder = PathOf(std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(120, 'f'));
  ASSERT_TRUE(LongForceDirectories(folder));
  std::string target = folder + "/Отчёт.xlsx";
  ASSERT_GT(target.size(), 300u);
  Touch("src", "data");
  EXPECT_TRUE(LongCopyFile(PathOf("src"), target, true));
  // The last argument refuses an existing target, so the second copy fails.
  EXPECT_FALSE(LongCopyFile(PathOf("src"), target, true));  // exists
  EXPECT_TRUE(LongFileExists(target));
  EXPECT_NE(LongFileAge(target), -1);
  // A folder has no file age and gives -1, the same as the failure value excluded on the line
  // before.
  EXPECT_EQ(LongFileAge(folder), -1);
  Touch("newer", "new");
  // Unlike the copy above, this move replaces the existing target.
  EXPECT_TRUE(LongMoveFile(PathOf("newer"), target));
  EXPECT_EQ(Read(target), "new");
  EXPECT_FALSE(LongFileExists(PathOf("newer")));
  // Blanks around the name are ignored. The second delete finds no file and gives False.
  EXPECT_TRUE(LongDeleteFile("  " + target + " "));
  EXPECT_FALSE(LongDeleteFile(target));
}

TEST_F(LongPathTest, FileAgeIsADosDateTime) {
  Touch("f");
  struct tm t = {};
  t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = 15, t.tm_hour = 13, t.tm_min = 45, t.tm_sec = 30;
  time_t when = mktime(&t);
  // The file clock may count from another epoch than time_t, so the wanted time is set as a
  // distance from now on both clocks.
  fs::last_write_time(PathOf("f"), fs::file_time_type::clock::now() +
                                       std::chrono::seconds(when - std::time(nullptr)));
  int age = LongFileAge(PathOf("f"));
  // The high word packs the date as years since 1980, month and day: 2024 - 1980 = 44 in bits 9 to
  // 15, 3 in bits 5 to 8 and 15 in the low five bits.
  EXPECT_EQ(age >> 16, (44 << 9) | (3 << 5) | 15);
  // The low word packs hour, minute and half seconds, so 30 seconds are stored as 15. One unit of
  // tolerance, two seconds, covers the two clock readings above.
  EXPECT_NEAR(age & 0xFFFF, (13 << 11) | (45 << 5) | 15, 1);
}

TEST_F(LongPathTest, CopyFilesCreatesTheTargetsFolders) {
  Touch("one", "1");
  Touch("two", "2");
  // Both arguments are comma-separated lists matched by position: one goes to x/one and two to
  // y/z/two, and the folders x and y/z are made on the way.
  LongCopyFiles(PathOf("one") + "," + PathOf("two"), PathOf("x/one") + "," + PathOf("y/z/two"));
  EXPECT_EQ(Read(PathOf("y/z/two")), "2");
  EXPECT_EQ(Read(PathOf("x/one")), "1");
}

TEST_F(LongPathTest, ExpandedNamesAreAbsoluteAndNormal) {
  EXPECT_EQ(LongExpandFileName(PathOf("a/../b/./c.xlsx")), PathOf("b/c.xlsx"));
  EXPECT_EQ(LongExpandUNCFileName(PathOf("a/./c")), PathOf("a/c"));
  // An empty name stays empty and does not turn into the current folder.
  EXPECT_EQ(LongExpandFileName(""), "");
  EXPECT_TRUE(fs::path(LongExpandFileName("rel.txt")).is_absolute());
}

TEST_F(LongPathTest, FindProducedFileFindsAnyExtension) {
  Touch("tmp1.xlsx");
  // A file with the same stem but no extension lies beside the produced one and must not be taken
  // for it.
  Touch("tmp1");
  EXPECT_EQ(FindProducedFile(PathOf("tmp1.xls")), PathOf("tmp1.xlsx"));
  EXPECT_EQ(FindProducedFile(PathOf("none.xls")), "");
}

// Adds a report to the folder: a template file whose only cell takes the field NAME, a data set
// with one row, and a master band over that cell. The data set and the report are created with
// Module as owner. App is declared before Module and so outlives it and what it owns.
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
    // The builds get this folder as their temporary folder, so whatever they leave can be found in
    // one place.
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
  // The old content is not a workbook, so loading the target below works only if the build
  // replaced it.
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
  // The data set has no such field, so the build itself fails. The target must still hold its old
  // text, which shows that it is not touched before the build has succeeded.
  Rep->TemplateSheet().Range("A1").SetValue("#DS.MISSING");
  EXPECT_THROW(BuildReportToLongPath(*Rep, target, PathOf("temp")), EEXLError);
  EXPECT_TRUE(TempFilesLeft().empty());
  EXPECT_EQ(Read(target), "old");
}

TEST_F(BuildToLongPathTest, AFailedMoveIsReported) {
  // The build does not make the target's folder. The finished workbook then has nowhere to go and
  // must not stay behind in the temporary folder.
  std::string target = PathOf("missing-folder/report.xlsx");
  EXPECT_THROW(BuildReportToLongPath(*Rep, target, PathOf("temp")), Exception);
  EXPECT_TRUE(TempFilesLeft().empty());
}

// --- Failed folders leave nothing ------------------------------------------------------------------

TEST_F(LongPathTest, AFolderThatCannotBeMadeTakesBackTheParentsItMade) {
  Touch("file");
  // The folder "long" can be made, but the 300-character name below it is over the limit for a
  // single name, so the attempt breaks off halfway.
  const std::string tooLong = PathOf("long/" + std::string(300, 'n') + "/x");
  const std::string tooDeep = [&] {
    std::string path = PathOf("deep");
    // Each name is valid by itself; 30 times 201 characters make over 6000, more than the 4096 of
    // PATH_MAX on Linux.
    for (int i = 0; i < 30; ++i) path += "/" + std::string(200, 'd');
    return path;  // beyond PATH_MAX
  }();
  struct Case {
    std::string Folder;
    std::string FirstNew;  // the first folder the attempt would make
  };
  // The first path goes through ".." below a folder that does not exist yet. It is expected to
  // fail like the other two and to leave no "x".
  const Case cases[] = {
      {PathOf("x/new/../y"), PathOf("x")},
      {tooLong, PathOf("long")},
      {tooDeep, PathOf("deep")},
  };
  for (const Case& c : cases) {
    // Cleared before each call, so a value other than 0 afterwards comes from this attempt.
    // Removing the parents again must not lose the reason.
    errno = 0;
    EXPECT_FALSE(LongForceDirectories(c.Folder)) << c.Folder.substr(0, 80);
    EXPECT_NE(errno, 0);
    EXPECT_FALSE(fs::exists(c.FirstNew)) << c.FirstNew;
  }
  // Here the obstacle is a file that was there before. Taking back made folders must leave it
  // alone.
  EXPECT_FALSE(LongForceDirectories(PathOf("file/a/b")));
  EXPECT_TRUE(fs::is_regular_file(PathOf("file")));
  EXPECT_TRUE(LongForceDirectories(PathOf("ok/a/b")));  // a folder that can be made still is
}

// --- Moves that never replace ---------------------------------------------------------------------

TEST_F(LongPathTest, AMoveWithoutReplaceTakesTheFirstFreeName) {
  Touch("a.xlsx", "old");
  Touch("a0.xlsx", "old0");
  Touch("src1", "one");
  Touch("src2", "two");
  EXPECT_FALSE(LongMoveFileNoReplace(PathOf("src1"), PathOf("a.xlsx")));
  // errno has to be read right after the call, since later calls may change it.
  EXPECT_EQ(errno, EEXIST);
  // Both a.xlsx and a0.xlsx are taken, which leaves a1.xlsx. The sources are gone afterwards and
  // the old files keep their content.
  EXPECT_EQ(LongMoveToFreeName(PathOf("src1"), PathOf("a.xlsx")), PathOf("a1.xlsx"));
  EXPECT_EQ(LongMoveToFreeName(PathOf("src2"), PathOf("b.xlsx")), PathOf("b.xlsx"));
  EXPECT_EQ(Read(PathOf("a.xlsx")), "old");
  EXPECT_EQ(Read(PathOf("a0.xlsx")), "old0");
  EXPECT_EQ(Read(PathOf("a1.xlsx")), "one");
  EXPECT_EQ(Read(PathOf("b.xlsx")), "two");
  EXPECT_FALSE(fs::exists(PathOf("src1")));
  // With a missing source no other name would help, so the call must give up with an exception
  // that names the source and the system's reason.
  try {
    LongMoveToFreeName(PathOf("nosuch"), PathOf("c.xlsx"));
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find(PathOf("nosuch")), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::strerror(ENOENT)), std::string::npos) << e.what();
  }
}

// Two processes move their files onto one name at the same time: every file
// gets a name of its own and none is overwritten.
TEST_F(LongPathTest, TwoProcessesNeverTakeOneName) {
  constexpr int kFiles = 40;
  fs::create_directories(PathOf("out"));
  const std::string target = PathOf("out/Отчет.xlsx");
  // The pipe serves as a starting gate. Nothing is written to it; reading gives 0 once the write
  // ends in all processes are closed.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::vector<pid_t> children;
  for (int process = 0; process < 2; ++process) {
    // The content, such as "1:7", is unique to each file, so a lost file shows up later as a
    // missing text.
    for (int i = 0; i < kFiles; ++i) Touch("src" + std::to_string(process) + "_" + std::to_string(i), std::to_string(process) + ":" + std::to_string(i));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      char go;
      // The child must close its own copy of the write end, or its read below would wait forever.
      close(ready[1]);
      if (read(ready[0], &go, 1) != 0) _exit(3);  // both start when the pipe closes
      try {
        for (int i = 0; i < kFiles; ++i)
          LongMoveToFreeName(PathOf("src" + std::to_string(process) + "_" + std::to_string(i)), target);
      } catch (...) {
        // The child leaves through _exit in each case. Returning would run the rest of the test
        // and TearDown in the child, which removes the folder the others still use.
        _exit(2);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  close(ready[0]);
  // Closing the parent's write end opens the gate for both children.
  close(ready[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::set<std::string> contents;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(PathOf("out"))) {
    ++files;
    contents.insert(Read(entry.path().string()));
  }
  // Two processes with 40 files each must give 80 files with 80 different contents.
  EXPECT_EQ(files, 2 * kFiles);
  EXPECT_EQ(contents.size(), size_t(2 * kFiles));  // nothing overwritten
}

// A copy onto another file system that fills up (here: the file-size limit)
// leaves no partial copy in the target folder and says why.
TEST_F(LongPathTest, AFailedCopyAcrossFileSystemsLeavesNothingBehind) {
  const fs::path other = fs::path("/dev/shm") / ("zk_move_" + std::to_string(getpid()));
  std::error_code ec;
  fs::create_directories(other, ec);
  struct stat a {}, b {};
  // The test needs two devices, because a move within one file system is a plain rename and copies
  // nothing. Where both folders are on the same device it is skipped.
  if (ec || stat(other.c_str(), &a) != 0 || stat(Dir.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    fs::remove_all(other, ec);
    GTEST_SKIP() << "no second file system";
  }
  const std::string source = (other / "big.xlsx").string();
  std::ofstream(source) << std::string(1 << 20, 'x');
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The limit is set in a child, as it holds for the whole process and would hinder the tests that
  // follow.
  if (pid == 0) {
    // By default this signal ends the process. Ignored, it lets the write beyond the limit fail
    // with an error code instead.
    signal(SIGXFSZ, SIG_IGN);
    // 64 KiB against a file of 1 MiB: the copy starts and then fails partway.
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool moved = LongMoveFile(source, PathOf("X.xlsx"));
    // Saved at once, because the second move below may overwrite it.
    const int error = errno;
    bool freeName = true;
    try {
      LongMoveToFreeName(source, PathOf("Y.xlsx"));
    } catch (const EInOutError& e) {
      // Turns False when the message ends up holding ": " and the same reason the first move left
      // in errno.
      freeName = std::string(e.what()).find(std::string(": ") + std::strerror(error)) == std::string::npos;
    }
    // The exit code tells the parent what went wrong: 1 the move succeeded, 2 no error was set, 3
    // the exception was missing or lacked the reason, 0 all as expected.
    _exit(moved ? 1 : error == 0 ? 2 : freeName ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  std::vector<std::string> left;
  // Neither X.xlsx nor Y.xlsx nor a partial copy under some other name may be there.
  for (const auto& entry : fs::directory_iterator(Dir)) left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_TRUE(fs::exists(source));  // the source stays whole

  // Without the limit the moves succeed, the file keeping its permissions.
  fs::permissions(source, fs::perms(0644));
  ASSERT_TRUE(LongMoveFile(source, PathOf("X.xlsx")));
  EXPECT_EQ(fs::status(PathOf("X.xlsx")).permissions(), fs::perms(0644));
  EXPECT_EQ(fs::file_size(PathOf("X.xlsx")), size_t(1 << 20));
  std::ofstream((other / "second.xlsx").string()) << "second";
  // Other permissions than the first file's, so the check below can tell carried-over permissions
  // from a fixed default.
  fs::permissions(other / "second.xlsx", fs::perms(0640));
  // X.xlsx exists from the move above, so the free name is X0.xlsx, also when the file has to
  // cross file systems.
  EXPECT_EQ(LongMoveToFreeName((other / "second.xlsx").string(), PathOf("X.xlsx")), PathOf("X0.xlsx"));
  EXPECT_EQ(fs::status(PathOf("X0.xlsx")).permissions(), fs::perms(0640));
  EXPECT_EQ(Read(PathOf("X0.xlsx")), "second");
  EXPECT_FALSE(fs::exists(other / "second.xlsx"));
  fs::remove_all(other, ec);
}

TEST_F(BuildToLongPathTest, AFreeNameBuildNeverReplacesAFile) {
  const std::string target = PathOf("report.xlsx");
  std::ofstream(target) << "old";
  // The name returned is the one really used: report.xlsx is taken, so the first build gets 0 and
  // the second, with the same report object, gets 1.
  EXPECT_EQ(BuildReportToFreeName(*Rep, target, PathOf("temp")), PathOf("report0.xlsx"));
  EXPECT_EQ(BuildReportToFreeName(*Rep, target, PathOf("temp")), PathOf("report1.xlsx"));
  EXPECT_EQ(Read(target), "old");
  TWorkbook book(App);
  book.LoadFromFile(PathOf("report1.xlsx"));
  EXPECT_EQ(book.Sheet(0).Value(1, 1), TXLValue("Альфа"));
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(BuildToLongPathTest, AFailedMoveNamesTheFileAndTheReason) {
  // 300 characters plus the extension are too long for a single file name, so the target cannot be
  // created although its folder exists.
  const std::string target = PathOf(std::string(300, 'n') + ".xlsx");
  try {
    BuildReportToLongPath(*Rep, target, PathOf("temp"));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(target), std::string::npos);
    EXPECT_NE(std::string(e.what()).find(std::strerror(ENAMETOOLONG)), std::string::npos) << e.what();
  }
  EXPECT_TRUE(TempFilesLeft().empty());
}

// --- Temporary files of runs that died -----------------------------------------------------------

// A run's temporary files live in a folder of its own, locked while the run
// lives; the next run removes the folders of dead runs and keeps live ones.
TEST_F(LongPathTest, TheFoldersOfDeadRunsAreRemoved) {
  const std::string temp = PathOf("ReportTemp");
  fs::create_directories(temp);
  // Starts a child that takes a run folder and leaves a partial file in it. The byte through the
  // pipe tells the parent that both exist, so the checks don't depend on timing.
  auto childRun = [&](bool stay) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      const std::string folder = RunTempFolder(temp);
      std::ofstream(folder + "half.xlsx") << "partial";
      if (write(ready[1], "x", 1) != 1) _exit(2);
      // Keeps the process, and with it the lock on its folder, alive until a signal ends it.
      if (stay) pause();
      _exit(0);  // killed or ended without cleaning up
    }
    close(ready[1]);
    char c;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    return pid;
  };
  const pid_t dead = childRun(true);
  const pid_t alive = childRun(true);
  // SIGKILL cannot be caught, so the child cleans up nothing. Waiting for it makes sure that it is
  // gone before the folders are searched.
  kill(dead, SIGKILL);
  int status = 0;
  waitpid(dead, &status, 0);
  fs::create_directories(temp + "/run-1-unlocked");  // died before its lock existed
  // Without a lock file, age decides: this folder is an hour old and counts as dead, while the
  // equally unlocked one made next is fresh and is kept.
  fs::last_write_time(temp + "/run-1-unlocked", fs::file_time_type::clock::now() - std::chrono::hours(1));
  fs::create_directories(temp + "/run-2-new");  // a run making its lock right now: kept
  fs::create_directories(temp + "/other");           // not a run folder: not ours to remove
  auto runFolders = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp)) names.insert(entry.path().filename().string());
    return names;
  };
  EXPECT_EQ(runFolders().size(), 5u);
  // Taking a folder also clears up: of the five, the killed child's and the old unlocked one go,
  // and our own is added, which makes four.
  const std::string own = RunTempFolder(temp);
  EXPECT_EQ(RunTempFolder(temp), own);  // one folder per process
  const std::set<std::string> left = runFolders();
  EXPECT_EQ(left.size(), 4u);  // the live child's, our own, the new one and "other"
  EXPECT_TRUE(left.contains("run-2-new"));
  EXPECT_TRUE(left.contains("other"));
  // The trailing separator has to go first, since the file name of a path that ends in one is
  // empty.
  EXPECT_TRUE(left.contains(fs::path(ExcludeTrailingPathDelimiter(own)).filename().string()));
  bool aliveKept = false;
  // The dash after the process id keeps 12 from matching a folder of process 123.
  for (const std::string& name : left) aliveKept |= name.starts_with("run-" + std::to_string(alive) + "-");
  EXPECT_TRUE(aliveKept);
  kill(alive, SIGKILL);
  waitpid(alive, &status, 0);
  // Called directly, because this process already has its run folder. With the second child dead,
  // its folder goes too.
  RemoveOrphanedRunFolders(temp);
  EXPECT_EQ(runFolders().size(), 3u);  // our own, the new one and "other"
}

}  // namespace
