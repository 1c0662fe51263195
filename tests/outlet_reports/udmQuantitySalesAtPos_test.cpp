// The daily sales pivot: one column per outlet (or outlet and terminal)
// laid out at run time with the template column's format, one row per day
// and service, totals per column, and an outlet met twice counted once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "udmQuantitySalesAtPos.h"
#include "uINIConfig.h"

namespace {

// Builds the daily sales workbook from a demo database, reads the saved file back and compares its
// cells with sums queried straight from the same database. A test first fills the data set of
// chosen outlets or groups, then creates the report module, sets its options and lets the build
// step prepare, save and reload the file. The database object is created on first use and shared
// by the tests of the process, so expected figures are queried rather than written down as
// constants.
const TTestDatabase& Database() {
  static const TTestDatabase db("oddaily", 30, 4);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 2, 1);
// February 2024 has 29 days. The end reaches the last millisecond of the 29th because the queries
// include both bounds; a bare date would lose that day's sales after midnight.
const TDateTime End = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999);

// An empty cell gives an empty string, which the tests use to find where headings and days stop.
std::string Text(TWorksheet& sheet, int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); }

class DailySalesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    // The report reads through this session and the expected values through the separate
    // connection FDb, both on the same database file.
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    // The order matters: AppendRecord fills fields by position, so the two helpers that add rows
    // must list their values in exactly this sequence.
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
  }
  // A group row has its id in ID and zeros in the outlet key. For group 2 the caption is "[2]" and
  // ID is 2.
  void AddGroup(int Group) { FRows->AppendRecord({"+", "[" + std::to_string(Group) + "]", 0, "", "", 0, 0, Group, 0}); }
  // An outlet row is the reverse of a group row: the issuer, branch and number are filled and ID
  // is -1. The query returns the issuer first, but the record wants the number before it, hence
  // the mixed indexes.
  void AddAllOutlets() {
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY RID");
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "", outlets->Value(0),
                           outlets->Value(1), -1, 0});
  }
  // Returns the module so that a test can set further options before building. FModule is a plain
  // pointer that is not deleted here; FReport holds the interface of the same object.
  TdmQuantitySalesAtPos* Make(bool ByGroup) {
    FModule = TEXLBaseMGComReportDM::CreateEx<TdmQuantitySalesAtPos>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    FModule->SetByGroup(ByGroup);
    return FModule;
  }
  // Title, period and options have to be set before Prepare. The returned sheet belongs to FBook,
  // so another build in the same test would leave the earlier reference dangling.
  TWorksheet& Build() {
    FModule->SetTitle("Дневные обороты");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    const std::string file = TestHostFolder() + "/daily.xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    return FBook->Sheet(0);
  }
  // Data rows start at row 10 and the total row is known by its label in column 2. Returns 0 if
  // there is none, which callers can tell apart because a real total is never above row 10.
  int TotalRow(TWorksheet& sheet) {
    for (int row = 10; row <= sheet.LastRow(); ++row)
      if (Text(sheet, row, 2) == "Итого") return row;
    return 0;
  }
  // Both arguments are pasted into the SQL text, so a condition has to use the alias v. COALESCE
  // turns the null sum of an empty selection into 0.
  double Sum(const std::string& Expression, const std::string& Where = "1 = 1") {
    return FDb
        ->Scalar("SELECT COALESCE(SUM(" + Expression + "), 0) FROM V_SERVICING_TRN v WHERE v.DATEOF >= :B AND "
                 "v.DATEOF <= :E AND " + Where,
                 {{"B", double(Begin)}, {"E", double(End)}})
        .AsDouble();
  }

  TScriptedMessageBoxes FBoxes;
  // Declared ahead of the rows and the report, so it is destroyed after them: the workbook and the
  // report interface go first, then the data set, then the connections.
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  TdmQuantitySalesAtPos* FModule = nullptr;
  IEXLReportDMPtr FReport;
  std::unique_ptr<TWorkbook> FBook;
};

TEST_F(DailySalesTest, OneColumnPerOutletWithItsTotalAndTheTemplatesFormat) {
  AddAllOutlets();
  Make(false);
  TWorksheet& sheet = Build();
  // Only outlets with sales in the period count, since an outlet without them gets no column even
  // though its row was added.
  const int outlets = int(FDb->Scalar("SELECT COUNT(DISTINCT POS_RID) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND "
                                      "DATEOF <= :E",
                                      {{"B", double(Begin)}, {"E", double(End)}})
                              .AsInteger());
  ASSERT_GT(outlets, 1);
  const int total = TotalRow(sheet);
  ASSERT_GT(total, 10);
  double all = 0;
  // Outlet columns start at 6, which is F. With three outlets they are F, G and H, and column 9
  // must have no heading.
  for (int col = 6; col < 6 + outlets; ++col) {
    SCOPED_TRACE(col);
    // The heading is the outlet's full key [issuer,branch,number], never its row number.
    const std::string outlet = Text(sheet, 7, col);
    int issuer = 0, branch = 0, number = 0;
    // All three numbers have to be read, or the lookup and the sum below would work with zeros.
    ASSERT_EQ(std::sscanf(outlet.c_str(), "[%d,%d,%d]", &issuer, &branch, &number), 3) << outlet;
    EXPECT_EQ(FDb->Scalar("SELECT COUNT(*) FROM POS WHERE ID_EMITENT = :I AND ID_FILIALA = :F AND ID_POS = :P",
                          {{"I", issuer}, {"F", branch}, {"P", number}})
                  .AsInteger(),
              1)
        << outlet;
    EXPECT_NEAR(sheet.Value(total, col).Number(),
                Sum("v.AMOUNT", "v.ID_EMITENT = " + std::to_string(issuer) + " AND v.ID_POS = " + std::to_string(number)),
                0.001);
    // F is the template column, so each column laid out at run time must have its width.
    EXPECT_EQ(sheet.Range(ColumnLetters(col) + "1").EntireColumn().ColumnWidth(),
              sheet.Range("F1").EntireColumn().ColumnWidth());
    all += sheet.Value(total, col).Number();
  }
  EXPECT_TRUE(Text(sheet, 7, 6 + outlets).empty());
  // Comparing the sum of the column totals with the whole period catches sales that landed in no
  // column, which the checks per column would miss.
  EXPECT_NEAR(all, Sum("v.AMOUNT"), 0.001);
  // One row per day and service; the day shows on its first row only.
  const int rows = int(FDb->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT TRUNC(DATEOF), ID_SERVICE FROM V_SERVICING_TRN "
                                   "WHERE DATEOF >= :B AND DATEOF <= :E) d",
                                   {{"B", double(Begin)}, {"E", double(End)}})
                           .AsInteger());
  // Data fills rows 10 up to the one above the total: with the total in row 13 there are 13 - 10 =
  // 3 data rows.
  EXPECT_EQ(total - 10, rows);
  EXPECT_FALSE(Text(sheet, 10, 3).empty());
  int shownDays = 0;
  // Adds 1 for each row whose day cell is filled, so the result must equal the number of distinct
  // days and not the number of rows.
  for (int row = 10; row < total; ++row) shownDays += !Text(sheet, row, 3).empty();
  EXPECT_EQ(shownDays, int(FDb->Scalar("SELECT COUNT(DISTINCT TRUNC(DATEOF)) FROM V_SERVICING_TRN WHERE DATEOF >= :B "
                                       "AND DATEOF <= :E",
                                       {{"B", double(Begin)}, {"E", double(End)}})
                               .AsInteger()));
  EXPECT_TRUE(sheet.Range("8:8").EntireRow().Hidden());  // no terminal headings
}

TEST_F(DailySalesTest, AnOutletMetTwiceIsCountedOnceButBothItemsAreNumbered) {
  // Group 2 also holds the outlets of group 1.
  FDb->ExecSQL("INSERT INTO POS_GROUP_ITEM (ID_GROUP, ID_EMITENT, ID_POS) SELECT 2, g.ID_EMITENT, g.ID_POS "
               "FROM POS_GROUP_ITEM g WHERE g.ID_GROUP = 1 AND NOT EXISTS (SELECT 1 FROM POS_GROUP_ITEM h "
               "WHERE h.ID_GROUP = 2 AND h.ID_EMITENT = g.ID_EMITENT AND h.ID_POS = g.ID_POS)");
  AddGroup(1);
  AddGroup(2);
  Make(true);
  TWorksheet& sheet = Build();
  // Both groups are numbered as items although the outlets of group 1 occur again in group 2.
  EXPECT_EQ(FModule->ItemNo, 2);
  // EXISTS keeps each sale once however many groups hold its outlet, while a join would repeat it.
  // An outlet that sold 5 and is in both groups must add 5, not 10.
  const std::string inGroups = "EXISTS (SELECT 1 FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP IN (1, 2) AND "
                               "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS)";
  const int total = TotalRow(sheet);
  double all = 0;
  int columns = 0;
  // The number of columns is not known beforehand, so the loop runs until the first empty heading
  // and counts as it goes.
  for (int col = 6; !Text(sheet, 7, col).empty(); ++col, ++columns) all += sheet.Value(total, col).Number();
  EXPECT_NEAR(all, Sum("v.AMOUNT", inGroups), 0.001);
  EXPECT_EQ(columns, int(FDb->Scalar("SELECT COUNT(DISTINCT v.POS_RID) FROM V_SERVICING_TRN v WHERE v.DATEOF >= :B "
                                     "AND v.DATEOF <= :E AND " + inGroups,
                                     {{"B", double(Begin)}, {"E", double(End)}})
                             .AsInteger()));
}

TEST_F(DailySalesTest, TerminalsGetColumnsUnderOneOutletHeadingAndCostsCanBeShown) {
  AddAllOutlets();
  // Both options are set between creating the module and building: one splits outlets by terminal,
  // the other shows costs instead of quantities.
  Make(false)->DivideTerm = true;
  FModule->ByCount = false;
  TWorksheet& sheet = Build();
  const int total = TotalRow(sheet);
  double all = 0;
  int merged = 0;
  // Runs along the terminal headings in row 8, because row 7 is blank above the second and later
  // terminals of an outlet and would end the loop too early.
  for (int col = 6; !Text(sheet, 8, col).empty(); ++col) {
    all += sheet.Value(total, col).Number();
    if (Text(sheet, 7, col).empty()) ++merged;  // a further terminal of the outlet to its left
  }
  EXPECT_NEAR(all, Sum("v.AFTER_SUMPRICE"), 0.01);
  // Counts pairs of outlet and terminal, since the same terminal number can occur at several
  // outlets.
  const int terminals = int(FDb->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT POS_RID, NUM_TERMINAL FROM V_SERVICING_TRN "
                                        "WHERE DATEOF >= :B AND DATEOF <= :E) t",
                                        {{"B", double(Begin)}, {"E", double(End)}})
                                .AsInteger());
  const int outlets = int(FDb->Scalar("SELECT COUNT(DISTINCT POS_RID) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND "
                                      "DATEOF <= :E",
                                      {{"B", double(Begin)}, {"E", double(End)}})
                              .AsInteger());
  // Each outlet has one filled heading, so the blank ones are the terminals beyond the first: 5
  // terminals at 2 outlets leave 3 blanks.
  EXPECT_EQ(merged, terminals - outlets);
  EXPECT_FALSE(sheet.Range("8:8").EntireRow().Hidden());
}

TEST_F(DailySalesTest, NoSalesNoReport) {
  // A group id chosen to select no sales. The steps are written out instead of using Build, which
  // would also save and reload a workbook.
  AddGroup(999);
  Make(true);
  FModule->SetTitle("Дневные обороты");
  FReport->SetPeriod(Begin, End);
  FReport->Prepare();
  EXPECT_TRUE(FReport->IsEmpty());
  // With nothing found, the group does not take an item number either.
  EXPECT_EQ(FModule->ItemNo, 0);
}

}  // namespace
