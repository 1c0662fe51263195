// OutletDesk's catalogue end to end: the console opens OutletDesk over a
// fresh demo database, checks every outlet and saves every report this
// build carries for the first quarter of 2024. Each workbook is read back by
// openpyxl; its figures agree with SQL over the demo tables, and an
// outlet's total agrees with what GeneralDesk's outlet turnover shows at
// that outlet summed over all clients.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DBDriver.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
const std::string Period = "01.01.2024 00:00:00;31.03.2024 23:59:59";

// The reports this build of OutletDesk makes, by index, with the caption of
// their saved file.
const std::vector<std::pair<int, std::string>> BuiltReports = {{0, "Оборот_по_услугам"}, {1, "Оборот_по_ценам"},
                                                                 {16, "История_тарифов_терминалов"},
                                                                 {17, "Акт_сверки"},
                                                                 {19, "Дневные_обороты_с_учетом_смен_на_терминале"},
                                                                 {20, "Заблокированные_эмитенты"},
                                                                 {11, "Тарифы_терминала"},
                                                                 {35, "Отчет_по_скидкам_на_ТО"},
                                                                 {3, "Оборот_по_услугам_с_учетом_смен_на_терминале"},
                                                                 {4, "Оборот_по_ценам_с_учетом_смен_на_терминале"},
                                                                 {2, "Оборот_по_клиентам"},
                                                                 {21, "Оборот_по_клиентам_с_отображением_НДС"},
                                                                 {13, "Отложенные_пополнения_на_ТО"},
                                                                 {6, "Оборот_по_клиентам-2"},
                                                                 {8, "Оборот_по_клиентам-3"},
                                                                 {7, "Кредитование_на_ТО"},
                                                                 {14, "Оборот_по_первым_кредитованиям_карт_на_ТО"},
                                                                 {9, "Отчет_по_операторским_картам"},
                                                                 {10, "Оборот_по_обслуживанию-2"},
                                                                 {27, "Оборот_по_клиентам_с_учетом_смен_на_терминале"},
                                                                 {23, "Оборот_по_картам"},
                                                                 {5, "Оборот_по_обслуживанию"}};

// Every filled cell of the first sheet, read by openpyxl: (row, column) -> text.
using TCells = std::map<std::pair<int, int>, std::string>;

const char* const DumpScript =
    "import sys, openpyxl\n"
    "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
    "for row in ws.iter_rows():\n"
    "    for c in row:\n"
    "        if c.value is not None and str(c.value) != '':\n"
    "            print('%d\\t%d\\t%s' % (c.row, c.column, str(c.value).replace('\\n', ' ')))\n";

class OutletDeskRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = fs::temp_directory_path() / ("zk_e2e_outlet_" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home / "out");
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    std::ofstream(Home / "dump.py") << DumpScript;
    Database = (Home / "demo.db").string();
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 40 --seed 5"), 0);
  }
  void TearDown() override { fs::remove_all(Home); }

  int Run(const std::string& command, const std::string& log = "console.log") {
    const std::string line = "ZK_HOME='" + Home.string() + "' " + command + " > '" + (Home / log).string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The console's command saving the reports over every outlet group, the
  // page's settings given, into the folder.
  std::string GroupRun(const std::string& reports, const std::string& settings, const fs::path& folder) const {
    return Bin + "zkconsole --db '" + Database + "' run OutletDesk " + reports +
           " --set PageControl2=tsPOSGroups --records V_POSGROUP --check all " + settings + (settings.empty() ? "" : " ") +
           "--period '" + Period + "' --mode save --folder '" + folder.string() + "'";
  }
  std::string Text(const std::string& file) const {
    std::ifstream in(Home / file);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The only saved workbook of a folder whose name ends with the caption.
  std::string Saved(const fs::path& folder, const std::string& caption) const {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(caption + ".xlsx")) return entry.path().string();
    }
    ADD_FAILURE() << "no saved workbook for " << caption << "\n" << Text("console.log");
    return {};
  }

  TCells Read(const std::string& workbook) {
    TCells cells;
    if (workbook.empty()) return cells;
    EXPECT_EQ(Run("/usr/bin/python3 '" + (Home / "dump.py").string() + "' '" + workbook + "'", "cells.txt"), 0)
        << Text("cells.txt");
    std::istringstream lines(Text("cells.txt"));
    std::string line;
    while (std::getline(lines, line)) {
      const size_t a = line.find('\t'), b = line.find('\t', a + 1);
      if (a == std::string::npos || b == std::string::npos) continue;
      cells[{std::stoi(line.substr(0, a)), std::stoi(line.substr(a + 1, b - a - 1))}] = line.substr(b + 1);
    }
    return cells;
  }

  // The numbers in a column of the rows whose text in another column is the given one.
  static double SumWhere(const TCells& cells, int keyCol, const std::string& key, int valueCol) {
    double total = 0;
    for (const auto& [at, text] : cells)
      if (at.second == keyCol && text == key) {
        auto value = cells.find({at.first, valueCol});
        if (value != cells.end()) total += std::stod(value->second);
      }
    return total;
  }

  double Scalar(const std::string& sql, const TDBParams& params = {}) const {
    auto db = DBConnect("sqlite:" + Database);
    TDBParams all = params;
    if (sql.find(":B") != std::string::npos) all.push_back({"B", double(EncodeDate(2024, 1, 1))});
    if (sql.find(":E") != std::string::npos)
      all.push_back({"E", double(EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 0))});
    return db->Scalar(sql, all).AsDouble();
  }

  fs::path Home;
  std::string Database;
};

TEST_F(OutletDeskRun, EveryBuiltReportIsSavedAndAgreesWithTheDatabaseAndGeneralDesk) {
  std::string command = Bin + "zkconsole --db '" + Database + "' run OutletDesk";
  for (const auto& [index, caption] : BuiltReports) command += " --report " + std::to_string(index);
  command += " --check all --period '" + Period + "' --set CheckBox1=1 --set chbAmountSummary=1 --set chkOneTerminal=1 --set CheckBoxShowSumprice=1 --set chkSplitBalance=1 --set chkShowTotalSum=1 --mode save --folder '" +
             (Home / "out").string() + "'";
  ASSERT_EQ(Run(command), 0) << Text("console.log");

  // Report 0: per outlet its services; the outlet totals against SQL.
  const TCells services = Read(Saved(Home / "out", "Оборот_по_услугам"));
  ASSERT_FALSE(services.empty());
  // Report 2 (by service with transactions, the page's defaults): per
  // outlet its clients' payments in the column K of the outlet's total.
  const TCells clients = Read(Saved(Home / "out", "Оборот_по_клиентам"));
  ASSERT_FALSE(clients.empty());
  // Report 21: the same per outlet in its column I.
  const TCells vatClients = Read(Saved(Home / "out", "Оборот_по_клиентам_с_отображением_НДС"));
  ASSERT_FALSE(vatClients.empty());
  // Report 13: per outlet its postponed top-ups in column K.
  const TCells postponed = Read(Saved(Home / "out", "Отложенные_пополнения_на_ТО"));
  ASSERT_FALSE(postponed.empty());
  // Report 6 (both calculation kinds): per outlet the sums of all its
  // service columns, in the second row of the outlet's total.
  const TCells clients2 = Read(Saved(Home / "out", "Оборот_по_клиентам-2"));
  ASSERT_FALSE(clients2.empty());
  auto secondRowSum = [&clients2](const std::string& label) {
    double total = 0;
    for (const auto& [at, text] : clients2)
      if (at.second == 2 && text == label)
        for (int col = 6; col <= 25; ++col)
          if (auto value = clients2.find({at.first + 1, col}); value != clients2.end()) total += std::stod(value->second);
    return total;
  };
  // Report 8 (with costs): per outlet the costs of its active services in
  // the second row of the outlet's total, one column per service from F.
  const TCells clients3 = Read(Saved(Home / "out", "Оборот_по_клиентам-3"));
  ASSERT_FALSE(clients3.empty());
  const int activeServices = int(Scalar("SELECT COUNT(*) FROM SERVICE WHERE RACTIVE = 1"));
  auto clients3Sum = [&clients3, activeServices](const std::string& label) {
    double total = 0;
    for (const auto& [at, text] : clients3)
      if (at.second == 2 && text == label)
        for (int col = 6; col < 6 + activeServices; ++col)
          if (auto value = clients3.find({at.first + 1, col}); value != clients3.end()) total += std::stod(value->second);
    return total;
  };
  // Report 10: per outlet its servicings' sum in column O of the outlet's total.
  const TCells servicings2 = Read(Saved(Home / "out", "Оборот_по_обслуживанию-2"));
  ASSERT_FALSE(servicings2.empty());
  auto db = DBConnect("sqlite:" + Database);
  auto outlets = db->OpenQuery("SELECT p.ID_EMITENT, p.ID_FILIALA, p.ID_POS, p.NAME FROM POS p ORDER BY p.ID_EMITENT, p.ID_POS");
  int checked = 0;
  std::string busiest;
  double busiestTotal = 0;
  while (outlets->Next()) {
    char caption[160];
    std::snprintf(caption, sizeof caption, "[%.4d,%d,%d]  %s", outlets->Value(0).AsInteger(), outlets->Value(1).AsInteger(),
                  outlets->Value(2).AsInteger(), outlets->Value(3).AsString().c_str());
    const double expected =
        Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN WHERE ID_EMITENT = :PE AND ID_POS = :PP "
               "AND DATEOF >= :B AND DATEOF <= :E",
               {{"PE", outlets->Value(0)}, {"PP", outlets->Value(2)}});
    const double reported = SumWhere(services, 1, "Итого по " + std::string(caption), 14);
    EXPECT_NEAR(reported, expected, 0.005) << caption;
    EXPECT_NEAR(SumWhere(clients, 2, "Итого по " + std::string(caption), 11), expected, 0.005) << caption;
    EXPECT_NEAR(SumWhere(vatClients, 2, "Итого по " + std::string(caption), 9), expected, 0.005) << caption;
    EXPECT_NEAR(secondRowSum("Итого по " + std::string(caption)), expected, 0.005) << caption;
    EXPECT_NEAR(SumWhere(servicings2, 2, "Итого по " + std::string(caption), 15), expected, 0.005) << caption;
    EXPECT_NEAR(clients3Sum("Итого по " + std::string(caption)),
                Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN SERVICE s ON s.ID = "
                       "v.ID_SERVICE WHERE s.RACTIVE = 1 AND v.ID_EMITENT = :PE AND v.ID_POS = :PP AND v.DATEOF >= :B "
                       "AND v.DATEOF <= :E",
                       {{"PE", outlets->Value(0)}, {"PP", outlets->Value(2)}}),
                0.005)
        << caption;
    EXPECT_NEAR(SumWhere(postponed, 2, "Итого по " + std::string(caption), 11),
                Scalar("SELECT COALESCE(SUM(SUMPRICE), 0) FROM POSTPONED_ADD WHERE ID_EMITENT = :PE AND ID_POS = :PP "
                       "AND DATEOF >= :B AND DATEOF <= :E",
                       {{"PE", outlets->Value(0)}, {"PP", outlets->Value(2)}}),
                0.005)
        << caption;
    if (expected != 0) ++checked;
    if (expected < busiestTotal) {
      busiestTotal = expected;
      busiest = outlets->Value(3).AsString();
    }
  }
  EXPECT_GT(checked, 1);
  // The report's total and the overall total by services.
  EXPECT_NEAR(SumWhere(services, 1, "Итого по отчету", 14),
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);

  // Report 1: per outlet its services by price; the outlet totals and the
  // report's total against SQL.
  const TCells prices = Read(Saved(Home / "out", "Оборот_по_ценам"));
  ASSERT_FALSE(prices.empty());
  for (const auto& [at, text] : prices) {
    if (at.second == 2 && text.rfind("Итого по [", 0) == 0) {
      EXPECT_NEAR(SumWhere(prices, 2, text, 11), SumWhere(services, 1, text, 14), 0.005) << text;
    }
  }
  EXPECT_NEAR(SumWhere(prices, 2, "Итого по отчету", 11),
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);
  EXPECT_NEAR(SumWhere(prices, 2, "Итого по отчету", 6),
              Scalar("SELECT SUM(AMOUNT) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);

  // Report 19: a column per outlet laid out at run time; its total row adds
  // up to the quarter's quantities.
  const TCells daily = Read(Saved(Home / "out", "Дневные_обороты_с_учетом_смен_на_терминале"));
  double dailyTotal = 0;
  int dailyColumns = 0;
  for (const auto& [at, text] : daily)
    if (at.second == 2 && text == "Итого")
      for (int col = 6; daily.count({7, col}); ++col, ++dailyColumns) dailyTotal += std::stod(daily.at({at.first, col}));
  EXPECT_EQ(dailyColumns, int(Scalar("SELECT COUNT(DISTINCT POS_RID) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND "
                                     "DATEOF <= :E")));
  EXPECT_NEAR(dailyTotal, Scalar("SELECT SUM(AMOUNT) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);

  // Report 17: the act's total and its signature blocks.
  const TCells act = Read(Saved(Home / "out", "Акт_сверки"));
  EXPECT_NEAR(SumWhere(act, 2, "Итого:", 6),
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);
  int signatures = 0;
  for (const auto& [at, text] : act) signatures += text.rfind("________________", 0) == 0;
  EXPECT_EQ(signatures, 4);

  // Reports 16 and 20: the reference lists open and list what the tables hold.
  const TCells tariffs = Read(Saved(Home / "out", "История_тарифов_терминалов"));
  int tariffLines = 0;
  for (const auto& [at, text] : tariffs) tariffLines += at.second == 6 && at.first > 6;
  EXPECT_EQ(tariffLines, int(Scalar("SELECT COUNT(*) FROM TERMINAL_TARIFF WHERE DATE_FROM >= :B AND DATE_FROM <= :E")));
  const TCells locked = Read(Saved(Home / "out", "Заблокированные_эмитенты"));
  int issuers = 0;
  for (const auto& [at, text] : locked) issuers += at.second == 4 && at.first > 7;
  EXPECT_EQ(issuers, int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT l.ID_EMITENT, l.ID_POS, l.ID_LOCKED_EMITENT "
                                "FROM LOCKED_EMITENT l LEFT JOIN TERMINAL_WORK w ON w.ID_EMITENT = l.ID_EMITENT "
                                "AND w.ID_POS = l.ID_POS AND w.NUM_TERMINAL = l.NUM_TERMINAL "
                                "WHERE COALESCE(w.IN_WORK, 1) = 1) t")));

  // Report 11 lists a price per terminal and service; report 35 the discounts.
  const TCells terminalTariffs = Read(Saved(Home / "out", "Тарифы_терминала"));
  int tariffRows = 0;
  for (const auto& [at, text] : terminalTariffs) tariffRows += at.second == 6 && at.first > 6;
  EXPECT_GT(tariffRows, 0);
  EXPECT_LE(tariffRows, int(Scalar("SELECT COUNT(*) FROM TERMINAL_TARIFF")));
  const TCells discounts = Read(Saved(Home / "out", "Отчет_по_скидкам_на_ТО"));
  EXPECT_NEAR(SumWhere(discounts, 1, "Итого по отчету", 10),
              Scalar("SELECT SUM(AFTER_DISCOUNT) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);

  // Report 7 (card top-ups and debits, the page's defaults): the service
  // totals after the report add up to the signed creditings; report 14: the
  // first creditings' total.
  const TCells crediting = Read(Saved(Home / "out", "Кредитование_на_ТО"));
  int servicesTotal = 0;
  for (const auto& [at, text] : crediting)
    if (text == "Итого по услугам:") servicesTotal = at.first;
  ASSERT_GT(servicesTotal, 0);
  double credited = 0;
  for (int row = servicesTotal + 1; crediting.count({row, 9}); ++row) credited += std::stod(crediting.at({row, 11}));
  EXPECT_NEAR(credited,
              Scalar("SELECT SUM(CASE WHEN TYPE_TRN = 18 THEN -SUMPRICE ELSE SUMPRICE END) FROM POS_CREDITING "
                     "WHERE TYPE_TRN IN (15, 18) AND DATEOF >= :B AND DATEOF <= :E"),
              0.01);
  const TCells firstCredits = Read(Saved(Home / "out", "Оборот_по_первым_кредитованиям_карт_на_ТО"));
  // First creditings are top-ups: a first movement that took money off is none.
  EXPECT_NEAR(SumWhere(firstCredits, 2, "Итого по отчету", 5),
              Scalar("SELECT SUM(SUMPRICE) FROM POS_CREDITING WHERE IS_FIRST = 1 AND TYPE_TRN IN (15, 17) AND DATEOF >= "
                     ":B AND DATEOF <= :E"),
              0.01);

  // Report 9: the operator cards' credits are the top-ups paid from them
  // (in the centre's sign).
  const TCells operatorCards = Read(Saved(Home / "out", "Отчет_по_операторским_картам"));
  EXPECT_NEAR(std::abs(SumWhere(operatorCards, 2, "Итого по отчету", 7)),
              Scalar("SELECT SUM(SUMPRICE) FROM POS_CREDITING WHERE ID_OPER_CARD IS NOT NULL AND TYPE_TRN IN (15, 17) "
                     "AND DATEOF >= :B AND DATEOF <= :E"),
              0.01);

  // Report 27 (own clients, the page's default): the report's total.
  const TCells clientShifts = Read(Saved(Home / "out", "Оборот_по_клиентам_с_учетом_смен_на_терминале"));
  EXPECT_NEAR(SumWhere(clientShifts, 2, "Итого по отчету", 17),
              Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN "
                     "EMITENT ce ON ce.ID = c.ID_EMITENT WHERE ce.IS_OWN = 1 AND v.DATEOF >= :B AND v.DATEOF <= :E"),
              0.01);

  // Report 23 (by outlets, with the report's totals by service): the
  // report's total, and its totals by service after "Итого по услугам:".
  const TCells cardTurnover = Read(Saved(Home / "out", "Оборот_по_картам"));
  const double quarter = Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E");
  EXPECT_NEAR(SumWhere(cardTurnover, 2, "Итого по отчету", 9), quarter, 0.01);
  int cardServices = 0;
  for (const auto& [at, text] : cardTurnover)
    if (text == "Итого по услугам:") cardServices = at.first;
  ASSERT_GT(cardServices, 0);
  double byService = 0;
  for (int row = cardServices + 2; cardTurnover.count({row, 7}); ++row) byService += std::stod(cardTurnover.at({row, 9}));
  EXPECT_NEAR(byService, quarter, 0.01);

  // On the outlet-group page: report 24 (every client group), report 27 and
  // report 23 by outlet groups.
  const fs::path groupsFolder = Home / "groups";
  fs::create_directories(groupsFolder);
  ASSERT_EQ(Run(GroupRun("--report 24 --report 27 --report 23", "", groupsFolder)), 0) << Text("console.log");
  const TCells clientGroups = Read(Saved(groupsFolder, "Оборот_групп_клиентов_по_группам_ТО"));
  EXPECT_NEAR(SumWhere(clientGroups, 2, "Итого по отчету", 9),
              Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = "
                     "v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN CLIENT_GROUP_ITEM ci ON ci.ID_CLIENT = v.ID_CLIENT "
                     "JOIN CLIENT_GROUP g ON g.ID = ci.ID_GROUP AND g.WHO = v.WHO WHERE v.DATEOF >= :B AND "
                     "v.DATEOF <= :E"),
              0.01);
  const TCells groupCards = Read(Saved(groupsFolder, "Оборот_по_картам"));
  double groupCardsTotal = 0;
  for (const auto& [at, text] : groupCards)
    if (at.second == 2 && text.rfind("Итого по группе [", 0) == 0) groupCardsTotal += std::stod(groupCards.at({at.first, 10}));
  EXPECT_NEAR(groupCardsTotal,
              Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = "
                     "v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND v.DATEOF <= :E"),
              0.01);
  const TCells groupShifts = Read(Saved(groupsFolder, "Оборот_по_клиентам_с_учетом_смен_на_терминале"));
  EXPECT_NEAR(SumWhere(groupShifts, 2, "Итого по отчету", 17),
              Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = "
                     "v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN EMITENT ce ON "
                     "ce.ID = c.ID_EMITENT WHERE ce.IS_OWN = 1 AND v.DATEOF >= :B AND v.DATEOF <= :E"),
              0.01);

  // Report 3: the shifts add up to the quarter.
  const TCells shifts = Read(Saved(Home / "out", "Оборот_по_услугам_с_учетом_смен_на_терминале"));
  EXPECT_NEAR(SumWhere(shifts, 1, "Итого по отчету", 9),
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);

  const TCells priceShifts = Read(Saved(Home / "out", "Оборот_по_ценам_с_учетом_смен_на_терминале"));
  EXPECT_NEAR(SumWhere(priceShifts, 1, "Итого по отчету", 10),
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);

  // GeneralDesk's outlet turnover over firms and private persons: at the
  // busiest outlet its clients' totals add up to the outlet's total.
  ASSERT_FALSE(busiest.empty());
  double general = 0;
  for (const char* who : {"0", "1"}) {
    const fs::path folder = Home / (std::string("general") + who);
    fs::create_directories(folder);
    ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run GeneralDesk --report 3 --set rgWho=" + who +
                  " --set rgClientsState=0 --set chkCTCONSIGNEE=1 --set chkCTBuyer=1 --check all --period '" +
                  Period + "' --mode save --folder '" + folder.string() + "'"),
              0)
        << Text("console.log");
    general += SumWhere(Read(Saved(folder, "Оборот_по_ТО")), 3, "Итого по ТО " + busiest, 9);
  }
  EXPECT_NEAR(general, busiestTotal, 0.01) << busiest;
}

// Report 22 on the outlet-group page: one workbook per group; the agent's
// fees under the outlets add up to the percent of the groups' sales.
TEST_F(OutletDeskRun, AgentTurnoverFeesAreThePercentOfTheGroupsSales) {
  const fs::path folder = Home / "agent";
  fs::create_directories(folder);
  ASSERT_EQ(Run(GroupRun("--report 22", "--set edAgentTurnoverPercent=5", folder)), 0) << Text("console.log");
  double fees = 0, sales = 0;
  int books = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("Отчет_агента", 0) != 0) continue;
    ++books;
    const TCells cells = Read(entry.path().string());
    fees += SumWhere(cells, 2, "Вознаграждение агента", 9);
    for (const auto& [at, text] : cells)
      if (at.second == 2 && text.rfind("Итого по ТО ", 0) == 0) sales += std::stod(cells.at({at.first, 9}));
  }
  EXPECT_EQ(books, int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT gi.ID_GROUP FROM V_SERVICING_TRN v JOIN "
                              "POS_GROUP_ITEM gi ON gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE "
                              "v.DATEOF >= :B AND v.DATEOF <= :E) q")));
  const double groupSales = Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
                                   "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND "
                                   "v.DATEOF <= :E");
  EXPECT_NEAR(sales, groupSales, 0.01);
  EXPECT_NEAR(fees, groupSales * 0.05, 0.01);
}


// Report 0 with the goods transactions counted: the goods module's sheet
// with a zero row for every active service an outlet with data had none of
// (the same-workbook test runs it by issuer and client type). Its totals
// agree with SQL.
TEST_F(OutletDeskRun, ServicesWithGoodsAgreeWithTheDatabaseAndListEveryActiveServiceOnce) {
  fs::create_directories(Home / "goods");
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run OutletDesk --report 0 --check all --period '" + Period +
                "' --set CheckBoxGoodTrn=1 --set chbShowServiceWithoutTrn=1 --mode save --folder '" + (Home / "goods").string() + "'"),
            0)
      << Text("console.log");
  const std::string workbook = Saved(Home / "goods", "Оборот_по_услугам");
  ASSERT_FALSE(workbook.empty());
  std::ofstream(Home / "title.py") << "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).worksheets[0].title)\n";
  ASSERT_EQ(Run("/usr/bin/python3 '" + (Home / "title.py").string() + "' '" + workbook + "'", "title.txt"), 0);
  EXPECT_EQ(Text("title.txt"), "ServiceGood\n");
  const TCells goods = Read(workbook);
  ASSERT_FALSE(goods.empty());

  EXPECT_NEAR(SumWhere(goods, 1, "Итого по отчету", 14),
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);
  EXPECT_NEAR(SumWhere(goods, 1, "Итого по отчету", 10),
              Scalar("SELECT SUM(AMOUNT) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.01);

  auto db = DBConnect("sqlite:" + Database);
  auto outlets = db->OpenQuery("SELECT p.ID_EMITENT, p.ID_FILIALA, p.ID_POS, p.NAME FROM POS p ORDER BY p.ID_EMITENT, p.ID_POS");
  int withData = 0, unservedMain = 0;
  while (outlets->Next()) {
    char caption[160];
    std::snprintf(caption, sizeof caption, "[%.4d,%d,%d]  %s", outlets->Value(0).AsInteger(), outlets->Value(1).AsInteger(),
                  outlets->Value(2).AsInteger(), outlets->Value(3).AsString().c_str());
    const TDBParams at = {{"PE", outlets->Value(0)}, {"PP", outlets->Value(2)}};
    const double expected = Scalar(
        "SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN WHERE ID_EMITENT = :PE AND ID_POS = :PP "
        "AND DATEOF >= :B AND DATEOF <= :E", at);
    EXPECT_NEAR(SumWhere(goods, 1, "Итого по " + std::string(caption), 14), expected, 0.005) << caption;
    if (Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN WHERE ID_EMITENT = :PE AND ID_POS = :PP AND DATEOF >= :B "
               "AND DATEOF <= :E", at) > 0) {
      ++withData;
      // The main service (1, active in the demo) gets a zero row "01" where nobody was served it.
      if (Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN WHERE ID_EMITENT = :PE AND ID_POS = :PP AND ID_SERVICE = 1 "
                 "AND DATEOF >= :B AND DATEOF <= :E", at) == 0)
        ++unservedMain;
    }
  }
  EXPECT_GT(withData, 1);
  // The unserved active services are listed once per outlet with data, with
  // the number written with two digits.
  int zeroRows = 0;
  for (const auto& [cell, text] : goods) zeroRows += cell.second == 5 && text == "01";
  ASSERT_EQ(Scalar("SELECT RACTIVE FROM SERVICE WHERE ID = 1"), 1);
  EXPECT_EQ(zeroRows, unservedMain);
}

// Report 25 over every outlet: the cards serviced at least twice a day.
// Each outlet's total and the report's total are the sums of those cards'
// servicings on those days, as SQL over the demo tables finds them.
TEST_F(OutletDeskRun, CardTransactionsListTheCardsServicedTwiceADay) {
  const fs::path folder = Home / "cardtrn";
  fs::create_directories(folder);
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run OutletDesk --report 25 --check all --period '" + Period +
                "' --set chkTrnCount6=1 --set sedtTrnCount6=2 --mode save --folder '" + folder.string() + "'"),
            0)
      << Text("console.log");
  const TCells cells = Read(Saved(folder, "Транзакции_карт"));
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells.at({6, 2}), "В течение дня Количество обслуживаний не менее: 2");
  const std::string twice =
      "SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN (SELECT ID_EMITENT, ID_POS, ID_CARD, "
      "TRUNC(DATEOF) AS D FROM TRN WHERE OPERATION IN (1, 4) AND DATEOF >= :B AND DATEOF <= :E GROUP BY ID_EMITENT, "
      "ID_POS, ID_CARD, TRUNC(DATEOF) HAVING SUM(CASE WHEN OPERATION = 1 THEN 1 ELSE 0 END) >= 2) q ON "
      "q.ID_EMITENT = v.ID_EMITENT AND q.ID_POS = v.ID_POS AND q.ID_CARD = v.ID_CARD AND TRUNC(v.DATEOF) = q.D "
      "WHERE v.DATEOF >= :B AND v.DATEOF <= :E";
  auto db = DBConnect("sqlite:" + Database);
  auto outlets = db->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY ID_EMITENT, ID_POS");
  int listed = 0;
  while (outlets->Next()) {
    char caption[160];
    std::snprintf(caption, sizeof caption, "[%.4d,%d,%d]  %s", outlets->Value(0).AsInteger(), outlets->Value(1).AsInteger(),
                  outlets->Value(2).AsInteger(), outlets->Value(3).AsString().c_str());
    const double expected =
        Scalar(twice + " AND v.ID_EMITENT = :PE AND v.ID_POS = :PP", {{"PE", outlets->Value(0)}, {"PP", outlets->Value(2)}});
    const double reported = SumWhere(cells, 2, "Итого по " + std::string(caption), 13);
    EXPECT_NEAR(reported, expected, 0.005) << caption;
    listed += reported != 0;
  }
  EXPECT_GT(listed, 1);
  EXPECT_NEAR(SumWhere(cells, 2, "Итого по отчету", 13), Scalar(twice), 0.01);
}

// Report 29 on the outlet-group page at 5 percent: one section per group
// and currency; under each the fee equals the outlets' fees rounded one by
// one, and the services' table adds up to the section's sales.
TEST_F(OutletDeskRun, AgentForm2FeesAndServiceTablesAgreeWithTheGroupsSales) {
  const fs::path folder = Home / "agent2";
  fs::create_directories(folder);
  ASSERT_EQ(Run(GroupRun("--report 29", "--set nedEditPercent=5", folder)), 0) << Text("console.log");
  const TCells cells = Read(Saved(folder, "Отчет_агента_(форма_2)"));
  ASSERT_FALSE(cells.empty());
  double fees = 0, tables = 0, sections = 0;
  for (const auto& [at, text] : cells) {
    if (at.second == 2 && text == "Вознаграждение агента") fees += std::stod(cells.at({at.first, 8}));
    if (at.second == 4 && text == "Итого") tables += std::stod(cells.at({at.first, 8}));
    if (at.second == 2 && text.rfind("Итого по группе ТО ", 0) == 0) sections += std::stod(cells.at({at.first, 8}));
  }
  const double sales = Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
                              "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND "
                              "v.DATEOF <= :E");
  EXPECT_NEAR(sections, sales, 0.01);
  EXPECT_NEAR(tables, sales, 0.01);
  // Each outlet's fee is rounded to kopecks: the sum differs from 5 % of all by less than a kopeck an outlet.
  const double outlets = Scalar("SELECT COUNT(*) FROM POS_GROUP_ITEM");
  EXPECT_NEAR(fees, sales * 0.05, 0.005 * outlets + 0.001);
  EXPECT_NE(fees, 0);
}

}  // namespace

namespace {

// Report 12 (servicings by the client's issuer, with the service columns),
// report 15 (by the outlets' issuers, with the totals by service), report 34
// (by issuers with a column per active service), report 26 (by issuers, all of them, without the address and price
// columns) and report 28 (services-2, numbered lines): the report's and
// every outlet's totals agree with SQL over the servicings.
TEST_F(OutletDeskRun, ServicingsByIssuerIssuersAndServices2AgreeWithTheDatabase) {
  fs::create_directories(Home / "servicings");
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run OutletDesk --report 12 --report 15 --report 26 --report 28 --report 34 --check all --period '" +
                Period + "' --set chbShowSRVTotals=1 --mode save --folder '" + (Home / "servicings").string() + "'"),
            0)
      << Text("console.log");
  const TCells byIssuer = Read(Saved(Home / "servicings", "Оборот_по_обслуживанию-3"));
  const TCells services2 = Read(Saved(Home / "servicings", "Оборот_по_услугам-2"));
  ASSERT_FALSE(byIssuer.empty());
  ASSERT_FALSE(services2.empty());
  const TCells issuers = Read(Saved(Home / "servicings", "Оборот_по_эмитентам"));
  ASSERT_FALSE(issuers.empty());
  const TCells outletIssuers = Read(Saved(Home / "servicings", "Оборот_по_услугам_в_разрезе_эмитентов_ТО"));
  ASSERT_FALSE(outletIssuers.empty());
  const double paid = Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E");
  const double before = Scalar("SELECT SUM(BEFORE_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E");
  EXPECT_NEAR(SumWhere(byIssuer, 2, "Итого по отчету", 12), paid, 0.01);
  EXPECT_NEAR(SumWhere(services2, 2, "Итого по отчету", 7), before, 0.01);
  EXPECT_NEAR(SumWhere(issuers, 3, "Итого по отчету", 9), paid, 0.01);
  EXPECT_NEAR(SumWhere(outletIssuers, 2, "Итого по отчету", 9), paid, 0.01);
  // Report 34: the report's quantity of each active service, from column D on.
  const TCells issuers2 = Read(Saved(Home / "servicings", "Оборот_по_эмитентам-2"));
  ASSERT_FALSE(issuers2.empty());
  {
    auto db = DBConnect("sqlite:" + Database);
    auto services = db->OpenQuery("SELECT ID FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
    int col = 4;
    for (; services->Next(); ++col)
      EXPECT_NEAR(SumWhere(issuers2, 2, "Итого по отчету", col),
                  Scalar("SELECT COALESCE(SUM(AMOUNT), 0) FROM V_SERVICING_TRN WHERE ID_SERVICE = :S AND DATEOF >= :B "
                         "AND DATEOF <= :E", {{"S", services->Value(0)}}),
                  0.01)
          << col;
    EXPECT_FALSE(issuers2.count({8, col}));
  }
  // The report's lines by service (column F, from the line of the totals'
  // caption) add up to the same; they are signed texts with the locale's
  // decimal comma.
  double lines = 0;
  for (const auto& [at, text] : byIssuer)
    if (at.second == 2 && text == "Итого по услугам:")
      for (int row = at.first; row < at.first + 15; ++row)
        if (auto value = byIssuer.find({row, 12}); value != byIssuer.end() && byIssuer.count({row, 6})) {
          std::string number = value->second;
          for (char& c : number)
            if (c == ',') c = '.';
          lines += std::stod(number);
        }
  EXPECT_NEAR(lines, paid, 0.05);

  auto db = DBConnect("sqlite:" + Database);
  auto outlets = db->OpenQuery("SELECT p.ID_EMITENT, p.ID_FILIALA, p.ID_POS, p.NAME FROM POS p ORDER BY p.ID_EMITENT, p.ID_POS");
  int checked = 0;
  while (outlets->Next()) {
    char caption[160];
    std::snprintf(caption, sizeof caption, "[%.4d,%d,%d]  %s", outlets->Value(0).AsInteger(), outlets->Value(1).AsInteger(),
                  outlets->Value(2).AsInteger(), outlets->Value(3).AsString().c_str());
    const TDBParams at = {{"PE", outlets->Value(0)}, {"PP", outlets->Value(2)}};
    const std::string where = " FROM V_SERVICING_TRN WHERE ID_EMITENT = :PE AND ID_POS = :PP AND DATEOF >= :B AND DATEOF <= :E";
    EXPECT_NEAR(SumWhere(byIssuer, 2, "Итого по " + std::string(caption), 12),
                Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0)" + where, at), 0.005)
        << caption;
    EXPECT_NEAR(SumWhere(services2, 4, caption, 7), Scalar("SELECT COALESCE(SUM(BEFORE_SUMPRICE), 0)" + where, at), 0.005)
        << caption;
    EXPECT_NEAR(SumWhere(issuers, 3, "Итого по " + std::string(caption), 9),
                Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0)" + where, at), 0.005)
        << caption;
    EXPECT_NEAR(SumWhere(outletIssuers, 2, "Итого по " + std::string(caption), 9),
                Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0)" + where, at), 0.005)
        << caption;
    checked += Scalar("SELECT COUNT(*)" + where, at) > 0;
  }
  EXPECT_GT(checked, 1);
  // Report 28's lines are numbered 1, 2, 3 ... in column B.
  int number = 0;
  for (const auto& [at, text] : services2)
    if (at.second == 2 && at.first >= 8 && text == std::to_string(number + 1)) ++number;
  EXPECT_EQ(number, int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT ID_EMITENT, ID_POS, ID_SERVICE FROM V_SERVICING_TRN "
                               "WHERE DATEOF >= :B AND DATEOF <= :E) t")));
}

}  // namespace

namespace {

// Report 5 (single servicings, by issuer, with the totals by service and a
// quantity range given the wrong way round): the report's and every
// outlet's totals agree with SQL over the servicings of the range.
TEST_F(OutletDeskRun, ServicingsInAQuantityRangeAgreeWithTheDatabase) {
  fs::create_directories(Home / "servicing");
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run OutletDesk --report 5 --check all --period '" + Period +
                "' --set nedBegin=40 --set nedEnd=10 --set chkServiceTotal=1 --set chkEmitentDetalizationSrv=1"
                " --set chkGroupByPOS=0 --mode save --folder '" + (Home / "servicing").string() + "'"),
            0)
      << Text("console.log");
  const TCells servicings = Read(Saved(Home / "servicing", "Оборот_по_обслуживанию"));
  ASSERT_FALSE(servicings.empty());
  const std::string range = " AND ABS(AMOUNT) >= 10 AND ABS(AMOUNT) <= 40";
  // Without the terminal prices their two columns go: the amount paid is in T.
  constexpr int Paid = 20;
  EXPECT_NEAR(SumWhere(servicings, 2, "Итого по отчету", Paid),
              Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E" + range),
              0.01);
  auto db = DBConnect("sqlite:" + Database);
  auto outlets = db->OpenQuery("SELECT p.ID_EMITENT, p.ID_FILIALA, p.ID_POS, p.NAME FROM POS p ORDER BY p.ID_EMITENT, p.ID_POS");
  int checked = 0;
  while (outlets->Next()) {
    char caption[160];
    std::snprintf(caption, sizeof caption, "Итого по ТО: [%.4d,%d,%d]  %s", outlets->Value(0).AsInteger(),
                  outlets->Value(1).AsInteger(), outlets->Value(2).AsInteger(), outlets->Value(3).AsString().c_str());
    const double expected = Scalar("SELECT COALESCE(SUM(AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN WHERE ID_EMITENT = :PE"
                                   " AND ID_POS = :PP AND DATEOF >= :B AND DATEOF <= :E" + range,
                                   {{"PE", outlets->Value(0)}, {"PP", outlets->Value(2)}});
    EXPECT_NEAR(SumWhere(servicings, 2, caption, Paid), expected, 0.005) << caption;
    checked += expected != 0;
  }
  EXPECT_GT(checked, 1);
  // The totals by service follow their caption, one line per service.
  int lines = 0;
  for (const auto& [at, text] : servicings)
    if (at.second == 3 && text == "Итого по услугам:")
      for (int row = at.first + 1; row <= at.first + 15; ++row) lines += servicings.count({row, 3}) > 0;
  EXPECT_EQ(lines, int(Scalar("SELECT COUNT(DISTINCT ID_SERVICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND"
                              " DATEOF <= :E" + range)));
}

// Report 18 by scheme and currency: the report's total, and the subtotal
// lines of the totals block (after the report's total) per service, per
// scheme type and per currency, against SQL over the servicing schemes.
TEST_F(OutletDeskRun, ServiceTurnoverBySchemesAndItsSubtotalsAgreeWithTheDatabase) {
  fs::create_directories(Home / "schemes");
  ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run OutletDesk --report 18 --check all --period '" + Period +
                "' --set chbSchemaTRNDetail=1 --set chkDivideOnCurrency=1 --set chkFPTotals=1 --mode save --folder '" +
                (Home / "schemes").string() + "'"),
            0)
      << Text("console.log");
  const TCells cells = Read(Saved(Home / "schemes", "Оборот_по_услугам_в_разрезе_схем_обслуживания"));
  ASSERT_FALSE(cells.empty());
  // Without prices the price and the block's level columns go: the caption
  // is in E, the currency in F, the scheme type in G, the amount paid in K.
  constexpr int Caption = 5, Currency = 6, Type = 7, Paid = 11;
  const std::string period = " v.DATEOF >= :B AND v.DATEOF <= :E";
  EXPECT_NEAR(SumWhere(cells, Caption, "Итого по отчету", Paid),
              Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v WHERE" + period), 0.01);
  int totalRow = 0;
  for (const auto& [at, text] : cells)
    if (at.second == Caption && text == "Итого по отчету") totalRow = at.first;
  ASSERT_GT(totalRow, 0);
  // The sum of the block's lines reading `label` in column `col`.
  auto block = [&](int col, const std::string& label) {
    double total = 0;
    for (const auto& [at, text] : cells)
      if (at.first > totalRow && at.second == col && text == label)
        if (auto value = cells.find({at.first, Paid}); value != cells.end()) total += std::stod(value->second);
    return total;
  };
  auto db = DBConnect("sqlite:" + Database);
  int checked = 0;
  auto services = db->OpenQuery("SELECT ID, NAME || ' (' || MEASUREMENT || ')' FROM SERVICE ORDER BY ID");
  while (services->Next()) {
    const double expected = Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v WHERE"
                                   " v.ID_SERVICE = :S AND" + period, {{"S", services->Value(0)}});
    const std::string label = "Итого по " + services->Value(1).AsString();
    EXPECT_NEAR(block(Caption, label), expected, 0.01) << label;
    checked += expected != 0;
  }
  EXPECT_GT(checked, 1);
  const std::string schemes = " FROM V_SERVICING_TRN v LEFT JOIN CLIENT_SERVICING_SCHEME cs ON cs.ID_CLIENT = v.ID_CLIENT"
                              " AND cs.ID_SERVICE = v.ID_SERVICE JOIN SERVICING_SCHEME sc ON sc.ID = "
                              "COALESCE(cs.ID_SCHEME, 1) WHERE";
  auto types = db->OpenQuery("SELECT ID, NAME FROM SERVICING_SCHEME_TYPE ORDER BY ID");
  checked = 0;
  while (types->Next()) {
    const double expected = Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0)" + schemes + " sc.ID_TYPE = :T AND" +
                                   period, {{"T", types->Value(0)}});
    const std::string label = "Итого по " + types->Value(1).AsString();
    EXPECT_NEAR(block(Type, label), expected, 0.01) << label;
    checked += expected != 0;
  }
  EXPECT_GT(checked, 1);
  EXPECT_NEAR(block(Type, "Итого по ФЦ"),
              Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0)" + schemes + " sc.ID IN (4, 7) AND" + period), 0.01);
  EXPECT_NE(block(Type, "Итого по ФЦ"), 0);
  auto currencies = db->OpenQuery("SELECT ID, NAME || ' (' || CODE || ')' FROM CURRENCY ORDER BY ID");
  while (currencies->Next()) {
    const double expected = Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN TRN t ON "
                                   "t.ID = v.ID WHERE t.ID_CURRENCY = :C AND" + period, {{"C", currencies->Value(0)}});
    const std::string label = "Итого по " + currencies->Value(1).AsString();
    EXPECT_NEAR(block(Currency, label), expected, 0.01) << label;
  }
}

}  // namespace

namespace {

// Kopecks as the agent documents round them: a half to the even neighbour.
double Kopecks(double x) { return std::nearbyint(x / 0.01) * 0.01; }

// Every saved workbook under a folder whose name ends with the text.
std::vector<std::string> SavedUnder(const fs::path& folder, const std::string& ending) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename().string().ends_with(ending)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Report 30 on the outlet-group page at 5 percent with the statement of
// contract: every section's fee is its sales less its base sums (the sums
// before the discount less 5 percent, each rounded), its VAT within half a
// kopeck an outlet of the VAT in that fee, and the statement saved beside
// the report repeats the fees section by section (the last one absolute).
// Without the option there is no statement.
TEST_F(OutletDeskRun, AgentForm4FeesAndItsStatementAgreeWithTheGroupsSales) {
  const fs::path folder = Home / "agent4";
  fs::create_directories(folder);
  ASSERT_EQ(Run(GroupRun("--report 30", "--set nedEditPercent=5 --set chkGenerateStatementOfContract=1", folder)), 0)
      << Text("console.log");
  const auto reports = SavedUnder(folder, "Отчет_агента_(форма_4).xlsx");
  const auto statements = SavedUnder(folder, "Отчет_агента_(форма_4)_АктТ1.xlsx");
  ASSERT_EQ(reports.size(), 1u) << Text("console.log");
  ASSERT_EQ(statements.size(), 1u) << Text("console.log");
  const TCells cells = Read(reports[0]);
  const double rate = Scalar("SELECT COALESCE(MAX(RATE), 0) FROM SERVICE_VAT WHERE ID_SERVICE = "
                             "(SELECT MIN(ID) FROM SERVICE WHERE IS_MONEY = 1)");
  double sections = 0;
  std::vector<double> fees;
  double sales = 0, base = 0;
  int outlets = 0;
  for (const auto& [at, text] : cells) {
    if (at.second == 2 && text.rfind("Итого по ТО ", 0) == 0) ++outlets;
    if (at.second == 2 && text.rfind("Итого по группе ТО ", 0) == 0) {
      sales = std::stod(cells.at({at.first, 7}));
      base = std::stod(cells.at({at.first, 8}));
      sections += sales;
    }
    if (at.second == 2 && text == "Вознаграждение агента") {
      const double fee = std::stod(cells.at({at.first, 8}));
      EXPECT_NEAR(fee, sales - base, 1e-6) << at.first;
      const double vat = std::stod(cells.at({at.first + 1, 8}));
      EXPECT_NEAR(vat, fee * rate / (rate + 100), 0.005 * outlets + 1e-9) << at.first;
      fees.push_back(fee);
      outlets = 0;
    }
  }
  EXPECT_NEAR(sections, Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
                               "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND "
                               "v.DATEOF <= :E"),
              0.01);
  ASSERT_GT(fees.size(), 1u);
  const TCells statement = Read(statements[0]);
  std::vector<double> stated;
  for (const auto& [at, text] : statement)
    if (at.second == 2 && text == "Агентское вознаграждение") stated.push_back(std::stod(statement.at({at.first, 10})));
  ASSERT_EQ(stated.size(), fees.size());
  for (size_t i = 0; i < fees.size(); ++i)
    EXPECT_NEAR(stated[i], i + 1 == fees.size() ? std::fabs(Kopecks(fees[i])) : Kopecks(fees[i]), 1e-9) << i;

  const fs::path plain = Home / "agent4plain";
  fs::create_directories(plain);
  ASSERT_EQ(Run(GroupRun("--report 30", "--set nedEditPercent=5", plain)), 0) << Text("console.log");
  EXPECT_EQ(SavedUnder(plain, "Отчет_агента_(форма_4).xlsx").size(), 1u);
  EXPECT_TRUE(SavedUnder(plain, "_АктТ1.xlsx").empty());
}

// Report 31 by outlet groups: one workbook per group in the principal's
// folder, its records numbered, its total the group's sales; the statement
// beside each holds per currency 5 percent of the sales rounded record by
// record, computed here by hand from the records of the workbook.
TEST_F(OutletDeskRun, AgentForm5TotalsAndItsStatementAgreeWithTheGroupsSales) {
  const fs::path folder = Home / "agent5";
  fs::create_directories(folder);
  ASSERT_EQ(Run(GroupRun("--report 31", "--set nedEditPercent=5 --set chkGenerateStatementOfContract=1", folder)), 0)
      << Text("console.log");
  const auto reports = SavedUnder(folder, "Отчет_агента_(форма_5).xlsx");
  ASSERT_GT(reports.size(), 1u) << Text("console.log");
  double total = 0;
  int statements = 0;
  for (const std::string& file : reports) {
    const TCells cells = Read(file);
    std::map<std::string, double> sales;  // by currency: the records' sales, each rounded
    int records = 0;
    for (const auto& [at, text] : cells) {
      if (at.second == 1 && at.first >= 12 && cells.count({at.first, 9}) && cells.count({at.first, 11}) &&
          text == std::to_string(records + 1)) {
        ++records;
        sales[cells.at({at.first, 11})] += Kopecks(std::stod(cells.at({at.first, 9})));
      }
      if (at.second == 1 && text == "Итого по отчету") total += std::stod(cells.at({at.first, 9}));
    }
    EXPECT_GT(records, 0) << file;
    const std::string statementFile = file.substr(0, file.size() - 5) + "_АктТ1.xlsx";
    ASSERT_TRUE(fs::exists(statementFile)) << statementFile;
    ++statements;
    const TCells statement = Read(statementFile);
    std::vector<double> stated;
    for (const auto& [at, text] : statement)
      if (at.second == 2 && text == "Агентское вознаграждение") {
        std::string value = statement.at({at.first, 10});  // a text with the decimal comma
        std::replace(value.begin(), value.end(), ',', '.');
        stated.push_back(std::stod(value));
      }
    ASSERT_EQ(stated.size(), sales.size()) << file;
    double expected = 0, got = 0;
    for (const auto& [currency, value] : sales) expected += std::fabs(Kopecks(value * 5 / 100));
    for (double value : stated) got += std::fabs(value);
    EXPECT_NEAR(got, expected, 1e-6) << file;
  }
  EXPECT_EQ(statements, int(reports.size()));
  EXPECT_NEAR(total, Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
                            "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND "
                            "v.DATEOF <= :E"),
              0.01);
}

}  // namespace

namespace {

// Report 32 at 5 percent for every outlet group: one act per group with
// sales, in the folder of the group's firm. The acts' amounts are the
// outlets' fees rounded one by one, halves to even, and their VAT the fees'
// VAT at the main service's rate rounded the same way.
TEST_F(OutletDeskRun, AgentActsCarryTheOutletsRoundedFeesAndTheirVat) {
  const fs::path folder = Home / "act";
  fs::create_directories(folder);
  auto db = DBConnect("sqlite:" + Database);
  // The own issuer: who signs for the agent and where it is.
  auto issuer = db->OpenQuery(
      "SELECT FIRM_NAME, COALESCE(COUNTRY, ''), COALESCE(MGR_JOBTITLE_RP, ''), COALESCE(MANAGER_RP, '') "
      "FROM EMITENT WHERE ID = (SELECT MIN(ID) FROM EMITENT "
      "WHERE IS_OWN = 1)");
  ASSERT_TRUE(issuer->Next());
  const std::string issuerName = issuer->Value(0).AsString(), country = issuer->Value(1).AsString();
  const std::string seller = issuer->Value(2).AsString() + " " + issuer->Value(3).AsString() +
                             ", действующего на основании Устава,";
  ASSERT_FALSE(country.empty());
  ASSERT_FALSE(issuer->Value(3).AsString().empty()) << "the demo names the issuer's director in the genitive";
  std::vector<std::string> parties, agents;
  ASSERT_EQ(Run(GroupRun("--report 32", "--set nedEditPercent=5", folder)), 0) << Text("console.log");
  double amount = 0, vat = 0;
  int acts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || !entry.path().string().ends_with("Акт_сдачи-приема_услуг.xlsx")) continue;
    const TCells cells = Read(entry.path().string());
    ASSERT_TRUE(cells.count({14, 9})) << entry.path();
    amount += std::stod(cells.at({14, 9}));
    vat += std::stod(cells.at({15, 9}));
    EXPECT_NE(cells.at({1, 2}).find("Акт сдачи-приемки Услуг по Договору"), std::string::npos);
    EXPECT_NE(cells.at({17, 2}).find("рубл"), std::string::npos) << cells.at({17, 2});  // the amount in words
    for (const auto& [at, text] : cells) {
      if (text.find("«ПРИНЦИПАЛ», в лице ") != std::string::npos) parties.push_back(text);
      if (text.starts_with(issuerName) && text.find("ИНН") != std::string::npos) agents.push_back(text);
    }
    ++acts;
  }
  const double rate = Scalar("SELECT COALESCE(MAX(RATE), 0) FROM SERVICE_VAT WHERE ID_SERVICE = 1");
  double fees = 0, fees_vat = 0;
  auto outlets = db->OpenQuery(
      "SELECT gi.ID_GROUP, p.ID_CURRENCY, v.POS_NAME, SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN "
      "POS_GROUP_ITEM gi ON gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN POS p ON p.ID_EMITENT = "
      "v.ID_EMITENT AND p.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND v.DATEOF <= :E "
      "GROUP BY gi.ID_GROUP, p.ID_CURRENCY, v.POS_NAME",
      {{"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 0))}});
  // In whole kopecks: an exact half goes to the even neighbour.
  auto halfEven = [](long long n, long long d) {
    const long long q = n / d, r = n % d, rest = r < 0 ? -r : r;
    return 2 * rest > d || (2 * rest == d && q % 2 != 0) ? (n < 0 ? q - 1 : q + 1) : q;
  };
  const long long wholeRate = std::llround(rate);
  ASSERT_EQ(double(wholeRate), rate);
  std::map<int, std::pair<long long, long long>> groups;
  while (outlets->Next()) {
    const long long fee = halfEven(std::llround(outlets->Value(3).AsDouble() * 100) * 5, 100);
    groups[outlets->Value(0).AsInteger()].first += fee;
    groups[outlets->Value(0).AsInteger()].second += halfEven(fee * wholeRate, wholeRate + 100);
  }
  for (const auto& [group, sums] : groups) {
    fees += double(std::llabs(sums.first)) / 100;
    fees_vat += double(std::llabs(sums.second)) / 100;
  }
  EXPECT_EQ(acts, int(groups.size()));
  EXPECT_NEAR(amount, fees, 0.001);
  EXPECT_NEAR(vat, fees_vat, 0.001);
  EXPECT_GT(amount, 0);

  // The parties' clause of each act: the issuer's director in the genitive,
  // and the group's head as the group keeps the clause, else made of the
  // head's position, name and the document the head acts on.
  ASSERT_EQ(parties.size(), groups.size());
  std::map<int, int> found;
  int kept = 0, made = 0;
  for (const auto& [group, sums] : groups) {
    auto g = db->OpenQuery("SELECT COALESCE(HEAD_MANAGER_FIO_RP, ''), COALESCE(HEAD_MANAGER_POSITION, ''), "
                           "COALESCE(HEAD_MANAGER_FIO, ''), COALESCE(HEAD_MANAGER_DOC, '') "
                           "FROM V_POSGROUP WHERE ID = :G",
                           {{"G", Variant(group)}});
    ASSERT_TRUE(g->Next());
    const std::string rp = g->Value(0).AsString();
    const bool whole = rp.find_first_not_of(' ') != std::string::npos;
    (whole ? kept : made)++;
    const std::string principal = whole ? rp
                                        : g->Value(1).AsString() + " " + g->Value(2).AsString() +
                                              ", действующего на основании " + g->Value(3).AsString() + ",";
    ASSERT_FALSE(g->Value(2).AsString().empty()) << "the demo names every group's head";
    for (const std::string& text : parties)
      if (text.find("в лице " + principal + " с другой стороны") != std::string::npos) ++found[group];
    EXPECT_EQ(found[group], 1) << group << ": " << principal;
  }
  for (const std::string& text : parties)
    EXPECT_NE(text.find("в лице " + seller + " с одной стороны"), std::string::npos) << text;
  // The agent's requisites: the address line starts with the issuer's country
  // (the reader gives the line feeds as blanks).
  ASSERT_EQ(agents.size(), groups.size());
  for (const std::string& text : agents) {
    EXPECT_NE(text.find(" " + country + ","), std::string::npos) << text;
    EXPECT_EQ(text.find(" ,"), std::string::npos) << text;
  }
  EXPECT_GT(kept * made, 0) << "the demo has groups of both kinds among those that sold";
}

// Report 33 for every outlet group with the other issuers' clients: the
// report's total after the discount and the services' table agree with the
// groups' sales.
TEST_F(OutletDeskRun, AgentForm6TotalsAgreeWithTheGroupsSales) {
  const fs::path folder = Home / "agent6";
  fs::create_directories(folder);
  ASSERT_EQ(Run(GroupRun("--report 33", "--set chkOtherClientA6=1", folder)), 0) << Text("console.log");
  // One workbook per group ("…(форма_6).xlsx", "…(форма_6)0.xlsx" …): the report's total after the discount and the
  // services' table (column K under its header "Услуга" in column H).
  double total = 0, table = 0;
  int books = 0;
  std::vector<std::string> signatures;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !name.starts_with("Отчет_агента_(форма_6)") || !name.ends_with(".xlsx")) continue;
    const TCells cells = Read(entry.path().string());
    ASSERT_FALSE(cells.empty());
    total += SumWhere(cells, 2, "Итого по отчету", 11);
    int header = 0;
    for (const auto& [at, text] : cells)
      if (at.second == 8 && text == "Услуга") header = at.first;
    ASSERT_GT(header, 0) << entry.path();
    for (const auto& [at, text] : cells)
      if (at.first > header && at.second == 11 && cells.count({at.first, 8})) table += std::stod(text);
    for (const auto& [at, text] : cells)
      if (text.find(" ____________ ") != std::string::npos) signatures.push_back(text);
    ++books;
  }
  EXPECT_GT(books, 0) << Text("console.log");
  const double sales = Scalar("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
                              "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE v.DATEOF >= :B AND "
                              "v.DATEOF <= :E");
  EXPECT_NEAR(total, sales, 0.01);
  EXPECT_NEAR(table, sales, 0.01);

  // The principal's signature lines: every group that sold signs by its head
  // and its chief accountant, each with the position and the name the demo
  // gave the group.
  auto db = DBConnect("sqlite:" + Database);
  auto heads = db->OpenQuery(
      "SELECT g.ID, COALESCE(g.HEAD_MANAGER_POSITION, ''), COALESCE(g.HEAD_MANAGER_FIO, ''), "
      "COALESCE(g.GENERAL_CONTROLLER_POSITION, ''), COALESCE(g.GENERAL_CONTROLLER_FIO, '') FROM V_POSGROUP g "
      "WHERE EXISTS (SELECT 1 FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM "
      "gi ON gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS WHERE gi.ID_GROUP = g.ID AND v.DATEOF >= :B AND "
      "v.DATEOF <= :E) ORDER BY g.ID",
      {{"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 0))}});
  int groups = 0;
  while (heads->Next()) {
    ++groups;
    for (const auto& [position, name] : {std::pair{heads->Value(1).AsString(), heads->Value(2).AsString()},
                                         std::pair{heads->Value(3).AsString(), heads->Value(4).AsString()}}) {
      ASSERT_FALSE(name.empty()) << "the demo names every group's signatories";
      const std::string line = position + " ____________ " + name + "/";
      int seen = 0;
      for (const std::string& text : signatures) seen += text == line;
      EXPECT_GE(seen, 1) << heads->Value(0).AsInteger() << ": " << line;
    }
  }
  EXPECT_EQ(groups, books);
}

}  // namespace
