// Forms and data modules: creation order, showing, closing and close
// actions, modal windows answered by the driver, idle action updates.
#include <gtest/gtest.h>

#include "ActnList.h"
#include "Dialogs.h"
#include "Forms.h"
#include "MessageBoxService.h"
#include "StdCtrls.h"

namespace {

using TLog = std::vector<std::string>;

// A form whose designed content is one button and whose steps are logged.
class TLoggedForm : public TForm {
  ZK_CLASS(TLoggedForm, TForm)

 public:
  // The log is held by reference and the destructor still writes to it, so it has to outlive the
  // form. The handlers are set here because OnCreate is raised by a later creation step, not by
  // the constructor itself.
  TLoggedForm(TComponent* owner, TLog& log, bool oldCreateOrder) : TForm(owner), FLog(log) {
    OldCreateOrder = oldCreateOrder;
    SetName("fmLogged");
    OkBtn = new TButton(this);
    OkBtn->SetName("OkBtn");
    OkBtn->SetParent(this);
    OkBtn->ModalResult = mrOk;
    OnCreate = [this](TObject*) { FLog.push_back("OnCreate"); };
    OnShow = [this](TObject*) { FLog.push_back("OnShow"); };
    OnHide = [this](TObject*) { FLog.push_back("OnHide"); };
    OnDestroy = [this](TObject*) { FLog.push_back(std::string("OnDestroy ") + (OkBtn ? "whole" : "broken")); };
    FLog.push_back("constructor");
  }
  ~TLoggedForm() override { FLog.push_back("destructor"); }

  TButton* OkBtn;

 protected:
  // Replaces the base step with a log entry, so a test can see on which side of OnCreate it ran.
  void FinishCreate() override { FLog.push_back("FinishCreate"); }

 private:
  TLog& FLog;
};

// With the old order off, FinishCreate comes before OnCreate; with it on, the two swap. In both
// cases the constructor has finished first, so the handler finds the button in place.
TEST(FormCreation, OnCreateRunsAfterTheConstructorsInTheOrderChosen) {
  struct Case {
    bool OldCreateOrder;
    TLog Expected;
  };
  const Case cases[] = {
      {false, {"constructor", "FinishCreate", "OnCreate"}},
      {true, {"constructor", "OnCreate", "FinishCreate"}},
  };
  for (const Case& c : cases) {
    TLog log;
    auto* form = CreateComponent<TLoggedForm>(nullptr, log, c.OldCreateOrder);
    EXPECT_EQ(log, c.Expected) << "old order " << c.OldCreateOrder;
    EXPECT_FALSE(form->Visible());
    form->Free();
    EXPECT_EQ(log.back(), "destructor");
    // The form was never shown, so the log holds five entries: three from creation, then OnDestroy
    // at index 3 and the destructor at index 4. OnDestroy has to come first, while the derived
    // part of the form still exists.
    EXPECT_EQ(log[log.size() - 2], "OnDestroy whole");
  }
}

TEST(FormCreation, AnErrorOfOnCreateIsShownAndCreationGoesOn) {
  TScriptedMessageBoxes boxes;
  TLog log;
  // Construction and the creation steps are run by hand here. CreateComponent would do both in one
  // call and leave no moment to replace the OnCreate set by the constructor.
  auto* form = new TLoggedForm(nullptr, log, false);
  form->OnCreate = [](TObject*) { throw Exception("no schema"); };
  form->AfterConstruction();
  // Stops the test when no box was shown, since the next line indexes the first one.
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(boxes.Shown[0].Text, "no schema");
  form->Free();
}

TEST(FormCreation, AFailingCreationStepFreesTheForm) {
  // The flag lives outside the form and is reached by reference, because it is read after the form
  // is gone.
  struct TFailing : TForm {
    explicit TFailing(bool& destroyed) : TForm(nullptr), Destroyed(destroyed) {}
    ~TFailing() override { Destroyed = true; }
    void FinishCreate() override { throw Exception("TFailing.Create: refused"); }
    bool& Destroyed;
  };
  bool destroyed = false;
  // The exception leaves the caller without a pointer, so CreateComponent itself has to free the
  // half-created form. The form count checks that the screen's list dropped it too.
  EXPECT_THROW(CreateComponent<TFailing>(destroyed), Exception);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Screen->FormCount(), 0);
}

// The owner's handler runs while its children still exist. They then go in reverse order of
// creation: the module was made first and the dialog second, so the dialog is destroyed first.
TEST(FormCreation, AnOwnerFreesItsFormsAndModulesAfterItsOwnOnDestroy) {
  TLog log;
  auto* owner = CreateComponent<TForm>(nullptr);
  owner->OnDestroy = [&](TObject*) { log.push_back("owner OnDestroy"); };
  auto* module = CreateComponent<TDataModule>(owner);
  module->OnDestroy = [&](TObject*) { log.push_back("module OnDestroy"); };
  auto* dialog = CreateComponent<TForm>(owner);
  dialog->OnDestroy = [&](TObject*) { log.push_back("dialog OnDestroy"); };
  EXPECT_EQ(Screen->DataModuleCount(), 1);
  owner->Free();
  EXPECT_EQ(log, (TLog{"owner OnDestroy", "dialog OnDestroy", "module OnDestroy"}));
  EXPECT_EQ(Screen->FormCount(), 0);
  EXPECT_EQ(Screen->DataModuleCount(), 0);
}

// Two modules share one log and add two entries each. The first pair shows the old order, the
// second pair the new one.
TEST(DataModule, CreationOrderFollowsOldCreateOrder) {
  struct TModule : TDataModule {
    TModule(TLog& log, bool old) : TDataModule(nullptr), Log(log) {
      OldCreateOrder = old;
      OnCreate = [this](TObject*) { Log.push_back("OnCreate"); };
    }
    void FinishCreate() override { Log.push_back("FinishCreate"); }
    TLog& Log;
  };
  TLog log;
  CreateComponent<TModule>(log, true)->Free();
  CreateComponent<TModule>(log, false)->Free();
  EXPECT_EQ(log, (TLog{"OnCreate", "FinishCreate", "FinishCreate", "OnCreate"}));
}

// --- Showing and closing ---------------------------------------------------------------

class FormClosing : public ::testing::Test {
 protected:
  // Creation has already logged three steps; clearing them lets each test compare the log with
  // just what it caused.
  void SetUp() override {
    Form = CreateComponent<TLoggedForm>(nullptr, Log, false);
    Log.clear();
  }
  // ProcessMessages carries out releases that are still pending, so the count afterwards shows
  // whether a form was left behind. This holds for forms the test made itself as well.
  void TearDown() override {
    if (!Freed) Form->Free();
    Application->ProcessMessages();
    EXPECT_EQ(Screen->FormCount(), 0);
  }

  TLog Log;
  TLoggedForm* Form = nullptr;
  // Set by a test whose form has freed itself; without it TearDown would free the same form a
  // second time.
  bool Freed = false;
};

// The second Show finds the form visible already and must not raise OnShow again.
TEST_F(FormClosing, ShowRaisesOnShowOnceAndActivates) {
  Form->Show();
  Form->Show();
  EXPECT_EQ(Log, (TLog{"OnShow"}));
  EXPECT_EQ(Screen->ActiveForm(), Form);
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  Form->Hide();
  EXPECT_EQ(Screen->ActiveForm(), nullptr);
  EXPECT_EQ(Log.back(), "OnHide");
}

TEST_F(FormClosing, CloseActions) {
  struct Case {
    TCloseAction Action;
    bool Visible;
    bool Freed;
  };
  // Columns: the action chosen, whether the form is still visible right after Close, and whether
  // it is gone once messages are processed. caMinimize leaves Visible true, while caFree hides at
  // once and destroys later.
  const Case cases[] = {{caNone, true, false}, {caHide, false, false}, {caMinimize, true, false}, {caFree, false, true}};
  for (const Case& c : cases) {
    TLog log;
    auto* form = CreateComponent<TLoggedForm>(nullptr, log, false);
    form->Show();
    form->OnClose = [&](TObject*, TCloseAction& action) {
      EXPECT_EQ(action, caHide);  // the action offered
      action = c.Action;
    };
    form->Close();
    EXPECT_EQ(form->Visible(), c.Visible) << static_cast<int>(c.Action);
    Application->ProcessMessages();
    // Looks at the log and not at the form, which no longer exists in the caFree case. The log is
    // declared before the form in the loop body, so it is still there for the destructor's entry.
    EXPECT_EQ(log.back() == "destructor", c.Freed) << static_cast<int>(c.Action);
    if (!c.Freed) form->Free();
  }
}

// OnCloseQuery is asked before OnClose; a refusal ends the close there, so no close action is ever
// requested.
TEST_F(FormClosing, CloseQueryRefusalKeepsTheFormOpen) {
  Form->Show();
  bool closed = false;
  Form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  Form->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
  Form->Close();
  EXPECT_TRUE(Form->Visible());
  EXPECT_FALSE(closed);
}

TEST_F(FormClosing, AFormFreesItselfSafelyFromItsOwnButton) {
  Form->Show();
  Form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  // Takes away the button's own modal result, so that the click does nothing but run the handler.
  Form->OkBtn->ModalResult = mrNone;
  Form->OkBtn->OnClick = [this](TObject*) { Form->Close(); };
  Form->OkBtn->Click();  // the form must outlive the handler that closes it
  // Close has only marked the form as released, so it can still be asked here. The destructor runs
  // in ProcessMessages, when no handler of the form is on the stack.
  EXPECT_TRUE(Form->Released());
  EXPECT_EQ(Screen->ActiveForm(), nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(Log.back(), "destructor");
  Freed = true;
}

// Release leaves a pending request, and the owner then destroys the form before it is served. The
// request has to be dropped with the form, or ProcessMessages would work on a dangling pointer.
TEST_F(FormClosing, AReleasedFormFreedByItsOwnerIsForgotten) {
  auto* owner = new TComponent(nullptr);
  TLog log;
  auto* form = CreateComponent<TLoggedForm>(owner, log, false);
  form->Release();
  delete owner;
  Application->ProcessMessages();  // must not touch the freed form
  EXPECT_EQ(log.back(), "destructor");
}

// --- Modal windows ---------------------------------------------------------------------

TEST_F(FormClosing, ShowModalReturnsTheDriversAnswer) {
  // The answers must be queued before ShowModal, which returns only when the form has closed.
  TScriptedModalDriver driver;
  driver.Answer(mrYes);
  EXPECT_EQ(Form->ShowModal(), mrYes);
  EXPECT_FALSE(Form->Visible());
  ASSERT_EQ(driver.Shown.size(), 1u);
  EXPECT_EQ(driver.Shown[0].Name, "fmLogged");
  EXPECT_EQ(Log, (TLog{"OnShow", "OnHide"}));
}

TEST_F(FormClosing, AButtonWithModalResultClosesTheModalForm) {
  TScriptedModalDriver driver;
  // The answer sets no controls, presses OkBtn and carries mrNone as its own result. The mrOk that
  // comes back can therefore only stem from the button's ModalResult.
  driver.Answer(TModalAnswer{{}, "OkBtn", mrNone});
  EXPECT_EQ(Form->ShowModal(), mrOk);
}

// No driver exists in this test, so nothing can answer. ShowModal has to come back by itself, with
// mrCancel.
TEST_F(FormClosing, WithoutAnOperatorAModalFormClosesCancelled) {
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(FormClosing, RefusedModalCloseWaitsForTheNextAnswer) {
  TScriptedModalDriver driver;
  int queries = 0;
  // The first query computes 1 > 1 and refuses, the second 2 > 1 and agrees. A refused close uses
  // up its answer and shows the window to the driver again, hence two answers and two entries in
  // Shown.
  Form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
  driver.Answer(mrOk).Answer(mrOk);
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(driver.Shown.size(), 2u);
}

// With no driver and a query that refuses each time, the modal loop could not end. It raises
// instead, and must leave the form hidden and no longer modal on the way out.
TEST_F(FormClosing, AModalFormThatNeverClosesIsAnErrorNotAHang) {
  Form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
  EXPECT_FALSE(Form->Visible());
  EXPECT_FALSE(Form->Modal());
}

TEST_F(FormClosing, CloseOnAModalFormAnswersCancel) {
  TScriptedModalDriver driver;
  // Queues a step that receives the shown form in place of a fixed answer. Close on a modal form
  // ends the loop with mrCancel.
  driver.Then([](TCustomForm& form) { form.Close(); });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(FormClosing, ModalCloseActionFreeReleasesAfterShowModalReturns) {
  TScriptedModalDriver driver;
  driver.Answer(mrOk);
  Form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  EXPECT_EQ(Form->ShowModal(), mrOk);
  // The form is still read after ShowModal has returned, so the release may not destroy it before
  // messages are processed.
  EXPECT_TRUE(Form->Released());
  Application->ProcessMessages();
  EXPECT_EQ(Log.back(), "destructor");
  Freed = true;
}

TEST_F(FormClosing, NestedModalFormsTakeTheAnswersInOrder) {
  TScriptedModalDriver driver;
  TLog innerLog;
  int inner = mrNone;
  // The outer form takes this step first. Inside it the inner ShowModal takes the next answer,
  // mrNo. The step itself gives the outer form no result, so that form asks again and gets mrYes.
  driver.Then([&](TCustomForm& outer) {
    auto* dialog = CreateComponent<TLoggedForm>(&outer, innerLog, false);
    inner = dialog->ShowModal();
    EXPECT_EQ(Screen->ActiveForm(), &outer);  // back on the outer window
    dialog->Free();
  });
  driver.Answer(mrNo);   // the inner window
  driver.Answer(mrYes);  // the outer one
  EXPECT_EQ(Form->ShowModal(), mrYes);
  EXPECT_EQ(inner, mrNo);
}

TEST_F(FormClosing, ScenarioAnswersSetControlsByName) {
  auto* edit = new TEdit(Form);
  edit->SetName("edtNumber1");
  edit->SetParent(Form);
  edit->MaxLength = 3;
  auto* check = new TCheckBox(Form);
  check->SetName("chkTotal");
  check->SetParent(Form);
  int clicks = 0;
  check->OnClick = [&](TObject*) { ++clicks; };
  TScriptedModalDriver driver;
  // Each pair names a control and the text to enter. The edit cuts "12345" to its MaxLength of 3,
  // giving "123"; "yes" checks the box and raises OnClick once, as a user's click would.
  driver.Answer(TModalAnswer{{{"edtNumber1", "12345"}, {"chkTotal", "yes"}}, "", mrOk});
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_EQ(edit->Text(), "123");
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(clicks, 1);

  // A name that matches no control raises an exception quoting it, so a misspelt scenario fails
  // instead of being ignored.
  driver.Answer(TModalAnswer{{{"edtMissing", "1"}}, "", mrOk});
  try {
    Form->ShowModal();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message()).find("edtMissing"), std::string::npos);
  }
}

// --- Actions and short cuts ---------------------------------------------------------------

TEST_F(FormClosing, IdleUpdatesTheActionsOfShownFormsOnly) {
  auto* list = new TActionList(Form);
  auto* action = new TAction(Form);
  action->SetActionList(list);
  int updates = 0;
  action->OnUpdate = [&](TObject*) {
    ++updates;
    action->SetEnabled(false);
  };
  auto* button = new TButton(Form);
  button->SetParent(Form);
  button->SetAction(action);
  Application->ProcessMessages();
  EXPECT_EQ(updates, 0);
  Form->Show();
  Application->ProcessMessages();
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(button->Enabled());  // the button follows its action

  bool listHandled = false;
  // The list's OnUpdate is asked before the action's own. Setting handled to true ends the update
  // there, so the count stays at 1.
  list->OnUpdate = [&](TBasicAction*, bool& handled) { handled = listHandled = true; };
  Application->Idle();
  EXPECT_TRUE(listHandled);
  EXPECT_EQ(updates, 1);  // the list took care of it
}

TEST_F(FormClosing, ShortCutsRunActionsBeforeTheActiveControlSeesTheKey) {
  auto* list = new TActionList(Form);
  auto* empty = new TAction(Form);
  empty->SetActionList(list);
  empty->SetShortCut(ShortCut(VK_DELETE, ssCtrl));
  // A handler that does nothing still counts as one: the action takes the key, and the edit does
  // not see it.
  empty->OnExecute = [](TObject*) {};
  auto* find = new TAction(Form);
  find->SetActionList(list);
  find->SetShortCut(ShortCut('F', ssCtrl));
  int found = 0;
  find->OnExecute = [&](TObject*) { ++found; };
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  std::vector<WORD> keys;
  edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
  Form->Show();
  edit->SetFocus();
  EXPECT_EQ(Form->ActiveControl(), edit);
  EXPECT_TRUE(edit->Focused());

  Form->PressKey(VK_DELETE, ssCtrl);  // swallowed by the empty action
  Form->PressKey('F', ssCtrl);
  // Nothing runs the idle updates between here and the next key press, so PressKey itself has to
  // update the action before it decides who gets the key.
  find->OnUpdate = [&](TObject*) { find->SetEnabled(false); };
  Form->PressKey('F', ssCtrl);  // disabled: the key goes to the edit
  EXPECT_EQ(found, 1);
  EXPECT_EQ(keys, (std::vector<WORD>{'F'}));
  // 123 for VK_F12, plus 16384 for Ctrl and 8192 for Shift, gives 24699.
  EXPECT_EQ(ShortCut(VK_F12, ssCtrl | ssShift), 24699);
}

// The first form created through Application becomes the main form, and freeing it clears that
// pointer. Two exceptions are handled but one box appears, because EAbort stays silent.
TEST(Application, MainFormAndTitle) {
  TScriptedMessageBoxes boxes;
  Application->Title = "ZK";
  auto* form = Application->CreateForm<TForm>();
  EXPECT_EQ(Application->MainForm(), form);
  Application->HandleException(Exception("Boom"));
  Application->HandleException(EAbort("silent"));
  ASSERT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(boxes.Shown[0].Caption, "ZK");
  EXPECT_EQ(boxes.Shown[0].Icon(), MB_ICONSTOP);
  form->Free();
  EXPECT_EQ(Application->MainForm(), nullptr);
  {
    // The inner block ends the guard's life, which restores the previous cursor before the check
    // below.
    TCursorGuard busy(crHourGlass);
    EXPECT_EQ(Screen->Cursor, crHourGlass);
  }
  EXPECT_EQ(Screen->Cursor, crDefault);
}

TEST(Dialogs, MessageDlgMapsTypesAndButtons) {
  TScriptedMessageBoxes boxes;
  boxes.Answer(IDNO);
  EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbYesNo), mrNo);
  EXPECT_EQ(boxes.Shown[0].Caption, "Confirm");
  EXPECT_EQ(boxes.Shown[0].Buttons(), MB_YESNO);
  EXPECT_EQ(boxes.Shown[0].Icon(), MB_ICONQUESTION);
  // Yes together with OK matches no button set of the system message box, so the call raises
  // rather than show other buttons.
  EXPECT_THROW(MessageDlg("?", mtError, mbYes | mbOK), Exception);
  ShowMessage("TMainBaseForm.RefreshData!");
  EXPECT_EQ(boxes.Shown.back().Text, "TMainBaseForm.RefreshData!");
}

}  // namespace
