// ClientDesk: the client-reports plug-in. One service, whose window is
// TAmountFrm, with two rights and 70 reports.
#include "WinResources.h"
#include "uAmountFrm.h"
#include "uAmountTables.h"
#include "uServiceEntry.h"

namespace {

const TServiceDef Services[] = {AmountServiceDef(&NewServiceForm<TAmountFrm>)};

const TServiceTables Tables(AmountServiceList, Services);

const TIconResource Icon1(AmountServiceIcon);

}  // namespace

ZK_SERVICE_ENTRY_POINTS(Tables)
ZK_ACCESS_LIST_ENTRY_POINT(Tables)
