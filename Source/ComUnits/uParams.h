// Named, typed parameters: the configuration parameters that the parameter
// module hands out and the options of a report run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes.h"
#include "Variant.h"

enum TMyParamType : uint8_t {
  ptUnknown,
  ptString,
  ptInteger,
  ptBoolean,
  ptFloat,
  ptDate,
  ptTime,
  ptDateTime,
  ptVariant,
  ptPointer,
  ptPersistent
};

// Error codes of _ShowError: 2000 + the operation.
enum TMyParamError : int { mpeReadOnly = 2000, mpeNotExists = 2001 };

class TMyParams;

// A parameter takes its type from the first value written to it (unless it
// was made with one), and calls OnBeforeGetParam before every read and
// OnAfterSetParam after every write, so that it can be backed by a setting.
class TMyParam : public TCollectionItem {
  ZK_CLASS(TMyParam, TCollectionItem)

 public:
  explicit TMyParam(TMyParams* collection);

  std::string Name;
  TNotifyEvent OnAfterSetParam;
  TNotifyEvent OnBeforeGetParam;

  TMyParamType GetDataType() const { return FDataType; }
  void SetDataType(TMyParamType value) { FDataType = value; }

  Variant GetValue();
  void SetValue(const Variant& v);

  bool IsEmpty() const;
  // False / 0 / empty when the parameter is empty; a value that does not
  // convert raises the variant conversion error.
  bool GetAsBoolean();
  int GetAsInteger();
  std::string GetAsString();
  void SetAsInteger(int v);

  // Writes are refused while read-only; SetReadOnLy(False) allows them again.
  void SetReadOnLy(bool value) { FReadOnly = value; }
  // Refuses every write from now on, for the life of the parameter.
  void SetReadOnlyAlways() { FReadOnlyAlways = true; }

  // Raises the error 2000 + operation for this parameter (an assertion failure).
  [[noreturn]] void _ShowError(uint8_t operation) const;

 private:
  void CheckWritable() const;
  void DoBeforeGet();
  void DoAfterSet();
  bool HoldsPointer() const { return FDataType == ptPointer || FDataType == ptPersistent; }

  Variant FValue;
  bool FIsNull = true;
  TMyParamType FDataType = ptUnknown;
  bool FInAfterSet = false;
  bool FReadOnly = false;
  bool FReadOnlyAlways = false;
};

// An owning collection of parameters, found by name ignoring case.
class TMyParams : public TCollection {
  ZK_CLASS(TMyParams, TCollection)

 public:
  TMyParam* Items(int index) const { return static_cast<TMyParam*>(TCollection::Items(index)); }

  TMyParam* AddParam(TMyParamType dataType, const std::string& name);
  TMyParam* FindParam(const std::string& name) const;  // nullptr when none
  TMyParam* ParamByName(const std::string& name) const;  // error 2001 when none
  [[noreturn]] static void ParamNotExists(const std::string& name);
  // Takes the parameter out of the collection; the caller owns it then.
  std::unique_ptr<TMyParam> RemoveParam(TMyParam* param);
};
