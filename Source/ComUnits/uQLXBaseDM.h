// TQLXBaseDM: the root of the report data modules. It carries what every
// report module needs before it knows spreadsheets or databases: a progress
// window from DialogKit, a quiet flag that silences its message boxes, the
// report period and a registry of its components by class.
#pragma once

#include <memory>
#include <string>

#include "DialogKit.h"
#include "Forms.h"
#include "uComFunctions.h"

class TScrollComponentList;

class TQLXBaseDM : public TDataModule {
  ZK_CLASS(TQLXBaseDM, TDataModule)

 public:
  // Report modules keep the old creation order: the module's OnCreate runs
  // before AfterCreate. Make them with CreateComponent<T>(...).
  explicit TQLXBaseDM(TComponent* AOwner);
  ~TQLXBaseDM() override;

  // Empty hook at the end of the creation; overrides call the inherited one first.
  virtual void AfterCreate() {}
  // Releases what a module allocated; runs once, when the module is freed.
  virtual void FreeData() {}
  // Stores the period, begin first.
  virtual void SetPeriod(TDateTime ABegin, TDateTime AEnd);

  void SetShowProgress(bool Value) { ShowProgress = Value; }
  void SetQuiet(bool Value) { Quiet = Value; }
  bool GetQuiet() const { return Quiet; }

  // Opens the DialogKit progress window (only while ShowProgress is on).
  void CreateProgress(const std::string& Caption, int Max);
  // Restarts it with a new caption and maximum; True when progress is off.
  bool ResetProgress(const std::string& Caption, int Max);
  // The text of the item now processed; False when progress is off.
  bool SetProgressText(const std::string& Text);
  // Steps by one; False means the operator pressed cancel. True when progress is off.
  bool AdvanceProgress(const std::string& Text);
  void FreeProgress() { progress.reset(); }
  [[noreturn]] void UserBreak() { RaiseUserBreak(); }

  // Message boxes of the module; nothing while Quiet.
  void ShowMsgBox(const std::string& Text, const std::string& Caption, TMessageKind Kind);
  void ShowMsg(const std::string& Text, TMessageKind Kind);

  TScrollComponentList& Registry() { return *registry; }

  std::shared_ptr<IProgress_001> progress;
  bool ShowProgress = true;
  bool Quiet = false;
  TDateTime BeginDate;
  TDateTime EndDate;

 protected:
  // The module's steps after its OnCreate: the flags, the registry, AfterCreate.
  void FinishCreate() override;
  // FreeData runs here, while the whole module still lives.
  void DoDestroy() override;

 private:
  IProgress_001& ProgressWindow(const char* assertText);
  std::unique_ptr<TScrollComponentList> registry;
};
