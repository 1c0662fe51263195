// PickerLib's picker of issuer groups as a list, with the same dialog driver
// as the other pickers (Pickers.h): a cancelled or unanswered dialog leaves
// the list as it was.
#pragma once

#include <string>

#include "Pickers.h"
#include "uItemID.h"

class TOraSession;

namespace PickerLib {

// Issuer groups: items keyed by the group's ID, named by the group.
bool GetGrpEmt(TOraSession* Session, const std::string& Schema, TDBItemList& List);

}  // namespace PickerLib
