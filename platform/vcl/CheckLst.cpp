/*
 * Keeps a check mark and an enabled flag for each item in FStates, a vector that runs parallel to
 * the items of the base list box. ItemInserted and ItemDeleted keep the two aligned, and the
 * accessors reach an entry through State, which checks the index. Operator input that starts with
 * a sign may end in ToggleChecked; other input goes to the base class.
 */
#include "CheckLst.h"

#include <utility>

#include "SysUtils.h"

TCheckListBox::TItemState& TCheckListBox::State(int index) {
  // The const overload does the range check and the lookup; the cast only gives back the write
  // access this non-const object already has.
  return const_cast<TItemState&>(std::as_const(*this).State(index));
}

const TCheckListBox::TItemState& TCheckListBox::State(int index) const {
  if (index < 0 || index >= Items().Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FStates[static_cast<size_t>(index)];
}

bool TCheckListBox::Checked(int index) const { return State(index).Checked; }
void TCheckListBox::SetChecked(int index, bool value) { State(index).Checked = value; }
bool TCheckListBox::ItemEnabled(int index) const { return State(index).Enabled; }
void TCheckListBox::SetItemEnabled(int index, bool value) { State(index).Enabled = value; }

void TCheckListBox::ToggleChecked(int index) {
  TItemState& state = State(index);
  if (!state.Enabled || !Enabled()) return;
  state.Checked = !state.Checked;
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::SetOperatorValue(const std::string& value) {
  if (value.empty() || (value[0] != '+' && value[0] != '-')) {
    TCustomListBox::SetOperatorValue(value);
    return;
  }
  const int index = OperatorIndex(*this, Items(), value.substr(1));
  if (!ItemEnabled(index) || !Enabled())
    throw Exception("TCheckListBox \"" + Name() + "\": item \"" + Items()[index] + "\" is disabled");
  // Toggles only on a difference, so "+item" on a checked item raises no OnClickCheck.
  if (Checked(index) != (value[0] == '+')) ToggleChecked(index);
}

void TCheckListBox::ItemInserted(int index) {
  TCustomListBox::ItemInserted(index);
  FStates.insert(FStates.begin() + index, TItemState{});
}

void TCheckListBox::ItemDeleted(int index) {
  TCustomListBox::ItemDeleted(index);
  FStates.erase(FStates.begin() + index);
}
