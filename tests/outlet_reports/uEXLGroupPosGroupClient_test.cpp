// Client groups by outlet group and clients with terminal shifts over the
// demo database: the rows against the servicings, the selections the
// window writes, the totals by service and prices, and the sheets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "OutletReportTest.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uEXLGroupPosGroupClient.h"
#include "uINIConfig.h"

namespace {

// Runs two client turnover reports over one database, built on the first call and shared by the
// tests here, and checks them against plain SQL. A test fills FRows with outlet groups or outlets
// and writes its client selection into the temporary tables. Make then creates the module, applies
// its options and prepares it, so rows and selections have to be in place before that call. The
// figures are compared twice: in the module's dataset and in the workbook that Save writes and
// reads back.
const TTestDatabase& Database() {
  static const TTestDatabase db("odgrpcln", 30, 9);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;
using OutletReportTest::Number;

class OutletGroupsShiftsTest : public OutletReportTest::TFixture {
 protected:
  OutletGroupsShiftsTest() : TFixture(Database()) {}
  // The period is bound just when the text mentions :B, so a query without dates, such as the
  // MIN(ID) one, gets an empty parameter list. A query with :E alone would stay unbound.
  double Scalar(const std::string& Sql) {
    TDBParams params;
    if (Sql.find(":B") != std::string::npos) params = {{"B", double(Begin)}, {"E", double(End)}};
    return FSession.Connection().Scalar(Sql, params).AsDouble();
  }
  void Exec(const std::string& Sql) { FSession.Connection().ExecSQL(Sql); }
  // The group's ID goes into the eighth value, while the outlet number, issuer and branch
  // positions stay 0. AddOutlets does the reverse: it fills those three and puts -1 in the eighth.
  void AddGroups() {
    auto groups = FDb->OpenQuery("SELECT ID, NAME FROM POS_GROUP ORDER BY ID");
    while (groups->Next())
      FRows->AppendRecord({"+", VarToStr(groups->Value(1)), 0, groups->Value(1), "", 0, 0, groups->Value(0), 0});
  }
  void AddOutlets() {
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "",
                           outlets->Value(0), outlets->Value(1), -1, 0});
  }
  // SetOptions runs before Prepare, so what a test sets on the module is known when the rows are
  // built. FReport holds the report's interface; use the returned plain pointer only while FReport
  // still holds it.
  template <class T, class Options>
  T* Make(bool ByGroup, Options SetOptions) {
    auto* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", FRows.get());
    FReport = module->GetInterface();
    FReport->SetQuiet(true);
    SetOptions(module);
    module->SetByGroup(ByGroup);
    module->SetTitle("Оборот");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return module;
  }
  // Leaves the dataset at its end, so a caller that walks the rows afterwards has to start with
  // First again.
  static double Sum(TDataSet* DataSet, const std::string& Field) {
    double total = 0;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) total += DataSet->FieldByName(Field)->AsFloat();
    return total;
  }
  // Empty cells are left out of the map, so a key's presence means the cell is filled, and at() on
  // a blank one throws and fails the test. Keys sort by row and then column, so a loop over the
  // map goes down the sheet.
  std::map<std::pair<int, int>, std::string> Save(const std::string& Name) {
    const std::string file = TestHostFolder() + "/" + Name + ".xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    TWorkbook book;
    book.LoadFromFile(file);
    TWorksheet& sheet = book.Sheet(0);
    std::map<std::pair<int, int>, std::string> cells;
    for (int row = 1; row <= sheet.LastRow(); ++row)
      for (int col = 1; col <= 18; ++col) {
        const std::string text = VarToStr(XLValueToVariant(sheet.Value(row, col)));
        if (!text.empty()) cells[{row, col}] = text;
      }
    return cells;
  }

  TScriptedMessageBoxes FBoxes;
  IEXLReportDMPtr FReport;
};

// The listed client groups' members' turnover at each outlet group; a group
// not listed takes no row; an outlet group without turnover no number.
TEST_F(OutletGroupsShiftsTest, ClientGroupsTakeTheirMembersTurnoverAtEachOutletGroup) {
  AddGroups();
  // This row's group ID is meant to match no outlets. ItemNo is compared below with the number of
  // groups that have servicings, so the row must not take a number.
  FRows->AppendRecord({"+", "Пустая", 0, "Пустая", "", 0, 0, 999999, 0});
  const int listed = int(Scalar("SELECT MIN(ID) FROM CLIENT_GROUP"));
  // Rows of this type left in the table would widen the selection beyond the single group inserted
  // next.
  Exec("DELETE FROM X$TEMP_SECONDARY_ID WHERE TYPE = 'REP_GROUP_CLIENT'");
  // WHO is stored as SID beside the ID, the same pair by which the control query matches a group
  // to a servicing.
  Exec("INSERT INTO X$TEMP_SECONDARY_ID (TYPE, ID, SID) SELECT 'REP_GROUP_CLIENT', ID, WHO FROM CLIENT_GROUP WHERE ID = " +
       std::to_string(listed));
  auto* m = Make<TEXLGroupPosGroupClientDM>(true, [](TEXLGroupPosGroupClientDM*) {});
  // The joins count a servicing once for each outlet group its outlet is in: 100 at an outlet of
  // two groups adds 200, as the report shows it under both.
  const double expected =
      Scalar("SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = "
             "v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN CLIENT_GROUP_ITEM ci ON ci.ID_CLIENT = v.ID_CLIENT JOIN "
             "CLIENT_GROUP g ON g.ID = ci.ID_GROUP AND g.WHO = v.WHO WHERE g.ID = " + std::to_string(listed) +
             " AND v.DATEOF >= :B AND v.DATEOF <= :E");
  // With a zero here an empty report would pass the comparison of sums.
  ASSERT_NE(expected, 0);
  EXPECT_NEAR(Sum(m->DS, "SUMPRICE"), expected, 0.01);
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
    EXPECT_EQ(m->DS->FieldByName("ID_GROUP_CLIENT")->AsInteger(), listed);
  EXPECT_EQ(m->ItemNo, int(Scalar("SELECT COUNT(DISTINCT gi.ID_GROUP) FROM V_SERVICING_TRN v JOIN POS_GROUP_ITEM gi ON "
                                  "gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS JOIN CLIENT_GROUP_ITEM ci ON "
                                  "ci.ID_CLIENT = v.ID_CLIENT JOIN CLIENT_GROUP g ON g.ID = ci.ID_GROUP AND g.WHO = v.WHO "
                                  "WHERE g.ID = " + std::to_string(listed) + " AND v.DATEOF >= :B AND v.DATEOF <= :E")));
  const auto cells = Save("groups");
  // Stays at -1 when the sheet has no total line, so that case does not look like a total of zero.
  double total = -1;
  for (const auto& [at, text] : cells)
    if (text == "Итого по отчету") total = Number(cells.at({at.first, 9}));
  EXPECT_NEAR(total, expected, 0.01);
}

// Shifts: own clients only (2) or with the other issuers' (3); the totals
// go by service and both prices; the flags are cleared.
TEST_F(OutletGroupsShiftsTest, ShiftTurnoverTakesTheClientsAskedAndTotalsByServiceAndPrices) {
  AddOutlets();
  // With no names listed the report is not narrowed by client, so the sums below can be taken over
  // all clients of the kind asked.
  Exec("DELETE FROM X$TEMP_CLIENT_NAME WHERE TYPE = 'REP_POS_TRN_WRLPR_CL'");
  for (int select : {2, 3}) {
    SCOPED_TRACE(select);
    auto* m = Make<TEXLPOSClntSrvWorkline>(false, [select](TEXLPOSClntSrvWorkline* x) { x->SelectType = select; });
    // For 2 the query gets the extra condition IS_OWN = 1 on the client's issuer; for 3 it takes
    // every issuer.
    const double expected = Scalar(
        "SELECT COALESCE(SUM(v.AFTER_SUMPRICE), 0) FROM V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN "
        "EMITENT ce ON ce.ID = c.ID_EMITENT WHERE v.DATEOF >= :B AND v.DATEOF <= :E" +
        std::string(select == 2 ? " AND ce.IS_OWN = 1" : ""));
    EXPECT_NEAR(Sum(m->DS, "SUMPRICE"), expected, 0.01);
    const auto cells = Save("shifts" + std::to_string(select));
    int caption = 0;
    double report = 0, totals = 0;
    for (const auto& [at, text] : cells) {
      EXPECT_NE(at.second, 1) << "flag left at row " << at.first;
      if (text == "Итого по отчету") report = Number(cells.at({at.first, 17}));
      if (text == "Итого по услугам:") caption = at.first;
    }
    // The walk below starts one row under the caption, so without a caption it would begin at the
    // top of the sheet.
    ASSERT_GT(caption, 0);
    int lines = 0;
    // The block ends at the first row with column 9 empty: a caption in row 50 and filled cells in
    // rows 51 to 53 give three lines.
    for (int row = caption + 1; cells.count({row, 9}); ++row, ++lines) totals += Number(cells.at({row, 17}));
    EXPECT_NEAR(report, expected, 0.01);
    EXPECT_NEAR(totals, expected, 0.01);
    // A service sold at two different prices counts as two lines, because the outlet price and the
    // final price are both part of the key.
    EXPECT_EQ(lines, int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT v.ID_SERVICE, v.POS_PRICE, v.AFTER_PRICE FROM "
                                "V_SERVICING_TRN v JOIN CLIENT c ON c.ID = v.ID_CLIENT JOIN EMITENT ce ON ce.ID = "
                                "c.ID_EMITENT WHERE v.DATEOF >= :B AND v.DATEOF <= :E" +
                                std::string(select == 2 ? " AND ce.IS_OWN = 1" : "") + ") t")));
    // Lets go of this pass's report before the next pass builds another on the same session and
    // rows.
    FReport = nullptr;
  }
  // A client picked by kind and name keeps only that client's servicings.
  const std::string name = VarToStr(FSession.Connection().Scalar(
      "SELECT c.NAME FROM CLIENT c JOIN TRN t ON t.ID_CLIENT = c.ID ORDER BY t.ID LIMIT 1", {}));
  // The kind is written as 2 where WHO is 1 and as 3 otherwise. If several clients share the name,
  // each of them is inserted.
  Exec("INSERT INTO X$TEMP_CLIENT_NAME (TYPE, ID, NAME) SELECT 'REP_POS_TRN_WRLPR_CL', CASE WHEN WHO = 1 THEN 2 ELSE 3 "
       "END, NAME FROM CLIENT WHERE NAME = '" + name + "'");
  // Type 3 brings in clients of every issuer, so the name list is what narrows the rows here.
  auto* m = Make<TEXLPOSClntSrvWorkline>(false, [](TEXLPOSClntSrvWorkline* x) { x->SelectType = 3; });
  // The loop below checks nothing on an empty dataset, so that case has to fail first.
  ASSERT_FALSE(m->DS->IsEmpty());
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) EXPECT_EQ(m->DS->FieldByName("CLIENT_NAME")->AsString(), name);
}

}  // namespace
