// MetricsDesk's report modules where a rule decides a figure: the folded
// totals of the debtor reports (kept by service ID, the others line when any
// folded sum is not 0), the requisites and payment texts, the chart's
// ranges and the questionnaire filter; and the window's choices that reach
// the server (the transit issuers, the questions, the period of report 27).
#include <gtest/gtest.h>

#include <memory>

#include "../Source/FormReposit/ReportWindowFixture.h"
#include "EXLDebtorReports.h"
#include "EXLQuestionnaireReports.h"
#include "EXLStatPlainReports.h"
#include "EXLTranzitRep.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "XLChart.h"
#include "uStatInfo_ZK.h"

namespace {

// Static rules are checked first with tables of inputs and expected texts, without a window or
// database. The fixture tests then create a statistics window over a fresh session and either feed
// a debtor module directly through AddTotal and FoldTotals, or set the window's controls and form
// a report. Results are read from the module's DS_2 dataset, the temporary table, the recorded
// message boxes or the window's own date fields.
TEST(StatTexts, RequisitesOfAProblemAccount) {
  struct TCase {
    const char *Inn, *Address, *Passport, *Expected;
  };
  // A part that is blank once trimmed drops out together with its label, as the single blank given
  // for the first part does; outer blanks of a kept part go too.
  const TCase cases[] = {
      {"7701", "Москва", "4510 1", "ИНН: 7701  адрес: Москва  паспортные данные: 4510 1"},
      {"", " Тверь ", "", "  адрес: Тверь"},  // two blanks even with nothing before
      {" ", "", "", ""},
      {"", "", "12 34", "  паспортные данные: 12 34"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TEXLProblemScores::Accessories(c.Inn, c.Address, c.Passport), c.Expected) << c.Inn << c.Address;
}

TEST(StatTexts, LastPaymentOfADebtor) {
  struct TCase {
    // A null Balance stands for FloatToStr(-1234.5), worked out at run time because the decimal
    // separator depends on the locale.
    const char *Value, *Date, *Balance;
  };
  // The text is a date, an underscore and an amount in ten-thousandths: 50000 gives 5 and
  // -12345000 gives -1234.5. An amount of 0 gives an empty text, not "0", and either side may
  // carry blanks.
  const TCase cases[] = {
      {"01.02.2024_0", "01.02.2024", ""},
      {"01.02.2024_-12345000", "01.02.2024", nullptr},  // -1234.5 in the locale's notation
      {"_ 50000 ", "", "5"},
  };
  for (const TCase& c : cases) {
    const auto [date, balance] = TEXLDebtor::SplitMaxDate(c.Value);
    EXPECT_EQ(date, c.Date) << c.Value;
    EXPECT_EQ(balance, c.Balance ? std::string(c.Balance) : FloatToStr(-1234.5)) << c.Value;
  }
  // A tail that is not a number raises an exception instead of passing as an empty balance.
  EXPECT_THROW(TEXLDebtor::SplitMaxDate("01.02.2024_abc"), Exception);
}

TEST(StatTexts, ChartRangesFollowTheSpreadsheetVersion) {
  // Major version 12, with or without a minor part, is the one case here where the second and
  // third ranges use A1 notation. The second argument is the last row, and the ranges start at row
  // 9.
  for (const char* version : {"12.0", "12"}) {
    const auto r = TEXLForm::ChartRanges(version, "12");
    EXPECT_EQ(r[1], "=Form!$F$9:$F$12") << version;
    EXPECT_EQ(r[2], "=Form!$E$9:$E$12") << version;
  }
  // Older, newer and empty versions get R1C1 for those two ranges, while the first stays in A1.
  // "1.2" makes sure that the dot is not dropped and read as 12.
  for (const char* version : {"11.0", "9.0", "16.0", "", "1.2"}) {
    const auto r = TEXLForm::ChartRanges(version, "12");
    EXPECT_EQ(r[0], "=Form!$F$9:$F$12") << version;
    EXPECT_EQ(r[1], "=Form!R9C6:R12C6") << version;
    EXPECT_EQ(r[2], "=Form!R9C5:R12C5") << version;
  }
  // The leading equals sign goes and R1C1 turns into absolute A1, so column 6 becomes $F; a
  // reference already in absolute A1 is otherwise unchanged. A relative single cell is refused.
  EXPECT_EQ(ChartReferenceA1("=Form!R9C6:R12C6"), "Form!$F$9:$F$12");
  EXPECT_EQ(ChartReferenceA1("=Form!$E$9:$E$12"), "Form!$E$9:$E$12");
  EXPECT_THROW(ChartReferenceA1("=Form!F9"), Exception);
}

TEST(StatTexts, ClientsWithoutReportsByAnswerFilter) {
  struct TCase {
    const char *Answer, *Filter, *NotTrn;
    bool Kept;
  };
  // A filled NotTrn keeps the client whatever the answer, even "Нет" against the filter "Да".
  // Without it an empty filter keeps any given answer but not an empty one, and a set filter needs
  // an equal answer.
  const TCase cases[] = {
      {"Да", "Да", "", true},  {"Нет", "Да", "", false}, {"Нет", "Да", "Нет обслуживаний", true},
      {"Нет", "", "", true},   {"", "", "", false},      {"", "", "Нет обслуживаний", true},
      {"да", "Да", "", false},  // the filter is matched exactly
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TEXLClnMailOrNotTRN::Keep(c.Answer, c.Filter, c.NotTrn), c.Kept) << c.Answer << "/" << c.Filter;
  EXPECT_EQ(TEXLTranzitBaseDM::NameWho(2), "Юридические лица");
  EXPECT_EQ(TEXLTranzitBaseDM::NameWho(5), "Клиенты других эмитентов");
}

class StatModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTestHostFolder();
    Session = NewTestSession();
    Host = std::make_unique<TFakeHost>(Session.get());
    PickerLib::SetPickerDriver(&Picker);
    Window = CreateComponent<TStatInfo_ZK>("", nullptr, StatServiceList[0], "ICON1");
    Window->Show();
  }
  // The window is freed while its session and picker driver are still there, and the driver is
  // unset before the Picker member is destroyed.
  void TearDown() override {
    Window->Free();
    PickerLib::SetPickerDriver(nullptr);
    Host.reset();
    Session.reset();
  }
  int Rows(const std::string& Sql) { return Session->Connection().Scalar(Sql).AsInteger(); }
  // Hands back the module so that a test can tell a refused report, which gives null, from a
  // formed one.
  IEXLReportDMPtr Form(int Index) {
    TRepCaptionItem item(StatReportTable.Reports[Index].GUID, StatReportTable.Reports[Index].Name, 0, Index);
    return Window->FormReport(&item);
  }

  TScriptedMessageBoxes Boxes;
  PickerLib::TScriptedPickerDriver Picker;
  std::unique_ptr<TOraSession> Session;
  std::unique_ptr<TFakeHost> Host;
  TStatInfo_ZK* Window = nullptr;
};

// Services 1..N with the given balances (and account amounts) into the totals.
TEXLCardDebtor* Debtor(TStatInfo_ZK* Window, TOraSession* Session, const std::vector<std::pair<double, double>>& Sums) {
  auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLCardDebtor>(Window, Session, "ZK", nullptr);
  // IDs count from 1, so Sums[0] becomes service 1, "Услуга 1". The caller has to free the module
  // returned.
  for (size_t i = 0; i < Sums.size(); ++i)
    m->AddTotal(int(i + 1), "Услуга " + std::to_string(i + 1), Sums[i].first, Sums[i].second);
  return m;
}

TEST_F(StatModuleTest, TotalsFoldToFourteenLinesAndAnOthersLineWhenAnySumIsNotZero) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<double, double>> Sums;
    int Lines;
    double OthersBalance, OthersAccount;
  };
  // Fourteen services at -1 keep their lines; the three after them fold to -10 - 20 - 30 = -60 in
  // a fifteenth line.
  std::vector<std::pair<double, double>> seventeen(14, {-1, 0});
  for (double b : {-10.0, -20.0, -30.0}) seventeen.push_back({b, 0});
  std::vector<std::pair<double, double>> zeroBalance(14, {-1, 0});
  zeroBalance.push_back({0, 250});  // the balance folds to 0, the account amount does not
  // The fifteenth service adds 0 to both sums, so no others line appears and 14 lines remain.
  std::vector<std::pair<double, double>> allZero(14, {-1, 0});
  allZero.push_back({0, 0});
  const TCase cases[] = {{"seventeen services", seventeen, 15, -60, 0},
                         {"folded balance 0, account not", zeroBalance, 15, 0, 250},
                         {"every folded sum 0", allZero, 14, 0, 0},
                         {"three services", {{-1, 0}, {-2, 0}, {-3, 0}}, 3, 0, 0}};
  for (const TCase& c : cases) {
    TEXLCardDebtor* m = Debtor(Window, Session.get(), c.Sums);
    m->FoldTotals();
    EXPECT_EQ(m->DS_2->RecordCount(), c.Lines) << c.Name;
    // Only a result of 15 lines has an others line to look at; it stands last and carries the
    // reserved ID 999999999. The expected others sums of the shorter cases are not read.
    if (c.Lines == 15) {
      m->DS_2->Last();
      EXPECT_EQ(m->DS_2->FieldByName("ID_SERVICE")->AsInteger(), 999999999) << c.Name;
      EXPECT_DOUBLE_EQ(m->DS_2->FieldByName("BALANCE")->AsFloat(), c.OthersBalance) << c.Name;
      EXPECT_DOUBLE_EQ(m->DS_2->FieldByName("ACCOUNT")->AsFloat(), c.OthersAccount) << c.Name;
    }
    // Each case gets a module of its own, so sums from one never run into the next.
    m->Free();
  }
}

// Names are cut to 20 characters in the totals; two services whose names
// begin alike stay two lines, and the sign rule holds.
TEST_F(StatModuleTest, TotalsAreKeptByServiceNotByTheCutName) {
  auto* m = TEXLBaseMGComReportDM::CreateEx<TEXLCardDebtor>(Window, Session.get(), "ZK", nullptr);
  m->AddTotal(7, "Дизельное топливо летнее", -5);
  m->AddTotal(8, "Дизельное топливо зимнее", -7);
  // The second amount for service 7 joins its existing line: -5 + 12 = 7, shown below as "+7" with
  // an explicit sign, and the record count stays at 2.
  m->AddTotal(7, "Дизельное топливо летнее", 12);
  ASSERT_EQ(m->DS_2->RecordCount(), 2);
  m->DS_2->First();
  // The cut counts characters, not bytes: 18 up to the second blank, then two letters of the last
  // word.
  EXPECT_EQ(m->DS_2->FieldByName("SERVICE")->AsString(), "Дизельное топливо ле");
  EXPECT_EQ(TEXLDebtorBaseDM::SignedNumber(m->DS_2->FieldByName("BALANCE")->AsFloat()), "+7");
  EXPECT_EQ(TEXLDebtorBaseDM::SignedNumber(-7), "-7");
  m->Free();
}

TEST_F(StatModuleTest, TransitWithAllIssuersWritesOnlyTheClear) {
  Session->Connection().ExecSQL("INSERT INTO X$TEMP_ID (TYPE, ID) VALUES ('REP_STAT_EMT', 999)");
  // Ticking totals only also ticks the all-issuers box and locks it, so the report runs without an
  // issuer list. The planted row must go and none may replace it, hence the count of 0.
  Window->chkShowOnlyItog->SetOperatorValue("1");
  EXPECT_TRUE(Window->CheckBoxTotalEmit->Checked());
  EXPECT_FALSE(Window->CheckBoxTotalEmit->Enabled());
  Form(2);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM X$TEMP_ID WHERE TYPE = 'REP_STAT_EMT'"), 0);
}

TEST_F(StatModuleTest, QuestionReportsNeedTheirQuestion) {
  for (int report : {10, 17}) {
    // The boxes are emptied on each pass, so the single message counted belongs to the current
    // report. The size is asserted before Shown[0] is read, and the text must contain that
    // report's name.
    Boxes.Shown.clear();
    EXPECT_EQ(Form(report), nullptr) << report;
    ASSERT_EQ(Boxes.Shown.size(), 1u) << report;
    EXPECT_NE(Boxes.Shown[0].Text.find(StatReportTable.Reports[report].Name), std::string::npos) << report;
  }
}

// 15.03 less 6 months and one more: 15.08 of the year before, movable to 15.09.
TEST_F(StatModuleTest, UnservicedCardsPeriodBeginsALengthAndAMonthBeforeTheDate) {
  Window->dtsDateOf->SetDateTime(EncodeDate(2025, 3, 15));
  Window->sedPeriodLength->SetValue(6);
  // Item 1 counts the length in months and item 0 in days.
  Window->cbxPeriodMeasurement->SetItemIndex(1);
  Window->RecalcDateBegin();
  EXPECT_EQ(Window->dtpDateBegin->DateTime().Value, TDateTime(EncodeDate(2024, 8, 15)).Value);
  // The limit is the date less the length alone, one month later than the proposed beginning.
  EXPECT_EQ(Window->DateBeginLimit.Value, TDateTime(EncodeDate(2024, 9, 15)).Value);
  // In days, 15.03.2025 less 6 is 09.03, and the extra month, still a calendar month, takes it to
  // 09.02.2025.
  Window->cbxPeriodMeasurement->SetItemIndex(0);
  Window->RecalcDateBegin();
  EXPECT_EQ(Window->dtpDateBegin->DateTime().Value, TDateTime(EncodeDate(2025, 2, 9)).Value);
}

}  // namespace
