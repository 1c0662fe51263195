// The operators' client locks and the invoice numbers, on SQLite and (with
// ZK_TEST_PG) on PostgreSQL: a lock is taken or refused in one step, seen at
// once by the other connections, released by its own session only, void
// once its session is gone, and committed apart from the invoice work; a
// number is taken when the invoice is written and never shared.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <memory>
#include <string>

#include "Ora.h"
#include "OraTestDatabase.h"
#include "PgTestDatabase.h"
#include "uClientLocks.h"

namespace {

struct TOperator {
  TOperator(const std::string& Connect, const std::string& Schema) : Session(std::make_unique<TOraSession>(nullptr)) {
    Session->SetConnectString(Connect);
    Session->Connect();
    Locks = std::make_unique<TClientLocks>(Session.get(), Schema);
    Package = std::make_unique<TOraPackage>(nullptr);
    Package->SetSession(Session.get());
    Package->SetPackageName(Schema + ".PCK_DRZK_PBL_MAIN");
  }
  double Scalar(const std::string& Sql) {
    auto cursor = Session->Connection().OpenQuery(Sql);
    return cursor->Next() && !cursor->Value(0).IsEmptyOrNull() ? cursor->Value(0).AsDouble() : 0;
  }
  // A draft invoice of client 3 in an open transaction; its id.
  double Draft() {
    if (!Session->InTransaction()) Session->StartTransaction();
    const double id = Locks->NextID("PBL_PAYABLE_ID");
    Package->ExecProc("PAYABLE_CREATION", {Variant(3), Variant(1), Variant::Null(), Variant(1), Variant::Null(),
                                           Variant(0), Variant(EncodeDate(2025, 3, 4)), Variant::Null(),
                                           Variant::Null(), Variant::Null(), Variant::Null(), Variant(id)});
    return id;
  }
  void Write(double Id, const Variant& Number) {
    Package->ExecProc("PAYABLE_UPDATING",
                      {Variant(Id), Variant(3), Variant(1), Variant::Null(), Variant(1), Variant(0),
                       Variant(EncodeDate(2025, 3, 4)), Number, Variant(0), Variant::Null(), Variant::Null(),
                       Variant::Null(), Variant::Null(), Variant::Null()});
  }
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TClientLocks> Locks;
  std::unique_ptr<TOraPackage> Package;
};

// The checks shared by both engines; Connect makes a new operator.
void TakeOrRefuse(const std::function<std::unique_ptr<TOperator>()>& Connect) {
  auto a = Connect(), b = Connect();
  EXPECT_TRUE(a->Locks->Take(5, 1));
  EXPECT_TRUE(a->Locks->Take(5, 1));  // taken again by its holder
  EXPECT_FALSE(b->Locks->Take(5, 1));
  EXPECT_EQ(b->Locks->Check(5, 1), 1);
  EXPECT_EQ(a->Locks->Check(5, 1), 0);
  EXPECT_FALSE(a->Locks->Take(0, 1));  // client 0 is never locked
  EXPECT_EQ(a->Scalar("SELECT COUNT(*) FROM PBL_CLIENT_LOCK WHERE CLIENT_ID = 0"), 0);
  // Releasing is the holder's: the other operator's release frees nothing,
  // and releasing all frees only the session's own.
  EXPECT_TRUE(b->Locks->Take(6, 1));
  b->Locks->Release(5, 1);
  EXPECT_EQ(b->Locks->Check(5, 1), 1);
  a->Locks->ReleaseAll();
  EXPECT_EQ(a->Locks->Check(6, 1), 1);
  EXPECT_TRUE(b->Locks->Take(5, 1));
  // A session that is gone holds nothing (a server notices the end of a
  // connection a moment later).
  b.reset();
  bool taken = false;
  for (int i = 0; i < 100 && !taken; ++i) {
    taken = a->Locks->Take(5, 1);
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(taken);
  EXPECT_TRUE(a->Locks->Take(6, 1));
}

void NumbersAtTheWrite(const std::function<std::unique_ptr<TOperator>()>& Connect) {
  auto a = Connect();
  const double first = a->Draft(), second = a->Draft();
  // A draft has no number; the numbers are taken when the invoices are written.
  EXPECT_EQ(a->Scalar("SELECT COUNT(*) FROM PBL_PAYABLE WHERE CAPTION_NUMBER IS NULL"), 2);
  a->Write(first, Variant::Null());
  a->Write(second, Variant(0));
  const double n1 = a->Scalar("SELECT CAPTION_NUMBER FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(first)));
  const double n2 = a->Scalar("SELECT CAPTION_NUMBER FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(second)));
  EXPECT_EQ(n1, 1);
  EXPECT_EQ(n2, 2);
  // Writing again keeps an invoice's number; a number of another is refused.
  a->Write(first, Variant::Null());
  EXPECT_EQ(a->Scalar("SELECT CAPTION_NUMBER FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(first))), 1);
  EXPECT_EQ(a->Package->ExecProc("PAYABLE_NUMBER_USED", {Variant(second), Variant(EncodeDate(2025, 1, 1)), Variant(1)})
                .AsInteger(),
            1);
  EXPECT_THROW(a->Write(second, Variant(1)), Exception);
  a->Session->Rollback();
  EXPECT_EQ(a->Scalar("SELECT COUNT(*) FROM PBL_PAYABLE WHERE CAPTION_NUMBER IS NULL"), 0);
}

TEST(PayableLocksSQLite, ALockIsTakenOrRefusedInOneStepAndVoidWithItsSession) {
  TakeOrRefuse([] { return std::make_unique<TOperator>("sqlite:" + OraTestDatabasePath(), "ZK"); });
}

TEST(PayableLocksSQLite, TheLockOfAProcessThatEndedIsVoid) {
  TOperator a("sqlite:" + OraTestDatabasePath(), "ZK");
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  a.Session->Connection().ExecSQL("INSERT INTO PBL_CLIENT_LOCK (CLIENT_ID, CLIENT_STATUS, USER_ID, SESSION_ID) "
                                  "VALUES (7, 1, 1, :S)",
                                  {{"S", Variant(double(child) * 1000 + 1)}});
  EXPECT_EQ(a.Locks->Check(7, 1), 0);
  EXPECT_TRUE(a.Locks->Take(7, 1));
}

TEST(PayableLocksSQLite, NumbersAreTakenWhenTheInvoiceIsWritten) {
  NumbersAtTheWrite([] { return std::make_unique<TOperator>("sqlite:" + OraTestDatabasePath(), "ZK"); });
}

class PayableLocksPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    Uri = PgTestUri(&whyNot);
    if (Uri.empty()) GTEST_SKIP() << whyNot;
    Schema = std::make_unique<TPgTestSchema>(Uri, "L");
    const std::string command = std::string(ZK_BINARY_DIR "/bin/zk_demo_db --out '") + Uri + "' --schema " +
                                Schema->Name() + " --size 8 --seed 3 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::unique_ptr<TOperator> Connect() {
    return std::make_unique<TOperator>(PgUriWith(Uri, "schema=" + Schema->Name()), UpperCase(Schema->Name()));
  }
  std::string Uri;
  std::unique_ptr<TPgTestSchema> Schema;
};

TEST_F(PayableLocksPostgres, ALockIsTakenOrRefusedInOneStepAndVoidWithItsSession) {
  TakeOrRefuse([this] { return Connect(); });
}

TEST_F(PayableLocksPostgres, NumbersAreTakenWhenTheInvoiceIsWritten) {
  NumbersAtTheWrite([this] { return Connect(); });
}

// The lock is seen at once by the other operator, the invoice work that
// waits for its commit is not; a rollback removes the work, not the lock.
TEST_F(PayableLocksPostgres, ALockIsCommittedApartFromTheInvoiceWork) {
  auto a = Connect(), b = Connect();
  ASSERT_TRUE(a->Locks->Apart());
  const double draft = a->Draft();
  ASSERT_TRUE(a->Locks->Take(3, 1));
  EXPECT_EQ(b->Locks->Check(3, 1), 1);
  EXPECT_EQ(b->Scalar("SELECT COUNT(*) FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(draft))), 0);
  a->Session->Rollback();
  EXPECT_EQ(a->Scalar("SELECT COUNT(*) FROM PBL_PAYABLE WHERE PAYABLE_ID = " + std::to_string(int(draft))), 0);
  EXPECT_FALSE(b->Locks->Take(3, 1));
  a->Locks->Release(3, 1);
  EXPECT_TRUE(b->Locks->Take(3, 1));
}

}  // namespace
