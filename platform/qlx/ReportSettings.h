// The report settings panel of QLXComponents_009: how the reports of a run
// are delivered (shown, saved into a folder, or prepared for e-mail), the
// two folders, unique file names, automatic printing, the current record
// only, and the e-mail addresses.
#pragma once

#include "ExtCtrls.h"
#include "Menus.h"
#include "QLXSources.h"
#include "StdCtrls.h"

// Output modes, and the set of modes the panel offers (bit 1 << mode).
constexpr int rmShow = 0;
constexpr int rmSave = 1;
constexpr int rmEMail = 2;
using TRepModes = unsigned;
constexpr TRepModes rmsShow = 1;
constexpr TRepModes rmsSave = 2;
constexpr TRepModes rmsEMail = 4;

class TReportSettings : public TCustomPanel, public TQLXSourced {
  ZK_CLASS(TReportSettings, TCustomPanel)

 public:
  explicit TReportSettings(TComponent* owner);
  ~TReportSettings() override;

  // The mode; OnChangeMode follows every change. A mode the panel does not
  // offer raises Exception naming the panel.
  int RepMode() const { return FRepMode; }
  void SetRepMode(int mode);
  bool ByEmailMode() const { return FRepMode == rmEMail; }
  // The offered modes; when the present mode leaves the set, the first
  // offered mode takes its place. An empty set raises Exception.
  TRepModes ModeList() const { return FModeList; }
  void SetModeList(TRepModes modes);

  // The folder fields (edits with their pop-up menus) and their texts.
  TEdit* FolderSavingRep;
  TEdit* FolderSendRep;
  TPopupMenu* Mn_EmailFolder;
  TPopupMenu* Mn_SendRepFolder;
  std::string FldrSavingRep() const { return FolderSavingRep->Text(); }
  void SetFldrSavingRep(const std::string& folder) { FolderSavingRep->SetText(folder); }
  std::string FldrSendRep() const { return FolderSendRep->Text(); }
  void SetFldrSendRep(const std::string& folder) { FolderSendRep->SetText(folder); }
  // The folder of the current address under the send folder (the address
  // made a valid folder name); the send folder itself without an address.
  std::string FldrEmailAddr() const;

  bool IsNewFileName = true;  // saved files get unique names
  bool AutoPrint = false;
  int Copies = 1;
  int PrinterIndex = -1;  // -1: the default printer
  TStringList Printers;   // the system's printers
  bool PrintersExists() const { return Printers.Count() > 0; }

  // Reports for the current record only; OnCurrentRecChange follows every change.
  bool UseCurrentRecord() const { return FUseCurrentRecord; }
  void SetUseCurrentRecord(bool value);
  bool CurrentRecordVisible = true;

  // The e-mail addresses and the chosen one (-1: none).
  TStringList EmailList;
  int EmailIndex() const { return FEmailIndex; }
  void SetEmailIndex(int index);  // clipped to -1 .. count - 1
  std::string CurrentEmail() const;
  bool UseCurrentAddress = false;  // every report goes to the chosen address
  bool ShortStyle = false;

  TNotifyEvent OnChangeMode, OnCurrentRecChange;

  // The operator's settings as "key=value" pairs separated by ";": mode
  // (show, save, email or 0..2), folder, sendfolder, unique, autoprint,
  // copies, printer, current, address (chosen, added when new; sets
  // UseCurrentAddress), short. Raises Exception naming a bad key or value.
  void SetOperatorValue(const std::string& value) override;

 private:
  void ApplySetting(const std::string& key, const std::string& value);

  int FRepMode = rmShow;
  TRepModes FModeList = rmsShow | rmsSave;
  bool FUseCurrentRecord = false;
  int FEmailIndex = -1;
};
