// GeneralDesk's service tables: its one service, the six access rights
// (their order is the order of the rights string) and the 45 reports (the
// row number is the report index the window's factory switches on).
#pragma once

#include "uServiceEntry.h"

inline constexpr int GeneralReportCount = 45;
inline constexpr int GeneralAccessCount = 6;

// The service list: the service's GUID, then nil.
extern const char* const GeneralServiceList[2];
// The report table: 45 rows, then a row of three nils.
extern const TReportEntry GeneralReportList[GeneralReportCount + 1];
// The access table: six rows, then the row with id -1.
extern const TAccessEntry GeneralAccessList[GeneralAccessCount + 1];

inline constexpr const char* GeneralServiceName = "Общие Отчеты";
inline constexpr const char* GeneralServiceCaption = "Общие отчеты";
inline constexpr const char* GeneralServiceIcon = "ICON1";

// The service's entry of the plug-in's TServiceTables, with the creator of
// its window.
constexpr TServiceDef GeneralServiceDef(TServiceFormCreator CreateForm) {
  return {GeneralServiceName, GeneralServiceCaption, GeneralServiceIcon, GeneralReportList, GeneralAccessList,
          CreateForm};
}
