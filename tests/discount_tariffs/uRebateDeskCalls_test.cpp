// Every action of the tariff windows writes in one transaction: all its
// calls are committed together, or all rolled back when one fails.
#include <gtest/gtest.h>

#include "../Source/ComUnits/OraTestDatabase.h"
#include "DB.h"
#include "uRebateDeskCalls.h"

namespace {

double Count(TOraSession& Session, const std::string& Sql) {
  return Session.Connection().Scalar(Sql).AsDouble();
}

}  // namespace

TEST(RebateDeskCalls, AFailedWriteRollsBackEveryCallOfTheAction) {
  auto session = NewTestSession();
  const std::string schema = "ZK";
  const double clients = Count(*session, "SELECT COUNT(*) FROM DTARIF_CLIENT");
  ASSERT_GT(clients, 0);
  try {
    TCommitScope commit(session.get());
    RebateDeskExec(session.get(), schema, "CLEAR_REBATEDESK_CLIENT", {Variant(1)});
    // A second call the database refuses: the client is linked already.
    RebateDeskExec(session.get(), schema, "INS_REBATEDESK_CLIENT",
                   {Variant(0), Variant(2), Variant(1), Variant(2)});
    RebateDeskExec(session.get(), schema, "INS_REBATEDESK_CLIENT",
                   {Variant(0), Variant(2), Variant(1), Variant(2)});
    commit.Commit();
    FAIL() << "the duplicate link was taken";
  } catch (const Exception&) {
  }
  EXPECT_EQ(Count(*session, "SELECT COUNT(*) FROM DTARIF_CLIENT"), clients);

  {
    TCommitScope commit(session.get());
    RebateDeskExec(session.get(), schema, "delete_dtarif_add", {Variant(1)});
    commit.Commit();
  }
  auto other = NewTestSession("Other");
  EXPECT_EQ(Count(*other, "SELECT COUNT(*) FROM DTARIF_ADD_ITEMS WHERE ID_DTARIF_CLIENT = 1"), 0);
}

// An output parameter comes back by name; a named call takes the
// parameters in any order.
TEST(RebateDeskCalls, NamedCallsGiveTheirOutputs) {
  auto session = NewTestSession();
  TCommitScope commit(session.get());
  TRebateDeskCall call(session.get(), "ZK", "INS_REBATEDESK_SECTION");
  call.Set("P_ID_DTARIF", Variant(2));
  call.Set("P_NAME", Variant("  Новая секция "));
  call.Set("P_ID_DTARIF_PARAM", Variant::Null());
  const double id = call.Exec("P_ID_DTARIF_SECTION").AsDouble();
  EXPECT_GT(id, 0);
  EXPECT_EQ(RebateDeskExec(session.get(), "ZK", "EXIST_REBATEDESK_SECTION_NAME", {Variant("Новая секция"), Variant(2)})
                .AsInteger(),
            1);
  EXPECT_EQ(RebateDeskExec(session.get(), "ZK", "EXIST_REBATEDESK_SECTION_NAME", {Variant("Новая секция"), Variant(1)})
                .AsInteger(),
            0);
  session->Rollback();
}
