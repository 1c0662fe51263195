// MetricsDesk's service tables: its one service and the 31 statistical
// reports (the row number is the report index the window's pages and
// factory switch on), with the flags that follow the report table. The
// service has no access rights.
#pragma once

#include <cstdint>

#include "uServiceEntry.h"

inline constexpr int StatReportCount = 31;

extern const char* const StatServiceList[2];

struct TStatReportTable {
  TReportEntry Reports[StatReportCount + 1];
  int32_t Flags[StatReportCount];
};
extern const TStatReportTable StatReportTable;

inline constexpr const char* StatServiceName = "Статистические отчеты";
inline constexpr const char* StatServiceIcon = "ICON1";
inline constexpr const char* StatOnlineHistoryGUID = "979FFFAB-3ECD-4FEF-AD66-7CAEF109C1FA";  // report 28

constexpr TServiceDef StatServiceDef(TServiceFormCreator CreateForm) {
  return {StatServiceName, StatServiceName, StatServiceIcon, StatReportTable.Reports, nullptr, CreateForm};
}
