// A local SMTP server for the tests that send reports:
// tests/platform/dialogkit/smtp_sink.py (aiosmtpd) on a free port of 127.0.0.1.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// POSIX leaves the declaration of this variable to the program. The constructor hands it to
// posix_spawn, so the server runs with the environment of the test.
extern char** environ;

// --- The SMTP server -----------------------------------------------------------------------------

inline const char* const Python = "/usr/bin/python3";

// The import is tried in a child interpreter once per process: the static local keeps the answer,
// so later calls start nothing. Exit status 0 means that the module was found.
inline bool SmtpSinkAvailable() {
  static const bool available =
      std::system((std::string(Python) + " -c 'import aiosmtpd' >/dev/null 2>&1").c_str()) == 0;
  return available;
}

// tests/platform/dialogkit/smtp_sink.py on a free port of 127.0.0.1; every
// letter it takes lands in Folder (NNN.files/ holds the attachments).
class TSmtpSink {
 public:
  // Starts the server and blocks until it has printed its first line, the port number. If the pipe
  // or the spawn fails, or the child ends without a line, Port stays 0, so a test can tell by it
  // whether the server is up.
  TSmtpSink(const std::filesystem::path& Folder, const std::vector<std::string>& Options) : FFolder(Folder) {
    std::filesystem::create_directories(Folder);
    std::vector<std::string> args = {Python, std::string(ZK_SOURCE_DIR) + "/tests/platform/dialogkit/smtp_sink.py",
                                     "--dir", Folder.string(), "--lifetime", "60"};
    args.insert(args.end(), Options.begin(), Options.end());
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn. The closing null ends the list for the child.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&FPid, Python, &actions, nullptr, argv.data(), environ) != 0) FPid = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has closed its own write end by now. Otherwise a child that died early would
    // never give end of file, and the read loop would hang.
    std::string line;
    char c;
    while (FPid > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    Port = line.empty() ? 0 : std::stoi(line);
  }
  // Waiting after the signal reaps the child, so no zombie is left and nothing more is written to
  // the folder. Without a started child there is nothing to stop.
  ~TSmtpSink() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
  // A copy would signal and wait for the same process a second time.
  TSmtpSink(const TSmtpSink&) = delete;
  TSmtpSink& operator=(const TSmtpSink&) = delete;

  int Port = 0;
  // The attachment folders of the letters taken, in order.
  std::vector<std::filesystem::path> Letters() const {
    std::vector<std::filesystem::path> letters;
    // Numbering starts at 001 and the list ends at the first gap: with 001.files and 003.files
    // only the first is returned.
    for (int n = 1;; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "%03d.files", n);
      if (!std::filesystem::exists(FFolder / name)) return letters;
      letters.push_back(FFolder / name);
    }
  }

 private:
  std::filesystem::path FFolder;
  pid_t FPid = 0;
};

// The names inside a zip archive.
inline std::vector<std::string> ZipNames(const std::filesystem::path& Archive) {
  const std::string command = std::string(Python) +
                              " -c 'import sys, zipfile; print(\"\\n\".join(zipfile.ZipFile(sys.argv[1]).namelist()))' \"" +
                              Archive.string() + "\"";
  // Stays empty when the interpreter cannot be started or cannot read the archive.
  std::vector<std::string> names;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string name(line);
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      if (!name.empty()) names.push_back(name);
    }
    ::pclose(pipe);
  }
  return names;
}

