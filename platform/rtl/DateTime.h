// TDateTime: days since 1899-12-30 with the time of day as the fraction.
#pragma once

#include <cstdint>

struct TDateTime {
  double Value = 0;

  constexpr TDateTime() = default;
  constexpr TDateTime(double days) : Value(days) {}
  constexpr operator double() const { return Value; }

  TDateTime& operator+=(double days) { Value += days; return *this; }
  TDateTime& operator-=(double days) { Value -= days; return *this; }
};

struct TTimeStamp {
  int Time;  // milliseconds since midnight
  int Date;  // days since 0001-01-01, plus one
};

constexpr double MSecsPerDay = 86400000.0;
constexpr int DateDelta = 693594;  // days between 0001-01-01 and 1899-12-31

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min,
                    int& sec, int& msec);

int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
// 1 = Sunday ... 7 = Saturday, as the class library counts.
int DayOfWeek(TDateTime value);

TDateTime DateOf(TDateTime value);  // the day, time dropped (towards the past)
TDateTime TimeOf(TDateTime value);
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime IncDay(TDateTime value, double days = 1);
TDateTime StartOfTheMonth(TDateTime value);
TDateTime EndOfTheMonth(TDateTime value);  // last day, 23:59:59.999
int DaysBetween(TDateTime a, TDateTime b);

TDateTime Now();
TDateTime Date();
TDateTime Time();

// Day count for the tick-free comparisons of dates with times.
int64_t DateTimeToMilliseconds(TDateTime value);
TDateTime MillisecondsToDateTime(int64_t ms);
