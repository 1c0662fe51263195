// Actions and action lists.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"

class TCustomActionList;

class TBasicAction : public TComponent {
  ZK_CLASS(TBasicAction, TComponent)

 public:
  using TComponent::TComponent;
};

// An action that belongs to an action list; it leaves the list when freed.
class TContainedAction : public TBasicAction {
  ZK_CLASS(TContainedAction, TBasicAction)

 public:
  using TBasicAction::TBasicAction;
  ~TContainedAction() override;
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* list);

 private:
  TCustomActionList* FActionList = nullptr;
};

class TCustomAction : public TContainedAction {
  ZK_CLASS(TCustomAction, TContainedAction)

 public:
  using TContainedAction::TContainedAction;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value) { FCaption = value; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& value) { FHint = value; }

 private:
  std::string FCaption;
  std::string FHint;
};

class TAction : public TCustomAction {
  ZK_CLASS(TAction, TCustomAction)

 public:
  using TCustomAction::TCustomAction;
};

// Frees its actions when it is destroyed, as the class library does.
class TCustomActionList : public TComponent {
  ZK_CLASS(TCustomActionList, TComponent)

 public:
  using TComponent::TComponent;
  ~TCustomActionList() override;
  int ActionCount() const { return static_cast<int>(FActions.size()); }
  TContainedAction* Actions(int index) const;

 private:
  friend class TContainedAction;
  std::vector<TContainedAction*> FActions;
};

class TActionList : public TCustomActionList {
  ZK_CLASS(TActionList, TCustomActionList)

 public:
  using TCustomActionList::TCustomActionList;
};
