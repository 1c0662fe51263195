// The object model and the exceptions the whole system stands on.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

// ---------------------------------------------------------------------------
// Class references
//
// A class reference names a class and its parent, so that code can ask an
// object for its class name and whether it descends from a given class, and
// registries can keep classes as values.

struct TClassInfo {
  const char* Name;
  const TClassInfo* Parent;
};
using TClass = const TClassInfo*;

bool ClassInheritsFrom(TClass cls, TClass ancestor);

// The process's one class reference of a class (name and parent). Plug-ins
// are built with hidden symbols, so each has its own copy of every inline
// StaticClass; taking the reference from here keeps one reference per class
// across the program and its plug-ins, and class references comparable.
TClass InternClassInfo(const char* name, TClass parent);

// Declares the class reference of a class derived from TObject (or from
// Exception). Put it first in the class body; it leaves access public.
#define ZK_CLASS(Cls, Base)                                                \
 public:                                                                   \
  static TClass StaticClass() {                                            \
    static const TClass info = InternClassInfo(#Cls, Base::StaticClass());  \
    return info;                                                           \
  }                                                                        \
  TClass ClassType() const override { return StaticClass(); }

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;

  static TClass StaticClass() {
    static const TClass info = InternClassInfo("TObject", nullptr);
    return info;
  }
  virtual TClass ClassType() const { return StaticClass(); }
  std::string ClassName() const { return ClassType()->Name; }
  bool InheritsFrom(TClass ancestor) const { return ClassInheritsFrom(ClassType(), ancestor); }
  template <class T>
  bool Is() const { return InheritsFrom(T::StaticClass()); }
};

// ---------------------------------------------------------------------------
// Exceptions

class Exception : public std::exception {
 public:
  explicit Exception(std::string message = {}) : FMessage(std::move(message)) {}

  static TClass StaticClass() {
    static const TClass info = InternClassInfo("Exception", nullptr);
    return info;
  }
  virtual TClass ClassType() const { return StaticClass(); }
  std::string ClassName() const { return ClassType()->Name; }
  bool InheritsFrom(TClass ancestor) const { return ClassInheritsFrom(ClassType(), ancestor); }

  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

#define ZK_EXCEPTION(Cls, Base)  \
  class Cls : public Base {      \
    ZK_CLASS(Cls, Base)          \
    using Base::Base;            \
  };

ZK_EXCEPTION(EAssertionFailed, Exception)
ZK_EXCEPTION(EConvertError, Exception)
ZK_EXCEPTION(EInvalidCast, Exception)  // "Invalid class typecast"
ZK_EXCEPTION(EVariantError, Exception)
ZK_EXCEPTION(EVariantTypeCastError, EVariantError)
ZK_EXCEPTION(EVariantBadIndexError, EVariantError)
ZK_EXCEPTION(EVariantOverflowError, EVariantError)
ZK_EXCEPTION(EListError, Exception)
ZK_EXCEPTION(EStringListError, EListError)
ZK_EXCEPTION(EInOutError, Exception)
ZK_EXCEPTION(EFileNotFound, EInOutError)
ZK_EXCEPTION(EFOpenError, EInOutError)    // "Cannot open file "x". reason"
ZK_EXCEPTION(EFCreateError, EInOutError)  // "Cannot create file "x". reason"
ZK_EXCEPTION(EAbort, Exception)
ZK_EXCEPTION(ETerminated, Exception)
ZK_EXCEPTION(EDatabaseError, Exception)
ZK_EXCEPTION(EIniFileException, Exception)

// A programming error: raises EAssertionFailed with the text and the source
// position, "Text (path/file.cpp, line N)". Never aborts the process.
void Assert(bool condition, const std::string& message = "Assertion failure",
            std::source_location where = std::source_location::current());

// Raises EAbort, the silent exception.
[[noreturn]] void Abort();
