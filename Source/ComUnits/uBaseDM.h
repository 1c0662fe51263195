// TBaseDM: the base of the data modules that are not report modules. It is
// made with an owner, a schema and a session and binds them to all its
// components; it offers a DialogKit progress indicator, message boxes that
// can be silenced, a report period and a registry of its components.
//
// Make modules with CreateComponent<T>(owner, schema, session, ...) and free
// them with Free() (Forms.h), so that the creation steps and BeforeDestroy run.
#pragma once

#include <memory>
#include <string>

#include "DateTime.h"
#include "DialogKit.h"
#include "Forms.h"
#include "uComFunctions.h"

class TOraSession;
class TOraQuery;
class TScrollComponentList;

class TBaseDM : public TDataModule {
  ZK_CLASS(TBaseDM, TDataModule)

 public:
  TBaseDM(TComponent* AOwner, const std::string& ASchema, TOraSession* ASession);
  ~TBaseDM() override;

  virtual void SetShema(const std::string& Schema);
  virtual void SetSession(TOraSession* ASession);
  virtual void AfterCreate() {}
  virtual void BeforeDestroy() {}
  virtual void SetPeriod(TDateTime ABeginDate, TDateTime AEndDate);

  // The progress indicator (only while ShowIndicator is on). SetIndText and
  // AdvanceInd give False once the operator has cancelled.
  void ShowInd(const std::string& Text, int Max);
  bool SetIndText(const std::string& Text);
  bool AdvanceInd(int Step);
  void FreeInd() { FInd.reset(); }
  [[noreturn]] void UserBreak();

  // Message boxes of uComFunctions, silent while Quiet.
  void ShowMsgBox(const std::string& Text, const std::string& Caption, TMessageKind Kind);
  void ShowMsg(const std::string& Text, TMessageKind Kind);

  TOraSession* Session = nullptr;
  std::string Shema;
  bool Quiet = false;
  bool ShowIndicator = true;
  std::unique_ptr<TProgressWindow> FInd;
  TDateTime BeginDate, EndDate;
  // The registry over the module's components (the module's Components
  // field; the name is taken by the owned-components list).
  TScrollComponentList* ScrollComponents() const { return FComponents.get(); }

  // Designed content: the placeholder session, which never connects by
  // itself, and the example query.
  TOraSession* MainSession;
  TOraQuery* OraQuery1;

 protected:
  // The creation steps after the inherited creation: session, then schema,
  // indicator, registry, AfterCreate.
  void FinishCreate() override;
  // FreeInd, BeforeDestroy, then the inherited steps.
  void BeforeDestruction() override;

 private:
  std::string FCreateSchema;
  TOraSession* FCreateSession;
  std::unique_ptr<TScrollComponentList> FComponents;
};
