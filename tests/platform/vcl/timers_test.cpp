// Timers of a window without a screen: they fire only as the loop's clock
// is moved on, each when its interval has run out since it was (re)started.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Timers.h"

namespace {

// Two timers of 400 and 150 ms writing their names as they fire; each step
// does something to them, moves the clock on and reads what fired.
TEST(Timers, FireOnlyWhenTheirIntervalRanOutOnTheLoopsClock) {
  std::vector<std::string> fired;
  auto slow = std::make_unique<TTimer>(nullptr);
  TTimer fast(nullptr);
  slow->SetInterval(400);
  fast.SetInterval(150);
  fast.SetEnabled(false);
  slow->OnTimer = [&](TObject*) { fired.push_back("slow"); };
  fast.OnTimer = [&](TObject*) { fired.push_back("fast"); };
  const struct {
    const char* What;
    std::function<void()> Do;
    uint64_t Elapse;
    std::string Fired;
  } steps[] = {
      {"not yet", nullptr, 399, ""},
      {"the interval ran out", nullptr, 1, "slow"},
      {"a disabled timer waits", nullptr, 0, ""},
      {"enabled again, it starts anew", [&] { fast.SetEnabled(true); }, 149, ""},
      {"several times in one step, the earliest first", nullptr, 451, "fast fast slow fast fast"},
      {"a restart waits the whole interval again",
       [&] {
         slow->SetEnabled(false);
         slow->SetEnabled(true);
         fast.SetEnabled(false);
       },
       399, ""},
      {"a changed interval starts anew", [&] { slow->SetInterval(1000); }, 999, ""},
      {"at once, whatever is left", [] { FireTimers(); }, 0, "slow"},
      {"a freed timer never fires", [&] { slow.reset(); }, 5000, ""},
  };
  for (const auto& step : steps) {
    fired.clear();
    if (step.Do) step.Do();
    ElapseTimers(step.Elapse);
    std::string text;
    for (const std::string& name : fired) text += (text.empty() ? "" : " ") + name;
    EXPECT_EQ(text, step.Fired) << step.What;
  }
}

}  // namespace
