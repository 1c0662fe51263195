/*
 * Keeps a label's record counts in step with data set events. An entry hooks its data set and
 * reports each event to the list through a callback; the list passes on just those of the active
 * data set or its linked child. UpdateState alone reads the counts and writes the label, and
 * changing the active data set, the label or a child link ends there too. The master needs an
 * entry before SetChildDS is called.
 */
#include "uChkCount.h"

#include "Controls.h"
#include "LangPack.h"
#include "Ora.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {

// The kept handler first, then the counter while the entry lives.
template <class Event>
Event Chain(Event kept, std::weak_ptr<TChkState*> entry, void (*notify)(TChkState*)) {
  return [kept = std::move(kept), entry, notify](auto... args) {
    if (kept) kept(args...);
    if (auto e = entry.lock()) notify(*e);
  };
}

// A closed data set counts as 0, so the label can be refreshed before the data is opened.
int RecordCountOf(TDataSet* DataSet) { return DataSet->Active() ? DataSet->RecordCount() : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// TChkState

TChkState::TChkState(TOraDataSet* ADataSet, std::function<void(TChkState*)> Notify)
    : DataSet(ADataSet), FNotify(std::move(Notify)), FSelf(std::make_shared<TChkState*>(this)) {
  Assert(static_cast<bool>(FNotify), "TChkState.Create: pUpdEv=nil");
  std::weak_ptr<TChkState*> self = FSelf;
  auto changed = [](TChkState* e) { e->Changed(); };
  DataSet->AfterOpen = Chain(DataSet->AfterOpen, self, changed);
  DataSet->AfterScroll = Chain(DataSet->AfterScroll, self, changed);
  DataSet->AfterExecute = Chain(DataSet->AfterExecute, self, changed);
}

// Nothing is unhooked here: the chained handlers stay on the data set, but FSelf expires with the
// entry, so from then on they run just the kept handler.
TChkState::~TChkState() = default;

void TChkState::Changed() {
  State = 0;
  FNotify(this);
}

// ---------------------------------------------------------------------------
// TChkStateList

TChkStateList::TChkStateList(TGridFinder GridFinder) : FGridFinder(std::move(GridFinder)) {
  Assert(static_cast<bool>(FGridFinder), "pEvent=nil");
  const std::string pattern = TranslateAplText(rstr_fmtmsg_ReadDBRecords);
  // The placeholder is itself the argument, so the result is a format for later use: a pattern
  // "Read: %s" would give " Read: %d".
  FSingleFormat = " " + Format(pattern, {"%d"});
  FDoubleFormat = " " + Format(pattern, {"%d (%d)"});
}

TChkStateList::~TChkStateList() = default;

TChkState* TChkStateList::Find(TDataSet* DataSet) const {
  for (const auto& item : FItems)
    if (item->DataSet == DataSet) return item.get();
  return nullptr;
}

void TChkStateList::AddDataSet(TOraDataSet* DataSet) {
  FItems.push_back(std::make_unique<TChkState>(DataSet, [this](TChkState* item) { StateChanged(item); }));
  if (!FActiveItem) FActiveItem = FItems.back().get();
}

void TChkStateList::SetActiveDataSet(TDataSet* DataSet) {
  if (TChkState* item = Find(DataSet)) {
    FActiveItem = item;
    UpdateState();
  }
}

void TChkStateList::SetLabel(TLabel* Value) {
  Assert(Value != nullptr, "Value=nil");
  FLabel = Value;
  FLabel->ShowHint = true;
  UpdateState();
}

void TChkStateList::SetChildDS(TDataSet* MasterDS, TDataSet* ChildDS) {
  TChkState* item = Find(MasterDS);
  Assert(item != nullptr, "TChkStateList.SetChildDS:\rMasterDS.Name=" + (MasterDS ? MasterDS->Name() : std::string()) +
                              " - not found");
  item->ChildDataSet = ChildDS;
  UpdateState();
}

void TChkStateList::StateChanged(TChkState* Item) {
  // A child's events get through only if the child was also added with AddDataSet, as the entry is
  // what hooks them.
  if (Item == FActiveItem || (FActiveItem && Item->DataSet == FActiveItem->ChildDataSet)) UpdateState();
}

void TChkStateList::UpdateState() {
  if (FItems.empty()) return;
  Assert(FActiveItem != nullptr, "TChkStateList.UpdateState: FActiveItem=nil");
  TDataSet* active = FActiveItem->DataSet;
  if (FOnStateChange) FOnStateChange(active, FActiveItem->State);
  if (!FLabel) return;
  TDataSet* first = active;
  TDataSet* second = nullptr;
  // An explicit child wins. Otherwise an active data set with a master is taken as the detail
  // level: 12 masters and 3 details show as 12 (3).
  if (FActiveItem->ChildDataSet) {
    second = FActiveItem->ChildDataSet;
  } else if (active->MasterSource()) {
    first = active->MasterSource()->DataSet();
    second = active;
  }
  Assert(first != nullptr, "ds1=nil");
  TControl* grid = FGridFinder(first);
  if (!grid) return;
  if (second) {
    TControl* secondGrid = FGridFinder(second);
    FLabel->SetCaption(Format(FDoubleFormat, {RecordCountOf(first), RecordCountOf(second)}));
    FLabel->SetHint(grid->Hint() + " (" + (secondGrid ? secondGrid->Hint() : std::string("''")) + ")");
  } else {
    FLabel->SetCaption(Format(FSingleFormat, {RecordCountOf(first)}));
    FLabel->SetHint(grid->Hint());
  }
}
