// OutletDesk's service window over the demo database: its lists, modes and
// filters, the reports each mode offers, the data set handed to the
// modules, the split rule, the parameter pages, the act's stored texts, the
// report list's drawing and the report factory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "EXLPriceRep.h"
#include "EXLServTermRep.h"
#include "EXLService.h"
#include "EXLServiceGoodRep.h"
#include "udmQuantitySalesAtPos.h"
#include "uEXLPOSActRevise.h"
#include "uEXLPOSTariffHistory.h"
#include "uEXLPOSServiceTurnoverInSchemesCut.h"
#include "InvoiceSplitPickers.h"
#include "LangPack.h"
#include "OutletPickers.h"
#include "Pickers.h"
#include "EXLClnt3Rep.h"
#include "EXLClntKindRep.h"
#include "EXLCreditingRep.h"
#include "EXLPOSClntTrnRep.h"
#include "uEXLOperCardReport.h"
#include "uEXLGroupPosGroupClient.h"
#include "uEXLCardTurnover.h"
#include "uEXLPOSAgentRep.h"
#include "ClientGroupOncePickers.h"
#include "EXLClntRep.h"
#include "EXLClntRep2.h"
#include "EXLPOSPostponedAddRep.h"
#include "uRepPosFrm_2.h"

namespace {

// Reads the first column of the first row without testing for an empty result, so the query must
// always return a row. An aggregate without GROUP BY does. The tests use it for MIN(ID) and
// MAX(ID) as well as for counts.
int Count(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.Fields().Fields(0)->AsInteger();
}

// Gives each test its own session, host and window over the demo database. The database itself is
// shared, so a test that changes permanent rows has to put them back, while settings of the page
// die with the window.
class RepPosWindowTest : public ::testing::Test {
 protected:
  // The order matters: the host is built on the session's raw pointer and the window opens over
  // both. The folder is cleared here and not in Reopen, so a test starts without leftovers but can
  // still see what its own first window stored.
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Open();
  }
  // Takes things down in the reverse order of SetUp, the window first, because the host keeps a
  // raw pointer to the session. The null test covers a test that stopped between freeing the
  // window and opening the next one.
  void TearDown() override {
    if (Window) Window->Free();
    Host.reset();
    Session.reset();
  }
  // Mode is the rights string, one digit per right, and the default grants them all. The former
  // window is not freed here; a caller that already has one must free it first or its pointer is
  // lost.
  void Open(const char* Mode = "1111111111") {
    Window = CreateComponent<TRepPosFrm_2>(Mode, nullptr, OutletServiceList[0], "ICON1");
    Window->Show();
  }
  // Replaces the window while session, host and host folder stay as they are. Window is nulled
  // between the two steps so that TearDown does not free the old one again should opening the new
  // one fail.
  void Reopen() {
    Window->Free();
    Window = nullptr;
    Open();
  }
  // The line of the report list showing report Index; -1 when none.
  int Line(int Index) {
    // The list box and GetReportObject count by line, while the tests speak of report numbers, so
    // each line is asked for its ReportIndex. Callers pass the result straight on, which means
    // that a report missing from the list would reach the box as -1.
    for (int i = 0; i < Window->RepItemBox->Items().Count(); ++i)
      if (Window->GetReportObject(i)->ReportIndex() == Index) return i;
    return -1;
  }
  // The change handler is called by hand because in the VCL assigning the active page from code
  // does not raise OnChange. Without that call the tab would change but the mode, the data set and
  // the enabled reports would not.
  void ToGroups() {
    Window->PageControl2->SetActivePage(Window->tsPOSGroups);
    Window->PageControl2Change(Window->PageControl2);
  }
  void ToOutlets() {
    Window->PageControl2->SetActivePage(Window->tsPOS);
    Window->PageControl2Change(Window->PageControl2);
  }
  // Fills the report rows first, with true for the whole selection and not just the current
  // record, and then forms the module as if its line had been chosen. The result is null when the
  // page refuses the run. The smart pointer owns the module, so a raw pointer cast from it is good
  // only until that variable is assigned again.
  IEXLReportDMPtr Form(int Index, TDataSet* Rows) {
    Window->GetReportDataSet(Rows, true);
    TRepCaptionItem item(OutletReports.Rows[Index].GUID, OutletReports.Rows[Index].Name, 0, Index);
    return Window->FormReport(&item);
  }

  // Collects the texts of message boxes in Shown so that no test waits for a click. As the first
  // member it exists before the window opens and is destroyed last, which lets it also catch
  // messages raised during opening.
  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  // A plain pointer, released through Free and not by a smart pointer. Tests that replace the
  // window follow the same pattern of Free, null, Open.
  TRepPosFrm_2* Window = nullptr;
};

// --- Lists, modes and filters --------------------------------------------------------------------

TEST_F(RepPosWindowTest, OpensOnTheOutletsWithEveryReport) {
  EXPECT_EQ(Window->RepItemBox->Items().Count(), OutletReportCount);
  EXPECT_EQ(Window->MasterKind, 0);
  EXPECT_FALSE(Window->RunForMasters());
  EXPECT_EQ(Window->CurrentDataSet(), Window->OraQuery1);
  EXPECT_EQ(Window->OraQuery1->RecordCount(), Count(*Session, "SELECT COUNT(*) FROM POS"));
  EXPECT_FALSE(Window->tsGroupsByPOS->TabVisible);
  EXPECT_TRUE(Window->AskBeforeDelete);
  EXPECT_FALSE(Window->rgFilialPOS->Visible());  // the centre keeps no branches apart
  // The caption is built from the first record: the issuer is padded to four digits, the other two
  // numbers are not, and two spaces precede the name. Issuer 1, branch 0 and outlet 12 would give
  // "[0001,0,12]  " and then the name.
  Window->OraQuery1->First();
  char expected[64];
  std::snprintf(expected, sizeof expected, "[%.4d,%d,%d]  ", Window->OraQuery1->FieldByName("ID_EMITENT")->AsInteger(),
                Window->OraQuery1->FieldByName("ID_FILIALA")->AsInteger(),
                Window->OraQuery1->FieldByName("ID_POS")->AsInteger());
  EXPECT_EQ(Window->OraQuery1->FieldByName("Caption")->AsString(),
            expected + Window->OraQuery1->FieldByName("NAME")->AsString());
  // Opening must stay silent. Later tests rely on this when they expect exactly one box after a
  // refused report.
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(RepPosWindowTest, GroupModeOffersTheGroupReportsAndTakesTheOutletOnlyOneAway) {
  // The line is looked up once and used in both modes: switching modes enables and disables lines
  // but does not move them.
  const int lockedIssuers = Line(20);
  // Ticked before the switch so that the test can see the mode change clear the tick as well as
  // disable the line. A disabled line that stayed ticked would still count as chosen.
  Window->RepItemBox->SetChecked(lockedIssuers, true);
  EXPECT_TRUE(Window->RepItemBox->ItemEnabled(lockedIssuers));
  for (int report : {22, 24, 29, 30, 31, 32, 33}) EXPECT_FALSE(Window->RepItemBox->ItemEnabled(Line(report))) << report;
  ToGroups();
  EXPECT_EQ(Window->MasterKind, 1);
  EXPECT_TRUE(Window->RunForMasters());
  EXPECT_EQ(Window->CurrentDataSet(), Window->V_POSGROUP);
  EXPECT_FALSE(Window->RepItemBox->ItemEnabled(lockedIssuers));
  EXPECT_FALSE(Window->RepItemBox->Checked(lockedIssuers));
  for (int report : {22, 24, 29, 30, 31, 32, 33}) {
    EXPECT_TRUE(Window->RepItemBox->ItemEnabled(Line(report))) << report;
    // Ticked while allowed, for the same proof in the other direction: going back to the outlets
    // has to clear all seven.
    Window->RepItemBox->SetChecked(Line(report), true);
  }
  // Report 0 serves both modes, so the switch must leave its line enabled.
  EXPECT_TRUE(Window->RepItemBox->ItemEnabled(Line(0)));
  ToOutlets();
  for (int report : {22, 24, 29, 30, 31, 32, 33}) {
    EXPECT_FALSE(Window->RepItemBox->ItemEnabled(Line(report))) << report;
    EXPECT_FALSE(Window->RepItemBox->Checked(Line(report))) << report;
  }
  EXPECT_TRUE(Window->RepItemBox->ItemEnabled(lockedIssuers));
}

TEST_F(RepPosWindowTest, FiltersActOnOutletsOrOnGroupsAndTheirOutlets) {
  // Item 0 of this group keeps the own issuers, item 1 the others and item 2 all of them, which is
  // why the filter below reads MYEMITENT=1, then MYEMITENT=0, and ends up empty.
  Window->rgEmitentPOS->SetItemIndex(0);
  EXPECT_EQ(Window->OraQuery1->Filter(), "MYEMITENT=1");
  EXPECT_EQ(Window->OraQuery1->RecordCount(),
            Count(*Session, "SELECT COUNT(*) FROM POS p JOIN EMITENT e ON e.ID = p.ID_EMITENT WHERE e.IS_OWN = 1"));
  // The branch condition is added to the issuer condition with AND and does not replace it.
  Window->rgFilialPOS->SetItemIndex(0);
  EXPECT_EQ(Window->OraQuery1->Filter(), "MYEMITENT=1 AND MYFILIAL=1");
  // Another issuer's outlets have no branch of the centre: the branch filter goes back to all.
  Window->rgEmitentPOS->SetItemIndex(1);
  EXPECT_EQ(Window->rgFilialPOS->ItemIndex(), 2);
  EXPECT_EQ(Window->OraQuery1->Filter(), "MYEMITENT=0");
  // In the VCL UpdateActions runs when the application is idle. A test has no message loop, so it
  // is called by hand before Enabled is read.
  Window->UpdateActions();
  EXPECT_FALSE(Window->rgFilialPOS->Enabled());

  // Item 0 means the checked records only and item 2 all records. In group mode this choice
  // filters the groups, while the issuer filter, still at "others" from above, moves to the
  // outlets inside the group. The two conditions therefore land on different data sets.
  Window->SelectionBox->SetItemIndex(0);
  ToGroups();
  EXPECT_EQ(Window->V_POSGROUP->Filter(), "RCHECK='+'");
  EXPECT_EQ(Window->V_POSGROUPITEM->Filter(), "MYEMITENT=0");
  Window->SelectionBox->SetItemIndex(2);
  // With both choices at "all" the filter text must be empty and filtering switched off, and the
  // full number of groups comes back.
  Window->rgEmitentPOS->SetItemIndex(2);
  EXPECT_EQ(Window->V_POSGROUP->Filter(), "");
  EXPECT_FALSE(Window->V_POSGROUP->Filtered());
  EXPECT_EQ(Window->V_POSGROUP->RecordCount(), Count(*Session, "SELECT COUNT(*) FROM POS_GROUP"));
}

TEST_F(RepPosWindowTest, GroupsShowTheirFirmOrTheNoFirmText) {
  ToGroups();
  int withFirm = 0, without = 0;
  // Walks the groups as a user would scroll them. The outlets' data set follows the current group,
  // so its record count is compared anew at every step.
  for (Window->V_POSGROUP->First(); !Window->V_POSGROUP->Eof(); Window->V_POSGROUP->Next()) {
    TDataSet* g = Window->V_POSGROUP;
    EXPECT_EQ(g->FieldByName("Caption")->AsString(),
              "[" + g->FieldByName("ID")->AsString() + "]  " + g->FieldByName("NAME")->AsString());
    // The firm is optional. A null ID_FIRM must show the translated text for "no firm" and not
    // empty brackets.
    if (g->FieldByName("ID_FIRM")->IsNull()) {
      ++without;
      EXPECT_EQ(g->FieldByName("GR_CALC")->AsString(), TranslateAplText(rstrNoFrm));
    } else {
      ++withFirm;
      EXPECT_EQ(g->FieldByName("GR_CALC")->AsString(),
                "[" + g->FieldByName("ID_FIRM")->AsString() + "]  " + g->FieldByName("FIRM_NAME")->AsString());
    }
    EXPECT_EQ(Window->V_POSGROUPITEM->RecordCount(),
              Count(*Session, "SELECT COUNT(*) FROM POS_GROUP_ITEM WHERE ID_GROUP = " + g->FieldByName("ID")->AsString()));
  }
  // Makes sure that the branch with a firm was run at all, since a loop over groups without firms
  // would pass without testing it. The sum below shows that the walk met as many groups as the
  // table holds.
  EXPECT_GT(withFirm, 0);
  EXPECT_EQ(withFirm + without, Count(*Session, "SELECT COUNT(*) FROM POS_GROUP"));
}

// --- The data set handed to the modules ----------------------------------------------------------

TEST_F(RepPosWindowTest, TheReportRowsAreOutletsOrGroupsAsTheModulesReadThem) {
  Window->SelectionBox->SetItemIndex(0);  // the checked ones: none yet
  TDataSet* rows = Window->GetReportDataSet(Window->OraQuery1, true);
  // The same temporary data set comes back on each call and is refilled, so values read from it
  // belong to the latest call only. Form depends on this: it ignores the returned pointer.
  EXPECT_EQ(rows, Window->DS_TempReport);
  EXPECT_TRUE(rows->IsEmpty());
  Window->SelectionBox->SetItemIndex(2);
  rows = Window->GetReportDataSet(Window->OraQuery1, true);
  EXPECT_EQ(rows->RecordCount(), Window->OraQuery1->RecordCount());
  Window->OraQuery1->First();
  rows->First();
  // The rows are marked "+" although nobody ticked these outlets. With the selection at "all" each
  // row handed over counts as chosen.
  EXPECT_EQ(rows->FieldByName("RCHECK")->AsString(), "+");
  EXPECT_EQ(rows->FieldByName("ID_POS")->AsInteger(), Window->OraQuery1->FieldByName("ID_POS")->AsInteger());
  EXPECT_EQ(rows->FieldByName("ID_FILIAL")->AsInteger(), Window->OraQuery1->FieldByName("ID_FILIALA")->AsInteger());
  // An outlet row is told from a group row by its fields: here id is -1 and id_firm 0, while a
  // group row below has its own number in id and zeros in ID_POS and ID_EMITENT.
  EXPECT_EQ(rows->FieldByName("id")->AsInteger(), -1);
  EXPECT_EQ(rows->FieldByName("id_firm")->AsInteger(), 0);
  EXPECT_EQ(rows->FieldByName("Caption")->AsString(), Window->OraQuery1->FieldByName("Caption")->AsString());
  // With false only the current record is copied, whatever the selection box says; with true, as
  // above, the whole selection.
  EXPECT_EQ(Window->GetReportDataSet(Window->OraQuery1, false)->RecordCount(), 1);

  ToGroups();
  // Positions the groups on a known record, because a call with false takes whichever one is
  // current.
  Window->V_POSGROUP->First();
  rows = Window->GetReportDataSet(Window->V_POSGROUP, false);
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(rows->FieldByName("ID_POS")->AsInteger(), 0);
  EXPECT_EQ(rows->FieldByName("ID_EMITENT")->AsInteger(), 0);
  EXPECT_EQ(rows->FieldByName("id")->AsInteger(), Window->V_POSGROUP->FieldByName("ID")->AsInteger());
  // A group has no address of its own, so the field is left empty and does not inherit one from
  // its outlets.
  EXPECT_EQ(rows->FieldByName("ADRES")->AsString(), "");
  EXPECT_EQ(rows->FieldByName("FIRM_NAME")->AsString(), Window->V_POSGROUP->FieldByName("FIRM_NAME")->AsString());
}

TEST_F(RepPosWindowTest, SplitRuleByReportAndMode) {
  // Expected answers of SplitsByRecord for one report, first with the outlets' page active and
  // then with the groups' page.
  struct TCase {
    int Report;
    bool Outlets, Groups;
  };
  // Holds for the boxes as the page opens. Report 22 splits in both modes, 31 to 33 only by
  // groups, and the rest of the table in neither. The pair for 31 is {false, true}: one run for
  // all outlets, but a separate one per group.
  const TCase plain[] = {{0, false, false}, {5, false, false}, {22, true, true}, {24, false, false},
                         {29, false, false}, {30, false, false}, {31, false, true}, {32, false, true},
                         {33, false, true}, {1, false, false}};
  for (const TCase& c : plain) {
    EXPECT_EQ(Window->SplitsByRecord(c.Report), c.Outlets) << c.Report;
  }
  ToGroups();
  for (const TCase& c : plain) EXPECT_EQ(Window->SplitsByRecord(c.Report), c.Groups) << c.Report;
  // Reports 0 and 5 gave false in the table above, so the true answers below come from these boxes
  // and not from the mode, which is still that of the groups.
  Window->chkSepareteReport0->SetChecked(true);
  Window->chkSepareteReport5->SetChecked(true);
  Window->chkSepareteReports->SetChecked(true);
  for (int report : {0, 5, 8}) EXPECT_TRUE(Window->SplitsByRecord(report)) << report;
}

// --- Pages ------------------------------------------------------------------------------------------

TEST_F(RepPosWindowTest, EachReportShowsItsPage) {
  // Pairs of report number and page number. Pages may be shared: 13 and 14 both lead to 6, 29 and
  // 32 both to 29. A number without a page of its own, such as 99, falls back to page 0.
  const std::pair<int, int> cases[] = {{0, 0}, {4, 19}, {5, 4}, {13, 6}, {14, 6}, {15, 13}, {19, 20},
                                       {20, 17}, {22, 21}, {29, 29}, {32, 29}, {33, 30}, {35, 32}, {99, 0}};
  for (auto [report, page] : cases) EXPECT_EQ(TRepPosFrm_2::ParamPageOf(report), page) << report;
  // The tabs stay hidden because the page follows the report; SetParamPage is what changes it.
  for (TTabSheet* page : Window->ParamPages) EXPECT_FALSE(page->TabVisible);
  Window->SetParamPage(11);
  EXPECT_EQ(Window->ParamPageControl->ActivePage(), Window->ParamPages[11]);
  EXPECT_FALSE(Window->Panel5->Visible());
  // Panel5 is shared by several pages and its contents depend on the page: 19 shows the choice of
  // sales and hides the terminal price box, 3 does the opposite, and 11 and 20 hide the whole
  // panel. Going from 19 straight to 3 checks that the swap works without passing through a hidden
  // state.
  Window->SetParamPage(19);
  EXPECT_TRUE(Window->Panel5->Visible());
  EXPECT_FALSE(Window->CB_PriceTerminal->Visible());
  EXPECT_TRUE(Window->rgrpWichSales->Visible());
  Window->SetParamPage(3);
  EXPECT_TRUE(Window->CB_PriceTerminal->Visible());
  EXPECT_FALSE(Window->rgrpWichSales->Visible());
  Window->SetParamPage(20);
  EXPECT_FALSE(Window->Panel5->Visible());
}

TEST_F(RepPosWindowTest, PageZeroStartsAsDesignedAndTheEmptyServicesNeedAPlainLayout) {
  EXPECT_TRUE(Window->chbAnotherEmitentClients->Checked());
  EXPECT_TRUE(Window->chbIncSelfClients->Checked());
  EXPECT_TRUE(Window->rbtnAllClientsForGroupEmitents->Checked());
  // The issuer group panel is of use only when clients are limited to a group, and the page opens
  // with all clients chosen.
  EXPECT_FALSE(Window->edpanGroupEmitent->Enabled());
  EXPECT_EQ(Window->edpnlPosTurnoverClients->Edit->Text(), TranslateAplText(rstrAll));
  Window->UpdateActions();
  EXPECT_TRUE(Window->chbShowServiceWithoutTrn->Enabled());
  // Each of the four boxes is enough on its own to rule out services without transactions. A box
  // is unticked before the next is tried, and UpdateActions works the state out again with only
  // the new one ticked, so a false answer can be put down to that box.
  for (TCheckBox* box : {Window->CheckBoxSORT_TYPE_CLIENT, Window->chkSepareteReport0, Window->chkEmitentDetails,
                         Window->chkSeparateFixPrice1}) {
    box->SetChecked(true);
    Window->UpdateActions();
    EXPECT_FALSE(Window->chbShowServiceWithoutTrn->Enabled()) << box->Name();
    box->SetChecked(false);
  }
}

TEST_F(RepPosWindowTest, TheActTextsAreKeptPerSchema) {
  // The texts have to outlive the window that took them: Reopen destroys it and builds another on
  // the same session. The Cyrillic letters and the angle quotes also show that storing and reading
  // use matching encodings.
  Window->edDirector->SetText("Иванов И. И.");
  Window->edMainAcc->SetText("Петрова П. П.");
  Window->edFirmReviseName->SetText("ООО «Сверка»");
  Reopen();
  EXPECT_EQ(Window->edDirector->Text(), "Иванов И. И.");
  EXPECT_EQ(Window->edMainAcc->Text(), "Петрова П. П.");
  EXPECT_EQ(Window->edFirmReviseName->Text(), "ООО «Сверка»");
}

// --- Rights and the report list -------------------------------------------------------------------

TEST_F(RepPosWindowTest, TheRightsStringSetsTheNineFlags) {
  // Passes the default string of ten ones, so the flags checked next must be set.
  Reopen();
  EXPECT_TRUE(Window->CanAddGroup && Window->CanChangeAltUnit && Window->CanMailReports);
  Window->Free();
  Window = nullptr;
  // Ones stand only at the first, third and last places. The flags for adding, editing and
  // deleting groups come out false, true, false, which shows that the digits are read by position
  // and that neighbours do not affect each other.
  Open("1010000001");
  EXPECT_FALSE(Window->CanAddGroup);
  EXPECT_TRUE(Window->CanEditGroup);
  EXPECT_FALSE(Window->CanDeleteGroup);
  EXPECT_FALSE(Window->CanMailReports);
  EXPECT_TRUE(Window->CanChangeAltUnit);
}

TEST_F(RepPosWindowTest, FlaggedReportsAreDrawnLightGreenUnlessSelected) {
  TCanvas& canvas = Window->RepItemBox->Canvas;
  struct TCase {
    int Report;
    TOwnerDrawState State;
    TColor Expected;
  };
  // In 0xBBFFBB the red and blue bytes are equal, so the colour is the same whether it is read as
  // RGB or in the BGR order of TColor. Report 0 appears twice to show that selection wins over the
  // flag colour; report 7 is the unflagged one.
  for (const TCase& c : {TCase{5, 0, static_cast<TColor>(0xBBFFBB)}, TCase{0, 0, static_cast<TColor>(0xBBFFBB)},
                         TCase{0, odSelected, clHighlight}, TCase{7, 0, clWindow}}) {
    // The canvas is shared by all cases, so both properties are reset before each draw or the
    // previous case would show through. Bold is chosen as the start value because it reveals the
    // handler's work: a plain line keeps it, a green or selected line ends with style 0.
    canvas.Brush.Color = clWindow;
    canvas.Font.Style = fsBold;
    Window->RepItemBoxDrawItem(Window->RepItemBox, Line(c.Report), TRect{}, c.State);
    EXPECT_EQ(canvas.Brush.Color, c.Expected) << c.Report;
    EXPECT_EQ(canvas.Font.Style, c.Expected == clWindow ? fsBold : 0u) << c.Report;
  }
}

// --- The factory ----------------------------------------------------------------------------------

// Every report of the plug-in has its module in this build: none is listed
// as not created, whatever the report's page asks of the run.
TEST_F(RepPosWindowTest, NoReportIsListedAsNotCreated) {
  // Form may rightly return null here, since report 22 by outlets only shows a message. For that
  // reason the list of modules not created is checked and not the pointer. The class name in the
  // output tells which report failed.
  for (int report = 0; report < OutletReportCount; ++report) {
    Form(report, Window->OraQuery1);
    EXPECT_EQ(Window->Results().List(rrkNotCreated).Count(), 0) << report << " " << Window->ModuleClassName(report);
  }
}

// Goods transactions take the goods module: the overall total is unchecked
// and disabled, the other options of the page are copied all the same.
TEST_F(RepPosWindowTest, GoodsTransactionsTakeTheGoodsModuleWithThePageOptions) {
  // Ticked first, so that the goods box has something to clear. The other two boxes are there to
  // show that they survive the same change.
  Window->CheckBox1->SetChecked(true);
  Window->chkEmitentDetails->SetChecked(true);
  Window->CheckBoxPriceTerm->SetChecked(true);
  // SetOperatorValue is used where a rule of the page has to react: the dependent box is read
  // straight afterwards, with no call to UpdateActions in between.
  Window->CheckBoxGoodTrn->SetOperatorValue("1");
  EXPECT_FALSE(Window->CheckBox1->Enabled());
  EXPECT_FALSE(Window->CheckBox1->Checked());
  EXPECT_EQ(Window->ModuleClassName(0), "TEXLServiceGood");
  IEXLReportDMPtr report = Form(0, Window->OraQuery1);
  ASSERT_NE(report, nullptr);
  auto* module = dynamic_cast<TEXLServiceGood*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(module->ShowServiceTotal);
  EXPECT_TRUE(module->EmitentDetails);
  EXPECT_TRUE(module->PriceTerm);
  // The module chooses its stored procedure from its own options, so the right one here shows that
  // the issuer detail arrived before the choice was made.
  EXPECT_EQ(module->GetspProc(), module->ospGetPosBalanceIbsEmtDet);
  EXPECT_TRUE(Boxes.Shown.empty());
  // Unchecking the goods box gives the services module back.
  Window->CheckBoxGoodTrn->SetOperatorValue("0");
  EXPECT_TRUE(Window->CheckBox1->Enabled());
  EXPECT_EQ(Window->ModuleClassName(0), "TEXLServiceDM");
}

TEST_F(RepPosWindowTest, TheServicesReportGetsThePageOptionsAndTheClientList) {
  Window->CheckBox1->SetChecked(true);
  Window->CheckBoxSORT_TYPE_CLIENT->SetChecked(true);
  Window->chbAnotherEmitentClients->SetChecked(false);
  Window->chkShowPOSCurrency1->SetChecked(true);
  // The picker driver is global and this one lives on the stack, so the former driver is put back
  // as soon as the click is done. Nothing between the two SetPickerDriver calls may leave the test
  // early, which is why no ASSERT stands there.
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  // Each entry answers one picker, and it must be queued before the click that opens it. The
  // strings are the keys of the chosen rows, here clients 1 and 2.
  picker.Answers.push_back(std::vector<std::string>{"1", "2"});
  Window->edpnlPosTurnoverClients->ClickButton();
  PickerLib::SetPickerDriver(former);
  EXPECT_EQ(Window->lstPosTurnoverClients()->GetCount(), 2);
  IEXLReportDMPtr report = Form(0, Window->OraQuery1);
  ASSERT_NE(report, nullptr);
  auto* module = dynamic_cast<TEXLServiceDM*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->ShowServiceTotal);
  EXPECT_EQ(module->SortTypeClient, 1);
  EXPECT_FALSE(module->ExtEmitents);
  EXPECT_TRUE(module->IntEmitents);
  EXPECT_TRUE(module->ShowCurrencyData);
  // -1 stands for no issuer group, as the page still has all clients chosen.
  EXPECT_EQ(module->EmitentGroupID, -1);
  EXPECT_FALSE(module->ByGroup);
  EXPECT_EQ(module->GetTitle(), "Оборот по услугам (" + TranslateAplText(rstr_abr_POS) + ")");
  // The clients are already written when the module is formed, not only when it runs. The table is
  // shared by several reports, and the TYPE key keeps their selections apart.
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_CLN_SRV_TURN'"), 2);
  // Without own clients the list is cleared and not written.
  Window->chbIncSelfClients->SetChecked(false);
  report = Form(0, Window->OraQuery1);
  // The two rows of the previous run were written in this same session, so 0 shows that they were
  // deleted and not merely left unwritten.
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_CLN_SRV_TURN'"), 0);
  ToGroups();
  Window->SelectionBox->SetItemIndex(2);
  report = Form(0, Window->V_POSGROUP);
  module = dynamic_cast<TEXLServiceDM*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->ByGroup);
  // Group rows have an empty address, so the address option is off whenever the rows are groups.
  EXPECT_FALSE(module->ShowPOSAddress);
  EXPECT_EQ(module->GetTitle(), "Оборот по услугам (" + TranslateAplText(rstrPOSGroups) + ")");
}

// Report 2: the class from sort order, transactions and FE240; the page's
// options reach the module and the own clients chosen go to the server.
TEST_F(RepPosWindowTest, TheClientTurnoverTakesItsClassAndOptionsFromThePage) {
  // All eight combinations of the three switches. The class names do not follow one pattern of
  // capitals, TEXLCLNTFE beside TEXLClnt2FE, and they are compared exactly. ModuleClassName and
  // the module that is formed must agree on them.
  const struct {
    int Sort;
    bool Trn, FE;
    const char* ClassName;
  } cases[] = {{0, false, false, "TEXLClnt"},     {0, false, true, "TEXLCLNTFE"},   {0, true, false, "TEXLClntTRN"},
               {0, true, true, "TEXLCLNTTrnFE"},  {1, false, false, "TEXLClnt2"},   {1, false, true, "TEXLClnt2FE"},
               {1, true, false, "TEXLClnt2TRN"},  {1, true, true, "TEXLClnt2TRNFE"}};
  for (const auto& c : cases) {
    Window->boxSort->SetItemIndex(c.Sort);
    Window->chkShowTrn->SetOperatorValue(c.Trn ? "1" : "0");
    Window->CB_FE240->SetOperatorValue(c.FE ? "1" : "0");
    EXPECT_EQ(Window->ModuleClassName(2), c.ClassName);
    IEXLReportDMPtr report = Form(2, Window->OraQuery1);
    ASSERT_NE(report, nullptr) << c.ClassName;
    EXPECT_EQ(dynamic_cast<TEXLClntFamily*>(report.get())->ClassName(), c.ClassName);
  }
  // The page's rules: prices only without transactions and FE240, card
  // holders only with transactions, one client kind always on.
  Window->chkShowTrn->SetOperatorValue("0");
  Window->CB_FE240->SetOperatorValue("0");
  EXPECT_TRUE(Window->chbPriceGroup->Enabled());
  EXPECT_FALSE(Window->chkShowCardHolder->Enabled());
  // Prices are ticked while allowed; turning FE240 on must then both disable and untick the box,
  // or a hidden option would still reach the module.
  Window->chbPriceGroup->SetOperatorValue("1");
  Window->CB_FE240->SetOperatorValue("1");
  EXPECT_FALSE(Window->chbPriceGroup->Enabled());
  EXPECT_FALSE(Window->chbPriceGroup->Checked());
  Window->CB_FE240->SetOperatorValue("0");
  Window->chkShowTrn->SetOperatorValue("1");
  Window->chkShowCardHolder->SetOperatorValue("1");
  // The order shows the rule. The other issuers' clients are switched off first and the own ones
  // second, and the second step forces the first box on again, because a report with neither kind
  // would have no clients to count. The panel for picking own clients is disabled along with its
  // box.
  Window->chkAllowExtClients1->SetOperatorValue("0");
  Window->chkAllowIntClients1->SetOperatorValue("0");
  EXPECT_TRUE(Window->chkAllowExtClients1->Checked());
  EXPECT_FALSE(Window->panSelClient->Enabled());
  Window->chkAllowIntClients1->SetOperatorValue("1");
  EXPECT_TRUE(Window->panSelClient->Enabled());
  // The options; the terminal detail only on single outlets.
  Window->boxSort->SetItemIndex(0);
  Window->chkShowVAT->SetChecked(true);
  Window->chkShowSRVTotal->SetChecked(true);
  Window->chkTurnoverByClientTermPrice->SetChecked(true);
  Window->chkShowDetailPOS->SetChecked(true);
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  picker.Answers.push_back(std::vector<std::string>{"1", "2", "3"});
  Window->panSelClient->ClickButton();
  PickerLib::SetPickerDriver(former);
  IEXLReportDMPtr report = Form(2, Window->OraQuery1);
  // TEXLClntTRN follows from the state left above: sort order 0 set again after the loop,
  // transactions on, FE240 off. The later casts in this test rely on the same three settings.
  auto* module = dynamic_cast<TEXLClntTRN*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->ShowVAT && module->ShowSRVTotal && module->TermPrice && module->ShowDetailPOS);
  EXPECT_TRUE(module->ShowCardHolder && module->AllowIntClients && module->AllowExtClients);
  // Stays false because transactions are on, which rules prices out.
  EXPECT_FALSE(module->PriceGroup);
  EXPECT_EQ(module->GetTitle(), "Оборот по клиентам (" + TranslateAplText(rstr_abr_POS) + ")");
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_CLN_TURN_LIST'"), 3);
  ToGroups();
  Window->SelectionBox->SetItemIndex(2);
  report = Form(2, Window->V_POSGROUP);
  module = dynamic_cast<TEXLClntTRN*>(report.get());
  ASSERT_NE(module, nullptr);
  // The box on the page is still ticked. The option is dropped when the module is formed, because
  // the rows are groups.
  EXPECT_FALSE(module->ShowDetailPOS);
  EXPECT_TRUE(module->ByGroup);
  // Without own clients the list is emptied and not written.
  Window->chkAllowIntClients1->SetOperatorValue("0");
  report = Form(2, Window->V_POSGROUP);
  // Three rows were there under this key, so the count also proves the deletion.
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_CLN_TURN_LIST'"), 0);
}

// Reports 6, 13 and 21: their pages' options reach the modules; report 21's
// own clients go under the key the module is given.
TEST_F(RepPosWindowTest, TheClientReportsGetTheirPagesOptions) {
  // The third way of calculating. It sets CalcKind to 2 and also picks the template sheet, checked
  // below as "Clnt3Money".
  Window->RadioGroupCalc->SetItemIndex(2);
  Window->chkUseOtherClients->SetChecked(false);
  IEXLReportDMPtr report = Form(6, Window->OraQuery1);
  auto* clients2 = dynamic_cast<TEXLClnt3*>(report.get());
  ASSERT_NE(clients2, nullptr);
  EXPECT_EQ(clients2->CalcKind, 2);
  EXPECT_EQ(clients2->EXLRptMain->TemplSheet(), "Clnt3Money");
  EXPECT_TRUE(clients2->UseOwnClients);
  EXPECT_FALSE(clients2->UseOtherClients);
  report = Form(13, Window->OraQuery1);
  EXPECT_NE(dynamic_cast<TEXLPOSPostponedAdd*>(report.get()), nullptr);
  Window->chkSeparateFixPrice18->SetChecked(true);
  Window->chkAllowExtClients2->SetChecked(false);
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  picker.Answers.push_back(std::vector<std::string>{"1", "2"});
  Window->panSelClient2->ClickButton();
  PickerLib::SetPickerDriver(former);
  // Two boxes and a picked list were changed before this call. The options are read when the
  // module is formed, so later changes on the page would not reach this module.
  report = Form(21, Window->OraQuery1);
  auto* vat = dynamic_cast<TEXLCln2Rep*>(report.get());
  ASSERT_NE(vat, nullptr);
  EXPECT_TRUE(vat->SeparateFixPrice);
  EXPECT_FALSE(vat->OtherClients);
  EXPECT_TRUE(vat->OwnClients);
  EXPECT_EQ(vat->SelectionKey, "REP_CLIENTS_WITH_NDS");
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_CLIENTS_WITH_NDS'"), 2);
}

// Reports 7, 8, 9, 10 and 14: the crediting page's flags and orders, the client
// groups of report 8 lent only while "chkShowGroup" is ticked.
TEST_F(RepPosWindowTest, TheCreditingAndClientKindReportsGetTheirPagesOptions) {
  IEXLReportDMPtr report = Form(7, Window->OraQuery1);
  auto* crediting = dynamic_cast<TEXLCrediting*>(report.get());
  ASSERT_NE(crediting, nullptr);
  // One digit per transaction box. Below, chTrn15 is turned off and chTrn19 on, and "1100" becomes
  // "0101": the first digit falls to 0, the last rises to 1 and the two in the middle stay.
  EXPECT_EQ(crediting->TrnKinds, "1100");  // the page's defaults
  EXPECT_EQ(crediting->exlrptMain->TemplSheet(), "Crediting");
  Window->chTrn15->SetChecked(false);
  Window->chTrn19->SetChecked(true);
  Window->rgOrdersCREDIT->SetItemIndex(5);
  Window->chbEmission->SetChecked(true);
  Window->rgServCard->SetItemIndex(1);
  Window->chShowPOSAdress->SetChecked(true);
  Window->rgrGroup->SetItemIndex(1);
  report = Form(7, Window->OraQuery1);
  crediting = dynamic_cast<TEXLCrediting*>(report.get());
  ASSERT_NE(crediting, nullptr);
  EXPECT_EQ(crediting->TrnKinds, "0101");
  EXPECT_EQ(crediting->CreditOrder, 5);
  EXPECT_TRUE(crediting->ShowEmission);
  EXPECT_EQ(crediting->OwnFilialCards, 1);
  EXPECT_TRUE(crediting->ShowPosAddress);
  EXPECT_EQ(crediting->GroupBy, 1);
  // The template sheet is chosen from the page as well; with the defaults it was "Crediting".
  EXPECT_EQ(crediting->exlrptMain->TemplSheet(), "Crediting_srv");
  report = Form(14, Window->OraQuery1);
  EXPECT_NE(dynamic_cast<TEXLCreditPOS*>(report.get()), nullptr);
  Window->rgOrdersOPER->SetItemIndex(1);
  report = Form(9, Window->OraQuery1);
  auto* operatorCards = dynamic_cast<TEXLOperCardReport*>(report.get());
  ASSERT_NE(operatorCards, nullptr);
  EXPECT_EQ(operatorCards->OperCardOrder, 1);
  Window->chbCardHolder->SetChecked(true);
  Window->chkUseIBSTrn2->SetChecked(true);
  report = Form(10, Window->OraQuery1);
  auto* servicings = dynamic_cast<TEXLPOSClntTrn*>(report.get());
  ASSERT_NE(servicings, nullptr);
  EXPECT_TRUE(servicings->ShowCardHolder);
  EXPECT_TRUE(servicings->SeparateGoodsTrn);

  // Report 8: a group picked on a panel counts only with "chkShowGroup".
  EXPECT_FALSE(Window->edpGroupFirm->Enabled());
  Window->chkShowGroup->Toggle();
  EXPECT_TRUE(Window->edpGroupFirm->Enabled());
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  // The group's number is read from the database, so the test does not depend on a fixed ID. WHO =
  // 1 limits the choice to the kind of group that this panel takes.
  picker.Answers.push_back(
      std::vector<std::string>{std::to_string(Count(*Session, "SELECT MIN(ID) FROM CLIENT_GROUP WHERE WHO = 1"))});
  Window->edpGroupFirm->ClickButton();
  PickerLib::SetPickerDriver(former);
  ASSERT_EQ(Window->lstGroupFirm()->GetCount(), 1);
  EXPECT_FALSE(Window->edpGroupFirm->Edit->Text().empty());
  Window->CheckBoxShowSumprice->SetChecked(true);
  Window->chkSplitBalance->SetChecked(true);
  report = Form(8, Window->OraQuery1);
  auto* kinds = dynamic_cast<TEXLClntKind*>(report.get());
  ASSERT_NE(kinds, nullptr);
  EXPECT_TRUE(kinds->ShowSumprice);
  EXPECT_TRUE(kinds->KindTotals);
  // Compares pointers and not contents: the module borrows the window's own list, so the window
  // must outlive the module. Here the report variable goes at the end of the test body, before
  // TearDown frees the window.
  EXPECT_EQ(kinds->FirmGroups, Window->lstGroupFirm());
  EXPECT_EQ(kinds->PersonGroups->GetCount(), 0);  // nothing picked: the module's own empty list
  EXPECT_NE(kinds->PersonGroups, Window->lstGroupPerson());
  // The group was picked and is not taken back by the test. Only the box is turned off, and that
  // alone must give the module an empty list.
  Window->chkShowGroup->Toggle();
  report = Form(8, Window->OraQuery1);
  kinds = dynamic_cast<TEXLClntKind*>(report.get());
  ASSERT_NE(kinds, nullptr);
  EXPECT_EQ(kinds->FirmGroups->GetCount(), 0);
}

// Reports 23, 24 and 27: the card turnover's options; every client group goes under its key when none is
// picked, the picked ones otherwise; the picked clients by kind and name.
TEST_F(RepPosWindowTest, TheClientGroupAndShiftReportsWriteTheirSelections) {
  // Nothing is picked yet, and an empty choice means all client groups, so the number of rows
  // under the key equals the whole table.
  IEXLReportDMPtr report = Form(24, Window->OraQuery1);
  EXPECT_NE(dynamic_cast<TEXLGroupPosGroupClientDM*>(report.get()), nullptr);
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_SECONDARY_ID WHERE TYPE = 'REP_GROUP_CLIENT'"),
            Count(*Session, "SELECT COUNT(*) FROM CLIENT_GROUP"));
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  const int group = Count(*Session, "SELECT MAX(ID) FROM CLIENT_GROUP");
  picker.Answers.push_back(std::vector<std::string>{std::to_string(group)});
  Window->edpClientGroupFull->ClickButton();
  // The same driver serves a second picker. Each answer is queued just before its own click, so
  // the group number cannot end up in the client picker.
  picker.Answers.push_back(std::vector<std::string>{"1", "2"});
  Window->edpClient->ClickButton();
  PickerLib::SetPickerDriver(former);
  report = Form(24, Window->OraQuery1);
  // ID holds the group and SID its WHO value. The next check counts all rows under the key: a
  // total of 1 means that the full set from the first run has been replaced and not added to.
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_SECONDARY_ID WHERE TYPE = 'REP_GROUP_CLIENT' AND ID = " +
                                std::to_string(group) + " AND SID = (SELECT WHO FROM CLIENT_GROUP WHERE ID = " +
                                std::to_string(group) + ")"),
            1);
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_SECONDARY_ID WHERE TYPE = 'REP_GROUP_CLIENT'"), 1);
  Window->chkShowTotalSum->SetChecked(true);
  Window->rgSortingBlock->SetItemIndex(1);
  report = Form(23, Window->OraQuery1);
  auto* cards = dynamic_cast<TEXLCardTurnover*>(report.get());
  ASSERT_NE(cards, nullptr);
  EXPECT_TRUE(cards->ShowTotal);
  EXPECT_EQ(cards->Sort, 1);
  EXPECT_FALSE(cards->DetailByPOS);  // outlets: the detail is for groups only
  Window->chbTurOvByPriceTerShftAlnEmClns->SetChecked(true);
  report = Form(27, Window->OraQuery1);
  auto* shifts = dynamic_cast<TEXLPOSClntSrvWorkline*>(report.get());
  ASSERT_NE(shifts, nullptr);
  EXPECT_EQ(shifts->SelectType, 3);
  // In this report the ID column holds a kind and not the client's number: 2 for a client with WHO
  // = 1, otherwise 3. The client is recognised by NAME, so the query goes back to CLIENT to match
  // both picked rows.
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN_WRLPR_CL' AND EXISTS (SELECT 1 "
                            "FROM CLIENT c WHERE c.ID IN (1, 2) AND c.NAME = x.NAME AND x.ID = CASE WHEN c.WHO = 1 "
                            "THEN 2 ELSE 3 END)"),
            2);
}

TEST_F(RepPosWindowTest, TheOtherBuiltReportsGetTheirPagesOptions) {
  // Report 1: the price page.
  Window->CheckBoxPriceTotal->SetChecked(false);
  Window->chbAmountSummary->SetChecked(true);
  Window->chkIncludeOtherClients->SetChecked(false);
  IEXLReportDMPtr report = Form(1, Window->OraQuery1);
  auto* price = dynamic_cast<TEXLPrice*>(report.get());
  ASSERT_NE(price, nullptr);
  EXPECT_FALSE(price->PriceTotal);
  // Turning the total off removes its band from the module altogether, and this has happened by
  // the time the module is returned.
  EXPECT_EQ(price->FindBand("GroupHeader3"), nullptr);
  EXPECT_TRUE(price->AmountSummary);
  EXPECT_FALSE(price->ExtEmitents);
  // Report 17: the act's texts and the terminal prices reach the module and its procedure.
  Window->edDirector->SetText("Петров");
  Window->chkPriceTerm->SetChecked(true);
  Window->chkShowTRNCount->SetChecked(true);
  report = Form(17, Window->OraQuery1);
  auto* act = dynamic_cast<TdmPOSActRevise*>(report.get());
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(act->DirectorName, "Петров");
  EXPECT_EQ(act->ShowTRNCount, 1);
  // The parameter is set on the procedure when the module is formed, so it can be checked without
  // running the report.
  EXPECT_EQ(act->GetspProc()->ParamByName("P_PRICE_TERM")->AsInteger(), 1);
  // Report 19: quantities or costs, the choice and the terminals.
  Window->rgrpWichSales->SetItemIndex(1);
  Window->chkDivideTerm->SetChecked(true);
  report = Form(19, Window->OraQuery1);
  auto* daily = dynamic_cast<TdmQuantitySalesAtPos*>(report.get());
  ASSERT_NE(daily, nullptr);
  // Item 1 of the choice means costs, so ByCount is false; SelectType 0 below means that no cards
  // or clients limit the rows.
  EXPECT_FALSE(daily->ByCount);
  EXPECT_TRUE(daily->DivideTerm);
  EXPECT_EQ(daily->SelectType, 0);
  // Report 20: terminals not in work counted gives 0; the class follows the terminal detail.
  Window->chkTerminalState->SetChecked(true);
  report = Form(20, Window->OraQuery1);
  auto* locked = dynamic_cast<TdmEXLPOSLockedEmitents*>(report.get());
  ASSERT_NE(locked, nullptr);
  // The values run opposite to the boxes: a ticked chkTerminalState gives 0, and InOneTerm is 1
  // while chkOneTerminal is not ticked and 0 once it is.
  EXPECT_EQ(locked->InWorkOnly, 0);
  EXPECT_EQ(locked->InOneTerm, 1);
  EXPECT_EQ(locked->ClassName(), "TdmEXLPOSLockedEmitents");
  Window->chkTermDetalized->SetChecked(true);
  Window->chkOneTerminal->SetChecked(true);
  report = Form(20, Window->OraQuery1);
  // The same module passes this cast and the one below, so the class with terminal detail can be
  // used wherever the plain one is expected.
  EXPECT_EQ(dynamic_cast<TdmEXLPOSLockedEmitents*>(report.get())->InOneTerm, 0);
  EXPECT_NE(dynamic_cast<TdmEXLPOSLockedEmitentsOnTerm*>(report.get()), nullptr);
  // Report 16.
  Window->chbIncTarif->SetChecked(true);
  report = Form(16, Window->OraQuery1);
  auto* tariffs = dynamic_cast<TdmEXLPOSTariffHistory*>(report.get());
  ASSERT_NE(tariffs, nullptr);
  EXPECT_TRUE(tariffs->IncTarif);
  EXPECT_FALSE(tariffs->TrmService);
}

TEST_F(RepPosWindowTest, ShiftReportsNeedTheCardsOrClientsTheyAreToCount) {
  // Item 1 asks for chosen cards, and none have been picked. The run must be refused with one
  // message and no module, since the report would have nothing to count.
  Window->RG1_Param_Workline->SetItemIndex(1);
  EXPECT_TRUE(Window->EditPanel_CRD->Enabled());
  EXPECT_EQ(Form(3, Window->OraQuery1), nullptr);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, TranslateAplText(rstr_Not_select) + " " +
                                     AnsiLowerCase(TranslateAplText(rstrCards)) + " !");
  Window->RG1_Param_Workline->SetItemIndex(0);
  // With this box ticked report 3 is built by another class, which the cast below checks.
  Window->CB_PriceTerminal->SetChecked(true);
  IEXLReportDMPtr report = Form(3, Window->OraQuery1);
  ASSERT_NE(report, nullptr);
  EXPECT_NE(dynamic_cast<TEXLServTermPrice*>(report.get()), nullptr);
  // Report 4 says it with its own text.
  Window->RG2_Param_Workline->SetItemIndex(2);
  // Emptied so that the count of 1 belongs to report 4 alone; the message of report 3 is still in
  // the list.
  Boxes.Shown.clear();
  EXPECT_EQ(Form(4, Window->OraQuery1), nullptr);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text,
            Format(TranslateAplText(rstrNotSelect), {AnsiLowerCase(TranslateAplText(rstrClients))}));
  Window->RG2_Param_Workline->SetItemIndex(0);
  report = Form(4, Window->OraQuery1);
  EXPECT_NE(dynamic_cast<TEXLPriceTerm*>(report.get()), nullptr);
  // Report 19 makes no such check.
  Window->RG3_Param_Workline->SetItemIndex(1);
  // The choice is set and nothing is picked, as in the refused runs above, yet a module is
  // returned.
  EXPECT_NE(Form(19, Window->OraQuery1), nullptr);
}

TEST_F(RepPosWindowTest, TheLockedIssuersOfThePageGoToTheServer) {
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  picker.Answers.push_back(std::vector<std::string>{"2"});
  // Item 1 limits the report to chosen issuers and enables the panel. The click below would have
  // no answer had it not been queued already.
  Window->rgrEmitents->SetItemIndex(1);
  EXPECT_TRUE(Window->edpnlEmitents->Enabled());
  Window->edpnlEmitents->ClickButton();
  PickerLib::SetPickerDriver(former);
  Form(20, Window->OraQuery1);
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'GET_POS_LOCKED_EMT' AND ID = 2"), 1);
  // The issuer is still picked, but item 0 means all of them. The row written by the first run
  // must disappear, or the server would go on limiting the report to issuer 2.
  Window->rgrEmitents->SetItemIndex(0);
  Form(20, Window->OraQuery1);
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'GET_POS_LOCKED_EMT'"), 0);
}

TEST_F(RepPosWindowTest, PickingGroupOutletsMarksThem) {
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  picker.Answers.push_back(std::vector<std::string>{"1"});
  Window->btnPOSByGroup->Click();
  PickerLib::SetPickerDriver(former);
  ASSERT_EQ(picker.Shown.size(), 1u);
  // The picker is identified by name, which shows that the button opened the list of outlet groups
  // and not some other one.
  EXPECT_EQ(picker.Shown[0].Name, "GetPosFromGrpPos");
  int marked = 0;
  for (Window->OraQuery1->First(); !Window->OraQuery1->Eof(); Window->OraQuery1->Next())
    marked += Window->OraQuery1->FieldByName("RCHECK")->AsString() == "+";
  // One mark is expected per row of group 1. This also relies on no outlet being marked when the
  // window opens.
  EXPECT_EQ(marked, Count(*Session, "SELECT COUNT(*) FROM POS_GROUP_ITEM WHERE ID_GROUP = 1"));
}

}  // namespace

namespace {

// Report 22 by outlet groups: the percent and the two options go to the
// module; a percent that is no number from 0 to 100, or the outlets' page,
// gets a message and no module.
TEST_F(RepPosWindowTest, TheAgentTurnoverTakesItsPercentAndOptionsOnTheGroupsOnly) {
  // A valid number, so the refusal that follows can only come from the outlets' page being active.
  Window->edAgentTurnoverPercent->SetText("5");
  EXPECT_EQ(Form(22, Window->OraQuery1), nullptr);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  ToGroups();
  Window->chkAgentWithoutCompensations->SetChecked(true);
  Window->chkAgentUsePosPrice->SetChecked(true);
  IEXLReportDMPtr report = Form(22, Window->V_POSGROUP);
  auto* agent = dynamic_cast<TEXLPOSAgentRep*>(report.get());
  ASSERT_NE(agent, nullptr);
  EXPECT_DOUBLE_EQ(agent->AgentPercent, 5);
  EXPECT_TRUE(agent->WithoutCompensations);
  EXPECT_TRUE(agent->UsePosPrice);
  EXPECT_EQ(agent->spGetAgentPosService->ParamByName("P_USE_POS_PRICE")->AsInteger(), 1);
  // One value for each way to fail: not a number, below 0, above 100, and empty. The bounds
  // themselves are not tried here.
  for (const char* bad : {"abc", "-1", "100.5", ""}) {
    Window->edAgentTurnoverPercent->SetText(bad);
    // Messages add up through the test, so each case is compared with the count just before it.
    const size_t before = Boxes.Shown.size();
    EXPECT_EQ(Form(22, Window->V_POSGROUP), nullptr) << bad;
    EXPECT_EQ(Boxes.Shown.size(), before + 1) << bad;
  }
}

}  // namespace

namespace {

// Report 18: the six boxes of its page go to the module; the page ties the
// fixed-price total to the scheme detail and quantities only to prices.
TEST_F(RepPosWindowTest, ServiceTurnoverBySchemesTakesItsPageOptionsAndRules) {
  // The scheme detail is off when the page opens, so the total that depends on it starts disabled.
  EXPECT_FALSE(Window->chkFPTotals->Enabled());
  Window->chbSchemaTRNDetail->SetOperatorValue("1");
  EXPECT_TRUE(Window->chkFPTotals->Enabled());
  Window->chkFPTotals->SetOperatorValue("1");
  Window->chkDivideOnCurrency->SetOperatorValue("1");
  Window->chkTermPrice->SetOperatorValue("1");
  Window->chkPriceSeparate->SetOperatorValue("1");
  // Prices and quantities only exclude each other; with the price boxes ticked the other side
  // cannot be chosen.
  EXPECT_FALSE(Window->chkOnlyAmount->Enabled());
  IEXLReportDMPtr report = Form(18, Window->OraQuery1);
  auto* m = dynamic_cast<TdmPOSServiceTurnoverInSchemesCut*>(report.get());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->SchemaDetail && m->IsNeedCurr && m->PriceSeparate && m->TermPrice && m->FPTotals);
  EXPECT_FALSE(m->OnlyAmount);
  EXPECT_EQ(m->GetspProc()->ParamByName("P_TERM_PRICE")->AsInteger(), 1);
  // Releases the first module, after which m points to nothing valid until it is assigned from the
  // second one.
  report.reset();
  // Turning a rule's box off or on disables and unchecks what it governs.
  Window->chbSchemaTRNDetail->SetOperatorValue("0");
  EXPECT_FALSE(Window->chkFPTotals->Enabled());
  EXPECT_FALSE(Window->chkFPTotals->Checked());
  Window->chkPriceSeparate->SetOperatorValue("0");
  EXPECT_TRUE(Window->chkOnlyAmount->Enabled());
  Window->chkOnlyAmount->SetOperatorValue("1");
  EXPECT_FALSE(Window->chkPriceSeparate->Enabled());
  EXPECT_FALSE(Window->chkTermPrice->Enabled());
  EXPECT_FALSE(Window->chkTermPrice->Checked());
  report = Form(18, Window->OraQuery1);
  m = dynamic_cast<TdmPOSServiceTurnoverInSchemesCut*>(report.get());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->OnlyAmount);
  EXPECT_FALSE(m->SchemaDetail || m->FPTotals || m->PriceSeparate || m->TermPrice);
  // The currency box is under none of these rules and keeps its value through all the changes.
  EXPECT_TRUE(m->IsNeedCurr);
  // The exclusion also works backwards: both price boxes can be used again once quantities only is
  // off.
  Window->chkOnlyAmount->SetOperatorValue("0");
  EXPECT_TRUE(Window->chkPriceSeparate->Enabled());
  EXPECT_TRUE(Window->chkTermPrice->Enabled());
}

// Showing the window warns of the outlets that no group of invoice
// splitting holds when the centre's setting is 1, and not otherwise.
TEST_F(RepPosWindowTest, ShowingWarnsOfTheOutletsInNoInvoiceSplittingGroupWhenTheSettingAsks) {
  // Deletes before it inserts, so there is at most one row whatever ran before. A null value stops
  // after the delete and gives the case of a setting that does not exist.
  auto setting = [this](const char* Value) {
    Session->Connection().ExecSQL("DELETE FROM SETTING WHERE NAME = 'CHECK_POS_NOT_IN_GROUP'");
    if (Value)
      Session->Connection().ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('CHECK_POS_NOT_IN_GROUP', :V)",
                                    {{"V", std::string(Value)}});
  };
  // One splitting group less, so that its outlets are in none.
  const int group = Count(*Session, "SELECT COALESCE(MIN(ID_GROUP), 0) FROM POS_GROUP_INFO WHERE USE_IN_EXP_INVOICE = 1");
  // COALESCE gives 0 when no group is used for splitting. The test then stops here, before it has
  // changed anything and before there is anything to restore.
  ASSERT_GT(group, 0);
  auto splitting = [this, group](int Use) {
    Session->Connection().ExecSQL("UPDATE POS_GROUP_INFO SET USE_IN_EXP_INVOICE = :U WHERE ID_GROUP = :G",
                                  {{"U", Use}, {"G", group}});
  };
  splitting(0);
  // The shared database gets its group and setting back however the test ends.
  struct TRestore {
    std::function<void()> Undo;
    // Runs when the test body is left, also by a failed ASSERT. The two lambdas it calls are
    // declared earlier and so still exist, and they reach the database through the member Session,
    // which TearDown has not yet reset.
    ~TRestore() { Undo(); }
  } restore{[&] {
    setting(nullptr);
    splitting(1);
  }};
  // The expected keys, "issuer,outlet", worked out independently of the window: the join finds the
  // outlets of splitting groups, and IS NULL keeps those without a match. The sort order matters
  // because the two vectors are compared element by element.
  std::vector<std::string> expected;
  {
    // Lives in its own block so that it is gone before the loop below replaces the session it
    // points to.
    TOraQuery query(nullptr);
    query.SetSession(Session.get());
    query.SetSQLText(
        "SELECT p.ID_EMITENT, p.ID_POS FROM POS p LEFT JOIN (SELECT DISTINCT gi.ID_EMITENT, gi.ID_POS "
        "FROM POS_GROUP_ITEM gi JOIN POS_GROUP_INFO i ON i.ID_GROUP = gi.ID_GROUP AND i.USE_IN_EXP_INVOICE = 1) g "
        "ON g.ID_EMITENT = p.ID_EMITENT AND g.ID_POS = p.ID_POS WHERE g.ID_POS IS NULL ORDER BY p.ID_EMITENT, p.ID_POS");
    query.Open();
    for (; !query.Eof(); query.Next())
      expected.push_back(query.Fields().Fields(0)->AsString() + "," + query.Fields().Fields(1)->AsString());
  }
  // Guards the comparison from both sides: an empty list would prove nothing, and a list of all
  // outlets would mean that the join matched none.
  EXPECT_FALSE(expected.empty());
  EXPECT_LT(int(expected.size()), Count(*Session, "SELECT COUNT(*) FROM POS"));
  struct TCase {
    const char* Value;
    bool Warns;
  };
  for (const TCase& c : {TCase{"1", true}, TCase{"0", false}, TCase{nullptr, false}}) {
    SCOPED_TRACE(c.Value ? c.Value : "no setting");
    setting(c.Value);
    PickerLib::TScriptedPickerDriver picker;
    // An empty answer for the warning list, which is there to be read and not chosen from. In the
    // two silent cases it stays unused.
    picker.Answers.push_back(std::vector<std::string>{});
    PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
    // The setting is read once per session: the window opens on a new one.
    Window->Free();
    Window = nullptr;
    Host.reset();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Open();
    // Put back before the checks, because both the continue and the ASSERT below would otherwise
    // leave the global driver pointing at a picker that is gone.
    PickerLib::SetPickerDriver(former);
    if (!c.Warns) {
      EXPECT_TRUE(picker.Shown.empty());
      continue;
    }
    ASSERT_EQ(picker.Shown.size(), 1u);
    EXPECT_EQ(picker.Shown[0].Name, "ShowTOWithoutGrSFListWarning");
    std::vector<std::string> keys;
    for (const PickerLib::TPickerRow& row : picker.Shown[0].Rows) keys.push_back(row.Key);
    EXPECT_EQ(keys, expected);
  }
  // The warning is shown as a picker list and not as a message box, so nothing may have been
  // collected here in any of the three cases.
  EXPECT_TRUE(Boxes.Shown.empty());
}

}  // namespace

