// zkconsole's command line: options, subcommands and their exit codes.
//
//   zkconsole [OPTIONS] list [PLUGIN [SERVICE [REPORT]]]
//   zkconsole [OPTIONS] open PLUGIN [SERVICE]
//   zkconsole [OPTIONS] run PLUGIN [SERVICE] RUN-OPTIONS    (RunCommand.h)
//   zkconsole [OPTIONS] mail PLUGIN [SERVICE] MAIL-OPTIONS  (RunCommand.h)
//   zkconsole help
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "PluginLibrary.h"
#include "System.h"

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;   // a plug-in, window or database failed
constexpr int ExitUsage = 2;     // bad command line or answers file
constexpr int ExitNotFound = 3;  // unknown plug-in, service or report

// A command line the console cannot follow.
ZK_EXCEPTION(EUsageError, Exception)
// A plug-in, service or report that is not there.
ZK_EXCEPTION(ENotFound, Exception)

struct TConsoleOptions {
  std::string Command;
  std::vector<std::string> Operands;
  std::string PluginDir;              // empty: DefaultPluginDir()
  std::string Database;               // empty: DefaultDatabase(), made when missing
  std::string Schema;                 // empty: the database's own schema
  std::optional<std::string> Rights;  // none: every right granted
  std::string Answers;                // the scenario file; empty: none
};

// Raises EUsageError naming the bad option or command.
TConsoleOptions ParseConsoleOptions(const std::vector<std::string>& Args);
// The value of the option Args[i]: "--name=value", or "--name value" taking
// the next argument (i moves past it). Raises EUsageError when there is none.
std::string OptionValue(const std::vector<std::string>& Args, size_t& i);
std::string ConsoleUsage();

// The built plug-ins beside the console ("<bin>/../plugins") and the demo
// database beside it ("<bin>/zk_demo.db").
std::string DefaultPluginDir();
std::string DefaultDatabase();

// The plug-in files of a folder (lib*.so), sorted.
std::vector<std::string> PluginFiles(const std::string& Folder);
// A plug-in by name ("TestDesk", any case) in the folder, or by a path to
// its file. Raises ENotFound listing the plug-ins there.
std::string FindPluginFile(const std::string& Folder, const std::string& Plugin);
// A service by GUID or name (any case) or by its index; ENotFound otherwise.
const TServiceInfo& FindService(const std::vector<TServiceInfo>& Services, const std::string& Key);
// A report of the service by GUID or name (any case) or by its index.
int FindReport(const TServiceInfo& Service, const std::string& Key);

// The rights string that grants every right of the service.
std::string AllRightsGranted(const TServiceInfo& Service);

struct TConsoleIO {
  std::ostream& Out;
  std::ostream& Err;
  std::istream& In;
  bool Interactive;  // boxes and dialogs ask on In when no answer is queued
};

// Runs one command line (without the program name) and returns its exit
// code. Every failure is reported on Err; nothing escapes.
int RunConsole(const std::vector<std::string>& Args, TConsoleIO& IO);
