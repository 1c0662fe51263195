// PickerLib's picker of the outlets that no group of invoice splitting
// holds, with the same dialog driver as the other pickers (Pickers.h): a
// cancelled or unanswered dialog leaves the list as it was.
#pragma once

#include <string>

#include "Pickers.h"
#include "uItemID.h"

class TOraSession;

namespace PickerLib {

// Outlets in no group used in invoice splitting: items keyed by issuer,
// branch and outlet number, named by the outlet. Kind must be 0.
bool GetTOWithoutGrSFList(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List);

// Shows the same outlets as a warning ("ShowTOWithoutGrSFListWarning"):
// whatever the operator answers only closes it. Nothing is shown when every
// outlet is in such a group, or when there is no operator. Returns whether
// the warning was shown.
bool ShowTOWithoutGrSFListWarning(TOraSession* Session, const std::string& Schema);

}  // namespace PickerLib
