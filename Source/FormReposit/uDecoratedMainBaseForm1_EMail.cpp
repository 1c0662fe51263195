// TDecoratedMainBaseForm_1: the e-mail queue of the plug-in as the window
// shows it: sending it per address, cancelling it, deleting the prepared
// reports, the sending dialogs over the settings panel's folders, and the
// question about pending jobs when the window closes (FormCloseQuery).
#include <algorithm>

#include "LangPack.h"
#include "MailSender.h"
#include "QLXSources.h"
#include "SysUtils.h"
#include "uBaseFormSettings.h"
#include "uDecoratedMainBaseForm1.h"
#include "uDialogKitInt.h"
#include "uINIConfig.h"
#include "uLongPathFunctions.h"

namespace {

constexpr const char* ArchiveFileName = "Reports.zip";

}  // namespace

void TDecoratedMainBaseForm_1::PrepareByEmail() {
  Assert(!FEMailPrepared, "TDecoratedMainBaseForm_1.PrepareByEmail: Reexecution PrepareByEmail!");
  FSMTPInfo = std::make_unique<TSMTPConnectInfo>();
  FMessageInfo = std::make_unique<TEMailMessageComInfo>();
  FRecipientInfo = std::make_unique<TEMailMessageToInfo>();
  FEMailPrepared = true;
}

void TDecoratedMainBaseForm_1::UnPrepareByEmail() {
  Assert(FEMailPrepared, "TDecoratedMainBaseForm_1.UnPrepareByEmail: Reexecution UnPrepareByEmail!");
  FSMTPInfo.reset();
  FMessageInfo.reset();
  FRecipientInfo.reset();
  FEMailPrepared = false;
}

// The package goes into the send folder of the last run; without a run in
// this window, into the panel's send folder (never into the current folder).
std::string TDecoratedMainBaseForm_1::ArchiveName() const {
  const std::string folder = FSendFolder.empty() ? ReportSettings1->FldrSendRep() : FSendFolder;
  return IncludeTrailingPathDelimiter(folder) + ArchiveFileName;
}

void TDecoratedMainBaseForm_1::SendReports() {
  struct TCleanUp {
    TDecoratedMainBaseForm_1* Form;
    ~TCleanUp() {
      if (Form->FEMailPrepared) Form->UnPrepareByEmail();
      Form->FSendFolder.clear();
    }
  } cleanUp{this};
  PrepareByEmail();
  TFilesForEMail& queue = FilesForEMail();
  TStringList addresses;
  TakeQueuedAddresses(queue, addresses);
  if (addresses.Count() == 0) {
    Application->MessageBox(TranslateAplText(rstrNothingToSend), TranslateAplText(rstrJobsStackOfSending),
                            MB_ICONINFORMATION);
    queue.Clear();
    return;
  }
  TStringList attachments;
  BuildSendFileLists(addresses, GetReportTempFolder(), Date(), attachments);
  try {
    _RunMailSenderEx(addresses, *FSMTPInfo, *FMessageInfo, *FRecipientInfo, ArchiveName(), attachments);
  } catch (const EMailSendError& E) {
    // The letters that went out leave the queue; the failed ones stay
    // queued with their files, and the error names them.
    std::vector<std::string> sent;
    for (int i = 0; i < addresses.Count(); ++i) {
      const std::string& address = addresses[i];
      auto failed = [&](const TMailFailure& f) { return SameText(f.Address, address); };
      if (std::none_of(E.Failures.begin(), E.Failures.end(), failed)) sent.push_back(address);
    }
    RemoveQueuedAddresses(queue, sent);
    throw;
  }
  queue.Clear();
}

void TDecoratedMainBaseForm_1::DeletePreparedReports() { DeleteQueuedFiles(FilesForEMail()); }

void TDecoratedMainBaseForm_1::SendFolderByEMail(const std::string& Folder, uint8_t Mode) {
  if (!DirectoryExists(Folder)) {
    ShowMessageKind(Format(TranslateAplText(rstr_fmtmsg_FldrNotExstsNotCrtd), {Folder}), mkNotification);
    return;
  }
  PrepareByEmail();
  try {
    _DlgSendingFilesByEMail_A(Folder, Mode, *FSMTPInfo, *FMessageInfo, *FRecipientInfo, GetToPack(), GetRecyClear());
  } catch (...) {
    UnPrepareByEmail();
    throw;
  }
  UnPrepareByEmail();
}

// --- Handlers --------------------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::actSendReportsExecute(TObject*) {
  if (AskYesNo(TranslateAplText(rstr_cnf_SentPreparedReports), TranslateAplText(rstrConfirmation))) SendReports();
}

void TDecoratedMainBaseForm_1::btnByEmailOperationClick(TObject*) { MenuOpen(pmenuByEmailOperation, btnByEmailOperation); }

void TDecoratedMainBaseForm_1::pmenuEMailItemViewListClick(TObject*) {
  TStringList lines;
  QueueLines(FilesForEMail(), lines);
  ShowFileList1(lines, TranslateAplText(rstr_stt_PreparedForSending));
}

void TDecoratedMainBaseForm_1::pmenuEMailItemCancelSendClick(TObject*) {
  if (AskYesNo(TranslateAplText(rstr_cnf_DelJobsNotDelReports), TranslateAplText(rstrConfirmation)))
    FilesForEMail().Clear();
}

void TDecoratedMainBaseForm_1::pmenuEMailItemDelReportsClick(TObject*) {
  if (AskYesNo(TranslateAplText(rstr_cnf_DelPreparedReports), TranslateAplText(rstrConfirmation)))
    DeletePreparedReports();
}

void TDecoratedMainBaseForm_1::pmenuEMailItemSendClick(TObject*) {
  SendFolderByEMail(LongExpandUNCFileName(ReportSettings1->FldrSendRep()), 0);
}

void TDecoratedMainBaseForm_1::ActionList1Update(TObject*) {
  TFilesForEMail& queue = FilesForEMail();
  SweepQueue(queue);
  const bool jobs = queue.GetCount() > 0;
  actSendReports->SetEnabled(jobs);
  actSendReports->SetVisible(jobs);
  pnlEmailOperation->SetVisible(jobs);
}

// A sending item in the pop-up menu of a folder field of the settings panel:
// enabled only while the folder exists.
TMenuItem* TDecoratedMainBaseForm_1::AddFolderMenuItem(TPopupMenu* Menu, std::function<std::string()> Folder,
                                                       uint8_t Mode) {
  auto* item = new TMenuItem(ReportSettings1);
  item->SetCaption(TranslateAplText(rstrSendingEMail));
  item->OnClick = [this, Folder, Mode](TObject*) { SendFolderByEMail(LongExpandUNCFileName(Folder()), Mode); };
  Menu->Items()->Add(item);
  Menu->OnPopup = [kept = Menu->OnPopup, item, Folder](TObject* Sender) {
    if (kept) kept(Sender);
    item->Enabled = DirectoryExists(Folder());
  };
  return item;
}

void TDecoratedMainBaseForm_1::AddFolderMenuItems() {
  if (FEMailFolderItem) return;
  FEMailFolderItem =
      AddFolderMenuItem(ReportSettings1->Mn_EmailFolder, [this] { return ReportSettings1->FldrEmailAddr(); }, 1);
  FSendFolderItem =
      AddFolderMenuItem(ReportSettings1->Mn_SendRepFolder, [this] { return ReportSettings1->FldrSendRep(); }, 0);
  // Named, so that the console can pick them as the operator does.
  FEMailFolderItem->SetName("miSendEMailFolder");
  FSendFolderItem->SetName("miSendSendFolder");
}
