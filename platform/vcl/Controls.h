// Controls: the headless base of everything the operator sees.
//
// A control has a parent (the windowed control it sits on), a text that is
// its Caption or its Text (one text, as in the class library), a hint, and
// visible and enabled states. Every change of its text goes through its
// window procedure as WM_SETTEXT, so code that hooks the procedure (the
// translation of form texts) sees and may change each text the control gets.
//
// Nothing is drawn: position, size, colour and font are kept as data so that
// code can set and read them; the canvas accepts drawing calls and keeps only
// its brush and font.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ActnList.h"
#include "Classes.h"
#include "Keys.h"
#include "Messages.h"

// Component messages of the class library.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;

using TWndMethod = std::function<void(TMessage& message)>;

ZK_EXCEPTION(EInvalidOperation, Exception)

// ---------------------------------------------------------------------------
// Colours, fonts, geometry

using TColor = std::int32_t;  // 0x00BBGGRR, or a system colour (high bit set)
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clScrollBar = static_cast<TColor>(0x80000000);
constexpr TColor clWindow = static_cast<TColor>(0x80000005);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clHighlight = static_cast<TColor>(0x8000000D);
constexpr TColor clHighlightText = static_cast<TColor>(0x8000000E);
constexpr TColor clInfoBk = static_cast<TColor>(0x80000018);
constexpr TColor clGradientActiveCaption = static_cast<TColor>(0x8000001B);

// Font styles as a bit set.
using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

struct TFont {
  std::string Name = "Tahoma";
  int Height = -11;  // pixels; negative: character height (8 pt)
  TColor Color = clWindowText;
  TFontStyles Style = 0;
  bool operator==(const TFont&) const = default;
};

struct TBrush {
  TColor Color = clWindow;
};

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

// A drawing surface that draws nothing: handlers set its brush and font and
// call its operations as they would on screen.
class TCanvas {
 public:
  TBrush Brush;
  TFont Font;
  void FillRect(const TRect&) {}
  void TextOut(int, int, const std::string&) {}
  void TextRect(const TRect&, int, int, const std::string&) {}
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

// ---------------------------------------------------------------------------
// Mouse

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, bool& Handled)>;

// ---------------------------------------------------------------------------
// Controls

class TWinControl;
class TPopupMenu;

// Points the action link `link` of `client` (a control or menu item) at
// `action`, nullptr for none: the client hears of the action's changes and
// of its destruction, and takes over the action's states at once.
template <class TClient>
void SetActionLink(TClient& client, TBasicAction*& link, TBasicAction* action) {
  if (action == link) return;
  if (link) {
    link->UnRegisterChanges(&client);
    client.RemoveFreeNotification(link);
  }
  link = action;
  if (!link) return;
  link->RegisterChanges(&client);
  client.FreeNotification(link);
  client.ActionChanged();
}

class TControl : public TComponent, public IActionClient {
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
  bool ShowHint = false;
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool value) { FVisible = value; }
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value) { FEnabled = value; }
  // Visible with every parent up to the top (the platform's "showing").
  bool Showing() const;

  // Place and look, kept as data.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TAlign Align = alNone;
  TColor Color = clBtnFace;
  TFont Font;
  bool ParentFont = true;

  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu);

  // The action whose caption, hint, enabled and visible states the control
  // shows and which its click runs.
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* action);
  // The action changed: take over its states.
  void ActionChanged() override;

  // A click of the operator; raises OnClick, or runs the action when the
  // control has one and no OnClick of its own.
  TNotifyEvent OnClick;
  virtual void Click();
  TNotifyEvent OnDblClick;
  void DblClick();
  TMouseEvent OnMouseDown;
  // The operator turns the mouse wheel over the control: OnMouseWheel
  // first; what it leaves unhandled the control does itself. Whether the
  // wheel was handled.
  TMouseWheelEvent OnMouseWheel;
  bool MouseWheel(int wheelDelta, TShiftState shift = 0);

  // Whether the control's class publishes the property (ignoring case):
  // "Caption", "Hint", "Text", "Lines", "Items"... Code that works over any
  // control by property name asks this. A plain control publishes none.
  virtual bool HasPublishedProp(std::string_view name) const;

  // The operator's input as a text, as a scenario gives it: an edit takes
  // it as its text, a check box as "1"/"0", a list as an item... Raises
  // Exception naming the control when the control takes no input.
  virtual void SetOperatorValue(const std::string& value);

  // The window procedure, WndProc until someone hooks it; a hook keeps the
  // procedure it replaced and passes on what it does not handle.
  TWndMethod WindowProc;
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

  void Notification(TComponent* component, TOperation operation) override;

 protected:
  virtual void WndProc(TMessage& message);
  // The control's own wheel handling; none here.
  virtual bool DoMouseWheel(int) { return false; }
  static bool NameIn(std::string_view name, std::initializer_list<std::string_view> names);
  [[noreturn]] void RefuseValue(const std::string& value) const;

 private:
  TWinControl* FParent = nullptr;
  std::string FText;
  std::string FHint;
  bool FVisible = true;
  bool FEnabled = true;
  TPopupMenu* FPopupMenu = nullptr;
  TBasicAction* FAction = nullptr;
};

// A control drawn on its parent, without a window of its own.
class TGraphicControl : public TControl {
  ZK_CLASS(TGraphicControl, TControl)

 public:
  using TControl::TControl;
  TCanvas Canvas;
};

// A control that holds other controls and has a window handle (made when
// first asked for). It frees the controls it holds when it is destroyed, as
// the class library does; a control freed on its own leaves its parent.
class TWinControl : public TControl {
  ZK_CLASS(TWinControl, TControl)

 public:
  using TControl::TControl;
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const;

  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }

  int ClientWidth() const { return Width; }
  int ClientHeight() const { return Height; }

  // Focus: the control becomes the active control of its form.
  bool TabStop = true;
  bool CanFocus() const;  // showing and enabled up to the top
  void SetFocus();
  bool Focused() const;
  // The control that has the focus among those this one holds (a form's
  // active control); nullptr here.
  virtual TWinControl* FocusedControl() const { return nullptr; }

  // A key pressed while the control has the focus.
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyPress(char& key);

  TNotifyEvent OnEnter, OnExit, OnResize;

 protected:
  // Gives the focus to a control held by this one; False when this control
  // keeps no focus (only forms do).
  virtual bool SetFocusedControl(TWinControl*) { return false; }

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
  HWND FHandle = nullptr;
};

// A windowed control that paints itself: it has a canvas.
class TCustomControl : public TWinControl {
  ZK_CLASS(TCustomControl, TWinControl)

 public:
  using TWinControl::TWinControl;
  TCanvas Canvas;
};

// Calls `visit` for every control held by `parent`, depth first, in the
// order of the controls.
void ForEachControl(TWinControl* parent, const std::function<void(TControl*)>& visit);

// "1", "true", "yes", "on" or "0", "false", "no", "off" (any case); raises
// Exception naming the control otherwise.
bool OperatorBool(const TControl& control, const std::string& value);
// A whole number, or Exception naming the control.
int OperatorInt(const TControl& control, const std::string& value);
// Raises Exception naming the control and the byte where the operator's
// text stops being UTF-8 (a Windows-1251 text typed on an old terminal).
void CheckOperatorText(const TControl& control, const std::string& value);
// The index of an item named by its text, else by its number; Exception
// naming the control when there is no such item.
int OperatorIndex(const TControl& control, const TStringList& items, const std::string& value);
