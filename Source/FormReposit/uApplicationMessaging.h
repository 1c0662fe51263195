// The host handshake: how a service window learns that it runs inside a
// standard console of a recent enough version, and gets the host's session
// and schema.
//
// A hidden window of the plug-in sends WM_HOSTREQUEST to the host's main
// window (the main form of the application object host and plug-in share);
// while handling it the host sends WM_CONSOLEINFO and WM_HOSTSESSION back to
// the hidden window. The data are kept for the process; the handshake runs
// until one ends with the success code, and never again after that.
#pragma once

#include <string>

#include "Classes.h"
#include "WinMessaging.h"
#include "uPluginABI.h"

// The smallest console file version the service windows accept.
inline constexpr const char* NeedConsoleVersion = "4.0.1.0";

class TApplicationMessaging : public TObject {
  ZK_CLASS(TApplicationMessaging, TObject)

 public:
  TApplicationMessaging();  // makes the hidden window
  ~TApplicationMessaging() override;
  TApplicationMessaging(const TApplicationMessaging&) = delete;
  TApplicationMessaging& operator=(const TApplicationMessaging&) = delete;

  HWND Handle() const { return FHandle; }
  // True only while the request is being sent.
  bool Active() const { return FActive; }

  // Runs one handshake on a fresh object; true when the host answered the
  // request with the success code.
  static bool Handshake();

 private:
  void WndProc(TMessage& Message);
  bool FromHost(const TMessage& Message) const;
  void DoConsoleInfo(TMessage& Message);
  void DoHostSessionInfo(TMessage& Message);

  HWND FHandle;
  bool FActive = false;
};

// The host's main window: the main form of the application; nullptr without one.
HWND GetHostMainWindow();
// Sends WM_HOSTREQUEST to the host main window; -1 without sending when
// WParam is that window itself.
LRESULT SendToHost(WPARAM WParam, LPARAM LParam);
LRESULT RequestHostData(HWND Handle);

// The stored data, after a handshake unless one has succeeded already.
void GetConsoleInfo(TConsoleInfo& Info);
void GetHostSessionInfo(THostSessionInfo& Info);
TOraSession* GetHostSession();
std::string GetHostShema();  // copied at the time of the call
bool HostHandshakeDone();

// Back to the state of a freshly loaded library: no data, no handshake.
// For tests that play several hosts in one process.
void ResetHostHandshake();

// Whether Version is not below Needed, compared number by number ("10.0.0.0"
// is above "4.0.1.0"; missing numbers count as 0). A version that is not
// dot-separated numbers is below everything.
bool VersionNotBelow(const std::string& Version, const std::string& Needed);

// The console check of the service windows: raises the exception of
// TMainBaseForm.CheckConsole when the console is no standard console or too
// old.
void CheckConsoleInfo(const TConsoleInfo& Info);
