// GeneralDesk's service tables as the exports hand them to the host.
#include "uComReportTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "MessageBoxService.h"

namespace {

// Services comes before Tables because objects in one file are initialized in the order they are
// declared, and Tables is constructed from it.
const TServiceDef Services[] = {GeneralServiceDef(nullptr)};
const TServiceTables Tables(GeneralServiceList, Services);

TEST(GeneralServiceTables, OneServiceWithItsAttributes) {
  EXPECT_STREQ(GeneralServiceList[0], "0F572AB2-72DA-11D6-B3C3-008048B74763");
  // The list ends with a null pointer, so a null at index 1 proves there is exactly one service.
  EXPECT_EQ(GeneralServiceList[1], nullptr);
  EXPECT_STREQ(Services[0].Name, "Общие Отчеты");
  EXPECT_STREQ(Services[0].Caption, "Общие отчеты");
  EXPECT_STREQ(Services[0].IconName, "ICON1");
}

TEST(GeneralServiceTables, SixRightsInTheOrderOfTheRightsString) {
  // The GUID is given in lower case while the list holds it in upper case, so the lookup has to
  // ignore case.
  const TAccessEntry* access = AccessListOf(Tables, "0f572ab2-72da-11d6-b3c3-008048b74763");
  ASSERT_EQ(access, GeneralAccessList);
  const char* captions[] = {"Добавление Группы", "Редактирование Группы", "Удаление группы",
                            "Добавление клиентов в группу", "Удаление клиентов из группы",
                            "Рассылка отчетов по e-mail"};
  // Ids start from 1: entry 0 has Id 1, entry 5 has Id 6. The captions array needs an entry for
  // each right counted.
  for (int i = 0; i < GeneralAccessCount; ++i) {
    EXPECT_EQ(access[i].Id, i + 1);
    // Compares addresses: an entry points at the list's slot, not at a copy of the GUID.
    EXPECT_EQ(access[i].Service, &GeneralServiceList[0]);
    EXPECT_STREQ(access[i].Name, captions[i]);
  }
  // The closing entry is marked by Id -1 as well as by its null pointers.
  EXPECT_EQ(access[6].Id, -1);
  EXPECT_EQ(access[6].Service, nullptr);
  EXPECT_EQ(access[6].Name, nullptr);
}

TEST(GeneralServiceTables, FortyFiveReportsClosedByNils) {
  const TReportEntry* reports = ReportListOf(Tables, GeneralServiceList[0]);
  ASSERT_EQ(reports, GeneralReportList);
  // The set drops repeats, so a size of 45 further down confirms both the count and that no GUID
  // occurs twice.
  std::set<std::string> guids;
  for (int i = 0; i < GeneralReportCount; ++i) {
    // Stops the test here, since strlen on a null pointer is undefined.
    ASSERT_NE(reports[i].GUID, nullptr) << i;
    EXPECT_EQ(std::strlen(reports[i].GUID), 36u) << i;
    guids.insert(reports[i].GUID);
    EXPECT_NE(reports[i].Name, nullptr);
    EXPECT_NE(reports[i].Hint, nullptr);
  }
  EXPECT_EQ(guids.size(), 45u);
  EXPECT_EQ(reports[45].GUID, nullptr);
  EXPECT_EQ(reports[45].Name, nullptr);
  EXPECT_EQ(reports[45].Hint, nullptr);
  struct TCase {
    int Index;
    const char *GUID, *Name, *Hint;
  };
  // In rows 17, 39 and 44 the name differs from the hint, so swapped columns would show; 44 is
  // also the last row before the nils.
  for (const TCase& c : {
           TCase{2, "8021CDAF-930A-4B36-A5AA-29777A7B41E9", "Оборот по услугам", "Оборот по услугам"},
           TCase{3, "D6923487-FD2B-4D2C-8DBD-F3774ABC922E", "Оборот по ТО", "Оборот по ТО"},
           TCase{6, "43FE96FC-657C-495A-BBD4-4AB2A1A42565", "Оборот по обслуживанию", "Оборот по обслуживанию"},
           TCase{17, "0C9D121E-ABC7-417F-8F86-AD85D05BBC08", "Дебиторская задолженность",
                 "Дебиторская задолженность - задолженность клиента перед эмитентом ZK"},
           TCase{39, "6E7BF0EF-21AB-4A7F-8B0D-3846EAC0A624", "Оборот по обслуживанию с учетом смен на терминалах-2",
                 "Оборот по обслуживанию с учетом смен на терминалах"},
           TCase{44, "2C354DDD-2A29-4C53-8C37-2A95D485E2CD", "Тарифы клиентов ЛСК",
                 "Тарифы ЛСК, закрепленные за клиентами"}}) {
    EXPECT_STREQ(reports[c.Index].GUID, c.GUID) << c.Index;
    EXPECT_STREQ(reports[c.Index].Name, c.Name) << c.Index;
    EXPECT_STREQ(reports[c.Index].Hint, c.Hint) << c.Index;
  }
}

TEST(GeneralServiceTables, AnotherServiceHasNoTables) {
  // Declared before the lookups so that it receives their messages: two failed lookups, one with a
  // null GUID, leave two.
  TScriptedMessageBoxes boxes;
  EXPECT_EQ(ReportListOf(Tables, "B9796FD6-D17D-4805-BC1A-2F09B1268484"), nullptr);
  EXPECT_EQ(AccessListOf(Tables, nullptr), nullptr);
  EXPECT_EQ(boxes.Shown.size(), 2u);
}

}  // namespace
