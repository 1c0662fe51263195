#include "ConsoleCommands.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "ActCommand.h"
#include "ConsoleAnswers.h"
#include "ConsoleHost.h"
#include "DemoGenerator.h"
#include "MessageBoxService.h"
#include "OraSession.h"
#include "Pickers.h"
#include "RunCommand.h"
#include "SysUtils.h"

// --- Options ------------------------------------------------------------------------

std::string ConsoleUsage() {
  return "usage: zkconsole [OPTIONS] COMMAND [ARGS]\n"
         "\n"
         "Commands:\n"
         "  list [PLUGIN [SERVICE [REPORT]]]  the plug-ins and their services; with PLUGIN its\n"
         "                                    services, reports and rights; narrowed by SERVICE\n"
         "                                    and REPORT (GUID, name or index)\n"
         "  open PLUGIN [SERVICE]             opens the service's window with the rights string,\n"
         "                                    then closes it (SERVICE may be left out when the\n"
         "                                    plug-in has one service)\n"
         "  run PLUGIN [SERVICE] RUN-OPTIONS   runs reports in the service's window (see below)\n"
         "  mail PLUGIN [SERVICE] --list|--send|--delete [--folder DIR] [--address ADDR]\n"
         "                                    the reports prepared for e-mail in the send folder\n"
         "                                    (DIR, default: the window's): lists them, sends them\n"
         "                                    through the window's sending of a folder (e.g. again\n"
         "                                    after a failed --send) or deletes them; --address\n"
         "                                    takes only that address's folder\n"
         "  act PLUGIN [SERVICE] ACTION [--set NAME=VALUE] [--locate DATA:FIELD=VALUE] [--pick KEYS]\n"
         "                                    runs a window's action by its name (group upkeep):\n"
         "                                    controls set and records located first, pickers\n"
         "                                    answered by row keys (\"*\" all, \"-\" cancel)\n"
         "  help                              this text\n"
         "\n"
         "Options:\n"
         "  --plugins DIR    the plug-in folder (default: the built plug-ins, <bin>/../plugins)\n"
         "  --db FILE        the SQLite database (default: <bin>/zk_demo.db, made when missing)\n"
         "  --schema NAME    the schema handed to the windows (default: the database's own)\n"
         "  --rights STRING  the user's rights string (default: every right granted)\n"
         "  --answers FILE   answers of message boxes and dialogs, one a line:\n"
         "                     box Yes\n"
         "                     dialog TfrmSelect edtFind=Ivanov click=btnFind\n"
         "                     picker 12,15   (a picker's rows by their keys; \"*\" all, \"-\" cancels)\n"
         "                   without it a terminal is asked, otherwise the default answer is taken\n"
         "  -h, --help       this text\n"
         "\n"
         "Run options (after PLUGIN [SERVICE]):\n"
         "  --report KEY      a report to run (index, GUID or name); repeatable\n"
         "  --check WHAT      master records to check: all, none, IDs (12,15) or filter:CONDITION\n"
         "  --records NAME    the data set of the master records (default: the first with RCHECK)\n"
         "  --period \"B;E\"    the report period: \"01.01.2024;31.03.2024\" (an end without a time\n"
         "                    is the end of that day) or \"01.03.2024 12:00;31.03.2024 18:00\"\n"
         "  --set NAME=VALUE  a control of the window or of a parameter page; repeatable\n"
         "  --mode MODE       show, print, save or email (default: show)\n"
         "  --folder DIR      the saving folder (save) or the send folder (email)\n"
         "  --address ADDR    email: every report goes to this address (this run only; the\n"
         "                    window's stored addresses are kept)\n"
         "  --send            email: sends the prepared reports afterwards, telling each letter,\n"
         "                    attempt and wait; what did not go out stays for \"mail --send\"\n"
         "  --keep            the --set values are stored as the window's choices (without it\n"
         "                    they hold for this run only; the run names the stored ones it uses)\n"
         "  --from FILE       run options from a file, one a line without the dashes\n"
         "\n"
         "\n"
         "Show opens the workbook with the viewer command, print prints it with the print\n"
         "command ([COM_SETTINGS] ViewerCommand and PrintCommand of Settings.ini; defaults:\n"
         "xdg-open, and LibreOffice's soffice --headless -p / --pt PRINTER).\n"
         "\n"
         "Exit codes: 0 done, 1 failure (also a report not made, not saved or refused, an\n"
         "action whose window failed or refused it: an error, or a warning not put right in\n"
         "its dialog by OK),\n"
         "2 bad command line or answers file, 3 unknown plug-in, service or report.\n";
}

namespace {

// Limits on the number of operands. For commands that take their own options the count includes
// those options, since the parser stores them as operands too.
struct TCommandShape {
  const char* Name;
  size_t MinOperands, MaxOperands;
};

// SIZE_MAX leaves the upper end open where options land among the operands; RunOpen counts the
// real operands again once it has split the options off. A command added here and not handled in
// RunConsole would go to RunOpen.
constexpr TCommandShape Commands[] = {
    {"list", 0, 3}, {"open", 1, 2}, {"run", 1, SIZE_MAX}, {"mail", 1, SIZE_MAX}, {"act", 2, SIZE_MAX}, {"help", 0, 0}};

// Commands whose own options follow their operands.
bool TakesOwnOptions(const std::string& Command) { return Command == "run" || Command == "mail" || Command == "act"; }

// Points into Options, so the caller writes the value straight through the result. Null means "no
// plain text field", which covers unknown names and also --rights, whose field must tell "not
// given" from a given value.
std::string* OptionField(TConsoleOptions& Options, const std::string& Name) {
  if (Name == "--plugins") return &Options.PluginDir;
  if (Name == "--db") return &Options.Database;
  if (Name == "--schema") return &Options.Schema;
  if (Name == "--answers") return &Options.Answers;
  return nullptr;
}

// Runs after the whole line is parsed, since options may stand before or after the command word.
// For example "list A B C D" has four operands against a maximum of three and is refused.
void CheckCommand(const TConsoleOptions& Options) {
  for (const TCommandShape& shape : Commands) {
    if (Options.Command != shape.Name) continue;
    if (Options.Operands.size() < shape.MinOperands)
      throw EUsageError("\"" + Options.Command + "\" needs more arguments");
    if (Options.Operands.size() > shape.MaxOperands)
      throw EUsageError("too many arguments for \"" + Options.Command + "\"");
    return;
  }
  // Reached only when no table entry matched; an empty command means that no command word was
  // seen.
  throw EUsageError(Options.Command.empty() ? "no command given" : "unknown command \"" + Options.Command + "\"");
}

}  // namespace

// Accepts both "--db=FILE" and "--db FILE". Only the first '=' splits, so "--db=a=b" gives "a=b".
// In the second form i is moved onto the value, so that the caller's loop steps past it; the value
// is taken whatever it looks like, even with leading dashes.
std::string OptionValue(const std::vector<std::string>& Args, size_t& i) {
  const std::string& arg = Args[i];
  const size_t eq = arg.find('=');
  if (eq != std::string::npos) return arg.substr(eq + 1);
  if (i + 1 < Args.size()) return Args[++i];
  throw EUsageError(arg + " needs a value");
}

// Works in two passes: every argument is checked for UTF-8 before any is interpreted, so the error
// can name the argument by its position, counted from 1. Raises EUsageError for everything it
// refuses.
TConsoleOptions ParseConsoleOptions(const std::vector<std::string>& Args) {
  // Every value reaches a window, a file or the database as text: a command
  // line from a terminal in another code page is refused where it is wrong.
  for (size_t i = 0; i < Args.size(); ++i)
    if (const size_t bad = Utf8InvalidAt(Args[i]); bad != std::string::npos)
      throw EUsageError("argument " + std::to_string(i + 1) + " (\"" + Utf8Repaired(Args[i]) +
                        "\") is not UTF-8 at byte " + std::to_string(bad + 1) + " (0x" +
                        IntToHex(static_cast<unsigned char>(Args[i][bad]), 2) + "): give it in UTF-8");
  TConsoleOptions options;
  // The loop's meaning changes once the command is known. In "--db a.db run P --report 1" the --db
  // pair sets the database, "run" becomes the command, and "P", "--report" and "1" are all stored
  // unread as operands. Console options must therefore stand before run, mail or act.
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    if (TakesOwnOptions(options.Command) && arg != "-h" && arg != "--help") {  // the command's own options follow
      options.Operands.push_back(arg);
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      // Returns at once, without CheckCommand, so "open --help" shows the help although open lacks
      // its plug-in. Operands gathered so far are dropped.
      options.Command = "help";
      options.Operands.clear();
      return options;
    }
    // The first plain word becomes the command and later ones its operands. A lone "-" counts as a
    // word, not as an option.
    if (!arg.starts_with("-") || arg == "-") {
      (options.Command.empty() ? options.Command : options.Operands.emplace_back()) = arg;
      continue;
    }
    size_t eq = arg.find('=');
    std::string name = arg.substr(0, eq);
    std::string* field = OptionField(options, name);
    // The name is settled before the value is fetched, so a mistyped option at the end of the line
    // is reported as unknown and not as lacking a value.
    if (!field && name != "--rights") throw EUsageError("unknown option " + name);
    std::string value = OptionValue(Args, i);
    if (name == "--schema" && value.find_first_of("\r\n") != std::string::npos)
      throw EUsageError("--schema must not hold a line break (CR or LF)");  // it names settings sections
    if (field)
      *field = value;
    else if (value.empty())
      throw EUsageError("--rights needs a rights string (leave the option out to grant every right)");
    else
      options.Rights = value;
  }
  CheckCommand(options);
  return options;
}

// --- Finding plug-ins, services and reports ------------------------------------------

std::string DefaultPluginDir() { return ExtractFileDir(GetModuleDir()) + PathDelim + "plugins"; }

// Used only when --db is left out. OpenDatabase creates or remakes the file at this path alone; a
// database named by the operator is never written by it.
std::string DefaultDatabase() { return GetModuleDir() + PathDelim + "zk_demo.db"; }

// Looks at the folder itself, not at subfolders. The error code passed to the iterator makes a
// missing or unreadable folder give an empty list instead of an exception.
std::vector<std::string> PluginFiles(const std::string& Folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Folder, ec)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.starts_with("lib") && name.ends_with(".so"))
      files.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting keeps listings stable and makes the first match in
  // FindPluginFile the same on every run.
  std::sort(files.begin(), files.end());
  return files;
}

// Finds a plug-in by its name in Folder, ignoring case, or takes a path as it stands. The names
// passed over are collected so that the error can list what the folder does hold.
std::string FindPluginFile(const std::string& Folder, const std::string& Plugin) {
  // A slash marks a path, so "./libx.so" bypasses Folder and the "lib*.so" naming rule. A file
  // name without a slash is compared with the plug-in names instead.
  if (Plugin.find('/') != std::string::npos) {
    if (!FileExists(Plugin)) throw ENotFound("No plug-in file \"" + Plugin + "\"");
    return Plugin;
  }
  std::vector<std::string> files = PluginFiles(Folder);
  std::string known;
  for (const std::string& file : files) {
    if (SameText(TPluginLibrary::PluginName(file), Plugin)) return file;
    known += (known.empty() ? "" : ", ") + TPluginLibrary::PluginName(file);
  }
  throw ENotFound("No plug-in \"" + Plugin + "\" in " + Folder +
                  (known.empty() ? " (the folder holds no plug-ins)" : " (plug-ins: " + known + ")"));
}

namespace {

// The position of the item whose GUID or name is the key (any case), or
// whose index the key is; -1 when none.
template <class T>
int FindByKey(const std::vector<T>& Items, const std::string& Key) {
  // GUIDs and names of all items are tried before the key is read as an index, so an item named
  // "2" wins over the item at index 2. With duplicate names the first one is taken.
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameText(Items[i].GUID, Key) || SameText(Items[i].Name, Key)) return static_cast<int>(i);
  int index = -1;
  if (TryStrToInt(Key, index) && index >= 0 && index < static_cast<int>(Items.size())) return index;
  return -1;
}

}  // namespace

// The result refers to an element of Services and is valid only while that vector lives unchanged.
// IndexIn relies on its being the element itself and not a copy.
const TServiceInfo& FindService(const std::vector<TServiceInfo>& Services, const std::string& Key) {
  int index = FindByKey(Services, Key);
  if (index < 0) throw ENotFound("No service \"" + Key + "\" (see zkconsole list PLUGIN)");
  return Services[static_cast<size_t>(index)];
}

// Gives the position rather than the report, because the listing prints the index along with the
// report.
int FindReport(const TServiceInfo& Service, const std::string& Key) {
  int index = FindByKey(Service.Reports, Key);
  if (index < 0) throw ENotFound("The service \"" + Service.Name + "\" has no report \"" + Key + "\"");
  return index;
}

// One '1' more than the service has rights: three rights give "1111", and none still gives "1", so
// the string is never empty.
std::string AllRightsGranted(const TServiceInfo& Service) { return std::string(Service.Rights.size() + 1, '1'); }

// --- Commands ---------------------------------------------------------------------------

namespace {

void PrintReport(std::ostream& Out, const TReportInfo& Report, size_t Index) {
  Out << "      [" << Index << "] " << Report.GUID << "  " << Report.Name;
  if (Report.Hint != Report.Name) Out << " - " << Report.Hint;
  Out << "\n";
}

// Without Details only the heading line is printed; RunList uses that to put a single report under
// its service.
void PrintService(std::ostream& Out, const TServiceInfo& Service, size_t Index, bool Details) {
  Out << "  [" << Index << "] " << Service.GUID << "  " << Service.Name << "\n";
  if (!Details) return;
  Out << "      menu: " << Service.Caption << "; icon: " << Service.IconName
      << (Service.HasIcon ? "" : " (not in the plug-in)") << "\n";
  Out << "    reports: " << Service.Reports.size() << "\n";
  for (size_t i = 0; i < Service.Reports.size(); ++i) PrintReport(Out, Service.Reports[i], i);
  Out << "    rights: " << Service.Rights.size() << "\n";
  for (const TRightInfo& right : Service.Rights) Out << "      " << right.Id << " " << right.Name << "\n";
}

void PrintPlugin(std::ostream& Out, const TPluginLibrary& Plugin, const std::vector<TServiceInfo>& Services,
                 bool Details) {
  Out << Plugin.Name() << " (" << Plugin.FileName() << ")\n";
  for (size_t i = 0; i < Services.size(); ++i) PrintService(Out, Services[i], i, Details);
}

// Subtracts addresses, so Service must be an element of this very vector; a copy would give a
// meaningless number.
size_t IndexIn(const std::vector<TServiceInfo>& Services, const TServiceInfo& Service) {
  return static_cast<size_t>(&Service - Services.data());
}

// Every plug-in of the folder with its services; files that are no plug-in
// are named on Err and skipped.
int ListAll(TConsoleIO& IO, const std::string& Folder) {
  std::vector<std::string> files = PluginFiles(Folder);
  if (files.empty()) IO.Out << "No plug-ins in " << Folder << "\n";
  for (const std::string& file : files) {
    // The try stands inside the loop so that one unreadable file does not end the listing. Only
    // EPluginError is skipped; anything else ends the command. Skipped files do not change the
    // exit code.
    try {
      TPluginLibrary plugin(file);
      PrintPlugin(IO.Out, plugin, plugin.Services(), false);
    } catch (const EPluginError& e) {
      IO.Err << "zkconsole: skipped: " << e.Message() << "\n";
    }
  }
  return ExitOk;
}

// Each further operand narrows the output: none lists the folder, one shows a plug-in in full, two
// a service in full, three a single report. CheckCommand has already capped the count at three.
int RunList(const TConsoleOptions& Options, TConsoleIO& IO, const std::string& Folder) {
  const std::vector<std::string>& ops = Options.Operands;
  if (ops.empty()) return ListAll(IO, Folder);
  TPluginLibrary plugin(FindPluginFile(Folder, ops[0]));
  std::vector<TServiceInfo> services = plugin.Services();
  if (ops.size() == 1) {
    PrintPlugin(IO.Out, plugin, services, true);
    return ExitOk;
  }
  const TServiceInfo& service = FindService(services, ops[1]);
  // Looked up before anything is printed, so an unknown report gives the error alone and no half
  // listing. FindReport throws rather than returning a negative number, which leaves -1 free to
  // mean "no report asked for".
  int report = ops.size() > 2 ? FindReport(service, ops[2]) : -1;
  IO.Out << plugin.Name() << " (" << plugin.FileName() << ")\n";
  if (report < 0) {
    PrintService(IO.Out, service, IndexIn(services, service), true);
    return ExitOk;
  }
  PrintService(IO.Out, service, IndexIn(services, service), false);
  PrintReport(IO.Out, service.Reports[static_cast<size_t>(report)], static_cast<size_t>(report));
  return ExitOk;
}

// The session of the database; the default demo database is made first
// when it is missing, any other must exist.
std::unique_ptr<TOraSession> OpenDatabase(const TConsoleOptions& Options, TConsoleIO& IO) {
  std::string path = Options.Database.empty() ? DefaultDatabase() : Options.Database;
  // Must come before the file checks below: a server's connect string is not a path, and
  // FileExists would report it as a missing database.
  if (IsServerDatabase(path)) {  // postgresql://...: the server's schema must exist
    auto session = std::make_unique<TOraSession>(nullptr);
    session->SetName("ConsoleSession");
    session->SetConnectString(path);
    session->Connect();
    return session;
  }
  if (!FileExists(path)) {
    if (!Options.Database.empty()) throw EConsoleError("No database \"" + path + "\"");
    IO.Out << "Creating the demo database " << path << " ..." << std::endl;
    // A false result means that another process finished the file first. That is no failure, and
    // the session below opens whichever file is there.
    if (!MakeDemoDatabase(path, TDemoOptions{})) IO.Out << "Another console made it first: using that" << std::endl;
  } else if (const int stamp = DatabaseSchemaVersion(path); stamp != DemoSchemaVersion()) {
    const std::string made = stamp == 0 ? "by an older program (it has no schema stamp)"
                                        : "for another schema (stamp " + std::to_string(stamp) + ", this program's " +
                                              std::to_string(DemoSchemaVersion()) + ")";
    // A stamp that differs from this program's is treated by ownership. A file given with --db
    // only brings a warning and is opened as it is; the default demo file is rebuilt.
    if (!Options.Database.empty()) {
      // The operator's own database is never touched.
      IO.Err << "zkconsole: the database \"" << path << "\" was made " << made
             << ": tables this program reads may be missing. Make it again with \"zk_demo_db --out " << path
             << "\" (this replaces the file), or run the program it was made with." << std::endl;
    } else {
      IO.Out << "Remaking the demo database " << path << ": it was made " << made << " ..." << std::endl;
      if (!MakeDemoDatabase(path, TDemoOptions{})) IO.Out << "Another console remade it first: using that" << std::endl;
    }
  }
  auto session = std::make_unique<TOraSession>(nullptr);
  session->SetName("ConsoleSession");
  session->SetConnectString("sqlite:" + path);
  session->Connect();
  return session;
}

// The operator of boxes and dialogs for the time of a command: answers of
// the scenario first, then the terminal when interactive.
class TConsoleOperator {
 public:
  TConsoleOperator(TConsoleIO& IO, const TScenario& Scenario)
      : FBoxes(IO.Out, IO.In, IO.Interactive), FDialogs(IO.Out, IO.In, IO.Interactive) {
    // Answers are queued in file order and separately for boxes, dialogs and pickers, so the order
    // between, say, a box and a dialog in the scenario has no effect.
    for (int answer : Scenario.Boxes) FBoxes.Answer(answer);
    for (const TDialogAnswer& answer : Scenario.Dialogs) FDialogs.Queue(answer);
    for (const auto& pick : Scenario.Picks) FPicks.Answers.push_back(pick);
    // With no picks in the scenario the current picker driver stays installed and is merely
    // remembered, so the destructor can put it back in either case.
    FPreviousPicks = Scenario.Picks.empty() ? PickerLib::PickerDriver() : PickerLib::SetPickerDriver(&FPicks);
    FPreviousBoxes = SetMessageBoxService(&FBoxes);
    FPreviousDialogs = SetModalDriver(&FDialogs);
  }
  // Runs before the members are destroyed, so the global services stop pointing at FBoxes,
  // FDialogs and FPicks while these still exist.
  ~TConsoleOperator() {
    PickerLib::SetPickerDriver(FPreviousPicks);
    SetModalDriver(FPreviousDialogs);
    SetMessageBoxService(FPreviousBoxes);
  }
  // The installed drivers are addresses of this object's members. A copy would not be the
  // installed one, yet its destructor would still reset the globals.
  TConsoleOperator(const TConsoleOperator&) = delete;
  TConsoleOperator& operator=(const TConsoleOperator&) = delete;

 private:
  TConsoleMessageBoxes FBoxes;
  TConsoleModalDriver FDialogs;
  IMessageBoxService* FPreviousBoxes;
  IModalDriver* FPreviousDialogs;
  PickerLib::TScriptedPickerDriver FPicks;
  PickerLib::IPickerDriver* FPreviousPicks;
};

// Lets the service be left out only when there is no choice to make. A plug-in with no services is
// refused here as well, which keeps front() valid.
const TServiceInfo& OnlyService(const TPluginLibrary& Plugin, const std::vector<TServiceInfo>& Services) {
  if (Services.size() != 1)
    throw EUsageError("The plug-in " + Plugin.Name() + " has " + std::to_string(Services.size()) +
                      " services: name one (see zkconsole list " + Plugin.Name() + ")");
  return Services.front();
}

// Serves open, run, mail and act. Everything that can be refused from the command line is parsed
// before the plug-in is loaded or a database created. The locals depend on each other: at the end
// the host goes first, then the operator, the stored choices, the session, and the plug-in last.
int RunOpen(const TConsoleOptions& Options, TConsoleIO& IO, const std::string& Folder) {
  // run: PLUGIN [SERVICE], then the run's options.
  std::vector<std::string> ops = Options.Operands;
  std::vector<std::string> runArgs;
  const bool act = Options.Command == "act";
  if (TakesOwnOptions(Options.Command)) {
    // Splits at the first operand starting with "--": "P S --report 1" leaves P and S as operands
    // and hands "--report" and "1" to the command's parser. The tail is copied before it is
    // erased.
    auto first = std::find_if(ops.begin(), ops.end(), [](const std::string& op) { return op.starts_with("--"); });
    runArgs.assign(first, ops.end());
    ops.erase(first, ops.end());
    // CheckCommand counted options as operands, so "act P --set A=1" passed there; only now does
    // it show that the action is missing. The check also guarantees that ops is not empty for the
    // lines below.
    if (ops.size() < (act ? 2u : 1u) || ops.size() > (act ? 3u : 2u))
      throw EUsageError(Options.Command + " needs PLUGIN [SERVICE]" + (act ? " ACTION" : "") + " before its options");
  }
  const TActOptions actOptions = act ? ParseActOptions(ops.back(), runArgs) : TActOptions{};
  // The action is the last operand. Once it is removed ops holds PLUGIN [SERVICE] for every
  // command, so "act P A" leaves one operand and takes the plug-in's only service.
  if (act) ops.pop_back();
  const TRunOptions runOptions = Options.Command == "run" ? ParseRunOptions(runArgs) : TRunOptions{};
  const TMailOptions mailOptions = Options.Command == "mail" ? ParseMailOptions(runArgs) : TMailOptions{};
  TPluginLibrary plugin(FindPluginFile(Folder, ops[0]));
  std::vector<TServiceInfo> services = plugin.Services();
  const TServiceInfo& service = ops.size() > 1 ? FindService(services, ops[1]) : OnlyService(plugin, services);
  // Read before the database is opened, so a faulty answers file stops the command before a demo
  // database is made.
  TScenario scenario = Options.Answers.empty() ? TScenario{} : ReadScenario(Options.Answers);

  // The windows' default send folder lies in the current folder and is made
  // when they read it; unless something went into it, it goes again.
  struct TDefaultSendFolder {
    std::filesystem::path Folder = std::filesystem::current_path() / "Out";
    // Noted before the window opens. A folder that was there beforehand is left alone, even when
    // it is empty.
    bool Existed = std::filesystem::exists(Folder);
    // Runs on failure as well. The calls take an error code because an exception leaving a
    // destructor would end the program; a folder that cannot be removed simply stays.
    ~TDefaultSendFolder() {
      std::error_code ec;
      if (!Existed && std::filesystem::is_directory(Folder, ec) && std::filesystem::is_empty(Folder, ec))
        std::filesystem::remove(Folder, ec);
    }
  } defaultSendFolder;
  std::unique_ptr<TOraSession> session = OpenDatabase(Options, IO);
  std::string schema = Options.Schema.empty() ? session->Schema() : Options.Schema;
  // Declared before the host: the window is gone when its stored choices are put back.
  std::optional<TStoredChoices> storedChoices;
  // The third argument is true when --set values were given without --keep, the case in which they
  // must hold for this run only.
  if (Options.Command == "run")
    storedChoices.emplace(schema, plugin.FileName(), !runOptions.Values.empty() && !runOptions.Keep, IO.Out);
  // Installed before the window is opened, because boxes and dialogs may already come up while it
  // opens.
  TConsoleOperator player(IO, scenario);
  // Stays null for open and act, and the null is what later tells open that there is nothing to
  // run. For mail it is built with default run options.
  std::unique_ptr<TReportRunner> runner;
  if (Options.Command == "run" || Options.Command == "mail") runner = std::make_unique<TReportRunner>(runOptions, IO);
  TConsoleHost host(session.get(), schema);

  std::string mode = Options.Rights.value_or(AllRightsGranted(service));
  IO.Out << "Opening " << plugin.Name() << " / " << service.Name << " (schema " << schema << ", rights \"" << mode
         << "\")" << std::endl;
  TForm* form = nullptr;
  try {
    form = host.OpenService(plugin, service.GUID, mode);
  } catch (const EScenarioError&) {
    // Passed on unwrapped so that RunConsole still sees its type and returns ExitUsage. Other
    // exceptions of the Exception family are wrapped below to name the service.
    throw;
  } catch (const Exception& e) {
    throw EConsoleError("The window of \"" + service.Name + "\" did not open:\n" + e.Message());
  }
  IO.Out << "Opened the window \"" << form->Caption() << "\" (" << form->ClassName() << ")" << std::endl;
  int code = ExitOk;
  try {
    if (act)
      code = RunAction(*form, actOptions, IO);
    else if (runner)
      code = Options.Command == "mail" ? runner->Mail(*form, mailOptions) : runner->Run(*form, service);
  } catch (...) {
    // The window closes as the operator closes it, before the failure is told;
    // what goes wrong while it closes is told too, never lost.
    try {
      // A second failure while closing is reported and swallowed here, so that it cannot replace
      // the first one.
      host.CloseService(form);
    } catch (const std::exception& e) {
      IO.Err << "zkconsole: the window failed while closing: " << StringReplace(e.what(), "\r\n", "\n") << "\n";
    }
    // Must stay outside the inner handler: here it rethrows the failure of the action or run,
    // whereas inside it would rethrow the one from closing.
    throw;
  }
  // A refusal to close overrides the result, so a run whose reports all succeeded still ends with
  // ExitFailure.
  if (!host.CloseService(form)) {
    IO.Out << "The window refused to close; the console frees it" << std::endl;
    return ExitFailure;
  }
  IO.Out << "Closed the window" << std::endl;
  return code;
}

}  // namespace

// The boundary for errors: each exception becomes a message on Err and an exit code, and none
// reaches the caller from the work inside. The specific handlers stand before the std::exception
// one, which would otherwise take their cases and lose the distinct codes.
int RunConsole(const std::vector<std::string>& Args, TConsoleIO& IO) {
  try {
    TConsoleOptions options = ParseConsoleOptions(Args);
    if (options.Command == "help") {
      IO.Out << ConsoleUsage();
      return ExitOk;
    }
    // Unattended runs take the scenario's answers, never the terminal.
    TConsoleIO io{IO.Out, IO.Err, IO.In, IO.Interactive && options.Answers.empty()};
    std::string folder = options.PluginDir.empty() ? DefaultPluginDir() : options.PluginDir;
    // CheckCommand has refused unknown commands and help has returned above, so whatever is not
    // "list" is one of the four that open a window.
    return options.Command == "list" ? RunList(options, io, folder) : RunOpen(options, io, folder);
  } catch (const EUsageError& e) {
    IO.Err << "zkconsole: " << e.Message() << "\nTry \"zkconsole --help\".\n";
    return ExitUsage;
  } catch (const EScenarioError& e) {
    IO.Err << "zkconsole: " << e.Message() << "\n";
    return ExitUsage;
  } catch (const ENotFound& e) {
    IO.Err << "zkconsole: " << e.Message() << "\n";
    return ExitNotFound;
  } catch (const std::exception& e) {
    // Messages may carry Windows line ends; they are reduced to plain newlines for the terminal.
    IO.Err << "zkconsole: " << StringReplace(e.what(), "\r\n", "\n") << "\n";
    return ExitFailure;
  } catch (...) {
    IO.Err << "zkconsole: unknown failure\n";
    return ExitFailure;
  }
}
