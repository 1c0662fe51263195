// Which file the running plug-in is, which service it offers first, and which
// report period a window starts with.
#pragma once

#include <string>

#include "DateTime.h"

// The plug-in the code runs in. The common units are shared by every
// plug-in, so a plug-in names itself when its library is loaded, with the
// address of any of its own functions (its GetServiceList export will do);
// nullptr forgets it. Code running in no plug-in (the host, tests) leaves it
// unset and counts as the program itself.
void SetServiceModule(const void* AddressInModule);

// The full file name of the plug-in library the code runs in, or of the
// program when it runs in none.
std::string GetServiceModuleName();

// The first GUID of the service list of a plug-in file, as its exported
// GetServiceList gives it; empty when the code runs in no plug-in. The file
// is loaded for the call and released again. A file that does not load
// raises Exception; one without the export is an assertion failure.
std::string GetServiceGUID(const std::string& ModuleFile);
// GetServiceGUID(GetServiceModuleName()): a plug-in with several services
// always answers with its first.
std::string GetOwnServiceGUID();

// By COM_SETTINGS DefRepPeriod: 0 the previous month, 1 the current month,
// from 00:00 of its first day to 23:59:59.999 of its last; any other value
// leaves both dates as they are.
void GetDefaultPeriod(TDateTime& BeginDate, TDateTime& EndDate);
// The same for the month of Today.
void GetDefaultPeriodOn(TDateTime Today, TDateTime& BeginDate, TDateTime& EndDate);

// The period a window starts with: the period stored under Key (the window's
// schema key of ComFormGFG.INI) when the debug switches ask for the last
// period, or when COM_SETTINGS CurrDay is on and it was stored today; else
// the default period.
void LoadReportPeriod(TDateTime& BeginDate, TDateTime& EndDate, const std::string& Key);
