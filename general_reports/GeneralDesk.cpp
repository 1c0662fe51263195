// GeneralDesk: the general-reports plug-in. One service, whose window is
// TComReportFrm, with six rights and 45 reports.
#include "WinResources.h"
#include "uComReportFrm.h"
#include "uComReportTables.h"
#include "uServiceEntry.h"

namespace {

const TServiceDef Services[] = {GeneralServiceDef(&NewServiceForm<TComReportFrm>)};

const TServiceTables Tables(GeneralServiceList, Services);

const TIconResource Icon1(GeneralServiceIcon);

}  // namespace

ZK_SERVICE_ENTRY_POINTS(Tables)
ZK_ACCESS_LIST_ENTRY_POINT(Tables)
