// Format, FormatFloat, FormatDateTime and date parsing against the class
// library's documented results, in the Russian and English locales.
#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {

// Compares the formatting and date parsing routines with exact expected text. Table rows feed the
// parameterised suites, whose body runs once per row; separate tests handle exceptions, years that
// depend on today's date, and round trips. The locale reaches a call either as an explicit
// settings argument or through the process-wide settings, which a test pins with a
// TFormatSettingsGuard when the result depends on them. Strings are UTF-8 and must match byte for
// byte.
const std::string NBSP = "\xC2\xA0";  // the Russian thousands separator
const TFormatSettings kEnglish = TFormatSettings::English();
const TFormatSettings kRussian = TFormatSettings::Russian();

// --- FormatFloat ---------------------------------------------------------------------

struct FloatCase {
  const char* Format;
  double Value;
  const char* Expected;
};

class FormatFloatEnglish : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatEnglish, MatchesClassLibrary) {
  const FloatCase& c = GetParam();
  EXPECT_EQ(FormatFloat(c.Format, c.Value, kEnglish), c.Expected) << c.Format << " " << c.Value;
}

// Rounding works on the decimal digits as written, not on the stored binary value: 1.005 is held
// slightly below 1.005, so binary rounding would give 1.00 where the row wants 1.01. Sections have
// edge cases too. With three, 0.001 rounds to zero and takes the third, giving nil. With two,
// -0.01 stays in the negative section and prints (0.0). An empty negative section falls back to
// the first with a minus sign, so -5 gives -5.00.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatFloatEnglish,
    ::testing::Values(
        // placeholders and decimals
        FloatCase{"0.00", 1234.567, "1234.57"}, FloatCase{"0.00", 0, "0.00"},
        FloatCase{"0.00", 12, "12.00"}, FloatCase{"00000", 123, "00123"},
        FloatCase{"00.00", 1.5, "01.50"}, FloatCase{"0.###", 1.5, "1.5"},
        FloatCase{"0.###", 2, "2"}, FloatCase{"0.###", 1234.5678, "1234.568"},
        FloatCase{"#.##", 0.5, ".5"}, FloatCase{"#", 0, ""}, FloatCase{".00", 0.5, ".50"},
        FloatCase{"###0", 12345678, "12345678"}, FloatCase{"0.0#", 1.25, "1.25"},
        FloatCase{"0.0#", 1.2, "1.2"}, FloatCase{"0.0#", 1, "1.0"},
        // rounding half away from zero, on the value as written
        FloatCase{"0", 0.5, "1"}, FloatCase{"0", 1.5, "2"}, FloatCase{"0", 2.5, "3"},
        FloatCase{"0", -2.5, "-3"}, FloatCase{"0.0", 0.25, "0.3"}, FloatCase{"0.0", 0.04, "0.0"},
        FloatCase{"0.00", 1.005, "1.01"}, FloatCase{"0.00", 2.675, "2.68"},
        FloatCase{"#,##0", 999.5, "1,000"}, FloatCase{"0.00", 0.995, "1.00"},
        FloatCase{"0.00", 9.999, "10.00"},
        // negative values; one that rounds to zero has no sign
        FloatCase{"0.00", -1234.567, "-1234.57"}, FloatCase{"0.00", -0.001, "0.00"},
        FloatCase{"#,##0.00", -1234567.891, "-1,234,567.89"},
        // thousands
        FloatCase{"#,##0.00", 1234567.891, "1,234,567.89"}, FloatCase{"#,##0", 123, "123"},
        FloatCase{"#,##0", 1000, "1,000"}, FloatCase{"#,##0.00", 0, "0.00"},
        FloatCase{"#,###", 1234567, "1,234,567"},
        // sections
        FloatCase{"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
        FloatCase{"#,##0.00;(#,##0.00)", 1234.5, "1,234.50"},
        FloatCase{"#,##0.00;(#,##0.00);Zero", 0, "Zero"},
        FloatCase{"0.00;-0.00;'nil'", 0.001, "nil"}, FloatCase{"0.00;;'nil'", -5, "-5.00"},
        FloatCase{"0.00;;'nil'", 0, "nil"}, FloatCase{"0.0;(0.0)", -0.01, "(0.0)"},
        // literals
        FloatCase{"'$'#,##0", 1234567, "$1,234,567"}, FloatCase{"'$'0.00", -1, "-$1.00"},
        FloatCase{"0.0 \"руб.\"", 5, "5.0 руб."}, FloatCase{"0 'a;b'", 7, "7 a;b"},
        FloatCase{"0%", 15, "15%"},
        // exponents
        FloatCase{"0.00E+00", 1234.5, "1.23E+03"}, FloatCase{"0.00E-00", 1234.5, "1.23E03"},
        FloatCase{"0.00E+00", 0.000123, "1.23E-04"}, FloatCase{"0.00E+00", 0, "0.00E+00"},
        FloatCase{"0.###E+0", 1500, "1.5E+3"}, FloatCase{"00.0e+000", 12345, "12.3e+003"},
        FloatCase{"0.00E+00", -0.5, "-5.00E-01"},
        // empty format: general
        FloatCase{"", 1.5, "1.5"}, FloatCase{"", 1e20, "1E20"}));

TEST(FormatFloat, RussianLocaleUsesCommaAndNoBreakSpace) {
  // NBSP is joined as a separate string because a \x escape swallows the hex digits that follow
  // it; the bytes and 234 in one literal would not give the intended characters.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, kRussian), "1" + NBSP + "234" + NBSP + "567,89");
  EXPECT_EQ(FormatFloat("0.00", -0.5, kRussian), "-0,50");
}

TEST(FormatFloat, SpecialValues) {
  EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FormatFloat, LargeWholeNumbersKeepTheirDigits) {
  // Above 2^53 (about 9.007e15) doubles are 2 apart at this size, so the literal ending in 567 is
  // stored as 568. The expected text is that stored value; stopping at 15 digits would lose its
  // end.
  EXPECT_EQ(FormatFloat("0", 12345678901234567.0, kEnglish), "12345678901234568");
  EXPECT_EQ(FormatFloat("#,##0.00", 999999999999.99, kEnglish), "999,999,999,999.99");
}

// --- Format ----------------------------------------------------------------------

struct FormatCase {
  const char* Format;
  // A literal keeps its kind when it becomes a Variant, and the kind decides the result: %d
  // accepts the text 17 but refuses the number 1.5.
  std::vector<Variant> Args;
  const char* Expected;
};

class FormatEnglish : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatEnglish, MatchesClassLibrary) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(Format(c.Format, c.Args, kEnglish), c.Expected) << c.Format;
}

// Positions count from zero, and an explicit one moves the cursor: in '%1:s %s' the first
// specifier takes b and the next goes on with c. A star takes its number from the arguments ahead
// of the value, so {5, 42} prints 42 in width 5. Width and precision count characters, not bytes:
// ёж is four bytes but gets two blanks in width 4. In %.3e the precision counts significant
// digits, hence 1.23E+003.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatEnglish,
    ::testing::Values(
        FormatCase{"%d", {42}, "42"}, FormatCase{"%5d|", {42}, "   42|"},
        FormatCase{"%-5d|", {42}, "42   |"}, FormatCase{"%.4d", {-12}, "-0012"},
        FormatCase{"%d", {int64_t{-9000000000}}, "-9000000000"}, FormatCase{"%d", {"17"}, "17"},
        FormatCase{"%x", {255}, "FF"}, FormatCase{"%.4x", {255}, "00FF"},
        FormatCase{"%x", {-1}, "FFFFFFFF"}, FormatCase{"%u", {-1}, "4294967295"},
        FormatCase{"%u", {7}, "7"}, FormatCase{"%p", {255}, "00000000000000FF"},
        FormatCase{"%s", {"abc"}, "abc"}, FormatCase{"%5s", {"abc"}, "  abc"},
        FormatCase{"%-5s|", {"abc"}, "abc  |"}, FormatCase{"%.2s", {"abc"}, "ab"},
        FormatCase{"%4s|", {"ёж"}, "  ёж|"}, FormatCase{"%.1s", {"ёж"}, "ё"},
        FormatCase{"%s", {7}, "7"}, FormatCase{"[%s]", {Variant()}, "[]"},
        FormatCase{"%1:s %0:s", {"a", "b"}, "b a"}, FormatCase{"%1:s %s", {"a", "b", "c"}, "b c"},
        FormatCase{"%0:s-%0:s", {"x"}, "x-x"}, FormatCase{"%*d", {5, 42}, "   42"},
        FormatCase{"%-*d|", {4, 7}, "7   |"}, FormatCase{"%.*f", {1, 2.25}, "2.3"},
        FormatCase{"%f", {1234.5}, "1234.50"}, FormatCase{"%.0f", {2.5}, "3"},
        FormatCase{"%.3f", {-0.0004}, "0.000"}, FormatCase{"%f", {7}, "7.00"},
        FormatCase{"%n", {1234567.891}, "1,234,567.89"}, FormatCase{"%.0n", {1234567.891}, "1,234,568"},
        FormatCase{"%e", {1234.5}, "1.23450000000000E+003"}, FormatCase{"%.3e", {1234.5}, "1.23E+003"},
        FormatCase{"%e", {-0.00012}, "-1.20000000000000E-004"}, FormatCase{"%g", {1234.5}, "1234.5"},
        FormatCase{"%g", {0.000001}, "1E-6"}, FormatCase{"%g", {1e20}, "1E20"},
        FormatCase{"%m", {1234.5}, "$1,234.50"}, FormatCase{"%m", {-1234.5}, "($1,234.50)"},
        FormatCase{"%.0m", {2.5}, "$3"}, FormatCase{"100%%", {}, "100%"},
        FormatCase{"%s=%d (%.1f%%)", {"n", 3, 37.5}, "n=3 (37.5%)"}, FormatCase{"no args", {}, "no args"}));

TEST(Format, RussianLocale) {
  // The calls below pass no settings, so they read the process-wide ones. The guard needs a name:
  // an unnamed temporary would be destroyed at the end of this line, before the first call.
  TFormatSettingsGuard guard(kRussian);
  EXPECT_EQ(Format("%.2f", {1234.5}), "1234,50");
  EXPECT_EQ(Format("%n", {1234567.891}), "1" + NBSP + "234" + NBSP + "567,89");
  EXPECT_EQ(Format("%m", {1234.5}), "1" + NBSP + "234,50 ₽");
  EXPECT_EQ(Format("%m", {-1234.5}), "-1" + NBSP + "234,50 ₽");
  EXPECT_EQ(Format("%s", {1.5}), "1,5");
}

TEST(Format, WrongArgumentsRaiseConvertError) {
  // Turns the outcome into text, so one comparison covers both the throw and its wording. A call
  // that succeeds yields "no error", which matches no expected message; an exception of another
  // type escapes and fails the test.
  auto message = [](const char* format, std::vector<Variant> args) {
    try {
      Format(format, args);
    } catch (const EConvertError& e) {
      return e.Message();
    }
    return std::string("no error");
  };
  EXPECT_EQ(message("%d", {"abc"}), "Format '%d' invalid or incompatible with argument");
  EXPECT_EQ(message("%d", {1.5}), "Format '%d' invalid or incompatible with argument");
  EXPECT_EQ(message("%f", {"x"}), "Format '%f' invalid or incompatible with argument");
  // Null is refused, although an unassigned Variant formats as empty text in the table above.
  EXPECT_EQ(message("%s", {Null}), "Format '%s' invalid or incompatible with argument");
  EXPECT_EQ(message("a %z", {1}), "Format 'a %z' invalid or incompatible with argument");
  EXPECT_EQ(message("50%", {}), "Format '50%' invalid or incompatible with argument");
  EXPECT_EQ(message("%d %d", {1}), "No argument for format '%d %d'");
  EXPECT_EQ(message("%3:d", {1}), "No argument for format '%3:d'");
}

// --- FormatDateTime --------------------------------------------------------------

struct DateCase {
  const char* Format;
  const char* Russian;
  const char* English;
};

class FormatDateTimeTable : public ::testing::TestWithParam<DateCase> {};

// Monday, 1 January 2024, 13:05:09.007
const TDateTime kMoment = EncodeDateTime(2024, 1, 1, 13, 5, 9, 7);

// The single-digit parts of kMoment show whether zeros are padded, hour 13 shows a 12-hour
// conversion, and month 1 against minute 5 shows which of the two an m was read as.
TEST_P(FormatDateTimeTable, BothLocales) {
  const DateCase& c = GetParam();
  EXPECT_EQ(FormatDateTime(c.Format, kMoment, kRussian), c.Russian) << c.Format;
  EXPECT_EQ(FormatDateTime(c.Format, kMoment, kEnglish), c.English) << c.Format;
}

// An m after an hour means minutes, so h:mm gives 13:05, while mm/dd starts with the month. A
// slash stands for the locale's date separator and becomes a dot in Russian; a dot is copied
// unchanged in both. The Russian month name is genitive after a day and nominative alone. With
// ampm the Russian marker is empty, but the hour still switches to the 12-hour form, leaving "1 "
// with its blank.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatDateTimeTable,
    ::testing::Values(
        DateCase{"dd.mm.yyyy", "01.01.2024", "01.01.2024"}, DateCase{"d.m.yy", "1.1.24", "1.1.24"},
        DateCase{"yyyy-mm-dd", "2024-01-01", "2024-01-01"}, DateCase{"YYYY", "2024", "2024"},
        DateCase{"d mmmm yyyy", "1 января 2024", "1 January 2024"},
        DateCase{"dd MMMM", "01 января", "01 January"},
        DateCase{"mmmm yyyy", "Январь 2024", "January 2024"},
        DateCase{"mmm", "янв", "Jan"}, DateCase{"dddd", "понедельник", "Monday"},
        DateCase{"ddd", "Пн", "Mon"}, DateCase{"aaaa", "понедельник", "Monday"},
        DateCase{"hh:nn:ss", "13:05:09", "13:05:09"}, DateCase{"h:n:s", "13:5:9", "13:5:9"},
        DateCase{"h:mm", "13:05", "13:05"}, DateCase{"hh:mm:ss.zzz", "13:05:09.007", "13:05:09.007"},
        DateCase{"s.z", "9.7", "9.7"}, DateCase{"mm/dd/yyyy", "01.01.2024", "01/01/2024"},
        DateCase{"c", "01.01.2024 13:05:09", "01/01/2024 1:05:09 PM"},
        DateCase{"", "01.01.2024 13:05:09", "01/01/2024 1:05:09 PM"},
        DateCase{"ddddd", "01.01.2024", "01/01/2024"},
        DateCase{"dddddd", "1 января 2024 г.", "Monday, January 1, 2024"},
        DateCase{"t", "13:05", "1:05 PM"}, DateCase{"tt", "13:05:09", "1:05:09 PM"},
        DateCase{"h:nn am/pm", "1:05 pm", "1:05 pm"}, DateCase{"h:nn AM/PM", "1:05 PM", "1:05 PM"},
        DateCase{"hh a/p", "01 p", "01 p"}, DateCase{"h ampm", "1 ", "1 PM"},
        DateCase{"'Дата:' dd", "Дата: 01", "Дата: 01"}, DateCase{"\"d\"d", "d1", "d1"},
        DateCase{"'mm' mm", "mm 01", "mm 01"}, DateCase{"hh' ч 'nn' мин'", "13 ч 05 мин", "13 ч 05 мин"},
        DateCase{"yyyy, №", "2024, №", "2024, №"},
        // a specifier takes its whole run of letters
        DateCase{"mmmmm", "Январь", "January"}, DateCase{"hhh:nnn", "13:05", "13:05"},
        DateCase{"ddddddd", "1 января 2024 г.", "Monday, January 1, 2024"}));

TEST(FormatDateTime, TwelveHourClockAroundMidnightAndNoon) {
  // Hours 0 and 12 both print as 12, so a plain remainder by 12 is not enough: it would give 0 for
  // each.
  EXPECT_EQ(FormatDateTime("hh:nn AM/PM", EncodeTime(0, 30, 0, 0), kEnglish), "12:30 AM");
  EXPECT_EQ(FormatDateTime("hh:nn AM/PM", EncodeTime(12, 0, 0, 0), kEnglish), "12:00 PM");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(23, 59, 0, 0), kEnglish), "11:59 pm");
  // The 12-hour clock applies only when the marker follows the hour.
  EXPECT_EQ(FormatDateTime("am/pm hh", EncodeTime(15, 0, 0, 0), kEnglish), "pm 15");
}

TEST(FormatDateTime, MonthNamesForEveryMonth) {
  const char* genitive[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                            "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
  const char* nominative[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                              "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  for (int m = 1; m <= 12; ++m) {
    TDateTime d = EncodeDate(2023, m, 15);
    EXPECT_EQ(FormatDateTime("d mmmm", d, kRussian), std::string("15 ") + genitive[m - 1]);
    EXPECT_EQ(FormatDateTime("mmmm", d, kRussian), nominative[m - 1]);
  }
}

TEST(FormatDateTime, NegativeDatesKeepTheirTimeOfDay) {
  // -1.25 is 29 December 1899, 06:00.
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", TDateTime(-1.25), kRussian), "29.12.1899 06:00");
}

TEST(FormatDateTime, ValuesOutsideTheCalendarDoNotBreakTheNames) {
  // Day -700000 falls before year 1, where month or weekday numbers could leave the range of the
  // name tables. The text is not checked, only that the call returns without throwing.
  EXPECT_NO_THROW(FormatDateTime("dddd d mmmm yyyy", TDateTime(-700000.0), kRussian));
}

TEST(DateTimeToStr, OmitsMidnight) {
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 29), kRussian), "29.02.2024");
  EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 2, 29, 0, 0, 1, 0), kRussian), "29.02.2024 0:00:01");
  EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 2, 29, 18, 30, 0, 0), kEnglish), "02/29/2024 6:30:00 PM");
  EXPECT_EQ(DateToStr(EncodeDateTime(2024, 2, 29, 18, 30, 0, 0), kRussian), "29.02.2024");
}

TEST(DateTimeToStr, FollowsTheProcessSettings) {
  TFormatSettingsGuard guard(kEnglish);
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), "03/05/2024");
  EXPECT_EQ(TimeToStr(EncodeTime(9, 7, 5, 0)), "9:07:05 AM");
}

// --- Dates from text ---------------------------------------------------------------

TEST(StrToDate, RussianShortDate) {
  TFormatSettingsGuard guard(kRussian);
  EXPECT_EQ(StrToDate("01.02.2024"), EncodeDate(2024, 2, 1));
  EXPECT_EQ(StrToDate(" 1.2.2024 "), EncodeDate(2024, 2, 1));
  EXPECT_EQ(StrToDate("29.02.2000"), EncodeDate(2000, 2, 29));
  EXPECT_EQ(StrToDate("15.06"), EncodeDate(YearOf(Date()), 6, 15));
  // The entries fail for different reasons: a day the month lacks, 1900 not being a leap year
  // (2000 is, being divisible by 400), a foreign separator, empty text, a trailing letter,
  // non-digits and an empty month.
  for (const char* bad : {"31.02.2024", "29.02.1900", "01/02/2024", "", "1.2.2024x", "aa.bb.cccc", "1..2024"}) {
    TDateTime d;
    EXPECT_FALSE(TryStrToDate(bad, d)) << bad;
  }
  try {
    StrToDate("31.02.2024");
    // Reached only if the line above did not throw. FAIL records the failure and returns from the
    // test, so the handler below can't hide it.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'31.02.2024' is not a valid date");
  }
  EXPECT_EQ(StrToDateDef("nonsense", TDateTime(7)), TDateTime(7));
}

TEST(StrToDate, TwoDigitYearsFallWithinFiftyYearsOfToday) {
  TFormatSettingsGuard guard(kRussian);
  int now = YearOf(Date());
  // The window from now - 50 up to but not including now + 50 holds exactly one year for each
  // two-digit ending. If now were 2024, 75 would become 1975 and 51 would become 2051. Small
  // values get no leading zero, so 1 is parsed as "10.10.1".
  for (int yy : {0, 1, 24, 49, 50, 51, 75, 99}) {
    TDateTime d = StrToDate("10.10." + std::to_string(yy));
    int year = YearOf(d);
    EXPECT_EQ(year % 100, yy);
    EXPECT_GE(year, now - 50);
    EXPECT_LT(year, now + 50);
  }
  EXPECT_EQ(YearOf(StrToDate("10.10.0024")), 24);  // four digits are taken as written
}

TEST(StrToDate, OrderFollowsTheShortDateFormat) {
  EXPECT_TRUE([] {
    TDateTime d;
    return TryStrToDate("12/31/2024", d, kEnglish) && d == EncodeDate(2024, 12, 31);
  }());
  TDateTime d;
  EXPECT_TRUE(TryStrToDate("2024-12-31", d, TFormatSettings::Invariant()));
  EXPECT_EQ(d, EncodeDate(2024, 12, 31));
}

TEST(StrToDateTime, DateTimeAndTimeOnly) {
  TFormatSettingsGuard guard(kRussian);
  // Time is a fraction of a day, and 13:45 (0.572916...) has no exact binary form, so
  // EXPECT_DOUBLE_EQ allows for differences in the last bits.
  EXPECT_DOUBLE_EQ(StrToDateTime("01.02.2024 13:45"), EncodeDateTime(2024, 2, 1, 13, 45, 0, 0));
  EXPECT_DOUBLE_EQ(StrToDateTime("01.02.2024 13:45:30"), EncodeDateTime(2024, 2, 1, 13, 45, 30, 0));
  EXPECT_DOUBLE_EQ(StrToDateTime("01.02.2024 13:45:30.250"), EncodeDateTime(2024, 2, 1, 13, 45, 30, 250));
  EXPECT_DOUBLE_EQ(StrToDateTime("01.02.2024"), EncodeDate(2024, 2, 1));
  EXPECT_DOUBLE_EQ(StrToDateTime("13:45"), EncodeTime(13, 45, 0, 0));
  // For a negative day the fraction is subtracted: -1 and 06:00 make -1 - 0.25 = -1.25. Adding it
  // would give -0.75, a moment on 30 December.
  EXPECT_DOUBLE_EQ(StrToDateTime("29.12.1899 06:00"), -1.25);
  EXPECT_DOUBLE_EQ(StrToTime("7:05:09"), EncodeTime(7, 5, 9, 0));
  try {
    StrToDateTime("01.02.2024 25:00");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'01.02.2024 25:00' is not a valid date and time");
  }
  EXPECT_THROW(StrToTime("13"), EConvertError);
  EXPECT_THROW(StrToTime("12:61"), EConvertError);
}

TEST(StrToDateTime, TwelveHourClock) {
  TDateTime v;
  ASSERT_TRUE(TryStrToDateTime("12/31/2024 1:30 PM", v, kEnglish));
  EXPECT_DOUBLE_EQ(v, EncodeDateTime(2024, 12, 31, 13, 30, 0, 0));
  ASSERT_TRUE(TryStrToDateTime("12/31/2024 12:15 am", v, kEnglish));
  EXPECT_DOUBLE_EQ(v, EncodeDateTime(2024, 12, 31, 0, 15, 0, 0));
  // Hour 13 contradicts a 12-hour marker, so it is refused and not quietly read as 13:15.
  EXPECT_FALSE(TryStrToDateTime("12/31/2024 13:15 PM", v, kEnglish));
}

TEST(StrToDateTime, RoundTripsWithDateTimeToStr) {
  // The samples include midnight, whose time is left out of the text, and an hour of 12, the
  // special case of the 12-hour clock. Milliseconds are zero because the text stops at seconds.
  for (TDateTime d : {EncodeDateTime(1950, 6, 30, 23, 59, 59, 0), EncodeDateTime(2024, 2, 29, 0, 0, 0, 0),
                      EncodeDateTime(2099, 12, 31, 12, 0, 1, 0)}) {
    for (const TFormatSettings* fs : {&kRussian, &kEnglish}) {
      TDateTime back;
      ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(d, *fs), back, *fs)) << DateTimeToStr(d, *fs);
      // 1e-9 of a day is about 0.09 milliseconds, far below the one second the text can resolve.
      EXPECT_NEAR(back, d, 1e-9);
    }
  }
}

}  // namespace
