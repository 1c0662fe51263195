// OutletDesk's window for the agent act (report 32) and form 6 (report 33):
// the agent page by report, the issuer-group and client-group choices, the
// form-6 page's client switches, and what the factory copies and writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "AgentTestSupport.h"
#include "LangPack.h"
#include "Pickers.h"
#include "uAgent6.h"
#include "uAgent_EXL_ACT_Service.h"
#include "uRepPosFrm_2.h"

namespace {

class RepPosAgentActTest : public AgentTest::TWindowFixture {};

// The act hides the per-group and terminal-price options and shows the
// base-price option; the other agent reports the reverse.
TEST_F(RepPosAgentActTest, TheAgentPageShowsTheOptionsOfItsReport) {
  struct TCase {
    int Report;
    bool Act, PosPrice, SingleGroup;
  };
  for (const TCase& c : {TCase{32, true, false, false}, TCase{29, false, true, true}, TCase{31, false, true, false},
                         TCase{30, false, true, true}, TCase{32, true, false, false}}) {
    Window->SetParamPage(c.Report);
    EXPECT_EQ(Window->pnlActParams->Visible(), c.Act) << c.Report;
    EXPECT_EQ(Window->pnlUsePosPrice->Visible(), c.PosPrice) << c.Report;
    EXPECT_EQ(Window->chkSingleGroup_1->Visible(), c.SingleGroup) << c.Report;
  }
  EXPECT_EQ(Window->chkUsePosPrice1->Parent(), Window->pnlUsePosPrice);
  EXPECT_EQ(Window->chkAgentUseBasePrice->Parent(), Window->pnlActParams);
}

// "Выбрать" enables the panel; a pick shows "[id] name" and sets the group;
// "Все" goes back to all issuers (-1).
TEST_F(RepPosAgentActTest, TheIssuerGroupChoiceSetsAndResetsTheGroup) {
  EXPECT_EQ(Window->AgentEmitentGroupID, -1);
  EXPECT_FALSE(Window->edpanAgentEmit->Enabled());
  Window->rbConfrm->SetOperatorValue("1");
  EXPECT_TRUE(Window->edpanAgentEmit->Enabled());
  TOraQuery group(nullptr);
  group.SetSession(Session.get());
  group.SetSQLText("SELECT ID, NAME FROM V_EMITENTGROUP ORDER BY ID");
  group.Open();
  ASSERT_FALSE(group.IsEmpty());
  const int id = group.FieldByName("ID")->AsInteger();
  Pick(Window->edpanAgentEmit, {std::to_string(id)});
  EXPECT_EQ(Window->AgentEmitentGroupID, id);
  EXPECT_EQ(Window->edpanAgentEmit->Edit->Text(), "[" + std::to_string(id) + "] " + group.FieldByName("NAME")->AsString());
  EXPECT_FALSE(Window->edpanAgentEmit->CanDelete);  // the pick leaves the delete button as it was
  Window->rbAll->SetOperatorValue("1");
  EXPECT_EQ(Window->AgentEmitentGroupID, -1);
  EXPECT_FALSE(Window->edpanAgentEmit->Enabled());
  EXPECT_FALSE(Window->rbConfrm->Checked());
}

// "Группы" enables the group panel only and unchecks the other two; the
// picked groups' clients are written for the server.
TEST_F(RepPosAgentActTest, TheClientGroupChoiceWritesTheGroupsClients) {
  ToGroups();
  Window->rbtnSelectClientsGroups->SetOperatorValue("1");
  EXPECT_TRUE(Window->edpanClientsGroups->Enabled());
  EXPECT_FALSE(Window->edpanClients->Enabled());
  EXPECT_FALSE(Window->rbtnAllClientsForReport->Checked());
  EXPECT_FALSE(Window->rbtnSelectClients->Checked());
  TOraQuery group(nullptr);
  group.SetSession(Session.get());
  group.SetSQLText("SELECT ID_GROUP FROM V_GRPCLIENT GROUP BY ID_GROUP ORDER BY COUNT(*) DESC");
  group.Open();
  ASSERT_FALSE(group.IsEmpty());
  const int id = group.FieldByName("ID_GROUP")->AsInteger();
  Pick(Window->edpanClientsGroups, {std::to_string(id)});
  EXPECT_EQ(Window->edpanClientsGroups->Edit->Text(), std::to_string(id));
  IEXLReportDMPtr report = Form(32, Window->V_POSGROUP);
  ASSERT_NE(dynamic_cast<TfrmAgent_EXL_ACT_Service*>(report.get()), nullptr);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$SELECT_OBJECT WHERE NAME = 'AGENT_ZK_CLIENTS'"),
            Count("SELECT COUNT(*) FROM V_GRPCLIENT WHERE ID_GROUP = " + std::to_string(id)));
  // Back to "Все": every client again.
  Window->rbtnAllClientsForReport->SetOperatorValue("1");
  EXPECT_FALSE(Window->edpanClientsGroups->Enabled());
  report = Form(32, Window->V_POSGROUP);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$SELECT_OBJECT WHERE NAME = 'AGENT_ZK_CLIENTS'"),
            Count("SELECT COUNT(*) FROM V_BGLCLIENT"));
}

// Report 32 takes the act's date, the base-price flag and always one act per
// group; off the group page or with a bad percent it is refused.
TEST_F(RepPosAgentActTest, TheFactoryMakesTheActWithItsOptions) {
  EXPECT_EQ(Form(32, Window->OraQuery1), nullptr);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  ToGroups();
  Window->nedEditPercent->SetOperatorValue("4,5");
  Window->chkAgentUseBasePrice->SetOperatorValue("1");
  Window->chkIncludeOtherClient->SetOperatorValue("0");
  Window->chkSingleGroup_1->SetChecked(false);
  Window->dtpAgentDate->SetDateTime(EncodeDate(2024, 4, 5) + EncodeTime(13, 0, 0, 0));
  IEXLReportDMPtr report = Form(32, Window->V_POSGROUP);
  auto* m = dynamic_cast<TfrmAgent_EXL_ACT_Service*>(report.get());
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(m->AgentPercent, 4.5);
  EXPECT_TRUE(m->UseBasePrice);
  EXPECT_TRUE(m->PerGroup);
  EXPECT_FALSE(m->IncludeOtherClients);
  EXPECT_FALSE(m->UsePosPrice);
  EXPECT_EQ(m->EmitentGroup, -1);
  EXPECT_DOUBLE_EQ(double(m->ActDate), double(EncodeDate(2024, 4, 5)));
  EXPECT_EQ(m->FirmParams.SellerName, Window->FirmParams.SellerName);
  for (const char* bad : {"x", "101"}) {
    Window->nedEditPercent->SetText(bad);
    const size_t before = Boxes.Shown.size();
    EXPECT_EQ(Form(32, Window->V_POSGROUP), nullptr) << bad;
    EXPECT_EQ(Boxes.Shown.size(), before + 1) << bad;
  }
}

// Page 30: the own-clients switch carries the client choice; at least one of
// the two switches stays checked; the factory copies them and writes no own
// clients when they do not count.
TEST_F(RepPosAgentActTest, TheForm6PageAndFactory) {
  EXPECT_TRUE(Window->chkAgent6Self->Checked());
  EXPECT_FALSE(Window->chkOtherClientA6->Checked());
  Window->rbClientGrA6->SetOperatorValue("1");
  EXPECT_TRUE(Window->edtClientGrA6->Enabled());
  EXPECT_FALSE(Window->edtClientSelectA6->Enabled());
  Window->chkAgent6Self->SetOperatorValue("0");  // the other switch is checked again
  EXPECT_TRUE(Window->chkOtherClientA6->Checked());
  EXPECT_FALSE(Window->gbCientA6->Enabled());
  EXPECT_FALSE(Window->rbClientSelectA6->Enabled());
  EXPECT_FALSE(Window->edtClientGrA6->Enabled());
  Window->chkOtherClientA6->SetOperatorValue("0");  // the own switch is checked again
  EXPECT_TRUE(Window->chkAgent6Self->Checked());
  EXPECT_TRUE(Window->edtClientGrA6->Enabled());

  ToGroups();
  Window->chkOtherClientA6->SetOperatorValue("1");
  Window->chkAgent6Self->SetOperatorValue("0");
  Window->chkUsePosPrice2->SetOperatorValue("1");
  Pick(Window->edtServiceA6, {"1"});
  IEXLReportDMPtr report = Form(33, Window->V_POSGROUP);
  auto* m = dynamic_cast<TdmAgent6*>(report.get());
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->IncludeOwnClients);
  EXPECT_TRUE(m->IncludeOtherClients);
  EXPECT_TRUE(m->UsePosPrice);
  EXPECT_FALSE(m->PerGroup);
  EXPECT_EQ(m->AgentPercent, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$SELECT_OBJECT WHERE NAME = 'AGENT_ZK_CLIENTS'"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$SELECT_OBJECT WHERE NAME = 'AGENT_ZK_SRV_LIST'"), 1);
  Window->chkAgent6Self->SetOperatorValue("1");
  Window->rbClientAllA6->SetOperatorValue("1");
  report = Form(33, Window->V_POSGROUP);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$SELECT_OBJECT WHERE NAME = 'AGENT_ZK_CLIENTS'"),
            Count("SELECT COUNT(*) FROM V_BGLCLIENT"));
}

}  // namespace
