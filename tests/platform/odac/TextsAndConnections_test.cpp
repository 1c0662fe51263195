// What the drivers do with bad text and bad connections: bytes that are not
// UTF-8 in a SQLite database, a database another program is writing when it
// is opened, a PostgreSQL server that never answers, a schema that is not
// there, and libpq's other name of the scheme.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "CatchError.h"
#include "DBDriver.h"
#include "DemoGenerator.h"
#include "PgTestDatabase.h"
#include "SqlLexer.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

class DriverInput : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("zk_driver_input_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Path(const std::string& Name) const { return (Dir / Name).string(); }
  fs::path Dir;
};

// SQLite keeps the bytes it was given; they are read as UTF-8 with each
// byte that is not shown as U+FFFD, so that no document gets them.
TEST_F(DriverInput, SqliteTextThatIsNotUtf8IsReadWithTheReplacementCharacter) {
  auto c = DBConnect("sqlite:" + Path("t.db") + "?mode=create&schema=ZK");
  c->ExecSQL("CREATE TABLE ZK.T (NAME VARCHAR2(40))");
  c->ExecSQL("INSERT INTO ZK.T (NAME) VALUES (:N)", {{"N", Variant(std::string("\xcf\xe5\xf2\xf0\xee\xe2 ok"))}});
  c->ExecSQL("INSERT INTO ZK.T (NAME) VALUES (:N)", {{"N", Variant(std::string("Петров"))}});
  auto rows = c->OpenQuery("SELECT NAME FROM ZK.T ORDER BY ROWID");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Value(0).AsString(),
            "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd ok");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Value(0).AsString(), "Петров");
}

// A file whose schema is ZK, opened while another connection holds it
// locked for writing: the name is read once the lock goes, never guessed
// from the file's name ("SQ").
TEST_F(DriverInput, TheSchemaNameOfABusyFileIsWaitedForNotTakenFromTheFileName) {
  {
    auto c = DBConnect("sqlite:" + Path("sq.db") + "?mode=create&schema=ZK");
    c->ExecSQL("CREATE TABLE ZK.ZK$SETTING (NAME VARCHAR2(40), VALUE VARCHAR2(40))");
    c->ExecSQL("INSERT INTO ZK.ZK$SETTING (NAME, VALUE) VALUES ('SCHEMA_NAME', 'ZK')");
  }
  auto writer = DBConnect("sqlite:" + Path("sq.db"));
  ASSERT_EQ(writer->SchemaName(), "ZK");
  writer->ExecSQL("PRAGMA ZK.locking_mode = EXCLUSIVE");
  writer->StartTransaction();
  writer->ExecSQL("UPDATE ZK.ZK$SETTING SET VALUE = 'ZK' WHERE NAME = 'SCHEMA_NAME'");
  writer->Commit();  // the exclusive lock stays with the connection
  std::thread release([&writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.reset();
  });
  std::string schema;
  try {
    schema = DBConnect("sqlite:" + Path("sq.db"))->SchemaName();
  } catch (const std::exception& e) {
    schema = e.what();
  }
  release.join();
  EXPECT_EQ(schema, "ZK");
}

// --- PostgreSQL ---------------------------------------------------------------------------

bool HasPostgresDriver() {
  try {
    DBConnect("postgresql://zk@/zk?host=/nonexistent&connect_timeout=1");
  } catch (const EDBDriverError& e) {
    return e.DriverMessage().find("no database driver") == std::string::npos;
  }
  return true;
}

// A server that accepts the connection and never answers: the console
// stops waiting (the default connect timeout) with the reason, instead of
// hanging. The connection is tried in a child process that is ended if it
// still waits long after the timeout.
TEST(PostgresConnection, AServerThatNeverAnswersEndsTheWaitWithTheReason) {
  if (!HasPostgresDriver()) GTEST_SKIP() << "built without the PostgreSQL driver";
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string uri = "postgresql://zk@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/zk";
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string message = "connected";
    try {
      DBConnect(uri);
    } catch (const EDBDriverError& e) {
      message = e.DriverMessage();
    }
    if (::write(pipeFds[1], message.data(), message.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  int status = 0;
  bool ended = false;
  for (int waited = 0; waited < 1200 && !ended; ++waited) {  // at most two minutes
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  std::string message(512, '\0');
  const ssize_t n = ::read(pipeFds[0], message.data(), message.size());
  message.resize(n > 0 ? static_cast<size_t>(n) : 0);
  ::close(pipeFds[0]);
  ::close(listener);
  ASSERT_TRUE(ended) << "the connection still waited for a silent server";
  EXPECT_NE(message.find("ORA-12154"), std::string::npos) << message;
  EXPECT_NE(message.find("timeout"), std::string::npos) << message;
}

TEST(PostgresConnection, PostgresIsTheSameSchemeAndAMissingSchemaIsOneClearMessage) {
  std::string whyNot;
  const std::string uri = PgTestUri(&whyNot);
  if (uri.empty()) GTEST_SKIP() << whyNot;
  TPgTestSchema schema(uri);
  schema.Connect();  // made
  const std::string other = "postgres" + schema.Uri().substr(std::string("postgresql").size());
  EXPECT_EQ(DBConnect(other)->SchemaName(), SqlUpper(schema.Name()));

  const std::string message = CatchDriverError([&] { DBConnect(PgUriWith(uri, "schema=NOPE")); }).what();
  EXPECT_NE(message.find("no schema NOPE in this database"), std::string::npos) << message;
  EXPECT_EQ(message.find("PLS-00201"), std::string::npos) << message;
}

}  // namespace
