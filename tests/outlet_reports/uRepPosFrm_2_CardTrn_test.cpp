// OutletDesk's window and report 25, card transactions: the page's rules,
// the options the factory copies into the module, the services it writes
// for the server and the refusal of a threshold that is no number.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OutletWindowTestSupport.h"
#include "Pickers.h"
#include "uEXLPOSTrnCard.h"

namespace {

class RepPosCardTrnTest : public OutletWindowTest::TFixture {
 protected:
  IEXLReportDMPtr Form(TDataSet* Rows) { return TFixture::Form(25, Rows); }
  int ListedServices() { return Count("SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'REP_POS_SRVS_CARD_TRN'"); }
};

// The page's defaults give the day, no threshold, order by card, all services.
TEST_F(RepPosCardTrnTest, ThePageStartsOnTheDayWithoutThresholds) {
  EXPECT_EQ(TRepPosFrm_2::ParamPageOf(25), 25);
  EXPECT_EQ(Window->cbbComBoxTypeInterval6->Items().Count(), 8);
  EXPECT_EQ(Window->cbbComBoxTypeInterval6->ItemIndex(), 3);
  for (TControl* edit : {static_cast<TControl*>(Window->sedtTrnCount6), static_cast<TControl*>(Window->edtAmount6),
                         static_cast<TControl*>(Window->edtAfterSumPrice6)})
    EXPECT_FALSE(edit->Enabled()) << edit->Name();
  EXPECT_FALSE(Window->edpanServicesCardTrn->Enabled());
  IEXLReportDMPtr report = Form(Window->OraQuery1);
  auto* m = dynamic_cast<TEXLPOSTrnCardDM*>(report.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->TypeInterval, 8);
  EXPECT_EQ(m->CountInDay, 0);
  EXPECT_EQ(m->Amount, 0);
  EXPECT_EQ(m->AfterSumprice, 0);
  EXPECT_EQ(m->OrderBy, "GRAPH_NUM");
  EXPECT_FALSE(m->IsGroup);
  EXPECT_FALSE(m->ShowOnlyDebet);
  EXPECT_EQ(ListedServices(), 0);
}

// Ticked thresholds, the interval, the order and the group page go into the
// module; an unticked threshold is 0 whatever its edit holds.
TEST_F(RepPosCardTrnTest, TheFactoryCopiesTheTickedThresholds) {
  Window->chkTrnCount6->SetOperatorValue("1");
  EXPECT_TRUE(Window->sedtTrnCount6->Enabled());
  Window->sedtTrnCount6->SetOperatorValue("3");
  Window->chkAfterSumprice6->SetOperatorValue("1");
  Window->edtAfterSumPrice6->SetOperatorValue("750,5");
  Window->edtAmount6->SetText("80");  // not ticked
  Window->cbbComBoxTypeInterval6->SetOperatorValue("Смена");
  Window->rgrOrdBy6->SetOperatorValue("1");
  Window->chkShowOnlyDebet->SetOperatorValue("1");
  Window->PageControl2->SetActivePage(Window->tsPOSGroups);
  Window->PageControl2Change(Window->PageControl2);
  IEXLReportDMPtr report = Form(Window->V_POSGROUP);
  auto* m = dynamic_cast<TEXLPOSTrnCardDM*>(report.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->TypeInterval, 13);
  EXPECT_EQ(m->CountInDay, 3);
  EXPECT_EQ(m->Amount, 0);
  EXPECT_DOUBLE_EQ(m->AfterSumprice, 750.5);
  EXPECT_EQ(m->OrderBy, "DATEOF");
  EXPECT_TRUE(m->IsGroup);
  EXPECT_TRUE(m->ShowOnlyDebet);
  EXPECT_TRUE(Boxes.Shown.empty());
  Window->edtAfterSumPrice6->SetOperatorValue("12.5");  // a decimal point as typed on the console
  report = Form(Window->V_POSGROUP);
  m = dynamic_cast<TEXLPOSTrnCardDM*>(report.get());
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(m->AfterSumprice, 12.5);
}

// A ticked quantity or sum below 1 or no number stops the report with a message.
TEST_F(RepPosCardTrnTest, AThresholdThatIsNoNumberStopsTheReport) {
  struct TCase {
    TCheckBox* Box;
    TEdit* Edit;
    const char* Text;
  };
  for (const TCase& c : {TCase{Window->chkAmount6, Window->edtAmount6, "abc"},
                         TCase{Window->chkAmount6, Window->edtAmount6, "0.5"},
                         TCase{Window->chkAfterSumprice6, Window->edtAfterSumPrice6, ""},
                         TCase{Window->chkAfterSumprice6, Window->edtAfterSumPrice6, "-10"},
                         TCase{Window->chkAfterSumprice6, Window->edtAfterSumPrice6, "1.2.3"}}) {
    c.Box->SetChecked(true);
    c.Edit->SetText(c.Text);
    const size_t before = Boxes.Shown.size();
    EXPECT_EQ(Form(Window->OraQuery1), nullptr) << c.Text;
    EXPECT_EQ(Boxes.Shown.size(), before + 1) << c.Text;
    c.Box->SetChecked(false);
  }
}

// "Выбрать" enables the panel and the picked services are written for the
// server; "Все" empties the list again.
TEST_F(RepPosCardTrnTest, ThePickedServicesAreWrittenForTheServer) {
  Window->rgServices->SetOperatorValue("1");
  ASSERT_TRUE(Window->edpanServicesCardTrn->Enabled());
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  picker.Answers.push_back(std::vector<std::string>{"1", "2"});
  Window->edpanServicesCardTrn->ClickButton();
  PickerLib::SetPickerDriver(former);
  ASSERT_EQ(Window->lstCardTrnServices()->GetCount(), 2);
  EXPECT_NE(Form(Window->OraQuery1), nullptr);
  EXPECT_EQ(ListedServices(), 2);
  Window->rgServices->SetOperatorValue("0");
  EXPECT_FALSE(Window->edpanServicesCardTrn->Enabled());
  EXPECT_TRUE(Window->lstCardTrnServices()->All);
  EXPECT_NE(Form(Window->OraQuery1), nullptr);
  EXPECT_EQ(ListedServices(), 0);
}

}  // namespace
