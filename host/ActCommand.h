// zkconsole act: one action of a service window, by its component name, as
// the operator would start it from a button or a menu: adding or deleting
// groups, putting records into groups.
//
//   zkconsole [OPTIONS] act PLUGIN [SERVICE] ACTION [ACT OPTIONS]
//     --set NAME=VALUE          a control by its component name first (a tab:
//                               PageControl2=TabGroupEmitent); repeatable
//     --locate DATA:FIELD=VALUE makes the record of that data set current
//     --pick KEYS               the answer of the next picker dialog: the
//                               chosen rows' keys joined by "," ("*" every
//                               row, "-" cancels); repeatable, in order
//
// The steps run in the order given, then the action. Message boxes and
// dialogs are answered as for the other commands (--answers).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ConsoleCommands.h"
#include "Forms.h"

struct TActOptions {
  std::string Action;
  struct TStep {
    enum { skSet, skLocate } Kind;
    std::string Name, Field, Value;
  };
  std::vector<TStep> Steps;
  std::vector<std::optional<std::vector<std::string>>> Picks;
};

// Raises EUsageError naming the bad option.
TActOptions ParseActOptions(const std::string& Action, const std::vector<std::string>& Args);

// ExitOk when the action ran and showed no error box; ExitFailure when it
// is disabled or an error box came. Raises ENotFound for an unknown
// component, data set or record.
int RunAction(TForm& Window, const TActOptions& Options, TConsoleIO& IO);
