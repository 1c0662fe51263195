// Periods of the routine tests that start and end at exact times (not at
// midnight), each named as the console's --period takes it.
#pragma once

#include "DateTime.h"

struct TExactPeriod {
  const char* Name;
  TDateTime Begin, End;
};

inline const TExactPeriod WinterPeriod{"15.02.2024 10:30;20.03.2024 14:15", EncodeDateTime(2024, 2, 15, 10, 30, 0, 0),
                                       EncodeDateTime(2024, 3, 20, 14, 15, 0, 0)};
inline const TExactPeriod SummerPeriod{"01.05.2024 08:05;17.08.2024 19:40", EncodeDateTime(2024, 5, 1, 8, 5, 0, 0),
                                       EncodeDateTime(2024, 8, 17, 19, 40, 0, 0)};
