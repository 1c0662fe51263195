/*
 * Reaches the parameter module through a function looked up by name at run time, with no direct
 * call to it.
 */
#include "uPickerLibInt.h"

#include "PickerLib.h"

int GetIntParamDM(IParamDMPtr& ParamDM, TOraSession* Session, const std::string& Schema) {
  const TProcRegistry* library = PickerLib::LoadLibrary("PickerLib.dll");
  if (!library) return 0;
  auto* proc = library->Find<PickerLib::TGetIntParamDM>("_GetIntParamDM");
  return proc ? proc(ParamDM, Session, Schema) : 0;
}
