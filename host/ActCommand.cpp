/*
 * Turns act arguments into a list of steps and picker answers, then carries them out on a window
 * and starts one component in it. RunAction applies the steps in order, refreshes the actions, and
 * only then puts TErrorWatch in the chain of message box services, so that boxes shown by the
 * action itself decide the result. A warning in a modal dialog is held back until that dialog
 * hides. Exceptions, a disabled action and a recorded failure each lead to their own outcome.
 */
#include "ActCommand.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "ActnList.h"
#include "ConsoleAnswers.h"
#include "ConsoleHost.h"
#include "DB.h"
#include "Forms.h"
#include "Dialogs.h"
#include "MessageBoxService.h"
#include "Pickers.h"
#include "SysUtils.h"

TActOptions ParseActOptions(const std::string& Action, const std::vector<std::string>& Args) {
  TActOptions options;
  options.Action = Action;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string name = Args[i].substr(0, Args[i].find('='));
    const std::string value = OptionValue(Args, i);
    if (name == "--set" || name == "--locate") {
      // Only the first = splits, so a value may contain more of them. For --locate, Grid:ID=5 has
      // its colon at 4 and its = at 7, giving Name Grid, Field ID and Value 5; a colon after the =
      // belongs to the value and does not count.
      const size_t eq = value.find('=');
      const size_t colon = name == "--locate" ? value.find(':') : 0;
      if (eq == std::string::npos || eq == 0 || (name == "--locate" && (colon == std::string::npos || colon > eq)))
        throw EUsageError(name + (name == "--set" ? " needs NAME=VALUE" : " needs DATA:FIELD=VALUE") + ", not \"" +
                          value + "\"");
      if (name == "--set")
        options.Steps.push_back({TActOptions::TStep::skSet, value.substr(0, eq), {}, value.substr(eq + 1)});
      else
        options.Steps.push_back({TActOptions::TStep::skLocate, value.substr(0, colon),
                                 value.substr(colon + 1, eq - colon - 1), value.substr(eq + 1)});
    } else if (name == "--pick") {
      if (value == "-")
        options.Picks.emplace_back(std::nullopt);
      else
        options.Picks.emplace_back(SplitString(value, ","));
    } else {
      throw EUsageError("unknown act option " + name);
    }
  }
  return options;
}

namespace {

// Passes every box on and remembers the first failure: a box with the
// error icon, or a warning (a refusal) that was not put right. A warning of
// a dialog is put right when that dialog then closes with OK (the operator
// corrected what it refused); a warning of the window itself, or of a
// dialog that is left otherwise, means the action was not done.
class TErrorWatch : public IMessageBoxService {
 public:
  // Installing the watch returns the service it replaces, which FNext keeps for passing boxes on
  // and for restoring it at the end.
  TErrorWatch() : FNext(SetMessageBoxService(this)) {}
  // FAlive is shared with the OnHide handlers, which can outlive this object; once it is false
  // they no longer call Settle.
  ~TErrorWatch() override {
    SetMessageBoxService(FNext);
    *FAlive = false;
  }
  TErrorWatch(const TErrorWatch&) = delete;
  TErrorWatch& operator=(const TErrorWatch&) = delete;
  int Show(const TMessageBoxInfo& box) override {
    if (box.Icon() == MB_ICONERROR) {
      Fail(box.Text);
    } else if (box.Icon() == MB_ICONWARNING) {
      TCustomForm* dialog = Screen ? Screen->ActiveForm() : nullptr;
      if (dialog && dialog->Modal())
        Pending(*dialog, box.Text);
      else
        Fail(box.Text);
    }
    return FNext ? FNext->Show(box) : box.DefaultAnswer();
  }
  void Beep(UINT type) override {
    if (FNext) FNext->Beep(type);
  }
  // The failure, when there was one.
  bool Failed() {
    // A warning whose dialog has not been hidden by now was never put right, so it counts as a
    // failure.
    if (!Errors && !FPending.empty()) Fail(FPending.front().second);
    return Errors;
  }
  std::string First;

 private:
  void Fail(const std::string& Text) {
    if (Errors) return;
    Errors = true;
    First = Text;
  }
  // The warning waits for the dialog's end: its result decides.
  void Pending(TCustomForm& Dialog, const std::string& Text) {
    // Checked before the new entry goes in: a dialog gets one OnHide hook however many warnings it
    // shows, and that hook settles them all.
    const bool watched =
        std::any_of(FPending.begin(), FPending.end(), [&Dialog](const auto& p) { return p.first == &Dialog; });
    FPending.emplace_back(&Dialog, Text);
    if (watched) return;
    TNotifyEvent previous = Dialog.OnHide;
    Dialog.OnHide = [this, alive = FAlive, previous, form = &Dialog](TObject* Sender) {
      // Putting the form's own handler back ends this closure: what it
      // needs is taken first.
      const std::shared_ptr<bool> living = alive;
      const TNotifyEvent own = previous;
      TErrorWatch* watch = this;
      TCustomForm* dialog = form;
      dialog->OnHide = own;
      if (*living) watch->Settle(*dialog);
      if (own) own(Sender);
    };
  }
  void Settle(TCustomForm& Dialog) {
    const bool putRight = Dialog.ModalResult == mrOk;
    for (auto it = FPending.begin(); it != FPending.end();) {
      if (it->first != &Dialog) {
        ++it;
        continue;
      }
      if (!putRight) Fail(it->second);
      // Removing the entry lets a later warning from the same dialog install a new hook.
      it = FPending.erase(it);
    }
  }

  IMessageBoxService* FNext;
  bool Errors = false;
  std::vector<std::pair<TCustomForm*, std::string>> FPending;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

TComponent* Part(TForm& Window, const std::string& Name) {
  TComponent* part = FindFormComponent(&Window, Name);
  if (!part) throw ENotFound("The window has no component \"" + Name + "\"");
  return part;
}

}  // namespace

int RunAction(TForm& Window, const TActOptions& Options, TConsoleIO& IO) {
  PickerLib::TScriptedPickerDriver picks;
  for (const auto& answer : Options.Picks) picks.Answers.push_back(answer);
  PickerLib::IPickerDriver* previous =
      Options.Picks.empty() ? PickerLib::PickerDriver() : PickerLib::SetPickerDriver(&picks);
  // Declared after picks and so destroyed before it: the former driver is back before the scripted
  // one goes, also when an exception leaves the function.
  struct TRestore {
    PickerLib::IPickerDriver* Driver;
    ~TRestore() { PickerLib::SetPickerDriver(Driver); }
  } restore{previous};

  for (const TActOptions::TStep& step : Options.Steps) {
    if (step.Kind == TActOptions::TStep::skSet) {
      auto* control = dynamic_cast<TControl*>(Part(Window, step.Name));
      if (!control) throw ENotFound("\"" + step.Name + "\" is no control");
      control->SetOperatorValue(step.Value);
      continue;
    }
    auto* data = dynamic_cast<TDataSet*>(Part(Window, step.Name));
    if (!data) throw ENotFound("\"" + step.Name + "\" is no data set");
    if (!data->Active()) data->Open();
    if (!data->Locate(step.Field, Variant(step.Value)))
      throw ENotFound("No record of " + step.Name + " has " + step.Field + " = " + step.Value);
  }
  TComponent* target = Part(Window, Options.Action);
  // The steps may have changed what the actions' enabled state depends on, so it is brought up to
  // date before the test below.
  Window.UpdateActions();
  TErrorWatch watch;
  if (auto* action = dynamic_cast<TBasicAction*>(target)) {
    if (auto* custom = dynamic_cast<TCustomAction*>(action); custom && !custom->Enabled()) {
      IO.Err << "zkconsole: the action \"" << Options.Action << "\" is disabled\n";
      return ExitFailure;
    }
  }
  // A failure is copied into the console's own exception before the
  // plug-in that raised it can go.
  try {
    if (auto* action = dynamic_cast<TBasicAction*>(target))
      action->Execute();
    else if (auto* control = dynamic_cast<TControl*>(target))
      control->SetOperatorValue("click");
    else
      throw ENotFound("\"" + Options.Action + "\" is no action or control");
  } catch (const EScenarioError&) {
    // This kind and ENotFound keep their type for the caller; other standard exceptions are
    // reworded with the action's name.
    throw;
  } catch (const ENotFound&) {
    throw;
  } catch (const std::exception& e) {
    throw EConsoleError(std::string("The action \"") + Options.Action + "\" failed:\n" + e.what());
  }
  // Execute can return normally although a box refused the work, so the watch is asked before
  // success is reported.
  if (watch.Failed()) {
    IO.Err << "zkconsole: the action \"" << Options.Action << "\" was not done: " << StringReplace(watch.First, "\r\n", "\n")
           << "\n";
    return ExitFailure;
  }
  IO.Out << "Done: " << Options.Action << std::endl;
  return ExitOk;
}
