// zkconsole run: the operator's work in a report-list window from the
// command line. The console plays the operator through the window's
// controls, found by their component names: it checks master records,
// sets the period and the options of the parameter pages, ticks reports,
// chooses the output mode and presses the run button; the window runs and
// delivers the reports as it does for a person, and the console prints its
// summary.
//
//   zkconsole [OPTIONS] run PLUGIN [SERVICE] [RUN OPTIONS]
//     --report KEY       a report to run (index, GUID or name); repeatable
//     --check WHAT       master records to check: all, none, IDs (12,15) or
//                        filter:CONDITION (a data-set filter)
//     --records NAME     the data set of the master records (default: the
//                        window's first data set with a mark field RCHECK)
//     --period "B;E"     the report period (dates as the locale writes them)
//     --set NAME=VALUE   a control of the window or of a parameter page by
//                        its component name (--set chkUseIncomes=1); repeatable
//     --mode MODE        show, print, save or email (default: show)
//     --folder DIR       the saving folder (save) or the send folder (email)
//     --address ADDR     email: every report goes to this address
//     --send             email: sends the queue when the reports are made
//     --from FILE        the run options from a file, one a line, without
//                        the leading dashes ("report 0", "set chkAll=1")
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleCommands.h"
#include "Forms.h"
#include "PluginLibrary.h"

struct TRunOptions {
  std::vector<std::string> Reports;
  std::string Check;
  std::string Records;
  std::string Period;
  std::vector<std::pair<std::string, std::string>> Values;
  std::string Mode = "show";
  std::string Folder;
  std::string Address;
  bool Send = false;
};

// Raises EUsageError naming the bad option, EScenarioError for a bad --from file.
TRunOptions ParseRunOptions(const std::vector<std::string>& Args);

// The operator of one run. While it lives, the window's summary is printed
// and kept, its boxes are watched, and the question about prepared e-mail
// jobs when the window closes is answered No: the reports stay on disk.
class TReportRunner {
 public:
  TReportRunner(const TRunOptions& Options, TConsoleIO& IO);
  ~TReportRunner();
  TReportRunner(const TReportRunner&) = delete;
  TReportRunner& operator=(const TReportRunner&) = delete;

  // Runs the reports in the open window of the service; ExitOk when every
  // report was made (or had no data), ExitFailure when the window stopped
  // the run or a report was not saved, not made or refused. Raises
  // ENotFound for an unknown report, EConsoleError when the window is no
  // report-list window or the run failed.
  int Run(TForm& Window, const TServiceInfo& Service);

 private:
  class TOperator;
  const TRunOptions& FOptions;
  TConsoleIO& FIO;
  std::unique_ptr<TOperator> FOperator;
};
