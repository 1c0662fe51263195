/*
 * Keeps report files grouped by e-mail address, puts a filter button on a grid, and switches input
 * controls on and off together with their colours. The button follows a chain of handlers: a
 * change of the grid's data set moves the watch to the new one, whose AfterOpen and AfterClose
 * then show or hide the button. These handlers capture the TDBGridOfQuery object, so they have to
 * be taken off before it goes.
 */
#include "uBaseFormSettings.h"

#include "Buttons.h"
#include "ComCtrls.h"
#include "EditPanel.h"
#include "ExtCtrls.h"
#include "OraDataSet.h"
#include "StdCtrls.h"
#include "uComFunctions.h"

// --- TFilesForEMail ------------------------------------------------------------------

TFilesForEMail::TFilesForEMail() {
  // The list frees an address's file set together with its entry, so Delete and Clear need no
  // clean-up of their own. Sorting must be on because AddFile searches with Find.
  FList.OwnsObjects = true;
  FList.Duplicates = TDuplicates::dupIgnore;
  FList.SetSorted(true);
}

void TFilesForEMail::Clear() { FList.Clear(); }

std::string TFilesForEMail::GetFiles(int i) const {
  return static_cast<const TSDF*>(FList.Objects(i))->GetCommaText();
}

// Adding r1.xls and then r2.xls under one address leaves a single entry whose set holds both
// names. The returned index holds only until another address is inserted or removed, since the
// sorted list shifts its entries.
int TFilesForEMail::AddFile(const std::string& Address, const std::string& FileName) {
  int index;
  if (FList.Find(Address, index))
    static_cast<TSDF*>(FList.Objects(index))->Add(FileName);
  else
    index = FList.AddObject(Address, new TSDF(FileName));
  return index;
}

bool TFilesForEMail::Delete(int i) {
  // An index outside the list counts as success: with two addresses, Delete(2) removes nothing and
  // returns true.
  if (i < 0 || i >= FList.Count()) return true;
  try {
    FList.Delete(i);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// --- TDBGridOfQuery ----------------------------------------------------------------------

namespace {

constexpr int kButtonSize = 24;

// A null data set, or one that is not a TOraQuery, fails the cast and so counts as unfiltered.
bool HasServerFilter(TDataSet* DataSet) {
  const auto* query = dynamic_cast<const TOraQuery*>(DataSet);
  return query && !query->FilterSQL().empty() && query->FilterSQL() != NeutralFilterSQL;
}

}  // namespace

// The button belongs to the private holder, not to the window, and is found again by its name.
// Both the window and the grid must outlive this object, as it keeps plain pointers to them.
TDBGridOfQuery::TDBGridOfQuery(TComponent* AOwner, IDBGrid* AGrid)
    : FHolder(std::make_unique<TComponent>(nullptr)), FForm(AOwner), FGrid(AGrid) {
  Assert(AOwner != nullptr, "constructor TDBGridOfQuery.Create: AOwner = nil");
  Assert(AGrid != nullptr, "constructor TDBGridOfQuery.Create: Grig = nil");
  auto* button = new TSpeedButton(FHolder.get());
  button->SetName(FGrid->GetGrid()->Name() + "_SQLFilterButton");
  button->ShowHint = true;  // anchored right and bottom: placed anew each time it is shown
  FOldDataSetChange = FGrid->GetOnDataSetChange();
  FGrid->SetOnDataSetChange([this](IDBGrid*, TDataSet* DataSet) { Watch(DataSet); });
  Watch(FGrid->GetDataSet());
}

TDBGridOfQuery::~TDBGridOfQuery() {
  // The grid lets go first, so no data set change can start a new watch while the current one is
  // being undone. The data set being watched must still exist here.
  FGrid->SetOnDataSetChange(FOldDataSetChange);
  Unwatch();
}

// The name is built from the grid's current name, so renaming the grid makes the search fail;
// ShowButton and HideButton then do nothing.
TSpeedButton* TDBGridOfQuery::Button() const {
  return static_cast<TSpeedButton*>(FHolder->FindComponent(FGrid->GetGrid()->Name() + "_SQLFilterButton"));
}

TCustomAction* TDBGridOfQuery::FilterAction() const {
  return dynamic_cast<TCustomAction*>(FForm->FindComponent("pFilter"));
}

// The data set watched so far gets its own handlers back, also when it had
// none, so that none of ours is left behind on it.
void TDBGridOfQuery::Unwatch() {
  if (!FDataSet) return;
  FDataSet->AfterOpen = std::move(FOldAfterOpen);
  FDataSet->AfterClose = std::move(FOldAfterClose);
  FDataSet = nullptr;
}

void TDBGridOfQuery::Watch(TDataSet* DataSet) {
  // Undoing the old watch must come first. If the same data set were watched twice without it, our
  // own handler would be saved as the old one and would then call itself without end.
  Unwatch();
  if (!DataSet) return;
  FDataSet = DataSet;
  FOldAfterOpen = DataSet->AfterOpen;
  FOldAfterClose = DataSet->AfterClose;
  // The data set's own handler runs first, so the filter is judged as that handler leaves it. On
  // closing the order is reversed and the button goes first.
  DataSet->AfterOpen = [this](TDataSet* D) {
    if (FOldAfterOpen) FOldAfterOpen(D);
    UpdateButton();
  };
  DataSet->AfterClose = [this](TDataSet* D) {
    HideButton();
    if (FOldAfterClose) FOldAfterClose(D);
  };
}

void TDBGridOfQuery::UpdateButton() { HasServerFilter(FDataSet) ? ShowButton() : HideButton(); }

void TDBGridOfQuery::ShowButton() {
  TSpeedButton* button = Button();
  if (!button) return;
  TWinControl* grid = FGrid->GetGrid();
  TCustomAction* action = FilterAction();
  button->SetParent(grid);
  button->SetHint(" \"" + grid->Hint() + "\"" + (action ? " " + action->Hint() : std::string()));
  if (action) button->SetCaption("F");  // the action lists carry no images to take a glyph from
  // The button sits flush in the corner: a client area of 300 by 200 gives Left 276 and Top 176.
  button->Left = grid->ClientWidth() - kButtonSize;
  button->Top = grid->ClientHeight() - kButtonSize;
  button->Width = kButtonSize;
  button->Height = kButtonSize;
  // The action is looked up anew at each click, so one that has left the window since is not
  // called. A grid that cannot take the focus stops the click before the action runs.
  button->OnClick = [this](TObject*) {
    TWinControl* grid = FGrid->GetGrid();
    if (!grid->CanFocus()) return;
    grid->SetFocus();
    if (TCustomAction* action = FilterAction()) action->Execute();
  };
}

void TDBGridOfQuery::HideButton() {
  TSpeedButton* button = Button();
  if (!button) return;
  button->Glyph.Clear();
  // Without a parent the button leaves the screen, but the holder still owns it, so ShowButton can
  // use the same one again.
  button->SetParent(nullptr);
  button->OnClick = nullptr;
}

// --- SetControlEnabled -----------------------------------------------------------------

namespace {

// The text colour of a disabled group box or label.
constexpr TColor clInactiveCaption = static_cast<TColor>(0x80000003);

TColor BackColor(bool Enabled) { return Enabled ? clWindow : clBtnFace; }
TColor TextColor(bool Enabled) { return Enabled ? clWindowText : clInactiveCaption; }

// Spin edits are edits too: their buttons go with the control.
void SetEditEnabled(TCustomEdit& Edit, bool Enabled) {
  Edit.ReadOnly = !Enabled;
  Edit.Color = BackColor(Enabled);
  Edit.SetEnabled(Enabled);
}

void SetChildrenEnabled(TWinControl& Parent, bool Enabled) {
  // Passing true carries the change down through every nested level that SetControlEnabled
  // descends into.
  for (int i = 0; i < Parent.ControlCount(); ++i) SetControlEnabled(Parent.Controls(i), Enabled, true);
}

}  // namespace

// The first matching class decides, so special cases must stay above the general branch at the
// end. A null control fails every cast and the last test, and nothing happens.
void SetControlEnabled(TControl* Control, bool Enabled, bool WithChildren) {
  if (auto* edit = dynamic_cast<TCustomEdit*>(Control)) {
    SetEditEnabled(*edit, Enabled);
  } else if (auto* combo = dynamic_cast<TCustomComboBox*>(Control)) {
    combo->SetEnabled(Enabled);
    combo->Color = BackColor(Enabled);
  } else if (auto* panel = dynamic_cast<TEditPanel*>(Control)) {
    panel->SetEnabled(Enabled);
    // The inner edit is treated as well, because the panel's own switch does not set the edit's
    // colour or read-only state.
    SetEditEnabled(*panel->Edit, Enabled);
  } else if (auto* page = dynamic_cast<TTabSheet*>(Control)) {
    page->SetEnabled(Enabled);
    if (WithChildren) SetChildrenEnabled(*page, Enabled);
  } else if (auto* label = dynamic_cast<TCustomLabel*>(Control)) {
    // A label only changes its colour; its enabled state is left alone.
    label->Font.Color = TextColor(Enabled);
  } else if (Control) {
    if (Control->Is<TCustomGroupBox>()) Control->Font.Color = TextColor(Enabled);
    Control->SetEnabled(Enabled);
    // Only custom controls pass the change on here; any other control is switched by itself, even
    // when WithChildren is set.
    auto* custom = dynamic_cast<TCustomControl*>(Control);
    if (custom && WithChildren) SetChildrenEnabled(*custom, Enabled);
  }
}
