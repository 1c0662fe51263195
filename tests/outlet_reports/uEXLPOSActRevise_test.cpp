// The outlet reconciliation act: lines merged per outlet, service and price,
// the totals block over the whole act, the transaction counts, the
// only-totals form and the signatures of both sides.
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
#include "uEXLPOSActRevise.h"
#include "uINIConfig.h"

namespace {

// Builds the reconciliation act for March over a database shared by the tests here and checks its
// datasets and its saved sheet against SQL. SetUp lists the outlets in FRows; Make creates the
// module with the signatories' names, and Build sets the period, prepares, saves and loads the
// workbook back. Options such as OnlyTotal have to be set between Make and Build, because Build
// prepares the report. Find then locates lines by the start of their text, so the tests depend on
// wording and columns and not on fixed row numbers.
const TTestDatabase& Database() {
  static const TTestDatabase db("odact", 30, 6);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 3, 1);
// The period's end is inclusive, so it is the last millisecond of the day; a bare date would drop
// the servicings made during 31 March.
const TDateTime End = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999);

std::string Text(TWorksheet& sheet, int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); }

class ActReviseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    // The report works through the session, while the expected figures come over FDb, a separate
    // connection to the same database.
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    // Just the first entry spells out std::tuple, which fixes the type for the others. The order
    // of the fields is the order in which AppendRecord fills them below.
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    // The field definitions have to be complete before this call, and records can be appended only
    // after it.
    FRows->CreateDataSet();
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY RID");
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "", outlets->Value(0),
                           outlets->Value(1), -1, 0});
  }
  // Returns the module unprepared, so that a test can still change its options. FModule is a plain
  // pointer beside the interface held in FReport.
  TdmPOSActRevise* Make() {
    FModule = TEXLBaseMGComReportDM::CreateEx<TdmPOSActRevise>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    FModule->DirectorName = "Петров П. П.";
    FModule->AccountantName = "Сидорова С. С.";
    FModule->FirmReviseName = "ООО «Сверка»";
    return FModule;
  }
  // The returned sheet belongs to FBook, so it stays valid until the next Build replaces the book
  // or the fixture ends.
  TWorksheet& Build() {
    FModule->SetTitle("Акт сверки");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    const std::string file = TestHostFolder() + "/act.xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    return FBook->Sheet(0);
  }
  // Matches at the start of the cell only and returns the first such row, or 0 when there is none,
  // since rows count from 1. "Итого:" therefore does not find a line that begins "Итого по ТО".
  int Find(TWorksheet& sheet, int col, const std::string& prefix) {
    for (int row = 1; row <= sheet.LastRow(); ++row)
      if (Text(sheet, row, col).rfind(prefix, 0) == 0) return row;
    return 0;
  }
  double Scalar(const std::string& Sql) {
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}}).AsDouble();
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  TdmPOSActRevise* FModule = nullptr;
  IEXLReportDMPtr FReport;
  std::unique_ptr<TWorkbook> FBook;
};

// DS holds the act's lines per outlet, DS_2 the totals over all outlets. The same service at the
// same price in two outlets makes two records in DS and one in DS_2.
TEST_F(ActReviseTest, OneLinePerOutletServiceAndPriceWithServicingsAndReturnsTogether) {
  Make();
  TWorksheet& sheet = Build();
  // Servicings with a zero amount are left out of this count but not of the one for the totals
  // block.
  EXPECT_EQ(FModule->DS->RecordCount(),
            int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT POS_RID, ID_SERVICE, AFTER_PRICE FROM V_SERVICING_TRN "
                       "WHERE DATEOF >= :B AND DATEOF <= :E AND AMOUNT <> 0) t")));
  EXPECT_EQ(FModule->DS_2->RecordCount(),
            int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT ID_SERVICE, AFTER_PRICE FROM V_SERVICING_TRN "
                       "WHERE DATEOF >= :B AND DATEOF <= :E) t")));
  const int total = Find(sheet, 2, "Итого:");
  ASSERT_GT(total, 0);
  const double paid = Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E");
  EXPECT_NEAR(sheet.Value(total, 6).Number(), paid, 0.01);
  EXPECT_FALSE(sheet.Value(total, 3).IsNumber());  // no quantity totals unless asked
  // The totals block, one line per service and price, adds up to the act.
  double block = 0;
  // The first line starting with a bracket opens the totals block, which runs down to the row
  // above the total. If it starts in row 60 and the total is in row 65, DS_2 must have five
  // records.
  const int first = Find(sheet, 2, "[");
  for (int row = first; row < total; ++row) block += sheet.Value(row, 6).Number();
  EXPECT_NEAR(block, paid, 0.01);
  EXPECT_EQ(total - first, FModule->DS_2->RecordCount());
  // Without counts the count lines are gone; the signatures of both sides follow.
  EXPECT_EQ(Find(sheet, 2, "Всего обслуживаний"), 0);
  // Needs its own search: Find is anchored at the start, so this prefix does not match the "Всего
  // обслуживаний" lines checked above.
  EXPECT_EQ(Find(sheet, 2, "Обслуживаний"), 0);
  EXPECT_GT(Find(sheet, 5, "________________ Петров П. П."), total);
  EXPECT_GT(Find(sheet, 5, "________________ Сидорова С. С."), total);
  EXPECT_GT(Find(sheet, 2, "________________ "), total);
  EXPECT_EQ(Text(sheet, 4, 2), "между " + FModule->GetFirmInfo("FIRM_NAME") + " и ООО «Сверка»");
}

// Turns on the two options that the first test leaves off and checks the lines and the figure they
// add.
TEST_F(ActReviseTest, CountsPerOutletAndForTheWholeAct) {
  Make()->ShowTRNCount = 1;
  FModule->NeedAmountTotals = true;
  TWorksheet& sheet = Build();
  // One operation name is counted as servicings and every other one as returns, so a new kind of
  // operation would land among the returns.
  const int services = int(Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E "
                                  "AND OPERATION = 'Обслуживание'"));
  const int returns = int(Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E "
                                 "AND OPERATION <> 'Обслуживание'"));
  EXPECT_EQ(Text(sheet, Find(sheet, 2, "Всего обслуживаний"), 2), "Всего обслуживаний: " + std::to_string(services));
  EXPECT_EQ(Text(sheet, Find(sheet, 2, "Всего возвратов"), 2), "Всего возвратов: " + std::to_string(returns));
  EXPECT_GT(Find(sheet, 2, "Обслуживаний: "), 0);
  const int total = Find(sheet, 2, "Итого:");
  // Column 3 of the total line is filled because NeedAmountTotals is set; without it the first
  // test expects no number there.
  EXPECT_NEAR(sheet.Value(total, 3).Number(),
              Scalar("SELECT SUM(AMOUNT) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E"), 0.001);
}

// The per-outlet lines disappear, found by the absence of their subtotal, while the overall total
// and the signature remain.
TEST_F(ActReviseTest, OnlyTotalsLeavesTheHeadTheBlockAndTheSignatures) {
  Make()->OnlyTotal = true;
  TWorksheet& sheet = Build();
  EXPECT_EQ(Find(sheet, 2, "Итого по ТО"), 0);
  EXPECT_GT(Find(sheet, 2, "Итого:"), 0);
  EXPECT_GT(Find(sheet, 5, "________________ Петров П. П."), 0);
  // Build sets the title in mixed case and the sheet carries it in capitals.
  EXPECT_EQ(Text(sheet, 1, 2), "АКТ СВЕРКИ");
}

}  // namespace
