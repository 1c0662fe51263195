// The e-mail recipient list dialogs: the room left for an address, adding,
// changing, deleting and reordering addresses, and what EditEMailList gives
// back.
#include "uFrmEmailList.h"

#include <gtest/gtest.h>

#include "Dialogs.h"
#include "MessageBoxService.h"

namespace {

// Each test gets its own list dialog with room for 100 characters. The dialog has no owner, so
// TearDown must free it.
class EMailListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    List = CreateComponent<TFrmEmailList>(nullptr);
    List->MaxLength = 100;
  }
  void TearDown() override { List->Free(); }

  void Open(const std::string& Addresses) {
    List->SetInitialAddresses(Addresses);
    List->Show();
  }
  // The operator types Text into the address dialog and confirms.
  void AnswerAddress(const std::string& Text) {
    // The step is queued and runs when the address dialog opens, so AnswerAddress has to come
    // before the action that opens it.
    Driver.Then([Text](TCustomForm& form) {
      auto& dialog = dynamic_cast<TFrmEditEMailItems&>(form);
      dialog.edtEMailItems->SetOperatorValue(Text);
      dialog.OkBtn->Click();
    });
  }

  TScriptedModalDriver Driver;
  TScriptedMessageBoxes Boxes;
  TFrmEmailList* List = nullptr;
};

TEST_F(EMailListTest, RoomLeftForAnAddress) {
  Open("");
  EXPECT_EQ(List->GetDiffSize(), 100);
  // The separating comma counts too: 100 - 95 - 1 leaves 4.
  List->lstbxEmailList->AddItem(std::string(95, 'a'));
  EXPECT_EQ(List->GetDiffSize(), 4);
  // Now 95 + 1 + 10 = 106 characters are in the list, beyond the limit, and the room is reported
  // as 0, not as a negative number.
  List->lstbxEmailList->AddItem(std::string(10, 'b'));
  EXPECT_EQ(List->GetDiffSize(), 0);
}

TEST_F(EMailListTest, AddedAddressesLoseBlanksAndForbiddenCharacters) {
  Open("a@x.ru");
  AnswerAddress(" b @ y: z.ru ");
  List->actAddAddrExecute(nullptr);
  EXPECT_EQ(List->GetAddresses(), "a@x.ru,b@yz.ru");
  EXPECT_EQ(List->lstbxEmailList->ItemIndex(), 1);
}

TEST_F(EMailListTest, AnAddressAlreadyListedIsSelectedNotAdded) {
  Open("a@x.ru,b@x.ru");
  // The selection starts on the other line, so its move to 0 shows that the duplicate was looked
  // up.
  List->lstbxEmailList->SetItemIndex(1);
  AnswerAddress("a@x.ru");
  List->actAddAddrExecute(nullptr);
  EXPECT_EQ(List->GetAddresses(), "a@x.ru,b@x.ru");
  EXPECT_EQ(List->lstbxEmailList->ItemIndex(), 0);
}

TEST_F(EMailListTest, AFullListOnlyMarksItselfFull) {
  // The one address is exactly 6 characters long, so nothing more fits. No answer is scripted,
  // because the action must set Full without opening the address dialog.
  List->MaxLength = 6;
  Open("a@x.ru");
  List->actAddAddrExecute(nullptr);
  EXPECT_TRUE(List->Full());
  EXPECT_FALSE(Driver.HasSteps());
  // The action is disabled by the update handler, which has to run after the list was found full.
  List->ActionList1Update(nullptr);
  EXPECT_FALSE(List->actAddAddr->Enabled());
}

TEST_F(EMailListTest, ChangingToAnEmptyTextDeletes) {
  Open("a@x.ru,b@x.ru,c@x.ru");
  List->lstbxEmailList->SetItemIndex(2);
  // Blanks are stripped first, so this text counts as empty and the line is deleted. It was the
  // last one, so the selection falls back from 2 to 1.
  AnswerAddress("   ");
  List->actEditAddrExecute(nullptr);
  EXPECT_EQ(List->GetAddresses(), "a@x.ru,b@x.ru");
  EXPECT_EQ(List->lstbxEmailList->ItemIndex(), 1);

  List->lstbxEmailList->SetItemIndex(0);
  AnswerAddress("z@x.ru");
  List->actEditAddrExecute(nullptr);
  EXPECT_EQ(List->GetAddresses(), "z@x.ru,b@x.ru");
}

TEST_F(EMailListTest, DeletingAndClearingAskFirst) {
  Open("a@x.ru,b@x.ru");
  List->lstbxEmailList->SetItemIndex(0);
  // Answers are queued before the action that asks. No must leave the list as it was.
  Boxes.Answer(IDNO);
  List->actDelExecute(nullptr);
  EXPECT_EQ(List->GetAddresses(), "a@x.ru,b@x.ru");
  Boxes.Answer(IDYES);
  List->actDelExecute(nullptr);
  EXPECT_EQ(List->GetAddresses(), "b@x.ru");
  // The question names the address about to be deleted.
  EXPECT_NE(Boxes.Shown.back().Text.find("a@x.ru"), std::string::npos);
  Boxes.Answer(IDYES);
  List->actClearExecute(nullptr);
  EXPECT_EQ(List->GetAddresses(), "");
  // With an empty list there is nothing to delete or clear, but adding stays possible.
  List->ActionList1Update(nullptr);
  EXPECT_FALSE(List->actClear->Enabled());
  EXPECT_FALSE(List->actDel->Enabled());
  EXPECT_TRUE(List->actAddAddr->Enabled());
}

TEST_F(EMailListTest, DraggingExchangesTwoLines) {
  Open("a@x.ru,b@x.ru,c@x.ru");
  // One pixel into the third line, whose index is 2. The same offset after three line heights lies
  // below the last line and is no drop target.
  const int third = 2 * List->lstbxEmailList->ItemHeight + 1;
  EXPECT_TRUE(List->lstbxEmailListDragOver(third));
  EXPECT_FALSE(List->lstbxEmailListDragOver(3 * List->lstbxEmailList->ItemHeight + 1));
  List->lstbxEmailList->SetItemIndex(0);
  // The two lines change places. Moving the first line to the end instead would give b, c, a.
  List->lstbxEmailListEndDrag(third);
  EXPECT_EQ(List->GetAddresses(), "c@x.ru,b@x.ru,a@x.ru");
}

TEST_F(EMailListTest, ForbiddenKeysAreNotTyped) {
  char key = ':';
  List->AddressDialog()->edtEMailItemsKeyPress(nullptr, key);
  // A refused key is replaced by the Escape character, while an allowed one passes unchanged.
  EXPECT_EQ(key, '\x1B');
  key = 'a';
  List->AddressDialog()->edtEMailItemsKeyPress(nullptr, key);
  EXPECT_EQ(key, 'a');
}

TEST(EditEMailList, GivesTheNewTextOnlyWhenItChanged) {
  TScriptedModalDriver driver;
  std::string addresses = " a@x.ru,b@x.ru ";
  // OK without a change gives False, and the caller's text keeps even its outer blanks.
  driver.Answer(mrOk);
  EXPECT_FALSE(EditEMailList(addresses, "ООО Ромашка", 100));
  EXPECT_EQ(addresses, " a@x.ru,b@x.ru ");

  // The two steps nest: the edit action in the first opens the address dialog, which runs the
  // second step before the first one goes on to set its own result.
  driver.Then([](TCustomForm& form) {
         auto& list = dynamic_cast<TFrmEmailList&>(form);
         EXPECT_EQ(list.StaticText1->Caption(), "ООО Ромашка");
         list.lstbxEmailList->SetItemIndex(0);
         list.actEditAddrExecute(nullptr);
         list.ModalResult = mrOk;
       })
      .Then([](TCustomForm& form) {
        auto& dialog = dynamic_cast<TFrmEditEMailItems&>(form);
        EXPECT_EQ(dialog.GetEMail(), "a@x.ru");
        dialog.edtEMailItems->SetOperatorValue("c@x.ru");
        dialog.ModalResult = mrOk;
      });
  EXPECT_TRUE(EditEMailList(addresses, "ООО Ромашка", 100));
  // After a real change the text is rebuilt from the lines, so the outer blanks are gone.
  EXPECT_EQ(addresses, "c@x.ru,b@x.ru");

  driver.Answer(mrCancel);
  EXPECT_FALSE(EditEMailList(addresses, "ООО Ромашка", 100));
}

}  // namespace
