// The chain of report bases driven end to end through IEXLReportDM over the
// demo database: items from the checked clients, the work procedure per
// item, groups and footers, caption groups, number formats from PARAM_PACK,
// the legend, totals inserted after the build, quiet mode, the user break,
// an empty report, and saving through the temporary build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineTestReport.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "SysUtils.h"
#include "Workbook.h"

namespace {

namespace fs = std::filesystem;

// A test marks grid rows first and then calls MakeReport, because the items are taken from the
// rows checked at Prepare.
class EngineReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + EngineDatabase().Path());
    // The database is a static shared by the tests of the program, so they only read from it. The
    // grid is made anew here with no row checked.
    FDb = EngineDatabase().Connect();
    FGrid = MakeClientGrid(*FDb);
    FOut = TestHostFolder() + "/out";
    fs::create_directories(FOut);
  }

  // A prepared module over the grid's checked rows, for 2024.
  TEngineTestReport* MakeReport(bool prepare = true) {
    // The module gets no owner, so the reference in FReport keeps it alive. FModule is a plain
    // pointer and dangles once the last reference is gone.
    FModule = TEXLBaseMGComReportDM::CreateEx<TEngineTestReport>(nullptr, &FSession, "ZK", FGrid.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(FQuiet);
    FReport->SetShowProgress(true);
    FModule->Who = 2;
    FReport->SetTitle("Обороты клиентов");
    FReport->SetPeriod(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
    // A test that needs OnItem passes false, sets the hook and calls Prepare itself, since the
    // items are processed inside Prepare.
    if (prepare) FReport->Prepare();
    return FModule;
  }

  // Column and condition are pasted into the SQL text, and only the dates travel as parameters.
  // COALESCE turns a sum over no rows into 0.
  double Sum(const std::string& column, const std::string& where, const TDBParams& params = {}) {
    return FDb->Scalar("SELECT COALESCE(SUM(" + column + "), 0) FROM TRN WHERE " + where, params).AsDouble();
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FGrid;
  std::string FOut;
  bool FQuiet = false;
  TEngineTestReport* FModule = nullptr;
  // Declared last and so destroyed first: the module is released while the session and the grid it
  // points to still exist.
  IEXLReportDMPtr FReport;
};

// The text of every non-empty cell of a column, top down.
std::vector<std::pair<int, std::string>> ColumnTexts(TWorksheet& sheet, int col) {
  std::vector<std::pair<int, std::string>> texts;
  for (int row = 1; row <= sheet.LastRow(); ++row) {
    const TXLValue v = sheet.Value(row, col);
    // Cells holding numbers are skipped too, so the row number is kept with each text.
    if (v.IsString()) texts.emplace_back(row, v.String());
  }
  return texts;
}

// The first row from `from` on whose cell in the column holds the text; 0 when none.
int RowOf(TWorksheet& sheet, int col, const std::string& text, int from = 1) {
  for (auto& [row, value] : ColumnTexts(sheet, col))
    if (row >= from && value == text) return row;
  return 0;
}

TEST_F(EngineReportTest, SavedWorkbookHoldsGroupsTotalsCaptionsFormatsAndLegend) {
  CheckRows(*FGrid, {2, 4, 5});
  TEngineTestReport* module = MakeReport();
  ASSERT_EQ(module->Counted.size(), 3u);
  EXPECT_TRUE(FReport->IsPrepared());
  ASSERT_TRUE(FReport->SaveToFolder(FOut + "/", ".xlsx"));
  // The file name comes from the title, with the space turned into an underscore.
  const std::string file = FOut + "/Обороты_клиентов.xlsx";
  EXPECT_EQ(FReport->GetSavedFileName(), file);
  EXPECT_TRUE(FBoxes.Shown.empty());

  TWorkbook book;
  book.LoadFromFile(file);
  TWorksheet& sheet = book.Sheet(0);
  EXPECT_EQ(sheet.Value(1, 1).String(), "Обороты клиентов");
  EXPECT_EQ(sheet.Value(4, 1).String(), TranslateAplText(LoadResString("rrstrClient")));
  EXPECT_EQ(sheet.Value(4, 3).String(), TranslateAplText(LoadResString("rrstrCount")));

  // One footer per client, each with that client's figures of the year.
  const TDBParams year{{"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}};
  for (const std::string& caption : module->Counted) {
    // Takes the digits between the brackets: for "[12] Name" the bracket closes at 3, so two
    // characters from position 1 give "12".
    const std::string id = caption.substr(1, caption.find(']') - 1);
    const int footer = RowOf(sheet, 1, Format(LoadResString("rrstr_fmt_TotalClient"), {caption}));
    ASSERT_GT(footer, 0) << caption;
    const std::string where = "ID_CLIENT = " + id + " AND DATEOF >= :B AND DATEOF < :E";
    EXPECT_NEAR(sheet.Value(footer, 4).Number(), Sum("AFTER_SUMPRICE", where, year), 0.005) << caption;
  }
  // The grand total, then the totals by service inserted below it.
  const int total = RowOf(sheet, 1, LoadResString("rrstrTotalReport"));
  ASSERT_GT(total, 0);
  std::string ids;
  for (const std::string& caption : module->Counted) ids += (ids.empty() ? "" : ", ") + caption.substr(1, caption.find(']') - 1);
  const std::string all = "ID_CLIENT IN (" + ids + ") AND DATEOF >= :B AND DATEOF < :E";
  EXPECT_NEAR(sheet.Value(total, 4).Number(), Sum("AFTER_SUMPRICE", all, year), 0.005);
  // The module keeps one total row per service, so the number of distinct services is also the
  // height of the inserted block.
  const int services = FDb->Scalar("SELECT COUNT(DISTINCT ID_SERVICE) FROM TRN WHERE " + all, year).AsInteger();
  double byService = 0;
  // The block starts two rows below the grand total: with the total in row 20 and 3 services, rows
  // 22 to 24 are added up.
  for (int row = total + 2; row < total + 2 + services; ++row) {
    ASSERT_TRUE(sheet.Value(row, 2).IsString()) << row;
    byService += sheet.Value(row, 4).Number();
  }
  EXPECT_NEAR(byService, sheet.Value(total, 4).Number(), 0.005);
  // The main service's quantity is counted in money: the cost format.
  const int money = RowOf(sheet, 2, VarToStr(FDb->Scalar("SELECT NAME FROM SERVICE WHERE ID = 1")), total);
  ASSERT_GT(money, total);
  EXPECT_EQ(sheet.Range(CellAddress(money, 3)).NumberFormat(), module->GetCostFormat());

  // Number formats of three digits, from PARAM_PACK.
  EXPECT_EQ(module->GetAmountFormat(), "#\xC2\xA0##0,000");
  EXPECT_EQ(sheet.Range("C6").NumberFormat(), module->GetAmountFormat());
  EXPECT_EQ(sheet.Range("D6").NumberFormat(), module->GetCostFormat());

  // The legend: the note, the signs of values, the symbols and the client.
  const int legend = total + 2 + services;
  EXPECT_EQ(sheet.Value(legend, 1).String(), LoadResString("rrstrNote"));
  EXPECT_EQ(sheet.Value(legend + 2, 1).String(), LoadResString("rrstrSymbols") + ":");
  EXPECT_EQ(sheet.Value(legend + 3, 1).String(), LoadResString("rrstr_smb_Client") + ";");
}

TEST_F(EngineReportTest, WorkProcedureGetsThePeriodAndTheClientThroughTheAliases) {
  CheckRows(*FGrid, {3});
  TEngineTestReport* module = MakeReport(false);
  // The hook runs inside ProcessItemData, when the procedure's parameters already hold this item's
  // values. PDATEEND is the last day itself; the SQL adds the extra day that makes it inclusive.
  module->OnItem = [&](TDBItem* item) {
    TOraStoredProc* proc = module->GetspProc();
    EXPECT_EQ(proc->ParamByName("P_CLIENT_ID")->AsFloat(), item->GetID());
    EXPECT_EQ(proc->ParamByName("PDATESTART")->AsDateTime(), EncodeDate(2024, 1, 1));
    EXPECT_EQ(proc->ParamByName("PDATEEND")->AsDateTime(), EncodeDate(2024, 12, 31));
  };
  FReport->Prepare();
  // Also proves that the hook ran; without an item its expectations would pass unnoticed.
  ASSERT_EQ(module->Counted.size(), 1u);
  FGrid->SetRecNo(3);
  EXPECT_EQ(module->Counted[0], "[" + FGrid->FieldByName("ID")->AsString() + "] " + FGrid->FieldByName("NAME")->AsString());
}

TEST_F(EngineReportTest, ReportWithoutCheckedClientsIsEmptyAndSavesNothing) {
  MakeReport();
  EXPECT_TRUE(FReport->IsEmpty());
  // The old file is put there first to show that saving an empty report removes it, and doesn't
  // merely write nothing.
  std::ofstream(FOut + "/stale.xlsx") << "old";
  EXPECT_FALSE(FReport->SaveToFile(FOut + "/stale.xlsx"));
  EXPECT_EQ(FReport->GetSavedFileName(), "");
  EXPECT_FALSE(fs::exists(FOut + "/stale.xlsx"));  // no file passes for this empty report
  ASSERT_EQ(FBoxes.Shown.size(), 1u);
  EXPECT_EQ(FBoxes.Shown[0].Text, TranslateAplText(rstrNoDataOnReps));
  EXPECT_EQ(FBoxes.Shown[0].Caption, "Обороты клиентов");
}

TEST_F(EngineReportTest, QuietModuleShowsNoBox) {
  // Must be set before MakeReport, which hands it to the report. No row is checked, so both saves
  // below fail on an empty report, the second with a missing folder as well.
  FQuiet = true;
  MakeReport();
  EXPECT_FALSE(FReport->SaveToFile(FOut + "/empty.xlsx"));
  EXPECT_FALSE(FReport->SaveToFile(FOut + "/missing/folder/r.xlsx"));
  EXPECT_TRUE(FBoxes.Shown.empty());
}

TEST_F(EngineReportTest, CancelledProgressRaisesTheUserBreakWithoutABox) {
  CheckRows(*FGrid, {1, 2, 3});
  TEngineTestReport* module = MakeReport(false);
  module->OnItem = [](TDBItem*) { CancelProgress(); };
  // Caught by hand because the test must examine the exception: IsUserBreak tells a cancel from a
  // real error.
  try {
    FReport->Prepare();
    FAIL() << "no user break";
  } catch (const Exception& e) {
    EXPECT_TRUE(IsUserBreak(e));
  }
  // The item is counted before its hook runs, so a cancel in the first of three items leaves
  // exactly one.
  EXPECT_EQ(module->Counted.size(), 1u);
  EXPECT_TRUE(FBoxes.Shown.empty());
}

TEST_F(EngineReportTest, FailedBuildLeavesTheOldFileAndIsReported) {
  CheckRows(*FGrid, {1});
  MakeReport();
  // Added after Prepare, so the data is collected normally and the failure comes only when the
  // workbook is built during the save.
  FModule->Report->Bands().Add(xlrbtDetailData, "A20:B20");  // a detail band without a data set
  FModule->Report->TemplateSheet().SetValue(20, 1, TXLValue("#NOPE.FIELD"));
  const std::string target = FOut + "/report.xlsx";
  std::ofstream(target) << "old";
  std::string saveError;
  FReport->SetOnSaveError([&](const std::string& message, TObject*) { saveError = message; });
  EXPECT_THROW(FReport->SaveToFile(target), Exception);
  EXPECT_NE(saveError, "");
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  // A failed build keeps the existing file, unlike an empty report, which deletes it.
  EXPECT_EQ(content, "old");
  ASSERT_EQ(FBoxes.Shown.size(), 1u);  // the error, shown once
  EXPECT_EQ(FBoxes.Shown[0].Text, saveError);
}

TEST_F(EngineReportTest, ShowOpensTheViewerAndAFailedShowIsReportedNotRaised) {
  CheckRows(*FGrid, {2});
  MakeReport();
  std::vector<std::string> shown;
  EXLReportSettings().ViewerCommand = "view \"$1\"";
  // The runner is global and this lambda refers to a local vector, so RunShellCommand is put back
  // before the test ends.
  EXLCommandRunner() = [&](const std::string&, const std::vector<std::string>& args, bool) {
    shown.push_back(args.at(0));
    return 0;
  };
  EXPECT_TRUE(FReport->ShowInSeries(1, 2));
  ASSERT_EQ(shown.size(), 1u);
  // The workbook must outlive the call, as a viewer may still be reading it; the test deletes it
  // at the end.
  EXPECT_TRUE(fs::exists(shown[0]));
  EXPECT_TRUE(FBoxes.Shown.empty());

  EXLReportSettings().ViewerCommand.clear();  // nothing to show with
  // With no viewer command the failure comes back as false and one box. An exception here would
  // fail the test.
  EXPECT_FALSE(FReport->ShowInSeries(2, 2));
  EXPECT_EQ(FBoxes.Shown.size(), 1u);
  EXLCommandRunner() = RunShellCommand;
  fs::remove(shown[0]);
}

TEST_F(EngineReportTest, PrintsTheCopiesOnTheChosenPrinter) {
  CheckRows(*FGrid, {2});
  MakeReport();
  SystemPrinters().Clear();
  // The only printer in the list, so index 0 in SetAutoPrint means "Office".
  SystemPrinters().Add("Office");
  std::vector<std::string> printed;
  EXLReportSettings().PrintCommand = "print";
  EXLCommandRunner() = [&](const std::string&, const std::vector<std::string>& args, bool) {
    printed = args;
    return 0;
  };
  FReport->SetAutoPrint(0, 0);  // no copies: shown, not printed
  // The later call replaces the zero copies set before, so Show runs the print command with three
  // arguments: the workbook, "2" and "Office".
  FReport->SetAutoPrint(2, 0);
  FReport->Show();
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[1], "2");
  EXPECT_EQ(printed[2], "Office");
  EXLCommandRunner() = RunShellCommand;
  SystemPrinters().Clear();
}

TEST_F(EngineReportTest, LastReleaseFreesTheModule) {
  TComponent owner(nullptr);
  // Created directly rather than through MakeReport, so that the module has an owner to count and
  // FReport holds no extra reference.
  FModule = TEXLBaseMGComReportDM::CreateEx<TEngineTestReport>(&owner, &FSession, "ZK", FGrid.get());
  EXPECT_EQ(owner.ComponentCount(), 1);
  IEXLReportDMPtr report = FModule->GetInterface();
  // Asking again gives the same interface, and the temporary reference ends with this statement,
  // leaving report as the last one.
  EXPECT_EQ(FModule->GetInterface(), report);
  // Frees the module and takes it off the owner's list, so FModule must not be used after this.
  report.reset();
  EXPECT_EQ(owner.ComponentCount(), 0);
}

}  // namespace
