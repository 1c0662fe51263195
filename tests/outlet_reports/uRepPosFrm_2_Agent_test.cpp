// OutletDesk's window and agent report form 2: the seller's requisites read
// at show, the options the factory copies, the services and clients written
// for the server, and the refusals off the group page or with a bad percent.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "Pickers.h"
#include "uAgent_EXL_rep_2.h"
#include "uRepPosFrm_2.h"

namespace {

class RepPosAgentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Window = CreateComponent<TRepPosFrm_2>("1111111111", nullptr, OutletServiceList[0], "ICON1");
    Window->Show();
  }
  void TearDown() override {
    if (Window) Window->Free();
    Host.reset();
    Session.reset();
  }
  IEXLReportDMPtr Form(TDataSet* Rows) {
    Window->GetReportDataSet(Rows, true);
    TRepCaptionItem item(OutletReports.Rows[29].GUID, OutletReports.Rows[29].Name, 0, 29);
    return Window->FormReport(&item);
  }
  int Count(const std::string& Sql) {
    TOraQuery query(nullptr);
    query.SetSession(Session.get());
    query.SetSQLText(Sql);
    query.Open();
    return query.Fields().Fields(0)->AsInteger();
  }
  void ToGroups() {
    Window->PageControl2->SetActivePage(Window->tsPOSGroups);
    Window->PageControl2Change(Window->PageControl2);
  }

  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TRepPosFrm_2* Window = nullptr;
};

TEST_F(RepPosAgentTest, TheFactoryCopiesThePageAndWritesTheChoices) {
  EXPECT_FALSE(Window->FirmParams.SellerName.empty());
  EXPECT_EQ(Form(Window->OraQuery1), nullptr);  // outlets: refused with a message
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  ToGroups();
  Window->nedEditPercent->SetOperatorValue("2,5");
  Window->chkIncludeOtherClient->SetOperatorValue("0");
  Window->chkUsePosPrice1->SetOperatorValue("1");
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  picker.Answers.push_back(std::vector<std::string>{"1", "2"});
  Window->edpanAgentRepServices->ClickButton();
  PickerLib::SetPickerDriver(former);
  IEXLReportDMPtr report = Form(Window->V_POSGROUP);
  auto* m = dynamic_cast<TAgentEXL_Rep_2*>(report.get());
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(m->AgentPercent, 2.5);
  EXPECT_FALSE(m->IncludeOtherClients);
  EXPECT_TRUE(m->UsePosPrice);
  EXPECT_EQ(m->EmitentGroup, -1);
  EXPECT_EQ(m->FirmParams.SellerName, Window->FirmParams.SellerName);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$SELECT_OBJECT WHERE NAME = 'AGENT_ZK_SRV_LIST'"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$SELECT_OBJECT WHERE NAME = 'AGENT_ZK_CLIENTS'"),
            Count("SELECT COUNT(*) FROM V_BGLCLIENT"));
  for (const char* bad : {"abc", "-1", "100.5"}) {
    Window->nedEditPercent->SetText(bad);
    const size_t before = Boxes.Shown.size();
    EXPECT_EQ(Form(Window->V_POSGROUP), nullptr) << bad;
    EXPECT_EQ(Boxes.Shown.size(), before + 1) << bad;
  }
}

}  // namespace
