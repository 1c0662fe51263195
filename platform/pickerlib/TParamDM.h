// The configuration-parameter module of PickerLib: one TMyParam per declared
// parameter. The declarations are the plug-ins' tables (Settings.ini keys
// read and written through their accessors, and values the module keeps
// itself) and the module's own server settings. Every read of a parameter
// asks its source again, so a changed Settings.ini or session is seen at
// once; writes go back to the source, and parameters without a setter are
// read-only.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>

#include "uBase_ParamsDMOfProject.h"
#include "uParamDMInt.h"

class TOraSession;

// While one lives, the server values of the modules (issuer, user, firm,
// currency, the server settings) are read once per session and schema and
// given to every module made meanwhile: a run of reports that makes a
// module per record asks the server once, not once per record. Scopes
// nest; the outermost keeps the values.
class TParamServerScope {
 public:
  TParamServerScope();
  ~TParamServerScope();
  TParamServerScope(const TParamServerScope&) = delete;
  TParamServerScope& operator=(const TParamServerScope&) = delete;

  // A server value a report module reads when it is made (a setting, the
  // main currency) by Read: while a scope lives, read once per session,
  // schema and name, and given to the modules made after; read every time
  // outside one. A read that raises keeps nothing.
  static Variant Value(const TOraSession* Session, const std::string& Schema, const std::string& Name,
                       const std::function<Variant()>& Read);

 private:
  bool FOuter;
};

class TParamDM : public IParamDM, private IParamModuleValues {
 public:
  TParamDM(TOraSession* Session, std::string Schema);
  TParamDM(const TParamDM&) = delete;
  TParamDM& operator=(const TParamDM&) = delete;

  TMyParam* ParamByName(const std::string& Name) override { return FParams.ParamByName(Name); }
  TMyParams* GetParams() override { return &FParams; }

  // The server settings the module answers besides the plug-ins' tables.
  static std::span<const TParamDeclare> ServerParamDeclares();

 private:
  void AddParams(std::span<const TParamDeclare> declares);
  void Refresh(TMyParam& param, const TParamDeclare& declare);

  Variant GetModuleValue(const std::string& name) override;
  void SetModuleValue(const std::string& name, const Variant& value) override;
  // The values read from the server, at the first question (or those of
  // the scope's first module of the session).
  void LoadServerValues();
  void ReadServerValues(std::map<std::string, Variant>& Values) const;

  TOraSession* FSession;
  std::string FSchema;
  TMyParams FParams;
  bool FRefreshing = false;
  bool FServerLoaded = false;
  std::map<std::string, Variant> FValues;  // by upper-case name
};
