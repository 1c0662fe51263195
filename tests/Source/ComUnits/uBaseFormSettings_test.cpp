/*
 * Tests a queue of files to mail, a filter button shown in the corner of a grid, and the routine
 * that switches controls on and off together with their look. The queue is checked through the
 * indexes it returns and the comma text of its files. For the button, a fixture builds a window
 * with a query, data source, grid and adapter and raises the data set events by hand, so the
 * handlers hooked by the helper run without a database. Handlers have to be in place before the
 * helper is created, since it chains the ones it finds and puts them back when destroyed.
 */
#include "uBaseFormSettings.h"

#include <gtest/gtest.h>

#include "ActnList.h"
#include "Buttons.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "EditPanel.h"
#include "OraDataSet.h"
#include "Spin.h"
#include "TestHostFolder.h"
#include "uTDBGridInterface_IMPL.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

namespace {

// --- TFilesForEMail ------------------------------------------------------------------

TEST(FilesForEMail, OneAddressWhateverItsCaseHoldsEachFileOnce) {
  TFilesForEMail queue;
  // The result is the index of the address, not of the file, so three calls for one address give 0
  // each time.
  EXPECT_EQ(queue.AddFile("buh@firm.ru", "/r/Акт сверки.xlsx"), 0);
  EXPECT_EQ(queue.AddFile("BUH@FIRM.RU", "/r/Balance.xlsx"), 0);
  EXPECT_EQ(queue.AddFile("buh@firm.ru", "/r/Balance.xlsx"), 0);
  ASSERT_EQ(queue.GetCount(), 1);
  EXPECT_EQ(queue.GetAddress(0), "buh@firm.ru");
  // Files are kept sorted, so the Latin name comes before the Cyrillic one added first. The name
  // with a space is quoted, as the list is comma text.
  EXPECT_EQ(queue.GetFiles(0), "/r/Balance.xlsx,\"/r/Акт сверки.xlsx\"");
}

TEST(FilesForEMail, AddressesAreKeptSortedWithTheirOwnFiles) {
  TFilesForEMail queue;
  queue.AddFile("m@x.ru", "m1");
  // Indexes shift as addresses are sorted in: "a" takes 0 and pushes "m" to 1, "z" goes to 2, and
  // the next file for "m" therefore returns 1.
  EXPECT_EQ(queue.AddFile("a@x.ru", "a1"), 0);
  EXPECT_EQ(queue.AddFile("z@x.ru", "z1"), 2);
  EXPECT_EQ(queue.AddFile("m@x.ru", "m2"), 1);
  ASSERT_EQ(queue.GetCount(), 3);
  EXPECT_EQ(queue.GetAddress(0), "a@x.ru");
  EXPECT_EQ(queue.GetFiles(1), "m1,m2");
  EXPECT_EQ(queue.GetFiles(2), "z1");
}

TEST(FilesForEMail, DeleteRemovesOnlyAnAddressInTheList) {
  TFilesForEMail queue;
  queue.AddFile("a@x.ru", "a1");
  queue.AddFile("b@x.ru", "b1");
  // Two addresses have the indexes 0 and 1, so these are the nearest values outside. Delete
  // returns true for them too, and the count is what shows that nothing was removed.
  for (int outside : {-1, 2}) {
    EXPECT_TRUE(queue.Delete(outside));
    EXPECT_EQ(queue.GetCount(), 2);
  }
  EXPECT_TRUE(queue.Delete(0));
  ASSERT_EQ(queue.GetCount(), 1);
  EXPECT_EQ(queue.GetAddress(0), "b@x.ru");
  queue.Clear();
  EXPECT_EQ(queue.GetCount(), 0);
  queue.AddFile("b@x.ru", "b2");  // a cleared address starts afresh
  EXPECT_EQ(queue.GetFiles(0), "b2");
}

// --- TDBGridOfQuery ----------------------------------------------------------------------
// The data sets' AfterOpen and AfterClose are raised here as Open and Close
// raise them, without a database.

class DBGridOfQueryTest : public ::testing::Test {
 protected:
  DBGridOfQueryTest() {
    // Sets ZK_HOME before the components are used, so that settings looked up later come from this
    // process's own folder.
    TestHostFolder();
    Query->SetName("oqClients");
    Source->SetDataSet(Query);
    Grid->SetName("dbgClients");
    Grid->SetHint("Клиенты");
    Grid->Width = 300;
    Grid->Height = 200;
    Grid->SetDataSource(Source);
    Filter->SetName("pFilter");
    Filter->SetHint("Фильтр");
    Filter->OnExecute = [this](TObject*) { Calls.push_back("filter"); };
  }
  // An event may have no handler, as after the helper has let go of a data set, so it is tested
  // before the call.
  static void Open(TDataSet* d) { if (d->AfterOpen) d->AfterOpen(d); }
  static void Close(TDataSet* d) { if (d->AfterClose) d->AfterClose(d); }

  // Declared first because the components below take it as owner in their initializers. It is also
  // destroyed after the adapter, which refers to the grid that the window frees.
  TComponent Window{nullptr};
  TOraQuery* Query = new TOraQuery(&Window);
  TDataSource* Source = new TDataSource(&Window);
  TDBGrid* Grid = new TDBGrid(&Window);
  TAction* Filter = new TAction(&Window);
  TDBGridIntObj Adapter{Grid};
  IDBGrid* Intf = Adapter.GetIDBGrid();
  std::vector<std::string> Calls;
};

TEST_F(DBGridOfQueryTest, WindowAndGridMustBeGiven) {
  EXPECT_THROW(TDBGridOfQuery(nullptr, Intf), EAssertionFailed);
  try {
    TDBGridOfQuery(&Window, nullptr);
    FAIL() << "no error";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("constructor TDBGridOfQuery.Create: Grig = nil"), std::string::npos);
  }
}

TEST_F(DBGridOfQueryTest, ShownInTheCornerWhileTheQueryIsFilteredOnTheServer) {
  TDBGridOfQuery helper(&Window, Intf);
  TSpeedButton* button = helper.Button();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Name(), "dbgClients_SQLFilterButton");
  EXPECT_EQ(button->Parent(), nullptr);

  // The neutral filter counts as no filter, so opening the query with it leaves the button without
  // a parent.
  Query->SetFilterSQL(NeutralFilterSQL);
  Open(Query);
  EXPECT_EQ(button->Parent(), nullptr);
  Query->SetFilterSQL("WHO = 1");
  Open(Query);
  ASSERT_EQ(button->Parent(), Grid);
  EXPECT_EQ(button->Hint(), " \"Клиенты\" Фильтр");
  EXPECT_EQ(button->Caption(), "F");
  // The button sits in the bottom right corner: 300 - 24 = 276 from the left and 200 - 24 = 176
  // from the top.
  EXPECT_EQ((std::vector<int>{button->Left, button->Top, button->Width, button->Height}),
            (std::vector<int>{276, 176, 24, 24}));
  button->Click();
  EXPECT_EQ(Calls, (std::vector<std::string>{"filter"}));

  Close(Query);
  EXPECT_EQ(button->Parent(), nullptr);
  // The helper keeps the button object after the close, so its click handler is taken away along
  // with its parent.
  EXPECT_FALSE(static_cast<bool>(button->OnClick));
}

TEST_F(DBGridOfQueryTest, AGridThatCannotTakeTheFocusRunsNoFilter) {
  TDBGridOfQuery helper(&Window, Intf);
  Query->SetFilterSQL("WHO = 1");
  Open(Query);
  // Disabled after the button is shown, so the refusal must come from a check made at the click.
  Grid->SetEnabled(false);
  helper.Button()->Click();
  EXPECT_TRUE(Calls.empty());
}

TEST_F(DBGridOfQueryTest, TheQuerysOwnHandlersRunAroundTheButton) {
  Query->AfterOpen = [this](TDataSet*) { Calls.push_back("own open"); };
  TSpeedButton* button = nullptr;
  // The button is captured by reference, since it exists only once the helper below is made. The
  // text tells whether it was still on the grid when this handler ran; the plain "own close"
  // expected below means it had been removed first.
  Query->AfterClose = [&](TDataSet*) { Calls.push_back(button->Parent() ? "own close, shown" : "own close"); };
  TDBGridOfQuery helper(&Window, Intf);
  button = helper.Button();
  Query->SetFilterSQL("WHO = 1");
  Open(Query);
  EXPECT_EQ(button->Parent(), Grid);
  Close(Query);
  EXPECT_EQ(Calls, (std::vector<std::string>{"own open", "own close"}));
}

TEST_F(DBGridOfQueryTest, WatchingMovesWithTheGridsDataSetAndEndsWithTheHelper) {
  // Set before the helper exists, so the helper finds it and can give it back.
  Intf->SetOnDataSetChange([this](IDBGrid*, TDataSet*) { Calls.push_back("grid's change handler"); });
  auto* other = new TOraQuery(&Window);
  other->SetFilterSQL("ID = 2");
  Query->AfterOpen = [this](TDataSet*) { Calls.push_back("own open"); };
  {
    TDBGridOfQuery helper(&Window, Intf);
    Intf->SetDataSet(other);
    EXPECT_TRUE(Calls.empty());  // the helper took the change over
    Query->SetFilterSQL("WHO = 1");
    // Runs the query's own handler alone: "own open" is logged and no button appears, although the
    // filter would call for one.
    Open(Query);  // no longer watched
    EXPECT_EQ(helper.Button()->Parent(), nullptr);
    EXPECT_FALSE(static_cast<bool>(Query->AfterClose));
    Open(other);
    EXPECT_EQ(helper.Button()->Parent(), Grid);
  }
  // Leaving the block destroyed the helper, which unhooked the second query and returned the
  // grid's change handler. That is why the next SetDataSet is logged while the one inside the
  // block was not.
  EXPECT_FALSE(static_cast<bool>(other->AfterOpen));
  EXPECT_FALSE(static_cast<bool>(other->AfterClose));
  Intf->SetDataSet(Query);
  EXPECT_EQ(Calls, (std::vector<std::string>{"own open", "grid's change handler"}));
}

// --- SetControlEnabled -----------------------------------------------------------------

constexpr TColor clInactiveCaption = static_cast<TColor>(0x80000003);

TEST(SetControlEnabled, EditsAndListsTakeTheLookOfTheirState) {
  TComponent owner(nullptr);
  auto* edit = new TEdit(&owner);
  auto* combo = new TComboBox(&owner);
  auto* button = new TButton(&owner);
  auto* label = new TLabel(&owner);
  // An edit becomes read-only as well as disabled and takes the button face colour; a plain button
  // is just disabled.
  SetControlEnabled(edit, false, false);
  SetControlEnabled(combo, false, false);
  SetControlEnabled(button, false, false);
  SetControlEnabled(label, false, false);
  EXPECT_TRUE(edit->ReadOnly);
  EXPECT_FALSE(edit->Enabled());
  EXPECT_EQ(edit->Color, clBtnFace);
  EXPECT_FALSE(combo->Enabled());
  EXPECT_EQ(combo->Color, clBtnFace);
  EXPECT_FALSE(button->Enabled());
  EXPECT_TRUE(label->Enabled());  // a label only greys its text
  EXPECT_EQ(label->Font.Color, clInactiveCaption);

  SetControlEnabled(edit, true, false);
  SetControlEnabled(label, true, false);
  EXPECT_FALSE(edit->ReadOnly);
  EXPECT_TRUE(edit->Enabled());
  EXPECT_EQ(edit->Color, clWindow);
  EXPECT_EQ(label->Font.Color, clWindowText);
  SetControlEnabled(nullptr, false, true);  // nothing to do
}

TEST(SetControlEnabled, SpinEditsAndEditPanelsAreEdits) {
  TComponent owner(nullptr);
  auto* spin = new TSpinEdit(&owner);
  auto* panel = new TEditPanel(&owner);
  SetControlEnabled(spin, false, false);
  SetControlEnabled(panel, false, false);
  EXPECT_TRUE(spin->ReadOnly);
  EXPECT_FALSE(spin->Enabled());
  EXPECT_EQ(spin->Color, clBtnFace);
  EXPECT_FALSE(panel->Enabled());
  // The inner edit follows its panel even though the last argument is false: an edit panel is
  // treated as one edit, not as a container.
  EXPECT_TRUE(panel->Edit->ReadOnly);
  EXPECT_FALSE(panel->Edit->Enabled());
  EXPECT_EQ(panel->Edit->Color, clBtnFace);
  SetControlEnabled(panel, true, false);
  EXPECT_TRUE(panel->Enabled());
  EXPECT_FALSE(panel->Edit->ReadOnly);
  EXPECT_EQ(panel->Edit->Color, clWindow);
}

// A container with an edit and a label on it.
template <class T>
T* Container(TComponent& owner, TEdit*& edit) {
  // The owner frees all three controls. SetParent is what makes the edit and the label children of
  // the container; ownership alone would not.
  auto* container = new T(&owner);
  edit = new TEdit(&owner);
  edit->SetParent(container);
  (new TLabel(&owner))->SetParent(container);
  return container;
}

TEST(SetControlEnabled, ContainersPassTheStateToTheirControlsOnlyWithChildren) {
  TComponent owner(nullptr);
  for (bool withChildren : {false, true}) {
    // New containers are made on each pass, so the state set in one pass can't show up in the
    // other.
    TEdit *onPage, *onBox, *onPanel;
    auto* page = Container<TTabSheet>(owner, onPage);
    auto* box = Container<TGroupBox>(owner, onBox);
    auto* panel = Container<TPanel>(owner, onPanel);
    for (TControl* control : std::initializer_list<TControl*>{page, box, panel})
      SetControlEnabled(control, false, withChildren);
    for (TControl* control : std::initializer_list<TControl*>{page, box, panel})
      EXPECT_FALSE(control->Enabled()) << control->ClassName();
    // The group box greys its own caption in both passes, whether or not its children are
    // included.
    EXPECT_EQ(box->Font.Color, clInactiveCaption);
    for (TEdit* edit : {onPage, onBox, onPanel}) {
      // The flag doubles as the expected value: without children the edit stays writable on
      // clWindow, with them it is read-only on clBtnFace.
      EXPECT_EQ(edit->ReadOnly, withChildren);
      EXPECT_EQ(edit->Color, withChildren ? clBtnFace : clWindow);
    }
  }
}

}  // namespace
