/*
 * Exercises the adapter that puts a standard data grid behind the IDBGrid interface. The fixture
 * builds a client data set, a data source and a grid, and each test creates the adapter once the
 * grid is set up as it needs. The adapter replaces the grid's window procedure and hooks its
 * events for as long as it lives, so several tests check both what it changes and what it hands
 * back. Marks, column widths and data changes are made through the interface and then read from
 * the grid or data set itself.
 */
#include "uTDBGridInterface_IMPL.h"

#include <gtest/gtest.h>

#include <memory>

#include "DBClient.h"
#include "DBGrids.h"
#include "StdCtrls.h"
#include "TestHostFolder.h"

namespace {

// A grid over three clients, the first marked.
class DBGridIntObjTest : public ::testing::Test {
 protected:
  DBGridIntObjTest() {
    TestHostFolder();  // Settings.ini of the test's own
    Data->SetName("odsClients");
    Data->FieldDefs().Add("ID", ftInteger);
    Data->FieldDefs().Add("NAME", ftString, 40);
    Data->FieldDefs().Add("RCHECK", ftString, 1);
    Data->FieldDefs().Add("MARK", ftInteger);
    Data->CreateDataSet();
    Data->AppendRecord({1, "Альфа", "+", 1});
    Data->AppendRecord({2, "Бета", "-", 0});
    Data->AppendRecord({3, "Гамма", "-", 0});
    Data->First();
    Source->SetDataSet(Data);
    Grid->SetName("dbgClients");
    Grid->SetDataSource(Source);
    // The grid's own window procedure records what its child controls
    // showed while it handled each message.
    GridProc = Grid->WindowProc;
    // Installed before any adapter exists, so an adapter made later wraps it and calls it as the
    // previous procedure. That is what lets the recording see the children in the state the
    // adapter has put them in.
    Grid->WindowProc = [this](TMessage& m) {
      ChildVisibleInProc.push_back(Child->Visible());
      GridProc(m);
    };
    Child->SetParent(Grid);
  }

  void MakeAdapter() {
    // Assignment alone would build the new adapter before destroying the old one. The new one
    // would then save the old one's procedure as the grid's, and the old one would afterwards
    // overwrite the new hook.
    Adapter.reset();  // the previous one gives the grid its procedure back first
    Adapter = std::make_unique<TDBGridIntObj>(Grid);
    // The interface comes from the adapter, so the pointer has to be taken again with each new
    // one.
    Intf = Adapter->GetIDBGrid();
  }
  void SetColumns(std::initializer_list<int> widths) {
    for (int width : widths) Grid->Columns().Add("ID")->Width = width;
  }
  static std::vector<int> Widths(IDBGrid* grid) {
    std::vector<int> widths;
    for (int i = 0; i < grid->GetColCount(); ++i) widths.push_back(grid->GetColWidth(i));
    return widths;
  }

  // Declared first and so destroyed last: the adapter can still reach the grid when it gives the
  // procedure back, and only then does Owner free the controls.
  TComponent Owner{nullptr};
  TClientDataSet* Data = new TClientDataSet(&Owner);
  TDataSource* Source = new TDataSource(&Owner);
  TDBGrid* Grid = new TDBGrid(&Owner);
  TCheckBox* Child = new TCheckBox(&Owner);
  TWndMethod GridProc;
  std::vector<bool> ChildVisibleInProc;
  std::unique_ptr<TDBGridIntObj> Adapter;
  IDBGrid* Intf = nullptr;
};

// The cast is checked even for a null grid, which is refused in the same way as a control of
// another class.
TEST_F(DBGridIntObjTest, OnlyADataGridTakesThisAdapter) {
  EXPECT_THROW(TDBGridIntObj(new TEdit(&Owner)), EInvalidCast);
  EXPECT_THROW(TDBGridIntObj(nullptr), EInvalidCast);
}

// The fitted column gets what the other columns and the grid's own lines leave free. At 400 with
// an indicator, 16 pixels are lost besides the columns: 400 - 16 - (100 + 80 + 60) = 144. Without
// an indicator only 5 are lost, which gives 155. A remainder below 20 or below MinWidth leaves the
// column alone: 260 - 16 - 240 = 4 keeps the old 40, while 276 leaves exactly 20 and is used.
TEST_F(DBGridIntObjTest, FitColumnFillsTheClientWidth) {
  struct Case {
    const char* Name;
    bool Indicator;
    int ClientWidth, Index, MinWidth;
    std::vector<int> Expected;
  };
  const std::vector<Case> cases = {
      {"last column", true, 400, 3, 0, {100, 80, 60, 144}},
      {"first column", true, 400, 0, 0, {204, 80, 60, 40}},
      {"no indicator", false, 400, 3, 0, {100, 80, 60, 155}},
      {"less than 20 left", true, 260, 3, 0, {100, 80, 60, 40}},
      {"exactly 20 left", true, 276, 3, 0, {100, 80, 60, 20}},
      {"less than the minimum", true, 400, 3, 145, {100, 80, 60, 40}},
      {"no such column", true, 400, 4, 0, {100, 80, 60, 40}},
  };
  for (const Case& c : cases) {
    // Widths are rebuilt for each case, because a fit in the previous one may have changed them.
    Grid->Columns().Clear();
    SetColumns({100, 80, 60, 40});
    Grid->Options = c.Indicator ? TDBGridOptions{dgIndicator} : TDBGridOptions{};
    Grid->Width = c.ClientWidth;
    MakeAdapter();
    Intf->FitColumn(c.Index, c.MinWidth);
    EXPECT_EQ(Widths(Intf), c.Expected) << c.Name;
  }
  Grid->Columns().Clear();
  SetColumns({100, 80, 60, 40});
  Grid->Options = {dgIndicator};
  Grid->Width = 400;
  // Gives the same 144 as fitting index 3 in the first case.
  Intf->FitLastColumn(0);
  EXPECT_EQ(Widths(Intf), (std::vector<int>{100, 80, 60, 144}));
}

TEST_F(DBGridIntObjTest, ChildControlsHideWhileTheGridScrolls) {
  auto* hidden = new TEdit(&Owner);
  hidden->SetParent(Grid);
  hidden->Hide();
  MakeAdapter();

  // The end of a scroll is not treated as scrolling, so the child stays visible during the first
  // message. The next two hide it, and WM_SETTEXT does not concern scrolling at all.
  Grid->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
  Grid->Perform(WM_VSCROLL, 5 /* thumb track */, 0);
  Grid->Perform(WM_HSCROLL, 0 /* line up */, 0);
  Grid->Perform(WM_SETTEXT, 0, TextParam("x"));
  EXPECT_EQ(ChildVisibleInProc, (std::vector<bool>{true, false, false, true}));
  EXPECT_TRUE(Child->Visible());
  EXPECT_FALSE(hidden->Visible());  // what was hidden before stays hidden

  Adapter.reset();  // the grid gets its own procedure back
  ChildVisibleInProc.clear();
  Grid->Perform(WM_VSCROLL, 5, 0);
  EXPECT_EQ(ChildVisibleInProc, (std::vector<bool>{true}));
}

TEST_F(DBGridIntObjTest, AMissingPreviousProcedureIsAnAssertion) {
  // Creating the adapter over a grid without a procedure succeeds; the assertion comes with the
  // first message that should be passed on.
  Grid->WindowProc = nullptr;
  MakeAdapter();
  try {
    Grid->Perform(WM_SETTEXT, 0, TextParam("x"));
    FAIL() << "no error";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("DBGridIntObj.NewWindowProc: FOldWndMethod = nil!!!"), std::string::npos);
  }
}

TEST_F(DBGridIntObjTest, DrawAndClickHandlersStandBehindTheGridsOwn) {
  std::vector<std::string> calls;
  // Set before the adapter exists. The grid's own click handler wins, so the adapter's one is
  // stored, as GetOnCellClick shows, but not called. No draw handler was set on the grid, so there
  // the adapter's is used.
  Grid->OnCellClick = [&](TColumn* c) { calls.push_back("grid click " + c->FieldName); };
  MakeAdapter();
  Intf->SetOnCellClick([&](TWinControl* g, TField* f) { calls.push_back(g->Name() + " " + f->FieldName()); });
  Intf->SetOnDrawColumnCell([&](TWinControl*, TCanvas&, TGridDrawState, const TRect&, TField* f) {
    calls.push_back("draw " + f->FieldName());
    return true;
  });
  Grid->ClickCell(1);
  Grid->PaintCell(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"grid click NAME", "draw RCHECK"}));
  EXPECT_TRUE(static_cast<bool>(Intf->GetOnCellClick()));

  Grid->OnCellClick = nullptr;
  // The handler is set again after the grid's own has been cleared, and this time the click
  // reaches it.
  Intf->SetOnCellClick([&](TWinControl* g, TField* f) { calls.push_back(g->Name() + " " + f->FieldName()); });
  Grid->ClickCell(0);
  EXPECT_EQ(calls.back(), "dbgClients ID");
}

TEST_F(DBGridIntObjTest, ColumnsAndFieldsThroughTheInterface) {
  Grid->Columns().Add("NAME")->Title.Caption = "Клиент";
  Grid->Columns().Add("ID");
  Grid->Columns()[1]->Visible = false;
  MakeAdapter();
  EXPECT_EQ(Intf->GetColCount(), 2);
  EXPECT_EQ(Intf->GetColTitle(0), "Клиент");
  // This column has no caption of its own, so the title falls back to the field name.
  EXPECT_EQ(Intf->GetColTitle(1), "ID");
  EXPECT_TRUE(Intf->GetColVisible(0));
  EXPECT_FALSE(Intf->GetColVisible(1));
  EXPECT_EQ(Intf->GetColField(0), Data->FieldByName("NAME"));
  Data->Close();  // a closed data set still names its fields
  EXPECT_EQ(Intf->GetColField(1), Data->FieldByName("ID"));
  // Without a data source there is no data set to look the field up in, so the answer is null, not
  // an exception.
  Intf->SetDataSource(nullptr);
  EXPECT_EQ(Intf->GetColField(0), nullptr);

  Intf->SetOptions({dgTitles});
  EXPECT_EQ(Grid->Options, TDBGridOptions{dgTitles});
  EXPECT_EQ(Intf->GetOptions(), TDBGridOptions{dgTitles});
  EXPECT_EQ(&Intf->GetFont(), &Grid->Font);
}

TEST_F(DBGridIntObjTest, MarksOfTheCurrentRow) {
  MakeAdapter();
  EXPECT_EQ(Intf->GetCheckFieldName(), "");
  EXPECT_FALSE(Intf->GetIsNeedCheck());
  // A check is needed only when the named field exists and is visible, so hiding it turns the
  // answer to false. The mark itself can still be read and written while the field is hidden.
  Intf->SetCheckFieldName("RCHECK");
  EXPECT_TRUE(Intf->GetIsNeedCheck());
  Data->FieldByName("RCHECK")->Visible = false;
  EXPECT_FALSE(Intf->GetIsNeedCheck());

  EXPECT_TRUE(Intf->GetChecked());
  Intf->SetChecked(false);
  EXPECT_EQ(Data->FieldByName("RCHECK")->AsString(), "-");
  // The adapter began this edit itself, so it also posted it.
  EXPECT_EQ(Data->State(), dsBrowse);
  Data->Edit();
  Intf->SetChecked(true);  // an edit begun by someone else stays open
  EXPECT_EQ(Data->State(), dsEdit);
  EXPECT_TRUE(Intf->GetChecked());
  Data->Post();

  Intf->SetCheckFieldName("MARK");  // a number mark
  // The second row has 0 in MARK, so the true read later must come from the write.
  Data->Next();
  EXPECT_FALSE(Intf->GetChecked());
  Intf->SetChecked(true);
  EXPECT_EQ(Data->FieldByName("MARK")->AsInteger(), 1);

  Intf->SetCheckFieldName("NO_SUCH");
  EXPECT_THROW(Intf->SetChecked(true), EDatabaseError);
}

TEST_F(DBGridIntObjTest, MassMarkingAlwaysNamesRCHECK) {
  MakeAdapter();
  Intf->SetCheckFieldName("MARK");
  // The check field is MARK at this point, yet the marks appear in RCHECK: the mass operations do
  // not follow SetCheckFieldName.
  Intf->CheckAll();
  std::string marks;
  for (Data->First(); !Data->Eof(); Data->Next()) marks += Data->FieldByName("RCHECK")->AsString();
  EXPECT_EQ(marks, "+++");
  Intf->InvertChecks();
  Data->First();
  EXPECT_EQ(Data->FieldByName("RCHECK")->AsString(), "-");

  std::vector<std::string> calls;
  // The procedure passed in takes the place of the standard unmarking. It is called once with the
  // data set, not once per row, and the notification follows it.
  Intf->UncheckAllEx([&](TDataSet* d) { calls.push_back("proc " + d->Name()); },
                     [&](TDataSet* d) { calls.push_back("notify " + d->Name()); });
  EXPECT_EQ(calls, (std::vector<std::string>{"proc odsClients", "notify odsClients"}));
}

TEST_F(DBGridIntObjTest, ChangeHandlersSeeOnlyRealChanges) {
  MakeAdapter();
  std::vector<std::string> calls;
  Intf->SetOnDataSetChange([&](IDBGrid* g, TDataSet* d) {
    EXPECT_EQ(g, Intf);
    calls.push_back("set " + (d ? d->Name() : std::string("nil")));
  });
  Intf->SetOnDataSourceChange([&](IDBGrid*, TDataSource* s) {
    calls.push_back("source " + (s ? s->Name() : std::string("nil")));
  });
  // The adapter remembered the data set when it was created, so setting the same one again is no
  // change.
  Intf->SetDataSet(Data);  // already remembered
  EXPECT_TRUE(calls.empty());

  auto* other = new TClientDataSet(&Owner);
  other->SetName("odsOther");
  // The data set is switched on the source the grid already uses; the grid keeps its source.
  Intf->SetDataSet(other);
  EXPECT_EQ(Source->DataSet(), other);
  EXPECT_EQ(Intf->GetDataSet(), other);

  auto* otherSource = new TDataSource(&Owner);
  otherSource->SetName("dsOther");
  otherSource->SetDataSet(Data);
  Intf->SetDataSource(Source);  // the grid's own source: no source change
  // Two things change here, so two handlers run, the source first. The data set goes from odsOther
  // back to odsClients because that is what the new source carries.
  Intf->SetDataSource(otherSource);
  EXPECT_EQ(Grid->DataSource(), otherSource);
  EXPECT_EQ(Intf->GetDataSource(), otherSource);
  EXPECT_EQ(calls, (std::vector<std::string>{"set odsOther", "source dsOther", "set odsClients"}));

  Intf->SetDataSource(nullptr);
  EXPECT_EQ(Intf->GetDataSet(), nullptr);
  EXPECT_EQ(Intf->GetDataSource(), Source);  // the one remembered at creation
}

}  // namespace
