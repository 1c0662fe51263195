// The procedures of an outside library looked up by their exported names.
//
// The maker's libraries are linked into the program, but the units that use
// them bind their procedures by name at first use, as they would from a
// loaded library. A library fills one TProcRegistry with its exports; a
// binding asks it for a procedure by name and signature.
#pragma once

#include <any>
#include <map>
#include <string>
#include <string_view>

#include "SysUtils.h"
#include "System.h"

class TProcRegistry {
 public:
  template <class F>
  void Register(const std::string& name, F* proc) {
    FProcs[name] = proc;
  }
  void Unregister(const std::string& name) { FProcs.erase(name); }

  // The procedure exported under `name`, nullptr when there is none. Asking
  // with another signature than the one registered is a programming error.
  template <class F>
  F* Find(const std::string& name) const {
    auto it = FProcs.find(name);
    if (it == FProcs.end()) return nullptr;
    F* const* proc = std::any_cast<F*>(&it->second);
    Assert(proc != nullptr, "TProcRegistry.Find: \"" + name + "\" has another signature");
    return *proc;
  }

 private:
  std::map<std::string, std::any> FProcs;
};

// Loading a maker's library by file name, as the host finds it: `exports`
// when the file's name (its folder aside) is `libraryName` in any letter
// case and the library is installed, else nullptr.
inline TProcRegistry* LoadInstalledLibrary(const std::string& fileName, std::string_view libraryName,
                                           bool installed, TProcRegistry& exports) {
  return installed && SameText(ExtractFileName(fileName), libraryName) ? &exports : nullptr;
}
