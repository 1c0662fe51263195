// TBaseForm: the base of every window that shows database data, the service
// windows and the dialogs.
//
// The window applies the user's rights string through the access callbacks
// its descendant registers, binds its session and schema to every data
// component it owns (also those its OnCreate adds), refuses to close while
// it is being made, and shows its message boxes as their owner. Its grids,
// marks and actions are the other half of the class.
//
// Creation runs in the old order (see Forms.h): DoCreate applies the rights
// and binds the components, then runs OnCreate; FinishCreate sets the
// window up (InitObjects); AfterConstruction allows closing. A rights string
// of the wrong length raises, and the window is not made.
#pragma once

#include <memory>
#include <string>

#include "Ora.h"
#include "uComBaseForm.h"
#include "uComFunctions.h"

class TImageList;
class TScrollComponent;
class TScrollComponentList;

class TBaseForm : public TComBaseForm {
  ZK_CLASS(TBaseForm, TComBaseForm)

 public:
  // AMode: the user's rights string for the service ("" for none).
  TBaseForm(TComponent* AOwner, const std::string& AMode, TOraSession* ASession, const std::string& ASchema);
  // A window without rights (dialogs): the rights string is empty.
  TBaseForm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema)
      : TBaseForm(AOwner, std::string(), ASession, ASchema) {}
  ~TBaseForm() override;

  void AfterConstruction() override;
  void BeforeDestruction() override;

  // Designed content.
  TOraSession* MainSession;  // placeholder; connecting it means a component was left on it
  TImageList* ImageList1;
  TOraQuery* OraQuery1;

  // --- Session and schema -------------------------------------------------------

  TOraSession* Session = nullptr;
  std::string Shema;
  bool Bindable = false;   // session and schema were both known at creation
  bool Rebindable = true;  // SetSession and SetShema take effect

  // The session or schema; without one an error box, and nil or "".
  TOraSession* GetSession();
  std::string GetShema();
  virtual void SetSession(TOraSession* ASession);
  // The schema given, or the session's user name for an empty one.
  virtual void SetShema(const std::string& ASchema);

  // --- Closing and busy phases --------------------------------------------------

  bool CloseAllowed = false;  // false until the window is fully made
  std::string BusyText;
  bool Constructed = false;
  bool StateSaved = false;
  bool Busy() const { return FBusy; }
  // True disables the window for a long operation; False dispatches what was
  // queued for the window meanwhile, then enables it again.
  void SetBusy(bool Value);

  // --- Messages ------------------------------------------------------------------

  void ShowMessageBox(const std::string& Text, const std::string& Caption, TMessageKind Kind);
  void ShowMessageKind(const std::string& Text, TMessageKind Kind);
  bool AskYesNo(const std::string& Text, const std::string& Caption);
  bool AskConfirmation(const std::string& Text);
  void ShowError(const std::string& Text);
  void ShowUserBreak();
  static bool IsUserBreak(const Exception& E);

  // The name itself when no such file exists, else the first free name with
  // a number 0, 1, 2... before the extension.
  static std::string GetUniqueFileName(const std::string& Name);

  // --- Grid actions (given their work by the grid half of the class) -------------

  virtual void Find() {}
  virtual void Sort() {}
  virtual void Report() {}
  virtual void Filter() {}

  // --- Published handlers -----------------------------------------------------------

  void FormClose(TObject* Sender, TCloseAction& Action) override;
  virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
  void AnotherBeforeConnect(TObject* Sender);

 protected:
  // One TAccessFunc per right of the service, in the order of its access
  // table (FuncAccessList->Add).
  virtual void RegisterAccessFuncs() {}
  // Runs after OnCreate: descendants make their helper objects here.
  virtual void InitObjects() {}
  // Runs once when the window closes (or goes unclosed): descendants keep
  // their settings here.
  virtual void SaveSettings() {}

  void DoCreate() override;
  void FinishCreate() override;
  void WndProc(TMessage& Message) override;

  std::string FMode;
  std::unique_ptr<TAccessList> FuncAccessList;
  // The window's components by class, with the entry of its queries.
  std::unique_ptr<TScrollComponentList> ScrollComponents;
  TScrollComponent* OraQueryEntry = nullptr;

 private:
  void InitBaseForm();
  void SetupBaseForm();
  // Applies the rights string; false with ErrorText when the window must not be made.
  bool FillAccess(std::string& ErrorText);
  void ApplyAccess(bool GrantNone);
  void AssignSessionToComponents();
  void BindNewComponents(int From);
  void RegisterNewComponents();
  void SaveFormState();
  void WMGetMinMaxInfo(TMessage& Message);

  bool FBusy = false;
};
