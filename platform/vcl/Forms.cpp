/*
 * Runs the life of forms and data modules: creation steps, showing, activation, modal sessions,
 * closing and freeing. Two static objects hold the shared state: the screen keeps the form list
 * and the active form, the application keeps the main form and the queue of released forms. Free
 * calls BeforeDestruction and then deletes; a form's destructor takes it out of both objects. A
 * released form waits in the queue until ProcessMessages or the application's destructor empties
 * it.
 */
#include "Forms.h"

#include <algorithm>

#include "Dialogs.h"
#include "Menus.h"
#include "SysUtils.h"

namespace {

// Frees, last first, the forms and data modules `owner` owns, through Free so
// that each runs its own OnDestroy while it is whole.
void FreeOwnedModules(TComponent* owner) {
  for (int i = owner->ComponentCount() - 1; i >= 0; --i) {
    // With five components, if freeing index 4 leaves only one, indexes 3 to 1 are skipped and
    // index 0 is still handled.
    if (i >= owner->ComponentCount()) continue;  // a destroy handler freed several
    TComponent* c = owner->Components(i);
    if (auto* form = dynamic_cast<TCustomForm*>(c))
      form->Free();
    else if (auto* module = dynamic_cast<TDataModule*>(c))
      module->Free();
  }
}

// Calls `visit` for every action list owned by `owner` or by what it owns.
void ForEachActionList(TComponent* owner, const std::function<void(TCustomActionList*)>& visit) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    // An owned form is not entered: its action lists answer to that form's own short cuts and
    // updates.
    if (auto* list = dynamic_cast<TCustomActionList*>(c))
      visit(list);
    else if (!c->Is<TCustomForm>())
      ForEachActionList(c, visit);
  }
}

template <class T>
void EraseOne(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Runs an event; an exception goes to the handler, which tells whether it
// was taken care of.
template <class Handler>
void Guarded(const TNotifyEvent& event, TObject* sender, Handler&& handled) {
  if (!event) return;
  try {
    event(sender);
  } catch (...) {
    if (!handled()) throw;
  }
}

// Must be called from inside a catch block: the bare throw raises the current exception again to
// learn its type. One not derived from std::exception passes on to the caller.
bool ShowToApplication() {
  try {
    throw;
  } catch (const std::exception& e) {
    Application->HandleException(e);
  }
  return true;
}

}  // namespace

// --- TCreationProtocol -------------------------------------------------------------

template <class Base>
void TCreationProtocol<Base>::AfterConstruction() {
  if (OldCreateOrder) {
    DoCreate();
    FinishCreate();
  } else {
    FinishCreate();
    DoCreate();
  }
}

template <class Base>
void TCreationProtocol<Base>::BeforeDestruction() {
  if (FDestroyCalled) return;
  // Set before the handler runs, so that a second call, even one made from OnDestroy itself, does
  // nothing.
  FDestroyCalled = true;
  DoDestroy();
  FreeOwnedModules(this);
}

template <class Base>
void TCreationProtocol<Base>::Free() {
  // Done before delete, because virtual calls made from a base destructor no longer reach the
  // descendant's overrides. The object must come from new, and the caller may not touch it
  // afterwards.
  BeforeDestruction();
  delete this;
}

template <class Base>
void TCreationProtocol<Base>::DoCreate() {
  Guarded(OnCreate, this, [this] { return HandleCreateException(); });
}

template <class Base>
void TCreationProtocol<Base>::DoDestroy() {
  Guarded(OnDestroy, this, [this] { return HandleCreateException(); });
}

template <class Base>
bool TCreationProtocol<Base>::HandleCreateException() {
  return ShowToApplication();
}

// The header declares these two instantiations extern, so the member definitions above are
// generated here for every user; a further base class needs its own line in both places.
template class TCreationProtocol<TScrollingWinControl>;
template class TCreationProtocol<TComponent>;

// --- TCustomForm -------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TCreationProtocol(owner) {
  TScrollingWinControl::SetVisible(false);  // made hidden, without events
  Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // Drops the form from the release queue, so that it is not freed twice, and clears the main form
  // if it is this one. The receiver's dynamic_cast still finds a TCustomForm here; in a base
  // destructor it would not.
  Application->Notification(this, TOperation::opRemove);
  Screen->RemoveForm(this);
}

void TCustomForm::BeforeDestruction() {
  // Activation moves on before OnDestroy runs. The check of DestroyCalled keeps a repeated call
  // from doing it again.
  if (!DestroyCalled() && Visible()) Screen->ActivateNext(this);
  TCreationProtocol::BeforeDestruction();
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetVisible(bool value) {
  if (value == Visible()) return;
  // The state changes before the events, so OnShow and OnHide see the new visibility. OnShow runs
  // before OnActivate, which SetActiveForm raises.
  TScrollingWinControl::SetVisible(value);
  if (value) {
    ShowWindow(Handle(), SW_SHOW);
    DoShow();
    Screen->SetActiveForm(this);
  } else {
    ShowWindow(Handle(), SW_HIDE);
    DoHide();
    Screen->ActivateNext(this);
  }
}

void TCustomForm::Close() {
  // Only the answer is set here; RunModalLoop then asks OnCloseQuery and OnClose through
  // CloseModal, so they are not asked twice.
  if (FModal) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // For the main form, any action but caNone ends the application; the form is neither hidden nor
  // released here.
  if (Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: WindowState = wsMinimized; break;
    case caFree: Release(); break;
    case caNone: break;
  }
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Release() {
  if (FReleased) return;
  FReleased = true;
  Hide();
  Application->AddReleased(this);
}

int TCustomForm::ShowModal() {
  if (Visible() || FModal) throw EInvalidOperation("Cannot make a visible window modal (" + Name() + ")");
  TCustomForm* previous = Screen->ActiveForm();
  ModalResult = mrNone;
  FModal = true;
  try {
    Show();
    RunModalLoop();
  } catch (...) {
    FModal = false;
    Hide();
    throw;
  }
  FModal = false;
  // Release has already hidden the form. It is still alive at this point, because freeing waits
  // for the queue, so ModalResult can be read below.
  if (!FReleased) Hide();
  if (previous && previous->Visible()) Screen->SetActiveForm(previous);
  return ModalResult;
}

// The operator acts through the driver until the form has an answer and
// agrees to close. An operator with nothing more to do closes the window
// (mrCancel); a window that refuses that too is an error, not a hang.
void TCustomForm::RunModalLoop() {
  for (;;) {
    const bool answered = ModalDriver().Operate(*this);
    // Idle rather than ProcessMessages, which would also free released forms, among them possibly
    // one whose code is still running.
    Application->Idle();
    if (ModalResult == mrNone) {
      if (answered) continue;
      ModalResult = mrCancel;
    }
    // A refusal has put ModalResult back to mrNone, so after an answer the loop asks the operator
    // again.
    if (CloseModal()) return;
    if (!answered)
      throw EInvalidOperation("TCustomForm.ShowModal: the window \"" + Name() +
                              "\" refuses to close and the operator gives no more answers");
  }
}

bool TCustomForm::CloseModal() {
  // Starting from caNone lets a refusal by CloseQuery and one by OnClose take the same path. Other
  // actions end the session, caMinimize included; ShowModal does the hiding.
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone) {
    ModalResult = mrNone;
    return false;
  }
  if (action == caFree) Release();
  return true;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl) return;
  if (control && GetParentForm(control) != this)
    throw EInvalidOperation("Control \"" + control->Name() + "\" is not on the window \"" + Name() + "\"");
  TWinControl* old = FActiveControl;
  // OnExit runs while the old control is still the active one, OnEnter once the new one is.
  // Passing nullptr raises OnExit alone.
  if (old && old->OnExit) old->OnExit(old);
  FActiveControl = control;
  if (!control) return;
  // Asks for word of the control's end, on which Notification clears FActiveControl instead of
  // leaving it dangling.
  FreeNotification(control);
  if (control->OnEnter) control->OnEnter(control);
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  SetActiveControl(control);
  return true;
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FActiveControl) FActiveControl = nullptr;
}

bool TCustomForm::IsShortCut(WORD key, TShiftState shift) {
  const TShortCut shortCut = ShortCut(key, shift);
  bool handled = false;
  ForEachActionList(this, [&](TCustomActionList* list) {
    // The walk cannot be stopped early, so the flag keeps later lists from acting on a key already
    // taken.
    if (!handled) handled = list->IsShortCut(shortCut);
  });
  return handled;
}

void TCustomForm::PressKey(WORD key, TShiftState shift) {
  if (KeyPreview) {
    KeyDown(key, shift);
    // A key handler consumes the key by setting it to 0; short cuts and the active control then do
    // not see it.
    if (key == 0) return;
  }
  if (IsShortCut(key, shift)) return;
  if (FActiveControl) FActiveControl->KeyDown(key, shift);
}

void TCustomForm::UpdateActions() {
  ForEachActionList(this, [](TCustomActionList* list) { list->UpdateActions(); });
}

TCustomForm* GetParentForm(const TControl* control) {
  const TControl* top = control;
  while (top->Parent()) top = top->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(top));
}

// --- TDataModule -------------------------------------------------------------------

TDataModule::TDataModule(TComponent* owner) : TCreationProtocol(owner) { Screen->FDataModules.push_back(this); }

TDataModule::~TDataModule() { EraseOne(Screen->FDataModules, this); }

// --- TScreen -----------------------------------------------------------------------

TScreen::TScreen() : TComponent(nullptr) {}

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

TCustomForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FForms[static_cast<size_t>(index)];
}

TDataModule* TScreen::DataModules(int index) const {
  if (index < 0 || index >= DataModuleCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FDataModules[static_cast<size_t>(index)];
}

void TScreen::AddForm(TCustomForm* form) { FForms.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form) {
  // Activation moves first, while the form is still whole enough to get its Deactivate, and
  // FActiveForm is left pointing elsewhere.
  if (FActiveForm == form) ActivateNext(form);
  EraseOne(FForms, form);
}

void TScreen::SetActiveForm(TCustomForm* form) {
  if (form == FActiveForm) return;
  TCustomForm* old = FActiveForm;
  // Stored before Deactivate and Activate, so handlers of both find the new active form on the
  // screen.
  FActiveForm = form;
  if (old) old->Deactivate();
  if (!form) {
    SetActiveWindow(nullptr);
    return;
  }
  SetActiveWindow(form->Handle());
  // The newest shown form is the last of the list, so that the one shown
  // before it takes over when it goes.
  EraseOne(FForms, form);
  FForms.push_back(form);
  form->Activate();
}

void TScreen::ActivateNext(TCustomForm* form) {
  // Hiding a form in the background leaves the active one alone.
  if (FActiveForm != form) return;
  TCustomForm* next = nullptr;
  // Searched from the end: if three visible forms were activated in turn and the third goes, the
  // second follows. With no other visible form, next stays nullptr and none is active.
  for (auto it = FForms.rbegin(); it != FForms.rend() && !next; ++it)
    if (*it != form && (*it)->Visible()) next = *it;
  SetActiveForm(next);
}

TCursorGuard::TCursorGuard(TCursor cursor) : FSaved(Screen->Cursor) { Screen->Cursor = cursor; }
TCursorGuard::~TCursorGuard() { Screen->Cursor = FSaved; }

// --- TApplication ------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  // Done in the body, while the members still exist, because each form's destructor calls back
  // into Notification.
  FreeReleased();
  FreeOwnedModules(this);
}

void TApplication::SetMainForm(TCustomForm* form) {
  if (form == FMainForm) return;
  FMainForm = form;
  if (form) FreeNotification(form);
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == FMainForm) FMainForm = nullptr;
  if (auto* form = dynamic_cast<TCustomForm*>(component)) EraseOne(FReleased, form);
}

void TApplication::AddReleased(TCustomForm* form) { FReleased.push_back(form); }

void TApplication::FreeReleased() {
  while (!FReleased.empty()) {
    TCustomForm* form = FReleased.front();
    // Taken off before Free, whose handlers may release further forms; those join the end and are
    // freed in the same run.
    FReleased.erase(FReleased.begin());
    form->Free();
  }
}

void TApplication::ProcessMessages() {
  FreeReleased();
  Idle();
}

void TApplication::Idle() {
  bool done = true;
  if (OnIdle) OnIdle(this, done);
  // The count is read anew each round, since an action's update may create or free forms.
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* form = Screen->Forms(i);
    if (form->Visible() && form->Enabled() && !form->Released()) form->UpdateActions();
  }
}

void TApplication::HandleException(const std::exception& error) {
  if (dynamic_cast<const EAbort*>(&error)) return;
  if (OnException) {
    // The handler gets the application as sender, not the exception.
    OnException(this);
    return;
  }
  MessageBox(error.what(), Title, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  // Without the leading ::, name lookup would stop at this member and not find the platform
  // function.
  return ::MessageBox(Handle(), text, caption, flags);
}

// --- The unit's objects ------------------------------------------------------------------

namespace {
// The screen comes first so that it is destroyed last: the application's destructor frees forms,
// and their destructors use the screen.
TScreen gScreen;
TApplication gApplication;
}  // namespace

// Addresses of static objects are constants, so both pointers are set before any constructor of a
// static object runs.
TApplication* const Application = &gApplication;
TScreen* const Screen = &gScreen;
