/*
 * Keeps the state of controls and routes what happens to them, without drawing. A text change
 * travels as a message through the replaceable WindowProc, and WndProc at its end stores the text,
 * so a hook in between can alter it. SetParent keeps a control's parent pointer and the parent's
 * child list in step, and the destructors rely on that. Focus questions climb the parent chain and
 * are answered by the topmost control. The helpers at the end turn the operator's text into values
 * and raise an exception naming the control when it does not fit.
 */
#include "Controls.h"

#include <algorithm>

#include "Menus.h"
#include "SysUtils.h"

// --- Short cuts ---------------------------------------------------------------------

TShortCut ShortCut(WORD key, TShiftState shift) {
  // The key takes the low byte and the modifiers are flags laid over it, so key 0x53 with ssCtrl
  // gives scCtrl | 0x53. Higher bits of the key are cut off.
  TShortCut result = key & 0xFF;
  if (shift & ssShift) result |= scShift;
  if (shift & ssCtrl) result |= scCtrl;
  if (shift & ssAlt) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift) {
  key = shortCut & 0xFF;
  shift = 0;
  if (shortCut & scShift) shift |= ssShift;
  if (shortCut & scCtrl) shift |= ssCtrl;
  if (shortCut & scAlt) shift |= ssAlt;
}

// --- TControl --------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // The lambda calls the virtual WndProc when a message arrives, not now, so a derived class's
  // override is reached although the base constructor sets this up.
  WindowProc = [this](TMessage& message) { WndProc(message); };
}

TControl::~TControl() {
  // Dropping the action first unregisters the control, so the action cannot report a change to a
  // destroyed client. Leaving the parent then removes the pointer from its child list.
  SetAction(nullptr);
  SetParent(nullptr);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) {
    auto& siblings = FParent->FControls;
    // Relies on the control being in the list whenever FParent is set; erasing at end() would be
    // undefined.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
  FParent = parent;
  if (FParent) FParent->FControls.push_back(this);
}

void TControl::SetText(const std::string& value) {
  if (value == FText) return;
  // FText is not assigned here: WndProc does that when the message reaches it. CM_TEXTCHANGED
  // follows, so its receivers already read the new text.
  Perform(WM_SETTEXT, 0, TextParam(value.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == FPopupMenu) return;
  // The free notification is what makes Notification clear FPopupMenu when the menu is destroyed,
  // so it has to follow the pointer.
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = menu;
  if (FPopupMenu) FreeNotification(FPopupMenu);
}

void TControl::SetAction(TBasicAction* action) { SetActionLink(*this, FAction, action); }

void TControl::ActionChanged() {
  auto* action = dynamic_cast<TCustomAction*>(FAction);
  // An action that is not a TCustomAction has no states to take over, and the control keeps its
  // own.
  if (!action) return;
  SetCaption(action->Caption());
  SetHint(action->Hint());
  SetEnabled(action->Enabled());
  SetVisible(action->Visible());
}

void TControl::Click() {
  if (OnClick)
    OnClick(this);
  else if (FAction)
    FAction->Execute();
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

bool TControl::MouseWheel(int wheelDelta, TShiftState shift) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, handled);
  // The control's own handling runs only when the handler left `handled` false.
  return handled || DoMouseWheel(wheelDelta);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == FAction) FAction = nullptr;
  if (component == FPopupMenu) FPopupMenu = nullptr;
}

bool TControl::HasPublishedProp(std::string_view) const { return false; }

void TControl::SetOperatorValue(const std::string& value) { RefuseValue(value); }

void TControl::RefuseValue(const std::string& value) const {
  throw Exception(ClassName() + " \"" + Name() + "\" takes no value \"" + value + "\"");
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Result starts at 0, which is what the caller gets for a message nobody answers.
  TMessage message{msg, wParam, lParam, 0};
  WindowProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& message) {
  if (message.Msg == WM_SETTEXT) {
    FText = ParamText(message.LParam);
    message.Result = 1;
  }
}

bool TControl::NameIn(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [name](std::string_view n) { return SameText(n, name); });
}

// --- TWinControl -----------------------------------------------------------------

TWinControl::~TWinControl() {
  while (!FControls.empty()) delete FControls.back();  // its destructor takes it off the list
  if (FHandle) DestroyWindow(FHandle);
}

TControl* TWinControl::Controls(int index) const {
  // Valid indexes run from 0 to ControlCount() - 1.
  if (index < 0 || index >= ControlCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FControls[static_cast<size_t>(index)];
}

HWND TWinControl::Handle() {
  if (!FHandle) FHandle = CreateWindowHandle();
  return FHandle;
}

namespace {

// The search starts at the parent, so a control without one yields nullptr: SetFocus then has no
// one to tell, and Focused answers false.
TWinControl* TopParent(const TControl* control) {
  TWinControl* top = control->Parent();
  while (top && top->Parent()) top = top->Parent();
  return top;
}

}  // namespace

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window (" + Name() + ")");
  if (TWinControl* top = TopParent(this)) top->SetFocusedControl(this);
}

bool TWinControl::Focused() const {
  TWinControl* top = TopParent(this);
  return top && top->FocusedControl() == this;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

// --- Helpers -----------------------------------------------------------------------

void ForEachControl(TWinControl* parent, const std::function<void(TControl*)>& visit) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* control = parent->Controls(i);
    // The control is used again after the visit, so `visit` must not destroy it. The count is read
    // anew at each step, so controls added at the end are visited too.
    visit(control);
    if (auto* win = dynamic_cast<TWinControl*>(control)) ForEachControl(win, visit);
  }
}

bool OperatorBool(const TControl& control, const std::string& value) {
  for (const char* yes : {"1", "true", "yes", "on"})
    if (SameText(value, yes)) return true;
  for (const char* no : {"0", "false", "no", "off"})
    if (SameText(value, no)) return false;
  throw Exception(control.ClassName() + " \"" + control.Name() + "\": \"" + value + "\" is not a yes/no value");
}

int OperatorInt(const TControl& control, const std::string& value) {
  int result = 0;
  if (!TryStrToInt(Trim(value), result))
    throw Exception(control.ClassName() + " \"" + control.Name() + "\": \"" + value + "\" is not a whole number");
  return result;
}

void CheckOperatorText(const TControl& control, const std::string& value) {
  // The position is counted from 0 here and from 1 in the message: an offset of 3 is reported as
  // byte 4.
  const size_t at = Utf8InvalidAt(value);
  if (at == std::string::npos) return;
  throw Exception(control.ClassName() + " \"" + control.Name() + "\": the text is not UTF-8 at byte " +
                  std::to_string(at + 1) + " (0x" + IntToHex(static_cast<unsigned char>(value[at]), 2) +
                  "): give it in UTF-8");
}

int OperatorIndex(const TControl& control, const TStringList& items, const std::string& value) {
  // A matching text wins over a number: with the items "2", "1", "0", the value "0" gives index 2,
  // while "5" matches no text and is out of range as a number.
  int index = items.IndexOf(value);
  if (index < 0 && (!TryStrToInt(value, index) || index < 0 || index >= items.Count()))
    throw Exception(control.ClassName() + " \"" + control.Name() + "\" has no item \"" + value + "\"");
  return index;
}
