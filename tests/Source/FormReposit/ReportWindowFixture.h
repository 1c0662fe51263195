// What the report-list window tests share: a host that answers the
// handshake with a session over the demo database, a small report module
// that implements IEXLReportDM over a real workbook component, a service
// window with a client list and three reports, and a local SMTP server.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

extern char** environ;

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

// --- The report module -----------------------------------------------------------------------

// What the fake modules were asked to do, in order ("Show", "Series 1/3",
// "Print 2 -1", "Save <file>").
inline std::vector<std::string>& ModuleCalls() {
  static std::vector<std::string> calls;
  return calls;
}

// A one-sheet template workbook, made once per test program.
inline const std::string& FakeTemplate() {
  static const std::string name = [] {
    const std::string file = GetTempDir() + "zk_fake_template_" + std::to_string(::getpid()) + ".xlsx";
    TWorkbook book;
    book.AddSheet("Report").SetValue(1, 1, TXLValue(std::string("Отчет")));
    book.SaveToFile(file);
    return file;
  }();
  return name;
}

// A report module over a real workbook component: showing and printing go
// through the component's viewer and print commands, saving writes the
// workbook.
class TFakeReport : public IEXLReportDM {
 public:
  TFakeReport() : FReport(nullptr) { FReport.SetTemplate(FakeTemplate()); }

  bool Empty = false;
  bool Prepared = true;
  bool SeriesGoesOn = true;
  std::string SaveFailure;  // a build that raises this text

  void SetOnSaveError(TSaveErrorEvent Handler) override { FOnSaveError = std::move(Handler); }
  void SetPeriod(TDateTime, TDateTime) override {}
  void SetDataSet(TDataSet* ADataSet) override { FDataSet = ADataSet; }
  void SetMasterDataSet(TDataSet*) override {}
  void SetReportParams(const TStringList&) override {}
  void SetShowProgress(bool) override {}
  void SetQuiet(bool) override {}
  void SetKeepOldFile(bool) override {}
  std::string GetTitle() override { return FTitle; }
  void SetTitle(const std::string& Value) override { FTitle = Value; }
  bool IsEmpty() override { return Empty; }
  bool IsPrepared() override { return Prepared; }
  std::string GetName() override { return "TFakeReport"; }
  TDataSet* GetDataSet() override { return FDataSet; }
  void Prepare() override {}
  void Show() override {
    ModuleCalls().push_back("Show");
    FReport.Show();
  }
  bool ShowInSeries(int AIndex, int ACount) override {
    ModuleCalls().push_back("Series " + std::to_string(AIndex) + "/" + std::to_string(ACount));
    FReport.Show();
    return SeriesGoesOn;
  }
  void SetAutoPrint(int ACopies, int APrinterIndex) override {
    ModuleCalls().push_back("Print " + std::to_string(ACopies) + " " + std::to_string(APrinterIndex));
    FReport.AutoPrint = true;
    FReport.Copies = ACopies;
  }
  bool SaveToFile(const std::string& AFileName) override {
    ModuleCalls().push_back("Save " + AFileName);
    if (!SaveFailure.empty()) {
      if (FOnSaveError) FOnSaveError(SaveFailure, nullptr);
      throw Exception(SaveFailure);
    }
    FReport.Show(AFileName);
    FSaved = AFileName;
    return true;
  }
  bool SaveToFolder(const std::string&, const std::string&) override { return false; }
  std::string GetSavedFileName() override { return FSaved; }
  TDBItemListEx* GetItemList() override { return nullptr; }

 private:
  TEXLReport FReport;
  TSaveErrorEvent FOnSaveError;
  TDataSet* FDataSet = nullptr;
  std::string FTitle, FSaved;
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

// --- The SMTP server -----------------------------------------------------------------------------

inline const char* const Python = "/usr/bin/python3";

inline bool SmtpSinkAvailable() {
  static const bool available =
      std::system((std::string(Python) + " -c 'import aiosmtpd' >/dev/null 2>&1").c_str()) == 0;
  return available;
}

// tests/platform/dialogkit/smtp_sink.py on a free port of 127.0.0.1; every
// letter it takes lands in Folder (NNN.files/ holds the attachments).
class TSmtpSink {
 public:
  TSmtpSink(const fs::path& Folder, const std::vector<std::string>& Options) : FFolder(Folder) {
    fs::create_directories(Folder);
    std::vector<std::string> args = {Python, std::string(ZK_SOURCE_DIR) + "/tests/platform/dialogkit/smtp_sink.py",
                                     "--dir", Folder.string(), "--lifetime", "60"};
    args.insert(args.end(), Options.begin(), Options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&FPid, Python, &actions, nullptr, argv.data(), environ) != 0) FPid = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char c;
    while (FPid > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    Port = line.empty() ? 0 : std::stoi(line);
  }
  ~TSmtpSink() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
  TSmtpSink(const TSmtpSink&) = delete;
  TSmtpSink& operator=(const TSmtpSink&) = delete;

  int Port = 0;
  // The attachment folders of the letters taken, in order.
  std::vector<fs::path> Letters() const {
    std::vector<fs::path> letters;
    for (int n = 1;; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%03d.files", n);
      if (!fs::exists(FFolder / name)) return letters;
      letters.push_back(FFolder / name);
    }
  }

 private:
  fs::path FFolder;
  pid_t FPid = 0;
};

// The names inside a zip archive.
inline std::vector<std::string> ZipNames(const fs::path& Archive) {
  const std::string command = std::string(Python) +
                              " -c 'import sys, zipfile; print(\"\\n\".join(zipfile.ZipFile(sys.argv[1]).namelist()))' \"" +
                              Archive.string() + "\"";
  std::vector<std::string> names;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string name(line);
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      if (!name.empty()) names.push_back(name);
    }
    ::pclose(pipe);
  }
  return names;
}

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
      Commands.push_back(command + (args.size() > 1 ? " " + args[1] : ""));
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
