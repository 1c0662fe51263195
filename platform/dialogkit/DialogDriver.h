// The dialog driver: who answers DialogKit's file-list, file-name and grid
// dialogs.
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

  // The grid dialogs under their caption; False when the operator cancelled.
  // Sort: `order` comes in as the query's sort fields and goes out as the
  // chosen ones ("NAME DESC, ID").
  virtual bool SortGrid(const std::string& /*caption*/, std::string& /*order*/) { return false; }
  // Find: the field (its index in the data set) and the value looked for.
  virtual bool FindInGrid(const std::string& /*caption*/, int& /*fieldIndex*/, std::string& /*value*/) {
    return false;
  }
  // Filter: the condition on the grid's rows; blank shows every row.
  virtual bool FilterGrid(const std::string& /*caption*/, std::string& /*filter*/) { return false; }
  // The grid report of a data set (and its detail) under a title.
  virtual void ShowGridReport(const std::string& /*title*/, const std::string& /*masterCaption*/,
                              const std::string& /*detailCaption*/) {}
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
  bool SortGrid(const std::string& caption, std::string& order) override;
  bool FindInGrid(const std::string& caption, int& fieldIndex, std::string& value) override;
  bool FilterGrid(const std::string& caption, std::string& filter) override;
  void ShowGridReport(const std::string& title, const std::string& masterCaption,
                      const std::string& detailCaption) override;

  // Grid dialogs with no answer left are cancelled.
  struct TFindAnswer {
    int FieldIndex;
    std::string Value;
  };
  std::deque<std::optional<std::string>> SortOrders;  // nullopt = cancel
  std::deque<std::optional<TFindAnswer>> FindAnswers;
  std::deque<std::optional<std::string>> Filters;
  // Each grid dialog shown: its kind ("Sort", "Find", "Filter", "Report")
  // and caption; a report's captions follow its title, joined by "|".
  std::vector<std::string> GridDialogs;
  int FindFieldIndexAsked = -1;  // the field the last find dialog came up on

  std::deque<std::optional<std::string>> FileNames;  // answers in order; nullopt = cancel
  std::vector<TShownList> ShownLists;
  std::vector<std::string> FileNameTitles;  // titles of the file-name dialogs asked
};
