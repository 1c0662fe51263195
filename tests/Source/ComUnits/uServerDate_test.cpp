// The server's date through a session and through the default session.
#include <gtest/gtest.h>

#include "DateTime.h"
#include "OraTestDatabase.h"
#include "uServerDate.h"

namespace {

constexpr double OneMinute = 1.0 / 24 / 60;

TEST(ServerDate, ComesFromTheSessionsServer) {
  auto session = NewTestSession();
  EXPECT_NEAR(GetServerDate(session.get()).Value, Now().Value, OneMinute);
}

TEST(ServerDate, CurrDateRunsOnTheDefaultSession) {
  EXPECT_THROW(GetServerCurrDate(), EOraError);
  auto session = NewTestSession();
  SetDefaultSession(session.get());
  EXPECT_NEAR(GetServerCurrDate().Value, Now().Value, OneMinute);
  SetDefaultSession(nullptr);
}

}  // namespace
