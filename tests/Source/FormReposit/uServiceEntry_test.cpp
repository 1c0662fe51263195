/*
 * Exercises the lookup of a service by its GUID and the functions built on it, which return a
 * service's attributes, report list, access list or form. All tests read the same constant tables,
 * where a service's position in the GUID list is also its position in the definitions. Message
 * boxes are recorded by the fixture instead of being answered by hand, so a test can check that a
 * failed lookup reports itself once and a successful one stays silent.
 */
#include "uServiceEntry.h"

#include <gtest/gtest.h>

#include "MessageBoxService.h"

namespace {

// Two services, the second without reports and rights; no window class is
// needed to look them up.
const char* const ServiceList[] = {"0F572AB2-72DA-11D6-B3C3-008048B74763", "1A2B3C4D-0000-1111-2222-333344445555",
                                   nullptr};
const TReportEntry Reports[] = {{"5B0C1D2E-72DA-11D6-B3C3-008048B74763", "Оборот", "Оборот за период"},
                                {nullptr, nullptr, nullptr}};
// Each entry points at a slot of ServiceList, not at the GUID text. A test compares that address
// with the list Tables returns, so both must refer to this one array. The entry with Id -1 ends
// the list.
const TAccessEntry Access[] = {{1, &ServiceList[0], "Добавление Группы"}, {-1, nullptr, nullptr}};
const TServiceDef Services[] = {{"Общие Отчеты", "Общие отчеты", "ICON1", Reports, Access, nullptr},
                                {"Второй", "Второй сервис", "ICON2", nullptr, nullptr, nullptr}};
const TServiceTables Tables(ServiceList, Services);
// Only ICON1 is registered. ICON2 has no resource on purpose, which gives the null icon case.
const TIconResource Icon1("ICON1");

struct LookupCase {
  const char* GUID;
  int Index;
};

// Streaming a null char pointer is undefined, so the null case prints as "nil".
void PrintTo(const LookupCase& c, std::ostream* os) { *os << (c.GUID ? c.GUID : "nil"); }

class ServiceLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ServiceLookupTest, WholeTextIgnoringCase) { EXPECT_EQ(Tables.IndexOf(GetParam().GUID), GetParam().Index); }

// Letter case is the one difference tolerated: braces, a space at either end or a missing last
// character all give -1, as do empty and null.
INSTANTIATE_TEST_SUITE_P(Cases, ServiceLookupTest,
                         ::testing::Values(LookupCase{"0F572AB2-72DA-11D6-B3C3-008048B74763", 0},
                                           LookupCase{"0f572ab2-72da-11d6-b3c3-008048b74763", 0},
                                           LookupCase{"1A2B3C4D-0000-1111-2222-333344445555", 1},
                                           LookupCase{"{0F572AB2-72DA-11D6-B3C3-008048B74763}", -1},
                                           LookupCase{" 0F572AB2-72DA-11D6-B3C3-008048B74763", -1},
                                           LookupCase{"0F572AB2-72DA-11D6-B3C3-008048B74763 ", -1},
                                           LookupCase{"0F572AB2-72DA-11D6-B3C3-008048B7476", -1},
                                           LookupCase{"", -1}, LookupCase{nullptr, -1}));

class ServiceEntryTest : public ::testing::Test {
 protected:
  // Requires exactly one recorded box, so a test that makes several failing calls has to clear
  // Boxes.Shown between them.
  void ExpectNotFoundBox(const std::string& GUID) {
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    const TMessageBoxInfo& box = Boxes.Shown[0];
    EXPECT_EQ(box.Owner, nullptr);
    EXPECT_EQ(box.Caption, "");
    EXPECT_EQ(box.Flags, MB_ICONERROR);
    EXPECT_EQ(box.Text, "Сервис " + GUID + " не найден");
  }

  TScriptedMessageBoxes Boxes;
};

TEST_F(ServiceEntryTest, AttributesOfAServiceWithItsIcon) {
  TServiceAttribute attr;
  ServiceAttributeOf(Tables, &attr, "1a2b3c4d-0000-1111-2222-333344445555");
  EXPECT_STREQ(attr.Name, "Второй");
  EXPECT_STREQ(attr.Caption, "Второй сервис");
  EXPECT_STREQ(attr.IconName, "ICON2");
  EXPECT_EQ(attr.Icon, nullptr);  // no such icon among the resources
  // Reuses attr, so the call must also replace the null icon left by the previous one.
  ServiceAttributeOf(Tables, &attr, ServiceList[0]);
  EXPECT_EQ(attr.Icon, LoadIcon(Icon1.Module(), "ICON1"));
  EXPECT_NE(attr.Icon, nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(ServiceEntryTest, UnknownServiceShowsTheBoxOnceAndGivesTheFirstServicesAttributes) {
  TServiceAttribute attr;
  // The braces make the lookup give -1, yet the attributes filled in are those of index 0.
  ServiceAttributeOf(Tables, &attr, "{0F572AB2-72DA-11D6-B3C3-008048B74763}");
  ExpectNotFoundBox("{0F572AB2-72DA-11D6-B3C3-008048B74763}");
  EXPECT_STREQ(attr.Name, "Общие Отчеты");
  EXPECT_STREQ(attr.Caption, "Общие отчеты");
  EXPECT_STREQ(attr.IconName, "ICON1");
  EXPECT_NE(attr.Icon, nullptr);
}

TEST_F(ServiceEntryTest, TablesOfAService) {
  EXPECT_EQ(ReportListOf(Tables, ServiceList[0]), Reports);
  const TAccessEntry* access = AccessListOf(Tables, ServiceList[0]);
  ASSERT_EQ(access, Access);
  EXPECT_EQ(access[0].Service, &Tables.ServiceList()[0]);
  EXPECT_EQ(access[1].Id, -1);
  // A service without reports or rights: nil, and no box.
  EXPECT_EQ(ReportListOf(Tables, ServiceList[1]), nullptr);
  EXPECT_EQ(AccessListOf(Tables, ServiceList[1]), nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(ServiceEntryTest, UnknownServiceHasNoTablesAndNoWindow) {
  EXPECT_EQ(ReportListOf(Tables, "X"), nullptr);
  ExpectNotFoundBox("X");
  Boxes.Shown.clear();
  EXPECT_EQ(AccessListOf(Tables, "X"), nullptr);
  ExpectNotFoundBox("X");
  Boxes.Shown.clear();
  EXPECT_EQ(InitServiceFormOf(Tables, "X", "1", nullptr), nullptr);
  ExpectNotFoundBox("X");
}

}  // namespace
