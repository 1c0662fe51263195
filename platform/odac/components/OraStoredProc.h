// TOraStoredProc: calls a stored routine of the schema by its name
// ("OWNER.PACKAGE.ROUTINE", or "OWNER.ROUTINE" outside packages).
//
// PrepareSQL builds the parameters from the routine's declared signature
// (every overload's parameters, in declaration order). A call passes the
// inputs that were given a value, so the routine's overload is the one whose
// parameters cover them and every other input goes as NULL. ExecProc runs the
// routine and leaves its scalar outputs in the parameters; Open also reads
// the cursor it returns, whatever the cursor parameter is called.
//
// Without a name, the SQL text is run as any data set's (call blocks
// included).
#pragma once

#include <string>

#include "OraDataSet.h"

class TOraStoredProc : public TCustomOraQuery {
  ZK_CLASS(TOraStoredProc, TCustomOraQuery)

 public:
  explicit TOraStoredProc(TComponent* owner) : TCustomOraQuery(owner) {}

  const std::string& StoredProcName() const { return FStoredProcName; }
  // Closes, unprepares and clears the parameters.
  void SetStoredProcName(const std::string& name);
  // Rebuilds the parameters from the routine's signature.
  void PrepareSQL();
  void ExecProc() { ExecuteAs("ExecProc"); }

 protected:
  std::optional<TRoutineCall> RoutineCall() override;
  void PrepareRoutine() override;

 private:
  void BuildParams();
  std::string FStoredProcName;
};
