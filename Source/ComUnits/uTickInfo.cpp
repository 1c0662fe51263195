/*
 * Takes elapsed time as the unsigned difference of two 32-bit ticks and prints it as text.
 */
#include "uTickInfo.h"

#include <chrono>
#include <cstdio>

namespace {

uint32_t GetTickCount() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

std::string FormatElapsedMs(uint32_t ms) {
  // Three digits and the terminating zero: ms % 1000 is at most 999, and 5 gives "005".
  char millis[4];
  std::snprintf(millis, sizeof millis, "%03u", ms % 1000);
  return std::to_string(ms / 60000) + ":" + std::to_string(ms % 60000 / 1000) + ":" + millis;
}

void TTickInfo::Start() {
  Running = true;
  StartTick = GetTickCount();
}

void TTickInfo::Stop() {
  StopTick = GetTickCount();
  Running = false;
}

uint32_t TTickInfo::GetElapsed() const { return (Running ? GetTickCount() : StopTick) - StartTick; }
