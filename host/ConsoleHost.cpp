#include "ConsoleHost.h"

#include <algorithm>

#include "SysUtils.h"
#include "WinMessaging.h"

// The console's main window: answers the handshake requests that reach its
// handle and tells the host when a service window is destroyed.
class THostMainForm : public TForm {
  ZK_CLASS(THostMainForm, TForm)

 public:
  explicit THostMainForm(TConsoleHost& Host) : TForm(nullptr), FHost(Host) {
    SetName("HostMainForm");
    SetWindowProcedure(Handle(), [this](TMessage& Message) { FHost.AnswerRequest(Message); });
  }

 protected:
  void Notification(TComponent* Component, TOperation Operation) override {
    TForm::Notification(Component, Operation);
    if (Operation == TOperation::opRemove) FHost.WindowGone(Component);
  }

 private:
  TConsoleHost& FHost;
};

TConsoleHost::TConsoleHost(TOraSession* Session, std::string Schema)
    : FSession(Session), FSchema(std::move(Schema)), FMainForm(CreateComponent<THostMainForm>(*this)) {
  ConsoleInfo.IsConsole = true;
  ConsoleInfo.FileVerInfo.FileDescription = "ZK console";
  ConsoleInfo.FileVerInfo.FileVersion = ConsoleFileVersion;
  ConsoleInfo.FileVerInfo.ProductVersion = ConsoleProductVersion;
  Application->SetMainForm(FMainForm);
}

TConsoleHost::~TConsoleHost() {
  Application->ProcessMessages();  // windows that closed themselves go first
  while (!FOpen.empty()) FOpen.back()->Free();  // each one leaves FOpen as it goes
  FMainForm->Free();
}

HWND TConsoleHost::Handle() const { return FMainForm->Handle(); }

// The request of a service window's hidden window: send it our data and our
// session, and report success only when it took both.
void TConsoleHost::AnswerRequest(TMessage& Message) {
  if (Message.Msg != WM_HOSTREQUEST) return;
  ++FRequests;
  HWND client = reinterpret_cast<HWND>(Message.WParam);
  WPARAM self = reinterpret_cast<WPARAM>(Handle());
  THostSessionInfo session{FSchema.c_str(), FSession};
  bool consoleTaken =
      SendMessage(client, WM_CONSOLEINFO, self, reinterpret_cast<LPARAM>(&ConsoleInfo)) == HostAckSuccess;
  bool sessionTaken =
      SendMessage(client, WM_HOSTSESSION, self, reinterpret_cast<LPARAM>(&session)) == HostAckSuccess;
  Message.Result = HostAckCode(consoleTaken && sessionTaken);
}

TForm* TConsoleHost::OpenService(const TPluginLibrary& Plugin, const std::string& GUID, const std::string& Mode) {
  TForm* form = Plugin.InitServiceForm(GUID, Mode, this);
  if (!form) throw EConsoleError("The plug-in " + Plugin.Name() + " opened no window for the service " + GUID);
  FOpen.push_back(form);
  FOpenGUIDs.push_back(GUID);
  FMainForm->FreeNotification(form);
  try {
    form->Show();
  } catch (...) {
    form->Free();
    throw;
  }
  return form;
}

bool TConsoleHost::CloseService(TForm* Form) {
  Form->Close();
  Application->ProcessMessages();  // frees a window that closed with caFree
  return std::find(FOpen.begin(), FOpen.end(), Form) == FOpen.end();
}

int TConsoleHost::ServiceFormClosed(void*, const char* ServiceGUID, int) {
  std::string guid = ServiceGUID ? ServiceGUID : "";
  ClosedServices.push_back(guid);
  bool open = std::any_of(FOpenGUIDs.begin(), FOpenGUIDs.end(),
                          [&](const std::string& known) { return SameText(known, guid); });
  return open ? shrOk : shrNotFound;
}

void TConsoleHost::WindowGone(TComponent* Window) {
  auto it = std::find(FOpen.begin(), FOpen.end(), Window);
  if (it == FOpen.end()) return;
  FOpenGUIDs.erase(FOpenGUIDs.begin() + (it - FOpen.begin()));
  FOpen.erase(it);
}
