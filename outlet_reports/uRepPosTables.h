// OutletDesk's service tables: its one service, the nine access rights (in
// the order of the rights string) and the 36 outlet reports (the row number
// is the report index the window's factory switches on), with one flag per
// report that marks the reports respecting the staff's rights to clients.
#pragma once

#include <cstdint>

#include "uServiceEntry.h"

inline constexpr int OutletReportCount = 36;
inline constexpr int OutletAccessCount = 9;

extern const char* const OutletServiceList[2];

// The report table, its closing row of nils, and right behind it the flags.
struct TOutletReportTable {
  TReportEntry Rows[OutletReportCount + 1];
  uint32_t ReportClientRightsFlags[OutletReportCount];
};
extern const TOutletReportTable OutletReports;
extern const TAccessEntry OutletAccessList[OutletAccessCount + 1];

inline constexpr const char* OutletServiceName = "Отчеты по точкам обслуживания";
inline constexpr const char* OutletServiceIcon = "ICON1";

// The flag of a report index; 0 outside the table.
uint32_t ReportClientRightsFlag(int ReportIndex);

constexpr TServiceDef OutletServiceDef(TServiceFormCreator CreateForm) {
  return {OutletServiceName, OutletServiceName, OutletServiceIcon, OutletReports.Rows, OutletAccessList, CreateForm};
}
