// Controls: the headless base of everything the operator sees.
//
// A control has a parent (the windowed control it sits on), a text that is
// its Caption or its Text (one text, as in the class library), a hint, and
// visible and enabled states. Every change of its text goes through its
// window procedure as WM_SETTEXT, so code that hooks the procedure (the
// translation of form texts) sees and may change each text the control gets.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "Messages.h"

// Component messages of the class library.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;

using TWndMethod = std::function<void(TMessage& message)>;

class TWinControl;

class TControl : public TComponent {
  ZK_CLASS(TControl, TComponent)

 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  const std::string& Caption() const { return FText; }
  void SetCaption(const std::string& value) { SetText(value); }
  const std::string& Text() const { return FText; }
  // Sends WM_SETTEXT and then CM_TEXTCHANGED when the text differs.
  void SetText(const std::string& value);

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& value) { FHint = value; }
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool value) { FVisible = value; }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value) { FEnabled = value; }

  // Whether the control's class publishes the property (ignoring case):
  // "Caption", "Hint", "Text", "Lines", "Items"... Code that works over any
  // control by property name asks this. A plain control publishes none.
  virtual bool HasPublishedProp(std::string_view name) const;

  // The window procedure, WndProc until someone hooks it; a hook keeps the
  // procedure it replaced and passes on what it does not handle.
  TWndMethod WindowProc;
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  virtual void WndProc(TMessage& message);
  static bool NameIn(std::string_view name, std::initializer_list<std::string_view> names);

 private:
  TWinControl* FParent = nullptr;
  std::string FText;
  std::string FHint;
  bool FVisible = true;
  bool FEnabled = true;
};

// A control drawn on its parent, without a window of its own.
class TGraphicControl : public TControl {
  ZK_CLASS(TGraphicControl, TControl)

 public:
  using TControl::TControl;
};

// A control that holds other controls. It frees the controls it holds when
// it is destroyed, as the class library does; a control freed on its own
// leaves its parent.
class TWinControl : public TControl {
  ZK_CLASS(TWinControl, TControl)

 public:
  using TControl::TControl;
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const;

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
};
