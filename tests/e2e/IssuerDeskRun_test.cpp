// IssuerDesk and MetricsDesk end to end: the console runs every built
// issuer report over a fresh demo database, for the issuers and for the
// issuer groups, and every built statistical report, in save mode; each
// workbook opens in openpyxl and one figure per report family agrees with
// SQL over the demo tables. The group upkeep runs from "zkconsole act".
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>

#include "ConsolesAtOnce.h"
#include "ConsoleWorkbookCells.h"
#include "DBDriver.h"
#include "PgTestDatabase.h"
#include "DateTime.h"

namespace fs = std::filesystem;

namespace {

// Drives the console binary as a child process and compares cells of the workbooks it saves with
// sums and counts that SQL takes from the same database. The fixture makes a new folder and demo
// database for each test. Console builds a command line, Run executes it and keeps its output for
// Log, Sql computes the expected number, and Verify has a generated Python script read the
// workbooks. Reports have to be run before Verify, and Log holds the output of the last Run alone.
// The MetricsDesk tests use the same fixture under a second suite name.
const std::string Bin = ZK_BINARY_DIR "/bin/";
// Sql binds the same two moments as :B and :E, so a change here has to be made there too, or the
// reports and the expected figures cover different periods. The last second of 31 March is
// included, which makes the period a run of whole days.
const std::string Period = "--period '01.01.2024 0:00:00;31.03.2024 23:59:59'";

// One check of a saved workbook: the first row one of whose cells starts
// with Label, the number in column Col (1-based).
struct TFigure {
  // File is a name inside the folder given to Verify. Both texts are pasted into single-quoted
  // Python strings, so neither may hold an apostrophe or a backslash.
  std::string File, Label;
  int Col;
  // Compared with a tolerance of 0.01, so a sum that differs from the cell by floating-point noise
  // still agrees.
  double Expected;
};

// The folder name carries the process ID, so test processes running side by side don't share a
// database or a log. Tests within one process run one after another and each starts from an
// emptied folder, so changes one test makes to the tables don't reach the next.
class IssuerDeskRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = fs::temp_directory_path() / ("zk_e2e_issuer_" + std::to_string(getpid()));
    // A process that died before TearDown may have left a folder under the same process ID; its
    // old workbooks would upset the file counts in Verify.
    fs::remove_all(Home);
    // Two output folders let one test save the same report twice with different settings: both
    // runs write the same file name, and the second would otherwise land on the first.
    fs::create_directories(Home / "issuers");
    fs::create_directories(Home / "groups");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any console process reads it.
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    Database = (Home / "demo.db").string();
    // The fixed size and seed are repeated for the server database in the race test, so both are
    // made from the same arguments. A failed assertion here keeps the test body from running,
    // while TearDown still removes the folder.
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7"), 0);
  }
  void TearDown() override { fs::remove_all(Home); }

  // Returns the exit code of a shell command. Output and errors both go to console.log, which is
  // truncated on every call, so a test that wants the text of a run has to read Log() before the
  // next Run.
  int Run(const std::string& command) {
    const std::string line = "ZK_HOME='" + Home.string() + "' " + command + " > '" + (Home / "console.log").string() +
                             "' 2>&1";
    const int status = std::system(line.c_str());
    // A shell ended by a signal, or one that could not be started, gives -1, which matches neither
    // of the exit codes 0 and 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::ifstream in(Home / "console.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Args goes to the shell as it stands, so callers quote values that hold spaces or semicolons
  // themselves. Options such as --answers and --rights are put before the run or act word.
  std::string Console(const std::string& Args) {
    return Bin + "zkconsole --db '" + Database + "' " + Args;
  }
  // Opens a new connection for each query, so it reads what the console processes have written to
  // the file by then.
  double Sql(const std::string& Text) {
    auto db = DBConnect("sqlite:" + Database);
    // The two period parameters are bound together, and the sign for that is :B in the text. A
    // query that needs just :E must therefore mention :B as well, as the one for the clients'
    // cards does with ":B = :B".
    if (Text.find(":B") == std::string::npos) return db->Scalar(Text).AsDouble();
    return db->Scalar(Text, {{"B", Variant(EncodeDate(2024, 1, 1))},
                             {"E", Variant(EncodeDateTime(2024, 3, 31, 23, 59, 59, 0))}})
        .AsDouble();
  }
  // Every workbook of the folder opens in openpyxl; the figures agree.
  void Verify(const fs::path& Folder, size_t Files, const std::vector<TFigure>& Figures) {
    // The script is written anew on each call, with the figures as calls at its end. Files is an
    // exact count, so a workbook too many fails as surely as one missing, and a test saving into
    // the same folder twice would have to count both runs.
    std::ofstream script(Home / "check.py");
    // The check function looks at the active sheet and stops at the first row with a matching
    // cell. Since labels match by their beginning, "Итого" is also met by "Итого по отчету", so a
    // label has to be long enough to pass over earlier subtotals. sys.exit with a text prints it
    // to the error stream and ends with code 1, which is how the reason reaches Log().
    script << "import glob, sys, openpyxl\n"
              "files = sorted(glob.glob(sys.argv[1] + '/*.xlsx'))\n"
              "if len(files) != int(sys.argv[2]):\n"
              "    sys.exit('expected %s workbooks, found %d: %s' % (sys.argv[2], len(files), files))\n"
              "for f in files:\n"
              "    openpyxl.load_workbook(f)\n"
              "def check(name, label, col, expected):\n"
              "    ws = openpyxl.load_workbook(sys.argv[1] + '/' + name).active\n"
              "    for row in ws.iter_rows():\n"
              "        if any(isinstance(c.value, str) and c.value.startswith(label) for c in row):\n"
              "            value = ws.cell(row=row[0].row, column=col).value\n"
              "            if not isinstance(value, (int, float)) or abs(value - expected) > 0.01:\n"
              "                sys.exit('%s: %s column %d is %r, not %r' % (name, label, col, value, expected))\n"
              "            return\n"
              "    sys.exit('%s: no row %s' % (name, label))\n";
    // The default precision of six digits would write 1234567.89 as 1.23457e+06, which is 1234570
    // and misses the cell by more than 2; fifteen digits keep the kopecks.
    for (const TFigure& f : Figures)
      script << "check('" << f.File << "', '" << f.Label << "', " << f.Col << ", " << std::setprecision(15)
             << f.Expected << ")\n";
    // Python reads the file while this stream object is still alive, so without the close the end
    // of the script could still sit in the buffer.
    script.close();
    EXPECT_EQ(Run("/usr/bin/python3 '" + (Home / "check.py").string() + "' '" + Folder.string() + "' " +
                  std::to_string(Files)),
              0)
        << Log();
  }

  fs::path Home;
  // A plain file path without a scheme: the console takes it as it is, and Sql puts "sqlite:"
  // before it.
  std::string Database;
};

// Thirteen reports, 0 to 12, which is the number of workbooks the test below expects; a report
// added here raises that count too.
const char* const BuiltReports = "--report 0 --report 1 --report 2 --report 3 --report 4 --report 5 --report 6 "
                                 "--report 7 --report 8 --report 9 --report 10 --report 11 --report 12";

TEST_F(IssuerDeskRun, EveryBuiltReportForTheIssuersAgreesWithTheServicings) {
  // The outlet groups of reports 3 (both) and 4 (the first) come from the picker.
  std::ofstream(Home / "picks.txt") << "picker 1,2\npicker 1\n";
  // The two "click" settings open the pickers, and the lines of picks.txt answer them in turn. The
  // expected sums for the outlet groups, IN (1, 2) and = 1, follow from those lines, so the two
  // must be changed together.
  ASSERT_EQ(Run(Console("--answers '" + (Home / "picks.txt").string() + "' run IssuerDesk " + BuiltReports +
                        " --check all " + Period + " --set EditPanelGrPos=click --set EditPanelGrpPOS=click" +
                        " --set chbServiceSummary=1 --set chbTotalByService=1 --set chShowPriceWithoutDiscont_EmService=1"
                        " --mode save --folder '" + (Home / "issuers").string() + "'")),
            0)
      << Log();
  const std::string own = " WHERE ID_EMITENT = 1 AND DATEOF >= :B AND DATEOF <= :E";
  const std::string all = " WHERE DATEOF >= :B AND DATEOF <= :E";
  // Cards of issuer 1's clients used at issuer 2's outlets. The closing letter shows this sum with
  // a minus, hence the negated figure below.
  const std::string ownCardsAtPartner =
      " FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT WHERE c.ID_EMITENT = 1 AND v.ID_EMITENT = 2"
      " AND v.DATEOF >= :B AND v.DATEOF <= :E";
  // The text ends inside an open EXISTS: each use adds its group condition and the closing
  // bracket. EXISTS rather than a join keeps a servicing single when its outlet is in both groups,
  // where a join would return it twice and double its sum.
  const std::string inGroup = " FROM V_SERVICING_TRN v WHERE v.DATEOF >= :B AND v.DATEOF <= :E AND EXISTS ("
                              "SELECT 1 FROM POS_GROUP_ITEM g WHERE g.ID_EMITENT = v.ID_EMITENT AND g.ID_POS = v.ID_POS";
  // Twelve of the thirteen workbooks have a figure here, the first of them two; the remaining one
  // has to exist and to open.
  Verify(Home / "issuers", 13,
         {{"Оборот_по_услугам.xlsx", "Итого по эмитенту: [1]", 7, Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN" + own)},
          {"Оборот_по_услугам.xlsx", "Итого по отчету", 7, Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN" + all)},
          {"Оборот_по_группам_ТО.xlsx", "Итого по отчету", 7,
           Sql("SELECT SUM(v.AFTER_SUMPRICE)" + inGroup + " AND g.ID_GROUP IN (1, 2))")},
          {"Обслуживание_по_группам_ТО.xlsx", "Итого по отчету", 12,
           Sql("SELECT SUM(v.AFTER_SUMPRICE)" + inGroup + " AND g.ID_GROUP = 1)")},
          {"Оборот_по_клиентам.xlsx", "Итого по отчету", 10, Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN" + all)},
          {"Оборот_по_ценам.xlsx", "Итого по отчету", 7, Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN" + all)},
          {"Оборот_по_обслуживанию.xlsx", "Итого по отчету", 15, Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN" + all)},
          {"Оборот_по_обслуживанию_-_2.xlsx", "Итого по отчету", 17, Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN" + all)},
          {"Реализация_на_ТО_по_эмитентам.xlsx", "Итого по отчету", 8, Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN" + all)},
          {"Оборот_по_ТО.xlsx", "Итого по отчету", 8, Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN" + all)},
          {"Письмо_закрытия_сверки.xlsx", "стоимость обслуживания карт центра", 5,
           -Sql("SELECT SUM(v.AFTER_SUMPRICE)" + ownCardsAtPartner)},
          {"Статистика_по_обслуживаниям_группы_клиентов.xlsx", "Всего", 8, Sql("SELECT SUM(AMOUNT) FROM V_SERVICING_TRN" + all)},
          {"Статистика_по_обслуживаниям_эмитента.xlsx", "Всего", 9, Sql("SELECT SUM(BEFORE_SUMPRICE) FROM V_SERVICING_TRN" + all)}});
}

// Run for the groups: the partners' group has the partners' outlets' turnover.
TEST_F(IssuerDeskRun, TheReportsRunForIssuerGroups) {
  // The records come from the QGroup list instead of the issuers' list, so the tab of the groups
  // is set as well and one group is ticked.
  ASSERT_EQ(Run(Console(std::string("run IssuerDesk --report 0 --report 2 --report 12 --records QGroup --check 1 ") +
                        Period + " --set PageControl2=TabGroupEmitent --mode save --folder '" +
                        (Home / "groups").string() + "'")),
            0)
      << Log();
  // The group's expected turnover is taken from the issuers marked as not own, not from the
  // group's member table, so a wrong membership in the report shows up as a wrong sum.
  const std::string partners =
      " FROM V_SERVICING_TRN v JOIN EMITENT e ON e.ID = v.ID_EMITENT WHERE e.IS_OWN = 0 AND v.DATEOF >= :B"
      " AND v.DATEOF <= :E";
  Verify(Home / "groups", 3,
         {{"Оборот_по_услугам.xlsx", "Итого по группе", 7, Sql("SELECT SUM(v.AFTER_SUMPRICE)" + partners)},
          {"Оборот_по_обслуживанию.xlsx", "Итого по отчету", 15, Sql("SELECT SUM(v.AFTER_SUMPRICE)" + partners)},
          {"Статистика_по_обслуживаниям_эмитента.xlsx", "Всего", 8, Sql("SELECT SUM(v.AMOUNT)" + partners)}});
}

// The steps build on each other through the database file: the second console finds by name the
// group that the first one stored.
TEST_F(IssuerDeskRun, GroupUpkeepRunsFromTheConsole) {
  std::ofstream(Home / "answers.txt") << "dialog * edName=\"Новая группа\" click=BitBtn1\n";
  ASSERT_EQ(Run(Console("--answers '" + (Home / "answers.txt").string() + "' act IssuerDesk AddGroup")), 0) << Log();
  // --locate moves the groups' list to the new group and --pick chooses the issuer; the query
  // below then looks for the pair of that group and issuer 2.
  ASSERT_EQ(Run(Console("act IssuerDesk AddEmitent --set PageControl2=TabGroupEmitent "
                        "--locate 'QGroup:NAME=Новая группа' --pick 2")),
            0)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM EMITENT_GROUP_ITEM gi JOIN EMITENT_GROUP g ON g.ID = gi.ID_GROUP "
                "WHERE g.NAME = 'Новая группа' AND gi.ID_EMITENT = 2"),
            1);
  // Without the right to remove issuers the action is refused.
  EXPECT_EQ(Run(Console("--rights 111110 act IssuerDesk DelAllEmitent --set PageControl2=TabGroupEmitent")), 1);
  // Exit code 1 alone could come from some other failure; the word in the output ties it to the
  // refused action.
  EXPECT_NE(Log().find("disabled"), std::string::npos) << Log();
}

// A group name is one group's: the console adding a name taken is told so
// and fails; eight consoles adding one name at once make one group, each
// other console told the same, on the embedded database and on the server.
TEST_F(IssuerDeskRun, AGroupNameIsOneGroupsEvenFromConsolesAtOnce) {
  // One scenario serves both runs: the first add has to succeed with it, the second has to be
  // refused and have its message box answered.
  std::ofstream(Home / "answers.txt") << "dialog * edName=\"Одна\" click=BitBtn1\nbox OK\n";
  const std::string add = "--answers '" + (Home / "answers.txt").string() + "' act IssuerDesk AddGroup";
  ASSERT_EQ(Run(Console(add)), 0) << Log();
  EXPECT_EQ(Run(Console(add)), 1) << Log();
  EXPECT_NE(Log().find("Группа с таким названием уже существует"), std::string::npos) << Log();
  // The refused run must not report success next to its error, and the count below shows that it
  // left no second row.
  EXPECT_EQ(Log().find("Done:"), std::string::npos) << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM EMITENT_GROUP WHERE NAME = 'Одна'"), 1);

  std::string whyNot;
  // With no server address the URI is empty, and the race is then run on the embedded database
  // alone.
  const std::string uri = PgTestUri(&whyNot);
  // Declared outside the if so that the schema object lives until the end of the test; inside the
  // braces it would be destroyed before the consoles of the loop use its schema.
  std::unique_ptr<TPgTestSchema> schema;
  std::vector<std::string> databases = {Database};
  if (!uri.empty()) {
    schema = std::make_unique<TPgTestSchema>(uri, "IG");
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + uri + "' --schema " + schema->Name() + " --size 12 --seed 7"), 0)
        << Log();
    databases.push_back(PgUriWith(uri, "schema=" + schema->Name()));
  }
  std::ofstream(Home / "race.txt") << "dialog * edName=\"Гонка\" click=BitBtn1\nbox OK\n";
  for (const std::string& db : databases) {
    SCOPED_TRACE(db);
    // The command is spelled out because Console() is tied to the embedded database. The raced
    // name differs from the one added above, which is already taken there and would have all eight
    // consoles refused.
    const std::vector<std::string> consoles(8, Bin + "zkconsole --db '" + db + "' --answers '" +
                                                   (Home / "race.txt").string() + "' act IssuerDesk AddGroup");
    const auto results = RunConsolesAtOnce(Home, "race", consoles);
    // A file path has no "://" and gets the "sqlite:" prefix, while a server URI is passed on
    // unchanged. The row count checks the database itself; the call after it checks what the eight
    // consoles reported.
    EXPECT_EQ(DBConnect(db.find("://") == std::string::npos ? "sqlite:" + db : db)
                  ->Scalar("SELECT COUNT(*) FROM EMITENT_GROUP WHERE NAME = 'Гонка'")
                  .AsInteger(),
              1);
    ExpectOneDoneOthersRefused(results, "Группа с таким названием уже существует");
  }
}

// Report 12: one block per service holding every issuer's line; report 11:
// a client of two client groups is in both groups' lines, but the totals
// take each of its servicings once; one block per group, by its ID.
TEST_F(IssuerDeskRun, ServiceBlocksHoldEveryIssuerAndTotalsCountEachServicingOnce) {
  {
    // The inner block ends this connection's scope before the console starts on the same file.
    auto db = DBConnect("sqlite:" + Database);
    // A new group of firms holds the most serviced firm of a group, which
    // is so in two groups.
    db->ExecSQL("INSERT INTO CLIENT_GROUP (ID, NAME, WHO) SELECT MAX(ID) + 1, 'Крупные клиенты', 1 FROM CLIENT_GROUP");
    // MAX(ID) now means the group inserted just above, so the order of the two statements matters.
    // The firm's ID breaks ties between equally serviced firms, so the choice is the same on every
    // run.
    db->ExecSQL("INSERT INTO CLIENT_GROUP_ITEM (ID_GROUP, ID_CLIENT) SELECT (SELECT MAX(ID) FROM CLIENT_GROUP),"
                " (SELECT t.ID_CLIENT FROM TRN t JOIN CLIENT_GROUP_ITEM gi ON gi.ID_CLIENT = t.ID_CLIENT"
                " JOIN CLIENT_GROUP g ON g.ID = gi.ID_GROUP AND g.WHO = 1 GROUP BY t.ID_CLIENT"
                " ORDER BY COUNT(*) DESC, t.ID_CLIENT LIMIT 1)");
    // Private persons in no group: their line of no group meets that of the firms.
    db->ExecSQL("DELETE FROM CLIENT_GROUP_ITEM WHERE ID_GROUP IN (SELECT ID FROM CLIENT_GROUP WHERE WHO = 0)");
    // Guards the data: unless some client has two memberships, the totals would agree even if the
    // report counted servicings once per group.
    ASSERT_GT(db->Scalar("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM CLIENT_GROUP_ITEM GROUP BY ID_CLIENT) q")
                  .AsInteger(),
              1);
  }
  ASSERT_EQ(Run(Console("run IssuerDesk --report 11 --report 12 --check all " + Period + " --mode save --folder '" +
                        (Home / "issuers").string() + "'")),
            0)
      << Log();
  TBook book;
  ASSERT_EQ(ReadWorkbooks(Home, Home / "issuers", book), 0) << HomeLog(Home);
  // Starts without WHERE, which each query supplies, and refers to TRN by the alias t.
  const std::string period = " t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E";
  // Reads the blocks from the cells' layout, from row 12 down. A row with column 1 filled and
  // column 2 empty opens a block; a row with columns 2 and 3 filled counts as a line, unless
  // column 2 says "Итого". A header followed by two issuers and an "Итого" row thus gives a count
  // of 2, and lines before the first header are ignored.
  auto blocks = [](const TSheetCells& Sheet) {
    std::vector<std::pair<std::string, int>> heads;  // a block's header and its lines
    for (int row = 12; row <= Sheet.LastRow; ++row) {
      if (!Sheet.At(row, 1).empty() && Sheet.At(row, 2).empty()) heads.push_back({Sheet.At(row, 1), 0});
      if (!heads.empty() && !Sheet.At(row, 3).empty() && !Sheet.At(row, 2).empty() && Sheet.At(row, 2) != "Итого")
        ++heads.back().second;
    }
    return heads;
  };
  // Report 12: a block per service, in order, with a line per issuer serving it.
  const auto services = blocks(book["StatEmitentBlnc"]);
  EXPECT_EQ(double(services.size()), Sql("SELECT COUNT(DISTINCT t.ID_SERVICE) FROM TRN t WHERE" + period));
  int lines = 0;
  for (const auto& [service, n] : services) lines += n;
  // A pair of service and issuer is one line, however many servicings it has.
  EXPECT_EQ(double(lines), Sql("SELECT COUNT(*) FROM (SELECT DISTINCT t.ID_SERVICE, t.ID_EMITENT FROM TRN t WHERE" +
                               period + ") q"));
  // More lines than blocks means that at least one block has two or more: with 4 services and 5
  // lines they can't all be single. Without this the test could pass on data where no service is
  // shared.
  EXPECT_GT(lines, int(services.size())) << "no service has lines of both issuers";
  // Report 11: a block per client group of each kind (and the clients of
  // none); the totals take every servicing once.
  const TSheetCells& groups = book["StatEmitentClntBlnc"];
  const auto heads = blocks(groups);
  // Clients of no group count as group 0, and the pair with WHO keeps firms and private persons
  // apart, so (0, 1) and (0, 0) are two blocks. The left join gives a client of two groups a row
  // for each.
  EXPECT_EQ(double(heads.size()),
            Sql("SELECT COUNT(*) FROM (SELECT DISTINCT COALESCE(gi.ID_GROUP, 0), c.WHO FROM TRN t JOIN CLIENT c"
                " ON c.ID = t.ID_CLIENT LEFT JOIN CLIENT_GROUP_ITEM gi ON gi.ID_CLIENT = t.ID_CLIENT WHERE" +
                period + ") q"));
  int total = 0;
  // There is no break, so the last matching row is taken; 0 means that none was found.
  for (int row = 1; row <= groups.LastRow; ++row)
    if (groups.At(row, 2) == "Итого по отчету") total = row;
  ASSERT_GT(total, 0);
  // A servicing of the firm in two groups stands in two blocks, so adding up the blocks would
  // exceed this count. The clients in column 4 are held to the same rule by the distinct count.
  EXPECT_EQ(groups.Num(total, 6), Sql("SELECT COUNT(*) FROM TRN t WHERE" + period));
  EXPECT_EQ(groups.Num(total, 4), Sql("SELECT COUNT(DISTINCT t.ID_CLIENT) FROM TRN t WHERE" + period));
}

using MetricsDeskRun = IssuerDeskRun;

TEST_F(MetricsDeskRun, EveryBuiltStatisticalReportAgreesWithTheDemoTables) {
  // Two of the dates are set through controls of their own, with the same ends as Period, so that
  // the parameters Sql binds suit these reports too.
  ASSERT_EQ(Run(Console("run MetricsDesk --report 0 --report 6 --report 12 --report 13 --report 15 --report 16 "
                        "--report 29 " + Period + " --set dtsOnDate='31.03.2024 23:59:59'"
                        " --set ScrollDateTime2='01.01.2024 0:00:00;31.03.2024 23:59:59' --mode save --folder '" +
                        (Home / "issuers").string() + "'")),
            0)
      << Log();
  const std::string period = " WHERE DATEOF >= :B AND DATEOF <= :E";
  // Each of the seven workbooks has a figure. For the clients' cards, a card counts if it was
  // issued by the end of the period and not withdrawn by then: one withdrawn a day later is still
  // in, one withdrawn within the period is out.
  Verify(Home / "issuers", 7,
         {{"Статистика_по_картам.xlsx", "Итого по отчету", 7, Sql("SELECT COUNT(*) FROM CARD")},
          {"Обязательства_по_счетам_и_кошелькам.xlsx", "Рубли", 4,
           Sql("SELECT SUM(a.BALANCE) FROM ACCOUNT a JOIN CLIENT c ON c.ID = a.ID_CLIENT WHERE c.WHO = 1 AND a.ID_SERVICE = 1")},
          {"Обслуживания_за_период.xlsx", "Итого", 16, Sql("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN" + period)},
          {"Отчет_по_видам_платежей.xlsx", "Итого", 4, Sql("SELECT SUM(AMOUNT) FROM PAYMENT" + period)},
          {"Карты_эмитента.xlsx", "Итого", 3, Sql("SELECT COUNT(*) FROM CARD")},
          {"Карты_клиентов.xlsx", "Итого", 5,
           Sql("SELECT COUNT(*) FROM CARD WHERE DATA_VYDACHI <= :E AND (DATA_IZYATIYA IS NULL OR DATA_IZYATIYA > :E)"
               " AND :B = :B")},
          {"Оборот_по_типу_online-карт.xlsx", "Итого по отчету", 7,
           Sql("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN CARD k ON k.ID = v.ID_CARD "
               "WHERE k.ONLINE_CARDTYPE IS NOT NULL AND v.DATEOF >= :B AND v.DATEOF <= :E")}});
}

// The statistics reports of the later build: plain reports, debtors and
// balances; one figure of each family against the demo tables.
TEST_F(MetricsDeskRun, PlainDebtorAndBalanceReportsAgreeWithTheDemoTables) {
  // Seventeen reports are run and nine of them have a figure below; the other eight are checked
  // for being there and opening.
  ASSERT_EQ(Run(Console("run MetricsDesk --report 1 --report 3 --report 4 --report 7 --report 8 --report 9 "
                        "--report 11 --report 14 --report 18 --report 19 --report 21 --report 23 --report 24 "
                        "--report 25 --report 26 --report 28 --report 30 " + Period + " --mode save --folder '" +
                        (Home / "issuers").string() + "'")),
            0)
      << Log();
  const std::string trn = " FROM TRN t WHERE t.OPERATION = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E";
  // A bracketed subquery, so that it can stand as a factor in a larger expression.
  const std::string ownTerminals =
      "(SELECT COUNT(*) FROM TERMINAL t JOIN EMITENT e ON e.ID = t.ID_EMITENT WHERE e.IS_OWN = 1)";
  // The stop-list total multiplies the entries by the own terminals and adds the locked issuers
  // once: 3 terminals, 10 cards, 2 firms and 1 locked issuer would give 3 * 12 + 1 = 37. The two
  // reports on problem accounts differ in their limit, 0 and -5000.
  Verify(Home / "issuers", 17,
         {{"Остатки_на_проблемных_счетах.xlsx", "Итого по отчету", 6,
           Sql("SELECT SUM(BALANCE) FROM V_STAT_CLIENT_BALANCE WHERE BALANCE < 0")},
          {"Остатки_на_проблемных_счетах-2.xlsx", "Итого по отчету", 4,
           Sql("SELECT SUM(BALANCE) FROM V_STAT_CLIENT_BALANCE WHERE BALANCE < -5000")},
          {"Должники-2.xlsx", "Итого по группе", 10,
           Sql("SELECT SUM(a.BALANCE) FROM V_STAT_CLIENT_BALANCE a JOIN CLIENT c ON c.ID = a.ID_CLIENT WHERE a.BALANCE < 0"
               " AND c.WHO = 1")},
          {"Текущая_статистика_ЧС_на_терминалах.xlsx", "Всего записей", 6,
           Sql("SELECT " + ownTerminals + " * ((SELECT COUNT(*) FROM CARD WHERE STATE = 1) + "
               "(SELECT COUNT(*) FROM FIRM_STOP_LIST)) + (SELECT COUNT(*) FROM LOCKED_EMITENT)")},
          {"Статистика_по_счетам.xlsx", "Всего платежей", 4,
           Sql("SELECT COUNT(*) FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT WHERE c.WHO = 1 AND p.AMOUNT > 0"
               " AND p.DATEOF >= :B AND p.DATEOF <= :E")},
          {"Накопленные_бонусы.xlsx", "Накоплено бонусов", 4, Sql("SELECT SUM(t.AFTER_DISCOUNT)" + trn)},
          {"Блокировки_карт.xlsx", "Блокировок", 4,
           Sql("SELECT COUNT(*) FROM CARD_STATE_HISTORY WHERE OPERATION = 'Блокировка' AND DATEOF >= :B"
               " AND DATEOF <= :E")},
          {"Транзакции_для_корректировки.xlsx", "Итого", 10,
           Sql("SELECT SUM(t.AFTER_SUMPRICE) FROM TRN_CORRECTION x JOIN TRN t ON t.ID = x.ID_TRN"
               " WHERE t.DATEOF >= :B AND t.DATEOF <= :E")},
          {"Карты_с_отрицательными_остатками_по_кошелькам_ЭК_ЭКФЦ.xlsx", "Итого", 12,
           Sql("SELECT SUM(t.AFTER_SUMPRICE)" + trn +
               " AND EXISTS (SELECT 1 FROM PURSE p WHERE p.ID_CARD = t.ID_CARD AND p.ID_SERVICE = t.ID_SERVICE"
               " AND p.BALANCE < 0)")}});
}

// Transit: the centre's clients served at the partner's outlets, one line
// per servicing and in totals by outlet issuer and branch.
TEST_F(MetricsDeskRun, TransitShowsTheOwnClientsServicingsAtThePartnersOutlets) {
  // Both runs save a workbook of the same name, so each gets its own folder.
  ASSERT_EQ(Run(Console("run MetricsDesk --report 2 " + Period + " --mode save --folder '" + (Home / "issuers").string() +
                        "'")),
            0)
      << Log();
  ASSERT_EQ(Run(Console("run MetricsDesk --report 2 --set chkShowOnlyItog=1 --set chkDetailServices=0 "
                        "--set chkShowFilial=1 " + Period + " --mode save --folder '" + (Home / "groups").string() + "'")),
            0)
      << Log();
  // One sum serves both forms of the report: leaving out the detail lines moves the total from
  // column 11 to column 6 but must not change it.
  const double transit =
      Sql("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT "
          "WHERE c.ID_EMITENT = 1 AND v.ID_EMITENT <> 1 AND v.DATEOF >= :B AND v.DATEOF <= :E");
  Verify(Home / "issuers", 1, {{"Транзит_за_период.xlsx", "Итого по отчету", 11, transit}});
  // The branch line is checked against the servicings of client 1 at issuer 2 alone, so a report
  // that put all the partner's turnover on one line would fail.
  Verify(Home / "groups", 1,
         {{"Транзит_за_период.xlsx", "Итого по отчету", 6, transit},
          {"Транзит_за_период.xlsx", "[2] Нефтьсервис, Филиал 1", 6,
           Sql("SELECT SUM(v.AFTER_SUMPRICE) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT "
               "WHERE c.ID = 1 AND v.ID_EMITENT = 2 AND v.DATEOF >= :B AND v.DATEOF <= :E")}});
}

// Cards serviced twice or more a day at one outlet: the detailed report's
// total and the totals-only report's count of servicings agree with the
// servicings of those card-days.
TEST_F(MetricsDeskRun, CardsServicedSeveralTimesADayAgreeWithTheirServicings) {
  ASSERT_EQ(Run(Console("run MetricsDesk --report 5 " + Period + " --mode save --folder '" + (Home / "issuers").string() +
                        "'")),
            0)
      << Log();
  ASSERT_EQ(Run(Console("run MetricsDesk --report 5 --set CheckBoxResOnly=1 " + Period + " --mode save --folder '" +
                        (Home / "groups").string() + "'")),
            0)
      << Log();
  // The inner count includes the servicing itself, so 2 means one more for that card, outlet and
  // day. The cast drops the time of day: 45292.4 and 45292.8 both become 45292. A card serviced
  // three times adds three rows here, not one. The inner query needs no period of its own because
  // the period consists of whole days.
  const std::string twice =
      " FROM TRN t WHERE t.OPERATION = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E AND (SELECT COUNT(*) FROM TRN d"
      " WHERE d.ID_CARD = t.ID_CARD AND d.OPERATION = 1 AND CAST(d.DATEOF AS INTEGER) = CAST(t.DATEOF AS INTEGER)"
      " AND d.ID_EMITENT = t.ID_EMITENT AND d.ID_POS = t.ID_POS) >= 2";
  Verify(Home / "issuers", 1,
         {{"Карты_с_несколькими_обслуживаниями_за_день.xlsx", "Итого по отчету", 13,
           Sql("SELECT SUM(t.AFTER_SUMPRICE)" + twice)}});
  Verify(Home / "groups", 1,
         {{"Карты_с_несколькими_обслуживаниями_за_день.xlsx", "Итого по отчету", 14, Sql("SELECT COUNT(*)" + twice)}});
}

// Turnover by category: one block per service; a line's total cost is the
// sum of all its services at every price, so the report's total is the
// servicings less the returns of the shifts opened in the period at the
// centre's outlets.
TEST_F(MetricsDeskRun, TurnoverByCategoryAddsEveryPriceOfAService) {
  ASSERT_EQ(Run(Console("run MetricsDesk --report 22 " + Period + " --mode save --folder '" +
                        (Home / "issuers").string() + "'")),
            0)
      << Log();
  // The number of services is needed for the position of the total, so it uses the same shift and
  // issuer conditions as the sum below.
  const double services = Sql("SELECT COUNT(DISTINCT t.ID_SERVICE) FROM TRN t JOIN WORKLINE w ON w.ID = t.ID_WORKLINE "
                              "WHERE t.OPERATION IN (1, 4) AND t.ID_EMITENT = 1 AND w.DATE_OPEN >= :B AND w.DATE_OPEN <= :E");
  // The table grows by four columns per service, which moves the total to the right: with 3
  // services it stands in column 4 * 3 + 4 = 16. The period applies to the opening of the shift,
  // not to the servicing, so one made after the end of March still counts if its shift was opened
  // before.
  Verify(Home / "issuers", 1,
         {{"Оборот_по_категориям_с_учетом_смен_на_терминале.xlsx", "Итого по отчету", 4 * int(services) + 4,
           Sql("SELECT SUM(t.AFTER_SUMPRICE) FROM TRN t JOIN WORKLINE w ON w.ID = t.ID_WORKLINE "
               "WHERE t.OPERATION IN (1, 4) AND t.ID_EMITENT = 1 AND w.DATE_OPEN >= :B AND w.DATE_OPEN <= :E")}});
}

// The questionnaire reports: the question comes from the question dialog
// (answered by the scenario file); report 10 carries its chart of the
// answers' shares, report 20 the clients with the answer looked for.
TEST_F(MetricsDeskRun, QuestionnaireReportsTakeTheQuestionAndReportTenHasItsChart) {
  // One line for each of the three question fields clicked below, used in order. The queries rely
  // on the first giving form 1, question 1 and on the last giving form 2, question 1, so a changed
  // line needs its query changed too.
  std::ofstream(Home / "questions.txt") << "dialog TfrmFormQuestion grdQuestion=1,1 result=OK\n"
                                           "dialog TfrmFormQuestion grdQuestion=2,1 result=OK\n"
                                           "dialog TfrmFormQuestion grdQuestion=1,2 result=OK\n";
  ASSERT_EQ(Run(Console("--answers '" + (Home / "questions.txt").string() +
                        "' run MetricsDesk --report 10 --report 17 --report 20 --set edtpnlFormQuestion=click"
                        " --set edpAnswerQuestion=click --set edpClnNotRepQuestion=click --set edClnNotRepAnswer=Да " +
                        Period + " --mode save --folder '" + (Home / "issuers").string() + "'")),
            0)
      << Log();
  Verify(Home / "issuers", 3,
         {{"Статистика_по_анкетам_клиентов.xlsx", "Всего ответов", 7,
           Sql("SELECT COUNT(*) FROM FORM_ANSWER WHERE ID_FORM = 1 AND ID_QUESTION = 1")}});
  // The chart: one, over the shares of the answers, named by their texts.
  std::ofstream(Home / "chart.py")
      << "import sys, openpyxl\n"
         "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
         "charts = ws._charts\n"
         "if len(charts) != 1: sys.exit('charts: %d' % len(charts))\n"
         "s = charts[0].series[0]\n"
         "if not s.val.numRef.f.startswith('Form!$F$9:$F$') or not s.cat.strRef.f.startswith('Form!$E$9:$E$'):\n"
         "    sys.exit('series %s / %s' % (s.val.numRef.f, s.cat.strRef.f))\n";
  // The script compares just the beginnings of the two ranges, sheet, column and first row 9,
  // because the last row depends on how many different answers there are.
  EXPECT_EQ(Run("/usr/bin/python3 '" + (Home / "chart.py").string() + "' '" +
                (Home / "issuers" / "Статистика_по_анкетам_клиентов.xlsx").string() + "'"),
            0)
      << Log();
  // Report 20 lists the clients who answered "Да" and those without servicings.
  const double listed = Sql(
      "SELECT COUNT(*) FROM CLIENT c WHERE EXISTS (SELECT 1 FROM FORM_ANSWER a WHERE a.ID_CLIENT = c.ID AND "
      "a.ID_FORM = 2 AND a.ID_QUESTION = 1 AND a.ANSWER = 'Да') OR NOT EXISTS (SELECT 1 FROM TRN t WHERE "
      "t.ID_CLIENT = c.ID AND t.OPERATION = 1 AND t.DATEOF >= :B AND t.DATEOF <= :E)");
  // From row 8 down, a row is a client's if its second cell holds a whole number, so texts and
  // empty cells are passed over. On a mismatch the script exits with the number it found.
  std::ofstream(Home / "count.py") << "import sys, openpyxl\n"
                                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "n = sum(1 for r in ws.iter_rows(min_row=8) if isinstance(r[1].value, int))\n"
                                      "sys.exit(0 if n == int(sys.argv[2]) else 'listed %d' % n)\n";
  // The cast to int matters: std::to_string of a double would give "12.000000", which Python's
  // int() rejects.
  EXPECT_EQ(Run("/usr/bin/python3 '" + (Home / "count.py").string() + "' '" +
                (Home / "issuers" / "Клиенты_без_отчетов.xlsx").string() + "' " + std::to_string(int(listed))),
            0)
      << Log();
}

// Balances of cards not serviced for six months before the end of 2025:
// every card with a purse; each group total is followed by its services.
TEST_F(MetricsDeskRun, UnservicedCardsShowTheirPurseValuesAndTheBreakdowns) {
  // Period is left out here: the start date is switched off and the report's own date is set
  // instead, so the queries below have no :B and :E.
  ASSERT_EQ(Run(Console("run MetricsDesk --report 27 --set chkUseDateBegin=0 --set dtsDateOf=31.12.2025 --mode save "
                        "--folder '" + (Home / "issuers").string() + "'")),
            0)
      << Log();
  // Already holds a WHERE, so further conditions are added with AND.
  const std::string purses = " FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD WHERE p.BALANCE <> 0 AND k.STATE <> 2";
  // A purse of service 1 counts at its balance, another at its balance times the highest price of
  // that service's latest price date, or times 1 without a price: 10 units at 45.50 give 455.00.
  // Each purse is rounded before the sum, as rounding only the total could differ by kopecks.
  // Verify takes the first row for private persons, so the second query is narrowed to cards of
  // state 0 whose other purses are all zero.
  Verify(Home / "issuers", 1,
         {{"Условная_прибыль_компании_от_не_обслужившихся_карт.xlsx", "Итого по отчету", 10,
           Sql("SELECT SUM(ROUND(p.BALANCE * CASE WHEN p.ID_SERVICE = 1 THEN 1 ELSE COALESCE((SELECT MAX(pp.PRICE) "
               "FROM POS_PRICE pp WHERE pp.ID_SERVICE = p.ID_SERVICE AND pp.DATE_FROM = (SELECT MAX(p2.DATE_FROM) "
               "FROM POS_PRICE p2 WHERE p2.ID_SERVICE = p.ID_SERVICE)), 1) END, 2))" + purses)},
          {"Условная_прибыль_компании_от_не_обслужившихся_карт.xlsx", "Итого по Физические лица", 10,
           Sql("SELECT SUM(p.BALANCE)" + purses + " AND p.ID_SERVICE = 1 AND k.STATE = 0 AND EXISTS (SELECT 1 FROM "
               "CLIENT c WHERE c.ID = k.ID_CLIENT AND c.WHO = 0) AND NOT EXISTS (SELECT 1 FROM PURSE q WHERE "
               "q.ID_CARD = k.ID AND q.ID_SERVICE > 1 AND q.BALANCE <> 0)")}});
}

}  // namespace
