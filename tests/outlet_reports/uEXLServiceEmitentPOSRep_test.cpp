// Turnover by services by the outlets' issuers over the demo database: the
// own clients' and the other issuers' clients' lines merged per outlet and
// service, the client kinds, the totals block by service.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "LangPack.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "OutletReportTest.h"
#include "SysUtils.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uEXLServiceEmitentPOSRep.h"

namespace {

using namespace OutletReportTest;

// Holds TEXLServiceEmitentPOSRep to the servicings in V_SERVICING_TRN: one test compares the
// dataset's sums and line count for different choices of client kinds, the other reads the totals
// block back from a saved workbook. Both go through Outlets, Make, the flags and Prepare in that
// order, and drop the report at the end of each pass. The demo database is built once, on the
// first call, and then serves both tests.
const TTestDatabase& Database() {
  static const TTestDatabase db("odsrvemt", 30, 9);
  return db;
}

class OutletServiceEmitentTest : public TModuleFixture<TEXLServiceEmitentPOSRep> {
 protected:
  OutletServiceEmitentTest() : TModuleFixture(Database(), "Оборот по услугам в разрезе эмитентов ТО") {}

  // Where follows the period condition, so a non-empty one starts with " AND"; with no matching
  // rows COALESCE gives 0, which the case without any client kind relies on.
  double SQL(const std::string& Expression, const std::string& Where) {
    return FDb
        ->Scalar("SELECT COALESCE(SUM(" + Expression + "), 0) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT"
                 " JOIN EMITENT ce ON ce.ID = c.ID_EMITENT WHERE v.DATEOF >= :B AND v.DATEOF <= :E" + Where,
                 {{"B", double(Begin)}, {"E", double(End)}})
        .AsDouble();
  }
};

TEST_F(OutletServiceEmitentTest, TheClientKindsAddUpAndMergeIntoOneLinePerOutletAndService) {
  Outlets();
  struct TCase {
    bool Own, Other;
    std::string Where;
  };
  for (const TCase& c : {TCase{true, true, ""}, TCase{true, false, " AND ce.IS_OWN = 1"},
                         TCase{false, true, " AND ce.IS_OWN = 0"}, TCase{false, false, " AND 1 = 0"}}) {
    TEXLServiceEmitentPOSRep* m = Make();
    m->IntClients = c.Own;
    m->ExtClients = c.Other;
    Prepare();
    EXPECT_NEAR(DSSum("SUMPRICE"), SQL("v.AFTER_SUMPRICE", c.Where), 0.05) << c.Where;
    // PRICE is a sum before discount here, not the price of one unit.
    EXPECT_NEAR(DSSum("PRICE"), SQL("v.BEFORE_SUMPRICE", c.Where), 0.05) << c.Where;
    EXPECT_NEAR(DSSum("DISCONT"), SQL("v.AFTER_DISCOUNT", c.Where), 0.05) << c.Where;
    EXPECT_NEAR(DSSum("AMOUNT"), SQL("v.AMOUNT", c.Where), 0.005) << c.Where;
    // With both kinds the other issuers' clients join the outlet's line of
    // the service, whatever their terminal; a service only they were served
    // makes one line per outlet.
    if (c.Own && c.Other) {
      const std::string from = " FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN EMITENT ce ON"
                               " ce.ID = c.ID_EMITENT WHERE v.DATEOF >= :B AND v.DATEOF <= :E";
      // Own clients' lines are counted per terminal, the other issuers' only where the outlet had
      // no own client for the service in the period. If own clients took service 5 at terminals 1
      // and 2, that is two lines, and other clients' service 5 adds none; their service 6, at both
      // terminals, adds one, so three in all. The inner query repeats the period, as an own
      // servicing outside it must not hide a line.
      const int lines =
          FDb->Scalar("SELECT (SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, v.ID_POS, v.NUM_TERMINAL, v.ID_SERVICE" +
                          from + " AND ce.IS_OWN = 1) a) + (SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, v.ID_POS,"
                          " v.ID_SERVICE" + from + " AND ce.IS_OWN = 0 AND NOT EXISTS (SELECT 1 FROM V_SERVICING_TRN w"
                          " JOIN CLIENT wc ON wc.ID = w.ID_CLIENT JOIN EMITENT we ON we.ID = wc.ID_EMITENT WHERE"
                          " we.IS_OWN = 1 AND w.ID_EMITENT = v.ID_EMITENT AND w.ID_POS = v.ID_POS AND w.ID_SERVICE ="
                          " v.ID_SERVICE AND w.DATEOF >= :B AND w.DATEOF <= :E)) b)",
                      {{"B", double(Begin)}, {"E", double(End)}})
              .AsInteger();
      EXPECT_EQ(m->DS->RecordCount(), lines);
    }
    // Empty exactly when both kinds are off, so the demo data must hold servicings of either kind
    // in the period.
    EXPECT_EQ(m->DS->IsEmpty(), !c.Own && !c.Other);
    FReport.reset();
  }
}

// The totals block: one line per service after the build, or rows 20 and
// 21 gone without it.
TEST_F(OutletServiceEmitentTest, TheTotalsBlockListsEveryServiceOrVanishes) {
  Outlets();
  // Counts services over both client kinds, as the test leaves the module's kind flags as Make
  // gives them.
  const int services = FDb->Scalar("SELECT COUNT(DISTINCT ID_SERVICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND "
                                   "DATEOF <= :E",
                                   {{"B", double(Begin)}, {"E", double(End)}})
                           .AsInteger();
  for (bool totals : {true, false}) {
    TEXLServiceEmitentPOSRep* m = Make();
    m->ShowSRVTotals = totals;
    m->ShowPOSAddress = true;
    Prepare();
    const std::string file = TestHostFolder() + "/srvemt.xlsx";
    ASSERT_TRUE(FReport->SaveToFile(file));
    TWorkbook book;
    book.LoadFromFile(file);
    TWorksheet& sheet = book.Sheet(0);
    auto text = [&](int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); };
    int total = 0;
    for (int row = 1; row <= sheet.LastRow(); ++row)
      if (text(row, 2) == "Итого по отчету") total = row;
    ASSERT_GT(total, 0);
    EXPECT_NEAR(sheet.Value(total, 9).Number(), SQL("v.AFTER_SUMPRICE", ""), 0.05);
    if (totals) {
      EXPECT_EQ(text(total + 1, 2), "Итого по услугам:");
    }
    if (totals) {
      EXPECT_EQ(m->DS_2->RecordCount(), services);
      double lines = 0;
      // With the total in row 40 and 5 services, the block's heading is in row 41 and the services
      // in rows 42 to 46; together they must add up to the full turnover again.
      for (int row = total + 2; row < total + 2 + services; ++row) {
        EXPECT_FALSE(text(row, 5).empty()) << row;
        lines += sheet.Value(row, 9).Number();
      }
      EXPECT_NEAR(lines, SQL("v.AFTER_SUMPRICE", ""), 0.05);
    } else {
      for (int row = total + 1; row <= sheet.LastRow(); ++row) EXPECT_NE(text(row, 2), "Итого по услугам:") << row;
    }
    FReport.reset();
  }
}

}  // namespace
