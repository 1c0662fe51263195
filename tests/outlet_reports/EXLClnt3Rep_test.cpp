// The turnover by clients-2 over the demo database: the three calculation
// kinds' sheets, their service columns and the figures per client.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLClnt3Rep.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"

namespace {

// Forms the report over all outlets of a generated database and compares its figures with sums
// taken straight from the servicing view. The database is a function-local static, built on first
// use and shared by the tests, which only read from it. Make creates a module, sets its options
// and prepares it; Sum then adds up the prepared dataset. The first test also saves the workbook
// and reads its headings back to see which columns remain.
const TTestDatabase& Database() {
  static const TTestDatabase db("odclnt3", 30, 9);
  return db;
}

const TDateTime Begin = EncodeDate(2024, 1, 1);
// Both ends of the period are inclusive in the queries (DATEOF <= :E), so the end is the last
// millisecond of 31 March.
const TDateTime End = EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 59, 999);

class OutletClients2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostFolder();
    ClearTestHostFolder();
    SetReportTemplatesFolder(ZK_BINARY_DIR "/bin/ReportTemplates");
    FSession.SetConnectString("sqlite:" + Database().Path());
    FDb = Database().Connect();
    FRows = std::make_unique<TClientDataSet>(nullptr);
    // The field order here must match the AppendRecord call below, which fills the fields by
    // position.
    for (auto [name, type, size] : {std::tuple{"RCHECK", ftString, 1}, {"Caption", ftString, 120},
                                    {"ID_POS", ftInteger, 0}, {"NAME", ftString, 120}, {"ADRES", ftString, 100},
                                    {"ID_EMITENT", ftInteger, 0}, {"ID_FILIAL", ftInteger, 0}, {"ID", ftInteger, 0},
                                    {"ID_FIRM", ftInteger, 0}})
      FRows->FieldDefs().Add(name, type, size);
    FRows->CreateDataSet();
    // The order of the selected columns differs from that of the fields: Value(0), the issuer,
    // goes into the sixth field, and Value(2), the outlet, into the third.
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "",
                           outlets->Value(0), outlets->Value(1), -1, 0});
  }
  double Scalar(const std::string& Sql) {
    // SQL without :B is run with no parameters; SQL that has it gets both bounds, so it should use
    // :E as well.
    if (Sql.find(":B") == std::string::npos) return FDb->Scalar(Sql, {}).AsDouble();
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}}).AsDouble();
  }
  TEXLClnt3* Make(int Kind, bool Own = true, bool Other = true) {
    FModule = TEXLBaseMGComReportDM::CreateEx<TEXLClnt3>(nullptr, &FSession, "ZK", FRows.get());
    FReport = FModule->GetInterface();
    FReport->SetQuiet(true);
    // Options and period are set before Prepare, which fills the dataset from them.
    FModule->SetCalcKind(Kind);
    FModule->UseOwnClients = Own;
    FModule->UseOtherClients = Other;
    FModule->SetTitle("Оборот по клиентам-2");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return FModule;
  }
  // Adds the ten numbered columns of a prefix over all rows. "SUMPRICE_" reads SUMPRICE_1 to
  // SUMPRICE_10 and "SUMPRICE_L" reads SUMPRICE_L1 to SUMPRICE_L10, so the two sums share no
  // column.
  double Sum(const std::string& Prefix) {
    double total = 0;
    for (FModule->DS->First(); !FModule->DS->Eof(); FModule->DS->Next())
      for (int n = 1; n <= 10; ++n) total += FModule->DS->FieldByName(Prefix + IntToStr(n))->AsFloat();
    return total;
  }

  TScriptedMessageBoxes FBoxes;
  TOraSession FSession{nullptr};
  TDBConnectionPtr FDb;
  std::unique_ptr<TClientDataSet> FRows;
  TEXLClnt3* FModule = nullptr;
  IEXLReportDMPtr FReport;
};

// Each kind takes its sheet and keeps one or two columns per active service;
// the columns after them are gone and the figures add up to the servicings.
TEST_F(OutletClients2Test, EachKindKeepsTheColumnsOfTheActiveServices) {
  const int active = int(Scalar("SELECT COUNT(*) FROM SERVICE WHERE RACTIVE = 1"));
  // The dataset has ten columns per prefix; with fewer active services some are unused, which
  // gives the column check something to prove.
  ASSERT_LT(active, 10);
  const struct {
    int Kind;
    const char* Sheet;
    int PerService;
  } cases[] = {{0, "Clnt3", 2}, {1, "Clnt3Direct", 1}, {2, "Clnt3Money", 1}};
  const double paid = Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E");
  for (const auto& c : cases) {
    TEXLClnt3* m = Make(c.Kind);
    EXPECT_EQ(m->EXLRptMain->TemplSheet(), c.Sheet);
    EXPECT_EQ(m->ServiceCount, active);
    // The two prefixes together make up the whole turnover, and the L columns alone hold the
    // servicings with ID_PAY = 1. The tolerance absorbs rounding in the floating-point sums.
    EXPECT_NEAR(Sum("SUMPRICE_L") + Sum("SUMPRICE_"), paid, 0.01);
    EXPECT_NEAR(Sum("SUMPRICE_L"),
                Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE ID_PAY = 1 AND DATEOF >= :B AND DATEOF <= :E"),
                0.01);
    const std::string file = TestHostFolder() + "/clients2.xlsx";
    ASSERT_TRUE(FReport->SaveToFile(file));
    TWorkbook book;
    book.LoadFromFile(file);
    TWorksheet& sheet = book.Sheet(0);
    // Five fixed columns come before the services. With 3 active services, two columns each end at
    // 5 + 2 * 3 = 11, and one column each at 8.
    const int lastService = 5 + c.PerService * active;
    int lastHeading = 0;
    // Scans on to column 30 rather than stopping at the first blank, so a heading left behind
    // further right is found too. At most nine services with two columns each end at 23, well
    // inside the range.
    for (int col = 6; col <= 30; ++col)
      if (!VarToStr(XLValueToVariant(sheet.Value(9, col))).empty()) lastHeading = col;
    EXPECT_EQ(lastHeading, lastService) << c.Sheet;
    // Releases this kind's report before the next Make replaces it; m is not used after this.
    FReport.reset();
  }
}

// Neither client kind: the procedure gets 0 for both and the report is empty.
TEST_F(OutletClients2Test, NeitherClientKindGivesNoRows) {
  // Both flags are off, so the checks below cover the parameters sent to the procedure as well as
  // the empty result.
  TEXLClnt3* m = Make(0, false, false);
  EXPECT_EQ(m->spBalance2->ParamByName("P_USE_OWN_CLIENTS")->Value().AsInteger(), 0);
  EXPECT_EQ(m->spBalance2->ParamByName("P_USE_OTHER_CLIENTS")->Value().AsInteger(), 0);
  EXPECT_TRUE(m->DS->IsEmpty());
  EXPECT_EQ(m->ItemNo, 0);
}

}  // namespace
