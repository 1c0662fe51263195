// TMainBaseForm: the base of every service main window, the window that
// InitServiceForm makes and hands to the host.
//
// Making it first checks the console and takes the host's session and
// schema from the handshake; a console that is missing or too old stops the
// creation. The window frees itself when closed, commits the host's session
// as it closes, and tells the host object when it goes. The host drives it
// through IServiceForm.
#pragma once

#include <string>

#include "Buttons.h"
#include "ExtCtrls.h"
#include "uBaseForm.h"
#include "uPluginABI.h"

class TMainBaseForm : public TBaseForm, public IServiceForm {
  ZK_CLASS(TMainBaseForm, TBaseForm)

 public:
  // The rights string, the host object (may be nil), the service's GUID as
  // the service table holds it and the name of its icon.
  TMainBaseForm(const char* AMode, IServiceHost* AHost, const char* AServiceGUID, const char* AIconName);
  ~TMainBaseForm() override;

  // True, or the exception of a console that is missing or too old.
  static bool CheckConsole();

  // Designed content.
  TPanel* Panel1;
  TBitBtn* OkBtn;
  TOraPackage* PARAM_PACK;

  std::string ServiceGUID;
  IServiceHost* Host = nullptr;
  bool FreeOnClose = false;

  // The day's trace file: <host program folder>/Trace/trace_reports_yyyy_mm_dd.log.
  virtual std::string GetTraceFileName();

  // IServiceForm
  void SetSession(TOraSession* ASession) override { TBaseForm::SetSession(ASession); }
  void Find() override { TBaseForm::Find(); }
  void Sort() override { TBaseForm::Sort(); }
  void Report() override { TBaseForm::Report(); }
  void Filter() override { TBaseForm::Filter(); }
  void RefreshData() override;
  void SetShema(const std::string& ASchema) override { TBaseForm::SetShema(ASchema); }

  // Published handlers.
  void OkBtnClick(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action) override;

 protected:
  void FinishCreate() override;
  void LoadImages() override;
  void LoadCaptions() override;

 private:
  TMainBaseForm(TOraSession* AHostSession, const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                const char* AIconName);
  void NotifyHost();

  // Taken over once the inherited creation has succeeded, so that a window
  // that failed to be made tells no host.
  IServiceHost* FCreateHost;
  std::string FIconName;
  // The plug-in whose resources hold the icon: the module of the service
  // table, whose own GUID text the window is given.
  HINSTANCE FResourceModule;
};
