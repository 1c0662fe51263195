// ClientDesk's service tables: its one service, the two access rights
// (their order is the order of the rights string) and the 70 reports (the
// row number is the report index the window's factory switches on).
#pragma once

#include "uServiceEntry.h"

inline constexpr int AmountReportCount = 70;
inline constexpr int AmountAccessCount = 2;

// The service list: the service's GUID, then nil.
extern const char* const AmountServiceList[2];
// The report table: 70 rows, then a row of three nils.
extern const TReportEntry AmountReportList[AmountReportCount + 1];
// The access table: two rows, then the row with id -1.
extern const TAccessEntry AmountAccessList[AmountAccessCount + 1];

inline constexpr const char* AmountServiceName = "Клиентские отчеты";
inline constexpr const char* AmountServiceCaption = "Клиентские отчеты";
inline constexpr const char* AmountServiceIcon = "ICON1";

// The service's entry of the plug-in's TServiceTables, with the creator of
// its window.
constexpr TServiceDef AmountServiceDef(TServiceFormCreator CreateForm) {
  return {AmountServiceName, AmountServiceCaption, AmountServiceIcon, AmountReportList, AmountAccessList, CreateForm};
}
