#include "RunCommand.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "CheckLst.h"
#include "ConsoleAnswers.h"
#include "ConsoleHost.h"
#include "DB.h"
#include "DialogDriver.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "SysUtils.h"

namespace {

// The options of a --from file: "report 0" stands for "--report 0".
std::vector<std::string> FileOptions(const std::string& FileName) {
  std::ifstream in(FileName);
  if (!in) throw EScenarioError("Cannot read the run file \"" + FileName + "\"");
  std::vector<std::string> args;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    args.push_back("--" + line.substr(0, blank));
    if (blank != std::string::npos) args.push_back(Trim(line.substr(blank + 1)));
  }
  return args;
}

void ApplyRunOption(TRunOptions& Options, const std::string& Name, const std::string& Value) {
  if (Name == "--report") {
    Options.Reports.push_back(Value);
  } else if (Name == "--check") {
    Options.Check = Value;
  } else if (Name == "--records") {
    Options.Records = Value;
  } else if (Name == "--period") {
    Options.Period = Value;
  } else if (Name == "--set") {
    const size_t eq = Value.find('=');
    if (eq == std::string::npos || eq == 0) throw EUsageError("--set needs NAME=VALUE, not \"" + Value + "\"");
    Options.Values.emplace_back(Value.substr(0, eq), Value.substr(eq + 1));
  } else if (Name == "--mode") {
    if (Value != "show" && Value != "print" && Value != "save" && Value != "email")
      throw EUsageError("--mode is show, print, save or email, not \"" + Value + "\"");
    Options.Mode = Value;
  } else if (Name == "--folder") {
    Options.Folder = Value;
  } else if (Name == "--address") {
    Options.Address = Value;
  } else {
    throw EUsageError("unknown run option " + Name);
  }
}

void ParseInto(TRunOptions& Options, const std::vector<std::string>& Args, bool InFile) {
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    if (!arg.starts_with("--")) throw EUsageError("unexpected argument \"" + arg + "\"");
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (name == "--send") {
      Options.Send = true;
      continue;
    }
    const std::string value = OptionValue(Args, i);
    if (name == "--from" && !InFile)
      ParseInto(Options, FileOptions(value), true);
    else
      ApplyRunOption(Options, name, value);
  }
}

// --- The window's controls ------------------------------------------------------------

template <class T>
T* WindowPart(TForm& Window, const std::string& Name) {
  auto* part = dynamic_cast<T*>(FindFormComponent(&Window, Name));
  if (!part)
    throw EConsoleError("The window \"" + Window.Caption() + "\" has no " + Name +
                        " (is it a report-list window?)");
  return part;
}

TDataSet* RecordsOf(TForm& Window, const std::string& Name) {
  if (!Name.empty()) return WindowPart<TDataSet>(Window, Name);
  for (int i = 0; i < Window.ComponentCount(); ++i)
    if (auto* dataSet = dynamic_cast<TDataSet*>(Window.Components(i)); dataSet && dataSet->FindField("RCHECK"))
      return dataSet;
  throw EConsoleError("The window \"" + Window.Caption() + "\" has no data set with a mark field RCHECK");
}

void WriteMark(TDataSet& DataSet, TField& Mark, bool Marked) {
  DataSet.Edit();
  switch (Mark.DataType()) {
    case ftString: Mark.SetAsString(Marked ? "+" : "-"); break;
    case ftBoolean: Mark.SetValue(Variant(Marked)); break;
    default: Mark.SetValue(Variant(Marked ? 1 : 0)); break;
  }
  DataSet.Post();
}

// Checks the rows --check names and unchecks the others.
void CheckRecords(TDataSet& DataSet, const std::string& What, std::ostream& Out) {
  if (!DataSet.Active()) DataSet.Open();
  TField& mark = *DataSet.FieldByName("RCHECK");
  const std::string savedFilter = DataSet.Filter();
  const bool savedFiltered = DataSet.Filtered();
  DataSet.SetFiltered(false);
  TStringList ids;
  ids.SetCommaText(What);
  std::vector<TBookmark> chosen;
  if (What.starts_with("filter:")) {
    DataSet.SetFilter(What.substr(7));
    DataSet.SetFiltered(true);
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) chosen.push_back(DataSet.GetBookmark());
    DataSet.SetFiltered(false);
  } else if (What != "all" && What != "none") {
    TField* key = DataSet.FieldByName("ID");
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
      if (ids.IndexOf(key->AsString()) >= 0) chosen.push_back(DataSet.GetBookmark());
    if (chosen.size() != static_cast<size_t>(ids.Count()))
      throw ENotFound("Not every record of \"" + What + "\" is in " + DataSet.Name());
  }
  int count = 0;
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
    bool marked = What == "all";
    if (!chosen.empty() || What.starts_with("filter:")) {
      const TBookmark row = DataSet.GetBookmark();
      marked = std::any_of(chosen.begin(), chosen.end(), [&](const TBookmark& b) { return DataSet.CompareBookmarks(b, row) == 0; });
    }
    WriteMark(DataSet, mark, marked);
    count += marked;
  }
  DataSet.SetFilter(savedFilter);
  DataSet.SetFiltered(savedFiltered);
  Out << "Checked " << count << " of the records of " << DataSet.Name() << std::endl;
}

std::string ModeSettings(const TRunOptions& Options) {
  std::string settings;
  if (Options.Mode == "print")
    settings = "mode=show;autoprint=1";
  else
    settings = "mode=" + Options.Mode;
  if (!Options.Folder.empty()) settings += (Options.Mode == "email" ? ";sendfolder=" : ";folder=") + Options.Folder;
  if (!Options.Address.empty()) settings += ";address=" + Options.Address;
  return settings;
}

}  // namespace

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
  explicit TOperator(std::ostream& Out)
      : FOut(Out), FBoxes(MessageBoxService()), FPreviousBoxes(SetMessageBoxService(this)),
        FPreviousDialogs(SetDialogDriver(this)) {}
  ~TOperator() override {
    SetDialogDriver(FPreviousDialogs);
    SetMessageBoxService(FPreviousBoxes);
  }
  TOperator(const TOperator&) = delete;
  TOperator& operator=(const TOperator&) = delete;

  void ShowFileList(const TStringList& Lines, const std::string& Caption) override {
    FOut << Caption << "\n";
    for (int i = 0; i < Lines.Count(); ++i) {
      FOut << StringReplace(Lines[i], "\t", "    ") << "\n";
      FSummary.push_back(Lines[i]);
    }
    FOut << std::flush;
  }
  bool GetFileName(std::string& FileName, const std::string& Title) override {
    return FPreviousDialogs && FPreviousDialogs->GetFileName(FileName, Title);
  }
  int Show(const TMessageBoxInfo& Box) override {
    if (Box.Buttons() == MB_YESNOCANCEL && Box.Caption == TranslateAplText(rstrJobsStackOfSending)) {
      FOut << "Keeping the prepared reports of the e-mail queue" << std::endl;
      return IDNO;
    }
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

  bool Watching = false;
  std::vector<std::string> Complaints;

 private:
  std::ostream& FOut;
  IMessageBoxService& FBoxes;
  IMessageBoxService* FPreviousBoxes;
  IDialogDriver* FPreviousDialogs;
  std::vector<std::string> FSummary;
};

TReportRunner::TReportRunner(const TRunOptions& Options, TConsoleIO& IO)
    : FOptions(Options), FIO(IO), FOperator(std::make_unique<TOperator>(IO.Out)) {}

TReportRunner::~TReportRunner() = default;

int TReportRunner::Run(TForm& Window, const TServiceInfo& Service) {
  auto* list = WindowPart<TCheckListBox>(Window, "RepItemBox");
  if (!FOptions.Check.empty()) CheckRecords(*RecordsOf(Window, FOptions.Records), FOptions.Check, FIO.Out);
  if (!FOptions.Period.empty()) {
    // An end given as a date alone is the end of that day.
    std::string period = FOptions.Period;
    const size_t semicolon = period.find(';');
    if (semicolon != std::string::npos && period.find(':', semicolon) == std::string::npos)
      period = TrimRight(period) + " 23:59:59";
    WindowPart<TControl>(Window, "ScrollDateTime")->SetOperatorValue(period);
  }
  for (const auto& [name, value] : FOptions.Values) WindowPart<TControl>(Window, name)->SetOperatorValue(value);
  WindowPart<TControl>(Window, "ReportSettings1")->SetOperatorValue(ModeSettings(FOptions));
  for (const std::string& key : FOptions.Reports) {
    const std::string& name = Service.Reports[static_cast<size_t>(FindReport(Service, key))].Name;
    if (list->Items().IndexOf(name) < 0)
      throw ENotFound("The report \"" + name + "\" is not in the window's list (no right to it?)");
    list->SetOperatorValue("+" + name);
  }

  FIO.Out << "Running " << FOptions.Reports.size() << " report(s) in " << FOptions.Mode << " mode" << std::endl;
  FOperator->Watching = true;
  // The exception is copied into the console's own before the plug-in that
  // raised it can go.
  try {
    WindowPart<TControl>(Window, "RepBtn")->Click();
    if (FOptions.Send) {
      Window.UpdateActions();
      FIO.Out << "Sending the prepared reports" << std::endl;
      WindowPart<TBasicAction>(Window, "actSendReports")->Execute();
    }
  } catch (const std::exception& e) {
    throw EConsoleError(std::string("The run failed:\n") + e.what());
  }
  FOperator->Watching = false;
  if (!FOperator->Complaints.empty())
    FIO.Err << "zkconsole: the window stopped: " << FOperator->Complaints.front() << "\n";
  return FOperator->Failed() || !FOperator->Complaints.empty() ? ExitFailure : ExitOk;
}
