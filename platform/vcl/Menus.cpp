/*
 * Builds and tears down the tree of menu items and passes clicks and action states through it. Add
 * and Remove keep an item's parent pointer and its parent's list in step, and the destructors rely
 * on that to free a whole tree from its root. Items must come from new, because the parent deletes
 * them.
 */
#include "Menus.h"

#include <algorithm>

#include "Controls.h"
#include "SysUtils.h"

TMenuItem::~TMenuItem() {
  SetAction(nullptr);
  while (!FItems.empty()) delete FItems.back();  // its destructor takes it off the list
  if (FParent) FParent->Remove(this);
}

void TMenuItem::SetAction(TBasicAction* action) { SetActionLink(*this, FAction, action); }

// Overwrites what was set on the item by hand; an action that is no TCustomAction leaves the item
// as it is.
void TMenuItem::ActionChanged() {
  auto* action = dynamic_cast<TCustomAction*>(FAction);
  if (!action) return;
  FCaption = action->Caption();
  FHint = action->Hint();
  Enabled = action->Enabled();
  Visible = action->Visible();
  Checked = action->Checked();
  ShortCut = action->ShortCut();
  ImageIndex = action->ImageIndex;
}

void TMenuItem::Click() {
  if (!Enabled) return;
  if (OnClick)
    OnClick(this);
  else if (FAction)
    FAction->Execute();
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Drops the pointer so that Click does not run an action that is gone.
  if (operation == TOperation::opRemove && component == FAction) FAction = nullptr;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
  // Leaving the old parent first keeps the item in one list only; adding it again to the same
  // parent moves it to the end.
  if (item->FParent) item->FParent->Remove(item);
  FItems.push_back(item);
  item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  item->FParent = nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->FParent) item = item->FParent;
  return item->FMenu;
}

// The root gets no owner component: the unique_ptr alone frees it, and its sub-items with it.
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  FItems->FMenu = this;
}

TMenu::~TMenu() = default;

bool TPopupMenu::Popup(int, int) {
  // Only EAbort cancels; any other exception from OnPopup reaches the caller.
  try {
    if (OnPopup) OnPopup(this);
  } catch (const EAbort&) {
    return false;
  }
  return true;
}

TMenuItem* NewItem(TComponent* owner, const std::string& caption, TNotifyEvent onClick) {
  auto* item = new TMenuItem(owner);
  item->SetCaption(caption);
  item->OnClick = std::move(onClick);
  return item;
}
