/*
 * Keeps two ownership structures of raw pointers: components under an owner component, and items
 * under a collection. In both, the parent holds a list and the child a back pointer, and the
 * insert and remove methods change the two together. The destructors lean on this: a child
 * detaches itself while being deleted, so a parent empties its list by deleting the last entry
 * until none is left. Components also keep two-way free-notification links, through which objects
 * outside the owner's tree learn of a destruction.
 */
#include "Classes.h"

#include <algorithm>
#include <iterator>

#include "SysUtils.h"

// --- TComponent ----------------------------------------------------------------

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  FDestroying = true;
  // Loops over a copy, because the calls below erase entries from FFreeNotifies on both sides of
  // the link.
  for (TComponent* c : std::vector<TComponent*>(FFreeNotifies)) {
    c->Notification(this, TOperation::opRemove);
    // Unlinks the pair even when an override of Notification does not call the base version.
    c->RemoveFreeNotification(this);
  }
  if (FOwner) {
    // Siblings hear of the removal while this component is still in the owner's list.
    FOwner->Notification(this, TOperation::opRemove);
    FOwner->RemoveComponent(this);
  }
  // Owned components go last first, as they were created on top of each other.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    delete c;  // its destructor takes it out of FComponents
  }
}

void TComponent::SetName(const std::string& name) {
  if (FOwner && !name.empty()) {
    TComponent* other = FOwner->FindComponent(name);
    // Finding itself is allowed, so a component can change just the letter case of its name.
    if (other && other != this)
      throw EComponentError("A component named " + name + " already exists");
  }
  FName = name;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FComponents[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // Unnamed components never match, so an owner can hold many of them.
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // The new owner must not hold another component of the same name.
  TComponent* namesake = FindComponent(component->FName);
  if (namesake && namesake != component)
    throw EComponentError("A component named " + component->FName + " already exists");
  // Detaching comes before the push: a component inserted again into the same owner moves to the
  // end instead of being listed twice.
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  Notification(component, TOperation::opInsert);
}

// Only detaches: nothing is freed or notified, so the caller must then see to the component's
// lifetime.
void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(FComponents.begin(), FComponents.end(), component);
  if (it == FComponents.end()) return;
  FComponents.erase(it);
  component->FOwner = nullptr;
}

void TComponent::ChangeOwner(TComponent* newOwner) {
  if (newOwner == FOwner) return;
  if (newOwner)
    newOwner->InsertComponent(this);
  else if (FOwner)
    FOwner->RemoveComponent(this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove) RemoveFreeNotification(component);
  // The copy keeps the loop valid if an override inserts components meanwhile.
  for (TComponent* c : std::vector<TComponent*>(FComponents))
    if (c != component) c->Notification(component, operation);
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
    // Stored before the call back, so that the mirrored call finds the link and the recursion
    // ends.
    FFreeNotifies.push_back(component);
    component->FreeNotification(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
  if (it == FFreeNotifies.end()) return;
  // Erased before the call back, for the same reason: the mirrored call then finds nothing and
  // returns.
  FFreeNotifies.erase(it);
  component->RemoveFreeNotification(this);
}

// --- TCollection ---------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == FCollection) return;
  // RemoveItem clears FCollection and InsertItem sets it, so the old collection must let go first.
  if (FCollection) FCollection->RemoveItem(this);
  if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<size_t>(index)];
}

void TCollection::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

// Items checks the index and raises before anything is freed; the item's destructor then takes it
// out of FItems.
void TCollection::Delete(int index) { delete Items(index); }

int TCollection::IndexOf(const TCollectionItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TCollection::InsertItem(TCollectionItem* item) {
  FItems.push_back(item);
  item->FCollection = this;
  ++FChanges;
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Looked for from the end: Clear frees the items last first.
  auto it = std::find(FItems.rbegin(), FItems.rend(), item);
  // A reverse iterator's base() is one place past its element, hence the step: for the last of 3
  // items, base() is place 3 and next(it).base() place 2.
  if (it != FItems.rend()) FItems.erase(std::next(it).base());
  item->FCollection = nullptr;
  ++FChanges;
}
