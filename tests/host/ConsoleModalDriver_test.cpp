/*
 * Shows a small dialog modally through the console driver and checks the modal result, the text
 * left in the edit and the log written to the output stream. Answers come either from the driver's
 * queue or, when its last constructor argument is true, from lines of the input stream. The driver
 * has to be installed before ShowModal, because that call returns only once the dialog has been
 * answered or closed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ConsoleAnswers.h"
#include "StdCtrls.h"

namespace {

// A dialog with a name edit and an OK button.
class TfrmAsk : public TForm {
  ZK_CLASS(TfrmAsk, TForm)

 public:
  TfrmAsk() : TForm(nullptr) {
    SetName("frmAsk");
    SetCaption("Клиент");
    edtName = new TEdit(this);
    edtName->SetName("edtName");
    edtName->SetParent(this);
    btnOk = new TButton(this);
    btnOk->SetName("btnOk");
    btnOk->SetParent(this);
    // Clicking the button ends ShowModal with mrOk, which is how a click in an answer becomes the
    // dialog's result.
    btnOk->ModalResult = mrOk;
  }
  TEdit* edtName;
  TButton* btnOk;
};

class ConsoleModalDriverTest : public ::testing::Test {
 protected:
  int ShowWith(TConsoleModalDriver& Driver) {
    IModalDriver* previous = SetModalDriver(&Driver);
    int result = Form->ShowModal();
    SetModalDriver(previous);
    return result;
  }

  std::unique_ptr<TfrmAsk> Form = std::make_unique<TfrmAsk>();
  std::ostringstream Out;
  std::istringstream In;
};

TEST_F(ConsoleModalDriverTest, QueuedAnswerFillsTheDialogAndClicks) {
  TConsoleModalDriver driver(Out, In, false);
  // The answer is tied to the dialog's class name; the quotes keep the space inside the value.
  driver.Queue({"TfrmAsk", ParseModalAnswer("edtName=\"Иван Петров\" click=btnOk")});
  EXPECT_EQ(ShowWith(driver), mrOk);
  EXPECT_EQ(Form->edtName->Text(), "Иван Петров");
  EXPECT_NE(Out.str().find("[dialog] \"Клиент\" (TfrmAsk frmAsk)"), std::string::npos) << Out.str();
}

TEST_F(ConsoleModalDriverTest, AnswerForAnotherDialogIsAnError) {
  TConsoleModalDriver driver(Out, In, false);
  driver.Queue({"TfrmOther", ParseModalAnswer("result=OK")});
  try {
    ShowWith(driver);
    FAIL() << "answered";
  } catch (const EScenarioError& e) {
    EXPECT_EQ(e.Message(), "The answers expected the dialog TfrmOther, but \"Клиент\" (TfrmAsk frmAsk) came");
  }
}

TEST_F(ConsoleModalDriverTest, UnattendedWithoutAnswerClosesCancelled) {
  TConsoleModalDriver driver(Out, In, false);
  EXPECT_EQ(ShowWith(driver), mrCancel);
  EXPECT_NE(Out.str().find("-> no answer: closed"), std::string::npos);
}

TEST_F(ConsoleModalDriverTest, TerminalAsksUntilALineApplies) {
  // The first line names a control the dialog lacks, so it is refused and the driver reads on; the
  // second sets the text and closes with Yes.
  In.str("edtNone=1\nedtName=Иванов result=Yes\n");
  TConsoleModalDriver driver(Out, In, true);
  EXPECT_EQ(ShowWith(driver), mrYes);
  EXPECT_EQ(Form->edtName->Text(), "Иванов");
  EXPECT_NE(Out.str().find("edtNone"), std::string::npos) << Out.str();  // the first line was refused, by name
}

TEST_F(ConsoleModalDriverTest, EmptyLineOnTheTerminalCancels) {
  In.str("\n");
  TConsoleModalDriver driver(Out, In, true);
  EXPECT_EQ(ShowWith(driver), mrCancel);
}

}  // namespace
