// TRcheckObjectsDM: the server calls of the checked-row selection. The marks
// of master grids are rows of X$ORDER_LINES_REPORT, kept by
// TEMP_SELECT_PACK; this module marks, unmarks or inverts all rows of a
// query on the server in one call, and reads which queries of the service
// take part.
#pragma once

#include <string>

#include "Variant.h"
#include "uBaseDM.h"

class TOraStoredProc;
class TOraPackage;

class TRcheckObjectsDM : public TBaseDM {
  ZK_CLASS(TRcheckObjectsDM, TBaseDM)

 public:
  // Designed with the old creation order: DataModuleCreate runs before the
  // session and schema are bound.
  TRcheckObjectsDM(TComponent* AOwner, const std::string& ASchema, TOraSession* ASession);

  void DataModuleCreate(TObject* Sender);
  void AfterCreate() override;

  // Kind 0 all, 1 none, 3 invert; "?????" for any other.
  std::string GetRCheckTypeValue(int Kind) const;
  // Marks on the server the rows SQL returns under the query name. Binds
  // holds the values of the text's binds (name, value, name, value ...).
  // A text of 3995 characters or more is not sent: an information box says
  // so and the result is still True. Database errors pass to the caller.
  bool RCheckAll(const std::string& QueryName, const std::string& SQL, int Kind,
                 const Variant& Binds = Variant::Null());
  // Reads the queries of the service that support server marking.
  void PrepareRCheckList();
  // Whether the service's list names the query (letter case ignored).
  bool RCheckExists(const std::string& QueryName);

  std::string ServiceGUID;
  std::string cnstALL, cnstNOT, cnstINVERT;
  bool ListStale = true;

  TOraStoredProc* SP_RCHECK_ALL;
  TOraStoredProc* SP_GetRCheckingQueryList;
  TOraPackage* TEMP_SELECT_PACK;
};
