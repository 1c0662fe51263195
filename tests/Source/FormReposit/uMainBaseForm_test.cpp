/*
 * Opens service windows against a fake host and checks what passes between the two. A window takes
 * session and schema from the host, applies the rights string to its registered functions, and on
 * its end commits and tells the host that it closed. If the console version or the rights string
 * is refused, the constructor throws and the host hears nothing. The handshake with the host
 * outlives a single window, so the fixture resets it around each test. Message boxes are scripted,
 * so their texts can be compared.
 */
#include "uMainBaseForm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "MessageBoxService.h"
#include "SysUtils.h"
#include "uINIConfig.h"
#include "TestHost.h"
#include "uApplicationMessaging.h"

namespace {

const char ServiceGUIDText[] = "0F572AB2-72DA-11D6-B3C3-008048B74763";
// Registers the one icon name the tests count on as present.
const TIconResource Icon1("ICON1");

// A service window with two rights.
class TfrmTestService : public TMainBaseForm {
  ZK_CLASS(TfrmTestService, TMainBaseForm)

 public:
  using TMainBaseForm::TMainBaseForm;
  std::vector<int> Granted;

 protected:
  // Each function gets one flag of the rights string. The string has three characters for these
  // two: "110" gives 1 and 0, so the last two belong to them.
  void RegisterAccessFuncs() override {
    for (int i = 0; i < 2; ++i) FuncAccessList->Add([this](bool pEnabled) { Granted.push_back(pEnabled); });
  }
};

// A database of its own, so that commits can be seen.
class MainBaseFormTest : public ::testing::Test {
 protected:
  // The handshake state is shared beyond this fixture and must be cleared before a window is made,
  // or the test would go on with an earlier host.
  void SetUp() override {
    ResetHostHandshake();
    Db = std::filesystem::temp_directory_path() / ("zk_mainbase_" + std::to_string(::getpid()) + ".db");
    Session.SetConnectString("sqlite:" + Db.string() + "?mode=create&schema=ZK");
    Session.Connect();
    Session.Connection().ExecSQL("CREATE TABLE ZK.T_LOG (ID INTEGER)");
  }
  void TearDown() override {
    // The session has to let go of the database file before it is removed.
    Session.Disconnect();
    std::filesystem::remove(Db);
    ResetHostHandshake();
  }

  // A null host stands for the fixture's own one here, so a window really without a host must be
  // created directly.
  TfrmTestService* Open(const char* Mode = "111", IServiceHost* AHost = nullptr, const char* IconName = "ICON1") {
    return CreateComponent<TfrmTestService>(Mode, AHost ? AHost : &Host, ServiceGUIDText, IconName);
  }
  // Closes the window as the operator does and lets the application free it.
  static void CloseAndRelease(TForm* Form) {
    // Close does not free the window at once; that happens while the messages are processed. The
    // pointer must not be used afterwards.
    Form->Close();
    Application->ProcessMessages();
  }

  std::filesystem::path Db;
  TOraSession Session{nullptr};
  FakeHost Host{&Session};
  TScriptedMessageBoxes Boxes;
};

TEST_F(MainBaseFormTest, WindowOfTheHostsSessionAndSchemaWithTheRightsApplied) {
  TfrmTestService* form = Open("110");
  EXPECT_EQ(form->Session, &Session);
  EXPECT_EQ(form->Shema, "ZK");
  EXPECT_EQ(form->Granted, (std::vector<int>{1, 0}));
  EXPECT_EQ(form->OraQuery1->Session(), &Session);
  EXPECT_EQ(form->PARAM_PACK->Session(), &Session);
  EXPECT_EQ(form->PARAM_PACK->PackageName(), "ZK.PARAM_PACK");
  EXPECT_EQ(form->ServiceGUID, ServiceGUIDText);
  EXPECT_EQ(form->Host, &Host);
  EXPECT_TRUE(form->FreeOnClose);
  EXPECT_EQ(form->IconName, "ICON1");
  EXPECT_EQ(form->OkBtn->ModalResult, mrOk);
  form->Free();
}

TEST_F(MainBaseFormTest, IconTheResourcesDoNotHoldLeavesTheDefault) {
  // This name is not registered. The window still opens, with an empty icon name.
  TfrmTestService* form = Open("111", nullptr, "ICON7");
  EXPECT_EQ(form->IconName, "");
  form->Free();
}

TEST_F(MainBaseFormTest, OldConsoleMakesNoWindowAndTellsNoHost) {
  Host.Console.FileVerInfo.FileVersion = "4.0.0.9";
  // The window count before the attempt shows later that the failed constructor left no half-made
  // window on the screen list.
  int forms = Screen->FormCount();
  try {
    Open();
    FAIL() << "window made";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().starts_with("TMainBaseForm.CheckConsole: Консоль: Проверка версии")) << e.Message();
  }
  EXPECT_EQ(Screen->FormCount(), forms);
  EXPECT_TRUE(Host.Closed.empty());
}

TEST_F(MainBaseFormTest, NewerConsoleIsAccepted) {
  // Versions compare by number: as text "10" would sort before "4" and be refused like the old
  // console.
  Host.Console.FileVerInfo.FileVersion = "10.0.0.0";
  TfrmTestService* form = Open();
  form->Free();
}

TEST_F(MainBaseFormTest, BadRightsStringMakesNoWindowAndTellsNoHost) {
  int forms = Screen->FormCount();
  // Two characters are too few for the rights, which is an error and not a silent refusal of the
  // missing one.
  EXPECT_THROW(Open("11"), Exception);
  EXPECT_EQ(Screen->FormCount(), forms);
  EXPECT_TRUE(Host.Closed.empty());
}

TEST_F(MainBaseFormTest, ClosingFreesTheWindowCommitsAndTellsTheHost) {
  TfrmTestService* form = Open();
  form->Show();
  // The insert stays in an open transaction, so its end below can only come from closing the
  // window.
  Session.StartTransaction();
  Session.Connection().ExecSQL("INSERT INTO ZK.T_LOG (ID) VALUES (1)");
  CloseAndRelease(form);
  EXPECT_FALSE(Session.InTransaction());
  ASSERT_EQ(Host.Closed.size(), 1u);
  EXPECT_EQ(Host.Closed[0].Reserved, nullptr);
  EXPECT_EQ(Host.Closed[0].GUID, ServiceGUIDText);
  EXPECT_EQ(Host.Closed[0].Kind, 1);
  EXPECT_TRUE(Boxes.Shown.empty());

  // A second window of the plug-in works on the same session, without a new handshake.
  TfrmTestService* second = Open();
  EXPECT_EQ(second->OraQuery1->Session(), &Session);
  // Still 1 after two windows: the second one reuses the answer the host gave to the first.
  EXPECT_EQ(Host.Requests, 1);
  second->Free();
}

TEST_F(MainBaseFormTest, OkButtonClosesTheWindow) {
  TfrmTestService* form = Open();
  form->Show();
  // The window is shown non-modally, so the button's modal result alone has to lead to closing and
  // freeing.
  form->OkBtn->Click();
  Application->ProcessMessages();
  EXPECT_EQ(Host.Closed.size(), 1u);
}

TEST_F(MainBaseFormTest, WindowWithoutHostObjectGoesQuietly) {
  // With no host there is no one to tell, and this must not bring up an error box either.
  auto* form = CreateComponent<TfrmTestService>("111", nullptr, ServiceGUIDText, "ICON1");
  form->Free();
  EXPECT_TRUE(Host.Closed.empty());
  EXPECT_TRUE(Boxes.Shown.empty());
}

struct HostAnswerCase {
  int Answer;
  std::string Message;  // empty: no box
};

// Lets GoogleTest print a case as its answer code instead of as raw bytes.
void PrintTo(const HostAnswerCase& c, std::ostream* os) { *os << c.Answer; }

class HostAnswerTest : public MainBaseFormTest, public ::testing::WithParamInterface<HostAnswerCase> {};

TEST_P(HostAnswerTest, ShownAsAnErrorBox) {
  // What the fake host will answer when the window reports its end. Free has to show a bad answer
  // in a box, because a destructor should not throw.
  Host.ClosedAnswer = GetParam().Answer;
  TfrmTestService* form = Open();
  form->SetCaption("Общие Отчеты");
  form->Free();
  if (GetParam().Message.empty()) {
    EXPECT_TRUE(Boxes.Shown.empty());
    return;
  }
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  // The box names the service by the window's caption, followed by the text for the answer code on
  // a new line.
  EXPECT_EQ(Boxes.Shown[0].Text, "Сервис \"Общие Отчеты\"\r\n" + GetParam().Message);
  EXPECT_EQ(Boxes.Shown[0].Caption, "TMainBaseForm.Destroy");
  EXPECT_EQ(Boxes.Shown[0].Icon(), MB_ICONERROR);
}

// 2 and -1 stand for codes without a text of their own, above and below the known ones; both give
// the general message.
INSTANTIATE_TEST_SUITE_P(Cases, HostAnswerTest,
                         ::testing::Values(HostAnswerCase{shrOk, ""}, HostAnswerCase{shrErrorOfLoading, "Ошибка загрузки"},
                                           HostAnswerCase{shrNotFound, "Не найден"},
                                           HostAnswerCase{2, "Неизвестная ошибка"},
                                           HostAnswerCase{-1, "Неизвестная ошибка"}));

TEST_F(MainBaseFormTest, HostDrivesTheWindowThroughItsInterface) {
  TfrmTestService* form = Open();
  // The cast starts from a plain form pointer and crosses over to the interface, so it works only
  // if the window class really implements it.
  auto* service = dynamic_cast<IServiceForm*>(static_cast<TForm*>(form));
  ASSERT_NE(service, nullptr);
  // The base class merely shows a box with its own name here.
  service->RefreshData();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "TMainBaseForm.RefreshData!");
  // The package name contains the schema, so it must follow the change.
  service->SetShema("OTHER");
  EXPECT_EQ(form->Shema, "OTHER");
  EXPECT_EQ(form->PARAM_PACK->PackageName(), "OTHER.PARAM_PACK");
  service->SetSession(nullptr);
  EXPECT_EQ(form->OraQuery1->Session(), nullptr);
  form->Free();
}

TEST_F(MainBaseFormTest, TraceFileIsNamedByTheDay) {
  TfrmTestService* form = Open();
  std::string expected = IncludeTrailingPathDelimiter(GetHostProgramDir()) + "Trace/trace_reports_" +
                         FormatDateTime("yyyy_mm_dd", Date()) + ".log";
  EXPECT_EQ(form->GetTraceFileName(), expected);
  // Makes sure that the date in the name starts with a four-digit year.
  EXPECT_NE(expected.find("trace_reports_20"), std::string::npos);
  form->Free();
}

}  // namespace
