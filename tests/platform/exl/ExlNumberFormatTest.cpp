/*
 * Checks how a value and a format code become display text, and how codes translate to and from
 * their local spelling. Stored codes use the English form; the locale decides separators, month
 * names and date letters. No workbook is involved: the functions take the value, the code and the
 * locale directly.
 */
#include <gtest/gtest.h>

#include "NumberFormat.h"

namespace {

const std::string Nbsp = "\xC2\xA0";

TEST(ExlNumberFormat, NumbersInTheRussianLocale) {
  TXLLocale ru;
  struct {
    double Value;
    const char* Code;
    std::string Expected;
  } cases[] = {
      {1234567.891, "#,##0.00", "1" + Nbsp + "234" + Nbsp + "567,89"},
      {-1234.5, "#,##0.00", "-1" + Nbsp + "234,50"},
      {0.5, "#,##0.00", "0,50"},
      {1234, "#,##0.", "1" + Nbsp + "234,"},  // no digits: the separator stays
      {2.675, "0.00", "2,68"},
      {0.125, "0%", "13%"},
      {1234.5, "0.0,", "1,2"},                // a trailing comma scales by 1000
      {5, "000", "005"},
      {0.5, "#.##", ",5"},
      {1.5, "0.##", "1,5"},
      {-3, "0;(0)", "(3)"},
      {0, "0;-0;\"ноль\"", "ноль"},
      {12345.678, "0.00E+00", "1,23E+04"},
      {1234.5, "#,##0.00\" ₽\"", "1" + Nbsp + "234,50 ₽"},
      {1234.5, "General", "1234,5"},
      {0.1 + 0.2, "General", "0,3"},
      {123456789012.0, "General", "1,23457E+11"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatValue(c.Value, c.Code, ru), c.Expected) << c.Code;
}

TEST(ExlNumberFormat, DatesTextsAndOtherValues) {
  TXLLocale ru;
  // The whole part counts days and the fraction is the time of day, so .75 is 18:00; with [h] the
  // days become hours too, and 1.5 gives 36.
  double serial = 45337.75;  // 2024-02-15 18:00
  EXPECT_EQ(FormatValue(serial, "dd.mm.yyyy", ru), "15.02.2024");
  EXPECT_EQ(FormatValue(serial, "d mmmm yyyy", ru), "15 Февраль 2024");
  EXPECT_EQ(FormatValue(serial, "mmm.yy", ru), "фев.24");
  EXPECT_EQ(FormatValue(serial, "hh:mm", ru), "18:00");
  EXPECT_EQ(FormatValue(serial, "h:mm AM/PM", ru), "6:00 PM");
  EXPECT_EQ(FormatValue(1.5, "[h]:mm", ru), "36:00");
  // Excel's day count includes a 29 February 1900 that never existed as day 60, so 61 is 1 March.
  EXPECT_EQ(FormatValue(61.0, "dd.mm.yyyy", ru), "01.03.1900");
  // A fourth section formats texts, with @ standing for the text; without one the text passes
  // through unchanged.
  EXPECT_EQ(FormatValue(std::string("abc"), "0.00;-0.00;0;\"<\"@\">\"", ru), "<abc>");
  EXPECT_EQ(FormatValue(std::string("abc"), "0.00", ru), "abc");
  EXPECT_EQ(FormatValue(true, "0", ru), "ИСТИНА");
  EXPECT_EQ(FormatValue(TXLValue::Error("#N/A"), "0", ru), "#N/A");
  EXPECT_EQ(FormatValue({}, "0", ru), "");
  EXPECT_EQ(FormatValue(1234.5, "#,##0.00", TXLLocale::English()), "1,234.50");
}

TEST(ExlNumberFormat, LocalFormsOfFormatCodes) {
  TXLLocale ru;
  struct {
    std::string Local;
    const char* Code;
  } cases[] = {
      {"# ##0,00", "#,##0.00"},
      {"#" + Nbsp + "##0,000", "#,##0.000"},
      {"# ##0,", "#,##0."},
      {"0,00\" руб.\"", "0.00\" руб.\""},
      {"ДД.ММ.ГГГГ", "dd.mm.yyyy"},
      {"МММ.ГГ", "mmm.yy"},
      {"чч:мм", "hh:mm"},
      {"0.0", "0\\.0"},  // a dot is no separator in this locale
  };
  for (auto& c : cases) EXPECT_EQ(FormatCodeFromLocal(c.Local, ru), c.Code) << c.Local;
  // Writing uses a no-break space as the group separator, while reading takes a plain space too,
  // so a code may not come back as the text it was typed as.
  EXPECT_EQ(FormatCodeToLocal("#,##0.00", ru), "#" + Nbsp + "##0,00");
  EXPECT_EQ(FormatCodeToLocal("dd.mm.yyyy hh:mm", ru), "ДД.ММ.ГГГГ чч:мм");
  EXPECT_EQ(FormatCodeToLocal("0\\.0", ru), "0.0");
  EXPECT_EQ(FormatCodeFromLocal("#,##0.00", TXLLocale::English()), "#,##0.00");
}

}  // namespace
