// A plug-in as the console sees it: a shared library loaded with dlopen and
// entered only through its exported functions.
#pragma once

#include <string>
#include <vector>

#include "System.h"
#include "uPluginABI.h"

// A file that cannot be loaded or is no plug-in.
ZK_EXCEPTION(EPluginError, Exception)

// A service as the plug-in's tables describe it, copied out of them.
struct TReportInfo {
  std::string GUID;
  std::string Name;
  std::string Hint;
};

struct TRightInfo {
  int Id = 0;
  std::string Name;
  std::string ServiceGUID;  // the text of the service-list cell the row points at
};

struct TServiceInfo {
  std::string GUID;
  std::string Name;
  std::string Caption;
  std::string IconName;
  bool HasIcon = false;
  std::vector<TReportInfo> Reports;  // in table order: the position is the report's index
  std::vector<TRightInfo> Rights;    // in table order: the order of the rights string
};

class TPluginLibrary {
 public:
  // Loads the library and finds its entry points; raises EPluginError naming
  // the file when it cannot be loaded or lacks one of the four required
  // entry points (GetAccessList is optional).
  explicit TPluginLibrary(const std::string& FileName);
  ~TPluginLibrary();
  TPluginLibrary(const TPluginLibrary&) = delete;
  TPluginLibrary& operator=(const TPluginLibrary&) = delete;

  const std::string& FileName() const { return FFileName; }
  // "TestDesk" for ".../libTestDesk.so".
  const std::string& Name() const { return FName; }

  std::vector<std::string> ServiceGUIDs() const;
  // Everything the tables say about one listed service.
  TServiceInfo Service(const std::string& GUID) const;
  std::vector<TServiceInfo> Services() const;

  // The plug-in's InitServiceForm: the window, or nullptr when the plug-in
  // refused. Failures of the window's creation pass to the caller.
  TForm* InitServiceForm(const std::string& GUID, const std::string& Mode, IServiceHost* Host) const;

  // The plug-in name of a library file ("libTestDesk.so" -> "TestDesk").
  static std::string PluginName(const std::string& FileName);

 private:
  void* Entry(const char* Name, bool Required) const;

  std::string FFileName;
  std::string FName;
  void* FHandle = nullptr;
  TGetServiceListProc FGetServiceList = nullptr;
  TGetServiceAttributeProc FGetServiceAttribute = nullptr;
  TInitServiceFormProc FInitServiceForm = nullptr;
  TGetReportListProc FGetReportList = nullptr;
  TGetAccessListProc FGetAccessList = nullptr;
};
