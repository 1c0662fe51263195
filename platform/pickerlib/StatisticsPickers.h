// PickerLib's pickers of the statistics window.
#pragma once

#include <string>

#include "Pickers.h"
#include "uItemID.h"

class TOraSession;

namespace PickerLib {

// The centre's own outlets (V_POS of the own issuer): items with the keys
// (ID_EMITENT, ID_FILIALA, ID_POS), named by the outlet.
bool GetMyTOList(TOraSession* Session, const std::string& Schema, TDBItemList& List);

}  // namespace PickerLib
