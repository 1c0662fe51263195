// Turnover by services-2 over the demo database: one numbered line per item
// and service, the numbers running on through the report, the client kinds
// and the page's clients narrowing the lines, the workbook's heading.
#include <gtest/gtest.h>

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
#include "uEXLPosService.h"

namespace {

using namespace OutletReportTest;

// Checks TEXLPosService by comparing its dataset, and the workbook saved from it, with figures
// queried straight from V_SERVICING_TRN for the same period. The database is built on the first
// call and then shared by the tests here, so a client pick that a test writes is cleared again at
// its end. A test fills the outlet or group rows first, then calls Make, sets flags where it needs
// them, and calls Prepare before reading the dataset.
const TTestDatabase& Database() {
  static const TTestDatabase db("odsrv2", 30, 9);
  return db;
}

class OutletServiceLineTest : public TModuleFixture<TEXLPosService> {
 protected:
  OutletServiceLineTest() : TModuleFixture(Database(), "Оборот по услугам-2") {}

  // Hides the base fixture's Make to choose items by outlet or by group; the module is returned
  // unprepared, so flags can still be set before Prepare.
  TEXLPosService* Make(bool ByGroup = false) {
    TModuleFixture::Make()->SetByGroup(ByGroup);
    return FModule;
  }
  // Where is glued on after the period condition, so it must be empty or start with " AND", and
  // may use the aliases v, c and ce. Both ends of the period count, COALESCE turns a sum over no
  // rows into 0, and the expression "1" gives the number of servicings.
  double SQL(const std::string& Expression, const std::string& Where) {
    return FDb
        ->Scalar("SELECT COALESCE(SUM(" + Expression + "), 0) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT"
                 " JOIN EMITENT ce ON ce.ID = c.ID_EMITENT WHERE v.DATEOF >= :B AND v.DATEOF <= :E" + Where,
                 {{"B", double(Begin)}, {"E", double(End)}})
        .AsDouble();
  }
};

TEST_F(OutletServiceLineTest, LinesAreNumberedThroughAllItemsAndAddUpByClientKind) {
  Outlets();
  struct TCase {
    bool Own, Other;
    std::string Where;
  };
  for (const TCase& c : {TCase{true, true, ""}, TCase{true, false, " AND ce.IS_OWN = 1"},
                         TCase{false, true, " AND ce.IS_OWN = 0"}}) {
    TEXLPosService* m = Make();
    m->IntEmitents = c.Own;
    m->ExtEmitents = c.Other;
    Prepare();
    EXPECT_NEAR(DSSum("BEFORE_SUMPRICE"), SQL("v.BEFORE_SUMPRICE", c.Where), 0.01) << c.Where;
    EXPECT_NEAR(DSSum("AMOUNT"), SQL("v.AMOUNT", c.Where), 0.001) << c.Where;
    EXPECT_EQ(DSSum("SUMPRICE"), 0);
    // One line per item and service, numbered 1, 2, 3 ... over all items.
    int line = 0, item = 0, lastService = 0;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      EXPECT_EQ(m->DS->FieldByName("NUM")->AsInteger(), ++line);
      const int id = m->DS->FieldByName("ID")->AsInteger(), service = m->DS->FieldByName("ID_SERVICE")->AsInteger();
      // Service IDs must rise strictly within an item, so a repeated service fails as well as a
      // wrong order: services 3, 7 pass, 3, 3 do not. A new item must be exactly one higher, which
      // rules out gaps.
      if (id == item) {
        EXPECT_GT(service, lastService);
      } else {
        EXPECT_EQ(id, item + 1);
      }
      item = id;
      lastService = service;
    }
    // LineNo is the next number to give out and ItemNo the last one used: after 12 lines over 4
    // items they are 13 and 4.
    EXPECT_EQ(m->LineNo, line + 1);
    EXPECT_EQ(item, m->ItemNo);
    // An item here is an issuer and outlet pair, so the same ID_POS under two issuers counts
    // twice, while several terminals of an outlet still make one line per service.
    const int lines = int(SQL("1", c.Where) > 0 ? FDb->Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_EMITENT, "
                                                              "v.ID_POS, v.ID_SERVICE FROM V_SERVICING_TRN v JOIN "
                                                              "CLIENT c ON c.ID = v.ID_CLIENT JOIN EMITENT ce ON ce.ID "
                                                              "= c.ID_EMITENT WHERE v.DATEOF >= :B AND v.DATEOF <= :E" +
                                                                  c.Where + ") t",
                                                              {{"B", double(Begin)}, {"E", double(End)}})
                                                        .AsInteger()
                                                  : 0);
    EXPECT_EQ(line, lines) << c.Where;
    FReport.reset();
  }
}

// The page's clients narrow the own clients; the other issuers' stay.
TEST_F(OutletServiceLineTest, ThePickedClientsNarrowTheOwnClientsOnly) {
  Outlets();
  const int client = FDb->Scalar("SELECT MIN(v.ID_CLIENT) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT"
                                 " JOIN EMITENT ce ON ce.ID = c.ID_EMITENT WHERE ce.IS_OWN = 1")
                         .AsInteger();
  // The list goes through the fixture's own session and is cleared first, so that the single
  // client inserted is the only one picked when Prepare runs.
  TOraPackage temp(nullptr);
  temp.SetSession(&FSession);
  temp.SetPackageName("ZK.TEMPORARY_TABLES_PACK");
  temp.ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {Variant("CLIENT")});
  temp.ExecProc("INS_X$TEMP_CLIENT_NAME", {Variant("CLIENT"), Variant(client), Variant(2), Variant("x")});
  Make();
  Prepare();
  EXPECT_NEAR(DSSum("BEFORE_SUMPRICE"),
              SQL("v.BEFORE_SUMPRICE", " AND (ce.IS_OWN = 0 OR v.ID_CLIENT = " + std::to_string(client) + ")"), 0.01);
  temp.ExecProc("CLEAR_X$TEMP_CLIENT_NAME", {Variant("CLIENT")});
}

// The heading of the item column names what the items are; the flag column
// is cleared and the main service's quantity is money.
TEST_F(OutletServiceLineTest, TheWorkbookNamesTheItemsAndClearsTheFlagColumn) {
  const int group = FDb->Scalar("SELECT MIN(ID_GROUP) FROM POS_GROUP_ITEM").AsInteger();
  struct TCase {
    bool ByGroup;
    std::string Heading;
  };
  for (const TCase& c : {TCase{false, TranslateAplText(rstr_abr_POS)}, TCase{true, TranslateAplText(rstrPOSGroup)}}) {
    FRows->EmptyDataSet();
    if (c.ByGroup) FRows->AppendRecord({"+", "Группа", 0, "Группа", "", 0, 0, group, 0});
    else Outlets();
    Make(c.ByGroup);
    Prepare();
    const std::string file = TestHostFolder() + "/services2.xlsx";
    ASSERT_TRUE(FReport->SaveToFile(file));
    TWorkbook book;
    book.LoadFromFile(file);
    TWorksheet& sheet = book.Sheet(0);
    auto text = [&](int row, int col) { return VarToStr(XLValueToVariant(sheet.Value(row, col))); };
    EXPECT_EQ(text(7, 4), c.Heading);
    int total = 0;
    for (int row = 1; row <= sheet.LastRow(); ++row) {
      EXPECT_TRUE(text(row, 1).empty()) << row;
      if (text(row, 2) == "Итого по отчету") total = row;
    }
    // The lines follow the title at once (row 8), the total the lines.
    ASSERT_GT(total, 8);
    // With the total in row 20, the lines fill rows 8 to 19, which makes 12, and the last one is
    // numbered 12.
    EXPECT_EQ(total - 8, FModule->DS->RecordCount());
    EXPECT_NEAR(sheet.Value(total, 7).Number(), DSSum("BEFORE_SUMPRICE"), 0.01);
    EXPECT_EQ(text(8, 2), "1");
    EXPECT_EQ(text(total - 1, 2), std::to_string(total - 8));
    FReport.reset();
  }
}

}  // namespace
