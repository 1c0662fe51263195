// RebateDesk as the console meets it: its five services and their tables
// through the exported entry points (loaded with dlopen), and the services
// whose windows are not built yet.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cctype>

#include "../Source/ComUnits/TestHostFolder.h"
#include "MessageBoxService.h"
#include "uPluginABI.h"

namespace {

const char* const Services[] = {"59BE1079-D141-43F2-8F81-A480D1A721FF", "26C16714-95A1-4C30-8E0B-4D45CDAA78E1",
                                "CD64D8D2-2668-4164-9D2F-ABAC378DE528", "781BC376-4EB8-43A9-9EA9-7A68D224ED95",
                                "35074B18-8B40-4B9F-9584-AC0286627513"};

class RebateDeskPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Handle = dlopen(ZK_REBATEDESK_PLUGIN, RTLD_NOW);
    ASSERT_NE(Handle, nullptr);
  }
  void TearDown() override {
    if (Handle) dlclose(Handle);
  }
  template <class T>
  T Entry(const char* Name) {
    return reinterpret_cast<T>(dlsym(Handle, Name));
  }
  int Reports(const char* GUID) {
    auto reports = Entry<TGetReportListProc>("GetReportList")(GUID);
    if (!reports) return -1;
    int count = 0;
    while (reports[count].GUID) ++count;
    return count;
  }
  int Rights(const char* GUID) {
    auto rights = Entry<TGetAccessListProc>("GetAccessList")(GUID);
    if (!rights) return -1;
    int count = 0;
    while (rights[count].Id != -1) {
      EXPECT_EQ(rights[count].Id, count + 1);
      EXPECT_STREQ(*rights[count].Service, GUID);
      ++count;
    }
    return count;
  }

  void* Handle = nullptr;
  TScriptedMessageBoxes Boxes;
};

TEST_F(RebateDeskPluginTest, FiveServicesWithTheirReportsAndRights) {
  auto list = Entry<TGetServiceListProc>("GetServiceList")();
  ASSERT_NE(list, nullptr);
  int count = 0;
  while (list[count]) {
    EXPECT_STREQ(list[count], Services[count]);
    ++count;
  }
  EXPECT_EQ(count, 5);
  const struct {
    int Reports, Rights;
  } expected[] = {{4, 4}, {-1, 0}, {2, 1}, {3, 0}, {3, 3}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Reports(Services[i]), expected[i].Reports) << i;
    EXPECT_EQ(Rights(Services[i]), expected[i].Rights) << i;
  }
  // The time-correction service shows the tariff reports, the very table of service 3.
  EXPECT_EQ(Entry<TGetReportListProc>("GetReportList")(Services[3]),
            Entry<TGetReportListProc>("GetReportList")(Services[4]));
  auto compensation = Entry<TGetReportListProc>("GetReportList")(Services[0]);
  EXPECT_STREQ(compensation[2].Hint, "\"Оборот по эмитентам/ТО\" либо \"Оборот по эмитентам/ТО и услугам\"");
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(RebateDeskPluginTest, LowerCaseFindsTheServiceAndAnUnknownOneGetsTheBoxAndServiceZero) {
  std::string lower = Services[2];
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  TServiceAttribute attr{};
  Entry<TGetServiceAttributeProc>("GetServiceAttribute")(&attr, lower.c_str());
  EXPECT_STREQ(attr.Name, "Отложенные пополнения");
  EXPECT_STREQ(attr.IconName, "ICO_POSTPONED_ADD");
  EXPECT_TRUE(Boxes.Shown.empty());

  Entry<TGetServiceAttributeProc>("GetServiceAttribute")(&attr, "{NO-SUCH}");
  EXPECT_STREQ(attr.Name, "Тарифы скидок клиентов");
  EXPECT_EQ(Entry<TGetReportListProc>("GetReportList")("{NO-SUCH}"), nullptr);
  EXPECT_EQ(Entry<TGetAccessListProc>("GetAccessList")("{NO-SUCH}"), nullptr);
  EXPECT_EQ(Entry<TInitServiceFormProc>("InitServiceForm")("{NO-SUCH}", "1", nullptr), nullptr);
  ASSERT_EQ(Boxes.Shown.size(), 4u);
  EXPECT_NE(Boxes.Shown[0].Text.find("{NO-SUCH}"), std::string::npos);
}

// Services 1 to 4 say that their windows are not built yet and give none.
// Every service has its window now: none answers that it is not built
// (without a console each window refuses to open).
TEST_F(RebateDeskPluginTest, NoServiceSaysNotBuiltYet) {
  for (int i = 1; i < 5; ++i) {
    EXPECT_ANY_THROW(Entry<TInitServiceFormProc>("InitServiceForm")(Services[i], "1", nullptr)) << i;
    for (const auto& box : Boxes.Shown) EXPECT_EQ(box.Text.find("еще не построен"), std::string::npos) << box.Text;
  }
}

}  // namespace
