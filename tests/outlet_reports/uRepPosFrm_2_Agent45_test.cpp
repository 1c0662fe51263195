// OutletDesk's window and the agent report forms 4 and 5: the statement
// option shown on the agent page for them only, the options the factory
// copies (the statement's name beside the report's, none when only shown)
// and the refusals off the group page or with a bad percent.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "AgentTestSupport.h"
#include "uAgent4.h"
#include "uAgent5.h"
#include "uRepPosFrm_2.h"

namespace {

// Drives the report window through its controls and checks the modules that Form returns for
// reports 30 and 31. The page's values are read when Form is called, so the percent, the ticks and
// the save mode have to be set before it. A refusal shows as a null report together with one more
// entry in Boxes.Shown.
class RepPosAgent45Test : public AgentTest::TWindowFixture {};

TEST_F(RepPosAgent45Test, TheStatementOptionShowsForForms4And5Only) {
  ASSERT_NE(Control("pnlAgentRep5Params"), nullptr);
  ASSERT_NE(Control("chkGenerateStatementOfContract"), nullptr);
  // The list runs up to 31 and back to 29, so that each option has to both appear and disappear:
  // the statement goes on at 30 and off at the last 29, the per-group box goes off at 31 and on
  // again at 30.
  const struct {
    int Report;
    bool Statement, PerGroup;
  } cases[] = {{29, false, true}, {30, true, true}, {31, true, false}, {30, true, true}, {29, false, true}};
  for (const auto& c : cases) {
    Window->SetParamPage(c.Report);
    EXPECT_EQ(Control("pnlAgentRep5Params")->Visible(), c.Statement) << c.Report;
    EXPECT_EQ(Window->chkSingleGroup_1->Visible(), c.PerGroup) << c.Report;
  }
}

TEST_F(RepPosAgent45Test, TheFactoryCopiesTheAgentSetAndTheStatement) {
  ToGroups();
  // The comma is the decimal separator here: "7,5" must arrive as 7.5.
  Window->nedEditPercent->SetOperatorValue("7,5");
  Window->chkUsePosPrice1->SetOperatorValue("1");
  static_cast<TCheckBox*>(Control("chkGenerateStatementOfContract"))->SetOperatorValue("1");
  Window->ReportSettings1->SetRepMode(rmSave);
  IEXLReportDMPtr report = Form(30, Window->V_POSGROUP);
  auto* m4 = dynamic_cast<TdmAgent4*>(report.get());
  ASSERT_NE(m4, nullptr);
  EXPECT_DOUBLE_EQ(m4->AgentPercent, 7.5);
  EXPECT_TRUE(m4->UsePosPrice);
  EXPECT_TRUE(m4->StatementOfContract);
  // The extension is cut before the suffix is added, so a report named a.xlsx gives the statement
  // a_АктТ1.
  EXPECT_EQ(m4->StatementFileName, ChangeFileExt(Window->GetReportFileName(30), "") + "_АктТ1");
  EXPECT_EQ(m4->StatementDate.Value, m4->AgentDate.Value);
  // Only shown: the statement has no file name.
  Window->ReportSettings1->SetRepMode(rmShow);
  report = Form(31, Window->V_POSGROUP);
  auto* m5 = dynamic_cast<TdmAgent5*>(report.get());
  ASSERT_NE(m5, nullptr);
  EXPECT_TRUE(m5->StatementOfContract);
  EXPECT_EQ(m5->StatementFileName, "");
  EXPECT_EQ(m5->FirmParams.SellerName, Window->FirmParams.SellerName);
  static_cast<TCheckBox*>(Control("chkGenerateStatementOfContract"))->SetOperatorValue("0");
  report = Form(30, Window->V_POSGROUP);
  ASSERT_NE(dynamic_cast<TdmAgent4*>(report.get()), nullptr);
  EXPECT_FALSE(dynamic_cast<TdmAgent4*>(report.get())->StatementOfContract);
}

TEST_F(RepPosAgent45Test, OutletsOrABadPercentAreRefused) {
  for (int report : {30, 31}) {
    // This loop has to run before ToGroups, while the window is still on the outlets.
    const size_t before = Boxes.Shown.size();
    EXPECT_EQ(Form(report, Window->OraQuery1), nullptr) << report;
    EXPECT_EQ(Boxes.Shown.size(), before + 1) << report;
  }
  ToGroups();
  // One text that is no number, one below 0 and one above 100. The text is set again for each
  // report, and the count is taken anew so that each refusal must add exactly one message.
  for (const char* bad : {"abc", "-1", "100.5"})
    for (int report : {30, 31}) {
      Window->nedEditPercent->SetText(bad);
      const size_t before = Boxes.Shown.size();
      EXPECT_EQ(Form(report, Window->V_POSGROUP), nullptr) << bad;
      EXPECT_EQ(Boxes.Shown.size(), before + 1) << bad;
    }
}

}  // namespace
