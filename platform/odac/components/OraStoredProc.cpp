/*
 * Turns a routine's declared signature into parameters, and the parameters into the call that the
 * base class runs. The list is built when first needed and kept until the name changes or
 * PrepareSQL rebuilds it, so values set in between survive.
 */
#include "OraStoredProc.h"

namespace {

TFieldType ParamTypeOf(TDBType type) {
  switch (type) {
    case TDBType::dtString: return ftString;
    case TDBType::dtInteger: return ftInteger;
    case TDBType::dtFloat: return ftFloat;
    case TDBType::dtDate: return ftDateTime;
    case TDBType::dtBlob: return ftBlob;
    case TDBType::dtCursor: return ftCursor;
    // Arrays and undeclared types both end here.
    default: return ftUnknown;
  }
}

TParamType DirectionOf(TDBParamDirection direction) {
  switch (direction) {
    case TDBParamDirection::pdOutput: return ptOutput;
    case TDBParamDirection::pdInputOutput: return ptInputOutput;
    case TDBParamDirection::pdResult: return ptResult;
    default: return ptInput;
  }
}

}  // namespace

void TOraStoredProc::SetStoredProcName(const std::string& name) {
  if (name == FStoredProcName) return;
  UnPrepare();
  Params().Clear();
  FieldDefs().Clear();
  FStoredProcName = name;
}

void TOraStoredProc::PrepareSQL() {
  try {
    BuildParams();
  } catch (const Exception& e) {
    Fail("PrepareSQL", e);
  }
}

void TOraStoredProc::BuildParams() {
  const std::vector<TDBRoutineSignature> overloads = Connection().DescribeRoutine(FStoredProcName);
  TOraParams& params = Params();
  params.Clear();
  // Overloads share one list and the first declaration of a name wins: (P_ID) and (P_ID, P_NAME)
  // give P_ID, P_NAME.
  for (const TDBRoutineSignature& s : overloads)
    for (const TDBRoutineParam& p : s.Params)
      if (!params.FindParam(p.Name)) params.Add(p.Name, ParamTypeOf(p.Type), DirectionOf(p.Direction));
}

void TOraStoredProc::PrepareRoutine() {
  // An empty list means not built yet, so a routine without parameters is described again on each
  // call.
  if (Params().Count() == 0) BuildParams();
}

std::optional<TOraDataSet::TRoutineCall> TOraStoredProc::RoutineCall() {
  if (FStoredProcName.empty()) return TCustomOraQuery::RoutineCall();
  PrepareRoutine();
  TRoutineCall call;
  call.Routine = FStoredProcName;
  for (const auto& item : Params()) {
    TOraParam* p = item.get();
    // Cursors are not passed as scalar outputs.
    if (p->DataType() == ftCursor) continue;
    // Unbound inputs are left out, not sent as NULL, because the names passed select the overload.
    if (p->IsInput() && p->Bound()) call.Inputs.push_back({p->Name(), p->Value(), BindTypeOf(p)});
    if (p->IsOutput()) call.Outputs.emplace_back(p->Name(), p);
  }
  return call;
}
