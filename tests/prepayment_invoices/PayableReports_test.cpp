// AdvanceDesk's reports in the window over a demo database of its own: the
// invoice register's rows against SQL (an item without an invoice is never
// filtered by the invoice of the item before), the report copy of the
// window's rows, and the bulk creation of invoices (numbers taken with
// their writes, locked clients listed, no lock left behind, the dialog
// shown once per run).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "DBClient.h"
#include "Dialogs.h"
#include "Pickers.h"
#include "uClientLocks.h"
#include "uOraFunctions.h"
#include "WorkbookCompare.h"
#include "udmexlReportGenerate.h"
#include "uEXLPayableRegistre.h"
#include "ufmPayableAccount.h"
#include "ufmPayableDifirenceSelect.h"

namespace {

double Number(TOraSession& Session, const std::string& Sql) {
  TOraQuery query(nullptr);
  query.SetSession(&Session);
  query.SetSQLText(Sql);
  query.Open();
  const Variant v = query.IsEmpty() ? Variant::Null() : query.Fields().Fields(0)->Value();
  return v.IsEmptyOrNull() ? 0 : v.AsDouble();
}

// The database file's change counter: SQLite counts up every committed
// transaction that writes to the file.
uint32_t WriteCommits() {
  std::ifstream file(OraTestDatabasePath(), std::ios::binary);
  unsigned char bytes[4] = {};
  file.seekg(24);
  file.read(reinterpret_cast<char*>(bytes), 4);
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

class PayableReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    PickerLib::SetPickerDriver(&Picker);
    Window = CreateComponent<TfmPayableAccount>("111111111", nullptr, PayableServiceList[0], "ICON1");
    Window->Show();
    Window->chkTypeConsignee->SetChecked(true);
    Window->chkTypeBuyer->SetChecked(true);
    Window->ApplyFilter();
  }
  void TearDown() override {
    if (Window) Window->Free();
    Other.reset();
    OtherSession.reset();
    PickerLib::SetPickerDriver(nullptr);
    Host.reset();
    Session.reset();
  }
  TClientLocks& OtherOperator() {
    if (!Other) {
      OtherSession = NewTestSession("Other");
      Other = std::make_unique<TClientLocks>(OtherSession.get(), "ZK");
    }
    return *Other;
  }
  double Count(const std::string& Sql) { return Number(*Session, Sql); }
  // The first firms (ids above After) as the run's filter: "CLIENT_ID = a OR ...".
  std::vector<int> Firms(int Many, int After = 0) {
    std::vector<int> ids;
    for (int last = After; int(ids.size()) < Many;) {
      last = static_cast<int>(Count("SELECT MIN(ID) FROM CLIENT WHERE WHO = 1 AND ID > " + std::to_string(last)));
      if (last == 0) break;
      ids.push_back(last);
    }
    return ids;
  }
  static std::string AnyOf(const std::vector<int>& Ids) {
    std::string filter;
    for (int id : Ids) filter += (filter.empty() ? "" : " OR ") + std::string("CLIENT_ID = ") + std::to_string(id);
    return filter;
  }
  // Firms (clients, not persons) with the given ids as the rows of a run.
  TDataSet* RowsOfClients(const std::string& Ids) {
    Window->qryClient->SetFilter("CLIENT_STATUS = 1 AND (" + Ids + ")");
    Window->qryClient->SetFiltered(true);
    return Window->GetReportDataSet(Window->qryClient, true);
  }

  TScriptedMessageBoxes Boxes;
  TScriptedModalDriver Dialogs;
  PickerLib::TScriptedPickerDriver Picker;
  std::unique_ptr<TOraSession> Session, OtherSession;
  std::unique_ptr<TClientLocks> Other;
  std::unique_ptr<TFakeHost> Host;
  TfmPayableAccount* Window = nullptr;
};

TEST_F(PayableReportsTest, TheRegisterHoldsEachItemsInvoicesAsTheDatabaseHasThem) {
  const double client = Count("SELECT MIN(CLIENT_ID) FROM (SELECT CLIENT_ID FROM V_DRZK_PBL_PAYABLE "
                              "WHERE CLIENT_STATUS = 1 GROUP BY CLIENT_ID HAVING COUNT(*) >= 2) t");
  ASSERT_GT(client, 0);
  const std::string of = " FROM V_DRZK_PBL_PAYABLE WHERE CLIENT_STATUS = 1 AND CLIENT_ID = " +
                         std::to_string(static_cast<long long>(client));
  const double invoice = Count("SELECT MAX(PAYABLE_ID)" + of);
  // One invoice of the client, then the client without an invoice: the
  // second item lists all the client's invoices.
  auto* rows = new TClientDataSet(Window);
  for (const char* name : {"RCHECK", "CLIENT_NAME", "E_MAIL", "clc_client_name"}) {
    TField* f = CreateFieldOfType(rows, ftString, 100);
    f->SetFieldName(name);
    f->SetDataSet(rows);
  }
  for (const char* name : {"CLIENT_ID", "CLIENT_STATUS", "PAYABLE_ID"}) {
    TField* f = CreateFieldOfType(rows, ftFloat);
    f->SetFieldName(name);
    f->SetDataSet(rows);
  }
  rows->CreateDataSet();
  for (double payable : {invoice, 0.0}) {
    rows->Append();
    rows->FieldByName("RCHECK")->SetAsString("+");
    rows->FieldByName("CLIENT_ID")->SetAsFloat(client);
    rows->FieldByName("CLIENT_STATUS")->SetAsFloat(1);
    rows->FieldByName("CLIENT_NAME")->SetAsString("Фирма");
    rows->FieldByName("clc_client_name")->SetAsString("[x] Фирма");
    rows->FieldByName("PAYABLE_ID")->SetAsFloat(payable);
    rows->Post();
  }
  auto* module = TEXLBaseMGComReportDM::CreateEx<TEXLPayableRegistre>(Window, Session.get(), "ZK", rows);
  IEXLReportDMPtr report = module->GetInterface();
  module->SetTitle("Книга счетов");
  module->Prepare();
  TDataSet* ds = module->DS;
  EXPECT_EQ(ds->RecordCount(), 1 + Count("SELECT COUNT(*)" + of));
  double sum = 0, vat = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    sum += ds->FieldByName("amount")->AsFloat();
    vat += ds->FieldByName("vat_amount")->AsFloat();
    const int kind = ds->FieldByName("account_type")->AsInteger();
    EXPECT_EQ(ds->FieldByName("PayableType")->AsString(), TEXLPayableRegistre::KindText(kind));
    // Only invoices over a period show one.
    EXPECT_EQ(ds->FieldByName("period")->AsString().empty(), kind == 0 || kind == 2) << kind;
    EXPECT_EQ(ds->FieldByName("client_caption")->AsString().rfind("[", 0), 0u);
  }
  const std::string id = std::to_string(static_cast<long long>(invoice));
  EXPECT_NEAR(sum, Count("SELECT SUM(AMOUNT)" + of) + Count("SELECT AMOUNT FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = " + id), 0.005);
  EXPECT_GT(vat, 0);
  EXPECT_LT(vat, sum);
}

TEST(PayableRegisterKinds, EachKindHasItsText) {
  const struct {
    int Kind;
    const char* Text;
  } cases[] = {{0, "на сумму"}, {1, "за период"}, {2, "на предмет"}, {3, "по договору"}, {4, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(TEXLPayableRegistre::KindText(c.Kind), c.Text) << c.Kind;
}

TEST_F(PayableReportsTest, TheReportCopyHoldsTheRowsWithTheirFields) {
  TDataSet* rows = RowsOfClients("CLIENT_ID = 3 OR CLIENT_ID = 5");
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->RecordCount(), 2);
  EXPECT_NE(rows->FindField("clc_client_name"), nullptr);
  EXPECT_EQ(rows->FieldByName("CLIENT_ID")->AsInteger(), 3);
  EXPECT_EQ(rows->FieldByName("clc_client_name")->AsString().rfind("[3] ", 0), 0u);
  // Without a data set outside the group mode: nothing to run on.
  EXPECT_EQ(Window->GetReportDataSet(nullptr, true), nullptr);
}

// Three firms, one locked by another operator: two invoices with
// consecutive numbers, the locked firm listed, no lock of this window left;
// a later call of the same run does not ask again and goes on numbering.
TEST_F(PayableReportsTest, BulkCreationNumbersEachInvoiceWithItsWriteAndListsLockedClients) {
  Window->ReportSettings1->SetFldrSavingRep(ZK_BINARY_DIR "/test_host/bulk");
  Window->ReportSettings1->SetRepMode(rmSave);
  ASSERT_TRUE(OtherOperator().Take(5, 1));
  const double invoices = Count("SELECT COUNT(*) FROM PBL_PAYABLE");
  const double next = Count("SELECT COALESCE(MAX(CAPTION_NUMBER), 0) + 1 FROM PBL_PAYABLE WHERE NUMBER_YEAR = "
                            "CAST(TO_CHAR(SYSDATE, 'YYYY') AS INTEGER)");
  const int third = static_cast<int>(Count("SELECT MIN(ID) FROM CLIENT WHERE WHO = 1 AND ID > 5"));
  RowsOfClients("CLIENT_ID = 3 OR CLIENT_ID = 5 OR CLIENT_ID = " + std::to_string(third));
  Dialogs.Answer(TModalAnswer{{{"rgAccountType", "На сумму"}, {"edtAmount", "100"}}, "OkBtn", mrNone});
  TRepCaptionItem item(PayableCreateReportGUID, "Выставление счетов", 0, 0);
  EXPECT_EQ(Window->FormReport(&item), nullptr);
  EXPECT_TRUE(Window->RefusalRecorded);
  EXPECT_TRUE(Window->BulkConfirmed());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE"), invoices + 2) << Window->Results().List(rrkGeneral).Text();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE WHERE CLIENT_ID IN (3, " + std::to_string(third) + ") AND NUMBER_YEAR = CAST(TO_CHAR(SYSDATE, 'YYYY') AS INTEGER) AND CAPTION_NUMBER IN (" +
                  std::to_string(static_cast<int>(next)) + ", " + std::to_string(static_cast<int>(next) + 1) + ")"),
            2);
  const std::string general = Window->Results().List(rrkGeneral).Text();
  EXPECT_NE(general.find("Клиенты заблокированы другими пользователями:"), std::string::npos) << general;
  EXPECT_NE(general.find("Созданы счета:"), std::string::npos) << general;
  EXPECT_NE(general.find("Сохранены следующие документы:"), std::string::npos) << general;
  // Each invoice made is listed by its number.
  auto listed = [](const std::string& text, double number, const std::string& client) {
    return text.find(" " + std::to_string(static_cast<int>(number)) + " ([" + client + "] ") != std::string::npos;
  };
  EXPECT_TRUE(listed(general, next, "3")) << general;
  EXPECT_TRUE(listed(general, next + 1, std::to_string(third))) << general;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM V_DRZK_PBL_LIVE_LOCK"), 1);  // the other operator's
  // The same run again: no dialog, the numbers go on; an invoice that the
  // list's filter hides is listed by its number too.
  RowsOfClients("CLIENT_ID = 3");
  Window->OraQuery1->SetFilter("CLIENT_ID = -1");
  Window->OraQuery1->SetFiltered(true);
  EXPECT_EQ(Window->FormReport(&item), nullptr);
  Window->OraQuery1->SetFiltered(false);
  EXPECT_TRUE(listed(Window->Results().List(rrkGeneral).Text(), next + 2, "3")) << Window->Results().List(rrkGeneral).Text();
  EXPECT_EQ(Dialogs.Shown.size(), 1u);
  EXPECT_EQ(Count("SELECT MAX(CAPTION_NUMBER) FROM PBL_PAYABLE WHERE CLIENT_ID = 3 AND NUMBER_YEAR = CAST(TO_CHAR(SYSDATE, 'YYYY') AS INTEGER)"), next + 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM V_DRZK_PBL_LIVE_LOCK"), 1);
}

// Each invoice of a bulk run is one commit: its client's lock, its number,
// its lines and its stored document together. A client another operator
// holds costs none; the release of the run's locks is the one more.
TEST_F(PayableReportsTest, BulkCreationCommitsEachInvoiceOnce) {
  Window->ReportSettings1->SetFldrSavingRep(ZK_BINARY_DIR "/test_host/bulkcommits");
  Window->ReportSettings1->SetRepMode(rmSave);
  const std::vector<int> firms = Firms(4);
  ASSERT_EQ(firms.size(), 4u);
  ASSERT_TRUE(OtherOperator().Take(firms.back(), 1));
  const double invoices = Count("SELECT COUNT(*) FROM PBL_PAYABLE");
  RowsOfClients(AnyOf(firms));
  Dialogs.Answer(TModalAnswer{{{"rgAccountType", "На сумму"}, {"edtAmount", "250"}}, "OkBtn", mrNone});
  TRepCaptionItem item(PayableCreateReportGUID, "Выставление счетов", 0, 0);
  const uint32_t before = WriteCommits();
  EXPECT_EQ(Window->FormReport(&item), nullptr);
  const uint32_t commits = WriteCommits() - before;
  const std::string general = Window->Results().List(rrkGeneral).Text();
  ASSERT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE"), invoices + 3) << general;
  EXPECT_EQ(commits, 3u + 1u) << general;
  EXPECT_NE(general.find("Клиенты заблокированы другими пользователями:"), std::string::npos) << general;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM V_DRZK_PBL_LIVE_LOCK"), 1);  // the other operator's
}

// Each invoice of a bulk run is saved as its document, named by the
// invoice's number as the invoice table has it, and the workbook is the one
// its stored document gives when it is printed later.
TEST_F(PayableReportsTest, BulkCreationSavesEachInvoicesDocumentAsItIsStored) {
  const std::string folder = ZK_BINARY_DIR "/test_host/bulkdocs";
  std::filesystem::remove_all(folder);
  Window->ReportSettings1->SetFldrSavingRep(folder);
  Window->ReportSettings1->SetRepMode(rmSave);
  const std::vector<int> firms = Firms(3);
  ASSERT_EQ(firms.size(), 3u);
  const double last = Count("SELECT MAX(PAYABLE_ID) FROM PBL_PAYABLE");
  // The invoice list shows every invoice.
  Window->OraQuery1->SetFiltered(false);
  RowsOfClients(AnyOf(firms));
  Dialogs.Answer(TModalAnswer{{{"rgAccountType", "На сумму"}, {"edtAmount", "321.50"}}, "OkBtn", mrNone});
  TRepCaptionItem item(PayableCreateReportGUID, "Выставление счетов", 0, 0);
  EXPECT_EQ(Window->FormReport(&item), nullptr);
  const std::string general = Window->Results().List(rrkGeneral).Text();
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  // The invoices made, from the invoice table.
  TOraQuery made(nullptr);
  made.SetSession(Session.get());
  made.SetSQLText("SELECT PAYABLE_ID, CLIENT_ID, CAPTION_NUMBER, PREFIX, SUFFIX, PREF_DIVIDER, SUFF_DIVIDER "
                  "FROM PBL_PAYABLE WHERE PAYABLE_ID > " + std::to_string(static_cast<long long>(last)) +
                  " ORDER BY PAYABLE_ID");
  made.Open();
  std::vector<int> clients;
  for (made.First(); !made.Eof(); made.Next()) {
    const int id = made.FieldByName("PAYABLE_ID")->AsInteger();
    clients.push_back(made.FieldByName("CLIENT_ID")->AsInteger());
    SCOPED_TRACE("invoice " + std::to_string(id) + " of client " + std::to_string(clients.back()));
    const std::string prefix = made.FieldByName("PREFIX")->AsString(), suffix = made.FieldByName("SUFFIX")->AsString();
    std::string number = (prefix.empty() ? "" : prefix + made.FieldByName("PREF_DIVIDER")->AsString()) +
                         made.FieldByName("CAPTION_NUMBER")->AsString() +
                         (suffix.empty() ? "" : made.FieldByName("SUFF_DIVIDER")->AsString() + suffix);
    for (char& c : number)
      if (std::string_view(" \"*/:<>?\\|").find(c) != std::string_view::npos) c = '_';
    const std::string tail = "Номер_" + number + ".xlsx";
    std::vector<std::string> named;
    for (const std::string& f : files)
      if (f.size() >= tail.size() && f.compare(f.size() - tail.size(), tail.size(), tail) == 0) named.push_back(f);
    ASSERT_EQ(named.size(), 1u) << general;
    // The document printed later from what was stored.
    TdmexlReportGenerate* stored = TdmexlReportGenerate::Create(nullptr, Session.get(), Session->Schema(), id, 0, 0);
    const std::string later = folder + "/later_" + std::to_string(id) + ".xlsx";
    stored->OpenDocument();
    EXPECT_TRUE(stored->SaveToFile(later));
    stored->Free();
    EXPECT_EQ(CompareWorkbooks(named[0], later), std::vector<std::string>{});
  }
  EXPECT_EQ(clients, firms) << general;
  EXPECT_EQ(files.size(), firms.size());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM V_DRZK_PBL_LIVE_LOCK"), 0);
}

// The stored document, the last write of an invoice, fails for the second
// client: none of that invoice's rows, its identifier or its number stay,
// the invoice made before it stays whole, and no lock of the run is left.
TEST_F(PayableReportsTest, AnInvoiceWhoseLastWriteFailsLeavesNoneOfItsRows) {
  Window->ReportSettings1->SetFldrSavingRep(ZK_BINARY_DIR "/test_host/bulkfail");
  Window->ReportSettings1->SetRepMode(rmSave);
  const std::vector<int> firms = Firms(3, 3);
  ASSERT_EQ(firms.size(), 3u);
  const int first = firms[0], failing = firms[1];
  const std::string ofFailing = " WHERE CLIENT_ID = " + std::to_string(failing);
  const double last = Count("SELECT MAX(PAYABLE_ID) FROM PBL_PAYABLE");
  const double failingInvoices = Count("SELECT COUNT(*) FROM PBL_PAYABLE" + ofFailing);
  const double ids = Count("SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'PBL_PAYABLE_ID'");
  const double sellings = Count("SELECT COUNT(*) FROM PBL_SELLING");
  const double documents = Count("SELECT COUNT(*) FROM PBL_PAYABLE_DOC");
  Session->Connection().ExecSQL(
      "CREATE TRIGGER ZK.PBL_NO_DOC BEFORE INSERT ON PBL_PAYABLE_DOC WHEN (SELECT CLIENT_ID FROM PBL_PAYABLE p "
      "WHERE p.PAYABLE_ID = NEW.PAYABLE_ID) = " + std::to_string(failing) +
      " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
  RowsOfClients(AnyOf(firms));
  Dialogs.Answer(TModalAnswer{{{"rgAccountType", "На сумму"}, {"edtAmount", "300"}}, "OkBtn", mrNone});
  TRepCaptionItem item(PayableCreateReportGUID, "Выставление счетов", 0, 0);
  EXPECT_ANY_THROW(Window->FormReport(&item));
  Session->Connection().ExecSQL("DROP TRIGGER ZK.PBL_NO_DOC");
  const std::string made = " FROM PBL_PAYABLE WHERE PAYABLE_ID > " + std::to_string(static_cast<long long>(last));
  // The first client's invoice, whole: its lines and its stored document.
  EXPECT_EQ(Count("SELECT COUNT(*)" + made), 1);
  EXPECT_EQ(Count("SELECT CLIENT_ID" + made), first);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE_DOC WHERE PAYABLE_ID IN (SELECT PAYABLE_ID" + made + ")"), 1);
  EXPECT_GT(Count("SELECT SUM(AMOUNT_OF_SALE) FROM PBL_SELLING WHERE PAYABLE_ID IN (SELECT PAYABLE_ID" + made + ")"),
            0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE_DOC"), documents + 1);
  // Nothing of the failing client's invoice, its identifier given back.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE" + ofFailing), failingInvoices);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_SELLING") - sellings,
            Count("SELECT COUNT(*) FROM PBL_SELLING WHERE PAYABLE_ID IN (SELECT PAYABLE_ID" + made + ")"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_SELLING WHERE PAYABLE_ID NOT IN (SELECT PAYABLE_ID FROM PBL_PAYABLE)"), 0);
  EXPECT_EQ(Count("SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'PBL_PAYABLE_ID'"), ids + 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM V_DRZK_PBL_LIVE_LOCK"), 0);
  EXPECT_EQ(Window->CallCounter(), 0);
}

// An invoice over a period (this month: the demo's servicings are older)
// for a firm without servicing in it uses up no number.
TEST_F(PayableReportsTest, BulkCreationListsClientsWithoutServicingAndUsesNoNumber) {
  const double invoices = Count("SELECT COUNT(*) FROM PBL_PAYABLE");
  const double ids = Count("SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'PBL_PAYABLE_ID'");
  RowsOfClients("CLIENT_ID = 3");
  Dialogs.Answer(TModalAnswer{{{"rgAccountType", "За период"}}, "OkBtn", mrNone});
  TRepCaptionItem item(PayableCreateReportGUID, "Выставление счетов", 0, 0);
  Window->FormReport(&item);
  EXPECT_TRUE(Window->BulkConfirmed());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE"), invoices);
  EXPECT_EQ(Count("SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'PBL_PAYABLE_ID'"), ids);
  const std::string general = Window->Results().List(rrkGeneral).Text();
  EXPECT_NE(general.find("Отсутствуют данные по следующим клиентам:\r\n [3] "), std::string::npos) << general;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM V_DRZK_PBL_LIVE_LOCK"), 0);
}

TEST_F(PayableReportsTest, ACancelledBulkDialogCreatesNothing) {
  const double invoices = Count("SELECT COUNT(*) FROM PBL_PAYABLE");
  RowsOfClients("CLIENT_ID = 3");
  Dialogs.Answer(TModalAnswer{{}, "", mrCancel});
  TRepCaptionItem item(PayableCreateReportGUID, "Выставление счетов", 0, 0);
  Window->FormReport(&item);
  EXPECT_FALSE(Window->BulkConfirmed());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE"), invoices);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM V_DRZK_PBL_LIVE_LOCK"), 0);
}

// Tax-invoice numbers: taken and counted up in one step within the work,
// so a rollback gives the number back; only the last number taken is ever
// given back.
TEST_F(PayableReportsTest, TaxInvoiceNumbersAreTakenInOneStepAndGivenBackOnlyWhenLast) {
  TOraPackage bgl(nullptr);
  bgl.SetSession(Session.get());
  bgl.SetPackageName("OWNER.BGLPACK");
  fSetShemaComponent(&bgl, "ZK");
  const int counter = bgl.ExecProc("GET_FACTNUM").AsInteger();
  Session->StartTransaction();
  EXPECT_EQ(bgl.ExecProc("TAKE_FACTNUM").AsInteger(), counter);
  EXPECT_EQ(bgl.ExecProc("TAKE_FACTNUM").AsInteger(), counter + 1);
  Session->Rollback();
  EXPECT_EQ(bgl.ExecProc("GET_FACTNUM").AsInteger(), counter);
  Session->StartTransaction();
  const int taken = bgl.ExecProc("TAKE_FACTNUM").AsInteger();
  Session->Commit();
  // Another number was taken after it: this one stays taken.
  bgl.ExecProc("SET_FACTNUM", {Variant(taken + 5)});
  bgl.ExecProc("RETURN_FACTNUM", {Variant(taken)});
  EXPECT_EQ(bgl.ExecProc("GET_FACTNUM").AsInteger(), taken + 5);
  bgl.ExecProc("RETURN_FACTNUM", {Variant(taken + 4)});
  EXPECT_EQ(bgl.ExecProc("GET_FACTNUM").AsInteger(), taken + 4);
  if (Session->InTransaction()) Session->Commit();
}

// Report 2 with "create": the invoice of a client another operator holds
// is listed as locked and gets nothing; the other invoice gets its tax
// invoice, booked with its lines' sums, stored and linked in one commit.
TEST_F(PayableReportsTest, TaxInvoicesAreMadeUnderTheClientsLockOnly) {
  Window->ReportSettings1->SetFldrSavingRep(ZK_BINARY_DIR "/test_host/tax");
  Window->ReportSettings1->SetRepMode(rmSave);
  Window->pcObjects->SelectPage(Window->tsPay);
  const std::string free = "SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT > 0";
  const double first = Count(free);
  const double firstClient = Count("SELECT CLIENT_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(first)));
  const double second = Count(free + " AND CLIENT_ID <> " + std::to_string(int(firstClient)));
  ASSERT_GT(second, 0);
  ASSERT_TRUE(OtherOperator().Take(firstClient, 1));
  Window->OraQuery1->SetFilter("PAYABLE_ID = " + std::to_string(int(first)) + " OR PAYABLE_ID = " +
                               std::to_string(int(second)));
  Window->OraQuery1->SetFiltered(true);
  Window->GetReportDataSet(Window->OraQuery1, true);
  Window->chkCreateInvoice->SetChecked(true);
  const double booked = Count("SELECT COUNT(*) FROM SALEBOOKITEM");
  TRepCaptionItem item(PayableTaxReportGUID, "Счет-фактура", 2, 2);
  EXPECT_EQ(Window->FormReport(&item), nullptr);
  const std::string general = Window->Results().List(rrkGeneral).Text();
  EXPECT_NE(general.find("(заблокирован) "), std::string::npos) << general;
  EXPECT_NE(general.find("Созданы счета-фактуры по следующим счетам:"), std::string::npos) << general;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SALEBOOKITEM"), booked + 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PBL_PAYABLE WHERE INVOICE_ID IS NOT NULL AND PAYABLE_ID = " +
                  std::to_string(int(first))),
            0);
  const std::string tax = "(SELECT INVOICE_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(second)) + ")";
  EXPECT_NEAR(Count("SELECT S_4 FROM SALEBOOKITEM_DETAIL WHERE ID = " + tax),
              Count("SELECT AMOUNT FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(second))), 0.005);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SALEBOOKITEM_DETAIL WHERE REPORT IS NOT NULL AND ID = " + tax), 1);
  // Only the other operator's lock is left.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM V_DRZK_PBL_LIVE_LOCK"), 1);
}

// An invoice over a period whose lines no longer sum to the servicing is
// listed with the last choice; a row without servicing in the database
// cannot be recreated; OK hands back (invoice, choice) per row.
TEST_F(PayableReportsTest, TheDifferenceDialogListsDifferingInvoicesWithTheirChoices) {
  const double invoice = Count("SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND "
                               "ACCOUNT_TYPE IN (1, 3) AND BEGIN_ACNT_PRD IS NOT NULL AND AMOUNT > 0");
  ASSERT_GT(invoice, 0);
  const std::string id = std::to_string(static_cast<long long>(invoice));
  auto* dialog = CreateComponent<TfmPayableDifirenceSelect>(Window, Session.get(), "ZK");
  const int before = dialog->Load();
  dialog->Free();
  Session->Connection().ExecSQL("UPDATE PBL_SELLING SET AMOUNT_WITH_DISCOUNT = AMOUNT_WITH_DISCOUNT + 10 WHERE "
                                "PAYABLE_ID = " + id);
  dialog = CreateComponent<TfmPayableDifirenceSelect>(Window, Session.get(), "ZK");
  EXPECT_EQ(dialog->Load(), before + 1);
  ASSERT_TRUE(dialog->cdsRows->Locate("PAYABLE_ID", Variant(invoice)));
  EXPECT_EQ(dialog->cdsRows->FieldByName("P_UPDATE_NAME")->AsString(), "Не создавать с/ф");
  EXPECT_EQ(dialog->cdsRows->FieldByName("P_UPDATE")->AsInteger(), 2);
  EXPECT_EQ(dialog->cbChoice->Items().Count(), 3);
  dialog->SetChoice("Пересоздать счет и с/ф");
  EXPECT_EQ(dialog->cdsRows->FieldByName("P_UPDATE")->AsInteger(), 1);
  // Without servicing in the database the invoice cannot be recreated from it.
  dialog->cdsRows->FieldByName("SUMPRICE_DB")->ReadOnly = false;
  dialog->cdsRows->Edit();
  dialog->cdsRows->FieldByName("SUMPRICE_DB")->SetAsFloat(0);
  dialog->cdsRows->Post();
  dialog->RowChanged();
  EXPECT_EQ(dialog->cbChoice->Items().Count(), 2);
  EXPECT_EQ(dialog->cbChoice->Items().IndexOf("Пересоздать счет и с/ф"), -1);
  Dialogs.Answer(TModalAnswer{{}, "OkBtn", mrNone});
  TDBItemList list;
  EXPECT_TRUE(dialog->GetList(list));
  EXPECT_EQ(list.GetCount(), before + 1);
  Dialogs.Answer(TModalAnswer{{}, "", mrCancel});
  TDBItemList none;
  EXPECT_FALSE(dialog->GetList(none));
  dialog->Free();
}

// The link of the invoice fails after the booking: the booking, the stored
// document and the number all go back, and no lock is left.
TEST_F(PayableReportsTest, AFailureAfterTheBookingLeavesNothingBooked) {
  Window->ReportSettings1->SetFldrSavingRep(ZK_BINARY_DIR "/test_host/taxfail");
  Window->ReportSettings1->SetRepMode(rmSave);
  Window->pcObjects->SelectPage(Window->tsPay);
  const double invoice = Count("SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT > 0");
  // No difference dialog in between: the run asks nothing.
  Session->Connection().ExecSQL("UPDATE SETTING SET VALUE = '1' WHERE NAME = 'PBL_EDIT_PAYBLE'");
  Session->Connection().ExecSQL("CREATE TRIGGER ZK.PBL_NO_LINK BEFORE UPDATE OF INVOICE_ID ON PBL_PAYABLE "
                                "BEGIN SELECT RAISE(ABORT, 'the link fails'); END");
  Window->OraQuery1->SetFilter("PAYABLE_ID = " + std::to_string(int(invoice)));
  Window->OraQuery1->SetFiltered(true);
  Window->GetReportDataSet(Window->OraQuery1, true);
  Window->chkCreateInvoice->SetChecked(true);
  const double booked = Count("SELECT COUNT(*) FROM SALEBOOKITEM");
  const double stored = Count("SELECT COUNT(*) FROM SALEBOOKITEM_DETAIL");
  const double counter = Count("SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'FACTNUM'");
  TRepCaptionItem item(PayableTaxReportGUID, "Счет-фактура", 2, 2);
  EXPECT_ANY_THROW(Window->FormReport(&item));
  Session->Connection().ExecSQL("DROP TRIGGER ZK.PBL_NO_LINK");
  Session->Connection().ExecSQL("UPDATE SETTING SET VALUE = '2' WHERE NAME = 'PBL_EDIT_PAYBLE'");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SALEBOOKITEM"), booked);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SALEBOOKITEM_DETAIL"), stored);
  EXPECT_EQ(Count("SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'FACTNUM'"), counter);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM V_DRZK_PBL_LIVE_LOCK"), 0);
  EXPECT_EQ(Window->CallCounter(), 0);
}

}  // namespace
