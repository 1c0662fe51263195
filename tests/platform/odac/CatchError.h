// The error a statement raises, for tests that look at its code and texts.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "DBDriver.h"

// The error of class E that `f` raises; a test failure when it raises none
// (the result is then `none`).
template <class E, class F>
E CatchError(F&& f, E none) {
  try {
    std::forward<F>(f)();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "no " << none.ClassName();
  return none;
}

template <class F>
EDBDriverError CatchDriverError(F&& f) {
  return CatchError(std::forward<F>(f), EDBDriverError("", ""));
}
