// The dialog base: placing of the OK and Cancel buttons, kind 1 with one
// closing button, and no record navigation.
#include "uDlgBaseForm.h"

#include <gtest/gtest.h>

#include "../ComUnits/TestHostFolder.h"
#include "MessageBoxService.h"

namespace {

// Each test frees its dialog at the end of the body. The checks are EXPECTs, which let a failing
// body run on to Free, where an ASSERT would return early.
class DlgBaseForm : public ::testing::Test {
 protected:
  void SetUp() override { TestHostFolder(); }
  TDlgBaseForm* Make(bool KeepButtons, uint8_t Kind) {
    return CreateComponent<TDlgBaseForm>(nullptr, nullptr, "ZK", KeepButtons, Kind);
  }
  // A member, so it exists before SetUp and outlives the dialog made and freed in the body.
  TScriptedMessageBoxes Boxes;
};

TEST_F(DlgBaseForm, ButtonsAreCentredAroundTheSpacingWhenShown) {
  TDlgBaseForm* dlg = Make(false, 0);
  dlg->Width = 500;
  dlg->Show();
  EXPECT_EQ(dlg->ButtonSpacing(), 40);
  // 500 / 2 = 250, and half the spacing of 40 on either side gives 230 and 270. OK starts 100
  // before 230, Cancel starts at 270.
  EXPECT_EQ(dlg->OkBtn->Left, 230 - 100);
  EXPECT_EQ(dlg->CancelBtn->Left, 270);
  EXPECT_TRUE(dlg->CancelBtn->Visible());
  dlg->Free();
}

TEST_F(DlgBaseForm, KeptButtonsStayWhereTheFormPutThem) {
  TDlgBaseForm* dlg = Make(true, 0);
  // Read before the width changes and Show runs, so the checks need no fixed coordinates.
  const int ok = dlg->OkBtn->Left, cancel = dlg->CancelBtn->Left;
  dlg->Width = 800;
  dlg->Show();
  EXPECT_EQ(dlg->OkBtn->Left, ok);
  EXPECT_EQ(dlg->CancelBtn->Left, cancel);
  dlg->Free();
}

TEST_F(DlgBaseForm, TooNarrowFormKeepsTheButtons) {
  TDlgBaseForm* dlg = Make(false, 0);
  const int ok = dlg->OkBtn->Left;
  dlg->Width = 220;  // a - 100 = 90 > 0, but b + 100 = 230 >= 220
  dlg->Show();
  EXPECT_EQ(dlg->OkBtn->Left, ok);
  dlg->Free();
}

struct KindOneCase {
  int PanelWidth;
  int OkLeft;
};

class DlgKindOne : public DlgBaseForm, public ::testing::WithParamInterface<KindOneCase> {};

TEST_P(DlgKindOne, SingleButtonClosesAndIsPlacedByThePanelWidth) {
  TDlgBaseForm* dlg = Make(false, 0);
  // The width has to be set first, because SetDlgKind places the button at once, before Show. For
  // 200 that is (200 - 100) / 2 = 50, for 400 it is 400 - 100 - 10 = 290.
  dlg->Panel1->Width = GetParam().PanelWidth;
  dlg->SetDlgKind(1);
  EXPECT_EQ(dlg->OkBtn->Left, GetParam().OkLeft);
  EXPECT_FALSE(dlg->CancelBtn->Visible());
  EXPECT_TRUE(dlg->OkBtn->Visible());
  EXPECT_TRUE(dlg->OkBtn->Cancel);
  // The dialog was made with false, so kind 1 turns this on. Show then leaves the button where
  // SetDlgKind put it.
  EXPECT_TRUE(dlg->KeepButtons());
  EXPECT_EQ(dlg->OkBtn->Caption(), "Закрыть");
  dlg->Show();
  EXPECT_EQ(dlg->OkBtn->Left, GetParam().OkLeft);
  dlg->Free();
}

INSTANTIATE_TEST_SUITE_P(Widths, DlgKindOne,
                         ::testing::Values(KindOneCase{200, 50},     // 2.5 x 100 >= 200: centred
                                           KindOneCase{250, 75},     // the bound itself: centred
                                           KindOneCase{400, 290}));  // at the right, 10 pixels in

TEST_F(DlgBaseForm, KindGivenAtCreationOutlastsTheButtonLook) {
  TDlgBaseForm* dlg = Make(false, 1);
  // There is no SetDlgKind and no Show here: the creation argument alone must give the caption and
  // hide Cancel.
  EXPECT_EQ(dlg->DlgKind(), 1);
  EXPECT_EQ(dlg->OkBtn->Caption(), "Закрыть");
  EXPECT_FALSE(dlg->CancelBtn->Visible());
  dlg->Free();
}

TEST_F(DlgBaseForm, NoRecordNavigation) {
  TDlgBaseForm* dlg = Make(false, 0);
  for (TAction* action : {dlg->pFirst, dlg->pPrev, dlg->pNext, dlg->pLast, dlg->pRefresh})
    EXPECT_FALSE(action->Visible()) << action->Name();
  for (TMenuItem* item : {dlg->N1, dlg->pFirst1, dlg->pPrev1, dlg->pNext1, dlg->pLast1, dlg->pRefresh1})
    EXPECT_FALSE(item->Visible) << item->Name();
  EXPECT_TRUE(dlg->pFind->Visible());
  EXPECT_EQ(dlg->OkBtn->ModalResult, mrOk);
  EXPECT_EQ(dlg->CancelBtn->ModalResult, mrCancel);
  dlg->Free();
}

}  // namespace
