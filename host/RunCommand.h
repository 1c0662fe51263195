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
//     --address ADDR     email: every report goes to this address (this run
//                        only: the window's stored addresses stay as they were)
//     --send             email: sends the queue when the reports are made
//     --keep             the --set values are stored as the window's choices
//                        (without it they hold for this run only)
//     --from FILE        the run options from a file, one a line, without
//                        the leading dashes ("report 0", "set chkAll=1")
//
// The values reach the window's controls as values (never as settings text
// that a ";" or "=" could extend); a value that ends in a settings file
// holds no line break.
//
//   zkconsole [OPTIONS] mail PLUGIN [SERVICE] ACTION [--folder DIR] [--address ADDR]
//     --list             the letters the prepared reports make: each address
//                        folder of the send folder with its files
//     --send             sends them through the window's sending of a folder
//     --delete           deletes the prepared reports
//     --folder DIR       the send folder (default: the window's)
//     --address ADDR     only the folder of this address
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleCommands.h"
#include "Forms.h"
#include "PluginLibrary.h"

class TDataSet;

// The choices a window stores in its settings section of ComFormGFG.INI (in
// the host program's folder) while a run is on: they are told when the
// guard is made, and put back as they were when it goes, unless the run
// keeps them, so that a value given on the command line holds for one run.
class TStoredChoices {
 public:
  TStoredChoices(const std::string& Schema, const std::string& PluginFile, bool Restore, std::ostream& Out);
  ~TStoredChoices();
  TStoredChoices(const TStoredChoices&) = delete;
  TStoredChoices& operator=(const TStoredChoices&) = delete;

 private:
  std::string FFile;
  bool FRestore;
  // The window's settings sections (of the plug-in's file, and of the
  // console's for code that runs in no plug-in file) with their
  // "key=value" lines as stored before the run.
  std::vector<std::pair<std::string, std::vector<std::string>>> FSections;
};

// Marks the records --check names (all, none, IDs "12,15" or
// filter:CONDITION) in the mark field RCHECK and unmarks the others, in one
// pass over the rows; prints how many it checked and returns the IDs it was
// given. Raises when an ID is not among the records.
std::vector<std::string> CheckRecords(TDataSet& DataSet, const std::string& What, std::ostream& Out);

struct TRunOptions {
  std::vector<std::string> Reports;
  std::string Check;
  std::string Records;
  std::string Period;
  bool HasPeriod = false;
  TDateTime PeriodBegin = 0, PeriodEnd = 0;  // a date alone as the end: the end of that day
  std::vector<std::pair<std::string, std::string>> Values;
  std::string Mode = "show";
  std::string Folder;
  std::string Address;
  bool Send = false;
  bool Keep = false;  // the --set values become the window's stored choices
};

// Raises EUsageError naming the bad option, EScenarioError for a bad --from file.
TRunOptions ParseRunOptions(const std::vector<std::string>& Args);

// "BEGIN;END" in the locale's date format, with times or without; an end
// without a time is the end of that day (23:59:59.999). Raises EUsageError
// for a text that is no period or a period that ends before it begins.
void ParsePeriod(const std::string& Text, TDateTime& Begin, TDateTime& End);

struct TMailOptions {
  std::string Action;   // list, send or delete
  std::string Folder;   // empty: the window's send folder
  std::string Address;  // empty: every address folder of the send folder
};
// Raises EUsageError naming the bad option.
TMailOptions ParseMailOptions(const std::vector<std::string>& Args);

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

  // The window's own actions over the prepared reports of its send folder:
  // lists them, sends them through the window's sending of a folder (its
  // question answered Yes), or deletes them. ExitOk when done, ExitFailure
  // when letters did not go out.
  int Mail(TForm& Window, const TMailOptions& Options);

 private:
  class TOperator;
  // For a failed show or print: the way to keep the workbooks without them.
  std::string SaveHint() const;
  TRunOptions FOptions;
  TConsoleIO& FIO;
  std::unique_ptr<TOperator> FOperator;
};
