/*
 * Turns a mail queue or a folder into a list of jobs and sends one letter per job over SMTP,
 * retrying and reconnecting as the settings say. Both library procedures construct a TMailSender,
 * which validates the settings, then pass the jobs to Send and the result to RaiseFailures. For
 * each job Send goes through SendLetter, which builds the attachments and text, and Deliver, which
 * borrows the connection from Session. A failed letter is recorded and the loop goes on; source
 * files are deleted only after their own letter was sent. The settings reader and status reporter
 * are globals shared by all senders.
 */
#include "MailSender.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "LangPack.h"
#include "MailPack.h"
#include "SysUtils.h"
#include "Windows.h"

namespace fs = std::filesystem;

namespace {

std::function<TMailSendSettings()> GSettingsReader;
DialogKit::TMailStatusReporter GStatusReporter;

const char* const kRunMailSender = "DialogKit._RunMailSenderEx";
const char* const kSendFolder = "DialogKit._DlgSendingFilesByEMail_A";
const char* const kArchiveName = "Reports.zip";

void WaitSeconds(int seconds) {
  // Zero and negative settings mean no pause.
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

std::vector<std::string> CommaTextFiles(std::string_view commaText) {
  TStringList list;
  list.SetCommaText(commaText);
  std::vector<std::string> files;
  // Blank entries are dropped, but the others are kept exactly as written, since surrounding
  // blanks may belong to a file name.
  for (int i = 0; i < list.Count(); ++i)
    if (!Trim(list[i]).empty()) files.push_back(list[i]);
  return files;
}

// The comma text held by the TStringObject of entry `index`.
const std::string& FileListOf(const TStringList& list, int index, const char* caller) {
  // The cast gives null both for an entry without an object and for an object of another type, so
  // one assertion covers both. The returned reference points into that object, so it must not
  // outlive it.
  const auto* files = dynamic_cast<const TStringObject*>(list.Objects(index));
  Assert(files != nullptr, std::string(caller) + ": \"" + list[index] + "\" has no file list");
  return files->Text;
}

// The letters of the queue: each address with its queued files; where the
// window made copies to send (the second list, by address), the copies go
// out, and both the copies and the queued files are deleted once sent.
std::vector<TMailJob> QueueMailJobs(const TStringList& addresses, const TStringList& attachments) {
  std::vector<TMailJob> jobs;
  for (int i = 0; i < addresses.Count(); ++i) {
    TMailJob job;
    job.Address = addresses[i];
    job.SentFiles = CommaTextFiles(FileListOf(addresses, i, kRunMailSender));
    // An address found in the second list sends the files named there; otherwise the queued files
    // themselves are attached.
    const int copies = attachments.IndexOf(job.Address);
    job.Files = copies < 0 ? job.SentFiles : CommaTextFiles(FileListOf(attachments, copies, kRunMailSender));
    // An address with nothing to attach gets no letter, and since no job is made, its queued files
    // are not deleted either.
    if (job.Files.empty()) continue;
    job.SentFiles.insert(job.SentFiles.end(), job.Files.begin(), job.Files.end());
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// The regular files under `folder`, in name order, except `skipped`.
std::vector<std::string> FilesUnder(const fs::path& folder, const fs::path& skipped) {
  std::vector<std::string> files;
  // The archive may lie inside the folder from an earlier run and must not be attached or packed
  // into itself. Paths are compared as text, so `skipped` has to be spelled from the same root as
  // `folder`.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path() != skipped) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> SubfoldersOf(const fs::path& folder) {
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.is_directory()) folders.push_back(entry.path());
  // Directory iteration has no defined order; sorting keeps the order of the letters the same from
  // run to run.
  std::sort(folders.begin(), folders.end());
  return folders;
}

void AddFolderJob(std::vector<TMailJob>& jobs, const fs::path& folder, const fs::path& archive) {
  TMailJob job;
  // The folder's own name serves as the recipient address. It is not checked here: Send reports a
  // name that is no address as a failed letter.
  job.Address = folder.filename().string();
  job.Files = FilesUnder(folder, archive);
  job.SentFiles = job.Files;
  if (!job.Files.empty()) jobs.push_back(std::move(job));
}

std::string MailCaption() { return CaseMessageTxt("Отправка почты", "Sending e-mail"); }

// The question before a folder is sent: every address with its file count.
bool ConfirmFolderSending(const std::string& folder, const std::vector<TMailJob>& jobs) {
  std::string text = Format(CaseMessageTxt("Отправить по электронной почте файлы папки \"%s\"?",
                                           "Send the files of the folder \"%s\" by e-mail?"),
                            {folder});
  for (const TMailJob& job : jobs)
    text += "\r\n" + Format(CaseMessageTxt("%s (файлов: %d)", "%s (files: %d)"),
                            {job.Address, static_cast<int>(job.Files.size())});
  // Closing the box or answering No both count as a refusal.
  return MessageBox(nullptr, text, MailCaption(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Inform(const std::string& text) {
  MessageBox(nullptr, text, MailCaption(), MB_OK | MB_ICONINFORMATION);
}

// `letters` is the total, failed ones included: 2 failures and 3 sent letters read "2 of 5".
std::string FailuresText(const std::string& caller, const std::vector<TMailFailure>& failures,
                         size_t letters) {
  std::string text = caller + ": " + IntToStr(static_cast<int64_t>(failures.size())) + " of " +
                     IntToStr(static_cast<int64_t>(letters)) +
                     " letters were not sent; their files stay in place:";
  for (const TMailFailure& failure : failures) text += "\r\n" + failure.Address + ": " + failure.Reason;
  return text;
}

}  // namespace

// --- settings ------------------------------------------------------------------------

namespace DialogKit {

void SetMailSendSettingsReader(std::function<TMailSendSettings()> reader) {
  GSettingsReader = std::move(reader);
}

// The reader is called anew each time, so a sender gets the settings current at its start; without
// a reader the defaults of TMailSendSettings apply.
TMailSendSettings MailSendSettings() { return GSettingsReader ? GSettingsReader() : TMailSendSettings{}; }

TMailStatusReporter SetMailStatusReporter(TMailStatusReporter reporter) {
  // After the swap the parameter holds the previous reporter, which goes back to the caller so
  // that it can be restored later.
  std::swap(GStatusReporter, reporter);
  return reporter;
}

}  // namespace DialogKit

// --- results -------------------------------------------------------------------------

EMailSendError::EMailSendError(const std::string& caller, std::vector<TMailFailure> failures,
                               size_t letters)
    : Exception(FailuresText(caller, failures, letters)), Failures(std::move(failures)) {}

// --- the letters of a folder ---------------------------------------------------------

std::vector<TMailJob> FolderMailJobs(const std::string& folder, uint8_t mode,
                                     const std::string& archiveName) {
  if (!DirectoryExists(folder))
    throw Exception(std::string(kSendFolder) + ": the folder \"" + folder + "\" does not exist");
  // The trailing delimiter has to go: filename() of a path ending in one is empty, and mode 1
  // takes the address from it.
  const fs::path root = fs::path(ExcludeTrailingPathDelimiter(folder));
  const fs::path archive = fs::path(archiveName);
  std::vector<TMailJob> jobs;
  try {
    switch (mode) {
      case 0:
        // Each direct subfolder makes one letter with its files from any depth. Files lying
        // directly in the root belong to no address and are not sent.
        for (const fs::path& addressFolder : SubfoldersOf(root)) AddFolderJob(jobs, addressFolder, archive);
        break;
      case 1:
        // The whole tree goes out as a single letter to the address that the root folder is named
        // after.
        AddFolderJob(jobs, root, archive);
        break;
      default:
        throw Exception(std::string(kSendFolder) + ": unknown mode " + IntToStr(mode));
    }
  } catch (const fs::filesystem_error& e) {
    // Rethrown as Exception, so that an unreadable folder reaches callers in the same form as the
    // other errors here.
    throw Exception(std::string(kSendFolder) + ": the folder \"" + folder + "\" cannot be read: " +
                    e.code().message());
  }
  return jobs;
}

// --- the sender ----------------------------------------------------------------------

TMailSender::TMailSender(std::string caller, const TSMTPConnectInfo& smtp,
                         const TEMailMessageComInfo& message, const TEMailMessageToInfo& to,
                         const TMailSendSettings& settings)
    : FCaller(std::move(caller)), FSettings(settings) {
  // All checks run before anything is packed or sent, so a wrong setting stops the run once
  // instead of failing every letter in turn.
  auto fail = [this](const std::string& text) { throw Exception(FCaller + ": " + text); };
  if (Trim(smtp.SmtpServer).empty()) fail("the SMTP server is not set");
  if (!IsHostName(smtp.SmtpServer)) fail("the SMTP server \"" + smtp.SmtpServer + "\" is not a host name");
  // Port 0 is accepted; the status texts in Send show it as 25.
  if (smtp.SmtpPort < 0 || smtp.SmtpPort > 65535)
    fail("the SMTP port " + IntToStr(smtp.SmtpPort) + " is out of range");
  if (smtp.NeedAuth && smtp.SmtpUser.empty()) fail("the SMTP user is not set");
  if (message.FromAddress.empty()) fail("the sender address is not set");
  if (!IsEMailAddress(message.FromAddress))
    fail("the sender address \"" + message.FromAddress + "\" is not an e-mail address");
  for (const std::string& copy : SplitAddressList(to.CopyAddress))
    if (!IsEMailAddress(copy)) fail("the copy address \"" + copy + "\" is not an e-mail address");
  // ComposeLetter would refuse these texts as well, but only letter by letter and after the
  // attachments were prepared.
  const std::pair<const char*, const std::string*> texts[] = {
      {"subject", &to.Subject},
      {"sender name", &message.SenderName},
      {"firm name", &message.SenderFirm},
      {"mailer name", &smtp.MailerName}};
  for (const auto& [what, text] : texts)
    if (!IsHeaderText(*text)) fail(std::string("the ") + what + " holds a line break or a control character");

  // Filled by position, so the values must stay in the order of the structure's fields.
  FServer = {smtp.SmtpServer, smtp.SmtpPort, smtp.NeedAuth, smtp.SmtpUser, smtp.SmtpPassword, settings.MD5};
  FLetter.From = message.FromAddress;
  FLetter.FromName = message.SenderName;
  FLetter.Organization = message.SenderFirm;
  FLetter.Mailer = smtp.MailerName;
  FLetter.Cc = SplitAddressList(to.CopyAddress);
  FLetter.Subject = to.Subject;
  FLetter.Body = to.Body;
}

TMailSender::~TMailSender() = default;

TMailSendResult TMailSender::Send(const std::vector<TMailJob>& jobs, const std::string& archiveName) {
  TMailSendResult result;
  TProgressWindow progress("", MailCaption(), static_cast<int>(jobs.size()));
  FProgress = &progress;
  // The window is local to Send, so the pointer must be cleared on every way out, exceptions
  // included. Being declared after the window, this guard is destroyed before it.
  struct TForget {
    TMailSender* Sender;
    ~TForget() { Sender->FProgress = nullptr; }
  } forget{this};
  std::string unreachable;  // the reason no connection could be made, once a letter met it
  const std::string count = IntToStr(static_cast<int64_t>(jobs.size()));
  for (size_t i = 0; i < jobs.size(); ++i) {
    const TMailJob& job = jobs[i];
    // A break leaves by exception, so the caller gets no result. Letters sent before it remain
    // sent, and under RecyClear their files are already deleted.
    if (!progress.StepIt(job.Address)) throw Exception("user break");
    // Once the server proved unreachable, the remaining letters are recorded as failures without
    // an attempt, sparing each of them the full round of retries.
    if (!unreachable.empty()) {
      result.Failed.push_back({job.Address, "not tried: " + unreachable});
      continue;
    }
    if (!IsEMailAddress(job.Address)) {
      result.Failed.push_back({job.Address, "\"" + job.Address + "\" is not an e-mail address"});
      Status(job.Address + ": not sent: it is not an e-mail address");
      continue;
    }
    FLetterCaption = job.Address + " (letter " + IntToStr(static_cast<int64_t>(i + 1)) + " of " + count + ")";
    try {
      SendLetter(job, archiveName);
    } catch (const Exception& e) {
      // Errors from packing, reading or sending all end here and cost only this letter.
      result.Failed.push_back({job.Address, e.Message()});
      Status(job.Address + ": not sent: " + e.Message());
      const auto* smtp = dynamic_cast<const ESmtpError*>(&e);
      // Set only when letters remain. With 5 jobs and the second failing, i is 1 and the status
      // names 5 - 1 - 1 = 3 others.
      if (smtp && smtp->Unreachable && i + 1 < jobs.size()) {
        unreachable = "the server " + FServer.Host + ":" + IntToStr(FServer.Port ? FServer.Port : 25) +
                      " could not be reached (" + e.Message() + ")";
        Status("The server " + FServer.Host + ":" + IntToStr(FServer.Port ? FServer.Port : 25) +
               " cannot be reached: the other " + IntToStr(static_cast<int64_t>(jobs.size() - i - 1)) +
               " letter(s) are not tried and keep their files");
      }
      continue;
    }
    result.Sent.push_back(job.Address);
    // Reached only when SendLetter returned normally, so a failed letter keeps its files for the
    // next run.
    if (FSettings.RecyClear) DeleteSent(job, archiveName);
  }
  // The connection is not needed past the last letter, so it is closed before the summary.
  FSession.reset();
  std::vector<std::string> addresses;
  // One address can have several jobs, so addresses are counted without repeats and without regard
  // to case: 3 letters may go to 2 addresses.
  for (const std::string& address : result.Sent)
    if (std::none_of(addresses.begin(), addresses.end(), [&](const std::string& a) { return SameText(a, address); }))
      addresses.push_back(address);
  Status("Sent " + IntToStr(static_cast<int64_t>(result.Sent.size())) + " letter(s) to " +
         IntToStr(static_cast<int64_t>(addresses.size())) + " address(es)" +
         (result.Failed.empty() ? std::string()
                                : "; not sent: " + IntToStr(static_cast<int64_t>(result.Failed.size()))));
  return result;
}

void TMailSender::Status(const std::string& line) {
  // A window exists only while Send runs; at other times the line goes to the reporter alone, if
  // one is set.
  if (FProgress) FProgress->SetText(line);
  if (GStatusReporter) GStatusReporter(line);
}

void TMailSender::RaiseFailures(const TMailSendResult& result) const {
  // Letters that were not tried are among the failures, so the sum covers every job the loop went
  // through.
  if (!result.Failed.empty())
    throw EMailSendError(FCaller, result.Failed, result.Failed.size() + result.Sent.size());
}

std::vector<TMailAttachment> TMailSender::Attachments(const TMailJob& job,
                                                      const std::string& archiveName) const {
  if (FSettings.ToPack) {
    // Every letter packs into the same archive name, replacing the previous letter's archive. That
    // works because SendLetter reads the archive into the text before the next job begins.
    PackFiles(job.Files, archiveName);
    return {{archiveName, ExtractFileName(archiveName)}};
  }
  std::vector<TMailAttachment> attachments;
  // Only the bare file name is shown to the recipient, so files from different subfolders may
  // appear under the same name.
  for (const std::string& file : job.Files) attachments.push_back({file, ExtractFileName(file)});
  return attachments;
}

void TMailSender::SendLetter(const TMailJob& job, const std::string& archiveName) {
  // FLetter is reused for all jobs: sender, subject, body and copies stay as the constructor set
  // them, and only the recipient and attachments change.
  FLetter.To = job.Address;
  FLetter.Attachments = Attachments(job, archiveName);
  // Composed once per letter, so all attempts carry the same date and Message-ID, by which a mail
  // system can recognise a repeated delivery.
  Deliver(job.Address, ComposeLetter(FLetter, std::time(nullptr)));
}

// Attempts the letter while the server cannot be reached or asks to come
// back later, waiting between the attempts; a refusal ends at once.
void TMailSender::Deliver(const std::string& to, const std::string& text) {
  std::vector<std::string> recipients{to};
  // SMTP delivers to the recipients named in the exchange, not to those in the headers, so the
  // copies must be listed here too. Each of them gets a copy of every letter.
  recipients.insert(recipients.end(), FLetter.Cc.begin(), FLetter.Cc.end());
  // This is the total number of attempts, the first included; zero or a negative setting still
  // gives one.
  const int attempts = std::max(1, FSettings.SendErrorCount);
  // The loop has no condition of its own: it ends by the return after success or by a throw.
  for (int attempt = 1;; ++attempt) {
    Status("Sending to " + FLetterCaption + ", attempt " + IntToStr(attempt) + " of " + IntToStr(attempts));
    try {
      // Session is called inside the try, so an ESmtpError raised while making a connection counts
      // as an attempt like a failed exchange.
      Session().Send(FLetter.From, recipients, text);
      ++FLettersInSession;
      return;
    } catch (const ESmtpError& e) {
      FSession.reset();  // the connection is in doubt after a failed exchange
      if (!e.Transient || attempt == attempts) {
        // A failure on the first attempt passes on unchanged. Later ones get the attempt count
        // added, with both flags copied because Send reads Unreachable to decide about the
        // remaining letters.
        if (attempt == 1) throw;
        throw ESmtpError(e.Message() + " (attempts: " + IntToStr(attempt) + ")", e.Transient, e.Unreachable);
      }
      Status(to + ": attempt " + IntToStr(attempt) + " of " + IntToStr(attempts) + " failed (" + e.Message() +
             "); waiting " + IntToStr(std::max(0, FSettings.SendErrorTimeOut)) + " s before attempt " +
             IntToStr(attempt + 1));
      WaitSeconds(FSettings.SendErrorTimeOut);
    }
  }
}

// The open connection, or a new one when there is none or the last one has
// carried its letters (after the pause between connections).
TSmtpSession& TMailSender::Session() {
  // With LettersCount at 3, the fourth letter closes the connection, waits and opens another. A
  // connection dropped by Deliver after an error leaves FSession empty, so this pause is skipped
  // and only the retry wait applies.
  if (FSession && FLettersInSession >= std::max(1, FSettings.LettersCount)) {
    FSession.reset();
    if (FSettings.SessionInterval > 0)
      Status("Waiting " + IntToStr(FSettings.SessionInterval) + " s before the next connection");
    WaitSeconds(FSettings.SessionInterval);
  }
  if (!FSession) {
    FSession = std::make_unique<TSmtpSession>(FServer);
    // The count belongs to one connection and restarts with it; Deliver raises it only after a
    // successful send.
    FLettersInSession = 0;
  }
  return *FSession;
}

void TMailSender::DeleteSent(const TMailJob& job, const std::string& archiveName) const {
  // The result of each deletion is ignored: a file that stays behind does not turn a sent letter
  // into a failed one.
  for (const std::string& file : job.SentFiles) DeleteFile(file);
  if (FSettings.ToPack) DeleteFile(archiveName);
}

// --- the procedures of the library ---------------------------------------------------

namespace DialogKit {

void _RunMailSenderEx(const TStringList& addresses, const TSMTPConnectInfo& smtp,
                      const TEMailMessageComInfo& message, const TEMailMessageToInfo& to,
                      const std::string& archiveName, const TStringList& attachments) {
  TMailSender sender(kRunMailSender, smtp, message, to, MailSendSettings());
  // Failures are raised after the whole queue was processed, so one bad address does not hold back
  // the others.
  sender.RaiseFailures(sender.Send(QueueMailJobs(addresses, attachments), archiveName));
}

void _DlgSendingFilesByEMail_A(const std::string& folder, uint8_t mode,
                               const TSMTPConnectInfo& smtp, const TEMailMessageComInfo& message,
                               const TEMailMessageToInfo& to, bool toPack, bool recycleClear) {
  TMailSendSettings settings = MailSendSettings();
  // The two arguments override the stored settings in this local copy, for this run only.
  settings.ToPack = toPack;
  settings.RecyClear = recycleClear;
  // Constructed before the folder is read, so wrong settings are reported before the user is asked
  // to confirm.
  TMailSender sender(kSendFolder, smtp, message, to, settings);
  // The archive is placed in the folder being sent, which is why FolderMailJobs receives its name
  // and leaves it out.
  const std::string archiveName = IncludeTrailingPathDelimiter(folder) + kArchiveName;
  const std::vector<TMailJob> jobs = FolderMailJobs(folder, mode, archiveName);
  if (jobs.empty()) {
    Inform(Format(CaseMessageTxt("В папке \"%s\" нет файлов для отправки.",
                                 "The folder \"%s\" holds no files to send."),
                  {folder}));
    return;
  }
  if (!ConfirmFolderSending(folder, jobs)) return;
  const TMailSendResult result = sender.Send(jobs, archiveName);
  // Comes before the message, so the closing count appears only when every letter was sent.
  sender.RaiseFailures(result);
  Inform(Format(CaseMessageTxt("Отправлено писем: %d.", "Letters sent: %d."),
                {static_cast<int>(result.Sent.size())}));
}

}  // namespace DialogKit
