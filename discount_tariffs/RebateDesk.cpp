// RebateDesk: client discount tariffs and their compensation. Five
// services from one library: the tariff editor with the compensation (0),
// discount information (1), the postponed top-ups (2), the tariff reports
// (3) and the time corrections (4).
#include "LangPack.h"
#include "Main.h"
#include "SysUtils.h"
#include "WinResources.h"
#include "uDTarifPeriodParam.h"
#include "uDiscontInfo.h"
#include "uFrmDTarifRep.h"
#include "uPostponed_Add.h"
#include "Windows.h"
#include "uRebateDeskTables.h"
#include "uRebateDeskTexts.h"

namespace {

// Row i takes entry i of the name and icon arrays, so the row order must match theirs. The report
// table may be nullptr, as for discount information, while a service without special rights still
// names EmptyAccessList. The last column creates the service's window.
const TServiceDef Services[RebateDeskServiceCount] = {
    {RebateDeskServiceNames[0], RebateDeskServiceNames[0], RebateDeskIconNames[0], CompensationReportTable,
     TariffAccessList, &NewServiceForm<TfmDTarif>},
    {RebateDeskServiceNames[1], RebateDeskServiceNames[1], RebateDeskIconNames[1], nullptr, EmptyAccessList,
     &NewServiceForm<TfmDiscontInfo>},
    {RebateDeskServiceNames[2], RebateDeskServiceNames[2], RebateDeskIconNames[2], PostponedReportTable,
     PostponedAccessList, &NewServiceForm<TfmPostponed_Add>},
    {RebateDeskServiceNames[3], RebateDeskServiceNames[3], RebateDeskIconNames[3], TariffReportTable, EmptyAccessList,
     &NewServiceForm<TFrmDTarifRep>},
    {RebateDeskServiceNames[4], RebateDeskServiceNames[4], RebateDeskIconNames[4], TariffReportTable,
     PeriodParamAccessList, &NewServiceForm<TfmDTarifPeriodParam>},
};

// Must stay below Services: objects of one source file are initialised in the order they are
// defined, and this one is built from that array.
const TServiceTables Tables(RebateDeskServiceList, Services);

// One entry per service icon. The array takes its size from this list and not from
// RebateDeskServiceCount, so a new service needs its entry added here by hand.
const TIconResource Icons[] = {TIconResource(RebateDeskIconNames[0]), TIconResource(RebateDeskIconNames[1]),
                               TIconResource(RebateDeskIconNames[2]), TIconResource(RebateDeskIconNames[3]),
                               TIconResource(RebateDeskIconNames[4])};

}  // namespace

ZK_PLUGIN_EXPORT const char* const* GetServiceList() { return Tables.ServiceList(); }

// Fills the structure that the caller supplies, looking the service up in Tables.
ZK_PLUGIN_EXPORT void GetServiceAttribute(TServiceAttribute* Attr, const char* ServiceGUID) {
  ServiceAttributeOf(Tables, Attr, ServiceGUID);
}

// A service whose window is not built yet says so and gives no window.
ZK_PLUGIN_EXPORT TForm* InitServiceForm(const char* ServiceGUID, const char* Mode, IServiceHost* Host) {
  const int index = Tables.IndexOf(ServiceGUID);
  if (index > 0 && !Tables.Service(index).CreateForm) {
    MessageBox(nullptr, Format(TranslateAplText(rdt::rstrServiceNotBuilt), {Tables.Service(index).Name}), "",
               MB_ICONERROR);
    return nullptr;
  }
  return InitServiceFormOf(Tables, ServiceGUID, Mode, Host);
}

// The fourth column of Services is the source, so two services here share one report table.
ZK_PLUGIN_EXPORT const TReportEntry* GetReportList(const char* ServiceGUID) {
  return ReportListOf(Tables, ServiceGUID);
}

// Takes the fifth column of Services, which names a list in every row.
ZK_PLUGIN_EXPORT const TAccessEntry* GetAccessList(const char* ServiceGUID) {
  return AccessListOf(Tables, ServiceGUID);
}
