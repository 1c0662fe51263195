// OutletDesk as the console meets it: loaded with dlopen, exporting the
// five entry points only, its window opened over the handshake on the demo
// database through InitServiceForm.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "../Source/ComUnits/OraTestDatabase.h"
#include "../Source/ComUnits/TestHostFolder.h"
#include "CheckLst.h"
#include "ConsoleHost.h"
#include "MessageBoxService.h"
#include "PluginLibrary.h"
#include "StdCtrls.h"

namespace {

// Examines the plugin in two ways: its symbol table directly through dlopen and dlsym, and its
// window through the console host with a GUID and a rights string. The window tests find
// components by name on the returned form and close it through the same host.
const std::string ServiceGUID = "70EC556C-1905-4291-ADC1-A6BFFE9D232E";

class OutletDeskPluginTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearTestHostFolder(); }
  // A missing component or one of another type gives null and a recorded failure with the name;
  // the test is not stopped.
  template <class T>
  T* Find(TForm* Form, const char* Name) {
    auto* component = dynamic_cast<T*>(Form->FindComponent(Name));
    EXPECT_NE(component, nullptr) << Name;
    return component;
  }

  TPluginLibrary Plugin{ZK_OUTLETDESK_PLUGIN};
  std::unique_ptr<TOraSession> Session = NewTestSession();
  TScriptedMessageBoxes Boxes;
  // Members are destroyed in reverse, so the host goes before the session it points to, and the
  // plugin goes last.
  TConsoleHost Host{Session.get(), "ZK"};
};

TEST_F(OutletDeskPluginTest, FiveEntryPointsAndNothingElse) {
  // RTLD_NOW resolves undefined function symbols at once, so an unresolved one fails this load
  // instead of a later call.
  void* handle = dlopen(ZK_OUTLETDESK_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const char* name : {"GetServiceList", "GetServiceAttribute", "InitServiceForm", "GetReportList", "GetAccessList"})
    EXPECT_NE(dlsym(handle, name), nullptr) << name;
  for (const char* name : {"ReportClientRightsFlag", "OutletReports", "_ZN12TRepPosFrm_2C1EPKcP12IServiceHostS1_S1_"})
    EXPECT_EQ(dlsym(handle, name), nullptr) << name;
  dlclose(handle);
}

TEST_F(OutletDeskPluginTest, TheWindowOpensOnTheDemoDatabase) {
  TForm* form = Host.OpenService(Plugin, ServiceGUID, "1111111111");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClassName(), "TRepPosFrm_2");
  EXPECT_EQ(form->Caption(), "Отчеты по точкам обслуживания");
  EXPECT_EQ(Find<TCheckListBox>(form, "RepItemBox")->Items().Count(), 36);
  EXPECT_GT(Find<TDataSet>(form, "OraQuery1")->RecordCount(), 0);
  auto* goods = Find<TCheckBox>(form, "CheckBoxGoodTrn");
  auto* total = Find<TCheckBox>(form, "CheckBox1");
  // Ticking the goods box must disable CheckBox1 without showing a message.
  goods->SetOperatorValue("1");
  EXPECT_FALSE(total->Enabled());
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_TRUE(Host.CloseService(form));
}

TEST_F(OutletDeskPluginTest, TheRightsStringHasOneCharacterPerRightAndOne) {
  // Nine characters are refused and ten accepted, even with nine of the ten set to 0.
  EXPECT_THROW(Host.OpenService(Plugin, ServiceGUID, "111111111"), Exception);
  TForm* form = Host.OpenService(Plugin, ServiceGUID, "1000000000");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Host.CloseService(form));
}

}  // namespace
