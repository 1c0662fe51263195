/*
 * Builds the common group dialog and guards its OK button. The buttons close the form through
 * their ModalResult, and the click handler withdraws that result when the name is empty.
 */
#include "uGrpTO.h"

#include "LangPack.h"
#include "uComFunctions.h"

TGroupTO::TGroupTO(TComponent* AOwner) : TComBaseForm(AOwner) {
  SetName("GroupTO");
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  edNameLabel = Designed<TLabel>(this, "edNameLabel", this);
  edNameLabel->SetCaption("Наименование");
  edName = Designed<TEdit>(this, "edName", this);
  edName->MaxLength = 40;
  edNameLabel->FocusControl = edName;
  Label1 = Designed<TLabel>(this, "Label1", this);
  Label1->SetCaption("Описание");
  Memo1 = Designed<TMemo>(this, "Memo1", this);
  BitBtn1 = Designed<TBitBtn>(this, "BitBtn1", this);
  BitBtn1->SetCaption("Применить");
  BitBtn1->ModalResult = mrOk;
  BitBtn1->OnClick = [this](TObject* Sender) { BitBtn1Click(Sender); };
  BitBtn2 = Designed<TBitBtn>(this, "BitBtn2", this);
  BitBtn2->SetCaption("Отменить");
  BitBtn2->ModalResult = mrCancel;
}

// An empty name: the dialog stays open.
void TGroupTO::BitBtn1Click(TObject*) {
  if (!edName->Text().empty()) return;
  ShowMessageBox(TranslateAplText(rstr_NeedFillField), TranslateAplText(rstrWarning), mkConfirmation);
  // In the VCL the button has already put mrOk into the form when OnClick runs; resetting it keeps
  // the dialog open.
  ModalResult = mrNone;
}
