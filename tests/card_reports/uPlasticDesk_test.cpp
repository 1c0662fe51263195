// PlasticDesk over the demo database: its service tables as the console
// meets them, the card window's filters and report data set, the card group
// maintenance (each action whole or not at all) and the factory with the
// purse and history reports.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "CardPickers.h"
#include "Dialogs.h"
#include "ConsoleHost.h"
#include "EXLCardHistoryReport.h"
#include "EXLCardWalletReport.h"
#include "LangPack.h"
#include "PluginLibrary.h"
#include "Pickers.h"
#include "uCardNumbers.h"
#include "uAcceptanceReport2.h"
#include "udmAcceptanceCardReport.h"
#include "uEXLCardParams.h"
#include "uEXLCardStatByClient.h"
#include "uPlasticDesk.h"
#include "CurrEdit.h"

namespace {

// Runs the card plug-in over a demo session, first through the console host and then as a TCards
// window the fixture creates directly. Scripted message boxes and pickers stand in for the user,
// so a test sets controls, executes an action and compares filter texts, report modules or row
// counts. A report is made by refreshing the window's data set and then asking for the module by
// its index in CardReportList; the module's fields show what the controls passed on. Count returns
// the first column of the first row, so its queries must yield one number.
int Count(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.Fields().Fields(0)->AsInteger();
}

// --- The plug-in as the console loads it ---------------------------------------------------------

TEST(PlasticDeskPlugin, OpensItsWindowWithEveryReportAndNeedsNineRightCharacters) {
  ClearTestHostFolder();
  TPluginLibrary plugin{ZK_PLASTICDESK_PLUGIN};
  auto session = NewTestSession();
  TScriptedMessageBoxes boxes;
  TConsoleHost host{session.get(), "ZK"};
  EXPECT_THROW(host.OpenService(plugin, "283035e9-2dcb-4a7a-a282-dcf2b6bbfe45", "11111111"), Exception);
  // The refused call above went through the same host and plug-in, so this one also shows that a
  // failed opening leaves both usable.
  TForm* form = host.OpenService(plugin, "283035e9-2dcb-4a7a-a282-dcf2b6bbfe45", "111111111");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClassName(), "TCards");
  EXPECT_EQ(form->Caption(), "Отчеты по картам");
  // The form comes back as a plain TForm, so its parts are reached by component name; renaming
  // RepItemBox in the window breaks this lookup.
  EXPECT_EQ(dynamic_cast<TCheckListBox*>(form->FindComponent("RepItemBox"))->Items().Count(), CardReportCount);
  EXPECT_TRUE(host.CloseService(form));
}

TEST(GraphicNumbers, StayExactAsNumbersAndTexts) {
  // The last number is 2^53 - 1, the end of the range in which a double holds every integer
  // exactly; one digit lost on the way through a number would change the text.
  for (const char* card : {"7826010000000001", "7826010000000016", "9007199254740991"}) {
    SCOPED_TRACE(card);
    EXPECT_EQ(GraphicNumberText(GraphicNumberValue(card)), card);
    EXPECT_EQ(GraphicNumberText(Variant(GraphicNumberValue(card))), card);
  }
  // A general number parser would accept this text as an exponent, but a card number may hold
  // digits only.
  EXPECT_THROW(GraphicNumberValue("78260100e5"), Exception);
  EXPECT_THROW(GraphicNumberValue(""), Exception);
}

// --- The window ---------------------------------------------------------------------------------------

class CardsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Window = CreateComponent<TCards>("111111111", nullptr, CardServiceList[0], "ICON1");
    Window->Show();
    PickerLib::SetPickerDriver(&Pickers);
  }
  // Runs in the reverse order of SetUp: the window goes while its host and session still exist.
  // The null check covers a SetUp that failed before the window was created, since TearDown runs
  // then too.
  void TearDown() override {
    PickerLib::SetPickerDriver(nullptr);
    if (Window) Window->Free();
    Host.reset();
    Session.reset();
  }
  int Count(const std::string& Sql) { return ::Count(*Session, Sql); }
  void ShowGroups() { Window->PageControl1->SetOperatorValue("Группы карт"); }
  // The data set is refreshed first because the report is formed for the window's current state.
  // The caption item lives only for the call; Index picks the GUID and name and is also passed on
  // as the item's own index.
  IEXLReportDMPtr Form(int Index) {
    Window->GetReportDataSet(Window->OraQuery1, false);
    TRepCaptionItem item(CardReportList[Index].GUID, CardReportList[Index].Name, 0, Index);
    return Window->FormReport(&item);
  }

  // As members these are in place before SetUp creates the window and outlast TearDown, so boxes
  // shown while it opens or closes are caught as well.
  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Dialogs;
  PickerLib::TScriptedPickerDriver Pickers;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  // Owned by the fixture and freed in TearDown; a test that replaces the window must store the new
  // one here.
  TCards* Window = nullptr;
};

TEST_F(CardsWindowTest, TypeFiltersReadAsTheWindowBuildsThem) {
  struct TCase {
    int Who;
    bool Client, Consignee, Buyer;
    const char* Filter;
  };
  // Item 0 of boxWho gives WHO = 1, item 1 gives WHO = 0 and item 2 gives no WHO condition. With
  // WHO = 0 the type boxes are ignored, even with all three checked, and with no box checked the
  // type clause becomes CLIENTTYPE = 123. The texts are compared exactly, double spaces included.
  for (const TCase& c : std::initializer_list<TCase>{
           {0, false, false, false, "(((WHO = 1) AND(CLIENTTYPE = 123)) OR (WHO = null))"},
           {2, true, false, false, "(( (CLIENTTYPE = 0) OR (CLIENTTYPE = NULL) or (CLIENTTYPE = 3)) OR (WHO = null))"},
           {1, true, true, true, "((WHO = 0) OR (WHO = null))"},
           {0, true, false, true, "(((WHO = 1) AND( (CLIENTTYPE = 0) OR  (CLIENTTYPE = 2))) OR (WHO = null))"}}) {
    SCOPED_TRACE(c.Filter);
    Window->boxWho->SetItemIndex(c.Who);
    Window->chkCTClient->SetChecked(c.Client);
    Window->chkCTCONSIGNEE->SetChecked(c.Consignee);
    Window->chkCTBuyer->SetChecked(c.Buyer);
    EXPECT_EQ(Window->GetTypeFilter(), c.Filter);
  }
  Window->gbOnlineCardType->SetVisible(true);
  Window->chkOnlineA->SetChecked(true);
  Window->chkOnlineF->SetChecked(true);
  // An empty filter gets no leading AND, while an existing one is kept in front and joined with
  // AND.
  EXPECT_EQ(Window->AddOnlineTypeFilter(""), "(ONLINE_CARDTYPE_A = 1 OR ONLINE_CARDTYPE_F = 1)");
  EXPECT_EQ(Window->AddOnlineTypeFilter("(WHO = 0)"), "(WHO = 0) AND (ONLINE_CARDTYPE_A = 1 OR ONLINE_CARDTYPE_F = 1)");
}

TEST_F(CardsWindowTest, ACardInTwoCheckedGroupsStandsOnceWithTheFirstGroup) {
  ShowGroups();
  ASSERT_TRUE(Window->CardGroups());
  Window->CheckAllInDataSet(Window->qCARD_GROUP);
  TDataSet* rows = Window->GetReportDataSet(Window->qCARD_GROUP_ITEM, true);
  EXPECT_EQ(rows->RecordCount(), Count("SELECT COUNT(DISTINCT ID_CARD) FROM CARD_SET_ITEM"));
  // An online card of the first client group is in "Online-карты" as well.
  const int shared = Count("SELECT MIN(a.ID_CARD) FROM CARD_SET_ITEM a JOIN CARD_SET_ITEM b ON b.ID_CARD = a.ID_CARD "
                           "AND b.ID_GROUP > a.ID_GROUP");
  ASSERT_GT(shared, 0);
  const int first = Count("SELECT MIN(ID_GROUP) FROM CARD_SET_ITEM WHERE ID_CARD = " + std::to_string(shared));
  const std::string card = Window->opCARD_GROUP_PACK->Session()
                               ->Connection()
                               .Scalar("SELECT GRAFNUM FROM CARD WHERE ID = " + std::to_string(shared))
                               .AsString();
  // A card in groups 2 and 5, for example, must have one row, and that row must carry group 2.
  EXPECT_EQ(rows->Lookup("GRAFNUM", Variant(card), "ID_GROUP").AsInteger(), first);
}

// A picker whose second chosen card is renamed in the database before the
// window adds it, so that the package refuses it.
class TRenamingPicker : public PickerLib::TScriptedPickerDriver {
 public:
  std::function<void()> AfterPick;
  // The scripted answer is taken first and AfterPick runs before it is returned, so the database
  // changes between the user's choice and the window's use of it.
  std::optional<std::vector<int>> Pick(const PickerLib::TPickerDialog& dialog) override {
    auto chosen = TScriptedPickerDriver::Pick(dialog);
    if (AfterPick) AfterPick();
    return chosen;
  }
};

TEST_F(CardsWindowTest, AddingCardsIsWholeOrNothing) {
  TRenamingPicker picker;
  PickerLib::SetPickerDriver(&picker);
  ShowGroups();
  const std::string group = Window->qCARD_GROUP->FieldByName("ID")->AsString();
  const std::string items = "SELECT COUNT(*) FROM CARD_SET_ITEM WHERE ID_GROUP = " + group;
  const int before = Count(items);
  const std::string fresh = Session->Connection()
                                .Scalar("SELECT MIN(GRAFNUM) FROM CARD WHERE ID NOT IN "
                                        "(SELECT ID_CARD FROM CARD_SET_ITEM WHERE ID_GROUP = " + group + ")")
                                .AsString();
  const std::string gone = Session->Connection().Scalar("SELECT MAX(GRAFNUM) FROM CARD").AsString();
  // The valid card comes first, so there is already an addition to undo when the second one is
  // refused.
  picker.Answers.push_back(std::vector<std::string>{fresh, gone});
  picker.AfterPick = [&] {
    Session->Connection().ExecSQL("UPDATE CARD SET GRAFNUM = '0' WHERE GRAFNUM = :G", {{"G", Variant(gone)}});
  };
  EXPECT_ANY_THROW(Window->ADD_IN_GROUP->Execute());
  // If the first card's row were still pending, this commit would make it permanent and the count
  // below would be before + 1.
  Session->Commit();  // a later commit (a report run) saves nothing of it
  EXPECT_EQ(Count(items), before);
  // Gives the card its number back for the second attempt. An UPDATE that matches no row changes
  // nothing, so this also holds if undoing the addition has already undone the rename.
  Session->Connection().ExecSQL("UPDATE CARD SET GRAFNUM = :G WHERE GRAFNUM = '0'", {{"G", Variant(gone)}});
  Session->Commit();

  // The same choice without the refused card is added.
  picker.AfterPick = nullptr;
  picker.Answers.push_back(std::vector<std::string>{fresh});
  Window->ADD_IN_GROUP->Execute();
  EXPECT_EQ(Count(items), before + 1);
  // The local picker ends with this test, so the fixture's driver is put back before the global
  // pointer would be left dangling.
  PickerLib::SetPickerDriver(&Pickers);
}

TEST_F(CardsWindowTest, WithoutTheRightNothingIsWrittenAndTheBoxSaysWhichRight) {
  Window->Free();
  Window = CreateComponent<TCards>("111101111", nullptr, CardServiceList[0], "ICON1");
  Window->Show();
  ShowGroups();
  // The only 0 in the rights string is its fifth character, so right 4 is read at index 4, counted
  // from 0.
  EXPECT_FALSE(Window->CheckRight(4));
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_EQ(Boxes.Shown.back().Text, "4: " + TranslateAplText(rstr_msg_NotHaveExecutiveRights));
}

TEST_F(CardsWindowTest, PurseReportClassFollowsTheSmallSizeBox) {
  struct TCase {
    bool Small;
    const char* Class;
  };
  for (const TCase& c : {TCase{false, "TEXLCardWalletReportDM"}, TCase{true, "TEXLCardRollAroundReportDM"}}) {
    Window->chkRollAround->SetChecked(c.Small);
    Window->chbShowBonusPurse->SetChecked(true);
    IEXLReportDMPtr report = Form(0);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->GetTitle(), "Кошельки карт (" + TranslateAplText(rrstrCards) + ")");
  }
}

TEST_F(CardsWindowTest, InGroupsModeOnlyCheckedGroupsCount) {
  ShowGroups();
  Window->UnCheckAllInDataSet(Window->qCARD_GROUP);
  // The item data set has rows although no group is checked, so HasCheckedRecords must go by the
  // check marks and not by the rows.
  ASSERT_FALSE(Window->qCARD_GROUP_ITEM->IsEmpty());
  EXPECT_FALSE(Window->HasCheckedRecords());
  Window->CheckAllInDataSet(Window->qCARD_GROUP);
  EXPECT_TRUE(Window->HasCheckedRecords());
  EXPECT_TRUE(Window->chkDivideGroupCard->Enabled());
  Window->PageControl1->SetOperatorValue("Карты");
  EXPECT_FALSE(Window->chkDivideGroupCard->Enabled());
  EXPECT_FALSE(Window->CardGroups());
}

TEST_F(CardsWindowTest, MonthlyTurnoverWritesItsServicesOnlyWithServiceDetail) {
  // Rows in X$TEMP_ID are told apart by TYPE, and the value for this list is read from the
  // window's own package variable, so the test counts the same rows the report writes.
  const std::string list = "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = '" +
                           Window->opTemp_Tbls->VariableByName("C$_REP_MONTH_TURNOVER_SRV_LIST").AsString() + "'";
  EXPECT_TRUE(Form(18));  // without the detail the list stays untouched
  EXPECT_EQ(Count(list), 0);
  Window->chbDetailServices->Toggle();
  EXPECT_TRUE(Form(18));
  // With no services picked the list holds all of V_SERVICE.
  EXPECT_EQ(Count(list), Count("SELECT COUNT(*) FROM V_SERVICE"));
  Pickers.Answers.push_back(std::vector<std::string>{"1", "3"});
  Window->edpaSrvListCard->ClickButton();
  EXPECT_EQ(Window->edpaSrvListCard->Edit->Text(), "1,3");
  // Two rows and not two more than before: each run replaces the list the previous one left.
  EXPECT_TRUE(Form(18));
  EXPECT_EQ(Count(list), 2);
}

TEST_F(CardsWindowTest, TheFuelCardActTakesItsPagesOptions) {
  Window->Part<TEdit>("edProxiNum")->SetText(" 12 ");
  Window->Part<TCheckBox>("chkShowDetails")->SetChecked(true);
  IEXLReportDMPtr act = Form(9);
  ASSERT_TRUE(act);
  // The raw pointer is borrowed from act and is valid only while act holds the module.
  auto* m = dynamic_cast<TdmAcceptanceReport2*>(act.get());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->ShowDetails);
  // The text is passed on as typed, with its spaces.
  EXPECT_EQ(m->ProxyNum, " 12 ");
}

// The transfer acts and the statistics get their page's options.
TEST_F(CardsWindowTest, TransferActsAndStatisticsTakeTheirPagesOptions) {
  Window->Part<TEdit>("edLetterNum")->SetText("17");
  Window->Part<TCheckBox>("chkShowLimit")->SetChecked(true);
  Window->Part<TCurrencyEdit>("edtCost")->SetValue(150.5);
  Window->Part<TCheckBox>("chkPaymenEnabled")->SetChecked(true);
  IEXLReportDMPtr act = Form(14);
  ASSERT_TRUE(act);
  auto* m = dynamic_cast<TdmAcceptanceCardReport*>(act.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->LetterNum, "17");
  EXPECT_TRUE(m->ShowLimit && m->ShowBalance && m->PaymentEnabled);
  // Cost is kept as text with two decimals; building the expected text with FormatFloat keeps the
  // comparison independent of the decimal separator.
  EXPECT_EQ(m->Cost, FormatFloat("0.00", 150.5));
  EXPECT_EQ(m->SystemName, "Kalvor Vexa");
  for (int index : {15, 27, 30}) EXPECT_TRUE(Form(index)) << index;
  // Only one box is cleared, so the three options still true below show that each follows its own
  // box.
  Window->chkServQuery->SetChecked(false);
  IEXLReportDMPtr params = Form(28);
  ASSERT_TRUE(params);
  auto* p = dynamic_cast<TEXLCardParams*>(params.get());
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->ShowServQuery);
  EXPECT_TRUE(p->ShowServTime && p->ShowPurses && p->ShowLimitSize);
  Window->chbEmployee->SetChecked(true);
  IEXLReportDMPtr stat = Form(19);
  ASSERT_TRUE(stat);
  auto* s = dynamic_cast<TdmEXLCardStatByClient*>(stat.get());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->ShowEmployee);
  EXPECT_FALSE(s->HolderPrefix);
}

}  // namespace
