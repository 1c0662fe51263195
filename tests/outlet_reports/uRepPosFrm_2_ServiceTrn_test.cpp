// OutletDesk's window for the turnover by servicings (report 5): what its
// page hands the module and the server, and a range it cannot read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LangPack.h"
#include "OutletWindowTestSupport.h"
#include "Dialogs.h"
#include "uEXLPosServiceTrn.h"

namespace {

// Sets the controls of the page for report 5, builds the report with Form and checks the two
// places where the choices end up: the module's fields and the service rows in X$TEMP_ID. The
// second test builds several times in one session, so it also shows that a later build replaces
// the rows of an earlier one.
class RepPosServiceTrnTest : public OutletWindowTest::TFixture {};

TEST_F(RepPosServiceTrnTest, ThePageReachesTheModuleWithTheRangeInOrder) {
  EXPECT_EQ(TRepPosFrm_2::ParamPageOf(5), 4);
  EXPECT_EQ(Window->nedBegin->Text(), "0");
  EXPECT_EQ(Window->nedEnd->Text(), "100000");
  EXPECT_TRUE(Window->chkGroupByService->Checked());
  EXPECT_TRUE(Window->chkGroupByPOS->Checked());
  // The bounds are entered the wrong way round: 500 and 100,5 must reach the module as AmountFrom
  // 100.5 and AmountTo 500, without a message.
  Window->nedBegin->SetText("500");
  Window->nedEnd->SetText("100,5");
  Window->chkServiceTotal->SetChecked(true);
  Window->chkEmitentDetalizationSrv->SetChecked(true);
  Window->chkShowClnCrd->SetChecked(true);
  Window->rgTrnPurses->SetItemIndex(2);
  Window->chkGroupByPOS->SetChecked(false);
  IEXLReportDMPtr report = Form(5);
  auto* module = dynamic_cast<TEXLPosServiceTrn*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_DOUBLE_EQ(module->AmountFrom, 100.5);
  EXPECT_DOUBLE_EQ(module->AmountTo, 500);
  EXPECT_TRUE(module->ServiceTotal);
  EXPECT_TRUE(module->EmitentDetails);
  EXPECT_TRUE(module->ShowClnCrd);
  EXPECT_EQ(module->TrnPurses, 2);
  EXPECT_TRUE(module->GroupByService);
  EXPECT_FALSE(module->GroupByPOS);
  EXPECT_EQ(module->EmitentGroupID, -1);
  EXPECT_TRUE(Boxes.Shown.empty());
  // Counting the goods transactions takes the totals by service away.
  Window->chkUseIBSTrn->SetOperatorValue("1");
  // The box was ticked earlier in this test, so it has to be cleared as well as disabled.
  EXPECT_FALSE(Window->chkServiceTotal->Checked());
  EXPECT_FALSE(Window->chkServiceTotal->Enabled());
}

TEST_F(RepPosServiceTrnTest, PickedServicesGoToTheServerAndAnUnreadableRangeBuildsNothing) {
  Window->rgServiseTrn->SetItemIndex(1);
  EXPECT_TRUE(Window->edpnlSrvTrnList->Enabled());
  Pick(Window->edpnlSrvTrnList, {"1", "2"});
  IEXLReportDMPtr report = Form(5);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'REP_POS_SRVS_TRN'"), 2);
  Window->rgServiseTrn->SetItemIndex(0);
  EXPECT_FALSE(Window->edpnlSrvTrnList->Enabled());
  report = Form(5);
  ASSERT_NE(report, nullptr);
  // The two rows of the first build must be gone, not merely left unused.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'REP_POS_SRVS_TRN'"), 0);
  // No number, a negative one, one that is too large and an empty text; each stops the build.
  for (const char* text : {"abc", "-1", "1000000001", ""}) {
    Window->nedEnd->SetText(text);
    EXPECT_EQ(Form(5), nullptr) << text;
  }
  // The count runs from the start of the test: four refused texts give four messages, so the two
  // successful builds showed none.
  EXPECT_EQ(Boxes.Shown.size(), 4u);
}

}  // namespace
