// PlasticDesk's service tables as the exports hand them to the host.
#include "uPlasticDeskTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "MessageBoxService.h"
#include "uPluginABI.h"

namespace {

// Checks the static tables through which a host learns a plug-in's rights, reports and service
// attributes, all looked up through one shared TServiceTables. The lists are walked by index up to
// a closing entry, so the tests pin counts, order and terminators. Lookups with an unknown service
// are checked for the message box as well as the result.
const TServiceDef Services[] = {CardServiceDef(nullptr)};
const TServiceTables Tables(CardServiceList, Services);

TEST(CardServiceTables, EightRightsAndThirtyOneReportsClosedByNils) {
  const TAccessEntry* access = AccessListOf(Tables, "283035e9-2dcb-4a7a-a282-dcf2b6bbfe45");
  ASSERT_EQ(access, CardAccessList);
  // Ids count from 1 while the index counts from 0, and each entry must point at the service
  // record itself, not at an equal copy.
  for (int i = 0; i < CardAccessCount; ++i) {
    EXPECT_EQ(access[i].Id, i + 1);
    EXPECT_EQ(access[i].Service, &CardServiceList[0]);
  }
  EXPECT_STREQ(access[7].Name, "Удалить акт из журнала");
  EXPECT_EQ(access[8].Id, -1);
  EXPECT_EQ(access[8].Name, nullptr);

  const TReportEntry* reports = ReportListOf(Tables, CardServiceList[0]);
  ASSERT_EQ(reports, CardReportList);
  std::set<std::string> guids;
  // The set drops repeats, so 31 left in it means that no two reports share a GUID.
  for (int i = 0; i < CardReportCount; ++i) guids.insert(reports[i].GUID);
  EXPECT_EQ(guids.size(), 31u);
  EXPECT_EQ(reports[31].GUID, nullptr);
  struct TCase {
    int Index;
    const char *GUID, *Name, *Hint;
  };
  // Row 9 has a hint that differs from its name, so mixing up the two columns would show there.
  for (const TCase& c : {TCase{0, "53512536-8226-42E0-BF37-507C3B54B587", "Кошельки карт", "Кошельки карт"},
                         TCase{9, "5C984A79-A9E9-4EB1-A42F-C4029D601EC6", "Акт приема-передачи Топливных карт",
                               "Акт приема-передачи Топливных карт (с пин-кодами карт)"},
                         TCase{30, "D5BD3238-61C4-424D-ABE4-DFEC46614A88", "Акт приема-передачи карт(тип D)",
                               "Акт приема-передачи карт(тип D)"}}) {
    EXPECT_STREQ(reports[c.Index].GUID, c.GUID);
    EXPECT_STREQ(reports[c.Index].Name, c.Name);
    EXPECT_STREQ(reports[c.Index].Hint, c.Hint);
  }
}

TEST(CardServiceTables, AnUnknownServiceGetsTheBoxAndStillTheCardServicesAttributes) {
  TScriptedMessageBoxes boxes;
  TServiceAttribute attr;
  ServiceAttributeOf(Tables, &attr, "B9796FD6-D17D-4805-BC1A-2F09B1268484");
  EXPECT_EQ(boxes.Shown.size(), 1u);
  EXPECT_STREQ(attr.Name, "Отчеты по картам");
  EXPECT_STREQ(attr.IconName, "ICON1");
  // The report list has no fallback as the attributes do, and each failed lookup shows its own
  // box.
  EXPECT_EQ(ReportListOf(Tables, "B9796FD6-D17D-4805-BC1A-2F09B1268484"), nullptr);
  EXPECT_EQ(boxes.Shown.size(), 2u);
}

}  // namespace
