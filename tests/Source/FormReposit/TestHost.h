// A host main window for the tests of the service windows: it answers the
// handshake with the console data and the session the test gives it, and
// its host object records what the windows tell it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "OraSession.h"
#include "WinMessaging.h"
#include "uPluginABI.h"

class FakeHost : public IServiceHost {
 public:
  explicit FakeHost(TOraSession* ASession = nullptr) : FForm(new TForm(nullptr)) {
    if (!ASession) {
      FOwnSession = std::make_unique<TOraSession>(nullptr);
      ASession = FOwnSession.get();
    }
    Console.IsConsole = true;
    Console.FileVerInfo.FileVersion = "4.0.1.0";
    Console.FileVerInfo.ProductVersion = "4.0";
    Session.Shema = "ZK";
    Session.Session = ASession;
    SetWindowProcedure(FForm->Handle(), [this](TMessage& m) { Answer(m); });
    Application->SetMainForm(FForm.get());
  }
  ~FakeHost() { Application->SetMainForm(nullptr); }

  HWND Handle() const { return FForm->Handle(); }

  TConsoleInfo Console;
  THostSessionInfo Session;
  int Requests = 0;
  LRESULT ConsoleAck = 0, SessionAck = 0;  // what the hidden window answered last
  std::function<void()> During;             // runs inside the request

  // The host object.
  int ServiceFormClosed(void* Reserved, const char* ServiceGUID, int Kind) override {
    Closed.push_back({Reserved, ServiceGUID ? ServiceGUID : "(nil)", Kind});
    return ClosedAnswer;
  }
  struct TClosedCall {
    void* Reserved;
    std::string GUID;
    int Kind;
  };
  std::vector<TClosedCall> Closed;
  int ClosedAnswer = shrOk;

 private:
  void Answer(TMessage& m) {
    if (m.Msg != WM_HOSTREQUEST) return;
    ++Requests;
    HWND client = reinterpret_cast<HWND>(m.WParam);
    WPARAM self = reinterpret_cast<WPARAM>(Handle());
    ConsoleAck = SendMessage(client, WM_CONSOLEINFO, self, reinterpret_cast<LPARAM>(&Console));
    SessionAck = SendMessage(client, WM_HOSTSESSION, self, reinterpret_cast<LPARAM>(&Session));
    if (During) During();
    m.Result = HostAckCode(ConsoleAck == HostAckSuccess && SessionAck == HostAckSuccess);
  }

  std::unique_ptr<TForm> FForm;
  std::unique_ptr<TOraSession> FOwnSession;
};
