/*
 * Checks a stopwatch built on a 32-bit millisecond tick count, and the
 * minutes:seconds:milliseconds text it reports.
 */
#include "uTickInfo.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(FormatElapsedMs, MinutesSecondsAndMilliseconds) {
  struct Case {
    uint32_t Ms;
    const char* Text;
  };
  // For 75123, 60000 gives 1 minute, 15000 gives 15 seconds and 123 remain. Minutes are not turned
  // into hours, and only milliseconds are padded with zeros.
  for (const Case& c : {Case{0, "0:0:000"}, Case{7, "0:0:007"}, Case{999, "0:0:999"},
                        Case{1000, "0:1:000"}, Case{59999, "0:59:999"}, Case{60000, "1:0:000"},
                        Case{75123, "1:15:123"}, Case{3600000, "60:0:000"},
                        Case{4294967295u, "71582:47:295"}})
    EXPECT_EQ(FormatElapsedMs(c.Ms), c.Text) << c.Ms;
}

TEST(TTickInfo, RunsFromStartAndStopsAtStop) {
  TTickInfo tick;
  tick.Start();
  EXPECT_TRUE(tick.Running);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  uint32_t running = tick.GetElapsed();
  EXPECT_GE(running, 20u);
  tick.Stop();
  EXPECT_FALSE(tick.Running);
  uint32_t stopped = tick.GetElapsed();
  EXPECT_GE(stopped, running);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(tick.GetElapsed(), stopped);
  EXPECT_EQ(tick.GetElapsedText(), FormatElapsedMs(stopped));
}

// Unsigned subtraction carries over the wrap: 296 ticks up to 4294967296 plus 704 after it make
// 1000.
TEST(TTickInfo, ElapsedTimeSurvivesTheWrapOfTheTickCount) {
  TTickInfo tick;
  tick.StartTick = 4294967000u;
  tick.StopTick = 704;
  EXPECT_EQ(tick.GetElapsed(), 1000u);
  EXPECT_EQ(tick.GetElapsedText(), "0:1:000");
}

}  // namespace
