// The main job (GeneralDesk's service, outlet and servicing turnover reports
// of every client for the first quarter of 2024, saved) at a chosen demo
// size, beside a baseline that does the same work with no framework: the
// rows fetched set-wise (main_job_baseline.sql) and as many cells as the
// job's workbooks hold written raw with libxlsxwriter at its defaults. Each
// side runs as a process of its own; the program prints both times (wall
// and processor), both peak memories, the ratios and the workbook sizes.
//
//   main_job_bench [--size N] [--db FILE] [--console PATH] [--out DIR]
//
// The demo database is made when the file is missing (at 20,000 clients
// that takes minutes). zkconsole is looked for beside this program.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef ZK_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include "BenchDemo.h"
#include "BenchProcess.h"
#include "DateTime.h"
#include "SysUtils.h"
#include "Workbook.h"

namespace fs = std::filesystem;

namespace {

struct TCells {
  int64_t Strings = 0, Numbers = 0;
  int64_t Bytes = 0;  // of the workbook files
};

TCells CountCells(const std::string& folder) {
  TCells cells;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".xlsx") continue;
    cells.Bytes += int64_t(entry.file_size());
    TWorkbook book;
    book.LoadFromFile(entry.path().string());
    for (int s = 0; s < book.SheetCount(); ++s)
      for (const TXLRow& row : book.Sheet(s).Rows())
        for (const TXLCell& c : row.Cells) {
          if (c.Kind == TXLValueKind::String) ++cells.Strings;
          else if (c.Kind != TXLValueKind::Empty) ++cells.Numbers;
        }
  }
  return cells;
}

std::vector<std::string> Statements(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> out;
  std::string current;
  std::string line;
  while (std::getline(text, line)) {
    if (line.rfind("--", 0) == 0) continue;
    current += line + "\n";
    if (line.find(';') != std::string::npos) {
      out.push_back(current.substr(0, current.rfind(';')));
      current.clear();
    }
  }
  return out;
}

// The baseline, in a process of its own: fetch, then write.
int Baseline(const std::string& db, const std::string& out, int64_t strings, int64_t numbers) {
  sqlite3* conn = nullptr;
  if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 2;
  std::vector<std::string> texts;
  std::vector<double> values;
  const double begin = EncodeDate(2024, 1, 1).Value, end = EncodeDate(2024, 3, 31).Value + 0.99999999;
  for (const std::string& sql : Statements(ZK_BENCH_SOURCE_DIR "/main_job_baseline.sql")) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(conn), sql.c_str());
      return 2;
    }
    sqlite3_bind_double(s, sqlite3_bind_parameter_index(s, ":B"), begin);
    sqlite3_bind_double(s, sqlite3_bind_parameter_index(s, ":E"), end);
    while (sqlite3_step(s) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        if (sqlite3_column_type(s, i) == SQLITE_TEXT) {
          const unsigned char* t = sqlite3_column_text(s, i);
          texts.emplace_back(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s, i)));
        } else {
          values.push_back(sqlite3_column_double(s, i));
        }
      }
    sqlite3_finalize(s);
  }
  sqlite3_close(conn);
  if (texts.empty()) texts.push_back("-");
  if (values.empty()) values.push_back(0);
#ifdef ZK_HAVE_XLSXWRITER
  lxw_workbook* book = workbook_new(out.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  constexpr int Columns = 12;
  int64_t cell = 0;
  size_t t = 0, v = 0;
  for (int64_t i = 0; i < strings + numbers; ++i, ++cell) {
    const lxw_row_t row = lxw_row_t(cell / Columns);
    const lxw_col_t col = lxw_col_t(cell % Columns);
    // Strings and numbers mixed in the proportion of the job's cells.
    if (strings > 0 && (numbers == 0 || (i * strings) / (strings + numbers) != ((i + 1) * strings) / (strings + numbers)))
      worksheet_write_string(sheet, row, col, texts[t++ % texts.size()].c_str(), nullptr);
    else
      worksheet_write_number(sheet, row, col, values[v++ % values.size()], nullptr);
  }
  return workbook_close(book) == LXW_NO_ERROR ? 0 : 3;
#else
  (void)out, (void)strings, (void)numbers;
  std::fprintf(stderr, "built without libxlsxwriter\n");
  return 3;
#endif
}

void Print(const char* what, const TRun& run, int64_t bytes) {
  std::printf("%-10s %8.2f s  %8.2f s cpu  %8.1f MiB peak  %8.2f MiB written  (exit %d)\n", what, run.Seconds,
              run.CpuSeconds, double(run.PeakKiB) / 1024.0, double(bytes) / 1048576.0, run.Status);
}

}  // namespace

int main(int argc, char** argv) {
  int size = 5000;
  std::string db, console = GetModuleDir() + "/zkconsole", out;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "--baseline")
    return Baseline(args[1], args[2], std::stoll(args[3]), std::stoll(args[4]));
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--size") size = std::stoi(args[i + 1]);
    else if (args[i] == "--db") db = args[i + 1];
    else if (args[i] == "--console") console = args[i + 1];
    else if (args[i] == "--out") out = args[i + 1];
    else {
      std::fprintf(stderr, "usage: main_job_bench [--size N] [--db FILE] [--console PATH] [--out DIR]\n");
      return 2;
    }
  }
  if (db.empty()) db = GetTempDir() + "zk_main_job_" + std::to_string(size) + ".db";
  if (out.empty()) out = GetTempDir() + "zk_main_job_" + std::to_string(::getpid());
  EnsureDemoDatabase(db, size);
  const std::string jobOut = out + "/job", baseOut = out + "/baseline";
  fs::remove_all(out);
  fs::create_directories(jobOut);
  fs::create_directories(baseOut);

  const TRun job = RunProcess({console, "--db", db, "run", "GeneralDesk", "--report", "2", "--report", "3", "--report",
                               "6", "--check", "all", "--period", "01.01.2024;31.03.2024", "--mode", "save",
                               "--folder", jobOut},
                              out + "/job.log");
  if (job.Status != 0) {
    std::fprintf(stderr, "the job failed (exit %d): see %s/job.log\n", job.Status, out.c_str());
    return 1;
  }
  const TCells cells = CountCells(jobOut);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = '\0';
  const std::string baseFile = baseOut + "/baseline.xlsx";
  const TRun base = RunProcess({self, "--baseline", db, baseFile, std::to_string(cells.Strings),
                                std::to_string(cells.Numbers)},
                               out + "/baseline.log");
  const int64_t baseBytes = fs::exists(baseFile) ? int64_t(fs::file_size(baseFile)) : 0;

  std::printf("main job at %d clients: %lld cells (%lld texts, %lld numbers)\n", size,
              static_cast<long long>(cells.Strings + cells.Numbers), static_cast<long long>(cells.Strings),
              static_cast<long long>(cells.Numbers));
  Print("job", job, cells.Bytes);
  Print("baseline", base, baseBytes);
  if (base.Seconds > 0 && base.PeakKiB > 0 && baseBytes > 0)
    std::printf("ratio      %8.2f time  %8.2f cpu  %8.2f memory  %8.2f size\n", job.Seconds / base.Seconds,
                base.CpuSeconds > 0 ? job.CpuSeconds / base.CpuSeconds : 0.0,
                double(job.PeakKiB) / double(base.PeakKiB), double(cells.Bytes) / double(baseBytes));
  fs::remove_all(out);
  return base.Status == 0 ? 0 : 1;
}
