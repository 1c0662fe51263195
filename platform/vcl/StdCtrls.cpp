#include "StdCtrls.h"

// --- Published properties ----------------------------------------------------------

bool TLabel::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Caption", "Hint"}); }
bool TButton::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Caption", "Hint"}); }
bool TEdit::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Text", "Hint"}); }
bool TMemo::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Lines", "Hint"}); }
bool TComboBox::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Text", "Items", "Hint"}); }
bool TListBox::HasPublishedProp(std::string_view name) const { return NameIn(name, {"Items", "Hint"}); }

// --- TCustomMemo -------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
  FLines.OnChange = [this](TObject*) {
    if (FSyncing) return;
    std::string text = FLines.Text();
    if (text.size() >= FLines.LineBreak.size()) text.resize(text.size() - FLines.LineBreak.size());
    SetText(text);
  };
}

void TCustomMemo::WndProc(TMessage& message) {
  TCustomEdit::WndProc(message);
  if (message.Msg != WM_SETTEXT) return;
  FSyncing = true;
  FLines.SetText(Text());
  FSyncing = false;
}

// --- TCustomListControl ------------------------------------------------------------

namespace {

int IndexParam(WPARAM param) { return static_cast<int>(static_cast<std::intptr_t>(param)); }
WPARAM ParamIndex(int index) { return static_cast<WPARAM>(static_cast<std::intptr_t>(index)); }

}  // namespace

TCustomListControl::TCustomListControl(TComponent* owner, TItemMessages messages)
    : TWinControl(owner), FMessages(messages) {}

void TCustomListControl::SetItemIndex(int value) {
  FItemIndex = value >= 0 && value < FItems.Count() ? value : -1;
}

int TCustomListControl::AddItem(const std::string& item) {
  return static_cast<int>(Perform(FMessages.Add, 0, TextParam(item.c_str())));
}

void TCustomListControl::InsertItem(int index, const std::string& item) {
  Perform(FMessages.Insert, ParamIndex(index), TextParam(item.c_str()));
}

void TCustomListControl::DeleteItem(int index) { Perform(FMessages.Delete, ParamIndex(index), 0); }

void TCustomListControl::SetItem(int index, const std::string& item) {
  DeleteItem(index);
  InsertItem(index, item);
}

// The platform's answers: the new item's index, or the number of items left
// after a deletion; CB_ERR (= LB_ERR) for an index out of range. The
// selection follows its item.
void TCustomListControl::WndProc(TMessage& message) {
  const int index = IndexParam(message.WParam);
  const int count = FItems.Count();
  if (message.Msg == FMessages.Add) {
    message.Result = FItems.Add(ParamText(message.LParam));
  } else if (message.Msg == FMessages.Insert) {
    const int at = index == -1 ? count : index;
    if (at < 0 || at > count) {
      message.Result = CB_ERR;
      return;
    }
    FItems.Insert(at, ParamText(message.LParam));
    if (FItemIndex >= at) ++FItemIndex;
    message.Result = at;
  } else if (message.Msg == FMessages.Delete) {
    if (index < 0 || index >= count) {
      message.Result = CB_ERR;
      return;
    }
    FItems.Delete(index);
    if (FItemIndex == index) FItemIndex = -1;
    else if (FItemIndex > index) --FItemIndex;
    message.Result = FItems.Count();
  } else {
    TWinControl::WndProc(message);
  }
}

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TCustomListControl(owner, {CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING}) {}

TCustomListBox::TCustomListBox(TComponent* owner)
    : TCustomListControl(owner, {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING}) {}
