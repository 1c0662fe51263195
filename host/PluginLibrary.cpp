/*
 * Loads one plug-in library, resolves its exported functions to typed pointers and turns the
 * tables they return into plain structures. The constructor either finds the required entry points
 * or throws, so the other methods call through the pointers without testing them, except the
 * optional access list. Services combines ServiceGUIDs and Service, and all texts are copied into
 * strings.
 */
#include "PluginLibrary.h"

#include <dlfcn.h>

#include "SysUtils.h"

namespace {

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

TPluginLibrary::TPluginLibrary(const std::string& FileName) : FFileName(FileName), FName(PluginName(FileName)) {
  // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
  // keeps the plug-in's symbols from serving libraries loaded later.
  FHandle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) throw EPluginError("Cannot load the plug-in \"" + FileName + "\": " + Text(dlerror()));
  try {
    FGetServiceList = reinterpret_cast<TGetServiceListProc>(Entry(GetServiceListName, true));
    FGetServiceAttribute = reinterpret_cast<TGetServiceAttributeProc>(Entry(GetServiceAttributeName, true));
    FInitServiceForm = reinterpret_cast<TInitServiceFormProc>(Entry(InitServiceFormName, true));
    FGetReportList = reinterpret_cast<TGetReportListProc>(Entry(GetReportListName, true));
    FGetAccessList = reinterpret_cast<TGetAccessListProc>(Entry(GetAccessListName, false));
  } catch (...) {
    // A constructor that throws gets no destructor call, so the handle is released here.
    dlclose(FHandle);
    throw;
  }
}

// Windows and function pointers that came from the library must be gone before this, since their
// code is unloaded with it.
TPluginLibrary::~TPluginLibrary() { dlclose(FHandle); }

void* TPluginLibrary::Entry(const char* Name, bool Required) const {
  void* entry = dlsym(FHandle, Name);
  if (!entry && Required)
    throw EPluginError("\"" + FFileName + "\" is not a plug-in: it has no entry point " + Name);
  return entry;
}

std::string TPluginLibrary::PluginName(const std::string& FileName) {
  std::string name = ChangeFileExt(ExtractFileName(FileName), "");
  return name.starts_with("lib") ? name.substr(3) : name;
}

std::vector<std::string> TPluginLibrary::ServiceGUIDs() const {
  std::vector<std::string> guids;
  for (const char* const* cell = FGetServiceList(); cell && *cell; ++cell) guids.emplace_back(*cell);
  return guids;
}

TServiceInfo TPluginLibrary::Service(const std::string& GUID) const {
  TServiceInfo info;
  info.GUID = GUID;
  TServiceAttribute attr;
  FGetServiceAttribute(&attr, GUID.c_str());
  info.Name = Text(attr.Name);
  info.Caption = Text(attr.Caption);
  info.IconName = Text(attr.IconName);
  info.HasIcon = attr.Icon != nullptr;
  // A row without a GUID ends the report table; a null table counts as empty.
  for (const TReportEntry* row = FGetReportList(GUID.c_str()); row && row->GUID; ++row)
    info.Reports.push_back({row->GUID, Text(row->Name), Text(row->Hint)});
  // Rights end at Id -1, so 0 is an ordinary Id. Without the optional entry point the list stays
  // empty.
  if (FGetAccessList)
    for (const TAccessEntry* row = FGetAccessList(GUID.c_str()); row && row->Id != -1; ++row)
      info.Rights.push_back({row->Id, Text(row->Name), row->Service ? Text(*row->Service) : std::string()});
  return info;
}

std::vector<TServiceInfo> TPluginLibrary::Services() const {
  std::vector<TServiceInfo> services;
  for (const std::string& guid : ServiceGUIDs()) services.push_back(Service(guid));
  return services;
}

TForm* TPluginLibrary::InitServiceForm(const std::string& GUID, const std::string& Mode, IServiceHost* Host) const {
  return FInitServiceForm(GUID.c_str(), Mode.c_str(), Host);
}
