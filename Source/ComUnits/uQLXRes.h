// The resource library QLXRes.dll with the pictures of the navigator
// buttons, the common forms and the dialogs, loaded once per plug-in.
#pragma once

#include "QLXRes.h"

// The library's handle; nullptr when it could not be loaded, and the windows
// then go without pictures.
QLXRes::HQLXRes QLXResHandle();
