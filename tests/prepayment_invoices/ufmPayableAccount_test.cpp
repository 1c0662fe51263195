// AdvanceDesk's window over a demo database of its own: the service tables,
// the invoice actions with their client locks and transactions (add, edit,
// delete, payments, settings), the invoice filter and row colours, the
// sale-line arithmetic and the stored invoice document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "Dialogs.h"
#include "FactInterface.h"
#include "Pickers.h"
#include "uClientLocks.h"
#include "uComFormGFG.h"
#include "XlsxIO.h"
#include "udmexlReportGenerate.h"
#include "ufmPayableAccount.h"
#include "ufmPayableWizard.h"
#include "ufmPayment.h"
#include "ufmService.h"

namespace {

// Gives the first column of the first row, or Null when the query finds no row. It runs on the
// caller's session, so rows that a test has inserted but not committed are seen too.
Variant Value(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  return query.IsEmpty() ? Variant::Null() : query.Fields().Fields(0)->Value();
}

// No row and a null value both count as 0, so a MIN or MAX over nothing does not fail. Tests that
// look up an id must therefore check that it is above 0 before using it.
double Number(TOraSession& Session, const std::string& Sql) {
  const Variant v = Value(Session, Sql);
  return v.IsEmptyOrNull() ? 0 : v.AsDouble();
}

// A scripted answer that fills in the named controls and clicks Button. With mrNone the script
// does not close the dialog itself; whether it closes is left to the button's own handler.
TModalAnswer Click(const std::string& Button, std::vector<std::pair<std::string, std::string>> Values = {}) {
  return TModalAnswer{std::move(Values), Button, mrNone};
}

// Each test gets a window with its session, host and scripted dialogs, pickers and message boxes.
// The dialogs are modal and run inside Execute(), so all answers must be queued before the action
// is executed.
class PayableWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings are kept in files in this folder, ComFormGFG.INI among them. Clearing it first
    // keeps one test's choices out of the next test's window.
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    PickerLib::SetPickerDriver(&Picker);
    // The string of ones holds the rights, one character for each. A zero in the fifth place takes
    // away the issuing of tax invoices, as a later test shows.
    Window = CreateComponent<TfmPayableAccount>("111111111", nullptr, PayableServiceList[0], "ICON1");
    Window->Show();
    // The tests start on the invoices tab; those about firms switch to tsClients themselves.
    Window->pcObjects->SelectPage(Window->tsPay);
    // Every firm type (the demo's firms are clients, consignees and buyers).
    Window->chkTypeConsignee->SetChecked(true);
    Window->chkTypeBuyer->SetChecked(true);
    Window->ApplyFilter();
  }
  void TearDown() override {
    // The window goes first because it works on Session. For the same reason Other goes before
    // OtherSession, whose raw pointer it was given.
    if (Window) Window->Free();
    Other.reset();
    OtherSession.reset();
    // The driver is a member of this fixture, so the library must let go of the pointer before the
    // fixture is destroyed.
    PickerLib::SetPickerDriver(nullptr);
    Host.reset();
    Session.reset();
  }
  // Another operator's connection with its locks.
  TClientLocks& OtherOperator() {
    // Made on first use, so tests without a second operator open one session only. The separate
    // session is what makes its locks count as another user's.
    if (!Other) {
      OtherSession = NewTestSession("Other");
      Other = std::make_unique<TClientLocks>(OtherSession.get(), "ZK");
    }
    return *Other;
  }
  double Count(const std::string& Sql) { return Number(*Session, Sql); }
  // Counts the lock rows of all operators, so a test in which OtherOperator() holds a lock expects
  // 1, not 0.
  int Locks() { return static_cast<int>(Count("SELECT COUNT(*) FROM PBL_CLIENT_LOCK")); }
  int Invoices() { return static_cast<int>(Count("SELECT COUNT(*) FROM PBL_PAYABLE")); }
  bool BoxShown(const std::string& Start) {
    for (const auto& box : Boxes.Shown)
      if (box.Text.rfind(Start, 0) == 0) return true;
    return false;
  }
  // Adds an amount invoice for the client through the dialog.
  void AddAmountInvoice(const std::string& Client, const std::string& Amount, const std::string& Number = {}) {
    std::vector<std::pair<std::string, std::string>> values = {{"rgAccountType", "На сумму"}, {"edtAmount", Amount}};
    if (!Number.empty()) values.push_back({"edtNumber", Number});
    // Two answers serve one dialog. The first fills in the values and clicks btnClient, which asks
    // the picker and gets Client; the second presses OK on the same dialog.
    Dialogs.Answer(Click("btnClient", values));
    Picker.Answers.push_back(std::vector<std::string>{Client});
    Dialogs.Answer(Click("OkBtn"));
    Window->actPayableAdd->Execute();
  }
  // Shows only the wanted kinds of invoice. In the filter Amount stands for account type 0 and
  // Subject for 2. ApplyFilter() is called once, after all four boxes are set.
  void OnlyKinds(bool Amount, bool Period, bool Subject, bool Contract) {
    Window->chkAmount->SetChecked(Amount);
    Window->chkPeriod->SetChecked(Period);
    Window->chkSubject->SetChecked(Subject);
    Window->chkContract->SetChecked(Contract);
    Window->ApplyFilter();
  }

  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Dialogs;
  PickerLib::TScriptedPickerDriver Picker;
  std::unique_ptr<TOraSession> Session, OtherSession;
  std::unique_ptr<TClientLocks> Other;
  std::unique_ptr<TFakeHost> Host;
  // A raw pointer that TearDown frees. A test that frees the window and makes another must store
  // the new one here.
  TfmPayableAccount* Window = nullptr;
};

TEST(PayableTables, OneServiceFiveReportsEightRights) {
  EXPECT_STREQ(PayableServiceList[0], "E0E29D7E-E065-4511-9182-8D68775AF483");
  // The tables end with a marker entry in place of a stored length: a null pointer for the
  // services, a null GUID for the reports and an Id of -1 for the rights.
  EXPECT_EQ(PayableServiceList[1], nullptr);
  EXPECT_EQ(PayableReportList[PayableReportCount].GUID, nullptr);
  EXPECT_STREQ(PayableReportList[2].Name, "Счет-фактура");
  // The rights are numbered from 1 without gaps, so entry i has Id i + 1.
  for (int i = 0; i < PayableAccessCount; ++i) EXPECT_EQ(PayableAccessList[i].Id, i + 1);
  EXPECT_EQ(PayableAccessList[PayableAccessCount].Id, -1);
}

TEST_F(PayableWindowTest, AnAmountInvoiceIsWrittenWithItsDocumentAndTheNextNumber) {
  const int before = Invoices();
  // The number expected is the highest one of the current year plus one, or 1 in a year without
  // invoices. The year is taken from the database's clock, not from this machine's.
  const double next = Count("SELECT COALESCE(MAX(CAPTION_NUMBER), 0) + 1 FROM PBL_PAYABLE WHERE NUMBER_YEAR = "
                            "CAST(TO_CHAR(SYSDATE, 'YYYY') AS INTEGER)");
  AddAmountInvoice("3", "1234.50");
  // On failure the text of the last message box is printed, which usually names the reason for the
  // refusal.
  ASSERT_EQ(Invoices(), before + 1) << (Boxes.Shown.empty() ? "" : Boxes.Shown.back().Text);
  const std::string last = "(SELECT MAX(PAYABLE_ID) FROM PBL_PAYABLE)";
  EXPECT_EQ(Count("SELECT CAPTION_NUMBER FROM PBL_PAYABLE WHERE PAYABLE_ID = " + last), next);
  EXPECT_EQ(Count("SELECT AMOUNT FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = " + last), 1234.5);
  EXPECT_EQ(Count("SELECT CLIENT_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = " + last), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE_DOC WHERE PAYABLE_ID = " + last), 1);
  EXPECT_EQ(Locks(), 0);
  // The list must stand on the new invoice after the action. The substr strips the outer
  // parentheses from the subquery, so that it can run as a query of its own.
  EXPECT_EQ(Window->OraQuery1->FieldByName("PAYABLE_ID")->AsFloat(), Count(last.substr(1, last.size() - 2)));
}

TEST_F(PayableWindowTest, CancelLeavesNoInvoiceNoLinesAndNoLock) {
  const int before = Invoices();
  // The sale lines are counted apart from the invoices, since a line left behind would not change
  // the number of invoices.
  const double lines = Count("SELECT COUNT(*) FROM PBL_SELLING");
  Dialogs.Answer(Click("btnClient"));
  // Picking a client takes a lock on it while the dialog is open, so the test picks one first: the
  // cancel then has a lock to release.
  Picker.Answers.push_back(std::vector<std::string>{"3"});
  Dialogs.Answer(TModalAnswer{{}, "", mrCancel});
  Window->actPayableAdd->Execute();
  EXPECT_EQ(Invoices(), before);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_SELLING"), lines);
  EXPECT_EQ(Locks(), 0);
}

// A number typed that another invoice of the year has is refused and the
// dialog stays open; the proposed one is taken when the invoice is written.
TEST_F(PayableWindowTest, ATypedNumberInUseIsRefusedAndTheDialogStaysOpen) {
  // This invoice makes sure that the current year has at least one number in use.
  AddAmountInvoice("3", "100");
  const double taken = Count("SELECT MAX(CAPTION_NUMBER) FROM PBL_PAYABLE WHERE NUMBER_YEAR = "
                             "CAST(TO_CHAR(SYSDATE, 'YYYY') AS INTEGER)");
  const int before = Invoices();
  Dialogs.Answer(Click("btnClient", {{"rgAccountType", "На сумму"}, {"edtAmount", "50"},
                                     {"edtNumber", std::to_string(static_cast<int>(taken))}}));
  // A different client is picked, so the refusal can come only from the number.
  Picker.Answers.push_back(std::vector<std::string>{"5"});
  Dialogs.Answer(Click("OkBtn"));
  // This answer is meant for the same dialog, which OK must have left open.
  Dialogs.Answer(TModalAnswer{{}, "", mrCancel});
  Window->actPayableAdd->Execute();
  EXPECT_TRUE(BoxShown("Счет с номером")) << Boxes.Shown.size();
  EXPECT_EQ(Invoices(), before);
  // No step may be left over. Had OK closed the dialog, the cancel would still be waiting in the
  // queue.
  EXPECT_FALSE(Dialogs.HasSteps());
}

TEST_F(PayableWindowTest, EditingAClientAnotherOperatorLockedIsRefused) {
  ASSERT_TRUE(Window->OraQuery1->Locate("PAYABLE_ID", Variant(1)));
  // The other operator takes the client of the invoice, not the invoice itself: locks are held per
  // client.
  ASSERT_TRUE(OtherOperator().Take(Window->OraQuery1->FieldByName("CLIENT_ID")->AsFloat(), 1));
  Window->actPayableEdit->Execute();
  EXPECT_TRUE(BoxShown("С данным клиентом работает другой пользователь"));
  // The refusal comes before the dialog is opened, so nothing was typed in vain.
  EXPECT_TRUE(Dialogs.Shown.empty());
  // The other operator keeps the lock; this window took none.
  EXPECT_EQ(Locks(), 1);
}

TEST_F(PayableWindowTest, EditingAnAmountInvoiceRewritesItsLineAndDocument) {
  ASSERT_TRUE(Window->OraQuery1->Locate("PAYABLE_ID", Variant(1)));
  // Remembered in order to show that editing keeps the invoice's number and does not draw a new
  // one.
  const double number = Window->OraQuery1->FieldByName("CAPTION_NUMBER")->AsFloat();
  Dialogs.Answer(Click("OkBtn", {{"edtAmount", "2000"}}));
  Window->actPayableEdit->Execute();
  EXPECT_EQ(Count("SELECT AMOUNT FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = 1"), 2000);
  EXPECT_EQ(Count("SELECT CAPTION_NUMBER FROM PBL_PAYABLE WHERE PAYABLE_ID = 1"), number);
  // The stored document is replaced: still one row for the invoice, not a second one beside it.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE_DOC WHERE PAYABLE_ID = 1"), 1);
  EXPECT_EQ(Locks(), 0);
}

// Picking a client again: the client picked before is freed, the one the
// invoice was opened with is kept, the same client twice changes nothing.
TEST_F(PayableWindowTest, PickingClientsFreesOnlyThePreviousPick) {
  // A client with payments attached cannot be changed: invoice 1 has none here.
  Session->Connection().ExecSQL("DELETE FROM PBL_PAYABLE_PAYMENT WHERE PAYABLE_ID = 1");
  ASSERT_TRUE(Window->OraQuery1->Locate("PAYABLE_ID", Variant(1)));
  const double opening = Window->OraQuery1->FieldByName("CLIENT_ID")->AsFloat();
  std::vector<std::string> held;
  // Writes down the locked client ids in rising order, as one text. It is called between the
  // picks, because the locks are gone once the dialog has closed.
  auto locked = [&] {
    std::string ids;
    TOraQuery q(nullptr);
    q.SetSession(Session.get());
    q.SetSQLText("SELECT CLIENT_ID FROM PBL_CLIENT_LOCK ORDER BY CLIENT_ID");
    q.Open();
    for (; !q.Eof(); q.Next()) ids += q.Fields().Fields(0)->AsString() + " ";
    held.push_back(ids);
  };
  // The callback runs while the dialog is open and gets the form itself. The cast holds because
  // actPayableEdit opens a TfmPayableWizard.
  Dialogs.Then([&](TCustomForm& Form) {
    auto& wizard = static_cast<TfmPayableWizard&>(Form);
    locked();
    // Each click takes one picker answer, so the answer is queued just before it.
    Picker.Answers.push_back(std::vector<std::string>{"5"});
    wizard.btnClientClick();
    locked();
    Picker.Answers.push_back(std::vector<std::string>{"5"});
    wizard.btnClientClick();
    locked();
    Picker.Answers.push_back(std::vector<std::string>{"8"});
    wizard.btnClientClick();
    locked();
    Form.ModalResult = mrCancel;
  });
  Window->actPayableEdit->Execute();
  // The expected texts put the opening client first. As the ids are sorted, this needs the demo
  // invoice's client to have an id below 5.
  const std::string o = std::to_string(static_cast<int>(opening)) + " ";
  ASSERT_EQ(held.size(), 4u);
  EXPECT_EQ(held[0], o);
  EXPECT_EQ(held[1], o + "5 ");
  EXPECT_EQ(held[2], o + "5 ");
  // Picking 8 frees 5 but not the opening client, which the invoice still belongs to until OK.
  EXPECT_EQ(held[3], o + "8 ");
  EXPECT_EQ(Locks(), 0);
  EXPECT_EQ(Count("SELECT CLIENT_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = 1"), opening);
}

TEST_F(PayableWindowTest, DeletingSkipsTheInvoicesOfALockedClientAndListsThem) {
  OnlyKinds(true, false, true, false);  // the amount invoices and the one "На предмет"
  const int shown = Window->OraQuery1->RecordCount();
  ASSERT_GE(shown, 3);
  // The invoice of type 2 names the client to be locked; its number and client id appear in the
  // message below.
  const double subject = Count("SELECT MIN(PAYABLE_ID) FROM PBL_PAYABLE WHERE ACCOUNT_TYPE = 2");
  const double client = Count("SELECT CLIENT_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(subject)));
  const double number = Count("SELECT CAPTION_NUMBER FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(subject)));
  const int invoices = Invoices();
  // Counts this client's invoices among the kinds shown (types 0 and 2). They must survive, so
  // exactly shown - mine invoices disappear.
  const int mine = static_cast<int>(Count("SELECT COUNT(*) FROM PBL_PAYABLE WHERE ACCOUNT_TYPE IN (0, 2) AND CLIENT_ID = " +
                                          std::to_string(int(client))));
  Window->CheckAll(Window->grdPayable);
  // The lock is taken after the rows are ticked, so the refusal has to happen during the deletion,
  // client by client.
  ASSERT_TRUE(OtherOperator().Take(client, 1));
  Boxes.Answer(IDYES);
  Window->actPayableDel->Execute();
  EXPECT_EQ(Invoices(), invoices - (shown - mine));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(subject))), 1);
  // The expected message has a single number between its two sentences, so the locked client may
  // have only this one invoice in the list.
  EXPECT_TRUE(BoxShown("Нельзя удалить счета:\r\n " + std::to_string(int(number)) +
                       "\r\nт.к. клиенты заблокированы другими пользователями:\r\n [" + std::to_string(int(client)) + "]"));
  EXPECT_EQ(Locks(), 1);  // the other operator's
}

TEST_F(PayableWindowTest, DeletingTaxInvoicesKeepsTheInvoices) {
  // With this box off, the list holds only invoices that have a tax invoice, so the row count is
  // the number of tax invoices to be deleted.
  Window->chkInvoiceNotCreated->SetChecked(false);
  Window->ApplyFilter();
  const double taxed = Window->OraQuery1->RecordCount();
  ASSERT_GT(taxed, 0);
  const double sales = Count("SELECT COUNT(*) FROM SALEBOOKITEM");
  const int invoices = Invoices();
  Window->CheckAll(Window->grdPayable);
  Boxes.Answer(IDYES);
  Window->actInvoiceDel->Execute();
  EXPECT_EQ(Invoices(), invoices);
  // Each tax invoice takes one sale book row with it.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SALEBOOKITEM"), sales - taxed);
  // This looks at the whole table, not just the rows shown. The remaining filter must therefore
  // have let through every invoice that had a tax invoice.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE WHERE INVOICE_ID IS NOT NULL"), 0);
}

TEST_F(PayableWindowTest, NoAnswerToTheQuestionDeletesNothing) {
  Window->CheckAll(Window->grdPayable);
  const int invoices = Invoices();
  Boxes.Answer(IDNO);
  // This action asks the same kind of question as the two deletions above, and the answer no must
  // stop it with every row ticked.
  Window->actPBLInvoiceDel->Execute();
  EXPECT_EQ(Invoices(), invoices);
}

TEST_F(PayableWindowTest, TheInvoiceTermKeepsBothParts) {
  struct TCase {
    bool Amount, Period, Subject, Contract, Created, NotCreated;
    const char* Term;
  };
  // The term joins two parts with AND, the kinds and the tax invoice. A part with all its boxes on
  // becomes (1 = 1), and no kind at all gives (1 = 2). With both tax-invoice boxes off, the whole
  // term shrinks to (1<>1).
  const TCase cases[] = {
      {true, true, true, true, true, true, "((1 = 1) AND (1 = 1))"},
      {false, false, false, false, true, true, "((1 = 2) AND (1 = 1))"},
      {true, false, true, false, true, true, "((account_type = 0 OR account_type = 2) AND (1 = 1))"},
      // One tax-invoice box off and no other filter: the type part stays.
      {true, false, false, false, true, false, "((account_type = 0) AND (invoice_number <> null))"},
      {true, true, true, true, false, true, "((1 = 1) AND (invoice_number = null))"},
      {true, true, true, true, false, false, "(1<>1)"},
  };
  for (const TCase& c : cases) {
    Window->chkAmount->SetChecked(c.Amount);
    Window->chkPeriod->SetChecked(c.Period);
    Window->chkSubject->SetChecked(c.Subject);
    Window->chkContract->SetChecked(c.Contract);
    Window->chkInvoiceCreated->SetChecked(c.Created);
    Window->chkInvoiceNotCreated->SetChecked(c.NotCreated);
    // The term is built from the boxes when asked for, so no ApplyFilter() is needed between the
    // cases.
    EXPECT_EQ(Window->InvoiceTerm(), c.Term);
  }
  // The boxes still stand as the last case left them, with both tax-invoice boxes off, so the list
  // must come out empty.
  Window->ApplyFilter();
  EXPECT_EQ(Window->OraQuery1->RecordCount(), 0);
}

TEST_F(PayableWindowTest, RowsOfClientsLockedElsewhereAreSilver) {
  ASSERT_TRUE(Window->OraQuery1->Locate("PAYABLE_ID", Variant(2)));
  // A TColor keeps red in its lowest byte: 255, 200, 200 becomes 0xC8C8FF when read as blue,
  // green, red.
  EXPECT_EQ(Window->RowColor(Window->OraQuery1), 0xC8C8FF);  // "За период": RGB(255, 200, 200)
  ASSERT_TRUE(Window->Locks()->Take(Window->OraQuery1->FieldByName("CLIENT_ID")->AsFloat(), 1));
  // The rows are read again so that they reflect the lock just taken. Reopening loses the
  // position, hence the Locate that follows.
  Window->OraQuery1->Close();
  Window->OraQuery1->Open();
  ASSERT_TRUE(Window->OraQuery1->Locate("PAYABLE_ID", Variant(2)));
  EXPECT_EQ(Window->RowColor(Window->OraQuery1), 0xC8C8FF);  // this window's own lock
  // The window's own lock has to go first, since the other operator could not take the same client
  // while it is held.
  Window->Locks()->ReleaseAll();
  ASSERT_TRUE(OtherOperator().Take(Window->OraQuery1->FieldByName("CLIENT_ID")->AsFloat(), 1));
  Window->OraQuery1->Close();
  Window->OraQuery1->Open();
  ASSERT_TRUE(Window->OraQuery1->Locate("PAYABLE_ID", Variant(2)));
  EXPECT_EQ(Window->RowColor(Window->OraQuery1), 0xC0C0C0);
}

TEST_F(PayableWindowTest, TheInvoiceReportsAreForTheInvoicesTabOnly) {
  // Finds the line that shows a report, or -1. The lines are looked up by ReportIndex because
  // their order need not be that of the report table.
  auto line = [&](int Report) {
    for (int i = 0; i < Window->RepItemBox->Items().Count(); ++i)
      if (Window->GetReportObject(i)->ReportIndex() == Report) return i;
    return -1;
  };
  ASSERT_EQ(Window->RepItemBox->Items().Count(), PayableReportCount);
  EXPECT_FALSE(Window->ClientMode());
  EXPECT_FALSE(Window->RepItemBox->ItemEnabled(line(0)));
  for (int r : {1, 2, 3, 4}) {
    EXPECT_TRUE(Window->RepItemBox->ItemEnabled(line(r))) << r;
    // The reports are ticked here so that the change of tab has ticks to clear.
    Window->RepItemBox->SetChecked(line(r), true);
  }
  Window->pcObjects->SelectPage(Window->tsClients);
  EXPECT_TRUE(Window->ClientMode());
  EXPECT_TRUE(Window->RepItemBox->ItemEnabled(line(0)));
  for (int r : {1, 2, 3}) {
    EXPECT_FALSE(Window->RepItemBox->ItemEnabled(line(r))) << r;
    // A report that does not suit the tab is unticked as well as disabled, so it cannot be printed
    // by a tick left from the other tab.
    EXPECT_FALSE(Window->RepItemBox->Checked(line(r))) << r;
  }
  // Report 4 suits both tabs and keeps its tick.
  EXPECT_TRUE(Window->RepItemBox->Checked(line(4)));
  // The parameter pages: report 2 "Invoice", 4 "PayableRegister", the
  // others the first page (1 and 3 with the note).
  struct TCase {
    int Report;
    TTabSheet* Page;
    bool Note;
  };
  for (const TCase& c : {TCase{0, Window->TabSheet3, false}, TCase{1, Window->TabSheet3, true},
                         TCase{2, Window->tsInvoice, false}, TCase{3, Window->TabSheet3, true},
                         TCase{4, Window->tsPayableRegister, false}}) {
    Window->SetParamPage(c.Report);
    EXPECT_EQ(Window->ParamPageControl->ActivePage(), c.Page) << c.Report;
    EXPECT_EQ(Window->lblNoParams->Visible(), c.Note) << c.Report;
  }
  // Without the right to issue tax invoices the box stays off.
  Window->Free();
  // The same rights with a zero in the fifth place.
  Window = CreateComponent<TfmPayableAccount>("111101111", nullptr, PayableServiceList[0], "ICON1");
  Window->Show();
  EXPECT_FALSE(Window->chkCreateInvoice->Enabled());
  // The handler is called directly, as a disabled box gets no click from the user. It must leave
  // the box unticked even so.
  Window->chkCreateInvoice->OnClick(Window->chkCreateInvoice);
  EXPECT_FALSE(Window->chkCreateInvoice->Checked());
}

// A payment larger than what is left of the invoice attaches the rest only;
// with the invoice covered nothing more is attached, never 0 or less.
TEST_F(PayableWindowTest, AttachingStopsAtTheInvoiceAmount) {
  // An invoice of its own (other tests delete the demo's): 1000 with 100 of
  // a payment attached, and a free payment of 5000 of the same firm.
  const double client = Count("SELECT MIN(ID) FROM CLIENT WHERE WHO = 1");
  // A TDateTime counts days, so 10.0 / 24 adds ten hours: 6 May 2024, 10:00.
  const TDateTime date(EncodeDate(2024, 5, 6).Value + 10.0 / 24);
  auto exec = [&](const std::string& Sql) {
    TOraQuery query(nullptr);
    query.SetSession(Session.get());
    query.SetSQLText(Sql);
    // Only parameters that occur in the text are set, so the same helper serves the inserts and
    // the deletes, which have none.
    if (Sql.find(":D") != std::string::npos) query.ParamByName("D")->SetAsDateTime(date);
    if (Sql.find(":C") != std::string::npos) query.ParamByName("C")->SetAsFloat(client);
    query.ExecSQL();
  };
  exec("INSERT INTO PBL_PAYABLE (PAYABLE_ID, CAPTION_NUMBER, NUMBER_YEAR, DATE_PAYABLE, CLIENT_ID, CLIENT_STATUS, "
       "ACCOUNT_TYPE, USE_CONTRACT, COMMENTARY, CURRENCY_ID, DATE_CREATION) "
       "VALUES (900001, 900001, 2024, :D, :C, 1, 0, 0, 'Счет с оплатой', 1, :D)");
  exec("INSERT INTO PBL_SELLING (SELLING_ID, PAYABLE_ID, SERVICE_ID, QUANTITY_SOLD, PRICE, AMOUNT_OF_SALE, DISCOUNT, "
       "AMOUNT_WITH_DISCOUNT) VALUES (-900001000, 900001, 257, 1, 1000, 1000, 0, 1000)");
  exec("INSERT INTO PBL_PAYMENT (PAYMENT_ID, PAYMENT_DATE, CLIENT_ID, CLIENT_STATUS, SERVICE_ID, AMOUNT_OF_PAYMENT, "
       "COMMENTARY, PAYAMENT_TYPE, DELETE_TYPE) VALUES ('TPART', :D, :C, 1, 1, 300, 'п/п часть', 1, 0)");
  exec("INSERT INTO PBL_PAYMENT (PAYMENT_ID, PAYMENT_DATE, CLIENT_ID, CLIENT_STATUS, SERVICE_ID, AMOUNT_OF_PAYMENT, "
       "COMMENTARY, PAYAMENT_TYPE, DELETE_TYPE) VALUES ('TFREE', :D, :C, 1, 1, 5000, 'п/п свободный', 1, 0)");
  exec("INSERT INTO PBL_PAYABLE_PAYMENT (PAYABLE_ID, PAYMENT_ID, AMOUNT) VALUES (900001, 'TPART', 100)");
  // The rows are committed, so no rollback can remove them; that is why the test needs its own
  // clean-up.
  Session->Commit();
  // ... and gone again after the test, for the tests after it.
  struct TCleanUp {
    std::function<void(const std::string&)> Exec;
    TOraSession* S;
    // Runs at the end of the test, also when an ASSERT leaves it early. An open transaction is
    // rolled back first, then the links are deleted before the payments and the invoice they point
    // to. Exceptions are swallowed, because one leaving a destructor would end the whole test
    // program.
    ~TCleanUp() {
      try {
        if (S->InTransaction()) S->Rollback();
        Exec("DELETE FROM PBL_PAYABLE_PAYMENT WHERE PAYABLE_ID = 900001 OR PAYMENT_ID IN ('TPART', 'TFREE')");
        Exec("DELETE FROM PBL_PAYMENT WHERE PAYMENT_ID IN ('TPART', 'TFREE')");
        Exec("DELETE FROM PBL_SELLING WHERE PAYABLE_ID = 900001");
        Exec("DELETE FROM PBL_PAYABLE WHERE PAYABLE_ID = 900001");
        S->Commit();
      } catch (...) {
      }
    }
  } cleanUp{exec, Session.get()};
  const double payable = 900001;
  const std::string id = "900001";
  const double amount = Count("SELECT AMOUNT FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = " + id);
  const double attached = Count("SELECT AMOUNT_OF_PAYAMENT FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = " + id);
  ASSERT_EQ(amount, 1000);
  ASSERT_EQ(attached, 100);
  const std::string free = "TFREE";
  // The free payment (5000) must be larger than the 900 still open, or the cut to the rest would
  // not be tested.
  ASSERT_GT(Count("SELECT AMOUNT_OF_PAYMENT FROM PBL_PAYMENT WHERE PAYMENT_ID = '" + free + "'"), amount - attached);
  auto* dialog = CreateComponent<TfmPayment>(Application, Session.get(), "ZK");
  dialog->PayableID = int(payable);
  // The dialog works with the amounts it is given, so the caller sets the invoice, its amount and
  // the sum attached so far before the list is opened.
  dialog->InvoiceAmount = amount;
  dialog->Attached = attached;
  dialog->OpenList(1, client, 1);
  ASSERT_TRUE(dialog->qryPayment->Locate("payment_id", Variant(free)));
  ASSERT_TRUE(dialog->CanAttach());
  dialog->Attach();
  // 900 of the 5000 is attached: 100 + 900 reaches the invoice's 1000 exactly, and the link row
  // stores the 900.
  EXPECT_DOUBLE_EQ(dialog->Attached, amount);
  EXPECT_NEAR(Count("SELECT AMOUNT FROM PBL_PAYABLE_PAYMENT WHERE PAYABLE_ID = " + id + " AND PAYMENT_ID = '" + free + "'"),
              amount - attached, 1e-9);
  // Once the invoice is covered no payment in the list can be attached, not even TPART, of which
  // 200 is still free.
  for (dialog->qryPayment->First(); !dialog->qryPayment->Eof(); dialog->qryPayment->Next())
    EXPECT_FALSE(dialog->CanAttach());
  // The invoice amount is now 50 against 1000 attached, so the rest would be -950. Attach() must
  // change nothing and write no row.
  dialog->InvoiceAmount = attached / 2;  // more attached than the invoice's amount
  dialog->qryPayment->First();
  dialog->Attach();
  EXPECT_DOUBLE_EQ(dialog->Attached, amount);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE_PAYMENT WHERE AMOUNT <= 0"), 0);
  dialog->Free();
}

// The firm-type boxes are kept from one window to the next.
TEST_F(PayableWindowTest, TheFirmTypesAreKeptForTheNextWindow) {
  // Clears two of the three boxes, leaving only the consignee. The next window must come up with
  // the same choice.
  Window->chkTypeClient->SetChecked(false);
  Window->chkTypeBuyer->SetChecked(false);
  Window->Free();
  Window = CreateComponent<TfmPayableAccount>("111111111", nullptr, PayableServiceList[0], "ICON1");
  Window->Show();
  EXPECT_FALSE(Window->chkTypeClient->Checked());
  EXPECT_TRUE(Window->chkTypeConsignee->Checked());
  EXPECT_FALSE(Window->chkTypeBuyer->Checked());
  Window->pcObjects->SelectPage(Window->tsClients);
  // The consignee box alone lets through two client types, 1 and 3.
  EXPECT_EQ(Window->qryClient->Filter(), "((CLIENTTYPE = 1) OR (CLIENTTYPE = 3))");
}

// The list holds the payments of the type that suits the invoice: the bank
// payment orders of a firm that has them, the top-ups of a client that has
// none.
TEST_F(PayableWindowTest, ThePaymentListHoldsTheInvoicesPaymentType) {
  // This client has payments of type 0 and yet gets a list of type 1 below, so those payments have
  // to be left out of it.
  const double client = Count("SELECT MIN(CLIENT_ID) FROM PBL_PAYMENT WHERE PAYAMENT_TYPE = 0");
  const double other = Count("SELECT MIN(ID) FROM CLIENT WHERE WHO = 0 AND NOT EXISTS "
                             "(SELECT 1 FROM PBL_PAYMENT m WHERE m.CLIENT_ID = CLIENT.ID)");
  // Number() gives 0 when nothing is found, so these checks make sure that the demo data has both
  // kinds of client.
  ASSERT_GT(client, 0);
  ASSERT_GT(other, 0);
  const std::string o = std::to_string(int(other));
  // The two rows live in this transaction only. The dialog sees them because it uses the same
  // session, and the rollback at the end removes them.
  Session->StartTransaction();
  // Both rows borrow their date from an existing payment, the one with the lowest id, so no date
  // has to be written in SQL.
  for (const std::string& sql :
       {"INSERT INTO PBL_PAYABLE (PAYABLE_ID, CAPTION_NUMBER, NUMBER_YEAR, DATE_PAYABLE, CLIENT_ID, CLIENT_STATUS, "
        "ACCOUNT_TYPE, USE_CONTRACT, CURRENCY_ID, DATE_CREATION) "
        "SELECT 900002, 900002, 2024, PAYMENT_DATE, " + o + ", 0, 0, 0, 1, PAYMENT_DATE FROM PBL_PAYMENT "
        "WHERE PAYMENT_ID = (SELECT MIN(PAYMENT_ID) FROM PBL_PAYMENT)",
        "INSERT INTO PBL_PAYMENT (PAYMENT_ID, PAYMENT_DATE, CLIENT_ID, CLIENT_STATUS, SERVICE_ID, AMOUNT_OF_PAYMENT, "
        "COMMENTARY, PAYAMENT_TYPE, DELETE_TYPE) SELECT 'TTOPUP', PAYMENT_DATE, " + o + ", 0, 1, 700, ' ', 0, 0 "
        "FROM PBL_PAYMENT WHERE PAYMENT_ID = (SELECT MIN(PAYMENT_ID) FROM PBL_PAYMENT)"}) {
    TOraQuery q(nullptr);
    q.SetSession(Session.get());
    q.SetSQLText(sql);
    q.ExecSQL();
  }
  struct TCase {
    double Payable, Client;
    int Status, Type;
  };
  const double firstOfClient = Count("SELECT MIN(PAYABLE_ID) FROM PBL_PAYABLE WHERE CURRENCY_ID = 1 AND CLIENT_ID = " +
                                     std::to_string(int(client)));
  ASSERT_GT(firstOfClient, 0);
  // The first case expects type 1 for a firm of status 1, the second type 0 for a client of status
  // 0 whose only payment is TTOPUP.
  for (const TCase& c : {TCase{firstOfClient, client, 1, 1}, TCase{900002, other, 0, 0}}) {
    auto* dialog = CreateComponent<TfmPayment>(Application, Session.get(), "ZK");
    dialog->PayableID = int(c.Payable);
    dialog->OpenList(1, c.Client, c.Status);
    // The filter by link state is switched off, so that rows it hides are checked too.
    dialog->qryPayment->SetFiltered(false);
    // Without this check an empty list would pass, as the loop below would compare nothing.
    EXPECT_FALSE(dialog->qryPayment->IsEmpty()) << c.Payable;
    for (dialog->qryPayment->First(); !dialog->qryPayment->Eof(); dialog->qryPayment->Next())
      EXPECT_EQ(dialog->qryPayment->FieldByName("payament_type")->AsInteger(), c.Type) << c.Payable;
    dialog->Free();
  }
  Session->Rollback();
}

TEST_F(PayableWindowTest, TheLinkStatesFilterTheList) {
  auto* dialog = CreateComponent<TfmPayment>(Application, Session.get(), "ZK");
  dialog->PayableID = 1;
  dialog->OpenList(1, Count("SELECT CLIENT_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = 1"), 1);
  struct TCase {
    bool S0, S1, S2, S3;
    const char* Filter;
  };
  // Each ticked box adds one condition, joined with OR. With none ticked the filter is "1 = 2",
  // which no row meets; an empty filter would show them all.
  for (const TCase& c : {TCase{true, true, true, true, "link_payment = 0 OR link_payment = 1 OR link_payment = 2 OR "
                                                       "link_payment = 3"},
                         TCase{false, true, false, true, "link_payment = 1 OR link_payment = 3"},
                         TCase{false, false, false, false, "1 = 2"}}) {
    dialog->chkState0->SetChecked(c.S0);
    dialog->chkState1->SetChecked(c.S1);
    dialog->chkState2->SetChecked(c.S2);
    dialog->chkState3->SetChecked(c.S3);
    EXPECT_EQ(dialog->StateFilter(), c.Filter);
  }
  dialog->Free();
}

TEST(SaleLine, ValuesAreDerivedFromTheOneTyped) {
  struct TCase {
    // Choice says which value was typed: 0 the price, 1 the amount, 3 the amount after discount.
    // The other two are worked out from it with the quantity and the discount.
    int Choice;
    double Quantity, Price, Amount, Discount, WithDiscount;
    double ExpPrice, ExpAmount, ExpWithDiscount;
  };
  // Forwards, 10 * 12.5 = 125, and 10 percent off leaves 112.5. Backwards, 80 after 20 percent off
  // means 80 / 0.8 = 100, and 100 / 2 = 50 each. A quantity of 0 or a discount of 100 would divide
  // by zero, so the values that depend on it stay as given. 0.25 / 2 = 0.125 is rounded to 0.12.
  const TCase cases[] = {
      {0, 10, 12.5, 0, 10, 0, 12.5, 125, 112.5},
      {1, 4, 0, 100, 0, 0, 25, 100, 100},
      {1, 0, 7, 100, 50, 0, 7, 100, 50},   // no quantity: the price stays
      {3, 2, 0, 0, 20, 80, 50, 100, 80},
      {3, 2, 9, 9, 100, 80, 9, 9, 80},     // a discount of 100: nothing derived
      {1, 2, 0, 0.25, 0, 0, 0.12, 0.25, 0.25},  // rounded to cents, ties to the even cent
  };
  for (const TCase& c : cases) {
    // The arithmetic needs no database, so the dialog gets no session.
    auto* dialog = CreateComponent<TfmSelling>(Application, nullptr, "ZK");
    // The choice has to be set before the values, since it decides which of them are inputs.
    dialog->rgInput->SetItemIndex(c.Choice);
    dialog->SetValues(c.Quantity, c.Price, c.Amount, c.Discount, c.WithDiscount);
    EXPECT_DOUBLE_EQ(TfmSelling::Value(dialog->edtPrice), c.ExpPrice) << c.Choice;
    EXPECT_DOUBLE_EQ(TfmSelling::Value(dialog->edtAmount), c.ExpAmount) << c.Choice;
    EXPECT_DOUBLE_EQ(TfmSelling::Value(dialog->edtAmountWithDiscount), c.ExpWithDiscount) << c.Choice;
    dialog->Free();
  }
}

// The settings are stored on OK of "Настройки" only.
TEST_F(PayableWindowTest, SettingsAreStoredOnOkOnly) {
  // Reads the stored prefix afresh each time; the empty default stands for nothing stored.
  auto stored = [&] {
    Variant v;
    GetSetting("ZK", "fmService", "RepPrefix", v, {}, skString, Variant(std::string()));
    return v.AsString();
  };
  // The fields are filled in and the dialog then cancelled, so a value stored too early would show
  // up.
  Dialogs.Answer(TModalAnswer{{{"chkUsePrefix", "yes"}, {"edtPrefix", "АБ"}}, "", mrCancel});
  Window->acPBLServices->Execute();
  EXPECT_EQ(stored(), "") << [] {
    std::ifstream in(TestHostFolder() + "/ComFormGFG.INI");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  Dialogs.Answer(TModalAnswer{{{"chkUsePrefix", "yes"}, {"edtPrefix", "АБ"}, {"edtExpiredDateCount", "9"}}, "OkBtn",
                              mrNone});
  Window->acPBLServices->Execute();
  EXPECT_EQ(stored(), "АБ");
  // The day count goes to the server's SETTING table, while the prefix is read back through
  // GetSetting.
  EXPECT_EQ(Count("SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'PBL_EXPIRED_DATE_COUNT'"), 9);
  // The next invoice carries the prefix.
  AddAmountInvoice("3", "10");
  EXPECT_EQ(Value(*Session, "SELECT PREFIX FROM PBL_PAYABLE WHERE PAYABLE_ID = (SELECT MAX(PAYABLE_ID) FROM PBL_PAYABLE)")
                .AsString(),
            "АБ");
}

// --- The stored document ------------------------------------------------------------------------

TEST_F(PayableWindowTest, TheStoredDocumentReadsBackAndTheTemplateStaysAsItWas) {
  const std::string templ = ZK_BINARY_DIR "/bin/ReportTemplates/payable_account.xlsx";
  // Time and size are taken before anything is built, to show at the end that filling in the
  // document left the template file alone.
  const auto stamp = std::filesystem::last_write_time(templ);
  const auto size = std::filesystem::file_size(templ);
  Session->StartTransaction();
  TdmexlReportGenerate* g = TdmexlReportGenerate::Create(Window, Session.get(), "ZK", 2, 0, 1);
  // The lines are built first, then the dictionary is filled and the parameters are stored.
  // SaveDocument() writes the resulting two datasets, so it has to come last.
  ASSERT_GT(g->BuildLines(1), 0);
  g->FillDictionary();
  g->StoreParameters();
  g->SaveDocument(g->cldsParametersOfDoc, g->ds);
  // Copied out before Free(), as the dataset belongs to the generator.
  const double lines = g->ds->RecordCount();
  g->Free();
  Session->Commit();
  // A second generator builds nothing itself, so the lines it shows can come only from the stored
  // document.
  TdmexlReportGenerate* r = TdmexlReportGenerate::Create(Window, Session.get(), "ZK", 2, 0, 1);
  r->OpenDocument();
  EXPECT_EQ(r->ds->RecordCount(), lines);
  EXPECT_EQ(r->CurrentSheet(), "account");
  const std::string out = TestHostFolder() + "/invoice.xlsx";
  ASSERT_TRUE(r->SaveToFile(out));
  r->Free();
  EXPECT_EQ(std::filesystem::file_size(templ), size);
  EXPECT_EQ(std::filesystem::last_write_time(templ), stamp);
  TWorkbook book;
  ReadXlsx(book, out);
  EXPECT_GT(book.Sheet(0).LastRow(), 30);
}

// The other type of bill prints the consignee's and the buyer's requisites;
// the plain one leaves them empty.
TEST_F(PayableWindowTest, TheOtherTypeOfBillPrintsTheConsigneeAndTheBuyer) {
  // An invoice over a period whose client ships to another firm (for this
  // test only: rolled back at its end).
  const double payable = Count("SELECT MIN(PAYABLE_ID) FROM PBL_PAYABLE WHERE ACCOUNT_TYPE = 1 AND CAPTION_NUMBER IS NOT NULL");
  ASSERT_GT(payable, 0);
  const std::string id = std::to_string(int(payable));
  const double client = Count("SELECT CLIENT_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = " + id);
  // The consignee must be a different firm, or its name could not be told from the client's own.
  const double other = Count("SELECT MIN(ID) FROM CLIENT WHERE WHO = 1 AND ID <> " + std::to_string(int(client)));
  Session->StartTransaction();
  // Existing consignees are deleted first, so that the inserted one is the only firm that can be
  // printed.
  for (const std::string& sql :
       {"DELETE FROM CLIENT_CONSIGNEE WHERE ID_CLIENT = " + std::to_string(int(client)),
        "INSERT INTO CLIENT_CONSIGNEE (ID_CLIENT, ID_CONSIGNEE) VALUES (" + std::to_string(int(client)) + ", " +
            std::to_string(int(other)) + ")"}) {
    TOraQuery q(nullptr);
    q.SetSession(Session.get());
    q.SetSQLText(sql);
    q.ExecSQL();
  }
  // The expected name is the one for reports, or the plain name when that is blank: TRIM and
  // NULLIF turn a blank into null, and COALESCE then takes NAME.
  const std::string consignee = Value(*Session, "SELECT COALESCE(NULLIF(TRIM(NAME_FOR_REPORT), ''), NAME) FROM CLIENT "
                                                "WHERE ID = " + std::to_string(int(other))).AsString();
  const std::string inn = Value(*Session, "SELECT INN FROM CLIENT WHERE ID = " + std::to_string(int(other))).AsString();
  ASSERT_FALSE(consignee.empty());
  // This flag hides the client id of the same name above; the texts that depend on the id were
  // read before the loop.
  for (bool other : {true, false}) {
    TdmexlReportGenerate* g = TdmexlReportGenerate::Create(Window, Session.get(), "ZK", int(payable), 0, 1);
    g->OtherTypeBill = other;
    ASSERT_GT(g->BuildLines(1), 0);
    g->FillDictionary();
    g->StoreParameters();
    std::map<std::string, std::string> fields;
    // The values are copied into a map by field name, so they can be compared after the generator
    // is freed.
    for (g->cldsParametersOfDoc->First(); !g->cldsParametersOfDoc->Eof(); g->cldsParametersOfDoc->Next())
      fields[g->cldsParametersOfDoc->FieldByName("field_name")->AsString()] =
          g->cldsParametersOfDoc->FieldByName("info")->AsString();
    g->Free();
    EXPECT_EQ(fields["consignee_name"], other ? consignee : "") << other;
    // The buyer's fields are filled with the same firm as the consignee's.
    EXPECT_EQ(fields["buyer_name"], other ? consignee : "") << other;
    EXPECT_EQ(fields["consignee_inn"], other ? inn : "") << other;
    EXPECT_EQ(fields["buyer_inn"], other ? inn : "") << other;
  }
  Session->Rollback();
}

// The additional signatories of a type, one text per column; none of a type
// leaves its three fields empty.
TEST_F(PayableWindowTest, AdditionalSignatoriesAreWrittenOneTextPerColumn) {
  Session->StartTransaction();
  // The UPDATE and the INSERT with NOT EXISTS together switch the setting on, whether or not its
  // row was there. The second signatory has a blank order, to test that its line is left out.
  for (const char* sql : {"INSERT INTO DRZK_ADDITIONAL_SIGNATORIES VALUES (1, 1, 'Директор', 'приказ № 5', 'Иванов И.И.')",
                          "INSERT INTO DRZK_ADDITIONAL_SIGNATORIES VALUES (2, 1, 'Заместитель', ' ', 'Петров П.П.')",
                          "UPDATE SETTING SET VALUE = '1' WHERE NAME = 'USE_ADDITIONAL_SIGNATORIES'",
                          "INSERT INTO SETTING (NAME, VALUE) SELECT 'USE_ADDITIONAL_SIGNATORIES', '1' FROM DUAL WHERE "
                          "NOT EXISTS (SELECT 1 FROM SETTING WHERE NAME = 'USE_ADDITIONAL_SIGNATORIES')"}) {
    TOraQuery q(nullptr);
    q.SetSession(Session.get());
    q.SetSQLText(sql);
    q.ExecSQL();
  }
  TdmexlReportGenerate* g = TdmexlReportGenerate::Create(Window, Session.get(), "ZK", 2, 0, 1);
  EXPECT_TRUE(g->UseAdditionalSignatories);
  struct TCase {
    int Type, Mode;
    const char* Text;
  };
  // Mode 1 gives the posts with the order in parentheses, mode 2 the lines to sign on, mode 3 the
  // names. The first signatory takes two lines in mode 1, so the other columns carry an empty line
  // there to keep the second signatory level across all three.
  for (const TCase& c : {TCase{1, 1, "Директор\n(приказ № 5)\nЗаместитель"},
                         TCase{1, 2, "______________________\n\n______________________"},
                         TCase{1, 3, "Иванов И.И.\n\nПетров П.П."}, TCase{2, 1, ""}, TCase{2, 3, ""}})
    EXPECT_EQ(g->SignatoriesText(c.Type, c.Mode), c.Text) << c.Type << " " << c.Mode;
  g->Free();
  Session->Rollback();
  // The setting is read when a generator is created, so a new one is needed to see the rollback.
  g = TdmexlReportGenerate::Create(Window, Session.get(), "ZK", 2, 0, 1);
  EXPECT_FALSE(g->UseAdditionalSignatories);
  g->Free();
}

// Signatories by proxy: the server parameters reach the invoice's fields and
// the tax invoice's document parameters; a switched-off proxy prints nothing.
TEST_F(PayableWindowTest, ProxiesArePrintedFromTheServerParameters) {
  Session->StartTransaction();
  // The manager's proxy is complete and switched on. The accountant's has a number and a name but
  // is switched off, and the goods resolver's date is not a number.
  const std::map<std::string, std::string> settings = {
      {"USE_MANAGER_BY_PROXY", "1"},         {"MANAGER_BY_PROXY_NUM", "12"},
      {"MANAGER_BY_PROXY_DATE", "45000"},    {"MANAGER_BY_PROXY_NAME", "Сидоров С.С."},
      {"USE_ACCOUNTANT_BY_PROXY", "0"},      {"ACCOUNTANT_BY_PROXY_NUM", "3"},
      {"ACCOUNTANT_BY_PROXY_NAME", "Орлова"}, {"PROXY_DOC_TEXT", "Доверенность"},
      {"GOODS_RESOLVER_BY_PROXY_DATE", "не дата"}, {"BASH_INVOICE_COMMENT", "к оплате"}};
  for (const auto& [name, value] : settings) {
    TOraQuery q(nullptr);
    q.SetSession(Session.get());
    q.SetSQLText("INSERT INTO SETTING (NAME, VALUE) VALUES (:n, :v)");
    q.ParamByName("n")->SetAsString(name);
    q.ParamByName("v")->SetAsString(value);
    q.ExecSQL();
  }
  // The date is stored as a day number, here 45000, and printed as dd.mm.yyyy.
  const std::string day = FormatDateTime("dd.mm.yyyy", TDateTime(45000));
  TdmexlReportGenerate* g = TdmexlReportGenerate::Create(Window, Session.get(), "ZK", 2, 0, 1);
  ASSERT_GT(g->BuildLines(1), 0);
  g->FillDictionary();
  g->StoreParameters();
  std::map<std::string, std::string> fields;
  for (g->cldsParametersOfDoc->First(); !g->cldsParametersOfDoc->Eof(); g->cldsParametersOfDoc->Next())
    fields[g->cldsParametersOfDoc->FieldByName("field_name")->AsString()] =
        g->cldsParametersOfDoc->FieldByName("info")->AsString();
  EXPECT_EQ(fields["ManagerByProxy"], "Доверенность № 12 от " + day);
  EXPECT_EQ(fields["ProxyMName"], "Сидоров С.С.");
  // The switch is off, so number and name are not printed although both are stored.
  EXPECT_EQ(fields["AccountantByProxy"], "");
  EXPECT_EQ(fields["ProxyAName"], "");
  struct TCase {
    const char* Number;
    double Date;
    std::string Text;
  };
  // A part without a value drops out together with its word. A blank number counts as none, as do
  // the dates 0 and 29221. With neither number nor date the text is empty, without the leading
  // "Доверенность".
  for (const TCase& c : {TCase{"", 29221, ""}, TCase{"", 0, ""}, TCase{"7", 29221, "Доверенность № 7"},
                         TCase{" ", 45000, "Доверенность от " + day}, TCase{"7", 45000, "Доверенность № 7 от " + day}})
    EXPECT_EQ(g->ProxyText(c.Number, TDateTime(c.Date)), c.Text) << c.Number << " " << c.Date;
  sFactParams p;
  // Unlike the printed fields, these parameters carry the stored values even when the proxy is
  // switched off: the accountant's number is still "3", with the flag false beside it.
  g->FillProxyParams(p);
  EXPECT_TRUE(p.UseManagerByProxy);
  EXPECT_EQ(p.ManagerByProxyNum, "12");
  EXPECT_EQ(p.ManagerByProxyDate.Value, 45000);
  EXPECT_EQ(p.ManagerByProxyName, "Сидоров С.С.");
  EXPECT_FALSE(p.UseAccountantByProxy);
  EXPECT_EQ(p.AccountantByProxyNum, "3");
  EXPECT_EQ(p.AccountantByProxyDate.Value, 29221);  // no row
  EXPECT_EQ(p.GoodsResolverByProxyDate.Value, 29221);  // not a number
  EXPECT_EQ(p.ProxyDocText, "Доверенность");
  EXPECT_EQ(p.BashInvoiceComment, "к оплате");
  EXPECT_FALSE(p.ShowManagerInFact);
  // The main service is the one with the lowest id among those marked IS_MONEY.
  const std::string main = Value(*Session, "SELECT NAME FROM SERVICE WHERE ID = (SELECT MIN(ID) FROM SERVICE WHERE "
                                           "IS_MONEY = 1)").AsString();
  ASSERT_FALSE(main.empty());
  EXPECT_EQ(p.MainServiceName, main);
  g->Free();
  Session->Rollback();
  // Without the rows nothing is printed.
  g = TdmexlReportGenerate::Create(Window, Session.get(), "ZK", 2, 0, 1);
  g->FillDictionary();
  g->StoreParameters();
  for (g->cldsParametersOfDoc->First(); !g->cldsParametersOfDoc->Eof(); g->cldsParametersOfDoc->Next()) {
    const std::string name = g->cldsParametersOfDoc->FieldByName("field_name")->AsString();
    if (name == "ManagerByProxy" || name == "ProxyMName") {
      // With the rows rolled back, the fields must be empty if they are there at all.
      EXPECT_EQ(g->cldsParametersOfDoc->FieldByName("info")->AsString(), "") << name;
    }
  }
  g->Free();
}

TEST(StoredDocument, TextFormsRoundTripAndTheOlderFormIsRead) {
  TClientDataSet params(nullptr);
  params.FieldDefs().Add("field_name", ftString, 512);
  params.FieldDefs().Add("info", ftString, 512);
  params.CreateDataSet();
  // Quotes, a tab, a line break and a final backslash are the characters that could break a text
  // form, so they must all come back unchanged.
  params.AppendRecord({Variant("client_name"), Variant("ООО \"Тест\"\tдва\nстроки\\")});
  params.AppendRecord({Variant("amount_in_words"), Variant::Null()});
  // Only the fields are defined here; CreateDataSet is not called before the text is read in.
  TClientDataSet back(nullptr);
  back.FieldDefs().Add("field_name", ftString, 512);
  back.FieldDefs().Add("info", ftString, 512);
  TdmexlReportGenerate::TextToDataSet(TdmexlReportGenerate::DataSetToText(&params), &back);
  ASSERT_EQ(back.RecordCount(), 2);
  back.First();
  EXPECT_EQ(back.FieldByName("info")->AsString(), "ООО \"Тест\"\tдва\nстроки\\");
  back.Next();
  // A null must come back as null and not as an empty text.
  EXPECT_TRUE(back.FieldByName("info")->IsNull());

  TClientDataSet older(nullptr);
  older.FieldDefs().Add("field_name", ftString, 512);
  older.FieldDefs().Add("info", ftString, 512);
  TdmexlReportGenerate::TextToDataSet(
      "object TParametersOfDoc\n  Name = 'X'\n  FirmName = 'Центр ''Карт'''\n  InvoceNumber = '17'\nend\n", &older);
  // The object's Name line gives no record, so two remain of the three. The doubled quotes inside
  // FirmName are read as single ones, and the property names become field names, InvoceNumber
  // turning into invoice_number.
  ASSERT_EQ(older.RecordCount(), 2);
  older.First();
  EXPECT_EQ(older.FieldByName("field_name")->AsString(), "firm_name");
  EXPECT_EQ(older.FieldByName("info")->AsString(), "Центр 'Карт'");
  older.Next();
  EXPECT_EQ(older.FieldByName("field_name")->AsString(), "invoice_number");
  // A property without a matching field gives an empty name.
  EXPECT_EQ(TdmexlReportGenerate::PropertyToDictionaryField("Nonsense"), "");
}

}  // namespace
