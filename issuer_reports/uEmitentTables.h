// IssuerDesk's service tables: its one service, the five access rights
// (their order is the order of the rights string) and the 13 reports (the
// row number is the report index the window's factory switches on), with
// the flags that follow the report table.
#pragma once

#include <cstdint>

#include "uServiceEntry.h"

inline constexpr int EmitentReportCount = 13;
inline constexpr int EmitentAccessCount = 5;

extern const char* const EmitentServiceList[2];

// The report table, its terminating row and, right behind it, one flag per
// report: 1 marks the report that respects the staff's rights to clients.
struct TEmitentReportTable {
  TReportEntry Reports[EmitentReportCount + 1];
  int32_t Flags[EmitentReportCount];
};
extern const TEmitentReportTable EmitentReportTable;
extern const TAccessEntry EmitentAccessList[EmitentAccessCount + 1];

inline constexpr const char* EmitentServiceName = "Отчеты по эмитентам (ZK)";
inline constexpr const char* EmitentServiceIcon = "ICON1";

// The GUIDs of the reports the window and the factory recognise.
inline constexpr const char* EmitentServiceReportGUID = "93F50FE8-73FF-475A-B891-4BE909B36CCD";       // 0
inline constexpr const char* EmitentPriceReportGUID = "B6FDCEE2-012C-4FC2-9CB2-373CCC838079";         // 1
inline constexpr const char* EmitentTrnReportGUID = "CF2BCADD-1A03-4BA4-BAEE-1C4C733A6D45";           // 2
inline constexpr const char* EmitentClosingLetterGUID = "A77C7D48-0BBD-4DD0-909C-E937FDC72744";       // 9

constexpr TServiceDef EmitentServiceDef(TServiceFormCreator CreateForm) {
  return {EmitentServiceName, EmitentServiceName, EmitentServiceIcon, EmitentReportTable.Reports, EmitentAccessList,
          CreateForm};
}

// The box of an unknown service: "сервис "GUID" не найден", no owner, no
// caption, the error icon.
void ShowEmitentServiceNotFound(const char* ServiceGUID);
