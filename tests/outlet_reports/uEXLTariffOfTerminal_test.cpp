// The tariffs of the terminals on a date and the discounts at outlets.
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
#include "uEXLTariffOfTerminal.h"
#include "uINIConfig.h"

namespace {

// Runs the terminal tariff and outlet discount reports on a demo database and checks the saved
// workbook and the module's dataset against SQL on the same data. SetUp copies the outlets into a
// client dataset, Make hands it to a new module and keeps the module's interface in FReport, and
// Build prepares that report, saves it and reads the file back, so Make must come before Build.
// The database is a function static, built on the first call and shared by the tests of the
// process.
const TTestDatabase& Database() {
  static const TTestDatabase db("odtariff", 30, 12);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 5, 1);
// The last millisecond of 31 May, so that a comparison DATEOF <= End takes in the whole last day.
const TDateTime End = EncodeDate(2024, 5, 31) + EncodeTime(23, 59, 59, 999);

std::string Text(TWorksheet& sheet, int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); }

class TariffAndDiscountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    // The first entry spells out std::tuple because the element type is deduced from it; the bare
    // braces after it have no type of their own.
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME, ADRES FROM POS ORDER BY RID");
    // AppendRecord fills by position in the order of the fields above, not of the query: column 3
    // goes into both Caption and NAME, column 2 into ID_POS, columns 0 and 1 into ID_EMITENT and
    // ID_FILIAL.
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), outlets->Value(4),
                           outlets->Value(0), outlets->Value(1), -1, 0});
  }
  template <class T>
  T* Make() {
    T* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", FRows.get());
    FReport = module->GetInterface();
    FReport->SetQuiet(true);
    return module;
  }
  // The returned sheet belongs to FBook, which the next Build replaces, so the reference must not
  // be kept across two builds.
  TWorksheet& Build() {
    FReport->SetTitle("Отчет");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    const std::string file = TestHostFolder() + "/report.xlsx";
    // An ASSERT cannot stand here, since it returns without a value and this method returns a
    // reference.
    EXPECT_TRUE(FReport->SaveToFile(file));
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    return FBook->Sheet(0);
  }
  double Scalar(const std::string& Sql, const TDBParams& Params) { return FDb->Scalar(Sql, Params).AsDouble(); }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  IEXLReportDMPtr FReport;
  std::unique_ptr<TWorkbook> FBook;
};

TEST_F(TariffAndDiscountTest, TheTariffsInForceOnTheDateWithOrWithoutTheirStart) {
  const TDateTime date = EncodeDate(2024, 5, 1);
  for (bool showStart : {true, false}) {
    auto* module = Make<TEXLTariffOfTerminal>();
    module->TariffDate = date;
    module->ShowPriceBeginDate = showStart;
    TWorksheet& sheet = Build();
    // A terminal's service counts once however many tariffs it has had: with starts on 1 March and
    // 1 April, DISTINCT leaves one row for 1 May.
    EXPECT_EQ(module->DS->RecordCount(),
              int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT ID_EMITENT, ID_POS, NUM_TERMINAL, ID_SERVICE FROM "
                         "TERMINAL_TARIFF WHERE DATE_FROM <= :D) t",
                         {{"D", double(date)}})));
    EXPECT_EQ(Text(sheet, 6, 7), showStart ? "Действует с" : "") << showStart;
    EXPECT_EQ(Text(sheet, 6, 6), "Цена");
    FReport.reset();
  }
}

TEST_F(TariffAndDiscountTest, DiscountsByOutletOrByServiceAddUp) {
  const TDBParams period = {{"B", double(Begin)}, {"E", double(End)}};
  const double discount =
      Scalar("SELECT SUM(AFTER_DISCOUNT) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E", period);
  for (bool split : {false, true}) {
    auto* module = Make<TEXLPOSDicsountRep>();
    module->ServiceDetail = split;
    TWorksheet& sheet = Build();
    int total = 0;
    // Without a match total stays 0, and the ASSERT below stops the test before a cell of row 0 is
    // read.
    for (int row = 1; row <= sheet.LastRow(); ++row)
      if (Text(sheet, row, 1) == "Итого по отчету") total = row;
    ASSERT_GT(total, 0);
    EXPECT_NEAR(sheet.Value(total, 10).Number(), discount, 0.01) << split;
    bool serviceTotals = false;
    for (int row = 1; row <= sheet.LastRow(); ++row)
      serviceTotals = serviceTotals || Text(sheet, row, 2).rfind("Итого по услуге", 0) == 0;
    EXPECT_EQ(serviceTotals, split);
    EXPECT_EQ(module->DS->RecordCount(),
              int(Scalar(split ? "SELECT COUNT(*) FROM (SELECT DISTINCT POS_RID, ID_SERVICE FROM V_SERVICING_TRN "
                                 "WHERE DATEOF >= :B AND DATEOF <= :E) t"
                               : "SELECT COUNT(DISTINCT POS_RID) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E",
                         period)));
    for (module->DS->First(); !module->DS->Eof(); module->DS->Next()) {
      const double before = module->DS->FieldByName("BEFORE_SUMPRICE")->AsFloat();
      if (before != 0) {
        // A discount of 10 on 200 must give 10 * 100 / 200 = 5 percent; a zero base is skipped
        // because it would divide by zero.
        EXPECT_NEAR(module->DS->FieldByName("DISCONT_PERCENT")->AsFloat(),
                    module->DS->FieldByName("DISCONT")->AsFloat() * 100 / before, 0.01);
      }
    }
    FReport.reset();
  }
}

}  // namespace
