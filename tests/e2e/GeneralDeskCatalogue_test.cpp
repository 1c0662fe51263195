// GeneralDesk's catalogue end to end: the console runs every report of the
// plug-in, with the page's default options, over a fresh demo database for
// a period that starts and ends at exact times, in save mode. Every report
// this build carries saves a workbook that openpyxl opens; every other one
// is listed as not created; each client's totals agree with sums taken from
// the demo tables by SQL, client by client (clients of one name each have
// a block of their own); every period line shows the times the figures use;
// no long identifier is a number cell.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "DBDriver.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const std::string Python = "/usr/bin/python3";
const std::string Period = "01.01.2024 00:00:00;31.03.2024 23:59:59";
const TDateTime PeriodBegin = EncodeDate(2024, 1, 1);
const TDateTime PeriodEnd = EncodeDateTime(2024, 3, 31, 23, 59, 59, 0);
const std::string ExactPeriod = "15.02.2024 10:30:00;20.03.2024 14:15:00";
const TDateTime ExactBegin = EncodeDateTime(2024, 2, 15, 10, 30, 0, 0);
const TDateTime ExactEnd = EncodeDateTime(2024, 3, 20, 14, 15, 0, 0);
constexpr int ReportCount = 45;
// Its outlet groups are chosen with a picker the console cannot answer: with
// the page's empty list the report refuses to run, and the run ends.
constexpr int OutletGroupsReport = 5;
// The agent report with service detail (the page's default) refuses an
// empty outlet-group list the same way; its groups come from an answers file.
constexpr int AgentReport = 43;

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
    {28, "Оборот_по_картам-2", -2},
    {31, "Месячные_обороты_по_услугам", -5},
    {33, "Оборот_по_счетам_и_картам", -2},
    {34, "Оборот_по_услугам-2", -4},
    {35, "Оборот_по_обслуживанию-4", -1},
    {38, "Оборот_по_услугам_в_разрезе_тарифов", -2},
    {39, "Оборот_по_обслуживанию_с_учетом_смен_на_терминалах-2", -2},
    {40, "Оборот_по_клиентам", -2},
    {42, "Оборот_по_обслуживанию_по_типам_online_карт", -2},
    {0, "Итог_по_клиентам", -2},
    {9, "Акт_сверки", -2},
    {21, "Отчет_по_видам_платежей", -2},
    {10, "Остаток_на_р_счетах_клиентов", -2},
    {11, "Анализ_расходов_клиентов_за_периоды", -2},
    {16, "Оборот_по_счетам_клиентов_за_наличный_расчет", -2},
    {44, "Тарифы_клиентов_ЛСК", -2},
    {18, "Дебиторская_задолженность-2", -2},
    {19, "Кредиторская_задолженность", -2},
    {37, "Кредиторская_задолженность-2", -2},
    {32, "Акт_приема-передачи_и_сверки_расчетов", -2},
    {25, "Пополнения_и_списания_кошельков_карт_в_ZK", -2},
    {12, "Оборотно-сальдовая_ведомость", -2},
    {13, "Сверка_расчетов", -2},
    {14, "Итоги_клиентов_по_периодам", -2},
    {41, "Ежедневные_остатки_на_счетах_и_картах", -2},
};

// Reports with no data under the page's defaults: as of today no client
// owes the issuer (17, 36); the clients offered by default hold no bonus
// cards (15); no client proper of the demo is attached to a compensation
// tariff (30, run over every firm below).
const std::vector<int> NoDataByDefault{15, 17, 30, 36};

// Reads every workbook of a folder with openpyxl: per file its sheet name,
// then per "Итого по клиенту" row the client, the numbers of the row and of
// the row below it, and the same of the report's total row; the texts of
// the title rows that speak of a period; and every number cell of any sheet
// that holds a whole number of ten digits or more (an identifier written
// as a number).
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
        if i < 6:
            for v in row:
                if isinstance(v, str) and "период" in v.lower():
                    print("PERIOD\t%s" % v.replace("\n", " "))
    for ws in book.worksheets:
        for row in ws.iter_rows(values_only=True):
            for v in row:
                if isinstance(v, (int, float)) and not isinstance(v, bool) and abs(v) >= 1e9 and float(v).is_integer():
                    print("NUMID\t%r" % v)
)PY";

struct TWorkbookText {
  std::string Sheet;
  int Rows = 0;
  // Per client name the numbers of each of its blocks, in order.
  std::map<std::string, std::vector<std::vector<double>>> ClientTotals, ClientTotalsBelow;
  std::vector<double> ReportTotal, ReportTotalBelow;
  std::vector<std::string> PeriodLines, NumberIds;
};

// Per client name what each client of the name paid, in ascending order.
using TPaidByName = std::map<std::string, std::vector<double>>;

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
  int RunReports(const std::vector<int>& reports, const std::string& folder, const std::string& more = "",
                 const std::string& period = Period) {
    fs::create_directories(Home / folder);
    std::string command = Bin + "zkconsole --db '" + Database + "' run GeneralDesk";
    for (int report : reports) command += " --report " + std::to_string(report);
    command += " --check all --period '" + period + "' --mode save --folder '" + (Home / folder).string() + "'" + more;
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
        current->ClientTotals[parts[1]].push_back(Numbers(parts, 2));
        current->ClientTotalsBelow[parts[1]].push_back(Numbers(parts, 3));
      } else if (parts.size() == 2 && parts[0] == "PERIOD" && current) {
        current->PeriodLines.push_back(parts[1]);
      } else if (parts.size() == 2 && parts[0] == "NUMID" && current) {
        current->NumberIds.push_back(parts[1]);
      }
    }
    return books;
  }

  // What each client the window offers by default (firms that are clients
  // proper) paid in the period, client by client (by its id), listed under
  // the client's name, from the tables.
  TPaidByName PaidByClient(TDateTime Begin = PeriodBegin, TDateTime End = PeriodEnd, int Who = 1,
                           bool AnyType = false) const {
    auto db = DBConnect("sqlite:" + Database);
    auto rows = db->OpenQuery(
        "SELECT c.ID, MIN(c.NAME), SUM(t.AFTER_SUMPRICE * CASE WHEN e.MARK <> 0 THEN -1 ELSE 1 END) FROM TRN t "
        "JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "CROSS JOIN (SELECT MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) e "
        "WHERE t.OPERATION IN (1, 4) AND c.WHO = :W AND (c.CLIENTTYPE = 0 OR :A = 1) AND t.DATEOF >= :B "
        "AND t.DATEOF <= :E GROUP BY c.ID",
        {{"B", Variant(Begin)}, {"E", Variant(End)}, {"W", Who}, {"A", AnyType ? 1 : 0}});
    TPaidByName paid;
    while (rows->Next()) paid[rows->Value(1).AsString()].push_back(rows->Value(2).AsDouble());
    for (auto& [name, sums] : paid) std::sort(sums.begin(), sums.end());
    return paid;
  }

  // The workbook whose name ends with "_" + caption + ".xlsx".
  static const TWorkbookText* Find(const std::map<std::string, TWorkbookText>& books, const std::string& caption,
                                   const std::string& prefix = "") {
    for (const auto& [name, book] : books)
      if (name.ends_with("_" + caption + ".xlsx") && name.rfind(prefix, 0) == 0) return &book;
    return nullptr;
  }

  // Each client block's figure against what its client paid: the blocks of
  // a name are as many as the clients of that name with servicings, and
  // their figures, in ascending order, are those clients' sums; so no two
  // clients share one block and no client has two.
  // A report saved client by client: its first workbook with the client
  // blocks of all its workbooks.
  static TWorkbookText AllOf(const std::map<std::string, TWorkbookText>& books, const TWorkbookText& first,
                             const std::string& caption) {
    TWorkbookText all = first;
    for (const auto& [name, other] : books)
      if (&other != &first && name.ends_with("_" + caption + ".xlsx"))
        for (const auto& [client, blocks] : other.ClientTotals) {
          auto& mine = all.ClientTotals[client];
          mine.insert(mine.end(), blocks.begin(), blocks.end());
          auto& below = all.ClientTotalsBelow[client];
          below.insert(below.end(), other.ClientTotalsBelow.at(client).begin(), other.ClientTotalsBelow.at(client).end());
        }
    return all;
  }

  static void CheckClientTotals(const TWorkbookText& book, int paidNumber, const TPaidByName& paid,
                                const std::string& what) {
    SCOPED_TRACE(what);
    if (paidNumber == -4 || paidNumber == -6) {
      double all = 0;
      for (const auto& [client, sums] : paid)
        for (double sum : sums) all += sum;
      const std::vector<double>& total = paidNumber == -4 ? book.ReportTotalBelow : book.ReportTotal;
      ASSERT_FALSE(total.empty());
      EXPECT_NEAR(total.back(), all, 0.01);
      return;
    }
    ASSERT_FALSE(book.ClientTotals.empty());
    for (const auto& [client, blocks] : book.ClientTotals) {
      SCOPED_TRACE(client);
      ASSERT_TRUE(paid.count(client));
      std::vector<double> reported;
      for (size_t b = 0; b < blocks.size(); ++b) {
        const std::vector<double>& numbers = blocks[b];
        double figure = 0;
        if (paidNumber == -3) {
          for (double v : book.ClientTotalsBelow.at(client)[b]) figure += v;
        } else if (paidNumber == -5) {
          for (size_t i = 1; i < numbers.size(); i += 2) figure += numbers[i];
        } else {
          ASSERT_FALSE(numbers.empty());
          figure = paidNumber < 0 ? numbers.back() : numbers.at(size_t(paidNumber));
        }
        reported.push_back(figure);
      }
      std::sort(reported.begin(), reported.end());
      const std::vector<double>& expected = paid.at(client);
      ASSERT_EQ(reported.size(), expected.size()) << "blocks of the clients of this name";
      for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(reported[i], expected[i], 0.005);
    }
  }

  fs::path Home;
  std::string Database;
};

TEST_F(GeneralDeskCatalogue, EveryReportSavesAWorkbookThatOpensAndAgreesWithTheTables) {
  std::vector<int> all;
  for (int i = 0; i < ReportCount; ++i)
    if (i != OutletGroupsReport && i != AgentReport) all.push_back(i);
  // Reports this build does not carry make the run end with 1. Every firm
  // of every kind, so that many clients are compared one by one.
  const int rc = RunReports(all, "all", " --set rgClientsState=0 --set chkCTCONSIGNEE=1 --set chkCTBuyer=1", ExactPeriod);
  const std::string log = Text("console.log");
  EXPECT_TRUE(rc == 0 || rc == 1) << log;

  const auto books = ReadBack("all");
  const auto paid = PaidByClient(ExactBegin, ExactEnd, 1, true);
  size_t clients = 0;
  for (const auto& [name, sums] : paid) clients += sums.size();
  EXPECT_GT(clients, 3u);
  ASSERT_FALSE(paid.empty());
  std::set<std::string> expected;
  for (const TBuiltReport& report : Built) {
    const TWorkbookText* book = Find(books, report.Caption);
    ASSERT_NE(book, nullptr) << report.Caption << "\n" << log;
    EXPECT_GT(book->Rows, 8) << report.Caption;
    if (report.PaidNumber > -2) CheckClientTotals(AllOf(books, *book, report.Caption), report.PaidNumber, paid, report.Caption);
    // A period line names the period as the figures use it: every date in
    // it with its time, and the window's period with its exact times.
    for (const std::string& line : book->PeriodLines) {
      SCOPED_TRACE(report.Caption + ": " + line);
      for (size_t at = 0; (at = line.find('.', at)) != std::string::npos; ++at)
        if (at >= 2 && at + 8 <= line.size() && line[at + 3] == '.' && std::isdigit(static_cast<unsigned char>(line[at - 1])) &&
            std::isdigit(static_cast<unsigned char>(line[at + 4]))) {
          // "dd.mm.yyyy h:nn:ss" or "dd.mm.yyyy hh:nn:ss"
          const std::string time = line.substr(at + 8, 9);
          const size_t colon = time.find(':');
          EXPECT_TRUE(time.size() >= 8 && time[0] == ' ' && (colon == 2 || colon == 3) &&
                      std::isdigit(static_cast<unsigned char>(time[1])))
              << "a date without its time";
          at += 8;
        }
      if (line.find("за период с") != std::string::npos) {
        EXPECT_NE(line.find("15.02.2024 10:30:00"), std::string::npos);
        EXPECT_NE(line.find("20.03.2024 14:15:00"), std::string::npos);
      }
    }
    EXPECT_TRUE(book->NumberIds.empty()) << report.Caption << ": an identifier as a number, " << book->NumberIds.front();
  }
  // Every report not made is a module this build does not carry (its lines
  // may be followed by the clients it was run for).
  int listed = 0;
  if (const size_t notMade = log.find("Не сформированы:"); notMade != std::string::npos) {
    std::istringstream lines(log.substr(notMade, log.find("Closed the window", notMade) - notMade));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      if (line.find('<') == std::string::npos) continue;
      EXPECT_NE(line.find("не входит в эту сборку"), std::string::npos) << line;
      ++listed;
    }
  }
  EXPECT_EQ(listed, ReportCount - 2 - int(Built.size()) - int(NoDataByDefault.size())) << log;
}

// The reports over private persons, among whom two share a full name: each
// of the two has blocks of its own with its own figures, and report 14 heads
// each person's rows with that person.
TEST_F(GeneralDeskCatalogue, PersonsOfOneNameKeepTheirOwnBlocks) {
  auto db = DBConnect("sqlite:" + Database);
  const int pairs = db->Scalar("SELECT COUNT(*) FROM (SELECT NAME FROM CLIENT WHERE WHO = 0 GROUP BY NAME "
                               "HAVING COUNT(*) > 1)")
                        .AsInteger();
  ASSERT_GT(pairs, 0) << "the demo has persons who share a name";
  std::vector<int> reports{14};
  for (const TBuiltReport& report : Built)
    if (report.PaidNumber > -2) reports.push_back(report.Index);
  ASSERT_EQ(RunReports(reports, "persons", " --set rgWho=1 --set rgClientsState=0", ExactPeriod), 0)
      << Text("console.log");
  const auto books = ReadBack("persons");
  const auto paid = PaidByClient(ExactBegin, ExactEnd, 0);
  bool shared = false;
  for (const auto& [name, sums] : paid) shared = shared || sums.size() > 1;
  ASSERT_TRUE(shared) << "two persons of one name with servicings in the period";
  for (const TBuiltReport& report : Built)
    if (report.PaidNumber > -2) {
      const TWorkbookText* book = Find(books, report.Caption);
      ASSERT_NE(book, nullptr) << report.Caption;
      CheckClientTotals(AllOf(books, *book, report.Caption), report.PaidNumber, paid, report.Caption);
    }
  // Report 14: a person's heading (A its id, B its name) stands over that
  // person's rows only (A the id, B "Период n").
  std::string file;
  for (const auto& entry : fs::directory_iterator(Home / "persons"))
    if (entry.path().filename().string().ends_with("_Итоги_клиентов_по_периодам.xlsx")) file = entry.path().string();
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(Run(Python + " '" + ZK_SOURCE_DIR "/tests/e2e/xlsx_cells.py' '" + file + "'", "cells.log"), 0);
  std::map<int, std::map<int, std::string>> cells;
  std::istringstream lines(Text("cells.log"));
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> parts = Fields(line);
    if (parts.size() == 5 && parts[1] == "TotalBalanceForPeriod") cells[std::stoi(parts[2])][std::stoi(parts[3])] = parts[4];
  }
  int heading = 0, headings = 0, rows = 0;
  for (auto& [r, row] : cells) {
    const std::string a = row[1], b = row[2];
    if (a.empty() || !std::isdigit(static_cast<unsigned char>(a[0]))) continue;
    const int id = int(std::stod(a));
    if (b.rfind("Период ", 0) == 0) {
      ++rows;
      EXPECT_EQ(id, heading) << "row " << r << " under the heading of another person";
    } else {
      heading = id;
      ++headings;
    }
  }
  EXPECT_GT(rows, 0);
  EXPECT_EQ(headings * 2, rows);  // two periods per person and service heading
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

// Card turnover 2 with every footer block its page offers: the report's
// totals by service and the client's service lines both sum what the
// clients' cards paid by the tables, the purses' services of the cards add
// up to the same, and the client's money block adds up (start + payments
// - servicings - write-offs = end).
TEST_F(GeneralDeskCatalogue, CardTurnover2AddsUpAndAgreesWithTheTables) {
  ASSERT_EQ(RunReports({28}, "turnover2",
                       " --set chkCashSRVItog=1 --set chkSumFirstSrvice=1 --set chkShowTotalSRV=1 --set chkShowSrvCln=1"
                       " --set chbShowCardTotal=1"),
            0)
      << Text("console.log");
  std::ofstream(Home / "turnover2.py") << R"PY(
import sys, glob, os, openpyxl
path = glob.glob(os.path.join(sys.argv[1], "*.xlsx"))[0]
sheet = openpyxl.load_workbook(path).worksheets[0]
rows = list(sheet.iter_rows(values_only=True))
num = lambda v: v if isinstance(v, (int, float)) else 0.0
def table(caption, first):
    total = 0.0
    for i, row in enumerate(rows):
        if row[10] == caption:
            for below in rows[i + first:]:
                if not isinstance(below[10], str) or below[10] in ("", "Итого:"):
                    break
                total += num(below[16])
    return total
print("SERVICES\t%r" % table("Итого по услугам:", 2))
print("LINES\t%r" % table("Итог по услугам клиента:", 2))
purses = 0.0
for i, row in enumerate(rows):
    if row[4] == "Итого по услугам кошелька:":
        for below in rows[i + 1:]:
            if not isinstance(below[10], str) or not below[10]:
                break
            purses += num(below[16])
print("PURSES\t%r" % purses)
for i, row in enumerate(rows):
    if row[8] == "Обслужено" and i + 2 < len(rows) and rows[i + 1][5] == "Остаток на начало":
        print("CLIENT\t%r\t%r\t%r\t%r\t%r" % (num(rows[i + 1][6]), num(rows[i + 2][6]), num(row[9]),
                                              num(rows[i + 2][9]), num(rows[i + 2][11])))
)PY";
  ASSERT_EQ(Run(Python + " '" + (Home / "turnover2.py").string() + "' '" + (Home / "turnover2").string() + "'",
                "turnover2.log"),
            0)
      << Text("turnover2.log");
  std::map<std::string, double> figures;
  int clients = 0;
  std::istringstream lines(Text("turnover2.log"));
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> parts = Fields(line);
    if (parts[0] == "CLIENT") {
      ++clients;
      const double start = std::stod(parts[1]), payments = std::stod(parts[2]), served = std::stod(parts[3]),
                   writeOffs = std::stod(parts[4]), end = std::stod(parts[5]);
      EXPECT_NEAR(start + payments - served - writeOffs, end, 0.005) << line;
    } else if (parts.size() == 2) {
      figures[parts[0]] = std::stod(parts[1]);
    }
  }
  EXPECT_GT(clients, 0) << Text("turnover2.log");
  auto db = DBConnect("sqlite:" + Database);
  auto rows = db->OpenQuery(
      "SELECT SUM(t.AFTER_SUMPRICE) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD JOIN CLIENT c ON c.ID = k.ID_CLIENT "
      "WHERE t.OPERATION IN (1, 4) AND c.WHO = 1 AND c.CLIENTTYPE = 0 AND t.DATEOF >= :B AND t.DATEOF <= :E",
      {{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}});
  ASSERT_TRUE(rows->Next());
  const double paid = rows->Value(0).AsDouble();
  EXPECT_GT(paid, 0);
  EXPECT_NEAR(figures["SERVICES"], paid, 0.01);
  EXPECT_NEAR(figures["LINES"], paid, 0.01);
  EXPECT_NEAR(figures["PURSES"], paid, 0.01);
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
    // Several "Итого" lines (servicings, write-offs) make the change by sales.
    figures[line.substr(0, tab)] += std::stod(line.substr(tab + 1));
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
  for (const auto& [client, blocks] : main->ClientTotals)
    for (double sum : paid.at(client)) clients += sum;
  ASSERT_FALSE(prices->ReportTotal.empty());
  EXPECT_NEAR(prices->ReportTotal.back(), clients, 0.005);
  ASSERT_FALSE(main->ReportTotal.empty());
  EXPECT_NEAR(main->ReportTotal.back(), clients, 0.005);
}

// --- Balances, acts and payment kinds ------------------------------------------------------------------

const std::string CellReader = ZK_SOURCE_DIR "/tests/e2e/xlsx_cells.py";
const char* const AllFirms = " --set rgWho=0 --set rgClientsState=0 --set chkCTCONSIGNEE=1 --set chkCTBuyer=1";

// The cells of a workbook's first sheet as openpyxl reads them: text by
// row and column (numbers as repr).
using TCells = std::map<int, std::map<int, std::string>>;

class GeneralDeskBalances : public GeneralDeskCatalogue {
 protected:
  TCells Cells(const std::string& folder, const std::string& caption) {
    std::string file;
    for (const auto& entry : fs::directory_iterator(Home / folder))
      if (entry.path().filename().string().ends_with("_" + caption + ".xlsx")) file = entry.path().string();
    EXPECT_FALSE(file.empty()) << caption << "\n" << Text("console.log");
    return CellsOf(file);
  }
  // The cells of every workbook of the caption (a report that makes one per
  // client).
  std::vector<TCells> CellsOfEach(const std::string& folder, const std::string& caption) {
    std::vector<TCells> books;
    for (const auto& entry : fs::directory_iterator(Home / folder))
      if (entry.path().filename().string().ends_with("_" + caption + ".xlsx")) books.push_back(CellsOf(entry.path()));
    EXPECT_FALSE(books.empty()) << caption << "\n" << Text("console.log");
    return books;
  }
  TCells CellsOf(const std::string& file) {
    TCells cells;
    if (file.empty()) return cells;
    EXPECT_EQ(Run(Python + " '" + CellReader + "' '" + file + "'", "cells.log"), 0) << Text("cells.log");
    std::istringstream lines(Text("cells.log"));
    std::string first;
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> parts;
      std::istringstream fields(line);
      for (std::string part; std::getline(fields, part, '\t');) parts.push_back(part);
      if (parts.size() < 5) continue;
      if (first.empty()) first = parts[1];
      if (parts[1] != first) break;
      cells[std::stoi(parts[2])][std::stoi(parts[3])] = parts[4];
    }
    return cells;
  }
  static double Num(const std::map<int, std::string>& row, int col) {
    auto it = row.find(col);
    return it == row.end() ? 0.0 : std::stod(it->second);
  }
  static std::string Str(const std::map<int, std::string>& row, int col) {
    auto it = row.find(col);
    return it == row.end() ? std::string() : it->second;
  }

  // The client's money (account and card purses) up to the moment, both
  // ends included, or strictly before it.
  double Money(int client, TDateTime moment, bool before = false) const {
    auto db = DBConnect("sqlite:" + Database);
    const std::string cmp = before ? "<" : "<=";
    return db
        ->Scalar("SELECT COALESCE((SELECT SUM(AMOUNT) FROM PAYMENT WHERE ID_CLIENT = :C AND DATEOF " + cmp +
                     " :M), 0) - COALESCE((SELECT SUM(CASE WHEN OPERATION = 3 THEN AMOUNT ELSE AFTER_SUMPRICE END) "
                     "FROM TRN WHERE ID_CLIENT = :C AND OPERATION IN (1, 3, 4) AND DATEOF " + cmp + " :M), 0)",
                 {{"C", client}, {"M", Variant(moment)}})
        .AsDouble();
  }
  // Within the exact period, for three firms that have servicings in it: a
  // card write-off each (1 000,50, 1 111,50, 1 222,50 on 01.03.2024 from
  // 12:00), and for the first of them a return one minute after the
  // period's start, before any of its sales; the purses follow.
  void AddExactPeriodOperations() const {
    auto db = DBConnect("sqlite:" + Database);
    std::vector<std::pair<int, int>> firms;  // a firm's first servicing in the period and its card
    auto rows = db->OpenQuery(
        "SELECT MIN(t.ID) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT WHERE c.WHO = 1 "
        "AND t.OPERATION = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E GROUP BY c.ID ORDER BY c.ID",
        {{"B", Variant(ExactBegin)}, {"E", Variant(ExactEnd)}});
    while (rows->Next() && firms.size() < 3) firms.emplace_back(rows->Value(0).AsInteger(), 0);
    ASSERT_EQ(firms.size(), 3u);
    const std::string columns =
        "ID, DATEOF, OPERATION, ID_CARD, ID_CLIENT, ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, ID_SERVICE, ID_PAY, "
        "ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, AMOUNT, BEFORE_PRICE, AFTER_PRICE, BEFORE_SUMPRICE, AFTER_DISCOUNT, "
        "AFTER_SUMPRICE, POS_PRICE, POS_SUMPRICE, ID_CURRENCY, POS_PRICE_IN_CURRENCY, POS_SUM_IN_CURRENCY";
    for (size_t i = 0; i < firms.size(); ++i) {
      const double amount = 1000.5 + 111.0 * double(i);
      db->ExecSQL("INSERT INTO TRN (" + columns + ") SELECT (SELECT MAX(ID) + 1 FROM TRN), :D, 3, ID_CARD, ID_CLIENT, "
                  "ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, 1, ID_PAY, ID_TARIFF, 0, IS_ONLINE, :A, 1, 1, :A, 0, "
                  ":A, 1, :A, 1, 1, :A FROM TRN WHERE ID = :T",
                  {{"D", Variant(EncodeDateTime(2024, 3, 1, 12, int(i), 0, 0))}, {"A", amount}, {"T", firms[i].first}});
      db->ExecSQL("UPDATE PURSE SET BALANCE = ROUND(BALANCE - :A, 2) WHERE ID_SERVICE = 1 AND ID_CARD = "
                  "(SELECT ID_CARD FROM TRN WHERE ID = :T)",
                  {{"A", amount}, {"T", firms[i].first}});
    }
    db->ExecSQL("INSERT INTO TRN (" + columns + ") SELECT (SELECT MAX(ID) + 1 FROM TRN), :D, 4, ID_CARD, ID_CLIENT, "
                "ID_EMITENT, ID_POS, NUM_TERMINAL, ID_WORKLINE, ID_SERVICE, ID_PAY, ID_TARIFF, IS_FIX_PRICE, IS_ONLINE, "
                "-AMOUNT, BEFORE_PRICE, AFTER_PRICE, -BEFORE_SUMPRICE, -AFTER_DISCOUNT, -AFTER_SUMPRICE, POS_PRICE, "
                "-POS_SUMPRICE, ID_CURRENCY, POS_PRICE_IN_CURRENCY, -POS_SUM_IN_CURRENCY FROM TRN WHERE ID = :T",
                {{"D", Variant(EncodeDateTime(2024, 2, 15, 10, 31, 0, 0))}, {"T", firms[0].first}});
    db->ExecSQL("UPDATE PURSE SET BALANCE = ROUND(BALANCE + (SELECT AFTER_SUMPRICE FROM TRN WHERE ID = :T), 2) "
                "WHERE ID_SERVICE = 1 AND ID_CARD = (SELECT ID_CARD FROM TRN WHERE ID = :T)",
                {{"T", firms[0].first}});
    db->Commit();
  }

  double Scalar(const std::string& sql, int client) const {
    auto db = DBConnect("sqlite:" + Database);
    return db->Scalar(sql, {{"C", client}, {"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}}).AsDouble();
  }
};

// Report 0 over every firm: each row keeps opening + top-ups - sales -
// write-offs + corrections = closing; the money rows agree with the
// payments and the balances taken from the tables; the next quarter opens
// with this one's closing balances; the layout with card balances apart
// splits the same money between the account and the cards.
TEST_F(GeneralDeskBalances, ClientTotalsKeepTheBalanceIdentityAndAgreeWithTheTables) {
  ASSERT_EQ(RunReports({0}, "q1", AllFirms), 0) << Text("console.log");
  fs::create_directories(Home / "q2");
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run GeneralDesk --report 0 --check all --period "
                "'01.04.2024 00:00:00;30.06.2024 23:59:59' --mode save --folder '" + (Home / "q2").string() + "'" +
                AllFirms),
            0);
  ASSERT_EQ(RunReports({0}, "wide", std::string(AllFirms) + " --set chkPlusSelectRemainder=1"), 0)
      << Text("console.log");
  constexpr int ColA = 1, ColH = 8, ColI = 9, ColJ = 10, ColK = 11, ColN = 14, ColO = 15;
  auto money = [](const TCells& cells) {
    std::map<int, std::map<int, std::string>> rows;  // client -> its row of the money service
    bool inMoney = false;
    for (const auto& [r, row] : cells) {
      const std::string a = Str(row, ColA);
      if (a.rfind("Услуга: ", 0) == 0) inMoney = a == "Услуга: Рубли (руб)";
      if (inMoney && !a.empty() && std::isdigit(static_cast<unsigned char>(a[0]))) rows[int(std::stod(a))] = row;
    }
    return rows;
  };
  const TCells q1 = Cells("q1", "Итог_по_клиентам");
  int detail = 0;
  for (const auto& [r, row] : q1) {
    const std::string a = Str(row, ColA);
    if (a.empty() || !std::isdigit(static_cast<unsigned char>(a[0]))) continue;
    ++detail;
    EXPECT_NEAR(Num(row, ColO), Num(row, ColH) + Num(row, ColI) - Num(row, ColJ) - Num(row, ColK) + Num(row, ColN),
                0.005)
        << "row " << r;
  }
  EXPECT_GT(detail, 3);
  const auto rows1 = money(q1), rows2 = money(Cells("q2", "Итог_по_клиентам"));
  ASSERT_FALSE(rows1.empty());
  for (const auto& [client, row] : rows1) {
    SCOPED_TRACE(client);
    EXPECT_NEAR(Num(row, ColH), Money(client, PeriodBegin, true), 0.005);
    EXPECT_NEAR(Num(row, ColO), Money(client, PeriodEnd), 0.005);
    EXPECT_NEAR(Num(row, ColI),
                Scalar("SELECT COALESCE(SUM(AMOUNT), 0) FROM PAYMENT WHERE ID_CLIENT = :C AND DATEOF >= :B "
                       "AND DATEOF <= :E", client),
                0.005);
    if (rows2.count(client)) {
      EXPECT_NEAR(Num(rows2.at(client), ColH), Num(row, ColO), 0.005);
    }
  }
  const auto wide = money(Cells("wide", "Итог_по_клиентам"));
  ASSERT_EQ(wide.size(), rows1.size());
  for (const auto& [client, row] : wide) {
    SCOPED_TRACE(client);
    // Account: opening H, top-ups I, moved onto the cards K, sales L,
    // closing N; cards: opening O, top-ups P, sales Q, write-offs R, closing T.
    EXPECT_NEAR(Num(row, 14), Num(row, 8) + Num(row, 9) - Num(row, 11) - Num(row, 12), 0.005);
    EXPECT_NEAR(Num(row, 20), Num(row, 15) + Num(row, 16) - Num(row, 17) - Num(row, 18), 0.005);
    EXPECT_NEAR(Num(row, 14) + Num(row, 20), Num(rows1.at(client), ColO), 0.005);
  }
}

// Report 9 per firm: the opening balance, the turnover and the closing
// balance of each act agree with one another and with the tables; report
// 21's total is what the firms paid less what they had written off in the
// quarter.
TEST_F(GeneralDeskBalances, ActsAndPaymentKindsAgreeWithTheTables) {
  ASSERT_EQ(RunReports({9, 21, 32}, "acts",
                       std::string(AllFirms) + " --set RadioGroupSERVICE=2 --set chkLinkPayment=1 --set chkShowTotal=1"),
            0)
      << Text("console.log");
  const TCells act = Cells("acts", "Акт_сверки");
  int client = 0, acts = 0;
  double opening = 0, debit = 0, credit = 0;
  for (const auto& [r, row] : act) {
    const std::string a = Str(row, 1);
    if (a.rfind("Клиент: ", 0) == 0) {
      auto db = DBConnect("sqlite:" + Database);
      client = db->Scalar("SELECT ID FROM CLIENT WHERE NAME = :N", {{"N", a.substr(strlen("Клиент: "))}}).AsInteger();
    } else if (a == "Сальдо на 01.01.2024 00:00:00") {
      opening = Num(row, 6) - Num(row, 5);
      EXPECT_NEAR(opening, Money(client, PeriodBegin, true), 0.005) << client;
    } else if (a == "Обороты за период") {
      debit = Num(row, 5);
      credit = Num(row, 6);
      EXPECT_NEAR(Num(row, 7), credit, 0.005);
    } else if (a == "Сальдо на 31.03.2024 23:59:59") {
      ++acts;
      const double closing = Num(row, 6) - Num(row, 5);
      EXPECT_NEAR(closing, opening + credit - debit, 0.005) << client;
      EXPECT_NEAR(closing, Money(client, PeriodEnd), 0.005) << client;
    } else if (a.rfind("Оплата, п/п № ", 0) == 0) {
      EXPECT_NE(a.find(" от "), std::string::npos) << a;
    }
  }
  EXPECT_GT(acts, 3);

  const TCells kinds = Cells("acts", "Отчет_по_видам_платежей");
  double total = -1;
  for (const auto& [r, row] : kinds)
    if (Str(row, 1) == "Итого по отчету") total = Num(row, 8);
  auto db = DBConnect("sqlite:" + Database);
  const double expected =
      db->Scalar("SELECT COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT "
                 "WHERE c.WHO = 1 AND p.DATEOF >= :B AND p.DATEOF <= :E), 0) - COALESCE((SELECT SUM(t.AMOUNT) "
                 "FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT WHERE c.WHO = 1 AND t.OPERATION = 3 "
                 "AND t.DATEOF >= :B AND t.DATEOF <= :E), 0)",
                 {{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}})
          .AsDouble();
  EXPECT_NEAR(total, expected, 0.005);

  // Report 32 per firm: what it paid, what its cards had written off, the
  // sum of what it was delivered, and its closing balance as the issuer's
  // debt less its own; every act reconciles: opening + paid - goods -
  // written off = closing.
  client = 0;
  int certificates = 0, withWriteOffs = 0;
  double paid = 0, clientDebt = 0, openingDebt = 0, goods = 0, writtenOff = 0;
  for (const auto& [r, row] : Cells("acts", "Акт_приема-передачи_и_сверки_расчетов")) {
    const std::string a = Str(row, 1);
    if (a.rfind("Долг покупателя на начало", 0) == 0) {
      openingDebt = -Num(row, 7);
    } else if (a.rfind("Долг поставщика на начало", 0) == 0) {
      openingDebt += Num(row, 7);
    } else if (a.rfind("Списано с карт покупателя", 0) == 0) {
      writtenOff = Num(row, 7);
      if (writtenOff != 0) ++withWriteOffs;
      EXPECT_NEAR(writtenOff, Scalar("SELECT COALESCE(SUM(AMOUNT), 0) FROM TRN WHERE ID_CLIENT = :C AND OPERATION = 3 "
                                     "AND DATEOF >= :B AND DATEOF <= :E", client),
                  0.005)
          << client;
    } else if (a.rfind("Покупатель: ", 0) == 0) {
      client = db->Scalar("SELECT ID FROM CLIENT WHERE NAME = :N", {{"N", a.substr(strlen("Покупатель: "))}})
                   .AsInteger();
    } else if (a.rfind("Оплачено покупателем", 0) == 0) {
      paid = Num(row, 7);
      EXPECT_NEAR(paid, Scalar("SELECT COALESCE(SUM(AMOUNT), 0) FROM PAYMENT WHERE ID_CLIENT = :C AND DATEOF >= :B "
                               "AND DATEOF <= :E", client),
                  0.005);
    } else if (a == "Итого") {
      goods = Num(row, 8);
      EXPECT_NEAR(Num(row, 8),
                  Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM TRN WHERE ID_CLIENT = :C AND OPERATION IN (1, 4) "
                         "AND DATEOF >= :B AND DATEOF <= :E", client),
                  0.005)
          << client;
    } else if (a.rfind("Долг покупателя на конец", 0) == 0) {
      clientDebt = Num(row, 7);
    } else if (a.rfind("Долг поставщика на конец", 0) == 0) {
      ++certificates;
      EXPECT_NEAR(Num(row, 7) - clientDebt, Money(client, PeriodEnd), 0.005) << client;
      EXPECT_NEAR(openingDebt + paid - goods - writtenOff, Num(row, 7) - clientDebt, 0.005) << client;
    }
  }
  EXPECT_GT(certificates, 3);
  EXPECT_GT(withWriteOffs, 0);
}

// Reports 10, 11, 16 and 44 over every firm: the money at the moment, the
// sales of the window's period, the cash payments and the tariffs agree
// with the tables.
TEST_F(GeneralDeskBalances, SimpleBalanceReportsAgreeWithTheTables) {
  ASSERT_EQ(RunReports({10, 11, 16, 44, 25}, "simple", std::string(AllFirms) + " --set chkDetalSrv=0"), 0)
      << Text("console.log");
  auto db = DBConnect("sqlite:" + Database);
  const TDBParams period{{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}};
  auto total = [&](const TCells& cells, int col) {
    for (const auto& [r, row] : cells)
      if (Str(row, 1) == "Итого по отчету") return Num(row, col);
    ADD_FAILURE() << "no report total";
    return 0.0;
  };
  // Report 10 as of now: every firm's money, as the issuer's debt less the client's.
  const TCells remainder = Cells("simple", "Остаток_на_р_счетах_клиентов");
  EXPECT_NEAR(total(remainder, 5) - total(remainder, 4),
              db->Scalar("SELECT COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT "
                         "WHERE c.WHO = 1), 0) - COALESCE((SELECT SUM(CASE WHEN t.OPERATION = 3 THEN t.AMOUNT "
                         "ELSE t.AFTER_SUMPRICE END) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT WHERE c.WHO = 1 "
                         "AND t.OPERATION IN (1, 3, 4)), 0)")
                  .AsDouble(),
              0.01);
  // Report 11: the first period is the window's.
  EXPECT_NEAR(total(Cells("simple", "Анализ_расходов_клиентов_за_периоды"), 5),
              db->Scalar("SELECT SUM(t.AFTER_SUMPRICE) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                         "WHERE c.WHO = 1 AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E",
                         period)
                  .AsDouble(),
              0.01);
  // Report 16 with the page's default purpose.
  EXPECT_NEAR(total(Cells("simple", "Оборот_по_счетам_клиентов_за_наличный_расчет"), 5),
              db->Scalar("SELECT SUM(p.AMOUNT) FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT "
                         "JOIN PAYMENT_DOC d ON d.ID_PAYMENT = p.ID WHERE c.WHO = 1 AND d.DESCRIPTION = 'Наличные' "
                         "AND p.DATEOF >= :B AND p.DATEOF <= :E",
                         period)
                  .AsDouble(),
              0.01);
  // Report 25: each purse's listed operations add up to the firms' card
  // top-ups and write-offs of the period (the money purses' in money, the
  // fixed-price purses' at their fixed price); each purse's balance moves
  // by its figures.
  double topUps = 0, writeOffs = 0;
  int purses = 0;
  for (const auto& [r, row] : Cells("simple", "Пополнения_и_списания_кошельков_карт_в_ZK")) {
    if (Str(row, 1).rfind("Итого по операциям кошелька", 0) == 0) {
      topUps += Num(row, 10);
      writeOffs += Num(row, 11);
      ++purses;
    }
  }
  EXPECT_GT(purses, 3);
  for (const auto& [operation, expected] : {std::pair{2, topUps}, std::pair{3, -writeOffs}})
    EXPECT_NEAR(expected,
                db->Scalar("SELECT COALESCE(SUM(t.AMOUNT), 0) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                           "WHERE c.WHO = 1 AND t.OPERATION = :O AND t.DATEOF >= :B AND t.DATEOF <= :E",
                           {{"O", operation}, {"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}})
                        .AsDouble() +
                    db->Scalar("SELECT COALESCE(SUM(f.AFTER_SUMPRICE), 0) FROM CARD_FP_MOVE f "
                               "JOIN CLIENT c ON c.ID = f.ID_CLIENT WHERE c.WHO = 1 "
                               "AND CASE WHEN f.OPERATION IN (2, 24) THEN 2 WHEN f.OPERATION = 25 THEN 3 END = :O "
                               "AND f.DATEOF >= :B AND f.DATEOF <= :E",
                               {{"O", operation}, {"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}})
                        .AsDouble(),
                0.01)
        << operation;
  // Report 44: a row per firm and tariff.
  int tariffs = 0;
  for (const auto& [r, row] : Cells("simple", "Тарифы_клиентов_ЛСК"))
    if (r > 6 && !Str(row, 3).empty() && std::isdigit(static_cast<unsigned char>(Str(row, 3)[0]))) ++tariffs;
  EXPECT_EQ(tariffs, db->Scalar("SELECT COUNT(*) FROM CLIENT_TARIFF t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                                "WHERE c.WHO = 1").AsInteger());
}

// Reports 17, 18 and 19 as of 10 January 2024, when some firms have spent
// more than they paid: each debt is the firm's money below or above zero
// from the tables, in exactly one age bucket; with the "current" debt of
// the first week the overdue and current parts add up to the debt.
TEST_F(GeneralDeskBalances, DebtsByAgeAgreeWithTheTables) {
  const TDateTime moment = EncodeDateTime(2024, 1, 10, 12, 0, 0, 0);
  const std::string date = "'10.01.2024 12:00:00'";
  ASSERT_EQ(RunReports({17, 18, 19, 36, 37}, "debts",
                       std::string(AllFirms) + " --set dtsAccountsReceivable=" + date +
                           " --set dtsAccountsReceivable2=" + date + " --set dtsAccountsPayable=" + date +
                           " --set dtsAccountsReceivable3=" + date + " --set dtsAccountsPayable2=" + date +
                           " --set edtNumber1=41 --set edtNumber2=A-7"),
            0)
      << Text("console.log");
  ASSERT_EQ(RunReports({17}, "current",
                       std::string(AllFirms) + " --set dtsAccountsReceivable=" + date +
                           " --set chbUseCurrentDebit=1 --set 'dtsAccountsReceivablePeriod=01.01.2024;07.01.2024'"),
            0)
      << Text("console.log");
  double owed = 0, owing = 0;
  {
    auto db = DBConnect("sqlite:" + Database);
    auto firms = db->OpenQuery("SELECT ID FROM CLIENT WHERE WHO = 1");
    std::vector<int> ids;
    while (firms->Next()) ids.push_back(firms->Value(0).AsInteger());
    for (int id : ids) {
      const double money = Money(id, moment);
      (money < 0 ? owed : owing) += std::fabs(money);
    }
  }
  ASSERT_GT(owed, 0);
  constexpr int ColK = 11, ColL = 12, ColM = 13, ColT = 20, ColV = 22;
  auto check = [&](const TCells& cells, int debtCol, double expected, const std::string& what) {
    SCOPED_TRACE(what);
    double total = 0;
    int rows = 0;
    for (const auto& [r, row] : cells) {
      if (r < 9 || Str(row, 1).rfind("[", 0) != 0) continue;
      ++rows;
      total += Num(row, debtCol);
      int buckets = 0;
      double inBucket = 0;
      for (int col = ColM; col <= ColV; ++col)
        if (col != 21 && Num(row, col) != 0) {
          ++buckets;
          inBucket = Num(row, col);
        }
      EXPECT_LE(buckets, 1) << r;
      if (Num(row, debtCol) != 0) {
        EXPECT_NEAR(inBucket, Num(row, debtCol), 0.005) << r;
      }
    }
    EXPECT_GT(rows, 0);
    EXPECT_NEAR(total, expected, 0.01);
    (void)ColT;
  };
  check(Cells("debts", "Дебиторская_задолженность"), ColL, owed, "receivable");
  check(Cells("debts", "Дебиторская_задолженность-2"), ColL, owed, "receivable 2");
  check(Cells("debts", "Кредиторская_задолженность"), ColL, owing, "payable");
  // The statements: the same debts, under the numbers given.
  for (const auto& [caption, expected, number] :
       {std::tuple{"Дебиторская_задолженность-3", owed, "41"}, std::tuple{"Кредиторская_задолженность-2", owing, "A-7"}}) {
    SCOPED_TRACE(caption);
    double total = -1;
    bool numbered = false;
    for (const auto& [r, row] : Cells("debts", caption)) {
      if (Str(row, 1) == "Итого по отчету") total = Num(row, 2);
      numbered = numbered || Str(row, 1).rfind(std::string("Документ № ") + number + " от ", 0) == 0;
    }
    EXPECT_NEAR(total, expected, 0.01);
    EXPECT_TRUE(numbered);
  }
  // The current debt (column J) and the overdue one (K) make the debt.
  double parts = 0;
  for (const auto& [r, row] : Cells("current", "Дебиторская_задолженность"))
    if (r >= 9 && Str(row, 1).rfind("[", 0) == 0) parts += Num(row, 10) + Num(row, ColK);
  EXPECT_NEAR(parts, owed, 0.01);
}

// Reports 12, 13, 14, 41 and 15 over every firm for the first quarter
// (report 14's second period the second quarter): the turnover-balance
// sheet's closing balances are the firms' money by the tables; the
// settlement check lists the firms' payments under the issuer's name; the
// two-period report's money rows open with the tables' money before each
// period, the second period with the first one's closing balance, and keep
// the balance identity; the daily balances end with the firms' money; the
// bonuses are those of the services' rates.
TEST_F(GeneralDeskBalances, BalanceSheetsOfOneAndTwoPeriodsAgreeWithTheTables) {
  ASSERT_EQ(RunReports({12, 13, 14, 41, 15}, "sheets",
                       std::string(AllFirms) + " --set chkRepSaldoForPeriodTotalSumm=1 --set "
                                               "'sdtSecondPeriod=01.04.2024 00:00:00;30.06.2024 23:59:59'"),
            0)
      << Text("console.log");
  auto db = DBConnect("sqlite:" + Database);
  const TDBParams period{{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}};
  // Report 12 without the client's number, online data and overdraft: the
  // closing debit and credit are columns I and J.
  double debit = -1, credit = -1;
  for (const auto& [r, row] : Cells("sheets", "Оборотно-сальдовая_ведомость"))
    if (Str(row, 1) == "Итого по отчету") {
      debit = Num(row, 9);
      credit = Num(row, 10);
    }
  ASSERT_GE(debit, 0);
  EXPECT_NEAR(credit - debit,
              db->Scalar("SELECT COALESCE(SUM(m.ACC + m.CARD), 0) FROM V_CLIENT_MONEY_MOVE m JOIN CLIENT c "
                         "ON c.ID = m.ID_CLIENT WHERE c.WHO = 1 AND m.DATEOF <= :E",
                         {{"E", Variant(PeriodEnd)}})
                  .AsDouble(),
              0.01);

  // Report 13: the issuer in the title; the payments' sums in service 1's
  // sum column (E).
  const TCells settlement = Cells("sheets", "Сверка_расчетов");
  ASSERT_FALSE(settlement.empty());
  const std::string title = Str(settlement.begin()->second, 1);
  EXPECT_EQ(title.rfind("Сверка расчетов ", 0), 0u) << title;
  EXPECT_NE(title.find(" с клиентами ("), std::string::npos) << title;
  std::string kind;
  double payments = 0;
  for (const auto& [r, row] : settlement) {
    const std::string a = Str(row, 1);
    if (a == "Оплата" || a == "Реализация" || a == "Возврат" || a == "Списание") kind = a;
    else if (a.rfind("Клиент: ", 0) == 0 || a.rfind("Итого", 0) == 0) kind.clear();
    else if (kind == "Оплата" && r > 8) payments += Num(row, 5);
  }
  EXPECT_NEAR(payments,
              db->Scalar("SELECT COALESCE(SUM(p.AMOUNT), 0) FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT "
                         "WHERE c.WHO = 1 AND p.ID_SERVICE = 1 AND p.DATEOF >= :B AND p.DATEOF <= :E",
                         period)
                  .AsDouble(),
              0.01);

  // Report 14: A the client's number, B the period, E opening, F top-ups,
  // G write-offs, H sales, K corrections, L closing.
  std::map<std::pair<int, int>, std::pair<double, double>> money;  // (client, period) -> (opening, closing)
  bool inMoney = false;
  int detail = 0;
  for (const auto& [r, row] : Cells("sheets", "Итоги_клиентов_по_периодам")) {
    const std::string a = Str(row, 1), b = Str(row, 2);
    if (a.rfind("Услуга: ", 0) == 0) inMoney = a == "Услуга: Рубли (руб)";
    if (b.rfind("Период ", 0) != 0 || a.empty()) continue;
    ++detail;
    EXPECT_NEAR(Num(row, 12), Num(row, 5) + Num(row, 6) - Num(row, 8) - Num(row, 7) + Num(row, 11), 0.005) << r;
    if (inMoney) money[{int(std::stod(a)), std::stoi(b.substr(strlen("Период ")))}] = {Num(row, 5), Num(row, 12)};
  }
  EXPECT_GT(detail, 3);
  int clients = 0;
  for (const auto& [key, figures] : money) {
    if (key.second != 1) continue;
    ++clients;
    SCOPED_TRACE(key.first);
    EXPECT_NEAR(figures.first, Money(key.first, PeriodBegin, true), 0.005);
    EXPECT_NEAR(figures.second, Money(key.first, PeriodEnd), 0.005);
    if (money.count({key.first, 2})) {
      EXPECT_NEAR(money.at({key.first, 2}).first, figures.second, 0.005);
    }
  }
  EXPECT_GT(clients, 3);

  // Report 41: a column per day of the quarter (E to CQ); on the last day
  // each firm's account and cards make its money at the quarter's end.
  constexpr int LastDay = 5 + 90;
  int blocks = 0;
  const TCells daily = Cells("sheets", "Ежедневные_остатки_на_счетах_и_картах");
  for (const auto& [r, row] : daily) {
    if (Str(row, 3) != "на счете") continue;
    ++blocks;
    const int client = int(std::stod(Str(row, 1)));
    ASSERT_TRUE(daily.count(r + 1));
    EXPECT_NEAR(Num(row, LastDay) + Num(daily.at(r + 1), LastDay), Money(client, PeriodEnd), 0.005) << client;
    EXPECT_EQ(Str(row, LastDay + 1), "");
  }
  EXPECT_GT(blocks, 3);

  // Report 15 over every service: the bonuses of the firms' bonus cards at
  // the services' rates, signed as the issuer counts the servicings.
  double bonus = -1;
  for (const auto& [r, row] : Cells("sheets", "Накопленные_бонусы"))
    if (Str(row, 1) == "Итого бонусов по отчету") bonus = Num(row, 6);
  EXPECT_NEAR(bonus,
              db->Scalar("SELECT COALESCE(SUM(v.AMOUNT * r.RATE), 0) FROM V_SERVICING_TRN v JOIN CARD_BONUS_RATE r "
                         "ON r.ID_SERVICE = v.ID_SERVICE WHERE v.WHO = 1 AND v.DATEOF >= :B AND v.DATEOF <= :E "
                         "AND v.ID_CARD IN (SELECT ID_CARD FROM CARD_BONUS_PURSE)",
                         period)
                  .AsDouble(),
              0.01);
  EXPECT_NE(bonus, 0.0);
}

// Report 43 with service detail over every firm and both outlet groups
// (chosen in the picker from an answers file), by outlet, with client
// blocks: each firm's total is what it paid at the outlets of each group,
// and its block by service adds up to it.
TEST_F(GeneralDeskBalances, AgentReportByServiceAgreesWithTheTables) {
  std::ofstream(Home / "groups.txt") << "picker *\n";
  fs::create_directories(Home / "agent");
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' --answers '" + (Home / "groups.txt").string() +
                "' run GeneralDesk --report 43 --check all --period '" + Period + "' --mode save --folder '" +
                (Home / "agent").string() + "'" + AllFirms +
                " --set edpanAgPOSGroups=click --set chkAgPOSDet=1 --set chkAgClientTotal=1"),
            0)
      << Text("console.log");
  auto db = DBConnect("sqlite:" + Database);
  const std::string prefix = "Итого по клиенту ";
  int clients = 0;
  const TCells cells = Cells("agent", "Отчет_агента");
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    const std::string a = Str(it->second, 1);
    if (a.rfind(prefix, 0) != 0) continue;
    ++clients;
    const std::string name = a.substr(prefix.size());
    const double paid =
        db->Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi "
                   "ON gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN CLIENT c ON c.ID = v.ID_CLIENT "
                   "WHERE c.NAME = :N AND v.DATEOF >= :B AND v.DATEOF <= :E",
                   {{"N", name}, {"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}})
            .AsDouble();
    EXPECT_NEAR(Num(it->second, 11), paid, 0.01) << name;
    double block = 0;
    for (auto next = std::next(it); next != cells.end() && Str(next->second, 1).empty(); ++next)
      if (!Str(next->second, 7).empty() && Str(next->second, 7) != "Итого по услугам:") block += Num(next->second, 11);
    EXPECT_NEAR(block, paid, 0.01) << name;
  }
  EXPECT_GT(clients, 3);
}

}  // namespace

// Report 30 over every firm, the first firm attached to all three
// compensation tariffs (the third inactively): each workbook lists, under
// its client's row, exactly the attachments of the tables that the activity
// boxes let through, with "+" for active ones, and only for firms with more
// such tariffs than the limit; a limit no firm exceeds leaves no data.
TEST_F(GeneralDeskBalances, CompensationTariffsListTheFirmsAttachmentsByActivityAndLimit) {
  auto db = DBConnect("sqlite:" + Database);
  const int first = db->Scalar("SELECT MIN(ID_CLIENT) FROM DTARIF_CLIENT WHERE ID_DTARIF = 1 AND ACTIVE = 1").AsInteger();
  db->ExecSQL("INSERT INTO DTARIF_CLIENT (ID_DTARIF_CLIENT, ID_DTARIF, ID_CLIENT, WHO, ACTIVE) "
              "SELECT MAX(ID_DTARIF_CLIENT) + 1, 2, :C, 2, 1 FROM DTARIF_CLIENT",
              {{"C", first}});
  db->ExecSQL("INSERT INTO DTARIF_CLIENT (ID_DTARIF_CLIENT, ID_DTARIF, ID_CLIENT, WHO, ACTIVE) "
              "SELECT MAX(ID_DTARIF_CLIENT) + 1, 3, :C, 2, 0 FROM DTARIF_CLIENT",
              {{"C", first}});
  db->Commit();
  using TRow = std::tuple<int, int, std::string, std::string>;  // client, tariff, its name, activity mark
  struct TCase {
    const char* Options;
    int Activity, Limit;
  };
  const TCase cases[] = {{"", 2, 0},
                         {" --set chkClientNoActiveInTarif=0", 1, 0},
                         {" --set chkClientActiveInTarif=0", 0, 0},
                         {" --set seTarifCounter=2", 2, 2},
                         {" --set seTarifCounter=3", 2, 3}};
  int n = 0;
  for (const TCase& c : cases) {
    const std::string folder = "tariffs" + std::to_string(++n);
    SCOPED_TRACE(folder + c.Options);
    // What the tables say.
    std::map<int, std::vector<TRow>> attached;
    auto rows = db->OpenQuery(
        "SELECT dc.ID_CLIENT, t.ID_DTARIF, t.NAME, dc.ACTIVE FROM DTARIF_CLIENT dc "
        "JOIN CLIENT c ON c.ID = dc.ID_CLIENT JOIN DTARIF t ON t.ID_DTARIF = dc.ID_DTARIF "
        "WHERE c.WHO = 1 AND (:A = 2 OR (:A = 1 AND dc.ACTIVE <> 0) OR (:A = 0 AND dc.ACTIVE = 0)) "
        "ORDER BY dc.ID_CLIENT, t.ID_DTARIF",
        {{"A", c.Activity}});
    while (rows->Next())
      attached[rows->Value(0).AsInteger()].emplace_back(rows->Value(0).AsInteger(), rows->Value(1).AsInteger(),
                                                        rows->Value(2).AsString(),
                                                        rows->Value(3).AsInteger() != 0 ? "+" : "-");
    std::vector<TRow> expected;
    for (const auto& [client, list] : attached)
      if (int(list.size()) > c.Limit) expected.insert(expected.end(), list.begin(), list.end());

    ASSERT_EQ(RunReports({30}, folder, std::string(AllFirms) + c.Options), 0) << Text("console.log");
    if (expected.empty()) {
      EXPECT_NE(Text("console.log").find("Нет данных для отчета"), std::string::npos) << Text("console.log");
      EXPECT_TRUE(fs::is_empty(Home / folder));
      continue;
    }
    // What the workbook says: a client row (number and name), then its tariffs.
    std::vector<TRow> listed;
    int client = 0;
    for (const auto& [r, row] : Cells(folder, "Тарифы_компенсаций")) {
      if (r <= 4) continue;
      if (!Str(row, 2).empty() && !Str(row, 1).empty()) client = int(Num(row, 1));
      else if (!Str(row, 3).empty()) listed.emplace_back(client, int(Num(row, 3)), Str(row, 4), Str(row, 5));
    }
    EXPECT_EQ(listed, expected);
  }
}

// Card turnover 2's first-service block under either sign of values of the
// issuer: what was sold is what the clients' servicings cost, above 0, and
// start + top-ups - sold = end.
TEST_F(GeneralDeskBalances, CardTurnover2ShowsWhatWasSoldUnderEitherSignOfValues) {
  auto db = DBConnect("sqlite:" + Database);
  const double cost =
      db->Scalar("SELECT SUM(t.AFTER_SUMPRICE) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
                 "WHERE c.WHO = 1 AND c.CLIENTTYPE = 0 AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E",
                 {{"B", Variant(PeriodBegin)}, {"E", Variant(PeriodEnd)}})
          .AsDouble();
  ASSERT_GT(cost, 0);
  for (int mark : {1, 0}) {
    SCOPED_TRACE(mark);
    db->ExecSQL("UPDATE EMITENT SET MARK = :M WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)",
                {{"M", mark}});
    db->Commit();
    const std::string folder = "sold" + std::to_string(mark);
    ASSERT_EQ(RunReports({28}, folder, " --set chkSumFirstSrvice=1"), 0) << Text("console.log");
    const TCells cells = Cells(folder, "Оборот_по_картам-2");
    double sold = 0;
    int blocks = 0;
    for (const auto& [r, row] : cells) {
      if (Str(row, 8) != "Реализовано") continue;
      ++blocks;
      sold += Num(row, 9);
      ASSERT_TRUE(cells.count(r - 2) && cells.count(r - 1) && cells.count(r + 1));
      EXPECT_NEAR(Num(cells.at(r - 2), 9) + Num(cells.at(r - 1), 9) - Num(row, 9), Num(cells.at(r + 1), 9), 0.01);
    }
    EXPECT_GT(blocks, 0);
    EXPECT_NEAR(sold, cost, 0.01);
  }
}

// --- Figures client by client over exact times -----------------------------------------------------------

namespace {

// A date-time cell as openpyxl prints it ("2024-02-15T10:30:00").
TDateTime IsoMoment(const std::string& Text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (std::sscanf(Text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3) return TDateTime(0.0);
  return EncodeDateTime(y, mo, d, h, mi, s, 0);
}

std::string Trimmed(const std::string& Text) {
  const size_t first = Text.find_first_not_of(' '), last = Text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : Text.substr(first, last - first + 1);
}

// The client id of a caption "[id] name".
int CaptionId(const std::string& Text) { return Text.rfind("[", 0) == 0 ? std::atoi(Text.c_str() + 1) : 0; }

}  // namespace

// Report 13 over every firm and exact times, with card write-offs and a
// return before a firm's first sale added: each kind of operation has a
// heading of its own, each heading stands over exactly the client's
// operations of its kind, and the money column of the client's total is
// its payments less its write-offs, client by client.
TEST_F(GeneralDeskBalances, SettlementCheckHeadsEveryKindByItsKeyAndSubtractsWriteOffs) {
  AddExactPeriodOperations();
  ASSERT_EQ(RunReports({13}, "settlement", AllFirms, ExactPeriod), 0) << Text("console.log");
  auto db = DBConnect("sqlite:" + Database);
  const TDBParams period{{"B", Variant(ExactBegin)}, {"E", Variant(ExactEnd)}};
  // Per client: its operations by kind, and its payments less write-offs of
  // the money service, as a signature; the signatures of one name together.
  std::map<std::string, std::vector<std::string>> expected;
  int returnFirst = 0;
  {
    auto rows = db->OpenQuery(
        "SELECT c.ID, c.NAME, "
        "(SELECT COUNT(*) FROM PAYMENT p WHERE p.ID_CLIENT = c.ID AND p.DATEOF >= :B AND p.DATEOF <= :E), "
        "(SELECT COUNT(*) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E), "
        "(SELECT COUNT(*) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION = 3 AND t.DATEOF >= :B AND t.DATEOF <= :E), "
        "(SELECT COUNT(*) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION = 4 AND t.DATEOF >= :B AND t.DATEOF <= :E), "
        "COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p WHERE p.ID_CLIENT = c.ID AND p.ID_SERVICE = 1 "
        "AND p.DATEOF >= :B AND p.DATEOF <= :E), 0) - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t WHERE t.ID_CLIENT = c.ID "
        "AND t.OPERATION = 3 AND t.ID_SERVICE = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E), 0), "
        "(SELECT MIN(t.OPERATION) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION IN (1, 4) AND t.DATEOF = "
        "(SELECT MIN(u.DATEOF) FROM TRN u WHERE u.ID_CLIENT = c.ID AND u.OPERATION IN (1, 4) AND u.DATEOF >= :B "
        "AND u.DATEOF <= :E)) "
        "FROM CLIENT c WHERE c.WHO = 1",
        period);
    while (rows->Next()) {
      const int counts[] = {rows->Value(2).AsInteger(), rows->Value(3).AsInteger(), rows->Value(4).AsInteger(),
                            rows->Value(5).AsInteger()};
      if (counts[0] + counts[1] + counts[2] + counts[3] == 0) continue;
      if (!rows->Value(7).IsNull() && rows->Value(7).AsInteger() == 4 && counts[1] > 0) ++returnFirst;
      char sig[160];
      std::snprintf(sig, sizeof sig, "Оплата %d; Реализация %d; Списание %d; Возврат %d; %.2f", counts[0], counts[1],
                    counts[2], counts[3], rows->Value(6).AsDouble() + 0.0);
      expected[rows->Value(1).AsString()].push_back(sig);
    }
  }
  EXPECT_GT(returnFirst, 0) << "a client whose first operation is a return";
  // What the workbook says, block by block.
  std::map<std::string, std::vector<std::string>> listed;
  std::string client, kind;
  std::map<std::string, int> counts;
  for (const auto& [r, row] : Cells("settlement", "Сверка_расчетов")) {
    if (r < 9) continue;
    const std::string a = Str(row, 1);
    if (a.rfind("Клиент: ", 0) == 0) {
      client = a.substr(strlen("Клиент: "));
      counts.clear();
      kind.clear();
    } else if (a == "Оплата" || a == "Реализация" || a == "Возврат" || a == "Списание") {
      EXPECT_EQ(counts.count(a), 0u) << client << ": a second heading " << a;
      kind = a;
      counts[kind] = 0;
    } else if (a.rfind("Итого по клиенту ", 0) == 0) {
      char sig[160];
      std::snprintf(sig, sizeof sig, "Оплата %d; Реализация %d; Списание %d; Возврат %d; %.2f", counts["Оплата"],
                    counts["Реализация"], counts["Списание"], counts["Возврат"], Num(row, 5) + 0.0);
      listed[client].push_back(sig);
    } else if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0])) && !kind.empty()) {
      ++counts[kind];
      // A sale's sum is positive, a return's and a write-off's negative.
      double sum = 0;
      for (int col = 4; col <= 23; ++col) sum += Num(row, col) * ((col % 2) == 1 ? 1 : 0);
      if (kind == "Реализация") {
        EXPECT_GT(sum, 0) << client << " row " << r;
      } else if (kind == "Возврат" || kind == "Списание") {
        EXPECT_LT(sum, 0) << client << " row " << r;
      }
    }
  }
  for (auto& [name, sigs] : listed) std::sort(sigs.begin(), sigs.end());
  for (auto& [name, sigs] : expected) std::sort(sigs.begin(), sigs.end());
  EXPECT_EQ(listed, expected);
}

// Report 21 over every firm and exact times: a write-off reads negative, and
// each client's rows add up to its payments less its write-offs; the
// report's total is the net.
TEST_F(GeneralDeskBalances, PaymentKindsSubtractWriteOffsClientByClient) {
  AddExactPeriodOperations();
  ASSERT_EQ(RunReports({21}, "kinds", AllFirms, ExactPeriod), 0) << Text("console.log");
  auto db = DBConnect("sqlite:" + Database);
  std::map<int, double> listed;
  double total = 0;
  int writeOffRows = 0;
  std::string kind;
  for (const auto& [r, row] : Cells("kinds", "Отчет_по_видам_платежей")) {
    const std::string a = Str(row, 1);
    if (a == "Итого по отчету") total = Num(row, 8);
    if (r > 8 && !a.empty() && CaptionId(a) == 0 && a.rfind("Итого", 0) != 0) kind = a;
    if (const int id = CaptionId(a)) {
      listed[id] += Num(row, 8);
      if (kind == "Списание") {
        ++writeOffRows;
        EXPECT_LT(Num(row, 8), 0) << r;
      }
    }
  }
  std::map<int, double> expected;
  double all = 0;
  auto rows = db->OpenQuery(
      "SELECT c.ID, COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p WHERE p.ID_CLIENT = c.ID AND p.DATEOF >= :B "
      "AND p.DATEOF <= :E), 0) - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t WHERE t.ID_CLIENT = c.ID "
      "AND t.OPERATION = 3 AND t.DATEOF >= :B AND t.DATEOF <= :E), 0), "
      "(SELECT COUNT(*) FROM PAYMENT p WHERE p.ID_CLIENT = c.ID AND p.DATEOF >= :B AND p.DATEOF <= :E) + "
      "(SELECT COUNT(*) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION = 3 AND t.DATEOF >= :B AND t.DATEOF <= :E) "
      "FROM CLIENT c WHERE c.WHO = 1",
      {{"B", Variant(ExactBegin)}, {"E", Variant(ExactEnd)}});
  while (rows->Next())
    if (rows->Value(2).AsInteger() > 0) {
      expected[rows->Value(0).AsInteger()] = rows->Value(1).AsDouble();
      all += rows->Value(1).AsDouble();
    }
  ASSERT_EQ(listed.size(), expected.size());
  EXPECT_GT(writeOffRows, 0);
  for (const auto& [id, sum] : expected) {
    ASSERT_TRUE(listed.count(id)) << id;
    EXPECT_NEAR(listed.at(id), sum, 0.005) << id;
  }
  EXPECT_NEAR(total, all, 0.01);
}

// Reports 17 and 18 over every firm as of 10.01.2024 12:00, report 19 as of
// 20.03.2024 14:15: a receivable dates from the moment since which the
// firm's money has been below zero without a break, a payable from its
// oldest payment not yet used up (first in, first out), both computed here
// from the payments and card transactions; the debt stands in the age
// column of that start.
TEST_F(GeneralDeskBalances, DebtsDateFromTheirSoundStart) {
  const TDateTime owedAt = EncodeDateTime(2024, 1, 10, 12, 0, 0, 0), owingAt = ExactEnd;
  const std::string owedDate = "'10.01.2024 12:00:00'", owingDate = "'20.03.2024 14:15:00'";
  ASSERT_EQ(RunReports({17, 18, 19}, "ages",
                       std::string(AllFirms) + " --set dtsAccountsReceivable=" + owedDate +
                           " --set dtsAccountsReceivable2=" + owedDate + " --set dtsAccountsPayable=" + owingDate),
            0)
      << Text("console.log");
  auto db = DBConnect("sqlite:" + Database);
  auto cents = [](double v) { return std::llround(v * 100); };
  // Per firm the start of its debt at the moment: receivable (below zero)
  // or payable (above).
  auto starts = [&](TDateTime moment, bool payable) {
    struct TMove {
      double Moment, Delta;
      bool Payment;
    };
    std::map<int, std::vector<TMove>> moves;
    auto rows = db->OpenQuery(
        "SELECT p.ID_CLIENT, p.DATEOF, p.AMOUNT, 1, p.ID FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT "
        "WHERE c.WHO = 1 AND p.ID_SERVICE = 1 AND p.DATEOF <= :M "
        "UNION ALL SELECT t.ID_CLIENT, t.DATEOF, CASE t.OPERATION WHEN 2 THEN 0 WHEN 3 THEN -t.AMOUNT "
        "ELSE -t.AFTER_SUMPRICE END, 0, t.ID FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT "
        "WHERE c.WHO = 1 AND t.DATEOF <= :M ORDER BY 1, 2, 4 DESC, 5",
        {{"M", Variant(moment)}});
    while (rows->Next())
      moves[rows->Value(0).AsInteger()].push_back(
          {rows->Value(1).AsDouble(), rows->Value(2).AsDouble(), rows->Value(3).AsInteger() == 1});
    std::map<int, double> since;
    for (const auto& [client, list] : moves) {
      long long balance = 0, paid = 0;
      double negativeSince = 0;
      for (size_t i = 0; i < list.size();) {
        const long long before = balance;
        size_t j = i;
        for (; j < list.size() && list[j].Moment == list[i].Moment; ++j) {
          balance += cents(list[j].Delta);
          if (list[j].Payment && list[j].Delta > 0) paid += cents(list[j].Delta);
        }
        if (balance < 0 && before >= 0) negativeSince = list[i].Moment;
        i = j;
      }
      if (!payable && balance < 0) since[client] = negativeSince;
      if (payable && balance > 0) {
        const long long used = paid - balance;  // spent from the payments, oldest first
        long long running = 0;
        for (const TMove& m : list)
          if (m.Payment && m.Delta > 0 && (running += cents(m.Delta)) > used) {
            since[client] = m.Moment;
            break;
          }
      }
    }
    return since;
  };
  const std::map<int, double> receivable = starts(owedAt, false), payable = starts(owingAt, true);
  ASSERT_FALSE(receivable.empty());
  ASSERT_FALSE(payable.empty());
  const int limits[] = {7, 14, 21, 30, 60, 90, 180, 366};
  const int bucketCols[] = {13, 14, 15, 16, 17, 18, 19, 20, 22};  // M..T, V (U is the contract mark)
  auto check = [&](const std::string& caption, const std::map<int, double>& since, TDateTime moment) -> int {
    SCOPED_TRACE(caption);
    int rows = 0, older = 0;
    for (const auto& [r, row] : Cells("ages", caption)) {
      const int client = CaptionId(Str(row, 1));
      if (r < 9 || client == 0 || Num(row, 12) == 0) continue;
      ++rows;
      if (!since.count(client)) {
        ADD_FAILURE() << "no debt by the tables: " << client;
        continue;
      }
      const TDateTime start = IsoMoment(Str(row, 8));
      EXPECT_NEAR(start.Value, since.at(client), 1.0 / 86400) << client << ": " << Str(row, 8);
      const int days = int(std::floor(moment.Value - since.at(client)));
      if (days > 7) ++older;
      size_t bucket = 0;
      while (bucket < std::size(limits) && days > limits[bucket]) ++bucket;
      EXPECT_NEAR(Num(row, bucketCols[bucket]), Num(row, 12), 0.005) << client << ", " << days << " days";
    }
    EXPECT_EQ(rows, int(since.size()));
    return older;
  };
  check("Дебиторская_задолженность", receivable, owedAt);
  check("Дебиторская_задолженность-2", receivable, owedAt);
  EXPECT_GT(check("Кредиторская_задолженность", payable, owingAt), 0) << "a payable older than a week";
}

// Report 27 over a month without transactions makes no act and takes no
// number: the next act with movements is number 1.
TEST_F(GeneralDeskBalances, AnActWithoutMovementIsNotMadeAndTakesNoNumber) {
  ASSERT_EQ(RunReports({27}, "idle", AllFirms, "01.06.2023 00:00:00;30.06.2023 23:59:59"), 0) << Text("console.log");
  EXPECT_NE(Text("console.log").find("Нет данных для отчета"), std::string::npos) << Text("console.log");
  EXPECT_TRUE(fs::is_empty(Home / "idle"));
  ASSERT_EQ(RunReports({27}, "busy", AllFirms, ExactPeriod), 0) << Text("console.log");
  const TCells act = Cells("busy", "Акт_приема-передачи_нефтепродуктов");
  ASSERT_TRUE(act.count(2));
  EXPECT_EQ(Str(act.at(2), 1).rfind("№ 1 ", 0), 0u) << Str(act.at(2), 1);
}

// Report 29 as of 20.03.2024 14:15: each client's date of last servicing is
// the moment of its last card transaction of any kind up to then, client
// by client (clients of one name compared as a set).
TEST_F(GeneralDeskBalances, BalancesAtAMomentDateTheLastTransactionOfAnyKind) {
  ASSERT_EQ(RunReports({29}, "moment", std::string(AllFirms) + " --set 'dtsPurseCardsRemainsDateOf=20.03.2024 14:15:00'"),
            0)
      << Text("console.log");
  auto db = DBConnect("sqlite:" + Database);
  std::map<std::string, std::vector<long long>> expected, listed;
  int notServicing = 0;
  auto rows = db->OpenQuery(
      "SELECT c.NAME, (SELECT MAX(t.DATEOF) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.DATEOF <= :M), "
      "(SELECT MAX(t.DATEOF) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION IN (1, 4) AND t.DATEOF <= :M) "
      "FROM CLIENT c WHERE c.WHO = 1",
      {{"M", Variant(ExactEnd)}});
  auto seconds = [](double days) { return std::llround(days * 86400); };
  while (rows->Next()) {
    const long long last = rows->Value(1).IsNull() ? 0 : seconds(rows->Value(1).AsDouble());
    if (!rows->Value(2).IsNull() && seconds(rows->Value(2).AsDouble()) != last) ++notServicing;
    expected[rows->Value(0).AsString()].push_back(last);
  }
  EXPECT_GT(notServicing, 0) << "the demo has clients whose last transaction is a top-up or write-off";
  for (const auto& [r, row] : Cells("moment", "Остатки_на_счетах_и_картах")) {
    if (r < 11 || Str(row, 2).empty() || Str(row, 5) != "Остаток клиента") continue;
    const std::string d = Str(row, 4);
    listed[Str(row, 2)].push_back(d.empty() ? 0 : seconds(IsoMoment(d).Value));
  }
  ASSERT_FALSE(listed.empty());
  for (auto& [name, dates] : listed) {
    std::sort(dates.begin(), dates.end());
    auto all = expected[name];
    std::sort(all.begin(), all.end());
    EXPECT_EQ(dates, all) << name;
  }
}

// Report 35 over exact times, in both forms, with and without the totals by
// service: every servicing line keeps its service, quantity and sum; the
// lines of each client add up to its total and to what it paid by the
// tables, each card total to what the card paid; without quantity totals
// the report's total has no quantity (litres and pieces do not add); the
// totals by service put the discount under the discount's heading.
TEST_F(GeneralDeskBalances, ServicingTurnover4KeepsEveryLineAndItsTotals) {
  auto db = DBConnect("sqlite:" + Database);
  const TDBParams period{{"B", Variant(ExactBegin)}, {"E", Variant(ExactEnd)}};
  const auto paid = PaidByClient(ExactBegin, ExactEnd);
  const int lines =
      db->Scalar("SELECT COUNT(*) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT WHERE c.WHO = 1 AND c.CLIENTTYPE = 0 "
                 "AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E",
                 period)
          .AsInteger();
  std::map<std::string, double> byCard;
  {
    // Signed as the issuer counts its servicings.
    auto rows = db->OpenQuery(
        "SELECT k.GRAFNUM, SUM(t.AFTER_SUMPRICE) * (SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
        "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD JOIN CLIENT c "
        "ON c.ID = t.ID_CLIENT WHERE c.WHO = 1 AND c.CLIENTTYPE = 0 AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B "
        "AND t.DATEOF <= :E GROUP BY k.GRAFNUM",
        period);
    while (rows->Next()) byCard[rows->Value(0).AsString()] = rows->Value(1).AsDouble();
  }
  for (int grouped : {0, 1})
    for (int summary : {0, 1}) {
      const std::string folder = "trn4_" + std::to_string(grouped) + std::to_string(summary);
      SCOPED_TRACE(folder);
      ASSERT_EQ(RunReports({35}, folder,
                           " --set chkGroupCard=" + std::to_string(grouped) + " --set chkServiceSummary35=" +
                               std::to_string(summary) + " --set chkServiceCount35=0",
                           ExactPeriod),
                0)
          << Text("console.log");
      // Grouped: service F, quantity H, sum I; the list: G, I, J.
      const int service = grouped ? 6 : 7, quantity = grouped ? 8 : 9, sum = grouped ? 9 : 10;
      const int discount = grouped ? 4 : 5, price = grouped ? 7 : 8;
      int detail = 0, cards = 0, serviceRows = 0;
      double block = 0;
      std::map<std::string, std::vector<double>> clients;
      bool inServices = false;
      for (const auto& [r, row] : Cells(folder, "Оборот_по_обслуживанию-4")) {
        const std::string a = Str(row, 1), b = Str(row, 2);
        if (r > 8 && b.size() >= 10 && b[4] == '-' && b[7] == '-') {
          ++detail;
          EXPECT_FALSE(Str(row, service).empty()) << "row " << r;
          EXPECT_FALSE(Str(row, quantity).empty()) << "row " << r;
          EXPECT_FALSE(Str(row, sum).empty()) << "row " << r;
          block += Num(row, sum);
        } else if (b.rfind("Итого по карте ", 0) == 0) {
          ++cards;
          const std::string card = b.substr(strlen("Итого по карте "));
          ASSERT_TRUE(byCard.count(card)) << card;
          EXPECT_NEAR(Num(row, sum), byCard.at(card), 0.005) << card;
        } else if (a.rfind("Итого по клиенту ", 0) == 0) {
          EXPECT_NEAR(Num(row, sum), block, 0.005) << a;
          clients[a.substr(strlen("Итого по клиенту "))].push_back(Num(row, sum));
          block = 0;
        } else if (a == "Итого по отчету") {
          EXPECT_EQ(Str(row, quantity), "") << "litres and pieces added up";
          inServices = false;
        } else if (Str(row, service) == "Итого по услугам:") {
          inServices = true;
        } else if (inServices && !Str(row, service).empty()) {
          ++serviceRows;
          EXPECT_EQ(Str(row, price), "") << "row " << r << ": the discount under the price";
          EXPECT_FALSE(Str(row, discount).empty()) << "row " << r;
        }
      }
      EXPECT_EQ(detail, lines);
      if (grouped) {
        EXPECT_EQ(cards, int(byCard.size()));
      }
      EXPECT_EQ(serviceRows > 0, summary == 1);
      for (auto& [name, sums] : clients) {
        std::sort(sums.begin(), sums.end());
        ASSERT_TRUE(paid.count(name)) << name;
        ASSERT_EQ(sums.size(), paid.at(name).size()) << name;
        for (size_t i = 0; i < sums.size(); ++i) EXPECT_NEAR(sums[i], paid.at(name)[i], 0.005) << name;
      }
      EXPECT_EQ(clients.size(), paid.size());
    }
}

// Report 33 over every firm and exact times: each money purse's footer
// shows its card's top-ups, write-offs and servicings each as its own
// figure (by the tables) and they carry the opening to the closing; the
// account block's servicing line leaves the write-offs to a line of their
// own.
TEST_F(GeneralDeskBalances, AccountAndCardTurnoverKeepsTopUpsWriteOffsAndServicingsApart) {
  AddExactPeriodOperations();
  ASSERT_EQ(RunReports({33}, "purses", AllFirms, ExactPeriod), 0) << Text("console.log");
  auto db = DBConnect("sqlite:" + Database);
  auto sum = [&](const std::string& card, const char* what) {
    return db
        ->Scalar(std::string("SELECT COALESCE(SUM(") + what + "), 0) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD "
                 "WHERE k.GRAFNUM = :K AND t.DATEOF >= :B AND t.DATEOF <= :E",
                 {{"K", card}, {"B", Variant(ExactBegin)}, {"E", Variant(ExactEnd)}})
        .AsDouble();
  };
  std::string card;
  double opening = 0, topUps = 0, writeOffs = 0;
  int purses = 0, withWriteOffs = 0;
  int accountWriteOffs = 0;
  for (const TCells& book : CellsOfEach("purses", "Оборот_по_счетам_и_картам")) {
    // The account block: opening + payments - servicings - write-offs = closing.
    double account = 0, closing = 0;
    for (const auto& [r, row] : book) {
      const std::string d = Str(row, 4), e = Str(row, 5);
      if (d == "Входящий остаток: " || d == "Итого пополнено:") account += Num(row, 7);
      if (d == "Итого") account += Num(row, 7);
      if (d == "Итого" && e == "Списание") ++accountWriteOffs;
      if (d == "Исходящий остаток:") closing = Num(row, 7);
    }
    EXPECT_NEAR(account, closing, 0.005);
  for (const auto& [r, row] : book) {
    const std::string b = Str(row, 2), c = Str(row, 3);
    if (b.rfind("Карта № ", 0) == 0) card = b.substr(strlen("Карта № "), b.find(' ', strlen("Карта № ")) - strlen("Карта № "));
    if (c == "Остаток на начало") opening = Num(row, 7);
    if (c == "Пополнено") {
      topUps = Num(row, 7);
      EXPECT_NEAR(topUps, sum(card, "CASE WHEN t.OPERATION = 2 THEN t.AMOUNT END"), 0.005) << card;
    } else if (c == "Списано") {
      writeOffs = Num(row, 7);
      if (writeOffs != 0) ++withWriteOffs;
      EXPECT_NEAR(writeOffs, sum(card, "CASE WHEN t.OPERATION = 3 THEN t.AMOUNT END"), 0.005) << card;
    } else if (c == "Обслужено") {
      EXPECT_NEAR(Num(row, 7), sum(card, "CASE WHEN t.OPERATION IN (1, 4) THEN t.AFTER_SUMPRICE END"), 0.005) << card;
      ++purses;
      const double served = Num(row, 7);
      // The closing row follows.
      EXPECT_NEAR(opening + topUps - writeOffs - served,
                  opening + sum(card, "CASE t.OPERATION WHEN 2 THEN t.AMOUNT WHEN 3 THEN -t.AMOUNT "
                                      "ELSE -t.AFTER_SUMPRICE END"),
                  0.005)
          << card;
    } else if (c == "Остаток на конец") {
      EXPECT_NEAR(Num(row, 7), opening + topUps - writeOffs -
                                   sum(card, "CASE WHEN t.OPERATION IN (1, 4) THEN t.AFTER_SUMPRICE END"),
                  0.005)
          << card;
    }
  }
  }
  EXPECT_GT(purses, 3);
  EXPECT_GT(withWriteOffs, 0);
  EXPECT_GT(accountWriteOffs, 0);
}

// Reports 43 (outlet groups from an answers file) and 24 over exact times:
// no card heading or card total without a card number; report 24 says in
// which currency its sums are; report 42's types are the cards' letters
// and each type's total is what the firms' online cards of that type paid.
TEST_F(GeneralDeskBalances, CardHeadingsCurrenciesAndOnlineTypesAreWhatTheDataHolds) {
  std::ofstream(Home / "groups.txt") << "picker *\n";
  fs::create_directories(Home / "cards");
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' --answers '" + (Home / "groups.txt").string() +
                "' run GeneralDesk --report 43 --report 24 --report 42 --check all --period '" + ExactPeriod +
                "' --mode save --folder '" + (Home / "cards").string() + "'" + AllFirms +
                " --set edpanAgPOSGroups=click --set chkAgPOSDet=1 --set chkAgClientTotal=1"),
            0)
      << Text("console.log");
  int agentRows = 0;
  for (const auto& [r, row] : Cells("cards", "Отчет_агента"))
    for (const auto& [col, text] : row) {
      ++agentRows;
      EXPECT_NE(Trimmed(text), "Карта") << r;
      EXPECT_NE(Trimmed(text), "Итого по карте") << r;
    }
  EXPECT_GT(agentRows, 20);
  int currencyLines = 0;
  for (const auto& [r, row] : Cells("cards", "Оборот_по_ТО_в_разрезе_валют"))
    for (const auto& [col, text] : row)
      if (text.rfind("Валюта: ", 0) == 0) {
        ++currencyLines;
        EXPECT_NE(text.find("(суммы: "), std::string::npos) << text;
      }
  EXPECT_GT(currencyLines, 0);
  auto db = DBConnect("sqlite:" + Database);
  std::map<std::string, double> expected, listed;
  auto rows = db->OpenQuery(
      "SELECT CASE k.ONLINE_CARDTYPE WHEN 1 THEN 'A' WHEN 2 THEN 'B' WHEN 3 THEN 'C' WHEN 4 THEN 'D' ELSE 'F' END, "
      "SUM(t.AFTER_SUMPRICE) * (SELECT CASE WHEN MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT "
      "WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD "
      "JOIN CLIENT c ON c.ID = t.ID_CLIENT WHERE c.WHO = 1 AND k.ONLINE_CARDTYPE IS NOT NULL AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B "
      "AND t.DATEOF <= :E GROUP BY 1",
      {{"B", Variant(ExactBegin)}, {"E", Variant(ExactEnd)}});
  while (rows->Next()) expected[rows->Value(0).AsString()] = rows->Value(1).AsDouble();
  for (const auto& [r, row] : Cells("cards", "Оборот_по_обслуживанию_по_типам_online_карт")) {
    const std::string b = Str(row, 2);
    if (b.rfind("Итого ", 0) == 0 && b.find("по ") == std::string::npos) listed[b.substr(strlen("Итого "))] += Num(row, 12);
  }
  EXPECT_EQ(listed.size(), expected.size());
  for (const auto& [type, total] : expected) {
    ASSERT_TRUE(listed.count(type)) << type;
    EXPECT_NEAR(listed.at(type), total, 0.01) << type;
  }
}
