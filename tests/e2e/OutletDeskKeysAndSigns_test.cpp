// OutletDesk end to end over one demo database: records that only share a
// number or a name stay apart (outlets of two issuers with one number,
// clients of one name), the outlets come in the order of their full key,
// the figures follow the legend's signs and the price basis of the other
// turnovers, the page's options reach the figures, and documents leave out
// the lines where a servicing and its return cancel out. Every expected
// figure is SQL over the demo tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
// A period that starts and ends at exact times, and the whole first quarter.
const std::string Exact = "15.01.2024 10:30:00;20.03.2024 14:15:00";
const std::string Quarter = "01.01.2024 00:00:00;31.03.2024 23:59:59";

const std::string Cells = ZK_SOURCE_DIR "/tests/e2e/xlsx_cells.py";

// A cell of the first sheet as openpyxl reads it: 'n' a number, 's' a text
// (a formula is a text).
struct TCell {
  char Type = 's';
  std::string Text;
  double Number() const { return std::stod(Text); }
};
using TCells = std::map<std::pair<int, int>, TCell>;

const std::regex OutletKey(R"(^\[(\d{4}),(\d+),(\d+)\].*)");

class OutletDeskKeysAndSigns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = new fs::path(fs::temp_directory_path() / ("zk_e2e_odkeys_" + std::to_string(getpid())));
    fs::remove_all(*Home);
    fs::create_directories(*Home);
    std::ofstream(*Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    Database = new std::string((*Home / "demo.db").string());
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + *Database + "' --size 40 --seed 5"), 0);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*Home);
    delete Home;
    delete Database;
  }

  static int Run(const std::string& Command, const std::string& Log = "console.log") {
    const std::string line = "ZK_HOME='" + Home->string() + "' " + Command + " > '" + (*Home / Log).string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Text(const std::string& File) {
    std::ifstream in(*Home / File);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Saves one report over every outlet (or, with Groups, every outlet group)
  // into a folder of its own; the workbooks saved, in name order.
  static std::vector<std::string> Save(const std::string& Folder, int Report, const std::string& Period,
                                       const std::string& Settings = "", bool Groups = false) {
    const fs::path folder = *Home / Folder;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string pages = Groups ? " --set PageControl2=tsPOSGroups --records V_POSGROUP" : "";
    EXPECT_EQ(Run(Bin + "zkconsole --db '" + *Database + "' run OutletDesk --report " + std::to_string(Report) + pages +
                      " --check all " + Settings + " --period '" + Period + "' --mode save --folder '" +
                      folder.string() + "'",
                  Folder + ".log"),
              0)
        << Text(Folder + ".log");
    std::vector<std::string> books;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.path().extension() == ".xlsx") books.push_back(entry.path().string());
    std::sort(books.begin(), books.end());
    EXPECT_FALSE(books.empty()) << Text(Folder + ".log");
    return books;
  }
  static TCells Read(const std::string& Workbook) {
    TCells cells;
    // "file<TAB>sheet<TAB>row<TAB>column<TAB>value", numbers in Python's repr.
    EXPECT_EQ(Run("/usr/bin/python3 '" + Cells + "' '" + Workbook + "'", "cells.txt"), 0) << Text("cells.txt");
    std::istringstream lines(Text("cells.txt"));
    std::string first;
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> f;
      for (size_t at = 0, tab; f.size() < 4 && (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        f.push_back(line.substr(at, tab - at));
      if (f.size() < 4) continue;
      if (first.empty()) first = f[1];
      if (f[1] != first) break;
      const std::string value = line.substr(f[0].size() + f[1].size() + f[2].size() + f[3].size() + 4);
      size_t used = 0;
      bool number = false;
      try {
        std::stod(value, &used);
        number = used == value.size() && value.find_first_of(".en") != std::string::npos;
      } catch (const std::exception&) {
      }
      cells[{std::stoi(f[2]), std::stoi(f[3])}] = TCell{number ? 'n' : 's', value};
    }
    return cells;
  }
  static TCells ReadOnly(const std::vector<std::string>& Books) {
    EXPECT_EQ(Books.size(), 1u);
    return Books.empty() ? TCells() : Read(Books.front());
  }
  // The number of a cell; 0 for an empty or text cell.
  static double At(const TCells& Cells, int Row, int Col) {
    auto it = Cells.find({Row, Col});
    return it == Cells.end() || it->second.Type != 'n' ? 0 : it->second.Number();
  }
  // The rows whose cell in the column is the text.
  static std::vector<int> RowsWith(const TCells& Cells, int Col, const std::string& Text) {
    std::vector<int> rows;
    for (const auto& [at, cell] : Cells)
      if (at.second == Col && cell.Text == Text) rows.push_back(at.first);
    return rows;
  }

  // SQL over the demo tables with :B and :E the period's ends.
  static double Sql(const std::string& Query, const std::string& Period, const TDBParams& Params = {}) {
    auto db = DBConnect("sqlite:" + *Database);
    TDBParams all = Params;
    const bool exact = Period == Exact;
    if (Query.find(":B") != std::string::npos)
      all.push_back(
          {"B", exact ? double(EncodeDate(2024, 1, 15) + EncodeTime(10, 30, 0, 0)) : double(EncodeDate(2024, 1, 1))});
    if (Query.find(":E") != std::string::npos)
      all.push_back({"E", exact ? double(EncodeDate(2024, 3, 20) + EncodeTime(14, 15, 0, 0))
                                : double(EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 0))});
    return db->Scalar(Query, all).AsDouble();
  }
  // The names that two clients share.
  static std::vector<std::string> SharedClientNames() {
    auto db = DBConnect("sqlite:" + *Database);
    auto rows = db->OpenQuery("SELECT NAME FROM CLIENT GROUP BY NAME HAVING COUNT(*) > 1 ORDER BY NAME", {});
    std::vector<std::string> names;
    while (rows->Next()) names.push_back(rows->Value(0).AsString());
    return names;
  }

  static fs::path* Home;
  static std::string* Database;
};

fs::path* OutletDeskKeysAndSigns::Home = nullptr;
std::string* OutletDeskKeysAndSigns::Database = nullptr;

const char* const Servicings = " FROM V_SERVICING_TRN v WHERE v.DATEOF >= :B AND v.DATEOF <= :E";

// Reports 34 and 9: one block per outlet by its full key; the outlets
// [0001,x,1] and [0002,1,1] share the number 1. Report 34 lists the outlets
// in the window's order (number, then issuer) and each block carries its
// own outlet's quantities.
TEST_F(OutletDeskKeysAndSigns, OutletsOfOneNumberAreBlocksOfTheirOwn) {
  ASSERT_GT(Sql("SELECT COUNT(*) FROM POS p WHERE EXISTS (SELECT 1 FROM POS q WHERE q.ID_POS = p.ID_POS AND "
                "q.ID_EMITENT <> p.ID_EMITENT)",
                Quarter),
            0);
  {
    const TCells cells = ReadOnly(Save("r34", 34, Exact));
    std::vector<std::pair<int, int>> order;  // (number, issuer) of the blocks, as they come
    std::smatch m;
    for (const auto& [at, cell] : cells) {
      if (at.second != 2 || !std::regex_match(cell.Text, m, OutletKey) || cell.Text.starts_with("Итого")) continue;
      const int issuer = std::stoi(m[1]), number = std::stoi(m[3]);
      order.push_back({number, issuer});
      // The block's rows of issuers up to its footer: the first service's quantity.
      const std::vector<int> footer = RowsWith(cells, 2, "Итого по " + cell.Text);
      ASSERT_EQ(footer.size(), 1u) << cell.Text;
      double quantity = 0;
      for (int r = at.first + 1; r < footer[0]; ++r) quantity += At(cells, r, 4);
      EXPECT_NEAR(quantity,
                  Sql(std::string("SELECT COALESCE(SUM(v.AMOUNT), 0)") + Servicings +
                          " AND v.ID_EMITENT = :I AND v.ID_POS = :P AND v.ID_SERVICE = (SELECT MIN(ID) FROM SERVICE "
                          "WHERE RACTIVE = 1)",
                      Exact, {{"I", issuer}, {"P", number}}),
                  0.0005)
          << cell.Text;
    }
    EXPECT_EQ(int(order.size()),
              int(Sql(std::string("SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, v.ID_POS") + Servicings + ")",
                      Exact)));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  }
  {
    const TCells cells = ReadOnly(Save("r9", 9, Quarter));
    std::set<std::string> blocks;
    int headers = 0;
    for (const auto& [at, cell] : cells)
      if (at.second == 2 && std::regex_match(cell.Text, OutletKey)) {
        ++headers;
        blocks.insert(cell.Text);
      }
    const double outlets = Sql(
        "SELECT COUNT(*) FROM (SELECT DISTINCT a.ID_EMITENT, a.ID_POS FROM POS_CREDITING a WHERE a.ID_OPER_CARD IS NOT "
        "NULL AND a.DATEOF >= :B AND a.DATEOF <= :E)",
        Quarter);
    EXPECT_GT(outlets, 1);
    EXPECT_EQ(headers, int(outlets));
    EXPECT_EQ(int(blocks.size()), int(outlets));
  }
}

// Reports 6, 21 and 33: a client's row, block and total go by its key; two
// clients of one name are two rows (or blocks) at every outlet (or group)
// where both were served, each with its own figures.
TEST_F(OutletDeskKeysAndSigns, ClientsOfOneNameAreKeptApart) {
  const std::vector<std::string> names = SharedClientNames();
  ASSERT_FALSE(names.empty()) << "the demo has clients of one name";
  const std::string pairs = std::string("SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, v.ID_POS, v.ID_CLIENT") +
                            Servicings + " AND v.ID_CLIENT IN (SELECT ID FROM CLIENT WHERE NAME = :N))";
  const TCells clients2 = ReadOnly(Save("r6", 6, Exact));
  const TCells vat = ReadOnly(Save("r21", 21, Exact));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const int expected = int(Sql(pairs, Exact, {{"N", name}}));
    EXPECT_GT(expected, 1);
    EXPECT_EQ(int(RowsWith(clients2, 2, name).size()), expected);
    const std::vector<int> totals = RowsWith(vat, 3, "Итого по клиенту " + name);
    EXPECT_EQ(int(totals.size()), expected);
    // Each client's total is its own: the set of totals is the set of the clients' sums at their outlets.
    std::multiset<long long> got, want;
    for (int row : totals) got.insert(std::llround(At(vat, row, 9) * 100));
    auto db = DBConnect("sqlite:" + *Database);
    auto rows = db->OpenQuery(
        std::string("SELECT ROUND(SUM(v.AFTER_SUMPRICE), 2)") + Servicings +
            " AND v.ID_CLIENT IN (SELECT ID FROM CLIENT WHERE NAME = :N) GROUP BY v.ID_EMITENT, v.ID_POS, v.ID_CLIENT",
        {{"N", name},
         {"B", double(EncodeDate(2024, 1, 15) + EncodeTime(10, 30, 0, 0))},
         {"E", double(EncodeDate(2024, 3, 20) + EncodeTime(14, 15, 0, 0))}});
    while (rows->Next()) want.insert(std::llround(rows->Value(0).AsDouble() * 100));
    EXPECT_EQ(got, want);
  }

  // Form 6 over every outlet group, other issuers' clients included.
  std::map<std::string, int> totals;
  for (const std::string& book : Save("r33", 33, Exact, "--set chkOtherClientA6=1", true)) {
    const TCells cells = Read(book);
    for (const std::string& name : names) totals[name] += int(RowsWith(cells, 2, "Итого по клиенту " + name).size());
  }
  for (const std::string& name : names)
    EXPECT_EQ(totals[name], int(Sql("SELECT COUNT(*) FROM (SELECT DISTINCT gi.ID_GROUP, v.ID_CLIENT FROM "
                                    "V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = v.ID_EMITENT AND "
                                    "gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND v.DATEOF <= :E AND v.ID_CLIENT IN "
                                    "(SELECT ID FROM CLIENT WHERE NAME = :N))",
                                    Exact, {{"N", name}})))
        << name;
}

// Report 19 heads each outlet's column with the outlet's full key, so that
// the first issuer's outlet 3 and the second issuer's outlet 1 can never be
// taken for each other.
TEST_F(OutletDeskKeysAndSigns, DailySalesHeadTheOutletsByTheirFullKey) {
  const TCells cells = ReadOnly(Save("r19", 19, Exact));
  std::set<std::string> headings;
  for (const auto& [at, cell] : cells)
    if (at.first == 7 && at.second >= 6) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(cell.Text, m, OutletKey)) << cell.Text;
      EXPECT_EQ(m[0].str(), cell.Text.substr(0, m[0].length()));
      EXPECT_EQ(int(Sql("SELECT COUNT(*) FROM POS WHERE ID_EMITENT = :I AND ID_FILIALA = :F AND ID_POS = :P", Exact,
                        {{"I", std::stoi(m[1])}, {"F", std::stoi(m[2])}, {"P", std::stoi(m[3])}})),
                1)
          << cell.Text;
      headings.insert(cell.Text);
    }
  EXPECT_EQ(int(headings.size()),
            int(Sql(std::string("SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, v.ID_POS") + Servicings + ")",
                    Exact)));
}

// Report 10 counts the cost before the discount and the discount at the
// client's price, as the other turnovers do, fixed prices included; report
// 14 counts first top-ups only, with their sign.
TEST_F(OutletDeskKeysAndSigns, ServicingTurnoverAndFirstCreditingsAgreeWithTheDatabase) {
  ASSERT_GT(Sql(std::string("SELECT COUNT(*)") + Servicings + " AND v.IS_FIX_PRICE = 1 AND v.POS_SUMPRICE <> "
                                                          "v.BEFORE_SUMPRICE",
                Exact),
            0);
  const TCells trn = ReadOnly(Save("r10", 10, Exact));
  double cost = 0, discount = 0;
  for (const auto& [at, cell] : trn)
    if (at.second == 10 && (cell.Text == "Обслуживание" || cell.Text == "Возврат")) {
      cost += At(trn, at.first, 12);
      discount += At(trn, at.first, 14);
    }
  EXPECT_NEAR(cost, Sql(std::string("SELECT SUM(v.BEFORE_SUMPRICE)") + Servicings, Exact), 0.01);
  EXPECT_NEAR(discount, Sql(std::string("SELECT SUM(v.AFTER_DISCOUNT)") + Servicings, Exact), 0.01);

  const TCells first = ReadOnly(Save("r14", 14, Exact));
  double total = 0;
  for (const auto& [at, cell] : first)
    if (at.second == 2 && cell.Text.starts_with("Итого по [")) {
      EXPECT_GE(At(first, at.first, 5), 0) << cell.Text;
      total += At(first, at.first, 5);
    }
  EXPECT_NEAR(total,
              Sql("SELECT SUM(SUMPRICE) FROM POS_CREDITING WHERE IS_FIRST = 1 AND TYPE_TRN IN (15, 17) AND DATEOF >= :B "
                  "AND DATEOF <= :E",
                  Exact),
              0.01);
  EXPECT_GT(Sql("SELECT COUNT(*) FROM POS_CREDITING WHERE IS_FIRST = 1 AND TYPE_TRN IN (18, 19) AND DATEOF >= :B AND "
                "DATEOF <= :E",
                Exact),
            0)
      << "the demo has first movements that took money off";
}

// Report 1: "Разбивать транзакции по ФЦ" puts the fixed-price servicings in
// lines of their own, and "По ФЦ скидкой считать разницу…" counts their
// cost at the outlet's price, so that their discount is the difference.
TEST_F(OutletDeskKeysAndSigns, PriceTurnoverFollowsItsFixedPriceOptions) {
  // The lines: (outlet, service, price before, price after[, fixed]).
  const std::string lines =
      "SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, v.ID_POS, v.ID_SERVICE, %s, v.AFTER_PRICE%s" +
      std::string(Servicings) + ")";
  auto count = [&](const char* before, const char* fixed) {
    char query[512];
    std::snprintf(query, sizeof query, lines.c_str(), before, fixed);
    return int(Sql(query, Exact));
  };
  auto detail = [](const TCells& cells) {
    int n = 0;
    double discount = 0;
    for (const auto& [at, cell] : cells)
      if (at.second == 2 && cells.count({at.first, 6}) && cells.at({at.first, 6}).Type == 'n' &&
          cells.count({at.first, 9}) && cells.at({at.first, 9}).Type == 'n' && !cell.Text.starts_with("Итого")) {
        ++n;
        discount += At(cells, at.first, 10);
      }
    return std::pair{n, discount};
  };
  const auto plain = detail(ReadOnly(Save("r1", 1, Exact)));
  const auto split = detail(ReadOnly(Save("r1split", 1, Exact, "--set chkSeparateFixPrice2=1")));
  const auto outlet = detail(ReadOnly(Save("r1disc", 1, Exact, "--set chkUseDiscontFP2=1")));
  EXPECT_EQ(plain.first, count("v.BEFORE_PRICE", ""));
  EXPECT_EQ(split.first, count("v.BEFORE_PRICE", ", v.IS_FIX_PRICE"));
  EXPECT_GT(split.first, plain.first);
  EXPECT_EQ(outlet.first,
            count("CASE WHEN v.IS_FIX_PRICE = 1 THEN v.POS_PRICE ELSE v.BEFORE_PRICE END", ""));
  EXPECT_NEAR(plain.second, Sql(std::string("SELECT SUM(v.AFTER_DISCOUNT)") + Servicings, Exact), 0.01);
  EXPECT_NEAR(outlet.second,
              Sql(std::string("SELECT SUM(CASE WHEN v.IS_FIX_PRICE = 1 THEN v.POS_SUMPRICE - v.AFTER_SUMPRICE ELSE "
                              "v.AFTER_DISCOUNT END)") +
                      Servicings,
                  Exact),
              0.01);
}

// The reconciliation act (17) and agent form 5 (31) leave out a line where a
// servicing and its return cancel out; their totals stay those of the
// database.
TEST_F(OutletDeskKeysAndSigns, DocumentsLeaveOutLinesThatCancelOut) {
  const std::string cancelled =
      "SELECT COUNT(*) FROM (SELECT v.ID_EMITENT, v.ID_POS, v.ID_SERVICE, v.AFTER_PRICE" + std::string(Servicings) +
      " GROUP BY v.ID_EMITENT, v.ID_POS, v.ID_SERVICE, v.AFTER_PRICE HAVING ROUND(SUM(v.AMOUNT), 3) = 0 AND "
      "ROUND(SUM(v.AFTER_SUMPRICE), 2) = 0)";
  ASSERT_GT(Sql(cancelled, Quarter), 0) << "the demo has a servicing given back in full";
  const TCells act = ReadOnly(Save("r17", 17, Quarter));
  double sum = 0;
  int lines = 0;
  for (const auto& [at, cell] : act)
    if (at.second == 3 && cell.Type == 'n' && act.count({at.first, 6}) && act.count({at.first, 2}) &&
        !act.at({at.first, 2}).Text.starts_with("Итого") && !act.at({at.first, 2}).Text.starts_with("[")) {
      ++lines;
      EXPECT_FALSE(std::abs(cell.Number()) < 0.0005 && std::abs(At(act, at.first, 6)) < 0.005)
          << "line " << at.first << ": " << act.at({at.first, 2}).Text;
      sum += At(act, at.first, 6);
    }
  EXPECT_GT(lines, 0);
  EXPECT_NEAR(sum, Sql(std::string("SELECT SUM(v.AFTER_SUMPRICE)") + Servicings, Quarter), 0.01);

  double total = 0;
  lines = 0;
  for (const std::string& book : Save("r31", 31, Quarter, "--set nedEditPercent=5", true)) {
    const TCells cells = Read(book);
    for (const auto& [at, cell] : cells) {
      if (at.second == 1 && at.first >= 12 && cells.count({at.first, 9}) && cells.count({at.first, 5}) &&
          cells.count({at.first, 11})) {
        ++lines;
        EXPECT_FALSE(std::abs(At(cells, at.first, 5)) < 0.0005 && std::abs(At(cells, at.first, 9)) < 0.005)
            << book << " line " << at.first;
      }
      if (at.second == 1 && cell.Text == "Итого по отчету") total += At(cells, at.first, 9);
    }
  }
  EXPECT_GT(lines, 0);
  EXPECT_NEAR(total,
              Sql("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = "
                  "v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND v.DATEOF <= :E",
                  Quarter),
              0.01);
}

}  // namespace

namespace {

// Every OutletDesk report carries the legend "+" income, "-" write-off (the
// demo's issuer has MARK 1), and its movements follow it: in every row that
// names its operation, a servicing or a write-off is negative, a return or
// a top-up positive.
TEST_F(OutletDeskKeysAndSigns, MovementsFollowTheSignsOfTheLegend) {
  ASSERT_NE(Sql("SELECT MARK FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)", Exact), 0);
  const std::vector<std::pair<std::string, int>> kinds = {
      {"Обслуживание", -1}, {"Списание", -1}, {"Возврат", 1}, {"Пополнение", 1}};
  int movements = 0;
  for (int report : {2, 5, 7, 10, 13, 23, 27}) {
    SCOPED_TRACE(report);
    const TCells cells = ReadOnly(Save("legend" + std::to_string(report), report, Exact));
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const auto& c) {
      return c.second.Text.find("\"+\" - поступление, \"-\" - списание") != std::string::npos;
    }));
    // The price columns (a heading with "Цена") carry no direction.
    std::set<int> prices;
    for (const auto& [at, cell] : cells)
      if (at.first <= 10 && cell.Type == 's' && cell.Text.find("Цена") != std::string::npos) prices.insert(at.second);
    // row -> (direction, its last number that is no price: the sum)
    std::map<int, std::pair<int, double>> rows;
    for (const auto& [at, cell] : cells) {
      for (const auto& [kind, direction] : kinds)
        if (cell.Type == 's' && cell.Text.starts_with(kind)) rows[at.first].first = direction;
      if (cell.Type == 'n' && !prices.count(at.second)) rows[at.first].second = cell.Number();
    }
    for (const auto& [row, movement] : rows) {
      const auto [direction, value] = movement;
      if (direction == 0) continue;
      ++movements;
      if (direction < 0)
        EXPECT_LE(value, 0.0005) << "row " << row;
      else
        EXPECT_GE(value, -0.0005) << "row " << row;
    }
  }
  EXPECT_GT(movements, 0);
}

}  // namespace
