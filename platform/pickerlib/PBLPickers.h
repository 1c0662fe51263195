// PickerLib's pickers of the invoicing window: one client for an invoice,
// and the clients of the chosen client groups marked in the window's list.
#pragma once

#include <string>

#include "Pickers.h"
#include "uItemID.h"

class TDataSet;
class TOraSession;

namespace PickerLib {

// One client (V_DRZK_PBL_CLIENT_LOCK): one item with the keys (CLIENT_ID,
// CLIENT_STATUS, NAME, INN, DOGOVOR, NAME_FOR_REPORT, ID_FIRM_BUYER), named
// by the client; the row key is the client's ID.
bool GetSingleClientList(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// Client groups of the invoicing (V_DRZK_PBL_CLIENT_GROUP): the members of
// the chosen groups are marked "+" in the data set (field CLIENT_ID).
bool GetSelPBLClientByGroup(TOraSession* Session, const std::string& Schema, TDataSet* DataSet);

}  // namespace PickerLib
