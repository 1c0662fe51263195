// QLXRes.dll: the maker's resource library with the pictures of the grid
// tool buttons, the common forms and the dialogs. Windows are headless, so a
// picture is known by its resource number only; the library answers which
// numbers it holds. The host (zkconsole, tests) decides whether the library
// is installed beside the host program.
#pragma once

#include <string>

namespace QLXRes {

struct TResBitmap {
  int ResourceId;
};

class TLibrary {
 public:
  // The bitmap of that resource number, nullptr when the library has none.
  const TResBitmap* FindBitmap(int resourceId) const;
};

// The library's module handle; nullptr when it is not loaded.
using HQLXRes = const TLibrary*;

// Whether the library is installed; it is unless the host takes it away.
bool& Installed();

// Loading by name: the library when the name is "QLXRes.dll" (in any letter
// case) and it is installed, else nullptr.
HQLXRes LoadLibrary(const std::string& name);

}  // namespace QLXRes
