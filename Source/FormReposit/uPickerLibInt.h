// The binding of PickerLib's configuration-parameter module.
#pragma once

#include <string>

#include "uParamDMInt.h"

class TOraSession;

// Loads "PickerLib.dll" by name (on every call; it is never unloaded), looks
// up its export "_GetIntParamDM" and calls it with the three arguments.
// Without the library or the export the result is 0 and ParamDM is left as
// it was.
int GetIntParamDM(IParamDMPtr& ParamDM, TOraSession* Session, const std::string& Schema);
