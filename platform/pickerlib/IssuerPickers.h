// PickerLib's dictionary pickers of the issuer and statistics windows, with
// the same dialog driver as the other pickers (Pickers.h): a cancelled or
// unanswered dialog leaves what the picker was given as it was.
#pragma once

#include <string>

#include "Pickers.h"
#include "uItemID.h"

class TDataSet;
class TOraSession;

namespace PickerLib {

// Issuer groups: the issuers of the chosen groups among the rows of
// DataSet (fields ID and RCHECK) are marked "+".
bool GetSelEmByGroup(TOraSession* Session, const std::string& Schema, TDataSet* DataSet);
// Client groups: items with the keys (ID, WHO), named by the group.
bool GetClientGroupFull(TOraSession* Session, const std::string& Schema, TDBItemList& List);

}  // namespace PickerLib
