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
  FileNameTitles.push_back(title);
  if (FileNames.empty())
    throw Exception("TScriptedDialogDriver.GetFileName: no answer scripted for \"" + title + "\"");
  const std::optional<std::string> answer = FileNames.front();
  FileNames.pop_front();
  if (!answer) return false;
  fileName = *answer;
  return true;
}
