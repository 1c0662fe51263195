// README's two commands on a machine without the build's packages: they
// check the Debian packages before configuring, install the missing ones as
// root and name the one command that installs them otherwise. dpkg-query,
// id, apt-get and cmake are doubles on PATH that log their calls.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct TScriptRun {
  // The script's own exit code, or -1 when it did not end by itself, for example when a signal
  // stopped it.
  int Code;
  std::string Output;
};

class SetupScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and the test's name keep tests that run at the same time in separate folders.
    // A folder left by an earlier process with the same ID is removed first, so no old double or
    // log is read.
    Dir = fs::temp_directory_path() / ("zk_setup_test_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir / "bin");
    // Logs its arguments and fails, so a test can see that configuring was reached although
    // nothing is configured. $LOG is expanded when the double runs, from the environment that
    // Script sets.
    Double("cmake", "echo \"cmake $*\" >>\"$LOG\"; exit 1");
    Double("apt-get", "echo \"apt-get $*\" >>\"$LOG\"");
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Writes a shell script under the command's name. A second call with the same name replaces the
  // first, which lets a test change an answer. The stream is a temporary, so the file is closed
  // before it is made executable and run.
  void Double(const std::string& Name, const std::string& Body) const {
    const fs::path file = Dir / "bin" / Name;
    std::ofstream(file) << "#!/bin/sh\n" << Body << "\n";
    fs::permissions(file, fs::perms::owner_all);
  }
  // dpkg-query that knows only the given packages as installed.
  void Installed(const std::string& Packages) const {
    // The package is expected as the third argument. With Installed("a"), a query for a prints
    // "installed" and exits with 0; a query for b prints nothing and exits with 1.
    Double("dpkg-query", "for p in " + Packages + "; do [ \"$p\" = \"$3\" ] && { printf installed; exit 0; }; done; exit 1");
  }
  void User(int Uid) const { Double("id", "echo " + std::to_string(Uid)); }

  // Runs the script through the shell with the doubles ahead of the system's commands. The build
  // folder follows Args as the last argument, and the empty standard input keeps a question from
  // waiting for an answer.
  TScriptRun Script(const std::string& Name, const std::string& Args = {}) const {
    const std::string command = "LOG=" + (Dir / "log").string() + " PATH=" + (Dir / "bin").string() +
                                ":/usr/bin:/bin " + ZK_SOURCE_DIR + "/scripts/" + Name + " " + Args +
                                " " + (Dir / "build").string() + " </dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }
  // A log that does not exist reads as "", so an empty result means that no logging double ran.
  std::string Log() const {
    std::ifstream in(Dir / "log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path Dir;
};

bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

TEST_F(SetupScriptsTest, WithoutRootTheCommandsNameTheMissingPackagesAndConfigureNothing) {
  User(1000);
  Installed("build-essential cmake ninja-build");
  for (const char* script : {"run", "test"}) {
    // Both scripts use the same log file, so what the first one wrote must not count for the
    // second.
    fs::remove(Dir / "log");
    const TScriptRun run = Script(script);
    EXPECT_EQ(run.Code, 1) << script << "\n" << run.Output;
    EXPECT_TRUE(Has(run.Output, "sudo apt-get install pkg-config libzip-dev")) << script << "\n" << run.Output;
    EXPECT_TRUE(Has(run.Output, "python3-aiosmtpd")) << run.Output;
    EXPECT_FALSE(Has(run.Output, "install build-essential")) << run.Output;
    EXPECT_EQ(Log(), "") << script;  // neither apt-get nor cmake ran
  }
}

TEST_F(SetupScriptsTest, AsRootTheMissingPackagesAreInstalledBeforeConfiguring) {
  User(0);
  Installed("build-essential cmake ninja-build pkg-config libzip-dev zlib1g-dev libpugixml-dev libsqlite3-dev "
            "libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev libxlsxwriter-dev python3");
  const TScriptRun run = Script("test");
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "apt-get update")) << log;
  // Only what is missing is installed, in the list's order.
  const size_t install = log.find("apt-get install -y -qq --no-install-recommends python3-openpyxl python3-aiosmtpd");
  ASSERT_NE(install, std::string::npos) << log;
  const std::string line = log.substr(install, log.find('\n', install) - install);
  // The spaces matter: " python3 " does not match python3-openpyxl, which belongs in the line.
  EXPECT_FALSE(Has(line, " cmake") || Has(line, " python3 ") || Has(line, "libzip-dev")) << line;
  EXPECT_LT(log.find("apt-get install"), log.find("cmake -S")) << log;
}

TEST_F(SetupScriptsTest, EverythingInstalledGoesStraightToConfiguring) {
  User(1000);
  Double("dpkg-query", "printf installed");
  // The exit code is not checked here, because the cmake double fails by design.
  Script("run");
  const std::string log = Log();
  EXPECT_FALSE(Has(log, "apt-get")) << log;
  EXPECT_TRUE(Has(log, "cmake -S . -B")) << log;
}

TEST_F(SetupScriptsTest, ThePackageListSkipsCommentsAndAMachineWithoutDpkgIsToldSo) {
  User(1000);
  Installed("a");
  std::ofstream(Dir / "list") << "# comment\na\n  # indented comment\nb c\n";
  TScriptRun run = Script("check-packages", (Dir / "list").string());
  EXPECT_EQ(run.Code, 1);
  // Package a is installed, so b and c remain. The line break in the expected text proves that
  // nothing follows c.
  EXPECT_TRUE(Has(run.Output, "sudo apt-get install b c\n")) << run.Output;

  // No dpkg-query anywhere on PATH: a PATH of the doubles and the shell only.
  fs::remove(Dir / "bin" / "dpkg-query");
  // The shell is named by its full path because this PATH does not lead to it.
  const std::string command = "PATH=" + (Dir / "bin").string() + " /bin/bash " + ZK_SOURCE_DIR +
                              "/scripts/check-packages " + (Dir / "list").string() + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[1024];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  EXPECT_NE(::pclose(pipe), 0);
  EXPECT_TRUE(Has(output, "no Debian system")) << output;
}

}  // namespace
