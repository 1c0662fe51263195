// AdvanceDesk's reports end to end through "zkconsole run" over the demo
// database: the invoice register, bulk creation of invoices with their
// documents, tax invoices created, booked, stored and delivered again from
// the store, waybills linked to them. The workbooks are read back by
// openpyxl and their figures checked against SQL; on PostgreSQL two
// consoles creating tax invoices at once never share a number, and the
// register and a tax invoice are the same workbooks on both databases.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "ConvertUnit.h"
#include "DBDriver.h"
#include "PgTestDatabase.h"
#include "SysUtils.h"
#include "WorkbookCompare.h"

namespace fs = std::filesystem;

namespace {

// Both paths are fixed at build time by joining string literals, so the tests do not depend on the
// directory they are started from.
const std::string Bin = ZK_BINARY_DIR "/bin/";
const std::string Figures = ZK_SOURCE_DIR "/tests/e2e/advance_workbook_figures.py";

// A test builds a command line with Console, executes it with Run, finds the saved workbooks with
// Books and reads them with FiguresOf, then compares the figures with what Sql takes from the same
// database. The members are public because ThreeConsolesMakeOneTaxInvoicePerInvoice, a free
// function, uses them through a reference.
class AdvanceDeskReports : public ::testing::Test {
 public:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. Tests within one process
    // get the same path, so whatever an earlier one left is removed before the folder is made
    // again.
    Home = fs::temp_directory_path() / ("zk_e2e_adrep_" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home / "shown");
    // The temporary stream is closed at the end of the statement, so the settings are on disk
    // before any program starts. The viewer command is a plain copy into "shown", so no window is
    // needed to show a document.
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n"
                                         << "ViewerCommand=cp \"$1\" '" << (Home / "shown").string() << "/'\n";
    Database = (Home / "demo.db").string();
    // Size and seed are fixed so that every run meets the same data. The PostgreSQL fixture fills
    // its schema with the same two values, and the comparison of both databases depends on that.
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7", "demo"), 0) << Log("demo");
  }
  void TearDown() override { fs::remove_all(Home); }

  // Runs the command through the shell with ZK_HOME pointing at the test's folder and sends both
  // output streams to the log named LogName. A second run under the same name overwrites the first
  // log.
  int Run(const std::string& Command, const std::string& LogName) {
    const std::string line =
        "ZK_HOME='" + Home.string() + "' " + Command + " > '" + (Home / (LogName + ".log")).string() + "' 2>&1";
    const int status = std::system(line.c_str());
    // A command that did not end by itself, for instance one killed by a signal, gives -1, which
    // no exit code can equal. Tests that expect 0 or 1 therefore fail on a crash.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log(const std::string& LogName) const {
    // A log that does not exist reads as an empty string, so Log can be used freely in failure
    // messages.
    std::ifstream in(Home / (LogName + ".log"));
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The console's run of AdvanceDesk into a folder of its own.
  std::string Console(const std::string& Folder, const std::string& Options, const std::string& Answers = {},
                      const std::string& Db = {}) {
    // Books throws on a folder that does not exist. Making it here lets a test of a run that saves
    // nothing simply expect an empty list.
    fs::create_directories(Home / Folder);
    std::string answers;
    if (!Answers.empty()) {
      // The answers to the dialogs lie beside the output folder, not in it. They are written while
      // the command line is being built, so Console must be called before the command is run, and
      // two runs that overlap need different folder names.
      const fs::path file = Home / (Folder + ".answers");
      std::ofstream(file) << Answers;
      answers = " --answers '" + file.string() + "'";
    }
    return Bin + "zkconsole --db '" + (Db.empty() ? Database : Db) + "'" + answers + " run AdvanceDesk " + Options +
           " --set chkTypeConsignee=yes --set chkTypeBuyer=yes --mode save --folder '" + (Home / Folder).string() +
           "'";
  }
  double Sql(const std::string& Text, const std::string& Db = {}) {
    // Each query opens a connection of its own and closes it on return, so it sees what the
    // consoles have committed and keeps nothing open while they write. An empty Db means the
    // SQLite file of the fixture.
    auto db = DBConnect(Db.empty() ? "sqlite:" + Database : Db);
    const Variant v = db->Scalar(Text);
    // Null becomes 0, so "no such row" and a real zero look the same. Tests that look up an id
    // check that it is greater than 0 before they use it.
    return v.IsEmptyOrNull() ? 0 : v.AsDouble();
  }
  std::vector<fs::path> Books(const std::string& Folder) {
    std::vector<fs::path> books;
    // The search goes into subfolders too, so a test does not depend on how the console arranges
    // its files below the folder it was given.
    for (const auto& entry : fs::recursive_directory_iterator(Home / Folder))
      if (entry.path().extension() == ".xlsx") books.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the index of a book repeatable.
    std::sort(books.begin(), books.end());
    return books;
  }
  // The figure lines of a workbook by their kind.
  std::vector<std::vector<std::string>> FiguresOf(const fs::path& Book, const std::string& Kind) {
    // The figures file is overwritten by each call. Errors of the script land in it as well, where
    // their lines normally match no kind, so a failed script shows up as a failed expectation here
    // and usually as an empty result for the caller. ASSERT cannot be used in a function that
    // returns a value.
    const fs::path out = Home / "figures.txt";
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + Figures + "' '" + Book.string() + "' > '" + out.string() + "' 2>&1")
                              .c_str()),
              0);
    std::ifstream in(out);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      if (kind != Kind) continue;
      std::vector<std::string> values;
      // An amount in words contains spaces, so the rest of the line is kept as one value:
      // substr(6) skips "words" and the space after it. The other kinds are split at white space
      // into one value per figure.
      if (Kind == "words") {
        values.push_back(line.substr(6));
      } else {
        for (std::string v; words >> v;) values.push_back(v);
      }
      lines.push_back(values);
    }
    return lines;
  }

  fs::path Home;
  std::string Database;
};

TEST_F(AdvanceDeskReports, TheRegisterTotalsTheInvoicesAndHidesTheKindUnlessAsked) {
  ASSERT_EQ(Run(Console("register", "--records qryClient --report 4 --check all"), "register"), 0) << Log("register");
  std::vector<fs::path> books = Books("register");
  ASSERT_EQ(books.size(), 1u) << Log("register");
  auto figures = FiguresOf(books[0], "register");
  ASSERT_EQ(figures.size(), 1u);
  // The figures are doubles read from text, so money is compared to within half a hundredth and
  // not for equality.
  EXPECT_NEAR(std::stod(figures[0][0]), Sql("SELECT SUM(AMOUNT) FROM V_DRZK_PBL_PAYABLE"), 0.005);
  // The second figure is 1 when the kind is hidden. The next run sets chkShowAccountType and
  // expects 0 in the same place.
  EXPECT_EQ(figures[0][1], "1");
  ASSERT_EQ(Run(Console("kind", "--records qryClient --report 4 --check all --set chkShowAccountType=1"), "kind"), 0) << Log("kind");
  books = Books("kind");
  ASSERT_EQ(books.size(), 1u);
  figures = FiguresOf(books[0], "register");
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0][1], "0");
  // Over client groups: the invoices of the checked groups' members.
  ASSERT_EQ(Run(Console("groups", "--set pcObjects=tsGroups --records qryClientGroup --report 4 --check all"), "groups"),
            0)
      << Log("groups");
  books = Books("groups");
  ASSERT_EQ(books.size(), 1u) << Log("groups");
  figures = FiguresOf(books[0], "register");
  ASSERT_EQ(figures.size(), 1u);
  // The subquery with IN counts an invoice once even if its client belongs to several groups; a
  // join would add it once per membership.
  EXPECT_NEAR(std::stod(figures[0][0]),
              Sql("SELECT SUM(AMOUNT) FROM V_DRZK_PBL_PAYABLE WHERE CLIENT_ID IN (SELECT ID_CLIENT FROM CLIENT_GROUP_ITEM)"),
              0.005);
}

// Three firms, one invoice each with consecutive numbers, each document
// saved with its amount in words.
TEST_F(AdvanceDeskReports, BulkCreationMakesConsecutiveInvoicesWithTheirDocuments) {
  const double before = Sql("SELECT COUNT(*) FROM PBL_PAYABLE");
  // The number expected for the first new invoice is read before the run: this year's highest plus
  // one, or 1 when the year has no invoices yet, thanks to COALESCE.
  const double next = Sql("SELECT COALESCE(MAX(CAPTION_NUMBER), 0) + 1 FROM PBL_PAYABLE WHERE NUMBER_YEAR = "
                          "CAST(TO_CHAR(SYSDATE, 'YYYY') AS INTEGER)");
  // The brackets around the OR keep the status condition in force for all three clients. The last
  // argument is the script that fills in the wizard and presses its OkBtn, so the run needs nobody
  // at the screen.
  ASSERT_EQ(Run(Console("bulk", "--records qryClient --report 0 --check 'filter:CLIENT_STATUS = 1 AND (CLIENT_ID = 3 OR CLIENT_ID = 5 OR "
                                "CLIENT_ID = 8)'",
                        "dialog TfmPayableWizard rgAccountType=\"На сумму\" edtAmount=1250.40 click=OkBtn\n"),
                "bulk"),
            0)
      << Log("bulk");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_PAYABLE"), before + 3) << Log("bulk");
  // The new invoices are taken to be the three highest ids. Their lowest number must be next and
  // their highest next + 2: if the year's last number was 40, the three run from 41 to 43.
  EXPECT_EQ(Sql("SELECT MIN(CAPTION_NUMBER) FROM PBL_PAYABLE WHERE PAYABLE_ID > (SELECT MAX(PAYABLE_ID) - 3 FROM "
                "PBL_PAYABLE)"),
            next);
  EXPECT_EQ(Sql("SELECT MAX(CAPTION_NUMBER) FROM PBL_PAYABLE WHERE PAYABLE_ID > (SELECT MAX(PAYABLE_ID) - 3 FROM "
                "PBL_PAYABLE)"),
            next + 2);
  // The run must leave no client locked, or later runs would find these clients held.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_LOCK"), 0);
  const std::vector<fs::path> books = Books("bulk");
  ASSERT_EQ(books.size(), 3u) << Log("bulk");
  for (const fs::path& book : books) {
    const auto words = FiguresOf(book, "words");
    ASSERT_EQ(words.size(), 1u) << book;
    // The expected text comes from MoneyToWords itself, so this checks which amount reached the
    // document, not how numerals are spelled.
    EXPECT_EQ(words[0][0], MoneyToWords(1250.40)) << book;
  }
}

// A tax invoice is made for an invoice, booked with its invoice's sums,
// stored and linked; a second run prints it from the store and books
// nothing; the waybill is laid out from the stored tax invoice.
TEST_F(AdvanceDeskReports, TaxInvoicesAreBookedStoredAndDeliveredAgainWithTheirWaybills) {
  // The lowest id makes the choice repeatable. MIN over no rows is null, which Sql turns into 0,
  // and the assertion below then stops the test.
  const double invoice = Sql("SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT > 0");
  ASSERT_GT(invoice, 0);
  // std::to_string on a double would write six decimals, such as 12.000000, so the id is made an
  // integer before it goes into the filter and the queries.
  const std::string id = std::to_string(static_cast<long long>(invoice));
  const double booked = Sql("SELECT COUNT(*) FROM SALEBOOKITEM");
  // FACTNUM holds the number the next tax invoice will take. If it is 57 before the run, the
  // booked row must carry 57 and the setting must then read 58, as checked below.
  const double factnum = Sql("SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'FACTNUM'");
  const std::string options = "--set pcObjects=tsPay --check 'filter:PAYABLE_ID = " + id + "'";
  ASSERT_EQ(Run(Console("tax", "--report 2 --set chkCreateInvoice=1 " + options), "tax"), 0) << Log("tax");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM SALEBOOKITEM"), booked + 1) << Log("tax");
  EXPECT_EQ(Sql("SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'FACTNUM'"), factnum + 1);
  const double tax = Sql("SELECT INVOICE_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = " + id);
  ASSERT_GT(tax, 0);
  const std::string t = std::to_string(static_cast<long long>(tax));
  EXPECT_EQ(Sql("SELECT FACT_NUM FROM SALEBOOKITEM WHERE ID = " + t), factnum);
  // The sales book's sums are the invoice's lines.
  const double amount = Sql("SELECT AMOUNT FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = " + id);
  // The prices include VAT, so the tax is taken out of the sum: 120.00 at 20 percent holds 120 *
  // 20 / 120 = 20.00. Each line is rounded before the lines are added, which can differ by a
  // hundredth or more from rounding the total once. Lines with VAT_OFF = 1 add nothing.
  const double vat = Sql("SELECT SUM(CASE WHEN v.VAT_OFF = 1 THEN 0 ELSE ROUND(s.AMOUNT_WITH_DISCOUNT * v.VAT / "
                         "(100 + v.VAT), 2) END) FROM PBL_SELLING s JOIN PBL_SERVICE v ON v.SERVICE_ID = s.SERVICE_ID "
                         "WHERE s.PAYABLE_ID = " + id);
  // S_4 is the sum with tax, S_5B the tax and S_5A the sum without it, so S_5A and S_5B add up to
  // S_4.
  EXPECT_NEAR(Sql("SELECT S_4 FROM SALEBOOKITEM_DETAIL WHERE ID = " + t), amount, 0.005);
  EXPECT_NEAR(Sql("SELECT S_5B FROM SALEBOOKITEM_DETAIL WHERE ID = " + t), vat, 0.005);
  EXPECT_NEAR(Sql("SELECT S_5A FROM SALEBOOKITEM_DETAIL WHERE ID = " + t), amount - vat, 0.005);
  std::vector<fs::path> books = Books("tax");
  ASSERT_EQ(books.size(), 1u) << Log("tax");
  auto sums = FiguresOf(books[0], "tax");
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_NEAR(std::stod(sums[0][2]), amount, 0.005);
  EXPECT_NEAR(std::stod(sums[0][1]), vat, 0.005);
  // Each line's price is the one its cost without tax is made of: the
  // invoice line's cost after the discount less its VAT, per unit.
  const auto lines = FiguresOf(books[0], "line");
  // A document with missing or extra lines stops the test here, before single lines are compared.
  ASSERT_EQ(double(lines.size()), Sql("SELECT COUNT(*) FROM PBL_SELLING WHERE PAYABLE_ID = " + id));
  for (const auto& line : lines) {
    ASSERT_EQ(line.size(), 3u);
    const double quantity = std::stod(line[0]), price = std::stod(line[1]), cost = std::stod(line[2]);
    ASSERT_NE(quantity, 0);
    // The price is accurate to half a unit of its fourth decimal, and multiplying by the quantity
    // enlarges that error. For a quantity of 100 the allowance is 0.005 + 0.005 = 0.01.
    EXPECT_NEAR(price * quantity, cost, 0.005 + quantity * 0.00005) << price << " x " << quantity;
    EXPECT_NEAR(price, cost / quantity, 0.00005) << price << " x " << quantity;
    // The workbook line is matched to an invoice line by its quantity and its cost without tax, as
    // no line id is read from the book. Two equal invoice lines are legitimate, hence at least one
    // match and not exactly one.
    EXPECT_GE(Sql("SELECT COUNT(*) FROM PBL_SELLING s JOIN PBL_SERVICE v ON v.SERVICE_ID = s.SERVICE_ID "
                  "WHERE s.PAYABLE_ID = " + id + " AND ABS(s.QUANTITY_SOLD - " + line[0] + ") < 0.0005 AND ABS("
                  "s.AMOUNT_WITH_DISCOUNT - CASE WHEN v.VAT_OFF = 1 THEN 0 ELSE ROUND(s.AMOUNT_WITH_DISCOUNT * v.VAT / "
                  "(100 + v.VAT), 2) END - " + line[2] + ") < 0.005"),
              1)
        << "no invoice line of " << line[0] << " for " << line[2];
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_LOCK"), 0);

  // Again: delivered from the store, nothing booked.
  ASSERT_EQ(Run(Console("again", "--report 2 --set chkCreateInvoice=1 " + options), "again"), 0) << Log("again");
  // The options are the same as in the first run, with creation still asked for. The link already
  // on the invoice is what must keep a second booking from being made.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM SALEBOOKITEM"), booked + 1);
  EXPECT_EQ(Books("again").size(), 1u) << Log("again");
  // The waybill of the stored tax invoice.
  ASSERT_EQ(Run(Console("waybill", "--report 3 " + options), "waybill"), 0) << Log("waybill");
  books = Books("waybill");
  ASSERT_EQ(books.size(), 1u) << Log("waybill");
  // The waybill's totals are read as the same "tax" kind of figures, and its sum must equal that
  // of the tax invoice it was laid out from.
  sums = FiguresOf(books[0], "tax");
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_NEAR(std::stod(sums[0][2]), amount, 0.005);
  // The invoice document itself.
  ASSERT_EQ(Run(Console("invoice", "--report 1 " + options), "invoice"), 0) << Log("invoice");
  books = Books("invoice");
  ASSERT_EQ(books.size(), 1u) << Log("invoice");
  const auto words = FiguresOf(books[0], "words");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0][0], MoneyToWords(amount));
}

// The tax invoice names the client's consignee as the receiver of the goods,
// and the client itself when it has none.
TEST_F(AdvanceDeskReports, TheTaxInvoiceNamesTheConsigneeOrTheClientItself) {
  // The receiver's cell of the workbook's first sheet.
  auto receiver = [this](const fs::path& Book) {
    // The script looks for the row whose first cell is the label and prints that row's third cell,
    // or an empty line when the cell is blank. Only the first line of its output is used.
    const fs::path script = Home / "receiver.py";
    std::ofstream(script) << "import sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                             "for row in ws.iter_rows():\n"
                             "    if row[0].value == 'Грузополучатель и его адрес:':\n"
                             "        print(row[2].value or '')\n";
    const fs::path out = Home / "receiver.txt";
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + script.string() + "' '" + Book.string() + "' > '" + out.string() +
                           "' 2>&1")
                              .c_str()),
              0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    return line;
  };
  // Like Sql, but gives the value as text, for names and addresses.
  auto text = [this](const std::string& Query) {
    auto db = DBConnect("sqlite:" + Database);
    return VarToStr(db->Scalar(Query));
  };
  struct TCase {
    const char* Folder;
    bool WithConsignee;
  };
  // Each case creates the tax invoice of the next invoice without one.
  for (const TCase& c : {TCase{"own", false}, TCase{"consignee", true}}) {
    const double invoice =
        Sql("SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT > 0 AND CLIENT_STATUS = 1");
    ASSERT_GT(invoice, 0);
    const std::string id = std::to_string(static_cast<long long>(invoice));
    const std::string client =
        std::to_string(static_cast<long long>(Sql("SELECT CLIENT_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = " + id)));
    // Any other client with WHO = 1 can play the consignee; it has to differ from the buyer, or
    // the two cases could not be told apart.
    const std::string other = std::to_string(
        static_cast<long long>(Sql("SELECT MIN(ID) FROM CLIENT WHERE WHO = 1 AND ID <> " + client)));
    const std::string options = "--set pcObjects=tsPay --check 'filter:PAYABLE_ID = " + id + "'";
    auto db = DBConnect("sqlite:" + Database);
    // Consignees from the demo data are removed first. For the case without one this is the whole
    // preparation; in the other case it leaves the inserted row as the only one.
    db->ExecSQL("DELETE FROM CLIENT_CONSIGNEE WHERE ID_CLIENT = " + client);
    if (c.WithConsignee)
      db->ExecSQL("INSERT INTO CLIENT_CONSIGNEE (ID_CLIENT, ID_CONSIGNEE) VALUES (" + client + ", " + other + ")");
    // The connection is closed before the console opens the same database file.
    db.reset();
    const std::string who = c.WithConsignee ? other : client;
    // The name for reports is used unless it is blank: TRIM turns spaces into an empty string,
    // NULLIF turns that into null, and COALESCE then takes NAME.
    const std::string name = text("SELECT COALESCE(NULLIF(TRIM(NAME_FOR_REPORT), ''), NAME) FROM CLIENT WHERE ID = " +
                                  who + " AND WHO = 1");
    const std::string own = text("SELECT NAME FROM CLIENT WHERE ID = " + who + " AND WHO = 1");
    const std::string address = text("SELECT ADRESS FROM CLIENT WHERE ID = " + who + " AND WHO = 1");
    ASSERT_EQ(Run(Console(c.Folder, "--report 2 --set chkCreateInvoice=1 " + options), c.Folder), 0) << Log(c.Folder);
    const auto books = Books(c.Folder);
    ASSERT_EQ(books.size(), 1u) << Log(c.Folder);
    // The two cases expect different names: a consignee appears under its name for reports, the
    // client itself under its plain NAME. Both are followed by a comma and the address.
    EXPECT_EQ(receiver(books[0]), (c.WithConsignee ? name : own) + ", " + address) << c.Folder;
  }
}

// The tax invoice's client row carries who signs for the client (its
// controller and its head, the head's name in the genitive and the
// document the head acts on) when it names them, and nobody otherwise.
TEST_F(AdvanceDeskReports, TheTaxInvoiceCarriesWhoSignsForTheClient) {
  // The order is that of the columns in the INSERT below. The head's name and its genitive differ
  // by one letter before the space, so neither text contains the other and each search below
  // proves its own value.
  const char* const Named[] = {"Главный контролер", "Контролева К.К.", "Генеральный директор", "Директоров Д.Д.",
                               "Директорова Д.Д.", "Доверенности № 5"};
  struct TCase {
    const char* Folder;
    bool Named;
  };
  // Each case creates the tax invoice of the next invoice without one.
  for (const TCase& c : {TCase{"signed", true}, TCase{"unsigned", false}}) {
    const double invoice =
        Sql("SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT > 0 AND CLIENT_STATUS = 1");
    ASSERT_GT(invoice, 0);
    const std::string id = std::to_string(static_cast<long long>(invoice));
    const std::string client =
        std::to_string(static_cast<long long>(Sql("SELECT CLIENT_ID FROM PBL_PAYABLE WHERE PAYABLE_ID = " + id)));
    {
      // The inner block closes this connection before the console is started. Existing signatures
      // of the client are deleted in both cases, so the unsigned case really has none.
      auto db = DBConnect("sqlite:" + Database);
      db->ExecSQL("DELETE FROM CLIENT_SIGNATURE WHERE ID_CLIENT = " + client + " AND WHO = 1");
      if (c.Named)
        db->ExecSQL("INSERT INTO CLIENT_SIGNATURE (ID_CLIENT, WHO, GENERAL_CONTROLLER_POSITION, GENERAL_CONTROLLER_FIO,"
                    " HEAD_MANAGER_POSITION, HEAD_MANAGER_FIO, HEAD_MANAGER_FIO_RP, HEAD_MANAGER_DOC) VALUES (" +
                        client + ", 1, :A, :B, :C, :D, :E, :F)",
                    {{"A", Variant(Named[0])}, {"B", Variant(Named[1])}, {"C", Variant(Named[2])},
                     {"D", Variant(Named[3])}, {"E", Variant(Named[4])}, {"F", Variant(Named[5])}});
    }
    ASSERT_EQ(Run(Console(c.Folder, "--report 2 --set chkCreateInvoice=1 --set pcObjects=tsPay --check 'filter:PAYABLE_ID = " +
                                        id + "'"),
                  c.Folder),
              0)
        << Log(c.Folder);
    auto db = DBConnect("sqlite:" + Database);
    // The check reads the document as stored in the database, not the saved workbook, and reaches
    // it through the link the run put on the invoice.
    const std::string stream = VarToStr(db->Scalar(
        "SELECT d.REPORT FROM SALEBOOKITEM_DETAIL d JOIN PBL_PAYABLE p ON p.INVOICE_ID = d.ID WHERE p.PAYABLE_ID = " +
        id));
    // rfind with position 0 tests the beginning of the text only: the stored document must start
    // with this mark.
    ASSERT_EQ(stream.rfind("BGL", 0), 0u) << c.Folder;
    // The comparison works in both directions: all six texts must be present in the signed case
    // and all six absent in the unsigned one.
    for (const char* name : Named) EXPECT_EQ(stream.find(name) != std::string::npos, c.Named) << c.Folder << ": " << name;
  }
}

// A stored document that is not a tax document is reported, not skipped.
TEST_F(AdvanceDeskReports, AStoredDocumentWithoutItsMarkIsListedAsNotDelivered) {
  const double invoice = Sql("SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT > 0");
  const std::string id = std::to_string(static_cast<long long>(invoice));
  const std::string options = "--set pcObjects=tsPay --check 'filter:PAYABLE_ID = " + id + "'";
  ASSERT_EQ(Run(Console("tax", "--report 2 --set chkCreateInvoice=1 " + options), "tax"), 0) << Log("tax");
  auto db = DBConnect("sqlite:" + Database);
  // Only the content is replaced. The invoice keeps its link, so the next run still takes it as
  // having a tax invoice and meets the damaged document when it tries to deliver it.
  db->ExecSQL("UPDATE SALEBOOKITEM_DETAIL SET REPORT = 'broken' WHERE ID = (SELECT INVOICE_ID FROM PBL_PAYABLE "
              "WHERE PAYABLE_ID = " + id + ")");
  Run(Console("broken", "--report 2 " + options), "broken");
  EXPECT_TRUE(Books("broken").empty());
  EXPECT_NE(Log("broken").find("документ счета-фактуры не найден"), std::string::npos) << Log("broken");
}

// Three consoles creating the tax invoices of every invoice at once: an
// invoice gets one tax invoice; every booked one is an invoice's; no
// invoice is listed as created by two consoles; a console that did not
// make what it was asked fails and says which (a client another held).
void ThreeConsolesMakeOneTaxInvoicePerInvoice(AdvanceDeskReports& T, const std::string& Db) {
  const std::string db = Db.empty() ? std::string() : Db;
  const double booked = T.Sql("SELECT COUNT(*) FROM SALEBOOKITEM", db);
  const double taxed = T.Sql("SELECT COUNT(*) FROM PBL_PAYABLE WHERE INVOICE_ID IS NOT NULL", db);
  const std::string options = "--set pcObjects=tsPay --report 2 --check all --set chkCreateInvoice=1";
  // The vector has its full size before the threads start and each thread writes its own element,
  // so no lock is needed. A result left at -1 also fails the check on exit codes below.
  std::vector<int> results(3, -1);
  std::vector<std::thread> consoles;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "race" + std::to_string(i);
    // The command is built on the main thread, with a folder and a log of its own for each
    // console. The thread copies the command, the name and the index because those change or end
    // with each turn of the loop; the fixture and the results outlive the join.
    const std::string command = T.Console(name, options, {}, Db);
    consoles.emplace_back([&T, &results, i, command, name] { results[i] = T.Run(command, name); });
  }
  for (auto& c : consoles) c.join();
  // How many get made depends on the timing, since a console passes over a client another one
  // holds. The checks therefore compare counts with each other and ask only that something was
  // made.
  const double made = T.Sql("SELECT COUNT(*) FROM SALEBOOKITEM", db) - booked;
  EXPECT_GT(made, 0);
  // The number of newly linked invoices must equal the number of booked tax invoices; a booking
  // without a link or a link without a booking breaks the balance.
  EXPECT_EQ(T.Sql("SELECT COUNT(*) FROM PBL_PAYABLE WHERE INVOICE_ID IS NOT NULL", db) - taxed, made);
  EXPECT_EQ(T.Sql("SELECT COUNT(*) FROM SALEBOOKITEM s WHERE NOT EXISTS (SELECT 1 FROM PBL_PAYABLE p"
                  " WHERE p.INVOICE_ID = s.ID)",
                  db),
            0);
  EXPECT_EQ(T.Sql("SELECT COUNT(*) FROM (SELECT PAYABLE_ID FROM SALEBOOKITEM WHERE PAYABLE_ID IS NOT NULL"
                  " GROUP BY PAYABLE_ID HAVING COUNT(*) > 1) d",
                  db),
            0);
  std::map<std::string, int> created;
  for (int i = 0; i < 3; ++i) {
    const std::string log = T.Log("race" + std::to_string(i));
    std::istringstream lines(log);
    bool inCreated = false;
    for (std::string line; std::getline(lines, line);) {
      // The search respects case, so the header of the list of failures, which has the word with a
      // small letter after "Не", does not open a list here. Its colon closes an open one instead,
      // as does a blank line.
      if (line.find("Созданы счета-фактуры по следующим счетам:") != std::string::npos) {
        inCreated = true;
        continue;
      }
      if (Trim(line).empty() || line.find(':') != std::string::npos) inCreated = false;
      if (inCreated) {
        std::string number = Trim(line);
        // The last number of a list can be followed by the ">" that closes the message in the log.
        // It is cut off, so "15>" and "15" count as the same invoice.
        if (!number.empty() && number.back() == '>') number.pop_back();
        ++created[number];
      }
    }
    // A console that could not make everything has to end with exactly 1 and list the invoices it
    // left out. Any other code, such as -1 from a crash, is an error.
    if (results[i] != 0) {
      EXPECT_EQ(results[i], 1) << log;
      EXPECT_NE(log.find("Не созданы счета-фактуры по следующим счетам:"), std::string::npos) << log;
    }
  }
  // The invoices the consoles report as created must be as many as the database gained, and the
  // loop below checks that no number was reported twice.
  EXPECT_EQ(static_cast<double>(created.size()), made);
  for (const auto& [number, times] : created) EXPECT_EQ(times, 1) << number;
}

TEST_F(AdvanceDeskReports, ThreeConsolesAtOnceMakeOneTaxInvoicePerInvoice) {
  ThreeConsolesMakeOneTaxInvoicePerInvoice(*this, {});
}

// Report 2 without "Создать счет-фактуру" saves the stored tax invoices and
// nothing for an invoice that has none: the run says which it could not
// make and fails.
TEST_F(AdvanceDeskReports, TaxInvoicesNotAskedToBeMadeFailTheRun) {
  const double without = Sql("SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT > 0");
  const std::string id = std::to_string(static_cast<long long>(without));
  const double booked = Sql("SELECT COUNT(*) FROM SALEBOOKITEM");
  EXPECT_EQ(Run(Console("alone", "--report 2 --set pcObjects=tsPay --check 'filter:PAYABLE_ID = " + id + "'"), "alone"),
            1)
      << Log("alone");
  EXPECT_TRUE(Books("alone").empty());
  const std::string number = VarToStr(DBConnect("sqlite:" + Database)
                                          ->Scalar("SELECT PAYABLE_NUMBER FROM V_DRZK_PBL_PAYABLE WHERE PAYABLE_ID = " + id));
  // The space before the number and the bracket after it make the search match the whole number: 5
  // is not found inside 15.
  EXPECT_NE(Log("alone").find(" " + number + " (нет счета-фактуры: отметьте \"Создать счет-фактуру\")"),
            std::string::npos)
      << Log("alone");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM SALEBOOKITEM"), booked);
}

// --- PostgreSQL ---------------------------------------------------------------------------------

class AdvanceDeskReportsPostgres : public AdvanceDeskReports {
 protected:
  void SetUp() override {
    std::string whyNot;
    Uri = PgTestUri(&whyNot);
    // Without a server the test is skipped, before any folder or database is made. Otherwise the
    // base SetUp also fills the SQLite database, which the comparison test needs beside the
    // PostgreSQL one.
    if (Uri.empty()) GTEST_SKIP() << whyNot;
    AdvanceDeskReports::SetUp();
    Schema = std::make_unique<TPgTestSchema>(Uri, "R");
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Uri + "' --schema " + Schema->Name() + " --size 12 --seed 7", "pgdemo"),
              0)
        << Log("pgdemo");
    // Pg is the address with the test's schema in it. It is what Sql and Console are given, so
    // both work on the tables just filled.
    Pg = PgUriWith(Uri, "schema=" + Schema->Name());
  }
  std::string Uri, Pg;
  std::unique_ptr<TPgTestSchema> Schema;
};

TEST_F(AdvanceDeskReportsPostgres, TwoConsolesCreatingTaxInvoicesNeverShareANumber) {
  // The filters below split the clients at id 6, so neither console can find a client held by the
  // other. Both must succeed fully, and what they compete for is the next number.
  const double booked = Sql("SELECT COUNT(*) FROM SALEBOOKITEM", Pg);
  // Two consoles, each over invoices of clients of its own.
  const std::string first = "--report 2 --set chkCreateInvoice=1 --set pcObjects=tsPay --check 'filter:INVOICE_ID = "
                            "NULL AND CLIENT_ID <= 6'";
  const std::string second = "--report 2 --set chkCreateInvoice=1 --set pcObjects=tsPay --check 'filter:INVOICE_ID = "
                             "NULL AND CLIENT_ID > 6'";
  const double wanted = Sql("SELECT COUNT(*) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT <> 0", Pg);
  int a = -1, b = -1;
  std::thread one([&] { a = Run(Console("pg1", first, {}, Pg), "pg1"); });
  std::thread two([&] { b = Run(Console("pg2", second, {}, Pg), "pg2"); });
  one.join();
  two.join();
  EXPECT_EQ(a, 0) << Log("pg1");
  EXPECT_EQ(b, 0) << Log("pg2");
  const double made = Sql("SELECT COUNT(*) FROM SALEBOOKITEM", Pg) - booked;
  // At least two tax invoices are needed, or there would be no numbers to clash. The upper bound
  // excludes a tax invoice made twice for one invoice.
  EXPECT_GT(made, 1);
  EXPECT_LE(made, wanted);
  // The search for repeated numbers covers the whole book, so a new number that clashes with one
  // from the demo data is caught too.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM (SELECT FACT_NUM FROM SALEBOOKITEM GROUP BY FACT_NUM HAVING COUNT(*) > 1) d",
                Pg),
            0);
  // Every booked tax invoice is stored and linked.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM SALEBOOKITEM s WHERE NOT EXISTS (SELECT 1 FROM PBL_PAYABLE p WHERE "
                "p.INVOICE_ID = s.ID) AND s.ID > 0 AND s.ID IN (SELECT ID FROM SALEBOOKITEM_DETAIL)",
                Pg),
            0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM SALEBOOKITEM_DETAIL WHERE REPORT IS NULL", Pg), 0);
  // Only locks whose session is still alive count here, while the SQLite tests above expect the
  // table to be empty.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PBL_CLIENT_LOCK WHERE ZK_SESSION_ALIVE(SESSION_ID) = 1", Pg), 0);
}

TEST_F(AdvanceDeskReportsPostgres, ThreeConsolesAtOnceMakeOneTaxInvoicePerInvoice) {
  ThreeConsolesMakeOneTaxInvoicePerInvoice(*this, Pg);
}

TEST_F(AdvanceDeskReportsPostgres, TheRegisterAndATaxInvoiceAreTheSameWorkbooksOnBothDatabases) {
  ASSERT_EQ(Run(Console("lite", "--records qryClient --report 4 --check all"), "lite"), 0) << Log("lite");
  ASSERT_EQ(Run(Console("pg", "--records qryClient --report 4 --check all", {}, Pg), "pg"), 0) << Log("pg");
  auto a = Books("lite"), b = Books("pg");
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  // The two lists hold one book each, so the pair compared is certain. A failure prints the first
  // difference.
  auto differences = CompareWorkbooks(a[0].string(), b[0].string(), IsPrintTimeCell);
  EXPECT_TRUE(differences.empty()) << (differences.empty() ? "" : differences.front());
  const double invoice = Sql("SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT > 0");
  // One filter by id serves both runs below, so the same invoice must be the lowest untaxed one in
  // both databases.
  ASSERT_EQ(invoice, Sql("SELECT MIN(PAYABLE_ID) FROM V_DRZK_PBL_PAYABLE WHERE INVOICE_ID IS NULL AND AMOUNT > 0", Pg));
  const std::string options = "--report 2 --set chkCreateInvoice=1 --set pcObjects=tsPay --check 'filter:PAYABLE_ID = " +
                              std::to_string(static_cast<long long>(invoice)) + "'";
  ASSERT_EQ(Run(Console("litetax", options), "litetax"), 0) << Log("litetax");
  ASSERT_EQ(Run(Console("pgtax", options, {}, Pg), "pgtax"), 0) << Log("pgtax");
  a = Books("litetax");
  b = Books("pgtax");
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  differences = CompareWorkbooks(a[0].string(), b[0].string(), IsPrintTimeCell);
  EXPECT_TRUE(differences.empty()) << (differences.empty() ? "" : differences.front());
}

}  // namespace
