// OutletDesk's window for the turnover by servicings (report 5): what its
// page hands the module and the server, and a range it cannot read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "LangPack.h"
#include "Dialogs.h"
#include "Pickers.h"
#include "uEXLPosServiceTrn.h"
#include "uRepPosFrm_2.h"

namespace {

int Count(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.Fields().Fields(0)->AsInteger();
}

class RepPosServiceTrnTest : public ::testing::Test {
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
  IEXLReportDMPtr Form(int Index) {
    Window->GetReportDataSet(Window->OraQuery1, true);
    TRepCaptionItem item(OutletReports.Rows[Index].GUID, OutletReports.Rows[Index].Name, 0, Index);
    return Window->FormReport(&item);
  }
  // Answers the next picker with the IDs.
  void Pick(TEditPanel* Panel, std::vector<std::string> IDs) {
    PickerLib::TScriptedPickerDriver picker;
    PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
    picker.Answers.push_back(std::move(IDs));
    Panel->ClickButton();
    PickerLib::SetPickerDriver(former);
  }

  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TRepPosFrm_2* Window = nullptr;
};

TEST_F(RepPosServiceTrnTest, ThePageReachesTheModuleWithTheRangeInOrder) {
  EXPECT_EQ(TRepPosFrm_2::ParamPageOf(5), 4);
  EXPECT_EQ(Window->nedBegin->Text(), "0");
  EXPECT_EQ(Window->nedEnd->Text(), "100000");
  EXPECT_TRUE(Window->chkGroupByService->Checked());
  EXPECT_TRUE(Window->chkGroupByPOS->Checked());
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
  EXPECT_FALSE(Window->chkServiceTotal->Checked());
  EXPECT_FALSE(Window->chkServiceTotal->Enabled());
}

TEST_F(RepPosServiceTrnTest, PickedServicesGoToTheServerAndAnUnreadableRangeBuildsNothing) {
  Window->rgServiseTrn->SetItemIndex(1);
  EXPECT_TRUE(Window->edpnlSrvTrnList->Enabled());
  Pick(Window->edpnlSrvTrnList, {"1", "2"});
  IEXLReportDMPtr report = Form(5);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'REP_POS_SRVS_TRN'"), 2);
  Window->rgServiseTrn->SetItemIndex(0);
  EXPECT_FALSE(Window->edpnlSrvTrnList->Enabled());
  report = Form(5);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'REP_POS_SRVS_TRN'"), 0);
  for (const char* text : {"abc", "-1", "1000000001", ""}) {
    Window->nedEnd->SetText(text);
    EXPECT_EQ(Form(5), nullptr) << text;
  }
  EXPECT_EQ(Boxes.Shown.size(), 4u);
}

}  // namespace
