// Crediting at outlets and first card creditings over the demo database:
// the operation kinds and options reach the procedure, the rows and the
// per-service totals agree with the creditings, and the sheets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "DBClient.h"
#include "DemoDatabase.h"
#include "EXLCreditingRep.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "SysUtils.h"
#include "OutletReportTest.h"
#include "TestHostFolder.h"
#include "Workbook.h"
#include "uINIConfig.h"

namespace {

// The function-local static is built on the first call and then shared by the tests in this file,
// so a test that changed rows would also change what the later ones count.
const TTestDatabase& Database() {
  static const TTestDatabase db("odcrediting", 30, 9);
  return db;
}

using OutletReportTest::Begin;
using OutletReportTest::End;
using OutletReportTest::Number;

// Make builds and prepares a report, leaving its interface in FReport and handing back the module
// for a look at its data sets. Save then writes that same report to disk and reads the workbook
// back as text. A test that prepares several reports resets FReport at the end of each pass and
// does not touch the old module pointer afterwards.
class OutletCreditingTest : public OutletReportTest::TFixture {
 protected:
  OutletCreditingTest() : TFixture(Database()) {}
  // Binds B and E to each query, so the SQL passed in has to name both. Callers compare with >=
  // and <=, which includes both ends of the period.
  double Scalar(const std::string& Sql) {
    return FDb->Scalar(Sql, {{"B", double(Begin)}, {"E", double(End)}}).AsDouble();
  }
  // The options, the grouping and the period are all set before Prepare, because the tests read
  // the procedure's parameters and the filled rows as soon as this returns.
  template <class T, class Options>
  T* Make(Options SetOptions, bool ByGroup = false) {
    auto* module = TEXLBaseMGComReportDM::CreateEx<T>(nullptr, &FSession, "ZK", FRows.get());
    FReport = module->GetInterface();
    FReport->SetQuiet(true);
    SetOptions(module);
    module->SetByGroup(ByGroup);
    module->SetTitle("Кредитование на ТО");
    FReport->SetPeriod(Begin, End);
    FReport->Prepare();
    return module;
  }
  // Moves the data set's cursor and leaves it at the end, so a caller that needs a current record
  // has to position it again. An empty set gives 0.
  static double Sum(TDataSet* DataSet, const std::string& Field) {
    double total = 0;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) total += DataSet->FieldByName(Field)->AsFloat();
    return total;
  }
  // The result is keyed by row and column, both counted from 1, and holds only non-empty cells of
  // the first 15 columns. So count() tells whether a cell is filled, while at() throws on an empty
  // one.
  std::map<std::pair<int, int>, std::string> Save(const std::string& Name, TWorksheet** Kept = nullptr) {
    const std::string file = TestHostFolder() + "/" + Name + ".xlsx";
    EXPECT_TRUE(FReport->SaveToFile(file));
    // Replacing the workbook destroys the previous one, so a sheet pointer handed out through Kept
    // is good only until the next Save.
    FBook = std::make_unique<TWorkbook>();
    FBook->LoadFromFile(file);
    TWorksheet& sheet = FBook->Sheet(0);
    if (Kept) *Kept = &sheet;
    std::map<std::pair<int, int>, std::string> cells;
    for (int row = 1; row <= sheet.LastRow(); ++row)
      for (int col = 1; col <= 15; ++col) {
        const std::string text = VarToStr(XLValueToVariant(sheet.Value(row, col)));
        if (!text.empty()) cells[{row, col}] = text;
      }
    return cells;
  }

  TScriptedMessageBoxes FBoxes;
  std::unique_ptr<TWorkbook> FBook;
  IEXLReportDMPtr FReport;
};

// The four flags choose the operation kinds; debits count negative.
TEST_F(OutletCreditingTest, TheOperationKindsChooseTheRows) {
  Outlets(false);
  struct TCase {
    const char* Kinds;
    const char* Types;
  };
  // The first two flags together stand for types 15 and 18, the last two for 17 and 19. With no
  // flag set the list is just 0, which keeps the SQL well formed while naming none of the four
  // types.
  for (const TCase c : {TCase{"1100", "15, 18"}, TCase{"0011", "17, 19"}, TCase{"1111", "15, 17, 18, 19"},
                        TCase{"0000", "0"}}) {
    SCOPED_TRACE(c.Kinds);
    auto* m = Make<TEXLCrediting>([&](TEXLCrediting* x) { x->TrnKinds = c.Kinds; });
    const std::string where =
        " FROM POS_CREDITING WHERE TYPE_TRN IN (" + std::string(c.Types) + ") AND DATEOF >= :B AND DATEOF <= :E";
    EXPECT_EQ(m->DS->RecordCount(), int(Scalar("SELECT COUNT(*)" + where)));
    // Types 18 and 19 are stored with a positive sum and negated here: a top-up of 100 and a debit
    // of 30 must come out as 70. COALESCE is needed because SUM over no rows is null, not 0.
    EXPECT_NEAR(Sum(m->DS, "SUMPRICE"),
                Scalar("SELECT COALESCE(SUM(CASE WHEN TYPE_TRN IN (18, 19) THEN -SUMPRICE ELSE SUMPRICE END), 0)" + where),
                0.01);
    EXPECT_NEAR(Sum(m->cdsSrvTotal, "SUMPRICE"), Sum(m->DS, "SUMPRICE"), 0.01);
    EXPECT_EQ(m->spCrediting->ParamByName("P_TYPE_TRN")->AsString(), c.Kinds);
    FReport = nullptr;
  }
}

// The sort codes, the emission columns, the own-branch cards and the outlet's address.
TEST_F(OutletCreditingTest, TheOptionsReachTheProcedureAndTheRows) {
  const std::string codes[] = {"DATE_CARD", "CARD_DATE", "OPER_DATE_CARD", "OPER_CARD_DATE", "CARD_OPER_DATE",
                               "DATE_OPER_CARD"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TEXLCrediting::OrderCode(i), codes[i]);
  // The codes end at index 5; an index past them gives an empty code.
  EXPECT_EQ(TEXLCrediting::OrderCode(6), "");
  Outlets(false);
  auto* m = Make<TEXLCrediting>([](TEXLCrediting* x) {
    x->TrnKinds = "1100";
    // An index into the codes above, so 1 must arrive at the procedure as CARD_DATE.
    x->CreditOrder = 1;
    x->ShowEmission = true;
    x->ShowPosAddress = true;
    x->OwnFilialCards = 1;
  });
  EXPECT_EQ(m->spCrediting->ParamByName("P_ORDER")->AsString(), "CARD_DATE");
  // Own-branch cards are those whose client belongs to the same branch as the outlet, hence the
  // two joins. The outlet is matched by issuer and number together, not by number alone.
  EXPECT_EQ(m->DS->RecordCount(),
            int(Scalar("SELECT COUNT(*) FROM POS_CREDITING a JOIN CLIENT c ON c.ID = a.ID_CLIENT JOIN POS p ON "
                       "p.ID_EMITENT = a.ID_EMITENT AND p.ID_POS = a.ID_POS WHERE a.TYPE_TRN IN (15, 18) AND "
                       "c.ID_FILIAL = p.ID_FILIALA AND a.DATEOF >= :B AND a.DATEOF <= :E")));
  // Without rows the loop below would check nothing and still pass.
  ASSERT_FALSE(m->DS->IsEmpty());
  int withEmission = 0;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    // Adds 1 for a filled field and 0 for an empty one. Some rows may lack the emission data, so
    // one filled row is enough, whereas the address is required on each row.
    withEmission += !m->DS->FieldByName("CARDOPERGRAFNUM")->AsString().empty();
    EXPECT_FALSE(m->DS->FieldByName("POS_ADDRESS")->AsString().empty());
  }
  EXPECT_GT(withEmission, 0);
}

// The workbook: one totals row per service, the flags cleared, the
// emission columns hidden without them, the terminal band by terminals only.
TEST_F(OutletCreditingTest, TheSheetsTotalPerServiceAndDropTheTerminalsWhenAsked) {
  Outlets(false);
  for (int groupBy : {0, 1}) {
    SCOPED_TRACE(groupBy);
    auto* m = Make<TEXLCrediting>([groupBy](TEXLCrediting* x) {
      x->TrnKinds = "1100";
      x->SetGroupBy(groupBy);
    });
    EXPECT_EQ(m->exlrptMain->TemplSheet(), groupBy == 1 ? "Crediting_srv" : "Crediting");
    TWorksheet* sheet = nullptr;
    const auto cells = Save("crediting" + std::to_string(groupBy), &sheet);
    int terminals = 0, totalsRow = 0;
    double footers = 0;
    // The map runs by row and then by column, and holds no empty cells, so a key with column 1 is
    // by itself proof of a flag left behind.
    for (const auto& [at, text] : cells) {
      EXPECT_NE(at.second, 1) << "flag left at row " << at.first;
      // rfind with position 0 can match only at the start of the text, which makes it a prefix
      // test; the name after the prefix varies.
      terminals += text.rfind("Терминал ", 0) == 0;
      if (text.rfind("Итого по услуге ", 0) == 0) footers += Number(cells.at({at.first, 11}));
      if (text == "Итого по услугам:") totalsRow = at.first;
    }
    EXPECT_EQ(terminals > 0, groupBy == 0);
    EXPECT_NEAR(footers, Sum(m->DS, "SUMPRICE"), 0.01);
    // Stops the test when the caption is missing, since the loop below would otherwise start from
    // row 1 and add up unrelated cells.
    ASSERT_GT(totalsRow, 0);
    double totals = 0;
    // The block of totals has no closing mark: it is read downwards until column 9 is empty,
    // taking the sums from column 11.
    for (int row = totalsRow + 1; cells.count({row, 9}); ++row) totals += Number(cells.at({row, 11}));
    EXPECT_NEAR(totals, Sum(m->DS, "SUMPRICE"), 0.01);
    EXPECT_EQ(sheet->Range("M1").ColumnWidth(), 0);
    FReport = nullptr;
  }
}

// First creditings: per terminal the new cards and their sum. A crediting
// is a top-up (of the card or its account): a first movement that took
// money off is none.
TEST_F(OutletCreditingTest, FirstCreditingsCountTheNewCards) {
  Outlets(false);
  auto* m = Make<TEXLCreditPOS>([](TEXLCreditPOS*) {});
  // Makes sure the data holds first movements that are debits. Without them the checks below would
  // pass even if the report counted such movements.
  ASSERT_GT(Scalar("SELECT COUNT(*) FROM POS_CREDITING WHERE IS_FIRST = 1 AND TYPE_TRN IN (18, 19) AND DATEOF >= :B "
                   "AND DATEOF <= :E"),
            0);
  // The counts are compared as doubles; a tolerance of 0.5 still fails on a difference of a single
  // card.
  EXPECT_NEAR(Sum(m->DS, "NEW_CARD"),
              Scalar("SELECT COUNT(*) FROM POS_CREDITING WHERE IS_FIRST = 1 AND TYPE_TRN IN (15, 17) AND DATEOF >= :B "
                     "AND DATEOF <= :E"),
              0.5);
  EXPECT_NEAR(Sum(m->DS, "AMOUNT"),
              Scalar("SELECT COALESCE(SUM(SUMPRICE), 0) FROM POS_CREDITING WHERE IS_FIRST = 1 AND TYPE_TRN IN (15, 17) "
                     "AND DATEOF >= :B AND DATEOF <= :E"),
              0.01);
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) EXPECT_GE(m->DS->FieldByName("AMOUNT")->AsFloat(), 0);
  const auto cells = Save("first");
  // Starts at -1 so that a missing caption fails the comparison: the amounts were just shown to be
  // non-negative, so their sum cannot be -1.
  double total = -1;
  for (const auto& [at, text] : cells)
    if (text == "Итого по отчету") total = Number(cells.at({at.first, 5}));
  EXPECT_NEAR(total, Sum(m->DS, "AMOUNT"), 0.01);
}

}  // namespace
