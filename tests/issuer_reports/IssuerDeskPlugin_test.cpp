// IssuerDesk as the console meets it: its four tables through the exported
// entry points (loaded with dlopen), the box of an unknown service, and the
// window opened over the handshake with a rights string of six characters.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cctype>

#include "../Source/ComUnits/OraTestDatabase.h"
#include "../Source/ComUnits/TestHostFolder.h"
#include "CheckLst.h"
#include "ConsoleHost.h"
#include "MessageBoxService.h"
#include "PluginLibrary.h"
#include "uEmitentTables.h"
#include "uPluginABI.h"

namespace {

// Exercises the built plug-in library from outside: most tests look up an exported function by
// name through Entry and walk the raw table it returns to its end mark. The fixture opens the
// library before a test and closes it afterwards, while Boxes records the message boxes shown, so
// a test can also check that none appeared. The last test goes through TPluginLibrary and
// TConsoleHost instead and checks the window they open.
const std::string ServiceGUID = "1A63A5C4-CA66-4386-846A-CA1F9B4FB0A9";

class IssuerDeskPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Handle = dlopen(ZK_ISSUERDESK_PLUGIN, RTLD_NOW);
    ASSERT_NE(Handle, nullptr);
  }
  void TearDown() override {
    // A failed load ends SetUp at its ASSERT, but TearDown still runs, so Handle can be null here.
    if (Handle) dlclose(Handle);
  }
  template <class T>
  T Entry(const char* Name) {
    // The cast checks nothing, so T must match the signature of the exported function; a name
    // dlsym cannot find comes back as null.
    return reinterpret_cast<T>(dlsym(Handle, Name));
  }

  void* Handle = nullptr;
  TScriptedMessageBoxes Boxes;
};

TEST_F(IssuerDeskPluginTest, ReportTableEndsAfterThirteenWithTheFlagOnlyAtSeven) {
  auto reports = Entry<TGetReportListProc>("GetReportList")(ServiceGUID.c_str());
  ASSERT_NE(reports, nullptr);
  int count = 0;
  while (reports[count].GUID) ++count;
  EXPECT_EQ(count, 13);
  // The flags have no pointer of their own: they lie right after the end row. With 13 reports the
  // end row is index 13, so the flags start at the address of index 14.
  const auto* flags = reinterpret_cast<const int32_t*>(&reports[count + 1]);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(flags[i], i == 7 ? 1 : 0) << i;
  EXPECT_STREQ(reports[7].Hint, "Оборот по клиентам\r\n (с учетом прав доступа персонала к клиентам)");
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(IssuerDeskPluginTest, AccessTableHasFiveRightsInOrder) {
  auto rights = Entry<TGetAccessListProc>("GetAccessList")(ServiceGUID.c_str());
  ASSERT_NE(rights, nullptr);
  int count = 0;
  for (; rights[count].Id != -1; ++count) EXPECT_EQ(rights[count].Id, count + 1);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(rights[count].Service, nullptr);
}

// Lower case is the same service; an unknown GUID gets the plug-in's own box.
TEST_F(IssuerDeskPluginTest, GuidLetterCaseIsIgnoredAndAnUnknownServiceShowsTheFixedBox) {
  std::string lower = ServiceGUID;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(Entry<TGetReportListProc>("GetReportList")(lower.c_str()), nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());

  // Starting from a zeroed struct shows that the call fills in Name even though it reports the
  // service as not found.
  TServiceAttribute attr{};
  Entry<TGetServiceAttributeProc>("GetServiceAttribute")(&attr, "{NO-SUCH}");
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "сервис \"{NO-SUCH}\" не найден");
  EXPECT_EQ(Boxes.Shown[0].Caption, "");
  EXPECT_STREQ(attr.Name, "Отчеты по эмитентам (ZK)");
  EXPECT_EQ(Entry<TGetAccessListProc>("GetAccessList")("{NO-SUCH}"), nullptr);
  EXPECT_EQ(Entry<TGetReportListProc>("GetReportList")("{NO-SUCH}"), nullptr);
  EXPECT_EQ(Boxes.Shown.size(), 3u);
}

TEST_F(IssuerDeskPluginTest, TheWindowOpensWithSixCharacterRights) {
  TPluginLibrary plugin{ZK_ISSUERDESK_PLUGIN};
  auto session = NewTestSession();
  TConsoleHost host{session.get(), "ZK"};
  // Seven characters end in an exception; the next call passes six, and its final 0 leaves
  // btnDelEmitent disabled.
  EXPECT_THROW(host.OpenService(plugin, ServiceGUID, "1111111"), Exception);
  TForm* form = host.OpenService(plugin, ServiceGUID, "111110");  // no right to remove issuers
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClassName(), "TEmitentFrm");
  EXPECT_EQ(form->Caption(), "Отчеты по эмитентам (ZK)");
  EXPECT_EQ(dynamic_cast<TCheckListBox*>(form->FindComponent("RepItemBox"))->Items().Count(), 13);
  EXPECT_FALSE(dynamic_cast<TControl*>(form->FindComponent("btnDelEmitent"))->Enabled());
  EXPECT_TRUE(host.CloseService(form));
}

}  // namespace
