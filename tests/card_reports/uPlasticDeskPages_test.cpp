// The card window's group dialog, group and e-mail maintenance and the act
// pages: rules between controls, first-start values and the values kept
// between sessions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "CardPickers.h"
#include "CurrEdit.h"
#include "Dialogs.h"
#include "LangPack.h"
#include "Pickers.h"
#include "Spin.h"
#include "uCardGroup_Edit.h"
#include "uComFormGFG.h"
#include "uFrmEditEMailItems.h"
#include "uFrmEmailList.h"
#include "uPlasticDesk.h"

namespace {

// Each test works on an open TCards window whose message boxes, modal dialogs and pickers are
// answered from scripts. The answers are queued before the action that needs them and are used up
// in that order. Results are then checked in the controls, in the window's data sets and, through
// the same session, in the database. Reopen stands for the next start of the program: the window
// is closed and created again over the same session, so values it kept can be seen to return.
class CardWindowPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Open();
    PickerLib::SetPickerDriver(&Pickers);
  }
  void TearDown() override {
    // The driver is a global pointer to a field of this test, so it is taken back before the test
    // object ends.
    PickerLib::SetPickerDriver(nullptr);
    if (Window) Window->Free();
    Host.reset();
    Session.reset();
  }
  // Mode has one digit per right, counted from 0: "111110111" has its zero at index 5 and so lacks
  // right 5.
  void Open(const char* Mode = "111111111") {
    Window = CreateComponent<TCards>(Mode, nullptr, CardServiceList[0], "ICON1");
    Window->Show();
  }
  // The new window has full rights, as Open is called without a mode. A test that needs fewer
  // rights frees the window and calls Open itself.
  void Reopen() {
    Window->Free();
    Window = nullptr;
    Open();
  }
  int Count(const std::string& Sql) { return Session->Connection().Scalar(Sql).AsInteger(); }
  std::string Text(const std::string& Sql) { return VarToStr(Session->Connection().Scalar(Sql)); }
  void ShowGroups() { Window->PageControl1->SetOperatorValue("Группы карт"); }
  template <class T>
  T* Part(const char* Name) {
    return Window->Part<T>(Name);
  }

  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Dialogs;
  PickerLib::TScriptedPickerDriver Pickers;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TCards* Window = nullptr;
};

// --- The group dialog and the group actions ---------------------------------------------------------------

TEST_F(CardWindowPagesTest, ANewGroupIsStoredTrimmedAndShownAsCurrent) {
  ShowGroups();
  Dialogs.Answer(TModalAnswer{{{"EditNAME", "  Дальние рейсы  "}, {"MemoDESCRIPTION", "Карты дальних рейсов"}}, "", mrOk});
  Window->INS_GROUP->Execute();
  ASSERT_EQ(Dialogs.Shown.size(), 1u);
  EXPECT_EQ(Dialogs.Shown[0].Caption, TranslateAplText(rstrAddGrp));
  // The new group is taken to be the one with the highest id.
  const int id = Count("SELECT MAX(ID) FROM CARD_SET");
  EXPECT_EQ(Text("SELECT NAME FROM CARD_SET WHERE ID = " + std::to_string(id)), "Дальние рейсы");
  EXPECT_EQ(Text("SELECT DESCRIPTION FROM CARD_SET WHERE ID = " + std::to_string(id)), "Карты дальних рейсов");
  // The list must already stand on the new group, and the description box must show its text,
  // without any further step by the user.
  EXPECT_EQ(Window->qCARD_GROUP->FieldByName("ID")->AsInteger(), id);
  EXPECT_EQ(Window->memGroupDescription->Text(), "Карты дальних рейсов");
  // The action has to end the transaction it wrote in.
  EXPECT_FALSE(Session->InTransaction());

  // A changed name keeps its blanks; a blank name keeps the dialog open.
  Dialogs.Answer(TModalAnswer{{{"EditNAME", "   "}}, "", mrOk})
      .Answer(TModalAnswer{{{"EditNAME", " Рейсы "}}, "", mrOk});
  Window->UPD_GROUP->Execute();
  EXPECT_EQ(Text("SELECT NAME FROM CARD_SET WHERE ID = " + std::to_string(id)), " Рейсы ");
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_EQ(Boxes.Shown.back().Text, Format(TranslateAplText(rstr_fmt_MustFillFieldName), {"Название"}));

  // Deleting the last group leaves the list on its new last row.
  Window->qCARD_GROUP->Last();
  // Deleting asks first, so the Yes is queued before the action runs.
  Boxes.Answer(IDYES);
  Window->DEL_GROUP->Execute();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CARD_SET WHERE ID = " + std::to_string(id)), 0);
  // The deleted row was the last one, so its old number no longer exists and the cursor has to be
  // on the row that is last now.
  EXPECT_EQ(Window->qCARD_GROUP->RecNo(), Window->qCARD_GROUP->RecordCount());
}

TEST_F(CardWindowPagesTest, TheNameTakesFortyCharactersAndTheDescriptionAHundred) {
  ShowGroups();
  // Both texts are one character over their limit: 41 is cut to 40 and 101 to 100, and the group
  // is still stored.
  Dialogs.Answer(TModalAnswer{{{"EditNAME", std::string(41, 'N')}, {"MemoDESCRIPTION", std::string(101, 'D')}}, "", mrOk});
  Window->INS_GROUP->Execute();
  const std::string id = std::to_string(Count("SELECT MAX(ID) FROM CARD_SET"));
  EXPECT_EQ(Text("SELECT NAME FROM CARD_SET WHERE ID = " + id), std::string(40, 'N'));
  EXPECT_EQ(Text("SELECT DESCRIPTION FROM CARD_SET WHERE ID = " + id), std::string(100, 'D'));
  // The top panel shows the current card of the group.
  EXPECT_TRUE(Window->TopPanel->Caption().find(Window->qCARD_GROUP_ITEM->IsEmpty()
                                                         ? "<"
                                                         : Window->qCARD_GROUP_ITEM->FieldByName("GRAFNUM")->AsString()) !=
              std::string::npos)
      << Window->TopPanel->Caption();
}

TEST_F(CardWindowPagesTest, DeletingAMiddleGroupKeepsTheRowNumber) {
  ShowGroups();
  // At least three groups are needed for row 2 to have neighbours on both sides.
  ASSERT_GE(Window->qCARD_GROUP->RecordCount(), 3);
  Window->qCARD_GROUP->SetRecNo(2);
  // The next higher id is read before the deletion. After it, that group must have moved up into
  // row 2.
  const int next = Count("SELECT MIN(ID) FROM CARD_SET WHERE ID > " + Window->qCARD_GROUP->FieldByName("ID")->AsString());
  // Answered No first: nothing goes.
  Boxes.Answer(IDNO);
  const int groups = Count("SELECT COUNT(*) FROM CARD_SET");
  Window->DEL_GROUP->Execute();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CARD_SET"), groups);
  Boxes.Answer(IDYES);
  Window->DEL_GROUP->Execute();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CARD_SET"), groups - 1);
  EXPECT_EQ(Window->qCARD_GROUP->RecNo(), 2);
  EXPECT_EQ(Window->qCARD_GROUP->FieldByName("ID")->AsInteger(), next);
}

TEST_F(CardWindowPagesTest, RemovingCardsNeedsRightFiveForOneAndForAll) {
  // Reopen is not used here, because it would bring the window back with full rights.
  Window->Free();
  Window = nullptr;
  Open("111110111");  // without right 5
  ShowGroups();
  // Actions are enabled on the idle update, which a test has to call itself.
  Window->UpdateActions();
  EXPECT_FALSE(Window->REMOVE_FROM_GROUP->Enabled());
  EXPECT_FALSE(Window->REMOVE_ALL_FROM_GROUP->Enabled());
  EXPECT_TRUE(Window->ADD_IN_GROUP->Enabled());

  Reopen();
  ShowGroups();
  const std::string group = Window->qCARD_GROUP->FieldByName("ID")->AsString();
  // The group must hold cards at first, otherwise the count of 0 after the removal would prove
  // nothing.
  ASSERT_GT(Count("SELECT COUNT(*) FROM CARD_SET_ITEM WHERE ID_GROUP = " + group), 0);
  Boxes.Answer(IDYES);
  Window->REMOVE_ALL_FROM_GROUP->Execute();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CARD_SET_ITEM WHERE ID_GROUP = " + group), 0);
  // The picker cancelled: nothing is written.
  Pickers.Answers.push_back(std::nullopt);
  Window->ADD_IN_GROUP->Execute();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CARD_SET_ITEM WHERE ID_GROUP = " + group), 0);
}

TEST_F(CardWindowPagesTest, ACardsAddressIsWrittenOnlyWhenChanged) {
  TDataSet* cards = Window->OraQuery1;
  cards->First();
  const std::string card = cards->FieldByName("GRAFNUM")->AsString();
  const std::string former = cards->FieldByName("E_MAIL")->AsString();
  Dialogs.Answer(mrOk);  // closed without a change
  Window->actEditEMail->Execute();
  EXPECT_EQ(Text("SELECT E_MAIL FROM CARD WHERE GRAFNUM = '" + card + "'"), former);

  Dialogs
      .Then([](TCustomForm& form) {
        // The cast to a reference throws if another form is shown, so the step also checks which
        // dialog has opened.
        auto& list = dynamic_cast<TFrmEmailList&>(form);
        list.lstbxEmailList->SetItemIndex(0);
        // This call opens the edit dialog from within the first step. The second step therefore
        // runs while the first is still waiting here, and only then does the list close with mrOk.
        list.actEditAddrExecute(nullptr);
        list.ModalResult = mrOk;
      })
      .Then([](TCustomForm& form) {
        auto& dialog = dynamic_cast<TFrmEditEMailItems&>(form);
        dialog.edtEMailItems->SetOperatorValue("park@demo.ru");
        dialog.ModalResult = mrOk;
      });
  Window->actEditEMail->Execute();
  EXPECT_EQ(Text("SELECT E_MAIL FROM CARD WHERE GRAFNUM = '" + card + "'"), "park@demo.ru");
  // The current row of the card list must show the new address too, not just the table.
  EXPECT_EQ(cards->FieldByName("E_MAIL")->AsString(), "park@demo.ru");
  EXPECT_FALSE(Session->InTransaction());

  // Without right 7 the double click on the address does nothing.
  Window->Free();
  Window = nullptr;
  Open("111111101");
  Window->UpdateActions();
  EXPECT_FALSE(Window->actEditEMail->Enabled());
  // With E_MAIL as the selected field, the call below is a double click on the address.
  Window->grdCards->SetSelectedField(Window->OraQuery1->FieldByName("E_MAIL"));
  Window->GridDblClick(Window->grdCards);
  EXPECT_FALSE(Dialogs.HasSteps());
}

// --- Act pages ----------------------------------------------------------------------------------------------

TEST_F(CardWindowPagesTest, AFirstStartShowsTheUserAndTheDefaultTexts) {
  const std::string user = Window->opParamPack->VariableByName("USER_NAME").AsString();
  // Act 6 is left out because its name is in the edit panel edpnlAct6EmployeeName, which is filled
  // by a picker.
  for (int n : {1, 2, 3, 4, 5, 7}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Window->Part<TEdit>("edAct" + std::to_string(n) + "EmitentName")->Text(), user);
    EXPECT_EQ(Window->Part<TEdit>("edAct" + std::to_string(n) + "EmitentPosition")->Text(), "");
  }
  for (const char* name : {"edSystemName", "edtActDSystemName", "edSystemName2"})
    EXPECT_EQ(Window->Part<TEdit>(name)->Text(), "Kalvor Vexa");
  EXPECT_EQ(Part<TMemo>("memComment2")->Lines().Count(), 5);
  // The memo holds the text with its %0:s placeholder still in place, so it is a pattern that is
  // not yet filled in.
  EXPECT_TRUE(StartsText("%0:s, именуемое в дальнейшем \"Поставщик\"", Part<TMemo>("memComment2")->Text()));
  EXPECT_EQ(Part<TDateTimePicker>("dtpDateOfReport")->Date(), Date());
}

TEST_F(CardWindowPagesTest, TypedValuesComeBackAtTheNextStart) {
  // Blanks in one name and an empty text in another must both lead back to the default name. The
  // third name, also emptied, must stay empty.
  Part<TEdit>("edSystemName")->SetText("   ");
  Part<TEdit>("edtActDSystemName")->SetText("");
  Part<TEdit>("edSystemName2")->SetText("");
  Part<TMemo>("memComment")->SetText("первая строка\r\nвторая строка");
  Part<TCurrencyEdit>("nedCartPrice")->SetValue(150.5);
  Part<TEdit>("edAct3EmitentName")->SetText("Орлов А. В.");
  Window->rdgrpEMail->SetItemIndex(1);
  Window->chkCTBuyer->SetChecked(true);
  // Closing the window stores the values and the new window reads them, so everything below is
  // read from new controls.
  Reopen();
  EXPECT_EQ(Window->rdgrpEMail->ItemIndex(), 1);
  EXPECT_TRUE(Window->chkCTBuyer->Checked());
  EXPECT_EQ(Part<TEdit>("edSystemName")->Text(), "Kalvor Vexa");
  EXPECT_EQ(Part<TEdit>("edtActDSystemName")->Text(), "Kalvor Vexa");
  EXPECT_EQ(Part<TEdit>("edSystemName2")->Text(), "");  // act 27's name has no fall-back
  EXPECT_EQ(Part<TMemo>("memComment")->Lines().Count(), 2);
  EXPECT_EQ(Part<TMemo>("memComment")->Lines()[1], "вторая строка");
  EXPECT_DOUBLE_EQ(Part<TCurrencyEdit>("nedCartPrice")->Value(), 150.5);
  EXPECT_EQ(Part<TEdit>("edAct3EmitentName")->Text(), "Орлов А. В.");
  Variant stored;
  // Reads the stored value directly, past the window, to see the form in which it is kept.
  GetSetting(Window->Shema, "uPlasticDesk", "memComment.Text", stored, "", skString, Variant(""));
  // The memo's line break is stored as the single character 27, which becomes a line break again
  // on loading, as the count of 2 lines above shows.
  EXPECT_EQ(stored.AsString(), std::string("первая строка") + char(27) + "вторая строка");
}

TEST_F(CardWindowPagesTest, RulesBetweenTheActPageControls) {
  // Purse details switch their three options; checking them again does not check those.
  Part<TCheckBox>("chkShowRemainder")->SetChecked(true);
  Part<TCheckBox>("chkPurseDetails")->Toggle();
  for (const char* name : {"chkShowLimitKind2", "chkShowRemainder", "chkShowTotalRemainder"}) {
    EXPECT_FALSE(Part<TCheckBox>(name)->Enabled()) << name;
    EXPECT_FALSE(Part<TCheckBox>(name)->Checked()) << name;
  }
  // Switching the details on again only enables the options; the check that was cleared does not
  // come back.
  Part<TCheckBox>("chkPurseDetails")->Toggle();
  EXPECT_TRUE(Part<TCheckBox>("chkShowRemainder")->Enabled());
  EXPECT_FALSE(Part<TCheckBox>("chkShowRemainder")->Checked());
  // The total remainder needs the remainder itself, so checking it also checks chkShowRemainder
  // and locks it.
  Part<TCheckBox>("chkShowTotalRemainder")->Toggle();
  EXPECT_TRUE(Part<TCheckBox>("chkShowRemainder")->Checked());
  EXPECT_FALSE(Part<TCheckBox>("chkShowRemainder")->Enabled());

  // The sign block follows its box.
  Part<TCheckBox>("chbAct3Sign")->Toggle();
  EXPECT_FALSE(Part<TEdit>("edAct3ClientName")->Enabled());
  EXPECT_EQ(Part<TEdit>("edAct3ClientName")->Color, clBtnFace);

  // "С оплатой" enables the cost; a minus is never typed.
  EXPECT_FALSE(Part<TCurrencyEdit>("edtCost")->Enabled());
  Part<TCheckBox>("chkPaymenEnabled")->Toggle();
  EXPECT_TRUE(Part<TCurrencyEdit>("edtCost")->Enabled());
  // The key is passed by reference, and a handler that sets it to 0 swallows the keystroke.
  char key = '-';
  Part<TCurrencyEdit>("edtCost")->OnKeyPress(nullptr, key);
  EXPECT_EQ(key, 0);

  // The settable PIN template enables its options on the idle update.
  Window->UpdateActions();
  EXPECT_FALSE(Part<TSpinEdit>("speRowUp")->Enabled());
  Part<TCheckBox>("chbSettTempl")->Toggle();
  Window->UpdateActions();
  EXPECT_TRUE(Part<TSpinEdit>("speRowUp")->Enabled());

  // Card parameters: "Размер лимита" is checked and disabled by a limit box.
  Window->chkLimitForSumm->SetChecked(false);
  Window->chkLimitForDebet->SetChecked(false);
  Window->chkLimitSize->SetChecked(false);
  Window->chkLimitForSumm->Toggle();
  EXPECT_TRUE(Window->chkLimitSize->Checked());
  EXPECT_FALSE(Window->chkLimitSize->Enabled());
}

TEST_F(CardWindowPagesTest, StaffAndJournalPickers) {
  // The picker returns keys as text. The single key 2 must fill both the name and the position of
  // that employee.
  Pickers.Answers.push_back(std::vector<std::string>{"2"});
  Part<TEditPanel>("edpnlAct6EmployeeName")->ClickButton();
  EXPECT_EQ(Part<TEditPanel>("edpnlAct6EmployeeName")->Edit->Text(),
            Text("SELECT F_I_O FROM EMPLOYE WHERE ID_CHELOVEKA = 2"));
  EXPECT_EQ(Part<TEdit>("edAct6EmitentPosition")->Text(),
            Text("SELECT OPISANIE_DOLJNOSTI FROM EMPLOYE WHERE ID_CHELOVEKA = 2"));

  // The journal deletes the chosen acts only with right 8.
  Session->Connection().ExecSQL("INSERT INTO CARD_ACT_JOURNAL (ID, ACT_NUM, DATEOF) VALUES (900, 1, 45300)");
  // Ends the test's own transaction before the window works on the same session.
  Session->Commit();
  Window->Free();
  Window = nullptr;
  // The zero at index 8 takes right 8 away. The same act is chosen in both windows, so the rights
  // alone make the difference.
  Open("111111110");
  Pickers.Answers.push_back(std::vector<std::string>{"900"});
  Window->Part<TButton>("btnShowJournal")->Click();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CARD_ACT_JOURNAL WHERE ID = 900"), 1);
  // The window is back with full rights, and the same choice must now remove act 900.
  Reopen();
  Pickers.Answers.push_back(std::vector<std::string>{"900"});
  Window->Part<TButton>("btnShowJournal")->Click();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CARD_ACT_JOURNAL WHERE ID = 900"), 0);
}

}  // namespace
