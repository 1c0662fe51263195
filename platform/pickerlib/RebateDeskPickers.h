// PickerLib's pickers of the discount tariff windows, with the same dialog
// driver as the other pickers (Pickers.h).
#pragma once

#include <string>

#include "Pickers.h"
#include "uItemID.h"

class TOraSession;

namespace PickerLib {

// One time correction of the tariffs: an item keyed (ID, NAME). A
// cancelled or unanswered dialog leaves the list as it was.
bool GetRebateDeskPerPar(TOraSession* Session, const std::string& Schema, TDBItemList& List);

}  // namespace PickerLib
