// The configuration-parameter module of PickerLib: one TMyParam per declared
// parameter. The declarations are the plug-ins' tables (Settings.ini keys
// read and written through their accessors, and values the module keeps
// itself) and the module's own server settings. Every read of a parameter
// asks its source again, so a changed Settings.ini or session is seen at
// once; writes go back to the source, and parameters without a setter are
// read-only.
#pragma once

#include <map>
#include <span>
#include <string>

#include "uBase_ParamsDMOfProject.h"
#include "uParamDMInt.h"

class TOraSession;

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
  // The values read from the server, at the first question.
  void LoadServerValues();

  TOraSession* FSession;
  std::string FSchema;
  TMyParams FParams;
  bool FRefreshing = false;
  bool FServerLoaded = false;
  std::map<std::string, Variant> FValues;  // by upper-case name
};
