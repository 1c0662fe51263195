// PickerLib's picker of one issuer group, with the same dialog driver as the
// other pickers (Pickers.h): a cancelled or unanswered dialog leaves the
// list as it was.
#pragma once

#include <string>

#include "Pickers.h"
#include "uItemID.h"

class TOraSession;

namespace PickerLib {

// One issuer group: the list holds it alone, keyed by the group's ID and
// named by the group.
bool GetSingleGroupEmit(TOraSession* Session, const std::string& Schema, TDBItemList& List);

}  // namespace PickerLib
