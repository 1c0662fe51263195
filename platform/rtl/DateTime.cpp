/*
 * Converts between TDateTime day counts and calendar fields. Decoding goes through ToMs, which
 * turns the double into whole milliseconds, so the day and the time of day come from the same
 * rounded value; encoding checks the ranges, counts days from year 1 and shifts them by DateDelta.
 * Below day zero the fraction still counts forward within the day, so code that joins or splits
 * the two parts has to mind the sign. The Try functions report bad fields with false, which the
 * Encode functions turn into EConvertError.
 */
#include "DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "System.h"

namespace {

// First index 0 for common and 1 for leap years, taken straight from the bool of IsLeapYear.
constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Whole milliseconds of a TDateTime, rounded as the class library does: the
// fraction is measured away from the day boundary, so negative dates keep
// their time of day.
int64_t ToMs(TDateTime v) {
  // Traced for -1.25: day -1 and 21600000 ms (06:00), giving -86400000 - 21600000 = -108000000.
  double d = v.Value;
  double days = std::trunc(d);
  double frac = std::fabs(d - days);
  int64_t ms = static_cast<int64_t>(std::llround(frac * MSecsPerDay));
  int64_t day = static_cast<int64_t>(days);
  if (ms >= static_cast<int64_t>(MSecsPerDay)) {  // rounding reached midnight
    ms -= static_cast<int64_t>(MSecsPerDay);
    // The carry goes away from zero, as the day was truncated: -1.9999999999 becomes day -2 at
    // midnight, not day 0.
    day += d < 0 ? -1 : 1;
  }
  return day * static_cast<int64_t>(MSecsPerDay) + (d < 0 ? -ms : ms);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year)][month - 1];
}

// Leaves result untouched when it returns false.
bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  // The days of the year before each month, common and leap.
  static constexpr int kDaysBefore[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                             {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  const bool leap = IsLeapYear(year);
  if (day < 1 || day > kMonthDays[leap][month - 1]) return false;
  int days = day + kDaysBefore[leap][month - 1];
  int y = year - 1;
  // Adds the leap days of the full years before this one. For 2000-01-01: 1 + 1999 * 365 + 499 -
  // 19 + 4 = 730120, and less DateDelta that is 36526.
  days += y * 365 + y / 4 - y / 100 + y / 400;
  result = TDateTime(days - DateDelta);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  result = TDateTime((hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime r;
  if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
  return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  TDateTime d = EncodeDate(year, month, day);
  TDateTime t = EncodeTime(hour, min, sec, msec);
  // Before day zero the time is subtracted: 1899-12-29 06:00 is -1 - 0.25 = -1.25.
  return d.Value >= 0 ? TDateTime(d.Value + t.Value) : TDateTime(d.Value - t.Value);
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  int64_t ms = ToMs(date);
  int64_t serial = ms / static_cast<int64_t>(MSecsPerDay);  // truncates towards zero as the day part does
  int64_t t = serial + DateDelta;                           // days since 0001-01-01, plus one
  // Days before 0001-01-01 have no calendar date here and come back as 0, 0, 0, which EncodeDate
  // refuses.
  if (t <= 0) {
    year = month = day = 0;
    return;
  }
  // From here t counts from 0, so the divisions below split off whole 400, 100, 4 and 1 year
  // blocks.
  --t;
  int y = 1;
  constexpr int D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  while (t >= D400) { t -= D400; y += 400; }
  int64_t i = t / D100, d = t % D100;
  // The last day of a 400-year block divides to 4, since the fourth century is a day longer. Day
  // 146096 gives i = 4, d = 0, corrected to 3 and 36524, so it stays in year 400.
  if (i == 4) { --i; d += D100; }
  y += static_cast<int>(i) * 100;
  i = d / D4; d = d % D4;
  y += static_cast<int>(i) * 4;
  i = d / D1; d = d % D1;
  // Likewise for December 31 of a leap year: day 1460 of four years is day 365 of the fourth, not
  // day 0 of a fifth.
  if (i == 4) { --i; d += D1; }
  y += static_cast<int>(i);
  int m = 1;
  const int* table = kMonthDays[IsLeapYear(y)];
  while (d >= table[m - 1]) { d -= table[m - 1]; ++m; }
  year = y;
  month = m;
  day = static_cast<int>(d) + 1;
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
  int64_t ms = ToMs(time) % static_cast<int64_t>(MSecsPerDay);
  // The remainder has the sign of the date, but the time of day is its size alone.
  if (ms < 0) ms = -ms;
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

int YearOf(TDateTime v) { int y, m, d; DecodeDate(v, y, m, d); return y; }
int MonthOf(TDateTime v) { int y, m, d; DecodeDate(v, y, m, d); return m; }
int DayOf(TDateTime v) { int y, m, d; DecodeDate(v, y, m, d); return d; }

int DayOfWeek(TDateTime v) {
  // Day 0 gives 693594 % 7 = 6, so 7, a Saturday.
  int64_t days = ToMs(v) / static_cast<int64_t>(MSecsPerDay) + DateDelta;
  return static_cast<int>((days % 7 + 7) % 7) + 1;  // also before year 1
}

TDateTime DateOf(TDateTime v) {
  return TDateTime(static_cast<double>(ToMs(v) / static_cast<int64_t>(MSecsPerDay)));
}

TDateTime TimeOf(TDateTime v) {
  int64_t ms = ToMs(v) % static_cast<int64_t>(MSecsPerDay);
  return TDateTime(std::fabs(static_cast<double>(ms)) / MSecsPerDay);
}

TDateTime IncMonth(TDateTime v, int months) {
  int y, m, d;
  DecodeDate(v, y, m, d);
  // Months counted from year 0, so that adding carries into the year. 2024-01-31 plus 1 is 24289:
  // year 2024, month 2, and the day is cut from 31 to 29.
  int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  d = std::min(d, DaysInAMonth(y, m));
  TDateTime r = EncodeDate(y, m, d);
  double frac = v.Value - std::trunc(v.Value);
  // The time takes the sign of the new date, which may lie on the other side of day zero.
  return TDateTime(r.Value + std::fabs(frac) * (r.Value < 0 ? -1 : 1));
}

TDateTime IncDay(TDateTime v, double days) { return TDateTime(v.Value + days); }

TDateTime StartOfTheMonth(TDateTime v) {
  int y, m, d;
  DecodeDate(v, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime v) {
  int y, m, d;
  DecodeDate(v, y, m, d);
  // For a date before year 1 the month is 0, DaysInAMonth returns 0 and EncodeDate raises
  // EConvertError.
  return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}

int DaysBetween(TDateTime a, TDateTime b) {
  int64_t diff = ToMs(a) - ToMs(b);
  if (diff < 0) diff = -diff;
  // Counts full 24-hour spans, not midnights passed: 1.75 and 2.25 are 0 days apart.
  return static_cast<int>(diff / static_cast<int64_t>(MSecsPerDay));
}

int64_t DateTimeToMilliseconds(TDateTime value) { return ToMs(value); }
TDateTime MillisecondsToDateTime(int64_t ms) { return TDateTime(ms / MSecsPerDay); }

TDateTime Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Taken from the same clock reading as the other fields, so the parts belong together.
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, ms);
}

// Date and Time each read the clock anew, so a pair of calls can straddle midnight; split one
// Now() where both must match.
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }
