// OutletDesk's window and agent report form 2: the seller's requisites read
// at show, the options the factory copies, the services and clients written
// for the server, and the refusals off the group page or with a bad percent.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "AgentTestSupport.h"
#include "Pickers.h"
#include "uAgent_EXL_rep_2.h"
#include "uRepPosFrm_2.h"

namespace {

class RepPosAgentTest : public AgentTest::TWindowFixture {
 protected:
  // Report 29.
  IEXLReportDMPtr Form(TDataSet* Rows) { return TWindowFixture::Form(29, Rows); }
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
  // Client by client: each once, with its kind.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CLIENT c WHERE (SELECT COUNT(*) FROM X$SELECT_OBJECT o "
                  "WHERE o.NAME = 'AGENT_ZK_CLIENTS' AND o.ID = c.ID AND o.KIND = c.WHO) = 1"),
            Count("SELECT COUNT(*) FROM CLIENT"));
  for (const char* bad : {"abc", "-1", "100.5"}) {
    Window->nedEditPercent->SetText(bad);
    const size_t before = Boxes.Shown.size();
    EXPECT_EQ(Form(Window->V_POSGROUP), nullptr) << bad;
    EXPECT_EQ(Boxes.Shown.size(), before + 1) << bad;
  }
}

}  // namespace
