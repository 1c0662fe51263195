// Runs a program of the bench to its end and measures it: wall time,
// processor time (a fairer figure on a loaded machine) and peak resident
// memory. Output and errors go into a log file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct TRun {
  double Seconds = 0;
  double CpuSeconds = 0;  // user and system time of all its threads
  long PeakKiB = 0;
  int Status = -1;        // the exit code; -1 when it did not start or was killed
  bool TimedOut = false;  // killed after the time allowed
};

// A timeout of 0 waits for ever. `environment` holds NAME=VALUE lines that
// are set for the program (over the bench's own environment).
inline TRun RunProcess(const std::vector<std::string>& args, const std::string& log, double timeoutSeconds = 0,
                       const std::vector<std::string>& environment = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const std::string line = *e;
    bool replaced = false;
    for (const std::string& v : environment)
      replaced = replaced || line.compare(0, v.find('=') + 1, v, 0, v.find('=') + 1) == 0;
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& v : environment) envp.push_back(const_cast<char*>(v.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  TRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  if (timeoutSeconds > 0) {
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (elapsed() > timeoutSeconds) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        run.TimedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } else {
    wait4(pid, &status, 0, &usage);
  }
  run.Seconds = elapsed();
  run.PeakKiB = usage.ru_maxrss;
  run.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
