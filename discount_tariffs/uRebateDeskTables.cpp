/*
 * Constant tables that describe the services, their reports and their rights. The service index
 * ties the first three arrays together: index 2 gives the third GUID, the name "Отложенные
 * пополнения" and the icon ICO_POSTPONED_ADD. The access lists point into RebateDeskServiceList by
 * that index, so moving a GUID there means changing them too. The report and access tables end
 * with a closing row, while the name and icon arrays have none and need RebateDeskServiceCount as
 * their bound.
 */
#include "uRebateDeskTables.h"

const char* const RebateDeskServiceList[RebateDeskServiceCount + 1] = {
    "59BE1079-D141-43F2-8F81-A480D1A721FF", "26C16714-95A1-4C30-8E0B-4D45CDAA78E1",
    "CD64D8D2-2668-4164-9D2F-ABAC378DE528", "781BC376-4EB8-43A9-9EA9-7A68D224ED95",
    "35074B18-8B40-4B9F-9584-AC0286627513", nullptr};

const char* const RebateDeskServiceNames[RebateDeskServiceCount] = {
    "Тарифы скидок клиентов", "Информация по скидкам", "Отложенные пополнения",
    "Отчеты по тарифам скидок клиентов (ZK)", "Тарифы скидок - поправки по времени"};

const char* const RebateDeskIconNames[RebateDeskServiceCount] = {"ICO_DIS", "ICO_DIS_INFO", "ICO_POSTPONED_ADD",
                                                                 "ICO_DIS_REP", "ICO_DIS_PERPAR"};

namespace {

// For a report whose two texts coincide; an entry where they differ is written out in full.
constexpr TReportEntry Same(const char* GUID, const char* Caption) { return {GUID, Caption, Caption}; }

}  // namespace

const TReportEntry CompensationReportTable[CompensationReportCount + 1] = {
    Same("8AF2F8A2-DA3B-42C8-8D52-47B4367CD1AD", "Отчет по обслуживанию"),
    Same("1E4B4D5C-13BC-475F-9F00-2AF8301B4B1E", "Оборот по услугам"),
    {"4F0FD17A-064A-438C-9C27-783FC20C8E20", "Оборот по эмитентам/ТО (и услугам)",
     "\"Оборот по эмитентам/ТО\" либо \"Оборот по эмитентам/ТО и услугам\""},
    Same("00060C83-2718-41D3-B63F-E0ABA7BF3161", "Итоговый оборот"),
    {nullptr, nullptr, nullptr},
};

// The row number is the report number the postponed top-ups window goes by, 0 for the list and 1
// for the creation, so the rows cannot be swapped alone.
const TReportEntry PostponedReportTable[3] = {
    {"69959051-B554-4282-8CCD-DDD90B6786F7", "ОП клиентов", "Отложенные пополнения клиентов"},
    {"515A82E1-BABE-41C0-926B-DEF986085A1E", "Формирование ОП", "Запуск процедуры формирования ОП"},
    {nullptr, nullptr, nullptr},
};

const TReportEntry TariffReportTable[4] = {
    {"BDFD3D42-0CBB-4593-B5DC-99937AE895AB", "Оборот по клиентам",
     "Отчет по обслуживаниям клиентов по выбранным тарифам скидок"},
    {"67CC0F31-7C8E-449E-A63B-264F89BDC9FB", "Оборот по ТО", "Отчет по обслуживаниям на ТО по выбранным тарифам скидок"},
    {"9075939D-065F-4D1C-99BC-814418E63DC5", "Оборот по услугам", "Оборот по услугам по выбранным тарифам скидок"},
    {nullptr, nullptr, nullptr},
};

// The ids 1 to 4 match TTariffRight and have to change together with it.
const TAccessEntry TariffAccessList[5] = {
    {1, &RebateDeskServiceList[0], "Добавление тарифа"},
    {2, &RebateDeskServiceList[0], "Изменение тарифа"},
    {3, &RebateDeskServiceList[0], "Проведение компенсации"},
    {4, &RebateDeskServiceList[0], "Удаление тарифа"},
    {-1, nullptr, nullptr},
};

const TAccessEntry PostponedAccessList[2] = {
    {1, &RebateDeskServiceList[2], "Формирование ОП"},
    {-1, nullptr, nullptr},
};

const TAccessEntry PeriodParamAccessList[4] = {
    {1, &RebateDeskServiceList[4], "Добавление поправки по времени"},
    {2, &RebateDeskServiceList[4], "Изменение поправки по времени"},
    {3, &RebateDeskServiceList[4], "Удаление поправки по времени"},
    {-1, nullptr, nullptr},
};

// Holds just the closing row, so a walk up to -1 finds no rights.
const TAccessEntry EmptyAccessList[1] = {{-1, nullptr, nullptr}};
