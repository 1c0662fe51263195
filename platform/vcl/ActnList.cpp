#include "ActnList.h"

#include <algorithm>

#include "SysUtils.h"

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TCustomActionList* list) {
  if (list == FActionList) return;
  if (FActionList) {
    auto& actions = FActionList->FActions;
    actions.erase(std::find(actions.begin(), actions.end(), this));
  }
  FActionList = list;
  if (FActionList) FActionList->FActions.push_back(this);
}

TCustomActionList::~TCustomActionList() {
  while (!FActions.empty()) delete FActions.back();  // its destructor takes it off the list
}

TContainedAction* TCustomActionList::Actions(int index) const {
  if (index < 0 || index >= ActionCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FActions[static_cast<size_t>(index)];
}
