// IssuerDesk: the issuer-reports plug-in. One service, whose window is
// TEmitentFrm, with five rights and 13 reports. An unknown service GUID is
// answered with the plug-in's own box, a fixed text.
#include "WinResources.h"
#include "uEmitentFrm.h"
#include "uEmitentTables.h"

namespace {

const TServiceDef Services[] = {EmitentServiceDef(&NewServiceForm<TEmitentFrm>)};

const TServiceTables Tables(EmitentServiceList, Services);

const TIconResource Icon1(EmitentServiceIcon);

// The service's GUID as the tables spell it; nullptr after the box.
const char* Known(const char* ServiceGUID) {
  if (Tables.IndexOf(ServiceGUID) >= 0) return EmitentServiceList[0];
  ShowEmitentServiceNotFound(ServiceGUID);
  return nullptr;
}

}  // namespace

ZK_PLUGIN_EXPORT const char* const* GetServiceList() { return Tables.ServiceList(); }

// An unknown service: the box, then the attributes of the one service.
ZK_PLUGIN_EXPORT void GetServiceAttribute(TServiceAttribute* Attr, const char* ServiceGUID) {
  const char* guid = Known(ServiceGUID);
  ServiceAttributeOf(Tables, Attr, guid ? guid : EmitentServiceList[0]);
}

ZK_PLUGIN_EXPORT TForm* InitServiceForm(const char* ServiceGUID, const char* Mode, IServiceHost* Host) {
  const char* guid = Known(ServiceGUID);
  return guid ? InitServiceFormOf(Tables, guid, Mode, Host) : nullptr;
}

ZK_PLUGIN_EXPORT const TReportEntry* GetReportList(const char* ServiceGUID) {
  const char* guid = Known(ServiceGUID);
  return guid ? ReportListOf(Tables, guid) : nullptr;
}

ZK_PLUGIN_EXPORT const TAccessEntry* GetAccessList(const char* ServiceGUID) {
  const char* guid = Known(ServiceGUID);
  return guid ? AccessListOf(Tables, guid) : nullptr;
}
