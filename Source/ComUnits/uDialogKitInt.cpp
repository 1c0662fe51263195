/*
 * Forwards dialog, mail and grid calls to procedures of DialogKit.dll that are found by name at
 * run time. Each wrapper goes through Bind, which makes sure that the library is loaded, looks the
 * procedure up and hands back a pointer that the wrapper calls at once with its own arguments. The
 * shared state is GLibrary, set by LoadLib and cleared when the unit is torn down. Loading also
 * gives the library a callback for the mail settings, which is withdrawn at teardown.
 * MakeFieldOperationsTag stands apart and needs no library.
 */
#include "uDialogKitInt.h"

#include "MailSender.h"
#include "SysUtils.h"
#include "uINIConfig.h"

namespace {

// Null until LoadLib succeeds. Nothing here frees the registry it points to.
const TProcRegistry* GLibrary = nullptr;

// Unit finalisation frees the binding: the library forgets the settings
// reader, whose code goes with the module that set it.
struct TLibraryRelease {
  ~TLibraryRelease() {
    // The reader is registered only after a successful load, so without a library there is nothing
    // to withdraw.
    if (GLibrary) DialogKit::SetMailSendSettingsReader(nullptr);
    GLibrary = nullptr;
  }
} LibraryRelease;

// The mail sender's switches, read from the E-MAIL section at every sending.
TMailSendSettings ReadMailSendSettings() {
  TMailSendSettings settings;
  settings.ToPack = GetToPack();
  settings.RecyClear = GetRecyClear();
  settings.MD5 = GetMailMD5();
  settings.SendErrorTimeOut = GetSendErrorTimeOut();
  settings.SendErrorCount = GetSendErrorCount();
  settings.LettersCount = GetLettersCount();
  settings.SessionInterval = GetSessionInterval();
  return settings;
}

// The procedure exported under `name`, looked up on every call.
template <class F>
F* Bind(const std::string& name) {
  // Throws when the library is missing, so GLibrary is not null on the next line.
  LoadLib();
  // The wrappers pass F as the decltype of the library's own declaration, so a changed signature
  // there stops the wrapper from compiling instead of breaking the call.
  F* proc = GLibrary->Find<F>(name);
  Assert(proc != nullptr, "uDialogKitInt: \"" + name + "\" procedure not found in DialogKit.dll");
  return proc;
}

}  // namespace

// The library beside the host program, loaded once; until it is found every
// call tries again.
void LoadLib() {
  if (GLibrary) return;
  const std::string name = IncludeTrailingPathDelimiter(GetModuleDir()) + "DialogKit.dll";
  GLibrary = DialogKit::LoadLibrary(name);
  if (!GLibrary) throw Exception("uDialogKitInt.LoadLib: \"" + name + "\" library is not found");
  // The early return above keeps this to one registration per load.
  DialogKit::SetMailSendSettingsReader(ReadMailSendSettings);
}

std::unique_ptr<TProgressWindow> ShowProgressEx(const std::string& text, const std::string& caption,
                                                int max, uint8_t flags) {
  return Bind<decltype(DialogKit::ShowProgressEx)>("ShowProgressEx")(text, caption, max, flags);
}

std::unique_ptr<TObject> ShowGIF(const std::string& text) {
  return Bind<decltype(DialogKit::ShowGIF)>("ShowGIF")(text);
}

void _DlgSendingFilesByEMail_A(const std::string& folder, uint8_t mode,
                               const TSMTPConnectInfo& smtp, const TEMailMessageComInfo& message,
                               const TEMailMessageToInfo& to, bool toPack, bool recycleClear) {
  Bind<decltype(DialogKit::_DlgSendingFilesByEMail_A)>("_DlgSendingFilesByEMail_A")(
      folder, mode, smtp, message, to, toPack, recycleClear);
}

void _RunMailSenderEx(const TStringList& addresses, const TSMTPConnectInfo& smtp,
                      const TEMailMessageComInfo& message, const TEMailMessageToInfo& to,
                      const std::string& archiveName, const TStringList& attachments) {
  Bind<decltype(DialogKit::_RunMailSenderEx)>("_RunMailSenderEx")(addresses, smtp, message, to,
                                                                  archiveName, attachments);
}

// --- Grid procedures --------------------------------------------------------------

void _SortDBGridB(TOraQuery* Query, const std::string& Caption) {
  Bind<decltype(DialogKit::_SortDBGridB)>("_SortDBGridB")(Query, Caption);
}

void _FindByDBGridExB(TDataSet* DataSet, const std::string& Caption, int& FieldIndex) {
  // FieldIndex goes through by reference, so a change made by the dialog reaches the caller.
  Bind<decltype(DialogKit::_FindByDBGridExB)>("_FindByDBGridExB")(DataSet, Caption, FieldIndex);
}

void _FilterByDBGridD(uint8_t& State, IDBGrid* Grid, const std::string& Caption) {
  Bind<decltype(DialogKit::_FilterByDBGridD)>("_FilterByDBGridD")(State, Grid, Caption);
}

void GridReport(TDataSet* Master, TDataSet* Detail, const std::string& MasterCaption,
                const std::string& DetailCaption, const std::string& Title) {
  Bind<decltype(DialogKit::GridReport)>("GridReport")(Master, Detail, MasterCaption, DetailCaption, Title);
}

void RunSelectDS(TDataSet* DataSet, uint8_t Kind, const std::string& FieldName, uint8_t Flag) {
  Bind<decltype(DialogKit::RunSelectDS)>("RunSelectDS")(DataSet, Kind, FieldName, Flag);
}

void RunSelectGrid(IDBGrid* Grid, uint8_t Kind, const std::string& FieldName, uint8_t Flag) {
  Bind<decltype(DialogKit::RunSelectGrid)>("RunSelectGrid")(Grid, Kind, FieldName, Flag);
}

void RunMySelect(TDataSet* DataSet, uint8_t Kind, const TRCheckNotify& Notify, const TRCheckProc& Proc,
                 const std::string& FieldName, uint8_t Flag) {
  Bind<decltype(DialogKit::RunMySelect)>("RunMySelect")(DataSet, Kind, Notify, Proc, FieldName, Flag);
}

// -------------------------------------------------------------------------------------

uint16_t MakeFieldOperationsTag(const std::set<int>& operations) {
  // Operation 0 overrides the others: {0, 2} gives 0. An empty set, or one with only numbers above
  // 3, gives 0 as well.
  if (operations.contains(0)) return 0;
  uint16_t tag = 0;
  // 249, 250 and 252 share the upper bits (248) and add 1, 2 and 4, so the low three bits tell the
  // operations apart: {1, 2} gives 251.
  if (operations.contains(1)) tag |= 249;
  if (operations.contains(2)) tag |= 250;
  if (operations.contains(3)) tag |= 252;
  return tag;
}
