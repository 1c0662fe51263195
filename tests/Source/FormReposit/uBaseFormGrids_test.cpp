// The grid half of the base data window over the demo database: grid setup,
// marks by click and space, mass marking locally and on the server, the grid
// actions and the sort orders kept per schema.
#include <gtest/gtest.h>

#include "../ComUnits/OraTestDatabase.h"
#include "../ComUnits/TestHostFolder.h"
#include "DBGrids.h"
#include "DialogDriver.h"
#include "MessageBoxService.h"
#include "uBaseForm.h"
#include "uComFormGFG.h"
#include "uRCheckingObject.h"
#include "uRcheckObjectsDM.h"
#include "uScrollComponents.h"

namespace {

// The marks are a constant '-' column, so each fresh open starts unmarked. The two macros on the
// last line carry the sort order: FIELD is the part that the sort dialog and the stored orders
// replace.
const char* const ClientsSQL =
    "SELECT '-' AS RCHECK, ID, NAME FROM &shema.CLIENT WHERE WHO = 1\r\n&ORDER &FIELD";

// A data window with one grid over the clients; OnCreate opens the query.
class TGridForm : public TBaseForm {
  ZK_CLASS(TGridForm, TBaseForm)

 public:
  TGridForm(TOraSession* ASession, const std::string& SQL) : TBaseForm(nullptr, ASession, "ZK") {
    // The names of the form and the query matter: they appear in the error texts and form the
    // first two parts of the key under which a sort order is stored.
    SetName("frmGrids");
    oqClients = new TOraQuery(this);
    oqClients->SetName("oqClients");
    oqClients->SetSQLText(SQL);
    // Looked up with FindMacro because a test may pass a query without these macros, as the one
    // over the missing table does.
    if (TMacro* order = oqClients->FindMacro("ORDER")) order->SetValue("ORDER BY");
    if (TMacro* field = oqClients->FindMacro("FIELD")) field->SetValue("ID");
    dsClients = new TDataSource(this);
    dsClients->SetDataSet(oqClients);
    grdClients = new TDBGrid(this);
    grdClients->SetName("grdClients");
    grdClients->SetParent(this);
    grdClients->SetHint("Clients");
    grdClients->SetDataSource(dsClients);
  }

  // The base class does its part first; the query is opened only then, so a test gets a form with
  // its rows already loaded.
  void FormCreate(TObject* Sender) override {
    TBaseForm::FormCreate(Sender);
    oqClients->Open();
  }

  TOraQuery* oqClients;
  TDataSource* dsClients;
  TDBGrid* grdClients;
};

class BaseFormGrids : public ::testing::Test {
 protected:
  void SetUp() override { TestHostFolder(); }
  void TearDown() override {
    // Runs before the members are destroyed, so the forms still have their session and the
    // scripted message boxes while they go.
    for (TGridForm* form : Forms) form->Free();
  }

  // The form is entered in Forms and freed in TearDown. A test that frees a form itself has to
  // clear the list as well, or the form would be freed twice.
  TGridForm* Make(const std::string& SQL = ClientsSQL) {
    return Forms.emplace_back(CreateComponent<TGridForm>(Session.get(), SQL));
  }
  // Reads the mark column from top to bottom: three rows with the second one marked give "-+-". It
  // leaves the cursor on the first row, and several tests count on that for their next step.
  static std::string Marks(TDataSet* q) {
    std::string marks;
    for (q->First(); !q->Eof(); q->Next()) marks += q->FieldByName("RCHECK")->AsString();
    q->First();
    return marks;
  }
  // Keys and grid actions go to the active control, so the grid has to be made active before they
  // are tried.
  static void Focus(TGridForm* form) {
    form->Show();
    form->SetActiveControl(form->grdClients);
  }

  std::unique_ptr<TOraSession> Session = NewTestSession();
  TScriptedMessageBoxes Boxes;
  std::vector<TGridForm*> Forms;
};

// --- Setup ---------------------------------------------------------------------------

TEST_F(BaseFormGrids, EveryGridGetsItsInterfaceOptionsAndFieldTags) {
  TGridForm* form = Make();
  ASSERT_EQ(form->GridInterfaces()->Count(), 1);
  EXPECT_EQ(form->GetGridIntf(form->grdClients)->GetDataSet(), form->oqClients);
  const TDBGridOptions options = form->grdClients->Options;
  EXPECT_FALSE(options.Contains(dgEditing));
  EXPECT_FALSE(options.Contains(dgTabs));
  EXPECT_TRUE(options.Contains(dgAlwaysShowSelection));
  EXPECT_EQ(form->oqClients->FieldByName("NAME")->Tag, 255);
  EXPECT_EQ(form->oqClients->FieldByName("RCHECK")->Tag, 252);
  EXPECT_EQ(form->FindGridByDataSet(form->oqClients), form->grdClients);
  // The current data set is the form's own OraQuery1, not the clients. A test that needs the
  // clients there has to set them itself.
  EXPECT_EQ(form->CurrentDataSet(), form->OraQuery1);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(BaseFormGrids, PlainQueryGridShowsTheSQLFilterButtonWhenFilteredOnTheServer) {
  TGridForm* form = Make();
  // Looks the control up afresh at each call, because the button comes into being only when the
  // filtered query is opened.
  auto button = [&] { return form->grdClients->ControlCount() > 0 ? form->grdClients->Controls(0) : nullptr; };
  EXPECT_EQ(button(), nullptr);
  // The query is closed while its server filter changes; the button is expected after the next
  // open.
  form->oqClients->Close();
  form->oqClients->SetFilterSQL("ID > 1");
  form->oqClients->Open();
  ASSERT_NE(button(), nullptr);
  EXPECT_EQ(button()->Name(), "grdClients_SQLFilterButton");
}

TEST_F(BaseFormGrids, DeletingIsCancelledSilently) {
  TGridForm* form = Make();
  const int count = form->oqClients->RecordCount();
  // EAbort is the exception that ends an operation without a message to the user. The row count
  // proves that the row survived.
  EXPECT_THROW(form->oqClients->Delete(), EAbort);
  EXPECT_EQ(form->oqClients->RecordCount(), count);
  Focus(form);
  form->PressKey(VK_DELETE, ssCtrl);  // swallowed by EmptyAction
  EXPECT_EQ(form->oqClients->RecordCount(), count);
}

TEST_F(BaseFormGrids, QueryThatFailsToPrepareIsShownWithItsName) {
  TGridForm* form = Make("SELECT '-' AS RCHECK, ID FROM &shema.NO_SUCH_TABLE");
  (void)form;
  // Must stop the test here, because back() on an empty list is undefined.
  ASSERT_FALSE(Boxes.Shown.empty());
  const std::string& text = Boxes.Shown.back().Text;
  // rfind with position 0 tests for a beginning. What follows it is the error detail, which is
  // left out of the comparison and printed on failure.
  EXPECT_EQ(text.rfind("\"OQCLIENTS\"\r\n\r\nTBaseForm.SettDBGrid: Ошибка исполнения: frmGrids.oqClients.Prepare:", 0), 0u)
      << text;
}

// --- Marks -------------------------------------------------------------------------------

TEST_F(BaseFormGrids, SpaceAndClickOnTheMarkColumnToggleTheMark) {
  TGridForm* form = Make();
  Focus(form);
  TOraQuery* q = form->oqClients;
  // The expected strings are built from this first reading, so the test does not depend on the
  // number of clients. With three rows the steps give "---", "+--", "++-" and "-+-".
  const std::string none = Marks(q);
  WORD space = VK_SPACE;
  form->grdClients->KeyDown(space, 0);
  EXPECT_EQ(Marks(q), "+" + none.substr(1));

  // Marks has put the cursor back on the first row, so this leads to the second.
  q->Next();
  form->grdClients->ClickCell(0);  // the mark column
  EXPECT_EQ(Marks(q), "++" + none.substr(2));
  q->First();
  form->grdClients->ClickCell(2);  // NAME: nothing
  form->grdClients->ClickCell(0);
  EXPECT_EQ(Marks(q), "-+" + none.substr(2));
}

TEST_F(BaseFormGrids, ReadOnlyOrEmptyDataSetKeepsItsMarks) {
  TGridForm* form = Make();
  TOraQuery* q = form->oqClients;
  // A read-only set can take no mark, and the call has to leave it unchanged without raising an
  // error.
  q->SetReadOnly(true);
  const std::string before = Marks(q);
  form->SetRCheck(q);
  EXPECT_EQ(Marks(q), before);

  // No client has a negative ID, so the grid is empty and a click on its mark column has no row to
  // change.
  TGridForm* empty = Make("SELECT '-' AS RCHECK, ID, NAME FROM &shema.CLIENT WHERE ID < 0\r\n&ORDER &FIELD");
  empty->grdClients->ClickCell(0);
  EXPECT_TRUE(empty->oqClients->IsEmpty());
  // Unlike an empty set, a missing data set is an error.
  EXPECT_THROW(empty->SetRCheck(nullptr), Exception);
}

TEST_F(BaseFormGrids, MassMarkingOfAGrid) {
  TGridForm* form = Make();
  TOraQuery* q = form->oqClients;
  const std::string none = Marks(q);
  form->CheckAll(form->grdClients);
  EXPECT_EQ(Marks(q), std::string(none.size(), '+'));
  // Unmarks the first row only, where Marks left the cursor. Four rows then stand at "-+++", and
  // inverting them gives "+---", which shows that each row is flipped by its own state rather than
  // set to one value.
  form->SetRCheck(q);
  form->InvertCheck(form->grdClients);
  EXPECT_EQ(Marks(q), "+" + std::string(none.size() - 1, '-'));
  form->UnCheckAll(form->grdClients);
  EXPECT_EQ(Marks(q), none);
  // Mass marking must not leave the window in its busy state, in which it is disabled.
  EXPECT_FALSE(form->Busy());
}

TEST_F(BaseFormGrids, MassMarkingWithoutMarkFieldBeeps) {
  // There is no RCHECK column to write to, so the request ends in one beep.
  TGridForm* form = Make("SELECT ID, NAME FROM &shema.CLIENT\r\n&ORDER &FIELD");
  form->CheckAll(form->grdClients);
  EXPECT_EQ(Boxes.Beeps.size(), 1u);
}

// A window that marks its master query on the server.
class TServerMarkForm : public TGridForm {
  ZK_CLASS(TServerMarkForm, TGridForm)

 public:
  using TGridForm::TGridForm;
  // Opened by the test: its service macros are set up after OnCreate.
  void FormCreate(TObject* Sender) override { TBaseForm::FormCreate(Sender); }
  std::unique_ptr<TRCheckingObject> Checking;
  // The check types in the order in which the notifications came.
  std::vector<int> Notified;

 protected:
  // Fills the two macros that tie the query to its own marks: the service and the query name.
  // Names are compared without regard to case, and other macros are left alone.
  void PrepareQueryMacros(TOraQuery* Query, TMacro* Macro) override {
    if (SameText(Macro->Name(), "GUID_SERVICE")) Macro->SetAsString(DemoServiceGUID);
    if (SameText(Macro->Name(), "NAME_QUERY")) Macro->SetAsString(Query->Name());
  }
  // The returned function captures the form and the check type, so it must not outlive the form.
  // The checking object is made at the first marking and reused afterwards.
  TRCheckProc GetServerRCheckProc(int CheckType) override {
    return [this, CheckType](TDataSet* Query) {
      auto* q = static_cast<TOraQuery*>(Query);
      if (!Checking) {
        Checking = std::make_unique<TRCheckingObject>(GetSession(), ScrollComponents.get(), Shema);
        // The same GUID goes to the object, to its data module and into the query macro. If they
        // differed, marks would be written under one service and looked up under another.
        Checking->ServiceGUID = DemoServiceGUID;
        Checking->RcheckDM()->ServiceGUID = DemoServiceGUID;
      }
      if (Checking->CanRChecking(q)) Checking->RunRCHECK(q, CheckType);
    };
  }
  // The mark column is computed by the server, so the query has to be opened again before the grid
  // can show the new marks.
  TRCheckProc GetServerRCheckNotify(int CheckType) override {
    return [this, CheckType](TDataSet* Query) {
      Notified.push_back(CheckType);
      Query->Close();
      Query->Open();
    };
  }
};

TEST_F(BaseFormGrids, MassMarkingOnTheServer) {
  // The outer joins keep clients that have no mark row. For those the GUID is null and DECODE
  // gives '-'; a matching row gives '+'. A mark is therefore a row in X$ORDER_LINES_REPORT, not a
  // value in the client data.
  const std::string sql =
      "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, V.ID, V.NAME, V.ROWID_QUERY\r\n"
      "FROM &shema.V_BGLCLIENT V, X$ORDER_LINES_REPORT X\r\n"
      "WHERE V.WHO = 1 AND &GUID_SERVICE = X.GUID_SERVICE(+) AND &NAME_QUERY = X.NAME_QUERY(+)\r\n"
      "  AND V.ROWID_QUERY = X.ROWID_QUERY(+)\r\n&ORDER &FIELD";
  auto* form = CreateComponent<TServerMarkForm>(Session.get(), sql);
  Forms.push_back(form);
  TOraQuery* q = form->oqClients;
  q->Open();
  const std::string none = Marks(q);
  ASSERT_FALSE(none.empty());
  // Counts the whole table without a filter, so the expected numbers hold only if no other marks
  // are visible to this session.
  auto serverMarks = [&] { return Session->Connection().Scalar("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT").AsInteger(); };

  form->CheckAll(form->grdClients);
  EXPECT_EQ(Marks(q), std::string(none.size(), '+'));
  EXPECT_EQ(serverMarks(), static_cast<int>(none.size()));
  // Every row is marked at this point, so inverting has to clear them all.
  form->InvertCheck(form->grdClients);
  EXPECT_EQ(Marks(q), none);
  form->CheckAllInDataSet(q);
  EXPECT_EQ(serverMarks(), static_cast<int>(none.size()));
  form->UnCheckAll(form->grdClients);
  EXPECT_EQ(serverMarks(), 0);
  // One notification per mass operation, in the order of the calls: marking all gives 0, inverting
  // 3, marking through the data set 0 again, and unmarking 1.
  EXPECT_EQ(form->Notified, (std::vector<int>{0, 3, 0, 1}));
}

// --- Actions -----------------------------------------------------------------------------

TEST_F(BaseFormGrids, NavigationWithoutAGridAsksForOne) {
  TGridForm* form = Make();
  form->Show();
  // With no active control there is no grid to move in: the shortcut shows a message and the
  // cursor stays on row 1. Once the grid is active, the same key moves to row 2.
  form->SetActiveControl(nullptr);
  form->PressKey('N', ssCtrl | ssAlt);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Выберите таблицу");
  EXPECT_EQ(form->oqClients->RecNo(), 1);

  form->SetActiveControl(form->grdClients);
  form->PressKey('N', ssCtrl | ssAlt);
  EXPECT_EQ(form->oqClients->RecNo(), 2);
  form->PressKey('L', ssCtrl | ssAlt);
  EXPECT_TRUE(form->oqClients->Eof());
}

TEST_F(BaseFormGrids, FindAndReportAreOfferedOnlyOverRows) {
  TGridForm* form = Make();
  Focus(form);
  // Visibility is worked out in this call, so it has to run after the grid became active and
  // before the menu items are read.
  form->UpdateActions();
  EXPECT_TRUE(form->pFind->Visible());
  EXPECT_TRUE(form->pReport->Visible());
  TGridForm* empty = Make("SELECT '-' AS RCHECK, ID, NAME FROM &shema.CLIENT WHERE ID < 0\r\n&ORDER &FIELD");
  Focus(empty);
  empty->UpdateActions();
  EXPECT_FALSE(empty->pFind->Visible());
  EXPECT_FALSE(empty->pReport->Visible());
}

TEST_F(BaseFormGrids, GridDialogsGetTheGridsHint) {
  TScriptedDialogDriver dialogs;
  // The driver is a local object, so the previous one is put back at the end; the forms are freed
  // later, in TearDown.
  IDialogDriver* previous = SetDialogDriver(&dialogs);
  TGridForm* form = Make();
  form->SetCaption("Клиенты");
  Focus(form);
  TOraQuery* q = form->oqClients;
  // lastName ends up as the name in the last row, maxName as the greatest by byte order. The
  // descending sort below has to bring maxName to the top, so byte order and the server's order
  // must agree on it.
  std::string lastName, maxName;
  for (q->First(); !q->Eof(); q->Next()) {
    lastName = q->FieldByName("NAME")->AsString();
    maxName = std::max(maxName, lastName);
  }
  q->First();
  form->grdClients->SetSelectedIndex(2);
  // Index 2 is NAME, after RCHECK and ID. It equals the selected column, which the dialog is
  // expected to be offered as its start.
  dialogs.FindAnswers.push_back(TScriptedDialogDriver::TFindAnswer{2, lastName});
  form->Find();
  EXPECT_EQ(dialogs.FindFieldIndexAsked, 2);
  EXPECT_EQ(q->FieldByName("NAME")->AsString(), lastName);
  EXPECT_EQ(form->FindField(q), q->FieldByName("NAME"));

  // The dialog's answer goes into the FIELD macro and the rows come back in the new order, so the
  // first row then holds the greatest name.
  dialogs.SortOrders.push_back("NAME DESC");
  form->Sort();
  EXPECT_EQ(q->MacroByName("FIELD")->Value(), "NAME DESC");
  q->First();
  EXPECT_EQ(q->FieldByName("NAME")->AsString(), maxName);

  form->Report();
  EXPECT_EQ(dialogs.GridDialogs,
            (std::vector<std::string>{"Find: Clients", "Sort: Clients", "Report: Клиенты|Clients|"}));
  SetDialogDriver(previous);
}

TEST_F(BaseFormGrids, FilterOfTheMainQueryIsRemembered) {
  TScriptedDialogDriver dialogs;
  IDialogDriver* previous = SetDialogDriver(&dialogs);
  TGridForm* form = Make();
  // The clients are made both the current and the main query, because MainFiltered is about the
  // main query only.
  form->SetCurrentDataSet(form->oqClients);
  form->MainQuery = form->oqClients;
  Focus(form);
  // Marks the first row, so the filter on '+' leaves exactly one.
  form->SetRCheck(form->oqClients);
  dialogs.Filters.push_back("RCHECK = '+'");
  form->Filter();
  EXPECT_TRUE(form->MainFiltered);
  EXPECT_EQ(form->oqClients->RecordCount(), 1);
  // An empty filter takes the old one away and clears the flag.
  dialogs.Filters.push_back("");
  form->Filter();
  EXPECT_FALSE(form->MainFiltered);
  SetDialogDriver(previous);
}

// --- Sort orders -------------------------------------------------------------------------------

TEST_F(BaseFormGrids, SortKeyIsOwnerQueryAndChecksum) {
  // Each character code is increased by its position, counted from 1, and the sums are combined by
  // xor. Here 0x42 xor 0x44 is 0x06, with 0x10 it becomes 0x16, and with 0x0E it becomes 0x18.
  // Adding the position makes order count: "BA" would give 0x1E. An edited query thus usually gets
  // a new key and leaves its old stored order behind.
  TComponent owner(nullptr);
  owner.SetName("frmX");
  TOraQuery q(&owner);
  q.SetName("oq");
  q.SetSQLText("AB");  // "AB\r\n": 66 xor 68 xor (3 + 13) xor (4 + 10) = 0x18
  EXPECT_EQ(TBaseForm::GetQuerySortKey(&q), "frmX.oq.0018");
}

TEST_F(BaseFormGrids, UserSortOrderIsStoredAndRestored) {
  TGridForm* form = Make();
  // Taken while the query still exists; the stored order is looked up after the form is gone.
  const std::string key = TBaseForm::GetQuerySortKey(form->oqClients);
  form->oqClients->Close();
  form->oqClients->MacroByName("FIELD")->SetValue("NAME DESC");
  // The order is stored when the form goes, so the form is freed by hand here. Clearing the list
  // first keeps TearDown from freeing it again.
  Forms.clear();
  form->Free();
  std::string stored;
  ASSERT_TRUE(GetOrderBy("ZK", key, stored));
  EXPECT_EQ(stored, "NAME DESC");

  TGridForm* again = Make();
  EXPECT_EQ(again->oqClients->MacroByName("FIELD")->Value(), "NAME DESC");
  again->oqClients->FieldByName("NAME");  // the order took: the query is open
  again->oqClients->Close();
  // ID is the order the form starts with. Leaving on it has to remove the stored entry rather than
  // store the default as a user's choice.
  again->oqClients->MacroByName("FIELD")->SetValue("ID");
  Forms.clear();
  again->Free();  // back to the default: no user order stays
  EXPECT_FALSE(GetOrderBy("ZK", key, stored));
  std::string def;
  EXPECT_FALSE(GetDefOrderBy("ZK", key, def));
}

TEST_F(BaseFormGrids, StoredOrderOnAMissingFieldIsShownOnceAndDropped) {
  std::string key;
  {
    // Made only to compute the key. The second form has the same names and SQL and therefore the
    // same key.
    TGridForm* probe = Make();
    key = TBaseForm::GetQuerySortKey(probe->oqClients);
  }
  // Has to be stored before the next form is made, since that form reads it while opening. SURNAME
  // is not among the selected columns, so the order cannot be applied: one message, back to ID,
  // and the entry is deleted.
  SetOrderBy("ZK", key, "SURNAME DESC");
  TGridForm* form = Make();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text.rfind("TBaseForm.NotFindFieldForOrder: ", 0), 0u);
  EXPECT_NE(Boxes.Shown[0].Text.find("oqClients.SURNAME"), std::string::npos);
  EXPECT_EQ(form->oqClients->MacroByName("FIELD")->Value(), "ID");
  std::string stored;
  EXPECT_FALSE(GetOrderBy("ZK", key, stored));
}

}  // namespace
