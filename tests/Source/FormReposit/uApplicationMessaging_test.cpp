/*
 * Checks how a service window obtains console data, session and schema from the host's main
 * window, and how the console version is judged. The getters under test send WM_HOSTREQUEST to
 * FakeHost, which sends the console data and then the session back while that request is still
 * running, and keeps both answers for the test. The outcome is stored for the whole process, so a
 * test has to begin and end with a reset. The closing parameterised test needs no host and
 * compares version strings only.
 */
#include "uApplicationMessaging.h"

#include <gtest/gtest.h>

#include <memory>

#include "Forms.h"
#include "LangPack.h"
#include "OraSession.h"
#include "TestHost.h"

namespace {

// Resets on both sides of a test: before it, so that a handshake left by other code does not
// count, and after it, because the stored session belongs to a FakeHost that is gone by then.
class HandshakeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHostHandshake(); }
  void TearDown() override { ResetHostHandshake(); }

  // Turns the outcome of the check into text: an empty string means that the console was accepted.
  // Only Exception is caught, so an error of another type still fails the test.
  static std::string CheckError(const TConsoleInfo& info) {
    try {
      CheckConsoleInfo(info);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }
};

TEST_F(HandshakeTest, StandardConsoleGivesItsDataSessionAndSchema) {
  FakeHost host;
  host.Console.FileVerInfo.CompanyName = "ignored but copied";
  TConsoleInfo info;
  GetConsoleInfo(info);
  EXPECT_TRUE(HostHandshakeDone());
  EXPECT_TRUE(info.IsConsole);
  EXPECT_TRUE(info.VersionOK);
  // FakeHost sets neither NeedVersion nor VersionOK, so these two values do not come from the data
  // the test prepared.
  EXPECT_EQ(info.NeedVersion, "4.0.1.0");
  EXPECT_EQ(info.FileVerInfo.CompanyName, "ignored but copied");
  EXPECT_EQ(CheckError(info), "");
  EXPECT_EQ(GetHostSession(), host.Session.Session);
  EXPECT_EQ(GetHostShema(), "ZK");
  EXPECT_EQ(host.ConsoleAck, HostAckSuccess);
  EXPECT_EQ(host.SessionAck, HostAckSuccess);
}

// Four getter calls follow, of all three kinds, and the host still counts a single request.
TEST_F(HandshakeTest, OneSuccessfulHandshakeServesEveryLaterWindow) {
  FakeHost host;
  EXPECT_EQ(GetHostShema(), "ZK");
  TConsoleInfo info;
  GetConsoleInfo(info);
  GetConsoleInfo(info);
  EXPECT_NE(GetHostSession(), nullptr);
  EXPECT_EQ(host.Requests, 1);
}

TEST_F(HandshakeTest, SchemaTextIsCopiedAtEachCall) {
  FakeHost host;
  char schema[] = "ZK1";
  host.Session.Shema = schema;
  std::string first = GetHostShema();
  // Changes the host's own buffer without a new handshake. The earlier result is a string of its
  // own and stays ZK1, while the next call reads the buffer again and gives ZK2. So the host has
  // to keep its schema text alive as long as windows may ask.
  schema[2] = '2';
  EXPECT_EQ(first, "ZK1");
  EXPECT_EQ(GetHostShema(), "ZK2");
}

// One refused half spoils the whole handshake, although the console data were accepted. As it is
// not marked done, the GetConsoleInfo call further down sends a request again, which makes two.
TEST_F(HandshakeTest, MissingSessionIsRefusedAndTheNextWindowTriesAgain) {
  FakeHost host;
  host.Session.Session = nullptr;
  EXPECT_EQ(GetHostSession(), nullptr);
  EXPECT_EQ(host.SessionAck, HostAckRefusal);
  EXPECT_FALSE(HostHandshakeDone());
  // The console data of the failed handshake stay stored.
  TConsoleInfo info;
  GetConsoleInfo(info);
  EXPECT_TRUE(info.IsConsole);
  EXPECT_EQ(host.Requests, 2);
}

// The host sends its session even after the console data were refused, but a good answer to that
// half alone does not complete the handshake.
TEST_F(HandshakeTest, HostThatIsNoConsoleIsRefused) {
  FakeHost host;
  host.Console.IsConsole = false;
  TConsoleInfo info;
  GetConsoleInfo(info);
  EXPECT_EQ(host.ConsoleAck, HostAckRefusal);
  EXPECT_FALSE(HostHandshakeDone());
  EXPECT_FALSE(info.IsConsole);
}

TEST_F(HandshakeTest, WithoutMainWindowNothingIsStoredAndTheCheckRefuses) {
  // A main window left over from another test would answer the request and make the rest
  // meaningless.
  ASSERT_EQ(Application->MainForm(), nullptr);
  TConsoleInfo info;
  GetConsoleInfo(info);
  EXPECT_FALSE(HostHandshakeDone());
  EXPECT_FALSE(info.IsConsole);
  EXPECT_EQ(CheckError(info),
            "TMainBaseForm.CheckConsole: Проверка версии консоли\r\n\"TMainBaseForm\" - запускается только из "
            "стандартной консоли с версией файла не менее 4.0.1.0 !");
  // Switches the user language until the end of the test, so the same refusal is expected once in
  // each language.
  TUserLanguageGuard english(TLangId::English);
  EXPECT_EQ(CheckError(info),
            "TMainBaseForm.CheckConsole: Check console version\r\n\"TMainBaseForm\" - is started only from a "
            "standard console with the file version of not less than 4.0.1.0!");
}

TEST_F(HandshakeTest, OldConsoleFailsTheCheckWithItsVersions) {
  FakeHost host;
  host.Console.FileVerInfo.FileVersion = "4.0.0.9";
  host.Console.FileVerInfo.ProductVersion = "4.0 beta";
  TConsoleInfo info;
  GetConsoleInfo(info);
  EXPECT_TRUE(HostHandshakeDone());  // the data came; only the check refuses
  EXPECT_FALSE(info.VersionOK);
  EXPECT_EQ(CheckError(info),
            "TMainBaseForm.CheckConsole: Консоль: Проверка версии\r\nВерсия файла: 4.0.0.9;Версия продукта: 4.0 "
            "beta;\r\nНеобходима консоль с версией файла не ниже 4.0.1.0\r\n");
}

TEST_F(HandshakeTest, DataOutsideARequestAreRefusedAndForeignWindowsIgnored) {
  FakeHost host;
  TConsoleInfo stored;
  GetConsoleInfo(stored);
  ASSERT_TRUE(HostHandshakeDone());

  TApplicationMessaging messaging;  // a hidden window with no request running
  TConsoleInfo other;
  other.FileVerInfo.FileVersion = "1.0";
  THostSessionInfo noSession;
  WPARAM fromHost = reinterpret_cast<WPARAM>(host.Handle());
  // Two different answers are expected: -1 is the refusal of data from the real host that come
  // while no request is running, and 0 is what a message from a window other than the host gets.
  EXPECT_EQ(SendMessage(messaging.Handle(), WM_CONSOLEINFO, fromHost, reinterpret_cast<LPARAM>(&other)), -1);
  EXPECT_EQ(SendMessage(messaging.Handle(), WM_HOSTSESSION, fromHost, reinterpret_cast<LPARAM>(&noSession)), -1);
  HWND stranger = CreateWindowHandle();
  WPARAM fromStranger = reinterpret_cast<WPARAM>(stranger);
  EXPECT_EQ(SendMessage(messaging.Handle(), WM_CONSOLEINFO, fromStranger, reinterpret_cast<LPARAM>(&other)), 0);
  DestroyWindow(stranger);

  // Neither the refused nor the ignored data may have replaced what the first handshake stored,
  // and reading it must not cause a second request.
  GetConsoleInfo(stored);
  EXPECT_TRUE(stored.IsConsole);
  EXPECT_EQ(stored.FileVerInfo.FileVersion, "4.0.1.0");
  EXPECT_EQ(GetHostSession(), host.Session.Session);
  EXPECT_EQ(host.Requests, 1);
}

// FakeHost sends its data to the window named in the request, so with its own handle it would be
// talking to itself. The call gives -1 before anything reaches the host.
TEST_F(HandshakeTest, RequestToTheHostItselfIsNotSent) {
  FakeHost host;
  EXPECT_EQ(SendToHost(reinterpret_cast<WPARAM>(host.Handle()), WM_HOSTREQUEST), -1);
  EXPECT_EQ(host.Requests, 0);
}

TEST_F(HandshakeTest, FailingHostLeavesTheHandshakeUndone) {
  FakeHost host;
  // This runs after both data messages were accepted but before the host has set its result. The
  // exception travels through the request to the caller, so stored data alone must not count as a
  // finished handshake.
  host.During = [] { throw Exception("host failed"); };
  TConsoleInfo info;
  EXPECT_THROW(GetConsoleInfo(info), Exception);
  EXPECT_FALSE(HostHandshakeDone());
  host.During = nullptr;
  GetConsoleInfo(info);
  EXPECT_TRUE(HostHandshakeDone());
}

// Versions compare number by number, not as text.
struct VersionCase {
  const char* Version;
  bool Accepted;
};

// GoogleTest finds this by argument lookup and names the failing case by its version instead of
// dumping bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << "\"" << c.Version << "\""; }

class ConsoleVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ConsoleVersionTest, ComparedNumberByNumber) {
  EXPECT_EQ(VersionNotBelow(GetParam().Version, NeedConsoleVersion), GetParam().Accepted) << GetParam().Version;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleVersionTest,
                         ::testing::Values(VersionCase{"4.0.1.0", true}, VersionCase{"4.0.0.9", false},
                                           VersionCase{"10.0.0.0", true}, VersionCase{"4.0.10.0", true},
                                           VersionCase{"4.0.1", true}, VersionCase{"4.0.0", false},
                                           VersionCase{"4.0.1.0.1", true}, VersionCase{"04.00.01.00", true},
                                           VersionCase{" 4.0.1.0 ", true}, VersionCase{"3.99.99.99", false},
                                           VersionCase{"99999999999999999999.0", true}, VersionCase{"", false},
                                           VersionCase{"4.0.x.0", false}, VersionCase{"4..1.0", false},
                                           VersionCase{"v4.0.1.0", false}));

}  // namespace
