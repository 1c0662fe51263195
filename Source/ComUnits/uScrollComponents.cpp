/*
 * Files components by exact class in an index and runs handlers over entries filled from that
 * index. Filing and filling are separate steps: RegisterComponent touches only the index, and
 * FillEntry copies matching components into an entry when the entry is made, an owner is added or
 * RefreshComponents runs. A freed component leaves by two routes: the watcher's notification
 * clears it from the index, and the _TChildComponent it owns takes it out of each entry. The list
 * owns its entries, while the components stay with their own owners.
 */
#include "uScrollComponents.h"

#include <algorithm>

// Told by FreeNotification when a filed component or a listed owner is freed.
class TScrollComponentList::TWatcher : public TComponent {
 public:
  explicit TWatcher(TScrollComponentList* List) : TComponent(nullptr), FList(List) {}

 protected:
  // Passes on removals only. Forget compares pointers against both the index and the owner list,
  // so one watcher serves filed components and owners alike.
  void Notification(TComponent* C, TOperation Operation) override {
    TComponent::Notification(C, Operation);
    if (Operation == TOperation::opRemove) FList->Forget(C);
  }

 private:
  TScrollComponentList* FList;
};

// ---------------------------------------------------------------------------
// TScrollComponentList

TScrollComponentList::TScrollComponentList(TComponent* AOwner) : FWatcher(std::make_unique<TWatcher>(this)) {
  AddOwner(AOwner);
}

TScrollComponentList::~TScrollComponentList() {
  while (!FEntries.empty()) delete FEntries.back();  // each entry leaves the list
}

void TScrollComponentList::AddOwner(TComponent* Owner) {
  if (!Owner || std::any_of(FOwners.begin(), FOwners.end(), [&](const auto& o) { return o.first == Owner; }))
    return;
  // The count is the position up to which the owner's components are filed; RefreshComponents
  // continues from there.
  FOwners.emplace_back(Owner, Owner->ComponentCount());
  Owner->FreeNotification(FWatcher.get());
  FileOwned(Owner, 0);
  for (TScrollComponent* entry : FEntries) FillEntry(entry);
}

void TScrollComponentList::FileOwned(TComponent* Owner, int From) {
  for (int i = From; i < Owner->ComponentCount(); ++i) RegisterComponent(Owner->Components(i));
}

// Entries that exist already do not receive the component from this call; they get it at the next
// RefreshComponents or AddOwner.
void TScrollComponentList::RegisterComponent(TComponent* C) {
  if (!C) return;
  auto filing = std::find_if(FIndex.begin(), FIndex.end(), [&](const TClassFiling& f) { return f.Class == C->ClassType(); });
  if (filing == FIndex.end()) filing = FIndex.insert(FIndex.end(), TClassFiling{C->ClassType(), {}});
  if (std::find(filing->Components.begin(), filing->Components.end(), C) != filing->Components.end()) return;
  filing->Components.push_back(C);
  C->FreeNotification(FWatcher.get());
}

// Must run while C still has its Owner, since the count is corrected through it. Entries are not
// touched here, as the component's _TChildComponent sees to them.
void TScrollComponentList::Forget(TComponent* C) {
  for (TClassFiling& f : FIndex) std::erase(f.Components, C);
  std::erase_if(FOwners, [&](const auto& o) { return o.first == C; });
  // The owner's list shrinks with it, so the count filed so far does too.
  for (auto& [owner, count] : FOwners)
    if (C->Owner() == owner && count > 0) --count;
}

void TScrollComponentList::RefreshComponents() {
  for (auto& [owner, count] : FOwners) {
    // Relies on new components joining the end of the owner's list. With 10 filed and one freed,
    // Forget lowers the count to 9; a new component makes 10 again, and the one at index 9 is
    // filed. With the count left at 10 it would be passed over.
    if (owner->ComponentCount() <= count) continue;
    FileOwned(owner, count);
    count = owner->ComponentCount();
  }
  for (TScrollComponent* entry : FEntries) {
    // Emptying first brings each entry back to index order. It also drops a component that was put
    // in by AddComponent alone and never filed.
    entry->ClearComponents();
    FillEntry(entry);
  }
}

// Components arrive grouped by exact class, not in the owner's order: if the owner holds A1, B1,
// A2 and both classes descend from the entry's class, the entry gets A1, A2, B1.
void TScrollComponentList::FillEntry(TScrollComponent* Entry) {
  for (const TClassFiling& f : FIndex)
    if (ClassInheritsFrom(f.Class, Entry->ComponentClass()))
      for (TComponent* c : f.Components) Entry->AddComponent(c);
}

TScrollComponent* TScrollComponentList::AddEvent(TClass Class, const TOnComponentsScrollEvent& Handler) {
  const int index = IndexOfClass(Class);
  // The constructor puts the new entry into FEntries and fills it, so the list owns it from here
  // on.
  TScrollComponent* entry = index >= 0 ? FEntries[static_cast<size_t>(index)] : new TScrollComponent(this, Class);
  entry->AddEvent(Handler);
  return entry;
}

void TScrollComponentList::DelEvent(TClass Class, const TOnComponentsScrollEvent& Handler) {
  if (const int index = IndexOfClass(Class); index >= 0) FEntries[static_cast<size_t>(index)]->DelEvent(Handler);
}

void TScrollComponentList::Scroll() {
  if (OnBeforeScroll) OnBeforeScroll(this);
  // Walks by index and reads the size each time, so a handler may add an entry during the run; the
  // new entry is then run too.
  for (size_t i = 0; i < FEntries.size(); ++i) FEntries[i]->DoScroll();
  if (OnAfterScroll) OnAfterScroll(this);
}

int TScrollComponentList::IndexOfClass(TClass Class) const {
  auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const TScrollComponent* e) { return e->ComponentClass() == Class; });
  return it == FEntries.end() ? -1 : static_cast<int>(it - FEntries.begin());
}

TScrollComponent* TScrollComponentList::Items(int Index) const {
  Assert(Index >= 0 && Index < Count(), "TScrollComponentList.Items: index out of bounds");
  return FEntries[static_cast<size_t>(Index)];
}

// ---------------------------------------------------------------------------
// TScrollComponent

TScrollComponent::TScrollComponent(TScrollComponentList* AScrollList, TClass AClass)
    : FList(AScrollList), FClass(AClass) {
  Assert(AScrollList != nullptr, "TScrollComponent.Create: AScrollList = nil");
  Assert(AScrollList->IndexOfClass(AClass) < 0,
         std::string("TScrollComponent.Create: components of Class \"") + AClass->Name + "\" Is already added");
  FList->FEntries.push_back(this);
  FList->FillEntry(this);
}

// Clearing also frees the child objects. Left alive, they would point to a freed entry and use it
// when their components are destroyed.
TScrollComponent::~TScrollComponent() {
  std::erase(FList->FEntries, this);
  ClearComponents();
}

void TScrollComponent::CheckClass(TComponent* C, const char* Method) const {
  Assert(C->InheritsFrom(FClass), std::string("TScrollComponent.") + Method + ": \"" + C->ClassName() +
                                      "\" class is not inherited \"" + FClass->Name + "\" class");
}

void TScrollComponent::AddComponent(TComponent* C) {
  CheckClass(C, "AddComponent");
  if (std::find(FComponents.begin(), FComponents.end(), C) != FComponents.end()) return;
  FComponents.push_back(C);
  // The child belongs to C, not to the entry; FChildren only refers to it. Both vectors grow
  // together, so one index serves both.
  FChildren.push_back(new _TChildComponent(C, this));
}

void TScrollComponent::DelComponent(TComponent* C) {
  CheckClass(C, "DelComponent");
  auto it = std::find(FComponents.begin(), FComponents.end(), C);
  if (it == FComponents.end()) return;
  const size_t index = static_cast<size_t>(it - FComponents.begin());
  // Fetched before Drop, which erases the slot. The child is then detached, so its destructor
  // returns at once instead of searching the entry.
  _TChildComponent* child = FChildren[index];
  Drop(index);
  child->FEntry = nullptr;
  delete child;  // leaves the component's ownership
}

// The only place that removes from the two vectors, always at the same index, which keeps them
// parallel. It frees nothing; the child is deleted by DelComponent or by its component.
void TScrollComponent::Drop(size_t Index) {
  FComponents.erase(FComponents.begin() + static_cast<std::ptrdiff_t>(Index));
  FChildren.erase(FChildren.begin() + static_cast<std::ptrdiff_t>(Index));
}

void TScrollComponent::ClearComponents() {
  while (!FComponents.empty()) DelComponent(FComponents.back());
}

void TScrollComponent::AddEvent(const TOnComponentsScrollEvent& Handler) {
  // SameCode decides, so the same method of a second object counts as already present and is not
  // added.
  if (IndexOfEvent(Handler) < 0) FEvents.push_back(Handler);
}

void TScrollComponent::DelEvent(const TOnComponentsScrollEvent& Handler) {
  if (const int index = IndexOfEvent(Handler); index >= 0) FEvents.erase(FEvents.begin() + index);
}

int TScrollComponent::IndexOfEvent(const TOnComponentsScrollEvent& Handler) const {
  auto it = std::find_if(FEvents.begin(), FEvents.end(), [&](const auto& e) { return e.SameCode(Handler); });
  return it == FEvents.end() ? -1 : static_cast<int>(it - FEvents.begin());
}

void TScrollComponent::DoScroll() {
  if (FComponents.empty() || FEvents.empty()) return;
  for (size_t c = 0; c < FComponents.size(); ++c)
    for (size_t e = 0; e < FEvents.size() && c < FComponents.size(); ++e)
      if (FEvents[e].Assigned() && FComponents[c]) FEvents[e](FComponents[c]);
}

// Runs a handler once over the components without registering it; the handlers in FEvents are not
// called.
void TScrollComponent::ScrollByEvent(const TOnComponentsScrollEvent& Handler) {
  if (!Handler.Assigned()) return;
  for (size_t c = 0; c < FComponents.size(); ++c) Handler(FComponents[c]);
}

TComponent* TScrollComponent::GetComponent(int Index) const {
  Assert(Index >= 0 && Index < GetCount(), "TScrollComponent.GetComponent: index out of bounds");
  return FComponents[static_cast<size_t>(Index)];
}

// ---------------------------------------------------------------------------
// _TChildComponent

_TChildComponent::~_TChildComponent() {
  // With an entry still set, the component itself is being destroyed. FComponent therefore serves
  // only as a pointer to search for and is not dereferenced.
  if (!FEntry) return;
  auto& list = FEntry->FComponents;
  auto it = std::find(list.begin(), list.end(), FComponent);
  if (it != list.end()) FEntry->Drop(static_cast<size_t>(it - list.begin()));
}
