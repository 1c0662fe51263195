// Client groups of the invoicing window over a demo database of its own: the
// group editor, the membership dialog and the group actions, each action one
// transaction (seen committed by another connection, rolled back whole when
// a write fails or the dialog is cancelled), and the enabling of the actions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "Dialogs.h"
#include "Pickers.h"
#include "ufmClientGroupWizard.h"
#include "ufmClientsOfGroup.h"
#include "ufmPayableAccount.h"

namespace {

double Number(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.IsEmpty() || query.Fields().Fields(0)->IsNull() ? 0 : query.Fields().Fields(0)->AsFloat();
}

std::string Text(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.IsEmpty() ? std::string() : query.Fields().Fields(0)->AsString();
}

// Runs a statement on the connection and commits it.
void Exec(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.ExecSQL();
  Session.Commit();
}

TModalAnswer Click(const std::string& Button, std::vector<std::pair<std::string, std::string>> Values = {}) {
  return TModalAnswer{std::move(Values), Button, mrNone};
}

class ClientGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Other = NewTestSession("Other");
    // A few clients in no group (the demo puts every client in one).
    Exec(*Other, "DELETE FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_ID IN (SELECT ID FROM CLIENT WHERE ID % 4 = 0)");
    Host = std::make_unique<TFakeHost>(Session.get());
    Window = CreateComponent<TfmPayableAccount>("111111111", nullptr, PayableServiceList[0], "ICON1");
    Window->Show();
    Window->pcObjects->SelectPage(Window->tsGroups);
    // Every firm type (the demo's firms are clients, consignees and buyers).
    Window->chkTypeConsignee->SetChecked(true);
    Window->chkTypeBuyer->SetChecked(true);
    Window->ApplyFilter();
  }
  void TearDown() override {
    if (Window) Window->Free();
    Host.reset();
    Other.reset();
    Session.reset();
  }
  // What another connection sees: only what was committed.
  double Seen(const std::string& Sql) { return Number(*Other, Sql); }
  double Own(const std::string& Sql) { return Number(*Session, Sql); }
  std::string Id(double Value) { return std::to_string(static_cast<long long>(Value)); }
  // A new group made through the editor and the window's action.
  int NewGroup(const std::string& Name) {
    Dialogs.Answer(Click("OkBtn", {{"edtName", Name}, {"seFrequency", "2"}, {"cbDuration", "Месяц"},
                                   {"seQuantity", "1"}, {"memDescription", "по графику"}}));
    Window->actClientGroupCreation->Execute();
    return static_cast<int>(Seen("SELECT MAX(CLIENT_GROUP_ID) FROM PBL_CLIENT_GROUP WHERE CLIENT_GROUP_NAME = '" +
                                 Name + "'"));
  }
  void Locate(int Group) {
    ASSERT_TRUE(Window->qryClientGroup->Locate("CLIENT_GROUP_ID", Variant(Group)));
  }
  int Members(int Group, bool Committed = true) {
    const std::string sql = "SELECT COUNT(*) FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_GROUP_ID = " + std::to_string(Group);
    return static_cast<int>(Committed ? Seen(sql) : Own(sql));
  }
  // A client in no group, and one that is a member of some other group.
  double FreeClient() {
    return Seen("SELECT MIN(c.ID) FROM CLIENT c WHERE NOT EXISTS (SELECT 1 FROM PBL_CLIENT_OF_GROUP m "
                "WHERE m.CLIENT_ID = c.ID AND m.CLIENT_STATUS = c.WHO)");
  }

  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Dialogs;
  std::unique_ptr<TOraSession> Session, Other;
  std::unique_ptr<TFakeHost> Host;
  TfmPayableAccount* Window = nullptr;
};

}  // namespace

// Creating writes the editor's values once and commits them; the window
// locates the new group and shows its frequency and description.
TEST_F(ClientGroupsTest, CreatingCommitsTheGroupAndLocatesIt) {
  const int group = NewGroup("Ежемесячные");
  ASSERT_GT(group, 0);
  EXPECT_EQ(Text(*Other, "SELECT FREQUENCY || '/' || DURATION || '/' || QUANTITY_DURATION || '/' || DESCRIPTION "
                         "FROM PBL_CLIENT_GROUP WHERE CLIENT_GROUP_ID = " + std::to_string(group)),
            "2/2/1/по графику");
  EXPECT_EQ(Window->qryClientGroup->FieldByName("CLIENT_GROUP_ID")->AsInteger(), group);
  ElapseTimers(400);
  EXPECT_EQ(Window->memGroupInfo->Text(), "Выставление счетов необходимо производить\rдва раза в месяц.\r\rпо графику");
  ASSERT_FALSE(Dialogs.Shown.empty());
  EXPECT_EQ(Dialogs.Shown.back().Caption, "Создание группы клиентов");
}

// The editor's information box follows the frequency, the unit and the
// quantity; a blank name keeps it open; Cancel writes nothing.
TEST_F(ClientGroupsTest, TheEditorShowsTheFrequencyAndRefusesABlankName) {
  auto* editor = CreateComponent<TfmClientGroupWizard>(nullptr, Session.get(), "ZK", 0);
  EXPECT_EQ(editor->cbDuration->ItemIndex(), 1);
  struct TCase {
    const char *Frequency, *Unit, *Quantity, *Text;
  };
  for (const TCase& c : {TCase{"1", "Неделя", "1", "один раз в неделю."}, TCase{"1", "Неделя", "2", "один раз в две недели."},
                         TCase{"5", "День", "3", "пять раз в три дня."}, TCase{"2", "Год", "5", "два раза в пять лет."}}) {
    editor->seFrequency->SetOperatorValue(c.Frequency);
    editor->cbDuration->SetOperatorValue(c.Unit);
    editor->seQuantity->SetOperatorValue(c.Quantity);
    EXPECT_EQ(editor->memInfo->Text(), std::string("Выставление счетов необходимо производить\r") + c.Text + "\r\r");
  }
  editor->Free();

  const double before = Seen("SELECT COUNT(*) FROM PBL_CLIENT_GROUP");
  Dialogs.Answer(Click("OkBtn", {{"edtName", "   "}}));
  Dialogs.Answer(TModalAnswer{{}, "", mrCancel});
  Window->actClientGroupCreation->Execute();
  EXPECT_EQ(Dialogs.Shown.size(), 2u);  // still open after OK
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_NE(Boxes.Shown.back().Text.find("Название группы"), std::string::npos);
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM PBL_CLIENT_GROUP"), before);
  EXPECT_EQ(Own("SELECT COUNT(*) FROM PBL_CLIENT_GROUP"), before);
}

// Editing without a change of name still writes every value, and commits.
TEST_F(ClientGroupsTest, EditingWritesAllValuesAndCommits) {
  const int group = NewGroup("Квартальные");
  Locate(group);
  Dialogs.Then([](TCustomForm& Form) {
    auto& editor = dynamic_cast<TfmClientGroupWizard&>(Form);
    EXPECT_EQ(editor.Caption(), "Редактирование группы клиентов");
    EXPECT_EQ(editor.edtName->Text(), "Квартальные");
    EXPECT_EQ(editor.cbDuration->ItemIndex(), 2);
  });
  Dialogs.Answer(Click("OkBtn", {{"seFrequency", "1"}, {"seQuantity", "3"}, {"memDescription", "раз в квартал"}}));
  Window->actClientGroupUpdating->Execute();
  EXPECT_EQ(Text(*Other, "SELECT CLIENT_GROUP_NAME || '/' || FREQUENCY || '/' || QUANTITY_DURATION || '/' || "
                         "DESCRIPTION FROM PBL_CLIENT_GROUP WHERE CLIENT_GROUP_ID = " + std::to_string(group)),
            "Квартальные/1/3/раз в квартал");
  ElapseTimers(400);
  EXPECT_EQ(Window->memGroupInfo->Text(),
            "Выставление счетов необходимо производить\rодин раз в три месяца.\r\rраз в квартал");
}

// The membership dialog adds the marked (moving a member of another group),
// removes the unmarked, and the window commits it as one action.
TEST_F(ClientGroupsTest, TheMembershipDialogMovesAddsAndRemoves) {
  const int group = NewGroup("Члены");
  const double free1 = FreeClient();
  const double elsewhere = Seen("SELECT MIN(CLIENT_ID) FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_GROUP_ID <> " + Id(group));
  ASSERT_GT(free1, 0);
  ASSERT_GT(elsewhere, 0);
  Locate(group);
  Dialogs.Answer(Click("OkBtn", {{"chkTypeConsignee", "1"}, {"chkTypeBuyer", "1"},
                                 {"grdClients", "+" + Id(free1) + ",+" + Id(elsewhere)}}));
  Window->actGroupClientIns->Execute();
  EXPECT_EQ(Members(group), 2);
  EXPECT_EQ(Seen("SELECT CLIENT_GROUP_ID FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_ID = " + Id(elsewhere)), group);
  EXPECT_EQ(Dialogs.Shown.back().Caption, "Клиенты группы \"Члены\"");
  EXPECT_EQ(Window->qryClientOfGroup->RecordCount(), 2);

  // Unmarking one member removes it; Cancel changes nothing.
  Dialogs.Answer(Click("OkBtn", {{"chkTypeConsignee", "1"}, {"chkTypeBuyer", "1"}, {"grdClients", "-" + Id(free1)}}));
  Window->actGroupClientIns->Execute();
  EXPECT_EQ(Members(group), 1);
  Dialogs.Answer(TModalAnswer{{{"chkTypeConsignee", "1"}, {"chkTypeBuyer", "1"}, {"grdClients", "+" + Id(free1)}},
                              "", mrCancel});
  Window->actGroupClientIns->Execute();
  EXPECT_EQ(Members(group, false), 1);
}

// A write the database refuses keeps the dialog open, and its Cancel rolls
// back what the dialog had written before.
TEST_F(ClientGroupsTest, AFailedMembershipWriteIsRolledBackWhole) {
  const int group = NewGroup("Отказ");
  const double first = FreeClient();
  const double second = Seen("SELECT MIN(c.ID) FROM CLIENT c WHERE c.ID > " + Id(first) +
                             " AND NOT EXISTS (SELECT 1 FROM PBL_CLIENT_OF_GROUP m WHERE m.CLIENT_ID = c.ID)");
  ASSERT_GT(second, first);
  Exec(*Other, "CREATE TRIGGER ZK.REFUSE_MEMBER BEFORE INSERT ON PBL_CLIENT_OF_GROUP WHEN NEW.CLIENT_ID = " +
                 Id(second) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Locate(group);
  Dialogs.Answer(Click("OkBtn", {{"chkTypeConsignee", "1"}, {"chkTypeBuyer", "1"},
                                 {"grdClients", "+" + Id(first) + ",+" + Id(second)}}));
  Dialogs.Answer(TModalAnswer{{}, "", mrCancel});
  Window->actGroupClientIns->Execute();
  Exec(*Other, "DROP TRIGGER ZK.REFUSE_MEMBER");
  EXPECT_EQ(Dialogs.Shown.size(), 3u);  // the editor, then the dialog twice
  EXPECT_EQ(Members(group, false), 0);
  EXPECT_EQ(Members(group), 0);
}

// Deleting, adding all, removing one and removing all are each committed;
// a deletion that fails half-way leaves the group and its members.
TEST_F(ClientGroupsTest, TheMemberActionsCommitAndAFailureRollsBack) {
  const int group = NewGroup("Все сразу");
  Locate(group);
  ASSERT_TRUE(Window->FreeClients());
  Boxes.Answer(IDYES);
  Window->actGroupClientAllAdd->Execute();
  EXPECT_EQ(FreeClient(), 0);
  EXPECT_GT(Members(group), 1);
  EXPECT_FALSE(Window->FreeClients());
  EXPECT_FALSE(Window->actGroupClientAllAdd->Enabled());

  const int before = Members(group);
  Window->qryClientOfGroup->First();
  Boxes.Answer(IDYES);
  Window->actGroupClientDel->Execute();
  EXPECT_EQ(Members(group), before - 1);
  EXPECT_TRUE(Window->FreeClients());

  // No to the question: nothing happens.
  Boxes.Answer(IDNO);
  Window->actGroupClientAllDel->Execute();
  EXPECT_EQ(Members(group), before - 1);

  Exec(*Other, "CREATE TRIGGER ZK.REFUSE_GROUP BEFORE DELETE ON PBL_CLIENT_GROUP BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Boxes.Answer(IDYES);
  EXPECT_THROW(Window->actClientGroupDel->Execute(), Exception);
  Exec(*Other, "DROP TRIGGER ZK.REFUSE_GROUP");
  EXPECT_EQ(Members(group, false), before - 1);
  EXPECT_EQ(Members(group), before - 1);

  Boxes.Answer(IDYES);
  Window->actGroupClientAllDel->Execute();
  EXPECT_EQ(Members(group), 0);
  EXPECT_FALSE(Window->actGroupClientDel->Enabled());

  Locate(group);
  Boxes.Answer(IDYES);
  Window->actClientGroupDel->Execute();
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM PBL_CLIENT_GROUP WHERE CLIENT_GROUP_ID = " + std::to_string(group)), 0);
}

// The attachment boxes filter the list; none checked empties it.
TEST_F(ClientGroupsTest, TheAttachmentBoxesFilterTheList) {
  auto* dialog = CreateComponent<TfmClientsOfGroup>(Window, Session.get(), "ZK", 1, "Первая");
  struct TCase {
    bool This, Others, None;
    const char* Term;
  };
  for (const TCase& c : {TCase{true, true, true, "(1 = 1)"}, TCase{true, false, true, "(attached = 0 OR attached = 2)"},
                         TCase{false, true, false, "(attached = 1)"}, TCase{false, false, false, "(1 = 2)"}}) {
    dialog->chkThisGroup->SetOperatorValue(c.This ? "1" : "0");
    dialog->chkOtherGroups->SetOperatorValue(c.Others ? "1" : "0");
    dialog->chkNoGroup->SetOperatorValue(c.None ? "1" : "0");
    EXPECT_EQ(dialog->AttachedTerm(), c.Term);
  }
  EXPECT_TRUE(dialog->qryClients->IsEmpty());
  EXPECT_EQ(dialog->chkThisGroup->Font.Color, clBlack);
  dialog->chkNoGroup->SetOperatorValue("1");
  EXPECT_EQ(dialog->chkNoGroup->Font.Color, clBlue);
  dialog->rgClientType->SetItemIndex(2);
  dialog->ApplyFilter();
  EXPECT_EQ(dialog->ListFilter(), "CLIENT_STATUS=0 AND (attached = 2)");
  dialog->Free();
}

// Group 0 has no information box and only creation is enabled on it;
// without right 8 nothing is.
TEST_F(ClientGroupsTest, GroupZeroAndTheRightEnableTheActions) {
  Exec(*Other, "INSERT INTO PBL_CLIENT_GROUP (CLIENT_GROUP_ID, CLIENT_GROUP_NAME) VALUES (0, 'Без группы')");
  Window->qryClientGroup->Close();
  Window->qryClientGroup->Open();
  Locate(0);
  ElapseTimers(400);
  EXPECT_EQ(Window->memGroupInfo->Text(), "");
  EXPECT_TRUE(Window->actClientGroupCreation->Enabled());
  for (TAction* a : {Window->actClientGroupUpdating, Window->actClientGroupDel, Window->actGroupClientIns,
                     Window->actGroupClientAllAdd, Window->actGroupClientDel, Window->actGroupClientAllDel})
    EXPECT_FALSE(a->Enabled()) << a->Name();
  Exec(*Other, "DELETE FROM PBL_CLIENT_GROUP WHERE CLIENT_GROUP_ID = 0");

  Window->Free();
  Window = CreateComponent<TfmPayableAccount>("111111110", nullptr, PayableServiceList[0], "ICON1");
  Window->Show();
  Window->pcObjects->SelectPage(Window->tsGroups);
  EXPECT_FALSE(Window->actClientGroupCreation->Enabled());
  EXPECT_FALSE(Window->actClientGroupUpdating->Enabled());
}

namespace {

// The information boxes show the current group and the current invoice
// only once the cursor has rested 400 ms: moving on within that time
// starts the wait anew, and the last row moved to is the one shown.
TEST_F(ClientGroupsTest, TheInformationBoxesShowARowOnlyOnceTheCursorRests) {
  const int group = NewGroup("Ежемесячные");
  ASSERT_GT(group, 0);
  Exec(*Other, "INSERT INTO PBL_CLIENT_GROUP (CLIENT_GROUP_ID, CLIENT_GROUP_NAME) VALUES (0, 'Без группы')");
  Window->qryClientGroup->Close();
  Window->qryClientGroup->Open();
  Locate(group);
  ElapseTimers(400);
  const std::string shown = "Выставление счетов необходимо производить\rдва раза в месяц.\r\rпо графику";
  ASSERT_EQ(Window->memGroupInfo->Text(), shown);

  Window->OraQuery1->Open();
  Window->OraQuery1->First();
  ElapseTimers(400);
  const std::string first = Window->OraQuery1->FieldByName("COMMENTARY")->AsString();
  ASSERT_EQ(Window->memPayableInfo->Text(), first);
  Window->OraQuery1->Next();
  const std::string second = Window->OraQuery1->FieldByName("COMMENTARY")->AsString();
  ASSERT_NE(first, second);

  const struct {
    const char* What;
    std::function<void()> Move;  // nothing: the time only passes
    unsigned Wait;
    std::string Group, Invoice;
  } steps[] = {
      {"the invoice box waits", nullptr, 399, shown, first},
      {"and then shows the invoice moved to", nullptr, 1, shown, second},
      {"group 0: the box waits", [this] { Locate(0); }, 399, shown, second},
      {"moving back starts the wait anew", [this, group] { Locate(group); }, 399, shown, second},
      {"group 0 again, then at rest: empty", [this] { Locate(0); }, 400, "", second},
      {"the last group moved to is shown once", [this, group] { Locate(group); }, 5000, shown, second},
  };
  for (const auto& step : steps) {
    if (step.Move) step.Move();
    ElapseTimers(step.Wait);
    EXPECT_EQ(Window->memGroupInfo->Text(), step.Group) << step.What;
    EXPECT_EQ(Window->memPayableInfo->Text(), step.Invoice) << step.What;
  }
}

}  // namespace
