/*
 * Holds the constant data that describes the service: its GUID list, its reports with their
 * captions, and its access rights, plus the error box for an unknown service. The lists carry no
 * count but end in a closing row, null or -1, which must stay last. The access rows point into the
 * service list defined first.
 */
#include "uEmitentTables.h"

#include <string>

#include "Windows.h"

const char* const EmitentServiceList[2] = {"1A63A5C4-CA66-4386-846A-CA1F9B4FB0A9", nullptr};

namespace {

// For reports whose two captions are equal; rows 7 and 8 are written out because theirs differ.
constexpr TReportEntry Same(const char* GUID, const char* Caption) { return {GUID, Caption, Caption}; }

}  // namespace

// Moving or adding a row means changing the flags below, ModuleClasses, ReportPages and the switch
// of FormReport in the same way, since they all go by row number.
const TEmitentReportTable EmitentReportTable = {
    {
        Same(EmitentServiceReportGUID, "Оборот по услугам"),
        Same(EmitentPriceReportGUID, "Оборот по ценам"),
        Same(EmitentTrnReportGUID, "Оборот по обслуживанию"),
        Same("A68509CF-9D8C-4AEF-A516-07805A254126", "Оборот по группам ТО"),
        Same("DBA614F2-A3A9-4BB1-A0A8-5DAB24D77C6F", "Обслуживание по группам ТО"),
        Same("A38AEA41-C20B-4C53-A8A1-9732BE8BCE42", "Реализация на ТО по эмитентам"),
        Same("048AA64B-F9A7-4AB3-B496-8D3BE77017BD", "Оборот по обслуживанию - 2"),
        {"6FC88CDB-78FB-4153-8A4B-6113E528249F", "Оборот по клиентам",
         "Оборот по клиентам\r\n (с учетом прав доступа персонала к клиентам)"},
        {"229500EA-E723-4090-8B47-E9CD371DAD0A", "Разрешенные ТО",
         "Список собственных ТО, на которых разрешено обслуживание эмитента-партнера"},
        Same(EmitentClosingLetterGUID, "Письмо закрытия сверки"),
        Same("71488DD4-083E-4B7B-AB2D-56F5167CB647", "Оборот по ТО"),
        Same("C1AFC38A-3215-4FAF-9471-DEF0FE3D80F6", "Статистика по обслуживаниям группы клиентов"),
        Same("E31C0FF1-9856-481C-BAAC-3F46C8C6CB31", "Статистика по обслуживаниям эмитента"),
        {nullptr, nullptr, nullptr},
    },
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
};

const TAccessEntry EmitentAccessList[EmitentAccessCount + 1] = {
    {1, &EmitentServiceList[0], "Добавление Группы Эмитентов"},
    {2, &EmitentServiceList[0], "Редактирование Группы Эмитентов"},
    {3, &EmitentServiceList[0], "Удаление группы Эмитентов"},
    {4, &EmitentServiceList[0], "Добавление Эмитентов в группу"},
    {5, &EmitentServiceList[0], "Удаление Эмитентов из группы"},
    {-1, nullptr, nullptr},
};

void ShowEmitentServiceNotFound(const char* ServiceGUID) {
  // A null GUID is shown as empty quotes, because a std::string must not be built from a null
  // pointer.
  MessageBox(nullptr, std::string("сервис \"") + (ServiceGUID ? ServiceGUID : "") + "\" не найден", "", MB_ICONERROR);
}
