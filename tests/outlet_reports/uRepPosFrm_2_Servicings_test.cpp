// OutletDesk's window for the servicings by the client's issuer (report 12),
// the turnover by services by the outlets' issuers (report 15),
// the turnover by issuers (reports 26 and 34) and the turnover by services-2 (report
// 28): their pages' rules and what the factory hands the modules and the
// server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EXLPOSEmitServiceRep.h"
#include "LangPack.h"
#include "OutletWindowTestSupport.h"
#include "Dialogs.h"
#include "InvoiceSplitPickers.h"
#include "uFrmEditEMailItems.h"
#include "uFrmEmailList.h"
#include "uEXLPOSEmtBalanceRep.h"
#include "uEXLPOSEmtBalanceRep2.h"
#include "uEXLPosService.h"
#include "uEXLServiceEmitentPOSRep.h"

namespace {

// Works the pages of reports 12, 15, 26, 28 and 34 and checks what each build leaves in the
// module's fields and in the X$TEMP_ID or X$TEMP_CLIENT_NAME rows under the report's own TYPE. A
// changed choice reaches these tables with the next Form call, so the tests build again before
// they count again. An open choice is not stored alike: reports 12, 15 and 28 then write no rows,
// while 26 and 34 write the id of each issuer or group. The last two tests leave the reports and
// cover the e-mail lists and the picker for invoice splitting groups.
class RepPosServicingsTest : public OutletWindowTest::TFixture {};

TEST_F(RepPosServicingsTest, TheIssuersOfReport12GoToTheServerOnlyWhenPicked) {
  EXPECT_EQ(TRepPosFrm_2::ParamPageOf(12), 12);
  EXPECT_FALSE(Window->EditPanelEmit->Enabled());
  EXPECT_EQ(Window->EditPanelEmit->Edit->Text(), TranslateAplText(rstrAll));
  Window->chkUseIBSTrn3->SetChecked(true);
  Window->RadioGroupEmit->SetItemIndex(1);
  EXPECT_TRUE(Window->EditPanelEmit->Enabled());
  // Every issuer picked stands for all of them.
  Pick(Window->EditPanelEmit, {"1", "2"});
  EXPECT_EQ(Window->EditPanelEmit->Edit->Text(), TranslateAplText(rstrAll));
  EXPECT_TRUE(Window->lstServicingEmitents()->All);
  Pick(Window->EditPanelEmit, {"2"});
  EXPECT_EQ(Window->EditPanelEmit->Edit->Text(), "2");
  IEXLReportDMPtr report = Form(12);
  auto* module = dynamic_cast<TEXLPOSEmitService*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->UseIBSTrn);
  // This count and the next belong together: one row in all, and that row is issuer 2, so the
  // earlier pick of both issuers has left nothing behind.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'GET_POS_TRN_3'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'GET_POS_TRN_3' AND ID = 2"), 1);
  // "Все" drops the pick and writes nothing.
  Window->RadioGroupEmit->SetItemIndex(0);
  EXPECT_FALSE(Window->EditPanelEmit->Enabled());
  EXPECT_EQ(Window->EditPanelEmit->Edit->Text(), TranslateAplText(rstrAll));
  report = Form(12);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'GET_POS_TRN_3'"), 0);
}

TEST_F(RepPosServicingsTest, Report28KeepsOneClientKindAndListsThePickedClients) {
  EXPECT_EQ(TRepPosFrm_2::ParamPageOf(28), 28);
  // Unchecking both kinds checks the other again; the panel follows the own clients.
  struct TCase {
    TCheckBox* Clicked;
    bool Own, Other, Panel;
  };
  // Leaves the own clients as the one checked kind, the state from which the cases below start.
  // They build on each other, so their order matters.
  Window->chkAllowExtClients28->SetOperatorValue("0");
  EXPECT_FALSE(Window->chkAllowExtClients28->Checked());
  for (const TCase& c : {TCase{Window->chkAllowIntClients28, false, true, false},
                         TCase{Window->chkAllowExtClients28, true, false, true},
                         TCase{Window->chkAllowExtClients28, true, true, true}}) {
    // Clicks the box into its opposite state. Own off brings the other kind back and disables the
    // panel; other off then brings own back and enables it; other on leaves both checked.
    c.Clicked->SetOperatorValue(c.Clicked->Checked() ? "0" : "1");
    EXPECT_EQ(Window->chkAllowIntClients28->Checked(), c.Own);
    EXPECT_EQ(Window->chkAllowExtClients28->Checked(), c.Other);
    EXPECT_EQ(Window->panSelClient28->Enabled(), c.Panel);
  }
  Pick(Window->panSelClient28, {"1", "2"});
  EXPECT_EQ(Window->panSelClient28->Edit->Text(), "1,2");
  IEXLReportDMPtr report = Form(28);
  auto* module = dynamic_cast<TEXLPosService*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->IntEmitents);
  EXPECT_TRUE(module->ExtEmitents);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'CLIENT' AND ID IN (1, 2)"), 2);
  // One client shows its name; the delete button drops the list.
  Pick(Window->panSelClient28, {"1"});
  EXPECT_FALSE(Window->panSelClient28->Edit->Text().empty());
  // With two clients the panel lists the ids "1,2", but a single one must appear as a name and not
  // as the id "1".
  EXPECT_NE(Window->panSelClient28->Edit->Text(), "1");
  Window->panSelClient28->ClickDelete();
  // The returned report is not needed; the call is made for the rows it writes.
  Form(28);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'CLIENT'"), 0);
}

// Report 26: issuers or issuer groups, the picked ones or all of them.
TEST_F(RepPosServicingsTest, Report26ListsThePickedIssuersOrAllOfThemOrTheGroups) {
  EXPECT_EQ(TRepPosFrm_2::ParamPageOf(26), 26);
  EXPECT_TRUE(Window->edpEmitent->Enabled());
  EXPECT_FALSE(Window->edpGroupEmitent->Enabled());
  EXPECT_FALSE(Window->edpEmitent->CanDelete);
  const char* const listed = "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'REP_POS_EMT_BALANCE'";
  struct TCase {
    int Select;
    std::vector<std::string> Picked;  // empty: none picked
    // A query whose single number is the expected row count: "SELECT 1" for one picked id, a
    // COUNT(*) over the table when nothing is picked.
    std::string Rows;                 // what the list must hold
    std::string Text;
  };
  // The cases share one window. The second starts with the first one's pick of issuer 2 still in
  // place and has to delete it; the third moves to the groups, where nothing has been picked yet.
  for (const TCase& c : {TCase{0, {"2"}, "SELECT 1", "2"},
                         TCase{0, {}, "SELECT COUNT(*) FROM EMITENT", TranslateAplText(rstrAll)},
                         TCase{1, {}, "SELECT COUNT(*) FROM EMITENT_GROUP", TranslateAplText(rstrAll)},
                         TCase{1, {"1"}, "SELECT 1", "1"}}) {
    Window->rgSelectEmt->SetItemIndex(c.Select);
    TEditPanel* panel = c.Select == 1 ? Window->edpGroupEmitent : Window->edpEmitent;
    EXPECT_TRUE(panel->Enabled());
    EXPECT_FALSE((c.Select == 1 ? Window->edpEmitent : Window->edpGroupEmitent)->Enabled());
    // The delete button works only while something is picked, so CanDelete is asked before the
    // click.
    if (!c.Picked.empty()) Pick(panel, c.Picked);
    else if (panel->CanDelete) panel->ClickDelete();
    EXPECT_EQ(panel->Edit->Text(), c.Text);
    EXPECT_EQ(panel->CanDelete, !c.Picked.empty());
    // Tied to the issuer or group choice so that the loop sees the flag both off and on.
    Window->chkPriceBreakdown->SetChecked(c.Select == 1);
    IEXLReportDMPtr report = Form(26);
    auto* module = dynamic_cast<TEXLPOSEmtBalance*>(report.get());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->IsGrEmt, c.Select);
    EXPECT_EQ(module->PriceBreakdown, c.Select == 1);
    EXPECT_EQ(Count(listed), Count(c.Rows)) << c.Text;
  }
}

// Report 15: the page's options, and its clients (all by default) under
// C$_REP_EMT_POS_TURN_SRV; at least one client kind stays checked.
TEST_F(RepPosServicingsTest, Report15GetsItsOptionsAndClients) {
  EXPECT_EQ(TRepPosFrm_2::ParamPageOf(15), 13);
  EXPECT_EQ(Window->edClientSelect->Edit->Text(), TranslateAplText(rstrAll));
  const char* const listed = "SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_EMT_POS_TURN_SRV'";
  Window->chbShowSRVTotals->SetChecked(true);
  Window->chbServiceEmitentPOSRepShowPosAddress->SetChecked(true);
  Pick(Window->edClientSelect, {"1", "2", "3"});
  EXPECT_EQ(Window->edClientSelect->Edit->Text(), "1,2,3");
  // The order decides the result. With the other kind off first, switching the own clients off
  // would leave none, so the other kind returns and the client panel is disabled.
  Window->chkAllowExtClients3->SetOperatorValue("0");
  Window->chkAllowIntClients3->SetOperatorValue("0");  // puts the other kind back
  EXPECT_TRUE(Window->chkAllowExtClients3->Checked());
  EXPECT_FALSE(Window->edClientSelect->Enabled());
  IEXLReportDMPtr report = Form(15);
  auto* module = dynamic_cast<TEXLServiceEmitentPOSRep*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->ShowSRVTotals);
  EXPECT_TRUE(module->ShowPOSAddress);
  EXPECT_FALSE(module->IntClients);
  EXPECT_TRUE(module->ExtClients);
  // The three picked clients are still written although the own clients are off and the panel is
  // disabled: disabling keeps the pick.
  EXPECT_EQ(Count(listed), 3);
  Window->chkAllowIntClients3->SetOperatorValue("1");
  EXPECT_TRUE(Window->edClientSelect->Enabled());
  Window->edClientSelect->ClickDelete();
  EXPECT_EQ(Window->edClientSelect->Edit->Text(), TranslateAplText(rstrAll));
  Form(15);
  // No rows stand for all clients here, so the three rows of the first build must have been
  // removed.
  EXPECT_EQ(Count(listed), 0);
}

// Report 34: the same choice as report 26 under its own key.
TEST_F(RepPosServicingsTest, Report34ListsThePickedIssuersOrAllTheGroups) {
  EXPECT_EQ(TRepPosFrm_2::ParamPageOf(34), 31);
  const char* const listed = "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'REP_POS_EMT_BALANCE2'";
  Pick(Window->edpanEm, {"2"});
  EXPECT_TRUE(Window->edpanEm->CanDelete);
  IEXLReportDMPtr report = Form(34);
  auto* module = dynamic_cast<TEXLPOSEmtBalanceRep2*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->IsGrEmt, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'REP_POS_EMT_BALANCE2' AND ID = 2"), 1);
  // Together with the count above this proves that issuer 2 is the only row.
  EXPECT_EQ(Count(listed), 1);
  Window->rg1->SetItemIndex(1);
  EXPECT_FALSE(Window->edpanEm->Enabled());
  EXPECT_TRUE(Window->edpanGrEm->Enabled());
  report = Form(34);
  module = dynamic_cast<TEXLPOSEmtBalanceRep2*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->IsGrEmt, 1);
  // No group was picked, so the list holds the id of each group, and issuer 2 from the first build
  // must be gone for the counts to agree.
  EXPECT_EQ(Count(listed), Count("SELECT COUNT(*) FROM EMITENT_GROUP"));
}

// The e-mail addresses of a group and of an outlet: written when the list
// dialog changed them, the lists reopened on the same records.
TEST_F(RepPosServicingsTest, TheAddressesOfAGroupAndAnOutletAreWrittenWhenChanged) {
  TScriptedModalDriver dialogs;
  // Queues the answers for two nested dialogs. The first handler runs in the address list, and its
  // actAddAddrExecute opens the edit dialog, which the second handler fills before the first goes
  // on to close the list. The address is captured by value because the handlers run at the later
  // Click, when the caller's temporary string no longer exists.
  auto addAddress = [&dialogs](const std::string& address) {
    dialogs
        .Then([](TCustomForm& form) {
          auto& list = dynamic_cast<TFrmEmailList&>(form);
          list.actAddAddrExecute(nullptr);
          list.ModalResult = mrOk;
        })
        .Then([address](TCustomForm& form) {
          auto& dialog = dynamic_cast<TFrmEditEMailItems&>(form);
          dialog.edtEMailItems->SetOperatorValue(address);
          dialog.ModalResult = mrOk;
        });
  };
  // An outlet: the current one.
  Window->UpdateActions();
  ASSERT_TRUE(Window->ToolButton19->Enabled());
  // Moves off the first record, so that a reopened query which lost its place would fail the RecNo
  // check below.
  Window->OraQuery1->Last();
  const std::string outlet = Window->OraQuery1->FieldByName("ID_POS")->AsString();
  const std::string issuer = Window->OraQuery1->FieldByName("ID_EMITENT")->AsString();
  const int row = Window->OraQuery1->RecNo();
  // An outlet is looked up by its number together with its issuer, as the number alone need not be
  // unique.
  const std::string where = " FROM POS WHERE ID_POS = " + outlet + " AND ID_EMITENT = " + issuer;
  // Closing with mrOk is not enough for a write; the list has to have changed.
  dialogs.Answer(mrOk);  // closed without a change
  Window->ToolButton19->Click();
  EXPECT_EQ(Count("SELECT COUNT(*)" + where + " AND E_MAIL LIKE '%pos@demo.ru%'"), 0);
  addAddress("pos@demo.ru");
  Window->ToolButton19->Click();
  EXPECT_EQ(Count("SELECT COUNT(*)" + where + " AND E_MAIL LIKE '%pos@demo.ru%'"), 1);
  EXPECT_EQ(Window->OraQuery1->RecNo(), row);
  // Reads the window's own query, which shows the new address only if it was reopened after the
  // write.
  EXPECT_NE(Window->OraQuery1->FieldByName("E_MAIL")->AsString().find("pos@demo.ru"), std::string::npos);
  EXPECT_FALSE(Session->InTransaction());

  // A group: the first real one.
  Window->PageControl2->SetActivePage(Window->tsPOSGroups);
  // The page's change handler is called by hand after the page is set, before the group query is
  // used.
  Window->PageControl2Change(Window->PageControl2);
  ASSERT_TRUE(Window->V_POSGROUP->Locate("ID", Variant(1)));
  // Refreshes the enabled state of the buttons for the group page and the record just located.
  Window->UpdateActions();
  ASSERT_TRUE(Window->ToolButton23->Enabled());
  addAddress("group@demo.ru");
  Window->ToolButton23->Click();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_GROUP_INFO WHERE ID_GROUP = 1 AND E_MAIL LIKE '%group@demo.ru%'"),
            1);
  EXPECT_NE(Window->V_POSGROUP->FieldByName("E_MAIL")->AsString().find("group@demo.ru"), std::string::npos);
}

// Outlets offered to a group of invoice splitting are those no such group holds.
TEST_F(RepPosServicingsTest, AGroupOfInvoiceSplittingIsOfferedTheOutletsOfNoSuchGroup) {
  // The update covers a group that already has an info row, and the insert after it adds one only
  // if there is none, so group 1 is marked in either case.
  Session->Connection().ExecSQL("UPDATE POS_GROUP_INFO SET USE_IN_EXP_INVOICE = 1 WHERE ID_GROUP = 1");
  Session->Connection().ExecSQL(
      "INSERT INTO POS_GROUP_INFO (ID_GROUP, USE_IN_EXP_INVOICE) SELECT 1, 1 WHERE NOT EXISTS "
      "(SELECT 1 FROM POS_GROUP_INFO WHERE ID_GROUP = 1)");
  Session->Commit();
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  // An empty answer cancels the picker, which is why the call below returns false; the rows it
  // offered are still recorded in Shown.
  picker.Answers.push_back(std::nullopt);
  TDBItemList list;
  EXPECT_FALSE(PickerLib::GetTOWithoutGrSFList(Session.get(), "ZK", 0, list));
  // The former driver goes back before the ASSERT below, which could leave the test early while
  // the global driver still pointed to the local picker.
  PickerLib::SetPickerDriver(former);
  ASSERT_EQ(picker.Shown.size(), 1u);
  EXPECT_EQ(picker.Shown[0].Name, "GetTOWithoutGrSFList");
  // Counts the outlets that belong to no group marked for invoice splitting. Membership is matched
  // on issuer and outlet number together, and an outlet that is only in unmarked groups still
  // counts as free.
  const int free = Count("SELECT COUNT(*) FROM POS p WHERE NOT EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi JOIN "
                                   "POS_GROUP_INFO i ON i.ID_GROUP = gi.ID_GROUP WHERE i.USE_IN_EXP_INVOICE = 1 AND "
                                   "gi.ID_EMITENT = p.ID_EMITENT AND gi.ID_POS = p.ID_POS)");
  EXPECT_EQ(int(picker.Shown[0].Rows.size()), free);
  // Guards against an empty proof: if group 1 held no outlets, the two counts would agree even
  // without the filter.
  EXPECT_LT(free, Count("SELECT COUNT(*) FROM POS"));
}

}  // namespace
