// TDateTime: encoding, decoding and day arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "DateTime.h"
#include "System.h"

namespace {

// Checks TDateTime as a count of days from 30 December 1899, with the time of day in the fraction.
// The tests go from fixed serials and refused parts, through a walk over the whole calendar, to
// decoding, month arithmetic and the clock. Whole days are compared exactly because a double holds
// them without error; values with a time mostly get a tolerance. The tests share no state and may
// run in any order.
TEST(DateTimeEncode, KnownSerials) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1899, 12, 31), 1.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDate(2024, 1, 1), 45292.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1, 18, 0, 0, 0), 36526.75);
}

// The Try forms report bad parts by returning false, while EncodeDate and EncodeTime raise
// EConvertError with a text of their own. Years run from 1 to 9999, and hour 24 is refused, so
// midnight has to be given as hour 0 of the next day.
TEST(DateTimeEncode, InvalidPartsRaise) {
  TDateTime d;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, d));  // not a leap year
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, d));   // a leap year
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1, d));
  EXPECT_FALSE(TryEncodeDate(2024, 4, 31, d));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, d));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, d));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, d));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, d));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, d));
  try {
    EncodeDate(2023, 2, 29);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to date encode");
  }
  try {
    EncodeTime(25, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to time encode");
  }
}

TEST(DateTimeEncode, EveryDayOfTheCalendarRoundTrips) {
  // Walks day by day from 1 January 0001 to 31 December 9999, so every leap
  // rule and every negative serial is met.
  int y = 1, m = 1, d = 1;
  int expectedDow = 2;  // 0001-01-01 was a Monday
  // Adding 1 to a double stays exact for whole numbers of this size, so the loop visits every day
  // once: 3,652,059 of them.
  for (double serial = EncodeDate(1, 1, 1); serial <= 2958465.0; serial += 1) {
    int yy, mm, dd;
    DecodeDate(TDateTime(serial), yy, mm, dd);
    // ASSERT stops at the first wrong day; EXPECT could print millions of failures.
    ASSERT_TRUE(yy == y && mm == m && dd == d) << serial << ": " << yy << "-" << mm << "-" << dd;
    ASSERT_EQ(EncodeDate(y, m, d).Value, serial);
    ASSERT_EQ(DayOfWeek(TDateTime(serial)), expectedDow) << serial;
    // Days are numbered from Sunday as 1 to Saturday as 7, and 7 % 7 + 1 brings Saturday back to
    // Sunday.
    expectedDow = expectedDow % 7 + 1;
    if (++d > DaysInAMonth(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  // The step after 31 December 9999 carries into year 10000, which shows that the hand-kept date
  // and the serial finished together.
  EXPECT_EQ(y, 10000);
}

TEST(DateTimeDecode, LeapYears) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  // 2100 divides by 100 but not by 400, so it is no leap year.
  EXPECT_EQ(DaysInAMonth(2100, 2), 28);
  // A month that does not exist has 0 days; nothing is raised.
  EXPECT_EQ(DaysInAMonth(2024, 13), 0);
}

TEST(DateTimeDecode, NegativeSerialsKeepTheirTimeOfDay) {
  // Before 1899-12-30 the day counts down but the fraction still counts the
  // time forward from midnight: -1.25 is 29 December 1899, 06:00.
  int y, m, d, h, n, s, ms;
  DecodeDateTime(TDateTime(-1.25), y, m, d, h, n, s, ms);
  // Packs the date into one number, yyyymmdd, so that a single comparison covers all three parts.
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(n, 0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  // The date part is cut toward zero, giving -1; rounding down would give -2, a day too early.
  EXPECT_DOUBLE_EQ(DateOf(TDateTime(-1.25)), -1.0);
  EXPECT_DOUBLE_EQ(TimeOf(TDateTime(-1.25)), 0.25);
  // Between -1 and 0 lies 30 December 1899 again.
  DecodeDateTime(TDateTime(-0.5), y, m, d, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991230);
  EXPECT_EQ(h, 12);
}

TEST(DateTimeDecode, TimeRoundsToTheMillisecond) {
  int h, n, s, ms;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
  // A hair before midnight is midnight of the next day.
  int y, m, d;
  // The missing 0.0000000001 of a day is about 0.009 ms, less than half a millisecond. Rounding
  // therefore reaches midnight, and the date has to carry over with it.
  DecodeDate(TDateTime(EncodeDate(2024, 12, 31).Value + 0.9999999999), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20250101);
  // Every seventh millisecond is tried; cutting the fraction instead of rounding it could lose one
  // to binary error.
  for (int k = 0; k < 1000; k += 7) {
    DecodeTime(EncodeTime(13, 14, 15, k), h, n, s, ms);
    ASSERT_EQ(ms, k);
  }
}

TEST(DateTimeArithmetic, Parts) {
  TDateTime v = EncodeDateTime(2024, 2, 29, 15, 45, 30, 500);
  EXPECT_EQ(YearOf(v), 2024);
  EXPECT_EQ(MonthOf(v), 2);
  EXPECT_EQ(DayOf(v), 29);
  EXPECT_EQ(DayOfWeek(v), 5);  // Thursday
  // Before the calendar's first day the week still runs 1..7.
  EXPECT_EQ(DayOfWeek(TDateTime(EncodeDate(1, 1, 1).Value - 1)), 1);
  // Two days before a Monday is Saturday, 7. A plain % on a negative number would give a result
  // outside 1..7.
  EXPECT_EQ(DayOfWeek(TDateTime(EncodeDate(1, 1, 1).Value - 2)), 7);
  EXPECT_DOUBLE_EQ(DateOf(v), EncodeDate(2024, 2, 29));
  EXPECT_NEAR(TimeOf(v), EncodeTime(15, 45, 30, 500), 1e-12);
}

TEST(DateTimeArithmetic, IncMonthClampsToTheMonthEnd) {
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2023, 1, 31)), EncodeDate(2023, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 12, 15)), EncodeDate(2025, 1, 15));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 15), -1), EncodeDate(2023, 12, 15));
  // Thirteen months back from March 2024 is February 2023, where day 31 is cut to 28.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 31), -13), EncodeDate(2023, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 5, 10), 24), EncodeDate(2026, 5, 10));
  // The time of day stays.
  EXPECT_NEAR(IncMonth(EncodeDateTime(2024, 1, 10, 6, 0, 0, 0)), EncodeDateTime(2024, 2, 10, 6, 0, 0, 0), 1e-9);
  // Below zero the fraction has to be put back away from zero: -31.25 moves to -1.25. Adding 0.25
  // to the new day -1 would give -0.75, which is 30 December at 18:00.
  EXPECT_NEAR(IncMonth(EncodeDateTime(1899, 11, 29, 6, 0, 0, 0)), EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), 1e-9);
}

TEST(DateTimeArithmetic, MonthBoundsAndDistances) {
  TDateTime v = EncodeDateTime(2024, 2, 10, 8, 0, 0, 0);
  EXPECT_EQ(StartOfTheMonth(v), EncodeDate(2024, 2, 1));
  EXPECT_DOUBLE_EQ(EndOfTheMonth(v), EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
  // The distance has no sign: either order of the arguments gives 29.
  EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), 29);
  EXPECT_EQ(DaysBetween(EncodeDate(2024, 2, 1), EncodeDate(2024, 3, 1)), 29);
  // Whole 24-hour spans are counted, not midnights passed: these moments lie 18 hours apart on
  // different dates, so the answer is 0.
  EXPECT_EQ(DaysBetween(EncodeDateTime(2024, 2, 2, 6, 0, 0, 0), EncodeDateTime(2024, 2, 1, 12, 0, 0, 0)), 0);
  EXPECT_DOUBLE_EQ(IncDay(EncodeDate(2024, 2, 28), 2), EncodeDate(2024, 3, 1));
  // The trip through milliseconds must respect the reversed day count too, or -1.25 would come
  // back as another moment.
  EXPECT_EQ(MillisecondsToDateTime(DateTimeToMilliseconds(TDateTime(-1.25))), -1.25);
  EXPECT_EQ(DateTimeToMilliseconds(EncodeTime(0, 0, 1, 0)), 1000);
}

TEST(DateTimeClock, NowIsTodayWithATime) {
  TDateTime now = Now();
  EXPECT_GE(now.Value, Date().Value);
  EXPECT_LT(now.Value, Date().Value + 1);
  EXPECT_GE(YearOf(now), 2024);
  EXPECT_LT(Time().Value, 1.0);
}

}  // namespace
