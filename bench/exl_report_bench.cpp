// A report of 50,000 records x 20 columns (1,000,000 cells) built by
// TEXLReport from a template with two group levels, footers with #SUM and a
// summary, beside the same data cells written raw with libxlsxwriter; and a
// report whose record band holds merged cells (five merges per record).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>
#ifdef ZK_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include "DBClient.h"
#include "EXLReport.h"
#include "TemplateSource.h"

namespace {

// The first three columns are text, so the numeric ones run from 4 to 20, counted from 1 as in the
// template.
constexpr int Rows = 50000, Cols = 20, Numbers = Cols - 3;

// The process id keeps simultaneous runs apart; within one process the same name gives the same
// path again.
std::string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".xlsx")).string();
}

// Integer division makes blocks of 100 equal rows, hence 500 clients that arrive already in order.
std::string Client(int row) { return "Клиент " + std::to_string(row / 100); }
// Evaluated from left to right: row 119 gives 119 / 20 = 5, then 5 % 5 = 0. Each client's 100 rows
// thus split into five runs of 20, which makes 2,500 service groups in all, and equal keys stay
// adjacent for the group bands.
std::string Service(int row) { return "Услуга " + std::to_string(row / 20 % 5); }
std::string Name(int row) { return "Карта " + std::to_string(row % 997); }
double Number(int row, int col) { return row * 0.25 + col; }
std::string Letter(int col) { return ColumnLetters(col); }

// Title, client header, service header, data row, service footer, client
// footer, summary; columns D..T are money with sums in the footers.
std::string TemplateText() {
  std::string t = "style money: format=\"#,##0.00\" border=thin\nstyle bold: bold\nsheet \"Bench\"\n";
  t += "merge A1:T1\nA1 bold: \"#Title\"\n";
  t += "A3 bold: \"#DS.CLIENT\"\nB4: \"#DS.SERVICE\"\n";
  t += "A5: \"#DS.CLIENT\"\nB5: \"#DS.SERVICE\"\nC5: \"#DS.NAME\"\n";
  // Rows 6, 7 and 9 are the footer and summary rows that BM_ReportBuild binds to its bands; a row
  // moved here must be moved there too.
  for (const char* row : {"6", "7", "9"}) t += std::string("A") + row + " bold: \"Итого\"\n";
  // The column number also names the field: c = 4 gives column D and field N4, and c = 20 gives T
  // and N20. BenchDataSet defines its fields with the same loop bounds.
  for (int c = 4; c <= Cols; ++c) {
    std::string col = Letter(c), field = "N" + std::to_string(c);
    t += col + "5 money: \"#DS." + field + "\"\n";
    for (const char* row : {"6", "7", "9"}) t += col + row + " money: \"#SUM(DS." + field + ")\"\n";
  }
  return t;
}

void ReportPeakMemory(benchmark::State& state) {
  // On Linux ru_maxrss is in KiB, so the division gives MiB. It is the highest mark of the whole
  // process so far, not of one benchmark.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}

// The template built from its text into a temporary file, removed at the end.
struct TTemplateFile {
  // The workbook lives only inside the constructor, so it is gone before a report reads the saved
  // file by its name.
  TTemplateFile(TEXLApplication& app, const std::string& text) : Name(TempFile("zk_exl_report_tmpl_")) {
    TWorkbook book(app);
    BuildTemplate(text, "bench", book);
    book.SaveToFile(Name);
  }
  ~TTemplateFile() { std::filesystem::remove(Name); }
  std::string Name;
};

TClientDataSet* BenchDataSet(TComponent& module) {
  auto* ds = new TClientDataSet(&module);
  ds->SetName("DS");
  ds->FieldDefs().Add("CLIENT", ftString, 40);
  ds->FieldDefs().Add("SERVICE", ftString, 40);
  ds->FieldDefs().Add("NAME", ftString, 40);
  for (int c = 4; c <= Cols; ++c) ds->FieldDefs().Add("N" + std::to_string(c), ftFloat);
  ds->CreateDataSet();
  for (int r = 0; r < Rows; ++r) {
    // Values go in by position, so their order must follow the field definitions above: three
    // texts, then N4 to N20.
    std::vector<Variant> values{Client(r), Service(r), Name(r)};
    for (int c = 4; c <= Cols; ++c) values.push_back(Number(r, c));
    ds->AppendRecord(values);
  }
  return ds;
}

// The report and its data set are owned by the module. Callers declare the application first, the
// template file next and the module last, so the module is destroyed before the application that
// the report refers to.
TEXLReport* BenchReport(TComponent& module, TEXLApplication& app, const TTemplateFile& templ) {
  auto* report = new TEXLReport(&module, app);
  report->SetTemplate(templ.Name);
  report->SetDataSet(BenchDataSet(module));
  report->Dictionary().Add("Title", "Оборот");
  return report;
}

void RunReport(benchmark::State& state, TEXLReport& report) {
  std::string out = TempFile("zk_exl_report_out_");
  // Only the build and save are timed, for the records were loaded by BenchReport. Every pass
  // writes to the same path.
  for (auto _ : state) report.Show(out);
  state.counters["rows"] = report.LastRow();
  std::filesystem::remove(out);
  // Items are the data cells alone, 50,000 x 20 per pass; headers, footers and the summary are not
  // counted.
  state.SetItemsProcessed(state.iterations() * Rows * Cols);
  ReportPeakMemory(state);
}

void BM_ReportBuild(benchmark::State& state) {
  TEXLApplication app;
  TTemplateFile templ(app, TemplateText());
  TComponent module(nullptr);
  TEXLReport* report = BenchReport(module, app, templ);
  TEXLReportBands& bands = report->Bands();
  bands.Add(xlrbtTitle, "A1:T1");
  // Level 1 is the outer group and level 2 the inner one, so the service footer in row 6 comes
  // before the client footer in row 7. The references are used after further calls of Add, which
  // therefore has to keep earlier bands in place.
  TEXLReportBand& clients = bands.Add(xlrbtGroupHeader, "A3:T3", 1);
  TEXLReportBand& services = bands.Add(xlrbtGroupHeader, "A4:T4", 2);
  bands.Add(xlrbtMasterData, "A5:T5");
  services.SetFooter(&bands.Add(xlrbtGroupFooter, "A6:T6", 2));
  clients.SetFooter(&bands.Add(xlrbtGroupFooter, "A7:T7", 1));
  bands.Add(xlrbtSummary, "A9:T9");
  clients.KeyField = "CLIENT";
  services.KeyField = "SERVICE";
  RunReport(state, *report);
}

// A record band of two rows: the client over both rows, service and name
// each over two columns, the money in two merged blocks of the first row.
std::string MergedTemplateText() {
  std::string t = "style money: format=\"#,##0.00\"\nsheet \"Bench\"\n";
  // Five merges over 50,000 records make 250,000, the figure to compare with the "merges" counter.
  t += "merge A2:A3\nmerge B2:C2\nmerge B3:C3\nmerge D2:K2\nmerge L2:T2\n";
  t += "A2: \"#DS.CLIENT\"\nB2: \"#DS.SERVICE\"\nB3: \"#DS.NAME\"\n";
  t += "D2 money: \"#DS.N4\"\nL2 money: \"#DS.N12\"\n";
  // The second row holds all 17 numbers unmerged, so N4 and N12 appear twice in each record.
  for (int c = 4; c <= Cols; ++c) t += Letter(c) + "3 money: \"#DS.N" + std::to_string(c) + "\"\n";
  return t;
}

void BM_ReportMergedBand(benchmark::State& state) {
  TEXLApplication app;
  TTemplateFile templ(app, MergedTemplateText());
  TComponent module(nullptr);
  TEXLReport* report = BenchReport(module, app, templ);
  report->Bands().Add(xlrbtMasterData, "A2:T3");
  RunReport(state, *report);
  state.counters["merges"] = double(report->Sheet().Merges().size());
}

#ifdef ZK_HAVE_XLSXWRITER
void BM_XlsxWriterSameCells(benchmark::State& state) {
  std::string file = TempFile("zk_exl_report_raw_");
  for (auto _ : state) {
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Bench");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    for (int r = 0; r < Rows; ++r) {
      worksheet_write_string(sheet, r, 0, Client(r).c_str(), nullptr);
      worksheet_write_string(sheet, r, 1, Service(r).c_str(), nullptr);
      worksheet_write_string(sheet, r, 2, Name(r).c_str(), nullptr);
      // The library counts columns from 0, while Number and the field names count from 1, hence c
      // - 1 for the position only.
      for (int c = 4; c <= Cols; ++c) worksheet_write_number(sheet, r, c - 1, Number(r, c), money);
    }
    // Closing writes the file and releases the workbook, so it belongs to the timed work and no
    // separate release follows.
    if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * Rows * Cols);
  ReportPeakMemory(state);
}
BENCHMARK(BM_XlsxWriterSameCells)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

BENCHMARK(BM_ReportBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportMergedBand)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
