// TScrollComponentList: files the components of one or more owners (a form
// or a data module) by class and runs registered handlers over every
// component of a class and of its descendants, so that a window can set up
// all its grids, labels or queries in one pass.
//
// The class index holds the components of each exact class; an entry
// (TScrollComponent) gathers those of its class and of every descendant
// class. A component freed while filed leaves the index and every entry.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Classes.h"
#include "System.h"

// A method taking the component; handlers are told apart by their code.
using TOnComponentsScrollEvent = TMethod<TComponent*>;

class TScrollComponentList;
class TScrollComponent;

using TScrollListEvent = std::function<void(TScrollComponentList* Sender)>;

class TScrollComponentList : public TObject {
  ZK_CLASS(TScrollComponentList, TObject)

 public:
  explicit TScrollComponentList(TComponent* AOwner);
  ~TScrollComponentList() override;
  TScrollComponentList(const TScrollComponentList&) = delete;
  TScrollComponentList& operator=(const TScrollComponentList&) = delete;

  // Files the components of another owner (nothing for nil or a listed one).
  void AddOwner(TComponent* Owner);
  // Files a component under its exact class (once).
  void RegisterComponent(TComponent* C);
  // Files the components the owners gained since, and fills every entry anew.
  void RefreshComponents();
  // Registers with the entry every filed component of its class or a descendant.
  void FillEntry(TScrollComponent* Entry);

  // The entry of the class (made when missing) with the handler added.
  TScrollComponent* AddEvent(TClass Class, const TOnComponentsScrollEvent& Handler);
  void DelEvent(TClass Class, const TOnComponentsScrollEvent& Handler);
  // The before-event, every entry's handlers in creation order, the after-event.
  void Scroll();

  // Position of the entry of exactly that class, or -1.
  int IndexOfClass(TClass Class) const;
  int Count() const { return static_cast<int>(FEntries.size()); }
  TScrollComponent* Items(int Index) const;

  TScrollListEvent OnBeforeScroll, OnAfterScroll;

 private:
  friend class TScrollComponent;
  class TWatcher;
  struct TClassFiling {
    TClass Class;
    std::vector<TComponent*> Components;
  };
  void FileOwned(TComponent* Owner, int From);
  void Forget(TComponent* C);

  std::vector<TClassFiling> FIndex;                // in the order classes were first met
  std::vector<std::pair<TComponent*, int>> FOwners;  // with the count last filed
  std::vector<TScrollComponent*> FEntries;         // owned
  std::unique_ptr<TWatcher> FWatcher;              // told when a filed component or owner is freed
};

class TScrollComponent : public TObject {
  ZK_CLASS(TScrollComponent, TObject)

 public:
  // Appends itself to the list (which then owns it) and fills itself. An
  // assertion fails without a list or when the list has an entry of the class.
  TScrollComponent(TScrollComponentList* AScrollList, TClass AClass);
  // Leaves its list and unregisters every component.
  ~TScrollComponent() override;
  TScrollComponent(const TScrollComponent&) = delete;
  TScrollComponent& operator=(const TScrollComponent&) = delete;

  TClass ComponentClass() const { return FClass; }
  // A component of another class than the entry's (or its descendants) is
  // an assertion failure. Adding twice, or deleting one not added, does nothing.
  void AddComponent(TComponent* C);
  void DelComponent(TComponent* C);

  void AddEvent(const TOnComponentsScrollEvent& Handler);  // nothing when its code is there
  void DelEvent(const TOnComponentsScrollEvent& Handler);
  int IndexOfEvent(const TOnComponentsScrollEvent& Handler) const;

  // Every handler, in the order added, for every component, in the order registered.
  void DoScroll();
  void ScrollByEvent(const TOnComponentsScrollEvent& Handler);

  TComponent* GetComponent(int Index) const;
  int GetCount() const { return static_cast<int>(FComponents.size()); }

 private:
  friend class _TChildComponent;
  friend class TScrollComponentList;
  void CheckClass(TComponent* C, const char* Method) const;
  void Drop(size_t Index);
  void ClearComponents();

  TScrollComponentList* FList;
  TClass FClass;
  std::vector<TComponent*> FComponents;
  std::vector<class _TChildComponent*> FChildren;  // parallel to FComponents
  std::vector<TOnComponentsScrollEvent> FEvents;
};

// Owned by a registered component, so that freeing the component takes it
// out of the entry.
class _TChildComponent : public TComponent {
  ZK_CLASS(_TChildComponent, TComponent)

 public:
  _TChildComponent(TComponent* AComponent, TScrollComponent* AEntry)
      : TComponent(AComponent), FEntry(AEntry), FComponent(AComponent) {}
  ~_TChildComponent() override;

 private:
  friend class TScrollComponent;
  TScrollComponent* FEntry;  // nil once the entry let the component go
  TComponent* FComponent;
};
