// AdvanceDesk: the invoicing plug-in. One service, whose window is
// TfmPayableAccount, with eight rights and five reports.
#include "WinResources.h"
#include "ufmPayableAccount.h"
#include "uPayableTables.h"

namespace {

const TServiceDef Services[] = {{PayableServiceName, PayableServiceName, PayableServiceIcon, PayableReportList,
                                 PayableAccessList, &NewServiceForm<TfmPayableAccount>}};

const TServiceTables Tables(PayableServiceList, Services);

const TIconResource Icon1(PayableServiceIcon);

}  // namespace

ZK_SERVICE_ENTRY_POINTS(Tables)
ZK_ACCESS_LIST_ENTRY_POINT(Tables)
