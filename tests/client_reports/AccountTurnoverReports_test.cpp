// The account turnover reports over a demo database with three active
// services (money, АИ-92, АИ-95) and a fixture firm of known account
// changes: the records each module keeps, the options that choose them and
// the service columns of the sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ClientReportTest.h"
#include "DemoDatabase.h"
#include "EXLAccountRep.h"
#include "MessageBoxService.h"
#include "Ora.h"
#include "Workbook.h"
#include "uComFunctions.h"
#include "uEXLAmountClientBalance.h"
#include "uEXLAmountClientBalance2.h"
#include "uEXLAmountClientBalance3.h"
#include "uEXLAmountClientSumBalance2.h"
#include "uEXLClientBalanceTurnover.h"

namespace fs = std::filesystem;

namespace {

constexpr int Fixture = 950;
using TRows = std::vector<std::vector<std::string>>;

// Money: 300 paid before the period, 1000, 500 and 200 within it. АИ-92
// (2): 20 before, +100, -30 and a postponed +10 within; АИ-95 (3): a
// correction of +40; ДТ (5, made inactive): +70.
const TTestDatabase& AccountDatabase() {
  static const TTestDatabase db("accountreports", 6, 11);
  static const bool prepared = [] {
    auto c = db.Connect();
    c->ExecSQL("UPDATE SERVICE SET RACTIVE = 0 WHERE ID > 3");
    c->ExecSQL("INSERT INTO CLIENT (ID, WHO, ID_EMITENT, ID_FILIAL, NAME, INN, IN_WORK, CLIENTTYPE) "
               "SELECT 950, 1, ID_EMITENT, ID_FILIAL, 'Фирма со счетами', '7700000950', 1, 0 FROM CLIENT WHERE ID = 1");
    int id = 95000;
    for (auto [y, m, d, amount, pay] : {std::tuple{2023, 12, 1, 300, 1}, {2024, 1, 10, 1000, 1}, {2024, 1, 11, 500, 2},
                                        {2024, 2, 1, 200, 1}})
      c->ExecSQL("INSERT INTO PAYMENT (ID, ID_CLIENT, DATEOF, ID_SERVICE, ID_PAY, AMOUNT, DOC_NUM) "
                 "VALUES (:ID, 950, :D, 1, :PAY, :A, 'П')",
                 {{"ID", Variant(++id)}, {"D", Variant(TDateTime(EncodeDate(y, m, d)))}, {"PAY", Variant(pay)},
                  {"A", Variant(amount)}});
    for (auto [y, m, d, service, mark, amount, kind, why] :
         {std::tuple{2023, 12, 1, 2, 1, 20, 0, 1}, {2024, 1, 5, 2, 1, 100, 0, 1}, {2024, 1, 20, 2, -1, 30, 0, 1},
          {2024, 2, 10, 3, 1, 40, 1, 3}, {2024, 2, 15, 2, 1, 10, 2, 1}, {2024, 2, 20, 5, 1, 70, 0, 1}})
      c->ExecSQL("INSERT INTO ACCOUNT_MOVE (ID, ID_CLIENT, ID_SERVICE, DATEOF, MARK, AMOUNT, PRICE, KIND, OPERATION) "
                 "VALUES (:ID, 950, :S, :D, :M, :A, 50, :K, :O)",
                 {{"ID", Variant(++id)}, {"S", Variant(service)}, {"D", Variant(TDateTime(EncodeDate(y, m, d)))},
                  {"M", Variant(mark)}, {"A", Variant(amount)}, {"K", Variant(kind)}, {"O", Variant(why)}});
    return true;
  }();
  (void)prepared;
  return db;
}

class AccountTurnoverReportsTest : public TClientReportTest {
 protected:
  void SetUp() override {
    OpenHost(AccountDatabase());
    NewGrid();
    Grid->AppendRecord({Variant(Fixture), Variant("Фирма со счетами"), Variant("Название для отчетов"),
                        Variant("7700000950"), Variant(""), Variant(""), Variant(1), Variant("+")});
    Grid->First();
  }


  TScriptedMessageBoxes Boxes;
};

// Report 2 on the АИ-92 account: the opening line always stays, the running
// sums follow the kept lines only.
TEST_F(AccountTurnoverReportsTest, AccountLinesKeptByKindWithRunningSums) {
  struct TCase {
    bool Add, Disc;
    TRows Lines;  // MARK, SUMPRICE, Amount_Add, Amount_Disc
  };
  const TCase cases[] = {
      {true, true, {{"-2", "20", "0", "0"}, {"1", "100", "100", "0"}, {"-1", "30", "100", "30"}, {"1", "10", "110", "30"}}},
      {true, false, {{"-2", "20", "0", "0"}, {"1", "100", "100", "0"}, {"1", "10", "110", "0"}}},
      {false, false, {{"-2", "20", "0", "0"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Add) + std::to_string(c.Disc));
    TEXLAmountClientBalance* m = Make<TEXLAmountClientBalance>([&](auto& r) {
      r.ShowAdd = c.Add;
      r.ShowDisc = c.Disc;
    });
    TRows lines;
    for (const auto& row : Rows(m->DS, {"ID_CURRENCY", "MARK", "SUMPRICE", "Amount_Add", "Amount_Disc"}))
      if (row[0] == "2") lines.push_back({row.begin() + 1, row.end()});
    EXPECT_EQ(lines, c.Lines);
  }
  // The money account opens with what was paid before and the correction
  // of АИ-95 counts only when asked for.
  TEXLAmountClientBalance* m = Make<TEXLAmountClientBalance>([](auto& r) { r.ShowAdd = r.ShowDisc = true; });
  ASSERT_TRUE(m->DS->Locate("ID_CURRENCY;MARK", VarArrayOf({Variant(1), Variant(-2)})));
  EXPECT_EQ(m->DS->FieldByName("SUMPRICE")->AsFloat(), 300);
  EXPECT_FALSE(m->DS->Locate("ID_CURRENCY;MARK", VarArrayOf({Variant(3), Variant(1)})));
  m = Make<TEXLAmountClientBalance>([](auto& r) { r.ShowAdd = r.WithAccountCorrect = true; });
  EXPECT_TRUE(m->DS->Locate("ID_CURRENCY;MARK", VarArrayOf({Variant(3), Variant(1)})));
}

// Report 12: money lines carry the signed amount, service lines one block;
// the inactive service's line is left out; the lines are numbered by date
// when the sheet is built.
TEST_F(AccountTurnoverReportsTest, ServiceBlocksOfTheSingleChanges) {
  TdmEXLAmountClientBalance2* m = Make<TdmEXLAmountClientBalance2>([](auto& r) { r.ShowAdd = r.ShowDisc = true; });
  std::unique_ptr<TWorkbook> book = Saved("blocks");
  EXPECT_EQ(Rows(m->DS, {"NUM", "FILLCUR", "REFILL_1", "DISCRD_1", "PRICE_1", "REFILL_2"}),
            (TRows{{"1", "", "100", "", "50", ""},
                   {"2", "1000", "", "", "", ""},
                   {"3", "500", "", "", "", ""},
                   {"4", "", "", "30", "50", ""},
                   {"5", "200", "", "", "", ""},
                   {"6", "", "", "", "", "40"},
                   {"7", "", "10", "", "50", ""}}));
  // Two goods services: blocks G:K and L:P, the totals at Q.
  const TWorksheet& sheet = book->Sheet(0);
  EXPECT_EQ(sheet.Value(7, 7).String(), "АИ-92");
  EXPECT_EQ(sheet.Value(7, 12).String(), "АИ-95");
  EXPECT_EQ(sheet.Value(7, 17).String(), "Итого");
  // Only postponed top-ups; no postponed ones at all.
  m = Make<TdmEXLAmountClientBalance2>([](auto& r) {
    r.ShowAdd = true;
    r.Postponed = -1;
  });
  EXPECT_EQ(Rows(m->DS, {"DISCRD_1", "REFILL_1"}), (TRows{{"", "10"}}));
  m = Make<TdmEXLAmountClientBalance2>([](auto& r) {
    r.ShowAdd = true;
    r.Postponed = 0;
    r.Correct = 0;
  });
  EXPECT_EQ(Rows(m->DS, {"REFILL_1"}), (TRows{{"100"}, {""}, {""}, {""}}));
}

// Report 13: one line per client with the totals as the database signs
// them; a total of 0 stays empty.
TEST_F(AccountTurnoverReportsTest, ClientTotalsPerServiceLeaveZeroEmpty) {
  TdmEXLAmountClientSumBalance2* both =
      Make<TdmEXLAmountClientSumBalance2>([](auto& r) { r.ShowAdd = r.ShowDisc = true; });
  EXPECT_EQ(Rows(both->DS, {"NUM", "INN", "FILLCUR", "FILL_1", "SUMM_1", "FILL_2"}),
            (TRows{{"1", "7700000950", "1700", "80", "4000", "40"}}));
  TdmEXLAmountClientSumBalance2* out = Make<TdmEXLAmountClientSumBalance2>([](auto& r) { r.ShowDisc = true; });
  EXPECT_EQ(Rows(out->DS, {"FILLCUR", "FILL_1", "SUMM_1", "FILL_2"}), (TRows{{"", "-30", "-1500", ""}}));
}

// Report 19: the three payments in a row are one line from the first to
// the last, between the balances at the period's ends.
TEST_F(AccountTurnoverReportsTest, ConsecutivePaymentsMergeIntoOneRun) {
  TdmEXLAmountClientBalance3* m = Make<TdmEXLAmountClientBalance3>();
  const TRows lines = Rows(m->DS_2, {"OPERATION", "SUMPRICE", "BALANCE_IN", "BALANCE_OUT"});
  EXPECT_EQ(lines, (TRows{{"Пополнение счета", "1700", "300", "2000"}}));
  m->DS_2->First();
  const std::string moments = m->DS_2->FieldByName("DATEOF")->AsString();
  EXPECT_NE(moments.find("10.01.2024"), std::string::npos) << moments;
  EXPECT_NE(moments.find(" - 01.02.2024"), std::string::npos) << moments;
  EXPECT_TRUE(m->DS->IsEmpty());
}

// Report 64: every active service has a block, money first; the reasons
// choose the changes.
TEST_F(AccountTurnoverReportsTest, ChangesByReasonInTheirServicesBlock) {
  struct TCase {
    std::string Operations;
    TRows Lines;  // REFILL_1, DISCRD_1, REFILL_2, DISCRD_2, REFILL_3
  };
  const TCase cases[] = {
      {"3", {{"", "", "", "", "40"}}},
      {"2", {{"500", "", "", "", ""}}},
      {"", {{"", "", "100", "", ""}, {"1000", "", "", "", ""}, {"500", "", "", "", ""}, {"", "", "", "30", ""},
            {"200", "", "", "", ""}, {"", "", "", "", "40"}, {"", "", "10", "", ""}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Operations);
    TdmEXLClientBalanceTurnover* m =
        Make<TdmEXLClientBalanceTurnover>([&](auto& r) { r.Operations = c.Operations; });
    EXPECT_EQ(Rows(m->DS, {"REFILL_1", "DISCRD_1", "REFILL_2", "DISCRD_2", "REFILL_3"}), c.Lines);
  }
}

// Report 10 with three active services keeps three column pairs, the note
// moved next to them; without detail only the client's totals are built.
TEST_F(AccountTurnoverReportsTest, AccountPairsOfTheActiveServicesOnly) {
  Make<TEXLAccount>();
  std::unique_ptr<TWorkbook> detailed = Saved("account");
  const TWorksheet& sheet = detailed->Sheet(0);
  EXPECT_EQ(sheet.Name(), "Account");
  EXPECT_EQ(sheet.Value(7, 6).String(), "Рубли");
  EXPECT_EQ(sheet.Value(7, 10).String(), "АИ-95");
  EXPECT_EQ(sheet.Value(6, 12).String(), "Прим.");
  Make<TEXLAccount>([](auto& r) { r.Detail = false; });
  std::unique_ptr<TWorkbook> brief = Saved("brief");
  const TWorksheet& totals = brief->Sheet(0);
  EXPECT_EQ(totals.Name(), "AccountShort");
  int footers = 0;
  for (int row = 9; row <= totals.LastRow(); ++row) {
    EXPECT_FALSE(totals.Value(row, 1).IsNumber()) << row;  // no line of a change
    if (totals.Value(row, 1).IsString() && totals.Value(row, 1).String() == "Итого по клиенту") {
      ++footers;
      EXPECT_EQ(totals.Value(row, 6).Number(), 1700);
      EXPECT_EQ(totals.Value(row, 8).Number(), 110);
    }
  }
  EXPECT_EQ(footers, 1);
}

}  // namespace
