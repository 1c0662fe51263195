/*
 * Puts a data grid behind the IDBGrid interface. The base class replaces the grid's window
 * procedure for its own lifetime and routes messages through NewWindowProc, which hides the child
 * controls around a scroll and hands every message on to the old procedure. It also remembers a
 * data set and source to fall back on when the grid has none, and passes mass marking to
 * RunSelectGrid and RunMySelect. TDBGridIntObj adds columns, drawing, clicks and the mark of the
 * current row.
 */
#include "uTDBGridInterface_IMPL.h"

#include "uComFunctionsDB.h"
#include "uDialogKitInt.h"

namespace {

// The mass marking always names this field, whatever mark field is set.
const char* const kRCheck = "RCHECK";
constexpr uint8_t kSelectFlag = 1;

}  // namespace

// --- TCustomDBGridIntObj ---------------------------------------------------------------

TCustomDBGridIntObj::TCustomDBGridIntObj(TCustomDBGrid* Grid)
    : TGridInterfaced(Grid),
      FGrid(Grid),
      FDataSet(Grid->DataSet()),
      FDataSource(Grid->DataSource()) {
  // The old procedure is saved before the replacement, as NewWindowProc passes messages on to it.
  FOldWndMethod = FGrid->WindowProc;
  FGrid->WindowProc = [this](TMessage& Message) { NewWindowProc(Message); };
}

// The hook captures this adapter, so it has to go with it. The grid must still exist here, and an
// adapter hooked later onto the same grid must be destroyed first, because this puts back what was
// there at construction.
TCustomDBGridIntObj::~TCustomDBGridIntObj() { FGrid->WindowProc = FOldWndMethod; }

TDataSet* TCustomDBGridIntObj::GetDataSet() {
  TDataSet* gridDataSet = FGrid->DataSet();
  return gridDataSet ? gridDataSet : FDataSet;
}

TDataSource* TCustomDBGridIntObj::GetDataSource() {
  TDataSource* source = FGrid->DataSource();
  return source ? source : FDataSource;
}

void TCustomDBGridIntObj::SetDataSource(TDataSource* Source) {
  // The handler runs before the switch, so inside it the grid still has its old source.
  if (FOnDataSourceChange && Source != FGrid->DataSource()) FOnDataSourceChange(this, Source);
  FGrid->SetDataSource(Source);
  SetDataSet(Source ? Source->DataSet() : nullptr);
}

void TCustomDBGridIntObj::SetDataSet(TDataSet* DataSet) {
  if (FOnDataSetChange && DataSet != FDataSet) FOnDataSetChange(this, DataSet);
  FDataSet = DataSet;
  // Writes to the data source itself, so other controls on the same source change their data set
  // too.
  if (TDataSource* source = FGrid->DataSource()) source->SetDataSet(DataSet);
}

TField* TCustomDBGridIntObj::FindCheckField() {
  TDataSet* dataSet = GetDataSet();
  return dataSet ? dataSet->FindField(FCheckFieldName) : nullptr;
}

void TCustomDBGridIntObj::EditCheckField(const std::function<void(TField& Field)>& Write) {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return;
  // FieldByName raises an exception when the field is missing, unlike FindCheckField, which
  // returns nullptr.
  TField* field = dataSet->FieldByName(FCheckFieldName);
  const bool beganEdit = dataSet->State() != dsEdit && dataSet->State() != dsInsert;
  if (beganEdit) dataSet->Edit();
  Write(*field);
  // Posts only an edit begun here. A row that was already being edited or inserted stays open, so
  // its unfinished changes are not saved along with the mark.
  if (beganEdit) dataSet->Post();
}

void TCustomDBGridIntObj::Select(uint8_t Kind) { RunSelectGrid(this, Kind, kRCheck, kSelectFlag); }

void TCustomDBGridIntObj::SelectEx(uint8_t Kind, const TRCheckProc& Proc, const TRCheckNotify& Notify) {
  // RunMySelect takes Notify ahead of Proc, the reverse of the order here.
  RunMySelect(FDataSet, Kind, Notify, Proc, kRCheck, kSelectFlag);
}

void TCustomDBGridIntObj::CheckAll() { Select(rkCheckAll); }
void TCustomDBGridIntObj::UncheckAll() { Select(rkUncheckAll); }
void TCustomDBGridIntObj::InvertChecks() { Select(rkInvert); }
void TCustomDBGridIntObj::CheckAllEx(TRCheckProc Proc, TRCheckNotify Notify) {
  SelectEx(rkCheckAll, Proc, Notify);
}
void TCustomDBGridIntObj::UncheckAllEx(TRCheckProc Proc, TRCheckNotify Notify) {
  SelectEx(rkUncheckAll, Proc, Notify);
}
void TCustomDBGridIntObj::InvertChecksEx(TRCheckProc Proc, TRCheckNotify Notify) {
  SelectEx(rkInvert, Proc, Notify);
}

void TCustomDBGridIntObj::NewWindowProc(TMessage& Message) {
  const bool scroll = Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL;
  if (!scroll || !HidesOnScroll(Message)) {
    CallOldWndProc(Message);
    return;
  }
  HideChildControls();
  try {
    CallOldWndProc(Message);
  } catch (...) {
    // Without this an exception from the old procedure would leave the child controls hidden.
    ShowChildControls();
    throw;
  }
  ShowChildControls();
}

void TCustomDBGridIntObj::CallOldWndProc(TMessage& Message) {
  if (FOldWndMethod) FOldWndMethod(Message);
}

void TCustomDBGridIntObj::HideChildControls() {
  for (int i = 0; i < FGrid->ControlCount(); ++i) {
    TControl* control = FGrid->Controls(i);
    // Only controls visible now are recorded, so ShowChildControls does not reveal one that was
    // hidden before the scroll.
    if (!control->Visible()) continue;
    control->Hide();
    FHiddenControls.push_back(control);
  }
}

void TCustomDBGridIntObj::ShowChildControls() {
  for (TControl* control : FHiddenControls) control->Show();
  FHiddenControls.clear();
}

// --- TDBGridIntObj -----------------------------------------------------------------------

TDBGridIntObj::TDBGridIntObj(TComponent* AGrid)
    : TCustomDBGridIntObj(GridAs<TDBGrid>(AGrid)) {}

bool TDBGridIntObj::HidesOnScroll(const TMessage& Message) const {
  // SB_ENDSCROLL only reports that scrolling has ended, so nothing needs hiding around it.
  return Message.WParam != SB_ENDSCROLL;
}

void TDBGridIntObj::CallOldWndProc(TMessage& Message) {
  // Stricter than the base class, which silently drops the message when there is no old procedure.
  Assert(static_cast<bool>(FOldWndMethod), "DBGridIntObj.NewWindowProc: FOldWndMethod = nil!!!");
  FOldWndMethod(Message);
}

int TDBGridIntObj::GetColCount() { return FGrid->Columns().Count(); }
std::string TDBGridIntObj::GetColTitle(int Index) { return FGrid->Columns()[Index]->TitleCaption(); }
int TDBGridIntObj::GetColWidth(int Index) { return FGrid->Columns()[Index]->Width; }
bool TDBGridIntObj::GetColVisible(int Index) { return FGrid->Columns()[Index]->Visible; }

TField* TDBGridIntObj::GetColField(int Index) {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return nullptr;
  TColumn* column = FGrid->Columns()[Index];
  // While the data set is closed the field is looked up by name, which gives nullptr when no such
  // field exists yet.
  return dataSet->Active() ? column->Field() : dataSet->FindField(column->FieldName);
}

TDBGridOptions TDBGridIntObj::GetOptions() { return FGrid->Options; }
void TDBGridIntObj::SetOptions(TDBGridOptions Options) { FGrid->Options = Options; }

void TDBGridIntObj::SetOnDrawColumnCell(TDBGridDrawCellEvent Handler) {
  FOnDrawColumnCell = std::move(Handler);
  // After the first call the grid's event is the one set below, so later calls return here. The
  // new handler still takes effect, because that event reads FOnDrawColumnCell at each drawing.
  if (FGrid->OnDrawColumnCell) return;
  FGrid->OnDrawColumnCell = [this](TObject*, const TRect& Rect, int DataCol, TColumn* Column,
                                   TGridDrawState State) {
    const bool drawn =
        FOnDrawColumnCell && FOnDrawColumnCell(FGrid, FGrid->Canvas, State, Rect, Column->Field());
    // Default drawing steps in when no handler is set or the handler returns false.
    if (!drawn) FGrid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
  };
}

void TDBGridIntObj::SetOnCellClick(TDBGridCellClickEvent Handler) {
  // As with drawing, the handler is stored first and read at each click, so it can be replaced
  // later.
  FOnCellClick = std::move(Handler);
  if (FGrid->OnCellClick) return;
  FGrid->OnCellClick = [this](TColumn* Column) {
    if (FOnCellClick) FOnCellClick(FGrid, Column->Field());
  };
}

bool TDBGridIntObj::GetIsNeedCheck() {
  TField* field = FindCheckField();
  return field && field->Visible;
}

bool TDBGridIntObj::GetChecked() {
  TDataSet* dataSet = GetDataSet();
  // Gives false without a data set, but a missing mark field raises an exception; GetIsNeedCheck
  // tests for the field without raising.
  return dataSet && GetCheckFldValue(dataSet->FieldByName(GetCheckFieldName()));
}

void TDBGridIntObj::SetChecked(bool Value) {
  EditCheckField([Value](TField& Field) { SetCheckFldValue(&Field, Value); });
}

// A grid without columns gives index -1, which FitColumn ignores.
void TDBGridIntObj::FitLastColumn(int MinWidth) { FitColumn(GetColCount() - 1, MinWidth); }

void TDBGridIntObj::FitColumn(int Index, int MinWidth) {
  const int count = GetColCount();
  if (Index < 0 || count < Index + 1) return;
  int others = FGrid->Options.Contains(dgIndicator) ? TCustomDBGrid::IndicatorWidth : 0;
  for (int i = 0; i < count; ++i)
    if (i != Index) others += GetColWidth(i);
  // With three columns, the other two 100 and 150 wide, no indicator and a client width of 400,
  // this is 400 - (250 + 3 + 1) = 146. At a client width of 270 it is 16, below the least 20, so
  // the column keeps its width whatever MinWidth is.
  const int free = FGrid->ClientWidth() - (others + count + 1);  // a pixel per grid line
  if (RoomToFit(free, MinWidth)) FGrid->Columns()[Index]->Width = free;
}
