// PickerLib's dictionary pickers: each offers rows of the centre's database
// in a modal dialog and, when the operator confirms, hands the choice back
// in the list, item or text passed. Every picker takes the session and
// schema first and returns whether the operator confirmed; a cancelled
// picker leaves what it was given as it was.
//
// Windows are headless, so the dialog is answered by a replaceable picker
// driver: tests script it, the console answers from its command line. With
// no driver installed there is no operator and every dialog is cancelled.
//
// The pickers are exported under their names (PickerLib::Exports()).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "uItemID.h"

class TDataSet;
class TOraSession;

namespace PickerLib {

// One row of a dictionary dialog.
struct TPickerRow {
  std::string Key;                 // the row's key values joined by ","
  std::vector<std::string> Cells;  // the texts the dialog shows, one per column
  bool Selected = false;           // chosen when the dialog opens
};

struct TPickerDialog {
  std::string Name;  // the picker: "GetServiceList1", "GetSingleTerminal" ...
  std::string Caption;
  bool MultiSelect = true;
  std::vector<std::string> Columns;
  std::vector<TPickerRow> Rows;
};

class IPickerDriver {
 public:
  virtual ~IPickerDriver() = default;
  // The indexes of the rows the operator chose, or nullopt when the dialog
  // was cancelled.
  virtual std::optional<std::vector<int>> Pick(const TPickerDialog& dialog) = 0;
};

// Installs the driver (not owned; nullptr: no operator) and returns the one
// it replaces.
IPickerDriver* SetPickerDriver(IPickerDriver* driver);
IPickerDriver* PickerDriver();

// Answers from a script, in order, and records the dialogs shown. An answer
// names the rows by their keys ("*" for every row), or is nullopt to
// cancel. A dialog with no answer left, a key no row has, or more than one
// row for a single choice raise an Exception naming the picker.
class TScriptedPickerDriver : public IPickerDriver {
 public:
  std::optional<std::vector<int>> Pick(const TPickerDialog& dialog) override;

  std::deque<std::optional<std::vector<std::string>>> Answers;
  std::vector<TPickerDialog> Shown;
};

// Issuers (V_EMITENT), Kind 0: items with the keys (ID), named by the issuer.
bool GetEmitList(TOraSession* Session, const std::string& Schema, TDBItemList& List, int Kind);
// Firms (the firms among the clients): one item with the keys (ID), named by
// the firm; the firm the list holds opens chosen.
bool GetFirmFull(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// Clients of both kinds: items with the keys (ID, WHO, NAME, INN, DOGOVOR,
// NAME), named by the client.
bool GetClientList(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// Services (V_SERVICE): items with the keys (ID), named by the service.
bool GetServiceList1(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// Trade outlets (V_POS), Kind 0: items with the keys (ID_EMITENT,
// ID_FILIALA, ID_POS), named by the outlet.
bool GetTOList(TOraSession* Session, const std::string& Schema, int Kind, TDBItemList& List);
// Outlet groups (V_POSGROUP), Kind 2: Text is the IDs of the chosen groups
// joined by ","; the groups it names open chosen.
bool GetTOList1(TOraSession* Session, const std::string& Schema, int Kind, std::string& Text);
// Cards of every client (V_CARD), Kind 1: items with the keys (ID,
// GRAFNUM), named by the holder; the cards whose numbers Text lists (comma
// text) open chosen.
bool GetAllCardsList(TOraSession* Session, const std::string& Schema, int Kind, const std::string& Text,
                     TDBItemList& List);
// The centre's staff (V_EMPLOYE): items with the keys (ID, F_I_O, position).
bool GetEmployee(TOraSession* Session, const std::string& Schema, TDBItemList& List);
// One service: the item takes the keys (ID) and the service's name.
bool GetSingleService(TOraSession* Session, const std::string& Schema, TDBItem& Item);
// One terminal (V_MYTERMINAL): the item takes the keys (ID_EMITENT,
// ID_FILIAL, ID_POS, NUM_TERMINAL) and the terminal's name.
bool GetSingleTerminal(TOraSession* Session, const std::string& Schema, TDBItem& Item);
// One client group of the kind (1 firms, 0 private persons): its clients
// among the rows of DataSet (fields ID and RCHECK) are marked "+".
bool GetSelClientByGroup(TOraSession* Session, const std::string& Schema, TDataSet* DataSet, int ClientKind);
// Clients of the kind that the group GroupID does not hold: items with the
// keys (ID, WHO), named by the client.
bool GetClientList_2(TOraSession* Session, const std::string& Schema, int ClientKind, int GroupID,
                     TDBItemList& List);

using TGetServiceList1 = decltype(GetServiceList1);
using TGetTOList = decltype(GetTOList);
using TGetTOList1 = decltype(GetTOList1);
using TGetAllCardsList = decltype(GetAllCardsList);
using TGetEmployee = decltype(GetEmployee);
using TGetSingleService = decltype(GetSingleService);
using TGetSingleTerminal = decltype(GetSingleTerminal);
using TGetSelClientByGroup = decltype(GetSelClientByGroup);
using TGetClientList_2 = decltype(GetClientList_2);

}  // namespace PickerLib
