// The console's side of the plug-in road: its main window, which answers
// the handshake of the service windows with the console's data and the open
// session, and the host object that service windows tell when they go.
#pragma once

#include <string>
#include <vector>

#include "Forms.h"
#include "PluginLibrary.h"
#include "System.h"
#include "uPluginABI.h"

// What the console declares itself in the handshake.
inline constexpr const char* ConsoleFileVersion = "4.1.0.0";
inline constexpr const char* ConsoleProductVersion = "4.1";

ZK_EXCEPTION(EConsoleError, Exception)

class THostMainForm;

class TConsoleHost : public IServiceHost {
 public:
  // Makes the console's main window the application's main form. The
  // session (not owned) and the schema are handed to every service window.
  TConsoleHost(TOraSession* Session, std::string Schema);
  // Frees the service windows still open, then the main window.
  virtual ~TConsoleHost();
  TConsoleHost(const TConsoleHost&) = delete;
  TConsoleHost& operator=(const TConsoleHost&) = delete;

  // The console data the handshake hands out: a standard console of our
  // versions until changed.
  TConsoleInfo ConsoleInfo;

  HWND Handle() const;
  int HandshakeRequests() const { return FRequests; }

  // Creates the service's window through the plug-in and shows it. Raises
  // EConsoleError when the plug-in returns no window; a window that fails
  // while being shown is freed before the failure goes on.
  TForm* OpenService(const TPluginLibrary& Plugin, const std::string& GUID, const std::string& Mode);
  // Closes the window the way the operator does; it is freed when it agrees.
  // False when it stays open.
  bool CloseService(TForm* Form);
  const std::vector<TForm*>& OpenWindows() const { return FOpen; }

  // The windows' callback: 0 for a service the console has open, else 3
  // (not found).
  int ServiceFormClosed(void* Reserved, const char* ServiceGUID, int Kind) override;
  // The GUIDs the windows reported when they went, in order.
  std::vector<std::string> ClosedServices;

 private:
  friend class THostMainForm;
  void AnswerRequest(TMessage& Message);
  void WindowGone(TComponent* Window);

  TOraSession* FSession;
  std::string FSchema;
  THostMainForm* FMainForm;
  std::vector<TForm*> FOpen;
  std::vector<std::string> FOpenGUIDs;  // parallel to FOpen
  int FRequests = 0;
};
