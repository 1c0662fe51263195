// Data sets over the database: TOraDataSet runs SQL text with macros and
// binds through its session and reads the result into the data set's rows;
// TOraQuery and TSmartQuery are the queries the windows and modules design,
// TOraStoredProc (OraStoredProc.h) calls a stored routine.
//
// Open reads every row of the result into the data set (or, unidirectional,
// one row per Next); edits then stay in the data set: the system designs its
// queries with local updates (update text "begin null; end;") and writes to
// the database only through its packages.
//
// A text that is a call block (":RESULT := PACK.FN(:P1)", "begin
// PACK.PROC(:P, :DATASET); end;") calls the routine: Open reads the cursor it
// returns, Execute runs it; output binds receive the routine's outputs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DB.h"
#include "DBDriver.h"
#include "OraParams.h"
#include "OraSQL.h"
#include "OraSession.h"

// The bind type of a parameter's value: BLOB bytes for a BLOB parameter.
TDBType BindTypeOf(const TOraParam* param);

using TAfterExecuteEvent = std::function<void(TObject* Sender, bool Result)>;

// The neutral server-side filter of the grid filter dialog: no condition.
inline constexpr const char* NeutralFilterSQL = "((1=1)aNd(1=1))";

class TOraDataSet : public TDataSet, protected IOraSessionClient {
  ZK_CLASS(TOraDataSet, TDataSet)

 public:
  explicit TOraDataSet(TComponent* owner);
  ~TOraDataSet() override;

  // nullptr: the default session. Changing it closes the data set.
  TOraSession* Session() const { return FSession; }
  void SetSession(TOraSession* session);

  // The SQL text; changing it closes the data set and rebuilds the
  // parameters and macros from the new text, keeping the values of those
  // whose names stay.
  TStringList& SQL() { return FSQL; }
  const TStringList& SQL() const { return FSQL; }
  void SetSQLText(const std::string& text) { FSQL.SetText(text); }

  TOraParams& Params() { return FParams; }
  const TOraParams& Params() const { return FParams; }
  TOraParam* ParamByName(const std::string& name) const;  // EOraError naming the data set when absent
  TOraParam* FindParam(const std::string& name) const { return FParams.FindParam(name); }
  int ParamCount() const { return FParams.Count(); }
  TMacros& Macros() { return FMacros; }
  const TMacros& Macros() const { return FMacros; }
  TMacro* MacroByName(const std::string& name) const;  // EOraError naming the data set when absent
  TMacro* FindMacro(const std::string& name) const { return FMacros.FindMacro(name); }

  // A condition added to the WHERE clause on the server; blank for none.
  const std::string& FilterSQL() const { return FFilterSQL; }
  void SetFilterSQL(const std::string& value) { FFilterSQL = value; }
  // The text sent to the server: macros expanded, FilterSQL added.
  std::string FinalSQL() const;

  // Prepares the statement (or looks up the routine) ahead of the runs.
  void Prepare();
  // Closes the data set and drops the prepared statement.
  void UnPrepare();
  bool Prepared() const { return FPrepared; }

  // Runs the text without reading rows (DML, a call block); AfterExecute follows.
  void Execute() { ExecuteAs("Execute"); }
  void ExecSQL() { ExecuteAs("ExecSQL"); }
  int RowsAffected() const { return FRowsAffected; }
  TAfterExecuteEvent AfterExecute;

  // Open reads all rows at once in any case; the flag tells callers which
  // way the data set was meant to fetch.
  bool FetchAll() const { return FFetchAll; }
  void SetFetchAll(bool value) { FFetchAll = value; }
  // Fields of a read-only data set refuse new values; a change takes
  // effect at the next open.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }

 protected:
  // A stored routine call: the routine, its input binds, the parameters that
  // take its outputs and the cursor output to read ("" for the first one).
  struct TRoutineCall {
    std::string Routine;
    TDBParams Inputs;
    std::vector<std::pair<std::string, TOraParam*>> Outputs;
    std::string Cursor;
  };
  // The call the data set makes, or nothing when its text is plain SQL.
  virtual std::optional<TRoutineCall> RoutineCall();
  virtual void PrepareRoutine() {}
  // Fails as the component: "Class.Method: Name: " + the error's text.
  [[noreturn]] void Fail(const std::string& method, const Exception& error) const;
  [[noreturn]] void Fail(const std::string& method, const std::string& text) const;
  IDBConnection& Connection();
  // Runs a statement of this data set on its connection with its
  // parameters bound by name (a field of the current row may answer first).
  std::unique_ptr<IDBStatement> PrepareStatement(const std::string& sql);
  void BindParams(IDBStatement& statement, const std::function<const Variant*(const std::string&)>& first = {});
  void ExecuteAs(const std::string& method);

  bool DoOpenCursor() override;
  bool DoFetchRow(TRowWriter& row) override;
  void DoCloseCursor() override;

  void SessionClosing() override;
  void SessionDestroyed() override;

 private:
  void SQLChanged();
  IDBStatement& Statement();
  TDBCallResult RunRoutine(const TRoutineCall& call);
  TRoutineCall BlockCall(const TSQLCall& block);
  void DescribeFields(const IDBCursor& cursor);
  void LockFields();
  void UnlockFields();

  TOraSession* FSession = nullptr;
  TDBConnectionPtr FConnection;  // kept while a statement or cursor of it lives
  TStringList FSQL;
  TOraParams FParams;
  TMacros FMacros;
  std::string FFilterSQL;
  std::unique_ptr<IDBStatement> FStatement;
  std::unique_ptr<IDBCursor> FCursor;
  bool FPrepared = false;
  bool FFetchAll = false;
  bool FReadOnly = false;
  bool FFirstRow = false;
  std::vector<std::string> FLockedFields;  // made read-only by ReadOnly, by name
  int FRowsAffected = 0;
};

// A query of a window or module.
class TCustomOraQuery : public TOraDataSet {
  ZK_CLASS(TCustomOraQuery, TOraDataSet)

 public:
  explicit TCustomOraQuery(TComponent* owner) : TOraDataSet(owner) {}

  // Kept with the query as designed; edits stay local whatever it says.
  TStringList& SQLUpdate() { return FSQLUpdate; }
  // "WHERE" and the condition that finds the current record again, its
  // binds answered by the record's fields (":ID" by the field ID).
  TStringList& SQLRefresh() { return FSQLRefresh; }
  // Reads the current record again from the server.
  void RefreshRecord();

 private:
  TStringList FSQLUpdate;
  TStringList FSQLRefresh;
};

class TOraQuery : public TCustomOraQuery {
  ZK_CLASS(TOraQuery, TCustomOraQuery)

 public:
  explicit TOraQuery(TComponent* owner) : TCustomOraQuery(owner) {}
};

class TSmartQuery : public TCustomOraQuery {
  ZK_CLASS(TSmartQuery, TCustomOraQuery)

 public:
  explicit TSmartQuery(TComponent* owner) : TCustomOraQuery(owner) {}
};
