// The dialog driver: who answers DialogKit's file-list and file-name dialogs.
// Windows are headless, so the answers come from a replaceable driver: tests
// script them, the host program answers from its command line or scenario.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Classes.h"

class IDialogDriver {
 public:
  virtual ~IDialogDriver() = default;
  // The file-list window: lines under a caption, closed by the operator.
  virtual void ShowFileList(const TStringList& lines, const std::string& caption) = 0;
  // The file-name dialog: False when the operator cancelled; `fileName` comes
  // in as the proposed name and goes out as the chosen one.
  virtual bool GetFileName(std::string& fileName, const std::string& title) = 0;
};

// Installs the driver (not owned; nullptr: no operator, every dialog closes
// at once unanswered) and returns the one it replaces.
IDialogDriver* SetDialogDriver(IDialogDriver* driver);
IDialogDriver& DialogDriver();

// Answers from a script and records what was shown. A file-name dialog with
// no answer left raises an Exception naming its title.
class TScriptedDialogDriver : public IDialogDriver {
 public:
  struct TShownList {
    std::string Caption;
    std::vector<std::string> Lines;
  };

  void ShowFileList(const TStringList& lines, const std::string& caption) override;
  bool GetFileName(std::string& fileName, const std::string& title) override;

  std::deque<std::optional<std::string>> FileNames;  // answers in order; nullopt = cancel
  std::vector<TShownList> ShownLists;
  std::vector<std::string> FileNameTitles;  // titles of the file-name dialogs asked
};
