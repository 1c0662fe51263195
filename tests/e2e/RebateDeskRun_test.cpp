// RebateDesk end to end: the tariff editor's actions from "zkconsole act"
// with their dialogs answered from a scenario file, each checked in the
// database; a compensation run from the console that saves its four
// reports (opened in openpyxl, figures against SQL), shows the report of
// outlets in several tariffs and carries the compensation out; runs that
// fail or whose console is killed, after which the next run starts; and
// the postponed top-ups the compensation owes, created card by card once
// (also by two consoles at once) and reported.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <set>

#include "ConsolesAtOnce.h"
#include "DBDriver.h"
#include "DateTime.h"
#include "PgTestDatabase.h"
#include "WorkbookCompare.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
// The postponed top-ups window shows firms of every type (clients, consignees, buyers).
const std::string AllFirms = " --set chkTypeConsignee=1 --set chkTypeBuyer=1";

class RebateDeskRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = fs::temp_directory_path() / ("zk_e2e_rebate_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Home);
    fs::create_directories(Home / "out");
    fs::create_directories(Home / "shown");
    Viewer("cp \"$1\" '" + (Home / "shown").string() + "/'");
    Database = (Home / "demo.db").string();
    ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + Database + "' --size 12 --seed 7"), 0);
  }
  void TearDown() override { fs::remove_all(Home); }

  void Viewer(const std::string& Command) {
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin
                                         << "ReportTemplates/\nViewerCommand=" << Command << "\n";
  }
  int Run(const std::string& command) {
    const std::string line = "ZK_HOME='" + Home.string() + "' " + command + " > '" + (Home / "console.log").string() +
                             "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::ifstream in(Home / "console.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // One action of the tariff editor with the answers given.
  int Act(const std::string& Answers, const std::string& Action, const std::string& Options = {},
          const std::string& Rights = {}) {
    std::ofstream(Home / "answers.txt") << Answers;
    return Run(Bin + "zkconsole --db '" + Database + "' --answers '" + (Home / "answers.txt").string() + "'" +
               (Rights.empty() ? "" : " --rights " + Rights) + " act RebateDesk 0 " + Action + " " + Options);
  }
  double Sql(const std::string& Text, const TDBParams& Params = {}) {
    auto db = DBConnect("sqlite:" + Database);
    const Variant v = db->Scalar(Text, Params);
    return v.IsEmptyOrNull() ? 0 : v.AsDouble();
  }
  std::string Answers(const std::string& Reports, const std::string& Box = "box Yes\n") const {
    return Box +
           "dialog TfmPrepareComp sdtDates=\"01.02.2024 0:00:00;31.03.2024 23:59:59\" gbTrns=0 result=OK\n"
           "dialog TfmDTarifReports ReportSettings1=\"mode=save;folder=" +
           (Home / "out").string() +
           "\" ScrollDateTime=\"01.02.2024 0:00:00;31.03.2024 23:59:59\" gbTrns=1 chkTotalAmount=1 " + Reports +
           " click=RepBtn\n"
           "dialog TfmDTarifReports click=actRunCompensation\n"
           "dialog TfmQuestComp result=OK\n"
           "dialog TfmCompTotal result=OK\n";
  }

  // "Формирование ОП" (service 2, report 1) over every firm in work for
  // the compensated period, every card marked and created.
  int CreateTopUps(const std::string& Options = " --set chkCreationReport=1", const std::string& Rights = {}) {
    return Run(TopUpConsole("01.02.2024;31.03.2024", Options, Rights));
  }
  // The console line of "Формирование ОП" for the period of servicings given.
  std::string TopUpConsole(const std::string& Period, const std::string& Options = " --set chkCreationReport=1",
                           const std::string& Rights = {}) {
    std::ofstream(Home / "topups.txt") << "dialog TfmSelectCardsClient edtMark=* click=btnCreate\n"
                                          "dialog TfmSelectCardsClient result=Cancel\n"
                                          "box OK\n";
    return Bin + "zkconsole --db '" + Database + "' --answers '" + (Home / "topups.txt").string() + "'" +
           (Rights.empty() ? "" : " --rights " + Rights) + " run RebateDesk 2 --report 1 --check all --period '" +
           Period + "'" + AllFirms + Options + " --mode save --folder '" + (Home / "out").string() + "'";
  }
  // What the compensation carried out owes the firms' cards for the period.
  static constexpr const char* Due =
      "SELECT SUM(s) FROM (SELECT ROUND(SUM(d.CURRENT_DISCOUNT), 2) AS s FROM DTARIF_COMP_DONE d"
      " JOIN TRN t ON t.ID = d.ID_TRN JOIN CLIENT c ON c.ID = t.ID_CLIENT"
      " WHERE d.CURRENT_DISCOUNT > 0 AND c.WHO = 1 AND c.IN_WORK = 1 AND t.DATEOF >= :B AND t.DATEOF < :E"
      " GROUP BY t.ID_CARD) x";
  static TDBParams Period() {
    return {{"B", Variant(TDateTime(EncodeDate(2024, 2, 1)))}, {"E", Variant(TDateTime(EncodeDate(2024, 4, 1)))}};
  }
  static constexpr const char* Created = "SELECT SUM(INITIAL_SUMM) FROM CARD_OP WHERE PERIOD_START IS NOT NULL";

  // The demo on the PostgreSQL test server, in a schema of its own, made the
  // consoles' database; nullptr (WhyNot telling why) without a server.
  std::unique_ptr<TPgTestSchema> DemoOnServer(const std::string& Prefix, std::string& WhyNot) {
    const std::string uri = PgTestUri(&WhyNot);
    if (uri.empty()) return nullptr;
    auto schema = std::make_unique<TPgTestSchema>(uri, Prefix);
    EXPECT_EQ(Run(Bin + "zk_demo_db --out '" + uri + "' --schema " + schema->Name() + " --size 12 --seed 7"), 0)
        << Log();
    Database = PgUriWith(uri, "schema=" + schema->Name());
    return schema;
  }

  fs::path Home;
  std::string Database;
};

const char* const AllReports = "RepItemBox=+0 RepItemBox=+1 RepItemBox=+2 RepItemBox=+3";
const char* const Marked = "--set edtCheckTariffs=1,2";

TEST_F(RebateDeskRun, TheEditorKeepsATariffWithEverythingThatBelongsToIt) {
  const std::string tariff4 = "--locate OraQuery1:ID_DTARIF=4";
  const std::string allClients =
      tariff4 + " --set rgClientKind=Все --set chkTypeConsignee=1 --set chkTypeBuyer=1 --set rgClientWork=Все";
  const struct {
    const char* What;
    std::string Answers, Action, Options;
    std::string Check;
    double Expected;
    int Exit = 0;
  } steps[] = {
      {"add", "dialog TFormDTarifEdit EditNAME=\"  Проба  \" reDesc=\"Первая\" result=OK\n", "acInsTarif", "",
       "SELECT COUNT(*) FROM DTARIF WHERE ID_DTARIF = 4 AND NAME = 'Проба' AND COMP_ROUND = 'ROUNDDISC'", 1},
      {"a name taken is refused",
       "dialog TFormDTarifEdit EditNAME=Проба result=OK\ndialog TFormDTarifEdit result=Cancel\n", "acInsTarif", "",
       "SELECT COUNT(*) FROM DTARIF", 4, 1},
      {"copy as a cancellation tariff",
       "dialog TFormDTarifEdit EditNAME=Копия chkClientTypeVal=1 rgDiscontUndoType=2 result=OK\n",
       "actInsLikeRebateDesk", "--locate OraQuery1:ID_DTARIF=1",
       "SELECT COUNT(*) FROM DTARIF d JOIN DTARIF_SECTION s ON s.ID_DTARIF = d.ID_DTARIF"
       " WHERE d.NAME = 'Копия' AND d.CLIENT_TYPE_VAL = 'UNDF'",
       3},
      {"change", "dialog TFormDTarifEdit reDesc=Новое RadioGroupCOMP_ROUND=2 result=OK\n", "acUpdTarif", tariff4,
       "SELECT COUNT(*) FROM DTARIF WHERE ID_DTARIF = 4 AND DESCRIPTION = 'Новое' AND COMP_ROUND = 'TRIMDISC'", 1},
      {"parameter",
       "dialog TFormParamEdit EditNAME_PARAM=П RadioGroupESTIMATE_SUMPRICE=0 chbDevideByService=1 result=OK\n",
       "acInsParam", tariff4,
       "SELECT COUNT(*) FROM DTARIF d JOIN DTARIF_PARAM p ON p.ID_DTARIF_PARAM = d.ID_DTARIF_PARAM"
       " WHERE d.ID_DTARIF = 4 AND p.DIVIDE_BY_SERVICE = 1 AND p.WITH_DPOS = 0 AND p.ESTIMATE_SUMPRICE = 0",
       1},
      {"services", "picker 2,3\n", "actAddService", tariff4,
       "SELECT COUNT(*) FROM DTARIF_PARAM_SRV l JOIN DTARIF d ON d.ID_DTARIF_PARAM = l.ID_DTARIF_PARAM"
       " WHERE d.ID_DTARIF = 4",
       2},
      {"a value of the first service, a discount stored negated",
       "dialog TFormDTarifParamValEdit NumberEditTO=0 boxDO=До LabeledEditDo=100 NumberEditCoeff=5 MarkCoef=Скидка"
       " result=OK\n",
       "acInsParamVal", tariff4,
       "SELECT COUNT(*) FROM DTARIF_PARAM_VAL v JOIN DTARIF d ON d.ID_DTARIF_PARAM = v.ID_DTARIF_PARAM"
       " WHERE d.ID_DTARIF = 4 AND v.SERVICE_ID = 2 AND v.CLIENT_VAL = -5 AND v.MAX_VAL = 100",
       1},
      {"a value from 100 to 50 is refused",
       "dialog TFormDTarifParamValEdit NumberEditTO=100 boxDO=До LabeledEditDo=50 result=OK\n"
       "dialog TFormDTarifParamValEdit result=Cancel\n",
       "acInsParamVal", tariff4,
       "SELECT COUNT(*) FROM DTARIF_PARAM_VAL v JOIN DTARIF d ON d.ID_DTARIF_PARAM = v.ID_DTARIF_PARAM"
       " WHERE d.ID_DTARIF = 4",
       1},
      {"clients of both kinds", "dialog TfmClient_Select chkTypeBuyer=1 edtMark=7,8 result=OK\n", "acInsClient",
       tariff4 + " --set rgClientKind=Все",
       "SELECT COUNT(*) FROM DTARIF_CLIENT WHERE ID_DTARIF = 4 AND ((ID_CLIENT = 7 AND WHO = 3)"
       " OR (ID_CLIENT = 8 AND WHO = 2))",
       2},
      {"an additional discount for the marked clients",
       "dialog TfrmClientDiscontValEdit rgType=1 edDiscountValue=1.5 result=OK\n", "acEditClientDiscont",
       allClients + " --set edtCheckClients=7,8",
       "SELECT COUNT(*) FROM DTARIF_ADD_ITEMS a JOIN DTARIF_CLIENT c ON c.ID_DTARIF_CLIENT = a.ID_DTARIF_CLIENT"
       " WHERE c.ID_DTARIF = 4 AND a.DTARIF_VALUE = -1.5 AND a.TARIF_TYPE = 'C'",
       2},
      {"no client marked: only the current one is suspended", "", "actRebateDeskClientActiveNobody",
       allClients + " --locate oqREBATEDESK_CLIENT:ID_CLIENT=8",
       "SELECT SUM(ACTIVE * ID_CLIENT) FROM DTARIF_CLIENT WHERE ID_DTARIF = 4", 7},
      {"a client group", "dialog TfmGroupClnt_Select edtMark=1 result=OK\n", "acInsGroupClnt", tariff4,
       "SELECT COUNT(*) FROM DTARIF_GROUP_CLNT WHERE ID_DTARIF = 4 AND ID_GROUP = 1 AND WHO = 2", 1},
      {"a minimum price chosen in the service chooser",
       "dialog TFrmAddEdMinPriceOfSrv edpService=click\ndialog TfrmServiceForMinPrice edtFind=4 result=OK\n"
       "dialog TFrmAddEdMinPriceOfSrv edPrice=55.5 result=OK\n",
       "actAddMinPrice", tariff4,
       "SELECT PRICE_LIMIT FROM DTARIF_SRV_LIMIT WHERE ID_DTARIF = 4 AND ID_SERVICE = 4", 55.5},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(Act(step.Answers, step.Action, step.Options), step.Exit) << step.What << "\n" << Log();
    EXPECT_EQ(Sql(step.Check), step.Expected) << step.What;
  }

  // Without right 2 the values, discounts and prices of a tariff stay as they are.
  for (const char* action : {"acDelParamVal", "acClrParamVal", "acEditClientDiscont", "acDeleteClientDiscont",
                             "actMinPriceDelete", "acAddPeriodParam"}) {
    EXPECT_EQ(Act("", action, allClients, "11011"), 1) << action;
    EXPECT_NE(Log().find("is disabled"), std::string::npos) << action << "\n" << Log();
  }

  ASSERT_EQ(Act("box Yes\n", "actDelRebateDesk", tariff4), 0) << Log();
  for (const char* table : {"DTARIF", "DTARIF_CLIENT", "DTARIF_GROUP_CLNT", "DTARIF_SRV_LIMIT"})
    EXPECT_EQ(Sql(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ID_DTARIF = 4"), 0) << table;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_ADD_ITEMS"), 2);  // the demo's own
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_PARAM_VAL"), 8 + 3);  // the demo's and the copy's
}

// The client chooser offers only the clients the operator may see: a rule
// hides a client of its kind from its user alone; a rule of the other kind,
// of another user or one that allows changes nothing.
TEST_F(RebateDeskRun, TheClientChooserOffersOnlyTheClientsTheOperatorMaySee) {
  auto db = DBConnect("sqlite:" + Database);
  const int user = db->PackageVariable("PARAM_PACK", "USER_ID").AsInteger();
  const int other = static_cast<int>(Sql("SELECT MIN(ID_CHELOVEKA) FROM EMPLOYE WHERE ID_CHELOVEKA <> :U",
                                         {{"U", Variant(user)}}));
  ASSERT_GT(other, 0);
  const struct {
    int User, Client, Who, Active;
    bool Seen;
  } rules[] = {
      {user, 2, 2, 0, false},   // a firm hidden
      {user, 7, 3, 0, false},   // a private person hidden
      {user, 3, 3, 0, true},    // a firm, but the rule of private persons
      {other, 4, 2, 0, true},   // another user's rule
      {user, 5, 2, 1, true},    // allowed
  };
  for (const auto& r : rules)
    db->ExecSQL("INSERT INTO CLIENT_RIGHT (ID_CHELOVEKA, ID_CLIENT, WHO, ACTIVE) VALUES (:U, :C, :W, :A)",
                {{"U", Variant(r.User)}, {"C", Variant(r.Client)}, {"W", Variant(r.Who)}, {"A", Variant(r.Active)}});
  db.reset();
  ASSERT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_CLIENT WHERE ID_DTARIF = 3"), 0);
  ASSERT_EQ(Act("dialog TfmClient_Select rgInWork=Все chkTypeConsignee=1 chkTypeBuyer=1 edtMark=* result=OK\n",
                "acInsClient", "--locate OraQuery1:ID_DTARIF=3 --set rgClientKind=Все"),
            0)
      << Log();
  for (const auto& r : rules)
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_CLIENT WHERE ID_DTARIF = 3 AND ID_CLIENT = :C",
                  {{"C", Variant(r.Client)}}),
              r.Seen ? 1 : 0)
        << "client " << r.Client;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_CLIENT WHERE ID_DTARIF = 3"), Sql("SELECT COUNT(*) FROM CLIENT") - 2);
  auto check = DBConnect("sqlite:" + Database);
  // The package's test agrees, asked with the client's own kind.
  for (const auto& r : rules) {
    if (r.User != user) continue;
    const Variant kind = check->Scalar("SELECT 3 - WHO FROM CLIENT WHERE ID = :C", {{"C", Variant(r.Client)}});
    EXPECT_EQ(check->CallRoutinePositional("PARAM_PACK.GET_ACTIVE_RIGHTS", {Variant(r.Client), kind})
                    .Value("RESULT")
                    .AsInteger(),
              r.Seen ? 1 : 0)
        << "client " << r.Client;
  }
}

// The firm-type boxes of the client chooser narrow the firms offered and
// are kept for the next time the chooser opens.
TEST_F(RebateDeskRun, TheClientChooserKeepsItsFirmTypes) {
  const std::string buyers =
      "SELECT COUNT(*) FROM DTARIF_CLIENT d JOIN CLIENT c ON c.ID = d.ID_CLIENT WHERE d.ID_DTARIF = :T"
      " AND c.CLIENTTYPE = 2";
  const std::string others =
      "SELECT COUNT(*) FROM DTARIF_CLIENT d JOIN CLIENT c ON c.ID = d.ID_CLIENT WHERE d.ID_DTARIF = :T"
      " AND c.CLIENTTYPE <> 2";
  const double firmBuyers = Sql("SELECT COUNT(*) FROM CLIENT WHERE WHO = 1 AND CLIENTTYPE = 2 AND IN_WORK = 1");
  ASSERT_GT(firmBuyers, 1);
  const struct {
    const char* What;
    std::string Answers;
    int Tariff;
  } steps[] = {
      {"buyers only", "dialog TfmClient_Select chkTypeClient=0 chkTypeBuyer=1 edtMark=* result=OK\n", 3},
      {"the boxes as left", "dialog TfmClient_Select edtMark=* result=OK\n", 2},
  };
  for (const auto& step : steps) {
    const TDBParams tariff{{"T", Variant(step.Tariff)}};
    const double before = Sql(others, tariff);
    ASSERT_EQ(Act(step.Answers, "acInsClient",
                  "--locate OraQuery1:ID_DTARIF=" + std::to_string(step.Tariff) + " --set rgClientKind=Фирмы"),
              0)
        << step.What << "\n" << Log();
    EXPECT_EQ(Sql(buyers, tariff), firmBuyers) << step.What;
    EXPECT_EQ(Sql(others, tariff), before) << step.What;
  }
}

// "ОП клиентов" split by clients: each client's workbook under its own
// subfolder and with its contract or name in the file name, as the
// settings ask; a client's name is only ever a cleaned name part, so a
// client named ".." or "a/../b" never leads out of the chosen folder.
TEST_F(RebateDeskRun, TopUpReportsOfOneClientAreNamedAfterIt) {
  {
    auto db = DBConnect("sqlite:" + Database);
    db->ExecSQL("UPDATE CLIENT SET NAME = '..' WHERE ID = 1");
    db->ExecSQL("UPDATE CLIENT SET NAME = 'a/../b' WHERE ID = 3");
  }
  const struct {
    const char* Settings;
    std::set<std::string> Files;
  } cases[] = {
      {"AddNameToPath=1\nAmntRepName=0\nUseData=1\n",
       {"__/2024-03-31_№_1_23_от_22.07.2023_ОП_клиентов.xlsx",
        "a_.._b/2024-03-31_№_3_21_от_26.03.2021_ОП_клиентов.xlsx"}},
      {"AddNameToPath=0\nAmntRepName=1\nUseData=0\n",
       {"___ОП_клиентов.xlsx", "a_.._b_ОП_клиентов.xlsx"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(Home / "out");
    fs::create_directories(Home / "out");
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin
                                         << "ReportTemplates/\n[FACT_AUTOSAVE]\n" << c.Settings;
    ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run RebateDesk 2 --report 0 --check 1,3" + AllFirms +
                        " --period '01.02.2024;31.03.2024' --set chkSplitClients=1 --mode save --folder '" +
                        (Home / "out").string() + "'"),
              0)
        << Log();
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Home / "out"))
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), Home / "out").string());
    EXPECT_EQ(files, c.Files) << c.Settings << Log();
    for (const auto& entry : fs::directory_iterator(Home))
      EXPECT_NE(entry.path().extension(), ".xlsx") << entry.path();
  }
}

// The sections editor of the cancellation tariff: a section with an outlet,
// an item for two services (every section outlet chosen: any place), a
// parameter whose value carries no service, then the item changed to any
// service in one transaction.
TEST_F(RebateDeskRun, TheSectionsEditorKeepsSectionsScopesAndItems) {
  ASSERT_EQ(Act("dialog TfmSection click=actAddSection\n"
                "dialog TFormSectionEdit EditNAME=Отмена result=OK\n"  // taken in this tariff: refused
                "dialog TFormSectionEdit EditNAME=Новая result=OK\n"
                "dialog TfmSection click=actAddPOS\n"
                "dialog TFormPOS_Select edtMark=1.2 result=OK\n"
                "dialog TfmSection click=actAddItem\n"
                "dialog TfmContentEdit rgPlace=1 edpPOS=click\n"
                "dialog TFormSectionPOS_Select edtMark=* result=OK\n"
                "dialog TfmContentEdit rgService=1 edpService=click\n"
                "picker 2,3\n"
                "dialog TfmContentEdit rgCompType=1 rgSign=1 edValue=4 result=OK\n"
                "dialog TfmSection click=actAddParam\n"
                "dialog TFormParamEdit EditNAME_PARAM=Секционный result=OK\n"
                "dialog TfmSection click=actAddValue\n"
                "dialog TFormDTarifParamValEdit NumberEditTO=0 NumberEditCoeff=2 result=OK\n"
                "dialog TfmSection result=Cancel\n",
                "acTarifDetail", "--locate OraQuery1:ID_DTARIF=3"),
            0)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_SECTION WHERE ID_DTARIF = 3"), 2);
  const std::string section = "(SELECT ID_DTARIF_SECTION FROM DTARIF_SECTION WHERE NAME = 'Новая')";
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_SECTION_POS WHERE ID_DTARIF_SECTION = " + section +
                " AND ID_POS_EMITENT = 1 AND ID_POS = 2"),
            1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_ITEMS WHERE ID_DTARIF_SECTION = " + section +
                " AND ID_DTARIF_SECTION_POS IS NULL AND CLIENT_TYPE_VAL = 'P' AND CLIENT_VAL = -4"
                " AND ID_SERVICE IN (2, 3)"),
            2);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_PARAM_VAL v JOIN DTARIF_SECTION s ON s.ID_DTARIF_PARAM = v.ID_DTARIF_PARAM"
                " WHERE s.NAME = 'Новая' AND v.SERVICE_ID IS NULL AND v.CLIENT_VAL = -2"),
            1);
  // The outlet already in a section of this tariff is not offered again.
  ASSERT_EQ(Act("dialog TfmSection edtSection=6 click=actAddPOS\n"
                "dialog TFormPOS_Select edtMark=1.2 result=OK\n"  // not offered: nothing marked
                "dialog TFormPOS_Select result=Cancel\n"
                "dialog TfmSection edtSection=6 click=actEditItem\n"
                "dialog TfmContentEdit rgService=0 result=OK\n"
                "dialog TfmSection result=Cancel\n",
                "acTarifDetail", "--locate OraQuery1:ID_DTARIF=3"),
            1)  // the chooser's error box "nothing marked"
      << Log();
  EXPECT_NE(Log().find("the action \"acTarifDetail\" was not done:"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Done:"), std::string::npos) << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_SECTION_POS WHERE ID_DTARIF = 3"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_ITEMS WHERE ID_DTARIF_SECTION = " + section), 2);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_ITEMS WHERE ID_DTARIF_SECTION = " + section + " AND ID_SERVICE IS NULL"), 1);

  // The outlets of an outlet group marked at once, into the other section.
  ASSERT_EQ(Act("dialog TfmSection edtSection=5 click=actAddPOS\n"
                "dialog TFormPOS_Select btnSelByGroup=click\n"
                "picker 1\n"
                "dialog TFormPOS_Select result=OK\n"
                "dialog TfmSection result=Cancel\n",
                "acTarifDetail", "--locate OraQuery1:ID_DTARIF=3"),
            0)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_SECTION_POS s JOIN POS_GROUP_ITEM g ON g.ID_EMITENT = s.ID_POS_EMITENT"
                " AND g.ID_POS = s.ID_POS AND g.ID_GROUP = 1 WHERE s.ID_DTARIF_SECTION = 5"),
            Sql("SELECT COUNT(*) FROM POS_GROUP_ITEM WHERE ID_GROUP = 1"));
}

TEST_F(RebateDeskRun, ACompensationRunSavesItsReportsAndCarriesItOut) {
  ASSERT_EQ(Act(Answers(AllReports), "acPrepare", Marked), 0) << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_SESSION WHERE FINISHED IS NULL"), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_PREP"), 0);
  const double carried = Sql("SELECT SUM(CURRENT_DISCOUNT) FROM DTARIF_COMP_DONE");
  const double cost = Sql(
      "SELECT SUM(t.BEFORE_SUMPRICE) FROM TRN t JOIN V_REBATEDESK_TARIF_CLIENTS c ON c.ID_CLIENT = t.ID_CLIENT"
      " WHERE c.ID_DTARIF IN (1, 2) AND c.ACTIVE = 1 AND t.OPERATION IN (1, 4)"
      " AND t.DATEOF >= 45323 AND t.DATEOF < 45383");
  ASSERT_GT(carried, 0);

  std::ofstream script(Home / "check.py");
  script << "import glob, sys, openpyxl\n"
            "out, shown = sys.argv[1], sys.argv[2]\n"
            "files = sorted(glob.glob(out + '/*.xlsx'))\n"
            "if len(files) != 4: sys.exit('expected 4 workbooks, found %s' % files)\n"
            "def total(name, col):\n"
            "    ws = openpyxl.load_workbook(out + '/' + name).active\n"
            "    for row in ws.iter_rows():\n"
            "        if row[0].value == 'Итого по отчету': return ws.cell(row=row[0].row, column=col).value\n"
            "    sys.exit(name + ': no total')\n"
            "def near(name, col, expected):\n"
            "    value = total(name, col)\n"
            "    if not isinstance(value, (int, float)) or abs(value - expected) > 0.01:\n"
            "        sys.exit('%s column %d: %r, not %r' % (name, col, value, expected))\n"
            "carried, cost = float(sys.argv[3]), float(sys.argv[4])\n"
            "near('Отчет_по_обслуживанию.xlsx', 15, carried)\n"
            "near('Отчет_по_обслуживанию.xlsx', 11, cost)\n"
            "near('Оборот_по_услугам.xlsx', 9, carried)\n"
            "near('Оборот_по_эмитентам_ТО_(и_услугам).xlsx', 9, carried)\n"
            "near('Итоговый_оборот.xlsx', 7, carried)\n"
            "near('Итоговый_оборот.xlsx', 5, cost)\n"
            "pos = glob.glob(shown + '/POSRepeat*.xlsx')\n"
            "if len(pos) != 1: sys.exit('the outlet report was not shown: %s' % pos)\n"
            "ws = openpyxl.load_workbook(pos[0]).active\n"
            "texts = [c.value for row in ws.iter_rows() for c in row if isinstance(c.value, str)]\n"
            "outlets = [t for t in texts if t.startswith('ТО: ')]\n"
            "if len(outlets) != int(sys.argv[5]): sys.exit('outlets in several tariffs: %s' % outlets)\n";
  script.close();
  // Two of the centre's outlets are in both marked tariffs: each listed under both.
  EXPECT_EQ(Run("/usr/bin/python3 '" + (Home / "check.py").string() + "' '" + (Home / "out").string() + "' '" +
                (Home / "shown").string() + "' " + std::to_string(carried) + " " + std::to_string(cost) + " 4"),
            0)
      << Log();
}

// A run that fails after the session opened, and a console killed in the
// middle of a run, leave no session open: the next run starts and completes.
TEST_F(RebateDeskRun, AFailedOrKilledRunNeverBlocksTheNextOne) {
  EXPECT_EQ(Act("box No\ndialog TfmPrepareComp sdtDates=\"01.02.2024 0:00:00;31.03.2024 23:59:59\" result=OK\n"
                "dialog TfmDTarifReports NoSuchControl=1\n",
                "acPrepare", Marked),
            1)
      << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_SESSION WHERE FINISHED IS NULL"), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_PREP"), 0);

  Viewer("kill -9 $PPID");
  EXPECT_NE(Act(Answers(AllReports), "acPrepare", Marked), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_DONE"), 0);

  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_SESSION WHERE FINISHED IS NULL"), 1);

  Viewer("true");
  ASSERT_EQ(Act(Answers("RepItemBox=+3"), "acPrepare", Marked), 0) << Log();
  EXPECT_GT(Sql("SELECT COUNT(*) FROM DTARIF_COMP_DONE"), 0);
  EXPECT_TRUE(fs::exists(Home / "out" / "Итоговый_оборот.xlsx"));
  // The next run closed the session that the killed console left open.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_SESSION WHERE FINISHED IS NULL"), 0);
}

// No marked tariff: the preparation dialog cannot be confirmed, and its
// cancel finishes the session.
TEST_F(RebateDeskRun, WithoutMarkedTariffsThePreparationOnlyCancels) {
  EXPECT_EQ(Act("box No\ndialog TfmPrepareComp result=OK\n", "acPrepare", "--set edtCheckTariffs=-"), 0) << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_SESSION WHERE FINISHED IS NULL"), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_DONE"), 0);
}

// The top-ups the compensation owes are created once per card: a second
// run finds nothing left to create; the report of what was created lists
// them; without "Выводить отчет по ОП" no workbook is made and nothing is
// listed as not created; without right 1 the entry cannot run.
TEST_F(RebateDeskRun, PostponedTopUpsAreCreatedOnceAndReported) {
  ASSERT_EQ(Act(Answers("RepItemBox=+3"), "acPrepare", Marked), 0) << Log();
  const double due = Sql(Due, Period());
  ASSERT_GT(due, 0);
  EXPECT_NE(CreateTopUps("", "10"), 0);
  EXPECT_EQ(Sql(Created), 0) << Log();

  ASSERT_EQ(CreateTopUps(), 0) << Log();
  EXPECT_NEAR(Sql(Created), due, 0.005);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CARD_OP WHERE PERIOD_START IS NOT NULL AND (STATE <> 0 OR KIND <> 0)"), 0);
  // The period end leads the file name (the setting UseData, on by default).
  const fs::path report = Home / "out" / "2024-03-31_Формирование_ОП.xlsx";
  ASSERT_TRUE(fs::exists(report)) << Log();
  std::ofstream(Home / "total.py") << "import sys, openpyxl\n"
                                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "for row in ws.iter_rows():\n"
                                      "    if row[0].value == 'Итого по отчету':\n"
                                      "        print([c.value for c in row if isinstance(c.value, (int, float))][-1])\n";
  ASSERT_EQ(Run("/usr/bin/python3 '" + (Home / "total.py").string() + "' '" + report.string() + "'"), 0) << Log();
  EXPECT_NEAR(std::stod(Log()), due, 0.011) << Log();

  fs::remove(report);
  ASSERT_EQ(CreateTopUps(" --set chkCreationReport=0"), 0) << Log();
  EXPECT_NEAR(Sql(Created), due, 0.005);
  EXPECT_FALSE(fs::exists(report));
  EXPECT_EQ(Log().find("не создан"), std::string::npos) << Log();
}

// Discount information from "zkconsole act": by service and by outlet with
// a servicing expanded, a period without servicings (the notification), an
// inverted period (refused), and a filter that leaves no client (the view
// is disabled).
TEST_F(RebateDeskRun, DiscountInformationRunsFromTheConsole) {
  ASSERT_EQ(Act(Answers("RepItemBox=+3"), "acPrepare", Marked), 0) << Log();
  const std::string client = " --set chkTypeConsignee=1 --locate OraQuery1:ID=1";
  const struct {
    const char* What;
    std::string Answers, Options;
    int Exit;
    const char* Logged;
  } cases[] = {
      {"by service", "dialog TfmDisInfoFilter sdtPeriod=\"01.02.2024 0:00:00;31.03.2024 23:59:59\" result=OK\n"
                     "dialog TfmDisInfoShow click=btnExpand\ndialog TfmDisInfoShow result=Cancel\n",
       client, 0, "Информация по скидкам на услуги"},
      {"by outlet", "dialog TfmDisInfoFilter sdtPeriod=\"01.02.2024 0:00:00;31.03.2024 23:59:59\" rgShowBy=1 result=OK\n"
                    "dialog TfmDisInfoShow click=btnExpand\ndialog TfmDisInfoShow result=Cancel\n",
       client, 0, "Информация по скидкам на ТО"},
      {"no servicing", "dialog TfmDisInfoFilter sdtPeriod=\"01.02.2020 0:00:00;31.03.2020 23:59:59\" result=OK\nbox OK\n",
       client, 0, "Нет данных о скидках клиента"},
      {"inverted period", "dialog TfmDisInfoFilter sdtPeriod=\"01.02.2024 0:00:00;31.01.2024 23:59:59\" result=OK\n",
       client, 1, "Неверный период"},
      // The consignee box checked above is remembered: both boxes cleared.
      {"no firm type chosen", "", " --set chkTypeClient=0 --set chkTypeConsignee=0", 1, "is disabled"},
  };
  for (const auto& c : cases) {
    std::ofstream(Home / "answers.txt") << c.Answers;
    EXPECT_EQ(Run(Bin + "zkconsole --db '" + Database + "' --answers '" + (Home / "answers.txt").string() +
                  "' act RebateDesk 1 actView" + c.Options),
              c.Exit)
        << c.What << "\n" << Log();
    EXPECT_NE(Log().find(c.Logged), std::string::npos) << c.What << "\n" << Log();
  }
}

// The discount information window keeps its firm types: the consignee
// (client 1) is found while "Грузополучатель" is checked, also in the
// next session, and no longer once it was cleared.
TEST_F(RebateDeskRun, DiscountInformationKeepsItsFirmTypes) {
  ASSERT_EQ(Sql("SELECT CLIENTTYPE FROM CLIENT WHERE ID = 1"), 1);
  std::ofstream(Home / "answers.txt") << "dialog TfmDisInfoFilter result=Cancel\n";
  const struct {
    const char* Options;
    bool Found;
  } steps[] = {
      {"", false},
      {" --set chkTypeClient=0 --set chkTypeConsignee=1", true},
      {"", true},
      {" --set chkTypeConsignee=0", false},
      {"", false},
  };
  for (const auto& step : steps) {
    const int exit = Run(Bin + "zkconsole --db '" + Database + "' --answers '" + (Home / "answers.txt").string() +
                         "' act RebateDesk 1 actView" + step.Options + " --locate OraQuery1:ID=1");
    EXPECT_EQ(exit == 0, step.Found) << step.Options << "\n" << Log();
  }
}

// The time corrections from "zkconsole act": a correction added, refused
// under a name taken, copied with its values and renamed; values of the
// four kinds (a discount stored negated), a weekday taken skipped, a value
// of 0 refused, a value changed and deleted; the deletion of a
// correction a tariff uses asks first, and every deletion is committed.
// With right 2 alone no correction is added, copied or deleted.
TEST_F(RebateDeskRun, TimeCorrectionsAreKeptFromTheConsole) {
  auto act = [this](const std::string& Answers, const std::string& Action, const std::string& Options = {},
                    const std::string& Rights = {}) {
    std::ofstream(Home / "answers.txt") << Answers;
    return Run(Bin + "zkconsole --db '" + Database + "' --answers '" + (Home / "answers.txt").string() + "'" +
               (Rights.empty() ? "" : " --rights " + Rights) + " act RebateDesk 4 " + Action + " " + Options);
  };
  const std::string third = "--locate OraQuery1:ID_DTARIF_PERIOD_PARAM=3";
  const std::string values = "SELECT COUNT(*) FROM DTARIF_PERIOD_PARAM_VAL WHERE ID_DTARIF_PERIOD_PARAM = 3";
  // (A second value for a weekday taken is refused by the database as well: RebateDeskPack.)
  const struct {
    const char* What;
    std::string Answers, Action, Options;
    int Exit;
    std::string Check;
    double Expected;
    const char* Logged = nullptr;
  } steps[] = {
      {"add", "dialog TfmDTarifPeriodParamEdit EditNAME=\" Ночь \" memDescription=Наценка result=OK\n",
       "actAddCorrection", "", 0, "SELECT COUNT(*) FROM DTARIF_PERIOD_PARAM WHERE ID_DTARIF_PERIOD_PARAM = 3"
       " AND NAME = 'Ночь'", 1},
      {"a name taken is refused",
       "dialog TfmDTarifPeriodParamEdit EditNAME=Ночь result=OK\nbox OK\ndialog TfmDTarifPeriodParamEdit result=Cancel\n",
       "actAddCorrection", "", 1, "SELECT COUNT(*) FROM DTARIF_PERIOD_PARAM", 3},
      {"a time of day, a markup", "dialog TfmDTarifPeriodParValEdit dtpTimeBegin=22:00:00 dtpTimeEnd=23:59:59"
                                  " edValue=3 rgSign=Наценка result=OK\n",
       "actAddTime", third, 0, values + " AND PARAM_VAL_TYPE = 'T' AND VAL = 3", 1},
      {"an overlapping time is refused, naming the value it overlaps",
       "dialog TfmDTarifPeriodParValEdit dtpTimeBegin=23:00:00 dtpTimeEnd=23:30:00 edValue=2 result=OK\nbox OK\n"
       "dialog TfmDTarifPeriodParValEdit result=Cancel\n",
       "actAddTime", third, 1, values + " AND PARAM_VAL_TYPE = 'T'", 1,
       "Значение пересекается с уже заданным: 22:00:00 - 23:59:59, поправка 3"},
      {"a period, a discount", "dialog TfmDTarifPeriodParValEdit sdtPeriod=\"01.03.2024 0:00:00;10.03.2024 23:59:59\""
                               " edValue=5 result=OK\n",
       "actAddPeriod", third, 0, values + " AND PARAM_VAL_TYPE = 'P' AND VAL = -5", 1},
      {"an overlapping period is refused, naming the value it overlaps",
       "dialog TfmDTarifPeriodParValEdit sdtPeriod=\"05.03.2024 0:00:00;20.03.2024 23:59:59\" edValue=2 result=OK\n"
       "box OK\ndialog TfmDTarifPeriodParValEdit result=Cancel\n",
       "actAddPeriod", third, 1, values + " AND PARAM_VAL_TYPE = 'P'", 1,
       "Значение пересекается с уже заданным: 01.03.2024 00:00:00 - 10.03.2024 23:59:59, поправка -5"},
      {"a weekday", "dialog TfmDTarifPeriodParValEdit lbWeek=Среда edValue=1 result=OK\n", "actAddWeek",
       "--set pcValues=tsPeriodic " + third, 0, values + " AND PARAM_VAL_TYPE = 'W' AND DAY_OF_WEEK = 3", 1},
      {"a weekday taken moves the choice to the next free one",
       "dialog TfmDTarifPeriodParValEdit lbWeek=Среда edValue=2 result=OK\n", "actAddWeek",
       "--set pcValues=tsPeriodic " + third, 0, values + " AND PARAM_VAL_TYPE = 'W' AND DAY_OF_WEEK = 4", 1},
      {"a value of 0 is refused",
       "dialog TfmDTarifPeriodParValEdit edValue=0 result=OK\nbox OK\ndialog TfmDTarifPeriodParValEdit result=Cancel\n",
       "actAddDate", "--set pcValues=tsPeriodic " + third, 1, values + " AND PARAM_VAL_TYPE = 'D'", 0},
      {"a date", "dialog TfmDTarifPeriodParValEdit dtpDate=08.03.2024 edValue=4 result=OK\n", "actAddDate",
       "--set pcValues=tsPeriodic " + third, 0, values + " AND PARAM_VAL_TYPE = 'D' AND VAL = -4", 1},
      {"a value changed", "dialog TfmDTarifPeriodParValEdit edValue=7 rgSign=Скидка result=OK\n", "actEditTime", third,
       0, values + " AND PARAM_VAL_TYPE = 'T' AND VAL = -7", 1},
      {"a value deleted", "box Yes\n", "actDelPeriod", third, 0, values, 4},
      {"copied with its values", "dialog TfmDTarifPeriodParamEdit EditNAME=Копия result=OK\n", "actCopyCorrection",
       third, 0, "SELECT COUNT(*) FROM DTARIF_PERIOD_PARAM_VAL v JOIN DTARIF_PERIOD_PARAM p"
       " ON p.ID_DTARIF_PERIOD_PARAM = v.ID_DTARIF_PERIOD_PARAM WHERE p.NAME = 'Копия'", 4},
      {"renamed", "dialog TfmDTarifPeriodParamEdit EditNAME=День result=OK\n", "actEditCorrection", third, 0,
       "SELECT COUNT(*) FROM DTARIF_PERIOD_PARAM WHERE NAME = 'День'", 1},
      {"right 2 alone adds no correction", "", "actAddCorrection", "", 1, "SELECT COUNT(*) FROM DTARIF_PERIOD_PARAM", 4},
      {"a used correction is kept on No", "box No\n", "actDelCorrection", "--locate OraQuery1:ID_DTARIF_PERIOD_PARAM=1",
       0, "SELECT COUNT(*) FROM DTARIF_PERIOD_PARAM WHERE ID_DTARIF_PERIOD_PARAM = 1", 1},
      {"and deleted on Yes, its tariffs keep none", "box Yes\n", "actDelCorrection",
       "--locate OraQuery1:ID_DTARIF_PERIOD_PARAM=1", 0,
       "SELECT COUNT(*) FROM DTARIF WHERE ID_DTARIF_PERIOD_PARAM = 1", 0},
  };
  for (const auto& step : steps) {
    const bool secondOnly = std::string(step.What).rfind("right 2", 0) == 0;
    EXPECT_EQ(act(step.Answers, step.Action, step.Options, secondOnly ? "1010" : ""), step.Exit)
        << step.What << "\n" << Log();
    EXPECT_EQ(Sql(step.Check), step.Expected) << step.What << "\n" << Log();
    if (step.Logged) {
      EXPECT_NE(Log().find(step.Logged), std::string::npos) << step.What << "\n" << Log();
    }
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_PERIOD_PARAM WHERE ID_DTARIF_PERIOD_PARAM = 1"), 0);
}

// Two consoles creating the top-ups of the same cards at once on one
// server create each card's top-up once.
TEST_F(RebateDeskRun, TwoConsolesCreateATopUpOnce) {
  std::string whyNot;
  const auto schema = DemoOnServer("RT", whyNot);
  if (!schema) GTEST_SKIP() << whyNot;
  ASSERT_EQ(Act(Answers("RepItemBox=+3"), "acPrepare", Marked), 0) << Log();
  auto pg = DBConnect(Database);
  const double due = pg->Scalar(Due, Period()).AsDouble();
  ASSERT_GT(due, 0);
  // The console that comes second is told which cards it found created.
  std::ofstream(Home / "topups.txt") << "dialog TfmSelectCardsClient edtMark=* click=btnCreate\n"
                                        "dialog TfmSelectCardsClient result=Cancel\n"
                                        "box OK\n";
  auto console = [&](int n) {
    return "ZK_HOME='" + Home.string() + "' " + Bin + "zkconsole --db '" + Database + "' --answers '" +
           (Home / "topups.txt").string() +
           "' run RebateDesk 2 --report 1 --check all --period '01.02.2024;31.03.2024'" + AllFirms + " > '" +
           (Home / ("console" + std::to_string(n) + ".log")).string() + "' 2>&1";
  };
  ASSERT_EQ(std::system(("(" + console(1) + ") & (" + console(2) + ") & wait").c_str()), 0);
  EXPECT_NEAR(pg->Scalar(Created).AsDouble(), due, 0.005);
  EXPECT_EQ(pg->Scalar("SELECT COUNT(*) FROM (SELECT ID_CARD FROM CARD_OP WHERE PERIOD_START IS NOT NULL"
                       " GROUP BY ID_CARD HAVING COUNT(*) > 1) x")
                .AsInteger(),
            0);
}

// The same compensation run on the PostgreSQL test server gives the same
// four workbooks as on the embedded database.
TEST_F(RebateDeskRun, TheSameWorkbooksFromBothDatabases) {
  std::string whyNot;
  const std::string uri = PgTestUri(&whyNot);
  if (uri.empty()) GTEST_SKIP() << whyNot;
  TPgTestSchema schema(uri, "RD");
  ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + uri + "' --schema " + schema.Name() + " --size 12 --seed 7"), 0) << Log();
  ASSERT_EQ(Act(Answers(AllReports), "acPrepare", Marked), 0) << Log();
  const fs::path embedded = Home / "embedded";
  fs::rename(Home / "out", embedded);
  fs::create_directories(Home / "out");
  Database = PgUriWith(uri, "schema=" + schema.Name());
  ASSERT_EQ(Act(Answers(AllReports), "acPrepare", Marked), 0) << Log();
  for (const char* name : {"Отчет_по_обслуживанию.xlsx", "Оборот_по_услугам.xlsx",
                           "Оборот_по_эмитентам_ТО_(и_услугам).xlsx", "Итоговый_оборот.xlsx"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(Home / "out" / name));
    std::string text;
    for (const std::string& d : CompareWorkbooks((embedded / name).string(), (Home / "out" / name).string()))
      text += d + "\n";
    EXPECT_TRUE(text.empty()) << text;
  }
}

// Discount information finds a client among the clients of its group: the
// members follow the group chosen and keep the state filter, and the view
// opens for the member located (the filter dialog, cancelled, shows it).
TEST_F(RebateDeskRun, DiscountInformationFindsAClientThroughItsGroup) {
  const double group = Sql("SELECT MIN(g.ID) FROM CLIENT_GROUP g JOIN CLIENT_GROUP_ITEM i ON i.ID_GROUP = g.ID"
                           " JOIN CLIENT c ON c.ID = i.ID_CLIENT WHERE g.WHO = 1 AND c.WHO = 1");
  ASSERT_GT(group, 0);
  const std::string g = std::to_string(static_cast<long long>(group));
  const std::string member = std::to_string(static_cast<long long>(
      Sql("SELECT MIN(c.ID) FROM CLIENT_GROUP_ITEM i JOIN CLIENT c ON c.ID = i.ID_CLIENT WHERE i.ID_GROUP = " + g +
          " AND c.WHO = 1")));
  const std::string outsider = std::to_string(static_cast<long long>(
      Sql("SELECT MIN(c.ID) FROM CLIENT c WHERE c.WHO = 1 AND NOT EXISTS"
          " (SELECT 1 FROM CLIENT_GROUP_ITEM i WHERE i.ID_CLIENT = c.ID AND i.ID_GROUP = " + g + ")")));
  const bool inWork = Sql("SELECT IN_WORK FROM CLIENT WHERE ID = " + member) == 1;
  const int type = static_cast<int>(Sql("SELECT CLIENTTYPE FROM CLIENT WHERE ID = " + member));
  ASSERT_LE(type, 2);
  const char* const typeBox[] = {"chkTypeClient", "chkTypeConsignee", "chkTypeBuyer"};
  // Every state and every firm type, then the groups page with the group chosen.
  const std::string every = " --set rgClientState=2 --set chkTypeClient=1 --set chkTypeConsignee=1 --set chkTypeBuyer=1";
  const std::string groups = " --set pcClients=tsGroups --locate qGroups:ID=" + g;
  std::ofstream(Home / "answers.txt") << "dialog TfmDisInfoFilter result=Cancel\n";
  const struct {
    const char* What;
    std::string Options;
    bool Found;
  } cases[] = {
      {"a member of the group", every + groups + " --locate qMembers:ID=" + member, true},
      {"a client outside the group", every + groups + " --locate qMembers:ID=" + outsider, false},
      {"a member of the other state", every + " --set rgClientState=" + (inWork ? "1" : "0") + groups +
       " --locate qMembers:ID=" + member, false},
      {"a member of a firm type not chosen", every + " --set " + typeBox[type] + "=0" + groups +
       " --locate qMembers:ID=" + member, false},
  };

  for (const auto& c : cases) {
    const int exit = Run(Bin + "zkconsole --db '" + Database + "' --answers '" + (Home / "answers.txt").string() +
                         "' act RebateDesk 1 actView" + c.Options);
    EXPECT_EQ(exit == 0, c.Found) << c.What << "\n" << Log();
    if (c.Found) {
      EXPECT_NE(Log().find("TfmDisInfoFilter"), std::string::npos) << c.What << "\n" << Log();
    }
  }
}

// The clients' postponed top-ups run over client groups: the members of
// the checked group in one workbook, or split by clients one workbook per
// member, each named after the member's contract.
TEST_F(RebateDeskRun, PostponedTopUpsRunOverTheClientsOfGroups) {
  const double group = Sql("SELECT MIN(g.ID) FROM CLIENT_GROUP g JOIN CLIENT_GROUP_ITEM i ON i.ID_GROUP = g.ID"
                           " JOIN CLIENT c ON c.ID = i.ID_CLIENT WHERE g.WHO = 1 AND c.WHO = 1");
  ASSERT_GT(group, 0);
  const std::string g = std::to_string(static_cast<long long>(group));
  const int members = static_cast<int>(Sql("SELECT COUNT(*) FROM CLIENT_GROUP_ITEM i JOIN CLIENT c"
                                           " ON c.ID = i.ID_CLIENT WHERE c.WHO = 1 AND i.ID_GROUP = " + g));
  const struct {
    const char* What;
    std::string Options;
    int Books;
  } cases[] = {
      {"one workbook", "", 1},
      {"one workbook per member", " --set chkSplitClients=1", members},
  };
  for (const auto& c : cases) {
    fs::remove_all(Home / "out");
    fs::create_directories(Home / "out");
    ASSERT_EQ(Run(Bin + "zkconsole --db '" + Database + "' run RebateDesk 2 --report 0" + AllFirms +
                  " --set rgClientState=2 --set pcClients=tsGroups --records qGroups --check " + g + c.Options +
                  " --period '01.01.2024;31.03.2024' --mode save --folder '" + (Home / "out").string() + "'"),
              0)
        << c.What << "\n" << Log();
    EXPECT_NE(Log().find("Checked 1 of the records of qGroups"), std::string::npos) << Log();
    int books = 0;
    for (const auto& entry : fs::directory_iterator(Home / "out")) books += entry.path().extension() == ".xlsx";
    EXPECT_EQ(books, c.Books) << c.What << "\n" << Log();
  }
}

// Each compensated servicing is paid out once whatever the periods the
// top-ups are created for: February, then 15 February to 31 March (two
// consoles one after the other) pay each card what the compensation of
// February and March owes it, the second only what was still due.
const char* const DuePerCard =
    "SELECT t.ID_CARD, ROUND(SUM(d.CURRENT_DISCOUNT), 2) FROM DTARIF_COMP_DONE d"
    " JOIN TRN t ON t.ID = d.ID_TRN JOIN CLIENT c ON c.ID = t.ID_CLIENT"
    " WHERE d.CURRENT_DISCOUNT > 0 AND c.WHO = 1 AND c.IN_WORK = 1 AND t.DATEOF >= :B AND t.DATEOF < :E"
    " GROUP BY t.ID_CARD";
const char* const CreatedPerCard =
    "SELECT ID_CARD, SUM(INITIAL_SUMM) FROM CARD_OP WHERE PERIOD_START IS NOT NULL GROUP BY ID_CARD";

std::map<int, double> PerCard(IDBConnection& Db, const char* Sql, const TDBParams& Params = {}) {
  std::map<int, double> sums;
  auto rows = Db.OpenQuery(Sql, Params);
  while (rows->Next()) sums[rows->Value(0).AsInteger()] = rows->Value(1).AsDouble();
  return sums;
}

void ExpectPaidOnce(IDBConnection& Db, const TDBParams& Period) {
  const std::map<int, double> due = PerCard(Db, DuePerCard, Period), created = PerCard(Db, CreatedPerCard);
  ASSERT_FALSE(due.empty());
  for (const auto& [card, sum] : due) {
    ASSERT_TRUE(created.count(card)) << "card " << card;
    EXPECT_NEAR(created.at(card), sum, 0.005) << "card " << card;
  }
  EXPECT_EQ(created.size(), due.size());
}

TEST_F(RebateDeskRun, AServicingIsPaidOnceWhateverThePeriods) {
  ASSERT_EQ(Act(Answers("RepItemBox=+3"), "acPrepare", Marked), 0) << Log();
  ASSERT_EQ(Run(TopUpConsole("01.02.2024;29.02.2024")), 0) << Log();
  auto db = DBConnect("sqlite:" + Database);
  const TDBParams february = {{"B", Variant(TDateTime(EncodeDate(2024, 2, 1)))},
                              {"E", Variant(TDateTime(EncodeDate(2024, 3, 1)))}};
  ExpectPaidOnce(*db, february);
  ASSERT_EQ(Run(TopUpConsole("15.02.2024;31.03.2024")), 0) << Log();
  ExpectPaidOnce(*db, Period());
  // A third creation over both periods finds nothing due.
  const double created = Sql(Created);
  Run(TopUpConsole("01.02.2024;31.03.2024"));
  EXPECT_NEAR(Sql(Created), created, 0.001) << Log();
}

// The same on the server with the two consoles at once.
TEST_F(RebateDeskRun, TwoConsolesWithOverlappingPeriodsPayAServicingOnce) {
  std::string whyNot;
  const auto schema = DemoOnServer("RO", whyNot);
  if (!schema) GTEST_SKIP() << whyNot;
  ASSERT_EQ(Act(Answers("RepItemBox=+3"), "acPrepare", Marked), 0) << Log();
  const std::string first = TopUpConsole("01.02.2024;29.02.2024", "");
  const std::string second = TopUpConsole("15.02.2024;31.03.2024", "");
  const std::string log1 = (Home / "console1.log").string(), log2 = (Home / "console2.log").string();
  ASSERT_EQ(std::system(("(ZK_HOME='" + Home.string() + "' " + first + " > '" + log1 + "' 2>&1) & (ZK_HOME='" +
                         Home.string() + "' " + second + " > '" + log2 + "' 2>&1) & wait")
                            .c_str()),
            0);
  auto pg = DBConnect(Database);
  ExpectPaidOnce(*pg, Period());
}

// A tariff whose compensation was carried out is not deleted: the console
// names the compensation and fails; its compensated servicings keep it.
TEST_F(RebateDeskRun, ACompensatedTariffIsNotDeleted) {
  ASSERT_EQ(Act(Answers("RepItemBox=+3"), "acPrepare", Marked), 0) << Log();
  const double done = Sql("SELECT COUNT(*) FROM DTARIF_COMP_DONE WHERE ID_DTARIF = 1");
  ASSERT_GT(done, 0);
  const double session = Sql("SELECT MAX(SESSION_ID) FROM DTARIF_COMP_DONE WHERE ID_DTARIF = 1");
  EXPECT_EQ(Act("box OK\n", "actDelRebateDesk", "--locate OraQuery1:ID_DTARIF=1"), 1) << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF WHERE ID_DTARIF = 1"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF_COMP_DONE WHERE ID_DTARIF = 1"), done);
  const std::string log = Log();
  EXPECT_NE(log.find("нельзя удалить: по нему проведена компенсация (сессия " +
                     std::to_string(static_cast<int>(session)) + " от "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("транзакций: " + std::to_string(static_cast<int>(done)) + ")"), std::string::npos) << log;
  // A tariff without compensation is deleted as before.
  EXPECT_EQ(Act("box Yes\n", "actDelRebateDesk", "--locate OraQuery1:ID_DTARIF=3"), 0) << Log();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DTARIF WHERE ID_DTARIF = 3"), 0);
}

// Consoles adding a tariff under one name at once on the server: one
// tariff; the others are refused with the dialog's own words, never with
// the database's raw error.
TEST_F(RebateDeskRun, ConsolesAddingOneTariffNameMakeOneTariff) {
  std::string whyNot;
  const auto schema = DemoOnServer("RN", whyNot);
  if (!schema) GTEST_SKIP() << whyNot;
  std::ofstream(Home / "name.txt") << "dialog TFormDTarifEdit EditNAME=Гонка result=OK\nbox OK\n";
  const std::vector<std::string> consoles(6, Bin + "zkconsole --db '" + Database + "' --answers '" +
                                                 (Home / "name.txt").string() + "' act RebateDesk 0 acInsTarif");
  const auto results = RunConsolesAtOnce(Home, "name", consoles);
  EXPECT_EQ(DBConnect(Database)->Scalar("SELECT COUNT(*) FROM DTARIF WHERE NAME = 'Гонка'").AsInteger(), 1);
  ExpectOneDoneOthersRefused(results, "Тариф с таким названием уже существует");
}

}  // namespace
