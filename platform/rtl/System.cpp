#include "System.h"

bool ClassInheritsFrom(TClass cls, TClass ancestor) {
  for (; cls; cls = cls->Parent)
    if (cls == ancestor) return true;
  return false;
}

void Assert(bool condition, const std::string& message, std::source_location where) {
  if (condition) return;
  throw EAssertionFailed(message + " (" + where.file_name() + ", line " + std::to_string(where.line()) + ")");
}

void Abort() { throw EAbort("Operation aborted"); }
