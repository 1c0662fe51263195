// PlasticDesk's catalogue: every one of the 31 card reports of the plug-in
// runs from the console over a fresh demo database; each workbook opens in
// openpyxl and one figure of each report family agrees with SQL over the
// demo tables.
// The acts: one act per client (by the client's key, two clients of one
// name apart), no PIN code in any cell when PIN_VIEW is 0, and the numbered
// act journalled with the very workbook it delivered, under a number no
// other run shares.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "DBDriver.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const std::string Figures = ZK_SOURCE_DIR "/tests/e2e/pd_workbook_figures.py";

// The cards the cards page lists by default ("Все" clients of the client type).
const char* const ListedCards =
    "SELECT k.ID FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE COALESCE(c.CLIENTTYPE, 0) IN (0, 3)";
// The first quarter of 2024 as the demo's dates (days since 1899-12-30).
const char* const Quarter = "DATEOF >= 45292 AND DATEOF < 45383";

struct TFigures {
  std::vector<double> Total;
  std::map<std::string, double> Sums;
  int Breaks = -1;
  std::set<std::string> Hidden;
  std::vector<std::string> Texts;
  int Long = 0;  // number cells of 16 digits or more
  std::vector<std::pair<std::string, double>> Movements;  // (operation, the row's last number)
  bool Legend = false;
};

class PlasticDeskCatalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = new fs::path(fs::temp_directory_path() / ("zk_e2e_pdcat_" + std::to_string(getpid())));
    fs::remove_all(*Home);
    fs::create_directories(*Home / "shown");
    std::ofstream(*Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n"
                                          << "ViewerCommand=cp \"$1\" '" << (*Home / "shown").string() << "/'\n";
    Database = new std::string((*Home / "demo.db").string());
    ASSERT_EQ(std::system(("ZK_HOME='" + Home->string() + "' " + Bin + "zk_demo_db --out '" + *Database +
                           "' --size 14 --seed 11 > /dev/null 2>&1")
                              .c_str()),
              0);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*Home);
    delete Home;
    delete Database;
  }

  static int Run(const std::string& Command, const std::string& Log) {
    const std::string line = "ZK_HOME='" + Home->string() + "' " + Command + " > '" + (*Home / Log).string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Runs the reports into a folder of their own; the console's exit code.
  static int Save(const std::string& Folder, const std::string& Options, const std::string& Mode = "save") {
    fs::create_directories(*Home / Folder);
    return Run(Bin + "zkconsole --db '" + *Database + "' run PlasticDesk " + Options + " --mode " + Mode +
                   (Mode == "show" ? std::string() : " --folder '" + (*Home / Folder).string() + "'"),
               Folder + ".log");
  }
  static std::string Log(const std::string& Folder) { return Read(*Home / (Folder + ".log")); }
  static std::vector<fs::path> Books(const std::string& Folder) {
    std::vector<fs::path> books;
    for (const auto& entry : fs::directory_iterator(*Home / Folder))
      if (entry.path().extension() == ".xlsx") books.push_back(entry.path());
    std::sort(books.begin(), books.end());
    return books;
  }
  static TFigures FiguresOf(const fs::path& Book) {
    const fs::path out = *Home / "figures.txt";
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + Figures + "' '" + Book.string() + "' > '" + out.string() + "' 2>&1")
                              .c_str()),
              0)
        << Read(out);
    TFigures f;
    std::istringstream lines(Read(out));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      std::string kind;
      in >> kind;
      if (kind == "total") {
        for (double v; in >> v;) f.Total.push_back(v);
      } else if (kind == "sum") {
        std::string col;
        double v = 0;
        in >> col >> v;
        f.Sums[col] = v;
      } else if (kind == "breaks") {
        in >> f.Breaks;
      } else if (kind == "hidden") {
        for (std::string col; in >> col;) f.Hidden.insert(col);
      } else if (kind == "text") {
        f.Texts.push_back(line.substr(5));
      } else if (kind == "movement") {
        std::string operation;
        double v = 0;
        in >> operation >> v;
        f.Movements.push_back({operation, v});
      } else if (kind == "long") {
        ++f.Long;
      } else if (kind == "legend") {
        int on = 0;
        in >> on;
        f.Legend = on != 0;
      }
    }
    return f;
  }
  static double Sql(const std::string& Query) {
    auto db = DBConnect("sqlite:" + *Database);
    return db->Scalar(Query).AsDouble();
  }
  static void ExecSql(const std::string& Statement) {
    auto db = DBConnect("sqlite:" + *Database);
    db->ExecSQL(Statement);
  }

  static fs::path* Home;
  static std::string* Database;
};

fs::path* PlasticDeskCatalogue::Home = nullptr;
std::string* PlasticDeskCatalogue::Database = nullptr;

bool Near(const std::vector<double>& Values, double Expected) {
  return std::any_of(Values.begin(), Values.end(), [&](double v) { return std::abs(v - Expected) < 0.011; });
}

std::string Listed(const std::string& Table, const char* CardColumn = "ID_CARD") {
  return std::string(" FROM ") + Table + " WHERE " + Quarter + " AND " + CardColumn + " IN (" + ListedCards + ")";
}

// One report of each family, run over every listed card for the first
// quarter of 2024, and the figure that SQL over the demo tables gives.
struct TCatalogueCase {
  const char* Name;
  int Report;
  const char* Options;
  std::string Figure;  // "total" (a number of the report's total row), "sum X" (column X) or "count T" (cells of text T)
  std::string Expected;  // SQL
};

TEST_F(PlasticDeskCatalogue, EveryReportFamilyAgreesWithTheDatabase) {
  const std::string servicing = "SELECT ROUND(SUM(AFTER_SUMPRICE), 2)" + Listed("V_SERVICING_TRN");
  const std::string purses = std::string("SELECT ROUND(SUM(BALANCE), 2) FROM PURSE WHERE ID_CARD IN (") + ListedCards + ")";
  const std::vector<TCatalogueCase> cases = {
      {"outlet turnover by outlet", 4, "--set chbPOSTurnoverShowSRVTotals=1", "total", servicing},
      {"outlet turnover by service", 4, "--set RadioGroup1=1", "total", servicing},
      {"short turnover by service", 20, "", "total", servicing},
      {"cost by card group", 22, "", "total", servicing},
      {"monthly turnover, one row per card", 18, "", "monthsum", servicing},
      // Top-ups positive, servicings, write-offs and the returns' negative sums turned: income plus under MARK <> 0.
      {"card operations", 6, "", "total",
       "SELECT ROUND(SUM(CASE WHEN OPERATION = 2 THEN AFTER_SUMPRICE ELSE -AFTER_SUMPRICE END) * (CASE WHEN (SELECT "
       "MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) <> 0 THEN 1 ELSE -1 END), 2)" +
           Listed("TRN")},
      {"card operations 2", 23, "", "total",
       "SELECT ROUND(SUM(CASE WHEN OPERATION = 2 THEN AFTER_SUMPRICE ELSE -AFTER_SUMPRICE END) * (CASE WHEN (SELECT "
       "MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) <> 0 THEN 1 ELSE -1 END), 2)" +
           Listed("TRN")},
      {"returns, signed as the servicings of report 5", 25, "", "total",
       "SELECT ROUND(SUM(AFTER_SUMPRICE) * (CASE WHEN (SELECT MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM "
       "EMITENT WHERE IS_OWN = 1)) <> 0 THEN -1 ELSE 1 END), 2)" + Listed("TRN") + " AND OPERATION = 4"},
      {"bonuses", 16, "", "total",
       "SELECT ROUND(SUM(v.AMOUNT * r.RATE), 3) FROM V_SERVICING_TRN v JOIN CARD_BONUS_RATE r ON r.ID_SERVICE = "
       "v.ID_SERVICE WHERE v." + std::string(Quarter) + " AND v.ID_CARD IN (SELECT ID_CARD FROM CARD_BONUS_PURSE) AND "
       "v.ID_CARD IN (" + ListedCards + ")"},
      {"purses with spending: balances as the client reports keep them", 17, "", "sum D", purses},
      {"card balances at the end of a period to come", 7, "--period '01.01.2024;31.12.2030'", "sum G", purses},
      {"online parameters, one block per purse", 26, "--set chkShowLimitCard=0", "sum M",
       std::string("SELECT ROUND(SUM(p.BALANCE), 2) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD JOIN SERVICE s ON "
                   "s.ID = p.ID_SERVICE WHERE k.ONLINE_CARDTYPE IS NOT NULL AND s.RACTIVE = 1 AND k.ID IN (") +
           ListedCards + ")"},
      {"statistics by clients' cards: the state codes of the quarter's changes", 19, "--set chbEmployee=1", "sum C",
       "SELECT SUM(CASE OPERATION WHEN 'Выдача' THEN 1 WHEN 'Блокировка' THEN 2 WHEN 'Разблокировка' THEN 3 "
       "WHEN 'Изъятие' THEN 4 ELSE 0 END)" + Listed("CARD_STATE_HISTORY")},
      {"card parameters: the balance of every purse", 28, "", "sum Q", purses},
      {"purses of cards: the balances of the purses with a day limit", 0, "", "sum F",
       std::string("SELECT ROUND(SUM(BALANCE), 2) FROM PURSE WHERE LIMIT_DAY > 0 AND ID_CARD IN (") + ListedCards + ")"},
      {"card history: every block", 1, "", "count Блокировка",
       std::string("SELECT COUNT(*) FROM CARD_STATE_HISTORY WHERE OPERATION = 'Блокировка' AND ID_CARD IN (") +
           ListedCards + ")"},
      {"turnover by service", 2, "--set chbTotalSRV=1", "total", servicing},
      {"turnover by price", 3, "--set chkReportTotals=1", "total", servicing},
      {"turnover by servicing", 5, "--set chbTotalSRV5=1", "total", servicing},
      {"card balances with both blocks", 7, "--period '01.01.2024;31.12.2030' --set chbShowOP=1 --set chkShowOS=1",
       "sum G", purses},
  };
  int n = 0;
  for (const TCatalogueCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = "family" + std::to_string(++n);
    const std::string period = std::string(c.Options).find("--period") == std::string::npos
                                   ? " --period '01.01.2024;31.03.2024'" : "";
    ASSERT_EQ(Save(folder, "--report " + std::to_string(c.Report) + " --check all" + period + " " + c.Options), 0)
        << Log(folder);
    const std::vector<fs::path> books = Books(folder);
    ASSERT_EQ(books.size(), 1u) << Log(folder);
    const TFigures f = FiguresOf(books[0]);
    const double expected = Sql(c.Expected);
    EXPECT_NE(expected, 0);
    if (c.Figure == "total") {
      EXPECT_TRUE(Near(f.Total, expected)) << expected << " not in the report's total row";
    } else if (c.Figure.rfind("count ", 0) == 0) {
      EXPECT_EQ(std::count(f.Texts.begin(), f.Texts.end(), c.Figure.substr(6)), static_cast<long>(expected));
    } else if (c.Figure == "monthsum") {
      double months = 0;
      for (const char* col : {"E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"})
        if (f.Sums.count(col)) months += f.Sums.at(col);
      EXPECT_NEAR(months, expected, 0.02);
    } else {
      EXPECT_NEAR(f.Sums.at(c.Figure.substr(4)), expected, 0.02);
    }
  }
}

// The monthly turnover by service adds up, per card and service, to the
// quantities of the service turnover (report 2).
TEST_F(PlasticDeskCatalogue, MonthlyTurnoversByServiceSumToTheServiceTurnover) {
  ASSERT_EQ(Save("monthly", "--report 18 --report 2 --check all --period '01.01.2024;31.03.2024' "
                            "--set chbDetailServices=1"),
            0)
      << Log("monthly");
  const std::vector<fs::path> books = Books("monthly");
  ASSERT_EQ(books.size(), 2u);
  double months = 0, service = 0;
  for (const fs::path& book : books) {
    const TFigures f = FiguresOf(book);
    if (book.filename().string().find("Месячные") != std::string::npos) {
      for (const char* col : {"F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q"})
        if (f.Sums.count(col)) months += f.Sums.at(col);
    } else {
      ASSERT_FALSE(f.Total.empty());
      service = f.Total.front();  // the report's quantity
    }
  }
  EXPECT_NE(service, 0);
  EXPECT_NEAR(months / 2, service, 0.05);  // the lines and the cards' totals
}

// The acts: one page per client, found by the client's key; the two private
// clients of one name get an act each.
TEST_F(PlasticDeskCatalogue, ActsBreakOncePerClientAndKeepClientsOfOneNameApart) {
  const double clients = Sql(std::string("SELECT COUNT(DISTINCT k.ID_CLIENT) FROM CARD k JOIN PURSE p ON p.ID_CARD = k.ID "
                                         "WHERE k.ID IN (") + ListedCards + ")");
  const double names = Sql(std::string("SELECT COUNT(DISTINCT c.NAME) FROM CARD k JOIN PURSE p ON p.ID_CARD = k.ID "
                                       "JOIN CLIENT c ON c.ID = k.ID_CLIENT WHERE k.ID IN (") + ListedCards + ")");
  ASSERT_LT(names, clients);  // the demo has two clients of one name
  for (int report : {8, 9, 10, 11, 12, 14, 15, 27, 29, 30}) {
    SCOPED_TRACE(report);
    const std::string folder = "act" + std::to_string(report);
    ASSERT_EQ(Save(folder, "--report " + std::to_string(report) + " --check all"), 0) << Log(folder);
    const std::vector<fs::path> books = Books(folder);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(FiguresOf(books[0]).Breaks, static_cast<int>(clients));
  }
}

// PIN codes only while PIN_VIEW allows: at 0 no cell of any act holds one
// and their columns have width 0 (the window offers no envelopes then).
TEST_F(PlasticDeskCatalogue, WithPinViewOffNoWorkbookHoldsAPin) {
  ASSERT_EQ(Save("pins", "--report 9 --report 10 --report 11 --report 12 --report 24 --check all"), 0) << Log("pins");
  auto db = DBConnect("sqlite:" + *Database);
  std::set<std::string> pins;
  for (const char* table : {"CARD_PIN", "CARD_PIN_ONLINE"}) {
    auto rows = db->OpenQuery(std::string("SELECT PIN_CODE FROM ") + table);
    while (rows->Next()) pins.insert(VarToStr(rows->Value(0)));
  }
  auto pinsIn = [&](const std::string& Folder) {
    int found = 0;
    for (const fs::path& book : Books(Folder))
      for (const std::string& text : FiguresOf(book).Texts) found += pins.count(text) > 0;
    return found;
  };
  EXPECT_GT(pinsIn("pins"), 0);  // shown while PIN_VIEW allows

  ExecSql("INSERT INTO SETTING (NAME, VALUE) VALUES ('PIN_VIEW', '0')");
  EXPECT_EQ(Save("nopins", "--report 9 --report 10 --report 11 --report 12 --check all --set chkCardsCount=1"), 0)
      << Log("nopins");
  EXPECT_EQ(Books("nopins").size(), 4u) << Log("nopins");
  EXPECT_EQ(pinsIn("nopins"), 0);
  const std::map<std::string, std::set<std::string>> collapsed = {
      {"Акт_приема-передачи_Топливных_карт.xlsx", {"H", "I"}},
      {"Акт_приема-сдачи_смарт-карт-3.xlsx", {"E"}},
      {"Акт_приема-сдачи_смарт-карт-4.xlsx", {"G", "H"}},
      {"Акт_приема-сдачи_смарт-карт-5.xlsx", {"H"}}};
  for (const fs::path& book : Books("nopins")) {
    const TFigures f = FiguresOf(book);
    for (const std::string& col : collapsed.at(book.filename().string()))
      EXPECT_TRUE(f.Hidden.count(col)) << book.filename() << " column " << col;
  }
  ExecSql("DELETE FROM SETTING WHERE NAME = 'PIN_VIEW'");
}

// The numbered act: every delivery journals its workbook under a number of
// its own; two consoles at once never share one; the BLOB is the file.
TEST_F(PlasticDeskCatalogue, NumberedActsAreJournalledWithTheirWorkbooks) {
  const std::string act6 = "--records V_CARD --set chkCTCONSIGNEE=1 --set 'PageControl1=Клиенты' "
                           "--set 'MainPageControl=Параметры отчетов' --report 13 --check all";
  const double before = Sql("SELECT COUNT(*) FROM CARD_ACT_JOURNAL");
  ASSERT_EQ(Save("act6a", act6), 0) << Log("act6a");
  ASSERT_EQ(Save("act6b", act6 + " --set edGoodsInvoiceNum=15"), 0) << Log("act6b");
  ASSERT_EQ(Save("shown", act6, "show"), 0) << Log("shown");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CARD_ACT_JOURNAL"), before + 3);
  EXPECT_EQ(Sql("SELECT COUNT(DISTINCT ACT_NUM) FROM CARD_ACT_JOURNAL"), before + 3);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CARD_ACT_JOURNAL WHERE GOODS_INVOICE_NUM = '15'"), 1);

  // The journal holds the delivered workbooks byte for byte.
  auto db = DBConnect("sqlite:" + *Database);
  std::set<std::string> blobs;
  auto rows = db->OpenQuery("SELECT REPORT_FILE, AMOUNT_CARDS, ID_CLIENT FROM CARD_ACT_JOURNAL");
  while (rows->Next()) {
    blobs.insert(rows->Value(0).AsString());
    EXPECT_GT(rows->Value(1).AsInteger(), 0);
  }
  rows.reset();
  for (const char* folder : {"act6a", "act6b", "shown"}) {
    const std::vector<fs::path> books = Books(folder);
    ASSERT_EQ(books.size(), 1u) << folder;
    EXPECT_TRUE(blobs.count(Read(books[0]))) << folder;
  }

  // Two consoles at once: two acts, two numbers.
  const double count = Sql("SELECT COUNT(*) FROM CARD_ACT_JOURNAL");
  fs::create_directories(*Home / "c1");
  fs::create_directories(*Home / "c2");
  const std::string console = "ZK_HOME='" + Home->string() + "' " + Bin + "zkconsole --db '" + *Database +
                              "' run PlasticDesk " + act6 + " --mode save --folder '";
  const std::string both = "(" + console + (*Home / "c1").string() + "' > /dev/null 2>&1 & " + console +
                           (*Home / "c2").string() + "' > /dev/null 2>&1 & wait)";
  ASSERT_EQ(std::system(both.c_str()), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CARD_ACT_JOURNAL"), count + 2);
  EXPECT_EQ(Sql("SELECT COUNT(DISTINCT ACT_NUM) FROM CARD_ACT_JOURNAL"), count + 2);
  EXPECT_EQ(Sql("SELECT MAX(LAST_NUM) FROM CARD_ACT_COUNTER"), Sql("SELECT MAX(ACT_NUM) FROM CARD_ACT_JOURNAL"));
}

// The clients' page hides buyers unless asked: when the first client is a
// buyer, the cards checked are those of the first client the page shows,
// and the act is made of them (the marks survive the page's filtering).
TEST_F(PlasticDeskCatalogue, TheActIsMadeForTheCardsCheckedOfTheClientShown) {
  const double type = Sql("SELECT CLIENTTYPE FROM CLIENT WHERE ID = 1");
  ExecSql("UPDATE CLIENT SET CLIENTTYPE = 2 WHERE ID = 1");
  const double before = Sql("SELECT COUNT(*) FROM CARD_ACT_JOURNAL");
  const int status = Save("act6buyer", "--records V_CARD --set 'PageControl1=Клиенты' "
                                       "--set 'MainPageControl=Параметры отчетов' --report 13 --check all");
  ExecSql("UPDATE CLIENT SET CLIENTTYPE = " + std::to_string(int(type)) + " WHERE ID = 1");
  ASSERT_EQ(status, 0) << Log("act6buyer");
  ASSERT_EQ(Books("act6buyer").size(), 1u) << Log("act6buyer");
  ASSERT_EQ(Sql("SELECT COUNT(*) FROM CARD_ACT_JOURNAL"), before + 1);
  const double client = Sql("SELECT ID_CLIENT FROM CARD_ACT_JOURNAL WHERE ACT_NUM = (SELECT MAX(ACT_NUM) FROM CARD_ACT_JOURNAL)");
  EXPECT_NE(client, 1);
  EXPECT_EQ(Sql("SELECT CLIENTTYPE FROM CLIENT WHERE ID = " + std::to_string(int(client))), 0);
  EXPECT_EQ(Sql("SELECT AMOUNT_CARDS FROM CARD_ACT_JOURNAL WHERE ACT_NUM = (SELECT MAX(ACT_NUM) FROM CARD_ACT_JOURNAL)"),
            Sql("SELECT COUNT(*) FROM CARD WHERE ID_CLIENT = " + std::to_string(int(client))));
}

// The envelopes: one page per card with a PIN code, in either layout.
TEST_F(PlasticDeskCatalogue, PinEnvelopesPutEveryCardOnAPage) {
  const double cards = Sql(std::string("SELECT COUNT(*) FROM CARD_PIN WHERE ID_CARD IN (") + ListedCards + ")");
  ASSERT_EQ(Save("envelopes", "--report 24 --check all"), 0) << Log("envelopes");
  EXPECT_EQ(FiguresOf(Books("envelopes").at(0)).Breaks, static_cast<int>(cards));
  ASSERT_EQ(Save("rows", "--report 24 --check all --set chbSettTempl=1"), 0) << Log("rows");
  EXPECT_EQ(FiguresOf(Books("rows").at(0)).Breaks, static_cast<int>((cards + 2) / 3));
}

// The card parameters without balance, overdraft and limit kind: their
// columns have width 0, the limit sizes (a box the page keeps checked) stay.
TEST_F(PlasticDeskCatalogue, CardParametersNarrowTheColumnsLeftOut) {
  ASSERT_EQ(Save("params", "--report 28 --check all --set chkBalance=0 --set chkOverdraft=0 --set chkLimitType=0 "
                           "--set chkEK=0 --set chkServTime=0 --set chkServQuery=0"),
            0)
      << Log("params");
  const TFigures f = FiguresOf(Books("params").at(0));
  for (const char* col : {"Q", "R", "S"}) EXPECT_TRUE(f.Hidden.count(col)) << col;
  for (const char* col : {"P", "T", "Y"}) EXPECT_FALSE(f.Hidden.count(col)) << col;
}

// Unrealised purse balances (21): what was sold is a positive amount, so
// that "Не реализовано" (the template's begin + top-ups - sold) is what is
// left; a purse is listed when less was sold than it held at the start.
TEST_F(PlasticDeskCatalogue, UnrealisedBalancesCountWhatWasSoldAsPositive) {
  // The second quarter: the demo's cards start 2024 empty, so only a later
  // quarter opens with balances that can stay unsold.
  const std::string begin = "45383", end = "45474";
  // A money purse moves by the card's transactions, a goods purse by its
  // fixed-price moves (top-ups 2 and 24, servicings 1 and returns 11 as
  // signed quantities, write-offs 25).
  const std::string inPeriod = " AND DATEOF >= " + begin + " AND DATEOF < " + end;
  const std::string money = "FROM TRN t WHERE t.ID_CARD = p.ID_CARD", goods =
      "FROM CARD_FP_MOVE f WHERE f.ID_CARD = p.ID_CARD AND f.ID_CURRENCY = p.ID_SERVICE";
  const std::string purses =
      "SELECT COUNT(*), COALESCE(SUM(SOLD), 0), COALESCE(SUM(TOPUPS), 0) FROM (SELECT CASE WHEN p.ID_SERVICE = 1 THEN "
      "COALESCE((SELECT SUM(t.AMOUNT) " + money + " AND t.OPERATION = 2" + inPeriod + "), 0) "
      "ELSE COALESCE((SELECT SUM(f.AMOUNT) " + goods + " AND f.OPERATION IN (2, 24)" + inPeriod + "), 0) END AS TOPUPS, "
      "p.BALANCE - CASE WHEN p.ID_SERVICE = 1 THEN COALESCE((SELECT "
      "SUM(CASE t.OPERATION WHEN 2 THEN t.AMOUNT WHEN 3 THEN -t.AMOUNT ELSE -t.AFTER_SUMPRICE END) " + money +
      " AND t.DATEOF >= " + begin + "), 0) ELSE COALESCE((SELECT SUM(CASE WHEN f.OPERATION IN (2, 24) THEN f.AMOUNT "
      "ELSE -f.AMOUNT END) " + goods + " AND f.DATEOF >= " + begin + "), 0) END AS OPENING, "
      "CASE WHEN p.ID_SERVICE = 1 THEN COALESCE((SELECT SUM(t.AFTER_SUMPRICE) " + money +
      " AND t.OPERATION IN (1, 4)" + inPeriod + "), 0) ELSE COALESCE((SELECT SUM(f.AMOUNT) " + goods +
      " AND f.OPERATION IN (1, 11)" + inPeriod + "), 0) END AS SOLD FROM PURSE p WHERE p.ID_CARD IN (" + ListedCards +
      ")) q WHERE ROUND(SOLD, 3) < ROUND(OPENING, 2)";
  auto db = DBConnect("sqlite:" + *Database);
  auto expected = db->OpenQuery(purses);
  ASSERT_TRUE(expected->Next());
  const int rows = expected->Value(0).AsInteger();
  const double sold = expected->Value(1).AsDouble(), topups = expected->Value(2).AsDouble();
  expected.reset();
  EXPECT_GT(rows, 0);
  ASSERT_EQ(Save("unrealised", "--report 21 --check all --period '01.04.2024;30.06.2024'"), 0) << Log("unrealised");
  const TFigures f = FiguresOf(Books("unrealised").at(0));
  EXPECT_EQ(std::count_if(f.Texts.begin(), f.Texts.end(), [](const std::string& t) { return t.starts_with("=F"); }),
            rows);
  EXPECT_NEAR(f.Sums.count("H") ? f.Sums.at("H") : 0.0, sold, 0.01);
  EXPECT_NEAR(f.Sums.count("G") ? f.Sums.at("G") : 0.0, topups, 0.01);
}

// Card numbers are texts in every workbook: no number cell has more digits
// than a spreadsheet keeps, and the cards' numbers are found as texts.
TEST_F(PlasticDeskCatalogue, CardNumbersAreWrittenAsTexts) {
  auto db = DBConnect("sqlite:" + *Database);
  std::set<std::string> numbers;
  auto rows = db->OpenQuery(std::string("SELECT GRAFNUM FROM CARD WHERE ID IN (") + ListedCards + ")");
  while (rows->Next()) numbers.insert(rows->Value(0).AsString());
  rows.reset();
  for (int report : {0, 1, 2, 5, 7, 9, 19, 28, 29}) {
    SCOPED_TRACE(report);
    const std::string folder = "cardnum" + std::to_string(report);
    ASSERT_EQ(Save(folder, "--report " + std::to_string(report) + " --check all --period '01.01.2024;31.03.2024'"), 0)
        << Log(folder);
    for (const fs::path& book : Books(folder)) {
      const TFigures f = FiguresOf(book);
      EXPECT_EQ(f.Long, 0) << book.filename();
      EXPECT_GT(std::count_if(f.Texts.begin(), f.Texts.end(), [&](const std::string& t) { return numbers.count(t); }),
                0)
          << book.filename();
    }
  }
}

// Every card report that carries the legend "+" income, "-" write-off (the
// demo's issuer has MARK 1) follows it: a top-up or a return is positive, a
// servicing or a write-off negative, in every row that names its
// operation; the reports of servicings alone show the quarter (more sold
// than given back) negative in their total row. The returns report (25)
// shows a return as an income too.
TEST_F(PlasticDeskCatalogue, MovementsFollowTheSignsOfTheLegend) {
  ASSERT_NE(Sql("SELECT MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)"), 0);
  ASSERT_LT(Sql("SELECT SUM(AFTER_SUMPRICE)" + Listed("V_SERVICING_TRN")), 0);
  const std::set<int> servicingsOnly = {2, 3, 4, 5, 20, 22};
  int withLegend = 0;
  for (int report : {2, 3, 4, 5, 6, 20, 22, 23, 25}) {
    SCOPED_TRACE(report);
    const std::string folder = "legend" + std::to_string(report);
    ASSERT_EQ(Save(folder, "--report " + std::to_string(report) + " --check all --period '01.01.2024;31.03.2024'"), 0)
        << Log(folder);
    const TFigures f = FiguresOf(Books(folder).at(0));
    if (!f.Legend && report != 25) continue;
    withLegend += f.Legend;
    for (const auto& [kind, value] : f.Movements) {
      if (kind == "Пополнение" || kind == "Возврат")
        EXPECT_GE(value, -0.0005) << kind;
      else
        EXPECT_LE(value, 0.0005) << kind;
    }
    if (!servicingsOnly.count(report)) continue;
    ASSERT_FALSE(f.Total.empty());
    EXPECT_TRUE(std::any_of(f.Total.begin(), f.Total.end(), [](double v) { return v < 0; }));
    for (double v : f.Total) EXPECT_LE(v, 0.0005);
  }
  EXPECT_GT(withLegend, 2);
}

}  // namespace
