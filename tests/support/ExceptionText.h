// The message of the Exception an action raises, for tests that compare the
// whole text.
#pragma once

#include <functional>
#include <string>

#include "System.h"

inline std::string ExceptionText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}
