// The declarations of the configuration parameters that the parameter module
// offers: each parameter's name, type, and where its value comes from. The
// plug-ins carry the tables; the parameter module builds its parameters from
// them.
#pragma once

#include <span>
#include <string>

#include "Variant.h"
#include "uParams.h"

// The values the parameter module keeps itself: the logged-in user, the
// issuer, the firm and the e-mail identity, by parameter name.
class IParamModuleValues {
 public:
  virtual ~IParamModuleValues() = default;
  virtual Variant GetModuleValue(const std::string& name) = 0;
  virtual void SetModuleValue(const std::string& name, const Variant& value) = 0;
};

using TParamGetter = Variant (*)(IParamModuleValues& module, const std::string& name);
using TParamSetter = void (*)(IParamModuleValues& module, const std::string& name,
                              const Variant& value);

struct TParamDeclare {
  const char* Name;
  TMyParamType DataType;
  TParamGetter Getter;
  TParamSetter Setter;  // nullptr: the parameter is read-only
};

// The tables of this unit in declaration order: user, issuer, settings,
// debug, e-mail identity, e-mail, stub. The Settings.ini parameters read and
// write the file through its accessors; the others ask the module.
std::span<const TParamDeclare> GetProjectParamDeclares();
// FACT_AUTOSAVE&AmntRepName and FACT_AUTOSAVE&AddNameToPath, the report
// file-name switches of Settings.ini.
std::span<const TParamDeclare> GetFileNameParamDeclares();

namespace ParamDeclare {

Variant FromModule(IParamModuleValues& module, const std::string& name);
void ToModule(IParamModuleValues& module, const std::string& name, const Variant& value);

// A parameter whose value the parameter module keeps itself.
constexpr TParamDeclare ModuleParam(const char* name, TMyParamType type, bool writable) {
  return {name, type, &FromModule, writable ? &ToModule : nullptr};
}

}  // namespace ParamDeclare
