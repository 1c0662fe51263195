// MetricsDesk: the statistical-reports plug-in. One service, whose window is
// TStatInfo_ZK, with 31 reports and no access rights of its own: the
// library exports no GetAccessList.
#include "WinResources.h"
#include "uStatInfoTables.h"
#include "uStatInfo_ZK.h"

namespace {

const TServiceDef Services[] = {StatServiceDef(&NewServiceForm<TStatInfo_ZK>)};

const TServiceTables Tables(StatServiceList, Services);

const TIconResource Icon1(StatServiceIcon);

}  // namespace

ZK_SERVICE_ENTRY_POINTS(Tables)
