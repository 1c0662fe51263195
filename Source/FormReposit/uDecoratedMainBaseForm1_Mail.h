// The e-mail side of a report-list window (part of the unit
// uDecoratedMainBaseForm1): the dated folder of an address, the jobs taken
// from the process-wide queue, the copies that are sent, and the queue's
// upkeep.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"
#include "DateTime.h"

class TFilesForEMail;

// The process-wide queue of report files per address, shared by every
// window of the plug-in.
TFilesForEMail& FilesForEMail();

// Folder + the address as a valid folder name + "/" + the date as
// "YYYY-MM-DD"; Folder + the date when the address gives no name. Folder
// ends with the delimiter or gets one.
std::string AddressDateFolder(const std::string& Folder, const std::string& Address, TDateTime Day);

// The addresses of the queue with files to send, in queue order: each entry
// holds, as a TStringObject, the comma text of its files that still exist.
// Files that vanished are left out, an address without any is skipped.
void TakeQueuedAddresses(const TFilesForEMail& Queue, TStringList& Addresses);

// The attachment list of each taken address (TStringObject: the quoted,
// comma-joined full names): its files copied into the address's dated
// folder under CopyFolder. A copy that fails stops the building; the lists
// made so far are kept.
void BuildSendFileLists(const TStringList& Addresses, const std::string& CopyFolder, TDateTime Day,
                        TStringList& Attachments);

// Removes the listed addresses from the queue (letter case ignored).
void RemoveQueuedAddresses(TFilesForEMail& Queue, const std::vector<std::string>& Addresses);

// Drops every address whose file list is not blank and none of whose files
// exists any more.
void SweepQueue(TFilesForEMail& Queue);

// Deletes every queued file from disk and empties the queue.
void DeleteQueuedFiles(TFilesForEMail& Queue);

// The queue as the operator sees it: per address an empty line, the
// address line, then one line per file.
void QueueLines(const TFilesForEMail& Queue, TStringList& Lines);
