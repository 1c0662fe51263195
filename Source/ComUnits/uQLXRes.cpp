#include "uQLXRes.h"

QLXRes::HQLXRes QLXResHandle() {
  // Loaded once, with the first window that wants a picture; a library that
  // is not there is no error.
  static const QLXRes::HQLXRes handle = QLXRes::LoadLibrary("QLXRes.dll");
  return handle;
}
