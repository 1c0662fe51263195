// PickerLib's pickers of the client-reports window: issuers, card groups,
// transaction types, notice types, staff, acquirers, account-change
// operations and the cards of one client. Like the other pickers each
// takes the session and schema first, answers through the picker driver
// and returns whether the operator confirmed; a cancelled picker leaves
// what it was given as it was.
#pragma once

#include <memory>
#include <string>

#include "Pickers.h"
#include "uItemID.h"

class TDataSet;
class TOraSession;

namespace PickerLib {

// Card groups (CARD_GROUP of every client): keys (ID).
bool GetGroupCard(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// Transaction types (V_TRN_TYPE): keys (ID).
bool GetTrnTypeList(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// Notice types (V_NOTICE_TYPE): keys (ID).
bool GetNoticeTypeList(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// The centre's staff (V_EMPLOYE): keys (ID, F_I_O).
bool GetEmployeesListNotSet(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// Acquirers, the issuers' branches (V_ZK_EMITENT_FILIAL), Kind 0: keys
// (ID_EMITENT, ID_FILIALA, branch name).
bool GetEmitentFilial(TOraSession* Session, const std::string& Schema, TDBItemList& List, int Kind);
// Account-change operations (v_doc_account_change_reason): keys (OPERATION).
bool GetAccountChangeOperations(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// The cards of the open card query (fields ID, GRAFNUM, OWNER), Kind 0:
// Result becomes a new list of the chosen cards with the keys (ID,
// GRAFNUM); the cards whose numbers Text lists (comma text) open chosen.
bool GetCardsList1(TOraSession* Session, const std::string& Schema, int Kind, TDataSet* Cards,
                   const std::string& Text, std::unique_ptr<TDBItemList>& Result);

}  // namespace PickerLib
