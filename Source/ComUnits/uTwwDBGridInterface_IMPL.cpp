/*
 * Adapts the InfoPower grid to the common grid interface. Column queries go straight to the grid,
 * while drawing and clicks pass through small handlers hooked into the grid's own events, which
 * call whatever handler was stored last. The check mark lives in a field of the data set, and its
 * text, number or Boolean form is chosen by field type, in step between reading and writing.
 */
#include "uTwwDBGridInterface_IMPL.h"

namespace {

// The options the class library's grid has an ordinal for.
constexpr int kMappedOptions = 15;
bool IsIntegerField(const TField& Field) {
  switch (Field.DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: return true;
    default: return false;
  }
}

bool IsTextField(const TField& Field) {
  switch (Field.DataType()) {
    case ftString: case ftFixedChar: case ftWideString: return true;
    default: return false;
  }
}

}  // namespace

// The base is initialised first, so GridAs has already refused a grid of another class when the
// static_cast runs.
TwwDBGridIntObj::TwwDBGridIntObj(TComponent* AGrid)
    : TCustomDBGridIntObj(GridAs<TwwDBGrid>(AGrid)), FwwGrid(static_cast<TwwDBGrid*>(AGrid)) {}

int TwwDBGridIntObj::GetColCount() { return FwwGrid->FieldCount(); }
std::string TwwDBGridIntObj::GetColTitle(int Index) { return FwwGrid->DisplayLabel(Index); }
int TwwDBGridIntObj::GetColWidth(int Index) { return FwwGrid->DisplayWidth(Index); }
TField* TwwDBGridIntObj::GetColField(int Index) { return FwwGrid->Fields(Index); }

bool TwwDBGridIntObj::GetColVisible(int Index) {
  TField* field = FwwGrid->Fields(Index);
  return field && field->Visible;
}

TDBGridOptions TwwDBGridIntObj::GetOptions() {
  TDBGridOptions options;
  // The ordinals of both enumerations must agree up to 14; grid options from ordinal 15 on are not
  // reported.
  for (int i = 0; i < kMappedOptions; ++i)
    if (FwwGrid->Options.Contains(static_cast<TwwDBGridOption>(i))) options.Include(static_cast<TDBGridOption>(i));
  return options;
}

void TwwDBGridIntObj::SetOnDrawColumnCell(TDBGridDrawCellEvent Handler) {
  FOnDrawColumnCell = std::move(Handler);
  // The handler is stored before this test and the hook reads it at call time, so a second call
  // swaps the handler although it returns here, finding the hook already in place.
  if (FwwGrid->OnDrawDataCell) return;
  FwwGrid->OnDrawDataCell = [this](TObject*, const TRect& Rect, TField* Field, TGridDrawState State) {
    const bool drawn = FOnDrawColumnCell && FOnDrawColumnCell(FwwGrid, FwwGrid->Canvas, State, Rect, Field);
    if (!drawn) FwwGrid->DefaultDrawDataCell(Rect, Field, State);
  };
}

void TwwDBGridIntObj::SetOnCellClick(TDBGridCellClickEvent Handler) {
  FOnCellClick = std::move(Handler);
  if (FwwGrid->OnMouseDown) return;
  FwwGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
    TField* field = FwwGrid->SelectedField();
    if (field && FOnCellClick) FOnCellClick(FwwGrid, field);
  };
}

bool TwwDBGridIntObj::GetIsNeedCheck() {
  Assert(GetDataSet() != nullptr,
         "TwwDBGridIntObj.GetIsNeedCheck: Not set DataSet for main Grid=\"" + FwwGrid->Name() + "\"");
  return FindCheckField() != nullptr;
}

bool TwwDBGridIntObj::GetChecked() {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return false;
  const TField& field = *dataSet->FieldByName(GetCheckFieldName());
  if (IsTextField(field)) return field.AsString() == "+";
  // A null mark reads as unchecked, and so does any number other than 1.
  if (IsIntegerField(field)) return !field.IsNull() && field.AsInteger() == 1;
  return field.DataType() == ftBoolean && !field.IsNull() && field.AsBoolean();
}

// The mark goes in as the field's type reads it back: "+"/"-" in a text
// field, 1/0 in a number field, True/False in a Boolean one.
void TwwDBGridIntObj::SetChecked(bool Value) {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return;
  // Controls stay disabled while the field is edited; both the normal and the failing path must
  // enable them again, or the grid would stay frozen.
  dataSet->DisableControls();
  try {
    EditCheckField([Value](TField& Field) {
      if (IsTextField(Field))
        Field.SetAsString(Value ? "+" : "-");
      else if (Field.DataType() == ftBoolean)
        Field.SetAsBoolean(Value);
      else
        Field.SetAsInteger(Value ? 1 : 0);
    });
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
}

void TwwDBGridIntObj::FitLastColumn(int MinWidth) { FitColumn(FwwGrid->ColCount() - 1, MinWidth); }

void TwwDBGridIntObj::FitColumn(int Index, int MinWidth) {
  const int count = FwwGrid->ColCount();
  if (Index < 0 || count < Index + 1) return;
  int all = 0;
  for (int i = 0; i < count; ++i) all += FwwGrid->ColWidths(i);
  // The room left once the other columns and count + 1 pixels are taken off. With a client width
  // of 500 and columns of 20, 100 and 150, fitting index 2 gives 500 + 150 - 270 - 3 - 1 = 376.
  const int free = FwwGrid->ClientWidth() + FwwGrid->ColWidths(Index) - all - count - 1;
  if (RoomToFit(free, MinWidth)) FwwGrid->SetColWidths(Index, free);
}
