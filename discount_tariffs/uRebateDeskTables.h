// RebateDesk's service tables: five services (the position in the list is
// the service index), the compensation, postponed top-up and tariff report
// tables and the access rights of the services 0, 2 and 4 (their order is
// the order of the rights string).
#pragma once

#include "uServiceEntry.h"

inline constexpr int RebateDeskServiceCount = 5;
inline constexpr int CompensationReportCount = 4;

extern const char* const RebateDeskServiceList[RebateDeskServiceCount + 1];
extern const char* const RebateDeskServiceNames[RebateDeskServiceCount];
extern const char* const RebateDeskIconNames[RebateDeskServiceCount];

extern const TReportEntry CompensationReportTable[CompensationReportCount + 1];
extern const TReportEntry PostponedReportTable[3];
extern const TReportEntry TariffReportTable[4];

extern const TAccessEntry TariffAccessList[5];
extern const TAccessEntry PostponedAccessList[2];
extern const TAccessEntry PeriodParamAccessList[4];
extern const TAccessEntry EmptyAccessList[1];

// The rights of the tariff service, by id.
enum TTariffRight { trAdd = 1, trChange = 2, trCompensation = 3, trDelete = 4 };
