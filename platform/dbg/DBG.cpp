/*
 * Answers five procedures, bound by name, from the single TDbgState that State() holds, so a field
 * the host sets there shows in the next call through an export.
 */
#include "DBG.h"

namespace DBG {

namespace {

bool CnfDebugOptionsExt(int* answer) {
  // A caller that wants only the result may pass nullptr; the code is then not written.
  if (answer) *answer = State().DialogAnswer;
  return State().DialogResult;
}

bool DbgIsEnable() { return State().DbgEnable; }
bool DbgIsBeforeReport() { return State().DbgBeforeReport; }
void SetDbgIsEnable(bool value) { State().DbgEnable = value; }
void SetDbgIsBeforeReport(bool value) { State().DbgBeforeReport = value; }

TProcRegistry MakeExports() {
  TProcRegistry exports;
  exports.Register("_CnfDebugOptionsExt", &CnfDebugOptionsExt);
  exports.Register("_DbgIsEnable", &DbgIsEnable);
  exports.Register("_DbgIsBeforeReport", &DbgIsBeforeReport);
  exports.Register("_SetDbgIsEnable", &SetDbgIsEnable);
  exports.Register("_SetDbgIsBeforeReport", &SetDbgIsBeforeReport);
  return exports;
}

}  // namespace

TDbgState& State() {
  static TDbgState state;
  return state;
}

TProcRegistry& Exports() {
  // Filled on the first call; later calls return the same registry.
  static TProcRegistry exports = MakeExports();
  return exports;
}

TProcRegistry* LoadLibrary(const std::string& name) {
  return LoadInstalledLibrary(name, "DBG.dll", State().Installed, Exports());
}

}  // namespace DBG
