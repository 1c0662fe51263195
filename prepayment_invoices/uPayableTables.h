// AdvanceDesk's service tables: its one service "Выставление счетов", the
// five reports (the row is the report index the factory switches on) and
// the eight access rights, whose order is the order of the rights string.
#pragma once

#include "uServiceEntry.h"

inline constexpr int PayableReportCount = 5;
inline constexpr int PayableAccessCount = 8;

extern const char* const PayableServiceList[2];
extern const TReportEntry PayableReportList[PayableReportCount + 1];
extern const TAccessEntry PayableAccessList[PayableAccessCount + 1];

inline constexpr const char* PayableServiceName = "Выставление счетов";
inline constexpr const char* PayableServiceIcon = "ICON1";

inline constexpr const char* PayableCreateReportGUID = "5EBE55E8-FCB7-429B-8B02-DA21DC6521C2";   // 0
inline constexpr const char* PayableInvoiceReportGUID = "CADE31BE-D803-4794-B1F7-57D215574C9E";  // 1
inline constexpr const char* PayableTaxReportGUID = "658F8B12-03B1-457A-A5F2-C8EA64D51C70";      // 2
inline constexpr const char* PayableWaybillReportGUID = "87DDB8DD-35C6-47A4-B4AB-52B87A299E25";  // 3
inline constexpr const char* PayableRegisterReportGUID = "5EBF5456-E8A9-4986-A981-6810ABF50349"; // 4

// The rights, by their row (1-based) in the access table.
enum TPayableRight {
  prCreate = 1,
  prEditOthers,
  prDeleteOthers,
  prIssueTaxInvoices,
  prLinkPayments,
  prEmail,
  prEditServices,
  prEditGroups
};
