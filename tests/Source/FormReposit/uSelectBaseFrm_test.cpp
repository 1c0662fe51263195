// The selection dialog over the demo clients: single and multiple
// selection, the preselection, the all-rows flag and the refusals.
#include "uSelectBaseFrm.h"

#include <gtest/gtest.h>

#include "../ComUnits/OraTestDatabase.h"
#include "../ComUnits/TestHostFolder.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "MessageBoxService.h"
#include "uItemID.h"

namespace {

// Clients with a grid, as a descendant designs it.
class TClientSelectFrm : public TSelectBaseFrm {
  ZK_CLASS(TClientSelectFrm, TSelectBaseFrm)

 public:
  // The query needs the column RCHECK, which holds "-" for an unmarked row and "+" for a marked
  // one. Where lets a test choose its rows, down to none at all. The grid is created with the
  // dialog as owner and is freed with it.
  TClientSelectFrm(TOraSession* ASession, bool AMultiSelect, const std::string& Where)
      : TSelectBaseFrm(nullptr, ASession, "ZK", AMultiSelect) {
    SetName("frmSelectClients");
    OraQuery1->SetSQLText("SELECT '-' AS RCHECK, ID, NAME FROM &shema.CLIENT WHERE " + Where + " ORDER BY ID");
    grdSelect = new TDBGrid(this);
    grdSelect->SetName("grdSelect");
    grdSelect->SetParent(this);
    grdSelect->SetHint("Clients");
    grdSelect->SetDataSource(DataSource1);
  }
  void InitObjects() override { SetCurrentDataSet(OraQuery1); }

  TDBGrid* grdSelect;
};

// Works on the demo database through a session of its own. Make keeps the dialog in Dialog, and
// TearDown frees it while the session still exists. A test calls Make once, since a second call
// would lose the first dialog.
class SelectBaseFrm : public ::testing::Test {
 protected:
  void SetUp() override { TestHostFolder(); }
  void TearDown() override {
    if (Dialog) Dialog->Free();
  }
  TClientSelectFrm* Make(bool Multi, const std::string& Where = "ID <= 10") {
    return Dialog = CreateComponent<TClientSelectFrm>(Session.get(), Multi, Where);
  }
  // The expected number is counted in the database, so the tests don't depend on how many demo
  // clients there are.
  int Rows() { return Session->Connection().Scalar("SELECT COUNT(*) FROM CLIENT WHERE ID <= 10").AsInteger(); }
  static std::vector<int> Ids(const TDBItemList& list) {
    std::vector<int> ids;
    for (int i = 0; i < list.GetCount(); ++i) ids.push_back(static_cast<int>(list.GetItem(i)->GetID()));
    return ids;
  }

  std::unique_ptr<TOraSession> Session = NewTestSession();
  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Operator;
  TClientSelectFrm* Dialog = nullptr;
};

TEST_F(SelectBaseFrm, SingleSelectionReturnsTheCurrentRow) {
  TClientSelectFrm* dlg = Make(false);
  // The step is queued now and runs inside GetList, once the dialog is shown. With single
  // selection neither the marks nor the button for marking all rows are visible.
  Operator.Then([&](TCustomForm&) {
    EXPECT_FALSE(dlg->OraQuery1->FieldByName("RCHECK")->Visible);
    EXPECT_FALSE(dlg->btnCheckAll->Visible());
    dlg->OraQuery1->Next();
    dlg->grdSelect->DblClick();  // OK on the row
  });
  TDBItemList list;
  ASSERT_TRUE(dlg->GetList(&list));
  ASSERT_EQ(list.GetCount(), 1);
  // The query still stands on the chosen row after the dialog has closed, so the result can be
  // compared with it.
  EXPECT_EQ(list.GetItem(0)->GetID(), dlg->OraQuery1->FieldByName("ID")->AsInteger());
  EXPECT_EQ(list.GetItem(0)->Name, dlg->OraQuery1->FieldByName("NAME")->AsString());
}

TEST_F(SelectBaseFrm, AllRowsMarkedGiveTheAllFlag) {
  TClientSelectFrm* dlg = Make(true);
  Operator.Then([&](TCustomForm&) {
    EXPECT_TRUE(dlg->btnCheckAll->Visible());
    dlg->actSelectAll->Execute();
    dlg->ModalResult = mrOk;
  });
  TDBItemList list;
  ASSERT_TRUE(dlg->GetList(&list));
  EXPECT_EQ(list.GetCount(), Rows());
  // The flag comes on top of the items, which are listed one by one all the same.
  EXPECT_TRUE(list.All);
  ASSERT_EQ(list.KeyFields.Count(), 2);
  EXPECT_EQ(list.KeyFields[0], "ID");
  EXPECT_EQ(list.KeyFields[1], "NAME");
}

TEST_F(SelectBaseFrm, AFilteredQueryIsNeverAllRows) {
  TClientSelectFrm* dlg = Make(true);
  // The filter lets all rows through. So the count stays the full one, and it is the mere presence
  // of a filter that keeps All off.
  dlg->OraQuery1->SetFilterSQL("ID > 0");
  Operator.Then([&](TCustomForm&) {
    dlg->actSelectAll->Execute();
    dlg->ModalResult = mrOk;
  });
  TDBItemList list;
  ASSERT_TRUE(dlg->GetList(&list));
  EXPECT_EQ(list.GetCount(), Rows());
  EXPECT_FALSE(list.All);
}

TEST_F(SelectBaseFrm, OkWithoutAMarkIsRefusedAndTheDialogStays) {
  TClientSelectFrm* dlg = Make(true);
  // The first step confirms without a mark. The refusal keeps the dialog going, so the second step
  // gets its turn, sees the box and cancels.
  Operator.Answer(mrOk).Then([&](TCustomForm&) {
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, "Не отмечено ни одной записи");
    dlg->ModalResult = mrCancel;
  });
  TDBItemList list;
  EXPECT_FALSE(dlg->GetList(&list));
  // Both steps were used up, which proves that the dialog came back after the refusal.
  EXPECT_FALSE(Operator.HasSteps());
}

TEST_F(SelectBaseFrm, PreselectionMarksItsItemsAndAListedTwiceItemNot) {
  TClientSelectFrm* dlg = Make(true);
  TDBItemList list;
  // The items carry no name; the ID alone finds the row.
  list.Add(TDBItem::CreateByID("", 2));
  list.Add(TDBItem::CreateByID("", 3));
  std::vector<int> marked;
  Operator.Then([&](TCustomForm&) {
    TOraQuery* q = dlg->OraQuery1;
    // Collects the marked rows while the dialog is open, before its result is built, so
    // preselection and result are checked separately.
    for (q->First(); !q->Eof(); q->Next())
      if (q->FieldByName("RCHECK")->AsString() == "+") marked.push_back(q->FieldByName("ID")->AsInteger());
    dlg->ModalResult = mrOk;
  });
  ASSERT_TRUE(dlg->GetList(&list));
  EXPECT_EQ(marked, (std::vector<int>{2, 3}));
  EXPECT_EQ(Ids(list), (std::vector<int>{2, 3}));

  // The list refuses duplicates, so the second toggle comes through LocateItem.
  dlg->LocateItem(*TDBItem::CreateByID("", 2));
  dlg->LocateItem(*TDBItem::CreateByID("", 2));
  dlg->OraQuery1->Locate("ID", Variant(2));
  EXPECT_EQ(dlg->OraQuery1->FieldByName("RCHECK")->AsString(), "+");
}

TEST_F(SelectBaseFrm, PreselectionOfAllRowsMarksEveryRow) {
  TClientSelectFrm* dlg = Make(true);
  TDBItemList list;
  // The list holds no items; the flag alone must mark the rows, and OK then returns them as items.
  list.All = true;
  Operator.Answer(mrOk);
  ASSERT_TRUE(dlg->GetList(&list));
  EXPECT_EQ(list.GetCount(), Rows());
}

TEST_F(SelectBaseFrm, EmptyQueryIsAnnouncedWithoutTheDialog) {
  // No client has a negative ID, so the query is empty. The operator is told by a box, and no
  // dialog may open.
  TClientSelectFrm* dlg = Make(true, "ID < 0");
  TDBItemList list;
  EXPECT_FALSE(dlg->GetList(&list));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Нет записей");
  EXPECT_TRUE(Operator.Shown.empty());
}

TEST_F(SelectBaseFrm, CancelGivesNothing) {
  TClientSelectFrm* dlg = Make(false);
  Operator.Answer(mrCancel);
  TDBItemList list;
  // After a cancel the caller's list must still hold what it held before.
  list.Add(TDBItem::CreateByID("kept", 5));
  EXPECT_FALSE(dlg->GetList(&list));
  EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(SelectBaseFrm, ShowModalByHandIsRefused) {
  TClientSelectFrm* dlg = Make(false);
  // The selection is meant to run through GetList. A direct call shows a box and returns mrCancel
  // without opening the dialog.
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Caption, "TSelectBaseFrm.ShowModal");
  EXPECT_TRUE(Operator.Shown.empty());
  // A list to fill is required, and a null pointer ends in an assertion.
  EXPECT_THROW(dlg->GetList(nullptr), EAssertionFailed);
}

}  // namespace
