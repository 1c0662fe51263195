// DialogKit: the maker's library of ready-made dialogs, as deep as the
// plug-ins use it. Its progress windows draw a bar on the terminal when the
// program runs on one; its file dialogs are answered by the dialog driver
// (DialogDriver.h).
//
// The plug-ins call GetIProgressEx, ShowFileList1, GetFileName,
// SetProgressName and AdvanceProgress directly; the other procedures are
// bound by name: LoadLibrary gives the library's Exports().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes.h"
#include "ProcRegistry.h"
#include "System.h"

// --- mail records --------------------------------------------------------------

struct TSMTPConnectInfo {
  std::string SmtpServer;
  int32_t SmtpPort = 0;
  bool NeedAuth = false;     // the server wants a user and a password
  std::string SmtpUser;      // only when NeedAuth
  std::string SmtpPassword;  // plain text, only when NeedAuth; never shown or logged
  std::string MailerName;
};

struct TEMailMessageComInfo {
  std::string Charset;
  std::string FromAddress;
  std::string SenderName;
  std::string SenderFirm;
  uint32_t ComFlags = 0;
};

struct TEMailMessageToInfo {
  std::string ToAddress;
  std::string CopyAddress;
  std::string ToExtra;
  std::string Subject;
  std::string Body;
};

// One text as the object of a string-list entry (the comma text of the files
// queued for one address).
class TStringObject : public TObject {
  ZK_CLASS(TStringObject, TObject)

 public:
  explicit TStringObject(std::string text) : Text(std::move(text)) {}
  std::string Text;
};

// --- progress ------------------------------------------------------------------

// A progress window. Each call returns False once the operator has cancelled.
class IProgress_001 {
 public:
  virtual ~IProgress_001() = default;
  // Shows the text of the item now being processed.
  virtual bool SetText(const std::string& text) = 0;
  // Starts again from 0 with a new caption and maximum.
  virtual bool Restart(const std::string& caption, int max) = 0;
  // Steps by one and shows the text.
  virtual bool StepIt(const std::string& text) = 0;
};

// The progress window behind both IProgress_001 and the indicator objects of
// ShowProgressEx. It closes when it is destroyed.
class TProgressWindow : public TObject, public IProgress_001 {
  ZK_CLASS(TProgressWindow, TObject)

 public:
  TProgressWindow(const std::string& text, const std::string& caption, int max);
  ~TProgressWindow() override;
  TProgressWindow(const TProgressWindow&) = delete;
  TProgressWindow& operator=(const TProgressWindow&) = delete;

  bool SetText(const std::string& text) override;
  bool Restart(const std::string& caption, int max) override;
  bool StepIt(const std::string& text) override;
  // Steps by `step` without changing the text.
  bool Advance(int step);

  int Position() const { return FPosition; }
  bool Cancelled() const { return FCancelled; }

 private:
  bool Update();  // takes up a cancel request, redraws; False when cancelled
  void Draw(bool force = false);

  std::string FCaption;
  std::string FText;
  int FMax;
  int FPosition = 0;
  bool FCancelled = false;
  bool FOnTerminal;
  double FLastDraw = -1;  // when the line was last written (sink clock)
  bool FDrawn = false;    // the terminal line shows something to wipe
};

// Where progress goes. On a terminal the line is redrawn in place, at most
// about ten times a second; elsewhere (a pipe, a log, a scheduler) a plain
// line is written when a window opens and then every ProgressLineSeconds
// while it moves, so that a long run never sits silent — when the program
// asks for plain lines (the console does) or a sink of its own is set. The
// default writes to stderr and asks it whether it is a terminal.
struct TProgressSink {
  std::function<void(const std::string& text)> Write;  // the text to write as it is
  std::function<double()> Seconds;                     // a steady clock
  bool Terminal = false;
};
constexpr double ProgressLineSeconds = 5.0;
constexpr double ProgressRedrawSeconds = 0.1;
void SetProgressSink(std::optional<TProgressSink> sink);  // nullopt: stderr again
void SetProgressPlainLines(bool on);  // off: nothing is written off a terminal
// What the plain line says before the window's own count ("report 2 of 3");
// the run of several reports sets it.
void SetProgressContext(const std::string& context);

// The operator's cancel: the next call on an open progress window returns
// False, and so does every later one on that window. A request made while no
// window is open is dropped when the next window opens. Safe to call from a
// signal handler.
void CancelProgress();

// --- the procedures ------------------------------------------------------------

namespace DialogKit {

// Imported at load.
void GetIProgressEx(std::shared_ptr<IProgress_001>& progress, const std::string& text,
                    const std::string& caption, int max, uint8_t flags);
void ShowFileList1(const TStringList& lines, const std::string& caption);
// The chosen name, or an empty one when the operator cancelled.
void GetFileName(std::string& fileName, const std::string& title);
// Without an indicator (nullptr) nothing is shown and the result is True.
bool SetProgressName(TProgressWindow* indicator, const std::string& text);
bool AdvanceProgress(TProgressWindow* indicator, int step);

// Bound by name.
std::unique_ptr<TProgressWindow> ShowProgressEx(const std::string& text, const std::string& caption,
                                                int max, uint8_t flags);
// The wait window: a text (line breaks shown as blanks) without a bar, told
// like a progress window; it closes when the object is freed.
std::unique_ptr<TObject> ShowGIF(const std::string& text);
void _DlgSendingFilesByEMail_A(const std::string& folder, uint8_t mode,
                               const TSMTPConnectInfo& smtp, const TEMailMessageComInfo& message,
                               const TEMailMessageToInfo& to, bool toPack, bool recycleClear);
void _RunMailSenderEx(const TStringList& addresses, const TSMTPConnectInfo& smtp,
                      const TEMailMessageComInfo& message, const TEMailMessageToInfo& to,
                      const std::string& archiveName, const TStringList& attachments);

// The procedures bound by name, under their exported names.
TProcRegistry& Exports();

// Loading the library by file name: its exports when the name is
// "DialogKit.dll" (in any letter case) and the library is installed, else
// nullptr. The host ships it beside the program, so it is installed unless
// taken away.
TProcRegistry* LoadLibrary(const std::string& fileName);
void SetInstalled(bool installed);

}  // namespace DialogKit
