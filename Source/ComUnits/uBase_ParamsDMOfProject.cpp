/*
 * Declares the project's parameters as constant tables in which a row joins a name and a type to a
 * reading and a writing function. Callers can thus treat all rows alike, wherever the value is
 * kept. For settings, templates make such a pair of functions from a typed getter and setter,
 * converting to and from Variant on the way. The tables are handed out as spans and hold no values
 * themselves.
 */
#include "uBase_ParamsDMOfProject.h"

#include <cstdint>
#include <type_traits>

#include "Windows.h"
#include "uINIConfig.h"

namespace ParamDeclare {

Variant FromModule(IParamModuleValues& module, const std::string& name) {
  return module.GetModuleValue(name);
}

void ToModule(IParamModuleValues& module, const std::string& name, const Variant& value) {
  module.SetModuleValue(name, value);
}

}  // namespace ParamDeclare

namespace {

using ParamDeclare::ModuleParam;

// Picks the conversion by the type the setter takes; whatever is neither string nor bool goes
// through an integer. The final cast checks no range, so 300 meant for a uint8_t would arrive as
// 44.
template <class T>
T FromVariant(const Variant& v) {
  if constexpr (std::is_same_v<T, std::string>)
    return VarToStr(v);
  else if constexpr (std::is_same_v<T, bool>)
    return v.AsBoolean();
  else
    return static_cast<T>(v.AsInteger());
}

// Has no body for the general case, so a setter that returns something or takes other than one
// argument does not compile. Stripping const and the reference turns const std::string& into
// std::string, which FromVariant needs to choose its string branch.
template <class F>
struct SetterArg;
template <class A>
struct SetterArg<void (*)(A)> {
  using Type = std::remove_cvref_t<A>;
};

// The accessor is fixed at compile time, so the module and the name passed in are ignored; they
// are there only to match the signature shared by all rows.
template <auto Get>
Variant FromSettings(IParamModuleValues&, const std::string&) {
  auto value = Get();
  // A uint8_t is a character type in C++, so it is widened to int to make the Variant from a plain
  // number.
  if constexpr (std::is_same_v<decltype(value), uint8_t>)
    return Variant(int{value});
  else
    return Variant(value);
}

template <auto Set>
void ToSettings(IParamModuleValues&, const std::string&, const Variant& value) {
  Set(FromVariant<typename SetterArg<decltype(Set)>::Type>(value));
}

// A parameter kept in Settings.ini, read and written through its accessors.
template <auto Get, auto Set>
constexpr TParamDeclare Setting(const char* name, TMyParamType type) {
  // Each accessor pair yields its own two functions, so plain pointers are enough and the tables
  // can be built at compile time. The type is not checked against the accessors: whoever adds a
  // row must make them agree.
  return {name, type, &FromSettings<Get>, &ToSettings<Set>};
}

// Reads as the text "0" whatever was written before, in keeping with the row's string type.
Variant GetStub(IParamModuleValues&, const std::string&) { return "0"; }

// The value is dropped; the message box is the only effect of a write.
void SetStub(IParamModuleValues&, const std::string&, const Variant&) {
  MessageBox(nullptr, "uBase_ParamsDMOfProject.SetStub: Write of \"STUB\" parameter = always 0", "",
             MB_OK);
}

// In a settings row the name serves only to find the row. Changing its text does not change which
// setting is read; the two accessors decide that.
constexpr TParamDeclare kProjectParams[] = {
    // user
    ModuleParam("USER_ID", ptFloat, false),
    ModuleParam("USER_NAME", ptString, false),
    // issuer
    ModuleParam("EMITENT_ID", ptInteger, true),
    ModuleParam("FILIAL_ID", ptInteger, true),
    ModuleParam("EMITENT_NAME", ptString, false),
    // settings
    Setting<&GetReportTemplatesFolder, &SetReportTemplatesFolder>("COM_SETTINGS&RepTmpltFldr", ptString),
    Setting<&GetAutoSaveFolder, &SetAutoSaveFolder>("COM_SETTINGS&AutoSaveFolder", ptString),
    Setting<&GetDefRepPeriod, &SetDefRepPeriod>("COM_SETTINGS&DefRepPeriod", ptInteger),
    Setting<&GetCurrDay, &SetCurrDay>("COM_SETTINGS&CurrDay", ptBoolean),
    Setting<&GetStoreSelectSetting, &SetStoreSelectSetting>("COM_SETTINGS&StoreSelect", ptBoolean),
    Setting<&GetReportTempFolder, &SetReportTempFolder>("COM_SETTINGS&RepTempFldr", ptString),
    // debug
    Setting<&GetDbgApply, &SetDbgApply>("DBG_SETTINGS&Appl", ptBoolean),
    Setting<&GetDbgLastPeriod, &SetDbgLastPeriod>("DBG_SETTINGS&LstPr", ptBoolean),
    // e-mail identity
    ModuleParam("FIRM_OF_EML", ptBoolean, true),
    ModuleParam("USER_OF_EML", ptBoolean, true),
    ModuleParam("EML_FIRM_NAME", ptString, true),
    ModuleParam("EML_USER_NAME", ptString, true),
    // e-mail
    Setting<&GetSendRepFolder, &SetSendRepFolder>("E-MAIL&SendRepFldr", ptString),
    Setting<&GetMailSrv, &SetMailSrv>("E-MAIL&Srv", ptString),
    Setting<&GetMailPort, &SetMailPort>("E-MAIL&Port", ptInteger),
    Setting<&GetMailUsr, &SetMailUsr>("E-MAIL&Usr", ptString),
    Setting<&GetMailISPswrd, &SetMailISPswrd>("E-MAIL&ISPswrd", ptBoolean),
    Setting<&GetMailMD5, &SetMailMD5>("E-MAIL&MD5", ptBoolean),
    Setting<&GetMailWrd, &SetMailWrd>("E-MAIL&Wrd", ptString),
    Setting<&GetMailFrom, &SetMailFrom>("E-MAIL&From", ptString),
    Setting<&GetMailCopy, &SetMailCopy>("E-MAIL&Copy", ptString),
    Setting<&GetMailSbct, &SetMailSbct>("E-MAIL&Sbct", ptString),
    Setting<&GetMailTxt, &SetMailTxt>("E-MAIL&Txt", ptString),
    Setting<&GetToPack, &SetToPack>("E-MAIL&Pack", ptBoolean),
    Setting<&GetRecyClear, &SetRecyClear>("E-MAIL&RClr", ptBoolean),
    Setting<&GetSendErrorTimeOut, &SetSendErrorTimeOut>("E-MAIL&ErrTimeOut", ptInteger),
    Setting<&GetSendErrorCount, &SetSendErrorCount>("E-MAIL&ErrRptCnt", ptInteger),
    Setting<&GetLettersCount, &SetLettersCount>("E-MAIL&LettersCount", ptInteger),
    Setting<&GetSessionInterval, &SetSessionInterval>("E-MAIL&SessionInterval", ptInteger),
    // stub
    {"STUB", ptString, &GetStub, &SetStub},
};

// The report file-name switches of Settings.ini that report windows read
// through the parameter module.
constexpr TParamDeclare kFileNameParams[] = {
    Setting<&GetAmntRepName, &SetAmntRepName>("FACT_AUTOSAVE&AmntRepName", ptInteger),
    Setting<&GetAddNameToPath, &SetAddNameToPath>("FACT_AUTOSAVE&AddNameToPath", ptBoolean),
};

}  // namespace

// Both spans point into tables of static lifetime, so callers may keep them. The file-name
// switches are not part of the first span and must be asked for separately.
std::span<const TParamDeclare> GetProjectParamDeclares() { return kProjectParams; }
std::span<const TParamDeclare> GetFileNameParamDeclares() { return kFileNameParams; }
