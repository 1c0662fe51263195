// Menus: a menu holds a tree of items under its root item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ActnList.h"
#include "Classes.h"
#include "Keys.h"

class TMenu;

// A menu item frees its sub-items when it is destroyed, as the class library
// does; an item freed on its own leaves its parent. An item with an action
// shows the action's texts and states and runs it when clicked.
class TMenuItem : public TComponent, public IActionClient {
  ZK_CLASS(TMenuItem, TComponent)

 public:
  using TComponent::TComponent;
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value) { FCaption = value; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& value) { FHint = value; }
  bool IsLine() const { return FCaption == "-"; }  // a separator
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  TShortCut ShortCut = 0;
  int ImageIndex = -1;

  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* action);
  void ActionChanged() override;

  // The operator's click: OnClick, or the action when there is no OnClick.
  TNotifyEvent OnClick;
  void Click();
  void Notification(TComponent* component, TOperation operation) override;

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const;
  void Add(TMenuItem* item);  // moves the item from its former parent
  void Remove(TMenuItem* item);

  TMenuItem* Parent() const { return FParent; }
  // The menu whose tree holds the item, nullptr for a loose item.
  TMenu* GetParentMenu() const;

 private:
  friend class TMenu;
  std::string FCaption;
  std::string FHint;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item only
  TBasicAction* FAction = nullptr;
};

class TMenu : public TComponent {
  ZK_CLASS(TMenu, TComponent)

 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  TMenuItem* Items() const { return FItems.get(); }  // the root item

 private:
  std::unique_ptr<TMenuItem> FItems;
};

class TMainMenu : public TMenu {
  ZK_CLASS(TMainMenu, TMenu)

 public:
  using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
  ZK_CLASS(TPopupMenu, TMenu)

 public:
  using TMenu::TMenu;
  // Raised before the menu shows; an EAbort from it cancels the pop-up.
  TNotifyEvent OnPopup;
  TComponent* PopupComponent = nullptr;  // the control the menu popped up over
  // The menu pops up; whether it showed (False when OnPopup aborted).
  bool Popup(int x, int y);
};

// A new item (a separator for the caption "-") with its click handler.
TMenuItem* NewItem(TComponent* owner, const std::string& caption, TNotifyEvent onClick = {});
