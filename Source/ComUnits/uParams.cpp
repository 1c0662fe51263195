#include "uParams.h"

#include "SysUtils.h"

namespace {

// The type a value suggests to a parameter that has none yet.
TMyParamType TypeOfValue(const Variant& v) {
  switch (v.VarType()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
      return ptInteger;
    case varSingle: case varDouble: case varLongWord:
      return ptFloat;
    case varDate:
      return ptDateTime;
    case varOleStr: case varString: case varUString:
      return ptString;
    case varBoolean:
      return ptBoolean;
    default:  // currency, int64, arrays, Null, Unassigned
      return ptUnknown;
  }
}

// The class library's database texts for Boolean values.
const char* const STextTrue = "True";
const char* const STextFalse = "False";

}  // namespace

// --- TMyParam ------------------------------------------------------------------

TMyParam::TMyParam(TMyParams* collection) : TCollectionItem(collection) {}

void TMyParam::_ShowError(uint8_t operation) const {
  int code = mpeReadOnly + operation;
  std::string detail;
  if (code == mpeReadOnly)
    detail = FReadOnlyAlways ? "Parameter always is ReadOnly(FReadOnlyAlways=True)."
             : FReadOnly
                 ? "Parameter is ReadOnly (FReadOnly=True), for writing value execute SetReadOnLy(False)."
                 : "???";
  else if (code == mpeNotExists)
    detail = "\"" + Name + "\" parameter is not exists";
  Assert(false, "uParams.TMyParam._ShowError (Error " + std::to_string(code) + ") by operation \"" +
                    Name + "\" : parameter\r\n" + detail);
  __builtin_unreachable();  // Assert(false) always raises
}

void TMyParam::CheckWritable() const {
  if (FReadOnly || FReadOnlyAlways) _ShowError(0);
}

void TMyParam::DoBeforeGet() {
  if (OnBeforeGetParam) OnBeforeGetParam(this);
}

void TMyParam::DoAfterSet() {
  // A handler that writes this parameter again is not called for that write.
  if (!OnAfterSetParam || FInAfterSet) return;
  FInAfterSet = true;
  try {
    OnAfterSetParam(this);
  } catch (...) {
    FInAfterSet = false;
    throw;
  }
  FInAfterSet = false;
}

Variant TMyParam::GetValue() {
  if (!HoldsPointer()) DoBeforeGet();
  return FValue;
}

void TMyParam::SetValue(const Variant& v) {
  CheckWritable();
  FIsNull = v.IsEmptyOrNull();
  if (FDataType == ptUnknown) FDataType = TypeOfValue(v);
  FValue = v;
  if (!HoldsPointer()) DoAfterSet();
}

bool TMyParam::IsEmpty() const {
  // No operation stores a pointer or an object, so such parameters stay empty.
  if (HoldsPointer()) return true;
  return FIsNull || FValue.IsEmptyOrNull();
}

bool TMyParam::GetAsBoolean() {
  DoBeforeGet();
  return IsEmpty() ? false : FValue.AsBoolean();
}

int TMyParam::GetAsInteger() {
  DoBeforeGet();
  return IsEmpty() ? 0 : FValue.AsInteger();
}

std::string TMyParam::GetAsString() {
  DoBeforeGet();
  if (IsEmpty()) return {};
  if (FDataType == ptBoolean) return FValue.AsBoolean() ? STextTrue : STextFalse;
  return FValue.AsString();
}

void TMyParam::SetAsInteger(int v) {
  FDataType = ptInteger;
  SetValue(v);
}

// --- TMyParams -----------------------------------------------------------------

TMyParam* TMyParams::AddParam(TMyParamType dataType, const std::string& name) {
  auto* param = new TMyParam(this);
  param->Name = name;
  param->SetDataType(dataType);
  return param;
}

TMyParam* TMyParams::FindParam(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiCompareText(Items(i)->Name, name) == 0) return Items(i);
  return nullptr;
}

TMyParam* TMyParams::ParamByName(const std::string& name) const {
  if (TMyParam* param = FindParam(name)) return param;
  ParamNotExists(name);
}

void TMyParams::ParamNotExists(const std::string& name) {
  // The error names the parameter, so it is raised through a parameter of
  // that name, made for the purpose and never part of the collection.
  TMyParam missing(nullptr);
  missing.Name = name;
  missing._ShowError(mpeNotExists - mpeReadOnly);
}

std::unique_ptr<TMyParam> TMyParams::RemoveParam(TMyParam* param) {
  if (!param || param->Collection() != this) return nullptr;
  param->SetCollection(nullptr);
  return std::unique_ptr<TMyParam>(param);
}
