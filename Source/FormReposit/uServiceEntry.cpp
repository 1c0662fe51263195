/*
 * Answers the host's calls by finding a service's GUID in the service list and using the
 * definition at the same index, so both tables must keep one order. The attribute, report, access
 * and window functions share one lookup, which shows the not-found box itself.
 */
#include "uServiceEntry.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "uMainBaseForm.h"

int TServiceTables::IndexOf(const char* ServiceGUID) const {
  if (!ServiceGUID) return -1;
  // FCount leaves out the closing nullptr: an array of three entries gives 2, so index 2 is never
  // compared.
  for (int i = 0; i < FCount; ++i)
    if (CompareText(FServiceList[i], ServiceGUID) == 0) return i;
  return -1;
}

void ShowServiceNotFound(const char* ServiceGUID) {
  MessageBox(nullptr, Format(TranslateAplText(rstr_fmtmsg_ServiceIsNotFound), {ServiceGUID ? ServiceGUID : ""}),
             "", MB_ICONERROR);
}

namespace {

// The service's index, or -1 after the not-found box.
int LookUp(const TServiceTables& Tables, const char* ServiceGUID) {
  int index = Tables.IndexOf(ServiceGUID);
  if (index < 0) ShowServiceNotFound(ServiceGUID);
  return index;
}

}  // namespace

void ServiceAttributeOf(const TServiceTables& Tables, TServiceAttribute* Attr, const char* ServiceGUID) {
  // An index of -1 becomes 0, so Attr is filled in either case; the table needs at least one
  // service.
  const TServiceDef& service = Tables.Service(std::max(LookUp(Tables, ServiceGUID), 0));
  Attr->Name = service.Name;
  Attr->Caption = service.Caption;
  Attr->Icon = LoadIcon(Tables.Instance(), service.IconName);
  Attr->IconName = service.IconName;
}

const TReportEntry* ReportListOf(const TServiceTables& Tables, const char* ServiceGUID) {
  int index = LookUp(Tables, ServiceGUID);
  // A known service without reports also gives nullptr, but without the box.
  return index < 0 ? nullptr : Tables.Service(index).Reports;
}

const TAccessEntry* AccessListOf(const TServiceTables& Tables, const char* ServiceGUID) {
  int index = LookUp(Tables, ServiceGUID);
  return index < 0 ? nullptr : Tables.Service(index).Access;
}

TForm* InitServiceFormOf(const TServiceTables& Tables, const char* ServiceGUID, const char* Mode,
                         IServiceHost* Host) {
  int index = LookUp(Tables, ServiceGUID);
  if (index < 0) return nullptr;
  const TServiceDef& service = Tables.Service(index);
  // The window gets the table's own GUID, not the caller's spelling of it.
  TMainBaseForm* form = service.CreateForm(Mode ? Mode : "", Host, Tables.ServiceList()[index], service.IconName);
  // Set after creation, so it replaces any caption the window gave itself while being made.
  form->SetCaption(service.Name);
  return form;
}
