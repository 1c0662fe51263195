/*
 * Keeps one radio button per item text, at the same position in both lists. A change of the texts
 * reaches SyncButtons, which adds, removes and recaptions buttons. A choice comes from code
 * through SetItemIndex or from a button through ButtonClicked; both store the index before calling
 * Click, so a handler reads the new choice.
 */
#include "ExtCtrls.h"

#include <algorithm>

#include "SysUtils.h"

// A button of the group: the operator's click on it chooses its item.
class TCustomRadioGroup::TGroupButton : public TRadioButton {
 public:
  explicit TGroupButton(TCustomRadioGroup* group) : TRadioButton(group), FGroup(group) { SetParent(group); }
  void Click() override {
    TRadioButton::Click();
    FGroup->ButtonClicked(this);
  }

 private:
  TCustomRadioGroup* FGroup;
};

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomGroupBox(owner) {
  FItems.OnChange = [this](TObject*) { SyncButtons(); };
}

// Detached first, so that no change of the list calls SyncButtons while the members are being
// destroyed.
TCustomRadioGroup::~TCustomRadioGroup() { FItems.OnChange = nullptr; }

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
  if (index < 0 || index >= ButtonCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FButtons[static_cast<size_t>(index)];
}

void TCustomRadioGroup::SetItemIndex(int value) {
  // With three items, 7 becomes 2 and -5 becomes -1; with no items both bounds are -1.
  value = std::clamp(value, -1, FItems.Count() - 1);
  if (value == FItemIndex) return;
  FItemIndex = value;
  if (value < 0) {
    for (TGroupButton* button : FButtons) button->SetChecked(false);
    return;
  }
  FButtons[static_cast<size_t>(value)]->SetChecked(true);
  Click();
}

// One button per item, captioned with it; buttons beyond the items go.
void TCustomRadioGroup::SyncButtons() {
  while (ButtonCount() > FItems.Count()) {
    delete FButtons.back();
    FButtons.pop_back();
  }
  while (ButtonCount() < FItems.Count()) FButtons.push_back(new TGroupButton(this));
  for (int i = 0; i < ButtonCount(); ++i) {
    FButtons[static_cast<size_t>(i)]->SetCaption(FItems[i]);
    FButtons[static_cast<size_t>(i)]->SetChecked(i == FItemIndex);
  }
  // Cut from three items to one with index 2, the remaining button is unchecked and the choice
  // becomes -1, without a Click.
  if (FItemIndex >= FItems.Count()) FItemIndex = -1;
}

void TCustomRadioGroup::ButtonClicked(const TGroupButton* button) {
  FItemIndex = static_cast<int>(std::find(FButtons.begin(), FButtons.end(), button) - FButtons.begin());
  Click();
}

void TCustomRadioGroup::SetOperatorValue(const std::string& value) {
  const int index = OperatorIndex(*this, FItems, value);
  if (!Enabled() || !Buttons(index)->Enabled())
    throw Exception(ClassName() + " \"" + Name() + "\": item \"" + FItems[index] + "\" is disabled");
  Buttons(index)->Toggle();
}
