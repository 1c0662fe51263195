// TBaseForm, the grid half: grid interfaces, marks, the grid actions, the
// one-pass component setup and the sort orders kept per schema.
#include <algorithm>
#include <array>

#include "ComCtrls.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "LangPack.h"
#include "OraSQL.h"
#include "QSearch.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Ucomcolors.h"
#include "Windows.h"
#include "Wwdbgrid.h"
#include "uBaseForm.h"
#include "uBaseFormSettings.h"
#include "uChkCount.h"
#include "uComFormGFG.h"
#include "uComFunctionsDB.h"
#include "uDialogKitInt.h"
#include "uINIConfig.h"
#include "uQLXRes.h"
#include "uScrollComponents.h"
#include "uTDBGridInterface_IMPL.h"

namespace {

// The window busy for the time of a call.
class TBusyScope {
 public:
  // The window is disabled for the whole life of the object, and the destructor enables it again
  // on each way out. A marking run that throws therefore cannot leave the window disabled.
  explicit TBusyScope(TBaseForm* Form) : FForm(Form) { FForm->SetBusy(true); }
  ~TBusyScope() { FForm->SetBusy(false); }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  TBaseForm* FForm;
};

// Its controls disabled for the time of a call.
class TControlsDisabled {
 public:
  // Pairs DisableControls with EnableControls. The controls stay detached while a refresh moves
  // the cursor, and they are attached again even when the refresh throws. DataSet must not be null
  // and must outlive the object.
  explicit TControlsDisabled(TDataSet* DataSet) : FDataSet(DataSet) { FDataSet->DisableControls(); }
  ~TControlsDisabled() { FDataSet->EnableControls(); }
  TControlsDisabled(const TControlsDisabled&) = delete;
  TControlsDisabled& operator=(const TControlsDisabled&) = delete;

 private:
  TDataSet* FDataSet;
};

// The tests run from cheap to dependent: a null or closed data set is turned down before IsEmpty
// is asked. Callers use this as their single guard for "there is a current row to work on".
bool HasRecords(const TDataSet* DataSet) { return DataSet && DataSet->Active() && !DataSet->IsEmpty(); }

// A call block or an anonymous PL/SQL block rather than a plain query.
bool IsPLSQL(const TOraQuery* Query) {
  // The text is trimmed first because both prefix tests look at its very beginning, so a leading
  // line break would otherwise hide a BEGIN. StartsText ignores case, so "begin" and "Declare"
  // count as well.
  const std::string text = Trim(Query->SQL().Text());
  return SQLParseCall(text).has_value() || StartsText("BEGIN", text) || StartsText("DECLARE", text);
}

// The navigator's pictures from the resource library, in button order.
void LoadToolGlyphs(TDBNavigator* Navigator) {
  // The position in the array is the button's index and the value is its bitmap's number, and the
  // numbers are not in sequence. Index 4 takes resource 106, index 6 takes 107 and index 9 takes
  // 105. SetNavigatorHints fills ten hints by the same button index, so the two lists must be
  // changed together.
  static constexpr std::array<int, 10> Resources{101, 102, 103, 104, 106, 108, 107, 109, 110, 105};
  QLXRes::HQLXRes library = QLXResHandle();
  for (size_t i = 0; i < Resources.size(); ++i) {
    // Cleared before the library is asked, so a missing library or bitmap leaves an empty glyph
    // here, not the previous picture.
    Navigator->Glyphs[i].Clear();
    if (library && library->FindBitmap(Resources[i])) Navigator->Glyphs[i] = TBitmap(Resources[i]);
  }
}

// The field types whose values the grid dialogs can work on.
bool IsOperableType(TFieldType Type) { return Type != ftUnknown && Type != ftWideMemo && Type != ftAggregate; }

// Compares pointers, not names, and gives -1 for a null field or one that belongs to another data
// set. Find relies on -1 being outside the range of valid indexes.
int FieldIndex(TDataSet* DataSet, TField* Field) {
  for (int i = 0; i < DataSet->FieldCount(); ++i)
    if (DataSet->Fields()[i] == Field) return i;
  return -1;
}

}  // namespace

// --- Designed content ------------------------------------------------------------------

void TBaseForm::CreateDesignedActions() {
  FrmQSearch1 = new TFrmQSearch(this);
  FrmQSearch1->SetName("FrmQSearch1");
  FrmQSearch1->SetParent(this);
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  // Every action made here is owned by the window and joins ActionList1, which LoadCaptions later
  // walks. Image is a position in ImageList1 as LoadImages fills it, and -1 means no picture.
  auto addAction = [this](const std::string& Name, TShortCut Key, int Image, TNotifyEvent Execute) {
    auto* action = new TAction(this);
    action->SetName(Name);
    action->SetActionList(ActionList1);
    action->SetShortCut(Key);
    action->ImageIndex = Image;
    action->OnExecute = std::move(Execute);
    return action;
  };
  // A null Action makes a separator, whose caption is "-". An item with an action starts with an
  // empty caption and takes its text, picture and shortcut from the action, so LoadCaptions sets
  // texts on the actions and not on the items.
  auto addItem = [this](const std::string& Name, TAction* Action) {
    TMenuItem* item = NewItem(this, Action ? std::string() : "-");
    item->SetName(Name);
    if (Action) item->SetAction(Action);
    PopupMenu1->Items()->Add(item);
    return item;
  };
  // Turns a cursor method of TDataSet into an action handler. Step is a member pointer; the inner
  // lambda gets the data set in its Sender parameter, casts it back and calls the method. For
  // pNext, NavigateSelectedGrid finds the selected grid's data set and this ends in
  // dataSet->Next().
  auto navigate = [this](void (TDataSet::*Step)()) {
    return [this, Step](TObject*) { NavigateSelectedGrid([Step](TObject* DataSet) { (static_cast<TDataSet*>(DataSet)->*Step)(); }); };
  };
  const TShiftState ctrlAlt = ssCtrl | ssAlt;
  pFind = addAction("pFind", ShortCut('F', ssCtrl), 0, [this](TObject*) { Find(); });
  pSort = addAction("pSort", ShortCut('S', ssCtrl), 1, [this](TObject*) { Sort(); });
  pReport = addAction("pReport", ShortCut('R', ssCtrl), 2, [this](TObject*) { Report(); });
  pFilter = addAction("pFilter", ShortCut('A', ssCtrl), 8, [this](TObject*) { Filter(); });
  pFirst = addAction("pFirst", ShortCut('F', ctrlAlt), 3, navigate(&TDataSet::First));
  pPrev = addAction("pPrev", ShortCut('P', ctrlAlt), 4, navigate(&TDataSet::Prior));
  pNext = addAction("pNext", ShortCut('N', ctrlAlt), 5, navigate(&TDataSet::Next));
  pLast = addAction("pLast", ShortCut('L', ctrlAlt), 6, navigate(&TDataSet::Last));
  pRefresh = addAction("pRefresh", ShortCut('R', ctrlAlt), 7, navigate(&TDataSet::Refresh));
  EmptyAction = addAction("EmptyAction", ShortCut(VK_DELETE, ssCtrl), -1, [](TObject*) {});
  EmptyAction1 = addAction("EmptyAction1", ShortCut(VK_DELETE, ssCtrl | ssShift), -1, [](TObject*) {});
  // The find action updates the grid actions once per idle pass; on the
  // action itself, so that a descendant's list handler leaves it working.
  pFind->OnUpdate = [this](TObject*) { ActionList1Update(); };

  pFind1 = addItem("pFind1", pFind);
  pSort1 = addItem("pSort1", pSort);
  pReport1 = addItem("pReport1", pReport);
  pFilter1 = addItem("pFilter1", pFilter);
  N1 = addItem("N1", nullptr);
  pFirst1 = addItem("pFirst1", pFirst);
  pPrev1 = addItem("pPrev1", pPrev);
  pNext1 = addItem("pNext1", pNext);
  pLast1 = addItem("pLast1", pLast);
  pRefresh1 = addItem("pRefresh1", pRefresh);
}

// The pop-up menu belongs to the grids: over anything else it stays shut.
void TBaseForm::GridPopupMenuPopup(TObject* Sender) {
  // Abort raises the silent exception, which stops the menu from opening without showing an error.
  // The kept handler runs after this test, so it can count on an active grid.
  if (!GetActiveGrid()) Abort();
  if (FKeptPopup) FKeptPopup(Sender);
}

// GetActiveGrid is asked first because GetActiveGridDataSet goes through GetSelectedGrid, which
// shows a message when no grid is active. Without this test the idle pass would keep asking the
// operator to select a table.
void TBaseForm::ActionList1Update() { UpdateGridActions(GetActiveGrid() ? GetActiveGridDataSet() : nullptr); }

// Finds the data set of the selected grid and hands it to Step as the Sender. The catch covers the
// lookup alone: an error in the step itself, such as a failed Refresh, goes on to the caller. With
// no grid or no data set nothing happens beyond the message GetSelectedGrid or GetGridDataSet has
// shown.
void TBaseForm::NavigateSelectedGrid(TNotifyEvent Step) {
  TDataSet* dataSet = nullptr;
  try {
    if (TCustomGrid* grid = GetSelectedGrid()) dataSet = GetGridDataSet(grid);
  } catch (const Exception&) {
    return;
  }
  if (dataSet) Step(dataSet);
}

// --- Grids -------------------------------------------------------------------------------

TCustomGrid* TBaseForm::GetActiveGrid() { return dynamic_cast<TCustomGrid*>(ActiveControl()); }

TCustomGrid* TBaseForm::GetSelectedGrid() {
  TCustomGrid* grid = GetActiveGrid();
  if (!grid) ShowMessageKind(CaseMessageTxt(TranslateAplText(rstr_SelectTable), "Select the table"), mkConfirmation);
  return grid;
}

IDBGrid* TBaseForm::GetGridIntf(TControl* Grid) const {
  auto* control = dynamic_cast<TWinControl*>(Grid);
  // Gives nil also while the list of interfaces does not exist yet, so it can be called early in
  // the window's creation. Grids for which CreateGridIntf made no interface are looked up here and
  // give nil too.
  return control && FGridInterfaces ? FGridInterfaces->FindByGrid(control) : nullptr;
}

TDataSet* TBaseForm::GetGridDataSet(TCustomGrid* Grid) {
  try {
    IDBGrid* intf = GetGridIntf(Grid);
    return intf ? intf->GetDataSet() : nullptr;
  } catch (const Exception& E) {
    ShowMessageKind(E.Message(), mkError);
    return nullptr;
  }
}

TDataSet* TBaseForm::GetActiveGridDataSet() {
  TCustomGrid* grid = GetSelectedGrid();
  return grid ? GetGridDataSet(grid) : nullptr;
}

// Matches by the data set the grid shows now and takes the first hit in component order. When two
// grids show one data set, the one created earlier is returned, and that is the grid FormShow
// focuses and Report passes on as the detail.
TCustomGrid* TBaseForm::FindGridByDataSet(TDataSet* DataSet) {
  if (!DataSet) return nullptr;
  // Asked on every scroll of a counted data set: the class reference tells a
  // grid from the window's other components faster than a dynamic cast.
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* component = Components(i);
    if (!component->Is<TCustomDBGrid>()) continue;
    auto* grid = static_cast<TCustomDBGrid*>(component);
    if (grid->DataSet() == DataSet) return grid;
  }
  return nullptr;
}

// Collects the data sets shown in grids whose MasterSource leads to Master, then chooses among
// them. With details A and B, where B is the current data set, the answer is B; if neither is the
// current or the master data set, it is A, the first in component order. A detail that no grid
// shows is not found.
TDataSet* TBaseForm::GetDetailDataSet(TDataSet* Master) {
  std::vector<TDataSet*> details;
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* grid = dynamic_cast<TCustomDBGrid*>(Components(i));
    TDataSet* dataSet = grid ? grid->DataSet() : nullptr;
    if (dataSet && dataSet->MasterSource() && dataSet->MasterSource()->DataSet() == Master) details.push_back(dataSet);
  }
  // Either of the two may be null. That is harmless to the search, since a null data set is never
  // put into details.
  for (TDataSet* preferred : {FCurrentDataSet, FMasterDataSet})
    if (std::ranges::find(details, preferred) != details.end()) return preferred;
  return details.empty() ? nullptr : details.front();
}

void TBaseForm::SetCurrentDataSet(TDataSet* DataSet) {
  // Setting the same data set again does nothing, so BeforeSetCurrentDataSet and the counter run
  // on a real change only.
  if (DataSet == FCurrentDataSet) return;
  // Called before the field changes, so a descendant's hook still sees the old data set in
  // CurrentDataSet() and the new one in its argument.
  BeforeSetCurrentDataSet(DataSet);
  FCurrentDataSet = DataSet;
  if (!FRecordCounter) return;  // before the window is made
  // The counter must know the new data set before it is told to update, or it would show the state
  // of the old one.
  FRecordCounter->SetActiveDataSet(DataSet);
  FRecordCounter->UpdateState();
}

void TBaseForm::DynamicAssignGridIntClass(TCustomGrid* Grid, TGridInterfacedClass& Class) {
  // TGridInterfaced stands for "no interface class known", and the callers test for it. A
  // descendant with another kind of grid overrides this method and sets Class for that grid;
  // TDBGrid and its descendants are served here.
  Class = Grid->Is<TDBGrid>() ? TGridInterfacedClass::Of<TDBGridIntObj>() : TGridInterfacedClass::Of<TGridInterfaced>();
}

// Asks the virtual method for the class and reports the one case where a missing class is treated
// as an error: a grid that is a TwwDBGrid or lies inside one. Other grids without a class pass
// silently, and CreateGridIntf then gives them no interface.
void TBaseForm::AssignInterfacedClass(TCustomGrid* Grid, TGridInterfacedClass& Class) {
  DynamicAssignGridIntClass(Grid, Class);
  if (!(Class == TGridInterfacedClass::Of<TGridInterfaced>())) return;
  const TControl* wwGrid = Grid;
  // The class is compared by name, first on the grid and then on its parent. The parent may be
  // null, so the next line tests it before asking for its class name.
  if (!SameText(wwGrid->ClassName(), "TwwDBGrid")) wwGrid = Grid->Parent();
  if (!wwGrid || !SameText(wwGrid->ClassName(), "TwwDBGrid")) return;
  const std::string cls = wwGrid->ClassName();
  ShowError(CaseMessageTxt(
      "TBaseForm.AssignInterfacedClass: Класс интерфейса для компонента \"" + cls + "\" не определен.\r\n"
          "Переопределите процедуру TBaseForm.DynamicAssignGridIntClass",
      "TBaseForm.AssignInterfacedClass: The class of the interface for the component \"" + cls +
          "\" is not defined.\r\nReassign TBaseForm.DynamicAssignGridIntClass procedure!"));
}

IDBGrid* TBaseForm::CreateGridIntf(TCustomGrid* Grid) {
  if (!Grid->Is<TCustomDBGrid>()) return nullptr;
  // Preset to the "none" class so that an override which leaves the parameter untouched still
  // gives a defined result, namely no interface.
  TGridInterfacedClass cls = TGridInterfacedClass::Of<TGridInterfaced>();
  AssignInterfacedClass(Grid, cls);
  if (cls == TGridInterfacedClass::Of<TGridInterfaced>()) return nullptr;
  return FGridInterfaces->GetItem(FGridInterfaces->Add(cls.Create(Grid)));
}

// --- Marks --------------------------------------------------------------------------------

bool TBaseForm::GetCheckFldValue(TField* Field) { return ::GetCheckFldValue(Field); }

void TBaseForm::SetCheckFldValue(TField* Field, bool Value) { ::SetCheckFldValue(Field, Value); }

// Does the whole edit of one row: Edit, change the mark, Post. The value goes through the virtual
// GetCheckFldValue and SetCheckFldValue, so a descendant can store marks in another form without
// repeating this sequence. A null data set raises, while an empty or read-only one is left alone.
void TBaseForm::SetRCheck(TDataSet* DataSet) {
  if (!DataSet) throw Exception("TBaseForm.SetRCheck: \r\nDS = nil");
  if (DataSet->IsEmpty()) return;
  if (auto* oraDataSet = dynamic_cast<TOraDataSet*>(DataSet); oraDataSet && oraDataSet->ReadOnly()) return;
  DataSet->Edit();
  // TDataSet::Edit turns into an insert when there is no row to edit. Cancel drops that new row;
  // without it, Post would try to add a record holding just a mark.
  if (DataSet->State() == dsInsert) {  // there was no current record
    DataSet->Cancel();
    return;
  }
  TField* mark = DataSet->FieldByName(CheckFieldName);
  SetCheckFldValue(mark, !GetCheckFldValue(mark));
  DataSet->Post();
}

bool TBaseForm::DoCheckIfNeed(TField* Field) {
  if (!Field) throw Exception("TBaseForm.DoCheckIfNeed: \r\n fld = nil");
  // Field names are compared without regard to case, so "RCheck" matches "RCHECK". Another field
  // gives false and changes nothing, and the caller can then treat the click as its own.
  if (!SameText(Field->FieldName(), CheckFieldName)) return false;
  if (!Field->DataSet()) throw Exception("TBaseForm.DoCheckIfNeed: \r\n fld.DataSet = nil");
  SetRCheck(Field->DataSet());
  return true;
}

bool TBaseForm::CheckByKey(WORD Key, TDataSet* DataSet) {
  if (Key != VK_SPACE) return false;
  // SetRCheck raises if the data set has rows but lacks the mark field. SettDBGrid therefore
  // attaches the key handler just to grids whose data set has that field, and a descendant calling
  // this directly must see to it as well.
  SetRCheck(DataSet);
  return true;
}

void TBaseForm::GridKeyDown(TObject* Sender, WORD& Key, TShiftState) {
  // A Sender that is not a grid becomes null in the cast, and GetGridDataSet answers null for it,
  // so no separate test is needed.
  if (TDataSet* dataSet = GetGridDataSet(dynamic_cast<TCustomGrid*>(Sender))) CheckByKey(Key, dataSet);
}

void TBaseForm::GridCellClick(TWinControl*, TField* Field) {
  // DoCheckIfNeed raises on a null field, so a click that hits no field is filtered out here. So
  // are clicks on a closed or empty data set.
  if (Field && HasRecords(Field->DataSet())) DoCheckIfNeed(Field);
}

void TBaseForm::CheckAll(TControl* Grid) {
  IDBGrid* intf = GetGridIntf(Grid);
  // FindField gives null for a missing field where FieldByName would raise, which is why a grid
  // without marks ends in a beep and not in an error. The DoCheckAll family makes no such test and
  // expects an interface that is not null.
  if (intf && intf->GetDataSet() && intf->GetDataSet()->FindField(CheckFieldName)) DoCheckAll(intf);
  else MessageBeep(0);
}

void TBaseForm::UnCheckAll(TControl* Grid) {
  IDBGrid* intf = GetGridIntf(Grid);
  if (intf && intf->GetDataSet() && intf->GetDataSet()->FindField(CheckFieldName)) DoUnCheckAll(intf);
  else MessageBeep(0);
}

void TBaseForm::InvertCheck(TControl* Grid) {
  IDBGrid* intf = GetGridIntf(Grid);
  if (intf && intf->GetDataSet() && intf->GetDataSet()->FindField(CheckFieldName)) DoInvertCheck(intf);
  else MessageBeep(0);
}

void TBaseForm::DoCheckAll(IDBGrid* Intf) { DoCheck(Intf, rkCheckAll); }
void TBaseForm::DoUnCheckAll(IDBGrid* Intf) { DoCheck(Intf, rkUncheckAll); }
void TBaseForm::DoInvertCheck(IDBGrid* Intf) { DoCheck(Intf, rkInvert); }

// Common path of the three mass operations on a grid. The window is made busy first, then
// IsServerRCheck decides between the interface's Ex methods, which are given the window's
// procedures, and its plain ones. A CheckType other than rkCheckAll and rkUncheckAll is treated as
// an inversion in both branches.
void TBaseForm::DoCheck(IDBGrid* Intf, int CheckType) {
  TBusyScope busy(this);
  if (IsServerRCheck(Intf->GetDataSet(), CheckType)) {
    TRCheckProc proc = GetServerRCheckProc(CheckType);
    TRCheckNotify notify = GetServerRCheckNotify(CheckType);
    if (CheckType == rkCheckAll) Intf->CheckAllEx(proc, notify);
    else if (CheckType == rkUncheckAll) Intf->UncheckAllEx(proc, notify);
    else Intf->InvertChecksEx(proc, notify);
    return;
  }
  if (CheckType == rkCheckAll) Intf->CheckAll();
  else if (CheckType == rkUncheckAll) Intf->UncheckAll();
  else Intf->InvertChecks();
}

void TBaseForm::CheckAllInDataSet(TDataSet* Query, uint8_t Flag) { DoCheckInDataSet(Query, rkCheckAll, Flag); }

void TBaseForm::UnCheckAllInDataSet(TDataSet* Query, uint8_t Flag) { DoCheckInDataSet(Query, rkUncheckAll, Flag); }

// The counterpart of DoCheck for a data set that needs no grid. The choice between server and
// client is made by the same virtual method, so a descendant's override acts on both paths.
void TBaseForm::DoCheckInDataSet(TDataSet* Query, int CheckType, uint8_t Flag) {
  TBusyScope busy(this);
  const auto kind = static_cast<uint8_t>(CheckType);
  if (IsServerRCheck(Query, CheckType))
    RunMySelect(Query, kind, GetServerRCheckNotify(CheckType), GetServerRCheckProc(CheckType), CheckFieldName, Flag);
  else
    RunSelectDS(Query, kind, CheckFieldName, Flag);
}

// By default a kind is marked on the server exactly when GetServerRCheckProc supplies a procedure
// for it. This class supplies none, so its windows mark through the client. Overriding
// GetServerRCheckProc is enough to switch one kind over; override this method too when the answer
// depends on the query.
bool TBaseForm::IsServerRCheck(TDataSet*, int CheckType) { return static_cast<bool>(GetServerRCheckProc(CheckType)); }

TRCheckProc TBaseForm::GetServerRCheckProc(int) { return {}; }

TRCheckProc TBaseForm::GetServerRCheckNotify(int) { return {}; }

// --- Grid actions -----------------------------------------------------------------------------

void TBaseForm::Find() {
  auto* grid = dynamic_cast<TCustomDBGrid*>(GetSelectedGrid());
  TDataSet* dataSet = grid ? GetGridDataSet(grid) : nullptr;
  if (!HasRecords(dataSet)) return;
  int index = FieldIndex(dataSet, grid->SelectedField());
  // The search starts from the selected column. The index is read again afterwards and checked
  // against the field count, because -1 is possible when the grid has no selected field in this
  // data set.
  _FindByDBGridExB(dataSet, grid->Hint(), index);
  if (index >= 0 && index < dataSet->FieldCount()) RememberFindField(dataSet->Fields()[index]);
}

void TBaseForm::RememberFindField(TField* Field) {
  // Keeps the rule of one remembered field per data set: a field already in the list stays,
  // otherwise the data set's former field is removed before the new one is added. After finding by
  // NAME and then by CODE in one data set, FindField gives CODE.
  if (std::ranges::find(FFindFields, Field) != FFindFields.end()) return;
  std::erase_if(FFindFields, [Field](TField* kept) { return kept->DataSet() == Field->DataSet(); });
  FFindFields.push_back(Field);
}

TField* TBaseForm::FindField(TDataSet* DataSet) const {
  auto it = std::ranges::find_if(FFindFields, [DataSet](TField* kept) { return kept->DataSet() == DataSet; });
  return it == FFindFields.end() ? nullptr : *it;
}

void TBaseForm::Sort() {
  TCustomGrid* grid = GetSelectedGrid();
  if (!grid) return;
  // Sorting works on a TOraQuery, since it rewrites the query's order. Any other data set, and
  // also a null one after a failed lookup, leads to the message.
  if (auto* query = dynamic_cast<TOraQuery*>(GetGridDataSet(grid)))
    _SortDBGridB(query, grid->Hint());
  else
    ShowMessageKind(TranslateAplText(rstr_msg_ImpossibleDatasForSorting), mkConfirmation);
}

void TBaseForm::Report() {
  TCustomGrid* grid = GetSelectedGrid();
  TDataSet* dataSet = grid ? GetGridDataSet(grid) : nullptr;
  if (!HasRecords(dataSet)) return;
  // A detail found here makes the report a two-level one. Its grid is looked up as well, because
  // RunGridReport takes the detail's data set and title from a grid.
  TDataSet* detail = GetDetailDataSet(dataSet);
  RunGridReport(grid, detail ? FindGridByDataSet(detail) : nullptr);
}

void TBaseForm::RunGridReport(TCustomGrid* Grid1, TCustomGrid* Grid2, const std::string& Title) {
  Assert(Grid1 != nullptr, "grid1 = nil");
  TDataSet* dataSet1 = GetGridDataSet(Grid1);
  if (dataSet1 && dataSet1->IsEmpty()) return;
  auto* dbGrid1 = dynamic_cast<TCustomDBGrid*>(Grid1);
  // The data source is noted before the report and set again after a two-level one, so the master
  // grid is back on its own source whatever GridReport did to it.
  TDataSource* source1 = dbGrid1 ? dbGrid1->DataSource() : nullptr;
  GridReport(dataSet1, Grid2 ? GetGridDataSet(Grid2) : nullptr, Grid1->Hint(), Grid2 ? Grid2->Hint() : std::string(),
             Title.empty() ? Caption() : Title);
  if (Grid2 && dbGrid1) dbGrid1->SetDataSource(source1);
}

void TBaseForm::RunMasterDetailReport(TCustomGrid* Grid1, TCustomGrid* Grid2) {
  if (Grid1 && Grid2 && HasRecords(GetGridDataSet(Grid1))) RunGridReport(Grid1, Grid2, Caption());
}

void TBaseForm::Filter() {
  TCustomGrid* grid = GetSelectedGrid();
  IDBGrid* intf = grid ? GetGridIntf(grid) : nullptr;
  if (!intf) return;
  const bool main = intf->GetDataSet() == MainQuery;
  // The state handed to the dialog is 2 when nothing is known, which holds for any grid not on
  // MainQuery, 1 when MainQuery was last left filtered and 0 when it was not. With
  // FilterStateUnknown false and MainFiltered true it is 1. Afterwards just the value 1 counts as
  // filtered.
  uint8_t state = !main || FilterStateUnknown ? 2 : MainFiltered ? 1 : 0;
  _FilterByDBGridD(state, intf, grid->Hint());
  if (main) MainFiltered = state == 1;
}

void TBaseForm::UpdateGridActions(TDataSet* DataSet) {
  // Bof and Eof are both true when there are no rows and also when the data set is closed, so one
  // test covers both. A null data set, passed when no grid is active, hides the actions as well.
  const bool withRows = DataSet && !(DataSet->Bof() && DataSet->Eof());
  pFind->SetVisible(withRows);
  pReport->SetVisible(withRows);
}

// Finds the row again by the value of the first field, so it suits data sets whose first field
// identifies the row. The value and the name are copied before Refresh, which may move the cursor
// to another row. When the value is null, or Locate finds no match, the cursor stays where Refresh
// left it.
void TBaseForm::RefreshKeepPosition(TDataSet* DataSet) {
  TField* first = DataSet->Fields()[0];
  const Variant value = first->Value();
  const std::string name = first->FieldName();
  TControlsDisabled disabled(DataSet);
  DataSet->Refresh();
  if (!value.IsNull()) DataSet->Locate(name, value, {loPartialKey});
}

void TBaseForm::RefreshToLast(TDataSet* DataSet) {
  TControlsDisabled disabled(DataSet);
  DataSet->Refresh();
  DataSet->Last();
}

// --- Component setup ---------------------------------------------------------------------------

void TBaseForm::SetupComponents() {
  // Macros come before the pass because SettDBGrid may prepare a grid's query through IsPlainSQL.
  // A query whose macros were still unset could fail there and bring up an error box.
  for (int i = 0; i < OraQueryEntry->GetCount(); ++i)
    PrepareDataSetMacros(static_cast<TOraQuery*>(OraQueryEntry->GetComponent(i)));
  RegisterScrollEvents();
  ScrollComponents->Scroll();
  UnregisterScrollEvents();
}

void TBaseForm::PrepareDataSetMacros(TOraQuery* Query) {
  for (const auto& macro : Query->Macros()) PrepareQueryMacros(Query, macro.get());
}

void TBaseForm::RegisterScrollEvents() {
  ScrollComponents->AddEvent(TCustomGrid::StaticClass(), {this, &TBaseForm::ScrollGrid});
  ScrollComponents->AddEvent(TToolBar::StaticClass(), {this, &TBaseForm::ScrollToolBar});
  ScrollComponents->AddEvent(TDBNavigator::StaticClass(), {this, &TBaseForm::ScrollNavigator});
  ScrollComponents->AddEvent(TLabel::StaticClass(), {this, &TBaseForm::ScrollLabel});
  ScrollComponents->AddEvent(TCustomEdit::StaticClass(), {this, &TBaseForm::ScrollEdit});
  ScrollComponents->AddEvent(TOraQuery::StaticClass(), {this, &TBaseForm::ScrollDataSet});
  // Queries get a second handler besides ScrollDataSet, but just when keeping sort orders is
  // switched on for this schema. The schema must therefore be known before the setup runs.
  if (GetSaveOrderBy(Shema)) ScrollComponents->AddEvent(TOraQuery::StaticClass(), {this, &TBaseForm::ScrollSortOrder});
}

void TBaseForm::UnregisterScrollEvents() {
  ScrollComponents->DelEvent(TCustomGrid::StaticClass(), {this, &TBaseForm::ScrollGrid});
  ScrollComponents->DelEvent(TToolBar::StaticClass(), {this, &TBaseForm::ScrollToolBar});
  ScrollComponents->DelEvent(TDBNavigator::StaticClass(), {this, &TBaseForm::ScrollNavigator});
  ScrollComponents->DelEvent(TLabel::StaticClass(), {this, &TBaseForm::ScrollLabel});
  ScrollComponents->DelEvent(TCustomEdit::StaticClass(), {this, &TBaseForm::ScrollEdit});
  ScrollComponents->DelEvent(TOraQuery::StaticClass(), {this, &TBaseForm::ScrollDataSet});
  // Removed without asking the setting again, so a setting changed during the pass cannot decide
  // whether the handler stays registered.
  ScrollComponents->DelEvent(TOraQuery::StaticClass(), {this, &TBaseForm::ScrollSortOrder});
}

// The handlers cast without a check. Each one relies on being registered in RegisterScrollEvents
// for the very class it casts to, so the two places must be changed together.
void TBaseForm::ScrollGrid(TComponent* C) { SettDBGrid(static_cast<TCustomGrid*>(C)); }
void TBaseForm::ScrollToolBar(TComponent* C) { SetupToolBar(static_cast<TToolBar*>(C)); }
void TBaseForm::ScrollNavigator(TComponent* C) { SetupDBNavigator(static_cast<TDBNavigator*>(C)); }
void TBaseForm::ScrollLabel(TComponent* C) { SetupLabel(static_cast<TLabel*>(C)); }
void TBaseForm::ScrollEdit(TComponent* C) { SetupEdit(static_cast<TCustomEdit*>(C)); }
void TBaseForm::ScrollDataSet(TComponent* C) { SetupDataSet(static_cast<TDataSet*>(C)); }
void TBaseForm::ScrollSortOrder(TComponent* C) { RestoreSortOrder(static_cast<TOraQuery*>(C)); }

void TBaseForm::SettDBGrid(TCustomGrid* Grid) {
  Grid->OnMouseWheel = [this](TObject* Sender, TShiftState Shift, int WheelDelta, bool& Handled) {
    GridMouseWheel(Sender, Shift, WheelDelta, Handled);
  };
  auto* dbGrid = dynamic_cast<TCustomDBGrid*>(Grid);
  // Grids without an interface skip this whole block: no cell drawing, marks, counter or SQL
  // filter. They still get the wheel handler above and, if they have a data set, the field tags
  // below.
  if (IDBGrid* intf = CreateGridIntf(Grid)) {
    TDBGridOptions options = intf->GetOptions();
    intf->SetOptions(options.Exclude(dgEditing).Exclude(dgTabs).Include(dgAlwaysShowSelection));
    intf->SetCheckFieldName("RCHECK");
    intf->GetFont().Style = 0;
    // A handler is set here only where none exists, and the key and click handlers follow the same
    // rule. A window that assigned its own beforehand keeps it and then has to draw or toggle the
    // marks itself.
    if (!intf->GetOnDrawColumnCell())
      intf->SetOnDrawColumnCell([this](TWinControl*, TCanvas& Canvas, TGridDrawState State, const TRect& Rect,
                                       TField* Field) { return DrawGridCell(Canvas, Field, State, Rect); });
    TDataSet* dataSet = intf->GetDataSet();
    if (TField* mark = dataSet ? dataSet->FindField(CheckFieldName) : nullptr) {
      if (mark->DisplayName() == TranslateAplText(rstrIntoReport)) mark->DisplayWidth = 7;
      if (!intf->GetOnKeyDown())
        intf->SetOnKeyDown([this](TObject* Sender, WORD& Key, TShiftState Shift) { GridKeyDown(Sender, Key, Shift); });
      if (!intf->GetOnCellClick())
        intf->SetOnCellClick([this](TWinControl* G, TField* Field) { GridCellClick(G, Field); });
    }
    if (intf->GetDataSource() && dataSet) {
      if (auto* oraDataSet = dynamic_cast<TOraDataSet*>(dataSet)) FRecordCounter->AddDataSet(oraDataSet);
      auto* query = dynamic_cast<TOraQuery*>(dataSet);
      // Worked out even when SQLFilterAllowed is false, so a query that cannot be prepared is
      // reported during setup in either case.
      const bool plain = query && IsPlainSQL(query);
      if (plain && SQLFilterAllowed) FSQLFilters.push_back(std::make_unique<TDBGridOfQuery>(this, intf));
    }
  }
  if (dbGrid && dbGrid->DataSet()) SetFieldOperationsTags(dbGrid->DataSet());
}

// Whether the query prepares as a plain query (not a PL/SQL block); a
// preparation error is shown. A query that was not prepared is left so.
bool TBaseForm::IsPlainSQL(TOraQuery* Query) {
  // An active query counts as prepared. Remembering this lets the end of the method release just
  // the preparation made here. If Prepare throws, the error is shown and the query counts as not
  // plain, so it gets no filter buttons.
  const bool wasPrepared = Query->Prepared() || Query->Active();
  bool plain = false;
  try {
    if (!wasPrepared) Query->Prepare();
    plain = !IsPLSQL(Query);
  } catch (const Exception& E) {
    SettDBGridError(Query, E);
  }
  if (!wasPrepared && Query->Prepared()) Query->UnPrepare();
  return plain;
}

void TBaseForm::GridMouseWheel(TObject* Sender, TShiftState, int WheelDelta, bool& Handled) {
  try {
    auto* grid = dynamic_cast<TCustomDBGrid*>(Sender);
    TDataSet* dataSet = grid ? grid->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active()) return;
    // One wheel event moves the current record by one row, whatever the size of WheelDelta. Zero
    // counts as downward. Without an active data set the method returns earlier and leaves Handled
    // as it was.
    if (WheelDelta <= 0) dataSet->Next();
    else dataSet->Prior();
    Handled = true;
  } catch (const Exception&) {
    // An error while moving, for instance from posting a pending edit, is swallowed here and the
    // event is reported as not handled.
    Handled = false;
  }
}

void TBaseForm::SettDBGridError(TOraQuery* DataSet, const Exception& E) {
  std::string text = "\"" + UpperCase(DataSet->Name()) + "\"\r\n\r\n" +
                     CaseMessageTxt("TBaseForm.SettDBGrid: Ошибка исполнения: ", "TBaseForm.SettDBGrid: Error of  executing: ") +
                     Name() + "." + DataSet->Name() + ".Prepare:\r\n\r\n" + Trim(E.Message()) + "\r\n\r\n" +
                     CaseMessageTxt("Возможные причины ошибки:", "Possible reasons of error:") + "\r\n1 - " +
                     CaseMessageTxt("Таблица или просмотр не существует;", "Table or view does not exist; ") +
                     CaseMessageTxt("Неверно выбрана база данных;", "Data base is not correctly selected; ");
  if (GetDbgCAN())
    text += "\r\n" +
            CaseMessageTxt(
                "2 - Права пользователя на соответствующие таблицы или просмотры БД не определены;\r\n"
                "3 - Некорректный SQL текст:\r\n   а) Схема для порсмотра или таблицы не определена;\r\n"
                "   б) Макросы не определены (пререкройте процедуру \"PrepareQueryMacros\" );",
                "2 - The user rights for DB tables or views is not defined;\r\n3 - The incorrect SQL text:\r\n"
                "   a) The scheme for table or view is not defined;\r\n"
                "   b) The macro is not defined (Reassign \"PrepareQueryMacros\" procedure);") +
            "\r\n\r\n---debug" + std::string(100, '-') + "\r\n\r\n" + DescribeDataSet(DataSet);
  ShowMessageKind(text, mkError);
}

std::string TBaseForm::DescribeDataSet(TOraDataSet* DataSet) {
  std::string text = CaseMessageTxt("компонент: \"", "component: \"") + DataSet->Name() + "\"\r\n\r\nSQL:\r\n\r\n" +
                     DataSet->FinalSQL() + "\r\n";
  if (DataSet->Macros().Count() == 0) return text;
  text += CaseMessageTxt("макросы:", "macros:") + "\r\n\r\n";
  for (const auto& macro : DataSet->Macros()) text += macro->Name() + " = " + macro->Value() + "\r\n";
  return text;
}

void TBaseForm::SetupDataSet(TDataSet* DataSet) {
  // Blocks deletion at the data set itself, so the navigator's delete button is stopped as well as
  // the keyboard. A window that must allow deletion assigns its own BeforeDelete before the setup
  // pass, and that handler is kept.
  if (!DataSet->BeforeDelete) DataSet->BeforeDelete = [this](TDataSet* D) { AbortBeforeDelete(D); };
}

// The silent exception raised in BeforeDelete cancels the deletion and shows no message. An
// override that returns normally lets the deletion go ahead.
void TBaseForm::AbortBeforeDelete(TDataSet*) { Abort(); }

void TBaseForm::SetupToolBar(TToolBar* ToolBar) { ToolBar->Wrapable = false; }

void TBaseForm::SetupEdit(TCustomEdit* Edit) {
  // A disabled edit is marked by colour alone. One that is enabled but read-only beeps on each key
  // press, unless it already has a key handler.
  if (!Edit->Enabled()) Edit->Color = clDisabled;
  else if (Edit->ReadOnly && !Edit->OnKeyDown) Edit->OnKeyDown = [](TObject*, WORD&, TShiftState) { MessageBeep(0); };
}

void TBaseForm::SetupDBNavigator(TDBNavigator* Navigator) {
  // The hints are already translated when ExcludeFromTranslation is called, so it comes last.
  LoadToolGlyphs(Navigator);
  SetNavigatorHints(Navigator);
  ExcludeFromTranslation(Navigator);
}

void TBaseForm::SetNavigatorHints(TDBNavigator* Navigator) {
  Navigator->Hints.Clear();
  for (auto text : {rstr_to_FirstRec, rstr_to_PriorRec, rstr_to_NextRec, rstr_to_LastRec, rstr_to_Add, rstr_to_Delete,
                    rstr_to_Change, rstr_to_Save, rstr_to_Cancel, rstr_to_RefreshData})
    Navigator->Hints.Add(TranslateAplText(text));
  Navigator->ShowHint = true;
}

// Tells the grid dialogs what they may do with each field: all three
// operations on data fields, only the third on calculated, lookup and mark
// fields.
void TBaseForm::SetFieldOperationsTags(TDataSet* DataSet) {
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()[i];
    const std::string label = field->DisplayLabel();
    // Fields are passed over when they already carry a tag, have a blank label or hold a type the
    // dialogs cannot use. A hidden field is tagged only if RusCharExists accepts its label: a
    // hidden ID labelled "ID" stays at 0 unless that test says otherwise. A tag set by the window
    // beforehand is thus never overwritten.
    if (field->Tag != 0 || Trim(label).empty() || !(field->Visible || RusCharExists(label)) ||
        !IsOperableType(field->DataType()))
      continue;
    const bool thirdOnly = field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup ||
                           SameText(field->FieldName(), CheckFieldName);
    field->Tag = thirdOnly ? MakeFieldOperationsTag({3}) : MakeFieldOperationsTag({1, 2, 3});
  }
}

// --- Cell drawing -----------------------------------------------------------------------------

bool TBaseForm::DrawGridCell(TCanvas& Canvas, TField* Field, TGridDrawState State, const TRect& Rect) {
  const bool empty = Field && Field->DataSet() && Field->DataSet()->IsEmpty();
  // Set before the mark column is tried, and it stays set when the method returns false, so
  // default drawing of a selected cell on an empty data set starts with this brush.
  if (empty) Canvas.Brush.Color = clNotRecord;
  if (DrawRCheckCell(Canvas, Field, Rect)) return true;
  // False leaves the cell to the grid's own drawing. Beyond the mark column, only unselected cells
  // of an empty data set are painted here.
  if ((State & gdSelected) || !empty) return false;
  Canvas.FillRect(Rect);
  Canvas.TextOut(Rect.Left + 1, Rect.Top + 1, Field->DisplayText());
  return true;
}

// The mark column as check boxes: inactive ones on an empty data set.
bool TBaseForm::DrawRCheckCell(TCanvas& Canvas, TField* Field, const TRect& Rect) {
  if (!Field || !SameText(Field->FieldName(), CheckFieldName)) return false;
  const bool empty = !Field->DataSet() || Field->DataSet()->IsEmpty();
  Canvas.Brush.Color = clMainBackground;
  Canvas.FillRect(Rect);
  Canvas.Font.Color = clBlack;
  const std::string box = empty ? "□" : GetCheckFldValue(Field) ? "☑" : "☐";
  // Centres the box, taking its width as 25 pixels. A column 65 wide gives an offset of (65 - 25)
  // / 2 = 20. In a column narrower than 25 the offset is negative, and TextRect clips the sign to
  // the cell.
  Canvas.TextRect(Rect, Rect.Left + (Rect.Width() - 25) / 2, Rect.Top, box);
  return true;
}

// --- Look ---------------------------------------------------------------------------------------

void TBaseForm::LoadImages() {
  TComBaseForm::LoadImages();
  // The position in this array becomes the image index the actions use, and the numbers are not in
  // sequence. Index 3, used by pFirst, is resource 5, and index 8, used by pFilter, is resource 4.
  // A bitmap that is not found adds nothing, so the images after it move down by one index.
  static constexpr std::array<int, 12> Resources{1, 2, 3, 5, 6, 7, 8, 9, 4, 10, 11, 12};
  QLXRes::HQLXRes library = QLXResHandle();
  if (!library) return;
  ImageList1->Clear();
  for (int resource : Resources)
    if (library->FindBitmap(resource)) ImageList1->AddMasked(TBitmap(resource), static_cast<TColor>(0xFF00FF));
}

void TBaseForm::LoadCaptions() {
  TComBaseForm::LoadCaptions();
  const std::array<std::pair<TAction*, TResString>, 9> captions{{{pFind, rstr_to_Search},
                                                                   {pSort, rstr_to_Sort},
                                                                   {pReport, rstrReport},
                                                                   {pFilter, rstr_to_Filter},
                                                                   {pFirst, rstr_to_FirstRec},
                                                                   {pPrev, rstr_to_PriorRec},
                                                                   {pNext, rstr_to_NextRec},
                                                                   {pLast, rstr_to_LastRec},
                                                                   {pRefresh, rstr_to_RefreshData}}};
  for (const auto& [action, text] : captions) {
    action->SetCaption(TranslateAplText(text));
    action->SetHint(text);
  }
  for (TComponent* designed : std::initializer_list<TComponent*>{MainSession, ImageList1, OraQuery1, FrmQSearch1,
                                                                 PopupMenu1, ActionList1})
    ExcludeFromTranslation(designed);
  for (int i = 0; i < PopupMenu1->Items()->Count(); ++i) ExcludeFromTranslation(PopupMenu1->Items()->Items(i));
  for (int i = 0; i < ActionList1->ActionCount(); ++i) ExcludeFromTranslation(ActionList1->Actions(i));
}

void TBaseForm::FormShow(TObject* Sender) {
  TComBaseForm::FormShow(Sender);
  // The grid actions work on the active control, so focusing the current grid lets them work at
  // once. SetFocus raises on a control that cannot take the focus, hence the CanFocus test.
  if (auto* grid = dynamic_cast<TWinControl*>(GetCurrentGrid()); grid && grid->CanFocus()) grid->SetFocus();
}

void TBaseForm::FilterRadioButtonClick(TObject* Sender) {
  auto* group = dynamic_cast<TCustomRadioGroup*>(Sender);
  Assert(group != nullptr, "TBaseForm.FilterRadioButtonClick: Sender <> TRadioGroup!!!");
  TStringList neutral;
  GetNeutralFilterItems(Sender, neutral);
  for (int i = 0; i < group->ButtonCount(); ++i) {
    // Neutral items, such as "all", keep the normal colour even when chosen, so the highlight
    // shows that a filter really narrows the data. The loop resets the other buttons too, and with
    // ItemIndex -1 none is coloured.
    const bool chosen = i == group->ItemIndex() && neutral.IndexOf(group->Items()[i]) < 0;
    group->Buttons(i)->Font.Color = chosen ? clHotCaption : clWindowText;
  }
}

void TBaseForm::GetNeutralFilterItems(TObject*, TStringList& List) {
  // Both the translated word and the Russian one are listed, so a group whose items were not
  // translated is recognised too.
  List.Add(TranslateAplText(rstrAll));
  List.Add("Все");
}

// Debug.ini: every grid should say in its Hint what it shows (the grid
// dialogs take it as their caption).
void TBaseForm::CheckGridHints() {
  std::string names;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* grid = dynamic_cast<TCustomGrid*>(Components(i)); grid && grid->Hint().empty()) names += grid->Name() + "\r\n";
  if (!names.empty())
    ShowMessageBox(names,
                   Name() + ":" + CaseMessageTxt("У компонента TGrid не назначено свойство \"Hint\"",
                                                 "For grid is not assigned property \"Hint\""),
                   mkNotification);
}

// --- Sort orders ----------------------------------------------------------------------------------

std::string TBaseForm::GetQuerySortKey(TOraQuery* Query) {
  const std::string sql = Query->SQL().Text();
  unsigned checksum = 0;
  // Adds each byte to its position counted from 1 and XORs the sums. For the text "AB" alone, 1 +
  // 65 = 66 (hex 42) and 2 + 66 = 68 (hex 44), whose XOR is 6, so the key ends in "0006". Editing
  // the SQL usually changes the key, so an order saved for the old text is no longer applied.
  for (size_t i = 0; i < sql.size(); ++i) checksum ^= static_cast<unsigned>(i + 1) + static_cast<unsigned char>(sql[i]);
  const std::string owner = Query->Owner() ? Query->Owner()->Name() + "." : std::string();
  return owner + Query->Name() + "." + Format("%.4X", {static_cast<int>(checksum)});
}

bool TBaseForm::IsSortable(TOraQuery* Query) const {
  TMacro* order = Query->FindMacro("ORDER");
  // A query can be sorted when it has both macros and the value of ORDER begins with that word in
  // any case. The sort itself is then the value of FIELD.
  return order && Query->FindMacro("FIELD") && StartsText("ORDER", order->Value());
}

// Notes the designed order as the default, then applies the saved one if there is any.
// SaveSortOrders depends on that note, so it must be taken before FIELD is changed and even when
// nothing was saved.
void TBaseForm::RestoreSortOrder(TOraQuery* Query) {
  if (!IsSortable(Query)) return;
  const std::string key = GetQuerySortKey(Query);
  TMacro* field = Query->MacroByName("FIELD");
  SetDefOrderBy(Shema, key, field->Value());
  std::string order;
  if (!GetOrderBy(Shema, key, order)) return;
  // A closed query without fields of its own cannot be checked here; a
  // wrong field then fails when it opens.
  TStringList names;
  Query->GetFieldNames(names);
  auto items = CreateCommaList(order);
  for (int i = 0; i < items->Count(); ++i) {
    const std::string& item = (*items)[i];
    // Each item has to be a field name or the word DESC. One unknown item rejects the whole saved
    // order: it is reported and deleted, so the message does not return next time, and the query
    // keeps its designed order.
    if (SameText(item, "DESC") || names.Count() == 0 || names.IndexOf(item) >= 0) continue;
    ShowMessageBox("TBaseForm.NotFindFieldForOrder: " +
                       Format(TranslateAplText(rstr_fmtmsg_IncorrectSortingField), {Query->Name(), ".", item}),
                   TranslateAplText(rstrError), mkError);
    DelOrderBy(Shema, key);
    return;
  }
  const bool wasOpen = Query->Active();
  // The macros become part of the SQL text, so the query is closed before they change and opened
  // again only if it was open. A blank order switches both macros off, which leaves no ORDER BY
  // without fields behind it.
  Query->Close();
  field->SetValue(order);
  field->Active = Query->MacroByName("ORDER")->Active = !Trim(order).empty();
  if (wasOpen) Query->Open();
}

void TBaseForm::SaveSortOrders() {
  // ScrollComponents may be missing when the window was not fully made. OraQueryEntry below is
  // used without a test of its own and relies on this one.
  if (!ScrollComponents || !GetSaveOrderBy(Shema)) return;
  for (int i = 0; i < OraQueryEntry->GetCount(); ++i) {
    auto* query = static_cast<TOraQuery*>(OraQueryEntry->GetComponent(i));
    const std::string key = GetQuerySortKey(query);
    std::string defaultOrder;
    // No default under this key means that RestoreSortOrder did not handle the query in its
    // present form, for instance because it is not sortable or its SQL text has changed since.
    // Such a query is skipped.
    if (!GetDefOrderBy(Shema, key, defaultOrder)) continue;
    const std::string current = query->MacroByName("FIELD")->Value();
    // Only an order that differs from the designed one is stored. Going back to the designed order
    // deletes the saved entry, so a later change of the design takes effect. The default was
    // needed just for this comparison and is removed at the end.
    if (current != defaultOrder) SetOrderBy(Shema, key, current);
    else DelOrderBy(Shema, key);
    DelDefOrderBy(Shema, key);
  }
}
