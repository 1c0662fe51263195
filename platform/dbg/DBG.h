// DBG.dll: the debug-options library that a developer may put beside the
// host program. The stand-in keeps its two switches in memory and answers its
// options dialog from what the host set; the host (zkconsole, tests) also
// decides whether the library is there at all.
#pragma once

#include <string>

#include "ProcRegistry.h"

namespace DBG {

// The library's state, shared by the host and the library's procedures.
struct TDbgState {
  bool Installed = false;       // whether loading "DBG.dll" finds the library
  bool DbgEnable = false;       // debugging switched on
  bool DbgBeforeReport = false; // ask the options dialog before each report
  // The options dialog's answer: its result, and the code it fills in
  // (the report run skips the report on 2).
  bool DialogResult = true;
  int DialogAnswer = 0;
};
TDbgState& State();

// Loading the library by name: its exports when the name is "DBG.dll" (in
// any letter case) and the library is installed, else nullptr.
TProcRegistry* LoadLibrary(const std::string& name);

// The exports, under the names the bindings look up:
// "_CnfDebugOptionsExt" bool(int* answer), "_DbgIsEnable" bool(),
// "_DbgIsBeforeReport" bool(), "_SetDbgIsEnable" void(bool),
// "_SetDbgIsBeforeReport" void(bool).
TProcRegistry& Exports();

}  // namespace DBG
