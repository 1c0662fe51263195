// PlasticDesk's service tables: its one service, the eight access rights
// (their order is the order of the rights string) and the 31 card reports
// (the row number is the report index the window's factory switches on).
#pragma once

#include "uServiceEntry.h"

inline constexpr int CardReportCount = 31;
inline constexpr int CardAccessCount = 8;

extern const char* const CardServiceList[2];
extern const TReportEntry CardReportList[CardReportCount + 1];
extern const TAccessEntry CardAccessList[CardAccessCount + 1];

inline constexpr const char* CardServiceName = "Отчеты по картам";
inline constexpr const char* CardServiceCaption = "Отчеты по картам";
inline constexpr const char* CardServiceIcon = "ICON1";

constexpr TServiceDef CardServiceDef(TServiceFormCreator CreateForm) {
  return {CardServiceName, CardServiceCaption, CardServiceIcon, CardReportList, CardAccessList, CreateForm};
}
