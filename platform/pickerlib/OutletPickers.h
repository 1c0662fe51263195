// PickerLib's pickers of the outlet window: clients to count and the
// outlets of chosen outlet groups. Like every picker they take the session
// and schema first, ask the picker driver and return whether the operator
// confirmed.
#pragma once

#include <string>

#include "uItemID.h"

class TDataSet;
class TOraSession;

namespace PickerLib {

// Clients of both kinds (V_BGLCLIENT): items with the keys (ID, WHO, NAME,
// INN, DOGOVOR), named by the client. The dialog opens with the list's
// items chosen; the list takes the choice.
bool GetClientList(TOraSession* Session, const std::string& Schema, TDBItemList& List);

// Card issuers (V_EMITENT): items with the keys (ID, SHORT_NAME), named by
// the issuer. The dialog opens with the list's items chosen.
bool GetEmitList(TOraSession* Session, const std::string& Schema, TDBItemList& List);

// Firms (V_EMITENT): items with the keys (ID, FIRM_NAME), named by the
// firm. One firm is chosen; the list takes it.
bool GetFirmFull(TOraSession* Session, const std::string& Schema, TDBItemList& List);

// Outlets (V_POS), Kind 0: items with the keys (ID_EMITENT, ID_FILIALA,
// ID_POS), named by the outlet.
bool GetTOList2(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List);

// Outlet groups (V_POSGROUP): marks "+" in the data set (fields ID_EMITENT,
// ID_POS, RCHECK) every outlet of the groups the operator chooses; the
// other rows keep their marks.
bool GetPosFromGrpPos(TOraSession* Session, const std::string& Schema, TDataSet* DataSet);

}  // namespace PickerLib
