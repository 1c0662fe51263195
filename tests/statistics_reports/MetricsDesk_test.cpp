// MetricsDesk: its tables through the exported entry points (no
// GetAccessList), and the statistics window's temporary selections of
// reports 5 and 25, which never leave an earlier run's rows behind.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cctype>
#include <memory>
#include <set>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "Pickers.h"
#include "uPluginABI.h"
#include "uStatInfo_ZK.h"

namespace {

// One test loads the built plug-in as a shared library and reads the raw memory its report list
// points to. The others drive a live statistics window over a test session with scripted pickers.
// They plant rows in X$TEMP_SECONDARY_ID, form a report through the window and count what is left
// under each TYPE. The planting has to come before the forming, since only a row that was there
// beforehand can show that the run cleared it.
const std::string ServiceGUID = "DA178F2B-5155-474E-B06C-4F290928CD18";

int Count(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.Fields().Fields(0)->AsInteger();
}

TEST(MetricsDeskPlugin, ThirtyOneReportsTheirFlagsAndNoAccessList) {
  TScriptedMessageBoxes boxes;
  void* handle = dlopen(ZK_METRICSDESK_PLUGIN, RTLD_NOW);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(dlsym(handle, "GetAccessList"), nullptr);
  std::string lower = ServiceGUID;
  // The GUID goes in with lower-case letters, unlike the constant; the cast keeps tolower's
  // argument in its valid range.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  auto list = reinterpret_cast<TGetReportListProc>(dlsym(handle, "GetReportList"))(lower.c_str());
  ASSERT_NE(list, nullptr);
  int count = 0;
  while (list[count].GUID) ++count;
  EXPECT_EQ(count, 31);
  // The flags lie right behind the terminating entry: with 31 reports list[31] has the null GUID,
  // so the int32_t values start at list[32], one per report in list order.
  const auto* flags = reinterpret_cast<const int32_t*>(&list[count + 1]);
  const std::set<int> marked{1, 2, 3, 4, 7, 12, 14, 17, 23, 27, 28, 29};
  for (int i = 0; i < 31; ++i) EXPECT_EQ(flags[i], marked.count(i) ? 1 : 0) << i;
  EXPECT_STREQ(list[2].Hint, "Транзит за период, собственные клиенты на чужих ТО \r\n (с учетом прав доступа персонала к клиентам)");
  EXPECT_TRUE(boxes.Shown.empty());
  dlclose(handle);
}

class StatWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    PickerLib::SetPickerDriver(&Picker);
    Window = CreateComponent<TStatInfo_ZK>("", nullptr, StatServiceList[0], "ICON1");
    Window->Show();
  }
  // The window goes first, while the session, host and picker it was set up with still exist; the
  // host goes before the session whose pointer it was given.
  void TearDown() override {
    Window->Free();
    PickerLib::SetPickerDriver(nullptr);
    Host.reset();
    Session.reset();
  }
  void Stale(const char* Type) {
    Session->Connection().ExecSQL("INSERT INTO X$TEMP_SECONDARY_ID (TYPE, ID, SID) VALUES (:T, 999, 1)",
                                  {{"T", Variant(Type)}});
  }
  // Counts whatever the ID or SID, so a stale row left beside new ones shows up in the figure.
  int Rows(const char* Type) {
    return Count(*Session, std::string("SELECT COUNT(*) FROM X$TEMP_SECONDARY_ID WHERE TYPE = '") + Type + "'");
  }
  void Form(int Index) {
    TRepCaptionItem item(StatReportTable.Reports[Index].GUID, StatReportTable.Reports[Index].Name, 0, Index);
    Window->FormReport(&item);
  }

  TScriptedMessageBoxes Boxes;
  PickerLib::TScriptedPickerDriver Picker;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TStatInfo_ZK* Window = nullptr;
};

// An earlier run's rows go, also when "Все" is chosen.
TEST_F(StatWindowTest, ReportFiveClearsTheClientKeyAndWritesOnlyARealChoice) {
  Stale("REP_STAT_CLIENT");
  Form(5);
  EXPECT_EQ(Rows("REP_STAT_CLIENT"), 0);
  Window->rgCardTrnDayClientFilter->SetOperatorValue("Клиенты");
  // The answer is queued before the click that asks for it.
  Picker.Answers.push_back(std::vector<std::string>{"1", "2"});
  Window->edpanCardTrnDayClient->SetOperatorValue("click");
  // One stale row plus two chosen clients would make 3, so the 2 expected below proves that the
  // clear comes before the write.
  Stale("REP_STAT_CLIENT");
  Form(5);
  EXPECT_EQ(Rows("REP_STAT_CLIENT"), 2);
  Window->rgCardTrnDayClientFilter->SetOperatorValue("Все");
  Form(5);
  EXPECT_EQ(Rows("REP_STAT_CLIENT"), 0);
}

TEST_F(StatWindowTest, ReportTwentyFiveClearsEveryKeyItDoesNotWrite) {
  for (const char* type : {"REP_STAT_CARD", "REP_STAT_CLIENT", "REP_STAT_POS"}) Stale(type);
  Form(25);
  for (const char* type : {"REP_STAT_CARD", "REP_STAT_CLIENT", "REP_STAT_POS"}) EXPECT_EQ(Rows(type), 0) << type;
}

}  // namespace
