// Record counters: a window's label shows how many records its active data
// set holds, and for a two-level selection both counts, the masters' count
// followed by the details' count in brackets. One entry per data set follows
// its open, scroll and execute events.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "DB.h"

class TControl;
class TLabel;
class TOraDataSet;
class TChkStateList;

// The grid that shows a data set, or nil.
using TGridFinder = std::function<TControl*(TDataSet* DataSet)>;
using TChkStateChangeEvent = std::function<void(TDataSet* DataSet, int State)>;

class TChkState : public TObject {
  ZK_CLASS(TChkState, TObject)

 public:
  // Chains the data set's after-open, after-scroll and after-execute
  // events: a handler already there is kept and called first.
  TChkState(TOraDataSet* ADataSet, std::function<void(TChkState*)> Notify);
  ~TChkState() override;
  TChkState(const TChkState&) = delete;
  TChkState& operator=(const TChkState&) = delete;

  TOraDataSet* DataSet;
  TDataSet* ChildDataSet = nullptr;
  int State = 0;

 private:
  void Changed();
  std::function<void(TChkState*)> FNotify;  // the list's callback
  std::shared_ptr<TChkState*> FSelf;  // the chained handlers call the entry only while it lives
};

class TChkStateList : public TObject {
  ZK_CLASS(TChkStateList, TObject)

 public:
  explicit TChkStateList(TGridFinder GridFinder);
  ~TChkStateList() override;

  // The first data set added becomes the active one.
  void AddDataSet(TOraDataSet* DataSet);
  // Nothing when the data set has no entry.
  void SetActiveDataSet(TDataSet* DataSet);
  void SetOnStateChange(TChkStateChangeEvent Handler) { FOnStateChange = std::move(Handler); }
  void SetLabel(TLabel* Value);
  void SetChildDS(TDataSet* MasterDS, TDataSet* ChildDS);
  void UpdateState();

  TLabel* Label() const { return FLabel; }
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  TChkState* Find(TDataSet* DataSet) const;
  void StateChanged(TChkState* Item);

  TGridFinder FGridFinder;
  TChkStateChangeEvent FOnStateChange;
  TLabel* FLabel = nullptr;
  TChkState* FActiveItem = nullptr;
  std::string FSingleFormat;
  std::string FDoubleFormat;
  std::vector<std::unique_ptr<TChkState>> FItems;
};
