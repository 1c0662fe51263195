// OutletDesk's service tables as the exports hand them to the host.
#include "uRepPosTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "MessageBoxService.h"

namespace {

// Checks the constant tables of the outlet service and the lookups that find entries in them by
// service GUID. One service definition is wrapped into a table set that the tests share, so each
// lookup goes through the same two lists. The lookup tests go from a GUID to the service's
// attributes, rights or reports, while the hint test reads the report rows directly.
const TServiceDef Services[] = {OutletServiceDef(nullptr)};
const TServiceTables Tables(OutletServiceList, Services);
// Opens with its own line break, so it can be appended to a hint that already has one or two
// lines.
const std::string RightsLine = "\r\n (с учетом прав доступа персонала к клиентам)";

// The fallback is not silent: each of the three failed lookups shows one message. The attributes
// still come back filled from the only service, while the two list lookups return null, also for a
// null GUID.
TEST(OutletServiceTables, OneServiceWhoseUnknownGuidFallsBackToIt) {
  EXPECT_STREQ(OutletServiceList[0], "70EC556C-1905-4291-ADC1-A6BFFE9D232E");
  EXPECT_EQ(OutletServiceList[1], nullptr);
  TScriptedMessageBoxes boxes;
  TServiceAttribute attr{};
  ServiceAttributeOf(Tables, &attr, "00000000-0000-0000-0000-000000000000");
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_NE(boxes.Shown[0].Text.find("00000000-0000-0000-0000-000000000000"), std::string::npos);
  EXPECT_STREQ(attr.Name, "Отчеты по точкам обслуживания");
  EXPECT_STREQ(attr.Caption, "Отчеты по точкам обслуживания");
  EXPECT_STREQ(attr.IconName, "ICON1");
  EXPECT_EQ(ReportListOf(Tables, "x"), nullptr);
  EXPECT_EQ(AccessListOf(Tables, nullptr), nullptr);
  EXPECT_EQ(boxes.Shown.size(), 3u);
}

TEST(OutletServiceTables, NineRightsInTheOrderOfTheRightsString) {
  // The GUID is given in lower case although the list holds it in upper case, so the lookup has to
  // ignore case.
  const TAccessEntry* access = AccessListOf(Tables, "70ec556c-1905-4291-adc1-a6bffe9d232e");
  ASSERT_EQ(access, OutletAccessList);
  const char* names[] = {"Добавление Группы ТО",     "Редактирование Группы ТО",   "Удаление группы ТО",
                         "Добавление ТО в группу",   "Удаление ТО из группы",      "Отмена НДС услуги на ТО",
                         "Рассылка отчетов по e-mail", "Редактирование эл.адреса",
                         "Смена признака \"Альтер. ед. изм.\""};
  // Ids start at 1 while rows start at 0, so row 0 has Id 1 and row 8 has Id 9. Service is
  // compared by address: it must point at the list's slot, not at an equal string.
  for (int i = 0; i < OutletAccessCount; ++i) {
    EXPECT_EQ(access[i].Id, i + 1);
    EXPECT_EQ(access[i].Service, &OutletServiceList[0]);
    EXPECT_STREQ(access[i].Name, names[i]);
  }
  // Row 9 closes the list with Id -1 and a null name.
  EXPECT_EQ(access[9].Id, -1);
  EXPECT_EQ(access[9].Name, nullptr);
}

TEST(OutletServiceTables, ThirtySixReportsThenNilsThenTheirFlags) {
  const TReportEntry* reports = ReportListOf(Tables, OutletServiceList[0]);
  ASSERT_EQ(reports, OutletReports.Rows);
  // A set drops repeats, so a size of 36 proves that no two reports share a GUID.
  std::set<std::string> guids;
  for (int i = 0; i < OutletReportCount; ++i) {
    ASSERT_NE(reports[i].GUID, nullptr) << i;
    EXPECT_EQ(std::strlen(reports[i].GUID), 36u) << i;
    guids.insert(reports[i].GUID);
  }
  EXPECT_EQ(guids.size(), 36u);
  EXPECT_EQ(reports[36].GUID, nullptr);
  EXPECT_EQ(reports[36].Hint, nullptr);
  // The flags sit right behind the closing row.
  EXPECT_EQ(static_cast<const void*>(&reports[37]), static_cast<const void*>(OutletReports.ReportClientRightsFlags));
  // Zero-based report indexes. An index outside 0 to 35 must give 0 as well, which the two calls
  // after the loop check at both ends.
  const std::set<int> flagged = {0, 2, 3, 4, 5, 6, 8, 10, 13, 15, 19, 21, 27, 28};
  for (int i = 0; i < OutletReportCount; ++i) EXPECT_EQ(ReportClientRightsFlag(i), flagged.count(i) ? 1u : 0u) << i;
  EXPECT_EQ(ReportClientRightsFlag(-1), 0u);
  EXPECT_EQ(ReportClientRightsFlag(36), 0u);
}

TEST(OutletServiceTables, FlaggedHintsCarryTheRightsLineExceptReportFive) {
  struct TCase {
    int Index;
    const char* Name;
    std::string Hint;
  };
  // Reports 0, 3, 5 and 28 are flagged, and of these just 5 lacks the rights line. Reports 1, 7,
  // 20 and 35 are unflagged and must not have it.
  for (const TCase& c : {
           TCase{0, "Оборот по услугам", "Отчет, содержащий информацию об обороте по услугам" + RightsLine},
           TCase{1, "Оборот по ценам", "Отчет, содержащий информацию об обороте по ценам"},
           TCase{3, "Оборот по услугам с учетом смен на терминале",
                 "Отчет, содержащий информацию об обороте по услугам\r\nс учетом смен на терминале" + RightsLine},
           TCase{5, "Оборот по обслуживанию", "Отчет, содержащий информацию об обороте по обслуживаниям"},
           TCase{7, "Кредитование на ТО", "Кредитование на ТО"},
           TCase{20, "Заблокированные эмитенты", "Список заблокированных эмитентов в разрезе собственных ТО"},
           TCase{28, "Оборот по услугам-2", "Оборот по услугам" + RightsLine},
           TCase{35, "Отчет по скидкам на ТО", "Отчет по скидкам на ТО"}}) {
    EXPECT_STREQ(OutletReports.Rows[c.Index].Name, c.Name) << c.Index;
    EXPECT_EQ(OutletReports.Rows[c.Index].Hint, c.Hint) << c.Index;
  }
}

}  // namespace
