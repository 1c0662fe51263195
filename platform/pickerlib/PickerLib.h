// PickerLib: the maker's library of dictionary pickers and of the
// configuration-parameter module, as deep as the plug-ins use it. The
// plug-ins bind its procedures by name: LoadLibrary gives the library's
// Exports().
#pragma once

#include <string>

#include "ProcRegistry.h"
#include "uParamDMInt.h"

class TOraSession;

namespace PickerLib {

// The export "_GetIntParamDM": a new parameter module over the session and
// schema; 1 when one was made. The module reads server values through the
// session when they are first asked for; without a session they read empty.
int _GetIntParamDM(IParamDMPtr& ParamDM, TOraSession* Session, const std::string& Schema);
using TGetIntParamDM = decltype(_GetIntParamDM);

// The procedures under their exported names.
TProcRegistry& Exports();

// Loading the library by file name: its exports when the name is
// "PickerLib.dll" (in any letter case) and the library is installed, else
// nullptr. The host ships it beside the program, so it is installed unless
// taken away (tests take it away to see the plug-ins do without).
TProcRegistry* LoadLibrary(const std::string& fileName);
void SetInstalled(bool installed);

}  // namespace PickerLib
