// RebateDesk's catalogue: the reports of the library run from the console
// over a fresh demo database and are read back by openpyxl. The tariff
// turnover reports in their eight detail orders (service 3), each with the
// clients taken into account one way, agree with SQL over the demo tables:
// the report's total is the servicing turnover at the tariffs' outlets of
// every client, of the tariffs' clients or of their active clients, each
// choice a narrowing of the one before; the tariffs appear in the order
// marked and the flag column is empty. The clients' postponed top-ups
// (service 2) add up to the top-ups of the period. The compensation reports,
// the outlets found in several tariffs and the creation of postponed top-ups
// are read back by RebateDeskRun.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DBDriver.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";

// The figures of a built workbook: the number at the right end of the
// "Итого по отчету" row, the tariff headers in order, and the values left
// in the flag column.
const char* const Figures = R"PY(
import sys, openpyxl
from openpyxl.utils import get_column_letter
ws = openpyxl.load_workbook(sys.argv[1]).active
flag = sys.argv[2]
total, tariffs, flags, clients = None, [], 0, []
for row in ws.iter_rows():
    for c in row:
        if isinstance(c.value, str) and c.value.startswith('Тариф: '): tariffs.append(c.value)
        if ws.title.startswith('DTarifTurnOver_CLNT') and c.column == 2 and isinstance(c.value, str) \
                and c.value.startswith('['):
            clients.append(str(len(tariffs)) + ' ' + c.value)
        if get_column_letter(c.column) == flag and c.row > 8 and c.value not in (None, ''): flags += 1
    if row[0].value == 'Итого по отчету':
        numbers = [c.value for c in row if isinstance(c.value, (int, float))]
        total = numbers[-1] if numbers else None
print('total', total)
print('flags', flags)
for t in tariffs: print('tariff', t)
for c in clients: print('client', c)
)PY";

class RebateDeskCatalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home = new fs::path(fs::temp_directory_path() / ("zk_e2e_rdcat_" + std::to_string(getpid())));
    fs::remove_all(*Home);
    fs::create_directories(*Home);
    std::ofstream(*Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    std::ofstream(*Home / "figures.py") << Figures;
    Database = new std::string((*Home / "demo.db").string());
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + *Database + "' --size 12 --seed 7", "demo"), 0);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*Home);
    delete Home;
    delete Database;
  }

  static int Run(const std::string& Command, const std::string& Log) {
    const std::string line = "ZK_HOME='" + Home->string() + "' " + Command + " > '" + (*Home / (Log + ".log")).string() +
                             "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static double Sql(const std::string& Query) {
    auto db = DBConnect("sqlite:" + *Database);
    const Variant v = db->Scalar(Query);
    return v.IsEmptyOrNull() ? 0 : v.AsDouble();
  }

  static fs::path* Home;
  static std::string* Database;
};

fs::path* RebateDeskCatalogue::Home = nullptr;
std::string* RebateDeskCatalogue::Database = nullptr;

// The first quarter of 2024 as the demo's dates.
const std::string Quarter = "v.DATEOF >= 45292 AND v.DATEOF < 45383";
// The servicing turnover at the outlets of the sections of tariffs 1 and 2:
// an outlet, the outlets of an outlet group, the outlets of an issuer; by
// Clients of 0 every client, 1 the tariff's clients (by name or by a client
// group), 2 its active clients. Each choice narrows the one before.
std::string AtOutlets(int Clients = 0, const std::string& Tariffs = "1, 2") {
  const std::string linked =
      "SELECT 1 FROM DTARIF_CLIENT dc WHERE dc.ID_DTARIF = d.ID_DTARIF AND dc.ID_CLIENT = v.ID_CLIENT" +
      std::string(Clients == 2 ? " AND dc.ACTIVE = 1" : "") +
      " UNION ALL SELECT 1 FROM DTARIF_GROUP_CLNT dg JOIN CLIENT_GROUP_ITEM gi ON gi.ID_GROUP = dg.ID_GROUP"
      " WHERE dg.ID_DTARIF = d.ID_DTARIF AND gi.ID_CLIENT = v.ID_CLIENT" +
      (Clients == 2 ? " AND dg.ACTIVE = 1" : "");
  return "SELECT ROUND(SUM(v.AFTER_SUMPRICE), 2) FROM V_SERVICING_TRN v JOIN DTARIF d ON d.ID_DTARIF IN (" + Tariffs +
         ") WHERE " + Quarter +
         " AND (EXISTS (SELECT 1 FROM DTARIF_SECTION_POS s WHERE s.ID_DTARIF = d.ID_DTARIF AND s.ID_POS_EMITENT ="
         " v.ID_EMITENT AND s.ID_POS = v.ID_POS)"
         " OR EXISTS (SELECT 1 FROM DTARIF_SECTION_GRPOS g JOIN POS_GROUP_ITEM i ON i.ID_GROUP = g.ID_POS_GR"
         " WHERE g.ID_DTARIF = d.ID_DTARIF AND i.ID_EMITENT = v.ID_EMITENT AND i.ID_POS = v.ID_POS)"
         " OR EXISTS (SELECT 1 FROM DTARIF_DFLT_POS_EMITENT e WHERE e.ID_DTARIF = d.ID_DTARIF AND e.ID_POS_EMITENT ="
         " v.ID_EMITENT))" +
         (Clients == 0 ? std::string() : " AND EXISTS (" + linked + ")");
}
std::string OfClients(bool ActiveOnly) { return AtOutlets(ActiveOnly ? 2 : 1); }

TEST_F(RebateDeskCatalogue, EveryTariffReportAgreesWithTheDatabase) {
  const struct {
    const char* Name;
    int Report;
    std::string Options;
    const char* FlagColumn;
    std::string Expected;
  } cases[] = {
      {"clients, outlet - service, active clients", 0,
       "--set rdgrpTypeDetailForClient=0 --set rdgrpAllowClientOfDTarif0=2", "O", OfClients(true)},
      {"clients, service - outlet, every client of the tariff, fixed prices apart", 0,
       "--set rdgrpTypeDetailForClient=1 --set rdgrpAllowClientOfDTarif0=1 --set chSeparateFixPrice=1", "O",
       OfClients(false)},
      {"outlets, service, every client at the outlets", 1, "--set rdgrpTypeDetailForPOS=0", "N", AtOutlets()},
      {"outlets, service - client, active clients chosen on another page", 1,
       "--set rdgrpTypeDetailForPOS=1 --set rdgrpAllowClientOfDTarif2=2", "O", OfClients(true)},
      {"outlets, client - service, every client of the tariff", 1,
       "--set rdgrpTypeDetailForPOS=2 --set rdgrpAllowClientOfDTarif1=1", "O", OfClients(false)},
      {"services, outlet, fixed prices apart", 2, "--set rdgrpTypeDetailForService=0 --set chSeparateFixPrice=1", "N",
       AtOutlets()},
      {"services, outlet - client, active clients", 2,
       "--set rdgrpTypeDetailForService=1 --set rdgrpAllowClientOfDTarif2=2", "O", OfClients(true)},
      {"services, client - outlet, every client at the outlets", 2, "--set rdgrpTypeDetailForService=2", "O",
       AtOutlets()},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = "tariff" + std::to_string(++n);
    fs::create_directories(*Home / folder);
    ASSERT_EQ(Run(Bin + "zkconsole --db '" + *Database + "' run RebateDesk 3 --report " + std::to_string(c.Report) +
                      " --check 'filter:ID_DTARIF<=2' --period '01.01.2024;31.03.2024' " + c.Options +
                      " --mode save --folder '" + (*Home / folder).string() + "'",
                  folder),
              0)
        << Read(*Home / (folder + ".log"));
    std::vector<fs::path> books;
    for (const auto& entry : fs::directory_iterator(*Home / folder)) books.push_back(entry.path());
    ASSERT_EQ(books.size(), 1u) << Read(*Home / (folder + ".log"));
    const fs::path out = *Home / "figures.txt";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (*Home / "figures.py").string() + "' '" + books[0].string() + "' " +
                           c.FlagColumn + " > '" + out.string() + "' 2>&1")
                              .c_str()),
              0)
        << Read(out);
    std::istringstream lines(Read(out));
    double total = NAN;
    int flags = -1;
    std::vector<std::string> tariffs, clients;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("client ", 0) == 0) clients.push_back(line.substr(7));
      if (line.rfind("total ", 0) == 0 && line != "total None") total = std::stod(line.substr(6));
      if (line.rfind("flags ", 0) == 0) flags = std::stoi(line.substr(6));
      if (line.rfind("tariff ", 0) == 0) tariffs.push_back(line.substr(7));
    }
    const double expected = Sql(c.Expected);
    EXPECT_NE(expected, 0);
    EXPECT_NEAR(total, expected, 0.011) << Read(out);
    EXPECT_EQ(flags, 0) << "the flag column is not cleared";
    ASSERT_EQ(tariffs.size(), 2u) << Read(out);
    EXPECT_EQ(tariffs[0].rfind("Тариф: [1] ", 0), 0u) << tariffs[0];
    EXPECT_EQ(tariffs[1].rfind("Тариф: [2] ", 0), 0u) << tariffs[1];
    // By client: one block per client of each tariff, never two clients in one.
    if (c.Report == 0) {
      std::string blocks = c.Expected;
      blocks.replace(0, blocks.find(" FROM "), "SELECT COUNT(DISTINCT d.ID_DTARIF * 1000000 + v.ID_CLIENT)");
      EXPECT_EQ(double(clients.size()), Sql(blocks));
      std::sort(clients.begin(), clients.end());
      EXPECT_EQ(std::adjacent_find(clients.begin(), clients.end()), clients.end()) << "a client in two blocks";
    }
  }
}

// "ОП клиентов" over every firm in work: the top-ups created in the first
// quarter in the states asked for, overdue ones alone on request.
TEST_F(RebateDeskCatalogue, ThePostponedTopUpsOfTheClientsAgreeWithTheDatabase) {
  const std::string firms =
      "SELECT ROUND(SUM(o.SERVICE_COUNT), 2) FROM CARD_OP o JOIN CLIENT c ON c.ID = o.ID_CLIENT"
      " WHERE c.WHO = 1 AND c.IN_WORK = 1 AND o.KIND = 0 AND o.CREATE_TIME >= 45292 AND o.CREATE_TIME < 45383";
  const struct {
    const char* Name;
    std::string Options, Expected;
  } cases[] = {
      {"every state", "", firms},
      {"formed and sent only", "--set chkRealized=0 --set chkReturned=0", firms + " AND o.STATE IN (0, 1)"},
      {"overdue only", "--set rgDeadline=2",
       firms + " AND o.STATE IN (0, 1) AND o.END_PERIOD < 45383"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = "topups" + std::to_string(++n);
    fs::create_directories(*Home / folder);
    ASSERT_EQ(Run(Bin + "zkconsole --db '" + *Database + "' run RebateDesk 2 --report 0 --check all"
                      " --set chkTypeConsignee=1 --set chkTypeBuyer=1 --period '01.01.2024;31.03.2024' " + c.Options + " --mode save --folder '" +
                      (*Home / folder).string() + "'",
                  folder),
              0)
        << Read(*Home / (folder + ".log"));
    const fs::path book = *Home / folder / "2024-03-31_ОП_клиентов.xlsx";  // the period end first
    ASSERT_TRUE(fs::exists(book)) << Read(*Home / (folder + ".log"));
    const fs::path out = *Home / "figures.txt";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (*Home / "figures.py").string() + "' '" + book.string() +
                           "' N > '" + out.string() + "' 2>&1")
                              .c_str()),
              0)
        << Read(out);
    const std::string figures = Read(out);
    const double expected = Sql(c.Expected);
    EXPECT_NE(expected, 0);
    EXPECT_NE(figures.find("flags 0"), std::string::npos) << figures;
    const size_t at = figures.find("total ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(figures.substr(at + 6)), expected, 0.011) << figures;
  }
}

}  // namespace
