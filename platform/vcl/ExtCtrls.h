// Panels, bevels, splitters, images and radio groups.
#pragma once

#include <vector>

#include "Graphics.h"
#include "StdCtrls.h"

enum class TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
using enum TPanelBevel;

class TCustomPanel : public TCustomControl {
  ZK_CLASS(TCustomPanel, TCustomControl)

 public:
  using TCustomControl::TCustomControl;
  TAlignment Alignment = taCenter;
  TPanelBevel BevelInner = bvNone;
  TPanelBevel BevelOuter = bvRaised;
  int BevelWidth = 1;
};

class TPanel : public TCustomPanel {
  ZK_CLASS(TPanel, TCustomPanel)

 public:
  using TCustomPanel::TCustomPanel;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Caption", "Hint"}); }
};

class TBevel : public TGraphicControl {
  ZK_CLASS(TBevel, TGraphicControl)

 public:
  using TGraphicControl::TGraphicControl;
};

class TSplitter : public TGraphicControl {
  ZK_CLASS(TSplitter, TGraphicControl)

 public:
  using TGraphicControl::TGraphicControl;
};

class TImage : public TGraphicControl {
  ZK_CLASS(TImage, TGraphicControl)

 public:
  using TGraphicControl::TGraphicControl;
  TBitmap Picture;
};

// A group box of radio buttons, one per item (Buttons(i), which may be
// disabled one by one). Choosing an item, by code or by the operator,
// raises OnClick, as the class library does; clearing the choice (-1) does not.
class TCustomRadioGroup : public TCustomGroupBox {
  ZK_CLASS(TCustomRadioGroup, TCustomGroupBox)

 public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;

  TStrings& Items() { return FItems; }
  const TStrings& Items() const { return FItems; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);  // clipped to -1 .. Items().Count() - 1
  int Columns = 1;
  TRadioButton* Buttons(int index) const;
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }

  // The operator chooses an item by its text, else by its index; a disabled
  // group or item refuses (Exception naming the group).
  void SetOperatorValue(const std::string& value) override;

 private:
  class TGroupButton;
  void SyncButtons();
  void ButtonClicked(const TGroupButton* button);

  TStringList FItems;
  std::vector<TGroupButton*> FButtons;  // owned by the group as components
  int FItemIndex = -1;
};

class TRadioGroup : public TCustomRadioGroup {
  ZK_CLASS(TRadioGroup, TCustomRadioGroup)

 public:
  using TCustomRadioGroup::TCustomRadioGroup;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Caption", "Items", "Hint"}); }
};
