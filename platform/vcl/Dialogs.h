// Plain messages, message dialogs and the modal-dialog driver.
//
// Windows are headless, so whoever plays the operator of a modal window is a
// replaceable driver: ShowModal hands the form to it again and again until
// the form has a ModalResult. Tests script the driver; the console host
// answers from its command line or scenario file (TModalAnswer), or asks on
// its terminal. Without a driver nobody answers and every modal window
// closes cancelled at once.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Forms.h"

// ---------------------------------------------------------------------------
// Messages

// A plain box captioned with the application's title.
void ShowMessage(const std::string& text);

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum TMsgDlgType;

// Buttons as a bit set.
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYes = 1;
constexpr TMsgDlgButtons mbNo = 2;
constexpr TMsgDlgButtons mbOK = 4;
constexpr TMsgDlgButtons mbCancel = 8;
constexpr TMsgDlgButtons mbAbort = 16;
constexpr TMsgDlgButtons mbRetry = 32;
constexpr TMsgDlgButtons mbIgnore = 64;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// A message box captioned "Warning", "Error", "Information" or "Confirm"
// (the application's title for mtCustom); returns the button's mr value.
// Raises Exception for a set of buttons no box offers.
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);

// ---------------------------------------------------------------------------
// The modal-dialog driver

class IModalDriver {
 public:
  virtual ~IModalDriver() = default;
  // Acts once as the operator of the modal form: sets its controls, clicks
  // its buttons, sets its ModalResult. False when the operator has nothing
  // (more) to do: the form then closes with mrCancel.
  virtual bool Operate(TCustomForm& form) = 0;
};

// Installs the driver (not owned; nullptr: nobody answers) and returns the
// one it replaces.
IModalDriver* SetModalDriver(IModalDriver* driver);
IModalDriver& ModalDriver();

// One answer of the operator by names, as a scenario file gives it: values
// for controls (by component name, found among the form's components and
// those of its frames; see TControl::SetOperatorValue), then a click on a
// button, menu item or action, then the form's result (when not mrNone).
struct TModalAnswer {
  std::vector<std::pair<std::string, std::string>> Values;
  std::string Click;
  TModalResult Result = mrNone;
};

// Carries the answer out on the form. Raises Exception naming the form and
// the component when a name is not found.
void ApplyModalAnswer(TCustomForm& form, const TModalAnswer& answer);

// The component of that name on the form or, depth first, on the
// components it owns; nullptr when there is none.
TComponent* FindFormComponent(TComponent* form, const std::string& name);

// For tests: each Operate runs the next queued step and records the form.
// A step that leaves ModalResult at mrNone is followed by the next step on
// the same form.
class TScriptedModalDriver : public IModalDriver {
 public:
  using TStep = std::function<void(TCustomForm& form)>;
  struct TShownForm {
    std::string ClassName, Name, Caption;
  };

  // Installs itself while it lives and puts the previous driver back after.
  TScriptedModalDriver();
  ~TScriptedModalDriver() override;
  TScriptedModalDriver(const TScriptedModalDriver&) = delete;
  TScriptedModalDriver& operator=(const TScriptedModalDriver&) = delete;

  bool Operate(TCustomForm& form) override;

  TScriptedModalDriver& Then(TStep step);
  TScriptedModalDriver& Answer(TModalResult result);
  TScriptedModalDriver& Answer(TModalAnswer answer);
  bool HasSteps() const { return !FSteps.empty(); }

  std::vector<TShownForm> Shown;  // every form operated on, once per step

 private:
  std::deque<TStep> FSteps;
  IModalDriver* FPrevious;
};
