// Two operators, two processes, one PostgreSQL centre: each process marks
// rows, fills its id lists and edits groups inside an open transaction while
// the other does the same; neither sees the other's session rows nor waits
// for it, and the group ids and act numbers both take (under a row's lock)
// never repeat.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "DBDriver.h"
#include "DemoGenerator.h"
#include "PgTestDatabase.h"

namespace {

constexpr int ActsEach = 60;
constexpr const char* Service = "{6F1B7C52-0000-4000-8000-00000000A001}";

void Signal(int fd) {
  const char c = 1;
  if (write(fd, &c, 1) != 1) throw Exception("cannot signal the other operator");
}
void WaitFor(int fd) {
  char c;
  if (read(fd, &c, 1) != 1) throw Exception("the other operator is gone");
}

// One operator's work; the empty text when all went as expected.
std::string Operator(const std::string& uri, int me, int tell, int hear, const std::string& actsFile) {
  try {
    auto c = DBConnect(uri);
    c->ExecSQL("SET lock_timeout TO '3s'");  // waiting for the other would fail, not hang
    const std::string list = "OPERATOR_" + std::to_string(me);
    // Marks and id lists inside an open transaction, with a group renamed.
    c->StartTransaction();
    auto rows = c->OpenQuery("SELECT ROWID_QUERY FROM V_BGLCLIENT ORDER BY ID");
    int marked = 0;
    while (rows->Next() && marked < me + 1) {
      c->CallRoutine("TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT", {{"PGUID_SERVICE", std::string(Service)},
                                                                  {"PNAME_QUERY", std::string("OraQuery1")},
                                                                  {"PROWID_QUERY", rows->Value(0)}});
      ++marked;
    }
    for (int id = 1; id <= 10 * me; ++id)
      c->CallRoutine("TEMPORARY_TABLES_PACK.INS_X$TEMP_ID", {{"P_TYPE", list}, {"P_ID", id}});
    c->CallRoutine("CLIENT_GROUP_PACK.UPD_CLIENTGROUP",
                   {{"PID_GROUP", me}, {"PWHO", c->Scalar("SELECT WHO FROM CLIENT_GROUP WHERE ID = :ID", {{"ID", me}})},
                    {"PNAME", std::string("Группа оператора ") + std::to_string(me)}});
    Signal(tell);  // my transaction stays open while the other works
    WaitFor(hear);
    const int64_t marks = c->Scalar("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT").AsInt64();
    const int64_t ids = c->Scalar("SELECT COUNT(*) FROM X$TEMP_ID").AsInt64();
    if (marks != me + 1) return "sees " + std::to_string(marks) + " marks";
    if (ids != 10 * me) return "sees " + std::to_string(ids) + " ids";
    c->Commit();
    Signal(tell);
    WaitFor(hear);
    // New groups and act numbers, both operators at once.
    for (int i = 0; i < 15; ++i) {
      const std::string name = "Группа " + std::to_string(me) + "-" + std::to_string(i);
      const int64_t id = c->CallRoutine("CLIENT_GROUP_PACK.INS_CLIENTGROUP", {{"PWHO", 1}, {"PNAME", name}, {"POTMETKA", 0}})
                             .Value("RESULT")
                             .AsInt64();
      const std::string got = c->Scalar("SELECT NAME FROM CLIENT_GROUP WHERE ID = :ID", {{"ID", id}}).AsString();
      if (got != name) return "group " + std::to_string(id) + " is \"" + got + "\", not \"" + name + "\"";
    }
    std::ofstream acts(actsFile);
    for (int i = 0; i < ActsEach; ++i) {
      c->StartTransaction();
      acts << c->CallRoutine("BALANCEPACK.inc_act_number_oil_product", {}).Value("P_ACT_NUMBER").AsInt64() << "\n";
      c->Commit();
    }
    return {};
  } catch (const Exception& e) {
    return e.Message();
  }
}

TEST(PostgresTwoOperators, SessionsStayApartAndActNumbersNeverRepeat) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "O");
  {
    auto c = schema.Connect();
    GenerateDemo(*c, TDemoOptions{3, 5, schema.Name()});
    c->ExecSQL("DELETE FROM SETTING WHERE NAME = 'LAST_ACT_NUMBER'");
    c->ExecSQL("INSERT INTO SETTING (NAME, VALUE) VALUES ('LAST_ACT_NUMBER', '0')");
    ASSERT_GE(c->Scalar("SELECT COUNT(*) FROM CLIENT_GROUP").AsInteger(), 2);
  }
  int oneToTwo[2], twoToOne[2];
  ASSERT_EQ(pipe(oneToTwo), 0);
  ASSERT_EQ(pipe(twoToOne), 0);
  const std::string base = ::testing::TempDir() + "zk_acts_" + std::to_string(getpid()) + "_";
  pid_t children[2];
  for (int me = 1; me <= 2; ++me) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string error = Operator(schema.Uri(), me, me == 1 ? oneToTwo[1] : twoToOne[1],
                                         me == 1 ? twoToOne[0] : oneToTwo[0], base + std::to_string(me));
      if (!error.empty()) std::fprintf(stderr, "operator %d: %s\n", me, error.c_str());
      std::fflush(stderr);
      _exit(error.empty() ? 0 : 1);
    }
    children[me - 1] = pid;
  }
  for (int fd : {oneToTwo[0], oneToTwo[1], twoToOne[0], twoToOne[1]}) close(fd);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an operator failed (see its message above)";
  }
  std::set<int64_t> numbers;
  int64_t taken = 0;
  for (int me = 1; me <= 2; ++me) {
    std::ifstream in(base + std::to_string(me));
    for (int64_t n; in >> n; ++taken) numbers.insert(n);
    std::remove((base + std::to_string(me)).c_str());
  }
  EXPECT_EQ(taken, 2 * ActsEach);
  EXPECT_EQ(numbers.size(), static_cast<size_t>(2 * ActsEach));  // none handed out twice
  if (!numbers.empty()) {
    EXPECT_EQ(*numbers.rbegin(), 2 * ActsEach);
  }
  auto c = schema.Connect();
  EXPECT_EQ(c->Scalar("SELECT NAME FROM CLIENT_GROUP WHERE ID = 2").AsString(), "Группа оператора 2");
  EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT").AsInteger(), 0);  // a new session starts empty
  EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM CLIENT_GROUP WHERE NAME LIKE 'Группа _-%'").AsInteger(), 30);
}

}  // namespace
