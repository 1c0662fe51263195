// The check list box: a list box whose items carry a check mark and may be
// disabled one by one.
#pragma once

#include <vector>

#include "StdCtrls.h"

class TCheckListBox : public TCustomListBox {
  ZK_CLASS(TCheckListBox, TCustomListBox)

 public:
  using TCustomListBox::TCustomListBox;
  bool Checked(int index) const;
  void SetChecked(int index, bool value);
  bool ItemEnabled(int index) const;
  void SetItemEnabled(int index, bool value);
  // Raised when the operator changes a check mark.
  TNotifyEvent OnClickCheck;
  // The operator clicks the check mark of an item: inverted and
  // OnClickCheck, unless the item is disabled.
  void ToggleChecked(int index);
  // "+item" or "-item" (text or index): the operator checks or unchecks
  // it; anything else selects the item as in a list box.
  void SetOperatorValue(const std::string& value) override;
  bool HasPublishedProp(std::string_view name) const override { return NameIn(name, {"Items", "Hint"}); }

 protected:
  void ItemInserted(int index) override;
  void ItemDeleted(int index) override;

 private:
  struct TItemState {
    bool Checked = false;
    bool Enabled = true;
  };
  TItemState& State(int index);
  const TItemState& State(int index) const;

  std::vector<TItemState> FStates;
};
