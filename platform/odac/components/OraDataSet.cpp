/*
 * Runs a data set's SQL on its session's connection and hands the rows to TDataSet. FinalSQL
 * builds the text to run; if SQLParseCall recognises a routine call in it, RoutineCall and
 * RunRoutine carry it out, otherwise Statement and BindParams do. Opening leaves a cursor in
 * FCursor, which DoFetchRow advances row by row until DoCloseCursor drops it. A change of text or
 * session goes through UnPrepare first, because the cursor and statement belong to the old one.
 */
#include "OraDataSet.h"

#include <algorithm>

#include "OraSQL.h"
#include "SysUtils.h"

namespace {

TFieldType FieldTypeOf(TDBType type) {
  switch (type) {
    case TDBType::dtInteger: return ftInteger;
    case TDBType::dtFloat: return ftFloat;
    case TDBType::dtDate: return ftDateTime;
    case TDBType::dtBlob: return ftBlob;
    default: return ftString;
  }
}

// "ID", "ID_1", "ID_2" ... for columns of the same name.
std::string UniqueName(const TFieldDefs& defs, const std::string& name) {
  std::string unique = name;
  // Names already made count as taken too: the columns ID, ID_1, ID become ID, ID_1, ID_2.
  for (int n = 1; defs.IndexOf(unique) >= 0; ++n) unique = name + "_" + std::to_string(n);
  return unique;
}

}  // namespace

TDBType BindTypeOf(const TOraParam* param) {
  return param && param->DataType() == ftBlob ? TDBType::dtBlob : TDBType::dtUnknown;
}

TOraDataSet::TOraDataSet(TComponent* owner) : TDataSet(owner) {
  FSQL.OnChange = [this](TObject*) { SQLChanged(); };
}

TOraDataSet::~TOraDataSet() {
  if (FSession) FSession->RemoveClient(this);
}

// ---------------------------------------------------------------------------
// Session, text, parameters

void TOraDataSet::SetSession(TOraSession* session) {
  if (session == FSession) return;
  // Runs while the old session is still set. FConnection may stay behind; Connection() replaces it
  // at the next use.
  UnPrepare();
  if (FSession) FSession->RemoveClient(this);
  FSession = session;
  if (FSession) FSession->AddClient(this);
}

void TOraDataSet::SessionClosing() {
  // The cursor and the statement go before the connection they were made on.
  UnPrepare();
  FConnection.reset();
}

void TOraDataSet::SessionDestroyed() {
  SessionClosing();
  FSession = nullptr;
}

void TOraDataSet::SQLChanged() {
  UnPrepare();
  const std::string text = FSQL.Text();
  // Names come from the text before macro expansion. A bind that only a macro brings in is not
  // among them: BindParams gives it null unless a parameter exists, and BlockCall adds a parameter
  // for it.
  FParams.Rebuild(SQLBindNames(text));
  FMacros.Rebuild(SQLMacroNames(text));
  FieldDefs().Clear();
}

TOraParam* TOraDataSet::ParamByName(const std::string& name) const {
  TOraParam* p = FParams.FindParam(name);
  if (!p) Fail("ParamByName", "Parameter '" + name + "' not found");
  return p;
}

TMacro* TOraDataSet::MacroByName(const std::string& name) const {
  TMacro* m = FMacros.FindMacro(name);
  if (!m) Fail("MacroByName", "Macro '" + name + "' not found");
  return m;
}

// Built afresh at each call, so a new macro value or filter takes effect without SQLChanged.
// Macros are expanded first and the filter is added to the result; an unknown macro expands to
// nothing.
std::string TOraDataSet::FinalSQL() const {
  const std::string expanded = SQLExpandMacros(FSQL.Text(), [this](const std::string& name) {
    const TMacro* m = FMacros.FindMacro(name);
    return m ? m->Expansion() : std::string();
  });
  return SQLAddCondition(expanded, FFilterSQL);
}

// ---------------------------------------------------------------------------
// Errors and connection

void TOraDataSet::Fail(const std::string& method, const Exception& error) const {
  RaiseOraError(FSession ? FSession : DefaultSession(), *this, method, error);
}

void TOraDataSet::Fail(const std::string& method, const std::string& text) const {
  Fail(method, EOraError(text));
}

IDBConnection& TOraDataSet::Connection() {
  TOraSession* session = FSession ? FSession : DefaultSession();
  if (!session) throw EOraError("No session");
  TDBConnectionPtr connection = session->ConnectionPtr();
  // The session may hand out another connection than last time. A statement prepared on the old
  // one is of no use there, so it is dropped before the pointer is replaced.
  if (connection != FConnection) {
    FStatement.reset();
    FConnection = std::move(connection);
  }
  return *FConnection;
}

// ---------------------------------------------------------------------------
// Statements and routine calls

std::unique_ptr<IDBStatement> TOraDataSet::PrepareStatement(const std::string& sql) {
  return Connection().Prepare(sql);
}

IDBStatement& TOraDataSet::Statement() {
  const std::string sql = FinalSQL();
  // Must come before the test of FStatement, since Connection() drops the statement when the
  // connection has changed.
  IDBConnection& connection = Connection();
  if (!FStatement || FStatement->SQL() != sql) FStatement = connection.PrepareCached(sql);
  return *FStatement;
}

// Looks for each value in turn in first, in the parameters, and finally takes null. The bind type
// comes from the parameter even when first supplied the value.
void TOraDataSet::BindParams(IDBStatement& statement, const std::function<const Variant*(const std::string&)>& first) {
  static const Variant null = Variant::Null();
  for (const std::string& name : statement.ParamNames()) {
    const TOraParam* p = FParams.FindParam(name);
    const Variant* value = first ? first(name) : nullptr;
    if (!value) value = p ? &p->Value() : &null;
    statement.Bind(name, *value, BindTypeOf(p));
  }
}

std::optional<TOraDataSet::TRoutineCall> TOraDataSet::RoutineCall() {
  std::optional<TSQLCall> block = SQLParseCall(FinalSQL());
  if (!block) return std::nullopt;
  return BlockCall(*block);
}

// Maps the block's arguments onto the routine's declared parameters: by
// position, or by the name given with "=>".
TOraDataSet::TRoutineCall TOraDataSet::BlockCall(const TSQLCall& block) {
  const bool function = !block.ResultBind.empty();
  const TDBRoutineSignature* chosen = nullptr;
  const std::vector<TDBRoutineSignature> overloads = Connection().DescribeRoutine(block.Routine);
  for (const TDBRoutineSignature& s : overloads) {
    // A function's Params include its result, which the block holds in ResultBind and not in Args:
    // three Params of a function match two arguments. The first overload of the right kind and
    // count is taken; types are not compared.
    const size_t args = s.Params.size() - (s.IsFunction() ? 1 : 0);
    if (s.IsFunction() == function && args == block.Args.size()) {
      chosen = &s;
      break;
    }
  }
  if (!chosen)
    throw EOraError(OraMessage(ora::CompilationError, "PLS-00306: wrong number or types of arguments in call to '" +
                                                         block.Routine + "'"),
                    ora::CompilationError);
  // Without the result, so that argument i lines up with formals[i]; the equal counts checked
  // above keep the index in range.
  std::vector<const TDBRoutineParam*> formals;
  for (const TDBRoutineParam& p : chosen->Params)
    if (p.Direction != TDBParamDirection::pdResult) formals.push_back(&p);

  TRoutineCall call;
  call.Routine = block.Routine;
  auto take = [&](const TDBRoutineParam& formal, const std::string& bind) {
    TOraParam* p = FParams.FindParam(bind);
    // A bind without a parameter gets one, so that an output value has somewhere to go.
    if (!p) p = FParams.Add(bind);
    if (formal.Type == TDBType::dtCursor) {
      p->SetDataType(ftCursor);
      call.Cursor = formal.Name;
      return;
    }
    // A parameter that is both input and output lands in both lists.
    if (formal.IsInput()) call.Inputs.push_back({formal.Name, p->Value(), BindTypeOf(p)});
    if (formal.IsOutput()) call.Outputs.emplace_back(formal.Name, p);
  };
  for (size_t i = 0; i < block.Args.size(); ++i) {
    const TSQLCallArg& arg = block.Args[i];
    const TDBRoutineParam* formal = arg.Formal.empty() ? formals[i] : chosen->FindParam(arg.Formal);
    if (!formal)
      throw EOraError(OraMessage(ora::CompilationError, "PLS-00306: '" + block.Routine + "' has no parameter " +
                                                           arg.Formal),
                      ora::CompilationError);
    take(*formal, arg.Bind);
  }
  if (function) take(*chosen->FindParam("RESULT"), block.ResultBind);
  return call;
}

TDBCallResult TOraDataSet::RunRoutine(const TRoutineCall& call) {
  TDBCallResult result = Connection().CallRoutine(call.Routine, call.Inputs);
  for (const auto& [name, param] : call.Outputs)
    if (result.HasValue(name)) param->SetValue(result.Value(name));
  return result;
}

void TOraDataSet::Prepare() {
  try {
    // RoutineCall already looks up the signature, so a call with the wrong number of arguments
    // fails here and not only when run.
    if (RoutineCall()) PrepareRoutine();
    else Statement();
  } catch (const Exception& e) {
    Fail("Prepare", e);
  }
  FPrepared = true;
}

void TOraDataSet::UnPrepare() {
  Close();
  FStatement.reset();
  FPrepared = false;
}

void TOraDataSet::ExecuteAs(const std::string& method) {
  try {
    if (std::optional<TRoutineCall> call = RoutineCall()) {
      RunRoutine(*call);
      // A routine call has no row count to report.
      FRowsAffected = 0;
    } else {
      IDBStatement& statement = Statement();
      BindParams(statement);
      FRowsAffected = static_cast<int>(statement.Execute());
    }
  } catch (const Exception& e) {
    Fail(method, e);
  }
  // Outside the try, so that an exception from the handler is not reported as a failure of the
  // statement.
  if (AfterExecute) AfterExecute(this, true);
}

// ---------------------------------------------------------------------------
// Reading rows

bool TOraDataSet::DoOpenCursor() {
  // Undoes the lock of the previous opening; otherwise fields would stay read-only after ReadOnly
  // is switched off.
  UnlockFields();
  // A data set that is not unidirectional loads every row when it opens.
  struct TWholeReads {
    IDBConnection& Connection;
    explicit TWholeReads(IDBConnection& c, bool whole) : Connection(c) { Connection.SetReadsWhole(whole); }
    // The setting belongs to the connection, which others may use, so it is taken back even when
    // opening fails.
    ~TWholeReads() { Connection.SetReadsWhole(false); }
  };
  try {
    const TWholeReads wholeReads(Connection(), !Unidirectional());
    if (std::optional<TRoutineCall> call = RoutineCall()) {
      TDBCallResult result = RunRoutine(*call);
      if (!result.HasCursor(call->Cursor)) throw EOraError("the routine " + call->Routine + " returns no cursor");
      FCursor = result.TakeCursor(call->Cursor);
    } else {
      IDBStatement& statement = Statement();
      BindParams(statement);
      FCursor = statement.Open();
    }
    DescribeFields(*FCursor);
  } catch (const Exception& e) {
    // DescribeFields can fail after the cursor is open, so a half-opened one is dropped here.
    FCursor.reset();
    Fail("Open", e);
  }
  // Locking the fields has to wait for the first fetch, when they exist.
  FFirstRow = true;
  return true;
}

void TOraDataSet::DescribeFields(const IDBCursor& cursor) {
  TFieldDefs& defs = FieldDefs();
  defs.Clear();
  for (int i = 0; i < cursor.ColumnCount(); ++i) {
    const TDBColumn& c = cursor.Column(i);
    const TFieldType type = FieldTypeOf(c.Type);
    // A string column reported with size 0 still gets size 1; other types carry no size.
    defs.Add(UniqueName(defs, c.Name), type, type == ftString ? std::max(c.Size, 1) : 0);
  }
}

// Fields read-only by design stay so; the others follow ReadOnly.
void TOraDataSet::LockFields() {
  for (TField* f : Fields())
    if (!f->ReadOnly) {
      f->ReadOnly = true;
      // Kept by name, not by pointer, so that UnlockFields can skip a field that has gone since.
      FLockedFields.push_back(f->FieldName());
    }
}

void TOraDataSet::UnlockFields() {
  for (const std::string& name : FLockedFields)
    if (TField* f = FindField(name)) f->ReadOnly = false;
  FLockedFields.clear();
}

bool TOraDataSet::DoFetchRow(TRowWriter& row) {
  if (FFirstRow) {  // the fields are built by now
    FFirstRow = false;
    if (FReadOnly) LockFields();
  }
  try {
    if (!FCursor || !FCursor->Next()) return false;
    // Values go into the row without a Variant where the cursor can give them so.
    IDBCursor::TValueView v;
    for (int i = 0; i < row.Count(); ++i) {
      // The cursor may decline to give a view of a column; its value is then fetched as a Variant.
      if (!FCursor->ValueView(i, v)) {
        row.SetValue(i, FCursor->Value(i));
        continue;
      }
      switch (v.Kind) {
        case IDBCursor::TValueView::Null: row.SetNull(i); break;
        case IDBCursor::TValueView::Integer: row.SetInteger(i, v.I); break;
        // Float and Date both carry their number in v.F; the last argument tells the row which it
        // is.
        case IDBCursor::TValueView::Float: row.SetNumber(i, v.F, false); break;
        case IDBCursor::TValueView::Date: row.SetNumber(i, v.F, true); break;
        case IDBCursor::TValueView::Text: row.SetText(i, v.S); break;
      }
    }
  } catch (const Exception& e) {
    Fail("Fetch", e);
  }
  return true;
}

void TOraDataSet::DoCloseCursor() { FCursor.reset(); }

// ---------------------------------------------------------------------------
// TCustomOraQuery

void TCustomOraQuery::RefreshRecord() {
  // Reads the current row again, using SQLRefresh as an extra condition, and writes the values
  // into the record. All values are collected before Edit, so a failed read leaves the record
  // untouched.
  if (!Active() || IsEmpty()) Fail("RefreshRecord", "The data set has no current record");
  std::string condition = Trim(FSQLRefresh.Text());
  // The condition is joined to the query by SQLAddCondition, so a leading WHERE is cut off: "WHERE
  // ID = :ID" becomes "ID = :ID".
  if (StartsText("WHERE", condition)) condition = Trim(condition.substr(5));
  if (condition.empty()) Fail("RefreshRecord", "No refresh SQL (SQLRefresh) is given");
  std::vector<std::pair<std::string, Variant>> values;
  try {
    // A statement of its own, leaving FStatement and the cursor in FCursor alone.
    auto statement = PrepareStatement(SQLAddCondition(FinalSQL(), condition));
    Variant fieldValue;  // bound at once, before the next name is asked for
    BindParams(*statement, [&](const std::string& name) -> const Variant* {
      // OLD_ID and ID both take the current value of the field ID. A name that matches no field
      // falls back to the parameters in BindParams.
      TField* f = FindField(StartsText("OLD_", name) ? name.substr(4) : name);
      return f ? &(fieldValue = f->Value()) : nullptr;
    });
    auto cursor = statement->Open();
    if (!cursor->Next()) throw EOraError("Refresh failed. Found 0 records");
    for (int i = 0; i < cursor->ColumnCount(); ++i) values.emplace_back(cursor->Column(i).Name, cursor->Value(i));
  } catch (const Exception& e) {
    Fail("RefreshRecord", e);
  }
  Edit();
  for (const auto& [name, value] : values) {
    TField* f = FindField(name);
    // Columns without a field, and fields that are not plain data fields, are passed over.
    if (!f || f->FieldKind() != fkData) continue;
    const bool readOnly = f->ReadOnly;
    // Lifted for this one assignment, because LockFields makes the fields of a read-only data set
    // refuse changes.
    f->ReadOnly = false;
    f->SetValue(value);
    f->ReadOnly = readOnly;
  }
  Post();
}
