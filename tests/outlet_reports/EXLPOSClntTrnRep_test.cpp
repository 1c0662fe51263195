// Turnover by servicings-2 and the operator cards over the demo database:
// the rows against the servicings and creditings, the totals per service
// name, the sign of the operator cards' sums and the sheets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLPOSClntTrnRep.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "OutletReportTest.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uEXLOperCardReport.h"
#include "uINIConfig.h"

namespace {

// Has its own database name, and is created once for all the tests below.
const TTestDatabase& Database() {
  static const TTestDatabase db("odclnttrn", 30, 9);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;
using OutletReportTest::Number;

// Works on a row for each outlet in the database, so the expected figures can be taken from whole
// tables with no filter by outlet. Make leaves the prepared report in FReport, and Save reads the
// written file back through FBook and FSheet.
class OutletTrnTest : public OutletReportTest::TFixture {
 protected:
  OutletTrnTest() : TFixture(Database()) {}
  // The base set-up has to run first, as the loop uses its connection and appends to its row set.
  // The values go in by position, so their order must follow the fields of FRows; -1 stands in the
  // group's place because these rows are single outlets.
  void SetUp() override {
    TFixture::SetUp();
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "",
                           outlets->Value(0), outlets->Value(1), -1, 0});
  }
  double Scalar(const std::string& Sql) {
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}}).AsDouble();
  }
  // Grouping is fixed to false to match the rows from SetUp, which name outlets and not groups.
  // SetOptions runs before Prepare so that its settings can take part in the query.
  template <class T, class Options>
  T* Make(Options SetOptions) {
    auto* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", FRows.get());
    FReport = module->GetInterface();
    FReport->SetQuiet(true);
    SetOptions(module);
    module->SetByGroup(false);
    module->SetTitle("Оборот по обслуживанию-2");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return module;
  }
  static double Sum(TDataSet* DataSet, const std::string& Field) {
    double total = 0;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) total += DataSet->FieldByName(Field)->AsFloat();
    return total;
  }
  // Reads 16 columns and keeps only the filled cells. FSheet points into FBook, so both are
  // replaced together by the next Save.
  std::map<std::pair<int, int>, std::string> Save(const std::string& Name) {
    const std::string file = TestHostFolder() + "/" + Name + ".xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    FSheet = &FBook->Sheet(0);
    std::map<std::pair<int, int>, std::string> cells;
    for (int row = 1; row <= FSheet->LastRow(); ++row)
      for (int col = 1; col <= 16; ++col) {
        const std::string text = VarToStr(XLValueToVariant(FSheet->Value(row, col)));
        if (!text.empty()) cells[{row, col}] = text;
      }
    return cells;
  }

  TScriptedMessageBoxes FBoxes;
  std::unique_ptr<TWorkbook> FBook;
  TWorksheet* FSheet = nullptr;
  IEXLReportDMPtr FReport;
};

// Every servicing is a row; the totals per service name add up to them,
// and the card-holder column hides without the option.
TEST_F(OutletTrnTest, EveryServicingIsListedAndTotalledByServiceName) {
  // The rows and totals must be the same in both passes; the option may change only whether the
  // column is visible.
  for (bool holders : {false, true}) {
    SCOPED_TRACE(holders);
    auto* m = Make<TEXLPOSClntTrn>([holders](TEXLPOSClntTrn* x) {
      x->ShowCardHolder = holders;
      x->SeparateGoodsTrn = true;
    });
    EXPECT_EQ(m->spTrn2->ParamByName("P_SEPARATE_IBS_TRN")->AsInteger(), 1);
    EXPECT_EQ(m->DS->RecordCount(), int(Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E")));
    const double total = Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E");
    EXPECT_NEAR(Sum(m->DS, "SUMPRICE"), total, 0.01);
    // The second data set holds the totals per service, and has to add up to the same figure as
    // the detailed rows.
    EXPECT_NEAR(Sum(m->DS_2, "SUMPRICE"), total, 0.01);
    // Expects one record for each service name, so two services that share a name are to be
    // merged. COUNT(DISTINCT) leaves out null names.
    EXPECT_EQ(m->DS_2->RecordCount(),
              int(Scalar("SELECT COUNT(DISTINCT SERVICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E")));
    const auto cells = Save(holders ? "holders" : "plain");
    int caption = 0;
    double report = 0, perService = 0;
    for (const auto& [at, text] : cells) {
      EXPECT_NE(at.second, 1) << "flag left at row " << at.first;
      if (text == "Итого по услугам:") caption = at.first;
      // Only remembers the figure from column 15. If the caption is absent, report stays 0 and
      // fails the comparison with the total below, unless that total is itself near 0.
      if (text == "Итого по отчету") report = Number(cells.at({at.first, 15}));
    }
    ASSERT_GT(caption, 0);
    // Reads the lines under the caption until one has no name in column 8. The assertion before it
    // guarantees a real starting row.
    for (int row = caption + 1; cells.count({row, 8}); ++row) perService += Number(cells.at({row, 15}));
    EXPECT_NEAR(report, total, 0.01);
    EXPECT_NEAR(perService, total, 0.01);
    // Compares two booleans, so it fails both ways: when the column stays visible without the
    // option, and when it is hidden with it.
    EXPECT_EQ(FSheet->Range("I1").ColumnWidth() == 0, !holders);
    FReport = nullptr;
  }
}

// The operator cards' creditings: credit the top-ups, debit the debits,
// in the centre's sign; the order code.
TEST_F(OutletTrnTest, OperatorCardsCreditAndDebitInTheCentresSign) {
  auto* m = Make<TEXLOperCardReport>([](TEXLOperCardReport* x) { x->OperCardOrder = 1; });
  EXPECT_EQ(m->spOperCard->ParamByName("P_ORDER")->AsString(), "CARD");
  // The centre's own issuer's MARK, as the package holds it.
  const double sign = m->PARAM_PACK->VariableByName("MARK").AsInteger() != 0 ? 1 : -1;
  const std::string where = " FROM POS_CREDITING WHERE ID_OPER_CARD IS NOT NULL AND DATEOF >= :B AND DATEOF <= :E";
  EXPECT_EQ(m->DS->RecordCount(), int(Scalar("SELECT COUNT(*)" + where)));
  // Equal counts of 0 would satisfy the check above and leave the sums with nothing to prove.
  ASSERT_GT(m->DS->RecordCount(), 0);
  // Credits and debits are multiplied by the same sign. A debit is told apart by its column and is
  // not negated against the top-ups: with a sign of +1, a debit of 30 is expected as 30 in DEBET.
  EXPECT_NEAR(Sum(m->DS, "CREDIT"), sign * Scalar("SELECT SUM(SUMPRICE)" + where + " AND TYPE_TRN IN (15, 17)"), 0.01);
  EXPECT_NEAR(Sum(m->DS, "DEBET"), sign * Scalar("SELECT SUM(SUMPRICE)" + where + " AND TYPE_TRN IN (18, 19)"), 0.01);
  const auto cells = Save("opercards");
  double credit = 0;
  for (const auto& [at, text] : cells) {
    EXPECT_NE(at.second, 1) << "flag left at row " << at.first;
    // Column 7 of the report's total line is compared with the credits only; the debit total in
    // the sheet is not read.
    if (text == "Итого по отчету") credit = Number(cells.at({at.first, 7}));
  }
  EXPECT_NEAR(credit, Sum(m->DS, "CREDIT"), 0.01);
}

}  // namespace
