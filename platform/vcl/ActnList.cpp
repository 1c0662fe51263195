/*
 * Runs actions and passes their state changes on to the controls that show them. Execute and
 * Update offer the action to its list's handler first and fall back to the action's own event, so
 * the result tells whether either took it. A state setter that really changes a value calls
 * Change, which calls ActionChanged on the registered clients. An action and its list point at
 * each other, and SetActionList changes both sides together.
 */
#include "ActnList.h"

#include <algorithm>

#include "SysUtils.h"

// --- TBasicAction --------------------------------------------------------------------

TBasicAction::~TBasicAction() = default;

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterChanges(IActionClient* client) {
  // A client that registers twice is still told once, and one UnRegisterChanges removes it.
  if (std::find(FClients.begin(), FClients.end(), client) == FClients.end()) FClients.push_back(client);
}

void TBasicAction::UnRegisterChanges(IActionClient* client) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}

void TBasicAction::Change() {
  // Walks a copy, so a client that registers or unregisters from within ActionChanged does not
  // invalidate the iterators.
  for (IActionClient* client : std::vector<IActionClient*>(FClients)) client->ActionChanged();
}

// --- TContainedAction ----------------------------------------------------------------

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TCustomActionList* list) {
  if (list == FActionList) return;
  if (FActionList) {
    auto& actions = FActionList->FActions;
    // While FActionList is set, the list's vector holds this action, so find does not return
    // end(), which erase could not take.
    actions.erase(std::find(actions.begin(), actions.end(), this));
  }
  FActionList = list;
  if (FActionList) FActionList->FActions.push_back(this);
}

bool TContainedAction::Execute() {
  return (FActionList && FActionList->ExecuteAction(this)) || TBasicAction::Execute();
}

bool TContainedAction::Update() {
  return (FActionList && FActionList->UpdateAction(this)) || TBasicAction::Update();
}

// --- TCustomAction -------------------------------------------------------------------

template <class T>
void TCustomAction::SetState(T& state, const T& value) {
  // An equal value stops here, so an OnUpdate that sets the same state on each idle step does not
  // notify the clients.
  if (state == value) return;
  state = value;
  Change();
}

void TCustomAction::SetCaption(const std::string& value) { SetState(FCaption, value); }
void TCustomAction::SetHint(const std::string& value) { SetState(FHint, value); }
void TCustomAction::SetEnabled(bool value) { SetState(FEnabled, value); }
void TCustomAction::SetVisible(bool value) { SetState(FVisible, value); }
void TCustomAction::SetChecked(bool value) { SetState(FChecked, value); }

bool TCustomAction::Execute() {
  // Updating first makes the test below use the present state, not that of the last idle step: an
  // OnUpdate that disables the action stops it here.
  Update();
  return FEnabled && TContainedAction::Execute();
}

// --- TCustomActionList ---------------------------------------------------------------

TCustomActionList::~TCustomActionList() {
  while (!FActions.empty()) delete FActions.back();  // its destructor takes it off the list
}

TContainedAction* TCustomActionList::Actions(int index) const {
  if (index < 0 || index >= ActionCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FActions[static_cast<size_t>(index)];
}

bool TCustomActionList::ExecuteAction(TBasicAction* action) {
  bool handled = false;
  if (OnExecute) OnExecute(action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* action) {
  // Starts false, so a handler that leaves it alone passes the update on to the action's own
  // OnUpdate.
  bool handled = false;
  if (OnUpdate) OnUpdate(action, handled);
  return handled;
}

void TCustomActionList::UpdateActions() {
  // An update may free actions of the list; walk a copy and skip the freed.
  for (TContainedAction* action : std::vector<TContainedAction*>(FActions))
    if (std::find(FActions.begin(), FActions.end(), action) != FActions.end()) action->Update();
}

bool TCustomActionList::IsShortCut(TShortCut shortCut) {
  // 0 is the default short cut of an action, so without this test it would match the first action
  // that has none.
  if (shortCut == 0) return false;
  for (TContainedAction* action : FActions) {
    auto* custom = dynamic_cast<TCustomAction*>(action);
    // The first match ends the search even when Execute returns false; a later action with the
    // same short cut is not tried.
    if (custom && custom->ShortCut() == shortCut) return custom->Execute();
  }
  return false;
}
