// The console's operator: message boxes and modal dialogs answered on the
// terminal, or from a scenario file when the console runs unattended.
//
// A scenario file holds one answer a line, in the order the boxes and the
// dialogs come ('#' starts a comment):
//
//   box Yes
//   dialog TfrmSelect edtFind=Иванов chkAll=yes click=btnFind
//   dialog * result=Cancel
//   picker 12,15
//
// "box" takes a button name (OK, Cancel, Yes, No, Abort, Retry, Ignore).
// "dialog" names the form it expects (class or component name, "*" for any),
// then control values NAME=VALUE, a click=NAME and a result=NAME (the button
// names and All, NoToAll, YesToAll, Close). Values with blanks are quoted:
// edtName="Иван Петров".
#pragma once

#include <deque>
#include <optional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "System.h"

// A scenario that cannot be read, or that does not fit the dialog that came.
ZK_EXCEPTION(EScenarioError, Exception)

struct TDialogAnswer {
  std::string Form = "*";
  TModalAnswer Answer;
};

struct TScenario {
  std::vector<int> Boxes;  // IDOK, IDYES...
  std::vector<TDialogAnswer> Dialogs;
  // PickerLib's dialogs in order: the chosen rows' keys ("*" every row), or none to cancel ("picker -").
  std::vector<std::optional<std::vector<std::string>>> Picks;
};

// Raises EScenarioError naming the source and the line.
TScenario ParseScenario(const std::string& Text, const std::string& Source);
TScenario ReadScenario(const std::string& FileName);

// The text of a file the console reads its answers or options from: only a
// regular file (not a folder, a device or a pipe) of at most
// MaxConsoleFileSize bytes, holding no NUL character. Raises EScenarioError
// naming the file (What: "answers file", "run file") and the reason.
constexpr size_t MaxConsoleFileSize = 1024 * 1024;
std::string ReadConsoleFile(const std::string& FileName, const std::string& What);

// The operator's answer to one dialog, as written after "dialog <form>" (or
// typed on the terminal): NAME=VALUE, click=NAME, result=NAME.
TModalAnswer ParseModalAnswer(const std::string& Line);

// Plays the operator of modal dialogs: takes the queued answers first; then,
// when interactive, asks on the terminal, else closes the dialog cancelled.
class TConsoleModalDriver : public IModalDriver {
 public:
  TConsoleModalDriver(std::ostream& Out, std::istream& In, bool Interactive);

  void Queue(TDialogAnswer Answer) { FAnswers.push_back(std::move(Answer)); }
  bool Operate(TCustomForm& Form) override;

 private:
  bool Ask(TCustomForm& Form);

  std::ostream& FOut;
  std::istream& FIn;
  bool FInteractive;
  std::deque<TDialogAnswer> FAnswers;
};
