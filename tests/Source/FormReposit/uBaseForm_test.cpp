/*
 * Tests the base data window's rights, session and schema binding, closing, busy phase, size and
 * message helpers. TTestDataForm registers as many access callbacks as a test asks for and records
 * what they are told, while the scripted message boxes collect the texts and supply the answers.
 * Make returns a finished window; a test that has to prepare something before OnCreate uses new
 * and calls AfterConstruction itself. The fixture keeps no list of windows, so the tests free
 * their own.
 */
#include "uBaseForm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "MessageBoxService.h"
#include "SysUtils.h"
#include "WinMessaging.h"

namespace {

// A data window with a number of rights; it records what each access
// callback was told and can add components in its OnCreate.
class TTestDataForm : public TBaseForm {
  ZK_CLASS(TTestDataForm, TBaseForm)

 public:
  // FRights is set only after the base constructor has finished, so the rights cannot be
  // registered during that constructor; they are needed later, in the creation step.
  TTestDataForm(int Rights, const std::string& AMode, TOraSession* ASession, const std::string& ASchema)
      : TBaseForm(nullptr, AMode, ASession, ASchema), FRights(Rights) {
    SetName("frmData");
  }

  std::vector<int> Granted;  // 1 on, 0 off, per call
  // Runs at the end of OnCreate, after the base class has done its part.
  std::function<void(TTestDataForm&)> AddInOnCreate;
  int SettingsSaved = 0;
  // Makes the second callback, index 1, an empty function.
  bool RegisterNil = false;

  void FormCreate(TObject* Sender) override {
    TBaseForm::FormCreate(Sender);
    if (AddInOnCreate) AddInOnCreate(*this);
  }

 protected:
  void RegisterAccessFuncs() override {
    // Each callback appends to the same list, so Granted shows the values in the order in which
    // the rights were handled.
    for (int i = 0; i < FRights; ++i)
      FuncAccessList->Add(RegisterNil && i == 1 ? TAccessFunc() : [this](bool pEnabled) { Granted.push_back(pEnabled); });
  }
  // Only counts the call, so a test can see how often saving was asked for.
  void SaveSettings() override { ++SettingsSaved; }

 private:
  int FRights;
};

class BaseFormTest : public ::testing::Test {
 protected:
  TTestDataForm* Make(int Rights, const std::string& Mode, TOraSession* ASession = nullptr,
                      const std::string& Schema = "ZK") {
    return CreateComponent<TTestDataForm>(Rights, Mode, ASession, Schema);
  }

  TScriptedMessageBoxes Boxes;
};

// --- Rights ------------------------------------------------------------------------

struct RightsCase {
  // The first character admits the user at all; each further one stands for a registered right, in
  // order.
  std::string Mode;
  int Rights;
  std::vector<int> Granted;
  bool ErrorBox;
};

void PrintTo(const RightsCase& c, std::ostream* os) { *os << "\"" << c.Mode << "\" of " << c.Rights; }

// BaseFormTest already derives from the GoogleTest base class, so only the parameter interface is
// added. TestWithParam would bring that base in a second time.
class RightsTest : public BaseFormTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(RightsTest, RightsStringEnablesEachRight) {
  TTestDataForm* form = Make(GetParam().Rights, GetParam().Mode);
  EXPECT_EQ(form->Granted, GetParam().Granted);
  // An assertion that stops the test, because the lines below read the first box.
  ASSERT_EQ(Boxes.Shown.size(), GetParam().ErrorBox ? 1u : 0u);
  if (GetParam().ErrorBox) {
    EXPECT_EQ(Boxes.Shown[0].Text, "Неверный режим доступа: FMode = \"" + GetParam().Mode + "\"");
    EXPECT_EQ(Boxes.Shown[0].Caption, "Отчеты");
    EXPECT_EQ(Boxes.Shown[0].Icon(), MB_ICONERROR);
  }
  form->Free();
}

// "1101" with three rights passes on 1, 0, 1 after its leading 1. Only the digit 1 grants, so the
// 'a' in "1a01" counts as off. A string that does not begin with 1 still calls every callback, but
// with off, whatever follows: "0111" gives three zeros and the box. An empty string calls none.
INSTANTIATE_TEST_SUITE_P(
    Cases, RightsTest,
    ::testing::Values(RightsCase{"1101", 3, {1, 0, 1}, false}, RightsCase{"1111", 3, {1, 1, 1}, false},
                      RightsCase{"1000", 3, {0, 0, 0}, false}, RightsCase{"1a01", 3, {0, 0, 1}, false},
                      // No rights registered, or no rights string: the designed state.
                      RightsCase{"1", 0, {}, false}, RightsCase{"0", 0, {}, false}, RightsCase{"", 3, {}, false},
                      // Not starting with "1": the error box, and no right granted.
                      RightsCase{"0111", 3, {0, 0, 0}, true}, RightsCase{"x1", 3, {0, 0, 0}, true}));

// The string needs one character more than there are rights. Three rights want four, so "101" is
// too short and "11111" too long. The unchanged form count shows that the refused windows do not
// stay on the screen's list.
TEST_F(BaseFormTest, RightsStringOfTheWrongLengthStopsTheWindow) {
  int forms = Screen->FormCount();
  for (const char* mode : {"101", "11111"}) {
    try {
      Make(3, mode);
      FAIL() << mode << " accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Неверная строка прав доступа\r\nНеобходимо переустановить сервис");
    }
  }
  EXPECT_EQ(Screen->FormCount(), forms);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(BaseFormTest, WindowWithoutRightsStringAppliesNone) {
  auto* form = CreateComponent<TTestDataForm>(3, "", nullptr, "ZK");
  EXPECT_TRUE(form->Granted.empty());
  form->Free();
}

TEST_F(BaseFormTest, UnassignedAccessCallbackIsAnAssertion) {
  auto* form = new TTestDataForm(3, "1111", nullptr, "ZK");
  // Set between construction and AfterConstruction, because the callbacks are registered in the
  // latter. The exception leaves the object alive, so it is freed below.
  form->RegisterNil = true;
  try {
    form->AfterConstruction();
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(e.Message().starts_with("TBaseForm.FillAccess: FuncAccessList.Items[1]=nil")) << e.Message();
  }
  form->Free();
}

// --- Session and schema -----------------------------------------------------------

TEST_F(BaseFormTest, EmptySchemaIsTheSessionsUserWithoutBlanks) {
  // With an empty schema the session's user name takes its place, and the blank after OPER is cut
  // off. SetShema trims both ends in the same way.
  TOraSession session(nullptr);
  session.SetUsername("OPER ");
  TTestDataForm* form = Make(0, "", &session, "");
  EXPECT_EQ(form->Shema, "OPER");
  EXPECT_TRUE(form->Bindable);
  form->SetShema("  OTHER ");
  EXPECT_EQ(form->Shema, "OTHER");
  form->Free();
}

TEST_F(BaseFormTest, ComponentsAreBoundAlsoThoseOnCreateAdds) {
  TOraSession session(nullptr);
  TTestDataForm* form = new TTestDataForm(0, "", &session, "ZK");
  TOraQuery* added = nullptr;
  // The hook runs inside AfterConstruction, so the query it adds is newer than those the window
  // was built with and must still get the session and the schema.
  form->AddInOnCreate = [&](TTestDataForm& f) {
    added = new TOraQuery(&f);
    added->SetName("qAdded");
    added->SetSQLText("SELECT * FROM &shema.V_CLIENT");
  };
  form->AfterConstruction();
  EXPECT_EQ(form->OraQuery1->Session(), &session);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Session(), &session);
  // The macro with its ampersand is replaced and the dot after it stays: &shema.V_CLIENT becomes
  // ZK.V_CLIENT.
  EXPECT_EQ(Trim(added->FinalSQL()), "SELECT * FROM ZK.V_CLIENT");
  EXPECT_EQ(DefaultSession(), &session);
  form->Free();
}

TEST_F(BaseFormTest, WithoutSessionNothingIsBoundAndAskingShowsTheError) {
  TTestDataForm* form = Make(0, "", nullptr, "");
  EXPECT_FALSE(form->Bindable);
  // Without a session from outside, the query stays on the window's own MainSession.
  EXPECT_EQ(form->OraQuery1->Session(), form->MainSession);
  EXPECT_EQ(form->GetSession(), nullptr);
  EXPECT_EQ(form->GetShema(), "");
  // Making the window showed nothing; the two boxes come from the two getters, which return null
  // and an empty string after their message.
  ASSERT_EQ(Boxes.Shown.size(), 2u);
  EXPECT_EQ(Boxes.Shown[0].Text, "TBaseForm.GetSession: Сессия не определена!");
  EXPECT_EQ(Boxes.Shown[1].Text, "TBaseForm.GetShema: Схема не определена!");
  form->Free();
}

TEST_F(BaseFormTest, ConnectingThePlaceholderSessionWarnsWithItsDataSets) {
  TTestDataForm* form = Make(0, "", nullptr, "");
  EXPECT_THROW(form->MainSession->Connect(), Exception);  // the attempt goes on, and fails
  // The warning comes before the failed attempt and lists the data sets attached to the
  // placeholder, here only OraQuery1.
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text,
            "ВНИМАНИЕ: frmData. Прошел лишний коннект (TOraSession = MainSession, Server = ),\r\n"
            "для наборов данных: \r\nOraQuery1\r\n");
  form->Free();
}

// --- Closing, busy phases and messages ------------------------------------------------------

TEST_F(BaseFormTest, ClosingIsRefusedWhileTheWindowIsBeingMade) {
  TTestDataForm* form = Make(0, "");
  EXPECT_TRUE(form->CloseAllowed);
  // Puts the window by hand into the state it has while being made. The refusal tells the user
  // why, and closing works again once the flag is back.
  form->CloseAllowed = false;
  EXPECT_FALSE(form->CloseQuery());
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "TBaseForm.Create: Приложение занято");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Закрытие окна");
  form->CloseAllowed = true;
  EXPECT_TRUE(form->CloseQuery());
  form->Free();
}

TEST_F(BaseFormTest, SettingsAreSavedOnceOnCloseOrAtTheEnd) {
  TTestDataForm* closed = Make(0, "");
  closed->Show();
  closed->Close();
  EXPECT_EQ(closed->SettingsSaved, 1);
  EXPECT_TRUE(closed->StateSaved);
  closed->Free();

  TTestDataForm* unclosed = Make(0, "");
  // The starting value -1 would show that the handler never ran.
  int saved = -1;
  // The counter is read in OnDestroy, since after Free the form no longer exists. Saving must
  // therefore come before this event.
  unclosed->OnDestroy = [&](TObject*) { saved = unclosed->SettingsSaved; };
  unclosed->Free();
  EXPECT_EQ(saved, 1);
}

TEST_F(BaseFormTest, BusyWindowIsDisabledAndDispatchesWhatWasQueuedWhenFreed) {
  TTestDataForm* form = Make(0, "");
  std::vector<UINT> received;
  // Replaces the window procedure, so each message that reaches the window is recorded instead of
  // handled.
  form->WindowProc = [&](TMessage& m) { received.push_back(m.Msg); };
  form->SetBusy(true);
  EXPECT_FALSE(form->Enabled());
  PostMessage(form->Handle(), 0x0401, 0, 0);
  PostMessage(form->Handle(), 0x0402, 0, 0);
  // Leaving the busy phase delivers the waiting messages before it returns, in the order they were
  // posted; the test runs no message loop of its own.
  form->SetBusy(false);
  EXPECT_TRUE(form->Enabled());
  EXPECT_FALSE(form->Busy());
  EXPECT_EQ(received, (std::vector<UINT>{0x0401, 0x0402}));
  form->Free();
}

TEST_F(BaseFormTest, MaximisedWindowStandsBelowTheMainWindow) {
  TTestDataForm* form = Make(0, "");
  MINMAXINFO info;
  SendMessage(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxPosition.y, 500);
  EXPECT_EQ(info.ptMaxSize.y, 600);

  TForm mainForm(nullptr);
  // The lower edge of the main window is 10 + 90 = 100. The maximised window starts there and gets
  // the rest of the work area.
  mainForm.Top = 10;
  mainForm.Height = 90;
  Application->SetMainForm(&mainForm);
  SendMessage(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The main form is a local object, so it must be deregistered before it ends.
  Application->SetMainForm(nullptr);
  EXPECT_EQ(info.ptMaxPosition.y, 100);
  EXPECT_EQ(info.ptMaxSize.y, Screen->WorkAreaHeight() - 100);
  form->Free();
}

TEST_F(BaseFormTest, MessageHelpers) {
  TTestDataForm* form = Make(0, "");
  // Only the first question has a scripted answer. The second one falls back to the default
  // button, which is Yes.
  Boxes.Answer(IDNO);
  EXPECT_FALSE(form->AskConfirmation("Удалить?"));
  EXPECT_TRUE(form->AskYesNo("Продолжить?", "Вопрос"));  // the default button
  form->ShowUserBreak();
  ASSERT_EQ(Boxes.Shown.size(), 3u);
  EXPECT_EQ(Boxes.Shown[0].Caption, "Подтверждение");
  EXPECT_EQ(Boxes.Shown[0].Buttons(), MB_YESNO);
  EXPECT_EQ(Boxes.Shown[0].Icon(), MB_ICONQUESTION);
  EXPECT_EQ(Boxes.Shown[0].Owner, form->Handle());
  EXPECT_EQ(Boxes.Shown[2].Text, "Прервано пользователем");
  EXPECT_EQ(Boxes.Shown[2].Caption, "Загрузка данных");
  // The interruption is recognised by the text of the exception.
  EXPECT_TRUE(TBaseForm::IsUserBreak(Exception("user break")));
  form->Free();
}

TEST(BaseFormFilesTest, UniqueFileNameNumbersBeforeTheExtension) {
  // The process number keeps test runs at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("zk_unique_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string name = (dir / "report.xlsx").string();
  // A name that is still free comes back unchanged.
  EXPECT_EQ(TBaseForm::GetUniqueFileName(name), name);
  // Each temporary stream closes at the end of its statement, so the files exist when the name is
  // asked for. With report.xlsx and report0.xlsx taken, counting from 0 leads to report1.xlsx.
  std::ofstream(name).put('x');
  std::ofstream((dir / "report0.xlsx").string()).put('x');
  EXPECT_EQ(TBaseForm::GetUniqueFileName(name), (dir / "report1.xlsx").string());
  std::filesystem::remove_all(dir);
}

}  // namespace
