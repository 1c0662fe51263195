// The card turnover over the demo database: the rows by card and service,
// the order of both sorts, the totals by service under every outlet or
// group and under the report, and the columns each mode keeps.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "ExactPeriods.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "OutletReportTest.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uEXLCardTurnover.h"
#include "uINIConfig.h"

namespace {

// Prepares the card turnover report over one demo database, built on first use and shared by the
// tests, saves it to a workbook and checks the cells read back against SQL sums for the same
// period. Each test fills FRows through AddRows, then calls Make, then Save, since Save writes
// whatever report FReport holds. The cells come back as a map keyed by row and column; the tests
// find the footers in it by their captions and walk down the lines under them.
const TTestDatabase& Database() {
  static const TTestDatabase db("odcardturn", 30, 9);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;
using OutletReportTest::Number;

class OutletCardTurnoverTest : public OutletReportTest::TFixture {
 protected:
  OutletCardTurnoverTest() : TFixture(Database()) {}
  // Binds the default period, Begin to End, so its figures match only a report made with Make's
  // default dates.
  double Scalar(const std::string& Sql) {
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}}).AsDouble();
  }
  // Values go in by position. A group's row has its id in the eighth place and 0 for issuer and
  // outlet; an outlet's row has -1 there instead. Rows are appended to what FRows already holds,
  // so a change of mode needs it emptied first.
  void AddRows(bool Groups) {
    if (Groups) {
      auto groups = FDb->OpenQuery("SELECT ID, NAME FROM POS_GROUP ORDER BY ID");
      while (groups->Next())
        FRows->AppendRecord({"+", "[" + VarToStr(groups->Value(0)) + "] " + VarToStr(groups->Value(1)), 0,
                             groups->Value(1), "", 0, 0, groups->Value(0), 0});
      return;
    }
    auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_FILIALA, ID_POS, NAME FROM POS ORDER BY ID_EMITENT, ID_POS");
    while (outlets->Next())
      FRows->AppendRecord({"+", VarToStr(outlets->Value(3)), outlets->Value(2), outlets->Value(3), "",
                           outlets->Value(0), outlets->Value(1), -1, 0});
  }
  // The options, the mode and the period are all set before Prepare, and the tests read DS and the
  // sort fields only after it.
  TEXLCardTurnover* Make(bool ByGroup, bool ShowTotal, int Sort, bool Detail, TDateTime From = Begin,
                         TDateTime To = End) {
    auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLCardTurnover>(nullptr, &FSession, "ZK", FRows.get());
    FReport = m->GetInterface();
    FReport->SetQuiet(true);
    m->ShowTotal = ShowTotal;
    m->Sort = Sort;
    m->DetailByPOS = Detail;
    m->SetByGroup(ByGroup);
    m->SetTitle("Оборот по картам");
    FReport->SetPeriod(From, To);
    FReport->Prepare();
    return m;
  }
  // Blank cells are left out of the map, so a missing key marks the end of a table. FSheet points
  // into FBook, which the next Save replaces.
  std::map<std::pair<int, int>, std::string> Save(const std::string& Name) {
    const std::string file = TestHostFolder() + "/" + Name + ".xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    FSheet = &FBook->Sheet(0);
    std::map<std::pair<int, int>, std::string> cells;
    for (int row = 1; row <= FSheet->LastRow(); ++row)
      for (int col = 1; col <= 12; ++col) {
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

// By outlets: one row per outlet, card and service; each outlet's totals by
// service add up to its total; the report's totals to the quarter; the
// group column goes.
TEST_F(OutletCardTurnoverTest, ByOutletsEveryFooterTotalsItsServices) {
  AddRows(false);
  for (int sort : {0, 1}) {
    SCOPED_TRACE(sort);
    auto* m = Make(false, true, sort, false);
    EXPECT_EQ(m->DS->RecordCount(),
              int(Scalar("SELECT COUNT(*) FROM (SELECT DISTINCT ID_EMITENT, ID_POS, GRAF_NUM, ID_SERVICE FROM "
                         "V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E) t")));
    // The two sorts differ only in the last two keys: card number before service id, or the
    // reverse.
    EXPECT_EQ(m->SortFields(), sort == 0 ? "id_emitent;id_filial;id_pos;Gr_number;id" : "id_emitent;id_filial;id_pos;id;Gr_number");
    const double quarter = Scalar("SELECT SUM(AFTER_SUMPRICE) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND DATEOF <= :E");
    const auto cells = Save("outlets" + std::to_string(sort));
    // Column E is gone: the totals by service sit in G:I; the outlet's total in I.
    int footers = 0;
    for (const auto& [at, text] : cells) {
      EXPECT_NE(at.second, 10) << "the flag column is cleared (K moved to J) at row " << at.first;
      if (at.second != 2 || text.rfind("Итого по ТО [", 0) != 0) continue;
      ++footers;
      const double total = Number(cells.at({at.first, 9}));
      double services = 0;
      // The service lines start three rows under the caption, so a footer in row 40 is summed from
      // row 43 down to the first row with an empty G.
      for (int row = at.first + 3; cells.count({row, 7}); ++row) services += Number(cells.at({row, 9}));
      EXPECT_NEAR(services, total, 0.01) << text;
    }
    // An outlet with no servicing in the period gets no footer, hence the count of outlets that
    // have some.
    EXPECT_EQ(footers, int(Scalar("SELECT COUNT(DISTINCT POS_RID) FROM V_SERVICING_TRN WHERE DATEOF >= :B AND "
                                  "DATEOF <= :E")));
    double report = 0, services = 0;
    int caption = 0;
    for (const auto& [at, text] : cells) {
      if (text == "Итого по отчету") report = Number(cells.at({at.first, 9}));
      if (text == "Итого по услугам:") caption = at.first;
    }
    // Without the caption the sum below would start at row 2 and add up unrelated rows.
    ASSERT_GT(caption, 0);
    // The report's own table starts two rows under its caption, not three as under an outlet.
    for (int row = caption + 2; cells.count({row, 7}); ++row) services += Number(cells.at({row, 9}));
    EXPECT_NEAR(report, quarter, 0.01);
    EXPECT_NEAR(services, quarter, 0.01);
    FReport = nullptr;
  }
}

// By groups without the outlets: no outlet lines, column F hidden, every
// group's totals by service under it; without the report's totals none.
TEST_F(OutletCardTurnoverTest, ByGroupsTheGroupFootersTotalTheirServices) {
  AddRows(true);
  auto* m = Make(true, false, 0, false);
  EXPECT_EQ(m->SortFields(), "id_group;Gr_number;id");
  const auto cells = Save("groups");
  // F is hidden, not deleted, and still counts, so here the service names are in H and the costs
  // in J.
  EXPECT_EQ(FSheet->Range("F1").ColumnWidth(), 0);
  int footers = 0;
  for (const auto& [at, text] : cells) {
    // These two checks stand before the column filter, so they cover every filled cell of the
    // sheet.
    EXPECT_EQ(text.rfind("Итого по ТО", 0), std::string::npos) << text;
    EXPECT_NE(text, "Итого по услугам:");
    if (at.second != 2 || text.rfind("Итого по группе [", 0) != 0) continue;
    ++footers;
    const double total = Number(cells.at({at.first, 10}));
    double services = 0;
    for (int row = at.first + 3; cells.count({row, 8}); ++row) services += Number(cells.at({row, 10}));
    EXPECT_NEAR(services, total, 0.01) << text;
  }
  // Without a footer the sums above would never be compared.
  EXPECT_GT(footers, 0);
}

// Every footer's lines against the servicings and returns of its outlet
// (group) by service, whatever the sort and mode, in a period that starts
// and ends at exact times.
TEST_F(OutletCardTurnoverTest, EveryFooterLineIsItsOutletsServiceTurnover) {
  struct TCase {
    bool ByGroup;
    int Sort;
    bool ShowTotal;
  };
  // Turns the expected sums negative when the own issuer with the lowest id has a nonzero MARK.
  const char* const sign =
      "(SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END FROM EMITENT o "
      "WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1))";
  for (const TCase& c : {TCase{false, 0, true}, TCase{false, 1, false}, TCase{true, 1, true}}) {
    SCOPED_TRACE(std::string(c.ByGroup ? "groups" : "outlets") + ", sort " + std::to_string(c.Sort));
    // AddRows only appends, so the rows of the previous case have to go first.
    FRows->EmptyDataSet();
    AddRows(c.ByGroup);
    Make(c.ByGroup, c.ShowTotal, c.Sort, false, SummerPeriod.Begin, SummerPeriod.End);
    // (footer key, service) -> (quantity, cost), from TRN.
    std::map<std::pair<std::string, std::string>, std::pair<double, double>> want;
    // Builds the same text as the bracketed part of a footer's caption: ID_EMITENT 3, ID_FILIALA 1
    // and ID_POS 12 give "[3, 1, 12]", and group 5 gives "[5]".
    const std::string key = c.ByGroup ? "'[' || gi.ID_GROUP || ']'"
                                      : "'[' || p.ID_EMITENT || ', ' || p.ID_FILIALA || ', ' || p.ID_POS || ']'";
    auto rows = FDb->OpenQuery(
        "SELECT " + key + ", s.NAME, SUM(t.AMOUNT) * " + sign + ", SUM(t.AFTER_SUMPRICE) * " + sign +
            " FROM TRN t JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS"
            " JOIN SERVICE s ON s.ID = t.ID_SERVICE" +
            (c.ByGroup ? " JOIN POS_GROUP_ITEM gi ON gi.ID_EMITENT = t.ID_EMITENT AND gi.ID_POS = t.ID_POS" : "") +
            " WHERE t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF <= :E GROUP BY " + key + ", s.NAME",
        {{"B", Variant(SummerPeriod.Begin)}, {"E", Variant(SummerPeriod.End)}});
    while (rows->Next())
      want[{rows->Value(0).AsString(), rows->Value(1).AsString()}] = {rows->Value(2).AsDouble(),
                                                                     rows->Value(3).AsDouble()};
    ASSERT_FALSE(want.empty());
    const auto cells = Save("footers" + std::to_string(c.ByGroup) + std::to_string(c.Sort));
    const int name = c.ByGroup ? 8 : 7;
    const std::string caption = c.ByGroup ? "Итого по группе [" : "Итого по ТО [";
    size_t lines = 0;
    for (const auto& [at, text] : cells) {
      if (at.second != 2 || text.rfind(caption, 0) != 0) continue;
      // Keeps both brackets: with "[" at position 10 and "]" at 19 the length is 19 - 10 + 1 = 10,
      // the whole of "[3, 1, 12]".
      const std::string footer = text.substr(text.find('['), text.find(']') - text.find('[') + 1);
      for (int row = at.first + 3; cells.count({row, name}); ++row, ++lines) {
        const auto line = want.find({footer, cells.at({row, name})});
        // Has to stop the test here, as the lines below dereference the iterator.
        ASSERT_NE(line, want.end()) << footer << " " << cells.at({row, name});
        EXPECT_NEAR(Number(cells.at({row, name + 1})), line->second.first, 0.001) << footer;
        EXPECT_NEAR(Number(cells.at({row, name + 2})), line->second.second, 0.01) << footer;
      }
    }
    // Each printed line was found among the expected ones, so equal counts show that none is
    // missing, provided no line is printed twice.
    EXPECT_EQ(lines, want.size());
    FReport = nullptr;
  }
}

}  // namespace
