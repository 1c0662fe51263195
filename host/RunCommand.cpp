/*
 * Drives a plug-in's report window from the command line through the controls an operator would
 * use. ParseRunOptions and ParseMailOptions turn arguments into option structures and refuse bad
 * ones. TReportRunner finds the window's parts by component name: Run sets them and clicks the run
 * button, while Mail lists, deletes or sends reports already prepared. Its TOperator meanwhile
 * receives the message boxes and dialogs, and what it collects helps decide the exit code.
 * TStoredChoices reads the stored settings when constructed and can put them back when destroyed,
 * so for that it must outlive the window.
 */
#include "RunCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <unordered_set>

#include "CheckLst.h"
#include "ConsoleAnswers.h"
#include "ConsoleHost.h"
#include "DB.h"
#include "DialogDriver.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "IniFiles.h"
#include "LangPack.h"
#include "MailSender.h"
#include "MessageBoxService.h"
#include "ReportSettings.h"
#include "ScrollDateTime.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {

// The options of a --from file: "report 0" stands for "--report 0".
std::vector<std::string> FileOptions(const std::string& FileName) {
  std::istringstream in(ReadConsoleFile(FileName, "run file"));
  std::vector<std::string> args;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Only the first blank splits the line, so "set Edit1=a b" becomes "--set" and "Edit1=a b". A
    // line without a blank, such as "send", yields a single argument.
    const size_t blank = line.find(' ');
    args.push_back("--" + line.substr(0, blank));
    if (blank != std::string::npos) args.push_back(Trim(line.substr(blank + 1)));
  }
  return args;
}

// Values that end in a settings file (folders, addresses, control values)
// hold no line break: it would split the stored line.
void RefuseLineBreak(const std::string& Name, const std::string& Value) {
  if (Value.find_first_of("\r\n") != std::string::npos)
    throw EUsageError(Name + " must not hold a line break (CR or LF)");
}

// Stores one option that has a value. --report and --set accumulate in the order given, while for
// the others the last one wins. Values are checked here, so a bad one is refused while the command
// line is being read.
void ApplyRunOption(TRunOptions& Options, const std::string& Name, const std::string& Value) {
  if (Name == "--report") {
    Options.Reports.push_back(Value);
  } else if (Name == "--check") {
    Options.Check = Value;
  } else if (Name == "--records") {
    RefuseLineBreak(Name, Value);
    Options.Records = Value;
  } else if (Name == "--period") {
    // Parsed at once so that a bad period fails here; the original text is kept beside the two
    // parsed moments.
    ParsePeriod(Value, Options.PeriodBegin, Options.PeriodEnd);
    Options.Period = Value;
    Options.HasPeriod = true;
  } else if (Name == "--set") {
    // The first "=" divides name from value, so "Edit1=a=b" sets Edit1 to "a=b". An empty value is
    // allowed, an empty name is not.
    const size_t eq = Value.find('=');
    if (eq == std::string::npos || eq == 0) throw EUsageError("--set needs NAME=VALUE, not \"" + Value + "\"");
    RefuseLineBreak("--set " + Value.substr(0, eq), Value);
    Options.Values.emplace_back(Value.substr(0, eq), Value.substr(eq + 1));
  } else if (Name == "--mode") {
    if (Value != "show" && Value != "print" && Value != "save" && Value != "email")
      throw EUsageError("--mode is show, print, save or email, not \"" + Value + "\"");
    Options.Mode = Value;
  } else if (Name == "--folder") {
    RefuseLineBreak(Name, Value);
    Options.Folder = Value;
  } else if (Name == "--address") {
    RefuseLineBreak(Name, Value);
    if (Trim(Value).empty()) throw EUsageError("--address needs an e-mail address");
    Options.Address = Trim(Value);
  } else {
    throw EUsageError("unknown run option " + Name);
  }
}

// Applies the arguments in order. The options of a --from file take effect at the place where
// --from stands, so an option after it can still override a single value from the file.
void ParseInto(TRunOptions& Options, const std::vector<std::string>& Args, bool InFile) {
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    if (!arg.starts_with("--")) throw EUsageError("unexpected argument \"" + arg + "\"");
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    // These two are switches: they take no following argument, so OptionValue must not be called
    // for them.
    if (name == "--send" || name == "--keep") {
      (name == "--send" ? Options.Send : Options.Keep) = true;
      continue;
    }
    // OptionValue moves i past a value given as a separate argument, which keeps the loop from
    // taking that value for an option.
    const std::string value = OptionValue(Args, i);
    // Inside a file --from falls through to ApplyRunOption, which refuses it as unknown; files
    // therefore cannot nest or include themselves.
    if (name == "--from" && !InFile)
      ParseInto(Options, FileOptions(value), true);
    else
      ApplyRunOption(Options, name, value);
  }
}

// --- The window's controls ------------------------------------------------------------

template <class T>
T* WindowPart(TForm& Window, const std::string& Name) {
  // The cast also gives null for a component of another type, so a wrong type is reported like an
  // absent component.
  auto* part = dynamic_cast<T*>(FindFormComponent(&Window, Name));
  if (!part)
    throw EConsoleError("The window \"" + Window.Caption() + "\" has no " + Name +
                        " (is it a report-list window?)");
  return part;
}

// A control --set names, set as the operator sets it; a text cut to the
// length the control holds is told.
void SetControl(TForm& Window, const std::string& Name, const std::string& Value, std::ostream& Out) {
  auto* control = dynamic_cast<TControl*>(FindFormComponent(&Window, Name));
  if (!control)
    throw EConsoleError("The window \"" + Window.Caption() + "\" has no " + Name +
                        " (--set takes the component name of a control of the window or of a parameter page)");
  control->SetOperatorValue(Value);
  // MaxLength 0 means no limit. Lengths are compared in characters, not bytes, so a two-byte UTF-8
  // letter counts once.
  const auto* edit = dynamic_cast<TCustomEdit*>(control);
  if (edit && edit->MaxLength > 0 && static_cast<int>(Utf8Length(Value)) > edit->MaxLength)
    Out << "Note: --set " << Name << ": the text was cut to " << edit->MaxLength << " characters, all that "
        << Name << " holds (" << Utf8Length(Value) << " given)" << std::endl;
}

// Without a name the first data set in component order that has an RCHECK field is taken. A data
// set named by the user is not tested for that field here; CheckRecords looks it up.
TDataSet* RecordsOf(TForm& Window, const std::string& Name) {
  if (!Name.empty()) return WindowPart<TDataSet>(Window, Name);
  for (int i = 0; i < Window.ComponentCount(); ++i)
    if (auto* dataSet = dynamic_cast<TDataSet*>(Window.Components(i)); dataSet && dataSet->FindField("RCHECK"))
      return dataSet;
  throw EConsoleError("The window \"" + Window.Caption() + "\" has no data set with a mark field RCHECK");
}

// The field that identifies a record of the data set: its key field, else
// its ID field. Raises EConsoleError when it has neither.
TField& KeyField(TDataSet& DataSet) {
  // Of a compound key only the first field counts: "ORDER_ID;LINE_ID" gives ORDER_ID.
  const std::string name =
      Trim(DataSet.KeyFields).empty() ? std::string("ID") : Trim(SplitString(DataSet.KeyFields, ";").front());
  if (TField* key = DataSet.FindField(name)) return *key;
  throw EConsoleError("The data set " + DataSet.Name() + " has no key field " + name +
                      ": --check takes all, none or filter:CONDITION for it");
}

// Writes the mark in the form its field type holds: "+" or "-" for text, a Boolean, or 1 and 0 for
// other types. Each call is an edit and post of the current row.
void WriteMark(TDataSet& DataSet, TField& Mark, bool Marked) {
  DataSet.Edit();
  switch (Mark.DataType()) {
    case ftString: Mark.SetAsString(Marked ? "+" : "-"); break;
    case ftBoolean: Mark.SetValue(Variant(Marked)); break;
    default: Mark.SetValue(Variant(Marked ? 1 : 0)); break;
  }
  DataSet.Post();
}

}  // namespace

// Checks the rows --check names and unchecks the others; the IDs it was
// given (none for all, none or a filter).
std::vector<std::string> CheckRecords(TDataSet& DataSet, const std::string& What, std::ostream& Out) {
  if (!DataSet.Active()) DataSet.Open();
  TField& mark = *DataSet.FieldByName("RCHECK");
  const std::string savedFilter = DataSet.Filter();
  const bool savedFiltered = DataSet.Filtered();
  // The window's own filter is switched off so that rows it hides are found and unchecked too.
  // RefuseHiddenRecords later reports given IDs that the restored filter would hide.
  DataSet.SetFiltered(false);
  TStringList ids;
  ids.SetCommaText(What);
  // The chosen rows by their place in the data set (marking a row keeps
  // its place), so that marking is one pass whatever the number chosen.
  std::unordered_set<int64_t> chosen;
  std::vector<std::string> given;
  if (What.starts_with("filter:")) {
    // The condition starts after the seven characters of "filter:". Matching rows are collected
    // before any mark is written, so a condition that tests RCHECK itself sees the old marks
    // throughout.
    DataSet.SetFilter(What.substr(7));
    DataSet.SetFiltered(true);
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) chosen.insert(DataSet.GetBookmark().Row);
    // The pass that writes the marks must visit every row, or rows outside the condition would
    // keep their old marks.
    DataSet.SetFiltered(false);
  } else if (What != "all" && What != "none") {
    TStringList lookup;  // sorted: found in log time, compared as the list compares
    // The sorted copy serves the search only; ids keeps the order of the command line for the
    // message and for the returned list.
    lookup.Assign(ids);
    lookup.SetSorted(true);
    TField* key = &KeyField(DataSet);
    std::set<std::string> seen;
    // The whole data set is read rather than stopping at the first hit, so several rows with the
    // same key value are all chosen.
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
      if (lookup.IndexOf(key->AsString()) >= 0) {
        chosen.insert(DataSet.GetBookmark().Row);
        seen.insert(key->AsString());
      }
    std::string missing;
    for (int i = 0; i < ids.Count(); ++i)
      if (!seen.count(ids[i])) missing += (missing.empty() ? "" : ", ") + ids[i];
    // Thrown before the first WriteMark, so an unknown ID leaves the marks as they were.
    if (!missing.empty())
      throw EUsageError("--check " + What + ": no record " + missing + " (" + key->FieldName() + ") in " +
                        DataSet.Name());
    for (int i = 0; i < ids.Count(); ++i) given.push_back(ids[i]);
  }
  int count = 0;
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
    // "all" marks every row and "none" no row; otherwise a row is marked when its place was
    // collected. A filter that matches nothing therefore unchecks everything.
    bool marked = What == "all";
    if (!chosen.empty() || What.starts_with("filter:")) marked = chosen.count(DataSet.GetBookmark().Row) > 0;
    WriteMark(DataSet, mark, marked);
    count += marked;
  }
  // The window gets its own filter back after the marking, because the reports are run against the
  // records it offers.
  DataSet.SetFilter(savedFilter);
  DataSet.SetFiltered(savedFiltered);
  Out << "Checked " << count << " of the records of " << DataSet.Name() << std::endl;
  return given;
}

namespace {

// Walks up the parents starting with the control itself, so a container counts as inside itself. A
// null container gives false, which means a window without that panel excludes nothing.
bool Inside(const TControl* Control, const TComponent* Container) {
  for (const TControl* c = Control; c; c = c->Parent())
    if (c == Container) return true;
  return false;
}

// The options of the window that choose which master records it offers:
// its radio groups and check boxes outside the report pages and the
// settings panel, with their choices.
std::string FilterOptions(TForm& Window) {
  // Either lookup may find nothing; Inside then excludes no control on its account.
  const TComponent* pages = FindFormComponent(&Window, "ParamPageControl");
  const TComponent* settings = FindFormComponent(&Window, "ReportSettings1");
  std::string text;
  for (int i = 0; i < Window.ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Window.Components(i));
    if (!control || control->Name().empty() || Inside(control, pages) || Inside(control, settings)) continue;
    // Builds a line like: --set Group1=N, now 0: 0 "All", 1 "Open". The numbers are the item
    // indexes.
    if (auto* group = dynamic_cast<TCustomRadioGroup*>(control)) {
      text += "\n  --set " + group->Name() + "=N, now " + std::to_string(group->ItemIndex()) + ":";
      for (int item = 0; item < group->Items().Count(); ++item)
        text += " " + std::to_string(item) + " \"" + group->Items()[item] + "\"" +
                (item + 1 < group->Items().Count() ? "," : "");
    } else if (auto* box = dynamic_cast<TCheckBox*>(control)) {
      text += "\n  --set " + box->Name() + "=0/1 \"" + box->Caption() + "\", now " + (box->Checked() ? "1" : "0");
    }
  }
  return text;
}

// The given IDs the window's filters hide when the reports run: they
// would silently not be run. Raises EConsoleError naming them and the
// options that choose what the window offers.
void RefuseHiddenRecords(TForm& Window, TDataSet& DataSet, const std::vector<std::string>& Given) {
  // Nothing can be hidden when no IDs were given, as with all, none or a filter, or when the data
  // set has no active filter.
  if (Given.empty() || !DataSet.Filtered() || DataSet.Filter().empty()) return;
  std::set<std::string> offered;
  TField* key = &KeyField(DataSet);
  // With the filter in force this loop sees just the offered rows; First then takes the cursor
  // back from the end.
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) offered.insert(key->AsString());
  DataSet.First();
  std::string hidden;
  for (const std::string& id : Given)
    if (!offered.count(id)) hidden += (hidden.empty() ? "" : ", ") + id;
  if (hidden.empty()) return;
  const std::string options = FilterOptions(Window);
  throw EConsoleError("The window does not offer the records " + hidden + " of " + DataSet.Name() +
                      ": its filters hide them (filter: " + DataSet.Filter() + ")." +
                      (options.empty() ? std::string()
                                       : "\nThe options that choose the records it offers:" + options +
                                             "\nChoose ones that show them."));
}

// The output mode and its folders and address, set on the settings panel
// as values (never as settings text a ";" or "=" in a value could extend).
void ApplyMode(TReportSettings& Settings, const TRunOptions& Options) {
  // "print" has no mode of its own: it is the show mode with automatic printing switched on.
  Settings.SetRepMode(Options.Mode == "save" ? rmSave : Options.Mode == "email" ? rmEMail : rmShow);
  if (Options.Mode == "print") Settings.AutoPrint = true;
  if (!Options.Folder.empty()) {
    // The panel has separate folders for sending and for saving, and the output mode decides which
    // one --folder means.
    if (Options.Mode == "email")
      Settings.SetFldrSendRep(Options.Folder);
    else
      Settings.SetFldrSavingRep(Options.Folder);
  }
  if (!Options.Address.empty()) {
    // An address already in the list is chosen where it stands; only a new one is added, so the
    // list gets no duplicate.
    int index = Settings.EmailList.IndexOf(Options.Address);
    if (index < 0) index = Settings.EmailList.Add(Options.Address);
    Settings.SetEmailIndex(index);
    Settings.UseCurrentAddress = true;
  }
}

// An address given on the command line is for one run: the panel's
// addresses, the chosen one and its switch return to the operator's own
// before the window stores them.
class TKeptAddresses {
 public:
  // Has to be constructed before the panel's addresses are changed, since it copies what it finds
  // at that moment.
  explicit TKeptAddresses(TReportSettings& Settings)
      : FSettings(Settings), FIndex(Settings.EmailIndex()), FUseCurrent(Settings.UseCurrentAddress) {
    for (int i = 0; i < Settings.EmailList.Count(); ++i) FList.push_back(Settings.EmailList[i]);
  }
  // Runs however Run or Mail is left, by return or by exception. The list is refilled before the
  // index is set because the index is a position in that list. The panel must still exist here.
  ~TKeptAddresses() {
    FSettings.EmailList.Clear();
    for (const std::string& address : FList) FSettings.EmailList.Add(address);
    FSettings.SetEmailIndex(FIndex);
    FSettings.UseCurrentAddress = FUseCurrent;
  }
  TKeptAddresses(const TKeptAddresses&) = delete;
  TKeptAddresses& operator=(const TKeptAddresses&) = delete;

 private:
  TReportSettings& FSettings;
  std::vector<std::string> FList;
  int FIndex;
  bool FUseCurrent;
};

}  // namespace

// Accepts exactly one semicolon. The begin may carry a time. The begin and end may be the same
// moment, but an end before the begin is refused.
void ParsePeriod(const std::string& Text, TDateTime& Begin, TDateTime& End) {
  const size_t semicolon = Text.find(';');
  if (semicolon == std::string::npos || Text.find(';', semicolon + 1) != std::string::npos)
    throw EUsageError("--period needs \"BEGIN;END\", not \"" + Text + "\"");
  const std::string begin = Trim(Text.substr(0, semicolon)), end = Trim(Text.substr(semicolon + 1));
  if (!TryStrToDateTime(begin, Begin))
    throw EUsageError("--period: \"" + begin + "\" is no date (" + DateToStr(EncodeDate(2024, 3, 31)) + " or " +
                      DateTimeToStr(EncodeDate(2024, 3, 31) + EncodeTime(12, 0, 0, 0)) + ")");
  TDateTime day = 0;
  // A colon marks an end with a time, which is taken as given. A bare date reaches its last
  // millisecond: 31 March 2024 becomes 23:59:59.999 of that day, one day added and one millisecond
  // taken off.
  if (end.find(':') == std::string::npos && TryStrToDate(end, day))
    End = day + 1 - 1.0 / MSecsPerDay;  // the whole of that day
  else if (!TryStrToDateTime(end, End))
    throw EUsageError("--period: \"" + end + "\" is no date (" + DateToStr(EncodeDate(2024, 3, 31)) + " or " +
                      DateTimeToStr(EncodeDate(2024, 3, 31) + EncodeTime(12, 0, 0, 0)) + ")");
  if (Begin > End)
    throw EUsageError("--period: the period \"" + Text + "\" ends before it begins");
}

namespace {

// The section as NAME=VALUE lines in the file's order, which lets two states of it be compared as
// plain vectors.
std::vector<std::string> SectionValues(const TIniFile& Ini, const std::string& Section) {
  TStringList values;
  Ini.ReadSectionValues(Section, values);
  std::vector<std::string> lines;
  for (int i = 0; i < values.Count(); ++i) lines.push_back(values[i]);
  return lines;
}

}  // namespace

TStoredChoices::TStoredChoices(const std::string& Schema, const std::string& PluginFile, bool Restore,
                               std::ostream& Out)
    : FFile(IncludeTrailingPathDelimiter(GetEnvironmentVariable("ZK_HOME").empty()
                                             ? GetModuleDir()
                                             : ExcludeTrailingPathDelimiter(GetEnvironmentVariable("ZK_HOME"))) +
            "ComFormGFG.INI"),
      FRestore(Restore) {
  std::error_code ec;
  // The link names the running program. With the error code a failed read gives an empty name
  // instead of an exception.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  const TIniFile ini(FFile);
  for (const std::string& file : {ExtractFileName(PluginFile), program}) {
    const std::string section = AnsiUpperCase(Schema) + "/" + file + "/Settings";
    // An empty section is remembered as well, so that the destructor can remove one that came into
    // being during the run.
    FSections.emplace_back(section, SectionValues(ini, section));
    if (FSections.back().second.empty()) continue;
    Out << "Stored settings the window starts from ([" << section << "] of " << FFile << "):\n";
    // Long values are shown by their first 80 characters; the copy kept for restoring is complete.
    for (const std::string& value : FSections.back().second)
      Out << "  " << (Utf8Length(value) > 80 ? Utf8Copy(value, 0, 80) + "..." : value) << "\n";
    Out << std::flush;
  }
}

// Must run after the window has written its settings, or the window would overwrite what is
// restored here.
TStoredChoices::~TStoredChoices() {
  if (!FRestore) return;
  try {
    TIniFile ini(FFile);
    for (const auto& [section, before] : FSections) {
      // A section that still reads the same is not rewritten.
      if (SectionValues(ini, section) == before) continue;
      // Erasing first drops names the run added, which writing the old values back would leave in
      // place.
      ini.EraseSection(section);
      for (const std::string& value : before) {
        // Only the first "=" separates the name, so a value with further "=" signs returns whole.
        const size_t eq = value.find('=');
        ini.WriteString(section, value.substr(0, eq), value.substr(eq + 1));
      }
    }
  } catch (const std::exception& e) {
    // An exception must not leave a destructor, so a failure is only told on the error stream.
    std::fprintf(stderr, "zkconsole: the window's stored settings could not be put back: %s\n", e.what());
  }
}

// The action is kept without its dashes, as "list", "send" or "delete". Repeating the same action
// is accepted, naming two different ones is not, and one is required.
TMailOptions ParseMailOptions(const std::vector<std::string>& Args) {
  TMailOptions options;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    if (!arg.starts_with("--")) throw EUsageError("unexpected argument \"" + arg + "\"");
    const std::string name = arg.substr(0, arg.find('='));
    if (name == "--list" || name == "--send" || name == "--delete") {
      if (!options.Action.empty() && options.Action != name.substr(2))
        throw EUsageError("mail takes one of --list, --send and --delete");
      options.Action = name.substr(2);
    } else if (name == "--folder" || name == "--address") {
      const std::string value = OptionValue(Args, i);
      RefuseLineBreak(name, value);
      if (Trim(value).empty()) throw EUsageError(name + " needs a value");
      (name == "--folder" ? options.Folder : options.Address) = Trim(value);
    } else {
      throw EUsageError("unknown mail option " + name);
    }
  }
  if (options.Action.empty()) throw EUsageError("mail needs --list, --send or --delete");
  return options;
}

// The checks across options wait until everything is parsed, because --send may stand before
// --mode email or come from a file.
TRunOptions ParseRunOptions(const std::vector<std::string>& Args) {
  TRunOptions options;
  ParseInto(options, Args, false);
  if (options.Reports.empty()) throw EUsageError("run needs at least one --report");
  if (options.Send && options.Mode != "email") throw EUsageError("--send needs --mode email");
  return options;
}

// Prints and keeps the window's summary, watches its boxes during the run
// (any box but a question means the window stopped or refused something)
// and keeps prepared e-mail jobs when the window closes.
class TReportRunner::TOperator : public IDialogDriver, public IMessageBoxService {
 public:
  // Installs itself as message box service, dialog driver and mail status reporter. FBoxes must be
  // initialized before SetMessageBoxService is called: it has to refer to the service in force
  // until then, otherwise Show would pass boxes to itself without end. The order of the member
  // declarations ensures this.
  explicit TOperator(std::ostream& Out)
      : FOut(Out), FBoxes(MessageBoxService()), FPreviousBoxes(SetMessageBoxService(this)),
        FPreviousDialogs(SetDialogDriver(this)),
        FPreviousStatus(DialogKit::SetMailStatusReporter([this](const std::string& Line) {
          FOut << "[mail] " << Line << std::endl;
        })) {}
  // Puts the earlier services back in reverse order, so that none of them refers to this object
  // once it is gone.
  ~TOperator() override {
    DialogKit::SetMailStatusReporter(FPreviousStatus);
    SetDialogDriver(FPreviousDialogs);
    SetMessageBoxService(FPreviousBoxes);
  }
  TOperator(const TOperator&) = delete;
  TOperator& operator=(const TOperator&) = delete;

  void ShowFileList(const TStringList& Lines, const std::string& Caption) override {
    FOut << Caption << "\n";
    for (int i = 0; i < Lines.Count(); ++i) {
      // Tabs are widened for the console only; the unchanged line is kept for Failed.
      FOut << StringReplace(Lines[i], "\t", "    ") << "\n";
      FSummary.push_back(Lines[i]);
    }
    FOut << std::flush;
  }
  // Without an earlier driver the answer is false, so no file name is supplied.
  bool GetFileName(std::string& FileName, const std::string& Title) override {
    return FPreviousDialogs && FPreviousDialogs->GetFileName(FileName, Title);
  }
  int Show(const TMessageBoxInfo& Box) override {
    // Tested first and regardless of Watching, because the question can also come when the window
    // closes after the run. It is recognized by its buttons and its caption in the current
    // language, and No keeps the jobs.
    if (Box.Buttons() == MB_YESNOCANCEL && Box.Caption == TranslateAplText(rstrJobsStackOfSending)) {
      FOut << "Keeping the prepared reports of the e-mail queue" << std::endl;
      return IDNO;
    }
    if (AgreeToSend && Box.Buttons() == MB_YESNO && Box.Icon() == MB_ICONQUESTION) {
      // The question before a folder is sent: the command line asked for it.
      FOut << StringReplace(Box.Text, "\r\n", "\n") << "\n-> Yes" << std::endl;
      // The consent covers one question; a later one goes to the earlier service like other boxes.
      AgreeToSend = false;
      return IDYES;
    }
    if (Watching && Mailing && Box.Icon() == MB_ICONINFORMATION) {
      FOut << Box.Text << std::endl;  // the sending's own report
      return IDOK;
    }
    // The box is noted and then still shown, so it gets its answer from the earlier service.
    // Outside mailing an information box counts as a complaint too.
    if (Watching && Box.Icon() != MB_ICONQUESTION) Complaints.push_back(Box.Text);
    return FBoxes.Show(Box);
  }
  void Beep(UINT Type) override { FBoxes.Beep(Type); }

  // Whether the summary has a section of failures (not saved, not made, refused).
  bool Failed() const {
    for (const TResString* title : {&rstrNotSaved, &rstrRepsIsNotCreated, &rstrRefusedRepsCreation})
      for (const std::string& line : FSummary)
        if (line.ends_with(TranslateAplText(*title) + ":")) return true;
    return false;
  }

  // Set just before the click that starts the work, so boxes raised while the controls are being
  // set are no complaints.
  bool Watching = false;
  bool AgreeToSend = false;  // the next question is the sending's
  bool Mailing = false;      // the sending's information boxes are its report
  std::vector<std::string> Complaints;

 private:
  std::ostream& FOut;
  IMessageBoxService& FBoxes;
  IMessageBoxService* FPreviousBoxes;
  IDialogDriver* FPreviousDialogs;
  DialogKit::TMailStatusReporter FPreviousStatus;
  std::vector<std::string> FSummary;
};

// The operator is installed for the runner's whole life. The runner must therefore outlive the
// window if questions asked on closing are to reach it.
TReportRunner::TReportRunner(const TRunOptions& Options, TConsoleIO& IO)
    : FOptions(Options), FIO(IO), FOperator(std::make_unique<TOperator>(IO.Out)) {}

// Defined here because TOperator is complete only in this file, and destroying FOperator needs the
// complete type.
TReportRunner::~TReportRunner() = default;

// Prepares the window step by step and then clicks its run button. Unusable parts raise an
// exception before the click, so nothing has been run by then. The result is ExitFailure when the
// window complained or its summary lists failures.
int TReportRunner::Run(TForm& Window, const TServiceInfo& Service) {
  auto* list = WindowPart<TCheckListBox>(Window, "RepItemBox");
  auto* settings = WindowPart<TReportSettings>(Window, "ReportSettings1");
  TKeptAddresses keptAddresses(*settings);
  if (FOptions.HasPeriod) {
    auto* period = WindowPart<TScrollDateTime>(Window, "ScrollDateTime");
    if (!period->Enabled()) throw EConsoleError("The window \"" + Window.Caption() + "\" takes no period");
    period->SetPeriod(FOptions.PeriodBegin, FOptions.PeriodEnd);
    // The window's change handler is called here so that the window follows the new period before
    // the later steps.
    if (period->OnChange) period->OnChange(period);
    // The end is shown with milliseconds because a bare end date was widened to 23:59:59.999.
    FIO.Out << "Period " << DateTimeToStr(FOptions.PeriodBegin) << " - "
            << FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", FOptions.PeriodEnd) << std::endl;
  }
  for (const auto& [name, value] : FOptions.Values) SetControl(Window, name, value, FIO.Out);
  // Records are checked last, as the operator checks them: a page or an
  // option set above can change which records the list shows (and reopen
  // it on another master record), which would lose marks made before.
  TDataSet* records = nullptr;
  std::vector<std::string> given;
  if (!FOptions.Check.empty()) {
    records = RecordsOf(Window, FOptions.Records);
    given = CheckRecords(*records, FOptions.Check, FIO.Out);
  }
  ApplyMode(*settings, FOptions);
  for (const std::string& key : FOptions.Reports) {
    // The key is resolved in the service's table, but the list is searched by name: it may lack
    // reports, so the table's index need not be the list's.
    const std::string& name = Service.Reports[static_cast<size_t>(FindReport(Service, key))].Name;
    if (list->Items().IndexOf(name) < 0)
      throw ENotFound("The report \"" + name + "\" is not in the window's list (no right to it?)");
    list->SetOperatorValue("+" + name);
  }
  // Done after all settings are made, with the filter that the run will meet.
  if (records) RefuseHiddenRecords(Window, *records, given);

  FIO.Out << "Running " << FOptions.Reports.size() << " report(s) in " << FOptions.Mode << " mode" << std::endl;
  FOperator->Watching = true;
  // The exception is copied into the console's own before the plug-in that
  // raised it can go.
  try {
    WindowPart<TControl>(Window, "RepBtn")->Click();
    if (FOptions.Send) {
      // Refreshes the state of the window's actions after the click, so that the send action is
      // judged by the reports just prepared.
      Window.UpdateActions();
      FIO.Out << "Sending the prepared reports" << std::endl;
      WindowPart<TBasicAction>(Window, "actSendReports")->Execute();
    }
  } catch (const std::exception& e) {
    throw EConsoleError(std::string("The run failed:\n") + e.what() + SaveHint());
  }
  FOperator->Watching = false;
  // Only the first complaint is printed, though any of them makes the run fail.
  if (!FOperator->Complaints.empty())
    FIO.Err << "zkconsole: the window stopped: " << FOperator->Complaints.front() << "\n";
  const bool failed = FOperator->Failed() || !FOperator->Complaints.empty();
  // The hint starts with a line break for use inside an exception text; substr(1) drops it here.
  if (failed && !SaveHint().empty()) FIO.Err << "zkconsole: " << SaveHint().substr(1) << "\n";
  return failed ? ExitFailure : ExitOk;
}

// Empty in save and email mode, where the advice to save instead would not help.
std::string TReportRunner::SaveHint() const {
  if (FOptions.Mode != "show" && FOptions.Mode != "print") return {};
  return "\nwithout a viewer or printer, --mode save --folder DIR keeps the workbooks";
}

// Gathers the jobs of the chosen folder first and then lists, deletes or sends them. Folder and
// address are set on the panel even for listing, because the panel derives the folder to read from
// them.
int TReportRunner::Mail(TForm& Window, const TMailOptions& Options) {
  auto* settings = WindowPart<TReportSettings>(Window, "ReportSettings1");
  TKeptAddresses keptAddresses(*settings);
  if (!Options.Folder.empty()) settings->SetFldrSendRep(Options.Folder);
  if (!Options.Address.empty()) {
    int index = settings->EmailList.IndexOf(Options.Address);
    if (index < 0) index = settings->EmailList.Add(Options.Address);
    settings->SetEmailIndex(index);
  }
  // The send folder holds a folder per address; an address's folder is one letter.
  const uint8_t mode = Options.Address.empty() ? 0 : 1;
  // For an address the panel's folder of the currently chosen address is used, which is why
  // SetEmailIndex has to come first.
  const std::string folder = mode == 0 ? settings->FldrSendRep() : settings->FldrEmailAddr();
  if (!DirectoryExists(folder)) throw EConsoleError("No prepared reports: the folder \"" + folder + "\" does not exist");
  const std::string archive = IncludeTrailingPathDelimiter(folder) + "Reports.zip";
  std::vector<TMailJob> jobs;
  try {
    jobs = FolderMailJobs(folder, mode, archive);
  } catch (const Exception& e) {
    // Rethrown as the console's own exception type, with the message unchanged.
    throw EConsoleError(e.Message());
  }
  size_t files = 0;
  for (const TMailJob& job : jobs) files += job.Files.size();

  if (Options.Action == "list") {
    FIO.Out << "Prepared in " << folder << ": " << jobs.size() << " letter(s), " << files << " file(s)\n";
    for (const TMailJob& job : jobs) {
      FIO.Out << job.Address << "\n";
      for (const std::string& file : job.Files) FIO.Out << "    " << file << "\n";
    }
    FIO.Out << std::flush;
    return ExitOk;
  }
  if (Options.Action == "delete") {
    size_t deleted = 0;
    for (const TMailJob& job : jobs)
      for (const std::string& file : job.Files) {
        // A file that cannot be deleted is reported and the loop goes on; the final comparison of
        // deleted with files turns it into ExitFailure.
        if (DeleteFile(file))
          ++deleted;
        else
          FIO.Err << "zkconsole: could not delete " << file << "\n";
      }
    if (FileExists(archive)) DeleteFile(archive);
    // The address and date folders the deletion left empty go too; the send folder stays.
    std::error_code ec;
    // The folders are collected before any is removed, so the iterator never walks a tree that is
    // changing under it.
    std::vector<std::filesystem::path> folders;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory()) folders.push_back(it->path());
    // Sorting through reverse iterators gives descending order, so "A/2024" comes before "A". A
    // parent is then looked at after its subfolders are gone and can be removed in the same pass.
    std::sort(folders.rbegin(), folders.rend());
    for (const auto& path : folders)
      if (std::filesystem::is_empty(path, ec)) std::filesystem::remove(path, ec);
    // With an address the starting folder is that address's own, so it goes as well once empty.
    if (mode == 1 && std::filesystem::is_empty(folder, ec)) std::filesystem::remove(folder, ec);
    FIO.Out << "Deleted " << deleted << " of " << files << " prepared report(s) of " << jobs.size()
            << " letter(s) in " << folder << std::endl;
    return deleted == files ? ExitOk : ExitFailure;
  }

  // send: the sending item of the folder field's menu, as the operator picks it.
  if (jobs.empty()) {
    // An empty folder is no failure, and the window's menu is not touched.
    FIO.Out << "No prepared reports to send in " << folder << std::endl;
    return ExitOk;
  }
  auto* item = dynamic_cast<TMenuItem*>(
      FindFormComponent(&Window, mode == 0 ? "miSendSendFolder" : "miSendEMailFolder"));
  if (!item) throw EConsoleError("The window \"" + Window.Caption() + "\" has no sending of a folder");
  FIO.Out << "Sending " << jobs.size() << " letter(s) with " << files << " file(s) from " << folder << std::endl;
  // All three are set before the click: the first yes/no question is answered with Yes,
  // information boxes are printed as the sending's report, and other boxes except questions become
  // complaints.
  FOperator->Watching = true;
  FOperator->AgreeToSend = true;
  FOperator->Mailing = true;
  try {
    item->Click();
  } catch (const EMailSendError& e) {
    FOperator->Watching = false;
    // A failed sending is reported here and gives an exit code, while other exceptions go on to
    // the caller as EConsoleError.
    FIO.Err << "zkconsole: " << StringReplace(e.Message(), "\r\n", "\n")
            << "\nzkconsole: the files stay in place; send them again with the same command\n";
    return ExitFailure;
  } catch (const std::exception& e) {
    throw EConsoleError(std::string("The sending failed:\n") + e.what());
  }
  FOperator->Watching = false;
  // The click can return normally although the window refused something; a complaint then still
  // makes the command fail.
  if (!FOperator->Complaints.empty()) {
    FIO.Err << "zkconsole: the window stopped: " << FOperator->Complaints.front() << "\n";
    return ExitFailure;
  }
  return ExitOk;
}
