/*
 * Implements the library's dialog procedures and publishes those bound by name in one registry.
 * File lists and file names go on to the dialog driver, while the progress procedures create a
 * TProgressWindow that the caller then owns, or step an existing one. LoadLibrary makes the
 * registry depend on GInstalled; the procedures themselves do not look at that flag.
 */
#include "DialogKit.h"

#include "DialogDriver.h"
#include "GridDialogs.h"
#include "GridSelect.h"

namespace DialogKit {

namespace {

bool GInstalled = true;

TProcRegistry MakeExports() {
  TProcRegistry exports;
  exports.Register("ShowProgressEx", &ShowProgressEx);
  exports.Register("ShowGIF", &ShowGIF);
  exports.Register("RunSelectDS", &RunSelectDS);
  exports.Register("RunSelectGrid", &RunSelectGrid);
  exports.Register("RunMySelect", &RunMySelect);
  exports.Register("_SortDBGridB", &_SortDBGridB);
  exports.Register("_FindByDBGridExB", &_FindByDBGridExB);
  exports.Register("_FilterByDBGridD", &_FilterByDBGridD);
  exports.Register("GridReport", &GridReport);
  exports.Register("_DlgSendingFilesByEMail_A", &_DlgSendingFilesByEMail_A);
  exports.Register("_RunMailSenderEx", &_RunMailSenderEx);
  return exports;
}

}  // namespace

void GetIProgressEx(std::shared_ptr<IProgress_001>& progress, const std::string& text,
                    const std::string& caption, int max, uint8_t /*flags*/) {
  progress = std::make_shared<TProgressWindow>(text, caption, max);
}

void ShowFileList1(const TStringList& lines, const std::string& caption) {
  DialogDriver().ShowFileList(lines, caption);
}

void GetFileName(std::string& fileName, const std::string& title) {
  // The driver reports a cancel through its result, which this void procedure cannot pass on, so
  // an empty name stands for it and the proposed name is lost.
  if (!DialogDriver().GetFileName(fileName, title)) fileName.clear();
}

bool SetProgressName(TProgressWindow* indicator, const std::string& text) {
  // The null test comes first and counts as "not cancelled", so a caller running without a window
  // simply goes on.
  return !indicator || indicator->SetText(text);
}

bool AdvanceProgress(TProgressWindow* indicator, int step) {
  return !indicator || indicator->Advance(step);
}

std::unique_ptr<TProgressWindow> ShowProgressEx(const std::string& text, const std::string& caption,
                                                int max, uint8_t /*flags*/) {
  return std::make_unique<TProgressWindow>(text, caption, max);
}

std::unique_ptr<TObject> ShowGIF(const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  std::string shown;
  // Keeps one blank of each run, so "Wait\r\nplease" becomes "Wait please"; a single blank at the
  // start or end stays.
  for (char c : line)
    if (c != ' ' || shown.empty() || shown.back() != ' ') shown += c;
  return std::make_unique<TProgressWindow>("", shown, 0);
}

// _DlgSendingFilesByEMail_A and _RunMailSenderEx: MailSender.cpp.

TProcRegistry& Exports() {
  static TProcRegistry exports = MakeExports();
  return exports;
}

TProcRegistry* LoadLibrary(const std::string& fileName) {
  return LoadInstalledLibrary(fileName, "DialogKit.dll", GInstalled, Exports());
}

void SetInstalled(bool installed) { GInstalled = installed; }

}  // namespace DialogKit
