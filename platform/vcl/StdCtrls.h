// Standard controls: labels, buttons, edits, memos, combo boxes and list
// boxes, as deep as the system uses them.
//
// Items of combo and list boxes change only through their window messages
// (CB_ADDSTRING, LB_INSERTSTRING...), as on the platform, so hooks on the
// window procedure see every item added.
#pragma once

#include "Controls.h"

class TCustomLabel : public TGraphicControl {
  ZK_CLASS(TCustomLabel, TGraphicControl)

 public:
  using TGraphicControl::TGraphicControl;
  bool AutoSize = false;
};

class TLabel : public TCustomLabel {
  ZK_CLASS(TLabel, TCustomLabel)

 public:
  using TCustomLabel::TCustomLabel;
  bool HasPublishedProp(std::string_view name) const override;
};

class TButtonControl : public TWinControl {
  ZK_CLASS(TButtonControl, TWinControl)

 public:
  using TWinControl::TWinControl;
};

class TButton : public TButtonControl {
  ZK_CLASS(TButton, TButtonControl)

 public:
  using TButtonControl::TButtonControl;
  bool HasPublishedProp(std::string_view name) const override;
};

class TCustomEdit : public TWinControl {
  ZK_CLASS(TCustomEdit, TWinControl)

 public:
  using TWinControl::TWinControl;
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

// A control with a list of text items and a selected one.
class TCustomListControl : public TWinControl {
  ZK_CLASS(TCustomListControl, TWinControl)

 public:
  const TStringList& Items() const { return FItems; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);  // -1 (nothing selected) for a value out of range

  // Through the window messages of the control; the index the item took.
  int AddItem(const std::string& item);
  void InsertItem(int index, const std::string& item);
  void DeleteItem(int index);
  // Puts another text in the place of an item (deletes and inserts it again).
  void SetItem(int index, const std::string& item);

 protected:
  struct TItemMessages {
    UINT Add, Insert, Delete;
  };
  TCustomListControl(TComponent* owner, TItemMessages messages);
  void WndProc(TMessage& message) override;

 private:
  TItemMessages FMessages;
  TStringList FItems;
  int FItemIndex = -1;
};

class TCustomComboBox : public TCustomListControl {
  ZK_CLASS(TCustomComboBox, TCustomListControl)

 public:
  explicit TCustomComboBox(TComponent* owner);
};

class TComboBox : public TCustomComboBox {
  ZK_CLASS(TComboBox, TCustomComboBox)

 public:
  using TCustomComboBox::TCustomComboBox;
  bool HasPublishedProp(std::string_view name) const override;
};

class TCustomListBox : public TCustomListControl {
  ZK_CLASS(TCustomListBox, TCustomListControl)

 public:
  explicit TCustomListBox(TComponent* owner);
};

class TListBox : public TCustomListBox {
  ZK_CLASS(TListBox, TCustomListBox)

 public:
  using TCustomListBox::TCustomListBox;
  bool HasPublishedProp(std::string_view name) const override;
};
