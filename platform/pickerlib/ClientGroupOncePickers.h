// PickerLib: one client group of a kind, for the reports that total the
// clients of a single group separately.
#pragma once

#include <string>

#include "uItemID.h"

class TOraSession;

namespace PickerLib {

// One client group of the kind (1 firms, 0 private persons): the list
// becomes that group, keys (ID, WHO), named by the group. True when chosen.
bool GetSelClientByGroupOnce(TOraSession* Session, const std::string& Schema, int ClientKind, TDBItemList& List);

using TGetSelClientByGroupOnce = decltype(GetSelClientByGroupOnce);

}  // namespace PickerLib
