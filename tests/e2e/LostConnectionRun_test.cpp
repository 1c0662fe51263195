// A server lost in the middle of a run: ClientDesk saves one workbook per
// client over PostgreSQL while a relay between the console and the server
// passes everything until the fifth workbook is in the folder, and then
// ends the console's session at its next message: the relay drops both
// ends, or the server is told to end the session. The run stops there: the
// console ends with 1 after its summary (the five workbooks saved, the
// clients not reached counted with the reason), no second error from the
// window's closing, no new connection tried, no temporary file or run
// folder left behind, and every saved workbook opens in openpyxl.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DBDriver.h"
#include "PgTestDatabase.h"

namespace fs = std::filesystem;

namespace {

const std::string Bin = ZK_BINARY_DIR "/bin/";
constexpr size_t Workbooks = 5;  // saved before the session ends

enum class TLoss { Dropped, Terminated };

// The value of a query option of a URI ("host" of "...?host=/x&y=1").
std::string UriOption(const std::string& Uri, const std::string& Name) {
  const size_t query = Uri.find('?');
  if (query == std::string::npos) return {};
  std::istringstream options(Uri.substr(query + 1));
  std::string option;
  while (std::getline(options, option, '&'))
    if (option.rfind(Name + "=", 0) == 0) return option.substr(Name.size() + 1);
  return {};
}

std::string WithOption(const std::string& Uri, const std::string& Name, const std::string& Value) {
  const std::string old = UriOption(Uri, Name);
  if (old.empty()) return PgUriWith(Uri, Name + "=" + Value);
  std::string result = Uri;
  result.replace(result.find(Name + "=" + old), Name.size() + 1 + old.size(), Name + "=" + Value);
  return result;
}

size_t WorkbooksIn(const fs::path& Folder) {
  size_t count = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(Folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    count += it->is_regular_file() && it->path().extension() == ".xlsx";
  return count;
}

// A relay of the server's Unix socket: the console connects to the socket
// in Folder() and everything passes both ways, until the watched folder
// holds Workbooks workbooks; the console's next message then ends its
// session instead of reaching the server. It is one thread polling every
// end; the relay counts the connections it was asked for.
class TRelay {
 public:
  TRelay(const std::string& ServerFolder, const fs::path& Folder, const fs::path& Watched, TLoss Loss,
         std::string AdminUri)
      : FServer(ServerFolder + "/.s.PGSQL.5432"), FFolder(Folder), FWatched(Watched), FLoss(Loss),
        FAdminUri(std::move(AdminUri)) {
    fs::create_directories(Folder);
    FListener = Listen((Folder / ".s.PGSQL.5432").string());
    if (pipe(FStop) != 0) throw std::runtime_error("pipe");
    FThread = std::thread([this] { Loop(); });
  }
  ~TRelay() {
    const char stop = 1;
    (void)!write(FStop[1], &stop, 1);
    FThread.join();
    for (int fd : {FListener, FStop[0], FStop[1]})
      if (fd >= 0) close(fd);
    for (TPair& pair : FPairs) Close(pair);
  }

  int Accepted() const { return FAccepted; }
  bool Ended() const { return FEnded; }
  std::string Failure() const { return FFailure; }

 private:
  struct TPair {
    int Console = -1, Server = -1;
    std::string Greeting;  // the server's first messages, until its process id
    int Pid = 0;
  };

  static int Listen(const std::string& Path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0)
      throw std::runtime_error("cannot listen on " + Path + ": " + std::strerror(errno));
    return fd;
  }
  int ConnectServer() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, FServer.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
  }
  static void Close(TPair& Pair) {
    for (int* fd : {&Pair.Console, &Pair.Server})
      if (*fd >= 0) {
        close(*fd);
        *fd = -1;
      }
  }
  static bool SendAll(int Fd, const char* Data, size_t Size) {
    while (Size > 0) {
      const ssize_t n = send(Fd, Data, Size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      Data += n;
      Size -= static_cast<size_t>(n);
    }
    return true;
  }
  // The backend's process id from its key data message ('K': length 12,
  // process id, secret key), read off the server's first messages.
  static void FindPid(TPair& Pair, const char* Data, size_t Size) {
    if (Pair.Pid || Pair.Greeting.size() > 65536) return;
    Pair.Greeting.append(Data, Size);
    size_t at = 0;
    auto number = [&](size_t from) {
      const auto* b = reinterpret_cast<const unsigned char*>(Pair.Greeting.data() + from);
      return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
             static_cast<uint32_t>(b[2]) << 8 | b[3];
    };
    while (at + 5 <= Pair.Greeting.size()) {
      const uint32_t length = number(at + 1);
      if (at + 1 + length > Pair.Greeting.size()) return;
      if (Pair.Greeting[at] == 'K' && length >= 8) {
        Pair.Pid = static_cast<int>(number(at + 5));
        return;
      }
      at += 1 + length;
    }
  }
  // Ends the console's session: the relay drops both ends and takes no more
  // connections, or the server ends the session and the message goes on.
  bool EndSession(TPair& Pair) {
    FEnded = true;
    if (FLoss == TLoss::Dropped) {
      for (TPair& pair : FPairs) Close(pair);
      return false;
    }
    try {
      if (!Pair.Pid) throw std::runtime_error("the backend's process id was not seen");
      // The function waits until the backend is gone.
      DBConnect(FAdminUri)->Scalar("SELECT pg_terminate_backend(CAST(:P AS INTEGER), 10000)", {{"P", Variant(Pair.Pid)}});
    } catch (const std::exception& e) {
      FFailure = e.what();
    }
    return true;
  }

  void Loop() {
    std::vector<char> buffer(1 << 16);
    for (;;) {
      std::vector<pollfd> fds{{FStop[0], POLLIN, 0}};
      if (FListener >= 0) fds.push_back({FListener, POLLIN, 0});
      const size_t ends = fds.size();
      for (const TPair& pair : FPairs) {
        fds.push_back({pair.Console, POLLIN, 0});
        fds.push_back({pair.Server, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents) return;
      if (FListener >= 0 && fds[1].revents & POLLIN) {
        TPair pair;
        pair.Console = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        ++FAccepted;
        // Once dropped, the server stays out of reach.
        if (!(FEnded && FLoss == TLoss::Dropped)) pair.Server = ConnectServer();
        if (pair.Console >= 0 && pair.Server >= 0)
          FPairs.push_back(pair);
        else
          Close(pair);
        continue;
      }
      for (size_t i = 0; i < FPairs.size(); ++i) {
        TPair& pair = FPairs[i];
        for (const bool fromConsole : {true, false}) {
          const pollfd& end = fds[ends + 2 * i + (fromConsole ? 0 : 1)];
          if (pair.Console < 0 || !(end.revents & (POLLIN | POLLHUP | POLLERR))) continue;
          const ssize_t n = recv(end.fd, buffer.data(), buffer.size(), 0);
          if (n <= 0) {
            Close(pair);
            continue;
          }
          if (!fromConsole) FindPid(pair, buffer.data(), static_cast<size_t>(n));
          if (fromConsole && !FEnded && WorkbooksIn(FWatched) >= Workbooks && !EndSession(pair)) break;
          if (!SendAll(fromConsole ? pair.Server : pair.Console, buffer.data(), static_cast<size_t>(n))) Close(pair);
        }
        if (pair.Console < 0 && FLoss == TLoss::Dropped && FEnded) break;
      }
      std::erase_if(FPairs, [](const TPair& p) { return p.Console < 0; });
    }
  }

  std::string FServer;
  fs::path FFolder, FWatched;
  TLoss FLoss;
  std::string FAdminUri;
  int FListener = -1;
  int FStop[2] = {-1, -1};
  std::vector<TPair> FPairs;
  std::atomic<int> FAccepted{0};
  std::atomic<bool> FEnded{false};
  std::string FFailure;
  std::thread FThread;
};

struct LossCase {
  const char* Name;
  TLoss Loss;
  const char* Reason;  // the Oracle number the summary gives as the reason
};

class LostConnectionRun : public ::testing::TestWithParam<LossCase> {
 protected:
  void SetUp() override {
    Home = fs::temp_directory_path() / ("zk_e2e_lost_" + std::to_string(getpid()) + "_" + GetParam().Name);
    fs::remove_all(Home);
    fs::create_directories(Home / "out");
    std::ofstream(Home / "Settings.ini") << "[COM_SETTINGS]\nRepTmpltFldr=" << Bin << "ReportTemplates/\n";
  }
  void TearDown() override { fs::remove_all(Home); }

  int Run(const std::string& Command) {
    const std::string line = "cd '" + Home.string() + "' && ZK_HOME='" + Home.string() + "' " + Command + " > '" +
                             (Home / "console.log").string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::ifstream in(Home / "console.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path Home;
};

TEST_P(LostConnectionRun, TheRunStopsTellsWhatWasNotMadeAndLeavesNothingBehind) {
  ZK_REQUIRE_PG(uri);
  const std::string socketFolder = UriOption(uri, "host");
  if (socketFolder.empty() || socketFolder[0] != '/') GTEST_SKIP() << "the relay needs the server on a Unix socket";
  TPgTestSchema schema(uri, "LC");
  ASSERT_EQ(Run(Bin + "zk_demo_db --out '" + uri + "' --schema " + schema.Name() + " --size 40 --seed 7"), 0) << Log();
  const std::string database = PgUriWith(uri, "schema=" + schema.Name());
  // The window lists the firms at work at first; each makes a workbook of its own.
  const int clients = static_cast<int>(
      DBConnect(database)->Scalar("SELECT COUNT(*) FROM CLIENT WHERE IN_WORK = 1 AND WHO = 1").AsInteger());
  ASSERT_GT(clients, static_cast<int>(Workbooks) + 1);

  int status = 0;
  {
    TRelay relay(socketFolder, Home / "relay", Home / "out", GetParam().Loss, database);
    status = Run(Bin + "zkconsole --db '" + WithOption(database, "host", (Home / "relay").string()) +
                 "' run ClientDesk --report 1 --check all --period '15.01.2024 10:30;20.03.2024 14:15'"
                 " --set CB_NewPage=1 --mode save --folder '" + (Home / "out").string() + "'");
    EXPECT_TRUE(relay.Ended()) << Log();
    EXPECT_EQ(relay.Failure(), "");
    EXPECT_EQ(relay.Accepted(), 1) << "the console connected again";
  }
  const std::string log = Log();
  EXPECT_EQ(status, 1) << log;

  // The summary: the five workbooks saved, then the clients not reached
  // with the reason; together they are every client of the run.
  const std::string saved = "Сохранены:\n";
  const size_t savedAt = log.find(saved);
  ASSERT_NE(savedAt, std::string::npos) << log;
  std::vector<std::string> listed;
  std::istringstream lines(log.substr(savedAt + saved.size()));
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    const size_t open = line.rfind(" <"), close = line.rfind('>');
    ASSERT_TRUE(open != std::string::npos && close == line.size() - 1) << line;
    listed.push_back(line.substr(open + 2, close - open - 2));
  }
  EXPECT_EQ(listed.size(), Workbooks) << log;
  const std::string notMade = "Не сформированы из-за потери соединения с базой данных: " +
                              std::to_string(clients - static_cast<int>(Workbooks)) + "\n" +
                              "Соединение с базой данных потеряно: " + GetParam().Reason;
  EXPECT_NE(log.find(notMade), std::string::npos) << log;
  EXPECT_NE(log.find("Оборот по картам    " + std::to_string(clients - static_cast<int>(Workbooks)) + "\n"),
            std::string::npos)
      << log;
  EXPECT_LT(savedAt, log.find(notMade));
  // The failure is told once, after the summary; the window closes without
  // a second one.
  EXPECT_NE(log.find("zkconsole: The run failed:"), std::string::npos) << log;
  EXPECT_EQ(log.find("failed while closing"), std::string::npos) << log;

  // Only the listed workbooks are in the folder, and nothing half-written:
  // no temporary file, no run folder with its lock.
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(Home / "out")) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(files, listed);
  for (const auto& entry : fs::recursive_directory_iterator(Home))
    EXPECT_NE(entry.path().filename().string().rfind("run-", 0), 0u) << entry.path() << " left behind";

  std::string paths;
  for (const std::string& file : listed) paths += " '" + file + "'";
  EXPECT_EQ(Run("/usr/bin/python3 -c \"import sys, openpyxl\n"
                "for f in sys.argv[1:]:\n"
                "    ws = openpyxl.load_workbook(f).active\n"
                "    assert ws.max_row > 1, f\n\"" +
                paths),
            0)
      << Log();
}

INSTANTIATE_TEST_SUITE_P(Losses, LostConnectionRun,
                         ::testing::Values(LossCase{"Dropped", TLoss::Dropped, "ORA-03113: "},
                                           LossCase{"Terminated", TLoss::Terminated, "ORA-03113: "}),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.Name); });

}  // namespace
