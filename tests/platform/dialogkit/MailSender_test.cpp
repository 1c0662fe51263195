// The mail sender against a real SMTP server on 127.0.0.1: smtp_sink.py, an
// aiosmtpd server the tests start and stop, which keeps every letter with
// what Python's own mail parser reads in it.
#include "MailSender.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <netinet/in.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MessageBoxService.h"
#include "SysUtils.h"

// POSIX leaves the declaration of environ to the program. TSmtpSink hands it to posix_spawn so
// that the Python child runs with the same environment as the tests.
extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const kPython = "/usr/bin/python3";

// The shell's exit status is 0 only when Python starts and the import works. The static keeps the
// answer, so Python is started for this check once per test process and not once per test.
bool SinkAvailable() {
  static const bool available =
      std::system((std::string(kPython) + " -c 'import aiosmtpd' >/dev/null 2>&1").c_str()) == 0;
  return available;
}

// A file that cannot be opened reads as an empty string. Letters() and Events() therefore find no
// lines, rather than fail, when the sink has written nothing yet.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A port on 127.0.0.1 where nothing listens.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  // sin_port stays 0 from the zero initialisation, which makes bind pick an unused port.
  // getsockname then writes the chosen number back into the same struct, and closing the socket
  // leaves nobody listening there, so a connection is refused at once.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(s, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

// One letter as the sink's parser read it.
struct TReceived {
  // A key that occurs twice keeps its last value. Tests read with at(), so a header missing from
  // the letter throws and fails the test instead of comparing as empty.
  std::map<std::string, std::string> Headers;  // Envelope-From, Envelope-To, From, To, Cc, Subject...
  std::vector<std::string> Attachments;
  fs::path Files;  // the decoded attachments
};

class TSmtpSink {
 public:
  // Starts the server and returns once it has printed its port or failed to. A test can connect
  // right after construction without sleeping.
  TSmtpSink(const fs::path& folder, const std::vector<std::string>& options) : FFolder(folder) {
    fs::create_directories(folder);
    std::vector<std::string> args = {kPython, std::string(ZK_SOURCE_DIR) + "/tests/platform/dialogkit/smtp_sink.py",
                                     "--dir", folder.string(), "--lifetime", "60"};
    args.insert(args.end(), options.begin(), options.end());
    // argv points into the strings of args, so args must be complete before this loop: a later
    // insert could move the strings and leave dangling pointers. The closing nullptr is what
    // posix_spawn needs to find the end.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    // In the child, stdout becomes the write end of the pipe, the read end is closed and stderr is
    // discarded. The parent closes its own write end after the spawn; without that, ReadPort would
    // see no end of file when the child dies early and would wait for its timeout.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&FPid, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // posix_spawn leaves the pid unspecified on failure. Zero makes the destructor skip kill and
    // waitpid, which could otherwise hit an unrelated process.
    if (spawned != 0) FPid = 0;
    Port = spawned == 0 ? ReadPort(out[0]) : 0;
    ::close(out[0]);
  }
  // Waiting after SIGTERM reaps the child and guarantees that it has stopped writing. Tests rely
  // on this when they delete the sink folder and start another server in the same place.
  ~TSmtpSink() {
    if (FPid > 0) {
      ::kill(FPid, SIGTERM);
      ::waitpid(FPid, nullptr, 0);
    }
  }
  // The object owns a process; a copy would signal and wait for the same pid a second time.
  TSmtpSink(const TSmtpSink&) = delete;
  TSmtpSink& operator=(const TSmtpSink&) = delete;

  int Port = 0;  // 0 when the sink did not start

  // Reads the disk anew on each call. Letters are numbered from 1 without gaps (001.txt, 002.txt
  // and so on), so the first missing number ends the list, and the vector is in numbering order.
  std::vector<TReceived> Letters() const {
    std::vector<TReceived> letters;
    for (int n = 1; fs::exists(FFolder / Name(n, ".txt")); ++n) {
      TReceived& letter = letters.emplace_back();
      letter.Files = FFolder / Name(n, ".files");
      for (const std::string& line : SplitString(ReadFile(FFolder / Name(n, ".txt")), "\n")) {
        // The split is at the first ": ", so a value may itself contain one: "Subject: a: b" gives
        // the key "Subject" and the value "a: b". Lines without the separator are skipped.
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
        // Attachment lines repeat, one for each file, so they go to a list; in the map each would
        // overwrite the one before.
        if (key == "Attachment")
          letter.Attachments.push_back(value);
        else
          letter.Headers[key] = value;
      }
    }
    return letters;
  }

  // How often the server was asked to take `address` as a recipient.
  size_t Attempts(const std::string& address) const {
    // Field 0 of a log line is the event name, and for RCPT field 2 is the address. Refused and
    // deferred requests count too, which is how tests see retries that produced no letter.
    size_t count = 0;
    for (const auto& event : Events("RCPT")) count += event.at(2) == address;
    return count;
  }

  // The lines of sink.log that start with `event` ("RCPT", "DATA", "AUTH").
  std::vector<std::vector<std::string>> Events(const std::string& event) const {
    std::vector<std::vector<std::string>> events;
    // The space added to the event name makes the whole first word match, so a longer word with
    // the same beginning is not taken for it.
    for (const std::string& line : SplitString(ReadFile(FFolder / "sink.log"), "\n"))
      if (line.starts_with(event + " ")) events.push_back(SplitString(line, " "));
    return events;
  }

 private:
  static std::string Name(int n, const char* ext) {
    char name[16];
    // Pads to three digits, so 1 becomes "001". From 1000 on the number simply grows wider, and 16
    // characters hold any int.
    std::snprintf(name, sizeof name, "%03d", n);
    return name + std::string(ext);
  }

  static int ReadPort(int fd) {
    std::string line;
    pollfd p{fd, POLLIN, 0};
    // The port may arrive in pieces, so reading goes on until a newline. Each poll waits at most
    // 10 seconds; a timeout, an end of file or a read error leaves the loop, and text that is not
    // a number then gives 0, which the owner treats as "did not start".
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) == 1) {
      char buffer[32];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<size_t>(n));
    }
    return StrToIntDef(Trim(line), 0);
  }

  fs::path FFolder;
  pid_t FPid = 0;
};

using TFiles = std::map<std::string, std::string>;  // name -> bytes

// Equal file sets, told by names and sizes rather than by dumping the bytes.
::testing::AssertionResult SameFiles(const TFiles& actual, const TFiles& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // The hash is printed beside the size because two workbooks of equal length but different bytes
  // would otherwise look identical in the failure text.
  auto list = [](const TFiles& files) {
    std::string text;
    for (const auto& [name, bytes] : files)
      text += " \"" + name + "\" (" + std::to_string(bytes.size()) + " bytes, " +
              std::to_string(std::hash<std::string>{}(bytes)) + ")";
    return text.empty() ? std::string(" none") : text;
  };
  return ::testing::AssertionFailure() << "got" << list(actual) << "; expected" << list(expected);
}

// The entries of a zip archive with their bytes.
TFiles Unzip(const fs::path& archive) {
  TFiles entries;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  // An archive that is missing or unreadable gives an empty set, so a comparison with queued
  // workbooks fails with "got none" instead of crashing.
  if (!zip) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
    // stat.size is the uncompressed size, so one read into a buffer of that length takes the whole
    // entry.
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    entries[stat.name] = bytes;
  }
  zip_close(zip);
  return entries;
}

// The fixed seed makes a run repeatable, while the static generator moves on between calls, so
// every workbook gets different content. Arbitrary byte values also show whether packing and mail
// encoding keep binary data intact.
std::string RandomBytes(size_t size) {
  static std::mt19937 generator{42};
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// Cyrillic on purpose: the header has to be encoded for the mail and decoded by the sink's parser
// before it can compare equal.
const char* const kSubject = "Отчёты по топливным картам за май";

// Gives each test its own folder tree, a complete set of valid mail settings and an empty queue. A
// test adjusts Settings, starts a sink or picks a dead port, fills the queue with Queue(), sends,
// and then compares what arrived and which files are left on disk.
class MailSenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SinkAvailable()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    // The process id and the test name keep test processes that run at the same time out of each
    // other's folders. Removing the tree first clears what an interrupted run with the same id may
    // have left.
    FRoot = fs::temp_directory_path() /
            ("zk_mail_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FRoot);
    FSendFolder = FRoot / "Out";
    FTempFolder = FRoot / "ReportTemp";
    // No pause between attempts, so the retry tests run at full speed; the status lines then say
    // "waiting 0 s".
    Settings.SendErrorTimeOut = 0;
    // Queue() adds objects made with new. Owning lists free them on Clear() and at the end of the
    // test.
    Addresses.OwnsObjects = true;
    Copies.OwnsObjects = true;
    // The lambda returns the fixture's Settings as they are at the moment of the call, so a test
    // may change them at any time before it sends.
    DialogKit::SetMailSendSettingsReader([this] { return Settings; });

    Smtp.SmtpServer = "127.0.0.1";
    Smtp.MailerName = "ZK Reports";
    Message.Charset = "Windows-1251";
    Message.FromAddress = "reports@centre.example.com";
    Message.SenderName = "Петров Пётр";
    Message.SenderFirm = "ООО «Топливный центр»";
    // Because of this copy address, each accepted letter makes two RCPT requests: one for the
    // client and one for this address.
    To.CopyAddress = "boss@centre.example.com";
    To.Subject = kSubject;
    To.Body = "Добрый день!\r\nОтчёты во вложении.";
  }
  void TearDown() override {
    // The reader holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed.
    DialogKit::SetMailSendSettingsReader(nullptr);
    fs::remove_all(FRoot);
  }

  // Also points Smtp at the new server, overwriting any port set earlier. The caller must keep the
  // returned pointer while it sends, because the server stops with it. Every sink of a test uses
  // the same folder, so a second one needs the first stopped and its folder removed, or old
  // letters and log lines would be counted again.
  std::unique_ptr<TSmtpSink> StartSink(const std::vector<std::string>& options = {}) {
    auto sink = std::make_unique<TSmtpSink>(FRoot / "sink", options);
    if (sink->Port == 0) ADD_FAILURE() << "the SMTP sink did not start";
    Smtp.SmtpPort = sink->Port;
    return sink;
  }

  // Queues `count` workbooks for the address as a report-list window does:
  // saved into the address's dated folder of the send folder, copied into
  // the temporary folder; returns the queued files.
  std::vector<std::string> Queue(const std::string& address, int count) {
    const fs::path saved = FSendFolder / address / "2024-06-01";
    const fs::path copies = FTempFolder / address / "2024-06-01";
    fs::create_directories(saved);
    fs::create_directories(copies);
    TStringList queued, copied;
    std::vector<std::string> files;
    for (int i = 1; i <= count; ++i) {
      const std::string name = "Обороты клиента " + std::to_string(i) + ".xlsx";
      // The sizes differ by number: workbook 1 has 4000 bytes, workbook 2 has 5000. A swapped file
      // thus shows up in the SameFiles message.
      const std::string bytes = RandomBytes(3000 + 1000 * static_cast<size_t>(i));
      std::ofstream((saved / name).string(), std::ios::binary) << bytes;
      std::ofstream((copies / name).string(), std::ios::binary) << bytes;
      // Kept in memory because the sender may delete both files on disk; Expected() later compares
      // the arrived bytes with this record.
      Contents[address + "/" + name] = bytes;
      queued.Add((saved / name).string());
      copied.Add((copies / name).string());
      files.push_back((saved / name).string());
    }
    // The list object of an address holds all its paths as one comma text. The workbook names
    // contain spaces, so this also exercises the quoting that keeps a path in one piece.
    Addresses.AddObject(address, new TStringObject(queued.CommaText()));
    Copies.AddObject(address, new TStringObject(copied.CommaText()));
    return files;
  }

  // One path serves all letters of a mailing, so a package found here afterwards belongs to the
  // letter packed last.
  std::string ArchiveName() const { return (FSendFolder / "Reports.zip").string(); }

  void RunMailSender() {
    DialogKit::_RunMailSenderEx(Addresses, Smtp, Message, To, ArchiveName(), Copies);
  }

  // The failures of a mailing that must fail.
  std::vector<TMailFailure> FailuresOf(const std::function<void()>& send) {
    // Besides returning the failures, this checks that the message names every one as "address:
    // reason" on its own line. Any other exception type passes through and fails the test. Without
    // an exception the failure is recorded and an empty list returned, so callers check the size
    // before indexing.
    try {
      send();
    } catch (const EMailSendError& e) {
      EXPECT_NE(e.Message().find("letters were not sent; their files stay in place:"), std::string::npos);
      for (const TMailFailure& failure : e.Failures)
        EXPECT_NE(e.Message().find("\r\n" + failure.Address + ": " + failure.Reason), std::string::npos);
      return e.Failures;
    }
    ADD_FAILURE() << "no EMailSendError";
    return {};
  }

  // True for an empty list, as is NoneExists, so either check means something only when Queue()
  // was asked for at least one file.
  static bool AllExist(const std::vector<std::string>& files) {
    return std::all_of(files.begin(), files.end(), [](const std::string& f) { return fs::exists(f); });
  }
  static bool NoneExists(const std::vector<std::string>& files) {
    return std::none_of(files.begin(), files.end(), [](const std::string& f) { return fs::exists(f); });
  }
  // Queue() builds both trees with the same layout, so exchanging the root is enough:
  // Out/a/2024-06-01/x becomes ReportTemp/a/2024-06-01/x.
  std::vector<std::string> CopiesOf(const std::vector<std::string>& files) const {
    std::vector<std::string> copies;
    for (const std::string& file : files)
      copies.push_back(StringReplace(file, FSendFolder.string(), FTempFolder.string()));
    return copies;
  }

  // The queued workbooks of the letter, by name, as they arrived.
  TFiles WorkbooksOf(const TReceived& letter) const {
    // Follows Settings.ToPack, not the letter itself. A letter sent in the other form gives a set
    // that does not match the expected one.
    if (Settings.ToPack) return Unzip(letter.Files / "Reports.zip");
    TFiles files;
    for (const std::string& name : letter.Attachments) files[name] = ReadFile(letter.Files / name);
    return files;
  }
  // The workbooks queued for the address, by their numbers.
  TFiles Expected(const std::string& address, std::initializer_list<int> numbers) const {
    TFiles files;
    for (int i : numbers) {
      const std::string name = "Обороты клиента " + std::to_string(i) + ".xlsx";
      // at() throws for a number that was not queued, so a mistake in the test does not pass as an
      // empty workbook.
      files[name] = Contents.at(address + "/" + name);
    }
    return files;
  }

  // Tests that leave ToPack and RecyClear alone count on their defaults, which pack the workbooks
  // and delete the files once they are sent.
  TMailSendSettings Settings;
  TSMTPConnectInfo Smtp;
  TEMailMessageComInfo Message;
  TEMailMessageToInfo To;
  TStringList Addresses, Copies;
  TFiles Contents;  // address + "/" + workbook name -> bytes
  fs::path FRoot, FSendFolder, FTempFolder;
};

// --- the queue -------------------------------------------------------------------------

TEST_F(MailSenderTest, OneLetterPerAddressWithThePackageOfItsWorkbooks) {
  auto sink = StartSink();
  const std::vector<std::string> first = Queue("client1@example.com", 2);
  const std::vector<std::string> second = Queue("client2@example.com", 1);

  RunMailSender();

  const std::vector<TReceived> letters = sink->Letters();
  ASSERT_EQ(letters.size(), 2u);
  const char* const addresses[] = {"client1@example.com", "client2@example.com"};
  for (size_t i = 0; i < 2; ++i) {
    const TReceived& letter = letters[i];
    EXPECT_EQ(letter.Headers.at("To"), addresses[i]);
    EXPECT_EQ(letter.Headers.at("Cc"), "boss@centre.example.com");
    EXPECT_EQ(letter.Headers.at("From"), "Петров Пётр <reports@centre.example.com>");
    EXPECT_EQ(letter.Headers.at("Subject"), kSubject);
    EXPECT_EQ(letter.Headers.at("Organization"), "ООО «Топливный центр»");
    EXPECT_EQ(letter.Headers.at("X-Mailer"), "ZK Reports");
    EXPECT_EQ(letter.Headers.at("Envelope-From"), "reports@centre.example.com");
    EXPECT_EQ(letter.Headers.at("Envelope-To"), std::string(addresses[i]) + ",boss@centre.example.com");
    // The sink's text file has one line per header, so it writes a line break in the body as a
    // backslash and an n. The CRLF of the original body therefore appears here as that pair.
    EXPECT_EQ(letter.Headers.at("Body"), "Добрый день!\\nОтчёты во вложении.");
    EXPECT_EQ(letter.Attachments, std::vector<std::string>{"Reports.zip"});
  }
  EXPECT_TRUE(SameFiles(WorkbooksOf(letters[0]), Expected("client1@example.com", {1, 2})));
  EXPECT_TRUE(SameFiles(WorkbooksOf(letters[1]), Expected("client2@example.com", {1})));

  // Sent and RecyClear on: the queued files, their copies and the package are gone.
  EXPECT_TRUE(NoneExists(first) && NoneExists(second));
  EXPECT_TRUE(NoneExists(CopiesOf(first)) && NoneExists(CopiesOf(second)));
  EXPECT_FALSE(fs::exists(ArchiveName()));
}

TEST_F(MailSenderTest, WithoutPackingEveryWorkbookIsAttachedAndKept) {
  Settings.ToPack = false;
  Settings.RecyClear = false;
  auto sink = StartSink();
  const std::vector<std::string> files = Queue("client@example.com", 3);

  RunMailSender();

  const std::vector<TReceived> letters = sink->Letters();
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].Attachments.size(), 3u);
  EXPECT_TRUE(SameFiles(WorkbooksOf(letters[0]), Expected("client@example.com", {1, 2, 3}))) << "Russian file names survive";
  EXPECT_TRUE(AllExist(files) && AllExist(CopiesOf(files)));
  EXPECT_FALSE(fs::exists(ArchiveName()));
}

TEST_F(MailSenderTest, WithoutCopiesTheQueuedFilesThemselvesGo) {
  auto sink = StartSink();
  const std::vector<std::string> files = Queue("client@example.com", 2);
  // An empty Copies list must neither stop the mailing nor spare the originals: files are removed
  // after sending whether or not a copy is on record.
  Copies.Clear();  // the copying stopped before this address

  RunMailSender();

  ASSERT_EQ(sink->Letters().size(), 1u);
  EXPECT_TRUE(SameFiles(WorkbooksOf(sink->Letters()[0]), Expected("client@example.com", {1, 2})));
  EXPECT_TRUE(NoneExists(files));
}

TEST_F(MailSenderTest, ARefusedRecipientKeepsItsFilesAndPackage) {
  auto sink = StartSink({"--refuse", "gone@example.com"});
  const std::vector<std::string> sent = Queue("client@example.com", 1);
  // The refused address is queued last, so its package is the last one written to the shared path
  // and can be examined after the mailing.
  const std::vector<std::string> kept = Queue("gone@example.com", 2);

  const std::vector<TMailFailure> failures = FailuresOf([&] { RunMailSender(); });

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Address, "gone@example.com");
  EXPECT_NE(failures[0].Reason.find("550 5.1.1 <gone@example.com>: recipient address rejected"),
            std::string::npos)
      << failures[0].Reason;
  EXPECT_EQ(sink->Attempts("gone@example.com"), 1u) << "a refusal is not tried again";
  EXPECT_EQ(sink->Letters().size(), 1u);
  EXPECT_TRUE(NoneExists(sent));
  EXPECT_TRUE(AllExist(kept) && AllExist(CopiesOf(kept)));
  EXPECT_TRUE(SameFiles(Unzip(ArchiveName()), Expected("gone@example.com", {1, 2}))) << "the package stays in place";
}

TEST_F(MailSenderTest, AnAddressIsTriedSendErrorCountTimesWhileTheServerDefers) {
  struct Case {
    int Count;
    size_t Attempts;
  };
  // A deferral (a 4xx answer) is worth another attempt, so the count decides: 3 gives three
  // attempts and 1 gives one. A count of 0 still gives one, since a letter must be tried at least
  // once.
  for (const Case& c : {Case{3, 3}, Case{1, 1}, Case{0, 1}}) {
    SCOPED_TRACE(c.Count);
    Settings.SendErrorCount = c.Count;
    auto sink = StartSink({"--defer", "busy@example.com"});
    Queue("busy@example.com", 1);

    const std::vector<TMailFailure> failures = FailuresOf([&] { RunMailSender(); });

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].Reason.find("451 4.3.0"), std::string::npos) << failures[0].Reason;
    EXPECT_EQ(sink->Attempts("busy@example.com"), c.Attempts);
    if (c.Attempts > 1) {
      EXPECT_NE(failures[0].Reason.find("(attempts: " + std::to_string(c.Attempts) + ")"),
                std::string::npos);
    }
    // The server must stop before its folder goes. With the old log left in place, the attempts
    // would add up: the second case would count 3 + 1 = 4 instead of 1.
    sink.reset();
    fs::remove_all(FRoot / "sink");
    // The next round queues the same address again; with the old entries left, it would be mailed
    // twice.
    Addresses.Clear();
    Copies.Clear();
  }
}

TEST_F(MailSenderTest, ARefusalIsNotTriedAgain) {
  // Five attempts are allowed, yet one is made: a 5xx answer is final, unlike the 4xx deferral in
  // the test above.
  Settings.SendErrorCount = 5;
  auto sink = StartSink({"--refuse", "gone@example.com"});
  Queue("gone@example.com", 1);
  FailuresOf([&] { RunMailSender(); });
  EXPECT_EQ(sink->Attempts("gone@example.com"), 1u);
}

TEST_F(MailSenderTest, AServerThatIsDownLeavesEverythingQueued) {
  Settings.SendErrorCount = 2;
  Smtp.SmtpPort = FreePort();
  const std::vector<std::string> first = Queue("client1@example.com", 1);
  const std::vector<std::string> second = Queue("client2@example.com", 2);

  const std::vector<TMailFailure> failures = FailuresOf([&] { RunMailSender(); });

  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].Address, "client1@example.com");
  EXPECT_EQ(failures[1].Address, "client2@example.com");
  EXPECT_NE(failures[0].Reason.find("(attempts: 2)"), std::string::npos) << failures[0].Reason;
  EXPECT_TRUE(AllExist(first) && AllExist(second) && AllExist(CopiesOf(second)));
  // The second letter was not packed: the package is the first letter's.
  EXPECT_TRUE(SameFiles(Unzip(ArchiveName()), Expected("client1@example.com", {1})));
}

// Collects what the sender reports while it lives.
struct TStatusLines {
  TStatusLines() {
    // The setter returns the reporter it replaces, and the destructor puts that one back. The
    // lambda points at this object, so it has to stay where it is and outlive the sending it
    // observes.
    Previous = DialogKit::SetMailStatusReporter([this](const std::string& line) { Lines.push_back(line); });
  }
  ~TStatusLines() { DialogKit::SetMailStatusReporter(Previous); }
  size_t Count(const std::string& part) const {
    return static_cast<size_t>(std::count_if(Lines.begin(), Lines.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    }));
  }
  std::string All() const {
    std::string text;
    for (const std::string& line : Lines) text += line + "\n";
    return text;
  }
  std::vector<std::string> Lines;
  DialogKit::TMailStatusReporter Previous;
};

TEST_F(MailSenderTest, AServerThatCannotBeReachedFailsTheLettersAfterTheFirstAtOnce) {
  Settings.SendErrorCount = 3;
  // Kept in a variable because the expected reason quotes the port.
  const int port = FreePort();
  Smtp.SmtpPort = port;
  const std::vector<std::string> first = Queue("client1@example.com", 1);
  const std::vector<std::string> second = Queue("client2@example.com", 1);
  const std::vector<std::string> third = Queue("client3@example.com", 2);
  TStatusLines status;

  const std::vector<TMailFailure> failures = FailuresOf([&] { RunMailSender(); });

  ASSERT_EQ(failures.size(), 3u);
  const std::string server = "the server 127.0.0.1:" + std::to_string(port) + " could not be reached (";
  // Indexes 1 and 2 are the second and third letters. rfind with position 0 matches only at the
  // start, so a result of 0 means the reason begins with "not tried:"; the first letter's reason,
  // with its attempt count, is repeated inside it.
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(failures[i].Reason.rfind("not tried: " + server, 0), 0u) << failures[i].Reason;
    EXPECT_NE(failures[i].Reason.find("(attempts: 3)"), std::string::npos) << "the first letter's reason";
  }
  EXPECT_TRUE(AllExist(first) && AllExist(second) && AllExist(third) && AllExist(CopiesOf(third)));
  // Every attempt and wait of the first letter is told; the others are never tried.
  for (int attempt = 1; attempt <= 3; ++attempt)
    EXPECT_EQ(status.Count("Sending to client1@example.com (letter 1 of 3), attempt " + std::to_string(attempt) +
                           " of 3"),
              1u)
        << status.All();
  // Waits fall between attempts: three attempts have two waits, and there is none before the
  // first.
  EXPECT_EQ(status.Count("waiting 0 s before attempt 2"), 1u) << status.All();
  EXPECT_EQ(status.Count("waiting 0 s before attempt 3"), 1u) << status.All();
  EXPECT_EQ(status.Count("Sending to client2"), 0u) << status.All();
  EXPECT_EQ(status.Count("cannot be reached: the other 2 letter(s) are not tried and keep their files"), 1u)
      << status.All();
  EXPECT_EQ(status.Count("Sent 0 letter(s) to 0 address(es); not sent: 3"), 1u) << status.All();
}

TEST_F(MailSenderTest, AServerThatAnswersKeepsTheOtherLettersGoingAndTheCountIsTold) {
  Settings.SendErrorCount = 3;
  auto sink = StartSink({"--refuse", "gone@example.com"});
  // The refused address comes first to show the contrast with an unreachable server: an answer,
  // even a refusal, proves the server is there, so the remaining letters are still tried.
  Queue("gone@example.com", 1);
  Queue("client1@example.com", 1);
  Queue("client2@example.com", 2);
  TStatusLines status;

  const std::vector<TMailFailure> failures = FailuresOf([&] { RunMailSender(); });

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(sink->Letters().size(), 2u);
  // The numbering counts the refused letter as well, so the last address is letter 3 of 3 although
  // two letters are sent.
  EXPECT_EQ(status.Count("Sending to client2@example.com (letter 3 of 3), attempt 1 of 3"), 1u) << status.All();
  EXPECT_EQ(status.Count("Sent 2 letter(s) to 2 address(es); not sent: 1"), 1u) << status.All();
}

TEST_F(MailSenderTest, AnAddressThatIsNotAnAddressIsRefusedWithoutConnecting) {
  auto sink = StartSink();
  const std::vector<std::string> kept = Queue("ООО Ромашка", 1);
  Queue("client@example.com", 1);

  const std::vector<TMailFailure> failures = FailuresOf([&] { RunMailSender(); });

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Reason, "\"ООО Ромашка\" is not an e-mail address");
  EXPECT_EQ(sink->Events("RCPT").size(), 2u) << "only the good letter (and its copy) reached the server";
  EXPECT_EQ(sink->Letters().size(), 1u);
  EXPECT_TRUE(AllExist(kept));
}

TEST_F(MailSenderTest, SettingsThatCannotWorkAreRefusedBeforeConnecting) {
  auto sink = StartSink();
  Queue("client@example.com", 1);
  struct Case {
    std::function<void()> Change;
    std::string Text;
  };
  // Each row spoils one field of otherwise valid settings and gives the exact complaint. The copy
  // address row shows that the list is split at ";" and just the bad part is named. The last two
  // rows hold line breaks, which in a mail header would begin a new header such as Bcc.
  const Case cases[] = {
      {[this] { Smtp.SmtpServer = " "; }, "the SMTP server is not set"},
      {[this] { Smtp.SmtpServer = "127.0.0.1/x"; },
       "the SMTP server \"127.0.0.1/x\" is not a host name"},
      {[this] { Smtp.SmtpPort = 70000; }, "the SMTP port 70000 is out of range"},
      {[this] { Smtp.NeedAuth = true; }, "the SMTP user is not set"},
      {[this] { Message.FromAddress = ""; }, "the sender address is not set"},
      {[this] { Message.FromAddress = "Отдел отчётов"; },
       "the sender address \"Отдел отчётов\" is not an e-mail address"},
      {[this] { To.CopyAddress = "boss@example.com; бухгалтерия"; },
       "the copy address \"бухгалтерия\" is not an e-mail address"},
      {[this] { To.Subject = "Отчёты\r\nBcc: spy@example.com"; },
       "the subject holds a line break or a control character"},
      {[this] { Message.SenderName = "Петров\nBcc: spy@example.com"; },
       "the sender name holds a line break or a control character"},
  };
  for (const Case& c : cases) {
    // The three structs are saved and put back around each row, so a complaint can come only from
    // that row's change.
    const TSMTPConnectInfo smtp = Smtp;
    const TEMailMessageComInfo message = Message;
    const TEMailMessageToInfo to = To;
    c.Change();
    // Bad settings must raise a plain Exception that names the function, before any letter is
    // tried. The EMailSendError handler stands first so that a failure per letter is not mistaken
    // for it.
    try {
      RunMailSender();
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EMailSendError& e) {
      ADD_FAILURE() << e.Message();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "DialogKit._RunMailSenderEx: " + c.Text);
    }
    Smtp = smtp;
    Message = message;
    To = to;
  }
  EXPECT_TRUE(sink->Events("RCPT").empty());
}

TEST_F(MailSenderTest, LettersCountLettersShareAConnection) {
  struct Case {
    int LettersCount;
    size_t Connections;
  };
  // Three letters need 3 / LettersCount connections, rounded up: 1 gives 3, 2 gives 2 (two
  // letters, then one) and 5 gives 1. A count of 0 acts like 1.
  for (const Case& c : {Case{1, 3}, Case{2, 2}, Case{5, 1}, Case{0, 3}}) {
    SCOPED_TRACE(c.LettersCount);
    Settings.LettersCount = c.LettersCount;
    auto sink = StartSink();
    for (int i = 1; i <= 3; ++i) Queue("client" + std::to_string(i) + "@example.com", 1);

    RunMailSender();

    std::set<std::string> peers;
    // Field 1 of a DATA line identifies the client's end of the connection. Letters that share a
    // connection have the same value, so the size of the set is the number of connections.
    for (const auto& event : sink->Events("DATA")) peers.insert(event.at(1));
    EXPECT_EQ(sink->Events("DATA").size(), 3u);
    EXPECT_EQ(peers.size(), c.Connections);
    sink.reset();
    // Removing the whole tree is fine here, since StartSink and Queue create their folders again
    // in the next round.
    fs::remove_all(FRoot);
    Addresses.Clear();
    Copies.Clear();
  }
}

// --- the login -------------------------------------------------------------------------

TEST_F(MailSenderTest, TheLoginGoesWhenTheSettingsAskForIt) {
  auto sink = StartSink({"--login", "reports:Секрет-42"});
  Queue("client@example.com", 1);
  Smtp.NeedAuth = true;
  Smtp.SmtpUser = "reports";
  Smtp.SmtpPassword = "Секрет-42";

  RunMailSender();

  ASSERT_EQ(sink->Letters().size(), 1u);
  ASSERT_EQ(sink->Events("AUTH").size(), 1u);
  EXPECT_EQ(sink->Events("AUTH")[0].back(), "ok");
}

TEST_F(MailSenderTest, ARefusedLoginNamesTheAnswerButNeverThePassword) {
  auto sink = StartSink({"--login", "reports:right"});
  const std::vector<std::string> files = Queue("client@example.com", 1);
  Smtp.NeedAuth = true;
  Smtp.SmtpUser = "reports";
  Smtp.SmtpPassword = "wrong-пароль";
  Settings.SendErrorCount = 3;

  try {
    RunMailSender();
    ADD_FAILURE() << "sent with a wrong password";
  } catch (const EMailSendError& e) {
    // The server's code 535 has to reach the operator, while the password must not appear in a
    // message that may be shown or logged.
    EXPECT_NE(e.Message().find("535"), std::string::npos) << e.Message();
    EXPECT_EQ(e.Message().find("wrong-пароль"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(sink->Events("AUTH").size(), 1u) << "a refused login is not tried again";
  EXPECT_TRUE(AllExist(files));
}

TEST_F(MailSenderTest, MD5SendsTheLoginByCramMD5Only) {
  Smtp.NeedAuth = true;
  Smtp.SmtpUser = "reports";
  Smtp.SmtpPassword = "Секрет-42";
  Settings.MD5 = true;
  {
    // The inner block ends the first server's life before its folder is removed, so that the
    // second sink begins with an empty log and no letters.
    auto sink = StartSink({"--login", "reports:Секрет-42", "--cram-md5"});
    Queue("client@example.com", 1);
    RunMailSender();
    ASSERT_EQ(sink->Events("AUTH").size(), 1u);
    EXPECT_EQ(sink->Events("AUTH")[0].at(2), "CRAM-MD5");
    EXPECT_EQ(sink->Events("AUTH")[0].at(3), "ok");
  }
  fs::remove_all(FRoot / "sink");
  // A server without CRAM-MD5 gets no password at all.
  auto sink = StartSink({"--login", "reports:Секрет-42"});
  Queue("client2@example.com", 1);
  // The returned list is not needed, but the call still requires the mailing to fail with
  // EMailSendError.
  FailuresOf([&] { RunMailSender(); });
  EXPECT_TRUE(sink->Events("AUTH").empty());
  EXPECT_TRUE(sink->Letters().empty());
}

// --- sending a folder ------------------------------------------------------------------

class MailFolderTest : public MailSenderTest {
 protected:
  // In mode 0 each subfolder of the folder is named after an address; in mode 1 the folder itself
  // is one address's folder. Packing and clearing are passed as arguments here, separate from the
  // fixture's Settings.
  void SendFolder(const fs::path& folder, uint8_t mode, bool toPack = true, bool clear = true) {
    DialogKit::_DlgSendingFilesByEMail_A(folder.string(), mode, Smtp, Message, To, toPack, clear);
  }
  TScriptedMessageBoxes Boxes;
};

TEST_F(MailFolderTest, TheSendFolderSendsEachAddressFolderAfterTheOperatorAgrees) {
  auto sink = StartSink();
  // Queue() serves here to lay out the folder tree; its address lists are not passed to
  // SendFolder, which has to find the addresses and files on disk.
  const std::vector<std::string> first = Queue("client1@example.com", 2);
  const std::vector<std::string> second = Queue("client2@example.com", 1);
  // One answer is enough for two boxes: the first asks for consent and the second merely reports
  // the number of letters sent.
  Boxes.Answer(IDYES);

  SendFolder(FSendFolder, 0);

  ASSERT_EQ(Boxes.Shown.size(), 2u);
  EXPECT_EQ(Boxes.Shown[0].Buttons(), static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(Boxes.Shown[0].Text, "Отправить по электронной почте файлы папки \"" + FSendFolder.string() +
                                     "\"?\r\nclient1@example.com (файлов: 2)\r\n"
                                     "client2@example.com (файлов: 1)");
  EXPECT_EQ(Boxes.Shown[1].Text, "Отправлено писем: 2.");
  const std::vector<TReceived> letters = sink->Letters();
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[0].Headers.at("To"), "client1@example.com");
  EXPECT_TRUE(SameFiles(WorkbooksOf(letters[0]), Expected("client1@example.com", {1, 2})));
  EXPECT_TRUE(SameFiles(WorkbooksOf(letters[1]), Expected("client2@example.com", {1})));
  EXPECT_TRUE(NoneExists(first) && NoneExists(second));
  EXPECT_FALSE(fs::exists(FSendFolder / "Reports.zip"));
}

TEST_F(MailFolderTest, AnAddressFolderSendsItsFilesAndKeepsThemWithoutClearing) {
  // WorkbooksOf reads this setting to decide how to open the letter, so it must agree with the
  // toPack argument given to SendFolder below.
  Settings.ToPack = false;
  auto sink = StartSink();
  const std::vector<std::string> files = Queue("client@example.com", 2);
  Boxes.Answer(IDYES);

  SendFolder(FSendFolder / "client@example.com", 1, /*toPack=*/false, /*clear=*/false);

  const std::vector<TReceived> letters = sink->Letters();
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].Headers.at("To"), "client@example.com");
  EXPECT_TRUE(SameFiles(WorkbooksOf(letters[0]), Expected("client@example.com", {1, 2})));
  EXPECT_TRUE(AllExist(files));
}

TEST_F(MailFolderTest, NoMeansNothingIsSent) {
  auto sink = StartSink();
  const std::vector<std::string> files = Queue("client@example.com", 1);
  Boxes.Answer(IDNO);
  SendFolder(FSendFolder, 0);
  // Just the question was shown; after a No there is no report box.
  EXPECT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_TRUE(sink->Letters().empty());
  EXPECT_TRUE(AllExist(files));
}

TEST_F(MailFolderTest, AFolderWithoutFilesSaysSo) {
  // The address folder and its dated folder exist but hold no file, so the search has to look for
  // files and not for folders. No answer is scripted, because the notice replaces the question.
  fs::create_directories(FSendFolder / "client@example.com" / "2024-06-01");
  Smtp.SmtpPort = FreePort();
  SendFolder(FSendFolder, 0);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "В папке \"" + FSendFolder.string() + "\" нет файлов для отправки.");
}

TEST_F(MailFolderTest, FailuresAreRaisedWithTheAddressesAfterTheRestWent) {
  auto sink = StartSink({"--refuse", "gone@example.com"});
  Queue("client@example.com", 1);
  const std::vector<std::string> kept = Queue("gone@example.com", 1);
  fs::create_directories(FSendFolder / "Архив");
  std::ofstream((FSendFolder / "Архив" / "old.xlsx").string()) << "old";
  Boxes.Answer(IDYES);

  const std::vector<TMailFailure> failures = FailuresOf([&] { SendFolder(FSendFolder, 0); });

  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].Address, "gone@example.com");
  EXPECT_EQ(failures[1].Address, "Архив");
  EXPECT_EQ(sink->Letters().size(), 1u);
  EXPECT_TRUE(AllExist(kept));
  EXPECT_TRUE(fs::exists(FSendFolder / "Архив" / "old.xlsx"));
}

TEST_F(MailFolderTest, AMissingFolderOrAnUnknownModeIsAnError) {
  Smtp.SmtpPort = 25;
  const fs::path missing = FRoot / "missing";
  try {
    SendFolder(missing, 0);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "DialogKit._DlgSendingFilesByEMail_A: the folder \"" + missing.string() + "\" does not exist");
  }
  // The folder must exist now, or the second call would stop at the missing-folder check and not
  // reach the one for the mode.
  fs::create_directories(FSendFolder);
  try {
    SendFolder(FSendFolder, 7);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "DialogKit._DlgSendingFilesByEMail_A: unknown mode 7");
  }
  // Both errors come before any question, so the operator is not asked to agree to a mailing that
  // cannot start.
  EXPECT_TRUE(Boxes.Shown.empty());
}

}  // namespace
