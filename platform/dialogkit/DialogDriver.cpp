/*
 * Routes dialog requests to one replaceable driver, falling back to a built-in one that shows
 * nothing and cancels. The scripted driver records a request first, then takes the next answer
 * from the front of the queue for that kind of dialog, and changes the caller's arguments only
 * when the answer is not a cancel. An exhausted queue raises for file names but counts as a cancel
 * for the grid dialogs.
 */
#include "DialogDriver.h"

#include "System.h"

namespace {

// Without an operator every dialog closes at once.
class TNoOperatorDriver : public IDialogDriver {
 public:
  void ShowFileList(const TStringList&, const std::string&) override {}
  bool GetFileName(std::string&, const std::string&) override { return false; }
};

TNoOperatorDriver GNoOperator;
IDialogDriver* GDriver = nullptr;

}  // namespace

// The caller can pass the result back in later to restore the former driver; it is nullptr when
// none was installed.
IDialogDriver* SetDialogDriver(IDialogDriver* driver) {
  IDialogDriver* previous = GDriver;
  GDriver = driver;
  return previous;
}

IDialogDriver& DialogDriver() { return GDriver ? *GDriver : GNoOperator; }

void TScriptedDialogDriver::ShowFileList(const TStringList& lines, const std::string& caption) {
  TShownList& shown = ShownLists.emplace_back();
  shown.Caption = caption;
  for (int i = 0; i < lines.Count(); ++i) shown.Lines.push_back(lines[i]);
}

bool TScriptedDialogDriver::GetFileName(std::string& fileName, const std::string& title) {
  // Recorded before the queue is checked, so the title is kept even when the call raises.
  FileNameTitles.push_back(title);
  if (FileNames.empty())
    throw Exception("TScriptedDialogDriver.GetFileName: no answer scripted for \"" + title + "\"");
  const std::optional<std::string> answer = FileNames.front();
  FileNames.pop_front();
  // A queued nullopt is used up like any other answer, and fileName keeps the proposed name.
  if (!answer) return false;
  fileName = *answer;
  return true;
}

namespace {

// The next scripted answer, or nothing (a cancel) when none is left.
template <class T>
std::optional<T> NextAnswer(std::deque<std::optional<T>>& answers) {
  if (answers.empty()) return std::nullopt;
  std::optional<T> answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

bool TScriptedDialogDriver::SortGrid(const std::string& caption, std::string& order) {
  GridDialogs.push_back("Sort: " + caption);
  const std::optional<std::string> answer = NextAnswer(SortOrders);
  if (answer) order = *answer;
  return answer.has_value();
}

bool TScriptedDialogDriver::FindInGrid(const std::string& caption, int& fieldIndex, std::string& value) {
  GridDialogs.push_back("Find: " + caption);
  // Taken before the answer overwrites fieldIndex, so it holds the column the caller proposed.
  FindFieldIndexAsked = fieldIndex;
  const std::optional<TFindAnswer> answer = NextAnswer(FindAnswers);
  if (!answer) return false;
  fieldIndex = answer->FieldIndex;
  value = answer->Value;
  return true;
}

bool TScriptedDialogDriver::FilterGrid(const std::string& caption, std::string& filter) {
  GridDialogs.push_back("Filter: " + caption);
  const std::optional<std::string> answer = NextAnswer(Filters);
  if (answer) filter = *answer;
  return answer.has_value();
}

void TScriptedDialogDriver::ShowGridReport(const std::string& title, const std::string& masterCaption,
                                           const std::string& detailCaption) {
  GridDialogs.push_back("Report: " + title + "|" + masterCaption + "|" + detailCaption);
}
