/*
 * Keeps the single registry of exported procedures, built on first use so that the picker files
 * can add their entries during static initialisation, and hands it out by library name subject to
 * the GInstalled switch.
 */
#include "PickerLib.h"

#include "TParamDM.h"

namespace PickerLib {

namespace {

bool GInstalled = true;

TProcRegistry MakeExports() {
  TProcRegistry exports;
  exports.Register("_GetIntParamDM", &_GetIntParamDM);
  return exports;
}

}  // namespace

int _GetIntParamDM(IParamDMPtr& ParamDM, TOraSession* Session, const std::string& Schema) {
  ParamDM = std::make_shared<TParamDM>(Session, Schema);
  return 1;
}

TProcRegistry& Exports() {
  static TProcRegistry exports = MakeExports();
  return exports;
}

TProcRegistry* LoadLibrary(const std::string& fileName) {
  return LoadInstalledLibrary(fileName, "PickerLib.dll", GInstalled, Exports());
}

void SetInstalled(bool installed) { GInstalled = installed; }

}  // namespace PickerLib
