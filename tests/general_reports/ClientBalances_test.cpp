// GeneralDesk's balance, act, payment-kind and debt reports over the demo
// database: the row filters and report parameters of the client totals, the
// zero rows it leaves out, the balance identity of its rows, the texts of
// the act, the INN with the KPP, and the age buckets of a debt.
#include <tuple>

#include "EXLComCheckActReport.h"
#include "EXLComClientItogReport.h"
#include "GeneralReportsFixture.h"
#include "uAccountsReceivable.h"
#include "uAccountsReceivable3.h"
#include "uAcceptanceReviseCertificate.h"
#include "uEXLPaymentTypes.h"

namespace {

// Drives the client report modules in two ways: static helpers are called with tables of cases,
// and whole reports are prepared over the demo database and then examined through their data sets,
// bands and saved sheet. A prepared test ticks clients with Check, creates the module with Make,
// sets its options and only then calls Prepare. Title and parameters go through the shared
// FReport, while the results are read from the module. Amounts of prepared rows are compared with
// other fields or another layout of the same data, so the tests pin relations and not the figures
// of the demo data.
class ClientBalancesTest : public GeneralReportTest {};

TEST_F(ClientBalancesTest, FilterTextOfTheKeepOnlyFlags) {
  struct TCase {
    bool Incomes, Realization, Remainder;
    std::string Text;
  };
  // The texts are compared exactly, so case and spacing count: with all three flags the sales
  // condition reads Obsl<>0, in the other combinations OBSL<>0.
  const TCase cases[] = {
      {false, false, false, ""},
      {true, true, true, "INCOM <> 0 AND Obsl<>0 AND Saldo1<>0"},
      {false, true, false, "OBSL<>0"},
      {false, false, true, "Saldo1<>0"},
      {true, false, true, "INCOM <> 0 AND Saldo1<>0"},
      {false, true, true, "OBSL<>0 AND Saldo1<>0"},
  };
  for (const TCase& c : cases) {
    auto* module = Make<TEXLComClientItogReportDM>();
    module->SetUseIncomes(c.Incomes);
    module->SetUseRealization(c.Realization);
    module->SetUseInRemainder(c.Remainder);
    EXPECT_EQ(module->GetFilterText(), c.Text) << c.Incomes << c.Realization << c.Remainder;
  }
}

TEST_F(ClientBalancesTest, ReportParamsSetTheFlagsAndAMissingKeyFails) {
  // The expected flags fit a value cut to its low byte: 256 leaves 0 and counts as off, 257 leaves
  // 1 and counts as on. OnlyTotal works in the opposite sense, so "1" gives TotalOnly false and
  // "0" gives true.
  struct TCase {
    std::string OnlyTotal, Incomes;
    bool TotalOnly, UseIncomes;
  };
  for (const TCase& c : {TCase{"1", "0", false, false}, TCase{"0", "1", true, true}, TCase{"256", "256", true, false},
                         TCase{"257", "3", false, true}}) {
    auto* module = Make<TEXLComClientItogReportDM>();
    TStringList params;
    // The literals are wrapped in std::string because a braced list in a range-for needs one
    // element type, and the concatenated items already are strings.
    for (const std::string& line : {"OnlyTotal=" + c.OnlyTotal, "Incomes=" + c.Incomes, std::string("Realization=1"),
                                    std::string("InRemainder=0")})
      params.Add(line);
    FReport->SetReportParams(params);
    EXPECT_EQ(module->TotalOnly, c.TotalOnly) << c.OnlyTotal;
    // The detail band is gone as soon as the parameters are set, without a Prepare.
    EXPECT_EQ(module->FindBand("MasterData") == nullptr, c.TotalOnly) << c.OnlyTotal;
    EXPECT_EQ(module->UseIncomes, c.UseIncomes) << c.Incomes;
    EXPECT_TRUE(module->UseRealization);
    EXPECT_FALSE(module->UseInRemainder);
  }
  Make<TEXLComClientItogReportDM>();
  FReport->SetTitle("Итог");
  TStringList params;
  params.Add("OnlyTotal=1");
  try {
    FReport->SetReportParams(params);
    FAIL() << "no error";
  } catch (const EAssertionFailed& e) {
    // The match starts at the colon, so the words before it may change without breaking the test.
    EXPECT_NE(e.Message().find(": parameter \"Incomes\" not found"), std::string::npos) << e.Message();
  }
}

// Every row keeps opening + top-ups - sales - write-offs + corrections =
// closing; no row has all its figures at zero; the card layout's account
// and cards add up to the plain layout's money.
TEST_F(ClientBalancesTest, RowsKeepTheBalanceIdentityAndZeroRowsAreLeftOut) {
  Check({1, 2, 3});
  auto* plain = Make<TEXLComClientItogReportDM>();
  Prepare("Итог по клиентам");
  ASSERT_GT(plain->DS->RecordCount(), 2);
  // Closing money balance by client ID from the plain layout. The double keys are found again
  // because both passes read the same ID field with AsFloat.
  std::map<double, double> closing;
  for (plain->DS->First(); !plain->DS->Eof(); plain->DS->Next()) {
    auto f = [&](const char* name) { return plain->DS->FieldByName(name)->AsFloat(); };
    // Half of a hundredth is tolerated, which absorbs floating-point noise but not a difference of
    // 0.01.
    EXPECT_NEAR(f("Saldo2"), f("Saldo1") + f("Incom") - f("Obsl") - f("Spis") + f("COMP"), 0.005);
    bool any = false;
    // OP and OS are outside the identity above but still count here: a row with nothing but OP
    // filled in is rightly kept.
    for (const char* name : {"Saldo1", "Saldo2", "Incom", "Obsl", "Spis", "OP", "OS", "COMP"}) any = any || f(name) != 0;
    EXPECT_TRUE(any);
    if (f("ID_Usl") == 1) closing[f("ID")] = f("Saldo2");
  }
  ASSERT_EQ(closing.size(), 3u);
  auto* wide = Make<TEXLComClientItogReportDM>();
  // The layout is chosen before Prepare; the last column is already V at this point. The three
  // ticked clients are not ticked again.
  wide->SetSeparateCardRemainder(true);
  EXPECT_EQ(wide->LastColumn, "V");
  Prepare("Итог по клиентам");
  int money = 0;
  for (wide->DSPlusSelect->First(); !wide->DSPlusSelect->Eof(); wide->DSPlusSelect->Next()) {
    auto f = [&](const char* name) { return wide->DSPlusSelect->FieldByName(name)->AsFloat(); };
    // Only rows with ID_Usl 1 were stored from the plain layout, so others have nothing to be
    // compared with.
    if (f("ID_Usl") != 1) continue;
    ++money;
    // A plain closing balance of 500 may appear here as 300 and 200. The at() call throws if the
    // client had no such row in the plain layout.
    EXPECT_NEAR(f("Saldo2") + f("Saldo22"), closing.at(f("ID")), 0.005);
  }
  // Without this count the loop would also pass if no money row turned up.
  EXPECT_EQ(money, 3);
}

TEST_F(ClientBalancesTest, WithoutGroupsTheirBandsGoAndPrivatePersonsHideTheOKPO) {
  Check({1});
  auto* module = Make<TEXLComClientItogReportDM>();
  module->FirmsChosen = false;
  Prepare("Итог по клиентам");
  EXPECT_EQ(module->FindBand("GroupHeader2"), nullptr);
  EXPECT_EQ(module->FindBand("GroupFooter2 - GH2"), nullptr);
  TWorksheet& sheet = Saved();
  EXPECT_EQ(sheet.Name(), "ComClientItog");
  // A width of 0 is how a worksheet hides a column; the column itself stays, so the letters of
  // those after it do not shift.
  EXPECT_EQ(sheet.Range("F:F").ColumnWidth(), 0);
  // The marker column is cleared.
  for (int row = 1; row <= sheet.LastRow(); ++row) EXPECT_EQ(CellText(sheet, row, 16), "") << row;
}

TEST_F(ClientBalancesTest, ActTextsFromBalancesAndPeriods) {
  struct TBalance {
    double Value;
    std::string Debit, Credit;
  };
  // A negative balance is a debit and is printed without its sign, a positive one is a credit, and
  // zero prints "0" on both sides. FloatToStr builds the expected 75.5 so that the decimal
  // separator matches the current settings.
  for (const TBalance& b : {TBalance{0, "0", "0"}, TBalance{-150, "150", "0"}, TBalance{75.5, "0", FloatToStr(75.5)}}) {
    EXPECT_EQ(TEXLComCheckActReportDM::DebitText(b.Value), b.Debit) << b.Value;
    EXPECT_EQ(TEXLComCheckActReportDM::CreditText(b.Value), b.Credit) << b.Value;
  }
  struct TPeriod {
    std::string SortPeriod, Month;
  };
  // The month comes from the two digits after the year: "200812" gives the twelfth name. Month 00,
  // letters and an empty period give an empty text instead of an error.
  for (const TPeriod& p : {TPeriod{"200812", TranslateAplText(rrstrMonth12)},
                           TPeriod{"202401", TranslateAplText(rrstrMonth01)}, TPeriod{"200800", ""},
                           TPeriod{"2008ab", ""}, TPeriod{"", ""}})
    EXPECT_EQ(TEXLComCheckActReportDM::MonthName(p.SortPeriod), p.Month) << p.SortPeriod;
}

TEST_F(ClientBalancesTest, ActTitleHasNoClientKindAndTheMonthBandNeedsADetail) {
  // The passes cover no detail, detail by service and detail by documents; the month band may be
  // missing only in the first.
  for (int detail = 0; detail < 3; ++detail) {
    Check({1});
    auto* module = Make<TEXLComCheckActReportDM>();
    module->ServiceDetail = detail == 1;
    module->ByDocuments = detail == 2;
    Prepare("Акт сверки");
    EXPECT_EQ(FReport->GetTitle(), "Акт сверки");
    EXPECT_EQ(module->FindBand("GroupHeader2") != nullptr, detail != 0) << detail;
    // The closing balance lands on one side as a positive number.
    for (module->DS->First(); !module->DS->Eof(); module->DS->Next()) {
      // A SALDO of 250 must give credit 250 and debit 0, one of -250 credit 0 and debit 250; zero
      // leaves both at 0.
      const double saldo = module->DS->FieldByName("SALDO")->AsFloat();
      EXPECT_NEAR(module->DS->FieldByName("SALDOCREDIT")->AsFloat(), saldo > 0 ? saldo : 0, 1e-9);
      EXPECT_NEAR(module->DS->FieldByName("SALDODEBET")->AsFloat(), saldo > 0 ? 0 : -saldo, 1e-9);
    }
    MakeGrid();
  }
}

// A KPP of spaces counts as empty, so the slash is dropped with it and no "7701/" is left hanging.
TEST_F(ClientBalancesTest, InnWithKppOnlyWhenTheKppIsNotBlank) {
  EXPECT_EQ(TEXLPaymentTypes::InnKpp("7701", ""), "7701");
  EXPECT_EQ(TEXLPaymentTypes::InnKpp("7701", "   "), "7701");
  EXPECT_EQ(TEXLPaymentTypes::InnKpp("7701", "770101001"), "7701/770101001");
}

TEST_F(ClientBalancesTest, ADebtFallsIntoOneAgeBucket) {
  // debt_7, debt_7_14, debt_14_21, debt_21_30, debt_30_60, debt_61_90,
  // debt_91_180, debt_181_366, debt_year, then debt_30.
  struct TCase {
    int Days;
    int Bucket;
    bool Within30;
  };
  // The cases sit on the edges of the buckets, whose upper limit is inclusive: 7 days still belong
  // to the first, 8 to the second, 366 to the eighth and 367 to the last.
  for (const TCase& c : {TCase{0, 0, true}, TCase{7, 0, true}, TCase{8, 1, true}, TCase{21, 2, true},
                         TCase{30, 3, true}, TCase{31, 4, false}, TCase{90, 5, false}, TCase{180, 6, false},
                         TCase{366, 7, false}, TCase{367, 8, false}}) {
    const std::vector<double> b = TdmAccountsReceivable::Buckets(100, c.Days);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b[size_t(i)], i == c.Bucket ? 100 : 0) << c.Days << " bucket " << i;
    // The tenth value overlaps the first four: a debt of 100 aged 30 days shows 100 both in bucket
    // 3 and here, so adding up all ten would count it twice.
    EXPECT_EQ(b[9], c.Within30 ? 100 : 0) << c.Days;
  }
}

TEST_F(ClientBalancesTest, TheNextStatementNumber) {
  // Whole numbers go up by one, negative ones too (-5 gives -4), while "A-7" and the empty text
  // come back unchanged. -999 is an exception among the numbers and also stays as it is.
  for (const auto& [number, next] : {std::pair<std::string, std::string>{"41", "42"}, {"A-7", "A-7"}, {"-999", "-999"},
                                     {"0", "1"}, {"", ""}, {"-5", "-4"}})
    EXPECT_EQ(NextStatementNumber(number), next) << number;
}

// The act's preamble over two rows, counted in characters (Cyrillic ones
// take two bytes); the debts of both sides; the VAT an amount contains.
TEST_F(ClientBalancesTest, AcceptanceActPreambleDebtsAndVat) {
  using T = TdmAcceptanceReviseCertificate;
  std::string short911, long2000;
  for (int i = 0; i < 911; ++i) short911 += "ж";
  // The text is 911 "а", 911 "б" and 178 "в", so each letter shows which part it ended up in.
  for (int i = 0; i < 2000; ++i) long2000 += i < 911 ? "а" : i < 1822 ? "б" : "в";
  // Exactly 911 characters still fit in row 10, which leaves row 11 empty.
  EXPECT_EQ(T::PreamblePart(short911, 10), short911);
  EXPECT_EQ(T::PreamblePart(short911, 11), "");
  // Row 10 takes characters 1 to 911 and row 11 the next 911; the 178 left over appear in neither.
  const std::string first = T::PreamblePart(long2000, 10), second = T::PreamblePart(long2000, 11);
  EXPECT_EQ(first.size(), 911u * 2);
  EXPECT_EQ(first.find("б"), std::string::npos);
  EXPECT_EQ(second.size(), 911u * 2);
  EXPECT_EQ(second.find("в"), std::string::npos);
  // A negative balance is the client's debt and a positive one the issuer's, both given as
  // positive amounts: -500 yields 500 and 0.
  for (const auto& [balance, client, issuer] :
       {std::tuple{-500.0, 500.0, 0.0}, std::tuple{0.0, 0.0, 0.0}, std::tuple{200.0, 0.0, 200.0}}) {
    EXPECT_EQ(T::ClientDebt(balance), client) << balance;
    EXPECT_EQ(T::IssuerDebt(balance), issuer) << balance;
  }
  Check({1});
  auto* module = Make<T>();
  module->OpenMainService();
  Prepare("Акт приема-передачи и сверки расчетов");
  ASSERT_GT(module->DS->RecordCount(), 0);
  // The VAT is taken out of the amount, not added to it: 120 at 20 percent contains 120 * 20 / 120
  // = 20, whereas adding it on top would give 24.
  module->DS->Edit();
  module->DS->FieldByName("service_vat")->SetAsFloat(20);
  module->DS->FieldByName("amount")->SetAsFloat(120);
  module->DS->Post();
  EXPECT_NEAR(module->DS->FieldByName("clc_vat_amount")->AsFloat(), 20, 1e-9);
}

}  // namespace
