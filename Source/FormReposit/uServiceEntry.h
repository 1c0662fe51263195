// The service entry of a plug-in: its service tables and the five exported
// functions over them.
//
// A plug-in describes its services once and lets the macros below define
// the exports:
//
//   const char* const ServiceList[] = {"0F572AB2-72DA-11D6-B3C3-008048B74763", nullptr};
//   const TAccessEntry AccessList[] = {{1, &ServiceList[0], "Добавление Группы"}, ..., {-1, nullptr, nullptr}};
//   const TServiceDef Services[] = {
//       {"Общие Отчеты", "Общие отчеты", "ICON1", ReportList, AccessList, &NewServiceForm<TfrmGeneral>}};
//   const TServiceTables Tables(ServiceList, Services);
//   ZK_SERVICE_ENTRY_POINTS(Tables)
//   ZK_ACCESS_LIST_ENTRY_POINT(Tables)   // only when the services have rights
//
// Plug-ins are built with hidden symbols (zk_add_plugin), so these five are
// all the host sees of them.
#pragma once

#include <cstddef>

#include "Forms.h"
#include "uPluginABI.h"

class TMainBaseForm;

// Creates the window of one service (TMainBaseForm::Create's arguments).
using TServiceFormCreator = TMainBaseForm* (*)(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                                               const char* AIconName);

// The creator of a window class: constructor and creation steps (Forms.h
// CreateComponent); a failure frees the half-made window and goes on.
template <class TServiceForm>
TMainBaseForm* NewServiceForm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                              const char* AIconName) {
  return CreateComponent<TServiceForm>(AMode, AHost, AServiceGUID, AIconName);
}

// One service, in the order of the service list.
struct TServiceDef {
  const char* Name;              // also the caption of its window
  const char* Caption;           // the menu text
  const char* IconName;          // its group icon among the plug-in's resources
  const TReportEntry* Reports;   // nullptr: no reports
  const TAccessEntry* Access;    // nullptr: no access rights
  TServiceFormCreator CreateForm;
};

// The service list (ended by nullptr) and one TServiceDef per service.
class TServiceTables {
 public:
  template <std::size_t N>
  constexpr TServiceTables(const char* const (&ServiceList)[N], const TServiceDef (&Services)[N - 1])
      : FServiceList(ServiceList), FServices(Services), FCount(static_cast<int>(N - 1)) {}

  const char* const* ServiceList() const { return FServiceList; }
  int Count() const { return FCount; }
  const TServiceDef& Service(int Index) const { return FServices[Index]; }
  // The index of the service (whole text, ignoring case); -1 when unknown.
  int IndexOf(const char* ServiceGUID) const;
  // The module that holds the tables: the plug-in, owner of the icons.
  HINSTANCE Instance() const { return ModuleInstanceOf(FServiceList); }

 private:
  const char* const* FServiceList;
  const TServiceDef* FServices;
  int FCount;
};

// The box of an unknown service: no owner, empty caption, the error icon.
void ShowServiceNotFound(const char* ServiceGUID);

// The work of the exports. An unknown service shows the box; then the
// attributes are the first service's and the tables nil.
void ServiceAttributeOf(const TServiceTables& Tables, TServiceAttribute* Attr, const char* ServiceGUID);
const TReportEntry* ReportListOf(const TServiceTables& Tables, const char* ServiceGUID);
const TAccessEntry* AccessListOf(const TServiceTables& Tables, const char* ServiceGUID);
// The service's window, captioned with the service's name, or nil for an
// unknown service. Failures of the window's creation pass to the caller.
TForm* InitServiceFormOf(const TServiceTables& Tables, const char* ServiceGUID, const char* Mode, IServiceHost* Host);

#define ZK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

#define ZK_SERVICE_ENTRY_POINTS(Tables)                                                           \
  ZK_PLUGIN_EXPORT const char* const* GetServiceList() { return (Tables).ServiceList(); }         \
  ZK_PLUGIN_EXPORT void GetServiceAttribute(TServiceAttribute* Attr, const char* ServiceGUID) {   \
    ServiceAttributeOf((Tables), Attr, ServiceGUID);                                              \
  }                                                                                               \
  ZK_PLUGIN_EXPORT TForm* InitServiceForm(const char* ServiceGUID, const char* Mode,              \
                                          IServiceHost* Host) {                                   \
    return InitServiceFormOf((Tables), ServiceGUID, Mode, Host);                                  \
  }                                                                                               \
  ZK_PLUGIN_EXPORT const TReportEntry* GetReportList(const char* ServiceGUID) {                   \
    return ReportListOf((Tables), ServiceGUID);                                                   \
  }

#define ZK_ACCESS_LIST_ENTRY_POINT(Tables)                                      \
  ZK_PLUGIN_EXPORT const TAccessEntry* GetAccessList(const char* ServiceGUID) { \
    return AccessListOf((Tables), ServiceGUID);                                 \
  }
