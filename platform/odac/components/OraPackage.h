// TOraPackage: the routines and variables of one package of the schema
// ("OWNER.PACKAGE"), called through the session, whose package state they
// share: a variable set by one call is seen by the next.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"
#include "OraSession.h"
#include "Variant.h"

// A package variable's value, read as text or number.
class TOraPackageVariable {
 public:
  explicit TOraPackageVariable(Variant value) : FValue(std::move(value)) {}
  const Variant& Value() const { return FValue; }
  bool IsNull() const { return FValue.IsEmptyOrNull(); }
  std::string AsString() const { return IsNull() ? std::string() : FValue.AsString(); }
  int AsInteger() const { return IsNull() ? 0 : FValue.AsInteger(); }
  double AsFloat() const { return IsNull() ? 0.0 : FValue.AsDouble(); }

 private:
  Variant FValue;
};

class TOraPackage : public TComponent, private IOraSessionClient {
  ZK_CLASS(TOraPackage, TComponent)

 public:
  explicit TOraPackage(TComponent* owner) : TComponent(owner) {}
  ~TOraPackage() override { SetSession(nullptr); }

  // nullptr: the default session.
  TOraSession* Session() const { return FSession; }
  void SetSession(TOraSession* session);
  const std::string& PackageName() const { return FPackageName; }
  void SetPackageName(const std::string& name) { FPackageName = name; }

  // Calls the package's routine with its inputs in declaration order (the
  // overload with that many inputs); a function's result, else Null.
  Variant ExecProc(const std::string& name, const std::vector<Variant>& args = {});
  // A variable or constant of the package in this session.
  TOraPackageVariable VariableByName(const std::string& name);

 private:
  void SessionClosing() override {}
  void SessionDestroyed() override { FSession = nullptr; }
  IDBConnection& Connection();
  [[noreturn]] void Fail(const std::string& method, const Exception& error) const;

  TOraSession* FSession = nullptr;
  std::string FPackageName;
};
