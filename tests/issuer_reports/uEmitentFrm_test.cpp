// IssuerDesk's window over the demo database: the two tabs and report 9,
// the state of the group actions, the group maintenance through
// EMITENTGROUPPACK (every change committed, a refused one rolled back and
// shown), the parameter pages and the selections the factory leaves on the
// server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "Pickers.h"
#include "uEmitentFrm.h"

namespace {

// Drives the real issuer window through its actions and checks the outcome in the database as well
// as in the controls. Answers for dialogs, pickers and message boxes are queued before an action
// runs, because the action asks for them while it executes. Count then reads the first field of
// the first row as an integer, so its SQL has to return a row, as an aggregate does. Tests that
// care about commits count through a second session, which does not see uncommitted work of the
// first.
int Count(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.Fields().Fields(0)->AsInteger();
}

class EmitentWindowTest : public ::testing::Test {
 protected:
  // The order matters: the host is built on the session, and the picker driver is in place before
  // the window opens.
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    PickerLib::SetPickerDriver(&Picker);
    Open();
  }
  // Teardown runs in reverse: the window goes first, while the host and session it was opened over
  // still exist. The picker driver is reset because Picker is a member and dies with the fixture.
  void TearDown() override {
    if (Window) Window->Free();
    PickerLib::SetPickerDriver(nullptr);
    Host.reset();
    Session.reset();
  }
  // Mode is the rights string, one character per right; six ones grant them all.
  void Open(const char* Mode = "111111") {
    Window = CreateComponent<TEmitentFrm>(Mode, nullptr, EmitentServiceList[0], "ICON1");
    Window->Show();
  }
  void Reopen(const char* Mode = "111111") {
    Window->Free();
    // Cleared before Open, so that if creating the new window throws, TearDown does not free the
    // old one a second time.
    Window = nullptr;
    Open(Mode);
  }
  void GroupsTab() { Window->PageControl2->SelectPage(Window->TabGroupEmitent); }
  // Finds the line by its report index, since the position in the list need not equal it; -1 means
  // that no line carries report 9.
  int ClosingLetterLine() {
    for (int i = 0; i < Window->RepItemBox->Items().Count(); ++i)
      if (Window->GetReportObject(i)->ReportIndex() == 9) return i;
    return -1;
  }
  // A group made through the window's dialog.
  int NewGroup(const std::string& Name) {
    Dialogs.Answer(TModalAnswer{{{"edName", Name}, {"Memo1", "описание"}}, "BitBtn1", mrNone});
    Window->AddGroup->Execute();
    // COALESCE turns "no such group" into 0, so a caller can test the result with > 0. Name is
    // pasted into the SQL, so it must not contain an apostrophe.
    return Count(*Session, "SELECT COALESCE(MAX(ID), 0) FROM EMITENT_GROUP WHERE NAME = '" + Name + "'");
  }
  int Members(int Group) {
    return Count(*Session, "SELECT COUNT(*) FROM EMITENT_GROUP_ITEM WHERE ID_GROUP = " + std::to_string(Group));
  }

  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Dialogs;
  PickerLib::TScriptedPickerDriver Picker;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  // A raw pointer that the fixture frees itself, in TearDown or Reopen.
  TEmitentFrm* Window = nullptr;
};

TEST_F(EmitentWindowTest, OpensOnTheIssuersInWorkWithTheirCaptions) {
  EXPECT_EQ(Window->RepItemBox->Items().Count(), EmitentReportCount);
  EXPECT_FALSE(Window->ByGroup());
  EXPECT_EQ(Window->CurrentDataSet(), Window->QEmitent);
  EXPECT_EQ(Window->QEmitent->RecordCount(), Count(*Session, "SELECT COUNT(*) FROM EMITENT WHERE IN_WORK = 1"));
  // The caption is built from two other fields: ID 5 with the name X reads "[5] X".
  EXPECT_EQ(Window->QEmitent->FieldByName("Caption")->AsString(),
            "[" + Window->QEmitent->FieldByName("ID")->AsString() + "] " +
                Window->QEmitent->FieldByName("NAME")->AsString());
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(EmitentWindowTest, TheClosingLetterCannotBeTickedOnTheGroupsTab) {
  const int line = ClosingLetterLine();
  ASSERT_GE(line, 0);
  // Ticked before the switch, so the test shows that changing tabs clears an existing tick. Coming
  // back enables the line again but does not restore the tick.
  Window->RepItemBox->SetChecked(line, true);
  GroupsTab();
  EXPECT_TRUE(Window->ByGroup());
  EXPECT_EQ(Window->MasterDataSet(), Window->QGroup);
  EXPECT_FALSE(Window->RepItemBox->ItemEnabled(line));
  EXPECT_FALSE(Window->RepItemBox->Checked(line));
  Window->PageControl2->SelectPage(Window->TabEmitent);
  EXPECT_TRUE(Window->RepItemBox->ItemEnabled(line));
  EXPECT_FALSE(Window->RepItemBox->Checked(line));
}

TEST_F(EmitentWindowTest, AddingAGroupWithAndWithoutAFirm) {
  const int plain = NewGroup("Без фирмы");
  ASSERT_GT(plain, 0);
  // The dialog hands back -1 when no firm is chosen, but the row must hold NULL.
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM EMITENT_GROUP WHERE ID_FIRM IS NULL AND DESCRIPTION = 'описание' "
                            "AND ID = " + std::to_string(plain)),
            1);
  // The firm is picked in the dialog before OK.
  const std::string firm = std::to_string(Count(*Session, "SELECT MIN(ID) FROM CLIENT WHERE WHO = 1"));
  Picker.Answers.push_back(std::vector<std::string>{firm});
  // The "click" on EditPanel1 opens the picker from inside the dialog, which is why the picker's
  // answer is queued first.
  Dialogs.Answer(TModalAnswer{{{"edName", "С фирмой"}, {"EditPanel1", "click"}}, "BitBtn1", mrNone});
  Window->AddGroup->Execute();
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM EMITENT_GROUP WHERE NAME = 'С фирмой' AND ID_FIRM = " + firm), 1);
  GroupsTab();
  EXPECT_EQ(Window->QGroup->FieldByName("NAME")->AsString(), "С фирмой");  // the new group is current
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(EmitentWindowTest, MembersAreAddedAndRemovedAndEveryChangeIsCommitted) {
  const int group = NewGroup("Члены");
  GroupsTab();
  // The member actions work on the current group, so the cursor has to stand on the new one.
  ASSERT_TRUE(Window->QGroup->Locate("ID", group));
  Picker.Answers.push_back(std::vector<std::string>{"1"});
  Window->AddEmitent->Execute();
  EXPECT_EQ(Members(group), 1);
  Boxes.Answer(IDYES);
  // Issuer 1 is a member already, so a total equal to the number of issuers shows that it was not
  // added twice.
  Window->AddAllEmitent->Execute();
  const int issuers = Count(*Session, "SELECT COUNT(*) FROM EMITENT");
  EXPECT_EQ(Members(group), issuers);
  // Another session sees the change: it was committed.
  auto other = NewTestSession("Other");
  EXPECT_EQ(Count(*other, "SELECT COUNT(*) FROM EMITENT_GROUP_ITEM WHERE ID_GROUP = " + std::to_string(group)),
            issuers);
  Boxes.Answer(IDYES);
  Window->DelAllEmitent->Execute();
  EXPECT_EQ(Members(group), 0);
  // With the last member gone there is nothing left to remove, and the action turns itself off.
  EXPECT_FALSE(Window->DelEmitent->Enabled());
}

// Removing an issuer from every group is committed like the other changes.
TEST_F(EmitentWindowTest, RemovalFromAllGroupsIsCommitted) {
  // Two groups, so that a removal from just one of them would leave a row for the final count to
  // find.
  const int a = NewGroup("Первая"), b = NewGroup("Вторая");
  GroupsTab();
  for (int group : {a, b}) {
    ASSERT_TRUE(Window->QGroup->Locate("ID", group));
    Picker.Answers.push_back(std::vector<std::string>{"2"});
    Window->AddEmitent->Execute();
  }
  Window->PageControl2->SelectPage(Window->TabEmitent);
  ASSERT_TRUE(Window->QEmitent->Locate("ID", 2));
  Boxes.Answer(IDYES);
  Window->DellEmitAllGr->Execute();
  auto other = NewTestSession("Other");
  EXPECT_EQ(Count(*other, "SELECT COUNT(*) FROM EMITENT_GROUP_ITEM WHERE ID_EMITENT = 2"), 0);
}

// A call the database refuses is rolled back and shown, not swallowed.
TEST_F(EmitentWindowTest, ARefusedGroupCallIsShown) {
  const int group = NewGroup("Отказ");
  GroupsTab();
  ASSERT_TRUE(Window->QGroup->Locate("ID", group));
  // The trigger aborts every insert of a member, which makes the database refuse a call that the
  // window itself allows. It is dropped again right after the action.
  Session->Connection().ExecSQL("CREATE TRIGGER ZK.TR_REFUSE BEFORE INSERT ON EMITENT_GROUP_ITEM BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Boxes.Answer(IDYES);
  Window->AddAllEmitent->Execute();
  Session->Connection().ExecSQL("DROP TRIGGER ZK.TR_REFUSE");
  EXPECT_EQ(Members(group), 0);
  ASSERT_EQ(Boxes.Shown.size(), 2u);  // the question, then the failure
  EXPECT_NE(Boxes.Shown[1].Text.find("refused"), std::string::npos) << Boxes.Shown[1].Text;
}

// A name that another connection gives a group between the dialog's check
// and the insert is refused by the table's key, with the dialog's own text,
// and nothing is added; the same for a rename.
TEST_F(EmitentWindowTest, ANameTakenMeanwhileIsRefusedByTheKeyWithTheFriendlyText) {
  auto other = NewTestSession("Other");
  int next = 900;
  // Puts the rival insert into the gap between check and write. The form's OnClose is wrapped: its
  // own handler runs first, then the other session inserts the same name. Name is captured by copy
  // because the callback runs after this lambda has returned.
  auto takenAfterTheCheck = [&](const std::string& Name) {
    Dialogs.Then([&, Name](TCustomForm& Form) {
      // Once the dialog's own check let the name pass (the form closes).
      TCloseEvent own = Form.OnClose;
      Form.OnClose = [&, Name, own](TObject* Sender, TCloseAction& Action) {
        // The dialog's own handler may be unset, and an empty one must not be called.
        if (own) own(Sender, Action);
        // IDs are taken from 901 upwards, and each use raises the counter, so the two cases do not
        // collide with each other.
        other->Connection().ExecSQL("INSERT INTO EMITENT_GROUP (ID, NAME) VALUES (" + std::to_string(++next) + ", '" +
                                    Name + "')");
      };
      // The form is filled and OK pressed last, once the hook is in place.
      ApplyModalAnswer(Form, TModalAnswer{{{"edName", Name}}, "BitBtn1", mrNone});
    });
  };
  const int kept = NewGroup("Прежняя");
  const struct {
    const char* What;
    std::string Name;
    TAction* Action;
  } cases[] = {{"added", "Гонка", Window->AddGroup}, {"renamed", "Гонка 2", Window->UpdGroup}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    GroupsTab();
    ASSERT_TRUE(Window->QGroup->Locate("ID", kept));
    // Boxes of the previous case are dropped, so the size check below counts this case alone.
    Boxes.Shown.clear();
    takenAfterTheCheck(c.Name);
    c.Action->Execute();
    // The one row is the other session's. A second would mean that the add or rename went through;
    // the next check shows that the kept group still has its old name.
    EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM EMITENT_GROUP WHERE NAME = '" + c.Name + "'"), 1);
    EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM EMITENT_GROUP WHERE NAME = 'Прежняя'"), 1);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, TranslateAplText(rstr_GroupNameExists));
  }
}

TEST_F(EmitentWindowTest, WithoutGroupsOnlyAddingAGroupIsEnabled) {
  Boxes.Answer(IDOK);
  GroupsTab();
  // Runs only if there are groups to delete; the IDOK queued above answers its question.
  if (!Window->QGroup->IsEmpty()) Window->delAllGroup->Execute();
  ASSERT_TRUE(Window->QGroup->IsEmpty());
  EXPECT_TRUE(Window->AddGroup->Enabled());
  for (TAction* a : {Window->UpdGroup, Window->DelGroup, Window->delAllGroup, Window->AddEmitent,
                     Window->AddAllEmitent, Window->DelEmitent, Window->DelAllEmitent})
    EXPECT_FALSE(a->Enabled()) << a->Name();
}

TEST_F(EmitentWindowTest, RightFiveOffDisablesOnlyTheRemovals) {
  NewGroup("Права");
  // The rights are handed over when the window is created, so changing them takes a new window.
  // The 0 stands at index 5, counted from zero.
  Reopen("111110");
  GroupsTab();
  Window->QGroup->Locate("NAME", "Права");
  EXPECT_TRUE(Window->AddEmitent->Enabled());
  EXPECT_FALSE(Window->DelEmitent->Enabled());
  EXPECT_FALSE(Window->DelAllEmitent->Enabled());
  EXPECT_FALSE(Window->DellEmitAllGr->Enabled());
}

TEST_F(EmitentWindowTest, DetailByCardsOfReportOneFollowsOnReportThreeNotZero) {
  // Ticking one box carries a second along, while the third keeps its own state.
  Window->CheckBoxDetailCards1->SetOperatorValue("1");
  EXPECT_TRUE(Window->CheckBoxDetailCards2->Checked());
  EXPECT_FALSE(Window->CheckBoxDetailCard->Checked());
  EXPECT_TRUE(Window->DetailCards());
}

// One report and what its parameters should look like: Page is counted without the control's first
// page, and Period tells whether Panel5 is visible.
struct PageCase {
  int Report, Page;
  bool Period;
};
class EmitentPagesTest : public EmitentWindowTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(EmitentPagesTest, ReportShowsItsPage) {
  Window->SetParamPage(GetParam().Report);
  // Page 0 of a case is the control's index 1: report 1 expects index 1, and report 8, with page
  // 8, expects index 9.
  EXPECT_EQ(Window->ParamPageControl->ActivePageIndex(), GetParam().Page + 1);
  EXPECT_EQ(Window->Panel5->Visible(), GetParam().Period);
}

INSTANTIATE_TEST_SUITE_P(Reports, EmitentPagesTest,
                         ::testing::Values(PageCase{0, 4, true}, PageCase{1, 0, true}, PageCase{2, 2, true},
                                           PageCase{3, 1, true}, PageCase{4, 3, true}, PageCase{8, 8, false},
                                           PageCase{12, 12, true}));

// On the groups tab the report's IDs are group IDs; report 11 without
// "Исключать ТО" leaves the excluded outlets alone.
TEST_F(EmitentWindowTest, TheFactoryListsGroupsAndLeavesExcludedOutletsAlone) {
  const int group = NewGroup("Для отчета");
  GroupsTab();
  ASSERT_TRUE(Window->QGroup->Locate("ID", group));
  // A marker row planted before the report is formed. If the factory cleared or refilled this
  // selection, the final count would no longer be 1.
  Session->Connection().ExecSQL("INSERT INTO X$TEMP_SECONDARY_ID (TYPE, ID, SID) VALUES ('REP_GR_CLN_STAT_TO_D', 1, 1)");
  // Given the group dataset, this call leaves group IDs in X$TEMP_ID, although their type is still
  // called EMITENT.
  Window->GetReportDataSet(Window->QGroup, false);
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'EMITENT' AND ID = " + std::to_string(group)),
            1);
  TRepCaptionItem item(EmitentReportTable.Reports[11].GUID, EmitentReportTable.Reports[11].Name, 0, 11);
  IEXLReportDMPtr report = Window->FormReport(&item);
  ASSERT_TRUE(report);
  EXPECT_EQ(Count(*Session, "SELECT COUNT(*) FROM X$TEMP_SECONDARY_ID WHERE TYPE = 'REP_GR_CLN_STAT_TO_D'"), 1);
}

}  // namespace
