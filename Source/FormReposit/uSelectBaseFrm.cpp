/*
 * Runs a modal record picker over one query and turns the operator's choice into a list. GetList
 * keeps the caller's list for the preselection, opens the query and shows the dialog; FormShow
 * then marks the listed rows or sets up single selection, and FormCloseQuery checks the choice
 * when the dialog closes with OK. Only after OK is the list cleared and refilled, from the marked
 * rows or from the current one. These steps share the query's cursor, so GetDBItem and AppendList
 * work on the row it stands on.
 */
#include "uSelectBaseFrm.h"

#include "DBGrids.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uItemID.h"

TSelectBaseFrm::TSelectBaseFrm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                               bool AMultiSelect)
    : TDlgBaseForm(AOwner, ASession, ASchema, false, 0) {
  DataSource1 = new TDataSource(this);
  DataSource1->SetName("DataSource1");
  DataSource1->SetDataSet(OraQuery1);
  // The handler keeps the member pointer by value, so it stays valid after this constructor's
  // locals are gone.
  auto addAction = [this](const std::string& Name, const std::string& Caption, void (TSelectBaseFrm::*Execute)(TObject*)) {
    auto* action = new TAction(this);
    action->SetName(Name);
    action->SetActionList(ActionList1);
    action->SetCaption(Caption);
    action->OnExecute = [this, Execute](TObject* Sender) { (this->*Execute)(Sender); };
    return action;
  };
  actSelectAll = addAction("actSelectAll", "Выбрать все записи", &TSelectBaseFrm::actSelectAllExecute);
  actRemSelection = addAction("actRemSelection", "Снять выделение", &TSelectBaseFrm::actRemSelectionExecute);
  actInvertSelection = addAction("actInvertSelection", "Обратить выделение", &TSelectBaseFrm::actInvertSelectionExecute);

  ToolBar3 = new TToolBar(this);
  ToolBar3->SetName("ToolBar3");
  ToolBar3->SetParent(this);
  ToolBar3->Align = alBottom;
  DBNavigator3 = new TDBNavigator(this);
  DBNavigator3->SetName("DBNavigator3");
  DBNavigator3->SetParent(ToolBar3);
  DBNavigator3->SetDataSource(DataSource1);
  DBNavigator3->VisibleButtons = {nbFirst, nbPrior, nbNext, nbLast, nbRefresh};
  ToolButton1 = NewToolButton("ToolButton1", nullptr, true);
  btnCheckAll = NewToolButton("btnCheckAll", actSelectAll, false);
  btnUnCheckAll = NewToolButton("btnUnCheckAll", actRemSelection, false);
  btnInvCheck = NewToolButton("btnInvCheck", actInvertSelection, false);
  btnSeparator = NewToolButton("btnSeparator", nullptr, true);
  OkBtn->SetHint("Применить");
  CancelBtn->SetHint("Отменить");
  // Must follow the creation of the four buttons whose visibility it sets. Called from a
  // constructor, it runs this class's version even where a descendant overrides it.
  SetMultiSelect(AMultiSelect);
}

TToolButton* TSelectBaseFrm::NewToolButton(const std::string& Name, TAction* Action, bool Separator) {
  auto* button = new TToolButton(this);
  button->SetName(Name);
  button->SetParent(ToolBar3);
  if (Separator) button->Style = tbsSeparator;
  if (Action) button->SetAction(Action);
  return button;
}

int TSelectBaseFrm::ShowModal() {
  ShowMessageBox("Не вызызвайте эту функцию вручную!!\rВызывается в GetList", "TSelectBaseFrm.ShowModal", mkConfirmation);
  return mrCancel;
}

void TSelectBaseFrm::FormCreate(TObject* Sender) {
  TDlgBaseForm::FormCreate(Sender);
  // Set after the inherited step; a descendant that wants an empty query shown must clear it after
  // calling this method.
  EmptyCheck = true;
}

void TSelectBaseFrm::GetKeyFields(TStrings& Strings) {
  Strings.Clear();
  Strings.Add(KeyFieldName);
  Strings.Add("NAME");
}

void TSelectBaseFrm::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  for (TToolButton* button : {btnCheckAll, btnUnCheckAll, btnInvCheck, btnSeparator}) button->SetVisible(Value);
}

std::unique_ptr<TDBItem> TSelectBaseFrm::GetDBItem() {
  return TDBItem::CreateByID(OraQuery1->FieldByName("NAME")->AsString(),
                             OraQuery1->FieldByName(KeyFieldName)->AsInteger());
}

void TSelectBaseFrm::LocateItem(const TDBItem& Item) {
  // A row that is not found is left out silently, and in single selection only the cursor moves.
  if (OraQuery1->Locate(KeyFieldName, Variant(Item.GetID()), {loPartialKey}) && FMultiSelect) SetRCheck(OraQuery1);
}

bool TSelectBaseFrm::HasRecords() { return OraQuery1->Active() && !OraQuery1->IsEmpty(); }

bool TSelectBaseFrm::CanCloseOk() {
  if (!HasRecords()) {
    ShowNoRecords();
    return false;
  }
  // Single selection returns before HasCheckedRows, which would move the cursor off the chosen row
  // and report the wrong mode.
  if (!FMultiSelect || HasCheckedRows()) return true;
  ShowNotSelected();
  return false;
}

// Leaves the query on the first marked row.
bool TSelectBaseFrm::HasCheckedRows() {
  if (!FMultiSelect) {
    ShowError(TranslateAplText(rstr_msg_NotInMultiSelectMode) + "!!");
    return false;
  }
  // A query without the mark column counts as having nothing marked.
  TField* mark = OraQuery1->FindField(CheckFieldName);
  if (!mark) return false;
  for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next())
    if (GetCheckFldValue(mark)) return true;
  OraQuery1->First();
  return false;
}

void TSelectBaseFrm::AppendList(TDBItemList* List) {
  std::unique_ptr<TDBItem> item = GetDBItem();
  Assert(item != nullptr, "TSelectBaseFrm.AppendList: GetDBItem returned nil");
  List->Add(item);
}

void TSelectBaseFrm::ShowNoRecords() { ShowError(TranslateAplText(rstrNoRecords)); }

void TSelectBaseFrm::ShowNotSelected() { ShowError(TranslateAplText(rstr_msg_NotSelectedRecords)); }

void TSelectBaseFrm::ShowNothingToSelect() { ShowMessageKind(TranslateAplText(rstrNoRecords), mkNotification); }

bool TSelectBaseFrm::IsAllSelected(TDBItemList* List) {
  // A filter means that the operator saw only part of the data, so matching counts prove nothing.
  // With 40 records and 40 chosen the answer is true when unfiltered, but false under a filter. A
  // filter that is switched on but blank does not count as one.
  if (!Trim(OraQuery1->FilterSQL()).empty()) return false;
  const bool unfiltered = !OraQuery1->Filtered() || Trim(OraQuery1->Filter()).empty();
  return unfiltered && OraQuery1->RecordCount() == List->GetCount();
}

bool TSelectBaseFrm::GetList(TDBItemList* List) {
  Assert(List != nullptr, "TSelectBaseFrm.GetList: pList=nil");
  FPreselection = List;
  OraQuery1->Open();
  // With EmptyCheck off an empty query is still shown, but CanCloseOk then refuses OK.
  if (EmptyCheck && !HasRecords()) {
    ShowNothingToSelect();
    return false;
  }
  try {
    // The qualified call is needed: this class's own ShowModal only warns and cancels. A user
    // break ends like a cancel, while other exceptions pass to the caller.
    if (TDlgBaseForm::ShowModal() != mrOk) return false;
  } catch (const Exception& E) {
    if (!IsUserBreak(E)) throw;
    ShowUserBreak();
    return false;
  }
  Assert(List != nullptr, "TSelectBaseFrm.GetList: pList = nil");
  // Cleared only now, because FormShow reads the same list for the preselection and a cancelled
  // dialog must leave it as it was.
  List->Clear();
  if (FMultiSelect) FillList(List);
  else AppendList(List);
  return true;
}

void TSelectBaseFrm::FillList(TDBItemList* List) {
  // Keeps bound controls from following the cursor through the scan; both the normal and the
  // failing path must enable them again.
  OraQuery1->DisableControls();
  try {
    OraQuery1->First();
    const int count = OraQuery1->RecordCount();
    BeforeFillList(count);
    TField* mark = OraQuery1->FieldByName(CheckFieldName);
    for (int i = 0; i < count; ++i) {
      // Called for unmarked rows too, before the mark is read, so an override sees every row of
      // the scan.
      FillListItem();
      if (GetCheckFldValue(mark)) AppendList(List);
      OraQuery1->Next();
    }
    // Has to wait until the loop ends, since IsAllSelected compares the finished list's count with
    // the record count.
    List->All = IsAllSelected(List);
    GetKeyFields(List->KeyFields);
    AfterFillList();
  } catch (...) {
    OraQuery1->EnableControls();
    throw;
  }
  OraQuery1->EnableControls();
}

void TSelectBaseFrm::FormShow(TObject* Sender) {
  TDlgBaseForm::FormShow(Sender);
  ApplyPreselection();
  if (!FMultiSelect) SetupSingleSelection();
}

void TSelectBaseFrm::ApplyPreselection() {
  // With an empty list and All unset, the marks stay as the query delivered them.
  if (!FPreselection || (FPreselection->GetCount() == 0 && !FPreselection->All)) return;
  TField* mark = OraQuery1->FindField(CheckFieldName);
  // Marks are set only in a real data column, not in a calculated or lookup one.
  if (!mark || mark->FieldKind() != fkData) return;
  if (FPreselection->All) {
    CheckAllInDataSet(OraQuery1);
    return;
  }
  if (!FMultiSelect) return;
  // Old marks are cleared first so that only listed rows end up marked. Going backwards makes item
  // 0 the last one located: three items are looked up as 2, 1, 0, which leaves the cursor on the
  // first item's row if it exists.
  UnCheckAllInDataSet(OraQuery1);
  for (int i = FPreselection->GetCount() - 1; i >= 0; --i) LocateItem(*FPreselection->GetItem(i));
}

// One row is chosen: no mark column, and a double click on the row is OK.
void TSelectBaseFrm::SetupSingleSelection() {
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* dataSet = dynamic_cast<TDataSet*>(Components(i)))
      if (TField* mark = dataSet->FindField(CheckFieldName)) mark->Visible = false;
    auto* grid = dynamic_cast<TDBGrid*>(Components(i));
    if (!grid || grid->DataSet() != OraQuery1) continue;
    // A handler the descendant has already set is kept. The mode is tested again at the click
    // because SetMultiSelect may change it later.
    if (!grid->OnDblClick)
      grid->OnDblClick = [this](TObject*) {
        if (HasRecords() && !FMultiSelect) ModalResult = mrOk;
      };
    grid->Options.Include(dgAlwaysShowSelection);
  }
}

void TSelectBaseFrm::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TDlgBaseForm::FormCloseQuery(Sender, CanClose);
  // Short-circuiting keeps CanCloseOk, with its messages and cursor moves, out of a cancel.
  CanClose = ModalResult != mrOk || CanCloseOk();
}

void TSelectBaseFrm::actSelectAllExecute(TObject*) { CheckAll(GetCurrentGrid()); }

void TSelectBaseFrm::actRemSelectionExecute(TObject*) { UnCheckAll(GetCurrentGrid()); }

void TSelectBaseFrm::actInvertSelectionExecute(TObject*) { InvertCheck(GetCurrentGrid()); }
