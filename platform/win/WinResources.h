// Modules and their icon resources.
//
// A module (the program or a shared library) is known by its instance
// handle, the address it is loaded at. A module declares the group icons it
// carries with TIconResource objects of static storage; LoadIcon finds them
// by the module and the resource name.
#pragma once

#include <string>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;  // nullptr: no module
struct HICON__;
using HICON = HICON__*;  // nullptr: no icon

// The module that holds the address (code or static data); nullptr when
// none does.
HINSTANCE ModuleInstanceOf(const void* address);

// The icon named `name` (ignoring case) among the module's resources, or
// nullptr. The same icon gives the same handle on every call.
HICON LoadIcon(HINSTANCE module, const std::string& name);

// One group icon of the module that defines the object: declare it at
// namespace scope, `static const TIconResource Icon1("ICON1");`. The icon
// leaves the resources when the module is unloaded.
class TIconResource {
 public:
  explicit TIconResource(std::string name);
  ~TIconResource();
  TIconResource(const TIconResource&) = delete;
  TIconResource& operator=(const TIconResource&) = delete;

  HINSTANCE Module() const { return FModule; }
  const std::string& Name() const { return FName; }

 private:
  HINSTANCE FModule;
  std::string FName;
};
