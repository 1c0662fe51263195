// Timers of a window without a screen. A running timer fires OnTimer each
// time its interval has run out on the message loop's clock; nothing moves
// that clock by itself: whoever drives the loop (a test, the console) moves
// it on with ElapseTimers, or fires what is due at once with FireTimers.
// Disabling and enabling a timer again starts its interval anew, as
// changing its interval does.
#pragma once

#include <cstdint>

#include "Classes.h"

class TTimer : public TComponent {
  ZK_CLASS(TTimer, TComponent)

 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned milliseconds);  // 0 stops the timer, as on screen
  // Whether the timer is waiting for its interval to run out.
  bool Running() const { return FEnabled && FInterval > 0 && OnTimer != nullptr; }
  TNotifyEvent OnTimer;

 private:
  friend void ElapseTimers(uint64_t milliseconds);
  friend void FireTimers();
  void Restart();
  bool FEnabled = true;
  unsigned FInterval = 1000;
  uint64_t FDue = 0;  // on the loop's clock
};

// Moves the loop's clock on; every running timer whose interval ran out
// fires, the earliest first, as often as its interval fits.
void ElapseTimers(uint64_t milliseconds);
// Fires each running timer once, as if its interval had just run out.
void FireTimers();
// The loop's clock, in milliseconds from its start.
uint64_t TimerClock();
