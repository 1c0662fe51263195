// ClientDesk's control reports end to end: the console opens ClientDesk over
// a fresh demo database, checks every client and saves the reports of the
// first quarter of 2024; each workbook opens in openpyxl (a reader that is
// not ours) and its figures agree with SQL over the demo tables. A second
// run narrows the states (notices not yet given, limit changes realised
// late) and checks what the options leave out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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
#include "ExactPeriods.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const char* const Quarter = " --period '01.01.2024 00:00:00;31.03.2024 23:59:59'";

class ClientDeskControlCatalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = TestHome("zk_cd_control");
    ASSERT_EQ(MakeDemoHome(Home, {"all", "narrow"}, Database), 0) << Log();
    // A centre that controls odometer readings: the window shows the odometer reports.
    DBConnect("sqlite:" + Database)->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('ODOMETR_OFFLINE', '1')");
    const std::string console = Bin + "zkconsole --db '" + Database + "' run ClientDesk";
    AllStatus = Run(console + " --report 6 --report 8 --report 11 --report 36 --report 37 --report 44 --report 53 --report 54 --report 57 --report 67 --report 68 --report 39 --report 51 --report 56 --check all" + Quarter +
                    " --set chkShowContactInfo=1 --set dtpReportingMonth=15.03.2024 --set rgState=2 --set chkShowManager=1 --set rgTypeOI=2"
                    " --set 'dtsBalAndLastNotice=31.03.2024 23:59:59' --mode save --folder '" +
                    (Home / "all").string() + "'");
    AllLog = Log();
    ReadSheets(Home / "all", All);
    NarrowStatus = Run(console + " --report 11 --report 39 --report 42 --report 54 --report 57 --check all" + Quarter + " --set nedBegin=15" +
                       " --set chkShowOnlyOverTankVolume=1 --set chkBalance=0 --set chkLimitForDebet=0 --set rgState=0 --set chkOILRealizedST=0 --set chkOILReturnedST=0 --set rgOIL=2"
                       " --mode save --folder '" + (Home / "narrow").string() + "'");
    NarrowLog = Log();
    ReadSheets(Home / "narrow", Narrow);
    // The zero-width columns of the notices, as openpyxl sees them.
    const std::string files = FilesOf(Home / "narrow");
    Run("/usr/bin/python3 -c \"import sys, openpyxl\n"
        "for p in sys.argv[1:]:\n"
        "  ws = openpyxl.load_workbook(p).worksheets[0]\n"
        "  for c in 'DEFGRS':\n"
        "    d = ws.column_dimensions[c]\n"
        "    print(ws.title, c, 1 if d.hidden or (d.width is not None and d.width == 0) else 0)\n"
        "  print(ws.title, 'breaks', len(ws.row_breaks.brk))\n"
        "  debit = [r for r in range(1, ws.max_row + 1) if ws.cell(r, 7).value == 'Дебеты']\n"
        "  marked = [r for r in range(1, ws.max_row + 1) if str(ws.cell(r, 12).fill.fgColor.rgb).endswith('FFFF9B')]\n"
        "  print(ws.title, 'volume marked', len(marked))\n"
        "  print(ws.title, 'debit rows hidden', 1 if any(ws.row_dimensions[r].hidden for r in debit) else 0)\n\"" + files);
    Widths = Log();
  }
  static void TearDownTestSuite() { fs::remove_all(Home); }

  static void ReadSheets(const fs::path& Folder, TBook& Book) { ReaderStatus += ReadWorkbooks(Home, Folder, Book); }
  static int Run(const std::string& command) { return RunInHome(Home, command); }
  static std::string Log() { return HomeLog(Home); }

  static const TSheetCells& Sheet(TBook& Book, const std::string& Name) {
    EXPECT_TRUE(Book.count(Name)) << "no sheet " << Name << "\n" << AllLog << NarrowLog;
    return Book[Name];
  }

  // One number per key from SQL: the key first, the number second; :B and
  // :E are the quarter's bounds.
  std::map<std::string, double> ByKey(const std::string& Sql) const {
    auto db = DBConnect("sqlite:" + Database);
    TDBParams params;
    if (Sql.find(":B") != std::string::npos)
      params = {{"B", Variant(TDateTime(EncodeDate(2024, 1, 1)))},
                {"E", Variant(TDateTime(EncodeDate(2024, 3, 31).Value + 86399.0 / 86400))}};
    auto rows = db->OpenQuery(Sql, params);
    std::map<std::string, double> values;
    while (rows->Next()) values[rows->Value(0).AsString()] = rows->Value(1).AsDouble();
    return values;
  }

  // The firms in work: the clients the window lists and checks.
  static inline const std::string Firms = " JOIN CLIENT c ON c.ID = x.ID_CLIENT WHERE c.WHO = 1 AND c.IN_WORK = 1 ";

  static inline fs::path Home;
  static inline std::string Database, AllLog, NarrowLog, Widths;
  static inline int AllStatus = -1, NarrowStatus = -1, ReaderStatus = 0;
  static inline TBook All, Narrow;
};

TEST_F(ClientDeskControlCatalogue, EveryReportIsSavedAndOpensInOpenpyxl) {
  ASSERT_EQ(AllStatus, 0) << AllLog;
  ASSERT_EQ(NarrowStatus, 0) << NarrowLog;
  EXPECT_EQ(ReaderStatus, 0);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Home / "all")) ++files;
  EXPECT_EQ(files, 14) << AllLog;
  // The service columns are cleared after the build, except report 11's.
  struct TCase {
    const char* Sheet;
    int FirstRow, LastColumn;
  };
  for (const TCase& c : {TCase{"TemporaryCredits", 9, 6}, {"ClientNotices", 9, 10}, {"BalanceAndLastNotice", 9, 11},
                         TCase{"OIL", 9, 15}, {"ClientOP", 8, 8}, {"BalanceOfAccount", 6, 13},
                         {"ClientCardAccountStatus", 9, 14}, {"OnlineParams", 7, 23},
                         {"CardsClientParams", 7, 27}, {"OdometrControl", 8, 17},
                         {"OdometrControl2", 8, 15}, {"ClnGroup", 8, 4}, TCase{"ClientList", 0, 4},
                         {"DataOnClients", 5, 8}}) {
    SCOPED_TRACE(c.Sheet);
    const TSheetCells& s = Sheet(All, c.Sheet);
    EXPECT_GT(s.LastRow, c.FirstRow + 2);
    for (const auto& [cell, text] : s.Cells) EXPECT_LE(cell.second, c.LastColumn) << text;
  }
  bool serviceShown = false;
  for (const auto& [cell, text] : Sheet(All, "OIL").Cells) serviceShown |= cell.second == 15 && cell.first > 12;
  EXPECT_TRUE(serviceShown);
}

// Report 56: each client's credits under its plain name.
TEST_F(ClientDeskControlCatalogue, TemporaryCreditsAreTheClientsCredits) {
  const TSheetCells& s = Sheet(All, "TemporaryCredits");
  const auto expected = ByKey("SELECT c.NAME, SUM(x.AMOUNT) FROM TEMP_CREDIT x" + Firms + "GROUP BY c.NAME");
  std::map<std::string, double> shown;
  std::string client;
  for (int row = 8; row <= s.LastRow; ++row) {
    // A client's header has its name alone; a credit row has its dates.
    if (!s.At(row, 1).empty() && s.At(row, 4).empty()) client = s.At(row, 1);
    else if (!client.empty() && s.At(row, 5).rfind("20", 0) == 0) shown[client] += s.Num(row, 4);
  }
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(shown.size(), expected.size());
  for (const auto& [name, sum] : expected) EXPECT_NEAR(shown[name], sum, 0.005) << name;
}

// Report 39: every notice planned within the quarter, then only those not
// yet given, whose notifying columns are hidden.
TEST_F(ClientDeskControlCatalogue, NoticesOfTheQuarterByState) {
  const std::string sql = "SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), COUNT(*) FROM CLIENT_NOTICE x" + Firms +
                          "AND x.DATE_PLANE >= :B AND x.DATE_PLANE <= :E";
  struct TCase {
    TBook* Book;
    std::string Filter;
  };
  for (const TCase& c : {TCase{&All, ""}, TCase{&Narrow, " AND x.DATE_CLOSE IS NULL"}}) {
    SCOPED_TRACE(c.Filter);
    const auto expected = ByKey(sql + c.Filter + " GROUP BY x.ID_CLIENT");
    const TSheetCells& s = Sheet(*c.Book, "ClientNotices");
    std::map<std::string, double> shown;
    int client = -1;
    for (int row = 8; row <= s.LastRow; ++row) {
      if (int id = BracketedClient(s.At(row, 1)); id >= 0) client = id;
      else if (client >= 0 && s.At(row, 1).rfind("20", 0) == 0) shown[std::to_string(client)] += 1;
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
  }
  // The managers are named; a notice to the client's own contact person leaves its column empty.
  const TSheetCells& s = Sheet(All, "ClientNotices");
  const auto managers = ByKey("SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), 1 FROM CLIENT_MANAGER x" + Firms);
  const auto ownContact = ByKey("SELECT CAST(x.ID AS VARCHAR(20)), 1 FROM CLIENT_NOTICE x" + Firms +
                                "AND x.CONTACT_FACE = c.CONTACT_FACE AND x.DATE_PLANE >= :B AND x.DATE_PLANE <= :E");
  int named = 0, withoutContact = 0;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (int id = BracketedClient(s.At(row, 1)); id >= 0) {
      named += s.At(row, 7).rfind("Менеджер: ", 0) == 0;
      EXPECT_EQ(s.At(row, 7).empty(), !managers.count(std::to_string(id))) << id;
    } else if (s.At(row, 1).rfind("20", 0) == 0) {
      withoutContact += s.At(row, 4).empty();
    }
  }
  EXPECT_GT(named, 0);
  EXPECT_EQ(withoutContact, static_cast<int>(ownContact.size()));
  EXPECT_NE(Widths.find("ClientNotices E 1"), std::string::npos) << Widths;
  EXPECT_NE(Widths.find("ClientNotices F 1"), std::string::npos) << Widths;
  EXPECT_NE(Widths.find("ClientNotices G 0"), std::string::npos) << Widths;
}

// Report 51: the account and card money at the quarter's end, one row per
// client, and the totals row.
TEST_F(ClientDeskControlCatalogue, BalancesAtTheMomentAddUp) {
  const TSheetCells& s = Sheet(All, "BalanceAndLastNotice");
  const auto account = ByKey("SELECT CAST(c.ID AS VARCHAR(20)), COALESCE((SELECT SUM(m.ACC) FROM V_CLIENT_MONEY_MOVE m "
                             "WHERE m.ID_CLIENT = c.ID AND m.DATEOF <= :E), 0) FROM CLIENT c "
                             "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND :B IS NOT NULL");
  const auto cards = ByKey("SELECT CAST(c.ID AS VARCHAR(20)), COALESCE((SELECT SUM(m.CARD) FROM V_CLIENT_MONEY_MOVE m "
                           "WHERE m.ID_CLIENT = c.ID AND m.DATEOF <= :E), 0) FROM CLIENT c "
                           "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND :B IS NOT NULL");
  std::set<std::string> shown;
  double total = 0;
  int totalRow = 0;
  for (int row = 9; row <= s.LastRow; ++row) {
    if (s.At(row, 1) == "Итого") totalRow = row;
    const int client = BracketedClient(s.At(row, 1));
    if (client < 0) continue;
    const std::string id = std::to_string(client);
    SCOPED_TRACE(id);
    shown.insert(id);
    EXPECT_NEAR(s.Num(row, 3), account.at(id), 0.005);
    EXPECT_NEAR(s.Num(row, 4), cards.at(id), 0.005);
    EXPECT_NEAR(s.Num(row, 5), account.at(id) + cards.at(id), 0.005);
    total += s.Num(row, 5);
  }
  EXPECT_EQ(shown.size(), account.size());
  ASSERT_GT(totalRow, 0);
  EXPECT_NEAR(s.Num(totalRow, 5), total, 0.01);
}

// Report 11: every limit change of the quarter, then only those formed or
// sent whose deadline passed within it.
TEST_F(ClientDeskControlCatalogue, LimitChangesByStateAndDeadline) {
  const std::string sql = "SELECT CAST(k.ID_CLIENT AS VARCHAR(20)), SUM(x.LIMIT_OIL) FROM CARD_LIMIT_CHANGE x "
                          "JOIN CARD k ON k.ID = x.ID_CARD JOIN CLIENT c ON c.ID = k.ID_CLIENT "
                          "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND x.DATE_CREATE >= :B AND x.DATE_CREATE <= :E";
  struct TCase {
    TBook* Book;
    std::string Filter;
  };
  for (const TCase& c : {TCase{&All, ""}, TCase{&Narrow, " AND x.STATE IN (0, 1) AND x.DEADLINE < :E"}}) {
    SCOPED_TRACE(c.Filter);
    const auto expected = ByKey(sql + c.Filter + " GROUP BY k.ID_CLIENT");
    const TSheetCells& s = Sheet(*c.Book, "OIL");
    std::map<std::string, double> shown;
    int client = -1;
    for (int row = 8; row <= s.LastRow; ++row) {
      if (int id = BracketedClient(s.At(row, 1)); id >= 0) client = id;
      else if (client >= 0 && !s.At(row, 15).empty()) shown[std::to_string(client)] += s.Num(row, 10);
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(shown.size(), expected.size());
    for (const auto& [id, sum] : expected) EXPECT_NEAR(shown[id], sum, 0.005) << id;
  }
}

// Report 37: per client and kind, the footers sum what was formed, realised
// and returned.
TEST_F(ClientDeskControlCatalogue, PostponedOperationsSumTheirFate) {
  const TSheetCells& s = Sheet(All, "ClientOP");
  const std::string sql = "SELECT CAST(x.ID_CLIENT AS VARCHAR(20)) || '/' || CAST(x.KIND AS VARCHAR(2)), SUM(x.AMOUNT) "
                          "FROM POSTPONED_OPERATION x" + Firms + "AND x.DATEOF >= :B AND x.DATEOF <= :E";
  const auto formed = ByKey(sql + " GROUP BY x.ID_CLIENT, x.KIND");
  const auto realized = ByKey(sql + " AND x.STATE = 2 GROUP BY x.ID_CLIENT, x.KIND");
  const auto returned = ByKey(sql + " AND x.STATE = 3 GROUP BY x.ID_CLIENT, x.KIND");
  std::map<std::string, double> shownFormed, shownRealized, shownReturned;
  int client = -1, kind = -1;
  for (int row = 8; row <= s.LastRow; ++row) {
    const std::string a = s.At(row, 1);
    if (a == "Отложенные пополнения") kind = 0;
    else if (a == "Отложенное списание") kind = 1;
    else if (int id = BracketedClient(a); id >= 0) client = id;
    const std::string key = std::to_string(client) + "/" + std::to_string(kind);
    if (a == "Сформировано") shownFormed[key] += s.Num(row, 6);
    if (a == "Реализовано") shownRealized[key] += s.Num(row, 6);
    if (a == "Возвращено") shownReturned[key] += s.Num(row, 6);
  }
  ASSERT_FALSE(formed.empty());
  EXPECT_EQ(shownFormed.size(), formed.size());
  for (const auto& [key, sum] : formed) {
    SCOPED_TRACE(key);
    EXPECT_NEAR(shownFormed[key], sum, 0.005);
    EXPECT_NEAR(shownRealized[key], realized.count(key) ? realized.at(key) : 0.0, 0.005);
    EXPECT_NEAR(shownReturned[key], returned.count(key) ? returned.at(key) : 0.0, 0.005);
  }
}

// Report 8: the accounts' balances per client; the threshold columns are
// gone unless asked for, and the caption tells who exceeded its signal
// threshold and whom to call.
TEST_F(ClientDeskControlCatalogue, AccountBalancesWithTheirWarnings) {
  const TSheetCells& s = Sheet(All, "BalanceOfAccount");
  const auto balances = ByKey("SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), SUM(x.BALANCE) FROM ACCOUNT x" + Firms +
                              "GROUP BY x.ID_CLIENT");
  const auto alarmed = ByKey("SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), COUNT(*) FROM ACCOUNT x"
                             " JOIN ACCOUNT_BARRIER b ON b.ID_CLIENT = x.ID_CLIENT AND b.ID_SERVICE = x.ID_SERVICE" +
                             Firms + "AND x.BALANCE <= b.DL_ALARM GROUP BY x.ID_CLIENT");
  EXPECT_EQ(s.At(5, 8), "") << "the threshold columns are deleted";
  std::map<std::string, double> shown;
  std::set<std::string> warned;
  std::string client;
  for (int row = 6; row <= s.LastRow; ++row) {
    if (int id = BracketedClient(s.At(row, 2)); id >= 0) {
      client = std::to_string(id);
      if (s.At(row, 2).find("Превышен СП") != std::string::npos) warned.insert(client);
    } else if (!client.empty() && !s.At(row, 4).empty()) {
      shown[client] += s.Num(row, 4);
    }
  }
  ASSERT_FALSE(alarmed.empty());
  EXPECT_EQ(warned.size(), alarmed.size());
  for (const auto& [id, count] : alarmed) EXPECT_TRUE(warned.count(id)) << id;
  ASSERT_EQ(shown.size(), balances.size());
  for (const auto& [id, sum] : balances) EXPECT_NEAR(shown[id], sum, 0.005) << id;
  int legend = 0;
  for (int row = 6; row <= s.LastRow; ++row) legend += s.At(row, 1).find(" - ") != std::string::npos;
  EXPECT_GE(legend, 6);
}

// Report 42: a letter per client with its fillings of at least the chosen
// volume, each letter ending its page.
TEST_F(ClientDeskControlCatalogue, LettersListTheLargeFillings) {
  const TSheetCells& s = Sheet(Narrow, "BigTrn");
  const auto expected = ByKey("SELECT c.NAME, COUNT(*) FROM V_SERVICING_TRN x" + Firms +
                              "AND x.ID_SERVICE <> 1 AND x.AMOUNT >= 15 AND x.DATEOF >= :B AND x.DATEOF <= :E "
                              "GROUP BY c.NAME");
  std::map<std::string, double> shown;
  std::string client;
  for (int row = 1; row <= s.LastRow; ++row) {
    if (s.At(row, 5) == "Руководителю") client = s.At(row + 1, 5);
    else if (!client.empty() && s.At(row, 1).rfind("20", 0) == 0 && !s.At(row, 6).empty()) {
      shown[client] += 1;
      EXPECT_GE(s.Num(row, 6), 15.0);
    }
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(shown, expected);
  EXPECT_NE(Widths.find("BigTrn breaks " + std::to_string(expected.size())), std::string::npos) << Widths;
}

// Report 68: per account the balance and the client's cards in work and
// blocked; the server's date on the sheet.
TEST_F(ClientDeskControlCatalogue, AccountAndCardStates) {
  const TSheetCells& s = Sheet(All, "ClientCardAccountStatus");
  const auto balances = ByKey("SELECT c.NAME || '/' || s.NAME, x.BALANCE FROM ACCOUNT x JOIN SERVICE s "
                              "ON s.ID = x.ID_SERVICE" + Firms);
  const auto working = ByKey("SELECT c.NAME, SUM(CASE WHEN x.STATE = 0 THEN 1 ELSE 0 END) FROM CARD x" + Firms +
                             "GROUP BY c.NAME");
  std::string client;
  int rows = 0;
  for (int row = 8; row <= s.LastRow; ++row) {
    if (s.At(row, 5).empty() && !s.At(row, 1).empty()) client = s.At(row, 1);
    else if (s.At(row, 5) == "В работе") {
      SCOPED_TRACE(client + "/" + s.At(row, 1));
      ++rows;
      EXPECT_NEAR(s.Num(row, 3), balances.at(client + "/" + s.At(row, 1)), 0.005);
      EXPECT_EQ(s.Num(row, 6), working.count(client) ? working.at(client) : 0.0);
    }
  }
  EXPECT_EQ(rows, static_cast<int>(balances.size()));
  EXPECT_NE(s.At(2, 1).find("На дату "), std::string::npos);
}

// Report 53 (every block, inactive services too): the online cards of each
// client with their purses, and the client's account limit rows where it
// has at least two.
TEST_F(ClientDeskControlCatalogue, OnlineParametersOfClientsAndCards) {
  const TSheetCells& s = Sheet(All, "OnlineParams");
  const std::string purses = " FROM CARD k JOIN PURSE p ON p.ID_CARD = k.ID JOIN SERVICE sv ON sv.ID = p.ID_SERVICE "
                             "JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE c.WHO = 1 AND c.IN_WORK = 1 "
                             "AND k.ONLINE_CARDTYPE IS NOT NULL";
  const auto cards = ByKey("SELECT CAST(k.ID_CLIENT AS VARCHAR(20)), COUNT(DISTINCT k.ID)" + purses +
                           " GROUP BY k.ID_CLIENT");
  const auto balances = ByKey("SELECT CAST(k.ID_CLIENT AS VARCHAR(20)), SUM(p.BALANCE)" + purses +
                              " GROUP BY k.ID_CLIENT");
  // The client's services: of its accounts and its cards' purses, with any value.
  const auto limitRows = ByKey(
      "SELECT CAST(u.ID_CLIENT AS VARCHAR(20)), COUNT(*) FROM (SELECT x.ID_CLIENT, x.ID_SERVICE FROM "
      "(SELECT a.ID_CLIENT, a.ID_SERVICE, 0 AS L FROM ACCOUNT a UNION ALL SELECT k.ID_CLIENT, p.ID_SERVICE, "
      "COALESCE(p.LIMIT_DAY, 0) + COALESCE(p.LIMIT_MONTH, 0) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD) x "
      "LEFT JOIN ACCOUNT a ON a.ID_CLIENT = x.ID_CLIENT AND a.ID_SERVICE = x.ID_SERVICE "
      "LEFT JOIN ACCOUNT_BARRIER b ON b.ID_CLIENT = x.ID_CLIENT AND b.ID_SERVICE = x.ID_SERVICE "
      "GROUP BY x.ID_CLIENT, x.ID_SERVICE HAVING SUM(x.L) <> 0 OR MAX(COALESCE(a.BALANCE, 0)) <> 0 "
      "OR MAX(COALESCE(b.OVERDRAFT, 0) + COALESCE(b.DL_ALARM, 0) + COALESCE(b.WL_ALARM, 0) "
      "+ COALESCE(b.ML_ALARM, 0)) <> 0 OR MAX((SELECT COUNT(*) FROM TEMP_CREDIT t WHERE t.ID_CLIENT = x.ID_CLIENT "
      "AND t.ID_SERVICE = x.ID_SERVICE)) > 0) u GROUP BY u.ID_CLIENT");
  std::map<std::string, double> shownCards, shownBalances, shownLimits;
  std::string client;
  for (int row = 6; row <= s.LastRow; ++row) {
    if (int id = BracketedClient(s.At(row, 3)); id >= 0) client = std::to_string(id);
    if (client.empty()) continue;
    if (s.At(row, 1) == "Карта:") shownCards[client] += 1;
    const std::string state = s.At(row, 11);
    if (state == "Активна" || state == "Не активна") shownLimits[client] += 1;
    if (state == "Денежная" || state == "Количеств.") shownBalances[client] += s.Num(row, 22);
  }
  ASSERT_FALSE(cards.empty());
  EXPECT_EQ(shownCards, cards);
  for (const auto& [id, sum] : balances) EXPECT_NEAR(shownBalances[id], sum, 0.005) << id;
  int blocks = 0;
  for (const auto& [id, count] : cards) {
    const double rows = limitRows.count(id) ? limitRows.at(id) : 0.0;
    EXPECT_EQ(shownLimits.count(id) ? shownLimits.at(id) : 0.0, rows >= 2 ? rows : 0.0) << id;
    blocks += rows >= 2;
  }
  EXPECT_GT(blocks, 0);
}

// Report 57: a block per card of each client (not withdrawn) with its
// holder; without balances column R has zero width, and without debit
// limits their rows are hidden.
TEST_F(ClientDeskControlCatalogue, CardParametersPerCard) {
  const auto cards = ByKey("SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), COUNT(*) FROM CARD x" + Firms +
                           "AND x.STATE <> 2 AND EXISTS (SELECT 1 FROM PURSE p WHERE p.ID_CARD = x.ID) "
                           "GROUP BY x.ID_CLIENT");
  for (TBook* book : {&All, &Narrow}) {
    const TSheetCells& s = Sheet(*book, "CardsClientParams");
    std::map<std::string, double> shown;
    std::string client;
    for (int row = 1; row <= s.LastRow; ++row) {
      if (int id = BracketedClient(s.At(row, 3)); id >= 0) client = std::to_string(id);
      if (!client.empty() && s.At(row, 1) == "Карта:") shown[client] += 1;
    }
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(shown, cards);
  }
  EXPECT_NE(Widths.find("CardsClientParams R 1"), std::string::npos) << Widths;
  EXPECT_NE(Widths.find("CardsClientParams S 0"), std::string::npos) << Widths;
  EXPECT_NE(Widths.find("CardsClientParams debit rows hidden 1"), std::string::npos) << Widths;
}

// Report 54: every filling of the quarter with a reading, its volume and
// the distance since the previous reading; then only the fillings above
// the tank volume, each marked.
TEST_F(ClientDeskControlCatalogue, OdometerControlOfTheFillings) {
  const std::string sql = "SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), SUM(x.AMOUNT) FROM V_ODOMETER_FILLING x" + Firms +
                          "AND x.DATEOF >= :B AND x.DATEOF <= :E";
  const std::string over = " AND x.PETROLTANK IS NOT NULL AND ABS(x.AMOUNT) > x.PETROLTANK";
  struct TCase {
    TBook* Book;
    std::string Filter;
  };
  for (const TCase& c : {TCase{&All, ""}, TCase{&Narrow, over}}) {
    SCOPED_TRACE(c.Filter);
    const auto expected = ByKey(sql + c.Filter + " GROUP BY x.ID_CLIENT");
    const TSheetCells& s = Sheet(*c.Book, "OdometrControl");
    std::map<std::string, double> shown;
    std::string client;
    for (int row = 1; row <= s.LastRow; ++row) {
      if (int id = BracketedClient(s.At(row, 2)); id >= 0) client = std::to_string(id);
      else if (!client.empty() && s.At(row, 2).rfind("20", 0) == 0) {
        shown[client] += s.Num(row, 12);
        // The service and the two limits the checks read are emptied.
        EXPECT_TRUE(s.At(row, 1).empty() && s.At(row, 3).empty() && s.At(row, 4).empty()) << row;
        if (!s.At(row, 9).empty()) {
          EXPECT_EQ(s.Num(row, 11), s.Num(row, 10) - s.Num(row, 9)) << row;
        }
      }
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(shown.size(), expected.size());
    for (const auto& [id, sum] : expected) EXPECT_NEAR(shown[id], sum, 0.005) << id;
  }
  const auto exceeding = ByKey("SELECT '1', COUNT(*) FROM V_ODOMETER_FILLING x" + Firms + "AND x.DATEOF >= :B "
                               "AND x.DATEOF <= :E" + over);
  EXPECT_NE(Widths.find("OdometrControl volume marked " + std::to_string(static_cast<int>(exceeding.at("1")))),
            std::string::npos) << Widths;
}

// Report 67: the fillings of March, and per card the litres of March and
// of February in its statistics block.
TEST_F(ClientDeskControlCatalogue, MonthlyOdometerControlWithCardStatistics) {
  const TSheetCells& s = Sheet(All, "OdometrControl2");
  auto db = DBConnect("sqlite:" + Database);
  // Litres per card number within [From, To).
  auto litres = [&](int FromMonth, int ToMonth) {
    std::map<long long, double> sums;
    auto rows = db->OpenQuery("SELECT x.GR_NOMER, SUM(x.AMOUNT) FROM V_ODOMETER_FILLING x" + Firms +
                                  "AND x.DATEOF >= :F AND x.DATEOF < :T GROUP BY x.GR_NOMER",
                              {{"F", Variant(TDateTime(EncodeDate(2024, FromMonth, 1)))},
                               {"T", Variant(TDateTime(EncodeDate(2024, ToMonth, 1)))}});
    while (rows->Next()) sums[std::stoll(rows->Value(0).AsString())] = rows->Value(1).AsDouble();
    return sums;
  };
  const auto march = litres(3, 4), february = litres(2, 3);
  std::map<long long, double> filled, stated, before;
  long long card = -1;
  for (int row = 1; row <= s.LastRow; ++row) {
    if (s.At(row, 2) == "Карта:") card = std::llround(s.Num(row, 3));
    if (card < 0) continue;
    if (s.At(row, 2).rfind("2024-03", 0) == 0) filled[card] += s.Num(row, 9);
    if (s.At(row, 2) == "Заправлено, л") {
      stated[card] = s.Num(row, 6);
      before[card] = s.Num(row, 7);
    }
    EXPECT_TRUE(s.At(row, 1).empty()) << row;
  }
  ASSERT_FALSE(march.empty());
  EXPECT_EQ(filled.size(), march.size());
  for (const auto& [number, sum] : march) {
    SCOPED_TRACE(number);
    EXPECT_NEAR(filled[number], sum, 0.005);
    EXPECT_NEAR(stated[number], sum, 0.005);
    EXPECT_NEAR(before[number], february.count(number) ? february.at(number) : 0.0, 0.005);
  }
}

// Report 44: each client's groups; report 36: the clients with online
// servicings, top-ups or write-offs within the quarter (the window's
// default types), numbered without gaps.
TEST_F(ClientDeskControlCatalogue, ClientGroupsAndTheRegisterOfActiveClients) {
  const auto groups = ByKey("SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), COUNT(*) FROM CLIENT_GROUP_ITEM x" + Firms +
                            "GROUP BY x.ID_CLIENT");
  const TSheetCells& g = Sheet(All, "ClnGroup");
  std::map<std::string, double> shown;
  std::string client;
  for (int row = 1; row <= g.LastRow; ++row) {
    if (int id = BracketedClient(g.At(row, 1)); id >= 0) client = std::to_string(id);
    else if (!client.empty() && !g.At(row, 4).empty()) shown[client] += 1;
  }
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(shown, groups);

  const auto active = ByKey("SELECT CAST(c.ID AS VARCHAR(20)), 1 FROM CLIENT c WHERE c.WHO = 1 AND c.IN_WORK = 1 "
                            "AND EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.DATEOF >= :B "
                            "AND t.DATEOF <= :E AND t.IS_ONLINE = 1 AND t.OPERATION IN (1, 2, 3))");
  const TSheetCells& r = Sheet(All, "ClientList");
  std::map<std::string, double> listed;
  for (int row = 2; row <= r.LastRow; ++row) {
    EXPECT_EQ(r.Num(row, 1), row - 1);
    listed[std::to_string(static_cast<int>(r.Num(row, 2)))] = 1;
  }
  ASSERT_FALSE(active.empty());
  EXPECT_EQ(listed, active);
}

// Report 6: every data line that has a value, a line per card not
// withdrawn, the card label on the first card line only.
TEST_F(ClientDeskControlCatalogue, ClientDataLinesWithTheirCards) {
  const auto cards = ByKey("SELECT CAST(x.ID_CLIENT AS VARCHAR(20)), COUNT(*) FROM CARD x" + Firms +
                           "AND x.STATE <> 2 GROUP BY x.ID_CLIENT");
  const auto inns = ByKey("SELECT CAST(c.ID AS VARCHAR(20)), 1 FROM CLIENT c WHERE c.WHO = 1 AND c.IN_WORK = 1 "
                          "AND TRIM(COALESCE(c.INN, '')) <> ''");
  const TSheetCells& s = Sheet(All, "DataOnClients");
  std::map<std::string, double> cardLines, labels, inn;
  std::string client, last;
  for (int row = 1; row <= s.LastRow; ++row) {
    if (int id = BracketedClient(s.At(row, 1)); id >= 0) {
      client = std::to_string(id);
      continue;
    }
    if (client.empty() || s.At(row, 3).empty()) continue;
    const std::string label = s.At(row, 1);
    if (label == "ИНН :") inn[client] = 1;
    if (label == "Карта :") labels[client] += 1;
    if (label == "Карта :" || (label.empty() && last == "card")) {
      cardLines[client] += 1;
      last = "card";
    } else {
      last = label;
    }
  }
  ASSERT_FALSE(cards.empty());
  EXPECT_EQ(cardLines, cards);
  for (const auto& [id, count] : cards) EXPECT_EQ(labels[id], 1) << id;
  EXPECT_EQ(inn, inns);
  // Values come whole: the addresses are longer than a card number.
  const auto addresses = ByKey("SELECT c.ADRESS, 1 FROM CLIENT c WHERE c.WHO = 1 AND c.IN_WORK = 1 "
                               "AND c.ADRESS IS NOT NULL");
  int whole = 0;
  for (int row = 1; row <= s.LastRow; ++row) whole += s.At(row, 1) == "Адрес :" && addresses.count(s.At(row, 3));
  EXPECT_EQ(whole, static_cast<int>(addresses.size()));
}

}  // namespace

namespace {

// The client documents: the document return sheet, the debt notice with the
// total debt in its third phrase, then with the table of services, and the
// envelopes, standard and of the other kind.
class ClientDeskDocuments : public ClientDeskControlCatalogue {
 protected:
  static void SetUpTestSuite() {
    Home = TestHome("zk_cd_documents");
    ASSERT_EQ(MakeDemoHome(Home, {"sheet", "total", "table", "cover", "other", "contract", "winter"}, Database), 0)
        << Log();
    const std::string console = Bin + "zkconsole --db '" + Database + "' run ClientDesk --check all" + Quarter;
    auto save = [&](const std::string& Options, const char* Folder) {
      const int status = Run(console + Options + " --mode save --folder '" + (Home / Folder).string() + "'");
      Logs += Log();
      return status;
    };
    Status = save(" --report 65", "sheet") | save(" --report 63 --set 'dtmDateOf=31.03.2024 23:59:59'"
                                                  " --set 'mmArrearsPhrase3=Общая задолженность: %0:s руб.'"
                                                  " --set 'mmArrearsPhrase1=Договор № %3:s от %0:s между %1:s и %2:s'",
                                                  "total") |
             save(" --report 63 --set 'dtmDateOf=31.03.2024 23:59:59' --set chOthBody=1"
                  " --set 'mmArrearsPhrase3=Просим погасить долг.'",
                  "table") |
             save(" --report 61 --set rgrCodeStamp=0 --set edPometa=Лично", "cover") |
             save(" --report 61 --set chOtherViewCover=1 --set chFormatCover=1 --set chPrintIDClient=1", "other") |
             save(" --report 52 --set WHOBox=1 --set CB_NewPage=1", "contract");
    // The return sheet of a period that starts and ends within its months.
    Status |= Run(Bin + "zkconsole --db '" + Database + "' run ClientDesk --check all --period '" + WinterPeriod.Name +
                  "' --report 65 --mode save --folder '" + (Home / "winter").string() + "'");
    Logs += Log();
    // The contracts' text as a reader other than ours sees it.
    Run("/usr/bin/python3 -c \"import sys, zipfile, re\n"
        "for p in sys.argv[1:]:\n"
        "  x = zipfile.ZipFile(p).read('word/document.xml').decode()\n"
        "  print('CONTRACT', re.sub('<[^>]+>', '', re.sub('</w:p>', '|', x)))\n\" '" +
        (Home / "contract").string() + "'/*.docx");
    Contracts = Log();
    for (const char* folder : {"sheet", "total", "table", "cover", "other", "winter"})
      ReadSheets(Home / folder, Books[folder]);
    // Page breaks and hidden columns as openpyxl sees them.
    std::string files;
    for (const char* folder : {"sheet", "total", "cover", "other"})
      files += FilesOf(Home / folder);
    Run("/usr/bin/python3 -c \"import sys, openpyxl\n"
        "for p in sys.argv[1:]:\n"
        "  ws = openpyxl.load_workbook(p).worksheets[0]\n"
        "  print(ws.title, 'breaks', len(ws.row_breaks.brk))\n"
        "  print(ws.title, 'hidden', sum(1 for d in ws.column_dimensions.values() if d.hidden or d.width == 0))\n"
        "  print(ws.title, 'green', sum(1 for row in ws.iter_rows() for c in row "
        "if str(c.fill.fgColor.rgb).endswith('CCFFCC') and c.value))\n\"" +
        files);
    Shapes = Log();
  }
  static void TearDownTestSuite() { fs::remove_all(Home); }

  // The number the python lines above print for the sheet and key.
  static int Printed(const std::string& Sheet, const std::string& Key) {
    const std::string head = Sheet + " " + Key + " ";
    const size_t at = Shapes.find(head);
    return at == std::string::npos ? -1 : std::stoi(Shapes.substr(at + head.size()));
  }

  static inline int Status = -1;
  static inline std::string Logs, Shapes, Contracts;
  static inline std::map<std::string, TBook> Books;
};

// Report 63 with only its third phrase typed: the notice's other phrases
// are the language's default wording (its title, the table's heading, the
// closing), one title per letter.
TEST_F(ClientDeskDocuments, DebtNoticeWithoutTypedPhrasesUsesTheDefaultWording) {
  ASSERT_EQ(Status, 0) << Logs;
  const TSheetCells& s = Sheet(Books["table"], "ArrearsOnAccDate");
  int titles = 0, heads = 0, closings = 0, typed = 0;
  for (const auto& [cell, text] : s.Cells) {
    titles += text == "Уведомление о задолженности";
    heads += text == "Задолженность по услугам:";
    closings += text == "С уважением,";
    typed += text == "Просим погасить долг.";
  }
  EXPECT_GT(typed, 0);
  EXPECT_EQ(titles, typed);
  EXPECT_EQ(heads, typed);
  EXPECT_EQ(closings, typed);
}

// Report 65: each kind's counts over the quarter agree with the documents
// of the firms in work; the state columns are gone after the build, and a
// returned document's month cell is green.
TEST_F(ClientDeskDocuments, ReturnSheetCountsTheDocumentsOfEachKind) {
  ASSERT_EQ(Status, 0) << Logs;
  const TSheetCells& s = Sheet(Books["sheet"], "DocClientReturn");
  int total = -1;
  for (int row = 1; row <= s.LastRow; ++row)
    if (s.At(row, 2) == "Итого по отчету") total = row;
  ASSERT_GT(total, 0) << Logs;
  // Kind, then formed, sent, returned, resent in columns D, E, F, G.
  std::map<std::string, std::vector<double>> shown;
  for (int row = total + 2; !s.At(row, 2).empty(); ++row)
    shown[s.At(row, 2)] = {s.Num(row, 4), s.Num(row, 5), s.Num(row, 6), s.Num(row, 7)};
  ASSERT_EQ(shown.size(), 3u);
  const char* statuses[] = {"1", "2", "3", "4"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(statuses[i]);
    const auto expected = ByKey(std::string("SELECT t.NAME, COUNT(*) FROM CLIENT_DOC d JOIN CLIENT_DOC_TYPE t "
                                            "ON t.ID = d.ID_TYPE JOIN CLIENT c ON c.ID = d.ID_CLIENT "
                                            "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND d.DOC_DATEOF >= :B AND "
                                            "d.DOC_DATEOF <= :E AND d.ID_STATUS = ") +
                                statuses[i] + " GROUP BY t.NAME");
    for (const auto& [name, counts] : shown) EXPECT_EQ(counts[i], expected.count(name) ? expected.at(name) : 0) << name;
  }
  EXPECT_EQ(Printed("DocClientReturn", "hidden"), 0) << Shapes;
  EXPECT_GT(Printed("DocClientReturn", "green"), 0) << Shapes;
  // Every client with documents in the quarter has a block of its own.
  const auto clients = ByKey("SELECT c.NAME, COUNT(*) FROM CLIENT_DOC d JOIN CLIENT c ON c.ID = d.ID_CLIENT "
                             "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND d.DOC_DATEOF >= :B AND d.DOC_DATEOF <= :E "
                             "GROUP BY c.NAME");
  int blocks = 0;
  for (int row = 1; row <= s.LastRow; ++row) blocks += s.At(row, 3) == "Документ";
  EXPECT_EQ(blocks, static_cast<int>(clients.size()));
}

// Report 65 of a period from mid-February to mid-March: each client's
// summary lines give per kind of document the months without one and the
// documents formed, sent, returned and resent within the period, as
// CLIENT_DOC holds them for the client.
TEST_F(ClientDeskDocuments, ReturnSheetCountsEachClientsDocumentsOfEachKind) {
  ASSERT_EQ(Status, 0) << Logs;
  const TSheetCells& s = Sheet(Books["winter"], "DocClientReturn");
  // Client and kind, then no document, formed, sent, returned, resent in columns C to G.
  std::map<std::string, std::vector<double>> shown;
  std::string client;
  for (int row = 1; row <= s.LastRow; ++row) {
    if (s.At(row, 4) == "Договор:") client = s.At(row, 2);
    if (s.At(row, 2) == "Итого по отчету") break;
    if (s.At(row, 2) != "Итого по клиенту") continue;
    for (row += 2; row <= s.LastRow && !s.At(row, 2).empty(); ++row)
      shown[client + "|" + s.At(row, 2)] = {s.Num(row, 3), s.Num(row, 4), s.Num(row, 5), s.Num(row, 6), s.Num(row, 7)};
  }
  auto db = DBConnect("sqlite:" + Database);
  const TDBParams period{{"B", Variant(WinterPeriod.Begin)}, {"E", Variant(WinterPeriod.End)}};
  const std::string documents = " FROM CLIENT_DOC d JOIN CLIENT_DOC_TYPE t ON t.ID = d.ID_TYPE JOIN CLIENT c ON "
                                "c.ID = d.ID_CLIENT WHERE c.WHO = 1 AND c.IN_WORK = 1 AND d.DOC_DATEOF >= :B AND "
                                "d.DOC_DATEOF <= :E GROUP BY c.NAME, t.NAME";
  // The period covers two months: February and March.
  const std::pair<const char*, const char*> columns[] = {
      {"no document", "2 - COUNT(DISTINCT strftime('%m', d.DOC_DATEOF + 2415018.5))"},
      {"formed", "SUM(CASE WHEN d.ID_STATUS = 1 THEN 1 ELSE 0 END)"},
      {"sent", "SUM(CASE WHEN d.ID_STATUS = 2 THEN 1 ELSE 0 END)"},
      {"returned", "SUM(CASE WHEN d.ID_STATUS = 3 THEN 1 ELSE 0 END)"},
      {"resent", "SUM(CASE WHEN d.ID_STATUS = 4 THEN 1 ELSE 0 END)"}};
  std::map<std::string, std::vector<double>> expected;
  for (const auto& [label, count] : columns) {
    auto rows = db->OpenQuery(std::string("SELECT c.NAME || '|' || t.NAME, ") + count + documents, period);
    while (rows->Next()) expected[rows->Value(0).AsString()].push_back(rows->Value(1).AsDouble());
  }
  ASSERT_GT(expected.size(), 10u);
  EXPECT_EQ(shown, expected);
}

// Report 63 with the table: each letter lists the client's debt per
// service at the date, a fuel in litres and the rest in money, as the
// account moves (the money account: payments less the top-ups of the
// cards) give it.
TEST_F(ClientDeskDocuments, DebtNoticeListsEachServicesDebtOfTheClient) {
  ASSERT_EQ(Status, 0) << Logs;
  const auto expected = ByKey(
      "SELECT c.NAME || '|' || s.NAME, CASE WHEN s.MEASUREMENT = 'л' THEN SUM(a.MARK * a.AMOUNT) "
      "ELSE SUM(a.MARK * a.AMOUNT * a.PRICE) END FROM ACCOUNT_MOVE a JOIN CLIENT c ON c.ID = a.ID_CLIENT "
      "JOIN SERVICE s ON s.ID = a.ID_SERVICE WHERE c.WHO = 1 AND c.IN_WORK = 1 AND a.ID_SERVICE <> 1 "
      "AND a.DATEOF <= :E AND :B <= :E GROUP BY c.NAME, s.NAME, s.MEASUREMENT "
      "HAVING ROUND(SUM(a.MARK * a.AMOUNT * a.PRICE), 2) < 0 "
      "UNION ALL "
      "SELECT c.NAME || '|' || s.NAME, SUM(m.MONEY) FROM (SELECT p.ID_CLIENT, p.AMOUNT AS MONEY FROM PAYMENT p "
      "WHERE p.ID_SERVICE = 1 AND p.DATEOF <= :E UNION ALL SELECT t.ID_CLIENT, -t.AMOUNT FROM TRN t "
      "WHERE t.OPERATION = 2 AND t.DATEOF <= :E) m JOIN CLIENT c ON c.ID = m.ID_CLIENT JOIN SERVICE s ON s.ID = 1 "
      "WHERE c.WHO = 1 AND c.IN_WORK = 1 GROUP BY c.NAME, s.NAME HAVING ROUND(SUM(m.MONEY), 2) < 0");
  ASSERT_FALSE(expected.empty());
  std::set<std::string> services;
  for (const auto& [key, debt] : expected) services.insert(key.substr(key.find('|') + 1));
  const TSheetCells& t = Sheet(Books["table"], "ArrearsOnAccDate");
  std::map<std::string, double> listed;
  std::string client;
  for (int row = 1; row <= t.LastRow; ++row) {
    if (!t.At(row, 4).empty() && t.At(row, 1).empty() && t.At(row, 4).find("Телефон") == std::string::npos)
      client = t.At(row, 4);
    if (services.count(t.At(row, 1))) listed[client + "|" + t.At(row, 1)] += t.Num(row, 4);
  }
  ASSERT_EQ(listed.size(), expected.size()) << Logs;
  for (const auto& [key, debt] : expected) EXPECT_NEAR(listed[key], debt, 0.005) << key;
}

// Report 63: one letter per firm in debt at the quarter's end, its third
// phrase carrying the total debt, a page break after each; with the table,
// each service's debt is listed.
TEST_F(ClientDeskDocuments, DebtNoticeTellsEachDebtorItsDebt) {
  ASSERT_EQ(Status, 0) << Logs;
  const auto debts = ByKey("SELECT c.NAME, -SUM(m.ACC) FROM V_CLIENT_MONEY_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT "
                           "WHERE c.WHO = 1 AND c.IN_WORK = 1 AND m.ID_SERVICE = 1 AND m.DATEOF <= :E AND :B <= :E "
                           "GROUP BY c.NAME HAVING ROUND(SUM(m.ACC), 2) < 0");
  ASSERT_FALSE(debts.empty());
  const TSheetCells& s = Sheet(Books["total"], "ArrearsOnAccDate");
  std::map<std::string, double> told;
  std::string client;
  for (int row = 1; row <= s.LastRow; ++row) {
    if (!s.At(row, 4).empty() && s.At(row, 4).find("Телефон") == std::string::npos) client = s.At(row, 4);
    const std::string text = s.At(row, 1);
    if (text.rfind("Общая задолженность: ", 0) == 0)
      told[client] = std::stod(text.substr(std::string("Общая задолженность: ").size()));
    if (text.rfind("Договор № ", 0) == 0) {
      EXPECT_NE(text.find(client), std::string::npos) << text;
    }
  }
  ASSERT_EQ(told.size(), debts.size()) << Logs;
  for (const auto& [name, debt] : debts) EXPECT_NEAR(told[name], debt, 0.005) << name;
  EXPECT_EQ(Printed("ArrearsOnAccDate", "breaks"), static_cast<int>(debts.size())) << Shapes;
  // The table: the money debt of each letter in money, the flag column gone.
  const TSheetCells& t = Sheet(Books["table"], "ArrearsOnAccDate");
  double listed = 0, expected = 0;
  for (int row = 1; row <= t.LastRow; ++row) {
    if (t.At(row, 1) == "Рубли") listed += t.Num(row, 4);
    EXPECT_TRUE(t.At(row, 7).empty()) << row;
  }
  for (const auto& [name, debt] : debts) expected += debt;
  EXPECT_NEAR(-listed, expected, 0.01);
}

// Report 61: an envelope per postal address (the client's own address when
// it has none), each ending its page; the other envelope breaks the name
// into lines of 63 characters and prints the client's number.
TEST_F(ClientDeskDocuments, EnvelopePerAddressEachOnItsPage) {
  ASSERT_EQ(Status, 0) << Logs;
  const auto addresses = ByKey("SELECT c.ID, COUNT(a.ID) FROM CLIENT c LEFT JOIN CLIENT_POST_ADDRESS a "
                               "ON a.ID_CLIENT = c.ID WHERE c.WHO = 1 AND c.IN_WORK = 1 GROUP BY c.ID");
  int envelopes = 0;
  for (const auto& [id, count] : addresses) envelopes += std::max(1, static_cast<int>(count));
  EXPECT_EQ(Printed("ClientsCover", "breaks"), envelopes) << Shapes;
  EXPECT_EQ(Printed("ClientsOthCover_C5", "breaks"), envelopes) << Shapes;
  const TSheetCells& s = Sheet(Books["cover"], "ClientsCover");
  int stamps = 0, notes = 0;
  for (int row = 1; row <= s.LastRow; ++row) {
    const std::string stamp = s.At(row, 1);
    if (stamp.rfind("$", 0) == 0) {
      ++stamps;
      EXPECT_TRUE(stamp == "$//////" || (stamp.size() == 7 && stamp.find_first_not_of("$0123456789") == std::string::npos))
          << stamp;
    }
    notes += s.At(row, 7) == "Лично";
  }
  EXPECT_EQ(stamps, envelopes);
  EXPECT_EQ(notes, envelopes);
  const TSheetCells& o = Sheet(Books["other"], "ClientsOthCover_C5");
  const auto ids = ByKey("SELECT CAST(ID AS VARCHAR(10)), 1 FROM CLIENT WHERE WHO = 1 AND IN_WORK = 1");
  std::set<std::string> numbered;
  for (int row = 1; row <= o.LastRow; ++row) {
    // A name or address line holds at most 63 characters.
    const std::string line = o.At(row, 4);
    EXPECT_LE(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }), 63) << line;
    if (!o.At(row, 8).empty()) numbered.insert(std::to_string(static_cast<int>(o.Num(row, 8))));
  }
  EXPECT_EQ(numbered.size(), ids.size());
}

// Report 52: a contract per private person, its placeholders filled from
// the database (also where the template splits one over runs of text).
TEST_F(ClientDeskDocuments, ContractOfEachPrivatePersonIsFilledFromTheDatabase) {
  ASSERT_EQ(Status, 0) << Logs;
  const auto persons = ByKey("SELECT c.NAME || '|' || COALESCE(c.PASPORT, '') || '|' || COALESCE(c.ADRESS, ''), 1 "
                             "FROM CLIENT c WHERE c.WHO = 0 AND c.IN_WORK = 1");
  ASSERT_FALSE(persons.empty());
  int documents = 0;
  for (size_t at = Contracts.find("CONTRACT "); at != std::string::npos; at = Contracts.find("CONTRACT ", at + 1))
    ++documents;
  EXPECT_EQ(documents, static_cast<int>(persons.size())) << Contracts << Logs;
  EXPECT_EQ(Contracts.find("###"), std::string::npos) << Contracts;
  for (const auto& [key, one] : persons) {
    const size_t a = key.find('|'), b = key.find('|', a + 1);
    EXPECT_NE(Contracts.find("Клиент: " + key.substr(0, a) + "|"), std::string::npos) << key;
    EXPECT_NE(Contracts.find("личность: " + key.substr(a + 1, b - a - 1) + ","), std::string::npos) << key;
    EXPECT_NE(Contracts.find("Адрес регистрации: " + key.substr(b + 1) + "|"), std::string::npos) << key;
  }
  EXPECT_NE(Contracts.find(" год|"), std::string::npos) << Contracts;
}

}  // namespace
