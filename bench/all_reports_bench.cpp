// Every report of every plug-in, run by the console over demo centres of two
// sizes, each report in a process of its own: the table of their processor
// times, the growth from the smaller to the larger centre, and the sum.
// A report that grows more than five times for four times the data, or takes
// more than ten seconds, is marked, so that the next change can be compared.
//
//   all_reports_bench [--sizes 1000,4000] [--period "01.01.2024;31.12.2024"]
//                     [--plugin NAME]... [--jobs N] [--timeout SECONDS]
//                     [--console PATH] [--dir DIR] [--keep]
//
// The demo databases are made in DIR (the temporary folder by default) when
// missing; each report runs over a fresh copy, so that reports that write
// (postponed top-ups, compensation) do not change what the next one reads.
// Reports run --jobs at a time (half the processors by default): processor
// time is per process, so the figures do not depend on the parallelism.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchDemo.h"
#include "BenchProcess.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

struct TReport {
  std::string PlugIn, Name;
  int Service = 0, Index = 0;
  std::vector<TRun> Runs;  // one per size
};

// Options that make a plug-in's reports show something beyond the checked
// master records and the period.
const std::map<std::string, std::vector<std::string>> ExtraOptions = {
    {"MetricsDesk",
     {"--set", "dtsOnDate=31.12.2024 23:59:59", "--set", "ScrollDateTime2=01.01.2024 0:00:00;31.12.2024 23:59:59"}},
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The reports the console lists for the plug-ins, by service.
std::vector<TReport> ListReports(const std::string& console, const std::string& db,
                                 const std::vector<std::string>& only, const std::string& dir) {
  const std::string log = dir + "/list.log";
  RunProcess({console, "--db", db, "list"}, log);
  std::vector<std::string> plugIns;
  const std::regex plugInLine(R"(^(\w+) \()");
  std::istringstream all(ReadFile(log));
  for (std::string line; std::getline(all, line);) {
    std::smatch m;
    if (std::regex_search(line, m, plugInLine) &&
        (only.empty() || std::find(only.begin(), only.end(), m[1].str()) != only.end()))
      plugIns.push_back(m[1]);
  }
  std::vector<TReport> reports;
  const std::regex serviceLine(R"(^  \[(\d+)\] )"), reportLine(R"(^      \[(\d+)\] \S+  (.*)$)");
  for (const std::string& plugIn : plugIns) {
    RunProcess({console, "--db", db, "list", plugIn}, log);
    std::istringstream text(ReadFile(log));
    int service = 0;
    for (std::string line; std::getline(text, line);) {
      std::smatch m;
      if (std::regex_search(line, m, serviceLine))
        service = std::stoi(m[1]);
      else if (std::regex_search(line, m, reportLine))
        reports.push_back({plugIn, m[2].str().substr(0, m[2].str().find(" - ")), service, std::stoi(m[1]), {}});
    }
  }
  return reports;
}

std::vector<int> ParseSizes(const std::string& text) {
  std::vector<int> sizes;
  for (const std::string& s : SplitString(text, ",")) sizes.push_back(std::stoi(s));
  return sizes;
}

int Usage() {
  std::fprintf(stderr,
               "usage: all_reports_bench [--sizes N,M] [--period \"B;E\"] [--plugin NAME]... [--jobs N]\n"
               "                         [--timeout SECONDS] [--console PATH] [--dir DIR] [--keep]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 4000};
  std::string period = "01.01.2024;31.12.2024", console = GetModuleDir() + "/zkconsole";
  std::string dir = GetTempDir() + "zk_all_reports";
  std::vector<std::string> only;
  int jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);
  double timeout = 600;
  bool keep = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--keep") {
      keep = true;
      continue;
    }
    if (i + 1 >= args.size()) return Usage();
    const std::string& v = args[++i];
    if (a == "--sizes") sizes = ParseSizes(v);
    else if (a == "--period") period = v;
    else if (a == "--plugin") only.push_back(v);
    else if (a == "--jobs") jobs = std::max(1, std::stoi(v));
    else if (a == "--timeout") timeout = std::stod(v);
    else if (a == "--console") console = v;
    else if (a == "--dir") dir = v;
    else return Usage();
  }
  if (sizes.empty()) return Usage();
  fs::create_directories(dir);

  std::vector<std::string> databases;
  for (int size : sizes) {
    const std::string db = dir + "/demo_" + std::to_string(size) + ".db";
    EnsureDemoDatabase(db, size);
    databases.push_back(db);
  }
  std::vector<TReport> reports = ListReports(console, databases.front(), only, dir);
  for (TReport& r : reports) r.Runs.resize(sizes.size());

  // Work items: every report at every size, the larger sizes first so that the
  // longest runs do not come last.
  std::vector<std::pair<size_t, size_t>> work;
  for (size_t s = sizes.size(); s-- > 0;)
    for (size_t r = 0; r < reports.size(); ++r) work.emplace_back(r, s);
  std::atomic<size_t> next{0};
  std::mutex printing;
  auto worker = [&] {
    for (size_t w; (w = next++) < work.size();) {
      auto [r, s] = work[w];
      TReport& report = reports[r];
      const std::string name = report.PlugIn + "_" + std::to_string(report.Service) + "_" +
                               std::to_string(report.Index) + "_" + std::to_string(sizes[s]);
      const std::string home = dir + "/" + name;
      fs::remove_all(home);
      fs::create_directories(home);
      const std::string db = home + "/demo.db";
      fs::copy_file(databases[s], db);
      std::vector<std::string> command = {console, "--db", db, "run", report.PlugIn, std::to_string(report.Service),
                                          "--report", std::to_string(report.Index), "--check", "all", "--period",
                                          period, "--mode", "save", "--folder", home + "/out"};
      if (auto extra = ExtraOptions.find(report.PlugIn); extra != ExtraOptions.end())
        command.insert(command.end(), extra->second.begin(), extra->second.end());
      report.Runs[s] = RunProcess(command, home + ".log", timeout);
      if (!keep) fs::remove_all(home);
      std::lock_guard<std::mutex> lock(printing);
      std::fprintf(stderr, "%-12s %d %3d at %6d: %8.2f s cpu%s\n", report.PlugIn.c_str(), report.Service,
                   report.Index, sizes[s], report.Runs[s].CpuSeconds,
                   report.Runs[s].TimedOut ? " (timed out)" : report.Runs[s].Status != 0 ? " (failed)" : "");
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < jobs; ++i) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();

  // The table, in the console's order.
  std::printf("%-12s %3s %4s", "plug-in", "srv", "rep");
  for (int size : sizes) std::printf(" %11s", (std::to_string(size) + " cl., s").c_str());
  std::printf(" %7s  %s\n", "growth", "report");
  std::vector<double> totals(sizes.size());
  int marked = 0, failed = 0;
  for (const TReport& r : reports) {
    std::printf("%-12s %3d %4d", r.PlugIn.c_str(), r.Service, r.Index);
    for (size_t s = 0; s < sizes.size(); ++s) {
      totals[s] += r.Runs[s].CpuSeconds;
      std::printf(" %10.2f%s", r.Runs[s].CpuSeconds,
                  r.Runs[s].TimedOut ? "T" : r.Runs[s].Status != 0 ? "F" : " ");
      failed += r.Runs[s].TimedOut || r.Runs[s].Status != 0;
    }
    const double first = r.Runs.front().CpuSeconds, last = r.Runs.back().CpuSeconds;
    const double growth = first > 0 ? last / first : 0;
    const bool slow = (sizes.size() > 1 && growth > 5.0 * sizes.back() / sizes.front() / 4.0) ||
                      std::any_of(r.Runs.begin(), r.Runs.end(), [](const TRun& run) { return run.CpuSeconds > 10; });
    marked += slow;
    std::printf(" %7.2f%s %s\n", growth, slow ? "*" : " ", r.Name.c_str());
  }
  std::printf("%-21s", "all reports");
  for (double t : totals) std::printf(" %10.2f ", t);
  std::printf("\n%zu reports; %d marked * (growth over 5 for 4 times the data, or over 10 s); "
              "%d runs failed (F) or timed out (T): see their logs in %s\n",
              reports.size(), marked, failed, dir.c_str());
  return 0;
}
