// AdvanceDesk end to end: the console adds invoices of the four kinds,
// edits, views and deletes them (three ways), sets a tax invoice's payment
// date, attaches payments, synchronises and keeps the settings, all through
// "zkconsole act" with its dialogs answered from a file; each invoice's
// figures agree with SQL over the demo tables, and the stored document of
// an invoice, written out, opens in openpyxl with the same figures. On
// PostgreSQL several consoles add invoices at once without sharing a number
// or a client lock, and the lock of a killed connection is void.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>
#include <thread>

#include "DBDriver.h"
#include "DateTime.h"
#include "Ora.h"
#include "PgTestDatabase.h"
#include "WorkbookCompare.h"
#include "uClientLocks.h"
#include "uINIConfig.h"
#include "udmexlReportGenerate.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";

class AdvanceDeskRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = fs::temp_directory_path() / ("zk_e2e_advance_" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home);
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    Database = (Home / "demo.db").string();
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7"), 0) << Log();
  }
  void TearDown() override { fs::remove_all(Home); }

  int Run(const std::string& command, const std::string& log = "console") {
    const std::string line = "ZK_HOME='" + Home.string() + "' " + command + " > '" + (Home / (log + ".log")).string() +
                             "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log(const std::string& log = "console") const {
    std::ifstream in(Home / (log + ".log"));
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // One action of the window with the dialogs' answers (one a line).
  std::string Act(const std::string& Action, const std::string& Answers, const std::string& Steps = {},
                  const std::string& Db = {}) {
    static int n = 0;
    const fs::path file = Home / ("answers" + std::to_string(++n) + ".txt");
    std::ofstream(file) << Answers;
    return Bin + "zkconsole --db '" + (Db.empty() ? Database : Db) + "' --answers '" + file.string() +
           "' act AdvanceDesk " + Action +
           " --set pcObjects=tsPay --set chkTypeConsignee=yes --set chkTypeBuyer=yes " + Steps;
  }
  double Sql(const std::string& Text) {
    auto db = DBConnect("sqlite:" + Database);
    const Variant v = db->Scalar(Text);
    return v.IsEmptyOrNull() ? 0 : v.AsDouble();
  }
  double LastInvoice() { return Sql("SELECT MAX(PAYABLE_ID) FROM PBL_PAYABLE"); }
  double Amount(double Id) { return Sql("SELECT AMOUNT FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = " + Id_(Id)); }
  static std::string Id_(double Id) { return std::to_string(static_cast<long long>(Id)); }
  // A firm with servicings in the month of 2024 and no invoice over a period.
  int FirmWithServicings(int Month, int Not = 0) {
    return static_cast<int>(
        Sql("SELECT MIN(c.ID) FROM CLIENT c WHERE c.WHO = 1 AND c.ID <> " + std::to_string(Not) +
            " AND NOT EXISTS (SELECT 1 FROM PBL_PAYABLE p WHERE p.CLIENT_ID = c.ID AND p.ACCOUNT_TYPE IN (1, 3))"
            " AND EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION IN (1, 4) AND t.DATEOF >= " +
            Month_(Month, false) + " AND t.DATEOF <= " + Month_(Month, true) + ")"));
  }
  static std::string Month_(int Month, bool End) {
    const TDateTime d = End ? TDateTime(EncodeDate(2024, Month + 1, 1).Value - 1.0 / 86400) : EncodeDate(2024, Month, 1);
    std::ostringstream s;
    s << std::setprecision(15) << d.Value;
    return s.str();
  }
  double Servicing(int Client, int Month) {
    return Sql("SELECT SUM(AFTER_SUMPRICE) FROM TRN WHERE ID_CLIENT = " + std::to_string(Client) +
               " AND OPERATION IN (1, 4) AND DATEOF >= " + Month_(Month, false) + " AND DATEOF <= " + Month_(Month, true));
  }
  // The stored document of the invoice written out as a workbook.
  std::string Export(double Id, int Kind, const std::string& Connect) {
    SetReportTemplatesFolder(Bin + "ReportTemplates");
    TOraSession session(nullptr);
    session.SetConnectString(Connect);
    session.Connect();
    TdmexlReportGenerate* g = TdmexlReportGenerate::Create(nullptr, &session, session.Schema(), static_cast<int>(Id), 0,
                                                           static_cast<uint8_t>(Kind));
    const std::string out = (Home / ("invoice_" + Id_(Id) + "_" + session.Connection().DriverName() + ".xlsx")).string();
    g->OpenDocument();
    EXPECT_TRUE(g->SaveToFile(out));
    g->Free();
    return out;
  }
  // openpyxl finds the row whose column B starts with Label and reads Col.
  void Check(const std::string& File, const std::string& Label, int Col, double Expected) {
    std::ofstream script(Home / "check.py");
    script << "import sys, openpyxl\n"
              "ws = openpyxl.load_workbook(sys.argv[1], data_only=True)['account']\n"
              "total = 0\n"
              "for row in ws.iter_rows():\n"
              "    for c in row:\n"
              "        if isinstance(c.value, str) and c.value.startswith(sys.argv[2]):\n"
              "            v = ws.cell(row=c.row, column=int(sys.argv[3])).value\n"
              "            if not isinstance(v, (int, float)) or abs(v - float(sys.argv[4])) > 0.01:\n"
              "                sys.exit('%s: %r, not %s' % (sys.argv[2], v, sys.argv[4]))\n"
              "            sys.exit(0)\n"
              "sys.exit('no row ' + sys.argv[2])\n";
    script.close();
    std::ostringstream expected;
    expected << std::setprecision(15) << Expected;
    EXPECT_EQ(Run("/usr/bin/python3 '" + (Home / "check.py").string() + "' '" + File + "' '" + Label + "' " +
                      std::to_string(Col) + " " + expected.str(),
                  "python"),
              0)
        << Log("python");
  }

  fs::path Home;
  std::string Database;
};

TEST_F(AdvanceDeskRun, EachKindIsAddedWithFiguresOfTheDatabase) {
  const double before = LastInvoice();
  // "На сумму"
  ASSERT_EQ(Run(Act("actPayableAdd", "dialog TfmPayableWizard rgAccountType=\"На сумму\" edtAmount=1234.50 "
                                     "click=btnClient\npicker 3\ndialog TfmPayableWizard click=OkBtn\n")),
            0)
      << Log();
  const double amount = LastInvoice();
  ASSERT_GT(amount, before) << Log();
  EXPECT_EQ(Amount(amount), 1234.5);
  // "За период": the client's servicing of January.
  const int client = FirmWithServicings(1);
  ASSERT_GT(client, 0);
  ASSERT_EQ(Run(Act("actPayableAdd",
                    "dialog TfmPayableWizard rgAccountType=\"За период\" "
                    "ScrollDateTime1=\"01.01.2024 0:00:00;31.01.2024 23:59:59\" click=btnClient\npicker " +
                        std::to_string(client) + "\ndialog TfmPayableWizard click=OkBtn\n")),
            0)
      << Log();
  const double period = LastInvoice();
  ASSERT_GT(period, amount) << Log();
  EXPECT_NEAR(Amount(period), Servicing(client, 1), 0.005);
  // "На предмет": one line of 10 at 50.
  ASSERT_EQ(Run(Act("actPayableAdd", "dialog TfmPayableWizard rgAccountType=\"На предмет\" click=btnClient\npicker 5\n"
                                     "dialog TfmPayableWizard click=btnAddSelling\n"
                                     "dialog TfmSelling click=btnService\n"
                                     "dialog TfmService click=OkBtn\n"
                                     "dialog TfmSelling edtQuantity=10 edtPrice=50 click=OkBtn\n"
                                     "dialog TfmPayableWizard click=OkBtn\n")),
            0)
      << Log();
  const double subject = LastInvoice();
  ASSERT_GT(subject, period) << Log();
  EXPECT_EQ(Amount(subject), 500);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_SELLING WHERE PAYABLE_ID = " + Id_(subject)), 1);
  // "По договору": February of another firm.
  const int other = FirmWithServicings(2, client);
  ASSERT_GT(other, 0);
  ASSERT_EQ(Run(Act("actPayableAdd",
                    "dialog TfmPayableWizard rgAccountType=\"По договору\" "
                    "ScrollDateTime1=\"01.02.2024 0:00:00;29.02.2024 23:59:59\" click=btnClient\npicker " +
                        std::to_string(other) + "\ndialog TfmPayableWizard click=OkBtn\n")),
            0)
      << Log();
  const double contract = LastInvoice();
  ASSERT_GT(contract, subject) << Log();
  EXPECT_NEAR(Amount(contract), Servicing(other, 2), 0.005);
  EXPECT_EQ(Sql("SELECT USE_CONTRACT FROM PBL_PAYABLE WHERE PAYABLE_ID = " + Id_(contract)), 1);
  // Four numbers of this year, all different; four documents; no lock left.
  EXPECT_EQ(Sql("SELECT COUNT(DISTINCT CAPTION_NUMBER) FROM PBL_PAYABLE WHERE PAYABLE_ID > " + Id_(before)), 4);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_PAYABLE_DOC WHERE PAYABLE_ID > " + Id_(before)), 4);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_LOCK"), 0);
  // A period without servicings creates nothing.
  ASSERT_EQ(Run(Act("actPayableAdd", "dialog TfmPayableWizard rgAccountType=\"За период\" "
                                     "ScrollDateTime1=\"01.01.2030 0:00:00;31.01.2030 23:59:59\" click=btnClient\n"
                                     "picker 3\ndialog TfmPayableWizard click=OkBtn\ndialog * result=Cancel\n")),
            1)  // the error box
      << Log();
  EXPECT_NE(Log().find("Нет данных за указанный период"), std::string::npos) << Log();
  EXPECT_EQ(LastInvoice(), contract);

  // The stored document of the period invoice, written out.
  const std::string file = Export(period, 1, "sqlite:" + Database);
  Check(file, "Итого", 9, Amount(period));
}

// Group upkeep from the console: each action is committed by itself (the
// console's connection ends after it) and the next console sees it.
TEST_F(AdvanceDeskRun, ClientGroupsAreKeptFromTheConsole) {
  auto act = [this](const std::string& Action, const std::string& Answers, const std::string& Steps = {}) {
    static int n = 0;
    const fs::path file = Home / ("groups" + std::to_string(++n) + ".txt");
    std::ofstream(file) << Answers;
    return Bin + "zkconsole --db '" + Database + "' --answers '" + file.string() + "' act AdvanceDesk " + Action +
           " --set pcObjects=tsGroups --set chkTypeConsignee=yes --set chkTypeBuyer=yes " + Steps;
  };
  ASSERT_EQ(Run(act("actClientGroupCreation",
                    "dialog TfmClientGroupWizard edtName=\"Еженедельные\" seFrequency=1 cbDuration=Неделя seQuantity=1 "
                    "memDescription=\"по понедельникам\" click=OkBtn\n")),
            0)
      << Log();
  const double group = Sql("SELECT MAX(CLIENT_GROUP_ID) FROM PBL_CLIENT_GROUP WHERE CLIENT_GROUP_NAME = 'Еженедельные'");
  ASSERT_GT(group, 0) << Log();
  const std::string locate = "--locate qryClientGroup:CLIENT_GROUP_ID=" + Id_(group);
  // Two clients join: one from another group, one of no group.
  DBConnect("sqlite:" + Database)
      ->ExecSQL("DELETE FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_ID = (SELECT MAX(CLIENT_ID) FROM PBL_CLIENT_OF_GROUP)");
  const double free = Sql("SELECT MIN(c.ID) FROM CLIENT c WHERE NOT EXISTS "
                          "(SELECT 1 FROM PBL_CLIENT_OF_GROUP m WHERE m.CLIENT_ID = c.ID AND m.CLIENT_STATUS = c.WHO)");
  const double moved = Sql("SELECT MIN(CLIENT_ID) FROM PBL_CLIENT_OF_GROUP");
  ASSERT_GT(free, 0);
  ASSERT_EQ(Run(act("actGroupClientIns",
                    "dialog TfmClientsOfGroup chkTypeConsignee=yes chkTypeBuyer=yes grdClients=+" + Id_(free) + ",+" +
                        Id_(moved) + " click=OkBtn\n",
                    locate)),
            0)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_GROUP_ID = " + Id_(group)), 2);
  EXPECT_EQ(Sql("SELECT CLIENT_GROUP_ID FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_ID = " + Id_(moved)), group);
  // Every two weeks from now on.
  ASSERT_EQ(Run(act("actClientGroupUpdating", "dialog TfmClientGroupWizard seQuantity=2 click=OkBtn\n", locate)), 0)
      << Log();
  EXPECT_EQ(Sql("SELECT QUANTITY_DURATION FROM PBL_CLIENT_GROUP WHERE CLIENT_GROUP_ID = " + Id_(group)), 2);
  // One member leaves, then the group goes with the other.
  ASSERT_EQ(Run(act("actGroupClientDel", "box Yes\n", locate + " --locate qryClientOfGroup:CLIENT_ID=" + Id_(free))), 0)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_ID = " + Id_(free)), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_GROUP_ID = " + Id_(group)), 1);
  ASSERT_EQ(Run(act("actClientGroupDel", "box Yes\n", locate)), 0) << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_GROUP WHERE CLIENT_GROUP_ID = " + Id_(group)), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_OF_GROUP WHERE CLIENT_GROUP_ID = " + Id_(group)), 0);
}

TEST_F(AdvanceDeskRun, InvoicesAreEditedViewedPaidAndDeletedFromTheConsole) {
  // Edit the amount invoice 1; the number stays.
  const double number = Sql("SELECT CAPTION_NUMBER FROM PBL_PAYABLE WHERE PAYABLE_ID = 1");
  ASSERT_EQ(Run(Act("actPayableEdit", "dialog TfmPayableWizard edtAmount=777 click=OkBtn\n",
                    "--locate OraQuery1:PAYABLE_ID=1")),
            0)
      << Log();
  EXPECT_EQ(Amount(1), 777);
  EXPECT_EQ(Sql("SELECT CAPTION_NUMBER FROM PBL_PAYABLE WHERE PAYABLE_ID = 1"), number);
  // A cancelled edit changes nothing.
  ASSERT_EQ(Run(Act("actPayableEdit", "dialog TfmPayableWizard edtAmount=1 result=Cancel\n",
                    "--locate OraQuery1:PAYABLE_ID=1")),
            0);
  EXPECT_EQ(Amount(1), 777);
  // View writes nothing.
  ASSERT_EQ(Run(Act("actPayableView", "dialog TfmPayableWizard click=btnClose\n", "--locate OraQuery1:PAYABLE_ID=1")),
            0)
      << Log();
  EXPECT_EQ(Amount(1), 777);
  // Payments: the first payment offered goes to invoice 9, at most for what is left.
  const double attached = Sql("SELECT COALESCE(SUM(AMOUNT), 0) FROM PBL_PAYABLE_PAYMENT WHERE PAYABLE_ID = 9");
  ASSERT_EQ(Run(Act("actPayment", "dialog TfmPayment click=btnAttach\ndialog TfmPayment click=OkBtn\n",
                    "--locate OraQuery1:PAYABLE_ID=9")),
            0)
      << Log();
  const double now = Sql("SELECT SUM(AMOUNT) FROM PBL_PAYABLE_PAYMENT WHERE PAYABLE_ID = 9");
  EXPECT_GT(now, attached);
  EXPECT_LE(now, Amount(9) + 0.005);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_PAYABLE_PAYMENT WHERE AMOUNT <= 0"), 0);
  // The payment date of a tax invoice: the start of the day chosen.
  const double taxed = Sql("SELECT MIN(PAYABLE_ID) FROM PBL_PAYABLE WHERE INVOICE_ID IS NOT NULL");
  ASSERT_EQ(Run(Act("actToPay", "dialog TfmToPay dtpDate=15.02.2024 click=OkBtn\n",
                    "--locate OraQuery1:PAYABLE_ID=" + Id_(taxed))),
            0)
      << Log();
  EXPECT_EQ(Sql("SELECT s.CASH_DATE FROM SALEBOOKITEM s JOIN PBL_PAYABLE p ON p.INVOICE_ID = s.ID WHERE p.PAYABLE_ID = " +
                Id_(taxed)),
            EncodeDate(2024, 2, 15).Value);
  // Synchronising stores the taxed invoice's document.
  ASSERT_EQ(Run(Act("actSynchronize", "", "--locate OraQuery1:PAYABLE_ID=" + Id_(taxed))), 0) << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_PAYABLE_DOC WHERE PAYABLE_ID = " + Id_(taxed)), 1);
  // The settings: a prefix for the invoices from now on.
  ASSERT_EQ(Run(Act("acPBLServices", "dialog TfmService chkUsePrefix=yes edtPrefix=АВ edtPrefDivider=- click=OkBtn\n")),
            0)
      << Log();
  ASSERT_EQ(Run(Act("actPayableAdd", "dialog TfmPayableWizard rgAccountType=\"На сумму\" edtAmount=10 "
                                     "click=btnClient\npicker 3\ndialog TfmPayableWizard click=OkBtn\n")),
            0)
      << Log();
  auto db = DBConnect("sqlite:" + Database);
  EXPECT_EQ(db->Scalar("SELECT PAYABLE_NUMBER FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = (SELECT MAX(PAYABLE_ID) FROM "
                       "PBL_PAYABLE)")
                .AsString()
                .rfind("АВ-", 0),
            0u);

  // Delete three ways: the taxed invoices' tax invoices, the amount invoices,
  // then the period invoices with their tax invoices.
  const double sales = Sql("SELECT COUNT(*) FROM SALEBOOKITEM");
  const double taxedCount = Sql("SELECT COUNT(*) FROM PBL_PAYABLE WHERE INVOICE_ID IS NOT NULL");
  const double invoices = Sql("SELECT COUNT(*) FROM PBL_PAYABLE");
  ASSERT_EQ(Run(Act("actInvoiceDel", "box Yes\n", "--set chkInvoiceNotCreated=no --set btnCheckAllPay=click")), 0)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM SALEBOOKITEM"), sales - taxedCount);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_PAYABLE"), invoices);
  const double amounts = Sql("SELECT COUNT(*) FROM PBL_PAYABLE WHERE ACCOUNT_TYPE = 0");
  ASSERT_EQ(Run(Act("actPayableDel", "box Yes\n",
                    "--set chkPeriod=no --set chkSubject=no --set chkContract=no --set btnCheckAllPay=click")),
            0)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_PAYABLE WHERE ACCOUNT_TYPE = 0"), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_PAYABLE"), invoices - amounts);
  ASSERT_EQ(Run(Act("actPBLInvoiceDel", "box Yes\n",
                    "--set chkAmount=no --set chkSubject=no --set chkContract=no --set btnCheckAllPay=click")),
            0)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_PAYABLE WHERE ACCOUNT_TYPE = 1"), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_LOCK"), 0);
}

// --- PostgreSQL ---------------------------------------------------------------------------------

class AdvanceDeskPostgres : public AdvanceDeskRun {
 protected:
  void SetUp() override {
    std::string whyNot;
    Uri = PgTestUri(&whyNot);
    if (Uri.empty()) GTEST_SKIP() << whyNot;
    AdvanceDeskRun::SetUp();
    Schema = std::make_unique<TPgTestSchema>(Uri, "A");
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Uri + "' --schema " + Schema->Name() + " --size 12 --seed 7"), 0)
        << Log();
    Pg = PgUriWith(Uri, "schema=" + Schema->Name());
  }
  double PgSql(const std::string& Text) {
    auto db = DBConnect(Pg);
    const Variant v = db->Scalar(Text);
    return v.IsEmptyOrNull() ? 0 : v.AsDouble();
  }
  std::string Uri, Pg;
  std::unique_ptr<TPgTestSchema> Schema;
};

TEST_F(AdvanceDeskPostgres, ConsolesAtOnceNeverShareANumberOrALock) {
  const double before = PgSql("SELECT COUNT(*) FROM PBL_PAYABLE");
  // Six consoles at once: four clients, two of them asked for twice.
  const char* const clients[] = {"3", "5", "8", "9", "3", "5"};
  std::vector<std::thread> consoles;
  std::vector<int> results(6, -1);
  for (int i = 0; i < 6; ++i) {
    const std::string command =
        Act("actPayableAdd",
            std::string("dialog TfmPayableWizard rgAccountType=\"На сумму\" edtAmount=100 click=btnClient\npicker ") +
                clients[i] + "\ndialog TfmPayableWizard click=OkBtn\n",
            {}, Pg);
    consoles.emplace_back([this, i, command, &results] { results[i] = Run(command, "pg" + std::to_string(i)); });
  }
  for (auto& t : consoles) t.join();
  const double added = PgSql("SELECT COUNT(*) FROM PBL_PAYABLE") - before;
  // The first four always get their invoices; a repeated client may have
  // been refused while the other console held it.
  EXPECT_GE(added, 4);
  EXPECT_LE(added, 6);
  EXPECT_EQ(PgSql("SELECT COUNT(*) FROM (SELECT NUMBER_YEAR, CAPTION_NUMBER FROM PBL_PAYABLE WHERE CAPTION_NUMBER IS NOT "
                  "NULL GROUP BY NUMBER_YEAR, CAPTION_NUMBER HAVING COUNT(*) > 1) d"),
            0);
  EXPECT_EQ(PgSql("SELECT COUNT(*) FROM PBL_PAYABLE WHERE CAPTION_NUMBER IS NULL"), 0);
  EXPECT_EQ(PgSql("SELECT COUNT(*) FROM PBL_CLIENT_LOCK WHERE ZK_SESSION_ALIVE(SESSION_ID) = 1"), 0);
  // A cancelled dialog leaves no row.
  const double now = PgSql("SELECT COUNT(*) FROM PBL_PAYABLE");
  ASSERT_EQ(Run(Act("actPayableAdd", "dialog TfmPayableWizard click=btnClient\npicker 3\ndialog * result=Cancel\n", {},
                    Pg)),
            0)
      << Log();
  EXPECT_EQ(PgSql("SELECT COUNT(*) FROM PBL_PAYABLE"), now);
}

TEST_F(AdvanceDeskPostgres, TheLockOfAKilledConnectionIsVoid) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    TOraSession session(nullptr);
    session.SetConnectString(Pg);
    session.Connect();
    TClientLocks locks(&session, session.Schema());
    const char ok = locks.Take(4, 1) ? '1' : '0';
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, '1');
  TOraSession session(nullptr);
  session.SetConnectString(Pg);
  session.Connect();
  TClientLocks locks(&session, session.Schema());
  EXPECT_EQ(locks.Check(4, 1), 1);
  EXPECT_FALSE(locks.Take(4, 1));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  bool taken = false;
  for (int i = 0; i < 100 && !taken; ++i) {
    taken = locks.Take(4, 1);
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(taken);
}

// A lock wait that fails fails the action: the console says what was not
// done ("Ошибка при создании счета" with ORA-00054), prints no "Done" and
// exits 1; nothing is added.
TEST_F(AdvanceDeskPostgres, ALockWaitThatFailsFailsTheAction) {
  const double before = PgSql("SELECT COUNT(*) FROM PBL_PAYABLE");
  auto holder = DBConnect(Pg);
  holder->StartTransaction();
  holder->ExecSQL("UPDATE SETTING SET VALUE = VALUE WHERE NAME = 'PBL_PAYABLE_ID'");
  const int exit = Run(Act("actPayableAdd", "box OK\n", {}, Pg));
  holder->Rollback();
  EXPECT_EQ(exit, 1) << Log();
  EXPECT_NE(Log().find("was not done: Ошибка при создании счета"), std::string::npos) << Log();
  EXPECT_NE(Log().find("ORA-00054"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Done:"), std::string::npos) << Log();
  EXPECT_EQ(PgSql("SELECT COUNT(*) FROM PBL_PAYABLE"), before);
}

// The stored document of an invoice is the same workbook from both databases.
TEST_F(AdvanceDeskPostgres, TheInvoiceDocumentIsTheSameOnBothDatabases) {
  const int client = FirmWithServicings(3);
  ASSERT_GT(client, 0);
  const std::string add = "dialog TfmPayableWizard rgAccountType=\"За период\" "
                          "ScrollDateTime1=\"01.03.2024 0:00:00;31.03.2024 23:59:59\" click=btnClient\npicker " +
                          std::to_string(client) + "\ndialog TfmPayableWizard click=OkBtn\n";
  ASSERT_EQ(Run(Act("actPayableAdd", add)), 0) << Log();
  ASSERT_EQ(Run(Act("actPayableAdd", add, {}, Pg)), 0) << Log();
  const double lite = LastInvoice(), pg = PgSql("SELECT MAX(PAYABLE_ID) FROM PBL_PAYABLE");
  ASSERT_EQ(lite, pg);
  const std::string a = Export(lite, 1, "sqlite:" + Database), b = Export(pg, 1, Pg);
  // The date of the print and the invoice's own date and number (the day of
  // the run) aside, cell by cell.
  const auto differences = CompareWorkbooks(a, b, IsPrintTimeCell);
  EXPECT_TRUE(differences.empty()) << (differences.empty() ? "" : differences.front());
}

}  // namespace
