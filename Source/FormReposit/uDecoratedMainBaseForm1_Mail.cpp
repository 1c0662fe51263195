/*
 * Carries queued report files from the shared queue to the attachment lists of letters.
 * TakeQueuedAddresses gives a list of addresses with their files, and BuildSendFileLists turns
 * that list into a parallel one naming dated copies. Between the steps file names travel as quoted
 * comma text in TStringObject entries owned by the list. Both steps leave the queue as it is, so
 * an address stays queued until RemoveQueuedAddresses, SweepQueue or DeleteQueuedFiles drops it.
 */
#include "uDecoratedMainBaseForm1_Mail.h"

#include <memory>

#include "DialogKit.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uBaseFormSettings.h"
#include "uComFunctions.h"
#include "uLongPathFunctions.h"

TFilesForEMail& FilesForEMail() {
  static TFilesForEMail queue;
  return queue;
}

std::string AddressDateFolder(const std::string& Folder, const std::string& Address, TDateTime Day) {
  const std::string name = CorrectFileName(Trim(Address), false);
  const std::string base = IncludeTrailingPathDelimiter(Folder);
  const std::string date = FormatDateTime("yyyy-mm-dd", Day);
  // An empty name is left out together with its delimiter, otherwise the path would hold two
  // delimiters in a row.
  return name.empty() ? base + date : base + name + PathDelim + date;
}

namespace {

// The quotes keep a name with a comma or space in one piece when the text is split again: a and b
// c give "a","b c". No names give an empty text.
std::string QuotedCommaText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "\"" : ",\"") + name + "\"";
  return text;
}

std::vector<std::string> ExistingFiles(const std::string& commaText) {
  std::unique_ptr<TStringList> files = CreateCommaList(commaText);
  std::vector<std::string> existing;
  for (int i = 0; i < files->Count(); ++i)
    if (LongFileExists((*files)[i])) existing.push_back((*files)[i]);
  return existing;
}

}  // namespace

void TakeQueuedAddresses(const TFilesForEMail& Queue, TStringList& Addresses) {
  // The list frees the TStringObject entries created below with new.
  Addresses.OwnsObjects = true;
  for (int i = 0; i < Queue.GetCount(); ++i) {
    const std::string files = Queue.GetFiles(i);
    if (Trim(files).empty()) continue;
    const std::vector<std::string> existing = ExistingFiles(files);
    if (!existing.empty()) Addresses.AddObject(Queue.GetAddress(i), new TStringObject(QuotedCommaText(existing)));
  }
}

void BuildSendFileLists(const TStringList& Addresses, const std::string& CopyFolder, TDateTime Day,
                        TStringList& Attachments) {
  Attachments.OwnsObjects = true;
  try {
    for (int i = 0; i < Addresses.Count(); ++i) {
      const std::string folder = IncludeTrailingPathDelimiter(AddressDateFolder(CopyFolder, Addresses[i], Day));
      // The cast is unchecked, so every entry must carry a TStringObject, as TakeQueuedAddresses
      // makes them.
      std::unique_ptr<TStringList> files =
          CreateCommaList(static_cast<const TStringObject*>(Addresses.Objects(i))->Text);
      std::vector<std::string> copies;
      // Targets are built in the order of the sources, so the two comma texts pair up name by
      // name.
      for (int f = 0; f < files->Count(); ++f) copies.push_back(folder + ExtractFileName((*files)[f]));
      LongCopyFiles(files->CommaText(), QuotedCommaText(copies));
      for (const std::string& copy : copies)
        if (!LongFileExists(copy)) throw Exception("TDecoratedMainBaseForm_1.BuildSendFileLists: \"" + copy + "\" not copied");
      // Reached only when all copies of the address are there. After a failure Attachments is
      // therefore shorter than Addresses, and the caller learns of it only from that and the
      // trace.
      Attachments.AddObject(Addresses[i], new TStringObject(QuotedCommaText(copies)));
    }
  } catch (const Exception& E) {
    DoTrace(E.Message());
  }
}

void RemoveQueuedAddresses(TFilesForEMail& Queue, const std::vector<std::string>& Addresses) {
  // Going backwards, a deletion shifts only entries already visited.
  for (int i = Queue.GetCount() - 1; i >= 0; --i)
    for (const std::string& address : Addresses)
      if (SameText(Queue.GetAddress(i), address)) {
        Queue.Delete(i);
        // After the deletion index i no longer means the compared entry and may lie past the end.
        break;
      }
}

void SweepQueue(TFilesForEMail& Queue) {
  for (int i = Queue.GetCount() - 1; i >= 0; --i) {
    const std::string files = Queue.GetFiles(i);
    if (!Trim(files).empty() && ExistingFiles(files).empty()) Queue.Delete(i);
  }
}

void DeleteQueuedFiles(TFilesForEMail& Queue) {
  // The files go first, since Clear drops the only list of their names.
  for (int i = 0; i < Queue.GetCount(); ++i) DeleteCommaFiles(Queue.GetFiles(i));
  Queue.Clear();
}

void QueueLines(const TFilesForEMail& Queue, TStringList& Lines) {
  for (int i = 0; i < Queue.GetCount(); ++i) {
    Lines.Add("");
    Lines.Add(Format(TranslateAplText(rstr_fmt_ToAddress), {Queue.GetAddress(i)}));
    std::unique_ptr<TStringList> files = CreateCommaList(Queue.GetFiles(i));
    for (int f = 0; f < files->Count(); ++f) Lines.Add((*files)[f]);
  }
}
