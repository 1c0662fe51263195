// TRepPosFrm_2: the cancelled VAT of the current outlet's services, under
// the right to cancel VAT.
#include "ComCtrls.h"
#include "uRepPosFrm_2.h"
#include "ufmPosSrvVat.h"

void TRepPosFrm_2::CreateCancelledVATAction(TToolBar* OutletBar) {
  acShowPosVat = Designed<TAction>(this, "acShowPosVat");
  acShowPosVat->SetActionList(ActionList1);
  acShowPosVat->SetCaption("Отмена НДС");
  acShowPosVat->SetHint("Отмена НДС");
  // Run from anywhere (the tool button or the console), an action that is
  // not enabled does nothing.
  acShowPosVat->OnExecute = [this](TObject* Sender) {
    UpdateCancelledVATAction();
    if (acShowPosVat->Enabled()) acShowPosVatExecute(Sender);
  };
  ToolButton17 = Designed<TToolButton>(this, "ToolButton17", OutletBar);
  ToolButton17->SetAction(acShowPosVat);
  UpdateCancelledVATAction();
}

void TRepPosFrm_2::UpdateCancelledVATAction() {
  if (acShowPosVat)
    acShowPosVat->SetEnabled(CanCancelVAT && OraQuery1->Active() && !OraQuery1->IsEmpty());
}

// The dialog switches the services; the window commits after OK.
void TRepPosFrm_2::acShowPosVatExecute(TObject*) {
  auto* dialog = CreateComponent<TfmPosSrvVat>(this, Session, Shema);
  struct TFree {
    TfmPosSrvVat* Form;
    ~TFree() { Form->Free(); }
  } holder{dialog};
  dialog->PosCaption = OraQuery1->FieldByName("Caption")->AsString();
  dialog->EmitentID = OraQuery1->FieldByName("ID_EMITENT")->AsInteger();
  dialog->FilialID = OraQuery1->FieldByName("ID_FILIALA")->AsInteger();
  dialog->PosID = OraQuery1->FieldByName("ID_POS")->AsInteger();
  dialog->OwnEmitent = OraQuery1->FieldByName("MYEMITENT")->AsInteger() == 1;
  dialog->OwnFilial = OraQuery1->FieldByName("MYFILIAL")->AsInteger() == 1;
  dialog->OpenList();
  // A switch the database refuses undoes the ones made before it.
  bool ok = false;
  try {
    ok = dialog->ShowModal() == mrOk;
  } catch (...) {
    Session->Rollback();
    throw;
  }
  if (ok) Session->Commit();
}
