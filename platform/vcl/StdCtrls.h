// Standard controls: labels, buttons, check boxes, radio buttons, edits,
// memos, group boxes, combo boxes and list boxes, as deep as the system
// uses them.
//
// Items of combo and list boxes change only through their window messages
// (CB_ADDSTRING, LB_INSERTSTRING...), as on the platform, so hooks on the
// window procedure see every item added; an item may carry an object.
//
// Events: a state set by code raises nothing, except where the class library
// raises it too (an edit's OnChange on every change of its text); the
// operator's actions (Toggle, SetOperatorValue, Click) raise the events the
// operator would cause.
#pragma once

#include <vector>

#include "Controls.h"

class TCustomLabel : public TGraphicControl {
  ZK_CLASS(TCustomLabel, TGraphicControl)

 public:
  using TGraphicControl::TGraphicControl;
  bool AutoSize = false;
  bool WordWrap = false;
  bool Transparent = false;
  TAlignment Alignment = taLeftJustify;
  TWinControl* FocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  ZK_CLASS(TLabel, TCustomLabel)

 public:
  using TCustomLabel::TCustomLabel;
  bool HasPublishedProp(std::string_view name) const override;
};

class TStaticText : public TWinControl {
  ZK_CLASS(TStaticText, TWinControl)

 public:
  using TWinControl::TWinControl;
  TAlignment Alignment = taLeftJustify;
  bool HasPublishedProp(std::string_view name) const override;
};

class TButtonControl : public TWinControl {
  ZK_CLASS(TButtonControl, TWinControl)

 public:
  using TWinControl::TWinControl;
};

// A push button; clicking one with a ModalResult gives its form that result.
class TButton : public TButtonControl {
  ZK_CLASS(TButton, TButtonControl)

 public:
  using TButtonControl::TButtonControl;
  int ModalResult = 0;
  bool Default = false;  // Enter presses it
  bool Cancel = false;   // Esc presses it
  void Click() override;
  bool HasPublishedProp(std::string_view name) const override;
  void SetOperatorValue(const std::string& value) override;  // any value: a click
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
using enum TCheckBoxState;

class TCustomCheckBox : public TButtonControl {
  ZK_CLASS(TCustomCheckBox, TButtonControl)

 public:
  using TButtonControl::TButtonControl;
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool value) { FState = value ? cbChecked : cbUnchecked; }
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState value) { FState = value; }
  bool AllowGrayed = false;
  // The operator's click: the state moves on and OnClick follows.
  void Toggle();
  void SetOperatorValue(const std::string& value) override;  // yes/no; toggles when it differs
  void ActionChanged() override;

 private:
  TCheckBoxState FState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
  ZK_CLASS(TCheckBox, TCustomCheckBox)

 public:
  using TCustomCheckBox::TCustomCheckBox;
  bool HasPublishedProp(std::string_view name) const override;
};

// Checking a radio button unchecks the radio buttons beside it (same parent).
class TRadioButton : public TButtonControl {
  ZK_CLASS(TRadioButton, TButtonControl)

 public:
  using TButtonControl::TButtonControl;
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  // The operator's click: checked (siblings unchecked) and OnClick when it changed.
  void Toggle();
  void SetOperatorValue(const std::string& value) override;  // "1": the operator checks it
  bool HasPublishedProp(std::string_view name) const override;

 private:
  bool FChecked = false;
};

// ---------------------------------------------------------------------------
// Edits

class TCustomEdit : public TWinControl {
  ZK_CLASS(TCustomEdit, TWinControl)

 public:
  explicit TCustomEdit(TComponent* owner);
  int MaxLength = 0;  // characters the operator may type; 0: no limit
  bool ReadOnly = false;
  char PasswordChar = 0;
  bool NumbersOnly = false;  // the operator types digits only
  TNotifyEvent OnChange;  // every change of the text, by code or operator
  // The operator types a text: refused (Exception naming the control) when
  // read-only or disabled, when it is not UTF-8 (with the byte where it
  // stops being so) or, with NumbersOnly, when it holds more than digits;
  // cut to MaxLength characters.
  void SetOperatorValue(const std::string& value) override;

 protected:
  virtual void Change();
  void WndProc(TMessage& message) override;
};

class TEdit : public TCustomEdit {
  ZK_CLASS(TEdit, TCustomEdit)

 public:
  using TCustomEdit::TCustomEdit;
  bool HasPublishedProp(std::string_view name) const override;
};

// The memo's text is its lines joined by CR LF; changing either changes the other.
class TCustomMemo : public TCustomEdit {
  ZK_CLASS(TCustomMemo, TCustomEdit)

 public:
  explicit TCustomMemo(TComponent* owner);
  TStrings& Lines() { return FLines; }
  const TStrings& Lines() const { return FLines; }
  bool WordWrap = true;

 protected:
  void WndProc(TMessage& message) override;

 private:
  TStringList FLines;
  bool FSyncing = false;
};

class TMemo : public TCustomMemo {
  ZK_CLASS(TMemo, TCustomMemo)

 public:
  using TCustomMemo::TCustomMemo;
  bool HasPublishedProp(std::string_view name) const override;
};

// ---------------------------------------------------------------------------
// Group boxes

class TCustomGroupBox : public TCustomControl {
  ZK_CLASS(TCustomGroupBox, TCustomControl)

 public:
  using TCustomControl::TCustomControl;
};

class TGroupBox : public TCustomGroupBox {
  ZK_CLASS(TGroupBox, TCustomGroupBox)

 public:
  using TCustomGroupBox::TCustomGroupBox;
  bool HasPublishedProp(std::string_view name) const override;
};

// ---------------------------------------------------------------------------
// Lists

// A control with a list of text items (each may carry an object) and a
// selected one.
class TCustomListControl : public TWinControl {
  ZK_CLASS(TCustomListControl, TWinControl)

 public:
  const TStringList& Items() const { return FItems; }
  int ItemIndex() const { return FItemIndex; }
  virtual void SetItemIndex(int value);  // -1 (nothing selected) for a value out of range

  // Through the window messages of the control; the index the item took.
  int AddItem(const std::string& item, TObject* object = nullptr);
  void InsertItem(int index, const std::string& item, TObject* object = nullptr);
  void DeleteItem(int index);
  void Clear();
  // Puts another text in the place of an item (deletes and inserts it
  // again), keeping its object.
  void SetItem(int index, const std::string& item);
  TObject* ItemObject(int index) const { return FItems.Objects(index); }
  void SetItemObject(int index, TObject* object) { FItems.SetObjects(index, object); }

  // The operator picks an item: by its text, else by its index; raises
  // Exception naming the control when there is no such item.
  void SetOperatorValue(const std::string& value) override;

 protected:
  struct TItemMessages {
    UINT Add, Insert, Delete;
  };
  TCustomListControl(TComponent* owner, TItemMessages messages);
  void WndProc(TMessage& message) override;
  // The operator picked item `index`; raises the list's events.
  virtual void Select(int index);
  // An item was inserted at / deleted from `index` (after the list changed).
  virtual void ItemInserted(int) {}
  virtual void ItemDeleted(int) {}

 private:
  TItemMessages FMessages;
  TStringList FItems;
  int FItemIndex = -1;
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
using enum TComboBoxStyle;

// Choosing another item shows its text; the operator's choice raises
// OnSelect (or OnChange without one).
class TCustomComboBox : public TCustomListControl {
  ZK_CLASS(TCustomComboBox, TCustomListControl)

 public:
  explicit TCustomComboBox(TComponent* owner);
  TComboBoxStyle Style = csDropDown;
  int DropDownCount = 8;
  void SetItemIndex(int value) override;
  TNotifyEvent OnChange, OnSelect;

 protected:
  void Select(int index) override;
};

class TComboBox : public TCustomComboBox {
  ZK_CLASS(TComboBox, TCustomComboBox)

 public:
  using TCustomComboBox::TCustomComboBox;
  bool HasPublishedProp(std::string_view name) const override;
};

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
using enum TListBoxStyle;

// The drawing state of a list item, as a bit set.
using TOwnerDrawState = unsigned;
constexpr TOwnerDrawState odSelected = 1;
constexpr TOwnerDrawState odDisabled = 2;
constexpr TOwnerDrawState odFocused = 4;

using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;

// A list box; an owner-drawn one asks OnDrawItem to draw each item.
class TCustomListBox : public TCustomListControl {
  ZK_CLASS(TCustomListBox, TCustomListControl)

 public:
  explicit TCustomListBox(TComponent* owner);
  TListBoxStyle Style = lbStandard;
  int ItemHeight = 16;
  bool MultiSelect = false;
  TCanvas Canvas;
  TDrawItemEvent OnDrawItem;
  // Draws item `index` (the owner's handler for an owner-drawn box).
  void DrawItem(int index, TOwnerDrawState state);
  // The item rectangle of a list showing from its first item.
  TRect ItemRect(int index) const;

  bool Selected(int index) const;
  void SetSelected(int index, bool value);

 protected:
  void Select(int index) override;
  void ItemInserted(int index) override;
  void ItemDeleted(int index) override;

 private:
  std::vector<bool> FSelected;
};

class TListBox : public TCustomListBox {
  ZK_CLASS(TListBox, TCustomListBox)

 public:
  using TCustomListBox::TCustomListBox;
  bool HasPublishedProp(std::string_view name) const override;
};
