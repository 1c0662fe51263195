/*
 * Exercises the adapter that puts an InfoPower grid behind the same IDBGrid interface as the
 * standard one. The fixture selects three of six fields as columns and leaves the rest for the
 * tests of marks in different field types. Much of what is checked is where this adapter answers
 * differently: options are read but not written, every scroll message hides the children, and
 * fitted columns are counted from the indicator.
 */
#include "uTwwDBGridInterface_IMPL.h"

#include <gtest/gtest.h>

#include <memory>

#include "DBClient.h"
#include "StdCtrls.h"
#include "TestHostFolder.h"

namespace {

// An InfoPower grid showing three fields of two clients, the first marked.
class TwwDBGridIntObjTest : public ::testing::Test {
 protected:
  TwwDBGridIntObjTest() {
    TestHostFolder();
    Data->FieldDefs().Add("ID", ftInteger);
    Data->FieldDefs().Add("NAME", ftString, 40);
    Data->FieldDefs().Add("RCHECK", ftString, 1);
    Data->FieldDefs().Add("MARK", ftInteger);
    Data->FieldDefs().Add("FLAG", ftBoolean);
    Data->FieldDefs().Add("RATE", ftFloat);
    Data->CreateDataSet();
    Data->AppendRecord({1, "Альфа", "+", 1, true, 1.0});
    Data->AppendRecord({2, "Бета", "-", 0, false, 0.0});
    Data->First();
    Source->SetDataSet(Data);
    Grid->SetName("wwClients");
    Grid->SetDataSource(Source);
    // A selected line holds the field name, the width in characters and the title, separated by
    // tabs. The last line has no title, so the column is headed with its field name.
    Grid->Selected.Add("ID\t4\tКод");
    Grid->Selected.Add("NAME\t30\tКлиент");
    Grid->Selected.Add("RCHECK\t2");
  }
  void MakeAdapter() {
    // The old adapter must be gone before the new one saves the grid's procedure; a plain
    // assignment would destroy it afterwards.
    Adapter.reset();  // the previous one gives the grid its procedure back first
    Adapter = std::make_unique<TwwDBGridIntObj>(Grid);
    Intf = Adapter->GetIDBGrid();
  }

  TComponent Owner{nullptr};
  TClientDataSet* Data = new TClientDataSet(&Owner);
  TDataSource* Source = new TDataSource(&Owner);
  TwwDBGrid* Grid = new TwwDBGrid(&Owner);
  std::unique_ptr<TwwDBGridIntObj> Adapter;
  IDBGrid* Intf = nullptr;
};

TEST_F(TwwDBGridIntObjTest, OnlyAnInfoPowerGridTakesThisAdapter) {
  EXPECT_THROW(TwwDBGridIntObj(new TDBGrid(&Owner)), EInvalidCast);
}

TEST_F(TwwDBGridIntObjTest, ColumnsAreTheSelectedFields) {
  // A hidden field is still a selected column: it is counted and keeps its width and field, and
  // only GetColVisible tells the difference.
  Data->FieldByName("NAME")->Visible = false;
  MakeAdapter();
  ASSERT_EQ(Intf->GetColCount(), 3);
  EXPECT_EQ(Intf->GetColTitle(0), "Код");
  EXPECT_EQ(Intf->GetColTitle(2), "RCHECK");
  EXPECT_EQ(Intf->GetColWidth(1), 30);  // characters
  EXPECT_EQ(Intf->GetColField(1), Data->FieldByName("NAME"));
  EXPECT_TRUE(Intf->GetColVisible(0));
  EXPECT_FALSE(Intf->GetColVisible(1));
}

TEST_F(TwwDBGridIntObjTest, OptionsAreReportedByOrdinalUpToTheFifteenth) {
  Grid->Options = {TwwDBGridOption::dgTitles, TwwDBGridOption::dgWordWrap, TwwDBGridOption::dgMultiSelect,
                   TwwDBGridOption::dgShowFooter};
  MakeAdapter();
  // dgWordWrap has the ordinal of dgMultiSelect; InfoPower's dgMultiSelect
  // (14) that of dgTitleHotTrack; dgShowFooter (15) has none.
  EXPECT_EQ(Intf->GetOptions(), (TDBGridOptions{dgTitles, dgMultiSelect, dgTitleHotTrack}));
  const TwwDBGridOptions before = Grid->Options;
  // Setting options through the interface has no effect on this grid.
  Intf->SetOptions({dgIndicator});
  EXPECT_EQ(Grid->Options, before);
}

TEST_F(TwwDBGridIntObjTest, MarksByTheFieldsType) {
  MakeAdapter();
  struct Case {
    const char* Field;
    bool FirstRowChecked;
  };
  // RATE holds 1.0 in the first row and still reads as unmarked: text, integer and boolean fields
  // can carry a mark, a float cannot.
  const Case cases[] = {{"RCHECK", true}, {"MARK", true}, {"FLAG", true}, {"RATE", false}};
  for (const Case& c : cases) {
    Intf->SetCheckFieldName(c.Field);
    Data->First();
    EXPECT_EQ(Intf->GetChecked(), c.FirstRowChecked) << c.Field;
    Data->Next();
    EXPECT_FALSE(Intf->GetChecked()) << c.Field;
  }
}

TEST_F(TwwDBGridIntObjTest, MarksWrittenReadBackInTheirFieldsType) {
  MakeAdapter();
  // The last row is unmarked in all three fields, so a true answer after SetChecked must come from
  // the write.
  Data->Last();
  for (const char* field : {"RCHECK", "MARK", "FLAG"}) {
    Intf->SetCheckFieldName(field);
    Intf->SetChecked(true);
    EXPECT_TRUE(Intf->GetChecked()) << field;
    EXPECT_EQ(Data->State(), dsBrowse);
    // Writing may switch the data set's controls off for a while; they must be on again
    // afterwards, and also after the exception at the end of this test, or the grid would stop
    // updating.
    EXPECT_FALSE(Data->ControlsDisabled());
  }
  EXPECT_EQ(Data->FieldByName("RCHECK")->AsString(), "+");
  EXPECT_EQ(Data->FieldByName("MARK")->AsInteger(), 1);
  Intf->SetCheckFieldName("RCHECK");
  Intf->SetChecked(false);
  EXPECT_EQ(Data->FieldByName("RCHECK")->AsString(), "-");

  Intf->SetCheckFieldName("NO_SUCH");
  EXPECT_THROW(Intf->SetChecked(true), EDatabaseError);
  EXPECT_FALSE(Data->ControlsDisabled());
}

TEST_F(TwwDBGridIntObjTest, NeedCheckAsksOnlyForTheField) {
  MakeAdapter();
  Intf->SetCheckFieldName("RCHECK");
  // Visibility plays no part here: a hidden check field still needs a check, unlike with the
  // standard grid's adapter.
  Data->FieldByName("RCHECK")->Visible = false;
  EXPECT_TRUE(Intf->GetIsNeedCheck());
  Intf->SetCheckFieldName("NO_SUCH");
  EXPECT_FALSE(Intf->GetIsNeedCheck());
  Intf->SetDataSource(nullptr);
  try {
    // Without a data set the question cannot be answered, so it raises an assertion that names the
    // grid instead of returning false.
    Intf->GetIsNeedCheck();
    FAIL() << "no error";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("TwwDBGridIntObj.GetIsNeedCheck: Not set DataSet for main Grid=\"wwClients\""),
              std::string::npos)
        << e.Message();
  }
}

TEST_F(TwwDBGridIntObjTest, ClicksOnCellsOnlyAndTheGridsOwnHandlersStay) {
  MakeAdapter();
  std::vector<std::string> calls;
  Intf->SetOnCellClick([&](TWinControl* g, TField* f) { calls.push_back(g->Name() + " " + f->FieldName()); });
  // A click on a title also reaches the grid's events but concerns no cell, so only the second
  // click is logged.
  Grid->ClickTitle(1);
  Grid->ClickCell(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"wwClients NAME"}));

  // The grid's own draw handler is in place before the adapter's is set, and it keeps precedence:
  // the last entry is the grid's.
  Grid->OnDrawDataCell = [&](TObject*, const TRect&, TField* f, TGridDrawState) {
    calls.push_back("grid draws " + f->FieldName());
  };
  Intf->SetOnDrawColumnCell([&](TWinControl*, TCanvas&, TGridDrawState, const TRect&, TField*) {
    calls.push_back("adapter draws");
    return true;
  });
  Grid->PaintCell(0);
  EXPECT_EQ(calls.back(), "grid draws ID");
}

TEST_F(TwwDBGridIntObjTest, EveryScrollMessageHidesTheChildControls) {
  auto* child = new TCheckBox(&Owner);
  child->SetParent(Grid);
  std::vector<bool> visibleInProc;
  // Put in place before the adapter, so that the adapter calls it as the previous procedure, after
  // hiding the children.
  Grid->WindowProc = [&](TMessage&) { visibleInProc.push_back(child->Visible()); };
  MakeAdapter();
  // The end of a scroll hides the children as well, which the standard grid's adapter does not do.
  Grid->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
  Grid->Perform(WM_HSCROLL, 5, 0);
  Grid->Perform(WM_SETTEXT, 0, TextParam("x"));
  EXPECT_EQ(visibleInProc, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(child->Visible());

  Adapter.reset();
  Grid->WindowProc = nullptr;  // without a previous procedure messages are dropped
  MakeAdapter();
  Grid->Perform(WM_VSCROLL, 5, 0);
  // The child is shown again even though there was no procedure to pass the message to.
  EXPECT_TRUE(child->Visible());
}

// Index 0 is the indicator, 11 pixels wide, so the data columns start at 1. Besides the columns 5
// pixels are lost: 400 - 5 - (11 + 100 + 80) = 204 for the last one, and 400 - 5 - (11 + 80 + 60)
// = 244 for the first data column. At 220 the remainder is 24 and is used.
TEST_F(TwwDBGridIntObjTest, FitColumnCountsTheIndicatorColumn) {
  struct Case {
    int ClientWidth, Index, MinWidth;
    std::vector<int> Expected;  // grid columns, indicator first
  };
  const Case cases[] = {
      {400, 3, 0, {11, 100, 80, 204}},
      {220, 3, 0, {11, 100, 80, 24}},
      {210, 3, 0, {11, 100, 80, 60}},   // 14 pixels left: less than 20
      {400, 3, 205, {11, 100, 80, 60}},  // less than the minimum
      {400, 1, 0, {11, 244, 80, 60}},
      {400, 4, 0, {11, 100, 80, 60}},  // no such column
  };
  for (const Case& c : cases) {
    // Resets the data columns before each case and skips the indicator, hence i + 1.
    for (int i = 0; i < 3; ++i) Grid->SetColWidths(i + 1, std::vector<int>{100, 80, 60}[i]);
    Grid->Width = c.ClientWidth;
    MakeAdapter();
    Intf->FitColumn(c.Index, c.MinWidth);
    std::vector<int> widths;
    for (int i = 0; i < Grid->ColCount(); ++i) widths.push_back(Grid->ColWidths(i));
    EXPECT_EQ(widths, c.Expected) << c.ClientWidth << " " << c.Index;
  }
  Grid->Width = 400;
  // The last column is index 3 here, and it gets the same 204 as in the first case.
  Intf->FitLastColumn(0);
  EXPECT_EQ(Grid->ColWidths(3), 204);
}

}  // namespace
