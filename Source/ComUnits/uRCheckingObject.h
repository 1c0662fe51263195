// TRCheckingObject: a service window's side of the checked-row selection.
// It prepares the window's master queries for server-side marks (their
// GUID_SERVICE and NAME_QUERY macros, the hook on their mark field), keeps
// which queries the service lists as taking part, and marks all, none or
// the inverse of a query's rows on the server in one call.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Classes.h"
#include "DB.h"
#include "Variant.h"

class TOraQuery;
class TOraSession;
class TRcheckObjectsDM;
class TScrollComponent;
class TScrollComponentList;

class TRCheckingObject : public TObject {
  ZK_CLASS(TRCheckingObject, TObject)

 public:
  TRCheckingObject(TOraSession* ASession, TScrollComponentList* AScrollList, const std::string& ASchema);
  ~TRCheckingObject() override;
  TRCheckingObject(const TRCheckingObject&) = delete;
  TRCheckingObject& operator=(const TRCheckingObject&) = delete;

  // The two macros GUID_SERVICE and NAME_QUERY and the fields RCHECK and ROWID_QUERY.
  bool HasRCheckFields(TDataSet* Query) const;
  void PrepareQueries();
  void PrepareQuery(TOraQuery* Query);
  void MarkChanged(TField* Field);
  void RefreshQueryStates();
  bool IsRCheckingQuery(const std::string& QueryName);
  // Approves a query with the mark fields that is not filtered locally.
  bool CanRChecking(TOraQuery* Query);
  // Kind 0 all, 1 none, 3 invert. False after a server error (shown), so
  // that the caller marks the rows itself.
  bool RunRCHECK(TOraQuery* Query, int Kind);
  // The query's text as the server runs it for marking: macros expanded,
  // ORDER BY removed, blanks collapsed; binds stay binds (GetQueryBinds).
  std::string GetQuerySQL(TOraQuery* Query) const;
  // The query's bind values: name, value, name, value ...
  Variant GetQueryBinds(TOraQuery* Query) const;

  TRcheckObjectsDM* RcheckDM() const { return FDM; }
  std::string ServiceGUID;
  const std::string CheckFieldName = "RCHECK";

 private:
  TRcheckObjectsDM* FDM;
  TStringList FStates;  // "QUERY_NAME=1" or "=0"
  TScrollComponentList* FScrollList;
  TScrollComponent* FQueryEntry;
  TOraQuery* FApproved = nullptr;
  std::map<TField*, TFieldNotifyEvent> FKept;  // each mark field's own previous change handler
  // The hooks on the mark fields call the object only while it lives.
  std::shared_ptr<TRCheckingObject*> FSelf;
};
