/*
 * Asks the host's main window for console and session data and keeps the answers in one state
 * shared by the whole library. A getter first goes through EnsureHandshake, which builds a
 * short-lived messaging object and sends the request; while that send is still waiting, the host's
 * replies arrive in WndProc and are stored. The getters then copy out of the state, so after a
 * failed handshake they give whatever is stored, possibly just the defaults. CheckConsoleInfo
 * judges a copy handed to it and starts no handshake itself.
 */
#include "uApplicationMessaging.h"

#include "Forms.h"
#include "LangPack.h"
#include "SysUtils.h"

namespace {

// What the handshake delivered, kept for the life of the library.
struct THandshakeState {
  TConsoleInfo ConsoleInfo;
  THostSessionInfo HostSessionInfo;
  bool Done = false;
};

THandshakeState& State() {
  // Built on first use, so a caller does not depend on the order in which static objects are
  // initialised.
  static THandshakeState state;
  return state;
}

void EnsureHandshake() {
  if (!State().Done) TApplicationMessaging::Handshake();
}

// The dot-separated numbers of a version, without leading zeros; false when
// the text is not such numbers.
bool SplitVersion(const std::string& Version, std::vector<std::string>& Numbers) {
  Numbers = SplitString(Trim(Version), ".");
  for (std::string& number : Numbers) {
    // Refusing an empty part also keeps size() - 1 below from wrapping round.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    // The erased length stops short of the last digit: "007" becomes "7", and "000" becomes "0"
    // instead of an empty string.
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
  }
  return true;
}

// Compares two numbers written without leading zeros.
int CompareNumbers(const std::string& A, const std::string& B) {
  // Without leading zeros the longer number is the larger, so "10" is above "9" although it sorts
  // before it as text. No conversion to an integer means no overflow on long numbers.
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  return A.compare(B);
}

}  // namespace

// --- TApplicationMessaging ------------------------------------------------------

TApplicationMessaging::TApplicationMessaging()
    : FHandle(AllocateHWnd([this](TMessage& Message) { WndProc(Message); })) {}

TApplicationMessaging::~TApplicationMessaging() { DeallocateHWnd(FHandle); }

bool TApplicationMessaging::Handshake() {
  // The hidden window lives only for this call; the destructor removes it on return and also when
  // an exception passes through.
  TApplicationMessaging messaging;
  State().Done = false;  // stays so when the request raises
  // SendMessage returns only after the host has handled the request, so the replies reach WndProc
  // between these two assignments.
  messaging.FActive = true;
  LRESULT result = RequestHostData(messaging.Handle());
  messaging.FActive = false;
  State().Done = result == HostAckSuccess;
  return State().Done;
}

void TApplicationMessaging::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CONSOLEINFO: DoConsoleInfo(Message); break;
    case WM_HOSTSESSION: DoHostSessionInfo(Message); break;
    default: break;
  }
}

// Data are taken only from the host main window, and only during our own
// request; outside it they are refused with -1.
bool TApplicationMessaging::FromHost(const TMessage& Message) const {
  HWND host = GetHostMainWindow();
  // Without a main form nothing is accepted, otherwise a zero WParam would match the null handle.
  return host && Message.WParam == reinterpret_cast<WPARAM>(host);
}

void TApplicationMessaging::DoConsoleInfo(TMessage& Message) {
  if (!FromHost(Message)) return;
  if (!FActive) {
    Message.Result = -1;
    return;
  }
  const auto* info = reinterpret_cast<const TConsoleInfo*>(Message.LParam);
  TConsoleInfo& stored = State().ConsoleInfo;
  stored.IsConsole = info->IsConsole;
  stored.NeedVersion = NeedConsoleVersion;
  // The verdict is worked out here from the reported file version; a VersionOK or NeedVersion
  // filled in by the sender is not used.
  stored.VersionOK = VersionNotBelow(info->FileVerInfo.FileVersion, NeedConsoleVersion);
  stored.FileVerInfo = info->FileVerInfo;
  Message.Result = HostAckCode(stored.IsConsole);
}

void TApplicationMessaging::DoHostSessionInfo(TMessage& Message) {
  if (!FromHost(Message)) return;
  if (!FActive) {
    Message.Result = -1;
    return;
  }
  const auto* info = reinterpret_cast<const THostSessionInfo*>(Message.LParam);
  // The copy is shallow: Shema and Session still point to the host's data. It is made before the
  // pointers are checked, so a refused reply is stored too.
  State().HostSessionInfo = *info;
  Message.Result = HostAckCode(info->Shema != nullptr && info->Session != nullptr);
}

// --- The host ----------------------------------------------------------------------

HWND GetHostMainWindow() {
  TCustomForm* mainForm = Application->MainForm();
  return mainForm ? mainForm->Handle() : nullptr;
}

LRESULT SendToHost(WPARAM WParam, LPARAM LParam) {
  HWND host = GetHostMainWindow();
  if (WParam == reinterpret_cast<WPARAM>(host)) return -1;
  return SendMessage(host, WM_HOSTREQUEST, WParam, LParam);
}

// WParam tells the host which window to answer.
LRESULT RequestHostData(HWND Handle) { return SendToHost(reinterpret_cast<WPARAM>(Handle), WM_HOSTREQUEST); }

// --- The stored data -----------------------------------------------------------------

void GetConsoleInfo(TConsoleInfo& Info) {
  EnsureHandshake();
  Info = State().ConsoleInfo;
}

void GetHostSessionInfo(THostSessionInfo& Info) {
  EnsureHandshake();
  Info = State().HostSessionInfo;
}

TOraSession* GetHostSession() {
  THostSessionInfo info;
  GetHostSessionInfo(info);
  return info.Session;
}

std::string GetHostShema() {
  THostSessionInfo info;
  GetHostSessionInfo(info);
  return info.Shema ? std::string(info.Shema) : std::string();
}

bool HostHandshakeDone() { return State().Done; }

void ResetHostHandshake() { State() = THandshakeState{}; }

// --- The console check -----------------------------------------------------------------

bool VersionNotBelow(const std::string& Version, const std::string& Needed) {
  std::vector<std::string> have, need;
  // Unreadable text on either side gives false, so a malformed Needed would refuse every version.
  if (!SplitVersion(Version, have) || !SplitVersion(Needed, need)) return false;
  size_t count = std::max(have.size(), need.size());
  have.resize(count, "0");
  need.resize(count, "0");
  for (size_t i = 0; i < count; ++i)
    if (int order = CompareNumbers(have[i], need[i])) return order > 0;
  return true;
}

void CheckConsoleInfo(const TConsoleInfo& Info) {
  const std::string where = "TMainBaseForm.CheckConsole: ";
  // Checked first, so a host that is no standard console gets this message and not one about its
  // version.
  if (!Info.IsConsole)
    throw Exception(where + CaseMessageTxt("Проверка версии консоли", "Check console version") + "\r\n" +
                    CaseMessageTxt("\"TMainBaseForm\" - запускается только из стандартной консоли с версией "
                                   "файла не менее 4.0.1.0 !",
                                   "\"TMainBaseForm\" - is started only from a standard console with the file "
                                   "version of not less than 4.0.1.0!"));
  if (!Info.VersionOK)
    throw Exception(where + TranslateAplText(rstrConsole) + ": " + TranslateAplText(rstrCheckVer) + "\r\n" +
                    Format(TranslateAplText(rstr_fmt_FileVer), {Info.FileVerInfo.FileVersion}) + ";" +
                    Format(TranslateAplText(rstr_fmt_ProductVer), {Info.FileVerInfo.ProductVersion}) + ";" +
                    "\r\n" + Format(rstr_fmtmsg_IsNecessaryConsoleFileVer.Text(), {Info.NeedVersion}) + "\r\n");
}
