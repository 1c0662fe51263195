/*
 * Gives buttons, edits, memos, lists and combo boxes their behaviour under program and operator
 * control. SetOperatorValue checks the input, throws when the control cannot take it, and then
 * goes on through the control's own Toggle, Click, Select or SetText, so handlers run as for real
 * use. Changes to a list's items travel as messages to TCustomListControl::WndProc, the one place
 * that keeps items, selection index and per-item flags in step. Changing the items behind its back
 * would break that.
 */
#include "StdCtrls.h"

#include "Forms.h"
#include "SysUtils.h"

// --- Published properties ----------------------------------------------------------

bool TLabel::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Caption", "Hint"}); }
bool TStaticText::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Caption", "Hint"}); }
bool TButton::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Caption", "Hint"}); }
bool TCheckBox::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Caption", "Hint"}); }
bool TRadioButton::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Caption", "Hint"}); }
bool TEdit::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Text", "Hint"}); }
bool TMemo::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Lines", "Hint"}); }
bool TGroupBox::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Caption", "Hint"}); }
bool TComboBox::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Text", "Items", "Hint"}); }
bool TListBox::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Items", "Hint"}); }

// --- Buttons ---------------------------------------------------------------------------

void TButton::Click() {
  // The form gets the result before the inherited Click, so code run by the click sees it and can
  // still replace it.
  if (ModalResult != 0)
    if (TCustomForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
  TButtonControl::Click();
}

// The value is ignored: any input presses the button.
void TButton::SetOperatorValue(const std::string&) {
  if (!Enabled()) throw Exception("TButton \"" + Name() + "\" is disabled");
  Click();
}

// --- Check boxes and radio buttons -----------------------------------------------------

void TCustomCheckBox::Toggle() {
  // With AllowGrayed the round is unchecked, grayed, checked, unchecked. Without it the gray step
  // is skipped, but a box already gray still moves on to checked.
  switch (FState) {
    case cbUnchecked: FState = AllowGrayed ? cbGrayed : cbChecked; break;
    case cbGrayed: FState = cbChecked; break;
    case cbChecked: FState = cbUnchecked; break;
  }
  // Comes after the state change, so a click handler reads the new state.
  Click();
}

void TCustomCheckBox::SetOperatorValue(const std::string& value) {
  const bool wanted = OperatorBool(*this, value);
  if (!Enabled()) throw Exception(ClassName() + " \"" + Name() + "\" is disabled");
  // At most a round of the three states: a box whose click handler puts it
  // back stays as the handler left it.
  for (int clicks = 0; clicks < 3 && Checked() != wanted; ++clicks) Toggle();
}

void TCustomCheckBox::ActionChanged() {
  TButtonControl::ActionChanged();
  // Runs after the inherited update and adds the checked state, which only a TCustomAction has to
  // give.
  if (auto* action = dynamic_cast<TCustomAction*>(Action())) SetChecked(action->Checked());
}

void TRadioButton::SetChecked(bool value) {
  if (value == FChecked) return;
  FChecked = value;
  if (!value || !Parent()) return;
  // The group is the set of radio buttons directly under the same parent. Unchecking returns
  // before this loop, so a group may end up with none checked.
  for (int i = 0; i < Parent()->ControlCount(); ++i)
    if (auto* sibling = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); sibling && sibling != this)
      sibling->FChecked = false;
}

// Choosing the button that is already checked raises no click. Otherwise the siblings are cleared
// before Click, so a handler finds the group settled.
void TRadioButton::Toggle() {
  if (FChecked) return;
  SetChecked(true);
  Click();
}

void TRadioButton::SetOperatorValue(const std::string& value) {
  if (!OperatorBool(*this, value)) RefuseValue(value);  // the operator cannot uncheck a radio button
  if (!Enabled()) throw Exception("TRadioButton \"" + Name() + "\" is disabled");
  Toggle();
}

// --- Edits ---------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) { Color = clWindow; }

void TCustomEdit::SetOperatorValue(const std::string& value) {
  if (ReadOnly || !Enabled()) throw Exception(ClassName() + " \"" + Name() + "\" takes no input");
  CheckOperatorText(*this, value);
  // Blanks around the digits pass the test but stay in the text; an empty text and "-5" are
  // refused.
  if (NumbersOnly && (Trim(value).empty() || Trim(value).find_first_not_of("0123456789") != std::string::npos))
    throw Exception(ClassName() + " \"" + Name() + "\" takes a whole number of digits, not \"" + value + "\"");
  // Text that is too long is cut, not refused: with MaxLength 3, "12345" becomes "123". The checks
  // above see the whole input.
  SetText(MaxLength > 0 ? Utf8Copy(value, 0, MaxLength) : value);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::WndProc(TMessage& message) {
  TWinControl::WndProc(message);
  // OnChange hangs on the message and not on typing, so a text set by the program raises it too
  // when it sends CM_TEXTCHANGED.
  if (message.Msg == CM_TEXTCHANGED) Change();
}

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
  // The memo holds its content twice, as FLines and as the control's text. An edit of the lines is
  // copied to the text here; WndProc copies the other way, with FSyncing set so that its own
  // change to FLines does not come back.
  FLines.OnChange = [this](TObject*) {
    if (FSyncing) return;
    std::string text = FLines.Text();
    // Drops the break after the last line: "a" and "b" joined as "a\r\nb\r\n" become "a\r\nb". An
    // empty list gives an empty text, which the size test leaves alone.
    if (text.size() >= FLines.LineBreak.size()) text.resize(text.size() - FLines.LineBreak.size());
    SetText(text);
  };
}

void TCustomMemo::WndProc(TMessage& message) {
  TCustomEdit::WndProc(message);
  if (message.Msg != WM_SETTEXT) return;
  FSyncing = true;
  // Read after the inherited handling, so Text() already holds the new text.
  FLines.SetText(Text());
  FSyncing = false;
}

// --- TCustomListControl ------------------------------------------------------------

namespace {

// Going through intptr_t keeps the sign, so an index of -1 comes out of the unsigned parameter as
// -1 again.
int IndexParam(WPARAM param) { return static_cast<int>(static_cast<std::intptr_t>(param)); }
WPARAM ParamIndex(int index) { return static_cast<WPARAM>(static_cast<std::intptr_t>(index)); }

}  // namespace

// The message codes are passed in so that one WndProc can serve both combo boxes and list boxes,
// which use different numbers.
TCustomListControl::TCustomListControl(TComponent* owner, TItemMessages messages)
    : TWinControl(owner), FMessages(messages) {
  Color = clWindow;
}

void TCustomListControl::SetItemIndex(int value) {
  // An index out of range clears the selection instead of raising an error.
  FItemIndex = value >= 0 && value < FItems.Count() ? value : -1;
}

int TCustomListControl::AddItem(const std::string& item, TObject* object) {
  const int index = static_cast<int>(Perform(FMessages.Add, 0, TextParam(item.c_str())));
  // The object is attached to the index the message returned, which need not be the last one; a
  // refused insertion gives a negative index and attaches nothing.
  if (index >= 0 && object) FItems.SetObjects(index, object);
  return index;
}

void TCustomListControl::InsertItem(int index, const std::string& item, TObject* object) {
  const int at = static_cast<int>(Perform(FMessages.Insert, ParamIndex(index), TextParam(item.c_str())));
  if (at >= 0 && object) FItems.SetObjects(at, object);
}

void TCustomListControl::DeleteItem(int index) { Perform(FMessages.Delete, ParamIndex(index), 0); }

// Deletes one by one through the message so that selection and flags follow; working from the end
// means no remaining item has to shift.
void TCustomListControl::Clear() {
  while (FItems.Count() > 0) DeleteItem(FItems.Count() - 1);
}

void TCustomListControl::SetItem(int index, const std::string& item) {
  // Fetched before the deletion, which takes the entry and its object off the list.
  TObject* object = FItems.Objects(index);
  const bool selected = FItemIndex == index;
  DeleteItem(index);
  InsertItem(index, item, object);
  // Deleting the selected item set the selection to -1, so it is put back here. A selection
  // further down needs no help: at 4, replacing item 2 moves it to 3 and back to 4.
  if (selected) TCustomListControl::SetItemIndex(index);  // the selection only, not the shown text
}

void TCustomListControl::SetOperatorValue(const std::string& value) {
  if (!Enabled()) throw Exception(ClassName() + " \"" + Name() + "\" is disabled");
  Select(OperatorIndex(*this, FItems, value));
}

void TCustomListControl::Select(int index) {
  SetItemIndex(index);
  Click();
}

// The platform's answers: the new item's index, or the number of items left
// after a deletion; CB_ERR (= LB_ERR) for an index out of range. The
// selection follows its item.
void TCustomListControl::WndProc(TMessage& message) {
  const int index = IndexParam(message.WParam);
  // Taken before any change, so the range checks below refer to the old list.
  const int count = FItems.Count();
  if (message.Msg == FMessages.Add) {
    const int at = FItems.Add(ParamText(message.LParam));
    // The new item may land before the selected one: with 1 selected, an item added at 0 moves the
    // selection to 2.
    if (FItemIndex >= at) ++FItemIndex;
    ItemInserted(at);
    message.Result = at;
  } else if (message.Msg == FMessages.Insert) {
    // -1 appends; an index equal to the count is valid as well and does the same.
    const int at = index == -1 ? count : index;
    if (at < 0 || at > count) {
      message.Result = CB_ERR;
      return;
    }
    FItems.Insert(at, ParamText(message.LParam));
    if (FItemIndex >= at) ++FItemIndex;
    ItemInserted(at);
    message.Result = at;
  } else if (message.Msg == FMessages.Delete) {
    if (index < 0 || index >= count) {
      message.Result = CB_ERR;
      return;
    }
    FItems.Delete(index);
    // With 3 selected, deleting 3 leaves no selection and deleting 1 moves it to 2.
    if (FItemIndex == index) FItemIndex = -1;
    else if (FItemIndex > index) --FItemIndex;
    ItemDeleted(index);
    message.Result = FItems.Count();
  } else {
    TWinControl::WndProc(message);
  }
}

// --- Combo boxes ---------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TCustomListControl(owner, {CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING}) {}

void TCustomComboBox::SetItemIndex(int value) {
  const int old = ItemIndex();
  TCustomListControl::SetItemIndex(value);
  // The text is replaced only when the index really changes, so setting the same index again keeps
  // what was typed. Clearing the selection empties the text.
  if (ItemIndex() != old) SetText(ItemIndex() >= 0 ? Items()[ItemIndex()] : std::string());
}

void TCustomComboBox::Select(int index) {
  // Index, text and click are done before the event; OnChange is raised only when there is no
  // OnSelect.
  TCustomListControl::Select(index);
  if (OnSelect)
    OnSelect(this);
  else if (OnChange)
    OnChange(this);
}

// --- List boxes ------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner)
    : TCustomListControl(owner, {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING}) {}

void TCustomListBox::DrawItem(int index, TOwnerDrawState state) {
  if (Style != lbStandard && OnDrawItem) OnDrawItem(this, index, ItemRect(index), state);
}

TRect TCustomListBox::ItemRect(int index) const {
  // Counted from the first item: with ItemHeight 16, item 2 spans 32 to 48.
  return {0, index * ItemHeight, ClientWidth(), (index + 1) * ItemHeight};
}

bool TCustomListBox::Selected(int index) const {
  // The check is needed because FSelected is indexed without one of its own.
  if (index < 0 || index >= Items().Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return MultiSelect ? static_cast<bool>(FSelected[static_cast<size_t>(index)]) : index == ItemIndex();
}

void TCustomListBox::SetSelected(int index, bool value) {
  if (index < 0 || index >= Items().Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  // Multi-select changes only this item's flag and leaves ItemIndex alone. In single selection,
  // unselecting an item that is not the selected one does nothing.
  if (MultiSelect)
    FSelected[static_cast<size_t>(index)] = value;
  else if (value)
    SetItemIndex(index);
  else if (index == ItemIndex())
    SetItemIndex(-1);
}

void TCustomListBox::Select(int index) {
  // Flagged before the inherited Select, whose click can then see the item as selected. The index
  // must be valid, since the vector does not check it.
  if (MultiSelect) FSelected[static_cast<size_t>(index)] = true;
  TCustomListControl::Select(index);
}

// FSelected holds one flag per item at the same index. WndProc calls this after each insertion,
// and the new item starts unselected.
void TCustomListBox::ItemInserted(int index) { FSelected.insert(FSelected.begin() + index, false); }
// Closes the gap, so the flags after the deleted item keep matching their items.
void TCustomListBox::ItemDeleted(int index) { FSelected.erase(FSelected.begin() + index); }
