// GeneralDesk as the console meets it: loaded with dlopen, its window
// opened over the handshake on the demo database through InitServiceForm.
#include <gtest/gtest.h>

#include "../Source/ComUnits/OraTestDatabase.h"
#include "../Source/ComUnits/TestHostFolder.h"
#include "CheckLst.h"
#include "ConsoleHost.h"
#include "MessageBoxService.h"
#include "PluginLibrary.h"
#include "StdCtrls.h"

namespace {

const std::string ServiceGUID = "0F572AB2-72DA-11D6-B3C3-008048B74763";

class GeneralDeskPluginTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearTestHostFolder(); }
  template <class T>
  T* Find(TForm* Form, const char* Name) {
    auto* component = dynamic_cast<T*>(Form->FindComponent(Name));
    EXPECT_NE(component, nullptr) << Name;
    return component;
  }

  TPluginLibrary Plugin{ZK_GENERALDESK_PLUGIN};
  std::unique_ptr<TOraSession> Session = NewTestSession();
  TScriptedMessageBoxes Boxes;
  TConsoleHost Host{Session.get(), "ZK"};
};

TEST_F(GeneralDeskPluginTest, TheWindowOpensOnTheDemoDatabase) {
  TForm* form = Host.OpenService(Plugin, ServiceGUID, "1111111");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClassName(), "TComReportFrm");
  EXPECT_EQ(form->Caption(), "Общие Отчеты");
  EXPECT_EQ(Find<TCheckListBox>(form, "RepItemBox")->Items().Count(), 45);
  EXPECT_GT(Find<TDataSet>(form, "OraQuery1")->RecordCount(), 0);
  // The operator works the page of report 3 by names, as a scenario does.
  auto* priceDetail = Find<TCheckBox>(form, "chkPriceDetail");
  auto* priceTotals = Find<TCheckBox>(form, "CheckBoxTotalPrice");
  EXPECT_FALSE(priceTotals->Enabled());
  priceDetail->SetOperatorValue("1");
  EXPECT_TRUE(priceTotals->Enabled());
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_TRUE(Host.CloseService(form));
}

TEST_F(GeneralDeskPluginTest, TheRightsStringHasOneCharacterPerRightAndOne) {
  EXPECT_THROW(Host.OpenService(Plugin, ServiceGUID, "111111"), Exception);
  TForm* form = Host.OpenService(Plugin, ServiceGUID, "1011111");  // no right to add groups
  EXPECT_FALSE(Find<TControl>(form, "ToolButton5")->Enabled());
  EXPECT_TRUE(Host.CloseService(form));
}

}  // namespace
