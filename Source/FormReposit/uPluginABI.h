// What a plug-in and its host (the console) agree on.
//
// A plug-in is a shared library that exports five functions with C linkage
// and nothing else: GetServiceList, GetServiceAttribute, InitServiceForm,
// GetReportList and GetAccessList (the last one only when its services have
// access rights). The tables they return are the plug-in's static data; the
// host never frees or changes them. Texts are zero-terminated UTF-8; pointer
// fields have the native width.
//
// A service window finds the host through three window messages between a
// hidden window of its own and the host's main window (the handshake), and
// tells the host object when it goes. Host and plug-in share one runtime:
// one copy of the windows, the message boxes and the database session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "WinResources.h"
#include "Windows.h"

class TForm;
class TOraSession;

// ---------------------------------------------------------------------------
// Service tables

// Filled by GetServiceAttribute.
struct TServiceAttribute {
  const char* Name = nullptr;      // the service's name, the caption of its window
  const char* Caption = nullptr;   // the menu text
  HICON Icon = nullptr;            // nullptr when the plug-in carries no such icon
  const char* IconName = nullptr;  // the icon's resource name
};

// One report of a service; the table ends with a row of three nils. The row
// number is the report's index.
struct TReportEntry {
  const char* GUID;
  const char* Name;
  const char* Hint;
};

// One access right of a service; the table ends with Id -1. Row k (from 1)
// is the k-th character after the first of the rights string.
struct TAccessEntry {
  std::int32_t Id;               // 1, 2, 3... in table order
  const char* const* Service;    // the service's cell in the service list
  const char* Name;
};

static_assert(offsetof(TServiceAttribute, Caption) == sizeof(void*));
static_assert(offsetof(TServiceAttribute, IconName) == 3 * sizeof(void*));
static_assert(sizeof(TReportEntry) == 3 * sizeof(void*));
static_assert(offsetof(TAccessEntry, Service) == sizeof(void*) && sizeof(TAccessEntry) == 3 * sizeof(void*));

// ---------------------------------------------------------------------------
// The host object: told when a service window goes.

class IServiceHost {
 public:
  // Called with (nullptr, the service's GUID, 1) when the window is destroyed.
  virtual int ServiceFormClosed(void* Reserved, const char* ServiceGUID, int Kind) = 0;

 protected:
  ~IServiceHost() = default;
};

// The answers of ServiceFormClosed; any other value is an unknown error.
constexpr int shrOk = 0;
constexpr int shrErrorOfLoading = 1;
constexpr int shrNotFound = 3;

// ---------------------------------------------------------------------------
// The entry points

extern "C" {
using TGetServiceListProc = const char* const* (*)();
using TGetServiceAttributeProc = void (*)(TServiceAttribute* Attr, const char* ServiceGUID);
using TInitServiceFormProc = TForm* (*)(const char* ServiceGUID, const char* Mode, IServiceHost* Host);
using TGetReportListProc = const TReportEntry* (*)(const char* ServiceGUID);
using TGetAccessListProc = const TAccessEntry* (*)(const char* ServiceGUID);
}

inline constexpr const char* GetServiceListName = "GetServiceList";
inline constexpr const char* GetServiceAttributeName = "GetServiceAttribute";
inline constexpr const char* InitServiceFormName = "InitServiceForm";
inline constexpr const char* GetReportListName = "GetReportList";
inline constexpr const char* GetAccessListName = "GetAccessList";

// ---------------------------------------------------------------------------
// The host handshake

// Plug-in -> host main window: WParam the plug-in's hidden window, LParam
// the number itself. The host answers with the two messages below, sent to
// the hidden window, and returns the success code when it delivered both.
constexpr UINT WM_HOSTREQUEST = 2024;
// Host -> hidden window: WParam the host main window, LParam a TConsoleInfo*.
constexpr UINT WM_CONSOLEINFO = 2025;
// Host -> hidden window: WParam the host main window, LParam a THostSessionInfo*.
constexpr UINT WM_HOSTSESSION = 2026;

// The two acknowledgement codes of the handshake.
constexpr LRESULT HostAckSuccess = 0x5A4B0001;
constexpr LRESULT HostAckRefusal = 0x5A4B0000;
inline LRESULT HostAckCode(bool Success) { return Success ? HostAckSuccess : HostAckRefusal; }

// The console's version strings; the plug-in reads FileVersion and
// ProductVersion only.
struct TFileVerInfo {
  std::string CompanyName;
  std::string FileDescription;
  std::string FileVersion;
  std::string InternalName;
  std::string ProductVersion;
  std::string ProductName;
};

// The console's data. The host fills IsConsole and FileVerInfo; the plug-in
// sets the other two when it receives them.
struct TConsoleInfo {
  bool IsConsole = false;
  std::string NeedVersion;  // the smallest accepted console file version
  bool VersionOK = false;
  TFileVerInfo FileVerInfo;
};

// The host's session and the schema to work in, both owned by the host.
struct THostSessionInfo {
  const char* Shema = nullptr;
  TOraSession* Session = nullptr;
};

// ---------------------------------------------------------------------------
// IServiceForm: how the host drives an open service window (found on the
// window returned by InitServiceForm with dynamic_cast). The window keeps
// no count of references: it lives until it is closed.

class IServiceForm {
 public:
  virtual void SetSession(TOraSession* ASession) = 0;
  virtual void Find() = 0;
  virtual void Sort() = 0;
  virtual void Report() = 0;
  virtual void Filter() = 0;
  virtual void RefreshData() = 0;
  virtual void SetShema(const std::string& ASchema) = 0;

 protected:
  ~IServiceForm() = default;
};
