/*
 * Runs the life cycle of a data module and puts progress and messages behind two independent
 * flags. With ShowProgress on, CreateProgress has to come before the other progress calls, which
 * assert that the window exists.
 */
#include "uQLXBaseDM.h"

#include "LangPack.h"
#include "uDialogKitInt.h"
#include "uScrollComponents.h"

TQLXBaseDM::TQLXBaseDM(TComponent* AOwner) : TDataModule(AOwner) { OldCreateOrder = true; }

TQLXBaseDM::~TQLXBaseDM() { FreeProgress(); }

void TQLXBaseDM::FinishCreate() {
  TDataModule::FinishCreate();
  // Set after the inherited call, so values given to the flags during it are overwritten;
  // AfterCreate can still change them.
  Quiet = false;
  ShowProgress = true;
  registry = std::make_unique<TScrollComponentList>(this);
  AfterCreate();
}

void TQLXBaseDM::DoDestroy() {
  TDataModule::DoDestroy();
  // Called from the destructor, this virtual call would no longer reach the overrides of derived
  // modules.
  FreeData();
}

void TQLXBaseDM::SetPeriod(TDateTime ABegin, TDateTime AEnd) {
  BeginDate = ABegin;
  EndDate = AEnd;
}

void TQLXBaseDM::CreateProgress(const std::string& Caption, int Max) {
  if (!ShowProgress) return;
  GetIProgressEx(progress, TranslateAplText(rstrLoading), Caption, Max, 5);
}

IProgress_001& TQLXBaseDM::ProgressWindow(const char* assertText) {
  Assert(progress != nullptr, assertText);
  return *progress;
}

bool TQLXBaseDM::ResetProgress(const std::string& Caption, int Max) {
  if (!ShowProgress) return true;
  return ProgressWindow("TQLXBaseDM: FIProgress is not created").Restart(Caption, Max);
}

bool TQLXBaseDM::SetProgressText(const std::string& Text) {
  // Unlike ResetProgress and AdvanceProgress, this gives false with progress off, so false does
  // not mean cancel here.
  if (!ShowProgress) return false;
  return ProgressWindow("TQLXBaseDM: FIProgress is not created").SetText(Text);
}

bool TQLXBaseDM::AdvanceProgress(const std::string& Text) {
  if (!ShowProgress) return true;
  return ProgressWindow("TQLXBaseDM: FIProgresss is not created").StepIt(Text);
}

void TQLXBaseDM::ShowMsgBox(const std::string& Text, const std::string& Caption, TMessageKind Kind) {
  if (!Quiet) ShowMessageBox(Text, Caption, Kind);
}

void TQLXBaseDM::ShowMsg(const std::string& Text, TMessageKind Kind) {
  if (!Quiet) ShowMessageKind(Text, Kind);
}
