// A millisecond tick timer with an elapsed-time text, for timing report runs.
#pragma once

#include <cstdint>
#include <string>

#include "System.h"

// Minutes, seconds and milliseconds: 75123 gives "1:15:123", 999 "0:0:999".
std::string FormatElapsedMs(uint32_t ms);

// The ticks are the milliseconds of a steady clock, wrapping at 2^32 as the
// system's tick count does; a difference of two ticks stays right across the
// wrap.
class TTickInfo : public TObject {
  ZK_CLASS(TTickInfo, TObject)

 public:
  bool Running = false;
  uint32_t StartTick = 0;
  uint32_t StopTick = 0;

  void Start();
  void Stop();
  // While running, the time since Start; else from Start to Stop.
  uint32_t GetElapsed() const;
  std::string GetElapsedText() const { return FormatElapsedMs(GetElapsed()); }
};
