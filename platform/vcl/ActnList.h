// Actions and action lists.
//
// An action carries a caption, a hint, states (enabled, visible, checked) and
// a short cut, and runs OnExecute when executed. Controls and menu items that
// show an action register with it and follow its changes. While the
// application is idle every action of a shown form is updated: its list's
// OnUpdate, else its own OnUpdate, sets its states.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Keys.h"

class TCustomActionList;
class TBasicAction;

// What shows an action (a control, a menu item): told when the action changes.
class IActionClient {
 public:
  virtual void ActionChanged() = 0;

 protected:
  ~IActionClient() = default;
};

using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

class TBasicAction : public TComponent {
  ZK_CLASS(TBasicAction, TComponent)

 public:
  using TComponent::TComponent;
  ~TBasicAction() override;

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

  // Runs the action; whether anything handled it.
  virtual bool Execute();
  // Updates the action's states; whether anything handled it.
  virtual bool Update();

  void RegisterChanges(IActionClient* client);
  void UnRegisterChanges(IActionClient* client);

 protected:
  // Tells every client that the action changed.
  void Change();

 private:
  std::vector<IActionClient*> FClients;
};

// An action that belongs to an action list; it leaves the list when freed.
class TContainedAction : public TBasicAction {
  ZK_CLASS(TContainedAction, TBasicAction)

 public:
  using TBasicAction::TBasicAction;
  ~TContainedAction() override;
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* list);
  std::string Category;

  // The list's OnExecute first; its own OnExecute when the list left it.
  bool Execute() override;
  // The list's OnUpdate first; its own OnUpdate when the list left it.
  bool Update() override;

 private:
  TCustomActionList* FActionList = nullptr;
};

class TCustomAction : public TContainedAction {
  ZK_CLASS(TCustomAction, TContainedAction)

 public:
  using TContainedAction::TContainedAction;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut value) { FShortCut = value; }
  int ImageIndex = -1;

  // Updates the states, then runs the action only when it is enabled.
  bool Execute() override;

 private:
  template <class T>
  void SetState(T& state, const T& value);

  std::string FCaption;
  std::string FHint;
  bool FEnabled = true;
  bool FVisible = true;
  bool FChecked = false;
  TShortCut FShortCut = 0;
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

  // Asked first for each of its actions; Handled stops the action's own event.
  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  bool ExecuteAction(TBasicAction* action);
  bool UpdateAction(TBasicAction* action);

  // Updates every action (the idle step).
  void UpdateActions();
  // Runs the first action with that short cut; whether it ran (a disabled
  // one does not, and the key goes on to the controls).
  bool IsShortCut(TShortCut shortCut);

 private:
  friend class TContainedAction;
  std::vector<TContainedAction*> FActions;
};

class TActionList : public TCustomActionList {
  ZK_CLASS(TActionList, TCustomActionList)

 public:
  using TCustomActionList::TCustomActionList;
};
