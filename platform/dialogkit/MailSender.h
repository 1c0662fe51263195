// DialogKit's mail sender: one letter per address over SMTP, the files of a
// letter packed into one archive or attached one by one, attempts repeated
// while the server is unreachable, and nothing deleted that did not go out.
//
// The two procedures of the library, _RunMailSenderEx (the queue of a
// report-list window) and _DlgSendingFilesByEMail_A (the files of a folder),
// are declared in DialogKit.h and built on TMailSender.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogKit.h"
#include "MailMessage.h"
#include "MailSmtp.h"

// The E-MAIL switches of the settings file that steer sending.
struct TMailSendSettings {
  bool ToPack = true;         // the files of a letter go packed into one archive
  bool RecyClear = true;      // what was sent is deleted afterwards
  bool MD5 = false;           // the login goes by CRAM-MD5 only
  int SendErrorTimeOut = 30;  // seconds between two attempts at a letter
  int SendErrorCount = 3;     // attempts at a letter while the server is unreachable
  int LettersCount = 1;       // letters over one connection
  int SessionInterval = 0;    // seconds between two connections
};

namespace DialogKit {

// The library reads its switches through a reader the program gives it when
// it loads the library; without one the defaults above hold.
void SetMailSendSettingsReader(std::function<TMailSendSettings()> reader);
TMailSendSettings MailSendSettings();

// Where the sender tells what it is doing, one line at a time: the letter
// and attempt under way, the wait before the next attempt, a letter that
// did not go out, and at the end how many letters went to how many
// addresses. The same text follows in the progress window; a program
// without a window of its own (the console) prints the lines. Returns the
// reporter it replaces.
using TMailStatusReporter = std::function<void(const std::string& line)>;
TMailStatusReporter SetMailStatusReporter(TMailStatusReporter reporter);

}  // namespace DialogKit

// One letter: an address, the files it carries, and every file that is
// deleted once it went out (the files themselves and any they were copied
// from).
struct TMailJob {
  std::string Address;
  std::vector<std::string> Files;
  std::vector<std::string> SentFiles;
};

struct TMailFailure {
  std::string Address;
  std::string Reason;  // with the server's answer where there was one
};

struct TMailSendResult {
  std::vector<std::string> Sent;  // addresses
  std::vector<TMailFailure> Failed;
};

// Letters that did not go out: the text names each address and why, the
// list is there for a caller that shows it its own way.
class EMailSendError : public Exception {
  ZK_CLASS(EMailSendError, Exception)

 public:
  EMailSendError(const std::string& caller, std::vector<TMailFailure> failures, size_t letters);
  std::vector<TMailFailure> Failures;
};

// The folder sending: the letters of a folder. Mode 0: the folder holds one
// subfolder per address, named after it, and each sends the files under it;
// mode 1: the folder is one address's folder and sends the files under it.
// The archive file itself is never sent. Raises Exception for a folder that
// does not exist or a mode that is neither.
std::vector<TMailJob> FolderMailJobs(const std::string& folder, uint8_t mode,
                                     const std::string& archiveName);

class TMailSender {
 public:
  // Checks the server, the sender, the copy addresses and the texts before
  // anything is sent; raises Exception with `caller` before its text.
  TMailSender(std::string caller, const TSMTPConnectInfo& smtp, const TEMailMessageComInfo& message,
              const TEMailMessageToInfo& to, const TMailSendSettings& settings);
  ~TMailSender();
  TMailSender(const TMailSender&) = delete;
  TMailSender& operator=(const TMailSender&) = delete;

  // Sends one letter per job, in order, the files packed into `archiveName`
  // when packing. A letter that did not go out is listed with its reason and
  // keeps its files and archive; an address that is not an address is
  // listed without connecting. When no connection to the server could be
  // made through all the attempts of a letter, the letters after it are not
  // tried: they are listed with the same reason and keep their files. A
  // progress window follows the letters and the status reporter hears of
  // every attempt and wait; when the operator cancels, "user break" is
  // raised after the current one.
  TMailSendResult Send(const std::vector<TMailJob>& jobs, const std::string& archiveName);

  // EMailSendError when some of the letters did not go out.
  void RaiseFailures(const TMailSendResult& result) const;

 private:
  std::vector<TMailAttachment> Attachments(const TMailJob& job, const std::string& archiveName) const;
  void SendLetter(const TMailJob& job, const std::string& archiveName);
  void Deliver(const std::string& to, const std::string& text);
  void Status(const std::string& line);
  TSmtpSession& Session();
  void DeleteSent(const TMailJob& job, const std::string& archiveName) const;

  std::string FCaller;
  TSmtpServer FServer;
  TMailLetter FLetter;  // the common part; To and Attachments are set per letter
  TMailSendSettings FSettings;
  std::unique_ptr<TSmtpSession> FSession;
  int FLettersInSession = 0;
  TProgressWindow* FProgress = nullptr;  // while Send runs
  std::string FLetterCaption;            // "a@b.ru (letter 2 of 5)" while a letter is under way
};
