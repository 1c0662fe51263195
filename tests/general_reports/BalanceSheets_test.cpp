// GeneralDesk's client totals for two periods, turnover-balance sheet and
// settlement check over the demo database: the sheet each option set
// chooses, rows of both periods that agree with one another and with the
// balance model, the correction of a closing balance by the online
// turnover, the columns the options delete, and the service columns of the
// settlement check.
#include <map>

#include "EXLCheckSettlementRep.h"
#include "EXLTotalBalanceForPeriod.h"
#include "ExactPeriods.h"
#include "GeneralReportsFixture.h"
#include "uEXLComDailyCardPurseBalance.h"
#include "uEXLComRepBonusOfCard.h"
#include "uEXLSaldoForPeriod.h"

namespace {

class BalanceSheetsTest : public GeneralReportTest {
 protected:
  // Report 14 with the constructor's two options, for 2024 (period 1) and
  // the given second period.
  TEXLTotalBalanceForPeriodDM* MakeTwoPeriods(bool totalOnly, bool plusSelect, TDateTime begin2, TDateTime end2) {
    auto* module = CreateComponent<TEXLTotalBalanceForPeriodDM>(nullptr, &FSession, "ZK", FGrid.get(), 0, 0, 0,
                                                                totalOnly, plusSelect);
    FReport = module->GetInterface();
    FReport->SetQuiet(true);
    module->ClientKind = 1;
    module->PlusSelectRemainder = plusSelect;
    module->SetTotalOnly(totalOnly);
    module->SecondPeriodBegin = begin2;
    module->SecondPeriodEnd = end2;
    return module;
  }
  static double F(TDataSet* data, const char* name) { return data->FieldByName(name)->AsFloat(); }
};

TEST_F(BalanceSheetsTest, TheConstructorOptionsChooseTheComponentAndItsSheet) {
  struct TCase {
    bool TotalOnly, PlusSelect;
    const char* Component;
    const char* Sheet;
  };
  const TCase cases[] = {{false, false, "exlrptMain", "TotalBalanceForPeriod"},
                         {true, false, "exlrptTotalOnly", "TotalBalanceForPeriod_TotalOnly"},
                         {false, true, "exlrptPlusSelect", "TotalBalanceForPeriodPlusSelect"},
                         {true, true, "exlrptPlusSelect_TotalOnly", "TBForPeriodPS_TO"}};
  Check({1, 2});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sheet);
    auto* m = MakeTwoPeriods(c.TotalOnly, c.PlusSelect, EncodeDate(2025, 1, 1), EncodeDateTime(2025, 3, 31, 23, 59, 59, 0));
    EXPECT_EQ(m->ChosenReport()->Name(), c.Component);
    // Totals only: no detail band, and without client groups no group level.
    EXPECT_EQ(m->FindBand("MasterData") == nullptr, c.TotalOnly);
    Prepare("Итоги клиентов по периодам");
    EXPECT_EQ(m->FindBand(c.TotalOnly ? "GroupHeader3" : "GroupHeader2"), nullptr);
    EXPECT_EQ(m->ChosenReport()->DataSet(), c.PlusSelect ? static_cast<TDataSet*>(m->DSPlusSelect) : m->DS);
    TWorksheet& sheet = Saved(c.Sheet);
    EXPECT_EQ(sheet.Name(), c.Sheet);
    EXPECT_GT(sheet.LastRow(), 12);
  }
}

// Period 1 is 2024, period 2 the first quarter of 2025: the money rows of
// period 2 open with period 1's closing balances; every row keeps the
// balance identity; the "_2" fields repeat period 1's figures only; the
// card layout's account and cards add up to the plain one's money.
TEST_F(BalanceSheetsTest, BothPeriodsKeepTheBalanceModel) {
  Check({1, 2, 3});
  auto* plain = MakeTwoPeriods(false, false, EncodeDate(2025, 1, 1), EncodeDateTime(2025, 3, 31, 23, 59, 59, 0));
  Prepare("Итоги клиентов по периодам");
  std::map<std::pair<double, int>, double> opening, closing;  // (client, period) -> money
  int rows[3] = {0, 0, 0};
  TClientDataSet* d = plain->DS;
  for (d->First(); !d->Eof(); d->Next()) {
    const int period = d->FieldByName("period")->AsInteger();
    ASSERT_TRUE(period == 1 || period == 2);
    ++rows[period];
    EXPECT_NEAR(F(d, "Saldo2"), F(d, "Saldo1") + F(d, "Incom") - F(d, "Obsl") - F(d, "Spis") + F(d, "COMP"), 0.005);
    EXPECT_DOUBLE_EQ(F(d, "saldo2_2"), period == 1 ? F(d, "Saldo2") : 0.0);
    EXPECT_DOUBLE_EQ(F(d, "Incom_2"), period == 1 ? F(d, "Incom") : 0.0);
    if (F(d, "ID_Usl") == 1) {
      opening[{F(d, "ID"), period}] = F(d, "Saldo1");
      closing[{F(d, "ID"), period}] = F(d, "Saldo2");
    }
  }
  EXPECT_GT(rows[1], 2);
  EXPECT_GT(rows[2], 2);
  ASSERT_EQ(closing.size(), 6u);
  for (int recNo : {1, 2, 3}) {
    const double client = ClientID(recNo);
    EXPECT_NEAR(opening.at({client, 2}), closing.at({client, 1}), 0.005) << client;
    // Period 1 agrees with the routine run for that period alone.
    const double money =
        FDb->Scalar("SELECT COALESCE(SUM(ACC + CARD), 0) FROM V_CLIENT_MONEY_MOVE WHERE ID_CLIENT = :C AND DATEOF <= :E",
                    {{"C", client}, {"E", double(EncodeDateTime(2024, 12, 31, 23, 59, 59, 999))}})
            .AsDouble();
    EXPECT_NEAR(closing.at({client, 1}), money, 0.005) << client;
  }
  auto* wide = MakeTwoPeriods(false, true, EncodeDate(2025, 1, 1), EncodeDateTime(2025, 3, 31, 23, 59, 59, 0));
  Prepare("Итоги клиентов по периодам");
  int money = 0;
  TClientDataSet* w = wide->DSPlusSelect;
  for (w->First(); !w->Eof(); w->Next()) {
    if (F(w, "ID_Usl") != 1) continue;
    ++money;
    const int period = w->FieldByName("period")->AsInteger();
    EXPECT_NEAR(F(w, "Saldo2") + F(w, "Saldo22"), closing.at({F(w, "ID"), period}), 0.005);
    EXPECT_DOUBLE_EQ(F(w, "saldo22_2"), period == 1 ? F(w, "Saldo22") : 0.0);
  }
  EXPECT_EQ(money, 6);
}

// A first period before any data gives no rows of its own; the filters
// keep only rows with figures; the main sheet's "Period1" cell shows the
// opening balances' sum and the marker column is gone.
TEST_F(BalanceSheetsTest, EmptyFirstPeriodFiltersAndTheBuiltSheet) {
  Check({1, 2});
  auto* m = MakeTwoPeriods(false, false, EncodeDate(2024, 1, 1), EncodeDateTime(2024, 12, 31, 23, 59, 59, 0));
  FReport->SetTitle("Итоги");
  FReport->SetPeriod(EncodeDate(2000, 1, 1), EncodeDateTime(2000, 12, 31, 23, 59, 59, 0));
  m->SetUseRealization(true);
  EXPECT_EQ(m->GetFilterText(), "OBSL<>0");
  FReport->Prepare();
  ASSERT_GT(m->DS->RecordCount(), 0);
  double opening = 0;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    EXPECT_EQ(m->DS->FieldByName("period")->AsInteger(), 2);
    EXPECT_NE(F(m->DS, "Obsl"), 0.0);
    opening += F(m->DS, "Saldo1");
  }
  TWorksheet& sheet = Saved();
  const int row = FindRow(sheet, 1, "Сумма входящих остатков по отчету:");
  ASSERT_GT(row, 0);
  EXPECT_NEAR(XLValueToVariant(sheet.Value(row, 5)).AsDouble(), opening, 0.005);
  // Column M (the marker) was deleted: nothing is left right of L.
  for (int r = 1; r <= sheet.LastRow(); ++r) EXPECT_EQ(CellText(sheet, r, 13), "") << r;
  EXPECT_NE(CellText(sheet, 3, 1).find("Второй период: с 01.01.2024"), std::string::npos) << CellText(sheet, 3, 1);
}

TEST_F(BalanceSheetsTest, TwoPeriodReportParamsAndFilters) {
  struct TCase {
    bool Incomes, Realization, Remainder;
    std::string Text;
  };
  for (const TCase& c : {TCase{true, true, true, "INCOM <> 0 AND Obsl<>0 AND Saldo1<>0"},
                         TCase{false, false, true, "Saldo1<>0"}, TCase{false, false, false, ""}}) {
    auto* m = Make<TEXLTotalBalanceForPeriodDM>();
    m->SetUseIncomes(c.Incomes);
    m->SetUseRealization(c.Realization);
    m->SetUseInRemainder(c.Remainder);
    EXPECT_EQ(m->GetFilterText(), c.Text);
  }
  for (const auto& [onlyTotal, expected] : {std::pair{"1", false}, std::pair{"0", true}}) {
    auto* m = Make<TEXLTotalBalanceForPeriodDM>();
    TStringList params;
    for (std::string line : {std::string("OnlyTotal=") + onlyTotal, std::string("Incomes=2"),
                             std::string("Realization=0"), std::string("InRemainder=1")})
      params.Add(line);
    FReport->SetReportParams(params);
    EXPECT_EQ(m->TotalOnly, expected);
    EXPECT_TRUE(m->UseIncomes);
    EXPECT_FALSE(m->UseRealization);
    EXPECT_TRUE(m->UseInRemainder);
  }
  Make<TEXLTotalBalanceForPeriodDM>();
  FReport->SetTitle("Итоги");
  TStringList params;
  params.Add("OnlyTotal=1");
  params.Add("Incomes=1");
  try {
    FReport->SetReportParams(params);
    FAIL() << "no error";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(": parameter \"Realization\" not found"), std::string::npos) << e.Message();
  }
}

// --- the turnover-balance sheet ---------------------------------------------------------------------

TEST_F(BalanceSheetsTest, OnlineTurnoverComesOutOfTheClosingBalance) {
  struct TCase {
    Variant Closing;
    bool Debit;
    double OnlineDebet, OnlineCredit;
    Variant Expected;
  };
  const TCase cases[] = {{1000.0, true, 300, 100, 800.0},  {500.0, false, 300, 100, 700.0},
                         {0.0, true, 300, 100, 0.0},       {Variant::Null(), false, 300, 100, Variant::Null()},
                         {250.0, true, 0, 0, 250.0}};
  for (const TCase& c : cases) {
    const Variant got = TEXLSaldoForPeriod::WithoutOnline(c.Closing, c.Debit, c.OnlineDebet, c.OnlineCredit);
    EXPECT_EQ(got.IsNull(), c.Expected.IsNull()) << VarToStr(c.Closing);
    if (!got.IsNull()) {
      EXPECT_DOUBLE_EQ(got.AsDouble(), c.Expected.AsDouble()) << VarToStr(c.Closing);
    }
  }
}

// A row per client: opening, turnovers and closing as debit and credit add
// up and agree with the money of the tables; the overdraft stays empty; the
// options' columns go right to left and the totals only with the option.
TEST_F(BalanceSheetsTest, TurnoverBalanceRowsAndTheColumnsTheOptionsKeep) {
  Check({1, 2, 3});
  struct TCase {
    bool Number, Online, Overdraft, Total;
    std::vector<std::string> Headers;  // row 6 from column D on
  };
  const TCase cases[] = {
      {false, false, false, false, {"", "Сальдо на начало", "", "Обороты за период"}},
      {true, true, true, true, {"№ клиента", "", "Сальдо на начало"}},
  };
  for (const TCase& c : cases) {
    auto* m = Make<TEXLSaldoForPeriod>();
    m->ShowClientNumber = c.Number;
    m->ShowOnlineData = c.Online;
    m->ShowOverdraft = c.Overdraft;
    m->TotalSum = c.Total;
    Prepare("Оборотно-сальдовая ведомость");
    ASSERT_EQ(m->DS->RecordCount(), 3);
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      TDataSet* d = m->DS;
      EXPECT_EQ(d->FieldByName("n")->AsInteger(), d->RecNo());
      const double closing = F(d, "credit_end") - F(d, "debet_end");
      EXPECT_NEAR(closing, F(d, "credit_begin") - F(d, "debet_begin") + F(d, "turn_credit") - F(d, "turn_debet"), 0.005);
      EXPECT_TRUE(F(d, "credit_end") == 0 || F(d, "debet_end") == 0);
      EXPECT_DOUBLE_EQ(F(d, "debet_online_end"), F(d, "debet_end"));  // no online turnover kept here
      EXPECT_TRUE(d->FieldByName("limit_overdraft")->IsNull());
      const double money =
          FDb->Scalar("SELECT COALESCE(SUM(ACC + CARD), 0) FROM V_CLIENT_MONEY_MOVE WHERE ID_CLIENT = :C AND DATEOF <= :E",
                      {{"C", F(d, "ID")}, {"E", double(EncodeDateTime(2024, 12, 31, 23, 59, 59, 999))}})
              .AsDouble();
      EXPECT_NEAR(closing, money, 0.005);
    }
    TWorksheet& sheet = Saved();
    for (size_t i = 0; i < c.Headers.size(); ++i) EXPECT_EQ(CellText(sheet, 6, 4 + int(i)), c.Headers[i]) << i;
    EXPECT_EQ(FindRow(sheet, 1, "Итого по отчету") > 0, c.Total);
    const int last = 8 + 3 - 1;
    EXPECT_EQ(CellText(sheet, last, 1), "3");
  }
}

// --- the settlement check ----------------------------------------------------------------------------

TEST_F(BalanceSheetsTest, ServicePairsPastTheActiveServicesAreDeleted) {
  auto* m = Make<TEXLCheckSettlement>();
  for (const auto& [count, column] : {std::pair{1, 6}, std::pair{3, 10}, std::pair{9, 22}, std::pair{10, 0},
                                      std::pair{12, 0}}) {
    m->ServiceCount = count;
    EXPECT_EQ(m->FirstUnusedColumn(), column) << count;
  }
}

// The title names the issuer; each active service has its name field; the
// payment rows add up to what the client paid, the sales rows to what its
// servicings cost.
TEST_F(BalanceSheetsTest, SettlementRowsAgreeWithTheTables) {
  Check({1, 2});
  auto* m = Make<TEXLCheckSettlement>();
  m->WithAccountCorrect = true;
  Prepare("Сверка расчетов");
  const int active = FDb->Scalar("SELECT COUNT(*) FROM SERVICE WHERE RACTIVE = 1").AsInteger();
  EXPECT_EQ(m->ServiceCount, active);
  EXPECT_EQ(m->ospGET_CHECK_SETTLEMENT->ParamByName("P_WITH_ACCOUNT_CORRECT")->AsFloat(), 1.0);
  const std::string issuer = m->GetParam("EMITENT_NAME")->GetAsString();
  EXPECT_FALSE(issuer.empty());
  EXPECT_EQ(m->GetTitle(), Format(rrstrfmtReviseCalculationWithClients.Text(), {issuer}) + " (" +
                               TranslateAplText(rrstrFirms) + ")");
  std::map<double, double> paid, sold;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    double sum = 0;
    for (int n = 1; n <= 10; ++n) sum += F(m->DS, ("SUMPRICE_" + std::to_string(n)).c_str());
    const int type = m->DS->FieldByName("ID_TYPE")->AsInteger();
    if (type == 1) paid[F(m->DS, "ID")] += sum;
    // Sales (2) and returns (4) are kinds of their own; a return gives back.
    if (type == 2 || type == 4) sold[F(m->DS, "ID")] += sum;
    if (type == 4) {
      EXPECT_LT(sum, 0);
      EXPECT_EQ(m->DS->FieldByName("NAME_TYPE")->AsString(), "Возврат");
    }
    if (type == 2) {
      EXPECT_EQ(m->DS->FieldByName("NAME_TYPE")->AsString(), "Реализация");
    }
  }
  for (int recNo : {1, 2}) {
    const double client = ClientID(recNo);
    EXPECT_NEAR(paid[client],
                FDb->Scalar("SELECT COALESCE(SUM(AMOUNT), 0) FROM PAYMENT WHERE ID_CLIENT = :C AND DATEOF >= :B "
                            "AND DATEOF < :E",
                            {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}})
                    .AsDouble(),
                0.005);
    // Services past the tenth have no columns.
    EXPECT_NEAR(sold[client],
                FDb->Scalar("SELECT COALESCE(SUM(t.AFTER_SUMPRICE), 0) FROM TRN t WHERE t.ID_CLIENT = :C "
                            "AND t.OPERATION IN (1, 4) AND t.DATEOF >= :B AND t.DATEOF < :E AND t.ID_SERVICE IN "
                            "(SELECT s.ID FROM SERVICE s WHERE s.RACTIVE = 1 AND (SELECT COUNT(*) FROM SERVICE x "
                            "WHERE x.RACTIVE = 1 AND x.ID <= s.ID) <= 10)",
                            {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))}, {"E", double(EncodeDate(2025, 1, 1))}})
                    .AsDouble(),
                0.005);
  }
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "CheckSettlement");
  auto names = FDb->OpenQuery("SELECT NAME FROM SERVICE WHERE RACTIVE = 1 ORDER BY ID");
  for (int n = 1; n <= 3 && names->Next(); ++n) EXPECT_EQ(CellText(sheet, 6, 4 + 2 * (n - 1)), VarToStr(names->Value(0))) << n;
}

// --- daily balances ----------------------------------------------------------------------------------

TEST_F(BalanceSheetsTest, DaysOfThePeriodBothEndsCounted) {
  struct TCase {
    TDateTime Begin, End;
    int Days;
  };
  const TCase cases[] = {
      {EncodeDateTime(2024, 3, 5, 8, 0, 0, 0), EncodeDateTime(2024, 3, 5, 9, 0, 0, 0), 1},
      {EncodeDateTime(2024, 3, 1, 23, 0, 0, 0), EncodeDateTime(2024, 3, 10, 0, 30, 0, 0), 10},
      {EncodeDate(2024, 1, 1), EncodeDateTime(2024, 9, 6, 23, 59, 59, 0), 250},
  };
  for (const TCase& c : cases) EXPECT_EQ(TEXLComDailyCardPurseBalance::DayCount(c.Begin, c.End), c.Days);
  const TDateTime end = TEXLComDailyCardPurseBalance::DayEnd(EncodeDateTime(2024, 3, 5, 8, 0, 0, 0), 0);
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", end), "05.03.2024 23:59:59.999");
}

// Five days of March: three fields per day; the account and the cards of
// each day make the client's money at the day's end; the sheet has a
// column per day with the sum as a formula over the block's two rows.
TEST_F(BalanceSheetsTest, DailyBalancesOfAccountAndCards) {
  // Not the first firm: the goods this suite adds to the demo left its
  // purses' balances as they were.
  Check({2, 3});
  auto* m = Make<TEXLComDailyCardPurseBalance>();
  FReport->SetTitle("Ежедневные остатки на счетах и картах");
  FReport->SetPeriod(EncodeDate(2024, 3, 1), EncodeDateTime(2024, 3, 5, 12, 0, 0, 0));
  FReport->Prepare();
  ASSERT_EQ(m->DS->Fields().Count(), 2 + 3 * 5);
  ASSERT_EQ(m->DS->RecordCount(), 2);
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next())
    for (int day = 0; day < 5; ++day) {
      const TDateTime moment = TEXLComDailyCardPurseBalance::DayEnd(EncodeDate(2024, 3, 1), day);
      EXPECT_DOUBLE_EQ(m->DS->FieldByName("Date_" + std::to_string(day))->AsFloat(), moment.Value);
      const double money =
          FDb->Scalar("SELECT COALESCE(SUM(ACC + CARD), 0) FROM V_CLIENT_MONEY_MOVE WHERE ID_CLIENT = :C AND DATEOF <= :E",
                      {{"C", F(m->DS, "ID")}, {"E", moment.Value}})
              .AsDouble();
      EXPECT_NEAR(F(m->DS, ("Card_" + std::to_string(day)).c_str()) + F(m->DS, ("Purse_" + std::to_string(day)).c_str()),
                  money, 0.005)
          << day;
    }
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "CardPurseDailyRemains");
  const int block = FindRow(sheet, 3, "на счете");
  ASSERT_GT(block, 0);
  for (int col = 5; col <= 9; ++col) {
    EXPECT_FALSE(CellText(sheet, block, col).empty()) << col;
    const std::string c = TEXLBaseReportDM::GetColumnName(col);
    EXPECT_EQ(sheet.Formula(block + 2, col), c + IntToStr(block) + "+" + c + IntToStr(block + 1)) << col;
  }
  EXPECT_EQ(CellText(sheet, block, 10), "");
  // The first day's end under a date format.
  EXPECT_NEAR(XLValueToVariant(sheet.Value(7, 5)).AsDouble(),
              TEXLComDailyCardPurseBalance::DayEnd(EncodeDate(2024, 3, 1), 0).Value, 1e-6);
  EXPECT_EQ(sheet.Range("E7").NumberFormat().find("hh"), std::string::npos) << sheet.Range("E7").NumberFormat();
}

// A period that starts and ends at exact times: each client's account and
// cards' money purses at every day's end, apart, against its payments, card
// top-ups and its cards' moves up to that moment.
TEST_F(BalanceSheetsTest, DailyAccountAndPursesOfEachClientOnAnExactPeriod) {
  Check({2, 3, 4});
  auto* m = Make<TEXLComDailyCardPurseBalance>();
  FReport->SetTitle("Ежедневные остатки на счетах и картах");
  FReport->SetPeriod(WinterPeriod.Begin, WinterPeriod.End);
  FReport->Prepare();
  const int days = TEXLComDailyCardPurseBalance::DayCount(WinterPeriod.Begin, WinterPeriod.End);
  ASSERT_EQ(days, 35);
  ASSERT_EQ(m->DS->RecordCount(), 3);
  struct TColumn {
    const char* Field;
    const char* Sql;
  };
  const TColumn columns[] = {
      {"Card_",
       "SELECT COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p WHERE p.ID_CLIENT = :C AND p.DATEOF <= :M), 0)"
       " - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t WHERE t.ID_CLIENT = :C AND t.OPERATION = 2"
       " AND t.DATEOF <= :M), 0)"},
      {"Purse_",
       "SELECT COALESCE(SUM(CASE t.OPERATION WHEN 2 THEN t.AMOUNT WHEN 3 THEN -t.AMOUNT ELSE -t.AFTER_SUMPRICE END), 0)"
       " FROM TRN t JOIN CARD k ON k.ID = t.ID_CARD JOIN PURSE p ON p.ID_CARD = k.ID AND p.ID_SERVICE = 1"
       " WHERE k.ID_CLIENT = :C AND t.DATEOF <= :M"},
  };
  int changes = 0;
  for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
    const double client = F(m->DS, "ID");
    for (const TColumn& column : columns) {
      double previous = 0;
      for (int day = 0; day < days; ++day) {
        SCOPED_TRACE(std::string(column.Field) + std::to_string(day) + ", client " + std::to_string(client));
        const TDateTime moment = TEXLComDailyCardPurseBalance::DayEnd(WinterPeriod.Begin, day);
        const double got = F(m->DS, (column.Field + std::to_string(day)).c_str());
        EXPECT_NEAR(got, FDb->Scalar(column.Sql, {{"C", client}, {"M", moment.Value}}).AsDouble(), 0.0051);
        if (day > 0 && got != previous) ++changes;
        previous = got;
      }
    }
  }
  EXPECT_GT(changes, 0) << "some balance changes within the period";
}

// --- accumulated bonuses -----------------------------------------------------------------------------

// Over every service, with and without outlets: each client's bonus is what
// its bonus cards' servicings earn at the services' rates; without outlets
// their level is gone and the routine is asked for no outlet detail; the
// name carries the client's number.
TEST_F(BalanceSheetsTest, BonusesAgreeWithTheRatesWithAndWithoutOutlets) {
  ListServices("C$_REP_BONUS_SRV_LIST", AllServices());
  const std::string posKey = FTempTables.VariableByName("C$_REP_BONUS_POS_LIST").AsString();
  FTempTables.ExecProc("CLEAR_X$TEMP_SECONDARY_ID", {posKey});
  auto outlets = FDb->OpenQuery("SELECT ID_EMITENT, ID_POS FROM V_POS");
  while (outlets->Next()) FTempTables.ExecProc("INS_X$TEMP_SECONDARY_ID", {posKey, outlets->Value(0), outlets->Value(1)});
  std::vector<int> all;
  for (int recNo = 1; recNo <= FGrid->RecordCount(); ++recNo) all.push_back(recNo);
  for (int recNo : all) {
    FGrid->SetRecNo(recNo);
    FGrid->Edit();
    FGrid->FieldByName("RCHECK")->SetAsString("+");
    FGrid->Post();
  }
  const std::string expected =
      "SELECT COALESCE(SUM(v.AMOUNT * r.RATE), 0) FROM V_SERVICING_TRN v JOIN CARD_BONUS_RATE r ON r.ID_SERVICE = "
      "v.ID_SERVICE WHERE v.ID_CLIENT = :C AND v.WHO = 1 AND v.DATEOF >= :B AND v.DATEOF < :E "
      "AND v.ID_CARD IN (SELECT ID_CARD FROM CARD_BONUS_PURSE)";
  for (bool byPOS : {true, false}) {
    SCOPED_TRACE(byPOS);
    auto* m = Make<TdmEXLComRepBonusOfCard>();
    m->SetGroupByPOS(byPOS);
    EXPECT_EQ(m->FindBand("GroupHeader2") != nullptr, byPOS);
    Prepare("Накопленные бонусы");
    EXPECT_EQ(m->ospGET_BONUS_OF_CLIENT_ON_POS->ParamByName("P_POSDETAIL")->AsInteger(), byPOS ? 1 : 0);
    std::map<double, double> bonus;
    std::map<double, int> services;
    for (m->DS->First(); !m->DS->Eof(); m->DS->Next()) {
      bonus[F(m->DS, "ID")] += F(m->DS, "QUANTITY_BONUS");
      ++services[F(m->DS, "ID")];
      const std::string name = m->DS->FieldByName("NAME")->AsString();
      EXPECT_EQ(name.rfind("[" + VarToStr(m->DS->FieldByName("ID")->Value()) + "] ", 0), 0u) << name;
      if (!byPOS) {
        EXPECT_EQ(F(m->DS, "POS_ID"), 0.0);
      }
    }
    ASSERT_FALSE(bonus.empty());
    for (const auto& [client, sum] : bonus)
      EXPECT_NEAR(sum,
                  FDb->Scalar(expected, {{"C", client}, {"B", double(EncodeDate(2024, 1, 1))},
                                         {"E", double(EncodeDate(2025, 1, 1))}})
                      .AsDouble(),
                  0.01)
          << client;
    TWorksheet& sheet = Saved(byPOS ? "outlets" : "plain");
    EXPECT_EQ(sheet.Name(), "BonusOfClientOnPOS");
    EXPECT_EQ(FindRow(sheet, 1, "ТО: ", 1, true) > 0, byPOS);
    for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 8), "") << row;
  }
}

}  // namespace
