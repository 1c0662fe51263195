// PickerLib's card pickers, as the card reports call them: marking the
// cards of chosen clients or card groups in a list of cards, choosing cards
// (items named by their graphic numbers) and the journal of stored acts.
// They are answered by the picker driver, as every picker (Pickers.h).
#pragma once

#include <string>

#include "uItemID.h"

class TDataSet;
class TOraSession;

namespace PickerLib {

// Clients (V_BGLCLIENT): the rows of DataSet (fields ID_CLIENT, WHO, RCHECK)
// whose client was chosen get the mark "+"; other marks stay.
bool GetSelCientCard(TOraSession* Session, const std::string& Schema, TDataSet* DataSet);
// Card groups (V_CARD_GROUP): the rows of DataSet (field GRAFNUM) that are
// cards of a chosen group get the mark "+".
bool GetSelCardByGroup(TOraSession* Session, const std::string& Schema, TDataSet* DataSet);
// Cards (V_CARD_CLIENT): items with the keys (ID, GRAFNUM), named by the
// graphic number.
bool GetCard(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// The journal of stored acts (V_CARD_ACT_JOURNAL). The rows the operator
// chooses are deleted when MayDelete is set, and the change committed; a
// choice without the right deletes nothing. True when something was chosen.
bool GetJournalAct(TOraSession* Session, const std::string& Schema, bool MayDelete);

}  // namespace PickerLib
