/*
 * Checks how message boxes are answered without a screen, and how window handles keep visibility
 * and activity. A MessageBox or MessageBeep call goes to the service installed at that moment. The
 * scripted service installs itself while it lives, records what it was shown and answers from a
 * queue filled beforehand. The console one prints to a stream, and must be installed with
 * SetMessageBoxService or called through Show. With no queued answer, both can fall back to the
 * box's default button.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "MessageBoxService.h"
#include "System.h"
#include "Windows.h"

namespace {

// The MB_DEFBUTTON flag picks by position among the offered answers, so MB_OKCANCEL with
// MB_DEFBUTTON2 gives IDCANCEL.
TEST(MessageBoxInfo, ButtonSetsOfferTheirAnswersAndDefault) {
  struct Case {
    UINT Flags;
    std::vector<int> Answers;
    int Default;
  };
  const Case cases[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {IDYES, IDNO}, IDNO},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES},  // no third button: the first
  };
  for (const Case& c : cases) {
    TMessageBoxInfo box{nullptr, "t", "c", c.Flags};
    EXPECT_EQ(box.Answers(), c.Answers) << c.Flags;
    EXPECT_EQ(box.DefaultAnswer(), c.Default) << c.Flags;
  }
}

TEST(MessageBoxInfo, SplitsFlagsIntoTheirGroups) {
  // Bits of four groups are set at once, so an accessor that failed to mask out the others would
  // not equal its single constant.
  TMessageBoxInfo box{nullptr, "", "", MB_YESNO | MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST};
  EXPECT_EQ(box.Buttons(), MB_YESNO);
  EXPECT_EQ(box.Icon(), MB_ICONWARNING);
  EXPECT_EQ(box.Modality(), MB_TASKMODAL);
  EXPECT_TRUE(box.Topmost());
}

TEST(ScriptedMessageBoxes, RecordsEveryBoxAndAnswersFromTheQueue) {
  TScriptedMessageBoxes boxes;
  HWND owner = CreateWindowHandle();
  // Queued before the call, because MessageBox returns at once and takes its answer from here.
  boxes.Answer(IDNO);

  EXPECT_EQ(MessageBox(owner, "Удалить?", "Подтверждение", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Готово", "", MB_OK), IDOK);  // queue empty: the default

  ASSERT_EQ(boxes.Shown.size(), 2u);
  EXPECT_EQ(boxes.Shown[0].Owner, owner);
  EXPECT_EQ(boxes.Shown[0].Text, "Удалить?");
  EXPECT_EQ(boxes.Shown[0].Caption, "Подтверждение");
  EXPECT_EQ(boxes.Shown[0].Flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(boxes.Shown[1].Owner, nullptr);
  DestroyWindow(owner);
}

// The answer is checked when a box is shown, not when it is queued: Answer stands outside the try
// and must not throw.
TEST(ScriptedMessageBoxes, AnAnswerTheBoxDoesNotOfferIsAnError) {
  TScriptedMessageBoxes boxes;
  boxes.Answer(IDYES);
  try {
    MessageBox(nullptr, "text", "Ошибка", MB_OK);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "MessageBox: the answer Yes (6) is not one of the buttons OK of the box \"Ошибка\"");
  }
}

TEST(ScriptedMessageBoxes, NestedServicesPutThePreviousOneBack) {
  TScriptedMessageBoxes outer;
  {
    // Takes over from outer until the block ends; its destructor then reinstalls outer, so such
    // services must be destroyed in reverse order of creation.
    TScriptedMessageBoxes inner;
    MessageBox(nullptr, "inner", "", MB_OK);
    MessageBeep(MB_ICONWARNING);
    EXPECT_EQ(inner.Shown.size(), 1u);
    EXPECT_EQ(inner.Beeps, std::vector<UINT>{MB_ICONWARNING});
  }
  MessageBox(nullptr, "outer", "", MB_OK);
  ASSERT_EQ(outer.Shown.size(), 1u);
  EXPECT_EQ(outer.Shown[0].Text, "outer");
  EXPECT_TRUE(outer.Beeps.empty());
}

TEST(ConsoleMessageBoxes, PrintsTheBoxAndTakesTheDefaultWhenNotInteractive) {
  std::ostringstream out;
  std::istringstream in("Yes\n");  // never read
  TConsoleMessageBoxes console(out, in, false);
  IMessageBoxService* previous = SetMessageBoxService(&console);

  // IDNO can only come from the default: the first button and the waiting input would both give
  // Yes.
  int answer = MessageBox(nullptr, "Строка 1\r\nСтрока 2", "Вопрос", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  console.Answer(IDYES);
  int scripted = MessageBox(nullptr, "Ещё?", "Вопрос", MB_YESNO);
  MessageBeep(MB_OK);
  // Put back before console goes out of scope, or later boxes would reach a destroyed object.
  SetMessageBoxService(previous);

  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(scripted, IDYES);
  // Line ends \r\n are printed as \n, the icon is named only if the flags hold one, and the beep
  // prints nothing.
  EXPECT_EQ(out.str(),
            "[Вопрос] (question)\nСтрока 1\nСтрока 2\n-> No\n"
            "[Вопрос]\nЕщё?\n-> Yes\n");
}

TEST(ConsoleMessageBoxes, AsksWhenInteractiveUntilAButtonIsNamed) {
  struct Case {
    std::string Input;
    int Answer;
  };
  const Case cases[] = {
      {"n\n", IDNO},           {"YES\n", IDYES},  {"maybe\nc\n", IDCANCEL},
      {"\n", IDYES},           {"", IDYES},       // empty line or end of input: the default
  };
  // One letter is enough and case is ignored. For "maybe\nc\n" the first line names no button, so
  // the next is read and gives Cancel.
  for (const Case& c : cases) {
    std::ostringstream out;
    std::istringstream in(c.Input);
    TConsoleMessageBoxes console(out, in, true);
    EXPECT_EQ(console.Show({nullptr, "Сохранить?", "Выход", MB_YESNOCANCEL}), c.Answer) << c.Input;
  }
}

TEST(ConsoleMessageBoxes, OkBoxesNeverWaitForInput) {
  std::ostringstream out;
  std::istringstream in("Cancel\n");
  TConsoleMessageBoxes console(out, in, true);
  EXPECT_EQ(console.Show({nullptr, "Готово", "Отчеты", MB_OK | MB_ICONINFORMATION}), IDOK);
  // With one button there is nothing to ask, so no "->" line follows the text either.
  EXPECT_EQ(out.str(), "[Отчеты] (information)\nГотово\n");
}

TEST(Windows, VisibilityAndTheActiveWindow) {
  HWND a = CreateWindowHandle();
  HWND b = CreateWindowHandle();
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsWindowVisible(a));  // windows start hidden
  // ShowWindow returns whether the window was visible before the call, not whether the call
  // succeeded.
  EXPECT_FALSE(ShowWindow(a, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_TRUE(ShowWindow(a, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(a));

  SetActiveWindow(b);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_TRUE(DestroyWindow(b));
  EXPECT_EQ(GetActiveWindow(), nullptr);  // a destroyed window is no longer active
  EXPECT_FALSE(IsWindow(b));
  EXPECT_FALSE(IsWindowVisible(b));
  EXPECT_FALSE(DestroyWindow(b));
  EXPECT_EQ(SetActiveWindow(b), nullptr);  // an unknown handle cannot become active
  EXPECT_EQ(GetActiveWindow(), nullptr);

  EXPECT_TRUE(IsWindow(GetApplicationHandle()));
  EXPECT_EQ(GetApplicationHandle(), GetApplicationHandle());
  DestroyWindow(a);
}

}  // namespace
