/*
 * Checks a list of grid adapters: lookup by grid, refusal of adapters that lack the grid
 * interface, and release. Adapters are created through a class reference, added to the list and
 * read back by index. The list frees them when it goes, and each must then undo its hook on the
 * grid's window procedure.
 */
#include "DBGridInterface.h"

#include <gtest/gtest.h>

#include "DBGrids.h"
#include "uTDBGridInterface_IMPL.h"

namespace {

class DBIntListTest : public ::testing::Test {
 protected:
  TComponent Owner{nullptr};
  TDBGrid* First = new TDBGrid(&Owner);
  TDBGrid* Second = new TDBGrid(&Owner);
  TDBIntList List;

  IDBGrid* AddAdapter(TDBGrid* grid) {
    const int index = List.Add(TGridInterfacedClass::Of<TDBGridIntObj>().Create(grid));
    return List.GetItem(index);
  }
};

TEST_F(DBIntListTest, FindByGridGivesTheFirstAdapterOfTheGrid) {
  IDBGrid* first = AddAdapter(First);
  IDBGrid* again = AddAdapter(First);
  IDBGrid* second = AddAdapter(Second);
  ASSERT_NE(first, again);
  EXPECT_EQ(List.FindByGrid(First), first);
  EXPECT_EQ(List.FindByGrid(Second), second);
  EXPECT_EQ(List.FindByGrid(new TDBGrid(&Owner)), nullptr);
  EXPECT_EQ(List.FindByGrid(nullptr), nullptr);
  EXPECT_EQ(first->GetGrid(), First);
}

TEST_F(DBIntListTest, AnAdapterWithoutTheInterfaceIsRefused) {
  const TGridInterfacedClass base = TGridInterfacedClass::Of<TGridInterfaced>();
  EXPECT_EQ(base.ClassType(), TGridInterfaced::StaticClass());
  EXPECT_FALSE(base == TGridInterfacedClass::Of<TDBGridIntObj>());
  // The refused adapter still takes index 0, so the next one lands at 1 and index 2 is already out
  // of range.
  EXPECT_EQ(List.Add(base.Create(First)), 0);
  IDBGrid* adapter = AddAdapter(First);

  try {
    List.GetItem(0);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TDBIntList.GetItem(0): IDBGrid interface is not obtained");
  }
  EXPECT_EQ(List.FindByGrid(First), adapter);  // the base adapter is passed over
  EXPECT_THROW(List.GetItem(2), EListError);
  EXPECT_THROW(List.GetItem(-1), EListError);
}

TEST_F(DBIntListTest, FreeingTwoAdaptersOfOneGridGivesItItsOwnProcedureBack) {
  int ownCalls = 0;
  First->WindowProc = [&](TMessage&) { ++ownCalls; };
  {
    TDBIntList list;
    list.Add(TGridInterfacedClass::Of<TDBGridIntObj>().Create(First));
    list.Add(TGridInterfacedClass::Of<TDBGridIntObj>().Create(First));
    First->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
  }
  First->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
  // One call came through both stacked hooks, one after the list was gone; a hook left behind or a
  // lost handler would change the count.
  EXPECT_EQ(ownCalls, 2);
}

}  // namespace
