// Writing a 50,000 x 20 sheet through the workbook model, beside the same
// cells written raw with libxlsxwriter, for the ratio of the two.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "Excel.h"

namespace {

constexpr int Rows = 50000, Cols = 20;

std::string OutFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".xlsx")).string();
}

// Every fourth column text (a few hundred distinct names), the rest numbers.
std::string Name(int row) { return "Клиент " + std::to_string(row % 500); }
// Both benchmarks pass rows and columns counted from 1, so the same cell gets the same number on
// each side.
double Number(int row, int col) { return row * 0.25 + col; }

void ReportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}

void BM_ModelWrite(benchmark::State& state) {
  std::string file = OutFile("zk_exl_model_");
  for (auto _ : state) {
    // The application and workbook are made anew in each pass, so their construction and
    // destruction are part of the measured time.
    TXLApplication app;
    TWorkbook book(app);
    TWorksheet& sheet = book.AddSheet("Report");
    // The style is registered once per workbook and its index reused for all 750,000 numeric
    // cells, which keeps style lookup out of the cell loop.
    uint32_t money = book.Styles().AddXf([&] {
      TXLXf xf;
      xf.NumFmt = book.Styles().NumFmtId("#,##0.00");
      xf.ApplyNumberFormat = TXLFlag::On;
      return xf;
    }());
    for (int r = 1; r <= Rows; ++r)
      for (int c = 1; c <= Cols; ++c) {
        // This picks columns 1, 5, 9, 13 and 17 for text and leaves 15 columns for numbers.
        if (c % 4 == 1) {
          sheet.SetValue(r, c, Name(r));
        } else {
          sheet.SetValue(r, c, Number(r, c));
          // The value goes in first, then the style index is put on the same cell.
          sheet.Cell(r, c).Style = money;
        }
      }
    book.SaveToFile(file);
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * Rows * Cols);
  ReportPeakMemory(state);
}

void BM_XlsxWriterRaw(benchmark::State& state) {
  std::string file = OutFile("zk_exl_raw_");
  for (auto _ : state) {
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Report");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        // Here columns count from 0, so c % 4 == 0 picks the same five text columns as the other
        // benchmark. Adding 1 matches the arguments: r = 0, c = 1 gives Number(1, 2) = 2.25, as in
        // the model's cell (1, 2).
        if (c % 4 == 0) worksheet_write_string(sheet, r, c, Name(r + 1).c_str(), nullptr);
        else worksheet_write_number(sheet, r, c, Number(r + 1, c + 1), money);
      }
    if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * Rows * Cols);
  ReportPeakMemory(state);
}

BENCHMARK(BM_ModelWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsxWriterRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
