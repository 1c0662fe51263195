// GeneralDesk's service window over the demo database: its lists and
// filters, the parameter pages (page per report, interlocks, stored texts),
// the group maintenance and the report factory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "EXLComCardBalanceReport2.h"
#include "EXLCheckSettlementRep.h"
#include "EXLComCheckActReport.h"
#include "EXLComClientItogReport.h"
#include "EXLComGrpTotalPrice.h"
#include "EXLComPosGrpReport.h"
#include "EXLComPosGrpUslReport.h"
#include "EXLComPosReport.h"
#include "EXLComPriceReport.h"
#include "EXLComTotalPrice.h"
#include "EXLComTrnWorkLineReport2.h"
#include "EXLComServiceReport.h"
#include "EXLComTrnReport.h"
#include "EXLTotalBalanceForPeriod.h"
#include "LangPack.h"
#include "Pickers.h"
#include "uAccountsReceivable3.h"
#include "uEXLComAgentServiceDet.h"
#include "uEXLComDailyCardPurseBalance.h"
#include "uEXLComRepBonusOfCard.h"
#include "uEXLSaldoForPeriod.h"
#include "uComReportFrm.h"
#include "udmEXLClientDTarif.h"

namespace {

// Returns the first field of the first row, so the statement has to yield one integer. It serves
// for any single number, such as a MIN(ID), and not just for counts. The query runs in the session
// passed in, which lets it see what the window wrote there.
int Count(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.Fields().Fields(0)->AsInteger();
}

// Each test gets its own session, host and window, and a cleared host folder, so texts stored by
// one test do not turn up in the next.
class ComReportWindowTest : public ::testing::Test {
 protected:
  // The order matters: the folder is emptied before a window can read it, and the host is built on
  // the session, which must therefore exist first. The window opens last.
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Open();
  }
  // Takes things down in the reverse order of SetUp: the window first, then the host, which was
  // given a bare pointer to the session, then the session. Window may be null if opening failed,
  // hence the test.
  void TearDown() override {
    if (Window) Window->Free();
    Host.reset();
    Session.reset();
  }
  // Mode is a row of flags, one character for each right. The default grants all seven; "1101111"
  // in the group tests takes away the third, the right to edit groups.
  void Open(const char* Mode = "1111111") {
    Window = CreateComponent<TComReportFrm>(Mode, nullptr, GeneralServiceList[0], "ICON1");
    Window->Show();
  }
  // Session and host stay, so a new window meets what the old one stored. Window is nulled before
  // Open: if opening threw, TearDown would otherwise free the same window twice.
  void Reopen() {
    Window->Free();
    Window = nullptr;
    Open();
  }
  // The factory's result for report Index over the current client.
  IEXLReportDMPtr Form(int Index) {
    // The report data set is filled first, with false for the current client alone, because the
    // factory works over it. Index picks the GUID and name and also goes into the item. The caller
    // must keep the returned pointer: the module pointers the tests cast from it are valid no
    // longer than it is.
    Window->GetReportDataSet(Window->OraQuery1, false);
    TRepCaptionItem item(GeneralReportList[Index].GUID, GeneralReportList[Index].Name, 0, Index);
    return Window->FormReport(&item);
  }
  // Key is the stored TYPE value, without the C$_ prefix that the package variables carry in their
  // names. It goes into the statement in quotes, so it must not contain one.
  int TempIds(const std::string& Key) {
    return Count(*Session, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = '" + Key + "'");
  }

  // Answers the window's message boxes from a script and records them in Shown. As the first
  // member it is there before the window opens and is destroyed after the others.
  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  // Not a smart pointer: the window is released through Free, and whoever frees it early has to
  // null this.
  TComReportFrm* Window = nullptr;
};

// --- Lists and filters ------------------------------------------------------------------------------

TEST_F(ComReportWindowTest, OpensOnTheFirmsInWorkWithEveryPermittedReport) {
  // The default mode grants all rights, so the list is as long as the report table itself.
  EXPECT_EQ(Window->RepItemBox->Items().Count(), GeneralReportCount);
  EXPECT_EQ(Window->RepItemBox->Items()[2], "Оборот по услугам");
  EXPECT_EQ(Window->CurrentDataSet(), Window->OraQuery1);
  // The starting filter has three parts: firms, in work, and client type 0. The tests below loosen
  // them one at a time.
  EXPECT_EQ(Window->OraQuery1->RecordCount(),
            Count(*Session, "SELECT COUNT(*) FROM CLIENT WHERE WHO = 1 AND IN_WORK = 1 AND CLIENTTYPE = 0"));
  EXPECT_EQ(Window->OraQuery1->FieldByName("CAPTION")->AsString(),
            "[" + Window->OraQuery1->FieldByName("ID")->AsString() + "] " +
                Window->OraQuery1->FieldByName("NAME")->AsString());
  // The visibility is read after an explicit UpdateActions, here and after the change below.
  Window->UpdateActions();
  EXPECT_TRUE(Window->gbFirmType->Visible());
  Window->rgWho->SetItemIndex(1);
  Window->UpdateActions();
  EXPECT_FALSE(Window->gbFirmType->Visible());
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(ComReportWindowTest, ClientKindStateAndFirmTypesFilterTheList) {
  // Index 0 drops the in-work condition. Ticking the two other firm types next to the one already
  // ticked then lifts the type condition too, so the expected count is left with WHO = 1.
  Window->rgClientsState->SetItemIndex(0);
  Window->chkCTCONSIGNEE->Toggle();
  Window->chkCTBuyer->Toggle();
  EXPECT_EQ(Window->OraQuery1->RecordCount(), Count(*Session, "SELECT COUNT(*) FROM CLIENT WHERE WHO = 1"));
  // Each of the three boxes is ticked at this point, so one toggle apiece clears them all.
  for (TCheckBox* box : {Window->chkCTClient, Window->chkCTCONSIGNEE, Window->chkCTBuyer}) box->Toggle();
  EXPECT_EQ(Window->OraQuery1->RecordCount(), 0) << Window->OraQuery1->Filter();  // no firm type: nobody
  // Index 1 stands for WHO = 0. The firm type boxes are still clear, yet the whole list appears:
  // they do not apply to this kind of client.
  Window->rgWho->SetItemIndex(1);
  EXPECT_EQ(Window->OraQuery1->RecordCount(), Count(*Session, "SELECT COUNT(*) FROM CLIENT WHERE WHO = 0"));
  EXPECT_EQ(Window->GetClientKind(), 0);
}

TEST_F(ComReportWindowTest, CardTypesKeepOwnersOfSuchCards) {
  Window->rgClientsState->SetItemIndex(0);
  Window->chkCardTypeA->Toggle();
  // DISTINCT is needed because a client with two cards of the type is listed once, while the join
  // returns him twice. The client type condition is still there from the starting filter.
  EXPECT_EQ(Window->OraQuery1->RecordCount(),
            Count(*Session, "SELECT COUNT(DISTINCT c.ID) FROM CLIENT c JOIN CARD k ON k.ID_CLIENT = c.ID "
                            "WHERE c.WHO = 1 AND c.CLIENTTYPE = 0 AND k.ONLINE_CARDTYPE = 1"));
  Window->chkCardTypeA->Toggle();
  EXPECT_EQ(Window->CardTypeFilter(), "");
}

TEST_F(ComReportWindowTest, PreselectionStartsANewNumberEachTime) {
  // The number is measured against its starting value. Choosing index 3 raises it and index 2 in
  // between does not: from 5 the three choices lead to 6, 6 and 7.
  const int before = Window->PrevSelectionNumber;
  Window->SelectionBox->SetItemIndex(3);
  Window->SelectionBox->SetItemIndex(2);
  Window->SelectionBox->SetItemIndex(3);
  EXPECT_EQ(Window->PrevSelectionNumber, before + 2);
  Window->OraQuery1->Edit();
  // Marking a row stamps it with the current preselection number. The stamp is read before Post,
  // so it is set by the change of the field and not by saving the record.
  Window->OraQuery1->FieldByName("RCHECK")->SetAsString("+");
  EXPECT_EQ(Window->OraQuery1->FieldByName("PREDCHECK")->AsInteger(), before + 2);
  Window->OraQuery1->Post();
}

// --- Parameter pages ------------------------------------------------------------------------------------

struct PageCase {
  // Index into the general report list, the same number that Form takes.
  int Report;
  // Index of the expected page, counted from 0.
  int Page;
  // Whether the period controls are to be visible; the page does not settle this, as the cases on
  // page 0 show.
  bool Period;
};

class ComReportPagesTest : public ComReportWindowTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ComReportPagesTest, ReportShowsItsPageAndPeriod) {
  Window->SetParamPage(GetParam().Report);
  EXPECT_EQ(Window->ParamPageControl->ActivePageIndex(), GetParam().Page);
  EXPECT_EQ(Window->PeriodVisible(), GetParam().Period);
}

// Reports 1, 41 and 44 share page 0, but 44 hides the period. Page and period are therefore
// checked as two separate results.
INSTANTIATE_TEST_SUITE_P(Reports, ComReportPagesTest,
                         ::testing::Values(PageCase{0, 1, true}, PageCase{1, 0, true}, PageCase{2, 2, true},
                                           PageCase{3, 5, true}, PageCase{6, 8, true}, PageCase{10, 6, false},
                                           PageCase{11, 7, true}, PageCase{17, 15, false}, PageCase{18, 26, false},
                                           PageCase{29, 23, false}, PageCase{30, 24, false}, PageCase{36, 32, false},
                                           PageCase{41, 0, true}, PageCase{43, 40, true}, PageCase{44, 0, false}));

TEST_F(ComReportWindowTest, FortyOnePagesBehindTheBaseOne) {
  // With 41 pages the indexes run from 0 to 40, so the case of report 43 above reaches the last
  // one.
  EXPECT_EQ(Window->ParamPageControl->PageCount(), 41);
  EXPECT_EQ(Window->lstEmployees()->GetCount(), 1);
  // The one employee is preselected, and the panel shows the second of his keys.
  EXPECT_EQ(Window->edpnlCardBln2Employee->Edit->Text(), Window->lstEmployees()->GetItem(0)->Keys[1].AsString());
  EXPECT_EQ(Window->edUslugi2->Edit->Text(), TDBItemList::GetAllText());
  // The number offered is one above the highest stored: 41 gives 42. With no such setting COALESCE
  // yields 0 and the field must show 1.
  EXPECT_EQ(Window->edActNumber->Text(),
            std::to_string(Count(*Session, "SELECT COALESCE(MAX(CAST(VALUE AS INTEGER)), 0) FROM SETTING "
                                           "WHERE NAME = 'LAST_ACT_NUMBER'") + 1));
  EXPECT_FALSE(Window->edpTerminal->Edit->Text().empty());
}

// One operator click and the states it leaves.
struct RuleCase {
  // Also becomes the end of the test's name, so it has to be unique and made of letters and
  // digits, as GoogleTest demands.
  const char* Name;
  // Brings the window into the state under test; it runs before UpdateActions.
  std::function<void(TComReportFrm&)> Click;
  // Runs after UpdateActions and holds the checks. It may click further, but then has to call
  // UpdateActions itself.
  std::function<void(TComReportFrm&)> Expect;
};

// GoogleTest finds this overload by the argument's type and prints the case by name; otherwise it
// would dump the bytes of the structure.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.Name; }

class ComReportRulesTest : public ComReportWindowTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ComReportRulesTest, ClickLeavesTheOtherControlsSo) {
  // UpdateActions stands between click and check so that the enabled states are worked out from
  // the new settings.
  GetParam().Click(*Window);
  Window->UpdateActions();
  GetParam().Expect(*Window);
}

// Each case starts from a freshly opened window, so its clicks build on the default settings and
// not on the case before.
INSTANTIATE_TEST_SUITE_P(
    Interlocks, ComReportRulesTest,
    ::testing::Values(
        RuleCase{"PriceDetailEnablesPriceTotalsAndClearsOutletTotals",
                 [](TComReportFrm& w) {
                   // The outlet totals are ticked beforehand; otherwise finding them clear would
                   // not show that the price detail cleared them.
                   w.CheckBoxTotalPOS->SetChecked(true);
                   w.chkPriceDetail->Toggle();
                 },
                 [](TComReportFrm& w) {
                   EXPECT_TRUE(w.CheckBoxTotalPrice->Enabled());
                   EXPECT_FALSE(w.CheckBoxTotalPOS->Enabled());
                   EXPECT_FALSE(w.CheckBoxTotalPOS->Checked());
                 }},
        RuleCase{"OutletTotalsOnlyWithoutAnyDetail",
                 [](TComReportFrm& w) {
                   // Two toggles go through the detail state and back, so the case shows that the
                   // outlet totals open again.
                   w.chkCardDetail4->Toggle();
                   w.chkCardDetail4->Toggle();
                 },
                 [](TComReportFrm& w) { EXPECT_TRUE(w.CheckBoxTotalPOS->Enabled()); }},
        RuleCase{"NoServiceDetailNoPriceDetailOrTotals",
                 [](TComReportFrm& w) {
                   // The price detail and its total are switched on before the service detail goes
                   // off, so the rule has something to clear.
                   w.chkPriceDetail1->Toggle();
                   w.chkGrpTotalPrice->SetChecked(true);
                   w.chkServDetail->Toggle();
                 },
                 [](TComReportFrm& w) {
                   // Each dependent box must be both closed and cleared, including the three the
                   // click did not touch.
                   for (TCheckBox* box : {w.chkPriceDetail1, w.chkGrpTotalPrice, w.chkSrvTotalOfClient,
                                          w.chkUseIBSTrnGrPOS, w.chkTotalService}) {
                     EXPECT_FALSE(box->Enabled()) << box->Name();
                     EXPECT_FALSE(box->Checked()) << box->Name();
                   }
                 }},
        RuleCase{"PriceDetailOpensTheGroupPriceTotal", [](TComReportFrm& w) { w.chkPriceDetail1->Toggle(); },
                 [](TComReportFrm& w) { EXPECT_TRUE(w.chkGrpTotalPrice->Enabled()); }},
        RuleCase{"CardDetailOfPricesSwapsTotalsForHolders", [](TComReportFrm& w) { w.chkCardDetail2->Toggle(); },
                 [](TComReportFrm& w) {
                   EXPECT_FALSE(w.chkTotalPrice->Enabled());
                   EXPECT_TRUE(w.chkCardHolderWithHist->Enabled());
                 }},
        RuleCase{"CardDetailOfServicingHidesTheGraphicNumber", [](TComReportFrm& w) { w.CheckBox1->Toggle(); },
                 [](TComReportFrm& w) {
                   EXPECT_FALSE(w.chkShowCrdGrafNum->Enabled());
                   EXPECT_FALSE(w.chkShowCrdGrafNum->Checked());
                   EXPECT_TRUE(w.chkShowVirtCoupons->Enabled());
                 }},
        RuleCase{"TariffActivityKeepsOneBoxChecked",
                 [](TComReportFrm& w) {
                   // Two toggles in a row must still leave one box ticked, here the second. The
                   // compensation tariffs test relies on this rule when it sets the boxes.
                   w.chkClientActiveInTarif->Toggle();
                   w.chkClientNoActiveInTarif->Toggle();
                 },
                 [](TComReportFrm& w) {
                   EXPECT_FALSE(w.chkClientActiveInTarif->Checked());
                   EXPECT_TRUE(w.chkClientNoActiveInTarif->Checked());
                 }},
        RuleCase{"AgentServiceDetailOffClosesItsOptions", [](TComReportFrm& w) { w.chkAgServiceDet->Toggle(); },
                 [](TComReportFrm& w) {
                   for (TCheckBox* box : {w.chkAgPriceDet, w.chkAgClientTotal, w.chkAgServiceTotals})
                     EXPECT_FALSE(box->Enabled()) << box->Name();
                 }},
        RuleCase{"GroupingByContractClosesCardFigures",
                 [](TComReportFrm& w) { w.chkGroupByContractCardBalRep2->Toggle(); },
                 [](TComReportFrm& w) {
                   EXPECT_FALSE(w.chkShowTotalCad->Enabled());
                   EXPECT_FALSE(w.CB_CardsNotTrn->Enabled());
                 }},
        RuleCase{"CurrentDebtOpensItsPeriod", [](TComReportFrm& w) { w.chbUseCurrentDebit->Toggle(); },
                 [](TComReportFrm& w) {
                   EXPECT_TRUE(w.gbUseCurrentDebit->Enabled());
                   // An opened period is told by its picker's colour as well as by the enabled
                   // group around it.
                   EXPECT_EQ(w.dtsAccountsReceivablePeriod->BeginPicker->Color, clWindow);
                 }},
        RuleCase{"AllCardsClearTheCardList",
                 [](TComReportFrm& w) {
                   // A card is put on the list while cards may be chosen; without it the empty
                   // list checked below would prove nothing.
                   w.rgCard->SetOperatorValue("Выбрать");
                   w.lstCards()->Add(TDBItem::CreateByID("карта", 5));
                   w.rgCard->SetOperatorValue("Все");
                 },
                 [](TComReportFrm& w) {
                   EXPECT_EQ(w.lstCards()->GetCount(), 0);
                   EXPECT_FALSE(w.edpCard->Enabled());
                   EXPECT_EQ(w.edpCard->Edit->Text(), TranslateAplText(rstrAll));
                 }},
        RuleCase{"RangeDefaultButtonOnlyForAChangedRange",
                 [](TComReportFrm& w) { w.chRangeCountService_ObPoUsl->Toggle(); },
                 [](TComReportFrm& w) {
                   // Opening the range does not change it, so the default button stays closed. The
                   // new limit of 10 opens it after another UpdateActions, and the click puts the
                   // limit back to 999999999.
                   EXPECT_TRUE(w.speEnd_RangeCountService_ObPoUsl->Enabled());
                   EXPECT_FALSE(w.btnDefaultRangeCountService->Enabled());
                   w.speEnd_RangeCountService_ObPoUsl->SetValue(10);
                   w.UpdateActions();
                   EXPECT_TRUE(w.btnDefaultRangeCountService->Enabled());
                   w.btnDefaultRangeCountService->Click();
                   EXPECT_EQ(w.speEnd_RangeCountService_ObPoUsl->Value(), 999999999);
                 }}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.Name); });

TEST_F(ComReportWindowTest, TheGroupPageDecidesTheGroupSplits) {
  // The client page is chosen first and the parameter tab after it. The same order is kept for the
  // way back, so each check reads the parameter tab as it is entered from a given client page.
  Window->pgcClients->SelectPage(Window->tsClientGroups);
  Window->MainPageControl->SelectPage(Window->TabSheet2);
  EXPECT_TRUE(Window->chkWithGroupClient->Enabled());
  // The second-period box moves the opposite way from the one above: clear after the group page,
  // ticked after the client list.
  EXPECT_FALSE(Window->chkSecondPeriodWithGroupClient->Checked());
  Window->MainPageControl->SelectPage(Window->TabSheet1);
  Window->pgcClients->SelectPage(Window->tsClients);
  Window->MainPageControl->SelectPage(Window->TabSheet2);
  EXPECT_FALSE(Window->chkWithGroupClient->Enabled());
  EXPECT_TRUE(Window->chkSecondPeriodWithGroupClient->Checked());
}

TEST_F(ComReportWindowTest, StoredTextsAndFirmTypesComeBack) {
  // The three settings are of two kinds, texts and a tick box, and all must pass through storage:
  // Reopen destroys the window, so its controls cannot carry them over.
  Window->edCardBln2Header->SetText("Шапка отчета");
  Window->edtNumber1->SetText("17");
  Window->chkCTBuyer->Toggle();
  Reopen();
  EXPECT_EQ(Window->edCardBln2Header->Text(), "Шапка отчета");
  EXPECT_EQ(Window->edtNumber1->Text(), "17");
  EXPECT_TRUE(Window->chkCTBuyer->Checked());
  // This field was never edited, so it shows its default text.
  EXPECT_EQ(Window->edComment->Text(), TranslateAplText(rstr_Cash));
}

TEST_F(ComReportWindowTest, ServicePanelTakesThePickersChoiceAndDeleteStandsForAll) {
  // The scripted driver answers in place of a picker dialog, with its answer queued before the
  // click. The former driver is put back before the local one goes out of scope, or the library
  // would keep a dangling pointer.
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* kept = PickerLib::SetPickerDriver(&picker);
  picker.Answers.push_back(std::vector<std::string>{"1", "2"});
  Window->edUslugi2->ClickButton();
  PickerLib::SetPickerDriver(kept);
  EXPECT_EQ(Window->edUslugi2->Edit->Text(), "1,2");
  EXPECT_FALSE(Window->lstSrvTurnoverServices()->All);
  // An empty text here means all services, not none: deleting clears the panel and sets the list's
  // All flag. Code that reads the text alone would get this wrong.
  Window->edUslugi2->ClickDelete();
  EXPECT_EQ(Window->edUslugi2->Edit->Text(), "");
  EXPECT_TRUE(Window->lstSrvTurnoverServices()->All);
}

// --- Report data set and run hooks -----------------------------------------------------------------------

TEST_F(ComReportWindowTest, ReportDataSetHoldsTheListedRows) {
  // True takes over all the listed rows, false the current one alone, which is why the last check
  // expects a single record.
  TDataSet* records = Window->GetReportDataSet(Window->OraQuery1, true);
  EXPECT_EQ(records->RecordCount(), Window->OraQuery1->RecordCount());
  // Both sets go to their first record, since the captions can be compared only when the cursors
  // stand on the same client.
  records->First();
  Window->OraQuery1->First();
  EXPECT_EQ(records->FieldByName("CAPTION")->AsString(), Window->OraQuery1->FieldByName("CAPTION")->AsString());
  EXPECT_EQ(records->FieldByName("RCHECK")->AsString(), "+");
  // The rows came from the client list and not from a group, which a group of 0 expresses.
  EXPECT_EQ(records->FieldByName("ID_GROUP")->AsInteger(), 0);
  EXPECT_EQ(Window->GetReportDataSet(Window->OraQuery1, false)->RecordCount(), 1);
}

TEST_F(ComReportWindowTest, ReceivablesRefuseACurrentDebtPeriodBackwards) {
  Window->chbUseCurrentDebit->Toggle();
  // The period begins on 2 May and ends on 1 May. It is set after the box is ticked, because the
  // tick opens the period group.
  Window->dtsAccountsReceivablePeriod->SetPeriod(EncodeDate(2024, 5, 2), EncodeDate(2024, 5, 1));
  TRepCaptionItem item(GeneralReportList[17].GUID, GeneralReportList[17].Name, 0, 17);
  EXPECT_FALSE(Window->RunReport(&item, 0, 1));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  // A refused period counts as an operator's error: it brings one message and no entry among the
  // reports that could not be created.
  EXPECT_TRUE(Window->Results().List(rrkNotCreated).Count() == 0);
}

// --- Factory -----------------------------------------------------------------------------------------------

TEST_F(ComReportWindowTest, ServiceReportTakesThePageAndAllServices) {
  Window->chkCardDetail1->Toggle();
  // The range must be switched on before its limit is set, as the limit's control is closed until
  // then.
  Window->chRangeCountService_ObPoUsl->Toggle();
  Window->speEnd_RangeCountService_ObPoUsl->SetValue(500);
  Window->boxRepMode->SetItemIndex(2);
  IEXLReportDMPtr report = Form(2);
  auto* module = dynamic_cast<TEXLComServiceReportDM*>(report.get());
  // An assertion and not an expectation: a wrong module type gives a null pointer, and the lines
  // below would dereference it.
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->CardDetail);
  EXPECT_TRUE(module->UseAmountRange);
  EXPECT_EQ(module->AmountRangeTo, 500);
  EXPECT_EQ(module->ServicingMode, 2);
  EXPECT_TRUE(module->AllServices);
  EXPECT_TRUE(module->FirmsOnly);
  EXPECT_EQ(module->ClientKind, 1);
  EXPECT_TRUE(module->IsPrepared());
  // Even with AllServices set, the temporary list is filled, with one row for each service of the
  // view.
  EXPECT_EQ(TempIds("REP_OBPOUSL_SRV_LIST"), Count(*Session, "SELECT COUNT(*) FROM V_SERVICE"));
}

TEST_F(ComReportWindowTest, OutletReportOrItsPriceTotalsByThePage) {
  Window->chbTotalAmount->Toggle();
  IEXLReportDMPtr report = Form(3);
  auto* module = dynamic_cast<TEXLComPosReportDM*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->FTotalAmount);
  // Frees the first module before the page is changed and the second one is built; its raw pointer
  // is not used again.
  report.reset();

  // Price detail comes first, because it is what opens the price totals box on the next line.
  Window->chkPriceDetail->Toggle();
  Window->CheckBoxTotalPrice->Toggle();  // the price totals are another module
  report = Form(3);
  auto* totals = dynamic_cast<TEXLComTotalPriceDM*>(report.get());
  ASSERT_NE(totals, nullptr);
  EXPECT_TRUE(totals->FTotalPrice);
  // The amount total was ticked for the first module and is still on, so both modules read it from
  // the same page.
  EXPECT_TRUE(totals->FTotalAmount);
  EXPECT_FALSE(totals->FCardDetail);
  // Without card detail the card level's heading band is gone, while the footer of the same level
  // stays.
  EXPECT_EQ(totals->FindBand("GroupHeader2"), nullptr);
  EXPECT_NE(totals->FindBand("GroupFooter2 - GH2"), nullptr);
  EXPECT_EQ(Window->Results().List(rrkNotCreated).Count(), 0);
}

// Report 4 takes its page; with "ценам" the window keeps its totals by
// service and price for the delivery.
TEST_F(ComReportWindowTest, PriceReportTakesThePageAndKeepsItsTotals) {
  // Each option is set outright with SetChecked and not toggled, so the bands expected below do
  // not depend on the page's defaults.
  Window->chkAVGServicePrice->SetChecked(true);
  Window->chkCardDetail2->SetChecked(false);
  Window->chkPOSPrice->SetChecked(true);
  Window->chkTotalPrice->SetChecked(true);
  Window->chkGroupByContractPriceReport->SetChecked(false);
  IEXLReportDMPtr report = Form(4);
  auto* module = dynamic_cast<TEXLComPriceReportDM*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->FPOSPrice);
  EXPECT_TRUE(module->FTotalByPrice);
  // With these options heading band 5 survives, and bands 3 and 2 are taken out before the report
  // is prepared.
  EXPECT_NE(module->FindBand("GroupHeader5"), nullptr);
  EXPECT_EQ(module->FindBand("GroupHeader3"), nullptr);
  EXPECT_EQ(module->FindBand("GroupHeader2"), nullptr);
  EXPECT_TRUE(module->IsPrepared());
}

// Report 5: the plain module without service detail whatever the price
// boxes say; with it the service module or, with "Итог по цене", the
// price-totals one; an empty group list is refused before any query.
TEST_F(ComReportWindowTest, OutletGroupReportByThePage) {
  Window->pnlGrpTO->Edit->SetText("1,2");
  Window->chkServDetail->SetChecked(false);
  // Ticked on purpose although the service detail is off: the factory has to look at the service
  // detail first and still build the plain module.
  Window->chkGrpTotalPrice->SetChecked(true);
  IEXLReportDMPtr report = Form(5);
  auto* plain = dynamic_cast<TEXLComPosGrpReportDM*>(report.get());
  ASSERT_NE(plain, nullptr);
  // The text is split at the comma, so "1,2" gives two group numbers.
  EXPECT_EQ(plain->FGroupIds.Count(), 2);
  report.reset();

  Window->chkServDetail->SetChecked(true);
  // This box normally opens with the price detail, which the test leaves alone, so it is enabled
  // by hand.
  Window->chkGrpTotalPrice->SetEnabled(true);
  Window->chkGrpTotalPrice->SetChecked(false);
  Window->chkSrvTotalOfClient->SetChecked(true);
  report = Form(5);
  auto* services = dynamic_cast<TEXLComPosGrpUslReportDM*>(report.get());
  ASSERT_NE(services, nullptr);
  EXPECT_TRUE(services->FClientTotal);
  report.reset();

  // The one change from the step before is this tick, and it is enough to switch to another module
  // class.
  Window->chkGrpTotalPrice->SetChecked(true);
  report = Form(5);
  auto* prices = dynamic_cast<TEXLComGrpTotalPriceDM*>(report.get());
  ASSERT_NE(prices, nullptr);
  EXPECT_TRUE(prices->FGroupTotalPrice);
  report.reset();

  Window->pnlGrpTO->Edit->SetText("");
  EXPECT_THROW(Form(5), Exception);
}

// Report 39: the page's terminal; without chosen cards the card list is
// emptied, so an earlier run's cards never narrow this one.
TEST_F(ComReportWindowTest, TerminalShiftsReportTakesTheTerminalAndClearsTheCards) {
  // The stray card is written through the window's own session, so the factory's clearing can
  // reach it.
  Session->Connection().ExecSQL("INSERT INTO X$TEMP_ID (TYPE, ID) VALUES ('REP_POS_TRN_WRL_SRV_CRD', 1)");
  IEXLReportDMPtr report = Form(39);
  auto* module = dynamic_cast<TEXLComTrnWorkLineReportDM2*>(report.get());
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(module->CardFilter);
  EXPECT_EQ(module->ServiceId, 0);
  // The page preselects a terminal, so its number must be above 0 without any choice by the test.
  EXPECT_GT(module->TerminalId, 0);
  EXPECT_EQ(TempIds("REP_POS_TRN_WRL_SRV_CRD"), 0);
}

TEST_F(ComReportWindowTest, ServicingReportTakesTheChosenServicesAndTheOrder) {
  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* kept = PickerLib::SetPickerDriver(&picker);
  // One service is picked, so the temporary list must end with exactly one row; the check at the
  // end counts it.
  picker.Answers.push_back(std::vector<std::string>{"1"});
  Window->edpComTrnService->ClickButton();
  PickerLib::SetPickerDriver(kept);
  Window->rdgrpOrder6->SetItemIndex(1);
  Window->chkSeparateFixPriceServicing->Toggle();
  IEXLReportDMPtr report = Form(6);
  auto* module = dynamic_cast<TEXLComTrnReportDM*>(report.get());
  ASSERT_NE(module, nullptr);
  // Just the tail of the sort order is compared. The keys in front of it may change without
  // breaking the test, but outlet and then time have to close it.
  EXPECT_TRUE(module->GetOrder().ends_with("POS_FULL_NAME;DATEOF")) << module->GetOrder();
  EXPECT_EQ(module->SeparateFixPrice, 1);
  EXPECT_TRUE(module->ShowCardGraphNum);
  // The module gets -1 when the choice of online type is hidden, and the index of the first
  // choice, 0, when it is shown.
  EXPECT_EQ(module->OnlineTrnType, Window->rgOnlineTypeTrn3->Visible() ? 0 : -1);
  EXPECT_EQ(TempIds("REP_POS_SRVS_LIST"), 1);
}

// The balance reports get their page's options: client groups only when
// the clients were chosen by group, card credit only with the cards'
// purses, the statement's number moved on for the next one.
TEST_F(ComReportWindowTest, BalanceReportsTakeTheirPageOptions) {
  // The box is toggled, yet WithGroups must stay false, because the clients here come from the
  // list and not from a group.
  Window->chkWithGroupClient->Toggle();
  Window->chkTotalOnly->Toggle();
  Window->chkUseRealization->Toggle();
  IEXLReportDMPtr totals = Form(0);
  auto* itog = dynamic_cast<TEXLComClientItogReportDM*>(totals.get());
  ASSERT_NE(itog, nullptr);
  EXPECT_FALSE(itog->WithGroups);
  EXPECT_TRUE(itog->TotalOnly);
  // The realization box ends up as a filter on the report's records instead of a flag in the
  // module.
  EXPECT_EQ(itog->GetFilterText(), "OBSL<>0");

  Window->CheckBoxNotONLYACCOUNT->Toggle();  // purses not counted
  Window->chkShowCreditCard->Toggle();
  // One radio group feeds two flags: index 2 means by documents and, at the same time, no service
  // detail.
  Window->RadioGroupSERVICE->SetItemIndex(2);
  IEXLReportDMPtr act = Form(9);
  auto* check = dynamic_cast<TEXLComCheckActReportDM*>(act.get());
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->OnlyAccount);
  // The credit box was toggled as well, but without the purses it has no effect.
  EXPECT_FALSE(check->ShowCredit);
  EXPECT_TRUE(check->ByDocuments);
  EXPECT_FALSE(check->ServiceDetail);

  // The report keeps the number it was started with, and the field moves on afterwards: 41 is
  // printed and 42 offered next. "A-7" is not a number and stays as it is.
  for (const auto& [number, next] : {std::pair<std::string, std::string>{"41", "42"}, {"A-7", "A-7"}}) {
    Window->edtNumber1->SetText(number);
    IEXLReportDMPtr statement = Form(36);
    auto* debts = dynamic_cast<TdmAccountsReceivable3*>(statement.get());
    ASSERT_NE(debts, nullptr);
    EXPECT_EQ(debts->DocumentNumber, number);
    EXPECT_FALSE(debts->IsPayable);
    EXPECT_EQ(Window->edtNumber1->Text(), next);
  }
}

// The compensation tariffs report takes the activity the two boxes give
// (the page keeps one of them checked) and the tariff count limit.
TEST_F(ComReportWindowTest, CompensationTariffsTakeTheActivityAndTheLimit) {
  struct TCase {
    bool Active, Inactive;
    int Limit, Filter;
  };
  // The two boxes fold into one filter value: both ticked give 2, active alone 1, inactive alone
  // 0. The limits 0, 5 and 99 are passed on unchanged.
  for (const TCase& c : {TCase{true, true, 0, 2}, TCase{true, false, 5, 1}, TCase{false, true, 99, 0}}) {
    SCOPED_TRACE(std::to_string(c.Filter));
    // Both boxes are ticked first, so the next two lines never pass through a state with both
    // clear, which the page would correct. For the last case, active goes off while inactive is
    // still on.
    Window->chkClientActiveInTarif->SetChecked(true);
    Window->chkClientNoActiveInTarif->SetChecked(true);
    Window->chkClientActiveInTarif->SetChecked(c.Active);
    Window->chkClientNoActiveInTarif->SetChecked(c.Inactive);
    Window->seTarifCounter->SetValue(c.Limit);
    IEXLReportDMPtr report = Form(30);
    auto* tariffs = dynamic_cast<TdmEXLClientDTarif*>(report.get());
    ASSERT_NE(tariffs, nullptr);
    EXPECT_EQ(tariffs->ActiveFilter, c.Filter);
    EXPECT_EQ(tariffs->TariffCountLimit, c.Limit);
    // Looks at the query's parameter too, as a filter set just in the module's field would not
    // change the records.
    EXPECT_EQ(tariffs->ospClientDTarif->ParamByName("P_ACTIVE")->AsInteger(), c.Filter);
  }
  EXPECT_EQ(Window->Results().List(rrkNotCreated).Count(), 0);
}

TEST_F(ComReportWindowTest, DailyRemaindersRefuseMoreThan250Days) {
  Window->SetBeginDate(EncodeDate(2023, 1, 1));
  Window->SetEndDate(EncodeDate(2023, 9, 7));
  Window->SetBeginDate(EncodeDate(2023, 1, 1));
  Window->SetEndDate(EncodeDate(2023, 1, 3));
  IEXLReportDMPtr days = Form(41);  // a short period: the module
  EXPECT_NE(dynamic_cast<TEXLComDailyCardPurseBalance*>(days.get()), nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());
  // From 1 January to 8 September 2023, both days included, are 31+28+31+30+31+30+31+31+8 = 251
  // days, one more than allowed.
  Window->SetEndDate(EncodeDate(2023, 9, 8));
  // The operator has been told by the message box, so the factory leaves with EAbort, the VCL's
  // silent exception, and no second message follows.
  EXPECT_THROW(Form(41), EAbort);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, TranslateAplText(rstrPeriodError));
}

// Reports 12 to 15 and the agent report by service get their page's
// options: the two-period report's sheet and second period, the sheet's
// columns, the account corrections, the bonus lists, the agent's groups.
TEST_F(ComReportWindowTest, BalanceSheetReportsTakeTheirPageOptions) {
  Window->chkSecondPeriodTotalOnly->SetChecked(true);
  Window->chkSecondPeriodPlusSelectRemainder->SetChecked(true);
  Window->chkSecondPeriodUseIncomes->SetChecked(true);
  Window->sdtSecondPeriod->SetPeriod(EncodeDate(2024, 4, 1), EncodeDate(2024, 6, 30));
  IEXLReportDMPtr twoPeriods = Form(14);
  auto* periods = dynamic_cast<TEXLTotalBalanceForPeriodDM*>(twoPeriods.get());
  ASSERT_NE(periods, nullptr);
  EXPECT_TRUE(periods->TotalOnly);
  EXPECT_TRUE(periods->PlusSelectRemainder);
  // False for the same reason as in the totals report: no client group was chosen.
  EXPECT_FALSE(periods->WithGroups);
  // Counting incomes becomes a filter on the records, much as the realization box does for report
  // 0.
  EXPECT_EQ(periods->GetFilterText(), "INCOM <> 0");
  // The options set above also decide which template sheet is filled, so a change in how they
  // combine shows up here.
  EXPECT_EQ(periods->ChosenReport()->TemplSheet(), "TBForPeriodPS_TO");
  // Compared with what the control returns and not with the dates passed in, so the check holds
  // whatever time of day the control gives its bounds.
  EXPECT_EQ(periods->SecondPeriodBegin.Value, Window->sdtSecondPeriod->BeginDate().Value);
  EXPECT_EQ(periods->SecondPeriodEnd.Value, Window->sdtSecondPeriod->EndDate().Value);

  Window->chkShowNumClient->SetChecked(true);
  Window->chShowOverdraf->SetChecked(true);
  Window->chkRepSaldoForPeriodTotalSumm->SetChecked(false);
  IEXLReportDMPtr sheet = Form(12);
  auto* saldo = dynamic_cast<TEXLSaldoForPeriod*>(sheet.get());
  ASSERT_NE(saldo, nullptr);
  EXPECT_TRUE(saldo->ShowClientNumber);
  EXPECT_TRUE(saldo->ShowOverdraft);
  EXPECT_FALSE(saldo->TotalSum);
  // A hidden box counts as off even when it is ticked, so both conditions are needed.
  EXPECT_EQ(saldo->ShowOnlineData, Window->chkShowOnlineData->Visible() && Window->chkShowOnlineData->Checked());

  Window->chkWithAccountCorrect->SetChecked(true);
  IEXLReportDMPtr check = Form(13);
  auto* settlement = dynamic_cast<TEXLCheckSettlement*>(check.get());
  ASSERT_NE(settlement, nullptr);
  EXPECT_TRUE(settlement->WithAccountCorrect);

  Window->chPOS_BonusOfCard->SetChecked(false);
  IEXLReportDMPtr bonuses = Form(15);
  auto* bonus = dynamic_cast<TdmEXLComRepBonusOfCard*>(bonuses.get());
  ASSERT_NE(bonus, nullptr);
  EXPECT_FALSE(bonus->GroupByPOS);
  // No bonus service was picked, which stands for all of them, and the list is filled accordingly.
  EXPECT_EQ(TempIds("REP_BONUS_SRV_LIST"), Count(*Session, "SELECT COUNT(*) FROM V_SERVICE"));

  // The service detail goes on first, since the price detail and the client totals are closed
  // without it.
  Window->chkAgServiceDet->SetChecked(true);
  Window->chkAgPriceDet->SetChecked(true);
  Window->chkAgClientTotal->SetChecked(true);
  Window->edpanAgPOSGroups->Edit->SetText("1,2");
  IEXLReportDMPtr agentReport = Form(43);
  auto* agent = dynamic_cast<TEXLComAgentServiceDet*>(agentReport.get());
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->ByPrice);
  EXPECT_TRUE(agent->ClientTotals);
  // The outlet groups are given as text and split at the comma, as for report 5.
  EXPECT_EQ(agent->Groups.Count(), 2);
}

// --- Group maintenance ---------------------------------------------------------------------------------------

class ComReportGroupsTest : public ComReportWindowTest {
 protected:
  // The base set-up has to run first, as it opens the window used here. AfterScroll is called by
  // hand so that the client list belongs to the located group even if the cursor already stood on
  // it and did not move.
  void SetUp() override {
    ComReportWindowTest::SetUp();
    Group = Count(*Session, "SELECT MIN(ID) FROM CLIENT_GROUP WHERE WHO = 1");
    Window->pgcClients->SelectPage(Window->tsClientGroups);
    ASSERT_TRUE(Window->oqryClientGroups->Locate("ID", Variant(Group)));
    Window->oqryClientGroups->AfterScroll(Window->oqryClientGroups);
  }
  // Counts in the table and not in the window, so the tests can tell a stored change from one that
  // is merely displayed.
  int Members() { return Count(*Session, "SELECT COUNT(*) FROM CLIENT_GROUP_ITEM WHERE ID_GROUP = " + std::to_string(Group)); }
  int Group = 0;
};

TEST_F(ComReportGroupsTest, ClientsLeaveAndJoinThroughThePackage) {
  // The stored and the shown number are kept apart, as the window's list need not show each
  // member. The checks below compare changes and do not require the two to be equal.
  const int before = Members(), shown = Window->oqryClientsByGroup->RecordCount();
  ASSERT_GT(shown, 0);
  const int client = Window->oqryClientsByGroup->FieldByName("ID")->AsInteger();
  // The answer is queued before the click, because the question is asked while the click is being
  // handled.
  Boxes.Answer(IDYES);
  Window->ToolButton12->Click();
  EXPECT_EQ(Members(), before - 1);
  EXPECT_EQ(Window->oqryClientsByGroup->RecordCount(), shown - 1);

  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* kept = PickerLib::SetPickerDriver(&picker);
  // The client just removed is chosen again, so a successful join brings both numbers back to
  // where they began.
  picker.Answers.push_back(std::vector<std::string>{std::to_string(client)});
  Window->ToolButton11->Click();
  PickerLib::SetPickerDriver(kept);
  EXPECT_EQ(Members(), before);
  EXPECT_EQ(Window->oqryClientsByGroup->RecordCount(), shown);
  EXPECT_TRUE(Window->ToolButton12->Enabled());
  EXPECT_EQ(Boxes.Shown.size(), 1u);  // the confirmation only: nobody was left out
}

TEST_F(ComReportGroupsTest, AnsweringNoDeletesNothing) {
  const int groups = Count(*Session, "SELECT COUNT(*) FROM CLIENT_GROUP");
  // Each of the two buttons asks its own question, so each needs its own answer. After both
  // refusals the number of groups must be unchanged.
  Boxes.Answer(IDNO);
  Window->ToolButton6->Click();
  Boxes.Answer(IDNO);
  Window->ToolButton2->Click();
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM CLIENT_GROUP"), groups);
}

TEST_F(ComReportGroupsTest, RightsAndAnEmptyGroupDecideTheButtons) {
  Boxes.Answer(IDYES);
  // This button empties the whole group after a single confirmation, whereas ToolButton12 above
  // took out one client.
  Window->ToolButton15->Click();
  EXPECT_EQ(Members(), 0);
  // With nobody left to remove, both removing buttons close, while adding stays possible.
  EXPECT_FALSE(Window->ToolButton12->Enabled());
  EXPECT_FALSE(Window->ToolButton15->Enabled());
  EXPECT_TRUE(Window->ToolButton11->Enabled());

  // The window is replaced by hand because Reopen would give the new one full rights. Nulling the
  // pointer in between protects TearDown, as it does there.
  Window->Free();
  Window = nullptr;
  Open("1101111");  // no right to edit groups
  Window->pgcClients->SelectPage(Window->tsClientGroups);
  // The missing right closes ToolButton4 alone; its neighbours 5 and 6 must remain usable.
  EXPECT_TRUE(Window->ToolButton5->Enabled());
  EXPECT_FALSE(Window->ToolButton4->Enabled());
  EXPECT_TRUE(Window->ToolButton6->Enabled());
}

// Card turnover 2 takes its page: the defaults, and the contract grouping
// that leaves out the idle cards and the cards' purses.
TEST_F(ComReportWindowTest, CardTurnover2TakesItsPageOptions) {
  // Built before any control is touched, so the checks that follow describe the page's defaults.
  IEXLReportDMPtr report = Form(28);
  auto* m = dynamic_cast<TEXLComCardBalanceReport2DM*>(report.get());
  ASSERT_NE(m, nullptr);
  // Joined with &&, the options pass or fail together; a failure does not say which one was off.
  EXPECT_TRUE(m->ClientNewPage && m->CardsWithoutTrn && m->ClientTotals && m->ShowCardPurses);
  EXPECT_TRUE(m->ShowPOSAddress && m->SeparateFixPrice && m->ShowZeroDiscounts);
  EXPECT_FALSE(m->GroupByContract);
  EXPECT_FALSE(m->ShowPOSPrice);
  EXPECT_FALSE(m->CardTotals);
  // The default of this option is whether its box is enabled, so it is compared with the control
  // and not with a fixed value.
  EXPECT_EQ(m->UseFCRest, Window->chkUseFCRest_CrdBlnc2->Enabled());
  EXPECT_EQ(m->HeaderSection, 1);
  EXPECT_EQ(m->FooterSection, 1);
  // The second group level is missing by default; the contract grouping below brings its footer
  // in.
  EXPECT_EQ(m->FindBand("GroupHeader2"), nullptr);
  Window->chkGroupByContractCardBalRep2->Toggle();
  Window->chkSumFirstSrvice->Toggle();
  // The assignment releases the first module, which leaves m dangling, so m has to be cast again
  // before it is used.
  report = Form(28);
  m = dynamic_cast<TEXLComCardBalanceReport2DM*>(report.get());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->GroupByContract && m->FirstServiceIndicators && m->UseFCRest);
  // The negated OR demands that both be off: the grouping overrides two options that were on by
  // default.
  EXPECT_FALSE(m->CardsWithoutTrn || m->ShowCardPurses);
  EXPECT_NE(m->FindBand("GroupFooter2 - GH2"), nullptr);
}

}  // namespace
