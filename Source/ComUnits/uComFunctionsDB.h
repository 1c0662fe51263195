// The data-set part of the common functions: reading and writing a row's
// mark whatever the mark field's type, the filter that shows marked rows,
// the marks of server-side row lists (TEMP_SELECT_PACK), and filters put on
// a data set and taken off again without losing the filter it had.
//
// Mark values by the field's type:
//   string   "+" marked, "-" written for unmarked;    filter FIELD='+'
//   integer  1 / 0;                                   filter FIELD=1
//   float    1 / 0 (1 read as an integer when writing); filter FIELD=1
//   Boolean  True / False;                            filter FIELD=1
//   other    never marked; marking writes Null;       no filter
#pragma once

#include <string>

#include "Classes.h"

class TDataSet;
class TField;

bool GetCheckFldValue(TField* Field);
// Writes the mark when it changes (putting the data set into edit and
// posting when it is browsing) and, with COM_SETTINGS StoreSelect on, stores
// or removes the row of a row-list query on the server.
void SetCheckFldValue(TField* Field, bool Value);
std::string GetCheckFldFilter(TField* Field);

// A TOraQuery with the field ROWID_QUERY and the macro GUID_SERVICE.
bool IsRowListQuery(TDataSet* DataSet);
// Stores (Add) or removes the current row of a row-list query on the server;
// nothing for other data sets. A server error is shown, not raised.
void Set_ORDER_LINES_REPORT(TDataSet* DataSet, bool Add);

// Whether E says the session's connection to the server is gone (ORA-03113,
// ORA-03114, ORA-03135, ORA-01012 not logged on, ORA-00028 session killed):
// nothing more can be done through that session.
bool IsConnectionLost(const Exception& E);
// The server's or the system's reason of such a failure: its first line from
// the Oracle number on ("ORA-03113: end-of-file on communication channel").
std::string ConnectionLostReason(const Exception& E);

// "(Current) AND (Condition)", or Condition alone when Current is blank.
std::string AndFilter(const std::string& Current, const std::string& Condition);

// Adds Condition to a data set's filter for a while. Freeing it puts the
// saved filter back, unless somebody changed the filter meanwhile.
class TDSFiltrate : public TObject {
  ZK_CLASS(TDSFiltrate, TObject)

 public:
  explicit TDSFiltrate(TDataSet* ADataSet);
  ~TDSFiltrate() override;
  TDSFiltrate(const TDSFiltrate&) = delete;
  TDSFiltrate& operator=(const TDSFiltrate&) = delete;

  void SaveState();
  virtual void ApplyFilter();
  void DoFiltrate();
  void DoRestore();

  TDataSet* DataSet;
  std::string SavedFilter;  // trimmed and upper-cased
  bool SavedFiltered = false;
  std::string AppliedFilter;
  bool AppliedFiltered = false;
  bool Restored = false;
  std::string Condition;
};

// Shows the marked rows only: the mark condition of MarkField, added unless
// the saved filter already names the mark field.
class TRcheckFiltrate : public TDSFiltrate {
  ZK_CLASS(TRcheckFiltrate, TDSFiltrate)

 public:
  TRcheckFiltrate(TDataSet* ADataSet, TField* AMarkField);

  void ApplyFilter() override;
  void Filtrate() { DoFiltrate(); }
  // DoRestore with the data set's controls disabled.
  void Restore();
  // The value the saved filter gives the mark field ("RCHECK = '+'" gives
  // "+"); empty when it gives none.
  std::string GetMarkFilterValue() const;

  TField* MarkField;
  bool MarkInFilter = false;
  std::string MarkFilterValue;
};
