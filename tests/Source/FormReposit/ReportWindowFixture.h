// What the report-list window tests share: a host that answers the
// handshake with a session over the demo database, a small report module
// that implements IEXLReportDM over a real workbook component, a service
// window with a client list and three reports, and a local SMTP server.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ComUnits/OraTestDatabase.h"
#include "../ComUnits/TestHostFolder.h"
#include "DBClient.h"
#include "FakeReport.h"
#include "SmtpSink.h"
#include "DialogDriver.h"
#include "EXLReport.h"
#include "Forms.h"
#include "MessageBoxService.h"
#include "Workbook.h"
#include "uApplicationMessaging.h"
#include "uBaseFormSettings.h"
#include "uDecoratedMainBaseForm1.h"
#include "uINIConfig.h"
#include "uZK_DecorBaseForm.h"

namespace fs = std::filesystem;

// --- The host -----------------------------------------------------------------------------

// The console's main window: answers the handshake with the session.
class TFakeHost {
 public:
  explicit TFakeHost(TOraSession* Session) : FForm(new TForm(nullptr)) {
    ResetHostHandshake();
    FConsole.IsConsole = true;
    FConsole.FileVerInfo.FileVersion = "4.1.0.0";
    FConsole.FileVerInfo.ProductVersion = "4.1";
    FSession.Shema = "ZK";
    FSession.Session = Session;
    SetWindowProcedure(FForm->Handle(), [this](TMessage& m) {
      if (m.Msg != WM_HOSTREQUEST) return;
      HWND client = reinterpret_cast<HWND>(m.WParam);
      WPARAM self = reinterpret_cast<WPARAM>(FForm->Handle());
      const bool ok = SendMessage(client, WM_CONSOLEINFO, self, reinterpret_cast<LPARAM>(&FConsole)) == HostAckSuccess &&
                      SendMessage(client, WM_HOSTSESSION, self, reinterpret_cast<LPARAM>(&FSession)) == HostAckSuccess;
      m.Result = HostAckCode(ok);
    });
    Application->SetMainForm(FForm.get());
  }
  ~TFakeHost() {
    Application->SetMainForm(nullptr);
    ResetHostHandshake();
  }

 private:
  std::unique_ptr<TForm> FForm;
  TConsoleInfo FConsole;
  THostSessionInfo FSession;
};

// --- The window ------------------------------------------------------------------------------

inline const TReportEntry TestReports[] = {
    {"{A0000000-0000-0000-0000-000000000001}", "Оборот по клиентам", "Обороты клиентов за период"},
    {"{A0000000-0000-0000-0000-000000000002}", "Остатки A/B", "Остатки на конец периода"},
    {"{A0000000-0000-0000-0000-000000000003}", "Реестр карт", "Карты клиентов"},
    {nullptr, nullptr, nullptr},
};

// A service window over a list of clients (NAME, E_MAIL, marks) with the
// three reports above and one parameter page each.
class TTestReportWindow : public TZK_DecorBaseForm {
  ZK_CLASS(TTestReportWindow, TZK_DecorBaseForm)

 public:
  TTestReportWindow() : TZK_DecorBaseForm("", nullptr, "{TEST-SERVICE}", "") {
    SetName("fmTestReports");
    Clients = new TClientDataSet(this);
    Clients->SetName("cdsClients");
    Clients->FieldDefs().Add("ROWID_QUERY", ftString, 10);
    Clients->FieldDefs().Add("RCHECK", ftString, 1);
    Clients->FieldDefs().Add("NAME", ftString, 60);
    Clients->FieldDefs().Add("E_MAIL", ftString, 100);
    Clients->CreateDataSet();
    for (int i = 1; i < ParamPages; ++i) {
      auto* page = new TTabSheet(this);
      page->SetPageControl(ParamPageControl);
      auto* box = new TGroupBox(this);
      box->SetParent(page);
      box->Align = alClient;
    }
  }

  using TDecoratedMainBaseForm_1::SetupLabel;
  static constexpr int ParamPages = 3;
  TClientDataSet* Clients;
  // The factory: a fresh fake module unless a test says otherwise.
  std::function<IEXLReportDMPtr(TRepCaptionItem*)> Factory = [this](TRepCaptionItem* Item) {
    auto report = std::make_shared<TFakeReport>();
    report->SetTitle(Item->Caption);
    LastReport = report.get();
    return report;
  };
  TFakeReport* LastReport = nullptr;
  std::vector<std::string> StepRecords;  // the record caption of every step

  void AddClient(const std::string& Name, const std::string& EMail, bool Marked) {
    Clients->AppendRecord({Variant("R" + std::to_string(Clients->RecordCount() + 1)), Variant(Marked ? "+" : "-"),
                           Variant(Name), EMail.empty() ? Variant::Null() : Variant(EMail)});
  }

  void FormCreate(TObject* Sender) override {
    TZK_DecorBaseForm::FormCreate(Sender);
    FillReportList(TestReports, 3, false);
    SetCurrentDataSet(Clients);
  }
  IEXLReportDMPtr FormReport(TRepCaptionItem* Item) override {
    StepRecords.push_back(Item->RecordCaption);
    IEXLReportDMPtr report = Factory(Item);
    if (report) report->SetOnSaveError([this](const std::string& Message, TObject*) { SaveErrorText = Message; });
    return report;
  }
  TDataSet* GetReportDataSet(TDataSet* DataSet, bool) override { return DataSet; }
};

// --- The fixture ----------------------------------------------------------------------------------

// A report window over the demo database in a host folder of its own: the
// operator's boxes and dialogs are scripted, the viewer and print commands
// recorded, the run guard's clock moved by hand.
class ReportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Home = TestHostFolder() + "/";
    Settings("COM_SETTINGS", "AutoSaveFolder", Home + "saved");
    Settings("COM_SETTINGS", "RepTempFldr", Home + "temp");
    Settings("E-MAIL", "SendRepFldr", Home + "send");
    ModuleCalls().clear();
    FilesForEMail().Clear();
    EXLReportSettings().ViewerCommand = "view";
    EXLReportSettings().PrintCommand = "print";
    EXLReportSettings().TempDir = Home;
    FKeptRunner = EXLCommandRunner();
    EXLCommandRunner() = [this](const std::string& command, const std::vector<std::string>& args, bool) {
      std::string line = command;
      for (const std::string& arg : args) line += " " + arg;
      Commands.push_back(line);
      return 0;
    };
    FPreviousDriver = SetDialogDriver(&Dialogs);
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    Window = CreateComponent<TTestReportWindow>();
    Window->Clock = [this] { return Now; };
  }
  void TearDown() override {
    if (Window) Window->Free();
    Host.reset();
    Session.reset();
    SetDialogDriver(FPreviousDriver);
    EXLCommandRunner() = FKeptRunner;
    FilesForEMail().Clear();
  }

  static void Settings(const std::string& Section, const std::string& Key, const std::string& Value) {
    GetSettingsIni().WriteString(Section, Key, Value);
  }
  // Shows the window, checks the reports given, and runs them one second
  // after the previous run.
  void Run(std::initializer_list<int> Reports) {
    if (!Window->Visible()) Window->Show();
    Window->DisSelBtnClick(nullptr);
    for (int line : Reports) Window->RepItemBox->SetChecked(line, true);
    Now += 2.0 / 86400;
    Window->RunReports();
  }
  // The lines of the last summary shown, empty when none was.
  std::vector<std::string> Summary() const {
    return Dialogs.ShownLists.empty() ? std::vector<std::string>() : Dialogs.ShownLists.back().Lines;
  }
  bool SummaryHas(const std::string& Text) const {
    for (const std::string& line : Summary())
      if (line.find(Text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Files(const std::string& Folder) const {
    std::vector<std::string> files;
    if (fs::exists(Folder))
      for (const auto& entry : fs::recursive_directory_iterator(Folder))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), Folder).string());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::string Home;
  TScriptedMessageBoxes Boxes;
  TScriptedDialogDriver Dialogs;
  std::vector<std::string> Commands;  // viewer and print commands with their workbook
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TTestReportWindow* Window = nullptr;
  TDateTime Now = EncodeDate(2024, 3, 5) + 0.5;

 private:
  TEXLCommandRunner FKeptRunner;
  IDialogDriver* FPreviousDriver = nullptr;
};
