// Forms, frames, data modules, the application and the screen.
//
// Creation: a form's or data module's constructors build its designed
// content (the controls and components a form resource would hold); then
// AfterConstruction runs the creation steps, among them OnCreate. Make them
// with CreateComponent<T>(owner, ...), which runs both and frees the object
// again when creation fails. Free them with Free(), which runs OnDestroy
// (BeforeDestruction) while the whole object still lives; an owner frees the
// forms and data modules it owns the same way, after its own OnDestroy.
//
// Order of the creation steps (AfterConstruction):
//   old creation order: DoCreate (OnCreate), then FinishCreate;
//   new creation order: FinishCreate, then DoCreate.
// FinishCreate stands for what a descendant's constructor does after its
// inherited creation (in the class library the old order runs OnCreate
// inside the inherited constructor, the new one after every constructor).
//
// Showing and closing: Show raises OnShow (DoShow) and makes the form the
// active one; Close asks OnCloseQuery, then OnClose with the close action
// caHide (hidden), caNone (stays), caFree (hidden and freed by the
// application at its next ProcessMessages, so a form may close itself from
// its own event handlers) or caMinimize. ShowModal hands the form to the
// modal-dialog driver (Dialogs.h), which acts as the operator, until the
// form has a ModalResult and agrees to close.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ActnList.h"
#include "Controls.h"

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using enum TWindowState;

enum class TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
using enum TPosition;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;

// The answer a modal form closes with; the values of the platform's button ids.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

// A component of a form's design, made in code: named, owned by the form
// and, for a control, placed on its parent.
template <class T>
T* Designed(TComponent* Owner, const char* Name, TWinControl* Parent = nullptr) {
  T* component = new T(Owner);
  component->SetName(Name);
  if constexpr (std::is_base_of_v<TControl, T>)
    if (Parent) component->SetParent(Parent);
  return component;
}

// Makes a form or data module: constructor, then AfterConstruction. When
// AfterConstruction raises, the object is freed and the exception goes on.
template <class T, class... Args>
T* CreateComponent(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  try {
    object->AfterConstruction();
  } catch (...) {
    object->Free();
    throw;
  }
  return object;
}

class TScrollingWinControl : public TWinControl {
  ZK_CLASS(TScrollingWinControl, TWinControl)

 public:
  using TWinControl::TWinControl;
};

// ---------------------------------------------------------------------------
// The creation and destruction protocol forms and data modules share (see
// the top of this file), over the class each of them stands on.

template <class Base>
class TCreationProtocol : public Base {
 public:
  using Base::Base;

  virtual void AfterConstruction();
  // Runs OnDestroy, then frees the owned forms and data modules; only once.
  virtual void BeforeDestruction();
  void Free();
  bool OldCreateOrder = false;

  TNotifyEvent OnCreate, OnDestroy;

 protected:
  virtual void DoCreate();
  virtual void DoDestroy();
  // What a descendant's constructor does after its inherited creation.
  virtual void FinishCreate() {}
  // An exception from OnCreate or OnDestroy: shown by the application and
  // swallowed (True), as the class library does; False lets it go on.
  virtual bool HandleCreateException();
  bool DestroyCalled() const { return FDestroyCalled; }

 private:
  bool FDestroyCalled = false;
};

extern template class TCreationProtocol<TScrollingWinControl>;
extern template class TCreationProtocol<TComponent>;

// ---------------------------------------------------------------------------
// Forms

class TCustomForm : public TCreationProtocol<TScrollingWinControl> {
  ZK_CLASS(TCustomForm, TScrollingWinControl)

 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  // Hands the activation on to the form shown before, then destroys.
  void BeforeDestruction() override;

  TNotifyEvent OnShow, OnHide, OnActivate, OnDeactivate;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;

  // Showing raises OnShow and activates the form; hiding raises OnHide.
  void SetVisible(bool value) override;
  void Close();
  // OnCloseQuery's answer (True when it is not assigned).
  virtual bool CloseQuery();
  // Frees the form at the application's next ProcessMessages.
  void Release();
  bool Released() const { return FReleased; }

  // Shows the form modally and returns its ModalResult.
  int ShowModal();
  bool Modal() const { return FModal; }
  TModalResult ModalResult = mrNone;

  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  TWinControl* FocusedControl() const override { return FActiveControl; }

  // A key the operator presses on the form: the form's OnKeyDown first when
  // KeyPreview is set, then the short cuts of its action lists and pop-up
  // menus, then the active control's key handling.
  bool KeyPreview = false;
  void PressKey(WORD key, TShiftState shift = 0);
  bool IsShortCut(WORD key, TShiftState shift);

  // The idle step: updates every action of the form's action lists.
  void UpdateActions();

  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Caption", "Hint"}); }

  TWindowState WindowState = wsNormal;
  TPosition Position = poDesigned;
  TFormBorderStyle BorderStyle = bsSizeable;
  bool Scaled = true;
  std::string IconName;  // the window's icon, by resource name; empty: the default icon

 protected:
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  bool SetFocusedControl(TWinControl* control) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TScreen;
  bool CloseModal();
  void RunModalLoop();

  TWinControl* FActiveControl = nullptr;
  bool FModal = false;
  bool FReleased = false;
};

class TForm : public TCustomForm {
  ZK_CLASS(TForm, TCustomForm)

 public:
  using TCustomForm::TCustomForm;
};

// The form that holds a control, nullptr when it stands on none.
TCustomForm* GetParentForm(const TControl* control);

// A frame: a designed group of controls placed on a form.
class TCustomFrame : public TScrollingWinControl {
  ZK_CLASS(TCustomFrame, TScrollingWinControl)

 public:
  using TScrollingWinControl::TScrollingWinControl;
};

class TFrame : public TCustomFrame {
  ZK_CLASS(TFrame, TCustomFrame)

 public:
  using TCustomFrame::TCustomFrame;
};

// ---------------------------------------------------------------------------
// Data modules

class TDataModule : public TCreationProtocol<TComponent> {
  ZK_CLASS(TDataModule, TComponent)

 public:
  explicit TDataModule(TComponent* owner);
  ~TDataModule() override;
};

// ---------------------------------------------------------------------------
// Screen and application

// Cursor shapes.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crSQLWait = -17;

// Keeps the screen's cursor for a scope and puts the old one back.
class TCursorGuard {
 public:
  explicit TCursorGuard(TCursor cursor);
  ~TCursorGuard();
  TCursorGuard(const TCursorGuard&) = delete;
  TCursorGuard& operator=(const TCursorGuard&) = delete;

 private:
  TCursor FSaved;
};

class TScreen : public TComponent {
  ZK_CLASS(TScreen, TComponent)

 public:
  TScreen();

  TCursor Cursor = crDefault;
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const;

  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int index) const;
  int DataModuleCount() const { return static_cast<int>(FDataModules.size()); }
  TDataModule* DataModules(int index) const;

  // The screen and its work area (the screen without the task bar).
  int Width = 1920, Height = 1080;
  TRect WorkAreaRect{0, 0, 1920, 1040};
  int WorkAreaWidth() const { return WorkAreaRect.Width(); }
  int WorkAreaHeight() const { return WorkAreaRect.Height(); }

 private:
  friend class TCustomForm;
  friend class TDataModule;
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void SetActiveForm(TCustomForm* form);
  // After `form` hid or went: the last shown form before it, or none.
  void ActivateNext(TCustomForm* form);

  std::vector<TCustomForm*> FForms;
  std::vector<TDataModule*> FDataModules;
  TCustomForm* FActiveForm = nullptr;
};

class TApplication : public TComponent {
  ZK_CLASS(TApplication, TComponent)

 public:
  TApplication();
  ~TApplication() override;

  std::string Title;
  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* form);
  HWND Handle() const { return GetApplicationHandle(); }

  // Makes a form or data module owned by the application; the first form
  // made so becomes the main form.
  template <class T, class... Args>
  T* CreateForm(Args&&... args) {
    T* object = CreateComponent<T>(this, std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<TCustomForm, T>)
      if (!FMainForm) SetMainForm(object);
    return object;
  }

  // Frees the released forms, then runs the idle step.
  void ProcessMessages();
  // OnIdle, then the update of every action of the shown, enabled forms.
  void Idle();
  TIdleEvent OnIdle;

  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }

  // An exception that reached the application: shown in an error box with
  // the title as caption; EAbort is silent.
  void HandleException(const std::exception& error);
  TNotifyEvent OnException;  // replaces the error box; Sender is the application

  // A box owned by the application window.
  int MessageBox(const std::string& text, const std::string& caption, UINT flags);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TCustomForm;
  void AddReleased(TCustomForm* form);
  void FreeReleased();

  TCustomForm* FMainForm = nullptr;
  std::vector<TCustomForm*> FReleased;
  bool FTerminated = false;
};

// The unit's two objects, made when the library loads.
extern TApplication* const Application;
extern TScreen* const Screen;
