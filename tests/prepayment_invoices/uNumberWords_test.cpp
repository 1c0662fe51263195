// Russian number words and plural forms.
#include <gtest/gtest.h>

#include "uNumberWords.h"

namespace {

TEST(NumberWords, WholeNumbersInWords) {
  // Thousands are feminine and millions masculine: 2002 gives "Две тысячи" but 2000000 gives "Два
  // миллиона". The noun follows the last digits of its group, so 21 takes "тысяча" while 11 and 14
  // take "тысяч".
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {1, "Один"},
      {21000, "Двадцать одна тысяча"},
      {2000000, "Два миллиона"},
      {5000, "Пять тысяч"},
      {1000000000, "Один миллиард"},
      {11000, "Одиннадцать тысяч"},
      {14000, "Четырнадцать тысяч"},
      {111, "Сто одиннадцать"},
      {2002, "Две тысячи два"},
      {1000, "Одна тысяча"},
      {345678912, "Триста сорок пять миллионов шестьсот семьдесят восемь тысяч девятьсот двенадцать"},
      {999999999999.0, "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот "
                       "девяносто девять тысяч девятьсот девяносто девять"},
      {12.75, "Двенадцать"},  // the fraction is left out
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_TRUE(NumberToWords(c.Value, text)) << c.Value;
    EXPECT_EQ(text, c.Text) << c.Value;
  }
}

TEST(NumberWords, ValuesOutsideTheTablesAreRefused) {
  // 0.5 is refused because its whole part is 0, and 1e12 is one more than the largest value
  // accepted above.
  for (double value : {0.0, 0.5, -3.0, 1e12, 5e15}) {
    // The old text must be cleared on refusal, not left in place.
    std::string text = "old";
    EXPECT_FALSE(NumberToWords(value, text)) << value;
    EXPECT_EQ(text, "") << value;
  }
}

TEST(NumberWords, PluralForms) {
  const struct {
    long long Number;
    // "раз5" is a made-up marker: the real third form is "раз" again and could not be told from
    // the first.
    const char* Form;
  } cases[] = {{1, "раз"}, {2, "раза"}, {5, "раз5"}, {11, "раз5"}, {21, "раз"}, {112, "раз5"}, {104, "раза"},
               {0, "раз5"}, {1013, "раз5"}};
  for (const auto& c : cases) {
    std::string form;
    // The last two digits decide before the last one: 1013 ends in 13 and takes the third form,
    // 104 the second.
    ChoosePluralForm(c.Number, "раз", "раза", form, "раз5");
    EXPECT_EQ(form, c.Form) << c.Number;
  }
}

}  // namespace

namespace {

TEST(NumberWords, FrequencyTexts) {
  const struct {
    // Duration picks the unit: 0 day, 1 week, 2 month, 3 year. A Quantity of 1 is not spelled out,
    // so 2, 2, 1 reads "два раза в месяц."
    int Frequency, Duration, Quantity;
    const char* Text;
  } cases[] = {
      {2, 2, 1, "два раза в месяц."},
      {1, 1, 2, "один раз в две недели."},
      {5, 0, 3, "пять раз в три дня."},
      {1, 1, 1, "один раз в неделю."},
      {21, 1, 21, "двадцать один раз в двадцать одна неделя."},
      {3, 1, 5, "три раза в пять недель."},
      {12, 3, 1, "двенадцать раз в год."},
      {1, 3, 2, "один раз в два года."},
      {1, 3, 11, "один раз в одиннадцать лет."},
      {1, 0, 1, "один раз в день."},
      {1, 1, 1000, "один раз в одна тысяча недель."},
      {4, 2, 14, "четыре раза в четырнадцать месяцев."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FrequencyText(c.Frequency, c.Duration, c.Quantity), c.Text)
        << c.Frequency << " " << c.Duration << " " << c.Quantity;
}

}  // namespace
