// Parameters and macros of the data-access components.
//
// A parameter is a named, typed value with a direction; it becomes a real
// bind of the statement or routine call, never part of the SQL text. A macro
// ("&NAME" in the SQL) is SQL text put in before the statement is
// prepared: the schema owner, an ORDER BY, a quoted constant.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DB.h"
#include "DateTime.h"
#include "Variant.h"

// The type of a routine's cursor output. Parameters only: no field is ever
// of this type.
inline constexpr TFieldType ftCursor = static_cast<TFieldType>(ftAggregate + 1);

// TParamType{} (0) is the unknown direction, the class library's ptUnknown:
// that name is the configuration parameters' (uParams), which share code
// with the components.
enum TParamType { ptInput = 1, ptOutput, ptInputOutput, ptResult };

class TOraParam {
 public:
  explicit TOraParam(std::string name, TFieldType dataType = ftUnknown, TParamType paramType = TParamType{})
      : FName(std::move(name)), FDataType(dataType), FParamType(paramType) {}

  const std::string& Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType value) { FDataType = value; }
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType value) { FParamType = value; }
  bool IsInput() const { return FParamType != ptOutput && FParamType != ptResult; }
  bool IsOutput() const { return FParamType != ptInput && FParamType != TParamType{}; }

  // Whether a value was given (by code or by a call's output).
  bool Bound() const { return FBound; }
  void SetBound(bool value) { FBound = value; }

  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& value);
  bool IsNull() const { return FValue.IsEmptyOrNull(); }
  void Clear() { SetValue(Variant::Null()); }

  // Readers give "" / 0 / False for a Null value; writers also fix the type
  // of a parameter that has none yet.
  std::string AsString() const;
  void SetAsString(const std::string& value) { SetTyped(Variant(value), ftString); }
  int AsInteger() const;
  void SetAsInteger(int value) { SetTyped(Variant(value), ftInteger); }
  double AsFloat() const;
  void SetAsFloat(double value) { SetTyped(Variant(value), ftFloat); }
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value) { SetTyped(Variant(value), ftDateTime); }
  bool AsBoolean() const;
  void SetAsBoolean(bool value) { SetTyped(Variant(value), ftBoolean); }
  // BLOB bytes.
  std::string AsBlob() const { return AsString(); }
  void SetAsBlob(const std::string& bytes);

  void Assign(const TOraParam& source) { *this = source; }

 private:
  void SetTyped(const Variant& value, TFieldType type);

  std::string FName;
  TFieldType FDataType;
  TParamType FParamType;
  Variant FValue = Variant::Null();
  bool FBound = false;
};

class TOraParams {
 public:
  TOraParams() = default;
  TOraParams(const TOraParams& other) { Assign(other); }
  TOraParams& operator=(const TOraParams& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  int Count() const { return static_cast<int>(FItems.size()); }
  TOraParam* Items(int index) const;  // EDatabaseError when out of range
  TOraParam* operator[](int index) const { return Items(index); }
  // Letter case ignored; nullptr when absent.
  TOraParam* FindParam(const std::string& name) const;
  // EDatabaseError "Parameter 'X' not found" when absent.
  TOraParam* ParamByName(const std::string& name) const;
  TOraParam* Add(const std::string& name, TFieldType dataType = ftUnknown, TParamType paramType = TParamType{});
  void Clear() { FItems.clear(); }

  // Becomes a copy of `source` (names, types, directions, values).
  void Assign(const TOraParams& source);
  // Takes the values of the parameters of the same names in `source`.
  void AssignValues(const TOraParams& source);
  // The parameters of `names`, in that order; a parameter already here keeps
  // its type and value.
  void Rebuild(const std::vector<std::string>& names);

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<TOraParam>> FItems;
};

class TMacro {
 public:
  explicit TMacro(std::string name) : FName(std::move(name)) {}
  const std::string& Name() const { return FName; }
  // The SQL text put in for "&NAME"; nothing while the macro is not active.
  const std::string& Value() const { return FValue; }
  void SetValue(const std::string& value) { FValue = value; }
  // A text constant: written as a quoted SQL string, read back without
  // the quotes.
  std::string AsString() const;
  void SetAsString(const std::string& value);
  bool Active = true;
  // The text that replaces "&NAME".
  std::string Expansion() const { return Active ? FValue : std::string(); }

 private:
  std::string FName;
  std::string FValue;
};

class TMacros {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TMacro* Items(int index) const;
  TMacro* FindMacro(const std::string& name) const;  // letter case ignored; nullptr when absent
  TMacro* MacroByName(const std::string& name) const;  // EDatabaseError "Macro 'X' not found"
  // The macros of `names`, in that order; a macro already here keeps its
  // value and Active flag.
  void Rebuild(const std::vector<std::string>& names);
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<TMacro>> FItems;
};
