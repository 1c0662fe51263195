/*
 * Keeps a simulated clock and a list of the existing timers, which join it on construction and
 * leave it on destruction. ElapseTimers steps the clock from one due time to the next. FireTimers
 * ignores due times and leaves the clock alone.
 */
#include "Timers.h"

#include <algorithm>
#include <vector>

namespace {

uint64_t GClock = 0;
std::vector<TTimer*>& Live() {
  static std::vector<TTimer*> timers;
  return timers;
}

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  Live().push_back(this);
  Restart();
}

TTimer::~TTimer() { std::erase(Live(), this); }

void TTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  Restart();
}

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == FInterval) return;
  FInterval = milliseconds;
  Restart();
}

void TTimer::Restart() { FDue = GClock + FInterval; }

uint64_t TimerClock() { return GClock; }

void ElapseTimers(uint64_t milliseconds) {
  const uint64_t end = GClock + milliseconds;
  for (;;) {
    // The running timer due first within the step; a handler may free or
    // restart timers, so the list is read anew each time.
    TTimer* next = nullptr;
    for (TTimer* timer : Live())
      if (timer->Running() && timer->FDue <= end && (!next || timer->FDue < next->FDue)) next = timer;
    if (!next) break;
    // A due time can lie behind the clock, as when OnTimer is assigned late; max keeps time from
    // running back.
    GClock = std::max(GClock, next->FDue);
    // Set before the handler runs, since that may restart or free the timer.
    next->FDue = GClock + next->FInterval;
    next->OnTimer(next);
  }
  GClock = end;
}

void FireTimers() {
  std::vector<TTimer*> due;
  for (TTimer* timer : Live())
    if (timer->Running()) due.push_back(timer);
  // An earlier handler may have freed a timer in this copy, so it is looked up before use.
  for (TTimer* timer : due)
    if (std::find(Live().begin(), Live().end(), timer) != Live().end() && timer->Running()) {
      timer->Restart();
      timer->OnTimer(timer);
    }
}
