// GeneralDesk's catalogue end to end: the console runs every report of the
// plug-in, with the page's default options, over a fresh demo database for
// the first quarter of 2024 in save mode. Every report this build carries
// saves a workbook that openpyxl opens; every other one is listed as not
// created; and each report family's client totals agree with sums taken
// from the demo tables by SQL.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "DBDriver.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const std::string Python = "/usr/bin/python3";
const std::string Period = "01.01.2024 00:00:00;31.03.2024 23:59:59";
const TDateTime PeriodBegin = EncodeDate(2024, 1, 1);
const TDateTime PeriodEnd = EncodeDateTime(2024, 3, 31, 23, 59, 59, 0);
constexpr int ReportCount = 45;
// Its outlet groups are chosen with a picker the console cannot answer: with
// the page's empty list the report refuses to run, and the run ends.
constexpr int OutletGroupsReport = 5;

// A report this build carries: its index, the caption its file name ends
// with, and where what a client paid is: a number of its total row
// (counted from the first; -1 the last one); -3 the sum of the numbers of
// the row below its total (a sum per service column); -4 only the report's
// total, the last number of the row below it; -5 the sum of every second
// number of its total row (quantity and amount pairs); -6 only the
// report's total, the last number of its row; -2 not compared (a part of
// the turnover: invoiced transactions, online cards, one terminal).
struct TBuiltReport {
  int Index;
  std::string Caption;
  int PaidNumber;
};

const std::vector<TBuiltReport> Built{
    {1, "Остатки_на_картах", -2},
    {2, "Оборот_по_услугам", 4},
    {3, "Оборот_по_ТО", -1},
    {4, "Оборот_по_ценам", -1},
    {6, "Оборот_по_обслуживанию", -2},
    {7, "Оборот_по_ТО_с_учетом_смен_на_терминалах", -1},
    {8, "Оборот_по_обслуживанию_с_учетом_смен_на_терминалах", -1},
    {20, "Оборот_по_обслуживанию-2", -6},
    {22, "Оборот_по_ТО-2", -3},
    {23, "Оборот_по_обслуживанию-3", -1},
    {24, "Оборот_по_ТО_в_разрезе_валют", -1},
    {26, "Обслуживания_в_разрезе_счетов-фактур", -2},
    {27, "Акт_приема-передачи_нефтепродуктов", -2},
    {29, "Остатки_на_счетах_и_картах", -2},
    {31, "Месячные_обороты_по_услугам", -5},
    {33, "Оборот_по_счетам_и_картам", -2},
    {34, "Оборот_по_услугам-2", -4},
    {35, "Оборот_по_обслуживанию-4", -1},
    {38, "Оборот_по_услугам_в_разрезе_тарифов", -2},
    {39, "Оборот_по_обслуживанию_с_учетом_смен_на_терминалах-2", -2},
    {40, "Оборот_по_клиентам", -2},
    {42, "Оборот_по_обслуживанию_по_типам_online_карт", -2},
};

// Reads every workbook of a folder with openpyxl: per file its sheet name,
// then per "Итого по клиенту" row the client, the numbers of the row and of
// the row below it, and the same of the report's total row.
const char* const Reader = R"PY(
import sys, glob, os, openpyxl
prefix = "Итого по клиенту "
def numbers(row):
    return ";".join(repr(float(v)) for v in row[1:40] if isinstance(v, (int, float)) and not isinstance(v, bool))
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.xlsx"))):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    print("FILE\t%s\t%s\t%d" % (os.path.basename(path), sheet.title, sheet.max_row))
    rows = list(sheet.iter_rows(values_only=True))
    for i, row in enumerate(rows):
        label = row[0]
        after = numbers(rows[i + 1]) if i + 1 < len(rows) else ""
        if isinstance(label, str) and label.startswith(prefix):
            print("TOTAL\t%s\t%s\t%s" % (label[len(prefix):], numbers(row), after))
        elif label == "Итого по отчету":
            print("REPORT\t%s\t%s" % (numbers(row), after))
)PY";

struct TWorkbookText {
  std::string Sheet;
  int Rows = 0;
  std::map<std::string, std::vector<double>> ClientTotals, ClientTotalsBelow;
  std::vector<double> ReportTotal, ReportTotalBelow;
};

// The tab-separated fields of a line the readers print.
std::vector<std::string> Fields(const std::string& Line) {
  std::vector<std::string> parts;
  std::istringstream fields(Line);
  for (std::string part; std::getline(fields, part, '\t');) parts.push_back(part);
  return parts;
}

std::vector<double> Numbers(const std::vector<std::string>& Parts, size_t Index) {
  std::vector<double> numbers;
  std::istringstream values(Parts.size() > Index ? Parts[Index] : "");
  for (std::string v; std::getline(values, v, ';');) numbers.push_back(std::stod(v));
  return numbers;
}

class GeneralDeskCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = fs::temp_directory_path() / ("zk_catalogue_" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home / "out");
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    std::ofstream(Home / "read.py") << Reader;
    Database = (Home / "demo.db").string();
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7"), 0);
  }
  void TearDown() override { fs::remove_all(Home); }

  int Run(const std::string& command, const std::string& log = "console.log") {
    const std::string line =
        "ZK_HOME='" + Home.string() + "' " + command + " > '" + (Home / log).string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Text(const std::string& name) const {
    std::ifstream in(Home / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The console run of the given reports into a folder of its own.
  int RunReports(const std::vector<int>& reports, const std::string& folder, const std::string& more = "") {
    fs::create_directories(Home / folder);
    std::string command = Bin + "zkconsole --db '" + Database + "' run GeneralDesk";
    for (int report : reports) command += " --report " + std::to_string(report);
    command += " --check all --period '" + Period + "' --mode save --folder '" + (Home / folder).string() + "'" + more;
    return Run(command);
  }

  // The workbooks of a folder as openpyxl reads them, by file name.
  std::map<std::string, TWorkbookText> ReadBack(const std::string& folder) {
    EXPECT_EQ(Run(Python + " '" + (Home / "read.py").string() + "' '" + (Home / folder).string() + "'", "read.log"),
              0)
        << Text("read.log");
    std::map<std::string, TWorkbookText> books;
    std::istringstream lines(Text("read.log"));
    std::string line;
    TWorkbookText* current = nullptr;
    while (std::getline(lines, line)) {
      const std::vector<std::string> parts = Fields(line);
      if (parts.size() == 4 && parts[0] == "FILE") {
        current = &books[parts[1]];
        current->Sheet = parts[2];
        current->Rows = std::stoi(parts[3]);
      } else if (!parts.empty() && parts[0] == "REPORT" && current) {
        current->ReportTotal = Numbers(parts, 1);
        current->ReportTotalBelow = Numbers(parts, 2);
      } else if (parts.size() >= 2 && parts[0] == "TOTAL" && current) {
        current->ClientTotals[parts[1]] = Numbers(parts, 2);
        current->ClientTotalsBelow[parts[1]] = Numbers(parts, 3);
      }
    }
    return books;
  }

  // What each client the window offers by default (firms that are clients
  // proper) paid in the period, by client name, from the tables.
  std::map<std::string, double> PaidByClient() const {
    auto db = DBConnect("sqlite:" + Database);
    auto rows = db->OpenQuery(
        "SELECT c.NAME, SUM(t.AFTER_SUMPRICE * CASE WHEN e.MARK <> 0 THEN -1 ELSE 1 END) FROM TRN t "
        "JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "CROSS JOIN (SELECT MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) e "
        "WHERE t.OPERATION IN (1, 4) AND c.WHO = 1 AND c.CLIENTTYPE = 0 AND t.DATEOF >= :B AND t.DATEOF <= :E "
        "GROUP BY c.NAME",
        {{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}});
    std::map<std::string, double> paid;
    while (rows->Next()) paid[rows->Value(0).AsString()] = rows->Value(1).AsDouble();
    return paid;
  }

  // The workbook whose name ends with "_" + caption + ".xlsx".
  static const TWorkbookText* Find(const std::map<std::string, TWorkbookText>& books, const std::string& caption,
                                   const std::string& prefix = "") {
    for (const auto& [name, book] : books)
      if (name.ends_with("_" + caption + ".xlsx") && name.rfind(prefix, 0) == 0) return &book;
    return nullptr;
  }

  static void CheckClientTotals(const TWorkbookText& book, int paidNumber, const std::map<std::string, double>& paid,
                                const std::string& what) {
    SCOPED_TRACE(what);
    if (paidNumber == -4 || paidNumber == -6) {
      double all = 0;
      for (const auto& [client, sum] : paid) all += sum;
      const std::vector<double>& total = paidNumber == -4 ? book.ReportTotalBelow : book.ReportTotal;
      ASSERT_FALSE(total.empty());
      EXPECT_NEAR(total.back(), all, 0.01);
      return;
    }
    ASSERT_FALSE(book.ClientTotals.empty());
    for (const auto& [client, numbers] : book.ClientTotals) {
      SCOPED_TRACE(client);
      ASSERT_TRUE(paid.count(client));
      double reported = 0;
      if (paidNumber == -3) {
        for (double v : book.ClientTotalsBelow.at(client)) reported += v;
      } else if (paidNumber == -5) {
        for (size_t i = 1; i < numbers.size(); i += 2) reported += numbers[i];
      } else {
        ASSERT_FALSE(numbers.empty());
        reported = paidNumber < 0 ? numbers.back() : numbers.at(size_t(paidNumber));
      }
      EXPECT_NEAR(reported, paid.at(client), 0.005);
    }
  }

  fs::path Home;
  std::string Database;
};

TEST_F(GeneralDeskCatalogue, EveryReportSavesAWorkbookThatOpensAndAgreesWithTheTables) {
  std::vector<int> all;
  for (int i = 0; i < ReportCount; ++i)
    if (i != OutletGroupsReport) all.push_back(i);
  // Reports this build does not carry make the run end with 1.
  const int rc = RunReports(all, "all");
  const std::string log = Text("console.log");
  EXPECT_TRUE(rc == 0 || rc == 1) << log;

  const auto books = ReadBack("all");
  const auto paid = PaidByClient();
  ASSERT_FALSE(paid.empty());
  std::set<std::string> expected;
  for (const TBuiltReport& report : Built) {
    const TWorkbookText* book = Find(books, report.Caption);
    ASSERT_NE(book, nullptr) << report.Caption << "\n" << log;
    EXPECT_GT(book->Rows, 8) << report.Caption;
    if (report.PaidNumber > -2) CheckClientTotals(*book, report.PaidNumber, paid, report.Caption);
  }
  // Every report not made is a module this build does not carry (its lines
  // may be followed by the clients it was run for).
  const size_t notMade = log.find("Не сформированы:");
  ASSERT_NE(notMade, std::string::npos) << log;
  std::istringstream lines(log.substr(notMade, log.find("Closed the window", notMade) - notMade));
  std::string line;
  std::getline(lines, line);
  int listed = 0;
  while (std::getline(lines, line)) {
    if (line.find('<') == std::string::npos) continue;
    EXPECT_NE(line.find("не входит в эту сборку"), std::string::npos) << line;
    ++listed;
  }
  EXPECT_EQ(listed, ReportCount - 1 - int(Built.size())) << log;
}

// Card balances (report 1) and balances at a moment (report 29) at the
// period's end: the money purses' figures add up (start - taken +
// replenishments = end), their end is what the purses of the clients' cards
// held then by the tables, and report 29's card line says the same; a
// service column whose totals are all zero is hidden.
TEST_F(GeneralDeskCatalogue, CardBalancesAddUpAndAgreeWithTheTables) {
  ASSERT_EQ(RunReports({1, 29}, "balances", " --set 'dtsPurseCardsRemainsDateOf=31.03.2024 23:59:59'"), 0)
      << Text("console.log");
  std::ofstream(Home / "balances.py") << R"PY(
import sys, glob, os, openpyxl
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.xlsx"))):
    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows = list(sheet.iter_rows())
    total = next(i for i, row in enumerate(rows) if row[0].value == "Итого по отчету")
    if sheet.title == "ComCardBalance":
        print("CARDS\t" + "\t".join(repr(float(rows[total + k][2].value)) for k in range(1, 5)))
        hidden = {c for d in list(sheet.column_dimensions.values()) if d.hidden for c in range(d.min, d.max + 1)}
        for col in range(3, sheet.max_column + 1):
            figures = [rows[total + k][col - 1].value for k in range(1, 5)]
            if all(isinstance(v, (int, float)) for v in figures):
                print("COLUMN\t%s\t%d\t%d" % (openpyxl.utils.get_column_letter(col), all(v == 0 for v in figures),
                                              col in hidden))
    else:
        print("MOMENT\t%r\t%r" % (float(rows[total][5].value), float(rows[total + 1][5].value)))
)PY";
  ASSERT_EQ(Run(Python + " '" + (Home / "balances.py").string() + "' '" + (Home / "balances").string() + "'",
                "balances.log"),
            0)
      << Text("balances.log");
  std::vector<double> cards, moment;
  int columns = 0;
  std::istringstream lines(Text("balances.log"));
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> parts = Fields(line);
    if (parts[0] == "CARDS")
      for (size_t i = 1; i < parts.size(); ++i) cards.push_back(std::stod(parts[i]));
    else if (parts[0] == "MOMENT")
      moment = {std::stod(parts[1]), std::stod(parts[2])};
    else if (parts[0] == "COLUMN") {
      ++columns;
      EXPECT_EQ(parts[2], parts[3]) << "column " << parts[1] << ": hidden exactly when its totals are all zero";
    }
  }
  ASSERT_EQ(cards.size(), 4u) << Text("balances.log");
  ASSERT_EQ(moment.size(), 2u) << Text("balances.log");
  EXPECT_GT(columns, 1);
  EXPECT_NEAR(cards[0] - cards[1] + cards[2], cards[3], 0.005);
  EXPECT_GT(cards[1], 0);

  auto db = DBConnect("sqlite:" + Database);
  auto rows = db->OpenQuery(
      "SELECT SUM(p.BALANCE - COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m "
      "WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = 1 AND m.DATEOF > :E), 0)) "
      "FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT JOIN PURSE p ON p.ID_CARD = k.ID AND p.ID_SERVICE = 1 "
      "WHERE c.WHO = 1 AND c.CLIENTTYPE = 0",
      {{"E", Variant(PeriodEnd)}});
  ASSERT_TRUE(rows->Next());
  EXPECT_NEAR(cards[3], rows->Value(0).AsDouble(), 0.01);
  EXPECT_NEAR(moment[1], cards[3], 0.01) << "the cards' line of report 29";
}

// The act of transfer of oil products: every build takes the next number
// from the counter; its table of services sums what the clients' cards took
// by the tables; every money purse block adds up (start + top-ups -
// write-offs - servicings (returns given back) = end).
TEST_F(GeneralDeskCatalogue, ActsOfTransferTakeTheirOwnNumbersAndAddUp) {
  std::ofstream(Home / "act.py") << R"PY(
import sys, glob, os, openpyxl
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.xlsx"))):
    sheet = openpyxl.load_workbook(path).worksheets[0]
    print("NUMBER\t" + sheet["A2"].value)
    rows = list(sheet.iter_rows(values_only=True))
    start = next(i for i, row in enumerate(rows) if row[10] == "Итого по услугам:")
    total = 0.0
    for row in rows[start + 1:]:
        if not isinstance(row[15], (int, float)):
            break
        total += row[15]
    print("SERVICES\t%r" % total)
    for i, row in enumerate(rows):
        if row[5] == "Пополнено" and row[10] == "Отложенные пополнения" and i + 2 < len(rows):
            print("PURSE\t%r\t%r\t%r\t%r\t%r" % (rows[i + 1][11], row[6], rows[i + 1][6], rows[i + 2][6],
                                              rows[i + 2][11]))
)PY";
  std::vector<std::string> numbers;
  for (const char* folder : {"act1", "act2"}) {
    ASSERT_EQ(RunReports({27}, folder), 0) << Text("console.log");
    ASSERT_EQ(Run(Python + " '" + (Home / "act.py").string() + "' '" + (Home / folder).string() + "'", "act.log"), 0)
        << Text("act.log");
    double services = -1;
    int purses = 0;
    std::istringstream lines(Text("act.log"));
    for (std::string line; std::getline(lines, line);) {
      const std::vector<std::string> parts = Fields(line);
      if (parts[0] == "NUMBER") numbers.push_back(parts[1]);
      if (parts[0] == "SERVICES") services = std::stod(parts[1]);
      if (parts[0] == "PURSE") {
        ++purses;
        const double start = std::stod(parts[1]), topUps = std::stod(parts[2]), writeOffs = std::stod(parts[3]),
                     served = std::stod(parts[4]), end = std::stod(parts[5]);
        EXPECT_NEAR(start + topUps - writeOffs - served, end, 0.005) << line;
      }
    }
    EXPECT_GT(purses, 0) << Text("act.log");
    auto db = DBConnect("sqlite:" + Database);
    auto rows = db->OpenQuery(
        "SELECT SUM(t.AFTER_SUMPRICE) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "WHERE t.OPERATION IN (1, 4) AND c.WHO = 1 AND c.CLIENTTYPE = 0 AND t.DATEOF >= :B AND t.DATEOF <= :E",
        {{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}});
    ASSERT_TRUE(rows->Next());
    EXPECT_NEAR(services, rows->Value(0).AsDouble(), 0.01);
  }
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[0].rfind("№ 1 ", 0), 0u) << numbers[0];
  EXPECT_EQ(numbers[1].rfind("№ 2 ", 0), 0u) << numbers[1];
}

// Turnover by accounts and cards: the account block of the last client adds
// up (opening + top-ups - sales = closing), and the totals by service sum
// what the clients' cards paid for servicings by the tables.
TEST_F(GeneralDeskCatalogue, AccountAndCardTurnoverAddsUp) {
  ASSERT_EQ(RunReports({33}, "turnover"), 0) << Text("console.log");
  std::ofstream(Home / "turnover.py") << R"PY(
import sys, glob, os, openpyxl
path = glob.glob(os.path.join(sys.argv[1], "*.xlsx"))[0]
rows = list(openpyxl.load_workbook(path).worksheets[0].iter_rows(values_only=True))
labels = {"Входящий остаток: ": "OPEN", "Итого": "SALES", "Итого пополнено:": "TOPUPS", "Исходящий остаток:": "CLOSE"}
for row in rows:
    if row[3] in labels:
        print("%s\t%r" % (labels[row[3]], float(row[6])))
start = next(i for i, row in enumerate(rows) if row[2] == "Итого по услугам:")
print("SERVICES\t%r" % sum(row[9] for row in rows[start + 2:] if isinstance(row[9], (int, float))))
)PY";
  ASSERT_EQ(Run(Python + " '" + (Home / "turnover.py").string() + "' '" + (Home / "turnover").string() + "'",
                "turnover.log"),
            0)
      << Text("turnover.log");
  std::map<std::string, double> figures;
  std::istringstream lines(Text("turnover.log"));
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    figures[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
  }
  ASSERT_EQ(figures.size(), 5u) << Text("turnover.log");
  EXPECT_NEAR(figures["OPEN"] + figures["TOPUPS"] + figures["SALES"], figures["CLOSE"], 0.005);
  auto db = DBConnect("sqlite:" + Database);
  auto rows = db->OpenQuery(
      "SELECT SUM(t.AFTER_SUMPRICE) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
      "WHERE t.OPERATION IN (1, 4) AND c.WHO = 1 AND c.CLIENTTYPE = 0 AND t.DATEOF >= :B AND t.DATEOF <= :E",
      {{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}});
  ASSERT_TRUE(rows->Next());
  EXPECT_NEAR(figures["SERVICES"], rows->Value(0).AsDouble(), 0.01);
}

TEST_F(GeneralDeskCatalogue, OutletGroupsWithoutAListAreRefused) {
  EXPECT_EQ(RunReports({OutletGroupsReport}, "groups"), 1);
  EXPECT_NE(Text("console.log").find("Не задан список групп торговых точек"), std::string::npos) << Text("console.log");
  EXPECT_TRUE(fs::is_empty(Home / "groups"));
}

// The variants a page option chooses: report 3 with its price totals,
// report 4 with its second workbook of totals by service and price.
TEST_F(GeneralDeskCatalogue, VariantsAndSecondWorkbooksAgreeWithTheTables) {
  ASSERT_EQ(RunReports({3, 4}, "variants",
                       " --set chkPriceDetail=1 --set CheckBoxTotalPrice=1 --set chkTotalPrice=1"),
            0)
      << Text("console.log");
  const auto books = ReadBack("variants");
  const auto paid = PaidByClient();

  const TWorkbookText* totals = Find(books, "Оборот_по_ТО");
  ASSERT_NE(totals, nullptr);
  EXPECT_EQ(totals->Sheet, "ComCardTotalPrice");
  CheckClientTotals(*totals, -1, paid, "price totals");

  // The second workbook of report 4: its report total is what the main
  // report's clients paid.
  const TWorkbookText* main = nullptr;
  const TWorkbookText* prices = nullptr;
  for (const auto& [name, book] : books)
    if (name.ends_with("_Оборот_по_ценам.xlsx")) (name.rfind("Итого", 0) == 0 ? prices : main) = &book;
  ASSERT_NE(main, nullptr) << Text("console.log");
  ASSERT_NE(prices, nullptr) << Text("console.log");
  CheckClientTotals(*main, -1, paid, "prices");
  EXPECT_EQ(prices->Sheet, "ComPosExtra");
  double clients = 0;
  for (const auto& [client, numbers] : main->ClientTotals) clients += paid.at(client);
  ASSERT_FALSE(prices->ReportTotal.empty());
  EXPECT_NEAR(prices->ReportTotal.back(), clients, 0.005);
  ASSERT_FALSE(main->ReportTotal.empty());
  EXPECT_NEAR(main->ReportTotal.back(), clients, 0.005);
}

}  // namespace
