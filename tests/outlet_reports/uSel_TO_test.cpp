// The outlet-group dialog and the group maintenance of the outlet window:
// the dialog's checks before OK, its values, and the window's actions
// through POSGROUPPACK under the rights.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "OutletPickers.h"
#include "Pickers.h"
#include "uRepPosFrm_2.h"
#include "uSel_TO.h"

namespace {

// Drives the outlet-group dialog and the group page of the outlet window with scripted answers,
// then compares the returned values or the database rows. The fixture gives each test a new
// session, a queue of message-box answers and a queue of modal-dialog answers. Answers have to be
// queued before the call or click that opens the dialog. The dialog tests call the dialog
// functions directly, while the window tests click toolbar buttons and count rows through the same
// session.
class OutletGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
  }
  // Returns the first field of the first row as an integer, so it also serves to read a single
  // column value, not just a COUNT.
  int Count(const std::string& Sql) {
    TOraQuery query(nullptr);
    query.SetSession(Session.get());
    query.SetSQLText(Sql);
    query.Open();
    return query.Fields().Fields(0)->AsInteger();
  }
  // Builds an OK answer keyed by control name, with the check box as "1" or "0". The firm panel is
  // left out, so a new group made with it has no firm.
  static TModalAnswer Typed(const std::string& Name, const std::string& Description = "", bool Use = false) {
    return TModalAnswer{{{"edName", Name}, {"Memo1", Description}, {"chkUseInExpInvoice", Use ? "1" : "0"}}, "", mrOk};
  }

  // Members are destroyed in reverse order, so the session goes first while both scripted drivers
  // still exist.
  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Driver;
  std::unique_ptr<TOraSession> Session;
};

TEST_F(OutletGroupTest, ANewGroupIsReturnedTrimmedWithoutAFirm) {
  Driver.Answer(Typed("  Заправки севера  ", "Описание", true));
  TPosGroupValues values;
  ASSERT_TRUE(NewTOGroup(Session.get(), "ZK", values));
  EXPECT_EQ(values.Name, "Заправки севера");
  EXPECT_EQ(values.Description, "Описание");
  EXPECT_EQ(values.UseInExpInvoice, 1);
  EXPECT_TRUE(values.FirmID.IsNull());
  EXPECT_EQ(values.FirmName, "");
  ASSERT_EQ(Driver.Shown.size(), 1u);
  EXPECT_EQ(Driver.Shown[0].Caption, TranslateAplText(rstrNewPOSGroup));
  EXPECT_TRUE(Boxes.Shown.empty());
  // The marker name is set beforehand to show that Cancel leaves the caller's values as they were,
  // besides returning false.
  Driver.Answer(mrCancel);
  TPosGroupValues untouched;
  untouched.Name = "как было";
  EXPECT_FALSE(NewTOGroup(Session.get(), "ZK", untouched));
  EXPECT_EQ(untouched.Name, "как было");
}

TEST_F(OutletGroupTest, ABlankOrTakenNameKeepsTheDialogOpen) {
  const std::string taken = "Группа ТО 1";
  struct TCase {
    std::string Name;
    std::vector<std::string> Messages;
  };
  const std::string blank = Format(TranslateAplText(rstr_fmt_MustFillFieldName), {TranslateAplText(rstrTitle)});
  // Three spaces count as blank. The second case differs from the existing name in letter case and
  // outer spaces, and must still be taken as a duplicate.
  for (const TCase& c : {TCase{"   ", {blank}}, TCase{" группа то 1 ", {TranslateAplText(rstr_msg_ThisNameAllreadyExists)}},
                         TCase{taken, {TranslateAplText(rstr_msg_ThisNameAllreadyExists)}}}) {
    // The boxes belong to the fixture and collect over the whole loop, so each case has to start
    // from an empty list.
    Boxes.Shown.clear();
    // The first answer presses OK and is refused, which leaves the dialog open. The second one
    // cancels it, and that is where the false result comes from.
    Driver.Answer(Typed(c.Name)).Answer(mrCancel);
    TPosGroupValues values;
    EXPECT_FALSE(NewTOGroup(Session.get(), "ZK", values)) << c.Name;
    ASSERT_EQ(Boxes.Shown.size(), c.Messages.size()) << c.Name;
    for (size_t i = 0; i < c.Messages.size(); ++i) EXPECT_EQ(Boxes.Shown[i].Text, c.Messages[i]);
  }
}

TEST_F(OutletGroupTest, AChangeKeepsItsOwnNameAndReturnsItAsTyped) {
  TPosGroupValues values;
  values.Name = "Группа ТО 1";
  values.FirmID = Variant(1.0);
  values.FirmName = "Фирма";
  // The callback looks at the open form before the answer is applied, and finds the firm shown by
  // its name rather than its id. The answer fills in the description alone, so the name stays as
  // preset.
  Driver.Then([](TCustomForm& form) {
          auto* panel = static_cast<TEditPanel*>(FindFormComponent(&form, "EditPanel1"));
          EXPECT_EQ(panel->Edit->Text(), "Фирма");
        })
      .Answer(TModalAnswer{{{"Memo1", "Новое описание"}}, "", mrOk});
  ASSERT_TRUE(ChangeTOGroup(Session.get(), "ZK", 1, values));
  EXPECT_TRUE(Boxes.Shown.empty());  // its own name is not looked up
  EXPECT_EQ(values.Description, "Новое описание");
  EXPECT_EQ(values.FirmID.AsDouble(), 1.0);
  // Clearing the firm returns none; a changed name comes back as typed.
  Driver.Answer(TModalAnswer{{{"EditPanel1", "delete"}, {"edName", " Другое имя "}}, "", mrOk});
  // Here the outer spaces survive, unlike for a new group, whose name comes back trimmed.
  ASSERT_TRUE(ChangeTOGroup(Session.get(), "ZK", 1, values));
  EXPECT_TRUE(values.FirmID.IsNull());
  EXPECT_EQ(values.Name, " Другое имя ");
}

TEST_F(OutletGroupTest, TheWindowAddsEditsFillsAndDeletesGroups) {
  // Declared before the window and left in scope until after Free, so the host outlives the window
  // that works with it.
  TFakeHost host(Session.get());
  auto* window = CreateComponent<TRepPosFrm_2>("1111111111", nullptr, OutletServiceList[0], "ICON1");
  window->Show();
  window->PageControl2->SetActivePage(window->tsPOSGroups);
  // The change handler is called directly, so the test does not depend on the page switch raising
  // the event.
  window->PageControl2Change(window->PageControl2);
  // Later checks are relative to this count, so they hold however many groups the database starts
  // with.
  const int groups = Count("SELECT COUNT(*) FROM POS_GROUP");
  EXPECT_TRUE(window->ToolButton5->Enabled());

  Driver.Answer(Typed("Новая группа", "Для отчетов"));
  window->ToolButton5->Click();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_GROUP"), groups + 1);
  EXPECT_EQ(window->V_POSGROUP->FieldByName("NAME")->AsString(), "Новая группа");
  EXPECT_EQ(window->V_POSGROUP->FieldByName("DESCRIPTION")->AsString(), "Для отчетов");
  // After the insert the data set stands on the new group. Its id is kept to follow the same group
  // through renaming and deletion.
  const int id = window->V_POSGROUP->FieldByName("ID")->AsInteger();
  EXPECT_FALSE(window->ToolButton12->Enabled());  // no outlets yet

  PickerLib::TScriptedPickerDriver picker;
  PickerLib::IPickerDriver* former = PickerLib::SetPickerDriver(&picker);
  picker.Answers.push_back(std::vector<std::string>{"1,1", "1,2"});
  window->ToolButton11->Click();
  // The picker is a local object, so the former driver is put back as soon as the click is done;
  // otherwise the library would keep a pointer to a destroyed one.
  PickerLib::SetPickerDriver(former);
  EXPECT_EQ(window->V_POSGROUPITEM->RecordCount(), 2);
  EXPECT_TRUE(window->ToolButton12->Enabled());

  // Yes confirms the removal of one outlet: two were added, so one row must remain.
  Boxes.Answer(IDYES);
  window->ToolButton12->Click();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_GROUP_ITEM WHERE ID_GROUP = " + std::to_string(id)), 1);

  Driver.Answer(TModalAnswer{{{"edName", "Переименованная"}}, "", mrOk});
  window->ToolButton4->Click();
  // Asking for both the new name and the old id shows that the row was updated and not replaced by
  // another.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_GROUP WHERE NAME = 'Переименованная' AND ID = " + std::to_string(id)), 1);

  // Answering No must leave the group in place, so the count is still one above the start.
  Boxes.Answer(IDNO);
  window->ToolButton6->Click();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_GROUP"), groups + 1);
  Boxes.Answer(IDYES);
  window->ToolButton6->Click();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_GROUP WHERE ID = " + std::to_string(id)), 0);
  // The group still had one outlet when it was deleted, so this shows that its item rows go with
  // it.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM POS_GROUP_ITEM WHERE ID_GROUP = " + std::to_string(id)), 0);
  window->Free();
}

TEST_F(OutletGroupTest, WithoutTheRightsTheGroupButtonsStayOff) {
  TFakeHost host(Session.get());
  // With just the first character of the rights string set, each button that changes groups or the
  // unit is off. Checking all groups changes no stored data and stays available.
  auto* window = CreateComponent<TRepPosFrm_2>("1000000000", nullptr, OutletServiceList[0], "ICON1");
  window->Show();
  window->PageControl2->SetActivePage(window->tsPOSGroups);
  window->PageControl2Change(window->PageControl2);
  for (TToolButton* b : {window->ToolButton5, window->ToolButton4, window->ToolButton6, window->ToolButton9,
                         window->ToolButton11, window->ToolButton12, window->btnCheckUseAlternMes})
    EXPECT_FALSE(b->Enabled()) << b->Name();
  EXPECT_TRUE(window->btnCheckAllGroups->Enabled());
  window->Free();
}

TEST_F(OutletGroupTest, TheAlternativeUnitOfTheCheckedOutletsSwitches) {
  TFakeHost host(Session.get());
  auto* window = CreateComponent<TRepPosFrm_2>("1111111111", nullptr, OutletServiceList[0], "ICON1");
  window->Show();
  window->btnCheckUseAlternMes->Click();  // nothing checked: a message only
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, TranslateAplText(rstr_NotSelectPOS));
  // Reads the flag itself, not a number of rows, through the counting helper.
  const int before = Count("SELECT USE_ALTERN_MEASUREMENT FROM POS WHERE ID_EMITENT = 1 AND ID_POS = 1");
  // Edit works on the current row, so the outlet has to be located first. A "+" in RCHECK marks it
  // as checked, and Post completes the edit before the click.
  window->OraQuery1->Locate("ID_EMITENT;ID_POS", VarArrayOf({1, 1}));
  window->OraQuery1->Edit();
  window->OraQuery1->FieldByName("RCHECK")->SetAsString("+");
  window->OraQuery1->Post();
  Boxes.Answer(IDYES);
  window->btnCheckUseAlternMes->Click();
  // The action toggles the flag: 0 becomes 1 and 1 becomes 0, so the expected value is worked out
  // from the one read before.
  EXPECT_EQ(Count("SELECT USE_ALTERN_MEASUREMENT FROM POS WHERE ID_EMITENT = 1 AND ID_POS = 1"), 1 - before);
  window->Free();
}

}  // namespace
