#include "WinResources.h"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "SysUtils.h"

namespace {

// The declared icons; an icon's handle is the address of its declaration,
// which is unique and stays the same while the module is loaded.
std::vector<const TIconResource*>& Icons() {
  static std::vector<const TIconResource*> icons;
  return icons;
}

}  // namespace

HINSTANCE ModuleInstanceOf(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

HICON LoadIcon(HINSTANCE module, const std::string& name) {
  if (!module) return nullptr;
  for (const TIconResource* icon : Icons())
    if (icon->Module() == module && SameText(icon->Name(), name))
      return reinterpret_cast<HICON>(const_cast<TIconResource*>(icon));
  return nullptr;
}

TIconResource::TIconResource(std::string name) : FModule(ModuleInstanceOf(this)), FName(std::move(name)) {
  Icons().push_back(this);
}

TIconResource::~TIconResource() { std::erase(Icons(), this); }
