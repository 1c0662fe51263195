// ClientDesk's offtake dynamics, tariff reports, card acceptance
// application and warning letters end to end: the console opens ClientDesk
// over a fresh demo database, checks every client and saves the reports of
// the first quarter of 2024; each workbook opens in openpyxl (a reader that
// is not ours) and its figures agree with SQL over the demo tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "ConsoleWorkbookCells.h"
#include "DBDriver.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
// Single quotes keep the shell from splitting the period at its space or ending the command at the
// semicolon. The end, 23:59:59, is the same moment ByKey binds as :E.
const char* const Quarter = " --period '01.01.2024 00:00:00;31.03.2024 23:59:59'";

// The two console runs happen once for the whole suite, and the tests then compare the cached
// sheets, logs and layout with SQL over the same database file. The runs differ in their options,
// so a test picks All or Other according to the option it checks.
class ClientDeskTariffLetters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = TestHome("zk_cd_letters");
    // This empties Home, creates both output folders and fills in Database, so it has to come
    // before the command line is built. If it fails, the function returns here and AllStatus and
    // OtherStatus keep their initial -1.
    ASSERT_EQ(MakeDemoHome(Home, {"all", "other"}, Database), 0) << Log();
    const std::string console = Bin + "zkconsole --db '" + Database + "' run ClientDesk";
    AllStatus = Run(console + " --report 69 --report 33 --report 34 --report 41 --report 40 --check all" + Quarter +
                    " --set chkTotals=1 --set 'dtsClientTarifOnDate=15.02.2024 12:00:00' --set chkShowEnteringTariff=1"
                    " --set chkDateAcRep=0 --set edtNameSystem=ZK --set rgNoticeType=0"
                    " --set 'Phrase_3=Оплатите счет до %s' --set chbThresholdShowPhone=1"
                    " --mode save --folder '" + (Home / "all").string() + "'");
    // Each command run in Home overwrites console.log, so the console's output is copied before
    // ReadSheets starts the reader.
    AllLog = Log();
    ReadSheets(Home / "all", All);
    // The signal threshold, the history without the incoming tariff.
    OtherStatus = Run(console + " --report 40 --report 34 --check all" + Quarter +
                      " --set rgNoticeType=1 --set chkShowEnteringTariff=0 --mode save --folder '" +
                      (Home / "other").string() + "'");
    OtherLog = Log();
    ReadSheets(Home / "other", Other);
    // Only the first run's workbooks are inspected for layout, so Layout says nothing about the
    // second run.
    const std::string files = FilesOf(Home / "all");
    // Cell values come from ReadSheets; this script prints what that reader does not give, as
    // lines such as "AcceptanceReport breaks 7" and "ClientDinamicsSelection G width 2". The tests
    // search Layout for these exact phrases, so the wording of the print calls must stay in step
    // with them.
    Run("/usr/bin/python3 -c \"import sys, openpyxl\n"
        "for p in sys.argv[1:]:\n"
        "  ws = openpyxl.load_workbook(p).worksheets[0]\n"
        "  print(ws.title, 'breaks', len(ws.row_breaks.brk))\n"
        "  for c in 'CDEFGH':\n"
        "    d = ws.column_dimensions[c]\n"
        "    print(ws.title, c, 'width', d.width)\n\"" + files);
    Layout = Log();
  }
  static void TearDownTestSuite() { fs::remove_all(Home); }

  // Adds to ReaderStatus instead of assigning it, so a failed read of the first folder is not
  // forgotten when the second one succeeds.
  static void ReadSheets(const fs::path& Folder, TBook& Book) { ReaderStatus += ReadWorkbooks(Home, Folder, Book); }
  static int Run(const std::string& command) { return RunInHome(Home, command); }
  static std::string Log() { return HomeLog(Home); }
  // A missing sheet is reported without stopping the test: Book[Name] then inserts an empty sheet
  // with LastRow 0, and the caller's own checks go on from there. That insertion is why Book is
  // not const.
  static const TSheetCells& Sheet(TBook& Book, const std::string& Name) {
    EXPECT_TRUE(Book.count(Name)) << "no sheet " << Name << "\n" << AllLog << OtherLog;
    return Book[Name];
  }

  // One number per key from SQL: the key first, the number second; :B and
  // :E are the quarter's bounds, :T the tariffs' moment.
  std::map<std::string, double> ByKey(const std::string& Sql) const {
    auto db = DBConnect("sqlite:" + Database);
    TDBParams params;
    // A bound is passed only when the query mentions it, so one helper serves queries with any mix
    // of the three. The search is plain text, so no other parameter name may begin with B, E or T.
    if (Sql.find(":B") != std::string::npos)
      params.push_back({"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))});
    // Dates are counted in days, so 86399 of 86400 seconds added to 31 March gives 23:59:59 of
    // that day.
    if (Sql.find(":E") != std::string::npos)
      params.push_back({"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))});
    // Half a day after midnight is 12:00, the moment given to the console as dtsClientTarifOnDate.
    if (Sql.find(":T") != std::string::npos)
      params.push_back({"T", Variant(TDateTime(EncodeDate(2024, 2, 15).Value + 0.5))});
    auto rows = db->OpenQuery(Sql, params);
    // If a key comes back twice, the later row replaces the earlier one, so queries have to group
    // by their key or select one that is unique.
    std::map<std::string, double> values;
    while (rows->Next()) values[rows->Value(0).AsString()] = rows->Value(1).AsDouble();
    return values;
  }

  // The fragment joins through the alias x and already opens the WHERE clause. A query must
  // therefore name its main table x, put its other joins before the fragment, and continue after
  // it with AND.
  static inline const std::string Firms = " JOIN CLIENT c ON c.ID = x.ID_CLIENT WHERE c.WHO = 1 AND c.IN_WORK = 1 ";

  static inline fs::path Home;
  static inline std::string Database, AllLog, OtherLog, Layout;
  // The statuses start at -1 so that a run that never took place cannot pass for a successful
  // exit.
  static inline int AllStatus = -1, OtherStatus = -1, ReaderStatus = 0;
  static inline TBook All, Other;
};

TEST_F(ClientDeskTariffLetters, EveryReportIsSavedAndOpensInOpenpyxl) {
  ASSERT_EQ(AllStatus, 0) << AllLog;
  ASSERT_EQ(OtherStatus, 0) << OtherLog;
  EXPECT_EQ(ReaderStatus, 0);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Home / "all")) ++files;
  // One workbook for each of the five reports requested in the first run.
  EXPECT_EQ(files, 5) << AllLog;
  for (const char* sheet : {"ClientDinamicsSelection", "ClientsTarifOnDate", "ClientTarifHistory", "AcceptanceReport",
                            "ClientThreshold"}) {
    SCOPED_TRACE(sheet);
    EXPECT_GT(Sheet(All, sheet).LastRow, 5);
  }
}

// Report 69: per client the offtake of each month of the quarter (every
// service but money) and its total; a column per month, the totals line.
TEST_F(ClientDeskTariffLetters, OfftakeByMonthAgreesWithTheServicings) {
  const TSheetCells& s = Sheet(All, "ClientDinamicsSelection");
  EXPECT_EQ(s.At(5, 3), "01.01.2024");
  EXPECT_EQ(s.At(5, 5), "01.03.2024");
  EXPECT_EQ(s.At(5, 6), "Итого");
  const std::string sql = "SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), SUM(x.AMOUNT) FROM V_SERVICING_TRN x" + Firms +
                          "AND x.ID_SERVICE <> 1 AND x.DATEOF >= :B AND x.DATEOF <= :E";
  const auto total = ByKey(sql + " GROUP BY x.ID_CLIENT");
  // 45352 is 1 March 2024 in the day count used for dates: 45292 for 1 January plus 31 and 29
  // days. The upper bound :E from the shared text still applies.
  const auto march = ByKey(sql + " AND x.DATEOF >= 45352 GROUP BY x.ID_CLIENT");
  std::map<std::string, double> shown, shownMarch;
  double sum = 0;
  int totalsRow = 0;
  for (int row = 6; row <= s.LastRow; ++row) {
    if (s.At(row, 1) == "Итого") totalsRow = row;
    const std::string id = s.At(row, 1);
    // Keeps only rows with a number in column A and "[id] name" in column B. The checks run before
    // std::stod, which would throw on an empty or textual cell.
    if (id.empty() || id == "Итого" || BracketedClient(s.At(row, 2)) < 0) continue;
    // Going through a whole number gives the same text as the SQL cast: a cell read as "12.0"
    // becomes the key "12".
    const std::string key = std::to_string(static_cast<int>(std::stod(id)));
    shown[key] = s.Num(row, 6);
    shownMarch[key] = s.Num(row, 5);
    EXPECT_NEAR(s.Num(row, 3) + s.Num(row, 4) + s.Num(row, 5), s.Num(row, 6), 0.005) << key;
    sum += s.Num(row, 6);
  }
  ASSERT_FALSE(total.empty());
  // The sizes are compared before the loop because shown[id] inserts a zero for an absent client,
  // which would hide the difference. Equal sizes plus a match for every expected client also rule
  // out extra ones.
  ASSERT_EQ(shown.size(), total.size());
  for (const auto& [id, value] : total) {
    EXPECT_NEAR(shown[id], value, 0.005) << id;
    // A client with no offtake in March has no row in the SQL result, so its column must read
    // zero.
    EXPECT_NEAR(shownMarch[id], march.count(id) ? march.at(id) : 0.0, 0.005) << id;
  }
  ASSERT_GT(totalsRow, 0);
  EXPECT_NEAR(s.Num(totalsRow, 6), sum, 0.01);
  EXPECT_NE(Layout.find("ClientDinamicsSelection G width 2"), std::string::npos) << Layout;
}

// Report 33: per client the prices in force at the moment, one per service.
TEST_F(ClientDeskTariffLetters, TariffsAtTheMomentAreTheLatestRows) {
  const TSheetCells& s = Sheet(All, "ClientsTarifOnDate");
  EXPECT_EQ(s.At(5, 3), "15.02.2024 12:00:00");
  // NOT EXISTS keeps a row only if no later one for the same client and service was in force by
  // :T. Equal dates are settled by the higher ID: of rows 5 and 9 starting at the same moment, 9
  // is kept.
  const auto expected = ByKey(
      "SELECT CAST(x.ID_CLIENT AS VARCHAR(20)) || '/' || CAST(x.ID_SERVICE AS VARCHAR(20)), x.PRICE "
      "FROM CLIENT_SRV_TARIFF x" + Firms + "AND x.DATE_FROM <= :T AND NOT EXISTS (SELECT 1 FROM CLIENT_SRV_TARIFF n "
      "WHERE n.ID_CLIENT = x.ID_CLIENT AND n.ID_SERVICE = x.ID_SERVICE AND n.DATE_FROM <= :T "
      "AND (n.DATE_FROM > x.DATE_FROM OR (n.DATE_FROM = x.DATE_FROM AND n.ID > x.ID)))");
  std::map<std::string, double> shown;
  int client = -1;
  // A "[id] name" row sets the current client, and the following rows with both a service number
  // in A and a price in F belong to it. The keys take the form "12/3", client then service, as the
  // query builds them.
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = BracketedClient(s.At(row, 1)); id >= 0) client = id;
    else if (client >= 0 && !s.At(row, 6).empty() && !s.At(row, 1).empty())
      shown[std::to_string(client) + "/" + std::to_string(static_cast<int>(s.Num(row, 1)))] = s.Num(row, 6);
  }
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(shown.size(), expected.size());
  for (const auto& [key, price] : expected) EXPECT_NEAR(shown[key], price, 0.005) << key;
}

// Report 34: the changes of the quarter per client, with the incoming
// tariff of each service, then without.
TEST_F(ClientDeskTariffLetters, TariffHistoryCountsTheChanges) {
  const std::string within = "SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), COUNT(*) FROM CLIENT_SRV_TARIFF x" + Firms +
                             "AND x.DATE_FROM >= :B AND x.DATE_FROM <= :E GROUP BY x.ID_CLIENT";
  const auto changes = ByKey(within);
  // An incoming tariff is one row per service however many earlier prices there were, hence
  // DISTINCT. A client with prices for 2 services before the quarter and 3 changes within it
  // should show 5 rows in the first run and 3 in the second.
  const auto incoming = ByKey("SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), COUNT(DISTINCT x.ID_SERVICE) "
                              "FROM CLIENT_SRV_TARIFF x" + Firms + "AND x.DATE_FROM < :B GROUP BY x.ID_CLIENT");
  struct TCase {
    TBook* Book;
    bool Incoming;
  };
  for (const TCase& c : {TCase{&All, true}, TCase{&Other, false}}) {
    SCOPED_TRACE(c.Incoming);
    const TSheetCells& s = Sheet(*c.Book, "ClientTarifHistory");
    std::map<std::string, double> shown;
    int client = -1;
    for (int row = 8; row <= s.LastRow; ++row) {
      // A client heading switches the current client; below it, a row counts as a tariff when
      // column C starts with "20", the century of a date printed year first.
      if (int id = BracketedClient(s.At(row, 1)); id >= 0) client = id;
      else if (client >= 0 && s.At(row, 3).rfind("20", 0) == 0) shown[std::to_string(client)] += 1;
    }
    // Starts from a copy of the changes, and adding the incoming counts also creates entries for
    // clients whose prices did not change during the quarter.
    std::map<std::string, double> expected = changes;
    if (c.Incoming)
      for (const auto& [id, count] : incoming) expected[id] += count;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
  }
}

// Report 41: a letter per client with cards, listing the cards not
// withdrawn, the date line to fill in, a page break after each letter.
TEST_F(ClientDeskTariffLetters, AcceptanceApplicationListsTheCardsInUse) {
  const TSheetCells& s = Sheet(All, "AcceptanceReport");
  // ByKey needs a second column, so the constant 1 fills it; only the card numbers, as keys,
  // matter here.
  const auto cards = ByKey("SELECT x.GRAFNUM, 1 FROM CARD x" + Firms + "AND x.STATE <> 2");
  const auto clients = ByKey("SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), COUNT(*) FROM CARD x" + Firms +
                             "AND x.STATE <> 2 GROUP BY x.ID_CLIENT");
  // A set, so a card number met in several rows counts once.
  std::set<std::string> shown;
  int dateLines = 0;
  for (int row = 1; row <= s.LastRow; ++row) {
    const std::string number = s.At(row, 5);
    // A card number comes whole, as text.
    if (cards.count(number)) shown.insert(number);
    dateLines += s.At(row, 2).rfind("\"____\"", 0) == 0;
  }
  ASSERT_FALSE(cards.empty());
  EXPECT_EQ(shown.size(), cards.size());
  for (const auto& [number, one] : cards) EXPECT_TRUE(shown.count(number)) << number;
  // One date line per client means one letter per client, whatever the number of cards.
  EXPECT_EQ(dateLines, static_cast<int>(clients.size()));
  EXPECT_NE(Layout.find("AcceptanceReport breaks " + std::to_string(clients.size())), std::string::npos) << Layout;
}

// Report 40: a letter per client whose accounts are at or below the chosen
// threshold, listing those accounts; the phrase with the deadline filled.
TEST_F(ClientDeskTariffLetters, WarningLettersListTheAccountsPastTheThreshold) {
  struct TCase {
    TBook* Book;
    const char* Threshold;
  };
  // The thresholds pair with the runs' options: All was made with rgNoticeType=0 and Other with
  // rgNoticeType=1.
  for (const TCase& c : {TCase{&All, "DL_INFORM"}, TCase{&Other, "DL_ALARM"}}) {
    SCOPED_TRACE(c.Threshold);
    // Grouped by name because a letter is recognised by the addressee's name. Clients sharing a
    // name are merged both here and in the count taken from the sheet.
    const auto expected = ByKey(std::string("SELECT c.NAME, COUNT(*) FROM ACCOUNT x JOIN ACCOUNT_BARRIER b ON "
                                            "b.ID_CLIENT = x.ID_CLIENT AND b.ID_SERVICE = x.ID_SERVICE") +
                                Firms + "AND x.BALANCE <= b." + c.Threshold + " GROUP BY c.NAME");
    const TSheetCells& s = Sheet(*c.Book, "ClientThreshold");
    std::map<std::string, double> shown;
    std::string client;
    for (int row = 1; row <= s.LastRow; ++row) {
      // The addressee's name stands in the cell under "Руководителю". After it, rows filled in
      // both A and D are accounts, except the table heading, whose D reads "Остаток".
      if (s.At(row, 5) == "Руководителю") client = s.At(row + 1, 5);
      else if (!client.empty() && !s.At(row, 1).empty() && !s.At(row, 4).empty() && s.At(row, 4) != "Остаток")
        shown[client] += 1;
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
  }
  bool deadline = false;
  const TSheetCells& s = Sheet(All, "ClientThreshold");
  // The size is in bytes: the opening words take 31 in UTF-8, so more than 40 requires at least 10
  // more, the length of a dd.mm.yyyy date. A phrase still ending in "%s" would have only 33.
  for (const auto& [cell, text] : s.Cells) deadline |= text.rfind("Оплатите счет до ", 0) == 0 && text.size() > 40;
  EXPECT_TRUE(deadline);
  // Clients are counted by ID, so several accounts past the threshold still make one letter and
  // namesakes get one each. The constant '1' is just a key under which ByKey can return a single
  // figure.
  const auto letters = ByKey("SELECT '1', COUNT(DISTINCT x.ID_CLIENT) FROM ACCOUNT x JOIN ACCOUNT_BARRIER b ON "
                             "b.ID_CLIENT = x.ID_CLIENT AND b.ID_SERVICE = x.ID_SERVICE" + Firms +
                             "AND x.BALANCE <= b.DL_INFORM");
  // The count arrives as a double, and without the cast std::to_string would give "7.000000",
  // which never occurs in Layout.
  EXPECT_NE(Layout.find("ClientThreshold breaks " + std::to_string(static_cast<int>(letters.at("1")))),
            std::string::npos) << Layout;
}

// Report 40 with the page's phrases untouched: the letters carry the
// language's default wording, not empty rows.
TEST_F(ClientDeskTariffLetters, WarningLettersWithoutTypedPhrasesUseTheDefaultWording) {
  ASSERT_EQ(OtherStatus, 0) << OtherLog;
  // The second run set no Phrase option, so the wording found in this sheet is not typed in by the
  // test.
  const TSheetCells& s = Sheet(Other, "ClientThreshold");
  int opening = 0, closing = 0;
  for (const auto& [cell, text] : s.Cells) {
    opening += text.rfind("Уведомляем Вас, что остаток на счете", 0) == 0;
    closing += text.rfind("С уважением", 0) == 0;
  }
  EXPECT_GT(opening, 0);
  EXPECT_GT(closing, 0);
}

}  // namespace
