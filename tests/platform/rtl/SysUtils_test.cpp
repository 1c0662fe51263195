// Text, numbers, locale and file functions of SysUtils.
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "SysUtils.h"

namespace {

// Pins exact results as literals, so a change in rounding, separators or byte handling shows as a
// mismatch. Calls without explicit settings depend on the process-wide Russian defaults, where the
// decimal mark is a comma; kEnglish gives the dot form, either as an argument or through a guard
// that swaps the default for one scope. Float formatting runs from tables of value and expected
// text through parameterised suites. File tests work in a folder named after the process id,
// removed before and after each test, while the path tests take strings apart or ask where the
// running code lies.
const std::string NBSP = "\xC2\xA0";
// Built during static initialisation, so English() has to work before main starts. It is constant
// because tests share it; a test that needs other fields changes a copy.
const TFormatSettings kEnglish = TFormatSettings::English();

// --- Locale --------------------------------------------------------------------------

TEST(FormatSettings, RussianIsTheDefault) {
  TFormatSettings fs;
  EXPECT_EQ(fs.DecimalSeparator, ",");
  EXPECT_EQ(fs.ThousandSeparator, NBSP);
  EXPECT_EQ(fs.ShortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(fs.LongMonthNames[0], "Январь");
  // The name arrays count from zero, so index 11 is December, here in the form Russian uses after
  // a day number.
  EXPECT_EQ(fs.GenitiveMonthNames[11], "декабря");
  // The week starts with Sunday at index 0.
  EXPECT_EQ(fs.LongDayNames[0], "воскресенье");
  EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
  EXPECT_EQ(TFormatSettings::Russian().LongMonthNames[4], "Май");
}

// The throw leaves the block while the guard is alive, so stack unwinding has to put the old
// settings back. If the English ones stayed in force, the last check would see 1.5, and later
// tests that expect a comma would fail with it.
TEST(FormatSettings, GuardRestoresAlsoOnException) {
  try {
    TFormatSettingsGuard guard(kEnglish);
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    throw Exception("leave");
  } catch (const Exception&) {
  }
  EXPECT_EQ(FloatToStr(1.5), "1,5");
}

TEST(FormatSettings, InvariantHasNoGrouping) {
  TFormatSettings fs = TFormatSettings::Invariant();
  // The same format groups thousands under English settings, as in 1,234,568 in the table further
  // down; here the digits have to stay together.
  EXPECT_EQ(FloatToStrF(1234567.5, TFloatFormat::ffNumber, 15, 1, fs), "1234567.5");
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 9), fs), "2024-03-09");
}

// --- Text ------------------------------------------------------------------------------

TEST(Text, Trim) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(" ёж "), "ёж");  // bytes of UTF-8 letters are never blanks
  // A no-break space is the two bytes C2 A0 and does not count as a blank, so it survives at the
  // edge of a text.
  EXPECT_EQ(Trim(NBSP + "x"), NBSP + "x");
}

TEST(Text, CaseMapping) {
  // UpperCase and LowerCase change ASCII letters only; the Ansi versions below also map Latin-1
  // and Cyrillic.
  EXPECT_EQ(UpperCase("abc ёж"), "ABC ёж");
  EXPECT_EQ(LowerCase("ABC ЁЖ"), "abc ЁЖ");
  // ß stays as it is, since it has no single capital in this mapping. ÿ is U+00FF but its capital
  // Ÿ is U+0178, so the fixed distance of 0x20 between other Latin-1 pairs does not work for it.
  EXPECT_EQ(AnsiUpperCase("привет, ёлка! straße àÿ"), "ПРИВЕТ, ЁЛКА! STRAßE ÀŸ");
  EXPECT_EQ(AnsiLowerCase("ПРИВЕТ, ЁЛКА! ÀÉŸ ЄЇІЎҐ"), "привет, ёлка! àéÿ єїіўґ");
  EXPECT_EQ(AnsiUpperCase("абвгдежзийклмнопрстуфхцчшщъыьэюя"), "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  // These signs are U+00D7 and U+00F7, 0x20 apart in the middle of the Latin-1 letters. A plain
  // offset would turn ÷ into ×, so they need an exception.
  EXPECT_EQ(AnsiUpperCase("×÷"), "×÷");
  // Bytes that are not UTF-8 pass through untouched.
  EXPECT_EQ(AnsiUpperCase("a\xFF" "b"), "A\xFF" "B");
}

TEST(Text, Comparisons) {
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("abc", "abd"), 0);
  EXPECT_NE(CompareText("ёж", "ЁЖ"), 0);  // ASCII only
  EXPECT_EQ(AnsiCompareText("ёж", "ЁЖ"), 0);
  EXPECT_TRUE(SameText("Привет", "ПРИВЕТ"));
  EXPECT_FALSE(SameText("Привет", "Привет!"));
  // Every folded pair, ASCII, Latin-1, Ÿ and Cyrillic alike; texts that
  // differ in their UTF-8 length never match.
  struct TCase {
    const char *A, *B;
    bool Same;
  };
  // In the pair that looks like the same letter twice, the second is the Cyrillic one: one byte
  // against two, and no match. A trailing blank also counts as a difference.
  for (const TCase& c : {TCase{"Field_Name", "FIELD_NAME", true}, {"ÀÉŸ", "àéÿ", true}, {"ЁЛКА ЄЇІЎҐ", "ёлка єїіўґ", true},
                         {"ёж", "еж", false}, {"ÿ", "y", false}, {"a", "а", false}, {"Name", "Name ", false},
                         {"", "", true}, {"", "a", false}})
    EXPECT_EQ(SameText(c.A, c.B), c.Same) << c.A << " / " << c.B;
  // Ё sorts between Е and Ж, not after Я.
  EXPECT_LT(AnsiCompareText("Ель", "Ёж"), 0);
  EXPECT_LT(AnsiCompareText("Ёж", "Жук"), 0);
  EXPECT_GT(AnsiCompareText("Яма", "ёж"), 0);
  EXPECT_LT(AnsiCompareText("zebra", "Абрикос"), 0);  // Latin before Cyrillic
  // A text that is the beginning of another sorts before it.
  EXPECT_LT(AnsiCompareText("a", "ab"), 0);
  // Case-sensitive: case decides only between otherwise equal texts, lower first.
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);
  EXPECT_LT(AnsiCompareStr("A", "b"), 0);
  EXPECT_EQ(AnsiCompareStr("Ёж", "Ёж"), 0);
  EXPECT_GT(AnsiCompareStr("Ёж", "ёж"), 0);
}

TEST(Text, SearchAndReplace) {
  // The part sought comes first and the whole text second. Both are strings, so swapped arguments
  // still compile.
  EXPECT_TRUE(StartsText("при", "ПРИВЕТ"));
  // A part longer than the text is simply not found.
  EXPECT_FALSE(StartsText("привет!", "привет"));
  EXPECT_TRUE(EndsText("ВЕТ", "привет"));
  EXPECT_TRUE(ContainsText("Отчёт по КАРТАМ", "картам"));
  // Positions count from 1, which leaves 0 free to mean not found. The first of two matches wins:
  // b stands at 2 and 4, and the result is 2.
  EXPECT_EQ(Pos("b", "abcb"), 2);
  EXPECT_EQ(Pos("x", "abc"), 0);
  // An empty part gives 0, the same as a part that does not occur.
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(StringReplace("a-b-c", "-", "+"), "a+b+c");
  // The fourth argument chooses between all matches and the first one only; the fifth, used below,
  // ignores case.
  EXPECT_EQ(StringReplace("a-b-c", "-", "+", false), "a+b-c");
  EXPECT_EQ(StringReplace("Ёж и ЁЖ", "ёж", "кот", true, true), "кот и кот");
  // Inserted text is not searched again: three letters each become two, giving six. Searching the
  // result again would never end.
  EXPECT_EQ(StringReplace("aaa", "a", "aa"), "aaaaaa");
  // An empty pattern would match everywhere without moving forward, so the text comes back
  // unchanged.
  EXPECT_EQ(StringReplace("abc", "", "x"), "abc");
  EXPECT_EQ(StringOfChar('-', 3), "---");
  // A negative count gives an empty text, not an error.
  EXPECT_EQ(StringOfChar('-', -1), "");
}

TEST(Text, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr("a\"b", '"'), "\"a\"\"b\"");
  EXPECT_EQ(AnsiDequotedStr("'it''s'"), "it's");
  EXPECT_EQ(AnsiDequotedStr("plain"), "plain");
  EXPECT_EQ(AnsiDequotedStr("''"), "");
  EXPECT_EQ(AnsiDequotedStr("'abc"), "'abc");  // not closed: unchanged
  // Reading stops at the closing quote, and what follows it is dropped.
  EXPECT_EQ(AnsiDequotedStr("'abc'def"), "abc");
  EXPECT_EQ(AnsiDequotedStr("\"x\"", '"'), "x");
  // Quoting followed by dequoting has to give back the same text, even one made of quotes: two
  // quotes are doubled to four and wrapped to make six, then reduced to two again.
  for (std::string s : {"", "a", "it's", "''", "'x'"}) EXPECT_EQ(AnsiDequotedStr(QuotedStr(s)), s);
}

TEST(Text, SplitString) {
  EXPECT_EQ(SplitString("a,b;c", ",;"), (std::vector<std::string>{"a", "b", "c"}));
  // Neighbouring and trailing delimiters produce empty items: three commas make four items.
  EXPECT_EQ(SplitString("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
  // An empty text gives no items at all, not one empty item, so callers can't count on a first
  // element.
  EXPECT_TRUE(SplitString("", ",").empty());
}

TEST(Utf8, DecodeEncode) {
  // The four characters take one, two, three and four bytes in UTF-8, ten in all, so each sequence
  // length is covered and a byte count can't pass for a character count.
  std::string s = "aё€😀";
  std::u32string u = Utf8Decode(s);
  EXPECT_EQ(u, (std::u32string{U'a', U'ё', U'€', U'😀'}));
  EXPECT_EQ(Utf8Encode(u), s);
  EXPECT_EQ(Utf8Encode(U'Ж'), "Ж");
  EXPECT_EQ(Utf8Length(s), 4);
  // The start counts characters from zero, unlike Pos, which counts from one. Start 1 skips п and
  // takes the next three letters.
  EXPECT_EQ(Utf8Copy("привет", 1, 3), "рив");
  // A count that runs past the end is cut: six letters from start 4 leave two. A start beyond the
  // end gives an empty text, as below.
  EXPECT_EQ(Utf8Copy("привет", 4, 10), "ет");
  EXPECT_EQ(Utf8Copy("ab", 5, 1), "");
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  // A lone continuation byte, a truncated sequence, an overlong form and a surrogate.
  EXPECT_EQ(Utf8Decode("\x80"), std::u32string(1, U'\uFFFD'));
  EXPECT_EQ(Utf8Decode("a\xD0"), (std::u32string{U'a', U'\uFFFD'}));
  // The bytes of an overlong form are replaced one by one, so two bytes give two replacement
  // characters.
  EXPECT_EQ(Utf8Decode("\xC0\xAF"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
  // Only the first character is checked here; the table in the last test of this suite fixes the
  // full result of one replacement per byte.
  EXPECT_EQ(Utf8Decode("\xED\xA0\x80").front(), U'\uFFFD');
  // The length counts a broken sequence just as decoding does, so both agree on how many
  // characters a text has.
  EXPECT_EQ(Utf8Length("a\xD0"), 2);
}

TEST(Cp1251, RoundTripsEveryByte) {
  std::string all;
  // The zero byte is left out. The range includes 0x98, which Windows-1251 leaves unassigned, so
  // it too needs a character that maps back to it.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
  // The letters А to я fill C0 to FF in one run, but Ё, ё, № and € lie outside it and need entries
  // of their own.
  EXPECT_EQ(Cp1251ToUtf8("\xC0\xFF\xA8\xB8\xB9\x88"), "АяЁё№€");
  EXPECT_EQ(Utf8ToCp1251("Ёж"), "\xA8\xE6");
  // One question mark stands for each character that has no Windows-1251 code, not for each of its
  // UTF-8 bytes.
  EXPECT_EQ(Utf8ToCp1251("日本"), "??");
}

// --- Integers ------------------------------------------------------------------------

TEST(Integers, ToText) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  // The positive counterpart of this value does not fit into int64_t, so its digits can't be had
  // by negating it in that type.
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The second argument is a least width that pads with zeros; it does not cut longer numbers.
  EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
}

TEST(Integers, FromText) {
  EXPECT_EQ(StrToInt("42"), 42);
  // Blanks before the number are skipped, but one after it is an error, as "12 " in the list below
  // shows.
  EXPECT_EQ(StrToInt("  -42"), -42);
  EXPECT_EQ(StrToInt("+7"), 7);
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_EQ(StrToInt("0x10"), 16);
  // Hexadecimal text may fill all 32 bits and is taken as a bit pattern, so this is -1. The
  // decimal 2147483648 below is one above the largest int and is refused.
  EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
  EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToIntDef("x", -1), -1);
  // The last entry is a full-width digit one, which takes several bytes in UTF-8 and does not
  // count as a digit.
  for (const char* bad : {"", " ", "12 ", "1.5", "2147483648", "abc", "$", "--1", "1e3", "１"}) {
    int v;
    EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
  }
  int64_t v64;
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", v64));
  try {
    StrToInt("12a");
    // Reached only if nothing was thrown; without it the test would pass when the bad text is
    // accepted.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
  }
}

// --- Floats --------------------------------------------------------------------------

struct FloatTextCase {
  // One value with its expected text under the Russian defaults and under kEnglish.
  double Value;
  const char* Russian;
  const char* English;
};

class FloatToStrTable : public ::testing::TestWithParam<FloatTextCase> {};

// The first call takes the process-wide settings and the second gets its own, so the Russian
// defaults have to be in force when this runs.
TEST_P(FloatToStrTable, GeneralFifteenDigits) {
  const FloatTextCase& c = GetParam();
  EXPECT_EQ(FloatToStr(c.Value), c.Russian);
  EXPECT_EQ(FloatToStr(c.Value, kEnglish), c.English);
}

// General format keeps 15 significant digits and drops trailing zeros, so 0.1 + 0.2, held as
// 0.30000000000000004, gives 0.3. The exponent form starts at 1E15, which has 16 digits, and below
// 0.0001, so 0.00001 becomes 1E-5. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatToStrTable,
    ::testing::Values(FloatTextCase{0, "0", "0"}, FloatTextCase{-0.0, "0", "0"},
                      FloatTextCase{1, "1", "1"}, FloatTextCase{-1.5, "-1,5", "-1.5"},
                      FloatTextCase{0.1, "0,1", "0.1"}, FloatTextCase{100, "100", "100"},
                      FloatTextCase{0.1 + 0.2, "0,3", "0.3"}, FloatTextCase{1.0 / 3, "0,333333333333333", "0.333333333333333"},
                      FloatTextCase{2.0 / 3, "0,666666666666667", "0.666666666666667"},
                      FloatTextCase{123456789012345.0, "123456789012345", "123456789012345"},
                      FloatTextCase{1e15, "1E15", "1E15"}, FloatTextCase{1.5e20, "1,5E20", "1.5E20"},
                      FloatTextCase{0.0001, "0,0001", "0.0001"}, FloatTextCase{0.00001, "1E-5", "1E-5"},
                      FloatTextCase{-1.25e-7, "-1,25E-7", "-1.25E-7"},
                      FloatTextCase{1234567890.12345, "1234567890,12345", "1234567890.12345"},
                      FloatTextCase{std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
                      FloatTextCase{-std::numeric_limits<double>::infinity(), "-INF", "-INF"}));

TEST(Floats, FromText) {
  EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
  // Blanks on both sides are accepted here, while the integer functions refuse a trailing one.
  EXPECT_DOUBLE_EQ(StrToFloat(" -1,5e3 "), -1500);
  EXPECT_DOUBLE_EQ(StrToFloat(",5"), 0.5);
  // Digits may be missing on one side of the separator, but a lone comma in the list below is
  // refused.
  EXPECT_DOUBLE_EQ(StrToFloat("5,"), 5);
  EXPECT_DOUBLE_EQ(StrToFloat("1E-2"), 0.01);
  EXPECT_DOUBLE_EQ(StrToFloat("1.5", kEnglish), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloatDef("x", 2.5), 2.5);
  // The dot fails because the Russian separator is a comma, and grouped thousands are not read
  // back. 1e400 is beyond the range of double and is refused, not turned into infinity.
  for (const char* bad : {"", "1.5", "1 000", "1,5,6", "e5", "1e", "abc", ",", "1e400", "- 1"}) {
    double v;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
  }
  try {
    StrToFloat("1.5");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'1.5' is not a valid floating point value");
  }
}

TEST(Floats, RoundTripThroughText) {
  for (double v : {0.1, 1234.5678, -0.000123, 1e-300, 98765432109876.5, 0.30000000000000004}) {
    double back = StrToFloat(FloatToStr(v));
    // Fifteen digits can't restore every double: 0.30000000000000004 comes back as 0.3. The
    // tolerance grows with the value, because a fixed one would accept any tiny result for 1e-300.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
  }
}

// Precision counts significant digits. Digits is the number of decimals for fixed, number and
// currency formats, but the least number of exponent digits for exponent and general ones.
struct FloatFCase {
  double Value;
  TFloatFormat Format;
  int Precision, Digits;
  const char* Expected;
};

class FloatToStrFTable : public ::testing::TestWithParam<FloatFCase> {};

TEST_P(FloatToStrFTable, English) {
  const FloatFCase& c = GetParam();
  EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits, kEnglish), c.Expected);
}

// Precision is applied before the decimals: 345.6789 at five digits becomes 345.68 and is then
// padded to 345.680. A value too large for the precision, such as 1e20 at 15, falls back to the
// exponent form. A result that rounds to zero has no minus, so -0.001 gives 0.00.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatToStrFTable,
    ::testing::Values(
        FloatFCase{345.6789, TFloatFormat::ffFixed, 5, 3, "345.680"},
        FloatFCase{345.6789, TFloatFormat::ffNumber, 5, 3, "345.680"},
        FloatFCase{1234.5678, TFloatFormat::ffFixed, 15, 2, "1234.57"},
        FloatFCase{-0.001, TFloatFormat::ffFixed, 15, 2, "0.00"},
        FloatFCase{1234567.5, TFloatFormat::ffNumber, 15, 0, "1,234,568"},
        FloatFCase{1e20, TFloatFormat::ffFixed, 15, 2, "1E20"},
        FloatFCase{1234.5, TFloatFormat::ffExponent, 4, 2, "1.235E+03"},
        FloatFCase{1, TFloatFormat::ffExponent, 4, 0, "1.000E+0"},
        FloatFCase{0.00012, TFloatFormat::ffExponent, 3, 3, "1.20E-004"},
        FloatFCase{1e-20, TFloatFormat::ffGeneral, 15, 3, "1E-020"},
        FloatFCase{123456, TFloatFormat::ffGeneral, 4, 0, "1.235E5"},
        FloatFCase{1234.5, TFloatFormat::ffCurrency, 15, 2, "$1,234.50"},
        FloatFCase{-1234.5, TFloatFormat::ffCurrency, 15, 0, "($1,235)"}));

TEST(Floats, CurrencyFormatsOfTheLocale) {
  // Works on a copy, so the shared constant keeps its own currency fields.
  TFormatSettings fs = kEnglish;
  fs.CurrencyString = "C";
  const char* positive[] = {"C1.00", "1.00C", "C 1.00", "1.00 C"};
  // The format code is the index into the expected texts, so the order of both arrays matters.
  for (int f = 0; f < 4; ++f) {
    fs.CurrencyFormat = f;
    EXPECT_EQ(FloatToStrF(1, TFloatFormat::ffCurrency, 15, 2, fs), positive[f]);
  }
  const char* negative[] = {"(C1.00)", "-C1.00", "C-1.00", "C1.00-", "(1.00C)", "-1.00C",
                            "1.00-C",  "1.00C-", "-1.00 C", "-C 1.00", "1.00 C-", "C 1.00-",
                            "C -1.00", "1.00- C", "(C 1.00)", "(1.00 C)"};
  for (int f = 0; f < 16; ++f) {
    fs.NegCurrFormat = f;
    EXPECT_EQ(FloatToStrF(-1, TFloatFormat::ffCurrency, 15, 2, fs), negative[f]) << f;
  }
  // The Russian settings put the minus first, group thousands with a no-break space and set the
  // currency sign after the amount.
  EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, TFormatSettings::Russian()),
            "-1" + NBSP + "234,50 ₽");
}

TEST(Floats, SimpleRoundToRoundsHalfAwayFromZero) {
  // Without a second argument the result has two decimals. 1.005 is held as slightly less than
  // written, so plain scaling and rounding could give 1.00; the function has to make up for that
  // error. 2.675 is the same case.
  EXPECT_DOUBLE_EQ(SimpleRoundTo(1.005), 1.01);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(2.675), 2.68);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(-1.005), -1.01);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(1.004), 1.0);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(-2.5, 0), -3);
  // The second argument is a power of ten: 1 rounds to tens, so 1234.5 gives 1230, and 2 rounds to
  // hundreds, so 1250 gives 1300.
  EXPECT_DOUBLE_EQ(SimpleRoundTo(1234.5, 1), 1230);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(1250, 2), 1300);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(0.0004, -3), 0);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(123456789.125, -2), 123456789.13);
}

TEST(Booleans, TextForms) {
  // True is written as -1 unless the second argument asks for words.
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
  EXPECT_TRUE(StrToBool("true"));
  EXPECT_TRUE(StrToBool("TRUE"));
  EXPECT_FALSE(StrToBool("False"));
  EXPECT_TRUE(StrToBool("-1"));
  // A number other than zero reads as true, not just -1.
  EXPECT_TRUE(StrToBool("2"));
  EXPECT_FALSE(StrToBool("0"));
  bool b;
  EXPECT_FALSE(TryStrToBool("yes", b));
  EXPECT_THROW(StrToBool(""), EConvertError);
}

// --- Files and paths -------------------------------------------------------------------

TEST(Paths, Splitting) {
  EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(ExtractFilePath("c.txt"), "");
  EXPECT_EQ(ExtractFilePath("dir\\sub\\c.txt"), "dir\\sub\\");
  EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
  // For a file in the root the slash is kept, since dropping it would leave an empty text, the
  // result for a name without a folder.
  EXPECT_EQ(ExtractFileDir("/c.txt"), "/");
  EXPECT_EQ(ExtractFileDir("c.txt"), "");
  EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(ExtractFileName("a\\b\\c.txt"), "c.txt");
  EXPECT_EQ(ExtractFileName("/a/b/"), "");
  EXPECT_EQ(ExtractFileExt("/a/b.c/d.tar.gz"), ".gz");
  // The dot belongs to the folder b.c, so the search for an extension has to stop at the last
  // delimiter. ChangeFileExt below follows the same rule and appends instead of cutting the folder
  // name.
  EXPECT_EQ(ExtractFileExt("/a/b.c/d"), "");
  EXPECT_EQ(ExtractFileExt("Отчёт.XLS"), ".XLS");
  EXPECT_EQ(ChangeFileExt("/a/b.c/d.txt", ".csv"), "/a/b.c/d.csv");
  EXPECT_EQ(ChangeFileExt("/a/b.c/d", ".csv"), "/a/b.c/d.csv");
  EXPECT_EQ(ChangeFileExt("d.txt", ""), "d");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a\\"), "a\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a"), "/a");
  // The root keeps its slash; without it no path would be left.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

// Gives each test a path of its own that does not exist yet. SetUp clears remains but creates
// nothing, so a test has to call ForceDirectories before Write.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary folder ends with a slash, so the name is appended directly. The process id
    // keeps runs at the same time apart.
    FDir = GetTempDir() + "zk_rtl_files_" + std::to_string(::getpid());
    std::filesystem::remove_all(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  // Binary mode writes the bytes as given, and the temporary stream closes at the end of the
  // statement, so the size can be checked right after the call.
  void Write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
  std::string FDir;
};

TEST_F(FilesTest, CreateRenameDelete) {
  std::string deep = FDir + "/a/b/c";
  EXPECT_FALSE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));  // already there
  EXPECT_FALSE(FileExists(deep));       // a folder is not a file

  std::string file = deep + "/x.txt";
  Write(file, "12345");
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(FileSize(file), 5);
  // A missing file gives -1, which can't be confused with the 0 of an empty one.
  EXPECT_EQ(FileSize(file + ".missing"), -1);
  EXPECT_TRUE(FileExists(FDir + "\\a\\b\\c\\x.txt"));  // '\' taken as the delimiter

  std::string other = deep + "/y.txt";
  Write(other, "old");
  EXPECT_TRUE(RenameFile(file, other));  // replaces the target in one step
  EXPECT_FALSE(FileExists(file));
  // Five bytes show that the content of the renamed file is there and not the three bytes of
  // "old".
  EXPECT_EQ(FileSize(other), 5);
  EXPECT_FALSE(RenameFile(file, other));

  EXPECT_TRUE(DeleteFile(other));
  EXPECT_FALSE(DeleteFile(other));
  EXPECT_FALSE(DeleteFile(deep));  // folders are not deleted as files
  // An empty path throws, while a folder that can't be created gives false, as in the next test.
  EXPECT_THROW(ForceDirectories(""), EInOutError);
}

TEST_F(FilesTest, ForceDirectoriesFailsUnderAFile) {
  ASSERT_TRUE(ForceDirectories(FDir));
  Write(FDir + "/file", "x");
  EXPECT_FALSE(ForceDirectories(FDir + "/file/sub"));
}

TEST(Paths, ModuleFolders) {
  std::string dir = GetModuleDir();
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_NE(dir.back(), '/');
  // The runtime's own code lies in its shared library, or in this program
  // when linked statically.
  std::string rtlDir = GetModuleDirOf(reinterpret_cast<const void*>(&GetModuleDir));
  EXPECT_TRUE(rtlDir == dir || FileExists(rtlDir + "/libzk_rtl.so")) << rtlDir;
  // A static variable lies in the loaded image of this program, so its address leads to the
  // program's folder; a stack address would belong to no module.
  static int local = 0;
  EXPECT_EQ(GetModuleDirOf(&local), dir);
  // A null address stands for the program itself.
  EXPECT_EQ(GetModuleDirOf(nullptr), dir);
  EXPECT_EQ(GetTempDir().back(), '/');
  EXPECT_EQ(GetEnvironmentVariable("ZK_SURELY_UNSET_VARIABLE"), "");
}

}  // namespace

TEST(Utf8, InvalidBytesAreFoundAndShownAsTheReplacementCharacter) {
  // InvalidAt is the byte offset of the first bad byte, or npos if the whole text is valid.
  struct TCase {
    std::string Text;
    size_t InvalidAt;
    std::string Repaired;
  };
  // Each bad byte is replaced by itself, so the number of replacements shows how many bytes were
  // rejected. In the row cut in the middle, "ok" is valid, the two bytes from offset 2 lack their
  // third, and two replacement characters follow.
  const std::vector<TCase> cases = {
      {"Иванов", std::string::npos, "Иванов"},
      {"\xef\xbf\xbd", std::string::npos, "\xef\xbf\xbd"},  // U+FFFD itself is UTF-8
      {"ab\xff", 2, "ab\xef\xbf\xbd"},
      {"\xcf\xe5", 0, "\xef\xbf\xbd\xef\xbf\xbd"},          // Windows-1251 "Пе"
      {"x\xc3(", 1, "x\xef\xbf\xbd("},                      // a lead byte without its continuation
      {"\xc0\xaf", 0, "\xef\xbf\xbd\xef\xbf\xbd"},          // an overlong form
      {"\xed\xa0\x80", 0, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"ok\xe2\x82", 2, "ok\xef\xbf\xbd\xef\xbf\xbd"},      // cut in the middle
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Utf8InvalidAt(c.Text), c.InvalidAt) << c.Text;
    EXPECT_EQ(Utf8Repaired(c.Text), c.Repaired) << c.Text;
  }
}
