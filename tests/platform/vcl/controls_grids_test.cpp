// Headless data grids and the navigator: columns over fields, the current
// row through the data source, the selected field, clicks and keys.
#include <gtest/gtest.h>

#include "DBClient.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "Forms.h"
#include "MessageBoxService.h"
#include "Wwdbgrid.h"

namespace {

// Drives grids and a navigator through clicks, keys and button calls on a shown form, and checks
// what happens to the data set behind them. The fixture fills five records with ID 1 to 5, returns
// to the first and links the data set to a data source, which the controls are bound to. Control
// and data set share the current record: a click or key moves the data set, and a move of the data
// set moves the grid. Id() therefore tells which row is current. The form owns the components, so
// freeing it ends them all.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clients = new TClientDataSet(Form);
    Clients->FieldDefs().Add("RCHECK", ftString, 1);
    Clients->FieldDefs().Add("ID", ftInteger);
    Clients->FieldDefs().Add("NAME", ftString, 40);
    Clients->CreateDataSet();
    for (int i = 1; i <= 5; ++i) Clients->AppendRecord({"-", i, "Клиент " + std::to_string(i)});
    // Appending leaves the last record current, while the tests count on starting at ID 1.
    Clients->First();
    // Hides the field so that default columns skip it; it can still be read by name, as Id() does.
    Clients->FieldByName("ID")->Visible = false;
    Clients->FieldByName("NAME")->SetDisplayLabel("Название");
    Clients->FieldByName("NAME")->DisplayWidth = 40;
    Source = new TDataSource(Form);
    Source->SetDataSet(Clients);
    Form->Show();
  }
  void TearDown() override { Form->Free(); }

  // One setup serves both grid classes. The new grid belongs to Form, so callers must not delete
  // it.
  template <class Grid>
  Grid* MakeGrid() {
    auto* grid = new Grid(Form);
    grid->SetName("grdClients");
    grid->SetParent(Form);
    grid->SetDataSource(Source);
    return grid;
  }
  int Id() const { return Clients->FieldByName("ID")->AsInteger(); }

  // Created with the fixture object, before SetUp runs, which needs it as the owner of the other
  // components.
  TForm* Form = CreateComponent<TForm>(nullptr);
  TClientDataSet* Clients = nullptr;
  TDataSource* Source = nullptr;
  std::vector<std::string> Log;
};

TEST_F(GridTest, DefaultColumnsFollowTheVisibleFields) {
  auto* grid = MakeGrid<TDBGrid>();
  ASSERT_EQ(grid->Columns().Count(), 2);
  EXPECT_EQ(grid->Columns().State(), csDefault);
  EXPECT_EQ(grid->Columns()[1]->TitleCaption(), "Название");
  EXPECT_EQ(grid->Columns()[1]->Field(), Clients->FieldByName("NAME"));
  // Default columns are not a fixed list: they follow the fields, so a field made visible adds a
  // column at once.
  Clients->FieldByName("ID")->Visible = true;
  EXPECT_EQ(grid->Columns().Count(), 3);

  // The first column added by hand replaces the default ones, which is why two additions give a
  // count of 2 and not more.
  TColumn* name = grid->Columns().Add("NAME");
  name->Title.Caption = "[№ Клиента] Название";
  name->Width = 120;
  // A column for an unknown field is kept: its field is null and its title falls back to the field
  // name.
  grid->Columns().Add("MISSING");
  EXPECT_EQ(grid->Columns().State(), csCustomized);
  EXPECT_EQ(grid->Columns().Count(), 2);
  EXPECT_EQ(grid->Columns()[1]->Field(), nullptr);
  EXPECT_EQ(grid->Columns()[1]->TitleCaption(), "MISSING");
  EXPECT_EQ(grid->ColCount(), 3);  // with the indicator
  EXPECT_EQ(grid->ColWidths(0), TCustomDBGrid::IndicatorWidth);
  EXPECT_EQ(grid->ColWidths(1), 120);
  grid->Options.Exclude(dgIndicator);
  EXPECT_EQ(grid->ColCount(), 2);
  // Widths are indexed with the indicator counted while it is shown. NAME was column 1 above; with
  // the indicator gone it is column 0, so 144 reaches the same column object.
  grid->SetColWidths(0, 144);
  EXPECT_EQ(name->Width, 144);
}

TEST_F(GridTest, TheCurrentRowIsTheDataSetsRecord) {
  auto* grid = MakeGrid<TDBGrid>();
  std::vector<std::string> clicked;
  grid->OnCellClick = [&](TColumn* column) { clicked.push_back(column->FieldName + "@" + std::to_string(Id())); };
  // Takes the column first and then the row; rows count from 1, so row 3 is the record with ID 3.
  grid->ClickCell(1, 3);
  EXPECT_EQ(Id(), 3);
  EXPECT_EQ(grid->SelectedField(), Clients->FieldByName("NAME"));
  EXPECT_EQ(Form->ActiveControl(), grid);  // the click gave it the focus
  Clients->Last();  // the data set moves: so does the grid
  // Without a row the click lands on the current one, record 5 after Last().
  grid->ClickCell(0);
  EXPECT_EQ(clicked, (std::vector<std::string>{"NAME@3", "RCHECK@5"}));

  int titles = 0;
  // Starts as a real field, so the null expected below proves that the handler ran and saw no
  // selected field.
  TField* selectedOnTitle = Clients->FieldByName("ID");
  grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { selectedOnTitle = grid->SelectedField(); };
  grid->OnTitleClick = [&](TColumn*) { ++titles; };
  grid->ClickTitle(1);
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(selectedOnTitle, nullptr);  // the title row has no field
  // Still the two earlier clicks: a click on a title does not count as a cell click.
  EXPECT_EQ(clicked.size(), 2u);
  EXPECT_EQ(grid->SelectedField(), Clients->FieldByName("RCHECK"));
}

TEST_F(GridTest, KeysMoveAfterTheKeyHandlerUnlessItTookTheKey) {
  auto* grid = MakeGrid<TDBGrid>();
  // The key comes by reference and the handler runs before the grid acts. Setting it to 0 for
  // VK_DELETE leaves the grid nothing to do, so the record stays.
  grid->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    if (key == VK_SPACE) {
      Clients->Edit();
      Clients->FieldByName("RCHECK")->SetAsString("+");
      Clients->Post();
    }
    if (key == VK_DELETE) key = 0;
  };
  grid->SetFocus();
  struct Case {
    WORD Key;
    TShiftState Shift;
    int Id;
  };
  // The steps build on each other, each starting where the last one ended: from 1 to 2, 3, 2, 5, 1
  // and again 1. Changing the order changes the expected numbers.
  const Case moves[] = {{VK_DOWN, 0, 2}, {VK_DOWN, 0, 3}, {VK_UP, 0, 2}, {VK_END, ssCtrl, 5},
                        {VK_HOME, ssCtrl, 1}, {VK_DELETE, 0, 1}};
  for (const Case& c : moves) {
    Form->PressKey(c.Key, c.Shift);
    EXPECT_EQ(Id(), c.Id) << c.Key;
  }
  Form->PressKey(VK_SPACE);
  EXPECT_EQ(Clients->FieldByName("RCHECK")->AsString(), "+");
  Form->PressKey(VK_RIGHT);
  // The selected index counts columns from zero and leaves the indicator out.
  EXPECT_EQ(grid->SelectedIndex(), 1);
  Form->PressKey(VK_RIGHT);  // no column beyond the last
  EXPECT_EQ(grid->SelectedIndex(), 1);

  // A negative wheel value moves down, here by one record.
  EXPECT_TRUE(grid->MouseWheel(-120));
  EXPECT_EQ(Id(), 2);
  // A handler that reports the wheel as handled stops the move, yet MouseWheel still returns true.
  grid->OnMouseWheel = [](TObject*, TShiftState, int, bool& handled) { handled = true; };
  EXPECT_TRUE(grid->MouseWheel(-120));
  EXPECT_EQ(Id(), 2);  // the handler took it
}

TEST_F(GridTest, PaintingAsksTheDrawHandlerWithTheCellState) {
  auto* grid = MakeGrid<TDBGrid>();
  grid->OnDrawColumnCell = [this](TObject*, const TRect& rect, int col, TColumn* column, TGridDrawState state) {
    Log.push_back(column->FieldName + ":" + std::to_string(col) + ":" + std::to_string(state) + ":" +
                  std::to_string(rect.Width()));
  };
  grid->SetSelectedIndex(1);
  grid->PaintCell(0);
  grid->SetFocus();
  grid->PaintCell(1);
  // Column 0 is painted while column 1 is selected, so its state is 0. Column 1 is painted as the
  // selected cell of the focused grid, which gives 3.
  EXPECT_EQ(Log, (std::vector<std::string>{"RCHECK:0:0:64", "NAME:1:3:324"}));
}

TEST_F(GridTest, AFreedDataSourceIsForgotten) {
  auto* grid = MakeGrid<TDBGrid>();
  // The source goes before the form and the grid, so the grid has to drop its pointer; the calls
  // below would otherwise reach freed memory.
  delete Source;
  Source = nullptr;
  EXPECT_EQ(grid->DataSource(), nullptr);
  EXPECT_EQ(grid->Columns().Count(), 0);
  EXPECT_EQ(grid->SelectedField(), nullptr);
  EXPECT_FALSE(grid->MouseWheel(-1));
}

TEST_F(GridTest, InfoPowerGridShowsItsSelectedFields) {
  auto* grid = MakeGrid<TwwDBGrid>();
  EXPECT_EQ(grid->FieldCount(), 2);  // no lines: the visible fields
  // A line holds field name, width and label, separated by tabs. Without a label the field name is
  // shown, as for ID below.
  grid->Selected.Add("NAME\t30\t[№ Клиента] Название");
  grid->Selected.Add("ID\t5");
  ASSERT_EQ(grid->FieldCount(), 2);
  EXPECT_EQ(grid->Fields(0), Clients->FieldByName("NAME"));
  EXPECT_EQ(grid->DisplayLabel(0), "[№ Клиента] Название");
  EXPECT_EQ(grid->DisplayLabel(1), "ID");
  EXPECT_EQ(grid->DisplayWidth(0), 30);
  EXPECT_FALSE(grid->Fields(1)->Visible);  // shown, though its field is hidden
  EXPECT_EQ(grid->ColCount(), 3);
  grid->Options.Exclude(TwwDBGridOption::dgIndicator);
  EXPECT_EQ(grid->ColCount(), 2);

  std::vector<std::string> drawn;
  grid->OnDrawDataCell = [&](TObject*, const TRect&, TField* field, TGridDrawState) {
    drawn.push_back(field->FieldName());
  };
  // The cell index counts the lines of Selected, not the fields of the data set, so 1 is ID here.
  grid->PaintCell(1);
  EXPECT_EQ(drawn, std::vector<std::string>{"ID"});
  std::string titled;
  grid->OnTitleButtonClick = [&](TObject*, const std::string& field) { titled = field; };
  grid->ClickTitle(0);
  EXPECT_EQ(titled, "NAME");
  grid->ClickCell(1, 4);
  EXPECT_EQ(grid->SelectedField(), Clients->FieldByName("ID"));
  EXPECT_EQ(Id(), 4);
}

TEST_F(GridTest, NavigatorButtonsFollowTheDataSetState) {
  // Answers message boxes in place of a user, so it has to exist before a delete asks for
  // confirmation.
  TScriptedMessageBoxes boxes;
  auto* navigator = new TDBNavigator(Form);
  navigator->SetParent(Form);
  navigator->SetDataSource(Source);
  // The data set stands on its first record, so there is nothing to go back to; posting is off
  // because no edit is open.
  EXPECT_FALSE(navigator->ButtonEnabled(nbFirst));
  EXPECT_TRUE(navigator->ButtonEnabled(nbLast));
  EXPECT_FALSE(navigator->ButtonEnabled(nbPost));
  std::vector<TNavigateBtn> pressed;
  navigator->OnClick = [&](TObject*, TNavigateBtn button) { pressed.push_back(button); };
  navigator->BtnClick(nbLast);
  EXPECT_EQ(Id(), 5);
  navigator->BtnClick(nbNext);  // disabled at the end: nothing
  navigator->BeforeAction = [](TObject*, TNavigateBtn button) {
    // Abort throws, and the button call ends quietly: the record does not change and OnClick is
    // not called.
    if (button == nbFirst) Abort();
  };
  navigator->BtnClick(nbFirst);
  EXPECT_EQ(Id(), 5);
  // Applies to the next question only; the second delete gets the default answer and removes a
  // record.
  boxes.Answer(IDCANCEL);
  navigator->BtnClick(nbDelete);
  EXPECT_EQ(Clients->RecordCount(), 5);
  navigator->BtnClick(nbDelete);  // OK by default
  EXPECT_EQ(Clients->RecordCount(), 4);
  // The disabled Next and the aborted First leave no entry. The cancelled delete does, so nbDelete
  // stands twice although one record was removed.
  EXPECT_EQ(pressed, (std::vector<TNavigateBtn>{nbLast, nbDelete, nbDelete}));
  navigator->VisibleButtons = {nbFirst, nbPrior, nbNext, nbLast, nbRefresh};
  // A button that is not among the visible ones counts as disabled, though four records are left
  // to delete.
  EXPECT_FALSE(navigator->ButtonEnabled(nbDelete));
}

}  // namespace
