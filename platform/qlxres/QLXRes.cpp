#include "QLXRes.h"

#include <algorithm>
#include <iterator>

#include "SysUtils.h"

namespace QLXRes {

namespace {

// The bitmaps the windows ask for: the base window's action images (1-12),
// the dialog buttons (51 OK, 52 Cancel, 53 Close), the report run button's
// modes (55 view, 65 save, 66 prepare), the send button (64) and the data
// navigator's buttons (101-110).
constexpr TResBitmap kBitmaps[] = {
    {1},  {2},  {3},  {4},  {5},   {6},   {7},   {8},   {9},   {10},  {11},  {12},  {51}, {52},
    {53}, {55}, {64}, {65}, {66},  {101}, {102}, {103}, {104}, {105}, {106}, {107}, {108}, {109},
    {110}};

const TLibrary kLibrary{};

}  // namespace

const TResBitmap* TLibrary::FindBitmap(int resourceId) const {
  auto it = std::lower_bound(std::begin(kBitmaps), std::end(kBitmaps), resourceId,
                             [](const TResBitmap& b, int id) { return b.ResourceId < id; });
  return it != std::end(kBitmaps) && it->ResourceId == resourceId ? it : nullptr;
}

bool& Installed() {
  static bool installed = true;
  return installed;
}

HQLXRes LoadLibrary(const std::string& name) {
  return Installed() && SameText(name, "QLXRes.dll") ? &kLibrary : nullptr;
}

}  // namespace QLXRes
