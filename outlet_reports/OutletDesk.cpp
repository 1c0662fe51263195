// OutletDesk: the outlet-reports plug-in. One service, whose window is
// TRepPosFrm_2, with nine rights and 36 reports.
#include "WinResources.h"
#include "uRepPosFrm_2.h"
#include "uRepPosTables.h"
#include "uServiceEntry.h"

namespace {

const TServiceDef Services[] = {OutletServiceDef(&NewServiceForm<TRepPosFrm_2>)};

const TServiceTables Tables(OutletServiceList, Services);

const TIconResource Icon1(OutletServiceIcon);

}  // namespace

ZK_SERVICE_ENTRY_POINTS(Tables)
ZK_ACCESS_LIST_ENTRY_POINT(Tables)
