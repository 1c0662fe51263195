/*
 * Builds a database dialog with OK and Cancel on a bottom panel and hides the record navigation
 * inherited from the base form. The constructor only stores the kind, and FinishCreate applies it.
 * FormCreate reads the button spacing that CentreButtons needs later, when FormShow runs.
 * FKeepButtons links the two layouts: once it is set, showing the form no longer moves the
 * buttons.
 */
#include "uDlgBaseForm.h"

#include <cmath>

#include "OraPackage.h"
#include "uQLXRes.h"

namespace {

// The plug-in module's own button texts, by string resource number.
std::string ModuleString(int Id) {
  switch (Id) {
    case 146: return "Закрыть";
    case 147: return "Отменить";
    case 148: return "Применить";
    // An unknown number gives an empty text, which DressButton takes as a sign to keep the present
    // caption.
    default: return {};
  }
}

// The button's two-state glyph from the resource library, and its caption
// from the module's strings; only for a button without an action.
void DressButton(TBitBtn* Button, int Bitmap, int Caption) {
  if (Button->Action()) return;
  QLXRes::HQLXRes library = QLXResHandle();
  // Without the library or the bitmap the button keeps the glyph it has.
  if (library && library->FindBitmap(Bitmap)) {
    Button->Glyph = TBitmap(Bitmap);
    Button->NumGlyphs = 2;
  }
  if (const std::string text = ModuleString(Caption); !text.empty()) Button->SetCaption(text);
}

TBitBtn* NewButton(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                   int Left, int Result) {
  auto* button = new TBitBtn(Owner);
  button->SetName(Name);
  button->SetParent(Parent);
  button->SetCaption(Caption);
  button->Left = Left;
  // With a height of 30 this leaves 6 above and 5 below on the panel of 41.
  button->Top = 6;
  button->Width = 100;
  button->Height = 30;
  button->ModalResult = Result;
  return button;
}

}  // namespace

TDlgBaseForm::TDlgBaseForm(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, bool AKeepButtons,
                           uint8_t AKind)
    : TBaseForm(AOwner, ASession, ASchema), FDlgKind(AKind), FKeepButtons(AKeepButtons) {
  BorderStyle = bsDialog;
  Width = 400;
  Height = 300;
  Panel1 = new TPanel(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->Align = alBottom;
  Panel1->Width = Width;
  Panel1->Height = 41;
  BaseBevelDlg = new TBevel(this);
  BaseBevelDlg->SetName("BaseBevelDlg");
  BaseBevelDlg->SetParent(Panel1);
  OkBtn = NewButton(this, Panel1, "OkBtn", "Применить", 90, mrOk);
  OkBtn->Default = true;
  CancelBtn = NewButton(this, Panel1, "CancelBtn", "Отменить", 210, mrCancel);
  CancelBtn->Cancel = true;
  PARAM_PACK = new TOraPackage(this);
  PARAM_PACK->SetName("PARAM_PACK");
  PARAM_PACK->SetPackageName("ZK.PARAM_PACK");
}

// The kind is applied once the look is (LoadImages would dress OK again).
void TDlgBaseForm::FinishCreate() {
  TBaseForm::FinishCreate();
  SetDlgKind(FDlgKind);
}

void TDlgBaseForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  // The menu items and the actions are separate objects, so both sets are hidden.
  for (TMenuItem* item : {N1, pFirst1, pLast1, pNext1, pPrev1, pRefresh1}) item->Visible = false;
  for (TAction* action : {pFirst, pPrev, pNext, pLast, pRefresh}) action->SetVisible(false);
  FButtonSpacing = GetButtonSpacing();
}

void TDlgBaseForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  if (!FKeepButtons) CentreButtons();
}

// OK and Cancel either side of a gap of the button spacing in the middle,
// when both fit.
void TDlgBaseForm::CentreButtons() {
  // With a client width of 400 and a spacing of 20 the gap runs from 190 to 210, so buttons 100
  // wide start at 90 and 210.
  const double middle = ClientWidth() / 2.0;
  const auto gapLeft = static_cast<int>(std::lround(middle - FButtonSpacing / 2.0));
  const auto gapRight = static_cast<int>(std::lround(middle + FButtonSpacing / 2.0));
  // A button that would just touch the edge counts as not fitting, and then both stay where they
  // are.
  if (gapLeft - OkBtn->Width <= 0 || gapRight + CancelBtn->Width >= ClientWidth()) return;
  OkBtn->Left = gapLeft - OkBtn->Width;
  CancelBtn->Left = gapRight;
}

void TDlgBaseForm::SetDlgKind(uint8_t Kind) {
  FDlgKind = Kind;
  // Kind 1 is the dialog with a single closing button; other values are stored and change nothing
  // here.
  if (Kind != 1) return;
  // Keeps FormShow from centring the pair, which would move OK away from the place set below.
  FKeepButtons = true;
  CancelBtn->Hide();
  // A panel up to 2.5 button widths gets OK in the middle, a wider one at the right with a margin
  // of 10. For a button of 100, a panel of 200 gives Left 50 and one of 400 gives 290.
  if (2.5 * OkBtn->Width >= Panel1->Width)
    OkBtn->Left = static_cast<int>(std::lround((Panel1->Width - OkBtn->Width) / 2.0));
  else
    OkBtn->Left = Panel1->Width - OkBtn->Width - 10;
  OkBtn->Show();
  // With Cancel hidden, Esc has to work through OK, so it too closes the dialog with mrOk.
  OkBtn->Cancel = true;
  DressButton(OkBtn, 53, 146);
}

void TDlgBaseForm::LoadImages() {
  TBaseForm::LoadImages();
  DressButton(OkBtn, 51, 148);
  DressButton(CancelBtn, 52, 147);
}
