/*
 * Shows message boxes and decides who answers a modal form. SetModalDriver swaps the one current
 * driver, and ModalDriver returns it or, when none is set, one whose Operate returns false. A
 * scripted driver installs itself and runs one queued step for each Operate; a step made from a
 * TModalAnswer finds components by name, then sets values, clicks and sets the result in that
 * order. The message boxes call MessageBox directly and don't pass through the driver.
 */
#include "Dialogs.h"

#include <array>

#include "Menus.h"
#include "SysUtils.h"

// --- Messages ------------------------------------------------------------------------

namespace {

HWND BoxOwner() {
  HWND active = GetActiveWindow();
  return active ? active : Application->Handle();
}

struct TButtonsType {
  TMsgDlgButtons Buttons;
  UINT Type;
};

constexpr std::array<TButtonsType, 6> kButtonTypes{{
    {mbOK, MB_OK},
    {mbOKCancel, MB_OKCANCEL},
    {mbYesNo, MB_YESNO},
    {mbYesNoCancel, MB_YESNOCANCEL},
    {mbAbortRetryIgnore, MB_ABORTRETRYIGNORE},
    {mbRetry | mbCancel, MB_RETRYCANCEL},
}};

UINT ButtonsType(TMsgDlgButtons buttons) {
  // The set has to match a row exactly: mbOKCancel is 4 | 8 = 12 and is found, while mbYes alone
  // matches nothing and raises.
  for (const TButtonsType& row : kButtonTypes)
    if (row.Buttons == buttons) return row.Type;
  throw Exception("MessageDlg: no message box offers the buttons " + std::to_string(buttons));
}

}  // namespace

void ShowMessage(const std::string& text) { MessageBox(BoxOwner(), text, Application->Title, MB_OK); }

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  struct TTypeLook {
    const char* Caption;
    UINT Icon;
  };
  // Indexed by the value of TMsgDlgType, so the rows must keep the order of that enum; the null
  // caption belongs to mtCustom.
  static constexpr std::array<TTypeLook, 5> looks{{
      {"Warning", MB_ICONWARNING},
      {"Error", MB_ICONERROR},
      {"Information", MB_ICONINFORMATION},
      {"Confirm", MB_ICONQUESTION},
      {nullptr, 0},
  }};
  const TTypeLook& look = looks[static_cast<size_t>(type)];
  const std::string caption = look.Caption ? look.Caption : Application->Title;
  return MessageBox(BoxOwner(), text, caption, ButtonsType(buttons) | look.Icon);
}

// --- The driver ---------------------------------------------------------------------------

namespace {

class TNoOperator : public IModalDriver {
 public:
  bool Operate(TCustomForm&) override { return false; }
};

IModalDriver*& CurrentDriver() {
  static IModalDriver* driver = nullptr;
  return driver;
}

[[noreturn]] void NotFound(const TCustomForm& form, const std::string& name) {
  throw Exception("The window \"" + form.Name() + "\" (" + form.ClassName() + ") has no component \"" + name + "\"");
}

void ClickComponent(TCustomForm& form, const std::string& name) {
  TComponent* component = FindFormComponent(&form, name);
  if (auto* control = dynamic_cast<TControl*>(component))
    control->Click();
  else if (auto* item = dynamic_cast<TMenuItem*>(component))
    item->Click();
  else if (auto* action = dynamic_cast<TBasicAction*>(component))
    action->Execute();
  else
    NotFound(form, name);
}

}  // namespace

IModalDriver* SetModalDriver(IModalDriver* driver) { return std::exchange(CurrentDriver(), driver); }

IModalDriver& ModalDriver() {
  static TNoOperator nobody;
  IModalDriver* driver = CurrentDriver();
  return driver ? *driver : nobody;
}

TComponent* FindFormComponent(TComponent* form, const std::string& name) {
  if (TComponent* found = form->FindComponent(name)) return found;
  // The component's own list is asked first, so a name there wins over the same name deeper down.
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (TComponent* found = FindFormComponent(form->Components(i), name)) return found;
  return nullptr;
}

void ApplyModalAnswer(TCustomForm& form, const TModalAnswer& answer) {
  for (const auto& [name, value] : answer.Values) {
    auto* control = dynamic_cast<TControl*>(FindFormComponent(&form, name));
    if (!control) NotFound(form, name);
    CheckOperatorText(*control, value);
    control->SetOperatorValue(value);
  }
  if (!answer.Click.empty()) ClickComponent(form, answer.Click);
  // Set last, so it replaces a ModalResult left by the click; mrNone keeps the click's result.
  if (answer.Result != mrNone) form.ModalResult = answer.Result;
}

// --- TScriptedModalDriver ---------------------------------------------------------------

TScriptedModalDriver::TScriptedModalDriver() : FPrevious(SetModalDriver(this)) {}

// Puts back whatever was installed at construction, so nested drivers have to be destroyed in
// reverse order.
TScriptedModalDriver::~TScriptedModalDriver() { SetModalDriver(FPrevious); }

bool TScriptedModalDriver::Operate(TCustomForm& form) {
  if (FSteps.empty()) return false;
  // The step leaves the queue before it runs, so a modal form opened from inside it gets the next
  // step, and a step may queue more.
  TStep step = std::move(FSteps.front());
  FSteps.pop_front();
  Shown.push_back({form.ClassName(), form.Name(), form.Caption()});
  step(form);
  return true;
}

TScriptedModalDriver& TScriptedModalDriver::Then(TStep step) {
  FSteps.push_back(std::move(step));
  return *this;
}

TScriptedModalDriver& TScriptedModalDriver::Answer(TModalResult result) {
  return Then([result](TCustomForm& form) { form.ModalResult = result; });
}

TScriptedModalDriver& TScriptedModalDriver::Answer(TModalAnswer answer) {
  // Names are looked up when the step runs, so a wrong one raises then and not when it is queued.
  return Then([answer = std::move(answer)](TCustomForm& form) { ApplyModalAnswer(form, answer); });
}
