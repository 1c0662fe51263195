// PickerLib's dictionary pickers of the issuer and statistics windows, with
// the same dialog driver as the other pickers (Pickers.h): a cancelled or
// unanswered dialog leaves what the picker was given as it was.
#pragma once

#include <string>

#include "uItemID.h"

class TDataSet;
class TOraSession;

namespace PickerLib {

// Issuers (V_EMITENT), Kind 0: items with the keys (ID), named by the issuer.
bool GetEmitList(TOraSession* Session, const std::string& Schema, TDBItemList& List, int Kind);
// Firms (the firms among the clients): one item with the keys (ID), named by the firm.
bool GetFirmFull(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// Issuer groups: the issuers of the chosen groups among the rows of
// DataSet (fields ID and RCHECK) are marked "+".
bool GetSelEmByGroup(TOraSession* Session, const std::string& Schema, TDataSet* DataSet);
// Client groups: items with the keys (ID, WHO), named by the group.
bool GetClientGroupFull(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// Clients of both kinds: items with the keys (ID, WHO, NAME, INN, DOGOVOR,
// NAME), named by the client.
bool GetClientList(TOraSession* Session, const std::string& Schema, TDBItemList& List);

}  // namespace PickerLib
