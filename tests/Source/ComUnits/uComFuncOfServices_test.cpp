/*
 * Checks which module and first service the code reports for itself, and which dates a report
 * period starts with. The first group loads a real plugin with dlopen, hands an address inside it
 * to SetServiceModule and then asks for file names and GUIDs. The second group writes switches and
 * stored dates, then compares the period that comes back. Both work on state that outlives a
 * single test, the registered module and the settings in the host folder, so one fixture resets it
 * on the way out and the other on the way in.
 */
#include "uComFuncOfServices.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "SysUtils.h"
#include "TestHostFolder.h"
#include "uComFormGFG.h"
#include "uINIConfig.h"

namespace fs = std::filesystem;

namespace {

const char* const kFirstService = "0F572AB2-72DA-11D6-B3C3-008048B74763";

// dladdr finds the loaded file that contains the address, and canonical resolves links so that
// paths can be compared as text. An address in no loaded file gives an empty string.
std::string ModuleOf(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) ? fs::canonical(info.dli_fname).string() : std::string();
}

class ServiceModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW binds every symbol at load, so an unresolved one fails here and not in the middle
    // of a test.
    FHandle = dlopen(ZK_TEST_SERVICES_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(FHandle, nullptr) << dlerror();
  }
  void TearDown() override {
    // The registered address points into the plugin, so it is withdrawn before dlclose may unmap
    // it.
    SetServiceModule(nullptr);
    dlclose(FHandle);
  }
  const void* PluginAddress() const { return dlsym(FHandle, "GetServiceList"); }

 private:
  void* FHandle = nullptr;
};

// The plugin is already loaded here but not registered, so loading alone must not change the
// answers, even when its own path is asked for.
TEST_F(ServiceModuleTest, OutsideAPluginTheProgramAnswersWithoutServices) {
  EXPECT_EQ(GetServiceModuleName(), fs::canonical("/proc/self/exe").string());
  EXPECT_EQ(GetServiceGUID(ZK_TEST_SERVICES_MODULE), "");
  EXPECT_EQ(GetOwnServiceGUID(), "");
}

TEST_F(ServiceModuleTest, APluginAnswersWithItsFileAndFirstService) {
  SetServiceModule(PluginAddress());
  EXPECT_EQ(GetServiceModuleName(), fs::canonical(ZK_TEST_SERVICES_MODULE).string());
  EXPECT_EQ(GetOwnServiceGUID(), kFirstService);
  EXPECT_EQ(GetServiceGUID(ZK_TEST_SERVICES_MODULE), kFirstService);
}

TEST_F(ServiceModuleTest, AFileWithoutTheExportIsAnAssertionNamingIt) {
  SetServiceModule(PluginAddress());
  // The file holding IsLeapYear loads without trouble but has no GetServiceList, so the error must
  // come from the symbol lookup.
  const std::string library = ModuleOf(reinterpret_cast<const void*>(&IsLeapYear));
  try {
    GetServiceGUID(library);
    FAIL() << "no error";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("GetServiceGUID: GetServiceList"), std::string::npos) << e.Message();
  }
}

TEST_F(ServiceModuleTest, AFileThatDoesNotLoadRaisesNamingIt) {
  SetServiceModule(PluginAddress());
  const std::string missing = TestHostFolder() + "/NoSuchPlugin.so";
  try {
    GetServiceGUID(missing);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("\"" + missing + "\""), std::string::npos) << e.Message();
  }
}

// --- Report periods ------------------------------------------------------------------

class ReportPeriodTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearTestHostFolder(); }
  static void Set(const char* section, const char* key, bool value) {
    GetSettingsIni().WriteBool(section, key, value);
  }
};

TEST_F(ReportPeriodTest, DefaultPeriodIsTheWholePreviousOrCurrentMonth) {
  struct Case {
    int DefRepPeriod;
    TDateTime Today, Begin, End;
  };
  const Case cases[] = {
      {0, EncodeDate(2026, 3, 15), EncodeDate(2026, 2, 1), EncodeDateTime(2026, 2, 28, 23, 59, 59, 999)},
      {0, EncodeDate(2024, 3, 15), EncodeDate(2024, 2, 1), EncodeDateTime(2024, 2, 29, 23, 59, 59, 999)},
      {0, EncodeDate(2026, 1, 31), EncodeDate(2025, 12, 1), EncodeDateTime(2025, 12, 31, 23, 59, 59, 999)},
      {1, EncodeDate(2026, 3, 15), EncodeDate(2026, 3, 1), EncodeDateTime(2026, 3, 31, 23, 59, 59, 999)},
      // Only 0 and 1 are accepted in Settings.ini: 2 reads as 0.
      {2, EncodeDate(2026, 3, 15), EncodeDate(2026, 2, 1), EncodeDateTime(2026, 2, 28, 23, 59, 59, 999)},
  };
  for (const Case& c : cases) {
    GetSettingsIni().WriteInteger("COM_SETTINGS", "DefRepPeriod", c.DefRepPeriod);
    // Two different non-zero values, so a call that left its outputs untouched would fail the
    // comparison.
    TDateTime begin = 1, end = 2;
    GetDefaultPeriodOn(c.Today, begin, end);
    EXPECT_EQ(begin, c.Begin) << c.DefRepPeriod << " " << DateToStr(c.Today);
    EXPECT_EQ(end, c.End) << c.DefRepPeriod << " " << DateToStr(c.Today);
  }
}

// The stored period wins in two ways: CurrDay with a closing date of today, or CAN, Apply and
// LastPeriod together, however old the closing date is. Both need a stored end. Once CAN and Apply
// are on, CurrDay no longer counts, as the "debug default period" row shows.
TEST_F(ReportPeriodTest, StartingPeriodByTheSwitches) {
  const TDateTime storedBegin = EncodeDate(2020, 5, 1);
  const TDateTime storedEnd = EncodeDateTime(2020, 5, 31, 23, 59, 59, 0);
  TDateTime defaultBegin, defaultEnd;
  GetDefaultPeriod(defaultBegin, defaultEnd);

  struct Case {
    const char* Name;
    bool Can, Apply, LastPeriod, CurrDay;
    double ClosedDaysAgo;  // -1: never stored
    bool EndStored;
    bool ExpectStored;
  };
  const Case cases[] = {
      {"nothing switched on", false, false, false, false, 0, true, false},
      {"current day, stored today", false, false, false, true, 0, true, true},
      {"current day, stored yesterday", false, false, false, true, 1, true, false},
      {"current day, never stored", false, false, false, true, -1, true, false},
      {"current day, end empty", false, false, false, true, 0, false, false},
      {"debug last period", true, true, true, false, 30, true, true},
      {"debug last period, end empty", true, true, true, false, 30, false, false},
      {"debug default period", true, true, false, true, 0, true, false},
      {"debug applied without CAN", false, true, true, false, 30, true, false},
      {"debug CAN without apply", true, false, true, false, 30, true, false},
  };
  for (const Case& c : cases) {
    // Without this, dates stored by one row would still be there for the "never stored" row.
    ClearTestHostFolder();
    Set("DBG_SETTINGS", "CAN", c.Can);
    Set("DBG_SETTINGS", "Apply", c.Apply);
    Set("DBG_SETTINGS", "LastPeriod", c.LastPeriod);
    Set("COM_SETTINGS", "CurrDay", c.CurrDay);
    if (c.ClosedDaysAgo >= 0) {
      SetPeriodStarting("frm", storedBegin);
      if (c.EndStored) SetPeriodEnding("frm", storedEnd);
      SetPeriodClosing("frm", Date() - c.ClosedDaysAgo);
    }
    TDateTime begin = 0, end = 0;
    LoadReportPeriod(begin, end, "frm");
    EXPECT_EQ(begin, c.ExpectStored ? storedBegin : defaultBegin) << c.Name;
    EXPECT_EQ(end, c.ExpectStored ? storedEnd : defaultEnd) << c.Name;
  }
}

}  // namespace
