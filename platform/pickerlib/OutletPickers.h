// PickerLib's pickers of the outlet window: clients to count and the
// outlets of chosen outlet groups. Like every picker they take the session
// and schema first, ask the picker driver and return whether the operator
// confirmed.
#pragma once

#include <string>

#include "Pickers.h"
#include "uItemID.h"

class TDataSet;
class TOraSession;

namespace PickerLib {

// Outlets (V_POS), Kind 0: items with the keys (ID_EMITENT, ID_FILIALA,
// ID_POS), named by the outlet.
bool GetTOList2(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List);

// Outlet groups (V_POSGROUP): marks "+" in the data set (fields ID_EMITENT,
// ID_POS, RCHECK) every outlet of the groups the operator chooses; the
// other rows keep their marks.
bool GetPosFromGrpPos(TOraSession* Session, const std::string& Schema, TDataSet* DataSet);

}  // namespace PickerLib
