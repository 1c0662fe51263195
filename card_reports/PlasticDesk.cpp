// PlasticDesk: the card-reports plug-in. One service, whose window is
// TCards, with eight rights and 31 reports.
#include "WinResources.h"
#include "uPlasticDesk.h"
#include "uPlasticDeskTables.h"
#include "uServiceEntry.h"

namespace {

const TServiceDef Services[] = {CardServiceDef(&NewServiceForm<TCards>)};

const TServiceTables Tables(CardServiceList, Services);

const TIconResource Icon1(CardServiceIcon);

}  // namespace

ZK_SERVICE_ENTRY_POINTS(Tables)
ZK_ACCESS_LIST_ENTRY_POINT(Tables)
