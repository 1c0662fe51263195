// A PostgreSQL session the server ended: the session closes without
// raising, even with a transaction open (the server ended that with it).
#include <gtest/gtest.h>

#include <memory>

#include "DBDriver.h"
#include "OraSession.h"
#include "PgTestDatabase.h"

namespace {

TEST(PostgresLostSession, ASessionWhoseConnectionIsGoneClosesWithoutRaising) {
  ZK_REQUIRE_PG(uri);
  TPgTestSchema schema(uri, "LS");
  TDBConnectionPtr admin = schema.Connect();
  auto session = std::make_unique<TOraSession>(nullptr);
  session->SetConnectString(PgUriWith(uri, "schema=" + schema.Name()));
  // A transaction open when another session ends this one; the call waits
  // until the backend is gone.
  auto lose = [&] {
    session->StartTransaction();
    const Variant pid = session->Connection().Scalar("SELECT pg_backend_pid()");
    ASSERT_TRUE(admin->Scalar("SELECT pg_terminate_backend(CAST(:P AS INTEGER), 10000)", {{"P", pid}}).AsBoolean());
    ASSERT_TRUE(session->InTransaction());
  };
  lose();
  EXPECT_NO_THROW(session->Disconnect());
  EXPECT_FALSE(session->Connected());
  lose();  // on a new connection
  EXPECT_NO_THROW(session.reset());
}

}  // namespace
