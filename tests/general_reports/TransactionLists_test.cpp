// Reports 20, 26 and 42 over the demo database: one row per transaction of
// every checked client, against the servicings; report 26 by its invoice
// mode (with an invoice, without, all with the invoiced rows coloured);
// report 42 over the online cards only.
#include "EXLComTrnReport2.h"
#include "EXLServicingInvoiceTrn.h"
#include "GeneralReportsFixture.h"
#include "uEXLOnlineTypesTurnoverTrn.h"

namespace {

constexpr int ColA = 1, ColN = 14, ColO = 15, ColQ = 17;

class TransactionListTest : public GeneralReportTest {
 protected:
  // The extra condition is glued to the end of the statement, so it has to begin with a space and
  // AND. The period is half-open: 1 January 2025 itself is out.
  int Count(double client, const std::string& more = "") {
    return FDb
        ->Scalar("SELECT COUNT(*) FROM V_SERVICING_TRN WHERE ID_CLIENT = :C AND DATEOF >= :B AND DATEOF < :E" + more,
                 {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}})
        .AsInteger();
  }
  // IN counts a transaction once, even if INVOICE_TRN names it several times.
  static std::string Invoiced() {
    return " AND ID IN (SELECT ID_TRN FROM INVOICE_TRN)";
  }
};

TEST_F(TransactionListTest, ServicingTurnover2ListsEveryTransaction) {
  // With all services listed, the expected counts below need no service condition.
  ListServices("C$_REP_POS_SRVS_LIST", AllServices());
  Check({2, 4});
  auto* module = Make<TEXLComTrnReportDM2>();
  Prepare("Оборот по обслуживанию-2");
  EXPECT_EQ(module->DS->RecordCount(), Count(ClientID(2)) + Count(ClientID(4)));
  module->DS->First();
  EXPECT_EQ(module->DS->FieldByName("Name")->AsString(), "[" + VarToStr(ClientID(2)) + "] " + ClientName(2));
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComTrn2");
  // The total row is found by its text, because its position depends on how many transactions are
  // listed.
  const int total = FindRow(sheet, ColA, TranslateAplText(rrstrTotalReport));
  ASSERT_GT(total, 0);
  EXPECT_NEAR(sheet.Value(total, ColQ).Number(), Sum("AFTER_SUMPRICE", ClientID(2)) + Sum("AFTER_SUMPRICE", ClientID(4)),
              0.01);
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 19), "") << row;

  // Current cards only: a withdrawn card's transactions go.
  MakeGrid();
  Check({2, 4});
  module = Make<TEXLComTrnReportDM2>();
  // Set before Prepare, so that the records counted below are already narrowed by it.
  module->CurrentCardsOnly = true;
  Prepare("Оборот по обслуживанию-2");
  EXPECT_EQ(module->DS->RecordCount(), Count(ClientID(2), " AND DATA_IZYATIYA IS NULL") +
                                           Count(ClientID(4), " AND DATA_IZYATIYA IS NULL"));
}

// Mode 0: the invoiced transactions; 1: the others, the invoice column
// deleted; 2: all, the invoiced rows coloured.
TEST_F(TransactionListTest, InvoiceModes) {
  const double client = ClientID(2);
  struct TCase {
    int Mode;
    int Rows;
  };
  // Modes 0 and 1 split the rows of mode 2: of 10 transactions with 3 invoiced they expect 3, 7
  // and 10. NOT IN would match nothing if the subquery returned a NULL, which the second assertion
  // below would catch.
  const std::vector<TCase> cases{{0, Count(client, Invoiced())},
                                 {1, Count(client, " AND ID NOT IN (SELECT ID_TRN FROM INVOICE_TRN)")},
                                 {2, Count(client)}};
  // Both parts must hold rows, or the checks on invoice numbers and colours would compare nothing.
  ASSERT_GT(cases[0].Rows, 0);
  ASSERT_GT(cases[1].Rows, 0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    MakeGrid();
    Check({2});
    auto* module = Make<TEXLServicingInvoiceTrnDM>();
    module->InvoiceTrnMode = c.Mode;
    Prepare("Обслуживания в разрезе счетов-фактур");
    EXPECT_EQ(module->DS->RecordCount(), c.Rows);
    int invoiced = 0;
    for (module->DS->First(); !module->DS->Eof(); module->DS->Next())
      invoiced += !module->DS->FieldByName("INVOICE_NUM")->AsString().empty();
    // Mode 2 lists the others as well, yet has as many invoice numbers as mode 0.
    EXPECT_EQ(invoiced, c.Mode == 1 ? 0 : cases[0].Rows);
    TWorksheet& sheet = Saved("invoices" + std::to_string(c.Mode));
    EXPECT_EQ(sheet.Name(), "ServicingInvoiceTrn");
    const int footer = Footer(sheet, 2);
    ASSERT_GT(footer, 0);
    // Repeats the condition of the mode's row count, so the footer sum is compared over the same
    // transactions.
    const std::string only = c.Mode == 0 ? Invoiced()
                           : c.Mode == 1 ? " AND ID NOT IN (SELECT ID_TRN FROM INVOICE_TRN)"
                                         : "";
    EXPECT_NEAR(sheet.Value(footer, ColN).Number(), Sum("AFTER_SUMPRICE", client, only), 0.01);
    // Row 6 holds the column headings. Once mode 1 has deleted the invoice column, its heading
    // must no longer stand in column O.
    const std::string header = CellText(sheet, 6, ColO);
    EXPECT_EQ(header == TranslateAplText(rrstrInvoce), c.Mode != 1) << header;
    int coloured = 0;
    // Data starts below the headings, at row 7. The mask keeps the low 24 bits of the colour:
    // 55555555 is 0x34FB5E3, which leaves 0x4FB5E3, or 5223907.
    for (int row = 7; row < footer; ++row)
      coloured += sheet.Range("B" + std::to_string(row)).Interior().Color() == (55555555 & 0xFFFFFF);
    EXPECT_EQ(coloured > 0, c.Mode == 2);
  }
}

TEST_F(TransactionListTest, OnlineTypesOverOnlineCardsOnly) {
  Check({1, 2, 3, 4, 5});
  auto* module = Make<TEXLOnlineTypesTurnoverTrn>();
  Prepare("Оборот по обслуживанию по типам online карт");
  int expected = 0;
  // The expected number is added up client by client; a card without an ONLINE_CARDTYPE
  // contributes nothing.
  for (int recNo : {1, 2, 3, 4, 5})
    expected += Count(ClientID(recNo), " AND ID_CARD IN (SELECT ID FROM CARD WHERE ONLINE_CARDTYPE IS NOT NULL)");
  ASSERT_GT(expected, 0);
  EXPECT_EQ(module->DS->RecordCount(), expected);
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "OnlTypesTrnovr_trn");
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 14), "") << row;
}

}  // namespace
