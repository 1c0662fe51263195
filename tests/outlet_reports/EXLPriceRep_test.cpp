// The prices report over the demo database: its figures by price against
// the servicing transactions and its band switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLPriceRep.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"

namespace {

// Forms the price report over a demo database and checks it from outside, against sums taken
// straight from the servicing view through a second connection. SetUp lists the outlets in FRows,
// Make builds a module over them, and Prepare gives it a title and period and forms it, so
// switches that affect the figures are set between those two calls. FReport holds the current
// report and is reset before another Make. The database is a function-local static, built once and
// shared by the tests.
const TTestDatabase& Database() {
  static const TTestDatabase db("odprice", 30, 9);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 1, 1);
// The last millisecond of 31 March, because the queries compare with DATEOF <= :E and midnight
// would drop that day's servicings.
const TDateTime End = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999);

class OutletPriceReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
    // No outlet is filtered out here, since Sum has no outlet condition; a served outlet missing
    // from the rows would leave the report below the expected total.
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME, ADRES FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+", "[" + VarToStr(outlets->Value(2)) + "] " + VarToStr(outlets->Value(3)),
                           outlets->Value(2), outlets->Value(3), outlets->Value(4), outlets->Value(0),
                           outlets->Value(1), -1, 0});
  }
  TEXLPrice* Make() {
    FModule = TEXLBaseMGComReportDM::CreateEx<TEXLPrice>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    return FModule;
  }
  void Prepare() {
    FModule->SetTitle("Оборот по ценам");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
  }
  double DSSum(const std::string& Field) {
    double total = 0;
    for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next()) total += FModule->DS->FieldByName(Field)->AsFloat();
    return total;
  }
  // Expression is pasted into the SQL text, while the period is bound. SUM over no rows is NULL,
  // which COALESCE turns into 0.
  double Sum(const std::string& Expression) {
    return FDb
        ->Scalar("SELECT COALESCE(SUM(" + Expression + "), 0) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E",
                 {{"B", double(Begin)}, {"E", double(End)}})
        .AsDouble();
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  TEXLPrice* FModule = nullptr;
  // Declared last so that it is released first, while the session and rows given to the module
  // still exist.
  IEXLReportDMPtr FReport;
};

TEST_F(OutletPriceReportTest, EveryOutletsPricesAddUpToItsServicings) {
  Make();
  Prepare();
  EXPECT_NEAR(DSSum("SUMPRICE"), Sum("AFTER_SUMPRICE"), 0.01);
  EXPECT_NEAR(DSSum("BEFORE_SUMPRICE"), Sum("BEFORE_SUMPRICE"), 0.01);
  EXPECT_NEAR(DSSum("AMOUNT"), Sum("AMOUNT"), 0.001);
  // Each row is one price pair of one service at one item, numbered by the items with data.
  int last = 0;
  for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next()) {
    const int id = FModule->DS->FieldByName("ID")->AsInteger();
    // A number may repeat or grow by one: 1, 1, 2 passes, while 1, 3 and 2, 1 fail.
    EXPECT_TRUE(id == last || id == last + 1);
    last = id;
  }
  EXPECT_EQ(last, FModule->ItemNo);
  // At the outlet's prices the cost before the discount is the outlet's.
  FReport.reset();
  Make()->PriceTerm = true;
  Prepare();
  EXPECT_NEAR(DSSum("BEFORE_SUMPRICE"), Sum("POS_SUMPRICE"), 0.01);
  EXPECT_NEAR(DSSum("SUMPRICE"), Sum("AFTER_SUMPRICE"), 0.01);
}

TEST_F(OutletPriceReportTest, ThePriceTotalSwitchTakesTheServiceHeaderAwayAtOnce) {
  // There is no Prepare in this test, so the bands show what the setter alone did.
  Make()->SetPriceTotal(false);
  EXPECT_EQ(FModule->FindBand("GroupHeader3"), nullptr);
  EXPECT_NE(FModule->exlrptMain->Bands().Find("GroupFooter3 - GH3"), nullptr);
  FReport.reset();
  Make()->SetPriceTotal(true);
  EXPECT_NE(FModule->FindBand("GroupHeader3"), nullptr);
}

TEST_F(OutletPriceReportTest, TheQuantitySummaryMovesTheBands) {
  for (bool summary : {true, false}) {
    Make()->AmountSummary = summary;
    Prepare();
    const std::string file = TestHostFolder() + "/prices.xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    const TXLArea area = FModule->GetBandByType(xlrbtSummary, 1)->Area();
    // Without the quantity summary the band starts twelve rows lower, at 33 instead of 21.
    EXPECT_EQ(area.Row1, summary ? 21 : 33) << summary;
    TWorkbook book;
    book.LoadFromFile(file);
    TWorksheet& sheet = book.Sheet(0);
    int total = 0;
    // The last matching row wins; total stays 0 when the caption is absent, which the assertion
    // below catches because rows count from 1.
    for (int row = 1; row <= sheet.LastRow(); ++row)
      if (VarToStr(XLValueToVariant(sheet.Value(row, 2))) == "Итого по отчету") total = row;
    ASSERT_GT(total, 0);
    EXPECT_EQ(sheet.Value(total, 6).IsNumber(), summary) << summary;
    EXPECT_NEAR(sheet.Value(total, 11).Number(), Sum("AFTER_SUMPRICE"), 0.01);
    EXPECT_TRUE(VarToStr(XLValueToVariant(sheet.Value(13, 1))).empty());  // the flag column is cleared
    FReport.reset();
  }
}

}  // namespace
