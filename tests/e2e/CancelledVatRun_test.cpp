// The cancelled VAT of an outlet's services from "zkconsole act": the
// switches of one OK are one transaction. A switch the database refuses
// undoes the switches before it and fails the console; a console killed
// while it switches leaves none of them (on the PostgreSQL test server,
// where the third switch is held until the console is killed).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DBDriver.h"
#include "PgTestDatabase.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder with settings and scripted dialog answers, builds a demo database,
// and composes one shell command that runs the console against it. A trigger on POS_SRV_VAT then
// blocks the third of three inserts, by an error in SQLite or by a lock wait in PostgreSQL. The
// test's own connection counts the rows from outside the console, so it sees only what was
// committed.
const std::string Bin = ZK_BINARY_DIR "/bin/";

class CancelledVatRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = fs::temp_directory_path() / ("zk_e2e_vat_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Home);
    fs::create_directories(Home);
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
    // The grid answer picks the same three services that Switched() counts; change them, and the
    // triggers' service 7, together.
    std::ofstream(Home / "answers.txt") << "dialog TfmPosSrvVat DBGrid1=+5,+6,+7 result=OK\nbox OK\n";
  }
  void TearDown() override { fs::remove_all(Home); }

  // The redirect truncates console.log, so Log() shows only the latest command. The result is the
  // exit code, or -1 when the shell did not exit normally.
  int Run(const std::string& Command) {
    const std::string line = "ZK_HOME='" + Home.string() + "' " + Command + " > '" + (Home / "console.log").string() +
                             "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::ifstream in(Home / "console.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The console switching services 5, 6 and 7 at the centre's first outlet.
  std::string Console(IDBConnection& Db, const std::string& Connect) {
    // The inner query keeps the lowest ID_POS of each own issuer; the outer MIN leaves one row
    // identifier even if there are several such issuers.
    const std::string outlet = Db.Scalar("SELECT MIN(p.ROWID_QUERY) FROM POS p JOIN EMITENT e ON e.ID = p.ID_EMITENT"
                                         " WHERE e.IS_OWN = 1 AND p.ID_POS = (SELECT MIN(q.ID_POS) FROM POS q"
                                         " WHERE q.ID_EMITENT = p.ID_EMITENT)")
                                   .AsString();
    return Bin + "zkconsole --db '" + Connect + "' --answers '" + (Home / "answers.txt").string() +
           "' act OutletDesk 0 acShowPosVat --locate 'OraQuery1:ROWID_QUERY=" + outlet + "'";
  }
  // Counts over all outlets, so the tests first assert 0 on the fresh database.
  static int Switched(IDBConnection& Db) {
    return Db.Scalar("SELECT COUNT(*) FROM POS_SRV_VAT WHERE SRV_ID IN (5, 6, 7)").AsInteger();
  }

  fs::path Home;
};

TEST_F(CancelledVatRun, ARefusedSwitchUndoesTheOthersAndFailsTheConsole) {
  const std::string database = (Home / "demo.db").string();
  ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + database + "' --size 12 --seed 7"), 0) << Log();
  auto db = DBConnect("sqlite:" + database);
  ASSERT_EQ(Switched(*db), 0);
  const std::string console = Console(*db, database);
  // RAISE(ABORT) undoes only the failing statement. Rows for services 5 and 6 would survive it, so
  // a count of 0 depends on the console rolling back its transaction.
  db->ExecSQL("CREATE TRIGGER " + db->SchemaName() + ".TR_REFUSE_VAT BEFORE INSERT ON POS_SRV_VAT WHEN NEW.SRV_ID = 7 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(Run(console), 1) << Log();
  EXPECT_NE(Log().find("refused"), std::string::npos) << Log();
  EXPECT_EQ(Switched(*db), 0) << Log();
  // Without the refusal the three are switched together.
  db->ExecSQL("DROP TRIGGER " + db->SchemaName() + ".TR_REFUSE_VAT");
  EXPECT_EQ(Run(console), 0) << Log();
  EXPECT_EQ(Switched(*db), 3) << Log();
}

TEST_F(CancelledVatRun, AConsoleKilledWhileSwitchingLeavesNoSwitch) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "VK");
  ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + uri + "' --schema " + schema.Name() + " --size 12 --seed 7"), 0) << Log();
  const std::string connect = PgUriWith(uri, "schema=" + schema.Name());
  auto db = DBConnect(connect);
  ASSERT_EQ(Switched(*db), 0);
  const std::string console = Console(*db, connect);
  // The third switch waits for a lock that this connection holds.
  const int key = 4200 + static_cast<int>(getpid() % 1000);
  db->ExecSQL("CREATE FUNCTION " + schema.Name() + ".zk_hold_vat() RETURNS trigger LANGUAGE plpgsql AS "
              "'BEGIN IF NEW.SRV_ID = 7 THEN PERFORM pg_advisory_lock(" + std::to_string(key) +
              "); END IF; RETURN NEW; END'");
  db->ExecSQL("CREATE TRIGGER tr_hold_vat BEFORE INSERT ON " + schema.Name() +
              ".POS_SRV_VAT FOR EACH ROW EXECUTE FUNCTION " + schema.Name() + ".zk_hold_vat()");
  // A session-level lock stays with this connection until it is unlocked, so it must be taken
  // before the console starts. Advisory keys are shared across schemas, hence one derived from the
  // process ID: 12345 gives 4545.
  db->Scalar("SELECT pg_advisory_lock(" + std::to_string(key) + ")");
  const pid_t child = fork();
  if (child == 0) {
    // With exec the console replaces the shell and keeps the child's process ID, so SIGKILL
    // reaches the console itself.
    const std::string line = "ZK_HOME='" + Home.string() + "' exec " + console + " > '" +
                             (Home / "console.log").string() + "' 2>&1";
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    // Leaves without running the exit handlers and test code inherited from the parent.
    _exit(127);
  }
  // Killed once it waits at the third switch (the first two are made).
  bool waiting = false;
  // Up to 600 pauses of 50 ms, about 30 seconds plus query time.
  for (int i = 0; i < 600 && !waiting; ++i) {
    waiting = db->Scalar("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND objid = " +
                         std::to_string(key))
                  .AsInteger() > 0;
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Killed and reaped before the assertion, which would otherwise return early and leave the child
  // running.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(waiting) << Log();
  // The server process of the killed console can still be waiting for this lock; releasing it lets
  // that process go on, find its client gone and roll back.
  db->Scalar("SELECT pg_advisory_unlock(" + std::to_string(key) + ")");
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    // This query's own text matches the LIKE pattern, so its own server process is excluded.
    gone = db->Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                      " AND query LIKE '%POS_SRV_VAT%' AND pid <> pg_backend_pid()")
               .AsInteger() == 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Switched(*db), 0);
}

}  // namespace
