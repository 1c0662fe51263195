/*
 * Turns navigator button presses into calls on the data set reached through the data source. A
 * press passes the enabled check, the before handler, the data set call and the click handler in
 * that order, so a refused press runs none of the later steps.
 */
#include "DBCtrls.h"

#include "Dialogs.h"

TDBNavigator::TDBNavigator(TComponent* owner) : TCustomPanel(owner) { BevelOuter = bvNone; }

void TDBNavigator::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource) RemoveFreeNotification(FDataSource);
  FDataSource = source;
  if (FDataSource) FreeNotification(FDataSource);
}

void TDBNavigator::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  // With the pointer cleared, DataSet() yields null and ButtonEnabled answers false for every
  // button.
  if (operation == TOperation::opRemove && component == FDataSource) FDataSource = nullptr;
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
  TDataSet* dataSet = DataSet();
  if (!Enabled() || !VisibleButtons.Contains(button) || !dataSet || !dataSet->Active()) return false;
  const bool browsing = dataSet->State() == dsBrowse;
  const bool editing = dataSet->State() == dsEdit || dataSet->State() == dsInsert;
  switch (button) {
    case nbFirst:
    case nbPrior: return browsing && !dataSet->Bof();
    case nbNext:
    case nbLast: return browsing && !dataSet->Eof();
    case nbInsert:
    // Insert and refresh also work on an empty data set, while delete and edit need a record to
    // act on.
    case nbRefresh: return browsing;
    case nbDelete:
    case nbEdit: return browsing && !dataSet->IsEmpty();
    case nbPost:
    case nbCancel: return editing;
  }
  return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  if (!ButtonEnabled(button)) return;
  // Just the handler sits inside the try, so an exception from the data set call still reaches the
  // caller.
  try {
    if (BeforeAction) BeforeAction(this, button);
  } catch (const EAbort&) {
    return;
  }
  DoAction(*DataSet(), button);
  if (OnClick) OnClick(this, button);
}

void TDBNavigator::DoAction(TDataSet& dataSet, TNavigateBtn button) {
  switch (button) {
    case nbFirst: dataSet.First(); break;
    case nbPrior: dataSet.Prior(); break;
    case nbNext: dataSet.Next(); break;
    case nbLast: dataSet.Last(); break;
    case nbInsert: dataSet.Insert(); break;
    case nbDelete:
      // With ConfirmDelete off the dialog is skipped by short-circuit.
      if (!ConfirmDelete || MessageDlg("Delete record?", mtConfirmation, mbOKCancel) != mrCancel) dataSet.Delete();
      break;
    case nbEdit: dataSet.Edit(); break;
    case nbPost: dataSet.Post(); break;
    case nbCancel: dataSet.Cancel(); break;
    case nbRefresh: dataSet.Refresh(); break;
  }
}
