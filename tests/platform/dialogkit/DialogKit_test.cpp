/*
 * Runs the DialogKit procedures without an operator: progress windows, file dialogs, the settings
 * check before mailing and the table of exports. CancelProgress takes no window, so a cancel
 * reaches the open progress window through shared state. Dialogs go to whichever driver
 * SetDialogDriver installed last; it returns the former one, which the fixture puts back. The
 * installed flag is shared in the same way and must be restored by the test that clears it.
 */
#include "DialogKit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "ExceptionText.h"

namespace {

// --- progress --------------------------------------------------------------------

TEST(DialogKitProgressTest, StepsUntilTheOperatorCancels) {
  std::shared_ptr<IProgress_001> progress;
  DialogKit::GetIProgressEx(progress, "Загрузка", "Отчёт", 10, 5);
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->SetText("клиент 1"));
  EXPECT_TRUE(progress->StepIt("клиент 1"));
  EXPECT_TRUE(progress->StepIt("клиент 2"));

  CancelProgress();
  // From the cancel on, each call returns false, Restart included, so a caller may test whichever
  // result is handy to leave its loop.
  EXPECT_FALSE(progress->StepIt("клиент 3"));
  EXPECT_FALSE(progress->SetText("клиент 4")) << "a cancelled window stays cancelled";
  EXPECT_FALSE(progress->Restart("Ещё", 5));
}

TEST(DialogKitProgressTest, RestartStartsTheCountAgain) {
  TProgressWindow window("", "Отчёт", 10);
  window.StepIt("a");
  window.StepIt("b");
  EXPECT_EQ(window.Position(), 2);
  EXPECT_TRUE(window.Restart("Второй", 3));
  // Restart sets the position back to 0, so the next step gives 1 and not 3.
  EXPECT_EQ(window.Position(), 0);
  window.StepIt("c");
  EXPECT_EQ(window.Position(), 1);
}

TEST(DialogKitProgressTest, ACancelWithNoWindowOpenIsDropped) {
  // The cancel must not wait for the next window, or a late key press would stop a report that has
  // not begun.
  CancelProgress();
  TProgressWindow window("", "Отчёт", 10);
  EXPECT_TRUE(window.StepIt("a"));
  EXPECT_FALSE(window.Cancelled());
}

TEST(DialogKitProgressTest, IndicatorObjectsStepByAnyAmount) {
  // The caller owns the indicator, while the procedures that advance it borrow the raw pointer.
  std::unique_ptr<TProgressWindow> indicator =
      DialogKit::ShowProgressEx("текст", "Загрузка", 100, 0);
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(DialogKit::SetProgressName(indicator.get(), "клиент"));
  EXPECT_TRUE(DialogKit::AdvanceProgress(indicator.get(), 3));
  EXPECT_TRUE(DialogKit::AdvanceProgress(indicator.get(), 4));
  EXPECT_EQ(indicator->Position(), 7);
  CancelProgress();
  EXPECT_FALSE(DialogKit::AdvanceProgress(indicator.get(), 1));
  EXPECT_TRUE(indicator->Cancelled());
}

TEST(DialogKitProgressTest, NoIndicatorShowsNothingAndGoesOn) {
  // A null indicator answers true, meaning go on, so callers can run without a progress window and
  // need no check of their own.
  EXPECT_TRUE(DialogKit::SetProgressName(nullptr, "клиент"));
  EXPECT_TRUE(DialogKit::AdvanceProgress(nullptr, 1));
}

TEST(DialogKitProgressTest, SilentWhenNotOnATerminal) {
  // While captured, stderr is not a terminal. The inner block ends the window's life before the
  // capture is read, so output from its destructor would be caught too.
  testing::internal::CaptureStderr();
  {
    TProgressWindow window("текст", "Загрузка", 3);
    window.StepIt("a");
    window.Restart("b", 2);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// --- file dialogs ------------------------------------------------------------------

class DialogKitDialogsTest : public testing::Test {
 protected:
  void SetUp() override { FPrevious = SetDialogDriver(&Driver); }
  // The former driver is restored before the fixture and its Driver member are destroyed, so no
  // pointer to a dead driver stays installed.
  void TearDown() override { SetDialogDriver(FPrevious); }

  TScriptedDialogDriver Driver;

 private:
  IDialogDriver* FPrevious = nullptr;
};

TEST_F(DialogKitDialogsTest, FileListGoesToTheDriver) {
  TStringList lines;
  lines.Add("Сохранено:");
  lines.Add("  report.xlsx");
  DialogKit::ShowFileList1(lines, "Результаты");
  ASSERT_EQ(Driver.ShownLists.size(), 1u);
  EXPECT_EQ(Driver.ShownLists[0].Caption, "Результаты");
  EXPECT_EQ(Driver.ShownLists[0].Lines, (std::vector<std::string>{"Сохранено:", "  report.xlsx"}));
}

TEST_F(DialogKitDialogsTest, FileNameIsTheOperatorsAnswerOrEmptyWhenCancelled) {
  // Answers are used up in order, one per dialog; nullopt stands for the operator's Cancel.
  Driver.FileNames = {std::string("/tmp/счёт.xlsx"), std::nullopt};
  std::string name = "proposed.xlsx";
  DialogKit::GetFileName(name, "Сохранить счёт");
  EXPECT_EQ(name, "/tmp/счёт.xlsx");

  // The name is both proposal and result, so it is filled again to show that Cancel empties it.
  name = "proposed.xlsx";
  DialogKit::GetFileName(name, "Сохранить акт");
  EXPECT_EQ(name, "");
  EXPECT_EQ(Driver.FileNameTitles, (std::vector<std::string>{"Сохранить счёт", "Сохранить акт"}));

  // Both answers are spent by now. An unscripted dialog throws and names its title, so it cannot
  // pass for a cancelled one.
  EXPECT_EQ(ExceptionText([&] { DialogKit::GetFileName(name, "Третий"); }),
            "TScriptedDialogDriver.GetFileName: no answer scripted for \"Третий\"");
}

TEST(DialogKitNoOperatorTest, DialogsCloseAtOnce) {
  // Expects that no earlier test left a driver installed. Without a driver the list returns at
  // once and the file name comes back empty, as after Cancel.
  ASSERT_EQ(SetDialogDriver(nullptr), nullptr);
  TStringList lines;
  lines.Add("x");
  DialogKit::ShowFileList1(lines, "Результаты");
  std::string name = "proposed.xlsx";
  DialogKit::GetFileName(name, "Сохранить");
  EXPECT_EQ(name, "");
}

// --- mail and exports ----------------------------------------------------------------

TEST(DialogKitMailTest, SendingChecksTheSettingsFirst) {
  TSMTPConnectInfo smtp;
  TEMailMessageComInfo message;
  TEMailMessageToInfo to;
  TStringList addresses, attachments;
  // The address list is empty too, yet the error names the server: the connection settings are
  // checked first.
  EXPECT_EQ(ExceptionText([&] {
              DialogKit::_RunMailSenderEx(addresses, smtp, message, to, "Reports.zip", attachments);
            }),
            "DialogKit._RunMailSenderEx: the SMTP server is not set");
  EXPECT_EQ(ExceptionText([&] {
              DialogKit::_DlgSendingFilesByEMail_A("/tmp", 0, smtp, message, to, true, false);
            }),
            "DialogKit._DlgSendingFilesByEMail_A: the SMTP server is not set");
}

TEST(DialogKitExportsTest, ProceduresAreFoundByNameAndSignature) {
  const TProcRegistry& exports = DialogKit::Exports();
  EXPECT_EQ(exports.Find<decltype(DialogKit::ShowProgressEx)>("ShowProgressEx"),
            &DialogKit::ShowProgressEx);
  EXPECT_EQ(exports.Find<decltype(DialogKit::_RunMailSenderEx)>("_RunMailSenderEx"),
            &DialogKit::_RunMailSenderEx);
  // An unknown name gives null, but a known name asked for with the wrong signature throws, since
  // calling through a mistyped pointer would be undefined.
  EXPECT_EQ(exports.Find<decltype(DialogKit::ShowProgressEx)>("ShowDataSetA"), nullptr);
  EXPECT_THROW(exports.Find<decltype(DialogKit::_RunMailSenderEx)>("ShowProgressEx"),
               EAssertionFailed);
}

TEST(DialogKitExportsTest, LoadingFindsTheLibraryByFileName) {
  // Only the last part of the path is compared, without regard to case.
  EXPECT_EQ(DialogKit::LoadLibrary("/opt/console/DialogKit.dll"), &DialogKit::Exports());
  EXPECT_EQ(DialogKit::LoadLibrary("/opt/console/dialogkit.DLL"), &DialogKit::Exports());
  EXPECT_EQ(DialogKit::LoadLibrary("/opt/console/DBG.dll"), nullptr);
  DialogKit::SetInstalled(false);
  EXPECT_EQ(DialogKit::LoadLibrary("/opt/console/DialogKit.dll"), nullptr);
  // The flag outlives the test, so it is set back for the ones that follow.
  DialogKit::SetInstalled(true);
}

}  // namespace
