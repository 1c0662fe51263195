/*
 * Switches the pages of a page control, edits a date-time value and presses tool buttons. A page
 * and its control point at each other; SetPageControl works through RemovePage and InsertPage,
 * which change both sides, and FActivePage changes in SetActivePage. The operator's choice runs
 * from SetOperatorValue to SelectPage, which asks OnChanging, then to SetActivePage and OnChange.
 * The picker holds one number, whole days plus a fraction, and SetDate and SetTime each replace
 * one part and keep the other.
 */
#include "ComCtrls.h"

#include <algorithm>
#include <cmath>

#include "SysUtils.h"

// --- TTabSheet ---------------------------------------------------------------------------

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == FPageControl) return;
  // Leaving the old control comes first, because RemovePage clears FPageControl and the parent,
  // which InsertPage then sets anew.
  if (FPageControl) FPageControl->RemovePage(this);
  if (control) control->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// --- TPageControl --------------------------------------------------------------------

TPageControl::~TPageControl() {
  // The pages go first: each leaves this control while it still stands.
  while (!FPages.empty()) delete FPages.back();
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FPages[static_cast<size_t>(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
  FPages.push_back(page);
  page->FPageControl = this;
  page->SetParent(this);
  // The page joins hidden; if no page is active, the call below shows it again and raises its
  // OnShow.
  page->SetVisible(false);
  if (!FActivePage) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  if (page == FActivePage) {
    // The successor is chosen and activated while the page is still in FPages, since its index is
    // needed to find the neighbour. With pages A, B, C and B active, index 1 leads to C; with C
    // active, 2 + 1 is not below 3, so B is taken; a sole page leaves nullptr.
    const int index = page->PageIndex();
    TTabSheet* next = index + 1 < PageCount() ? FPages[static_cast<size_t>(index + 1)]
                      : index > 0             ? FPages[static_cast<size_t>(index - 1)]
                                              : nullptr;
    SetActivePage(next);
  }
  FPages.erase(std::find(FPages.begin(), FPages.end(), page));
  page->FPageControl = nullptr;
  page->SetParent(nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page == FActivePage) return;
  // nullptr passes this test and means that no page is active.
  if (page && page->FPageControl != this)
    throw EInvalidOperation("The page \"" + page->Name() + "\" is not a page of \"" + Name() + "\"");
  TTabSheet* old = FActivePage;
  // Set before the events, so OnHide and OnShow handlers already see the new page as ActivePage.
  FActivePage = page;
  if (old) {
    old->SetVisible(false);
    if (old->OnHide) old->OnHide(old);
  }
  if (page) {
    page->SetVisible(true);
    if (page->OnShow) page->OnShow(page);
  }
}

void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? FPages[static_cast<size_t>(index)] : nullptr);
}

bool TPageControl::SelectPage(TTabSheet* page) {
  if (page == FActivePage) return true;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return false;
  SetActivePage(page);
  if (OnChange) OnChange(this);
  return true;
}

void TPageControl::SetOperatorValue(const std::string& value) {
  // A name, in any letter case, or an exact caption goes before an index: "2" picks a page with
  // the caption "2" wherever it stands, and only without such a page the one at zero-based index
  // 2.
  auto byName = std::find_if(FPages.begin(), FPages.end(), [&](TTabSheet* p) {
    return SameText(p->Name(), value) || p->Caption() == value;
  });
  int index = -1;
  if (byName != FPages.end())
    index = static_cast<int>(byName - FPages.begin());
  else if (!TryStrToInt(value, index) || index < 0 || index >= PageCount())
    throw Exception("TPageControl \"" + Name() + "\" has no page \"" + value + "\"");
  TTabSheet* page = FPages[static_cast<size_t>(index)];
  if (!Enabled() || !page->Enabled() || !page->TabVisible)
    throw Exception("TPageControl \"" + Name() + "\": the page \"" + page->Name() + "\" cannot be chosen");
  SelectPage(page);
}

// --- TDateTimePicker -------------------------------------------------------------------

TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner) { Color = clWindow; }

TDateTime TDateTimePicker::Date() const { return TDateTime(std::floor(FDateTime.Value)); }

// Only the whole days of the argument count: with 10.25 held, setting 20.75 gives 20.25.
void TDateTimePicker::SetDate(TDateTime value) { FDateTime = TDateTime(std::floor(value.Value) + Time().Value); }

TDateTime TDateTimePicker::Time() const { return TDateTime(FDateTime.Value - std::floor(FDateTime.Value)); }

void TDateTimePicker::SetTime(TDateTime value) {
  // Only the fraction of the argument counts: with 20.25 held, setting 30.5 gives 20.5.
  FDateTime = TDateTime(std::floor(FDateTime.Value) + (value.Value - std::floor(value.Value)));
}

void TDateTimePicker::SetOperatorValue(const std::string& value) {
  if (!Enabled()) throw Exception("TDateTimePicker \"" + Name() + "\" is disabled");
  TDateTime parsed;
  try {
    parsed = StrToDateTime(Trim(value));
  } catch (const EConvertError&) {
    // The new error names the picker and the rejected text; FDateTime still holds its old value
    // here.
    throw Exception("TDateTimePicker \"" + Name() + "\": \"" + value + "\" is not a date");
  }
  if (parsed == FDateTime) return;
  FDateTime = parsed;
  if (OnChange) OnChange(this);
}

// --- Tool bars ---------------------------------------------------------------------------

void TToolButton::Click() {
  if (Style == tbsCheck) Down = !Down;
  TGraphicControl::Click();
}

void TToolButton::ActionChanged() {
  TGraphicControl::ActionChanged();
  // Checked is a member of TCustomAction, so with an action of another kind, or none, the button
  // keeps its own Down and ImageIndex.
  if (auto* action = dynamic_cast<TCustomAction*>(Action())) {
    Down = action->Checked();
    ImageIndex = action->ImageIndex;
  }
}

void TToolButton::SetOperatorValue(const std::string&) {
  if (!Enabled() || !Visible()) throw Exception("TToolButton \"" + Name() + "\" cannot be pressed");
  Click();
}

int TToolBar::ButtonCount() const {
  int count = 0;
  for (int i = 0; i < ControlCount(); ++i) count += Controls(i)->Is<TToolButton>();
  return count;
}

TToolButton* TToolBar::Buttons(int index) const {
  for (int i = 0; i < ControlCount(); ++i) {
    auto* button = dynamic_cast<TToolButton*>(Controls(i));
    // The && lets index count down at tool buttons only. With a label and then buttons A and B,
    // index 1 drops to 0 at A, and B is returned. A negative index only moves further from 0 and
    // ends in the throw.
    if (button && index-- == 0) return button;
  }
  throw EListError("List index out of bounds");
}
