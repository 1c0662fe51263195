/*
 * Finds the running plug-in's file from an address inside it, reads service GUIDs from plug-in
 * files and picks a window's first report period. SetServiceModule has to run before the other
 * module functions for them to answer for a plug-in; until then the program's own file is named
 * and no GUID is given. The period part combines configuration switches with the dates kept by
 * uComFormGFG.
 */
#include "uComFuncOfServices.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>

#include "SysUtils.h"
#include "uComFormGFG.h"
#include "uINIConfig.h"

namespace {

const void* GServiceModule = nullptr;

// The export of every plug-in: the nil-terminated list of its service GUIDs.
using TGetServiceList = const char* const* (*)();

std::string ProgramFileName() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string ModuleFileOf(const void* Address) {
  Dl_info info{};
  if (!dladdr(Address, &info) || !info.dli_fname) return ProgramFileName();
  std::error_code ec;
  // The loader may report a relative or linked name; canonical turns it into the real absolute
  // path, and if that fails the reported name is used.
  const auto file = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : file.string();
}

// A plug-in file loaded for one look-up and released again in any case.
struct TLibraryCloser {
  void operator()(void* Handle) const { dlclose(Handle); }
};
using TLibraryHandle = std::unique_ptr<void, TLibraryCloser>;

TLibraryHandle LoadModule(const std::string& ModuleFile) {
  // A library that is already loaded just gains a reference here and loses it on release, so
  // asking for the running plug-in's own file does not unload it.
  TLibraryHandle handle(dlopen(ModuleFile.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle) {
    const char* reason = dlerror();
    throw Exception("GetServiceGUID: cannot load \"" + ModuleFile + "\": " + (reason ? reason : ""));
  }
  return handle;
}

}  // namespace

void SetServiceModule(const void* AddressInModule) { GServiceModule = AddressInModule; }

std::string GetServiceModuleName() {
  return GServiceModule ? ModuleFileOf(GServiceModule) : ProgramFileName();
}

std::string GetServiceGUID(const std::string& ModuleFile) {
  if (!GServiceModule) return {};
  const TLibraryHandle library = LoadModule(ModuleFile);
  const auto getServiceList = reinterpret_cast<TGetServiceList>(dlsym(library.get(), "GetServiceList"));
  Assert(getServiceList != nullptr,
         "GetServiceGUID: GetServiceList is not exported by \"" + ModuleFile + "\"");
  const char* const* services = getServiceList();
  // The GUID is copied into a string while the library is still held, because the list lies in the
  // library's memory.
  return services && services[0] ? std::string(services[0]) : std::string();
}

std::string GetOwnServiceGUID() { return GetServiceGUID(GetServiceModuleName()); }

void GetDefaultPeriodOn(TDateTime Today, TDateTime& BeginDate, TDateTime& EndDate) {
  switch (GetDefRepPeriod()) {
    case 0: {
      // Going to the first of the month before stepping back avoids short-month trouble: 31 March
      // 2024 gives 1 to 29 February.
      const TDateTime previous = IncMonth(StartOfTheMonth(Today), -1);
      BeginDate = previous;
      EndDate = EndOfTheMonth(previous);
      break;
    }
    case 1:
      BeginDate = StartOfTheMonth(Today);
      EndDate = EndOfTheMonth(Today);
      break;
    default: break;
  }
}

void GetDefaultPeriod(TDateTime& BeginDate, TDateTime& EndDate) {
  GetDefaultPeriodOn(Date(), BeginDate, EndDate);
}

void LoadReportPeriod(TDateTime& BeginDate, TDateTime& EndDate, const std::string& Key) {
  // The stored period when both of its ends are there, else the default.
  const auto storedOrDefault = [&] {
    const TDateTime starting = GetPeriodStarting(Key);
    const TDateTime ending = GetPeriodEnding(Key);
    // 0 marks a missing end, so half a stored period is never used.
    if (starting != 0 && ending != 0) {
      BeginDate = starting;
      EndDate = ending;
    } else {
      GetDefaultPeriod(BeginDate, EndDate);
    }
  };
  // The debug switches take precedence: with them on and the last period not asked for, the
  // default is used even if a period was stored today.
  if (GetDbgCAN() && GetDbgApply()) {
    if (GetDbgLastPeriod())
      storedOrDefault();
    else
      GetDefaultPeriod(BeginDate, EndDate);
  } else if (GetCurrDay() && IsPeriodClosedToday(Key)) {
    storedOrDefault();
  } else {
    GetDefaultPeriod(BeginDate, EndDate);
  }
}
