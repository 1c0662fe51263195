// ClientDesk's service window over the demo database: its lists and
// filters, the report availability, the report data set, the file names,
// the parameter pages (catalogue, rules, stored settings), the report
// factory and the two dialogs run through the dialog driver.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "ComCtrls.h"
#include "CurrEdit.h"
#include "Dialogs.h"
#include "EXLClientPriceRep.h"
#include "EXLClientPriceTotalRep.h"
#include "LangPack.h"
#include "Pickers.h"
#include "uAccountChangeReason.h"
#include "uAmountFrm.h"
#include "uCertificateActOfSelling2.h"
#include "uCertificateActOfSelling3.h"
#include "uEXLAmountCardsClient.h"
#include "uEXLCardExpenseRep.h"
#include "uEXLCashsCardClient.h"
#include "EXLCardEPFPRep.h"
#include "uEXLCardClientsOperations.h"
#include "uEXLClientCardsServices.h"
#include "uEXLStatClientCard.h"
#include "uPurseTurnoverOfClient.h"
#include "uEXLAmountActReport.h"
#include "uEXLTurnoverByLimit.h"
#include "uEXLTurnoverByContract.h"
#include "uTurnoverForBLUBlank.h"
#include "ufmSetSignPerson.h"

namespace {

// Returns the first column of the first row as a number. The tests feed it COUNT queries, which
// give one row even when nothing matches (then 0), so expected sizes are worked out from the demo
// data instead of being written as constants. SQL that can return no row does not suit it, as
// nothing here checks for that.
int Count(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.Fields().Fields(0)->AsInteger();
}

// Every test gets its own session, host and window. The host is built on the same session that the
// helpers query, so a test can look at the rows the window has written for its reports.
class AmountWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs once per test, before the window is created. Reopen does not repeat it, so what the
    // folder holds lasts through a reopening within one test but does not pass from one test to
    // the next.
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Open();
  }
  // The order matters: the window goes first because it works over the host and the session, then
  // the host, which was given a bare pointer to the session, then the session. The null check
  // covers a SetUp or a Reopen that failed before a new window existed.
  void TearDown() override {
    if (Window) Window->Free();
    Host.reset();
    Session.reset();
  }
  // The window is created without an owner, so nothing but Reopen and TearDown frees it. Showing
  // it belongs to opening: some state, such as the stored reasons of account changes, reaches the
  // temporary table when the window is shown.
  void Open(const char* Mode = "111") {
    Window = CreateComponent<TAmountFrm>(Mode, nullptr, AmountServiceList[0], "ICON1");
    Window->Show();
  }
  // The pointer is cleared before Open, so that if creation throws, TearDown does not free the old
  // window a second time. Control pointers taken before this call are dangling afterwards and must
  // be fetched again from the new window.
  void Reopen() {
    Window->Free();
    Window = nullptr;
    Open();
  }
  // The factory's result for report Index over the current client.
  IEXLReportDMPtr Form(int Index) {
    // The report data set is built first, as the factory works over the chosen clients. Index is a
    // place in AmountReportList, not a line of the list box; the two can differ because some
    // reports are not listed. The item lives just for this call, so nothing may keep its address.
    Window->GetReportDataSet(Window->OraQuery1, false);
    TRepCaptionItem item(AmountReportList[Index].GUID, AmountReportList[Index].Name, 0, Index);
    return Window->FormReport(&item);
  }
  // Counts the ids stored under one key of the temporary table. Zero is a meaningful answer here:
  // it is what the tests expect when a list stands for everything and no restriction is written.
  int TempIds(const std::string& Key) {
    return Count(*Session, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = '" + Key + "'");
  }
  // Turns a report's GUID into its present line in the list box, or -1 when it is not listed.
  // Tests that click or check availability need this line, while Form wants the index in
  // AmountReportList.
  int LineOf(const char* GUID) {
    for (int i = 0; i < Window->RepItemBox->Items().Count(); ++i)
      if (Window->GetReportObject(i)->ReportGUID() == GUID) return i;
    return -1;
  }

  // As a member it is in place before SetUp opens the window, so a message raised during opening
  // is recorded too and no real box waits for an answer. Tests read Shown to see which messages
  // came and in what number.
  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TAmountFrm* Window = nullptr;
};

// --- Lists and filters ------------------------------------------------------------------------------

TEST_F(AmountWindowTest, OpensOnTheFirmsInWorkWithoutTheOdometerReports) {
  // Two reports are left out of the list box, numbers 54 and 67, and LineOf answers -1 for both.
  EXPECT_EQ(Window->RepItemBox->Items().Count(), AmountReportCount - 2);
  EXPECT_EQ(LineOf(AmountReportList[54].GUID), -1);
  EXPECT_EQ(LineOf(AmountReportList[67].GUID), -1);
  EXPECT_EQ(Window->CurrentDataSet(), Window->OraQuery1);
  EXPECT_FALSE(Window->GroupMode());
  // The starting filter is firms (WHO = 1) that are in work. The other tests build on this state
  // and change the boxes from there.
  EXPECT_EQ(Window->OraQuery1->RecordCount(), Count(*Session, "SELECT COUNT(*) FROM CLIENT WHERE WHO = 1 AND IN_WORK = 1"));
  EXPECT_EQ(Window->OraQuery1->FieldByName("Client_Full_Name")->AsString(),
            "[" + Window->OraQuery1->FieldByName("ID")->AsString() + "] " +
                Window->OraQuery1->FieldByName("NAME")->AsString());
  // The pages are not thinned out with the list: there is still one for each report, the two
  // unlisted ones included. This keeps the page index equal to the report index, so page 54 can be
  // looked up although report 54 has no line.
  EXPECT_EQ(Window->ParamPageControl->PageCount(), AmountReportCount);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(AmountWindowTest, FirmTypesFilterFirmsOnly) {
  // The three boxes start checked, so toggling clears them all. With no firm type chosen the list
  // is empty, not unfiltered; the card type boxes work the other way round, where none chosen
  // means no restriction.
  for (TCheckBox* box : {Window->chkCTClient, Window->chkCTCONSIGNEE, Window->chkCTBuyer}) box->Toggle();
  EXPECT_EQ(Window->OraQuery1->RecordCount(), 0) << Window->OraQuery1->Filter();
  Window->chkCTBuyer->Toggle();
  EXPECT_EQ(Window->OraQuery1->RecordCount(),
            Count(*Session, "SELECT COUNT(*) FROM CLIENT WHERE WHO = 1 AND IN_WORK = 1 AND CLIENTTYPE = 2"));
  // Private persons: the firm types do not filter.
  Window->WHOBox->SetItemIndex(1);
  // The type boxes still stand at buyers alone, yet the count is that of all private persons in
  // work. The kind of client also changes the page: the name box gets the caption for persons and
  // the client card box appears.
  EXPECT_EQ(Window->OraQuery1->RecordCount(), Count(*Session, "SELECT COUNT(*) FROM CLIENT WHERE WHO = 0 AND IN_WORK = 1"));
  EXPECT_EQ(Window->GetClientKind(), 0);
  EXPECT_EQ(Window->Check("chkClientFullName")->Caption(), TranslateAplText(rrstrFIO));
  EXPECT_TRUE(Window->Check("chkClientCard")->Visible());
}

TEST_F(AmountWindowTest, CardTypesKeepOwnersOfSuchCards) {
  // Item 2 of this box drops the in-work condition, which is why the expected counts below have no
  // IN_WORK term.
  Window->InWorkBox->SetItemIndex(2);
  Window->chkCardTypeA->Toggle();
  Window->chkCardTypeF->Toggle();
  // DISTINCT is needed because the window lists a client once however many matching cards it has.
  // Boxes A and F stand for the codes 1 and 6; the codes are not consecutive, as 5 is skipped.
  EXPECT_EQ(Window->OraQuery1->RecordCount(),
            Count(*Session, "SELECT COUNT(DISTINCT c.ID) FROM CLIENT c JOIN CARD k ON k.ID_CLIENT = c.ID "
                            "WHERE c.WHO = 1 AND k.ONLINE_CARDTYPE IN (1, 6)"));
  Window->chkCardTypeA->Toggle();
  Window->chkCardTypeF->Toggle();
  // With both boxes cleared the term is an empty text, so nothing is added to the filter and
  // clients without cards come back as well.
  EXPECT_EQ(Window->CardTypeTerm(), "");
  EXPECT_EQ(Window->OraQuery1->RecordCount(), Count(*Session, "SELECT COUNT(*) FROM CLIENT WHERE WHO = 1"));
}

TEST_F(AmountWindowTest, GroupPageClosesTheClientListAndBack) {
  // The test calls the change handler itself after setting the page index, so the switch does not
  // depend on the index setter raising the event. The same pair of calls is used wherever a test
  // enters group mode.
  Window->PageControlClient->SetActivePageIndex(1);
  Window->PageControlClientChange(Window->PageControlClient);
  EXPECT_TRUE(Window->GroupMode());
  // Just one of the two lists is open at a time. CurrentDataSet follows the mode, and in group
  // mode it is the members of the group, not the list of groups, because reports are made over
  // clients.
  EXPECT_FALSE(Window->OraQuery1->Active());
  EXPECT_TRUE(Window->Q_Group->Active());
  EXPECT_EQ(Window->CurrentDataSet(), Window->Q_GroupItems);
  Window->PageControlClient->SetActivePageIndex(0);
  Window->PageControlClientChange(Window->PageControlClient);
  EXPECT_FALSE(Window->Q_Group->Active());
  EXPECT_TRUE(Window->OraQuery1->Active());
}

// Every group lists its members of the group's kind, each with the online
// types of its own cards, as the cards and the group's items give them.
TEST_F(AmountWindowTest, EveryGroupListsItsMembersWithTheirCardTypes) {
  // The expected query below does not look at IN_WORK, so the window must not restrict by it
  // either, or members out of work would make the counts differ.
  Window->InWorkBox->SetItemIndex(2);
  Window->PageControlClient->SetActivePageIndex(1);
  Window->PageControlClientChange(Window->PageControlClient);
  // The order must match the select list of the expected query: Types[i] is compared with its
  // column i + 1, since column 0 holds the client's ID. The last one, F, belongs to code 6.
  const char* const Types[] = {"ONLINE_CARDTYPE_A", "ONLINE_CARDTYPE_B", "ONLINE_CARDTYPE_C", "ONLINE_CARDTYPE_D",
                               "ONLINE_CARDTYPE_F"};
  TOraQuery expected(nullptr);
  expected.SetSession(Session.get());
  // The left join keeps members without cards, who get zeros. MAX folds a client's cards into one
  // row of flags: cards of types 1 and 6 give 1, 0, 0, 0, 1. Members of another kind than the
  // group's are dropped by the WHO condition, and the order by ID allows the two sets to be walked
  // side by side.
  expected.SetSQLText(
      "SELECT c.ID, MAX(CASE WHEN k.ONLINE_CARDTYPE = 1 THEN 1 ELSE 0 END), "
      "MAX(CASE WHEN k.ONLINE_CARDTYPE = 2 THEN 1 ELSE 0 END), MAX(CASE WHEN k.ONLINE_CARDTYPE = 3 THEN 1 ELSE 0 END), "
      "MAX(CASE WHEN k.ONLINE_CARDTYPE = 4 THEN 1 ELSE 0 END), MAX(CASE WHEN k.ONLINE_CARDTYPE = 6 THEN 1 ELSE 0 END) "
      "FROM CLIENT_GROUP_ITEM gi JOIN CLIENT_GROUP g ON g.ID = gi.ID_GROUP JOIN CLIENT c ON c.ID = gi.ID_CLIENT "
      "LEFT JOIN CARD k ON k.ID_CLIENT = c.ID "
      "WHERE gi.ID_GROUP = :G AND c.WHO = g.WHO GROUP BY c.ID ORDER BY c.ID");
  TDataSet* groups = Window->Q_Group;
  TDataSet* items = Window->Q_GroupItems;
  int members = 0, typed = 0;
  ASSERT_GT(groups->RecordCount(), 0);
  // Nothing in the loop reopens the items: they have to follow the cursor of the groups by
  // themselves, and that is part of what is checked. The expected query has no such link, so it is
  // closed, given the group's ID and opened again for each group.
  for (groups->First(); !groups->Eof(); groups->Next()) {
    SCOPED_TRACE("group " + groups->FieldByName("ID")->AsString());
    expected.Close();
    expected.ParamByName("G")->SetAsInteger(groups->FieldByName("ID")->AsInteger());
    expected.Open();
    // This must stop the test, not just record a failure: the loop below watches the end of one
    // set while stepping through both, so equal lengths are its precondition.
    ASSERT_EQ(items->RecordCount(), expected.RecordCount());
    for (items->First(), expected.First(); !items->Eof(); items->Next(), expected.Next()) {
      ASSERT_EQ(items->FieldByName("ID")->AsInteger(), expected.Fields().Fields(0)->AsInteger());
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items->FieldByName(Types[i])->AsInteger(), expected.Fields().Fields(i + 1)->AsInteger())
            << items->FieldByName("ID")->AsString() << " " << Types[i];
        typed += expected.Fields().Fields(i + 1)->AsInteger();
      }
      ++members;
    }
  }
  // Guards against an empty success: with no members, or none holding online cards, the
  // comparisons above would pass without having compared anything but zeros.
  EXPECT_GT(members, 0);
  EXPECT_GT(typed, 0) << "some member holds online cards";
}

TEST_F(AmountWindowTest, PreselectionPutsTheCounterIntoTheMarkedRow) {
  // The counter is read first and compared relatively, so the test does not depend on its starting
  // value. Choosing the item raises it by one, and the new value numbers the rows marked
  // afterwards.
  const int before = Window->PreselectionCounter();
  Window->SelectionBox->SetItemIndex(3);
  EXPECT_EQ(Window->PreselectionCounter(), before + 1);
  Window->OraQuery1->Edit();
  Window->OraQuery1->FieldByName("RCHECK")->SetAsString("+");
  // Checked before Post on purpose: PREDCHECK is filled by the change of RCHECK while the row is
  // still being edited, so both fields are posted together.
  EXPECT_EQ(Window->OraQuery1->FieldByName("PREDCHECK")->AsInteger(), before + 1);
  Window->OraQuery1->Post();
}

// --- Availability ---------------------------------------------------------------------------------------

TEST_F(AmountWindowTest, ContractOnlyForPrivatePersonsIdleCardsOnlyForGroups) {
  // The lines are looked up once and stay valid through the test, since changing the client kind
  // or the page enables and disables lines without moving them. The idle card report is disabled
  // while single clients are listed and becomes available in group mode.
  const int contract = LineOf(AmountReportList[52].GUID), idle = LineOf(AmountReportList[58].GUID);
  const int online = LineOf(AmountReportList[53].GUID);
  EXPECT_FALSE(Window->RepItemBox->ItemEnabled(contract));
  EXPECT_FALSE(Window->RepItemBox->ItemEnabled(idle));
  EXPECT_TRUE(Window->RepItemBox->ItemEnabled(online));  // the demo centre works online
  Window->WHOBox->SetItemIndex(1);
  EXPECT_TRUE(Window->RepItemBox->ItemEnabled(contract));
  Window->PageControlClient->SetActivePageIndex(1);
  Window->PageControlClientChange(Window->PageControlClient);
  EXPECT_TRUE(Window->RepItemBox->ItemEnabled(idle));
}

TEST_F(AmountWindowTest, MonthCountOfTheDynamicsReport) {
  // Counts the calendar months touched, both ends included, whatever the days. From 30 November
  // 2023 to 1 February 2024 that is 12 * 1 + 2 - 11 + 1 = 4, though barely two months pass; 15 to
  // 20 March is 1.
  EXPECT_EQ(TAmountFrm::MonthCount(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)), 12);
  EXPECT_EQ(TAmountFrm::MonthCount(EncodeDate(2024, 3, 15), EncodeDate(2024, 3, 20)), 1);
  EXPECT_EQ(TAmountFrm::MonthCount(EncodeDate(2023, 11, 30), EncodeDate(2024, 2, 1)), 4);
}

// --- Report data set and file names ------------------------------------------------------------------------

TEST_F(AmountWindowTest, ReportDataSetCarriesTheClientRows) {
  // The returned set is the window's own DS_TempReport, so the caller must not free it. No client
  // was marked beforehand, yet the copy has as many rows as the list and its first row carries the
  // mark. The group field is 0 because the rows come from the client list, not from a group.
  TDataSet* rows = Window->GetReportDataSet(Window->OraQuery1, true);
  EXPECT_EQ(rows, Window->DS_TempReport);
  EXPECT_EQ(rows->RecordCount(), Window->OraQuery1->RecordCount());
  rows->First();
  EXPECT_EQ(rows->FieldByName("RCHECK")->AsString(), "+");
  EXPECT_EQ(rows->FieldByName("id_group")->AsInteger(), 0);
  Window->OraQuery1->First();
  EXPECT_EQ(rows->FieldByName("Client_Full_Name")->AsString(),
            Window->OraQuery1->FieldByName("Client_Full_Name")->AsString());
}

TEST_F(AmountWindowTest, FileNameTakesThePeriodEndAndTheContractOfTheOneCheckedClient) {
  Window->SetBeginDate(EncodeDate(2024, 1, 1));
  Window->SetEndDate(EncodeDate(2024, 3, 31));
  // Selecting the line from code is followed by the click handler, which brings up the report's
  // settings. The file name expected below begins with a date of the period, hence the stop if
  // this report does not show one.
  Window->RepItemBox->SetItemIndex(LineOf(AmountReportList[9].GUID));
  Window->RepItemBoxClick(Window->RepItemBox);
  ASSERT_TRUE(Window->PeriodVisible());
  Window->OraQuery1->First();
  Window->OraQuery1->Edit();
  Window->OraQuery1->FieldByName("RCHECK")->SetAsString("+");
  Window->OraQuery1->Post();
  std::string contract = Window->OraQuery1->FieldByName("DOGOVOR")->AsString();
  // Repeats the replacement expected of the window: slashes, spaces and colons become underscores,
  // since a contract number may hold characters a file name cannot. For example, "12/3 A" is
  // looked for as "12_3_A".
  for (char& c : contract)
    if (c == '/' || c == ' ' || c == '\\' || c == ':') c = '_';
  const int line = LineOf(AmountReportList[9].GUID);
  std::string name = ExtractFileName(Window->GetReportFileName(line));
  // Eleven characters are the ten of the date and the underscore after it. It is the end of the
  // period, 31 March, not its beginning, that goes into the name.
  EXPECT_EQ(name.substr(0, 11), "2024-03-31_");
  EXPECT_NE(name.find(contract), std::string::npos) << name;
  EXPECT_TRUE(name.ends_with("_Оборот_по_клиенту.xlsx")) << name;
  // A second checked client: no client text, two underscores.
  Window->OraQuery1->Next();
  Window->OraQuery1->Edit();
  Window->OraQuery1->FieldByName("RCHECK")->SetAsString("+");
  Window->OraQuery1->Post();
  name = ExtractFileName(Window->GetReportFileName(line));
  EXPECT_EQ(name, "2024-03-31__Оборот_по_клиенту.xlsx");
}

// --- Parameter pages ------------------------------------------------------------------------------------

struct PageCase {
  // The zero-based index of the tab sheet, which is also the report's index in AmountReportList.
  int Page;
  const char* Control;
  // Caption and Checked are compared for check boxes alone. The rows for radio groups and edit
  // panels fill them with an empty text and false, and these values are not looked at.
  const char* Caption;
  bool Checked;
};

class AmountPagesTest : public AmountWindowTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(AmountPagesTest, ControlSitsOnItsPageWithItsDesignState) {
  const PageCase c = GetParam();
  auto* control = Window->PageControl<TControl>(c.Control);
  // A name that is not found must end the case here, because the walk up the parents starts from
  // this pointer.
  ASSERT_NE(control, nullptr) << c.Control;
  // A control may sit inside panels or group boxes, so the search climbs until it meets a tab
  // sheet or runs out of parents. The check after the loop rules out the second outcome, which
  // makes the static cast below valid.
  TWinControl* page = control->Parent();
  while (page && !dynamic_cast<TTabSheet*>(page)) page = page->Parent();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(static_cast<TTabSheet*>(page)->PageIndex(), c.Page);
  if (auto* box = dynamic_cast<TCheckBox*>(control)) {
    EXPECT_EQ(box->Caption(), c.Caption);
    EXPECT_EQ(box->Checked(), c.Checked);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, AmountPagesTest,
    ::testing::Values(PageCase{0, "RG_CrdOrderBy_1", "", false},
                      PageCase{1, "CheckBoxZeroDiscount", "Показывать нулевые скидки", true},
                      PageCase{3, "chkShowLimit", "Отображать лимит", true},
                      PageCase{6, "chkClientFactAddress", "Фактический адрес", true},
                      PageCase{7, "chkCardExpense_WrittenOn", "Включая пополнения", false},
                      PageCase{24, "chkReturnRest", "Возвращенные", true},
                      PageCase{45, "chkNeedForState", "Отображать состояния карт", true},
                      PageCase{54, "chkShowOnlyOverTankVolume", "Выводить только превышения объёма бензобака ТС", false},
                      PageCase{69, "edpDinamicsService", "", false}));

TEST_F(AmountWindowTest, ShownPagesStartAsTheOperatorExpects) {
  // The sort order is kept as a text and shown as a radio item: by date is item 1, by card is item
  // 0. Reports receive the text, so both must agree from the start.
  EXPECT_EQ(Window->CardsOrderBy(), CardsOrderByDate);
  EXPECT_EQ(Window->Radio("RG_CrdOrderBy_1")->ItemIndex(), 1);
  EXPECT_TRUE(Window->CardsNotTrn());
  EXPECT_TRUE(Window->ShowTransactions());
  EXPECT_FALSE(Window->ByCards());
  EXPECT_FALSE(Window->Check("CB_SelCards")->Enabled());  // only for the current record
  EXPECT_EQ(Window->Panel("edpTrnType")->Edit->Text(), "11,24,25");
  // The two service lists start differently: this one is not marked as standing for all, while the
  // list of the card turnover is and shows the text for all while empty.
  EXPECT_FALSE(Window->PanelList("edpSrvCrd")->All);
  EXPECT_TRUE(Window->PanelList("edpSrvList1")->All);
  EXPECT_EQ(Window->Panel("edpSrvList1")->EmptyText, TDBItemList::GetAllText());
  // Visibility depends on the demo centre: it works online, so the choice of online transactions
  // is shown, and it shows no VAT, so the discount VAT box is hidden. Other demo data would change
  // these two lines.
  EXPECT_TRUE(Window->Radio("rgOnlineTrnType1")->Visible());
  EXPECT_FALSE(Window->Check("chkShowDiscountVat")->Visible());
  EXPECT_TRUE(Window->Check("chkShowSLBarrier")->Checked());
}

TEST_F(AmountWindowTest, CardSortOrderTakesOnlyItsTwoTexts) {
  Window->SetCardsOrderBy(CardsOrderByCard);
  EXPECT_EQ(Window->Radio("RG_CrdOrderBy_1")->ItemIndex(), 0);
  // A text that is neither of the two known ones leaves the radio group with no item chosen and
  // raises one message naming the text. The group is thus in no valid state when the next step
  // runs, so the order by date seen after it must come from the other group.
  Window->SetCardsOrderBy("NAME");
  EXPECT_EQ(Window->Radio("RG_CrdOrderBy_1")->ItemIndex(), -1);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_NE(Boxes.Shown[0].Text.find("SetCardsOrderBy: NAME - "), std::string::npos);
  // The sort group of page 9 sets it too.
  Window->Radio("RadioGroupClient")->SetOperatorValue("Услугам");
  EXPECT_EQ(Window->CardsOrderBy(), CardsOrderByDate);
}

TEST_F(AmountWindowTest, ByCardsTakesAndGivesBackTheClientTotals) {
  Window->ReportSettings1->SetUseCurrentRecord(true);
  ASSERT_TRUE(Window->Check("CB_SelCards")->Enabled());
  // Client totals are switched on first so that their return can be seen later. SetOperatorValue
  // stands for a choice made by the operator, which is why the box has to be enabled before it is
  // used.
  Window->Check("CB_ClientItog")->SetOperatorValue("1");
  ASSERT_TRUE(Window->ClientTotals());
  // Going by cards clears both client totals and cards without transactions, and also disables the
  // totals. Their former values are remembered: switching back checks the two boxes again rather
  // than merely enabling them.
  Window->Check("CB_SelCards")->SetOperatorValue("1");
  EXPECT_TRUE(Window->ByCards());
  EXPECT_FALSE(Window->Check("CB_ClientItog")->Checked());
  EXPECT_FALSE(Window->Check("CB_ClientItog")->Enabled());
  EXPECT_FALSE(Window->Check("CB_CardsNotTrn")->Checked());
  Window->Check("CB_SelCards")->SetOperatorValue("0");
  EXPECT_TRUE(Window->Check("CB_ClientItog")->Checked());
  EXPECT_TRUE(Window->Check("CB_CardsNotTrn")->Checked());
  EXPECT_TRUE(Window->ClientTotals());
  // Splitting by clients switches by cards off.
  Window->Check("CB_SelCards")->SetOperatorValue("1");
  // By cards is on again at this point. Splitting by clients contradicts a report over one
  // client's chosen cards, so it switches that mode off and also disables its box.
  Window->CB_NewPage->SetOperatorValue("1");
  EXPECT_FALSE(Window->ByCards());
  EXPECT_FALSE(Window->Check("CB_SelCards")->Enabled());
}

struct RuleCase {
  // One rule between controls: Click acts on a freshly opened window, and Expect looks at the
  // other controls after the actions were updated. Name goes into the test's output, so it should
  // state the rule.
  const char* Name;
  std::function<void(TAmountFrm&)> Click;
  std::function<void(TAmountFrm&)> Expect;
};

// GoogleTest finds this function by the argument's type and prints the case by its name. Without
// it the structure, which holds two std::function objects, would be shown as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.Name; }

class AmountRulesTest : public AmountWindowTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(AmountRulesTest, ClickLeavesTheOtherControlsSo) {
  GetParam().Click(*Window);
  // Action states are normally refreshed when the application is idle, and no message loop runs in
  // a test. The call does that step by hand, so the rules settled there have taken effect before
  // Expect looks.
  Window->UpdateActions();
  GetParam().Expect(*Window);
}

INSTANTIATE_TEST_SUITE_P(
    Interlocks, AmountRulesTest,
    ::testing::Values(
        RuleCase{"UncheckingOneKindOfPostponedChangesChecksTheOther",
                 [](TAmountFrm& w) { w.Check("cbOPType")->SetOperatorValue("0"); },
                 [](TAmountFrm& w) {
                   // At least one of the two kinds stays chosen; with both cleared the report
                   // would have nothing to select.
                   EXPECT_TRUE(w.Check("cbOSType")->Checked());
                 }},
        RuleCase{"TheLastRemainderStateStaysChecked",
                 [](TAmountFrm& w) {
                   // The order decides the outcome: the first two states can be cleared, and the
                   // third, now the only one left, stays checked. Clearing them in another order
                   // would keep a different box.
                   w.Check("chkRaiseRest")->SetOperatorValue("0");
                   w.Check("chkUseRest")->SetOperatorValue("0");
                   w.Check("chkReturnRest")->SetOperatorValue("0");
                 },
                 [](TAmountFrm& w) { EXPECT_TRUE(w.Check("chkReturnRest")->Checked()); }},
        RuleCase{"ClientTotalsOfPursesOnlyForOneService",
                 [](TAmountFrm& w) {
                   // The box is checked while that is still allowed. The text "1,2" then names two
                   // services, and the box must be both cleared and disabled, so that no hidden
                   // choice reaches the report.
                   w.Check("chkShowTotalsCln")->SetChecked(true);
                   w.Panel("edpSrvCrd")->Edit->SetText("1,2");
                 },
                 [](TAmountFrm& w) {
                   EXPECT_FALSE(w.Check("chkShowTotalsCln")->Enabled());
                   EXPECT_FALSE(w.Check("chkShowTotalsCln")->Checked());
                 }},
        RuleCase{"DeadlineOnlyWithAStatusThatCanBeLate",
                 [](TAmountFrm& w) {
                   // The deadline is moved to item 2 first, so that its return to 0 can be seen.
                   // The three statuses cleared next are those the deadline can apply to; the
                   // realized status stays available and does not keep the deadline enabled.
                   w.Radio("rgrpDeadline")->SetItemIndex(2);
                   for (const char* name : {"chboxGenerateST", "chboxSendST", "chboxReturnedST"})
                     w.Check(name)->SetOperatorValue("0");
                 },
                 [](TAmountFrm& w) {
                   EXPECT_FALSE(w.Radio("rgrpDeadline")->Enabled());
                   EXPECT_EQ(w.Radio("rgrpDeadline")->ItemIndex(), 0);
                   EXPECT_TRUE(w.Check("chboxRealizedST")->Enabled());
                 }},
        RuleCase{"ServicesTotalEnablesVat",
                 [](TAmountFrm& w) { w.Check("chbIsServicesTotal")->SetOperatorValue("1"); },
                 [](TAmountFrm& w) { EXPECT_TRUE(w.Check("chbEXLCardClientsOperationsShowNDS")->Enabled()); }},
        RuleCase{"ArrearsPhraseWithPercentDisablesTheOtherBody",
                 [](TAmountFrm& w) { w.PageControl<TMemo>("mmArrearsPhrase3")->Lines().SetText("долг 5%"); },
                 [](TAmountFrm& w) { EXPECT_FALSE(w.Check("chOthBody")->Enabled()); }},
        RuleCase{"EachPurseColumnNeedsThePurses",
                 [](TAmountFrm& w) { w.Check("chkEK")->SetOperatorValue("0"); },
                 [](TAmountFrm& w) {
                   // Being disabled is not enough for these columns: the factory copies the
                   // checked state, so a box left checked would still ask for a column without its
                   // purses.
                   for (const char* name : {"chkBalance", "chkOverdraft", "chkLimitType"}) {
                     EXPECT_FALSE(w.Check(name)->Enabled()) << name;
                     EXPECT_FALSE(w.Check(name)->Checked()) << name;
                   }
                   EXPECT_TRUE(w.Check("chkLimitSize")->Checked());  // the sum limit keeps it
                 }}));

TEST_F(AmountWindowTest, StoredTextsComeBackWithTheWindow) {
  // Nothing here asks for the values to be saved. Reopen just frees the window and creates
  // another, so storing has to happen on the change or at the window's end, and reading back while
  // the new one opens.
  Window->PageControl<TEdit>("edCountDay")->SetText("7");
  Window->PageControl<TEdit>("edtOKED")->SetText("12345");
  Window->PageControl<TEdit>("Phrase_0")->SetText("Уважаемый клиент");
  Window->Check("chOthHead")->SetChecked(true);
  Window->PageControl<TCurrencyEdit>("nedNormOfFuelRate")->SetValue(9.5);
  Window->chkCTBuyer->SetChecked(false);
  Window->Check("chkClientFax")->SetChecked(false);
  Window->Check("chkShowLimit")->SetChecked(false);  // not kept
  Reopen();
  EXPECT_EQ(Window->PageControl<TEdit>("edCountDay")->Text(), "7");
  EXPECT_EQ(Window->PageControl<TEdit>("edtOKED")->Text(), "12345");
  EXPECT_EQ(Window->PageControl<TEdit>("Phrase_0")->Text(), "Уважаемый клиент");
  EXPECT_TRUE(Window->Check("chOthHead")->Checked());
  EXPECT_DOUBLE_EQ(Window->PageControl<TCurrencyEdit>("nedNormOfFuelRate")->Value(), 9.5);
  EXPECT_FALSE(Window->chkCTBuyer->Checked());
  EXPECT_FALSE(Window->Check("chkClientFax")->Checked());
  // Back to its design state, which is checked, because this box is not among the stored settings.
  // Its neighbours above show that stored check boxes keep the cleared state.
  EXPECT_TRUE(Window->Check("chkShowLimit")->Checked());
}

// The letters' phrases start from the language's wording; a phrase left
// empty is not kept, so its default comes back with the window.
TEST_F(AmountWindowTest, LetterPhrasesDefaultToTheLanguagesWording) {
  // The index in each array is also the number at the end of the control's name, so the order of
  // these entries must not change.
  const TResString* letter[] = {&rrstrPhrase_0, &rrstrPhrase_1, &rrstrPhrase_2,
                                &rrstrPhrase_3, &rrstrPhrase_4, &rrstrPhrase_5};
  const TResString* arrears[] = {&rrstrArrearsPhrase0, &rrstrArrearsPhrase1, &rrstrArrearsPhrase2,
                                 &rrstrArrearsPhrase3, &rrstrArrearsPhrase4, &rrstrArrearsPhrase5,
                                 &rrstrArrearsPhrase6, &rrstrArrearsPhrase7};
  // Phrase 0 of both letters is a one-line edit and the others are memos, which the flag tells
  // apart. A memo's text ends with a line break after its last line, and that is stripped before
  // comparing with the plain wording.
  auto text = [this](const std::string& Name, bool Edit) {
    if (Edit) return Window->PageControl<TEdit>(Name)->Text();
    std::string t = Window->PageControl<TMemo>(Name)->Lines().Text();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
  };
  auto expectDefaults = [&] {
    for (int i = 0; i <= 5; ++i) {
      // Without this check a missing wording and an empty control would count as equal.
      EXPECT_FALSE(TranslateAplText(*letter[i]).empty());
      EXPECT_EQ(text("Phrase_" + std::to_string(i), i == 0), TranslateAplText(*letter[i])) << i;
    }
    for (int i = 0; i <= 7; ++i) {
      EXPECT_FALSE(TranslateAplText(*arrears[i]).empty());
      EXPECT_EQ(text(i == 0 ? "edArrearsPhrase0" : "mmArrearsPhrase" + std::to_string(i), i == 0),
                TranslateAplText(*arrears[i]))
          << i;
    }
  };
  expectDefaults();
  // Emptied phrases: nothing stored, the defaults come back.
  Window->PageControl<TEdit>("Phrase_0")->SetText("");
  // One edit and one memo of each letter are emptied, so both kinds of control are tried in both
  // sets.
  Window->PageControl<TMemo>("Phrase_3")->Lines().SetText("");
  Window->PageControl<TEdit>("edArrearsPhrase0")->SetText("");
  Window->PageControl<TMemo>("mmArrearsPhrase7")->Lines().SetText("");
  Reopen();
  expectDefaults();
  // A phrase of the operator's stays until it is emptied again.
  Window->PageControl<TMemo>("mmArrearsPhrase4")->Lines().SetText("Своя фраза");
  Reopen();
  EXPECT_EQ(text("mmArrearsPhrase4", false), "Своя фраза");
  // By now the operator's phrase has been stored and has survived a reopening. Emptying must
  // therefore remove the stored value; if it were merely left unsaved, the old phrase would return
  // instead of the default.
  Window->PageControl<TMemo>("mmArrearsPhrase4")->Lines().SetText("");
  Reopen();
  expectDefaults();
}

// The contract for private persons refused over firms, or by e-mail, says why.
TEST_F(AmountWindowTest, ContractRefusalSaysWhy) {
  // The window opens on firms, and nothing here changes that. Form goes straight to the factory
  // and does not ask whether the line is enabled, so the refusal is the factory's own and not the
  // list box's.
  EXPECT_EQ(Form(52), nullptr);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, TranslateAplText(rstr_cd38_ContractForPersonsOnly));
  EXPECT_EQ(Boxes.Shown[0].Caption, TranslateAplText(rstr_msg_ErrorParamOfReport));
}

TEST_F(AmountWindowTest, EndDayOfThresholdNoticesIsTomorrowAtTheStoredTime) {
  auto* endDay = Window->PageControl<TDateTimePicker>("dtpEndDay");
  EXPECT_EQ(endDay->Format.find("ss"), std::string::npos);
  // Both sides are cut to whole days, as the time of day comes from the settings and is checked
  // separately.
  EXPECT_EQ(static_cast<int>(DateOf(endDay->DateTime()).Value), static_cast<int>(DateOf(IncDay(Now(), 1)).Value));
  // The fraction 0.75 of a day is 18:00. After reopening, the time alone is compared, because the
  // date is set anew to tomorrow and 5 May is not kept. The tolerance of 1e-6 day is about 0.09
  // seconds.
  endDay->SetDateTime(EncodeDate(2024, 5, 5).Value + 0.75);
  Reopen();
  endDay = Window->PageControl<TDateTimePicker>("dtpEndDay");
  EXPECT_NEAR(TimeOf(endDay->DateTime()).Value, 0.75, 1e-6);
}

// --- Factory ----------------------------------------------------------------------------------------------

TEST_F(AmountWindowTest, FactoryCopiesThePageIntoTheModule) {
  // Mind the name: this box belongs to the purse report, while chkNeedForState, with another
  // prefix, sits on page 45. The three boxes get different values so that options copied into the
  // wrong fields would show.
  Window->Check("chbNeedForState")->SetChecked(true);
  Window->Check("chkShowLimit")->SetChecked(false);
  Window->Check("chkShowContract1")->SetChecked(true);
  IEXLReportDMPtr report = Form(3);
  ASSERT_NE(report, nullptr);
  auto* purses = dynamic_cast<TEXLCashsCardClient*>(report.get());
  ASSERT_NE(purses, nullptr);
  EXPECT_TRUE(purses->ShowCardState);
  EXPECT_FALSE(purses->ShowLimit);
  EXPECT_TRUE(purses->ShowContract);
  EXPECT_EQ(purses->Who, 1);
  // The title is the report's name with the kind of client in brackets. It therefore changes when
  // the window is switched to private persons.
  EXPECT_EQ(purses->GetTitle(), "Кошельки карт клиентов (" + TranslateAplText(rrstrFirms) + ")");
  // No services were chosen, so no ids are written under this key.
  EXPECT_EQ(TempIds("REP_AMOUNT_SRV_CRD"), 0);

  Window->SetCardsOrderBy(CardsOrderByCard);
  report = Form(0);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(dynamic_cast<TEXLAmountCardsClient*>(report.get())->CardSortOrder, "CARD");
}

TEST_F(AmountWindowTest, TopUpsChooseThePurseTurnoverOverTheCardExpense) {
  // This box picks the module for report 7: cleared gives the card expense, checked gives the
  // purse turnover. The history option is read for both, so it must arrive whichever module is
  // made.
  Window->Check("chkCardExpense_WrittenOn")->SetChecked(false);
  Window->Check("chkConsiderHistoryCard")->SetChecked(true);
  IEXLReportDMPtr report = Form(7);
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(dynamic_cast<TEXLCardExpense*>(report.get())->ConsiderHistory);
  Window->Check("chkCardExpense_WrittenOn")->SetChecked(true);
  Window->Check("chkOutRestAccounFirstServ")->SetChecked(true);
  report = Form(7);
  ASSERT_NE(report, nullptr);
  auto* turnover = dynamic_cast<TEXLPurseTurnoverOfClient*>(report.get());
  ASSERT_NE(turnover, nullptr);
  EXPECT_TRUE(turnover->ConsiderHistory);
  EXPECT_TRUE(turnover->ShowFirstServiceRest);
  EXPECT_EQ(Window->Results().List(rrkNotCreated).Count(), 0);
}

// The turnovers by limits and by contracts are created, no longer listed as not created.
TEST_F(AmountWindowTest, TurnoversByLimitsAndContractsAreCreated) {
  EXPECT_NE(Form(49), nullptr);
  EXPECT_NE(Form(46), nullptr);
  // A second sign of success beside the pointer: the factory notes reports it could not create in
  // this list, so it has to stay empty.
  EXPECT_EQ(Window->Results().List(rrkNotCreated).Count(), 0);
}

// "Только итоги" chooses the module of the prices by total.
TEST_F(AmountWindowTest, TotalsOnlyChoosesThePriceTotals) {
  for (bool totals : {false, true}) {
    Window->Check("CheckBoxClientPriceTotal")->SetChecked(totals);
    IEXLReportDMPtr report = Form(17);
    ASSERT_NE(report, nullptr);
    // The two casts exclude each other, which holds as long as neither price module is derived
    // from the other.
    EXPECT_EQ(dynamic_cast<TEXLClientPriceTotal*>(report.get()) != nullptr, totals);
    EXPECT_EQ(dynamic_cast<TEXLClientPrice*>(report.get()) != nullptr, !totals);
  }
  EXPECT_EQ(Window->Results().List(rrkNotCreated).Count(), 0);
}

TEST_F(AmountWindowTest, CardTurnoverByCardsWantsChosenCards) {
  Window->ReportSettings1->SetUseCurrentRecord(true);
  Window->Check("CB_SelCards")->SetOperatorValue("1");
  // Reporting by cards is on, but no cards were picked, so the factory gives nothing and explains
  // why in one message. The exclamation mark is added to the translated text and is not part of
  // it.
  EXPECT_EQ(Form(1), nullptr);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, TranslateAplText(rstr_msg_CardsNotChosen) + "!");
  EXPECT_EQ(Boxes.Shown[0].Caption, TranslateAplText(rstr_msg_ErrorParamOfReport));
}

TEST_F(AmountWindowTest, ServicesOfThePurseReportGoToTheirSet) {
  PickerLib::TScriptedPickerDriver picker;
  picker.Answers.push_back(std::vector<std::string>{"1", "3"});
  // The driver is global and the scripted one is a local object, so the former driver is put back
  // right after the click, before any check that could leave the test early with a dangling
  // pointer.
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  Window->Panel("edpSrvCrd")->ClickButton();
  PickerLib::SetPickerDriver(former);
  EXPECT_EQ(Window->Panel("edpSrvCrd")->Edit->Text(), "1,3");
  ASSERT_NE(Form(3), nullptr);
  EXPECT_EQ(TempIds("REP_AMOUNT_SRV_CRD"), 2);
  // Delete: the list stands for all again (its items kept), nothing is written.
  Window->Panel("edpSrvCrd")->ClickDelete();
  EXPECT_TRUE(Window->PanelList("edpSrvCrd")->All);
  EXPECT_EQ(Window->PanelList("edpSrvCrd")->GetCount(), 2);
  // The two ids written for the previous report must be gone. The set is therefore cleared when a
  // report is formed, even if there is nothing new to put in it.
  ASSERT_NE(Form(3), nullptr);
  EXPECT_EQ(TempIds("REP_AMOUNT_SRV_CRD"), 0);
}

TEST_F(AmountWindowTest, UnknownIndexGivesNothing) {
  TRepCaptionItem item("X", "X", 0, 70);
  // An index without a report gives null silently, unlike a refused parameter, which gives null
  // together with a message.
  EXPECT_EQ(Window->FormReport(&item), nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());
}

// --- Dialogs -------------------------------------------------------------------------------------------

TEST_F(AmountWindowTest, SignPersonDialogStoresBothValuesOnOk) {
  TScriptedModalDriver driver;
  // The driver sets the named controls while the dialog is open and then closes it with OK. The
  // default passed below is 0 while the answer is the item stored as 1, so the saved value can
  // come from the answer alone. The warrant choice is stored as a word, not as a number.
  driver.Answer(TModalAnswer{{{"rgSignPerson", "Дополнительное лицо"}, {"chkWarrantUse", "1"}}, "", mrOk});
  const int client = Window->OraQuery1->FieldByName("ID")->AsInteger();
  ASSERT_EQ(EditSignPerson(Session.get(), "ZK", client, Variant(0), Window->OraQuery1, 1), mrOk);
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM CLIENT WHERE ID = " + std::to_string(client) +
                                " AND SIGN_PERSON = '1' AND WARRANT_USE_VIEW = 'Да'"),
            1);
  ASSERT_EQ(driver.Shown.size(), 1u);
  EXPECT_EQ(driver.Shown[0].Caption, TranslateAplText(rstrSetExtParams));
}

TEST_F(AmountWindowTest, SignPersonDialogTakesTheDefaultForANewClientAndCancelWritesNothing) {
  TScriptedModalDriver driver;
  // No item has the index -1, so the check below also fails if the dialog was never shown.
  int shownItem = -1;
  driver.Then([&](TCustomForm& form) {
    shownItem = static_cast<TfmSetSignPerson&>(form).rgSignPerson->ItemIndex();
    form.ModalResult = mrCancel;
  });
  // A client without a signing person takes the default.
  Window->OraQuery1->First();
  const int client = Window->OraQuery1->FieldByName("ID")->AsInteger();
  // The change bypasses the data set, so the query has to be reopened to see it. Reopening loses
  // the current row, and the dialog works on that row, hence the search for the same client
  // afterwards.
  Session->Connection().ExecSQL("UPDATE CLIENT SET SIGN_PERSON = NULL WHERE ID = " + std::to_string(client));
  Window->OraQuery1->Close();
  Window->OraQuery1->Open();
  ASSERT_TRUE(Window->OraQuery1->Locate("ID", Variant(client)));
  EXPECT_EQ(EditSignPerson(Session.get(), "ZK", client, Variant(1), Window->OraQuery1, 1), mrCancel);
  EXPECT_EQ(shownItem, 1) << Window->OraQuery1->FieldByName("SIGN_PERSON")->AsString();
  // The field was NULL and must stay so: a NULL matches neither value in the list and is not
  // counted. Had cancelling stored the offered default, the count would be 1.
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM CLIENT WHERE ID = " + std::to_string(client) +
                                " AND SIGN_PERSON IN ('0', '1')"),
            0);
}

TEST_F(AmountWindowTest, ReasonDialogMarksThePresentChoiceAndFillsTheList) {
  TScriptedModalDriver driver;
  int marked = 0;
  // Runs while the dialog is open. The marks are counted before everything is selected, so they
  // show what was carried over from the list passed in: the ids 3 and 5 give 2.
  driver.Then([&](TCustomForm& form) {
    auto& dialog = static_cast<TfmAccountChangeReason&>(form);
    for (dialog.OraQuery1->First(); !dialog.OraQuery1->Eof(); dialog.OraQuery1->Next())
      marked += dialog.OraQuery1->FieldByName("RCHECK")->AsString() == "+";
    dialog.actSelectAllExecute(nullptr);
    form.ModalResult = mrOk;
  });
  TDBItemList list;
  list.Add(TDBItem::CreateByID("", 3));
  list.Add(TDBItem::CreateByID("", 5));
  SelectAccountChangeReasons(Session.get(), "ZK", list);
  // Turns each unexpected message into a failure with its text, which says more than a wrong count
  // further down.
  for (const auto& box : Boxes.Shown) ADD_FAILURE() << box.Text;
  EXPECT_EQ(driver.Shown.size(), 1u);
  EXPECT_EQ(marked, 2);
  // The list is rewritten from the dialog: it holds every reason of the view and is also flagged
  // as standing for all. The names come from the view as well, since the items passed in were made
  // from ids.
  EXPECT_EQ(list.GetCount(), Count(*Session, "SELECT COUNT(*) FROM v_doc_account_change_reason"));
  EXPECT_TRUE(list.All);
  EXPECT_EQ(list.GetItem(0)->Name, "Платежное поручение");
}

TEST_F(AmountWindowTest, ReasonPanelWritesTheTemporarySetAtOnce) {
  TScriptedModalDriver driver;
  driver.Then([](TCustomForm& form) {
    auto& dialog = static_cast<TfmAccountChangeReason&>(form);
    dialog.OraQuery1->First();
    dialog.OraQuery1->Edit();
    dialog.OraQuery1->FieldByName("RCHECK")->SetAsString("+");
    dialog.OraQuery1->Post();
    form.ModalResult = mrOk;
  });
  // No report is formed in this test. Unlike the service panels, whose ids are written by the
  // factory, this panel writes its set as soon as the dialog is closed with OK.
  Window->Panel("edtpnlAccCngRsnListFirst")->ClickButton();
  EXPECT_EQ(Window->Panel("edtpnlAccCngRsnListFirst")->Edit->Text(), "1");
  EXPECT_EQ(TempIds("ACC_CNG_RSN_FIRST"), 1);
  // Kept with the window and written again when it is shown.
  Reopen();
  EXPECT_EQ(Window->Panel("edtpnlAccCngRsnListFirst")->Edit->Text(), "1");
  // The session, and with it the rows already written, outlives the window. A count of 1 and not 2
  // shows that the set is replaced, not added to, when the window is shown again.
  EXPECT_EQ(TempIds("ACC_CNG_RSN_FIRST"), 1);
}

// The card operation reports take the options of their pages.
TEST_F(AmountWindowTest, CardOperationReportsTakeTheirPagesOptions) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    Window->Check("chkEXLClientCardsServicesCONTRACT")->SetChecked(on);
    // The holder history gets the opposite value in both passes, so an option read from the wrong
    // box would be noticed.
    Window->Check("chkClCrdServUseHolderHistory")->SetChecked(!on);
    IEXLReportDMPtr report = Form(22);
    auto* services = dynamic_cast<TdmEXLClientCardsServices*>(report.get());
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->ShowContract, on);
    EXPECT_EQ(services->UseHolderHistory, !on);

    for (const char* name : {"chbIsServicesTotal", "chkIsClientContract", "chbEXLCardClientsOperationsShowDiscount",
                             "chbEXLCardClientsOperationsShowAddress"})
      Window->Check(name)->SetChecked(on);
    Window->Check("chkUseHolderHistory")->SetChecked(!on);
    // Set after the services total, because that box decides whether VAT is available. In the pass
    // with both off, VAT stays off as well.
    Window->Check("chbEXLCardClientsOperationsShowNDS")->SetChecked(on);
    report = Form(21);
    auto* operations = dynamic_cast<TdmEXLCardClientsOperations*>(report.get());
    ASSERT_NE(operations, nullptr);
    EXPECT_EQ(operations->IsServicesTotal, on);
    EXPECT_EQ(operations->ShowContract, on);
    EXPECT_EQ(operations->UseHolderHistory, !on);
    EXPECT_EQ(operations->ShowDiscount, on);
    EXPECT_EQ(operations->ShowNDS, on);
    EXPECT_EQ(operations->ShowAddress, on);
    const TRadioGroup* online = Window->Radio("rgOnlineTrnType1");
    // When the choice of online transactions is hidden, the module receives -1, meaning no choice,
    // and not the index left in the group.
    EXPECT_EQ(operations->OnlineTrnType, online->Visible() ? online->ItemIndex() : -1);

    Window->Check("chbEmployee")->SetChecked(on);
    report = Form(20);
    auto* statistics = dynamic_cast<TEXLStatClientCard*>(report.get());
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->ShowEmployee, on);
  }
  IEXLReportDMPtr purses = Form(14);
  EXPECT_NE(dynamic_cast<TEXLCardEPFP*>(purses.get()), nullptr);
  EXPECT_EQ(Window->Results().List(rrkNotCreated).Count(), 0);
}

// The documents' and the limits' page options reach their modules: the act's
// services radio group as two flags, the card credit only with the purses
// counted, the form's codes, the limit month and the holder totals only
// while grouping by holder.
TEST_F(AmountWindowTest, DocumentAndLimitOptionsReachTheirModules) {
  // The first three fields are set on the page, the rest are expected. Services 1 gives Detail, 2
  // gives ByDocuments and 0 gives neither. OnlyAccount is the reverse of Purses, and ShowCredit
  // needs Purses and Credit together: in the second row Credit is checked but Purses is not, so
  // ShowCredit is false.
  struct TActCase {
    int Services;
    bool Purses, Credit;
    bool Detail, ByDocuments, OnlyAccount, ShowCredit;
  } acts[] = {{0, true, true, false, false, false, true},
              {1, false, true, true, false, true, false},
              {2, true, false, false, true, false, false}};
  for (const TActCase& c : acts) {
    Window->Radio("RadioGroupSERVICE")->SetItemIndex(c.Services);
    Window->Check("CheckBoxNotONLYACCOUNT")->SetChecked(c.Purses);
    Window->Check("chkShowCreditCard")->SetChecked(c.Credit);
    Window->Check("chbNotAdvPayInvoice")->SetChecked(true);
    IEXLReportDMPtr report = Form(35);
    ASSERT_NE(report, nullptr);
    auto* act = dynamic_cast<TfrmEXLAmountActReport*>(report.get());
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->ServiceDetail, c.Detail) << c.Services;
    EXPECT_EQ(act->ByDocuments, c.ByDocuments) << c.Services;
    EXPECT_EQ(act->OnlyAccount, c.OnlyAccount) << c.Services;
    EXPECT_EQ(act->ShowCredit, c.ShowCredit) << c.Services;
    EXPECT_TRUE(act->NotAdvPayInv);
    EXPECT_TRUE(act->UseCorr);
  }
  Window->Check("chkRoundVatSumPrice")->SetChecked(false);
  // The code is handed over as text, so its leading zero survives.
  Window->PageControl<TEdit>("edtOKED")->SetText("0123");
  IEXLReportDMPtr report = Form(29);
  ASSERT_NE(report, nullptr);
  auto* form = dynamic_cast<TdmTurnoverForBLUBlank*>(report.get());
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->IsRound);
  EXPECT_EQ(form->OKEDText, "0123");
  for (bool grouped : {false, true}) {
    Window->Check("chkGroupByCardHolder")->SetChecked(grouped);
    // Checked in both passes, so the expected difference comes from the grouping alone.
    Window->Check("chkShowHolderSummary")->SetChecked(true);
    Window->PageControl<TDateTimePicker>("dtpTurnoverByLimitPeriod")->SetDateTime(EncodeDate(2024, 2, 15));
    report = Form(49);
    ASSERT_NE(report, nullptr);
    auto* limits = dynamic_cast<TEXLTurnoverByLimit*>(report.get());
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->ShowHolderSummary, grouped);
    // The picked day is passed on unchanged, 15 February and not the first of the month, so the
    // module itself has to treat the date as a month.
    EXPECT_DOUBLE_EQ(limits->LimitMonth.Value, EncodeDate(2024, 2, 15).Value);
  }
  Window->Radio("rgContractPrepaymentType")->SetItemIndex(2);
  Window->Check("chkShowContractWithoutTrn")->SetChecked(true);
  Window->Check("chkShowContractPay")->SetChecked(false);
  report = Form(46);
  ASSERT_NE(report, nullptr);
  auto* contracts = dynamic_cast<TEXLTurnoverByContract*>(report.get());
  ASSERT_NE(contracts, nullptr);
  EXPECT_EQ(contracts->PrepaymentType, 2);
  EXPECT_TRUE(contracts->WithoutTrn);
  EXPECT_FALSE(contracts->ShowContractPay);
  // This box is not touched here, so the value shows that the page's starting state reaches the
  // module too.
  EXPECT_TRUE(contracts->ShowContractTotal);
  EXPECT_EQ(Window->Results().List(rrkNotCreated).Count(), 0);
}

// The acts of sale take their page's options; the discount VAT counts only
// while its box is shown (the centre shows no VAT here), act 3 never rounds.
TEST_F(AmountWindowTest, ActsOfSaleTakeTheirPageOptions) {
  // The boxes are checked from code although they are hidden. A stored or leftover check in a
  // hidden box must not reach the report, so the modules are expected to get false.
  for (const char* name : {"chkShowDiscountVat", "chkShowDiscountVat2", "chkShowVATDiscount"})
    Window->Check(name)->SetChecked(true);
  Window->Check("chkIsRound")->SetChecked(false);
  Window->Check("chkINN")->SetChecked(true);
  Window->Check("chkCertificateActOfSellingEmpty")->SetChecked(false);
  IEXLReportDMPtr report = Form(31);
  auto* act1 = dynamic_cast<TdmCertificateActOfSelling*>(report.get());
  ASSERT_NE(act1, nullptr);
  EXPECT_EQ(act1->IsRound, 0);
  EXPECT_EQ(act1->UnnAsInn, 1);
  EXPECT_FALSE(act1->ShowClientsWithoutTrn);
  EXPECT_FALSE(act1->ShowDiscountVat);
  EXPECT_EQ(act1->OnlyCurrentClientCards, 1);
  Window->Check("chkGroupByPOS")->SetChecked(true);
  Window->Check("chkShowCardHolder2")->SetChecked(true);
  report = Form(59);
  auto* act2 = dynamic_cast<TdmCertificateActOfSelling2*>(report.get());
  ASSERT_NE(act2, nullptr);
  EXPECT_TRUE(act2->GroupByPOS);
  EXPECT_TRUE(act2->ShowCardHolder);
  // The rounding box cleared above belongs to the first act. The second act has its own, still in
  // its starting state, so it rounds.
  EXPECT_EQ(act2->IsRound, 1);
  Window->PageControl<TMemo>("mmoReportFooter")->Lines().SetText("Претензии принимаются в течение 10 дней");
  Window->Check("chkIncOnlyCurCards")->SetChecked(false);
  report = Form(66);
  auto* act3 = dynamic_cast<TdmCertificateActOfSelling3*>(report.get());
  ASSERT_NE(act3, nullptr);
  // Compares the beginning only, because the text of a memo carries a line break after the last
  // line.
  EXPECT_EQ(act3->ReportFooter.rfind("Претензии принимаются в течение 10 дней", 0), 0u);
  EXPECT_EQ(act3->OnlyCurrentClientCards, 0);
  EXPECT_EQ(act3->IsRound, 0);
  EXPECT_EQ(act3->UnnAsInn, 1);
  EXPECT_FALSE(act3->ShowDiscountVat);
  EXPECT_EQ(Window->Results().List(rrkNotCreated).Count(), 0);
}

}  // namespace
